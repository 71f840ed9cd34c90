#pragma once
// The fixed parts of an HWPX package and the default previews.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace drel::serializer::hwpx {

std::string fixed_version_xml();
std::string fixed_settings_xml();
std::string fixed_container_xml();
std::string fixed_manifest_xml();  // 134 bytes
// A 1 x 1 fully transparent grey-with-alpha PNG (68 bytes).
std::vector<uint8_t> default_preview_png();
// A GIF or bitmap preview (HWP 5 files keep either) drawn again as the PNG
// the package takes; nothing for other bytes, bytes no decoder reads, or a
// thumbnail bigger than any the authoring program makes.
std::optional<std::vector<uint8_t>> preview_image_as_png(std::span<const uint8_t> bytes);

}  // namespace drel::serializer::hwpx
