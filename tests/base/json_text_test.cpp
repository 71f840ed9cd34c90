/*
 * Holds append_json_string to an exact literal and to a round trip through nlohmann::json, on
 * short escapes and on long text appended to the same string.
 */
#include "base/json_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace drel::base {
namespace {

TEST(JsonText, StringLiterals) {
    using namespace std::string_literals;
    struct Case {
        std::string in;
        std::string out;
    };
    // The s suffix keeps the embedded NUL in the input; from a plain literal the string would end
    // at "nul".
    const Case cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {"a\"b", R"("a\"b")"},
        {"back\\slash", R"("back\\slash")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {"\x01\x1f"s, R"("\u0001\u001f")"},
        {"nul\0end"s, R"("nul\u0000end")"},
        {"\x7f", "\"\x7f\""},
        {"넓이 \"가\"", R"("넓이 \"가\"")"},
        {"\"\"\"", R"("\"\"\"")"},
    };
    for (const auto& c : cases) {
        // The bracket stands for text already in the buffer: it must survive the append, and
        // substr(1) drops it before parsing.
        std::string out = "[";
        append_json_string(out, c.in);
        EXPECT_EQ(out, "[" + c.out) << c.out;
        // The literal reads back as the same bytes.
        EXPECT_EQ(nlohmann::json::parse(out.substr(1)).get<std::string>(), c.in) << c.out;
    }
}

TEST(JsonText, LongStringsAppendInPlace) {
    // Every byte value, repeated past any small-buffer size, several times into one text.
    std::string all;
    // Values stop at 127, since bytes from 128 up in counting order are not valid UTF-8 and would
    // make the parser throw.
    for (int i = 0; i < 4096; ++i) all += static_cast<char>(i % 128);
    std::string out;
    for (int k = 0; k < 3; ++k) {
        if (k) out += ',';
        append_json_string(out, all);
    }
    const auto back = nlohmann::json::parse("[" + out + "]");
    ASSERT_EQ(back.size(), 3u);
    for (const auto& v : back) EXPECT_EQ(v.get<std::string>(), all);
}

}  // namespace
}  // namespace drel::base
