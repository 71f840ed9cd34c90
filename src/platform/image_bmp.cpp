// Windows bitmap decoding.

#include <bit>

#include "platform/image.h"

namespace drel::platform {

namespace {

// Turns the bytes of a Windows bitmap into RGBA rows from the top, giving nothing for a header it
// does not accept. The header is read first, then the channel masks and the palette are settled,
// and only then is the picture allocated. Run-length data is replayed with a moving pen, while
// uncompressed data is read row by row at a fixed stride; both store pixels through one lambda
// that flips bottom-up files. The little-endian readers do no bounds check, so sizes must be
// tested before they are called.
uint16_t u16le(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
// Each upper byte is widened to unsigned before its shift, as a byte of 0x80 or more moved up by
// 24 would not fit an int.
uint32_t u32le(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// Extracts a channel under a bit mask, scaled to 0-255.
struct MaskChannel {
    // Zero means the file has no such channel.
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit MaskChannel(uint32_t m) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        // For 0x7C00 the shift is 10 and max is 31, the largest value the channel can hold.
        max = m >> shift;
    }
    // Scales with rounding to nearest, so 0 stays 0 and max becomes 255. With max 31, a value of
    // 16 gives (4080 + 15) / 31 = 132. The sum is 64-bit because a mask may cover all 32 bits.
    // `absent` is returned for a zero mask: callers pass 0 for colours and 255 for alpha.
    uint8_t get(uint32_t v, uint8_t absent) const {
        if (mask == 0 || max == 0) return absent;
        const uint64_t x = (v & mask) >> shift;
        return static_cast<uint8_t>((x * 255 + max / 2) / max);
    }
};

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

}  // namespace

std::optional<RgbaImage> decode_bmp(std::span<const uint8_t> b, uint64_t limit) {
    // 26 bytes cover the 14-byte file header and the smallest info header, of 12 bytes.
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    const uint64_t pixel_offset = u32le(b, 10);
    const uint32_t header_size = u32le(b, 14);
    const size_t header_at = 14;
    int64_t width = 0, height = 0;
    uint16_t bpp = 0;
    uint32_t compression = kRgb;
    uint32_t colors_used = 0;
    size_t palette_entry = 4;
    uint32_t masks[4] = {0, 0, 0, 0};
    bool have_masks = false;

    if (header_size == 12) {
        if (b.size() < header_at + 12) return std::nullopt;
        width = u16le(b, 18);
        height = u16le(b, 20);
        bpp = u16le(b, 24);
        // Palette entries after the 12-byte header are three bytes, without the fourth byte of the
        // later headers.
        palette_entry = 3;
    } else if (header_size >= 40 && header_size <= 124) {
        if (b.size() < header_at + header_size) return std::nullopt;
        width = static_cast<int32_t>(u32le(b, 18));
        height = static_cast<int32_t>(u32le(b, 22));
        bpp = u16le(b, 28);
        compression = u32le(b, 30);
        colors_used = u32le(b, 46);
        // From 52 bytes on the header itself holds the colour masks, and from 56 bytes on an alpha
        // mask too.
        if (header_size >= 52) {
            masks[0] = u32le(b, 54);
            masks[1] = u32le(b, 58);
            masks[2] = u32le(b, 62);
            have_masks = true;
        }
        if (header_size >= 56) masks[3] = u32le(b, 66);
    } else {
        return std::nullopt;
    }

    const bool top_down = height < 0;
    // Height is 64-bit, so even the lowest 32-bit value can be negated.
    if (top_down) height = -height;
    if (width <= 0 || height <= 0) return std::nullopt;
    // Sides are at most 2147483647 by 2147483648 here, so the product times 4 stays just below
    // 2^64 and cannot wrap past the limit.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > limit) return std::nullopt;

    size_t after_header = header_at + header_size;
    // A shorter header is followed by its masks: three, or four for the kind with alpha. With
    // three, masks[3] stays 0 and the picture is opaque.
    if ((compression == kBitFields || compression == kAlphaBitFields) && !have_masks) {
        const size_t n = compression == kAlphaBitFields ? 4 : 3;
        if (b.size() < after_header + n * 4) return std::nullopt;
        for (size_t i = 0; i < n; ++i) masks[i] = u32le(b, after_header + i * 4);
        after_header += n * 4;
    }

    switch (compression) {
        case kRgb:
            if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return std::nullopt;
            break;
        case kRle8:
            if (bpp != 8 || top_down) return std::nullopt;
            break;
        case kRle4:
            if (bpp != 4 || top_down) return std::nullopt;
            break;
        case kBitFields:
        case kAlphaBitFields:
            if (bpp != 16 && bpp != 32) return std::nullopt;
            break;
        default: return std::nullopt;  // embedded JPEG/PNG and unknown kinds
    }

    std::vector<Rgb> palette;
    if (bpp <= 8) {
        const uint32_t max_colors = 1u << bpp;
        uint32_t n = colors_used == 0 || colors_used > max_colors ? max_colors : colors_used;
        const uint64_t available = (b.size() - after_header) / palette_entry;
        if (available < n) n = static_cast<uint32_t>(available);
        // The table gets its full size however few entries the file holds, so any index of bpp
        // bits is in range; missing entries are black.
        palette.resize(max_colors);
        for (uint32_t i = 0; i < n; ++i) {
            const size_t at = after_header + i * palette_entry;
            // Entries are stored blue, green, red.
            palette[i] = Rgb{b[at + 2], b[at + 1], b[at]};
        }
    }

    const uint64_t w = static_cast<uint64_t>(width);
    const uint64_t h = static_cast<uint64_t>(height);
    if (pixel_offset > b.size()) return std::nullopt;

    RgbaImage img;
    img.width = static_cast<uint32_t>(w);
    img.height = static_cast<uint32_t>(h);
    img.pixels.assign(w * h * 4, 0);
    // Row y of the file (bottom-up unless top_down) is picture row out_row.
    auto out_row = [&](uint64_t file_row) { return top_down ? file_row : h - 1 - file_row; };
    auto put = [&](uint64_t x, uint64_t file_row, Rgb c, uint8_t a) {
        uint8_t* p = &img.pixels[(out_row(file_row) * w + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = a;
    };

    if (compression == kRle8 || compression == kRle4) {
        // Pixels that the stream never sets take palette entry 0.
        for (uint64_t y = 0; y < h; ++y)
            for (uint64_t x = 0; x < w; ++x) put(x, y, palette[0], 255);
        size_t pos = static_cast<size_t>(pixel_offset);
        uint64_t x = 0, y = 0;
        // Pixels outside the picture are dropped, but the pen still moves, so an overlong run does
        // not spill into the next row.
        auto plot = [&](uint32_t index) {
            if (x < w && y < h) put(x, y, palette[index & (palette.size() - 1)], 255);
            ++x;
        };
        // The stream may end early; what was drawn by then is returned.
        while (pos + 1 < b.size() && y < h) {
            const uint8_t count = b[pos];
            const uint8_t value = b[pos + 1];
            pos += 2;
            if (count > 0) {
                for (uint32_t i = 0; i < count; ++i) {
                    if (compression == kRle8) {
                        plot(value);
                    } else {
                        // A 4-bit run alternates the two halves of its byte, high half first:
                        // count 5 with value 0x12 draws 1, 2, 1, 2, 1.
                        plot(i % 2 == 0 ? value >> 4 : value & 0x0F);
                    }
                }
                continue;
            }
            if (value == 0) {  // end of line
                x = 0;
                ++y;
            } else if (value == 1) {  // end of picture
                break;
            } else if (value == 2) {  // delta
                if (pos + 1 >= b.size()) break;
                // The delta moves the pen right and on by whole file rows without drawing, so
                // skipped pixels keep palette entry 0. If y passes the last row, the loop ends.
                x += b[pos];
                y += b[pos + 1];
                pos += 2;
            } else {  // absolute run of `value` pixels, padded to 16 bits
                const size_t n = value;
                // Five 4-bit pixels take 3 bytes, and the padding below moves pos on by 4.
                const size_t bytes = compression == kRle8 ? n : (n + 1) / 2;
                if (pos + bytes > b.size()) break;
                for (size_t i = 0; i < n; ++i) {
                    if (compression == kRle8) {
                        plot(b[pos + i]);
                    } else {
                        const uint8_t v = b[pos + i / 2];
                        plot(i % 2 == 0 ? v >> 4 : v & 0x0F);
                    }
                }
                pos += bytes + (bytes & 1);
            }
        }
        return img;
    }

    const uint64_t row_bits = w * bpp;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, giving a stride of 12 with 9
    // bytes used.
    const uint64_t stride = (row_bits + 31) / 32 * 4;
    const uint64_t last_row_bytes = (row_bits + 7) / 8;
    // The last row may lack its padding, so only its used bytes are required. This one test covers
    // all the unchecked row reads below.
    if (pixel_offset + stride * (h - 1) + last_row_bytes > b.size()) return std::nullopt;

    MaskChannel mr(0), mg(0), mb(0), ma(0);
    if (bpp == 16 || bpp == 32) {
        if (compression == kBitFields || compression == kAlphaBitFields) {
            mr = MaskChannel(masks[0]);
            mg = MaskChannel(masks[1]);
            mb = MaskChannel(masks[2]);
            ma = MaskChannel(masks[3]);
        } else if (bpp == 16) {
            mr = MaskChannel(0x7C00);
            mg = MaskChannel(0x03E0);
            mb = MaskChannel(0x001F);
        } else {
            // ma keeps its zero mask here, so the fourth byte of a plain 32-bit pixel is ignored
            // and alpha is 255.
            mr = MaskChannel(0x00FF0000);
            mg = MaskChannel(0x0000FF00);
            mb = MaskChannel(0x000000FF);
        }
    }

    bool any_alpha = false;
    for (uint64_t y = 0; y < h; ++y) {
        const uint8_t* row = b.data() + pixel_offset + y * stride;
        for (uint64_t x = 0; x < w; ++x) {
            switch (bpp) {
                // The leftmost pixel is in the highest bit, or in the high half of the byte for
                // 4-bit rows.
                case 1: put(x, y, palette[(row[x / 8] >> (7 - x % 8)) & 1], 255); break;
                case 4: put(x, y, palette[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F], 255); break;
                case 8: put(x, y, palette[row[x]], 255); break;
                case 24: put(x, y, Rgb{row[x * 3 + 2], row[x * 3 + 1], row[x * 3]}, 255); break;
                default: {
                    const uint32_t v = bpp == 16 ? static_cast<uint32_t>(row[x * 2] | (row[x * 2 + 1] << 8))
                                                 : static_cast<uint32_t>(row[x * 4]) | (row[x * 4 + 1] << 8) |
                                                       (row[x * 4 + 2] << 16) |
                                                       (static_cast<uint32_t>(row[x * 4 + 3]) << 24);
                    const uint8_t a = ma.get(v, 255);
                    if (a != 255) any_alpha = true;
                    put(x, y, Rgb{mr.get(v, 0), mg.get(v, 0), mb.get(v, 0)}, a);
                }
            }
        }
    }
    img.has_alpha = any_alpha;
    return img;
}

}  // namespace drel::platform
