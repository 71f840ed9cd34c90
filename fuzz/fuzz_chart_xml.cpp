// Chart parts: the reader on arbitrary input, checking the model's promises
// (value lists within the index clamp, the whole part within the storage
// budget, missing points ascending and counted, titles never empty, colours
// of 24 bits), then every chart drawn into a fixed box: no NaN or infinity
// in the text, and the text bounded by what the part stores and its size.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ooxml_chart/parser.h"
#include "ooxml_chart/renderer/chart_svg.h"

using namespace drel::ooxml_chart;

static void check(bool ok) {
    if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    auto chart = parse_ooxml_chart(xml);
    if (!chart) return 0;
    check(!chart->series.empty() || chart->title);
    for (const auto* t : {&chart->title, &chart->category_axis_title, &chart->value_axis_title})
        check(!*t || !(*t)->empty());
    uint64_t stored = chart->categories.size() + chart->series.size();
    check(chart->categories.size() <= kMaxChartPointIndex + 1);
    bool secondary = false;
    for (const auto& s : chart->series) {
        for (const auto* list : {&s.values, &s.x_values, &s.bubble_sizes}) {
            check(list->size() <= kMaxChartPointIndex + 1);
            stored += list->size();
            for (double v : *list) check(v == v && v - v == 0);  // finite
        }
        check(std::is_sorted(s.missing_points.begin(), s.missing_points.end()));
        check(std::adjacent_find(s.missing_points.begin(), s.missing_points.end()) == s.missing_points.end());
        check(s.missing_points.empty() || s.missing_points.back() < s.values.size());
        for (uint32_t i : s.missing_points) check(s.values[i] == 0);
        check(!s.color || *s.color <= 0xFFFFFF);
        check(!s.format_code || !s.format_code->empty());
        secondary = secondary || s.on_secondary_axis;
    }
    check(stored <= kChartStorageBudget);
    check(secondary == chart->has_secondary_axis);
    check(chart->kind != OoxmlChartKind::Scatter || !chart->has_secondary_axis);
    check(chart->kind != OoxmlChartKind::Bubble || !chart->has_secondary_axis);

    const std::string svg = render_ooxml_chart_svg(*chart, 10, 20, 400, 300);
    // Numbers stand only inside tags (character data is the part's own text).
    std::string markup;
    bool in_tag = false;
    for (char c : svg) {
        if (c == '<') in_tag = true;
        if (in_tag) markup.push_back(c);
        if (c == '>') in_tag = false;
    }
    check(markup.find("NaN") == std::string::npos && markup.find("inf") == std::string::npos);
    check(svg.size() <= 256 * stored + 12 * size + 4096);
    return 0;
}
