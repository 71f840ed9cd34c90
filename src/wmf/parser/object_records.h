#pragma once
// Object records: the structures that make brushes, fonts, pens, palettes,
// regions and pattern brushes, and the records that create, select and
// delete them.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "wmf/parser/objects/structure/device_independent_bitmap.h"
#include "wmf/parser/records.h"

namespace drel::wmf {

// BrushStyle values.
namespace brush_style {
inline constexpr uint16_t BS_SOLID = 0;
inline constexpr uint16_t BS_NULL = 1;
inline constexpr uint16_t BS_HATCHED = 2;
inline constexpr uint16_t BS_PATTERN = 3;
inline constexpr uint16_t BS_INDEXED = 4;
inline constexpr uint16_t BS_DIBPATTERN = 5;
inline constexpr uint16_t BS_DIBPATTERNPT = 6;
inline constexpr uint16_t BS_PATTERN8X8 = 7;
inline constexpr uint16_t BS_DIBPATTERN8X8 = 8;
inline constexpr uint16_t BS_MONOPATTERN = 9;
}  // namespace brush_style

// A LogBrush: the style with its colour and hatch where it has them.
struct LogBrush {
    uint16_t style = brush_style::BS_NULL;
    ColorRef color = 0;       // BS_SOLID, BS_HATCHED
    uint16_t hatch = 0;       // BS_HATCHED: HatchStyle 0 to 5
    bool operator==(const LogBrush&) const = default;
};

struct Font {
    std::string facename;
    std::vector<std::string> alternate_facenames;
    uint8_t pitch = 0;   // PitchFont
    uint8_t family = 0;  // FamilyFont
    int16_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    bool italic = false, underline = false, strike_out = false;
    uint8_t quality = 0, out_precision = 0, clip_precision = 0;
    uint8_t charset = 0;  // SYMBOL_CHARSET when the face is a symbol font
};

struct Pen {
    uint16_t end_cap = 0x0200;  // PS_ENDCAP_ROUND 0, PS_ENDCAP_SQUARE 0x100, PS_ENDCAP_FLAT 0x200
    uint16_t join = 0x2000;     // PS_JOIN_ROUND 0, PS_JOIN_BEVEL 0x1000, PS_JOIN_MITER 0x2000
    uint16_t line_style = 0;    // PS_SOLID 0 ... PS_ALTERNATE 8
    int16_t width_x = 0, width_y = 0;
    ColorRef color = 0;
};

struct ScanLine {
    uint16_t left = 0, right = 0;
};

struct Scan {
    uint16_t count = 0, top = 0, bottom = 0;
    std::vector<ScanLine> scan_lines;
    uint16_t count2 = 0;
};

struct Region {
    uint16_t next_in_region = 0;
    uint16_t object_type = 6;
    uint32_t object_count = 0;
    uint16_t region_size = 0;
    uint16_t scan_count = 0;
    uint16_t max_scan = 0;
    WmfRect bounding_rectangle;
    std::vector<Scan> scans;
};

struct PatternBrush {
    Bitmap16 bitmap16;  // the head; its bits stay empty
    std::array<uint8_t, 18> reserved{};
    std::vector<uint8_t> pattern;
};

struct DibPatternBrush {
    uint16_t style = brush_style::BS_DIBPATTERNPT;  // BS_PATTERN or BS_DIBPATTERNPT
    uint16_t color_usage = 0;
    DeviceIndependentBitmap dib;
};

// A Rect: Left, Top, Right, Bottom, signed 16-bit each; no checks.
WmfResult<Read<WmfRect>> read_wmf_rect(WmfCursor& c);

WmfResult<Read<LogBrush>> read_log_brush(WmfCursor& c);
// `c` holds the record's rest only: the face name takes up to 32 bytes of
// whatever is left.
WmfResult<Read<Font>> read_font(WmfCursor& c);
WmfResult<Read<Pen>> read_pen(WmfCursor& c);
WmfResult<Read<Scan>> read_scan(WmfCursor& c);
WmfResult<Read<Region>> read_region(WmfCursor& c);

using MetaObjectIndex = WmfRecord<uint16_t>;
WmfResult<MetaObjectIndex> read_meta_deleteobject(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                  uint16_t record_function);
WmfResult<MetaObjectIndex> read_meta_selectobject(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                  uint16_t record_function);
WmfResult<MetaObjectIndex> read_meta_selectclipregion(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                      uint16_t record_function);
WmfResult<WmfRecord<LogBrush>> read_meta_createbrushindirect(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                             uint16_t record_function);
// Reads the Font from a buffer of the record's rest, so it never reads into
// the next record.
WmfResult<WmfRecord<Font>> read_meta_createfontindirect(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                        uint16_t record_function);
WmfResult<WmfRecord<Pen>> read_meta_createpenindirect(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                      uint16_t record_function);
WmfResult<WmfRecord<Palette>> read_meta_createpalette(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                      uint16_t record_function);
WmfResult<WmfRecord<Region>> read_meta_createregion(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                    uint16_t record_function);
WmfResult<WmfRecord<PatternBrush>> read_meta_createpatternbrush(WmfCursor& c, uint64_t consumed,
                                                                uint32_t record_size, uint16_t record_function);
WmfResult<WmfRecord<DibPatternBrush>> read_meta_dibcreatepatternbrush(WmfCursor& c, uint64_t consumed,
                                                                      uint32_t record_size,
                                                                      uint16_t record_function);

}  // namespace drel::wmf
