/*
 * Checks how one control record becomes a model::Control, by building raw record bytes in memory
 * and comparing the parsed fields with literals. Nearly every test goes through control(), which
 * hands parse_control an id, the control's own data and the records that sit below it. Those child
 * records carry captions, cells, paragraphs, scripts and form properties, and the order in which a
 * test adds them decides what they become. Many cases cut the data short or overstate a count,
 * because the parser answers these with defaults or partial results instead of an error.
 */
#include "parser/control.h"

#include <gtest/gtest.h>

#include "model/model.h"
#include "parser/body_fixture.h"

namespace drel::parser {
namespace {

using fixture::Bytes;
using fixture::Records;
using model::ControlKind;

// The id has to be all four characters, trailing spaces included, as in "fn  " and "tbl ". Leaving
// out sub passes an empty span, which stands for a control with no child records.
model::Control control(std::string_view id, std::vector<uint8_t> data, const Records& sub = {}) {
    return parse_control(model::make_ctrl_id(id), data, sub.span());
}

// 36 bytes of object attributes with the given size, no description.
std::vector<uint8_t> object_attrs(uint32_t attr, uint32_t width, uint32_t height) {
    // The four u16 values are the outer margins, read back in the table test as 1, 2, 3 and 4.
    // That test also passes attr 1, which sets treat_as_char.
    return Bytes().u32(attr).i32(0).i32(0).u32(width).u32(height).i32(0).u16(1).u16(2).u16(3).u16(4).u32(77);
}

TEST(SmallControls, Numbers) {
    // The attribute word packs three values: the number type in the low four bits, the format from
    // bit 4 and superscript in bit 12. Type 9 is out of range and falls back to Page. 0xD834 is a
    // high surrogate without its partner, so the user symbol comes out as U+0000.
    auto atno = control("atno", Bytes().u32(0x1000 | (3 << 4) | 9).u16(42).u16(0xD834).u16('(').u16(')'));
    ASSERT_EQ(atno.kind(), ControlKind::AutoNumber);
    EXPECT_EQ(atno.auto_number()->number_type, model::NumberType::Page);
    EXPECT_EQ(atno.auto_number()->format, 3);
    EXPECT_TRUE(atno.auto_number()->superscript);
    EXPECT_EQ(atno.auto_number()->stored_number, 42);
    // The number held by the record goes to stored_number; number itself is still 0 after parsing.
    EXPECT_EQ(atno.auto_number()->number, 0);
    EXPECT_EQ(atno.auto_number()->user_symbol, U'\0');
    EXPECT_EQ(atno.auto_number()->suffix_char, U')');

    // Two bytes cannot fill the 32-bit attribute, so the 4 in them is not used and the type is
    // Page, not the Table that a full word of 4 gives for nwno below.
    auto short_atno = control("atno", Bytes().u16(4));
    EXPECT_EQ(short_atno.auto_number()->number_type, model::NumberType::Page);
    // Type 6 counts the document's pages; types past it read as page numbers.
    EXPECT_EQ(control("atno", Bytes().u32(6).u16(1)).auto_number()->number_type, model::NumberType::TotalPage);
    EXPECT_EQ(control("atno", Bytes().u32(7).u16(1)).auto_number()->number_type, model::NumberType::Page);

    auto nwno = control("nwno", Bytes().u32(4).u16(3));
    EXPECT_EQ(nwno.new_number()->number_type, model::NumberType::Table);
    EXPECT_EQ(nwno.new_number()->number, 3);
    // One byte is too short for the 16-bit number, so it stays 0 although the type before it was
    // read.
    EXPECT_EQ(control("nwno", Bytes().u32(4).u8(3)).new_number()->number, 0);

    // 0x0502 splits into format 2 in the low byte and position 5 above it. The dash is the last of
    // the four characters that follow.
    auto pgnp = control("pgnp", Bytes().u32(0x0502).u16('*').u16('<').u16('>').u16('-'));
    EXPECT_EQ(pgnp.page_number_pos()->format, 2);
    EXPECT_EQ(pgnp.page_number_pos()->position, 5);
    EXPECT_EQ(pgnp.page_number_pos()->dash_char, U'-');

    // 0x25 has bits 0, 2 and 5 set. Bit 1 is clear, which leaves the footer visible.
    auto pghd = control("pghd", Bytes().u32(0x25));
    EXPECT_TRUE(pghd.page_hide()->hide_header);
    EXPECT_FALSE(pghd.page_hide()->hide_footer);
    EXPECT_TRUE(pghd.page_hide()->hide_master_page);
    EXPECT_TRUE(pghd.page_hide()->hide_page_number);
    // Bit 0 is set in these two bytes, but a partial word is not used, so nothing is hidden.
    EXPECT_FALSE(control("pghd", Bytes().u16(0xFF)).page_hide()->hide_header);
}

TEST(SmallControls, BookmarkAndOverlap) {
    EXPECT_EQ(control("bokm", Bytes().str("mark")).bookmark()->name, "mark");
    // The declared length fits here; the name is empty because a lone surrogate has no character
    // to give.
    EXPECT_EQ(control("bokm", Bytes().u16(1).u16(0xD800)).bookmark()->name, "");
    // Five units are claimed and two are present. The name is dropped as a whole, not cut to "ab".
    EXPECT_EQ(control("bokm", Bytes().u16(5).units("ab")).bookmark()->name, "");

    // The count of 4 is in UTF-16 units, not characters: "A", a surrogate pair that joins into
    // U+1F600, and a lone low surrogate that is left out, so two characters remain. The last u8
    // claims three shape ids but only two follow, and those two are kept.
    auto tcps = control("tcps", Bytes().u16(4).units("A").u16(0xD83D).u16(0xDE00).u16(0xDC00).u8(1).u8(2).u8(3).u8(3)
                                    .u32(10).u32(11));
    const auto* o = tcps.char_overlap();
    ASSERT_TRUE(o);
    EXPECT_EQ(o->chars, (std::vector<char32_t>{U'A', U'\U0001F600'}));
    EXPECT_EQ(o->border_type, 1);
    EXPECT_EQ(o->inner_char_size, 2);
    EXPECT_EQ(o->expansion, 3);
    EXPECT_EQ(o->char_shape_ids, (std::vector<uint32_t>{10, 11}));
}

TEST(NotesAndHeaders, HeaderDataAndLists) {
    Records list;
    // After the paragraph count and the attributes come the text width, the text height and the
    // two reference bytes that the header test reads back. The same list serves the footnote, the
    // header and the hidden comment, and the latter two differ only in what else they take from
    // it.
    list.add(tags::LIST_HEADER, 2, Bytes().u32(1).u32(0).u32(42000).u32(4250).u8(3).u8(4));
    list.add_all(fixture::text_paragraph(2, "note text"));
    auto fn = control("fn  ", Bytes().u16(7).zeros(6), list);
    ASSERT_EQ(fn.kind(), ControlKind::Footnote);
    EXPECT_EQ(fn.note()->number, 7);
    EXPECT_EQ(fn.note()->prefix_char, U'\0');
    EXPECT_EQ(fn.note()->suffix_char, U'\0');
    ASSERT_EQ(fn.note()->paragraphs.size(), 1u);
    EXPECT_EQ(fn.note()->paragraphs[0].text, "note text");

    // No child records are passed, so the note keeps its header fields and has an empty paragraph
    // list.
    auto en = control("en  ", Bytes().u16(2).u16(0).u16('[').u16(']').u32(5).u32(99));
    ASSERT_EQ(en.kind(), ControlKind::Endnote);
    EXPECT_EQ(en.note()->prefix_char, U'[');
    EXPECT_EQ(en.note()->number_shape, 5u);
    EXPECT_EQ(en.note()->instance_id, 99u);
    EXPECT_TRUE(en.note()->paragraphs.empty());

    // Only the first four bytes are decoded, with 2 meaning Odd. The bytes after them are kept
    // unread in raw_ctrl_data.
    auto head = control("head", Bytes().u32(2).u8(9).u8(8), list);
    ASSERT_EQ(head.kind(), ControlKind::Header);
    EXPECT_EQ(head.header_footer()->apply, model::HeaderFooterApply::Odd);
    EXPECT_EQ(head.header_footer()->raw_ctrl_data, (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(head.header_footer()->text_width, 42000u);
    EXPECT_EQ(head.header_footer()->text_height, 4250u);
    EXPECT_EQ(head.header_footer()->text_ref, 3);
    EXPECT_EQ(head.header_footer()->num_ref, 4);
    // The list header is also kept byte for byte, beside the fields decoded from it.
    EXPECT_EQ(head.header_footer()->raw_list_header, fixture::bytes_of(list.list[0].data));
    // 3 is no known page choice and reads as Both.
    auto foot = control("foot", Bytes().u32(3));
    ASSERT_EQ(foot.kind(), ControlKind::Footer);
    EXPECT_EQ(foot.header_footer()->apply, model::HeaderFooterApply::Both);

    auto tcmt = control("tcmt", {}, list);
    ASSERT_EQ(tcmt.kind(), ControlKind::HiddenComment);
    EXPECT_EQ(tcmt.hidden_comment()->paragraphs.size(), 1u);
}

TEST(Tables, CaptionCellsAndGrid) {
    Records sub;
    // A caption header: 2 << 5 puts Bottom into the vertical alignment bits. In the next word the
    // 2 is direction Top and the 4 sets include_margin. Width, signed gap and maximum width
    // follow.
    sub.add(tags::LIST_HEADER, 2, Bytes().u32(1).u32(2u << 5).u32(2 | 4).u32(8000).i16(-5).u32(9000));
    sub.add_all(fixture::text_paragraph(2, "caption"));
    // The TABLE record is the divider: the list header before it became the caption, and the ones
    // after it become cells.
    sub.add(tags::TABLE, 2, fixture::table_record(1, 2));
    sub.add(tags::LIST_HEADER, 2, fixture::cell_header(0, 0));
    sub.add_all(fixture::text_paragraph(2, "left"));
    sub.add(tags::LIST_HEADER, 2, fixture::cell_header(0, 1));
    sub.add_all(fixture::text_paragraph(2, "right"));
    // A second paragraph with no new list header joins the current cell, which is why cells[1]
    // ends with two.
    sub.add_all(fixture::text_paragraph(2, "right 2"));
    Bytes header;
    header.raw(object_attrs(1, 10000, 2000)).u32(0);
    auto c = control("tbl ", header, sub);
    ASSERT_EQ(c.kind(), ControlKind::Table);
    const auto& t = *c.table();
    EXPECT_TRUE(t.common.treat_as_char);
    EXPECT_EQ(t.common.width, 10000u);
    EXPECT_EQ(t.raw_ctrl_data, header.v);
    EXPECT_EQ(t.outer_margin, (model::Margins16{1, 2, 3, 4}));
    ASSERT_TRUE(t.caption);
    EXPECT_EQ(t.caption->direction, model::CaptionDirection::Top);
    EXPECT_TRUE(t.caption->include_margin);
    EXPECT_EQ(t.caption->vertical_align, model::VertAlign::Bottom);
    EXPECT_EQ(t.caption->width, 8000u);
    EXPECT_EQ(t.caption->gap, -5);
    EXPECT_EQ(t.caption->max_width, 9000u);
    ASSERT_EQ(t.caption->paragraphs.size(), 1u);
    EXPECT_EQ(t.caption->paragraphs[0].text, "caption");
    ASSERT_EQ(t.cells.size(), 2u);
    EXPECT_EQ(t.cells[0].paragraphs.at(0).text, "left");
    EXPECT_EQ(t.cells[1].paragraphs.size(), 2u);
    // The grid is stored row by row and holds indexes into cells, so one row of two columns gives
    // 0 and 1.
    EXPECT_EQ(t.cell_grid, (std::vector<std::optional<uint32_t>>{0u, 1u}));
}

TEST(Tables, ListHeaderBeforeTableRecordIsNeverACell) {
    Records sub;
    sub.add(tags::LIST_HEADER, 2, Bytes().u32(1).zeros(18));
    sub.add_all(fixture::text_paragraph(2, "caption"));
    // This header has the layout of a cell, yet its place before the TABLE record counts for more.
    // No second caption is made either: its paragraph is added to the first one, which gives two
    // paragraphs.
    sub.add(tags::LIST_HEADER, 2, fixture::cell_header(0, 0));
    sub.add_all(fixture::text_paragraph(2, "before the table"));
    sub.add(tags::TABLE, 2, fixture::table_record(1, 1));
    auto c = control("tbl ", {}, sub);
    EXPECT_TRUE(c.table()->cells.empty());
    EXPECT_EQ(c.table()->common.width_rel_to, model::SizeRelTo::Absolute);
    ASSERT_TRUE(c.table()->caption);
    EXPECT_EQ(c.table()->caption->paragraphs.size(), 2u);
}

TEST(Tables, ShortTableRecords) {
    Records rows;
    // The fields run in the order attributes, rows, columns, cell spacing, four paddings and one
    // cell count for each row. The data ends after two of the three counts, so the border fill and
    // the zones behind them keep their defaults.
    rows.add(tags::TABLE, 2, Bytes().u32(7).u16(3).u16(2).i16(-1).i16(1).i16(2).i16(3).i16(4).u16(100).u16(200));
    const auto ca = control("tbl ", {}, rows);
    const auto& a = *ca.table();
    EXPECT_EQ(a.page_break, model::TablePageBreak::CellBreak);
    EXPECT_TRUE(a.repeat_header);
    EXPECT_EQ(a.cell_spacing, -1);
    EXPECT_EQ(a.padding, (model::Margins16{1, 2, 3, 4}));
    EXPECT_EQ(a.row_sizes, (std::vector<uint16_t>{100, 200}));
    EXPECT_EQ(a.rows, 2);  // the third row's cell count is not in the record
    EXPECT_EQ(a.border_fill_id, 0);
    EXPECT_TRUE(a.zones.empty());

    Records zones;
    // The ten zero bytes are the spacing and the paddings. Then come one row count of 5, border
    // fill 9 and a claim of two zones. A zone takes five words, so 1 to 5 fill the first, and the
    // four bytes left are too few for another and go to raw_table_tail.
    zones.add(tags::TABLE, 2, Bytes().u32(2).u16(1).u16(1).zeros(10).u16(5).u16(9).u16(2)
                                  .u16(1).u16(2).u16(3).u16(4).u16(5).u16(6).u16(7));
    const auto cb = control("tbl ", {}, zones);
    const auto& b = *cb.table();
    EXPECT_EQ(b.page_break, model::TablePageBreak::RowBreak);
    EXPECT_EQ(b.border_fill_id, 9);
    ASSERT_EQ(b.zones.size(), 1u);
    EXPECT_EQ(b.zones[0].start_row, 1);
    EXPECT_EQ(b.zones[0].start_col, 2);
    EXPECT_EQ(b.zones[0].end_row, 3);
    EXPECT_EQ(b.zones[0].end_col, 4);
    EXPECT_EQ(b.zones[0].border_fill_id, 5);
    EXPECT_EQ(b.raw_table_tail, (std::vector<uint8_t>{6, 0, 7, 0}));
}

// A row count the record's cell counts do not back (found by fuzzing: 65535
// rows laid out as hundreds of pages of empty rows, nested tables far more)
// is cut to the rows the record holds.
TEST(Tables, RowCountPastTheRecordIsCut) {
    Records sub;
    // Only one cell count follows the claimed 65535 rows, so one row is kept.
    sub.add(tags::TABLE, 2, Bytes().u32(6).u16(0xFFFF).u16(1).zeros(10).u16(1));
    sub.add(tags::LIST_HEADER, 2, fixture::cell_header(0, 0));
    sub.add_all(fixture::text_paragraph(2, "only cell"));
    const auto c = control("tbl ", {}, sub);
    const auto& t = *c.table();
    EXPECT_EQ(t.rows, 1);
    EXPECT_EQ(t.row_sizes, (std::vector<uint16_t>{1}));
    ASSERT_EQ(t.cells.size(), 1u);
    EXPECT_EQ(t.cell_grid, (std::vector<std::optional<uint32_t>>{0u}));
}

// A cell whose address lies past the declared row or column count is kept:
// the grid grows to it (it was left out of the grid and never drawn), and
// the rows added count their cells.
TEST(Tables, CellsPastTheCountsGrowTheGrid) {
    Records sub;
    sub.add(tags::TABLE, 2, Bytes().u32(6).u16(1).u16(1).zeros(10).u16(1));
    sub.add(tags::LIST_HEADER, 2, fixture::cell_header(0, 0));
    sub.add_all(fixture::text_paragraph(2, "first"));
    sub.add(tags::LIST_HEADER, 2, fixture::cell_header(0, 2));
    sub.add_all(fixture::text_paragraph(2, "right"));
    sub.add(tags::LIST_HEADER, 2, fixture::cell_header(3, 1));
    sub.add_all(fixture::text_paragraph(2, "below"));
    const auto c = control("tbl ", {}, sub);
    const auto& t = *c.table();
    EXPECT_EQ(t.rows, 4);
    EXPECT_EQ(t.cols, 3);
    // Row 0 keeps the count of 1 from the record although it now has two cells. Rows 1 and 2 were
    // added empty, and row 3 was added with one cell.
    EXPECT_EQ(t.row_sizes, (std::vector<uint16_t>{1, 0, 0, 1}));
    ASSERT_TRUE(t.cell_at(0, 2));
    EXPECT_EQ(t.cell_at(0, 2)->paragraphs.at(0).text, "right");
    ASSERT_TRUE(t.cell_at(3, 1));
    EXPECT_EQ(t.cell_at(3, 1)->paragraphs.at(0).text, "below");
}

TEST(Tables, CellListHeader) {
    Bytes tail;
    // The name lies behind 15 other bytes in the part after the fixed fields. The whole part is
    // kept raw as well.
    tail.zeros(15).str("cell");
    Records sub;
    sub.add(tags::TABLE, 2, fixture::table_record(1, 1));
    // Bit 6 gives Bottom and bit 0 the text direction. Bits 16 and 18 are has_margin and
    // is_header, and the upper half of the word is also kept as list_flags, here binary 101 or 5.
    // The address is stored column first, so 3 is the column and 4 the row, the reverse of the
    // argument order of fixture::cell_header.
    sub.add(tags::LIST_HEADER, 2, Bytes().u32(1).u32((1u << 6) | (1u << 16) | (1u << 18) | 1)
                                      .u16(3).u16(4).u16(2).u16(5).u32(900).u32(0xFFFFFFF0)
                                      .i16(1).i16(2).i16(3).i16(4).u16(8).raw(tail));
    const auto c = control("tbl ", {}, sub);
    const auto& cell = c.table()->cells.at(0);
    EXPECT_EQ(cell.vertical_align, model::VertAlign::Bottom);
    EXPECT_EQ(cell.text_direction, 1);
    EXPECT_TRUE(cell.has_margin);
    EXPECT_TRUE(cell.is_header);
    EXPECT_EQ(cell.list_flags, 5);
    EXPECT_EQ(cell.col, 3);
    EXPECT_EQ(cell.row, 4);
    EXPECT_EQ(cell.col_span, 2);
    EXPECT_EQ(cell.row_span, 5);
    EXPECT_EQ(cell.width, 900u);
    // The height is kept as the unsigned word that was read; 0xFFFFFFF0 turns into -16 only
    // through this cast.
    EXPECT_EQ(int32_t(cell.height), -16);
    EXPECT_EQ(cell.padding, (model::Margins16{1, 2, 3, 4}));
    EXPECT_EQ(cell.border_fill_id, 8);
    EXPECT_EQ(cell.raw_list_header_tail, tail.v);
    EXPECT_EQ(cell.name, "cell");
}

// Builds the part that both layouts share, up to the baseline. What differs, an optional extra
// word and then version and font, comes in through after_baseline.
std::vector<uint8_t> eqedit(std::string_view script, Bytes after_baseline) {
    return Bytes().u32(1).str(script).u32(1200).u32(0xFF).i16(850).raw(after_baseline);
}

TEST(Equations, BothRecordLayouts) {
    struct Case {
        const char* name;
        Bytes after;
        int16_t extra_word;
        std::string version, font;
    };
    // The parser tries version and font right after the baseline, and otherwise takes one extra
    // word first. With an empty version and "Batang", the zero length of the empty string becomes
    // extra word 0, "Batang" becomes the version, and the font has no data left and takes its
    // default. In the last case 4 would be a string length, but only three units follow it, so it
    // is the extra word; the font there is present with length 0 and stays empty.
    const Case cases[] = {
        {"first layout", Bytes().str("Equation Version 60").str("HYhwpEQ"), 0, "Equation Version 60", "HYhwpEQ"},
        {"first layout, other font", Bytes().str("Equation Version 60").str("Other"), 0, "Equation Version 60", "Other"},
        {"first layout, empty version", Bytes().str("").str("HancomEQN"), 0, "", "HancomEQN"},
        {"two extra bytes", Bytes().i16(-3).str("Equation Version 60").str("HYhwpEQ"), -3, "Equation Version 60",
         "HYhwpEQ"},
        // Not accepted as the first layout: read again from the baseline on.
        {"empty version, unknown font", Bytes().str("").str("Batang"), 0, "Batang", "HYhwpEQ"},
        {"second layout, empty font", Bytes().i16(4).str("v").u16(0), 4, "v", ""},
    };
    for (const auto& c : cases) {
        Records sub;
        sub.add(tags::EQEDIT, 2, eqedit("a over b", c.after));
        auto ctrl = control("eqed", object_attrs(0, 100, 200), sub);
        const auto* eq = ctrl.equation();
        ASSERT_TRUE(eq) << c.name;
        EXPECT_EQ(eq->script, "a over b") << c.name;
        EXPECT_EQ(eq->font_size, 1200u) << c.name;
        EXPECT_EQ(eq->baseline, 850) << c.name;
        EXPECT_EQ(eq->extra_word, c.extra_word) << c.name;
        EXPECT_EQ(eq->version, c.version) << c.name;
        EXPECT_EQ(eq->font_name, c.font) << c.name;
        EXPECT_EQ(eq->common.height, 200u) << c.name;
    }
}

TEST(Equations, DefaultsAndCaption) {
    // Without an EQEDIT record the size stays 0. The record below is present but ends before its
    // size field, and that gives 1000 instead.
    auto bare = control("eqed", {});
    EXPECT_EQ(bare.equation()->font_size, 0u);
    EXPECT_EQ(bare.equation()->font_name, "HYhwpEQ");
    EXPECT_FALSE(bare.equation()->caption);

    Records cut;
    cut.add(tags::EQEDIT, 2, Bytes().u32(0).str("x"));
    EXPECT_EQ(control("eqed", {}, cut).equation()->font_size, 1000u);

    Records sub;
    sub.add(tags::LIST_HEADER, 2, Bytes().u32(1).zeros(18));
    // The inline control takes one space in the text, after the space that is already there, so
    // two are expected. The closing 13 adds nothing.
    sub.add_all(fixture::paragraph(2, Bytes().units("수식 ").ctrl(18, "atno").u16(13)));
    // Level 3 puts this control header under the paragraph at level 2, which is how the number
    // ends up in para.controls. Type 5 is Equation.
    sub.add(tags::CTRL_HEADER, 3, fixture::ctrl_header("atno", Bytes().u32(5)));
    sub.add(tags::EQEDIT, 2, eqedit("x", Bytes().str("Equation Version 60").str("HYhwpEQ")));
    auto eq = control("eqed", {}, sub);
    ASSERT_TRUE(eq.equation()->caption);
    const auto& para = eq.equation()->caption->paragraphs.at(0);  // eq outlives the reference
    EXPECT_EQ(para.text, "수식  ");
    ASSERT_EQ(para.controls.size(), 1u);
    EXPECT_EQ(para.controls[0].auto_number()->number_type, model::NumberType::Equation);
    EXPECT_EQ(eq.equation()->script, "x");
}

// The type must have at least four characters, since four bytes are read from its data without a
// length check. extra_count makes the record claim more property text than it holds.
std::vector<uint8_t> form_record(std::string_view type, std::string_view props, int extra_count = 0) {
    Bytes b;
    b.raw(std::span(reinterpret_cast<const uint8_t*>(type.data()), 4)).zeros(8);
    b.u16(static_cast<uint16_t>(base::utf8_to_utf16(props).size() + extra_count)).units(props);
    return b;
}

TEST(FormObjects, PropertyText) {
    Records sub;
    // String values are cut by their length, so "A B:C" may hold a space and a colon. The set
    // entry is not stored, but reading goes on right behind its header, which is how GroupName is
    // found. The float entry is passed over. A length may carry a plus sign, and +3 takes "abc"
    // and leaves the rest.
    sub.add(tags::FORM_OBJECT, 2,
            form_record("tbc+", "Name:wstring:5:A B:C Caption:wstring:2:OK Enabled:bool:false X:int:7 "
                                "ForeColor:int:255 Value:int:-4 Group:set:2: GroupName:wstring:1:g Skip:float:1.5 "
                                "Text:wstring:+3:abcdef"));
    auto c = control("form", object_attrs(0, 3000, 400), sub);
    const auto* f = c.form_object();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->form_type, model::FormType::CheckBox);
    EXPECT_EQ(f->width, 3000u);
    EXPECT_EQ(f->height, 400u);
    EXPECT_EQ(f->name, "A B:C");
    EXPECT_EQ(f->caption, "OK");
    EXPECT_FALSE(f->enabled);
    EXPECT_EQ(f->fore_color, 255u);
    EXPECT_EQ(f->value, -4);
    EXPECT_EQ(f->text, "abc");
    EXPECT_EQ(f->properties.at("X"), "7");
    EXPECT_EQ(f->properties.at("GroupName"), "g");
    EXPECT_FALSE(f->properties.contains("Skip"));
    EXPECT_FALSE(f->properties.contains("Group"));
}

TEST(FormObjects, TypesAndShortRecords) {
    Records radio;
    // The text claims 50 units more than there are, so no property is read at all: the name is
    // empty and enabled keeps its default of true. The form type comes before the text and still
    // counts.
    radio.add(tags::FORM_OBJECT, 2, form_record("tbr+", "Name:wstring:1:x", 50));
    auto r = control("form", {}, radio);
    EXPECT_EQ(r.form_object()->form_type, model::FormType::RadioButton);
    EXPECT_TRUE(r.form_object()->name.empty());
    EXPECT_TRUE(r.form_object()->enabled);

    for (auto [id, type] : {std::pair{"boc+", model::FormType::ComboBox}, {"tde+", model::FormType::Edit},
                            {"xxxx", model::FormType::PushButton}}) {
        Records s;
        s.add(tags::FORM_OBJECT, 2, form_record(id, ""));
        EXPECT_EQ(control("form", {}, s).form_object()->form_type, type) << id;
    }

    Records tiny;
    // With no length field after the twelve bytes, even the type is not taken, and "tbc+" gives
    // the default PushButton, not CheckBox.
    tiny.add(tags::FORM_OBJECT, 2, Bytes().raw(std::span(reinterpret_cast<const uint8_t*>("tbc+"), 4)).zeros(8));
    EXPECT_EQ(control("form", {}, tiny).form_object()->form_type, model::FormType::PushButton);
}

TEST(FormObjects, SetProperty) {
    model::FormObject f;
    // Case does not matter for "false", and "0" means the same, while "yes" turns the flag on.
    set_form_property("Enabled", "FALSE", f);
    EXPECT_FALSE(f.enabled);
    set_form_property("Enabled", "yes", f);
    EXPECT_TRUE(f.enabled);
    set_form_property("Enabled", "0", f);
    EXPECT_FALSE(f.enabled);
    set_form_property("Value", "+12", f);
    EXPECT_EQ(f.value, 12);
    // A sign alone, trailing characters and a number too large for 32 bits give 0. The first of
    // them replaces the 12 set before, so a bad value does not leave the old one standing.
    for (const char* bad : {"-", "+", "1x", "99999999999"}) {
        set_form_property("Value", bad, f);
        EXPECT_EQ(f.value, 0) << bad;
    }
    // A colour is unsigned, so a negative number is refused and gives 0.
    set_form_property("BackColor", "-1", f);
    EXPECT_EQ(f.back_color, 0u);
    set_form_property("K", "a", f);
    set_form_property("K", "b", f);
    EXPECT_EQ(f.properties.at("K"), "b");
}

// The command begins with its 16-bit length at offset 5, after a 4-byte attribute and one extra
// byte. Without memo the data ends at the id.
std::vector<uint8_t> field_data(std::string_view command, uint32_t id, std::optional<uint32_t> memo = {}) {
    Bytes b;
    b.u32(1).u8(2).str(command).u32(id);
    if (memo) b.u32(*memo);
    return b;
}

TEST(Fields, HeaderData) {
    auto clk = control("%clk", field_data("Direction:wstring:4:here", 9, 3));
    const auto* f = clk.field();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->field_type, model::FieldType::ClickHere);
    EXPECT_EQ(f->ctrl_id, model::ctrl_id::kFieldClickHere);
    EXPECT_EQ(f->attr, 1u);
    EXPECT_EQ(f->extra_attr, 2);
    EXPECT_EQ(f->command, "Direction:wstring:4:here");
    EXPECT_EQ(f->id, 9u);
    EXPECT_EQ(f->memo_index, 3u);

    // The id is unknown here, so the command decides: "MEMO/" at its start makes a Memo, and the
    // bare word does not.
    EXPECT_EQ(control("%xyz", field_data("MEMO/1/2/3", 0)).field()->field_type, model::FieldType::Memo);
    EXPECT_EQ(control("%xyz", field_data("MEMO", 0)).field()->field_type, model::FieldType::Unknown);
    EXPECT_EQ(control("%hlk", Bytes().u32(1).u8(0)).field()->command, "");

    // A command longer than the data: no command, the id is read from offset 7.
    auto cut = control("%dte", Bytes().u32(0).u8(0).u16(50).u32(0x1234).u32(0x99));
    EXPECT_EQ(cut.field()->command, "");
    EXPECT_EQ(cut.field()->id, 0x1234u);
    EXPECT_EQ(cut.field()->memo_index, 0x99u);
}

TEST(Fields, UnknownIdKeepsItsId) {
    // An id that is neither a known control nor a field is kept as it was, so that the control can
    // still be identified.
    auto c = control("zzzz", Bytes().u32(1));
    ASSERT_EQ(c.kind(), ControlKind::Unknown);
    EXPECT_EQ(c.unknown()->ctrl_id, model::make_ctrl_id("zzzz"));
}

TEST(Captions, EmptySliceGivesDefault) {
    // No list header at all still gives a usable caption, placed at the bottom and without
    // paragraphs.
    auto c = parse_caption({});
    EXPECT_EQ(c.direction, model::CaptionDirection::Bottom);
    EXPECT_TRUE(c.paragraphs.empty());
}

}  // namespace
}  // namespace drel::parser
