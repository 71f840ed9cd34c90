#pragma once
// Element writers shared by the header's border fills and the drawing
// objects of the sections: the fill brush, the window brush, border lines.

#include <cstdint>
#include <string_view>

#include "model/doc_info.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {

// The hc:fillBrush of a fill (window, gradation or image brush), or nothing
// for a None fill without a solid part. An image whose BinData id has no
// package item keeps only its hc:imgBrush with the mode.
XmlResult write_fill_brush(XmlWriter& w, const model::FillInfo& fill, const HwpxWriteContext& ctx);
// An hc:fillBrush holding one hc:winBrush.
XmlResult write_win_brush(XmlWriter& w, const model::SolidFill& solid, uint8_t alpha);
// One empty border element (type, width, color).
XmlResult write_border_line(XmlWriter& w, std::string_view element, const model::BorderLine& line);

// Texts of the enumerations.
std::string_view border_line_type_text(uint8_t line_type);  // 0..17, "NONE".."REV3D"; above 17 "SOLID"
std::string border_width_text(uint8_t width);              // "0.12 mm"; index above 15 as index 0
std::string_view image_fill_mode_text(model::ImageFillMode mode);
std::string_view hatch_style_text(int32_t pattern_type);  // 1..6 and above

}  // namespace drel::serializer::hwpx
