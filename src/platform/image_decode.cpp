// Format sniffing and the choice of raster decoder.

#include <cstring>

#include "platform/image.h"

namespace drel::platform {

namespace {

// Picks a raster decoder from the first bytes of the data and runs it under the caller's limits.
// The signature length is passed in because some signatures contain a zero byte, and a buffer too
// short for a signature simply does not match.
bool starts(std::span<const uint8_t> b, const char* sig, size_t n, size_t at = 0) {
    return b.size() >= at + n && std::memcmp(b.data() + at, sig, n) == 0;
}

// The BMP and PCX decoders take only a byte limit, so the side limit is applied to their finished
// picture. An empty result passes through unchanged.
std::optional<RgbaImage> within_sides(std::optional<RgbaImage> image, const ImageLimits& limits) {
    if (image && (image->width > limits.max_side || image->height > limits.max_side)) return std::nullopt;
    return image;
}

}  // namespace

ImageFormat sniff_image_format(std::span<const uint8_t> b) {
    if (starts(b, "\x89PNG\r\n\x1a\n", 8)) return ImageFormat::Png;
    if (starts(b, "\xFF\xD8\xFF", 3)) return ImageFormat::Jpeg;
    if (starts(b, "GIF87a", 6) || starts(b, "GIF89a", 6)) return ImageFormat::Gif;
    if (starts(b, "II*\0", 4) || starts(b, "MM\0*", 4)) return ImageFormat::Tiff;
    // Bytes 4 to 7 hold the RIFF size and are not compared.
    if (starts(b, "RIFF", 4) && starts(b, "WEBP", 4, 8)) return ImageFormat::Webp;
    if (starts(b, "BM", 2)) return ImageFormat::Bmp;
    // PCX has only a one-byte signature, so the version, the encoding byte and room for its
    // 128-byte header are tested too.
    if (b.size() >= 128 && b[0] == 0x0A && b[1] <= 5 && b[1] != 1 && b[2] <= 1) return ImageFormat::Pcx;
    return ImageFormat::Unknown;
}

std::optional<RgbaImage> decode_raster_image(std::span<const uint8_t> bytes, const ImageLimits& limits) {
    switch (sniff_image_format(bytes)) {
        case ImageFormat::Png: return decode_png(bytes, limits);
        case ImageFormat::Jpeg: return decode_jpeg(bytes, limits);
        case ImageFormat::Gif: return decode_gif(bytes, limits);
        case ImageFormat::Tiff: return decode_tiff(bytes, limits);
        case ImageFormat::Webp: return decode_webp(bytes, limits);
        case ImageFormat::Bmp: return within_sides(decode_bmp(bytes, limits.max_bytes), limits);
        case ImageFormat::Pcx: return within_sides(decode_pcx(bytes, false, limits.max_bytes), limits);
        case ImageFormat::Unknown: break;
    }
    return std::nullopt;
}

}  // namespace drel::platform
