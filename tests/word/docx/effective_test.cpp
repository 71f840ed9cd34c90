/*
 * Checks how the final properties of a paragraph or run are worked out from layers: the sheet's
 * defaults, a table style, the paragraph style with its bases, a character style and the
 * properties set directly. Tests build a small WordStyleSheet in memory, pass it with direct
 * properties to effective_paragraph_props or effective_run_props, and compare fields of the
 * result. The pointer argument carries the table layer, null where there is none. Several tests
 * change the sheet or the direct properties between checks, so their statements depend on order.
 * Values out of range, NaN and infinity are expected to be clamped, replaced or dropped, not
 * reported as errors.
 */
#include "docx/styles/effective.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/style_fixture.h"

namespace tressel::docx {
namespace {

using doc::CharProps;
using doc::ParaProps;

using testing::style;

ParaProps with_style(std::string id) {
    ParaProps p;
    p.style = std::move(id);
    return p;
}

// Reduces merged stops to their positions, leaving out alignment and leader. The order is kept, so
// comparing with a list also checks the sorting.
std::vector<float> positions(const EffectiveParaProps& e) {
    std::vector<float> out;
    for (const doc::TabStop& t : e.tabs) out.push_back(t.pos);
    return out;
}

doc::TabStop stop(float pos, doc::TabAlign align = doc::TabAlign::Left) { return {pos, align, doc::TabLeader::None}; }

TEST(EffectiveProps, ParagraphStyleChoice) {
    WordStyleSheet sheet;
    WordStyle normal = style("Normal");
    // The styles here get different alignments, so the alignment in the result tells which one was
    // applied. Right would mean that the character style's paragraph properties had leaked in.
    normal.para.edit().align = doc::Justification::Center;
    sheet.upsert(normal);
    WordStyle emphasis = style("Emphasis", std::nullopt, StyleKind::CharacterStyle);
    emphasis.para.edit().align = doc::Justification::Right;
    sheet.upsert(emphasis);

    // A character style named as paragraph style: "Normal" formats it, the id stays.
    EffectiveParaProps e = effective_paragraph_props(sheet, with_style("Emphasis"), nullptr);
    EXPECT_EQ(e.style, "Emphasis");
    EXPECT_EQ(e.align, doc::Justification::Center);

    // With a default paragraph style that one wins over "Normal".
    WordStyle body = style("Body");
    body.is_default = true;
    body.para.edit().align = doc::Justification::Justify;
    sheet.upsert(body);
    // An id of the wrong kind and an unknown id both end at the default style. An id that names a
    // real paragraph style, such as "Normal", is used itself even though "Body" is the default.
    EXPECT_EQ(effective_paragraph_props(sheet, with_style("Emphasis"), nullptr).align, doc::Justification::Justify);
    EXPECT_EQ(effective_paragraph_props(sheet, with_style("Missing"), nullptr).align, doc::Justification::Justify);
    EXPECT_EQ(effective_paragraph_props(sheet, with_style("Normal"), nullptr).align, doc::Justification::Center);
    // No style at all means "Normal", not the default style.
    e = effective_paragraph_props(sheet, ParaProps{}, nullptr);
    EXPECT_EQ(e.style, "Normal");
    EXPECT_EQ(e.align, doc::Justification::Center);
    // The answer is "Normal" even for an empty sheet, so a returned id is no proof that the sheet
    // holds that style.
    EXPECT_EQ(choose_paragraph_style(WordStyleSheet{}, "Anything"), "Normal");
}

TEST(EffectiveProps, CircularAndLongChains) {
    WordStyleSheet sheet;
    // The two styles are based on each other, so the walk has to stop at a style it has already
    // visited. Size is set by both and shows the order of laying; bold is set by Pong alone and
    // shows that the base was reached at all.
    WordStyle ping = style("Ping", "Pong");
    ping.run.edit().size = 20;
    WordStyle pong = style("Pong", "Ping");
    pong.run.edit().size = 30;
    pong.run.edit().bold = true;
    sheet.upsert(ping);
    sheet.upsert(pong);
    const EffectiveRunProps r = effective_run_props(sheet, std::string("Ping"), nullptr, CharProps{});
    EXPECT_EQ(r.size, 20);  // Pong first, then Ping
    EXPECT_TRUE(r.bold);

    // Forty styles, each based on the one before and setting its own indent:
    // the 32 nearest are laid, the nearest winning.
    for (int i = 0; i < 40; ++i) {
        WordStyle s = style(fmt::format("L{}", i));
        // L0 gets no base, so the chain really has an end and the limit of 32 is what cuts it
        // short.
        if (i) s.based_on = fmt::format("L{}", i - 1);
        s.para.edit().indent_left = static_cast<float>(i);
        // Counting down from L39, the 32nd style is L8 (39 - 31), so its right indent has to
        // arrive. L7 is the 33rd, so its first-line indent is lost and the result stays 0. Moving
        // the limit by one in either direction breaks one of the two checks.
        if (i == 8) s.para.edit().indent_right = 8;  // the farthest of the 32
        if (i == 7) s.para.edit().indent_first = 7;  // beyond them
        sheet.upsert(s);
    }
    const EffectiveParaProps e = effective_paragraph_props(sheet, with_style("L39"), nullptr);
    EXPECT_EQ(e.indent_left, 39);
    EXPECT_EQ(e.indent_right, 8);
    EXPECT_EQ(e.indent_first, 0);
}

TEST(EffectiveProps, TabStopMerge) {
    WordStyleSheet sheet;
    WordStyle normal = style("Normal");
    // Stops add up along the chain instead of one list replacing the other: Child sets 72 alone,
    // yet ends with 36, 72 and 100.
    normal.para.edit().tabs = std::vector{stop(36), stop(100)};
    sheet.upsert(normal);
    WordStyle child = style("Child", "Normal");
    child.para.edit().tabs = std::vector{stop(72)};
    sheet.upsert(child);

    // Lays a paragraph's own stops over those of the named style. The own list is set even when it
    // is empty, and an empty list leaves the style's stops in place; it does not mean "no tabs".
    auto tabs_of = [&](std::string id, std::vector<doc::TabStop> own) {
        ParaProps p = with_style(std::move(id));
        p.tabs = std::move(own);
        return positions(effective_paragraph_props(sheet, p, nullptr));
    };
    // A new stop less than half a point from an inherited one replaces it: 36.4 is 0.4 away from
    // 36 and takes its place. At exactly 0.5 the two count as different stops, so 36 and 36.5 both
    // stay.
    EXPECT_EQ(tabs_of("Normal", {stop(36.4f)}), (std::vector<float>{36.4f, 100}));
    EXPECT_EQ(tabs_of("Normal", {stop(36.5f)}), (std::vector<float>{36, 36.5f, 100}));
    EXPECT_EQ(tabs_of("Child", {}), (std::vector<float>{36, 72, 100}));
    // A clear stop removes the style's stop near it and never shows itself.
    EXPECT_EQ(tabs_of("Child", {stop(72.3f, doc::TabAlign::Clear)}), (std::vector<float>{36, 100}));
    // A clear stop and an ordinary one at the same place in one layer: the
    // ordinary one stays.
    EXPECT_EQ(tabs_of("Normal", {stop(50, doc::TabAlign::Clear), stop(50)}), (std::vector<float>{36, 50, 100}));
    // Non-finite positions are dropped; the rest sorted.
    EXPECT_EQ(tabs_of("Normal", {stop(std::numeric_limits<float>::quiet_NaN()), stop(10)}),
              (std::vector<float>{10, 36, 100}));

    // The same merge runs along the chain in resolve_paragraph_style.
    const auto [para, run] = resolve_paragraph_style(sheet, "Child", ParaProps{}, CharProps{});
    // The assertion ends the test when there is no list, because the next line dereferences the
    // optional. The three stops are 36 and 100 from Normal and 72 from Child. The resolved
    // paragraph layer carries no style id, although "Child" was resolved.
    ASSERT_TRUE(para.tabs);
    EXPECT_EQ(para.tabs->size(), 3u);
    EXPECT_FALSE(para.style);
}

TEST(EffectiveProps, SizesAndImpliedDefaults) {
    WordStyleSheet sheet;
    // With nothing stored and implicit_defaults off, the result still has usable values, so
    // callers get a size and a font even from an empty sheet.
    EffectiveRunProps r = effective_run_props(sheet, std::nullopt, nullptr, CharProps{});
    EXPECT_EQ(r.size, 11);
    EXPECT_EQ(r.size_cs, 11);
    EXPECT_EQ(r.kern, 0);
    EXPECT_EQ(r.font, "Aptos");
    EXPECT_EQ(r.font_cs, "Aptos");
    EXPECT_EQ(effective_paragraph_props(sheet, ParaProps{}, nullptr).space_after, 0);

    // With implied defaults on, size stays 11 while size_cs goes from 11 to 12, kern from 0 to 1
    // and the space after from 0 to 8.
    sheet.implicit_defaults = true;
    sheet.fallback_font = "Malgun Gothic";
    r = effective_run_props(sheet, std::nullopt, nullptr, CharProps{});
    EXPECT_EQ(r.size, 11);
    EXPECT_EQ(r.size_cs, 12);
    EXPECT_EQ(r.kern, 1);
    EXPECT_EQ(r.font, "Malgun Gothic");
    EXPECT_EQ(r.font_hansi, "Malgun Gothic");  // a bare default font names the high-ANSI font
    EXPECT_EQ(r.font_ea, "Malgun Gothic");
    EXPECT_EQ(effective_paragraph_props(sheet, ParaProps{}, nullptr).space_after, 8);
    // default_run_props gives the default layer as it is, before the font is spread to the other
    // font fields. That is why font_hansi is unset here but filled in the effective result above.
    const CharProps dr = default_run_props(sheet);
    EXPECT_EQ(dr.size_cs, 12);
    EXPECT_FALSE(dr.font_hansi);

    // Stored defaults lie over the implied ones; clamps hold.
    sheet.default_run.size = 5000;
    sheet.default_para.space_after = 3;
    // Finite values go to the nearest limit: spacing -400 becomes -100 and scale 0 becomes 1.
    // Non-finite ones become 0. For kern that is 0 and not the implied 1, so a NaN set directly
    // does not fall back to the layer below.
    CharProps run;
    run.spacing = -400;
    run.scale = 0;
    run.position = std::numeric_limits<float>::infinity();
    run.kern = std::numeric_limits<float>::quiet_NaN();
    r = effective_run_props(sheet, std::nullopt, nullptr, run);
    EXPECT_EQ(r.size, 1638);
    EXPECT_EQ(r.size_cs, 12);
    EXPECT_EQ(r.spacing, -100);
    EXPECT_EQ(r.scale, 1);
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(r.kern, 0);
    EXPECT_EQ(effective_paragraph_props(sheet, ParaProps{}, nullptr).space_after, 3);
}

TEST(EffectiveProps, SymbolFonts) {
    WordStyleSheet sheet;
    WordStyle wing = style("Wing", std::nullopt, StyleKind::CharacterStyle);
    wing.run.edit().sym_font = "Wingdings";
    wing.run.edit().font_cs = "Cs";
    sheet.upsert(wing);

    CharProps run;
    run.font = "Arial";
    // A blank symbol font is not treated as missing: it replaces font_cs, font_hansi and font_ea
    // but leaves font at "Arial". A real name, as in the next case, replaces font too.
    run.sym_font = "  ";
    EffectiveRunProps r = effective_run_props(sheet, std::nullopt, nullptr, run);
    EXPECT_EQ(r.font, "Arial");
    EXPECT_EQ(r.font_cs, "  ");
    EXPECT_EQ(r.font_hansi, "  ");
    EXPECT_EQ(r.font_ea, "  ");

    run.sym_font = "Symbol";
    r = effective_run_props(sheet, std::nullopt, nullptr, run);
    EXPECT_EQ(r.font, "Symbol");
    EXPECT_EQ(r.font_cs, "Symbol");

    // A character style's symbol font never reaches the run.
    CharProps styled;
    styled.style = "Wing";
    styled.font = "Arial";
    r = effective_run_props(sheet, std::nullopt, nullptr, styled);
    EXPECT_EQ(r.font, "Arial");
    // The rest of the character style still applies, so font_cs comes from Wing. font_hansi
    // follows the run's own "Arial", and font_ea stays unset because no layer gives one.
    EXPECT_EQ(r.font_cs, "Cs");
    EXPECT_EQ(r.font_hansi, "Arial");
    EXPECT_FALSE(r.font_ea);
}

TEST(EffectiveProps, RunFlagsColoursAndBorders) {
    WordStyleSheet sheet;
    CharProps run;
    // bold_cs follows bold as long as it is not set itself; the explicit false further down wins
    // over bold.
    run.bold = true;
    // A highlight of None and a border of style Empty come out as no value, the border despite its
    // width of 1. Callers can test for presence alone.
    run.highlight = doc::Highlight::None;
    run.border = doc::Border{doc::BorderStyle::Empty, 1, false, std::nullopt, 0};
    EffectiveRunProps r = effective_run_props(sheet, std::nullopt, nullptr, run);
    EXPECT_TRUE(r.bold_cs);
    EXPECT_FALSE(r.italic_cs);
    EXPECT_FALSE(r.highlight);
    EXPECT_FALSE(r.border);
    EXPECT_EQ(r.color, doc::Color{doc::AutoColor{}});
    EXPECT_EQ(r.vert_align, doc::RunVertAlign::Baseline);

    run.bold_cs = false;
    run.highlight = doc::Highlight::DarkYellow;
    run.border = doc::Border{doc::BorderStyle::Single, 0.5f, false, std::nullopt, 0};
    run.text_effects = doc::TextEffects{};
    r = effective_run_props(sheet, std::nullopt, nullptr, run);
    EXPECT_FALSE(r.bold_cs);
    EXPECT_EQ(r.highlight, (doc::Rgb{0x80, 0x80, 0x00}));
    EXPECT_TRUE(r.border);
    EXPECT_FALSE(r.text_effects);  // empty effects are dropped

    // The border is still the Single one set above, so a width of 0 is enough by itself to drop
    // it.
    run.border->width = 0;
    EXPECT_FALSE(effective_run_props(sheet, std::nullopt, nullptr, run).border);
}

TEST(EffectiveProps, ChangeRecordsOfStylesStayWithTheStyles) {
    WordStyleSheet sheet;
    WordStyle normal = style("Normal");
    // The numbers 7, 8 and 9 differ so that the result shows whose record was taken. The paragraph
    // style's and the character style's must both stay out; the run's own 9 is passed on.
    normal.run.edit().fmt_change = doc::PropChange<CharProps>{7, {}};
    sheet.upsert(normal);
    WordStyle strong = style("Strong", std::nullopt, StyleKind::CharacterStyle);
    strong.run.edit().fmt_change = doc::PropChange<CharProps>{8, {}};
    sheet.upsert(strong);
    CharProps run;
    run.style = "Strong";
    EXPECT_FALSE(effective_run_props(sheet, std::nullopt, nullptr, run).fmt_change_rev);
    run.fmt_change = doc::PropChange<CharProps>{9, {}};
    EXPECT_EQ(effective_run_props(sheet, std::nullopt, nullptr, run).fmt_change_rev, 9u);
}

TEST(EffectiveProps, TableStyleLayers) {
    WordStyleSheet sheet;
    WordStyle normal = style("Normal");
    normal.run.edit().italic = true;
    normal.para.edit().space_after = 4;
    sheet.upsert(normal);
    CharProps table_run;
    table_run.bold = true;
    table_run.italic = false;  // the paragraph style lies above the table style
    table_run.style = "Ignored";
    // No paragraph style id is given, yet Normal still applies: its italic covers the table's
    // false, while the table's bold shows through because Normal does not set bold.
    const EffectiveRunProps r = effective_run_props(sheet, std::nullopt, &table_run, CharProps{});
    EXPECT_TRUE(r.bold);
    EXPECT_TRUE(r.italic);
    ParaProps table_para;
    table_para.space_after = 0;
    // Normal sets no alignment, so the table's Center survives, whereas the table's space of 0
    // gives way to Normal's 4.
    table_para.align = doc::Justification::Center;
    const EffectiveParaProps e = effective_paragraph_props(sheet, ParaProps{}, &table_para);
    EXPECT_EQ(e.space_after, 4);
    EXPECT_EQ(e.align, doc::Justification::Center);
}

TEST(EffectiveProps, LineSpacingTable) {
    using R = doc::LineSpacing::Rule;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::optional<doc::LineSpacing> in;
        doc::LineSpacing want;
    };
    // Limits and NaN replacements depend on the rule. Multiple is held between 0.06 and 132 and
    // turns NaN into 1; Exactly is held between 0.7 and 1584 and turns NaN into 12; AtLeast does
    // not go below 0 and turns NaN into 0. No spacing at all gives a multiple of 1.
    const Case cases[] = {
        {std::nullopt, {R::Multiple, 1}},  {doc::LineSpacing{R::Exactly, 0.2f}, {R::Exactly, 0.7f}},
        {doc::LineSpacing{R::Multiple, 500}, {R::Multiple, 132}}, {doc::LineSpacing{R::Multiple, 0}, {R::Multiple, 0.06f}},
        {doc::LineSpacing{R::Multiple, nan}, {R::Multiple, 1}},    {doc::LineSpacing{R::AtLeast, -3}, {R::AtLeast, 0}},
        {doc::LineSpacing{R::AtLeast, nan}, {R::AtLeast, 0}},      {doc::LineSpacing{R::Exactly, nan}, {R::Exactly, 12}},
        {doc::LineSpacing{R::Exactly, 9000}, {R::Exactly, 1584}},
    };
    for (const Case& c : cases) {
        ParaProps p;
        p.line_spacing = c.in;
        EXPECT_EQ(effective_paragraph_props(WordStyleSheet{}, p, nullptr).line_spacing, c.want);
    }
}

TEST(EffectiveProps, SpacingUnitsDropCapsAndNumbering) {
    const WordStyleSheet sheet;
    ParaProps p;
    // Automatic spacing comes before both other forms. The result is 14, not the 36 that 300
    // hundredths of a line would give, nor the 5 points.
    p.space_before_auto = true;
    p.space_before_lines = 300;
    p.space_before = 5;
    p.space_after_lines = 150;
    p.space_after = 5;
    EffectiveParaProps e = effective_paragraph_props(sheet, p, nullptr);
    EXPECT_EQ(e.space_before, 14);
    // The line-based value is in hundredths of a 12-point line and wins over the points: 150 / 100
    // * 12 = 18.
    EXPECT_EQ(e.space_after, 18);
    EXPECT_EQ(e.space_before_lines, 300);
    // -20 gives -2.4 points, which is raised to 0; it does not fall back to the 5 points. The huge
    // value after it is cut to 1584.
    p.space_after_lines = -20;
    EXPECT_EQ(effective_paragraph_props(sheet, p, nullptr).space_after, 0);
    p.space_after_lines = 100000000;
    EXPECT_EQ(effective_paragraph_props(sheet, p, nullptr).space_after, 1584);

    ParaProps cap;
    // A drop cap suppresses the paragraph's frame, which comes back once drop_cap is reset. A
    // blank drop cap font counts as none, and 20 lines are cut to 10.
    cap.drop_cap = 3;
    cap.frame = doc::TextFrame{};
    cap.frame->w = 20;
    cap.drop_cap_font = " ";
    e = effective_paragraph_props(sheet, cap, nullptr);
    EXPECT_EQ(e.drop_cap, 3);
    EXPECT_FALSE(e.frame);
    EXPECT_FALSE(e.drop_cap_font);
    cap.drop_cap = 20;
    EXPECT_EQ(effective_paragraph_props(sheet, cap, nullptr).drop_cap, 10);
    cap.drop_cap.reset();
    EXPECT_TRUE(effective_paragraph_props(sheet, cap, nullptr).frame);

    ParaProps num;
    // List id 0 means no numbering, so the whole reference is dropped even though it has a level.
    // Outline levels run up to 8; 9 is dropped, not clamped.
    num.numbering = doc::NumRef{0, 1};
    num.outline_level = 9;
    e = effective_paragraph_props(sheet, num, nullptr);
    EXPECT_FALSE(e.numbering);
    EXPECT_FALSE(e.outline_level);
    num.numbering = doc::NumRef{4, 1};
    num.outline_level = 8;
    e = effective_paragraph_props(sheet, num, nullptr);
    EXPECT_EQ(e.numbering, (doc::NumRef{4, 1}));
    EXPECT_EQ(e.outline_level, 8);
}

TEST(EffectiveProps, ParagraphBorders) {
    const WordStyleSheet sheet;
    const doc::Border nil{doc::BorderStyle::None, 1, false, std::nullopt, 0};
    const doc::Border none_spaced{doc::BorderStyle::Empty, 0, false, std::nullopt, 4};
    const doc::Border single{doc::BorderStyle::Single, 1, false, std::nullopt, 0};
    struct Case {
        const char* what;
        doc::Borders in;
        bool kept;
    };
    // A set survives if it has a visible border, or an Empty top border with space. The same
    // spacing on the left does not keep it. A set with nothing worth keeping comes back as no
    // value, so has_value alone tells whether to draw.
    const Case cases[] = {
        {"a visible bottom", {.bottom = single}, true},
        {"an invisible left only", {.left = nil}, false},
        {"an invisible right only, like the left", {.right = nil}, false},
        {"a none top with space", {.top = none_spaced}, true},
        {"a none left with space", {.left = none_spaced}, false},
        {"a present set with nothing in it", {}, false},
    };
    for (const Case& c : cases) {
        ParaProps p;
        p.borders = c.in;
        EXPECT_EQ(effective_paragraph_props(sheet, p, nullptr).borders.has_value(), c.kept) << c.what;
    }
}

TEST(EffectiveProps, DocumentsWithoutNormal) {
    WordStyleSheet sheet;
    sheet.upsert(style("Body"));
    // Without a Normal style and with implied defaults off, widow control and both automatic
    // spacings are off, while kinsoku and the grid stay on. word_wrap_set separates a given false
    // from the default.
    EffectiveParaProps e = effective_paragraph_props(sheet, ParaProps{}, nullptr);
    EXPECT_FALSE(e.widow_control);
    EXPECT_FALSE(e.auto_space_de);
    EXPECT_FALSE(e.auto_space_dn);
    EXPECT_TRUE(e.kinsoku);
    EXPECT_TRUE(e.snap_to_grid);
    EXPECT_FALSE(e.word_wrap_set);
    ParaProps p;
    p.widow_control = true;
    p.word_wrap = false;
    e = effective_paragraph_props(sheet, p, nullptr);
    EXPECT_TRUE(e.widow_control);
    EXPECT_FALSE(e.word_wrap);
    EXPECT_TRUE(e.word_wrap_set);
    // An empty Normal is enough to turn widow control on: its presence counts, not its content.
    // The implied sheet below has no styles at all and gets automatic spacing from its flag.
    sheet.upsert(style("Normal"));
    EXPECT_TRUE(effective_paragraph_props(sheet, ParaProps{}, nullptr).widow_control);
    WordStyleSheet implied;
    implied.implicit_defaults = true;
    EXPECT_TRUE(effective_paragraph_props(implied, ParaProps{}, nullptr).auto_space_dn);
}

TEST(EffectiveProps, InheritStyleNumbering) {
    WordStyleSheet sheet;
    WordStyle list = style("List");
    list.para.edit().numbering = doc::NumRef{5, 0};
    sheet.upsert(list);
    WordStyle item = style("Item", "List");
    // This style gives a level but no list id, so the search must go on to its base, List, for id
    // 5. The paragraph keeps its own level: the result is {5, 2}, neither Item's 3 nor List's 0.
    item.para.edit().numbering = doc::NumRef{kNumberingIdNotGiven, 3};
    sheet.upsert(item);
    sheet.upsert(style("Plain"));

    ParaProps p = with_style("Item");
    p.numbering = doc::NumRef{kNumberingIdNotGiven, 2};
    inherit_style_numbering(sheet, p, "Normal");
    EXPECT_EQ(p.numbering, (doc::NumRef{5, 2}));

    ParaProps q;
    q.numbering = doc::NumRef{kNumberingIdNotGiven, 1};
    inherit_style_numbering(sheet, q, "Plain");
    // When no style in the chain supplies an id, the reference is removed, so kNumberingIdNotGiven
    // does not remain in the paragraph.
    EXPECT_FALSE(q.numbering);

    ParaProps r;
    r.numbering = doc::NumRef{kNumberingIdNotGiven, 1};
    inherit_style_numbering(sheet, r, "List");  // the fallback id when the paragraph has no style
    EXPECT_EQ(r.numbering, (doc::NumRef{5, 1}));

    ParaProps given = with_style("Plain");
    // A reference that already has an id is left as it is, and the style is not consulted for it.
    given.numbering = doc::NumRef{3, 1};
    inherit_style_numbering(sheet, given, "Normal");
    EXPECT_EQ(given.numbering, (doc::NumRef{3, 1}));
}

TEST(EffectiveProps, KoreanDocuments) {
    WordStyleSheet sheet;
    CharProps defaults;
    // The mixed case checks that the language tag is compared without regard to case.
    defaults.lang = "KO-kr";
    defaults.font_ea = "Batang";  // the defaults themselves do not count
    sheet.default_run = std::move(defaults);
    WordStyle normal = style("Normal");
    sheet.upsert(normal);
    WordStyle east = style("East", "Normal");
    east.run.edit().font_ea = "Gulim";
    sheet.upsert(east);
    WordStyle mark = style("Mark", std::nullopt, StyleKind::CharacterStyle);
    mark.run.edit().font_ea = "Dotum";
    sheet.upsert(mark);

    EffectiveRunProps r = effective_run_props(sheet, std::string("Normal"), nullptr, CharProps{});
    EXPECT_TRUE(r.korean_document);
    // The flag needs a Korean document and no font_ea above the defaults. A font_ea from the
    // paragraph style, the character style or the table layer clears it, as the three checks below
    // show one by one.
    EXPECT_TRUE(r.east_asian_font_defaulted);
    EXPECT_FALSE(effective_run_props(sheet, std::string("East"), nullptr, CharProps{}).east_asian_font_defaulted);
    CharProps styled;
    styled.style = "Mark";
    EXPECT_FALSE(effective_run_props(sheet, std::nullopt, nullptr, styled).east_asian_font_defaulted);
    CharProps table_run;
    table_run.font_ea = "Gulim";
    EXPECT_FALSE(effective_run_props(sheet, std::nullopt, &table_run, CharProps{}).east_asian_font_defaulted);

    for (const std::string lang : {"ko", "ko-KR"}) {
        sheet.default_run.lang.emplace(lang);
        EXPECT_TRUE(effective_run_props(sheet, std::nullopt, nullptr, CharProps{}).korean_document) << lang;
    }
    // "kok" starts with the same two letters, so a plain prefix test would take it for Korean; the
    // part before the hyphen has to match as a whole. For these languages the font flag is false
    // too, although no style here gives a font_ea.
    for (const std::string lang : {"kok", "en-US", "k"}) {
        sheet.default_run.lang.emplace(lang);
        r = effective_run_props(sheet, std::nullopt, nullptr, CharProps{});
        EXPECT_FALSE(r.korean_document) << lang;
        EXPECT_FALSE(r.east_asian_font_defaulted) << lang;
    }
}

TEST(EffectiveProps, CharacterIndents) {
    WordStyleSheet sheet;
    WordStyle body = style("Body");
    body.is_default = true;
    // Character indents are counted in the default paragraph style's font size, here 10: 2
    // characters give 20 and 1.5 give 15. Big's 30 would give 60 and 45. They also win over the 99
    // points set for the left side.
    body.run.edit().size = 10;
    sheet.upsert(body);
    WordStyle big = style("Big");
    big.run.edit().size = 30;  // a paragraph's own style does not set the unit
    sheet.upsert(big);

    ParaProps p = with_style("Big");
    p.indent_left_chars = 2;
    p.indent_right_chars = 1.5f;
    p.indent_left = 99;
    EffectiveParaProps e = effective_paragraph_props(sheet, p, nullptr);
    EXPECT_EQ(e.indent_left, 20);
    EXPECT_EQ(e.indent_right, 15);
    EXPECT_EQ(e.indent_first, 0);

    // A hanging indent in characters moves the left indent out by it.
    p.indent_first_chars = -1;
    // One character hanging is -10, and the left indent grows from 20 to 30 to make room for it.
    e = effective_paragraph_props(sheet, p, nullptr);
    EXPECT_EQ(e.indent_first, -10);
    EXPECT_EQ(e.indent_left, 30);

    // A hanging indent in points with a left indent in characters.
    p.indent_first_chars.reset();
    p.indent_first = -4;
    // The same shift applies with mixed units: 20 from the characters plus 4 points hanging gives
    // 24.
    e = effective_paragraph_props(sheet, p, nullptr);
    EXPECT_EQ(e.indent_first, -4);
    EXPECT_EQ(e.indent_left, 24);

    p.indent_left_chars = 1e6f;
    EXPECT_EQ(effective_paragraph_props(sheet, p, nullptr).indent_left, 1584);
}

TEST(EffectiveProps, StyleSetsBidiLanguage) {
    WordStyleSheet sheet;
    WordStyle normal = style("Normal");
    sheet.upsert(normal);
    WordStyle arabic = style("Arabic", "Normal");
    arabic.run.edit().lang_bidi = "ar-SA";
    sheet.upsert(arabic);
    // No id means Normal, which sets no such language. Once the sheet's defaults set one, the same
    // call gives true, so the defaults count as well as the styles.
    EXPECT_FALSE(style_sets_bidi_language(sheet, std::nullopt));
    EXPECT_TRUE(style_sets_bidi_language(sheet, std::string("Arabic")));
    sheet.default_run.lang_bidi = "he-IL";
    EXPECT_TRUE(style_sets_bidi_language(sheet, std::nullopt));
}

}  // namespace
}  // namespace tressel::docx
