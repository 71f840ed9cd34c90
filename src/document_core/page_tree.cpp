// Until the layout driver joins the document core, a page is its paper: the
// tree holds the Page node with the paginated paper size and nothing else.

#include "document_core/page_tree.h"

namespace drel::core {

namespace {

const text::PageContent* find_page(const DocumentCore& core, uint32_t page) {
    uint64_t index = 0;
    for (const text::PaginationResult& section : core.pagination) {
        for (const text::PageContent& p : section.pages) {
            if (index++ == page) return &p;
        }
    }
    return nullptr;
}

}  // namespace

std::expected<layout::RenderTree, DocumentCoreError> build_page_tree(DocumentCore& core, uint32_t page, bool) {
    const text::PageContent* p = find_page(core, page);
    if (p == nullptr) return std::unexpected(DocumentCoreError{DocumentCoreError::PageOutOfRange{page}});
    return layout::make_page_tree(p->areas.page_width, p->areas.page_height, page);
}

std::expected<layout::PageLayers, DocumentCoreError> build_page_layers(DocumentCore& core, uint32_t page) {
    auto tree = build_page_tree(core, page, false);
    if (!tree) return std::unexpected(tree.error());
    return layout::render_tree_to_layers(*tree);
}

}  // namespace drel::core
