// TIFF decoding through libtiff, opened on first use: the first directory
// through libtiff's RGBA interface, its allocations bounded by the limit.

#include <algorithm>
#include <cstring>

#include <tiffio.h>

#include "platform/image.h"
#include "platform/lazy_library.h"

namespace drel::platform {

namespace {

// Each name becomes both a member and a lookup, and all of them must be found: a libtiff without
// the open-options functions makes decode_tiff return nullopt.
#define DREL_TIFF_FUNCTIONS(X) \
    X(TIFFOpenOptionsAlloc) \
    X(TIFFOpenOptionsFree) \
    X(TIFFOpenOptionsSetMaxSingleMemAlloc) \
    X(TIFFOpenOptionsSetErrorHandlerExtR) \
    X(TIFFOpenOptionsSetWarningHandlerExtR) \
    X(TIFFClientOpenExt) \
    X(TIFFGetField) \
    X(TIFFReadRGBAImageOriented) \
    X(TIFFClose)

struct TiffLibrary {
    DREL_TIFF_FUNCTIONS(DREL_LAZY_MEMBER)
};

DREL_LAZY_LIBRARY_ACCESSOR(TiffLibrary, tiff_library, DREL_LIBTIFF_SONAME, DREL_TIFF_FUNCTIONS)

struct Source {
    std::span<const uint8_t> bytes;
    uint64_t pos = 0;
};

tmsize_t read_proc(thandle_t h, void* out, tmsize_t size) {
    auto* src = static_cast<Source*>(h);
    // A position at or past the end reads as 0 bytes, which also keeps the subtraction below from
    // wrapping. Near the end the read is short, and libtiff sees that from the count.
    if (size <= 0 || src->pos >= src->bytes.size()) return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), src->bytes.size() - src->pos);
    std::memcpy(out, src->bytes.data() + src->pos, n);
    src->pos += n;
    return static_cast<tmsize_t>(n);
}
tmsize_t write_proc(thandle_t, void*, tmsize_t) { return 0; }
toff_t seek_proc(thandle_t h, toff_t offset, int whence) {
    auto* src = static_cast<Source*>(h);
    // Positions past the end are accepted here and dealt with by read_proc. A negative offset
    // arrives as a huge unsigned number, and the sum wraps back to the intended place.
    uint64_t base = whence == SEEK_CUR ? src->pos : whence == SEEK_END ? src->bytes.size() : 0;
    src->pos = base + offset;
    return src->pos;
}
int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t h) { return static_cast<Source*>(h)->bytes.size(); }
// Returning 0 says that no mapping is available, so libtiff reads through read_proc; the "m" in
// the open mode asks for the same.
int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}
// A nonzero result tells libtiff the message is dealt with, so its global handlers do not print
// it.
int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

constexpr uint64_t kCodecSlack = uint64_t{1} << 20;

}  // namespace

std::optional<RgbaImage> decode_tiff(std::span<const uint8_t> bytes, const ImageLimits& limits) {
    const TiffLibrary* api = tiff_library();
    if (api == nullptr) return std::nullopt;
    TIFFOpenOptions* options = api->TIFFOpenOptionsAlloc();
    if (options == nullptr) return std::nullopt;
    // libtiff's own buffers (a strip, the codec's tables) stay within the
    // picture's budget plus room for the tables, however small the picture.
    api->TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(limits.max_bytes + kCodecSlack));
    api->TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    api->TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    Source src{bytes, 0};
    TIFF* tif = api->TIFFClientOpenExt("picture", "rm", &src, read_proc, write_proc, seek_proc, close_proc, size_proc,
                                       map_proc, unmap_proc, options);
    // The options are needed only while opening. src, by contrast, is used by the callbacks until
    // TIFFClose, so it must outlive tif.
    api->TIFFOpenOptionsFree(options);
    if (tif == nullptr) return std::nullopt;
    // A missing tag leaves its zero in place and is then refused with the empty pictures.
    uint32_t w = 0, h = 0;
    api->TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    api->TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (w == 0 || h == 0 || w > limits.max_side || h > limits.max_side || uint64_t{w} * h * 4 > limits.max_bytes) {
        api->TIFFClose(tif);
        return std::nullopt;
    }
    std::vector<uint32_t> raster(size_t{w} * h);
    // The default origin is the bottom left; asking for the top left makes raster[i] the i-th
    // pixel in reading order. The final 0 lets libtiff carry on after an error in part of the
    // data.
    const int ok = api->TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0);
    api->TIFFClose(tif);
    if (!ok) return std::nullopt;
    RgbaImage image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t{w} * h * 4);
    for (size_t i = 0; i < raster.size(); ++i) {
        const uint32_t v = raster[i];
        uint8_t r = TIFFGetR(v), g = TIFFGetG(v), b = TIFFGetB(v);
        const uint8_t a = TIFFGetA(v);
        // The RGBA interface gives premultiplied colour.
        if (a != 0 && a != 255) {
            // Divides the alpha back out, rounding to nearest: r = 64 at a = 128 gives (16320 +
            // 64) / 128 = 128. A colour above its alpha would pass 255, hence the min. Alpha 0 is
            // left out, as it would divide by zero.
            r = static_cast<uint8_t>(std::min(255u, (r * 255u + a / 2u) / a));
            g = static_cast<uint8_t>(std::min(255u, (g * 255u + a / 2u) / a));
            b = static_cast<uint8_t>(std::min(255u, (b * 255u + a / 2u) / a));
        }
        image.pixels[i * 4] = r;
        image.pixels[i * 4 + 1] = g;
        image.pixels[i * 4 + 2] = b;
        image.pixels[i * 4 + 3] = a;
        if (a != 255) image.has_alpha = true;
    }
    return image;
}

}  // namespace drel::platform
