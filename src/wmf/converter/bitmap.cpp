/*
 * Builds complete BMP files in memory, from a device-independent bitmap or from a hatch pattern.
 * Indexed pictures are expanded to 24-bit pixels where their size allows; other pictures, and
 * indices that cannot be expanded, keep their pixel bytes behind a rewritten header and colour
 * table. Both routes share one prefix writer, which computes the sizes and offsets. A picture too
 * large for the 32-bit size fields is replaced by a single white pixel, so callers get a file in
 * that case too.
 */
#include "wmf/converter/bitmap.h"

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <span>

#include "base/byte_cursor.h"
#include "base/numeric.h"

namespace drel::wmf {
namespace {

using base::put_le;
using Bgr = std::array<uint8_t, 3>;

// Each later kind extends the one before: 40 bytes for Info, 108 for V4, 124 for V5, while Core is
// a separate 12-byte form with 16-bit sizes. The bytes written must add up to written_size(),
// since the pixel offset is computed from it.
void put_header(std::vector<uint8_t>& out, const BitmapInfoHeader& h) {
    put_le<uint32_t>(out, h.written_size());
    if (h.kind == DibHeaderKind::Core) {
        put_le<uint16_t>(out, static_cast<uint16_t>(h.width));
        put_le<uint16_t>(out, static_cast<uint16_t>(h.height));
        put_le<uint16_t>(out, h.planes);
        put_le<uint16_t>(out, h.bit_count);
        return;
    }
    put_le<int32_t>(out, h.width);
    put_le<int32_t>(out, h.height);
    put_le<uint16_t>(out, h.planes);
    put_le<uint16_t>(out, h.bit_count);
    put_le<uint32_t>(out, h.compression);
    put_le<uint32_t>(out, h.image_size);
    put_le<int32_t>(out, h.x_pels_per_meter);
    put_le<int32_t>(out, h.y_pels_per_meter);
    put_le<uint32_t>(out, h.color_used);
    put_le<uint32_t>(out, h.color_important);
    if (h.kind == DibHeaderKind::Info) return;
    for (uint32_t v : {h.red_mask, h.green_mask, h.blue_mask, h.alpha_mask, h.color_space_type}) put_le<uint32_t>(out, v);
    for (const CieXyz& e : {h.endpoints.red, h.endpoints.green, h.endpoints.blue}) {
        put_le<int32_t>(out, e.x);
        put_le<int32_t>(out, e.y);
        put_le<int32_t>(out, e.z);
    }
    for (uint32_t v : {h.gamma_red, h.gamma_green, h.gamma_blue}) put_le<uint32_t>(out, v);
    if (h.kind == DibHeaderKind::V4) return;
    for (uint32_t v : {h.intent, h.profile_data, h.profile_size, h.reserved}) put_le<uint32_t>(out, v);
}

// The file: header, masks of an Info header with bit fields, `table` (the
// colour table bytes, already in the header kind's entry form), pixels.
std::vector<uint8_t> write_bmp(const BitmapInfoHeader& h, std::span<const uint8_t> table,
                               std::span<const uint8_t> pixels);

std::vector<uint8_t> white_dot() {
    BitmapInfoHeader h;
    h.kind = DibHeaderKind::Info;
    h.width = 1;
    h.height = 1;
    h.bit_count = 24;
    // Three colour bytes and one of padding, as rows are multiples of four bytes.
    const uint8_t px[4] = {0xFF, 0xFF, 0xFF, 0};
    return write_bmp(h, {}, px);
}

// The file up to its pixels, sized for `pixel_bytes` more; nothing when the
// whole file would not fit 32-bit sizes.
std::optional<std::vector<uint8_t>> bmp_prefix(const BitmapInfoHeader& h, std::span<const uint8_t> table,
                                               uint64_t pixel_bytes) {
    // Three 4-byte masks. The V4 and V5 headers hold their masks inside, so they are not repeated
    // after those.
    const uint64_t masks = h.kind == DibHeaderKind::Info && h.masks_after_header ? 12 : 0;
    const uint64_t offset = 14 + uint64_t{h.written_size()} + masks + table.size();
    const uint64_t total = offset + pixel_bytes;
    // pixel_bytes is tested by itself as well because a value near 2^64 would wrap the sum to a
    // small total.
    if (pixel_bytes > std::numeric_limits<uint32_t>::max() || total > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    std::vector<uint8_t> out;
    // Room for the whole file, so that the caller can append the pixels without another
    // allocation.
    out.reserve(static_cast<size_t>(total));
    out.push_back('B');
    out.push_back('M');
    put_le<uint32_t>(out, static_cast<uint32_t>(total));
    put_le<uint32_t>(out, 0);
    put_le<uint32_t>(out, static_cast<uint32_t>(offset));
    put_header(out, h);
    if (masks) {
        put_le<uint32_t>(out, h.red_mask);
        put_le<uint32_t>(out, h.green_mask);
        put_le<uint32_t>(out, h.blue_mask);
    }
    out.insert(out.end(), table.begin(), table.end());
    return out;
}

std::vector<uint8_t> write_bmp(const BitmapInfoHeader& h, std::span<const uint8_t> table,
                               std::span<const uint8_t> pixels) {
    auto out = bmp_prefix(h, table, pixels.size());
    if (!out) return white_dot();
    out->insert(out->end(), pixels.begin(), pixels.end());
    return std::move(*out);
}

// The stored RGB table as blue-green-red entries, or nothing.
std::vector<Bgr> rgb_palette(const DibColors& colors) {
    // Any other kind of colour table gives an empty palette: dib_to_bmp then uses greys for
    // indexed pictures and writes no table for the rest.
    std::vector<Bgr> p;
    if (const auto* q = std::get_if<std::vector<RgbQuad>>(&colors))
        for (const auto& e : *q) p.push_back({e.blue, e.green, e.red});
    else if (const auto* t = std::get_if<std::vector<RgbTriple>>(&colors))
        for (const auto& e : *t) p.push_back({e.blue, e.green, e.red});
    return p;
}

// An even ramp from black to white for 1 to 8 bits. With 4 bits, n is 16 and index 5 gives 5 * 255
// / 15 = 85; with 1 bit the entries are 0 and 255.
std::vector<Bgr> grey_palette(unsigned bit_count) {
    const unsigned n = 1u << bit_count;
    std::vector<Bgr> p(n);
    for (unsigned i = 0; i < n; ++i) {
        const auto v = static_cast<uint8_t>(i * 255 / (n - 1));
        p[i] = {v, v, v};
    }
    return p;
}

// The table in the header kind's entry form: RGBTriples for Core, RGBQuads
// otherwise.
std::vector<uint8_t> table_bytes(const std::vector<Bgr>& palette, bool core) {
    std::vector<uint8_t> t;
    t.reserve(palette.size() * 4);
    for (const Bgr& e : palette) {
        t.insert(t.end(), e.begin(), e.end());
        if (!core) t.push_back(0);
    }
    return t;
}

// Expands rows of 1-, 4- or 8-bit indices to 24-bit pixels at `out`
// (rows * dst_row bytes, zeroed).
void expand(const std::vector<uint8_t>& data, unsigned bit_count, uint64_t width, uint64_t rows, uint64_t src_row,
            uint64_t dst_row, const std::vector<Bgr>& palette, uint8_t* out) {
    // Every index of the bit count has an entry: white beyond the table.
    std::array<Bgr, 256> lut;
    lut.fill({0xFF, 0xFF, 0xFF});
    for (size_t i = 0; i < palette.size() && i < lut.size(); ++i) lut[i] = palette[i];
    std::array<uint32_t, 256> lut32;  // the same entries as little-endian words
    // Blue sits in the lowest byte and the top byte is zero: the entry {0x10, 0x20, 0x30} becomes
    // 0x00302010, which a little-endian machine stores as 10 20 30 00.
    for (size_t i = 0; i < lut.size(); ++i)
        lut32[i] = uint32_t{lut[i][0]} | uint32_t{lut[i][1]} << 8 | uint32_t{lut[i][2]} << 16;

    std::vector<uint8_t> padded;  // a row the data ends inside, zero-filled
    const unsigned per_byte = 8 / bit_count;
    const unsigned mask = (1u << bit_count) - 1;
    for (uint64_t r = 0; r < rows; ++r) {
        const uint8_t* src;
        const uint64_t start = r * src_row;
        // Complete rows are read in place. For a row cut short the missing indices become 0, so
        // those pixels take the colour of entry 0, as does a row that lies wholly past the data.
        if (start + src_row <= data.size()) {
            src = data.data() + start;
        } else {
            padded.assign(static_cast<size_t>(src_row), 0);
            if (start < data.size()) std::memcpy(padded.data(), data.data() + start, data.size() - start);
            src = padded.data();
        }
        uint8_t* dst = out + r * dst_row;
        if (bit_count == 8) {
            // Four-byte stores, each overwriting the spare byte of the one
            // before; the row's last pixel is stored on its own so nothing
            // is written past the row.
            uint64_t x = 0;
            // Written as x + 1 < width because width - 1 would wrap for an empty row.
            for (; x + 1 < width; ++x, dst += 3) std::memcpy(dst, &lut32[src[x]], 4);
            if (x < width) std::memcpy(dst, lut[src[x]].data(), 3);
            continue;
        }
        for (uint64_t x = 0; x < width; ++x, dst += 3) {
            const uint8_t byte = src[x / per_byte];
            // The leftmost pixel is in the highest bits. With 4 bits the shifts are 4 and then 0,
            // so the byte 0xA3 gives index 10 followed by 3; with 1 bit they run from 7 down to 0.
            const unsigned shift = 8 - bit_count * (static_cast<unsigned>(x % per_byte) + 1);
            std::memcpy(dst, lut[(byte >> shift) & mask].data(), 3);
        }
    }
}

}  // namespace

std::vector<uint8_t> dib_to_bmp(DeviceIndependentBitmap dib) {
    BitmapInfoHeader h = dib.dib_header_info;
    const bool core = h.kind == DibHeaderKind::Core;
    const bool indexed = h.bit_count == 1 || h.bit_count == 4 || h.bit_count == 8;
    if (!indexed) {
        // True-colour and compressed pictures keep their pixels; a stored
        // table (16- and 32-bit bit-field pictures) goes with them.
        const auto palette = rgb_palette(dib.colors);
        // The count must match the table written, as a reader uses it to tell how many entries
        // follow the header. A Core header has no such field.
        if (!core && !palette.empty()) h.color_used = static_cast<uint32_t>(palette.size());
        return write_bmp(h, table_bytes(palette, core), dib.bitmap_buffer);
    }

    auto palette = rgb_palette(dib.colors);
    if (palette.empty()) palette = grey_palette(h.bit_count);

    // A Core header has no compression field, so its indices are taken as uncompressed.
    const bool plain = core || h.compression == compression::BI_RGB;
    const uint64_t width = h.abs_width(), rows = h.rows();
    // Both row lengths are rounded up to four bytes. Ten pixels at 4 bits need 5 bytes and take 8;
    // as 24-bit pixels they need 30 and take 32.
    const uint64_t src_row = ((width * h.bit_count + 31) / 8) & ~uint64_t{3};
    const uint64_t dst_row = ((width * 24 + 31) / 32) * 4;
    const auto expanded = base::checked_mul(dst_row, rows);
    // The sizes come from the header, not from the amount of data present, so the limit bounds the
    // buffer a short bitmap can ask for. A product that overflows also leads to the indexed output
    // below.
    if (plain && expanded && *expanded <= kMaxExpandedPixelBytes) {
        // Kept from before the header changes to 24 bits, since expand still has to unpack the
        // source depth. The height is left alone, sign included, because rows are expanded in
        // their stored order.
        const unsigned bit_count = h.bit_count;
        h.bit_count = 24;
        if (!core) {
            // No table follows a 24-bit picture.
            h.color_used = 0;
            h.color_important = 0;
        }
        auto out = bmp_prefix(h, {}, *expanded);
        if (!out) return white_dot();
        const size_t at = out->size();
        // Zero-filling also supplies the row padding, which expand does not write.
        out->resize(at + static_cast<size_t>(*expanded), 0);
        expand(dib.bitmap_buffer, bit_count, width, rows, src_row, dst_row, palette, out->data() + at);
        return std::move(*out);
    }
    // Compressed indices, or too large to expand: the indices with their
    // table.
    if (!core) h.color_used = static_cast<uint32_t>(palette.size());
    return write_bmp(h, table_bytes(palette, core), dib.bitmap_buffer);
}

std::vector<uint8_t> hatch_brush_bmp(uint16_t hatch_style, ColorRef color) {
    // A ColorRef has red in its low byte, while BMP pixels start with blue: 0x00FF8000 becomes FF,
    // 80, 00.
    const Bgr ink{static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color)};
    std::vector<uint8_t> pixels;
    // Ten rows of 30 colour bytes and 2 of padding.
    pixels.reserve(320);
    for (int i = 0; i < 10; ++i) {
        for (int k = 0; k < 10; ++k) {
            bool on;
            // The height is positive, so row i = 0 is the bottom one. Hence i == k rises to the
            // right, i + k == 9 falls to the right, and the default style draws its horizontal
            // line along the bottom edge.
            switch (hatch_style) {
                case 1: on = k == 0; break;
                case 2: on = i + k == 9; break;
                case 3: on = i == k; break;
                case 4: on = i == 0 || k == 0; break;
                case 5: on = i == k || i + k == 9; break;
                default: on = i == 0; break;
            }
            // Pixels off the lines are opaque black, as 24-bit pixels have no alpha.
            const Bgr px = on ? ink : Bgr{0, 0, 0};
            pixels.insert(pixels.end(), px.begin(), px.end());
        }
        pixels.push_back(0);
        pixels.push_back(0);
    }
    BitmapInfoHeader h;
    h.kind = DibHeaderKind::Info;
    h.width = 10;
    h.height = 10;
    h.bit_count = 24;
    return write_bmp(h, {}, pixels);
}

}  // namespace drel::wmf
