#pragma once
// The kept font table ("word/fontTable.xml") read strictly for the
// conversion: a fixed vocabulary, and for each font what an HWP font face
// can hold (alternate name, PANOSE type information, whether a face of an
// HFT family is one, references to its embedded faces).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

inline constexpr size_t kFontTableFontLimit = 1'024;
inline constexpr size_t kFontNameLimit = 512;  // bytes

struct EmbeddedFaceRef {
    std::string relationship_id;
    bool bold = false;
    bool italic = false;
    bool operator==(const EmbeddedFaceRef&) const = default;
};

struct FontTableEntry {
    model::FontFace face;  // name, alternate name, font type, PANOSE bytes
    std::vector<EmbeddedFaceRef> embedded;  // document order
    bool extra_descriptors = false;         // charset, family, pitch, sig, notTrueType or panose1 given
};

// The fonts in document order, at most 1,024, names distinct (byte for
// byte). The kept XML check's codes, or "INVALID_FONT_TABLE_XML",
// "FONT_TABLE_TEXT_MAPPING", "FONT_TABLE_NAMESPACE_MAPPING",
// "FONT_TABLE_ATTRIBUTE_MAPPING", "FONT_TABLE_ELEMENT_MAPPING",
// "MISSING_FONT_NAME", "INVALID_FONT_NAME", "DUPLICATE_FONT_PROPERTY",
// "INVALID_FONT_ALTERNATIVE", "INVALID_FONT_PANOSE", "INVALID_FONT_REFERENCE".
Result<std::vector<FontTableEntry>> convert_font_table_to_hwp(std::string_view xml);

// The value of hexadecimal digits, optionally after "+", when it fits one
// byte.
std::optional<uint8_t> parse_hex_byte(std::string_view text);

}  // namespace mirn::word_to_hwp
