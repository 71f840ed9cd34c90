#include "renderer/layout/render_tree_dump.h"

#include <cmath>
#include <type_traits>

#include <fmt/format.h>

#include "base/number_format.h"

namespace drel::layout {

namespace {

template <typename T>
std::string opt_index(const std::optional<T>& v) {
    if (!v) return "-";
    // Header, footer and note paragraphs carry wrapped "negative" indices.
    if constexpr (std::is_same_v<T, uint64_t>) {
        if (*v >= (uint64_t{1} << 63)) return fmt::format("{}", static_cast<int64_t>(*v));
    }
    return fmt::format("{}", *v);
}

std::string box_text(const BoundingBox& b) {
    return fmt::format("[{} {} {} {}]", dump_number(b.x), dump_number(b.y), dump_number(b.width),
                       dump_number(b.height));
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += fmt::format("\\x{:02x}", u);
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string source_text(const SourceLocation& s) {
    if (!s.section_index && !s.para_index && !s.control_index) return {};
    return fmt::format(" src={}/{}/{}", opt_index(s.section_index), opt_index(s.para_index),
                       opt_index(s.control_index));
}

std::string cell_path_text(const CellPath& p) {
    if (!p.entries) return {};
    std::string out = fmt::format(" cell={}", p.root_para_index);
    for (const auto& e : *p.entries)
        out += fmt::format(">{}.{}.{}", e.control_index, e.cell_index, e.para_index);
    return out;
}

std::string transform_text(const ShapeTransform& t) {
    if (t.is_identity()) return {};
    return fmt::format(" rot={}{}{}", dump_number(t.rotation), t.flip_h ? " flip_h" : "",
                       t.flip_v ? " flip_v" : "");
}

std::string shape_style_text(const ShapeStyle& s) {
    std::string out;
    if (s.fill_color) out += " fill=" + color_to_hex(*s.fill_color);
    if (s.stroke_color)
        out += fmt::format(" stroke={} w={}", color_to_hex(*s.stroke_color), dump_number(s.stroke_width));
    if (s.dash != 0) out += fmt::format(" dash={}", s.dash);
    if (s.opacity < 1.0) out += " opacity=" + dump_number(s.opacity);
    return out;
}

struct PayloadText {
    std::string operator()(const PageNode& p) const { return fmt::format(" page={}", p.page_index); }
    std::string operator()(const PageBackgroundNode& p) const {
        std::string out;
        if (p.fill_color) out += " fill=" + color_to_hex(*p.fill_color);
        if (p.gradient) out += " gradient";
        if (p.image) out += fmt::format(" image={}B mode={}", p.image->size(), p.image_fill_mode);
        return out;
    }
    std::string operator()(const MasterPageNode&) const { return {}; }
    std::string operator()(const HeaderNode&) const { return {}; }
    std::string operator()(const FooterNode&) const { return {}; }
    std::string operator()(const BodyNode& p) const {
        return p.clip ? " clip=" + box_text(*p.clip) : std::string();
    }
    std::string operator()(const ColumnNode& p) const { return fmt::format(" index={}", p.index); }
    std::string operator()(const FootnoteAreaNode&) const { return {}; }
    std::string operator()(const TextLineNode& p) const {
        return fmt::format(" sec={} para={} h={} base={}", opt_index(p.section_index),
                           opt_index(p.para_index), dump_number(p.line_height), dump_number(p.baseline));
    }
    std::string operator()(const TextRunNode& p) const {
        std::string out = fmt::format(" sec={} para={}", opt_index(p.section_index), opt_index(p.para_index));
        if (p.char_offset) out += fmt::format(" off={}", *p.char_offset);
        out += " base=" + dump_number(p.baseline);
        if (!p.style.font_family.empty()) out += fmt::format(" font={}", quoted(p.style.font_family));
        out += " size=" + dump_number(p.style.font_size);
        if (p.rotation != 0.0) out += " rot=" + dump_number(p.rotation);
        switch (p.marker.kind) {
            case TextRunMarker::Kind::None: break;
            case TextRunMarker::Kind::FieldStart: out += " marker=field-start"; break;
            case TextRunMarker::Kind::FieldEnd: out += " marker=field-end"; break;
            case TextRunMarker::Kind::ControlCode:
                out += fmt::format(" marker=control@{}", p.marker.char_position);
                break;
        }
        if (p.ends_paragraph) out += " para-end";
        if (p.ends_with_line_break) out += " line-break";
        out += cell_path_text(p.cell_path);
        out += fmt::format(" {}", quoted(p.text));
        return out;
    }
    std::string operator()(const TableNode& p) const {
        return fmt::format("{} rows={} cols={} bf={}", source_text(p.source), p.rows, p.cols, p.border_fill_id);
    }
    std::string operator()(const TableCellNode& p) const {
        return fmt::format(" cell={} r={} c={} span={}x{} bf={}{}", opt_index(p.cell_index), p.row, p.col,
                           p.row_span, p.col_span, p.border_fill_id, p.clip ? " clip" : "");
    }
    std::string operator()(const LineNode& p) const {
        std::string out = fmt::format(" ({} {})-({} {}) w={} color={}", dump_number(p.x1), dump_number(p.y1),
                                      dump_number(p.x2), dump_number(p.y2), dump_number(p.style.width),
                                      color_to_hex(p.style.color));
        if (p.style.dash != 0) out += fmt::format(" dash={}", p.style.dash);
        return out + source_text(p.source) + transform_text(p.transform);
    }
    std::string operator()(const RectangleNode& p) const {
        std::string out = shape_style_text(p.style);
        if (p.corner_radius != 0.0) out += " r=" + dump_number(p.corner_radius);
        if (p.gradient) out += " gradient";
        return out + source_text(p.source) + transform_text(p.transform);
    }
    std::string operator()(const EllipseNode& p) const {
        return shape_style_text(p.style) + (p.gradient ? " gradient" : "") + source_text(p.source) +
               transform_text(p.transform);
    }
    std::string operator()(const PathNode& p) const {
        return fmt::format("{} commands={}", shape_style_text(p.style), p.commands.size()) +
               source_text(p.source) + transform_text(p.transform);
    }
    std::string operator()(const ImageNode& p) const {
        std::string out = fmt::format(" bin={}", p.bin_data_id);
        out += p.data ? fmt::format(" data={}B", p.data->size()) : std::string(" no-data");
        if (p.fill_mode != 16) out += fmt::format(" mode={}", p.fill_mode);
        return out + source_text(p.source) + transform_text(p.transform);
    }
    std::string operator()(const GroupNode& p) const { return source_text(p.source); }
    std::string operator()(const TextBoxNode&) const { return {}; }
    std::string operator()(const EquationNode& p) const {
        return source_text(p.source) + " color=" + p.color_text + " size=" + dump_number(p.font_size);
    }
    std::string operator()(const FormObjectNode& p) const {
        return fmt::format(" type={} value={} src={}/{}/{} {}", p.form_type, p.value, p.section_index,
                           p.para_index, p.control_index, quoted(p.caption));
    }
    std::string operator()(const FootnoteMarkerNode& p) const {
        return fmt::format(" number={} size={} {}", p.number, dump_number(p.font_size), quoted(p.text));
    }
    std::string operator()(const PlaceholderNode& p) const { return fmt::format(" {}", quoted(p.label)); }
    std::string operator()(const RawSvgNode& p) const { return fmt::format(" svg={}B", p.svg.size()); }
};

void dump_into(std::string& out, const RenderNode& node, int depth) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += dump_render_node_line(node);
    out += '\n';
    for (const auto& child : node.children) dump_into(out, child, depth + 1);
}

}  // namespace

std::string dump_number(double v) {
    if (!std::isfinite(v)) return base::format_f64(v);
    std::string s = base::format_fixed(v, 2);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string dump_render_node_line(const RenderNode& node) {
    std::string out = fmt::format("#{} {} {}", node.id, render_node_kind_name(node.kind()), box_text(node.bbox));
    out += std::visit(PayloadText{}, node.payload);
    if (!node.visible) out += " hidden";
    return out;
}

std::string dump_render_node(const RenderNode& node) {
    std::string out;
    dump_into(out, node, 0);
    return out;
}

std::string dump_render_tree(const RenderTree& tree) {
    std::string out = dump_render_node(tree.root);
    for (const auto& [key, pos] : tree.inline_positions) {
        out += fmt::format("inline {}/{}/{}", key.section_index, key.para_index, key.control_index);
        for (const auto& step : key.cell_path) out += fmt::format(">{}.{}.{}", step[0], step[1], step[2]);
        out += fmt::format(" at ({} {})\n", dump_number(pos.x), dump_number(pos.y));
    }
    return out;
}

}  // namespace drel::layout
