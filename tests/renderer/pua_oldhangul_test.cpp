#include "renderer/pua_oldhangul.h"

#include <gtest/gtest.h>

#include <map>

#include "base/utf.h"

namespace drel::text {
namespace {

std::string utf8(std::u32string_view s) { return base::utf32_to_utf8(s); }

TEST(PuaOldHangul, TableExamples) {
    const std::pair<char32_t, std::u16string> cases[] = {
        {0xE0BC, u"\u115F\u1161\u11AE"},
        {0xE0BD, u"\u115F\u1161\uD7CD"},
        {0xE120, u"\u1100\u116A\u11C7"},
        {0xE4A4, u"\u1118\u1172"},
        {0xE230, u"\u1102\u117A\u1102\u117C"},
        {0xE231, u"\u1102\u117A\u11A8\u1102\u117C\u11A8"},
        {0xF784, u"\u115F"},
        {0xF785, u"\u1100"},
        {0xF8F7, u"\u11F9"},
    };
    for (const auto& [key, want] : cases) {
        const auto got = pua_to_jamo(key);
        ASSERT_TRUE(got) << std::hex << uint32_t(key);
        EXPECT_EQ(*got, want) << std::hex << uint32_t(key);
    }
}

TEST(PuaOldHangul, TableShape) {
    const auto keys = detail::pua_keys();
    EXPECT_EQ(keys[2830], 0xEBCA);
    // The converters pass over texts without a UTF-8 lead byte of 0xEE or
    // more (below U+E000): no key may lie below.
    EXPECT_GE(keys.front(), 0xE000);
    std::map<size_t, size_t> lengths;
    for (size_t i = 0; i < kPuaTableSize; ++i) {
        if (i > 0) {
            ASSERT_LT(keys[i - 1], keys[i]);
        }
        const auto j = pua_to_jamo(keys[i]);
        ASSERT_TRUE(j) << i;
        ++lengths[j->size()];
    }
    EXPECT_EQ(lengths, (std::map<size_t, size_t>{{1, 361}, {2, 1410}, {3, 3884}, {4, 1}, {6, 4}}));
    for (char32_t c : {0xE0BBu, 0xF8F8u, 0xF000u, 0xF0FFu, 0xF801u, 0xF86Au, 0u, 0x10FFFFu, 0xFFFFFFFFu})
        EXPECT_FALSE(pua_to_jamo(c)) << std::hex << uint32_t(c);
}

TEST(PuaOldHangul, Convert) {
    EXPECT_EQ(pua_display_text(utf8(U"\uE0BC")), utf8(U"\u115F\u1161\u11AE"));
    EXPECT_EQ(pua_display_text(utf8(U"a\uE0BBb\uF8F8")), utf8(U"a\uE0BBb\uF8F8"));
    EXPECT_EQ(pua_display_text(utf8(U"가\U000F081C")), "가");
    EXPECT_EQ(pua_display_text(utf8(U"서명\U000F012B")), "서명(인)");
    EXPECT_FALSE(convert_pua_old_hangul("plain 텍스트"));
    EXPECT_FALSE(convert_pua_old_hangul(""));
    // The table-only form keeps U+F081C.
    EXPECT_FALSE(convert_pua_table_only(utf8(U"가\U000F081C")));
    EXPECT_EQ(*convert_pua_table_only(utf8(U"\U000F012B\uE0BC")), utf8(U"(인)\u115F\u1161\u11AE"));
}

TEST(PuaOldHangul, SymbolFontCodesBecomeTheSymbolsTheyShow) {
    // The codes of the gap between the old-Hangul ranges are no table keys;
    // the symbol-font ones among them are drawn as their symbols.
    EXPECT_EQ(pua_display_text(utf8(U"\uF06C 항목 \uF0A7")), "● 항목 ▪");
    EXPECT_EQ(pua_display_text(utf8(U"\uF06D\uF0FE\U000F02B1\U000F0854")), "●☑①《");
    // Codes the symbol table does not name stay as they are.
    EXPECT_FALSE(convert_pua_old_hangul(utf8(U"\uF000\uF0FF\uF021")));
    // A bullet beside old Hangul: both convert.
    EXPECT_EQ(pua_display_text(utf8(U"\uF0A7\uE0BC")), utf8(U"\u25AA\u115F\u1161\u11AE"));
    // The table-only form leaves symbol codes alone.
    EXPECT_FALSE(convert_pua_table_only(utf8(U"\uF06C\uF0A7")));
}

TEST(PuaOldHangul, ConvertsOnlyWhatChangesWhereverItStands) {
    // Long Hangul texts (lead bytes up to 0xED) and damaged bytes pass
    // unchanged; a mapped character anywhere, even after bytes that do not
    // decode, is converted and everything around it kept byte for byte.
    std::string hangul;
    for (int i = 0; i < 200; ++i) hangul += "한글 ";
    EXPECT_FALSE(convert_pua_table_only(hangul));
    EXPECT_FALSE(convert_pua_old_hangul(hangul));
    EXPECT_FALSE(convert_pua_table_only("\xED\x9F\xBF \xC0\xAF \xEE"));
    EXPECT_FALSE(convert_pua_old_hangul("\xEF\xBF"));
    const std::string damaged = "\xC0\xEE\x80" + hangul;
    EXPECT_EQ(*convert_pua_table_only(damaged + utf8(U"\uE0BC")), damaged + utf8(U"\u115F\u1161\u11AE"));
    EXPECT_EQ(*convert_pua_old_hangul(hangul + utf8(U"\U000F081C") + "x"), hangul + "x");
}

}  // namespace
}  // namespace drel::text
