#pragma once
// Records that carry pictures: the four block transfers, META_STRETCHDIB and
// META_SETDIBTODEV. Coordinates and sizes are signed 16-bit, in the order the
// format stores them.

#include <optional>

#include "wmf/parser/objects/structure/device_independent_bitmap.h"
#include "wmf/parser/records.h"
#include "wmf/parser/ternary_raster_operation.h"

namespace drel::wmf {

// META_BITBLT and META_DIBBITBLT. The form without a picture (record_size
// equal to the high byte of the function plus 3) has `reserved` and no
// target.
template <typename Target>
struct BitBlt {
    TernaryRasterOperation raster_operation;
    int16_t y_src = 0, x_src = 0;
    std::optional<uint16_t> reserved;
    int16_t height = 0, width = 0, y_dest = 0, x_dest = 0;
    std::optional<Target> target;
};

// META_STRETCHBLT and META_DIBSTRETCHBLT.
template <typename Target>
struct StretchBlt {
    TernaryRasterOperation raster_operation;
    int16_t src_height = 0, src_width = 0, y_src = 0, x_src = 0;
    std::optional<uint16_t> reserved;
    int16_t dest_height = 0, dest_width = 0, y_dest = 0, x_dest = 0;
    std::optional<Target> target;
};

struct StretchDib {
    TernaryRasterOperation raster_operation;
    uint16_t color_usage = 0;
    int16_t src_height = 0, src_width = 0, y_src = 0, x_src = 0;
    int16_t dest_height = 0, dest_width = 0, y_dst = 0, x_dst = 0;
    DeviceIndependentBitmap dib;
};

struct SetDibToDev {
    uint16_t color_usage = 0;
    uint16_t scan_count = 0, start_scan = 0;
    int16_t y_dib = 0, x_dib = 0, height = 0, width = 0, y_dest = 0, x_dest = 0;
    DeviceIndependentBitmap dib;
};

using MetaBitBlt = WmfRecord<BitBlt<Bitmap16>>;
using MetaDibBitBlt = WmfRecord<BitBlt<DeviceIndependentBitmap>>;
using MetaStretchBlt = WmfRecord<StretchBlt<Bitmap16>>;
using MetaDibStretchBlt = WmfRecord<StretchBlt<DeviceIndependentBitmap>>;
using MetaStretchDib = WmfRecord<StretchDib>;
using MetaSetDibToDev = WmfRecord<SetDibToDev>;

// Whether a block-transfer record is the form without a picture.
inline bool is_blt_without_bitmap(uint32_t record_size, uint16_t record_function) {
    return record_size == static_cast<uint32_t>(record_function >> 8) + 3;
}

// The record readers: cursor after the record header, bytes consumed so far
// (6 from the record loop), record_size and record_function.
WmfResult<MetaBitBlt> read_meta_bitblt(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                       uint16_t record_function);
WmfResult<MetaStretchBlt> read_meta_stretchblt(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                               uint16_t record_function);
// The DIBs of these two are read with their colour table (DIB_RGB_COLORS).
WmfResult<MetaDibBitBlt> read_meta_dibbitblt(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                             uint16_t record_function);
WmfResult<MetaDibStretchBlt> read_meta_dibstretchblt(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                     uint16_t record_function);
WmfResult<MetaStretchDib> read_meta_stretchdib(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                               uint16_t record_function);
WmfResult<MetaSetDibToDev> read_meta_setdibtodev(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                 uint16_t record_function);

}  // namespace drel::wmf
