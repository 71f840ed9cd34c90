/*
 * Checks the text of the SVG that the chart renderer writes, both for whole charts through
 * render_ooxml_chart_svg and for single layouts through the draw_ functions. A typical test builds
 * a small chart in memory with make_series and make_chart, draws it into a ChartSvg or a string,
 * and then searches that text for exact fragments or reads bar rectangles back as numbers. Plot
 * boxes are mostly small round sizes, so expected coordinates can be worked out by hand. One test
 * starts from XML instead and runs the parser before the renderer. The tests share no mutable
 * state, so their order does not matter.
 */
#include "ooxml_chart/renderer/chart_svg.h"

#include <array>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ooxml_chart/parser.h"
#include "ooxml_chart/renderer/drawing.h"

namespace drel::ooxml_chart {
namespace {

using Kind = OoxmlChartKind;

// Series and chart each carry a kind of their own, and the default here is Column. A test of
// another kind has to pass it to both helpers, except where a mix is wanted, as in the combined
// drawing.
OoxmlChartSeries make_series(std::vector<double> values, Kind kind = Kind::Column, std::string name = "") {
    OoxmlChartSeries s;
    s.values = std::move(values);
    s.kind = kind;
    s.name = std::move(name);
    return s;
}

OoxmlChart make_chart(Kind kind, std::vector<OoxmlChartSeries> series) {
    OoxmlChart c;
    c.kind = kind;
    c.series = std::move(series);
    return c;
}

// The search resumes one character after the last hit, not after its end, so overlapping matches
// would count separately. The fragments searched for here cannot overlap themselves, so the result
// is the number of elements.
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The `<rect .../>` elements with a fill of the palette (the bars), as x y w h.
std::vector<std::array<double, 4>> bars(const std::string& svg) {
    // The pattern demands a six-digit lower-case fill directly followed by the end of the tag. A
    // rectangle with a stroke after its fill, such as the placeholder's frame, therefore does not
    // match, but a legend square with a palette fill does. Tests that count bars call the layout
    // functions directly, which keeps the legend out.
    static const std::regex re(R"re(<rect x="([-0-9.]+)" y="([-0-9.]+)" width="([-0-9.]+)" height="([-0-9.]+)" fill="#[0-9a-f]{6}"/>)re");
    std::vector<std::array<double, 4>> out;
    for (std::sregex_iterator it(svg.begin(), svg.end(), re), end; it != end; ++it)
        out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return out;
}

TEST(OoxmlChartRenderer, FallbackGroup) {
    OoxmlChart empty_line = make_chart(Kind::Line, {});
    // The whole string is compared, so any change in attribute order or number format shows up
    // here. The label sits at the centre of the frame: 10 + 300 / 2 = 160 and 20 + 200 / 2 = 120.
    EXPECT_EQ(render_ooxml_chart_svg(empty_line, 10, 20, 300, 200),
              "<g class=\"hwp-ooxml-chart-fallback\"><rect x=\"10.00\" y=\"20.00\" width=\"300.00\" height=\"200.00\" "
              "fill=\"#f0f0f0\" stroke=\"#707070\" stroke-width=\"1\" stroke-dasharray=\"6 3\"/><text x=\"160.00\" "
              "y=\"120.00\" font-family=\"sans-serif\" font-size=\"14\" fill=\"#707070\" text-anchor=\"middle\" "
              "dominant-baseline=\"central\">차트 (꺾은선)</text></g>\n");
    // Having values does not help an unsupported kind: it still gets the placeholder, with its own
    // label.
    OoxmlChart unsupported = make_chart(Kind::Unsupported, {make_series({1, 2}, Kind::Unsupported)});
    const std::string svg = render_ooxml_chart_svg(unsupported, 0, 0, 100, 50);
    EXPECT_NE(svg.find(">차트 (미지원)</text></g>\n"), std::string::npos);
    // The closing quote is part of the search. Without it the text would also match the start of
    // the placeholder's class name, hwp-ooxml-chart-fallback.
    EXPECT_EQ(svg.find("hwp-ooxml-chart\""), std::string::npos);
}

TEST(OoxmlChartRenderer, ValueRangesAndNumbers) {
    struct Range {
        std::vector<double> values;
        double lo, hi;
    };
    // The range takes in zero even if the values do not, so {5} gives 0 to 5, and its ends move
    // outwards to round numbers, so -3 to 12 becomes -5 to 15. No values, or only zeros, give 0 to
    // 1, which keeps the span above zero for the divisions that scale by it.
    const Range ranges[] = {
        {{0, 87}, 0, 100}, {{-3, 12}, -5, 15}, {{5}, 0, 5}, {{10}, 0, 10}, {{0, 0}, 0, 1}, {{}, 0, 1}, {{0.3}, 0, 0.3},
    };
    for (const Range& r : ranges) {
        auto [lo, hi] = nice_value_range(r.values);
        EXPECT_DOUBLE_EQ(lo, r.lo) << r.values.size();
        EXPECT_DOUBLE_EQ(hi, r.hi) << r.values.size();
    }
    OoxmlChart limits = make_chart(Kind::Column, {make_series({1, 2})});
    // Explicit limits may contradict each other. With a minimum of 10 and a maximum of 5 the
    // minimum wins and the maximum becomes 10 + 1, so the range is never reversed or empty.
    limits.value_min = 10;
    limits.value_max = 5;
    EXPECT_EQ(chart_value_range(limits), (std::pair<double, double>{10, 11}));

    struct Number {
        double v;
        std::optional<std::string> code;
        const char* text;
    };
    // Halves round away from zero: 2.5 gives 3 and -1234567.5 gives -1,234,568. The codes "0" and
    // "0.00" turn off the thousands separators, and "0.00" adds no decimals. A small negative must
    // not print as -0, values beyond 64 bits stop at the integer limits, and NaN prints as 0.
    const Number numbers[] = {
        {-1234567.5, std::nullopt, "-1,234,568"},
        {-1234567.5, "0", "-1234568"},
        {1234.5, "0.00", "1235"},
        {0.4, std::nullopt, "0"},
        {-0.4, std::nullopt, "0"},
        {2.5, std::nullopt, "3"},
        {999, std::nullopt, "999"},
        {1e300, std::nullopt, "9,223,372,036,854,775,807"},
        {-1e300, std::nullopt, "-9,223,372,036,854,775,808"},
        {std::nan(""), std::nullopt, "0"},
    };
    for (const Number& n : numbers) EXPECT_EQ(format_chart_number(n.v, n.code), n.text) << n.v;

    // Ticks a fraction apart keep the decimals they need; whole ticks stay
    // whole numbers.
    struct Ticks {
        double lo, interval;
        int count;
        int decimals;
    };
    // Both the start and the interval matter: 0.5 with an interval of 1 needs one decimal because
    // every tick ends in .5. An interval with a long fraction, 2.3456, settles for one decimal,
    // and 1e-9 stops at six. A zero or NaN interval yields 0 decimals.
    const Ticks ticks[] = {
        {0, 1, 6, 0},     {0, 20, 6, 0},    {0, 0.2, 6, 1},   {0.5, 1, 6, 1},   {0, 0.25, 5, 2},
        {0, 1.4, 6, 1},   {0, 0.05, 6, 2},  {0, 2.3456, 6, 1}, {-1, 0.4, 6, 1}, {0, 1e-9, 6, 6},
        {1e15, 1, 6, 0},  {0, 0, 6, 0},     {0, std::nan(""), 6, 0},
    };
    for (const Ticks& t : ticks) EXPECT_EQ(tick_decimals(t.lo, t.interval, t.count), t.decimals) << t.lo << " " << t.interval;
    struct Label {
        double v;
        int decimals;
        std::optional<std::string> code;
        const char* text;
    };
    // The decimals are an upper bound: trailing zeros go, so 1 at one decimal stays "1" and 0.5 at
    // two stays "0.5". Rounding also hides floating-point residue, as in 0.6000000000000001. Here
    // code "0" removes only the grouping and keeps the .5 of 12345.5, unlike format_chart_number.
    const Label labels[] = {
        {0.6000000000000001, 1, std::nullopt, "0.6"}, {1, 1, std::nullopt, "1"},       {0.25, 2, std::nullopt, "0.25"},
        {0.5, 2, std::nullopt, "0.5"},                {-0.04, 1, std::nullopt, "0"},   {-0.4, 1, std::nullopt, "-0.4"},
        {12345.5, 1, std::nullopt, "12,345.5"},       {12345.5, 1, "0", "12345.5"},   {2.5, 0, std::nullopt, "3"},
        {0.05, 2, std::nullopt, "0.05"},
    };
    for (const Label& l : labels) EXPECT_EQ(format_tick_label(l.v, l.decimals, l.code), l.text) << l.v;
    ChartSvg axis;
    draw_value_axis(axis, PlotBox{0, 0, 100, 100}, 0, 1, std::nullopt, false, false);
    // Searching from the bracket to the closing tag matches a whole label, so ">0</text>" cannot
    // be satisfied by 10 or 0.2. Six ticks over 0 to 1 lie 0.2 apart.
    for (const char* text : {">0</text>", ">0.2</text>", ">0.4</text>", ">0.6</text>", ">0.8</text>", ">1</text>"})
        EXPECT_NE(axis.text.find(text), std::string::npos) << text;
    OoxmlChart scatter = make_chart(Kind::Scatter, {make_series({1, 2, 3}, Kind::Scatter)});
    // X values from 0 to 1 get five ticks, 0.25 apart, so these labels need two decimals where the
    // value axis above needed one.
    scatter.series[0].x_values = {0, 0.5, 1};
    ChartSvg xs;
    draw_point_layout_chart(xs, scatter, PlotBox{0, 0, 100, 100});
    for (const char* text : {">0</text>", ">0.25</text>", ">0.5</text>", ">0.75</text>", ">1</text>"})
        EXPECT_NE(xs.text.find(text), std::string::npos) << text;

    // Label widths: 1,000,000 (nine characters), two characters, one, and
    // 0.25 (four: ticks 0.05 apart).
    EXPECT_EQ(value_axis_label_width({make_series({0, 0.25})}, false), 46);
    // The expected widths fit 18 plus 7 for each character: nine give 81, four give 46 and two
    // give 32. One character would give 25, but the result is held at 28. With the second argument
    // set, the width is 16.
    EXPECT_EQ(value_axis_label_width({make_series({0, 1'000'000})}, false), 81);
    EXPECT_EQ(value_axis_label_width({make_series({0, 50})}, false), 32);
    EXPECT_EQ(value_axis_label_width({make_series({0, 5})}, false), 28);
    EXPECT_EQ(value_axis_label_width({make_series({0, 5})}, true), 16);

    const std::pair<double, double> pts[] = {{10, 20}, {15.5, 30}, {21, 25}};
    EXPECT_EQ(points_to_path(pts), "M10 20 L15.5 30 L21 25");
}

TEST(OoxmlChartRenderer, EscapedTextDropsWhatXmlCannotHold) {
    // All five characters with predefined XML entities are replaced, each once; an ampersand
    // produced by a replacement must not be escaped again.
    EXPECT_EQ(escape_chart_text("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d&apos;");
    // The explicit length of 9 matters: without it the string would end at the embedded NUL and
    // the rest would go untested. Below the space character, XML 1.0 admits only tab, line feed
    // and carriage return, so just those three survive.
    EXPECT_EQ(escape_chart_text(std::string("x\x00y\x01\x1f\tz\n\r", 9)), "xy\tz\n\r");
    // U+FFFE and U+FFFF are barred from XML although their UTF-8 bytes are well formed. They
    // differ only in the last byte from U+FFFD, which is allowed and must stay, so a filter on the
    // first two bytes would remove too much.
    EXPECT_EQ(escape_chart_text("가\xEF\xBF\xBE나\xEF\xBF\xBF다\xEF\xBF\xBD"), "가나다\xEF\xBF\xBD");
}

TEST(OoxmlChartRenderer, FrameTitleAndLegend) {
    OoxmlChart c = make_chart(Kind::Column, {make_series({1, 2})});
    c.title = "제목 & 부제";
    std::string svg = render_ooxml_chart_svg(c, 0, 100, 400, 300);
    // Title baseline 18 below the top; the plot 4 below the 22 margin.
    EXPECT_NE(svg.find("<text x=\"200.00\" y=\"118.00\" font-family=\"sans-serif\" font-size=\"13\" font-weight=\"600\" "
                       "fill=\"#222\" text-anchor=\"middle\">제목 &amp; 부제</text>\n"),
              std::string::npos);
    EXPECT_NE(svg.find("<rect x=\"28.00\" y=\"126.00\""), std::string::npos);
    c.title.reset();
    svg = render_ooxml_chart_svg(c, 0, 100, 400, 300);
    // Without a title the plot starts 18 higher, at 108 instead of 126. Its width is what the
    // margins leave: 400 - 28 - 16 = 356.
    EXPECT_NE(svg.find("<rect x=\"28.00\" y=\"108.00\" width=\"356.00\" height=\"270.00\""), std::string::npos);

    // Unnamed series: no legend band, entries 시리즈 n at the bottom edge.
    c.legend_absent = false;
    svg = render_ooxml_chart_svg(c, 0, 0, 400, 300);
    EXPECT_NE(svg.find(">시리즈 1</text>"), std::string::npos);
    EXPECT_NE(svg.find("height=\"270.00\""), std::string::npos);  // 300 - 4 - 0 - 26
    // One named series is enough to reserve the legend band, and the plot shrinks from 270 to 248.
    c.series[0].name = "매출";
    svg = render_ooxml_chart_svg(c, 0, 0, 400, 300);
    EXPECT_NE(svg.find("height=\"248.00\""), std::string::npos);  // the band of 22

    // Ten entries in 500: width 60, starting 50 left of the edge; one: 100, centred.
    OoxmlChart ten = make_chart(Kind::Column, {});
    ten.legend_absent = false;
    for (int i = 0; i < 10; ++i) ten.series.push_back(make_series({1}, i == 3 ? Kind::Line : Kind::Column));
    ChartSvg out;
    draw_chart_legend(out, ten, 100, 0, 500);
    // Ten entries of 60 need 600, more than the 500 available. They stay centred on 100 + 250 =
    // 350, so the row starts at 350 - 300 = 50. A position of 0 means the output begins with this
    // square.
    EXPECT_EQ(out.text.find("<rect x=\"50.00\" y=\"5.00\" width=\"10\" height=\"10\" fill=\"#70ad47\"/>\n"), 0u);
    // The fourth entry is a line series, so its sign is a short line and not a square. It begins
    // at 50 + 3 * 60 = 230.
    EXPECT_NE(out.text.find("<line x1=\"230.00\" y1=\"11.00\" x2=\"244.00\" y2=\"11.00\" stroke=\"#ffc000\" stroke-width=\"2\"/>"),
              std::string::npos);
    // The tenth entry starts at 50 + 9 * 60 = 590, and its text 18 further on, at 608.
    EXPECT_NE(out.text.find("<text x=\"608.00\" y=\"14.00\" font-family=\"sans-serif\" font-size=\"10\" fill=\"#333\">시리즈 10</text>"),
              std::string::npos);
    ten.series.resize(1);
    ChartSvg one;
    draw_chart_legend(one, ten, 100, 0, 500);
    EXPECT_EQ(one.text.find("<rect x=\"300.00\""), 0u);

    // A pie's legend names its points; past the categories, 항목 n.
    OoxmlChart pie = make_chart(Kind::Pie, {make_series({1, 2, 3}, Kind::Pie)});
    pie.categories = {"가", "나"};
    pie.legend_absent = false;
    ChartSvg pie_out;
    draw_chart_legend(pie_out, pie, 0, 0, 300);
    EXPECT_NE(pie_out.text.find(">항목 3</text>"), std::string::npos);
    // The colours follow the points too: the third point takes the third palette colour although
    // there is just one series.
    EXPECT_NE(pie_out.text.find("fill=\"#ed7d31\""), std::string::npos);
}

TEST(OoxmlChartRenderer, ClusteredBars) {
    const PlotBox plot{0, 0, 100, 200};
    OoxmlChart c = make_chart(Kind::Column, {make_series({-5, 10})});
    // Limits of -10 and 10 put zero at half of the 200 high plot, y = 100. One unit is 10 high, so
    // -5 covers 100 to 150 and 10 covers 0 to 100. Height is never negative; a negative value
    // moves the top edge instead.
    c.value_min = -10;
    c.value_max = 10;
    ChartSvg out;
    draw_clustered_bars(out, c, plot, false);
    auto b = bars(out.text);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_DOUBLE_EQ(b[0][1], 100);  // hangs from the middle
    EXPECT_DOUBLE_EQ(b[0][3], 50);   // a quarter of the plot
    EXPECT_DOUBLE_EQ(b[1][1], 0);    // rises to the top
    EXPECT_DOUBLE_EQ(b[1][3], 100);

    // Three series share 70 % of each band, the group centred.
    OoxmlChart three = make_chart(Kind::Column, {make_series({1}), make_series({1}), make_series({1})});
    ChartSvg out3;
    draw_clustered_bars(out3, three, plot, false);
    auto b3 = bars(out3.text);
    ASSERT_EQ(b3.size(), 3u);
    // The group takes 70 of the 100 wide band, leaving 15 on each side. Each series gets 70 / 3 =
    // 23.33 and its bar fills 95 % of that. The tolerance covers coordinates written with two
    // decimals, which can be off by 0.005.
    EXPECT_NEAR(b3[0][0], 15, 0.006);
    EXPECT_NEAR(b3[0][2], 70.0 / 3 * 0.95, 0.006);
    EXPECT_NEAR(b3[2][0], 15 + 2 * 70.0 / 3, 0.006);

    // No bar past a series' own values, none at a missing point.
    OoxmlChart ragged = make_chart(Kind::Bar, {make_series({1, 2, 3}), make_series({4}), make_series({})});
    ragged.series[0].missing_points = {1};
    ChartSvg out_r;
    draw_clustered_bars(out_r, ragged, plot, true);
    // The first series loses its second value and draws two bars, the second draws one and the
    // empty one none.
    EXPECT_EQ(bars(out_r.text).size(), 3u);
}

TEST(OoxmlChartRenderer, LinesBreakAtMissingPoints) {
    OoxmlChart c = make_chart(Kind::Line, {make_series({1, 2, 3, 4}, Kind::Line)});
    c.series[0].missing_points = {2};
    ChartSvg out;
    draw_simple_lines(out, c, PlotBox{0, 0, 30, 40});
    // Four points span the width at x = 0, 10, 20 and 30, and one unit is 10 high, so 1 lies at y
    // = 30. After the gap the path resumes with M, not L; joining the points with L would draw a
    // line across the missing value.
    EXPECT_NE(out.text.find("<path d=\"M0.00,30.00 L10.00,20.00 M30.00,0.00\" fill=\"none\" stroke=\"#70ad47\" stroke-width=\"2\"/>\n"),
              std::string::npos)
        << out.text;
}

TEST(OoxmlChartRenderer, PieAndDoughnut) {
    const PlotBox plot{0, 0, 200, 100};
    OoxmlChart pie = make_chart(Kind::Pie, {make_series({1, 0, -2, 3}, Kind::Pie)});
    ChartSvg out;
    draw_pie_chart(out, pie, plot);
    // Only positive values form slices, so 1 and 3 make up a total of 4. Skipped points still use
    // up their colour: the value 3 keeps the fourth palette colour, which matches its legend
    // entry.
    EXPECT_EQ(count(out.text, "<path"), 2u);
    EXPECT_NE(out.text.find("fill=\"#70ad47\""), std::string::npos);
    EXPECT_NE(out.text.find("fill=\"#ffc000\""), std::string::npos);
    // The first slice is a quarter turn, clockwise from the top. The centre is (100, 50) and the
    // radius 45, so the arc runs from (100, 5) to (145, 50). The large-arc flag is 0 because the
    // sweep is less than half a turn.
    EXPECT_EQ(out.text.find("<path d=\"M100.00,50.00 L100.00,5.00 A45.00,45.00 0 0 1 145.00,50.00 Z\""), 0u);

    OoxmlChart single = make_chart(Kind::Pie, {make_series({7}, Kind::Pie)});
    ChartSvg one;
    draw_pie_chart(one, single, plot);
    // A single value sweeps the whole circle, so the large-arc flag must be 1; with 0 SVG would
    // take the short way between the arc's ends.
    EXPECT_NE(one.text.find(" 0 1 1 "), std::string::npos);

    OoxmlChart hole = make_chart(Kind::Doughnut, {make_series({-1}, Kind::Doughnut)});
    ChartSvg d;
    draw_pie_chart(d, hole, plot);
    // With no positive value there are no slices, but the hole is still drawn, at 55 % of the
    // radius: 45 * 0.55 = 24.75.
    EXPECT_EQ(d.text, "<circle cx=\"100\" cy=\"50\" r=\"24.75\" fill=\"white\"/>");
}

TEST(OoxmlChartRenderer, PointLayouts) {
    const PlotBox plot{0, 0, 100, 100};
    // Stacked 3 and -2 at one point: each from 0 by its own sign.
    OoxmlChart stacked = make_chart(Kind::Column, {make_series({3}), make_series({-2})});
    stacked.stacked = true;
    ChartSvg out;
    draw_point_layout_chart(out, stacked, plot);
    // The sums run from -2 to 3, so one unit is 20 high and zero lies at y = 60. The 3 fills 0 to
    // 60 and the -2 fills 60 to 100. Adding both to one running sum would make the second bar
    // overlap the first.
    EXPECT_NE(out.text.find("<rect x=\"15\" y=\"0\" width=\"70\" height=\"60\" fill=\"#70ad47\"/>"), std::string::npos)
        << out.text;
    EXPECT_NE(out.text.find("<rect x=\"15\" y=\"60\" width=\"70\" height=\"40\" fill=\"#4472c4\"/>"), std::string::npos);

    // Stacked with the minimum above the sums: a range of 1 from the minimum.
    stacked.value_min = 50;
    ChartSvg above;
    draw_point_layout_chart(above, stacked, plot);
    EXPECT_NE(above.text.find(">50</text>"), std::string::npos);
    EXPECT_NE(above.text.find(">51</text>"), std::string::npos);

    // Bubble radii: 100, 1000, 4, a missing size, a negative one.
    OoxmlChart bubble = make_chart(Kind::Bubble, {make_series({1, 1, 1, 1, 1}, Kind::Bubble)});
    bubble.series[0].x_values = {1, 2, 3, 4, 5};
    bubble.series[0].bubble_sizes = {100, 1000, 4};
    bubble.series[0].bubble_sizes.push_back(0);
    bubble.series[0].bubble_sizes.resize(3);
    bubble.series[0].values.push_back(1);
    bubble.series[0].x_values.push_back(6);
    ChartSvg bo;
    draw_point_layout_chart(bo, bubble, plot);
    std::vector<std::string> radii;
    static const std::regex r_re(R"re(<circle cx="[^"]+" cy="[^"]+" r="([^"]+)")re");
    for (std::sregex_iterator it(bo.text.begin(), bo.text.end(), r_re), end; it != end; ++it) radii.push_back((*it)[1]);
    // The radius is the square root of the size, kept between 3 and 22: 100 gives 10, 1000 would
    // give 31.6 and stops at 22, and 4 would give 2 and is raised to 3. The list ends with three
    // sizes for six points, so the last three points get the smallest radius.
    EXPECT_EQ(radii, (std::vector<std::string>{"10", "22", "3", "3", "3", "3"}));
    bubble.series[0].bubble_sizes = {-9};
    ChartSvg neg;
    draw_point_layout_chart(neg, bubble, plot);
    EXPECT_NE(neg.text.find("r=\"3\""), std::string::npos);

    // Scatter without X values: the point index, from 0 to n - 1.
    OoxmlChart scatter = make_chart(Kind::Scatter, {make_series({1, 2, 3}, Kind::Scatter)});
    ChartSvg so;
    draw_point_layout_chart(so, scatter, plot);
    EXPECT_NE(so.text.find("<circle cx=\"0\""), std::string::npos);
    EXPECT_NE(so.text.find("<circle cx=\"50\""), std::string::npos);
    EXPECT_NE(so.text.find("<circle cx=\"100\""), std::string::npos);
    EXPECT_NE(so.text.find(">2</text>"), std::string::npos);

    // Radar labels at the top, right, bottom and left.
    OoxmlChart radar = make_chart(Kind::Radar, {make_series({1, 1, 1, 1}, Kind::Radar)});
    radar.categories = {"N", "E", "S", "W"};
    ChartSvg ro;
    draw_point_layout_chart(ro, radar, plot);
    // The first category is at the top and the others follow clockwise, each label 49 from the
    // centre (50, 50).
    EXPECT_NE(ro.text.find("<text x=\"50\" y=\"1\" text-anchor=\"middle\" font-size=\"10\">N</text>"), std::string::npos)
        << ro.text;
    EXPECT_NE(ro.text.find("<text x=\"99\" y=\"50\" text-anchor=\"middle\" font-size=\"10\">E</text>"), std::string::npos);
    EXPECT_NE(ro.text.find("<text x=\"1\" y=\"50"), std::string::npos);
    EXPECT_NE(ro.text.find(">S</text>"), std::string::npos);

    // An area with a gap: two closed polygons.
    OoxmlChart area = make_chart(Kind::Area, {make_series({1, 2, 0, 3, 4}, Kind::Area)});
    area.series[0].missing_points = {2};
    ChartSvg ao;
    draw_point_layout_chart(ao, area, plot);
    // The gap splits the five points into the runs 0 to 1 and 3 to 4. Each run closes by itself,
    // so no fill spans the missing point.
    EXPECT_EQ(count(ao.text, " Z\" fill=\"#70ad47\""), 2u);
}

// 3-D and surface chart parts draw as their flat counterparts, with the
// automatic title, the categories, the value labels and the legend, never as
// the placeholder.
TEST(OoxmlChartRenderer, ThreeDimensionalPartsDrawFlat) {
    struct Case {
        const char* group;
        std::string marks;  // what the flat drawing of the group writes
        size_t count;       // as often as this
    };
    const Case cases[] = {
        {"bar3DChart", "\" fill=\"#4472c4\"/>\n", 4},  // the second series' three bars, its legend square
        {"line3DChart", "fill=\"none\" stroke=\"#4472c4\"", 1},  // its line
        {"surfaceChart", "fill=\"none\" stroke=\"#4472c4\"", 1},
        {"surface3DChart", "fill=\"none\" stroke=\"#4472c4\"", 1},
        {"area3DChart", " Z\" fill=\"#4472c4\"", 1},        // its closed area
        {"pie3DChart", "<path d=\"M", 3},                  // the first series' slices
    };
    // Writes one series as XML with cached text. Each character of the values becomes one point,
    // so "435" means 4, 3 and 5; only single digits can be given, and three of them to match the
    // three categories.
    auto ser = [](int n, std::string_view values) {
        std::string s = fmt::format("<c:ser><c:idx val=\"{0}\"/><c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v>계열 {0}"
                                    "</c:v></c:pt></c:strCache></c:strRef></c:tx><c:cat><c:strLit><c:ptCount val=\"3\"/>"
                                    "<c:pt idx=\"0\"><c:v>항목 1</c:v></c:pt><c:pt idx=\"1\"><c:v>항목 2</c:v></c:pt>"
                                    "<c:pt idx=\"2\"><c:v>항목 3</c:v></c:pt></c:strLit></c:cat><c:val><c:numLit>"
                                    "<c:ptCount val=\"3\"/>",
                                    n);
        int i = 0;
        for (char c : values) s += fmt::format("<c:pt idx=\"{}\"><c:v>{}</c:v></c:pt>", i++, c);
        return s + "</c:numLit></c:val></c:ser>";
    };
    for (const Case& c : cases) {
        // The pie case leaves out the second series, because the automatic title takes a series
        // name only if there is just one. This also removes the marks looked for in the second
        // colour, so its case counts slices instead.
        const std::string pie = std::string_view(c.group) == "pie3DChart" ? "1" : "";
        // One template serves all groups, so some carry elements that do not belong to them, such
        // as a bar direction in a line chart or axes in a pie. The empty title element together
        // with autoTitleDeleted 0 asks for the automatic title.
        const std::string xml = fmt::format(
            "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart><c:title/>"
            "<c:autoTitleDeleted val=\"0\"/><c:view3D><c:rotX val=\"15\"/></c:view3D><c:plotArea><c:{0}>"
            "<c:barDir val=\"col\"/>{1}{2}<c:axId val=\"1\"/><c:axId val=\"2\"/><c:axId val=\"3\"/></c:{0}>"
            "<c:catAx><c:axId val=\"1\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:axPos val=\"l\"/></c:valAx>"
            "<c:serAx><c:axId val=\"3\"/><c:title><c:tx><c:rich><a:p xmlns:a=\"a\"><a:r><a:t>깊이</a:t></a:r></a:p>"
            "</c:rich></c:tx></c:title></c:serAx></c:plotArea><c:legend/></c:chart></c:chartSpace>",
            c.group, ser(1, "123"), pie.empty() ? ser(2, "435") : "");
        auto chart = parse_ooxml_chart(xml);
        // The chart is dereferenced below, so a failed parse has to end the test here.
        ASSERT_TRUE(chart) << c.group;
        const std::string svg = render_ooxml_chart_svg(*chart, 0, 0, 400, 300);
        EXPECT_EQ(svg.find("hwp-ooxml-chart-fallback"), std::string::npos) << c.group;
        EXPECT_EQ(count(svg, c.marks), c.count) << c.group << "\n" << svg;
        // One series: its name is the title; two: "Chart Title".
        EXPECT_NE(svg.find(pie.empty() ? ">Chart Title</text>" : ">계열 1</text>"), std::string::npos) << c.group;
        for (const char* text : {">항목 1</text>", ">항목 3</text>"})
            EXPECT_NE(svg.find(text), std::string::npos) << c.group << " " << text;
        if (pie.empty()) {
            // The larger value of the second series, 5, sets the top axis label. The last text is
            // the title of the depth axis, which must survive although the drawing is flat.
            for (const char* text : {">계열 2</text>", ">5</text>", ">0</text>", ">깊이</text>"})
                EXPECT_NE(svg.find(text), std::string::npos) << c.group << " " << text;
        }
    }
}

TEST(OoxmlChartRenderer, CombinedDrawing) {
    const PlotBox plot{0, 0, 100, 100};
    // Bars with a line: bars grow from the zero of their axis, so a negative
    // value hangs below it; the line breaks at its missing point.
    OoxmlChart c = make_chart(Kind::Column, {make_series({-5, 10}), make_series({1, 2, 3}, Kind::Line),
                                             make_series({4, 5}, Kind::Area)});
    c.series[1].missing_points = {1};
    ChartSvg out;
    draw_combined_chart(out, c, plot);
    auto b = bars(out.text);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_DOUBLE_EQ(b[0][1], b[1][1] + b[1][3]);  // both meet at the zero line
    EXPECT_GT(b[0][3], 0);
    // Line and area series both drawn as lines: 2 paths each; circles only at
    // drawn points (2 of the line, 2 of the area).
    EXPECT_EQ(count(out.text, "stroke-linejoin=\"round\""), 4u);
    EXPECT_EQ(count(out.text, "<circle"), 4u);
    EXPECT_NE(out.text.find("<path d=\"M16.67,"), std::string::npos);
    EXPECT_NE(out.text.find(" M83.33,"), std::string::npos);

    // A lone right axis: the primary side from the whole chart, the right
    // side from the series.
    OoxmlChart right = make_chart(Kind::Line, {make_series({1, 40}, Kind::Line)});
    // The flag on the series and the one on the chart are set together: one assigns the series to
    // the right axis, the other says that the chart has such an axis.
    right.series[0].on_secondary_axis = true;
    right.has_secondary_axis = true;
    ChartSvg ro;
    draw_combined_chart(ro, right, plot);
    // The anchor tells the sides apart: labels right of the plot start at their position and
    // labels left of it end there. Each axis has six ticks.
    EXPECT_EQ(count(ro.text, "text-anchor=\"start\""), 6u);
    EXPECT_EQ(count(ro.text, "text-anchor=\"end\""), 6u);
    EXPECT_NE(ro.text.find("text-anchor=\"start\">40</text>"), std::string::npos);
}

TEST(OoxmlChartRenderer, NothingNonFiniteReachesTheText) {
    // Both values are finite, but their distance of 3.4e308 exceeds the largest double and becomes
    // infinite. Scaling by it would spoil every coordinate, so the column chart has to turn into
    // the placeholder.
    OoxmlChart huge = make_chart(Kind::Column, {make_series({-1.7e308, 1.7e308})});
    const std::string svg = render_ooxml_chart_svg(huge, 0, 0, 400, 300);
    EXPECT_NE(svg.find("hwp-ooxml-chart-fallback"), std::string::npos);
    EXPECT_EQ(svg.find("NaN"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    // Overflow arises in different ways: a pie adds its two positive values to 3.4e308, while
    // axis-based kinds take the distance between largest and smallest. Whether a kind draws or
    // falls back is left open; only its text is checked.
    for (Kind k : {Kind::Line, Kind::Area, Kind::Scatter, Kind::Radar, Kind::Bubble, Kind::Pie, Kind::Bar}) {
        OoxmlChart c = make_chart(k, {make_series({1.7e308, 1.7e308, -1.7e308}, k)});
        c.stacked = k == Kind::Bar;
        const std::string s = render_ooxml_chart_svg(c, 0, 0, 400, 300);
        EXPECT_EQ(s.find("NaN"), std::string::npos) << static_cast<int>(k);
        EXPECT_EQ(s.find("inf"), std::string::npos) << static_cast<int>(k);
    }
    EXPECT_EQ(render_ooxml_chart_svg(make_chart(Kind::Line, {}), std::nan(""), 0, 1, 1).find("NaN"), std::string::npos);
}

}  // namespace
}  // namespace drel::ooxml_chart
