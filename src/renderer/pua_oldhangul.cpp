/*
 * Turns private-use characters in stored text into what is drawn for them: conjoining jamo,
 * symbols, a spelled-out seal mark or nothing. One shared walk decodes the text and hands each
 * character to a mapping, either the full one or one that knows just the seal mark and the jamo
 * table.
 */
#include "renderer/pua_oldhangul.h"

#include <array>

#include "base/utf.h"
#include "renderer/layout/paragraph_layout/head_text.h"

namespace drel::text {
namespace {

constexpr char32_t kSealMark = 0xF012B;   // drawn as "(인)"
constexpr char32_t kDroppedMark = 0xF081C;  // never drawn

void append_jamo(std::string& out, std::u16string_view jamo) {
    for (char16_t u : jamo) base::append_utf8(out, u);
}

// Every character mapped here lies at or above U+E000, whose UTF-8 form
// starts with 0xEE or above; most texts hold none.
bool may_hold_private_use(std::string_view text) {
    // The cast matters where char is signed: 0xEE would then be negative and never pass the
    // comparison.
    for (char c : text)
        if (static_cast<uint8_t>(c) >= 0xEE) return true;
    return false;
}

template <typename Map>
std::optional<std::string> convert(std::string_view text, Map&& map) {
    // Stays empty until the first change, which copies in the prefix before it. Later unchanged
    // characters are copied as source bytes, and what the map left in piece for them is ignored.
    // Text of dropped marks alone gives an empty string, not nothing.
    std::optional<std::string> out;
    if (!may_hold_private_use(text)) return out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = pos;
        const char32_t c = base::decode_utf8(text, pos);
        std::string piece;
        const bool changed = map(c, piece);
        if (changed && !out) out.emplace(text.substr(0, start));
        if (out) {
            if (changed)
                *out += piece;
            else
                out->append(text.substr(start, pos - start));
        }
    }
    return out;
}

}  // namespace

std::optional<std::u16string_view> pua_to_jamo(char32_t c) {
    const auto keys = detail::pua_keys();
    if (c < keys.front() || c > keys.back()) return std::nullopt;
    // The steps add up to 2829, so the search reaches each key of either half, up to 2830 + 2829 =
    // 5659. It needs ascending keys and ends on the last key not above c, hence the equality test
    // after it.
    size_t base = c >= keys[2830] ? 2830 : 0;
    static constexpr std::array<size_t, 12> kSteps = {1415, 707, 354, 177, 88, 44, 22, 11, 6, 3, 1, 1};
    for (size_t step : kSteps) {
        const size_t probe = base + step;
        if (probe < kPuaTableSize && keys[probe] <= c) base = probe;
    }
    if (keys[base] != c) return std::nullopt;
    const auto starts = detail::pua_jamo_starts();
    // starts has one entry more than keys, so base + 1 is valid for the last key too.
    return std::u16string_view(detail::pua_jamo().data() + starts[base], starts[base + 1] - starts[base]);
}

bool append_display_char(std::string& out, char32_t c) {
    if (c == kDroppedMark) return true;
    if (c == kSealMark) {
        out += "(인)";
        return true;
    }
    // Symbol-font codes become the symbols paragraph heads show for them.
    const char32_t mapped = layout::map_bullet_symbol(c);
    if (auto jamo = pua_to_jamo(mapped)) {
        append_jamo(out, *jamo);
        return true;
    }
    base::append_utf8(out, mapped);
    return mapped != c;
}

std::optional<std::string> convert_pua_old_hangul(std::string_view text) {
    return convert(text, [](char32_t c, std::string& piece) { return append_display_char(piece, c); });
}

std::string pua_display_text(std::string_view text) {
    auto converted = convert_pua_old_hangul(text);
    return converted ? std::move(*converted) : std::string(text);
}

std::optional<std::string> convert_pua_table_only(std::string_view text) {
    return convert(text, [](char32_t c, std::string& piece) {
        if (c == kSealMark) {
            piece = "(인)";
            return true;
        }
        if (auto jamo = pua_to_jamo(c)) {
            append_jamo(piece, *jamo);
            return true;
        }
        return false;
    });
}

}  // namespace drel::text
