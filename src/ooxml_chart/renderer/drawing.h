#pragma once
// The chart renderer's output text and the drawings that write into it
// (shared by the frame and the per-kind series drawings).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/number_format.h"
#include "ooxml_chart/chart.h"

namespace drel::ooxml_chart {

// Values of a template placeholder: two decimals, shortest, a colour.
struct Fixed2 {
    double v;
};
struct Shortest {
    double v;
};
struct Colour {
    uint32_t rgb;
};

// The growing SVG text. Templates are written byte for byte, each "{}"
// replaced by the next value; a value that is not finite is written as 0 and
// remembered, so the caller can give the placeholder instead.
class ChartSvg {
public:
    std::string text;
    bool non_finite = false;

    // A range the drawing cannot use: both ends and the span must be finite.
    void check_range(double lo, double hi) {
        if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo)) non_finite = true;
    }

    template <typename... Args>
    void emit(std::string_view tpl, const Args&... args) {
        (put_piece(tpl, args), ...);
        text.append(tpl);
    }

private:
    template <typename T>
    void put_piece(std::string_view& tpl, const T& value) {
        size_t at = tpl.find("{}");
        text.append(tpl.substr(0, at));
        put(value);
        tpl.remove_prefix(at + 2);
    }
    double checked(double v) {
        if (std::isfinite(v)) return v;
        non_finite = true;
        return 0;
    }
    void put(Fixed2 v) { base::append_fixed(text, checked(v.v), 2); }
    void put(Shortest v) { base::append_f64(text, checked(v.v)); }
    void put(Colour c);
    void put(std::string_view s) { text.append(s); }  // already escaped
    void put(const std::string& s) { text.append(s); }
    void put(int v) { text.append(std::to_string(v)); }
};

// The plot rectangle.
struct PlotBox {
    double x = 0, y = 0, w = 0, h = 0;
    double size() const { return std::min(w, h); }
};

// Which point indices of one series are missing, looked up in constant time.
class MissingPoints {
public:
    explicit MissingPoints(const OoxmlChartSeries& s);
    bool operator[](size_t i) const { return i < bits_.size() && bits_[i]; }

private:
    std::vector<bool> bits_;
};

// Frame services the drawings use.
void draw_value_axis(ChartSvg& out, const PlotBox& plot, double lo, double hi,
                     const std::optional<std::string>& format_code, bool horizontal, bool secondary);
void draw_category_labels(ChartSvg& out, const std::vector<std::string>& categories, const PlotBox& plot, size_t n,
                          bool horizontal);
void draw_chart_legend(ChartSvg& out, const OoxmlChart& chart, double lx, double ly, double lw);

// The five plot drawings.
void draw_clustered_bars(ChartSvg& out, const OoxmlChart& chart, const PlotBox& plot, bool horizontal);
void draw_simple_lines(ChartSvg& out, const OoxmlChart& chart, const PlotBox& plot);
void draw_pie_chart(ChartSvg& out, const OoxmlChart& chart, const PlotBox& plot);
void draw_combined_chart(ChartSvg& out, const OoxmlChart& chart, const PlotBox& plot);
void draw_point_layout_chart(ChartSvg& out, const OoxmlChart& chart, const PlotBox& plot);

// The point count: the larger of the category count and the longest values.
size_t chart_point_count(const OoxmlChart& chart);
// (v - lo) / (hi - lo), or 0 for an empty range.
inline double value_ratio(double v, double lo, double hi) { return hi > lo ? (v - lo) / (hi - lo) : 0.0; }

}  // namespace drel::ooxml_chart
