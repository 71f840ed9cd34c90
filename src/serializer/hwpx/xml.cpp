/*
 * Turns model values into XML text and tests whether kept fragments can stand in a part. Escaping
 * and sanitizing walk the UTF-8 in the same way, ASCII byte by byte and the rest through the
 * decoder; they differ in whether markup characters and white space become references. The two
 * fragment tests complement each other: one checks well-formedness, the other that the prefixes in
 * use are bound.
 */
#include "serializer/hwpx/xml.h"

#include "platform/xml_reader.h"

#include <cmath>
#include <cstdio>

#include "base/number_format.h"
#include "base/utf.h"
#include "platform/xml_wellformed.h"
#include "serializer/hwpx/namespaces.h"

namespace drel::serializer::hwpx {

void append_escaped_xml(std::string& out, std::string_view text) {
    // Enough when nothing needs replacing; a single '&' already turns one byte into five, so the
    // string may still grow.
    out.reserve(out.size() + text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        auto b = static_cast<uint8_t>(text[pos]);
        if (b < 0x80) {
            ++pos;
            switch (b) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                case '\t': out += "&#9;"; break;
                case '\n': out += "&#10;"; break;
                case '\r': out += "&#13;"; break;
                default:
                    // Tab, line feed and carriage return have their own cases above, so this
                    // catches just the control characters XML 1.0 forbids, NUL among them.
                    if (b < 0x20)
                        base::append_utf8(out, 0xFFFD);
                    else
                        out.push_back(static_cast<char>(b));
            }
            continue;
        }
        size_t at = pos;
        char32_t c = base::decode_utf8(text, pos);
        // The decoder moves pos. U+FFFD after a step of one byte marks invalid input, since the
        // real character takes three bytes (EF BF BD) and is copied as it stands.
        if ((c == 0xFFFD && pos - at == 1) || c == 0xFFFE || c == 0xFFFF)
            base::append_utf8(out, 0xFFFD);
        else
            out.append(text.substr(at, pos - at));
    }
}

std::string escape_xml(std::string_view text) {
    std::string out;
    append_escaped_xml(out, text);
    return out;
}

std::string sanitize_xml_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        auto b = static_cast<uint8_t>(text[pos]);
        if (b < 0x80) {
            ++pos;
            // Markup characters such as & and < pass through here, so the result still has to be
            // escaped before it goes into XML.
            if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
                base::append_utf8(out, 0xFFFD);
            else
                out.push_back(static_cast<char>(b));
            continue;
        }
        size_t at = pos;
        char32_t c = base::decode_utf8(text, pos);
        if ((c == 0xFFFD && pos - at == 1) || c == 0xFFFE || c == 0xFFFF)
            base::append_utf8(out, 0xFFFD);
        else
            out.append(text.substr(at, pos - at));
    }
    return out;
}

void declare_namespaces(XmlWriter& w, std::span<const std::string_view> prefixes) {
    std::string name;
    for (std::string_view prefix : prefixes) {
        name.assign("xmlns:");
        name.append(prefix);
        w.attribute(name, namespace_uri(prefix));
    }
}

void declare_content_namespaces(XmlWriter& w) { declare_namespaces(w, kContentPartPrefixes); }

std::string format_double(double value) {
    if (!std::isfinite(value)) return "0";
    // Negative zero compares equal to 0 as well, so it gives "0" and not "-0".
    if (value == 0) return "0";
    return base::format_f64(value);
}

std::string format_hwpx_color(uint32_t color) {
    // Tested first, because the general path would turn this value into "#FFFFFFFF".
    if (color == 0xFFFFFFFF) return "none";
    // Red sits in the lowest byte, so the order is reversed for output: 0x00FF8000 gives "#0080FF"
    // and 0x80FF8000 gives "#800080FF".
    const unsigned a = color >> 24, b = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, r = color & 0xFF;
    if (a == 0) return fmt::format("#{:02X}{:02X}{:02X}", r, g, b);
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", a, r, g, b);
}

std::string format_alpha(uint8_t alpha) {
    if (alpha == 0) return "0";
    // For example, 51 gives "0.2".
    return format_double(static_cast<double>(alpha) / 255.0);
}

bool is_xml_element_content(std::string_view fragment) {
    std::string doc;
    doc.reserve(fragment.size() + 7);
    doc += "<r>";
    doc += fragment;
    doc += "</r>";
    // The wrapper has to remain the only root: "a</r><r>b" would make two root elements and is
    // refused, although its tags balance.
    return platform::xml_check_well_formed(doc).has_value();
}

bool uses_only_prefixes(std::string_view fragment, std::span<const std::string_view> prefixes) {
    platform::XmlReader reader(fragment);
    std::vector<std::string> declared;  // prefixes the fragment declares itself
    auto known = [&](std::string_view prefix) {
        if (prefix.empty() || prefix == "xml" || prefix == "xmlns") return true;
        for (auto p : prefixes)
            if (p == prefix) return true;
        for (const auto& d : declared)
            if (d == prefix) return true;
        return false;
    };
    while (true) {
        auto ev = reader.next();
        // A fragment the reader cannot get through counts as not usable.
        if (!ev) return false;
        if (ev->kind == platform::XmlEventKind::Eof) return true;
        if (!ev->is_start_or_empty() && ev->kind != platform::XmlEventKind::End) continue;
        // Declarations are gathered from the whole tag before a name on it is checked, because an
        // element may use a prefix that it declares itself, even in an attribute standing before
        // the declaration.
        if (ev->is_start_or_empty())
            for (const auto& a : ev->attributes())
                if (a && a->prefix() == "xmlns") declared.emplace_back(a->local_name());
        if (!known(ev->prefix())) return false;
        if (ev->is_start_or_empty())
            for (const auto& a : ev->attributes())
                if (a && !known(a->prefix())) return false;
    }
}

}  // namespace drel::serializer::hwpx
