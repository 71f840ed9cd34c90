#pragma once
// Old Hangul stored as private-use characters, and the conversion of drawn
// text to the conjoining jamo that ordinary fonts compose.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace drel::text {

inline constexpr size_t kPuaTableSize = 5660;

// The jamo sequence (1 to 6 code points, all in the BMP) of an old-Hangul
// private-use code point; nothing for any other code point.
std::optional<std::u16string_view> pua_to_jamo(char32_t c);

// Appends the text drawn for one stored character: nothing for U+F081C,
// "(인)" for U+F012B, the Unicode symbol of a symbol-font bullet code, the
// jamo of an old-Hangul private-use character, or the character itself.
// Returns whether what it appended differs from the character.
bool append_display_char(std::string& out, char32_t c);

// Converts text for drawing: U+F081C is dropped, U+F012B becomes "(인)",
// symbol-font bullet codes become their Unicode symbols and old-Hangul
// private-use characters become jamo. Returns nothing when no character
// changes, so the caller keeps using its own text without a copy.
std::optional<std::string> convert_pua_old_hangul(std::string_view text);

// convert_pua_old_hangul as a value: the converted text or a copy of `text`.
std::string pua_display_text(std::string_view text);

// The table-only conversion that recomputes a run's display text: U+F012B
// becomes "(인)" and table keys become jamo; everything else (including
// bullet codes and U+F081C) is kept. Nothing when no character changes.
std::optional<std::string> convert_pua_table_only(std::string_view text);

namespace detail {
std::span<const uint16_t, kPuaTableSize> pua_keys();
std::span<const uint16_t, kPuaTableSize + 1> pua_jamo_starts();
std::span<const char16_t> pua_jamo();
}  // namespace detail

}  // namespace drel::text
