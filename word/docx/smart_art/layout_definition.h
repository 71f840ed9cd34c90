#pragma once
// The layout definition part of a SmartArt diagram (`dgm:layoutDef`): the
// placement the layout computed, frozen. Each shape is one text layout node
// placed by four constraints relative to the frame; one branch holds the
// diagram's own item count, one each of the counts 1 to 24 (the diagram laid
// out again with that many items) and an overflow grid every other count.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docx/smart_art/layout.h"
#include "word/doc/model.h"

namespace tressel::docx {

// What one branch body needs of the whole diagram: its layout and frame, its
// own shapes (the reference set) and their fitted font size, found once.
struct SmartArtLayoutBodyContext {
    doc::SmartArtLayout layout = doc::SmartArtLayout::BasicList;
    float width = 0, height = 0;
    std::span<const SmartArtShape> reference;
    float reference_size = 0;  // fit_smartart_font_size of `reference`
};

std::string write_smartart_layout_definition(const doc::SmartArtSpec& spec, float width, float height,
                                             std::span<const SmartArtShape> shapes, std::string_view unique_id);

// One branch: the constraints of `shapes`, then one layout node per shape;
// node names carry `prefix`.
void write_smartart_layout_body(std::string& out, const SmartArtLayoutBodyContext& context,
                                std::span<const SmartArtShape> shapes, std::string_view prefix);

// <dgm:if name=".." axis="des" ptType="node" func="cnt" op="equ" val="n">
void write_smartart_count_condition(std::string& out, size_t count, std::string_view name);

// The shapes of a count branch: the layout's own when every item shows
// alone in a shape; else the layout of the items made flat; items still
// hidden among other shapes' lines get a grid of rectangles below.
std::vector<SmartArtShape> layout_smartart_variant(const doc::SmartArtSpec& spec, float width, float height);

// Cut to n items, or padded with items "Text" at level 0.
std::vector<doc::SmartArtItem> resize_smartart_items(std::vector<doc::SmartArtItem> items, size_t count);

}  // namespace tressel::docx
