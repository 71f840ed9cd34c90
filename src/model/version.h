#pragma once
// The HWP format version of a document.

#include <cstdint>
#include <string>

namespace drel::model {

// The four parts of the FileHeader's 32-bit version number: major is bits
// 24-31, minor 16-23, build 8-15, revision 0-7.
struct HwpVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t build = 0;
    uint8_t revision = 0;

    static constexpr HwpVersion from_u32(uint32_t v) {
        return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    }
    constexpr uint32_t to_u32() const {
        return (uint32_t(major) << 24) | (uint32_t(minor) << 16) | (uint32_t(build) << 8) | revision;
    }
    friend constexpr bool operator==(const HwpVersion&, const HwpVersion&) = default;
};

// "major.minor.build.revision", e.g. "5.1.0.0".
std::string to_string(const HwpVersion& v);

}  // namespace drel::model
