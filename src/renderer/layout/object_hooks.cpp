/*
 * Joins the page modules to the table, picture, shape and equation code: most functions here
 * unpack a section context or request into the arguments of a function in the shape namespace and
 * pass its result back. The exceptions work things out themselves: object sizes, the place of a
 * picture within an area, equation nodes, and the head texts of numbered paragraphs in table
 * cells. Those heads are collected over all sections into the engine, keyed by paragraph address,
 * so the paragraphs must stay where they are while the heads are in use.
 */
#include "renderer/layout/object_hooks.h"

#include "renderer/equation/layout.h"
#include "renderer/equation/svg.h"

#include <algorithm>
#include <cmath>

#include "platform/xml_writer.h"
#include "renderer/layout/border_rendering/border_rendering.h"
#include "renderer/layout/page_parts.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/layout/paragraph_layout/paragraph_layout.h"
#include "renderer/layout/picture_footnote.h"
#include "renderer/layout/shape_layout/shape_layout.h"
#include "renderer/layout/table_layout.h"
#include "renderer/layout/table_partial.h"

namespace drel::layout {

namespace {
// Any reference other than paper or page counts from the column.
double ref_length(model::SizeRelTo rel, double paper, double page, double column) {
    switch (rel) {
        case model::SizeRelTo::Paper: return paper;
        case model::SizeRelTo::Page: return page;
        default: return column;
    }
}
}  // namespace

double layout_table(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpTable& table,
                    const SectionContext& ctx, const TableRequest& r) {
    shape::TableLayoutArgs a;
    a.section_index = ctx.section_index;
    a.area = r.area;
    a.y = r.y;
    // Borrowed from the request's measured table, which has to outlive the call; null when there
    // are no measured heights.
    a.measured_heights = r.measured ? &r.measured->row_heights : nullptr;
    a.depth = r.depth;
    // A table reached through a cell path gets no source pair, because the paragraph and control
    // indices alone would not name it; the path goes along instead.
    if (!r.cell_path) a.source = std::pair<uint64_t, uint64_t>{r.para_index, r.control_index};
    a.alignment = r.alignment;
    a.cell_path = r.cell_path;
    a.margin_left = r.left_indent;
    a.margin_right = r.right_margin;
    a.x = r.explicit_x;
    a.para_y = r.para_start_y;
    return shape::layout_table(engine, tree, parent, table, ctx.styles, ctx.bin_data, a);
}

double layout_partial_table(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpTable& table,
                            const SectionContext& ctx, size_t para_index, size_t control_index, double column_x,
                            double column_width, double y, size_t start_row, size_t end_row, bool is_continuation,
                            double split_start_content_offset, double split_end_content_limit, double left_indent,
                            const text::MeasuredTable* measured, bool header_left_out,
                            std::span<const text::MergedCellResume> merged,
                            std::span<const size_t> clipped_line_cols) {
    // The piece names its table by paragraph and control; check it is this one.
    const auto* para = ctx.paragraph(para_index);
    // The layout call below receives indices and not the table itself, so a mismatch would draw
    // some other table. Identity is by address: an equal copy of the table does not pass. On a
    // mismatch nothing is drawn and y comes back unchanged, so the caller's cursor stays in place.
    if (!para || control_index >= para->controls.size() || para->controls[control_index].table() != &table)
        return y;
    shape::PartialTableArgs a;
    a.para_index = para_index;
    a.control_index = control_index;
    a.section_index = ctx.section_index;
    a.column_x = column_x;
    a.column_width = column_width;
    a.y = y;
    a.start_row = start_row;
    a.end_row = end_row;
    a.is_continuation = is_continuation;
    a.split_start_content_offset = split_start_content_offset;
    a.split_end_content_limit = split_end_content_limit;
    a.para_left = left_indent;
    a.measured = measured;
    a.header_left_out = header_left_out;
    a.merged = merged;
    a.clipped_line_cols = clipped_line_cols;
    return shape::layout_partial_table(engine, tree, parent, ctx.paragraphs, ctx.styles, ctx.bin_data, a);
}

std::pair<double, double> object_size_px(const LayoutEngine& engine, const model::CommonObjAttr& c,
                                         const BoundingBox& column, const BoundingBox& page, const BoundingBox& paper) {
    // Absolute sizes are HWPUNIT: 7200 at 96 dpi is 96 px. Relative ones are hundredths of a
    // percent of the reference length: 5000 against a page 600 px wide is 300 px. The height
    // follows the same rule with its own reference, so one object may mix both kinds.
    double w = c.width_rel_to == model::SizeRelTo::Absolute
                   ? engine.px(static_cast<double>(c.width))
                   : c.width / 10000.0 * ref_length(c.width_rel_to, paper.width, page.width, column.width);
    double h = c.height_rel_to == model::SizeRelTo::Absolute
                   ? engine.px(static_cast<double>(c.height))
                   : c.height / 10000.0 * ref_length(c.height_rel_to, paper.height, page.height, column.height);
    return {w, h};
}

std::pair<double, double> compute_object_position(const LayoutEngine& engine, const model::CommonObjAttr& c,
                                                  double w, double h, const BoundingBox& para_box,
                                                  const BoundingBox& column, const BoundingBox& page,
                                                  const BoundingBox& paper, double para_y, uint8_t alignment) {
    return shape::compute_object_position(engine.dpi, c, w, h, para_box, column, page, paper, para_y, alignment);
}

double layout_floating_picture(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                               const model::Picture& picture, const BoundingBox& para_box, const BoundingBox& column,
                               const BoundingBox& page, const BoundingBox& paper, const SectionContext& ctx,
                               uint8_t alignment, double anchor_y, size_t para_index, size_t control_index) {
    return shape::layout_picture_with_caption(engine, tree, parent, picture, para_box, column, page, paper,
                                              ctx.bin_data, ctx.styles, alignment, anchor_y, ctx.section_index,
                                              para_index, control_index);
}

void layout_picture(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::Picture& picture,
                    const BoundingBox& area, const SectionContext& ctx, uint8_t alignment,
                    std::optional<size_t> section_index, std::optional<size_t> control_index) {
    // The area stands for column, page and paper alike, so a relative size counts from the area
    // whatever it names.
    auto [w, h] = object_size_px(engine, picture.common, area, area, area);
    double x = area.x;
    // Held at zero so that a picture wider than its area starts at the left edge and runs over on
    // the right. With an area of 400 px and a picture of 100 px, free is 300: alignments 3 and 4
    // move it by 150, 2 by 300, and others leave it at the left.
    const double free = std::max(area.width - w, 0.0);
    if (alignment == 3 || alignment == 4) x += free / 2;
    else if (alignment == 2) x += free;
    // The turned box goes to the image node alone; the border call after it is given the box as it
    // was before turning.
    parent.children.push_back(tree.make_node(
        shape::picture_image_payload(picture, ctx.bin_data, section_index, std::nullopt, control_index),
        turned_picture_box(engine, picture, BoundingBox{x, area.y, w, h})));
    shape::add_picture_border(engine, tree, parent, picture, x, area.y, w, h);
}

void layout_shape_control(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                          std::span<const model::HwpParagraph> paragraphs, size_t para_index, size_t control_index,
                          const SectionContext& ctx, const BoundingBox& column, const BoundingBox& page,
                          const BoundingBox& paper, double para_y, uint8_t alignment,
                          const TextBoxContinuations& continuations) {
    shape::layout_shape_control(engine, tree, parent, paragraphs, para_index, control_index, ctx, column, page, paper,
                                para_y, alignment, continuations);
}

void layout_paragraph_shape(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                            const model::HwpParagraph& paragraph, size_t para_index, size_t control_index,
                            const SectionContext& ctx, const BoundingBox& column, const BoundingBox& page,
                            const BoundingBox& paper, double para_y, uint8_t alignment) {
    // This entry takes no continuations from its caller, so the shape code is handed an empty set.
    const TextBoxContinuations none;
    shape::layout_paragraph_shape(engine, tree, parent, paragraph, para_index, control_index, ctx, column, page, paper,
                                  para_y, alignment, none);
}

void add_note_markers(RenderTree& tree, std::vector<RenderNode>& nodes, const model::HwpParagraph& paragraph) {
    shape::add_note_reference_marks(tree, nodes, paragraph);
}

std::optional<InlinePosition> find_inline_control_position(const RenderTree& tree, size_t section_index,
                                                           size_t para_index, size_t control_index,
                                                           const CellPath& path) {
    // The key is built from section, paragraph, control and cell path together, so a lookup has to
    // use the same path the position was recorded under. The result is a copy and stays valid when
    // the tree changes.
    auto it = tree.inline_positions.find(make_inline_position_key(section_index, para_index, control_index, path));
    if (it == tree.inline_positions.end()) return std::nullopt;
    return it->second;
}

std::vector<RenderNode> build_border_line_nodes(RenderTree& tree, const model::BorderLine& line, double x1, double y1,
                                                double x2, double y2) {
    return shape::build_border_line_nodes(tree, line, x1, y1, x2, y2);
}

std::vector<double> compute_table_column_positions(const LayoutEngine& engine, const model::HwpTable& table,
                                                   size_t column_count) {
    // The values are the column widths as computed there, not running left edges.
    return shape::compute_table_column_widths(engine, table, column_count);
}

EquationNode equation_render_node(const model::Equation& eq, const equation::EquationBox& laid_out) {
    EquationNode n;
    n.font_size = laid_out.font_size;
    n.color = eq.color;
    n.color_text = equation::color_hex(eq.color);
    // The node carries the size of the root box, which can differ from the height of the equation
    // as a whole; the shift below accounts for that difference.
    n.layout_width = laid_out.root.width;
    n.layout_height = laid_out.root.height;
    // Guards the division; without a height the shift keeps its default.
    if (laid_out.root.height > 0.0) {
        // The root's ascent is scaled by the ratio of the whole height to the root's height, which
        // gives where the baseline falls once the drawing is stretched to that height. With ascent
        // 12, root height 20, whole height 30 and baseline 20, drawn_base is 18 and the shift 2.
        const double drawn_base = laid_out.root.ascent * laid_out.height / laid_out.root.height;
        const double shift = laid_out.baseline - drawn_base;
        // An infinite or NaN result is dropped, so it cannot spread into later coordinates.
        if (std::isfinite(shift)) n.baseline_shift = shift;
    }
    // Uses the colour text set above, so it has to come after it.
    n.svg = equation::render_eq_svg_string(laid_out.root, n.color_text, laid_out.font_size);
    return n;
}

namespace {

// An outline paragraph in a cell that names no numbering of its own counts in
// its section's outline numbering, as it does in the body text.
void collect_heads_in(const std::vector<model::HwpParagraph>& paragraphs, bool in_cell, size_t depth,
                      uint16_t outline_numbering_id, NumberingState& numbering, const text::ResolvedStyleSet& styles,
                      std::unordered_map<const model::HwpParagraph*, CellHead>& heads) {
    // The head builder wants a composed paragraph, but just the head text is needed here, so an
    // empty one serves for all calls.
    static const text::ComposedParagraph kEmpty;
    // By reference, because the address of p becomes the map key; a copy's address would match
    // nothing later.
    for (const auto& p : paragraphs) {
        // Body paragraphs are walked for their tables alone: they get no entry and never reach
        // this numbering state, so cell heads count apart from the body.
        if (in_cell)
            if (auto with_head = build_paragraph_head_text(numbering, &kEmpty, p, styles, outline_numbering_id);
                with_head && with_head->numbering_text)
                heads[&p] = CellHead{*with_head->numbering_text, with_head->head_numbering_id};
        // Paragraphs at the deepest level still get their own heads; it is the tables inside them
        // that are not entered. Body text is depth 0 and the cells of a body table are depth 1.
        if (depth >= kMaxTableNesting) continue;
        // The paragraph's own head is taken before its nested tables, and cells go in stored
        // order. One state counts through them all, so a change of order would change the numbers.
        for (const auto& c : p.controls)
            if (const auto* t = c.table())
                for (const auto& cell : t->cells)
                    collect_heads_in(cell.paragraphs, true, depth + 1, outline_numbering_id, numbering, styles, heads);
    }
}

}  // namespace

void collect_cell_heads(LayoutEngine& engine, std::span<const model::Section> sections,
                        const text::ResolvedStyleSet& styles) {
    // Names the source by addresses and count, not by content. An edit made in place looks the
    // same here, which is why the shortcut below needs an owner that drops what is kept on each
    // change.
    const LayoutEngine::CellHeadsSource source{sections.data(), sections.size(), &styles};
    if (engine.owner_drops_kept && engine.cell_heads_of == source) return;
    ++engine.cell_head_collections;
    // Cleared before collecting, so that without such an owner no source stays named and the next
    // call collects again.
    engine.cell_heads_of.reset();
    if (engine.owner_drops_kept) engine.cell_heads_of = source;
    // A state of its own leaves the engine's body numbering untouched. It is shared by the
    // sections in turn, so counts carry from one to the next, while the outline numbering id is
    // taken from each section.
    NumberingState fresh;
    std::unordered_map<const model::HwpParagraph*, CellHead> heads;
    for (const auto& s : sections)
        collect_heads_in(s.paragraphs, false, 0, s.section_def.outline_numbering_id, fresh, styles, heads);
    // Replaces the whole map, so entries for paragraphs of an earlier collection do not linger.
    engine.cell_heads = std::move(heads);
}

}  // namespace drel::layout
