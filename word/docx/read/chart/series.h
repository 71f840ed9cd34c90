#pragma once
// The series of a chart group read into plain records for drawing: values
// and X values from the caches or literals, explicit colours of series and
// points, line and marker settings and whether data labels show values.
// Names are matched exactly as the element tree gives them ("c:ser",
// "a:ln"); nothing here fails: what is missing or malformed is absent or
// takes its default.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

enum class ChartGroupKind : uint8_t { Bar, Line, Area, Pie, Doughnut, Scatter, Radar, Unsupported };

// "c:barChart" Bar, "c:lineChart" Line, "c:areaChart" Area, "c:pieChart" Pie,
// "c:doughnutChart" Doughnut, "c:scatterChart" Scatter, "c:radarChart"
// Radar; any other name Unsupported.
ChartGroupKind chart_group_kind(std::string_view name);

struct ChartSeriesData {
    std::string name;                           // at most 200 characters
    std::vector<std::optional<double>> values;  // Y values of a scatter series; absent = gap
    std::vector<std::optional<double>> x_values;  // scatter only
    std::vector<std::optional<doc::Rgb>> point_colors;  // one per entry of `values`
    std::vector<std::optional<double>> label_values;    // filled by the drawing for labelled series
    std::optional<std::string> value_format;
    std::optional<std::string> x_format;
    doc::ChartAreaFormat format;
    std::optional<doc::Rgb> color;
    uint32_t index = 0;  // colour index
    float line_width = 2.25f;  // points, 0..20
    bool line_visible = true;
    bool markers = false;
    bool smooth = false;
    std::optional<bool> show_values;  // absent: the group's setting
    bool operator==(const ChartSeriesData&) const = default;
};

struct NumberCache {
    std::vector<std::optional<double>> values;
    std::optional<std::string> format_code;
    bool operator==(const NumberCache&) const = default;
};

inline constexpr size_t kChartMaxGroupSeries = 256;
inline constexpr size_t kChartMaxSeriesPoints = 10'000;
inline constexpr size_t kChartMaxGroupPoints = 100'000;
inline constexpr size_t kChartMaxNameChars = 200;

// The series of a chart group element in document order: at most 256, each
// reading at most min(remaining budget, 10,000) points from a budget of
// 100,000 per group. `theme_colors` resolves scheme colours.
std::vector<ChartSeriesData> read_chart_series(const XmlElement& group, bool is_scatter,
                                               std::span<const doc::Rgb> theme_colors);

// The numbers of a value element ("c:val", "c:xVal", "c:yVal"): its first
// "c:numCache" descendant, else its first "c:numLit"; unreadable and
// non-finite point texts are gaps.
NumberCache read_number_cache(const XmlElement* element, size_t limit);

// The point texts of a cache: "c:ptCount" entries (at most `limit`),
// extended by "c:pt" indexes below the limit; never more than `limit`
// entries.
std::vector<std::optional<std::string>> read_cache_points(const XmlList<XmlNode>& children, size_t limit);

// Whether the data labels of a "c:dLbls" show values: false when deleted,
// else the "c:showVal" setting; absent when neither is given.
std::optional<bool> read_show_values(const XmlElement* dlbls);

// The text, trimmed of Unicode white space, is "true" or "1".
bool is_true_text(std::string_view text);

}  // namespace tressel::docx
