/*
 * Checks the built-in style sheet against a second, independent description of it in a text file,
 * then checks style chains, table style resolution, the style constructors and the completion of a
 * read sheet with quick styles. The first half is a small parser: read_transcription splits each
 * line into key=value fields and hands them to set_run, set_para and set_table, which reuse the
 * value parsers number, flag, hex and border. A key that no branch knows is a test failure, so the
 * text file and the parser have to grow together. The later tests build their sheets in code and
 * do not read the file.
 */
#include "docx/styles/builtin_styles.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/styles/table_styles.h"

namespace tressel::docx {
namespace {

// ---- The separate transcription in data/builtin_styles.txt -------------------

std::vector<std::string> split(const std::string& line, std::string_view sep) {
    // The result has at least one element: a line without the separator comes back whole, and a
    // trailing separator gives a last empty field. "a/b/" split at "/" gives "a", "b" and "". The
    // separator must not be empty, or the search position would never advance.
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = line.find(sep, from)) != std::string::npos; from = at + sep.size())
        out.push_back(line.substr(from, at - from));
    out.push_back(line.substr(from));
    return out;
}

// std::stof throws on text that does not start with a number, which ends the running test with an
// error.
float number(const std::string& s) { return std::stof(s); }
bool flag(const std::string& s) { return s == "true"; }

// Takes six hex digits without a prefix. The casts to uint8_t keep the low byte of each shift, so
// "156082" gives 0x15, 0x60 and 0x82.
doc::Rgb hex(const std::string& s) {
    uint32_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v, 16);
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// The text has four parts, style/width/space/colour, as in "single/0.5/4/auto". With "auto" the
// colour stays unset instead of becoming black, and at() throws when a part is absent.
doc::Border border(const std::string& s) {
    const auto f = split(s, "/");
    doc::Border b;
    EXPECT_EQ(f.at(0), "single");
    b.style = doc::BorderStyle::Single;
    b.width = number(f.at(1));
    b.space = number(f.at(2));
    if (f.at(3) != "auto") b.color = hex(f.at(3));
    return b;
}

// The underline and vert_align branches test the value as well as the key, so a value other than
// the one they know ends in the failure at the bottom and is not silently skipped.
void set_run(doc::CharProps& r, const std::string& key, const std::string& v) {
    if (key == "font") r.font = v;
    else if (key == "lang") r.lang = v;
    else if (key == "size") r.size = number(v);
    else if (key == "kern") r.kern = number(v);
    else if (key == "spacing") r.spacing = number(v);
    else if (key == "color") r.color = hex(v);
    else if (key == "bold") r.bold = flag(v);
    else if (key == "italic") r.italic = flag(v);
    else if (key == "small_caps") r.small_caps = flag(v);
    else if (key == "underline" && v == "single") r.underline = doc::UnderlineStyle::Single;
    else if (key == "vert_align" && v == "superscript") r.vert_align = doc::RunVertAlign::Superscript;
    else ADD_FAILURE() << "run key " << key;
}

// border.top creates the border set and border.bottom writes into it, so on a line of the text
// file the top border comes first. line takes just the "multiple:" form, whose nine characters are
// cut off before the number is read: "multiple:1.5" gives 1.5.
void set_para(doc::ParaProps& p, const std::string& key, const std::string& v) {
    if (key == "space_before") p.space_before = number(v);
    else if (key == "space_after") p.space_after = number(v);
    else if (key == "indent_left") p.indent_left = number(v);
    else if (key == "indent_right") p.indent_right = number(v);
    else if (key == "line" && v.starts_with("multiple:"))
        p.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, number(v.substr(9))};
    else if (key == "widow_control") p.widow_control = flag(v);
    else if (key == "contextual_spacing") p.contextual_spacing = flag(v);
    else if (key == "keep_next") p.keep_next = flag(v);
    else if (key == "keep_lines") p.keep_lines = flag(v);
    else if (key == "outline_level") p.outline_level = static_cast<uint8_t>(std::stoi(v));
    else if (key == "align" && v == "center") p.align = doc::Justification::Center;
    else if (key == "border.top") p.borders.emplace().top = border(v);
    else if (key == "border.bottom") p.borders->bottom = border(v);
    else if (key == "tab") {
        // A tab is written as alignment@position. Each tab key appends to the list, so the order
        // in the text file is the order compared.
        const auto f = split(v, "@");
        if (!p.tabs) p.tabs.emplace();
        p.tabs->push_back({number(f.at(1)), f.at(0) == "center" ? doc::TabAlign::Center : doc::TabAlign::Right,
                           doc::TabLeader::None});
    } else ADD_FAILURE() << "para key " << key;
}

void set_table(TableStyleProps& t, const std::string& key, const std::string& v) {
    // sides4 sets the four outer lines; sides6 adds the inner ones, where between is the
    // horizontal line and inside_v the vertical one. emplace starts from an empty set, so lines
    // from an earlier key do not remain.
    if (key == "sides6" || key == "sides4") {
        doc::Borders& w = t.whole_table_borders.emplace();
        w.top = w.left = w.bottom = w.right = border(v);
        if (key == "sides6") w.between = w.inside_v = border(v);
    } else if (key == "row_band_size") t.row_band_size = std::stoul(v);
    else if (key == "col_band_size") t.col_band_size = std::stoul(v);
    else if (key == "first_row_run.bold") t.first_row_run.bold = flag(v);
    else if (key == "first_row_run.color") t.first_row_run.color = hex(v);
    else if (key == "first_col_run.bold") t.first_col_run.bold = flag(v);
    else if (key == "first_row_shading") t.first_row_shading = hex(v);
    else if (key == "band1_horz_shading") t.band1_horz_shading = hex(v);
    else if (key == "last_row_top_border") t.last_row_top_border = border(v);
    else ADD_FAILURE() << "table key " << key;
}

// run and para hold the document defaults; styles keeps the order of the text file, because the
// comparison goes by index.
struct Transcription {
    doc::CharProps run;
    doc::ParaProps para;
    std::vector<WordStyle> styles;
};

Transcription read_transcription() {
    Transcription out;
    std::ifstream in(std::string(TRESSEL_DOCX_TEST_DATA) + "/builtin_styles.txt");
    // An unreadable file does not stop here: the loop reads nothing, and the test then fails on
    // the number of styles.
    EXPECT_TRUE(in.good());
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto fields = split(line, " | ");
        WordStyle s;
        s.built_in = true;
        // On the "defaults" line these references point into the result, on other lines into the
        // local style. They must not be used after s is moved into the list below.
        doc::CharProps& run = fields[0] == "defaults" ? out.run : s.run.edit();
        doc::ParaProps& para = fields[0] == "defaults" ? out.para : s.para.edit();
        for (size_t i = 1; i < fields.size(); ++i) {
            const std::string& f = fields[i];
            // Only the first '=' separates, so a value may contain more of them. A field without
            // one, such as q_format, is a bare flag with an empty value.
            const size_t eq = f.find('=');
            const std::string key = f.substr(0, eq);
            const std::string value = eq == std::string::npos ? "" : f.substr(eq + 1);
            if (key == "id") s.id = value;
            else if (key == "name") s.name = value;
            else if (key == "kind") {
                s.kind = value == "character" ? StyleKind::CharacterStyle
                         : value == "table"   ? StyleKind::TableStyle
                                              : StyleKind::ParagraphStyle;
                // The table.* keys dereference s.table, so kind=table has to come before them on
                // the line. Putting kind later would also replace table values already read.
                if (s.kind == StyleKind::TableStyle) s.table = TableStyleProps{};
            } else if (key == "based_on") s.based_on = value;
            else if (key == "next") s.next = value;
            else if (key == "link") s.link = value;
            else if (key == "ui") s.ui_priority = std::stoul(value);
            else if (key == "q_format") s.q_format = true;
            else if (key == "semi_hidden") s.semi_hidden = true;
            else if (key.starts_with("run.")) set_run(run, key.substr(4), value);
            else if (key.starts_with("para.")) set_para(para, key.substr(5), value);
            else if (key.starts_with("table.")) set_table(*s.table, key.substr(6), value);
            else ADD_FAILURE() << "key " << key;
        }
        // The style made for the "defaults" line is dropped here; its values went straight into
        // the result.
        if (fields[0] == "style") out.styles.push_back(std::move(s));
    }
    return out;
}

// ---- Tests ------------------------------------------------------------------

TEST(BuiltinStyles, MatchTheTranscription) {
    const WordStyleSheet sheet = build_default_styles();
    const Transcription want = read_transcription();
    EXPECT_EQ(sheet.default_run, want.run);
    EXPECT_EQ(sheet.default_para, want.para);
    EXPECT_TRUE(sheet.has_para_default);
    EXPECT_FALSE(sheet.implicit_defaults || sheet.fallback_font || sheet.latent_styles_xml);
    // Both sizes are asserted, not just expected, because the loop indexes the two lists together.
    ASSERT_EQ(sheet.styles().size(), 54u);
    ASSERT_EQ(want.styles.size(), 54u);
    for (size_t i = 0; i < 54; ++i) {
        const WordStyle& got = sheet.styles()[i];
        const WordStyle& w = want.styles[i];
        SCOPED_TRACE(w.id);
        // The members are compared one by one so that a failure names the one that differs. The
        // comparison of whole styles at the end also covers members without a check of their own.
        EXPECT_EQ(got.id, w.id);
        EXPECT_EQ(got.name, w.name);
        EXPECT_EQ(got.kind, w.kind);
        EXPECT_EQ(got.based_on, w.based_on);
        EXPECT_EQ(got.next, w.next);
        EXPECT_EQ(got.link, w.link);
        EXPECT_EQ(got.ui_priority, w.ui_priority);
        EXPECT_EQ(got.q_format, w.q_format);
        EXPECT_EQ(got.semi_hidden, w.semi_hidden);
        EXPECT_TRUE(got.built_in);
        EXPECT_FALSE(got.locked || got.is_default);
        EXPECT_EQ(got.para, w.para);
        EXPECT_EQ(got.run, w.run);
        EXPECT_EQ(got.table, w.table);
        EXPECT_EQ(got, w);
    }
    // The name contains an en dash, spelled as its three UTF-8 bytes.
    EXPECT_EQ(sheet.find("GridTable4AccentBlue")->name, "Grid Table 4 \xE2\x80\x93 Blue");
}

TEST(BuiltinStyles, BuildsAreEqualAndIndependent) {
    WordStyleSheet a = build_default_styles();
    const WordStyleSheet b = build_default_styles();
    EXPECT_EQ(a, b);
    // Changes one style and one document default in a. If two builds shared any of that data, the
    // edit would show up in b, where Normal must stay not bold and the default size must stay 12.
    a.modify(*a.find_index("Normal"), [](WordStyle& s) { s.run.edit().bold = true; });
    a.default_run.size = 30;
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(b.find("Normal")->run->bold);
    EXPECT_EQ(b.default_run.size, 12.0f);
}

TEST(BuiltinStyles, ChainsAndTableResolution) {
    const WordStyleSheet sheet = build_default_styles();
    // Chains run from the root style down to the requested one, so later entries override earlier
    // ones when applied in order.
    auto ids = [&](std::string_view id) {
        std::vector<std::string> out;
        for (const WordStyle* s : style_chain(sheet, id)) out.push_back(s->id);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(ids("Normal"), V{"Normal"});
    // The parentheses keep the macro from taking the comma inside the braces as the start of
    // another argument.
    EXPECT_EQ(ids("Heading1"), (V{"Normal", "Heading1"}));
    EXPECT_EQ(ids("TOCHeading"), (V{"Normal", "Heading1", "TOCHeading"}));
    EXPECT_EQ(ids("TableNormal"), V{"TableNormal"});
    EXPECT_EQ(ids("GridTable4AccentBlue"), (V{"TableNormal", "GridTable4AccentBlue"}));

    const auto blue = resolve_table_style(sheet, "GridTable4AccentBlue");
    ASSERT_TRUE(blue);
    EXPECT_EQ(blue->table.row_band_size, 1u);
    EXPECT_EQ(blue->table.col_band_size, 1u);
    EXPECT_EQ(blue->table.first_row_shading, (doc::Rgb{0x15, 0x60, 0x82}));
    EXPECT_EQ(blue->para.space_after, 0.0f);

    // A table without a style in a new document: "TableNormal", which sets
    // nothing but the row band size.
    const auto plain = effective_table_style(sheet, std::nullopt);
    ASSERT_TRUE(plain);
    // Comparing with a whole struct, not just the band size, proves that the resolved table sets
    // nothing else.
    TableStyleProps only_band;
    only_band.row_band_size = 1;
    EXPECT_EQ(plain->table, only_band);
    EXPECT_EQ(plain->para, doc::ParaProps{});
    EXPECT_TRUE(doc::char_props_is_default(plain->run));
}

TEST(BuiltinStyles, ConstructorsSetTheirShapes) {
    doc::CharProps bold;
    bold.bold = true;
    const WordStyle c = builtin_character_style("X", "x", 7, bold);
    EXPECT_EQ(c.kind, StyleKind::CharacterStyle);
    EXPECT_EQ(c.based_on, "DefaultParagraphFont");
    EXPECT_TRUE(c.q_format && c.built_in);
    EXPECT_EQ(c.ui_priority, 7u);
    EXPECT_EQ(c.run, bold);
    EXPECT_FALSE(c.table);

    // Only the column band size is given. The constructor adds a row band size of 1 and a
    // paragraph space after of 0, and keeps the 3.
    TableStyleProps t;
    t.col_band_size = 3;
    const WordStyle ts = builtin_table_style("T", "t", t);
    EXPECT_EQ(ts.based_on, "TableNormal");
    EXPECT_EQ(ts.ui_priority, 60u);
    EXPECT_FALSE(ts.q_format);
    ASSERT_TRUE(ts.table);
    EXPECT_EQ(ts.table->row_band_size, 1u);
    EXPECT_EQ(ts.table->col_band_size, 3u);
    EXPECT_EQ(ts.para->space_after, 0.0f);
}

// The order is part of the expectation: completing an empty sheet must append the styles in
// exactly this sequence.
const std::vector<std::string> kQuickIds{
    "Normal", "NoSpacing", "Heading1", "Heading2", "Heading3", "Title", "Subtitle", "SubtleEmphasis", "Emphasis",
    "IntenseEmphasis", "Strong", "Quote", "IntenseQuote", "SubtleReference", "IntenseReference", "BookTitle",
    "ListParagraph"};

std::vector<std::string> ids_of(const WordStyleSheet& sheet) {
    std::vector<std::string> out;
    for (const WordStyle& s : sheet.styles()) out.push_back(s.id);
    return out;
}

WordStyle read_style(std::string id, std::string name, StyleKind kind, bool built_in) {
    WordStyle s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.kind = kind;
    s.built_in = built_in;
    return s;
}

TEST(BuiltinStyles, QuickStyleCompletion) {
    WordStyleSheet empty = empty_style_sheet();
    add_builtin_quick_styles(empty);
    EXPECT_EQ(ids_of(empty), kQuickIds);  // linked "HeadingNChar" styles are not in the set
    const WordStyleSheet builtin = build_default_styles();
    for (const WordStyle& s : empty.styles()) EXPECT_EQ(s, *builtin.find(s.id));

    // Eight read styles each block one of the seventeen quick styles, so nine are appended. A
    // built-in style of the right kind is matched by name regardless of case and becomes a quick
    // style: "HEADING 1" with id "H1" counts as Heading1.
    WordStyleSheet read = empty_style_sheet();
    read.append(read_style("style0", "Normal", StyleKind::ParagraphStyle, true));
    read.append(read_style("H1", "HEADING 1", StyleKind::ParagraphStyle, true));
    read.append(read_style("Heading2", "heading 2", StyleKind::ParagraphStyle, true));
    // A priority that was read must survive: this style keeps 3, while "HEADING 1", which has
    // none, receives 10.
    read.modify(2, [](WordStyle& s) { s.ui_priority = 3; });
    read.append(read_style("MyQuote", "quote", StyleKind::ParagraphStyle, false));
    read.append(read_style("Strong", "Strong", StyleKind::ParagraphStyle, true));  // another kind
    read.append(read_style("Emph", "Title", StyleKind::CharacterStyle, true));     // name of a built-in
    // Here it is the id, not the name, that collides. Appending the built-in Subtitle would give
    // the sheet two styles with the same id, so it is left out, and the read style stays as it is.
    read.append(read_style("Subtitle", "Something", StyleKind::CharacterStyle, false));
    read.append(read_style("NoSpacing", "x", StyleKind::TableStyle, true));
    const size_t before = read.styles().size();
    add_builtin_quick_styles(read);

    const auto& st = read.styles();
    EXPECT_TRUE(st[0].q_format);
    EXPECT_EQ(st[0].ui_priority, 0u);
    EXPECT_TRUE(st[1].q_format);
    EXPECT_EQ(st[1].ui_priority, 10u);
    EXPECT_TRUE(st[2].q_format);
    EXPECT_EQ(st[2].ui_priority, 3u);
    EXPECT_FALSE(st[3].q_format);  // custom "quote" stays, and brings no copy
    EXPECT_FALSE(st[4].q_format);  // "Strong" of another kind stays
    EXPECT_FALSE(st[5].q_format);
    EXPECT_FALSE(st[6].q_format);
    EXPECT_FALSE(st[7].q_format);
    std::vector<std::string> appended;
    for (size_t i = before; i < st.size(); ++i) appended.push_back(st[i].id);
    EXPECT_EQ(appended, (std::vector<std::string>{"Heading3", "SubtleEmphasis", "Emphasis", "IntenseEmphasis",
                                                  "IntenseQuote", "SubtleReference", "IntenseReference", "BookTitle",
                                                  "ListParagraph"}));
    // Lookup by id must find the appended styles too, and return the very element in the list.
    EXPECT_EQ(read.find("Heading3"), &st[before]);
}

// A read style whose id is a built-in style's name keeps that style out.
TEST(BuiltinStyles, QuickStyleCompletionIdEqualsName) {
    WordStyleSheet read = empty_style_sheet();
    read.append(read_style("List Paragraph", "Something else", StyleKind::ParagraphStyle, false));
    add_builtin_quick_styles(read);
    EXPECT_EQ(read.find("ListParagraph"), nullptr);
    // One read style plus sixteen appended ones: ListParagraph is the only one held back.
    EXPECT_EQ(read.styles().size(), kQuickIds.size());
}

}  // namespace
}  // namespace tressel::docx
