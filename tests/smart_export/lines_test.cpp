// Browser line breaks, text-box line freezing and the small queries of the
// page builders.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "smart_export/builders.h"
#include "smart_export/lines.h"
#include "smart_export/objects.h"
#include "smart_export/smart_export_fixture.h"

namespace drel::smart_export {
namespace {

using testing::Fixture;
using testing::paragraph_block;
using testing::text_run;

// The string "\n" stands for a break run; other strings become ordinary text runs. runs_of({"ab",
// "\n", "cd"}) therefore gives three runs, the middle one holding just the "break" key.
Json runs_of(std::initializer_list<std::string> texts) {
    Json runs = Json::array();
    for (const auto& t : texts) runs.push_back(t == "\n" ? Json{{"break", true}} : text_run(t));
    return runs;
}

struct Applied {
    Result<bool> result;
    model::HwpParagraph paragraph;
};

// The paragraph is built before "lineStarts" joins the block, so both calls see the same runs. A
// null argument leaves the key out, which is a different case from an empty array. The result
// starts as a placeholder false because Result<bool> needs a value until apply_browser_lines fills
// it.
Applied apply(Fixture& f, Json block, Json line_starts) {
    auto p = build_paragraph_block(f.context, block, 0, 0, 300);
    EXPECT_TRUE(p) << p.error();
    if (!line_starts.is_null()) block["lineStarts"] = std::move(line_starts);
    Applied a{false, std::move(*p)};
    a.result = apply_browser_lines(block, a.paragraph);
    return a;
}

TEST(SmartExportBrowserLines, LinesFromTheBrowser) {
    Fixture f;
    // Without "lineStarts" the call succeeds with false and line_measured stays true, so callers
    // must tell "nothing applied" (false) from an error.
    const auto none = apply(f, paragraph_block(runs_of({"ab", "cd"})), nullptr);
    ASSERT_TRUE(none.result);
    EXPECT_FALSE(*none.result);
    EXPECT_TRUE(none.paragraph.line_measured);

    // A start counts characters over all runs joined: 2 is the "c" of "abcd". The break inserted
    // before it moves that line's text_start to 3.
    const auto two = apply(f, paragraph_block(runs_of({"ab", "cd"})), Json::array({2}));
    ASSERT_TRUE(two.result) << two.result.error();
    EXPECT_TRUE(*two.result);
    EXPECT_EQ(two.paragraph.text, "ab\ncd");
    ASSERT_EQ(two.paragraph.line_segs.size(), 2u);
    EXPECT_EQ(two.paragraph.line_segs[0].text_start, 0u);
    EXPECT_EQ(two.paragraph.line_segs[1].text_start, 3u);
    EXPECT_EQ(two.paragraph.line_segs[0].vertical_pos, 0);
    // Heights are in units of 75 per pixel, so 1500 is a line of 20 px, and the second line lies
    // exactly one line height below the first.
    EXPECT_EQ(two.paragraph.line_segs[1].vertical_pos, 1500);
    EXPECT_EQ(two.paragraph.line_segs[1].line_height, 1500);
    EXPECT_EQ(two.paragraph.line_segs[1].line_spacing, 0);
    EXPECT_EQ(two.paragraph.line_segs[1].tag, 0x60000u);
    EXPECT_FALSE(two.paragraph.line_measured);
    testing::expect_sound_paragraph(f.info(), two.paragraph);

    // No starts: the segments still follow the break runs.
    const auto breaks = apply(f, paragraph_block(runs_of({"ab", "\n", "cd"})), Json::array());
    ASSERT_TRUE(breaks.result);
    ASSERT_EQ(breaks.paragraph.line_segs.size(), 2u);
    EXPECT_EQ(breaks.paragraph.line_segs[1].text_start, 3u);

    // A break run at the end: its line starts at the end mark.
    const auto last = apply(f, paragraph_block(runs_of({"ab", "\n"})), Json::array());
    ASSERT_TRUE(last.result);
    EXPECT_EQ(last.paragraph.line_segs.back().text_start, last.paragraph.char_count - 1);

    // Half a pixel is raised to one.
    Json thin = paragraph_block(runs_of({"ab"}));
    thin["line"] = 0.5;
    const auto half = apply(f, thin, Json::array());
    ASSERT_TRUE(half.result);
    EXPECT_EQ(half.paragraph.line_segs[0].line_height, 75);

    // A control character of a run is a space in the text and in the check.
    const auto control = apply(f, paragraph_block(runs_of({"a\x0b" "b", "cd"})), Json::array({3}));
    ASSERT_TRUE(control.result) << control.result.error();
    EXPECT_EQ(control.paragraph.text, "a b\ncd");
}

TEST(SmartExportBrowserLines, BadLineStarts) {
    Fixture f;
    const std::string combining = "e\xCC\x81";  // e + combining acute: one cluster
    // A start must be a JSON integer inside the text, larger than the one before it, and must not
    // split a cluster. 0 is refused because the first line is implied, 4 because it is the end of
    // "abcd", and 2.0 because it is stored as a float. In the last two cases the break run counts
    // as a character: 2 is the break itself and 3 is where a line begins anyway.
    const std::pair<Json, Json> cases[] = {
        {runs_of({"ab", "cd"}), Json::array({0})},
        {runs_of({"ab", "cd"}), Json::array({4})},
        {runs_of({"ab", "cd"}), Json::array({2.0})},
        {runs_of({"ab", "cd"}), Json::array({-1})},
        {runs_of({"ab", "cd"}), Json::array({"2"})},
        {runs_of({"ab", "cd"}), Json::array({3, 3})},
        {runs_of({"ab", "cd"}), Json::array({3, 2})},
        {runs_of({combining, "cd"}), Json::array({1})},
        {runs_of({"ab", "\n", "cd"}), Json::array({3})},
        {runs_of({"ab", "\n", "cd"}), Json::array({2})},
    };
    for (const auto& [runs, starts] : cases) {
        const auto a = apply(f, paragraph_block(runs), starts);
        ASSERT_FALSE(a.result) << starts.dump();
        EXPECT_EQ(a.result.error(), "Invalid browser line offset") << runs.dump() << starts.dump();
    }
    // The accent counts as a character of its own, so the cluster covers 0 and 1, and 2 is the
    // first start allowed after it.
    const auto ok = apply(f, paragraph_block(runs_of({combining, "cd"})), Json::array({2}));
    EXPECT_TRUE(ok.result) << ok.result.error();

    // The paragraph is built from "ab" whatever block is passed in, so a block can disagree with
    // the paragraph it is applied to.
    auto error_for = [&](Json block) {
        auto p = build_paragraph_block(f.context, paragraph_block(runs_of({"ab"})), 0, 0, 300);
        const auto r = apply_browser_lines(block, *p);
        return r ? std::string("ok") : r.error();
    };
    Json block = paragraph_block(runs_of({"ab"}));
    block["lineStarts"] = 1;
    EXPECT_EQ(error_for(block), "Invalid browser lines");
    block["lineStarts"] = Json::array();
    // "xy" is as long as "ab", so this error shows that the characters are compared and not just
    // the length.
    block["runs"] = runs_of({"xy"});
    EXPECT_EQ(error_for(block), "Invalid browser line source");
    block["runs"] = Json::array({Json{{"text", "a\tb"}}});
    EXPECT_EQ(error_for(block), "Unsupported browser lines");
    // The key alone decides here: a null "picture" still makes the run unsupported.
    block["runs"] = Json::array({Json{{"text", "ab"}, {"picture", nullptr}}});
    EXPECT_EQ(error_for(block), "Unsupported browser lines");
    block["runs"] = Json::array({Json{{"text", "ab"}, {"vertical", "rl"}}});
    EXPECT_EQ(error_for(block), "Unsupported browser lines");
    block["runs"] = runs_of({"ab"});
    block.erase("line");
    EXPECT_EQ(error_for(block), "Invalid line");
    // "line" is still missing from the step before, yet the error names "runs": the runs are
    // checked ahead of the line height.
    block.erase("runs");
    EXPECT_EQ(error_for(block), "Invalid runs");

    model::HwpParagraph bare = model::new_empty_paragraph();
    bare.insert_text_at_char(0, "ab");
    // New segments take their metrics from one the paragraph already has. With text but no segment
    // there is nothing to copy, and the call fails.
    bare.line_segs.clear();
    Json with_starts = paragraph_block(runs_of({"ab"}));
    with_starts["lineStarts"] = Json::array();
    const auto missing = apply_browser_lines(with_starts, bare);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Missing browser line metrics");
}

TEST(SmartExportBrowserLines, ManyLinesInOnePass) {
    // 1,000,000 characters with a line every 5: linear, not quadratic.
    std::string text(1'000'000, 'a');
    Json starts = Json::array();
    // Starts run from 5 to 999,995, which is 199,999 of them and so 200,000 lines. Each start adds
    // one break: the text grows to 1,199,999 characters and the last line begins at 999,995 +
    // 199,999 = 1,199,994.
    for (size_t j = 5; j < text.size(); j += 5) starts.push_back(j);
    model::HwpParagraph p = model::new_empty_paragraph();
    p.insert_text_at_char(0, text);
    const Json block = {{"runs", Json::array({Json{{"text", text}}})}, {"line", 20}, {"lineStarts", starts}};
    const auto t0 = std::chrono::steady_clock::now();
    const auto r = apply_browser_lines(block, p);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(p.line_segs.size(), 200'000u);
    EXPECT_EQ(p.text_char_count(), 1'199'999u);
    EXPECT_EQ(p.line_segs.back().text_start, 1'199'994u);
    EXPECT_EQ(p.line_segs.back().vertical_pos, 199'999 * 1500);
    EXPECT_LT(seconds, 20.0);
}

TEST(SmartExportBrowserLines, VerticalPositionsStopAtTheLargest) {
    // The height is unsigned and does not fit the signed fields of a segment. Height and running
    // position are held at INT32_MAX, where a plain conversion or sum would turn negative.
    const std::vector<uint32_t> starts = {0, 1, 2};
    const auto segs = build_line_segs_from_browser_lines(starts, 0xFFFFFFFFu, model::LineSeg{});
    EXPECT_EQ(segs[1].vertical_pos, INT32_MAX);
    EXPECT_EQ(segs[2].vertical_pos, INT32_MAX);
    EXPECT_EQ(segs[2].line_height, INT32_MAX);
}

// ---- Text-box freezing ------------------------------------------------------------

model::HwpDocument document_with_text_box(Fixture& f, const std::string& text, std::vector<uint32_t> line_starts) {
    const Json entry = {{"kind", "text"}, {"size", 10}, {"width", 100}, {"height", 10}, {"text", text},
                        {"font", "Fixture"}, {"fontKey", "f"}};
    auto shape = build_object_block(f.context, entry);
    EXPECT_TRUE(shape) << shape.error();
    auto& p = shape->drawing()->text_box->paragraphs[0];
    // The first segment is copied before clear() destroys it. The new segments differ from it in
    // text_start alone, so a test can choose any starts, even ones that do not fit the text.
    model::LineSeg tmpl = p.line_segs.at(0);
    p.line_segs.clear();
    for (uint32_t s : line_starts) {
        tmpl.text_start = s;
        p.line_segs.push_back(tmpl);
    }
    // 0x20 lies outside bits 3 and 4, which freezing changes, so a test can check that the other
    // bits survive.
    shape->drawing()->text_box->list_attr = 0x20;
    model::HwpDocument doc;
    doc.sections.emplace_back();
    model::HwpParagraph anchor = model::new_empty_paragraph();
    anchor.controls.push_back(model::Control::make<model::ControlKind::Shape>(std::move(*shape)));
    doc.sections[0].paragraphs.push_back(std::move(anchor));
    return doc;
}

// The reference points into the document, which must outlive it. The path of indexes matches what
// document_with_text_box builds: one section, one anchor paragraph, one shape control.
const model::DrawText& box_of(const model::HwpDocument& doc) {
    return *doc.sections[0].paragraphs[0].controls[0].shape()->drawing()->text_box;
}

TEST(SmartExportTextBoxes, ComposedLinesAreKept) {
    Fixture f;
    auto three = document_with_text_box(f, "aaabbbcc", {0, 3, 6});
    freeze_text_box_lines(three);
    EXPECT_EQ(box_of(three).paragraphs[0].text, "aaa\nbbb\ncc");
    EXPECT_EQ((box_of(three).list_attr >> 3) & 3, 1u);
    EXPECT_EQ(box_of(three).list_attr & ~(3u << 3), 0x20u);
    // The third line began at 6; the two breaks inserted before it move it to 8.
    EXPECT_EQ(box_of(three).paragraphs[0].line_segs[2].text_start, 8u);
    testing::expect_sound_paragraph(f.info(), box_of(three).paragraphs[0]);

    // A single line needs no break, but bits 3 and 4 are still set to 1, so the box counts as
    // frozen.
    auto one = document_with_text_box(f, "aaa", {0});
    freeze_text_box_lines(one);
    EXPECT_EQ(box_of(one).paragraphs[0].text, "aaa");
    EXPECT_EQ((box_of(one).list_attr >> 3) & 3, 1u);

    // Left alone: a tab, a start between positions, starts out of order, two
    // paragraphs, a control in the paragraph.
    struct Case {
        std::string text;
        std::vector<uint32_t> starts;
    } unchanged[] = {{"aa\tbb", {0, 2}}, {"aaabbb", {0, 7}}, {"aaabbb", {0, 4, 2}}, {"aaabbb", {0, 0}}};
    for (const auto& c : unchanged) {
        auto doc = document_with_text_box(f, c.text, c.starts);
        freeze_text_box_lines(doc);
        EXPECT_EQ(box_of(doc).paragraphs[0].text, c.text);
        // The tab case also checks that bits 3 and 4 stay 0; for the other cases just the text is
        // compared.
        if (c.text.find('\t') != std::string::npos) {
            EXPECT_EQ((box_of(doc).list_attr >> 3) & 3, 0u);
        }
    }
    auto two = document_with_text_box(f, "aaabbb", {0, 3});
    auto& box = *two.sections[0].paragraphs[0].controls[0].shape()->drawing()->text_box;
    box.paragraphs.push_back(box.paragraphs[0]);
    freeze_text_box_lines(two);
    EXPECT_EQ(box_of(two).paragraphs[0].text, "aaabbb");
    EXPECT_EQ((box_of(two).list_attr >> 3) & 3, 0u);
}

// ---- Queries ----------------------------------------------------------------------

TEST(SmartExportQueries, RunsAndArrays) {
    // A size is valid above 0 and up to 10000 inclusive. Minus zero fails like zero, a string
    // fails like a number out of range, and an empty array has nothing to reject.
    EXPECT_TRUE(has_invalid_size(Json::array({0})));
    EXPECT_TRUE(has_invalid_size(Json::parse("[-0.0]")));
    EXPECT_TRUE(has_invalid_size(Json::array({10000.5})));
    EXPECT_TRUE(has_invalid_size(Json::array({"1"})));
    EXPECT_FALSE(has_invalid_size(Json::array({10000, 0.5})));
    EXPECT_FALSE(has_invalid_size(Json::array()));
    // Length is counted in characters, not bytes: two characters of three bytes each, plus "a",
    // make 3. A "text" that is not a string adds nothing.
    EXPECT_EQ(runs_text_length(Json::array({Json{{"text", "\xEA\xB0\x80\xEB\x82\x98"}}, Json{{"text", "a"}},
                                            Json{{"text", 5}}})),
              3u);
    EXPECT_EQ(escape_semicolons("a;b;"), "a%3Bb%3B");
    // A value that is not a number keeps its place as -1 here, while the sum on the next line
    // skips it: 1 + 2.5 = 3.5.
    EXPECT_EQ(numbers_or_minus_one(Json::array({1, "x", 2.5})), (std::vector<double>{1.0, -1.0, 2.5}));
    EXPECT_EQ(sum_of_numbers(Json::array({1, "x", 2.5})), 3.5);
    EXPECT_EQ(sum_of_heights(Json::array({Json{{"height", 2}}, Json{{"height", "3"}}, 4})), 2.0);
    const Json run = {{"vertical", "rl"}, {"size", 12}};
    // For a run whose "vertical" matches the argument, 10 acts as a floor: 0 and NaN give 10, and
    // 30 passes through. With "lr" the run does not match and 1 comes back unchanged.
    EXPECT_EQ(read_positioned_vertical_size(run, "rl", 0), 10.0);
    EXPECT_EQ(read_positioned_vertical_size(run, "rl", 30), 30.0);
    EXPECT_EQ(read_positioned_vertical_size(run, "rl", std::nan("")), 10.0);
    EXPECT_EQ(read_positioned_vertical_size(run, "lr", 1), 1.0);
    EXPECT_TRUE(runs_are_plain(Json::array()));
    EXPECT_FALSE(runs_are_plain(Json::array({Json{{"math", nullptr}}})));
    EXPECT_TRUE(runs_have_inline_items(Json::array({Json{{"bookmark", nullptr}}})));
    EXPECT_EQ(json_string_value("a\"b"), Json("a\"b"));
}

TEST(SmartExportQueries, ShapeObjectInnerOfEveryKind) {
    Fixture f;
    f.input["pictures"]["a"]["bytes"] = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB";
    const Json entries[] = {
        {{"width", 1}, {"height", 1}, {"commands", Json::array()}},
        {{"kind", "group"}, {"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}, {"children", Json::array()}},
        {{"kind", "image"}, {"id", "a"}, {"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}},
    };
    for (const auto& e : entries) {
        auto s = build_object_block(f.context, e);
        ASSERT_TRUE(s) << s.error();
        // Writing through shape_object_inner and reading through common() shows that both reach
        // the same stored object for each kind; a returned copy would leave z_order as it was.
        shape_object_inner(*s).z_order = 7;
        EXPECT_EQ(s->common().z_order, 7);
    }
}

}  // namespace
}  // namespace drel::smart_export
