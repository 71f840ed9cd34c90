/*
 * Edits the node tree and turns it into SVG text. Attributes enter through SvgNode::set, which
 * keeps them sorted so that find can use a binary search and the writer can emit them in stored
 * order. append_svg_element walks the tree depth first and sends character data and attribute
 * values through append_escaped. svg_element_size makes the same walk but only adds up lengths, so
 * a change to the written form has to be made in both.
 */
#include "wmf/converter/svg/svg_node.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/utf.h"
#include "platform/xml_wellformed.h"

namespace drel::wmf {
namespace {

// Bytes of the escaped form of one ASCII byte (0 when it is dropped).
inline size_t escaped_ascii_size(uint8_t b, bool attribute) {
    // The sizes are the lengths of what append_escaped writes, such as 5 for an ampersand and 6
    // for a quote in an attribute. The two have to change together, or svg_element_size no longer
    // matches the text.
    switch (b) {
        case '&': return 5;
        case '<':
        case '>': return 4;
        case '"':
        case '\'': return attribute ? 6 : 1;
        case '\t':
        case '\n':
        case '\r': return 1;
        default: return b < 0x20 ? 0 : 1;
    }
}

inline bool plain_ascii(uint8_t b) {
    // Quotes end a run even in text mode, where append_escaped then writes them unchanged.
    return b >= 0x20 && b < 0x80 && b != '&' && b != '<' && b != '>' && b != '"' && b != '\'';
}

// Compares a stored entry with a bare name, so lower_bound needs no temporary pair.
auto attribute_less(const std::pair<std::string, std::string>& a, std::string_view name) {
    return std::string_view(a.first) < name;
}

}  // namespace

void SvgNode::set(std::string_view attribute, std::string value) {
    // A text node is written from its name alone, so attributes on it would never show.
    if (kind != Kind::Element) return;
    // The search gives either the entry of that name or the place where it belongs. With "fill"
    // and "width" present, "height" goes in at index 1; setting it again replaces the value, so
    // names stay sorted and unique.
    auto it = std::lower_bound(attributes.begin(), attributes.end(), attribute, attribute_less);
    if (it != attributes.end() && it->first == attribute) {
        it->second = std::move(value);
        return;
    }
    attributes.emplace(it, std::string(attribute), std::move(value));
}

const std::string* SvgNode::find(std::string_view attribute) const {
    auto it = std::lower_bound(attributes.begin(), attributes.end(), attribute, attribute_less);
    // The pointer goes into the attribute vector, so a later set that inserts can invalidate it.
    return it != attributes.end() && it->first == attribute ? &it->second : nullptr;
}

// The node is taken by value and handed back, so calls can be nested without copying a moved-in
// node. A plain int fits the int16_t and uint64_t overloads equally well and is ambiguous; callers
// pass the exact type.
SvgNode with_attribute(SvgNode node, std::string_view name, std::string value) {
    node.set(name, std::move(value));
    return node;
}
SvgNode with_attribute(SvgNode node, std::string_view name, const char* value) {
    node.set(name, std::string(value));
    return node;
}
SvgNode with_attribute(SvgNode node, std::string_view name, int16_t value) {
    node.set(name, fmt::format("{}", value));
    return node;
}
SvgNode with_attribute(SvgNode node, std::string_view name, uint64_t value) {
    node.set(name, fmt::format("{}", value));
    return node;
}
SvgNode with_attribute(SvgNode node, std::string_view name, const std::vector<std::string>& value) {
    // An empty list gives an element an empty value, not a missing attribute.
    node.set(name, fmt::format("{}", fmt::join(value, " ")));
    return node;
}
SvgNode with_child(SvgNode node, SvgNode child) {
    node.append(std::move(child));
    return node;
}

// Each command becomes one entry, so the list form of with_attribute joins them into data such as
// "M 0,0 L 10,0 Z".
void push_move_to(std::vector<std::string>& path, std::string_view point) { path.push_back(fmt::format("M {}", point)); }
void push_line_to(std::vector<std::string>& path, std::string_view point) { path.push_back(fmt::format("L {}", point)); }
void push_arc_to(std::vector<std::string>& path, std::string_view arc) { path.push_back(fmt::format("A {}", arc)); }
void push_close_path(std::vector<std::string>& path) { path.emplace_back("Z"); }

void append_escaped(std::string& out, std::string_view text, bool attribute) {
    size_t i = 0;
    while (i < text.size()) {
        // Runs of plain characters go out in one piece.
        size_t j = i;
        while (j < text.size() && plain_ascii(static_cast<uint8_t>(text[j]))) ++j;
        out.append(text, i, j - i);
        i = j;
        if (i >= text.size()) break;
        const auto b = static_cast<uint8_t>(text[i]);
        if (b >= 0x80) {
            // The loop relies on decode_utf8 to move i past the sequence; nothing else advances it
            // on this branch.
            const char32_t cp = base::decode_utf8(text, i);
            if (platform::xml_is_char(cp)) base::append_utf8(out, cp);
            continue;
        }
        ++i;
        switch (b) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"':
                out += attribute ? "&quot;" : "\"";
                break;
            case '\'':
                out += attribute ? "&apos;" : "'";
                break;
            default:
                if (escaped_ascii_size(b, attribute) != 0) out.push_back(static_cast<char>(b));
                break;
        }
    }
}

std::string escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text, false);
    return out;
}

std::string escape_attribute_value(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text, true);
    return out;
}

std::vector<std::string> attribute_texts(const std::vector<std::pair<std::string, std::string>>& attributes) {
    std::vector<std::string> out;
    out.reserve(attributes.size());
    for (const auto& [name, value] : attributes) {
        std::string t = name;
        t += "=\"";
        append_escaped(t, value, true);
        t += '"';
        out.push_back(std::move(t));
    }
    return out;
}

void append_svg_element(std::string& out, const SvgNode& node) {
    if (node.kind == SvgNode::Kind::Text) {
        append_escaped(out, node.name, false);
        return;
    }
    out += '<';
    // Names go out unescaped, so they must already be valid XML names. The blank after the name is
    // written even without attributes, and svg_element_size counts it in its fixed 6.
    out += node.name;
    out += ' ';
    bool first = true;
    for (const auto& [name, value] : node.attributes) {
        if (!first) out += ' ';
        first = false;
        out += name;
        out += "=\"";
        append_escaped(out, value, true);
        out += '"';
    }
    out += '>';
    for (const SvgNode& child : node.children) append_svg_element(out, child);
    out += "</";
    out += node.name;
    out += '>';
}

std::string fmt_svg_element(const SvgNode& node) {
    std::string out;
    append_svg_element(out, node);
    return out;
}

namespace {

uint64_t escaped_size(std::string_view text, bool attribute) {
    uint64_t n = 0;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            n += escaped_ascii_size(b, attribute);
            ++i;
            continue;
        }
        const size_t start = i;
        const char32_t cp = base::decode_utf8(text, i);
        if (!platform::xml_is_char(cp)) continue;
        // A valid sequence keeps its length; an invalid one becomes U+FFFD.
        n += cp == 0xFFFD && !(i - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD") ? 3 : i - start;
    }
    return n;
}

}  // namespace

uint64_t svg_element_size(const SvgNode& node) {
    if (node.kind == SvgNode::Kind::Text) return escaped_size(node.name, false);
    // "<name " ... ">" and "</name>".
    uint64_t n = 2 * node.name.size() + 6;
    // Blanks stand only between attributes, hence one fewer than their count; the 3 below is the
    // equals sign and two quotes. An element g with id="a" gives 2 * 1 + 6 + 0 + (2 + 3 + 1) = 14.
    if (!node.attributes.empty()) n += node.attributes.size() - 1;
    for (const auto& [name, value] : node.attributes) n += name.size() + 3 + escaped_size(value, true);
    for (const SvgNode& child : node.children) n += svg_element_size(child);
    return n;
}

}  // namespace drel::wmf
