/*
 * Checks how compose_paragraph turns a stored paragraph into lines of runs, and how later steps
 * number, measure and look up what it holds. The helpers build paragraphs whose char_offsets leave
 * gaps of 8 units for controls; those gaps tell the composer where a control stands, while line
 * segments and char shape refs give positions in the same units. Text is cut by line, then by char
 * shape and language, with overlaps and rubies placed as runs of their own. Page number
 * placeholders are filled afterwards, in the composed lines.
 */
#include "renderer/composer.h"

#include <gtest/gtest.h>

#include "base/utf.h"

namespace drel::text {
namespace {

using model::ControlKind;

// A paragraph whose characters take their ordinary positions, with `gaps`
// control slots (8 units each) before the given character indexes.
model::HwpParagraph para(std::u32string_view text, std::vector<size_t> slots_before = {}) {
    model::HwpParagraph p;
    p.text = base::utf32_to_utf8(text);
    uint32_t pos = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        for (size_t s : slots_before)
            if (s == i) pos += 8;
        // para(U"abcd", {2}) gives the offsets 0, 1, 10, 11: the slot takes units 2 to 9. Tests
        // that start a line after a slot have to count it in, as seg(10) does for "cd". An index
        // equal to the text length never matches, so a control after the last character leaves no
        // gap.
        p.char_offsets.push_back(pos);
        pos += model::paragraph_units(text[i]);
    }
    p.char_count = pos + 1;
    p.has_para_text = true;
    return p;
}

// By default the text height equals the line height, so a test that passes neither gets a line
// whose height needs no correction. The start is a position in units and counts control slots, so
// it is not an index into the text.
model::LineSeg seg(uint32_t start, int32_t vpos = 0, int32_t height = 1000, int32_t text_height = 1000,
                   int32_t column_start = 0) {
    model::LineSeg s;
    s.text_start = start;
    s.vertical_pos = vpos;
    s.line_height = height;
    s.text_height = text_height;
    s.baseline_distance = 850;
    s.column_start = column_start;
    s.segment_width = 40000;
    return s;
}

model::Control inline_table() {
    model::HwpTable t;
    t.common.treat_as_char = true;
    t.cols = 1;
    t.rows = 1;
    model::HwpCell cell;
    cell.col_span = cell.row_span = 1;
    cell.width = 100000;  // too wide for the line: composition still sees a treat-as-char table
    t.cells.push_back(cell);
    return model::Control::make<ControlKind::Table>(std::move(t));
}

// The default ids start with 0xFFFFFFFF, an entry the composer passes over, so the run gets shape
// 7.
model::Control overlap(std::u32string chars, std::vector<uint32_t> ids = {0xFFFFFFFF, 7}) {
    model::CharOverlap ov;
    ov.chars.assign(chars.begin(), chars.end());
    ov.char_shape_ids = std::move(ids);
    ov.border_type = 2;
    ov.inner_char_size = 80;
    return model::Control::make<ControlKind::CharOverlap>(std::move(ov));
}

std::vector<std::string> texts(const ComposedLine& l) {
    std::vector<std::string> out;
    for (const auto& r : l.runs) out.push_back(r.text);
    return out;
}

TEST(Composer, SimpleParagraph) {
    model::HwpParagraph p = para(U"가나다");
    p.line_segs = {seg(0)};
    p.char_shapes = {{0, 5}};
    const ComposedParagraph c = compose_paragraph(p);
    ASSERT_EQ(c.lines.size(), 1u);
    ASSERT_EQ(c.lines[0].runs.size(), 1u);
    EXPECT_EQ(c.lines[0].runs[0].text, "가나다");
    EXPECT_EQ(c.lines[0].runs[0].char_shape_id, 5u);
    EXPECT_EQ(c.lines[0].runs[0].lang_slot, 0u);
    EXPECT_EQ(c.lines[0].line_height, 1000);
    EXPECT_EQ(c.lines[0].baseline_distance, 850);
}

TEST(Composer, LanguageSplits) {
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, size_t>> runs;
    };
    // Spaces and punctuation have no slot of their own and stay with the run before them: in "가,
    // A" the comma and space go to "가". At the start of a run there is nothing before them, so
    // they take a later slot, as in "  A가". Digits count as slot 1, which keeps "1,000" whole.
    // Empty text still gives one empty run in slot 0.
    const Case cases[] = {
        {"가A", {{"가", 0}, {"A", 1}}},
        {"가, A", {{"가, ", 0}, {"A", 1}}},
        {"  A가", {{"  A", 1}, {"가", 0}}},
        {"1,000원", {{"1,000", 1}, {"원", 0}}},
        {"漢字와", {{"漢字", 2}, {"와", 0}}},
        {"", {{"", 0}}},
        // Hangul (slot 0) before the first character of another slot: the
        // neutral characters leading the run take that later slot.
        {"  가A", {{"  ", 1}, {"가", 0}, {"A", 1}}},
        {"가A나", {{"가", 0}, {"A", 1}, {"나", 0}}},
        {", 가 漢", {{", ", 2}, {"가 ", 0}, {"漢", 2}}},
        {"가 나, 다", {{"가 나, 다", 0}}},
        {"(가)", {{"(가)", 0}}},
    };
    for (const auto& c : cases) {
        ComposedRun r;
        r.text = c.text;
        r.char_shape_id = 3;
        const auto out = split_runs_by_language({r});
        ASSERT_EQ(out.size(), c.runs.size()) << c.text;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].text, c.runs[i].first) << c.text;
            EXPECT_EQ(out[i].lang_slot, c.runs[i].second) << c.text;
            // Cutting by language must not lose the char shape, so each piece keeps the id of the
            // run it came from.
            EXPECT_EQ(out[i].char_shape_id, 3u);
        }
    }
}

TEST(Composer, CharShapeRuns) {
    model::HwpParagraph p = para(U"abcdef");
    p.line_segs = {seg(0), seg(3)};
    // Positions 0 to 2 form the first line and 3 to 5 the second. No ref stands at 3, so the
    // second line has to look back to the one at 2 for its first run and is cut again at 5.
    p.char_shapes = {{0, 1}, {2, 2}, {2, 3}, {5, 4}};
    const ComposedParagraph c = compose_paragraph(p);
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_EQ(texts(c.lines[0]), (std::vector<std::string>{"ab", "c"}));
    EXPECT_EQ(c.lines[0].runs[1].char_shape_id, 3u);  // the later of two refs at one position
    EXPECT_EQ(texts(c.lines[1]), (std::vector<std::string>{"de", "f"}));
    EXPECT_EQ(c.lines[1].runs[0].char_shape_id, 3u);  // in effect at the line start
    EXPECT_EQ(c.lines[1].runs[1].char_shape_id, 4u);
    EXPECT_EQ(c.lines[1].char_start, 3u);
}

// Runs cut by char shape in multi-byte text, each cut again by language.
TEST(Composer, CharShapeRunsOfMultiByteText) {
    model::HwpParagraph p = para(U"가A나다B");
    p.line_segs = {seg(0), seg(3)};
    // Ref positions count units and not UTF-8 bytes: the ref at 2 means "나", which starts at byte
    // 4 because "가" takes three bytes. The first line is cut there into "가A" and "나", and language
    // then parts "가" from "A".
    p.char_shapes = {{0, 1}, {2, 2}, {4, 3}};
    const ComposedParagraph c = compose_paragraph(p);
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_EQ(texts(c.lines[0]), (std::vector<std::string>{"가", "A", "나"}));
    EXPECT_EQ(c.lines[0].runs[1].lang_slot, 1u);
    EXPECT_EQ(c.lines[0].runs[1].char_shape_id, 1u);
    EXPECT_EQ(c.lines[0].runs[2].char_shape_id, 2u);
    EXPECT_EQ(texts(c.lines[1]), (std::vector<std::string>{"다", "B"}));
    EXPECT_EQ(c.lines[1].runs[0].char_shape_id, 2u);
    EXPECT_EQ(c.lines[1].runs[1].char_shape_id, 3u);
    EXPECT_EQ(c.lines[1].runs[1].lang_slot, 1u);
}

TEST(Composer, LineBreaksAndWhitespace) {
    // Both trailing line feeds leave the run text, and has_line_break records them. They add no
    // line, because the paragraph has a single segment.
    model::HwpParagraph p = para(U"abc\n\n");
    p.line_segs = {seg(0)};
    ComposedParagraph c = compose_paragraph(p);
    ASSERT_EQ(c.lines.size(), 1u);
    EXPECT_EQ(texts(c.lines[0]), (std::vector<std::string>{"abc"}));
    EXPECT_TRUE(c.lines[0].has_line_break);

    model::HwpParagraph spaces = para(U"  ");
    // The two segments share a vertical position and differ in column start, so they are parts of
    // one row, and a paragraph of nothing but spaces gets one line for them. Moving the second
    // down to 1600 makes it a row of its own.
    spaces.line_segs = {seg(0, 0, 1000, 1000, 0), seg(1, 0, 1000, 1000, 5000)};
    EXPECT_EQ(compose_paragraph(spaces).lines.size(), 1u);
    spaces.line_segs[1].vertical_pos = 1600;
    EXPECT_EQ(compose_paragraph(spaces).lines.size(), 2u);
}

// A picture or drawing object set as a character takes in its line the
// width and gap of a caption beside it, not of one above or below it.
TEST(Composer, InlineObjectTakesTheRoomOfACaptionBesideIt) {
    // A caption on the left or right adds its width and the gap, 3000 + 2000 + 500 = 5500. One
    // above or below leaves the object's 3000.
    for (const auto [direction, width] : {std::pair{model::CaptionDirection::Top, 3000},
                                          std::pair{model::CaptionDirection::Bottom, 3000},
                                          std::pair{model::CaptionDirection::Left, 3000 + 2000 + 500},
                                          std::pair{model::CaptionDirection::Right, 3000 + 2000 + 500}}) {
        model::Caption cap;
        cap.direction = direction;
        cap.width = 2000;
        cap.gap = 500;
        model::Picture pic;
        pic.common.treat_as_char = true;
        pic.common.width = 3000;
        // A picture holds its caption directly, while a shape holds it in its drawing part, so
        // both places are tested with the same caption.
        pic.caption = cap;
        model::RectangleShape r;
        r.common.treat_as_char = true;
        r.common.width = 3000;
        r.drawing.caption = cap;
        const model::HwpParagraph host;
        for (const model::Control& c : {model::Control::make<ControlKind::Picture>(std::move(pic)),
                                        model::Control::make<ControlKind::Shape>(model::ShapeObject{std::move(r)})}) {
            const auto ic = inline_object_width(c, 0, host);
            ASSERT_TRUE(ic.has_value());
            EXPECT_EQ(ic->width, width) << int(direction) << " " << int(c.kind());
        }
    }
}

TEST(Composer, InlineTableLines) {
    model::HwpParagraph p = para(U"가", {0});
    p.controls.push_back(inline_table());
    // The two segments differ only in text height and lie on either side of the switch: with 900
    // the line takes the text height, with 1000 it keeps the full 3000 of the segment.
    p.line_segs = {seg(0, 0, 3000, 900)};
    EXPECT_EQ(compose_paragraph(p).lines[0].line_height, 900);
    p.line_segs = {seg(0, 0, 3000, 1000)};
    EXPECT_EQ(compose_paragraph(p).lines[0].line_height, 3000);

    // A second segment of two syllables and a line feed.
    model::HwpParagraph q = para(U"가나다\n", {0});
    q.controls.push_back(inline_table());
    // The slot takes units 0 to 7, so "가" is at 8 and the second segment starts at "나". Its text
    // up to the line feed is drawn on the table's line, as a separate run. The second line is left
    // empty but not removed, so the line count still matches the segments.
    q.line_segs = {seg(0, 0, 3000, 1000), seg(9, 3000)};
    ComposedParagraph c = compose_paragraph(q);
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_EQ(texts(c.lines[0]), (std::vector<std::string>{"가", "나다"}));
    EXPECT_TRUE(c.lines[0].has_line_break);
    EXPECT_TRUE(c.lines[1].runs.empty());

    model::HwpParagraph r = para(U"xa\nb", {0});
    r.controls.push_back(inline_table());
    // Here text follows the line feed. "a" at unit 9 moves up to the first line and "b" stays on
    // the second. The line's char_start is 3, the index of "b" in the text, although its unit
    // position is 11.
    r.line_segs = {seg(0, 0, 3000, 900), seg(9, 3000, 2000, 500)};
    c = compose_paragraph(r);
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_EQ(texts(c.lines[0]), (std::vector<std::string>{"x", "a"}));
    EXPECT_EQ(texts(c.lines[1]), (std::vector<std::string>{"b"}));
    EXPECT_EQ(c.lines[1].char_start, 3u);
    EXPECT_EQ(c.lines[1].line_height, 2000);  // the segment's own height after the cut
    EXPECT_EQ(c.inline_controls.size(), 0u);   // the table is too wide for the line
    ASSERT_EQ(c.control_kinds.size(), 1u);
    EXPECT_EQ(c.control_kinds[0].kind, 0);
}

TEST(Composer, ALineIsAsTallAsItsStoredTextWhenThatIsTaller) {
    struct Case {
        int32_t line_height, text_height, want;
    };
    // With no inline table the taller of the two heights wins: 1338 over 1169, and 1000 over a
    // text height of 0.
    for (const Case c : {Case{1000, 1000, 1000}, Case{1169, 1338, 1338}, Case{1000, 1500, 1500}, Case{1000, 0, 1000}}) {
        model::HwpParagraph p = para(U"가나");
        p.line_segs = {seg(0, 0, c.line_height, c.text_height)};
        EXPECT_EQ(compose_paragraph(p).lines[0].line_height, c.want) << c.text_height;
    }
}

// A paragraph with text but no segments gets one line with default measures, height 400 and
// baseline 320. With no text, no segments and no controls there is no line at all.
TEST(Composer, WithoutSegments) {
    model::HwpParagraph p = para(U"a");
    p.char_shapes = {{0, 9}};
    ComposedParagraph c = compose_paragraph(p);
    ASSERT_EQ(c.lines.size(), 1u);
    EXPECT_EQ(c.lines[0].line_height, 400);
    EXPECT_EQ(c.lines[0].baseline_distance, 320);
    EXPECT_EQ(c.lines[0].runs[0].char_shape_id, 9u);
    EXPECT_TRUE(compose_paragraph(para(U"")).lines.empty());

    // This paragraph has neither text nor segments, so its only line comes from the overlap
    // control. The baseline is 340 here, not the 320 of a text line.
    model::HwpParagraph o;
    o.controls.push_back(overlap(U"①"));
    c = compose_paragraph(o);
    ASSERT_EQ(c.lines.size(), 1u);
    EXPECT_EQ(c.lines[0].line_height, 400);
    EXPECT_EQ(c.lines[0].baseline_distance, 340);
    ASSERT_EQ(c.lines[0].runs.size(), 1u);
    EXPECT_EQ(c.lines[0].runs[0].text, "①");
    EXPECT_EQ(c.lines[0].runs[0].char_shape_id, 7u);
    EXPECT_EQ(c.lines[0].runs[0].char_overlap, (ComposedRun::Overlap{2, 80}));
}

TEST(Composer, OverlapInsideRun) {
    // The characters have the offsets 0, 1, 10, 11. The gap before "c" is where the control
    // belongs, so a run that would otherwise be whole is cut in two around it.
    model::HwpParagraph p = para(U"abcd", {2});
    p.controls.push_back(overlap(U"가"));
    p.line_segs = {seg(0)};
    const ComposedParagraph c = compose_paragraph(p);
    ASSERT_EQ(c.lines.size(), 1u);
    EXPECT_EQ(texts(c.lines[0]), (std::vector<std::string>{"ab", "가", "cd"}));
    EXPECT_TRUE(c.lines[0].runs[1].char_overlap);
    EXPECT_FALSE(c.lines[0].runs[2].char_overlap);
}

TEST(Composer, RubyMainTextIsARunOfItsOwnAtTheControlWithTheShapeOfItsText) {
    model::HwpParagraph p = para(U"abcd", {2});
    // The slot takes units 2 to 9, so the change to shape 5 at unit 4 falls inside it. The ruby
    // keeps shape 3, in effect where the slot begins, and the change does not reach back to it.
    p.char_shapes = {{0, 3}, {4, 5}};
    model::Dutmal d;
    d.main_text = "漢字";
    d.sub_text = "한자";
    d.position_bottom = true;
    d.alignment = 2;
    d.size_ratio = 60;
    p.controls.push_back(model::Control::make<ControlKind::Dutmal>(d));
    p.line_segs = {seg(0)};
    const ComposedParagraph c = compose_paragraph(p);
    ASSERT_EQ(c.lines.size(), 1u);
    EXPECT_EQ(texts(c.lines[0]), (std::vector<std::string>{"ab", "漢字", "cd"}));
    const ComposedRun& r = c.lines[0].runs[1];
    EXPECT_EQ(r.ruby, (ComposedRun::Ruby{"한자", true, 2, 60}));
    EXPECT_EQ(r.char_shape_id, 3u);
    EXPECT_FALSE(c.lines[0].runs[0].ruby);

    // A paragraph of nothing but a ruby still shows it.
    model::HwpParagraph only;
    only.controls.push_back(model::Control::make<ControlKind::Dutmal>(d));
    const ComposedParagraph o = compose_paragraph(only);
    ASSERT_EQ(o.lines.size(), 1u);
    ASSERT_EQ(o.lines[0].runs.size(), 1u);
    EXPECT_EQ(o.lines[0].runs[0].text, "漢字");
}

TEST(Composer, OverlapAtLineBoundaryAndEnd) {
    model::HwpParagraph p = para(U"abcd", {2});
    p.controls.push_back(overlap(U"가"));
    // The slot ends right before unit 10, so by position it belongs to neither line's text. The
    // control stands before character 2, the first of the second line, and is drawn there.
    p.line_segs = {seg(0), seg(10)};  // "ab" | "cd"
    ComposedParagraph c = compose_paragraph(p);
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_EQ(texts(c.lines[0]), (std::vector<std::string>{"ab"}));
    EXPECT_EQ(texts(c.lines[1]), (std::vector<std::string>{"가", "cd"}));

    model::HwpParagraph q = para(U"abcd");
    q.controls.push_back(overlap(U"나"));
    q.line_segs = {seg(0), seg(2)};
    c = compose_paragraph(q);  // the control follows the last character
    EXPECT_EQ(texts(c.lines[1]), (std::vector<std::string>{"cd", "나"}));
}

TEST(Composer, DisplayTextAndSymbols) {
    // A \U escape takes exactly eight hex digits, so the "a" and "b" after the private-use
    // characters are letters of their own. A run keeps the stored characters in text and puts what
    // is drawn in display_text, so positions still refer to the original. U+F02D0 becomes an
    // overlap and therefore needs its own run between "a" and "b".
    model::HwpParagraph p = para(U"서\U000F012Ba\U000F02D0b\uE0BC");
    p.line_segs = {seg(0)};
    const ComposedParagraph c = compose_paragraph(p);
    ASSERT_EQ(c.lines.size(), 1u);
    const auto& runs = c.lines[0].runs;
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, base::utf32_to_utf8(U"서\U000F012B"));
    EXPECT_EQ(runs[0].display_text, "서(인)");
    EXPECT_EQ(runs[1].text, "a");
    EXPECT_EQ(runs[2].text, base::utf32_to_utf8(U"\U000F02D0"));
    EXPECT_EQ(runs[2].char_overlap, (ComposedRun::Overlap{4, 0}));
    EXPECT_EQ(runs[3].text, "b");
    EXPECT_EQ(runs[4].display_text, base::utf32_to_utf8(U"\u115F\u1161\u11AE"));
}

TEST(Composer, AutoNumberText) {
    EXPECT_EQ(format_auto_number_text(1, 1, std::nullopt), "①)");
    // Format 1 gives a circled digit for 1 but plain digits for 21.
    EXPECT_EQ(format_auto_number_text(21, 1, U'.'), "21.");
    EXPECT_EQ(format_auto_number_text(3, 5, U'.'), "c.");
    // Letters go on in pairs after Z, which is 26, so 27 is "AA".
    EXPECT_EQ(format_auto_number_text(27, 4, U'.'), "AA.");
    // A zero suffix counts as none: like the missing one above, it ends in ")".
    EXPECT_EQ(format_auto_number_text(2, 4, U'\0'), "B)");
    EXPECT_EQ(format_auto_number_text(3, 2, U'.'), "III.");
}

TEST(Composer, NoteNumberTextUsesTheWholeShape) {
    model::NoteShape shape;
    shape.number_format = 2;
    shape.prefix_char = U'<';
    shape.suffix_char = U'>';
    EXPECT_EQ(note_number_text(2, shape), "<II>");
    shape.number_format = 5;
    // A zero prefix adds nothing, but a zero suffix still gives the default ")".
    shape.prefix_char = 0;
    shape.suffix_char = 0;
    EXPECT_EQ(note_number_text(3, shape), "c)");
    // With this format the user symbol stands in place of the number, so note 1 shows as "*" and
    // only the suffix is added.
    shape.number_format = 0x81;
    shape.user_symbol = U'*';
    shape.suffix_char = U'.';
    EXPECT_EQ(note_number_text(1, shape), "*.");
}

TEST(Composer, PuaDigits) {
    EXPECT_EQ(decode_pua_digit_sequence(U"\U000F0292\U000F028A"), "20");
    EXPECT_EQ(decode_pua_digit_sequence(U"\U000F04A4\U000F0491\U000F049A"), "100");
    // An ordinary digit and empty input both give no value, so a caller can tell them from a
    // decoded number.
    EXPECT_FALSE(decode_pua_digit_sequence(U"0"));
    EXPECT_FALSE(decode_pua_digit_sequence(U""));
}

TEST(Composer, ControlLists) {
    model::HwpParagraph p = para(U"ab", {1});
    model::Note note;
    note.number = 3;
    p.controls.push_back(model::Control::make<ControlKind::Footnote>(std::move(note)));
    model::Equation eq;
    eq.common.width = 1234;
    p.controls.push_back(model::Control::make<ControlKind::Equation>(std::move(eq)));
    // Two slots lie between the letters, at units 1 to 8 and 9 to 16, which puts "b" at 17. Slots
    // are matched to controls in order, so the footnote and then the equation both stand before
    // character 1. The footnote goes to the marker list alone, and the equation to the other two.
    p.char_offsets = {0, 17};
    p.line_segs = {seg(0)};
    const ComposedParagraph c = compose_paragraph(p);
    ASSERT_EQ(c.footnote_markers.size(), 1u);
    EXPECT_EQ(c.footnote_markers[0], (FootnoteMarker{1, 3}));
    ASSERT_EQ(c.inline_controls.size(), 1u);
    EXPECT_EQ(c.inline_controls[0], (InlineControl{1, 1234, 1}));
    ASSERT_EQ(c.control_kinds.size(), 1u);
    EXPECT_EQ(c.control_kinds[0], (ComposedControl{1, 1}));
}

TEST(Composer, StoredLineStartsThatGoBackNeverDrawTextTwice) {
    // Starts 0, 6, 0, 3, 8 over ten letters (a damaged file): each letter
    // stands on one line only, the lines keep their count and order.
    model::HwpParagraph p = para(U"abcdefghij");
    // The first line takes letters 0 to 5. The second starts at 6 but the next start is 0, so it
    // gets nothing. The third would cover 0 to 2, already drawn. The fourth covers 3 to 7 and
    // keeps only 6 and 7, "gh", and the last takes the rest.
    p.line_segs = {seg(0), seg(6, 1000), seg(0, 2000), seg(3, 3000), seg(8, 4000)};
    const ComposedParagraph c = compose_paragraph(p);
    ASSERT_EQ(c.lines.size(), 5u);
    std::vector<std::string> got;
    for (const auto& l : c.lines) {
        std::string s;
        for (const auto& r : l.runs) s += r.text;
        got.push_back(s);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"abcdef", "", "", "gh", "ij"}));
    EXPECT_FALSE(c.stored_starts_in_order);

    // Rising starts are the ordinary case and leave the flag set, so the flag tells a damaged file
    // from a sound one.
    p.line_segs = {seg(0), seg(6, 1000)};
    EXPECT_TRUE(compose_paragraph(p).stored_starts_in_order);
}

}  // namespace
}  // namespace drel::text

#include "renderer/pagination/pagination.h"

namespace drel::text {
namespace {

model::Control page_number(uint8_t format, char32_t symbol = 0) {
    model::AutoNumber n;
    n.number_type = model::NumberType::Page;
    n.format = format;
    n.user_symbol = symbol;
    return model::Control::make<ControlKind::AutoNumber>(n);
}

// Runs are joined with nothing between them, so a test sees the whole text however it was cut.
std::string joined(const std::vector<ComposedLine>& lines) {
    std::string out;
    for (const auto& l : lines)
        for (const auto& r : l.runs) out += r.text;
    return out;
}

TEST(Composer, PageNumberPlaceholders) {
    // '-', the placeholder space spanning an 8-unit slot, a plain space, '-'.
    model::HwpParagraph p = para(U"-  -");
    // The second character starts at 1 and the next at 9. That width of 8 units marks it as a
    // control's placeholder, while the space at 9 takes one unit and is left as it is.
    p.char_offsets = {0, 1, 9, 10};
    p.char_count = 12;
    p.line_segs = {seg(0)};
    p.controls.push_back(page_number(0));
    struct Case {
        model::Control control;
        uint32_t page;
        const char* want;
    };
    // The fill uses the control's own format: page 3 in format 8 is the third syllable, "다", and
    // the symbol format ignores the page. 70000 is too large for Roman numerals here and falls
    // back to plain digits.
    const Case cases[] = {
        {page_number(0), 12, "-12 -"},
        {page_number(2), 12, "-XII -"},
        {page_number(8), 3, "-다 -"},
        {page_number(129, U'*'), 7, "-* -"},
        {page_number(2), 70000, "-70000 -"},
    };
    for (const auto& c : cases) {
        p.controls = {c.control};
        // The fill changes the lines in place, so each case composes the paragraph afresh.
        ComposedParagraph composed = compose_paragraph(p);
        fill_page_number_placeholders(composed.lines, p, c.page);
        EXPECT_EQ(joined(composed.lines), c.want);
    }
    // Two page-number controls but one placeholder: nothing changes.
    p.controls = {page_number(0), page_number(0)};
    ComposedParagraph composed = compose_paragraph(p);
    fill_page_number_placeholders(composed.lines, p, 5);
    EXPECT_EQ(joined(composed.lines), "-  -");
}

TEST(Composer, TotalPagePlaceholdersShowThePageCount) {
    // A page-number slot, a space, "/" and a total-page slot.
    model::HwpParagraph p = para(U"  / ");
    // The page slot takes units 0 to 7, the plain space 8, the slash 9 and the total slot 10 to
    // 17. Its end and the closing unit give the char_count of 19.
    p.char_offsets = {0, 8, 9, 10};
    p.char_count = 19;
    p.line_segs = {seg(0)};
    model::AutoNumber total;
    total.number_type = model::NumberType::TotalPage;
    // The controls are listed in the order of their slots, so the first placeholder gets the page
    // and the second the page count.
    p.controls = {page_number(0), model::Control::make<ControlKind::AutoNumber>(total)};
    ComposedParagraph composed = compose_paragraph(p);
    fill_page_number_placeholders(composed.lines, p, 2, 9);
    EXPECT_EQ(joined(composed.lines), "2 /9");
    // Without a known count the total's place stays as it is.
    composed = compose_paragraph(p);
    fill_page_number_placeholders(composed.lines, p, 2);
    EXPECT_EQ(joined(composed.lines), "2 / ");
}

TEST(Composer, FootnotePaths) {
    std::vector<model::HwpParagraph> body(2);
    model::Note note;
    // Three paragraphs make a found note easy to tell: a good path gives a size of 3 and a bad one
    // an empty result.
    note.paragraphs.resize(3);
    body[1].controls.push_back(model::Control::make<ControlKind::Footnote>(note));
    body[1].controls.push_back(page_number(0));
    // The first two numbers are the paragraph and the control within it. An index out of range, a
    // control of another kind or a cell path that leads to no table gives an empty result.
    EXPECT_EQ(resolve_footnote_path(FootnoteRef::Body{1, 0, 1}, body).size(), 3u);
    EXPECT_TRUE(resolve_footnote_path(FootnoteRef::Body{1, 1, 1}, body).empty());  // not a footnote
    EXPECT_TRUE(resolve_footnote_path(FootnoteRef::Body{5, 0, 1}, body).empty());
    EXPECT_TRUE(resolve_footnote_path(FootnoteRef::TableCell{1, 0, 0, 0, 0, 1}, body).empty());

    model::HwpTable t;
    t.cells.resize(2);
    t.cells[1].paragraphs.resize(1);
    t.cells[1].paragraphs[0].controls.push_back(model::Control::make<ControlKind::Footnote>(note));
    body[0].controls.push_back(model::Control::make<ControlKind::Table>(t));
    // The path goes through paragraph 0 and its control 0, the table, then cell 1, paragraph 0 and
    // control 0 there. The next check asks for cell 2 of a table with two cells.
    EXPECT_EQ(resolve_footnote_path(FootnoteRef::TableCell{0, 0, 1, 0, 0, 1}, body).size(), 3u);
    EXPECT_TRUE(resolve_footnote_path(FootnoteRef::TableCell{0, 0, 2, 0, 0, 1}, body).empty());

    // A note in a table nested in cell 0 of a table held by paragraph 1: the
    // inner table is control 1 of the cell's paragraph, the note control 0 of
    // paragraph 1 of its cell 1.
    model::HwpTable inner;
    inner.cells.resize(2);
    inner.cells[1].paragraphs.resize(2);
    inner.cells[1].paragraphs[1].controls.push_back(model::Control::make<ControlKind::Footnote>(note));
    model::HwpTable outer;
    outer.cells.resize(1);
    outer.cells[0].paragraphs.resize(1);
    outer.cells[0].paragraphs[0].controls.push_back(page_number(0));
    outer.cells[0].paragraphs[0].controls.push_back(model::Control::make<ControlKind::Table>(inner));
    // Paragraph 1 already holds a footnote and a page number, so the outer table becomes control
    // 2.
    body[1].controls.push_back(model::Control::make<ControlKind::Table>(outer));
    struct Case {
        std::vector<CellPathStep> nested;
        size_t note_control;
        size_t paragraphs;
    };
    // A nested step names a control, a cell and a paragraph, counted from the paragraph the path
    // has reached so far. {1, 1, 1} goes through control 1, the inner table, to paragraph 1 of its
    // cell 1. Each later case changes one of these numbers or drops the step.
    for (const Case& c : {Case{{{1, 1, 1}}, 0, 3u}, Case{{{0, 1, 1}}, 0, 0u} /* not a table */,
                          Case{{{1, 2, 1}}, 0, 0u} /* no such cell */, Case{{{1, 1, 2}}, 0, 0u} /* no such paragraph */,
                          Case{{{1, 1, 1}}, 1, 0u} /* no such control */, Case{{}, 1, 0u} /* the table, not a note */}) {
        // The note's control index applies to the paragraph where the nested steps end. With no
        // steps that is the outer cell's paragraph, where control 1 is the inner table.
        FootnoteRef::TableCell ref{1, 2, 0, 0, c.note_control, 1};
        ref.nested = c.nested;
        EXPECT_EQ(resolve_footnote_path(ref, body).size(), c.paragraphs) << c.nested.size() << " " << c.note_control;
    }
}

}  // namespace
}  // namespace drel::text
