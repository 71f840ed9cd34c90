/*
 * Turns the c:ser elements of one chart group into records that can be drawn without going back to
 * the XML. read_chart_series walks the group and reads the numbers of each series through
 * read_number_cache and read_cache_points, then its colours, labels and line settings, and last
 * fills what the series leaves open from the style of the group. A point budget is carried from
 * series to series, so early ones can leave later ones with fewer points or none.
 */
#include "docx/read/chart/series.h"

#include <algorithm>
#include <utility>

#include "docx/read/chart/chart_values.h"
#include "docx/read/chart/formatting_reader.h"
#include "docx/read/color_services.h"
#include "docx/record_ops.h"
#include "docx/values.h"

namespace tressel::docx {

using chart_values::child;
using chart_values::val_of;

ChartGroupKind chart_group_kind(std::string_view name) {
    constexpr std::pair<std::string_view, ChartGroupKind> kGroups[] = {
        {"c:barChart", ChartGroupKind::Bar},         {"c:lineChart", ChartGroupKind::Line},
        {"c:areaChart", ChartGroupKind::Area},       {"c:pieChart", ChartGroupKind::Pie},
        {"c:doughnutChart", ChartGroupKind::Doughnut}, {"c:scatterChart", ChartGroupKind::Scatter},
        {"c:radarChart", ChartGroupKind::Radar},
    };
    for (const auto& [element, kind] : kGroups)
        if (name == element) return kind;
    return ChartGroupKind::Unsupported;
}

bool is_true_text(std::string_view text) {
    const std::string_view t = trim_unicode_space(text);
    return t == "true" || t == "1";
}

std::vector<std::optional<std::string>> read_cache_points(const XmlList<XmlNode>& children, size_t limit) {
    size_t count = 0;
    for (const XmlNode& n : children) {
        const XmlElement* e = n.element();
        if (!e || e->name != "c:ptCount") continue;
        // A zero, negative or unreadable count leaves the list empty, and the c:pt entries below
        // can still extend it. Only the first c:ptCount is looked at.
        if (const auto v = val_of(e))
            if (const auto k = parse_xml_int(*v); k && *k > 0) count = std::min(static_cast<uint64_t>(*k), uint64_t{limit});
        break;
    }
    std::vector<std::optional<std::string>> points(count);
    for (const XmlNode& n : children) {
        const XmlElement* pt = n.element();
        if (!pt || pt->name != "c:pt") continue;
        const auto idx_text = xml_attr(*pt, "idx");
        const auto idx = idx_text ? parse_xml_int(*idx_text) : std::nullopt;
        // A negative index, taken as unsigned, is past any limit.
        if (!idx || static_cast<uint64_t>(*idx) >= limit) continue;
        const auto i = static_cast<size_t>(*idx);
        // With a count of 3 and a point at index 5 the list grows to six entries, and those
        // without a c:pt of their own stay gaps.
        if (i >= points.size()) points.resize(i + 1);
        const XmlElement* v = xml_find_child(*pt, "c:v");
        // When an index occurs twice the later point wins, even if it has no c:v and so makes the
        // entry a gap again.
        points[i] = v ? std::optional<std::string>(xml_direct_text(*v)) : std::nullopt;
    }
    return points;
}

NumberCache read_number_cache(const XmlElement* element, size_t limit) {
    NumberCache out;
    if (!element) return out;
    const XmlElement* cache = xml_find_descendant(*element, "c:numCache");
    if (!cache) cache = xml_find_descendant(*element, "c:numLit");
    if (!cache) return out;
    if (const XmlElement* f = xml_find_child(*cache, "c:formatCode"))
        if (std::string code = xml_direct_text(*f); !code.empty()) out.format_code = std::move(code);
    const auto points = read_cache_points(cache->children, limit);
    out.values.reserve(points.size());
    for (const auto& p : points)
        out.values.push_back(p ? chart_values::finite_f64(trim_unicode_space(*p)) : std::nullopt);
    return out;
}

std::optional<bool> read_show_values(const XmlElement* dlbls) {
    if (!dlbls) return std::nullopt;
    // A true c:delete beats c:showVal, while a false one says nothing and leaves the decision to
    // c:showVal.
    if (const auto v = val_of(xml_find_child(*dlbls, "c:delete")); v && is_true_text(*v)) return false;
    if (const XmlElement* show = xml_find_child(*dlbls, "c:showVal")) {
        const auto v = xml_attr(*show, "val");
        // A c:showVal without a `val` attribute counts as true.
        return !v || is_true_text(*v);
    }
    return std::nullopt;
}

namespace {

bool is_one_of(std::string_view s, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), s) != names.end();
}

std::string series_name(const XmlElement& ser) {
    const XmlElement* tx = xml_find_child(ser, "c:tx");
    const XmlElement* v = tx ? xml_find_descendant(*tx, "c:v") : nullptr;
    if (!v) return {};
    const std::string text = xml_direct_text(*v);
    // The trimmed view points into `text`, so it is copied into a string of its own before `text`
    // goes out of scope.
    return std::string(first_chars(trim_unicode_space(text), kChartMaxNameChars));
}

}  // namespace

std::vector<ChartSeriesData> read_chart_series(const XmlElement& group, bool is_scatter,
                                               std::span<const doc::Rgb> theme_colors) {
    std::vector<ChartSeriesData> out;
    std::string_view scatter_style = "marker";
    if (is_scatter)
        if (const auto v = val_of(xml_find_child(group, "c:scatterStyle"))) scatter_style = *v;
    const bool radar = !is_scatter && group.name == "c:radarChart";
    const auto radar_style = val_of(child(&group, "c:radarStyle"));

    size_t budget = kChartMaxGroupPoints;
    for (const XmlNode& n : group.children) {
        if (out.size() >= kChartMaxGroupSeries) break;
        const XmlElement* ser = n.element();
        if (!ser || ser->name != "c:ser") continue;
        // Ten series of 10,000 points use up the budget of 100,000; the limit is then 0 and
        // further series are still returned, but without values.
        const size_t limit = std::min(budget, kChartMaxSeriesPoints);
        ChartSeriesData s;
        s.name = series_name(*ser);

        const XmlElement* sp = xml_find_child(*ser, "c:spPr");
        const XmlElement* ln = child(sp, "a:ln");
        const XmlElement* marker = xml_find_child(*ser, "c:marker");
        const XmlElement* marker_sp = child(marker, "c:spPr");
        // The first source that yields a colour wins: the fill of the series, then its line, then
        // its marker.
        if (sp) s.color = read_first_fill(*sp, theme_colors);
        if (!s.color && ln) s.color = read_first_fill(*ln, theme_colors);
        if (!s.color && marker_sp) s.color = read_first_fill(*marker_sp, theme_colors);
        // The width is in EMU, 12,700 to the point, so 28,575 is 2.25 points. An unreadable width
        // keeps the default of the record.
        if (const auto w = ln ? xml_attr(*ln, "w") : std::nullopt)
            if (const auto pt = parse_length_pt(*w, 12'700.0f)) s.line_width = std::clamp(*pt, 0.0f, 20.0f);
        s.line_visible = !(ln && xml_find_child(*ln, "a:noFill"));

        NumberCache values = read_number_cache(xml_find_child(*ser, is_scatter ? "c:yVal" : "c:val"), limit);
        s.values = std::move(values.values);
        s.value_format = std::move(values.format_code);
        if (is_scatter) {
            NumberCache x = read_number_cache(xml_find_child(*ser, "c:xVal"), limit);
            s.x_format = std::move(x.format_code);
            // X values without a single number, such as category texts, are replaced by the
            // positions 1, 2, 3 and so on. One readable number is enough to keep the list as it
            // is, gaps included.
            if (std::any_of(x.values.begin(), x.values.end(), [](const auto& v) { return v.has_value(); })) {
                s.x_values = std::move(x.values);
            } else {
                s.x_values.reserve(s.values.size());
                for (size_t i = 0; i < s.values.size(); ++i) s.x_values.push_back(static_cast<double>(i + 1));
            }
        }

        s.point_colors.assign(s.values.size(), std::nullopt);
        for (const XmlNode& d : ser->children) {
            const XmlElement* dpt = d.element();
            if (!dpt || dpt->name != "c:dPt") continue;
            const auto idx_text = val_of(xml_find_child(*dpt, "c:idx"));
            const auto idx = idx_text ? parse_xml_int(*idx_text) : std::nullopt;
            // The point colours run parallel to the values, so an index past the values is dropped
            // rather than growing the list.
            if (!idx || *idx < 0 || static_cast<uint64_t>(*idx) >= s.values.size()) continue;
            const XmlElement* dsp = xml_find_child(*dpt, "c:spPr");
            s.point_colors[static_cast<size_t>(*idx)] = dsp ? read_first_fill(*dsp, theme_colors) : std::nullopt;
        }

        s.show_values = read_show_values(xml_find_child(*ser, "c:dLbls"));
        const auto symbol = val_of(child(marker, "c:symbol"));
        s.markers = symbol ? *symbol != "none" : is_scatter && !s.line_visible;
        const XmlElement* smooth = xml_find_child(*ser, "c:smooth");
        if (const auto v = val_of(smooth)) s.smooth = is_true_text(*v);
        s.format = read_chart_area_format(ser);
        const auto index = chart_values::decimal_u32(val_of(xml_find_child(*ser, "c:idx")).value_or(""));
        // Without a readable c:idx the position among the series read so far serves as the colour
        // index.
        s.index = index ? *index : static_cast<uint32_t>(out.size());

        // The scatter style of the group decides only what the series does not state itself: lines
        // when it has no a:ln, markers when it has no symbol, smoothing when it has no c:smooth.
        // This must come after those elements are read, since it replaces the provisional values
        // set above.
        if (is_scatter) {
            if (!ln) s.line_visible = !is_one_of(scatter_style, {"none", "marker"});
            if (!symbol) s.markers = is_one_of(scatter_style, {"smoothMarker", "lineMarker", "marker"});
            if (!smooth) s.smooth = is_one_of(scatter_style, {"smoothMarker", "smooth"});
        } else if (radar && !symbol) {
            s.markers = radar_style && *radar_style == "marker";
        }

        // The longer of the two lists is charged, so a scatter series cannot get its X values for
        // free.
        budget -= std::min(budget, std::max(s.values.size(), s.x_values.size()));
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace tressel::docx
