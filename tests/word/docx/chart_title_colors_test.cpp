// Chart titles from rich text, cached values and the single series' name;
// series colours by chart style, palette and colour index.
#include "docx/read/chart/title_colors.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "support/chart_fragment.h"

namespace tressel::docx {
namespace {

using testing::chart_fragment;

// Shows which source wins: a deletion flag with val 1 ends everything, then comes the title's own
// text, and the series name steps in only when there is exactly one series. An empty optional
// means that no title is drawn from any of these.
TEST(ChartTitle, Texts) {
    ChartSeriesData sales;
    sales.name = "Sales";
    const std::string long_title(300, 't');
    // The series count is handed over apart from the series pointer, so a row can claim two or
    // three series while the pointer still leads to the one named Sales.
    struct Case {
        const char* name;
        std::string chart;
        size_t series;
        std::optional<std::string> want;
    };
    // Runs are joined with nothing between paragraphs: the space in "Sales by region" comes from
    // the first run, and the word "stray" outside a:t is dropped. The blanks around Q1 are
    // trimmed, rich text of blanks alone counts as no text, and 300 characters are cut to 200.
    const Case cases[] = {
        {"title without text: the series name", "<c:chart><c:title/></c:chart>", 1, "Sales"},
        {"automatic title deleted", "<c:chart><c:title/><c:autoTitleDeleted val=\"1\"/></c:chart>", 1, std::nullopt},
        {"deleted without val", "<c:chart><c:autoTitleDeleted/><c:title/></c:chart>", 1, "Sales"},
        {"deleted false", "<c:chart><c:autoTitleDeleted val=\" 0\"/><c:title/></c:chart>", 1, "Sales"},
        {"no title element", "<c:chart/>", 1, std::nullopt},
        {"two series", "<c:chart><c:title/></c:chart>", 2, std::nullopt},
        {"rich runs",
         "<c:chart><c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Sales </a:t></a:r></a:p>"
         "<a:p><a:r><a:rPr/><a:t>by region</a:t></a:r>stray</a:p></c:rich></c:tx></c:title></c:chart>",
         2, "Sales by region"},
        {"blank rich text falls back", "<c:chart><c:title><c:tx><c:rich><a:p><a:r><a:t>  </a:t></a:r></a:p></c:rich>"
         "</c:tx></c:title></c:chart>", 1, "Sales"},
        {"cached value",
         "<c:chart><c:title><c:tx><c:strRef><c:f>S!A1</c:f><c:strCache><c:pt idx=\"0\"><c:v> Q1 </c:v></c:pt>"
         "</c:strCache></c:strRef></c:tx></c:title></c:chart>",
         3, "Q1"},
        {"text without value", "<c:chart><c:title><c:tx><c:strRef/></c:tx></c:title></c:chart>", 3, std::nullopt},
        {"long title cut", "<c:chart><c:title><c:tx><c:rich><a:t>" + long_title + "</a:t></c:rich></c:tx></c:title>"
         "</c:chart>", 0, std::string(200, 't')},
    };
    for (const Case& c : cases) {
        const XmlElement chart = chart_fragment(c.chart);
        EXPECT_EQ(read_chart_title_text(chart, &sales, c.series), c.want) << c.name;
    }
    // A single series without a name gives no title, not an empty one.
    ChartSeriesData unnamed;
    const XmlElement chart = chart_fragment("<c:chart><c:title/></c:chart>");
    EXPECT_EQ(read_chart_title_text(chart, &unnamed, 1), std::nullopt);
    // The series pointer may be null when there are no series.
    EXPECT_EQ(read_chart_title_text(chart, nullptr, 0), std::nullopt);
}

// A positive amount moves each channel towards 255 and a negative one scales it towards 0. From
// black, 0.885 gives 255 x 0.885 = 225.7, so 226; at -0.7, 96 becomes 96 x 0.3 = 28.8, so 29.
// Amounts beyond -1 and 1 act like those ends, and NaN leaves the colour as it is.
TEST(ChartColors, Shades) {
    struct Case {
        doc::Rgb c;
        double t;
        doc::Rgb want;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0.885, {226, 226, 226}},
        {{0, 0, 0}, 0.05, {13, 13, 13}},
        {{100, 150, 200}, 2, {255, 255, 255}},
        {{100, 150, 200}, 1, {255, 255, 255}},
        {{100, 150, 200}, -1, {0, 0, 0}},
        {{100, 150, 200}, -5, {0, 0, 0}},
        {{100, 150, 201}, -0.5, {50, 75, 101}},  // 100.5 rounds away from zero
        {{100, 150, 200}, std::nan(""), {100, 150, 200}},
        {{21, 96, 130}, -0.7, {6, 29, 39}},
    };
    for (const Case& c : cases) EXPECT_EQ(shade_color(c.c, c.t), c.want) << c.t;
}

TEST(ChartColors, SeriesColoursByStyle) {
    ChartRenderContext ctx;
    // Six accents, accent1 at index 0 to accent6 at index 5; the accents-in-turn styles wrap after
    // them, so series 7 gets index 1.
    ctx.palette = {doc::Rgb{21, 96, 130}, {233, 113, 50}, {25, 107, 36}, {15, 158, 213}, {160, 43, 147}, {78, 167, 46}};
    // Black is the start for the grey styles: the expected greys are tints of this colour, not of
    // an accent.
    ctx.base_color = {0, 0, 0};
    struct Case {
        uint8_t style;
        uint32_t index;
        uint32_t max_index;
        doc::Rgb want;
    };
    // (style - 1) mod 8 picks the column: 0 tints the base colour, 1 takes the accents in turn, 2
    // to 7 shade accent1 to accent6. The shade is index / (max_index + 1) x 1.4 - 0.7, so a first
    // series is always 0.7 darker. Style 41 falls in the grey column too but starts from darker
    // tints than style 1.
    const Case cases[] = {
        {2, 7, 0, {233, 113, 50}},     // the accents in turn
        {10, 0, 0, {21, 96, 130}},
        {3, 0, 0, {6, 29, 39}},        // accent1 darkened by 0.7
        {3, 1, 1, {21, 96, 130}},      // halfway: accent1 itself
        {8, 5, 5, {78, 167, 46}},      // 5 / 6 x 1.4 - 0.7 = 0.4667 lighter
        {1, 0, 0, {226, 226, 226}},
        {1, 1, 0, {140, 140, 140}},
        {41, 0, 0, {13, 13, 13}},
        {41, 3, 0, {38, 38, 38}},
        {0, 0, 0, {226, 226, 226}},    // style 0 counts with the first column
        {9, 6, 0, {226, 226, 226}},
        {48, 9, 9, {78, 167, 46}},
        {200, 0, 0, {23, 50, 14}},     // (200 - 1) mod 8 = 7: accent6
    };
    for (Case c : cases) {
        // The context is shared by the rows, so both fields are set each time and no row depends
        // on the one before.
        ctx.style = c.style;
        ctx.max_color_index = c.max_index;
        doc::Rgb want = c.want;
        // For styles 8 and 48 the table holds the bare accent6, and the expected shade is worked
        // out here: 0.4667 lighter for 5 of 6, and 0.9 x 1.4 - 0.7 = 0.56 for 9 of 10.
        if (c.style == 8) want = shade_color(ctx.palette[5], 5.0 / 6.0 * 1.4 - 0.7);
        if (c.style == 48) want = shade_color(ctx.palette[5], 0.9 * 1.4 - 0.7);
        // The cast makes the message print a number; a uint8_t would come out as a character.
        EXPECT_EQ(series_color(ctx, c.index), want) << int(c.style) << " " << c.index;
    }
    // The largest index does not wrap: 1 is added in floating point.
    ctx.style = 3;
    ctx.max_color_index = 4'294'967'295u;
    EXPECT_EQ(series_color(ctx, 4'294'967'295u), shade_color(ctx.palette[0], 4'294'967'295.0 / 4'294'967'296.0 * 1.4 - 0.7));
    ctx.max_color_index = 0;
    // Index 9 with a largest index of 0 would be 9 / 1; the ratio is held at 1, which gives 1.4 -
    // 0.7 = 0.7.
    EXPECT_EQ(series_color(ctx, 9), shade_color(ctx.palette[0], 0.7));  // at most 1
}

}  // namespace
}  // namespace tressel::docx
