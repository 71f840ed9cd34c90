#pragma once
// The chart model shared by the chart reader, the chart renderer and the
// converters: one chart part (DrawingML chart XML) reduced to what a drawing
// of it needs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drel::ooxml_chart {

// `Column` draws vertical bars, `Bar` horizontal ones.
enum class OoxmlChartKind : uint8_t {
    Column,
    Bar,
    Line,
    Pie,
    Doughnut,
    Area,
    Scatter,
    Radar,
    Bubble,
    Unsupported,
};

// One series (`ser`). Value lists are indexed by point index; positions never
// given hold 0.
struct OoxmlChartSeries {
    std::string name;                   // first value text inside the series' `tx`
    std::vector<double> values;         // `val` / `yVal`
    std::vector<double> x_values;       // `xVal`
    std::vector<double> bubble_sizes;   // `bubbleSize`
    // Ascending point indices the value cache counts (`ptCount`) but for
    // which no value was read.
    std::vector<uint32_t> missing_points;
    std::vector<std::string> axis_ids;  // `axId` values of the enclosing chart group
    std::optional<std::string> format_code;  // first non-empty `formatCode`
    std::optional<uint32_t> color;      // 0xRRGGBB: first explicit fill or line colour
    OoxmlChartKind kind = OoxmlChartKind::Unsupported;  // kind of the enclosing group
    bool on_secondary_axis = false;
};

// The title a chart shows for a title element without text when it has not
// exactly one named series.
inline constexpr std::string_view kAutomaticChartTitle = "Chart Title";

struct OoxmlChart {
    std::optional<double> value_min;  // `min` inside `valAx`
    std::optional<double> value_max;  // `max` inside `valAx`
    std::vector<OoxmlChartSeries> series;
    std::vector<std::string> categories;  // from the first series only
    // Titles are never empty when present.
    std::optional<std::string> title;
    std::optional<std::string> category_axis_title;
    std::optional<std::string> value_axis_title;
    std::optional<std::string> series_axis_title;  // the depth axis of a 3-D chart
    bool has_secondary_axis = false;
    bool stacked = false;
    bool legend_absent = true;
    OoxmlChartKind kind = OoxmlChartKind::Unsupported;
};

}  // namespace drel::ooxml_chart
