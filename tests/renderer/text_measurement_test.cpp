#include "renderer/layout/text_measurement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/utf.h"
#include "renderer/font_metrics_data.h"

namespace drel::text {
namespace {

TextStyle style(std::string family, double size) {
    TextStyle s;
    s.font_family = std::move(family);
    s.font_size = size;
    return s;
}

TEST(FontMetrics, TellingValues) {
    struct Case {
        const char* family;
        char32_t c;
        uint16_t em;
        uint16_t advance;
    };
    const Case cases[] = {
        {"HCR Batang", U' ', 1000, 300},      {"HCR Batang", U'!', 1000, 320},
        {"HCR Batang", U'가', 1000, 970},     {"HCR Batang", U'힣', 1000, 970},
        {"Malgun Gothic", U' ', 2048, 720},   {"Malgun Gothic", U'\u3000', 2048, 2048},
        {"Arial", U' ', 2048, 569},           {"Arial", U'A', 2048, 1366},
        {"Times New Roman", U' ', 2048, 512}, {"Times New Roman", U'A', 2048, 1479},
    };
    for (const auto& c : cases) {
        const FontMetrics* m = find_font_metrics(c.family, false, false);
        ASSERT_TRUE(m) << c.family;
        EXPECT_EQ(m->units_per_em, c.em) << c.family;
        EXPECT_EQ(metrics_advance(*m, c.c), c.advance) << c.family << " " << uint32_t(c.c);
    }
}

TEST(FontMetrics, LookupPasses) {
    // Aliases.
    ASSERT_TRUE(find_font_metrics("함초롬바탕", false, false));
    EXPECT_EQ(find_font_metrics("함초롬바탕", false, false)->name, "HCR Batang");
    EXPECT_EQ(find_font_metrics("한컴돋움", false, false)->name, "HCR Dotum");
    EXPECT_EQ(find_font_metrics("맑은 고딕", false, false)->name, "Malgun Gothic");
    // The Korean names of the HY faces, which documents use and which the old
    // HFT faces stand in for (한양중고딕 as HY중고딕), reach the faces' records.
    const std::pair<const char*, const char*> korean_names[] = {
        {"HY중고딕", "HYGothic-Medium"},    {"HY견고딕", "HYGothic-Extra"},  {"HY견명조", "HYMyeongJo-Extra"},
        {"HY신명조", "HYSinMyeongJo-Medium"}, {"HY그래픽", "HYGraphic-Medium"}, {"HY그래픽M", "HYGraphic-Medium"},
        {"HY헤드라인M", "HYHeadLine-Medium"}, {"HY궁서", "HYGungSo-Bold"},    {"HY궁서B", "HYGungSo-Bold"},
        {"HY엽서L", "HYPost-Light"},          {"HY엽서M", "HYPost-Medium"},
        // The Nanum ExtraBold faces under their Korean and their spaced names.
        {"나눔고딕 ExtraBold", "NanumGothicExtraBold"}, {"나눔명조 ExtraBold", "NanumMyeongjoExtraBold"},
        {"NanumGothic ExtraBold", "NanumGothicExtraBold"}, {"NanumMyeongjo ExtraBold", "NanumMyeongjoExtraBold"},
    };
    for (const auto& [korean, record] : korean_names) {
        const FontMetrics* m = find_font_metrics(korean, false, false);
        ASSERT_TRUE(m) << korean;
        EXPECT_EQ(m->name, record) << korean;
    }
    // Exact variant, then same weight upright, then anything.
    const FontMetrics* bi = find_font_metrics("Arial", true, true);
    ASSERT_TRUE(bi);
    EXPECT_TRUE(bi->bold && bi->italic);
    const FontMetrics* hb = find_font_metrics("HCR Batang", true, true);
    ASSERT_TRUE(hb);
    EXPECT_TRUE(hb->bold && !hb->italic);
    EXPECT_FALSE(find_font_metrics("No Such Family", false, false));
    EXPECT_FALSE(find_font_metrics("arial", false, false));  // byte-exact
    // Coverage tables: upright HCR only.
    EXPECT_TRUE(builtin_glyph_advance("HCR Batang", false, false, U'漢'));
    EXPECT_FALSE(builtin_glyph_advance("HCR Batang", false, true, U'漢'));
    EXPECT_FALSE(builtin_glyph_advance("Arial", false, false, U'漢'));
}

TEST(TextMeasurement, EdgeCases) {
    EXPECT_EQ(measure_text_width("", style("Arial", 12)), 0);
    EXPECT_EQ(compute_char_positions("", style("Arial", 12)), std::vector<double>{0});

    // 970/1000 at 16 px, a multiple of 1/75.
    EXPECT_DOUBLE_EQ(measure_text_width("가", style("함초롬바탕", 16)), 15.52);
    EXPECT_DOUBLE_EQ(measure_text_width("가", style("Missing Family", 16)), 16);
    // Latin in a face known by its Korean name takes the face's own advances,
    // not half an em for every letter: "m" is wider than "i".
    for (const char* face : {"HY중고딕", "나눔고딕 ExtraBold", "나눔명조 ExtraBold"})
        EXPECT_GT(measure_text_width("m", style(face, 16)), measure_text_width("i", style(face, 16)) + 4) << face;
    EXPECT_DOUBLE_EQ(measure_text_width("a", style("Missing Family", 16)), 8);
    // Space rule: half an em, except for the families that use their tables.
    EXPECT_DOUBLE_EQ(measure_text_width(" ", style("Times New Roman", 12)), 6);
    EXPECT_DOUBLE_EQ(measure_text_width(" ", style("Liberation Serif", 12)), 3);
    // Font size 0 measures as 12.
    EXPECT_DOUBLE_EQ(measure_text_width("가", style("Missing Family", 0)), 12);

    TextStyle sup = style("Missing Family", 20);
    sup.superscript = true;
    EXPECT_DOUBLE_EQ(measure_text_width("A", sup), 7);

    TextStyle rel = style("Missing Family", 20);
    rel.ratio = 0.9;
    rel.letter_spacing = -2;
    rel.spacing_is_relative = true;
    EXPECT_DOUBLE_EQ(measure_text_width("가", rel), 16.2);

    // Three conjoining jamo: one cluster of one em.
    const std::string jamo = "\u1100\u1161\u11A8";
    EXPECT_EQ(cluster_lengths(U"\u1100\u1161\u11A8"), (std::vector<uint8_t>{3, 0, 0}));
    EXPECT_DOUBLE_EQ(measure_text_width(jamo, style("Missing Family", 10)), 10);
    EXPECT_EQ(compute_char_positions(jamo, style("Missing Family", 10)), (std::vector<double>{0, 10, 10, 10}));
    const auto clusters = split_text_clusters("a" + jamo + "b");
    ASSERT_EQ(clusters.size(), 3u);
    EXPECT_EQ(clusters[1].first, 1u);
    EXPECT_EQ(clusters[1].second, jamo);
    EXPECT_EQ(clusters[2].first, 4u);
}

TEST(TextMeasurement, RelativeSizeScalesTheAdvanceNotTheSpacingShare) {
    TextStyle s = style("Missing Family", 20);
    s.relative_size = 0.5;
    EXPECT_DOUBLE_EQ(measure_text_width("가a", s), 10 + 5);
    // Relative letter spacing is a share of each advance: 10 % of 20 px is 10 % of the 10 px drawn.
    s.letter_spacing = 2;
    s.spacing_is_relative = true;
    EXPECT_DOUBLE_EQ(measure_text_width("가", s), 11);
    // The default tab step keeps the character size.
    EXPECT_EQ(compute_char_positions("\t", s).back(), 80);
    // A fixed-width space is a quarter of the drawn size.
    s.letter_spacing = 0;
    EXPECT_DOUBLE_EQ(measure_text_width("\u2007", s), 2.5);
}

TEST(TextMeasurement, GlyphPlacement) {
    struct Case {
        const char* what;
        double size, relative, offset;
        bool sup, sub;
        GlyphPlacement want;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"plain", 20, 1, 0, false, false, {20, 0, 20, 0}},
        {"relative size and raised", 20, 0.65, -2.4, false, false, {20, 0, 13, -2.4}},
        {"lowered", 20, 1, 3, false, false, {20, 0, 20, 3}},
        {"superscript", 20, 1, 0, true, false, {14, -6, 14, -6}},
        {"subscript at half size", 20, 0.5, 1, false, true, {14, 3, 7, 4}},
        {"unset size", 0, 1, 0, false, false, {12, 0, 12, 0}},
        {"unusable relative size and offset", 10, nan, nan, false, false, {10, 0, 10, 0}},
        {"zero relative size", 10, 0, 0, false, false, {10, 0, 10, 0}},
    };
    for (const Case& c : cases) {
        TextStyle s = style("Missing Family", c.size);
        s.relative_size = c.relative;
        s.baseline_offset = c.offset;
        s.superscript = c.sup;
        s.subscript = c.sub;
        const GlyphPlacement g = glyph_placement(s);
        EXPECT_NEAR(g.box_size, c.want.box_size, 1e-12) << c.what;
        EXPECT_NEAR(g.box_shift, c.want.box_shift, 1e-12) << c.what;
        EXPECT_NEAR(g.size, c.want.size, 1e-12) << c.what;
        EXPECT_NEAR(g.shift, c.want.shift, 1e-12) << c.what;
    }
}

TEST(TextMeasurement, GlyphAdvanceTruncatesTo75ths) {
    const TextStyle s = style("Arial", 12);
    // 'A' 1366/2048 at 12 px = 8.00390625 -> 600.29 -> 600/75 = 8.
    EXPECT_DOUBLE_EQ(*glyph_advance(s, U'A', 12), 8.0);
    // Middle dot and quotes of one em or more become half an em.
    const TextStyle m = style("Malgun Gothic", 12);
    const auto q = glyph_advance(m, U'\u2018', 12);
    ASSERT_TRUE(q);
    EXPECT_LT(*q, 12.0);
    EXPECT_FALSE(glyph_advance(style("Missing", 12), U'A', 12));
}

TEST(TextMeasurement, DefaultTabStep) {
    TextStyle s = style("Missing Family", 10);
    // "aa" = 10 px, TAB to 40 (4 x size).
    EXPECT_DOUBLE_EQ(measure_text_width("aa\t", s), 40);
    s.line_x_offset = 30;
    EXPECT_DOUBLE_EQ(measure_text_width("aa\t", s), 50);
    EXPECT_DOUBLE_EQ(measure_text_extent("aa\t", s), 50);
    // Size 0: step 48.
    EXPECT_DOUBLE_EQ(measure_text_width("\t", style("Missing Family", 0)), 48);
}

TEST(TextMeasurement, TabStops) {
    // "a" = 5 px at size 10; the text after the TAB "aaaaaaaaaa" = 50 px.
    TextStyle s = style("Missing Family", 10);
    s.tab_stops = {{200, 1, 0}};
    EXPECT_DOUBLE_EQ(measure_text_width("a\taaaaaaaaaa", s), 200);
    s.tab_stops = {{200, 2, 0}};
    EXPECT_DOUBLE_EQ(measure_text_width("a\taaaaaaaaaa", s), 225);
    s.tab_stops = {{200, 0, 0}};
    EXPECT_DOUBLE_EQ(measure_text_width("a\taaaaaaaaaa", s), 250);
    // Past every stop with auto right tab: right-aligned at the available width.
    s.tab_stops = {{2, 0, 0}};
    s.auto_tab_right = true;
    s.available_width = 300;
    EXPECT_DOUBLE_EQ(measure_text_width("a\taaaaaaaaaa", s), 300);
    // A stop within 0.5 px of the position is skipped.
    TextStyle t = style("Missing Family", 200);
    t.tab_stops = {{100.3, 0, 0}, {150, 0, 0}};
    EXPECT_DOUBLE_EQ(measure_text_width("a\t", t), 150);  // 'a' = 100 px
    // A tab never moves backwards.
    TextStyle b = style("Missing Family", 10);
    b.tab_stops = {{20, 1, 0}};
    EXPECT_DOUBLE_EQ(measure_text_width("aa\taaaaaaaaaa", b), 60);
}

TEST(TextMeasurement, InlineTabs) {
    TextStyle s = style("Missing Family", 10);
    s.tab_stops = {{500, 0, 0}};
    s.inline_tabs = {{7200, 3, 0}};
    const auto pos = compute_char_positions("a\tb\tc", s);
    ASSERT_EQ(pos.size(), 6u);
    EXPECT_DOUBLE_EQ(pos[2] - pos[1], 96);  // exactly one inch at 96 px per inch
    EXPECT_DOUBLE_EQ(pos[4], 500);         // the second TAB uses the tab stops
    const auto leaders = tab_leader_segments("a\tb\tc", pos, s, s.inline_tabs);
    ASSERT_EQ(leaders.size(), 1u);
    EXPECT_DOUBLE_EQ(leaders[0].start_x, 5);
    EXPECT_DOUBLE_EQ(leaders[0].end_x, 101 - 2.5);
    EXPECT_EQ(leaders[0].leader, 3);
}

TEST(TextMeasurement, SpacingAndJustification) {
    TextStyle s = style("Missing Family", 10);
    s.letter_spacing = 1;
    s.space_letter_spacing = 3;
    EXPECT_DOUBLE_EQ(measure_text_width("a a", s), 6 + 8 + 6);
    s.extra_word_spacing = 2;
    s.extra_char_spacing = 0.5;
    EXPECT_DOUBLE_EQ(measure_text_width("a a", s), 6.5 + 10.5 + 6.5);
    // Fixed-width space: a quarter of an em, letter spacing, no word spacing.
    EXPECT_DOUBLE_EQ(measure_text_width("\u2007", s), 2.5 + 1 + 0.5);
}

// Symbols of the Korean national set in faces that stand in for legacy
// Korean faces take the stand-in design's own advance, not half an em, but
// for its CJK punctuation (brackets), which the legacy faces set at a full em
// also where the stand-in design's brackets are narrower; Gulim's circled
// numbers take the width fitted from its stored lines; a Korean face read
// from its own file keeps its own brackets and symbols; halfwidth forms are
// half an em where no table knows them. Sizes 16 px; the source of each value
// is named.
TEST(TextMeasurement, SymbolsOfLegacyKoreanFaces) {
    struct Case {
        const char* family;
        char32_t c;
        double px;
        const char* source;
    };
    const Case cases[] = {
        {"굴림", U'\u25CB', 16, "white circle, baekmuk gulim 1000/1000"},
        {"굴림", U'\u25A1', 16, "white square, baekmuk gulim"},
        {"굴림", U'\u2192', 16, "rightwards arrow, baekmuk gulim"},
        {"굴림", U'\u03B1', 16, "alpha, baekmuk gulim"},
        {"굴림", U'\u2460', 1162 / 75.0, "circled one, fitted 969, truncated to 75ths"},
        {"굴림", U'\u201C', 618 / 75.0, "left double quote, fitted 515: under an em, not halved"},
        {"굴림", U'\u00B7', 438 / 75.0, "middle dot, fitted 365"},
        {"굴림", U'7', 712 / 75.0, "digit seven, baekmuk gulim 594"},
        {"굴림", U'\u300C', 16, "left corner bracket, baekmuk gulim"},
        {"돋움", U'\u300C', 16, "left corner bracket: UnDotum 500, set at a full em"},
        {"HY중고딕", U'\u300C', 16, "left corner bracket: UnDotum 500, set at a full em"},
        {"HY중고딕", U'\u3011', 16, "right lenticular bracket: UnDotum 500, set at a full em"},
        {"바탕", U'\u300A', 16, "left double angle bracket: UnBatang 741, set at a full em"},
        {"HY신명조", U'\u300D', 16, "right corner bracket: UnBatang 651, set at a full em"},
        {"HY그래픽", U'\u3014', 16, "left tortoise shell bracket: UnGraphic 500, set at a full em"},
        {"나눔고딕", U'\u300C', 421 / 75.0, "left corner bracket, NanumGothic's own 351"},
        {"나눔고딕", U'\u25CB', 1128 / 75.0, "white circle, NanumGothic's own 940"},
        {"나눔명조", U'\u2192', 1140 / 75.0, "rightwards arrow, NanumMyeongjo's own 973/1024"},
        {"돋움", U'\u3001', 16, "ideographic comma, UnDotum"},
        {"굴림체", U'\u25CB', 16, "white circle, a double-width cell of baekmuk gulim"},
        {"바탕", U'\u25A0', 16, "black square, UnBatang"},
        {"바탕", U'\u03B1', 667 / 75.0, "alpha, UnBatang 556, truncated to 75ths"},
        {"돋움", U'\u321C', 16, "parenthesized chusik, UnDotum"},
        {"돋움", U'\u2103', 1106 / 75.0, "degree Celsius, UnDotum 922, truncated to 75ths"},
        {"HY중고딕", U'\u2606', 16, "white star, UnDotum"},
        {"돋움", U'\uFF62', 8, "halfwidth left corner bracket, no table"},
        {"Missing Family", U'\uFF62', 8, "halfwidth left corner bracket"},
        {"Missing Family", U'\uFF7C', 8, "halfwidth katakana"},
        {"Missing Family", U'\uFFE8', 8, "halfwidth forms light vertical"},
        {"Missing Family", U'\uFF25', 16, "fullwidth E stays one em"},
        {"Missing Family", U'\u25CB', 8, "a family no table knows: half an em"},
    };
    for (const auto& c : cases) {
        std::string text;
        base::append_utf8(text, c.c);
        EXPECT_DOUBLE_EQ(measure_text_width(text, style(c.family, 16)), c.px)
            << c.family << " U+" << std::hex << uint32_t(c.c) << " (" << c.source << ")";
    }
}

}  // namespace
}  // namespace drel::text
