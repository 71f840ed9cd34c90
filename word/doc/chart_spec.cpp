/*
 * Sorts chart kinds into families by number, parses values given as text, and brings a chart
 * description within its limits. sanitize_chart_spec is the main path and edits the spec in place:
 * first the options, which depend on the kind, then the formatting, then the sizes of categories
 * and series, and last the title. Formatting is normalized before it is validated, and formatting
 * that fails is replaced as a whole.
 */
#include "doc/chart_spec.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/utf.h"
#include "docx/smart_art/visible_chars.h"

namespace tressel::doc {

namespace {

// The kind tests below compare this number, so their ranges and bit masks must change together
// with the order of ChartKind.
unsigned code(ChartKind k) { return static_cast<unsigned>(k); }

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }
bool is_noncharacter(char32_t c) { return c == 0xFFFE || c == 0xFFFF; }

// The first n characters of the text with the given characters as spaces.
template <class Replace>
void take_chars(std::string_view text, size_t n, std::string& out, Replace replace) {
    // n counts code points, not bytes, and a replaced character still counts. The result is
    // appended to what out already holds.
    size_t pos = 0;
    for (size_t taken = 0; taken < n && pos < text.size(); ++taken) {
        const char32_t c = drel::base::decode_utf8(text, pos);
        drel::base::append_utf8(out, replace(c) ? U' ' : c);
    }
}

// The first n characters of the text (a code-point boundary).
std::string_view first_chars(std::string_view text, size_t n) {
    return text.substr(0, drel::base::utf8_offset_of_char(text, n));
}

std::string_view trim_end(std::string_view s) {
    const std::string_view t = drel::base::trim_unicode_white_space(s);
    // The trimmed view starts at or after s's start; keep the start.
    return s.substr(0, static_cast<size_t>(t.data() - s.data()) + t.size());
}

bool is_default(const ChartAreaFormat& f) { return f == ChartAreaFormat{}; }

void normalize_area(ChartAreaFormat& f) {
    if (f.fill && f.gradient_end && !f.gradient_angle) f.gradient_angle = 90.0f;
    if (f.line && !f.line_width) f.line_width = 1.0f;
}

// Only Unicode White_Space (after the control characters are gone).
bool only_white_space(std::string_view s) { return drel::base::trim_unicode_white_space(s).empty(); }

std::string drop_noncharacters(std::string_view text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = drel::base::decode_utf8(text, pos);
        if (!is_noncharacter(c)) drel::base::append_utf8(out, c);
    }
    return out;
}

}  // namespace

bool is_bar_chart(ChartKind k) { return code(k) <= 5; }
bool is_pie_chart(ChartKind k) { return k == ChartKind::Pie || k == ChartKind::Doughnut; }
bool is_scatter_chart(ChartKind k) { return k == ChartKind::Scatter || (code(k) >= 18 && code(k) <= 21); }
// Bit k of the mask stands for kind k: 0x10492 has bits 1, 4, 7, 10 and 16 set. Kind 4 shifts bit
// 4 down to the lowest place and gives true.
bool is_stacked_chart(ChartKind k) { return (0x10492u >> code(k)) & 1u; }
// Bits 2, 5, 8, 11 and 17, each one above a stacked kind, so no kind is in both masks.
bool is_percent_stacked_chart(ChartKind k) { return (0x20924u >> code(k)) & 1u; }
bool is_line_chart(ChartKind k) {
    const unsigned c = code(k);
    return (c >= 6 && c <= 8) || (c >= 15 && c <= 17);
}
bool is_area_chart(ChartKind k) { return code(k) >= 9 && code(k) <= 11; }
bool is_radar_chart(ChartKind k) { return code(k) >= 22 && code(k) <= 24; }
int16_t default_chart_overlap(ChartKind k) { return is_stacked_chart(k) || is_percent_stacked_chart(k) ? 100 : 0; }

void take_chars_replacing_controls(std::string_view text, size_t n, std::string& out) {
    take_chars(text, n, out, is_control);
}

std::string clean_chart_text(std::string_view text) {
    // The non-characters cannot stand in XML: a text holding one could be
    // neither written into the workbook nor read back from the part.
    std::string taken;
    // Controls become spaces before the trim, so those at the ends go with it: a tab, "Sales" and
    // a line feed give "Sales".
    take_chars(text, 1'020, taken, [](char32_t c) { return is_control(c) || is_noncharacter(c); });
    const std::string_view trimmed = drel::base::trim_unicode_white_space(taken);
    // The cut to kChartMaxText can leave a space at the new end, hence the second trim.
    return std::string(trim_end(first_chars(trimmed, kChartMaxText)));
}

void normalize_chart_formatting(ChartFormatting& f) {
    if (f.title.layout) {
        (*f.title.layout)[2] = 1.0f;
        (*f.title.layout)[3] = 0.1f;
    }
    for (ChartAreaFormat* a : {&f.chart, &f.plot, &f.title, &f.legend}) normalize_area(*a);
    // Only default entries at the end are dropped below, so the others keep their index: A,
    // default, B, default becomes A, default, B.
    for (ChartAreaFormat& a : f.series) normalize_area(a);
    while (!f.series.empty() && is_default(f.series.back())) f.series.pop_back();
}

bool chart_formatting_is_valid(const ChartFormatting& f) {
    if (f.style && (*f.style < 1 || *f.style > 48)) return false;
    if (f.chart.layout || f.chart.overlay) return false;
    if (f.plot.text_color || f.plot.font_size || f.plot.overlay) return false;
    if (f.series.size() > kChartMaxSeries) return false;
    for (const ChartAreaFormat& s : f.series)
        if (s.text_color || s.font_size || s.layout || s.overlay || !is_valid_chart_area_format(s)) return false;
    for (const ChartAreaFormat* a : {&f.chart, &f.plot, &f.title, &f.legend})
        if (!is_valid_chart_area_format(*a)) return false;
    return true;
}

// failed is only ever set, so the caller must clear it first. The first bad text ends the parse,
// and the values before it are returned, fewer than there are texts.
std::vector<std::optional<double>> parse_chart_values(std::span<const std::string> texts, bool& failed) {
    std::vector<std::optional<double>> out;
    out.reserve(texts.size());
    for (const std::string& t : texts) {
        if (t.empty()) {
            out.push_back(std::nullopt);
            continue;
        }
        // from_chars takes no leading '+'; the usual syntax allows one.
        const char* first = t.data();
        const char* last = t.data() + t.size();
        // "+5" is read from the 5; "+-5" and a lone "+" keep their plus, which from_chars then
        // refuses.
        if (*first == '+' && t.size() > 1 && first[1] != '-' && first[1] != '+') ++first;
        double v = 0;
        const auto r = std::from_chars(first, last, v, std::chars_format::general);
        // The whole text must be consumed, so "12x" fails. from_chars also accepts "inf" and
        // "nan", which the last test refuses.
        if (r.ec != std::errc{} || r.ptr != last || !std::isfinite(v)) {
            failed = true;
            return out;
        }
        out.push_back(v);
    }
    return out;
}

void sanitize_chart_spec(ChartSpec& spec) {
    const ChartKind kind = spec.kind;
    ChartOptions& o = spec.options;
    // An option that equals its default, or does not apply to the kind, is stored as absent. On a
    // bar chart a gap width of 900 becomes 500, and 150 is reset.
    if (o.gap_width) {
        const uint16_t incoming = *o.gap_width;
        o.gap_width = std::min<uint16_t>(incoming, 500);
        if (!is_bar_chart(kind) || incoming == 150) o.gap_width.reset();
    }
    if (o.overlap) {
        const auto clamped = static_cast<int16_t>(std::clamp<int>(*o.overlap, -100, 100));
        o.overlap = clamped;
        // The clamped value is compared: 250 on a stacked bar becomes 100, the default there, and
        // is dropped, while on a bar that is not stacked the 100 stays.
        if (!is_bar_chart(kind) || clamped == default_chart_overlap(kind)) o.overlap.reset();
    }
    if (o.hole_size) {
        const uint8_t incoming = *o.hole_size;
        o.hole_size = std::clamp<uint8_t>(incoming, 10, 90);
        if (kind != ChartKind::Doughnut || incoming == 50) o.hole_size.reset();
    }
    if (o.first_slice_angle) {
        const uint16_t incoming = *o.first_slice_angle;
        o.first_slice_angle = std::min<uint16_t>(incoming, 360);
        if (!is_pie_chart(kind) || incoming == 0) o.first_slice_angle.reset();
    }
    if (o.value_min && !std::isfinite(*o.value_min)) o.value_min.reset();
    if (o.value_max && !std::isfinite(*o.value_max)) o.value_max.reset();
    if (o.value_major_unit && !(std::isfinite(*o.value_major_unit) && *o.value_major_unit > 0))
        o.value_major_unit.reset();
    if (o.value_format) {
        std::string f = docx::keep_visible_chars(drop_noncharacters(*o.value_format), kChartMaxFormatChars);
        if (only_white_space(f) || f == "General" || (is_percent_stacked_chart(kind) && f == "0%"))
            o.value_format.reset();
        else
            o.value_format = std::move(f);
    }
    // Non-finite bounds are already gone here. Equal bounds, such as 10 and 10, are dropped as
    // well; a single bound stays.
    if (o.value_min && o.value_max && !(*o.value_min < *o.value_max)) {
        o.value_min.reset();
        o.value_max.reset();
    }
    if (is_pie_chart(kind)) {
        o.value_min.reset();
        o.value_max.reset();
        o.value_major_unit.reset();
        o.value_format.reset();
        o.hide_gridlines = o.hide_category_axis = o.hide_value_axis = false;
    }

    normalize_chart_formatting(spec.formatting);
    if (!chart_formatting_is_valid(spec.formatting)) spec.formatting = ChartFormatting{};

    if (spec.series.size() > kChartMaxSeries) spec.series.resize(kChartMaxSeries);
    size_t longest = 0;
    for (const ChartSeries& s : spec.series) longest = std::max(longest, s.values.size());
    const size_t n = std::max(longest, spec.categories.size());
    const size_t points = std::min(n, kChartMaxPoints);
    // With n at 0 there is nothing to divide by. Otherwise the quotient is rounded down, so series
    // times points stays within kChartMaxValues.
    const size_t series_limit = n == 0 ? kChartMaxSeries : std::min(kChartMaxSeries, kChartMaxValues / points);
    if (spec.series.size() > series_limit) spec.series.resize(series_limit);

    if (spec.categories.size() > points) spec.categories.resize(points);
    for (std::string& c : spec.categories) c = clean_chart_text(c);
    // Short lists are padded, here with empty labels and below with absent values, so that
    // categories and every series end up with exactly the same length.
    spec.categories.resize(points);
    for (ChartSeries& s : spec.series) {
        s.name = clean_chart_text(s.name);
        if (s.values.size() > points) s.values.resize(points);
        // An infinite or NaN value becomes a gap in its place, so the later points do not move.
        for (auto& v : s.values)
            if (v && !std::isfinite(*v)) v.reset();
        s.values.resize(points);
    }
    // A title of nothing but white space and controls comes out empty and is stored as absent.
    if (spec.title) {
        spec.title = clean_chart_text(*spec.title);
        if (spec.title->empty()) spec.title.reset();
    }
}

ChartSpec sanitized_chart_spec(ChartSpec spec) {
    sanitize_chart_spec(spec);
    return spec;
}

}  // namespace tressel::doc
