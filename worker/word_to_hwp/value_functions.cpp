/*
 * Three stateless conversions, each working only from its argument; the two that can fail return
 * their error text in place of a value.
 */
#include "worker/word_to_hwp/value_functions.h"

#include <algorithm>
#include <array>

#include "base/utf.h"

namespace mirn::word_to_hwp {

std::expected<uint16_t, std::string> count_to_u16(uint64_t count) {
    // Tested before the cast, which would otherwise wrap 65,536 to 0; 65,535 still passes.
    if (count > UINT16_MAX) return std::unexpected(std::string("RESOURCE_LIMIT"));
    return static_cast<uint16_t>(count);
}

std::string escape_markup_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A single pass over the input never rereads an entity it wrote, and UTF-8 multibyte
    // characters match no case, so they pass through whole.
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::expected<std::string, std::string> map_equation_delimiter(std::optional<char32_t> delimiter) {
    if (!delimiter) return std::string(".");
    static constexpr std::array<char32_t, 11> kDelimiters = {U'(', U')', U'[', U']', U'{', U'}',
                                                             U'|', U'\u230A', U'\u230B', U'\u2308', U'\u2309'};
    if (std::ranges::find(kDelimiters, *delimiter) == kDelimiters.end())
        return std::unexpected(std::string("EQUATION_DELIMITER_MAPPING"));
    std::string out;
    // One code point may become several bytes: U+230A is appended as three.
    drel::base::append_utf8(out, *delimiter);
    return out;
}

}  // namespace mirn::word_to_hwp
