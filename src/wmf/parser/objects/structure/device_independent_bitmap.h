#pragma once
// The two picture structures of metafiles: Bitmap16 and the
// device-independent bitmap (DIB) with its four header kinds, colour tables
// and pixel data.

#include <cstdint>
#include <variant>
#include <vector>

#include "wmf/parser/cursor.h"

namespace drel::wmf {

// ColorUsage: how a DIB's colour table is stored.
namespace color_usage {
inline constexpr uint16_t DIB_RGB_COLORS = 0;
inline constexpr uint16_t DIB_PAL_COLORS = 1;
inline constexpr uint16_t DIB_PAL_INDICES = 2;
}  // namespace color_usage

// Compression values.
namespace compression {
inline constexpr uint32_t BI_RGB = 0;
inline constexpr uint32_t BI_RLE8 = 1;
inline constexpr uint32_t BI_RLE4 = 2;
inline constexpr uint32_t BI_BITFIELDS = 3;
inline constexpr uint32_t BI_JPEG = 4;
inline constexpr uint32_t BI_PNG = 5;
inline constexpr uint32_t BI_CMYK = 0x0B;
inline constexpr uint32_t BI_CMYKRLE8 = 0x0C;
inline constexpr uint32_t BI_CMYKRLE4 = 0x0D;
}  // namespace compression

// LogicalColorSpace values.
namespace color_space {
inline constexpr uint32_t LCS_CALIBRATED_RGB = 0x00000000;
inline constexpr uint32_t LCS_sRGB = 0x73524742;
inline constexpr uint32_t LCS_WINDOWS_COLOR_SPACE = 0x57696E20;
inline constexpr uint32_t LCS_PROFILE_LINKED = 0x4C494E4B;
inline constexpr uint32_t LCS_PROFILE_EMBEDDED = 0x4D424544;
}  // namespace color_space

struct Bitmap16 {
    int16_t type = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t width_bytes = 0;
    uint8_t planes = 1;
    uint8_t bits_pixel = 1;
    std::vector<uint8_t> bits;  // empty after read_bitmap16_header
};

enum class DibHeaderKind : uint8_t { Core, Info, V4, V5 };

struct CieXyz {
    int32_t x = 0, y = 0, z = 0;
};
struct CieXyzTriple {
    CieXyz red, green, blue;
};

// One DIB header of any kind. Fields a kind does not have stay 0. A Core
// header's 16-bit Width and Height are held widened.
struct BitmapInfoHeader {
    DibHeaderKind kind = DibHeaderKind::Info;
    uint32_t header_size = 40;  // as stored
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bit_count = 0;
    // Info, V4, V5:
    uint32_t compression = compression::BI_RGB;
    uint32_t image_size = 0;
    int32_t x_pels_per_meter = 0;
    int32_t y_pels_per_meter = 0;
    uint32_t color_used = 0;
    uint32_t color_important = 0;
    // V4, V5; for an Info header with BI_BITFIELDS, the three masks that
    // follow it (masks_after_header).
    uint32_t red_mask = 0, green_mask = 0, blue_mask = 0, alpha_mask = 0;
    bool masks_after_header = false;
    uint32_t color_space_type = 0;
    CieXyzTriple endpoints;
    uint32_t gamma_red = 0, gamma_green = 0, gamma_blue = 0;
    // V5:
    uint32_t intent = 0;
    uint32_t profile_data = 0;
    uint32_t profile_size = 0;
    uint32_t reserved = 0;

    // Bytes the header kind occupies: 12, 40, 108 or 124.
    uint32_t written_size() const;
    // Rows of pixels: |Height| (Core: Height).
    uint64_t rows() const;
    uint64_t abs_width() const;
};

struct RgbQuad {
    uint8_t blue = 0, green = 0, red = 0, reserved = 0;
    bool operator==(const RgbQuad&) const = default;
};
struct RgbTriple {
    uint8_t blue = 0, green = 0, red = 0;  // as stored
    bool operator==(const RgbTriple&) const = default;
};

// The colour table: absent, palette indices (DIB_PAL_COLORS), RGBQuads or
// RGBTriples (Core headers). Never more than 256 entries.
using DibColors = std::variant<std::monostate, std::vector<uint16_t>, std::vector<RgbQuad>, std::vector<RgbTriple>>;

inline constexpr size_t kMaxDibColors = 256;

struct DeviceIndependentBitmap {
    BitmapInfoHeader dib_header_info;
    DibColors colors;
    std::vector<uint8_t> bitmap_buffer;  // the pixel data
    uint64_t consumed = 0;
};

WmfResult<Read<uint16_t>> read_bit_count(WmfCursor& c);
WmfResult<Read<Bitmap16>> read_bitmap16_header(WmfCursor& c);
WmfResult<Read<Bitmap16>> read_bitmap16(WmfCursor& c);
// Bytes of a Bitmap16's bits: Height rows of ((Width * BitsPixel + 15) / 8)
// bytes rounded down to even; 0 when that is not positive.
uint64_t bitmap16_bits_size(const Bitmap16& head);

WmfResult<Read<BitmapInfoHeader>> read_dib_header(WmfCursor& c);
WmfResult<Read<RgbQuad>> read_rgb_quad(WmfCursor& c);
// Entries of the colour table the header calls for (before the 256 cap).
uint64_t dib_color_count(const BitmapInfoHeader& h);
// Bytes of uncompressed pixel data; the largest 64-bit value on overflow.
uint64_t dib_pixel_data_size(const BitmapInfoHeader& h);

// Reads a whole DIB under a colour usage (DIB_RGB_COLORS, DIB_PAL_COLORS,
// DIB_PAL_INDICES). A table longer than 256 entries is read in full and its
// first 256 entries kept; an Info header with BI_BITFIELDS has its three
// masks read from after it.
WmfResult<Read<DeviceIndependentBitmap>> read_device_independent_bitmap(WmfCursor& c, uint16_t color_usage);

}  // namespace drel::wmf
