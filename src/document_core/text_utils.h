#pragma once
// Text helpers shared by the document core and the tool's reports.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf.h"

namespace drel::model {
struct DocumentExtraEntry;
}

namespace drel::core {

// Drops, in place, every entry named exactly "__drel_review_baseline"; the
// others keep their order.
void remove_review_baseline_entries(std::vector<model::DocumentExtraEntry>& entries);
// Drops, in place, every entry whose name starts with "__drel_review_"; the
// others keep their order.
void remove_review_entries(std::vector<model::DocumentExtraEntry>& entries);

// Every double quote becomes \" and every backslash \\; nothing else changes.
std::string escape_json_quotes(std::string_view s);
// Tab, line feed, carriage return, double quote and backslash escaped as in
// JSON; other characters below U+0020 dropped; the rest copied.
std::string escape_json_text(std::string_view s);
// Each name escaped with escape_json_text and put between double quotes.
std::vector<std::string> quote_font_names(const std::vector<std::string>& names);
// The first n characters that are not control characters (below U+0020).
std::string text_preview(std::string_view s, size_t n);
// One UTF-16 position per character starting at `running`, which is left at
// the end position: a tab takes 8 units, a character above U+FFFF 2, others 1.
std::vector<uint32_t> utf16_positions(std::string_view s, uint32_t& running);

// Quoted, escaped texts (see base/utf.h).
using base::debug_quoted;
using base::debug_quoted_char;

// The first n characters of a UTF-8 text.
std::string first_chars(std::string_view s, size_t n);

}  // namespace drel::core
