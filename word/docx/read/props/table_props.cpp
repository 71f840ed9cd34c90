#include "docx/read/props/table_props.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "docx/drawing/pos_align.h"
#include "docx/read/props/borders.h"
#include "docx/read/props/value_readers.h"
#include "docx/record_ops.h"
#include "docx/styles/style_ids.h"
#include "docx/styles/theme_colors.h"
#include "docx/values.h"
#include "docx/vocabularies.h"

namespace tressel::docx {
namespace {

constexpr float kMaxTableOffset = 31'680.0f;
constexpr float kMaxDistance = 1584.0f;
constexpr size_t kMaxTableTextChars = 10'000;
constexpr uint32_t kDefaultLook = 0x04A0;

std::optional<float> twips(const XmlElement& e, std::string_view name, std::string_view missing) {
    return parse_length_pt(xml_attr(e, name).value_or(missing), 20);
}

// Fiftieths of a percent, or a percentage when written with its sign.
std::optional<float> percent(std::string_view text) {
    std::string_view t = trim_unicode_space(text);
    if (t.ends_with('%')) return parse_length_pt(t.substr(0, t.size() - 1), 1);
    return parse_length_pt(t, 50);
}

void read_table_shading(const ThemeContext& ctx, const XmlElement& shd, std::optional<doc::Rgb>& shading,
                        std::optional<doc::ShadingBinding>& binding, bool& nil) {
    nil = xml_attr(shd, "w:val") == "nil";
    shading = nil ? std::nullopt : read_theme_color_attrs(ctx, shd);
    binding = read_shading(ctx, shd);
}

// An unsigned 32-bit hexadecimal number with an optional "+".
std::optional<uint32_t> parse_hex_u32(std::string_view t) {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : t) {
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        v = v * 16 + d;
        if (v > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

doc::TableLook table_look_from_bits(uint32_t bits) {
    doc::TableLook look;
    look.header_row = bits & 0x0020;
    look.total_row = bits & 0x0040;
    look.first_column = bits & 0x0080;
    look.last_column = bits & 0x0100;
    look.banded_rows = !(bits & 0x0200);
    look.banded_columns = !(bits & 0x0400);
    return look;
}

doc::TableLook read_table_look(const XmlElement& e) {
    const auto val = xml_attr(e, "w:val");
    doc::TableLook look = table_look_from_bits((val ? parse_hex_u32(*val) : std::nullopt).value_or(kDefaultLook));
    auto flag = [&e](std::string_view name, bool& field, bool invert) {
        const auto v = xml_attr(e, name);
        if (!v) return;
        const bool on = !(*v == "false" || *v == "off" || *v == "0");
        field = invert ? !on : on;
    };
    flag("w:firstRow", look.header_row, false);
    flag("w:lastRow", look.total_row, false);
    flag("w:firstColumn", look.first_column, false);
    flag("w:lastColumn", look.last_column, false);
    flag("w:noHBand", look.banded_rows, true);
    flag("w:noVBand", look.banded_columns, true);
    return look;
}

doc::TableFloat read_table_float(const XmlElement& e) {
    doc::TableFloat f;
    const std::string_view h = xml_attr(e, "w:horzAnchor").value_or("");
    f.h_rel = h == "margin" ? doc::RelativeFrom::Margin : h == "page" ? doc::RelativeFrom::Page : doc::RelativeFrom::Column;
    const auto v = xml_attr(e, "w:vertAnchor");
    f.v_rel = !v || *v == "margin" ? doc::RelativeFrom::Margin
              : *v == "page"       ? doc::RelativeFrom::Page
                                   : doc::RelativeFrom::Paragraph;
    f.x = std::clamp(xml_attr_length(e, "w:tblpX").value_or(0.0f), -kMaxTableOffset, kMaxTableOffset);
    f.y = std::clamp(xml_attr_length(e, "w:tblpY").value_or(0.0f), -kMaxTableOffset, kMaxTableOffset);
    if (const auto a = xml_attr(e, "w:tblpXSpec")) f.h_align = parse_pos_align(*a);
    if (const auto a = xml_attr(e, "w:tblpYSpec")) f.v_align = parse_pos_align(*a);
    const std::string_view sides[] = {"w:leftFromText", "w:topFromText", "w:rightFromText", "w:bottomFromText"};
    for (size_t i = 0; i < 4; ++i) f.dist[i] = std::clamp(xml_attr_length(e, sides[i]).value_or(0.0f), 0.0f, kMaxDistance);
    f.overlap = true;
    return f;
}

std::optional<std::string> table_text(const XmlElement& e) {
    const auto v = xml_attr(e, "w:val");
    if (!v) return std::nullopt;
    return std::string(first_chars(*v, kMaxTableTextChars));
}

// `w:wBefore`, `w:wAfter`: points of a dxa width, never negative.
std::optional<float> row_edge_width(const XmlElement& e) {
    const auto type = xml_attr(e, "w:type");
    if (type && *type != "dxa") return std::nullopt;
    const auto w = xml_attr_length(e, "w:w");
    if (!w || *w < 0) return std::nullopt;
    return std::min(*w, kMaxLengthPt);
}

uint32_t grid_count(const XmlElement& e) {
    return static_cast<uint32_t>(std::clamp<int64_t>(xml_attr_int(e, "w:val").value_or(0), 0, kMaxGridSpan));
}

}  // namespace

std::optional<doc::CellSpacing> read_table_width(const XmlElement& e) {
    const std::string_view type = xml_attr(e, "w:type").value_or("dxa");
    const std::string_view w = xml_attr(e, "w:w").value_or("0");
    if (type == "nil") return doc::CellSpacingNil{};
    if (type == "auto") return doc::CellSpacingAuto{};
    if (type == "pct") {
        const auto v = percent(w);
        if (!v) return std::nullopt;
        return doc::CellSpacingPercent{std::clamp(*v, 0.0f, 1000.0f)};
    }
    if (type == "dxa") {
        const auto v = parse_length_pt(w, 20);
        if (!v) return std::nullopt;
        return doc::CellSpacingPoints{std::max(*v, 0.0f)};
    }
    return std::nullopt;
}

std::pair<bool, uint8_t> margin_side_mask(const XmlElement& margins) {
    uint8_t mask = 0;
    for (const XmlNode& n : margins.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name;
        if (name == "w:top") mask |= 1;
        else if (name == "w:left" || name == "w:start") mask |= 2;
        else if (name == "w:bottom") mask |= 4;
        else if (name == "w:right" || name == "w:end") mask |= 8;
    }
    return {mask != 15, mask};
}

doc::TableProps read_table_properties(const ThemeContext& ctx, const XmlElement& tbl_pr) {
    doc::TableProps p;
    p.look = table_look_from_bits(kDefaultLook);
    std::optional<bool> overlap;
    for (const XmlNode& n : tbl_pr.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name;
        if (name == "w:tblStyle") {
            const auto v = xml_attr(*c, "w:val");
            if (v && !v->empty()) p.style = map_style_id(ctx, *v);
            else p.style.reset();
        } else if (name == "w:tblW") {
            const std::string_view type = xml_attr(*c, "w:type").value_or("dxa");
            if (type == "auto" || type == "nil") continue;
            if (type == "pct") {
                const auto v = percent(xml_attr(*c, "w:w").value_or("0"));
                p.width_pct = v && *v > 0 ? std::optional<float>(std::min(*v, 1000.0f)) : std::nullopt;
            } else {
                const auto v = twips(*c, "w:w", "0");
                p.width = v && *v > 0 ? v : std::nullopt;
            }
        } else if (name == "w:jc") {
            const auto v = xml_attr(*c, "w:val");
            p.align = v ? std::optional(parse_paragraph_alignment(*v)) : std::nullopt;
        } else if (name == "w:tblInd") {
            p.indent = xml_attr_length(*c, "w:w");
        } else if (name == "w:tblCellSpacing") {
            p.cell_spacing = read_table_width(*c);
        } else if (name == "w:tblBorders") {
            p.borders = read_borders(*c);
        } else if (name == "w:tblCellMar") {
            p.cell_margins = read_cell_margins(*c);
            const auto [partial, mask] = margin_side_mask(*c);
            p.cell_margins_mask = partial ? std::optional<uint8_t>(mask) : std::nullopt;
        } else if (name == "w:tblLayout") {
            p.fixed = xml_attr(*c, "w:type") == "fixed";
        } else if (name == "w:bidiVisual") {
            p.bidi_visual = read_on_off(*c);
        } else if (name == "w:shd") {
            read_table_shading(ctx, *c, p.shading, p.shading_binding, p.shading_nil);
        } else if (name == "w:tblCaption") {
            p.caption = table_text(*c);
        } else if (name == "w:tblDescription") {
            p.description = table_text(*c);
        } else if (name == "w:tblLook") {
            p.look = read_table_look(*c);
        } else if (name == "w:tblpPr") {
            p.float_ = read_table_float(*c);
        } else if (name == "w:tblOverlap") {
            const auto v = xml_attr(*c, "w:val");
            overlap = v == "overlap" ? std::optional(true) : v == "never" ? std::optional(false) : std::nullopt;
        }
    }
    // The overlap applies whether it comes before or after the position.
    if (p.float_) {
        if (overlap) p.float_->overlap = *overlap;
    } else {
        p.inline_overlap = overlap;
    }
    return p;
}

doc::RowProps read_row_properties(const XmlElement& tr_pr) {
    doc::RowProps p;
    for (const XmlNode& n : tr_pr.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name;
        if (name == "w:jc") {
            const auto v = xml_attr(*c, "w:val");
            const bool known = v && (*v == "start" || *v == "end" || *v == "left" || *v == "right" || *v == "center");
            p.justification = known ? std::optional<std::string>(*v) : std::nullopt;
        } else if (name == "w:cnfStyle") {
            p.conditional_style = read_cnf_style(*c);
        } else if (name == "w:trHeight") {
            const auto h = xml_attr_length(*c, "w:val");
            p.height = h ? std::optional(std::fabs(*h)) : std::nullopt;
            const std::string_view rule = xml_attr(*c, "w:hRule").value_or("");
            p.height_rule = drel::base::ascii_iequals(rule, "auto")    ? doc::HeightRule::Auto
                            : drel::base::ascii_iequals(rule, "exact") ? doc::HeightRule::Exact
                                                                       : doc::HeightRule::AtLeast;
        } else if (name == "w:tblHeader") {
            p.header = read_on_off(*c);
        } else if (name == "w:cantSplit") {
            p.cant_split = read_on_off(*c);
        } else if (name == "w:gridBefore") {
            p.grid_before = grid_count(*c);
        } else if (name == "w:gridAfter") {
            p.grid_after = grid_count(*c);
        } else if (name == "w:wBefore") {
            p.w_before = row_edge_width(*c);
        } else if (name == "w:wAfter") {
            p.w_after = row_edge_width(*c);
        } else if (name == "w:tblCellSpacing") {
            p.cell_spacing = read_table_width(*c);
        }
    }
    return p;
}

CellPropsRead read_cell_properties(const ThemeContext& ctx, const XmlElement& tc_pr) {
    CellPropsRead out;
    doc::CellProps& p = out.props;
    for (const XmlNode& n : tc_pr.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name;
        if (name == "w:tcW") {
            const std::string_view type = xml_attr(*c, "w:type").value_or("dxa");
            if (type == "dxa") {
                const auto v = xml_attr_length(*c, "w:w");
                p.width = v && *v > 0 ? v : std::nullopt;
            } else if (type == "pct") {
                const auto v = percent(xml_attr(*c, "w:w").value_or("0"));
                p.width_pct = v && *v > 0 ? std::optional<float>(std::min(*v, 100.0f)) : std::nullopt;
            }
        } else if (name == "w:gridSpan") {
            p.span = static_cast<uint32_t>(std::clamp<int64_t>(xml_attr_int(*c, "w:val").value_or(1), 1, kMaxGridSpan));
        } else if (name == "w:vMerge") {
            p.vmerge = xml_attr(*c, "w:val") == "restart" ? doc::VMerge::Restart : doc::VMerge::Continue;
        } else if (name == "w:hMerge") {
            out.continues_horizontal_merge = xml_attr(*c, "w:val") != "restart";
        } else if (name == "w:vAlign") {
            const auto v = xml_attr(*c, "w:val");
            p.valign = v == "center" ? doc::CellVAlign::Center : v == "bottom" ? doc::CellVAlign::Bottom : doc::CellVAlign::Top;
        } else if (name == "w:noWrap") {
            p.no_wrap = read_on_off(*c);
        } else if (name == "w:hideMark") {
            p.hide_mark = read_on_off(*c);
        } else if (name == "w:tcFitText") {
            p.fit_text = read_on_off(*c);
        } else if (name == "w:tcBorders") {
            p.borders = read_borders(*c);
        } else if (name == "w:tcMar") {
            p.margins = read_cell_margins(*c);
            const auto [partial, mask] = margin_side_mask(*c);
            p.margins_mask = partial ? std::optional<uint8_t>(mask) : std::nullopt;
        } else if (name == "w:shd") {
            read_table_shading(ctx, *c, p.shading, p.shading_binding, p.shading_nil);
        } else if (name == "w:cnfStyle") {
            p.conditional_style = read_cnf_style(*c);
        } else if (name == "w:textDirection") {
            const std::string_view v = xml_attr(*c, "w:val").value_or("");
            p.text_direction = text_direction_flow(v);
            p.text_direction_binding = valid_text_direction(p.text_direction, v);
            p.text_direction_set = v == "lrTb";
        }
    }
    return out;
}

}  // namespace tressel::docx
