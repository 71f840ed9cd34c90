#pragma once
// The HWPX package test of format detection.

#include <cstdint>
#include <span>


namespace drel::parser {

// True when the bytes open as a ZIP archive holding both
// "Contents/content.hpf" and "Contents/header.xml".
bool is_hwpx_package(std::span<const uint8_t> bytes);

}  // namespace drel::parser
