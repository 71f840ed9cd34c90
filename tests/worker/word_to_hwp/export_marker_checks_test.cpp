// The export markers checked against the document: locations, targets,
// measured frames and their hash, fallback pictures.

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "word/doc/serialize.h"
#include "worker/main/fidelity_report.h"
#include "worker/word_to_hwp/export_markers.h"
#include "worker/word_to_hwp/mappers.h"

namespace mirn::word_to_hwp {
namespace {

using worker::ReportItem;
using Json = nlohmann::json;

// Checks that export markers, JSON payloads stored in custom document properties, are compared
// with the document they describe before they are believed. One base document holds a text box and
// a picture; measured and fallback build payloads that match it, and a test then edits the
// payload, the document or both. The order matters: the payload takes its hashes from the document
// as it stands at that moment, so a change made afterwards leaves the marker stale. The result is
// read from both the status and the report, since a refusal can leave a blocked item behind.
constexpr uint32_t kBoxStory = 7;

// A PNG header of the given pixel size (enough for the checks).
std::vector<uint8_t> png(uint32_t w, uint32_t h) {
    // The 8-byte signature, then the length 13 and the name of the IHDR chunk.
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Width and height follow as big-endian 32-bit numbers: 144 becomes 00 00 00 90.
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    // Pads to 33 bytes, the end of the IHDR chunk: 8 signature, 4 length, 4 name, 13 data, 4
    // checksum. The checksum stays zero and no pixel data follows.
    b.resize(33, 0);
    return b;
}

// Body paragraph 0: a text box shape of 72 × 36 pt showing story 7, then a
// 72 × 36 pt picture of "WordArt" whose media is a 144 × 72 PNG.
doc::WordDocument marked_document() {
    doc::WordDocument word = doc::new_word_document();
    // The text is U+FFFC twice, one placeholder for each object pushed below. The push order fixes
    // the object indexes: 0 is the box, 1 the picture.
    doc::Paragraph p = doc::paragraph_from_text("\xEF\xBF\xBC\xEF\xBF\xBC", {});
    doc::obj::Shape box;
    box.kind = doc::ShapeKind::TextBox;
    box.w = 72;
    box.h = 36;
    box.story = kBoxStory;
    p.objects.push_back({box});
    doc::obj::Image image;
    image.media = "word/media/image1.png";
    image.w = 72;
    image.h = 36;
    image.alt = "WordArt";
    p.objects.push_back({image});
    // Empties the new document's body first, so that the paragraph is block 0 and the path [0] in
    // the payloads finds it.
    word.body.clear();
    word.body.push_back(doc::make_block(std::move(p)));
    doc::StoryPart story;
    story.kind = doc::StoryKind::TextBox;
    story.blocks.push_back(doc::make_block(doc::paragraph_from_text("inside", {})));
    word.parts[kBoxStory] = std::move(story);
    // The bytes are shared and const, so a test that wants another image replaces the pointer
    // instead of editing them.
    word.media["word/media/image1.png"] = std::make_shared<const std::vector<uint8_t>>(png(144, 72));
    return word;
}

// Hashes the box object together with its story, so a change to either one shows. It needs the box
// at index 0 and story 7 in place; at throws once the story is gone, so the hash has to be taken
// before a test clears the parts.
std::string box_hash(const doc::WordDocument& word) {
    const auto* para = doc::paragraph_at_position(word, doc::StoryId::body(), std::vector<uint32_t>{0});
    return doc::text_box_marker_hash(para->objects[0], word.parts.at(kBoxStory));
}

// A payload that agrees with the document. The edit runs after the hash is filled in, so changing
// widthPt, say, leaves the hash valid and tests the geometry check by itself.
Json measured(const doc::WordDocument& word, std::function<void(Json&)> edit = {}) {
    Json item = {{"story", "body"},    {"path", {0}},        {"objectIndex", 0},
                 {"textBoxId", kBoxStory}, {"widthPt", 72.0}, {"heightPt", 36.0},
                 {"targetModelHash", box_hash(word)}};
    if (edit) edit(item);
    // The braces around item make a JSON array of one element, as {0} does for the path: a braced
    // list becomes an object only if its elements are all pairs that start with a string.
    return {{"version", 1}, {"items", {item}}};
}

// The counterpart for the picture, object 1. The digest covers the media bytes present now, and
// sourceText repeats the picture's alt text; both are compared later. It needs the image to be in
// the media map.
Json fallback(const doc::WordDocument& word, std::function<void(Json&)> edit = {}) {
    Json item = {{"story", "body"},
                 {"path", {0}},
                 {"objectIndex", 1},
                 {"kind", "wordart"},
                 {"reasonCode", "TARGET_UNREPRESENTABLE"},
                 {"imageSha256", worker::sha256_hex(std::span<const uint8_t>(*word.media.at("word/media/image1.png")))},
                 {"sourceText", "WordArt"}};
    if (edit) edit(item);
    return {{"version", 1}, {"items", {item}}};
}

// Keeps the report beside the status, because items recorded before a refusal must still be
// readable.
struct Outcome {
    Status status;
    worker::ExportReport report;
};

Outcome apply(const doc::WordDocument& word) {
    Outcome o;
    o.status = apply_export_markers(word, o.report);
    return o;
}

// The key is the one that report items carry, with the path written as a list with ", " between
// its numbers.
TEST(MarkerLocationKey, Cases) {
    const MarkerStory body{}, part{MarkerStory::Kind::Part, 12};
    EXPECT_EQ(marker_location_key(body, std::vector<uint32_t>{3}, 0).value(), "body:[3]:o0");
    EXPECT_EQ(marker_location_key(part, std::vector<uint32_t>{0, 1, 2, 0}, 4).value(), "part12:[0, 1, 2, 0]:o4");
    // Accepted lengths follow 1 + 3k: 1, 4 and 73 = 1 + 3 x 24. The refused 2 and 3 break the
    // pattern, 0 is empty, and 76 = 1 + 3 x 25 fits the pattern but is too long. The vectors hold
    // n zeros, so length alone decides.
    for (size_t n : {1u, 4u, 73u}) EXPECT_TRUE(marker_location_key(body, std::vector<uint32_t>(n), 0)) << n;
    for (size_t n : {0u, 2u, 3u, 76u})
        EXPECT_EQ(marker_location_key(body, std::vector<uint32_t>(n), 0).error(), "INVALID_EXPORT_MARKER_LOCATION")
            << n;
    // 100,000 is the last object index accepted.
    EXPECT_TRUE(marker_location_key(body, std::vector<uint32_t>{0}, 100'000));
    EXPECT_EQ(marker_location_key(body, std::vector<uint32_t>{0}, 100'001).error(), "INVALID_EXPORT_MARKER_LOCATION");
}

// Without markers there is nothing to verify, so no integrity check may be reported as passed.
TEST(ApplyExportMarkers, NoMarkers) {
    const Outcome o = apply(marked_document());
    EXPECT_TRUE(o.status.has_value());
    EXPECT_TRUE(o.report.items.empty());
    EXPECT_TRUE(o.report.checks.empty());
}

TEST(ApplyExportMarkers, VerifiedMarkers) {
    doc::WordDocument word = marked_document();
    // The payload is computed from the word document before the property is added; the hash covers
    // the box and its story, not the properties.
    word.custom_properties.push_back({"MirnExportMeasuredTextBoxesV1", "lpwstr", measured(word).dump()});
    word.custom_properties.push_back({"MirnExportVisualFallbacksV1", "lpwstr", fallback(word).dump()});
    const Outcome o = apply(word);
    ASSERT_TRUE(o.status.has_value()) << o.status.error();
    EXPECT_EQ(o.report.items,
              (std::vector<ReportItem>{
                  {"body:[0]:o0", "text-box", "native-decomposed", "TEXTBOX_AUTOFIT_RESOLVED_TO_MEASURED_FRAME"},
                  {"body:[0]:o1", "wordart", "visual-fallback", "TARGET_UNREPRESENTABLE"}}));
    // Two markers of different kinds still give a single check for the whole step.
    ASSERT_EQ(o.report.checks.size(), 1u);
    EXPECT_EQ(o.report.checks[0].name, "export-preprocessing-integrity");
    EXPECT_TRUE(o.report.checks[0].passed);
}

// In each row one thing is wrong, or just within tolerance, so that the code returned tells which
// check stopped it.
TEST(ApplyExportMarkers, Refusals) {
    struct Case {
        const char* name;
        std::function<void(doc::WordDocument&)> set;
        // Empty means that the markers must pass.
        std::string failure;
        std::optional<ReportItem> item;  // the blocked item, when one is recorded
    };
    auto blocked = [](std::string key, std::string kind, std::string reason) {
        return ReportItem{std::move(key), std::move(kind), "blocked", std::move(reason)};
    };
    // Makes a setup step in a fixed order: payload from the unchanged document, then the change,
    // then the property. With the change first, the payload would describe the changed document
    // and nothing would be stale. The closure captures by copy because it outlives both
    // parameters.
    auto measure = [](std::function<void(Json&)> edit, std::function<void(doc::WordDocument&)> change = {}) {
        return [=](doc::WordDocument& d) {
            const Json payload = measured(d, edit);
            if (change) change(d);
            d.custom_properties.push_back({"MirnExportMeasuredTextBoxesV1", "lpwstr", payload.dump()});
        };
    };
    // The same order for the picture's marker. Called with an empty edit and no change, it adds a
    // matching payload for whatever the document holds at that time, which the image rows use.
    auto fall = [](std::function<void(Json&)> edit, std::function<void(doc::WordDocument&)> change = {}) {
        return [=](doc::WordDocument& d) {
            const Json payload = fallback(d, edit);
            if (change) change(d);
            d.custom_properties.push_back({"MirnExportVisualFallbacksV1", "lpwstr", payload.dump()});
        };
    };
    // Returns a reference into the document, so that rows can edit the box in place; get throws if
    // object 0 is not a shape.
    auto box = [](doc::WordDocument& d) -> doc::obj::Shape& {
        auto& p = std::get<doc::Paragraph>(d.body[0]->v);
        return std::get<doc::obj::Shape>(p.objects[0].v);
    };
    auto picture = [](doc::WordDocument& d) -> doc::obj::Image& {
        auto& p = std::get<doc::Paragraph>(d.body[0]->v);
        return std::get<doc::obj::Image>(p.objects[1].v);
    };
    const std::string mm = "MEASURED_TEXTBOX_GEOMETRY_MISMATCH", vf = "VISUAL_FALLBACK_INTEGRITY_MISMATCH";
    // Rows with nullopt compare the bare code and leave the report's items unexamined. The width
    // rows bracket the tolerance: 0.0009 pt off passes, 0.002 pt off does not.
    const Case cases[] = {
        {"repeated property",
         [](auto& d) {
             // Two properties of one name are refused before a location is known, so the blocked
             // item carries the property name as its key.
             d.custom_properties.push_back({"MirnExportVisualFallbacksV1", "lpwstr", "{}"});
             d.custom_properties.push_back({"MirnExportVisualFallbacksV1", "lpwstr", "{}"});
         },
         "INVALID_EXPORT_MARKER", blocked("MirnExportVisualFallbacksV1", "export-preprocessing", "INVALID_EXPORT_MARKER")},
        {"wrong value type", [](auto& d) { d.custom_properties.push_back({"MirnExportMeasuredTextBoxesV1", "i4", "1"}); },
         "INVALID_EXPORT_MARKER",
         blocked("MirnExportMeasuredTextBoxesV1", "export-preprocessing", "INVALID_EXPORT_MARKER")},
        {"version 2",
         [](auto& d) {
             Json j = measured(d);
             // The payload reader takes any version in range; export_markers_test.cpp reads a 7.
             // Version 2 is therefore turned down by the step that applies the markers.
             j["version"] = 2;
             d.custom_properties.push_back({"MirnExportMeasuredTextBoxesV1", "lpwstr", j.dump()});
         },
         "INVALID_MEASURED_TEXTBOX_MARKER", std::nullopt},
        {"1,025 items",
         [](auto& d) {
             Json j = fallback(d);
             Json items = Json::array();
             // All 1,025 copies share one location, yet the expected code is not the duplicate
             // one: the count is checked first.
             for (int i = 0; i < 1'025; ++i) items.push_back(j["items"][0]);
             j["items"] = items;
             d.custom_properties.push_back({"MirnExportVisualFallbacksV1", "lpwstr", j.dump()});
         },
         "INVALID_VISUAL_FALLBACK_MARKER", std::nullopt},
        {"path of 2", measure([](Json& i) { i["path"] = {0, 0}; }), "INVALID_EXPORT_MARKER_LOCATION", std::nullopt},
        {"same location twice",
         [](auto& d) {
             Json j = fallback(d);
             j["items"].push_back(j["items"][0]);
             d.custom_properties.push_back({"MirnExportVisualFallbacksV1", "lpwstr", j.dump()});
         },
         "DUPLICATE_EXPORT_MARKER", std::nullopt},
        {"measured box and fallback at one place",
         [](auto& d) {
             // Both payloads name object 0. Locations are compared across the two properties, and
             // the clash is reported ahead of the fallback's wrong target.
             d.custom_properties.push_back({"MirnExportMeasuredTextBoxesV1", "lpwstr", measured(d).dump()});
             d.custom_properties.push_back(
                 {"MirnExportVisualFallbacksV1", "lpwstr", fallback(d, [](Json& i) { i["objectIndex"] = 0; }).dump()});
         },
         "DUPLICATE_EXPORT_MARKER", std::nullopt},
        {"no such object", measure([](Json& i) { i["objectIndex"] = 2; }), "EXPORT_MARKER_TARGET_NOT_FOUND",
         std::nullopt},
        {"no such story", measure([](Json& i) { i["story"] = {{"part", 99}}; }), "EXPORT_MARKER_TARGET_NOT_FOUND",
         std::nullopt},
        {"box marker on the picture", measure([](Json& i) { i["objectIndex"] = 1; }), "MEASURED_TEXTBOX_TARGET_MISMATCH",
         blocked("body:[0]:o1", "text-box", "MEASURED_TEXTBOX_TARGET_MISMATCH")},
        {"story gone", measure({}, [](auto& d) { d.parts.clear(); }), "MISSING_MEASURED_TEXTBOX_STORY", std::nullopt},
        {"width 0.0009 pt off passes", measure([](Json& i) { i["widthPt"] = 72.0009; }), "", std::nullopt},
        {"width 0.002 pt off", measure([](Json& i) { i["widthPt"] = 72.002; }), mm, blocked("body:[0]:o0", "text-box", mm)},
        {"auto-fit on", measure({}, [](auto& d) { d.parts[kBoxStory].body.auto_fit = true; }), mm,
         blocked("body:[0]:o0", "text-box", mm)},
        {"linked story", measure({}, [](auto& d) { d.parts[kBoxStory].body.next = 8; }), mm,
         blocked("body:[0]:o0", "text-box", mm)},
        {"other story id", measure([](Json& i) { i["textBoxId"] = 8; }), mm, blocked("body:[0]:o0", "text-box", mm)},
        {"edited text box",
         measure({},
                 [](auto& d) {
                     // The frame's size is untouched, so the geometry agrees and just the hash can
                     // reveal the new text.
                     d.parts[kBoxStory].blocks[0] = doc::make_block(doc::paragraph_from_text("changed", {}));
                 }),
         "MEASURED_TEXTBOX_HASH_MISMATCH", blocked("body:[0]:o0", "text-box", "MEASURED_TEXTBOX_HASH_MISMATCH")},
        {"moved text box", measure({}, [&](auto& d) { box(d).float_ = {}; box(d).stroke_width = 1; }),
         "MEASURED_TEXTBOX_HASH_MISMATCH", blocked("body:[0]:o0", "text-box", "MEASURED_TEXTBOX_HASH_MISMATCH")},
        {"fallback on the text box", fall([](Json& i) { i["objectIndex"] = 0; }), "VISUAL_FALLBACK_TARGET_MISMATCH",
         blocked("body:[0]:o0", "wordart", "VISUAL_FALLBACK_TARGET_MISMATCH")},
        {"media missing", fall({}, [](auto& d) { d.media.clear(); }), "MISSING_VISUAL_FALLBACK_IMAGE", std::nullopt},
        {"other kind", fall([](Json& i) { i["kind"] = "chart"; }), vf, blocked("body:[0]:o1", "wordart", vf)},
        {"text differs from alt", fall([](Json& i) { i["sourceText"] = "Other"; }), vf,
         blocked("body:[0]:o1", "wordart", vf)},
        {"cropped", fall({}, [&](auto& d) { picture(d).crop[0] = 0.1f; }), vf, blocked("body:[0]:o1", "wordart", vf)},
        {"JPEG",
         [&](auto& d) {
             const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0};
             // The media is replaced before fall computes its digest, so the digest matches and
             // the refusal comes from the bytes not being a PNG.
             d.media["word/media/image1.png"] = std::make_shared<const std::vector<uint8_t>>(jpeg);
             fall({})(d);
         },
         vf, blocked("body:[0]:o1", "wordart", vf)},
        {"PNG 145 x 73 passes",
         [&](auto& d) {
             // At two pixels per point the frame of 72 x 36 pt calls for 144 x 72. One pixel more
             // on both sides still passes, while the next row, two pixels wider, is refused
             // although its digest matches.
             d.media["word/media/image1.png"] = std::make_shared<const std::vector<uint8_t>>(png(145, 73));
             fall({})(d);
         },
         "", std::nullopt},
        {"PNG 146 x 72",
         [&](auto& d) {
             d.media["word/media/image1.png"] = std::make_shared<const std::vector<uint8_t>>(png(146, 72));
             fall({})(d);
         },
         vf, blocked("body:[0]:o1", "wordart", vf)},
        {"image changed", fall({}, [&](auto& d) {
             // Changed after the payload was made: the recorded digest still belongs to the 144 x
             // 72 bytes.
             d.media["word/media/image1.png"] = std::make_shared<const std::vector<uint8_t>>(png(144, 71));
         }),
         vf, blocked("body:[0]:o1", "wordart", vf)},
    };
    for (const Case& c : cases) {
        // A fresh document for each row, since the setup steps modify it.
        doc::WordDocument word = marked_document();
        c.set(word);
        const Outcome o = apply(word);
        if (c.failure.empty()) {
            EXPECT_TRUE(o.status.has_value()) << c.name << ": " << (o.status ? "" : o.status.error());
            continue;
        }
        // Fatal, because error() on the next line needs a failed status; it also ends the loop, so
        // later rows do not run.
        ASSERT_FALSE(o.status.has_value()) << c.name;
        // The prefix belongs to refusals for which a blocked item is expected; the others return
        // the bare code.
        EXPECT_EQ(o.status.error(), (c.item ? "EXPORT_MAPPER_GAP:" : "") + c.failure) << c.name;
        if (c.item) {
            ASSERT_FALSE(o.report.items.empty()) << c.name;
            // Compares the last item, the place where the refusal is recorded.
            EXPECT_EQ(o.report.items.back(), *c.item) << c.name;
        }
        EXPECT_TRUE(o.report.checks.empty()) << c.name;
    }
}

// Sixteen images make 32,000,000 bytes and stay below the limit; the seventeenth brings the sum to
// 34,000,000.
TEST(ApplyExportMarkers, FallbackImagesTotal) {
    // Seventeen fallbacks of 2,000,000 bytes each: the seventeenth passes
    // 33,554,432 bytes in all.
    doc::WordDocument word = doc::new_word_document();
    word.body.clear();
    doc::Paragraph p;
    std::vector<uint8_t> big = png(144, 72);
    big.resize(2'000'000, 0);
    // One buffer serves all the pictures, which keeps the test small in memory. The total still
    // has to count it once per fallback, or the limit would never be reached.
    const auto media = std::make_shared<const std::vector<uint8_t>>(big);
    Json items = Json::array();
    for (int i = 0; i < 17; ++i) {
        doc::obj::Image image;
        image.media = "word/media/i" + std::to_string(i) + ".png";
        image.w = 72;
        image.h = 36;
        image.alt = "A";
        word.media[image.media] = media;
        p.objects.push_back({image});
        // Adds one placeholder character per picture, so that text and objects stay in step.
        p.text += "\xEF\xBF\xBC";
        items.push_back({{"story", "body"}, {"path", {0}}, {"objectIndex", i}, {"kind", "wordart"},
                         {"reasonCode", "TARGET_UNREPRESENTABLE"},
                         {"imageSha256", worker::sha256_hex(std::span<const uint8_t>(big))}, {"sourceText", "A"}});
    }
    word.body.push_back(doc::make_block(std::move(p)));
    word.custom_properties.push_back(
        {"MirnExportVisualFallbacksV1", "lpwstr", Json{{"version", 1}, {"items", items}}.dump()});
    const Outcome o = apply(word);
    ASSERT_FALSE(o.status.has_value());
    // Sixteen items for the fallbacks that passed plus the blocked one: earlier results stay in
    // the report after the refusal.
    EXPECT_EQ(o.report.items.size(), 17u);
    EXPECT_EQ(o.report.items.back(),
              (ReportItem{"body:[0]:o16", "wordart", "blocked", "VISUAL_FALLBACK_INTEGRITY_MISMATCH"}));
}

}  // namespace
}  // namespace mirn::word_to_hwp
