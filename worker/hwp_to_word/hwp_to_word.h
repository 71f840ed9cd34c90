#pragma once
// HWP to DOCX conversion: one document of the HWP family, read into the
// document model, becomes a word document. What becomes of individual
// objects goes into the export's fidelity report; anything the word model
// cannot hold at all ends the conversion with one upper-case reason code.
//
// Equal input gives equal output: maps are ordered, new ids are counted from
// what exists, and lengths are computed in 32-bit floats exactly as written
// (the library is built without contraction or fast-math).

#include <expected>
#include <string>
#include <vector>

#include "model/doc_info.h"
#include "word/doc/document.h"
#include "worker/main/fidelity_report.h"

namespace drel::model {
struct HwpDocument;
}

namespace mirn::hwp_to_word {

// The word document, or one reason code (a word-model edit error's text
// where an edit was refused). The source document is only read; report
// items and counters recorded before a failure stay in the report.
std::expected<tressel::doc::WordDocument, std::string> convert_hwp_to_word(const drel::model::HwpDocument& hwp,
                                                                          worker::ExportReport& report);

// Word tab stops as HWP tab items (positions in the document model's units,
// twice the HWPUNIT length): clear stops are passed over; a position that
// is not finite or outside 0 … 21474800 pt fails with "INVALID_DIMENSION",
// a bar stop with "TAB_ALIGNMENT_MAPPING", a middle-dot leader with
// "TAB_LEADER_MAPPING".
std::expected<std::vector<drel::model::TabItem>, std::string> tab_stops_to_hwp(
    const std::vector<tressel::doc::TabStop>& stops);

}  // namespace mirn::hwp_to_word
