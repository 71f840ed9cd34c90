// The native snapshot: paragraph texts with the places of fields and
// objects, tables, object values and counts, part numbering by first
// reference, the orphan rule, section note properties, the limits, and the
// comparison of snapshot values.

#include "worker/roundtrip/native_snapshot.h"

#include <gtest/gtest.h>

#include <string>

#include "snapshot_support.h"
#include "word/doc/json.h"
#include "worker/main/fidelity_report.h"

namespace mirn::roundtrip {
namespace {

using namespace testing;
using Json = doc::Json;

// The tests compare serialised text, so the expected strings must match the key order of the
// output, which is alphabetical: a paragraph has fields, kind, objects, section, text.
std::string text_of(const Json& j) { return doc::to_json_text(j); }

// The snapshot of a body of one paragraph: its value, or the failure.
std::string first_block(const doc::WordDocument& d) {
    // The failure code comes back through the same string as the value, so a case that fails
    // unexpectedly shows its code in the mismatch message.
    auto s = build_native_snapshot(d);
    if (!s) return s.error();
    return text_of(s->content["body"][0]);
}

TEST(NativeSnapshot, ParagraphTextsFieldsAndObjectPlaces) {
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        const char* value;
    };
    // Builds the expected paragraph text. The fields and objects arguments are ready JSON arrays,
    // and text is pasted in without escaping, so a tab has to be written as backslash and t by the
    // caller.
    const auto para = [](const char* text, const char* fields, const char* objects) {
        return std::string("{\"fields\":") + fields + ",\"kind\":\"paragraph\",\"objects\":" + objects +
               ",\"section\":null,\"text\":\"" + text + "\"}";
    };
    // An image is identified by the digest of its media bytes, not by the key "m". The bytes
    // hashed here must therefore be the ones stored under "m" in the loop below.
    const std::string image_value = "{\"kind\":\"image\",\"sha256\":\"" + worker::sha256_hex(std::string_view("png")) + "\"}";
    // Offsets count characters of the visible text, and an object takes no room in it. In "a12"
    // the field starts at 1, its result fills places 1 and 2, and the image lands at 3. The two
    // Korean letters take six bytes but give offset 2. HYPERLINK needs white space after it to be
    // left out, which is why the bare word and "HYPERLINKX y" stay as fields.
    const std::vector<std::pair<Case, std::string>> cases = {
        {{"a positional tab shows as TAB and has no value", {"a", tab(), "b"}, nullptr}, para("a\\tb", "[]", "[]")},
        {{"an image has its place", {"a", image("m"), "b"}, nullptr},
         para("ab", "[]", ("[{\"object\":" + image_value + ",\"offset\":1}]").c_str())},
        {{"places count characters, not bytes", {"가나", image("m")}, nullptr},
         para("가나", "[]", ("[{\"object\":" + image_value + ",\"offset\":2}]").c_str())},
        {{"a field's result counts before later objects", {"a", field("PAGE", "12"), image("m")}, nullptr},
         para("a12", "[{\"instruction\":\"PAGE\",\"offset\":1}]",
              ("[{\"object\":" + image_value + ",\"offset\":3}]").c_str())},
        {{"hyperlinks in any case, after white space, are left out", {field("  hyperlink \"http://x\"", "x")}, nullptr},
         para("x", "[]", "[]")},
        {{"a field start is a field", {field_start("\xE3\x80\x80HYPERLINK \"a\""), "t"}, nullptr}, para("t", "[]", "[]")},
        {{"instructions are trimmed", {field(" PAGE ")}, nullptr}, para("", "[{\"instruction\":\"PAGE\",\"offset\":0}]", "[]")},
        {{"the bare word HYPERLINK is a field", {field("HYPERLINK")}, nullptr},
         para("", "[{\"instruction\":\"HYPERLINK\",\"offset\":0}]", "[]")},
        {{"HYPERLINK without its space is a field", {field("HYPERLINKX y")}, nullptr},
         para("", "[{\"instruction\":\"HYPERLINKX y\",\"offset\":0}]", "[]")},
    };
    for (const auto& [c, expected] : cases) {
        // The media entry is added for every case, including those without an image, so the cases
        // need no setup of their own.
        doc::WordDocument d = document_with({para_block(c.pieces)});
        d.media["m"] = media_bytes("png");
        EXPECT_EQ(first_block(d), expected) << c.what;
    }
}

TEST(NativeSnapshot, MarksAndObjectsMustPair) {
    doc::Paragraph two_marks = paragraph({"a", image("m")});
    // A second object mark in the text with only one object in the list.
    two_marks.text += "\xEF\xBF\xBC";
    doc::Paragraph two_objects = paragraph({"a", image("m")});
    // The reverse: a second object in the list with only one mark in the text.
    two_objects.objects.push_back(tab());
    // The list holds reference wrappers because a braced list of plain paragraphs would hold const
    // copies, which a non-const reference could not bind to.
    for (doc::Paragraph& p : {std::ref(two_marks), std::ref(two_objects)}) {
        doc::WordDocument d = document_with({doc::make_block(p)});
        d.media["m"] = media_bytes("png");
        EXPECT_EQ(build_native_snapshot(d).error(), "SNAPSHOT_OBJECT_TEXT_MISMATCH");
    }
}

TEST(NativeSnapshot, TablesKeepGridAndMerges) {
    // One row of three cells, of which only the first has a block. The other two show that an
    // empty cell is kept with an empty block list.
    doc::Table t = table_of({{para_block({"x"})}, {}, {}});
    // Spans are brought into the range 1 to 63: 0 becomes 1 and 100 becomes 63.
    t.rows[0].cells[0].props.span = 0;
    t.rows[0].cells[1].props.span = 100;
    t.rows[0].cells[1].props.vmerge = doc::VMerge::Restart;
    t.rows[0].cells[2].props.vmerge = doc::VMerge::Continue;
    // The value 100 is reported unchanged as "before", but it enters the column count as 63: 63 +
    // 1 + 63 + 1 + 2 gives the 130 expected below.
    t.rows[0].props.grid_before = 100;
    t.rows[0].props.grid_after = 2;
    // A grid of two columns, far fewer than the row needs, so the column count has to come from
    // the row.
    t.grid = {10, 20};
    doc::WordDocument d = document_with({doc::make_block(std::move(t)), para_block({})});
    auto s = build_native_snapshot(d);
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(text_of(s->content["body"][0]),
              "{\"columns\":130,\"kind\":\"table\",\"rows\":[{\"after\":2,\"before\":100,\"cells\":["
              "{\"blocks\":[{\"fields\":[],\"kind\":\"paragraph\",\"objects\":[],\"section\":null,\"text\":\"x\"}],"
              "\"merge\":\"none\",\"span\":1},"
              "{\"blocks\":[],\"merge\":\"restart\",\"span\":63},{\"blocks\":[],\"merge\":\"continue\",\"span\":1}]}]}");
    EXPECT_EQ(s->counts.tables, 1u);
    // The paragraph inside the cell counts as well as the empty one after the table.
    EXPECT_EQ(s->counts.paragraphs, 2u);
    EXPECT_EQ(s->counts.textCharacters, 1u);
}

TEST(NativeSnapshot, ObjectValuesAndCounters) {
    doc::Graphic chart;
    chart.kind = doc::GraphicKind::Chart;
    doc::Graphic diagram;
    diagram.kind = doc::GraphicKind::Diagram;
    // The shape between the two text items carries no text, so it leaves no gap or null among the
    // labels.
    diagram.items = {text_item("가"), doc::item::Shape{}, text_item("b")};
    doc::Graphic ink;
    ink.kind = doc::GraphicKind::Ink;
    // Copied before the chart is set, so the plain ink drawing stays without one.
    doc::Graphic ink_with_chart = ink;
    ink_with_chart.chart = doc::ChartSpec{};
    doc::Graphic bare_smart_art;  // no items, no source, no frame
    bare_smart_art.kind = doc::GraphicKind::Diagram;
    bare_smart_art.smart_art = doc::SmartArtSpec{};
    // Only the items are added here. The size comes from the 300 by 200 given to the inline object
    // in the case table, which is what lets this diagram be laid out while the bare one fails.
    doc::Graphic sized_smart_art = bare_smart_art;
    sized_smart_art.smart_art->items = {doc::SmartArtItem{.text = "one"}, doc::SmartArtItem{.text = "two"}};

    // The group counts as one shape and its image as one picture. The tab has no value of its own,
    // yet its place is held by a null so that the positions of the children are kept.
    doc::obj::Group group;
    group.children.resize(2);
    group.children[0].obj = image("m");
    group.children[1].obj = tab();

    struct Case {
        const char* what;
        doc::InlineObject object;
        std::string value;  // the object's entry, or the failure
        worker::ContentCounts counts;
    };
    const std::string digest = worker::sha256_hex(std::string_view("png"));
    // The counts name just what the object itself adds. Text inside objects counts too: "one" and
    // "two" give 6 characters, and the equation "x+1" gives 3.
    const std::vector<Case> cases = {
        {"a chart adds no text", graphic(chart), "{\"kind\":\"chart\"}", {.charts = 1}},
        {"a chart spec makes any graphic a chart", graphic(ink_with_chart), "{\"kind\":\"chart\"}", {.charts = 1}},
        {"an ink drawing is a shape", graphic(ink), "{\"kind\":\"graphic\"}", {.shapes = 1}},
        {"a diagram's text items label it", graphic(diagram), "{\"kind\":\"graphic\",\"labels\":[\"가\",\"b\"]}",
         {.shapes = 1, .textCharacters = 2}},
        {"a SmartArt diagram without a frame", graphic(bare_smart_art), "SNAPSHOT_INVALID_GRAPHIC", {}},
        {"a SmartArt diagram in the object's frame is laid out", graphic(sized_smart_art, 300, 200),
         "{\"kind\":\"graphic\",\"labels\":[\"one\",\"two\"]}", {.shapes = 1, .textCharacters = 6}},
        {"a group keeps a null for a child without value", {group},
         "{\"children\":[{\"kind\":\"image\",\"sha256\":\"" + digest + "\"},null],\"kind\":\"group\"}",
         {.pictures = 1, .shapes = 1}},
        {"an equation", {doc::obj::Equation{.linear = "x+1"}}, "{\"kind\":\"equation\"}",
         {.equations = 1, .textCharacters = 3}},
        {"a shape without text", shape(std::nullopt), "{\"kind\":\"shape\",\"story\":null}", {.shapes = 1}},
        {"a missing image", image("absent"), "SNAPSHOT_MISSING_MEDIA", {}},
        {"a missing comment", comment_start(9), "SNAPSHOT_MISSING_COMMENT", {}},
        {"a missing note story", note_ref(77), "SNAPSHOT_MISSING_PART", {}},
    };
    for (const Case& c : cases) {
        doc::WordDocument d = document_with({para_block({c.object})});
        d.media["m"] = media_bytes("png");
        auto s = build_native_snapshot(d);
        // Both outcomes are checked against the same column. If a case meant to fail succeeded,
        // its JSON would be compared with the failure code and the test would fail.
        if (!s) {
            EXPECT_EQ(s.error(), c.value) << c.what;
            continue;
        }
        const Json& objects = s->content["body"][0]["objects"];
        ASSERT_EQ(objects.size(), 1u) << c.what;
        EXPECT_EQ(text_of(objects[0]["object"]), c.value) << c.what;
        worker::ContentCounts expected = c.counts;
        // The paragraph that holds the object is common to all cases, so it is added here and not
        // in the table.
        expected.paragraphs = 1;
        EXPECT_EQ(s->counts, expected) << c.what;
    }
}

TEST(NativeSnapshot, PartsAreNumberedByFirstReference) {
    doc::WordDocument d = document_with({});
    // Stores a story of one paragraph under the given id. The ids used below fall while the order
    // of first reference is 30, 20, 50, 40, 10, so numbering by id in either direction would give
    // another result.
    auto story = [&](uint32_t id, doc::StoryKind kind, std::string text) {
        d.parts[id] = doc::StoryPart{{para_block({text})}, kind, {}};
    };
    story(50, doc::StoryKind::Header, "header");
    story(40, doc::StoryKind::Comment, "comment");
    story(30, doc::StoryKind::Footnote, "note");
    story(20, doc::StoryKind::TextBox, "A");
    story(10, doc::StoryKind::TextBox, "B");
    // Text box B is reached only through this link from A, so it gets its number after everything
    // the body refers to.
    d.parts[20].body.next = 10;
    // Comment id 3 and story id 40 are separate: the body names the comment, and the comment names
    // its story.
    d.comments[3].story = 40;
    // The copy is taken before the final section gets its even header, so the first section has
    // just a default one.
    doc::SectionProps first_section = d.final_section;
    first_section.headers.default_ = 50;
    doc::Paragraph closing = paragraph({"s", comment_start(3)});
    closing.section = first_section;
    // Note 30 is referenced twice. The second reference must reuse number 0 and add no further
    // part.
    d.body = {para_block({note_ref(30), shape(20)}), doc::make_block(closing), para_block({note_ref(30)})};
    d.final_section.headers.even = 50;  // used again by the last section

    auto s = build_native_snapshot(d);
    ASSERT_TRUE(s) << s.error();
    // note 0, text box A 1, the first section's header 2, the comment 3, then B while A's part is built.
    const Json& parts = s->content["parts"];
    ASSERT_EQ(parts.size(), 5u);
    std::vector<std::string> kinds;
    // Pairs each part's kind with its text, so one comparison checks both the order and that each
    // story kept its own content.
    for (const Json& p : parts) kinds.push_back(p["kind"].get<std::string>() + ":" + p["blocks"][0]["text"].get<std::string>());
    EXPECT_EQ(kinds, (std::vector<std::string>{"footnote:note", "textBox:A", "header:header", "comment:comment", "textBox:B"}));
    EXPECT_EQ(text_of(parts[1]["next"]), "4");
    EXPECT_EQ(text_of(parts[4]["next"]), "null");
    // The places in the list are default, even, first. The last section sets only the even header,
    // and it points to the same part 2 as the default header of the first section.
    EXPECT_EQ(text_of(s->content["lastSection"]["headers"]), "[null,2,null]");
    EXPECT_EQ(text_of(s->content["body"][1]["section"]["headers"]), "[2,null,null]");
    EXPECT_EQ(text_of(s->content["body"][2]["objects"][0]["object"]),
              "{\"custom\":\"\",\"kind\":\"note\",\"story\":0,\"type\":\"footnote\"}");

    // Renumbered story ids give the same value; so does a second run.
    doc::WordDocument renumbered = d;
    renumbered.parts.clear();
    const std::map<uint32_t, uint32_t> ids = {{50, 1}, {40, 2}, {30, 3}, {20, 4}, {10, 5}};
    for (const auto& [from, to] : ids) renumbered.parts[to] = d.parts.at(from);
    // The copied story still holds the old id 10 as its next link, so the link has to be moved to
    // the new id by hand. The same goes for the comment's story and the section headers below.
    renumbered.parts[4].body.next = 5;
    renumbered.comments[3].story = 2;
    doc::SectionProps renumbered_section = first_section;
    renumbered_section.headers.default_ = 1;
    doc::Paragraph renumbered_closing = paragraph({"s", comment_start(3)});
    renumbered_closing.section = renumbered_section;
    renumbered.body = {para_block({note_ref(3), shape(4)}), doc::make_block(renumbered_closing), para_block({note_ref(3)})};
    renumbered.final_section.headers.even = 1;
    auto again = build_native_snapshot(renumbered);
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(native_content_equal(s->content, again->content));
    EXPECT_TRUE(native_content_equal(s->content, build_native_snapshot(d)->content));
    EXPECT_EQ(s->counts, again->counts);
}

TEST(NativeSnapshot, EmptyDocumentAndOrphans) {
    doc::WordDocument d = doc::new_word_document();
    auto s = build_native_snapshot(d);
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(text_of(s->content["parts"]), "[]");
    EXPECT_EQ(text_of(s->content["lastSection"]["headers"]), "[null,null,null]");
    EXPECT_EQ(text_of(s->content["lastSection"]["footers"]), "[null,null,null]");
    EXPECT_EQ(text_of(s->content["lastSection"]["footnotes"]),
              "{\"numRestart\":\"continuous\",\"numStart\":1,\"pos\":\"pageBottom\"}");
    EXPECT_EQ(text_of(s->content["lastSection"]["endnotes"]),
              "{\"numRestart\":\"continuous\",\"numStart\":1,\"pos\":\"docEnd\"}");

    // Being empty does not excuse a part: one that nothing refers to fails the whole snapshot.
    d.parts[7] = doc::StoryPart{{}, doc::StoryKind::Header, {}};  // empty and never referenced
    EXPECT_EQ(build_native_snapshot(d).error(), "SNAPSHOT_ORPHAN_PART");
    // A single reference from the last section is enough to make the same part acceptable.
    d.final_section.headers.first = 7;
    EXPECT_TRUE(build_native_snapshot(d).has_value());
    // The opposite of an orphan: a reference to id 8, which has no part.
    d.final_section.footers.default_ = 8;
    EXPECT_EQ(build_native_snapshot(d).error(), "SNAPSHOT_MISSING_PART");
}

TEST(NativeSnapshot, EffectiveNoteProperties) {
    struct Case {
        doc::NoteProps section, document;
        bool endnote;
        const char* value;
    };
    // A value set on the section wins over the document's, and only then is it checked. So a
    // section start of 0 becomes 1 and does not fall back to the document's 5, while an inherited
    // 40000 is cut to 32767. A position that does not suit the note kind gives the default for
    // that kind. The number format appears only when one is set.
    const std::vector<Case> cases = {
        {{.pos = doc::NotePosition::SectEnd}, {}, false, "{\"numRestart\":\"continuous\",\"numStart\":1,\"pos\":\"pageBottom\"}"},
        {{.pos = doc::NotePosition::PageBottom}, {}, true, "{\"numRestart\":\"continuous\",\"numStart\":1,\"pos\":\"docEnd\"}"},
        {{}, {.pos = doc::NotePosition::BeneathText, .num_fmt = doc::NumFmt::LowerRoman, .num_start = 40000,
              .num_restart = doc::NoteNumRestart::EachPage},
         false, "{\"numFmt\":\"lowerRoman\",\"numRestart\":\"eachPage\",\"numStart\":32767,\"pos\":\"beneathText\"}"},
        {{.num_start = 0}, {.num_start = 5}, true, "{\"numRestart\":\"continuous\",\"numStart\":1,\"pos\":\"docEnd\"}"},
        {{.pos = doc::NotePosition::SectEnd, .num_start = 3}, {.pos = doc::NotePosition::DocEnd}, true,
         "{\"numRestart\":\"continuous\",\"numStart\":3,\"pos\":\"sectEnd\"}"},
    };
    for (const Case& c : cases) {
        doc::WordDocument d = doc::new_word_document();
        (c.endnote ? d.final_section.endnote_pr : d.final_section.footnote_pr) = c.section;
        (c.endnote ? d.settings.endnote_pr : d.settings.footnote_pr) = c.document;
        auto s = build_native_snapshot(d);
        ASSERT_TRUE(s);
        EXPECT_EQ(text_of(s->content["lastSection"][c.endnote ? "endnotes" : "footnotes"]), c.value);
    }
}

TEST(NativeSnapshot, Limits) {
    // Tables nested 32 deep pass; 33 deep fail.
    auto nested = [](int depth) {
        doc::BlockList inner = {para_block({"x"})};
        // Each turn wraps the blocks so far in a new table of one cell, so depth is the number of
        // tables around the paragraph.
        for (int i = 0; i < depth; ++i) inner = {doc::make_block(table_of({inner}))};
        return document_with(inner);
    };
    EXPECT_TRUE(build_native_snapshot(nested(32)).has_value());
    EXPECT_EQ(build_native_snapshot(nested(33)).error(), "SNAPSHOT_LIMIT");

    // 100,000 blocks in all pass, one more fails, wherever it stands.
    doc::BlockList many(99'999, para_block({}));
    doc::WordDocument d = document_with(many);
    // The header's one paragraph brings the 99,999 body blocks to exactly 100,000.
    d.parts[1] = doc::StoryPart{{para_block({"h"})}, doc::StoryKind::Header, {}};
    d.final_section.headers.default_ = 1;
    auto s = build_native_snapshot(d);
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->counts.paragraphs, 100'000u);
    // The extra block goes into the header and not the body, which shows that the limit covers the
    // body and the parts together.
    d.parts[1].blocks.push_back(para_block({}));
    EXPECT_EQ(build_native_snapshot(d).error(), "SNAPSHOT_LIMIT");

    // Groups nested past 32 levels.
    doc::InlineObject g = image("m");
    // Wraps the image in 32 groups, which is already too deep, unlike 32 nested tables.
    for (int i = 0; i < 32; ++i) {
        doc::obj::Group group;
        group.children.resize(1);
        group.children[0].obj = std::move(g);
        g = {std::move(group)};
    }
    doc::WordDocument deep = document_with({para_block({g})});
    deep.media["m"] = media_bytes("x");
    EXPECT_EQ(build_native_snapshot(deep).error(), "SNAPSHOT_LIMIT");

    // More than 4,096 stories referenced.
    doc::WordDocument stories = doc::new_word_document();
    std::vector<Piece> marks;
    // Each reference names a different story, since repeated references to one story would share a
    // single number.
    for (uint32_t i = 1; i <= 4097; ++i) {
        stories.parts[i] = doc::StoryPart{{para_block({})}, doc::StoryKind::Footnote, {}};
        marks.emplace_back(note_ref(i));
    }
    stories.body = {para_block(marks)};
    EXPECT_EQ(build_native_snapshot(stories).error(), "SNAPSHOT_LIMIT");
    // The part and its reference must go together: a part left behind would be an orphan, and a
    // reference left behind would name a missing part.
    stories.parts.erase(4097);
    marks.pop_back();
    stories.body = {para_block(marks)};
    EXPECT_TRUE(build_native_snapshot(stories).has_value());

    // More than 100,000 items in one graphic.
    doc::Graphic big;
    big.kind = doc::GraphicKind::Diagram;
    big.items.assign(100'001, doc::item::Shape{});
    EXPECT_EQ(build_native_snapshot(document_with({para_block({graphic(big)})})).error(), "SNAPSHOT_LIMIT");
    // Exactly 100,000 items still pass.
    big.items.pop_back();
    EXPECT_TRUE(build_native_snapshot(document_with({para_block({graphic(big)})})).has_value());
}

TEST(NativeContentEqual, KindsStayApart) {
    const auto parse = [](const char* t) { return Json::parse(t); };
    struct Case {
        Json a, b;
        bool equal;
    };
    // Signed, unsigned and floating numbers are different kinds even when their values are equal.
    // Within floating numbers the usual comparison holds, so 0.0 equals -0.0 and NaN does not
    // equal itself. Array order matters, and objects must have the same keys.
    const std::vector<Case> cases = {
        {Json(uint64_t{1}), Json(int64_t{1}), false},
        {Json(uint64_t{1}), Json(1.0), false},
        {Json(int64_t{-1}), Json(int64_t{-1}), true},
        {Json(0.0), Json(-0.0), true},
        {Json(std::nan("")), Json(std::nan("")), false},
        {parse("{\"a\":[1,{\"b\":\"x\"}]}"), parse("{\"a\":[1,{\"b\":\"x\"}]}"), true},
        {parse("{\"a\":[1,{\"b\":\"x\"}]}"), parse("{\"a\":[1,{\"b\":\"y\"}]}"), false},
        {parse("{\"a\":[1,2]}"), parse("{\"a\":[2,1]}"), false},
        {parse("{\"a\":1}"), parse("{\"b\":1}"), false},
        {parse("{\"a\":1}"), parse("{\"a\":1,\"b\":1}"), false},
        {parse("[null,true]"), parse("[null,false]"), false},
        {parse("[]"), parse("{}"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(native_content_equal(c.a, c.b), c.equal) << text_of(c.a) << " " << text_of(c.b);
        // The swapped order matters for objects of different size: a walk over the keys of the
        // smaller one alone would not notice the extra "b".
        EXPECT_EQ(native_content_equal(c.b, c.a), c.equal);
    }
    // Deep values compare without recursion.
    const auto nest = [](int depth, Json leaf) {
        for (int i = 0; i < depth; ++i) {
            Json outer = Json::array();
            outer.push_back(std::move(leaf));
            leaf = std::move(outer);
        }
        return leaf;
    };
    EXPECT_TRUE(native_content_equal(nest(100'000, Json("x")), nest(100'000, Json("x"))));
    // The two values differ only in the innermost leaf, so the comparison has to go down all
    // 100,000 levels to find it.
    EXPECT_FALSE(native_content_equal(nest(100'000, Json("x")), nest(100'000, Json("y"))));
}

}  // namespace
}  // namespace mirn::roundtrip
