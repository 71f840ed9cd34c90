/*
 * Turns a drawing object's header data and the flat list of records below it into a model control:
 * picture, chart, OLE object, group or plain shape. parse_shape_control reads the common
 * attributes, uses tags and levels to find the object's component, kind and chart records, then
 * chooses the result. A group passes the same list to parse_group_children, which cuts it into one
 * slice per member and calls itself for nested groups. The record readers move a cursor forward
 * field by field, so the order of their reads is the data layout and must not be rearranged. Bytes
 * past the known fields are often kept in a raw member beside the decoded values.
 */
#include "parser/control/shape.h"

#include <algorithm>
#include <cmath>

#include "base/byte_cursor.h"
#include "base/utf.h"
#include "parser/body_records.h"
#include "parser/body_text.h"
#include "parser/control.h"
#include "parser/doc_info.h"

namespace drel::parser {

using base::ByteCursor;
using namespace body;
using model::Control;
using model::ControlKind;

namespace {

// Depth starts at 0 for the outermost group, and a call with a larger depth than this returns no
// children.
constexpr int kMaxGroupDepth = 256;

model::Point read_point(ByteCursor& c) {
    model::Point p;
    p.x = c.i32();
    p.y = c.i32();
    return p;
}

model::Matrix read_matrix(ByteCursor& c) {
    model::Matrix m;
    m.a = c.f64();
    m.b = c.f64();
    m.c = c.f64();
    m.d = c.f64();
    m.e = c.f64();
    m.f = c.f64();
    return m;
}

// Relies on the numeric order of the tags: whatever lies between the two bounds, both included,
// counts as a kind record. Callers that treat one of these tags differently must test for it
// first.
bool is_kind_tag(uint16_t tag) { return tag >= tags::SC_LINE && tag <= tags::SC_PICTURE; }

// The first four bytes are skipped, and the vertical alignment is derived from the list
// attributes, which are kept as well. The link ids are decoded from the tail but also stay in raw.
// A tail under 8 bytes leaves both ids at their defaults.
model::DrawText read_draw_text(std::span<const uint8_t> data, std::vector<model::HwpParagraph> paragraphs) {
    model::DrawText t;
    t.paragraphs = std::move(paragraphs);
    ByteCursor c(data);
    c.u32();
    t.list_attr = c.u32();
    t.vert_align = model::draw_text_vert_align(t.list_attr);
    for (auto& m : t.margins) m = c.i16();
    t.max_width = c.u32();
    if (!c.at_end()) t.raw.assign(c.rest().begin(), c.rest().end());
    // The tail begins with the link ids of a linked box.
    if (t.raw.size() >= 8) {
        ByteCursor link(t.raw);
        t.link_id = link.u32();
        t.next_link_id = link.u32();
    }
    return t;
}

// A text box: the first LIST_HEADER at or after `from`, with every record
// after it read as paragraphs; none when no paragraph results.
std::optional<model::DrawText> read_text_box(std::span<const HwpRecord> records, size_t from) {
    for (size_t i = from; i < records.size(); ++i) {
        if (records[i].tag_id != tags::LIST_HEADER) continue;
        auto paragraphs = parse_paragraphs(records.subspan(i + 1));
        // The search ends at the first list even when it holds no paragraphs; a later LIST_HEADER
        // is not tried.
        if (paragraphs.empty()) return std::nullopt;
        return read_draw_text(records[i].data, std::move(paragraphs));
    }
    return std::nullopt;
}

// Copies what the component record supplies. The text box, caption and common attributes are not
// in that record, so callers fill them in afterwards.
model::DrawingObjAttr drawing_attr(const ShapeComponentRead& sc) {
    model::DrawingObjAttr d;
    d.component = sc.component;
    d.line = sc.line;
    d.fill = sc.fill;
    d.shadow = sc.shadow;
    d.instance_id = sc.instance_id;
    return d;
}

model::OleShape read_ole_record(std::span<const uint8_t> data) {
    model::OleShape o;
    ByteCursor c(data);
    // Only the low byte of the 32-bit field selects the kind: 0x00000104 is passed on as 4.
    o.object_kind = ole_aspect_kind(static_cast<uint8_t>(c.u32()));
    o.extent_x = c.i32();
    o.extent_y = c.i32();
    o.bin_data_id = c.u16();
    // Here raw is the whole record including the fields read above, unlike the picture reader,
    // where raw is just the tail.
    o.raw.assign(data.begin(), data.end());
    return o;
}

// A plain shape from its kind record (none: an empty rectangle).
model::ShapeObject plain_shape(const HwpRecord* kind, bool connector, const model::CommonObjAttr& common,
                               model::DrawingObjAttr drawing) {
    // Moves the drawing attributes out, so it may run once per call; each path below returns
    // straight after using it.
    auto finish = [&](auto shape) {
        shape.common = common;
        shape.drawing = std::move(drawing);
        return model::ShapeObject{std::move(shape)};
    };
    if (!kind) return finish(model::RectangleShape{});
    switch (kind->tag_id) {
        case tags::SC_LINE: return finish(read_line_record(kind->data, connector));
        case tags::SC_ELLIPSE: return finish(read_ellipse_record(kind->data));
        case tags::SC_ARC: return finish(read_arc_record(kind->data));
        case tags::SC_POLYGON: return finish(read_polygon_record(kind->data));
        case tags::SC_CURVE: return finish(read_curve_record(kind->data));
        case tags::SC_RECT:
        default: return finish(read_rect_record(kind ? kind->data.span() : std::span<const uint8_t>{}));
    }
}

// Both ids are compared with the component's ctrl_id. Lines and connectors share the SC_LINE tag,
// so this id alone tells which layout follows the two end points.
constexpr uint32_t kConnectorId = model::make_ctrl_id("$col");
constexpr uint32_t kContainerId = model::make_ctrl_id("$con");

}  // namespace

// ---- common object attributes --------------------------------------------------------

model::CommonObjAttr parse_common_obj_attr(std::span<const uint8_t> data) {
    model::CommonObjAttr a;
    ByteCursor c(data);
    // One 32-bit word packs the placement flags, and it is kept unchanged in attr. For example
    // 0x00204011 has bit 0 set (treated as a character), 2 in bits 3-4 (relative to the
    // paragraph), bit 14 set (overlap allowed) and 1 in bits 21-23 (wrap above and below).
    a.attr = c.u32();
    const uint32_t v = a.attr;
    a.treat_as_char = (v & 1) != 0;
    switch ((v >> 3) & 3) {
        case 1: a.vert_rel_to = model::VertRelTo::Page; break;
        case 2: a.vert_rel_to = model::VertRelTo::Para; break;
        default: a.vert_rel_to = model::VertRelTo::Paper; break;
    }
    const uint32_t va = (v >> 5) & 7;
    // Three bits can hold up to 7, but only 0 to 4 are accepted; 5 to 7 become Top. The checks on
    // horizontal alignment and on the size bases also keep unlisted numbers out of the enums.
    a.vert_align = va <= 4 ? model::VertAlign(va) : model::VertAlign::Top;
    a.horz_rel_to = model::HorzRelTo((v >> 8) & 3);
    const uint32_t ha = (v >> 10) & 7;
    a.horz_align = ha <= 4 ? model::HorzAlign(ha) : model::HorzAlign::Left;
    a.flow_with_text = (v & (1u << 13)) != 0;
    a.allow_overlap = (v & (1u << 14)) != 0;
    const uint32_t wr = (v >> 15) & 7;
    a.width_rel_to = wr <= 3 ? model::SizeRelTo(wr) : model::SizeRelTo::Absolute;
    const uint32_t hr = (v >> 18) & 3;
    a.height_rel_to = hr <= 1 ? model::SizeRelTo(hr) : model::SizeRelTo::Absolute;
    switch ((v >> 21) & 7) {
        case 1: a.text_wrap = model::TextWrap::TopAndBottom; break;
        case 2: a.text_wrap = model::TextWrap::BehindText; break;
        case 3: a.text_wrap = model::TextWrap::InFrontOfText; break;
        default: a.text_wrap = model::TextWrap::Square; break;
    }
    a.text_flow = static_cast<uint8_t>((v >> 24) & 3);

    // The vertical offset is stored before the horizontal one.
    a.vertical_offset = c.i32();
    a.horizontal_offset = c.i32();
    a.width = c.u32();
    a.height = c.u32();
    a.z_order = c.i32();
    for (auto& m : a.margins) m = c.u16();
    a.instance_id = c.u32();
    // The fields from here on are optional, so a record that ends early keeps their defaults.
    if (c.has(4)) a.prevent_page_break = c.i32();
    if (c.has(2)) {
        // The length counts UTF-16 units, not bytes. If the text cannot be read, the description
        // stays as it was.
        const uint16_t n = c.u16();
        if (n > 0) {
            if (auto s = read_utf16_units(c, n)) a.description = std::move(*s);
        }
    }
    if (!c.at_end()) a.raw_tail.assign(c.rest().begin(), c.rest().end());
    return a;
}

// ---- shape component -------------------------------------------------------------------

ShapeComponentRead parse_shape_component(std::span<const uint8_t> payload) {
    ShapeComponentRead out;
    auto& sc = out.component;
    // The id may be stored once or twice. Two equal leading words mean it is doubled, so the other
    // fields start at byte 8 instead of 4. id_doubled remembers which form was found.
    const bool doubled =
        payload.size() >= 8 && ByteCursor::peek<uint32_t>(payload, 0) == ByteCursor::peek<uint32_t>(payload, 4);
    const size_t start = doubled ? 8 : 4;
    // Without even one complete id the default result is returned.
    if (payload.size() < start) return out;
    sc.ctrl_id = ByteCursor::peek<uint32_t>(payload, 0);
    sc.id_doubled = doubled;

    ByteCursor c(payload);
    c.seek(start);
    sc.offset_x = c.i32();
    sc.offset_y = c.i32();
    sc.group_level = c.u16();
    sc.local_version = c.u16();
    sc.org_width = c.u32();
    sc.org_height = c.u32();
    sc.cur_width = c.u32();
    sc.cur_height = c.u32();
    sc.flags = c.u32();
    sc.horz_flip = (sc.flags & 1) != 0;
    sc.vert_flip = (sc.flags & 2) != 0;
    sc.rotation = c.i16();
    sc.rotation_center_x = c.i32();
    sc.rotation_center_y = c.i32();

    // The matrix block is a pair count, one base matrix and then a scale and a rotation matrix per
    // pair. Its start is noted so that the block can also be kept byte for byte; with one pair it
    // takes 2 + 48 + 96 = 146 bytes.
    const size_t matrix_start = c.position();
    const bool have_count = c.has(2);
    const uint16_t pairs = c.u16();
    model::Matrix m = read_matrix(c);
    if (have_count) {
        for (uint16_t i = 0; i < pairs; ++i) {
            const model::Matrix scale = read_matrix(c);
            const model::Matrix rotation = read_matrix(c);
            // Each pair is stored scale first but multiplied rotation first. Two pairs give base ×
            // R1 × S1 × R2 × S2; matrix products do not commute, so swapping the factors would
            // change the placement.
            m = model::multiply(model::multiply(m, rotation), scale);
        }
        sc.raw_matrix.assign(payload.begin() + static_cast<std::ptrdiff_t>(matrix_start),
                             payload.begin() + static_cast<std::ptrdiff_t>(c.position()));
    }
    sc.matrix = m;

    // The line block is 4 + 4 + 4 + 1 = 13 bytes and is read whole or left at its defaults.
    if (c.has(13)) {
        out.line.color = c.u32();
        out.line.width = c.i32();
        out.line.attr = c.u32();
        out.line.outline_style = c.u8();
    }
    // The fill has a variable length, so the shadow and the instance id can only be found by
    // letting read_fill_info advance the cursor first. The shadow needs all 16 of its bytes.
    if (c.has(4)) {
        out.fill = read_fill_info(c);
        if (c.has(16)) {
            out.shadow.kind = c.u32();
            out.shadow.color = c.u32();
            out.shadow.offset_x = c.i32();
            out.shadow.offset_y = c.i32();
        }
        if (c.has(4)) out.instance_id = c.u32();
    }
    if (c.has(1)) {
        // One byte is stepped over to reach the shadow's alpha.
        c.u8();
        out.shadow.alpha = c.u8();
    }
    return out;
}

// ---- kind records ----------------------------------------------------------------------------

model::LineShape read_line_record(std::span<const uint8_t> payload, bool connector) {
    model::LineShape l;
    ByteCursor c(payload);
    l.start = read_point(c);
    l.end = read_point(c);
    // A plain line has just one 16-bit field after its end points; the rest of this function
    // applies to connectors.
    if (!connector) {
        l.is_reverse_hv = c.u16() != 0;
        return l;
    }
    model::Connector k;
    k.kind = c.u32();
    // Kinds above 8 are replaced by 0.
    if (k.kind > 8) k.kind = 0;
    k.start_subject_id = c.u32();
    k.start_subject_index = c.u32();
    k.end_subject_id = c.u32();
    k.end_subject_index = c.u32();
    const uint32_t count = c.u32();
    // The stored count is limited by the bytes left, at 10 per point, so a damaged count cannot
    // cause a huge reservation. With a count of 1000 and 35 bytes left, 3 points are read and the
    // last 5 bytes go to raw.
    const size_t n = std::min<size_t>(count, c.remaining() / 10);
    k.control_points.reserve(n);
    for (size_t i = 0; i < n && c.has(10); ++i) {
        model::ConnectorPoint p;
        p.x = c.i32();
        p.y = c.i32();
        p.kind = c.u16();
        k.control_points.push_back(p);
    }
    if (!c.at_end()) k.raw.assign(c.rest().begin(), c.rest().end());
    l.connector = std::move(k);
    return l;
}

model::RectangleShape read_rect_record(std::span<const uint8_t> payload) {
    model::RectangleShape r;
    ByteCursor c(payload);
    r.round_ratio = c.u8();
    // The corners are stored as x, y pairs although the model holds separate x and y arrays.
    for (size_t i = 0; i < 4; ++i) {
        r.x[i] = c.i32();
        r.y[i] = c.i32();
    }
    return r;
}

model::EllipseShape read_ellipse_record(std::span<const uint8_t> payload) {
    model::EllipseShape e;
    ByteCursor c(payload);
    e.attr = c.u32();
    e.center = read_point(c);
    e.axis1 = read_point(c);
    e.axis2 = read_point(c);
    e.start1 = read_point(c);
    e.end1 = read_point(c);
    e.start2 = read_point(c);
    e.end2 = read_point(c);
    return e;
}

model::ArcShape read_arc_record(std::span<const uint8_t> payload) {
    model::ArcShape a;
    ByteCursor c(payload);
    // The type is a single byte, so the points begin at offset 1; the ellipse record has a
    // four-byte field in this place.
    a.arc_type = c.u8();
    a.center = read_point(c);
    a.axis1 = read_point(c);
    a.axis2 = read_point(c);
    return a;
}

namespace {
// Reads the count and limits it to the points that fit. The cursor must be at the start of the
// payload, because the limit subtracts just the count's own 4 bytes: a 28-byte payload has room
// for (28 - 4) / 8 = 3 points, even if the count says 10. A negative count gives 0, and the size
// check keeps the subtraction from wrapping.
size_t point_count(ByteCursor& c, size_t payload_size) {
    const int32_t n = c.i32();
    if (n < 0 || payload_size < 4) return 0;
    return std::min<size_t>(size_t(n), (payload_size - 4) / 8);
}
}  // namespace

model::PolygonShape read_polygon_record(std::span<const uint8_t> payload) {
    model::PolygonShape p;
    ByteCursor c(payload);
    const size_t n = point_count(c, payload.size());
    p.points.reserve(n);
    for (size_t i = 0; i < n; ++i) p.points.push_back(read_point(c));
    return p;
}

model::CurveShape read_curve_record(std::span<const uint8_t> payload) {
    model::CurveShape k;
    ByteCursor c(payload);
    const size_t n = point_count(c, payload.size());
    k.points.reserve(n);
    for (size_t i = 0; i < n; ++i) k.points.push_back(read_point(c));
    // There is one type byte per segment between neighbouring points, so 4 points are followed by
    // 3 types. The check keeps n - 1 from wrapping when there are no points.
    if (n >= 1) {
        k.segment_types.reserve(n - 1);
        for (size_t i = 0; i + 1 < n; ++i) k.segment_types.push_back(c.u8());
    }
    return k;
}

model::Picture read_picture_record(std::span<const uint8_t> payload) {
    model::Picture p;
    ByteCursor c(payload);
    p.border.color = c.u32();
    p.border.width = c.i32();
    p.border.attr = c.u32();
    for (auto& pt : p.image_rect) pt = read_point(c);
    for (auto& v : p.crop) v = c.i32();
    for (auto& v : p.inner_margins) v = c.i16();
    p.brightness = c.i8();
    p.contrast = c.i8();
    p.effect = c.u8();
    // Effects 0 to 3 are kept; larger values become 0.
    if (p.effect >= 4) p.effect = 0;
    p.bin_data_id = c.u16();
    // The tail varies in length, so its fields are taken by offset, each group only if the tail
    // reaches it: border alpha at 0, instance id at 1, width at 9 and height at 13. Bytes 5 to 8
    // are not decoded but remain in raw.
    if (!c.at_end()) {
        const auto raw = c.rest();
        p.raw.assign(raw.begin(), raw.end());
        const size_t r = raw.size();
        p.border_alpha = raw[0];
        if (r >= 5) p.instance_id = ByteCursor::peek<uint32_t>(raw, 1);
        if (r >= 17) {
            p.dim_width = ByteCursor::peek<uint32_t>(raw, 9);
            p.dim_height = ByteCursor::peek<uint32_t>(raw, 13);
        }
        // The last byte, when it lies beyond the dimensions, is scaled from 0-255 to a percentage:
        // 128 gives 50.2, rounded to 50.
        if (r > 17) p.alpha = static_cast<uint8_t>(std::min(100.0, std::round(raw[r - 1] * 100.0 / 255.0)));
    }
    return p;
}

// ---- groups ------------------------------------------------------------------------------------

std::vector<model::ShapeObject> parse_group_children(std::span<const HwpRecord> records, int depth) {
    std::vector<model::ShapeObject> out;
    if (depth > kMaxGroupDepth) return out;
    NestingGuard guard;
    if (records.empty()) return out;
    // When the guard refuses further nesting, the group comes back without children and the loss
    // is counted.
    if (!guard.entered()) {
        NestedDropCount::add();
        return out;
    }

    std::optional<size_t> container, first_component;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!container && records[i].tag_id == tags::SC_CONTAINER) container = i;
        if (!first_component && records[i].tag_id == tags::SHAPE_COMPONENT) first_component = i;
    }
    if (!container && !first_component) return out;
    // Members are looked for after the container record if there is one, otherwise after the
    // group's own component.
    const size_t region = (container ? *container : *first_component) + 1;
    const int member_level = int(first_component ? records[*first_component].level : records[0].level) + 1;

    std::vector<size_t> starts;
    // Deeper components do not start a member; they stay in the slice of the member before them.
    // With a group component at level 2, its container at 3 and then components at levels 3, 4, 4,
    // 3, the slices begin at indexes 2 and 5, and the two level 4 components belong to the first.
    for (size_t i = region; i < records.size(); ++i)
        if (records[i].tag_id == tags::SHAPE_COMPONENT && int(records[i].level) == member_level) starts.push_back(i);

    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t begin = starts[k];
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : records.size();
        const auto member = records.subspan(begin, end - begin);
        const int level = member[0].level;
        const ShapeComponentRead sc = parse_shape_component(member[0].data);

        const HwpRecord* kind = nullptr;
        const HwpRecord* ole = nullptr;
        const HwpRecord* chart = nullptr;
        bool has_container = false;
        bool deeper_component = false;
        for (size_t i = 1; i < member.size(); ++i) {
            const auto& r = member[i];
            // Only records directly below the member can give its kind, so a shape nested deeper,
            // as in a text box, is not mistaken for it. The first match of each sort wins.
            if (int(r.level) == level + 1) {
                // OLE is tested before the general kind check so that it never lands in kind; the
                // branch for OLE and charts below depends on kind being null.
                if (r.tag_id == tags::SHAPE_COMPONENT_OLE) {
                    if (!ole) ole = &r;
                } else if (!kind && is_kind_tag(r.tag_id)) {
                    kind = &r;
                } else if (!chart && r.tag_id == tags::CHART_DATA) {
                    chart = &r;
                }
            }
            if (r.tag_id == tags::SC_CONTAINER) has_container = true;
            if (r.tag_id == tags::SHAPE_COMPONENT && int(r.level) > level) deeper_component = true;
        }
        // An OLE object or chart grouped with other objects is read as it is
        // at the top level; taken for a plain rectangle it would be lost when
        // the document is written again.
        if (!has_container && !kind && (ole || chart)) {
            model::DrawingObjAttr drawing = drawing_attr(sc);
            drawing.text_box = read_text_box(member, 1);
            // A chart takes precedence when the member has both a chart and an OLE record.
            if (chart) {
                model::ChartShape ch;
                ch.drawing = std::move(drawing);
                ch.chart_type = model::ChartType::Unknown;
                ch.raw_chart_data.assign(chart->data.begin(), chart->data.end());
                out.push_back(model::ShapeObject{model::Box<model::ChartShape>(std::move(ch))});
            } else {
                model::OleShape o = read_ole_record(ole->data);
                o.drawing = std::move(drawing);
                out.push_back(model::ShapeObject{model::Box<model::OleShape>(std::move(o))});
            }
            continue;
        }
        // A container is a group even with no members left in it.
        if (has_container || (!kind && (deeper_component || sc.component.ctrl_id == kContainerId))) {
            model::GroupShape g;
            g.component = sc.component;
            // The slice is passed with its own component still in front, because the next call
            // takes the member level from it. Dropping that record would shift the level by one
            // and lose the children.
            g.children = parse_group_children(member, depth + 1);
            out.push_back(model::ShapeObject{std::move(g)});
            continue;
        }
        if (kind && kind->tag_id == tags::SC_PICTURE) {
            model::Picture pic = read_picture_record(kind->data);
            pic.component = sc.component;
            out.push_back(model::ShapeObject{model::Box<model::Picture>(std::move(pic))});
            continue;
        }
        model::DrawingObjAttr drawing = drawing_attr(sc);
        drawing.text_box = read_text_box(member, 1);
        // Members have no common attributes of their own here, so defaults are used. A missing
        // kind record gives an empty rectangle.
        out.push_back(plain_shape(kind, sc.component.ctrl_id == kConnectorId, model::CommonObjAttr{}, std::move(drawing)));
    }
    return out;
}

// ---- the control ---------------------------------------------------------------------------------

Control parse_shape_control(std::span<const uint8_t> data, std::span<const HwpRecord> records) {
    const model::CommonObjAttr common = parse_common_obj_attr(data);
    // The first record sets the base level: with it at level 2, the object's component is expected
    // at 2 and its kind record at 3.
    const int child_level = records.empty() ? 1 : int(records[0].level) + 1;

    bool group = false;
    for (const auto& r : records)
        if (r.tag_id == tags::SC_CONTAINER) group = true;
    std::optional<size_t> first_component;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].tag_id != tags::SHAPE_COMPONENT) continue;
        if (!first_component) {
            // A second component exactly one level below the first marks a group even when no
            // container record is present.
            first_component = i;
        } else if (int(records[i].level) == int(records[*first_component].level) + 1) {
            group = true;
            break;
        }
    }

    std::optional<size_t> component_at;
    ShapeComponentRead sc;
    const HwpRecord* kind = nullptr;
    const HwpRecord* chart = nullptr;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        if (r.tag_id == tags::SHAPE_COMPONENT || r.tag_id == tags::SC_CONTAINER) {
            // The object's own component sits right under its CTRL_HEADER;
            // deeper ones belong to objects of its caption or text box.
            if (!component_at && int(r.level) == child_level - 1) {
                sc = parse_shape_component(r.data);
                component_at = i;
                // A container record found at the component's own level is itself read as the
                // component.
                if (r.tag_id == tags::SC_CONTAINER) group = true;
            }
        } else if (is_kind_tag(r.tag_id) && int(r.level) <= child_level) {
            // The level limit keeps out the kind records of group members: with the group's
            // component at 2 and members at 3, their kinds sit at 4, past the limit of 3. Unlike
            // in parse_group_children, the last match wins.
            kind = &r;
        } else if (r.tag_id == tags::CHART_DATA) {
            chart = &r;
        }
    }

    // The id alone is enough for a group that has neither a container record nor members.
    if (component_at && !kind && sc.component.ctrl_id == kContainerId) group = true;

    std::optional<model::Caption> caption;
    if (component_at) {
        // A list before the component is the caption, and one after it is the text box. The slice
        // ends at the component so that the caption does not absorb the object's own records.
        for (size_t i = 0; i < *component_at; ++i) {
            if (records[i].tag_id == tags::LIST_HEADER) {
                caption = parse_caption(records.subspan(i, *component_at - i));
                break;
            }
        }
    }

    // Run only by the branches that need drawing attributes, so pictures and groups skip parsing a
    // text box. It copies the caption, while those two branches move it out and never call this.
    auto drawing = [&]() {
        model::DrawingObjAttr d = drawing_attr(sc);
        // Starting after the component keeps the caption's list from being taken for the text box.
        d.text_box = read_text_box(records, component_at ? *component_at + 1 : 0);
        d.caption = caption;
        return d;
    };

    // In a group the chart data belongs to the member that holds it.
    if (chart && !group) {
        model::ChartShape ch;
        ch.common = common;
        ch.drawing = drawing();
        ch.chart_type = model::ChartType::Unknown;
        ch.raw_chart_data.assign(chart->data.begin(), chart->data.end());
        return Control::make<ControlKind::Shape>(model::ShapeObject{model::Box<model::ChartShape>(std::move(ch))});
    }
    // OLE and picture kinds are tested before the group flag, since that flag is also set by a
    // container deeper down, for example inside a picture's caption.
    if (kind && kind->tag_id == tags::SHAPE_COMPONENT_OLE) {
        model::OleShape ole = read_ole_record(kind->data);
        ole.common = common;
        ole.drawing = drawing();
        return Control::make<ControlKind::Shape>(model::ShapeObject{model::Box<model::OleShape>(std::move(ole))});
    }
    if (kind && kind->tag_id == tags::SC_PICTURE) {
        model::Picture pic = read_picture_record(kind->data);
        pic.common = common;
        pic.component = sc.component;
        pic.caption = std::move(caption);
        return Control::make<ControlKind::Picture>(std::move(pic));
    }
    if (group) {
        model::GroupShape g;
        g.common = common;
        g.component = sc.component;
        // The complete list is passed on, since parse_group_children finds the container and the
        // member level for itself.
        g.children = parse_group_children(records, 0);
        g.caption = std::move(caption);
        return Control::make<ControlKind::Shape>(model::ShapeObject{std::move(g)});
    }
    return Control::make<ControlKind::Shape>(
        plain_shape(kind, sc.component.ctrl_id == kConnectorId, common, drawing()));
}

}  // namespace drel::parser
