// The picture decoders (PNG, JPEG, GIF, TIFF, WebP, BMP, PCX) on arbitrary
// bytes under small limits: a decoded picture has the size it claims and
// stays within the limits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const drel::platform::ImageLimits limits{static_cast<uint32_t>(1 + data[0] % 64) * 16, uint64_t{4} << 20};
    auto img = drel::platform::decode_raster_image(std::span<const uint8_t>(data + 1, size - 1), limits);
    if (!img) return 0;
    if (img->width == 0 || img->height == 0 || img->width > limits.max_side || img->height > limits.max_side ||
        img->pixels.size() != size_t{img->width} * img->height * 4 || img->pixels.size() > limits.max_bytes) {
        std::fprintf(stderr, "decoded %ux%u outside the limits\n", img->width, img->height);
        std::abort();
    }
    return 0;
}
