/*
 * Reads numbers with std::from_chars and gives nullopt unless the whole text is one number. The
 * two float parsers share parse_float, which strips the sign, matches the special words, filters
 * characters and leaves the rounding to from_chars. When from_chars reports a value out of range,
 * is_tiny scans the text again to pick zero or infinity. The integer parser gives nullopt on
 * overflow instead.
 */
#include "base/number_parse.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/ascii.h"

namespace drel::base {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// For a number text that does not fit its type: whether its magnitude is
// below one (it underflowed) rather than above (it overflowed). The decimal
// exponent of the first significant digit decides.
bool is_tiny(std::string_view s) {
    size_t e = s.find_first_of("eE");
    std::string_view mantissa = s.substr(0, e);
    // Decimal exponent of the first significant digit of the mantissa.
    int64_t lead_exp = 0;
    bool found = false;
    size_t point = mantissa.find('.');
    std::string_view whole = mantissa.substr(0, point);
    for (size_t i = 0; i < whole.size(); ++i)
        if (whole[i] != '0') {
            // In "0250" the 2 is at index 1, so the exponent is 4 - 1 - 1 = 2, the hundreds.
            lead_exp = static_cast<int64_t>(whole.size() - i) - 1;
            found = true;
            break;
        }
    if (!found && point != std::string_view::npos) {
        std::string_view fraction = mantissa.substr(point + 1);
        for (size_t i = 0; i < fraction.size(); ++i)
            if (fraction[i] != '0') {
                // In ".004" the 4 is at index 2, giving -3.
                lead_exp = -static_cast<int64_t>(i) - 1;
                found = true;
                break;
            }
    }
    if (!found) return true;
    int64_t exp = 0;
    if (e != std::string_view::npos) {
        size_t i = e + 1;
        bool neg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
        // Stop far beyond the range of any double, either way.
        for (; i < s.size() && is_digit(s[i]) && exp < 1'000'000'000; ++i) exp = exp * 10 + (s[i] - '0');
        if (neg) exp = -exp;
    }
    // "12e400" gives 1 + 400, an overflow; "0.001e-400" gives -3 - 400, an underflow.
    return lead_exp + exp < 0;
}

template <class T>
std::optional<T> parse_float(std::string_view s) {
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    // from_chars itself takes a leading minus, so without this test "+-1" would pass.
    if (s.empty() || s[0] == '+' || s[0] == '-') return std::nullopt;
    if (ascii_iequals(s, "inf") || ascii_iequals(s, "infinity"))
        return neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    if (ascii_iequals(s, "nan")) return std::numeric_limits<T>::quiet_NaN();
    // Keeps out forms that from_chars also reads, such as "nan(1)".
    for (char c : s)
        if (!(is_digit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return std::nullopt;
    T v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // The end is tested before the range error, so "1e999.5" is rejected instead of becoming
    // infinity.
    if (ptr != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        v = is_tiny(s) ? T(0) : std::numeric_limits<T>::infinity();
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return neg ? -v : v;
}

}  // namespace

std::optional<double> parse_f64(std::string_view s) { return parse_float<double>(s); }

std::optional<float> parse_f32(std::string_view s) { return parse_float<float>(s); }

std::optional<uint64_t> parse_decimal_u64(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (!is_digit(c)) return std::nullopt;
    uint64_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace drel::base
