// The plot drawings: clustered bars, plain lines, pies, combined bars and
// lines, and the point layouts (stacked, area, scatter, bubble, radar).
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>

#include "ooxml_chart/renderer/chart_svg.h"
#include "ooxml_chart/renderer/drawing.h"

namespace drel::ooxml_chart {

namespace {

constexpr double kPi = std::numbers::pi;

bool is_bar(OoxmlChartKind k) { return k == OoxmlChartKind::Column || k == OoxmlChartKind::Bar; }

void plot_frame(ChartSvg& out, const PlotBox& p) {
    out.emit("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#ffffff\" stroke=\"#cccccc\" "
             "stroke-width=\"0.5\"/>\n",
             Fixed2{p.x}, Fixed2{p.y}, Fixed2{p.w}, Fixed2{p.h});
}

// Walks point index i outward and, within it, the chosen series in order,
// visiting only series that hold a value at i: the work follows the stored
// values, not the point count times the series count.
template <typename Visit>
void for_each_point_by_index(const std::vector<size_t>& chosen, const std::vector<OoxmlChartSeries>& series,
                             size_t n, Visit visit) {
    // Holds positions within chosen, not series indices. They are pushed in rising order and
    // erase_if keeps that order, so visit sees the series in the order of chosen at every index.
    std::vector<size_t> active;
    for (size_t j = 0; j < chosen.size(); ++j)
        if (!series[chosen[j]].values.empty()) active.push_back(j);
    // Gives the length at which the next series runs out. With no active series it gives the
    // largest size_t, which does no harm because the outer loop then stops.
    auto shortest = [&] {
        size_t m = std::numeric_limits<size_t>::max();
        for (size_t j : active) m = std::min(m, series[chosen[j]].values.size());
        return m;
    };
    size_t next_end = shortest();
    for (size_t i = 0; i < n && !active.empty(); ++i) {
        // Series are dropped only when i reaches the shortest remaining length, so the list is not
        // rescanned at every index. With lengths 2 and 5, the first series goes at i = 2 and
        // next_end becomes 5.
        if (i >= next_end) {
            std::erase_if(active, [&](size_t j) { return series[chosen[j]].values.size() <= i; });
            next_end = shortest();
        }
        // The visitor may index values[i] without a check, since any series with values.size() <=
        // i has been erased by now.
        for (size_t j : active) visit(i, j);
    }
}

// The identity selection: with it, the j handed to the visitor is the series index itself.
std::vector<size_t> all_indices(size_t count) {
    std::vector<size_t> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = i;
    return v;
}

}  // namespace

// Splits the plot into n equal bands along the category direction and gives each series a slot in
// the middle 70% of a band. In a 300 wide plot with 3 points and 2 series, m is 100, group 70,
// slot 35 and gap 15, so the second bar of the second band starts at 100 + 15 + 35 = 150 and is
// 33.25 thick.
void draw_clustered_bars(ChartSvg& out, const OoxmlChart& chart, const PlotBox& p, bool horizontal) {
    const auto [lo, hi] = chart_value_range(chart);
    const size_t n = chart_point_count(chart);
    // Must come before the division by n below. Categories alone make n non-zero, so a chart can
    // get past this point without any value.
    if (n == 0) return;
    out.check_range(lo, hi);
    plot_frame(out, p);
    draw_value_axis(out, p, lo, hi, chart.series.empty() ? std::nullopt : chart.series[0].format_code, horizontal,
                    false);
    const size_t k = chart.series.size();
    const double m = (horizontal ? p.h : p.w) / static_cast<double>(n);
    const double group = 0.7 * m;
    const double slot = group / static_cast<double>(std::max<size_t>(k, 1));
    const double gap = (m - group) / 2;
    const double thickness = 0.95 * slot;
    // The baseline all bars grow from. Zero can lie outside the range: values from -8 to -3 give a
    // range that ends at -3, so the clamp puts the baseline at the upper edge and the bars hang
    // from there.
    const double b = std::clamp(value_ratio(0, lo, hi), 0.0, 1.0);
    // Built once per series up front, because the visit order goes across the series at each index
    // and would otherwise rebuild the lookup for every bar.
    std::vector<MissingPoints> missing;
    missing.reserve(k);
    for (const auto& s : chart.series) missing.emplace_back(s);
    for_each_point_by_index(all_indices(k), chart.series, n, [&](size_t i, size_t j) {
        if (missing[j][i]) return;
        const double r = value_ratio(chart.series[j].values[i], lo, hi);
        const double along = static_cast<double>(i) * m + gap + static_cast<double>(j) * slot;
        const Colour fill{series_colour(chart, j)};
        // SVG rejects negative widths and heights, so the rectangle starts at the smaller edge and
        // takes the absolute difference as its length. That serves values on both sides of the
        // baseline. In the vertical case the larger ratio gives the top edge, because y grows
        // downward.
        if (horizontal)
            out.emit("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"/>\n",
                     Fixed2{p.x + std::min(p.w * b, p.w * r)}, Fixed2{p.y + along}, Fixed2{std::fabs(p.w * r - p.w * b)},
                     Fixed2{thickness}, fill);
        else
            out.emit("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"/>\n", Fixed2{p.x + along},
                     Fixed2{p.y + p.h - std::max(p.h * b, p.h * r)}, Fixed2{thickness},
                     Fixed2{std::fabs(p.h * r - p.h * b)}, fill);
    });
    draw_category_labels(out, chart.categories, p, n, horizontal);
}

// Draws one path per series, with the points spread from the left edge to the right edge of the
// plot. The point count comes from the stored values alone, unlike chart_point_count, which also
// counts categories.
void draw_simple_lines(ChartSvg& out, const OoxmlChart& chart, const PlotBox& p) {
    const auto [lo, hi] = chart_value_range(chart);
    size_t n = 0;
    for (const auto& s : chart.series) n = std::max(n, s.values.size());
    // A non-zero n also proves that there is a first series, which the axis call below reads
    // without a check.
    if (n == 0) return;
    out.check_range(lo, hi);
    plot_frame(out, p);
    draw_value_axis(out, p, lo, hi, chart.series[0].format_code, false, false);
    // Five points in a 400 wide plot lie 100 apart. The lower limit of 1 avoids a division by zero
    // for a single point, which then sits on the left edge.
    const double step = p.w / static_cast<double>(std::max<size_t>(n - 1, 1));
    for (size_t j = 0; j < chart.series.size(); ++j) {
        const auto& s = chart.series[j];
        const MissingPoints missing(s);
        // The path data is gathered in its own buffer, as it has to be complete before it can go
        // into the d attribute.
        ChartSvg d;
        // True when the next point must open a new subpath. With index 2 of four points missing,
        // the commands are M, L, M: the line stops at the gap instead of bridging it.
        bool start = true;
        for (size_t i = 0; i < s.values.size(); ++i) {
            if (missing[i]) {
                start = true;
                continue;
            }
            d.emit(start ? "M{},{} " : "L{},{} ", Fixed2{p.x + static_cast<double>(i) * step},
                   Fixed2{p.y + p.h - p.h * value_ratio(s.values[i], lo, hi)});
            start = false;
        }
        // Each command ends with a space, so the last one leaves one too many.
        if (!d.text.empty()) d.text.pop_back();
        // The buffer carries its own non_finite flag. Without this merge, a bad coordinate in the
        // path would not reach the final test in render_ooxml_chart_svg.
        out.non_finite = out.non_finite || d.non_finite;
        out.emit("<path d=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"2\"/>\n", d.text,
                 Colour{series_colour(chart, j)});
    }
    draw_category_labels(out, chart.categories, p, n, false);
}

// Draws only the first series, which must exist; render_ooxml_chart_svg turns away charts without
// series before any drawing runs. Zero, negative and NaN values fail the v > 0 test in both loops,
// so they add nothing to the total and get no slice.
void draw_pie_chart(ChartSvg& out, const OoxmlChart& chart, const PlotBox& p) {
    const auto& s = chart.series[0];
    double total = 0;
    for (double v : s.values)
        if (v > 0) total += v;
    const double cx = p.x + p.w / 2, cy = p.y + p.h / 2;
    // Adding very large values can overflow to infinity, so the total is checked like an axis
    // range.
    out.check_range(0, total);
    if (total > 0) {
        const double r = p.size() * 0.5 * 0.9;
        // Starts at twelve o'clock. Since y grows downward, increasing angles run clockwise, which
        // matches the sweep flag 1 in the path.
        double a = -kPi / 2;
        for (size_t i = 0; i < s.values.size(); ++i) {
            const double v = s.values[i];
            if (!(v > 0)) continue;
            const double sweep = std::min(v / total, 0.999999999) * 2 * kPi;
            const double x0 = cx + r * std::cos(a), y0 = cy + r * std::sin(a);
            a += sweep;
            const double x1 = cx + r * std::cos(a), y1 = cy + r * std::sin(a);
            // The large-arc flag has to be 1 for slices over half a turn, or SVG would take the
            // short way round. Values 3 and 1 give sweeps of 1.5 pi (flag 1, ending at nine
            // o'clock) and 0.5 pi (flag 0). The palette index is the value's own index, skipped
            // values included, which keeps the colours in step with the pie legend.
            out.emit("<path d=\"M{},{} L{},{} A{},{} 0 {} 1 {},{} Z\" fill=\"{}\" stroke=\"#ffffff\" stroke-width=\"1\"/>\n",
                     Fixed2{cx}, Fixed2{cy}, Fixed2{x0}, Fixed2{y0}, Fixed2{r}, Fixed2{r}, sweep > kPi ? 1 : 0,
                     Fixed2{x1}, Fixed2{y1}, Colour{s.color ? *s.color : chart_palette_colour(i)});
        }
    }
    // The hole is a white disc painted over the slices, so it has to come last. Its radius is 0.55
    // of the outer one: 0.45 * 0.55 = 0.2475.
    if (chart.kind == OoxmlChartKind::Doughnut)
        out.emit("<circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"white\"/>", Shortest{cx}, Shortest{cy},
                 Shortest{p.size() * 0.2475});
}

// Draws bar series side by side and all other series as lines over them, each scaled to the
// primary or the secondary axis. Pies never get here, as draw_plot handles them first.
void draw_combined_chart(ChartSvg& out, const OoxmlChart& chart, const PlotBox& p) {
    const size_t n = chart_point_count(chart);
    if (n == 0) return;
    std::vector<double> primary_values, secondary_values;
    const OoxmlChartSeries* first_primary = nullptr;
    const OoxmlChartSeries* first_secondary = nullptr;
    for (const auto& s : chart.series) {
        // References pick the target by axis, so one loop gathers the values and remembers the
        // first series of each axis, whose format code labels that axis. The pointers refer into
        // chart.series, which stays unchanged during the drawing.
        auto& into = s.on_secondary_axis ? secondary_values : primary_values;
        into.insert(into.end(), s.values.begin(), s.values.end());
        auto& first = s.on_secondary_axis ? first_secondary : first_primary;
        if (!first) first = &s;
    }
    // The primary axis is drawn even when every series is on the secondary one; it then takes the
    // range of the whole chart. The 0 to 1 secondary range is a filler that no series uses,
    // because it applies only when no series is on that axis.
    const auto primary = first_primary ? nice_value_range(primary_values) : chart_value_range(chart);
    const auto secondary = first_secondary ? nice_value_range(secondary_values) : std::pair<double, double>{0, 1};
    out.check_range(primary.first, primary.second);
    out.check_range(secondary.first, secondary.second);
    plot_frame(out, p);
    draw_value_axis(out, p, primary.first, primary.second,
                    first_primary ? first_primary->format_code : std::optional<std::string>{}, false, false);
    if (first_secondary)
        draw_value_axis(out, p, secondary.first, secondary.second, first_secondary->format_code, false, true);

    // Indices of the bar series. Slots are counted by position in this list, so a line series
    // between two bar series leaves no empty slot.
    std::vector<size_t> bars;
    for (size_t i = 0; i < chart.series.size(); ++i)
        if (is_bar(chart.series[i].kind)) bars.push_back(i);
    const double band = p.w / static_cast<double>(n);
    // With a 400 wide plot, 4 points and 2 bar series, band is 100, group 55 and slot 27.5, and
    // the first bar starts 22.5 into its band.
    const double group = 0.55 * band;
    const double slot = bars.empty() ? 0 : group / static_cast<double>(bars.size());
    const double thickness = std::max(0.95 * slot, 0.0);
    auto range_of = [&](const OoxmlChartSeries& s) { return s.on_secondary_axis ? secondary : primary; };

    // Bars grow from the value 0 of their axis, as in the clustered drawing.
    std::vector<MissingPoints> bar_missing;
    bar_missing.reserve(bars.size());
    for (size_t i : bars) bar_missing.emplace_back(chart.series[i]);
    for_each_point_by_index(bars, chart.series, n, [&](size_t i, size_t j) {
        if (bar_missing[j][i]) return;
        const size_t si = bars[j];
        const auto& s = chart.series[si];
        const auto [lo, hi] = range_of(s);
        const double r = value_ratio(s.values[i], lo, hi);
        // Worked out per series, as the zero of the primary axis and that of the secondary axis
        // can lie at different heights.
        const double b = std::clamp(value_ratio(0, lo, hi), 0.0, 1.0);
        out.emit("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"/>\n",
                 Fixed2{p.x + static_cast<double>(i) * band + (band - group) / 2 + static_cast<double>(j) * slot},
                 Fixed2{p.y + p.h - std::max(p.h * b, p.h * r)}, Fixed2{thickness}, Fixed2{std::fabs(p.h * r - p.h * b)},
                 Colour{series_colour(chart, si)});
    });

    // Every other series is a line on its axis, broken at missing points.
    const double step = n == 1 ? p.w : p.w / static_cast<double>(n - 1);
    // Runs after the bars, because later SVG elements cover earlier ones and the lines must stay
    // visible. Any kind other than column and bar, such as area, is drawn as a line here.
    for (size_t si = 0; si < chart.series.size(); ++si) {
        const auto& s = chart.series[si];
        if (is_bar(s.kind)) continue;
        const auto [lo, hi] = range_of(s);
        const MissingPoints missing(s);
        const Colour colour{series_colour(chart, si)};
        ChartSvg d, dots;
        bool start = true;
        for (size_t i = 0; i < s.values.size(); ++i) {
            if (missing[i]) {
                start = true;
                continue;
            }
            // Next to bars, a point sits at the centre of its band, above the bar group. Without
            // bars, the points run from edge to edge.
            const double x = bars.empty() ? p.x + static_cast<double>(i) * step
                                          : p.x + static_cast<double>(i) * band + band / 2;
            const double y = p.y + p.h - p.h * value_ratio(s.values[i], lo, hi);
            d.emit(start ? "M{},{} " : "L{},{} ", Fixed2{x}, Fixed2{y});
            dots.emit("<circle cx=\"{}\" cy=\"{}\" r=\"2.5\" fill=\"{}\" stroke=\"#ffffff\" stroke-width=\"1\"/>\n",
                      Fixed2{x}, Fixed2{y}, colour);
            start = false;
        }
        if (!d.text.empty()) d.text.pop_back();
        // The dots are appended below as raw text rather than through emit, so their flag must be
        // carried over here as well.
        out.non_finite = out.non_finite || d.non_finite || dots.non_finite;
        // A wider white stroke under the coloured one sets the line off from the bars. The order
        // is white stroke, coloured stroke, dots; changing it would hide the later parts.
        out.emit("<path d=\"{}\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"4\" stroke-linejoin=\"round\" "
                 "stroke-linecap=\"round\"/>\n",
                 d.text);
        out.emit("<path d=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"2.5\" stroke-linejoin=\"round\" "
                 "stroke-linecap=\"round\"/>\n",
                 d.text, colour);
        out.text += dots.text;
    }
    draw_category_labels(out, chart.categories, p, n, false);
}

// Draws series by series, turning each value into a base and a top. Columns, bars and bubbles are
// emitted at once, while area, line and radar points are collected into segments and become paths
// afterwards. draw_plot sends column, bar and line charts here only when they are stacked, so one
// rectangle per series and index is enough.
void draw_point_layout_chart(ChartSvg& out, const OoxmlChart& chart, const PlotBox& p) {
    const size_t n = chart_point_count(chart);
    if (n == 0) return;
    const OoxmlChartKind kind = chart.kind;
    // Separate sums let negative values stack downward from zero while positive ones stack upward.
    // Values 3, -2 and 4 at one index give 7 and -2, not 5.
    std::vector<double> positive, negative;
    double lo, hi;
    if (chart.stacked) {
        positive.assign(n, 0.0);
        negative.assign(n, 0.0);
        for (const auto& s : chart.series) {
            const MissingPoints missing(s);
            for (size_t i = 0; i < s.values.size(); ++i)
                if (!missing[i]) (s.values[i] >= 0 ? positive : negative)[i] += s.values[i];
        }
        // The stacked range starts out as 0 to 1 and only widens, so zero is inside it and it is
        // never empty until explicit limits replace its ends.
        lo = 0;
        hi = 1;
        for (size_t i = 0; i < n; ++i) {
            lo = std::min(lo, negative[i]);
            hi = std::max(hi, positive[i]);
        }
        if (chart.value_min) lo = *chart.value_min;
        if (chart.value_max) hi = *chart.value_max;
        if (hi <= lo) hi = lo + 1;
        // The same arrays serve next as running sums while drawing. Without the reset, the first
        // series would start on top of the finished stack.
        std::fill(positive.begin(), positive.end(), 0.0);
        std::fill(negative.begin(), negative.end(), 0.0);
    } else {
        std::tie(lo, hi) = chart_value_range(chart);
    }
    out.check_range(lo, hi);
    if (kind != OoxmlChartKind::Radar)
        draw_value_axis(out, p, lo, hi, std::nullopt, kind == OoxmlChartKind::Bar, false);

    // X range of scatter and bubble charts; without any X value the point
    // index stands in.
    double xmin = std::numeric_limits<double>::infinity(), xmax = -xmin;
    for (const auto& s : chart.series)
        for (double x : s.x_values) {
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
        }
    // Still true only if no X value moved the limits. With 5 points the range becomes 0 to 4,
    // matching the index that replaces a missing X below.
    if (xmin > xmax) {
        xmin = 0;
        xmax = static_cast<double>(n - 1);
    }
    // Equal X values would otherwise divide by zero; with this floor they all land on the left
    // edge.
    const double xspan = std::max(xmax - xmin, 1e-12);
    if (kind == OoxmlChartKind::Scatter || kind == OoxmlChartKind::Bubble) out.check_range(xmin, xmax);

    const double bottom = p.y + p.h;
    const double bx = p.w / static_cast<double>(n), by = p.h / static_cast<double>(n);
    const double cx = p.x + p.w / 2, cy = p.y + p.h / 2;
    const double span = std::max(hi - lo, 1e-12);
    struct Point {
        double x, y, base_y;
    };
    for (size_t c = 0; c < chart.series.size(); ++c) {
        const auto& s = chart.series[c];
        const MissingPoints missing(s);
        const Colour colour{series_colour(chart, c)};
        // Each missing point opens a new segment, so a path breaks there. Missing points in a row,
        // or at either end, leave empty segments, which are skipped when the paths are written.
        std::vector<std::vector<Point>> segments(1);
        for (size_t i = 0; i < s.values.size(); ++i) {
            if (missing[i]) {
                segments.emplace_back();
                continue;
            }
            const double v = s.values[i];
            double base = 0, top = v;
            if (chart.stacked) {
                // A reference, so that this series' top becomes the base of the next one. For 3,
                // -2 and 4 the bars span 0 to 3, 0 to -2 and 3 to 7. This relies on visiting the
                // series in the same order at every index. A missing point adds nothing, so the
                // next series rests on the one before the gap.
                double& sum = (v >= 0 ? positive : negative)[i];
                base = sum;
                top = v + base;
                sum = top;
            }
            const double tr = (top - lo) / span, br = (base - lo) / span;
            const double ty = bottom - p.h * tr, yb = bottom - p.h * br;
            const double fi = static_cast<double>(i);
            switch (kind) {
                case OoxmlChartKind::Column:
                    out.emit("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"/>",
                             Shortest{p.x + (fi + 0.15) * bx}, Shortest{std::min(ty, yb)}, Shortest{0.7 * bx},
                             Shortest{std::fabs(yb - ty)}, colour);
                    break;
                case OoxmlChartKind::Bar:
                    out.emit("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"/>",
                             Shortest{std::min(p.x + br * p.w, p.x + tr * p.w)}, Shortest{p.y + (fi + 0.15) * by},
                             Shortest{std::fabs(tr - br) * p.w}, Shortest{0.7 * by}, colour);
                    break;
                case OoxmlChartKind::Scatter:
                case OoxmlChartKind::Bubble: {
                    const double x = i < s.x_values.size() ? s.x_values[i] : fi;
                    double radius = 4;
                    if (kind == OoxmlChartKind::Bubble) {
                        // The radius is the square root of the size, so the bubble's area follows
                        // the size between the limits: 100 gives 10, 900 would give 30 and is cut
                        // to 22. A point without a size counts as 1 and ends up at the minimum of
                        // 3.
                        const double size = i < s.bubble_sizes.size() ? s.bubble_sizes[i] : 1.0;
                        // A negative size has no square root: the smallest bubble.
                        radius = size > 0 ? std::clamp(std::sqrt(size), 3.0, 22.0) : 3.0;
                    }
                    out.emit("<circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"{}\" fill-opacity=\".8\"/>",
                             Shortest{p.x + (x - xmin) / xspan * p.w}, Shortest{ty}, Shortest{radius}, colour);
                    break;
                }
                case OoxmlChartKind::Radar: {
                    // Index 0 points straight up and the rest follow clockwise; with 4 points,
                    // index 1 points right. The distance is measured from the low end of the
                    // range, so a value equal to lo sits in the centre.
                    const double angle = fi / static_cast<double>(n) * 2 * kPi - kPi / 2;
                    const double dist = tr * p.size() * 0.42;
                    segments.back().push_back({cx + dist * std::cos(angle), cy + dist * std::sin(angle), yb});
                    break;
                }
                // Area and stacked line points sit at the band centre, the same place where
                // draw_category_labels puts its labels.
                default: segments.back().push_back({p.x + (fi + 0.5) * bx, ty, yb}); break;
            }
        }
        const bool closed = kind == OoxmlChartKind::Area || kind == OoxmlChartKind::Radar;
        for (const auto& seg : segments) {
            if (seg.empty()) continue;
            std::vector<std::pair<double, double>> pts;
            pts.reserve(seg.size());
            for (const Point& pt : seg) pts.emplace_back(pt.x, pt.y);
            ChartSvg d;
            d.text = points_to_path(pts);
            // Walks back along the base from the last point to the first, so the closed shape
            // covers the strip between base and top. When stacked, that base is the top of the
            // values below. Testing k before decrementing it stops the unsigned counter at 0.
            if (kind == OoxmlChartKind::Area)
                for (size_t k = seg.size(); k-- > 0;) d.emit(" L{} {}", Shortest{seg[k].x}, Shortest{seg[k].base_y});
            if (closed) d.text += " Z";
            out.non_finite = out.non_finite || d.non_finite;
            // An open path needs an explicit fill of none, as SVG fills paths black by default.
            if (closed)
                out.emit("<path d=\"{}\" fill=\"{}\" fill-opacity=\".25\" stroke=\"{}\" stroke-width=\"2\"/>", d.text,
                         colour, colour);
            else
                out.emit("<path d=\"{}\" fill=\"{}\" fill-opacity=\".25\" stroke=\"{}\" stroke-width=\"2\"/>", d.text,
                         std::string_view("none"), colour);
        }
    }

    if (kind == OoxmlChartKind::Scatter || kind == OoxmlChartKind::Bubble) {
        // Five labels at quarter steps. A range of 0 to 10 has the interval 2.5, so one decimal is
        // used and the labels read 0, 2.5, 5, 7.5 and 10.
        const int decimals = tick_decimals(xmin, xspan * 0.25, 5);
        for (int k = 0; k <= 4; ++k)
            out.emit("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\" font-size=\"11\">{}</text>",
                     Shortest{p.x + k * p.w * 0.25}, Shortest{bottom + 16},
                     format_tick_label(xmin + xspan * k * 0.25, decimals, std::nullopt));
    } else if (kind == OoxmlChartKind::Radar) {
        // Uses the angle formula of the points, with n rather than the category count, so that a
        // label lies on its point's spoke. At 0.49 of the plot size it is just outside the 0.42
        // that the top of the range reaches.
        for (size_t k = 0; k < chart.categories.size(); ++k) {
            const double angle = static_cast<double>(k) / static_cast<double>(n) * 2 * kPi - kPi / 2;
            out.emit("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\" font-size=\"10\">{}</text>",
                     Shortest{cx + p.size() * 0.49 * std::cos(angle)}, Shortest{cy + p.size() * 0.49 * std::sin(angle)},
                     escape_chart_text(chart.categories[k]));
        }
    } else {
        draw_category_labels(out, chart.categories, p, n, kind == OoxmlChartKind::Bar);
    }
}

}  // namespace drel::ooxml_chart
