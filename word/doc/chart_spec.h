#pragma once
// Chart descriptions in their canonical form: what every chart writer
// relies on. Sanitising never fails and never rejects a chart: options that
// do not apply are dropped, numbers brought into range, values the writers
// cannot express removed, the data bounded, texts cleaned, and an unusable
// formatting replaced whole by the default one.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/model.h"

namespace tressel::doc {

inline constexpr size_t kChartMaxPoints = 4'000;
inline constexpr size_t kChartMaxSeries = 255;
inline constexpr size_t kChartMaxValues = 100'000;
inline constexpr size_t kChartMaxText = 255;
inline constexpr size_t kChartMaxFormatChars = 128;

// Kind classes.
bool is_bar_chart(ChartKind k);            // column and bar kinds
bool is_pie_chart(ChartKind k);            // pie and doughnut
bool is_scatter_chart(ChartKind k);
bool is_stacked_chart(ChartKind k);
bool is_percent_stacked_chart(ChartKind k);
bool is_line_chart(ChartKind k);
bool is_area_chart(ChartKind k);
bool is_radar_chart(ChartKind k);
// 100 for the stacked and percent-stacked kinds, 0 for the others.
int16_t default_chart_overlap(ChartKind k);

// Brings the spec into its canonical form.
void sanitize_chart_spec(ChartSpec& spec);
ChartSpec sanitized_chart_spec(ChartSpec spec);

// A category label, series name or title: at most 255 characters, control
// characters and the non-characters U+FFFE and U+FFFF as spaces, no white
// space at either end.
std::string clean_chart_text(std::string_view text);
// Appends at most n characters of the text, control characters as spaces.
void take_chars_replacing_controls(std::string_view text, size_t n, std::string& out);

// Fills in implied values (a two-colour fill's angle, an outline's width, a
// title layout's size) and drops trailing default series formats.
void normalize_chart_formatting(ChartFormatting& f);
// The acceptance test of a whole formatting.
bool chart_formatting_is_valid(const ChartFormatting& f);

// The texts as numbers (an empty text as no value); sets `failed` and
// stops at the first text that is not a finite decimal number.
std::vector<std::optional<double>> parse_chart_values(std::span<const std::string> texts, bool& failed);

}  // namespace tressel::doc
