// The font table pass: the document's font faces as word/fontTable.xml with
// alternate names, PANOSE values and the mark of a face that is not
// TrueType (an HFT face), every embedded font as an obfuscated font part,
// and the manifest lines that declare both to the package.

#include <array>
#include <map>
#include <memory>
#include <set>

#include "base/utf.h"
#include "docx/embedded_parts.h"
#include "renderer/embedded_font.h"
#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

namespace {

// Passed to bin_data_bytes_limited; a font that comes back without bytes under this limit ends the
// pass with EMBEDDED_FONT_LIMIT.
constexpr uint64_t kEmbeddedFontLimit = 0x2000000;  // 33 554 432 bytes
constexpr uint8_t kHftFontType = 2;
constexpr std::string_view kFontTablePart = "word/fontTable.xml";
constexpr std::string_view kFontTableType = "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml";
constexpr std::string_view kObfuscatedFontType = "application/vnd.openxmlformats-officedocument.obfuscatedFont";
constexpr std::string_view kFontRelationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font";
constexpr std::string_view kFontsOpen =
    "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

// Embed elements in the order the schema gives them.
enum class FaceStyle : uint8_t { Regular, Bold, Italic, BoldItalic };
// Indexed by the numeric value of FaceStyle, so the names must stay in the order of the
// enumerators. Each is appended to "w:embed" to make the element name, as in w:embedBoldItalic.
constexpr std::array<std::string_view, 4> kFaceStyleNames = {"Regular", "Bold", "Italic", "BoldItalic"};

// One w:font element in the making. The fragment is finished XML that comes before the embeds; the
// ordered map gives the embeds back in FaceStyle order, whatever order the fonts arrive in.
struct FontEntry {
    std::string fragment;  // alternate name, PANOSE, not TrueType
    std::map<FaceStyle, std::string> embeds;
    bool hft = false;  // some language list holds the face as an HFT face
};

// Accepts both cases. The -1 for any other character becomes a FONT_KEY failure in embed_font.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Shared by the embed_font calls of one pass. The relationship lines are kept apart from the
// manifest so that they can follow the part lines when the two are joined at the end.
struct EmbedState {
    std::set<uint16_t> embedded_ids;
    std::string manifest;
    std::string relationships;
};

// Stores the font held under bin_id as a package part and records the embed element for its style
// in the entry. A failure here ends the whole pass, because convert_fonts_to_word returns it at
// once.
Result<void> embed_font(HwpToWordContext& ctx, uint16_t bin_id, FontEntry& entry, EmbedState& state) {
    const model::BinDataContent* item = ctx.hwp.find_bin_data(bin_id);
    if (!item) return fail("MISSING_EMBEDDED_FONT");
    std::optional<model::Bytes> bytes = item->bin_data_bytes_limited(kEmbeddedFontLimit);
    if (!bytes) return fail("EMBEDDED_FONT_LIMIT");
    // A copy of the plain bytes for the font loader, since the original is moved away and altered
    // further down.
    auto shared = std::make_shared<const std::vector<uint8_t>>(*bytes);
    auto face = drel::text::load_font_face(bin_id, shared);
    if (!face) return fail("INVALID_EMBEDDED_FONT");
    // The style is read from the font itself, not from the face that refers to it.
    const FaceStyle style = face->bold ? (face->italic ? FaceStyle::BoldItalic : FaceStyle::Bold)
                                       : (face->italic ? FaceStyle::Italic : FaceStyle::Regular);
    // The digest must be taken from the plain font, before the XOR below. Its first 32 hex digits
    // serve both as the GUID written in w:fontKey and as the key bytes, so the two cannot drift
    // apart.
    const std::string digest = worker::sha256_hex(std::span<const uint8_t>(*bytes));
    if (digest.size() < 32) return fail("FONT_KEY");
    std::string key = "{";
    const std::string_view d(digest);
    key.append(d.substr(0, 8)).append("-").append(d.substr(8, 4)).append("-").append(d.substr(12, 4));
    key.append("-").append(d.substr(16, 4)).append("-").append(d.substr(20, 12)).append("}");
    // The key is the GUID's bytes in reverse: k[0] comes from digits 30 and 31, k[15] from digits
    // 0 and 1. A digest that starts with 0a1b gives k[15] = 0x0A and k[14] = 0x1B.
    std::array<uint8_t, 16> k{};
    for (size_t i = 0; i < 16; ++i) {
        const int hi = hex_digit(digest[30 - 2 * i]);
        const int lo = hex_digit(digest[31 - 2 * i]);
        if (hi < 0 || lo < 0) return fail("FONT_KEY");
        k[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    const std::string part = "word/fonts/font" + std::to_string(bin_id) + ".odttf";
    const std::string rel_id = "font" + std::to_string(bin_id);
    // A font that several faces or language lists share is written and declared once; later calls
    // just refer to the same part and relationship. The bytes are moved out here, so nothing after
    // this block may read them.
    if (state.embedded_ids.insert(bin_id).second) {
        model::Bytes obfuscated = std::move(*bytes);
        // The 16-byte key is applied twice, to the first 32 bytes; a shorter font is altered up to
        // its end.
        for (size_t i = 0; i < 32 && i < obfuscated.size(); ++i) obfuscated[i] ^= k[i % 16];
        ctx.document.side_data[part] = std::make_shared<const std::vector<uint8_t>>(std::move(obfuscated));
        state.manifest += "P\t" + part + "\t" + std::string(kObfuscatedFontType) + "\n";
        state.relationships += "R\t" + std::string(kFontTablePart) + "\t" + rel_id + "\t" + std::string(kFontRelationship) +
                               "\t" + part + "\tI\n";
    }
    // The first font recorded for a style of this face keeps its place; a later one does not
    // replace it.
    if (!entry.embeds.contains(style))
        entry.embeds[style] = "<w:embed" + std::string(kFaceStyleNames[static_cast<size_t>(style)]) + " r:id=\"" +
                              rel_id + "\" w:fontKey=\"" + key + "\"/>";
    return {};
}

}  // namespace

// The apostrophe stays as it is, so a caller has to put the result between double quotes.
std::string escape_xml_attr(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        // Moves pos past the character it decodes, which is what lets the continue below go on to
        // the next one.
        const char32_t c = drel::base::decode_utf8(text, pos);
        // Characters XML 1.0 cannot hold are left out.
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (!allowed) continue;
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: drel::base::append_utf8(out, c); break;
        }
    }
    return out;
}

// Two upper-case digits for each byte with no separator: the bytes 02, 0B, 06 give 020B06.
std::string panose_hex(std::span<const uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
    }
    return out;
}

Result<void> convert_fonts_to_word(HwpToWordContext& ctx) {
    EmbedState state;
    auto& side = ctx.document.side_data;
    const std::string manifest_key(tressel::docx::kEmbeddedPartsKey);
    // Lines that are already in the manifest are read back first and the new ones appended,
    // because the store at the end replaces the whole entry.
    if (auto it = side.find(manifest_key); it != side.end() && it->second)
        state.manifest = drel::base::utf8_lossy(std::string_view(reinterpret_cast<const char*>(it->second->data()),
                                                                 it->second->size()));
    state.manifest += "P\t" + std::string(kFontTablePart) + "\t" + std::string(kFontTableType) + "\n";

    std::map<std::string, FontEntry> fonts;  // by name, in byte order
    for (const auto& list : ctx.hwp.doc_info.font_faces) {
        for (const model::FontFace& face : list) {
            // A name found in several language lists gives one w:font. The alternate name and
            // PANOSE come from its first occurrence; later ones can add only the HFT mark and
            // embeds.
            auto it = fonts.find(face.name);
            if (it == fonts.end()) {
                FontEntry entry;
                if (face.default_name)
                    entry.fragment += "<w:altName w:val=\"" + escape_xml_attr(*face.default_name) + "\"/>";
                else if (face.substitute)
                    entry.fragment += "<w:altName w:val=\"" + escape_xml_attr(face.substitute->name) + "\"/>";
                if (face.type_info) entry.fragment += "<w:panose1 w:val=\"" + panose_hex(*face.type_info) + "\"/>";
                it = fonts.emplace(face.name, std::move(entry)).first;
            }
            // Text measurement substitutes an HFT face by its type; the DOCX
            // reader takes the type back from this mark, whichever language
            // list holds the face so.
            if (face.font_type == kHftFontType && !it->second.hft) {
                it->second.hft = true;
                it->second.fragment += "<w:notTrueType/>";
            }
            if (face.embedded_bin_id)
                if (auto r = embed_font(ctx, *face.embedded_bin_id, it->second, state); !r) return r;
        }
    }
    // Without faces no font table is stored, and the manifest line added above is dropped along
    // with the state.
    if (fonts.empty()) return {};

    std::string table(kFontsOpen);
    for (const auto& [name, entry] : fonts) {
        table += "<w:font w:name=\"" + escape_xml_attr(name) + "\">" + entry.fragment;
        for (const auto& [style, element] : entry.embeds) table += element;
        table += "</w:font>";
    }
    table += "</w:fonts>";
    // The table and the manifest that declares it are stored last, so a failed embed leaves
    // neither of them behind.
    state.manifest += state.relationships;
    auto bytes_of = [](const std::string& s) { return std::make_shared<const std::vector<uint8_t>>(s.begin(), s.end()); };
    side[std::string(kFontTablePart)] = bytes_of(table);
    side[manifest_key] = bytes_of(state.manifest);
    return {};
}

}  // namespace mirn::hwp_to_word
