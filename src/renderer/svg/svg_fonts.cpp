/*
 * Builds the font-family text of a run from the names in its style and a constant fallback list
 * picked by telling parts of the family name. The run's names go first, then a name without weight
 * words where that applies, then the list, so a viewer tries the closest match before the general
 * ones. The alias lookup and the CSS string escaping stand apart from that path and are called
 * directly. Nothing here keeps state, and the fallback lists and alias names returned are views of
 * constants, so they stay valid for the whole run of the program.
 */
#include "renderer/svg/svg_fonts.h"

#include <array>
#include <span>

#include <fmt/format.h>

#include "base/utf.h"
#include "renderer/embedded_font.h"

namespace drel::render {

namespace {

constexpr std::string_view kSansList =
    "'Malgun Gothic','맑은 고딕','Apple SD Gothic Neo','Noto Sans CJK KR','NanumGothic','Noto Sans KR','Pretendard',"
    "'Source Han Serif K Old Hangul',sans-serif";
constexpr std::string_view kSerifList =
    "'Batang','바탕','AppleMyungjo','Noto Serif CJK KR','NanumMyeongjo','Noto Serif KR','Source Han Serif K Old "
    "Hangul',serif";
constexpr std::string_view kMonoList =
    "'GulimChe','굴림체','D2Coding','NanumGothicCoding','Noto Sans Mono CJK KR','Noto Sans Mono',monospace";

// Changes ASCII letters only. The bytes of a Korean name in UTF-8 lie outside A to Z and pass
// through whole.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Takes in the no-break space (A0) and the ideographic space (3000), but the range ends at 200A,
// so a zero-width space (200B) does not split a name.
bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The array size must follow the list: with too few words the remaining entries would be empty
// strings. Parts such as "semi" and "extra" stand alone too, so that "Semi Bold" can be taken off
// word by word.
constexpr std::array<std::string_view, 19> kWeightWords = {
    "thin",     "bold",     "semi",      "demi",      "black",     "heavy",      "light",
    "extra",    "ultra",    "medium",    "normal",    "regular",   "semibold",   "demibold",
    "demilight", "extrabold", "ultrabold", "extralight", "ultralight"};

bool is_weight_word(std::string_view w) {
    const std::string lower = ascii_lower(w);
    for (std::string_view k : kWeightWords) {
        if (lower == k) return true;
    }
    return false;
}

// Backslashes doubled, then double quotes preceded by a backslash.
std::string escape_family_name(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else {
            // Single quotes need no escape, as svg_font_family_value puts these names in double
            // quotes.
            out.push_back(c);
        }
    }
    return out;
}

// A row applies when the family equals one of its keys. Each alias list repeats the keys of its
// row, so the result also holds the name that was asked for.
struct AliasRow {
    std::span<const std::string_view> keys;
    std::span<const std::string_view> aliases;
};

constexpr std::string_view kBatangKeys[] = {"함초롬바탕", "함초롱바탕", "한컴바탕", "새바탕"};
constexpr std::string_view kBatangAliases[] = {"함초롬바탕", "함초롱바탕", "한컴바탕", "새바탕",
                                               "HCR Batang", "Batang",     "AppleMyungjo"};
constexpr std::string_view kDotumKeys[] = {"함초롬돋움", "함초롱돋움", "한컴돋움", "새돋움", "새굴림"};
constexpr std::string_view kDotumAliases[] = {"함초롬돋움", "함초롱돋움", "한컴돋움",
                                              "새돋움",     "새굴림",     "HCR Dotum",
                                              "Dotum",      "Apple SD Gothic Neo", "AppleGothic"};
constexpr std::string_view kShinKeys[] = {"HY신명조", "휴먼명조"};
constexpr std::string_view kShinAliases[] = {"HY신명조", "휴먼명조", "한양신명조", "HYSNMJ", "AppleMyungjo", "Batang"};
constexpr std::string_view kGyeonKeys[] = {"HY견명조", "HYMyeongJo-Extra"};
constexpr std::string_view kGyeonAliases[] = {"HY견명조", "HYMyeongJo-Extra", "한양견명조", "HYMJRE",
                                              "휴먼명조", "AppleMyungjo",     "Batang"};
constexpr std::string_view kHyGothicKeys[] = {"HY중고딕",   "HY견고딕",     "HYGothic-Extra",
                                              "HY그래픽",   "HYGraphic-Medium", "HY그래픽M",
                                              "HY헤드라인M", "HYHeadLine M", "HYHeadLine Medium"};
constexpr std::string_view kHyGothicAliases[] = {
    "HY중고딕",    "HY견고딕",     "HYGothic-Extra",    "HY그래픽",            "HYGraphic-Medium",
    "HY그래픽M",   "HY헤드라인M",  "HYHeadLine M",      "HYHeadLine Medium",   "Apple SD Gothic Neo",
    "AppleGothic", "Malgun Gothic", "맑은 고딕"};
constexpr std::string_view kMalgunKeys[] = {"맑은 고딕", "Malgun Gothic"};
constexpr std::string_view kMalgunAliases[] = {"맑은 고딕", "Malgun Gothic", "Apple SD Gothic Neo", "AppleGothic"};
constexpr std::string_view kBatang2Keys[] = {"바탕", "Batang"};
constexpr std::string_view kBatang2Aliases[] = {"바탕", "Batang", "AppleMyungjo"};
constexpr std::string_view kDotum2Keys[] = {"돋움", "Dotum"};
constexpr std::string_view kDotum2Aliases[] = {"돋움", "Dotum", "Apple SD Gothic Neo", "AppleGothic"};
constexpr std::string_view kGulimKeys[] = {"굴림", "Gulim"};
constexpr std::string_view kGulimAliases[] = {"굴림", "Gulim", "Apple SD Gothic Neo", "AppleGothic"};
constexpr std::string_view kGulimCheKeys[] = {"굴림체", "GulimChe"};
constexpr std::string_view kBatangCheKeys[] = {"바탕체", "BatangChe"};
constexpr std::string_view kGungsuhKeys[] = {"궁서", "Gungsuh", "궁서체", "GungsuhChe", "새궁서"};
constexpr std::string_view kGungsuhAliases[] = {"궁서", "Gungsuh", "궁서체", "GungsuhChe", "새궁서", "AppleMyungjo"};
constexpr std::string_view kPalatinoKeys[] = {"Palatino Linotype"};
constexpr std::string_view kPalatinoAliases[] = {"Palatino Linotype", "Palatino", "Book Antiqua"};

// The first row with a matching key wins. An alias is not a key by itself: "AppleMyungjo" stands
// in several lists but finds no row. The two rows that use their keys as aliases offer just the
// other spelling of the same name.
constexpr AliasRow kAliasTable[] = {
    {kBatangKeys, kBatangAliases},   {kDotumKeys, kDotumAliases},         {kShinKeys, kShinAliases},
    {kGyeonKeys, kGyeonAliases},     {kHyGothicKeys, kHyGothicAliases},   {kMalgunKeys, kMalgunAliases},
    {kBatang2Keys, kBatang2Aliases}, {kDotum2Keys, kDotum2Aliases},       {kGulimKeys, kGulimAliases},
    {kGulimCheKeys, kGulimCheKeys},  {kBatangCheKeys, kBatangCheKeys},    {kGungsuhKeys, kGungsuhAliases},
    {kPalatinoKeys, kPalatinoAliases},
};

}  // namespace

std::string_view font_fallback_list(std::string_view family) {
    if (family.empty()) return kSansList;
    const std::string lower = ascii_lower(family);
    bool mono_token = false, serif_token = false, sans_token = false;
    size_t i = 0;
    while (i < lower.size()) {
        // Splits the name into runs of ASCII letters and digits, so the short words below match
        // whole tokens only. "Monotype Corsiva" therefore does not count as "mono". Korean bytes
        // act as separators.
        if (!is_ascii_alnum(lower[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < lower.size() && is_ascii_alnum(lower[j])) ++j;
        std::string_view tok(lower.data() + i, j - i);
        if (tok == "mono" || tok == "monospace") mono_token = true;
        if (tok == "serif") serif_token = true;
        if (tok == "sans") sans_token = true;
        i = j;
    }
    // Must be tested before the serif names, because "바탕체" contains "바탕" and "batangche" contains
    // "batang"; the other order would give those fixed-width fonts the serif list. "Noto Sans
    // Mono" also ends here, despite its "sans" token.
    if (contains(family, "굴림체") || contains(family, "바탕체") || contains(lower, "gulimche") ||
        contains(lower, "batangche") || mono_token || contains(lower, "coding") || contains(lower, "courier")) {
        return kMonoList;
    }
    // A "serif" token counts only without "sans": "MS Sans Serif" has both and falls through to
    // the sans list.
    if (contains(family, "바탕") || contains(family, "명조") || contains(family, "궁서") || contains(lower, "times") ||
        contains(lower, "hymjre") || contains(lower, "palatino") || contains(lower, "georgia") ||
        (serif_token && !sans_token) || contains(lower, "batang") || contains(lower, "gungsuh")) {
        return kSerifList;
    }
    return kSansList;
}

std::optional<std::string> strip_weight_words(std::string_view family) {
    std::vector<std::string_view> words;
    size_t pos = 0;
    size_t word_start = std::string_view::npos;
    while (pos < family.size()) {
        // Decoding moves pos past the character, so its start is kept here to end the word in
        // front of a space.
        const size_t at = pos;
        const char32_t c = base::decode_utf8(family, pos);
        if (is_unicode_space(c)) {
            if (word_start != std::string_view::npos) words.push_back(family.substr(word_start, at - word_start));
            word_start = std::string_view::npos;
        } else if (word_start == std::string_view::npos) {
            word_start = at;
        }
    }
    if (word_start != std::string_view::npos) words.push_back(family.substr(word_start));
    if (words.size() < 2) return std::nullopt;
    // The first word is never removed, whatever it says: "Bold Light" gives "Bold", and a lone
    // "Black" has already returned nothing. "Noto Sans KR Demi Light" loses two words and gives
    // "Noto Sans KR".
    const size_t original = words.size();
    while (words.size() >= 2 && is_weight_word(words.back())) words.pop_back();
    if (words.size() == original) return std::nullopt;
    std::string out;
    // Joined with single spaces, so wide or repeated spaces of the original name are not kept.
    for (size_t k = 0; k < words.size(); ++k) {
        if (k) out.push_back(' ');
        out += words[k];
    }
    return out;
}

std::string primary_font_family(const text::TextStyle& style) {
    // The test for an empty list matters, since front() on an empty vector is undefined.
    if (style.font_face && !style.font_face->family_names.empty()) return style.font_face->family_names.front();
    return style.font_family;
}

std::string svg_font_family_value(const text::TextStyle& style) {
    const std::string& own = style.font_family;
    const std::string primary = primary_font_family(style);
    // Chosen by the style's own family, even when an embedded face supplies the first name.
    const std::string_view fallback = font_fallback_list(own);
    if (primary != own) {
        return fmt::format("\"{}\", \"{}\", {}", escape_family_name(primary), escape_family_name(own), fallback);
    }
    if (own.empty()) return "sans-serif";
    // Reached only when no separate face name leads. "Pretendard SemiBold" gives "Pretendard
    // SemiBold", then "Pretendard", then the sans list, so a viewer that knows just the base
    // family still uses it.
    if (auto stripped = strip_weight_words(own); stripped && stripped->size() < own.size()) {
        return fmt::format("\"{}\", \"{}\", {}", escape_family_name(own), escape_family_name(*stripped), fallback);
    }
    return fmt::format("\"{}\", {}", escape_family_name(own), fallback);
}

std::string escape_css_string(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    size_t pos = 0;
    while (pos < s.size()) {
        const char32_t c = base::decode_utf8(s, pos);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            // Markup characters become hex escapes because the string stands inside an XML style
            // element. The space after the digits ends the escape; without it "<a" would become
            // "\3ca" and be read as one other character.
            case '<': out += "\\3c "; break;
            case '>': out += "\\3e "; break;
            case '&': out += "\\26 "; break;
            // A raw line break would end the CSS string early, and a null character is not allowed
            // in XML, so each becomes a space.
            case '\r':
            case '\n':
            case 0: out.push_back(' '); break;
            default:
                // Other control characters and the two non-characters are no
                // XML text: a CSS escape keeps the name and the page valid.
                if (c < 0x20 || c == 0x7F || c == 0xFFFE || c == 0xFFFF) {
                    out += fmt::format("\\{:x} ", static_cast<uint32_t>(c));
                } else {
                    base::append_utf8(out, c);
                }
        }
    }
    return out;
}

std::vector<std::string_view> font_alias_names(std::string_view family) {
    for (const AliasRow& row : kAliasTable) {
        for (std::string_view key : row.keys) {
            // The comparison is exact, including case: "Batang" finds its row, "batang" gives an
            // empty list.
            if (key == family) return {row.aliases.begin(), row.aliases.end()};
        }
    }
    return {};
}

}  // namespace drel::render
