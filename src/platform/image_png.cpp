// PNG encoding through libpng.

#include <png.h>

#include "platform/image.h"

namespace drel::platform {

namespace {

void write_to_vector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// libpng reports errors by longjmp; nothing with a destructor lives in this
// frame across setjmp, so the jump leaves no object half-alive.
bool encode(const RgbaImage& image, bool with_alpha, bool fixed, std::vector<uint8_t>* out, uint8_t* row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, write_to_vector, flush_nothing);
    if (fixed) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
        png_set_compression_level(png, 6);
    }
    png_set_IHDR(png, info, image.width, image.height, 8, with_alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t channels = with_alpha ? 4 : 3;
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* src = image.pixels.data() + static_cast<size_t>(y) * image.width * 4;
        for (uint32_t x = 0; x < image.width; ++x) {
            for (size_t c = 0; c < channels; ++c) row[x * channels + c] = src[x * 4 + c];
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> encode_png(const RgbaImage& image, PngColor color) {
    if (image.width == 0 || image.height == 0 || image.width > 0x7FFFFFFF || image.height > 0x7FFFFFFF ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 4);
    const bool rgba = color == PngColor::Rgba;
    if (!encode(image, rgba || image.has_alpha, rgba, &out, row.data())) return std::nullopt;
    return out;
}

}  // namespace drel::platform
