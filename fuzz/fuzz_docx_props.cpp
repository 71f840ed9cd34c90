// The property readers of the word library on arbitrary XML: every
// paragraph, run, table, row, cell, section and note property element, border, border set, shading,
// cell-margin, run-colour, solid-fill and content control element of the tree goes to its
// reader, bindings are written back and read again, and the read values
// must stay within their ranges.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "docx/read/props/borders.h"
#include "docx/read/props/content_control.h"
#include "docx/read/props/paragraph_props.h"
#include "docx/read/props/run_props.h"
#include "docx/read/props/section_props.h"
#include "docx/read/props/table_props.h"
#include "docx/styles/theme_colors.h"
#include "docx/text_filters.h"
#include "docx/xml.h"
#include "docx/xml_write.h"

using namespace tressel;
using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

// Built once and never changed, so the result for an input doesn't depend on the inputs run before
// it. Some values are empty on purpose of coverage, such as the id for "Heading1" and the "Jpan"
// font, so that lookups can also hit an entry without text.
static const ThemeContext& context() {
    static const ThemeContext ctx = [] {
        ThemeContext c;
        // Gives each slot its own colour, so that a lookup in the wrong slot shows: slot 3 is (60,
        // 252, 3). The largest red value is 11 * 20 = 220, which still fits a byte.
        for (uint8_t i = 0; i < 12; ++i) c.theme_colors.push_back(doc::Rgb{uint8_t(i * 20), uint8_t(255 - i), i});
        // Swaps 0 with 1, 2 with 3 and 10 with 11, so a mapped lookup differs from a direct one in
        // those slots. All values stay below 12, the size of the colour list.
        c.color_mapping = std::array<uint8_t, 12>{1, 0, 3, 2, 4, 5, 6, 7, 8, 9, 11, 10};
        c.style_ids = {{"a", "b"}, {"Heading1", ""}};
        c.major_fonts = {"Major", "MajorCs", {{"Arab", "MajorArab"}, {"Jpan", ""}}};
        c.minor_fonts = {"Minor", "", {{"Hebr", "MinorHebr"}}};
        c.major_east_asian = "MajorEa";
        // The major fonts have an entry for this script and the minor fonts have none, so both a
        // hit and a miss can occur.
        c.complex_script_tag = "Arab";
        return c;
    }();
    return ctx;
}

// Written as positive range tests so that NaN fails too, since each comparison with it is false.
static void check_border(const doc::Border& b) {
    check(b.width >= 0.0f && b.width <= kMaxBorderWidth);
    check(b.space >= 0.0f && b.space <= kMaxBorderSpace);
}

// An absent value passes, both bounds are inclusive and a NaN fails.
static bool within(const std::optional<float>& v, float lo, float hi) { return !v || (*v >= lo && *v <= hi); }

static void check_run(const doc::CharProps& p) {
    check(within(p.size, 1, 1638) && within(p.size_cs, 1, 1638) && within(p.kern, 0, 1638));
    // 1584 points are 22 inches, or 31,680 twentieths of a point; the same limit returns for
    // indents, frames and margins.
    check(within(p.position, -1584, 1584) && within(p.spacing, -1584, 1584) && within(p.scale, 1, 600));
    // An empty string is never a valid value here or for the fonts below; a missing setting must
    // be an absent optional.
    for (const auto* lang : {&p.lang, &p.lang_ea, &p.lang_bidi}) check(!*lang || (!(*lang)->empty() && (*lang)->size() <= 63));
    for (const auto* font : {&p.font, &p.font_hansi, &p.font_cs, &p.font_ea})
        check(!*font || (!(*font)->empty() && (*font)->size() <= 255) || **font == "Times New Roman");
    if (p.border) check_border(*p.border);
    // Revision data, links and symbol fonts must not come out of this reader, so a change that
    // starts to fill one of them stops here.
    check(!p.fmt_change && !p.ins && !p.del && !p.link && !p.sym_font);
    // A layout equal to the default has to be dropped, so presence alone tells that something was
    // set.
    check(!p.east_asian_layout || !(*p.east_asian_layout == doc::EastAsianLayout{}));
}

static void check_paragraph(const ParagraphPropsRead& r) {
    const doc::ParaProps& p = r.para;
    check(within(p.space_before, 0, 14400) && within(p.space_after, 0, 14400));
    if (p.line_spacing) {
        const bool multiple = p.line_spacing->rule == doc::LineSpacing::Rule::Multiple;
        // The unit depends on the rule: a multiple is a factor of the line height, anything else
        // is in points. A value of 200 is therefore fine as points but fails as a multiple, and a
        // multiple can't be zero.
        check(p.line_spacing->value >= (multiple ? 0.06f : 0.0f) && p.line_spacing->value <= (multiple ? 132.0f : 14400.0f));
    }
    // Level 9 is allowed on top of the nine heading levels 0 to 8, as it stands for body text;
    // list levels below stop at 8.
    check(!p.outline_level || *p.outline_level <= 9);
    check(!p.numbering || p.numbering->level <= 8);
    check(!p.tabs || p.tabs->size() <= 64);
    check(!p.drop_cap || (*p.drop_cap >= 1 && *p.drop_cap <= 10));
    check(within(p.drop_cap_distance, 0, 1584));
    check(within(p.indent_left_chars, -1584, 1584) && within(p.indent_first_chars, -1584, 1584));
    if (p.frame) {
        check(within(p.frame->w, 0, 1584) && within(p.frame->h, 0, 1584));
        // Positions may be negative, unlike the frame's size and its distances to the text.
        check(within(p.frame->x, -1584, 1584) && within(p.frame->y, -1584, 1584));
        check(within(p.frame->h_space, 0, 1584) && within(p.frame->v_space, 0, 1584));
    }
    check(!p.fmt_change && !p.num_change && !p.drop_cap_font);
    // The paragraph mark carries run properties of its own and is held to the same limits as a
    // run.
    check_run(r.mark);
}

// Shared by tables and rows. Only points and percentages have a range; an alternative that is
// neither passes unchecked.
static bool spacing_ok(const std::optional<doc::CellSpacing>& s) {
    if (!s) return true;
    if (const auto* p = std::get_if<doc::CellSpacingPoints>(&*s)) return p->value >= 0 && p->value <= 14400;
    if (const auto* p = std::get_if<doc::CellSpacingPercent>(&*s)) return p->value >= 0 && p->value <= 1000;
    return true;
}

static void check_table(const doc::TableProps& t) {
    // Zero is refused here and for the percentage, so a table without a usable width must have no
    // width at all.
    check(!t.width || (*t.width > 0 && *t.width <= 14400));
    check(!t.width_pct || (*t.width_pct > 0 && *t.width_pct <= 1000));
    check(spacing_ok(t.cell_spacing));
    // A mask may record only a partial set: 15 would have all four low bits set and must not be
    // stored.
    check(!t.cell_margins_mask || *t.cell_margins_mask < 15);
    check(!t.caption || t.caption->size() <= 40'000);
    // Shading switched off and a shading value exclude each other.
    check(!(t.shading_nil && t.shading));
    if (t.float_) {
        for (float d : t.float_->dist) check(d >= 0 && d <= 1584);
        // The inline overlap setting belongs to tables that don't float, so it must not be set
        // beside a float position.
        check(!t.inline_overlap);
    }
    check(!t.fmt_change);
}

static void check_section(const SectionPropsRead& r) {
    const doc::SectionProps& s = r.props;
    check(s.page_w >= 36 && s.page_h >= 36);
    // The longer side limits all seven distances, whichever edge they belong to: on a page of 612
    // by 792 points, a left margin of 700 passes. Negative margins must already be gone after
    // reading.
    const float cap = std::max(s.page_w, s.page_h);
    for (float m : {s.margin_top, s.margin_bottom, s.margin_left, s.margin_right, s.header, s.footer, s.gutter})
        check(m >= 0 && m <= cap);
    // The width list may be shorter than the column count, or empty; only its own maximum is
    // checked.
    check(s.columns.count >= 1 && s.columns.count <= 45 && s.columns.widths.size() <= 45 && s.columns.space >= 0);
    if (s.line_numbers) check(s.line_numbers->count_by >= 1 && s.line_numbers->count_by <= 100 &&
                              s.line_numbers->start >= 1 && s.line_numbers->start <= 32768);
    if (s.doc_grid) check(s.doc_grid->line_pitch > 0 && s.doc_grid->line_pitch <= 1584);
    for (const doc::NoteProps* n : {&s.footnote_pr, &s.endnote_pr})
        check(!n->num_start || (*n->num_start >= 1 && *n->num_start <= 32767));
    // Header and footer references need the relationships of the part, and the reader gets only
    // the element, so both sets must still be at their defaults.
    check(s.headers == doc::HeaderSet{} && s.footers == doc::HeaderSet{} && !s.fmt_change);
}

// Tests that cleaning is a fixed point: text that was already filtered and cut to the cap must
// come through a second pass unchanged.
static bool clean_text(const std::string& t) {
    return sanitize_printable_text(t, kContentControlTextCap) == t;
}

static void check_control(const doc::ContentControl& c) {
    check(clean_text(c.tag) && clean_text(c.title) && clean_text(c.placeholder));
    // These fields must be left empty by the property reader. visit() passes true as the second
    // argument, and block has to come back set.
    check(c.placeholder_text.empty() && c.end_pr_xml.empty() && !c.run_props && c.block);
    size_t kept = 0;
    for (const std::string& x : c.extra) {
        check(!x.empty());
        kept += x.size();
    }
    // The cap applies to all kept pieces together, not to each one.
    check(kept <= kContentControlExtraCap);
    const auto items_ok = [](const std::vector<doc::ListItem>& items) {
        if (items.size() > kContentControlMaxListItems) return false;
        return std::all_of(items.begin(), items.end(),
                           [](const doc::ListItem& i) { return clean_text(i.display) && clean_text(i.value); });
    };
    if (const auto* box = std::get_if<doc::cc::CheckBox>(&c.kind)) {
        // Surrogates are not characters on their own, and U+FFFC is barred because paragraph text
        // uses it to mark the place of an object.
        for (char32_t ch : {box->checked_char, box->unchecked_char})
            check(ch >= 0x20 && ch <= 0x10FFFF && ch != 0xFFFC && !(ch >= 0xD800 && ch <= 0xDFFF));
        check(clean_text(box->checked_font) && clean_text(box->unchecked_font));
    }
    if (const auto* list = std::get_if<doc::cc::ComboBox>(&c.kind)) check(items_ok(list->items));
    if (const auto* list = std::get_if<doc::cc::DropDown>(&c.kind)) check(items_ok(list->items));
    // Kept markup reads back on its own once its prefixes are declared.
    for (const std::string* x : {&c.rpr_xml}) {
        // The fragment uses prefixes declared on the root of its old document, so it can't be
        // parsed alone; the wrapper supplies the declarations.
        if (x->empty()) continue;
        std::string wrapped = "<kept";
        write_xml_attributes(wrapped, root_namespace_attrs());
        wrapped += ">" + *x + "</kept>";
        check(read_xml_limited(wrapped).has_value());
    }
}

// Calls readers by element name, and several of them on every element regardless of name. The
// depth limit bounds the recursion.
static void visit(const XmlElement& e, size_t depth) {
    if (depth > kXmlMaxWalkDepth) return;
    const std::string_view local = xml_local_name(e.name);
    // Compares the name without its prefix, so any element ending in "Borders" counts, whereas the
    // property elements below must carry the "w:" prefix.
    if (local.ends_with("Borders") || local == "pBdr" || local == "pgBdr") {
        const doc::Borders b = read_borders(e);
        for (auto side : {&doc::Borders::top, &doc::Borders::left, &doc::Borders::bottom, &doc::Borders::right,
                          &doc::Borders::between, &doc::Borders::inside_v, &doc::Borders::diagonal_down,
                          &doc::Borders::diagonal_up})
            if (b.*side) check_border(*(b.*side));
    }
    // Runs on every element, so one that is no border at all must still give a border within the
    // limits.
    check_border(read_border(e));
    if (e.name == "w:pPr") check_paragraph(read_paragraph_properties(context(), e));
    if (e.name == "w:rPr") check_run(read_run_properties(context(), e));
    if (e.name == "w:tblPr" || e.name == "w:tblPrEx") check_table(read_table_properties(context(), e));
    if (e.name == "w:trPr") {
        const doc::RowProps r = read_row_properties(e);
        // Exceptions come from w:tblPrEx, a sibling of w:trPr, so this reader must leave them
        // unset.
        check(r.grid_before <= 63 && r.grid_after <= 63 && spacing_ok(r.cell_spacing) && !r.exceptions);
        check(!r.height || *r.height >= 0);
    }
    if (e.name == "w:tcPr") {
        const doc::CellProps c = read_cell_properties(context(), e).props;
        // A cell covers at least one column even without a span in the markup. Its percentage
        // stops at 100, while a table's may go up to 1000.
        check(c.span >= 1 && c.span <= 63 && (!c.width_pct || (*c.width_pct > 0 && *c.width_pct <= 100)));
        check(!c.width || *c.width > 0);
    }
    if (e.name == "w:sectPr") check_section(read_section_properties(e));
    if (e.name == "w:sdtPr") check_control(read_content_control(&e, true));
    if (e.name == "w:footnotePr" || e.name == "w:endnotePr") (void)read_note_properties(e, true);
    if (local == "shd") {
        // The visible colour stored with the binding must be the one the theme lookup gives for
        // the same attributes, so the two paths can't drift apart.
        const auto binding = read_shading(context(), e);
        if (binding) check(binding->visible == read_theme_color_attrs(context(), e));
    }
    for (float m : read_cell_margins(e)) check(m >= 0.0f && m <= 1584.0f);
    (void)resolve_theme_color(context(), e, "w:themeColor", "w:themeTint", "w:themeShade");
    if (auto binding = read_run_color_binding(e, std::nullopt)) {
        doc::CharProps run;
        run.color_binding = *binding;
        std::string out;
        check(write_run_color(out, run));
        // Offset 8 is just after "<w:color", so the declaration lands between the element name and
        // its attributes. If the writer put anything before that tag, this position would be
        // wrong.
        out.insert(8, " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");
        auto again = read_xml_limited(out);
        check(again.has_value());
        check(read_run_color_binding(*again, std::nullopt) == binding);
    }
    const doc::Rgb fill{1, 2, 3};
    // The scheme colour is written with the same fill it was read with, and only the success of
    // the write is checked; nothing is read back.
    if (auto scheme = read_scheme_color(e, fill)) {
        std::string out;
        check(write_scheme_color(out, &*scheme, fill, 1.0f));
    }
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) visit(*c, depth + 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs above 1 MiB are skipped, because several readers run on each element and large trees
    // would slow the fuzzing down.
    if (size == 0 || size > (1u << 20)) return 0;
    auto root = read_xml_limited(std::string_view(reinterpret_cast<const char*>(data), size));
    if (root) visit(*root, 0);
    return 0;
}
