#pragma once
// Captions (hp:caption with its sub-list) and column properties (hp:colPr).

#include <cstdint>
#include <expected>
#include <string>

#include "model/paragraph.h"
#include "serializer/hwpx/xml.h"
#include "serializer/error.h"

namespace drel::serializer::hwpx {

struct HwpxWriteContext;

XmlResult write_caption_xml(XmlWriter& w, const model::Caption& caption,
                                                      HwpxWriteContext& ctx);

// `<hp:ctrl><hp:colPr .../></hp:ctrl>`; proportional column widths are scaled
// to `text_width`.
std::string write_column_properties_xml(const model::ColumnDef& col, uint32_t text_width);

// "0.1" … "5.0": the separator line widths by index (above 14 the widest).
std::string_view line_width_mm(uint8_t index);
// "#RRGGBB" of a colour held as 0x00BBGGRR.
std::string rgb_hex(uint32_t color);

}  // namespace drel::serializer::hwpx
