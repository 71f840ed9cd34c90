// Picture decoding for SVG embedding (BMP, PCX, size sniffing, PNG encoding)
// and the checking of ready SVG fragments, on arbitrary input.
#include <string_view>

#include "platform/image.h"
#include "renderer/svg/svg_image.h"
#include "renderer/svg/svg_raw.h"
#include "renderer/svg/svg_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> in(data, size);
    // Decoded pictures are limited to 16 MiB here so a run stays fast.
    constexpr uint64_t kLimit = 16u << 20;
    if (auto img = drel::platform::decode_bmp(in, kLimit)) (void)drel::platform::encode_png(*img);
    if (auto img = drel::platform::decode_pcx(in, true, kLimit)) (void)drel::platform::encode_png(*img);
    (void)drel::render::image_pixel_size(in);
    (void)drel::render::detect_image_mime(in);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)drel::render::checked_svg_fragment(text, "r1-");
    (void)drel::render::escape_svg_text(text);
    return 0;
}
