#pragma once
// The calls that page and column layout make into table, picture, drawing-
// object and border layout. The bodies here are the first, simple forms
// (boxes of the right size in the right place); the full table, picture,
// shape and border modules replace them behind the same signatures.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/doc_info.h"
#include "model/document.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"
#include "renderer/pagination/pagination.h"

namespace drel::layout {

// The turn and flips a drawing object's component stores, applied about the
// centre of the box it is drawn in.
inline ShapeTransform shape_component_transform(const model::ShapeComponent& c) {
    return ShapeTransform{static_cast<double>(c.rotation), c.horz_flip, c.vert_flip};
}

// The box a turned picture is drawn in before its turn: its current size,
// shrunk or grown as `box` is against the picture's stated size, centred in
// `box`. A box stored for the turned picture then holds the turned drawing;
// a box of the unturned size is the drawing itself. Anything not turned, or
// of no known current size, is drawn in `box`.
inline BoundingBox turned_picture_box(const LayoutEngine& engine, const model::Picture& pic, const BoundingBox& box) {
    const model::ShapeComponent& k = pic.component;
    if (k.rotation % 360 == 0 || k.cur_width == 0 || k.cur_height == 0) return box;
    const double sw = engine.px(static_cast<double>(pic.common.width));
    const double sh = engine.px(static_cast<double>(pic.common.height));
    const double w = engine.px(static_cast<double>(k.cur_width)) * (sw > 0 ? box.width / sw : 1.0);
    const double h = engine.px(static_cast<double>(k.cur_height)) * (sh > 0 ? box.height / sh : 1.0);
    return BoundingBox{box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h};
}

// The paragraphs a box that continues a chain of linked text boxes shows,
// and where they are kept: in the text box of control `control_index` of
// paragraph `para_index`, from its paragraph `first_para` on.
struct TextBoxPart {
    std::vector<model::HwpParagraph> paragraphs;
    size_t para_index = 0;
    size_t control_index = 0;
    size_t first_para = 0;
};

// Linked text-box paragraphs routed to the box that continues a chain.
using TextBoxContinuations = std::map<std::pair<size_t, size_t>, TextBoxPart>;

struct TableRequest {
    size_t para_index = 0;
    size_t control_index = 0;
    BoundingBox area;
    double y = 0.0;
    const text::MeasuredTable* measured = nullptr;
    uint8_t alignment = 1;  // Alignment of the host paragraph
    double left_indent = 0.0;
    double right_margin = 0.0;
    std::optional<double> explicit_x;
    bool inline_table = false;
    double para_start_y = 0.0;
    // Where the paragraph holding the table lies: null for a body paragraph;
    // the path of the enclosing cell or text-box paragraph otherwise.
    const CellPath* cell_path = nullptr;
    size_t depth = 0;  // 0 for body tables and tables in a text line; +1 per nesting level
};

// Nesting depth below which tables in table cells are laid out.
inline constexpr size_t kMaxTableNesting = 32;

// A whole table into a Table node under `parent`; returns the y below it.
// The first form: cells on a grid of their column widths and row heights,
// each with its border lines and its paragraphs (nested tables included).
double layout_table(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpTable& table,
                    const SectionContext& ctx, const TableRequest& request);

// Rows [start_row, end_row) of a table on one page; returns the y below them.
// A first row cut on earlier pages shows its content from `split_start_content_offset`
// on; a last row cut at the bottom shows `split_end_content_limit` px of content (0:
// the piece starts or ends at a row boundary).
double layout_partial_table(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpTable& table,
                            const SectionContext& ctx, size_t para_index, size_t control_index, double column_x,
                            double column_width, double y, size_t start_row, size_t end_row, bool is_continuation,
                            double split_start_content_offset, double split_end_content_limit, double left_indent,
                            const text::MeasuredTable* measured, bool header_left_out,
                            std::span<const text::MergedCellResume> merged = {},
                            std::span<const size_t> clipped_line_cols = {});

// The object's size in px from its common attributes against the areas.
std::pair<double, double> object_size_px(const LayoutEngine& engine, const model::CommonObjAttr& common,
                                         const BoundingBox& column, const BoundingBox& page, const BoundingBox& paper);

// Where a floating object goes: x, y in px.
std::pair<double, double> compute_object_position(const LayoutEngine& engine, const model::CommonObjAttr& common,
                                                  double width, double height, const BoundingBox& para_box,
                                                  const BoundingBox& column, const BoundingBox& page,
                                                  const BoundingBox& paper, double para_y, uint8_t alignment);

// A floating picture (with its caption) under `parent`; returns the y at
// which the flow continues.
double layout_floating_picture(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                               const model::Picture& picture, const BoundingBox& para_box, const BoundingBox& column,
                               const BoundingBox& page, const BoundingBox& paper, const SectionContext& ctx,
                               uint8_t alignment, double anchor_y, size_t para_index, size_t control_index);

// A picture into the given box (header, footer and master-page pictures,
// placed by the caller): its Image node and border.
void layout_picture(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::Picture& picture,
                    const BoundingBox& area, const SectionContext& ctx, uint8_t alignment,
                    std::optional<size_t> section_index, std::optional<size_t> control_index);

// A drawing object, floating equation or text box of paragraph p, control c.
void layout_shape_control(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                          std::span<const model::HwpParagraph> paragraphs, size_t para_index, size_t control_index,
                          const SectionContext& ctx, const BoundingBox& column, const BoundingBox& page,
                          const BoundingBox& paper, double para_y, uint8_t alignment,
                          const TextBoxContinuations& continuations);

// The same for a paragraph kept outside the section's list (a note's, a
// header's, a footer's), named `para_index` in the nodes and in the
// positions paragraph layout recorded for it.
void layout_paragraph_shape(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                            const model::HwpParagraph& paragraph, size_t para_index, size_t control_index,
                            const SectionContext& ctx, const BoundingBox& column, const BoundingBox& page,
                            const BoundingBox& paper, double para_y, uint8_t alignment);

// Raised note-number runs for the paragraph's note controls in the lines among
// `nodes`, unless the paragraph layout already placed note marks there.
void add_note_markers(RenderTree& tree, std::vector<RenderNode>& nodes, const model::HwpParagraph& paragraph);

// The position paragraph layout recorded for a treat-as-char control.
std::optional<InlinePosition> find_inline_control_position(const RenderTree& tree, size_t section_index,
                                                           size_t para_index, size_t control_index,
                                                           const CellPath& path);

// Line nodes that draw one border line from (x1, y1) to (x2, y2).
std::vector<RenderNode> build_border_line_nodes(RenderTree& tree, const model::BorderLine& line, double x1, double y1,
                                                double x2, double y2);

// The width (px) of each of a table's columns: single-column cells fix their
// column first, then spanning cells share out what is missing.
std::vector<double> compute_table_column_positions(const LayoutEngine& engine, const model::HwpTable& table,
                                                   size_t column_count);

// The Equation node payload of a laid-out equation control (drawing, colour,
// size); the caller sets the source location.
EquationNode equation_render_node(const model::Equation& equation, const equation::EquationBox& laid_out);

// Head texts of numbered paragraphs inside table cells, for the whole document.
// The engine's numbering is set aside for the walk and left as it was. An
// engine keeping its cell heads collects them once for the same sections and
// style set.
void collect_cell_heads(LayoutEngine& engine, std::span<const model::Section> sections,
                        const text::ResolvedStyleSet& styles);

}  // namespace drel::layout
