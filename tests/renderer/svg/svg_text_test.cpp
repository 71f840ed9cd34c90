// Text runs, decorations, tab leaders and enclosed characters.

#include <gtest/gtest.h>

#include <cmath>

#include "renderer/svg/svg_draw.h"
#include "renderer/svg/svg_text_helpers.h"

namespace drel::render {
namespace {

// Tests how a text run becomes SVG: one text element per character cluster, with shading, shadows,
// underline, strikeout, emphasis marks and tab leaders around the glyphs, and circles or squares
// around enclosed characters. Most tests build a small run, change one or two style fields and
// look for the resulting attributes in the text. The default baseline is 20 and the default size
// 10, so the expected y values can be worked out by hand. The later tests call the line and
// enclosure functions directly with a renderer of their own.
size_t count(std::string_view hay, std::string_view needle) {
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string_view::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

// The style is filled in just far enough to draw. Everything else keeps its default, so a test
// shows the effect of the fields it sets itself.
layout::TextRunNode run_of(std::string text, double size = 10) {
    layout::TextRunNode run;
    run.text = std::move(text);
    run.style.font_family = "Arial";
    run.style.font_size = size;
    return run;
}

// Uses a new renderer for each call, so nothing carries over from one drawing to the next.
std::string draw(const layout::TextRunNode& run, double x = 0, double baseline = 20) {
    SvgRenderer r;
    draw_text_run(r, run.text, x, baseline, run);
    return r.output;
}

TEST(SvgTextRun, OneElementPerClusterWithFontAttributes) {
    layout::TextRunNode run = run_of("a<b");
    run.style.text_color = 0x0000FF;
    run.style.italic = true;
    const std::string svg = draw(run);
    // The text must be split before it is escaped: escaped first, a<b would have six characters
    // and not three.
    EXPECT_EQ(count(svg, "<text "), 3u);
    EXPECT_NE(svg.find("<text x=\"0\" y=\"20\" font-family=\"&quot;Arial&quot;, &apos;Malgun Gothic&apos;"),
              std::string::npos);
    EXPECT_NE(svg.find("font-size=\"10\" font-style=\"italic\" fill=\"#ff0000\">&lt;</text>"), std::string::npos);
}

TEST(SvgTextRun, BlankRunDrawsNoGlyphButDecorations) {
    layout::TextRunNode run = run_of(" \t ");
    run.style.underline_type = 1;
    run.style.sym_mark = 1;
    const std::string svg = draw(run);
    // The text elements here come from the emphasis marks, since spaces and tabs draw no glyph.
    // The underline still runs once under the whole blank run.
    EXPECT_EQ(count(svg, "<text "), 3u);  // one emphasis mark per character
    EXPECT_EQ(count(svg, ">●</text>"), 3u);
    EXPECT_EQ(count(svg, "<line "), 1u);
}

TEST(SvgTextRun, InvalidSizeAndScripts) {
    for (double bad : {0.0, -3.0, std::nan(""), double(INFINITY)}) {
        layout::TextRunNode run = run_of("x", bad);
        // Zero, negative, NaN and infinite sizes all fall back to 12.
        EXPECT_NE(draw(run).find("font-size=\"12\""), std::string::npos) << bad;
        run.style.superscript = true;
        run.style.subscript = true;
        const std::string svg = draw(run);
        // Superscript takes 0.7 of the size, 12 * 0.7, written with all the digits of the
        // floating-point result. When both scripts are set, superscript wins, so y is 20 - 3.6 =
        // 16.4.
        EXPECT_NE(svg.find("font-size=\"8.399999999999999\""), std::string::npos);
        EXPECT_NE(svg.find("y=\"16.4\""), std::string::npos);  // moved up by the fixed 3.6 only
    }
    layout::TextRunNode sub = run_of("x", 10);
    sub.style.subscript = true;
    // Subscript moves down by 0.15 of the size: 20 + 1.5 = 21.5.
    EXPECT_NE(draw(sub).find("y=\"21.5\""), std::string::npos);
}

TEST(SvgTextRun, RelativeSizeAndOffsetMoveTheGlyphsAndTheirLinesNotTheShade) {
    layout::TextRunNode run = run_of("ab", 20);
    run.style.font_family = "Missing Family";  // half an em a letter
    run.style.relative_size = 0.5;
    run.style.baseline_offset = -3;
    run.style.shade_color = 0x00FFFF;
    run.style.underline_type = 1;
    run.style.strikeout = true;
    const std::string svg = draw(run);
    // 20 * 0.5 gives glyphs of size 10 that are 5 wide, so the second one starts at x = 5. The
    // offset -3 lifts them from 20 to 17.
    EXPECT_EQ(count(svg, "font-size=\"10\""), 2u);
    EXPECT_NE(svg.find("<text x=\"0\" y=\"17\""), std::string::npos);
    EXPECT_NE(svg.find("<text x=\"5\" y=\"17\""), std::string::npos);
    // The shade is the 20 px character's box on the line's baseline.
    EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"10\" height=\"24\""), std::string::npos);
    // Underline 2 px below the glyphs' baseline, strikeout at 0.3 of their size.
    EXPECT_NE(svg.find("y1=\"19\""), std::string::npos);
    // The strikeout follows the reduced and lifted glyphs: 17 - 0.3 * 10 = 14.
    EXPECT_NE(svg.find("y1=\"14\""), std::string::npos);
}

TEST(SvgTextRun, RatioScaleForm) {
    layout::TextRunNode run = run_of("x");
    // A ratio this close to 1 counts as 1, which keeps the simpler form with x and y.
    run.style.ratio = 1.005;
    EXPECT_NE(draw(run).find("<text x="), std::string::npos);
    run.style.ratio = 1.02;
    // When scaled, the position moves into the translate part, because the scale would otherwise
    // stretch the x coordinate as well.
    EXPECT_NE(draw(run).find("<text transform=\"translate(0,20) scale(1.0200,1)\""), std::string::npos);
    // A ratio of 0 would squeeze the glyphs to nothing, so it is treated as unset.
    run.style.ratio = 0;
    EXPECT_NE(draw(run).find("<text x="), std::string::npos);
}

TEST(SvgTextRun, ShadingOnlyForRealColours) {
    layout::TextRunNode run = run_of("ab");
    // Black and white both stand for no shading here, so neither may produce a rectangle. Any test
    // that needs a visible shade has to pick another colour.
    run.style.shade_color = 0x000000;
    EXPECT_EQ(draw(run).find("<rect"), std::string::npos);
    run.style.shade_color = 0xFFFFFF;
    EXPECT_EQ(draw(run).find("<rect"), std::string::npos);
    run.style.shade_color = 0x00FFFF;
    EXPECT_NE(draw(run).find("height=\"12\" fill=\"#ffff00\"/>"), std::string::npos);
}

TEST(SvgTextRun, UnderlineColourZeroIsTheTextColour) {
    layout::TextRunNode run = run_of("ab");
    run.style.text_color = 0x0000FF;
    run.style.underline_type = 1;
    // Zero would be black as a colour, but here it means that none was chosen, so the line takes
    // the red of the text.
    run.style.underline_color = 0;
    EXPECT_NE(draw(run).find("y1=\"22\""), std::string::npos);
    EXPECT_NE(draw(run).find("stroke=\"#ff0000\" stroke-width=\"1\"/>"), std::string::npos);
    run.style.underline_type = 2;
    // Type 2 puts the line above the glyphs: 20 - 10 + 1 = 11.
    EXPECT_NE(draw(run).find("y1=\"11\""), std::string::npos);
}

TEST(SvgTextRun, ShadowBeforeGlyphs) {
    layout::TextRunNode run = run_of("a");
    run.style.shadow_type = 1;
    run.style.shadow_color = 0x808080;
    run.style.shadow_offset_x = 1;
    run.style.shadow_offset_y = 2;
    const std::string svg = draw(run);
    const size_t shadow = svg.find("<text x=\"1\" y=\"22\"");
    const size_t glyph = svg.find("<text x=\"0\" y=\"20\"");
    ASSERT_NE(shadow, std::string::npos);
    ASSERT_NE(glyph, std::string::npos);
    // Later elements paint over earlier ones, so the shadow must come first to lie behind the
    // glyph.
    EXPECT_LT(shadow, glyph);
}

TEST(SvgTextRun, EmptyRunDrawsZeroLengthDecorationsAndLeaders) {
    // With no characters the run is 0 wide, so the strikeout starts and ends at x = 5, at 20 - 3 =
    // 17. The leader has its own extent and does not depend on the text.
    layout::TextRunNode run = run_of("");
    run.style.strikeout = true;
    run.style.tab_leaders.push_back({0, 30, 12});
    const std::string svg = draw(run, 5);
    EXPECT_NE(svg.find("<line x1=\"5\" y1=\"17\" x2=\"5\" y2=\"17\""), std::string::npos);
    EXPECT_NE(svg.find("stroke-dasharray=\"1 2\""), std::string::npos);  // leader 12 draws dotted
}

// Leader 2 is the dotted one and 3 the dashed one, as the HWPX names DOT and
// DASH have them.
TEST(SvgTextRun, DotAndDashLeadersDrawAsTheirNames) {
    for (const auto& [kind, dash] : {std::pair<uint8_t, const char*>{2, "1 2"}, {3, "3 3"}}) {
        layout::TextRunNode run = run_of("a");
        run.style.tab_leaders.push_back({0, 30, kind});
        const std::string svg = draw(run);
        // The kind is a byte, so it is turned into an int for the message; otherwise it would
        // print as a control character.
        EXPECT_NE(svg.find(std::string("stroke-dasharray=\"") + dash + "\""), std::string::npos) << int(kind);
    }
}

TEST(SvgDecoration, ShapesAndWave) {
    SvgRenderer r;
    draw_decoration_line(r, 0, 10, 14, 10, "#000000", 11);
    // The wave is made of half waves 6 long whose control points lie 1.5 above and below the line
    // in turn. The last one is cut short at 14, so its control point is halfway between 12 and 14.
    EXPECT_EQ(r.output, "<path d=\"M0.00,10.00 Q3.00,8.50 6.00,10.00 Q9.00,11.50 12.00,10.00 Q13.00,8.50 "
                        "14.00,10.00\" fill=\"none\" stroke=\"#000000\" stroke-width=\"0.7\"/>\n");
    r.output.clear();
    draw_decoration_line(r, 0, 10, 14, 10, "#000000", 10);
    EXPECT_EQ(count(r.output, "<line"), 3u);
    r.output.clear();
    draw_decoration_line(r, 0, 10, 14, 10, "#000000", 6);
    // Round dots are made of dashes only 0.1 long, which the round caps widen into circles.
    EXPECT_NE(r.output.find("stroke-dasharray=\"0.1 2.5\" stroke-linecap=\"round\""), std::string::npos);
    r.output.clear();
    // An endless line would never finish if it were cut into waves, so the length has to be
    // limited. Shape 12 is the double wave, hence two paths.
    draw_decoration_line(r, 0, 10, INFINITY, 10, "#000000", 12);  // never loops
    EXPECT_EQ(count(r.output, "<path"), 2u);
}

TEST(SvgCharOverlap, CircledNumbersAreEnclosedSeparately) {
    layout::TextRunNode run = run_of("\u2460\u2461", 20);
    SvgRenderer r;
    // The box 40 by 20 is shared by two characters, 20 each, so the centres are at x = 10 and x =
    // 30. The circled digits are replaced by plain 1 and 2, because the circle is drawn
    // separately.
    draw_char_overlap(r, run.text, run, 1, 0, 0, 0, 40, 20);
    EXPECT_EQ(count(r.output, "<circle"), 2u);
    EXPECT_NE(r.output.find("<text x=\"10.00\" y=\"10.00\""), std::string::npos);
    EXPECT_NE(r.output.find("<text x=\"30.00\" y=\"10.00\""), std::string::npos);
    EXPECT_NE(r.output.find(">1</text>"), std::string::npos);
    EXPECT_NE(r.output.find(">2</text>"), std::string::npos);
    SvgRenderer none;
    // Kind 0 has no frame, but both characters are still drawn.
    draw_char_overlap(none, run.text, run, 0, 0, 0, 0, 40, 20);
    EXPECT_EQ(count(none.output, "<circle"), 0u);
    EXPECT_EQ(count(none.output, "<text"), 2u);
}

// The two private-use characters carry the digits 2 and 0 and are joined into a single number in
// one square.
TEST(SvgCharOverlap, InvertedSquareAndDigitRun) {
    layout::TextRunNode run = run_of("\U000F0292\U000F028A", 10);
    SvgRenderer r;
    // Kind 4 is the filled square, so the number on it is white. The 50 is a percentage of the
    // size: 10 * 0.5 = 5.
    draw_char_overlap(r, run.text, run, 4, 50, 0, 0, 40, 20);
    // The square is as large as the font size, 10, and is centred in the height 20, so it starts
    // at y = 5.
    EXPECT_NE(r.output.find("<rect x=\"0.00\" y=\"5.00\" width=\"10.00\" height=\"10.00\" fill=\"#000000\""),
              std::string::npos);
    EXPECT_NE(r.output.find("fill=\"#FFFFFF\""), std::string::npos);
    EXPECT_NE(r.output.find("font-size=\"5.00\""), std::string::npos);
    EXPECT_NE(r.output.find(">20</text>"), std::string::npos);
    // The number is held to 0.7 of the square's width, 7 of 10, so that more digits do not run
    // over its edge.
    EXPECT_NE(r.output.find("textLength=\"7.00\""), std::string::npos);
}

}  // namespace
}  // namespace drel::render
