#pragma once
// A small HWPX package for tests: one header part and one section part.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zip_writer.h"

namespace drel::testing {

inline std::vector<uint8_t> one_section_hwpx(const std::string& header, const std::string& section) {
    platform::ZipWriter w;
    w.add("mimetype", "application/hwp+zip", platform::ZipMethod::Stored);
    w.add("Contents/content.hpf",
          "<?xml version=\"1.0\"?><opf:package xmlns:opf=\"urn:o\"><opf:manifest>"
          "<opf:item id=\"header\" href=\"Contents/header.xml\" media-type=\"application/xml\"/>"
          "<opf:item id=\"section0\" href=\"Contents/section0.xml\" media-type=\"application/xml\"/>"
          "</opf:manifest><opf:spine><opf:itemref idref=\"header\"/><opf:itemref idref=\"section0\"/></opf:spine>"
          "</opf:package>",
          platform::ZipMethod::Deflated);
    w.add("Contents/header.xml", header, platform::ZipMethod::Deflated);
    w.add("Contents/section0.xml", section, platform::ZipMethod::Deflated);
    return *w.finish();
}

// One section of `body` under a header of one character shape (10 pt, then
// `char_props`: more hh:charPr elements) and one justified paragraph shape
// at 160 % line spacing.
inline std::vector<uint8_t> plain_hwpx(const std::string& body, const std::string& char_props = "") {
    const std::string header =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" xmlns:hc=\"urn:c\" version=\"1.4\" "
        "secCnt=\"1\"><hh:refList><hh:charProperties itemCnt=\"1\"><hh:charPr id=\"0\" height=\"1000\"/>" +
        char_props +
        "</hh:charProperties><hh:paraProperties itemCnt=\"1\">"
        "<hh:paraPr id=\"0\"><hh:align horizontal=\"JUSTIFY\" vertical=\"BASELINE\"/>"
        "<hh:lineSpacing type=\"PERCENT\" value=\"160\" unit=\"HWPUNIT\"/></hh:paraPr>"
        "</hh:paraProperties></hh:refList></hh:head>";
    const std::string section =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\" "
        "xmlns:hc=\"urn:c\">" +
        body + "</hs:sec>";
    return one_section_hwpx(header, section);
}

}  // namespace drel::testing
