#pragma once
// Chart labels written with the number-format codes of a chart part: the
// section a number takes, digit placeholders (decimals and grouping), the
// percent sign, scientific notation, literal prefixes and suffixes, and
// dates and times for values under a date code. Month and day names are
// English. Everything here is locale-free and never fails.
//
// The scale is the tick step of an axis: it decides how near zero counts as
// zero and how many decimals the general form writes. Data and category
// labels have no scale: a number is zero below 1e-9, and the general form
// writes it as an unformatted data label.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tressel::docx {

inline constexpr std::string_view default_number_format = "General";

// The label of x under `code`: the second section for a negative number
// when there are two or more, else the first.
std::string format_number(double x, std::string_view code, std::optional<double> scale);

// The sections between the ';' that stand outside quoted text and are not
// escaped by '\'; an empty code is one empty section.
std::vector<std::string_view> split_format_sections(std::string_view code);

// The '#' and '0' placeholders after the first '.', at most 12.
int count_format_decimals(std::string_view section);

// One section applied to a number.
std::string render_format_section(std::string_view section, double value, std::optional<double> scale);

// A value that may be a date or a time: a serial under a code whose first
// section has date letters is written as a date (1900 system, or counted
// from 1904), anything else as `format_number`.
std::string format_chart_value(double value, std::string_view code, std::optional<double> scale, bool date1904);

// A number as a data label without a format: whole numbers below 1e15
// without decimals, else up to six decimals with trailing zeros dropped;
// "-0" is "0".
std::string plain_label_number(double v);

}  // namespace tressel::docx
