/*
 * Turns a custom properties tree into a flat list of name, kind and text. Values of a known kind
 * give their direct text, and others are serialised back to XML by the recursive writer.
 */
#include "docx/read/story/custom_property_reader.h"

#include "docx/custom_properties.h"
#include "docx/xml_write.h"

namespace tressel::docx {
namespace {

constexpr size_t kMaxRawDepth = 256;

}  // namespace

void serialize_raw_property_value(const XmlElement& e, std::string& out, size_t depth) {
    // An element at depth 256 is still written; a deeper one vanishes, while its parent keeps both
    // tags.
    if (depth > kMaxRawDepth) return;
    out += '<';
    out += e.name.view();
    for (const XmlAttribute& a : e.attributes) {
        if (a.name.starts_with("xmlns")) continue;
        out += ' ';
        out += a.name;
        out += "=\"";
        out += escape_xml(a.value);
        out += '"';
    }
    if (e.children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    for (const XmlNode& n : e.children) {
        // A node without text is taken to be an element, hence the unchecked dereference below.
        if (const std::string* t = n.text())
            out += escape_xml(*t);
        else
            serialize_raw_property_value(*n.element(), out, depth + 1);
    }
    out += "</";
    out += e.name.view();
    out += '>';
}

std::vector<doc::CustomProperty> read_custom_properties(const XmlElement& root) {
    std::vector<doc::CustomProperty> out;
    size_t places = 0;
    for (const XmlNode& n : root.children) {
        const XmlElement* e = n.element();
        if (!e || xml_local_name(e->name) != "property") continue;
        // Counted before the name and value checks, so skipped properties use up places too; the
        // 10,001st ends the reading.
        if (places++ == kMaxCustomPropertyElements) break;
        const std::string_view name = xml_attr(*e, "name").value_or("");
        if (name.empty()) continue;
        const XmlElement* value = nullptr;
        // The assignment in the condition leaves value null when no child is an element.
        for (const XmlNode& c : e->children)
            if ((value = c.element())) break;
        if (!value) continue;
        doc::CustomProperty p;
        p.name = std::string(name);
        const std::string_view kind = xml_local_name(value->name);
        if (is_custom_property_kind(kind)) {
            p.kind = std::string(kind);
            p.value = xml_direct_text(*value);
        } else {
            p.kind = "raw";
            serialize_raw_property_value(*value, p.value);
        }
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace tressel::docx
