#pragma once
// Bringing a SmartArt diagram's items into range (at most 100 items, levels
// that step down one at a time and stay below 8, clean texts, formats
// clamped), and the item tree their levels imply.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/model.h"

namespace tressel::docx {

inline constexpr size_t kSmartArtMaxItems = 100;
inline constexpr uint8_t kSmartArtMaxLevel = 7;
inline constexpr size_t kSmartArtMaxTextChars = 255;
inline constexpr size_t kSmartArtMaxFontChars = 128;

// At most 100 items; the first at level 0, each later one at most one
// level below the one before and at most at level 7; texts cleaned and
// formats normalised.
void sanitize_smartart_items(std::vector<doc::SmartArtItem>& items);
doc::SmartArtSpec sanitize_smartart_spec(doc::SmartArtSpec spec);

// Leading white space and controls dropped (a leading line break stays), CR
// LF and lone CR made LF, other controls made spaces, at most 255
// characters, trailing white space dropped back to the last LF.
std::string clean_smartart_text(std::string_view text);

// Font trimmed to 128 visible characters (absent when empty), numbers
// clamped to their ranges, alignment kept only when it is a known value.
void normalize_smartart_node_format(doc::SmartArtNodeFormat& format);

// Per item, the index of its parent: the latest earlier item one level up
// the stack its levels build; none for level-0 items.
std::vector<std::optional<size_t>> smartart_parent_indices(std::span<const doc::SmartArtItem> items);

}  // namespace tressel::docx
