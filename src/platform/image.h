#pragma once
// Bounded decoders of raster pictures (PNG, JPEG, GIF, TIFF, WebP, BMP, PCX)
// into 8-bit RGBA, and a PNG encoder, so pictures can be re-encoded for
// embedding or painted with. Every decoder checks the header against the
// bytes it has and against the caller's limits before it allocates.
//
// libpng is linked; the JPEG, GIF, TIFF and WebP libraries are opened the
// first time such a picture is decoded, so programs that never decode one
// never map them.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace drel::platform {

// Decoded pictures are held as 8-bit RGBA, row by row from the top.
struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4
    bool has_alpha = false;       // some pixel is not fully opaque
};

// Largest decoded picture (RGBA bytes) any decoder allocates: 512 MiB.
inline constexpr uint64_t kImageDecodeLimit = 536870912;

// Windows bitmaps: core and info headers (12 to 124 bytes), 1/4/8/16/24/32
// bits, uncompressed, RLE8, RLE4 and bit-field layouts, bottom-up or top-down.
std::optional<RgbaImage> decode_bmp(std::span<const uint8_t> bytes, uint64_t limit = kImageDecodeLimit);

// ZSoft PCX: 8-bit palette pictures (palette at the end of the file), 24-bit
// three-plane pictures, 1-bit monochrome and 16-colour planar pictures.
// `white_transparent` gives pure white pixels alpha 0.
std::optional<RgbaImage> decode_pcx(std::span<const uint8_t> bytes, bool white_transparent,
                                    uint64_t limit = kImageDecodeLimit);

// What a caller allows one decode: pixels per side, and bytes of decoder
// allocation (the RGBA result included).
struct ImageLimits {
    uint32_t max_side = 16384;
    uint64_t max_bytes = uint64_t{128} << 20;
};

enum class ImageFormat : uint8_t { Unknown, Png, Jpeg, Gif, Tiff, Webp, Bmp, Pcx };

// The raster format the bytes begin with (their signature), or Unknown.
ImageFormat sniff_image_format(std::span<const uint8_t> bytes);

// Each decoder gives nothing for bytes it cannot read or a picture beyond
// the limits. GIF: the first frame on its canvas (transparent elsewhere).
std::optional<RgbaImage> decode_png(std::span<const uint8_t> bytes, const ImageLimits& limits = {});
std::optional<RgbaImage> decode_jpeg(std::span<const uint8_t> bytes, const ImageLimits& limits = {});
std::optional<RgbaImage> decode_gif(std::span<const uint8_t> bytes, const ImageLimits& limits = {});
std::optional<RgbaImage> decode_tiff(std::span<const uint8_t> bytes, const ImageLimits& limits = {});
std::optional<RgbaImage> decode_webp(std::span<const uint8_t> bytes, const ImageLimits& limits = {});

// The decoder of the sniffed format (PCX with white kept opaque); nothing
// for an unknown format.
std::optional<RgbaImage> decode_raster_image(std::span<const uint8_t> bytes, const ImageLimits& limits = {});

// The colour type of an encoded PNG. `Auto`: RGB when every pixel is
// opaque, else RGBA. `Rgba`: always 8-bit RGBA, written with one fixed
// filter (Paeth on every row) and deflate level 6, so equal pictures give
// equal bytes whatever the library's defaults (pictures recognised by their
// bytes are written this way).
enum class PngColor : uint8_t { Auto, Rgba };

// How the rows are packed. `Standard`: through libpng and zlib, as the
// colour type says. `Quick`: 8-bit RGBA whatever the colour type, the Up
// filter on every row and the whole picture deflated at once by libdeflate,
// at level 6, or at level 1 where a sample band shows level 6 gaining less
// than a fifth: several times faster on large rasters (a painted fill of
// eight million pixels), equal pictures still giving equal bytes. It holds
// the filtered rows and the compressed stream in memory together, so it is
// meant for pictures a caller has already bounded. `Passing`: for pictures
// decoded again at once in the same process, whose bytes are not kept: the
// colour type as for `Standard`, no filter, deflated at once by libdeflate at
// level 1 (the quickest to write and to read again; the same pixels).
enum class PngPacking : uint8_t { Standard, Quick, Passing };

// PNG of a decoded picture. Nothing when the picture is empty or the
// encoder fails.
std::optional<std::vector<uint8_t>> encode_png(const RgbaImage& image, PngColor color = PngColor::Auto,
                                               PngPacking packing = PngPacking::Standard);

}  // namespace drel::platform
