/*
 * Turns language tags and text into the script and language choices that theme fonts need. Two
 * separate paths read a tag: one returns a script for any language and falls back to Latin, the
 * other recognises only Korean, Japanese and Chinese and writes the chosen typefaces into the
 * theme context. Both cut the tag into subtags with the same splitter and share the region tests,
 * but they differ in how strictly they read the tag. Right-to-left detection is independent of
 * both and looks at the characters themselves.
 */
#include "docx/styles/script_tags.h"

#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/utf.h"

namespace tressel::docx {

// Lookups return views of these entries, so a tag written "arab" comes back as "Arab" and the
// result does not depend on the caller's string.
const std::array<std::string_view, 36> kScriptTags{
    "Arab", "Armn", "Beng", "Cans", "Cher", "Cyrl", "Deva", "Ethi", "Geor", "Grek", "Gujr", "Guru",
    "Hang", "Hans", "Hant", "Hebr", "Jpan", "Khmr", "Knda", "Laoo", "Latn", "Mlym", "Mong", "Mymr",
    "Orya", "Sinh", "Syrc", "Taml", "Telu", "Tfng", "Thaa", "Thai", "Tibt", "Uigh", "Viet", "Yiii"};

namespace {

// The pieces are views into the tag, which must outlive them. Empty pieces are kept, so "zh--TW"
// gives "zh", "" and "TW".
std::vector<std::string_view> split(std::string_view tag, std::string_view separators) {
    std::vector<std::string_view> out;
    size_t from = 0;
    // Running one past the last character closes the final piece, so even an empty tag yields one
    // empty piece and index 0 is always valid.
    for (size_t i = 0; i <= tag.size(); ++i)
        if (i == tag.size() || separators.find(tag[i]) != std::string_view::npos) {
            out.push_back(tag.substr(from, i - from));
            from = i + 1;
        }
    return out;
}

bool any_of(std::span<const std::string_view> subtags, std::initializer_list<std::string_view> values, bool fold) {
    for (std::string_view s : subtags)
        for (std::string_view v : values)
            if (fold ? drel::base::ascii_iequals(s, v) : s == v) return true;
    return false;
}

// Primary subtags of the language table (the two with a region rule apart).
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"ar", "Arab"},  {"fa", "Arab"},  {"ur", "Arab"},  {"ps", "Arab"},  {"sd", "Arab"},  {"ckb", "Arab"},
    {"prs", "Arab"}, {"ug", "Uigh"},  {"vi", "Viet"},  {"he", "Hebr"},  {"yi", "Hebr"},  {"dv", "Thaa"},
    {"th", "Thai"},  {"hi", "Deva"},  {"mr", "Deva"},  {"ne", "Deva"},  {"sa", "Deva"},  {"kok", "Deva"},
    {"bn", "Beng"},  {"as", "Beng"},  {"gu", "Gujr"},  {"or", "Orya"},  {"ta", "Taml"},  {"te", "Telu"},
    {"kn", "Knda"},  {"ml", "Mlym"},  {"si", "Sinh"},  {"lo", "Laoo"},  {"km", "Khmr"},  {"bo", "Tibt"},
    {"my", "Mymr"},  {"am", "Ethi"},  {"ti", "Ethi"},  {"iu", "Cans"},  {"ii", "Yiii"},  {"ka", "Geor"},
    {"hy", "Armn"},  {"el", "Grek"},  {"ja", "Jpan"},  {"ko", "Hang"},  {"syr", "Syrc"}, {"chr", "Cher"},
};

bool usable_typeface(const std::string& s) { return !s.empty() && s.size() <= 255; }

// An unusable entry in the script map counts as missing and falls through to the set's own
// typeface; when that is unusable too, the result is empty.
std::string east_asian_typeface(const ThemeFontSet& set, std::optional<std::string_view> script) {
    if (script)
        if (auto it = set.scripts.find(std::string(*script)); it != set.scripts.end() && usable_typeface(it->second))
            return it->second;
    return usable_typeface(set.east_asian) ? set.east_asian : std::string();
}

}  // namespace

bool has_hant_region_subtag(std::span<const std::string_view> subtags) { return any_of(subtags, {"hk", "mo", "tw"}, true); }
bool has_pk_region_subtag(std::span<const std::string_view> subtags) { return any_of(subtags, {"pk"}, true); }
// The exact comparison suits a caller that has already lowered the tag; "CN" in capitals would not
// match here.
bool has_hans_region_code(std::span<const std::string_view> subtags) { return any_of(subtags, {"cn", "sg"}, false); }
bool has_hant_region_code(std::span<const std::string_view> subtags) { return any_of(subtags, {"tw", "hk", "mo"}, false); }

std::string_view script_tag_for_language(std::string_view tag) {
    const auto subtags = split(tag, "-_");
    // A script subtag wins over language and region wherever it stands: "zh-Hant-CN" gives "Hant".
    for (std::string_view s : subtags)
        for (std::string_view script : kScriptTags)
            if (drel::base::ascii_iequals(s, script)) return script;
    // Leading empty pieces are skipped, so "-ar" still has the primary subtag "ar".
    std::string primary;
    for (std::string_view s : subtags)
        if (!s.empty()) {
            for (char c : s) primary += drel::base::ascii_lower(c);
            break;
        }
    // These two languages have no table entry because the region decides: "pa-PK" gives "Arab" and
    // plain "pa" "Guru", "zh-HK" gives "Hant" and plain "zh" "Hans".
    if (primary == "pa") return has_pk_region_subtag(subtags) ? "Arab" : "Guru";
    if (primary == "zh") return has_hant_region_subtag(subtags) ? "Hant" : "Hans";
    if (primary.size() == 2 || primary.size() == 3)
        for (const auto& [language, script] : kLanguages)
            if (language == primary) return script;
    return "Latn";
}

void east_asian_script_for_language(ThemeContext& ctx, const ThemeFontSet& major, const ThemeFontSet& minor,
                                    std::optional<std::string_view> language) {
    std::optional<std::string_view> script;
    // A longer or absent language leaves the script unset, which still selects each set's own
    // typeface below.
    if (language && language->size() <= 64) {
        std::string lower;
        bool usable = true;
        for (char c : *language) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
            usable = usable && ok;
            lower += drel::base::ascii_lower(c);
        }
        const auto subtags = split(lower, "-");
        // An underscore makes the tag unusable here, so "zh_TW" selects no script. The subtags are
        // views into `lower`, which must stay unchanged from here on.
        if (usable && subtags[0].size() == 2) {
            const std::string_view primary = subtags[0];
            if (primary == "ko") script = "Hang";
            else if (primary == "ja") script = "Jpan";
            else if (primary == "zh") {
                // An explicit script goes before the region, so "zh-Hans-TW" gives "Hans". Plain
                // "zh" selects no script here, unlike in `script_tag_for_language`.
                if (any_of(subtags, {"hant"}, false)) script = "Hant";
                else if (any_of(subtags, {"hans"}, false)) script = "Hans";
                else if (has_hant_region_code(subtags)) script = "Hant";
                else if (has_hans_region_code(subtags)) script = "Hans";
            }
        }
    }
    // Both typefaces are written on every call, so values from an earlier language never linger,
    // even when the new one is empty.
    ctx.major_east_asian = east_asian_typeface(major, script);
    ctx.minor_east_asian = east_asian_typeface(minor, script);
}

std::optional<std::string_view> rtl_language_for_text(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        // The loop has no step of its own and relies on the decoder to move `pos` past each
        // character.
        const char32_t c = drel::base::decode_utf8(text, pos);
        if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F)) return "he-IL";
        // The Arabic ranges are tested apart because Syriac and Thaana lie between them: U+0710
        // falls through to "syr-SY" below.
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x0870 && c <= 0x08FF) ||
            (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
            return "ar-SA";
        if (c >= 0x0700 && c <= 0x074F) return "syr-SY";
        if (c >= 0x0780 && c <= 0x07BF) return "dv-MV";
    }
    return std::nullopt;
}

}  // namespace tressel::docx
