// The page dump of a loaded document.

#include "document_core/document_core.h"
#include "document_core/page_dump.h"

namespace drel::core {

std::string format_page_dump(const DocumentCore& core, bool single_page, uint32_t page_index) {
    std::vector<DumpSection> sections;
    sections.reserve(core.pagination.size());
    for (size_t j = 0; j < core.pagination.size(); ++j) {
        DumpSection s;
        s.pagination = &core.pagination[j];
        if (j < core.document.sections.size()) s.paragraphs = &core.document.sections[j].paragraphs;
        // Paragraph measurements join here when the core keeps its measured sections.
        sections.push_back(std::move(s));
    }
    return format_page_dump(sections, core.dpi, single_page, page_index);
}

}  // namespace drel::core
