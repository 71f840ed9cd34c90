// Omission rules, member by member: setting one member alone adds or changes
// exactly the key named beside it, and nothing else.
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "word/doc/serialize.h"

using namespace tressel::doc;

namespace {

// Pins down which members make the JSON writers add or change a key. Each table pairs a key with a
// setter; check_members serializes a default record once, then a fresh record per row with that
// single setter applied, and compares the top-level keys of the two results. Many rows assign
// false, zero, an empty string or a default-made value on purpose, because there it is the
// presence of the member that must show. Some tables are run a second time through the enclosing
// run, paragraph, story or shape, to see that the nested record is written there too.
template <class T>
struct Member {
    const char* key;
    std::function<void(T&)> set;
};

// Works in two passes: first the keys of a that b lacks or holds with another value, then the keys
// that only b has. It looks at the top level only, so a change deep inside a nested object is
// reported under the outer key, which is why a row such as look.banded_columns is listed as
// "look".
std::set<std::string> changed_keys(const Json& a, const Json& b) {
    std::set<std::string> keys;
    // The contains test has to come first: b is const, so indexing it cannot create a key that is
    // missing.
    for (auto& [k, v] : a.items())
        if (!b.contains(k) || b[k] != v) keys.insert(k);
    // Shared keys were compared in the first pass, so here only presence matters.
    for (auto& [k, v] : b.items())
        if (!a.contains(k)) keys.insert(k);
    return keys;
}

// T is the record and F whatever turns it into JSON, either a serializer function or a lambda that
// wraps the record first. The count is a figure written by the caller, so it guards the table
// against a lost row; a new member needs a new row and a higher count together.
template <class T, class F>
void check_members(const char* record, F serialize, const std::vector<Member<T>>& members, size_t count) {
    EXPECT_EQ(members.size(), count) << record;
    // Keys that a default record already writes appear on both sides and drop out of the
    // comparison unless a setter changes their value.
    const Json base = serialize(T{});
    std::set<std::string> covered;
    for (const auto& m : members) {
        // A new record for each row keeps the settings from adding up; with a shared one, the
        // second row would report two keys.
        T rec{};
        m.set(rec);
        Json changed = serialize(rec);
        // The sets must be equal, not merely overlap. A setter whose value equals the default
        // yields an empty set and fails, and so does one that makes a second key appear, so a
        // value in a table must differ from what T{} holds.
        EXPECT_EQ(changed_keys(base, changed), std::set<std::string>{m.key}) << record << "." << m.key;
        // insert reports false for a key already present, so a row copied without renaming its key
        // is caught even when the count is right.
        EXPECT_TRUE(covered.insert(m.key).second) << record << ": key listed twice: " << m.key;
    }
}

// One fully filled border for the rows of the Borders table. As the sides all get the same value,
// only the key can tell them apart, and a writer that swapped two sides would fail.
Border border() { return Border{BorderStyle::Double, 1, false, Rgb{1, 2, 3}, 2}; }
// A binding with one attribute pair and a colour, used by the paragraph table. The character,
// table and cell tables assign an empty ShadingBinding instead, so filled and empty bindings must
// both be written.
ShadingBinding shading_binding() { return ShadingBinding{{{"w:themeFill", "accent1"}}, Rgb{9, 9, 9}}; }

}  // namespace

TEST(WordJsonOmission, CharProps) {
    // Several rows set what looks like "nothing": bold false, underline None, vertAlign Baseline,
    // kern 0, ins 0. These are explicit settings, different from an unset member, since direct
    // formatting can switch off what a style switches on. A writer that tested the value instead
    // of its presence would drop them and fail here.
    std::vector<Member<CharProps>> m = {
        {"style", [](CharProps& p) { p.style = "Strong"; }},
        {"font", [](CharProps& p) { p.font = "Arial"; }},
        {"fontHansi", [](CharProps& p) { p.font_hansi = "Arial"; }},
        {"fontHint", [](CharProps& p) { p.font_hint = "eastAsia"; }},
        {"fontBinding", [](CharProps& p) { p.font_binding = FontBinding{}; }},
        {"symFont", [](CharProps& p) { p.sym_font = "Symbol"; }},
        {"size", [](CharProps& p) { p.size = 10.5f; }},
        {"bold", [](CharProps& p) { p.bold = false; }},
        {"italic", [](CharProps& p) { p.italic = true; }},
        {"underline", [](CharProps& p) { p.underline = UnderlineStyle::None; }},
        {"underlineColor", [](CharProps& p) { p.underline_color = Rgb{}; }},
        {"strike", [](CharProps& p) { p.strike = true; }},
        {"doubleStrike", [](CharProps& p) { p.double_strike = false; }},
        {"color", [](CharProps& p) { p.color = AutoColor{}; }},
        {"colorBinding", [](CharProps& p) { p.color_binding = WordColorBinding{}; }},
        {"highlight", [](CharProps& p) { p.highlight = Highlight::Yellow; }},
        {"shading", [](CharProps& p) { p.shading = Rgb{1, 1, 1}; }},
        {"shadingBinding", [](CharProps& p) { p.shading_binding = ShadingBinding{}; }},
        {"border", [](CharProps& p) { p.border = Border{}; }},
        {"vertAlign", [](CharProps& p) { p.vert_align = RunVertAlign::Baseline; }},
        {"caps", [](CharProps& p) { p.caps = true; }},
        {"smallCaps", [](CharProps& p) { p.small_caps = true; }},
        {"hidden", [](CharProps& p) { p.hidden = false; }},
        {"spacing", [](CharProps& p) { p.spacing = -0.5f; }},
        {"scale", [](CharProps& p) { p.scale = 90; }},
        {"position", [](CharProps& p) { p.position = 3; }},
        {"kern", [](CharProps& p) { p.kern = 0; }},
        {"outline", [](CharProps& p) { p.outline = true; }},
        {"shadow", [](CharProps& p) { p.shadow = true; }},
        {"emboss", [](CharProps& p) { p.emboss = true; }},
        {"engrave", [](CharProps& p) { p.engrave = true; }},
        {"textEffects", [](CharProps& p) { p.text_effects = TextEffects{}; }},
        {"openType", [](CharProps& p) { p.open_type = OpenTypeFeatures{}; }},
        {"lang", [](CharProps& p) { p.lang = "en-US"; }},
        {"langEa", [](CharProps& p) { p.lang_ea = "ko-KR"; }},
        {"noProof", [](CharProps& p) { p.no_proof = true; }},
        {"rtl", [](CharProps& p) { p.rtl = true; }},
        {"cs", [](CharProps& p) { p.cs = true; }},
        {"fontCs", [](CharProps& p) { p.font_cs = "Arial"; }},
        {"fontEa", [](CharProps& p) { p.font_ea = "Batang"; }},
        {"sizeCs", [](CharProps& p) { p.size_cs = 11; }},
        {"boldCs", [](CharProps& p) { p.bold_cs = true; }},
        {"italicCs", [](CharProps& p) { p.italic_cs = true; }},
        {"langBidi", [](CharProps& p) { p.lang_bidi = "ar-SA"; }},
        {"eastAsianLayout", [](CharProps& p) { p.east_asian_layout = EastAsianLayout{}; }},
        {"link", [](CharProps& p) { p.link = "#top"; }},
        {"linkTargetFrame", [](CharProps& p) { p.link_target_frame = HyperlinkFrame{}; }},
        {"ins", [](CharProps& p) { p.ins = 0; }},
        {"del", [](CharProps& p) { p.del = 1; }},
        {"fmtChange", [](CharProps& p) { p.fmt_change = PropChange<CharProps>{}; }},
    };
    // The base is a CharProps with nothing set. The same rows are used again below, so a member
    // added to this table is at once checked on a run as well.
    check_members<CharProps>("CharProps", serialize_char_props, m, 50);
    // The default test follows the members: any one of them makes a run write "props".
    for (const auto& mem : m) {
        // The name is qualified because inside a TEST body a plain Run finds the member function
        // of testing::Test first.
        tressel::doc::Run r{1, {}};
        // The run takes the setter through modify instead of handing out its props by reference,
        // unlike the paragraph in the next test, whose props go straight to the setter.
        r.props.modify(mem.set);
        // The predicate and the written key are checked apart, so a member forgotten in either
        // place is named by its own message.
        EXPECT_FALSE(char_props_is_default(r.props)) << mem.key;
        EXPECT_TRUE(serialize_run(r).contains("props")) << mem.key;
    }
}

TEST(WordJsonOmission, ParaProps) {
    // Zero and false count as values here too: indentLeft 0, outlineLevel 0 and widowControl false
    // must be written. tabs.emplace() sets an empty list, which must stay distinct from no list at
    // all. Negative values such as indentFirst -18 and spaceBeforeLines -100 must count as set, so
    // a writer may not test for greater than zero.
    std::vector<Member<ParaProps>> m = {
        {"conditionalStyle", [](ParaProps& p) { p.conditional_style = {{"w:val", "100000000000"}}; }},
        {"style", [](ParaProps& p) { p.style = "Heading1"; }},
        {"align", [](ParaProps& p) { p.align = Justification::Left; }},
        {"textAlignment", [](ParaProps& p) { p.text_alignment = "baseline"; }},
        {"indentLeft", [](ParaProps& p) { p.indent_left = 0; }},
        {"indentRight", [](ParaProps& p) { p.indent_right = 1; }},
        {"indentFirst", [](ParaProps& p) { p.indent_first = -18; }},
        {"indentLeftChars", [](ParaProps& p) { p.indent_left_chars = 2; }},
        {"indentRightChars", [](ParaProps& p) { p.indent_right_chars = 2; }},
        {"indentFirstChars", [](ParaProps& p) { p.indent_first_chars = -1; }},
        {"spaceBefore", [](ParaProps& p) { p.space_before = 6; }},
        {"spaceAfter", [](ParaProps& p) { p.space_after = 6; }},
        {"spaceBeforeLines", [](ParaProps& p) { p.space_before_lines = -100; }},
        {"spaceAfterLines", [](ParaProps& p) { p.space_after_lines = 100; }},
        {"spaceBeforeAuto", [](ParaProps& p) { p.space_before_auto = true; }},
        {"spaceAfterAuto", [](ParaProps& p) { p.space_after_auto = false; }},
        {"lineSpacing", [](ParaProps& p) { p.line_spacing = LineSpacing{}; }},
        {"contextualSpacing", [](ParaProps& p) { p.contextual_spacing = true; }},
        {"mirrorIndents", [](ParaProps& p) { p.mirror_indents = true; }},
        {"keepNext", [](ParaProps& p) { p.keep_next = false; }},
        {"keepLines", [](ParaProps& p) { p.keep_lines = true; }},
        {"pageBreakBefore", [](ParaProps& p) { p.page_break_before = true; }},
        {"widowControl", [](ParaProps& p) { p.widow_control = false; }},
        {"outlineLevel", [](ParaProps& p) { p.outline_level = 0; }},
        {"numbering", [](ParaProps& p) { p.numbering = NumRef{}; }},
        {"tabs", [](ParaProps& p) { p.tabs.emplace(); }},
        {"shading", [](ParaProps& p) { p.shading = Rgb{}; }},
        {"shadingBinding", [](ParaProps& p) { p.shading_binding = shading_binding(); }},
        {"borders", [](ParaProps& p) { p.borders = Borders{}; }},
        {"suppressHyphens", [](ParaProps& p) { p.suppress_hyphens = true; }},
        {"suppressLineNumbers", [](ParaProps& p) { p.suppress_line_numbers = true; }},
        {"bidi", [](ParaProps& p) { p.bidi = true; }},
        {"dropCap", [](ParaProps& p) { p.drop_cap = 3; }},
        {"dropCapMargin", [](ParaProps& p) { p.drop_cap_margin = true; }},
        {"dropCapDistance", [](ParaProps& p) { p.drop_cap_distance = 1; }},
        {"dropCapFont", [](ParaProps& p) { p.drop_cap_font = "Gulim"; }},
        {"frame", [](ParaProps& p) { p.frame = TextFrame{}; }},
        {"kinsoku", [](ParaProps& p) { p.kinsoku = false; }},
        {"wordWrap", [](ParaProps& p) { p.word_wrap = false; }},
        {"overflowPunct", [](ParaProps& p) { p.overflow_punct = true; }},
        {"topLinePunct", [](ParaProps& p) { p.top_line_punct = true; }},
        {"autoSpaceDE", [](ParaProps& p) { p.auto_space_de = false; }},
        {"autoSpaceDN", [](ParaProps& p) { p.auto_space_dn = false; }},
        {"numChange", [](ParaProps& p) { p.num_change = NumChange{}; }},
        {"fmtChange", [](ParaProps& p) { p.fmt_change = PropChange<ParaProps>{}; }},
        {"snapToGrid", [](ParaProps& p) { p.snap_to_grid = false; }},
        {"adjustRightIndent", [](ParaProps& p) { p.adjust_right_indent = true; }},
    };
    // Keys are compared letter by letter, so "autoSpaceDE" must keep its capitals although the
    // member is auto_space_de.
    check_members<ParaProps>("ParaProps", serialize_para_props, m, 47);
    for (const auto& mem : m) {
        Paragraph p;
        // Sets the member on the paragraph's own props, so the check covers the step from a nested
        // change to the "props" key. Only the presence of that key is tested; its content was
        // checked by the call above.
        mem.set(p.props);
        EXPECT_TRUE(serialize_paragraph(p).contains("props")) << mem.key;
    }
}

TEST(WordJsonOmission, TableRowAndCellProps) {
    // An empty caption or description is still written, as are width 0 and cellMarginsMask 0. The
    // look row changes one flag inside a nested record and expects the whole change under "look".
    // The member float_ carries an underscore because float is a keyword, while its key is plain
    // "float".
    std::vector<Member<TableProps>> t = {
        {"style", [](TableProps& p) { p.style = "TableGrid"; }},
        {"width", [](TableProps& p) { p.width = 0; }},
        {"widthPct", [](TableProps& p) { p.width_pct = 100; }},
        {"align", [](TableProps& p) { p.align = Justification::Center; }},
        {"indent", [](TableProps& p) { p.indent = 5; }},
        {"cellSpacing", [](TableProps& p) { p.cell_spacing = CellSpacingNil{}; }},
        {"borders", [](TableProps& p) { p.borders = Borders{}; }},
        {"cellMargins", [](TableProps& p) { p.cell_margins = Quad{}; }},
        {"cellMarginsMask", [](TableProps& p) { p.cell_margins_mask = 0; }},
        {"fixed", [](TableProps& p) { p.fixed = true; }},
        {"look", [](TableProps& p) { p.look.banded_columns = true; }},
        {"shading", [](TableProps& p) { p.shading = Rgb{}; }},
        {"shadingBinding", [](TableProps& p) { p.shading_binding = ShadingBinding{}; }},
        {"shadingNil", [](TableProps& p) { p.shading_nil = true; }},
        {"caption", [](TableProps& p) { p.caption = ""; }},
        {"description", [](TableProps& p) { p.description = ""; }},
        {"float", [](TableProps& p) { p.float_ = TableFloat{}; }},
        {"inlineOverlap", [](TableProps& p) { p.inline_overlap = true; }},
        {"fmtChange", [](TableProps& p) { p.fmt_change = PropChange<TableProps>{}; }},
        {"bidiVisual", [](TableProps& p) { p.bidi_visual = true; }},
    };
    // Margins and their mask are separate keys: setting cell_margins alone must not make
    // cellMarginsMask appear, nor the other way round. The same holds for shading, shadingBinding
    // and shadingNil.
    check_members<TableProps>("TableProps", serialize_table_props, t, 20);

    // Cell spacing is a choice between kinds: this table uses points where the table-level one
    // uses the nil kind, so both are seen to produce the key. exceptions gets a default
    // TableProps, which has nothing to say by itself but must still be written because it is
    // present.
    std::vector<Member<RowProps>> r = {
        {"justification", [](RowProps& p) { p.justification = "center"; }},
        {"conditionalStyle", [](RowProps& p) { p.conditional_style = {{"w:firstRow", "1"}}; }},
        {"height", [](RowProps& p) { p.height = 12; }},
        {"heightRule", [](RowProps& p) { p.height_rule = HeightRule::Exact; }},
        {"header", [](RowProps& p) { p.header = true; }},
        {"cantSplit", [](RowProps& p) { p.cant_split = true; }},
        {"cellSpacing", [](RowProps& p) { p.cell_spacing = CellSpacingPoints{2}; }},
        {"exceptions", [](RowProps& p) { p.exceptions = TableProps{}; }},
        {"gridBefore", [](RowProps& p) { p.grid_before = 1; }},
        {"wBefore", [](RowProps& p) { p.w_before = 0; }},
        {"gridAfter", [](RowProps& p) { p.grid_after = 2; }},
        {"wAfter", [](RowProps& p) { p.w_after = 3; }},
        {"fmtChange", [](RowProps& p) { p.fmt_change = PropChange<RowProps>{}; }},
    };
    check_members<RowProps>("RowProps", serialize_row_props, r, 13);

    // span is set to 2 because a default cell already spans 1, and setting 1 would change nothing.
    // textDirection and textDirectionSet are independent: assigning the direction must not raise
    // the flag, and raising the flag must not write a direction. fitText false and valign Top must
    // both show as explicit settings.
    std::vector<Member<CellProps>> c = {
        {"conditionalStyle", [](CellProps& p) { p.conditional_style = {{"w:lastRow", "1"}}; }},
        {"width", [](CellProps& p) { p.width = 50; }},
        {"widthPct", [](CellProps& p) { p.width_pct = 50; }},
        {"span", [](CellProps& p) { p.span = 2; }},
        {"vmerge", [](CellProps& p) { p.vmerge = VMerge::Restart; }},
        {"shading", [](CellProps& p) { p.shading = Rgb{}; }},
        {"shadingBinding", [](CellProps& p) { p.shading_binding = ShadingBinding{}; }},
        {"shadingNil", [](CellProps& p) { p.shading_nil = true; }},
        {"borders", [](CellProps& p) { p.borders = Borders{}; }},
        {"valign", [](CellProps& p) { p.valign = CellVAlign::Top; }},
        {"margins", [](CellProps& p) { p.margins = Quad{}; }},
        {"marginsMask", [](CellProps& p) { p.margins_mask = 15; }},
        {"textDirection", [](CellProps& p) { p.text_direction = TextDirection::Down; }},
        {"textDirectionBinding", [](CellProps& p) { p.text_direction_binding = "tbRl"; }},
        {"textDirectionSet", [](CellProps& p) { p.text_direction_set = true; }},
        {"noWrap", [](CellProps& p) { p.no_wrap = true; }},
        {"fitText", [](CellProps& p) { p.fit_text = false; }},
        {"hideMark", [](CellProps& p) { p.hide_mark = true; }},
        {"fmtChange", [](CellProps& p) { p.fmt_change = PropChange<CellProps>{}; }},
    };
    // The count is 19 keys for the cell, against 13 for the row and 20 for the table; the three
    // tables share key names such as "fmtChange" and "cellSpacing", which is harmless because the
    // check for repeated keys starts afresh in each call.
    check_members<CellProps>("CellProps", serialize_cell_props, c, 19);
}

TEST(WordJsonOmission, SectionProps) {
    // The single header and footer members have keys apart from the headers and footers groups,
    // where setting just first or even is enough to write the group. footnotePr and endnotePr work
    // the same way: one member of the nested record brings out the outer key. pageNumStart 0,
    // formProt false and a default DocGrid must be written as well.
    std::vector<Member<SectionProps>> m = {
        {"start", [](SectionProps& p) { p.start = SectionStart::Continuous; }},
        {"pageW", [](SectionProps& p) { p.page_w = 612; }},
        {"pageH", [](SectionProps& p) { p.page_h = 792; }},
        {"landscape", [](SectionProps& p) { p.landscape = true; }},
        {"marginTop", [](SectionProps& p) { p.margin_top = 1; }},
        {"marginBottom", [](SectionProps& p) { p.margin_bottom = 1; }},
        {"marginLeft", [](SectionProps& p) { p.margin_left = 1; }},
        {"marginRight", [](SectionProps& p) { p.margin_right = 1; }},
        {"header", [](SectionProps& p) { p.header = 1; }},
        {"footer", [](SectionProps& p) { p.footer = 1; }},
        {"gutter", [](SectionProps& p) { p.gutter = 1; }},
        {"columns", [](SectionProps& p) { p.columns.separator = true; }},
        {"headers", [](SectionProps& p) { p.headers.first = 2; }},
        {"footers", [](SectionProps& p) { p.footers.even = 3; }},
        {"titlePage", [](SectionProps& p) { p.title_page = true; }},
        {"pageNumStart", [](SectionProps& p) { p.page_num_start = 0; }},
        {"pageNumFormat", [](SectionProps& p) { p.page_num_format = NumFmt::Ganada; }},
        {"pageNumSet", [](SectionProps& p) { p.page_num_set = true; }},
        {"lineNumbers", [](SectionProps& p) { p.line_numbers = LineNumbering{}; }},
        {"valign", [](SectionProps& p) { p.valign = SectionVAlign::Bottom; }},
        {"formProt", [](SectionProps& p) { p.form_prot = false; }},
        {"pageBorders", [](SectionProps& p) { p.page_borders = Borders{}; }},
        {"rtl", [](SectionProps& p) { p.rtl = true; }},
        {"textDirection", [](SectionProps& p) { p.text_direction = TextDirection::Down; }},
        {"textDirectionSet", [](SectionProps& p) { p.text_direction_set = true; }},
        {"fmtChange", [](SectionProps& p) { p.fmt_change = PropChange<SectionProps>{}; }},
        {"docGrid", [](SectionProps& p) { p.doc_grid = DocGrid{}; }},
        {"footnotePr", [](SectionProps& p) { p.footnote_pr.pos = NotePosition::PageBottom; }},
        {"endnotePr", [](SectionProps& p) { p.endnote_pr.num_restart = NoteNumRestart::Continuous; }},
    };
    // The page size and margin rows rely on values that differ from the defaults. If a default
    // were ever changed to one of them, its row would report no changed key, and the table would
    // need another value.
    check_members<SectionProps>("SectionProps", serialize_section_props, m, 29);

    // Decimal numbering and a start of 1 must be written even though they are the usual choices.
    // The record therefore has to keep "not given" apart from "given as the usual value".
    std::vector<Member<NoteProps>> n = {
        {"pos", [](NoteProps& p) { p.pos = NotePosition::DocEnd; }},
        {"numFmt", [](NoteProps& p) { p.num_fmt = NumFmt::Decimal; }},
        {"numStart", [](NoteProps& p) { p.num_start = 1; }},
        {"numRestart", [](NoteProps& p) { p.num_restart = NoteNumRestart::EachSect; }},
    };
    check_members<NoteProps>("NoteProps", serialize_note_props, n, 4);

    // next takes 0, so zero must not be read as having no successor. The inset is a fixed group of
    // four numbers that is written under one key, not one key per side.
    std::vector<Member<TextBody>> b = {
        {"vert", [](TextBody& p) { p.vert = TextBodyVert::Vert270; }},
        {"anchor", [](TextBody& p) { p.anchor = TextBodyAnchor::Bottom; }},
        {"next", [](TextBody& p) { p.next = 0; }},
        {"inset", [](TextBody& p) { p.inset = std::array<uint32_t, 4>{91440, 45720, 91440, 45720}; }},
        {"autoFit", [](TextBody& p) { p.auto_fit = true; }},
        {"noWrap", [](TextBody& p) { p.no_wrap = true; }},
        {"autoColor", [](TextBody& p) { p.auto_color = Rgb{}; }},
    };
    check_members<TextBody>("TextBody", serialize_text_body, b, 7);
    // Any member of the body other than its default makes a story write "body".
    for (const auto& mem : b) {
        // A fresh story for each row, so that the one changed body member alone must bring out
        // "body". The check looks just for the key, since the body's own output was compared by
        // the call above.
        ShapeStory s;
        mem.set(s.body);
        EXPECT_TRUE(serialize_shape_story(s).contains("body")) << mem.key;
    }
}

TEST(WordJsonOmission, ShapeExtraAndPlacement) {
    // fillAlpha 0 and id 0 are real values and must be written. The line row sets the join inside
    // a nested record, and the three VML rows each expect their own key, so one VML source must
    // not imply another. The dash row uses Solid, which has to count as a stated dash and not as
    // the absence of one.
    std::vector<Member<ShapeExtra>> e = {
        {"fillAlpha", [](ShapeExtra& x) { x.fill_alpha = 0; }},
        {"strokeBinding", [](ShapeExtra& x) { x.stroke_binding = SchemeColorBinding{}; }},
        {"line", [](ShapeExtra& x) { x.line.join = LineJoinRound{}; }},
        {"id", [](ShapeExtra& x) { x.id = 0; }},
        {"warp", [](ShapeExtra& x) { x.warp = TextWarp{}; }},
        {"start", [](ShapeExtra& x) { x.start = ConnEnd{}; }},
        {"end", [](ShapeExtra& x) { x.end = ConnEnd{}; }},
        {"arrowStart", [](ShapeExtra& x) { x.arrow_start = true; }},
        {"arrowEnd", [](ShapeExtra& x) { x.arrow_end = true; }},
        {"corner", [](ShapeExtra& x) { x.corner = 16667; }},
        {"dash", [](ShapeExtra& x) { x.dash = LineDashPreset::Solid; }},
        {"outlineFill", [](ShapeExtra& x) { x.outline_fill = SolidFill{}; }},
        {"horizontalRule", [](ShapeExtra& x) { x.horizontal_rule = HorizontalRule{}; }},
        {"source", [](ShapeExtra& x) { x.source = ShapeSource{}; }},
        {"vmlTextbox", [](ShapeExtra& x) { x.vml_textbox = VmlTextBoxSource{}; }},
        {"vmlRect", [](ShapeExtra& x) { x.vml_rect = VmlRectSource{}; }},
        {"vmlLine", [](ShapeExtra& x) { x.vml_line = VmlLineSource{}; }},
    };
    check_members<ShapeExtra>("ShapeExtra", serialize_shape_extra, e, 17);
    for (const auto& mem : e) {
        // Runs the same setters one layer further out: the extra sits in a shape, the shape in an
        // inline object. The default test and the "extra" key must both react, or a shape whose
        // sole setting lies in its extra would be written without it.
        obj::Shape s;
        mem.set(s.extra);
        EXPECT_FALSE(shape_extra_is_default(s.extra)) << mem.key;
        EXPECT_TRUE(serialize_inline_object(InlineObject{s}).contains("extra")) << mem.key;
    }

    // The effect row changes only the element at index 3, so a default test that looked at the
    // first element alone would miss it. dist, distTop and distBottom are separate keys, as are
    // the two lock records of the same type. The polygon is default-made inside its handle and
    // must still be written.
    std::vector<Member<Float>> f = {
        {"wrap", [](Float& x) { x.wrap = WrapKind::Square; }},
        {"anchorLocked", [](Float& x) { x.anchor_locked = true; }},
        {"disallowOverlap", [](Float& x) { x.disallow_overlap = true; }},
        {"frameLocks", [](Float& x) { x.frame_locks = DrawingLocks{}; }},
        {"objectLocks", [](Float& x) { x.object_locks = DrawingLocks{}; }},
        {"pictureRelativeResize", [](Float& x) { x.picture_relative_resize = true; }},
        {"wrapText", [](Float& x) { x.wrap_text = WrapTextSide::Left; }},
        {"hRel", [](Float& x) { x.h_rel = RelativeFrom::Page; }},
        {"vRel", [](Float& x) { x.v_rel = RelativeFrom::Page; }},
        {"x", [](Float& x) { x.x = 1; }},
        {"y", [](Float& x) { x.y = 1; }},
        {"hAlign", [](Float& x) { x.h_align = AnchorAlign::Start; }},
        {"vAlign", [](Float& x) { x.v_align = AnchorAlign::End; }},
        {"dist", [](Float& x) { x.dist = 9; }},
        {"distTop", [](Float& x) { x.dist_top = 9; }},
        {"distBottom", [](Float& x) { x.dist_bottom = 9; }},
        {"effect", [](Float& x) { x.effect[3] = 1; }},
        {"rot", [](Float& x) { x.rot = 45; }},
        {"flipH", [](Float& x) { x.flip_h = true; }},
        {"flipV", [](Float& x) { x.flip_v = true; }},
        {"wrapPolygon", [](Float& x) { x.wrap_polygon = Shared<WrapPolygon>(WrapPolygon{}); }},
        {"alt", [](Float& x) { x.alt.title = "t"; }},
        {"hidden", [](Float& x) { x.hidden = true; }},
        {"outsideCell", [](Float& x) { x.outside_cell = true; }},
        {"z", [](Float& x) { x.z = 251658240; }},
    };
    check_members<Float>("Float", serialize_float, f, 25);

    // Thirteen plain flags with similar names, where it is easy to pair a key with its neighbour's
    // member. Setting one flag at a time shows such a mix-up, because the changed key must be
    // exactly the one named in the row.
    std::vector<Member<DrawingLocks>> l = {
        {"noAdjustHandles", [](DrawingLocks& x) { x.no_adjust_handles = true; }},
        {"noChangeArrowheads", [](DrawingLocks& x) { x.no_change_arrowheads = true; }},
        {"noChangeAspect", [](DrawingLocks& x) { x.no_change_aspect = true; }},
        {"noChangeShapeType", [](DrawingLocks& x) { x.no_change_shape_type = true; }},
        {"noCrop", [](DrawingLocks& x) { x.no_crop = true; }},
        {"noDrilldown", [](DrawingLocks& x) { x.no_drilldown = true; }},
        {"noEditPoints", [](DrawingLocks& x) { x.no_edit_points = true; }},
        {"noGrouping", [](DrawingLocks& x) { x.no_grouping = true; }},
        {"noMove", [](DrawingLocks& x) { x.no_move = true; }},
        {"noResize", [](DrawingLocks& x) { x.no_resize = true; }},
        {"noRotation", [](DrawingLocks& x) { x.no_rotation = true; }},
        {"noSelection", [](DrawingLocks& x) { x.no_selection = true; }},
        {"noTextEdit", [](DrawingLocks& x) { x.no_text_edit = true; }},
    };
    check_members<DrawingLocks>("DrawingLocks", serialize_drawing_locks, l, 13);
}

TEST(WordJsonOmission, SmallerRecords) {
    // The record type is spelled out in these calls because a braced list gives the compiler
    // nothing to deduce T from. runProps gets a default CharProps and id gets 0, so presence alone
    // must write them, while kind needs an alternative other than the one a new control starts
    // with.
    check_members<ContentControl>("ContentControl", serialize_content_control,
                                  {
                                      {"id", [](ContentControl& c) { c.id = 0; }},
                                      {"lock", [](ContentControl& c) { c.lock = SdtLock::ContentLocked; }},
                                      {"rprXml", [](ContentControl& c) { c.rpr_xml = "<w:rPr/>"; }},
                                      {"runProps", [](ContentControl& c) { c.run_props = CharProps{}; }},
                                      {"extra", [](ContentControl& c) { c.extra = {""}; }},
                                      {"endPrXml", [](ContentControl& c) { c.end_pr_xml = "<w:sdtEndPr/>"; }},
                                      {"kind", [](ContentControl& c) { c.kind = cc::Picture{}; }},
                                  },
                                  7);
    // A math run is serialized as part of a node, so the lambda wraps it in an MNode first.
    // Whatever the node writes around the run is the same in both results and drops out of the
    // comparison. Size 0, brk 0 and an empty font must all be written.
    check_members<MRun>("MRun", [](const MRun& r) { return serialize_math_node(MNode{r}); },
                        {
                            {"sty", [](MRun& r) { r.sty = MathSty::Plain; }},
                            {"scr", [](MRun& r) { r.scr = MathScr::Monospace; }},
                            {"nor", [](MRun& r) { r.nor = true; }},
                            {"lit", [](MRun& r) { r.lit = true; }},
                            {"size", [](MRun& r) { r.size = 0; }},
                            {"color", [](MRun& r) { r.color = Rgb{}; }},
                            {"font", [](MRun& r) { r.font = ""; }},
                            {"brk", [](MRun& r) { r.brk = 0; }},
                        },
                        8);
    // One default node is enough to change "nodes", so the writer must not skip nodes for being
    // empty. The omml text is set without nodes, which shows that the two do not depend on each
    // other.
    check_members<Math>("Math", serialize_math,
                        {
                            {"nodes", [](Math& m) { m.nodes.push_back(MNode{}); }},
                            {"omml", [](Math& m) { m.omml = "<m:oMath/>"; }},
                            {"jc", [](Math& m) { m.jc = MathJc::Left; }},
                            {"linear", [](Math& m) { m.linear = true; }},
                        },
                        4);
    // Text and runs are set separately, so the serializer must accept a text without runs and a
    // run without text. "source_run_boundaries" is written with underscores, unlike its
    // neighbours, and the test holds it to that spelling. The "props" key has no row here because
    // the ParaProps test covers it.
    check_members<Paragraph>("Paragraph", serialize_paragraph,
                             {
                                 {"mark", [](Paragraph& p) { p.mark.size = 9; }},
                                 {"objects", [](Paragraph& p) { p.objects.push_back(InlineObject{}); }},
                                 {"section", [](Paragraph& p) { p.section = SectionProps{}; }},
                                 {"source_run_boundaries", [](Paragraph& p) { p.source_run_boundaries = SourceRunBoundaries{}; }},
                                 {"text", [](Paragraph& p) { p.text = "a"; }},
                                 {"runs", [](Paragraph& p) { p.runs.push_back(tressel::doc::Run{}); }},
                             },
                             6);
    // Order 0 must be written, so the first position is not the same as having no order.
    check_members<Freeform>("Freeform", serialize_freeform,
                            {
                                {"ink", [](Freeform& f) { f.ink = InkTool::Pen; }},
                                {"order", [](Freeform& f) { f.order = 0; }},
                            },
                            2);
    // combine false, vert false and brackets None are stated choices and must appear; only
    // vertCompress is tested by switching it on.
    check_members<EastAsianLayout>("EastAsianLayout", serialize_east_asian_layout,
                                   {
                                       {"id", [](EastAsianLayout& l) { l.id = 0; }},
                                       {"combine", [](EastAsianLayout& l) { l.combine = false; }},
                                       {"combineBrackets", [](EastAsianLayout& l) { l.combine_brackets = CombineBrackets::None; }},
                                       {"vert", [](EastAsianLayout& l) { l.vert = false; }},
                                       {"vertCompress", [](EastAsianLayout& l) { l.vert_compress = true; }},
                                   },
                                   5);
    // NumberForm::Default must be written despite its name: choosing the default form is not the
    // same as leaving the member unset. Likewise an empty set list from emplace() and
    // contextualAlternates false each have to produce their key.
    check_members<OpenTypeFeatures>("OpenTypeFeatures", serialize_open_type_features,
                                    {
                                        {"ligatures", [](OpenTypeFeatures& f) { f.ligatures = Ligatures::All; }},
                                        {"numberForm", [](OpenTypeFeatures& f) { f.number_form = NumberForm::Default; }},
                                        {"numberSpacing", [](OpenTypeFeatures& f) { f.number_spacing = NumberSpacing::Tabular; }},
                                        {"stylisticSets", [](OpenTypeFeatures& f) { f.stylistic_sets.emplace(); }},
                                        {"contextualAlternates", [](OpenTypeFeatures& f) { f.contextual_alternates = false; }},
                                    },
                                    5);
    // TextFillNone is one of the possible fills, so asking for no fill writes "fill", whereas an
    // unset fill writes nothing. The other four rows use default-made effects, whose presence
    // alone must be enough.
    check_members<TextEffects>("TextEffects", serialize_text_effects,
                               {
                                   {"fill", [](TextEffects& e) { e.fill = TextFillNone{}; }},
                                   {"outline", [](TextEffects& e) { e.outline = TextOutline{}; }},
                                   {"shadow", [](TextEffects& e) { e.shadow = Shadow{}; }},
                                   {"glow", [](TextEffects& e) { e.glow = Glow{}; }},
                                   {"reflection", [](TextEffects& e) { e.reflection = Reflection{}; }},
                               },
                               5);
    // Assigning a default-made Shared handle is enough to bring out its key. nonvisual and source
    // hold the same type and can easily be swapped, which the exact key comparison would show.
    // Corner 0 is written, and the line row reaches into a nested record through its compound
    // member.
    check_members<PictureAppearance>("PictureAppearance", serialize_picture_appearance,
                                     {
                                         {"geometry", [](PictureAppearance& p) { p.geometry = ShapeKind::Ellipse; }},
                                         {"corner", [](PictureAppearance& p) { p.corner = 0; }},
                                         {"reflection", [](PictureAppearance& p) { p.reflection = Reflection{}; }},
                                         {"nonvisual", [](PictureAppearance& p) { p.nonvisual = Shared<Embedded>{}; }},
                                         {"vml", [](PictureAppearance& p) { p.vml = Shared<VmlPictureSource>{}; }},
                                         {"source", [](PictureAppearance& p) { p.source = Shared<Embedded>{}; }},
                                         {"blip", [](PictureAppearance& p) { p.blip = PictureBlip{}; }},
                                         {"line", [](PictureAppearance& p) { p.line.compound = LineCompound::Double; }},
                                     },
                                     8);
    // Each member is set by itself, so these rows say nothing about a graphic that holds, say,
    // both a chart and a model. The specs are default-made, so the keys must follow presence and
    // not content.
    check_members<Graphic>("Graphic", serialize_graphic,
                           {
                               {"source", [](Graphic& g) { g.source = Shared<Embedded>{}; }},
                               {"smartArt", [](Graphic& g) { g.smart_art = SmartArtSpec{}; }},
                               {"chart", [](Graphic& g) { g.chart = ChartSpec{}; }},
                               {"model3d", [](Graphic& g) { g.model3d = Model3dSpec{}; }},
                           },
                           4);
    // The last three keys use underscores, exactly like their members, in contrast to the camel
    // case of most tables here.
    check_members<Borders>("Borders", serialize_borders,
                           {
                               {"top", [](Borders& b) { b.top = border(); }},
                               {"left", [](Borders& b) { b.left = border(); }},
                               {"bottom", [](Borders& b) { b.bottom = border(); }},
                               {"right", [](Borders& b) { b.right = border(); }},
                               {"between", [](Borders& b) { b.between = border(); }},
                               {"inside_v", [](Borders& b) { b.inside_v = border(); }},
                               {"diagonal_down", [](Borders& b) { b.diagonal_down = border(); }},
                               {"diagonal_up", [](Borders& b) { b.diagonal_up = border(); }},
                           },
                           8);
    // The dash here is a PresetDash, while the "dash" of ShapeExtra takes a LineDashPreset: the
    // two keys share a name but belong to different records, so a change to one writer does not
    // carry over to the other. The join is set by choosing an alternative, with no further data.
    check_members<ShapeLine>("ShapeLine", serialize_shape_line,
                             {
                                 {"compound", [](ShapeLine& l) { l.compound = LineCompound::Triple; }},
                                 {"join", [](ShapeLine& l) { l.join = LineJoinBevel{}; }},
                                 {"cap", [](ShapeLine& l) { l.cap = LineCap::Square; }},
                                 {"dash", [](ShapeLine& l) { l.dash = PresetDash::SysDot; }},
                             },
                             4);
    // Both members are set alone, so an alignment must be written without a percentage and a
    // percentage without an alignment.
    check_members<HorizontalRule>("HorizontalRule", serialize_horizontal_rule,
                                  {
                                      {"align", [](HorizontalRule& h) { h.align = TextAlign::Center; }},
                                      {"percent", [](HorizontalRule& h) { h.percent = 100; }},
                                  },
                                  2);
}

TEST(WordJsonOmission, InlineObjectFlags) {
    // The inline object kinds are checked through the general object serializer, so each lambda
    // wraps its record in an InlineObject. The wrapping is the same for the base and the changed
    // record, which leaves only the member's own key as the difference.
    auto field = [](const obj::Field& f) { return serialize_inline_object(InlineObject{f}); };
    check_members<obj::Field>("Field", field,
                              {
                                  {"dirty", [](obj::Field& f) { f.dirty = true; }},
                                  {"code", [](obj::Field& f) { f.code = true; }},
                                  {"form", [](obj::Field& f) { f.form = "<w:ffData/>"; }},
                                  {"locked", [](obj::Field& f) { f.locked = true; }},
                              },
                              4);
    auto shape = [](const obj::Shape& s) { return serialize_inline_object(InlineObject{s}); };
    // story 0 is a valid value and must be written. effects is a nested record in which a
    // default-made glow is already enough, and a fill or stroke of default colour must show too.
    // The "extra" key of a shape is checked with the ShapeExtra rows instead.
    check_members<obj::Shape>("Shape", shape,
                              {
                                  {"freeform", [](obj::Shape& s) { s.freeform = Shared<Freeform>{}; }},
                                  {"effects", [](obj::Shape& s) { s.effects.glow = Glow{}; }},
                                  {"story", [](obj::Shape& s) { s.story = 0; }},
                                  {"fill", [](obj::Shape& s) { s.fill = SolidFill{}; }},
                                  {"stroke", [](obj::Shape& s) { s.stroke = Rgb{}; }},
                              },
                              5);
    auto image = [](const obj::Image& i) { return serialize_inline_object(InlineObject{i}); };
    // Both rows assign default-made handles, so an image must write "ole" or "appearance" because
    // the member is there, whatever the handle holds.
    check_members<obj::Image>("Image", image,
                              {
                                  {"ole", [](obj::Image& i) { i.ole = Shared<Embedded>{}; }},
                                  {"appearance", [](obj::Image& i) { i.appearance = Shared<PictureAppearance>{}; }},
                              },
                              2);
    auto ruby = [](const obj::Ruby& r) { return serialize_inline_object(InlineObject{r}); };
    // The ruby has character properties of its own; setting just bold in them must bring out
    // "props", as it does for a run.
    check_members<obj::Ruby>("Ruby", ruby,
                             {
                                 {"lang", [](obj::Ruby& r) { r.lang = "ja-JP"; }},
                                 {"props", [](obj::Ruby& r) { r.props.bold = true; }},
                             },
                             2);
    auto perm = [](const obj::PermStart& p) { return serialize_inline_object(InlineObject{p}); };
    // Group and editor are independent: a permission start naming one of them must not write the
    // other key.
    check_members<obj::PermStart>("PermStart", perm,
                                  {
                                      {"group", [](obj::PermStart& p) { p.group = "everyone"; }},
                                      {"editor", [](obj::PermStart& p) { p.editor = "a@b"; }},
                                  },
                                  2);
    auto group = [](const obj::Group& g) { return serialize_inline_object(InlineObject{g}); };
    // With a single row the list is written in place. A default CanvasStyle must be enough to
    // write "canvas", so a group that is a canvas stays distinct from a plain one.
    check_members<obj::Group>("Group", group, {{"canvas", [](obj::Group& g) { g.canvas = CanvasStyle{}; }}}, 1);
}
