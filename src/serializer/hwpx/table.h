#pragma once
// Tables (hp:tbl with rows and cells) and the placement elements that tables,
// pictures, equations and drawing objects share.

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "model/paragraph.h"
#include "serializer/hwpx/xml.h"
#include "serializer/error.h"

namespace drel::serializer::hwpx {

struct HwpxWriteContext;

// One empty hp:outMargin or hp:inMargin (left, right, top, bottom).
void write_margin_xml(XmlWriter& w, std::string_view name, int32_t left, int32_t right, int32_t top,
                      int32_t bottom);

XmlResult write_table_xml(XmlWriter& w, const model::HwpTable& table,
                                                    HwpxWriteContext& ctx);
XmlResult write_table_cell_xml(XmlWriter& w, const model::HwpCell& cell, const model::HwpTable& table,
                               HwpxWriteContext& ctx);

// Line segments for a cell paragraph that has none: the paragraph reflowed
// at `text_width` (HWPUNIT), an outline paragraph keeping the room of its
// head in the context's outline numbering, or one default line; `vertical`
// for a cell written vertically, whose lines stand on their middle.
std::vector<model::LineSeg> cell_line_segments(const model::HwpParagraph& para, uint32_t text_width, bool vertical,
                                               HwpxWriteContext& ctx);

// Text width of a cell's paragraphs: its width less its left and right
// margins, or, written vertically, its height less its top and bottom
// margins; at least 1000.
uint32_t cell_text_width(const model::HwpCell& cell);
// The same with the padding that applies to the cell in `table`: its own
// margins, or the table's where it has none of its own.
uint32_t cell_text_width(const model::HwpCell& cell, const model::HwpTable& table);

}  // namespace drel::serializer::hwpx
