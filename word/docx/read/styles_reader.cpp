// The styles part: document defaults, latent styles and every `w:style`.
#include <string>

#include "docx/read/package_readers.h"
#include "docx/read/props/paragraph_props.h"
#include "docx/read/props/run_props.h"
#include "docx/read/props/table_props.h"
#include "docx/read/props/value_readers.h"
#include "docx/styles/builtin_styles.h"
#include "docx/styles/overlays.h"
#include "docx/styles/table_style_props.h"
#include "docx/xml_write.h"

namespace tressel::docx {
namespace {

// Serialised latent styles of exactly this many bytes are still stored; one byte more and they are
// left out of the sheet.
constexpr size_t kMaxLatentStylesBytes = 1'048'576;
constexpr uint32_t kMaxBandSize = 1000;

// Copies the value into an owned string, so a style built from it does not depend on the element
// tree staying alive.
std::optional<std::string> child_val(const XmlElement& e, std::string_view name) {
    const auto v = xml_child_val(e, name);
    if (!v) return std::nullopt;
    return std::string(*v);
}

// A missing attribute counts as off, and the match is exact: "1", "true" and "on" are on, while
// "True" is off.
bool attr_on(const XmlElement& e, std::string_view name) {
    const auto v = xml_attr(e, name);
    return v && (*v == "1" || *v == "true" || *v == "on");
}

// A missing child is off; for one that is present, read_on_off decides, so an element that
// switches the property off is respected.
bool child_on(const XmlElement& e, std::string_view name) {
    const XmlElement* c = xml_find_child(e, name);
    return c && read_on_off(*c);
}

// A missing, unreadable or negative size gives none, while 0 is kept as 0. The cap is applied in
// 64 bits before the cast, so 5000 becomes 1000 and a huge value cannot wrap round to a small one.
std::optional<uint32_t> band_size(const XmlElement& tbl_pr, std::string_view name) {
    const XmlElement* c = xml_find_child(tbl_pr, name);
    if (!c) return std::nullopt;
    const auto v = xml_attr_int(*c, "w:val");
    if (!v || *v < 0) return std::nullopt;
    return static_cast<uint32_t>(std::min<int64_t>(*v, kMaxBandSize));
}

// The cell and row parts of a table style or of one conditional format.
TableConditionProps read_condition(const ThemeContext& ctx, const XmlElement& e) {
    // Starts empty and fills a member only when its element is present, which lets the caller tell
    // a format that sets something from one that does not.
    TableConditionProps out;
    if (const XmlElement* rpr = xml_find_child(e, "w:rPr")) out.run_props = read_run_properties(ctx, *rpr);
    // Of the paragraph properties only the alignment is carried over; the rest of what was read is
    // discarded here.
    if (const XmlElement* ppr = xml_find_child(e, "w:pPr")) out.align = read_paragraph_properties(ctx, *ppr).para.align;
    if (const XmlElement* tbl = xml_find_child(e, "w:tblPr"))
        if (const XmlElement* sp = xml_find_child(*tbl, "w:tblCellSpacing")) out.cell_spacing = read_table_width(*sp);
    // Row spacing has its own member, so it does not overwrite the spacing taken from `w:tblPr`.
    if (const XmlElement* tr = xml_find_child(e, "w:trPr"))
        if (const XmlElement* sp = xml_find_child(*tr, "w:tblCellSpacing")) out.row_cell_spacing = read_table_width(*sp);
    if (const XmlElement* tc = xml_find_child(e, "w:tcPr")) {
        const CellPropsRead cell = read_cell_properties(ctx, *tc);
        out.borders = cell.props.borders;
        out.shading = cell.props.shading;
        out.shading_binding = cell.props.shading_binding;
        out.fit_text = cell.props.fit_text;
        out.valign = cell.props.valign;
    }
    return out;
}

// Needs the style's own run and paragraph properties to be in `s` already, because a whole-table
// format is laid over them. The table part is built in a local and moved into the style at the
// end.
void read_table_style(const ThemeContext& ctx, const XmlElement& e, WordStyle& s) {
    TableStyleProps t;
    if (const XmlElement* tbl = xml_find_child(e, "w:tblPr")) {
        const doc::TableProps props = read_table_properties(ctx, *tbl);
        t.whole_table_borders = props.borders;
        t.cell_margins = props.cell_margins;
        t.cell_spacing = props.cell_spacing;
        t.whole_table_shading = props.shading;
        t.row_band_size = band_size(*tbl, "w:tblStyleRowBandSize");
        t.col_band_size = band_size(*tbl, "w:tblStyleColBandSize");
    }
    if (const XmlElement* tr = xml_find_child(e, "w:trPr"))
        if (const XmlElement* sp = xml_find_child(*tr, "w:tblCellSpacing")) t.row_cell_spacing = read_table_width(*sp);
    if (const XmlElement* tc = xml_find_child(e, "w:tcPr")) {
        const CellPropsRead cell = read_cell_properties(ctx, *tc);
        t.fit_text = cell.props.fit_text;
        // Cell shading replaces the shading read from `w:tblPr`, but only when the cell properties
        // give one; otherwise the table's stays.
        if (cell.props.shading) t.whole_table_shading = cell.props.shading;
    }
    for (const XmlNode& n : e.children) {
        const XmlElement* c = n.element();
        if (!c || c->name != "w:tblStylePr") continue;
        // A missing type is parsed as an empty string. The index is checked against the count
        // before it is cast, so no value outside the known conditions reaches the code below.
        const uint8_t index = parse_table_style_condition(xml_attr(*c, "w:type").value_or(""));
        if (index >= kTableConditionCount) continue;
        const auto condition = static_cast<TableStyleCondition>(index);
        TableConditionProps format = read_condition(ctx, *c);
        if (condition == TableStyleCondition::WholeTable) {
            // The whole-table format lies over the style itself.
            overlay_char_props(s.run.edit(), format.run_props);
            // Each of these replaces the style's value only when the format gives one. For
            // example, a format with borders but no shading changes the borders and leaves the
            // shading read above.
            if (format.align) s.para.edit().align = format.align;
            if (format.borders) t.whole_table_borders = format.borders;
            if (format.shading) t.whole_table_shading = format.shading;
            // What was just merged into the style is cleared, so it is not held a second time as a
            // condition. Whatever remains, such as the vertical alignment or the cell spacing, is
            // stored under WholeTable if it is not empty. The clearing has to follow the merging,
            // or the values would be lost.
            format.run_props = {};
            format.align.reset();
            format.borders.reset();
            format.shading.reset();
            if (!is_empty_table_condition(format)) t.conditions[condition] = std::move(format);
            continue;
        }
        store_table_style_condition(t, condition, std::move(format));
    }
    s.table = std::move(t);
}

// The order matters towards the end: the kind, the paragraph properties and the run properties are
// all set before the table part is read, which depends on them.
WordStyle read_style(const ThemeContext& ctx, const XmlElement& e) {
    WordStyle s;
    s.id = std::string(xml_attr(e, "w:styleId").value_or(""));
    s.name = child_val(e, "w:name").value_or("");
    // A missing type means a paragraph style, and an unknown one ends there too through the last
    // branch below.
    const std::string_view type = xml_attr(e, "w:type").value_or("paragraph");
    s.kind = type == "character"   ? StyleKind::CharacterStyle
             : type == "table"     ? StyleKind::TableStyle
             : type == "numbering" ? StyleKind::NumberingStyle
                                   : StyleKind::ParagraphStyle;
    s.is_default = attr_on(e, "w:default");
    // Derived by negation: a style that does not declare itself custom counts as built in,
    // whatever its name or id.
    s.built_in = !attr_on(e, "w:customStyle");
    s.based_on = child_val(e, "w:basedOn");
    s.next = child_val(e, "w:next");
    s.link = child_val(e, "w:link");
    s.q_format = child_on(e, "w:qFormat");
    s.semi_hidden = child_on(e, "w:semiHidden");
    s.locked = child_on(e, "w:locked");
    // The range is checked on the wide integer before narrowing: 4294967295 is accepted, while -1
    // and 4294967296 leave the priority at its default.
    if (const XmlElement* p = xml_find_child(e, "w:uiPriority"))
        if (const auto v = xml_attr_int(*p, "w:val"); v && *v >= 0 && *v <= UINT32_MAX) s.ui_priority = static_cast<uint32_t>(*v);
    if (const XmlElement* ppr = xml_find_child(e, "w:pPr")) {
        ParagraphPropsRead read = read_paragraph_properties(ctx, *ppr);
        s.para = std::move(read.para);
    }
    if (const XmlElement* rpr = xml_find_child(e, "w:rPr")) s.run = read_run_properties(ctx, *rpr);
    if (s.kind == StyleKind::TableStyle) read_table_style(ctx, e, s);
    return s;
}

}  // namespace

// Builds the whole sheet from the root's children, which may come in any order, since each kind of
// child fills its own part of the sheet.
WordStyleSheet read_styles_root(const ThemeContext& ctx, const XmlElement& root) {
    WordStyleSheet sheet = empty_style_sheet();
    sheet.fallback_font = "Times New Roman";
    // Turned on only when the loop meets a `w:pPrDefault`, so the sheet records whether the
    // document gave paragraph defaults at all.
    sheet.has_para_default = false;
    size_t count = 0;
    // A first pass counts the styles so that room for them is reserved once, before any is
    // appended.
    for (const XmlNode& n : root.children)
        if (const XmlElement* e = n.element(); e && e->name == "w:style") ++count;
    sheet.reserve(count);
    for (const XmlNode& n : root.children) {
        const XmlElement* e = n.element();
        if (!e) continue;
        if (e->name == "w:docDefaults") {
            if (const XmlElement* r = xml_find_child(*e, "w:rPrDefault"))
                if (const XmlElement* rpr = xml_find_child(*r, "w:rPr")) sheet.default_run = read_run_properties(ctx, *rpr);
            if (const XmlElement* p = xml_find_child(*e, "w:pPrDefault")) {
                // Set before looking for `w:pPr`, so an empty `w:pPrDefault` still counts as given
                // and leaves default_para as it was.
                sheet.has_para_default = true;
                if (const XmlElement* ppr = xml_find_child(*p, "w:pPr"))
                    sheet.default_para = read_paragraph_properties(ctx, *ppr).para;
            }
        } else if (e->name == "w:latentStyles") {
            // Kept as XML text rather than as modelled values. If it cannot be written out or is
            // over the limit, the sheet's text stays as it was.
            auto xml = xml_outer_xml_with_namespaces(*e);
            if (xml && xml->size() <= kMaxLatentStylesBytes) sheet.latent_styles_xml = std::move(*xml);
        } else if (e->name == "w:style") {
            sheet.append(read_style(ctx, *e));
        }
    }
    // Has to come after the loop, when every style of the part is in the sheet.
    complete_quick_styles(sheet);
    return sheet;
}

// Uses state.theme as it stands at the call, so the theme context has to be filled first. Each
// early return leaves doc.styles untouched.
void read_styles(ReadState& state, doc::WordDocument& doc) {
    const Relationship* rel = find_relationship_of_kind(state.main_rels, "styles");
    if (!rel) {
        state.warn("styles missing");
        return;
    }
    // Recorded before the part is opened, so it counts as modelled even when its root turns out to
    // be unreadable or of another kind.
    state.modelled_parts.insert(rel->target);
    const auto root = read_part_root(state, rel->target);
    if (!root) return;
    if (root->name != "w:styles") {
        state.warn(rel->target + ": not a styles part: " + root->name.str());
        return;
    }
    doc.styles = read_styles_root(state.theme, *root);
}

}  // namespace tressel::docx
