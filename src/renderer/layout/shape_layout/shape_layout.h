#pragma once
// Drawing objects on the page: placement of shape and floating equation
// controls, the geometry of every drawing-object kind, groups, pictures,
// charts and OLE objects inside drawing objects, strokes and fills, and the
// content of text boxes (ordinary and vertical lines, tables inside boxes).
//
// Every function appends the nodes it builds to a parent node; nodes take
// their ids from the tree's counter in the order they are made, a shape's
// node before its children.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "model/bin_data.h"
#include "model/paragraph.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/object_hooks.h"
#include "renderer/layout/render_tree.h"
#include "renderer/style_resolver.h"

namespace drel::shape {

using layout::BoundingBox;
using layout::CellPath;
using layout::CellPathEntry;
using layout::LayoutEngine;
using layout::RenderNode;
using layout::RenderTree;
using layout::TextBoxContinuations;
using layout::TextBoxPart;

// Deepest nesting of groups and text boxes in one another that is laid out;
// deeper objects are left out.
inline constexpr unsigned kMaxShapeNesting = 32;

// What every drawing-object layout of one page reads: the engine, the tree,
// the styles (a text box that scales its fonts hands a scaled copy down), the
// embedded data items and where the objects come from.
struct ShapeContext {
    LayoutEngine& engine;
    RenderTree& tree;
    const text::ResolvedStyleSet& styles;
    std::span<const model::BinDataContent> bin_data;
    size_t section_index = 0;
    uint16_t outline_numbering_id = 0;
    unsigned depth = 0;  // groups and text boxes entered so far
    // Set for a group that is a member of another group: the origin (px) of
    // the outermost group's box, whose frame its members' matrices map to.
    std::optional<std::pair<double, double>> outer_group_origin;

    // The same context over another style set.
    ShapeContext with_styles(const text::ResolvedStyleSet& other) const {
        return ShapeContext{engine, tree, other, bin_data, section_index, outline_numbering_id, depth, std::nullopt};
    }
};

ShapeContext make_shape_context(LayoutEngine& engine, RenderTree& tree, const layout::SectionContext& section);

// Which control of which paragraph a drawing object is; `cell_path` locates
// the paragraph inside tables and text boxes (no entries at page level).
struct ShapeSource {
    size_t para_index = 0;
    size_t control_index = 0;
    CellPath cell_path;
    uint32_t group_member = 0;  // a member of a grouped object: as in CellPathEntry
    // The place of the first paragraph shown in the list that keeps it: not
    // 0 for a linked box that shows a later part of its chain's text.
    size_t first_para = 0;
};

// ---- placement -----------------------------------------------------------

// Places a Shape or floating Equation control of paragraph `para_index` with
// its caption; other controls and indices out of range add nothing.
void layout_shape_control(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                          std::span<const model::HwpParagraph> paragraphs, size_t para_index, size_t control_index,
                          const layout::SectionContext& section, const BoundingBox& column, const BoundingBox& page,
                          const BoundingBox& paper, double para_y, uint8_t alignment,
                          const TextBoxContinuations& continuations);

// The same for a paragraph kept outside the section's list (a note's, a
// header's): `para_index` names it in the nodes and in the positions
// paragraph layout recorded for its objects set as characters.
void layout_paragraph_shape(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                            const model::HwpParagraph& para, size_t para_index, size_t control_index,
                            const layout::SectionContext& section, const BoundingBox& column, const BoundingBox& page,
                            const BoundingBox& paper, double para_y, uint8_t alignment,
                            const TextBoxContinuations& continuations);

// Size of a drawing object in px from its common attributes (sizes relative
// to the paper, page or column in hundredths of a percent).
std::pair<double, double> shape_size_px(const LayoutEngine& engine, const model::CommonObjAttr& common,
                                        const BoundingBox& column, const BoundingBox& page,
                                        const BoundingBox& paper);

// Height in px of a caption's paragraphs (400 HWPUNIT for one without lines).
double caption_height_px(const LayoutEngine& engine, const model::Caption& caption);

// ---- strokes and fills ---------------------------------------------------

layout::LineStyle resolve_line_style(const model::DrawingObjAttr& drawing);

struct ResolvedShapeStyle {
    layout::ShapeStyle style;
    std::optional<layout::GradientFill> gradient;
};
ResolvedShapeStyle resolve_shape_style(const model::DrawingObjAttr& drawing);

// Appends the picture fill of a shape as an Image node over `box`, when the
// fill is a picture.
void layout_image_fill(const LayoutEngine& engine, RenderTree& tree, RenderNode& shape_node,
                       const model::DrawingObjAttr& drawing, const BoundingBox& box,
                       std::span<const model::BinDataContent> bin_data);

// The embedded data item of an id: the item at position id − 1 when the list
// is that long, else the first item with that id; null for id 0 or none.
const model::BinDataContent* find_bin_data_item(std::span<const model::BinDataContent> items, uint32_t id);

// ---- geometry ------------------------------------------------------------

// Lays one drawing object out in `box` and appends exactly one node (with its
// children) to `parent`; objects nested deeper than kMaxShapeNesting add
// nothing.
void layout_shape_object(ShapeContext& ctx, RenderNode& parent, const model::ShapeObject& shape,
                         const BoundingBox& box, const ShapeSource& source,
                         const TextBoxContinuations& continuations);

// A group member whose transform rotates or skews, drawn from the group box
// origin (x, y) through its full matrix.
void layout_transformed_shape(ShapeContext& ctx, RenderNode& group_node, const model::ShapeObject& member,
                              double group_x, double group_y, const ShapeSource& source);

// A group-frame length (HWPUNIT) in px: truncated to a 32-bit integer
// (saturating, NaN 0) first.
double group_frame_px(const LayoutEngine& engine, double hwpunit);

// ---- text boxes ----------------------------------------------------------

// How many leading paragraphs of a linked box's list the box itself shows.
size_t count_text_box_paragraphs(std::span<const model::HwpParagraph> paragraphs);

// The content of a drawing object's text box, appended to the shape's node.
void layout_text_box_content(ShapeContext& ctx, RenderNode& shape_node, const model::ShapeObject& shape,
                             const BoundingBox& box, const ShapeSource& source,
                             const TextBoxContinuations& continuations, bool treat_as_char);

// Lines written from top to bottom, columns from right to left: one TextLine
// with one TextRun per character.
void layout_vertical_text_box(ShapeContext& ctx, RenderNode& parent, std::span<const model::HwpParagraph> paragraphs,
                              uint8_t vertical_align, const BoundingBox& inner, uint8_t direction,
                              const ShapeSource& source);

// The vertical presentation form of a bracket or dash, if it has one.
std::optional<char32_t> vertical_form(char32_t c);

// A table standing in paragraph `box_para` of a text box; returns its height,
// or nothing when nothing was placed.
struct TextBoxTableRequest {
    size_t control_index = 0;  // of the table in its paragraph
    size_t box_para = 0;       // paragraph index in the box
    double top = 0.0;          // the paragraph's top
    BoundingBox inner;         // the box's inner area
    uint8_t alignment = 1;
};
std::optional<double> layout_text_box_table(ShapeContext& ctx, RenderNode& parent, const model::HwpTable& table,
                                            const TextBoxTableRequest& request, const ShapeSource& source);

}  // namespace drel::shape
