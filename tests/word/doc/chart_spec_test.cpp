// Chart descriptions brought into canonical form, the numeric reading of
// categories, and the silhouettes of the cube and the can.
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doc/chart_spec.h"
#include "doc/serialize.h"
#include "doc/json.h"
#include "doc/solid_shapes.h"

namespace tressel::doc {
namespace {

// Puts chart specs with out-of-range, default or odd values through the sanitiser and checks the
// canonical form that comes out, then covers number parsing, JSON and the outlines of two solid
// shapes. spec_of gives a small valid spec, so a case shows just the effect of the field it
// changes. sanitize_chart_spec edits its argument in place; sanitized_chart_spec returns the
// result, which lets the random test compare one pass with two.
ChartSpec spec_of(ChartKind kind) {
    ChartSpec s;
    s.kind = kind;
    s.categories = {"a", "b"};
    s.series = {{"S", {1.0, 2.0}}};
    return s;
}

TEST(ChartSanitize, Options) {
    struct Case {
        const char* name;
        ChartKind kind;
        ChartOptions in;
        ChartOptions out;
    };
    // Each helper sets its own option and leaves the rest unset, so an expected {} means that the
    // option was cleared.
    const auto gap = [](uint16_t v) { ChartOptions o; o.gap_width = v; return o; };
    const auto overlap = [](int16_t v) { ChartOptions o; o.overlap = v; return o; };
    const auto hole = [](uint8_t v) { ChartOptions o; o.hole_size = v; return o; };
    const auto slice = [](uint16_t v) { ChartOptions o; o.first_slice_angle = v; return o; };
    const auto range = [](double lo, double hi) { ChartOptions o; o.value_min = lo; o.value_max = hi; return o; };
    const auto unit = [](double v) { ChartOptions o; o.value_major_unit = v; return o; };
    const auto format = [](std::string f) { ChartOptions o; o.value_format = std::move(f); return o; };
    const double inf = std::numeric_limits<double>::infinity();
    // An infinite end of the range is dropped and the finite one stays, whereas equal ends lose
    // both.
    ChartOptions min_only;
    min_only.value_min = 1;
    // A pie has no axes, so the number format, the hide flags, the minimum and the unit must all
    // go.
    ChartOptions pie_in = format("0.0");
    pie_in.hide_value_axis = pie_in.hide_gridlines = pie_in.hide_category_axis = true;
    pie_in.value_min = 1;
    pie_in.value_major_unit = 2;
    // A value equal to the default is cleared, and the default depends on the kind: overlap 100
    // goes when stacked and stays when clustered. Values out of range are clamped: gap to 500,
    // overlap to -100, hole into 10 to 90, angle to 360. Format texts lose control characters
    // without a space in their place and stop at 128 characters, but are not trimmed, so "
    // General" does not count as the default.
    const Case cases[] = {
        {"gap 150 cleared", ChartKind::Column, gap(150), {}},
        {"gap 700 to 500", ChartKind::Column, gap(700), gap(500)},
        {"gap on a line chart", ChartKind::Line, gap(300), {}},
        {"overlap 100 stacked is the default", ChartKind::ColumnStacked, overlap(100), {}},
        {"overlap 100 clustered stays", ChartKind::Column, overlap(100), overlap(100)},
        {"overlap -150 stacked", ChartKind::ColumnStacked, overlap(-150), overlap(-100)},
        {"overlap 0 on bar", ChartKind::Bar, overlap(0), {}},
        {"hole 5", ChartKind::Doughnut, hole(5), hole(10)},
        {"hole 95", ChartKind::Doughnut, hole(95), hole(90)},
        {"hole 50", ChartKind::Doughnut, hole(50), {}},
        {"hole on pie", ChartKind::Pie, hole(30), {}},
        {"slice 0", ChartKind::Pie, slice(0), {}},
        {"slice 400", ChartKind::Pie, slice(400), slice(360)},
        {"slice on column", ChartKind::Column, slice(40), {}},
        {"min equals max", ChartKind::Column, range(5, 5), {}},
        {"infinite max", ChartKind::Column, range(1, inf), min_only},
        {"unit 0", ChartKind::Column, unit(0), {}},
        {"unit -1", ChartKind::Column, unit(-1), {}},
        {"General", ChartKind::Column, format("General"), {}},
        {"0% on percent-stacked", ChartKind::ColumnPercentStacked, format("0%"), {}},
        {"0% on column", ChartKind::Column, format("0%"), format("0%")},
        {"200 characters", ChartKind::Column, format(std::string(200, '0')), format(std::string(128, '0'))},
        {"tab removed", ChartKind::Column, format("0.0\t%"), format("0.0%")},
        {"three spaces", ChartKind::Column, format("   "), {}},
        {"space and General stays", ChartKind::Column, format(" General"), format(" General")},
        {"non-characters skipped", ChartKind::Column, format("0\xEF\xBF\xBE.0"), format("0.0")},
        {"pie drops axis options", ChartKind::Pie, pie_in, {}},
    };
    for (const Case& c : cases) {
        ChartSpec s = spec_of(c.kind);
        s.options = c.in;
        sanitize_chart_spec(s);
        EXPECT_EQ(s.options, c.out) << c.name;
    }
}

TEST(ChartSanitize, PointsAndSeries) {
    {
        ChartSpec s;
        // Points stop at 4,000 and a shorter series is filled with empty values: 10 real ones
        // leave 3,990 empty.
        s.categories.assign(5'000, "c");
        s.series = {{"S", std::vector<std::optional<double>>(10, 1.0)}};
        sanitize_chart_spec(s);
        EXPECT_EQ(s.categories.size(), 4'000u);
        ASSERT_EQ(s.series.size(), 1u);
        EXPECT_EQ(s.series[0].values.size(), 4'000u);
        EXPECT_EQ(std::count(s.series[0].values.begin(), s.series[0].values.end(), std::nullopt), 3'990);
        s.series.resize(30, s.series[0]);
        sanitize_chart_spec(s);
        EXPECT_EQ(s.series.size(), 25u);  // 100,000 / 4,000
    }
    {
        ChartSpec s;
        s.categories.assign(10, "c");
        // At 10 points the budget of 100,000 values would allow 10,000 series, so the fixed limit
        // of 255 decides.
        s.series.assign(300, ChartSeries{"S", {1.0}});
        sanitize_chart_spec(s);
        EXPECT_EQ(s.series.size(), 255u);
        EXPECT_EQ(s.series[0].values.size(), 10u);
    }
    {
        ChartSpec s;
        // 392 x 255 = 99,960 just fits the budget; one more category makes 100,215, and a series
        // has to go.
        s.categories.assign(392, "c");
        s.series.assign(255, ChartSeries{"S", {}});
        sanitize_chart_spec(s);
        EXPECT_EQ(s.series.size(), 255u);
        s.categories.push_back("c");
        sanitize_chart_spec(s);
        EXPECT_EQ(s.series.size(), 254u);  // 100,000 / 393
    }
    {
        // Nothing padded when there is nothing to pad to.
        ChartSpec s;
        s.series.assign(260, ChartSeries{"", {}});
        sanitize_chart_spec(s);
        EXPECT_EQ(s.series.size(), 255u);
        EXPECT_TRUE(s.categories.empty());
        EXPECT_TRUE(s.series[0].values.empty());
    }
    {
        ChartSpec s = spec_of(ChartKind::Line);
        // Numbers that are not finite become empty in place, so later points keep their category.
        // The series has 3 values to 2 categories, and the shorter list grows by a category with
        // an empty name.
        s.series[0].values = {1.0, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()};
        sanitize_chart_spec(s);
        EXPECT_EQ(s.series[0].values, (std::vector<std::optional<double>>{1.0, std::nullopt, std::nullopt}));
        EXPECT_EQ(s.categories, (std::vector<std::string>{"a", "b", ""}));
    }
}

TEST(ChartSanitize, Texts) {
    EXPECT_EQ(clean_chart_text(std::string(300, 'x')), std::string(255, 'x'));
    EXPECT_EQ(clean_chart_text("  a\nb  "), "a b");
    EXPECT_EQ(clean_chart_text(" \t "), "");
    // A non-character turns into a space here, where number formats drop it.
    EXPECT_EQ(clean_chart_text("x\xEF\xBF\xBFy"), "x y");
    EXPECT_EQ(clean_chart_text("\xE3\x80\x80\xED\x95\x9C\xE3\x80\x80"), "\xED\x95\x9C");  // ideographic spaces
    // The 255th character is a space: trimmed again after the cut.
    EXPECT_EQ(clean_chart_text(std::string(254, 'x') + "  y"), std::string(254, 'x'));
    std::string out = "<";
    // Appends to what `out` holds and counts characters, not bytes: C2 85 is one control
    // character, so a, a space, b and a space make up the 4.
    take_chars_replacing_controls("a\x01" "b\xC2\x85" "cdef", 4, out);
    EXPECT_EQ(out, "<a b ");
    out.clear();
    take_chars_replacing_controls("abc", 0, out);
    EXPECT_EQ(out, "");

    ChartSpec s = spec_of(ChartKind::Column);
    // A title that is blank after cleaning becomes absent, not an empty text.
    s.title = " \t";
    s.series[0].name = "a\nb";
    s.categories = {std::string(300, 'c'), " d "};
    sanitize_chart_spec(s);
    EXPECT_FALSE(s.title);
    EXPECT_EQ(s.series[0].name, "a b");
    EXPECT_EQ(s.categories[0].size(), 255u);
    EXPECT_EQ(s.categories[1], "d");
}

TEST(ChartSanitize, Formatting) {
    const ChartFormatting none;
    const auto sanitized_formatting = [](ChartFormatting f) {
        ChartSpec s = spec_of(ChartKind::Column);
        s.formatting = std::move(f);
        sanitize_chart_spec(s);
        return s.formatting;
    };
    // One invalid part discards the formatting as a whole. Styles 0 and 49 are out of range, and
    // the title fill goes with them.
    ChartFormatting bad_style;
    bad_style.style = 0;
    bad_style.title.fill = Rgb{1, 2, 3};
    EXPECT_EQ(sanitized_formatting(bad_style), none);
    bad_style.style = 49;
    EXPECT_EQ(sanitized_formatting(bad_style), none);
    ChartFormatting plot_font;
    plot_font.style = 3;
    // A font size is not accepted on the plot area; style 3 and the series fill are lost with it.
    plot_font.plot.font_size = 10;
    plot_font.series.resize(2);
    plot_font.series[0].fill = Rgb{1, 1, 1};
    EXPECT_EQ(sanitized_formatting(plot_font), none);

    // Empty entries are cut from the end alone: entry 1 stays, because removing it would shift
    // entry 2 to another index. A line colour without a width gets width 1.
    ChartFormatting trailing;
    trailing.series.resize(4);
    trailing.series[0].fill = Rgb{1, 1, 1};
    trailing.series[2].line = Rgb{2, 2, 2};
    const ChartFormatting f = sanitized_formatting(trailing);
    ASSERT_EQ(f.series.size(), 3u);
    EXPECT_EQ(f.series[1], ChartAreaFormat{});
    EXPECT_EQ(f.series[2].line_width, 1.0f);

    ChartFormatting title;
    // The title keeps its position, 0.3 and 0.05, and its size is replaced by 1.0 and 0.1. A
    // gradient without an angle gets 90.
    title.title.layout = Quad{0.3f, 0.05f, 0.5f, 0.5f};
    title.legend.fill = Rgb{1, 1, 1};
    title.legend.gradient_end = Rgb{2, 2, 2};
    const ChartFormatting t = sanitized_formatting(title);
    EXPECT_EQ(t.title.layout, (Quad{0.3f, 0.05f, 1.0f, 0.1f}));
    EXPECT_EQ(t.legend.gradient_angle, 90.0f);

    EXPECT_TRUE(chart_formatting_is_valid(none));
    ChartFormatting many;
    many.series.resize(256);
    EXPECT_FALSE(chart_formatting_is_valid(many));
    ChartFormatting chart_layout;
    // A layout on the chart area and an overlay on a series are refused, although the types have
    // room for both.
    chart_layout.chart.layout = Quad{0, 0, 1, 1};
    EXPECT_FALSE(chart_formatting_is_valid(chart_layout));
    ChartFormatting series_overlay;
    series_overlay.series.resize(1);
    series_overlay.series[0].overlay = true;
    EXPECT_FALSE(chart_formatting_is_valid(series_overlay));
    ChartFormatting wide_line;
    wide_line.legend.line_width = 51;
    EXPECT_FALSE(chart_formatting_is_valid(wide_line));
}

TEST(ChartSanitize, ParseChartValues) {
    bool failed = false;
    EXPECT_EQ(parse_chart_values(std::vector<std::string>{"1", "", "2.5e3", "-0.5", "+4"}, failed),
              (std::vector<std::optional<double>>{1.0, std::nullopt, 2500.0, -0.5, 4.0}));
    EXPECT_FALSE(failed);
    // A text must be a number from its first to its last character: spaces, hex, words and doubled
    // signs fail, and so does 1e400, which overflows a double. The bad text stands last in its
    // list, which is why back() names it.
    for (std::vector<std::string> bad : {std::vector<std::string>{"1", "abc"}, {" 1"}, {"1 "}, {"1e400"}, {"inf"},
                                         {"nan"}, {"0x10"}, {"+-1"}, {"--1"}}) {
        failed = false;
        parse_chart_values(bad, failed);
        EXPECT_TRUE(failed) << bad.back();
    }
}

// Random specs with NaN, infinities and odd texts: sanitising twice changes
// nothing, and the result keeps every canonical rule.
TEST(ChartSanitize, IdempotentOnRandomSpecs) {
    // A fixed seed repeats the same specs on every run, so the index printed on failure leads back
    // to the spec.
    std::mt19937 rng(1219);
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -0.0, 1e300, -5, 0.1};
    const std::string texts[] = {"", " x ", "\t\n", std::string(400, 'y'), "\xEF\xBF\xBE", "a\x01z", "\xE3\x80\x80"};
    for (int i = 0; i < 500; ++i) {
        ChartSpec s;
        // The cast checks nothing, so the modulus has to stay within the kinds that ChartKind
        // defines.
        s.kind = static_cast<ChartKind>(rng() % 25);
        s.categories.resize(rng() % 50);
        for (auto& c : s.categories) c = texts[rng() % std::size(texts)];
        s.series.resize(rng() % 8);
        for (auto& ser : s.series) {
            ser.name = texts[rng() % std::size(texts)];
            ser.values.resize(rng() % 60);
            for (auto& v : ser.values)
                if (rng() % 4) v = specials[rng() % std::size(specials)];
        }
        if (rng() % 2) s.title = texts[rng() % std::size(texts)];
        ChartOptions& o = s.options;
        if (rng() % 2) o.gap_width = static_cast<uint16_t>(rng() % 800);
        // Made int before subtracting, as the generator's unsigned numbers would wrap below 200.
        // The range is -200 to 199.
        if (rng() % 2) o.overlap = static_cast<int16_t>(static_cast<int>(rng() % 400) - 200);
        if (rng() % 2) o.hole_size = static_cast<uint8_t>(rng());
        if (rng() % 2) o.first_slice_angle = static_cast<uint16_t>(rng() % 500);
        if (rng() % 2) o.value_min = specials[rng() % std::size(specials)];
        if (rng() % 2) o.value_max = specials[rng() % std::size(specials)];
        if (rng() % 2) o.value_format = texts[rng() % std::size(texts)];
        // 0 to 59 reaches both sides of the valid styles, so some specs lose their formatting.
        if (rng() % 3 == 0) s.formatting.style = static_cast<uint8_t>(rng() % 60);
        s.formatting.series.resize(rng() % 4);
        for (auto& f : s.formatting.series)
            if (rng() % 2) f.line = Rgb{1, 2, 3};
        if (rng() % 2) s.formatting.title.layout = Quad{0.1f, 0.2f, 0.3f, 0.4f};

        const ChartSpec once = sanitized_chart_spec(s);
        // A clamp that yields a default still to be cleared, or a cut that leaves a space at the
        // end, would show up as a change in the second pass.
        EXPECT_EQ(sanitized_chart_spec(once), once) << i;
        const size_t p = once.categories.size();
        EXPECT_LE(p, kChartMaxPoints);
        EXPECT_LE(once.series.size(), p == 0 ? 255u : std::min<size_t>(255, 100'000 / p));
        for (const auto& ser : once.series) {
            EXPECT_EQ(ser.values.size(), p);
            for (const auto& v : ser.values) EXPECT_TRUE(!v || std::isfinite(*v));
        }
        EXPECT_TRUE(chart_formatting_is_valid(once.formatting));
        if (once.title) {
            EXPECT_FALSE(once.title->empty());
        }
    }
}

TEST(ChartSpecJson, KeysAndNames) {
    ChartSpec s;
    s.kind = ChartKind::LinePercentStackedMarkers;
    s.series = {{"S", {1.0, std::nullopt}}};
    const std::string text = to_json_text(serialize_chart_spec(s));
    // Keys come out in alphabetical order, and an unset option such as the legend is written as
    // null instead of being left out.
    EXPECT_EQ(text.substr(0, 44), R"({"categories":[],"dataLabels":false,"formatt)");
    EXPECT_NE(text.find(R"("legend":null,"options":)"), std::string::npos);
    EXPECT_NE(text.find(R"("series":[{"name":"S","values":[1.0,null]}],"title":null,"type":"linePercentStackedMarkers"})"),
              std::string::npos)
        << text;
    s.legend = LegendPosition::Bottom;
    EXPECT_NE(to_json_text(serialize_chart_spec(s)).find(R"("legend":"bottom")"), std::string::npos);
    ChartSpec other = s;
    EXPECT_EQ(other, s);
    other.series[0].values[0] = 1.5;
    EXPECT_NE(other, s);
}

TEST(SolidShapes, CubeAndCan) {
    // The depth is a quarter of the shorter side: 48 / 4 = 12. From it come 200 + 12 = 212 on the
    // left edge and 164 - 12 = 152 at the bottom. The path is the outer silhouette, without inner
    // edges.
    auto cube = solid_shape_paths(ShapeKind::Cube, 100, 200, 64, 48);
    ASSERT_TRUE(cube);
    const std::vector<PathSegment> expected = {seg::Move{100, 212}, seg::Line{112, 200}, seg::Line{164, 200},
                                               seg::Line{164, 236}, seg::Line{152, 248}, seg::Line{100, 248},
                                               seg::Close{}};
    EXPECT_EQ(*cube, expected);
    const auto near = [](PointF p, float x, float y) {
        return std::fabs(p.first - x) < 1e-5f && std::fabs(p.second - y) < 1e-5f;
    };
    // The same outline as fractions of the box: 12 / 48 = 0.25 down and 12 / 64 = 0.1875 across.
    auto pts = solid_shape_outline_points(ShapeKind::Cube, 64, 48);
    ASSERT_TRUE(pts);
    ASSERT_EQ(pts->size(), 6u);
    EXPECT_TRUE(near((*pts)[0], 0, 0.25f) && near((*pts)[1], 0.1875f, 0) && near((*pts)[4], 0.8125f, 1));
    pts = solid_shape_outline_points(ShapeKind::Cube, 30, 90);
    EXPECT_TRUE(near((*pts)[0], 0, 0.0833333f) && near((*pts)[3], 1, 0.9166667f) && near((*pts)[4], 0.75f, 1));

    auto can = solid_shape_paths(ShapeKind::Can, 100, 200, 64, 48);
    ASSERT_TRUE(can);
    ASSERT_EQ(can->size(), 7u);
    // The rim has a vertical radius of an eighth of the shorter side, 48 / 8 = 6, so the path
    // starts at 206.
    EXPECT_EQ(std::get<seg::Move>((*can)[0]), (seg::Move{100, 206}));
    const auto& first = std::get<seg::Cubic>((*can)[1]);
    // Control points sit at 0.5523 of the radius, the usual cubic fit to a quarter ellipse: 206 -
    // 0.5523 x 6 = 202.686 and 132 - 0.5523 x 32 = 114.327.
    EXPECT_NEAR(first.y1, 202.686, 0.001);
    EXPECT_NEAR(first.x2, 114.327, 0.001);
    EXPECT_EQ(first.x, 132);
    EXPECT_EQ(std::get<seg::Line>((*can)[3]), (seg::Line{164, 242}));
    pts = solid_shape_outline_points(ShapeKind::Can, 64, 48);
    // Two arcs of 25 points, the upper at 0 to 24 and the lower at 25 to 49, with their middles at
    // 12 and 37.
    ASSERT_EQ(pts->size(), 50u);
    EXPECT_TRUE(near((*pts)[0], 0, 0.125f) && near((*pts)[12], 0.5f, 0) && near((*pts)[24], 1, 0.125f));
    EXPECT_TRUE(near((*pts)[25], 1, 0.875f) && near((*pts)[37], 0.5f, 1) && near((*pts)[49], 0, 0.875f));
    // Point 6 lies at 45 degrees on the upper arc: 0.5 - 0.5 x 0.7071 = 0.1464 across and 0.125 -
    // 0.125 x 0.7071 = 0.0366 down.
    EXPECT_NEAR((*pts)[6].first, 0.146447, 1e-5);
    EXPECT_NEAR((*pts)[6].second, 0.036612, 1e-5);
    pts = solid_shape_outline_points(ShapeKind::Can, 30, 90);
    EXPECT_TRUE(near((*pts)[0], 0, 0.0416667f) && near((*pts)[25], 1, 0.9583333f));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(solid_shape_paths(ShapeKind::Cube, 10'000'000, 0, 1, 1));
    // The limit of 10,000,000 is inclusive, and a float still tells the two numbers apart.
    EXPECT_FALSE(solid_shape_paths(ShapeKind::Cube, 10'000'001, 0, 1, 1));
    EXPECT_FALSE(solid_shape_paths(ShapeKind::Cube, 0, 0, 0, 1));
    // Negative zero compares equal to zero, so it is refused as a size too.
    EXPECT_FALSE(solid_shape_paths(ShapeKind::Cube, 0, 0, -0.0f, 1));
    EXPECT_FALSE(solid_shape_paths(ShapeKind::Can, 0, 0, 1, -1));
    EXPECT_FALSE(solid_shape_paths(ShapeKind::Can, nan, 0, 1, 1));
    // Kinds without a solid silhouette give no result, not an empty path.
    EXPECT_FALSE(solid_shape_paths(ShapeKind::RoundedRectangle, 0, 0, 1, 1));
    EXPECT_FALSE(solid_shape_outline_points(ShapeKind::Ellipse, 1, 1));
}

}  // namespace
}  // namespace tressel::doc
