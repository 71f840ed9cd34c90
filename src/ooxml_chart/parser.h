#pragma once
// Reads a chart part (DrawingML chart XML, `c:chartSpace`) into the chart
// model in one forward pass over the XML pull reader: no tree, local names
// only, everything the drawing does not need passed over.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ooxml_chart/chart.h"

namespace drel::ooxml_chart {

// Larger parts are not read at all.
inline constexpr size_t kMaxChartXmlBytes = 8'000'000;
// Point indices and point counts are clamped to this.
inline constexpr uint64_t kMaxChartPointIndex = 10'000;
// What one part may make the model hold: stored values, X values, bubble
// sizes and categories (list positions, placeholders included), one per
// series, and one per 8 bytes of every axis id copied into a series. A part
// that needs more gives no chart.
inline constexpr uint64_t kChartStorageBudget = 250'000;

// The chart, or nothing when the input is too large, is not well-formed
// enough for the pull reader, needs more than the storage budget, or holds
// neither a series nor a title. No side effects.
std::optional<OoxmlChart> parse_ooxml_chart(std::string_view xml);

inline std::optional<OoxmlChart> parse_ooxml_chart(std::span<const uint8_t> xml) {
    return parse_ooxml_chart(std::string_view(reinterpret_cast<const char*>(xml.data()), xml.size()));
}

}  // namespace drel::ooxml_chart
