#pragma once
// The built-in blank HWP 5 document, made by our own code. tools/make_samples
// writes its bytes as a C++ array that the document core compiles in; a unit
// test builds it again and compares.

#include <cstdint>
#include <string>
#include <vector>

namespace drel::cli {

// An HWP 5.1.0.1 compound file (compressed streams): one A4 section holding
// one empty paragraph with its section and column definitions; the tables
// of a new document (two faces per language, 7 character shapes, 20
// paragraph shapes, 22 styles, one numbering, 3 tab definitions, 2 border
// fills); the preview text and a PNG preview of the empty page drawn by our
// SVG output through librsvg; summary information without personal names,
// document options and the script streams.
std::vector<uint8_t> build_blank_hwp5();

// The C++ source holding the bytes (namespace drel::core::blank_data,
// kBytes and kSize).
std::string blank_document_cpp(const std::vector<uint8_t>& bytes);

}  // namespace drel::cli
