/*
 * Reads device-independent bitmaps and the older Bitmap16 form. For a DIB, the header size selects
 * one of four layouts, and the header then decides whether colour masks follow, how long the
 * colour table is and how many pixel bytes come last. No part is located by an offset: each begins
 * where the one before it ended, so a wrong size in one step shifts the rest. Readers return their
 * value with the bytes they used, and outer readers add up those counts.
 */
#include "wmf/parser/objects/structure/device_independent_bitmap.h"

#include <limits>

#include <fmt/format.h>

#include "base/numeric.h"

namespace drel::wmf {
namespace {

WmfParseError planes_error() { return WmfParseError::mismatched("The planes field must be 0x01"); }

// Zero is accepted. With an uncompressed format it leads to a row of 31 / 8 = 3, rounded down to
// 0, and so to no pixel bytes.
bool valid_bit_count(uint32_t v) { return v == 0 || v == 1 || v == 4 || v == 8 || v == 16 || v == 24 || v == 32; }

// Two ranges with a gap: 6 to 10 are rejected.
bool valid_compression(uint32_t v) { return v <= 5 || (v >= 0x0B && v <= 0x0D); }

bool valid_color_space(uint32_t v) {
    return v == color_space::LCS_CALIBRATED_RGB || v == color_space::LCS_sRGB ||
           v == color_space::LCS_WINDOWS_COLOR_SPACE || v == color_space::LCS_PROFILE_LINKED ||
           v == color_space::LCS_PROFILE_EMBEDDED;
}

// Takes 64 bits so that the lowest 32-bit value can be negated: -2147483648 becomes 2147483648.
uint64_t abs64(int64_t v) { return v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v); }

// The Core layout stores unsigned 16-bit sizes and has no compression or colour count. Unlike the
// Info layout, it lets a width or height of zero through.
WmfResult<void> read_core_fields(FieldReader& r, BitmapInfoHeader& h) {
    uint16_t w = 0, ht = 0;
    DREL_WMF_TRY(w, r.u16());
    DREL_WMF_TRY(ht, r.u16());
    h.width = w;
    h.height = ht;
    DREL_WMF_TRY(h.planes, r.u16());
    DREL_WMF_TRY(h.bit_count, r.take(read_bit_count(r.cursor)));
    if (h.planes != 1) return std::unexpected(planes_error());
    // Narrower than `read_bit_count`, which also lets 0, 16 and 32 through. `dib_color_count`
    // relies on this when it shifts by the bit count for Core headers.
    if (h.bit_count != 1 && h.bit_count != 4 && h.bit_count != 8 && h.bit_count != 24)
        return std::unexpected(
            WmfParseError::unexpected_enum(fmt::format("Invalid BitCount `{}` as Core type.", h.bit_count)));
    return {};
}

// Reads the 36 bytes behind the size field. The V4 and V5 layouts begin with the same fields and
// reach this function too.
WmfResult<void> read_info_fields(FieldReader& r, BitmapInfoHeader& h) {
    DREL_WMF_TRY(h.width, r.i32());
    DREL_WMF_TRY(h.height, r.i32());
    DREL_WMF_TRY(h.planes, r.u16());
    DREL_WMF_TRY(h.bit_count, r.take(read_bit_count(r.cursor)));
    DREL_WMF_TRY(h.compression, r.u32());
    if (!valid_compression(h.compression))
        return std::unexpected(unexpected_value("Compression", h.compression, 8));
    DREL_WMF_TRY(h.image_size, r.u32());
    DREL_WMF_TRY(h.x_pels_per_meter, r.i32());
    DREL_WMF_TRY(h.y_pels_per_meter, r.i32());
    DREL_WMF_TRY(h.color_used, r.u32());
    DREL_WMF_TRY(h.color_important, r.u32());
    // A width above zero keeps the row size calculation in range. A height may be negative, and
    // `rows()` then uses its absolute value.
    if (h.width <= 0) return std::unexpected(WmfParseError::mismatched("The width field must be positive"));
    if (h.height == 0) return std::unexpected(WmfParseError::mismatched("The height field must not be zero"));
    if (h.planes != 1) return std::unexpected(planes_error());
    return {};
}

WmfResult<CieXyz> read_ciexyz(FieldReader& r) {
    CieXyz v;
    DREL_WMF_TRY(v.x, r.i32());
    DREL_WMF_TRY(v.y, r.i32());
    DREL_WMF_TRY(v.z, r.i32());
    return v;
}

// For BI_RGB the stored masks are replaced: 16-bit pixels get 5 bits a channel and 32-bit pixels
// get 8. The alpha mask stays as read.
void apply_default_masks(BitmapInfoHeader& h) {
    if (h.compression != compression::BI_RGB) return;
    if (h.bit_count == 16) {
        h.red_mask = 0x7C00;
        h.green_mask = 0x03E0;
        h.blue_mask = 0x001F;
    } else if (h.bit_count == 32) {
        h.red_mask = 0xFF0000;
        h.green_mask = 0xFF00;
        h.blue_mask = 0xFF;
    }
}

// The masks belong to this layout whatever the compression is, so they are read unconditionally.
// With the size field this makes 108 bytes.
WmfResult<void> read_v4_fields(FieldReader& r, BitmapInfoHeader& h) {
    DREL_WMF_CHECK(read_info_fields(r, h));
    DREL_WMF_TRY(h.red_mask, r.u32());
    DREL_WMF_TRY(h.green_mask, r.u32());
    DREL_WMF_TRY(h.blue_mask, r.u32());
    DREL_WMF_TRY(h.alpha_mask, r.u32());
    DREL_WMF_TRY(h.color_space_type, r.u32());
    if (!valid_color_space(h.color_space_type))
        return std::unexpected(unexpected_value("LogicalColorSpace", h.color_space_type, 8));
    DREL_WMF_TRY(h.endpoints.red, read_ciexyz(r));
    DREL_WMF_TRY(h.endpoints.green, read_ciexyz(r));
    DREL_WMF_TRY(h.endpoints.blue, read_ciexyz(r));
    DREL_WMF_TRY(h.gamma_red, r.u32());
    DREL_WMF_TRY(h.gamma_green, r.u32());
    DREL_WMF_TRY(h.gamma_blue, r.u32());
    apply_default_masks(h);
    return {};
}

// Adds 16 bytes to the V4 fields, which makes 124 with the size field.
WmfResult<void> read_v5_fields(FieldReader& r, BitmapInfoHeader& h) {
    DREL_WMF_CHECK(read_v4_fields(r, h));
    DREL_WMF_TRY(h.intent, r.u32());
    if (h.intent != 1 && h.intent != 2 && h.intent != 4 && h.intent != 8)
        return std::unexpected(unexpected_value("GamutMappingIntent", h.intent, 8));
    DREL_WMF_TRY(h.profile_data, r.u32());
    DREL_WMF_TRY(h.profile_size, r.u32());
    DREL_WMF_TRY(h.reserved, r.u32());
    apply_default_masks(h);
    return {};
}

// What happens to the table the header announces.
enum class TableUse : uint8_t { None, Keep, Drop };

// Decides between reading no table, keeping it, and reading past it. `None` means the pixel bytes
// are taken to start directly behind the header and masks. `Drop` matters where a table may be
// present but is not needed for the pixels: its bytes must still be consumed.
TableUse table_use(const BitmapInfoHeader& h, uint16_t usage) {
    if (usage == color_usage::DIB_PAL_INDICES) return TableUse::None;
    if (h.kind == DibHeaderKind::Core) return h.bit_count == 24 ? TableUse::None : TableUse::Keep;
    switch (h.bit_count) {
        case 1:
        case 4:
        case 8: return TableUse::Keep;
        case 24: return TableUse::Drop;
        case 16:
        case 32:
            if (h.compression == compression::BI_RGB) return TableUse::Drop;
            if (h.compression == compression::BI_BITFIELDS) return TableUse::Keep;
            return TableUse::None;
        default: return TableUse::None;
    }
}

// Reads `count` entries; keeps the first 256 when `keep`, and skips the rest
// without looking at them.
WmfResult<DibColors> read_dib_colors(FieldReader& r, uint16_t usage, uint64_t count, bool core, bool keep) {
    // Palette entries are 16-bit values, Core entries are three bytes, and the others are four.
    const uint64_t entry = usage == color_usage::DIB_PAL_COLORS ? 2 : core ? 3 : 4;
    // The count can come straight from the header and be very large, so this also bounds the
    // memory reserved.
    const uint64_t kept = count < kMaxDibColors ? count : kMaxDibColors;
    DibColors out;
    if (usage == color_usage::DIB_PAL_COLORS) {
        std::vector<uint16_t> v;
        v.reserve(kept);
        for (uint64_t i = 0; i < kept; ++i) {
            uint16_t x = 0;
            DREL_WMF_TRY(x, r.u16());
            v.push_back(x);
        }
        out = std::move(v);
    } else if (core) {
        std::vector<RgbTriple> v;
        v.reserve(kept);
        for (uint64_t i = 0; i < kept; ++i) {
            RgbTriple t;
            DREL_WMF_TRY(t.blue, r.u8());
            DREL_WMF_TRY(t.green, r.u8());
            DREL_WMF_TRY(t.red, r.u8());
            v.push_back(t);
        }
        out = std::move(v);
    } else {
        std::vector<RgbQuad> v;
        v.reserve(kept);
        for (uint64_t i = 0; i < kept; ++i) {
            RgbQuad q;
            // A nonzero reserved byte fails the read here, even when the table is to be dropped
            // afterwards.
            DREL_WMF_TRY(q, r.take(read_rgb_quad(r.cursor)));
            v.push_back(q);
        }
        out = std::move(v);
    }
    // With 300 four-byte entries, 256 are read and 44 * 4 = 176 bytes are skipped, which leaves
    // the cursor at the pixels.
    DREL_WMF_CHECK(r.skip((count - kept) * entry));
    if (!keep) out = std::monostate{};
    return out;
}

}  // namespace

// Follows the layout and not `header_size`: a header that announced 20 bytes is of the Info kind
// and gives 40.
uint32_t BitmapInfoHeader::written_size() const {
    switch (kind) {
        case DibHeaderKind::Core: return 12;
        case DibHeaderKind::Info: return 40;
        case DibHeaderKind::V4: return 108;
        case DibHeaderKind::V5: return 124;
    }
    // Reached just for a value outside the four enumerators.
    return 40;
}

uint64_t BitmapInfoHeader::rows() const { return abs64(height); }
uint64_t BitmapInfoHeader::abs_width() const { return abs64(width); }

WmfResult<Read<uint16_t>> read_bit_count(WmfCursor& c) {
    auto v = read_u16(c);
    if (!v) return std::unexpected(std::move(v).error());
    if (!valid_bit_count(v->value)) return std::unexpected(unexpected_value("BitCount", v->value, 4));
    return *v;
}

// Uses 10 bytes. Width and height are signed and not checked here; `bitmap16_bits_size` copes with
// values below zero.
WmfResult<Read<Bitmap16>> read_bitmap16_header(WmfCursor& c) {
    FieldReader r{c, 0};
    Bitmap16 b;
    DREL_WMF_TRY(b.type, r.i16());
    DREL_WMF_TRY(b.width, r.i16());
    DREL_WMF_TRY(b.height, r.i16());
    DREL_WMF_TRY(b.width_bytes, r.i16());
    DREL_WMF_TRY(b.planes, r.u8());
    DREL_WMF_TRY(b.bits_pixel, r.u8());
    if (b.planes != 1) return std::unexpected(planes_error());
    if (!valid_bit_count(b.bits_pixel)) return std::unexpected(unexpected_value("BitCount", b.bits_pixel, 4));
    return Read<Bitmap16>{std::move(b), r.consumed};
}

uint64_t bitmap16_bits_size(const Bitmap16& head) {
    // Small enough for 64 bits: 16-bit sizes and at most 32 bits a pixel.
    const int64_t bits = static_cast<int64_t>(head.width) * head.bits_pixel + 15;
    // C++ division rounds toward zero, so negative values need their own branch: -5 gives -1 here,
    // not 0.
    int64_t row = bits >= 0 ? bits / 8 : -((-bits + 7) / 8);  // floored
    // Clearing the low bit rounds rows to 16-bit units. A width of 17 at 1 bit gives 32 / 8 = 4
    // bytes; a width of 10 gives 25 / 8 = 3, cut to 2.
    row &= ~int64_t{1};
    const int64_t total = row * head.height;
    return total > 0 ? static_cast<uint64_t>(total) : 0;
}

WmfResult<Read<Bitmap16>> read_bitmap16(WmfCursor& c) {
    auto head = read_bitmap16_header(c);
    if (!head) return std::unexpected(std::move(head).error());
    // Counting starts from the header's bytes so that the result covers header and bits together.
    FieldReader r{c, head->count};
    Bitmap16 b = std::move(head->value);
    DREL_WMF_TRY(b.bits, r.bytes(bitmap16_bits_size(b)));
    return Read<Bitmap16>{std::move(b), r.consumed};
}

WmfResult<Read<BitmapInfoHeader>> read_dib_header(WmfCursor& c) {
    FieldReader r{c, 0};
    BitmapInfoHeader h;
    DREL_WMF_TRY(h.header_size, r.u32());
    // Apart from 12, which must match exactly, a size selects the smallest layout that can hold
    // it: 64 is read as V4. Sizes below 12 or above 124 are refused.
    if (h.header_size == 12) {
        h.kind = DibHeaderKind::Core;
        DREL_WMF_CHECK(read_core_fields(r, h));
    } else if (h.header_size >= 13 && h.header_size <= 40) {
        h.kind = DibHeaderKind::Info;
        DREL_WMF_CHECK(read_info_fields(r, h));
    } else if (h.header_size >= 41 && h.header_size <= 108) {
        h.kind = DibHeaderKind::V4;
        DREL_WMF_CHECK(read_v4_fields(r, h));
    } else if (h.header_size >= 109 && h.header_size <= 124) {
        h.kind = DibHeaderKind::V5;
        DREL_WMF_CHECK(read_v5_fields(r, h));
    } else {
        return std::unexpected(WmfParseError::mismatched(
            fmt::format("The header_size `{:>10}` field is not match as any BitmapInfoHeader format",
                        fmt::format("0x{:X}", h.header_size))));
    }
    return Read<BitmapInfoHeader>{h, r.consumed};
}

WmfResult<Read<RgbQuad>> read_rgb_quad(WmfCursor& c) {
    auto v = read_u32(c);
    if (!v) return std::unexpected(std::move(v).error());
    // The lowest byte is blue: 0x00FF8040 gives blue 0x40, green 0x80 and red 0xFF.
    RgbQuad q{static_cast<uint8_t>(v->value), static_cast<uint8_t>(v->value >> 8),
              static_cast<uint8_t>(v->value >> 16), static_cast<uint8_t>(v->value >> 24)};
    if (q.reserved != 0) return std::unexpected(WmfParseError::mismatched("The reserved field must be zero"));
    return Read<RgbQuad>{q, 4};
}

uint64_t dib_color_count(const BitmapInfoHeader& h) {
    if (h.kind == DibHeaderKind::Core) return h.bit_count <= 8 ? uint64_t{1} << h.bit_count : 0;
    // An explicit count wins over the bit count, even when it exceeds what the pixels can index.
    // Zero stands for the full table of 2, 16 or 256 entries at 1, 4 or 8 bits, and for no table
    // at other depths.
    if (h.color_used != 0) return h.color_used;
    if (h.bit_count == 1 || h.bit_count == 4 || h.bit_count == 8) return uint64_t{1} << h.bit_count;
    return 0;
}

uint64_t dib_pixel_data_size(const BitmapInfoHeader& h) {
    const bool plain = h.kind == DibHeaderKind::Core || h.compression == compression::BI_RGB ||
                       h.compression == compression::BI_BITFIELDS || h.compression == compression::BI_CMYK;
    // The size of these formats does not follow from the dimensions, so the header's own byte
    // count is used.
    if (!plain) return h.image_size;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // Width below 2^31, bit count at most 32 and one plane: the row fits.
    const uint64_t row_bits = h.abs_width() * h.bit_count * h.planes + 31;
    // Rows are padded to 4 bytes. A width of 10 at 24 bits gives 271 / 8 = 33, cut to 32, so a
    // height of -5 needs 160 bytes.
    const uint64_t row = (row_bits / 8) & ~uint64_t{3};
    // If the product did not fit, the largest value would be used in place of a wrapped, too small
    // size.
    return base::checked_mul(row, h.rows()).value_or(kMax);
}

WmfResult<Read<DeviceIndependentBitmap>> read_device_independent_bitmap(WmfCursor& c, uint16_t usage) {
    DeviceIndependentBitmap dib;
    FieldReader r{c, 0};
    DREL_WMF_TRY(dib.dib_header_info, r.take(read_dib_header(c)));
    BitmapInfoHeader& h = dib.dib_header_info;
    // V4 and V5 headers already contain their masks. For Info they are 12 extra bytes between
    // header and colour table, and have to be read before either the table or the pixels. `h`
    // refers into `dib`, so they land in the result.
    if (h.kind == DibHeaderKind::Info && h.compression == compression::BI_BITFIELDS) {
        DREL_WMF_TRY(h.red_mask, r.u32());
        DREL_WMF_TRY(h.green_mask, r.u32());
        DREL_WMF_TRY(h.blue_mask, r.u32());
        h.masks_after_header = true;
    }
    const TableUse use = table_use(h, usage);
    if (use != TableUse::None) {
        const uint64_t count = dib_color_count(h);
        DREL_WMF_TRY(dib.colors, read_dib_colors(r, usage, count, h.kind == DibHeaderKind::Core, use == TableUse::Keep));
    }
    DREL_WMF_TRY(dib.bitmap_buffer, r.bytes(dib_pixel_data_size(h)));
    // Covers the header, masks, colour table and pixel bytes.
    dib.consumed = r.consumed;
    return Read<DeviceIndependentBitmap>{std::move(dib), r.consumed};
}

}  // namespace drel::wmf
