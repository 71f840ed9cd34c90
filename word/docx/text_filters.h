#pragma once
// Filters that clean text for the place it goes: one pass over the input
// character by character, each character kept, replaced by a space or
// dropped; where a cap is given it counts the characters of the output.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "docx/xml.h"

namespace tressel::docx {

// Drops C0 controls, DEL and C1 controls and U+FFFC.
std::string sanitize_printable_text(std::string_view text, size_t cap);
// Appends to `out`: C0 controls other than TAB..CR, and DEL and C1 controls
// other than NEL, as spaces; everything else as it is.
void replace_controls_keep_whitespace(std::string_view text, std::string& out);
// Every C0 control (TAB, LF, CR included), DEL and C1 control as a space.
std::string replace_controls_with_spaces(std::string_view text, size_t cap);
// Run text: TAB kept, LF and CR as spaces, other C0 controls and U+FFFC
// dropped.
std::string normalize_run_text(std::string_view text);
// Drops U+FFFC.
std::string strip_object_replacement(std::string_view text);
// Drops space, TAB, LF, FF and CR.
std::string strip_xml_whitespace(std::string_view text);
// Drops '"', '\'', ':' and ';'.
std::string strip_css_unsafe_chars(std::string_view text, size_t cap);
// Keeps ASCII letters and digits.
std::string keep_ascii_alnum(std::string_view text);
// Keeps ASCII letters, digits, '-', '.', '_'.
std::string keep_name_chars(std::string_view text);
std::string keep_name_chars_limited(std::string_view text, size_t cap);

// The element's own text children that are not white space only, each
// whole, concatenated.
std::string xml_direct_text_nonblank(const XmlElement& e);

// Two trees compared the way a regenerated part is checked against the part
// read: equal names, as many attributes with each of `a`'s found in `b` with
// the same value, equal non-blank direct texts, and element children equal
// pair by pair, down to 256 levels. `b`'s attribute is found by its exact
// name, or, with `unprefixed_fallback`, as `xml_attr` finds it (a prefixed
// name also matches the unprefixed attribute).
bool xml_trees_equal(const XmlElement& a, const XmlElement& b, bool unprefixed_fallback, size_t depth = 0);
// The comparison of SmartArt recovery (attributes as `xml_attr` finds them).
inline bool xml_equal_skip_blank_text(const XmlElement& a, const XmlElement& b, size_t depth = 0) {
    return xml_trees_equal(a, b, true, depth);
}

// True when the text is nothing but Unicode white space (or empty).
bool is_unicode_blank(std::string_view text);

// Concatenates the tokens that stand for one literal character. `Token`
// needs `std::optional<char32_t> literal_char() const` (or the caller passes
// a projection).
template <typename Range, typename Proj>
std::string collect_char_tokens(const Range& tokens, Proj literal_char);

}  // namespace tressel::docx

#include "base/utf.h"

template <typename Range, typename Proj>
std::string tressel::docx::collect_char_tokens(const Range& tokens, Proj literal_char) {
    std::string out;
    for (const auto& t : tokens)
        if (auto c = literal_char(t)) drel::base::append_utf8(out, *c);
    return out;
}
