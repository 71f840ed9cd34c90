#pragma once
// One part of a written DOCX package, for the conversion tests that look
// into what the writer made of a document.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zip_reader.h"

namespace mirn::hwp_to_word::testing {

// The part `name` of the package `docx`, as text (empty when missing).
inline std::string part_of(const std::vector<uint8_t>& docx, std::string_view name) {
    auto zip = drel::platform::ZipArchive::open_borrowed(docx);
    if (!zip) return {};
    const auto index = zip->find(name);
    if (!index) return {};
    auto text = zip->read_string(*index);
    return text ? std::move(*text) : std::string();
}

}  // namespace mirn::hwp_to_word::testing
