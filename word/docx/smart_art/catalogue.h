#pragma once
// The catalogue of SmartArt layouts and colour schemes: identifiers, display
// names, built-in layout definition ids, categories and descriptions, and
// the name lookups over them.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "word/doc/model.h"

namespace tressel::docx {

// The host of this library's own URIs: the built-in ids of the layouts that
// have no standard id, and the content-derived definition ids. Every writer
// and recogniser of those ids builds them from this one value.
inline constexpr std::string_view kSmartArtMakerHost = "schemas.tressel.example";
// Built-in ids of the standard layouts are this prefix and a last segment.
inline constexpr std::string_view kSmartArtLayoutUrnPrefix = "urn:microsoft.com/office/officeart/2005/8/layout/";
// The built-in quick-style id every diagram names without derived ids.
inline constexpr std::string_view kSmartArtQuickStyleId = "urn:microsoft.com/office/officeart/2005/8/quickstyle/simple1";

// "https://", the maker host and `path` (which starts with "/").
std::string smartart_maker_uri(std::string_view path);

struct SmartArtLayoutRow {
    doc::SmartArtLayout layout;
    std::string_view catalogue_id;
    std::string_view display_name;
    std::string_view urn_segment;  // empty: the built-in id is a maker URI
    std::string_view category;
    std::string_view description;
};

struct SmartArtColorsRow {
    doc::SmartArtColors colors;
    std::string_view scheme_id;
    std::string_view display_name;
};

// The 48 layouts and the 7 colour schemes, in value order.
std::span<const SmartArtLayoutRow> smartart_layout_catalogue();
std::span<const SmartArtColorsRow> smartart_colors_catalogue();
const SmartArtLayoutRow& smartart_layout_row(doc::SmartArtLayout layout);
const SmartArtColorsRow& smartart_colors_row(doc::SmartArtColors colors);

// The layout definition id the parts writers emit for a layout: the standard
// urn, or the maker URI "https://<host>/smartart/<catalogue id>".
std::string smartart_builtin_layout_id(doc::SmartArtLayout layout);

std::string_view smartart_layout_description(doc::SmartArtLayout layout);

// The text without Unicode white space, '-' and '_'.
std::string normalize_name_key(std::string_view name);
// By catalogue id or display name (spaces, hyphens and underscores ignored,
// ASCII case ignored); "list" names `BasicList`.
std::optional<doc::SmartArtLayout> smartart_layout_from_name(std::string_view name);
// By scheme id or display name, the same way.
std::optional<doc::SmartArtColors> smartart_colors_from_name(std::string_view name);

}  // namespace tressel::docx
