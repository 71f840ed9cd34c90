#include "renderer/number_formats.h"

#include <array>
#include <string_view>

#include "base/utf.h"

namespace drel::text {
namespace {

struct NumeralWords {
    std::array<std::string_view, 10> digits;  // [0] unused
    std::array<std::string_view, 4> positions;  // [0] empty
    std::array<std::string_view, 4> groups;     // [0] empty
    std::string_view zero;
};

constexpr NumeralWords kHangulWords{
    {"", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구"},
    {"", "십", "백", "천"},
    {"", "만", "억", "조"},
    "영",
};

constexpr NumeralWords kHanjaWords{
    {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
    {"", "十", "百", "千"},
    {"", "萬", "億", "兆"},
    "零",
};

constexpr std::array<std::string_view, 14> kHangulSyllables = {
    "가", "나", "다", "라", "마", "바", "사", "아", "자", "차", "카", "타", "파", "하",
};

std::string format_numeral(uint32_t n, const NumeralWords& w) {
    if (n == 0) return std::string(w.zero);
    std::string result;
    for (size_t g = 0; n > 0; ++g, n /= 10000) {
        uint32_t group = n % 10000;
        if (group == 0) continue;
        std::string text;
        for (size_t p = 0; p < 4; ++p, group /= 10) {
            const uint32_t d = group % 10;
            if (d == 0) continue;
            std::string part;
            if (!(d == 1 && p > 0)) part += w.digits[d];
            part += w.positions[p];
            text.insert(0, part);
        }
        if (g > 0 && g < w.groups.size()) text += w.groups[g];
        result.insert(0, text);
    }
    return result;
}

std::string format_latin(uint32_t n, char first) {
    std::string out;
    while (n > 0) {
        const uint32_t c = n - 1;
        out.insert(out.begin(), static_cast<char>(first + c % 26));
        if (n <= 26) break;
        n = c / 26;
    }
    return out;
}

}  // namespace

std::string format_roman(uint16_t number, bool upper) {
    if (number == 0 || number > 3999) return std::to_string(number);
    static constexpr std::array<std::pair<uint16_t, std::string_view>, 13> kPairs = {{
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"},
    }};
    std::string out;
    uint32_t n = number;
    for (const auto& [value, symbol] : kPairs) {
        while (n >= value) {
            out += symbol;
            n -= value;
        }
    }
    if (!upper)
        for (char& c : out) c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string format_number(uint16_t number, NumberFormatKind kind) {
    switch (kind) {
        case NumberFormatKind::Digit:
            break;
        case NumberFormatKind::CircledDigit:
            if (number >= 1 && number <= 20) {
                std::string out;
                base::append_utf8(out, static_cast<char32_t>(0x2460 + number - 1));
                return out;
            }
            break;
        case NumberFormatKind::RomanUpper:
            return format_roman(number, true);
        case NumberFormatKind::RomanLower:
            return format_roman(number, false);
        case NumberFormatKind::LatinUpper:
            return format_latin(number, 'A');
        case NumberFormatKind::LatinLower:
            return format_latin(number, 'a');
        case NumberFormatKind::HangulSyllable:
            if (number >= 1 && number <= 14) return std::string(kHangulSyllables[number - 1]);
            break;
        case NumberFormatKind::HangulNumeral:
            return format_numeral(number, kHangulWords);
        case NumberFormatKind::HanjaNumeral:
            return format_numeral(number, kHanjaWords);
    }
    return std::to_string(number);
}

NumberFormatKind number_format_kind_from_hwp(uint32_t code) {
    static constexpr std::array<NumberFormatKind, 13> kTable = {
        NumberFormatKind::CircledDigit,   NumberFormatKind::RomanUpper, NumberFormatKind::RomanLower,
        NumberFormatKind::LatinUpper,     NumberFormatKind::LatinLower, NumberFormatKind::Digit,
        NumberFormatKind::Digit,          NumberFormatKind::HangulSyllable, NumberFormatKind::Digit,
        NumberFormatKind::Digit,          NumberFormatKind::Digit,      NumberFormatKind::HangulNumeral,
        NumberFormatKind::HanjaNumeral,
    };
    if (code >= 1 && code <= 13) return kTable[code - 1];
    return NumberFormatKind::Digit;
}

std::string format_hwp_number(uint32_t number, uint32_t code, char32_t user_symbol) {
    if (code == 0x81 && user_symbol != 0) {
        std::string out;
        base::append_utf8(out, user_symbol);
        return out;
    }
    if (number >= 65536) return std::to_string(number);
    return format_number(static_cast<uint16_t>(number), number_format_kind_from_hwp(code));
}

}  // namespace drel::text
