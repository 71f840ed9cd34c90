#pragma once
// Language tags to the four-letter script tags of theme fonts, the East
// Asian theme typefaces a language selects, and a language for
// right-to-left text.

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "docx/read/theme_context.h"

namespace tressel::docx {

// The 36 script tags, as written.
extern const std::array<std::string_view, 36> kScriptTags;

// An explicit script subtag (any case) first, else by the primary language
// subtag; "Latn" for anything unknown or empty.
std::string_view script_tag_for_language(std::string_view tag);
// Sets the context's major and minor East Asian typefaces: the typeface of
// the language's East Asian script in each set's script map, else the
// set's own East Asian typeface (each only when 1 to 255 bytes long).
void east_asian_script_for_language(ThemeContext& ctx, const ThemeFontSet& major, const ThemeFontSet& minor,
                                    std::optional<std::string_view> language);
// "he-IL", "ar-SA", "syr-SY" or "dv-MV" for the first character of the
// text in a right-to-left range; none without one.
std::optional<std::string_view> rtl_language_for_text(std::string_view text);

// Region subtags: two characters equal to hk, mo or tw (any case); to pk
// (any case); exactly "cn" or "sg"; exactly "tw", "hk" or "mo".
bool has_hant_region_subtag(std::span<const std::string_view> subtags);
bool has_pk_region_subtag(std::span<const std::string_view> subtags);
bool has_hans_region_code(std::span<const std::string_view> subtags);
bool has_hant_region_code(std::span<const std::string_view> subtags);

}  // namespace tressel::docx
