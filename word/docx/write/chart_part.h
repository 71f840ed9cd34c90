#pragma once
// DrawingML chart parts written from a chart description in canonical
// form: byte-stable (the same spec and workbook relationship always give the
// same text), since reading a chart back compares a regenerated part with
// the one read. Series data is written literally, or, with the relationship
// id of the embedded workbook, as references into its sheet with caches.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doc/model.h"

namespace tressel::docx {

using doc::ChartAreaFormat;
using doc::ChartSpec;

// The whole chart part.
std::string write_chart_part(const ChartSpec& spec, std::optional<std::string_view> workbook_rel_id = std::nullopt);

// Inside `c:plotArea` after its layout: the chart group and the axes.
void write_chart_plot_area(std::string& out, const ChartSpec& spec, bool reference_mode);
// One `c:valAx`.
void write_chart_value_axis(std::string& out, std::string_view id, std::string_view crossing, std::string_view position,
                            bool gridlines, std::string_view cross_between, bool percent, const ChartSpec& spec);
void write_chart_num_ref(std::string& out, std::string_view formula, std::span<const std::optional<double>> values);
void write_chart_str_ref(std::string& out, std::string_view formula, std::span<const std::string> texts);
void write_chart_number_points(std::string& out, std::string_view name, std::span<const std::optional<double>> values);
void write_chart_text_points(std::string& out, std::string_view name, std::span<const std::string> texts);
// 'ChartData'!$L$2:$L$R for a column and a point count.
std::string chart_cell_range(uint64_t column, size_t count);

// The formatting of one element.
void write_chart_formatting(std::string& out, const ChartAreaFormat& f);        // c:spPr, or nothing
void write_chart_text_properties(std::string& out, const ChartAreaFormat& f);   // c:txPr, or nothing
void write_chart_layout(std::string& out, const ChartAreaFormat& f, bool short_form);
void write_chart_run_properties(std::string& out, const ChartAreaFormat& f);    // a:rPr, or nothing
void write_chart_solid_fill(std::string& out, doc::Rgb color);

// A chart number: "0" for either zero, else the shortest text that reads
// back, without exponent or trailing ".0".
void append_chart_number(std::string& out, double v);

}  // namespace tressel::docx
