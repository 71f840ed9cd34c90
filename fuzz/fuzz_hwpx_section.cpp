// The section reader on arbitrary section XML: the text as a section part
// and as a master-page part, its master-page references and count, and the
// accepted-form rewrite of the track-change review followed by a second
// read of what it gives.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf.h"
#include "base/warnings.h"
#include "document_core/review.h"
#include "parser/hwpx/master_page.h"
#include "parser/hwpx/section.h"

using namespace drel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    base::ScopedWarningCapture quiet;
    // Section parts reach the reader as UTF-8 (the package reader repairs them).
    const std::string text = base::utf8_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    if (auto s = hwpx::read_section_xml(text)) {
        for (const auto& p : s->paragraphs) {
            (void)p.control_char_positions();
            (void)p.utf16_position_of_char(p.text_char_count());
        }
    }
    (void)hwpx::read_master_page_xml(text);
    (void)hwpx::section_master_page_refs(text);
    (void)hwpx::section_master_page_count(text);
    if (auto accepted = core::rewrite_review_xml(text)) (void)hwpx::read_section_xml(*accepted);
    return 0;
}
