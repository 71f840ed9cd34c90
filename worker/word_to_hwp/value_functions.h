#pragma once
// Small value conversions of the DOCX to HWP conversion: counts narrowed to
// 16-bit HWP ids, text escaped for generated markup, and Office Math
// delimiters as equation-script text. Their failure texts end the
// conversion unchanged.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace mirn::word_to_hwp {

// The count or index as an unsigned 16-bit number; 65,536 and above fail
// with "RESOURCE_LIMIT".
std::expected<uint16_t, std::string> count_to_u16(uint64_t count);

// A copy of the text with "&", "<", ">" and the double quote written as
// "&amp;", "&lt;", "&gt;" and "&quot;" (the ampersand first, so the
// entities written are not escaped again). The apostrophe and every other
// character, control characters included, are copied: callers check their
// texts before they come here.
std::string escape_markup_text(std::string_view text);

// The equation-script text of a delimiter character: "." when there is no
// character, the character itself for one of ( ) [ ] { } | ⌊ ⌋ ⌈ ⌉, and
// the failure "EQUATION_DELIMITER_MAPPING" for any other. Whole code points
// are compared.
std::expected<std::string, std::string> map_equation_delimiter(std::optional<char32_t> delimiter);

}  // namespace mirn::word_to_hwp
