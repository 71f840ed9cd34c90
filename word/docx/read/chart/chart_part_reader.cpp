/*
 * Turns the XML of a chart part into drawing items. read_chart_render_context gathers series,
 * categories, axes and options into one context, and read_chart_part draws from it: background,
 * then frame, then the contents inside the plot rectangle that the frame returns. A chart type
 * that cannot be drawn gets a labelled placeholder instead. A chart held as a spec is first
 * written out as XML and read back, so both routes share the same drawing. The budget travels in
 * the item list, which also records when it ran out.
 */
#include "docx/read/chart/chart_part_reader.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/ascii.h"
#include "docx/read/chart/axes.h"
#include "docx/read/chart/chart_drawing.h"
#include "docx/read/chart/chart_values.h"
#include "docx/read/chart/formatting/element_drawing.h"
#include "docx/read/chart/formatting_reader.h"
#include "docx/read/chart/number_format.h"
#include "docx/read/chart/title_colors.h"
#include "docx/read/color_services.h"
#include "docx/record_ops.h"
#include "docx/values.h"
#include "docx/write/chart_part.h"

namespace tressel::docx {

namespace {

using chart_values::child;
using chart_values::val_of;

// Caps on what is read or kept, so that a huge or hostile part cannot make the drawing work grow
// without bound.
constexpr size_t kMaxCategories = 10'000;
constexpr size_t kMaxRadarPoints = 100;
constexpr size_t kMaxRadarSeries = 50;

const XmlElement* first_element_child(const XmlElement& e) {
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) return c;
    return nullptr;
}

// The first child of the plot area that is a drawable chart group.
const XmlElement* drawable_group(const XmlElement& plot) {
    // The first supported group in document order decides the chart. In a plot area with bars
    // followed by lines, just the bars are drawn.
    for (const XmlNode& n : plot.children)
        if (const XmlElement* g = n.element(); g && chart_group_kind(g->name) != ChartGroupKind::Unsupported) return g;
    return nullptr;
}

int64_t group_number(const XmlElement& group, std::string_view name, int64_t lo, int64_t hi, int64_t fallback) {
    const auto v = val_of(xml_find_child(group, name));
    const auto k = v ? parse_xml_int(*v) : std::nullopt;
    // A number out of range is pulled to the nearest limit, while a missing or unreadable one
    // gives the fallback: a gap width of 900 becomes 500, an absent one 150.
    return k ? std::clamp(*k, lo, hi) : fallback;
}

std::vector<std::string> read_categories(const XmlElement& group, bool date1904) {
    std::vector<std::string> out;
    const XmlElement* cat = nullptr;
    // Categories come from the first series that has any; those of later series are not consulted.
    for (const XmlNode& n : group.children)
        if (const XmlElement* ser = n.element(); ser && ser->name == "c:ser")
            if ((cat = xml_find_child(*ser, "c:cat"))) break;
    if (!cat) return out;
    const XmlElement* cache = nullptr;
    // Cached text is preferred to cached numbers, and both to literals.
    for (const char* name : {"c:strCache", "c:numCache", "c:strLit", "c:numLit"})
        if ((cache = xml_find_descendant(*cat, name))) break;
    if (!cache) return out;
    std::optional<std::string> format;
    if (const XmlElement* f = xml_find_child(*cache, "c:formatCode")) {
        std::string code = xml_direct_text(*f);
        // The default format is dropped, so numbers under it keep the text they were stored with.
        if (!drel::base::ascii_iequals(code, default_number_format)) format = std::move(code);
    }
    for (auto& p : read_cache_points(cache->children, kMaxCategories)) {
        std::string label;
        // A gap becomes an empty label rather than being left out, so that labels and values keep
        // the same index.
        if (p) {
            // With a real format the stored number is formatted, as for dates held as serial
            // numbers. Text that does not parse as a number is kept unchanged.
            const auto number = format ? chart_values::finite_f64(trim_unicode_space(*p)) : std::nullopt;
            label = number ? format_chart_value(*number, *format, std::nullopt, date1904) : std::move(*p);
        }
        out.emplace_back(first_chars(label, kChartMaxNameChars));
    }
    return out;
}

bool at_bottom_or_top(const XmlElement& axis) {
    const auto pos = val_of(xml_find_child(axis, "c:axPos"));
    return pos == "b" || pos == "t";
}

void read_axes(const XmlElement& plot, ChartRenderContext& ctx) {
    // Other kinds have a text or date axis and a value axis. If either is absent, read_chart_axis
    // returns it as deleted.
    if (ctx.kind != ChartGroupKind::Scatter) {
        const XmlElement* cat = nullptr;
        for (const XmlNode& n : plot.children)
            if (const XmlElement* e = n.element(); e && (e->name == "c:catAx" || e->name == "c:dateAx")) {
                cat = e;
                break;
            }
        ctx.category_axis = read_chart_axis(cat);
        ctx.value_axis = read_chart_axis(xml_find_child(plot, "c:valAx"));
        return;
    }
    // Both axes of a scatter chart are value axes, so their position tells them apart. X is the
    // first at the bottom or top, else simply the first. Y is the first at neither, else one that
    // differs from X.
    std::vector<const XmlElement*> axes;
    for (const XmlNode& n : plot.children)
        if (const XmlElement* e = n.element(); e && e->name == "c:valAx") axes.push_back(e);
    const XmlElement* x = nullptr;
    const XmlElement* y = nullptr;
    for (const XmlElement* a : axes)
        if (at_bottom_or_top(*a)) {
            x = a;
            break;
        }
    if (!x && !axes.empty()) x = axes.front();
    for (const XmlElement* a : axes)
        if (!at_bottom_or_top(*a)) {
            y = a;
            break;
        }
    // Reached when all axes claim the bottom or top. With a single axis there, Y stays null and is
    // read as deleted.
    if (!y)
        for (const XmlElement* a : axes)
            if (!(*a == *x)) {
                y = a;
                break;
            }
    ctx.category_axis = read_chart_axis(x);
    ctx.value_axis = read_chart_axis(y);
}

uint8_t read_style(const XmlElement& root) {
    const XmlElement* style = xml_find_child(root, "c:style");
    // The style may be wrapped in alternate content, in which case the fallback branch supplies
    // it. A direct element wins.
    if (!style)
        for (const XmlNode& n : root.children)
            if (const XmlElement* alt = n.element(); alt && alt->name == "mc:AlternateContent") {
                const XmlElement* fallback = xml_find_child(*alt, "mc:Fallback");
                if ((style = child(fallback, "c:style"))) break;
            }
    const auto v = val_of(style);
    const auto n = v ? chart_values::decimal_u32(*v) : std::nullopt;
    // Styles run from 1 to 48; anything else, or none, counts as style 2.
    return n && *n >= 1 && *n <= 48 ? static_cast<uint8_t>(*n) : 2;
}

std::optional<doc::LegendPosition> read_legend_position(const XmlElement* chart) {
    const XmlElement* legend = child(chart, "c:legend");
    // No legend element means no legend, while a legend without a known position goes to the
    // right. The top right corner is treated as the top.
    if (!legend) return std::nullopt;
    const auto pos = val_of(xml_find_child(*legend, "c:legendPos"));
    if (pos == "l") return doc::LegendPosition::Left;
    if (pos == "t" || pos == "tr") return doc::LegendPosition::Top;
    if (pos == "b") return doc::LegendPosition::Bottom;
    return doc::LegendPosition::Right;
}

float read_font_size(const XmlElement& root) {
    const XmlElement* tx = xml_find_child(root, "c:txPr");
    const XmlElement* run = tx ? xml_find_descendant(*tx, "a:defRPr") : nullptr;
    const auto sz = run ? xml_attr(*run, "sz") : std::nullopt;
    const auto n = sz ? parse_xml_int(*sz) : std::nullopt;
    if (!n) return 9;
    // Sizes are stored in hundredths of a point, so 1200 is 12 points. The result is held between
    // 6 and 24, and 9 is used when no size can be read.
    return static_cast<float>(std::clamp(static_cast<double>(*n) / 100, 6.0, 24.0));
}

std::string_view placeholder_label(std::string_view name) {
    constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
        {"c:pie3DChart", "3-D pie chart"},   {"c:area3DChart", "3-D area chart"}, {"c:line3DChart", "3-D line chart"},
        {"c:bar3DChart", "3-D bar chart"},   {"c:ofPieChart", "Pie of pie chart"}, {"c:surfaceChart", "Surface chart"},
        {"c:surface3DChart", "Surface chart"}, {"c:bubbleChart", "Bubble chart"},   {"c:stockChart", "Stock chart"},
    };
    for (const auto& [element, label] : kLabels)
        if (name == element) return label;
    return "Chart";
}

void draw_placeholder(ChartItems& out, const XmlElement& root, const XmlElement& chart, const XmlElement& plot,
                      std::span<const doc::Rgb> colors, float width, float height) {
    // The first child named like a chart type supplies the message; without one nothing is drawn,
    // not even the background.
    const XmlElement* type = nullptr;
    for (const XmlNode& n : plot.children)
        if (const XmlElement* e = n.element(); e && e->name.size() > 4 && e->name.ends_with("Chart")) {
            type = e;
            break;
        }
    if (!type) return;
    draw_chart_background(out, root, colors, width, height);
    if (out.spend(1)) {
        doc::item::Shape frame;
        frame.rect = {0, 0, width, height};
        frame.stroke = doc::Rgb{0xBF, 0xBF, 0xBF};
        frame.stroke_width = 0.75f;
        out.items.emplace_back(frame);
    }
    // Leaves 6 points free on each side, and never less than 1 point of width or height.
    const float w = std::max(width - 12, 1.0f);
    float h = std::max(height - 12, 1.0f);
    // The series are read just for the title, which may depend on the first one and on their
    // number.
    const std::vector<ChartSeriesData> series = read_chart_series(*type, false, colors);
    const auto title = read_chart_title_text(chart, series.empty() ? nullptr : &series.front(), series.size());
    float top = 6;
    if (title) {
        push_text_item(out, {6, 6, w, 18.2f}, *title, 14, doc::TextAlign::Center, true);
        // The title line is 1.3 * 14 = 18.2 points high with 6 points below it, so the message
        // area starts at 30.2. At a height of 200 and font size 9, h is 163.8 and the message
        // starts at 30.2 + (163.8 - 11.7) / 2 = 106.25.
        h = std::max(h - 24.2f, 1.0f);
        top = 30.2f;
    }
    const float f = read_font_size(root);
    const std::string message = std::string(placeholder_label(type->name)) + " (not supported yet)";
    push_text_item(out, {6, top + std::max((h - 1.3f * f) / 2, 0.0f), w, 1.3f * f}, truncate_label(message, w, f), f,
                   doc::TextAlign::Center, false);
}

}  // namespace

// Returns none when there is no supported group or the group has no series; past those checks the
// first series can be used freely. The steps below depend on their order, as points, labels,
// shares and formats build on one another.
std::optional<ChartPartContext> read_chart_render_context(const XmlElement& root, std::span<const doc::Rgb> colors) {
    const XmlElement* chart = xml_find_child(root, "c:chart");
    const XmlElement* plot = child(chart, "c:plotArea");
    const XmlElement* group = plot ? drawable_group(*plot) : nullptr;
    if (!group) return std::nullopt;
    ChartPartContext out;
    ChartRenderContext& ctx = out.context;
    ctx.kind = chart_group_kind(group->name);
    if (const XmlElement* d = xml_find_child(root, "c:date1904")) {
        const auto v = xml_attr(*d, "val");
        // The element without a value means on.
        ctx.date1904 = !v || is_true_text(*v);
    }
    ctx.series = read_chart_series(*group, ctx.kind == ChartGroupKind::Scatter, colors);
    if (ctx.series.empty()) return std::nullopt;
    ctx.categories = read_categories(*group, ctx.date1904);

    size_t longest = 0;
    for (const ChartSeriesData& s : ctx.series) longest = std::max(longest, s.values.size());
    size_t points = std::max(longest, ctx.categories.size());
    if (ctx.kind == ChartGroupKind::Radar) points = std::min(points, kMaxRadarPoints);
    // Pie and doughnut charts count points by their first series, so longer later ones do not add
    // slices.
    if (ctx.kind == ChartGroupKind::Pie || ctx.kind == ChartGroupKind::Doughnut)
        points = std::max(ctx.series.front().values.size(), ctx.categories.size());
    ctx.point_count = points;
    // Keeps series times points within the group limit by dropping the last series. At least one
    // is kept, even if it exceeds the limit alone.
    if (points > 0) ctx.series.resize(std::min(ctx.series.size(), std::max<size_t>(1, kChartMaxGroupPoints / points)));
    if (ctx.kind == ChartGroupKind::Radar) ctx.series.resize(std::min(ctx.series.size(), kMaxRadarSeries));
    // Pads with empty labels, or cuts them when the radar cap applies, so there is one label for
    // each point.
    ctx.categories.resize(points);

    if (ctx.kind == ChartGroupKind::Bar || ctx.kind == ChartGroupKind::Line || ctx.kind == ChartGroupKind::Area) {
        const auto g = val_of(xml_find_child(*group, "c:grouping"));
        // Plain grouping is 0, stacked 1 and percent stacked 2; the axis and drawing code test
        // these numbers.
        ctx.grouping = g == "percentStacked" ? 2 : g == "stacked" ? 1 : 0;
    }

    const std::optional<bool> labels = read_show_values(xml_find_child(*group, "c:dLbls"));
    for (ChartSeriesData& s : ctx.series) {
        // A series's own setting wins, and the group's fills in just where the series has none.
        if (!s.show_values) s.show_values = labels;
        // Short series are padded with gaps. Longer ones are not cut, so loops over points still
        // have to check the size of each series.
        if (s.values.size() < points) s.values.resize(points);
        if (s.x_values.size() < points) s.x_values.resize(points);
        // Must happen before the percent step below, or labels would show shares such as 0.75
        // instead of the original 30.
        if (s.show_values == true) s.label_values = s.values;
    }
    if (ctx.grouping == 2)
        for (size_t i = 0; i < points; ++i) {
            // Shares are taken of the sum of magnitudes and keep their sign: 30 and -10 become
            // 0.75 and -0.25. A category that sums to zero gets zeros instead of a division by
            // zero.
            double sum = 0;
            for (const ChartSeriesData& s : ctx.series)
                if (i < s.values.size() && s.values[i]) sum += std::fabs(*s.values[i]);
            for (ChartSeriesData& s : ctx.series)
                if (i < s.values.size() && s.values[i]) s.values[i] = sum > 0 ? *s.values[i] / sum : 0.0;
        }

    // Needs the chart kind set above, and must come before the value format, which looks at the
    // axis's own code.
    read_axes(*plot, ctx);
    if (ctx.grouping == 2) {
        ctx.value_format = "0%";
    } else if (ctx.value_axis.format_code) {
        ctx.value_format = *ctx.value_axis.format_code;
    } else {
        ctx.value_format = std::string(default_number_format);
        for (const ChartSeriesData& s : ctx.series)
            if (s.value_format) {
                ctx.value_format = *s.value_format;
                break;
            }
    }
    ctx.radar_filled = val_of(xml_find_child(*group, "c:radarStyle")) == "filled";
    const auto vary = val_of(xml_find_child(*group, "c:varyColors"));
    // Pie and doughnut slices vary in colour unless the part turns it off; other kinds never do
    // here.
    ctx.vary_colors = (ctx.kind == ChartGroupKind::Pie || ctx.kind == ChartGroupKind::Doughnut) && !(vary && !is_true_text(*vary));
    if (ctx.vary_colors) {
        // The test for zero points keeps the unsigned subtraction from wrapping round.
        ctx.max_color_index = static_cast<uint32_t>(std::min<uint64_t>(points == 0 ? 0 : points - 1, UINT32_MAX));
    } else {
        for (const ChartSeriesData& s : ctx.series) ctx.max_color_index = std::max(ctx.max_color_index, s.index);
    }
    ctx.sideways = ctx.kind == ChartGroupKind::Bar && val_of(xml_find_child(*group, "c:barDir")) == "bar";
    ctx.gap_width = static_cast<float>(group_number(*group, "c:gapWidth", 0, 500, 150)) / 100;
    // Percentages become fractions. Stacked groups default to full overlap, which draw_bars needs
    // to put the pieces of a stack in one column.
    ctx.overlap = static_cast<float>(group_number(*group, "c:overlap", -100, 100, ctx.grouping != 0 ? 100 : 0)) / 100;
    ctx.hole_size = static_cast<float>(group_number(*group, "c:holeSize", 10, 90, 50)) / 100;
    ctx.first_slice_angle = static_cast<double>(group_number(*group, "c:firstSliceAng", 0, 360, 0));
    ctx.title = read_chart_title_text(*chart, &ctx.series.front(), ctx.series.size());
    for (size_t k = 0; k < ctx.palette.size(); ++k) ctx.palette[k] = chart_scheme_color(colors, 4 + k);
    ctx.base_color = colors.empty() ? doc::Rgb{} : colors.front();
    ctx.style = read_style(root);
    ctx.legend_position = read_legend_position(chart);
    ctx.font_size = read_font_size(root);
    if (const XmlElement* ln = child(xml_find_child(*plot, "c:spPr"), "a:ln")) ctx.plot_border = read_first_fill(*ln, colors);
    out.formatting = read_chart_formatting(root);
    return out;
}

ChartItems read_chart_part(const XmlElement& root, std::span<const doc::Rgb> colors, float width, float height,
                           uint64_t budget) {
    ChartItems out;
    out.budget = budget;
    // The negated comparisons sit next to the finite checks so that zero, negative and NaN sizes
    // all give an empty drawing.
    if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0) || !(height > 0)) return out;
    const XmlElement* chart = xml_find_child(root, "c:chart");
    const XmlElement* plot = child(chart, "c:plotArea");
    if (!plot || !first_element_child(*plot)) return out;
    // A chart of an unsupported type gets the placeholder, whereas a supported one without series
    // gives an empty drawing further down.
    if (!drawable_group(*plot)) {
        draw_placeholder(out, root, *chart, *plot, colors, width, height);
        return out;
    }
    const std::optional<ChartPartContext> read = read_chart_render_context(root, colors);
    if (!read) return out;
    const ChartRenderContext& ctx = read->context;
    const doc::ChartAreaFormat& area = read->formatting.chart;
    // A fill or effect set on the chart area replaces the default background.
    if (area.fill || area.effects != doc::ShapeEffects{}) draw_area_format(out, area, {0, 0, width, height});
    else draw_chart_background(out, root, colors, width, height);
    const doc::Quad plot_rect = draw_chart_frame(out, ctx, read->formatting, width, height);
    // Remembers where the plot contents begin, as an index because the list may reallocate while
    // it grows.
    const size_t contents = out.items.size();
    switch (ctx.kind) {
    case ChartGroupKind::Pie:
    case ChartGroupKind::Doughnut:
    case ChartGroupKind::Radar: draw_radial_chart(out, ctx, plot_rect); break;
    default: draw_cartesian_chart(out, ctx, plot_rect); break;
    }
    // The area's text settings are applied to the plot contents alone; the frame's items are left
    // out, as draw_chart_frame is given the formatting itself.
    if (area.text_color || area.font_size)
        place_element_items(std::span(out.items).subspan(contents), area, std::nullopt);
    return out;
}

std::optional<std::vector<doc::GraphicItem>> chart_spec_to_graphic(const doc::ChartSpec& spec,
                                                                   std::span<const doc::Rgb> colors, float width,
                                                                   float height, uint64_t budget) {
    const std::string part = write_chart_part(spec);
    const auto root = read_xml_limited(part);
    // XML that cannot be read back gives an empty drawing, not none, so a caller can tell it from
    // a budget that ran out.
    if (!root) return std::vector<doc::GraphicItem>{};
    ChartItems drawn = read_chart_part(*root, colors, width, height, budget);
    // A partly drawn chart is discarded here, while read_chart_part hands back the items it has
    // along with the exhausted flag.
    if (drawn.exhausted) return std::nullopt;
    return std::move(drawn.items);
}

}  // namespace tressel::docx
