#pragma once
// The catalogue of installed font faces (the system-fonts command).

#include <optional>
#include <string>
#include <vector>

namespace drel::cli {

enum class FontStyle { Normal, Italic, Oblique };

// One face as the font database holds it.
struct SystemFontFace {
    std::optional<std::string> path;  // absent when the face lives in memory
    std::vector<std::string> families;
    std::string postscript_name;
    FontStyle style = FontStyle::Normal;
};

struct FontCatalogEntry {
    std::vector<std::string> families;
    std::string path;
    std::string postscript_name;
    FontStyle style = FontStyle::Normal;
};

// Faces installed on this machine, in the font database's order.
std::vector<SystemFontFace> load_system_font_faces();

// The catalogue entry of a face; nothing for a face without a file path
// (or one that is not valid UTF-8) or without family names.
std::optional<FontCatalogEntry> font_catalog_entry(const SystemFontFace& face);

// The catalogue as compact JSON, without a line end.
std::string font_catalog_json(const std::vector<FontCatalogEntry>& entries);

}  // namespace drel::cli
