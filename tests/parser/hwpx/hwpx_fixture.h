#pragma once
// Builds small HWPX packages for the reader tests.

#include <string>
#include <utility>
#include <vector>

#include "platform/zip_writer.h"

namespace drel::hwpx::testing {

using Parts = std::vector<std::pair<std::string, std::string>>;

// A ZIP archive holding the parts in order (deflated, "mimetype" stored).
inline std::vector<uint8_t> make_zip(const Parts& parts) {
    platform::ZipWriter w;
    for (const auto& [name, data] : parts)
        w.add(name, data, name == "mimetype" ? platform::ZipMethod::Stored : platform::ZipMethod::Deflated);
    return *w.finish();
}

// A manifest listing items (id, href, media type) and a spine of idrefs.
inline std::string manifest(const std::vector<std::vector<std::string>>& items, const std::vector<std::string>& spine) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><opf:package xmlns:opf=\"http://www.idpf.org/2007/opf/\">"
        "<opf:manifest>";
    for (const auto& it : items) {
        s += "<opf:item id=\"" + it[0] + "\" href=\"" + it[1] + "\" media-type=\"" + it[2] + "\"";
        if (it.size() > 3) s += " " + it[3];
        s += "/>";
    }
    s += "</opf:manifest><opf:spine>";
    for (const auto& id : spine) s += "<opf:itemref idref=\"" + id + "\"/>";
    s += "</opf:spine></opf:package>";
    return s;
}

inline const char* kMinimalHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" version=\"1.4\" secCnt=\"1\">"
    "<hh:refList/></hh:head>";

inline std::string section_xml(const std::string& inner = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\">" + inner +
           "</hs:sec>";
}

// A package with one section and the given extra parts appended.
inline Parts basic_parts(Parts extra = {}, std::string header = kMinimalHeader) {
    Parts p = {
        {"mimetype", "application/hwp+zip"},
        {"Contents/content.hpf",
         manifest({{"header", "Contents/header.xml", "application/xml"},
                   {"section0", "Contents/section0.xml", "application/xml"}},
                  {"header", "section0"})},
        {"Contents/header.xml", std::move(header)},
        {"Contents/section0.xml", section_xml()},
    };
    for (auto& e : extra) p.push_back(std::move(e));
    return p;
}

}  // namespace drel::hwpx::testing
