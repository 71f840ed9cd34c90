#pragma once
// Ternary raster operations of the bit-block records.
//
// An operation is kept as its 32-bit value. Bits 16-23 are its index: the
// truth table of the operation over pattern P (0xF0), source S (0xCC) and
// destination D (0xAA). The fifteen named operations are recognised by their
// full value only (0x00CC0021 is not SRCCOPY and fails); every other value
// with a zero top byte is taken as the operation of its index, named "ROP"
// and two hexadecimal digits.

#include <cstdint>
#include <string>

#include "wmf/parser/cursor.h"

namespace drel::wmf {

struct TernaryRasterOperation {
    uint32_t value = 0;
    uint8_t index() const { return static_cast<uint8_t>(value >> 16); }
    bool operator==(const TernaryRasterOperation&) const = default;
};

namespace rop {
inline constexpr uint32_t BLACKNESS = 0x00000042;
inline constexpr uint32_t NOTSRCERASE = 0x001100A6;
inline constexpr uint32_t NOTSRCCOPY = 0x00330008;
inline constexpr uint32_t SRCERASE = 0x00440328;
inline constexpr uint32_t DSTINVERT = 0x00550009;
inline constexpr uint32_t PATINVERT = 0x005A0049;
inline constexpr uint32_t SRCINVERT = 0x00660046;
inline constexpr uint32_t SRCAND = 0x008800C6;
inline constexpr uint32_t MERGEPAINT = 0x00BB0226;
inline constexpr uint32_t MERGECOPY = 0x00C000CA;
inline constexpr uint32_t SRCCOPY = 0x00CC0020;
inline constexpr uint32_t SRCPAINT = 0x00EE0086;
inline constexpr uint32_t PATCOPY = 0x00F00021;
inline constexpr uint32_t PATPAINT = 0x00FB0A09;
inline constexpr uint32_t WHITENESS = 0x00FF0062;
}  // namespace rop

// Reads the 32-bit value; a value that is not an operation fails with
// "unexpected value as TernaryRasterOperation: 0x........".
WmfResult<Read<TernaryRasterOperation>> read_ternary_raster_operation(WmfCursor& c);

// Whether the result depends on the source, or on the pattern (brush).
bool uses_source(TernaryRasterOperation op);
bool uses_pattern(TernaryRasterOperation op);

// "SRCCOPY", "PATCOPY", ... for the named operations, else "ROP" and the
// index in two upper-case hexadecimal digits.
std::string rop_name(TernaryRasterOperation op);

}  // namespace drel::wmf
