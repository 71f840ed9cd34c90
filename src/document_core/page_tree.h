#pragma once
// The render tree and the layered form of one page of a loaded document,
// built by the layout driver from the stored pagination.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>

#include "document_core/document_core.h"
#include "document_core/error.h"
#include "renderer/layout/page_layers.h"
#include "renderer/layout/render_tree.h"

namespace drel::core {

// PageOutOfRange for a page the pagination does not have.
std::expected<layout::RenderTree, DocumentCoreError> build_page_tree(DocumentCore& core, uint32_t page, bool for_pdf);
std::expected<layout::PageLayers, DocumentCoreError> build_page_layers(DocumentCore& core, uint32_t page);

// The same page drawn with `engine` instead of the core's own, which stays
// as it is (for callers that hold the core read-only).
std::expected<layout::RenderTree, DocumentCoreError> build_page_tree(const DocumentCore& core, layout::LayoutEngine& engine,
                                                                     uint32_t page, bool for_pdf);

// Calls fn(column, paragraph index, line index, top) for each text line of
// section `section` drawn in the body of `tree`, top in HWPUNIT below the
// top of the column node it stands in. The lines of captions and text
// boxes, which carry the index of the paragraph holding the object, and
// lines whose top is not a number are left out.
template <typename Fn>
void for_each_drawn_body_line(const layout::RenderTree& tree, size_t section, double dpi, Fn&& fn) {
    for (const auto& body : tree.root.children) {
        if (!body.is(layout::RenderNodeKind::Body)) continue;
        for (const auto& column : body.children)
            for (const auto& line : column.children) {
                const auto* tl = line.as<layout::TextLineNode>();
                if (!tl || !tl->para_index || !tl->segment || tl->in_object) continue;
                if (tl->section_index && *tl->section_index != section) continue;
                const double top = (line.bbox.y - column.bbox.y) * 7200.0 / dpi;
                if (!std::isfinite(top)) continue;
                fn(column, size_t(*tl->para_index), size_t(tl->segment->line_index), std::llround(top));
            }
    }
}

}  // namespace drel::core
