// WebP decoding through libwebp, opened on first use.

#include <webp/decode.h>

#include "platform/image.h"
#include "platform/lazy_library.h"

namespace drel::platform {

namespace {

// Only these two functions are looked up; both must be present for the accessor to give a library.
#define DREL_WEBP_FUNCTIONS(X) \
    X(WebPGetInfo) \
    X(WebPDecodeRGBAInto)

struct WebpLibrary {
    DREL_WEBP_FUNCTIONS(DREL_LAZY_MEMBER)
};

DREL_LAZY_LIBRARY_ACCESSOR(WebpLibrary, webp_library, DREL_LIBWEBP_SONAME, DREL_WEBP_FUNCTIONS)

}  // namespace

std::optional<RgbaImage> decode_webp(std::span<const uint8_t> bytes, const ImageLimits& limits) {
    const WebpLibrary* api = webp_library();
    if (api == nullptr || bytes.empty()) return std::nullopt;
    int w = 0, h = 0;
    // Reads the size from the header alone, so the limits are applied before any pixel is decoded.
    // The sign check comes before the casts to unsigned below.
    if (!api->WebPGetInfo(bytes.data(), bytes.size(), &w, &h) || w <= 0 || h <= 0) return std::nullopt;
    if (static_cast<uint32_t>(w) > limits.max_side || static_cast<uint32_t>(h) > limits.max_side ||
        uint64_t(w) * uint64_t(h) * 4 > limits.max_bytes)
        return std::nullopt;
    RgbaImage image;
    image.width = static_cast<uint32_t>(w);
    image.height = static_cast<uint32_t>(h);
    image.pixels.assign(size_t(w) * size_t(h) * 4, 0);
    // Decodes straight into the result with rows of w * 4 bytes. The buffer size goes along so
    // that libwebp can refuse to write past it; null means failure, and the partly filled picture
    // is dropped.
    if (api->WebPDecodeRGBAInto(bytes.data(), bytes.size(), image.pixels.data(), image.pixels.size(), w * 4) == nullptr)
        return std::nullopt;
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 255) {
            image.has_alpha = true;
            break;
        }
    return image;
}

}  // namespace drel::platform
