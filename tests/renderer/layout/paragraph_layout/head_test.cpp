// Paragraph heads: head texts from numberings and bullets, their measures,
// and inline control widths.
#include <cmath>

#include <gtest/gtest.h>

#include "renderer/layout/layout_engine.h"
#include "renderer/layout/paragraph_layout/head_measure.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/layout/paragraph_layout/paragraph_units.h"

namespace drel::layout {
namespace {

model::Numbering numbering(std::string level0, std::string level1 = "^1.^2") {
    model::Numbering n;
    n.level_formats[0] = std::move(level0);
    n.level_formats[1] = std::move(level1);
    return n;
}

TEST(HeadText, FormatExpansion) {
    const model::Numbering n = numbering("^1.");
    const NumberingCounters c{3, 0, 0, 0, 0, 0, 0};
    const std::array<uint32_t, 7> starts{1, 1, 1, 1, 1, 1, 1};
    struct Case {
        std::string format, want;
    };
    for (const Case& k : std::vector<Case>{{"^1.", "3."},
                                           {"^^1", "^3"},
                                           {"^8x^9^0", "x"},
                                           {"a^b", "a^b"},
                                           {"end^", "end^"},
                                           {"^1.^2", "3.1"}})  // a level never counted shows its start
        EXPECT_EQ(expand_numbering_format(k.format, c, n, starts), k.want) << k.format;
    // Letters: 1, 26, 27, 28 give A, Z, AA, AB; Hangul syllables stop at 14.
    model::Numbering latin = n;
    latin.heads[0].number_format = 4;
    for (auto [v, want] : std::vector<std::pair<uint32_t, std::string>>{{1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}})
        EXPECT_EQ(expand_numbering_format("^1", NumberingCounters{v}, latin, starts), want);
    model::Numbering hangul = n;
    hangul.heads[0].number_format = 8;
    EXPECT_EQ(expand_numbering_format("^1", NumberingCounters{15}, hangul, starts), "15");
    EXPECT_EQ(expand_numbering_format("^1", NumberingCounters{2}, hangul, starts), "나");
}

struct Styles {
    text::ResolvedStyleSet set;
    Styles() {
        text::ResolvedCharStyle cs;
        cs.font_size = 10.0;
        set.char_styles.push_back(cs);
        set.numberings.push_back(numbering("^1."));
        model::Bullet b;
        b.bullet_char = 0xF09F;
        set.bullets.push_back(b);
    }
    uint16_t add_para(uint8_t head, uint16_t num_id, uint8_t level = 0) {
        text::ResolvedParaStyle ps;
        ps.head_type = head;
        ps.num_id = num_id;
        ps.level = level;
        set.para_styles.push_back(ps);
        return static_cast<uint16_t>(set.para_styles.size() - 1);
    }
};

std::optional<std::string> head_of(NumberingState& state, const Styles& s, uint16_t ps, uint16_t outline = 0) {
    model::HwpParagraph p;
    p.para_shape_id = ps;
    text::ComposedParagraph cp;
    auto out = build_paragraph_head_text(state, &cp, p, s.set, outline);
    if (!out) return std::nullopt;
    return out->numbering_text;
}

TEST(HeadText, LevelsStepAndResetDeeperLevels) {
    Styles s;
    const uint16_t l0 = s.add_para(kHeadNumber, 1, 0), l1 = s.add_para(kHeadNumber, 1, 1);
    NumberingState st;
    EXPECT_EQ(head_of(st, s, l0), "1.");
    EXPECT_EQ(head_of(st, s, l1), "1.1");
    EXPECT_EQ(head_of(st, s, l1), "1.2");
    EXPECT_EQ(head_of(st, s, l0), "2.");
}

TEST(HeadText, OutlineUsesTheSectionNumberingOnlyWithoutItsOwn) {
    Styles s;
    const uint16_t outline = s.add_para(kHeadOutline, 0), number = s.add_para(kHeadNumber, 0);
    NumberingState st;
    EXPECT_EQ(head_of(st, s, outline, 1), "1.");
    EXPECT_EQ(head_of(st, s, outline, 0), std::nullopt);
    EXPECT_EQ(head_of(st, s, number, 1), std::nullopt);
    // The head text goes with the numbering it counts in; a bullet's with none.
    s.set.numberings.push_back(numbering("^1)"));
    const uint16_t own = s.add_para(kHeadOutline, 2), numbered = s.add_para(kHeadNumber, 2),
                   bullet = s.add_para(kHeadBullet, 1);
    for (const auto& [ps, want] : std::vector<std::pair<uint16_t, uint16_t>>{
             {outline, 1}, {own, 2}, {numbered, 2}, {bullet, 0}}) {
        model::HwpParagraph p;
        p.para_shape_id = ps;
        const text::ComposedParagraph cp;
        const auto out = build_paragraph_head_text(st, &cp, p, s.set, 1);
        ASSERT_TRUE(out && out->numbering_text) << ps;
        EXPECT_EQ(out->head_numbering_id, want) << ps;
    }
}

TEST(HeadText, BulletsMapSymbolFontCodes) {
    Styles s;
    const uint16_t bullet = s.add_para(kHeadBullet, 1);
    NumberingState st;
    EXPECT_EQ(head_of(st, s, bullet), "\u2022");
    s.set.bullets[0].bullet_char = 0xFFFF;
    EXPECT_EQ(head_of(st, s, bullet), std::nullopt);
    EXPECT_EQ(map_bullet_symbol(0xF06C), U'\u25CF');
    EXPECT_EQ(map_bullet_symbol(0xF0FE), U'\u2611');
    EXPECT_EQ(map_bullet_symbol(0xF02B1), U'\u2460');
    EXPECT_EQ(map_bullet_symbol(0xF02C4), U'\u2473');
    EXPECT_EQ(map_bullet_symbol(0xF0854), U'\u300A');
    EXPECT_EQ(map_bullet_symbol(0xF021), U'\uF021');
    EXPECT_EQ(map_bullet_symbol(U'가'), U'가');
    // The diamond and lozenge bullets take characters common fonts carry
    // (a missing glyph prints its code in a box).
    EXPECT_EQ(map_bullet_symbol(0xF077), U'\u2666');
    EXPECT_EQ(map_bullet_symbol(0xF073), U'\u29EB');
}

TEST(HeadText, EmptyFormatStillStepsTheCounters) {
    Styles s;
    s.set.numberings[0].level_formats[0].clear();
    const uint16_t l0 = s.add_para(kHeadNumber, 1, 0);
    NumberingState st;
    EXPECT_EQ(head_of(st, s, l0), std::nullopt);
    EXPECT_EQ(st.counters[0], 1u);
}

text::TextStyle size_style(double size, bool superscript = false) {
    text::TextStyle st;
    st.font_size = size;
    st.superscript = superscript;
    return st;
}

TEST(HeadMeasure, BoxAlignmentAndGap) {
    const HeadMeasure h = measure_paragraph_head("", size_style(10), 0, 0, 50, 96);
    EXPECT_DOUBLE_EQ(h.advance, 15.0);
    EXPECT_DOUBLE_EQ(h.text_x, 0.0);
    EXPECT_DOUBLE_EQ(h.hanging_indent, 0.0);
    // Right-aligned: the text ends at the box end.
    const HeadMeasure r = measure_paragraph_head("ab", size_style(10), 2, 0, 50, 96);
    EXPECT_DOUBLE_EQ(r.text_x, 10.0 - r.text_width);
    // Superscript: the size is 0.7 of the font size for the box and the gap.
    const HeadMeasure sup = measure_paragraph_head("", size_style(20, true), 0, 0, 50, 96);
    EXPECT_DOUBLE_EQ(sup.advance, 21.0);
    // Auto indent makes the following lines hang by the advance.
    EXPECT_DOUBLE_EQ(measure_paragraph_head("", size_style(10), 8, 0, 50, 96).hanging_indent, 15.0);
    // A negative width adjust past the base gives an empty box; a negative gap past it no advance.
    EXPECT_DOUBLE_EQ(measure_paragraph_head("", size_style(10), 0, -7200, 0, 96).advance, 0.0);
    EXPECT_DOUBLE_EQ(measure_paragraph_head("", size_style(10), 0, 0, -500, 96).advance, 0.0);
    // A size that is no positive finite number counts as 12.
    EXPECT_DOUBLE_EQ(measure_paragraph_head("", size_style(std::nan("")), 0, 0, 0, 96).advance, 12.0);
}

TEST(HeadMeasure, NumberAndBulletHeads) {
    Styles s;
    const uint16_t number = s.add_para(kHeadNumber, 1), outline = s.add_para(kHeadOutline, 1),
                   bullet = s.add_para(kHeadBullet, 1);
    EXPECT_TRUE(measure_number_head(number, 0, s.set, 96, std::nullopt));
    EXPECT_FALSE(measure_number_head(outline, 0, s.set, 96, std::string("1.")));
    s.set.numberings[0].heads[0].attr = 0x4;  // as wide as its text: nothing to measure without one
    EXPECT_FALSE(measure_number_head(number, 0, s.set, 96, std::nullopt));
    EXPECT_TRUE(measure_number_head(number, 0, s.set, 96, std::string("1.")));
    // An outline head measures as the number head of the level it counts in:
    // its own numbering's, else the one given (its section's); it has a head
    // only with a text.
    const uint16_t section_outline = s.add_para(kHeadOutline, 0);
    const auto as_number = measure_number_head(number, 0, s.set, 96, std::string("1."));
    for (const auto& [ps, id] : std::vector<std::pair<uint16_t, uint16_t>>{{outline, 0}, {section_outline, 1}}) {
        const auto o = measure_outline_head(ps, id, 0, s.set, 96, std::string("1."));
        ASSERT_TRUE(o) << ps;
        EXPECT_DOUBLE_EQ(o->advance, as_number->advance) << ps;
        EXPECT_DOUBLE_EQ(o->hanging_indent, as_number->hanging_indent) << ps;
    }
    EXPECT_FALSE(measure_outline_head(section_outline, 0, 0, s.set, 96, std::string("1.")));
    EXPECT_FALSE(measure_outline_head(section_outline, 1, 0, s.set, 96, std::nullopt));
    EXPECT_FALSE(measure_outline_head(number, 1, 0, s.set, 96, std::string("1.")));
    auto b = measure_bullet_head(bullet, 0, s.set, 96);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text, "\u2022");
    s.set.bullets[0].image_bullet_id = 3;
    EXPECT_FALSE(measure_bullet_head(bullet, 0, s.set, 96));
}

TEST(InlineControls, TableWidthFromItsColumnsAndSpacing) {
    LayoutEngine engine = create_layout_engine(96);
    model::HwpTable t;
    t.cols = 3;
    t.rows = 1;
    t.cell_spacing = 720;
    for (uint16_t c = 0; c < 3; ++c) {
        model::HwpCell cell;
        cell.col = c;
        cell.col_span = cell.row_span = 1;
        cell.width = c == 2 ? 3750 : 7500;  // 100, 100, 50 px
        t.cells.push_back(cell);
    }
    model::HwpParagraph p;
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(t));
    const std::vector<text::InlineControl> entries{{0, 1234, 0}, {0, 7200, 5}};
    const auto m = measure_inline_controls(entries, &p, engine);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_NEAR(m[0].width, 250 + 2 * 9.6, 1e-9);
    EXPECT_DOUBLE_EQ(m[1].width, 96.0);  // beyond the controls: the stored width
}

// A caption at a table's left or right takes its width and gap in the
// table's line; one above or below it takes none.
TEST(InlineControls, TableWidthTakesACaptionBesideIt) {
    LayoutEngine engine = create_layout_engine(96);
    for (const auto [direction, extra] : {std::pair{model::CaptionDirection::Top, 0.0},
                                          std::pair{model::CaptionDirection::Bottom, 0.0},
                                          std::pair{model::CaptionDirection::Left, 30.0},
                                          std::pair{model::CaptionDirection::Right, 30.0}}) {
        model::HwpTable t;
        t.cols = t.rows = 1;
        model::HwpCell cell;
        cell.col_span = cell.row_span = 1;
        cell.width = 7500;  // 100 px
        t.cells.push_back(cell);
        model::Caption cap;
        cap.direction = direction;
        cap.width = 1500;  // 20 px
        cap.gap = 750;     // 10 px
        t.caption = std::move(cap);
        model::HwpParagraph p;
        p.controls.push_back(model::Control::make<model::ControlKind::Table>(t));
        const std::vector<text::InlineControl> entries{{0, 7500, 0}};
        const auto m = measure_inline_controls(entries, &p, engine);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_NEAR(m[0].width, 100 + extra, 1e-9) << int(direction);
    }
}

TEST(ParagraphUnits, PositionsOfCharactersAndControls) {
    // 가, U+1D11E (two units), a control, 나.
    model::HwpParagraph p;
    p.text = "가\U0001D11E나";
    p.char_offsets = {0, 1, 11};
    p.controls.push_back(model::Control::make<model::ControlKind::Bookmark>(model::Bookmark{"b"}));
    const ParagraphUnits stored(&p);
    EXPECT_EQ(stored.gap_before(2), 3u);
    EXPECT_EQ(stored.control_position(0), 3u);
    EXPECT_EQ(stored.char_position(2), 11u);
    EXPECT_EQ(stored.chars_before(11, 0, 3), 2u);
    // Without stored offsets nothing tells where a control stands: the space is
    // rebuilt with each control's slot before the character the model names.
    p.char_offsets.clear();
    const ParagraphUnits rebuilt(&p);
    EXPECT_EQ(rebuilt.control_position(0), 0u);
    EXPECT_EQ(rebuilt.char_position(0), 8u);
    EXPECT_EQ(rebuilt.char_position(2), 11u);
}

TEST(ParagraphUnits, TabsAndTheStoredLineOfEachControl) {
    // "a\tb\tc" with a control before b and one before c: their slots begin
    // where the TABs end, at 2 and 19.
    model::HwpParagraph p;
    p.text = "a\tb\tc";
    p.char_offsets = {0, 1, 17, 18, 34};
    p.controls.push_back(model::Control::make<model::ControlKind::Bookmark>(model::Bookmark{"1"}));
    p.controls.push_back(model::Control::make<model::ControlKind::Bookmark>(model::Bookmark{"2"}));
    for (const uint32_t start : {0u, 2u, 19u}) {
        model::LineSeg seg;
        seg.text_start = start;
        p.line_segs.push_back(seg);
    }
    struct Case {
        size_t i, tabs;
    };
    const ParagraphUnits units(&p);
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{4, 2}, Case{9, 2}}) EXPECT_EQ(units.tabs_before(c.i), c.tabs) << c.i;
    ASSERT_EQ(units.control_position(0), 2u);
    ASSERT_EQ(units.control_position(1), 19u);
    // Each slot opens the line whose text starts there.
    EXPECT_EQ(units.control_lines(), (std::vector<size_t>{1, 2}));
    // Segments out of order: the last one starting at or before the slot.
    p.line_segs[1].text_start = 30;
    EXPECT_EQ(ParagraphUnits(&p).control_lines(), (std::vector<size_t>{0, 2}));
    p.line_segs.clear();
    EXPECT_EQ(ParagraphUnits(&p).control_lines(), (std::vector<size_t>{0, 0}));
}

TEST(ParagraphUnitsStore, KeepsSpacesOnlyWhenOnAndNeverAStaleOne) {
    std::vector<model::HwpParagraph> paras(ParagraphUnitsStore::kKept + 1);
    for (size_t i = 0; i < paras.size(); ++i) paras[i].text = std::string(i + 1, 'a');

    ParagraphUnitsStore off;
    EXPECT_EQ(off.get(&paras[0])->char_count(), 1u);
    EXPECT_EQ(off.find(&paras[0]), nullptr);

    ParagraphUnitsStore store;
    store.keep(true);
    const auto first = store.get(&paras[0]);
    EXPECT_EQ(store.get(&paras[0]), first);
    EXPECT_EQ(store.find(nullptr), nullptr);
    // A copy holds none of them: its paragraphs are not these.
    ParagraphUnitsStore copy = store;
    EXPECT_TRUE(copy.keeping());
    EXPECT_EQ(copy.find(&paras[0]), nullptr);

    // A paragraph changed under the store is built afresh.
    paras[0].text = "abc";
    EXPECT_EQ(store.find(&paras[0]), nullptr);
    EXPECT_EQ(store.get(&paras[0])->char_count(), 3u);

    // At most kKept are kept: the one used longest ago goes first.
    for (size_t i = 1; i < paras.size(); ++i) store.get(&paras[i]);
    EXPECT_EQ(store.find(&paras[0]), nullptr);
    EXPECT_NE(store.find(&paras[1]), nullptr);
    EXPECT_NE(store.find(&paras.back()), nullptr);

    store.clear();
    EXPECT_EQ(store.find(&paras[1]), nullptr);
    store.get(&paras[1]);
    store.keep(false);
    EXPECT_EQ(store.find(&paras[1]), nullptr);
}

}  // namespace
}  // namespace drel::layout
