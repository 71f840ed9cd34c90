#pragma once
// A minimal DOCX package around body (and optionally header) XML, written
// with the package writer, for tests that need a whole document: content
// types, package and document relationships, and every known namespace
// declared on the part roots so fragments can use their usual prefixes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "docx/package.h"
#include "docx/xml_write.h"

namespace tressel::docx::testing {

struct MinimalDocx {
    std::string body;                   // children of `w:body`, before its `w:sectPr`
    std::optional<std::string> header;  // children of `w:hdr`: a default header when given
    // Children of the body's `w:sectPr` after the header reference; US Letter
    // with one-inch margins when empty.
    std::string section = R"(<w:pgSz w:w="12240" w:h="15840"/>)"
                          R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720")"
                          R"( w:footer="720" w:gutter="0"/>)";
    // Further parts (name, bytes), their Default content types by extension
    // (extension, type), and relationships of the main part (id, type, target).
    std::vector<std::pair<std::string, std::vector<uint8_t>>> parts;
    std::vector<std::pair<std::string, std::string>> defaults;
    std::vector<std::pair<std::string, std::string>> overrides;  // part name without '/', type
    std::vector<std::array<std::string, 3>> relationships;
    std::vector<std::array<std::string, 3>> external_relationships;  // TargetMode="External"
};

inline constexpr std::string_view kMinimalHeaderRelId = "rIdHeader1";

// A part root start tag with the known namespace declarations.
inline std::string minimal_root(std::string_view name) {
    std::string out = xml_declaration();
    write_xml_start_tag(out, name, root_namespace_attrs());
    return out;
}

inline std::vector<uint8_t> build_minimal_docx(const MinimalDocx& doc) {
    constexpr std::string_view kWordMl = "application/vnd.openxmlformats-officedocument.wordprocessingml";
    constexpr std::string_view kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string types = xml_declaration() +
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    for (const auto& [ext, type] : doc.defaults)
        types += "<Default Extension=\"" + escape_xml(ext) + "\" ContentType=\"" + escape_xml(type) + "\"/>";
    types += "<Override PartName=\"/word/document.xml\" ContentType=\"" + std::string(kWordMl) +
             ".document.main+xml\"/>";
    for (const auto& [name, type] : doc.overrides)
        types += "<Override PartName=\"/" + escape_xml(name) + "\" ContentType=\"" + escape_xml(type) + "\"/>";
    if (doc.header)
        types += "<Override PartName=\"/word/header1.xml\" ContentType=\"" + std::string(kWordMl) + ".header+xml\"/>";
    types += "</Types>";

    const std::string package_rels = xml_declaration() +
                                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                     "<Relationship Id=\"rId1\" Type=\"" +
                                     std::string(kRelTypes) + "/officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    std::string document_rels = xml_declaration() +
                                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    if (doc.header)
        document_rels += "<Relationship Id=\"" + std::string(kMinimalHeaderRelId) + "\" Type=\"" +
                         std::string(kRelTypes) + "/header\" Target=\"header1.xml\"/>";
    for (const auto& [id, type, target] : doc.relationships)
        document_rels += "<Relationship Id=\"" + escape_xml(id) + "\" Type=\"" + escape_xml(type) + "\" Target=\"" +
                         escape_xml(target) + "\"/>";
    for (const auto& [id, type, target] : doc.external_relationships)
        document_rels += "<Relationship Id=\"" + escape_xml(id) + "\" Type=\"" + escape_xml(type) + "\" Target=\"" +
                         escape_xml(target) + "\" TargetMode=\"External\"/>";
    document_rels += "</Relationships>";

    std::string document = minimal_root("w:document") + "<w:body>" + doc.body + "<w:sectPr>";
    if (doc.header)
        document += "<w:headerReference w:type=\"default\" r:id=\"" + std::string(kMinimalHeaderRelId) + "\"/>";
    document += doc.section + "</w:sectPr></w:body></w:document>";

    std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml", types},
        {"_rels/.rels", package_rels},
        {"word/document.xml", document},
        {"word/_rels/document.xml.rels", document_rels},
    };
    if (doc.header) parts.emplace_back("word/header1.xml", minimal_root("w:hdr") + *doc.header + "</w:hdr>");

    std::vector<PackageEntry> entries;
    for (const auto& [name, text] : parts)
        entries.push_back({name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}});
    for (const auto& [name, bytes] : doc.parts) entries.push_back({name, bytes});
    auto bytes = write_zip_package(entries);
    EXPECT_TRUE(bytes.has_value());
    return bytes ? std::move(*bytes) : std::vector<uint8_t>{};
}

}  // namespace tressel::docx::testing
