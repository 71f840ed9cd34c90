#pragma once
// Attribute texts to the word model's own enumerations: border line styles,
// underlines, highlight colours, combined-character brackets, positional-tab
// references and text directions.
//
// Every reader compares byte for byte and case-sensitively, without trimming
// (callers that want trimming trim first), and never fails.

#include <optional>
#include <string>
#include <string_view>

#include "word/doc/enums.h"

namespace tressel::docx {

// "nil" is `None`, "none" is `Empty`; every text not among the 27 names
// (the art borders included) is `Single`.
doc::BorderStyle parse_border_style(std::string_view text);
// The heavy forms fold into their light ones; unknown texts are `Single`.
doc::UnderlineStyle parse_underline(std::string_view text);
// The XML colour names ("darkCyan" is `Teal`); unknown texts are `None`.
doc::Highlight parse_highlight(std::string_view text);
// None for a text that names no bracket kind.
std::optional<doc::CombineBrackets> parse_combine_brackets(std::string_view text);
// "margin" or "indent"; none otherwise.
std::optional<doc::PtabRelativeTo> parse_ptab_relative_to(std::string_view text);
// The flow a `w:textDirection` value selects; `Horizontal` for unknown texts.
doc::TextDirection text_direction_flow(std::string_view text);
// A copy of the text when it is one of the nine values a cell keeps
// verbatim and it selects `flow`; never for "lrTb", "tbRl" or "btLr", which
// the writer produces itself.
std::optional<std::string> valid_text_direction(doc::TextDirection flow, std::string_view text);

}  // namespace tressel::docx
