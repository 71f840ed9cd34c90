/*
 * Holds the helpers that chart drawing shares: colours looked up in a list with the built-in theme
 * behind it, text widths estimated from character counts, and the positions of axis ticks.
 */
#include "docx/read/chart/render_context.h"

#include <algorithm>

#include "base/utf.h"
#include "word/doc/document_settings.h"

namespace tressel::docx {

const std::array<doc::Rgb, 12>& chart_builtin_colors() {
    static const std::array<doc::Rgb, 12> colors = [] {
        std::array<doc::Rgb, 12> out{};
        const std::vector<doc::Rgb> theme = doc::default_theme().theme_colors;
        std::copy_n(theme.begin(), std::min(theme.size(), out.size()), out.begin());
        return out;
    }();
    return colors;
}

doc::Rgb chart_scheme_color(std::span<const doc::Rgb> colors, size_t i) {
    if (i < colors.size()) return colors[i];
    // An index past both lists gives a default Rgb, so the caller needs no range check.
    return i < chart_builtin_colors().size() ? chart_builtin_colors()[i] : doc::Rgb{};
}

double chart_chars_width(size_t chars, float size) {
    // 0.55 as 11/20: whole character counts at whole sizes come out exact.
    return static_cast<double>(chars) * static_cast<double>(size) * 11.0 / 20.0;
}

float chart_text_width(std::string_view text, float size) {
    return static_cast<float>(chart_chars_width(drel::base::char_count(text), size));
}

std::vector<double> axis_tick_values(double start, double step, double maximum, int64_t k0, int64_t k1) {
    std::vector<double> out;
    for (int64_t k = k0; k <= k1; ++k) {
        // Each tick is worked out from k rather than by adding the step repeatedly, so rounding
        // errors do not build up along the axis.
        const double v = start + static_cast<double>(k) * step;
        if (v <= maximum + 1e-9) out.push_back(v);
        if (k == k1) break;  // k1 may be the largest index
    }
    return out;
}

}  // namespace tressel::docx
