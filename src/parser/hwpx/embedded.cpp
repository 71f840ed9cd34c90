// Equations, OLE objects, charts and hp:switch alternatives.
#include <algorithm>
#include "base/utf.h"
#include "parser/hwpx/section_readers.h"

namespace drel::hwpx {
namespace {

using model::Control;
using model::ControlKind;

uint8_t draw_aspect(std::string_view s) {
    if (s == "ICON") return 1;
    if (s == "THUMBNAIL") return 2;
    if (s == "DOCPRINT") return 3;
    return 0;
}

void read_embedded_common(const XmlAttr& a, model::CommonObjAttr& c) {
    if (a.name == "instid") c.instance_id = attr_u32(a);
    else if (a.name == "zOrder") c.z_order = attr_i32(a);
    else if (a.name == "textWrap") c.text_wrap = parse_text_wrap(attr_string(a));
}

std::expected<void, model::HwpxError> read_shape_children(XmlReader& reader, model::CommonObjAttr& c,
                                                          std::string_view context, int32_t* extent) {
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("shape_children: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) return {};
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (l == context) return {};
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        if (l == "sz") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "width") c.width = attr_u32(a);
                else if (a.name == "height") c.height = attr_u32(a);
            });
        } else if (l == "pos") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "treatAsChar") {
                    c.treat_as_char = attr_bool(a);
                } else if (a.name == "vertOffset") {
                    c.vertical_offset = static_cast<int32_t>(attr_u32(a));
                } else if (a.name == "horzOffset") {
                    c.horizontal_offset = static_cast<int32_t>(attr_u32(a));
                }
            });
            // Relations and alignments use the shared vocabulary.
            model::CommonObjAttr probe = c;
            model::ShapeComponent scratch;
            bool seen = false;
            apply_object_child("pos", *ev, probe, scratch, seen);
            c.vert_rel_to = probe.vert_rel_to;
            c.horz_rel_to = probe.horz_rel_to;
            c.vert_align = probe.vert_align;
            c.horz_align = probe.horz_align;
        } else if (l == "extent") {
            if (!extent) continue;
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "x") extent[0] = attr_i32(a);
                else if (a.name == "y") extent[1] = attr_i32(a);
            });
        } else if (l == "outMargin") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                auto v = static_cast<uint16_t>(static_cast<uint32_t>(attr_i32(a)) & 0xFFFF);
                if (a.name == "left") c.margins[0] = v;
                else if (a.name == "right") c.margins[1] = v;
                else if (a.name == "top") c.margins[2] = v;
                else if (a.name == "bottom") c.margins[3] = v;
            });
        }
    }
}

model::ShapeObject ole_shape(model::CommonObjAttr common, int32_t ex, int32_t ey, uint32_t bin_id, uint8_t aspect) {
    model::OleShape o;
    o.common = std::move(common);
    o.drawing.component.ctrl_id = model::make_ctrl_id("$ole");
    o.drawing.instance_id = o.common.instance_id;
    o.extent_x = ex;
    o.extent_y = ey;
    o.bin_data_id = bin_id;
    o.object_kind = aspect;
    return model::ShapeObject{model::Box<model::OleShape>(std::move(o))};
}

}  // namespace

std::expected<Control, model::HwpxError> read_equation(const XmlEvent& start, XmlReader& reader) {
    model::Equation eq;
    eq.common = default_common();
    eq.version = "Equation Version 60";
    eq.font_name = "HYhwpEQ";
    eq.font_size = 1000;
    eq.baseline = 85;
    model::ShapeComponent scratch;
    read_object_attrs(start, eq.common, scratch);
    for_each_attr(start, [&](const XmlAttr& a) {
        if (a.name == "font") eq.font_name = attr_string(a);
        else if (a.name == "version") eq.version = attr_string(a);
        else if (a.name == "lineMode") eq.attr = attr_string(a) == "LINE" ? 1 : 0;
        else if (a.name == "baseUnit") eq.font_size = attr_u32(a);
        else if (a.name == "baseLine") eq.baseline = parse_int<int16_t>(attr_string(a)).value_or(0);
        else if (a.name == "textColor") eq.color = attr_color(a);
    });
    bool pos_seen = false;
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
                } else if (l == "sz" || l == "pos" || l == "outMargin" || l == "offset" || l == "orgSz" ||
                           l == "curSz") {
                    apply_object_child(l, *ev, eq.common, scratch, pos_seen);
                } else if (ev->kind == XmlEventKind::Start && l == "script") {
                    in_script = true;
                }
                break;
            case XmlEventKind::End:
                if (l == "script") in_script = false;
                else if (l == "equation") return Control::make<ControlKind::Equation>(std::move(eq));
                break;
            case XmlEventKind::Text:
                if (in_script && base::is_valid_utf8(ev->content)) eq.script.append(ev->content);
                break;
            case XmlEventKind::Ref:
                if (in_script) eq.script += resolve_entity_reference(ev->name);
                break;
            default: break;
        }
    }
    return Control::make<ControlKind::Equation>(std::move(eq));
}

std::expected<std::optional<Control>, model::HwpxError> read_ole_object(const XmlEvent& start, XmlReader& reader,
                                                                        bool has_children) {
    model::CommonObjAttr c = default_common();
    int32_t extent[2] = {7200, 7200};
    uint32_t bin_id = 0;
    uint8_t aspect = 0;
    for_each_attr(start, [&](const XmlAttr& a) {
        read_embedded_common(a, c);
        if (a.name == "drawAspect") aspect = draw_aspect(attr_string(a));
        else if (a.name == "binaryItemIDRef") bin_id = static_cast<uint32_t>(digits_number(attr_string(a), 0xFFFFFFFF));
    });
    if (has_children)
        if (auto r = read_shape_children(reader, c, "ole", extent); !r) return std::unexpected(std::move(r.error()));
    return Control::make<ControlKind::Shape>(ole_shape(std::move(c), extent[0], extent[1], bin_id, aspect));
}

std::expected<std::optional<Control>, model::HwpxError> read_chart_object(const XmlEvent& start, XmlReader& reader,
                                                                          bool has_children) {
    model::CommonObjAttr c = default_common();
    uint32_t number = 0;
    for_each_attr(start, [&](const XmlAttr& a) {
        read_embedded_common(a, c);
        if (a.name == "chartIDRef") number = static_cast<uint32_t>(digits_number(attr_string(a), 0xFFFF));
    });
    if (has_children)
        if (auto r = read_shape_children(reader, c, "chart", nullptr); !r) return std::unexpected(std::move(r.error()));
    if (number == 0) return std::optional<Control>{};
    return Control::make<ControlKind::Shape>(ole_shape(std::move(c), 7200, 7200, 60000 + number, 0));
}

std::expected<std::optional<Control>, model::HwpxError> read_switch(XmlReader& reader) {
    std::optional<Control> chart, ole;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("switch: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End && l == "switch") break;
        if (!ev->is_start_or_empty() || (l != "chart" && l != "ole")) continue;
        const bool st = ev->kind == XmlEventKind::Start;
        auto& slot = l == "chart" ? chart : ole;
        if (slot) {
            if (st)
                if (auto r = skip_element(reader); !r) return std::unexpected(std::move(r.error()));
            continue;
        }
        auto c = l == "chart" ? read_chart_object(*ev, reader, st) : read_ole_object(*ev, reader, st);
        if (!c) return std::unexpected(std::move(c.error()));
        slot = std::move(*c);
    }
    if (chart) return chart;
    return ole;
}

}  // namespace drel::hwpx
