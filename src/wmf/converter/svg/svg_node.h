#pragma once
// The metafile player's SVG tree: elements with name-sorted attributes and
// text nodes, built by value while records play and written out once.
//
// Attributes are written in ascending name order whatever the order they
// were set in; every element has an explicit end tag; nothing is indented.
// Both escapes drop the characters XML 1.0 cannot carry (C0 controls other
// than tab, line feed and carriage return, U+FFFE, U+FFFF), so decoded
// metafile text never makes the document ill-formed.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace drel::wmf {

struct SvgNode {
    enum class Kind : uint8_t { Element, Text };
    Kind kind = Kind::Element;
    // The element name, or the character data of a text node.
    std::string name;
    // Sorted by name, one value per name.
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<SvgNode> children;

    static SvgNode element(std::string name) {
        SvgNode n{Kind::Element, std::move(name), {}, {}};
        n.attributes.reserve(12);
        return n;
    }
    static SvgNode text(std::string text) { return SvgNode{Kind::Text, std::move(text), {}, {}}; }

    // Sets (or replaces) an attribute in place; a text node ignores it.
    void set(std::string_view attribute, std::string value);
    // The value of an attribute, or null.
    const std::string* find(std::string_view attribute) const;
    void append(SvgNode child) { children.push_back(std::move(child)); }
};

// The four value forms: text, signed 16-bit, unsigned 64-bit, and a list of
// texts joined with single blanks.
SvgNode with_attribute(SvgNode node, std::string_view name, std::string value);
SvgNode with_attribute(SvgNode node, std::string_view name, const char* value);
SvgNode with_attribute(SvgNode node, std::string_view name, int16_t value);
SvgNode with_attribute(SvgNode node, std::string_view name, uint64_t value);
SvgNode with_attribute(SvgNode node, std::string_view name, const std::vector<std::string>& value);
SvgNode with_child(SvgNode node, SvgNode child);

// Path data commands: "M {}", "L {}", "A {}", "Z".
void push_move_to(std::vector<std::string>& path, std::string_view point);
void push_line_to(std::vector<std::string>& path, std::string_view point);
void push_arc_to(std::vector<std::string>& path, std::string_view arc);
void push_close_path(std::vector<std::string>& path);

// The text form of a node.
std::string fmt_svg_element(const SvgNode& node);
void append_svg_element(std::string& out, const SvgNode& node);
// The length of fmt_svg_element's text, without making it.
uint64_t svg_element_size(const SvgNode& node);

std::string escape_text(std::string_view text);
std::string escape_attribute_value(std::string_view text);
void append_escaped(std::string& out, std::string_view text, bool attribute);

// One text per attribute: name="escaped value".
std::vector<std::string> attribute_texts(const std::vector<std::pair<std::string, std::string>>& attributes);

}  // namespace drel::wmf
