/*
 * Cleans text by handing a small rule to one shared loop, which decodes a UTF-8 character, asks
 * the rule for a verdict and then copies the source bytes, writes a space or writes nothing. The
 * public filters differ in their rule, their cap and whether they append to the caller's string or
 * return a new one. The rest compares two XML trees by name, attributes, direct text and element
 * children, using the blank test so that indentation between elements makes no difference.
 */
#include "docx/text_filters.h"

#include "base/utf.h"

namespace tressel::docx {
namespace {

enum class Act { Keep, Space, Drop };

// The largest size_t, a count that no text in memory can reach, so the loop runs to the end of the
// input.
constexpr size_t kNoCap = static_cast<size_t>(-1);

bool is_c0(char32_t c) { return c <= 0x1F; }
bool is_del_or_c1(char32_t c) { return c >= 0x7F && c <= 0x9F; }
bool is_name_char(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// The one mechanism: each character kept, replaced by a space or dropped;
// kept and replaced characters count against the cap.
template <typename Rule>
void filter_into(std::string_view text, size_t cap, Rule rule, std::string& out) {
    // The cap is tested after a character has been written, so a cap of zero must leave here or
    // one character would get through.
    if (cap == 0) return;
    size_t count = 0;
    size_t i = 0;
    while (i < text.size()) {
        // decode_utf8 moves i past the character, so the bytes from at to i are its exact source
        // form, copied unchanged instead of being encoded again.
        const size_t at = i;
        const char32_t c = drel::base::decode_utf8(text, i);
        switch (rule(c)) {
            // This continues the while loop and skips the count below, so a dropped character uses
            // up none of the cap: strip_css_unsafe_chars with cap 2 turns "a:bc" into "ab".
            case Act::Drop: continue;
            case Act::Space: out.push_back(' '); break;
            case Act::Keep: out.append(text.substr(at, i - at)); break;
        }
        if (++count >= cap) return;
    }
}

template <typename Rule>
std::string filter(std::string_view text, size_t cap, Rule rule) {
    std::string out;
    // A kept character keeps its length and a space takes one byte, so the output cannot outgrow
    // the input and one reservation is enough.
    out.reserve(text.size());
    filter_into(text, cap, rule, out);
    return out;
}

}  // namespace

std::string sanitize_printable_text(std::string_view text, size_t cap) {
    return filter(text, cap, [](char32_t c) {
        return is_c0(c) || is_del_or_c1(c) || c == 0xFFFC ? Act::Drop : Act::Keep;
    });
}

void replace_controls_keep_whitespace(std::string_view text, std::string& out) {
    filter_into(text, kNoCap, [](char32_t c) {
        if (is_c0(c)) return c >= 0x09 && c <= 0x0D ? Act::Keep : Act::Space;
        if (is_del_or_c1(c)) return c == 0x85 ? Act::Keep : Act::Space;
        return Act::Keep;
    }, out);
}

std::string replace_controls_with_spaces(std::string_view text, size_t cap) {
    return filter(text, cap, [](char32_t c) { return is_c0(c) || is_del_or_c1(c) ? Act::Space : Act::Keep; });
}

std::string normalize_run_text(std::string_view text) {
    return filter(text, kNoCap, [](char32_t c) {
        if (c == '\t') return Act::Keep;
        if (c == '\n' || c == '\r') return Act::Space;
        // TAB, LF and CR are C0 controls too, so they must be decided before this test, which
        // would drop them. DEL and C1 controls are kept.
        if (is_c0(c) || c == 0xFFFC) return Act::Drop;
        return Act::Keep;
    });
}

std::string strip_object_replacement(std::string_view text) {
    return filter(text, kNoCap, [](char32_t c) { return c == 0xFFFC ? Act::Drop : Act::Keep; });
}

std::string strip_xml_whitespace(std::string_view text) {
    return filter(text, kNoCap, [](char32_t c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' ? Act::Drop : Act::Keep;
    });
}

std::string strip_css_unsafe_chars(std::string_view text, size_t cap) {
    return filter(text, cap, [](char32_t c) {
        return c == '"' || c == '\'' || c == ':' || c == ';' ? Act::Drop : Act::Keep;
    });
}

std::string keep_ascii_alnum(std::string_view text) {
    return filter(text, kNoCap, [](char32_t c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? Act::Keep : Act::Drop;
    });
}

std::string keep_name_chars(std::string_view text) {
    return filter(text, kNoCap, [](char32_t c) { return is_name_char(c) ? Act::Keep : Act::Drop; });
}

std::string keep_name_chars_limited(std::string_view text, size_t cap) {
    return filter(text, cap, [](char32_t c) { return is_name_char(c) ? Act::Keep : Act::Drop; });
}

bool is_unicode_blank(std::string_view text) {
    size_t i = 0;
    while (i < text.size())
        if (!drel::base::is_unicode_white_space(drel::base::decode_utf8(text, i))) return false;
    return true;
}

bool xml_trees_equal(const XmlElement& a, const XmlElement& b, bool unprefixed_fallback, size_t depth) {
    // A pair nested deeper than the limit counts as different even if it is equal, which bounds
    // the recursion.
    if (depth > kXmlMaxWalkDepth) return false;
    if (a.name != b.name) return false;
    // Attribute order plays no part: the counts agree and each of a's attributes is looked up in
    // b. With exact names, which XML keeps unique within an element, that leaves none of b's
    // unmatched.
    if (a.attributes.size() != b.attributes.size()) return false;
    for (const XmlAttribute& x : a.attributes) {
        std::optional<std::string_view> value;
        if (unprefixed_fallback) {
            value = xml_attr(b, x.name);
        } else {
            for (const XmlAttribute& y : b.attributes)
                if (y.name == x.name) {
                    value = y.value;
                    break;
                }
        }
        if (!value || *value != x.value) return false;
    }
    if (xml_direct_text_nonblank(a) != xml_direct_text_nonblank(b)) return false;
    auto ia = a.children.begin(), ib = b.children.begin();
    for (;;) {
        while (ia != a.children.end() && !ia->is_element()) ++ia;
        while (ib != b.children.end() && !ib->is_element()) ++ib;
        // Both child lists must run out together; an element left over on either side makes the
        // trees unequal.
        if (ia == a.children.end() || ib == b.children.end()) return ia == a.children.end() && ib == b.children.end();
        if (!xml_trees_equal(*ia->element(), *ib->element(), unprefixed_fallback, depth + 1)) return false;
        ++ia;
        ++ib;
    }
}

std::string xml_direct_text_nonblank(const XmlElement& e) {
    std::string out;
    for (const auto& c : e.children)
        if (const std::string* t = c.text(); t && !is_unicode_blank(*t)) out += *t;
    return out;
}

}  // namespace tressel::docx
