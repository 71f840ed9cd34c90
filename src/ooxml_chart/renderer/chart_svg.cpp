/*
 * Turns a chart model and a layout box into one SVG group. render_ooxml_chart_svg reserves space
 * for title, axis labels and legend, then draw_plot chooses the drawing, which calls back into the
 * helpers here for ranges, tick labels, colours and escaping. Everything is appended to a single
 * ChartSvg in paint order, so later output covers earlier output. Its non_finite flag gathers
 * trouble from all steps and is read once at the end, when the finished text may be dropped for a
 * placeholder.
 */
#include "ooxml_chart/renderer/chart_svg.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/numeric.h"
#include "base/utf.h"
#include "ooxml_chart/renderer/drawing.h"

namespace drel::ooxml_chart {

namespace {

constexpr uint32_t kPalette[8] = {0x70ad47, 0x4472c4, 0xed7d31, 0xffc000, 0x5b9bd5, 0xa5a5a5, 0x9013fe, 0x50e3c2};

// The dashed box that stands in for a chart that cannot be drawn, with the kind's label in the
// middle. It is used both before drawing starts and after a drawing has gone wrong.
void write_fallback(ChartSvg& out, OoxmlChartKind kind, double x, double y, double w, double h) {
    const std::string label = escape_chart_text(fmt::format("차트 ({})", chart_kind_label(kind)));
    out.emit("<g class=\"hwp-ooxml-chart-fallback\"><rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#f0f0f0\" "
             "stroke=\"#707070\" stroke-width=\"1\" stroke-dasharray=\"6 3\"/><text x=\"{}\" y=\"{}\" "
             "font-family=\"sans-serif\" font-size=\"14\" fill=\"#707070\" text-anchor=\"middle\" "
             "dominant-baseline=\"central\">{}</text></g>\n",
             Fixed2{x}, Fixed2{y}, Fixed2{w}, Fixed2{h}, Fixed2{x + w / 2}, Fixed2{y + h / 2}, label);
}

// Two or more different kinds among the series (`Unsupported` not counted).
bool mixed_kinds(const OoxmlChart& chart) {
    std::optional<OoxmlChartKind> first;
    for (const auto& s : chart.series) {
        if (s.kind == OoxmlChartKind::Unsupported) continue;
        if (!first) first = s.kind;
        else if (*first != s.kind) return true;
    }
    return false;
}

// The order of the tests decides. Pies come first, so neither a secondary axis nor mixed series
// change how they are drawn. Secondary axes and mixed kinds come before the stacked test, so such
// a chart goes to the combined drawing, which does not stack. Only line, bar and column charts are
// left for the last switch.
void draw_plot(ChartSvg& out, const OoxmlChart& chart, const PlotBox& plot) {
    switch (chart.kind) {
        case OoxmlChartKind::Pie:
        case OoxmlChartKind::Doughnut: return draw_pie_chart(out, chart, plot);
        default: break;
    }
    if (chart.has_secondary_axis || mixed_kinds(chart)) return draw_combined_chart(out, chart, plot);
    switch (chart.kind) {
        case OoxmlChartKind::Area:
        case OoxmlChartKind::Scatter:
        case OoxmlChartKind::Radar:
        case OoxmlChartKind::Bubble: return draw_point_layout_chart(out, chart, plot);
        default: break;
    }
    if (chart.stacked) return draw_point_layout_chart(out, chart, plot);
    switch (chart.kind) {
        case OoxmlChartKind::Line: return draw_simple_lines(out, chart, plot);
        case OoxmlChartKind::Bar: return draw_clustered_bars(out, chart, plot, true);
        case OoxmlChartKind::Column: return draw_clustered_bars(out, chart, plot, false);
        default: break;
    }
}

}  // namespace

// The mask drops anything above 24 bits, which keeps the output at exactly six digits: 0xFF1234AB
// becomes #1234ab.
void ChartSvg::put(Colour c) { fmt::format_to(std::back_inserter(text), "#{:06x}", c.rgb & 0xFFFFFF); }

// Turns the list of missing indices into one flag per stored value, so that each lookup takes
// constant time. Indices past the last value are ignored and duplicates do no harm. The flags
// cover only the series' own values, and the drawings ask only for indices below that size.
MissingPoints::MissingPoints(const OoxmlChartSeries& s) : bits_(s.values.size(), false) {
    for (uint32_t i : s.missing_points)
        if (i < bits_.size()) bits_[i] = true;
}

// Colours repeat after eight entries: index 8 gets the colour of index 0.
uint32_t chart_palette_colour(size_t index) { return kPalette[index % 8]; }

// The series' own colour wins over the palette. Plot and legend both call this with the series'
// position in the chart, not its position among the bars, so their colours agree. The index must
// be in range.
uint32_t series_colour(const OoxmlChart& chart, size_t index) {
    const auto& c = chart.series[index].color;
    return c ? *c : chart_palette_colour(index);
}

std::string_view chart_kind_label(OoxmlChartKind kind) {
    switch (kind) {
        case OoxmlChartKind::Column: return "세로 막대";
        case OoxmlChartKind::Bar: return "가로 막대";
        case OoxmlChartKind::Line: return "꺾은선";
        case OoxmlChartKind::Pie: return "원형";
        case OoxmlChartKind::Doughnut: return "도넛";
        case OoxmlChartKind::Area: return "영역";
        case OoxmlChartKind::Scatter: return "산점도";
        case OoxmlChartKind::Radar: return "방사형";
        case OoxmlChartKind::Bubble: return "버블";
        case OoxmlChartKind::Unsupported: break;
    }
    return "미지원";
}

// Widens a range to round multiples of a step of 1, 2, 5 or 10 times a power of ten. For 0 to 47,
// raw is 9.4, which rounds to a step of 10 and gives 0 to 50. For -3 to 12, raw is 3, the step is
// 5 and the result is -5 to 15.
std::pair<double, double> nice_value_range(double lo0, double hi0) {
    if (!std::isfinite(lo0)) lo0 = 0;
    if (!std::isfinite(hi0)) hi0 = 1;
    // Only the low end is pulled to zero. Values from -8 to -3 keep -3 as their high end, so
    // callers cannot count on zero being inside the range.
    double lo = std::min(0.0, lo0);
    // All values zero would leave an empty range; it becomes 0 to 1.
    double hi = hi0 == lo ? lo + 1 : hi0;
    // Keeps a zero width away from log10, whose result would be infinite.
    if (lo < hi) {
        const double raw = (hi - lo) / 5;
        const double mag = std::pow(10.0, std::floor(std::log10(std::fabs(raw))));
        const double r = raw / mag;
        const double nice = r < 1.5 ? 1 : r < 3 ? 2 : r < 7 ? 5 : 10;
        const double step = nice * mag;
        lo = std::floor(lo / step) * step;
        hi = std::ceil(hi / step) * step;
    }
    return {lo, hi};
}

// An empty span leaves the limits at plus and minus infinity, which the two-argument form replaces
// by 0 and 1. NaN values lose both comparisons and so have no effect.
std::pair<double, double> nice_value_range(std::span<const double> values) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (double v : values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return nice_value_range(lo, hi);
}

namespace {

// Smallest and largest value of the chosen series (+inf, -inf when none).
template <typename Pick>
std::pair<double, double> value_extent(const std::vector<OoxmlChartSeries>& series, Pick pick) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto& s : series) {
        if (!pick(s)) continue;
        for (double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return {lo, hi};
}

}  // namespace

// Limits set in the chart replace the rounded ends as they are, without further rounding. If they
// leave nothing between them, as a minimum of 100 over data that ends at 50, the high end moves to
// 101, so callers dividing by hi - lo do not meet zero.
std::pair<double, double> chart_value_range(const OoxmlChart& chart) {
    auto [lo0, hi0] = value_extent(chart.series, [](const OoxmlChartSeries&) { return true; });
    auto [lo, hi] = nice_value_range(lo0, hi0);
    if (chart.value_min) lo = *chart.value_min;
    if (chart.value_max) hi = *chart.value_max;
    if (hi <= lo) hi = lo + 1;
    return {lo, hi};
}

// Prints a whole number. All that is taken from the format code is whether it contains a comma,
// and without a code grouping is on: 1234567.6 becomes 1,234,568.
std::string format_chart_number(double value, const std::optional<std::string>& format_code) {
    const bool grouping = (format_code ? std::string_view(*format_code) : std::string_view("#,##0")).find(',') !=
                          std::string_view::npos;
    const int64_t n = base::saturating_cast<int64_t>(std::round(value));
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose positive
    // counterpart does not fit the signed type.
    uint64_t magnitude = n < 0 ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    const std::string digits = std::to_string(magnitude);
    std::string out = n < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, this one included, are a multiple of
        // three. In 1234567 that is at i = 1 and i = 4.
        if (grouping && i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// Finds the fewest decimals that show all count ticks exactly, trying 0, 1, 2 and so on. An
// interval of 0.2 from 0 fails with none and passes with one, as 2, 4, 6 are whole. An interval of
// 0.25 needs two. Bad or non-positive intervals give 0.
int tick_decimals(double lo, double interval, int count) {
    if (!std::isfinite(lo) || !std::isfinite(interval) || interval <= 0) return 0;
    // The upper limit keeps two significant digits of the interval: 0.25 allows 2 decimals, 10
    // allows none. It never exceeds 6, which also keeps the power of ten in format_tick_label
    // small.
    const int most = std::clamp(1 - static_cast<int>(std::floor(std::log10(interval))), 0, 6);
    for (int k = 0; k < most; ++k) {
        const double scale = std::pow(10.0, k);
        bool exact = true;
        for (int i = 0; i < count && exact; ++i) {
            const double v = (lo + interval * i) * scale;
            // Within a millionth of the interval: the rounding of lo + i * interval.
            exact = std::fabs(v - std::round(v)) <= interval * scale * 1e-6 + std::fabs(v) * 1e-12;
        }
        if (exact) return k;
    }
    return most;
}

std::string format_tick_label(double value, int decimals, const std::optional<std::string>& format_code) {
    if (decimals <= 0) return format_chart_number(value, format_code);
    const bool grouping = format_code.value_or("#,##0").find(',') != std::string::npos;
    uint64_t unit = 1;
    for (int k = 0; k < decimals; ++k) unit *= 10;
    const int64_t n = base::saturating_cast<int64_t>(std::round(value * static_cast<double>(unit)));
    const uint64_t magnitude = n < 0 ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    const std::string whole = std::to_string(magnitude / unit);
    std::string fraction = std::to_string(magnitude % unit);
    // Restores the leading zeros that the remainder loses: 1.05 gives 105, remainder 5, and has to
    // read 05. The remainder is below unit, so its length cannot exceed decimals and the
    // subtraction cannot wrap.
    fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // The sign comes from the rounded integer, so a tiny negative value that rounds to zero prints
    // as 0, not -0.
    std::string out = n < 0 ? "-" : "";
    for (size_t i = 0; i < whole.size(); ++i) {
        if (grouping && i > 0 && (whole.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(whole[i]);
    }
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

// Makes text fit for both XML content and attribute values in one pass over the bytes. Because
// each input byte is handled once, the ampersands written here are not escaped again. Already
// escaped text must not be passed in, or its ampersands would be doubled up.
std::string escape_chart_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '"': out += "&quot;"; continue;
            case '\'': out += "&apos;"; continue;
            default: break;
        }
        // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative,
        // count as control characters below and be dropped, which would destroy all non-ASCII
        // text.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
        // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are no characters of XML.
        if (b == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
            // Together with the loop's own increment this passes over all three bytes.
            i += 2;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// Estimates the margin an axis needs by formatting its two end labels, at 7 units per character
// plus 18, and never less than 28. Ends of 0 and 1,000 have at most 5 characters and give 53. An
// axis without any series gets a plain margin of 16.
double value_axis_label_width(const std::vector<OoxmlChartSeries>& series, bool secondary) {
    const OoxmlChartSeries* first = nullptr;
    for (const auto& s : series)
        if (s.on_secondary_axis == secondary) {
            first = &s;
            break;
        }
    if (!first) return 16;
    auto [lo0, hi0] = value_extent(series, [&](const OoxmlChartSeries& s) { return s.on_secondary_axis == secondary; });
    auto [lo, hi] = nice_value_range(lo0, hi0);
    const int decimals = tick_decimals(lo, (hi - lo) / 5, 6);
    const size_t n = std::max(base::char_count(format_tick_label(lo, decimals, first->format_code)),
                              base::char_count(format_tick_label(hi, decimals, first->format_code)));
    return std::max(7.0 * static_cast<double>(n) + 18, 28.0);
}

// Builds the data of one open path, such as M1 2 L3 4. No points give an empty string; closing the
// path is left to the caller.
std::string points_to_path(std::span<const std::pair<double, double>> points) {
    ChartSvg out;
    for (size_t i = 0; i < points.size(); ++i)
        out.emit(i == 0 ? "M{} {}" : " L{} {}", Shortest{points[i].first}, Shortest{points[i].second});
    return std::move(out.text);
}

// The larger of the category count and the longest series. Single series can be shorter, so loops
// over a series must still stop at its own size, and the result can be non-zero without any value.
size_t chart_point_count(const OoxmlChart& chart) {
    size_t n = chart.categories.size();
    for (const auto& s : chart.series) n = std::max(n, s.values.size());
    return n;
}

// Draws six labels at fifths of the range, so 0 to 50 is marked 0, 10, 20 and so on up to 50.
// Callers must pass the same lo and hi that place their values, or marks and drawing would
// disagree.
void draw_value_axis(ChartSvg& out, const PlotBox& p, double lo, double hi, const std::optional<std::string>& fmt,
                     bool horizontal, bool secondary) {
    // Ticks a fraction apart keep their decimals (0, 0.2, 0.4, not 0, 0, 0).
    const int decimals = tick_decimals(lo, (hi - lo) / 5, 6);
    for (int i = 0; i <= 5; ++i) {
        const double t = i / 5.0;
        const std::string label = escape_chart_text(format_tick_label(lo + t * (hi - lo), decimals, fmt));
        if (horizontal) {
            const double gx = p.x + p.w * t;
            // A secondary axis gets labels only; its grid lines would come on top of those of the
            // primary axis.
            if (!secondary)
                out.emit("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"#e8e8e8\" stroke-width=\"0.5\"/>\n",
                         Fixed2{gx}, Fixed2{p.y}, Fixed2{gx}, Fixed2{p.y + p.h});
            out.emit("<text x=\"{}\" y=\"{}\" font-family=\"sans-serif\" font-size=\"10\" fill=\"#666\" "
                     "text-anchor=\"middle\">{}</text>\n",
                     Fixed2{gx}, Fixed2{p.y + p.h + 12}, label);
            continue;
        }
        // Ratio 0 is the bottom edge, since y grows downward.
        const double gy = p.y + p.h - p.h * t;
        if (secondary) {
            out.emit("<text x=\"{}\" y=\"{}\" font-family=\"sans-serif\" font-size=\"10\" fill=\"#666\" "
                     "text-anchor=\"{}\">{}</text>\n",
                     Fixed2{p.x + p.w + 4}, Fixed2{gy + 3}, std::string_view("start"), label);
        } else {
            out.emit("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"#e8e8e8\" stroke-width=\"0.5\"/>\n",
                     Fixed2{p.x}, Fixed2{gy}, Fixed2{p.x + p.w}, Fixed2{gy});
            out.emit("<text x=\"{}\" y=\"{}\" font-family=\"sans-serif\" font-size=\"10\" fill=\"#666\" "
                     "text-anchor=\"{}\">{}</text>\n",
                     Fixed2{p.x - 4}, Fixed2{gy + 3}, std::string_view("end"), label);
        }
    }
}

// Centres each label in its band. The band width comes from the point count n, not the number of
// labels, so a short category list still lines up: with 4 points over 400 units the labels sit at
// 50, 150 and so on. Categories past n are left out.
void draw_category_labels(ChartSvg& out, const std::vector<std::string>& categories, const PlotBox& p, size_t n,
                          bool horizontal) {
    const size_t count = std::min(n, categories.size());
    // Also covers n = 0, which the division below could not take.
    if (count == 0) return;
    const double band = (horizontal ? p.h : p.w) / static_cast<double>(n);
    for (size_t i = 0; i < count; ++i) {
        const std::string label = escape_chart_text(categories[i]);
        const double at = band * static_cast<double>(i) + band / 2;
        if (horizontal)
            out.emit("<text x=\"{}\" y=\"{}\" font-family=\"sans-serif\" font-size=\"10\" fill=\"#333\" "
                     "text-anchor=\"end\">{}</text>\n",
                     Fixed2{p.x - 4}, Fixed2{p.y + at + 3}, label);
        else
            out.emit("<text x=\"{}\" y=\"{}\" font-family=\"sans-serif\" font-size=\"10\" fill=\"#333\" "
                     "text-anchor=\"middle\">{}</text>\n",
                     Fixed2{p.x + at}, Fixed2{p.y + p.h + 14}, label);
    }
}

void draw_chart_legend(ChartSvg& out, const OoxmlChart& chart, double lx, double ly, double lw) {
    if (chart.legend_absent || chart.series.empty()) return;
    const bool pie = chart.kind == OoxmlChartKind::Pie;
    const OoxmlChartSeries& first = chart.series[0];
    const size_t k = pie ? first.values.size() : chart.series.size();
    // Entries share the width evenly, within 60 to 100 units each. Four entries in 500 units would
    // get 125 and are held to 100, so sx moves the row 50 to the right to centre it.
    const double ew = std::clamp(lw / static_cast<double>(std::max<size_t>(k, 1)), 60.0, 100.0);
    const double sx = lx + (lw - static_cast<double>(k) * ew) / 2;
    for (size_t j = 0; j < k; ++j) {
        std::string label;
        uint32_t colour;
        bool line = false;
        if (pie) {
            label = j < chart.categories.size() ? chart.categories[j] : fmt::format("항목 {}", j + 1);
            // Follows the same rule as draw_pie_chart, so every entry shows the colour of its
            // slice. A change in one place needs the same change in the other.
            colour = first.color ? *first.color : chart_palette_colour(j);
        } else {
            const auto& s = chart.series[j];
            label = !s.name.empty() ? s.name : fmt::format("시리즈 {}", j + 1);
            colour = series_colour(chart, j);
            line = s.kind == OoxmlChartKind::Line;
        }
        const double ex = sx + static_cast<double>(j) * ew;
        if (line)
            out.emit("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"{}\" stroke-width=\"2\"/>\n", Fixed2{ex},
                     Fixed2{ly + 11}, Fixed2{ex + 14}, Fixed2{ly + 11}, Colour{colour});
        else
            out.emit("<rect x=\"{}\" y=\"{}\" width=\"10\" height=\"10\" fill=\"{}\"/>\n", Fixed2{ex}, Fixed2{ly + 5},
                     Colour{colour});
        out.emit("<text x=\"{}\" y=\"{}\" font-family=\"sans-serif\" font-size=\"10\" fill=\"#333\">{}</text>\n",
                 Fixed2{ex + 18}, Fixed2{ly + 14}, escape_chart_text(label));
    }
}

std::string render_ooxml_chart_svg(const OoxmlChart& chart, double x, double y, double w, double h) {
    // The box comes from layout; keep even a broken one out of the text.
    for (double* v : {&x, &y, &w, &h})
        if (!std::isfinite(*v)) *v = 0;
    ChartSvg out;
    // The drawings depend on this test: draw_pie_chart, for one, reads the first series without a
    // check.
    if (chart.series.empty() || chart.kind == OoxmlChartKind::Unsupported) {
        write_fallback(out, chart.kind, x, y, w, h);
        return std::move(out.text);
    }
    out.emit("<g class=\"hwp-ooxml-chart\"><rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#ffffff\" "
             "stroke=\"#cccccc\" stroke-width=\"0.5\"/>\n",
             Fixed2{x}, Fixed2{y}, Fixed2{w}, Fixed2{h});
    const bool named = std::any_of(chart.series.begin(), chart.series.end(), [](const auto& s) { return !s.name.empty(); });
    const double legend = !chart.legend_absent && named ? 22 : 0;
    const double left = value_axis_label_width(chart.series, false);
    const double right = chart.has_secondary_axis ? value_axis_label_width(chart.series, true) : 16;
    const double top = chart.title ? 22 : 4;
    if (chart.title)
        out.emit("<text x=\"{}\" y=\"{}\" font-family=\"sans-serif\" font-size=\"13\" font-weight=\"600\" fill=\"#222\" "
                 "text-anchor=\"middle\">{}</text>\n",
                 Fixed2{x + w / 2}, Fixed2{y + top - 4}, escape_chart_text(*chart.title));
    // The height leaves 4 units above the plot and 22 below it for the category labels. With h =
    // 300, a title and a legend it is 300 - 22 - 22 - 26 = 230, ending 44 above the bottom edge.
    // The floor of 10 keeps both sizes positive when the margins use up a small box.
    const PlotBox plot{x + left, y + top + 4, std::max(w - left - right, 10.0), std::max(h - top - legend - 26, 10.0)};
    draw_plot(out, chart, plot);
    if (chart.kind != OoxmlChartKind::Pie && chart.kind != OoxmlChartKind::Doughnut) {
        if (chart.category_axis_title)
            out.emit("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\" font-size=\"11\">{}</text>", Shortest{x + w / 2},
                     Shortest{y + h - legend - 2}, escape_chart_text(*chart.category_axis_title));
        if (chart.value_axis_title)
            out.emit("<text transform=\"translate({} {}) rotate(-90)\" text-anchor=\"middle\" font-size=\"11\">{}</text>",
                     Shortest{x + 11}, Shortest{y + h / 2}, escape_chart_text(*chart.value_axis_title));
        // The depth axis of a 3-D chart runs off to the lower right.
        if (chart.series_axis_title)
            out.emit("<text x=\"{}\" y=\"{}\" text-anchor=\"end\" font-size=\"11\">{}</text>", Shortest{x + w - 4},
                     Shortest{y + h - legend - 2}, escape_chart_text(*chart.series_axis_title));
    }
    draw_chart_legend(out, chart, x + 8, y + h - legend, w - 16);
    out.emit("</g>\n");
    // Tested only after all drawing, because any step may have set the flag. The text built so far
    // is thrown away whole, so no half-drawn chart gets out.
    if (out.non_finite) {
        // A range or sum that is not finite: the placeholder instead.
        ChartSvg fallback;
        write_fallback(fallback, chart.kind, x, y, w, h);
        return std::move(fallback.text);
    }
    return std::move(out.text);
}

}  // namespace drel::ooxml_chart
