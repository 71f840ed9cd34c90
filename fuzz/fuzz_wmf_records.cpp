// Metafile record readers on arbitrary input: the first byte picks a reader
// (object, bitmap, escape, or state, drawing and control records),
// the next four give record_size; the record function is the reader's own
// type with the second byte as its high byte, so the low-byte check passes
// and the body is read.
#include <cstdint>
#include <span>

#include "wmf/converter/bitmap.h"
#include "wmf/parser/bitmap_records.h"
#include "wmf/parser/escape_records.h"
#include "wmf/parser/object_records.h"
#include "wmf/parser/state_records.h"

using namespace drel::wmf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const uint8_t selector = data[0], high = data[1];
    const uint32_t record_size = uint32_t(data[2]) | uint32_t(data[3]) << 8 | uint32_t(data[4]) << 16 |
                                 uint32_t(data[5]) << 24;
    WmfCursor c(std::span<const uint8_t>(data + 6, size - 6));
    auto fn = [&](uint16_t type) { return static_cast<uint16_t>(high << 8 | (type & 0xFF)); };
    using namespace record_type;
    const auto state_types = state_record_types();
    const unsigned pick = selector % (17 + state_types.size());
    if (pick == 16 + state_types.size()) {
        // The loop hands an escape reader the record's body alone.
        WmfCursor body(c.take(2 * uint64_t(record_size) >= 6 ? 2 * uint64_t(record_size) - 6 : 0));
        if (auto r = read_escape_record(body, 6, record_size, fn(META_ESCAPE)))
            (void)escape_function_name(r->escape_function);
        return 0;
    }
    if (pick >= 16) {
        const uint16_t type = state_types[pick - 16];
        // META_EOF checks the whole record function, not its low byte.
        (void)read_state_record(type, c, 6, record_size, type == META_EOF ? uint16_t(high << 8) : fn(type));
        return 0;
    }
    switch (pick) {
        case 0: (void)read_meta_deleteobject(c, 6, record_size, fn(META_DELETEOBJECT)); break;
        case 1: (void)read_meta_selectobject(c, 6, record_size, fn(META_SELECTOBJECT)); break;
        case 2: (void)read_meta_selectclipregion(c, 6, record_size, fn(META_SELECTCLIPREGION)); break;
        case 3: (void)read_meta_createbrushindirect(c, 6, record_size, fn(META_CREATEBRUSHINDIRECT)); break;
        case 4: (void)read_meta_createfontindirect(c, 6, record_size, fn(META_CREATEFONTINDIRECT)); break;
        case 5: (void)read_meta_createpenindirect(c, 6, record_size, fn(META_CREATEPENINDIRECT)); break;
        case 6: (void)read_meta_createpalette(c, 6, record_size, fn(META_CREATEPALETTE)); break;
        case 7: (void)read_meta_createregion(c, 6, record_size, fn(META_CREATEREGION)); break;
        case 8: (void)read_meta_createpatternbrush(c, 6, record_size, fn(META_CREATEPATTERNBRUSH)); break;
        case 9: {
            auto r = read_meta_dibcreatepatternbrush(c, 6, record_size, fn(META_DIBCREATEPATTERNBRUSH));
            if (r) (void)dib_to_bmp(std::move(r->fields.dib));
            break;
        }
        case 10: (void)read_meta_bitblt(c, 6, record_size, fn(META_BITBLT)); break;
        case 11: (void)read_meta_stretchblt(c, 6, record_size, fn(META_STRETCHBLT)); break;
        case 12: (void)read_meta_dibbitblt(c, 6, record_size, fn(META_DIBBITBLT)); break;
        case 13: (void)read_meta_dibstretchblt(c, 6, record_size, fn(META_DIBSTRETCHBLT)); break;
        case 14: (void)read_meta_stretchdib(c, 6, record_size, fn(META_STRETCHDIB)); break;
        default: (void)read_wmf_rect(c); break;
    }
    return 0;
}
