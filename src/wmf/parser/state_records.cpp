#include "wmf/parser/state_records.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace drel::wmf {
namespace {

using namespace record_type;
using Fields = WmfResult<StateFields>;
using FieldRead = Fields (*)(FieldReader&, uint32_t record_size);

// A mode and the Reserved word read when the record has room for it.
template <const char* Name, uint16_t Low, uint16_t High>
Fields mode_fields(FieldReader& r, uint32_t record_size) {
    ModeFields f;
    if constexpr (Name == nullptr) {
        DREL_WMF_TRY(f.mode, r.u16());
    } else {
        DREL_WMF_TRY(f.mode, read_enum_u16(r, Name, Low, High));
    }
    if (record_size >= 5) {
        DREL_WMF_TRY(f.reserved, r.u16());
        f.has_reserved = true;
    }
    return f;
}

inline constexpr char kMixMode[] = "MixMode";
inline constexpr char kRop2[] = "BinaryRasterOperation";
inline constexpr char kPolyFill[] = "PolyFillMode";

Fields no_fields(FieldReader&, uint32_t) { return NoFields{}; }

Fields palette_fields(FieldReader& r, uint32_t) {
    PaletteFields f;
    DREL_WMF_TRY(f.palette, r.take(read_palette(r.cursor)));
    return f;
}

Fields word_fields(FieldReader& r, uint32_t) {
    WordFields f;
    DREL_WMF_TRY(f.value, r.u16());
    return f;
}

Fields saved_dc_fields(FieldReader& r, uint32_t) {
    SavedDcFields f;
    DREL_WMF_TRY(f.n_saved_dc, r.i16());
    return f;
}

Fields layout_fields(FieldReader& r, uint32_t) {
    LayoutFields f;
    DREL_WMF_TRY(f.layout, r.u16());
    if (f.layout != 0 && f.layout != 1 && f.layout != 8)
        return std::unexpected(unexpected_value("Layout", f.layout, 4));
    DREL_WMF_TRY(f.reserved, r.u16());
    return f;
}

Fields color_fields(FieldReader& r, uint32_t) {
    ColorFields f;
    DREL_WMF_TRY(f.color, r.take(read_color_ref(r.cursor)));
    return f;
}

Fields justification_fields(FieldReader& r, uint32_t) {
    JustificationFields f;
    DREL_WMF_TRY(f.break_count, r.u16());
    DREL_WMF_TRY(f.break_extra, r.i16());
    return f;
}

Fields yx_fields(FieldReader& r, uint32_t) {
    YXFields f;
    DREL_WMF_TRY(f.y, r.i16());
    DREL_WMF_TRY(f.x, r.i16());
    return f;
}

Fields fill_region_fields(FieldReader& r, uint32_t) {
    FillRegionFields f;
    DREL_WMF_TRY(f.region, r.u16());
    DREL_WMF_TRY(f.brush, r.u16());
    return f;
}

Fields mapper_fields(FieldReader& r, uint32_t) {
    MapperFields f;
    DREL_WMF_TRY(f.mapper_values, r.u32());
    return f;
}

WmfResult<PointS> point(FieldReader& r) {
    PointS p;
    DREL_WMF_TRY(p.x, r.i16());
    DREL_WMF_TRY(p.y, r.i16());
    return p;
}

Fields points_fields(FieldReader& r, uint32_t) {
    PointsFields f;
    DREL_WMF_TRY(f.number_of_points, r.i16());
    if (f.number_of_points < 0)
        return std::unexpected(WmfParseError::mismatched(
            fmt::format("The number_of_points field `{}` must not be negative", f.number_of_points)));
    f.points.reserve(static_cast<size_t>(f.number_of_points));
    for (int i = 0; i < f.number_of_points; ++i) {
        PointS p;
        DREL_WMF_TRY(p, point(r));
        f.points.push_back(p);
    }
    return f;
}

Fields scale_fields(FieldReader& r, uint32_t) {
    ScaleFields f;
    DREL_WMF_TRY(f.y_denom, r.i16());
    DREL_WMF_TRY(f.y_num, r.i16());
    DREL_WMF_TRY(f.x_denom, r.i16());
    DREL_WMF_TRY(f.x_num, r.i16());
    return f;
}

WmfResult<BoxFields> box(FieldReader& r) {
    BoxFields f;
    DREL_WMF_TRY(f.bottom, r.i16());
    DREL_WMF_TRY(f.right, r.i16());
    DREL_WMF_TRY(f.top, r.i16());
    DREL_WMF_TRY(f.left, r.i16());
    return f;
}

Fields box_fields(FieldReader& r, uint32_t) {
    BoxFields f;
    DREL_WMF_TRY(f, box(r));
    return f;
}

Fields color_point_fields(FieldReader& r, uint32_t) {
    ColorPointFields f;
    DREL_WMF_TRY(f.color, r.take(read_color_ref(r.cursor)));
    DREL_WMF_TRY(f.y, r.i16());
    DREL_WMF_TRY(f.x, r.i16());
    return f;
}

Fields frame_region_fields(FieldReader& r, uint32_t) {
    FrameRegionFields f;
    DREL_WMF_TRY(f.region, r.u16());
    DREL_WMF_TRY(f.brush, r.u16());
    DREL_WMF_TRY(f.height, r.i16());
    DREL_WMF_TRY(f.width, r.i16());
    return f;
}

// StringLength bytes; a negative length asks for more than any input holds,
// so the read takes the rest of the input and fails.
WmfResult<std::vector<uint8_t>> string_bytes(FieldReader& r, int16_t length) {
    const uint64_t n = length < 0 ? UINT64_MAX : static_cast<uint64_t>(length);
    std::vector<uint8_t> s;
    DREL_WMF_TRY(s, r.bytes(n));
    if (length % 2 != 0) DREL_WMF_CHECK(r.skip(1));  // the padding byte is not text
    return s;
}

Fields text_out_fields(FieldReader& r, uint32_t) {
    TextOutFields f;
    DREL_WMF_TRY(f.string_length, r.i16());
    DREL_WMF_TRY(f.string, string_bytes(r, f.string_length));
    DREL_WMF_TRY(f.y_start, r.i16());
    DREL_WMF_TRY(f.x_start, r.i16());
    return f;
}

// Room reserved up front for a PolyPolygon's points: a damaged count costs
// no more than 4 MiB before the input runs out.
inline constexpr uint32_t kPolyPolygonReserve = 1048576;

Fields poly_polygon_fields(FieldReader& r, uint32_t) {
    PolyPolygonFields f;
    DREL_WMF_TRY(f.number_of_polygons, r.u16());
    f.points_per_polygon.reserve(f.number_of_polygons);
    uint32_t total = 0;
    for (uint32_t i = 0; i < f.number_of_polygons; ++i) {
        uint16_t n = 0;
        DREL_WMF_TRY(n, r.u16());
        f.points_per_polygon.push_back(n);
        total += n;
    }
    f.points.reserve(std::min(total, kPolyPolygonReserve));
    for (uint32_t i = 0; i < total; ++i) {
        PointS p;
        DREL_WMF_TRY(p, point(r));
        f.points.push_back(p);
    }
    return f;
}

Fields ext_flood_fill_fields(FieldReader& r, uint32_t) {
    ExtFloodFillFields f;
    DREL_WMF_TRY(f.mode, read_enum_u16(r, "FloodFill", 0, 1));
    DREL_WMF_CHECK(r.skip(6));
    return f;
}

Fields round_rect_fields(FieldReader& r, uint32_t) {
    RoundRectFields f;
    DREL_WMF_TRY(f.height, r.i16());
    DREL_WMF_TRY(f.width, r.i16());
    BoxFields b;
    DREL_WMF_TRY(b, box(r));
    f.bottom = b.bottom, f.right = b.right, f.top = b.top, f.left = b.left;
    return f;
}

Fields arc_fields(FieldReader& r, uint32_t) {
    ArcFields f;
    DREL_WMF_TRY(f.y_end, r.i16());
    DREL_WMF_TRY(f.x_end, r.i16());
    DREL_WMF_TRY(f.y_start, r.i16());
    DREL_WMF_TRY(f.x_start, r.i16());
    BoxFields b;
    DREL_WMF_TRY(b, box(r));
    f.bottom = b.bottom, f.right = b.right, f.top = b.top, f.left = b.left;
    return f;
}

Fields ext_text_out_fields(FieldReader& r, uint32_t record_size) {
    ExtTextOutFields f;
    DREL_WMF_TRY(f.y, r.i16());
    DREL_WMF_TRY(f.x, r.i16());
    DREL_WMF_TRY(f.string_length, r.i16());
    uint16_t opts = 0;
    DREL_WMF_TRY(opts, r.u16());
    f.options = opts & eto::kAll;
    if (f.options & (eto::ETO_OPAQUE | eto::ETO_CLIPPED)) {
        WmfRect rect;
        DREL_WMF_TRY(rect, r.take(read_wmf_rect(r.cursor)));
        f.rectangle = rect;
    }
    DREL_WMF_TRY(f.string, string_bytes(r, f.string_length));
    if (r.consumed < 2 * static_cast<uint64_t>(record_size)) {
        f.dx.reserve(static_cast<size_t>(f.string_length));
        for (int i = 0; i < f.string_length; ++i) {
            int16_t d = 0;
            DREL_WMF_TRY(d, r.i16());
            f.dx.push_back(d);
        }
    }
    return f;
}

struct Entry {
    uint16_t type;
    FunctionCheck check;
    FieldRead read;
};

constexpr auto L = FunctionCheck::LowByte;
constexpr auto N = FunctionCheck::None;

// Every record of the family, in record-type order. META_EOF's own checks
// run before its entry is used.
constexpr std::array<Entry, 46> kTable{{
    {META_EOF, N, no_fields},
    {META_SAVEDC, L, no_fields},
    {META_REALIZEPALETTE, L, no_fields},
    {META_SETPALENTRIES, L, palette_fields},
    {META_SETBKMODE, L, mode_fields<kMixMode, 1, 2>},
    {META_SETROP2, N, mode_fields<kRop2, 1, 16>},
    {META_SETRELABS, N, no_fields},
    {META_SETPOLYFILLMODE, L, mode_fields<kPolyFill, 1, 2>},
    {META_SETTEXTCHAREXTRA, N, word_fields},
    {META_RESTOREDC, L, saved_dc_fields},
    {META_INVERTREGION, L, word_fields},
    {META_PAINTREGION, L, word_fields},
    {META_SETTEXTALIGN, L, mode_fields<nullptr, 0, 0xFFFF>},
    {META_RESIZEPALETTE, L, word_fields},
    {META_SETLAYOUT, L, layout_fields},
    {META_SETBKCOLOR, L, color_fields},
    {META_SETTEXTCOLOR, L, color_fields},
    {META_SETTEXTJUSTIFICATION, L, justification_fields},
    {META_SETWINDOWORG, L, yx_fields},
    {META_SETVIEWPORTORG, L, yx_fields},
    {META_SETVIEWPORTEXT, L, yx_fields},
    {META_OFFSETWINDOWORG, N, yx_fields},
    {META_OFFSETVIEWPORTORG, L, yx_fields},
    {META_LINETO, L, yx_fields},
    {META_MOVETO, L, yx_fields},
    {META_OFFSETCLIPRGN, L, yx_fields},
    {META_FILLREGION, L, fill_region_fields},
    {META_SETMAPPERFLAGS, L, mapper_fields},
    {META_POLYGON, L, points_fields},
    {META_POLYLINE, L, points_fields},
    {META_SCALEWINDOWEXT, L, scale_fields},
    {META_SCALEVIEWPORTEXT, L, scale_fields},
    {META_EXCLUDECLIPRECT, L, box_fields},
    {META_INTERSECTCLIPRECT, L, box_fields},
    {META_ELLIPSE, N, box_fields},
    {META_FLOODFILL, L, color_point_fields},
    {META_RECTANGLE, L, box_fields},
    {META_SETPIXEL, L, color_point_fields},
    {META_FRAMEREGION, L, frame_region_fields},
    {META_TEXTOUT, L, text_out_fields},
    {META_POLYPOLYGON, L, poly_polygon_fields},
    {META_EXTFLOODFILL, L, ext_flood_fill_fields},
    {META_ROUNDRECT, L, round_rect_fields},
    {META_ARC, L, arc_fields},
    {META_PIE, L, arc_fields},
    {META_EXTTEXTOUT, L, ext_text_out_fields},
}};

constexpr std::array<uint16_t, kTable.size()> kTypes = [] {
    std::array<uint16_t, kTable.size()> t{};
    for (size_t i = 0; i < kTable.size(); ++i) t[i] = kTable[i].type;
    return t;
}();

const Entry* find(uint16_t type) {
    auto it = std::lower_bound(kTable.begin(), kTable.end(), type,
                               [](const Entry& e, uint16_t t) { return e.type < t; });
    return it != kTable.end() && it->type == type ? &*it : nullptr;
}

}  // namespace

bool is_state_record(uint16_t type) { return find(type) != nullptr; }

std::span<const uint16_t> state_record_types() { return kTypes; }

WmfResult<WmfRecord<StateRecord>> read_state_record(uint16_t type, WmfCursor& c, uint64_t consumed,
                                                    uint32_t record_size, uint16_t record_function) {
    const Entry* e = find(type);
    if (!e)
        return std::unexpected(WmfParseError::unsupported(fmt::format("record type 0x{:04X} is not a state, drawing or control record", type)));
    if (type == META_EOF) {
        if (record_size != 3) return std::unexpected(WmfParseError::mismatched("The record_size must be `3`"));
        if (record_function != META_EOF)
            return std::unexpected(WmfParseError::mismatched("The record_function field must be `0x0000`"));
        WmfRecord<StateRecord> rec;
        rec.record_size = record_size;
        rec.record_function = record_function;
        rec.fields = {type, NoFields{}};
        rec.consumed = consumed;
        return rec;
    }
    return read_record<StateRecord>(c, consumed, record_size, record_function, type, e->check,
                                    [&](FieldReader& r) -> WmfResult<StateRecord> {
                                        StateRecord s{type, {}};
                                        DREL_WMF_TRY(s.fields, e->read(r, record_size));
                                        return s;
                                    });
}

}  // namespace drel::wmf
