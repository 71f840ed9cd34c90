#pragma once
// State, drawing and control records: the records that set device-context
// values, draw lines, shapes and text, or end the record stream. One table
// holds every record of this family with its fields and checks; the values
// keep the fields in the order the format stores them.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "wmf/parser/object_records.h"

namespace drel::wmf {

struct PointS {
    int16_t x = 0, y = 0;
    bool operator==(const PointS&) const = default;
};

// META_EOF, META_SAVEDC, META_REALIZEPALETTE, META_SETRELABS.
struct NoFields {
    bool operator==(const NoFields&) const = default;
};

// META_SETPALENTRIES.
struct PaletteFields {
    Palette palette;
    bool operator==(const PaletteFields&) const = default;
};

// META_SETBKMODE (MixMode), META_SETROP2 (BinaryRasterOperation),
// META_SETPOLYFILLMODE (PolyFillMode), META_SETTEXTALIGN (any value): a mode
// and the trailing Reserved word some files carry.
struct ModeFields {
    uint16_t mode = 0;
    bool has_reserved = false;
    uint16_t reserved = 0;
    bool operator==(const ModeFields&) const = default;
};

// META_SETTEXTCHAREXTRA (CharExtra), META_INVERTREGION and META_PAINTREGION
// (Region), META_RESIZEPALETTE (NumberOfEntries).
struct WordFields {
    uint16_t value = 0;
    bool operator==(const WordFields&) const = default;
};

// META_RESTOREDC.
struct SavedDcFields {
    int16_t n_saved_dc = 0;
    bool operator==(const SavedDcFields&) const = default;
};

// META_SETLAYOUT: Layout 0, 1 (LAYOUT_RTL) or 8 (LAYOUT_BITMAPORIENTATIONPRESERVED).
struct LayoutFields {
    uint16_t layout = 0;
    uint16_t reserved = 0;
    bool operator==(const LayoutFields&) const = default;
};

// META_SETBKCOLOR, META_SETTEXTCOLOR.
struct ColorFields {
    ColorRef color = 0;
    bool operator==(const ColorFields&) const = default;
};

// META_SETTEXTJUSTIFICATION.
struct JustificationFields {
    uint16_t break_count = 0;
    int16_t break_extra = 0;
    bool operator==(const JustificationFields&) const = default;
};

// Y then X: the origins and extents, the offsets, META_LINETO, META_MOVETO,
// META_OFFSETCLIPRGN.
struct YXFields {
    int16_t y = 0, x = 0;
    bool operator==(const YXFields&) const = default;
};

// META_FILLREGION.
struct FillRegionFields {
    uint16_t region = 0, brush = 0;
    bool operator==(const FillRegionFields&) const = default;
};

// META_SETMAPPERFLAGS.
struct MapperFields {
    uint32_t mapper_values = 0;
    bool operator==(const MapperFields&) const = default;
};

// META_POLYGON, META_POLYLINE.
struct PointsFields {
    int16_t number_of_points = 0;
    std::vector<PointS> points;
    bool operator==(const PointsFields&) const = default;
};

// META_SCALEWINDOWEXT, META_SCALEVIEWPORTEXT.
struct ScaleFields {
    int16_t y_denom = 0, y_num = 0, x_denom = 0, x_num = 0;
    bool operator==(const ScaleFields&) const = default;
};

// Bottom, Right, Top, Left: the clip rectangles, META_ELLIPSE, META_RECTANGLE.
struct BoxFields {
    int16_t bottom = 0, right = 0, top = 0, left = 0;
    bool operator==(const BoxFields&) const = default;
};

// META_FLOODFILL (YStart, XStart) and META_SETPIXEL (Y, X).
struct ColorPointFields {
    ColorRef color = 0;
    int16_t y = 0, x = 0;
    bool operator==(const ColorPointFields&) const = default;
};

// META_FRAMEREGION.
struct FrameRegionFields {
    uint16_t region = 0, brush = 0;
    int16_t height = 0, width = 0;
    bool operator==(const FrameRegionFields&) const = default;
};

// META_TEXTOUT: `string` holds StringLength bytes; the padding byte of an
// odd length is read but is not text.
struct TextOutFields {
    int16_t string_length = 0;
    std::vector<uint8_t> string;
    int16_t y_start = 0, x_start = 0;
    bool operator==(const TextOutFields&) const = default;
};

// META_POLYPOLYGON.
struct PolyPolygonFields {
    uint16_t number_of_polygons = 0;
    std::vector<uint16_t> points_per_polygon;
    std::vector<PointS> points;
    bool operator==(const PolyPolygonFields&) const = default;
};

// META_EXTFLOODFILL: the FloodFill mode, 0 (FLOODFILLBORDER) or 1
// (FLOODFILLSURFACE); the six bytes after it are read and dropped.
struct ExtFloodFillFields {
    uint16_t mode = 0;
    bool operator==(const ExtFloodFillFields&) const = default;
};

// META_ROUNDRECT.
struct RoundRectFields {
    int16_t height = 0, width = 0, bottom = 0, right = 0, top = 0, left = 0;
    bool operator==(const RoundRectFields&) const = default;
};

// META_ARC (end point, start point) and META_PIE (second radial, first
// radial), then the bounding box.
struct ArcFields {
    int16_t y_end = 0, x_end = 0, y_start = 0, x_start = 0;
    int16_t bottom = 0, right = 0, top = 0, left = 0;
    bool operator==(const ArcFields&) const = default;
};

// ExtTextOutOptions kept from fwOpts; other bits are dropped.
namespace eto {
inline constexpr uint16_t ETO_OPAQUE = 0x0002;
inline constexpr uint16_t ETO_CLIPPED = 0x0004;
inline constexpr uint16_t ETO_GLYPH_INDEX = 0x0010;
inline constexpr uint16_t ETO_RTLREADING = 0x0080;
inline constexpr uint16_t ETO_NUMERICSLOCAL = 0x0400;
inline constexpr uint16_t ETO_NUMERICSLATIN = 0x0800;
inline constexpr uint16_t ETO_PDY = 0x2000;
inline constexpr uint16_t kAll = ETO_OPAQUE | ETO_CLIPPED | ETO_GLYPH_INDEX | ETO_RTLREADING |
                                  ETO_NUMERICSLOCAL | ETO_NUMERICSLATIN | ETO_PDY;
}  // namespace eto

// META_EXTTEXTOUT. `options` is the set of ExtTextOutOptions of fwOpts as a
// mask; the rectangle is there with ETO_OPAQUE or ETO_CLIPPED.
struct ExtTextOutFields {
    int16_t y = 0, x = 0, string_length = 0;
    uint16_t options = 0;
    std::optional<WmfRect> rectangle;
    std::vector<uint8_t> string;
    std::vector<int16_t> dx;
    bool operator==(const ExtTextOutFields&) const = default;
};

using StateFields =
    std::variant<NoFields, PaletteFields, ModeFields, WordFields, SavedDcFields, LayoutFields, ColorFields,
                 JustificationFields, YXFields, FillRegionFields, MapperFields, PointsFields, ScaleFields, BoxFields,
                 ColorPointFields, FrameRegionFields, TextOutFields, PolyPolygonFields, ExtFloodFillFields,
                 RoundRectFields, ArcFields, ExtTextOutFields>;

// A record of this family: `type` is the record type whose reader ran, the
// record's own fields in `fields`.
struct StateRecord {
    uint16_t type = 0;
    StateFields fields;
};

// Whether `type` is a record of this family.
bool is_state_record(uint16_t type);

// The record types of this family in table order (46 of them).
std::span<const uint16_t> state_record_types();

// Reads the record of type `type` (one of is_state_record) whose header the
// caller has read: `consumed` bytes so far, `record_size` in 16-bit words
// and the record function found in the header. Readers that do not check
// the record function store their own type as it.
WmfResult<WmfRecord<StateRecord>> read_state_record(uint16_t type, WmfCursor& c, uint64_t consumed,
                                                    uint32_t record_size, uint16_t record_function);

}  // namespace drel::wmf
