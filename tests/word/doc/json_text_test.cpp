// Compact text of the value tree: float layout, integers, strings, key order.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "word/doc/json.h"

using namespace tressel::doc;

// Holds the serializer to exact bytes: json_sha256_hex of an empty object must equal the SHA-256
// of its compact text, so a change in that text would change the digest too. Values come from the
// json_* helpers or from Json literals, pass through to_json_text and are compared with fixed
// strings. Numbers, string escapes and containers are tested apart, and no state passes between
// the tests.
TEST(JsonText, FloatLayout) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {
        {12.0, "12.0"},
        {1000000.0, "1000000.0"},
        {12.5, "12.5"},
        {0.001234, "0.001234"},
        {0.00001, "0.00001"},
        {1e-6, "1e-6"},
        {1e16, "1e16"},
        {1e15, "1000000000000000.0"},
        {1.5e-7, "1.5e-7"},
        {1.2345678901234568e17, "1.2345678901234568e17"},
        {1234567890123456.7, "1234567890123456.8"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-12.5, "-12.5"},
        {-1e-7, "-1e-7"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {0.1, "0.1"},
        {3.0, "3.0"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        std::string s;
        // The appending writer and the value tree must agree, so each number takes both routes.
        // Input 1234567890123456.7 prints with .8 because doubles of that size lie 0.25 apart: the
        // stored value ends in .75, and one decimal is enough to read it back.
        append_json_f64(s, c.v);
        EXPECT_EQ(s, c.text) << c.text;
        EXPECT_EQ(to_json_text(json_f64(c.v)), c.text) << c.text;
    }
    // The float is widened to double before printing, so its rounding error shows instead of a
    // plain 0.1.
    EXPECT_EQ(to_json_text(json_f32(0.1f)), "0.10000000149011612");
    EXPECT_EQ(to_json_text(json_f32(std::nanf(""))), "null");
    EXPECT_TRUE(json_f32(-std::numeric_limits<float>::infinity()).is_null());
}

TEST(JsonText, IntegersKeepTheirKind) {
    // Signed input that is zero or positive takes the unsigned kind; only negative values stay
    // signed.
    EXPECT_TRUE(json_i64(5).is_number_unsigned());
    EXPECT_TRUE(json_i64(0).is_number_unsigned());
    EXPECT_TRUE(json_i64(-5).is_number_integer() && !json_i64(-5).is_number_unsigned());
    EXPECT_EQ(to_json_text(json_i64(-5)), "-5");
    EXPECT_EQ(to_json_text(json_i64(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(to_json_text(json_u64(UINT64_MAX)), "18446744073709551615");
    // 3 and 3.0 stay apart.
    EXPECT_EQ(to_json_text(Json::array({json_u64(3), json_f64(3.0)})), "[3,3.0]");
}

TEST(JsonText, StringEscapes) {
    Json s = std::string("a\"b\\c/\b\f\n\r\t\x01\x1f\x7f") + "\xc3\xa9" + "\xe2\x98\x92";
    EXPECT_EQ(to_json_text(s), "\"a\\\"b\\\\c/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\xc3\xa9\xe2\x98\x92\"");
}

TEST(JsonText, ObjectKeysInByteOrderAndReplaced) {
    Json o = Json::object();
    o["b"] = 1u;
    o["_"] = 2u;
    o["Z"] = 3u;
    o["a"] = 4u;
    o["\xc3\xa9"] = 5u;
    o["aa"] = 6u;
    o["b"] = 7u;  // replaces
    // Order follows the raw bytes, not the alphabet: Z is 0x5a, _ is 0x5f, a is 0x61, and the
    // UTF-8 lead byte 0xc3 comes last.
    EXPECT_EQ(to_json_text(o), "{\"Z\":3,\"_\":2,\"a\":4,\"aa\":6,\"b\":7,\"\xc3\xa9\":5}");
    EXPECT_EQ(to_json_text(Json::object()), "{}");
    EXPECT_EQ(to_json_text(Json::array()), "[]");
    EXPECT_EQ(to_json_text(Json::array({nullptr, true, false})), "[null,true,false]");
}

TEST(JsonText, Sha256MatchesKnownDigests) {
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(json_sha256_hex(Json::object()), sha256_hex("{}"));
}
