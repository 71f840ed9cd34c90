#pragma once
// Draws a chart model as one SVG group (text) into a box of the page, from
// fixed element templates: numbers with two decimals or in their shortest
// form, colours as lower-case "#rrggbb". A chart that cannot be drawn, or
// whose ranges are not finite, becomes a labelled placeholder group; no NaN
// or infinity ever reaches the text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ooxml_chart/chart.h"

namespace drel::ooxml_chart {

// The SVG group of the chart in the box (x, y, w, h), ending with a line feed.
std::string render_ooxml_chart_svg(const OoxmlChart& chart, double x, double y, double w, double h);

// Services of the frame and the series drawings.

// The eight series colours (0xRRGGBB), by index modulo 8.
uint32_t chart_palette_colour(size_t index);
// A series' `color`, else the palette colour of its position.
uint32_t series_colour(const OoxmlChart& chart, size_t index);
// The kind's Korean label, as the placeholder group shows it.
std::string_view chart_kind_label(OoxmlChartKind kind);

// A rounded range from 0 or below to the largest value: steps of 1, 2, 5 or
// 10 times a power of ten, five of them about.
std::pair<double, double> nice_value_range(double smallest, double largest);
std::pair<double, double> nice_value_range(std::span<const double> values);
// The range over every value of every series, with the axis limits applied.
std::pair<double, double> chart_value_range(const OoxmlChart& chart);
// The value rounded to an integer (halves away from zero, saturating, NaN as
// 0), with digit grouping when the format code holds a comma ("#,##0" when
// there is no code).
std::string format_chart_number(double value, const std::optional<std::string>& format_code);
// Digits after the point that the labels of `count` ticks from `lo`, one
// `interval` apart, need: none while every tick is a whole number, else the
// fewest that write every tick exactly, at most one past the interval's
// first significant digit (and at most 6).
int tick_decimals(double lo, double interval, int count);
// A tick label: `format_chart_number` when `decimals` is 0, else the value
// rounded to that many digits after the point, trailing zeros dropped, with
// the same digit grouping.
std::string format_tick_label(double value, int decimals, const std::optional<std::string>& format_code);
// Text escaped for SVG character data and attributes; control characters
// other than tab, line feed and carriage return, U+FFFE and U+FFFF dropped.
std::string escape_chart_text(std::string_view text);
// Width of the value labels of one side (secondary or primary).
double value_axis_label_width(const std::vector<OoxmlChartSeries>& series, bool secondary);
// "M10 20 L15.5 30": shortest numbers.
std::string points_to_path(std::span<const std::pair<double, double>> points);

}  // namespace drel::ooxml_chart
