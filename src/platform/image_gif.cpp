// GIF decoding through giflib, opened on first use: the first frame on the
// picture's canvas, its transparent colour (if any) as alpha 0.

#include <algorithm>
#include <cstring>

#include <gif_lib.h>

#include "platform/image.h"
#include "platform/lazy_library.h"

namespace drel::platform {

namespace {

// Decodes the first frame of a GIF held in memory by driving giflib record by record. This list
// names the giflib functions used and feeds both the function table and its accessor, so a new
// call needs an entry here. decode_gif opens the data through a read callback, has the first frame
// drawn on a transparent canvas, closes the handle and then works out has_alpha from the pixels.
#define DREL_GIF_FUNCTIONS(X) \
    X(DGifOpen) \
    X(DGifCloseFile) \
    X(DGifGetRecordType) \
    X(DGifGetImageDesc) \
    X(DGifGetLine) \
    X(DGifGetExtension) \
    X(DGifGetExtensionNext)

struct GifLibrary {
    DREL_GIF_FUNCTIONS(DREL_LAZY_MEMBER)
};

DREL_LAZY_LIBRARY_ACCESSOR(GifLibrary, gif_library, DREL_LIBGIF_SONAME, DREL_GIF_FUNCTIONS)

struct Source {
    std::span<const uint8_t> bytes;
    // Never passes bytes.size(), so the subtraction in read_bytes cannot wrap.
    size_t pos = 0;
};

// giflib calls this for its input. Near the end it copies what is left and returns that shorter
// count, and a negative length copies nothing.
int read_bytes(GifFileType* gif, GifByteType* out, int length) {
    auto* src = static_cast<Source*>(gif->UserData);
    const size_t n = std::min<size_t>(static_cast<size_t>(std::max(length, 0)), src->bytes.size() - src->pos);
    std::memcpy(out, src->bytes.data() + src->pos, n);
    src->pos += n;
    return static_cast<int>(n);
}

// Extension blocks (and frames after the first) are passed over; a file
// cannot hold more blocks than bytes.
bool decode_first_frame(const GifLibrary& api, GifFileType* gif, const ImageLimits& limits, RgbaImage& image) {
    const uint32_t cw = static_cast<uint32_t>(std::max(gif->SWidth, 0)), ch = static_cast<uint32_t>(std::max(gif->SHeight, 0));
    if (cw == 0 || ch == 0 || cw > limits.max_side || ch > limits.max_side || uint64_t{cw} * ch * 4 > limits.max_bytes)
        return false;
    // Palette index to leave undrawn, or -1 for none, which no pixel can equal. The last graphics
    // control block before the frame decides it.
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (api.DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        if (type == TERMINATE_RECORD_TYPE) return false;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (api.DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
            // block[0] is the length of the data after it, so 4 makes block[4], the transparent
            // index, readable. Bit 0 of block[1] tells whether that index counts.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
                transparent = (block[1] & 1) ? block[4] : -1;
            // The remaining sub-blocks must be read before the next record can be.
            while (block != nullptr)
                if (api.DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (api.DGifGetImageDesc(gif) == GIF_ERROR) return false;
        const GifImageDesc& d = gif->Image;
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        // The frame has its own size, apart from the canvas, and it sets the line and row buffers
        // below, so it is held to the side limit as well.
        if (map == nullptr || d.Width <= 0 || d.Height <= 0 || static_cast<uint32_t>(d.Width) > limits.max_side ||
            static_cast<uint32_t>(d.Height) > limits.max_side)
            return false;
        image.width = cw;
        image.height = ch;
        image.pixels.assign(size_t{cw} * ch * 4, 0);
        std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
        std::vector<int> rows;
        rows.reserve(static_cast<size_t>(d.Height));
        // Lines of an interlaced frame arrive in four passes. With height 10 the order is 0, 8,
        // then 4, then 2, 6, then 1, 3, 5, 7, 9.
        if (d.Interlace) {
            static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int r = kStart[pass]; r < d.Height; r += kStep[pass]) rows.push_back(r);
        } else {
            for (int r = 0; r < d.Height; ++r) rows.push_back(r);
        }
        for (int r : rows) {
            // A line is read even if its row falls outside the canvas, as giflib hands them out in
            // sequence.
            if (api.DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return true;  // keeps the rows read
            const int64_t y = int64_t{d.Top} + r;
            if (y < 0 || y >= ch) continue;
            for (int x = 0; x < d.Width; ++x) {
                const int64_t px = int64_t{d.Left} + x;
                if (px < 0 || px >= cw) continue;
                const int index = line[static_cast<size_t>(x)];
                // Skipped pixels keep the zero fill, so they stay transparent; so do indices
                // beyond the colour map.
                if (index == transparent || index >= map->ColorCount) continue;
                uint8_t* out = &image.pixels[(static_cast<size_t>(y) * cw + static_cast<size_t>(px)) * 4];
                out[0] = map->Colors[index].Red;
                out[1] = map->Colors[index].Green;
                out[2] = map->Colors[index].Blue;
                out[3] = 255;
            }
        }
        return true;
    }
}

}  // namespace

std::optional<RgbaImage> decode_gif(std::span<const uint8_t> bytes, const ImageLimits& limits) {
    const GifLibrary* api = gif_library();
    if (api == nullptr) return std::nullopt;
    // giflib keeps a pointer to src for its callback, so src must live until the handle is closed.
    Source src{bytes, 0};
    int error = 0;
    GifFileType* gif = api->DGifOpen(&src, read_bytes, &error);
    if (gif == nullptr) return std::nullopt;
    RgbaImage image;
    const bool ok = decode_first_frame(*api, gif, limits, image);
    // Closed before the result is tested, so a failed decode frees the handle too.
    api->DGifCloseFile(gif, &error);
    if (!ok) return std::nullopt;
    // Alpha is 0 or 255 here, and a frame that leaves part of the canvas uncovered counts as
    // having alpha.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 255) {
            image.has_alpha = true;
            break;
        }
    return image;
}

}  // namespace drel::platform
