#include "docx/xml_write.h"

#include <algorithm>
#include <cstring>

#include "base/utf.h"

namespace tressel::docx {
namespace {

bool starts_unknown(std::string_view name) { return name.size() >= 2 && name[0] == '?' && name[1] == ':'; }

}  // namespace

void append_escaped_xml(std::string& out, std::string_view s) {
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        // Plain run: printable ASCII other than the five specials, and UTF-8
        // lead bytes that are checked below.
        size_t run = i;
        while (run < n) {
            auto c = static_cast<unsigned char>(s[run]);
            if (c < 0x20 || c == '"' || c == '&' || c == '\'' || c == '<' || c == '>' || c >= 0x80) break;
            ++run;
        }
        out.append(s.data() + i, run - i);
        i = run;
        if (i >= n) break;
        auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '\t': out.append("&#9;"); ++i; continue;
            case '\n': out.append("&#10;"); ++i; continue;
            case '\r': out.append("&#13;"); ++i; continue;
            case '"': out.append("&quot;"); ++i; continue;
            case '&': out.append("&amp;"); ++i; continue;
            case '\'': out.append("&apos;"); ++i; continue;
            case '<': out.append("&lt;"); ++i; continue;
            case '>': out.append("&gt;"); ++i; continue;
            default: break;
        }
        if (c < 0x20) {  // other C0 controls: XML cannot hold them
            ++i;
            continue;
        }
        const size_t at = i;
        const char32_t cp = drel::base::decode_utf8(s, i);
        if (cp == 0xFFFE || cp == 0xFFFF) continue;
        if (cp == 0xFFFD && !(i - at == 3 && s.compare(at, 3, "\xEF\xBF\xBD") == 0)) {
            // Not valid UTF-8 (callers pass valid text): write the replacement.
            out.append("\xEF\xBF\xBD");
            continue;
        }
        out.append(s.data() + at, i - at);
    }
}

std::string escape_xml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped_xml(out, text);
    return out;
}

void write_xml_attributes(std::string& out, std::span<const XmlAttribute> attrs) {
    for (const auto& a : attrs) {
        out.push_back(' ');
        out.append(a.name);
        out.append("=\"");
        append_escaped_xml(out, a.value);
        out.push_back('"');
    }
}

void write_xml_start_tag(std::string& out, std::string_view name, std::span<const XmlAttribute> attrs) {
    out.push_back('<');
    out.append(name);
    write_xml_attributes(out, attrs);
    out.push_back('>');
}

void write_xml_empty_element(std::string& out, std::string_view name, std::span<const XmlAttribute> attrs) {
    out.push_back('<');
    out.append(name);
    write_xml_attributes(out, attrs);
    out.append("/>");
}

void write_xml_end_tag(std::string& out, std::string_view name) {
    out.append("</");
    out.append(name);
    out.push_back('>');
}

void write_xml_text_element(std::string& out, std::string_view name, std::span<const XmlAttribute> attrs,
                            std::string_view text) {
    write_xml_start_tag(out, name, attrs);
    append_escaped_xml(out, text);
    write_xml_end_tag(out, name);
}

void write_xml_val_element(std::string& out, std::string_view name, std::string_view value) {
    out.push_back('<');
    out.append(name);
    out.append(" w:val=\"");
    append_escaped_xml(out, value);
    out.append("\"/>");
}

void write_xml_escaped_text(std::string& out, std::string_view text) { append_escaped_xml(out, text); }

void write_xml_element(const XmlElement& e, std::string& out, size_t depth) {
    if (depth > kXmlMaxWalkDepth) return;
    const std::string_view name = e.name;
    if (starts_unknown(name)) return;
    out.push_back('<');
    out.append(name);
    for (const auto& a : e.attributes) {
        if (starts_unknown(a.name)) continue;
        out.push_back(' ');
        out.append(a.name);
        out.append("=\"");
        append_escaped_xml(out, a.value);
        out.push_back('"');
    }
    if (e.children.empty()) {
        out.append("/>");
        return;
    }
    out.push_back('>');
    for (const auto& c : e.children) {
        if (const std::string* t = c.text()) append_escaped_xml(out, *t);
        else write_xml_element(*c.element(), out, depth + 1);
    }
    out.append("</");
    out.append(name);
    out.push_back('>');
}

std::string xml_outer_xml(const XmlElement& e) {
    std::string out;
    write_xml_element(e, out, 0);
    return out;
}

std::string xml_outer_xml_capped(const XmlElement* e) {
    if (!e) return {};
    std::string s = xml_outer_xml(*e);
    if (s.size() > kXmlOuterCap) return {};
    return s;
}

std::optional<std::string> xml_outer_xml_with_namespaces(const XmlElement& e) {
    std::string s = xml_outer_xml(e);
    const std::string_view name = e.name;
    if (s.size() < 1 + name.size() || s[0] != '<' || std::string_view(s).substr(1, name.size()) != name)
        return std::nullopt;
    std::string out;
    out.reserve(s.size() + 2048);
    out.push_back('<');
    out.append(name);
    for (const auto& row : KNOWN_NAMESPACES) {
        bool own = false;
        for (const auto& a : e.attributes) {
            if (a.name.size() == 6 + row.prefix.size() && a.name.starts_with("xmlns:") &&
                std::string_view(a.name).substr(6) == row.prefix) {
                own = true;
                break;
            }
        }
        if (own) continue;
        out.append(" xmlns:");
        out.append(row.prefix);
        out.append("=\"");
        append_escaped_xml(out, row.uri);
        out.push_back('"');
    }
    out.append(std::string_view(s).substr(1 + name.size()));
    if (out.size() > kXmlOuterWithNamespacesCap) return std::nullopt;
    return out;
}

bool is_relationship_attribute(std::string_view name) {
    return (name.size() >= 2 && name.starts_with("r:")) || name == "o:relid";
}

std::optional<std::string_view> vml_imagedata_rel_id(const XmlElement& data) {
    if (auto id = xml_attr(data, "r:id")) return id;
    return xml_attr(data, "o:relid");
}

bool collect_markup_rel_ids(const XmlElement& e, std::vector<std::string>& ids, size_t depth) {
    if (depth > kXmlMaxWalkDepth) return true;
    for (const auto& a : e.attributes) {
        if (!is_relationship_attribute(a.name)) continue;
        if (std::find(ids.begin(), ids.end(), a.value) != ids.end()) continue;
        if (ids.size() >= kXmlMaxMarkupRelIds) return false;
        ids.push_back(a.value);
    }
    for (const auto& c : e.children)
        if (const XmlElement* el = c.element(); el && !collect_markup_rel_ids(*el, ids, depth + 1)) return false;
    return true;
}

XmlAttributeList root_namespace_attrs() {
    XmlAttributeList out;
    out.reserve(KNOWN_NAMESPACES.size() + 1);
    for (const auto& row : KNOWN_NAMESPACES)
        out.push_back(XmlAttribute{"xmlns:" + std::string(row.prefix), std::string(row.uri)});
    out.push_back(XmlAttribute{"mc:Ignorable", "w14 w15 wp14"});
    return out;
}

std::string xml_declaration() { return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"; }

std::string next_xmlns_decl_text(std::span<const XmlAttribute> attrs) {
    std::string out;
    for (const auto& a : attrs) {
        if (!a.name.starts_with("xmlns:")) continue;
        out.push_back(' ');
        out.append(a.name);
        out.append("=\"");
        out.append(a.value);
        out.push_back('"');
    }
    return out;
}

}  // namespace tressel::docx
