/*
 * Reads the picture-carrying records field by field, in stored order, into their structs. Each
 * public reader hands read_record a lambda that pulls the fields through a FieldReader, and the
 * first failing field ends the read with its error. The four block transfers share two templates
 * that differ in their fields and take the bitmap type as a parameter. The two DIB records have
 * their own lambdas, because they store a colour usage that decides how their bitmap is read.
 */
#include "wmf/parser/bitmap_records.h"

namespace drel::wmf {
namespace {

// Accepts 0, 1 and 2; a value of 3 or more is an error, raised after its two bytes have been
// consumed.
WmfResult<uint16_t> read_color_usage(FieldReader& r) {
    uint16_t v = 0;
    DREL_WMF_TRY(v, r.u16());
    if (v >= 3) return std::unexpected(unexpected_value("ColorUsage", v, 4));
    return v;
}

// The unnamed pointer only selects the overload for the template's Target and is never read, so
// callers pass a typed null. r.take adds the bitmap's byte count to r.consumed, which reading
// through r.cursor alone would not do.
WmfResult<Bitmap16> read_target(FieldReader& r, const Bitmap16*) { return r.take(read_bitmap16(r.cursor)); }
WmfResult<DeviceIndependentBitmap> read_target(FieldReader& r, const DeviceIndependentBitmap*) {
    // The format plays these records with the colour table in RGB colours.
    return r.take(read_device_independent_bitmap(r.cursor, color_usage::DIB_RGB_COLORS));
}

template <typename Target>
WmfResult<WmfRecord<BitBlt<Target>>> read_bitblt(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                 uint16_t record_function, uint16_t own) {
    // Decided from the header values before any field is read, because the layout depends on it.
    // With function 0x0922 the high byte is 9, so a record_size of 12 means no picture and any
    // other size means one follows.
    const bool bare = is_blt_without_bitmap(record_size, record_function);
    return read_record<BitBlt<Target>>(
        c, consumed, record_size, record_function, own, FunctionCheck::LowByte,
        [&](FieldReader& r) -> WmfResult<BitBlt<Target>> {
            BitBlt<Target> v;
            DREL_WMF_TRY(v.raster_operation, r.take(read_ternary_raster_operation(r.cursor)));
            DREL_WMF_TRY(v.y_src, r.i16());
            DREL_WMF_TRY(v.x_src, r.i16());
            // Only the bare form has this word, in the middle of the coordinates. Reading it in
            // the other form, or skipping it here, would shift height and each field after it by
            // two bytes.
            if (bare) DREL_WMF_TRY(v.reserved, r.u16());
            DREL_WMF_TRY(v.height, r.i16());
            DREL_WMF_TRY(v.width, r.i16());
            DREL_WMF_TRY(v.y_dest, r.i16());
            DREL_WMF_TRY(v.x_dest, r.i16());
            // The bitmap comes last, after the fixed fields. A successful read therefore sets
            // exactly one of reserved and target, and the other stays empty.
            if (!bare) DREL_WMF_TRY(v.target, read_target(r, static_cast<const Target*>(nullptr)));
            return v;
        });
}

template <typename Target>
WmfResult<WmfRecord<StretchBlt<Target>>> read_stretchblt(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                         uint16_t record_function, uint16_t own) {
    // The same test as for BitBlt with a larger function value: for 0x0B23 the high byte is 11, so
    // the bare form has a record_size of 14.
    const bool bare = is_blt_without_bitmap(record_size, record_function);
    return read_record<StretchBlt<Target>>(
        c, consumed, record_size, record_function, own, FunctionCheck::LowByte,
        [&](FieldReader& r) -> WmfResult<StretchBlt<Target>> {
            StretchBlt<Target> v;
            DREL_WMF_TRY(v.raster_operation, r.take(read_ternary_raster_operation(r.cursor)));
            // Heights come before widths and y before x, in the source and the destination alike.
            // The fields have the same type, so a swapped pair would still compile and read
            // without an error.
            DREL_WMF_TRY(v.src_height, r.i16());
            DREL_WMF_TRY(v.src_width, r.i16());
            DREL_WMF_TRY(v.y_src, r.i16());
            DREL_WMF_TRY(v.x_src, r.i16());
            // Here the extra word sits between the source and the destination rectangle.
            if (bare) DREL_WMF_TRY(v.reserved, r.u16());
            DREL_WMF_TRY(v.dest_height, r.i16());
            DREL_WMF_TRY(v.dest_width, r.i16());
            DREL_WMF_TRY(v.y_dest, r.i16());
            DREL_WMF_TRY(v.x_dest, r.i16());
            if (!bare) DREL_WMF_TRY(v.target, read_target(r, static_cast<const Target*>(nullptr)));
            return v;
        });
}

}  // namespace

WmfResult<MetaBitBlt> read_meta_bitblt(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                       uint16_t record_function) {
    return read_bitblt<Bitmap16>(c, consumed, record_size, record_function, record_type::META_BITBLT);
}

// Differs from read_meta_bitblt only in the Target type and the expected function; the type
// selects the read_target overload that fixes the colour usage to DIB_RGB_COLORS.
WmfResult<MetaDibBitBlt> read_meta_dibbitblt(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                             uint16_t record_function) {
    return read_bitblt<DeviceIndependentBitmap>(c, consumed, record_size, record_function,
                                                record_type::META_DIBBITBLT);
}

WmfResult<MetaStretchBlt> read_meta_stretchblt(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                               uint16_t record_function) {
    return read_stretchblt<Bitmap16>(c, consumed, record_size, record_function, record_type::META_STRETCHBLT);
}

WmfResult<MetaDibStretchBlt> read_meta_dibstretchblt(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                     uint16_t record_function) {
    return read_stretchblt<DeviceIndependentBitmap>(c, consumed, record_size, record_function,
                                                    record_type::META_DIBSTRETCHBLT);
}

WmfResult<MetaStretchDib> read_meta_stretchdib(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                               uint16_t record_function) {
    // There is no bare form here: dib is not optional, so a record whose bitmap cannot be read
    // fails as a whole.
    return read_record<StretchDib>(
        c, consumed, record_size, record_function, record_type::META_STRETCHDIB, FunctionCheck::LowByte,
        [&](FieldReader& r) -> WmfResult<StretchDib> {
            StretchDib v;
            DREL_WMF_TRY(v.raster_operation, r.take(read_ternary_raster_operation(r.cursor)));
            // Must be read before the bitmap, which is parsed according to it in the last step.
            DREL_WMF_TRY(v.color_usage, read_color_usage(r));
            DREL_WMF_TRY(v.src_height, r.i16());
            DREL_WMF_TRY(v.src_width, r.i16());
            DREL_WMF_TRY(v.y_src, r.i16());
            DREL_WMF_TRY(v.x_src, r.i16());
            DREL_WMF_TRY(v.dest_height, r.i16());
            DREL_WMF_TRY(v.dest_width, r.i16());
            DREL_WMF_TRY(v.y_dst, r.i16());
            DREL_WMF_TRY(v.x_dst, r.i16());
            DREL_WMF_TRY(v.dib, r.take(read_device_independent_bitmap(r.cursor, v.color_usage)));
            return v;
        });
}

WmfResult<MetaSetDibToDev> read_meta_setdibtodev(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                 uint16_t record_function) {
    return read_record<SetDibToDev>(
        c, consumed, record_size, record_function, record_type::META_SETDIBTODEV, FunctionCheck::LowByte,
        [&](FieldReader& r) -> WmfResult<SetDibToDev> {
            SetDibToDev v;
            // Unlike in StretchDib, the colour usage is the first field, and this record has no
            // raster operation.
            DREL_WMF_TRY(v.color_usage, read_color_usage(r));
            DREL_WMF_TRY(v.scan_count, r.u16());
            DREL_WMF_TRY(v.start_scan, r.u16());
            DREL_WMF_TRY(v.y_dib, r.i16());
            DREL_WMF_TRY(v.x_dib, r.i16());
            DREL_WMF_TRY(v.height, r.i16());
            DREL_WMF_TRY(v.width, r.i16());
            DREL_WMF_TRY(v.y_dest, r.i16());
            DREL_WMF_TRY(v.x_dest, r.i16());
            // Uses the usage stored in this record, not the fixed DIB_RGB_COLORS of the block
            // transfers.
            DREL_WMF_TRY(v.dib, r.take(read_device_independent_bitmap(r.cursor, v.color_usage)));
            return v;
        });
}

}  // namespace drel::wmf
