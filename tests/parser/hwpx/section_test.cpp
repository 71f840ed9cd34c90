/*
 * Checks how read_section_xml turns section XML into the model, from text positions and controls
 * to tables, shapes and error texts. A test writes a fragment of hp: elements, sec() wraps it in a
 * root element, and read() or error_of() hands back the parsed section or the error text for
 * comparison with literal values. Character offsets, range tags, change marks and char_count are
 * expected in UTF-16 units, where a tab or a control takes eight and the paragraph end one. State
 * shared between calls is tested too: the nesting depth must be back at zero after a read, and a
 * tracked change left open must not reach the next one.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "model/model.h"
#include "parser/hwpx/section.h"
#include "parser/hwpx/section_readers.h"

namespace drel::hwpx {
namespace {

using model::ControlKind;

// The root declares the three prefixes the fragments use: hs for the section, hp for paragraph
// content, hc for shared parts such as points and brushes. A fragment that needs another prefix
// needs its declaration added here.
std::string sec(const std::string& inner) {
    return "<hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\" xmlns:hc=\"urn:c\">" + inner + "</hs:sec>";
}

// A failed parse is recorded with EXPECT_TRUE, since ASSERT macros work only in functions that
// return void. The test then goes on with an empty section, so callers check the paragraph count
// or use at(0) before they look inside.
model::Section read(const std::string& inner) {
    auto s = read_section_xml(sec(inner));
    EXPECT_TRUE(s) << (s ? "" : model::to_string(s.error()));
    return s ? std::move(*s) : model::Section{};
}

// A parse that succeeds gives the fixed text "(no error)", so a test that expects a failure shows
// a readable mismatch instead of reading an error that is not there.
std::string error_of(const std::string& inner) {
    auto s = read_section_xml(sec(inner));
    return s ? std::string("(no error)") : model::to_string(s.error());
}

std::vector<uint32_t> offsets(const model::HwpParagraph& p) { return p.char_offsets.to_vector(); }

// The smallest paragraph also pins the defaults: a paragraph whose XML holds no line layout still
// gets one line segment, with zero height.
TEST(HwpxSection, PlainParagraph) {
    auto s = read(R"(<hp:p paraPrIDRef="3" styleIDRef="2"><hp:run charPrIDRef="5"><hp:t>ab</hp:t></hp:run></hp:p>)");
    ASSERT_EQ(s.paragraphs.size(), 1u);
    const auto& p = s.paragraphs[0];
    EXPECT_EQ(p.para_shape_id, 3);
    EXPECT_EQ(p.style_id, 2);
    EXPECT_EQ(p.text, "ab");
    // One offset per character of the text, each the UTF-16 position where that character starts.
    EXPECT_EQ(offsets(p), (std::vector<uint32_t>{0, 1}));
    ASSERT_EQ(p.char_shapes.size(), 1u);
    // The pair is the position where the shape starts and the run's charPrIDRef, so the run's
    // shape 5 applies from position 0.
    EXPECT_EQ(p.char_shapes[0], (model::CharShapeRef{0, 5}));
    // Two letters and the paragraph end: 2 + 1 = 3.
    EXPECT_EQ(p.char_count, 3u);
    ASSERT_EQ(p.line_segs.size(), 1u);
    EXPECT_EQ(p.line_segs[0].tag, 0x60000u);
    EXPECT_EQ(p.line_segs[0].line_height, 0);
    EXPECT_TRUE(p.has_para_text);
}

// Highlighter marks become highlight range tags (kind 2, colour 0x00BBGGRR).
TEST(HwpxSection, HighlighterMarksBecomeRangeTags) {
    // The tag word keeps the kind in its top byte and the colour in the low 24 bits. Red and blue
    // change places on the way in, so #0000FF is expected as 0xFF0000 and the whole word as
    // 0x02FF0000.
    constexpr uint32_t kHighlight = 2u << 24;
    struct Case {
        const char* xml;
        std::vector<model::RangeTag> tags;
    };
    // Each xml is the content of a single run; the loop adds the paragraph around it. In the
    // second case the letter is at 0, the bookmark takes 1 to 8 and the astral character 9 and 10,
    // so the end marker stands at 11 and the tag is 0 to 11.
    const Case cases[] = {
        {R"(<hp:t>a<hp:markpenBegin color="#FFFF00"/>bc<hp:markpenEnd/>d</hp:t>)", {{1, 3, kHighlight | 0x00FFFF}}},
        // across a control and into a later hp:t; an astral character takes two units
        {R"(<hp:t><hp:markpenBegin color="#0000FF"/>a</hp:t><hp:ctrl><hp:bookmark name="m"/></hp:ctrl>)"
         R"(<hp:t>😀<hp:markpenEnd/>b</hp:t>)",
         {{0, 11, kHighlight | 0xFF0000}}},
        // a begin left open runs to the end of the text
        {R"(<hp:t>ab<hp:markpenBegin color="#00FF00"/>cd</hp:t>)", {{2, 4, kHighlight | 0x00FF00}}},
        // an end without a begin is dropped
        {R"(<hp:t>a<hp:markpenEnd/>b</hp:t>)", {}},
    };
    for (const auto& c : cases) {
        auto s = read(std::string("<hp:p><hp:run>") + c.xml + "</hp:run></hp:p>");
        ASSERT_EQ(s.paragraphs.size(), 1u) << c.xml;
        EXPECT_EQ(std::as_const(s.paragraphs[0].range_tags).vec(), c.tags) << c.xml;
    }
}

// Tracked-change markers become marks over the text between them (UTF-16
// positions, end exclusive); a change still open at a paragraph's end takes
// in the paragraph end (char_count) and goes on in the paragraphs after it,
// nested ones included, until its end marker.
TEST(HwpxSection, TrackChangeMarkersBecomeMarks) {
    using Marks = std::vector<model::TrackChangeMark>;
    // A mark reads as start, end, TcId, and true for a deletion or false for an insertion. The
    // outer vector needs an entry for each top-level paragraph, an empty one where no mark is
    // expected, because its size is also the expected paragraph count.
    struct Case {
        const char* what;
        std::string xml;
        std::vector<Marks> marks;  // per top-level paragraph
    };
    // These are std::string rather than literals so that the + in the cases below builds a string.
    // Adjacent raw literals are joined by the compiler before that + applies.
    const std::string p0 = "<hp:p><hp:run>", p1 = "</hp:run></hp:p>";
    // In the deletion across two paragraphs, the first holds "abc" with the marker after "ab". The
    // mark starts at 2 and ends at char_count, 3 + 1 = 4, so it covers the paragraph end. The next
    // paragraph resumes at 0 and closes after "d", at 1. The third has no mark, since the change
    // is closed by then.
    const Case cases[] = {
        {"insertion and deletion in one text",
         p0 + R"(<hp:t>ab<hp:deleteBegin Id="2" TcId="2"/>cd<hp:deleteEnd Id="2" TcId="2" paraend="0"/>e)"
              R"(<hp:insertBegin Id="1" TcId="1"/>fg<hp:insertEnd Id="1" TcId="1" paraend="0"/></hp:t>)" + p1,
         {{{2, 4, 2, true}, {5, 7, 1, false}}}},
        {"a tab and an astral character inside",
         p0 + "<hp:t><hp:insertBegin Id=\"1\" TcId=\"7\"/>a<hp:tab width=\"4000\" leader=\"0\" type=\"1\"/>"
              "\xF0\x9F\x98\x80<hp:insertEnd Id=\"1\" TcId=\"7\"/>b</hp:t>" + p1,
         {{{0, 11, 7, false}}}},
        {"markers between texts and around a control",
         p0 + R"(<hp:t>a</hp:t><hp:insertBegin Id="1" TcId="3"/><hp:ctrl><hp:bookmark name="m"/></hp:ctrl>)"
              R"(<hp:t>b</hp:t><hp:insertEnd Id="1" TcId="3"/><hp:t>c</hp:t>)" + p1,
         {{{1, 10, 3, false}}}},
        {"a deletion across two paragraphs",
         p0 + R"(<hp:t>ab<hp:deleteBegin Id="1" TcId="4"/>c</hp:t>)" + p1 + p0 +
             R"(<hp:t>d<hp:deleteEnd Id="1" TcId="4"/>e</hp:t>)" + p1 + p0 + "<hp:t>f</hp:t>" + p1,
         {{{2, 4, 4, true}}, {{0, 1, 4, true}}, {}}},
        {"a begin replaces the open change; an end closes whatever is open",
         p0 + R"(<hp:t><hp:insertBegin TcId="1"/>a<hp:deleteBegin TcId="2"/>b<hp:insertEnd TcId="1"/>c</hp:t>)" + p1,
         {{{0, 1, 1, false}, {1, 2, 2, true}}}},
        {"an end without a begin is dropped",
         p0 + R"(<hp:t>a<hp:insertEnd TcId="1"/>b</hp:t>)" + p1, {{}}},
        {"an insertion opened in a table cell runs on after the table",
         p0 + R"(<hp:t>a</hp:t><hp:tbl rowCnt="1" colCnt="1"><hp:tr><hp:tc><hp:subList><hp:p><hp:run>)"
              R"(<hp:t>x<hp:insertBegin TcId="5"/>y</hp:t></hp:run></hp:p></hp:subList><hp:cellAddr colAddr="0" rowAddr="0"/>)"
              R"(<hp:cellSpan colSpan="1" rowSpan="1"/></hp:tc></hp:tr></hp:tbl><hp:t>b<hp:insertEnd TcId="5"/>c</hp:t>)" + p1,
         {{{9, 10, 5, false}}}},
    };
    for (const auto& c : cases) {
        auto s = read(c.xml);
        // The counts must agree before the loop indexes both vectors with the same i.
        ASSERT_EQ(s.paragraphs.size(), c.marks.size()) << c.what;
        for (size_t i = 0; i < c.marks.size(); ++i)
            EXPECT_EQ(std::as_const(s.paragraphs[i].track_changes).vec(), c.marks[i]) << c.what << ", paragraph " << i;
    }
    // The cell paragraph of the last case: the insertion takes in its end.
    auto s = read(cases[6].xml);
    // The table is the first control of the outer paragraph. The read above picks the case by its
    // index, 6, so a case inserted before it means changing that index too.
    const model::HwpTable* t = s.paragraphs[0].controls[0].table();
    // The counts are checked first because the lines below index into the cell and its paragraph.
    ASSERT_TRUE(t && t->cells.size() == 1 && t->cells[0].paragraphs.size() == 1);
    const model::HwpParagraph& cell = t->cells[0].paragraphs[0];
    // The cell holds "xy" with the marker after "x", so its mark starts at 1 and runs to
    // char_count, 2 + 1 = 3. The outer paragraph takes the insertion up only after the table: "a"
    // is at 0, the table takes 1 to 8, so that mark is 9 to 10.
    EXPECT_EQ(std::as_const(cell.track_changes).vec(), (Marks{{1, 3, 5, false}}));
    EXPECT_EQ(cell.char_count, 3u);
    // A part read after one left a change open starts with none open.
    auto open = read(p0 + R"(<hp:t>a<hp:deleteBegin TcId="1"/>b</hp:t>)" + p1);
    // This read must come after the one that leaves a deletion open. In the other order the test
    // could not notice a change carried from one call into the next.
    auto next = read(p0 + "<hp:t>c</hp:t>" + p1);
    ASSERT_EQ(next.paragraphs.size(), 1u);
    EXPECT_TRUE(next.paragraphs[0].track_changes.empty());
}

// Covers how text, offsets and char_count move apart: a table takes units but adds no character,
// while a tab or an auto number adds one character and takes eight units.
TEST(HwpxSection, PositionsWithMarkersTabsAndAstralCharacters) {
    struct Case {
        const char* xml;
        const char* text;
        std::vector<uint32_t> offsets;
        uint32_t char_count;
    };
    // Trace for the field case: the field begin takes 0 to 7, "a" is at 8, the auto number at 9
    // stands as a space and takes eight units, "b" is at 17, the field end takes 18 to 25, and the
    // paragraph end makes 27. A soft hyphen takes only one unit, so the letter after it is at 2. A
    // reference with an unknown name stays in the text as written.
    const Case cases[] = {
        // a table before a letter
        {R"(<hp:p><hp:run><hp:tbl rowCnt="0" colCnt="0"></hp:tbl><hp:t>x</hp:t></hp:run></hp:p>)", "x", {8}, 10},
        // a tab inside hp:t
        {R"(<hp:p><hp:run><hp:t>a<hp:tab width="4000" leader="0" type="1"/>b</hp:t></hp:run></hp:p>)", "a\tb",
         {0, 1, 9}, 11},
        // astral character
        {"<hp:p><hp:run><hp:t>\xF0\x9F\x98\x80" "b</hp:t></hp:run></hp:p>", "\xF0\x9F\x98\x80" "b", {0, 2}, 4},
        // auto number between two letters
        {R"(<hp:p><hp:run><hp:t>a</hp:t><hp:ctrl><hp:autoNum num="1" numType="PAGE"/></hp:ctrl><hp:t>b</hp:t></hp:run></hp:p>)",
         "a b", {0, 1, 9}, 11},
        // field around both letters and the auto number
        {R"(<hp:p><hp:run><hp:ctrl><hp:fieldBegin id="1" type="CLICK_HERE"/></hp:ctrl><hp:t>a</hp:t><hp:ctrl><hp:autoNum num="1"/></hp:ctrl><hp:t>b</hp:t><hp:ctrl><hp:fieldEnd beginIDRef="1" fieldid="2"/></hp:ctrl></hp:run></hp:p>)",
         "a b", {8, 9, 17}, 27},
        // soft hyphen between two texts
        {R"(<hp:p><hp:run><hp:t>a</hp:t><hp:softHyphen/><hp:t>b</hp:t></hp:run></hp:p>)", "a\nb", {0, 1, 2}, 4},
        // references inside hp:t
        {R"(<hp:p><hp:run><hp:t>&lt;&#x41;&foo;</hp:t></hp:run></hp:p>)", "<A&foo;", {0, 1, 2, 3, 4, 5, 6}, 8},
        // text inside an unknown wrapper
        {R"(<hp:p><hp:wrap><hp:t>q</hp:t></hp:wrap></hp:p>)", "q", {0}, 2},
    };
    for (const auto& c : cases) {
        auto s = read(c.xml);
        ASSERT_EQ(s.paragraphs.size(), 1u) << c.xml;
        EXPECT_EQ(s.paragraphs[0].text, c.text) << c.xml;
        EXPECT_EQ(s.paragraphs[0].char_offsets, c.offsets) << c.xml;
        EXPECT_EQ(s.paragraphs[0].char_count, c.char_count) << c.xml;
    }
}

// The second field end refers to id 7, which no field begin here carries. It is kept as a marker
// of its own instead of closing a range.
TEST(HwpxSection, TabEntriesAndFieldRanges) {
    auto s = read(
        R"(<hp:p><hp:run><hp:t>a<hp:tab width="4000" leader="0" type="1"/></hp:t>)"
        R"(<hp:ctrl><hp:fieldBegin id="1" type="CLICK_HERE" name="n"/></hp:ctrl><hp:t>xy</hp:t>)"
        R"(<hp:ctrl><hp:fieldEnd beginIDRef="1" fieldid="2"/></hp:ctrl>)"
        R"(<hp:ctrl><hp:fieldEnd beginIDRef="7" fieldid="9"/></hp:ctrl></hp:run></hp:p>)");
    const auto& p = s.paragraphs.at(0);
    ASSERT_EQ(p.tab_ext.size(), 1u);
    // The first three values are the width, leader and type of hp:tab; the rest are expected to be
    // zero.
    EXPECT_EQ(p.tab_ext[0], (model::TabExt{4000, 0, 1, 0, 0, 0, 0}));
    ASSERT_EQ(p.field_ranges.size(), 1u);
    // Field ranges count characters of the text, not UTF-16 units. The text is "a", a tab, "x",
    // "y", so the field covers characters 2 to 4 with the end exclusive, although "x" starts at
    // unit 17. The last value is the index of the field's control.
    EXPECT_EQ(p.field_ranges[0], (model::FieldRange{2, 4, 0}));
    ASSERT_EQ(p.field_end_markers.size(), 1u);
    // The unmatched end stands after all four characters and keeps its beginIDRef, 7, and its
    // fieldid, 9.
    EXPECT_EQ(p.field_end_markers[0], (model::FieldEndMarker{4, 7, 9, 0}));
    const auto* f = p.controls.vec().at(0).field();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->field_type, model::FieldType::ClickHere);
    EXPECT_EQ(f->ctrl_id, 0x25636C6Bu);
    EXPECT_EQ(f->name, "n");
}

// Break types seen here are 1 for a section start, 2 for a paragraph with its own column
// definition and 4 for a page break. The first paragraph carries two reasons for a break and the
// second two others, which fixes which reason wins.
TEST(HwpxSection, BreaksRunsAndSectionDefinitions) {
    auto s = read(
        R"(<hp:p pageBreak="true"><hp:run><hp:secPr textDirection="VERTICAL" spaceColumns="70000" tabStop="8000">)"
        R"(<hp:pagePr landscape="narrowly" width="59528" height="84188" gutterType="LEFT_RIGHT">)"
        R"(<hp:margin left="1" right="2" top="3" bottom="4" header="5" footer="6" gutter="7"/></hp:pagePr>)"
        R"(<hp:startNum pageStartsOn="ODD" page="3"/><hp:visibility hideFirstHeader="true" border="HIDE_ALL"/>)"
        R"(<hp:colPr type="BALANCED_NEWSPAPER" colCount="2" sameSz="0"><hp:colSz width="20000" gap="1134"/><hp:colSz width="22000"/></hp:colPr>)"
        R"(</hp:secPr></hp:run></hp:p>)"
        R"(<hp:p pageBreak="1" columnBreak="1"><hp:run charPrIDRef="4"/><hp:run><hp:t>x</hp:t></hp:run></hp:p>)"
        R"(<hp:p><hp:run><hp:ctrl><hp:colPr colCount="1"/></hp:ctrl></hp:run></hp:p>)"
        R"(<hp:p/>)");
    // The input has four hp:p elements. The last is self-closed and gives no paragraph.
    ASSERT_EQ(s.paragraphs.size(), 3u);
    const auto& def = s.section_def;
    // The value wraps at 16 bits instead of being clamped or dropped: 70000 - 65536 = 4464.
    EXPECT_EQ(def.column_gap, 4464);
    EXPECT_EQ(def.default_tab_stop, 8000u);
    // Bits 16 to 18 of the section word hold the text direction; VERTICAL is 1.
    EXPECT_EQ((def.attr >> 16) & 7, 1u);
    EXPECT_TRUE(def.page_def.landscape);
    // Bit 0 goes with landscape, and the field from bit 1 holds the gutter type, 1 for LEFT_RIGHT.
    // The word must agree with the separate landscape member checked above.
    EXPECT_EQ(def.page_def.attr, 1u | (1u << 1));
    EXPECT_EQ(def.page_def.margin_gutter, 7u);
    EXPECT_EQ(def.page_starts_on, 1);
    // The page-start choice is stored twice, as page_starts_on and in bits 20 and 21 of the
    // section word. ODD is 1 in both.
    EXPECT_EQ((def.attr >> 20) & 3, 1u);
    EXPECT_EQ(def.page_start_number, 3);
    // hideFirstHeader leaves hide_header unset, while the border value HIDE_ALL sets hide_border.
    EXPECT_FALSE(def.hide_header);
    EXPECT_TRUE(def.hide_border);
    // This paragraph also asks for a page break, but hp:secPr takes precedence and the break type
    // is 1, not 4.
    const auto& p0 = s.paragraphs[0];
    // The paragraph with the section properties starts the section.
    EXPECT_EQ(p0.break_type, 1);
    EXPECT_EQ(p0.break_flags, 0x01);
    // The hp:colPr nested in hp:secPr becomes a control of its own, after the section definition.
    ASSERT_EQ(p0.controls.size(), 2u);
    EXPECT_EQ(p0.controls[0].kind(), ControlKind::SectionDef);
    const auto* cd = p0.controls[1].column_def();
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->column_type, 1);
    // Widths and gaps are parallel lists with one entry for each hp:colSz. The last column states
    // no gap and gets 0, so both lists keep the same length.
    EXPECT_EQ(cd->widths, (std::vector<uint16_t>{20000, 22000}));
    EXPECT_EQ(cd->gaps, (std::vector<uint16_t>{1134, 0}));
    // Two controls of eight units and the paragraph end: 2 * 8 + 1 = 17.
    EXPECT_EQ(p0.char_count, 17u);
    // With both breaks asked for, the page break wins over the column break.
    EXPECT_EQ(s.paragraphs[1].break_type, 4);
    // The empty first run still adds its shape at position 0. The second run names no shape and
    // carries on with 4, also at 0, and the two equal entries are not merged.
    EXPECT_EQ(s.paragraphs[1].char_shapes,
              (std::vector<model::CharShapeRef>{{0, 4}, {0, 4}}));
    // Neither break attribute is set here; the hp:colPr inside hp:ctrl alone makes the break.
    EXPECT_EQ(s.paragraphs[2].break_type, 2);
}

// The lead fill is the BOTH entry where there is one. The extra fills are in the order even, odd
// whatever the order in the XML, and a missing one is filled with a copy of the lead.
TEST(HwpxSection, PageBorderFillsKeepTheirSettingsInBothEvenOddOrder) {
    struct Case {
        const char* name;
        std::string borders;
        model::PageBorderFill lead;
        std::vector<uint16_t> extra_ids;  // border fill ids of the even and odd entries
    };
    const std::string both =
        R"(<hp:pageBorderFill type="BOTH" borderFillIDRef="4" textBorder="PAPER" headerInside="1" footerInside="0" )"
        R"(fillArea="PAGE"><hp:offset left="1417" right="-20" top="3" bottom="4"/></hp:pageBorderFill>)";
    // Bit 0 is set for textBorder PAPER, bit 1 for a header inside, bit 2 for a footer inside, and
    // the field from bit 3 holds the fill area: 0 PAPER, 1 PAGE, 2 BORDER. The right offset of -20
    // is kept as its 16-bit pattern, 65516.
    const model::PageBorderFill both_fill{1u | 2u | (1u << 3), 1417, static_cast<uint16_t>(-20), 3, 4, 4};
    const std::vector<Case> cases = {
        {"all three, odd before even",
         both +
             R"(<hp:pageBorderFill type="ODD" borderFillIDRef="7" textBorder="CONTENT" headerInside="0" footerInside="1" fillArea="BORDER"/>)"
             R"(<hp:pageBorderFill type="EVEN" borderFillIDRef="6" textBorder="PAPER" headerInside="0" footerInside="0" fillArea="PAPER"/>)",
         both_fill,
         {6, 7}},
        {"only the one for both pages", both, both_fill, {4, 4}},
        {"only an even one leads as well",
         R"(<hp:pageBorderFill type="EVEN" borderFillIDRef="2" textBorder="CONTENT" headerInside="0" footerInside="1" fillArea="BORDER"/>)",
         {4u | (2u << 3), 0, 0, 0, 0, 2},
         {2, 2}},
        {"none", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hp:offset of 99 after the borders is a direct child of hp:secPr and belongs to no
        // border fill. If the reader took it for one, the offsets compared below would be 99
        // instead of those of the lead.
        auto s = read(R"(<hp:p><hp:run><hp:secPr><hp:pagePr width="59528" height="84188"/>)" + c.borders +
                      R"(<hp:offset left="99" right="99" top="99" bottom="99"/></hp:secPr></hp:run></hp:p>)");
        const auto& def = s.section_def;
        EXPECT_EQ(def.page_border_fill.attr, c.lead.attr);
        EXPECT_EQ(def.page_border_fill.border_fill_id, c.lead.border_fill_id);
        EXPECT_EQ(def.page_border_fill.offset_left, c.lead.offset_left);
        EXPECT_EQ(def.page_border_fill.offset_right, c.lead.offset_right);
        EXPECT_EQ(def.page_border_fill.offset_top, c.lead.offset_top);
        EXPECT_EQ(def.page_border_fill.offset_bottom, c.lead.offset_bottom);
        std::vector<uint16_t> ids;
        for (const auto& f : def.extra_page_border_fills) ids.push_back(f.border_fill_id);
        EXPECT_EQ(ids, c.extra_ids);
        // Only the first case has 7 as its odd id, so this picks the case with three distinct
        // entries. The even fill has PAPER only, giving 1; the odd one has the footer inside and
        // BORDER, giving 4 + 16 = 20.
        if (c.extra_ids.size() == 2 && c.extra_ids[1] == 7) {
            EXPECT_EQ(def.extra_page_border_fills[0].attr, 1u);
            EXPECT_EQ(def.extra_page_border_fills[1].attr, 4u | (2u << 3));
        }
    }
}

// One hp:ctrl may hold several controls, and they come out in document order. The header inside
// hp:unknown gives no control, and the junk child of hp:newNum does not disturb what follows it.
TEST(HwpxSection, ControlsOfCtrl) {
    // The hp:autoNum line uses the raw string delimiter x because its suffixChar value puts a
    // closing bracket right before a quote, which would end a plain raw string there.
    auto s = read(
        R"(<hp:p><hp:run><hp:ctrl>)"
        R"(<hp:header applyPageType="ODD"><hp:subList textWidth="42520" textHeight="4252"><hp:p><hp:run><hp:t>h</hp:t></hp:run></hp:p><hp:p/><hp:p></hp:p></hp:subList></hp:header>)"
        R"(<hp:footNote number="3" suffixChar="41" instId="12345"><hp:subList><hp:p><hp:run><hp:t>n</hp:t></hp:run></hp:p></hp:subList></hp:footNote>)"
        R"(<hp:pageNum pos="CENTER" formatType="HANJA" sideChar=""/>)"
        R"(<hp:pageHiding hideHeader="1" hideFill="true" hidePageNum="TRUE"/>)"
        R"(<hp:bookmark name="a&amp;b"/>)"
        R"(<hp:newNum num="4" numType="FIGURE"><junk/></hp:newNum>)"
        R"(<hp:unknown><hp:header><hp:subList><hp:p/></hp:subList></hp:header></hp:unknown>)"
        R"x(<hp:autoNum num="7" numType="PAGE"><hp:autoNumFormat type="ROMAN_SMALL" suffixChar=")" supscript="true"/></hp:autoNum>)x"
        R"(</hp:ctrl></hp:run></hp:p>)");
    const auto& p = s.paragraphs.at(0);
    ASSERT_EQ(p.controls.size(), 7u);
    const auto* h = p.controls[0].header_footer();
    ASSERT_TRUE(h);
    EXPECT_EQ(p.controls[0].kind(), ControlKind::Header);
    EXPECT_EQ(h->apply, model::HeaderFooterApply::Odd);
    EXPECT_EQ(h->text_width, 42520u);
    // The list holds three hp:p elements. The self-closed one is skipped, while the one with an
    // empty open and close pair counts as a paragraph.
    EXPECT_EQ(h->paragraphs.size(), 2u);
    const auto* n = p.controls[1].note();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->number, 3);
    // A note's suffix is written as a decimal character code, and 41 is the closing bracket. The
    // auto number further down writes the character itself.
    EXPECT_EQ(n->suffix_char, U')');
    EXPECT_EQ(n->instance_id, 12345u);
    const auto* pn = p.controls[2].page_number_pos();
    EXPECT_EQ(pn->position, 5);
    EXPECT_EQ(pn->format, 13);  // 一, 二, 三
    EXPECT_EQ(pn->dash_char, U'-');
    const auto* ph = p.controls[3].page_hide();
    EXPECT_TRUE(ph->hide_header && ph->hide_fill);
    // Flags are case-sensitive: "1" and "true" are taken as set, "TRUE" is not.
    EXPECT_FALSE(ph->hide_page_number);
    EXPECT_EQ(p.controls[4].bookmark()->name, "a&b");
    // FIGURE and the model's Picture are the same kind of number.
    EXPECT_EQ(p.controls[5].new_number()->number_type, model::NumberType::Picture);
    EXPECT_EQ(parse_number_type("TOTAL_PAGE"), model::NumberType::TotalPage);
    const auto* an = p.controls[6].auto_number();
    EXPECT_EQ(an->format, 3);
    EXPECT_EQ(an->suffix_char, U')');
    EXPECT_TRUE(an->superscript);
    EXPECT_EQ(an->stored_number, 7);
    // Markers: header, footnote, pageNum, pageHiding, bookmark, newNum (control), autoNum (character).
    EXPECT_EQ(p.text, " ");
    // The text is the single space that stands for the auto number. The six controls before it add
    // no character but take eight units each, so it starts at 6 * 8 = 48.
    EXPECT_EQ(p.char_offsets, (std::vector<uint32_t>{48}));
}

// Number shapes of page-number positions and auto numbers: the names the
// authoring program writes for numbering levels, the short names of older
// packages, and digits for anything else.
TEST(HwpxSection, NumberShapesOfNumberControls) {
    struct Case {
        const char* text;
        uint8_t code;
    };
    // Several names share a code, such as HANGUL and HANGUL_SYLLABLE at 8, or IDEOGRAPH and HANJA
    // at 13. An unknown name falls back to 0, the code of DIGIT.
    for (const Case c : {Case{"DIGIT", 0}, Case{"CIRCLED_DIGIT", 1}, Case{"CIRCLE_DIGIT", 1}, Case{"ROMAN_CAPITAL", 2},
                         Case{"ROMAN_SMALL", 3}, Case{"LATIN_CAPITAL", 4}, Case{"LATIN_SMALL", 5},
                         Case{"CIRCLED_LATIN_CAPITAL", 6}, Case{"HANGUL_SYLLABLE", 8}, Case{"HANGUL", 8},
                         Case{"HANGUL_JAMO", 10}, Case{"HANGUL_PHONETIC", 12}, Case{"IDEOGRAPH", 13},
                         Case{"HANJA", 13}, Case{"DECAGON_CIRCLE_HANJA", 16}, Case{"WHATEVER", 0}}) {
        // The same name goes into both controls through the {0} placeholder, so the page number
        // and the auto number are held to one table. A literal brace added to this XML would have
        // to be doubled for fmt.
        auto s = read(fmt::format(R"(<hp:p><hp:run><hp:ctrl><hp:pageNum pos="BOTTOM_CENTER" formatType="{0}"/>)"
                                  R"(<hp:autoNum num="1" numType="PAGE"><hp:autoNumFormat type="{0}"/></hp:autoNum>)"
                                  R"(</hp:ctrl></hp:run></hp:p>)",
                                  c.text));
        const auto& p = s.paragraphs.at(0);
        ASSERT_EQ(p.controls.size(), 2u) << c.text;
        EXPECT_EQ(p.controls[0].page_number_pos()->format, c.code) << c.text;
        EXPECT_EQ(p.controls[1].auto_number()->format, c.code) << c.text;
    }
}

// A field's parameters are kept in two forms, as parsed members and as the XML they came from.
TEST(HwpxSection, FieldParameters) {
    auto s = read(
        R"(<hp:p><hp:run><hp:ctrl><hp:fieldBegin id="7" type="MEMO" name="x">)"
        R"(<hp:parameters cnt="1" name=""><hp:stringParam name="Command">A&amp;B</hp:stringParam>)"
        R"(<hp:integerParam name="Number"> +12 </hp:integerParam><hp:integerParam name="Prop">9</hp:integerParam></hp:parameters>)"
        R"(<hp:subList><hp:p><hp:run><hp:t>m</hp:t></hp:run></hp:p><hp:p/><hp:p></hp:p></hp:subList>)"
        R"(</hp:fieldBegin></hp:ctrl></hp:run></hp:p>)");
    const auto* f = s.paragraphs.at(0).controls.vec().at(0).field();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->field_type, model::FieldType::Memo);
    // The Command parameter is stored with its references resolved.
    EXPECT_EQ(f->command, "A&B");
    // Spaces around the number and a leading plus sign are accepted, so " +12 " gives 12.
    EXPECT_EQ(f->memo_index, 12u);
    // The Prop parameter supplies the field's attribute word.
    EXPECT_EQ(f->attr, 9u);
    EXPECT_EQ(f->memo_paragraphs.size(), 2u);
    // The parameter block is kept character for character, spaces and the escaped ampersand
    // included, unlike the decoded command above.
    EXPECT_EQ(f->hwpx_texts[1],
              R"(<hp:parameters cnt="1" name=""><hp:stringParam name="Command">A&amp;B</hp:stringParam>)"
              R"(<hp:integerParam name="Number"> +12 </hp:integerParam><hp:integerParam name="Prop">9</hp:integerParam></hp:parameters>)");
}

// Repeated, missing and out-of-range attributes are mixed in on purpose of the checks below, so a
// change to this XML can shift several expected values at once.
TEST(HwpxSection, TableCellsAndRowSizes) {
    auto s = read(
        R"(<hp:p><hp:run><hp:tbl rowCnt="2" colCnt="2" pageBreak="CELL" repeatHeader="1" noAdjust="1" id="5" instid="9">)"
        R"(<hp:sz width="4000" height="1"/><hp:sz width="0" height="2"/><hp:pos treatAsChar="true" vertRelTo="PARA"/>)"
        R"(<hp:outMargin left="70000" right="1" top="2" bottom="3"/><hp:inMargin left="4" right="5" top="6" bottom="7"/>)"
        R"(<hp:tr><hp:tc header="1"><hp:cellSpan colSpan="0" rowSpan="3"/><hp:subList vertAlign="CENTER" textDirection="VERTICALALL"></hp:subList></hp:tc>)"
        R"(<hp:tc><hp:cellAddr colAddr="1"/><hp:subList><hp:p><hp:run><hp:t>b</hp:t></hp:run></hp:p></hp:subList></hp:tc></hp:tr>)"
        R"(<hp:tr><hp:tc name=""><hp:cellAddr colAddr="0" rowAddr="1"/></hp:tc><hp:tc name="s1"><hp:cellAddr colAddr="1" rowAddr="1"/></hp:tc></hp:tr>)"
        R"(</hp:tbl></hp:run></hp:p>)");
    const auto* t = s.paragraphs.at(0).controls.vec().at(0).table();
    ASSERT_TRUE(t);
    // With both id and instid present, instid gives the instance id.
    EXPECT_EQ(t->common.instance_id, 9u);
    // The last hp:sz wins as a whole: its zero width replaces the 4000 of the one before.
    EXPECT_EQ(t->common.width, 0u);
    EXPECT_EQ(t->common.height, 2u);
    EXPECT_TRUE(t->common.treat_as_char);
    EXPECT_EQ(t->common.vert_rel_to, model::VertRelTo::Para);
    // 14 is bits 1, 2 and 3 together, with the page break, header repeat and noAdjust attributes
    // all given on this table.
    EXPECT_EQ(t->attr, 14u);
    EXPECT_EQ(t->page_break, model::TablePageBreak::RowBreak);
    // Unlike the wrapped column spacing of a section, a table's outer margin of 70000 becomes 0.
    EXPECT_EQ(t->outer_margin[0], 0);  // out of the 16-bit range
    EXPECT_EQ(t->padding, (model::Margins16{4, 5, 6, 7}));
    ASSERT_EQ(t->cells.size(), 4u);
    // Each entry is the number of cells that start in that row, not a height.
    EXPECT_EQ(t->row_sizes, (std::vector<uint16_t>{2, 2}));
    // A cell's field name; an empty one is no name.
    EXPECT_FALSE(t->cells[2].name);
    EXPECT_EQ(t->cells[3].name, std::optional<std::string>("s1"));
    const auto& c0 = t->cells[0];
    // A span of 0 is raised to 1, so a cell covers at least one column.
    EXPECT_EQ(c0.col_span, 1);
    // The span is kept as stated, even though it reaches past the two rows declared.
    EXPECT_EQ(c0.row_span, 3);
    EXPECT_TRUE(c0.is_header);
    EXPECT_EQ(c0.vertical_align, model::VertAlign::Center);
    EXPECT_EQ(c0.text_direction, 1);
    ASSERT_EQ(c0.paragraphs.size(), 1u);  // the empty paragraph of a cell without any
    EXPECT_EQ(t->cells[1].paragraphs.at(0).text, "b");
    // The row comes from the cell's rowAddr.
    EXPECT_EQ(t->cells[2].row, 1);
}

// A row count past the rows a table holds (its rows and the rows its cells
// reach) is cut to those (found by fuzzing: rowCnt 65535 on a table of three
// rows gave hundreds of pages of empty rows, nested tables minutes of work);
// a count within them is kept.
TEST(HwpxSection, RowCountPastTheRowsHeldIsCut) {
    const std::string cell = R"(<hp:tc><hp:subList><hp:p><hp:run><hp:t>x</hp:t></hp:run></hp:p></hp:subList></hp:tc>)";
    const std::string two_rows = "<hp:tr>" + cell + "</hp:tr><hp:tr>" + cell + "</hp:tr>";
    // The cell sits in row 3 and spans two rows, so it reaches row 4 and the table holds five
    // rows, though there is only one hp:tr.
    const std::string far_cell =
        R"(<hp:tr><hp:tc><hp:cellAddr colAddr="0" rowAddr="3"/><hp:cellSpan rowSpan="2"/></hp:tc></hp:tr>)";
    struct Case {
        const char* row_count;
        std::string rows;
        uint16_t expected;
    };
    // The far cell shows both sides of the cut: a count of 9 is lowered to the five rows reached,
    // while 4 already includes the cell's own row and stays 4, even though the span goes one row
    // further.
    const Case cases[] = {
        {"65535", two_rows, 2},
        {"3", two_rows, 2},
        {"2", two_rows, 2},
        {"1", two_rows, 2},  // the second row's cell is kept: the grid grows to it
        {"0", two_rows, 2},
        {"9", far_cell, 5},  // the cell at row 3 reaches row 4
        {"4", far_cell, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row_count) + " " + c.rows);
        auto s = read(std::string(R"(<hp:p><hp:run><hp:tbl rowCnt=")") + c.row_count + R"(" colCnt="1">)" + c.rows +
                      "</hp:tbl></hp:run></hp:p>");
        const auto* t = s.paragraphs.at(0).controls.vec().at(0).table();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->rows, c.expected);
        // The list of row sizes must follow the corrected count, or code that walks the rows by
        // index would see two different lengths.
        EXPECT_EQ(t->row_sizes.size(), c.expected);
    }
}

// A cell whose address lies past the declared row or column count is kept:
// the grid grows to it rather than leaving it undrawn.
TEST(HwpxSection, CellsPastTheCountsGrowTheGrid) {
    auto s = read(
        R"(<hp:p><hp:run><hp:tbl rowCnt="1" colCnt="1"><hp:tr>)"
        R"(<hp:tc><hp:subList><hp:p><hp:run><hp:t>a</hp:t></hp:run></hp:p></hp:subList></hp:tc>)"
        R"(<hp:tc><hp:cellAddr colAddr="2" rowAddr="0"/><hp:subList><hp:p><hp:run><hp:t>right</hp:t></hp:run></hp:p></hp:subList></hp:tc>)"
        R"(<hp:tc><hp:cellAddr colAddr="1" rowAddr="3"/><hp:subList><hp:p><hp:run><hp:t>below</hp:t></hp:run></hp:p></hp:subList></hp:tc>)"
        R"(</hp:tr></hp:tbl></hp:run></hp:p>)");
    const auto* t = s.paragraphs.at(0).controls.vec().at(0).table();
    ASSERT_TRUE(t);
    // The farthest cells are in row 3 and column 2, both counted from 0, which gives 3 + 1 rows
    // and 2 + 1 columns.
    EXPECT_EQ(t->rows, 4);
    EXPECT_EQ(t->cols, 3);
    // Counted by address, not by hp:tr: two cells in row 0, none in rows 1 and 2, one in row 3,
    // although all three share one hp:tr. The empty rows keep an entry.
    EXPECT_EQ(t->row_sizes, (std::vector<uint16_t>{2, 0, 0, 1}));
    ASSERT_TRUE(t->cell_at(0, 2));
    EXPECT_EQ(t->cell_at(0, 2)->paragraphs.at(0).text, "right");
    ASSERT_TRUE(t->cell_at(3, 1));
    EXPECT_EQ(t->cell_at(3, 1)->paragraphs.at(0).text, "below");
}

// An arc's kind and an ellipse's arc attributes: a pie or a chord is not
// read as an open arc (it would draw without its closing lines).
TEST(HwpxSection, ArcKindsAndEllipseArcAttributes) {
    struct Case {
        const char* element;
        uint32_t expected;  // arc_type of an arc, the arc word of an ellipse
    };
    // An ellipse packs three settings into one word: bit 0 for intervalDirty, bit 1 for hasArcPr
    // and the arc type from bit 2. CHORD with both flags gives 3 + (2 << 2) = 11. Arc kinds are
    // matched without regard to case, and an unknown or absent kind is 0.
    const Case cases[] = {
        {R"(<hp:arc type="NORMAL"></hp:arc>)", 0},
        {R"(<hp:arc type="PIE"></hp:arc>)", 1},
        {R"(<hp:arc type="chord"></hp:arc>)", 2},
        {R"(<hp:arc type="FAN"></hp:arc>)", 0},
        {R"(<hp:arc></hp:arc>)", 0},
        {R"(<hp:ellipse></hp:ellipse>)", 0},
        {R"(<hp:ellipse intervalDirty="0" hasArcPr="1" arcType="PIE"></hp:ellipse>)", 2u | (1u << 2)},
        {R"(<hp:ellipse intervalDirty="1" hasArcPr="1" arcType="CHORD"></hp:ellipse>)", 3u | (2u << 2)},
        {R"(<hp:ellipse intervalDirty="1" hasArcPr="0" arcType="NORMAL"></hp:ellipse>)", 1u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        auto s = read(std::string("<hp:p><hp:run>") + c.element + "</hp:run></hp:p>");
        const auto& p = s.paragraphs.at(0);
        ASSERT_EQ(p.controls.size(), 1u);
        const model::ShapeObject* shape = p.controls[0].shape();
        ASSERT_TRUE(shape);
        // The shape's actual type decides which member the expected value is compared with. The
        // last branch makes the test fail instead of passing without a check when neither type
        // fits.
        if (const auto* a = shape->get_if<model::ArcShape>()) EXPECT_EQ(a->arc_type, c.expected);
        else if (const auto* e = shape->get_if<model::EllipseShape>()) EXPECT_EQ(e->attr, c.expected);
        else ADD_FAILURE() << "not an arc or an ellipse";
    }
}

// One paragraph holds a rectangle, a curve, a connector and a group, in that order, and the
// control indexes below depend on it.
TEST(HwpxSection, DrawingObjectsAndContainers) {
    auto s = read(
        R"(<hp:p><hp:run><hp:rect ratio="150" instid="3" textWrap="TIGHT" numberingType="picture">)"
        R"(<hp:offset x="100" y="5"/><hp:orgSz width="5000" height="3000"/><hp:curSz width="0" height="0"/>)"
        R"(<hp:pos horzOffset="200" vertOffset="4294967196"/><hp:lineShape style="DASH_DOT_DOT" outlineStyle="INNER" width="33"/>)"
        R"(<hc:fillBrush><hc:winBrush faceColor="#FF0000" alpha="0.5"/><hc:imgBrush mode="CENTER"/><hc:img binaryItemIDRef="image12"/></hc:fillBrush>)"
        R"(<hp:shadow type="PARELLEL_LEFTTOP" alpha="0.3"/>)"
        R"(<hp:renderingInfo><hc:transMatrix e1="1" e2="0" e3="100" e4="0" e5="1" e6="200"/><hc:scaMatrix e1="2" e2="0" e3="0" e4="0" e5="2" e6="0"/><hc:rotMatrix e1="1" e2="0" e3="0" e4="0" e5="1" e6="0"/></hp:renderingInfo>)"
        R"(<hp:drawText><hp:subList vertAlign="BOTTOM" lineWrap="KEEP" linkListIDRef="31" linkListNextIDRef="32"><hp:p><hp:run><hp:t>in</hp:t></hp:run></hp:p></hp:subList><hp:textMargin left="1" right="2" top="3" bottom="4"/></hp:drawText>)"
        R"(<hc:pt0 x="1" y="2"/><hc:pt1 x="3" y="4"/><hc:pt2 x="5" y="6"/><hc:pt3 x="7" y="8"/></hp:rect>)"
        R"(<hp:curve><hc:seg type="LINE" x1="0" y1="0" x2="1" y2="1"/><hc:seg x1="1" y1="1" x2="2" y2="2"/></hp:curve>)"
        R"(<hp:connectLine type="arc_oneway"><hc:startPt x="1" y="2" subjectIDRef="5" subjectIdx="1"/><hc:endPt x="3" y="4"/></hp:connectLine>)"
        R"(<hp:container><hp:sz width="9000" height="8000"/><hp:pos horzOffset="10" vertOffset="20"/>)"
        R"(<hp:ellipse><hc:center x="5" y="6"/></hp:ellipse><hp:pic><hc:img binaryItemIDRef="image2"/></hp:pic><hp:rect/>)"
        R"(<hp:equation><hp:sz width="1" height="1"/><hp:pos horzOffset="999"/></hp:equation>)"
        R"(<hp:chart chartIDRef="Chart/chart1.xml"><hp:sz width="2" height="2"/></hp:chart>)"
        R"(</hp:container></hp:run></hp:p>)");
    const auto& p = s.paragraphs.at(0);
    ASSERT_EQ(p.controls.size(), 4u);
    const auto* r = p.controls[0].shape()->get_if<model::RectangleShape>();
    ASSERT_TRUE(r);
    // A corner ratio above 100 is clamped, so 150 gives 100.
    EXPECT_EQ(r->round_ratio, 100);
    EXPECT_EQ(r->common.text_wrap, model::TextWrap::Tight);
    EXPECT_EQ((r->common.attr >> 26) & 7, 1u);
    EXPECT_EQ(r->common.horizontal_offset, 200);
    // The offset is written as an unsigned 32-bit number and read as signed: 4294967196 -
    // 4294967296 = -100.
    EXPECT_EQ(r->common.vertical_offset, -100);
    // There is no hp:sz and hp:curSz is zero, so both the object's width and its current width
    // come from hp:orgSz.
    EXPECT_EQ(r->common.width, 5000u);
    EXPECT_EQ(r->drawing.component.cur_width, 5000u);
    EXPECT_EQ(r->drawing.component.offset_x, 100);
    EXPECT_EQ(r->drawing.line.attr, 5u);
    EXPECT_EQ(r->drawing.line.outline_style, 2);
    // The brush has a solid and an image part. The fill type names the image, but both parts are
    // kept.
    EXPECT_EQ(r->drawing.fill.fill_type, model::FillType::Image);
    // An opacity fraction is scaled to 255 and cut to a whole number: 0.5 * 255 = 127.5 gives 127.
    // The shadow's 0.3 gives 76 from 76.5 in the same way.
    EXPECT_EQ(r->drawing.fill.alpha, 127);
    ASSERT_TRUE(r->drawing.fill.solid && r->drawing.fill.image);
    EXPECT_EQ(r->drawing.fill.solid->pattern_type, -1);
    // The binary item number is the number in the reference, so "image12" gives 12.
    EXPECT_EQ(r->drawing.fill.image->bin_id, 12);
    EXPECT_EQ(r->drawing.shadow.kind, 1u);
    EXPECT_EQ(r->drawing.shadow.alpha, 76);
    // Three matrices of six 8-byte values make 144 bytes, and two more bytes make 146.
    EXPECT_EQ(r->drawing.component.raw_matrix.size(), 146u);
    // The scale is applied before the translation, so the shift stays 100 and 200. In the other
    // order the factor 2 would turn it into 200 and 400.
    EXPECT_EQ(r->drawing.component.matrix, (model::Matrix{2, 0, 100, 0, 2, 200}));
    ASSERT_TRUE(r->drawing.text_box);
    EXPECT_EQ(r->drawing.text_box->vert_align, model::VertAlign::Bottom);
    EXPECT_EQ(r->drawing.text_box->list_attr, (2u << 5) | (2u << 3));
    EXPECT_EQ(r->drawing.text_box->paragraphs.at(0).text, "in");
    EXPECT_EQ(r->drawing.text_box->link_id, 31u);
    EXPECT_EQ(r->drawing.text_box->next_link_id, 32u);
    EXPECT_EQ(r->x, (std::array<int32_t, 4>{1, 3, 5, 7}));
    const auto* c = p.controls[1].shape()->get_if<model::CurveShape>();
    ASSERT_TRUE(c);
    // Two segments that meet at (1, 1) share that point, so there are three points and not four.
    EXPECT_EQ(c->points.size(), 3u);
    // LINE is 0, and a segment without a type is read as 1.
    EXPECT_EQ(c->segment_types, (std::vector<uint8_t>{0, 1}));
    const auto* l = p.controls[2].shape()->get_if<model::LineShape>();
    ASSERT_TRUE(l && l->connector);
    EXPECT_EQ(l->connector->kind, 7u);
    EXPECT_EQ(l->connector->start_subject_id, 5u);
    EXPECT_EQ(l->end, (model::Point{3, 4}));
    const auto* g = p.controls[3].shape()->get_if<model::GroupShape>();
    ASSERT_TRUE(g);
    // The equation's and the chart's own placement does not act on the group.
    EXPECT_EQ(g->common.width, 9000u);
    EXPECT_EQ(g->common.horizontal_offset, 10);
    // Only the ellipse and the picture become children. The self-closed rectangle, the equation
    // and the chart add none.
    ASSERT_EQ(g->children.size(), 2u);
    EXPECT_EQ(g->children[0].kind(), model::ShapeKind::Ellipse);
    EXPECT_EQ(g->children[1].get_if<model::Picture>()->bin_data_id, 2);
}

// A zero hp:curSz takes the original size only when hp:sz does not state the
// same dimension as 0 too: a horizontal or vertical line keeps its zero extent.
TEST(HwpxSection, ZeroCurrentSizeFilledOnlyWhenTheObjectSizeIsNotZero) {
    struct Case {
        const char* name;
        const char* xml;
        uint32_t cur_w, cur_h, width, height;
    };
    // The rule works on each dimension by itself. With hp:sz 4000 by 0, the zero current width
    // takes the original 5000, but the zero height stays. The last case puts hp:sz before hp:curSz
    // to show that the order does not matter for the width, and the stated zero height takes the 7
    // of hp:curSz.
    const Case cases[] = {
        {"vertical line", R"(<hp:line><hp:orgSz width="100" height="100"/><hp:curSz width="0" height="11932"/>)"
                          R"(<hp:sz width="0" height="11932"/></hp:line>)",
         0, 11932, 0, 11932},
        {"horizontal line", R"(<hp:line><hp:orgSz width="18660" height="7313"/><hp:curSz width="15501" height="0"/>)"
                            R"(<hp:sz width="15501" height="0"/></hp:line>)",
         15501, 0, 15501, 0},
        {"no hp:sz", R"(<hp:line><hp:orgSz width="100" height="100"/><hp:curSz width="0" height="500"/></hp:line>)",
         100, 500, 100, 500},
        {"nonzero hp:sz", R"(<hp:rect><hp:orgSz width="5000" height="3000"/><hp:curSz width="0" height="0"/>)"
                          R"(<hp:sz width="4000" height="0"/></hp:rect>)",
         5000, 0, 4000, 0},
        {"later curSz", R"(<hp:rect><hp:orgSz width="5000" height="3000"/><hp:sz width="0" height="0"/>)"
                        R"(<hp:curSz width="0" height="7"/></hp:rect>)",
         0, 7, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = read(std::string("<hp:p><hp:run>") + c.xml + "</hp:run></hp:p>");
        const auto* shape = s.paragraphs.at(0).controls.vec().at(0).shape();
        ASSERT_TRUE(shape);
        const auto& common = shape->common();
        // drawing() is tested before it is dereferenced, as the current size lives in the drawing
        // component and the object size in common().
        ASSERT_TRUE(shape->drawing());
        const auto& sc = shape->drawing()->component;
        EXPECT_EQ(sc.cur_width, c.cur_w);
        EXPECT_EQ(sc.cur_height, c.cur_h);
        EXPECT_EQ(common.width, c.width);
        EXPECT_EQ(common.height, c.height);
    }
}

// The indexes below count the controls that result, not the elements: the chart whose name has no
// number gives none, and hp:switch gives one.
TEST(HwpxSection, PicturesEquationsOleChartsAndForms) {
    auto s = read(
        R"(<hp:p><hp:run><hp:pic href="" instid="4"><hp:sz width="100" height="50"/><hc:img binaryItemIDRef="image7" alpha="128" effect="BLACK_WHITE" bright="-5"/>)"
        R"(<hp:imgRect><hc:pt2 x="10" y="20"/></hp:imgRect><hp:imgClip left="1" top="2" right="3" bottom="4"/><hp:imgDim dimwidth="640" dimheight="480"/>)"
        R"(<hp:effects><hp:glow/><hp:shadow style="OUTSIDE" alpha="0.5"/></hp:effects></hp:pic>)"
        R"(<hp:pic><hc:img binaryItemIDRef="BIN0003"/></hp:pic>)"
        R"(<hp:equation baseLine="abc" lineMode="LINE"><hp:script>a&lt;&amp;&amp;&#x41;&foo; b</hp:script><hp:orgSz width="3000" height="1"/></hp:equation>)"
        R"(<hp:ole binaryItemIDRef="BIN0012" drawAspect="ICON"><hp:pos vertOffset="-100"/><hp:outMargin left="70000"/></hp:ole>)"
        R"(<hp:chart chartIDRef="Chart/chart3.xml"/><hp:chart chartIDRef="Chart/chart.xml"/>)"
        R"(<hp:switch><hp:case><hp:chart chartIDRef="Chart/chart.xml"/></hp:case><hp:default><hp:ole binaryItemIDRef="BIN0002"/></hp:default></hp:switch>)"
        R"(<hp:comboBox name="c" enabled="TRUE" selectedValue="ab"><hp:text>c&amp;d</hp:text><hp:listItem value="v" displayText="d"/><hp:listItem/>)"
        R"(<hp:sz width="1000" widthRelTo="ABSOLUTE"/><hp:pos vertOffset="-20" radioGroupName="g"/><hp:formCharPr charPrIDRef="7"/></hp:comboBox>)"
        R"(<hp:dutmal posType="BOTTOM" align="CENTER" szRatio="50"><hp:mainText>m</hp:mainText><hp:subText>s</hp:subText></hp:dutmal>)"
        R"(<hp:compose circleType="SHAPE_REVERSAL_TIRANGLE" composeText="x"><hp:composeText>yz</hp:composeText><hp:charPr prIDRef="7"/><hp:charPr prIDRef="8"/></hp:compose>)"
        R"(</hp:run></hp:p>)");
    const auto& c = s.paragraphs.at(0).controls;
    ASSERT_EQ(c.size(), 9u);
    const auto* pic = c[0].picture();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->bin_data_id, 7);
    // A picture's alpha is turned from a 0 to 255 scale into percent: 128 * 100 / 255 is 50.2,
    // kept as 50.
    EXPECT_EQ(pic->alpha, 50);
    EXPECT_EQ(pic->effect, 2);
    EXPECT_EQ(pic->brightness, -5);
    EXPECT_FALSE(pic->href);
    // hc:pt2 sets the corner with index 2, even when the other corners are absent.
    EXPECT_EQ(pic->image_rect[2], (model::Point{10, 20}));
    EXPECT_EQ(pic->crop, (std::array<int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(pic->dim_width, 640u);
    ASSERT_TRUE(pic->shadow_effect);
    EXPECT_EQ(pic->shadow_effect->style, "OUTSIDE");
    EXPECT_EQ(pic->shadow_effect->alpha, "0.5");  // the text as written
    EXPECT_FALSE(pic->shadow_effect->radius);
    EXPECT_FALSE(pic->shadow_effect->effects_color);
    EXPECT_EQ(pic->common.width_rel_to, model::SizeRelTo::Absolute);
    // A reference that names no binary item of the package is no picture.
    EXPECT_EQ(c[1].picture()->bin_data_id, 0);
    const auto* eq = c[2].equation();
    ASSERT_TRUE(eq);
    // Known references are resolved, the numeric one included, and the unknown one stays as
    // written.
    EXPECT_EQ(eq->script, "a<&&A&foo; b");
    // A base line that is not a number is read as 0.
    EXPECT_EQ(eq->baseline, 0);
    EXPECT_EQ(eq->attr, 1u);
    EXPECT_EQ(eq->font_name, "HYhwpEQ");
    EXPECT_EQ(eq->font_size, 1000u);
    EXPECT_EQ(eq->common.width, 3000u);
    const auto* ole = c[3].shape()->get_if<model::OleShape>();
    ASSERT_TRUE(ole);
    // An OLE object's reference uses the form BIN0012, and the digits give 12. The same form on
    // the picture above gives 0.
    EXPECT_EQ(ole->bin_data_id, 12u);
    EXPECT_EQ(ole->object_kind, 1);
    // Offsets are 32-bit values as for every object: "-100" is -100.
    EXPECT_EQ(ole->common.vertical_offset, -100);
    // The OLE margin wraps at 16 bits, 70000 - 65536 = 4464, where a table's outer margin becomes
    // 0.
    EXPECT_EQ(ole->common.margins[0], 4464);
    EXPECT_EQ(ole->extent_x, 7200);
    // A chart is held as an OLE shape whose id is 60000 plus the number in its file name, so
    // chart3 gives 60003, away from the low ids of the binary items here.
    EXPECT_EQ(c[4].shape()->get_if<model::OleShape>()->bin_data_id, 60003u);
    // The chart in the hp:case branch has no number and gives no control, so what remains of the
    // hp:switch is the OLE object of its default branch.
    EXPECT_EQ(c[5].shape()->get_if<model::OleShape>()->bin_data_id, 2u);
    const auto* form = c[6].form_object();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->form_type, model::FormType::ComboBox);
    EXPECT_FALSE(form->enabled);
    // The selected value and the content of hp:text are joined in that order: "ab" and then "c&d".
    EXPECT_EQ(form->text, "abc&d");
    EXPECT_EQ(form->width, 1000u);
    // List items are numbered from 0, with value and display text under separate keys. The second
    // item has no attributes but still gets its display key, with empty text.
    EXPECT_EQ(form->properties.at("listItem0"), "v");
    EXPECT_EQ(form->properties.at("listItemDisplay1"), "");
    // Attributes of child elements become properties whose key starts with a short form of the
    // element, such as Sz or Pos. The radio group name is left out for a combo box.
    EXPECT_EQ(form->properties.at("SzWidthRelTo"), "ABSOLUTE");
    EXPECT_EQ(form->properties.at("PosVertOffset"), "-20");
    EXPECT_EQ(form->properties.at("CharShapeID"), "7");
    EXPECT_FALSE(form->properties.contains("RadioGroupName"));
    const auto* d = c[7].dutmal();
    EXPECT_TRUE(d->position_bottom);
    EXPECT_EQ(d->alignment, 2);
    EXPECT_EQ(d->main_text, "m");
    EXPECT_EQ(d->sub_text, "s");
    const auto* co = c[8].char_overlap();
    EXPECT_EQ(co->border_type, 6);
    // The text of the hp:composeText element replaces the attribute of the same name, so "x" does
    // not appear.
    EXPECT_EQ(co->chars, (std::vector<char32_t>{U'y', U'z'}));
    EXPECT_EQ(co->char_shape_ids, (std::vector<uint32_t>{7, 8}));
}

// The fixed prefix, Korean for "XML parse error", is followed by the part that was being read when
// the wrong end tag came up. In the table case that is tc, the innermost reader, and the outer
// readers add no prefix of their own.
TEST(HwpxSection, ErrorsCarryOnePrefix) {
    EXPECT_TRUE(error_of("<hp:p><hp:run><hp:t>a</hp:x></hp:run></hp:p>").starts_with("XML 파싱 오류: text: "));
    EXPECT_TRUE(error_of("<hp:p><hp:run><hp:tbl><hp:tc></hp:x></hp:tc></hp:tbl></hp:run></hp:p>")
                    .starts_with("XML 파싱 오류: tc: "));
    EXPECT_TRUE(error_of("<hp:p><hp:run><hp:rect></hp:x></hp:rect></hp:run></hp:p>").starts_with("XML 파싱 오류: rect: "));
    EXPECT_TRUE(error_of("<hp:p></hp:x>").starts_with("XML 파싱 오류: paragraph: "));
    EXPECT_TRUE(error_of("</hp:x>").starts_with("XML 파싱 오류: section: "));
    // Each failed read above left its nested readers early. The depth must still come back to 0,
    // or later reads would start with part of the limit used up.
    EXPECT_EQ(NestingGuard::depth(), 0);
}

// Paragraph → container nesting: `levels` containers inside one paragraph.
std::string nested_containers(int levels) {
    // The paragraph itself counts as a level, so the total depth is levels + 1.
    std::string s = "<hp:p><hp:run>";
    for (int i = 0; i < levels; ++i) s += "<hp:container>";
    for (int i = 0; i < levels; ++i) s += "</hp:container>";
    return s + "</hp:run></hp:p>";
}

// Paragraphs nested through table cells, `levels` paragraphs deep.
std::string nested_cells(int levels) {
    std::string s;
    // The loop opens one paragraph fewer than asked for, because the innermost one, with the text,
    // is the last level.
    for (int i = 0; i < levels - 1; ++i) s += "<hp:p><hp:run><hp:tbl><hp:tr><hp:tc><hp:subList>";
    s += "<hp:p><hp:run><hp:t>deep</hp:t></hp:run></hp:p>";
    for (int i = 0; i < levels - 1; ++i) s += "</hp:subList></hp:tc></hp:tr></hp:tbl></hp:run></hp:p>";
    return s;
}

TEST(HwpxSection, NestingLimit) {
    // 63 containers and their paragraph make exactly 64 levels, the deepest nesting accepted; one
    // more container is the first to fail.
    EXPECT_TRUE(read_section_xml(sec(nested_containers(63))));
    EXPECT_EQ(error_of(nested_containers(64)), "XML 파싱 오류: section nesting exceeds 64 levels");
    EXPECT_EQ(NestingGuard::depth(), 0);
    // Only the paragraphs count here, not the tables and cells between them: 64 nested paragraphs
    // pass and 65 do not.
    EXPECT_TRUE(read_section_xml(sec(nested_cells(64))));
    EXPECT_EQ(error_of(nested_cells(65)), "XML 파싱 오류: section nesting exceeds 64 levels");
    EXPECT_EQ(NestingGuard::depth(), 0);
}

// Reads the same string twice in one process, so anything a read leaves behind would show up as a
// difference in the second result, in the outer paragraph or in the nested cell.
TEST(HwpxSection, ReadingTwiceGivesTheSameParagraphs) {
    const std::string xml = sec(
        R"(<hp:p><hp:run charPrIDRef="1"><hp:t>a</hp:t><hp:tbl rowCnt="1" colCnt="1"><hp:tr><hp:tc><hp:subList><hp:p><hp:run><hp:t>c</hp:t></hp:run></hp:p></hp:subList></hp:tc></hp:tr></hp:tbl></hp:run></hp:p>)");
    auto a = read_section_xml(xml);
    auto b = read_section_xml(xml);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->paragraphs.size(), b->paragraphs.size());
    EXPECT_EQ(a->paragraphs[0].text, b->paragraphs[0].text);
    EXPECT_EQ(a->paragraphs[0].char_offsets, b->paragraphs[0].char_offsets);
    EXPECT_EQ(a->paragraphs[0].controls[0].table()->cells[0].paragraphs[0].text,
              b->paragraphs[0].controls[0].table()->cells[0].paragraphs[0].text);
}

}  // namespace
}  // namespace drel::hwpx
