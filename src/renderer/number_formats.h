#pragma once
// Generated numbers as text: page numbers, numbering heads, note numbers.

#include <cstdint>
#include <string>

namespace drel::text {

enum class NumberFormatKind : uint8_t {
    Digit,
    CircledDigit,
    RomanUpper,
    RomanLower,
    LatinUpper,
    LatinLower,
    HangulSyllable,
    HangulNumeral,
    HanjaNumeral,
};

// `number` written in `kind`; kinds that cannot show a number fall back to
// decimal digits (Latin letters show 0 as the empty string).
std::string format_number(uint16_t number, NumberFormatKind kind);

// Upper- or lower-case Roman numerals for 1..3999, decimal digits otherwise.
std::string format_roman(uint16_t number, bool upper);

// The kind used for an HWP number-format code (0 "DIGIT" .. 16); codes
// without a kind of their own give Digit.
NumberFormatKind number_format_kind_from_hwp(uint32_t code);

// `number` written as an HWP number-format code asks: the user symbol for
// code 0x81 (when one is set), decimal digits for numbers past 65535, else
// format_number of the code's kind.
std::string format_hwp_number(uint32_t number, uint32_t code, char32_t user_symbol = 0);

}  // namespace drel::text
