/*
 * Maps the definition ids found in a diagram back to layouts and colour schemes. Built-in ids are
 * compared first, by regenerating them with the functions the writers use; ids in the derived form
 * are then taken apart, and the name inside them is looked up in the catalogue.
 */
#include "docx/smart_art/definition_ids.h"

#include <algorithm>

#include "base/ascii.h"
#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/data_model.h"
#include "docx/smart_art/parts.h"

namespace tressel::docx {

namespace {

constexpr std::string_view kPublishedPyramid = "urn:microsoft.com/office/officeart/2005/8/layout/pyramid1";
constexpr size_t kDigestChars = 64;

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::optional<std::string_view> parse_definitions_uri(std::string_view id, std::string_view kind) {
    static const std::string base = smartart_definitions_base();
    // The offsets 6 and 7 below depend on a six-letter kind, which "layout" and "colors" both are.
    if (kind.size() != 6 || !id.starts_with(base)) return std::nullopt;
    std::string_view rest = id.substr(base.size());
    if (rest.size() < 7 || rest[6] != '/' || rest.substr(0, 6) != kind) return std::nullopt;
    rest.remove_prefix(7);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view digest = rest.substr(slash + 1);
    // An extra slash after the name lands in the digest and fails here. Only the digest's form is
    // checked, not its value.
    if (digest.size() != kDigestChars || !std::ranges::all_of(digest, is_hex_digit)) return std::nullopt;
    // The result views the caller's id, which must outlive it.
    return rest.substr(0, slash);
}

std::optional<doc::SmartArtLayout> smartart_layout_from_id(std::string_view id) {
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue())
        if (smartart_builtin_layout_id(row.layout) == id) return row.layout;
    if (const auto name = parse_definitions_uri(id, "layout"))
        if (const auto layout = smartart_layout_from_name(*name)) return layout;
    // The catalogue row for Pyramid has no urn segment, so the loop above cannot match this id.
    if (id == kPublishedPyramid) return doc::SmartArtLayout::Pyramid;
    return std::nullopt;
}

std::optional<doc::SmartArtColors> smartart_colors_from_id(std::string_view id) {
    for (const SmartArtColorsRow& row : smartart_colors_catalogue())
        if (smartart_colors_definition_id(row.colors).first == id) return row.colors;
    const auto name = parse_definitions_uri(id, "colors");
    if (!name) return std::nullopt;
    return smartart_colors_from_name(*name);
}

}  // namespace tressel::docx
