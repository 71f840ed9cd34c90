#pragma once
// The readers of the records that only the player reads: the mapping mode,
// the window extent, the stretch mode, palette animation and selection, the
// chord and the pattern blit.

#include "wmf/parser/state_records.h"
#include "wmf/parser/ternary_raster_operation.h"

namespace drel::wmf {

struct PatBltFields {
    TernaryRasterOperation raster_operation;
    int16_t height = 0, width = 0, y_left = 0, x_left = 0;
    bool operator==(const PatBltFields&) const = default;
};

// MapMode 1 to 8.
WmfResult<WmfRecord<uint16_t>> read_set_map_mode(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                 uint16_t record_function);
WmfResult<WmfRecord<YXFields>> read_set_window_ext(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                   uint16_t record_function);
WmfResult<WmfRecord<Palette>> read_animate_palette(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                   uint16_t record_function);
// StretchMode 1 to 4, and the Reserved word when record_size is 5 or more.
WmfResult<WmfRecord<ModeFields>> read_set_stretch_blt_mode(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                           uint16_t record_function);
WmfResult<WmfRecord<uint16_t>> read_select_palette(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                   uint16_t record_function);
// The radials (second, then first) and the bounding box, as META_ARC.
WmfResult<WmfRecord<ArcFields>> read_chord(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                           uint16_t record_function);
WmfResult<WmfRecord<PatBltFields>> read_pat_blt(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                uint16_t record_function);

}  // namespace drel::wmf
