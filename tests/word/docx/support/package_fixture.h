#pragma once
// Small DOCX packages assembled part by part for reader tests: parts are
// given as text, relationships as (id, type kind, target) triples, and the
// content types are declared from what was added.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "docx/package.h"
#include "docx/xml_write.h"

namespace tressel::docx::testing {

inline constexpr std::string_view kOfficeRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr std::string_view kWordMl = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

struct Rel {
    std::string id;
    std::string type;  // a kind ("styles") under the officeDocument types, or a whole type
    std::string target;
    bool external = false;
};

inline std::string rels_xml(const std::vector<Rel>& rels) {
    std::string out = xml_declaration() + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const Rel& r : rels) {
        const std::string type = r.type.find(':') == std::string::npos ? std::string(kOfficeRels) + r.type : r.type;
        out += "<Relationship Id=\"" + escape_xml(r.id) + "\" Type=\"" + escape_xml(type) + "\" Target=\"" +
               escape_xml(r.target) + "\"" + (r.external ? " TargetMode=\"External\"" : "") + "/>";
    }
    return out + "</Relationships>";
}

// A root start tag with every known namespace declared.
inline std::string root_open(std::string_view name) {
    std::string out = xml_declaration();
    write_xml_start_tag(out, name, root_namespace_attrs());
    return out;
}

struct PackageFixture {
    std::map<std::string, std::string> parts;
    std::map<std::string, std::string> types;  // part name -> content type override

    void add(const std::string& name, std::string text, std::string content_type = "") {
        parts[name] = std::move(text);
        if (!content_type.empty()) types[name] = std::move(content_type);
    }
    void add_rels(std::string_view source, const std::vector<Rel>& rels) {
        add(relationships_part_name(source), rels_xml(rels));
    }

    std::string content_types() const {
        std::string out = xml_declaration() +
                          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
        for (const auto& [name, type] : types)
            out += "<Override PartName=\"/" + escape_xml(name) + "\" ContentType=\"" + escape_xml(type) + "\"/>";
        return out + "</Types>";
    }

    PartMap part_map() const {
        PartMap map;
        auto put = [&](const std::string& name, const std::string& text) {
            map.insert(name, std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end()));
        };
        put("[Content_Types].xml", content_types());
        for (const auto& [name, text] : parts) put(name, text);
        return map;
    }

    std::vector<uint8_t> zip() const {
        const std::string ct = content_types();
        std::vector<PackageEntry> entries = {{"[Content_Types].xml", {reinterpret_cast<const uint8_t*>(ct.data()), ct.size()}}};
        for (const auto& [name, text] : parts)
            entries.push_back({name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}});
        auto bytes = write_zip_package(entries);
        EXPECT_TRUE(bytes.has_value());
        return bytes ? std::move(*bytes) : std::vector<uint8_t>{};
    }
};

// A package whose main part is `main_name` with the body children given,
// related from the package; the main part's relationships are `main_rels`.
inline PackageFixture word_package(std::string body = "<w:p/>", std::vector<Rel> main_rels = {},
                                   std::string main_name = "word/document.xml") {
    PackageFixture p;
    p.add(main_name, root_open("w:document") + "<w:body>" + body + "</w:body></w:document>",
          std::string(kWordMl) + "document.main+xml");
    p.add_rels("", {{"rId1", "officeDocument", main_name}});
    p.add_rels(main_name, main_rels);
    return p;
}

}  // namespace tressel::docx::testing
