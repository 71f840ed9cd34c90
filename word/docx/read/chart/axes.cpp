/*
 * Turns axis elements and series data into the numeric scale a chart is drawn on. Data bounds are
 * taken from the series, widened by a margin and usually stretched to zero, then rounded outward
 * to multiples of a round step, unless the axis fixes its own bounds. Ticks are laid out from the
 * resulting range and turned into label text with the step at hand. Data labels use separate
 * values kept on the series.
 */
#include "docx/read/chart/axes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "docx/read/chart/chart_values.h"
#include "docx/read/chart/number_format.h"
#include "docx/values.h"

namespace tressel::docx {

using chart_values::child;
using chart_values::val_of;

AxisSettings read_chart_axis(const XmlElement* axis) {
    AxisSettings a;
    // A missing element is treated like an axis switched off, so the drawing leaves out its line
    // and labels.
    if (!axis) {
        a.deleted = true;
        return a;
    }
    if (const auto v = val_of(xml_find_child(*axis, "c:delete"))) a.deleted = is_true_text(*v);
    a.major_gridlines = xml_find_child(*axis, "c:majorGridlines") != nullptr;
    const XmlElement* sp = xml_find_child(*axis, "c:spPr");
    const XmlElement* ln = child(sp, "a:ln");
    a.line_visible = !(ln && xml_find_child(*ln, "a:noFill"));
    a.cross_between_mid_cat = val_of(xml_find_child(*axis, "c:crossBetween")) == "midCat";
    const XmlElement* scaling = xml_find_child(*axis, "c:scaling");
    if (const auto v = val_of(child(scaling, "c:min"))) a.min = chart_values::finite_f64(trim_unicode_space(*v));
    if (const auto v = val_of(child(scaling, "c:max"))) a.max = chart_values::finite_f64(trim_unicode_space(*v));
    // Zero and negative units are dropped here because choose_range divides by the unit.
    if (const auto v = val_of(xml_find_child(*axis, "c:majorUnit")))
        if (const auto u = chart_values::finite_f64(*v); u && *u > 0) a.major_unit = u;
    // A format linked to the source is ignored, which lets the format of the series data apply
    // instead.
    if (const XmlElement* fmt = xml_find_child(*axis, "c:numFmt"))
        if (xml_attr(*fmt, "sourceLinked") != "1")
            if (const auto code = xml_attr(*fmt, "formatCode")) a.format_code = std::string(*code);
    return a;
}

double nice_axis_step(double span) {
    // A span of 30 gives d = 4 and m = 1, so the step is 5. A span of 60 gives d = 8, which no
    // factor reaches, so the step is 10.
    const double d = span / 7.5;
    const double m = std::pow(10.0, std::floor(std::log10(d)));
    for (const double f : {1.0, 2.0, 2.5, 5.0})
        if (f * m >= d) return f * m;
    return 10 * m;
}

namespace {

struct AxisRange {
    double min = 0, max = 1, step = 0.2;
};

// lo and top before zero was brought in set the margin; lo and top after it
// the ends. Fixed bounds replace the computed ones.
AxisRange choose_range(double margin_lo, double margin_top, double lo, double top, const AxisSettings& fixed,
                       std::optional<double> fixed_min, std::optional<double> fixed_max) {
    // The margin is 5% of the data span and goes just to an end that lies beyond zero. Bars from
    // 12 to 95 arrive with lo = 0: the low end stays 0, the high end becomes 95 + 4.15 = 99.15,
    // the step is 20 and the axis runs from 0 to 100.
    const double q = (margin_top - margin_lo) * 0.05;
    const double low_end = lo < 0 ? lo - q : lo;
    const double high_end = top > 0 ? top + q : top;
    const double r = fixed_min.value_or(low_end);
    const double s = fixed_max.value_or(high_end);
    AxisRange out;
    // Bounds that are not finite or are out of order, such as a fixed minimum above the data,
    // leave the default range of 0 to 1 with step 0.2.
    if (std::isfinite(r) && std::isfinite(s) && s > r) {
        const double step = nice_axis_step(s - r);
        // The 1e-9 absorbs rounding error: 0.3 / 0.1 comes out just below 3, and a plain floor
        // would move the end a whole step too far.
        const double min = fixed_min ? *fixed_min : std::floor(low_end / step + 1e-9) * step;
        const double max = fixed_max ? *fixed_max : std::ceil(high_end / step - 1e-9) * step;
        if (step > 0 && std::isfinite(step) && std::isfinite(min) && std::isfinite(max) && min < max)
            out = {min, max, step};
    }
    if (fixed.major_unit) {
        const double u = *fixed.major_unit;
        // The unit is multiplied until at most 20 intervals fit: a range of 100 with unit 1 gives
        // k = 5 and step 5. The ends are not rounded again, so the last tick may fall short of the
        // maximum.
        const double k = std::max(1.0, std::ceil((out.max - out.min) / u / 20));
        if (const double step = k * u; step > 0 && std::isfinite(step)) out.step = step;
    }
    return out;
}

std::vector<double> range_ticks(const AxisRange& r) {
    const double n = std::floor((r.max - r.min) / r.step + 1e-9);
    // NaN is replaced before the cast, as converting it to an integer is undefined.
    return axis_tick_values(r.min, r.step, r.max, 0, std::isnan(n) ? 0 : static_cast<int64_t>(std::clamp(n, 0.0, 20.0)));
}

// With no usable value the result is +infinity and -infinity, which callers detect with isfinite.
std::pair<double, double> data_bounds(std::span<const double> values) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (const double v : values) {
        if (std::isnan(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {lo, hi};
}

std::vector<double> value_data(const ChartRenderContext& ctx) {
    std::vector<double> data;
    // Stacks grow away from zero in both directions, so the range needs the positive and the
    // negative sum of each category. Values 3, -2 and 4 give 7 and -2.
    if (ctx.grouping == 1 || ctx.grouping == 2) {
        size_t longest = 0;
        for (const ChartSeriesData& s : ctx.series) longest = std::max(longest, s.values.size());
        // Categories past every series sum to zero on both sides: one pair stands for them all.
        const uint64_t counted = std::min<uint64_t>(ctx.point_count, longest);
        for (size_t j = 0; j < counted; ++j) {
            double pos = 0, neg = 0;
            for (const ChartSeriesData& s : ctx.series)
                if (j < s.values.size() && s.values[j]) (*s.values[j] >= 0 ? pos : neg) += *s.values[j];
            data.push_back(pos);
            data.push_back(neg);
        }
        if (ctx.point_count > counted) data.insert(data.end(), {0.0, 0.0});
    } else {
        for (const ChartSeriesData& s : ctx.series)
            for (const auto& v : s.values)
                if (v) data.push_back(*v);
    }
    return data;
}

}  // namespace

std::vector<double> collect_x_values(std::span<const ChartSeriesData> series) {
    std::vector<double> out;
    for (const ChartSeriesData& s : series)
        for (const auto& v : s.x_values)
            if (v) out.push_back(*v);
    return out;
}

std::vector<AxisTick> axis_tick_labels(std::span<const double> ticks, const ChartRenderContext& ctx, double step) {
    std::vector<AxisTick> out;
    out.reserve(ticks.size());
    for (const double v : ticks) out.emplace_back(v, format_number(v, ctx.value_format, step));
    return out;
}

AxisScale scale_value_axis(const ChartRenderContext& ctx) {
    AxisScale scale;
    {
        auto [lo, hi] = data_bounds(value_data(ctx));
        if (!std::isfinite(lo) || !std::isfinite(hi)) lo = hi = 0;
        // Equal or missing data would make an empty span, so the top is set one above the bottom;
        // no data at all gives 0 to 1.
        double top = lo < hi ? hi : lo + 1;
        const double margin_lo = lo, margin_top = top;
        const bool line_like = ctx.kind == ChartGroupKind::Line || ctx.kind == ChartGroupKind::Scatter;
        // Data is far from zero when its span is under a sixth of its largest magnitude. A line
        // from 100 to 110 (10 / 110) keeps its own range, while one from 50 to 110 is stretched
        // down to zero. Bars and areas are stretched regardless.
        const bool far_from_zero =
            (lo > 0 && (hi - lo) / hi < 1.0 / 6.0) || (hi < 0 && (hi - lo) / std::fabs(lo) < 1.0 / 6.0);
        if (!(line_like && far_from_zero)) {
            lo = std::min(lo, 0.0);
            top = std::max(top, 0.0);
        }
        // Percent stacking pins the range to 0 to 1 and overrides the axis's own bounds, though
        // its major unit still applies.
        const bool percent = ctx.grouping == 2;
        const AxisRange r = choose_range(margin_lo, margin_top, lo, top, ctx.value_axis,
                                         percent ? std::optional(0.0) : ctx.value_axis.min,
                                         percent ? std::optional(1.0) : ctx.value_axis.max);
        scale.value_min = r.min;
        scale.value_max = r.max;
        scale.value_step = r.step;
        scale.value_ticks = axis_tick_labels(range_ticks(r), ctx, r.step);
    }
    if (ctx.kind == ChartGroupKind::Scatter) {
        scale.has_x = true;
        auto [lo, hi] = data_bounds(collect_x_values(ctx.series));
        if (!std::isfinite(lo) || !std::isfinite(hi)) {
            lo = 0;
            hi = 1;
        }
        const double top = lo < hi ? hi : lo + 1;
        const AxisSettings& x = ctx.category_axis;
        // The X range is not stretched to zero: X values from 3 to 8 give step 1 and an axis from
        // 3 to 9.
        const AxisRange r = choose_range(lo, top, lo, top, x, x.min, x.max);
        scale.x_min = r.min;
        scale.x_max = r.max;
        scale.x_step = r.step;
        // The axis's own format comes first, then the first series that has an X format, then the
        // default.
        std::string_view format = default_number_format;
        if (x.format_code) {
            format = *x.format_code;
        } else {
            for (const ChartSeriesData& s : ctx.series)
                if (s.x_format) {
                    format = *s.x_format;
                    break;
                }
        }
        for (const double v : range_ticks(r))
            scale.x_ticks.emplace_back(v, format_chart_value(v, format, r.step, ctx.date1904));
    }
    // The drawing divides by the span: the fallback range stands in for any empty one.
    assert(scale.value_min < scale.value_max && (!scale.has_x || scale.x_min < scale.x_max));
    return scale;
}

std::optional<std::string> format_point_value(const ChartSeriesData& s, size_t i) {
    // An unset flag compares unequal to true, so it hides the label just as false does.
    if (s.show_values != true || i >= s.label_values.size() || !s.label_values[i]) return std::nullopt;
    // The text comes from label_values, not values, because percent stacking overwrites the latter
    // with shares.
    const double v = *s.label_values[i];
    if (s.value_format && !drel::base::ascii_iequals(*s.value_format, default_number_format))
        return format_number(v, *s.value_format, std::nullopt);
    return plain_label_number(v);
}

}  // namespace tressel::docx
