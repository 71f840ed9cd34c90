// Pictures.
#include "parser/hwpx/shape_words.h"
#include "serializer/hwpx/picture.h"

#include <fmt/format.h>

#include "serializer/hwpx/caption.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/losses.h"
#include "serializer/hwpx/xml.h"
#include "serializer/hwpx/shape_elements.h"
#include "serializer/hwpx/table.h"

namespace drel::serializer::hwpx {
namespace {

namespace words = drel::hwpx::words;

// Taking int64_t lets signed 32-bit and unsigned 32-bit values both print without changing sign,
// which the unsigned offsets in write_picture_xml depend on.
std::string num(int64_t v) { return fmt::format_int(v).str(); }
const char* flag(bool b) { return b ? "1" : "0"; }

// Writes one corner as a childless element with x and y. Both branches of the hp:imgRect code go
// through it.
void point_xml(XmlWriter& w, std::string_view name, int64_t x, int64_t y) {
    w.start_element(name);
    w.attribute("x", num(x));
    w.attribute("y", num(y));
    w.end_element();
}

// An absent value leaves the attribute out altogether, while a present but empty string is still
// written as an empty attribute. That keeps "not given" distinct from "given as empty".
void optional_attribute(XmlWriter& w, std::string_view name, const std::optional<std::string>& v) {
    if (v) w.attribute(name, *v);
}

void xy_element(XmlWriter& w, std::string_view name, const model::XyTexts& xy) {
    w.start_element(name);
    optional_attribute(w, "x", xy.x);
    optional_attribute(w, "y", xy.y);
    w.end_element();
}

}  // namespace

// Shadow values are held as text and go out as they stand, with no parsing or range check. Each
// optional level is tested before its element is opened, so a missing skew, scale or colour leaves
// no empty element behind.
void write_picture_effects(XmlWriter& w, const std::optional<model::PictureShadowEffect>& shadow) {
    w.start_element("hp:effects");
    w.raw("");  // a picture without a shadow keeps the start and end tags
    if (shadow) {
        const model::PictureShadowEffect& s = *shadow;
        w.start_element("hp:shadow");
        optional_attribute(w, "style", s.style);
        optional_attribute(w, "alpha", s.alpha);
        optional_attribute(w, "radius", s.radius);
        optional_attribute(w, "direction", s.direction);
        optional_attribute(w, "distance", s.distance);
        optional_attribute(w, "alignStyle", s.align_style);
        optional_attribute(w, "rotationStyle", s.rotation_style);
        if (s.skew) xy_element(w, "hp:skew", *s.skew);
        if (s.scale) xy_element(w, "hp:scale", *s.scale);
        // c is the optional itself, so the condition tests whether a colour is present. The rgb
        // child is a second optional inside it and may be missing when the colour is given by one
        // of the index attributes.
        if (const auto& c = s.effects_color) {
            w.start_element("hp:effectsColor");
            optional_attribute(w, "type", c->type);
            optional_attribute(w, "schemeIdx", c->scheme_idx);
            optional_attribute(w, "systemIdx", c->system_idx);
            optional_attribute(w, "presetIdx", c->preset_idx);
            if (c->rgb) {
                w.start_element("hp:rgb");
                optional_attribute(w, "r", c->rgb->r);
                optional_attribute(w, "g", c->rgb->g);
                optional_attribute(w, "b", c->rgb->b);
                w.end_element();
            }
            w.end_element();
        }
        w.end_element();
    }
    w.end_element();
}

// Emits one complete hp:pic element, attributes first and then children in a fixed order. Any
// failing step returns at once with hp:pic still open, so after an error the writer's content is
// incomplete and must not be used as a finished document.
XmlResult write_picture_xml(XmlWriter& w, const model::Picture& pic,
                                                      HwpxWriteContext& ctx) {
    const auto& c = pic.common;
    const auto& sc = pic.component;
    w.start_element("hp:pic");
    w.attribute("id", num(c.instance_id));
    w.attribute("zOrder", num(c.z_order));
    // The numbering depends on whether the picture sits inside a group, which a depth above 0
    // signals. The result indexes the word table directly, so it has to be a valid index; the two
    // lookups below pass a default word instead.
    w.attribute("numberingType",
                words::kNumberingType[picture_numbering_as_written(c.attr, ctx.group_member_depth > 0)]);
    w.attribute("textWrap", words::word_at(words::kTextWrap, size_t(c.text_wrap), "SQUARE"));
    w.attribute("textFlow", words::word_at(words::kTextFlow, c.text_flow, "BOTH_SIDES"));
    w.attribute("lock", "0");
    w.attribute("dropcapstyle", "None");
    // Unlike the optional shadow attributes, href is written even without a link, as an empty
    // string.
    w.attribute("href", pic.href ? std::string_view(*pic.href) : std::string_view{});
    w.attribute("groupLevel", "0");
    // This is the picture's own instance id, separate from the common object id written as "id"
    // above; the two must not be swapped.
    w.attribute("instid", num(pic.instance_id));
    w.attribute("reverse", "0");

    // The component's own offset (the reader keeps it there; the placement
    // offsets go to hp:pos).
    w.start_element("hp:offset");
    // The cast writes a negative offset as its unsigned 32-bit equivalent, so -1 becomes
    // 4294967295. Without it num would print a minus sign.
    w.attribute("x", num(uint32_t(sc.offset_x)));
    w.attribute("y", num(uint32_t(sc.offset_y)));
    w.end_element();
    w.start_element("hp:orgSz");
    w.attribute("width", num(sc.org_width));
    w.attribute("height", num(sc.org_height));
    w.end_element();
    w.start_element("hp:curSz");
    w.attribute("width", num(sc.cur_width));
    w.attribute("height", num(sc.cur_height));
    w.end_element();
    w.start_element("hp:flip");
    w.attribute("horizontal", flag(sc.horz_flip));
    w.attribute("vertical", flag(sc.vert_flip));
    w.end_element();
    w.start_element("hp:rotationInfo");
    w.attribute("angle", num(sc.rotation));
    w.attribute("centerX", num(sc.rotation_center_x));
    w.attribute("centerY", num(sc.rotation_center_y));
    w.attribute("rotateimage", flag(sc.rotate_image));
    w.end_element();
    // The result is passed on as it is, so a failure here ends the picture before its outline and
    // image are written.
    if (auto r = write_rendering_info(w, sc); !r) return r;
    // The picture's outline, when it has one.
    if (const auto& b = pic.border; b.color != 0 || b.width != 0 || b.attr != 0 || b.outline_style != 0)
        if (auto r = write_line_shape(w, b); !r) return r;

    w.start_element("hp:imgRect");
    // Four corners all at the origin count as "no rectangle stored". A single nonzero coordinate
    // is enough to keep the stored corners.
    bool all_zero = true;
    for (const auto& p : pic.image_rect) all_zero = all_zero && p.x == 0 && p.y == 0;
    if (all_zero) {
        // The substitute rectangle comes from the common object size and runs around the outline
        // from the origin: a 200 by 100 picture gives (0,0), (200,0), (200,100), (0,100).
        point_xml(w, "hc:pt0", 0, 0);
        point_xml(w, "hc:pt1", c.width, 0);
        point_xml(w, "hc:pt2", c.width, c.height);
        point_xml(w, "hc:pt3", 0, c.height);
    } else {
        static constexpr std::string_view kNames[] = {"hc:pt0", "hc:pt1", "hc:pt2", "hc:pt3"};
        for (size_t k = 0; k < 4; ++k) point_xml(w, kNames[k], pic.image_rect[k].x, pic.image_rect[k].y);
    }
    w.end_element();
    w.start_element("hp:imgClip");
    // crop is stored as left, top, right, bottom but written as left, right, top, bottom, hence
    // the indices 0, 2, 1, 3.
    w.attribute("left", num(pic.crop[0]));
    w.attribute("right", num(pic.crop[2]));
    w.attribute("top", num(pic.crop[1]));
    w.attribute("bottom", num(pic.crop[3]));
    w.end_element();
    write_margin_xml(w, "hp:inMargin", pic.inner_margins[0], pic.inner_margins[1], pic.inner_margins[2],
                     pic.inner_margins[3]);
    w.start_element("hp:imgDim");
    w.attribute("dimwidth", num(pic.dim_width));
    w.attribute("dimheight", num(pic.dim_height));
    w.end_element();

    // Stays empty only when the lookup finds nothing and bin_data_id is 0, which gives a picture
    // with an empty image reference. A nonzero id that is not registered is an error, so the bin
    // items must be registered in ctx before this runs.
    std::string item;
    if (auto id = lookup_bin_item_id(ctx, pic.bin_data_id)) item = *id;
    else if (pic.bin_data_id != 0)
        return std::unexpected(SerializeError::xml_write(fmt::format(
            "<hp:pic> binaryItemIDRef 미등록 bin_data_id={} (BinDataContent 누락)", pic.bin_data_id)));
    static constexpr std::string_view kEffects[] = {"REAL_PIC", "GRAY_SCALE", "BLACK_WHITE", "PATTERN_8_8"};
    // Values above 100 are capped so the scaled result below cannot exceed 255.
    const unsigned t = pic.alpha > 100 ? 100u : pic.alpha;
    w.start_element("hc:img");
    w.attribute("binaryItemIDRef", item);
    w.attribute("bright", num(pic.brightness));
    w.attribute("contrast", num(pic.contrast));
    // An effect number of 4 or more falls back to REAL_PIC rather than reading past the table.
    w.attribute("effect", pic.effect < 4 ? kEffects[pic.effect] : kEffects[0]);
    // Scales 0..100 to 0..255 in integer arithmetic, multiplying first to keep precision and
    // dropping the remainder: 50 gives 12750 / 100 = 127, and 100 gives 255.
    w.attribute("alpha", num(t * 255 / 100));
    w.end_element();

    // Called even without a shadow, since the function then still writes an empty hp:effects
    // element.
    write_picture_effects(w, pic.shadow_effect);

    // Size, position and outer margin come from the common object data, not from the component
    // whose offset and sizes were written at the top.
    if (auto r = write_object_size(w, c); !r) return r;
    if (auto r = write_object_position(w, c); !r) return r;
    if (auto r = write_out_margin(w, c); !r) return r;
    // The caption needs ctx as well, and is left out entirely when the picture has none.
    if (pic.caption)
        if (auto r = write_caption_xml(w, *pic.caption, ctx); !r) return r;
    if (auto r = write_shape_comment(w, c); !r) return r;
    w.end_element();
    return {};
}

}  // namespace drel::serializer::hwpx
