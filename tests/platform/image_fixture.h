/*
 * Builds complete BMP and PCX files as byte vectors, so tests can decode them without files on
 * disk. The little-endian writers append to the vector, and the BMP builder lays its headers out
 * through them in file order, while the PCX builder fills a fixed header by offset. Tests patch
 * single bytes of the results to make broken files, so the header layout must stay as it is.
 */
#pragma once
// Small BMP and PCX files built in memory for the image tests.

#include <cstdint>
#include <vector>

namespace drel::testing {

inline void le16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void le32(std::vector<uint8_t>& b, uint32_t v) {
    le16(b, uint16_t(v));
    le16(b, uint16_t(v >> 16));
}

// A bottom-up 24-bit BMP; pixels given top row first as 0xRRGGBB.
inline std::vector<uint8_t> make_bmp24(uint32_t w, uint32_t h, const std::vector<uint32_t>& rgb_top_first,
                                       int32_t height_sign = 1) {
    // BMP rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and a stride of 12.
    const uint32_t stride = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> b = {'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header; the pixels follow at once, as
    // there is no palette.
    le32(b, 54 + stride * h);
    le32(b, 0);
    le32(b, 54);
    le32(b, 40);
    le32(b, w);
    // A negative height marks rows stored top first: 2 with sign -1 is written as 0xFFFFFFFE. The
    // sign must be 1 or -1.
    le32(b, static_cast<uint32_t>(static_cast<int32_t>(h) * height_sign));
    le16(b, 1);
    le16(b, 24);
    for (int i = 0; i < 6; ++i) le32(b, 0);
    for (uint32_t row = 0; row < h; ++row) {
        const uint32_t y = height_sign > 0 ? h - 1 - row : row;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = rgb_top_first[y * w + x];
            b.push_back(uint8_t(c));
            b.push_back(uint8_t(c >> 8));
            b.push_back(uint8_t(c >> 16));
        }
        for (uint32_t p = w * 3; p < stride; ++p) b.push_back(0);
    }
    return b;
}

// An 8-bit palette PCX, RLE-encoded, with the palette at the end.
inline std::vector<uint8_t> make_pcx8(uint16_t w, uint16_t h, const std::vector<uint8_t>& indices,
                                      const std::vector<uint32_t>& palette_rgb) {
    std::vector<uint8_t> b(128, 0);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    // The header holds the last column and row, not the size, so w and h must be at least 1.
    b[8] = uint8_t(w - 1);
    b[9] = uint8_t((w - 1) >> 8);
    b[10] = uint8_t(h - 1);
    b[11] = uint8_t((h - 1) >> 8);
    b[65] = 1;
    // Bytes per line are rounded up to an even number: a width of 3 gives 4, and the extra byte is
    // written as 0.
    const uint16_t bpl = uint16_t((w + 1) / 2 * 2);
    b[66] = uint8_t(bpl);
    b[67] = uint8_t(bpl >> 8);
    for (uint16_t y = 0; y < h; ++y) {
        for (uint16_t x = 0; x < bpl; ++x) {
            const uint8_t v = x < w ? indices[y * w + x] : 0;
            // A byte with both top bits set reads as a run count, so such a value needs a run of
            // one before it: 0xC5 becomes C1 C5.
            if ((v & 0xC0) == 0xC0) b.push_back(0xC1);
            b.push_back(v);
        }
    }
    b.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
        // The palette has 256 entries whatever the caller gives; the rest are black.
        const uint32_t c = i < static_cast<int>(palette_rgb.size()) ? palette_rgb[i] : 0;
        b.push_back(uint8_t(c >> 16));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c));
    }
    return b;
}

}  // namespace drel::testing
