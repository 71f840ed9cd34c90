/*
 * Lists the fonts that fontconfig knows and prints them as one line of JSON. Faces are first
 * copied as they stand out of the font database, then each becomes a catalogue entry or is
 * dropped, and the entries that remain are written as an array. The library is reached through a
 * table opened on demand, so a machine without it gets an empty array.
 */
#include "tools/system_fonts.h"

#include <fontconfig/fontconfig.h>

#include <optional>

#include "base/utf.h"
#include "platform/lazy_library.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "base/json_text.h"

namespace drel::cli {

namespace {

std::string_view style_word(FontStyle s) {
    switch (s) {
        case FontStyle::Italic: return "italic";
        case FontStyle::Oblique: return "oblique";
        case FontStyle::Normal: break;
    }
    return "normal";
}

// fontconfig is opened when the font list is first asked for.
#define DREL_FC_FUNCTIONS(X) \
    X(FcInitLoadConfigAndFonts) \
    X(FcPatternCreate) \
    X(FcObjectSetBuild) \
    X(FcFontList) \
    X(FcPatternGetString) \
    X(FcPatternGetInteger) \
    X(FcFontSetDestroy) \
    X(FcObjectSetDestroy) \
    X(FcPatternDestroy) \
    X(FcConfigDestroy)

// The members here and the accessor below are generated from the same list, so a further
// fontconfig call needs its name added there first.
struct Fontconfig {
    DREL_FC_FUNCTIONS(DREL_LAZY_MEMBER)
};

// Null (no system fonts known) when the library cannot be opened.
DREL_LAZY_LIBRARY_ACCESSOR(Fontconfig, fontconfig, DREL_FONTCONFIG_SONAME, DREL_FC_FUNCTIONS)

}  // namespace

std::vector<SystemFontFace> load_system_font_faces() {
    std::vector<SystemFontFace> faces;
    const Fontconfig* fc = fontconfig();
    if (fc == nullptr) return faces;
    FcConfig* config = fc->FcInitLoadConfigAndFonts();
    if (!config) return faces;
    FcPattern* pattern = fc->FcPatternCreate();
    // A listed font carries just the properties named here, so each one read in the loop below
    // must be in this set. The arguments are variadic: the cast makes the terminator a full-width
    // null pointer.
    FcObjectSet* objects = fc->FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_POSTSCRIPT_NAME, FC_SLANT, FC_INDEX,
                                            static_cast<char*>(nullptr));
    // The pattern is left empty and so matches every font.
    FcFontSet* set = (pattern && objects) ? fc->FcFontList(config, pattern, objects) : nullptr;
    if (set) {
        faces.reserve(static_cast<size_t>(set->nfont));
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            SystemFontFace face;
            FcChar8* value = nullptr;
            // The string belongs to the pattern, so it is copied into the face before the set is
            // destroyed.
            if (fc->FcPatternGetString(p, FC_FILE, 0, &value) == FcResultMatch && value)
                face.path = reinterpret_cast<const char*>(value);
            // A face can have several family names, for instance localized ones; k walks them
            // until fontconfig reports no further value.
            for (int k = 0; fc->FcPatternGetString(p, FC_FAMILY, k, &value) == FcResultMatch; ++k)
                if (value) face.families.emplace_back(reinterpret_cast<const char*>(value));
            if (fc->FcPatternGetString(p, FC_POSTSCRIPT_NAME, 0, &value) == FcResultMatch && value)
                face.postscript_name = reinterpret_cast<const char*>(value);
            // A face without a slant, or with another value than the two tested, stays Normal.
            int slant = FC_SLANT_ROMAN;
            if (fc->FcPatternGetInteger(p, FC_SLANT, 0, &slant) == FcResultMatch) {
                if (slant == FC_SLANT_ITALIC)
                    face.style = FontStyle::Italic;
                else if (slant == FC_SLANT_OBLIQUE)
                    face.style = FontStyle::Oblique;
            }
            faces.push_back(std::move(face));
        }
        fc->FcFontSetDestroy(set);
    }
    if (objects) fc->FcObjectSetDestroy(objects);
    if (pattern) fc->FcPatternDestroy(pattern);
    fc->FcConfigDestroy(config);
    return faces;
}

std::optional<FontCatalogEntry> font_catalog_entry(const SystemFontFace& face) {
    // A path that is not valid UTF-8 is refused, not repaired, because altered bytes would name a
    // different file. The PostScript name below is just a label and may be repaired.
    if (!face.path || !base::is_valid_utf8(*face.path)) return std::nullopt;
    FontCatalogEntry e;
    // One unreadable family name is skipped without losing the face.
    for (const auto& f : face.families)
        if (base::is_valid_utf8(f)) e.families.push_back(f);
    if (e.families.empty()) return std::nullopt;
    e.path = *face.path;
    e.postscript_name = base::utf8_lossy(face.postscript_name);
    e.style = face.style;
    return e;
}

std::string font_catalog_json(const std::vector<FontCatalogEntry>& entries) {
    std::string s = "[";
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (i) s.push_back(',');
        s += "{\"families\":[";
        for (size_t k = 0; k < e.families.size(); ++k) {
            if (k) s.push_back(',');
            base::append_json_string(s, e.families[k]);
        }
        s += "],\"path\":";
        base::append_json_string(s, e.path);
        s += ",\"postscriptName\":";
        base::append_json_string(s, e.postscript_name);
        s += ",\"style\":";
        base::append_json_string(s, style_word(e.style));
        s.push_back('}');
    }
    s.push_back(']');
    return s;
}

// Returns 0 even when no font was found; the output is then "[]" and a line end.
int cmd_system_fonts() {
    std::vector<FontCatalogEntry> entries;
    for (const auto& face : load_system_font_faces())
        if (auto e = font_catalog_entry(face)) entries.push_back(std::move(*e));
    out(font_catalog_json(entries));
    out("\n");
    return 0;
}

}  // namespace drel::cli
