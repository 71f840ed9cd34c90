// JPEG decoding through libjpeg-turbo, opened on first use.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "platform/image.h"
#include "platform/lazy_library.h"

namespace drel::platform {

namespace {

// The list is expanded twice, once for the members and once for their lookups, so a name added
// here gets both. One name absent from the library makes the accessor give null, and decode_jpeg
// then refuses its input.
#define DREL_JPEG_FUNCTIONS(X) \
    X(jpeg_std_error) \
    X(jpeg_CreateDecompress) \
    X(jpeg_mem_src) \
    X(jpeg_read_header) \
    X(jpeg_start_decompress) \
    X(jpeg_read_scanlines) \
    X(jpeg_destroy_decompress)

struct JpegLibrary {
    DREL_JPEG_FUNCTIONS(DREL_LAZY_MEMBER)
};

DREL_LAZY_LIBRARY_ACCESSOR(JpegLibrary, jpeg_library, DREL_LIBJPEG_SONAME, DREL_JPEG_FUNCTIONS)

struct ErrorJump {
    // Must stay the first member: jump_out receives only a pointer to this part and casts it to
    // the whole ErrorJump.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, and its default one ends the process. This one
// lands in decode, where setjmp then gives 1.
[[noreturn]] void jump_out(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1); }
void say_nothing(j_common_ptr) {}
void say_nothing_level(j_common_ptr, int) {}

// The decompressor and the error jump live in the caller's frame; nothing
// with a destructor lives here across setjmp.
bool decode(const JpegLibrary& api, std::span<const uint8_t> bytes, const ImageLimits* limits,
            jpeg_decompress_struct* cinfo, ErrorJump* err, RgbaImage* out, std::vector<uint8_t>* cmyk_row) {
    // Set before jpeg_CreateDecompress, which can already report an error through cinfo->err.
    // jpeg_std_error fills in all the handlers, so the three replacements have to come after it.
    cinfo->err = api.jpeg_std_error(&err->mgr);
    err->mgr.error_exit = jump_out;
    err->mgr.output_message = say_nothing;
    err->mgr.emit_message = say_nothing_level;
    // Reached by any libjpeg error below, at whatever depth. cinfo arrives zeroed, so a failure
    // before its memory manager exists leaves nothing for the destroy call to free.
    if (setjmp(err->jump)) {
        api.jpeg_destroy_decompress(cinfo);
        return false;
    }
    api.jpeg_CreateDecompress(cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    // Whole-picture buffers (progressive and multi-scan pictures) beyond
    // the limit fail: no backing store is configured.
    cinfo->mem->max_memory_to_use = static_cast<long>(limits->max_bytes);
    api.jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (api.jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        api.jpeg_destroy_decompress(cinfo);
        return false;
    }
    const uint32_t w = cinfo->image_width, h = cinfo->image_height;
    // Checked before any pixel buffer is sized. The product is taken in 64 bits: 65535 x 65535 x 4
    // is 17179344900, which would wrap in 32.
    if (w == 0 || h == 0 || w > limits->max_side || h > limits->max_side ||
        uint64_t{w} * h * 4 > limits->max_bytes) {
        api.jpeg_destroy_decompress(cinfo);
        return false;
    }
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    // libjpeg does not convert CMYK to RGB, so those pictures come out as inks and are mixed
    // below. JCS_EXT_RGBA writes alpha 255 itself, straight into the result.
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    api.jpeg_start_decompress(cinfo);
    // The buffers are sized from w and h, so the rows libjpeg writes must have exactly that size.
    if (cinfo->output_width != w || cinfo->output_height != h) {
        api.jpeg_destroy_decompress(cinfo);
        return false;
    }
    out->width = w;
    out->height = h;
    out->pixels.assign(size_t{w} * h * 4, 0);
    if (cmyk) cmyk_row->assign(size_t{w} * 4, 0);
    // Adobe's CMYK pictures store the inks inverted.
    const bool inverted = cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < h) {
        // Taken before the read, since jpeg_read_scanlines advances output_scanline.
        const uint32_t y = cinfo->output_scanline;
        JSAMPROW row = cmyk ? cmyk_row->data() : out->pixels.data() + size_t{y} * w * 4;
        if (api.jpeg_read_scanlines(cinfo, &row, 1) != 1) break;
        if (cmyk) {
            uint8_t* px = out->pixels.data() + size_t{y} * w * 4;
            for (uint32_t x = 0; x < w; ++x) {
                unsigned c = (*cmyk_row)[x * 4], m = (*cmyk_row)[x * 4 + 1], yy = (*cmyk_row)[x * 4 + 2],
                         k = (*cmyk_row)[x * 4 + 3];
                // From here on 255 means no ink, so multiplying by k gives the light left: c = 200
                // and k = 128 give 200 * 128 / 255 = 100.
                if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                px[x * 4] = static_cast<uint8_t>(c * k / 255);
                px[x * 4 + 1] = static_cast<uint8_t>(m * k / 255);
                px[x * 4 + 2] = static_cast<uint8_t>(yy * k / 255);
                px[x * 4 + 3] = 255;
            }
        }
    }
    // A picture cut short keeps what was read; the rest stays transparent.
    api.jpeg_destroy_decompress(cinfo);
    return true;
}

}  // namespace

std::optional<RgbaImage> decode_jpeg(std::span<const uint8_t> bytes, const ImageLimits& limits) {
    const JpegLibrary* api = jpeg_library();
    if (api == nullptr || bytes.size() < 4) return std::nullopt;
    jpeg_decompress_struct cinfo{};
    ErrorJump err{};
    RgbaImage image;
    std::vector<uint8_t> cmyk_row;
    if (!decode(*api, bytes, &limits, &cinfo, &err, &image, &cmyk_row)) return std::nullopt;
    return image;
}

}  // namespace drel::platform
