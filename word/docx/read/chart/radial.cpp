// Pie, doughnut and radar charts inside the plot rectangle.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "docx/read/chart/axes.h"
#include "docx/read/chart/chart_drawing.h"
#include "docx/read/chart/number_format.h"
#include "docx/read/chart/title_colors.h"

namespace tressel::docx {

namespace {

using doc::PointF;

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr doc::Rgb kGridColor{0xD9, 0xD9, 0xD9};

// The point at angle t (clockwise from twelve o'clock) and radius r.
PointF polar(float cx, float cy, double r, double t) {
    // Y grows downwards on the page, so the cosine is subtracted: t = 0 gives (cx, cy - r), the
    // top, and t = pi/2 gives (cx + r, cy), the right.
    return {static_cast<float>(cx + r * std::sin(t)), static_cast<float>(cy - r * std::cos(t))};
}

// Draws the first series alone, as a pie or a ring. Each positive value gets its share of a full
// turn, with `a` carrying the end of one slice over as the start of the next. Label texts are
// collected on the way and handed over after the last slice.
void draw_slices(ChartItems& out, const ChartRenderContext& ctx, const doc::Quad& plot) {
    if (ctx.series.empty()) return;
    const ChartSeriesData& s = ctx.series.front();
    std::vector<double> values;
    values.reserve(s.values.size());
    double total = 0;
    for (const auto& v : s.values) {
        // Gaps and negative values count as 0 but keep their place, so index i still fits the
        // point colours and the label texts of the series.
        values.push_back(v ? std::max(*v, 0.0) : 0.0);
        total += values.back();
    }
    const float cx = plot[0] + plot[2] / 2, cy = plot[1] + plot[3] / 2;
    const double r = std::min(plot[2], plot[3]) / 2.0 - 2;
    // The comparisons are negated so that NaN is refused too. A total of 0 would otherwise become
    // a divisor below.
    if (!(total > 0) || !std::isfinite(total) || !(r >= 1)) return;
    const bool doughnut = ctx.kind == ChartGroupKind::Doughnut;
    const double inner = doughnut ? ctx.hole_size * r : 0;
    // Labels sit in the middle of the ring, or at 0.65 of the radius without a hole: with r = 100
    // and a hole of 0.5 the ring runs from 50 to 100 and the label is at 75.
    const double label_r = inner > 0 ? (inner + r) / 2 : 0.65 * r;
    double a = ctx.first_slice_angle * std::numbers::pi / 180;
    std::vector<ChartLabel> labels;
    for (size_t i = 0; i < values.size() && !out.exhausted; ++i) {
        if (values[i] == 0) continue;
        // With values 1 and 3 the total is 4, so the first slice covers a quarter turn and the
        // second the other three quarters.
        const double b = a + values[i] / total * kTwoPi;
        std::vector<doc::PathSegment> segs;
        const PointF outer_a = polar(cx, cy, r, a);
        if (doughnut) {
            segs.push_back(doc::seg::Move{outer_a.first, outer_a.second});
            append_arc_segs(segs, cx, cy, static_cast<float>(r), a, b);
            const PointF inner_b = polar(cx, cy, inner, b);
            segs.push_back(doc::seg::Line{inner_b.first, inner_b.second});
            // The inner arc runs backwards from b to a, so the outline goes once round the ring
            // piece and Close joins it to its start.
            append_arc_segs(segs, cx, cy, static_cast<float>(inner), b, a);
        } else {
            segs.push_back(doc::seg::Move{cx, cy});
            segs.push_back(doc::seg::Line{outer_a.first, outer_a.second});
            append_arc_segs(segs, cx, cy, static_cast<float>(r), a, b);
        }
        segs.push_back(doc::seg::Close{});
        doc::Rgb color;
        if (i < s.point_colors.size() && s.point_colors[i]) color = *s.point_colors[i];
        else if (ctx.vary_colors) color = series_color(ctx, static_cast<uint32_t>(std::min<size_t>(i, UINT32_MAX)));
        else color = chart_series_color(ctx, s);
        push_filled_path(out, std::move(segs), color);
        if (auto text = format_point_value(s, i)) {
            const PointF at = polar(cx, cy, label_r, (a + b) / 2);
            labels.push_back({std::move(*text), at.first, at.second, true});
        }
        a = b;
    }
    push_value_labels(out, labels, ctx.font_size, false);
}

// Settles the radius from the room the category names need, then adds the grid rings, the spokes,
// the series, the value labels, the tick texts and last the category names. All of them share the
// centre, the radius and the `spoke` and `frac` mappings, so a change to one of these moves every
// layer alike.
void draw_radar(ChartItems& out, const ChartRenderContext& ctx, const doc::Quad& plot) {
    const auto points = static_cast<size_t>(ctx.point_count);
    if (points == 0) return;
    const float f = ctx.font_size;
    const float lh = chart_line_height(f);
    const auto [px, py, pw, ph] = plot;
    float widest = 0;
    bool any_label = false;
    for (size_t i = 0; i < std::min(points, ctx.categories.size()); ++i) {
        any_label |= !ctx.categories[i].empty();
        widest = std::max(widest, chart_text_width(ctx.categories[i], f));
    }
    // A name may take at most a quarter of the plot width: with a widest name of 80 in a plot 200
    // wide the margin is 50 + 6 = 56.
    const float mx = any_label ? std::min(widest, 0.25f * pw) + 6 : 0;
    const float my = any_label ? lh + 4 : 0;
    const double r = std::min(pw / 2 - mx, ph / 2 - my) - 2.0;
    if (!(r >= 8)) return;
    const float cx = px + pw / 2, cy = py + ph / 2;
    const auto spoke = [&](size_t i) { return static_cast<double>(i) / static_cast<double>(points) * kTwoPi; };

    const AxisScale scale = scale_value_axis(ctx);
    const double min = scale.value_min, max = scale.value_max, unit = scale.value_step;
    // The 1e-9 keeps a quotient such as 4.9999999999 from losing its last step. At most 20 steps
    // are taken; a zero step gives infinity, which the clamp turns into 20, or NaN, which passes
    // the clamp and is caught on the next line.
    const double n = std::clamp(std::floor((max - min) / unit + 1e-9), 0.0, 20.0);
    const std::vector<double> ticks = axis_tick_values(min, unit, max, 0, std::isnan(n) ? 0 : static_cast<int64_t>(n));
    // Values beyond the scale are held at the centre or the rim, and an empty range puts
    // everything at the centre.
    const auto frac = [&](double v) { return max > min ? std::clamp((v - min) / (max - min), 0.0, 1.0) : 0.0; };

    // The first tick is the minimum, whose ring would have no radius, so rings start at the
    // second.
    if (ctx.value_axis.major_gridlines && ticks.size() >= 2)
        for (size_t t = 1; t < ticks.size() && !out.exhausted; ++t) {
            std::vector<doc::PathSegment> ring;
            for (size_t i = 0; i < points; ++i) {
                const PointF q = polar(cx, cy, frac(ticks[t]) * r, spoke(i));
                if (i == 0) ring.push_back(doc::seg::Move{q.first, q.second});
                else ring.push_back(doc::seg::Line{q.first, q.second});
            }
            ring.push_back(doc::seg::Close{});
            push_stroked_path(out, std::move(ring), kGridColor, 0.75f);
        }
    for (size_t i = 0; i < points && !out.exhausted; ++i) {
        const PointF q = polar(cx, cy, r, spoke(i));
        push_stroked_path(out, {doc::seg::Move{cx, cy}, doc::seg::Line{q.first, q.second}}, kGridColor, 0.75f);
    }

    std::vector<ChartLabel> labels;
    for (const ChartSeriesData& s : ctx.series) {
        if (out.exhausted) break;
        if (std::none_of(s.values.begin(), s.values.end(), [](const auto& v) { return v.has_value(); })) continue;
        const doc::Rgb color = chart_series_color(ctx, s);
        std::vector<PointF> vertex(points);
        std::vector<doc::PathSegment> outline;
        for (size_t i = 0; i < points; ++i) {
            const std::optional<double> v = i < s.values.size() ? s.values[i] : std::nullopt;
            // A gap, or a point past the end of the values, is drawn at the centre, which keeps
            // one vertex per spoke.
            vertex[i] = polar(cx, cy, frac(v.value_or(min)) * r, spoke(i));
            if (i == 0) outline.push_back(doc::seg::Move{vertex[i].first, vertex[i].second});
            else outline.push_back(doc::seg::Line{vertex[i].first, vertex[i].second});
        }
        outline.push_back(doc::seg::Close{});
        if (ctx.radar_filled) push_filled_path(out, std::vector(outline), color);
        push_stroked_path(out, std::move(outline), color, s.line_width);
        for (size_t i = 0; i < points && i < s.values.size(); ++i) {
            if (s.markers && s.values[i] && out.spend(1)) {
                doc::item::Shape dot;
                dot.rect = {vertex[i].first - 2.5f, vertex[i].second - 2.5f, 5, 5};
                dot.kind = doc::ShapeKind::Ellipse;
                dot.fill = color;
                out.items.emplace_back(dot);
            }
            if (auto text = format_point_value(s, i)) labels.push_back({std::move(*text), vertex[i].first, vertex[i].second, false});
        }
    }
    push_value_labels(out, labels, f, false);

    if (!ctx.value_axis.deleted)
        for (const double v : ticks) {
            const std::string text = format_number(v, ctx.value_format, unit);
            const float tw = chart_text_width(text, f) + 4;
            push_text_item(out, {cx - 2 - tw, cy - static_cast<float>(frac(v) * r) - lh / 2, tw, lh}, text, f,
                           doc::TextAlign::Right, false);
        }
    if (!any_label) return;
    // The cap matches the one in the margin: a box starting at r + 4 on the horizontal ends at
    // least 2 points inside the plot.
    const float box = std::min(widest, 0.25f * pw) + 2;
    for (size_t i = 0; i < std::min(points, ctx.categories.size()); ++i) {
        if (ctx.categories[i].empty()) continue;
        const double t = spoke(i);
        const PointF at = polar(cx, cy, r + 4, t);
        const std::string text = truncate_label(ctx.categories[i], box, f);
        const double s = std::sin(t), c = std::cos(t);
        // Names right of the centre start at their spoke, names left of it end there, and those
        // near the vertical are centred. With four categories the sines are 0, 1, 0 and -1:
        // centred, left-aligned, centred, right-aligned.
        if (s > 0.2) {
            push_text_item(out, {at.first, at.second - lh / 2, box, lh}, text, f, doc::TextAlign::Left, false);
        } else if (s < -0.2) {
            push_text_item(out, {at.first - box, at.second - lh / 2, box, lh}, text, f, doc::TextAlign::Right, false);
        } else {
            const float v = std::max(chart_text_width(text, f) + 4, 1.0f);
            push_text_item(out, {at.first - v / 2, c > 0 ? at.second - lh : at.second, v, lh}, text, f,
                           doc::TextAlign::Center, false);
        }
    }
}

}  // namespace

void draw_radial_chart(ChartItems& out, const ChartRenderContext& ctx, const doc::Quad& plot) {
    if (ctx.kind == ChartGroupKind::Radar) draw_radar(out, ctx, plot);
    else draw_slices(out, ctx, plot);
}

}  // namespace tressel::docx
