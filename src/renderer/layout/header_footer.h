#pragma once
// Header, footer and master-page content, and the page fields they carry.

#include <optional>
#include <span>

#include "model/control.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"

namespace drel::layout {

// Lays the paragraphs of a header or footer control into `target`, their
// flow starting `shift` px below the area's top; objects placed against the
// page keep the unshifted area as their page. Returns where the flow ends.
double layout_header_footer_paragraphs(LayoutEngine& engine, RenderTree& tree, RenderNode& target,
                                       std::span<const model::HwpParagraph> paragraphs, const SectionContext& ctx,
                                       const BoundingBox& area, uint32_t page_num, double shift = 0.0);

// Lays a header or footer control into `target` at its vertical alignment:
// text shorter than the area stands at the area's top, in its middle or at
// its foot, the last line's own spacing below it left out. Returns how far
// the text was moved down from the area's top.
double layout_header_footer(LayoutEngine& engine, RenderTree& tree, RenderNode& target,
                            const model::HeaderFooter& hf, const SectionContext& ctx, const BoundingBox& area,
                            uint32_t page_num);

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
