#pragma once
// Definition ids back to layouts and colour schemes: the built-in ids the
// writers emit, the content-derived definitions URIs and one further
// published layout id.

#include <optional>
#include <string_view>

#include "word/doc/model.h"

namespace tressel::docx {

std::optional<doc::SmartArtLayout> smartart_layout_from_id(std::string_view id);
std::optional<doc::SmartArtColors> smartart_colors_from_id(std::string_view id);

// The name of a definitions URI "<base><kind>/<name>/<64 hex digits>" whose
// kind has six letters ("layout", "colors"); none for any other text.
std::optional<std::string_view> parse_definitions_uri(std::string_view id, std::string_view kind);

}  // namespace tressel::docx
