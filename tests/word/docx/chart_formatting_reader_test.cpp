// The formatting of chart elements read back from chart parts: fills,
// gradients, outlines, effects, text properties, layouts and overlays.
#include "docx/read/chart/formatting_reader.h"

#include <string>

#include <gtest/gtest.h>

#include "support/chart_fragment.h"

namespace tressel::docx {
namespace {

using doc::ChartAreaFormat;
using testing::chart_fragment;

// The element lives only for the length of the call, and the reader takes a pointer because a null
// element is a legal input.
ChartAreaFormat area(std::string_view xml) {
    const XmlElement e = chart_fragment(xml);
    return read_chart_area_format(&e);
}

// The legend is just a host: these formats are read from the spPr child in the same way whichever
// element holds it.
std::string sp(std::string_view inner) { return "<c:legend><c:spPr>" + std::string(inner) + "</c:spPr></c:legend>"; }

// Each colour sits in a different channel with a different value, so a mixed-up stop or element
// cannot pass by chance.
constexpr doc::Rgb kA{0xAA, 0, 0}, kB{0, 0xBB, 0}, kC{0, 0, 0xCC};

// The format keeps two colours and an angle at most, so the cases settle which stops survive and
// what happens to a solid fill beside a gradient.
TEST(ChartFormattingReader, FillsAndGradients) {
    struct Case {
        // Shown when a check fails, since several cases differ by little in their markup.
        const char* name;
        std::string xml;
        std::optional<doc::Rgb> fill, end;
        std::optional<float> angle;
    };
    const std::string stops3 =
        "<a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"AA0000\"/></a:gs><a:gs pos=\"50000\"><a:srgbClr val=\"00BB00\"/>"
        "</a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000CC\"/></a:gs></a:gsLst>";
    // The first and last stops become fill and end, and a middle one is lost. A stop list replaces
    // the solid fill even when it is empty; without a list the gradient is ignored, its angle too.
    // Angles are in 60000ths of a degree, so 5400000 is 90. NaN and a leading space are refused.
    // Scheme colours stay unset because no theme is passed in.
    const Case cases[] = {
        {"three stops", sp("<a:gradFill>" + stops3 + "<a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>"), kA, kC, 90.0f},
        {"one stop", sp("<a:gradFill><a:gsLst><a:gs><a:srgbClr val=\"AA0000\"/></a:gs></a:gsLst></a:gradFill>"), kA,
         std::nullopt, std::nullopt},
        {"solid and a gradient without stops",
         sp("<a:solidFill><a:srgbClr val=\"00BB00\"/></a:solidFill><a:gradFill><a:lin ang=\"5400000\"/></a:gradFill>"),
         kB, std::nullopt, std::nullopt},
        {"solid replaced by the first stop",
         sp("<a:solidFill><a:srgbClr val=\"00BB00\"/></a:solidFill><a:gradFill>" + stops3 + "</a:gradFill>"), kA, kC,
         std::nullopt},
        {"empty stop list", sp("<a:solidFill><a:srgbClr val=\"00BB00\"/></a:solidFill><a:gradFill><a:gsLst/>"
                               "<a:lin ang=\"60000\"/></a:gradFill>"),
         std::nullopt, std::nullopt, 1.0f},
        {"scheme stop", sp("<a:gradFill><a:gsLst><a:gs><a:schemeClr val=\"accent1\"/></a:gs><a:gs><a:srgbClr "
                           "val=\"0000CC\"/></a:gs></a:gsLst><a:lin ang=\"NaN\"/></a:gradFill>"),
         std::nullopt, kC, std::nullopt},
        {"scheme fill", sp("<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>"), std::nullopt, std::nullopt,
         std::nullopt},
        {"angle not trimmed", sp("<a:gradFill>" + stops3 + "<a:lin ang=\" 60000\"/></a:gradFill>"), kA, kC, std::nullopt},
    };
    for (const Case& c : cases) {
        const ChartAreaFormat f = area(c.xml);
        EXPECT_EQ(f.fill, c.fill) << c.name;
        EXPECT_EQ(f.gradient_end, c.end) << c.name;
        EXPECT_EQ(f.gradient_angle, c.angle) << c.name;
    }
}

// Colour and width stand or fall together: a width without a readable colour is dropped, while a
// colour without a width is kept.
TEST(ChartFormattingReader, Outlines) {
    // Widths are in EMU, 12700 to the point, so 25400 is 2.
    const ChartAreaFormat solid = area(sp("<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"0000CC\"/></a:solidFill></a:ln>"));
    EXPECT_EQ(solid.line, kC);
    EXPECT_EQ(solid.line_width, 2.0f);
    const ChartAreaFormat none = area(sp("<a:ln w=\"25400\"><a:noFill/></a:ln>"));
    EXPECT_FALSE(none.line || none.line_width);
    const ChartAreaFormat no_width = area(sp("<a:ln><a:solidFill><a:srgbClr val=\"0000CC\"/></a:solidFill></a:ln>"));
    EXPECT_EQ(no_width.line, kC);
    EXPECT_FALSE(no_width.line_width);
    // Five hex digits are not a colour, so the width goes with it and no outline is reported.
    const ChartAreaFormat bad = area(sp("<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"0000C\"/></a:solidFill></a:ln>"));
    EXPECT_FALSE(bad.line || bad.line_width);
}

// Effects are found by name, not by position: here the glow stands before the shadow.
TEST(ChartFormattingReader, Effects) {
    const ChartAreaFormat f = area(sp(
        "<a:effectLst><a:glow rad=\"63500\"><a:srgbClr val=\"00BB00\"><a:alpha val=\"25000\"/></a:srgbClr></a:glow>"
        "<a:outerShdw blurRad=\"50800\" dist=\"38100\" dir=\"2700000\" rotWithShape=\"1\"><a:srgbClr val=\"AA0000\">"
        "<a:alpha val=\"40000\"/></a:srgbClr></a:outerShdw><a:softEdge rad=\"12700\"/></a:effectLst>"));
    ASSERT_TRUE(f.effects.shadow);
    // Lengths are EMU: 50800 / 12700 = 4 and 38100 / 12700 = 3. The direction is 2700000 / 60000 =
    // 45 degrees. The file stores opacity but the format stores transparency, so alpha 40000, or
    // 40 percent, becomes 60.
    EXPECT_EQ(f.effects.shadow->color, kA);
    EXPECT_EQ(f.effects.shadow->blur, 4.0f);
    EXPECT_EQ(f.effects.shadow->distance, 3.0f);
    EXPECT_EQ(f.effects.shadow->angle, 45.0f);
    EXPECT_EQ(f.effects.shadow->transparency, 60.0f);
    EXPECT_TRUE(f.effects.shadow->rot_with_shape);
    ASSERT_TRUE(f.effects.glow);
    EXPECT_EQ(f.effects.glow->color, kB);
    EXPECT_EQ(f.effects.glow->size, 5.0f);
    EXPECT_EQ(f.effects.glow->transparency, 75.0f);
    EXPECT_EQ(f.effects.soft_edge, 1.0f);

    // Missing numbers become 0 for a shadow or glow, which exist as soon as they have a colour. A
    // soft edge has nothing but its radius, so an unreadable one means no soft edge.
    const ChartAreaFormat plain =
        area(sp("<a:effectLst><a:outerShdw rotWithShape=\"true\"><a:srgbClr val=\"AA0000\"/></a:outerShdw>"
                "<a:glow><a:srgbClr val=\"00BB00\"/></a:glow><a:softEdge rad=\"x\"/></a:effectLst>"));
    ASSERT_TRUE(plain.effects.shadow);
    EXPECT_EQ(plain.effects.shadow->transparency, 0.0f);
    EXPECT_EQ(plain.effects.shadow->blur, 0.0f);
    EXPECT_TRUE(plain.effects.shadow->rot_with_shape);
    ASSERT_TRUE(plain.effects.glow);
    EXPECT_EQ(plain.effects.glow->size, 0.0f);
    EXPECT_FALSE(plain.effects.soft_edge);

    const ChartAreaFormat scheme =
        area(sp("<a:effectLst><a:outerShdw><a:schemeClr val=\"tx1\"/></a:outerShdw><a:glow/></a:effectLst>"));
    // A shadow or glow whose colour cannot be read is dropped whole, and so the effects equal the
    // default.
    EXPECT_EQ(scheme.effects, doc::ShapeEffects{});
}

// Covers the parts of a format outside spPr: text properties, overlay and manual layout.
TEST(ChartFormattingReader, TextLayoutAndOverlay) {
    const ChartAreaFormat text = area(
        "<c:title><c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1400\"><a:solidFill><a:srgbClr val=\"0000CC\"/>"
        "</a:solidFill></a:defRPr></a:pPr></a:p><a:p><a:pPr><a:defRPr sz=\"900\"/></a:pPr></a:p></c:txPr>"
        "<c:overlay val=\"1\"/></c:title>");
    // Sizes are in hundredths of a point, so 1400 is 14. The first paragraph decides; the 900 of
    // the second is not used.
    EXPECT_EQ(text.font_size, 14.0f);
    EXPECT_EQ(text.text_color, kC);
    EXPECT_TRUE(text.overlay);
    EXPECT_FALSE(area("<c:title><c:txPr><a:p><a:pPr><a:defRPr sz=\"NaN\"/></a:pPr></a:p></c:txPr></c:title>").font_size);
    // Overlay takes 1 and true; another word such as on counts as not set.
    EXPECT_FALSE(area("<c:title><c:overlay val=\"on\"/></c:title>").overlay);
    EXPECT_TRUE(area("<c:title><c:overlay val=\"true\"/></c:title>").overlay);

    const std::string manual = "<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:x val=\"0.1\"/><c:y val=\"0.05\"/>"
                               "</c:manualLayout></c:layout>";
    // A title needs just x and y: its missing size becomes the full width and a tenth of the
    // height. A legend gets no such default, so the same layout is refused for it.
    EXPECT_EQ(area("<c:title>" + manual + "</c:title>").layout, (doc::Quad{0.1f, 0.05f, 1.0f, 0.1f}));
    EXPECT_FALSE(area("<c:legend>" + manual + "</c:legend>").layout);
    EXPECT_EQ(area("<c:legend><c:layout><c:manualLayout><c:x val=\"0.7\"/><c:y val=\"0.2\"/><c:w val=\"0.25\"/>"
                   "<c:h val=\"0.5\"/></c:manualLayout></c:layout></c:legend>")
                  .layout,
              (doc::Quad{0.7f, 0.2f, 0.25f, 0.5f}));
    // One coordinate that is not finite voids the layout, not just that number.
    EXPECT_FALSE(area("<c:title><c:layout><c:manualLayout><c:x val=\"inf\"/><c:y val=\"0.1\"/></c:manualLayout>"
                      "</c:layout></c:title>")
                     .layout);
    // A missing element reads as an empty format, so callers need not test for it first.
    EXPECT_EQ(read_chart_area_format(nullptr), ChartAreaFormat{});
}

// Builds a whole chart with known fills, kA for the chart area and kB for the legend. A refused
// chart thus differs visibly from one that was read. The series text goes into the bar group.
std::string chart_space(std::string_view style, std::string_view series) {
    return "<c:chartSpace>" + std::string(style) +
           "<c:chart><c:title><c:overlay val=\"0\"/></c:title><c:plotArea><c:layout/><c:barChart>" +
           std::string(series) + "</c:barChart></c:plotArea><c:legend><c:spPr><a:solidFill><a:srgbClr val=\"00BB00\"/>"
           "</a:solidFill></c:spPr></c:legend></c:chart><c:spPr><a:solidFill><a:srgbClr val=\"AA0000\"/></a:solidFill>"
           "</c:spPr></c:chartSpace>";
}

TEST(ChartFormattingReader, WholeCharts) {
    const std::string red = "<c:ser><c:spPr><a:solidFill><a:srgbClr val=\"AA0000\"/></a:solidFill></c:spPr></c:ser>";
    // Five series, of which the second, fourth and fifth give empty formats; the fourth does so
    // because its scheme colour cannot be resolved here.
    const XmlElement five = chart_fragment(chart_space("<c:style val=\"+12\"/>", red + "<c:ser/>" + red +
                                                       "<c:ser><c:spPr><a:solidFill><a:schemeClr val=\"accent1\"/>"
                                                       "</a:solidFill></c:spPr></c:ser><c:ser/>"));
    const doc::ChartFormatting f = read_chart_formatting(five);
    // A leading plus sign is accepted in the style number.
    EXPECT_EQ(f.style, 12);
    EXPECT_EQ(f.chart.fill, kA);
    EXPECT_EQ(f.legend.fill, kB);
    // An overlay of 0 is the default, so the title's format stays equal to an empty one.
    EXPECT_EQ(f.title, ChartAreaFormat{});
    // Empty formats at the end are trimmed, but the one in the middle stays, because a format
    // belongs to a series by its index.
    ASSERT_EQ(f.series.size(), 3u);
    EXPECT_EQ(f.series[0].fill, kA);
    EXPECT_EQ(f.series[1], ChartAreaFormat{});
    EXPECT_EQ(f.series[2].fill, kA);

    // A style that does not parse or does not fit into a byte is dropped by itself, and the rest
    // of the chart is still read. 48 is the highest number accepted; 49 is tried below.
    const std::pair<std::string_view, std::optional<uint8_t>> styles[] = {
        {"<c:style val=\"256\"/>", std::nullopt}, {"<c:style val=\"x\"/>", std::nullopt},
        {"<c:style val=\" 3\"/>", std::nullopt}, {"<c:style/>", std::nullopt}, {"", std::nullopt},
        {"<c:style val=\"48\"/>", 48},
    };
    for (const auto& [style, want] : styles) {
        const doc::ChartFormatting s = read_chart_formatting(chart_fragment(chart_space(style, red)));
        EXPECT_EQ(s.style, want) << style;
        // The chart fill shows that a bad style did not cost the other formats.
        EXPECT_EQ(s.chart.fill, kA) << style;
    }

    // Refused as a whole: no style, four empty formats, no series formats.
    for (const std::string& refused :
         {chart_space("<c:style val=\"49\"/>", red), chart_space("<c:style val=\"0\"/>", red),
          chart_space("", "<c:ser><c:spPr><a:ln w=\"1270000\"><a:solidFill><a:srgbClr val=\"AA0000\"/></a:solidFill>"
                          "</a:ln></c:spPr></c:ser>"),
          chart_space("", "<c:ser><c:txPr><a:p><a:pPr><a:defRPr sz=\"1000\"/></a:pPr></a:p></c:txPr></c:ser>")}) {
        // Style 49 and 0 are readable but out of range, which is treated more strictly than an
        // unreadable one. The wide series line is 1270000 / 12700 = 100 points, and the last case
        // gives a series text properties. Comparing with the default also proves that the chart
        // and legend fills are gone.
        EXPECT_EQ(read_chart_formatting(chart_fragment(refused)), doc::ChartFormatting{}) << refused;
    }

    // The group is the first plot-area child whose name ends in "Chart".
    const XmlElement later = chart_fragment(
        "<c:chartSpace><c:chart><c:plotArea><c:layout/><c:spPr/><c:bar3DChart>" + red +
        "</c:bar3DChart><c:lineChart>" + red + red + "</c:lineChart></c:plotArea></c:chart></c:chartSpace>");
    // The bar group has one series and the line group two, so a count of 1 means that later groups
    // add nothing. The layout and spPr children before the group are passed over.
    EXPECT_EQ(read_chart_formatting(later).series.size(), 1u);
    EXPECT_EQ(read_chart_formatting(chart_fragment("<c:chartSpace/>")), doc::ChartFormatting{});
}

}  // namespace
}  // namespace tressel::docx
