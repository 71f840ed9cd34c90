#pragma once
// A DrawingML chart part drawn as the word model's graphic items, in points
// from the top-left corner of the chart's frame, first item at the back: the
// chart area, title, legend and plot area, then the first drawable chart
// group (bars, lines, areas, scatter points, pie and doughnut slices, radar
// polygons). A plot area of chart types that are not drawn gets a framed
// placeholder naming the type. Nothing fails: what cannot be read draws
// less, down to nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "docx/read/chart/primitives.h"
#include "docx/read/chart/render_context.h"
#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// What the reading of a chart part gives to the drawing.
struct ChartPartContext {
    ChartRenderContext context;
    doc::ChartFormatting formatting;
};

// The render context of a chart part's first drawable group, read with the
// theme colours (dk1 .. folHlink, any length); none when the part has no such
// group or the group has no series.
std::optional<ChartPartContext> read_chart_render_context(const XmlElement& root, std::span<const doc::Rgb> colors);

// The items of the chart in a frame of `width` x `height` points (each
// finite and above 0, else nothing is drawn). At most `budget` items and
// path segments together are appended; `exhausted` says that the drawing
// stopped there.
ChartItems read_chart_part(const XmlElement& root, std::span<const doc::Rgb> colors, float width, float height,
                           uint64_t budget = kChartDefaultBudget);

// The items of a `ChartSpec`, drawn from the chart part written for
// it: empty when that part does not read back, none when the drawing would
// pass the budget.
std::optional<std::vector<doc::GraphicItem>> chart_spec_to_graphic(const doc::ChartSpec& spec,
                                                                   std::span<const doc::Rgb> colors, float width,
                                                                   float height,
                                                                   uint64_t budget = kChartDefaultBudget);

}  // namespace tressel::docx
