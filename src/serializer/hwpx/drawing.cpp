// Drawing objects: lines, rectangles and groups through their element
// writers; ellipses, arcs, polygons and curves as whole element texts; group
// members re-levelled; pictures, charts and OLE objects.
#include "serializer/hwpx/drawing.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>

#include "base/utf.h"
#include "parser/hwpx/shape_words.h"
#include "platform/xml_reader.h"
#include "serializer/hwpx/caption.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/controls.h"
#include "serializer/hwpx/fill_brush.h"
#include "serializer/hwpx/picture.h"
#include "serializer/hwpx/shape_elements.h"
#include "serializer/hwpx/text_box.h"
#include "serializer/hwpx/text_tags.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {
namespace {

namespace words = drel::hwpx::words;

// The element is built apart and joined only when complete; a failure leaves `out` unchanged and
// is recorded under `kind`. Whole objects use this. append_part below is the silent counterpart,
// for parts inside an object that can stand without them.
template <class F>
void append_or_report(std::string& out, HwpxWriteContext& ctx, std::string_view kind, std::string_view what,
                      F&& write) {
    auto text = scratch_xml_text(std::forward<F>(write));
    if (text) out += *text;
    else report_object_loss(ctx, kind, what, text.error());
}

// Appends the part when its writer succeeds; a failed part is left out.
template <class F>
void append_part(std::string& out, F&& write) {
    if (auto text = scratch_xml_text(std::forward<F>(write))) out += *text;
}

// The number texts are temporaries that live to the end of the full expression, so the chain from
// TextTag to close_empty has to stay one statement.
void append_point(std::string& out, std::string_view name, const model::Point& p) {
    TextTag(out, name).attr("x", fmt::format_int(p.x).c_str()).attr("y", fmt::format_int(p.y).c_str()).close_empty();
}

// The group level a member is written with inside its group: its own when
// it has one above 0, else 1.
uint16_t member_group_level(std::optional<std::string_view> raw) {
    // An absent level counts as 1, and so does each text that is not a whole number from 1 to
    // 65535: "", "0", "2x", "-1" and "70000" all give 1.
    if (!raw) return 1;
    std::string_view s = *raw;
    // std::from_chars takes no leading plus sign, so a single one is removed first: "+2" gives 2,
    // while "+" alone becomes empty and gives 1.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    uint16_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v == 0) return 1;
    return v;
}

// A group member's text made to sit inside its group: its element carries
// the group level last and loses its own size, position and outer margins.
std::string relevel_member(std::string_view text) {
    // The text is read event by event: the outermost start tag is written anew, its direct size,
    // position and margin children are dropped, and everything else is copied as it stood. In a
    // nested group the inner members were already treated when that group was written, so only the
    // inner group's own tag changes here.
    std::string out;
    out.reserve(text.size() + 16);
    platform::XmlReader reader(text);
    bool first = true;
    size_t depth = 0;
    while (true) {
        auto ev = reader.next();
        if (!ev) return out;  // our own writers never produce this
        if (ev->kind == platform::XmlEventKind::Eof) break;
        // Only the first element is rewritten. Depth 1 from here on means standing directly inside
        // it; a member that is a single empty tag leaves the depth at 0.
        if (first && ev->is_start_or_empty()) {
            first = false;
            std::optional<std::string_view> level;
            out += '<';
            out += ev->name;
            for (const auto& a : ev->attributes()) {
                if (!a) continue;
                // The old level is kept aside and not copied, so the attribute appears once,
                // behind all the others.
                if (a->name == "groupLevel") {
                    level = a->raw_value;
                    continue;
                }
                // The raw value goes back with the quote it came in. It is still escaped, so
                // escaping it again would turn "&amp;" into "&amp;amp;".
                fmt::format_to(std::back_inserter(out), " {}={}{}{}", a->name, a->quote, a->raw_value, a->quote);
            }
            fmt::format_to(std::back_inserter(out), " groupLevel=\"{}\"", member_group_level(level));
            out += ev->kind == platform::XmlEventKind::Empty ? "/>" : ">";
            if (ev->kind == platform::XmlEventKind::Start) depth = 1;
            continue;
        }
        // Only empty tags directly under the member are dropped. An object inside the member's
        // text box stands deeper and keeps its own hp:sz, hp:pos and hp:outMargin.
        if (ev->kind == platform::XmlEventKind::Empty && depth == 1) {
            const std::string_view n = ev->name;
            if (n == "hp:sz" || n == "hp:pos" || n == "hp:outMargin") continue;
        }
        // Empty tags open nothing and so do not count. The check above runs before this change and
        // sees the depth of the enclosing element.
        if (ev->kind == platform::XmlEventKind::Start) ++depth;
        else if (ev->kind == platform::XmlEventKind::End && depth > 0) --depth;
        out += ev->raw;
    }
    return out;
}

// `kind_attrs` follow the common head attributes on the start tag.
std::string shape_common_xml(std::string_view element, const model::CommonObjAttr& common,
                             const std::optional<model::Caption>& caption, const model::DrawingObjAttr* drawing,
                             std::span<const model::Point> points, std::string_view kind_content,
                             HwpxWriteContext& ctx, const TagAttrs& kind_attrs = {}) {
    // The parts from `drawing` are gathered before the start tag is written, because the tag needs
    // the level and instance id found along the way. The children then follow in a fixed order:
    // geometry, line, fill, shadow, text, points, the kind's own content, size, position, margins,
    // caption, comment. Without a `drawing` the level is 0 and no part before the size is written.
    std::string geometry, block;
    uint16_t level = 0;
    uint32_t instance = common.instance_id;
    if (drawing) {
        const auto& d = *drawing;
        level = d.component.group_level;
        // The drawing's own id wins unless it is 0: with 5 in the common attributes, a drawing id
        // of 9 gives 9 and one of 0 gives 5.
        if (d.instance_id != 0) instance = d.instance_id;
        append_part(geometry, [&](XmlWriter& w) { return write_shape_component(w, d.component); });
        append_part(block, [&](XmlWriter& w) { return write_line_shape(w, d.line); });
        append_part(block, [&](XmlWriter& w) { return write_fill_brush(w, d.fill, ctx); });
        append_part(block, [&](XmlWriter& w) { return write_shadow(w, d.shadow); });
        if (d.text_box && !d.text_box->paragraphs.empty())
            append_part(block, [&](XmlWriter& w) { return write_draw_text(w, *d.text_box, ctx); });
        // A shape hands over its outline in one of two ways: a polygon as points, the ellipse, arc
        // and curve as ready text. The way not used is empty and adds nothing.
        point_list_text(block, points);
        block += kind_content;
    }
    std::string out;
    out.reserve(512 + geometry.size() + block.size());
    {
        const std::string name = fmt::format("hp:{}", element);
        TextTag tag(out, name);
        for (const auto& [k, v] :
             object_head_attributes(common, fmt::format_int(level).str(), fmt::format_int(instance).str()))
            tag.attr(k, v);
        for (const auto& [k, v] : kind_attrs) tag.attr(k, v);
        tag.close_start();
    }
    out += geometry;
    out += block;
    // The three writers share one scratch text, so if one of them fails, none of the three is
    // written; the rest of the object still stands.
    append_part(out, [&](XmlWriter& w) -> XmlResult {
        if (auto r = write_object_size(w, common); !r) return r;
        if (auto r = write_object_position(w, common); !r) return r;
        return write_out_margin(w, common);
    });
    if (caption) {
        // A failed caption is recorded as a loss, unlike the parts above, and the object is closed
        // without it.
        auto text = scratch_xml_text([&](XmlWriter& w) { return write_caption_xml(w, *caption, ctx); });
        if (text) out += *text;
        else report_object_loss(ctx, "caption", fmt::format("Shape({}) 캡션 직렬화 실패", element), text.error());
    }
    if (!common.description.empty()) {
        auto text = scratch_xml_text([&](XmlWriter& w) { return write_shape_comment(w, common); });
        if (text) out += *text;
        else
            report_object_loss(ctx, "shape comment", fmt::format("Shape({}) shapeComment 직렬화 실패", element),
                               text.error());
    }
    fmt::format_to(std::back_inserter(out), "</hp:{}>", element);
    return out;
}

// The id decides between a chart and an OLE object. An id with a chart item takes that item's
// href. An id above 60000 without any item is taken as a chart numbered by the rest: 60003 gives
// "Chart/chart3.xml". Everything else, 60000 itself included, is written as an OLE object.
void write_ole(std::string& out, const model::OleShape& ole, HwpxWriteContext& ctx) {
    const uint32_t id = ole.bin_data_id;
    std::optional<std::string> chart;
    // This test has to come first: the lookups take 16 bits, and an id of 65537 cut to that width
    // would find item 1.
    if (id > 65535) chart = fmt::format("Chart/chart{}.xml", id - 60000);
    else if (auto href = lookup_chart_href(ctx, uint16_t(id))) chart = std::move(*href);
    else if (id > 60000 && !lookup_bin_item_id(ctx, uint16_t(id))) chart = fmt::format("Chart/chart{}.xml", id - 60000);
    // The choice made above also sets the kind a failure is recorded under.
    append_or_report(out, ctx, chart ? "chart" : "ole object", "ole/chart serialization failed",
                     [&](XmlWriter& w) -> XmlResult {
                         if (chart) return write_chart_object(w, ole.common, *chart);
                         return write_ole_object(w, ole, ctx);
                     });
}

// Members go through write_drawing_object_xml, the same entry the group came by, so a group within
// a group is handled by recursion.
void write_group(std::string& out, const model::GroupShape& group, HwpxWriteContext& ctx) {
    // One writer holds the group's start tag, its members (as text) and its
    // closing part, so that the end tag closes the element it opened.
    XmlWriter w = part_writer();
    // When the head fails, nothing has reached `out` yet, and returning here leaves the whole
    // group out, members included, as one loss.
    if (auto r = write_container_head(w, group); !r) {
        report_object_loss(ctx, "group", "container serialization failed", r.error());
        return;
    }
    // The depth is raised only around the members and must come down again before the closing part
    // is written. It counts nesting: members of a group inside a group see 2.
    ++ctx.group_member_depth;
    for (const auto& child : group.children) {
        std::string text;
        write_drawing_object_xml(text, child, ctx);
        // A member that failed has recorded its own loss and given an empty text; it is skipped
        // and its siblings are still written. The text is finished XML, so it is passed on raw.
        if (!text.empty()) w.raw(relevel_member(text));
    }
    --ctx.group_member_depth;
    if (auto r = write_container_tail(w, group, ctx); !r)
        report_object_loss(ctx, "group", "container close failed", r.error());
    out += w.take();
}

}  // namespace

// Both the control writer and write_group come in here. Each case relies on kind() naming the type
// held, which is why the get_if results are used without a check. A failing object adds no text
// and one or more losses, so callers have no result to look at.
void write_drawing_object_xml(std::string& out, const model::ShapeObject& shape, HwpxWriteContext& ctx) {
    using K = model::ShapeKind;
    switch (shape.kind()) {
        case K::Line:
            append_or_report(out, ctx, "line", "line serialization failed", [&](XmlWriter& w) {
                return write_line_object(w, *shape.get_if<model::LineShape>(), ctx);
            });
            return;
        case K::Rectangle:
            append_or_report(out, ctx, "rectangle", "rect serialization failed", [&](XmlWriter& w) {
                return write_rect_object(w, *shape.get_if<model::RectangleShape>(), ctx);
            });
            return;
        case K::Ellipse: {
            // The seven points are written in this order behind the drawing's common parts. The
            // flags and the arc kind come out of one word: an attr of 6 gives intervalDirty 0,
            // hasArcPr 1 and arc kind 1.
            const auto& e = *shape.get_if<model::EllipseShape>();
            std::string content;
            append_point(content, "hc:center", e.center);
            append_point(content, "hc:ax1", e.axis1);
            append_point(content, "hc:ax2", e.axis2);
            append_point(content, "hc:start1", e.start1);
            append_point(content, "hc:end1", e.end1);
            append_point(content, "hc:start2", e.start2);
            append_point(content, "hc:end2", e.end2);
            // The arc word: bit 0 interval dirty, bit 1 drawn as an arc,
            // bits 2-9 the arc kind.
            const TagAttrs arc_word{
                {"intervalDirty", (e.attr & 1u) ? "1" : "0"},
                {"hasArcPr", (e.attr & 2u) ? "1" : "0"},
                {"arcType", std::string(words::word_at(words::kArcType, (e.attr >> 2) & 0xFFu, "NORMAL"))}};
            out += shape_common_xml("ellipse", e.common, e.drawing.caption, &e.drawing, {}, content, ctx, arc_word);
            return;
        }
        case K::Arc: {
            // An arc has only its centre and two axis points, and its kind is a field of its own
            // instead of bits in a word. It is written as "type", not "arcType", with "NORMAL" for
            // a value the word table does not have.
            const auto& a = *shape.get_if<model::ArcShape>();
            std::string content;
            append_point(content, "hc:center", a.center);
            append_point(content, "hc:ax1", a.axis1);
            append_point(content, "hc:ax2", a.axis2);
            const TagAttrs kind{{"type", std::string(words::word_at(words::kArcType, a.arc_type, "NORMAL"))}};
            out += shape_common_xml("arc", a.common, a.drawing.caption, &a.drawing, {}, content, ctx, kind);
            return;
        }
        case K::Polygon: {
            // The points go in by the points argument, and the kind's own content stays empty.
            const auto& p = *shape.get_if<model::PolygonShape>();
            out += shape_common_xml("polygon", p.common, p.drawing.caption, &p.drawing, p.points, {}, ctx);
            return;
        }
        case K::Curve: {
            // The points are joined with their segment types into one text and handed over as
            // content. The points argument is left empty, otherwise they would be written a second
            // time.
            const auto& c = *shape.get_if<model::CurveShape>();
            out += shape_common_xml("curve", c.common, c.drawing.caption, &c.drawing, {},
                                    curve_segments_text(c.points, c.segment_types), ctx);
            return;
        }
        case K::Group: write_group(out, *shape.get_if<model::GroupShape>(), ctx); return;
        case K::Picture:
            append_or_report(out, ctx, "picture", "picture serialization failed", [&](XmlWriter& w) {
                return write_picture_xml(w, *shape.get_if<model::Picture>(), ctx);
            });
            return;
        case K::Chart:
            // A chart kept as HWP 5 chart data has no form in the package.
            report_object_loss(ctx, "chart", "chart serialization failed",
                               SerializeError::unsupported("HWP 5 chart data has no HWPX form"));
            return;
        case K::Ole: write_ole(out, *shape.get_if<model::OleShape>(), ctx); return;
    }
}

}  // namespace drel::serializer::hwpx
