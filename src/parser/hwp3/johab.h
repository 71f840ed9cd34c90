#pragma once
// Text of HWP 3 documents: 16-bit Johab codes, extended with the word
// processor's own Hanja and symbol areas, decoded to Unicode.

#include <cstdint>
#include <span>
#include <string>

namespace drel::hwp3 {

// One 16-bit character code to a Unicode scalar; U+003F ("?") for a code
// that does not decode. Never allocates.
char32_t johab_to_unicode(uint16_t code);

// A fixed-size text field: stops at the first zero byte or the field's end;
// a byte of 0x80 or more and the byte after it form one code; a lead byte
// with no byte after it gives "?".
std::string decode_johab_field(std::span<const uint8_t> field);

}  // namespace drel::hwp3
