#include "docx/read/props/section_props.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "docx/read/props/borders.h"
#include "docx/read/props/value_readers.h"
#include "docx/values.h"
#include "docx/vocabularies.h"
#include "word/doc/drawing_values.h"

namespace tressel::docx {
namespace {

constexpr float kMinPageSide = 36.0f;
constexpr float kMaxGridPitch = 1584.0f;
constexpr float kDefaultGridPitch = 18.0f;
constexpr int64_t kMaxCharSpace = 6'488'064;

bool is_off_word(std::string_view v) { return v == "false" || v == "off" || v == "0"; }

void read_page_size(const XmlElement& e, doc::SectionProps& p) {
    if (const auto w = xml_attr_length(e, "w:w"); w && *w >= kMinPageSide) p.page_w = *w;
    if (const auto h = xml_attr_length(e, "w:h"); h && *h >= kMinPageSide) p.page_h = *h;
    const auto orient = xml_attr(e, "w:orient");
    p.landscape = orient ? *orient == "landscape" : p.page_h < p.page_w;
}

void read_page_margins(const XmlElement& e, doc::SectionProps& p) {
    const std::pair<std::string_view, float doc::SectionProps::*> fields[] = {
        {"w:top", &doc::SectionProps::margin_top},       {"w:bottom", &doc::SectionProps::margin_bottom},
        {"w:left", &doc::SectionProps::margin_left},     {"w:right", &doc::SectionProps::margin_right},
        {"w:header", &doc::SectionProps::header},        {"w:footer", &doc::SectionProps::footer},
        {"w:gutter", &doc::SectionProps::gutter}};
    for (const auto& [name, field] : fields) {
        if (const auto v = xml_attr_length(e, name)) p.*field = std::fabs(*v);
        p.*field = std::min(p.*field, std::max(p.page_w, p.page_h));
    }
}

doc::Columns read_columns(const XmlElement& e) {
    doc::Columns c;
    const auto num = xml_attr_int(e, "w:num");
    c.count = static_cast<uint32_t>(num ? std::clamp<int64_t>(*num, 1, kMaxColumns) : 1);
    const auto space = xml_attr_length(e, "w:space");
    c.space = space ? std::max(*space, 0.0f) : 36.0f;
    const auto sep = xml_attr(e, "w:sep");
    c.separator = sep && !is_off_word(*sep);
    if (const auto equal = xml_attr(e, "w:equalWidth"); equal && is_off_word(*equal)) {
        c.widths = read_column_widths(e);
        if (!c.widths.empty()) c.count = static_cast<uint32_t>(c.widths.size());
    }
    return c;
}

void read_page_numbering(const XmlElement& e, doc::SectionProps& p) {
    const auto start = xml_attr_int(e, "w:start");
    p.page_num_start = start ? std::optional(static_cast<uint32_t>(std::clamp<int64_t>(*start, 0, UINT32_MAX)))
                             : std::nullopt;
    if (const auto fmt = xml_attr(e, "w:fmt")) p.page_num_format = doc::parse_num_fmt(*fmt);
    p.page_num_set = p.page_num_format == doc::NumFmt::Decimal && !p.page_num_start;
}

doc::LineNumbering read_line_numbering(const XmlElement& e) {
    doc::LineNumbering l;
    const auto by = xml_attr_int(e, "w:countBy");
    l.count_by = static_cast<uint32_t>(by ? std::clamp<int64_t>(*by, 1, 100) : 1);
    const auto start = xml_attr_int(e, "w:start");
    l.start = static_cast<uint32_t>(start ? std::clamp<int64_t>(*start, 0, 32'767) + 1 : 1);
    l.distance = std::max(xml_attr_length(e, "w:distance").value_or(0.0f), 0.0f);
    const std::string_view restart = xml_attr(e, "w:restart").value_or("");
    l.restart = restart == "newSection"   ? doc::LineNumberRestart::Section
                : restart == "continuous" ? doc::LineNumberRestart::Continuous
                                          : doc::LineNumberRestart::Page;
    return l;
}

doc::DocGrid read_doc_grid(const XmlElement& e) {
    doc::DocGrid g;
    if (const auto type = xml_attr(e, "w:type")) g.kind = doc::parse_doc_grid_type(*type).value_or(doc::DocGridType::Default);
    const auto pitch = xml_attr_length(e, "w:linePitch");
    g.line_pitch = pitch && *pitch > 0 ? std::min(*pitch, kMaxGridPitch) : kDefaultGridPitch;
    g.char_space = static_cast<int32_t>(std::clamp<int64_t>(xml_attr_int(e, "w:charSpace").value_or(0), -kMaxCharSpace, kMaxCharSpace));
    return g;
}

}  // namespace

doc::SectionProps default_section_properties() {
    doc::SectionProps p;
    p.page_w = 612;
    p.page_h = 792;
    p.margin_top = p.margin_bottom = p.margin_left = p.margin_right = 72;
    p.header = p.footer = 36;
    p.gutter = 0;
    p.columns.count = 1;
    p.columns.space = 36;
    return p;
}

std::vector<doc::PointF> read_column_widths(const XmlElement& cols) {
    std::vector<doc::PointF> out;
    for (const XmlNode& n : cols.children) {
        const XmlElement* c = n.element();
        if (!c || c->name != "w:col") continue;
        if (out.size() == kMaxColumns) break;
        auto positive = [c](std::string_view name) {
            const auto v = xml_attr_length(*c, name);
            return v && *v > 0 ? *v : 0.0f;
        };
        out.emplace_back(positive("w:w"), positive("w:space"));
    }
    return out;
}

doc::NoteProps read_note_properties(const XmlElement& e, bool read_num_fmt) {
    doc::NoteProps p;
    if (const XmlElement* pos = xml_find_child(e, "w:pos")) {
        const std::string_view v = xml_attr(*pos, "w:val").value_or("");
        if (v == "pageBottom") p.pos = doc::NotePosition::PageBottom;
        else if (v == "beneathText") p.pos = doc::NotePosition::BeneathText;
        else if (v == "sectEnd") p.pos = doc::NotePosition::SectEnd;
        else if (v == "docEnd") p.pos = doc::NotePosition::DocEnd;
    }
    if (read_num_fmt)
        if (const XmlElement* fmt = xml_find_child(e, "w:numFmt"))
            if (const auto v = xml_attr(*fmt, "w:val")) p.num_fmt = doc::parse_num_fmt(*v);
    if (const XmlElement* start = xml_find_child(e, "w:numStart"))
        if (const auto v = xml_attr_int(*start, "w:val"))
            p.num_start = static_cast<uint32_t>(std::clamp<int64_t>(*v, 1, 32'767));
    if (const XmlElement* restart = xml_find_child(e, "w:numRestart")) {
        const std::string_view v = xml_attr(*restart, "w:val").value_or("");
        if (v == "continuous") p.num_restart = doc::NoteNumRestart::Continuous;
        else if (v == "eachSect") p.num_restart = doc::NoteNumRestart::EachSect;
        else if (v == "eachPage") p.num_restart = doc::NoteNumRestart::EachPage;
    }
    return p;
}

SectionPropsRead read_section_properties(const XmlElement& sect_pr) {
    SectionPropsRead out;
    out.props = default_section_properties();
    doc::SectionProps& p = out.props;
    for (const XmlNode& n : sect_pr.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name;
        if (name == "w:type") {
            const std::string_view v = xml_attr(*c, "w:val").value_or("");
            p.start = v == "continuous" ? doc::SectionStart::Continuous
                      : v == "evenPage" ? doc::SectionStart::EvenPage
                      : v == "oddPage"  ? doc::SectionStart::OddPage
                      : v == "nextColumn" ? doc::SectionStart::NextColumn
                                          : doc::SectionStart::NextPage;
        } else if (name == "w:pgSz") {
            read_page_size(*c, p);
        } else if (name == "w:pgMar") {
            read_page_margins(*c, p);
        } else if (name == "w:cols") {
            p.columns = read_columns(*c);
        } else if (name == "w:titlePg") {
            p.title_page = read_on_off(*c);
        } else if (name == "w:bidi") {
            p.rtl = read_on_off(*c);
        } else if (name == "w:formProt") {
            p.form_prot = read_on_off(*c);
        } else if (name == "w:vAlign") {
            const std::string_view v = xml_attr(*c, "w:val").value_or("");
            p.valign = v == "center" ? doc::SectionVAlign::Center
                       : v == "both" ? doc::SectionVAlign::Justify
                       : v == "bottom" ? doc::SectionVAlign::Bottom
                                       : doc::SectionVAlign::Top;
        } else if (name == "w:pgNumType") {
            read_page_numbering(*c, p);
        } else if (name == "w:lnNumType") {
            p.line_numbers = read_line_numbering(*c);
        } else if (name == "w:pgBorders") {
            p.page_borders = read_borders(*c);
            auto known = [&](const char* attr, std::initializer_list<std::string_view> values) {
                std::optional<std::string> out;
                if (auto v = xml_attr(*c, attr); v && std::ranges::find(values, *v) != values.end())
                    out = std::string(*v);
                return out;
            };
            // Measured from the text is what an absent attribute means.
            p.page_borders_offset_from = known("w:offsetFrom", {"page"});
            p.page_borders_display = known("w:display", {"allPages", "firstPage", "notFirstPage"});
            p.page_borders_z_order = known("w:zOrder", {"front", "back"});
        } else if (name == "w:textDirection") {
            const std::string_view v = xml_attr(*c, "w:val").value_or("");
            p.text_direction = text_direction_flow(v);
            p.text_direction_set = v == "lrTb";
        } else if (name == "w:docGrid") {
            p.doc_grid = read_doc_grid(*c);
        } else if (name == "w:footnotePr") {
            p.footnote_pr = read_note_properties(*c, true);
        } else if (name == "w:endnotePr") {
            p.endnote_pr = read_note_properties(*c, true);
        } else if (name == "w:headerReference" || name == "w:footerReference") {
            const auto id = xml_attr(*c, "r:id");
            if (!id) continue;
            out.refs.push_back(HeaderFooterRef{std::string(xml_attr(*c, "w:type").value_or("default")),
                                               std::string(*id), name == "w:footerReference"});
        }
    }
    return out;
}

}  // namespace tressel::docx
