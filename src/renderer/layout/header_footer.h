#pragma once
// Header, footer and master-page content, and the page fields they carry.

#include <optional>
#include <span>

#include "model/control.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"

namespace drel::layout {

// Lays the paragraphs of a header or footer control into `target` from the area's top.
void layout_header_footer_paragraphs(LayoutEngine& engine, RenderTree& tree, RenderNode& target,
                                     std::span<const model::HwpParagraph> paragraphs, const SectionContext& ctx,
                                     const BoundingBox& area, uint32_t page_num);

// One MasterPage node for the master page, appended to the root (none
// without a master page or without paragraphs).
void layout_master_page(LayoutEngine& engine, RenderTree& tree, const model::MasterPage* master,
                        double paper_width, double paper_height, const BoundingBox& body_area,
                        const SectionContext& ctx, size_t section_index, uint32_t page_num);

// U+0015 page number, U+0016 total pages, U+0017 document text in run texts.
void substitute_page_fields(const LayoutEngine& engine, std::vector<text::ComposedLine>& lines, uint32_t page_num);

// Clears the clip flag of every TableCell in the subtree.
void clear_cell_clipping(RenderNode& node);

}  // namespace drel::layout
