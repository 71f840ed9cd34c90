// ZSoft PCX decoding.

#include <algorithm>

#include "platform/image.h"

namespace drel::platform {

namespace {

// Reads two bytes, low one first; the caller makes sure that at + 1 lies inside b. Bytes 0x80 0x02
// give 640.
uint16_t u16le(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

std::optional<RgbaImage> decode_pcx(std::span<const uint8_t> b, bool white_transparent, uint64_t limit) {
    // The header takes 128 bytes, so this one check covers every fixed offset read below, up to
    // byte 67 and the 16-colour palette.
    if (b.size() < 128 || b[0] != 0x0A) return std::nullopt;
    const uint8_t encoding = b[2];
    const uint8_t bpp = b[3];
    const uint16_t xmin = u16le(b, 4), ymin = u16le(b, 6), xmax = u16le(b, 8), ymax = u16le(b, 10);
    const uint8_t planes = b[65];
    const uint64_t bytes_per_line = u16le(b, 66);
    if (xmax < xmin || ymax < ymin) return std::nullopt;
    // The corners are inclusive, hence the + 1: xmin 0 and xmax 639 make 640 pixels.
    const uint64_t w = static_cast<uint64_t>(xmax - xmin) + 1;
    const uint64_t h = static_cast<uint64_t>(ymax - ymin) + 1;

    enum class Layout { Palette8, Rgb24, Mono, Planar16 } layout;
    if (bpp == 8 && planes == 1) {
        layout = Layout::Palette8;
    } else if (bpp == 8 && (planes == 3 || planes == 4)) {
        layout = Layout::Rgb24;  // a fourth plane (alpha) is read and ignored
    } else if (bpp == 1 && planes == 1) {
        layout = Layout::Mono;
    } else if ((bpp == 1 && planes == 4) || (bpp == 4 && planes == 1)) {
        layout = Layout::Planar16;
    } else {
        return std::nullopt;
    }
    // Each plane's line must hold w pixels, or the row lookups below would leave it. For w = 10 at
    // 1 bit, one byte gives 8 < 10 and fails, while two give 16 and pass.
    if (bytes_per_line * 8 < w * bpp) return std::nullopt;
    const uint64_t line = bytes_per_line * planes;
    // Bounds both the result and the unpacked planes, which can be larger because of padding or a
    // fourth plane.
    if (w * h * 4 > limit || line * h > limit) return std::nullopt;

    // The palette of 8-bit pictures: 768 bytes at the end of the file.
    const uint8_t* palette = nullptr;
    if (layout == Layout::Palette8) {
        if (b.size() < 128 + 769) return std::nullopt;
        palette = b.data() + b.size() - 768;
    }
    // The pixel data stops one byte before the palette, so neither that byte nor the palette is
    // unpacked as pixels.
    const size_t data_end = layout == Layout::Palette8 ? b.size() - 769 : b.size();

    // All scan lines, decompressed (runs may cross line ends).
    std::vector<uint8_t> raw(line * h);
    size_t pos = 128;
    size_t out = 0;
    if (encoding == 1) {
        while (out < raw.size() && pos < data_end) {
            uint8_t c = b[pos++];
            size_t count = 1;
            // Two set top bits mark a run whose low six bits are the count: 0xC5 0x20 writes 0x20
            // five times, and a lone 0x20 writes itself once. A count of 0 uses up its value byte
            // and writes nothing. A run past the end of raw is cut off.
            if ((c & 0xC0) == 0xC0) {
                count = c & 0x3F;
                if (pos >= data_end) break;
                c = b[pos++];
            }
            for (size_t i = 0; i < count && out < raw.size(); ++i) raw[out++] = c;
        }
    } else {
        const size_t n = std::min<size_t>(raw.size(), data_end > pos ? data_end - pos : 0);
        std::copy_n(b.data() + pos, n, raw.data());
        out = n;
    }
    // Missing data fails the whole picture; no partly filled result is returned.
    if (out < raw.size()) return std::nullopt;

    RgbaImage img;
    img.width = static_cast<uint32_t>(w);
    img.height = static_cast<uint32_t>(h);
    img.pixels.resize(w * h * 4);
    bool any_alpha = false;
    for (uint64_t y = 0; y < h; ++y) {
        const uint8_t* row = raw.data() + y * line;
        for (uint64_t x = 0; x < w; ++x) {
            uint8_t r = 0, g = 0, bl = 0;
            switch (layout) {
                case Layout::Palette8: {
                    const uint8_t* p = palette + row[x] * 3;
                    r = p[0], g = p[1], bl = p[2];
                    break;
                }
                case Layout::Rgb24:
                    r = row[x];
                    // A line holds its planes one after another, each bytes_per_line long with its
                    // padding, so the step is not w.
                    g = row[bytes_per_line + x];
                    bl = row[2 * bytes_per_line + x];
                    break;
                case Layout::Mono: {
                    // The leftmost pixel is the top bit: x = 10 reads byte 1 shifted right by 5. A
                    // set bit is white.
                    const uint8_t v = ((row[x / 8] >> (7 - x % 8)) & 1) ? 255 : 0;
                    r = g = bl = v;
                    break;
                }
                case Layout::Planar16: {
                    // At 4 bits the even pixel is the high half of the byte. With four planes,
                    // plane p gives bit p of the index: bits 1, 0, 1, 0 from planes 0 to 3 make 5.
                    unsigned index = 0;
                    if (bpp == 4) {
                        index = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
                    } else {
                        for (unsigned p = 0; p < 4; ++p)
                            index |= ((row[p * bytes_per_line + x / 8] >> (7 - x % 8)) & 1u) << p;
                    }
                    // The 16 colours sit in the header from byte 16; index 15 ends at byte 63, so
                    // no further check is needed.
                    const uint8_t* c = b.data() + 16 + index * 3;
                    r = c[0], g = c[1], bl = c[2];
                    break;
                }
            }
            uint8_t* px = &img.pixels[(y * w + x) * 4];
            px[0] = r;
            px[1] = g;
            px[2] = bl;
            // Only exact white becomes transparent, and it keeps its colour bytes.
            px[3] = white_transparent && r == 255 && g == 255 && bl == 255 ? 0 : 255;
            if (px[3] != 255) any_alpha = true;
        }
    }
    img.has_alpha = any_alpha;
    return img;
}

}  // namespace drel::platform
