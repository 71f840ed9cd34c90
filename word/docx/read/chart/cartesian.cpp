// Bar, line, area and scatter charts: label bands, gridlines, the series,
// axis lines, data labels and axis labels inside the plot rectangle.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "docx/read/chart/axes.h"
#include "docx/read/chart/chart_drawing.h"
#include "docx/read/chart/formatting/element_drawing.h"

namespace tressel::docx {

namespace {

using doc::PointF;

constexpr doc::Rgb kGridColor{0xD9, 0xD9, 0xD9};
constexpr doc::Rgb kAxisColor{0xBF, 0xBF, 0xBF};

// Lets a series made up entirely of gaps be skipped before its format and colour are worked out.
bool has_values(const ChartSeriesData& s) {
    return std::any_of(s.values.begin(), s.values.end(), [](const auto& v) { return v.has_value(); });
}

// A series format as drawing takes it: effects in their ranges and a line
// width of at most 50 points, however the part wrote them.
doc::ChartAreaFormat drawable_format(const doc::ChartAreaFormat& f) {
    doc::ChartAreaFormat out = f;
    out.effects = doc::sanitize_shape_effects(f.effects);
    // Clamping would let NaN through, so a width that is not finite becomes 1 point first.
    if (out.line_width)
        out.line_width = std::isfinite(*out.line_width) ? std::clamp(*out.line_width, 0.0f, 50.0f) : 1.0f;
    return out;
}

void push_segment(ChartItems& out, float x1, float y1, float x2, float y2, doc::Rgb color) {
    push_stroked_path(out, {doc::seg::Move{x1, y1}, doc::seg::Line{x2, y2}}, color, 0.75f);
}

// x and y are the centre and d is the diameter. A dot costs one unit of the drawing budget, and
// nothing is added once that is refused.
void push_ellipse(ChartItems& out, float x, float y, float d, doc::Rgb color) {
    if (!out.spend(1)) return;
    doc::item::Shape dot;
    dot.rect = {x - d / 2, y - d / 2, d, d};
    dot.kind = doc::ShapeKind::Ellipse;
    dot.fill = color;
    out.items.emplace_back(dot);
}

// Maps values and category indexes to positions in the plot rectangle. It relies on max being
// above min and, for category_x, on at least one point; draw_cartesian_chart ensures both before
// it draws.
struct Plot {
    float x0 = 0, y0 = 0, w = 0, h = 0;
    double min = 0, max = 1;
    size_t points = 0;
    bool mid_cat = false;

    // Values outside the range are held at the edge. A bar's zero end therefore sits on the plot
    // edge when a fixed minimum lies above zero.
    double frac(double v) const { return std::clamp((v - min) / (max - min), 0.0, 1.0); }
    // Y grows downward on the page, so the fraction is taken off the bottom edge.
    float y_of(double v) const { return y0 + h - static_cast<float>(frac(v)) * h; }
    float x_of(double v) const { return x0 + static_cast<float>(frac(v)) * w; }
    // The centre of category i along the category axis.
    float category_x(size_t i) const {
        // With five points across 400, this places them at 0, 100, 200, 300 and 400, on the edges
        // of the plot. The other branch uses the middle of each slot: 40, 120, 200, 280 and 360. A
        // single point is centred, which also avoids dividing by zero.
        if (mid_cat) return points < 2 ? x0 + w / 2 : x0 + static_cast<float>(i) * w / static_cast<float>(points - 1);
        return x0 + (static_cast<float>(i) + 0.5f) * w / static_cast<float>(points);
    }
};

void draw_bars(ChartItems& out, const ChartRenderContext& ctx, const Plot& p, std::vector<ChartLabel>& labels) {
    const bool sideways = ctx.sideways;
    const double n = static_cast<double>(std::max<size_t>(ctx.series.size(), 1));
    const double o = ctx.overlap, g = ctx.gap_width;
    // Width of a cluster measured in bars. Three series with no overlap and a gap of 1.5 in a slot
    // of 90 give clusters = 3, bw = 90 / 4.5 = 20 and start = 15. With full overlap clusters is 1,
    // bw is 36 and start is 27. An overlap of at most 1 keeps clusters at 1 or more, so the
    // division below is sound.
    const double clusters = n - (n - 1) * o;
    const double slot = (sideways ? p.h : p.w) / static_cast<double>(p.points);
    const double bw = slot / (g + clusters);
    const double start = (slot - clusters * bw) / 2;
    const bool stacked = ctx.grouping != 0;
    // Positive and negative values stack separately: 3, -2 and 4 in one category cover 0 to 3, 0
    // to -2 and 3 to 7.
    std::vector<double> positive(stacked ? p.points : 0), negative(stacked ? p.points : 0);
    for (size_t k = 0; k < ctx.series.size() && !out.exhausted; ++k) {
        const ChartSeriesData& s = ctx.series[k];
        // k still advances past a skipped series, so its place in the cluster stays empty and the
        // others do not move.
        if (!has_values(s)) continue;
        const doc::ChartAreaFormat format = drawable_format(s.format);
        // Sideways bars count from the bottom, so the order is reversed to put the first series
        // lowest in its cluster.
        const double cluster = sideways ? std::max(n - 1 - static_cast<double>(k), 0.0) : static_cast<double>(k);
        // Full overlap makes the shift zero for all series, which is what lines up the pieces of a
        // stack.
        const double shift = cluster * bw * (1 - o);
        const doc::Rgb color = chart_series_color(ctx, s);
        for (size_t i = 0; i < std::min<size_t>(s.values.size(), p.points) && !out.exhausted; ++i) {
            if (!s.values[i]) continue;
            const double v = *s.values[i];
            double e1 = 0, e2 = v;
            if (stacked) {
                double& total = v >= 0 ? positive[i] : negative[i];
                e1 = total;
                e2 = total + v;
                total += v;
            }
            // The first category is at the bottom when bars lie sideways and at the left
            // otherwise. The category labels drawn later follow the same rule.
            const double slot_start = sideways ? p.y0 + p.h - static_cast<double>(i + 1) * slot
                                               : p.x0 + static_cast<double>(i) * slot;
            const auto b = static_cast<float>(slot_start + start + shift);
            const auto fbw = static_cast<float>(bw);
            doc::Quad rect;
            if (sideways) {
                const float a1 = p.x_of(e1), a2 = p.x_of(e2);
                rect = {std::min(a1, a2), b, std::fabs(a2 - a1), fbw};
            } else {
                // Negative bars run the other way, so the smaller coordinate and the absolute
                // length keep the rectangle's height from being negative.
                const float a1 = p.y_of(e1), a2 = p.y_of(e2);
                rect = {b, std::min(a1, a2), fbw, std::fabs(a2 - a1)};
            }
            doc::ChartAreaFormat bar = format;
            // A colour set for the single point wins over the series colour, and either one
            // replaces the fill in the series format.
            bar.fill = i < s.point_colors.size() && s.point_colors[i] ? *s.point_colors[i] : color;
            draw_area_format(out, bar, rect);
            if (auto text = format_point_value(s, i)) {
                const float along = b + fbw / 2;
                float across;
                // A stacked bar has its label at the middle of its piece, since its ends touch its
                // neighbours. An unstacked bar has it at the end away from zero, so a negative bar
                // is labelled at its lower or left end.
                if (stacked) across = sideways ? rect[0] + rect[2] / 2 : rect[1] + rect[3] / 2;
                else if (sideways) across = v >= 0 ? rect[0] + rect[2] : rect[0];
                else across = v >= 0 ? rect[1] : rect[1] + rect[3];
                labels.push_back(sideways ? ChartLabel{std::move(*text), across, along, stacked}
                                          : ChartLabel{std::move(*text), along, across, stacked});
            }
        }
    }
}

void draw_lines(ChartItems& out, const ChartRenderContext& ctx, const Plot& p, std::vector<ChartLabel>& labels) {
    const bool stacked = ctx.grouping != 0;
    // Unlike bars, lines keep one running total for both signs: 3 then -2 gives points at 3 and 1.
    // Such totals stay between the separate positive and negative sums from which the axis range
    // was chosen.
    std::vector<double> totals(stacked ? p.points : 0);
    for (const ChartSeriesData& s : ctx.series) {
        if (out.exhausted) return;
        if (!has_values(s)) continue;
        const doc::Rgb color = chart_series_color(ctx, s);
        std::vector<std::optional<PointF>> points(p.points);
        for (size_t i = 0; i < std::min<size_t>(s.values.size(), p.points); ++i) {
            // A gap leaves its entry in points empty and adds nothing to the running total.
            if (!s.values[i]) continue;
            const double v = stacked ? (totals[i] += *s.values[i]) : *s.values[i];
            points[i] = PointF{p.category_x(i), p.y_of(v)};
            if (auto text = format_point_value(s, i)) labels.push_back({std::move(*text), points[i]->first, points[i]->second, false});
        }
        // Markers are pushed ahead of the line here, while draw_scatter pushes them after it.
        if (s.markers)
            for (const auto& pt : points)
                if (pt) push_ellipse(out, pt->first, pt->second, 6, color);
        draw_formatted_line(out, build_line_segs(points, s.smooth), drawable_format(s.format), color, s.line_width);
    }
}

void draw_areas(ChartItems& out, const ChartRenderContext& ctx, const Plot& p, std::vector<ChartLabel>& labels) {
    // base is the lower edge of the current band and top the upper. Both start at zero for all
    // categories.
    std::vector<double> base(p.points, 0.0), top(p.points, 0.0);
    for (const ChartSeriesData& s : ctx.series) {
        if (out.exhausted) return;
        if (!has_values(s)) continue;
        // A missing value counts as zero, so the outline has a point in each category and a
        // stacked band shrinks to nothing there.
        for (size_t i = 0; i < p.points; ++i)
            top[i] = base[i] + (i < s.values.size() && s.values[i] ? *s.values[i] : 0.0);
        std::vector<doc::PathSegment> segs;
        segs.reserve(2 * p.points + 1);
        // The outline runs along the top from left to right, back along the base from right to
        // left, and closes. That makes one move, 2 * points - 1 lines and one close, the size
        // reserved above. The first point must exist, which the caller's check for zero points
        // ensures.
        segs.push_back(doc::seg::Move{p.category_x(0), p.y_of(top[0])});
        for (size_t i = 1; i < p.points; ++i) segs.push_back(doc::seg::Line{p.category_x(i), p.y_of(top[i])});
        for (size_t i = p.points; i-- > 0;) segs.push_back(doc::seg::Line{p.category_x(i), p.y_of(base[i])});
        segs.push_back(doc::seg::Close{});
        push_filled_path(out, std::move(segs), chart_series_color(ctx, s));
        for (size_t i = 0; i < p.points; ++i)
            if (auto text = format_point_value(s, i))
                labels.push_back({std::move(*text), p.category_x(i), p.y_of((top[i] + base[i]) / 2), true});
        // Stacked areas rest on the one before; unstacked ones all keep zero as their base and may
        // cover each other.
        if (ctx.grouping != 0) base = top;
    }
}

void draw_scatter(ChartItems& out, const ChartRenderContext& ctx, const Plot& p, const AxisScale& scale,
                  std::vector<ChartLabel>& labels) {
    // Same clamping as Plot::frac, but over the X range of the scale, which Plot does not hold.
    const auto x_of = [&](double x) {
        if (!scale.has_x) return p.x0;
        const double f = std::clamp((x - scale.x_min) / (scale.x_max - scale.x_min), 0.0, 1.0);
        return p.x0 + static_cast<float>(f) * p.w;
    };
    for (const ChartSeriesData& s : ctx.series) {
        if (out.exhausted) return;
        const doc::Rgb color = chart_series_color(ctx, s);
        // A point needs both coordinates, so the shorter list sets the count, and an index with
        // either one missing stays a gap.
        const size_t n = std::min(s.values.size(), s.x_values.size());
        std::vector<std::optional<PointF>> points(n);
        for (size_t i = 0; i < n; ++i) {
            if (!s.values[i] || !s.x_values[i]) continue;
            points[i] = PointF{x_of(*s.x_values[i]), p.y_of(*s.values[i])};
            if (auto text = format_point_value(s, i))
                labels.push_back({std::move(*text), points[i]->first, points[i]->second - 3, false});
        }
        if (s.line_visible)
            draw_formatted_line(out, build_line_segs(points, s.smooth), drawable_format(s.format), color, s.line_width);
        if (s.markers)
            for (const auto& pt : points)
                if (pt) push_ellipse(out, pt->first, pt->second, 6, color);
    }
}

}  // namespace

// Space for the labels is measured first, because the plot rectangle is what remains of the given
// one. Drawing then goes from back to front: gridlines, series, axis lines and border, data
// labels, axis labels. Running out of budget leaves the drawing cut short at that stage.
void draw_cartesian_chart(ChartItems& out, const ChartRenderContext& ctx, const doc::Quad& plot) {
    // Slot widths and category positions are divided by the number of points.
    if (ctx.point_count == 0) return;
    const float f = ctx.font_size;
    const float lh = chart_line_height(f);
    const auto [px, py, pw, ph] = plot;
    const bool sideways = ctx.kind == ChartGroupKind::Bar && ctx.sideways;
    const bool scatter = ctx.kind == ChartGroupKind::Scatter;
    const AxisSettings& cat = ctx.category_axis;
    const AxisSettings& val = ctx.value_axis;
    // The scale comes before the layout, since the width of the left band depends on the text of
    // the value ticks.
    const AxisScale scale = scale_value_axis(ctx);
    assert(scale.value_max > scale.value_min);
    const auto points = static_cast<size_t>(ctx.point_count);

    // Left band.
    float gutter = 0;
    if (sideways) {
        if (!cat.deleted) {
            float widest = 0;
            for (const std::string& c : ctx.categories) widest = std::max(widest, chart_text_width(c, f));
            // Category names take at most 40% of the width, plus a 4-point gap; longer ones are
            // wrapped to fit below. Value labels, in the other branch, are never wrapped and get
            // the width they need.
            gutter = std::min(widest, 0.4f * pw) + 4;
        }
    } else if (!val.deleted) {
        float widest = 0;
        for (const AxisTick& t : scale.value_ticks) widest = std::max(widest, chart_text_width(t.second, f));
        gutter = 4 + widest;
    }
    const float w = pw - gutter;
    // The floor of 1 keeps the slot positive even when the left band uses up the whole width, as
    // label_step divides by it.
    const float slot = std::max(w, 1.0f) / static_cast<float>(points);

    // Category label lines.
    std::vector<std::vector<std::string>> lines;
    float widest_line = 0;
    size_t most_lines = 0;
    if (!scatter && !cat.deleted) {
        lines.reserve(ctx.categories.size());
        for (const std::string& c : ctx.categories) {
            // Sideways names wrap to the left band, upright ones to the width of one category.
            lines.push_back(wrap_label_text(c, sideways ? gutter - 4 : slot, f));
            most_lines = std::max(most_lines, lines.back().size());
            for (const std::string& l : lines.back()) widest_line = std::max(widest_line, chart_text_width(l, f));
        }
    }

    // Bottom and top bands.
    float bottom = 0, top_band = 0;
    if (sideways) {
        bottom = val.deleted ? 0 : 4 + lh;
    } else {
        if (!cat.deleted) bottom = scatter ? 4 + lh : static_cast<float>(most_lines) * lh + 4;
        // Value labels are centred on their ticks, so half a line is kept free for the upper half
        // of the topmost one.
        top_band = val.deleted ? 0 : 0.5f * lh;
    }
    // When the widest line does not fit its slot, labels are thinned out: a 50-point line in
    // 20-point slots gives 3, so categories 0, 3, 6 and so on are labelled. The cap keeps the cast
    // within range.
    const double every = std::max(std::ceil(static_cast<double>(widest_line) / slot), 1.0);
    const size_t label_step = std::isfinite(every) ? static_cast<size_t>(std::min(every, 1e9)) : 1;
    Plot p;
    p.x0 = px + gutter;
    p.y0 = py + top_band;
    p.w = w;
    p.h = ph - top_band - bottom;
    p.min = scale.value_min;
    p.max = scale.value_max;
    p.points = points;
    p.mid_cat = val.cross_between_mid_cat;
    // Written as negations so that NaN sizes are turned away as well as sizes under one point.
    if (!(p.w >= 1) || !(p.h >= 1)) return;

    // Gridlines are pushed before the series so that bars and areas cover them.
    if (val.major_gridlines)
        for (const AxisTick& t : scale.value_ticks) {
            if (sideways) push_segment(out, p.x_of(t.first), p.y0, p.x_of(t.first), p.y0 + p.h, kGridColor);
            else push_segment(out, p.x0, p.y_of(t.first), p.x0 + p.w, p.y_of(t.first), kGridColor);
        }

    // The series functions only collect their labels here. They are pushed after all series and
    // axis lines, so a later series cannot hide an earlier one's label.
    std::vector<ChartLabel> labels;
    switch (ctx.kind) {
    case ChartGroupKind::Bar: draw_bars(out, ctx, p, labels); break;
    case ChartGroupKind::Line: draw_lines(out, ctx, p, labels); break;
    case ChartGroupKind::Area: draw_areas(out, ctx, p, labels); break;
    case ChartGroupKind::Scatter: draw_scatter(out, ctx, p, scale, labels); break;
    default: break;
    }

    // The category axis line lies on the edge of the plot, not at the value zero, even when the
    // range goes below zero.
    if (!cat.deleted && cat.line_visible) {
        if (sideways) push_segment(out, p.x0, p.y0, p.x0, p.y0 + p.h, kAxisColor);
        else push_segment(out, p.x0, p.y0 + p.h, p.x0 + p.w, p.y0 + p.h, kAxisColor);
    }
    if (ctx.plot_border)
        push_stroked_path(out,
                          {doc::seg::Move{p.x0, p.y0}, doc::seg::Line{p.x0 + p.w, p.y0},
                           doc::seg::Line{p.x0 + p.w, p.y0 + p.h}, doc::seg::Line{p.x0, p.y0 + p.h}, doc::seg::Close{}},
                          *ctx.plot_border, 0.75f);
    if (!val.deleted && val.line_visible) {
        if (sideways) push_segment(out, p.x0, p.y0 + p.h, p.x0 + p.w, p.y0 + p.h, kAxisColor);
        else push_segment(out, p.x0, p.y0, p.x0, p.y0 + p.h, kAxisColor);
    }
    push_value_labels(out, labels, f, sideways);

    if (!val.deleted)
        for (const AxisTick& t : scale.value_ticks) {
            if (sideways) {
                // The box is centred on the tick and a little wider than its text.
                const float tw = chart_text_width(t.second, f) + 4;
                push_text_item(out, {p.x_of(t.first) - tw / 2, p.y0 + p.h + 2, tw, lh}, t.second, f,
                               doc::TextAlign::Center, false);
            } else {
                push_text_item(out, {px, p.y_of(t.first) - lh / 2, gutter - 4, lh}, t.second, f, doc::TextAlign::Right,
                               false);
            }
        }
    // The value labels are already out, so what follows belongs to the category axis alone.
    if (cat.deleted) return;
    if (scatter) {
        for (const AxisTick& t : scale.x_ticks) {
            const float tw = chart_text_width(t.second, f) + 4;
            float x = p.x0;
            if (scale.has_x)
                x = std::clamp(p.x0 + static_cast<float>((t.first - scale.x_min) / (scale.x_max - scale.x_min)) * p.w,
                               p.x0, p.x0 + p.w);
            push_text_item(out, {x - tw / 2, p.y0 + p.h + 2, tw, lh}, t.second, f, doc::TextAlign::Center, false);
        }
    } else if (sideways) {
        // r is the height of one category. The block of lines is centred in it, so two lines start
        // one line height above the middle, and the first category is lowest, matching draw_bars.
        const float r = p.h / static_cast<float>(points);
        for (size_t i = 0; i < lines.size() && i < points; ++i) {
            const float y = p.y0 + p.h - static_cast<float>(i + 1) * r + r / 2 -
                            static_cast<float>(lines[i].size()) * lh / 2;
            for (size_t j = 0; j < lines[i].size(); ++j)
                push_text_item(out, {px, y + static_cast<float>(j) * lh, gutter - 4, lh}, lines[i][j], f,
                               doc::TextAlign::Right, false);
        }
    } else {
        // Labels are thinned here and not in the sideways branch, where names stand one above the
        // other and their width does not make them collide.
        for (size_t i = 0; i < lines.size() && i < points; i += label_step) {
            const float centre = p.category_x(i);
            for (size_t j = 0; j < lines[i].size(); ++j)
                push_text_item(out, {centre - slot / 2, p.y0 + p.h + 2 + static_cast<float>(j) * lh, slot, lh},
                               lines[i][j], f, doc::TextAlign::Center, false);
        }
    }
}

}  // namespace tressel::docx
