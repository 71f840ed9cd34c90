#pragma once
// Chart axes: the axis elements, the value range and tick step chosen from
// the data (and, for scatter charts, the X range), tick labels and the text
// of data labels.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docx/read/chart/render_context.h"
#include "docx/read/chart/series.h"
#include "docx/xml.h"

namespace tressel::docx {

// The settings of an axis element; none gives a deleted axis.
AxisSettings read_chart_axis(const XmlElement* axis);

// The value-axis range, step and ticks of the context (and the X axis of a
// scatter chart). At most 21 ticks on each axis; max is always above min.
AxisScale scale_value_axis(const ChartRenderContext& ctx);

// Each tick value with its label under the context's value format and the step.
std::vector<AxisTick> axis_tick_labels(std::span<const double> ticks, const ChartRenderContext& ctx, double step);

// Every present X value of every series, series by series.
std::vector<double> collect_x_values(std::span<const ChartSeriesData> series);

// The first of m, 2m, 2.5m, 5m (m the power of ten at or below span / 7.5)
// that is at least span / 7.5, else 10m.
double nice_axis_step(double span);

// The data-label text of point i, or none when the series shows no values
// or the point has no value.
std::optional<std::string> format_point_value(const ChartSeriesData& s, size_t i);

}  // namespace tressel::docx
