/*
 * Turns the font table part that was kept in a document's side data into substitute names,
 * Hangul-charset fonts and embedded font files. Each public reader parses the kept bytes again
 * through one shared helper and gives an empty result when that helper has none to offer, so
 * callers see no error. For embedded faces the path is longer: a font element names a relationship
 * id, the embedded-parts manifest resolves it to a target, and that target is the side-data key of
 * the font bytes. A face that carries a key then has its header restored.
 */
#include "docx/read/fonts.h"

#include <string>

#include "docx/embedded_parts.h"
#include "docx/font_table.h"
#include "docx/read/story/story_helpers.h"
#include "docx/xml.h"

namespace tressel::docx {
namespace {

constexpr std::string_view kFontTable = "word/fontTable.xml";

// Size is checked before parsing, so an oversized part costs no XML work. An absent part, a null
// pointer, unreadable XML and a root other than w:fonts all give the same empty result.
std::optional<XmlElement> kept_font_table(const doc::WordDocument& doc) {
    const auto it = doc.side_data.find(std::string(kFontTable));
    if (it == doc.side_data.end() || !it->second || it->second->size() > kFontTableMaxBytes) return std::nullopt;
    auto root = read_xml_limited(std::string_view(reinterpret_cast<const char*>(it->second->data()), it->second->size()));
    if (!root || root->name != "w:fonts") return std::nullopt;
    return std::move(*root);
}

std::optional<uint8_t> hex_value(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

}  // namespace

std::map<std::string, std::string> read_font_table(const doc::WordDocument& doc) {
    std::map<std::string, std::string> out;
    const auto root = kept_font_table(doc);
    if (!root) return out;
    size_t fonts = 0;
    for (const XmlNode& n : root->children) {
        const XmlElement* f = n.element();
        if (!f || f->name != "w:font") continue;
        // The count goes up before the name is looked at, so nameless fonts use up the limit too.
        if (++fonts > kFontTableMaxFonts) break;
        const auto name = xml_attr(*f, "w:name");
        if (!name || name->empty()) continue;
        // emplace leaves an existing entry alone: when two fonts share a name, the first one's
        // substitute stays.
        out.emplace(std::string(*name), std::string(xml_child_val(*f, "w:altName").value_or("")));
    }
    return out;
}

std::vector<std::string> read_korean_charset_fonts(const doc::WordDocument& doc) {
    const auto root = kept_font_table(doc);
    return root ? collect_korean_charset_fonts(*root) : std::vector<std::string>{};
}

std::optional<std::array<uint8_t, 16>> parse_font_key(std::string_view key) {
    if (key.size() != 38 || key.front() != '{' || key.back() != '}') return std::nullopt;
    std::string digits;
    for (size_t i = 1; i + 1 < key.size(); ++i) {
        // Position 0 is the opening brace, so the groups of 8, 4, 4, 4 and 12 digits put dashes at
        // 9, 14, 19 and 24. A dash elsewhere, or another character in one of these places, rejects
        // the key; what passes leaves exactly 32 digits.
        const bool dash_place = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash_place != (key[i] == '-')) return std::nullopt;
        if (!dash_place) digits.push_back(key[i]);
    }
    std::array<uint8_t, 16> out{};
    for (size_t i = 0; i < 16; ++i) {
        // Byte 0 comes from digits 30 and 31 and byte 15 from digits 0 and 1. A key ending in
        // "1F}" therefore gives out[0] = 0x1F.
        const size_t at = 30 - 2 * i;
        const auto hi = hex_value(digits[at]);
        const auto lo = hex_value(digits[at + 1]);
        if (!hi || !lo) return std::nullopt;
        out[i] = static_cast<uint8_t>(*hi << 4 | *lo);
    }
    return out;
}

void xor_font_header(std::span<uint8_t> data, const std::array<uint8_t, 16>& key) {
    if (data.size() < 32) return;
    for (size_t i = 0; i < 32; ++i) data[i] ^= key[i % 16];
}

std::vector<EmbeddedFontFace> read_embedded_fonts(const doc::WordDocument& doc) {
    std::vector<EmbeddedFontFace> out;
    const auto root = kept_font_table(doc);
    if (!root) return out;
    const auto manifest_it = doc.side_data.find(std::string(kEmbeddedPartsKey));
    if (manifest_it == doc.side_data.end() || !manifest_it->second) return out;
    const auto& mbytes = *manifest_it->second;
    const EmbeddedPartsManifest manifest =
        parse_embedded_parts_manifest(std::string_view(reinterpret_cast<const char*>(mbytes.data()), mbytes.size()));
    // The manifest lists the font table's relationships under the name it was kept by. Without
    // that entry no r:id can be resolved, so there are no faces to return.
    const auto entry = manifest.find(kFontTable);
    if (entry == manifest.end()) return out;

    constexpr std::pair<std::string_view, std::string_view> kFaces[] = {{"w:embedRegular", "Regular"},
                                                                       {"w:embedBold", "Bold"},
                                                                       {"w:embedItalic", "Italic"},
                                                                       {"w:embedBoldItalic", "Bold Italic"}};
    size_t total = 0;
    size_t fonts = 0;
    for (const XmlNode& n : root->children) {
        const XmlElement* f = n.element();
        if (!f || f->name != "w:font") continue;
        if (++fonts > kFontTableMaxFonts) break;
        const std::string name(xml_attr(*f, "w:name").value_or(""));
        for (const auto& [element, style] : kFaces) {
            const XmlElement* embed = xml_find_child(*f, element);
            if (!embed) continue;
            const auto id = xml_attr(*embed, "r:id");
            if (!id) continue;
            const Relationship* rel = find_relationship(entry->second.relationships, *id);
            if (!rel || rel->external) continue;
            const auto data = doc.side_data.find(rel->target);
            if (data == doc.side_data.end() || !data->second) continue;
            // total never passes the limit, so the subtraction cannot wrap around. The test comes
            // before the bytes are copied, and the faces gathered so far are still returned.
            if (out.size() >= kMaxEmbeddedFaces || data->second->size() > kMaxEmbeddedFontBytes - total) return out;
            // The face gets its own copy of the bytes, so the XOR below leaves the side data as it
            // was.
            EmbeddedFontFace face{name, std::string(style), *data->second};
            if (const auto key_text = xml_attr(*embed, "w:fontKey")) {
                const auto key = parse_font_key(*key_text);
                // A key that does not parse drops this face alone, before it counts towards total.
                if (!key) continue;
                xor_font_header(face.data, *key);
            }
            total += face.data.size();
            out.push_back(std::move(face));
        }
    }
    return out;
}

}  // namespace tressel::docx
