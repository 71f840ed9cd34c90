// Review-entry filters and the text helpers of the document core.
#include <gtest/gtest.h>

#include "document_core/error.h"
#include "document_core/text_utils.h"
#include "model/document.h"

namespace drel::core {
namespace {

// Exact results of the entry filters, JSON escaping, previews, UTF-16 positions, debug quoting and
// error messages. The filters work in place, so their test builds a list with entries_named,
// filters it and reads the names left, in order, through names_of.
std::vector<std::string> names_of(const std::vector<model::DocumentExtraEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
}

std::vector<model::DocumentExtraEntry> entries_named(std::initializer_list<const char*> names) {
    std::vector<model::DocumentExtraEntry> entries;
    // size() is read before the push, so an entry's single byte is its index in the list: 0, 1, 2
    // and so on.
    for (const char* n : names) entries.push_back({n, {uint8_t(entries.size())}});
    return entries;
}

TEST(TextUtils, ReviewEntryFilters) {
    auto all = entries_named({"__drel_review_report", "x", "__drel_review_", "__drel_revie"});
    remove_review_entries(all);
    EXPECT_EQ(names_of(all), (std::vector<std::string>{"x", "__drel_revie"}));
    // Byte 3 marks the fourth entry, so the bytes stay with their name when earlier entries go.
    EXPECT_EQ(all[1].bytes, (std::vector<uint8_t>{3}));

    // This filter matches the whole name: both exact copies go, while baseline2 stays, which a
    // prefix match would remove.
    auto base = entries_named({"__drel_review_baseline", "a", "__drel_review_baseline2", "__drel_review_original",
                               "__drel_review_baseline"});
    remove_review_baseline_entries(base);
    EXPECT_EQ(names_of(base), (std::vector<std::string>{"a", "__drel_review_baseline2", "__drel_review_original"}));
}

TEST(TextUtils, EscapeJsonQuotes) {
    EXPECT_EQ(escape_json_quotes("a\"\\"), "a\\\"\\\\");
    EXPECT_EQ(escape_json_quotes("x\ny\x01"), "x\ny\x01");
}

TEST(TextUtils, EscapeJsonTextDropsOtherControls) {
    // The literal is split because \x01b would be read as one hex escape.
    EXPECT_EQ(escape_json_text("a\x01" "b"), "ab");
    EXPECT_EQ(escape_json_text("\t\n\r\"\\"), "\\t\\n\\r\\\"\\\\");
    EXPECT_EQ(quote_font_names({"함초롬돋움", "A\"B"}),
              (std::vector<std::string>{"\"함초롬돋움\"", "\"A\\\"B\""}));
}

TEST(TextUtils, TextPreviewSkipsControls) {
    EXPECT_EQ(text_preview("\nabc", 2), "ab");
    EXPECT_EQ(text_preview("가\t나다", 2), "가나");
    EXPECT_EQ(text_preview("a", 5), "a");
}

TEST(TextUtils, Utf16Positions) {
    uint32_t running = 0;
    // The tab advances 8 units, a 1, the emoji 2 as a surrogate pair and b 1: starts 0, 8, 9, 11,
    // end 12.
    EXPECT_EQ(utf16_positions("\ta\U0001F600b", running), (std::vector<uint32_t>{0, 8, 9, 11}));
    EXPECT_EQ(running, 12u);
}

TEST(TextUtils, DebugQuoted) {
    EXPECT_EQ(debug_quoted("a\"b\\c\td\x01"), "\"a\\\"b\\\\c\\td\\u{1}\"");
    EXPECT_EQ(debug_quoted("한글"), "\"한글\"");
    // Only the delimiter in use is escaped: the single quote here, the double quote in strings.
    EXPECT_EQ(debug_quoted_char(U'\''), "'\\''");
    EXPECT_EQ(debug_quoted_char(U'"'), "'\"'");
    EXPECT_EQ(first_chars("가나다", 2), "가나");
}

TEST(DocumentCoreError, DisplayAndDebugTexts) {
    EXPECT_EQ(to_string({DocumentCoreError::InvalidFile{"x"}}), "유효하지 않은 파일: x");
    EXPECT_EQ(to_string({DocumentCoreError::PageOutOfRange{7}}), "페이지 7 을(를) 찾을 수 없습니다");
    EXPECT_EQ(to_string({DocumentCoreError::RenderError{"r"}}), "렌더링 오류: r");
    EXPECT_EQ(to_string({DocumentCoreError::InvalidField{"f"}}), "필드 오류: f");
    EXPECT_EQ(debug_string({DocumentCoreError::RenderError{"a\"b"}}), "RenderError(\"a\\\"b\")");
    EXPECT_EQ(debug_string({DocumentCoreError::PageOutOfRange{3}}), "PageOutOfRange(3)");
}

}  // namespace
}  // namespace drel::core
