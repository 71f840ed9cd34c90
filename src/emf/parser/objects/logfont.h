#pragma once
// The LogFont object of EMF font records.

#include <cstdint>
#include <string>

#include "emf/parser/body_cursor.h"

namespace drel::emf {

struct LogFont {
    std::string face_name;  // UTF-8; up to the first zero unit, at most 32 units
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strike_out = 0;
    uint8_t char_set = 0;
    uint8_t out_precision = 0;
    uint8_t clip_precision = 0;
    uint8_t quality = 0;
    uint8_t pitch_and_family = 0;

    bool operator==(const LogFont&) const = default;
};

// Reads the 92 bytes of a LogFont: five 32-bit fields, the eight one-byte
// fields, then the 64-byte face name (unpaired surrogates become U+FFFD).
EmfResult<LogFont> read_log_font(BodyCursor& cursor);

}  // namespace drel::emf
