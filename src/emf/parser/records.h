#pragma once
// EMF pictures read record by record.
//
// Only the records the player draws or tracks are read field by field; every
// other record is kept as an Unknown record with a copy of its body, so an
// unfamiliar record never stops a picture. Reading validates the framing of
// every record (sizes, alignment, the header first) and fails as a whole:
// no partial list is returned.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "emf/parser/body_cursor.h"
#include "emf/parser/objects/logfont.h"

namespace drel::emf {

namespace record_type {
inline constexpr uint32_t EMR_HEADER = 1;
inline constexpr uint32_t EMR_SETWINDOWEXTEX = 9;
inline constexpr uint32_t EMR_SETWINDOWORGEX = 10;
inline constexpr uint32_t EMR_SETVIEWPORTEXTEX = 11;
inline constexpr uint32_t EMR_SETVIEWPORTORGEX = 12;
inline constexpr uint32_t EMR_EOF = 14;
inline constexpr uint32_t EMR_SETMAPMODE = 17;
inline constexpr uint32_t EMR_SETBKMODE = 18;
inline constexpr uint32_t EMR_SETTEXTALIGN = 22;
inline constexpr uint32_t EMR_SETTEXTCOLOR = 24;
inline constexpr uint32_t EMR_SETBKCOLOR = 25;
inline constexpr uint32_t EMR_MOVETOEX = 27;
inline constexpr uint32_t EMR_SAVEDC = 33;
inline constexpr uint32_t EMR_RESTOREDC = 34;
inline constexpr uint32_t EMR_SETWORLDTRANSFORM = 35;
inline constexpr uint32_t EMR_MODIFYWORLDTRANSFORM = 36;
inline constexpr uint32_t EMR_SELECTOBJECT = 37;
inline constexpr uint32_t EMR_CREATEPEN = 38;
inline constexpr uint32_t EMR_CREATEBRUSHINDIRECT = 39;
inline constexpr uint32_t EMR_DELETEOBJECT = 40;
inline constexpr uint32_t EMR_ELLIPSE = 42;
inline constexpr uint32_t EMR_RECTANGLE = 43;
inline constexpr uint32_t EMR_ROUNDRECT = 44;
inline constexpr uint32_t EMR_ARC = 45;
inline constexpr uint32_t EMR_CHORD = 46;
inline constexpr uint32_t EMR_PIE = 47;
inline constexpr uint32_t EMR_LINETO = 54;
inline constexpr uint32_t EMR_BEGINPATH = 59;
inline constexpr uint32_t EMR_ENDPATH = 60;
inline constexpr uint32_t EMR_CLOSEFIGURE = 61;
inline constexpr uint32_t EMR_FILLPATH = 62;
inline constexpr uint32_t EMR_STROKEANDFILLPATH = 63;
inline constexpr uint32_t EMR_STROKEPATH = 64;
inline constexpr uint32_t EMR_STRETCHDIBITS = 81;
inline constexpr uint32_t EMR_EXTCREATEFONTINDIRECTW = 82;
inline constexpr uint32_t EMR_EXTTEXTOUTW = 84;
inline constexpr uint32_t EMR_POLYBEZIER16 = 85;
inline constexpr uint32_t EMR_POLYGON16 = 86;
inline constexpr uint32_t EMR_POLYLINE16 = 87;
}  // namespace record_type

// " EMF" as a little-endian 32-bit value.
inline constexpr uint32_t kEmfSignature = 0x464D4520;

struct PointL {
    int32_t x = 0, y = 0;
    bool operator==(const PointL&) const = default;
};
struct PointS {
    int16_t x = 0, y = 0;
    bool operator==(const PointS&) const = default;
};
struct SizeL {
    int32_t cx = 0, cy = 0;
    bool operator==(const SizeL&) const = default;
};
struct RectL {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const RectL&) const = default;
};
struct XForm {
    float m11 = 0, m12 = 0, m21 = 0, m22 = 0, dx = 0, dy = 0;
    bool operator==(const XForm&) const = default;
};
// Red in the low byte, then green, then blue.
using ColorRef = uint32_t;

struct LogPen {
    uint32_t style = 0;
    PointL width;
    ColorRef color = 0;
    bool operator==(const LogPen&) const = default;
};
struct LogBrush {
    uint32_t style = 0;
    ColorRef color = 0;
    uint32_t hatch = 0;
    bool operator==(const LogBrush&) const = default;
};

struct EmfHeader {
    RectL bounds;
    RectL frame;
    uint32_t record_signature = 0;
    uint32_t version = 0;
    uint32_t bytes = 0;
    uint32_t records = 0;
    uint16_t handles = 0;
    uint16_t reserved = 0;
    uint32_t n_description = 0;
    uint32_t off_description = 0;
    uint32_t n_pal_entries = 0;
    SizeL device;
    SizeL millimeters;
    bool has_extension1 = false;
    uint32_t cb_pixel_format = 0;
    uint32_t off_pixel_format = 0;
    uint32_t b_open_gl = 0;
    bool has_extension2 = false;
    uint32_t micrometers_x = 0;
    uint32_t micrometers_y = 0;
};

struct Eof {};
struct SetWindowExtEx { SizeL extent; };
struct SetWindowOrgEx { PointL origin; };
struct SetViewportExtEx { SizeL extent; };
struct SetViewportOrgEx { PointL origin; };
struct SetMapMode { uint32_t map_mode = 0; };
struct SetBkMode { uint32_t background_mode = 0; };
struct SetTextAlign { uint32_t text_alignment_mode = 0; };
struct SetTextColor { ColorRef color = 0; };
struct SetBkColor { ColorRef color = 0; };
struct MoveToEx { PointL offset; };
struct SaveDC {};
struct RestoreDC { int32_t saved_dc = 0; };
struct SetWorldTransform { XForm xform; };
struct ModifyWorldTransform {
    XForm xform;
    uint32_t mode = 0;
};
struct SelectObject { uint32_t ih_object = 0; };
struct CreatePen {
    uint32_t ih_pen = 0;
    LogPen pen;
};
struct CreateBrushIndirect {
    uint32_t ih_brush = 0;
    LogBrush brush;
};
struct DeleteObject { uint32_t ih_object = 0; };
struct Ellipse { RectL box; };
struct Rectangle { RectL box; };
struct RoundRect {
    RectL box;
    SizeL corner;
};
struct ArcFields {
    RectL box;
    PointL start;
    PointL end;
};
struct Arc : ArcFields {};
struct Chord : ArcFields {};
struct Pie : ArcFields {};
struct LineTo { PointL point; };
struct BeginPath {};
struct EndPath {};
struct CloseFigure {};
struct FillPath { RectL bounds; };
struct StrokeAndFillPath { RectL bounds; };
struct StrokePath { RectL bounds; };
struct StretchDIBits {
    RectL bounds;
    int32_t x_dest = 0, y_dest = 0, cx_dest = 0, cy_dest = 0;
    std::vector<uint8_t> bitmap_info;  // the BitmapInfo bytes as stored
    std::vector<uint8_t> bits;         // the pixel bytes as stored
};
struct ExtCreateFontIndirectW {
    uint32_t ih_fonts = 0;
    LogFont font;
};
struct ExtTextOutW {
    RectL bounds;
    uint32_t graphics_mode = 0;
    float ex_scale = 0, ey_scale = 0;
    PointL reference;
    uint32_t options = 0;
    RectL rectangle;
    std::string text;  // UTF-8; unpaired surrogates became U+FFFD
};
struct PolyFields {
    RectL bounds;
    std::vector<PointS> points;
};
struct PolyBezier16 : PolyFields {};
struct Polygon16 : PolyFields {};
struct Polyline16 : PolyFields {};
struct Unknown {
    uint32_t type = 0;
    std::vector<uint8_t> body;
};

using EmfRecord =
    std::variant<EmfHeader, Eof, SetWindowExtEx, SetWindowOrgEx, SetViewportExtEx, SetViewportOrgEx, SetMapMode,
                 SetBkMode, SetTextAlign, SetTextColor, SetBkColor, MoveToEx, SaveDC, RestoreDC, SetWorldTransform,
                 ModifyWorldTransform, SelectObject, CreatePen, CreateBrushIndirect, DeleteObject, Ellipse, Rectangle,
                 RoundRect, Arc, Chord, Pie, LineTo, BeginPath, EndPath, CloseFigure, FillPath, StrokeAndFillPath,
                 StrokePath, StretchDIBits, ExtCreateFontIndirectW, ExtTextOutW, PolyBezier16, Polygon16, Polyline16,
                 Unknown>;

// Pulls the records of one picture in file order: the header first, then one
// record per call until EMR_EOF (returned, then nothing more) or the end of
// the data. Players read this way so that a picture is never held twice.
class EmfRecordReader {
public:
    explicit EmfRecordReader(std::span<const uint8_t> data) : data_(data) {}

    // The header record; must be the first call.
    EmfResult<EmfHeader> header();
    // The next record, or nothing at the end of the picture.
    EmfResult<std::optional<EmfRecord>> next();

private:
    std::span<const uint8_t> data_;
    uint64_t pos_ = 0;
    bool done_ = false;
};

// Reads one record body of the given type: a reader failure names an offset
// in the body. Types without a reader give Unknown.
EmfResult<EmfRecord> read_emf_record(uint32_t type, std::span<const uint8_t> body);

// The records of a whole picture, the header first.
EmfResult<std::vector<EmfRecord>> parse_emf_records(std::span<const uint8_t> data);

// True when the bytes begin with an EMF header record: type 1 and the
// signature " EMF" at byte 40.
bool looks_like_emf(std::span<const uint8_t> data);

}  // namespace drel::emf
