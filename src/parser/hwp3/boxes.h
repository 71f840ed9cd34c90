#pragma once
// Boxes of HWP 3 text (tables, text boxes, equations, buttons, hypertext):
// placement, the cell grid from the cells' edges, and the cells' border fills.

#include <cstdint>
#include <span>
#include <vector>

#include "model/control.h"
#include "parser/hwp3/records.h"

namespace drel::hwp3 {

inline constexpr size_t kBoxRecordSize = 84;
inline constexpr size_t kCellRecordSize = 27;
// Edges closer than this (HWPUNIT) are one edge of the grid.
inline constexpr int32_t kEdgeTolerance = 40;

// The HWP 5 property word of the placement fields.
uint32_t compose_object_attr_bits(const model::CommonObjAttr& a);
// The placement as the 42 bytes of an HWP 5 object control header.
model::Bytes raw_object_attr(const model::CommonObjAttr& a);

// Placement of a box (anchor, wrap, offsets or alignment, size, margins).
model::CommonObjAttr box_placement(std::span<const uint8_t> box);
// Placement of a picture record (anchor 0 is paragraph-relative there, and
// wrap 1 puts the picture in front of the text).
model::CommonObjAttr picture_placement(std::span<const uint8_t> picture);
// Placement of a line record: references, offsets and size only.
model::CommonObjAttr line_placement(std::span<const uint8_t> line);
// Caption side value: 0 bottom, 1 top, 2 left, 3 right, others bottom.
model::CaptionDirection caption_side(uint16_t v);

// Where one cell sits in the grid.
struct CellPlace {
    uint16_t col = 0, row = 0, col_span = 1, row_span = 1;
};
struct BoxGrid {
    uint16_t rows = 1, cols = 1;
    std::vector<CellPlace> cells;
};
// The grid of `count` 27-byte cell records: edges merged within the
// tolerance, each cell's edges found by binary search.
BoxGrid box_grid(std::span<const uint8_t> cells, uint16_t count);

// The border fill of one 27-byte cell record: border kinds, shading and
// diagonals.
model::BorderFill cell_border_fill(std::span<const uint8_t> cell);

}  // namespace drel::hwp3
