// The layout driver over the document core's state: sections, pagination,
// composed paragraphs, measured tables, styles, embedded items and switches.

#include "document_core/page_tree.h"

#include "renderer/layout/page_layout.h"

namespace drel::core {

namespace {

// Gathers what layout reads from the core; the values go by position and must follow the member
// order of DocumentLayoutInputs. Screen trees built from them are kept in the page render cache,
// so changing one of them, such as show_control_codes, requires emptying that cache.
layout::DocumentLayoutInputs layout_inputs(const DocumentCore& core) {
    return layout::DocumentLayoutInputs{
        core.document.sections,
        core.pagination,
        core.composed,
        core.measured_tables(),
        core.styles,
        core.document.bin_data_contents,
        core.show_transparent_borders,
        core.clip_body,
        core.show_control_codes,
        core.layout_active_field,
        &core.suppressed_header_footer,
        core.layout_document_text,
    };
}

DocumentCoreError page_out_of_range(const layout::PageOutOfRange& e) {
    return DocumentCoreError{DocumentCoreError::PageOutOfRange{e.page_index}};
}

}  // namespace

// Runs on the core's own engine, which is why the core is not const. The engine's overflow list is
// left for the caller to empty.
std::expected<layout::RenderTree, DocumentCoreError> build_page_tree(DocumentCore& core, uint32_t page, bool for_pdf) {
    auto tree = layout::build_page_tree(core.layout_engine, layout_inputs(core), page, for_pdf);
    if (!tree) return std::unexpected(page_out_of_range(tree.error()));
    // Moves the tree out, as the result has a different error type and a copy would duplicate the
    // whole tree.
    return std::move(*tree);
}

std::expected<layout::RenderTree, DocumentCoreError> build_page_tree(const DocumentCore& core, layout::LayoutEngine& engine,
                                                                     uint32_t page, bool for_pdf) {
    // Takes the same inputs as the overload above; only the engine whose state changes differs.
    auto tree = layout::build_page_tree(engine, layout_inputs(core), page, for_pdf);
    if (!tree) return std::unexpected(page_out_of_range(tree.error()));
    return std::move(*tree);
}

// Builds the layers anew on each call, without looking in the render cache.
std::expected<layout::PageLayers, DocumentCoreError> build_page_layers(DocumentCore& core, uint32_t page) {
    auto layers = layout::build_page_layers(core.layout_engine, layout_inputs(core), page);
    if (!layers) return std::unexpected(page_out_of_range(layers.error()));
    return std::move(*layers);
}

}  // namespace drel::core
