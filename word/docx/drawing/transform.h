#pragma once
// Small readers and writers of DrawingML drawing markup: the rotation and
// flips of a transform, its box in EMU, points written as EMU, two-number VML
// attributes, the effect extent that shape effects need around a drawing, and
// the tri-state boolean that the anchor and VML readers share. None keeps
// state; unreadable input gives a default or no result.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// A rotation with its flips, degrees in [0, 360).
struct XfrmRotation {
    float rot = 0;
    bool flip_h = false;
    bool flip_v = false;
    friend bool operator==(const XfrmRotation&, const XfrmRotation&) = default;
};

// The offset and extent of an `a:xfrm`, in EMU.
struct XfrmEmu {
    double x = 0, y = 0, cx = 0, cy = 0;
    friend bool operator==(const XfrmEmu&, const XfrmEmu&) = default;
};

// Degrees brought into [0, 360): a non-finite value, or one that rounding
// leaves outside the range, gives 0.
float normalize_degrees(double degrees);

// "1", "true", "on" true; "0", "false", "off" false; anything else (other
// letter case included) or absent unset.
std::optional<bool> read_xml_bool(std::optional<std::string_view> value);

// Present and none of "0", "off", "false" (exact): the reading of flags such
// as "behindDoc", "flipH" and "edited".
bool xml_flag_set(std::optional<std::string_view> value);

// The rotation and flips of `e` when it is an `a:xfrm` or `w14:xfrm`, else of
// its first `a:xfrm` child; (0, false, false) without one.
XfrmRotation read_xfrm_rotation(const XmlElement* e);

// The `a:off` and `a:ext` of an `a:xfrm`: none when either is missing or any
// of the four numbers does not read. Offsets clamped to +-1e9, extents to
// 0..1e9.
std::optional<XfrmEmu> read_xfrm_emu(const XmlElement& xfrm);

// A length in points as decimal EMU: clamped to +-14,400 pt, 0 for a
// non-finite length, rounded half away from zero.
std::string write_pt_as_emu(float pt);

// An attribute holding two numbers separated by a comma ("21600,21600",
// "1in,2in"); bare numbers as they stand, units converted to points. None
// when the attribute, the comma or either number is missing or unreadable.
std::optional<std::pair<float, float>> xml_attr_number_pair(const XmlElement& e, std::string_view name);

// How far the effects reach outside a drawing's frame, in points: left, top,
// right, bottom, rounded to hundredths.
doc::Quad effect_extent(const doc::ShapeEffects& effects);

}  // namespace tressel::docx
