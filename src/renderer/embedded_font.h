#pragma once
// Fonts that documents carry as binary items: loading them into faces and
// answering per-character advances from them.

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace drel::model {
struct HwpDocument;
}

namespace drel::text {

// Each embedded font file at most 32 MiB, and 128 MiB per document.
inline constexpr uint64_t kEmbeddedFontLimit = 0x2000000;
inline constexpr uint64_t kEmbeddedFontBudget = 0x8000000;

struct EmbeddedFontFace {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    // "drel-embedded-" + SipHash-1-3 (keys 0) of the bytes in 16 hex digits + "-" + length.
    std::string key;
    // Name records 1 (family), 4 (full name) and 16 (typographic family).
    std::vector<std::string> family_names;
    uint16_t bin_data_id = 0;
    uint16_t weight = 400;
    uint16_t units_per_em = 1000;
    bool bold = false;
    bool italic = false;

    // Advances already looked up (none: the font has no glyph or advance).
    mutable std::shared_mutex cache_lock;
    mutable std::unordered_map<char32_t, std::optional<uint16_t>> advance_cache;

    EmbeddedFontFace() = default;
    EmbeddedFontFace(const EmbeddedFontFace&) = delete;
    EmbeddedFontFace& operator=(const EmbeddedFontFace&) = delete;
};

using SharedFontFace = std::shared_ptr<const EmbeddedFontFace>;

// Reads face 0 of the bytes; nothing when they are not a readable font.
std::shared_ptr<EmbeddedFontFace> load_font_face(uint16_t bin_data_id,
                                                 std::shared_ptr<const std::vector<uint8_t>> bytes);

// Loads every ttf/otf binary item of the document (at most 32 MiB each and
// 128 MiB in all) and replaces the DocInfo's embedded_fonts with the faces.
void load_embedded_fonts(model::HwpDocument& document);

// The key of an embedded font's bytes.
std::string embedded_font_key(const std::vector<uint8_t>& bytes);

// A character's advance in px at `size`, a multiple of 1/75 px. A space is
// half an em unless `use_font_space` asks for the font's own space.
std::optional<double> face_glyph_advance(const EmbeddedFontFace& face, char32_t c, double size,
                                         bool use_font_space);

// HWP character spacing runs (UTF-16 position, percent of the character width)
// that reproduce a letter spacing of `spacing` px between the clusters of
// `text` drawn in the font at `size` px.
std::vector<std::pair<uint32_t, int8_t>> char_spacing_runs(std::string_view text,
                                                            const std::vector<uint8_t>& font_bytes,
                                                            double size, double spacing);

}  // namespace drel::text
