#pragma once
// The embedded workbook of a chart: a five-part spreadsheet package whose
// sheet "ChartData" holds the categories in column A and each series in the
// next column (names in row 1, points from row 2), made with our own XML
// and ZIP writers, and the test whether a kept package is exactly the one
// that would be made for a spec.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/model.h"
#include "docx/error.h"

namespace tressel::docx {

inline constexpr std::string_view kChartSheetName = "ChartData";
inline constexpr uint64_t kChartWorkbookMaxBytes = 16'777'216;

using WorkbookPart = std::pair<std::string, std::string>;  // part name, bytes

// The five parts, or LimitExceeded / MalformedXml for a spec past the
// workbook's cell, text or byte budget.
std::expected<std::vector<WorkbookPart>, DocxError> write_chart_workbook(const doc::ChartSpec& spec);
// The parts zipped.
std::expected<std::vector<uint8_t>, DocxError> build_chart_workbook_package(const doc::ChartSpec& spec);
// True when the package holds exactly the parts the spec gives, byte for
// byte (entry order, compression and time stamps aside).
bool chart_workbook_matches(std::span<const uint8_t> package, const doc::ChartSpec& spec);

// Spreadsheet column letters of a 0-based index: A, ..., Z, AA, ...; IV from 255 on.
std::string column_letters(uint64_t index);

// The text of a number cell: "0" for either zero, else the shorter of the
// plain and the exponent form of the shortest digits (plain on a tie).
std::string workbook_number_text(double v);
void append_workbook_number(std::string& out, double v);

}  // namespace tressel::docx
