#pragma once
// Record types, the metafile headers, the small structures several record
// families share (ColorRef, Palette), and the one pattern every record reader
// follows.

#include <cstdint>
#include <utility>
#include <vector>

#include "wmf/parser/cursor.h"

namespace drel::wmf {

// RecordType values (the record function of each record).
namespace record_type {
inline constexpr uint16_t META_EOF = 0x0000;
inline constexpr uint16_t META_SAVEDC = 0x001E;
inline constexpr uint16_t META_REALIZEPALETTE = 0x0035;
inline constexpr uint16_t META_SETPALENTRIES = 0x0037;
inline constexpr uint16_t META_CREATEPALETTE = 0x00F7;
inline constexpr uint16_t META_SETBKMODE = 0x0102;
inline constexpr uint16_t META_SETMAPMODE = 0x0103;
inline constexpr uint16_t META_SETROP2 = 0x0104;
inline constexpr uint16_t META_SETRELABS = 0x0105;
inline constexpr uint16_t META_SETPOLYFILLMODE = 0x0106;
inline constexpr uint16_t META_SETSTRETCHBLTMODE = 0x0107;
inline constexpr uint16_t META_SETTEXTCHAREXTRA = 0x0108;
inline constexpr uint16_t META_RESTOREDC = 0x0127;
inline constexpr uint16_t META_INVERTREGION = 0x012A;
inline constexpr uint16_t META_PAINTREGION = 0x012B;
inline constexpr uint16_t META_SELECTCLIPREGION = 0x012C;
inline constexpr uint16_t META_SELECTOBJECT = 0x012D;
inline constexpr uint16_t META_SETTEXTALIGN = 0x012E;
inline constexpr uint16_t META_RESIZEPALETTE = 0x0139;
inline constexpr uint16_t META_DIBCREATEPATTERNBRUSH = 0x0142;
inline constexpr uint16_t META_SETLAYOUT = 0x0149;
inline constexpr uint16_t META_DELETEOBJECT = 0x01F0;
inline constexpr uint16_t META_CREATEPATTERNBRUSH = 0x01F9;
inline constexpr uint16_t META_SETBKCOLOR = 0x0201;
inline constexpr uint16_t META_SETTEXTCOLOR = 0x0209;
inline constexpr uint16_t META_SETTEXTJUSTIFICATION = 0x020A;
inline constexpr uint16_t META_SETWINDOWORG = 0x020B;
inline constexpr uint16_t META_SETWINDOWEXT = 0x020C;
inline constexpr uint16_t META_SETVIEWPORTORG = 0x020D;
inline constexpr uint16_t META_SETVIEWPORTEXT = 0x020E;
inline constexpr uint16_t META_OFFSETWINDOWORG = 0x020F;
inline constexpr uint16_t META_OFFSETVIEWPORTORG = 0x0211;
inline constexpr uint16_t META_LINETO = 0x0213;
inline constexpr uint16_t META_MOVETO = 0x0214;
inline constexpr uint16_t META_OFFSETCLIPRGN = 0x0220;
inline constexpr uint16_t META_FILLREGION = 0x0228;
inline constexpr uint16_t META_SETMAPPERFLAGS = 0x0231;
inline constexpr uint16_t META_SELECTPALETTE = 0x0234;
inline constexpr uint16_t META_CREATEPENINDIRECT = 0x02FA;
inline constexpr uint16_t META_CREATEFONTINDIRECT = 0x02FB;
inline constexpr uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
inline constexpr uint16_t META_POLYGON = 0x0324;
inline constexpr uint16_t META_POLYLINE = 0x0325;
inline constexpr uint16_t META_SCALEWINDOWEXT = 0x0410;
inline constexpr uint16_t META_SCALEVIEWPORTEXT = 0x0412;
inline constexpr uint16_t META_EXCLUDECLIPRECT = 0x0415;
inline constexpr uint16_t META_INTERSECTCLIPRECT = 0x0416;
inline constexpr uint16_t META_ELLIPSE = 0x0418;
inline constexpr uint16_t META_FLOODFILL = 0x0419;
inline constexpr uint16_t META_RECTANGLE = 0x041B;
inline constexpr uint16_t META_SETPIXEL = 0x041F;
inline constexpr uint16_t META_FRAMEREGION = 0x0429;
inline constexpr uint16_t META_ANIMATEPALETTE = 0x0436;
inline constexpr uint16_t META_TEXTOUT = 0x0521;
inline constexpr uint16_t META_POLYPOLYGON = 0x0538;
inline constexpr uint16_t META_EXTFLOODFILL = 0x0548;
inline constexpr uint16_t META_ROUNDRECT = 0x061C;
inline constexpr uint16_t META_PATBLT = 0x061D;
inline constexpr uint16_t META_ESCAPE = 0x0626;
inline constexpr uint16_t META_CREATEREGION = 0x06FF;
inline constexpr uint16_t META_ARC = 0x0817;
inline constexpr uint16_t META_PIE = 0x081A;
inline constexpr uint16_t META_CHORD = 0x0830;
inline constexpr uint16_t META_BITBLT = 0x0922;
inline constexpr uint16_t META_DIBBITBLT = 0x0940;
inline constexpr uint16_t META_EXTTEXTOUT = 0x0A32;
inline constexpr uint16_t META_STRETCHBLT = 0x0B23;
inline constexpr uint16_t META_DIBSTRETCHBLT = 0x0B41;
inline constexpr uint16_t META_SETDIBTODEV = 0x0D33;
inline constexpr uint16_t META_STRETCHDIB = 0x0F43;
}  // namespace record_type

inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;

struct WmfRect {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const WmfRect&) const = default;
};

// META_PLACEABLE. Nothing but the key is checked; the checksum is not
// verified.
struct PlaceableHeader {
    uint32_t key = kPlaceableKey;
    int16_t hwmf = 0;
    WmfRect bounding_box;
    uint16_t inch = 0;
    uint32_t reserved = 0;
    uint16_t checksum = 0;
};

// META_HEADER. The records start right after its 18 bytes whatever
// header_size says.
struct MetaHeader {
    uint16_t type = 1;         // MetafileType: 1 memory, 2 disk
    uint16_t header_size = 9;  // in 16-bit words; kept, never used
    uint16_t version = 0x0300;
    uint16_t size_low = 0;
    uint16_t size_high = 0;
    uint16_t number_of_objects = 0;
    uint32_t max_record = 0;
    uint16_t number_of_members = 0;
};

// ColorRef as Red | Green << 8 | Blue << 16 (the Reserved byte is dropped).
using ColorRef = uint32_t;

// The colour components come first, in stored order (red, green, blue), then
// Values, a PaletteEntryFlag: 0, PC_RESERVED 1, PC_EXPLICIT 2, PC_NOCOLLAPSE 4.
struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0;
    uint8_t values = 0;
    bool operator==(const PaletteEntry&) const = default;
};

struct Palette {
    uint16_t start = 0;
    uint16_t number_of_entries = 0;
    std::vector<PaletteEntry> entries;
    bool operator==(const Palette&) const = default;
};

// `key` is the first 32-bit value, already read and found equal to the key.
WmfResult<Read<PlaceableHeader>> read_placeable_header(WmfCursor& c, uint32_t key);
// `first_word` is the 32-bit value read at the header's start: Type in its
// low half, HeaderSize in its high half.
WmfResult<Read<MetaHeader>> read_meta_header(WmfCursor& c, uint32_t first_word);
WmfResult<Read<ColorRef>> read_color_ref(WmfCursor& c);
WmfResult<Read<PaletteEntry>> read_palette_entry(WmfCursor& c);
WmfResult<Read<Palette>> read_palette(WmfCursor& c);

// A record value: the header fields, the record's own fields in the order
// the format stores them, and the bytes consumed by the header and fields
// (the discarded rest of the record not counted).
template <typename Fields>
struct WmfRecord {
    uint32_t record_size = 0;
    uint16_t record_function = 0;
    Fields fields{};
    uint64_t consumed = 0;
};

// Step 1 of every record reader: the low byte of the record function handed
// in must be the low byte of the reader's own type.
WmfResult<void> check_record_function(uint16_t record_function, uint16_t own_type);

// Step 3: reads and drops what is left of the record, max(0, 2 * record_size
// - consumed) bytes. Fields longer than the record drop nothing.
WmfResult<void> discard_record_rest(WmfCursor& c, uint32_t record_size, uint64_t consumed);

// A 16-bit enumeration value; one outside low..high fails with
// "unexpected value as {name}: 0x....".
WmfResult<uint16_t> read_enum_u16(FieldReader& r, const char* name, uint16_t low, uint16_t high);

// Whether a reader checks the record function it is handed.
enum class FunctionCheck : uint8_t { LowByte, None };

// The record reader pattern: check the function, read the fields through
// `read_fields` (a callable taking a FieldReader& and returning
// WmfResult<Fields>), discard the rest. Readers that do not check the
// function store their own type in the record.
template <typename Fields, typename ReadFields>
WmfResult<WmfRecord<Fields>> read_record(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                         uint16_t record_function, uint16_t own_type, FunctionCheck check,
                                         ReadFields&& read_fields) {
    if (check == FunctionCheck::LowByte) DREL_WMF_CHECK(check_record_function(record_function, own_type));
    FieldReader r{c, consumed};
    WmfRecord<Fields> rec;
    DREL_WMF_TRY(rec.fields, read_fields(r));
    DREL_WMF_CHECK(discard_record_rest(c, record_size, r.consumed));
    rec.record_size = record_size;
    rec.record_function = check == FunctionCheck::LowByte ? record_function : own_type;
    rec.consumed = r.consumed;
    return rec;
}

}  // namespace drel::wmf
