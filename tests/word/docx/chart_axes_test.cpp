// Axis elements, value-axis and X-axis scaling, tick labels and data-label texts.
#include "docx/read/chart/axes.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/read/chart/number_format.h"
#include "support/chart_fragment.h"

namespace tressel::docx {
namespace {

using testing::chart_fragment;

// Fills in the values alone; a test that needs X values, formats or labels sets them afterwards.
ChartSeriesData series(std::vector<std::optional<double>> values) {
    ChartSeriesData s;
    s.values = std::move(values);
    return s;
}

// A tick is a pair of its value and its label text; this and tick_labels pull out one half for
// comparison.
std::vector<double> tick_values(const std::vector<AxisTick>& ticks) {
    std::vector<double> out;
    for (const auto& t : ticks) out.push_back(t.first);
    return out;
}

std::vector<std::string> tick_labels(const std::vector<AxisTick>& ticks) {
    std::vector<std::string> out;
    for (const auto& t : ticks) out.push_back(t.second);
    return out;
}

TEST(ChartAxis, ReadsTheAxisElement) {
    // An axis that is not in the chart reads as deleted, with no line and no gridlines, so the
    // caller needs no separate null case.
    const AxisSettings none = read_chart_axis(nullptr);
    EXPECT_TRUE(none.deleted);
    EXPECT_FALSE(none.major_gridlines || none.line_visible || none.cross_between_mid_cat);
    EXPECT_FALSE(none.min || none.max || none.major_unit || none.format_code);

    // Scaling bounds and the delete flag are read with the blanks around them ignored: " 120 "
    // gives 120. The format code is kept although it is marked as linked to the source.
    const XmlElement full = chart_fragment(
        "<c:valAx><c:scaling><c:orientation val=\"minMax\"/><c:max val=\" 120 \"/><c:min val=\"-5\"/></c:scaling>"
        "<c:delete val=\" true\"/><c:majorGridlines/><c:numFmt formatCode=\"0.0%\" sourceLinked=\"true\"/>"
        "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:crossBetween val=\"midCat\"/><c:majorUnit val=\"25\"/>"
        "</c:valAx>");
    const AxisSettings a = read_chart_axis(&full);
    EXPECT_TRUE(a.deleted);
    EXPECT_TRUE(a.major_gridlines);
    EXPECT_FALSE(a.line_visible);
    EXPECT_TRUE(a.cross_between_mid_cat);
    EXPECT_EQ(a.min, -5.0);
    EXPECT_EQ(a.max, 120.0);
    EXPECT_EQ(a.major_unit, 25.0);
    EXPECT_EQ(a.format_code, "0.0%");

    struct Case {
        const char* xml;
        AxisSettings want;
    };
    // What an axis element without settings gives: it is present, and its line is visible. Rows
    // that expect this value show input that is ignored or equals the default.
    AxisSettings plain;
    plain.line_visible = true;
    auto with = [&](auto set) {
        AxisSettings s = plain;
        set(s);
        return s;
    };
    // A major unit must be a finite number above zero without a leading blank, so " 5", 0, -2 and
    // 1e400, which is too large for a double, leave it unset. Bounds count only inside c:scaling.
    // The code "General" means no format, but an empty code is kept as an empty string.
    const Case cases[] = {
        {"<c:catAx/>", plain},
        {"<c:catAx><c:delete/></c:catAx>", plain},
        {"<c:catAx><c:spPr/></c:catAx>", plain},
        {"<c:catAx><c:spPr><a:ln w=\"9525\"/></c:spPr></c:catAx>", plain},
        {"<c:catAx><c:crossBetween val=\"between\"/></c:catAx>", plain},
        {"<c:valAx><c:numFmt formatCode=\"General\" sourceLinked=\"1\"/></c:valAx>", plain},
        {"<c:valAx><c:numFmt sourceLinked=\"0\"/></c:valAx>", plain},
        {"<c:valAx><c:numFmt formatCode=\"\" sourceLinked=\"0\"/></c:valAx>",
         with([](AxisSettings& s) { s.format_code = ""; })},
        {"<c:valAx><c:majorUnit val=\" 5\"/></c:valAx>", plain},
        {"<c:valAx><c:majorUnit val=\"0\"/></c:valAx>", plain},
        {"<c:valAx><c:majorUnit val=\"-2\"/></c:valAx>", plain},
        {"<c:valAx><c:majorUnit val=\"1e400\"/></c:valAx>", plain},
        {"<c:valAx><c:scaling><c:min val=\"inf\"/><c:max val=\"x\"/></c:scaling></c:valAx>", plain},
        {"<c:valAx><c:min val=\"3\"/></c:valAx>", plain},
    };
    for (const Case& c : cases) {
        const XmlElement e = chart_fragment(c.xml);
        EXPECT_EQ(read_chart_axis(&e), c.want) << c.xml;
    }
}

TEST(ChartAxis, TickGenerator) {
    // The arguments are start, step, upper limit, first index and last index. From 0 by 0.3 the
    // fourth tick is 0.9 and the next, 1.2, is past the limit of 1, so the limit ends the list
    // before index 5.
    const auto four = axis_tick_values(0, 0.3, 1, 0, 5);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_DOUBLE_EQ(four[3], 0.9);
    // The first index is above the last one, which gives an empty list.
    EXPECT_TRUE(axis_tick_values(0, 1, 10, 3, 2).empty());
    // Index 1 gives 5 + 2 = 7 and index 2 gives 9; index 3 would give 11, past the limit of 9.
    EXPECT_EQ(axis_tick_values(5, 2, 9, 1, 3), (std::vector<double>{7, 9}));
}

TEST(ChartRenderContext, TextMeasuresAndColourFallback) {
    // A character counts 0.55 of the font size: three at size 10 give 16.5. The width goes by
    // characters, not bytes, so the six UTF-8 bytes below count as two.
    EXPECT_FLOAT_EQ(chart_text_width("abc", 10), 16.5f);
    EXPECT_FLOAT_EQ(chart_text_width("\xEA\xB0\x80\xEB\x82\x98", 10), 11.0f);  // two characters
    EXPECT_FLOAT_EQ(chart_line_height(10), 13.0f);
    const std::vector<doc::Rgb> two = {{1, 1, 1}, {2, 2, 2}};
    EXPECT_EQ(chart_scheme_color(two, 1), (doc::Rgb{2, 2, 2}));
    // An index past the given colours falls back to a fixed palette under the same index.
    EXPECT_EQ(chart_scheme_color(two, 4), (doc::Rgb{0x15, 0x60, 0x82}));
    EXPECT_EQ(chart_scheme_color({}, 9), (doc::Rgb{0x4E, 0xA7, 0x2E}));
}

TEST(ChartAxis, NiceSteps) {
    // The leading digits of the span choose the step and its magnitude only scales it: 75, 7.5 and
    // 0.0075 give 10, 1 and 0.001. The tolerance is relative to the step, as a fixed one would be
    // too loose for the smallest.
    const std::pair<double, double> cases[] = {
        {9.3, 2}, {110.5, 20}, {6.05, 1}, {1.05, 0.2}, {1, 0.2}, {10.5, 2}, {75, 10}, {7.5, 1}, {0.0075, 0.001},
    };
    for (const auto& [span, step] : cases) EXPECT_NEAR(nice_axis_step(span), step, step * 1e-12) << span;
}

TEST(ChartAxis, ValueAxisScaling) {
    struct Case {
        const char* name;
        ChartGroupKind kind;
        uint8_t grouping;
        std::vector<std::vector<std::optional<double>>> values;
        double min, max, step;
        size_t ticks;
    };
    // The range grows by 5% of the data span before it is rounded out to whole steps. For 100 and
    // 110 on a line chart, the top becomes 110.5 and, by steps of 2, 112; the bottom stays at 100.
    // Columns must start at zero. In the stacked case the first point adds up to 12 and the second
    // to -3, which gives -5..15 by 2.5.
    const Case cases[] = {
        {"column 3, 7, 9", ChartGroupKind::Bar, 0, {{3, 7, 9}}, 0, 10, 2, 6},
        {"line 100, 110 far from zero", ChartGroupKind::Line, 0, {{100, 110}}, 100, 112, 2, 7},
        {"column 100, 110 from zero", ChartGroupKind::Bar, 0, {{100, 110}}, 0, 120, 20, 7},
        {"single value", ChartGroupKind::Bar, 0, {{5}}, 0, 7, 1, 8},
        {"no values", ChartGroupKind::Bar, 0, {}, 0, 1.2, 0.2, 7},
        {"only gaps", ChartGroupKind::Area, 0, {{std::nullopt, std::nullopt}}, 0, 1.2, 0.2, 7},
        {"percent stacked", ChartGroupKind::Bar, 2, {{0.25}, {0.75}}, 0, 1, 0.2, 6},
        {"negative values padded", ChartGroupKind::Bar, 0, {{-10, 5}}, -12.5, 7.5, 2.5, 9},
        {"line far below zero", ChartGroupKind::Line, 0, {{-110, -100}}, -112, -100, 2, 7},
        {"stacked sums", ChartGroupKind::Bar, 1, {{3, -2}, {4, -1}, {5}}, -5, 15, 2.5, 9},
    };
    for (const Case& c : cases) {
        ChartRenderContext ctx;
        ctx.kind = c.kind;
        ctx.grouping = c.grouping;
        for (const auto& v : c.values) {
            ctx.series.push_back(series(v));
            // The point count is that of the longest series, since series may differ in length.
            ctx.point_count = std::max<uint64_t>(ctx.point_count, v.size());
        }
        const AxisScale s = scale_value_axis(ctx);
        EXPECT_NEAR(s.value_min, c.min, 1e-9) << c.name;
        EXPECT_NEAR(s.value_max, c.max, 1e-9) << c.name;
        EXPECT_NEAR(s.value_step, c.step, 1e-12) << c.name;
        EXPECT_EQ(s.value_ticks.size(), c.ticks) << c.name;
        EXPECT_FALSE(s.has_x) << c.name;
        EXPECT_LT(s.value_min, s.value_max) << c.name;
    }
}

TEST(ChartAxis, FixedBoundsAndUnits) {
    ChartRenderContext ctx;
    ctx.series.push_back(series({0, 1000}));
    ctx.point_count = 2;
    ctx.value_axis.min = 0;
    ctx.value_axis.max = 1000;
    ctx.value_axis.major_unit = 0.001;
    const AxisScale fine = scale_value_axis(ctx);
    // A unit of 0.001 would need a million intervals, so it is multiplied by a whole number until
    // twenty are enough.
    EXPECT_NEAR(fine.value_step, 50, 1e-9);  // 50,000 x 0.001: twenty intervals
    EXPECT_EQ(fine.value_ticks.size(), 21u);
    EXPECT_EQ(fine.value_ticks.back().second, "1000");

    ctx.value_axis.major_unit = 300;
    // The fixed maximum of 1000 is not a multiple of 300. It remains the end of the axis, but gets
    // no tick.
    EXPECT_EQ(tick_values(scale_value_axis(ctx).value_ticks), (std::vector<double>{0, 300, 600, 900}));

    // Equal fixed ends fall back to 0..1 by 0.2.
    ctx.value_axis = {};
    ctx.value_axis.min = 4;
    ctx.value_axis.max = 4;
    const AxisScale equal = scale_value_axis(ctx);
    EXPECT_EQ(equal.value_min, 0);
    EXPECT_EQ(equal.value_max, 1);
    EXPECT_EQ(equal.value_step, 0.2);

    // A fixed minimum above the data's top falls back too.
    ctx.value_axis = {};
    ctx.value_axis.min = 5000;
    EXPECT_EQ(scale_value_axis(ctx).value_max, 1);

    // Percent stacking ignores fixed bounds; the labels take the value format.
    ctx.value_axis.max = 7;
    // The minimum of 5000 from above is still set beside the maximum of 7, and neither may change
    // the 0..1 range.
    ctx.grouping = 2;
    ctx.value_format = "0%";
    ctx.series = {series({0.25}), series({0.75})};
    const AxisScale percent = scale_value_axis(ctx);
    EXPECT_EQ(tick_labels(percent.value_ticks), (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}));
}

TEST(ChartAxis, TickLabelsKeepTheStepDecimals) {
    ChartRenderContext ctx;
    const std::vector<double> ticks = {0, 0.2, 0.6000000001, 1.2000000000000002};
    // A step of 0.2 asks for one decimal, so each label has one, "0.0" included, and
    // floating-point noise such as 0.6000000001 disappears.
    EXPECT_EQ(tick_labels(axis_tick_labels(ticks, ctx, 0.2)), (std::vector<std::string>{"0.0", "0.2", "0.6", "1.2"}));
    // A step of 1 leaves no decimals. Halves go to the even neighbour, 2.5 to "2" and 3.5 to "4",
    // and a tiny negative value must not be written as "-0".
    const std::vector<double> halves = {2.5, 3.5, -1e-12};
    EXPECT_EQ(tick_labels(axis_tick_labels(halves, ctx, 1)), (std::vector<std::string>{"2", "4", "0"}));
    // With a value format the step no longer decides the decimals.
    ctx.value_format = "#,##0.00";
    EXPECT_EQ(tick_labels(axis_tick_labels(std::vector<double>{1234.5}, ctx, 500)),
              (std::vector<std::string>{"1,234.50"}));
}

TEST(ChartAxis, ScatterXAxis) {
    ChartRenderContext ctx;
    ctx.kind = ChartGroupKind::Scatter;
    ChartSeriesData a = series({1, 2, 3});
    // The third point has no X value; collecting skips it and goes on with the next series. Only
    // the second series has an X format, and the axis labels still use it.
    a.x_values = {10, 20, std::nullopt};
    ChartSeriesData b = series({4});
    b.x_values = {30};
    b.x_format = "0.0";
    ctx.series = {a, b};
    ctx.point_count = 3;
    EXPECT_EQ(collect_x_values(ctx.series), (std::vector<double>{10, 20, 30}));
    const AxisScale s = scale_value_axis(ctx);
    ASSERT_TRUE(s.has_x);
    // X: 10..30 padded to 31, no zero: step 5 from 10 to 35.
    EXPECT_EQ(s.x_min, 10);
    EXPECT_EQ(s.x_max, 35);
    EXPECT_EQ(s.x_step, 5);
    EXPECT_EQ(tick_labels(s.x_ticks), (std::vector<std::string>{"10.0", "15.0", "20.0", "25.0", "30.0", "35.0"}));
    // Y of a scatter chart may leave zero out as a line chart does.
    EXPECT_EQ(s.value_min, 0);

    // A date format on the X axis writes dates; no X values give 0..1.
    ctx.category_axis.format_code = "d mmm";
    ctx.series = {series({})};
    const AxisScale empty = scale_value_axis(ctx);
    EXPECT_EQ(empty.x_min, 0);
    EXPECT_NEAR(empty.x_max, 1.2, 1e-12);
    EXPECT_EQ(empty.x_ticks.front().second, "0 Jan");

    ctx.category_axis = {};
    ctx.category_axis.major_unit = 0.5;
    ctx.series = {a};
    // The X values 10 and 20 give a range up to 20.5, which takes 21 steps of 0.5, one more than
    // allowed, so the unit doubles.
    EXPECT_EQ(scale_value_axis(ctx).x_step, 1);  // twenty intervals at most: 0.5 x 2
}

TEST(ChartAxis, DataLabelTexts) {
    ChartSeriesData s;
    s.show_values = true;
    // The values probe the plain form: no trailing zeros, no "-0", no exponent for 1e15, and no
    // text for a gap.
    s.label_values = {2.5, 3, -0.0000001, 1e15, std::nullopt, 1234.5678, 0.25};
    const std::vector<std::optional<std::string>> plain = {"2.5", "3", "0", "1000000000000000", std::nullopt,
                                                           "1234.5678", "0.25"};
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(format_point_value(s, i), plain[i]) << i;
    // An index past the last label value gives no text, the same as a gap.
    EXPECT_EQ(format_point_value(s, 7), std::nullopt);

    // "General" in any case is no format; codes without digit placeholders
    // write the value as a plain label does.
    for (const char* code : {"GENERAL", "@", "[$-409]General", "General\" kg\""}) {
        s.value_format = code;
        EXPECT_EQ(format_point_value(s, 0), "2.5") << code;
        EXPECT_EQ(format_point_value(s, 5), "1234.5678") << code;
        EXPECT_EQ(format_point_value(s, 6), "0.25") << code;
    }
    s.value_format = "0.0%";
    EXPECT_EQ(format_point_value(s, 6), "25.0%");

    // Labels need an explicit true: an unset flag hides them just as false does.
    s.show_values = std::nullopt;
    EXPECT_EQ(format_point_value(s, 0), std::nullopt);
    s.show_values = false;
    EXPECT_EQ(format_point_value(s, 0), std::nullopt);
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

// Whatever the values, fixed bounds and units, the scaling gives finite ends
// with the minimum below the maximum, a positive finite step and at most 21
// ascending ticks between the ends: the drawing divides by max - min.
TEST(ChartAxis, ScalesAlwaysHaveRoom) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row strains the arithmetic in its own way: 1e308 and -1e308 are finite but their
    // difference is not, equal values leave no span, 4.9e-324 is the smallest positive double, and
    // 1e15 with 1e15 + 1 differ by very little for their size.
    const std::vector<std::vector<std::optional<double>>> data = {
        {},
        {std::nullopt},
        {5},
        {-5},
        {0, 0},
        {1e308, -1e308},
        {1e308, 1e308},
        {nan, inf, -inf},
        {4.9e-324, 0},
        {1e15, 1e15 + 1},
        {-1e-300, 1e-300},
    };
    // Every pair is tried, so the minimum may equal the maximum or lie above it, as with 4 and 0.
    const std::vector<std::optional<double>> bounds = {std::nullopt, 0, 4, -1e308, 1e308, 1e-300};
    const std::vector<std::optional<double>> units = {std::nullopt, 1e-300, 0.5, 1e308};
    size_t cases = 0;
    for (const ChartGroupKind kind : {ChartGroupKind::Bar, ChartGroupKind::Line, ChartGroupKind::Scatter})
        for (const uint8_t grouping : {0, 1, 2})
            for (const auto& values : data)
                for (const auto& lo : bounds)
                    for (const auto& hi : bounds)
                        for (const auto& unit : units) {
                            ChartRenderContext ctx;
                            ctx.kind = kind;
                            ctx.grouping = grouping;
                            // The same values twice make the stacked groupings add them up, and
                            // 1e308 + 1e308 overflows to infinity.
                            ctx.series = {series(values), series(values)};
                            ctx.series[0].x_values = values;
                            ctx.point_count = values.size();
                            ctx.value_axis.min = lo;
                            ctx.value_axis.max = hi;
                            ctx.value_axis.major_unit = unit;
                            // Gives the X axis of the scatter charts the same bounds and unit, so
                            // both axes go through the same trials.
                            ctx.category_axis = ctx.value_axis;
                            const AxisScale s = scale_value_axis(ctx);
                            const auto check = [&](double min, double max, double step, const std::vector<AxisTick>& ticks,
                                                   const char* which) {
                                // The difference is checked apart from the ends, because two
                                // finite ends can still be infinitely far apart. The last tick may
                                // pass the maximum by a rounding error, relative for large values
                                // and absolute near zero; the first may not fall below the
                                // minimum.
                                const bool ok = std::isfinite(min) && std::isfinite(max) && min < max &&
                                                std::isfinite(max - min) && step > 0 && std::isfinite(step) &&
                                                !ticks.empty() && ticks.size() <= 21 && ticks.front().first >= min &&
                                                ticks.back().first <= max + 1e-9 * std::fabs(max) + 1e-9;
                                // Unset bounds and units print as nan. The grouping is cast to int
                                // because a uint8_t would be printed as a character.
                                EXPECT_TRUE(ok) << which << " kind " << int(kind) << " grouping " << int(grouping) << " "
                                                << values.size() << " values, bounds " << lo.value_or(nan) << ".."
                                                << hi.value_or(nan) << " unit " << unit.value_or(nan) << ": " << min
                                                << ".." << max << " by " << step << ", " << ticks.size() << " ticks";
                            };
                            check(s.value_min, s.value_max, s.value_step, s.value_ticks, "value axis");
                            if (kind == ChartGroupKind::Scatter) check(s.x_min, s.x_max, s.x_step, s.x_ticks, "X axis");
                            ++cases;
                        }
    // Three kinds, three groupings, eleven data rows, six by six bounds and four units make 14256
    // cases. The count has to change with the tables, and it shows that no loop was skipped.
    EXPECT_EQ(cases, 3u * 3 * 11 * 6 * 6 * 4);
}

}  // namespace
}  // namespace tressel::docx
