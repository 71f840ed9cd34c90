#pragma once
// The drawing of a chart from its render context: the frame (title, legend
// and plot-area background), then the plot contents of cartesian charts
// (bars, lines, areas, scatter points with their axes, gridlines and labels)
// or radial ones (pie and doughnut slices, radar polygons).

#include <string>
#include <vector>

#include "docx/read/chart/primitives.h"
#include "docx/read/chart/render_context.h"
#include "word/doc/model.h"

namespace tressel::docx {

struct LegendEntry {
    std::string label;
    doc::Rgb color;
    float width = 0;  // of the label at the legend's size
};

// The legend's entries before they are fitted: per series, or per category
// for pie and doughnut charts; reversed where bars lie sideways unstacked or
// a stacked column chart's legend stands beside it.
std::vector<LegendEntry> legend_entries(const ChartRenderContext& ctx);

// Draws the title, the legend and the plot area's background of a frame of
// `width` x `height` points; returns the plot rectangle.
doc::Quad draw_chart_frame(ChartItems& out, const ChartRenderContext& ctx, const doc::ChartFormatting& formatting,
                           float width, float height);

// The plot contents of bar, line, area and scatter charts inside `plot`.
void draw_cartesian_chart(ChartItems& out, const ChartRenderContext& ctx, const doc::Quad& plot);

// The plot contents of pie, doughnut and radar charts inside `plot`.
void draw_radial_chart(ChartItems& out, const ChartRenderContext& ctx, const doc::Quad& plot);

// The colour of a series: its own, else the style's for its index.
doc::Rgb chart_series_color(const ChartRenderContext& ctx, const ChartSeriesData& s);

}  // namespace tressel::docx
