#pragma once
// The HWPX package test of format detection, and a stand-in for the HWP 3
// reader until it exists (it replaces the stand-in by its own entry,
// drel::hwp3::parse_hwp3, in parse_document).

#include <cstdint>
#include <expected>
#include <span>

#include "model/document.h"
#include "model/errors.h"

namespace drel::parser {

// True when the bytes open as a ZIP archive holding both
// "Contents/content.hpf" and "Contents/header.xml".
bool is_hwpx_package(std::span<const uint8_t> bytes);

std::expected<model::HwpDocument, model::Hwp3Error> parse_hwp3_unavailable(std::span<const uint8_t> bytes);

}  // namespace drel::parser
