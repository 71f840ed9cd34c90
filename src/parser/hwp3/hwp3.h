#pragma once
// The HWP 3 document reader: a whole legacy HWP 3.x file to one document of
// the model (one section), or the reason it cannot be read.

#include <cstdint>
#include <expected>
#include <span>

#include "model/document.h"
#include "model/errors.h"

namespace drel::hwp3 {

// Reads nothing outside `data` and keeps no state between calls.
std::expected<model::HwpDocument, model::Hwp3Error> parse_hwp3(std::span<const uint8_t> data);

}  // namespace drel::hwp3
