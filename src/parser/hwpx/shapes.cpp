// Drawing objects (lines, rectangles, ellipses, arcs, polygons, curves,
// connectors), their text boxes, and groups (hp:container).
#include <fmt/format.h>

#include "parser/hwpx/section_readers.h"
#include "parser/hwpx/shape_words.h"

namespace drel::hwpx {
namespace {

using model::Control;
using model::ControlKind;
using model::Point;

// A missing x or y leaves that half of p as the caller passed it, so p should hold the wanted
// default before the call. The corner and start/end points in read_drawing_object are kept across
// events, and a second element of the same name changes just the coordinates it states.
void read_point(const XmlEvent& ev, Point& p) {
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "x") p.x = attr_i32(a);
        else if (a.name == "y") p.y = attr_i32(a);
    });
}

// Folds the word to upper case and looks it up in the connector table. An unknown word gives 0,
// the same value as a missing "type" attribute, so callers cannot tell the two apart. The string
// is taken by value because it is changed in place.
uint32_t connector_type(std::string s) {
    // Subtracting 32 maps 'a' (97) to 'A' (65). The range test leaves digits, underscores and the
    // bytes of non-ASCII text alone and does not depend on the locale.
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return words::code_of(words::kConnectorType, s).value_or(0);
}

// "NORMAL", "PIE" or "CHORD" in any case; anything else is an open arc.
uint8_t arc_type(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return static_cast<uint8_t>(words::code_of(words::kArcType, s).value_or(0));
}

// These names are the same set that read_container passes on to read_drawing_object. A new shape
// kind needs an entry here, one in that test and a branch at the end of read_drawing_object;
// without the branch it would be built as a curve.
uint32_t component_id(std::string_view local) {
    if (local == "line") return model::make_ctrl_id("$lin");
    if (local == "connectLine") return model::make_ctrl_id("$col");
    if (local == "rect") return model::make_ctrl_id("$rec");
    if (local == "ellipse") return model::make_ctrl_id("$ell");
    if (local == "arc") return model::make_ctrl_id("$arc");
    if (local == "polygon") return model::make_ctrl_id("$pol");
    if (local == "curve") return model::make_ctrl_id("$cur");
    return 0;
}

// The list attributes of a text box's hp:subList.
void read_text_box_list(const XmlEvent& ev, model::DrawText& tb) {
    // The three packed attributes own separate bits of list_attr: 0-2 text direction, 3-4 line
    // wrap, 5-6 vertical alignment. Each clears just its own bits before setting them, so
    // attribute order does not matter and other bits survive. VERTICAL, KEEP and BOTTOM together
    // give 1 + 16 + 64 = 81.
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "vertAlign") {
            std::string v = attr_string(a);
            uint32_t code = v == "CENTER" ? 1 : v == "BOTTOM" ? 2 : 0;
            tb.list_attr = (tb.list_attr & ~(3u << 5)) | (code << 5);
            // Derived from the word just updated, so the separate field and the packed bits cannot
            // disagree.
            tb.vert_align = model::draw_text_vert_align(tb.list_attr);
        } else if (a.name == "textDirection") {
            std::string v = attr_string(a);
            uint32_t code = (v == "VERTICALALL" || v == "VERTICAL") ? 1 : 0;
            tb.list_attr = (tb.list_attr & ~7u) | code;
        } else if (a.name == "lineWrap") {
            std::string v = attr_string(a);
            uint32_t code = v == "SQUEEZE" ? 1 : v == "KEEP" ? 2 : 0;
            tb.list_attr = (tb.list_attr & ~(3u << 3)) | (code << 3);
        } else if (a.name == "linkListIDRef") {
            tb.link_id = attr_u32(a);
        } else if (a.name == "linkListNextIDRef") {
            tb.next_link_id = attr_u32(a);
        }
    });
}

// Reads up to the closing drawText tag, so it must be called after a start tag: an empty element
// has no closing tag, and the loop would run on into its siblings. Input that ends early is not an
// error; the paragraphs read so far are kept.
std::expected<void, model::HwpxError> read_draw_text(XmlReader& reader, model::DrawText& tb) {
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("drawText: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) return {};
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (l == "drawText") return {};
            // Closing tags of wrappers such as hp:subList are passed over. The loop does not track
            // depth, which is why hp:p is found both inside a subList and directly under drawText.
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        if (l == "p" && ev->kind == XmlEventKind::Start) {
            auto p = read_paragraph_xml(*ev, reader);
            if (!p) return std::unexpected(std::move(p.error()));
            tb.paragraphs.push_back(std::move(p->first));
        } else if (l == "subList") {
            read_text_box_list(*ev, tb);
        } else if (l == "textMargin") {
            // The margin slots are ordered left, right, top, bottom. A side the element does not
            // name keeps its earlier value.
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "left") tb.margins[0] = attr_i16(a);
                else if (a.name == "right") tb.margins[1] = attr_i16(a);
                else if (a.name == "top") tb.margins[2] = attr_i16(a);
                else if (a.name == "bottom") tb.margins[3] = attr_i16(a);
            });
        }
    }
}

}  // namespace

// Reads one shape in a single pass. Geometry for all shape kinds is gathered into locals, whatever
// the order of the child elements, and the branch for `local` at the end picks the values its
// shape uses. `local` is compared with the end tags during the loop, so the text it views must
// stay valid until this returns. The call expects a start tag, because the loop stops at the
// matching end tag or at the end of input.
std::expected<Control, model::HwpxError> read_drawing_object(std::string_view local, const XmlEvent& start,
                                                             XmlReader& reader) {
    model::CommonObjAttr common = default_common();
    model::DrawingObjAttr d;
    d.component.ctrl_id = component_id(local);
    bool pos_seen = false;
    uint8_t ratio = 0;
    // These flags make the first "ratio" and the first "type" win, so a later attribute with the
    // same local name cannot replace them.
    bool ratio_seen = false, type_seen = false;
    uint32_t conn_type = 0;
    // The arc kind of an arc (its "type") and the arc word of an ellipse.
    uint8_t arc_kind = 0;
    // Bit 0 is intervalDirty, bit 1 hasArcPr and bits 2-9 the arc type, which the mask 0x3FC
    // covers. Both flags set with arc code 2 give 1 + 2 + 8 = 11.
    uint32_t ellipse_attr = 0;
    // Optional, so that a stated id of 0 is still told apart from no id at all when the fallback
    // is chosen below.
    std::optional<uint32_t> instance_id;
    bool reverse_hv = false;
    for_each_attr(start, [&](const XmlAttr& a) {
        if (a.name == "intervalDirty") {
            if (attr_bool(a)) ellipse_attr |= 1u;
        } else if (a.name == "hasArcPr") {
            if (attr_bool(a)) ellipse_attr |= 2u;
        } else if (a.name == "arcType") {
            ellipse_attr = (ellipse_attr & ~0x3FCu) | (uint32_t{arc_type(attr_string(a))} << 2);
        } else if (a.name == "isReverseHV") {
            reverse_hv = attr_bool(a);
        } else if (a.name == "instid" && !instance_id) {
            instance_id = attr_u32(a);
        } else if (a.name == "ratio" && !ratio_seen) {
            ratio_seen = true;
            // The limit is applied to the 16-bit value before it is narrowed: 300 becomes 100,
            // while narrowing first would turn it into 44.
            ratio = static_cast<uint8_t>(std::min<uint16_t>(attr_u16(a), 100));
        } else if (a.name == "type" && !type_seen) {
            type_seen = true;
            // The same attribute carries a connector kind or an arc kind, so it is decoded with
            // both tables. The result that does not fit `local` is never used.
            conn_type = connector_type(attr_string(a));
            arc_kind = arc_type(attr_string(a));
        }
    });
    read_object_attrs(start, common, d.component);

    Point start_pt, end_pt, center, axis1, axis2, start1, end1, start2, end2;
    // The first two corners and start_pt/end_pt are kept in step below: pt0 and pt1 also set the
    // line ends, and startPt and endPt also set the corners. Either spelling therefore serves a
    // line or a rectangle.
    std::array<Point, 4> corners{};
    std::vector<Point> points;
    std::vector<uint8_t> seg_types;
    std::vector<model::ConnectorPoint> control_points;
    // Slots 0 and 1 hold the id and index of the object at the start of a connector, slots 2 and 3
    // those at its end.
    uint32_t subj[4] = {0, 0, 0, 0};
    // Zero matrix terms count as stated further down just when a renderingInfo element was really
    // read.
    bool rendering_read = false;
    // Whether the last hp:sz / hp:curSz stated a zero width or height.
    bool sz_zero_w = false, sz_zero_h = false, cur_zero_w = false, cur_zero_h = false;

    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error(fmt::format("{}: ", local), ev.error()));
        // Input that stops early still yields a shape, built from what was read up to there.
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (l == local) break;
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        const bool st = ev->kind == XmlEventKind::Start;
        if (st && l == "shapeComment") {
            auto t = read_text_until_end(reader, "shapeComment");
            if (!t) return std::unexpected(std::move(t.error()));
            common.description = std::move(*t);
        } else if (st && l == "caption") {
            auto c = read_caption(*ev, reader);
            if (!c) return std::unexpected(std::move(c.error()));
            d.caption = std::move(*c);
        } else if (apply_object_child(l, *ev, common, d.component, pos_seen)) {
            // The sizes are looked at a second time because a stored 0 does not show whether the
            // file said 0 or said nothing. This sits inside the apply_object_child branch, so a
            // name which that function accepts never reaches the branches below.
            if (l == "sz" || l == "curSz") {
                // hp:sz and hp:curSz have separate flags, since a zero extent is believed just
                // when both state it. When one of them occurs again, its later value replaces the
                // flag.
                bool& zw = l == "sz" ? sz_zero_w : cur_zero_w;
                bool& zh = l == "sz" ? sz_zero_h : cur_zero_h;
                for_each_attr(*ev, [&](const XmlAttr& a) {
                    if (a.name == "width") zw = attr_u32(a) == 0;
                    else if (a.name == "height") zh = attr_u32(a) == 0;
                });
            }
        } else if (l == "lineShape") {
            d.line = read_line_shape(*ev);
        } else if (l == "fillBrush") {
            // An empty element has no content for read_fill_brush to take from the reader, so the
            // shape keeps the fill it had.
            if (!st) continue;
            auto f = read_fill_brush(reader);
            if (!f) return std::unexpected(std::move(f.error()));
            d.fill = std::move(*f);
        } else if (l == "shadow") {
            d.shadow = read_shape_shadow(*ev);
        } else if (l == "renderingInfo") {
            if (!st) continue;
            if (auto r = read_rendering_info(reader, d.component); !r) return std::unexpected(std::move(r.error()));
            rendering_read = true;
        } else if (l == "drawText") {
            model::DrawText tb;
            // Without a lastWidth attribute the text box takes the object width known at this
            // moment. A size element that comes later does not change it.
            tb.max_width = common.width;
            if (auto w = ev->attributes().find("lastWidth")) tb.max_width = attr_u32(*w);
            // An empty drawText element still creates a text box; it skips the reading and gets
            // the single blank paragraph below.
            if (st)
                if (auto r = read_draw_text(reader, tb); !r) return std::unexpected(std::move(r.error()));
            // A text box always has a paragraph to put the caret in.
            if (tb.paragraphs.empty()) tb.paragraphs.push_back(model::new_empty_paragraph());
            d.text_box = std::move(tb);
        } else if (l == "pt") {
            Point p;
            read_point(*ev, p);
            // Points are kept in file order, duplicates included, because that order is the
            // outline of the polygon or curve.
            points.push_back(p);
        } else if (l == "seg") {
            Point p1, p2;
            uint8_t type = 1;
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "x1") p1.x = attr_i32(a);
                else if (a.name == "y1") p1.y = attr_i32(a);
                else if (a.name == "x2") p2.x = attr_i32(a);
                else if (a.name == "y2") p2.y = attr_i32(a);
                else if (a.name == "type") type = attr_string(a) == "LINE" ? 0 : 1;
            });
            // Any type other than "LINE", a missing one included, is stored as 1.
            seg_types.push_back(type);
            // The first segment adds both its ends and later ones just their second, since a
            // segment starts where the previous one stopped. Segments (0,0)-(10,0) and
            // (10,0)-(10,20) give three points and two types. The first end of a later segment is
            // not compared with the last stored point.
            if (points.empty()) points.push_back(p1);
            points.push_back(p2);
        } else if (l.size() == 3 && l.starts_with("pt") && l[2] >= '0' && l[2] <= '3') {
            // The test above limits the third character to '0'-'3', so the index stays inside the
            // four corners. The plain "pt" of polygons was already taken by its own branch.
            Point& p = corners[size_t(l[2] - '0')];
            read_point(*ev, p);
            if (l[2] == '0') start_pt = p;
            if (l[2] == '1') end_pt = p;
        } else if (l == "startPt" || l == "endPt") {
            const bool is_start = l == "startPt";
            Point& p = is_start ? start_pt : end_pt;
            read_point(*ev, p);
            (is_start ? corners[0] : corners[1]) = p;
            for_each_attr(*ev, [&](const XmlAttr& a) {
                // The subject attributes are read apart from the coordinates, as read_point
                // handles x and y alone.
                if (a.name == "subjectIDRef") subj[is_start ? 0 : 2] = attr_u32(a);
                else if (a.name == "subjectIdx") subj[is_start ? 1 : 3] = attr_u32(a);
            });
        } else if (l == "point") {
            model::ConnectorPoint cp;
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "x") cp.x = attr_i32(a);
                else if (a.name == "y") cp.y = attr_i32(a);
                else if (a.name == "type") cp.kind = attr_u16(a);
            });
            control_points.push_back(cp);
        } else if (l == "center") {
            read_point(*ev, center);
        } else if (l == "ax1") {
            read_point(*ev, axis1);
        } else if (l == "ax2") {
            read_point(*ev, axis2);
        } else if (l == "start1") {
            read_point(*ev, start1);
        } else if (l == "end1") {
            read_point(*ev, end1);
        } else if (l == "start2") {
            read_point(*ev, start2);
        } else if (l == "end2") {
            read_point(*ev, end2);
        }
    }

    // Current size from the original one when the file gave none. A dimension
    // that both hp:sz and hp:curSz state as 0 is a real zero extent (a
    // horizontal or vertical line, a flat member of a group), not a missing
    // size: it stays 0, and so does the object size hp:orgSz may have filled.
    const bool is_line = local == "line" || local == "connectLine";
    // m and sc refer into d, so they must not be used once finish has moved d into the shape.
    const auto& m = d.component.matrix;
    auto& sc = d.component;
    // The test on cur_width comes on top of the two flags: if some other element supplied a
    // current width, the stated zeros do not count.
    const bool zero_w = sz_zero_w && cur_zero_w && sc.cur_width == 0;
    const bool zero_h = sz_zero_h && cur_zero_h && sc.cur_height == 0;
    if (zero_w) common.width = 0;
    if (zero_h) common.height = 0;
    // A line may also be flat without zero sizes in the file: if the matrix was read and a and b
    // are both zero, its width stays 0. The height is judged the same way by d and e. Other shapes
    // do not get this exception.
    const bool keep_w = zero_w || (is_line && rendering_read && m.a == 0.0 && m.b == 0.0);
    const bool keep_h = zero_h || (is_line && rendering_read && m.d == 0.0 && m.e == 0.0);
    // With a current width of 0, an original width of 7200 and no object width, both become 7200.
    // If the object width is already 5000 it stays so, and just the component's current width is
    // filled in.
    if (sc.cur_width == 0 && sc.org_width != 0 && !keep_w) {
        sc.cur_width = sc.org_width;
        if (common.width == 0) common.width = sc.org_width;
    }
    if (sc.cur_height == 0 && sc.org_height != 0 && !keep_h) {
        sc.cur_height = sc.org_height;
        if (common.height == 0) common.height = sc.org_height;
    }
    // An id from the "instid" attribute wins over the one in the common attributes. This has to
    // come before finish, which moves both structures away.
    d.instance_id = instance_id.value_or(common.instance_id);

    // Moves common and d into the chosen shape, so it can run once per call; every branch below
    // returns its result straight away. The parameter is generic because the shape types differ
    // but share these two members.
    auto finish = [&](auto shape) {
        shape.common = std::move(common);
        shape.drawing = std::move(d);
        return Control::make<ControlKind::Shape>(model::ShapeObject{std::move(shape)});
    };
    // Plain lines and connectors share one model type. The optional connector part is what tells
    // them apart, and it is filled for connectLine alone.
    if (is_line) {
        model::LineShape s;
        s.start = start_pt;
        s.end = end_pt;
        s.is_reverse_hv = reverse_hv;
        if (local == "connectLine") {
            model::Connector c;
            c.kind = conn_type;
            c.control_points = std::move(control_points);
            c.start_subject_id = subj[0];
            c.start_subject_index = subj[1];
            c.end_subject_id = subj[2];
            c.end_subject_index = subj[3];
            s.connector = std::move(c);
        }
        return finish(std::move(s));
    }
    if (local == "rect") {
        model::RectangleShape s;
        s.round_ratio = ratio;
        // The corners are split into an x and a y array with the same index, in the order pt0 to
        // pt3. A corner the file leaves out keeps its default point.
        for (size_t i = 0; i < 4; ++i) {
            s.x[i] = corners[i].x;
            s.y[i] = corners[i].y;
        }
        return finish(std::move(s));
    }
    if (local == "ellipse") {
        model::EllipseShape s;
        // An ellipse carries its arc type inside this packed word, whereas an arc stores the
        // separate arc_kind.
        s.attr = ellipse_attr;
        s.center = center;
        s.axis1 = axis1;
        s.axis2 = axis2;
        s.start1 = start1;
        s.end1 = end1;
        s.start2 = start2;
        s.end2 = end2;
        return finish(std::move(s));
    }
    if (local == "arc") {
        model::ArcShape s;
        s.arc_type = arc_kind;
        s.center = center;
        s.axis1 = axis1;
        s.axis2 = axis2;
        return finish(std::move(s));
    }
    if (local == "polygon") {
        model::PolygonShape s;
        s.points = std::move(points);
        return finish(std::move(s));
    }
    // Reached for "curve" and for any name without a branch above. When the outline came from seg
    // elements alone, there is one more point than there are segment types.
    model::CurveShape s;
    s.points = std::move(points);
    s.segment_types = std::move(seg_types);
    return finish(std::move(s));
}

// Reads a group and, by calling itself, the groups inside it. Members keep their file order in
// children. An error in any member ends the whole read, so no half-filled group is returned.
std::expected<Control, model::HwpxError> read_container(const XmlEvent& start, XmlReader& reader, int depth) {
    if (depth >= kMaxNesting) return std::unexpected(xml_error("container nesting exceeds 64 levels"));
    // The depth argument counts groups within groups, while the guard is a second limit acquired
    // apart from it. It is held in a named variable so that it lasts through the reading of all
    // members.
    auto guard = NestingGuard::acquire();
    if (!guard) return std::unexpected(std::move(guard.error()));

    model::GroupShape g;
    g.common = default_common();
    g.component.ctrl_id = model::make_ctrl_id("$con");
    read_object_attrs(start, g.common, g.component);
    bool pos_seen = false;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("container: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (l == "container") break;
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        const bool st = ev->kind == XmlEventKind::Start;
        // Tried before the test for a start tag, because size and position elements may be empty
        // ones. Whatever it accepts belongs to the group itself, not to a member.
        if (apply_object_child(l, *ev, g.common, g.component, pos_seen)) continue;
        // Everything below reads on to a closing tag, so an empty element, even one with a shape's
        // name, adds nothing to the group.
        if (!st) continue;
        if (l == "caption") {
            auto c = read_caption(*ev, reader);
            if (!c) return std::unexpected(std::move(c.error()));
            g.caption = std::move(*c);
        } else if (l == "shapeComment") {
            auto t = read_text_until_end(reader, "shapeComment");
            if (!t) return std::unexpected(std::move(t.error()));
            g.common.description = std::move(*t);
        } else if (l == "renderingInfo") {
            if (auto r = read_rendering_info(reader, g.component); !r) return std::unexpected(std::move(r.error()));
        } else if (l == "rect" || l == "line" || l == "ellipse" || l == "arc" || l == "polygon" || l == "curve" ||
                   l == "connectLine") {
            auto c = read_drawing_object(l, *ev, reader);
            if (!c) return std::unexpected(std::move(c.error()));
            // The readers return a Control, but a group stores bare shape objects, so the shape is
            // moved out of its wrapper.
            g.children.push_back(std::move(*c->shape()));
        } else if (l == "pic") {
            auto p = read_picture(*ev, reader);
            if (!p) return std::unexpected(std::move(p.error()));
            // read_picture returns a plain picture rather than a Control, so it is boxed into a
            // shape object here.
            g.children.push_back(model::ShapeObject{model::Box<model::Picture>(std::move(*p))});
        } else if (l == "container") {
            // The increased depth is what the limit at the top of this function tests. The
            // outermost caller chooses the starting value.
            auto c = read_container(*ev, reader, depth + 1);
            if (!c) return std::unexpected(std::move(c.error()));
            g.children.push_back(std::move(*c->shape()));
        } else if (l == "equation" || l == "ole" || l == "chart" || l == "switch") {
            // Not group members here; their own size and position must not
            // act on the group.
            if (auto r = skip_element(reader); !r) return std::unexpected(std::move(r.error()));
        }
    }
    return Control::make<ControlKind::Shape>(model::ShapeObject{std::move(g)});
}

}  // namespace drel::hwpx
