/*
 * Translates metafile pens, brushes, colors and fonts into SVG attributes, paint values and
 * definition nodes. A pen or brush used for lines first becomes an SvgStroke, which apply_stroke
 * then writes onto an element. A brush used for filling becomes either a plain attribute text or a
 * pattern node, and one used behind text becomes a filter node; these nodes carry no id, so the
 * caller has to give them one before an element can refer to them. Picture brushes run through BMP
 * bytes to a data URL, which is kept in the brush's definitions and shared by fills and text
 * backgrounds.
 */
#include "wmf/converter/svg/paint.h"

#include <cstdlib>

#include <fmt/format.h>

#include "base/base64.h"
#include "base/utf.h"
#include "renderer/svg/svg_image.h"
#include "wmf/converter/bitmap.h"

namespace drel::wmf {
namespace {

// The BMP file of a picture brush; empty when it has no picture.
std::vector<uint8_t> brush_picture(const Brush& brush) {
    // A DIB brush without pixels ends here with an empty result, which brush_data_url turns into
    // null.
    if (brush.kind == Brush::Kind::DibPattern && brush.dib)
        return dib_has_pixels(*brush.dib) ? dib_to_bmp(*brush.dib) : std::vector<uint8_t>{};
    if (brush.kind == Brush::Kind::Pattern && brush.bitmap16) {
        // A failed conversion falls through to the empty result below.
        if (auto dib = bitmap16_to_dib(*brush.bitmap16, brush.bitmap16->bits)) return dib_to_bmp(std::move(*dib));
    }
    return {};
}

// The data URL of a picture brush, made once per brush object.
const std::string* brush_data_url(const Brush& brush) {
    // The cache is written through a const brush, because only the object behind its definitions
    // pointer changes. An empty picture is not cached, so it is tried again at the next call.
    if (brush.definitions && brush.definitions->data_url) return &*brush.definitions->data_url;
    const auto bmp = brush_picture(brush);
    if (bmp.empty()) return nullptr;
    // The returned pointer needs storage that outlives this call, so a brush without definitions
    // yields null even when its picture is good.
    if (!brush.definitions) return nullptr;
    brush.definitions->data_url = image_data_url(bmp);
    return &*brush.definitions->data_url;
}

// Width and height of a picture brush's tile, as written.
std::pair<std::string, std::string> tile_size(const Brush& brush) {
    // Dereferences bitmap16 or dib unchecked, so it must run only after brush_data_url has
    // returned a URL, as fill_from_brush does.
    if (brush.kind == Brush::Kind::Pattern)
        return {fmt::format("{}", brush.bitmap16->width), fmt::format("{}", brush.bitmap16->height)};
    const BitmapInfoHeader& h = brush.dib->dib_header_info;
    // Core headers hold unsigned 16-bit sizes: a width held as -1 is written as 65535.
    if (h.kind == DibHeaderKind::Core)
        return {fmt::format("{}", static_cast<uint16_t>(h.width)), fmt::format("{}", static_cast<uint16_t>(h.height))};
    // Widening before the negation keeps the lowest 32-bit value from overflowing: -2147483648
    // gives 2147483648. A DIB's height may be negative to mark top-down rows, while an SVG size
    // may not.
    const uint64_t w = static_cast<uint64_t>(h.width < 0 ? -int64_t{h.width} : int64_t{h.width});
    const uint64_t hh = static_cast<uint64_t>(h.height < 0 ? -int64_t{h.height} : int64_t{h.height});
    return {fmt::format("{}", w), fmt::format("{}", hh)};
}

// Paths are drawn for the 10 by 10 tile that fill_from_brush makes. Style 0 and unknown styles
// share the horizontal line.
const char* hatch_path(uint16_t style) {
    switch (style) {
        case 1: return "M 0 0 L 0 10";
        case 2: return "M 0 10 L 10 0";
        case 3: return "M 0 0 L 10 10";
        case 4: return "M 0 0 L 10 0 M 0 0 L 0 10";
        case 5: return "M 0 0 L 10 10 M 10 0 L 0 10";
        default: return "M 0 0 L 10 0";
    }
}

// User space units fix the tile's size and origin independently of the filled shape; the SVG
// default would scale the tile with each shape's bounding box.
SvgNode pattern_element(std::string width, std::string height) {
    SvgNode p = SvgNode::element("pattern");
    p.set("patternUnits", "userSpaceOnUse");
    p.set("patternContentUnits", "userSpaceOnUse");
    p.set("x", "0");
    p.set("y", "0");
    p.set("width", std::move(width));
    p.set("height", std::move(height));
    return p;
}

bool is_hangul_syllable_text(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        // The loop has no step of its own: it ends only because decode_utf8 moves i forward.
        const char32_t c = base::decode_utf8(s, i);
        if (c >= 0xAC00 && c <= 0xD7A3) return true;
    }
    return false;
}

}  // namespace

SvgStroke svg_default_stroke() { return SvgStroke{}; }

SvgStroke stroke_from_pen(const Pen& pen) {
    SvgStroke s;
    // The early return leaves the other fields at their defaults, since apply_stroke ignores them
    // for a hidden stroke.
    if (pen.line_style == 5) {
        s.hidden = true;
        return s;
    }
    s.line_cap = pen.end_cap == 0x0000 ? "round" : pen.end_cap == 0x0100 ? "square" : "butt";
    s.line_join = pen.join == 0x0000 ? "round" : pen.join == 0x1000 ? "bevel" : "miter";
    const int32_t w = pen.width_x;
    // Dashes and gaps grow with the pen: width 3 in style 3 gives "30 6 3 6". Styles without a
    // case keep the default dash array.
    switch (pen.line_style) {
        case 1: s.dash_array = fmt::format("{} {}", 10 * w, 10 * w); break;
        case 2:
        case 8: s.dash_array = fmt::format("{} {}", w, 10 * w); break;
        case 3: s.dash_array = fmt::format("{} {} {} {}", 10 * w, 2 * w, w, 2 * w); break;
        case 4: s.dash_array = fmt::format("{} {} {} {} {} {}", 10 * w, 2 * w, w, 2 * w, w, 2 * w); break;
        default: break;
    }
    s.color = pen.color;
    // A pen of width 0 still draws a thin line, but SVG paints nothing for a stroke width of 0, so
    // it becomes 1.
    s.width = pen.width_x == 0 || pen.width_x == 1 ? int16_t{1} : pen.width_x;
    return s;
}

// A stroke carries one color and no pattern, so a hatched brush strokes in its plain hatch color.
SvgStroke stroke_from_brush(const Brush& brush) {
    SvgStroke s;
    switch (brush.kind) {
        case Brush::Kind::Solid:
        case Brush::Kind::Hatched: s.color = brush.color; break;
        case Brush::Kind::Pattern: break;
        case Brush::Kind::Null:
        case Brush::Kind::DibPattern: s.hidden = true; break;
    }
    return s;
}

// Red sits in the lowest byte of a ColorRef, so bytes are taken from the low end up: 0x123456
// becomes "#563412". The top byte is ignored, and the leading '#' is what remains of the initial
// fill.
std::string color_text(ColorRef color) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s(7, '#');
    for (int i = 0; i < 3; ++i) {
        const unsigned byte = (color >> (8 * i)) & 0xFF;
        s[1 + 2 * i] = kHex[byte >> 4];
        s[2 + 2 * i] = kHex[byte & 0xF];
    }
    return s;
}

void apply_stroke(SvgNode& e, const SvgStroke& s) {
    if (s.hidden) {
        e.set("stroke", "none");
        return;
    }
    e.set("stroke", color_text(s.color));
    e.set("stroke-dasharray", s.dash_array);
    e.set("stroke-linecap", s.line_cap);
    e.set("stroke-linejoin", s.line_join);
    e.set("stroke-opacity", s.opacity == 1.0f ? std::string("1.00") : fmt::format("{:.2f}", s.opacity));
    e.set("stroke-width", std::to_string(s.width));
}

const char* text_anchor_for(uint16_t h) { return h == 2 ? "end" : h == 6 ? "middle" : "start"; }
const char* dominant_baseline_for(uint16_t v) { return v == 2 ? "text-bottom" : v == 6 ? "central" : "auto"; }

// A text result can serve directly as the fill value; a node must go into the definitions and be
// referenced.
SvgFill fill_from_brush(const Brush& brush) {
    switch (brush.kind) {
        case Brush::Kind::Solid: return color_text(brush.color);
        case Brush::Kind::Null: return std::string("none");
        case Brush::Kind::Hatched: {
            SvgNode p = pattern_element("10", "10");
            SvgNode path = SvgNode::element("path");
            // Only the lines are painted, so whatever lies beneath shows through the gaps.
            path.set("d", hatch_path(brush.hatch));
            path.set("stroke", color_text(brush.color));
            p.append(std::move(path));
            return p;
        }
        case Brush::Kind::Pattern:
        case Brush::Kind::DibPattern: {
            const std::string* url = brush_data_url(brush);
            if (!url) return std::string("none");
            auto [w, h] = tile_size(brush);
            SvgNode image = SvgNode::element("image");
            image.set("x", "0");
            image.set("y", "0");
            image.set("width", w);
            image.set("height", h);
            image.set("href", *url);
            // The sizes are moved away here, so the image must have received them before.
            SvgNode p = pattern_element(std::move(w), std::move(h));
            p.append(std::move(image));
            return p;
        }
    }
    return std::string("none");
}

SvgNode text_background_filter(const Brush& brush) {
    SvgNode f = SvgNode::element("filter");
    switch (brush.kind) {
        case Brush::Kind::Solid: {
            // Filter regions default to fractions of the bounding box, with a margin around it; 0,
            // 0, 1, 1 trims the flood to exactly the text's box.
            f.set("x", "0");
            f.set("y", "0");
            f.set("width", "1");
            f.set("height", "1");
            SvgNode flood = SvgNode::element("feFlood");
            flood.set("flood-color", color_text(brush.color));
            flood.set("result", "bg");
            SvgNode merge = SvgNode::element("feMerge");
            SvgNode a = SvgNode::element("feMergeNode");
            a.set("in", "bg");
            SvgNode b = SvgNode::element("feMergeNode");
            b.set("in", "SourceGraphic");
            // Merge nodes paint in order, so the background has to come before the text or it
            // would cover it.
            merge.append(std::move(a));
            merge.append(std::move(b));
            f.append(std::move(flood));
            f.append(std::move(merge));
            return f;
        }
        case Brush::Kind::Null: {
            f.set("x", "0");
            f.set("y", "0");
            f.set("width", "0");
            f.set("height", "0");
            SvgNode flood = SvgNode::element("feFlood");
            flood.set("flood-color", "#000");
            flood.set("flood-opacity", "0");
            f.append(std::move(flood));
            return f;
        }
        case Brush::Kind::Hatched: {
            SvgNode image = SvgNode::element("feImage");
            image.set("href", image_data_url(hatch_brush_bmp(brush.hatch, brush.color)));
            f.append(std::move(image));
            return f;
        }
        case Brush::Kind::Pattern:
        case Brush::Kind::DibPattern: {
            SvgNode image = SvgNode::element("feImage");
            const std::string* url = brush_data_url(brush);
            // Without a picture a hatch bitmap stands in, so the href gets a data URL either way.
            image.set("href", url ? *url : image_data_url(hatch_brush_bmp(0, 0)));
            f.append(std::move(image));
            return f;
        }
    }
    return f;
}

// When re-encoding fails, the bytes are embedded unchanged under the BMP type, so callers should
// pass a BMP file.
std::string image_data_url(std::span<const uint8_t> picture) {
    std::string out;
    if (auto png = render::reencode_image_png(picture)) {
        out = "data:image/png;base64,";
        base::append_base64(out, *png);
    } else {
        out = "data:image/bmp;base64,";
        base::append_base64(out, picture);
    }
    return out;
}

// Sets font and rotation attributes on the element directly, but returns the italic and decoration
// declarations for the caller to write as its style.
std::vector<std::string> wmf_text_style(const Font& font, SvgNode& element, int16_t x, int16_t y) {
    std::vector<std::string> style;
    if (font.italic) style.emplace_back("font-style: italic;");
    if (font.underline || font.strike_out) {
        std::string words = font.underline ? "underline" : "";
        if (font.strike_out) words += words.empty() ? "line-through" : " line-through";
        style.push_back(fmt::format("text-decoration: {};", words));
    }
    if (font.orientation != 0 && font.escapement != font.orientation) {
        // Angles are in tenths of a degree. The glyphs turn by what differs from the baseline's
        // angle: escapement 900 with orientation 450 gives 45.
        const auto diff = static_cast<int16_t>(font.escapement - font.orientation);
        element.set("rotate", fmt::format("{}", static_cast<int16_t>(diff / 10)));
    }
    if (font.escapement != 0) {
        // Escapement runs counterclockwise and SVG rotation clockwise, hence the minus: 900
        // becomes -90. Turning about x, y keeps the text's reference point in place.
        const auto angle = static_cast<int16_t>(-font.escapement / 10);
        element.set("transform", fmt::format("rotate({}, {} {})", angle, x, y));
    }
    std::vector<std::string> names;
    // Families are tried in list order, so the font's own name comes first, then its alternates,
    // then the Korean fallbacks if any name contains a Hangul syllable.
    names.push_back(font.facename);
    for (const auto& n : font.alternate_facenames) names.push_back(n);
    bool hangul = false;
    for (const auto& n : names) hangul = hangul || is_hangul_syllable_text(n);
    if (hangul)
        for (const char* f : {"Apple SD Gothic Neo", "Malgun Gothic", "Nanum Gothic", "Noto Sans CJK KR", "sans-serif"})
            names.emplace_back(f);
    std::string family;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) family += ',';
        family += '\'';
        family += names[i];
        family += '\'';
    }
    element.set("font-family", std::move(family));
    // The sign of a font height only selects how it is measured, so -24 and 24 both give size 24.
    const auto size = static_cast<int16_t>(font.height < 0 ? -font.height : font.height);
    element.set("font-size", fmt::format("{}", size));
    element.set("font-weight", fmt::format("{}", font.weight));
    return style;
}

}  // namespace drel::wmf
