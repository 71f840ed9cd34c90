#pragma once
// The error of every WMF record and structure reader, and its text forms.
//
// A value carries its kind and one message. The message is what the reader
// that failed says about the field ("expected 4 bytes read, but 3 bytes
// read"); the text form puts the kind in front of it where the error becomes
// part of another message ("failed to read buffer: expected ...").

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

namespace drel::wmf {

struct WmfParseError {
    enum class Kind : uint8_t { NotEnoughBytes, Unsupported, UnexpectedEnumValue, MismatchedField };
    Kind kind = Kind::NotEnoughBytes;
    std::string message;

    static WmfParseError not_enough_bytes(uint64_t wanted, uint64_t obtained);
    static WmfParseError unsupported(std::string message) { return {Kind::Unsupported, std::move(message)}; }
    static WmfParseError unexpected_enum(std::string message) {
        return {Kind::UnexpectedEnumValue, std::move(message)};
    }
    static WmfParseError mismatched(std::string message) { return {Kind::MismatchedField, std::move(message)}; }

    bool operator==(const WmfParseError&) const = default;
};

template <typename T>
using WmfResult = std::expected<T, WmfParseError>;

// "NotEnoughBytes", "Unsupported", ...
const char* kind_name(WmfParseError::Kind kind);

// The text form: "failed to read buffer: ", "not supported: ",
// "unexpected enum value: " or "unexpected bytes pattern: " and the message.
std::string to_text(const WmfParseError& e);

// "unexpected value as {name}: 0x{value}" with the value zero-padded to the
// field's width in hexadecimal digits (4 for 16-bit fields, 8 for 32-bit).
WmfParseError unexpected_value(const char* enum_name, uint32_t value, int hex_digits);

}  // namespace drel::wmf
