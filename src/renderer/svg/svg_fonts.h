#pragma once
// Font-family values of SVG text: the document's name, a name without weight
// words, and a fallback list of the same kind; the font alias table; escaping
// for CSS strings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/text_style.h"

namespace drel::render {

// One of three constant lists (sans, serif, mono) ending in the generic family.
std::string_view font_fallback_list(std::string_view family);

// The name without its trailing weight words; nothing when none was removed.
std::optional<std::string> strip_weight_words(std::string_view family);

// The CSS font-family value of a run (not XML-escaped).
std::string svg_font_family_value(const text::TextStyle& style);

// The family name the run's drawing puts first: the embedded face's family
// when the style has one, else the style's own family.
std::string primary_font_family(const text::TextStyle& style);

// A text escaped for a double-quoted CSS string inside the page's style element.
std::string escape_css_string(std::string_view s);

// Other names of the same or a like typeface; empty for a name that is no key.
std::vector<std::string_view> font_alias_names(std::string_view family);

}  // namespace drel::render
