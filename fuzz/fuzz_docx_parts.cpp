// The package-level part readers on arbitrary bytes: the first byte picks
// the styles, numbering, settings or theme part of a fixed package and the
// rest becomes that part; the document must read. The colour services run
// over every element and attribute of the bytes read as XML.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docx/read/color_services.h"
#include "docx/read/reader.h"
#include "docx/xml.h"

using namespace tressel;
using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

static PartBytes bytes_of(std::string_view s) { return std::make_shared<const std::vector<uint8_t>>(s.begin(), s.end()); }

static const char* const kTargets[] = {"word/styles.xml", "word/numbering.xml", "word/settings.xml", "word/theme/theme1.xml"};

static PartMap package(size_t which, std::string_view part) {
    constexpr std::string_view kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    PartMap parts;
    parts.insert("_rels/.rels",
                 bytes_of(std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                      "<Relationship Id=\"rId1\" Type=\"") +
                          std::string(kRels) + "officeDocument\" Target=\"word/document.xml\"/></Relationships>"));
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const char* kinds[] = {"styles", "numbering", "settings", "theme"};
    for (size_t i = 0; i < 4; ++i)
        rels += "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" + std::string(kRels) + kinds[i] +
                "\" Target=\"" + std::string(kTargets[i]).substr(5) + "\"/>";
    parts.insert("word/_rels/document.xml.rels", bytes_of(rels + "</Relationships>"));
    parts.insert("word/document.xml",
                 bytes_of("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                          "<w:body><w:p/></w:body></w:document>"));
    parts.insert(kTargets[which], bytes_of(part));
    return parts;
}

template <class F>
static void each_element(const XmlElement& e, F&& f, size_t depth = 0) {
    if (depth > kXmlMaxWalkDepth) return;
    f(e);
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) each_element(*c, f, depth + 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view part(reinterpret_cast<const char*>(data + 1), size - 1);
    ReadReport report;
    const auto doc = read_document(package(data[0] % 4, part), report);
    check(doc.has_value());
    check(doc->settings.theme_colors.size() == 12);

    const auto root = read_xml_limited(part);
    if (!root) return 0;
    const std::vector<doc::Rgb> palette(doc->settings.theme_colors.begin(), doc->settings.theme_colors.begin() + (data[0] % 13));
    const DrawingColor placeholder{{1, 2, 3}, 40};
    each_element(*root, [&](const XmlElement& e) {
        if (const auto c = read_drawingml_color(e, palette, placeholder))
            check(c->transparency >= 0 && c->transparency <= 100);
        (void)read_first_fill(e, palette);
        (void)read_fill_color(e, palette);
        if (const auto a = read_solid_fill_alpha(&e)) check(*a <= 100'000);
        (void)scan_vml_shape(e);
        for (const XmlAttribute& a : e.attributes) {
            (void)parse_vml_color(a.value);
            if (const auto f = parse_vml_fraction(a.value)) check(std::isfinite(*f));
        }
    });
    return 0;
}
