#pragma once
// The placement of legacy VML shapes: the CSS-like "style" attribute and the
// `w10:wrap` child read into the word model's `Float`, single style
// properties, rotation and flips, the shape-type number, and the standard
// text-box shape type.

#include <cstdint>
#include <optional>
#include <string_view>

#include "docx/drawing/transform.h"
#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// The value of the last declaration of `name` (ASCII case ignored) in a
// "name:value;name:value" style, trimmed; none when no declaration names it.
std::optional<std::string_view> css_style_value(std::string_view style, std::string_view name);

// "rotation" in degrees (or 65,536ths of a degree with the suffix "fd"),
// brought into [0, 360), 0 when unreadable; "flip" holding "x" and/or "y".
XfrmRotation read_vml_rotation_flip(std::string_view style);

// The placement of a VML shape with the given style: inline unless the
// position is absolute; "z-index" chooses behind or in front of the text,
// `w10:wrap` may set another wrap. `outside_cell` is stored for absolutely
// positioned shapes.
doc::Float read_vml_float(const XmlElement& shape, std::string_view style, bool outside_cell);

// The shape-type number: the shape's "o:spt", else that of its shape type,
// else the number after "_x0000_t" in the type reference (the "type"
// attribute without its leading '#').
std::optional<uint32_t> read_vml_spt(const XmlElement& shape, const XmlElement* shapetype,
                                     std::optional<std::string_view> type_ref);

// True for the standard text-box shape type (spt 202) as office programs
// write it, with nothing beside its stroke and path.
bool is_textbox_shapetype(const XmlElement& e);

}  // namespace tressel::docx
