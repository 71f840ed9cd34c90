/*
 * Reads VML shapes, whose layout is packed into a CSS-like style string, into the document's float
 * model. Nearly every value is fetched by css_style_value, which scans the string anew on each
 * call and returns a view into it, so the string must outlive the result. The float reader takes
 * rotation, flips and visibility first and stops there for shapes that are not absolutely
 * positioned. Two further functions deal with shape types: one finds the type number, the other
 * recognises a plain text box definition by a strict list of what it may contain.
 */
#include "docx/drawing/vml_style.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/number_parse.h"
#include "docx/drawing/anchor.h"
#include "docx/drawing/pos_align.h"
#include "docx/values.h"
#include "docx/xml_write.h"
#include "word/doc/model_ops.h"

namespace tressel::docx {

namespace {

using doc::RelativeFrom;
using doc::WrapKind;
using drel::base::ascii_iequals;

// Together these limits bound what is_textbox_shapetype accepts; going over any one of them makes
// the answer false.
constexpr size_t kTextboxMaxAttrs = 4;
constexpr size_t kTextboxMaxChildren = 5;
constexpr size_t kTextboxMaxValueBytes = 1'024;
constexpr size_t kTextboxMaxTextBytes = 128;
constexpr size_t kTextboxMaxChildAttrs = 2;
constexpr size_t kTextboxMaxOuterBytes = 8'192;

// An absent property is simply not equal; letter case is ignored.
bool style_is(std::string_view style, std::string_view name, std::string_view keyword) {
    const auto v = css_style_value(style, name);
    return v && ascii_iequals(*v, keyword);
}

// A style length: a bare number in points, units converted; 0 when absent or
// unreadable.
float style_length(std::string_view style, std::string_view name) {
    const auto v = css_style_value(style, name);
    return v ? parse_length_pt(*v, 1.0f).value_or(0.0f) : 0.0f;
}

struct KeywordRel {
    std::string_view keyword;
    RelativeFrom rel;
};

// A word without a row here, such as "text", takes the fallback that the caller hands to
// style_rel. "char" exists only on this axis and "line" only on the vertical one.
constexpr KeywordRel kHorizontalRel[] = {
    {"margin", RelativeFrom::Margin},
    {"page", RelativeFrom::Page},
    {"char", RelativeFrom::Character},
    {"left-margin-area", RelativeFrom::LeftMargin},
    {"right-margin-area", RelativeFrom::RightMargin},
    {"inner-margin-area", RelativeFrom::InsideMargin},
    {"outer-margin-area", RelativeFrom::OutsideMargin},
};

constexpr KeywordRel kVerticalRel[] = {
    {"margin", RelativeFrom::Margin},
    {"page", RelativeFrom::Page},
    {"line", RelativeFrom::Line},
    {"top-margin-area", RelativeFrom::TopMargin},
    {"bottom-margin-area", RelativeFrom::BottomMargin},
    {"inner-margin-area", RelativeFrom::InsideMargin},
    {"outer-margin-area", RelativeFrom::OutsideMargin},
};

// An absent property and an unknown keyword both give `otherwise`, so the two cannot be told apart
// afterwards.
template <size_t N>
RelativeFrom style_rel(std::string_view style, std::string_view name, const KeywordRel (&table)[N],
                       RelativeFrom otherwise) {
    const auto v = css_style_value(style, name);
    if (v)
        for (const KeywordRel& row : table)
            if (ascii_iequals(*v, row.keyword)) return row.rel;
    return otherwise;
}

std::optional<uint32_t> read_u32(std::string_view text) {
    const auto v = drel::base::parse_decimal_u64(trim_unicode_space(text));
    // A number too large for 32 bits is refused rather than cut down to its low bits.
    if (!v || *v > 0xFFFF'FFFFu) return std::nullopt;
    return static_cast<uint32_t>(*v);
}

// Empty text passes as well. Only the four XML white space characters count, so a no-break space
// fails.
bool is_xml_space_only(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Checks the count first, then each name against `allowed` and each value's size in bytes.
bool attrs_within(const XmlElement& e, size_t max_attrs, auto allowed) {
    if (e.attributes.size() > max_attrs) return false;
    for (const XmlAttribute& a : e.attributes)
        if (!allowed(std::string_view(a.name)) || a.value.size() > kTextboxMaxValueBytes) return false;
    return true;
}

}  // namespace

// Searches from the end, so the last declaration wins: "left:1pt;left:2pt" gives "2pt". Names are
// compared without letter case. A property with nothing after its colon gives an empty view, not
// none. Each ';' separates, since quotes have no special meaning here.
std::optional<std::string_view> css_style_value(std::string_view style, std::string_view name) {
    size_t end = style.size();
    while (true) {
        // With end at 0, end - 1 would wrap round to the largest size and the search would start
        // over from the back. This happens when the style begins with ';'.
        const size_t semi = end == 0 ? std::string_view::npos : style.rfind(';', end - 1);
        const size_t begin = semi == std::string_view::npos ? 0 : semi + 1;
        const std::string_view piece = style.substr(begin, end - begin);
        if (const size_t colon = piece.find(':'); colon != std::string_view::npos &&
                                                  ascii_iequals(trim_unicode_space(piece.substr(0, colon)), name))
            return trim_unicode_space(piece.substr(colon + 1));
        if (semi == std::string_view::npos) return std::nullopt;
        end = semi;
    }
}

XfrmRotation read_vml_rotation_flip(std::string_view style) {
    XfrmRotation out;
    if (auto rotation = css_style_value(style, "rotation")) {
        // The suffix "fd" marks 65,536ths of a degree: "2949120fd" is 45 degrees. It must be
        // removed before the number is parsed; an unreadable number gives 0.
        const bool fd = rotation->ends_with("fd");
        if (fd) rotation->remove_suffix(2);
        double deg = drel::base::parse_f64(trim_unicode_space(*rotation)).value_or(0.0);
        if (fd) deg /= 65'536.0;
        out.rot = normalize_degrees(deg);
    }
    if (const auto flip = css_style_value(style, "flip")) {
        // The letters may stand in any order or together, but only in lower case.
        out.flip_h = flip->find('x') != std::string_view::npos;
        out.flip_v = flip->find('y') != std::string_view::npos;
    }
    return out;
}

doc::Float read_vml_float(const XmlElement& shape, std::string_view style, bool outside_cell) {
    doc::Float f;
    f.v_rel = RelativeFrom::Column;
    f.hidden = style_is(style, "visibility", "hidden");
    const XfrmRotation turn = read_vml_rotation_flip(style);
    f.rot = normalize_degrees(turn.rot);
    f.flip_h = turn.flip_h;
    f.flip_v = turn.flip_v;
    // Anything not positioned absolutely is inline and returns here, so offsets, alignment, wrap
    // distances and `outside_cell` are not set for it.
    if (!style_is(style, "position", "absolute")) {
        f.wrap = WrapKind::Inline;
        return f;
    }

    const auto z = css_style_value(style, "z-index");
    const auto z_value = z ? parse_xml_int(*z) : std::nullopt;
    // Only a readable negative z-index puts the shape behind the text; absent, zero and unreadable
    // ones leave it in front.
    f.wrap = z_value && *z_value < 0 ? WrapKind::BehindText : WrapKind::InFrontOfText;
    // A recognised wrap type overrides the choice made from the z-index, while an unknown one
    // keeps it. The side is read even when the type is missing.
    if (const XmlElement* wrap = xml_find_child(shape, "w10:wrap")) {
        if (const auto type = xml_attr(*wrap, "type")) {
            if (ascii_iequals(*type, "square")) f.wrap = WrapKind::Square;
            else if (ascii_iequals(*type, "tight")) f.wrap = WrapKind::Tight;
            else if (ascii_iequals(*type, "through")) f.wrap = WrapKind::Through;
            else if (ascii_iequals(*type, "topAndBottom") || ascii_iequals(*type, "top-and-bottom"))
                f.wrap = WrapKind::TopAndBottom;
        }
        if (const auto side = xml_attr(*wrap, "side"))
            f.wrap_text = doc::parse_wrap_text_side(*side).value_or(doc::WrapTextSide::BothSides);
    }

    f.h_rel = style_rel(style, "mso-position-horizontal-relative", kHorizontalRel, RelativeFrom::Column);
    f.v_rel = style_rel(style, "mso-position-vertical-relative", kVerticalRel, RelativeFrom::Paragraph);
    // Both properties count and are added before the clamp: "left:10pt;margin-left:5pt" gives 15.
    f.x = std::clamp(style_length(style, "left") + style_length(style, "margin-left"), -kMaxLengthPt, kMaxLengthPt);
    f.y = std::clamp(style_length(style, "top") + style_length(style, "margin-top"), -kMaxLengthPt, kMaxLengthPt);
    // This comparison is exact in letter case, unlike the other style keywords: "Center" sets no
    // alignment.
    if (const auto h = css_style_value(style, "mso-position-horizontal")) f.h_align = parse_pos_align(*h);
    if (const auto v = css_style_value(style, "mso-position-vertical")) f.v_align = parse_pos_align(*v);
    const auto distance = [&](std::string_view name) {
        return std::clamp(style_length(style, name), 0.0f, kMaxWrapDistancePt);
    };
    // The model takes one distance for both sides, so the larger is used: 9 on the left and 12 on
    // the right give 12.
    f.dist = std::max(distance("mso-wrap-distance-left"), distance("mso-wrap-distance-right"));
    f.dist_top = distance("mso-wrap-distance-top");
    f.dist_bottom = distance("mso-wrap-distance-bottom");
    f.outside_cell = outside_cell;
    return f;
}

// Tries the shape's own number, then the shape type's, then the digits of the reference, so
// "_x0000_t202" gives 202. An unreadable number at one step moves on to the next.
std::optional<uint32_t> read_vml_spt(const XmlElement& shape, const XmlElement* shapetype,
                                     std::optional<std::string_view> type_ref) {
    if (const auto v = xml_attr(shape, "o:spt"))
        if (const auto n = read_u32(*v)) return n;
    if (shapetype)
        if (const auto v = xml_attr(*shapetype, "o:spt"))
            if (const auto n = read_u32(*v)) return n;
    constexpr std::string_view kPrefix = "_x0000_t";
    if (type_ref && type_ref->size() >= kPrefix.size() && type_ref->starts_with(kPrefix))
        return read_u32(type_ref->substr(kPrefix.size()));
    return std::nullopt;
}

// True only for a definition made up entirely of expected parts; one extra attribute, child or
// non-blank text makes it false. The type number must be written exactly "202", with no spaces or
// leading zeros.
bool is_textbox_shapetype(const XmlElement& e) {
    if (e.name != "v:shapetype") return false;
    const auto spt = xml_attr(e, "o:spt");
    if (!spt || *spt != "202") return false;
    if (!attrs_within(e, kTextboxMaxAttrs, [](std::string_view n) {
            return n == "id" || n == "path" || n == "o:spt" || n == "coordsize";
        }))
        return false;
    if (e.children.size() > kTextboxMaxChildren) return false;
    for (const XmlNode& n : e.children) {
        if (const std::string* text = n.text()) {
            if (text->size() > kTextboxMaxTextBytes || !is_xml_space_only(*text)) return false;
            continue;
        }
        const XmlElement& c = *n.element();
        // Allowed children must be empty elements, so nothing can be nested out of sight of these
        // checks.
        if (!c.children.empty()) return false;
        bool ok = false;
        if (c.name == "v:stroke")
            ok = attrs_within(c, kTextboxMaxChildAttrs, [](std::string_view a) { return a == "joinstyle"; });
        else if (c.name == "v:path")
            ok = attrs_within(c, kTextboxMaxChildAttrs,
                              [](std::string_view a) { return a == "gradientshapeok" || a == "o:connecttype"; });
        if (!ok) return false;
    }
    // Serialising comes last, once the size is already bounded. The limit still matters: four
    // attributes plus five children with two each, all at 1,024 bytes, would hold 14,336 bytes of
    // values.
    return xml_outer_xml(e).size() <= kTextboxMaxOuterBytes;
}

}  // namespace tressel::docx
