#pragma once
// Metafile pictures as BMP files.

#include <cstdint>
#include <vector>

#include "wmf/parser/objects/structure/device_independent_bitmap.h"
#include "wmf/parser/records.h"

namespace drel::wmf {

// Above this many bytes of expanded 24-bit pixels an indexed picture is
// written with its colour table instead.
inline constexpr uint64_t kMaxExpandedPixelBytes = uint64_t{256} << 20;

// The BMP file of a DIB. Uncompressed 1-, 4- and 8-bit pictures are expanded
// to 24-bit pixels through their colour table (white for an index beyond
// it; missing pixel bytes read as 0 and nothing is read past the data);
// indexed pictures without an RGB table get a greyscale one. Everything else
// keeps its pixels, with its bit-field masks and colour table written after
// the header. The size and offset fields count the bytes written; a file
// that would not fit 32-bit sizes becomes a 1 x 1 white picture.
std::vector<uint8_t> dib_to_bmp(DeviceIndependentBitmap dib);

// The 10 x 10 picture of a hatched brush: the hatch lines (HS_HORIZONTAL 0,
// HS_VERTICAL 1, HS_FDIAGONAL 2, HS_BDIAGONAL 3, HS_CROSS 4, HS_DIAGCROSS 5;
// any other value draws as HS_HORIZONTAL) in `color` on black, 374 bytes.
std::vector<uint8_t> hatch_brush_bmp(uint16_t hatch_style, ColorRef color);

}  // namespace drel::wmf
