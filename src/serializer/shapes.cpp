// Drawing-object records: the "gso " CTRL_HEADER, SHAPE_COMPONENT with its
// element part, line, fill and shadow, the text box, the kind records, group
// members and pictures. The counterpart of parser/control/shape.cpp.

#include <algorithm>
#include <bit>
#include <cmath>

#include <fmt/format.h>

#include "parser/control/shape.h"
#include "serializer/body_writer.h"
#include "serializer/doc_info.h"

namespace drel::serializer::body {

namespace {

using model::ShapeKind;
using model::ShapeObject;

constexpr uint32_t id_of(const char (&s)[5]) { return model::make_ctrl_id(s); }

void write_f64(Buffer& b, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

uint16_t lvl(uint16_t level, int plus) { return static_cast<uint16_t>(level + plus); }

// The ctrl id a component of this kind carries.
uint32_t kind_id(const ShapeObject& s) {
    switch (s.kind()) {
        case ShapeKind::Line: return s.get_if<model::LineShape>()->connector ? id_of("$col") : id_of("$lin");
        case ShapeKind::Rectangle: return id_of("$rec");
        case ShapeKind::Ellipse: return id_of("$ell");
        case ShapeKind::Arc: return id_of("$arc");
        case ShapeKind::Polygon: return id_of("$pol");
        case ShapeKind::Curve: return id_of("$cur");
        case ShapeKind::Group: return id_of("$con");
        case ShapeKind::Picture: return id_of("$pic");
        case ShapeKind::Chart:
        case ShapeKind::Ole: return s.component().ctrl_id;
    }
    return 0;
}

// The id a group lists for a member (connectors listed as lines).
uint32_t member_list_id(const ShapeObject& s) {
    if (s.kind() == ShapeKind::Line) return id_of("$lin");
    return kind_id(s);
}

// A drawing object's component with the id of the kind it is written as:
// an id read with it that names another kind (its own record gone) would
// make the reader take it for that kind.
model::ShapeComponent component_of(const ShapeObject& s) {
    model::ShapeComponent c = s.drawing()->component;
    const uint32_t id = kind_id(s);
    if (c.ctrl_id != 0 && id != 0 && c.ctrl_id != id && !(s.kind() == ShapeKind::Line && c.ctrl_id == id_of("$lin")))
        c.ctrl_id = id;
    return c;
}

void element_part(Buffer& b, uint32_t ctrl_id, const model::ShapeComponent& c, bool top_level, bool text_box) {
    const uint32_t s = c.ctrl_id;
    const uint32_t id = s ? s : ctrl_id;
    // The reader takes a component whose first two words match for one with
    // a doubled id, so a single id followed by an x offset of the same value
    // is written doubled: read back alone, the offset would become the id.
    const bool doubled = (s && c.id_doubled) || (!s && top_level) || static_cast<uint32_t>(c.offset_x) == id;
    write_u32(b, id);
    if (doubled) write_u32(b, id);
    write_i32(b, c.offset_x);
    write_i32(b, c.offset_y);
    write_u16(b, c.group_level);
    write_u16(b, (c.local_version != 0 || s != 0) ? c.local_version : 1);
    write_u32(b, c.org_width);
    write_u32(b, c.org_height);
    write_u32(b, c.cur_width);
    write_u32(b, c.cur_height);
    uint32_t attr = c.flags;
    attr = (attr & ~3u) | (c.horz_flip ? 1u : 0) | (c.vert_flip ? 2u : 0);
    if (text_box) attr |= 0x01000000u;
    write_u32(b, attr);
    write_i16(b, c.rotation);
    write_i32(b, c.rotation_center_x);
    write_i32(b, c.rotation_center_y);
    // Kept matrices are written while they are whole: a count and as many
    // pairs after the translation as it says.
    if (c.raw_matrix.size() >= 2) {
        const size_t pairs = size_t(c.raw_matrix[0]) | size_t(c.raw_matrix[1]) << 8;
        if (c.raw_matrix.size() == 2 + 48 + pairs * 96) {
            write_bytes(b, c.raw_matrix);
            return;
        }
    }
    const uint16_t pairs = c.group_level == 0 ? 1 : 2;
    write_u16(b, pairs);
    for (double v : {1.0, 0.0, double(c.offset_x), 0.0, 1.0, double(c.offset_y)}) write_f64(b, v);
    for (int i = 0; i < 2 * pairs; ++i)
        for (double v : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0}) write_f64(b, v);
}

// Whether the component of a drawing object carries its line, fill, shadow
// and instance id. Every plain shape's does. The authoring program writes
// the component of a chart or OLE object as its element part alone (the OLE
// record holds the border); one that holds a line, fill, shadow or instance
// id (an HWPX source gives them) carries them as a plain shape does, where
// the reader takes them from.
bool has_drawing_part(const ShapeObject& s) {
    if (s.kind() != ShapeKind::Chart && s.kind() != ShapeKind::Ole) return true;
    const model::DrawingObjAttr& d = *s.drawing();
    const model::ShapeShadow& sh = d.shadow;
    return d.line.color != 0 || d.line.width != 0 || d.line.attr != 0 || d.line.outline_style != 0 ||
           d.fill.fill_type != model::FillType::None || d.instance_id != 0 || sh.kind != 0 || sh.color != 0 ||
           sh.offset_x != 0 || sh.offset_y != 0 || sh.alpha != 0;
}

void drawing_part(Buffer& b, const model::DrawingObjAttr& d) {
    write_u32(b, d.line.color);
    write_i32(b, d.line.width);
    write_u32(b, d.line.attr);
    write_u8(b, d.line.outline_style);
    write_fill_info(b, d.fill);
    write_u32(b, d.shadow.kind);
    write_u32(b, d.shadow.color);
    write_i32(b, d.shadow.offset_x);
    write_i32(b, d.shadow.offset_y);
    write_u32(b, d.instance_id);
    write_u8(b, 0);
    write_u8(b, d.shadow.alpha);
}

void write_text_box(WriteContext& cx, RecordList& out, const model::DrawingObjAttr& d, uint16_t level) {
    if (!d.text_box) return;
    const model::DrawText& t = *d.text_box;
    {
        uint32_t attr = t.list_attr;
        if (model::draw_text_vert_align(attr) != t.vert_align) {
            const uint32_t code = t.vert_align == model::VertAlign::Center ? 1 : t.vert_align == model::VertAlign::Bottom ? 2 : 0;
            attr = (attr & ~(3u << 5)) | (code << 5);
        }
        Buffer& b = out.open(tags::LIST_HEADER, level);
        write_u32(b, static_cast<uint32_t>(t.paragraphs.size()));
        write_u32(b, attr);
        for (int16_t m : t.margins) write_i16(b, m);
        write_u32(b, t.max_width);
        // The tail begins with the link ids. A text box without a kept tail
        // (one built in memory, or read from HWPX, whose boxes keep their
        // links in attributes) gets the tail the authoring program writes:
        // the link ids and five zero bytes.
        const bool linked = t.link_id != 0 || t.next_link_id != 0;
        if (t.raw.size() >= 8) {
            write_u32(b, t.link_id);
            write_u32(b, t.next_link_id);
            b.insert(b.end(), t.raw.begin() + 8, t.raw.end());
        } else if (linked || t.raw.empty()) {
            write_u32(b, t.link_id);
            write_u32(b, t.next_link_id);
            b.insert(b.end(), 5, 0);
        } else {
            write_bytes(b, t.raw);
        }
        out.close();
    }
    write_paragraph_list(cx, out, t.paragraphs, level);
}

void write_points(Buffer& b, const std::vector<model::Point>& points) {
    write_u32(b, static_cast<uint32_t>(points.size()));
    for (const auto& p : points) {
        write_i32(b, p.x);
        write_i32(b, p.y);
    }
}

void write_point(Buffer& b, const model::Point& p) {
    write_i32(b, p.x);
    write_i32(b, p.y);
}

// An OLE object's record: the kept bytes (or, without them, a record of
// the object's outline) with the fields written over theirs. The aspect
// byte stays while it reads as the object's aspect.
Buffer ole_payload(const model::OleShape& o) {
    constexpr size_t kFields = 14;  // attribute word, extent, BinData id
    Buffer b;
    if (o.raw.size() >= kFields) {
        b.assign(o.raw.begin(), o.raw.end());
    } else {
        write_u32(b, 0);
        write_i32(b, 0);
        write_i32(b, 0);
        write_u16(b, 0);
        write_u32(b, o.drawing.line.color);
        write_i32(b, o.drawing.line.width);
        write_u32(b, o.drawing.line.attr);
    }
    auto put = [&b](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    if (parser::ole_aspect_kind(b[0]) != o.object_kind) put(0, parser::ole_aspect_code(o.object_kind), 1);
    put(4, static_cast<uint32_t>(o.extent_x), 4);
    put(8, static_cast<uint32_t>(o.extent_y), 4);
    put(12, o.bin_data_id, 2);
    return b;
}

// The kind record of a plain shape, chart or OLE object.
void write_kind_record(WriteContext& cx, RecordList& out, const ShapeObject& s, uint16_t level) {
    switch (s.kind()) {
        case ShapeKind::Line: {
            const auto& l = *s.get_if<model::LineShape>();
            Buffer& b = out.open(tags::SC_LINE, level);
            write_point(b, l.start);
            write_point(b, l.end);
            if (l.connector) {
                const auto& k = *l.connector;
                for (uint32_t v : {k.kind, k.start_subject_id, k.start_subject_index, k.end_subject_id,
                                   k.end_subject_index})
                    write_u32(b, v);
                write_u32(b, static_cast<uint32_t>(k.control_points.size()));
                for (const auto& p : k.control_points) {
                    write_i32(b, p.x);
                    write_i32(b, p.y);
                    write_u16(b, p.kind);
                }
                write_bytes(b, k.raw);
            } else {
                write_u32(b, l.is_reverse_hv ? 1 : 0);
            }
            out.close();
            break;
        }
        case ShapeKind::Rectangle: {
            const auto& r = *s.get_if<model::RectangleShape>();
            Buffer& b = out.open(tags::SC_RECT, level);
            write_u8(b, r.round_ratio);
            for (size_t i = 0; i < 4; ++i) {
                write_i32(b, r.x[i]);
                write_i32(b, r.y[i]);
            }
            out.close();
            break;
        }
        case ShapeKind::Ellipse: {
            const auto& e = *s.get_if<model::EllipseShape>();
            Buffer& b = out.open(tags::SC_ELLIPSE, level);
            write_u32(b, e.attr);
            for (const auto* p : {&e.center, &e.axis1, &e.axis2, &e.start1, &e.end1, &e.start2, &e.end2})
                write_point(b, *p);
            out.close();
            break;
        }
        case ShapeKind::Arc: {
            const auto& a = *s.get_if<model::ArcShape>();
            Buffer& b = out.open(tags::SC_ARC, level);
            write_u8(b, a.arc_type);
            for (const auto* p : {&a.center, &a.axis1, &a.axis2}) write_point(b, *p);
            out.close();
            break;
        }
        case ShapeKind::Polygon: {
            Buffer& b = out.open(tags::SC_POLYGON, level);
            write_points(b, s.get_if<model::PolygonShape>()->points);
            write_u32(b, 0);
            out.close();
            break;
        }
        case ShapeKind::Curve: {
            const auto& c = *s.get_if<model::CurveShape>();
            Buffer& b = out.open(tags::SC_CURVE, level);
            write_points(b, c.points);
            write_bytes(b, c.segment_types);
            write_u32(b, 0);
            out.close();
            break;
        }
        case ShapeKind::Ole: {
            const auto& o = *s.get_if<model::OleShape>();
            if (o.bin_data_id > 0xFFFF) {
                cx.refuse(fmt::format("OLE object: BinData id {} exceeds its 16-bit field", o.bin_data_id));
                break;
            }
            out.add(tags::SHAPE_COMPONENT_OLE, level, ole_payload(o));
            break;
        }
        case ShapeKind::Chart: out.add(tags::CHART_DATA, level, s.get_if<model::ChartShape>()->raw_chart_data); break;
        case ShapeKind::Group:
        case ShapeKind::Picture: break;
    }
}

Buffer picture_component(const model::Picture& p) {
    Buffer b;
    write_u32(b, p.border.color);
    write_i32(b, p.border.width);
    write_u32(b, p.border.attr);
    for (const auto& pt : p.image_rect) write_point(b, pt);
    for (int32_t v : p.crop) write_i32(b, v);
    for (int16_t m : p.inner_margins) write_i16(b, m);
    write_i8(b, p.brightness);
    write_i8(b, p.contrast);
    write_u8(b, p.effect);
    write_u16(b, p.bin_data_id);
    // The tail: border alpha, instance id, a word kept as read, the image's
    // own size and its transparency. A tail kept as read is written with the
    // fields the model holds put back at their places (an edit changes the
    // fields, not the kept bytes); its transparency byte only when the
    // percentage it reads as is no longer the picture's.
    auto alpha_byte = [&] { return static_cast<uint8_t>(std::min<unsigned>(p.alpha, 100) * 255 / 100); };
    if (!p.raw.empty()) {
        Buffer tail(p.raw.begin(), p.raw.end());
        auto put_u32 = [&](size_t at, uint32_t v) {
            for (size_t i = 0; i < 4; ++i) tail[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        const size_t r = tail.size();
        tail[0] = p.border_alpha;
        if (r >= 5) put_u32(1, p.instance_id);
        if (r >= 17) {
            put_u32(9, p.dim_width);
            put_u32(13, p.dim_height);
        }
        if (r > 17) {
            const auto read_as = static_cast<uint8_t>(std::min(100.0, std::round(tail[r - 1] * 100.0 / 255.0)));
            if (read_as != p.alpha) tail[r - 1] = alpha_byte();
        }
        write_bytes(b, tail);
        return b;
    }
    // A picture read without the tail, holding nothing a tail would say, is
    // written without it.
    if (p.border_alpha == 0 && p.instance_id == 0 && p.dim_width == 0 && p.dim_height == 0 && p.alpha == 0) return b;
    write_u8(b, p.border_alpha);
    write_u32(b, p.instance_id);
    write_u32(b, 0);
    write_u32(b, p.dim_width ? p.dim_width : (p.crop[2] > 0 ? uint32_t(p.crop[2]) : 0));
    write_u32(b, p.dim_height ? p.dim_height : (p.crop[3] > 0 ? uint32_t(p.crop[3]) : 0));
    write_u8(b, alpha_byte());
    return b;
}

void write_group_member(WriteContext& cx, RecordList& out, const ShapeObject& s, uint16_t component_level,
                        uint16_t list_level);

void write_container(WriteContext& cx, RecordList& out, const model::GroupShape& g, bool top_level, uint16_t level) {
    if (!fits_u16(cx, g.children.size(), "group members")) return;
    // A group's component carries the container id whatever id it was read
    // with: the reader knows a group by it.
    model::ShapeComponent c = g.component;
    if (c.ctrl_id != 0) c.ctrl_id = id_of("$con");
    Buffer& b = out.open(tags::SHAPE_COMPONENT, level);
    element_part(b, id_of("$con"), c, top_level, false);
    write_u16(b, static_cast<uint16_t>(g.children.size()));
    for (const auto& m : g.children) write_u32(b, member_list_id(m));
    write_u32(b, g.common.instance_id);
    out.close();
}

void write_group_member(WriteContext& cx, RecordList& out, const ShapeObject& s, uint16_t component_level,
                        uint16_t list_level) {
    if (cx.failed()) return;
    switch (s.kind()) {
        case ShapeKind::Group: {
            const auto& g = *s.get_if<model::GroupShape>();
            write_container(cx, out, g, false, component_level);
            for (const auto& m : g.children) write_group_member(cx, out, m, lvl(component_level, 1), lvl(component_level, 2));
            return;
        }
        case ShapeKind::Picture: {
            const auto& p = *s.get_if<model::Picture>();
            Buffer& b = out.open(tags::SHAPE_COMPONENT, component_level);
            element_part(b, id_of("$pic"), p.component, false, false);
            out.close();
            out.add(tags::SC_PICTURE, list_level, picture_component(p));
            return;
        }
        default: {
            const auto* d = s.drawing();
            Buffer& b = out.open(tags::SHAPE_COMPONENT, component_level);
            element_part(b, kind_id(s), component_of(s), false, d->text_box.has_value());
            if (has_drawing_part(s)) drawing_part(b, *d);
            out.close();
            write_text_box(cx, out, *d, list_level);
            write_kind_record(cx, out, s, list_level);
            return;
        }
    }
}

// The CTRL_HEADER "gso " of an object with its caption bit, then the caption.
void write_object_ctrl_header(WriteContext& cx, RecordList& out, const model::CommonObjAttr& common,
                              const model::Caption* caption, uint16_t level, std::string_view owner) {
    {
        Buffer& b = out.open(tags::CTRL_HEADER, level);
        const size_t at = b.size();
        write_u32(b, model::ctrl_id::kGso);
        write_common_obj_attr(b, common, owner, cx);
        b[at + 7] = static_cast<uint8_t>((b[at + 7] & ~0x20) | (caption ? 0x20 : 0));
        out.close();
    }
    if (caption) write_caption(cx, out, *caption, lvl(level, 1));
}

void push_ctrl_data(RecordList& out, const std::optional<Buffer>* data, uint16_t level) {
    if (data && *data) out.add(tags::CTRL_DATA, level, **data);
}

}  // namespace

void write_picture(WriteContext& cx, RecordList& out, const model::Picture& p, uint16_t level,
                   const std::optional<Buffer>* data) {
    write_object_ctrl_header(cx, out, p.common, p.caption ? &*p.caption : nullptr, level, "picture");
    {
        Buffer& b = out.open(tags::SHAPE_COMPONENT, lvl(level, 1));
        element_part(b, id_of("$pic"), p.component, true, false);
        out.close();
    }
    push_ctrl_data(out, data, lvl(level, 2));
    out.add(tags::SC_PICTURE, lvl(level, 2), picture_component(p));
}

void write_shape(WriteContext& cx, RecordList& out, const ShapeObject& s, uint16_t level,
                 const std::optional<Buffer>* data) {
    // A picture held as a drawing object is written as the picture it is.
    if (const auto* p = s.get_if<model::Picture>()) {
        write_picture(cx, out, *p, level, data);
        return;
    }
    const model::Caption* caption = s.caption();
    if (const auto* ch = s.get_if<model::ChartShape>(); ch && !caption) caption = ch->drawing.caption ? &*ch->drawing.caption : nullptr;
    write_object_ctrl_header(cx, out, s.common(), caption, level, "drawing object");
    if (const auto* g = s.get_if<model::GroupShape>()) {
        write_container(cx, out, *g, true, lvl(level, 1));
        push_ctrl_data(out, data, lvl(level, 2));
        for (const auto& m : g->children) write_group_member(cx, out, m, lvl(level, 2), lvl(level, 3));
        return;
    }
    const auto* d = s.drawing();
    {
        Buffer& b = out.open(tags::SHAPE_COMPONENT, lvl(level, 1));
        element_part(b, kind_id(s), component_of(s), true, d->text_box.has_value());
        if (has_drawing_part(s)) drawing_part(b, *d);
        out.close();
    }
    push_ctrl_data(out, data, lvl(level, 2));
    write_text_box(cx, out, *d, lvl(level, 2));
    write_kind_record(cx, out, s, lvl(level, 2));
}

}  // namespace drel::serializer::body

namespace drel::serializer {

Buffer ole_record_bytes(const model::OleShape& ole) { return body::ole_payload(ole); }

}  // namespace drel::serializer
