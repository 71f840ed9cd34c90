#pragma once
// A small reader of TrueType / OpenType font files (the sfnt container):
// the table directory of face 0, character-to-glyph lookup, horizontal
// advances and the name, OS/2 and post facts the embedded-font layer needs.
// Every offset is checked against the bytes; a malformed table reads as
// absent, a malformed directory or head table rejects the file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace drel::text::sfnt {

struct Face {
    std::span<const uint8_t> head, hhea, hmtx, maxp, cmap, name, os2, post;
    bool has_os2 = false;
    bool has_post = false;
    uint16_t units_per_em = 0;
};

// Face 0 of the font (the first face of a collection); nothing when the bytes
// are not a readable font.
std::optional<Face> parse(std::span<const uint8_t> bytes);

// The glyph of a character through the best Unicode cmap subtable; nothing
// for glyph 0 or when the font has no usable cmap.
std::optional<uint16_t> glyph_index(const Face& face, char32_t c);

// The horizontal advance of a glyph in font units.
std::optional<uint16_t> glyph_advance(const Face& face, uint16_t glyph);

// The name records with the given ids, in table order, each that decodes as
// Unicode text.
std::vector<std::string> names(const Face& face, std::span<const uint16_t> ids);

}  // namespace drel::text::sfnt
