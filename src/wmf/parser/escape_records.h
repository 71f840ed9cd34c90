#pragma once
// META_ESCAPE records: the escape function, its byte count and the fields
// of each escape. The record loop drops every error these readers return;
// reading them validates the records and steps over them.

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "wmf/parser/records.h"

namespace drel::wmf {

// MetafileEscapes values used by name in code and tests.
namespace escape {
inline constexpr uint16_t NEWFRAME = 0x0001;
inline constexpr uint16_t GETCOLORTABLE = 0x0005;
inline constexpr uint16_t FLUSHOUT = 0x0006;
inline constexpr uint16_t QUERYESCSUPPORT = 0x0008;
inline constexpr uint16_t STARTDOC = 0x000A;
inline constexpr uint16_t META_ESCAPE_ENHANCED_METAFILE = 0x000F;
inline constexpr uint16_t SETCOPYCOUNT = 0x0011;
inline constexpr uint16_t SETLINECAP = 0x0015;
inline constexpr uint16_t SETLINEJOIN = 0x0016;
inline constexpr uint16_t SETMITERLIMIT = 0x0017;
inline constexpr uint16_t DRAWPATTERNRECT = 0x0019;
inline constexpr uint16_t CLIP_TO_PATH = 0x1001;
inline constexpr uint16_t ENCAPSULATED_POSTSCRIPT = 0x1014;
inline constexpr uint16_t GET_PS_FEATURESETTING = 0x1019;
inline constexpr uint16_t SPCLPASSTHROUGH2 = 0x11D8;
}  // namespace escape

inline constexpr uint32_t kEmfCommentIdentifier = 0x43464D57;  // "WMFC"

struct PointL {
    int32_t x = 0, y = 0;
    bool operator==(const PointL&) const = default;
};

// Escapes with nothing after byte_count.
struct EscapeNone {
    bool operator==(const EscapeNone&) const = default;
};
// Escapes whose byte_count bytes follow as data (STARTDOC's DocName too).
struct EscapeData {
    std::vector<uint8_t> data;
    bool operator==(const EscapeData&) const = default;
};
// One 16-bit field: EPSPRINTING's SetEpsPrinting, SETCOPYCOUNT's CopyCount,
// QUERYESCSUPPORT's Query.
struct EscapeWord {
    uint16_t value = 0;
    bool operator==(const EscapeWord&) const = default;
};
// One 32-bit field: SETLINECAP's Cap and SETLINEJOIN's Join (signed values
// kept in two's complement), SETMITERLIMIT's MiterLimit,
// GET_PS_FEATURESETTING's Feature.
struct EscapeDword {
    uint32_t value = 0;
    bool operator==(const EscapeDword&) const = default;
};
struct ClipToPath {
    uint16_t clip_function = 0;  // PostScriptClipping 0..2
    uint16_t reserved1 = 0;
    bool operator==(const ClipToPath&) const = default;
};
struct DrawPatternRect {
    PointL position, size;
    uint16_t style = 0, pattern = 0;
    bool operator==(const DrawPatternRect&) const = default;
};
struct EncapsulatedPostScript {
    uint32_t size = 0, version = 0;
    std::array<PointL, 3> points{};
    std::vector<uint8_t> data;
    bool operator==(const EncapsulatedPostScript&) const = default;
};
struct GetColorTable {
    uint16_t start = 0;
    std::vector<uint8_t> color_table;
    bool operator==(const GetColorTable&) const = default;
};
// An EMF comment: a chunk of an EMF picture carried inside the metafile.
// The checksum is kept, never verified; the EMF data is not played.
struct EmfComment {
    uint32_t comment_identifier = 0, comment_type = 0, version = 0;
    uint16_t checksum = 0;
    uint32_t flags = 0, comment_record_count = 0, current_record_size = 0, remaining_bytes = 0;
    uint32_t enhanced_metafile_data_size = 0;
    std::vector<uint8_t> enhanced_metafile_data;
    bool operator==(const EmfComment&) const = default;
};
struct SpclPassthrough2 {
    uint32_t reserved = 0;
    uint16_t size = 0;
    std::vector<uint8_t> raw_data;
    bool operator==(const SpclPassthrough2&) const = default;
};

using EscapeFields = std::variant<EscapeNone, EscapeData, EscapeWord, EscapeDword, ClipToPath, DrawPatternRect,
                                  EncapsulatedPostScript, GetColorTable, EmfComment, SpclPassthrough2>;

// One escape record: the record value fields, the escape function and
// byte_count, and the escape's own fields (the escape function says which
// of the 43 escapes it is).
struct EscapeRecord {
    uint32_t record_size = 0;
    uint16_t record_function = 0;
    uint64_t consumed = 0;
    uint16_t escape_function = 0;
    uint16_t byte_count = 0;
    EscapeFields fields;
};

// The escape function, or UnexpectedEnumValue for a value the format does
// not define.
WmfResult<Read<uint16_t>> read_escape_function(WmfCursor& c);
WmfResult<Read<uint32_t>> read_postscript_feature_setting(WmfCursor& c);
// The escape's name ("NEWFRAME", "META_ESCAPE_ENHANCED_METAFILE", ...);
// "UNKNOWN" for a value the format does not define.
const char* escape_function_name(uint16_t function);

// Reads a META_ESCAPE record from `body`, a cursor over the record's body
// alone (2 * record_size - 6 bytes), so no escape reads into the next record.
WmfResult<EscapeRecord> read_escape_record(WmfCursor& body, uint64_t consumed, uint32_t record_size,
                                           uint16_t record_function);

}  // namespace drel::wmf
