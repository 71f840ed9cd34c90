#pragma once
// A document through our HWP to DOCX conversion, the DOCX package (written
// and read again) and back to HWP.

#include <expected>
#include <string>

#include "model/document.h"
#include "worker/directions/library_directions.h"

namespace mirn::directions::testing {

inline std::expected<worker::HwpHandle, std::string> through_docx(drel::model::HwpDocument hwp) {
    LibraryDirections directions;
    const HeldHwpDocument held(std::move(hwp));
    worker::ExportReport report;
    const auto word = directions.convert_hwp_to_word(held, report);
    if (!word) return std::unexpected("to DOCX: " + word.error());
    const auto bytes = directions.write_docx(*word, report);
    if (!bytes) return std::unexpected(std::string("writing the package"));
    const auto read = directions.read_docx(*bytes, nullptr);
    if (!read) return std::unexpected(std::string("reading the package"));
    worker::ExportReport back;
    auto converted = directions.convert_word_to_hwp(*read, back);
    if (!converted) return std::unexpected("back to HWP: " + converted.error());
    return converted;
}

}  // namespace mirn::directions::testing
