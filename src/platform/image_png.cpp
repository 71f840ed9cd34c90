// PNG decoding and encoding through libpng.

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/image.h"

namespace drel::platform {

namespace {

// libpng hands over the output in pieces; each is appended to the vector given to
// png_set_write_fn.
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
    // Every libpng error after this point arrives here. png and info are not changed between
    // setjmp and a possible jump, so both still hold their values for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, write_to_vector, flush_nothing);
    // One filter for all rows and a set level replace libpng's own choice of filter and level.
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
            // Squeezes out the alpha byte when three channels are written, so row needs width *
            // channels bytes; the caller provides width * 4, enough for both cases.
            for (size_t c = 0; c < channels; ++c) row[x * channels + c] = src[x * 4 + c];
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// PNG stores its integers with the high byte first, whatever the machine's order: 640 becomes 00
// 00 02 80.
void put_u32be(std::vector<uint8_t>* out, uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)};
    out->insert(out->end(), b, b + 4);
}

// Type names are passed as literals of four letters and a terminator; the terminator is not
// written. Data may be null when size is 0.
void put_chunk(std::vector<uint8_t>* out, const char (&type)[5], const uint8_t* data, size_t size) {
    put_u32be(out, static_cast<uint32_t>(size));
    const size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    if (size != 0) out->insert(out->end(), data, data + size);
    // The checksum covers the type and the data but not the length, so it runs from start, noted
    // after the length was appended.
    put_u32be(out, static_cast<uint32_t>(libdeflate_crc32(0, out->data() + start, out->size() - start)));
}

// The rows filtered (Up: each the difference from the row above, the first
// row kept as it is; else no filter), `channels` of each RGBA pixel, and
// deflated in one call into a single IDAT, at `level`, or for a negative
// level at 6 or 1 as a sample band tells.
std::optional<std::vector<uint8_t>> encode_packed(const RgbaImage& image, size_t channels, bool up, int level) {
    const size_t stride = static_cast<size_t>(image.width) * channels;
    // Each row carries one filter byte in front, hence stride + 1.
    const size_t filtered_size = (stride + 1) * image.height;
    std::vector<uint8_t> filtered(filtered_size);
    const size_t source_stride = static_cast<size_t>(image.width) * 4;
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* cur = image.pixels.data() + source_stride * y;
        uint8_t* out = filtered.data() + (stride + 1) * y;
        // Alpha is dropped pixel by pixel here and the rows stay unfiltered, so `up` has no effect
        // for three channels.
        if (channels == 3) {
            out[0] = 0;  // None
            for (uint32_t x = 0; x < image.width; ++x) std::memcpy(out + 1 + x * 3, cur + x * 4, 3);
            continue;
        }
        out[0] = up ? 2 : 0;
        if (!up || y == 0) {
            std::memcpy(out + 1, cur, stride);
        } else {
            // Steps back one source row, which is right because this branch runs with four
            // channels, where stride equals source_stride. The differences wrap modulo 256: 10
            // below 250 is stored as 16, and a decoder's 250 + 16 gives 10 again.
            const uint8_t* above = cur - stride;
            for (size_t i = 0; i < stride; ++i) out[1 + i] = static_cast<uint8_t>(cur[i] - above[i]);
        }
    }
    // Level 6 searches longer than level 1 and on gradients and tiled
    // pictures gives streams two to four times smaller; on noise (photos,
    // dithering) it gains a tenth at three times the time. A band of about
    // 1 MiB of rows from the middle, packed both ways, tells which this is.
    libdeflate_compressor* fast = libdeflate_alloc_compressor(level >= 0 ? level : 1);
    libdeflate_compressor* thorough = level >= 0 ? nullptr : libdeflate_alloc_compressor(6);
    // With a given level only `fast` is made, holding that level; a negative level needs both
    // compressors. If one is lacking, bound stays 0, nothing is packed and the function ends with
    // nullopt.
    const bool ready = fast != nullptr && (level >= 0 || thorough != nullptr);
    const size_t bound =
        ready ? libdeflate_zlib_compress_bound(thorough != nullptr ? thorough : fast, filtered_size) : 0;
    // Left uninitialised: only the pages the compressor writes are touched.
    std::unique_ptr<uint8_t[]> packed(bound != 0 ? new (std::nothrow) uint8_t[bound] : nullptr);
    size_t packed_size = 0;
    if (packed) {
        libdeflate_compressor* chosen = fast;
        if (thorough != nullptr) {
            // A picture 1000 wide with four channels has rows of 4001 bytes, so the band is
            // 1048576 / 4001 = 262 rows; at height 1000 it starts at row 369. The clamp gives at
            // least one row when a row is longer than 1 MiB, and the whole picture when it is
            // small. It needs a height of at least 1, which encode_png checks.
            const size_t band_rows = std::clamp<size_t>((size_t{1} << 20) / (stride + 1), 1, image.height);
            const size_t band_start = (image.height - band_rows) / 2 * (stride + 1),
                         band_size = band_rows * (stride + 1);
            // Both trials write over the same buffer, since only their sizes matter; the final
            // call below fills it again from the start.
            const size_t by_fast =
                libdeflate_zlib_compress(fast, filtered.data() + band_start, band_size, packed.get(), bound);
            const size_t by_thorough =
                libdeflate_zlib_compress(thorough, filtered.data() + band_start, band_size, packed.get(), bound);
            // Level 6 is taken when its result is under four fifths of the other: against 1000
            // bytes, 799 passes (3995 < 4000) and 800 does not.
            if (by_thorough != 0 && by_thorough * 5 < by_fast * 4) chosen = thorough;
        }
        packed_size = libdeflate_zlib_compress(chosen, filtered.data(), filtered_size, packed.get(), bound);
    }
    if (fast) libdeflate_free_compressor(fast);
    if (thorough) libdeflate_free_compressor(thorough);
    // A size of 0 stands for any failure above. The upper bound is the largest length a PNG chunk
    // may state, and the whole stream goes into one chunk.
    if (packed_size == 0 || packed_size > 0x7FFFFFFF) return std::nullopt;
    filtered = {};

    std::vector<uint8_t> png;
    // Room for everything around the stream: signature 8, IHDR 25, IDAT framing 12 and IEND 12
    // make 57 bytes.
    png.reserve(packed_size + 64);
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.insert(png.end(), kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    put_u32be(&header, image.width);
    put_u32be(&header, image.height);
    // 8 bits, RGB or RGBA, deflate, adaptive filters, no interlace
    header.insert(header.end(), {8, static_cast<uint8_t>(channels == 3 ? 2 : 6), 0, 0, 0});
    put_chunk(&png, "IHDR", header.data(), header.size());
    put_chunk(&png, "IDAT", packed.get(), packed_size);
    put_chunk(&png, "IEND", nullptr, 0);
    return png;
}

// The cursor behind read_from_span; pos never passes the end of bytes.
struct ReadSource {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

void read_from_span(png_structp png, png_bytep data, png_size_t length) {
    auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
    // Since pos is at most the size, the subtraction cannot wrap. png_error does not return, so
    // the copy is reached only when all the bytes are there.
    if (length > src->bytes.size() - src->pos) png_error(png, "truncated");
    std::memcpy(data, src->bytes.data() + src->pos, length);
    src->pos += length;
}

// libpng requires that an error handler not return; this one jumps to the setjmp in decode without
// printing.
void silent_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void silent_warning(png_structp, png_const_charp) {}

// As for encoding, nothing with a destructor lives in this frame across
// setjmp; the picture's buffer belongs to the caller.
bool decode(ReadSource* src, const ImageLimits* limits, RgbaImage* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, silent_error, silent_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, src, read_from_span);
    // Set before png_read_info, so that an oversized header or a bloated text chunk is stopped
    // while libpng reads it, ahead of the check on w and h.
    png_set_user_limits(png, limits->max_side, limits->max_side);
    png_set_chunk_cache_max(png, 1000);
    png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(std::min<uint64_t>(limits->max_bytes, 8u << 20)));
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > limits->max_side || h > limits->max_side ||
        uint64_t{w} * h * 4 > limits->max_bytes) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Together these turn every PNG colour type into 8-bit RGBA: palettes and low-depth greys are
    // expanded, transparency entries become alpha, 16 bits are cut to 8, grey is tripled, and a
    // picture without alpha gets 255. A grey 77 ends as 77, 77, 77, 255.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Has to be asked for before png_read_update_info. Gives 7 for an interlaced picture and 1
    // otherwise.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Confirms that the conversions gave four bytes per pixel, because rows are written directly
    // into out->pixels at that step.
    if (png_get_rowbytes(png, info) != size_t{w} * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    out->width = w;
    out->height = h;
    out->pixels.assign(size_t{w} * h * 4, 0);
    // An interlaced pass fills in only some pixels of a row, so each pass gets the same row memory
    // with the earlier passes' pixels still in it.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, out->pixels.data() + size_t{y} * w * 4, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

std::optional<RgbaImage> decode_png(std::span<const uint8_t> bytes, const ImageLimits& limits) {
    ReadSource src{bytes, 0};
    RgbaImage image;
    if (!decode(&src, &limits, &image)) return std::nullopt;
    // Looks at the alpha bytes alone and stops at the first that is not opaque, so a picture with
    // an unused alpha channel does not count as transparent.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 255) {
            image.has_alpha = true;
            break;
        }
    return image;
}

std::optional<std::vector<uint8_t>> encode_png(const RgbaImage& image, PngColor color, PngPacking packing) {
    // The encoders index pixels by width and height without checks of their own and need at least
    // one row, so the buffer must match exactly.
    if (image.width == 0 || image.height == 0 || image.width > 0x7FFFFFFF || image.height > 0x7FFFFFFF ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        return std::nullopt;
    }
    const bool rgba = color == PngColor::Rgba;
    // Quick always keeps four channels. The other ways drop alpha when the colour is not Rgba and
    // the picture has none.
    if (packing == PngPacking::Quick) return encode_packed(image, 4, true, -1);
    if (packing == PngPacking::Passing) return encode_packed(image, rgba || image.has_alpha ? 4 : 3, false, 1);
    std::vector<uint8_t> out;
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 4);
    if (!encode(image, rgba || image.has_alpha, rgba, &out, row.data())) return std::nullopt;
    return out;
}

}  // namespace drel::platform
