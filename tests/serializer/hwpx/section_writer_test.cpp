// Section parts, paragraphs and runs, controls, tables and pictures of the
// HWPX writer: exact texts where the form is fixed, and reading back through
// the HWPX reader where the model is what matters.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "document_core/load_passes.h"
#include "model/model.h"
#include "parser/hwpx/section.h"
#include "renderer/composer/reflow.h"
#include "serializer/hwpx/caption.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/controls.h"
#include "serializer/hwpx/paragraph.h"
#include "serializer/hwpx/picture.h"
#include "serializer/hwpx/section.h"
#include "serializer/hwpx/table.h"
#include "hwpx_write_fixture.h"

namespace drel::serializer::hwpx {
namespace {

using model::Control;
using model::ControlKind;

// Offsets give each character's position in a text where a control or a tab takes 8 places, and a
// gap between them is a control's slot. For "abc" with {0, 9, 18} the slots are 1 to 8 and 10 to
// 17. The usual count adds one for the paragraph end, so "ab" without controls has 3. No runs or
// line segments are set, and callers must keep text, offsets and controls in step themselves.
model::HwpParagraph paragraph(std::string text, std::vector<uint32_t> offsets, uint32_t char_count) {
    model::HwpParagraph p;
    p.text = std::move(text);
    p.char_offsets = offsets;
    p.char_count = char_count;
    return p;
}

// Gives the run elements alone, without the hp:p around them or the line segments. The context is
// new on each call, so ids and recorded losses do not carry over between cases, and it is dropped
// afterwards; a test that looks at losses has to hold its own.
std::string runs_of(const model::HwpParagraph& p) {
    HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
    return write_paragraph_runs_xml(p, ctx);
}

// The paragraph as the HWPX reader reads back what the writer made of it.
model::HwpParagraph read_back(const model::HwpParagraph& p) {
    HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
    // The writer's elements carry the prefixes hp and hc, so the section around them has to
    // declare these for the text to be well-formed XML.
    std::string xml = R"(<hs:sec xmlns:hs="urn:s" xmlns:hp="urn:p" xmlns:hc="urn:c">)";
    write_paragraph_list_xml(xml, std::span(&p, 1), ctx);
    xml += "</hs:sec>";
    auto s = drel::hwpx::read_section_xml(xml);
    EXPECT_TRUE(s) << xml;
    // EXPECT_TRUE does not end the function, so a failed or empty read is caught here before
    // front() is called. The caller then gets an empty paragraph and fails in its own checks.
    if (!s || s->paragraphs.empty()) return {};
    return std::move(s->paragraphs.front());
}

TEST(HwpxSectionWriter, DefaultDocumentIsTheFixedText) {
    // Pins the length of the built-in section text in bytes, so an accidental edit to it, even of
    // one space, is noticed.
    EXPECT_EQ(default_section_xml().size(), 3340u);
    model::HwpDocument doc;
    // A section with no paragraphs at all. The checks below show that it comes out with one
    // paragraph, which has an id, an empty run and a line segment.
    doc.sections.emplace_back();
    HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
    auto bytes = write_section_xml(doc.sections[0], doc, 0, ctx);
    ASSERT_TRUE(bytes);
    const std::string& text = *bytes;
    EXPECT_NE(text.find(R"(<hp:p id="3121190098" paraPrIDRef="0")"), std::string::npos);
    EXPECT_NE(text.find(R"(<hp:run charPrIDRef="0"><hp:t/></hp:run><hp:linesegarray><hp:lineseg textpos="0")"),
              std::string::npos);
    // The test sets no page size, so these numbers are not taken from a value given here.
    EXPECT_NE(text.find(R"(width="59528" height="84186")"), std::string::npos);
    // The paragraph's id is part of the fixed text. Writing it must not use up a number from the
    // context's counter.
    EXPECT_EQ(ctx.next_paragraph_id, 0u);
    auto back = drel::hwpx::read_section_xml(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->paragraphs.size(), 1u);
}

TEST(HwpxSectionWriter, SectionKeepsItsTabStopAndTextDirection) {
    model::HwpDocument doc;
    auto& s = doc.sections.emplace_back();
    s.section_def.default_tab_stop = 4000;
    // The text direction sits in the attribute word from bit 16 on. The check after reading shifts
    // by 16 and masks with 7, so it looks at these three bits and not at what else the reader may
    // set in the word.
    s.section_def.attr = 1u << 16;
    s.section_def.page_def.width = 59528;
    s.section_def.page_def.height = 84186;
    // With a paragraph in it, the section is written from the model and not from the fixed text,
    // which is what lets the tab stop and direction show.
    s.paragraphs.push_back(model::HwpParagraph::new_empty());
    HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
    auto bytes = write_section_xml(s, doc, 0, ctx);
    ASSERT_TRUE(bytes);
    auto back = drel::hwpx::read_section_xml(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->section_def.default_tab_stop, 4000u);
    EXPECT_EQ((back->section_def.attr >> 16) & 7, 1u);
    // The part is the section break: its first paragraph carries the mark.
    ASSERT_FALSE(back->paragraphs.empty());
    // The paragraph was written without a break being set on it, so both values come from reading
    // it as the first of its section.
    EXPECT_EQ(back->paragraphs[0].break_type, 1);
    EXPECT_EQ(back->paragraphs[0].break_flags, 0x01);
}

TEST(HwpxSectionWriter, ColumnPropertyTexts) {
    model::ColumnDef one;
    one.column_count = 1;
    one.same_width = true;
    // The second argument is the width the columns share. One column of equal width needs no
    // hp:colSz, so it does not appear in this text.
    EXPECT_EQ(write_column_properties_xml(one, 42520),
              R"(<hp:ctrl><hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="1" sameSz="1" sameGap="0"/></hp:ctrl>)");
    model::ColumnDef two;
    two.column_count = 2;
    // These widths are shares and not lengths: 1 of 2 parts of 42520 gives 21260 for each column.
    // There is one gap for two columns, and the last column is written with gap 0.
    two.widths = {1, 1};
    two.gaps = {0};
    two.explicit_widths = true;
    EXPECT_EQ(write_column_properties_xml(two, 42520),
              R"(<hp:ctrl><hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="2" sameSz="0" sameGap="0">)"
              R"(<hp:colSz width="21260" gap="0"/><hp:colSz width="21260" gap="0"/></hp:colPr></hp:ctrl>)");
    model::ColumnDef lined;
    lined.column_count = 3;
    // One width for three columns and no explicit_widths, so no hp:colSz is written although
    // sameSz is 0. The separator line is then the sole child of hp:colPr.
    lined.widths = {100};
    lined.separator_type = 3;
    lined.separator_width = 20;
    // Colours are held with blue in the high byte and red in the low one, so 0x00FF0000 has to
    // come out as #0000FF.
    lined.separator_color = 0x00FF0000;
    EXPECT_EQ(write_column_properties_xml(lined, 42520),
              R"(<hp:ctrl><hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="3" sameSz="0" sameGap="0">)"
              R"(<hp:colLine type="DOT" width="5.0 mm" color="#0000FF"/></hp:colPr></hp:ctrl>)");
}

TEST(HwpxSectionWriter, RunTexts) {
    struct Case {
        const char* name;
        model::HwpParagraph para;
        std::string runs;
    };
    // Filled step by step, as most cases need controls, fields or runs added to the paragraph
    // before it is moved in.
    std::vector<Case> cases;
    // The tab covers places 1 to 8, so "b" is at 9, while the line feed takes a single place. The
    // closing carriage return marks the paragraph end and has no offset and no output. Without tab
    // data of its own the tab is written with width 4000, leader 0 and type 1.
    cases.push_back({"tab and line feed", paragraph("a\tb\nc\r", {0, 1, 9, 10, 11}, 13),
                     R"(<hp:run charPrIDRef="0"><hp:t>a<hp:tab width="4000" leader="0" type="1"/>b<hp:lineBreak/>c</hp:t></hp:run>)"});
    {
        // The space at 0 stands for the number: it takes 8 places, as "x" at 8 shows. It must
        // vanish from the output, where hp:t holds just "x". Writing it too would put a stray
        // space beside the number.
        auto p = paragraph(" x", {0, 8}, 10);
        model::AutoNumber an;
        an.number = 3;
        an.number_type = model::NumberType::Table;
        p.controls.push_back(Control::make<ControlKind::AutoNumber>(an));
        cases.push_back(
            {"auto number in place of a space", std::move(p),
             R"(<hp:run charPrIDRef="0"><hp:ctrl><hp:autoNum num="3" numType="TABLE"><hp:autoNumFormat type="DIGIT" userChar="" prefixChar="" suffixChar="" supscript="0"/></hp:autoNum></hp:ctrl><hp:t>x</hp:t></hp:run>)"});
    }
    {
        auto p = paragraph(" x", {0, 8}, 10);
        model::AutoNumber an;
        an.number = 1;
        // TotalPage has a type name of its own, TOTAL_PAGE, and is otherwise written with the same
        // format element as the table number above.
        an.number_type = model::NumberType::TotalPage;
        p.controls.push_back(Control::make<ControlKind::AutoNumber>(an));
        cases.push_back(
            {"total-page auto number", std::move(p),
             R"(<hp:run charPrIDRef="0"><hp:ctrl><hp:autoNum num="1" numType="TOTAL_PAGE"><hp:autoNumFormat type="DIGIT" userChar="" prefixChar="" suffixChar="" supscript="0"/></hp:autoNum></hp:ctrl><hp:t>x</hp:t></hp:run>)"});
    }
    {
        // Read from HWP 5: reading does not count the total pages, so only
        // the number the file held is there.
        auto p = paragraph(" x", {0, 8}, 10);
        model::AutoNumber an;
        // number is left unset, and the written num="3" comes from stored_number. In the case
        // before, number was set to 1 and was the one written.
        an.stored_number = 3;
        an.number_type = model::NumberType::TotalPage;
        p.controls.push_back(Control::make<ControlKind::AutoNumber>(an));
        cases.push_back(
            {"total-page auto number as read from HWP 5", std::move(p),
             R"(<hp:run charPrIDRef="0"><hp:ctrl><hp:autoNum num="3" numType="TOTAL_PAGE"><hp:autoNumFormat type="DIGIT" userChar="" prefixChar="" suffixChar="" supscript="0"/></hp:autoNum></hp:ctrl><hp:t>x</hp:t></hp:run>)"});
    }
    {
        // The offsets 0 and 1 leave no gap, so there is no slot for the control. It still has to
        // be written, and the end of the text is the place left for it.
        auto p = paragraph("ab", {0, 1}, 3);
        p.controls.push_back(Control::make<ControlKind::PageHide>(model::PageHide{}));
        cases.push_back(
            {"a control without a slot goes after the text", std::move(p),
             R"(<hp:run charPrIDRef="0"><hp:t>ab</hp:t><hp:ctrl><hp:pageHiding hideHeader="0" hideFooter="0" hideMasterPage="0" hideBorder="0" hideFill="0" hidePageNum="0"/></hp:ctrl></hp:run>)"});
    }
    {
        // One slot between "b" and "c" for two controls: the first stays at
        // its place, the one the model puts after the text follows it.
        auto p = paragraph("abcd", {0, 1, 10, 11}, 12);
        p.controls.push_back(Control::make<ControlKind::PageHide>(model::PageHide{}));
        p.controls.push_back(Control::make<ControlKind::NewNumber>(model::NewNumber{}));
        cases.push_back(
            {"two controls for one slot: the second goes after the text", std::move(p),
             R"(<hp:run charPrIDRef="0"><hp:t>ab</hp:t><hp:ctrl><hp:pageHiding hideHeader="0" hideFooter="0" hideMasterPage="0" hideBorder="0" hideFill="0" hidePageNum="0"/></hp:ctrl>)"
             R"(<hp:t>cd</hp:t><hp:ctrl><hp:newNum num="0" numType="PAGE"/></hp:ctrl></hp:run>)"});
    }
    {
        // No characters, but 17 places: 8 for the field's begin, 8 for its end and 1 for the
        // paragraph end.
        auto p = paragraph("", {}, 17);
        model::Field f;
        f.id = 5;
        f.field_type = model::FieldType::Date;
        p.controls.push_back(Control::make<ControlKind::Field>(f));
        // A range holds the first character, the one past the last, and the index of its control.
        // Equal start and end make the field empty, so its end has to follow its begin directly,
        // with no hp:t between.
        p.field_ranges.push_back({0, 0, 0});
        cases.push_back({"empty field", std::move(p),
                         R"(<hp:run charPrIDRef="0"><hp:ctrl><hp:fieldBegin id="5" type="DATE" name="" editable="0"/></hp:ctrl>)"
                         R"(<hp:ctrl><hp:fieldEnd beginIDRef="5"/></hp:ctrl></hp:run>)"});
    }
    {
        auto p = paragraph("ab", {0, 1}, 3);
        p.char_shapes.push_back({0, 0});
        p.char_shapes.push_back({1, 0});
        // The text ends at 2, so the run starting at 9 has nothing to show. It is written with an
        // empty hp:t, which keeps the run and its character shape in the output.
        p.char_shapes.push_back({9, 0});
        cases.push_back({"a run past the text still closes", std::move(p),
                         R"(<hp:run charPrIDRef="0"><hp:t>a</hp:t></hp:run><hp:run charPrIDRef="0"><hp:t>b</hp:t></hp:run>)"
                         R"(<hp:run charPrIDRef="0"><hp:t></hp:t></hp:run>)"});
    }
    // Exact comparison of the whole run text. Attribute order and the merging of neighbouring hp:t
    // elements are part of what is fixed here.
    for (const auto& c : cases) EXPECT_EQ(runs_of(c.para), c.runs) << c.name;
}

TEST(HwpxSectionWriter, BookmarksAndHiddenCommentsStayAtTheirSlots) {
    // "b" at 9 leaves places 1 to 8 for the bookmark, and "c" at 18 leaves 10 to 17 for the
    // comment. Controls take the slots in list order.
    auto p = paragraph("abc", {0, 9, 18}, 20);
    p.controls.push_back(Control::make<ControlKind::Bookmark>(model::Bookmark{"mark"}));
    model::HiddenComment hc;
    hc.paragraphs.push_back(paragraph("note", {0, 1, 2, 3}, 5));
    p.controls.push_back(Control::make<ControlKind::HiddenComment>(hc));
    const auto back = read_back(p);
    EXPECT_EQ(back.text, "abc");
    // Equal text alone would not show where the controls ended up. The offsets do: a control moved
    // to the end would close the gaps and give 0, 1, 2.
    EXPECT_EQ(back.char_offsets.to_vector(), (std::vector<uint32_t>{0, 9, 18}));
    ASSERT_EQ(back.controls.size(), 2u);
    EXPECT_EQ(back.controls[0].bookmark()->name, "mark");
    ASSERT_TRUE(back.controls[1].hidden_comment());
    ASSERT_EQ(back.controls[1].hidden_comment()->paragraphs.size(), 1u);
    EXPECT_EQ(back.controls[1].hidden_comment()->paragraphs[0].text, "note");
}

// A note's own decoration characters come back on both sides of its number
// (the character before it was dropped, so a note marked <1> read back as 1>);
// a note without one writes no prefixChar.
TEST(HwpxSectionWriter, NoteDecorationReadsBack) {
    struct Case {
        char32_t prefix, suffix;
    };
    // Zero means no character on that side. The four cases cover both, suffix alone, prefix alone
    // and neither, so a mix-up of the two sides cannot pass unnoticed.
    for (const Case c : {Case{U'<', U'>'}, Case{0, U')'}, Case{U'(', 0}, Case{0, 0}}) {
        // "a" at 8 leaves the first eight places to the note, which therefore stands in front of
        // the text.
        auto p = paragraph("a", {8}, 10);
        model::Note n;
        n.number = 2;
        n.prefix_char = c.prefix;
        n.suffix_char = c.suffix;
        n.instance_id = 77;
        n.paragraphs.push_back(paragraph("note", {0, 1, 2, 3}, 5));
        p.controls.insert(p.controls.begin(), Control::make<ControlKind::Footnote>(n));
        p.char_offsets = {8};
        // An equality of two truth values: prefixChar has to be there when a prefix is set and be
        // absent when it is 0. For the suffix just the value read back is checked.
        EXPECT_EQ(runs_of(p).find("prefixChar") != std::string::npos, c.prefix != 0) << runs_of(p);
        const auto back = read_back(p);
        ASSERT_EQ(back.controls.size(), 1u);
        const model::Note* note = back.controls[0].note();
        ASSERT_TRUE(note);
        EXPECT_EQ(note->prefix_char, c.prefix);
        EXPECT_EQ(note->suffix_char, c.suffix);
        EXPECT_EQ(note->number, 2);
        EXPECT_EQ(note->instance_id, 77u);
    }
}

// Highlights (range tags of kind 2) are written as highlighter marks inside
// the text and read back at the same positions with the same colours.
TEST(HwpxSectionWriter, HighlightsReadBackAtTheirPositions) {
    // The top byte of a tag holds its kind, the lower 24 bits the colour with red in the lowest
    // byte. Yellow, full red and green without blue, is therefore 0x00FFFF.
    constexpr uint32_t kYellow = (2u << 24) | 0x00FFFF, kGreen = (2u << 24) | 0x00FF00;
    struct Case {
        const char* name;
        model::HwpParagraph para;
        std::vector<model::RangeTag> tags;
    };
    auto two_runs = paragraph("abcdef", {0, 1, 2, 3, 4, 5}, 7);
    // The second run starts at 3, so the tag from 2 to 5 covers parts of two runs. It has to come
    // back as one tag and not as two pieces, 2 to 3 and 3 to 5.
    two_runs.char_shapes = {{0, 0}, {3, 0}};
    // Tag positions count places in the paragraph, not characters. The bookmark takes 0 to 7, so
    // marking "ab" needs 8 to 10, where character indexes would give 0 to 2.
    auto after_bookmark = paragraph("ab", {8, 9}, 11);
    after_bookmark.controls.push_back(Control::make<ControlKind::Bookmark>(model::Bookmark{"m"}));
    // The tab covers 1 to 8 and "b" is at 9, so a tag over the whole text ends at 10 though there
    // are three characters. The tab's data is given so that it has a width to be written with.
    auto with_tab = paragraph("a\tb", {0, 1, 9}, 11);
    with_tab.tab_ext.push_back({4000, 0, 1, 0, 0, 0, 0});
    const Case cases[] = {
        {"inside the text", paragraph("abcdef", {0, 1, 2, 3, 4, 5}, 7), {{1, 4, kYellow}}},
        {"across a run boundary", two_runs, {{2, 5, kYellow}}},
        {"to the end of the text", paragraph("abc", {0, 1, 2}, 4), {{0, 3, kGreen}}},
        {"adjacent, two colours", paragraph("abcd", {0, 1, 2, 3}, 5), {{0, 2, kYellow}, {2, 4, kGreen}}},
        {"after a control", after_bookmark, {{8, 10, kYellow}}},
        {"over a tab", with_tab, {{0, 10, kYellow}}},
    };
    for (const auto& c : cases) {
        model::HwpParagraph p = c.para;
        p.range_tags = c.tags;
        const auto back = read_back(p);
        EXPECT_EQ(back.text, p.text) << c.name;
        EXPECT_EQ(back.char_offsets.to_vector(), p.char_offsets.to_vector()) << c.name;
        // Compares start, end, kind and colour together, and the number of tags. A highlight split
        // or merged on the way fails here even if its colours are right.
        EXPECT_EQ(std::as_const(back.range_tags).vec(), c.tags) << c.name << "\n" << runs_of(p);
    }
}

TEST(HwpxSectionWriter, RangeTagsOtherThanHighlightsAreReportedLost) {
    auto p = paragraph("abc", {0, 1, 2}, 4);
    // The first tag is of kind 1 and has no mark in the output; the second is a highlight from 1
    // to 3. They overlap, so dropping the one must not disturb the other.
    p.range_tags = {{0, 2, (1u << 24) | 5}, {1, 3, (2u << 24) | 0xFF}};
    HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
    // Losses are recorded with the paragraph the context currently names. Calling the run writer
    // directly skips whatever would set this, so the test does it.
    ctx.current_paragraph = 4;
    const std::string xml = write_paragraph_runs_xml(p, ctx);
    // The highlight starts at 1 and ends at 3, so its marks stand after "a" and after "c". The low
    // byte 0xFF is red, hence #FF0000.
    EXPECT_NE(xml.find(R"(<hp:t>a<hp:markpenBegin color="#FF0000"/>bc<hp:markpenEnd/></hp:t>)"), std::string::npos)
        << xml;
    // Exactly one entry: the lost tag is reported, and the highlight that was written is not.
    ASSERT_EQ(ctx.losses.size(), 1u);
    EXPECT_EQ(ctx.losses[0].kind, "range tag");
    EXPECT_EQ(ctx.losses[0].paragraph, 4u);
}

TEST(HwpxSectionWriter, FieldRangesReadBack) {
    // The field's begin takes places 1 to 8, its end 11 to 18, with "a" and "b" between them at 9
    // and 10 and "y" after it at 19.
    auto p = paragraph("xaby", {0, 9, 10, 19}, 21);
    model::Field f;
    f.id = 9;
    f.field_type = model::FieldType::Hyperlink;
    f.command = "http://a/";
    p.controls.push_back(Control::make<ControlKind::Field>(f));
    // Unlike range tags, a field range counts characters: 1 to 3 covers "ab" in "xaby". The last
    // number is the index of the field in the control list.
    p.field_ranges.push_back({1, 3, 0});
    const auto back = read_back(p);
    EXPECT_EQ(back.text, "xaby");
    // The end has no control of its own in the list, so the gap before "y" is what proves that it
    // was written at its place.
    EXPECT_EQ(back.char_offsets.to_vector(), p.char_offsets.to_vector());
    ASSERT_EQ(back.field_ranges.size(), 1u);
    EXPECT_EQ(back.field_ranges[0], (model::FieldRange{1, 3, 0}));
}

// Two click-here fields as a package holds them: each shows its guide text
// in a run of its own. Loading takes the guide texts out of the text.
model::HwpParagraph loaded_click_here_paragraph() {
    // The piece returned ends inside an open hp:run, right after the field's end. The caller has
    // to add the text that follows and close that run, so text and end share one run as in the
    // checks further down.
    auto field = [](int id, const char* guide) {
        return fmt::format(
            R"(<hp:run charPrIDRef="1"><hp:ctrl><hp:fieldBegin id="{}" type="CLICK_HERE" name="" editable="1">)"
            R"(<hp:parameters cnt="2" name=""><hp:integerParam name="Prop">9</hp:integerParam>)"
            R"(<hp:stringParam name="Command">Clickhere:set:9:Direction:wstring:1:{} HelpState:wstring:0: </hp:stringParam>)"
            R"(</hp:parameters></hp:fieldBegin></hp:ctrl></hp:run><hp:run charPrIDRef="2"><hp:t>{}</hp:t></hp:run>)"
            R"(<hp:run charPrIDRef="1"><hp:ctrl><hp:fieldEnd beginIDRef="{}"/></hp:ctrl>)",
            id, guide, guide, id);
    };
    const std::string xml =
        R"(<hs:sec xmlns:hs="urn:s" xmlns:hp="urn:p"><hp:p id="0" paraPrIDRef="0" styleIDRef="0">)"
        R"(<hp:run charPrIDRef="1"><hp:t>2026.</hp:t></hp:run>)" +
        field(7, "월") + "<hp:t>.</hp:t></hp:run>" + field(8, "일") + "<hp:t>)</hp:t></hp:run></hp:p></hs:sec>";
    auto s = drel::hwpx::read_section_xml(xml);
    EXPECT_TRUE(s);
    if (!s || s->paragraphs.empty()) return {};
    model::HwpParagraph p = std::move(s->paragraphs.front());
    // Before this step the text is "2026.월.일)". Taking out the two guides leaves the fields empty,
    // and the writer has to bring the guides back from what the paragraph still holds.
    core::clear_click_here_guide_text(p);
    return p;
}

TEST(HwpxSectionWriter, EmptyClickHereFieldsKeepTheirOrderAndGuideText) {
    const model::HwpParagraph p = loaded_click_here_paragraph();
    // Makes sure the starting point is right: both guides are gone, both ranges remain, and the
    // two full stops now stand next to each other. Otherwise the checks on the written runs would
    // prove little.
    ASSERT_EQ(p.text, "2026..)");
    ASSERT_EQ(p.field_ranges.size(), 2u);
    const std::string runs = runs_of(p);
    // Each end follows its begin, the guide text stands between them in the
    // guide's own run, and the text after the field follows the end.
    for (const char* id : {"7", "8"}) {
        const size_t begin = runs.find(fmt::format(R"(<hp:fieldBegin id="{}")", id));
        const size_t end = runs.find(fmt::format(R"(<hp:fieldEnd beginIDRef="{}")", id));
        ASSERT_NE(begin, std::string::npos) << runs;
        ASSERT_NE(end, std::string::npos) << runs;
        EXPECT_LT(begin, end) << runs;
    }
    // The guide has to return in character shape 2, its own, and not in shape 1 of the text around
    // it.
    EXPECT_NE(runs.find(R"(<hp:run charPrIDRef="2"><hp:t>월</hp:t></hp:run>)"), std::string::npos) << runs;
    // The full stop between the two fields belongs after the first end. Written before it, the
    // stop would become part of the field.
    EXPECT_NE(runs.find(R"(<hp:fieldEnd beginIDRef="7"/></hp:ctrl><hp:t>.</hp:t>)"), std::string::npos) << runs;
    // Read back and loaded again, the paragraph is the one written.
    model::HwpParagraph back = read_back(p);
    // The file holds the guides as ordinary text again, so reading returns them too. The same
    // clearing as at first loading is needed before the two paragraphs can be compared.
    core::clear_click_here_guide_text(back);
    EXPECT_EQ(back.text, p.text);
    EXPECT_EQ(back.char_offsets.to_vector(), p.char_offsets.to_vector());
    EXPECT_EQ(back.field_ranges, p.field_ranges);
    // Equal runs after the round trip show that the guide's own run neither disappears nor is
    // added a second time.
    EXPECT_EQ(back.char_shapes, p.char_shapes);
}

TEST(HwpxSectionWriter, ControlsWithoutAnElementAreReportedLost) {
    HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
    ctx.current_section = 0;
    // Copied into the loss entry, where 6 is looked for below. Through it a reported loss can be
    // traced to its paragraph.
    ctx.current_paragraph = 6;
    std::string out;
    write_control_xml(out, Control::make<ControlKind::Unknown>(model::UnknownControl::of(model::make_ctrl_id("idxm"))),
                      ctx);
    // An id of 0 names no control. It gives no output, like the one before, but no loss either,
    // which is why a single entry is wanted.
    write_control_xml(out, Control::make<ControlKind::Unknown>(model::UnknownControl::of(0)), ctx);
    EXPECT_TRUE(out.empty());
    ASSERT_EQ(ctx.losses.size(), 1u);
    EXPECT_EQ(ctx.losses[0].paragraph, 6u);
    // The message quotes the four-letter id, so that the report tells which kind of control was
    // left out.
    EXPECT_NE(ctx.losses[0].text.find("\"idxm\""), std::string::npos) << ctx.losses[0].text;
}

// The decoration around a page number reads back as written, "none" included.
TEST(HwpxSectionWriter, PageNumberDecorationReadsBack) {
    // Zero stands for no decoration. The others include a character outside ASCII and "<", which
    // has to be escaped in an XML attribute and come back unescaped.
    for (char32_t side : {char32_t(0), U'-', U'―', U'<'}) {
        model::PageNumberPos pn;
        pn.position = 5;
        pn.dash_char = side;
        std::string out;
        HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
        // A page number position is written on its own here, without a paragraph, so the fixture's
        // reader takes the bare control text.
        write_control_xml(out, Control::make<ControlKind::PageNumberPos>(pn), ctx);
        const auto controls = testing::read_back_controls(out);
        ASSERT_EQ(controls.size(), 1u) << out;
        ASSERT_TRUE(controls[0].page_number_pos()) << out;
        EXPECT_EQ(controls[0].page_number_pos()->dash_char, side) << out;
        EXPECT_EQ(controls[0].page_number_pos()->position, 5u) << out;
    }
}

// The number shape of a page-number position and of an auto number is
// written by the names numbering levels use and read back as the same code:
// the short names of three shapes (HANGUL, HANJA) stood for codes of other
// shapes, and codes past 7 were written as digits.
TEST(HwpxSectionWriter, NumberShapesOfNumberControlsReadBack) {
    // Runs through the codes 0 to 16, both ends included. Two codes written under the same name
    // would read back as one, and one of them would fail.
    for (uint8_t code = 0; code <= 16; ++code) {
        model::PageNumberPos pn;
        pn.position = 5;
        pn.format = code;
        model::AutoNumber an;
        an.number_type = model::NumberType::Page;
        an.format = code;
        std::string out;
        HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
        write_control_xml(out, Control::make<ControlKind::PageNumberPos>(pn), ctx);
        const auto controls = testing::read_back_controls(out);
        ASSERT_EQ(controls.size(), 1u) << out;
        ASSERT_TRUE(controls[0].page_number_pos()) << out;
        EXPECT_EQ(controls[0].page_number_pos()->format, code) << out;

        // The auto number goes through a whole paragraph, with eight places before "a" as its
        // slot, while the page number above was written as a bare control. Both have to agree on
        // the code.
        auto p = paragraph("a", {8}, 10);
        p.controls.insert(p.controls.begin(), Control::make<ControlKind::AutoNumber>(an));
        const auto back = read_back(p);
        ASSERT_EQ(back.controls.size(), 1u);
        ASSERT_TRUE(back.controls[0].auto_number());
        EXPECT_EQ(back.controls[0].auto_number()->format, code) << runs_of(p);
    }
}

TEST(HwpxSectionWriter, HeaderListKeepsItsSize) {
    model::HeaderFooter hf;
    hf.text_width = 42520;
    hf.text_height = 4252;
    hf.paragraphs.push_back(paragraph("h", {0}, 2));
    HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
    // Writes the element directly to check the attributes; the name passed in chooses header or
    // footer. The second half sends the same header through a paragraph to see it read back.
    const std::string xml = write_header_footer_ctrl_xml("header", hf, ctx);
    EXPECT_NE(xml.find(R"(textWidth="42520" textHeight="4252")"), std::string::npos) << xml;
    // No text and 9 places: 8 for the header and 1 for the paragraph end.
    model::HwpParagraph holder = paragraph("", {}, 9);
    holder.controls.push_back(Control::make<ControlKind::Header>(hf));
    const auto back = read_back(holder);
    ASSERT_EQ(back.controls.size(), 1u);
    ASSERT_TRUE(back.controls[0].header_footer());
    EXPECT_EQ(back.controls[0].header_footer()->text_height, 4252u);
}

// A header's or footer's vertical alignment is written on its sub-list and
// read back the same.
TEST(HwpxSectionWriter, HeaderAndFooterVerticalAlignmentComesBack) {
    struct Case {
        model::VertAlign align;
        const char* attr;
    };
    // Two kinds by three alignments make six cases. SCOPED_TRACE adds the footer flag and the
    // attribute to a failure, since the checks themselves do not name the case.
    for (const bool footer : {false, true})
        for (const Case& c : {Case{model::VertAlign::Top, R"(vertAlign="TOP")"},
                              Case{model::VertAlign::Center, R"(vertAlign="CENTER")"},
                              Case{model::VertAlign::Bottom, R"(vertAlign="BOTTOM")"}}) {
            SCOPED_TRACE(::testing::Message() << footer << " " << c.attr);
            model::HeaderFooter hf;
            hf.vertical_align = c.align;
            hf.paragraphs.push_back(paragraph("h", {0}, 2));
            HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
            const std::string xml = write_header_footer_ctrl_xml(footer ? "footer" : "header", hf, ctx);
            EXPECT_NE(xml.find(c.attr), std::string::npos) << xml;
            model::HwpParagraph holder = paragraph("", {}, 9);
            holder.controls.push_back(footer ? Control::make<ControlKind::Footer>(hf) : Control::make<ControlKind::Header>(hf));
            const auto back = read_back(holder);
            ASSERT_EQ(back.controls.size(), 1u);
            ASSERT_TRUE(back.controls[0].header_footer());
            // Header and footer share one model type, so the alignment could read back right on
            // the wrong kind. The kind is therefore checked apart from it.
            EXPECT_EQ(back.controls[0].kind(), footer ? ControlKind::Footer : ControlKind::Header);
            EXPECT_EQ(back.controls[0].header_footer()->vertical_align, c.align);
        }
}

TEST(HwpxSectionWriter, MemoFieldParameterCount) {
    struct Case {
        std::string command;
        uint32_t props;
        const char* cnt;
        bool author;
    };
    // The author is the sixth part of the command between slashes, here "kim". The full command
    // gives 5 parameters, and a non-zero attribute adds one, making 6. The short command ends
    // after three parts, so it has no author and gives 3 or 4.
    const Case cases[] = {{"MEMO/3/x/7/y/kim", 0, "cnt=\"5\"", true},
                          {"MEMO/3/x/7/y/kim", 1, "cnt=\"6\"", true},
                          {"MEMO/3/x", 0, "cnt=\"3\"", false},
                          {"MEMO/3/x", 1, "cnt=\"4\"", false}};
    for (const auto& c : cases) {
        model::Field f;
        f.field_type = model::FieldType::Memo;
        f.command = c.command;
        f.attr = c.props;
        std::string out;
        HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
        write_control_xml(out, Control::make<ControlKind::Field>(f), ctx);
        EXPECT_NE(out.find(c.cnt), std::string::npos) << out;
        // The count is just a number beside the list, so this looks for the author's element
        // itself: present with the full command, absent with the short one.
        EXPECT_EQ(out.find(R"(<hp:stringParam name="Author">kim</hp:stringParam>)") != std::string::npos, c.author)
            << out;
    }
}

TEST(HwpxSectionWriter, CellTextWidth) {
    model::HwpCell narrow;
    narrow.width = 800;
    // 800 - 141 - 141 is 518, which is raised to the lower bound of 1000.
    narrow.padding = {141, 141, 0, 0};
    EXPECT_EQ(cell_text_width(narrow), 1000u);
    model::HwpCell wide;
    wide.width = 5000;
    // A negative margin counts as 0, so the width is 5000 - 510 = 4490. Subtracting -10 as it
    // stands would give 4500.
    wide.padding = {-10, 510, 0, 0};
    EXPECT_EQ(cell_text_width(wide), 4490u);
}

// In its table, a cell without margins of its own sets its lines within the
// table's padding, one with its own within those.
TEST(HwpxSectionWriter, CellTextWidthTakesThePaddingThatApplies) {
    model::HwpTable table;
    table.padding = {140, 140, 0, 0};
    // With the table's padding 7980 - 140 - 140 is 7700; with the cell's own it is 7980 - 500 -
    // 500 = 6980. The cell holds 500 in both cases, so has_margin alone decides, not whether the
    // padding is set.
    const struct {
        bool own;
        uint32_t length;
    } cases[] = {{false, 7700}, {true, 6980}};
    for (const auto& k : cases) {
        model::HwpCell c;
        c.width = 7980;
        c.padding = {500, 500, 0, 0};
        c.has_margin = k.own;
        EXPECT_EQ(cell_text_width(c, table), k.length) << k.own;
    }
}

// A cell written vertically sets its lines down its height less its top and
// bottom margins, the written lines standing on their middle.
TEST(HwpxSectionWriter, VerticalCellLinesRunDownTheCell) {
    struct Case {
        uint32_t width, height;
        model::Margins16 padding;
        uint32_t length;
    };
    // Margins are left, right, top, bottom, and the last two count here: 15973 - 283 - 283 =
    // 15407. A negative top counts as 0, so 15973 - 300 = 15673, and 800 - 141 - 141 is raised to
    // 1000, the same bound as for horizontal cells.
    const Case cases[] = {
        {1875, 15973, {283, 283, 283, 283}, 15407},
        {1875, 15973, {0, 0, -10, 300}, 15673},
        {5000, 800, {0, 0, 141, 141}, 1000},
    };
    for (const Case& k : cases) {
        model::HwpCell c;
        c.width = k.width;
        c.height = k.height;
        c.padding = k.padding;
        c.text_direction = 1;
        EXPECT_EQ(cell_text_width(c), k.length) << k.width << "x" << k.height;
    }
    model::HwpTable t;
    t.rows = 1;
    t.cols = 1;
    model::HwpCell c;
    c.width = 1875;
    c.height = 15973;
    c.padding = {283, 283, 283, 283};
    // Inside a table the cell's own margins apply only with this set. Without it the 283 would not
    // be the ones taken off and the wanted length would not hold.
    c.has_margin = true;
    c.text_direction = 1;
    // The paragraph has no line segments, so the writer has to compose them for the cell, which is
    // what the rest of the test examines.
    c.paragraphs.push_back(paragraph("ANNUAL REPORT", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 14));
    t.cells.push_back(c);
    HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
    platform::XmlWriter w;
    ASSERT_TRUE(write_table_xml(w, t, ctx));
    const std::string xml = w.str();
    const size_t first = xml.find("<hp:lineseg ");
    ASSERT_NE(first, std::string::npos) << xml;
    // One line holds the whole text. Broken at the cell's width of 1875 instead of its height, the
    // words would not be expected to fit on a single line.
    EXPECT_EQ(xml.find("<hp:lineseg ", first + 1), std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(horzsize="15407")", first), std::string::npos) << xml;
    // Reads a number from the first line segment on. The name has to occur there, since the
    // position found is used without a check.
    const auto attr = [&](std::string_view name) {
        const size_t at = xml.find(std::string(name) + "=\"", first) + name.size() + 2;
        return std::stoi(xml.substr(at, xml.find('"', at) - at));
    };
    EXPECT_EQ(attr("baseline"), attr("vertsize") / 2) << xml;
}

// Lines composed here for a cell that has none give a note's mark the room
// of the section's note shape ("(XXXVIII)", not the plain "38)"), as the
// lines drel draws do.
TEST(HwpxSectionWriter, CellLinesComposedHereTakeTheSectionsNoteMarks) {
    std::string text;
    std::vector<size_t> word_ends;
    // Word lengths follow 1 + (i * 7) % 9, that is 1, 8, 6, 4 and so on. The uneven lengths put
    // line ends at varied distances from the words, which makes it likely that some note position
    // tips a word onto the next line.
    for (size_t i = 0; i < 60; ++i) {
        text += std::string(1 + (i * 7) % 9, char('a' + i % 26));
        word_ends.push_back(text.size());
        text += ' ';
    }
    model::NoteShape roman;
    roman.number_format = 2;  // capital Roman numerals
    roman.prefix_char = U'(';
    roman.suffix_char = U')';
    model::NoteShape plain_endnotes;
    HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
    // The context holds pointers to these two shapes, so they have to live as long as it is used.
    // Both are locals of the test and outlast the loop.
    ctx.footnote_shape = &roman;
    ctx.endnote_shape = &plain_endnotes;
    const uint32_t width = 20000;
    bool shape_matters = false;
    for (const size_t at : word_ends) {
        std::vector<uint32_t> offsets;
        // Characters from the note's place on are moved by 8 to open its slot. With the note after
        // a first word of one letter, "a" stays at 0 and the space after it goes from 1 to 9.
        for (size_t i = 0; i < text.size(); ++i) offsets.push_back(uint32_t(i + (i >= at ? 8 : 0)));
        // The 9 is the note's 8 places and the paragraph end.
        model::HwpParagraph p = paragraph(text, offsets, uint32_t(text.size() + 9));
        model::Note note;
        note.number = 38;
        p.controls.push_back(Control::make<ControlKind::Footnote>(note));
        p.control_data.resize(1);
        model::HwpParagraph plain = p, shaped = p;
        // Widths are in 1/7200 inch, so 20000 is 266.67 pixels at 96 dots per inch. The reflow
        // takes pixels, the cell function below the unscaled width.
        const double px = width * ctx.dpi / 7200.0;
        text::reflow_paragraph(plain, px, *ctx.resolved_styles, ctx.dpi);
        text::reflow_paragraph(shaped, px, *ctx.resolved_styles, ctx.dpi, 0,
                               text::NoteMarkShapes{&roman, &plain_endnotes});
        // At most places the wider mark may change nothing, and such a place cannot tell the two
        // shapes apart. Only positions where the line segments differ are compared.
        if (plain.line_segs == shaped.line_segs) continue;
        shape_matters = true;
        const std::vector<model::LineSeg> got = cell_line_segments(p, width, false, ctx);
        ASSERT_EQ(got.size(), shaped.line_segs.size()) << at;
        // Checks where lines start in the text, which is the part the mark's width decides. The
        // number of lines was made equal by the ASSERT before, so the index fits both lists.
        for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k].text_start, shaped.line_segs[k].text_start) << at;
    }
    // Without this the test would pass even if no position had made a difference and nothing had
    // been compared.
    EXPECT_TRUE(shape_matters);
}

TEST(HwpxSectionWriter, TableKeepsCellsBelowItsRowCount) {
    model::HwpTable t;
    t.rows = 1;
    t.cols = 1;
    // The table claims one row and one column, but the second cell lies in row 2 and the third in
    // column 3, both outside it.
    for (const auto& [r, col] : {std::pair<uint16_t, uint16_t>{0, 0}, {2, 0}, {0, 3}}) {
        model::HwpCell c;
        c.row = r;
        c.col = col;
        c.width = 1000;
        c.paragraphs.push_back(paragraph("c", {0}, 2));
        t.cells.push_back(c);
    }
    HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
    platform::XmlWriter w;
    ASSERT_TRUE(write_table_xml(w, t, ctx));
    const std::string xml = w.str();
    // The counts written grow to take in the cells: highest row 2 gives 3 rows, highest column 3
    // gives 4 columns. Row 1 has no cell and still gets an empty hp:tr, so that row 2 stays the
    // third.
    EXPECT_NE(xml.find(R"(rowCnt="3")"), std::string::npos);
    EXPECT_NE(xml.find(R"(colCnt="4")"), std::string::npos);
    EXPECT_NE(xml.find(R"(colAddr="3")"), std::string::npos);
    EXPECT_NE(xml.find(R"(<hp:tr></hp:tr>)"), std::string::npos);
    EXPECT_NE(xml.find(R"(rowAddr="2")"), std::string::npos);
    // Each cell's text is a nested list. The depth has to be back at 0 after the table, or
    // whatever is written next with this context would count as nested.
    EXPECT_EQ(ctx.sub_list_depth, 0u);
}

TEST(HwpxSectionWriter, PictureClipOrderAndRelativeSize) {
    model::Picture pic;
    // The crop is held as left, top, right, bottom, while hp:imgClip is written as left, right,
    // top, bottom. Four different numbers make a swap visible.
    pic.crop = {10, 20, 30, 40};
    pic.common.width = 5000;
    pic.common.width_rel_to = model::SizeRelTo::Paper;
    HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
    platform::XmlWriter w;
    ASSERT_TRUE(write_picture_xml(w, pic, ctx));
    EXPECT_NE(w.str().find(R"(<hp:imgClip left="10" right="30" top="20" bottom="40"/>)"), std::string::npos);
    EXPECT_NE(w.str().find(R"(widthRelTo="PAPER")"), std::string::npos);

    // The context comes from an empty document and so knows no binary data. A picture that names
    // id 3 has to fail with an error giving that id, where the picture without an id was written.
    pic.bin_data_id = 3;
    platform::XmlWriter w2;
    auto r = write_picture_xml(w2, pic, ctx);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().detail.find("bin_data_id=3"), std::string::npos);
}

// A picture's outline reads back with its colour, width, kind and ends;
// a picture without one gets no hp:lineShape.
TEST(HwpxSectionWriter, PictureOutlineReadsBack) {
    // The values are colour, width, attribute word and outline style. The first entry is all
    // defaults and stands for a picture without an outline.
    const model::ShapeBorderLine outlines[] = {
        {},
        {0x000000, 0, 0xC0000001u, 0},  // solid, thinnest, both ends filled
        {0x0000FF, 57, 3, 1},           // red dots outside
    };
    for (const auto& b : outlines) {
        model::Picture pic;
        pic.common.width = 1000;
        pic.common.height = 800;
        pic.border = b;
        HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
        platform::XmlWriter w;
        ASSERT_TRUE(write_picture_xml(w, pic, ctx));
        const std::string xml = w.str();
        // The attribute word decides whether there is an outline, not width or colour: the second
        // entry has 0 for both and is still written.
        EXPECT_EQ(xml.find("<hp:lineShape") != std::string::npos, b.attr != 0) << xml;
        const auto controls = testing::read_back_controls(xml);
        ASSERT_EQ(controls.size(), 1u) << xml;
        ASSERT_TRUE(controls[0].picture()) << xml;
        const model::ShapeBorderLine& back = controls[0].picture()->border;
        // These checks hold for the picture without hp:lineShape too, so the reader has to leave
        // its outline at the defaults.
        EXPECT_EQ(back.color, b.color) << xml;
        EXPECT_EQ(back.width, b.width) << xml;
        EXPECT_EQ(back.attr, b.attr) << xml;
        EXPECT_EQ(back.outline_style, b.outline_style) << xml;
    }
}

// A caption reads back with its side, sizes and vertical alignment.
TEST(HwpxSectionWriter, CaptionReadsBack) {
    using model::CaptionDirection;
    using model::VertAlign;
    // Side and alignment change together from case to case, so neither can be stuck at one value
    // and pass. Bottom, the default side, is left out because it would also pass if the side were
    // not written.
    const std::pair<CaptionDirection, VertAlign> cases[] = {{CaptionDirection::Left, VertAlign::Center},
                                                            {CaptionDirection::Right, VertAlign::Bottom},
                                                            {CaptionDirection::Top, VertAlign::Top}};
    for (const auto& [side, align] : cases) {
        model::Picture pic;
        model::Caption cap;
        cap.direction = side;
        cap.vertical_align = align;
        cap.width = 8504;
        cap.gap = 850;
        cap.max_width = 20976;
        cap.paragraphs.push_back(paragraph("cap", {0, 1, 2}, 4));
        // The caption is copied into the picture, so it has to be complete by now; later changes
        // to cap would not reach it.
        pic.caption = cap;
        HwpxWriteContext ctx = build_write_context(model::HwpDocument{});
        platform::XmlWriter w;
        ASSERT_TRUE(write_picture_xml(w, pic, ctx));
        const auto controls = testing::read_back_controls(w.str());
        ASSERT_EQ(controls.size(), 1u) << w.str();
        // Tests the picture before its caption, since the lines below dereference both.
        ASSERT_TRUE(controls[0].picture() && controls[0].picture()->caption) << w.str();
        const model::Caption& back = *controls[0].picture()->caption;
        EXPECT_EQ(back.direction, side) << w.str();
        EXPECT_EQ(back.vertical_align, align) << w.str();
        EXPECT_EQ(back.width, 8504u);
        EXPECT_EQ(back.gap, 850);
        EXPECT_EQ(back.max_width, 20976u);
        ASSERT_EQ(back.paragraphs.size(), 1u);
        EXPECT_EQ(back.paragraphs[0].text, "cap");
    }
}

// An equation's caption (its number) is written and read back like any
// object's.
TEST(HwpxSectionWriter, EquationCaptionReadsBack) {
    model::Equation eq;
    eq.script = "a over b";
    model::Caption cap;
    // Another side than the default Bottom, so a caption read without its side would be noticed.
    cap.direction = model::CaptionDirection::Right;
    cap.paragraphs.push_back(paragraph("(1)", {0, 1, 2}, 4));
    eq.caption = cap;
    // The equation is the paragraph's whole content: no characters, 8 places for the control and 1
    // for the end.
    auto p = paragraph("", {}, 9);
    p.controls.push_back(Control::make<ControlKind::Equation>(eq));
    const model::HwpParagraph back = read_back(p);
    ASSERT_EQ(back.controls.size(), 1u);
    const model::Equation* read = back.controls[0].equation();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->script, "a over b");
    ASSERT_TRUE(read->caption.has_value());
    EXPECT_EQ(read->caption->direction, model::CaptionDirection::Right);
    ASSERT_EQ(read->caption->paragraphs.size(), 1u);
    EXPECT_EQ(read->caption->paragraphs[0].text, "(1)");
}

// A field end without its begin carries the id it holds: the HWPX field id,
// or the word an HWP 5 text gives the end.
TEST(HwpxSectionWriter, FieldEndWithoutItsBeginKeepsItsId) {
    // The marker holds two ids for fieldid. The first case has the HWPX one and the second has 0
    // there, so the HWP 5 word is written instead. With both 0 the attribute is left out, and
    // beginIDRef is written in all three, even when it is 0.
    const struct {
        model::FieldEndMarker marker;
        const char* element;
    } cases[] = {
        {{1, 4, 627272811, 0}, R"(<hp:fieldEnd beginIDRef="4" fieldid="627272811"/>)"},
        {{1, 0, 0, 157510763}, R"(<hp:fieldEnd beginIDRef="0" fieldid="157510763"/>)"},
        {{1, 4, 0, 0}, R"(<hp:fieldEnd beginIDRef="4"/>)"},
    };
    for (const auto& c : cases) {
        // Two characters, 8 places for the lone field end and 1 for the paragraph end make 11. The
        // paragraph has no field control and no field range, so the marker is the sole source of
        // the end.
        auto p = paragraph("ab", {0, 1}, 11);
        p.field_end_markers = {c.marker};
        const std::string runs = runs_of(p);
        EXPECT_NE(runs.find(c.element), std::string::npos) << runs;
    }
}

}  // namespace
}  // namespace drel::serializer::hwpx
