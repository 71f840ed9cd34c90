/*
 * Tells how wide a character is in a known font family. find_font_metrics picks a record for the
 * family and style through an index built on first use, and metrics_advance reads one character's
 * width from that record. half_em_space_widening combines the two to compare a font's space with
 * half an em. builtin_glyph_advance is a separate path that uses no record, just the coverage runs
 * of two families. An unknown family or character gives an empty result, which callers have to
 * handle.
 */
#include "renderer/font_metrics_data.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

namespace drel::text {
namespace {

using Alias = std::pair<std::string_view, std::string_view>;

// Matching is exact, spaces and case included, so each spelling of a family needs an entry of its
// own.
constexpr std::array kAliases = {
    Alias{"돋움", "Dotum"},
    Alias{"바탕", "Batang"},
    Alias{"굴림", "Gulim"},
    Alias{"궁서", "Gungsuh"},
    Alias{"바탕체", "BatangChe"},
    Alias{"굴림체", "GulimChe"},
    Alias{"돋움체", "DotumChe"},
    Alias{"궁서체", "GungsuhChe"},
    Alias{"D2 Coding", "D2Coding"},
    Alias{"HY태백B", "HYtbrB"},
    Alias{"HY동녘B", "HYdnkB"},
    Alias{"HY동녘M", "HYdnkM"},
    Alias{"HY수평선B", "HYsupB"},
    Alias{"HY수평선M", "HYsupM"},
    Alias{"HY울릉도B", "HYwulB"},
    Alias{"HY울릉도M", "HYwulM"},
    Alias{"한컴돋움", "HCR Dotum"},
    Alias{"함초롬돋움", "HCR Dotum"},
    Alias{"한컴바탕", "HCR Batang"},
    Alias{"함초롬바탕", "HCR Batang"},
    Alias{"나눔고딕", "NanumGothic"},
    Alias{"나눔명조", "NanumMyeongjo"},
    Alias{"나눔고딕 ExtraBold", "NanumGothicExtraBold"},
    Alias{"나눔명조 ExtraBold", "NanumMyeongjoExtraBold"},
    Alias{"NanumGothic ExtraBold", "NanumGothicExtraBold"},
    Alias{"NanumMyeongjo ExtraBold", "NanumMyeongjoExtraBold"},
    Alias{"고운바탕", "Gowun Batang"},
    Alias{"고운돋움", "Gowun Dodum"},
    Alias{"맑은 고딕", "Malgun Gothic"},
    Alias{"프리텐다드", "Pretendard"},
    Alias{"HY각헤드라인M", "HYHeadLine-Medium"},
    Alias{"HY중고딕", "HYGothic-Medium"},
    Alias{"HY견고딕", "HYGothic-Extra"},
    Alias{"HY견명조", "HYMyeongJo-Extra"},
    Alias{"HY신명조", "HYSinMyeongJo-Medium"},
    Alias{"HY그래픽", "HYGraphic-Medium"},
    Alias{"HY그래픽M", "HYGraphic-Medium"},
    Alias{"HY헤드라인M", "HYHeadLine-Medium"},
    Alias{"HY궁서", "HYGungSo-Bold"},
    Alias{"HY궁서B", "HYGungSo-Bold"},
    Alias{"HY엽서L", "HYPost-Light"},
    Alias{"HY엽서M", "HYPost-Medium"},
};

// Records of one family are contiguous; this maps a family to its span.
const std::unordered_map<std::string_view, std::span<const FontMetrics>>& family_index() {
    static const auto index = [] {
        std::unordered_map<std::string_view, std::span<const FontMetrics>> map;
        const auto records = detail::font_metrics_records();
        size_t i = 0;
        while (i < records.size()) {
            size_t j = i + 1;
            while (j < records.size() && records[j].name == records[i].name) ++j;
            // emplace keeps the first span for a key. If a family's records were split into two
            // runs, the second would be dropped silently, so they have to stay together.
            map.emplace(records[i].name, records.subspan(i, j - i));
            i = j;
        }
        // Aliases resolve through the same map.
        for (const auto& [from, to] : kAliases)
            if (auto it = map.find(to); it != map.end()) map.emplace(from, it->second);
        return map;
    }();
    return index;
}

}  // namespace

// Gives the target name even if no records exist for it, whereas the index takes in an alias only
// when its target has some. An unlisted name comes back as the caller's own view.
std::string_view font_family_alias(std::string_view family) {
    for (const auto& [from, to] : kAliases)
        if (from == family) return to;
    return family;
}

// Prefers the exact style, then the upright record of the same weight, then the family's first
// record. With only regular and bold records, bold italic gives the bold one. The result can thus
// differ from the style asked for; it is null only when the index lacks the family.
const FontMetrics* find_font_metrics(std::string_view family, bool bold, bool italic) {
    const auto& index = family_index();
    const auto found = index.find(family);
    if (found == index.end()) return nullptr;
    const auto records = found->second;
    const uint8_t b = bold ? 1 : 0;
    const uint8_t it = italic ? 1 : 0;
    const FontMetrics* same_weight_upright = nullptr;
    const FontMetrics* any = nullptr;
    for (const FontMetrics& r : records) {
        if (r.bold == b && r.italic == it) return &r;
        if (!same_weight_upright && r.bold == b && r.italic == 0) same_weight_upright = &r;
        if (!any) any = &r;
    }
    return same_weight_upright ? same_weight_upright : any;
}

std::optional<uint16_t> metrics_advance(const FontMetrics& record, char32_t c) {
    if (c >= 0xAC00 && c <= 0xD7A3) {
        const HangulMetrics* h = record.hangul;
        // Without Hangul data a syllable has no width, and the ranges below are not tried.
        if (!h) return std::nullopt;
        const uint32_t s = c - 0xAC00;
        // Unicode orders the syllables by lead, vowel and final, with 21 vowels and 28 finals,
        // hence 588 per lead. For 한, U+D55C, s is 10588, which gives lead 18, vowel 0 and final 4.
        const uint32_t i = s / 588, m = (s % 588) / 28, f = s % 28;
        // Syllables of the same classes share one width. With 3 medial and 2 final classes, the
        // classes 1, 2 and 1 give (1 * 3 + 2) * 2 + 1 = 11.
        const uint64_t idx =
            (uint64_t{h->initial_class[i]} * h->medial_classes + h->medial_class[m]) * h->final_classes +
            h->final_class[f];
        if (idx >= h->advance_count) return std::nullopt;
        return h->advances[idx];
    }
    for (const MetricsRange& r : record.ranges) {
        if (c >= r.first && c <= r.last) {
            // Zero stands for no width, and it ends the search even if a later range also covers
            // c.
            const uint16_t a = r.advances[c - r.first];
            if (a == 0) return std::nullopt;
            return a;
        }
    }
    return std::nullopt;
}

// Compares the caller's family because a record found through measured_family carries the other
// name: "Liberation Serif" is looked up as "Times New Roman".
bool measures_own_space(const FontMetrics& record, std::string_view family) {
    return record.name.starts_with("Noto ") || family == "Carlito" || family == "Caladea" ||
           family == "Liberation Serif" || family == "Liberation Sans";
}

std::string_view measured_family(std::string_view family) {
    if (family == "Liberation Serif") return "Times New Roman";
    if (family == "Liberation Sans") return "Arial";
    return family;
}

// The result is a share of the em: a space of 300 in 1000 units gives 0.2, and one of 600 gives
// -0.1, so callers must expect negative values.
std::optional<double> half_em_space_widening(std::string_view family, bool bold, bool italic) {
    const FontMetrics* record = find_font_metrics(measured_family(family), bold, italic);
    if (!record || record->units_per_em == 0 || measures_own_space(*record, family)) return std::nullopt;
    const std::optional<uint16_t> own = metrics_advance(*record, U' ');
    if (!own) return std::nullopt;
    return 0.5 - static_cast<double>(*own) / record->units_per_em;
}

std::optional<BuiltinAdvance> builtin_glyph_advance(std::string_view family, bool bold, bool italic,
                                                    char32_t c) {
    if (italic) return std::nullopt;
    bool dotum;
    // Aliases are not resolved here; another spelling has to go through font_family_alias first.
    if (family == "HCR Dotum")
        dotum = true;
    else if (family == "HCR Batang")
        dotum = false;
    else
        return std::nullopt;
    const auto runs = detail::coverage_runs(dotum, bold);
    // Finds the first run ending at or after c, which needs runs in ascending order without
    // overlap. With runs 32 to 126 and 160 to 255, 130 lands on the second, and the test of its
    // start turns it away.
    const auto it = std::lower_bound(runs.begin(), runs.end(), static_cast<uint32_t>(c),
                                     [](const CoverageRun& r, uint32_t v) { return r.last < v; });
    if (it == runs.end() || it->first > c) return std::nullopt;
    return BuiltinAdvance{it->advance, 1000};
}

}  // namespace drel::text
