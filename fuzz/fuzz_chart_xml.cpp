// Chart parts: the reader on arbitrary input, checking the model's promises
// (value lists within the index clamp, the whole part within the storage
// budget, missing points ascending and counted, titles never empty, colours
// of 24 bits).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ooxml_chart/parser.h"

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
    return 0;
}
