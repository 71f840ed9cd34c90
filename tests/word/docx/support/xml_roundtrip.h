#pragma once
// What writing a read tree and reading it again must give back, shared by
// the corpus test and the fuzz target.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "base/utf.h"
#include "docx/xml.h"
#include "docx/xml_write.h"

namespace tressel::docx::testing {

// The characters the writer keeps (it drops those XML cannot hold).
inline std::string writable_text(std::string_view s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        const size_t at = i;
        const char32_t c = drel::base::decode_utf8(s, i);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF) continue;
        out.append(s.substr(at, i - at));
    }
    return out;
}

inline bool is_declaration(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }
inline bool is_unknown(std::string_view name) { return name.size() >= 2 && name.starts_with("?:"); }

// The tree as it reads back after writing: elements and attributes named
// `?:` left out (with their subtrees), the namespace declarations recorded
// in picture markup left out (a second read also records those of the
// written root), characters XML cannot hold dropped, neighbouring texts
// merged and empty texts gone. `dropped` (when given) collects the names of
// the elements left out.
inline XmlElement written_form(const XmlElement& e, std::string* dropped = nullptr) {
    XmlElement out{e.name, {}, {}};
    for (const auto& a : e.attributes) {
        if (is_unknown(a.name) || is_declaration(a.name)) continue;
        out.attributes.push_back(XmlAttribute{a.name, writable_text(a.value)});
    }
    for (const auto& c : e.children) {
        if (const std::string* t = c.text()) {
            std::string w = writable_text(*t);
            if (w.empty()) continue;
            if (!out.children.empty() && out.children.back().is_text()) out.children.back().text()->append(w);
            else out.children.emplace_back(std::move(w));
            continue;
        }
        const XmlElement& child = *c.element();
        if (is_unknown(child.name)) {
            if (dropped) dropped->append(dropped->empty() ? "" : " ").append(child.name.view());
            continue;
        }
        out.children.emplace_back(written_form(child, dropped));
    }
    return out;
}

// The root written with the prefixes of the given tables declared on it,
// after the XML declaration.
inline std::string write_with_declarations(const XmlElement& root,
                                           std::initializer_list<std::span<const NamespacePrefix>> tables) {
    XmlElement copy{root.name, {}, root.children};
    for (auto table : tables)
        for (const auto& row : table) set_xml_attr(copy.attributes, "xmlns:" + std::string(row.prefix), row.uri);
    for (const auto& attr : root.attributes) copy.attributes.push_back(attr);
    std::string out = xml_declaration();
    write_xml_element(copy, out, 0);
    return out;
}

}  // namespace tressel::docx::testing
