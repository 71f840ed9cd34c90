/*
 * Builds the error messages that are formatted from numbers, and turns an error kind into a name
 * or a text prefix.
 */
#include "wmf/parser/error.h"

#include <fmt/format.h>

namespace drel::wmf {

WmfParseError WmfParseError::not_enough_bytes(uint64_t wanted, uint64_t obtained) {
    return {Kind::NotEnoughBytes, fmt::format("expected {} bytes read, but {} bytes read", wanted, obtained)};
}

const char* kind_name(WmfParseError::Kind kind) {
    switch (kind) {
        case WmfParseError::Kind::NotEnoughBytes: return "NotEnoughBytes";
        case WmfParseError::Kind::Unsupported: return "Unsupported";
        case WmfParseError::Kind::UnexpectedEnumValue: return "UnexpectedEnumValue";
        case WmfParseError::Kind::MismatchedField: return "MismatchedField";
    }
    // Reached only by a Kind outside the four enumerators, as each of them returns above.
    return "?";
}

std::string to_text(const WmfParseError& e) {
    const char* prefix = "";
    switch (e.kind) {
        case WmfParseError::Kind::NotEnoughBytes: prefix = "failed to read buffer: "; break;
        case WmfParseError::Kind::Unsupported: prefix = "not supported: "; break;
        case WmfParseError::Kind::UnexpectedEnumValue: prefix = "unexpected enum value: "; break;
        case WmfParseError::Kind::MismatchedField: prefix = "unexpected bytes pattern: "; break;
    }
    return prefix + e.message;
}

// Padding shows the field's full width: value 5 with hex_digits 4 gives "0x0005". hex_digits is a
// minimum, so a longer value is printed whole and not cut.
WmfParseError unexpected_value(const char* enum_name, uint32_t value, int hex_digits) {
    return WmfParseError::unexpected_enum(fmt::format("unexpected value as {}: 0x{:0{}X}", enum_name, value, hex_digits));
}

}  // namespace drel::wmf
