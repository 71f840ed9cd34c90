#pragma once
// The render tree and the layered form of one page of a loaded document,
// built by the layout driver from the stored pagination.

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

}  // namespace drel::core
