#pragma once
// Pictures (Image node and border), drawing objects standing in table cells,
// the position of floating objects, body pictures with their captions, note
// reference marks, and caption paragraph lists with their automatic numbers.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "model/bin_data.h"
#include "model/paragraph.h"
#include "renderer/composer.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"
#include "renderer/style_resolver.h"

namespace drel::shape {

using layout::BoundingBox;
using layout::CellPath;
using layout::LayoutEngine;
using layout::RenderNode;
using layout::RenderTree;

// The picture's Image node and border into parent, sized and placed in `area`;
// the box it takes. Behind-text pictures of a table cell keep their size, take
// the cell box as reference and move to the front of the cell's children
// (drawn under its text).
BoundingBox layout_picture(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::Picture& picture,
                    const BoundingBox& area, std::span<const model::BinDataContent> bin_data, uint8_t alignment,
                    std::optional<uint64_t> section_index, std::optional<uint64_t> control_index);

// The picture's border rectangle over (x, y, w, h), unless its line type is 0.
void add_picture_border(const LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                        const model::Picture& picture, double x, double y, double w, double h);

// The Image node payload of a picture (bytes, crop, original size, adjustments).
layout::ImageNode picture_image_payload(const model::Picture& picture, std::span<const model::BinDataContent> bin_data,
                                        std::optional<uint64_t> section_index, std::optional<uint64_t> para_index,
                                        std::optional<uint64_t> control_index);

// Places a drawing object of a table cell and hands its box to the shape
// layout; its caption goes beside it as a body object's does.
void layout_cell_shape(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::ShapeObject& shape,
                       const BoundingBox& area, double y, uint8_t alignment, const text::ResolvedStyleSet& styles,
                       std::span<const model::BinDataContent> bin_data, uint64_t section_index, uint64_t para_index,
                       uint64_t control_index, const CellPath& path);

// Where a floating object of size (width, height) goes.
std::pair<double, double> compute_object_position(double dpi, const model::CommonObjAttr& object, double width,
                                                  double height, const BoundingBox& para_area,
                                                  const BoundingBox& column_area, const BoundingBox& page_area,
                                                  const BoundingBox& paper_area, double y, uint8_t alignment);

// What a picture's caption takes beside the picture: its height, the gap
// (none for a caption above or below that measures nothing) and, beside the
// picture, its width.
struct CaptionRoom {
    double height = 0.0;
    double gap = 0.0;
    double width = 0.0;
};
CaptionRoom caption_room(const LayoutEngine& engine, const model::Caption& caption);

// Where a picture goes so that its caption has room: `area` moved right past a
// caption on the left or down below one on top.
BoundingBox area_beside_caption(const LayoutEngine& engine, const model::Caption& caption, const BoundingBox& area);

// The caption of a picture or drawing object standing at `object` (already
// past its caption, see area_beside_caption): above, below or beside it, as
// body pictures have it. Returns the bottom of object and caption together.
double layout_object_caption(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                              const model::Caption& caption, const BoundingBox& object,
                              const text::ResolvedStyleSet& styles, const CellPath& path,
                              std::optional<uint64_t> section_index);

// A body picture with its caption; the y at which the flow continues.
double layout_picture_with_caption(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                                   const model::Picture& picture, const BoundingBox& para_area,
                                   const BoundingBox& column_area, const BoundingBox& page_area,
                                   const BoundingBox& paper_area, std::span<const model::BinDataContent> bin_data,
                                   const text::ResolvedStyleSet& styles, uint8_t alignment, double y,
                                   uint64_t section_index, uint64_t para_index, uint64_t control_index);

// Raised note-number runs ("3)") in the lines among `nodes`, unless the
// paragraph layout already placed note marks there.
void add_note_reference_marks(RenderTree& tree, std::vector<RenderNode>& nodes, const model::HwpParagraph& paragraph);

// Caption paragraphs one below the other from y in (x, width), with the
// caption's automatic number put into the text; the y below the last.
double layout_paragraph_list(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                             std::span<const model::HwpParagraph> paragraphs, const text::ResolvedStyleSet& styles,
                             double x, double width, double y, const CellPath& path,
                             std::optional<uint64_t> section_index = std::nullopt);

// The height of a paragraph list from its composed lines (400 HWPUNIT for a
// paragraph without lines); 0 for none.
double measure_paragraph_list_height(const LayoutEngine& engine, std::span<const model::HwpParagraph> paragraphs);

std::vector<text::ComposedParagraph> compose_paragraphs(std::span<const model::HwpParagraph> paragraphs);

// Puts the first automatic number of the paragraph in the place its control
// left in the text, or, when the text keeps no such place, after the first
// space of the first double space in its runs; false when neither is found.
bool insert_caption_number(text::ComposedParagraph& composed, const model::HwpParagraph& paragraph);

}  // namespace drel::shape
