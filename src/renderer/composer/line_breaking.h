#pragma once
// Line-breaking rules of paragraph reflow: where a line may break, and the
// character classes the reflow tokenizer uses.

#include <cstddef>
#include <span>

namespace drel::text {

// Characters that may not stand at the end of a line (opening brackets,
// currency signs, opening quotes).
bool is_line_end_forbidden(char32_t c);
// Characters that may not stand at the start of a line (closing brackets,
// punctuation, closing quotes, units).
bool is_line_start_forbidden(char32_t c);

// True when a line may break before chars[i]: always at 0 and at or past the
// end; otherwise unless chars[i - 1] may not end a line or chars[i] may not
// start one.
bool is_break_allowed(std::span<const char32_t> chars, size_t i);

// Controls, space and ASCII punctuation, and U+00A0..U+00BF: characters that
// take the font-language slot of the text before them.
bool is_symbol_char(char32_t c);

// Hangul as the reflow tokenizer sees it: syllables, conjoining jamo,
// compatibility jamo and the extended jamo blocks.
bool is_reflow_hangul(char32_t c);

}  // namespace drel::text
