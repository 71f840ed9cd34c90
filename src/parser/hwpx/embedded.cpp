// Equations, OLE objects, charts and hp:switch alternatives.
#include <algorithm>
#include "base/utf.h"
#include "parser/hwpx/section_readers.h"
#include "parser/hwpx/shape_words.h"

namespace drel::hwpx {
namespace {

using model::Control;
using model::ControlKind;

// A word that is not in the table gives code 0.
uint8_t draw_aspect(std::string_view s) {
    return static_cast<uint8_t>(hwpx::words::code_of(hwpx::words::kDrawAspect, s).value_or(0));
}

// The head attributes of a chart or OLE element; "instid" is the drawing's
// instance id when there is a drawing to keep it.
void read_embedded_head(const XmlEvent& start, model::CommonObjAttr& c, model::DrawingObjAttr* drawing) {
    // Takes the component values when there is no drawing, and is then thrown away.
    model::ShapeComponent scratch;
    read_object_attrs(start, c, drawing ? drawing->component : scratch);
    if (drawing) {
        // The common instance id is the fallback, so it has to be read first; instid then replaces
        // it.
        drawing->instance_id = c.instance_id;
        if (auto a = start.attributes().find("instid")) drawing->instance_id = attr_u32(*a);
    }
}

// Children of a chart or OLE element: placement, extent, and for an OLE
// object (`drawing` given) its shape component, outline, caption and comment.
std::expected<void, model::HwpxError> read_shape_children(XmlReader& reader, model::CommonObjAttr& c,
                                                          std::string_view context, int32_t* extent,
                                                          model::DrawingObjAttr* drawing) {
    // For a chart the caller passes no drawing. Component values then go to this local object and
    // are lost on return.
    model::ShapeComponent scratch;
    model::ShapeComponent& sc = drawing ? drawing->component : scratch;
    // Handed to each apply_object_child call for this object, so it has to outlive a single turn
    // of the loop.
    bool pos_seen = false;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("shape_children: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) return {};
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            // context is the name of the object's own element; other end tags do not stop the
            // loop.
            if (l == context) return {};
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        const bool st = ev->kind == XmlEventKind::Start;
        if (l == "sz") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "width") c.width = attr_u32(a);
                else if (a.name == "height") c.height = attr_u32(a);
                else if (a.name == "widthRelTo") c.width_rel_to = parse_size_rel_to(attr_string(a));
                else if (a.name == "heightRelTo") c.height_rel_to = parse_size_rel_to(attr_string(a));
                else if (a.name == "protect") model::set_object_protects_size(c, attr_bool(a));
            });
        } else if (l == "pos") {
            apply_object_child(l, *ev, c, sc, pos_seen);
        } else if (l == "outMargin") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                // Keeps the low 16 bits of a signed value: -1 becomes 65535 and 70000 becomes
                // 4464. The order in margins is left, right, top, bottom.
                auto v = static_cast<uint16_t>(static_cast<uint32_t>(attr_i32(a)) & 0xFFFF);
                if (a.name == "left") c.margins[0] = v;
                else if (a.name == "right") c.margins[1] = v;
                else if (a.name == "top") c.margins[2] = v;
                else if (a.name == "bottom") c.margins[3] = v;
            });
        } else if (l == "extent") {
            // Charts pass null, so their extent element has no effect.
            if (!extent) continue;
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "x") extent[0] = attr_i32(a);
                else if (a.name == "y") extent[1] = attr_i32(a);
            });
        } else if (!drawing) {
            // The branches below write to the drawing, so without one they must not be reached.
            continue;
        } else if (l == "offset" || l == "orgSz" || l == "curSz" || l == "flip" || l == "rotationInfo") {
            // The shape component; the object's own size and position come from hp:sz and hp:pos.
            model::CommonObjAttr probe = c;
            // What the call writes to the common attributes lands in probe and is dropped, while
            // changes to sc and pos_seen stay.
            apply_object_child(l, *ev, probe, sc, pos_seen);
        } else if (l == "renderingInfo" && st) {
            // This reader runs to an end tag, so the self-closed form is left alone. The same goes
            // for caption and shapeComment.
            if (auto r = read_rendering_info(reader, sc); !r) return std::unexpected(std::move(r.error()));
        } else if (l == "lineShape") {
            // Both forms count here, since the line is read from the tag itself.
            drawing->line = read_line_shape(*ev);
        } else if (l == "caption" && st) {
            auto cap = read_caption(*ev, reader);
            if (!cap) return std::unexpected(std::move(cap.error()));
            drawing->caption = std::move(*cap);
        } else if (l == "shapeComment" && st) {
            auto t = read_text_until_end(reader, "shapeComment");
            if (!t) return std::unexpected(std::move(t.error()));
            // The comment is stored as the description in the common attributes and not in the
            // drawing.
            c.description = std::move(*t);
        }
    }
}

// Builds the one shape type that OLE objects and charts share. For a chart, bin_id carries the
// shifted chart number and aspect is 0.
model::ShapeObject ole_shape(model::CommonObjAttr common, model::DrawingObjAttr drawing, int32_t ex, int32_t ey,
                            uint32_t bin_id, uint8_t aspect) {
    model::OleShape o;
    o.common = std::move(common);
    o.drawing = std::move(drawing);
    // Set after the drawing is moved in, so it replaces any control id the component had.
    o.drawing.component.ctrl_id = model::make_ctrl_id("$ole");
    o.extent_x = ex;
    o.extent_y = ey;
    o.bin_data_id = bin_id;
    o.object_kind = aspect;
    return model::ShapeObject{model::Box<model::OleShape>(std::move(o))};
}

}  // namespace

// Reads one equation, from its start tag up to its end tag. The script is gathered from text and
// reference events, everything else from attributes and child elements.
std::expected<Control, model::HwpxError> read_equation(const XmlEvent& start, XmlReader& reader) {
    model::Equation eq;
    eq.common = default_common();
    // These values stand for missing attributes, so they must be set before the attributes are
    // read.
    eq.version = "Equation Version 60";
    eq.font_name = "HYhwpEQ";
    eq.font_size = 1000;
    eq.baseline = 85;
    // An equation keeps no shape component; this takes those values so that the shared readers can
    // be used.
    model::ShapeComponent scratch;
    read_object_attrs(start, eq.common, scratch);
    // A lineMode other than LINE gives 0. A baseLine that is no number or does not fit 16 bits
    // gives 0, not the default of 85, which applies when the attribute is missing.
    for_each_attr(start, [&](const XmlAttr& a) {
        if (a.name == "font") eq.font_name = attr_string(a);
        else if (a.name == "version") eq.version = attr_string(a);
        else if (a.name == "lineMode") eq.attr = attr_string(a) == "LINE" ? 1 : 0;
        else if (a.name == "baseUnit") eq.font_size = attr_u32(a);
        else if (a.name == "baseLine") eq.baseline = parse_int<int16_t>(attr_string(a)).value_or(0);
        else if (a.name == "textColor") eq.color = attr_color(a);
    });
    bool pos_seen = false;
    // Limits the script to text inside the script element; line breaks and blanks between the
    // children are ignored.
    bool in_script = false;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("equation: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view l = ev->local_name();
        switch (ev->kind) {
            case XmlEventKind::Start:
            case XmlEventKind::Empty:
                if (ev->kind == XmlEventKind::Start && l == "shapeComment") {
                    auto t = read_text_until_end(reader, "shapeComment");
                    if (!t) return std::unexpected(std::move(t.error()));
                    eq.common.description = std::move(*t);
                } else if (ev->kind == XmlEventKind::Start && l == "caption") {
                    auto cap = read_caption(*ev, reader);
                    if (!cap) return std::unexpected(std::move(cap.error()));
                    eq.caption = std::move(*cap);
                } else if (l == "sz" || l == "pos" || l == "outMargin" || l == "offset" || l == "orgSz" ||
                           l == "curSz") {
                    apply_object_child(l, *ev, eq.common, scratch, pos_seen);
                } else if (ev->kind == XmlEventKind::Start && l == "script") {
                    // Set for a full start tag only. After a self-closed script no end tag would
                    // clear it, and later text would be added to the script.
                    in_script = true;
                }
                break;
            case XmlEventKind::End:
                if (l == "script") in_script = false;
                else if (l == "equation") return Control::make<ControlKind::Equation>(std::move(eq));
                break;
            case XmlEventKind::Text:
                // The script arrives in pieces that must be joined in order: a less-than sign
                // written as an entity splits the text into text, reference, text. A piece that is
                // not valid UTF-8 is left out whole.
                if (in_script && base::is_valid_utf8(ev->content)) eq.script.append(ev->content);
                break;
            case XmlEventKind::Ref:
                if (in_script) eq.script += resolve_entity_reference(ev->name);
                break;
            default: break;
        }
    }
    // Reached when the input ends before the equation does; what was read is still returned.
    return Control::make<ControlKind::Equation>(std::move(eq));
}

// On success this gives a control in each case. The optional is there so that read_switch can
// treat it like read_chart_object, which may give none.
std::expected<std::optional<Control>, model::HwpxError> read_ole_object(const XmlEvent& start, XmlReader& reader,
                                                                        bool has_children) {
    model::CommonObjAttr c = default_common();
    model::DrawingObjAttr d;
    // Used for each axis that no extent element sets.
    int32_t extent[2] = {7200, 7200};
    uint32_t bin_id = 0;
    uint8_t aspect = 0;
    read_embedded_head(start, c, &d);
    for_each_attr(start, [&](const XmlAttr& a) {
        if (a.name == "drawAspect") aspect = draw_aspect(attr_string(a));
        else if (a.name == "binaryItemIDRef") bin_id = static_cast<uint32_t>(digits_number(attr_string(a), 0xFFFFFFFF));
    });
    // A self-closed element must not enter the child loop, which would consume the elements after
    // it while looking for an end tag.
    if (has_children)
        if (auto r = read_shape_children(reader, c, "ole", extent, &d); !r) return std::unexpected(std::move(r.error()));
    return Control::make<ControlKind::Shape>(ole_shape(std::move(c), std::move(d), extent[0], extent[1], bin_id, aspect));
}

std::expected<std::optional<Control>, model::HwpxError> read_chart_object(const XmlEvent& start, XmlReader& reader,
                                                                          bool has_children) {
    model::CommonObjAttr c = default_common();
    model::DrawingObjAttr d;
    // 0 means that no chart is referenced.
    uint32_t number = 0;
    read_embedded_head(start, c, &d);
    for_each_attr(start, [&](const XmlAttr& a) {
        if (a.name == "chartIDRef") number = static_cast<uint32_t>(digits_number(attr_string(a), 0xFFFF));
    });
    // Children are read even if the number turns out to be 0, so that the reader stands behind the
    // element in either case. Of them just size, position and outer margins are kept, because
    // neither an extent nor a drawing is passed.
    if (has_children)
        if (auto r = read_shape_children(reader, c, "chart", nullptr, nullptr); !r)
            return std::unexpected(std::move(r.error()));
    // A chart without a number is not an error. The empty result lets read_switch fall back to an
    // OLE object.
    if (number == 0) return std::optional<Control>{};
    // Chart numbers are shifted by 60000 in bin_data_id, so chart 3 becomes 60003. Code that looks
    // the chart up has to use the same offset.
    return Control::make<ControlKind::Shape>(ole_shape(std::move(c), std::move(d), 7200, 7200, 60000 + number, 0));
}

// Picks one control from the alternatives of a switch: a chart if there is a usable one, otherwise
// an OLE object, whichever comes first in the text. Both are read to the end before the choice is
// made.
std::expected<std::optional<Control>, model::HwpxError> read_switch(XmlReader& reader) {
    std::optional<Control> chart, ole;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("switch: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End && l == "switch") break;
        // Elements that wrap the alternatives are passed over tag by tag, so a chart or ole is
        // found at whatever depth it stands.
        if (!ev->is_start_or_empty() || (l != "chart" && l != "ole")) continue;
        const bool st = ev->kind == XmlEventKind::Start;
        auto& slot = l == "chart" ? chart : ole;
        // The first usable object of each kind stays. A chart that gave no control leaves its slot
        // empty, so a later chart can still fill it.
        if (slot) {
            if (st)
                if (auto r = skip_element(reader); !r) return std::unexpected(std::move(r.error()));
            continue;
        }
        // st tells the reader whether there are children to consume.
        auto c = l == "chart" ? read_chart_object(*ev, reader, st) : read_ole_object(*ev, reader, st);
        if (!c) return std::unexpected(std::move(c.error()));
        slot = std::move(*c);
    }
    // If neither slot was filled, the result is empty and not an error.
    if (chart) return chart;
    return ole;
}

}  // namespace drel::hwpx
