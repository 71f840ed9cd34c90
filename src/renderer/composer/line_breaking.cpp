#include "renderer/composer/line_breaking.h"

#include <algorithm>

namespace drel::text {
namespace {

// Both lists are sorted for binary search. The ASCII quotation mark and
// apostrophe open and close alike, so they bind to neither side: lines
// break before and after them as after any letter (the stored layouts end
// lines on an opening "'").
constexpr char32_t kNoLineEnd[] = {
    0x0024, 0x0028, 0x005B, 0x007B, 0x00A3, 0x00A5, 0x2018, 0x201C,
    0x20A9, 0x20AC, 0x226A, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x301D,
    0xFF04, 0xFF08, 0xFF1C, 0xFF3B, 0xFF5B, 0xFFE5,
};

constexpr char32_t kNoLineStart[] = {
    0x0021, 0x0025, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F,
    0x005D, 0x007D, 0x00B0, 0x00B7, 0x2015, 0x2019, 0x201D, 0x2026, 0x2030, 0x2103,
    0x226B, 0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x301E,
    0x30FC, 0xFE5E, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1E,
    0xFF1F, 0xFF3D, 0xFF5D,
};

static_assert(std::ranges::is_sorted(kNoLineEnd));
static_assert(std::ranges::is_sorted(kNoLineStart));

}  // namespace

bool is_line_end_forbidden(char32_t c) { return std::ranges::binary_search(kNoLineEnd, c); }
bool is_line_start_forbidden(char32_t c) { return std::ranges::binary_search(kNoLineStart, c); }

bool is_break_allowed(std::span<const char32_t> chars, size_t i) {
    if (i == 0 || i >= chars.size()) return true;
    return !is_line_end_forbidden(chars[i - 1]) && !is_line_start_forbidden(chars[i]);
}

bool is_symbol_char(char32_t c) {
    return c < 0x30 || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7F) ||
           (c >= 0xA0 && c <= 0xBF);
}

bool is_reflow_hangul(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF);
}

}  // namespace drel::text
