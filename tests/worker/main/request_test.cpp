/*
 * Checks how request bytes become an accepted request: parse_request turns text into a Request,
 * read_file_limited loads a bounded file, and validate_request judges the parsed request against
 * the input bytes. Parsing settles form and types, so a malformed text ends there with
 * INVALID_REQUEST. Validation then judges values, and the order of its checks decides which code a
 * request with several faults gets. One small input is shared, and RequestFields builds a
 * well-formed request around its digest. The tests alter one part of that request at a time and
 * mostly compare exact error codes.
 */
#include "worker/main/request.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "worker/worker_support.h"

namespace mirn::worker {
namespace {

using testing::bytes_of;
using testing::RequestFields;

std::expected<Request, std::string> parse(std::string_view text) { return parse_request(bytes_of(text)); }

// The digest of these bytes is what RequestFields{}.text(kInput) puts into sourceHash, so a
// request built from them validates as long as the same bytes are passed as input.
const std::vector<uint8_t> kInput = bytes_of("input");

TEST(ParseRequest, ObjectInAnyOrderAndArrayInDeclaredOrder) {
    const std::string hash = sha256_hex(kInput);
    // The keys stand in exactly the reverse of the order the array form below uses, with JSON
    // whitespace on both sides. The version is 2^32 - 1, the largest 32-bit value; the table of
    // refused forms has 4294967296, one more.
    auto object = parse(" \n{\"title\":\"T\",\"sourceHash\":\"" + hash +
                        "\",\"targetFormat\":\"docx\",\"sourceKind\":\"hwp-native\",\"sourceMode\":\"smart\","
                        "\"sourceProduct\":\"hwp\",\"operationId\":\"op\",\"version\":4294967295}\t\r\n");
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ(object->version, 4294967295u);
    EXPECT_EQ(object->title, "T");
    EXPECT_EQ(object->sourceHash, hash);
    auto array = parse("[4294967295,\"op\",\"hwp\",\"smart\",\"hwp-native\",\"docx\",\"" + hash + "\",\"T\"]");
    ASSERT_TRUE(array.has_value());
    // Comparing whole requests ties each array position to its key. If two positions were swapped
    // in the parser, the fields above could still look right while this comparison fails.
    EXPECT_EQ(*array, *object);
}

TEST(ParseRequest, RefusedForms) {
    const std::string good = RequestFields{}.text(kInput);
    const std::string head = R"({"version":1,"operationId":"op-1",)";
    // The cases below swap in another beginning and append the rest, so they rely on version and
    // operationId being written first, in this form. A change of key order in RequestFields stops
    // the test here rather than letting cases fail for the wrong reason.
    ASSERT_TRUE(good.starts_with(head));
    const std::string rest = good.substr(head.size());
    // The closing bracket is left off so that a case can continue the array, with a ninth element
    // or with a trailing comma.
    const std::string array = R"([1,"op-1","hwp","normal","hwp-native","docx","h","T")";
    // One error code covers all these forms, so the label is what tells a failing case apart. The
    // 100,000 open brackets also require that nesting is refused before it can exhaust the stack.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"only whitespace", "  "},
        {"a string", "\"x\""},
        {"a number", "1"},
        {"empty object", "{}"},
        {"missing key", R"({"version":1,)" + rest},
        {"unknown key", head + R"("comment":"x",)" + rest},
        {"repeated key", head + R"("operationId":"op-2",)" + rest},
        {"key in other case", R"({"Version":1,"operationId":"op-1",)" + rest},
        {"byte-order mark", "\xEF\xBB\xBF" + good},
        {"version 1.0", R"({"version":1.0,"operationId":"op-1",)" + rest},
        {"version 1e0", R"({"version":1e0,"operationId":"op-1",)" + rest},
        {"version string", R"({"version":"1","operationId":"op-1",)" + rest},
        {"version -1", R"({"version":-1,"operationId":"op-1",)" + rest},
        {"version 2^32", R"({"version":4294967296,"operationId":"op-1",)" + rest},
        {"version null", R"({"version":null,"operationId":"op-1",)" + rest},
        {"version true", R"({"version":true,"operationId":"op-1",)" + rest},
        {"number for a string", R"({"version":1,"operationId":1,)" + rest},
        {"seven elements", R"([1,"op-1","hwp","normal","hwp-native","docx","h"])"},
        {"nine elements", array + R"(,"x"])"},
        {"string first in the array", R"(["1","op-1","hwp","normal","hwp-native","docx","h","T"])"},
        {"second value", good + good},
        {"trailing comma", array + ",]"},
        {"comment", "/* c */" + good},
        {"nested object", head.substr(0, head.size() - 1) + R"(,"title":{}})"},
        {"nested array in the array", R"([1,"op-1","hwp","normal","hwp-native","docx","h",["T"]])"},
        {"deep nesting", std::string(100'000, '[')},
        // Every string may be echoed into a message, so each must be text.
        {"raw invalid UTF-8", head.substr(0, 26) + "\xFF\"," + rest},
        {"overlong encoding", head.substr(0, 26) + "\xC0\xAF\"," + rest},
        {"encoded surrogate", head.substr(0, 26) + "\xED\xA0\x80\"," + rest},
        {"lone high surrogate escape", head.substr(0, 26) + "\\ud800\"," + rest},
        {"lone low surrogate escape", head.substr(0, 26) + "\\udc00\"," + rest},
        {"high surrogate then letter", head.substr(0, 26) + "\\ud800x\"," + rest},
        {"surrogate escape in a key", R"({"version":1,"operationId":"op-1","\ud800":1,)" + rest},
    };
    ASSERT_EQ(head.substr(0, 26), R"({"version":1,"operationId")");
    for (const auto& [what, text] : cases) {
        const auto r = parse(text);
        // The error may be read only when there is no value, so this has to be an ASSERT. It ends
        // the test at the first form that is accepted by mistake.
        ASSERT_FALSE(r.has_value()) << what;
        EXPECT_EQ(r.error(), "INVALID_REQUEST") << what;
    }
}

TEST(ParseRequest, EscapesAndPairedSurrogatesAreText) {
    // In a raw string the escapes reach the parser undecoded. The pair d83d, de00 stands for
    // 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600, which is F0 9F 98 80 in UTF-8.
    const std::string head = R"({"version":1,"operationId":"op\ud83d\ude00\u0041\n",)";
    // The first 34 bytes are the version and operationId members with their commas, which the new
    // head replaces.
    const std::string rest = RequestFields{}.text(kInput).substr(34);
    auto r = parse(head + rest);
    ASSERT_TRUE(r.has_value());
    // The literal is split after \x80 because a hex escape takes in all hex digits that follow,
    // and the letter A is one.
    EXPECT_EQ(r->operationId, "op\xF0\x9F\x98\x80" "A\n");
}

TEST(ReadFileLimited, ReadsUpToTheLimit) {
    const auto dir = drel::testing::make_temp_dir("limited");
    testing::write_file(dir / "f", std::string(1000, 'a'));
    // The limit is inclusive: 1,000 bytes pass a limit of 1,000 and fail one of 999.
    EXPECT_EQ(read_file_limited((dir / "f").c_str(), 1000).value().size(), 1000u);
    EXPECT_EQ(read_file_limited((dir / "f").c_str(), 999).error(), "INPUT_LIMIT");
    EXPECT_EQ(read_file_limited((dir / "f").c_str(), 0).error(), "INPUT_LIMIT");
    testing::write_file(dir / "empty", std::string());
    // An empty file is read successfully even with limit 0. Refusing empty input is left to
    // validate_request, which answers INPUT_LIMIT.
    EXPECT_TRUE(read_file_limited((dir / "empty").c_str(), 0).value().empty());
    EXPECT_EQ(read_file_limited((dir / "missing").c_str(), 10).error(), "INPUT_UNAVAILABLE");
    EXPECT_EQ(read_file_limited(dir.c_str(), 10).error(), "INPUT_UNAVAILABLE");
    std::filesystem::remove_all(dir);
}

TEST(ReadFileLimited, OnlyRegularFilesAreRead) {
    // Opening does not wait for a FIFO's writer, and a FIFO or a device is
    // refused before anything is read from it.
    const auto dir = drel::testing::make_temp_dir("fifo");
    const auto fifo = dir / "input";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(read_file_limited(fifo.c_str(), 10).error(), "INPUT_UNAVAILABLE");
    EXPECT_EQ(read_file_limited("/dev/zero", kInputLimit).error(), "INPUT_UNAVAILABLE");
    // Through the program: no JSON line before the request is read, one
    // error message when the input is no file.
    testing::write_file(dir / "request.json", testing::RequestFields{}.text(testing::bytes_of("x")));
    auto r = testing::run_worker({"--request", fifo.string(), "--input", fifo.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    r = testing::run_worker({"--request", (dir / "request.json").string(), "--input", fifo.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\"code\":\"INPUT_UNAVAILABLE\""), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
}

TEST(ValidateRequest, ChecksInOrder) {
    struct Case {
        const char* what;
        // A plain function pointer takes lambdas without captures, so a case has to build its
        // values inside its own body.
        void (*change)(Request&);
        std::vector<uint8_t> input;
        const char* code;  // "" passes
    };
    const std::vector<uint8_t> empty;
    // Cases with two faults fix the order: a bad mode is reported before empty input, and a wrong
    // digest before an unsupported direction. Id and title lengths count bytes, with 128 and 4,096
    // still allowed. Control characters are judged as code points, so U+009F is refused and U+00A0
    // passes.
    const std::vector<Case> cases = {
        {"as made", [](Request&) {}, kInput, ""},
        {"version 0", [](Request& r) { r.version = 0; }, kInput, "INVALID_REQUEST"},
        {"version 2, everything else wrong too",
         [](Request& r) { r.version = 2, r.operationId.clear(), r.sourceMode = "x"; }, empty, "INVALID_REQUEST"},
        {"128-byte id", [](Request& r) { r.operationId = std::string(128, 'a'); }, kInput, ""},
        {"129-byte id", [](Request& r) { r.operationId = std::string(129, 'a'); }, kInput, "INVALID_REQUEST"},
        {"empty id", [](Request& r) { r.operationId.clear(); }, kInput, "INVALID_REQUEST"},
        {"tab in the id", [](Request& r) { r.operationId = "a\tb"; }, kInput, "INVALID_REQUEST"},
        {"NUL in the id", [](Request& r) { r.operationId = std::string("a\0b", 3); }, kInput, "INVALID_REQUEST"},
        {"DEL in the id", [](Request& r) { r.operationId = "a\x7F"; }, kInput, "INVALID_REQUEST"},
        {"U+0085 in the id", [](Request& r) { r.operationId = "a\xC2\x85"; }, kInput, "INVALID_REQUEST"},
        {"U+009F in the id", [](Request& r) { r.operationId = "a\xC2\x9F"; }, kInput, "INVALID_REQUEST"},
        {"U+00A0 in the id", [](Request& r) { r.operationId = "a\xC2\xA0"; }, kInput, ""},
        {"Korean id", [](Request& r) { r.operationId = "작업-1"; }, kInput, ""},
        {"4,096-byte title", [](Request& r) { r.title = std::string(4096, 't'); }, kInput, ""},
        {"4,097-byte title", [](Request& r) { r.title = std::string(4097, 't'); }, kInput, "INVALID_REQUEST"},
        {"empty title", [](Request& r) { r.title.clear(); }, kInput, ""},
        {"mode Smart before the input", [](Request& r) { r.sourceMode = "Smart"; }, empty, "INVALID_REQUEST"},
        {"mode smart", [](Request& r) { r.sourceMode = "smart"; }, kInput, ""},
        {"empty input with its digest", [](Request& r) { r.sourceHash = sha256_hex(std::string_view()); }, empty,
         "INPUT_LIMIT"},
        {"upper-case digest", [](Request& r) { for (char& c : r.sourceHash) c = static_cast<char>(toupper(c)); },
         kInput, "SOURCE_HASH_MISMATCH"},
        {"digest and a direction wrong", [](Request& r) { r.sourceHash = std::string(64, '0'), r.targetFormat = "pdf"; },
         kInput, "SOURCE_HASH_MISMATCH"},
        {"word smart-measured docx", [](Request& r) { r.sourceProduct = "word", r.sourceKind = "smart-measured"; },
         kInput, "UNSUPPORTED_DIRECTION"},
        {"hwp hwp-native hwpx", [](Request& r) { r.targetFormat = "hwpx"; }, kInput, "UNSUPPORTED_DIRECTION"},
        {"word word-native docx", [](Request& r) { r.sourceProduct = "word", r.sourceKind = "word-native"; }, kInput,
         "UNSUPPORTED_DIRECTION"},
        {"HWP in capitals", [](Request& r) { r.sourceProduct = "HWP"; }, kInput, "UNSUPPORTED_DIRECTION"},
        {"word word-native hwpx",
         [](Request& r) { r.sourceProduct = "word", r.sourceKind = "word-native", r.targetFormat = "hwpx"; }, kInput,
         ""},
        {"hwp smart-measured docx, normal", [](Request& r) { r.sourceKind = "smart-measured"; }, kInput, ""},
        {"hwp smart-measured docx, smart",
         [](Request& r) { r.sourceKind = "smart-measured", r.sourceMode = "smart"; }, kInput, ""},
    };
    for (const auto& c : cases) {
        // Parsing anew gives each case an unchanged request, so changes do not add up. Its
        // sourceHash belongs to kInput, which is why the case of empty input that should get past
        // the digest sets a new one.
        Request r = parse_request(bytes_of(RequestFields{}.text(kInput))).value();
        c.change(r);
        const auto v = validate_request(r, c.input);
        if (*c.code == '\0') {
            EXPECT_TRUE(v.has_value()) << c.what << ": " << (v ? "" : v.error());
        } else {
            ASSERT_FALSE(v.has_value()) << c.what;
            EXPECT_EQ(v.error(), c.code) << c.what;
        }
    }
}

}  // namespace
}  // namespace mirn::worker
