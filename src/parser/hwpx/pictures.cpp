// hp:pic: placement, image reference and attributes, image and crop
// rectangles, margins, native size, shadow effect, transform and caption.
//
// The shadow effect is kept as the attribute texts of hp:shadow and its
// children (they are not interpreted here).
#include <algorithm>
#include <charconv>
#include <cmath>

#include "parser/hwpx/section_readers.h"

namespace drel::hwpx {
namespace {

// Matched exactly, including case; any other text, also an empty one, gives 0.
uint8_t image_effect(std::string_view s) {
    if (s == "GRAY_SCALE") return 1;
    if (s == "BLACK_WHITE") return 2;
    return 0;
}

// Keeps an absent attribute apart from an empty one: absent gives nullopt, while one written as ""
// still gives a value.
std::optional<std::string> optional_attr(const XmlEvent& tag, std::string_view name) {
    std::optional<std::string> out;
    for_each_attr(tag, [&](const XmlAttr& a) {
        if (a.name == name) out = attr_string(a);
    });
    return out;
}

// Used for both forms of hp:shadow: for the empty tag this is the whole result, and read_shadow
// starts from it before it adds the children.
model::PictureShadowEffect read_shadow_effect_attrs(const XmlEvent& tag) {
    model::PictureShadowEffect s;
    s.style = optional_attr(tag, "style");
    s.alpha = optional_attr(tag, "alpha");
    s.radius = optional_attr(tag, "radius");
    s.direction = optional_attr(tag, "direction");
    s.distance = optional_attr(tag, "distance");
    s.align_style = optional_attr(tag, "alignStyle");
    s.rotation_style = optional_attr(tag, "rotationStyle");
    return s;
}

// The rgb member stays unset here because it comes from a child element, which only
// read_effects_color sees.
model::EffectsColor read_effects_color_attrs(const XmlEvent& tag) {
    model::EffectsColor c;
    c.type = optional_attr(tag, "type");
    c.scheme_idx = optional_attr(tag, "schemeIdx");
    c.system_idx = optional_attr(tag, "systemIdx");
    c.preset_idx = optional_attr(tag, "presetIdx");
    return c;
}

// Either text may be missing without affecting the other.
model::XyTexts read_xy_texts(const XmlEvent& tag) { return {optional_attr(tag, "x"), optional_attr(tag, "y")}; }

// hp:effectsColor written with content: its attributes and an hp:rgb.
std::expected<model::EffectsColor, model::HwpxError> read_effects_color(const XmlEvent& start, XmlReader& reader) {
    // The attributes come from the start tag, which the reader has already passed, so they are
    // taken before the loop moves on.
    model::EffectsColor c = read_effects_color_attrs(start);
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("effectsColor: ", ev.error()));
        // Input that ends early is no error at this level: what was read so far is returned, just
        // as at the end tag.
        if (ev->kind == XmlEventKind::Eof) return c;
        const std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End && l == "effectsColor") return c;
        // The colour is taken only from an rgb written as an empty tag; other children are passed
        // over.
        if (ev->kind == XmlEventKind::Empty && l == "rgb")
            c.rgb = model::EffectsColor::Rgb{optional_attr(*ev, "r"), optional_attr(*ev, "g"), optional_attr(*ev, "b")};
    }
}

// hp:shadow written with content: its attributes, skew, scale and colour.
std::expected<model::PictureShadowEffect, model::HwpxError> read_shadow(const XmlEvent& start, XmlReader& reader) {
    model::PictureShadowEffect s = read_shadow_effect_attrs(start);
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("shadow: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) return s;
        const std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End && l == "shadow") return s;
        // A start tag has to go to read_effects_color, which consumes everything up to the
        // matching end tag. An empty tag must not: no end tag follows it, so that loop would run
        // on and swallow the rest of hp:shadow. It is handled below from its attributes alone.
        if (l == "effectsColor" && ev->kind == XmlEventKind::Start) {
            auto c = read_effects_color(*ev, reader);
            if (!c) return std::unexpected(std::move(c.error()));
            s.effects_color = std::move(*c);
        } else if (ev->kind == XmlEventKind::Empty) {
            if (l == "effectsColor") s.effects_color = read_effects_color_attrs(*ev);
            else if (l == "skew") s.skew = read_xy_texts(*ev);
            else if (l == "scale") s.scale = read_xy_texts(*ev);
        }
    }
}

// hp:effects: the shadow, when there is one; the other effects (glow, soft
// edge, reflection) have no place in the model and are passed over.
std::expected<std::optional<model::PictureShadowEffect>, model::HwpxError> read_effects(XmlReader& reader) {
    // Overwritten by each shadow found, so the last one counts; it stays empty when there is none.
    std::optional<model::PictureShadowEffect> kept;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("effects: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) return kept;
        const std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End && l == "effects") return kept;
        // Nothing skips the other effects as whole elements. Their tags and children come through
        // this loop one event at a time and are dropped here by name.
        if (l != "shadow") continue;
        if (ev->kind == XmlEventKind::Empty) {
            kept = read_shadow_effect_attrs(*ev);
        } else if (ev->kind == XmlEventKind::Start) {
            auto s = read_shadow(*ev, reader);
            if (!s) return std::unexpected(std::move(s.error()));
            kept = std::move(*s);
        }
    }
}

}  // namespace

// Accepts two scales and returns a percentage from 0 to 100. A value up to 1.0 is a fraction, so
// "0.5" gives 50 and "1" gives 100. A larger one is taken on a 0 to 255 scale, so "128" gives 128
// * 100 / 255 = 50.2, rounded to 50. Negative values and text that is not a number give 0.
uint8_t parse_alpha_percent(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    // from_chars does not accept a leading plus sign, so one is removed first.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must fill the whole text, so "50%" gives 0. from_chars also reads "inf" and
    // "nan"; these are turned away before the rounding and the cast.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return 0;
    if (v <= 1.0) return static_cast<uint8_t>(std::clamp(std::round(v * 100.0), 0.0, 100.0));
    // Values above the scale are cut to 255 first, so "300" gives 100.
    double c = std::clamp(std::round(std::min(v, 255.0)), 0.0, 255.0);
    return static_cast<uint8_t>(std::clamp(std::round(c * 100.0 / 255.0), 0.0, 100.0));
}

// Takes the start tag's attributes, then handles children until the end tag of hp:pic. It must be
// called with a start tag, not an empty one, as the loop needs that end tag to stop at. Readers
// for nested content consume their own end tags; the other end tags that arrive here are skipped.
std::expected<model::Picture, model::HwpxError> read_picture(const XmlEvent& start, XmlReader& reader) {
    model::Picture pic;
    // The defaults go in before the attributes, so that an attribute that is not written leaves
    // them standing.
    pic.common = default_common();
    pic.component.ctrl_id = model::make_ctrl_id("$pic");
    // Makes the result independent of attribute order. With id="5" and instid="7" the common id is
    // 5 and the picture's own id 7 either way: id written second overwrites the 7, and id written
    // first keeps instid from replacing the 5.
    bool id_seen = false;
    for_each_attr(start, [&](const XmlAttr& a) {
        if (a.name == "zOrder") pic.common.z_order = attr_i32(a);
        else if (a.name == "id") {
            pic.common.instance_id = attr_u32(a);
            id_seen = true;
        } else if (a.name == "instid") {
            // The picture's own instance id; it stands in for the object's id
            // only when there is no "id".
            pic.instance_id = attr_u32(a);
            if (!id_seen) pic.common.instance_id = pic.instance_id;
        }
        else if (a.name == "groupLevel") pic.component.group_level = parse_int<uint16_t>(attr_string(a)).value_or(0);
        else if (a.name == "textWrap") pic.common.text_wrap = parse_text_wrap(attr_string(a));
        else if (a.name == "textFlow") pic.common.text_flow = parse_text_flow(attr_string(a));
        else if (a.name == "numberingType") apply_numbering_type(pic.common, attr_string(a));
        else if (a.name == "href") {
            // An empty href counts as no link and leaves the member as it was.
            std::string v = attr_string(a);
            if (!v.empty()) pic.href = std::move(v);
        }
    });
    // Kept outside the loop because the same flag is passed to apply_object_child for every child
    // it is asked about.
    bool pos_seen = false;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("pic: ", ev.error()));
        // Leaves the loop instead of returning, so that the instance id is still filled in below.
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (l == "pic") break;
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        const bool st = ev->kind == XmlEventKind::Start;
        if (l == "shapeComment") {
            // The text reader runs to an end tag, which an empty tag does not have; it would read
            // on into the siblings. The same test guards caption, effects and renderingInfo.
            if (!st) continue;
            auto t = read_text_until_end(reader, "shapeComment");
            if (!t) return std::unexpected(std::move(t.error()));
            pic.common.description = std::move(*t);
        } else if (l == "caption") {
            if (!st) continue;
            auto c = read_caption(*ev, reader);
            if (!c) return std::unexpected(std::move(c.error()));
            pic.caption = std::move(*c);
        } else if (l == "effects") {
            if (!st) continue;
            auto e = read_effects(reader);
            if (!e) return std::unexpected(std::move(e.error()));
            pic.shadow_effect = std::move(*e);
        } else if (l == "renderingInfo") {
            if (!st) continue;
            if (auto r = read_rendering_info(reader, pic.component); !r) return std::unexpected(std::move(r.error()));
        } else if (l == "lineShape") {
            // Only the tag itself is passed on, so both the empty and the start form work. In the
            // branch after this one the call in the condition does the work, and a true result
            // ends the chain for this child, hence the empty body.
            pic.border = read_line_shape(*ev);
        } else if (apply_object_child(l, *ev, pic.common, pic.component, pos_seen)) {
        } else if (l == "img" || l == "image") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "binaryItemIDRef") pic.bin_data_id = normalised_image_id(attr_string(a));
                else if (a.name == "bright") pic.brightness = attr_i8(a);
                else if (a.name == "contrast") pic.contrast = attr_i8(a);
                else if (a.name == "effect") pic.effect = image_effect(attr_string(a));
                else if (a.name == "alpha") pic.alpha = parse_alpha_percent(attr_string(a));
            });
        } else if (l.size() == 3 && l.starts_with("pt") && l[2] >= '0' && l[2] <= '3') {
            // The test above admits only pt0 to pt3, so the digit is a valid index: pt2 fills
            // image_rect[2].
            model::Point& p = pic.image_rect[size_t(l[2] - '0')];
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "x") p.x = attr_i32(a);
                else if (a.name == "y") p.y = attr_i32(a);
            });
        } else if (l == "imgClip") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                // The order here is left, top, right, bottom; inner_margins below uses left,
                // right, top, bottom.
                if (a.name == "left") pic.crop[0] = attr_i32(a);
                else if (a.name == "top") pic.crop[1] = attr_i32(a);
                else if (a.name == "right") pic.crop[2] = attr_i32(a);
                else if (a.name == "bottom") pic.crop[3] = attr_i32(a);
            });
        } else if (l == "inMargin") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "left") pic.inner_margins[0] = attr_i16(a);
                else if (a.name == "right") pic.inner_margins[1] = attr_i16(a);
                else if (a.name == "top") pic.inner_margins[2] = attr_i16(a);
                else if (a.name == "bottom") pic.inner_margins[3] = attr_i16(a);
            });
        } else if (l == "imgDim") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "dimwidth") pic.dim_width = attr_u32(a);
                else if (a.name == "dimheight") pic.dim_height = attr_u32(a);
            });
        }
    }
    // Fills the gap in the other direction: with id="5" and no instid, the picture's own id
    // becomes 5 too. An instid of 0 counts as not written.
    if (pic.instance_id == 0) pic.instance_id = pic.common.instance_id;
    return pic;
}

}  // namespace drel::hwpx
