/*
 * Builds the built-in styles from a constant table and merges the quick styles among them into an
 * existing sheet. Each row holds plain values; style_of turns it into a WordStyle, either member
 * by member through para_of, run_of and table_of or through one of the two public constructors.
 * build_default_styles sets the document defaults and converts the rows in table order.
 * add_builtin_quick_styles builds that sheet afresh as a source to copy from, and leaves the
 * formatting of styles already present alone. An unset value stays distinct from zero on the way,
 * so a style can inherit what it does not set.
 */
#include "docx/styles/builtin_styles.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "base/ascii.h"

// The rows below name only the members they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tressel::docx {

namespace {

using doc::Justification;
using doc::RunVertAlign;
using doc::UnderlineStyle;

// Colours as 0xRRGGBB; kAuto is a border in the automatic colour.
constexpr uint32_t kAuto = 0xFF000000;

// An empty optional leaves the property to the base style or the document defaults, while 0
// overrides them. Heading8 sets 0 before and after; Subtitle sets nothing here and so keeps the
// inherited spacing.
struct ParaRow {
    std::optional<float> indent_left, indent_right, space_before, space_after, line_multiple;
    std::optional<Justification> align;
    std::optional<bool> contextual_spacing, keep_next, keep_lines;
    std::optional<uint8_t> outline_level;
    bool header_tabs = false;                  // centre tab at 234, right tab at 468
    std::optional<uint32_t> top_bottom_border;  // single, 0.5 wide, space 10
};

// An empty font means unset, like an empty optional. A colour of 0 would be black, not unset.
struct RunRow {
    std::string_view font;
    std::optional<float> size, spacing, kern;
    std::optional<uint32_t> color;
    std::optional<bool> bold, italic, small_caps;
    std::optional<UnderlineStyle> underline;
    std::optional<RunVertAlign> vert_align;
};

// six_sides wins when four_sides is set as well. A false bold flag means "not set" and does not
// turn bold off.
struct TableRow {
    std::optional<uint32_t> six_sides;   // top, left, bottom, right, between, inside
    std::optional<uint32_t> four_sides;  // top, left, bottom, right
    std::optional<uint32_t> first_row_color;
    bool first_row_bold = false;
    bool first_col_bold = false;
    std::optional<uint32_t> first_row_shading, band1_horz_shading, last_row_top_border;
    // Left empty in the Maker::Table rows, for which builtin_table_style fills in 1.
    std::optional<uint32_t> row_band_size;
};

// How a row is built: as written, or by one of the two style constructors.
enum class Maker : uint8_t { Plain, Character, Table };

// The table fills these members by position, so their order is part of its format: swapping the
// two flags, or two of the string views, would still compile and give styles the wrong values.
// What counts depends on maker. Character reads id, name, ui_priority, q_format and run; Table
// reads id, name and table; Plain reads the rest too, though table only for a table style.
struct StyleRow {
    std::string_view id, name;
    StyleKind kind = StyleKind::ParagraphStyle;
    Maker maker = Maker::Plain;
    std::string_view based_on, next, link;  // empty: unset
    // Empty for TableNormal and for the Maker::Table rows; the latter get 60 from their
    // constructor.
    std::optional<uint32_t> ui_priority;
    bool q_format = false;
    bool semi_hidden = false;
    ParaRow para{};
    RunRow run{};
    TableRow table{};
};

constexpr StyleKind P = StyleKind::ParagraphStyle;
constexpr StyleKind Ch = StyleKind::CharacterStyle;
constexpr StyleKind T = StyleKind::TableStyle;
constexpr uint32_t kHeading = 0x0F4761;
// Both values are spelled out to override the document defaults of 8 after and 1.15 line spacing.
constexpr ParaRow kSingleSpaced{.space_after = 0, .line_multiple = 1};

// The level counts from 0, so Heading1 passes 0 and Heading9 passes 8. TOCHeading is based on
// Heading1 and sets 9 in its own row, which replaces the inherited 0.
constexpr ParaRow heading_para(float before, float after, uint8_t level) {
    return {.space_before = before, .space_after = after, .keep_next = true, .keep_lines = true, .outline_level = level};
}
// The rows step the indent by 12 per level, from 0 for TOC1 to 96 for TOC9. Line spacing is not
// set here and stays inherited.
constexpr ParaRow toc_para(float indent) { return {.indent_left = indent, .space_after = 5}; }
// The tint colours both the borders and the first horizontal band, while the accent fills the
// first row behind white bold text. The blue table passes 0x156082 as accent and 0xC1E4F5 as tint.
constexpr TableRow grid_table4(uint32_t accent, uint32_t tint) {
    return {.six_sides = tint, .first_row_color = 0xFFFFFF, .first_row_bold = true, .first_col_bold = true,
            .first_row_shading = accent, .band1_horz_shading = tint};
}
// Uses four_sides, so the table gets an outline without inner lines. The accent also fills the
// first row and draws the line above the last one; there is no banding and no bold first column.
constexpr TableRow list_table3(uint32_t accent) {
    return {.four_sides = accent, .first_row_color = 0xFFFFFF, .first_row_bold = true, .first_row_shading = accent,
            .last_row_top_border = accent};
}

// The built-in styles in their order. "–" in the accent table names is U+2013.
constexpr std::array<StyleRow, 54> kStyles{{
    {"Normal", "Normal", P, Maker::Plain, {}, {}, {}, 0, true},
    {"DefaultParagraphFont", "Default Paragraph Font", Ch, Maker::Plain, {}, {}, {}, 1, false, true},
    {"NoSpacing", "No Spacing", P, Maker::Plain, "Normal", {}, {}, 1, true, false, kSingleSpaced},
    {"Heading1", "Heading 1", P, Maker::Plain, "Normal", "Normal", "Heading1Char", 10, true, false,
     heading_para(18, 4, 0), {.font = "Aptos Display", .size = 20, .color = kHeading}},
    {"Heading2", "Heading 2", P, Maker::Plain, "Normal", "Normal", "Heading2Char", 11, true, false,
     heading_para(8, 4, 1), {.font = "Aptos Display", .size = 16, .color = kHeading}},
    {"Heading3", "Heading 3", P, Maker::Plain, "Normal", "Normal", "Heading3Char", 12, true, false,
     heading_para(8, 4, 2), {.font = "Aptos", .size = 14, .color = kHeading}},
    {"Heading4", "Heading 4", P, Maker::Plain, "Normal", "Normal", "Heading4Char", 13, false, false,
     heading_para(4, 2, 3), {.font = "Aptos", .size = 12, .color = kHeading, .italic = true}},
    {"Heading5", "Heading 5", P, Maker::Plain, "Normal", "Normal", "Heading5Char", 14, false, false,
     heading_para(4, 2, 4), {.font = "Aptos", .size = 12, .color = kHeading}},
    {"Heading6", "Heading 6", P, Maker::Plain, "Normal", "Normal", "Heading6Char", 15, false, false,
     heading_para(2, 0, 5), {.font = "Aptos", .size = 12, .color = 0x595959, .italic = true}},
    {"Heading7", "Heading 7", P, Maker::Plain, "Normal", "Normal", "Heading7Char", 16, false, false,
     heading_para(2, 0, 6), {.font = "Aptos", .size = 12, .color = 0x595959}},
    {"Heading8", "Heading 8", P, Maker::Plain, "Normal", "Normal", "Heading8Char", 17, false, false,
     heading_para(0, 0, 7), {.font = "Aptos", .size = 12, .color = 0x272727, .italic = true}},
    {"Heading9", "Heading 9", P, Maker::Plain, "Normal", "Normal", "Heading9Char", 18, false, false,
     heading_para(0, 0, 8), {.font = "Aptos", .size = 12, .color = 0x272727}},
    {"Title", "Title", P, Maker::Plain, "Normal", "Normal", {}, 10, true, false,
     {.space_after = 4, .line_multiple = 1, .contextual_spacing = true},
     {.font = "Aptos Display", .size = 28, .spacing = -0.5f, .kern = 14}},
    {"Subtitle", "Subtitle", P, Maker::Plain, "Normal", "Normal", {}, 11, true, false, {},
     {.size = 14, .spacing = 0.75f, .color = 0x595959}},
    {"SubtleEmphasis", "Subtle Emphasis", Ch, Maker::Character, {}, {}, {}, 19, true, false, {},
     {.color = 0x404040, .italic = true}},
    {"Emphasis", "Emphasis", Ch, Maker::Character, {}, {}, {}, 20, true, false, {}, {.italic = true}},
    {"IntenseEmphasis", "Intense Emphasis", Ch, Maker::Character, {}, {}, {}, 21, true, false, {},
     {.color = kHeading, .italic = true}},
    {"Strong", "Strong", Ch, Maker::Character, {}, {}, {}, 22, true, false, {}, {.bold = true}},
    {"Quote", "Quote", P, Maker::Plain, "Normal", "Normal", {}, 29, true, false,
     {.space_before = 8, .align = Justification::Center}, {.color = 0x404040, .italic = true}},
    {"IntenseQuote", "Intense Quote", P, Maker::Plain, "Normal", "Normal", {}, 30, true, false,
     {.indent_left = 43.2f, .indent_right = 43.2f, .space_before = 18, .space_after = 18,
      .align = Justification::Center, .top_bottom_border = kHeading},
     {.color = kHeading, .italic = true}},
    {"SubtleReference", "Subtle Reference", Ch, Maker::Character, {}, {}, {}, 31, true, false, {},
     {.color = 0x5A5A5A, .small_caps = true}},
    {"IntenseReference", "Intense Reference", Ch, Maker::Character, {}, {}, {}, 32, true, false, {},
     {.spacing = 0.25f, .color = kHeading, .bold = true, .small_caps = true}},
    {"BookTitle", "Book Title", Ch, Maker::Character, {}, {}, {}, 33, true, false, {},
     {.spacing = 0.25f, .bold = true, .italic = true}},
    {"ListParagraph", "List Paragraph", P, Maker::Plain, "Normal", {}, {}, 34, true, false,
     {.indent_left = 36, .contextual_spacing = true}},
    {"Hyperlink", "Hyperlink", Ch, Maker::Character, {}, {}, {}, 99, false, false, {},
     {.color = 0x467886, .underline = UnderlineStyle::Single}},
    {"Caption", "Caption", P, Maker::Plain, "Normal", "Normal", {}, 35, false, false,
     {.space_after = 10, .line_multiple = 1}, {.size = 9, .color = 0x0E2841, .italic = true}},
    {"Header", "Header", P, Maker::Plain, "Normal", {}, {}, 99, false, false,
     {.space_after = 0, .line_multiple = 1, .header_tabs = true}},
    {"Footer", "Footer", P, Maker::Plain, "Normal", {}, {}, 99, false, false,
     {.space_after = 0, .line_multiple = 1, .header_tabs = true}},
    {"FootnoteText", "Footnote Text", P, Maker::Plain, "Normal", {}, {}, 99, false, false, kSingleSpaced,
     {.size = 10}},
    {"FootnoteReference", "Footnote Reference", Ch, Maker::Character, {}, {}, {}, 99, false, false, {},
     {.vert_align = RunVertAlign::Superscript}},
    {"EndnoteText", "Endnote Text", P, Maker::Plain, "Normal", {}, {}, 99, false, false, kSingleSpaced,
     {.size = 10}},
    {"EndnoteReference", "Endnote Reference", Ch, Maker::Character, {}, {}, {}, 99, false, false, {},
     {.vert_align = RunVertAlign::Superscript}},
    {"TOCHeading", "TOC Heading", P, Maker::Plain, "Heading1", "Normal", {}, 39, false, false,
     {.space_before = 12, .outline_level = 9}},
    {"TOC1", "TOC 1", P, Maker::Plain, "Normal", "Normal", {}, 39, false, false, toc_para(0)},
    {"TOC2", "TOC 2", P, Maker::Plain, "Normal", "Normal", {}, 39, false, false, toc_para(12)},
    {"TOC3", "TOC 3", P, Maker::Plain, "Normal", "Normal", {}, 39, false, false, toc_para(24)},
    {"TOC4", "TOC 4", P, Maker::Plain, "Normal", "Normal", {}, 39, false, false, toc_para(36)},
    {"TOC5", "TOC 5", P, Maker::Plain, "Normal", "Normal", {}, 39, false, false, toc_para(48)},
    {"TOC6", "TOC 6", P, Maker::Plain, "Normal", "Normal", {}, 39, false, false, toc_para(60)},
    {"TOC7", "TOC 7", P, Maker::Plain, "Normal", "Normal", {}, 39, false, false, toc_para(72)},
    {"TOC8", "TOC 8", P, Maker::Plain, "Normal", "Normal", {}, 39, false, false, toc_para(84)},
    {"TOC9", "TOC 9", P, Maker::Plain, "Normal", "Normal", {}, 39, false, false, toc_para(96)},
    {"TableGrid", "Table Grid", T, Maker::Plain, {}, {}, {}, 59, false, false, kSingleSpaced, {},
     {.six_sides = kAuto, .row_band_size = 1}},
    {"TableNormal", "Normal Table", T, Maker::Plain, {}, {}, {}, std::nullopt, false, true, {}, {},
     {.row_band_size = 1}},
    {"PlainTable1", "Plain Table 1", T, Maker::Table, {}, {}, {}, {}, false, false, {}, {},
     {.six_sides = 0xBFBFBF, .first_row_bold = true, .first_col_bold = true, .band1_horz_shading = 0xF2F2F2}},
    {"GridTable1Light", "Grid Table 1 Light", T, Maker::Table, {}, {}, {}, {}, false, false, {}, {},
     {.six_sides = 0x999999, .first_row_bold = true, .first_col_bold = true}},
    {"GridTable4AccentBlue", "Grid Table 4 \u2013 Blue", T, Maker::Table, {}, {}, {}, {}, false, false, {}, {},
     grid_table4(0x156082, 0xC1E4F5)},
    {"ListTable3AccentBlue", "List Table 3 \u2013 Blue", T, Maker::Table, {}, {}, {}, {}, false, false, {}, {},
     list_table3(0x156082)},
    {"GridTable4AccentOrange", "Grid Table 4 \u2013 Orange", T, Maker::Table, {}, {}, {}, {}, false, false, {}, {},
     grid_table4(0xE97132, 0xFBE2D5)},
    {"ListTable3AccentOrange", "List Table 3 \u2013 Orange", T, Maker::Table, {}, {}, {}, {}, false, false, {}, {},
     list_table3(0xE97132)},
    {"GridTable4AccentGreen", "Grid Table 4 \u2013 Green", T, Maker::Table, {}, {}, {}, {}, false, false, {}, {},
     grid_table4(0x196B24, 0xC1F0C8)},
    {"ListTable3AccentGreen", "List Table 3 \u2013 Green", T, Maker::Table, {}, {}, {}, {}, false, false, {}, {},
     list_table3(0x196B24)},
    {"GridTable4AccentPurple", "Grid Table 4 \u2013 Purple", T, Maker::Table, {}, {}, {}, {}, false, false, {}, {},
     grid_table4(0x712E8D, 0xE5D2EE)},
    {"ListTable3AccentPurple", "List Table 3 \u2013 Purple", T, Maker::Table, {}, {}, {}, {}, false, false, {}, {},
     list_table3(0x712E8D)},
}};

// Each cast keeps the low 8 bits of its shift: 0x0F4761 gives 0x0F, 0x47, 0x61. Bits above the
// lower 24 are lost, so kAuto would come out as black and has to be caught before the call.
doc::Rgb rgb(uint32_t v) {
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

doc::Border line(uint32_t color, float space) {
    doc::Border b;
    b.style = doc::BorderStyle::Single;
    b.width = 0.5f;
    b.space = space;
    // kAuto has bits above the 24 of a colour, so no 0xRRGGBB value can be mistaken for it. For
    // kAuto the colour stays as a new Border has it.
    if (color != kAuto) b.color = rgb(color);
    return b;
}

// Turns the table's "empty means unset" into a missing value, so that a style without a link does
// not point to an empty id.
std::optional<std::string> text(std::string_view s) {
    if (s.empty()) return std::nullopt;
    return std::string(s);
}

doc::ParaProps para_of(const ParaRow& r) {
    doc::ParaProps p;
    p.indent_left = r.indent_left;
    p.indent_right = r.indent_right;
    p.space_before = r.space_before;
    p.space_after = r.space_after;
    // The Multiple rule makes the number a factor of the line height, so 1 is single spacing.
    // Without a value the spacing stays unset and is inherited.
    if (r.line_multiple) p.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, *r.line_multiple};
    p.align = r.align;
    p.contextual_spacing = r.contextual_spacing;
    p.keep_next = r.keep_next;
    p.keep_lines = r.keep_lines;
    p.outline_level = r.outline_level;
    // The stops are set only for Header and Footer; elsewhere tabs stays unset instead of becoming
    // an empty list. The centre stop at 234 is half of the right stop at 468.
    if (r.header_tabs)
        p.tabs = std::vector<doc::TabStop>{{234, doc::TabAlign::Center, doc::TabLeader::None},
                                           {468, doc::TabAlign::Right, doc::TabLeader::None}};
    // Only top and bottom are filled in, which gives IntenseQuote its rules above and below but no
    // box.
    if (r.top_bottom_border) {
        doc::Borders b;
        b.top = line(*r.top_bottom_border, 10);
        b.bottom = line(*r.top_bottom_border, 10);
        p.borders = b;
    }
    return p;
}

// Optionals are passed on as they are, so an unset member stays unset. Only font and colour need
// converting from the row's form.
doc::CharProps run_of(const RunRow& r) {
    doc::CharProps c;
    c.font = text(r.font);
    c.size = r.size;
    c.spacing = r.spacing;
    c.kern = r.kern;
    if (r.color) c.color = rgb(*r.color);
    c.bold = r.bold;
    c.italic = r.italic;
    c.small_caps = r.small_caps;
    c.underline = r.underline;
    c.vert_align = r.vert_align;
    return c;
}

TableStyleProps table_of(const TableRow& r) {
    TableStyleProps t;
    // With neither colour given, whole_table_borders stays absent, as it does for TableNormal.
    if (r.six_sides || r.four_sides) {
        const doc::Border b = line(r.six_sides ? *r.six_sides : *r.four_sides, 0);
        doc::Borders& w = t.whole_table_borders.emplace();
        w.top = w.left = w.bottom = w.right = b;
        // The inner lines are drawn for six_sides only; with four_sides they stay unset and the
        // table has just its outline.
        if (r.six_sides) w.between = w.inside_v = b;
    }
    if (r.first_row_color) t.first_row_run.color = rgb(*r.first_row_color);
    // Bold is written only when wanted. Writing false instead would switch off bold that the text
    // gets from another style.
    if (r.first_row_bold) t.first_row_run.bold = true;
    if (r.first_col_bold) t.first_col_run.bold = true;
    if (r.first_row_shading) t.first_row_shading = rgb(*r.first_row_shading);
    if (r.band1_horz_shading) t.band1_horz_shading = rgb(*r.band1_horz_shading);
    if (r.last_row_top_border) t.last_row_top_border = line(*r.last_row_top_border, 0);
    // May still be empty here; TableGrid and TableNormal give 1 in their rows, and the other table
    // rows rely on builtin_table_style.
    t.row_band_size = r.row_band_size;
    return t;
}

WordStyle style_of(const StyleRow& r) {
    WordStyle s;
    switch (r.maker) {
    case Maker::Character:
        // The row's para, based_on, next and link are not passed on. The constructor wants a plain
        // number, hence the 0 for a missing priority; each Character row does give one.
        s = builtin_character_style(std::string(r.id), std::string(r.name), r.ui_priority.value_or(0), run_of(r.run));
        // The constructor turns q_format on, so the row's value must be put back afterwards.
        // Hyperlink, FootnoteReference and EndnoteReference have false.
        s.q_format = r.q_format;
        return s;
    case Maker::Table:
        // The row's priority and flags are not used on this path; the constructor's own values
        // stand.
        return builtin_table_style(std::string(r.id), std::string(r.name), table_of(r.table));
    // DefaultParagraphFont and TableNormal have to be built this way, as the two constructors
    // would base each of them on itself.
    case Maker::Plain:
        break;
    }
    s.id = r.id;
    s.name = r.name;
    s.kind = r.kind;
    s.based_on = text(r.based_on);
    s.next = text(r.next);
    s.link = text(r.link);
    s.para = para_of(r.para);
    s.run = run_of(r.run);
    // Paragraph and character styles keep the table member as a new WordStyle has it, whatever the
    // row holds.
    if (r.kind == StyleKind::TableStyle) s.table = table_of(r.table);
    s.ui_priority = r.ui_priority;
    s.q_format = r.q_format;
    s.semi_hidden = r.semi_hidden;
    s.built_in = true;
    return s;
}

// Scans the sheet on each call and ignores the case of ASCII letters, so "heading 1" matches
// "Heading 1".
bool has_style_named(const WordStyleSheet& sheet, std::string_view name) {
    for (const WordStyle& s : sheet.styles())
        if (drel::base::ascii_iequals(s.name, name)) return true;
    return false;
}

}  // namespace

// The base is given by id, so the sheet that takes the style should hold DefaultParagraphFont;
// build_default_styles supplies it. The style comes out as a quick style, and a caller that wants
// otherwise clears q_format afterwards.
WordStyle builtin_character_style(std::string id, std::string name, uint32_t ui_priority, doc::CharProps run) {
    WordStyle s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.kind = StyleKind::CharacterStyle;
    s.based_on = "DefaultParagraphFont";
    s.run = std::move(run);
    s.ui_priority = ui_priority;
    s.q_format = true;
    s.built_in = true;
    return s;
}

WordStyle builtin_table_style(std::string id, std::string name, TableStyleProps table) {
    WordStyle s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.kind = StyleKind::TableStyle;
    s.based_on = "TableNormal";
    doc::ParaProps& para = s.para.edit();
    // Set here because the document defaults of 8 after and 1.15 line spacing would otherwise
    // spread the table's rows.
    para.space_after = 0;
    para.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, 1};
    // A band size from the caller is kept and only a missing one becomes 1. This has to come
    // before table is moved into the style below.
    if (!table.row_band_size) table.row_band_size = 1;
    if (!table.col_band_size) table.col_band_size = 1;
    s.table = std::move(table);
    s.ui_priority = 60;
    s.built_in = true;
    return s;
}

WordStyleSheet build_default_styles() {
    // The Normal row sets no formatting of its own, so these defaults are the look of plain body
    // text: Aptos 12 with 8 after and 1.15 line spacing. Changing them changes each style that
    // leaves the property unset; Heading1 keeps its 18 before and 4 after because its row sets
    // both.
    WordStyleSheet sheet = empty_style_sheet();
    sheet.default_run.font = "Aptos";
    sheet.default_run.lang = "en-US";
    sheet.default_run.size = 12;
    sheet.default_run.kern = 1;
    sheet.default_para.space_before = 0;
    sheet.default_para.space_after = 8;
    sheet.default_para.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, 1.15f};
    sheet.default_para.widow_control = true;
    sheet.has_para_default = true;
    std::vector<WordStyle> styles;
    styles.reserve(kStyles.size());
    // Table order is kept, and add_builtin_quick_styles goes through the styles in the order this
    // sheet gives them.
    for (const StyleRow& r : kStyles) styles.push_back(style_of(r));
    sheet.assign(std::move(styles));
    return sheet;
}

void add_builtin_quick_styles(WordStyleSheet& sheet) {
    // A separate sheet to copy from, so appending to the caller's sheet cannot disturb the loop or
    // the pointers found here.
    const WordStyleSheet builtin = build_default_styles();
    for (const WordStyle& b : builtin.styles()) {
        // Passes over styles outside the quick list, such as Heading4 or TOC1, and table styles.
        if (!b.q_format || b.kind == StyleKind::TableStyle) continue;
        std::optional<size_t> read = sheet.find_index(b.id);
        if (!read) {
            // The same style may stand in the sheet under another id: one with id "1" and name
            // "heading 1" is taken as Heading1. The first match in sheet order wins.
            const auto& styles = sheet.styles();
            for (size_t i = 0; i < styles.size() && !read; ++i)
                if (drel::base::ascii_iequals(styles[i].name, b.name)) read = i;
        }
        if (read) {
            const WordStyle& r = sheet.styles()[*read];
            // A style that is not built in, or is of another kind, but shares the id or name is
            // left as it is. It still blocks adding the built-in one.
            if (r.built_in && r.kind == b.kind)
                sheet.modify(*read, [&b](WordStyle& s) {
                    s.q_format = true;
                    // A priority already in the sheet wins over the built-in one; fonts, spacing
                    // and the rest are not touched.
                    if (!s.ui_priority) s.ui_priority = b.ui_priority;
                });
            // Ends the work for b once it was found, so its linked style is not added either.
            continue;
        }
        // The style itself comes first, then the partner its link names, if it has one.
        for (const std::optional<std::string>& id : {std::optional<std::string>(b.id), b.link}) {
            if (!id) continue;
            const WordStyle* e = builtin.find(*id);
            // Skips a link id that the built-in sheet does not hold, and avoids a second style
            // under a taken id or name. The name is tried twice, first through find and then
            // without regard to ASCII case. The test runs for the linked style too, which may be
            // present although b was not.
            if (!e || sheet.find(e->id) || sheet.find(e->name) || has_style_named(sheet, e->name)) continue;
            sheet.append(*e);
        }
    }
}

}  // namespace tressel::docx
