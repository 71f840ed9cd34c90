#pragma once
// The fixed parts of an HWPX package and the default previews.

#include <cstdint>
#include <string>
#include <vector>

namespace drel::serializer::hwpx {

std::string fixed_version_xml();
std::string fixed_settings_xml();
std::string fixed_container_xml();
std::string fixed_manifest_xml();  // 134 bytes
// A 1 x 1 fully transparent grey-with-alpha PNG (68 bytes).
std::vector<uint8_t> default_preview_png();

}  // namespace drel::serializer::hwpx
