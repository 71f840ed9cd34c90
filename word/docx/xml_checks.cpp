/*
 * Compares an already parsed element with strict expectations, without changing it or looking
 * below its direct children. The template check settles the name and attributes first, then walks
 * the children once, handing each text to the white-space test; the integer check stands apart and
 * reads only attribute values. Both stop at the first mismatch and return a plain bool, so a
 * caller can't tell which part failed.
 */
#include "docx/xml_checks.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "base/utf.h"

namespace tressel::docx {

// Empty text passes. The loop relies on decode_utf8 moving `pos` past what it read.
bool is_unicode_white_space(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = drel::base::decode_utf8(text, pos);
        const bool space = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
                           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
                           c == 0x205F || c == 0x3000;
        // decode_utf8 gives U+FFFD for broken bytes, which is no space.
        if (!space) return false;
    }
    return true;
}

bool xml_matches_template(const XmlElement& e, std::string_view name, std::span<const std::string_view> attributes,
                          std::span<const std::string_view> children) {
    if (e.name != name || e.attributes.size() != attributes.size()) return false;
    // Each given name once among the attributes, and given once: the
    // attributes are then exactly the given set.
    for (std::string_view want : attributes) {
        size_t seen = 0;
        for (const XmlAttribute& a : e.attributes)
            if (a.name == want) ++seen;
        // Without the second test, wanted names `a`, `a` would match attributes `a`, `b`: the
        // sizes agree and `a` is seen once each time.
        if (seen != 1 || std::count(attributes.begin(), attributes.end(), want) != 1) return false;
    }
    size_t next = 0;
    for (const XmlNode& node : e.children) {
        if (const XmlElement* child = node.element()) {
            if (next >= children.size() || child->name != children[next]) return false;
            ++next;
        } else if (!is_unicode_white_space(*node.text())) {
            return false;
        }
    }
    // Catches wanted children missing at the end.
    return next == children.size();
}

bool xml_attrs_are_integers(const XmlElement& e, std::span<const std::string_view> names) {
    for (std::string_view name : names) {
        const XmlAttribute* found = nullptr;
        for (const XmlAttribute& a : e.attributes)
            if (a.name == name) {
                found = &a;
                break;
            }
        if (!found) return false;
        std::string_view v = found->value;
        // from_chars reads a leading '-' but not '+', so the plus is cut off here; "+-5" must then
        // be refused, or it would parse as -5.
        if (v.starts_with('+')) {
            v.remove_prefix(1);
            if (v.starts_with('-')) return false;
        }
        int64_t parsed = 0;
        if (v.empty() || v == "-") return false;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
        if (ec != std::errc() || end != v.data() + v.size()) return false;
    }
    return true;
}

// Accepts everything for now; the DrawingML shape reader supplies the real
// allow-list of shape elements and attributes.
bool is_allowed_gfxdata_markup(const XmlElement&) { return true; }

}  // namespace tressel::docx
