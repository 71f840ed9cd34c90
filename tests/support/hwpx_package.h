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

}  // namespace drel::testing
