/*
 * Extracts a chart's title text and computes the colours of series without one of their own. The
 * title is read from the element tree, with the single series' name prepared beforehand as the
 * substitute. For colours, the style number selects one of eight columns, and the column either
 * picks an accent directly or sends a colour and a factor through the shading function.
 */
#include "docx/read/chart/title_colors.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "docx/read/chart/chart_values.h"
#include "docx/record_ops.h"
#include "docx/values.h"

namespace tressel::docx {

namespace {

// An "a:t" gives its direct text and is not descended into. Text nested below the depth limit is
// dropped without an error.
void collect_rich_text_at(const XmlElement& e, std::string& out, size_t level) {
    if (level > kXmlMaxWalkDepth) return;
    for (const XmlNode& n : e.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "a:t") out += xml_direct_text(*c);
        else collect_rich_text_at(*c, out, level + 1);
    }
}

}  // namespace

void collect_rich_text(const XmlElement& e, std::string& out) { collect_rich_text_at(e, out, 0); }

std::optional<std::string> read_chart_title_text(const XmlElement& chart, const ChartSeriesData* first_series,
                                                 size_t series_count) {
    std::optional<std::string> automatic;
    const auto deleted = chart_values::val_of(xml_find_child(chart, "c:autoTitleDeleted"));
    if (series_count == 1 && first_series && !(deleted && is_true_text(*deleted)) && !first_series->name.empty())
        automatic = first_series->name;
    const XmlElement* title = xml_find_child(chart, "c:title");
    if (!title) return std::nullopt;
    const XmlElement* tx = xml_find_child(*title, "c:tx");
    if (!tx) return automatic;
    std::string text;
    if (const XmlElement* rich = xml_find_child(*tx, "c:rich")) collect_rich_text(*rich, text);
    else if (const XmlElement* v = xml_find_descendant(*tx, "c:v")) text = xml_direct_text(*v);
    const std::string_view cut = first_chars(trim_unicode_space(text), kChartMaxNameChars);
    // A title of nothing but white space is empty after trimming and gives way to the automatic
    // one.
    if (cut.empty()) return automatic;
    return std::string(cut);
}

doc::Rgb shade_color(doc::Rgb c, double t) {
    t = std::isnan(t) ? 0.0 : std::clamp(t, -1.0, 1.0);
    const auto shade = [t](uint8_t channel) {
        const double v = channel;
        // For a channel of 200, t = -0.5 gives 100, and t = 0.5 gives 227.5, rounded to 228.
        const double r = t < 0 ? v * (1 + t) : v + (255 - v) * t;
        return static_cast<uint8_t>(std::clamp(std::round(r), 0.0, 255.0));
    };
    return {shade(c.r), shade(c.g), shade(c.b)};
}

doc::Rgb series_color(const ChartRenderContext& ctx, uint32_t index) {
    // Styles repeat every eight: 1, 9 and 41 all give column 0, and 2 gives column 1. Style 0 is
    // treated like style 1.
    const unsigned column = ctx.style == 0 ? 0u : static_cast<unsigned>(ctx.style - 1) & 7u;
    const auto accent = [&](size_t k) { return k < ctx.palette.size() ? ctx.palette[k] : doc::Rgb{}; };
    if (column == 1) return accent(index % 6);
    if (column == 0) {
        const bool dark = ctx.style == 41;
        const std::array<double, 6> shades = {dark ? 0.05 : 0.885, 0.55, 0.78, dark ? 0.15 : 0.925, 0.7, 0.3};
        return shade_color(ctx.base_color, shades[index % 6]);
    }
    // 1 is added in floating point: the largest index does not wrap to zero.
    const double g = std::min(static_cast<double>(index) / (static_cast<double>(ctx.max_color_index) + 1.0), 1.0);
    // Columns 2 to 7 use accents 0 to 5. With a largest index of 3, indices 0 to 3 give factors of
    // -0.7, -0.35, 0 and 0.35.
    return shade_color(accent(column - 2), g * 1.4 - 0.7);
}

}  // namespace tressel::docx
