/*
 * Prepares the values that go into the player's object table and its selected set, and reshapes
 * picture data for SVG output. Brushes that carry a picture get a fresh definitions handle here,
 * which later copies of the same brush share. Before a picture is written, dib_has_pixels tells
 * whether its data is complete, and bitmap16_to_dib turns a device-dependent bitmap into a DIB.
 */
#include "wmf/converter/graphics_object.h"

#include <cstring>

namespace drel::wmf {

Brush Brush::dib_pattern(DeviceIndependentBitmap dib, uint16_t color_usage) {
    Brush b;
    b.kind = Kind::DibPattern;
    b.color_usage = color_usage;
    b.dib = std::make_shared<const DeviceIndependentBitmap>(std::move(dib));
    b.definitions = std::make_shared<BrushDefinitions>();
    return b;
}

SelectedObjects default_selected_objects() {
    SelectedObjects s;
    s.font.facename = "System";
    // The family list is the face name and the alternates that differ from
    // it, as the font reader keeps them: "System" alone.
    s.font.height = 12;
    s.font.width = 12;
    s.pen.line_style = 0;
    s.pen.end_cap = 0x0200;
    s.pen.join = 0x2000;
    s.pen.width_x = 1;
    s.pen.width_y = 0;
    s.pen.color = 0;
    return s;
}

Brush pattern_brush_from_record(const PatternBrush& record) {
    Bitmap16 b = record.bitmap16;
    // The bits travel apart from the head in the record; joining them here lets later code work
    // from the one Bitmap16.
    b.bits = record.pattern;
    Brush brush;
    brush.kind = Brush::Kind::Pattern;
    brush.bitmap16 = std::make_shared<const Bitmap16>(std::move(b));
    brush.definitions = std::make_shared<BrushDefinitions>();
    return brush;
}

void reset_object_table(std::vector<GraphicsObject>& table, uint16_t slots) {
    std::vector<GraphicsObject> fresh(slots, GraphicsObject{EmptySlot{}});
    table.swap(fresh);
}

bool dib_has_pixels(const DeviceIndependentBitmap& dib) {
    const BitmapInfoHeader& h = dib.dib_header_info;
    // A core header has no compression field, so its kind alone marks it as uncompressed.
    const bool plain = h.kind == DibHeaderKind::Core || h.compression == compression::BI_RGB ||
                       h.compression == compression::BI_BITFIELDS;
    return !plain || dib.bitmap_buffer.size() >= dib_pixel_data_size(h);
}

std::optional<DeviceIndependentBitmap> bitmap16_to_dib(const Bitmap16& head, const std::vector<uint8_t>& bits) {
    const int64_t width = head.width, height = head.height, bpp = head.bits_pixel;
    if (width <= 0 || height <= 0 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return std::nullopt;
    // Rows end on 2 bytes in the source and on 4 in the result: a 1-bit row 10 pixels wide takes 2
    // bytes and then 4. The zero fill below supplies the padding, so only src_row bytes are copied
    // per row.
    const uint64_t src_row = static_cast<uint64_t>((width * bpp + 15) / 16 * 2);
    const uint64_t dst_row = static_cast<uint64_t>((width * bpp + 31) / 32 * 4);
    const uint64_t rows = static_cast<uint64_t>(height);
    // Checked before the copy, which would otherwise read past the end of the bits.
    if (bits.size() < src_row * rows) return std::nullopt;

    DeviceIndependentBitmap dib;
    BitmapInfoHeader& h = dib.dib_header_info;
    h.kind = DibHeaderKind::Info;
    h.header_size = 40;
    h.width = static_cast<int32_t>(width);
    h.height = -static_cast<int32_t>(height);  // top row first
    h.planes = 1;
    h.bit_count = static_cast<uint16_t>(bpp);
    h.compression = compression::BI_RGB;
    dib.bitmap_buffer.assign(static_cast<size_t>(dst_row * rows), 0);
    for (uint64_t r = 0; r < rows; ++r)
        std::memcpy(dib.bitmap_buffer.data() + r * dst_row, bits.data() + r * src_row, static_cast<size_t>(src_row));
    if (bpp == 1) {
        dib.colors = std::vector<RgbQuad>{RgbQuad{0, 0, 0, 0}, RgbQuad{0xFF, 0xFF, 0xFF, 0}};
        h.color_used = 2;
    }
    return dib;
}

}  // namespace drel::wmf
