// The page dump of a loaded document.

#include "document_core/document_core.h"
#include "document_core/page_dump.h"

namespace drel::core {

// The index j pairs pagination, document sections and measured sections. Pagination sets the
// count; where one of the other two is shorter, that member stays unset and the dump shows less
// detail.
std::string format_page_dump(const DocumentCore& core, bool single_page, uint32_t page_index) {
    std::vector<DumpSection> sections;
    sections.reserve(core.pagination.size());
    for (size_t j = 0; j < core.pagination.size(); ++j) {
        DumpSection s;
        s.pagination = &core.pagination[j];
        if (j < core.document.sections.size()) s.paragraphs = &core.document.sections[j].paragraphs;
        if (j < core.measured_sections.size()) {
            const text::MeasuredSection* measured = &core.measured_sections[j];
            // Captures the pointer by value, since s is moved away at the end of each pass. The
            // returned spans view the core's measurements, so the core must stay unchanged while
            // the dump is written.
            s.measure = [measured](size_t p) -> std::optional<DumpMeasure> {
                if (p >= measured->paragraphs.size()) return std::nullopt;
                const text::MeasuredParagraph& m = measured->paragraphs[p];
                return DumpMeasure{m.spacing_before, m.spacing_after, m.line_heights, m.line_spacings};
            };
        }
        sections.push_back(std::move(s));
    }
    return format_page_dump(sections, core.dpi, single_page, page_index);
}

}  // namespace drel::core
