#include "parser/hwpx/text_values.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/utf.h"

namespace drel::hwpx {

bool is_unicode_space(char32_t c) {
    return (c >= 0x9 && c <= 0xD) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::optional<std::string_view> first_word(std::string_view s) {
    size_t pos = 0, start = std::string_view::npos;
    while (pos < s.size()) {
        size_t at = pos;
        char32_t c = base::decode_utf8(s, pos);
        bool space = is_unicode_space(c);
        if (start == std::string_view::npos) {
            if (!space) start = at;
        } else if (space) {
            return s.substr(start, at - start);
        }
    }
    if (start == std::string_view::npos) return std::nullopt;
    return s.substr(start);
}

std::optional<double> parse_f64(std::string_view s) {
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s[0] == '+' || s[0] == '-') return std::nullopt;
    auto lower_eq = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            char c = a[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            if (c != b[i]) return false;
        }
        return true;
    };
    if (lower_eq(s, "inf") || lower_eq(s, "infinity"))
        return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (lower_eq(s, "nan")) return std::numeric_limits<double>::quiet_NaN();
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return std::nullopt;
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ptr != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too large becomes infinity, too small zero, as a float literal would.
        bool exp_neg = s.find("e-") != std::string_view::npos || s.find("E-") != std::string_view::npos;
        v = exp_neg ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return neg ? -v : v;
}

}  // namespace drel::hwpx
