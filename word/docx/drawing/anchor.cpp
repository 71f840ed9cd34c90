/*
 * Turns the attributes and children of one anchor element into a Float. read_anchor_float fills in
 * defaults and attributes first, then hands each child element to apply_child, which picks out
 * wrap and position elements by name and ignores the rest. Positions go through read_position and
 * the keyword table, tight and through outlines through read_wrap_polygon. Unreadable input never
 * stops the read: each helper falls back to a default or to no value. When two children set the
 * same field, the later one wins.
 */
#include "docx/drawing/anchor.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "base/number_parse.h"
#include "docx/drawing/pos_align.h"
#include "docx/drawing/transform.h"
#include "docx/values.h"
#include "word/doc/model_ops.h"

namespace tressel::docx {

namespace {

using doc::RelativeFrom;
using doc::WrapKind;
using doc::WrapTextSide;

// "relativeHeight": an unsigned 32-bit decimal (optional "+"), 0 otherwise.
uint32_t read_relative_height(std::optional<std::string_view> value) {
    if (!value) return 0;
    // A number too large for 32 bits is treated as unreadable, not capped: 4294967295 is kept,
    // 4294967296 gives 0.
    const auto v = drel::base::parse_decimal_u64(trim_unicode_space(*value));
    return v && *v <= 0xFFFF'FFFFu ? static_cast<uint32_t>(*v) : 0;
}

WrapTextSide wrap_side(const XmlElement& wrap) {
    const auto v = xml_attr(wrap, "wrapText");
    return v ? doc::parse_wrap_text_side(*v).value_or(WrapTextSide::BothSides) : WrapTextSide::BothSides;
}

// One relativeFrom keyword with its meaning on each axis. A keyword that names nothing on an axis
// carries that axis's fallback, so "line" is Line vertically but Column horizontally.
struct RelRow {
    std::string_view keyword;
    RelativeFrom h, v;
};

constexpr RelRow kRelRows[] = {
    {"margin", RelativeFrom::Margin, RelativeFrom::Margin},
    {"page", RelativeFrom::Page, RelativeFrom::Page},
    {"column", RelativeFrom::Column, RelativeFrom::Paragraph},
    {"character", RelativeFrom::Character, RelativeFrom::Paragraph},
    {"leftMargin", RelativeFrom::LeftMargin, RelativeFrom::Paragraph},
    {"rightMargin", RelativeFrom::RightMargin, RelativeFrom::Paragraph},
    {"insideMargin", RelativeFrom::InsideMargin, RelativeFrom::InsideMargin},
    {"outsideMargin", RelativeFrom::OutsideMargin, RelativeFrom::OutsideMargin},
    {"paragraph", RelativeFrom::Column, RelativeFrom::Paragraph},
    {"line", RelativeFrom::Column, RelativeFrom::Line},
    {"topMargin", RelativeFrom::Column, RelativeFrom::TopMargin},
    {"bottomMargin", RelativeFrom::Column, RelativeFrom::BottomMargin},
};

// Keywords match exactly, including case. A missing or unknown one gives the same fallback the
// table uses: Column across, Paragraph down.
RelativeFrom relative_from(std::optional<std::string_view> keyword, bool horizontal) {
    if (keyword)
        for (const RelRow& row : kRelRows)
            if (row.keyword == *keyword) return horizontal ? row.h : row.v;
    return horizontal ? RelativeFrom::Column : RelativeFrom::Paragraph;
}

// One axis of the placement. Alignment and offset are read independently, so both can be set at
// once; nothing here chooses between them.
struct Position {
    RelativeFrom rel;
    std::optional<doc::AnchorAlign> align;
    float offset = 0;
};

Position read_position(const XmlElement& e, bool horizontal) {
    Position p{relative_from(xml_attr(e, "relativeFrom"), horizontal), std::nullopt, 0};
    if (const XmlElement* align = xml_find_child(e, "wp:align"))
        p.align = parse_pos_align(trim_unicode_space(xml_direct_text(*align)));
    // 12,700 EMU make one point, so an offset of 914400 becomes 72 pt. Unlike the wrap distances,
    // the offset is not clamped here.
    if (const XmlElement* off = xml_find_child(e, "wp:posOffset"))
        p.offset = parse_length_pt(xml_direct_text(*off), 12'700.0f).value_or(0.0f);
    return p;
}

// A distance attribute in EMU (units allowed), held to 0..1,584 pt.
float read_distance(const XmlElement& e, std::string_view name) {
    const auto v = xml_attr(e, name);
    const float pt = v ? parse_length_pt(*v, 12'700.0f).value_or(0.0f) : 0.0f;
    return std::clamp(pt, 0.0f, kMaxWrapDistancePt);
}

// Applies one child to the float. The behind flag matters only for wp:wrapNone, which says that
// text does not wrap but not whether the object lies over or under it.
void apply_child(doc::Float& f, const XmlElement& c, bool behind) {
    const std::string_view name = c.name;
    if (name == "wp:wrapNone") {
        f.wrap = behind ? WrapKind::BehindText : WrapKind::InFrontOfText;
    } else if (name == "wp:wrapSquare") {
        f.wrap = WrapKind::Square;
        f.wrap_text = wrap_side(c);
    } else if (name == "wp:wrapTopAndBottom") {
        f.wrap = WrapKind::TopAndBottom;
    } else if (name == "wp:wrapTight" || name == "wp:wrapThrough") {
        f.wrap = name == "wp:wrapTight" ? WrapKind::Tight : WrapKind::Through;
        f.wrap_text = wrap_side(c);
        const XmlElement* polygon = xml_find_child(c, "wp:wrapPolygon");
        // Assigned even when there is no usable polygon, so a later tight or through element also
        // clears an outline set by an earlier one.
        f.wrap_polygon = polygon ? read_wrap_polygon(*polygon) : std::nullopt;
    } else if (name == "wp:positionH") {
        const Position p = read_position(c, true);
        f.h_rel = p.rel;
        f.h_align = p.align;
        f.x = p.offset;
    } else if (name == "wp:positionV") {
        const Position p = read_position(c, false);
        f.v_rel = p.rel;
        f.v_align = p.align;
        f.y = p.offset;
    }
}

}  // namespace

std::optional<doc::Shared<doc::WrapPolygon>> read_wrap_polygon(const XmlElement& polygon) {
    std::vector<std::pair<int32_t, int32_t>> points;
    // Coordinates stay 64-bit and unclamped until the end, so that the closing point and the
    // default frame are recognised by the values as written; clamping first could make different
    // points equal.
    std::vector<std::pair<int64_t, int64_t>> raw;
    size_t seen = 0;
    for (const XmlNode& n : polygon.children) {
        const XmlElement* c = n.element();
        if (!c || (c->name != "wp:start" && c->name != "wp:lineTo")) continue;
        // Counts elements, including those whose coordinates turn out unreadable, which bounds the
        // work on huge input. The limit is one above the point limit, leaving room for 1,024
        // points and a closing one.
        if (++seen > kWrapPolygonMaxElements) break;
        const auto xs = xml_attr(*c, "x"), ys = xml_attr(*c, "y");
        if (!xs || !ys) continue;
        const std::optional<int64_t> x = parse_xml_int(*xs), y = parse_xml_int(*ys);
        if (x.has_value() && y.has_value()) raw.emplace_back(x.value(), y.value());
    }
    // The size test leaves at least three points after the drop: a triangle written as A, B, C, A
    // becomes A, B, C.
    if (raw.size() >= 4 && raw.back() == raw.front()) raw.pop_back();
    const bool edited = xml_flag_set(xml_attr(polygon, "edited"));
    if (!edited && raw.size() == 4) {
        auto sorted = raw;
        std::sort(sorted.begin(), sorted.end());
        // Listed in sorted order to match the sorted copy, so the frame is found whatever corner
        // it starts from and whichever way it runs. The path (0,0), (0,21600), (21600,21600),
        // (21600,0), (0,0) loses its last point, sorts to this list and yields no polygon. With
        // the edited flag set the same path is kept.
        constexpr std::pair<int64_t, int64_t> kFrame[] = {{0, 0}, {0, 21'600}, {21'600, 0}, {21'600, 21'600}};
        if (std::equal(sorted.begin(), sorted.end(), std::begin(kFrame))) return std::nullopt;
    }
    // Takes effect only when 1,025 points were read and the last did not close the outline.
    if (raw.size() > kWrapPolygonMaxPoints) raw.resize(kWrapPolygonMaxPoints);
    if (raw.size() < 3) return std::nullopt;
    points.reserve(raw.size());
    const auto clamp = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, -kWrapPolygonMaxCoord, kWrapPolygonMaxCoord));
    };
    for (const auto& [x, y] : raw) points.emplace_back(clamp(x), clamp(y));
    return doc::Shared<doc::WrapPolygon>(doc::WrapPolygon{edited, std::move(points)});
}

doc::Float read_anchor_float(const XmlElement& anchor) {
    doc::Float f;
    f.wrap = WrapKind::Square;
    f.v_rel = RelativeFrom::Column;
    f.z = read_relative_height(xml_attr(anchor, "relativeHeight"));
    f.anchor_locked = read_xml_bool(xml_attr(anchor, "locked")) == true;
    f.disallow_overlap = read_xml_bool(xml_attr(anchor, "allowOverlap")) == false;
    // Read before the children, because apply_child needs it as soon as it meets wp:wrapNone.
    const bool behind = xml_flag_set(xml_attr(anchor, "behindDoc"));

    for (const XmlNode& n : anchor.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "mc:AlternateContent") {
            // Fallback children are applied as if they stood directly in the anchor. An
            // mc:AlternateContent nested inside the fallback is not opened, since apply_child does
            // not know that name.
            if (const XmlElement* fallback = xml_find_child(*c, "mc:Fallback"))
                for (const XmlNode& m : fallback->children)
                    if (const XmlElement* d = m.element()) apply_child(f, *d, behind);
            continue;
        }
        apply_child(f, *c, behind);
    }

    // The left and right distances share one field, and the larger wins: 114300 and 0 EMU give 9
    // pt.
    f.dist = std::max(read_distance(anchor, "distL"), read_distance(anchor, "distR"));
    f.dist_top = read_distance(anchor, "distT");
    f.dist_bottom = read_distance(anchor, "distB");
    const auto in_cell = xml_attr(anchor, "layoutInCell");
    f.outside_cell = in_cell && (*in_cell == "0" || *in_cell == "off" || *in_cell == "false");
    return f;
}

}  // namespace tressel::docx
