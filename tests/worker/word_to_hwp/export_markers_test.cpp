// The two export-marker payload readers: both forms of the envelope and of
// each record, exact keys, integer rules, story forms, trailing text, whole
// refusal, and nesting refused before anything is built.

#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "support/measure.h"
#include "worker/word_to_hwp/export_markers.h"

namespace mirn::word_to_hwp {
namespace {

using Json = nlohmann::json;

// Feeds JSON texts to the two marker readers and compares the records that come out, or just the
// fact of a refusal. Base texts for a measured box and a visual fallback are paired with the
// records they must give, and with_member swaps raw JSON into one member to make most variants.
// Accepted payloads are written again by object_form and read a second time, which ties the
// positional and short forms to the object form. The last test limits the time and allocation that
// hopeless nesting may cost. Whether a marker fits a document is not examined here.
Json story_json(const MarkerStory& s) {
    if (s.kind == MarkerStory::Kind::Body) return Json::object({{"body", nullptr}});
    return Json::object({{"part", s.part}});
}

// The object form of a read payload, members in another order than read.
std::string object_form(const ExportMarkers<MeasuredBox>& m) {
    Json items = Json::array();
    for (const auto& r : m.items)
        items.push_back({{"targetModelHash", r.target_model_hash}, {"heightPt", r.height_pt}, {"widthPt", r.width_pt},
                         {"textBoxId", r.text_box_id}, {"objectIndex", r.object_index}, {"path", r.path},
                         {"story", story_json(r.story)}});
    return Json{{"items", items}, {"version", m.version}}.dump();
}
// The overload for fallbacks; sorting puts imageSha256 first here.
std::string object_form(const ExportMarkers<VisualFallback>& m) {
    Json items = Json::array();
    for (const auto& r : m.items)
        items.push_back({{"sourceText", r.source_text}, {"imageSha256", r.image_sha256},
                         {"reasonCode", r.reason_code}, {"kind", r.kind}, {"objectIndex", r.object_index},
                         {"path", r.path}, {"story", story_json(r.story)}});
    return Json{{"items", items}, {"version", m.version}}.dump();
}

constexpr MarkerStory kBody{MarkerStory::Kind::Body, 0};
MarkerStory part(uint32_t id) { return {MarkerStory::Kind::Part, id}; }

// Base text for the box cases. It has to stay in step with kBoxRecord below, member for member;
// widthPt is written as the integer 12 and must read as 12.0.
const std::string kBox =
    R"({"story":{"part":2},"path":[0],"objectIndex":3,"textBoxId":7,"widthPt":12,"heightPt":34.5,"targetModelHash":"ab"})";
const MeasuredBox kBoxRecord{part(2), {0}, 3, 7, 12.0, 34.5, "ab"};

// The payload of one record with a member set to a raw JSON text.
std::string with_member(const std::string& record, std::string_view key, std::string_view value) {
    Json j = Json::parse(record);
    j[std::string(key)] = "@@";
    std::string text = j.dump();
    // Replaces the first match, so no other member of the record may have the value "@@".
    text.replace(text.find("\"@@\""), 4, value);
    return R"({"version":1,"items":[)" + text + "]}";
}
std::string box_with(std::string_view key, std::string_view value) { return with_member(kBox, key, value); }

// The accepted side: objects or positional arrays for envelope and record, in any mixture, with a
// story as a string or as an object with one member.
TEST(ExportMarkers, MeasuredBoxesAccepted) {
    struct Case {
        std::string text;
        ExportMarkers<MeasuredBox> want;
    };
    // Wraps a record in an envelope of version 1, the version that with_member writes.
    const auto one = [](MeasuredBox r) { return ExportMarkers<MeasuredBox>{1, {std::move(r)}}; };
    // A positional record lists its values in the order of kBoxRecord. The integer rows go up to
    // the top of their type, 4294967295 for 32 bits and 18446744073709551615 for 64. One more than
    // the latter is still a good widthPt, because that member is a double. The escaped surrogate
    // pair must come out as one four-byte UTF-8 character.
    const Case cases[] = {
        {R"({"version":1,"items":[]})", {1, {}}},
        {R"([1,[]])", {1, {}}},
        {R"({"items":[],"version":7})", {7, {}}},
        {R"({"version":1,"items":[)" + kBox + "]}", one(kBoxRecord)},
        // Members in any order; the record positional.
        {R"({"items":[{"heightPt":34.5,"targetModelHash":"ab","widthPt":12,"textBoxId":7,"path":[0],"objectIndex":3,"story":{"part":2}}],"version":1})",
         one(kBoxRecord)},
        {R"([1,[[{"part":2},[0],3,7,12,34.5,"ab"]]])", one(kBoxRecord)},
        {R"([1,[[{"part":2},[0],3,7,12,34.5,"ab"], )" + kBox + "]]", {1, {kBoxRecord, kBoxRecord}}},
        // Story forms.
        {box_with("story", R"("body")"), one({kBody, {0}, 3, 7, 12.0, 34.5, "ab"})},
        {box_with("story", R"({"body":null})"), one({kBody, {0}, 3, 7, 12.0, 34.5, "ab"})},
        {box_with("story", R"({"part":4294967295})"), one({part(4294967295u), {0}, 3, 7, 12.0, 34.5, "ab"})},
        // Floats take any number; paths of any length and values.
        {box_with("widthPt", "-3"), one({part(2), {0}, 3, 7, -3.0, 34.5, "ab"})},
        {box_with("widthPt", "1e3"), one({part(2), {0}, 3, 7, 1000.0, 34.5, "ab"})},
        {box_with("widthPt", "18446744073709551616"), one({part(2), {0}, 3, 7, 18446744073709551616.0, 34.5, "ab"})},
        {box_with("path", "[]"), one({part(2), {}, 3, 7, 12.0, 34.5, "ab"})},
        {box_with("path", "[1,4294967295]"), one({part(2), {1, 4294967295u}, 3, 7, 12.0, 34.5, "ab"})},
        {box_with("objectIndex", "18446744073709551615"), one({part(2), {0}, UINT64_MAX, 7, 12.0, 34.5, "ab"})},
        {box_with("textBoxId", "4294967295"), one({part(2), {0}, 3, 4294967295u, 12.0, 34.5, "ab"})},
        {box_with("targetModelHash", R"("\u00e9\ud83d\ude00\n")"),
         one({part(2), {0}, 3, 7, 12.0, 34.5, "\xC3\xA9\xF0\x9F\x98\x80\n"})},
        // White space around the envelope.
        {" \t\r\n{\"version\":1,\"items\":[]} \t\r\n", {1, {}}},
    };
    for (const Case& c : cases) {
        const auto got = read_measured_box_markers(c.text);
        // Fatal, since the comparison below dereferences the result.
        ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error();
        EXPECT_EQ(*got, c.want) << c.text;
        // Written again as objects, it reads the same.
        const auto again = read_measured_box_markers(object_form(*got));
        ASSERT_TRUE(again.has_value()) << object_form(*got) << ": " << again.error();
        // An exact comparison works for the doubles too: dump writes enough digits for the same
        // value to be read back.
        EXPECT_EQ(*again, *got) << object_form(*got);
    }
}

// The refused side, chiefly near misses of accepted texts: one wrong type, one key too many, one
// value past the range.
TEST(ExportMarkers, MeasuredBoxesRefused) {
    // For integers the spelling counts: 1.0, 1e0 and -0 are refused though their values are whole.
    // For doubles 1e400 is refused because it exceeds the largest finite value. Repeated keys are
    // written out by hand, as a Json object holds a key once. The text with a trailing NUL gives
    // its length, 25 for 24 characters and the NUL, since a plain C string would end before it. A
    // form feed is not JSON white space, so it counts as trailing text.
    const std::string cases[] = {
        // The envelope's version: integers only, in range.
        R"({"version":1.0,"items":[]})",
        R"({"version":-1,"items":[]})",
        R"({"version":-0,"items":[]})",
        R"({"version":4294967296,"items":[]})",
        R"({"version":1e0,"items":[]})",
        R"({"version":"1","items":[]})",
        R"({"version":null,"items":[]})",
        R"({"version":true,"items":[]})",
        // Exact keys: unknown, twice, missing, another case.
        R"({"version":1,"items":[],"extra":0})",
        R"({"version":1,"version":1,"items":[]})",
        R"({"version":1})",
        R"({"items":[]})",
        R"({"Version":1,"items":[]})",
        R"({})",
        R"({"version":1,"items":null})",
        R"({"version":1,"items":{}})",
        // Positional envelopes of other lengths.
        R"([1])",
        R"([1,[],0])",
        R"([])",
        // Records.
        box_with("extra", "0"),
        box_with("widthPt", "null"),
        box_with("widthPt", R"("12")"),
        box_with("widthPt", "1e400"),
        box_with("widthPt", "-1e400"),
        box_with("textBoxId", "4294967296"),
        box_with("textBoxId", "7.0"),
        box_with("objectIndex", "18446744073709551616"),
        box_with("objectIndex", "-0"),
        box_with("objectIndex", "1e2"),
        box_with("path", "null"),
        box_with("path", "5"),
        box_with("path", R"(["1"])"),
        box_with("path", "[1.0]"),
        box_with("path", "[-1]"),
        box_with("path", "[4294967296]"),
        box_with("path", "[[0]]"),
        box_with("targetModelHash", "null"),
        box_with("targetModelHash", "1"),
        R"({"version":1,"items":[{"story":"body","story":"body","path":[0],"objectIndex":3,"textBoxId":7,"widthPt":12,"heightPt":34.5,"targetModelHash":"ab"}]})",
        R"({"version":1,"items":[{"path":[0],"objectIndex":3,"textBoxId":7,"widthPt":12,"heightPt":34.5,"targetModelHash":"ab"}]})",
        R"([1,[[{"part":2},[0],3,7,12,34.5]]])",
        R"([1,[[{"part":2},[0],3,7,12,34.5,"ab",0]]])",
        R"([1,[[]]])",
        R"([1,[5]])",
        R"([1,["x"]])",
        // Story forms.
        box_with("story", R"("part")"),
        box_with("story", R"("Body")"),
        box_with("story", R"("other")"),
        box_with("story", R"({})"),
        box_with("story", R"({"body":1})"),
        box_with("story", R"({"body":{}})"),
        box_with("story", R"({"part":null})"),
        box_with("story", R"({"part":-1})"),
        box_with("story", R"({"part":2.0})"),
        box_with("story", R"({"part":4294967296})"),
        box_with("story", R"({"Part":2})"),
        box_with("story", R"({"part":2,"body":null})"),
        box_with("story", R"({"body":null,"body":null})"),
        box_with("story", R"(["body"])"),
        box_with("story", "null"),
        box_with("story", "2"),
        // A good record before a bad one: nothing is returned.
        R"({"version":1,"items":[)" + kBox + R"(,{"story":"body"}]})",
        // Trailing text, other top-level values, broken JSON.
        R"({"version":1,"items":[]}x)",
        R"({"version":1,"items":[]} {})",
        R"({"version":1,"items":[]},)",
        "{\"version\":1,\"items\":[]}\f",
        std::string("{\"version\":1,\"items\":[]}\0", 25),
        "\xEF\xBB\xBF{\"version\":1,\"items\":[]}",
        R"(/**/{"version":1,"items":[]})",
        "",
        " ",
        "1",
        "null",
        R"("body")",
        R"({"version":1,"items":[])",
        R"({"version":1,"items":[],})",
        // Text that is no UTF-8, and lone surrogates.
        box_with("targetModelHash", R"("\ud800")"),
        R"({"version":1,"items":[{"story":"body","path":[0],"objectIndex":3,"textBoxId":7,"widthPt":12,"heightPt":34.5,"targetModelHash":")"
        "\xFF\"}]}",
    };
    for (const std::string& text : cases) {
        const auto got = read_measured_box_markers(text);
        EXPECT_FALSE(got.has_value()) << text;
        if (!got) {
            // A refusal must also say something; an empty message would leave the caller without a
            // reason.
            EXPECT_FALSE(got.error().empty()) << text;
        }
    }
}

// The message names the level that failed: a bare 1 fails at the envelope, while 5 in the items
// array fails at the record, and there the two readers give different names.
TEST(ExportMarkers, RefusalsNameTheRecord) {
    EXPECT_NE(read_measured_box_markers("1").error().find("struct ExportMarkers"), std::string::npos);
    EXPECT_NE(read_measured_box_markers(R"([1,[5]])").error().find("struct MeasuredBox"), std::string::npos);
    EXPECT_NE(read_visual_fallback_markers(R"([1,[5]])").error().find("struct VisualFallback"), std::string::npos);
}

// Base text for the fallback cases, to be kept in step with kFallbackRecord. Its path has four
// numbers, and its story uses the short string form.
const std::string kFallback =
    R"({"story":"body","path":[1,0,0,2],"objectIndex":0,"kind":"wordart","reasonCode":"TARGET_UNREPRESENTABLE","imageSha256":"00ff","sourceText":"Title"})";
const VisualFallback kFallbackRecord{kBody, {1, 0, 0, 2}, 0, "wordart", "TARGET_UNREPRESENTABLE", "00ff", "Title"};

// with_member for the fallback record; unlike kBox, its story starts out as the body, so the row
// with part 9 has to set it.
std::string fallback_with(std::string_view key, std::string_view value) { return with_member(kFallback, key, value); }

// Runs the fallback reader through the same steps as the box reader, with fewer rows: both
// envelope forms, the story as an object, and values that are unusual but well formed.
TEST(ExportMarkers, VisualFallbacks) {
    const std::pair<std::string, ExportMarkers<VisualFallback>> accepted[] = {
        {R"({"version":1,"items":[)" + kFallback + "]}", {1, {kFallbackRecord}}},
        {R"([1,[["body",[1,0,0,2],0,"wordart","TARGET_UNREPRESENTABLE","00ff","Title"]]])", {1, {kFallbackRecord}}},
        {fallback_with("story", R"({"part":9})"),
         {1, {{part(9), {1, 0, 0, 2}, 0, "wordart", "TARGET_UNREPRESENTABLE", "00ff", "Title"}}}},
        // The reader checks shapes only: any kind, reason and text pass here.
        {fallback_with("kind", R"("chart")"), {1, {{kBody, {1, 0, 0, 2}, 0, "chart", "TARGET_UNREPRESENTABLE", "00ff", "Title"}}}},
        {fallback_with("sourceText", R"("")"), {1, {{kBody, {1, 0, 0, 2}, 0, "wordart", "TARGET_UNREPRESENTABLE", "00ff", ""}}}},
    };
    for (const auto& [text, want] : accepted) {
        const auto got = read_visual_fallback_markers(text);
        ASSERT_TRUE(got.has_value()) << text << ": " << got.error();
        EXPECT_EQ(*got, want) << text;
        const auto again = read_visual_fallback_markers(object_form(*got));
        ASSERT_TRUE(again.has_value()) << again.error();
        EXPECT_EQ(*again, *got);
    }
    // Adding widthPt makes a key that a fallback does not have, and the positional row is one
    // value short. Both show that a record needs exactly its own members.
    const std::string refused[] = {
        fallback_with("sourceText", "null"),
        fallback_with("kind", "1"),
        fallback_with("widthPt", "12"),
        R"([1,[["body",[1,0,0,2],0,"wordart","TARGET_UNREPRESENTABLE","00ff"]]])",
        // A measured box is no visual fallback, and the other way round.
        R"({"version":1,"items":[)" + kBox + "]}",
    };
    for (const std::string& text : refused) EXPECT_FALSE(read_visual_fallback_markers(text).has_value()) << text;
    // The other direction of the row above. Story, path and objectIndex are common to both kinds,
    // so the refusal has to come from the remaining members.
    EXPECT_FALSE(read_measured_box_markers(R"({"version":1,"items":[)" + kFallback + "]}").has_value());
}

// Nesting is refused at the first level the payload does not allow: a
// mebibyte of brackets costs a few events and no memory.
TEST(ExportMarkers, DeepNestingRefusedAtOnce) {
    // 2^20 levels. A reader that calls itself once per level, or stores something for each, would
    // show it at this depth.
    const size_t n = size_t{1} << 20;
    // The prefixes lead the nesting to different places: the top level, the items, a path, a story
    // and an unknown key. Path and story belong to both record kinds, so both readers get that
    // far. The last text opens 209,715 brackets and closes four times as many.
    const std::string cases[] = {
        std::string(n, '['),
        std::string(n, '{'),
        "[1,[" + std::string(n, '['),
        R"({"version":1,"items":[{"path":)" + std::string(n, '['),
        R"({"version":1,"items":[{"story":{"body":)" + std::string(n, '['),
        R"({"a":)" + std::string(n, '['),
        std::string(n / 5, '[') + std::string(n / 5 * 4, ']'),
    };
    for (const std::string& text : cases) {
        // Counting starts after the texts are built, so their own mebibyte is left out.
        mirn::testing::start_counting_allocations();
        // CPU time of this thread, not wall time, so that a busy machine does not fail the test.
        const auto start = mirn::testing::thread_cpu_now();
        // Results are kept in variables and checked after counting stops; an expectation in
        // between could add allocations of its own.
        const bool m = read_measured_box_markers(text).has_value();
        const bool v = read_visual_fallback_markers(text).has_value();
        const auto elapsed = mirn::testing::thread_cpu_now() - start;
        const size_t allocated = mirn::testing::stop_counting_allocations();
        EXPECT_FALSE(m);
        EXPECT_FALSE(v);
        // The 10 ms cover both reads together. The message shows the first 40 characters of the
        // text, as the whole would fill the log.
        EXPECT_LT(elapsed, std::chrono::milliseconds(10)) << text.substr(0, 40);
        // The bound is 65,536 for both readers together, a sixteenth of the 2^20 brackets, so even
        // one unit kept per bracket would exceed it.
        EXPECT_LT(allocated, size_t{64} << 10) << text.substr(0, 40);
    }
}

}  // namespace
}  // namespace mirn::word_to_hwp
