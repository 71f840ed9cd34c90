#pragma once
// The chart title's text, and the colour a series or point gets when the
// part gives none: from the chart style's column, the theme's six accents
// and its first scheme colour.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "docx/read/chart/render_context.h"
#include "docx/read/chart/series.h"
#include "docx/xml.h"

namespace tressel::docx {

// The title of a chart from its "c:chart" element: the text of "c:title"
// (rich text or a cached value, at most 200 characters), else the one
// series' name when the chart has exactly one and its automatic title is not
// deleted. None without "c:title".
std::optional<std::string> read_chart_title_text(const XmlElement& chart, const ChartSeriesData* first_series,
                                                 size_t series_count);

// Appends the text of every "a:t" below `e` in document order.
void collect_rich_text(const XmlElement& e, std::string& out);

// The colour of colour index i under the context's style, palette, base
// colour and largest colour index.
doc::Rgb series_color(const ChartRenderContext& ctx, uint32_t index);

// Lighter towards white for t > 0, darker towards black for t < 0; t is
// clamped to -1..1.
doc::Rgb shade_color(doc::Rgb c, double t);

}  // namespace tressel::docx
