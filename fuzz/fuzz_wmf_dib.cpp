// The metafile reading core on arbitrary input: the first byte picks what
// reads the rest (primitives, headers, palettes, raster operations, DIBs,
// Bitmap16, the six picture records, string decoding); every picture read
// is also turned into a BMP file.
#include <cstdint>
#include <span>

#include "wmf/converter/bitmap.h"
#include "wmf/parser/bitmap_records.h"
#include "wmf/parser/metafile_string.h"

using namespace drel::wmf;

namespace {

// Handles the records whose bitmap is optional: it converts only if the record was read and does
// carry a target. The reader for META_STRETCHDIB has its bitmap in a field named dib, so that case
// converts it by itself.
template <typename Record>
void convert_target(const Record& r) {
    if (r && r->fields.target) (void)dib_to_bmp(*r->fields.target);
}

}  // namespace

// The first two bytes are the selector and an argument whose meaning depends on the case. The
// cursor and the span both begin at the third byte, but only the cursor moves, so the cases that
// use the span see all the remaining bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t selector = data[0], arg = data[1];
    std::span<const uint8_t> in(data + 2, size - 2);
    WmfCursor c(in);
    switch (selector % 10) {
        case 0: {
            // A run of primitives chosen by the argument's bits.
            for (unsigned i = 0; i < 8 && !c.at_end(); ++i) {
                switch ((arg >> i) & 3) {
                    case 0: (void)read_u8(c); break;
                    case 1: (void)read_u16(c); break;
                    case 2: (void)read_byte_array18(c); break;
                    default: {
                        // The count comes from the input and may be far greater than what is left,
                        // so read_bytes is also tried with lengths it can't satisfy.
                        auto n = read_u32(c);
                        if (n) (void)read_bytes(c, n->value);
                    }
                }
            }
            break;
        }
        case 1: {
            auto first = read_u32(c);
            if (!first) break;
            // The first value decides whether a placeable header comes before the main one. It is
            // already consumed by then, so both header readers take it as an argument. After a
            // placeable header, a fresh value has to be read for the main header.
            if (first->value == kPlaceableKey) {
                if (!read_placeable_header(c, first->value)) break;
                first = read_u32(c);
                if (!first) break;
            }
            (void)read_meta_header(c, first->value);
            break;
        }
        case 2:
            (void)read_palette(c);
            (void)read_color_ref(c);
            break;
        case 3: {
            auto op = read_ternary_raster_operation(c);
            // Adding the three results up calls all the lookups in one expression; the sum itself
            // is of no interest.
            if (op) (void)(rop_name(op->value).size() + uses_source(op->value) + uses_pattern(op->value));
            break;
        }
        case 4: {
            auto dib = read_device_independent_bitmap(c, arg % 3);
            if (dib) (void)dib_to_bmp(std::move(dib->value));
            break;
        }
        case 5:
            (void)read_bitmap16(c);
            break;
        case 6: {
            // A picture record: size in words from the input, function from
            // the argument.
            auto words = read_u32(c);
            // The size is whatever the input claims and need not agree with the number of bytes
            // that follow.
            if (!words) break;
            // The order must match the case numbers of the switch below, since the same arg % 6
            // picks both the function and its reader.
            const uint16_t functions[] = {record_type::META_BITBLT,        record_type::META_STRETCHBLT,
                                          record_type::META_DIBBITBLT,     record_type::META_DIBSTRETCHBLT,
                                          record_type::META_STRETCHDIB,    record_type::META_SETDIBTODEV};
            const uint16_t f = functions[arg % 6];
            switch (arg % 6) {
                case 0: (void)read_meta_bitblt(c, 6, words->value, f); break;
                case 1: (void)read_meta_stretchblt(c, 6, words->value, f); break;
                case 2: convert_target(read_meta_dibbitblt(c, 6, words->value, f)); break;
                case 3: convert_target(read_meta_dibstretchblt(c, 6, words->value, f)); break;
                case 4: {
                    auto r = read_meta_stretchdib(c, 6, words->value, f);
                    if (r) (void)dib_to_bmp(r->fields.dib);
                    break;
                }
                default: (void)read_meta_setdibtodev(c, 6, words->value, f); break;
            }
            break;
        }
        case 7:
            (void)decode_metafile_string(in, arg);
            break;
        case 8:
            (void)hatch_brush_bmp(arg, in.size() >= 3 ? uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 : 0);
            // The colour is put together with the first byte lowest: 11, 22, 33 in hex gives
            // 0x332211. With fewer than three bytes it is 0, so nothing is read past the end.
            break;
        default:
            (void)map_symbol_bytes(in);
            break;
    }
    return 0;
}
