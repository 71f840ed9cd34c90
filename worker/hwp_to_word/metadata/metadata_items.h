#pragma once
// The package metadata kept with an HWPX document (its Contents/content.hpf,
// or a bare metadata fragment of the other direction) read into items: a
// small flat vocabulary of Dublin Core and OPF elements holding plain text,
// the product's private entries dropped.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

struct MetadataItem {
    std::string name;        // a `meta` element's `name`, else the element's local name, as written
    std::string value_type;  // a `meta` element's `content`, else "text"
    std::string text;        // the character content, not trimmed
    bool operator==(const MetadataItem&) const = default;
};

inline constexpr size_t kMetadataMaxBytes = 8'388'608;
inline constexpr size_t kMetadataMaxItems = 1'024;
inline constexpr size_t kMetadataMaxText = 65'536;
inline constexpr size_t kMetadataMaxName = 512;
inline constexpr size_t kMetadataMaxDepth = 64;

// None when the document has no `Contents/content.hpf`; the items (maybe
// none) otherwise; or the reason code of the first problem.
Result<std::optional<std::vector<MetadataItem>>> read_metadata_items(const model::HwpDocument& hwp);

// The same over the entry's bytes.
Result<std::vector<MetadataItem>> read_metadata_text(std::string_view bytes);

// A W3C date-time with seconds and a zone ("2024-01-01T00:00:00Z",
// "...00.123+09:00").
bool is_valid_metadata_datetime(std::string_view text);

}  // namespace mirn::hwp_to_word
