/*
 * Turns the font files a document carries into faces, answers character advances from them and
 * converts a pixel letter spacing into percent runs. load_embedded_fonts reads the items under a
 * byte budget and passes each to load_font_face, which takes style and weight from the font's own
 * tables. face_glyph_advance later measures with such a face and keeps what it finds in the face's
 * cache, shared between threads under a reader-writer lock. char_spacing_runs works from raw font
 * bytes and leaves that cache alone.
 */
#include "renderer/embedded_font.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

#include "base/numeric.h"
#include "base/siphash.h"
#include "base/utf.h"
#include "model/document.h"
#include "renderer/sfnt.h"

namespace drel::text {
namespace {

// Truncates a pixel length toward zero to a multiple of 1/75 px.
double to_75ths(double px75) { return base::to_i32(px75) / 75.0; }

// `parsed` tells an unreadable font from a font without the glyph; both return nothing, but the
// caller caches only the second answer.
std::optional<uint16_t> font_advance(const std::vector<uint8_t>& bytes, char32_t c, bool& parsed) {
    const auto face = sfnt::parse(bytes);
    parsed = face.has_value();
    if (!face) return std::nullopt;
    const auto glyph = sfnt::glyph_index(*face, c);
    if (!glyph) return std::nullopt;
    return sfnt::glyph_advance(*face, *glyph);
}

// Columns a character takes in a terminal: 2 for wide East Asian characters,
// 0 for marks, format and control characters and medial or final jamo.
int display_width(char32_t c) {
    // The jamo need this test of their own: by category they are letters and would count one
    // column below.
    if (c == 0 || (c >= 0x1160 && c <= 0x11FF) || c == 0x200B) return 0;
    const auto cat = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
    if (cat == U_NON_SPACING_MARK || cat == U_ENCLOSING_MARK || cat == U_FORMAT_CHAR || cat == U_CONTROL_CHAR)
        return 0;
    const auto ea = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    return (ea == U_EA_WIDE || ea == U_EA_FULLWIDTH) ? 2 : 1;
}

}  // namespace

std::string embedded_font_key(const std::vector<uint8_t>& bytes) {
    // The key depends on content alone, so the same font stored under two item ids gets the same
    // key.
    return fmt::format("drel-embedded-{:016x}-{}", base::siphash13(0, 0, bytes), bytes.size());
}

std::shared_ptr<EmbeddedFontFace> load_font_face(uint16_t bin_data_id,
                                                 std::shared_ptr<const std::vector<uint8_t>> bytes) {
    if (!bytes) return nullptr;
    const auto face = sfnt::parse(*bytes);
    if (!face) return nullptr;
    auto out = std::make_shared<EmbeddedFontFace>();
    static constexpr std::array<uint16_t, 3> kNameIds = {1, 4, 16};
    out->family_names = sfnt::names(*face, kNameIds);
    out->key = embedded_font_key(*bytes);
    out->bin_data_id = bin_data_id;
    out->units_per_em = face->units_per_em;
    const auto& os2 = face->os2;
    // The weight is the big-endian pair at offset 4 of OS/2: bytes 0x02 0xBC give 700. A font
    // without the table counts as 400, and a table too short to hold the field gives 0.
    if (!face->has_os2)
        out->weight = 400;
    else if (os2.size() < 6)
        out->weight = 0;
    else
        out->weight = static_cast<uint16_t>((os2[4] << 8) | os2[5]);
    // fsSelection stands at offset 62; bit 5 means bold and bit 0 italic. A shorter table sets
    // neither.
    const uint16_t fs_selection = os2.size() >= 64 ? static_cast<uint16_t>((os2[62] << 8) | os2[63]) : 0;
    out->bold = os2.size() >= 64 && (fs_selection & 0x20) != 0;
    bool italic = os2.size() >= 64 && (fs_selection & 0x01) != 0;
    // Fonts that do not flag italic are still taken as such when the italicAngle of `post` is
    // nonzero. The sign does not matter, so the raw bits are enough.
    if (!italic && face->has_post && face->post.size() >= 8) {
        const auto& p = face->post;
        const uint32_t angle = (uint32_t{p[4]} << 24) | (uint32_t{p[5]} << 16) | (uint32_t{p[6]} << 8) | p[7];
        italic = angle != 0;
    }
    out->italic = italic;
    // The pointer is moved last, since the parsing and the key above still read through it.
    out->bytes = std::move(bytes);
    return out;
}

void load_embedded_fonts(model::HwpDocument& document) {
    std::vector<std::shared_ptr<const EmbeddedFontFace>> faces;
    uint64_t total = 0;
    for (const auto& item : document.bin_data_contents) {
        std::string ext = item.extension;
        for (char& c : ext)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (ext != "ttf" && ext != "otf") continue;
        // The test keeps the unsigned subtraction from wrapping. After 120 MiB, for example, 8 MiB
        // remain, and the next item is limited to 8 rather than 32.
        const uint64_t budget = total > kEmbeddedFontBudget ? 0 : kEmbeddedFontBudget - total;
        auto bytes = item.bin_data_shared_bytes_limited(std::min(budget, kEmbeddedFontLimit));
        if (!bytes) continue;
        // Bytes count against the budget even when they turn out not to be a readable font.
        total += bytes->size();
        if (auto face = load_font_face(item.bin_data_id, std::move(bytes))) faces.push_back(std::move(face));
    }
    document.doc_info.embedded_fonts = std::move(faces);
}

std::optional<double> face_glyph_advance(const EmbeddedFontFace& face, char32_t c, double size,
                                         bool use_font_space) {
    // units_per_em divides the result below.
    if (face.units_per_em == 0) return std::nullopt;
    std::optional<uint16_t> advance;
    if (c == U' ' && !use_font_space) {
        // At 1000 units per em and 10 px, the space is 500 units, so 5 px.
        advance = static_cast<uint16_t>(face.units_per_em / 2);
    } else {
        bool cached = false;
        {
            // Lookups share the lock, and the font is parsed with no lock held. Two threads may
            // therefore look up the same character at once; emplace keeps the first entry.
            std::shared_lock lock(face.cache_lock);
            const auto it = face.advance_cache.find(c);
            if (it != face.advance_cache.end()) {
                cached = true;
                // A cached entry may itself be empty, meaning the font has no advance for the
                // character, so `cached` is tracked apart from `advance`.
                advance = it->second;
            }
        }
        if (!cached) {
            if (!face.bytes) return std::nullopt;
            bool parsed = false;
            advance = font_advance(*face.bytes, c, parsed);
            if (parsed) {
                std::unique_lock lock(face.cache_lock);
                face.advance_cache.emplace(c, advance);
            }
        }
    }
    if (!advance) return std::nullopt;
    // An advance of 333 units in 1000 at 16 px makes 399.6 seventy-fifths, cut to 399, which is
    // 5.32 px.
    return to_75ths(size * *advance * 75.0 / face.units_per_em);
}

std::vector<std::pair<uint32_t, int8_t>> char_spacing_runs(std::string_view text,
                                                            const std::vector<uint8_t>& font_bytes,
                                                            double size, double spacing) {
    std::vector<std::pair<uint32_t, int8_t>> runs;
    if (text.empty() || spacing == 0) {
        // No spacing is still one run, at position 0, so callers get a list that is not empty.
        runs.emplace_back(0, 0);
        return runs;
    }
    const auto face = sfnt::parse(font_bytes);
    const std::u32string chars = base::utf8_to_utf32(text);

    // Cluster boundaries as code-point indexes.
    std::vector<size_t> bounds;
    {
        const icu::UnicodeString ustr = icu::UnicodeString::fromUTF32(
            reinterpret_cast<const UChar32*>(chars.data()), static_cast<int32_t>(chars.size()));
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_SUCCESS(status) && it) {
            it->setText(ustr);
            int32_t prev = 0;
            size_t count = 0;
            for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) {
                // ICU reports boundaries in UTF-16 units, while `chars` is indexed by code point.
                // Counting the code points between boundaries converts them; the first boundary,
                // 0, yields index 0.
                count += static_cast<size_t>(ustr.countChar32(prev, b - prev));
                prev = b;
                bounds.push_back(count);
            }
        } else {
            // Without a break iterator, each code point forms its own cluster.
            for (size_t i = 0; i <= chars.size(); ++i) bounds.push_back(i);
        }
    }

    uint32_t pos = 0;
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        const size_t a = bounds[k], b = std::min(bounds[k + 1], chars.size());
        if (a >= b) continue;
        double w = 0;
        // One character without an advance sends its whole cluster to the column estimate, as does
        // an unreadable font.
        bool fallback = !face;
        for (size_t i = a; i < b && !fallback; ++i) {
            const auto g = sfnt::glyph_index(*face, chars[i]);
            const auto adv = g ? sfnt::glyph_advance(*face, *g) : std::nullopt;
            if (!adv)
                fallback = true;
            else
                w += static_cast<double>(*adv) * size / face->units_per_em;
        }
        // Written as a negation so that a NaN width also takes the estimate: half an em per
        // column, and at least one column.
        if (fallback || !(w > 0)) {
            int cols = 0;
            for (size_t i = a; i < b; ++i) cols += display_width(chars[i]);
            w = std::max(cols, 1) * size * 0.5;
        }
        // One pixel of spacing on a cluster 8 px wide is 12.5 percent, rounded to 13.
        double s = std::round(spacing / std::max(w, 0.01) * 100.0);
        // clamp would let NaN through, and casting that to an integer is undefined, so it becomes
        // 0 first.
        s = std::isnan(s) ? 0.0 : std::clamp(s, -50.0, 50.0);
        const auto value = static_cast<int8_t>(s);
        if (runs.empty() || runs.back().second != value) runs.emplace_back(pos, value);
        // Positions count UTF-16 units, with a tab taking 8: in "a\tb" the b stands at 9.
        for (size_t i = a; i < b; ++i)
            pos += chars[i] == U'\t' ? 8u : static_cast<uint32_t>(base::utf16_units(chars[i]));
    }
    if (runs.empty()) runs.emplace_back(0, 0);
    return runs;
}

}  // namespace drel::text
