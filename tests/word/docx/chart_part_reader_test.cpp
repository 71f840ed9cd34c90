// Chart parts drawn as items: frames, groups, placeholders, the values the
// render context reads, the frame layout, cartesian and radial drawing.
#include "docx/read/chart/chart_part_reader.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/read/chart/chart_drawing.h"
#include "support/chart_fragment.h"

namespace tressel::docx {
namespace {

using doc::GraphicItem;
using doc::Quad;
namespace item = doc::item;
namespace seg = doc::seg;
using testing::chart_fragment;

// Writes a number cache whose point count is the full vector size but leaves out the points
// without a value. For {50, nullopt, 100} the count is 3 and only indexes 0 and 2 are present,
// which is how a gap reaches the reader. Scatter tests pass "c:yVal" as the element.
std::string values_xml(const std::vector<std::optional<double>>& values, std::string_view element = "c:val") {
    std::string out = "<" + std::string(element) + "><c:numRef><c:numCache><c:ptCount val=\"" +
                      std::to_string(values.size()) + "\"/>";
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i]) {
            // Seventeen significant digits bring any double back unchanged when parsed, and the
            // longest such text fits easily in 64 characters.
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g", *values[i]);
            out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + buf + "</c:v></c:pt>";
        }
    return out + "</c:numCache></c:numRef></" + std::string(element) + ">";
}

// Builds the text cache for category labels. The labels are inserted without escaping, so they
// must not contain XML special characters.
std::string categories_xml(const std::vector<std::string>& cats) {
    std::string out = "<c:cat><c:strRef><c:strCache><c:ptCount val=\"" + std::to_string(cats.size()) + "\"/>";
    for (size_t i = 0; i < cats.size(); ++i)
        out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + cats[i] + "</c:v></c:pt>";
    return out + "</c:strCache></c:strRef></c:cat>";
}

// Joins one series in the order name, extra markup, categories, values. Without categories the
// c:cat element is left out entirely, so a test can tell "no categories" apart from an empty
// cache. The values go under c:val, which is why the scatter test writes its series by hand.
std::string series_xml(std::string_view name, const std::vector<std::optional<double>>& values,
                       std::string_view extra = "", const std::vector<std::string>& cats = {}) {
    return "<c:ser><c:tx><c:v>" + std::string(name) + "</c:v></c:tx>" + std::string(extra) +
           (cats.empty() ? "" : categories_xml(cats)) + values_xml(values) + "</c:ser>";
}

// A chart space around a plot area's content; `chart_extra` goes into c:chart
// after the plot area, `root_extra` into the chart space before c:chart.
XmlElement chart_xml(std::string_view plot, std::string_view chart_extra = "", std::string_view root_extra = "") {
    // The parts are joined as plain text, so each argument must be well-formed markup by itself.
    // Markup that has to follow c:chart, or precede the plot area, does not fit here, and those
    // tests call chart_fragment directly.
    return chart_fragment("<c:chartSpace>" + std::string(root_extra) + "<c:chart><c:plotArea><c:layout/>" +
                          std::string(plot) + "</c:plotArea>" + std::string(chart_extra) + "</c:chart></c:chartSpace>");
}

// Both axes are explicitly not deleted and the value axis has major gridlines, so drawings made
// with this text contain tick labels and the grey lines by which TitleAndLegendLayout finds the
// plot's top edge.
constexpr std::string_view kAxes =
    "<c:catAx><c:axId val=\"1\"/><c:delete val=\"0\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:delete val=\"0\"/>"
    "<c:majorGridlines/></c:valAx>";

// Keeps drawing order, on which the tests rely: a placeholder's message is the last text, and a
// title comes before it.
std::vector<std::string> texts_of(const std::vector<GraphicItem>& items) {
    std::vector<std::string> out;
    for (const GraphicItem& g : items)
        if (const auto* t = std::get_if<item::Text>(&g)) out.push_back(t->text);
    return out;
}

// Returns the first exact match as a pointer into the given vector, or null. The vector must stay
// alive and unchanged while the pointer is used, so callers keep their chart items in a named
// variable.
const item::Text* find_text(const std::vector<GraphicItem>& items, std::string_view text) {
    for (const GraphicItem& g : items)
        if (const auto* t = std::get_if<item::Text>(&g); t && t->text == text) return t;
    return nullptr;
}

// The filled rectangle paths of one colour: (x, y, w, h).
std::vector<Quad> bars_of(const std::vector<GraphicItem>& items, doc::Rgb color) {
    std::vector<Quad> out;
    for (const GraphicItem& g : items) {
        const auto* p = std::get_if<item::Path>(&g);
        // A rectangle path has five segments, with opposite corners in segments 0 and 2. Anything
        // else filled with the same colour is passed over, such as a slice with curves.
        if (!p || p->fill != color || p->segs.size() != 5) continue;
        const auto* a = std::get_if<seg::Move>(&p->segs[0]);
        const auto* c = std::get_if<seg::Line>(&p->segs[2]);
        // Only the vertical direction is normalised, because a bar may be traced upwards or
        // downwards. Corners (10, 200) and (30, 50) give {10, 50, 20, 150}. The width keeps its
        // sign, so a path traced from right to left would show up as negative.
        if (a && c) out.push_back({a->x, std::min(a->y, c->y), c->x - a->x, std::fabs(c->y - a->y)});
    }
    return out;
}

// Entries 4 to 9 are the colours that series take in turn. They equal the palette that
// ContextValues expects when no theme is given.
const std::vector<doc::Rgb> kTheme = {{0, 0, 0},       {255, 255, 255}, {14, 40, 65},   {232, 232, 232},
                                      {0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32}, {0x19, 0x6B, 0x24}, {0x0F, 0x9E, 0xD5},
                                      {0xA0, 0x2B, 0x93}, {0x4E, 0xA7, 0x2E}};
// These repeat entries 4 and 5 of the theme table and must change with it, since the tests find
// the bars of the first and second series by colour.
constexpr doc::Rgb kAccent1{0x15, 0x60, 0x82}, kAccent2{0xE9, 0x71, 0x32};

TEST(ChartPartReader, FramesGroupsAndPlaceholders) {
    const XmlElement bar = chart_xml("<c:barChart>" + series_xml("A", {1, 2}) + "</c:barChart>" + std::string(kAxes));
    // A zero, negative, NaN or infinite side yields no items at all. NaN needs its own case
    // because every ordered comparison with it is false, so a check like w <= 0 would let it
    // through.
    for (const auto& [w, h] : std::vector<std::pair<float, float>>{{0, 100}, {100, -1}, {std::nanf(""), 100},
                                                                  {100, std::numeric_limits<float>::infinity()}})
        EXPECT_TRUE(read_chart_part(bar, kTheme, w, h).items.empty()) << w << " " << h;
    EXPECT_FALSE(read_chart_part(bar, kTheme, 400, 300).items.empty());

    // A chart group that is recognised but not drawn gives exactly three items, in this order:
    // white background, grey border, message. The border has no fill, so it does not cover what
    // lies beneath.
    const ChartItems placeholder = read_chart_part(chart_xml("<c:bar3DChart/>"), kTheme, 400, 300);
    ASSERT_EQ(placeholder.items.size(), 3u);
    EXPECT_EQ(std::get<item::Shape>(placeholder.items[0]).fill, (doc::Rgb{255, 255, 255}));
    const auto& frame = std::get<item::Shape>(placeholder.items[1]);
    EXPECT_EQ(frame.rect, (Quad{0, 0, 400, 300}));
    EXPECT_EQ(frame.stroke, (doc::Rgb{0xBF, 0xBF, 0xBF}));
    EXPECT_FALSE(frame.fill);
    const auto& message = std::get<item::Text>(placeholder.items[2]);
    EXPECT_EQ(message.text, "3-D bar chart (not supported yet)");
    // The message is one line of 1.3 * 9 = 11.7 high, centred inside a margin of 6 on each side.
    // The inner height is 300 - 12 = 288, so the line starts at 6 + 138.15 = 144.15, and its width
    // is 400 - 12 = 388.
    EXPECT_EQ(message.rect, (Quad{6, 6 + (288 - 11.7f) / 2, 388, 11.7f}));
    EXPECT_EQ(message.align, doc::TextAlign::Center);
    EXPECT_EQ(texts_of(read_chart_part(chart_xml("<c:surface3DChart/>"), kTheme, 400, 300).items).back(),
              "Surface chart (not supported yet)");
    // An unknown element whose name ends in Chart still counts as a chart and gets the general
    // message, unlike the c:spPr further down.
    EXPECT_EQ(texts_of(read_chart_part(chart_xml("<c:fancyChart/>"), kTheme, 400, 300).items).back(),
              "Chart (not supported yet)");
    // A placeholder's title comes from its own series.
    const ChartItems titled = read_chart_part(
        chart_xml("<c:pie3DChart>" + series_xml("Only", {1}) + "</c:pie3DChart>", "", ""), kTheme, 400, 300);
    // Without a c:title element the series name is not used as a title, so the message is the only
    // text.
    EXPECT_EQ(texts_of(titled.items), (std::vector<std::string>{"3-D pie chart (not supported yet)"}));
    // Here the title element is present but empty, and the name of the single series fills it. The
    // title is drawn before the message.
    const ChartItems with_title = read_chart_part(
        chart_fragment("<c:chartSpace><c:chart><c:title/><c:plotArea><c:pie3DChart>" + series_xml("Only", {1}) +
                       "</c:pie3DChart></c:plotArea></c:chart></c:chartSpace>"),
        kTheme, 400, 300);
    EXPECT_EQ(texts_of(with_title.items), (std::vector<std::string>{"Only", "3-D pie chart (not supported yet)"}));

    // A supported group without series draws nothing, not even a placeholder; the message is
    // reserved for kinds that cannot be drawn.
    EXPECT_TRUE(read_chart_part(chart_xml("<c:lineChart/>" + std::string(kAxes)), kTheme, 400, 300).items.empty());
    EXPECT_TRUE(read_chart_part(chart_xml("<c:spPr/>"), kTheme, 400, 300).items.empty());  // nothing names a chart
    EXPECT_TRUE(read_chart_part(chart_fragment("<c:chartSpace><c:chart><c:plotArea/></c:chart></c:chartSpace>"), kTheme,
                                400, 300)
                    .items.empty());
    EXPECT_TRUE(read_chart_part(chart_fragment("<c:chartSpace/>"), kTheme, 400, 300).items.empty());

    // A combination chart draws its bars only.
    const ChartItems combo = read_chart_part(
        chart_xml("<c:barChart>" + series_xml("A", {1, 2}) + "</c:barChart><c:lineChart>" +
                  series_xml("B", {2, 1}, "<c:spPr><a:ln><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln></c:spPr>") +
                  "</c:lineChart>" + std::string(kAxes)),
        kTheme, 400, 300);
    // The two bars are the two values of series A. Series B has a green line so that the loop
    // below can tell whether it was drawn.
    EXPECT_EQ(bars_of(combo.items, kAccent1).size(), 2u);
    for (const GraphicItem& g : combo.items)
        if (const auto* p = std::get_if<item::Path>(&g)) EXPECT_NE(p->stroke, (doc::Rgb{0, 255, 0}));
}

TEST(ChartPartReader, ContextValues) {
    // Returns a copy of the context, so it outlives the temporary result it is taken from. The
    // result is dereferenced unchecked, which requires every root passed here to contain a chart
    // that can be read.
    const auto ctx_of = [](const XmlElement& root) { return read_chart_render_context(root, kTheme)->context; };
    // Five category texts, eight values: P = 8 and the last three labels empty.
    const auto eight = ctx_of(chart_xml("<c:barChart>" + series_xml("A", {1, 2, 3, 4, 5, 6, 7, 8}, "",
                                                                       {"a", "b", "c", "d", "e"}) +
                                        "</c:barChart>"));
    // The point count is the larger of the category and value counts, here max(5, 8), and the
    // category list is padded to it so that both can share one index.
    EXPECT_EQ(eight.point_count, 8u);
    EXPECT_EQ(eight.categories, (std::vector<std::string>{"a", "b", "c", "d", "e", "", "", ""}));

    // Both limits of a radar chart are exceeded at once: 120 categories are cut to 100 and 60
    // series to 50. Only the first series carries categories, and these set the point count, as
    // each series has a single value.
    std::vector<std::string> many(120, "c");
    std::string radar = "<c:radarChart>";
    for (int k = 0; k < 60; ++k) radar += series_xml("S", {1}, "", k == 0 ? many : std::vector<std::string>{});
    const auto r = ctx_of(chart_xml(radar + "</c:radarChart>"));
    EXPECT_EQ(r.point_count, 100u);
    EXPECT_EQ(r.categories.size(), 100u);
    EXPECT_EQ(r.series.size(), 50u);

    // The limit of 50 series holds for lines too, also when each series has 2,000 points.
    std::string wide = "<c:lineChart>";
    const std::vector<std::optional<double>> points(2000, 1.0);
    for (int k = 0; k < 60; ++k) wide += series_xml("S", points);
    EXPECT_EQ(ctx_of(chart_xml(wide + "</c:lineChart>")).series.size(), 50u);

    struct StyleCase {
        std::string_view xml;
        uint8_t want;
    };
    // Styles from 1 to 48 are accepted, and anything outside that range or not a plain number
    // becomes 2. A leading plus sign is allowed but a leading space is not. With alternate content
    // the fallback's 18 is used and not the 102 of the choice.
    const StyleCase styles[] = {
        {"<c:style val=\"+12\"/>", 12}, {"<c:style val=\"0\"/>", 2}, {"<c:style val=\"49\"/>", 2},
        {"<c:style val=\"-3\"/>", 2},   {"<c:style val=\"abc\"/>", 2}, {"<c:style val=\" 5\"/>", 2},
        {"<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><mc:Choice "
         "Requires=\"c14\"><c14:style xmlns:c14=\"http://schemas.microsoft.com/office/drawing/2007/8/2/chart\" "
         "val=\"102\"/></mc:Choice><mc:Fallback><c:style val=\"18\"/></mc:Fallback></mc:AlternateContent>",
         18},
        {"", 2},
    };
    const std::string one = "<c:barChart>" + series_xml("A", {1}) + "</c:barChart>";
    for (const StyleCase& c : styles) EXPECT_EQ(ctx_of(chart_xml(one, "", c.xml)).style, c.want) << c.xml;

    // The top right corner is treated as the top, and an unknown or absent position as the right.
    // Only a missing legend element gives no position.
    const std::pair<std::string_view, std::optional<doc::LegendPosition>> legends[] = {
        {"<c:legend><c:legendPos val=\"tr\"/></c:legend>", doc::LegendPosition::Top},
        {"<c:legend><c:legendPos val=\"x\"/></c:legend>", doc::LegendPosition::Right},
        {"<c:legend><c:legendPos val=\"l\"/></c:legend>", doc::LegendPosition::Left},
        {"<c:legend><c:legendPos val=\"b\"/></c:legend>", doc::LegendPosition::Bottom},
        {"<c:legend/>", doc::LegendPosition::Right},
        {"", std::nullopt},
    };
    for (const auto& [xml, want] : legends) EXPECT_EQ(ctx_of(chart_xml(one, xml)).legend_position, want) << xml;

    // The size is given in hundredths of a point and held between 6 and 24: 4000 means 40 points
    // and becomes 24, while 400 means 4 and becomes 6. Without text properties the size is 9.
    const std::pair<std::string_view, float> sizes[] = {
        {"<c:txPr><a:p><a:pPr><a:defRPr sz=\"4000\"/></a:pPr></a:p></c:txPr>", 24},
        {"<c:txPr><a:p><a:pPr><a:defRPr sz=\"400\"/></a:pPr></a:p></c:txPr>", 6},
        {"<c:txPr><a:p><a:pPr><a:defRPr sz=\"1200\"/></a:pPr></a:p></c:txPr>", 12},
        {"", 9},
    };
    for (const auto& [xml, want] : sizes)
        EXPECT_EQ(ctx_of(chart_fragment("<c:chartSpace><c:chart><c:plotArea>" + one + "</c:plotArea></c:chart>" +
                                        std::string(xml) + "</c:chartSpace>"))
                      .font_size,
                  want)
            << xml;

    // The gap is a percentage of the bar width, so 600 means 6 bar widths and is limited to 5.
    // Stacked bars overlap fully even though no overlap is given, because their parts must stand
    // on one another; clustered bars default to no overlap and a gap of 1.5.
    const auto gaps = ctx_of(chart_xml("<c:barChart><c:grouping val=\"stacked\"/><c:gapWidth val=\"600\"/>" +
                                       series_xml("A", {1}) + "</c:barChart>"));
    EXPECT_FLOAT_EQ(gaps.gap_width, 5.0f);
    EXPECT_FLOAT_EQ(gaps.overlap, 1.0f);
    EXPECT_EQ(gaps.grouping, 1);
    const auto clustered = ctx_of(chart_xml(one));
    EXPECT_FLOAT_EQ(clustered.overlap, 0.0f);
    EXPECT_FLOAT_EQ(clustered.gap_width, 1.5f);

    // An empty theme has no entries to index, so a built-in palette and a black base colour step
    // in.
    const ChartRenderContext plain = read_chart_render_context(chart_xml(one), {})->context;
    EXPECT_EQ(plain.palette, (std::array<doc::Rgb, 6>{doc::Rgb{0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32}, {0x19, 0x6B, 0x24},
                                                      {0x0F, 0x9E, 0xD5}, {0xA0, 0x2B, 0x93}, {0x4E, 0xA7, 0x2E}}));
    EXPECT_EQ(plain.base_color, (doc::Rgb{0, 0, 0}));

    // Dates on category labels; a date-1904 part counts from 1904.
    const auto dated = ctx_of(chart_fragment(
        "<c:chartSpace><c:date1904/><c:chart><c:plotArea><c:lineChart><c:ser><c:cat><c:numRef><c:numCache>"
        "<c:formatCode>yyyy-mm-dd</c:formatCode><c:pt idx=\"0\"><c:v>0</c:v></c:pt><c:pt idx=\"1\"><c:v>x</c:v></c:pt>"
        "</c:numCache></c:numRef></c:cat>" + values_xml({1, 2}) + "</c:ser></c:lineChart></c:plotArea></c:chart>"
        "</c:chartSpace>"));
    // The date1904 element has no value attribute and still counts as true. The category "x" is
    // not a number, so the date format leaves it as it is.
    EXPECT_TRUE(dated.date1904);
    EXPECT_EQ(dated.categories, (std::vector<std::string>{"1904-01-01", "x"}));
}

TEST(ChartPartReader, PercentStackedBars) {
    // The label switch sits on the chart group and not on a series, so both series have to inherit
    // it. The single category holds 1 and 3, a total of 4.
    const XmlElement root = chart_xml("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"percentStacked\"/>"
                                      "<c:dLbls><c:showVal val=\"1\"/></c:dLbls>" +
                                      series_xml("A", {1}) + series_xml("B", {3}) + "</c:barChart>" + std::string(kAxes));
    const ChartItems out = read_chart_part(root, kTheme, 400, 300);
    const auto a = bars_of(out.items, kAccent1);
    const auto b = bars_of(out.items, kAccent2);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(b[0][3], 3 * a[0][3], 1e-3);           // 25 % and 75 % of the axis
    // Y grows downwards, so the top of A is its y value and the bottom of B is its y value plus
    // its height.
    EXPECT_NEAR(a[0][1], b[0][1] + b[0][3], 1e-3);     // B stands on A
    EXPECT_NE(find_text(out.items, "1"), nullptr);      // labels of the values as read
    EXPECT_NE(find_text(out.items, "3"), nullptr);
    // The ticks show shares of the total while the bar labels keep the source values, so the axis
    // needs its own percent format here.
    for (const char* tick : {"0%", "20%", "100%"}) EXPECT_NE(find_text(out.items, tick), nullptr) << tick;
    const auto* label = find_text(out.items, "3");
    EXPECT_EQ(label->color, (doc::Rgb{255, 255, 255}));  // inside its bar
}

// The checks go from the title through the width of a right legend and the order of entries to the
// limits of a bottom legend. The legend parts build contexts by hand and call draw_chart_frame,
// which returns the rectangle left for the plot.
TEST(ChartPartReader, TitleAndLegendLayout) {
    const std::string one = "<c:barChart>" + series_xml("Sales", {1, 2}) + "</c:barChart>" + std::string(kAxes);
    // A title, no legend: the plot starts below the title.
    const auto plot_of = [](const ChartItems& items) {
        // The frame draws the plot area's box only when it has a format; find the gridlines instead.
        float top = 1e9f;
        // Takes the smallest y among the grey gridlines, which is the top of the value axis. If no
        // gridline is drawn, the huge starting value remains and the comparison fails clearly.
        for (const GraphicItem& g : items.items)
            if (const auto* p = std::get_if<item::Path>(&g); p && p->stroke == doc::Rgb{0xD9, 0xD9, 0xD9})
                top = std::min(top, std::get<seg::Move>(p->segs[0]).y);
        return top;
    };
    const ChartItems titled = read_chart_part(chart_xml(one, "<c:title/>"), kTheme, 400, 300);
    const auto* title = find_text(titled.items, "Sales");
    ASSERT_NE(title, nullptr);
    // The title has size 14 and a line height of 1.3 * 14 = 18.2, and it spans the frame inside
    // the margin of 6.
    EXPECT_EQ(title->rect, (Quad{6, 6, 388, 18.2f}));
    EXPECT_TRUE(title->bold);
    EXPECT_EQ(title->size, 14);
    const float lh = 1.3f * 9;
    // The plot area starts at 6 + 18.2 + 6 = 30.2. Its top gridline lies half a label line lower,
    // 5.85, to leave room for the upper half of the topmost tick label. An overlaid title takes no
    // space, so there the line is at 6 + 5.85.
    EXPECT_NEAR(plot_of(titled), 30.2f + lh / 2, 1e-3);
    const ChartItems overlay = read_chart_part(chart_xml(one, "<c:title><c:overlay val=\"1\"/></c:title>"), kTheme, 400, 300);
    EXPECT_NEAR(plot_of(overlay), 6 + lh / 2, 1e-3);

    // A right legend of three names of at most three characters at size 9.
    ChartRenderContext ctx;
    ctx.kind = ChartGroupKind::Line;
    for (const char* name : {"abc", "de", "f"}) {
        ChartSeriesData s;
        s.name = name;
        ctx.series.push_back(s);
    }
    ctx.legend_position = doc::LegendPosition::Right;
    ChartItems out;
    const Quad plot = draw_chart_frame(out, ctx, {}, 400, 300);
    // Three characters at size 9 take 3 * 4.95 = 14.85. The swatch and its gap add 11, which makes
    // 25.85, and a space of 6 towards the plot gives 31.85.
    EXPECT_NEAR(plot[2], 388 - 31.85f, 1e-3);
    const auto* abc = find_text(out.items, "abc");
    ASSERT_NE(abc, nullptr);
    EXPECT_NEAR(abc->rect[0], 6 + 388 - 25.85f + 11, 1e-3);
    EXPECT_NEAR(abc->rect[2], 14.85f + 2, 1e-3);
    // The first item is the swatch of the first entry, since an empty format draws no boxes before
    // it.
    EXPECT_EQ(std::get<item::Shape>(out.items[0]).rect[2], 7);

    // Sideways clustered bars list their legend backwards, stacked ones forwards.
    ctx.kind = ChartGroupKind::Bar;
    // The checks that follow change this one context step by step, so each depends on the settings
    // left by those before it. Moving or removing one changes what the later ones test.
    ctx.sideways = true;
    const auto names = [](const std::vector<LegendEntry>& e) {
        std::vector<std::string> out;
        for (const auto& x : e) out.push_back(x.label);
        return out;
    };
    // In sideways clusters the first series is the lowest bar, as BarGeometry shows, so a reversed
    // list matches the bars from top to bottom. The same holds for stacked columns with a legend
    // beside them, where the last series is on top.
    EXPECT_EQ(names(legend_entries(ctx)), (std::vector<std::string>{"f", "de", "abc"}));
    ctx.grouping = 1;
    EXPECT_EQ(names(legend_entries(ctx)), (std::vector<std::string>{"abc", "de", "f"}));
    ctx.sideways = false;  // stacked columns with the legend beside them: backwards
    EXPECT_EQ(names(legend_entries(ctx)), (std::vector<std::string>{"f", "de", "abc"}));
    ctx.legend_position = doc::LegendPosition::Bottom;
    EXPECT_EQ(names(legend_entries(ctx)), (std::vector<std::string>{"abc", "de", "f"}));

    // A pie's legend: the categories, an empty one by its position.
    ChartRenderContext pie;
    pie.kind = ChartGroupKind::Pie;
    pie.series.resize(1);
    pie.series[0].name = "";
    pie.categories = {"North", "South", ""};
    pie.vary_colors = true;
    // The third category is empty and is named by its position counted from 1, hence "3".
    EXPECT_EQ(names(legend_entries(pie)), (std::vector<std::string>{"North", "South", "3"}));

    // A bottom legend shows only the rows that fit; long labels are cut.
    ChartRenderContext bottom;
    bottom.kind = ChartGroupKind::Line;
    for (int k = 0; k < 40; ++k) {
        ChartSeriesData s;
        s.name = "Series with a name " + std::to_string(k);
        bottom.series.push_back(s);
    }
    // This name is far wider than the frame, so it has to be cut, and the bytes checked below are
    // the UTF-8 form of the ellipsis.
    bottom.series[0].name = std::string(200, 'x');
    bottom.legend_position = doc::LegendPosition::Bottom;
    ChartItems rows;
    draw_chart_frame(rows, bottom, {}, 400, 300);
    const auto shown = texts_of(rows.items);
    // Forty entries of this length need more rows than the legend may use. Some are left out, but
    // more than three must remain, so dropping the whole legend would fail as well.
    EXPECT_LT(shown.size(), 40u);
    EXPECT_GT(shown.size(), 3u);
    EXPECT_TRUE(shown[0].ends_with("\xE2\x80\xA6"));
    float lowest = 0;
    for (const GraphicItem& g : rows.items)
        if (const auto* t = std::get_if<item::Text>(&g)) lowest = std::max(lowest, t->rect[1]);
    // The text's y value is its top edge. The last row must therefore start at least one line
    // height of 11.7 above the bottom margin at 300 - 6 = 294.
    EXPECT_LE(lowest, 294 - 1.3f * 9 + 1e-3);

    // A legend with a manual layout draws its box there, even without entries.
    ChartRenderContext empty_pie = pie;
    empty_pie.categories.clear();
    doc::ChartFormatting f;
    f.legend.fill = doc::Rgb{1, 2, 3};
    // The layout is given as fractions of the frame: 0.5 * 400 = 200 and 0.5 * 300 = 150 for the
    // corner, 100 and 75 for the size.
    f.legend.layout = Quad{0.5f, 0.5f, 0.25f, 0.25f};
    empty_pie.legend_position = doc::LegendPosition::Right;
    ChartItems boxed;
    draw_chart_frame(boxed, empty_pie, f, 400, 300);
    // The single item is the box itself. With no categories and no values there are no entries,
    // hence neither swatch nor text.
    ASSERT_EQ(boxed.items.size(), 1u);
    EXPECT_EQ(bars_of(boxed.items, doc::Rgb{1, 2, 3}), (std::vector<Quad>{{200, 150, 100, 75}}));
}

// Calls draw_cartesian_chart with contexts built by hand, so the bar positions depend only on the
// values set here and not on the XML reader.
TEST(ChartPartReader, BarGeometry) {
    ChartRenderContext ctx;
    ctx.kind = ChartGroupKind::Bar;
    ctx.gap_width = 1.5f;
    ctx.value_axis.line_visible = true;
    ctx.category_axis.line_visible = true;
    ChartSeriesData a, b;
    a.values = {1, 2, 3};
    b.values = {3, 2, 1};
    a.color = kAccent1;
    b.color = kAccent2;
    ctx.series = {a, b};
    ctx.point_count = 3;
    ctx.categories = {"x", "y", "z"};
    ChartItems out;
    draw_cartesian_chart(out, ctx, {0, 0, 400, 300});
    const auto ab = bars_of(out.items, kAccent1), bb = bars_of(out.items, kAccent2);
    ASSERT_EQ(ab.size(), 3u);
    ASSERT_EQ(bb.size(), 3u);
    // The distance between two bars of the same series is one category slot, whatever the axis
    // labels take away from the plot's width.
    const float c = ab[1][0] - ab[0][0];  // one slot
    // Two bars and a gap of 1.5 bar widths fill a slot, so a bar is the slot divided by 3.5. A
    // slot of 70 would hold two bars of 20 and a gap of 30.
    EXPECT_NEAR(ab[0][2], c / 3.5f, 1e-3);
    EXPECT_NEAR(bb[0][0] - ab[0][0], ab[0][2], 1e-3);  // the second series' bar starts one bar to the right

    // Sideways: the first series lowest in each cluster, the first category at the bottom.
    ctx.sideways = true;
    ChartItems side;
    draw_cartesian_chart(side, ctx, {0, 0, 400, 300});
    const auto sa = bars_of(side.items, kAccent1), sb = bars_of(side.items, kAccent2);
    // Y grows downwards, so a larger y means lower on the page.
    EXPECT_GT(sa[0][1], sb[0][1]);
    EXPECT_GT(sa[0][1], sa[1][1]);

    // Stacked: negatives stack on their own total.
    ChartRenderContext st;
    // Positive and negative values need separate running totals. With a single total the -1 would
    // start at the top of the 2 and cover half of it, instead of hanging below the zero line.
    st.kind = ChartGroupKind::Bar;
    st.grouping = 1;
    st.overlap = 1;
    ChartSeriesData p, n;
    p.values = {2};
    n.values = {-1};
    p.color = kAccent1;
    n.color = kAccent2;
    st.series = {p, n};
    st.point_count = 1;
    ChartItems stacked;
    draw_cartesian_chart(stacked, st, {0, 0, 400, 300});
    const auto pa = bars_of(stacked.items, kAccent1), na = bars_of(stacked.items, kAccent2);
    ASSERT_EQ(pa.size(), 1u);
    ASSERT_EQ(na.size(), 1u);
    EXPECT_NEAR(pa[0][1] + pa[0][3], na[0][1], 1e-3);  // both start at zero
    // Both heights come from the same scale, so the values 2 and -1 give bars in the ratio 2 to 1.
    EXPECT_NEAR(pa[0][3], 2 * na[0][3], 1e-3);

    // An axis of 10..20 draws a value of 5 with height 0 on the bottom edge.
    ChartRenderContext fixed;
    fixed.kind = ChartGroupKind::Bar;
    ChartSeriesData five;
    five.values = {5};
    five.color = kAccent1;
    fixed.series = {five};
    fixed.point_count = 1;
    fixed.value_axis.min = 10;
    fixed.value_axis.max = 20;
    ChartItems clamped;
    draw_cartesian_chart(clamped, fixed, {0, 0, 400, 300});
    const auto fb = bars_of(clamped.items, kAccent1);
    ASSERT_EQ(fb.size(), 1u);
    // The value lies below the axis minimum and is moved up to 10, which leaves a bar without
    // height. The path is still emitted, so the number of bars matches the number of values.
    EXPECT_EQ(fb[0][3], 0);
    EXPECT_NEAR(fb[0][1], 296, 1e-3);  // the bottom edge, above a category band of no lines

    // A plot narrower than the value labels' band draws nothing.
    ctx.sideways = false;
    ctx.value_axis.deleted = false;
    ChartItems narrow;
    // Subtracting the band of the value labels from a width of 5 leaves no room, and drawing has
    // to stop before a slot width of zero or less is used.
    draw_cartesian_chart(narrow, ctx, {0, 0, 5, 300});
    EXPECT_TRUE(narrow.items.empty());
}

TEST(ChartPartReader, LinesScatterAndLabels) {
    // Every second category label when the labels need two slots.
    std::vector<std::string> cats;
    // Each label has 13 characters. At 4.95 a character, the width seen in the legend test, that
    // is about 64 points: too wide for a slot of 40 but not for two, so only even indexes are
    // shown.
    for (int i = 0; i < 10; ++i) cats.push_back("Longcategory" + std::to_string(i));
    const XmlElement wide = chart_xml("<c:lineChart>" + series_xml("A", std::vector<std::optional<double>>(10, 1.0), "", cats) +
                                      "</c:lineChart>" + std::string(kAxes));
    const auto texts = texts_of(read_chart_part(wide, kTheme, 430, 200).items);  // slots of about 40 points
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Longcategory0"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Longcategory1"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Longcategory2"), texts.end());

    // A line set to no fill is still drawn; markers come before it.
    const XmlElement line = chart_xml(
        "<c:lineChart>" +
        series_xml("A", {1, 2, 3}, "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"circle\"/></c:marker>") +
        "</c:lineChart>" + std::string(kAxes));
    const ChartItems drawn = read_chart_part(line, kTheme, 400, 300);
    size_t ellipses = 0, series_lines = 0;
    for (const GraphicItem& g : drawn.items) {
        if (const auto* s = std::get_if<item::Shape>(&g); s && s->kind == doc::ShapeKind::Ellipse) ++ellipses;
        if (const auto* p = std::get_if<item::Path>(&g); p && p->stroke == kAccent1) {
            ++series_lines;
            // The check runs when the line is met, so finding all three markers already counted
            // proves that they come earlier in the drawing order.
            EXPECT_EQ(ellipses, 3u);
            // Three points make one move and two lines; the path is left open.
            EXPECT_EQ(p->segs.size(), 3u);
        }
    }
    // Without this count a missing line would pass unnoticed, because the checks inside the loop
    // would not run.
    EXPECT_EQ(series_lines, 1u);

    // A scatter series without X values places its points by 1..n.
    const XmlElement scatter = chart_xml(
        "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser>" + values_xml({5, 6, 7}, "c:yVal") +
        "</c:ser></c:scatterChart><c:valAx><c:axPos val=\"b\"/></c:valAx><c:valAx><c:axPos val=\"l\"/></c:valAx>");
    const ChartItems points = read_chart_part(scatter, kTheme, 400, 300);
    std::vector<float> xs;
    for (const GraphicItem& g : points.items)
        if (const auto* s = std::get_if<item::Shape>(&g); s && s->kind == doc::ShapeKind::Ellipse) xs.push_back(s->rect[0]);
    ASSERT_EQ(xs.size(), 3u);
    // The markers are equally wide, so the spacing of their left edges equals that of their
    // centres. X values of 1, 2 and 3 give even steps.
    EXPECT_NEAR(xs[1] - xs[0], xs[2] - xs[1], 1e-3);
    EXPECT_NE(find_text(points.items, "1"), nullptr);  // X tick labels

    // A deleted value axis keeps its gridlines.
    const XmlElement deleted = chart_xml("<c:barChart>" + series_xml("A", {1, 2}) +
                                         "</c:barChart><c:catAx/><c:valAx><c:delete val=\"1\"/><c:majorGridlines/></c:valAx>");
    size_t grid = 0;
    // The loop binds to a member of the returned temporary, which keeps the whole object alive
    // until the loop ends.
    for (const GraphicItem& g : read_chart_part(deleted, kTheme, 400, 300).items)
        if (const auto* p = std::get_if<item::Path>(&g); p && p->stroke == doc::Rgb{0xD9, 0xD9, 0xD9}) ++grid;
    // Deleting the axis hides its line and labels only. The gridlines belong to the plot and must
    // survive it.
    EXPECT_GT(grid, 2u);
}

TEST(ChartPartReader, PiesAndDoughnuts) {
    ChartRenderContext ctx;
    ctx.kind = ChartGroupKind::Pie;
    ChartSeriesData s;
    s.values = {1, 1, 2};
    s.show_values = true;
    s.label_values = s.values;
    // A pie shows one series, so the same data is passed twice to make sure the second adds no
    // slices or labels.
    ctx.series = {s, s};
    ctx.point_count = 3;
    ctx.vary_colors = true;
    ctx.max_color_index = 2;
    // The angle runs clockwise from twelve o'clock, so 90 puts the start of the first slice at
    // three o'clock.
    ctx.first_slice_angle = 90;
    ctx.style = 2;
    ctx.palette = {kAccent1, kAccent2, doc::Rgb{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    ChartItems out;
    // Half of 204 less a border of 2 gives the radius of 100, so the expected points below come
    // out as whole numbers.
    draw_radial_chart(out, ctx, {0, 0, 204, 204});  // r = 100 around (102, 102)
    std::vector<const item::Path*> slices;
    for (const GraphicItem& g : out.items)
        if (const auto* p = std::get_if<item::Path>(&g)) slices.push_back(p);
    ASSERT_EQ(slices.size(), 3u);  // only the first series
    // The first slice from three o'clock to six o'clock.
    EXPECT_EQ(std::get<seg::Move>(slices[0]->segs[0]), (seg::Move{102, 102}));
    const auto& start = std::get<seg::Line>(slices[0]->segs[1]);
    EXPECT_NEAR(start.x, 202, 1e-3);
    EXPECT_NEAR(start.y, 102, 1e-3);
    const auto& end = std::get<seg::Cubic>(slices[0]->segs[2]);
    // The value 1 out of a total of 4 is a quarter turn. With y growing downwards, clockwise from
    // (202, 102) leads to (102, 202).
    EXPECT_NEAR(end.x, 102, 1e-3);
    EXPECT_NEAR(end.y, 202, 1e-3);
    // An arc is split into cubics of at most a quarter turn. The value 2 out of 4 is half a turn
    // and takes two, between the move and line at the start and the closing segment.
    EXPECT_EQ(slices[2]->segs.size(), 2u + 2 + 1);  // half a turn: two cubics
    EXPECT_EQ(slices[1]->fill, kAccent2);
    EXPECT_EQ(texts_of(out.items), (std::vector<std::string>{"1", "1", "2"}));

    ctx.kind = ChartGroupKind::Doughnut;
    ctx.hole_size = 0.5f;
    ctx.series = {s};
    // The zero in the middle separates index from count: it has a position among the points but
    // yields neither a slice nor a label. The other two values take half a turn each.
    ctx.series[0].values = {1, 0, 1};
    ctx.series[0].label_values = ctx.series[0].values;
    ChartItems ring;
    draw_radial_chart(ring, ctx, {0, 0, 204, 204});
    std::vector<const item::Path*> parts;
    std::vector<const item::Text*> labels;
    for (const GraphicItem& g : ring.items) {
        if (const auto* p = std::get_if<item::Path>(&g)) parts.push_back(p);
        if (const auto* t = std::get_if<item::Text>(&g)) labels.push_back(t);
    }
    ASSERT_EQ(parts.size(), 2u);  // the zero leaves no slice and no label
    ASSERT_EQ(labels.size(), 2u);
    // A ring slice starts on the outer edge, not at the centre. Segment 0 is the move, 1 and 2 are
    // the outer arc, and 3 goes inward to the hole of radius 0.5 * 100.
    const auto& inner = std::get<seg::Line>(parts[0]->segs[3]);  // after two quarter arcs
    EXPECT_NEAR(std::hypot(inner.x - 102, inner.y - 102), 50, 1e-3);
    const float lx = labels[0]->rect[0] + labels[0]->rect[2] / 2, ly = labels[0]->rect[1] + labels[0]->rect[3] / 2;
    // The label is centred halfway between the inner and outer radius, (50 + 100) / 2 = 75.
    EXPECT_NEAR(std::hypot(lx - 102, ly - 102), 75, 1e-3);
    // The second slice starts where the first ended.
    const auto& second = std::get<seg::Move>(parts[1]->segs[0]);
    // Half a turn from three o'clock ends at nine o'clock, which is x = 102 - 100 = 2 at the
    // height of the centre.
    EXPECT_NEAR(second.x, 2, 1e-3);
    EXPECT_NEAR(second.y, 102, 1e-3);

    // Negative and missing values add nothing to the total. It is then zero, and drawing must stop
    // before any share is divided by it.
    ctx.series[0].values = {-1, std::nullopt};
    ChartItems nothing;
    draw_radial_chart(nothing, ctx, {0, 0, 204, 204});
    EXPECT_TRUE(nothing.items.empty());
}

TEST(ChartPartReader, Radar) {
    ChartRenderContext ctx;
    ctx.kind = ChartGroupKind::Radar;
    ChartSeriesData s;
    // The gap lies on the second spoke, which lets the test tell a point placed at the centre from
    // one that is skipped.
    s.values = {50, std::nullopt, 100, 20};
    s.color = kAccent1;
    s.markers = true;
    ctx.series = {s};
    ctx.point_count = 4;
    ctx.categories = {"top", "right", "bottom", "left"};
    ctx.value_axis.min = 0;
    ctx.value_axis.max = 100;
    ctx.value_axis.major_unit = 10;
    ctx.value_axis.major_gridlines = true;

    ChartItems tiny;
    draw_radial_chart(tiny, ctx, {0, 0, 60, 60});
    // After the category labels take their space, 60 by 60 leaves no usable radius, so nothing is
    // drawn at all.
    EXPECT_TRUE(tiny.items.empty());

    ChartItems out;
    draw_radial_chart(out, ctx, {0, 0, 400, 300});
    size_t rings = 0, spokes = 0, markers = 0;
    const item::Path* outline = nullptr;
    for (const GraphicItem& g : out.items) {
        if (const auto* p = std::get_if<item::Path>(&g)) {
            // Rings and spokes share one colour and are told apart by length: a spoke is one move
            // and one line, a ring has more segments.
            if (p->stroke == doc::Rgb{0xD9, 0xD9, 0xD9}) (p->segs.size() == 2 ? spokes : rings)++;
            if (p->stroke == kAccent1) outline = p;
        }
        if (const auto* m = std::get_if<item::Shape>(&g); m && m->kind == doc::ShapeKind::Ellipse) ++markers;
    }
    // From 0 to 100 in steps of 10 there are 11 ticks. The one at the minimum would be a ring of
    // radius zero.
    EXPECT_EQ(rings, 10u);  // 11 ticks, none for the first
    EXPECT_EQ(spokes, 4u);
    EXPECT_EQ(markers, 3u);
    ASSERT_NE(outline, nullptr);
    // Segment 1 belongs to the second point. The outline passes through the centre of the 400 by
    // 300 plot there, but the point gets no marker, hence three markers for four points.
    EXPECT_EQ(std::get<seg::Line>(outline->segs[1]), (seg::Line{200, 150}));  // the missing value at the centre
    size_t value_labels = 0;
    for (const GraphicItem& g : out.items)
        if (const auto* t = std::get_if<item::Text>(&g); t && t->align == doc::TextAlign::Right) ++value_labels;
    // Tick labels are right-aligned beside the first spoke, and so is the category on the left,
    // which ends at its spoke. That adds one to the 11 ticks.
    EXPECT_EQ(value_labels, 11u + 1);  // ticks, and the left spoke's category
    EXPECT_EQ(find_text(out.items, "top")->align, doc::TextAlign::Center);
    EXPECT_EQ(find_text(out.items, "bottom")->align, doc::TextAlign::Center);
    EXPECT_EQ(find_text(out.items, "right")->align, doc::TextAlign::Left);
    EXPECT_EQ(find_text(out.items, "left")->align, doc::TextAlign::Right);

    // A unit of 1 would give 101 ticks. The categories are emptied so that the remaining texts are
    // tick labels only and can simply be counted.
    ctx.value_axis.major_unit = 1;  // too fine: at most 21 ticks
    ctx.value_axis.major_gridlines = false;
    ctx.categories = {"", "", "", ""};
    ChartItems fine;
    draw_radial_chart(fine, ctx, {0, 0, 400, 300});
    EXPECT_EQ(texts_of(fine.items).size(), 21u);
}

TEST(ChartPartReader, SpecsDrawnThroughTheirParts) {
    // The numbers 0 to 24 are cast straight to chart kinds. The bound is written by hand, so a
    // kind added after them is covered only once it is raised.
    for (uint8_t k = 0; k < 25; ++k) {
        doc::ChartSpec spec;
        spec.kind = static_cast<doc::ChartKind>(k);
        spec.categories = {"a", "b", "c"};
        // The missing value in the second series takes every kind through its handling of gaps,
        // where a NaN coordinate could easily arise.
        spec.series = {{"One", {1.0, 2.0, 3.0}}, {"Two", {3.0, std::nullopt, 1.0}}};
        spec.title = "Kind " + std::to_string(k);
        spec.legend = doc::LegendPosition::Right;
        const auto items = chart_spec_to_graphic(spec, kTheme, 400, 300);
        ASSERT_TRUE(items) << int(k);
        EXPECT_GT(items->size(), 5u) << int(k);
        const auto texts = texts_of(*items);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Kind " + std::to_string(k)), texts.end()) << int(k);
        // No kind that a spec can name here may end in a placeholder. The title check above would
        // not notice, because placeholders carry titles too.
        for (const std::string& t : texts) EXPECT_EQ(t.find("not supported"), std::string::npos) << int(k);
        for (const GraphicItem& g : *items) {
            if (const auto* p = std::get_if<item::Path>(&g))
                for (const doc::PathSegment& s : p->segs) {
                    if (const auto* m = std::get_if<seg::Move>(&s)) EXPECT_TRUE(std::isfinite(m->x) && std::isfinite(m->y));
                    if (const auto* l = std::get_if<seg::Line>(&s)) EXPECT_TRUE(std::isfinite(l->x) && std::isfinite(l->y));
                    if (const auto* c = std::get_if<seg::Cubic>(&s)) EXPECT_TRUE(std::isfinite(c->x) && std::isfinite(c->y));
                }
            if (const auto* t = std::get_if<item::Text>(&g))
                for (float v : t->rect) EXPECT_TRUE(std::isfinite(v)) << int(k);
            if (const auto* sh = std::get_if<item::Shape>(&g))
                for (float v : sh->rect) EXPECT_TRUE(std::isfinite(v)) << int(k);
        }
    }
    doc::ChartSpec big;
    big.kind = doc::ChartKind::Column;
    big.series = {{"One", std::vector<std::optional<double>>(4000, 1.0)}};
    // With a budget of 100 the 4,000 bars cannot be drawn. A spec then gives no result at all,
    // while read_chart_part returns the items made so far and sets a flag.
    EXPECT_EQ(chart_spec_to_graphic(big, kTheme, 400, 300, 100), std::nullopt);
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

// Every effect, a gradient and an outline on each bar: 8 shadow and 8 glow
// layers, 16 soft-edge layers of 48 strips and the outline, 785 items a bar.
std::string effect_bars(size_t series, size_t points) {
    // Lengths are in units of 12,700 to the point and angles in 60,000ths of a degree: a glow of 5
    // points, a blur of 4, a shadow 3 points away at 45 degrees, a soft edge of 2 and a gradient
    // at 90 degrees.
    const std::string format =
        "<c:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\">"
        "<a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"5400000\"/></a:gradFill><a:ln w=\"12700\">"
        "<a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln><a:effectLst><a:glow rad=\"63500\">"
        "<a:srgbClr val=\"00FF00\"/></a:glow><a:outerShdw blurRad=\"50800\" dist=\"38100\" dir=\"2700000\">"
        "<a:srgbClr val=\"000000\"><a:alpha val=\"40000\"/></a:srgbClr></a:outerShdw><a:softEdge rad=\"25400\"/>"
        "</a:effectLst></c:spPr>";
    std::string out = "<c:barChart>";
    for (size_t k = 0; k < series; ++k) out += series_xml("S" + std::to_string(k), std::vector<std::optional<double>>(points, 1.0), format);
    return out + "</c:barChart>" + std::string(kAxes);
}

TEST(ChartPartReader, DrawingBudget) {
    const XmlElement small = chart_xml(effect_bars(10, 10));
    const ChartItems whole = read_chart_part(small, kTheme, 4000, 3000);
    EXPECT_FALSE(whole.exhausted);
    size_t bar_items = 0;
    for (const GraphicItem& g : whole.items) {
        const auto* p = std::get_if<item::Path>(&g);
        const auto* s = std::get_if<item::Shape>(&g);
        // Counts the coloured fills and the black outlines, leaving out white backgrounds,
        // gridlines and texts. Each item adds at most one.
        bar_items += (p && p->fill && p->fill != doc::Rgb{255, 255, 255}) || (s && s->stroke == doc::Rgb{0, 0, 0});
    }
    // One bar gives 8 + 8 + 16 * 48 + 1 = 785 items, so a change in the number of layers or strips
    // changes this total and the cost of every such bar.
    EXPECT_EQ(bar_items, 100u * 785);

    // In full this would be 100,000 bars and 78,500,000 items. The drawing has to stop partway and
    // report it through the flag.
    const XmlElement big = chart_xml(effect_bars(10, 10'000));
    const ChartItems stopped = read_chart_part(big, kTheme, 4000, 3000);
    EXPECT_TRUE(stopped.exhausted);
    uint64_t spent = 0;
    for (const GraphicItem& g : stopped.items) {
        // The sum repeats the way the budget is charged: one for each item and one for each path
        // segment, so a rectangle path of five segments costs 6.
        spent += 1;
        if (const auto* p = std::get_if<item::Path>(&g)) spent += p->segs.size();
    }
    EXPECT_LE(spent, kChartDefaultBudget);
    // The lower bound shows that the budget was really used up. Stopping far too early would
    // satisfy the upper bound alone.
    EXPECT_GT(spent, kChartDefaultBudget - 10'000);

    // Effects past their ranges are brought into them before a bar or line is drawn.
    const XmlElement huge = chart_xml(
        "<c:lineChart>" +
        series_xml("A", {1, 2, 3},
                   "<c:spPr><a:ln w=\"1270000000\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>"
                   "<a:effectLst><a:glow rad=\"4000000000000\"><a:srgbClr val=\"00FF00\"/></a:glow>"
                   "<a:outerShdw blurRad=\"4000000000000\" dist=\"1\"><a:srgbClr val=\"000000\"/></a:outerShdw>"
                   "</a:effectLst></c:spPr>") +
        "</c:lineChart>" + std::string(kAxes));
    const ChartItems tamed = read_chart_part(huge, kTheme, 400, 300);
    EXPECT_FALSE(tamed.exhausted);
    for (const GraphicItem& g : tamed.items)
        if (const auto* p = std::get_if<item::Path>(&g))
            for (const doc::PathSegment& s : p->segs)
                if (const auto* m = std::get_if<seg::Move>(&s)) EXPECT_LT(std::fabs(m->x), 2000);
}

}  // namespace
}  // namespace tressel::docx
