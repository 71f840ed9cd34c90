#pragma once
// List numbers: one counter value written in one of the 62 number formats
// (iv, Twenty-First, 二十七, 스물일곱, ⑤ ...). Pure functions; formats without
// a numbering system of their own give plain decimal digits.

#include <cstdint>
#include <string>
#include <string_view>

#include "word/doc/enums.h"

namespace tressel::doc {

// The text that stands for `value` in format `fmt` (possibly empty).
std::string format_list_number(NumFmt fmt, uint32_t value);
// The same, appended to `out`.
void append_list_number(std::string& out, NumFmt fmt, uint32_t value);

// English number words in lower case ("one hundred one", "twenty-seven");
// n below 1,000,000.
std::string english_number_words(uint32_t n);
// Upper-cases the first character and every one after "-" or " ".
std::string title_case_words(std::string_view text);
// Full Unicode upper-casing of a UTF-8 text in the root locale.
std::string upper_case_full(std::string_view text);

}  // namespace tressel::doc
