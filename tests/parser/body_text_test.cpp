/*
 * Feeds hand-built binary payloads to the body text parser and checks the model that comes out.
 * Payloads are put together with Bytes and strung into tagged, levelled records with Records; they
 * then go to decode_para_text as raw units, to parse_paragraph as a record span, or to
 * parse_section and load_section as a serialised stream. Levels carry the structure: a control
 * header sits one level below its paragraph and the control's own records one level below that, so
 * a wrong level in a test changes who owns a record. NestingGuard keeps a count that outlives a
 * single parse, which is why several tests check that it returns to its earlier value.
 */
#include "parser/body_text.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/warnings.h"
#include "model/model.h"
#include "parser/body_fixture.h"

namespace drel::parser {
namespace {

using fixture::Bytes;
using fixture::Records;
using model::ControlKind;

// Decodes into a fresh paragraph, so nothing carries over between payloads. Bytes chains convert
// to the vector parameter at the call.
model::HwpParagraph decode(std::vector<uint8_t> payload) {
    model::HwpParagraph p;
    decode_para_text(payload, p);
    return p;
}

// ---- paragraph text -----------------------------------------------------------------

TEST(ParaText, CodeTable) {
    // The offsets hold one entry per decoded character and count 16-bit units of the payload, not
    // bytes or UTF-8 positions. Units that yield no text still advance the count: after one 8-unit
    // control, "x" is at 8.
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        std::string text;
        std::vector<uint32_t> offsets;
    };
    // Two rows are easy to misread. In "automatic number cut short" the 'a' lies inside the 8-unit
    // step and is swallowed, so just the space is left. In "surrogate pair" the emoji is one
    // character with one offset, 1, but takes two units, so "b" lands at 3.
    const Case cases[] = {
        {"paragraph end stops decoding", Bytes().units("A").u16(13).units("B"), "A", {0}},
        {"automatic number leaves a space", Bytes().ctrl(18, "atno").units("x"), " x", {0, 8}},
        {"new number leaves nothing", Bytes().ctrl(18, "nwno").units("x"), "x", {8}},
        {"automatic number cut short", Bytes().u16(18).u16('a'), " ", {0}},
        {"extended controls take 8 units", Bytes().ctrl(11, "tbl ").ctrl(2, "secd").units("y"), "y", {16}},
        {"reserved 8-unit codes", Bytes().ctrl(5, "    ").ctrl(20, "    ").units("z"), "z", {16}},
        {"special characters", Bytes().u16(24).u16(25).u16(30).u16(31).u16(10), "- \u00A0\u2007\n", {0, 1, 2, 3, 4}},
        {"ignored one-unit codes", Bytes().u16(0).u16(26).u16(29).units("q"), "q", {3}},
        {"lone high surrogate dropped", Bytes().u16(0xD800).units("A"), "A", {1}},
        {"lone low surrogate dropped", Bytes().u16(0xDC00).units("A"), "A", {1}},
        {"surrogate pair", Bytes().units("a").u16(0xD83D).u16(0xDE00).units("b"), "a\U0001F600b", {0, 1, 3}},
        {"8-unit step past the end", Bytes().units("A").u16(11).u16(1), "A", {0}},
    };
    // The case name goes into the failure message, since the line number is the same for each row.
    for (const auto& c : cases) {
        auto p = decode(c.payload);
        EXPECT_EQ(p.text, c.text) << c.name;
        EXPECT_EQ(p.char_offsets, c.offsets) << c.name;
    }
}

TEST(ParaText, TabKeepsItsSevenUnits) {
    // A tab takes 8 units, the code 9 and seven more. Those seven must not leak into the text,
    // though 1 to 7 would otherwise be read as codes of their own; "A" therefore sits at offset 8.
    auto p = decode(Bytes().u16(9).u16(1).u16(2).u16(3).u16(4).u16(5).u16(6).u16(7).units("A"));
    EXPECT_EQ(p.text, "\tA");
    EXPECT_EQ(p.char_offsets, (std::vector<uint32_t>{0, 8}));
    ASSERT_EQ(p.tab_ext.size(), 1u);
    EXPECT_EQ(p.tab_ext[0], (model::TabExt{1, 2, 3, 4, 5, 6, 7}));

    // With one unit left after the code, that unit is kept and the six absent ones read as zero;
    // the tab is not dropped.
    auto cut = decode(Bytes().u16(9).u16(5));
    ASSERT_EQ(cut.tab_ext.size(), 1u);
    EXPECT_EQ(cut.tab_ext[0], (model::TabExt{5, 0, 0, 0, 0, 0, 0}));
}

TEST(ParaText, FieldBeginAndEndMakeARange) {
    // The range is start, end and control index, with start and end counted in decoded characters.
    // The table control adds no text but does take index 0, so the field gets {0, 2, 1}.
    auto p = decode(Bytes().ctrl(11, "tbl ").ctrl(3, "%clk").units("AB").ctrl(4, "%clk"));
    EXPECT_EQ(p.text, "AB");
    ASSERT_EQ(p.field_ranges.size(), 1u);
    // The field is the second control of the paragraph.
    EXPECT_EQ(p.field_ranges[0], (model::FieldRange{0, 2, 1}));
    EXPECT_TRUE(p.field_end_markers.empty());
}

TEST(ParaText, NestedFieldsCloseInnermostFirst) {
    // Open fields behave as a stack. The inner field opens after "a" and closes after "b", giving
    // {1, 2, 1}; the outer one is listed second as {0, 2, 0}. Both end at 2 because field controls
    // add no characters.
    auto p = decode(Bytes().ctrl(3, "%hlk").units("a").ctrl(3, "%clk").units("b").ctrl(4, "%clk").ctrl(4, "%hlk"));
    ASSERT_EQ(p.field_ranges.size(), 2u);
    EXPECT_EQ(p.field_ranges[0], (model::FieldRange{1, 2, 1}));
    EXPECT_EQ(p.field_ranges[1], (model::FieldRange{0, 2, 0}));
}

TEST(ParaText, LoneFieldEndBecomesMarker) {
    // One whole 8-unit control written by hand: the code 4, two units of data, four zero units and
    // the code again. No field is open, so the end is recorded at character 1, after "x", with its
    // 32-bit data.
    auto p = decode(Bytes().units("x").u16(4).u32(0xA1B2C3D4).zeros(8).u16(4));
    ASSERT_EQ(p.field_end_markers.size(), 1u);
    EXPECT_EQ(p.field_end_markers[0], (model::FieldEndMarker{1, 0, 0, 0xA1B2C3D4}));
    // Cut short: no end data.
    auto cut = decode(Bytes().u16(4).u16(7));
    // The marker must survive even when its data is missing, because it still records that a field
    // end stood here.
    ASSERT_EQ(cut.field_end_markers.size(), 1u);
    EXPECT_EQ(cut.field_end_markers[0].end_data, 0u);
}

TEST(ParaText, OpenFieldsAtTheEndAreDropped) {
    auto p = decode(Bytes().ctrl(3, "%clk").units("open"));
    EXPECT_EQ(p.text, "open");
    EXPECT_TRUE(p.field_ranges.empty());
}

// ---- paragraph header and lists -------------------------------------------------------

TEST(ParagraphReader, HeaderFields) {
    Records r;
    // The first 12 bytes are the fixed part: two 32-bit words, a 16-bit shape id and two single
    // bytes. The top bit of the first word is a flag of its own, so 0x80000005 gives a count of 5
    // with char_count_msb set.
    r.add(tags::PARA_HEADER, 0,
          Bytes().u32(0x80000005).u32(0x804).u16(7).u8(3).u8(0x0C).u16(1).u16(2).u32(99).u16(5));
    auto p = parse_paragraph(r.span());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->char_count, 5u);
    EXPECT_TRUE(p->char_count_msb);
    EXPECT_EQ(p->control_mask, 0x804u);
    EXPECT_EQ(p->para_shape_id, 7);
    EXPECT_EQ(p->style_id, 3);
    EXPECT_EQ(p->break_flags, 0x0C);
    EXPECT_EQ(p->break_type, 3);  // page before column
    // The 10 bytes after the fixed part are kept unread, in little-endian order as stored: 1, 2,
    // the 32-bit 99, then 5.
    EXPECT_EQ(p->raw_extra, (std::vector<uint8_t>{1, 0, 2, 0, 99, 0, 0, 0, 5, 0}));
    EXPECT_FALSE(p->has_para_text);

    Records shorter;
    // Ten bytes end right after the shape id. The fields beyond take zero and the header is still
    // accepted.
    shorter.add(tags::PARA_HEADER, 0, Bytes().u32(1).u32(0).u16(4));
    auto q = parse_paragraph(shorter.span());
    ASSERT_TRUE(q);
    EXPECT_EQ(q->para_shape_id, 4);
    EXPECT_EQ(q->style_id, 0);
    EXPECT_EQ(q->break_flags, 0);
    EXPECT_TRUE(q->raw_extra.empty());
}

TEST(ParagraphReader, ListsReplaceEarlierOnesAndIgnoreShortTails) {
    Records r;
    r.add(tags::PARA_HEADER, 0, fixture::para_header());
    // Two pairs of 8 bytes and a 2-byte tail. The later record of the same tag replaces this list
    // and does not append to it, so {2, 6} alone remains.
    r.add(tags::PARA_CHAR_SHAPE, 1, Bytes().u32(0).u32(1).u32(4).u32(2).u16(9));
    // One line segment is nine 32-bit values, 36 bytes. The 37th byte cannot fill a second segment
    // and is ignored.
    r.add(tags::PARA_LINE_SEG, 1, Bytes().u32(0).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6).i32(7).u32(8).u8(1));
    r.add(tags::PARA_RANGE_TAG, 1, Bytes().u32(1).u32(3).u32(0x01000005));
    r.add(tags::PARA_CHAR_SHAPE, 1, Bytes().u32(2).u32(6));
    // A deeper record of the same tag belongs to nobody here.
    r.add(tags::PARA_TEXT, 2, Bytes().units("nested"));
    auto p = parse_paragraph(r.span());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->char_shapes, (std::vector<model::CharShapeRef>{{2, 6}}));
    ASSERT_EQ(p->line_segs.size(), 1u);
    EXPECT_EQ(p->line_segs[0], (model::LineSeg{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(p->range_tags, (std::vector<model::RangeTag>{{1, 3, 0x01000005}}));
    EXPECT_TRUE(p->text.empty());
}

TEST(ParagraphReader, MissingHeaderFails) {
    Records r;
    // A text record alone does not make a paragraph: the header record is required, and an empty
    // span fails for the same lack.
    r.add(tags::PARA_TEXT, 0, Bytes().units("x"));
    auto p = parse_paragraph(r.span());
    ASSERT_FALSE(p);
    EXPECT_EQ(model::to_string(p.error()), "BodyText 파싱 오류: PARA_HEADER 레코드 없음");
    EXPECT_FALSE(parse_paragraph({}));
    // Both failed calls must have given back their nesting level, or later parses would start with
    // less room.
    EXPECT_EQ(NestingGuard::depth(), 0);
}

TEST(ParagraphReader, ShortControlHeaderKeepsItsSlot) {
    Records r = fixture::paragraph(0, Bytes().ctrl(11, "xx  ").u16(13));
    // Two bytes cannot hold the 4-byte control id. The header becomes an Unknown control with id 0
    // instead of being skipped, because dropping it would shift the index of later controls.
    r.add(tags::CTRL_HEADER, 1, {0x61, 0x62});
    auto p = parse_paragraph(r.span());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->controls.size(), 1u);
    ASSERT_EQ(p->controls[0].kind(), ControlKind::Unknown);
    EXPECT_EQ(p->controls[0].unknown()->ctrl_id, 0u);
    // control_data runs parallel to controls, so it needs an entry here as well, even though no
    // CTRL_DATA record was given.
    EXPECT_EQ(p->control_data.size(), 1u);
}

TEST(ParagraphReader, ParameterSetNamesFieldsAndBookmarks) {
    // Ten zero bytes stand before the name in these parameter sets.
    auto param_set = [](std::string_view name) {
        return std::vector<uint8_t>(Bytes().zeros(10).str(name));
    };
    Records r = fixture::paragraph(0, Bytes().ctrl(3, "%clk").ctrl(4, "%clk").ctrl(22, "bokm").u16(13));
    r.add(tags::CTRL_HEADER, 1, fixture::ctrl_header("%clk", Bytes().u32(1).u8(0).str("Direction:wstring:3:abc ")));
    r.add(tags::CTRL_DATA, 2, param_set("field name"));
    r.add(tags::CTRL_HEADER, 1, fixture::ctrl_header("bokm", Bytes().str("stored")));
    r.add(tags::CTRL_DATA, 2, param_set("from set"));
    // The text announces a single bookmark, yet this second header yields a control too: the
    // control list is built from the CTRL_HEADER records.
    r.add(tags::CTRL_HEADER, 1, fixture::ctrl_header("bokm", Bytes().str("kept")));
    // The set is present but its name is empty, so the bookmark keeps the name stored in its own
    // header. A set with a name, as in the bookmark before, takes precedence.
    r.add(tags::CTRL_DATA, 2, Bytes().zeros(10).u16(0));
    auto p = parse_paragraph(r.span());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->controls.size(), 3u);
    EXPECT_EQ(p->controls[0].field()->name, "field name");
    EXPECT_EQ(p->controls[1].bookmark()->name, "from set");
    EXPECT_EQ(p->controls[2].bookmark()->name, "kept");
    ASSERT_TRUE(p->control_data[0]);
    // The raw bytes are kept as well, although the name has already been taken out of them.
    EXPECT_EQ(*p->control_data[0], param_set("field name"));
}

TEST(ParagraphReader, ControlDataStopsAtNestedControl) {
    Records r = fixture::paragraph(0, Bytes().ctrl(11, "tbl ").u16(13));
    r.add(tags::CTRL_HEADER, 1, fixture::ctrl_header("tbl "));
    r.add(tags::TABLE, 2, fixture::table_record(1, 1));
    r.add(tags::LIST_HEADER, 2, fixture::cell_header(0, 0));
    r.add_all(fixture::paragraph(2, Bytes().ctrl(11, "gso ").u16(13)));
    r.add(tags::CTRL_HEADER, 3, fixture::ctrl_header("gso "));
    // This data sits at level 4 under the drawing at level 3, which is itself inside the table's
    // cell. A search from the table that ran past the nested control would wrongly attach it to
    // the table.
    r.add(tags::CTRL_DATA, 4, Bytes().zeros(12));
    auto p = parse_paragraph(r.span());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->control_data.size(), 1u);
    EXPECT_FALSE(p->control_data[0]);
}

// ---- sections -------------------------------------------------------------------------

Records nested_tables(int depth, uint16_t level = 0);

// Writes the section control header at level 1 followed by its children. Callers must build those
// at level 2 and put a level-0 paragraph in front.
Records secd(Bytes data, Records children) {
    Records r;
    r.add(tags::CTRL_HEADER, 1, fixture::ctrl_header("secd", data));
    return r.add_all(children);
}

TEST(SectionReader, PageDefSubstitutesMissingFields) {
    Records children;
    // Eight bytes cover width and height and nothing more. Absent margins take fixed defaults,
    // while the gutter falls to 0.
    children.add(tags::PAGE_DEF, 2, Bytes().u32(1000).u32(2000));
    Records s = fixture::paragraph(0, Bytes().ctrl(2, "secd").u16(13)).add_all(secd(Bytes().u32(0), children));
    auto section = parse_section(s.stream());
    ASSERT_TRUE(section);
    const auto& d = section->section_def.page_def;
    EXPECT_EQ(d.width, 1000u);
    EXPECT_EQ(d.height, 2000u);
    EXPECT_EQ(d.margin_left, 8504u);
    EXPECT_EQ(d.margin_right, 8504u);
    EXPECT_EQ(d.margin_top, 5669u);
    EXPECT_EQ(d.margin_bottom, 4252u);
    EXPECT_EQ(d.margin_header, 4252u);
    EXPECT_EQ(d.margin_footer, 4252u);
    EXPECT_EQ(d.margin_gutter, 0u);
}

TEST(SectionReader, NoPageDefMeansZeros) {
    // Defaults apply to a page record that is too short, not to one that is absent: without any
    // PAGE_DEF the values stay zero.
    auto section = parse_section(fixture::text_paragraph(0, "x").stream());
    ASSERT_TRUE(section);
    EXPECT_EQ(section->section_def.page_def.width, 0u);
    EXPECT_EQ(section->paragraphs.size(), 1u);
    EXPECT_EQ(section->paragraphs[0].text, "x");
}

TEST(SectionReader, NoteShapesAndBorderFills) {
    // Builds a note shape in one of two layouts. The separator length is 32 bits wide in the
    // 28-byte form and 16 bits in the 26-byte form, so the fields behind it start two bytes
    // earlier in the shorter one.
    auto note = [](uint16_t start, size_t length) {
        Bytes b;
        b.u32(0x0502).u16(0xD834).u16('(').u16(')').u16(start);
        if (length >= 28) b.u32(70000);
        else b.u16(7000);
        b.u16(1).u16(2).u16(3).u8(4).u8(5).u32(0xFF);
        return std::vector<uint8_t>(b);
    };
    Records children;
    children.add(tags::FOOTNOTE_SHAPE, 2, note(1, 28));
    children.add(tags::FOOTNOTE_SHAPE, 2, note(2, 26));
    children.add(tags::FOOTNOTE_SHAPE, 2, note(3, 26));
    // The first border fill goes to page_border_fill and the later ones to the extra list. The
    // later two hold just the 4-byte attribute and are accepted all the same.
    children.add(tags::PAGE_BORDER_FILL, 2, Bytes().u32(1).u16(2).u16(3).u16(4).u16(5).u16(6));
    children.add(tags::PAGE_BORDER_FILL, 2, Bytes().u32(7));
    children.add(tags::PAGE_BORDER_FILL, 2, Bytes().u32(8));
    children.add(0x3FF, 2, {1, 2, 3});
    Records s = fixture::paragraph(0, Bytes().ctrl(2, "secd").u16(13)).add_all(secd(Bytes().u32(0), children));
    auto section = parse_section(s.stream());
    ASSERT_TRUE(section);
    const auto& d = section->section_def;
    EXPECT_EQ(d.footnote_shape.start_number, 1);
    // 70000 does not fit in 16 bits, so this value proves the wide form was read.
    EXPECT_EQ(d.footnote_shape.separator_length, 70000u);
    // The attribute is 0x0502. Its low byte gives number format 2; the next byte is 5, of which
    // placement takes 1 and leaves the 0x400 bit out.
    EXPECT_EQ(d.footnote_shape.number_format, 2);
    EXPECT_EQ(d.footnote_shape.placement, 1);
    // The stored unit 0xD834 is half of a surrogate pair and no character by itself, so it reads
    // as zero.
    EXPECT_EQ(d.footnote_shape.user_symbol, U'\0');
    EXPECT_EQ(d.footnote_shape.prefix_char, U'(');
    EXPECT_EQ(d.footnote_shape.separator_color, 0xFFu);
    // The third record overwrites the endnote shape taken from the second.
    EXPECT_EQ(d.endnote_shape.start_number, 3);
    EXPECT_EQ(d.endnote_shape.separator_length, 7000u);
    // This field lies behind the separator length, so 5 comes out right only if the 16-bit width
    // was used for the 26-byte record.
    EXPECT_EQ(d.endnote_shape.separator_line_width, 5);
    EXPECT_EQ(d.page_border_fill.border_fill_id, 6);
    ASSERT_EQ(d.extra_page_border_fills.size(), 2u);
    EXPECT_EQ(d.extra_page_border_fills[1].attr, 8u);
    ASSERT_EQ(d.child_records.size(), 1u);
    EXPECT_EQ(d.child_records[0].tag_id, 0x3FF);
}

TEST(SectionReader, LastSectionDefinitionWins) {
    Records s;
    // Two paragraphs each bring a section definition, alike except for the attribute.
    for (uint32_t attr : {0x1u, 0x2u}) {
        Records c;
        s.add_all(fixture::paragraph(0, Bytes().ctrl(2, "secd").u16(13)))
            .add_all(secd(Bytes().u32(attr).u16(10).zeros(4).u32(8000).u16(1).u16(3).u16(4).u16(5).u16(6).u8(0xEE), c));
    }
    auto section = parse_section(s.stream());
    ASSERT_TRUE(section);
    const auto& d = section->section_def;
    EXPECT_EQ(d.attr, 2u);
    // Bit 0 hides the header and bit 1 the footer. The second definition replaces the first whole;
    // merging the attributes 1 and 2 would have set both flags.
    EXPECT_FALSE(d.hide_header);
    EXPECT_TRUE(d.hide_footer);
    EXPECT_EQ(d.column_gap, 10);
    EXPECT_EQ(d.default_tab_stop, 8000u);
    EXPECT_EQ(d.page_start_number, 3);
    EXPECT_EQ(d.equation_start_number, 6);
    // The one byte beyond the known fields is kept as it is.
    EXPECT_EQ(d.raw_tail, (std::vector<uint8_t>{0xEE}));
    // The controls stay in their paragraphs too.
    ASSERT_EQ(section->paragraphs.size(), 2u);
    EXPECT_EQ(section->paragraphs[0].controls[0].section_def()->attr, 1u);
}

// A 26-byte list header: width and height at bytes 8 and 12, the two reference bytes at 16 and 17,
// then the kind word at 18 and the flags at 22.
std::vector<uint8_t> master_header(uint32_t kind_word, uint32_t ext_flags) {
    return Bytes().u32(1).u32(0).u32(30000).u32(40000).u8(1).u8(2).u32(kind_word).u32(ext_flags);
}

// The list header and its paragraph share one level. A master page in a section control needs
// level 2, one behind the body needs level 1.
Records master_list(uint16_t level, std::string_view text, uint32_t kind_word = 0, uint32_t ext_flags = 0) {
    Records r;
    r.add(tags::LIST_HEADER, level, master_header(kind_word, ext_flags));
    return r.add_all(fixture::text_paragraph(level, text));
}

TEST(SectionReader, MasterPageKindsFromSectionAttribute) {
    // Neither list carries a kind word, so what each page applies to must come from the section
    // attribute and the order of the lists.
    Records two = master_list(2, "both").add_all(master_list(2, "odd"));
    Records s = fixture::paragraph(0, Bytes().ctrl(2, "secd").u16(13))
                    .add_all(secd(Bytes().u32((1u << 29) | (1u << 31)), two));
    auto section = parse_section(s.stream());
    ASSERT_TRUE(section);
    const auto& pages = section->section_def.master_pages;
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].apply, model::HeaderFooterApply::Both);
    EXPECT_EQ(pages[1].apply, model::HeaderFooterApply::Odd);
    EXPECT_EQ(pages[1].paragraphs.at(0).text, "odd");
    EXPECT_EQ(pages[0].text_width, 30000u);
    EXPECT_EQ(pages[0].text_height, 40000u);
    EXPECT_EQ(pages[0].text_ref, 1);
    EXPECT_EQ(pages[0].num_ref, 2);
    EXPECT_FALSE(pages[0].is_ext);

    // With attribute 0 the three lists become Both, Odd and Even by position. The third also has a
    // kind word and flags, which mark it as extended without changing that order.
    Records three = master_list(2, "a").add_all(master_list(2, "b")).add_all(master_list(2, "c", 5, 1));
    Records t = fixture::paragraph(0, Bytes().ctrl(2, "secd").u16(13)).add_all(secd(Bytes().u32(0), three));
    auto other = parse_section(t.stream());
    ASSERT_TRUE(other);
    const auto& p3 = other->section_def.master_pages;
    ASSERT_EQ(p3.size(), 3u);
    EXPECT_EQ(p3[0].apply, model::HeaderFooterApply::Both);
    EXPECT_EQ(p3[1].apply, model::HeaderFooterApply::Odd);
    EXPECT_EQ(p3[2].apply, model::HeaderFooterApply::Even);
    EXPECT_TRUE(p3[2].is_ext);
    EXPECT_TRUE(p3[2].is_optional_page);
    // The page number is the kind word less 3: 5 gives 2 here, and 4 gives 1 in a later test.
    EXPECT_EQ(p3[2].page_number, 2u);
    // Bit 0 of the flags decides this pair. Set, it gives overlap; clear on an extended page, it
    // gives ext_no_overlap.
    EXPECT_TRUE(p3[2].overlap);
    EXPECT_FALSE(p3[2].ext_no_overlap);
}

TEST(SectionReader, TailRecordsAndExtendedMasterPages) {
    Records s = fixture::text_paragraph(0, "body");
    Records memo;
    // At level 1 these records would look like children of the body paragraph, but a memo list
    // ends the body and opens the tail.
    memo.add(tags::MEMO_LIST, 1, Bytes().u32(7));
    memo.add(tags::LIST_HEADER, 1, Bytes().u32(1).zeros(12));
    memo.add_all(fixture::text_paragraph(1, "memo"));
    s.add_all(memo);
    // Adds three records, a list header and the two of a text paragraph, which accounts for the 3
    // in the tail count below.
    s.add_all(master_list(1, "last page", 3, 0));
    auto section = parse_section(s.stream());
    ASSERT_TRUE(section);
    ASSERT_EQ(section->paragraphs.size(), 1u);
    EXPECT_EQ(section->paragraphs[0].text, "body");
    // From the memo list on, everything is kept verbatim.
    ASSERT_EQ(section->tail_records.size(), memo.list.size() + 3);
    EXPECT_EQ(section->tail_records[0].tag_id, tags::MEMO_LIST);
    EXPECT_EQ(section->tail_records[0].data, memo.list[0].data);
    // The memo's own LIST_HEADER is not a master page; the later one is.
    const auto& pages = section->section_def.master_pages;
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].is_ext);
    EXPECT_FALSE(pages[0].is_optional_page);
    EXPECT_TRUE(pages[0].ext_no_overlap);
    EXPECT_EQ(pages[0].paragraphs.at(0).text, "last page");
}

TEST(SectionReader, RecordDamageFailsTheSection) {
    auto bytes = fixture::text_paragraph(0, "x").stream();
    Bytes cut;
    // A record header packs the tag in bits 0 to 9, the level in bits 10 to 19 and the size in the
    // top 12 bits. This one promises 40 bytes and supplies 12.
    cut.u32(67u | (40u << 20)).zeros(12);
    bytes.insert(bytes.end(), cut.v.begin(), cut.v.end());
    auto section = parse_section(bytes);
    ASSERT_FALSE(section);
    EXPECT_EQ(model::to_string(section.error()), "BodyText 레코드 오류: 레코드 데이터 부족: tag=67, 필요=40, 가용=12");
}

TEST(SectionReader, DamageAfterManyParagraphsFailsTheWholeSection) {
    struct Case {
        const char* name;
        std::vector<uint8_t> tail;
        const char* error;
    };
    // A size field of 0xFFF means that the real size follows in another 32-bit word. The second
    // case gives 100000 there with 3 bytes left; the third ends inside that word, which is
    // reported as a read error and not as missing data.
    const Case cases[] = {
        {"record past the end", Bytes().u32(67u | (1u << 10) | (40u << 20)).zeros(12),
         "BodyText 레코드 오류: 레코드 데이터 부족: tag=67, 필요=40, 가용=12"},
        {"extended size past the end", Bytes().u32(70u | (0xFFFu << 20)).u32(100000).zeros(3),
         "BodyText 레코드 오류: 레코드 데이터 부족: tag=70, 필요=100000, 가용=3"},
        {"cut extended size", Bytes().u32(66u | (0xFFFu << 20)).u16(1),
         "BodyText 레코드 오류: 레코드 IO 오류: failed to fill whole buffer"},
    };
    Records body;
    // Fifty readable paragraphs come first, to show that a damaged end yields an error for the
    // section and not a shortened list.
    for (int i = 0; i < 50; ++i) body.add_all(fixture::text_paragraph(0, fmt::format("p{}", i)));
    for (const auto& c : cases) {
        auto bytes = body.stream();
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        auto section = parse_section(bytes);
        ASSERT_FALSE(section) << c.name;
        EXPECT_EQ(model::to_string(section.error()), c.error) << c.name;
    }
}

TEST(SectionReader, EmptyAndTinyStreamsGiveEmptySections) {
    // Fewer than 4 bytes cannot hold a record header, so there is nothing to read and the result
    // is an empty section, not an error.
    for (size_t n = 0; n < 4; ++n) {
        auto section = parse_section(std::vector<uint8_t>(n, 0x42));
        ASSERT_TRUE(section) << n;
        EXPECT_TRUE(section->paragraphs.empty()) << n;
        EXPECT_TRUE(section->tail_records.empty()) << n;
    }
    auto none = parse_section(model::SharedBytes());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->paragraphs.empty());
}

std::vector<std::string> texts_of(const std::vector<model::HwpParagraph>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.text);
    return out;
}

TEST(SectionReader, ParagraphRangesFollowTheLevels) {
    struct Case {
        const char* name;
        Records records;
        std::vector<std::string> texts;
    };
    // Makes a record whose tag the parser does not treat as a paragraph, to test how its level
    // alone affects the ranges.
    auto unknown = [](uint16_t level) {
        Records r;
        return r.add(0x3F0, level, {1, 2});
    };
    // A paragraph range runs until a record at its own level or above. An unknown level-0 record
    // thus closes "a", which leaves "stray" at level 2 as a paragraph of its own. Without that
    // record, "inner" at level 1 stays inside "a" and does not show up. When the stream starts at
    // level 1, "deep" at level 3 is hidden in "one" the same way.
    const Case cases[] = {
        {"records before the first paragraph are passed over",
         unknown(0).add_all(unknown(1)).add_all(fixture::text_paragraph(0, "a")).add_all(fixture::text_paragraph(0, "b")),
         {"a", "b"}},
        {"a paragraph header above level 0 after a level-0 record is a paragraph of its own",
         fixture::text_paragraph(0, "a")
             .add_all(unknown(0))
             .add_all(fixture::text_paragraph(2, "stray"))
             .add_all(fixture::text_paragraph(0, "b")),
         {"a", "stray", "b"}},
        {"a deeper paragraph header inside a range belongs to that range",
         fixture::text_paragraph(0, "a").add_all(fixture::text_paragraph(1, "inner")).add_all(fixture::text_paragraph(0, "b")),
         {"a", "b"}},
        {"no level-0 paragraph at all",
         fixture::text_paragraph(1, "one").add_all(fixture::text_paragraph(3, "deep")).add_all(fixture::text_paragraph(1, "two")),
         {"one", "two"}},
        {"records after the last paragraph at level 0",
         fixture::text_paragraph(0, "a").add_all(fixture::text_paragraph(0, "b")).add_all(unknown(0)).add_all(unknown(2)),
         {"a", "b"}},
    };
    for (const auto& c : cases) {
        auto section = parse_section(c.records.stream());
        ASSERT_TRUE(section) << c.name;
        EXPECT_EQ(texts_of(section->paragraphs), c.texts) << c.name;
        // Unknown records after the last paragraph do not open a tail.
        EXPECT_TRUE(section->tail_records.empty()) << c.name;
    }
}

TEST(SectionReader, ManyParagraphsThenTailAndMasterPages) {
    Records s;
    for (int i = 0; i < 30; ++i) {
        // Puts a table paragraph at indexes 0, 7, 14, 21 and 28, and plain text in between.
        if (i % 7 == 0) s.add_all(nested_tables(3));
        else s.add_all(fixture::text_paragraph(0, fmt::format("p{}", i)));
    }
    s.add_all(fixture::text_paragraph(0, "last"));
    // Taken before the lists are added, so the tail size can be worked out from the record count.
    const size_t tail_start = s.list.size();
    s.add_all(master_list(1, "extra one", 3, 0)).add_all(master_list(1, "extra two", 4, 2));
    auto section = parse_section(s.stream());
    ASSERT_TRUE(section);
    ASSERT_EQ(section->paragraphs.size(), 31u);
    EXPECT_EQ(section->paragraphs[29].text, "p29");
    EXPECT_EQ(section->paragraphs[30].text, "last");
    // Tables inside the early paragraphs are read with them.
    EXPECT_EQ(section->paragraphs[7].text, "L3");
    const auto* t = section->paragraphs[7].controls.vec().at(0).table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cells.at(0).paragraphs.at(0).text, "L2");
    ASSERT_EQ(section->tail_records.size(), s.list.size() - tail_start);
    // A list header at level 1 opens the tail even with no memo list ahead. Those of the table
    // cells sit at level 2 or deeper and stay with their paragraphs.
    EXPECT_EQ(section->tail_records[0].tag_id, tags::LIST_HEADER);
    const auto& pages = section->section_def.master_pages;
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].paragraphs.at(0).text, "extra one");
    EXPECT_EQ(pages[1].page_number, 1u);
    EXPECT_TRUE(pages[1].page_front);
}

TEST(SectionReader, UnreadableSectionKeepsItsStream) {
    auto bytes = fixture::text_paragraph(0, "x").stream();
    // Little-endian 0x02800043: tag 67, level 0, size 40, with 2 bytes behind it.
    bytes.insert(bytes.end(), {0x43, 0x00, 0x80, 0x02, 1, 2});
    testing::internal::CaptureStderr();
    model::Section s = load_section(bytes, 1);
    // Collecting the output also ends the capture. gtest allows one stderr capture at a time, so
    // this must come before the next one starts.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(s.paragraphs.empty());
    ASSERT_TRUE(s.raw_stream);
    // On failure the section comes back empty but holds the full input, the readable first
    // paragraph included, so no data is lost.
    EXPECT_EQ(*s.raw_stream, bytes);
    EXPECT_EQ(err, "경고: Section1 파싱 실패: BodyText 레코드 오류: 레코드 데이터 부족: tag=67, 필요=40, 가용=2\n");
    {
        // The line goes through the library's warning sink.
        base::ScopedWarningCapture capture;
        load_section(bytes, 1, SectionSource::Lenient);
        EXPECT_EQ(capture.lines(), std::vector<std::string>{
                                       "경고: Section1 파싱 실패 (lenient): BodyText 레코드 오류: 레코드 데이터 부족: "
                                       "tag=67, 필요=40, 가용=2"});
    }

    testing::internal::CaptureStderr();
    model::Section good = load_section(fixture::text_paragraph(0, "y").stream(), 0, SectionSource::Lenient);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(good.paragraphs.size(), 1u);
    // The stream is kept after a good parse too, so its presence does not signal a failure.
    ASSERT_TRUE(good.raw_stream);
}

// ---- nesting ------------------------------------------------------------------------------

// A paragraph at `level` holding a table whose one cell holds the next level.
Records nested_tables(int depth, uint16_t level) {
    // Each step of depth adds two levels: the control header is one below the paragraph, and the
    // table, the cell header and the cell's paragraph are two below.
    Records r = fixture::paragraph(level, Bytes().units(fmt::format("L{}", depth)).ctrl(11, "tbl ").u16(13));
    // The innermost paragraph has the table character in its text but no control header record, so
    // it ends up with no control.
    if (depth <= 1) return r;
    r.add(tags::CTRL_HEADER, level + 1, fixture::ctrl_header("tbl "));
    r.add(tags::TABLE, level + 2, fixture::table_record(1, 1));
    r.add(tags::LIST_HEADER, level + 2, fixture::cell_header(0, 0));
    return r.add_all(nested_tables(depth - 1, level + 2));
}

TEST(Nesting, TablesSeventyDeepKeepSixtyFourLevels) {
    // Going past the limit cuts off the deeper content and does not fail the section, unlike
    // damage to a record.
    auto section = parse_section(nested_tables(70).stream());
    ASSERT_TRUE(section);
    EXPECT_EQ(NestingGuard::depth(), 0);
    int levels = 0;
    const std::vector<model::HwpParagraph>* list = &section->paragraphs;
    while (!list->empty()) {
        ++levels;
        const auto& p = list->front();
        // Texts count down from the outside: L70 is level 1, and the last one kept, level 64, is
        // L7.
        EXPECT_EQ(p.text, fmt::format("L{}", 71 - levels));
        const model::HwpTable* t = p.controls.empty() ? nullptr : p.controls[0].table();
        if (!t || t->cells.empty()) break;
        list = &t->cells[0].paragraphs;
    }
    EXPECT_EQ(levels, kMaxParagraphNesting);
}

TEST(Nesting, GuardIsGivenBackOnFailure) {
    // Uses up the whole allowance by hand. Holding the guards by pointer keeps each one alive
    // until clear() destroys them together.
    std::vector<std::unique_ptr<NestingGuard>> held;
    for (int i = 0; i < kMaxParagraphNesting; ++i) held.push_back(std::make_unique<NestingGuard>());
    EXPECT_EQ(NestingGuard::depth(), kMaxParagraphNesting);
    // Called directly at the limit, the parser returns an error even for a plain paragraph without
    // tables.
    auto p = parse_paragraph(fixture::text_paragraph(0, "x").span());
    ASSERT_FALSE(p);
    EXPECT_EQ(model::to_string(p.error()),
              "BodyText 파싱 오류: 문단 중첩이 64 단계를 초과했습니다(표·셀 상호재귀 상한)");
    // The refused attempt must leave the count as it found it: neither one higher, nor one lower
    // by releasing a level it never held.
    EXPECT_EQ(NestingGuard::depth(), kMaxParagraphNesting);
    held.clear();
    EXPECT_EQ(NestingGuard::depth(), 0);
    // The same input now parses, so the refusal came from the depth alone.
    EXPECT_TRUE(parse_paragraph(fixture::text_paragraph(0, "x").span()));
}

}  // namespace
}  // namespace drel::parser
