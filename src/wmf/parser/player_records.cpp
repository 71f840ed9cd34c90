#include "wmf/parser/player_records.h"

namespace drel::wmf {
using namespace record_type;

WmfResult<WmfRecord<uint16_t>> read_set_map_mode(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                 uint16_t record_function) {
    return read_record<uint16_t>(c, consumed, record_size, record_function, META_SETMAPMODE, FunctionCheck::LowByte,
                                 [](FieldReader& r) { return read_enum_u16(r, "MapMode", 1, 8); });
}

WmfResult<WmfRecord<YXFields>> read_set_window_ext(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                   uint16_t record_function) {
    return read_record<YXFields>(c, consumed, record_size, record_function, META_SETWINDOWEXT,
                                 FunctionCheck::LowByte, [](FieldReader& r) -> WmfResult<YXFields> {
                                     YXFields f;
                                     DREL_WMF_TRY(f.y, r.i16());
                                     DREL_WMF_TRY(f.x, r.i16());
                                     return f;
                                 });
}

WmfResult<WmfRecord<Palette>> read_animate_palette(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                   uint16_t record_function) {
    return read_record<Palette>(c, consumed, record_size, record_function, META_ANIMATEPALETTE,
                                FunctionCheck::LowByte,
                                [](FieldReader& r) { return r.take(read_palette(r.cursor)); });
}

WmfResult<WmfRecord<ModeFields>> read_set_stretch_blt_mode(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                           uint16_t record_function) {
    return read_record<ModeFields>(c, consumed, record_size, record_function, META_SETSTRETCHBLTMODE,
                                   FunctionCheck::LowByte, [&](FieldReader& r) -> WmfResult<ModeFields> {
                                       ModeFields f;
                                       DREL_WMF_TRY(f.mode, read_enum_u16(r, "StretchMode", 1, 4));
                                       if (record_size >= 5) {
                                           DREL_WMF_TRY(f.reserved, r.u16());
                                           f.has_reserved = true;
                                       }
                                       return f;
                                   });
}

WmfResult<WmfRecord<uint16_t>> read_select_palette(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                   uint16_t record_function) {
    return read_record<uint16_t>(c, consumed, record_size, record_function, META_SELECTPALETTE,
                                 FunctionCheck::LowByte, [](FieldReader& r) { return r.u16(); });
}

WmfResult<WmfRecord<ArcFields>> read_chord(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                           uint16_t record_function) {
    return read_record<ArcFields>(c, consumed, record_size, record_function, META_CHORD, FunctionCheck::LowByte,
                                  [](FieldReader& r) -> WmfResult<ArcFields> {
                                      ArcFields f;
                                      DREL_WMF_TRY(f.y_end, r.i16());
                                      DREL_WMF_TRY(f.x_end, r.i16());
                                      DREL_WMF_TRY(f.y_start, r.i16());
                                      DREL_WMF_TRY(f.x_start, r.i16());
                                      DREL_WMF_TRY(f.bottom, r.i16());
                                      DREL_WMF_TRY(f.right, r.i16());
                                      DREL_WMF_TRY(f.top, r.i16());
                                      DREL_WMF_TRY(f.left, r.i16());
                                      return f;
                                  });
}

WmfResult<WmfRecord<PatBltFields>> read_pat_blt(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                uint16_t record_function) {
    return read_record<PatBltFields>(c, consumed, record_size, record_function, META_PATBLT, FunctionCheck::LowByte,
                                     [](FieldReader& r) -> WmfResult<PatBltFields> {
                                         PatBltFields f;
                                         DREL_WMF_TRY(f.raster_operation,
                                                      r.take(read_ternary_raster_operation(r.cursor)));
                                         DREL_WMF_TRY(f.height, r.i16());
                                         DREL_WMF_TRY(f.width, r.i16());
                                         DREL_WMF_TRY(f.y_left, r.i16());
                                         DREL_WMF_TRY(f.x_left, r.i16());
                                         return f;
                                     });
}

}  // namespace drel::wmf
