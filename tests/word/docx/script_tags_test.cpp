/*
 * Pins three lookups on plain strings: a language tag to a four-letter script tag, that script to
 * an East Asian typeface from the major and minor theme fonts, and a piece of text to a
 * right-to-left language. Most checks are tables of input and expected result, so a new rule
 * usually means a new row. The last test covers the region checks that separate variants of one
 * language, such as zh with HK or pa with PK.
 */
#include "docx/styles/script_tags.h"

#include <string>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

// Region and script subtags outrank the bare language: pa-IN gives Guru but pa-PK gives Arab. Case
// and underscores do not matter, and tags with no match, the empty one included, end at Latn.
TEST(ScriptTags, ScriptOfLanguage) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"ar-EG", "Arab"},  {"AR", "Arab"},      {"en-US", "Latn"},      {"x", "Latn"},     {"sr-Latn", "Latn"},
        {"pa-PK", "Arab"},  {"pa-pk", "Arab"},   {"pa-Arab", "Arab"},    {"pa-IN", "Guru"}, {"zh-TW", "Hant"},
        {"zh-hk", "Hant"},  {"zh-Hant", "Hant"}, {"zh_hant_TW", "Hant"}, {"zh-CN", "Hans"}, {"zh-SG", "Hans"},
        {"zh", "Hans"},     {"uz-Cyrl", "Cyrl"}, {"sr-Cyrl", "Cyrl"},    {"ru", "Latn"},    {"", "Latn"},
        {"ko-KR", "Hang"},  {"ja", "Jpan"},      {"he", "Hebr"},         {"syr", "Syrc"},   {"ckb-IQ", "Arab"},
        {"-fa", "Arab"},    {"kok", "Deva"},     {"chr", "Cher"},        {"ff-Adlm", "Latn"}, {"mn-Mong", "Mong"},
        {"arab", "Arab"},   {"heb", "Latn"},
    };
    for (const auto& [tag, want] : cases) EXPECT_EQ(script_tag_for_language(tag), want) << '"' << tag << '"';
}

// A script with no entry falls back to the set's own East Asian face: zh-SG selects Hans, which
// only the minor set lists, so major stays MajorEa. Bare zh selects nothing here, although
// script_tag_for_language gives it Hans.
TEST(ScriptTags, EastAsianTypefaces) {
    ThemeFontSet major{"MajorEa", "", {{"Hant", "MajorHant"}, {"Hang", "MajorHang"}, {"Jpan", std::string(256, 'J')}}};
    ThemeFontSet minor{"", "", {{"Hant", "MinorHant"}, {"Hans", "MinorHans"}}};
    struct Case {
        std::optional<std::string_view> language;
        std::string major, minor;
    };
    // 3 + 62 = 65 bytes, checked below.
    const std::string long_tag = "zh-" + std::string(62, 'a');
    const Case cases[] = {
        {std::nullopt, "MajorEa", ""},
        {"zh-TW", "MajorHant", "MinorHant"},
        {"ZH-tw", "MajorHant", "MinorHant"},
        {"zh", "MajorEa", ""},
        {"zh-Hans-TW", "MajorEa", "MinorHans"},
        {"zh-SG", "MajorEa", "MinorHans"},
        {"ko-KR", "MajorHang", ""},
        {"ja-JP", "MajorEa", ""},  // a 256-byte typeface is not taken
        {"ja_JP", "MajorEa", ""},
        {"kor", "MajorEa", ""},
        {long_tag, "MajorEa", ""},
    };
    for (const Case& c : cases) {
        ThemeContext ctx;
        // Stale values prove that both fields are overwritten even when no language is given.
        ctx.major_east_asian = ctx.minor_east_asian = "stale";
        east_asian_script_for_language(ctx, major, minor, c.language);
        EXPECT_EQ(ctx.major_east_asian, c.major) << c.language.value_or("(none)");
        EXPECT_EQ(ctx.minor_east_asian, c.minor) << c.language.value_or("(none)");
    }
    EXPECT_EQ(long_tag.size(), 65u);
}

// Leading Latin letters do not hide later Hebrew, and text without right-to-left characters gives
// no language.
TEST(ScriptTags, RightToLeftLanguage) {
    const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
        {"abc \xD7\xA9\xD7\x9C", "he-IL"},              // Latin, then Hebrew
        {"\xD9\xA1\xD9\xA2\xD9\xA3", "ar-SA"},          // Arabic-Indic digits
        {"plain text", std::nullopt},
        {"\xDC\xAB", "syr-SY"},                         // U+072B
        {"\xDE\x80", "dv-MV"},                          // U+0780
        {"\xEF\xAD\x90", "ar-SA"},                      // U+FB50
        {"", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(rtl_language_for_text(text), want);
}

// The _region_subtag checks ignore case, while the _region_code checks match lower case only, so
// their callers must lower the tag first.
TEST(ScriptTags, RegionSubtags) {
    using V = std::vector<std::string_view>;
    EXPECT_TRUE(has_hant_region_subtag(V{"zh", "HK"}));
    EXPECT_FALSE(has_hant_region_subtag(V{"zh", "hkg"}));
    EXPECT_TRUE(has_pk_region_subtag(V{"pa", "Pk"}));
    EXPECT_TRUE(has_hans_region_code(V{"zh", "sg"}));
    EXPECT_FALSE(has_hans_region_code(V{"zh", "SG"}));
    EXPECT_TRUE(has_hant_region_code(V{"zh", "mo"}));
    EXPECT_FALSE(has_hant_region_code(V{"zh", "MO"}));
}

}  // namespace
}  // namespace tressel::docx
