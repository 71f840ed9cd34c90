#pragma once
// DrawingML writers shared by the parts that draw: fills, colours, the
// effect list of a shape or a theme's effect style, transforms, custom
// dashes and path points, the default names of shapes, and the rewriting of
// transforms inside kept markup.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// `a:effectLst` with the glow, the outer shadow and the soft edge the
// effects keep once sanitised; nothing when none is left.
void write_effect_list(std::string& out, const doc::ShapeEffects& effects);

// `a:noFill`, `a:solidFill` or `a:gradFill` of the fill once sanitised.
void write_shape_fill(std::string& out, const std::optional<doc::ShapeFill>& fill);
// `a:srgbClr`, with `a:alpha` only when the transparency is above 0.
void write_srgb_color(std::string& out, doc::Rgb c, float transparency);
// `l`, `t`, `r`, `b` in thousandths of a percent.
std::vector<XmlAttribute> fill_rect_attributes(const doc::Quad& q);

// A rotation in degrees with the two flips.
struct TransformFlags {
    float rot = 0;
    bool flip_h = false, flip_v = false;
};
TransformFlags transform_flags(const doc::Float& f);
// `rot` (when not 0 after reduction), `flipH`, `flipV`, each only when set.
std::vector<XmlAttribute> transform_attributes(const TransformFlags& t);
// `a:xfrm` with `a:off` and `a:ext`.
void write_shape_xfrm(std::string& out, float x, float y, float w, float h, const TransformFlags& t);
// Every `a:xfrm` and `w14:xfrm` of a kept tree takes this offset, size,
// rotation and flips.
void rewrite_kept_group_xfrm(XmlElement& e, float x, float y, float w, float h, const TransformFlags& t, size_t depth = 0);
// Every `w14:xfrm` of a kept tree scaled from the recorded size to the new one.
void scale_kept_w14_xfrm(XmlElement& e, float recorded_w, float recorded_h, float w, float h, const TransformFlags& t,
                         size_t depth = 0);
void strip_xfrm_attrs(XmlAttributeList& attrs);
void drop_off_ext_children(XmlList<XmlNode>& children);

// "Shape N", or "Ink <Tool> N" (with " #order") for an ink drawing.
std::string default_shape_name(doc::ShapeKind kind, const doc::Freeform* freeform, std::string_view id);
// `a:prstDash` of a preset, or `a:custDash` of the first 64 pairs.
void write_line_dash(std::string& out, const std::optional<doc::LineDash>& dash);
// `a:moveTo` or `a:lnTo` holding one `a:pt`.
void write_path_point_command(std::string& out, std::string_view name, doc::PointF p);

// Points as EMU text: clamped to 0..14,400 (extents) or +-14,400, not finite 0.
std::string extent_emu(float pt);
std::string offset_emu(float pt);

}  // namespace tressel::docx
