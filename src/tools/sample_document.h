#pragma once
// A small HWP 5 document made by our own code: the sample that the README's
// commands run on and that tests load end to end.

#include <cstdint>
#include <vector>

namespace drel::cli {

// An HWP 5.0.5.0 compound file (compressed streams): one A4 section with a
// title, two body paragraphs and a 2 × 3 table, one embedded PNG picture
// item, a PNG preview (PrvImage) and the preview text (PrvText).
std::vector<uint8_t> build_sample_hwp5();

// The same document as an HWPX package (OWPML header and section parts
// written as text, the same picture item and preview), so that the two
// readers can be compared on one document (drel ir-diff).
std::vector<uint8_t> build_sample_hwpx();

// A small form as an HWPX package: a title and eight editable click-here
// fields (mbizNm, newCtnuTxt, chargerNm, telno, sFisYear, bizPurps,
// bizPrdTxt, insttNm), each after its label. The default input of
// drel test-field (tests/fixtures/field_form.hwpx).
std::vector<uint8_t> build_field_form_hwpx();

}  // namespace drel::cli
