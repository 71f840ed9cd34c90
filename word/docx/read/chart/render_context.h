#pragma once
// The record a chart drawing is made from: everything read from a chart part
// before anything is drawn, with the axis settings and the axis scale that
// reading and scaling share, the built-in colour fallback, the text measures
// of chart drawing and the tick generator.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/read/chart/series.h"
#include "word/doc/model.h"

namespace tressel::docx {

// What an axis element ("c:catAx", "c:valAx", "c:dateAx") says.
struct AxisSettings {
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> major_unit;  // positive when present
    std::optional<std::string> format_code;
    bool deleted = false;
    bool major_gridlines = false;
    bool line_visible = false;
    bool cross_between_mid_cat = false;
    bool operator==(const AxisSettings&) const = default;
};

using AxisTick = std::pair<double, std::string>;

struct AxisScale {
    bool has_x = false;  // the X fields are set (scatter charts)
    double x_min = 0, x_max = 0, x_step = 0;
    std::vector<AxisTick> value_ticks;  // ascending
    std::vector<AxisTick> x_ticks;      // empty unless has_x
    double value_min = 0, value_max = 0, value_step = 0;
    bool operator==(const AxisScale&) const = default;
};

struct ChartRenderContext {
    AxisSettings category_axis;  // scatter: the X axis
    AxisSettings value_axis;     // scatter: the Y axis
    std::vector<std::string> categories;  // point_count long
    std::vector<ChartSeriesData> series;
    std::array<doc::Rgb, 6> palette{};  // accent1..accent6
    std::string value_format = "General";
    std::optional<std::string> title;
    double first_slice_angle = 0;  // degrees, 0..360
    uint64_t point_count = 0;
    std::optional<doc::Rgb> plot_border;
    float gap_width = 1.5f;  // the part's percentages / 100
    float overlap = 0;
    float hole_size = 0.5f;
    uint32_t max_color_index = 0;
    float font_size = 9;  // points, 6..24
    bool sideways = false;
    bool radar_filled = false;
    bool vary_colors = false;
    bool date1904 = false;
    uint8_t grouping = 0;  // 0 standard or clustered, 1 stacked, 2 percent stacked
    std::optional<doc::LegendPosition> legend_position;  // absent: no legend
    ChartGroupKind kind = ChartGroupKind::Bar;
    doc::Rgb base_color;
    uint8_t style = 2;  // 1..48
};

// dk1, lt1, dk2, lt2, accent1..accent6, hlink, folHlink of the built-in
// theme, taken entry by entry where a colour list is too short.
const std::array<doc::Rgb, 12>& chart_builtin_colors();
// Entry i of `colors`, else of the built-in scheme.
doc::Rgb chart_scheme_color(std::span<const doc::Rgb> colors, size_t i);

// Text measures of chart drawing (no font metrics): a text at size s is
// (characters x s x 0.55) wide and a line 1.3 x s high; the chart keeps a
// margin of 6 points on every side.
inline constexpr float kChartMargin = 6.0f;
float chart_text_width(std::string_view text, float size);
double chart_chars_width(size_t chars, float size);
inline float chart_line_height(float size) { return 1.3f * size; }

// start + k x step for k = k0..k1 (inclusive, in order), leaving out values
// above maximum + 1e-9.
std::vector<double> axis_tick_values(double start, double step, double maximum, int64_t k0, int64_t k1);

}  // namespace tressel::docx
