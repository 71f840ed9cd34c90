#pragma once
// Literal text as HWP equation script: letters stand alone in braces (so
// they never merge into keywords such as "sin" or "over"), the script's own
// special characters are quoted and spaces become explicit.

#include <string>
#include <string_view>

namespace mirn::hwp_to_word {

std::string escape_equation_char(char32_t c);
std::string escape_equation_text(std::string_view text);

}  // namespace mirn::hwp_to_word
