// New documents, story parts, position lookup, sections and document upkeep.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document_fixtures.h"
#include "word/doc/document.h"
#include "word/doc/json.h"

using namespace tressel::doc;
using namespace tressel::doc::fixtures;

namespace {

// The largest id. Adding one to it would wrap to 0, so the id tests use it as their upper edge.
constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

TEST(NewWordDocument, StartsWithOneEmptyParagraphAndTheDefaultSection) {
    const WordDocument d = new_word_document();
    ASSERT_EQ(d.body.size(), 1u);
    const Paragraph& p = para_of(d.body[0]);
    EXPECT_TRUE(p.text.empty());
    EXPECT_TRUE(p.runs.empty());
    EXPECT_TRUE(p.objects.empty());
    EXPECT_FALSE(p.section);
    EXPECT_GT(p.rev, 0u);
    EXPECT_TRUE(d.parts.empty());
    EXPECT_TRUE(d.numbering.abstract_nums.empty());
    EXPECT_TRUE(d.numbering.nums.empty());
    EXPECT_EQ(d.core, CoreProperties{});
    EXPECT_TRUE(d.custom_properties.empty());
    EXPECT_TRUE(d.side_data.empty());
    EXPECT_EQ(d.styles.styles().size(), 54u);
    // Comparing with `default_theme()` as a whole leaves the single settings values to the
    // DefaultTheme test, so a changed default needs an edit only there.
    EXPECT_EQ(d.settings, default_theme());

    const SectionProps& s = d.final_section;
    EXPECT_EQ(s.start, SectionStart::NextPage);
    EXPECT_EQ(s.page_w, 612.0f);
    EXPECT_EQ(s.page_h, 792.0f);
    EXPECT_FALSE(s.landscape);
    for (float m : {s.margin_top, s.margin_bottom, s.margin_left, s.margin_right}) EXPECT_EQ(m, 72.0f);
    EXPECT_EQ(s.header, 36.0f);
    EXPECT_EQ(s.footer, 36.0f);
    EXPECT_EQ(s.gutter, 0.0f);
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators between macro arguments.
    EXPECT_EQ(s.columns, (Columns{1, 36.0f, false, {}}));
    EXPECT_EQ(s.headers, HeaderSet{});
    EXPECT_EQ(s.footers, HeaderSet{});
    EXPECT_FALSE(s.title_page);
    EXPECT_FALSE(s.page_num_start);
    EXPECT_EQ(s.page_num_format, NumFmt::Decimal);
    EXPECT_FALSE(s.page_num_set);
    EXPECT_FALSE(s.line_numbers);
    EXPECT_EQ(s.valign, SectionVAlign::Top);
    EXPECT_FALSE(s.form_prot);
    EXPECT_FALSE(s.page_borders);
    EXPECT_FALSE(s.rtl);
    EXPECT_EQ(s.text_direction, TextDirection::Horizontal);
    EXPECT_FALSE(s.text_direction_set);
    EXPECT_FALSE(s.fmt_change);
    EXPECT_FALSE(s.doc_grid);
    EXPECT_TRUE(s.footnote_pr.empty());
    EXPECT_TRUE(s.endnote_pr.empty());
}

TEST(DefaultTheme, BuiltInValues) {
    const DocumentSettings t = default_theme();
    EXPECT_EQ(t.theme_name, "MIRN Meridian");
    EXPECT_EQ(t.major_latin, "Aptos Display");
    EXPECT_EQ(t.minor_latin, "Aptos");
    EXPECT_EQ(t.major_fonts, ThemeFontSet{});
    EXPECT_EQ(t.minor_fonts, ThemeFontSet{});
    // Written as 0xRRGGBB, and the order matters because entries are compared by index.
    const std::vector<uint32_t> colors = {0x000000, 0xFFFFFF, 0x0E2841, 0xE8E8E8, 0x156082, 0xE97132,
                                          0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E, 0x467886, 0x96607D};
    ASSERT_EQ(t.theme_colors.size(), colors.size());
    for (size_t i = 0; i < colors.size(); ++i) {
        const Rgb& c = t.theme_colors[i];
        // Packs the three channels into one number: r 0x0E, g 0x28 and b 0x41 give 0x0E2841. Red
        // and green are widened before the shift so that the arithmetic is unsigned 32-bit.
        EXPECT_EQ((uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b, colors[i]) << i;
    }
    EXPECT_FALSE(t.color_mapping);
    EXPECT_FALSE(t.theme_effects);
    EXPECT_TRUE(t.fill_styles.empty());
    EXPECT_TRUE(t.background_fill_styles.empty());
    EXPECT_EQ(t.default_tab_stop, 36.0f);
    EXPECT_EQ(t.hyphenation_zone, 18.0f);
    EXPECT_EQ(t.consecutive_hyphen_limit, 0u);
    EXPECT_EQ(t.drawing_grid_horizontal_spacing, 9.0f);
    EXPECT_EQ(t.drawing_grid_vertical_spacing, 9.0f);
    EXPECT_EQ(t.compatibility_mode, 15u);
    // The loop variable takes its elements from one braced list, so all members named in it must
    // have the same type. A failure here does not tell which member was on.
    for (bool off : {t.track_revisions, t.even_and_odd_headers, t.mirror_margins, t.auto_hyphenation, t.link_styles,
                     t.remove_personal_information, t.remove_date_and_time, t.display_background_shape,
                     t.do_not_use_html_paragraph_auto_spacing, t.allow_space_of_same_style_in_table})
        EXPECT_FALSE(off);
    EXPECT_FALSE(t.balance_single_byte_double_byte_width);
    EXPECT_FALSE(t.do_not_wrap_text_with_punct);
    EXPECT_FALSE(t.do_not_auto_compress_pictures);
    EXPECT_TRUE(t.track_moves);
    EXPECT_TRUE(t.hyphenate_caps);
    EXPECT_FALSE(t.math);
    EXPECT_TRUE(t.footnote_pr.empty());
    EXPECT_TRUE(t.endnote_pr.empty());
    EXPECT_EQ(t.zoom_kind, ZoomKind::Unset);
    EXPECT_FALSE(t.attached_template);
    EXPECT_FALSE(t.character_spacing_control);
}

TEST(StoryParts, FreeIds) {
    struct Case {
        std::vector<uint32_t> existing;
        uint32_t expected;
    };
    // The new id is the highest one plus 1, even when there are gaps: {1, 2, 7} gives 8, not 3.
    // Only when kMax is taken does the search fall back to the smallest unused id from 1, so {1,
    // 3, kMax} gives 2.
    const Case cases[] = {
        {{}, 1},
        {{1}, 2},
        {{1, 2, 7}, 8},
        {{5, kMax}, 1},
        {{1, 2, 3, kMax}, 4},
        {{1, 3, kMax}, 2},
        {{kMax}, 1},
    };
    for (const Case& c : cases) {
        WordDocument d = new_word_document();
        for (uint32_t id : c.existing) d.parts[id] = StoryPart{{para("x")}, StoryKind::Footnote, {}};
        auto id = add_part_with_free_id(d, StoryKind::Comment, {para("new")});
        ASSERT_TRUE(id) << c.expected;
        EXPECT_EQ(*id, c.expected);
        EXPECT_EQ(d.parts.at(*id).kind, StoryKind::Comment);
        EXPECT_EQ(para_of(d.parts.at(*id).blocks[0]).text, "new");
        // One more part than before shows that the new part replaced none of the existing ones.
        EXPECT_EQ(d.parts.size(), c.existing.size() + 1);
    }
}

TEST(StoryParts, AddedInOrderAndEmptyListsGetAParagraph) {
    WordDocument d = new_word_document();
    // An empty block list is allowed: the part then gets one empty paragraph, so it has a block to
    // address. The second part's id follows from the first.
    EXPECT_EQ(add_story_part(d, StoryKind::Footnote, {}), 1u);
    EXPECT_EQ(add_story_part(d, StoryKind::TextBox, {para("a")}), 2u);
    const StoryPart& first = d.parts.at(1);
    ASSERT_EQ(first.blocks.size(), 1u);
    EXPECT_TRUE(para_of(first.blocks[0]).text.empty());
    EXPECT_EQ(first.body, TextBody{});
}

// Body: 0 paragraph "zero", 1 table of two rows (row 1, cell 0 holds a
// paragraph and a table whose cell holds "deep"), 2 paragraph "two".
WordDocument lookup_doc() {
    // "deep" sits at 1/1/0/1/0/0/0: body block 1, row 1, cell 0, block 1 of that cell, then row 0,
    // cell 0, block 0 of the inner table. The path cases of the tests below depend on this layout.
    BlockRef inner = table({{cell({para("deep")})}});
    // The rows differ in length, two cells and then one, so a cell index has to be checked against
    // its own row.
    BlockRef outer = table({{cell({para("r0")}), cell({para("r0c1")})}, {cell({para("r1"), inner})}});
    return doc_with_body({para("zero"), outer, para("two")});
}

TEST(PositionLookup, ReadOnlyPaths) {
    const WordDocument d = lookup_doc();
    struct Case {
        std::vector<uint32_t> path;
        const char* text;  // null: no paragraph
    };
    // A valid path has one index plus three for each table entered, so lengths 1, 4 and 7 can
    // match while 2, 3 and 5 cannot. The empty path stands for the first block. A path must also
    // end at a paragraph: 1/1/0/1 stops at the inner table and finds nothing.
    const Case cases[] = {
        {{}, "zero"},
        {{0}, "zero"},
        {{2}, "two"},
        {{1}, nullptr},                 // a table
        {{3}, nullptr},                 // past the end
        {{0, 0}, nullptr},              // 2 indices
        {{1, 0, 0}, nullptr},           // 3 indices
        {{1, 0, 0, 0, 0}, nullptr},     // 5 indices
        {{1, 0, 1, 0}, "r0c1"},
        {{1, 1, 0, 0}, "r1"},
        {{1, 1, 0, 1}, nullptr},        // ends at a table
        {{1, 1, 0, 1, 0, 0, 0}, "deep"},
        {{1, 2, 0, 0}, nullptr},        // row past the end
        {{1, 0, 2, 0}, nullptr},        // cell past the end
        {{0, 0, 0, 0}, nullptr},        // a paragraph entered as a table
    };
    for (const Case& c : cases) {
        const Paragraph* p = paragraph_at_position(d, StoryId::body(), c.path);
        if (!c.text) {
            EXPECT_EQ(p, nullptr) << format_block_path(c.path);
        } else {
            // Stops the test on a null result, since the next line reads through the pointer.
            ASSERT_NE(p, nullptr) << format_block_path(c.path);
            EXPECT_EQ(p->text, c.text);
        }
    }
    // The document has no parts. Reading from a missing story gives null, while the lookup for
    // change reports an error that names the story.
    EXPECT_EQ(paragraph_at_position(d, StoryId::part(1), std::vector<uint32_t>{0}), nullptr);
}

TEST(PositionLookup, ErrorsForChange) {
    struct Case {
        StoryId story;
        std::vector<uint32_t> path;
        std::string message;
    };
    // The message repeats the whole path as it was given, not just the index that failed. With a
    // path of valid length the story is looked up first, so part 9 with path 0 reports the story.
    const Case cases[] = {
        {StoryId::part(9), {0}, "no story Part(9)"},
        {StoryId::part(9), {0, 1}, "no paragraph at 0/1"},  // the length is checked before the story
        {StoryId::body(), {1, 5, 0, 0}, "no paragraph at 1/5/0/0"},
        {StoryId::body(), {1, 0, 3, 2}, "no paragraph at 1/0/3/2"},
        {StoryId::body(), {1}, "no paragraph at 1"},
        {StoryId::body(), {7}, "no paragraph at 7"},
        {StoryId::body(), {0, 0, 0, 0}, "no paragraph at 0/0/0/0"},
        {StoryId::body(), {1, 1, 0, 1, 0}, "no paragraph at 1/1/0/1/0"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new document, so one lookup for change cannot influence the
        // next.
        WordDocument d = lookup_doc();
        auto p = paragraph_at_mut(d, c.story, c.path);
        ASSERT_FALSE(p) << c.message;
        EXPECT_EQ(fmt_model_edit_error(p.error()), c.message);
    }
    // The empty path means block 0, which an empty body lacks. The message prints the path as
    // given, so nothing follows "at ".
    WordDocument empty = doc_with_body({});
    auto p = paragraph_at_mut(empty, StoryId::body(), std::vector<uint32_t>{});
    ASSERT_FALSE(p);
    EXPECT_EQ(fmt_model_edit_error(p.error()), "no paragraph at ");

    // The 2-row table of the issue: path 0/5/0/0.
    WordDocument two_rows = doc_with_body({table({{cell({para("a")})}, {cell({para("b")})}})});
    auto q = paragraph_at_mut(two_rows, StoryId::body(), std::vector<uint32_t>{0, 5, 0, 0});
    ASSERT_FALSE(q);
    EXPECT_EQ(fmt_model_edit_error(q.error()), "no paragraph at 0/5/0/0");

    WordDocument d = lookup_doc();
    // Returns the list that contains the block named by the last index, not the block itself. Path
    // 1/1/0/1 therefore gives the cell's list with "r1" and the inner table, although index 1 is
    // no paragraph.
    auto list = story_blocks_mut(d, StoryId::body(), std::vector<uint32_t>{1, 1, 0, 1});
    ASSERT_TRUE(list);
    EXPECT_EQ((*list)->size(), 2u);
}

TEST(PositionLookup, ChangesInACopyLeaveTheSourceAlone) {
    const WordDocument source = lookup_doc();
    const std::string before = json_text(source);
    // Copying a document copies references to blocks, so the copy and the source hold the same
    // ones until a lookup for change replaces those along its path.
    WordDocument copy = source;
    auto p = paragraph_at_mut(copy, StoryId::body(), std::vector<uint32_t>{1, 1, 0, 1, 0, 0, 0});
    ASSERT_TRUE(p);
    ASSERT_TRUE(para_insert_text(**p, 0, "very ", {}));
    EXPECT_EQ(json_text(source), before);
    EXPECT_NE(json_text(copy), before);
    EXPECT_EQ(paragraph_at_position(copy, StoryId::body(), std::vector<uint32_t>{1, 1, 0, 1, 0, 0, 0})->text,
              "very deep");
    // Blocks off the path stay shared.
    EXPECT_EQ(copy.body[0], source.body[0]);
    EXPECT_EQ(copy.body[2], source.body[2]);
    // At body level only the table on the path gets a new block. The edit is two tables down, and
    // every block that leads to it has to be replaced to keep the source as it was.
    EXPECT_NE(copy.body[1], source.body[1]);
}

TEST(Sections, RangesOfNineBlocks) {
    BlockList body;
    // The table at 4 carries no section and must neither end a range nor stop the scan.
    for (int i = 0; i < 9; ++i) body.push_back(i == 4 ? table({{cell({para("t")})}}) : para("p"));
    // The page width repeats the block index, so each range can be matched to the paragraph whose
    // properties it returns.
    for (int i : {2, 6}) std::get<Paragraph>(body[i]->v).section = SectionProps{.page_w = float(i)};
    const WordDocument d = doc_with_body(body);
    const auto ranges = section_ranges(d);
    // Paragraphs 2 and 6 each close a section, and the document's final section takes the rest:
    // blocks 0 to 2, 3 to 6 and 7 to 8. A range stores only its last block.
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].block, 2u);
    EXPECT_EQ(ranges[0].props->page_w, 2.0f);
    EXPECT_EQ(ranges[1].block, 6u);
    EXPECT_EQ(ranges[1].props->page_w, 6.0f);
    EXPECT_EQ(ranges[2].block, 8u);
    // Compares addresses: the last range points at the document's own final section, so ranges
    // must not outlive the document.
    EXPECT_EQ(ranges[2].props, &d.final_section);

    // A closing last block repeats its index; an empty body gives block 0.
    std::get<Paragraph>(body[8]->v).section = SectionProps{};
    // The document is a temporary that is gone after this statement. Only sizes and block numbers
    // may be read from the result, because the last range's `props` pointed into it.
    const auto last = section_ranges(doc_with_body(body));
    ASSERT_EQ(last.size(), 4u);
    EXPECT_EQ(last[2].block, 8u);
    EXPECT_EQ(last[3].block, 8u);
    const auto none = section_ranges(doc_with_body({}));
    // An empty body still yields the final section's range, so callers get at least one. Its block
    // 0 then names no existing block.
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].block, 0u);
}

// ---- Upkeep ----------------------------------------------------------------

TEST(ClosingParagraphs, Cases) {
    {
        // A body that already ends in a paragraph must come out with identical JSON, so running
        // the upkeep on a finished document changes nothing.
        WordDocument d = new_word_document();
        const std::string before = json_text(d);
        ensure_closing_paragraphs(d);
        EXPECT_EQ(json_text(d), before);
    }
    {
        WordDocument d = doc_with_body({table({{cell({para("a")})}})});
        ensure_closing_paragraphs(d);
        ASSERT_EQ(d.body.size(), 2u);
        EXPECT_TRUE(para_of(d.body[1]).text.empty());
    }
    {
        WordDocument d = doc_with_body({});
        ensure_closing_paragraphs(d);
        EXPECT_EQ(d.body.size(), 1u);
    }
    {
        // An empty cell and a cell ending in a table get a paragraph; a cell
        // of the nested table stays empty.
        BlockRef nested = table({{cell({})}});
        // Three cells cover the three states: empty, ending in a table, and already ending in a
        // paragraph. Only the first two grow, to 1 and 3 blocks.
        WordDocument d = doc_with_body({table({{cell({}), cell({para("x"), nested}), cell({para("y")})}}), para("after")});
        const WordDocument source = d;
        ensure_closing_paragraphs(d);
        const Table& t = table_of(d.body[0]);
        EXPECT_EQ(t.rows[0].cells[0].blocks.size(), 1u);
        ASSERT_EQ(t.rows[0].cells[1].blocks.size(), 3u);
        EXPECT_TRUE(para_of(t.rows[0].cells[1].blocks[2]).text.empty());
        EXPECT_EQ(t.rows[0].cells[2].blocks.size(), 1u);
        // The upkeep enters the tables directly in the body but not the tables inside their cells.
        EXPECT_TRUE(table_of(t.rows[0].cells[1].blocks[1]).rows[0].cells[0].blocks.empty());
        EXPECT_EQ(d.body.size(), 2u);
        // The source's shared table is untouched.
        EXPECT_TRUE(table_of(source.body[0]).rows[0].cells[0].blocks.empty());
    }
    {
        // Parts follow a weaker rule than the body: only an empty one is filled. Part 4 ends in a
        // table and keeps its single block.
        WordDocument d = new_word_document();
        d.parts[3] = StoryPart{{}, StoryKind::Footnote, {}};
        d.parts[4] = StoryPart{{table({{cell({para("z")})}})}, StoryKind::Header, {}};
        ensure_closing_paragraphs(d);
        ASSERT_EQ(d.parts[3].blocks.size(), 1u);
        EXPECT_TRUE(para_of(d.parts[3].blocks[0]).text.empty());
        EXPECT_EQ(d.parts[4].blocks.size(), 1u);  // a part ending in a table gets nothing
    }
}

TEST(NextShapeId, Cases) {
    EXPECT_EQ(next_shape_id(new_word_document()), 1u);
    {
        WordDocument d = doc_with_body({para_with(kObj + kObj, {shape(3), shape(9)})});
        // One more than the highest id, not the number of shapes and not the first gap: 3 and 9
        // give 10.
        EXPECT_EQ(next_shape_id(d), 10u);
    }
    {
        WordDocument d = doc_with_body({para_with(kObj, {shape(kMax)})});
        // The result stays at kMax instead of wrapping to 0.
        EXPECT_EQ(next_shape_id(d), kMax);
    }
    {
        // A shape in a part, one 20 tables deep, a group's child; a
        // grandchild is not visited.
        obj::Group inner;
        // The id 500 is far above the others. Had the grandchild been visited, the result would be
        // 501 instead of 41.
        inner.children.push_back(GroupChild{0, 0, shape(500)});
        obj::Group outer;
        outer.children.push_back(GroupChild{0, 0, shape(40)});
        outer.children.push_back(GroupChild{0, 0, InlineObject{std::move(inner)}});
        WordDocument d = doc_with_body({para_with(kObj, {InlineObject{std::move(outer)}})});
        EXPECT_EQ(next_shape_id(d), 41u);
        // Every shape added from here on has a higher id than those before it, so each new result
        // proves that its place was searched: 60 in a part gives 61, 70 below twenty tables gives
        // 71.
        d.parts[2] = StoryPart{{para_with(kObj, {shape(60)})}, StoryKind::TextBox, {}};
        EXPECT_EQ(next_shape_id(d), 61u);
        d.body.push_back(nested_tables(20, {para_with(kObj, {shape(70)})}));
        EXPECT_EQ(next_shape_id(d), 71u);
    }
}

TEST(TextBoxChains, Cases) {
    // Each pair is a box id and the id it links to; an empty second value ends the chain.
    auto doc_with_links = [](std::vector<std::pair<uint32_t, std::optional<uint32_t>>> links) {
        WordDocument d = new_word_document();
        for (auto [id, next] : links) {
            d.parts[id] = StoryPart{{para("t")}, StoryKind::TextBox, {}};
            d.parts[id].body.next = next;
        }
        return d;
    };
    using Chains = std::vector<std::vector<uint32_t>>;
    // A chain starts at a box that no other box links to. A box linked to itself and the pair 1 to
    // 2 to 1 have no such start, so they give nothing.
    EXPECT_EQ(linked_text_box_chains(doc_with_links({{1, 2}, {2, 3}, {3, {}}})), (Chains{{1, 2, 3}}));
    EXPECT_EQ(linked_text_box_chains(doc_with_links({{1, 1}})), Chains{});
    // Boxes 1 and 3 both link to 2. The lower start takes it, and 3 alone is too short to be a
    // chain.
    EXPECT_EQ(linked_text_box_chains(doc_with_links({{1, 2}, {2, {}}, {3, 2}})), (Chains{{1, 2}}));
    EXPECT_EQ(linked_text_box_chains(doc_with_links({{1, 2}, {2, 1}})), Chains{});
    // Separate chains come in the order of their first ids.
    EXPECT_EQ(linked_text_box_chains(doc_with_links({{1, 2}, {2, {}}, {5, 6}, {6, 7}, {7, {}}})),
              (Chains{{1, 2}, {5, 6, 7}}));
    {
        WordDocument d = doc_with_links({{1, 2}});
        // Part 2 is a footnote, so the link from box 1 leads to no text box and box 1 is left
        // without a chain.
        d.parts[2] = StoryPart{{para("f")}, StoryKind::Footnote, {}};
        EXPECT_EQ(linked_text_box_chains(d), Chains{});
    }
    {
        std::vector<std::pair<uint32_t, std::optional<uint32_t>>> links;
        for (uint32_t i = 1; i <= 300; ++i) links.push_back({i, i < 300 ? std::optional<uint32_t>(i + 1) : std::nullopt});
        const Chains chains = linked_text_box_chains(doc_with_links(links));
        ASSERT_EQ(chains.size(), 1u);
        // A chain is cut at 256 boxes. The remaining 44 start no chain of their own, as the single
        // result shows.
        ASSERT_EQ(chains[0].size(), 256u);
        EXPECT_EQ(chains[0].front(), 1u);
        EXPECT_EQ(chains[0].back(), 256u);
    }
}

}  // namespace

namespace {

TEST(WordDocumentJson, ProtectionCarriedWithDigestsOfItsHashes) {
    WordDocument d = new_word_document();
    const std::string plain = json_text(d);
    EXPECT_EQ(plain.find("\"protection\""), std::string::npos);  // only where a document has it
    d.settings.protection_edit = "readOnly";
    d.settings.protection_formatting = true;
    d.settings.protection_attributes = {{"w:hashValue", "c2VjcmV0"}, {"w:spinCount", "100000"}};
    const std::string text = json_text(d);
    // Attribute values appear only as SHA-256 digests, the spin count included, while names, edit
    // mode and formatting flag stay readable. The text match also fixes the key order: attributes,
    // edit, formatting.
    const std::string expected = R"("protection":{"attributes":[["w:hashValue",")" + sha256_hex("c2VjcmV0") +
                                 R"("],["w:spinCount",")" + sha256_hex("100000") +
                                 R"("]],"edit":"readOnly","formatting":true})";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_EQ(text.find("c2VjcmV0"), std::string::npos);
    // Another hash value is another form.
    d.settings.protection_attributes[0].second = "b3RoZXI=";
    // Digests still tell documents apart: changing only the hash value changes the JSON text.
    EXPECT_NE(json_text(d), text);
}

}  // namespace
