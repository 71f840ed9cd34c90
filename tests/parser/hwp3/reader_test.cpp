// The HWP 3 document reader on files written by the test fixture: the file
// layout, page setup, styles, the paragraph text loop with every special
// code, the extra blocks, and the errors with their full texts.
#include "parser/hwp3/hwp3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/control.h"
#include "parser/hwp3/hwp3_fixture.h"
#include "parser/hwp3/paragraphs.h"
#include "parser/hwp3/records.h"
#include "parser/hwp5.h"
#include "support/deflate_zeros.h"

namespace drel::hwp3 {
namespace {

using fixture::Bytes;
using fixture::Doc;
using fixture::Para;
using fixture::Text;

// A failed parse is reported with its error text but does not stop the test, and the caller then
// gets an empty document.
model::HwpDocument read(const Doc& d) {
    auto doc = parse_hwp3(fixture::file(d));
    EXPECT_TRUE(doc) << (doc ? "" : model::to_string(doc.error()));
    return doc ? std::move(*doc) : model::HwpDocument{};
}

// Goes through the general document entry point rather than parse_hwp3, so the expected texts
// include the prefix that names the format. "(read)" stands for success and can match no error
// text.
std::string error_text(const Bytes& file) {
    auto doc = parser::parse_document(file);
    return doc ? std::string("(read)") : model::to_string(doc.error());
}

Doc body_doc(std::vector<Para> paras, bool compressed = false) {
    Doc d;
    d.body = fixture::list(paras);
    d.compressed = compressed;
    return d;
}

std::vector<uint32_t> offsets(const model::HwpParagraph& p) { return p.char_offsets.to_vector(); }

// ---- Errors -------------------------------------------------------------------

TEST(Hwp3Reader, BadInputFailsWithTheFullText) {
    const std::string prefix = "HWP 3.0 오류: ";
    const std::string io = prefix + "입출력 오류가 발생했습니다: failed to fill whole buffer";
    // The signature text is 23 characters long and seven more bytes fill it up to 30. One byte
    // less is refused for its size alone; with all 30 the signature is accepted and the read fails
    // at the information block behind it.
    Bytes small = fixture::field("HWP Document File V3.00", 29);
    Bytes signature_only = fixture::field("HWP Document File V3.00\x01\x02\x03\x04\x05\x06\x07", 30);
    Bytes other_version = fixture::file(Doc{});
    // Offset 22 is the last digit of the version, so the text becomes "V3.01" while the file keeps
    // its full length.
    other_version[22] = '1';
    Doc before_body;
    // The stated length of the information blocks reaches far past the end of the file, so the
    // body start cannot be reached.
    before_body.info_length = 5000;
    Bytes header_cut = fixture::file(Doc{});
    // The fixed front of a file is 30 bytes of signature, 128 of information block and 1008 of
    // summary. This cut leaves 100 of the 128 bytes, and the next one 1000 of the 1008.
    header_cut.resize(30 + 100);
    Bytes summary_cut = fixture::file(Doc{});
    summary_cut.resize(30 + 128 + 1000);
    Bytes body_cut = fixture::file(Doc{});
    body_cut.resize(body_cut.size() - 10);
    Doc corrupt;
    corrupt.compressed = true;
    Bytes corrupt_file = fixture::file(corrupt);
    // Without information blocks the body starts at 30 + 128 + 1008 = 1166. Everything from there
    // on is replaced by four bytes that are no valid deflate stream.
    corrupt_file.resize(30 + 128 + 1008);
    corrupt_file.insert(corrupt_file.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    Doc no_styles_cut;
    // With no styles and an empty body the file ends exactly where the first paragraph header is
    // expected.
    no_styles_cut.styles.clear();
    no_styles_cut.body.clear();

    struct Case {
        const char* name;
        Bytes bytes;
        std::string text;
    };
    const Case cases[] = {
        {"29 bytes", small, prefix + "파일 크기가 너무 작습니다."},
        {"30 bytes with the signature", signature_only, io},
        {"another version text", other_version, prefix + "잘못된 파일 시그니처입니다."},
        {"file ends before its body", fixture::file(before_body), io},
        {"information block cut", header_cut, io},
        {"summary cut", summary_cut, io},
        {"body cut", body_cut, io},
        {"paragraph list missing", fixture::file(no_styles_cut), io},
    };
    for (const auto& c : cases) EXPECT_EQ(error_text(c.bytes), c.text) << c.name;
    // Only the start of the text is compared, since the rest depends on how the decompressor words
    // its failure.
    EXPECT_EQ(error_text(corrupt_file).rfind(prefix + "입출력 오류가 발생했습니다: ", 0), 0u) << error_text(corrupt_file);
}

TEST(Hwp3Reader, InflatedBodyAboveTheLimitFails) {
    Bytes file = fixture::file(Doc{});
    file.resize(30 + 128 + 1008);
    // Byte 124 of the information block is the compression flag. It has to be set by hand because
    // the file was written uncompressed and its body is replaced below.
    file[30 + 124] = 1;
    // One byte more than the limit of 268435456 once inflated, though the compressed input stays
    // small. The failure must be the limit message and not an ordinary read error.
    const Bytes bomb = testing::deflate_zeros(kRecordLimit + 1);
    file.insert(file.end(), bomb.begin(), bomb.end());
    EXPECT_EQ(error_text(file),
              "HWP 3.0 오류: 파싱 오류가 발생했습니다: HWP3 본문 압축 해제 출력이 개방 상한 268435456 바이트를 초과했습니다");
}

TEST(Hwp3Reader, RecordCountGuard) {
    EXPECT_TRUE(check_hwp3_record_count(0));
    // The limit itself is still allowed and the first refused count is one above it. Called
    // directly, the guard's error has no format prefix, unlike the texts from error_text().
    EXPECT_TRUE(check_hwp3_record_count(kRecordLimit));
    const auto over = check_hwp3_record_count(kRecordLimit + 1);
    ASSERT_FALSE(over);
    EXPECT_EQ(model::to_string(over.error()),
              "입출력 오류가 발생했습니다: HWP3 record count overflow: requested 268435457, cap 268435456");
}

// ---- Records ------------------------------------------------------------------

TEST(Hwp3Records, EndMarkersAndBlocksConsumeTheirSizes) {
    struct Case {
        const char* name;
        Bytes bytes;
        size_t consumed;  // 0: the read fails
    };
    Bytes one_byte_flag0 = fixture::end_marker();  // flag 0: still 43 bytes
    // 42 bytes, one short of a full end marker. The read has to fail, and the cursor is then
    // expected at the end of the data.
    Bytes short_marker(3 + 39, 0);
    for (const auto& c : std::vector<Case>{{"end marker", fixture::end_marker(), 43},
                                           {"end marker, flag 0", one_byte_flag0, 43},
                                           {"end marker with 39 bytes after the count", short_marker, 0}}) {
        Cursor cur(c.bytes);
        auto h = read_para_header(cur);
        EXPECT_EQ(bool(h), c.consumed != 0) << c.name;
        EXPECT_EQ(cur.position(), c.consumed ? c.consumed : c.bytes.size()) << c.name;
    }
    // The first block is an id and a zero length, 8 bytes in all. The second has id 0, which ends
    // the list and has no length field, so it takes only 4 bytes and the cursor stops at 12.
    Bytes extra;
    fixture::put32(extra, 5);
    fixture::put32(extra, 0);
    fixture::put32(extra, 0);
    Cursor cur(extra);
    auto b = read_extra_block(cur);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->id, 5u);
    EXPECT_EQ(cur.position(), 8u);
    b = read_extra_block(cur);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->id, 0u);
    EXPECT_EQ(cur.position(), 12u);

    // Information blocks use 16-bit ids and lengths, so an empty one takes 4 bytes where an extra
    // block takes 8.
    Bytes info;
    fixture::put16(info, 7);
    fixture::put16(info, 0);
    Cursor ci(info);
    EXPECT_TRUE(read_info_block(ci));
    EXPECT_EQ(ci.position(), 4u);

    Bytes huge;
    fixture::put32(huge, 1);
    // This is 268435457, one above the limit, and no data follows it. Getting the overflow error
    // instead of a short read shows that the length is checked before any data is fetched.
    fixture::put32(huge, 0x10000001);
    Cursor ch(huge);
    const auto e = read_extra_block(ch);
    ASSERT_FALSE(e);
    EXPECT_EQ(model::to_string(e.error()),
              "입출력 오류가 발생했습니다: HWP3 record count overflow: requested 268435457, cap 268435456");
}

// ---- Document -----------------------------------------------------------------

TEST(Hwp3Reader, DocumentFrameAndDefaults) {
    for (bool compressed : {false, true}) {
        Doc d = body_doc({fixture::text_para("Hi")}, compressed);
        d.fonts[0] = {"One", "Two"};
        d.fonts[6] = {"User"};
        // Style sizes are stored in quarter units and come out multiplied by 4: 300 becomes 1200
        // and 400 becomes 1600. The third name is given as raw Johab bytes.
        d.styles = {{"Body", {.size = 300}, {.left = 10}}, {"Head", {.size = 400}, {}}, {"\x88\x61", {}, {}}};
        const auto doc = read(d);
        EXPECT_EQ(doc.header.version, (model::HwpVersion{3, 0, 0, 0}));
        EXPECT_EQ(doc.header.properties, 0u);
        ASSERT_TRUE(doc.header.raw_data);
        // The raw header is a 256-byte block made for the model, not a copy of the file's start.
        // Its bytes 33 and 35 hold 3 and 5, while header.version reports 3.0.0.0.
        ASSERT_EQ(doc.header.raw_data->size(), 256u);
        EXPECT_EQ(std::string(doc.header.raw_data->begin(), doc.header.raw_data->begin() + 17), "HWP Document File");
        EXPECT_EQ((*doc.header.raw_data)[32], 0x00);
        EXPECT_EQ((*doc.header.raw_data)[33], 0x03);
        EXPECT_EQ((*doc.header.raw_data)[35], 0x05);
        EXPECT_EQ(doc.doc_properties.section_count, 1);
        EXPECT_EQ(doc.doc_properties.page_start_num, 0);
        ASSERT_EQ(doc.sections.size(), 1u);

        const auto& info = doc.doc_info;
        ASSERT_EQ(info.font_faces.size(), 7u);
        ASSERT_EQ(info.font_faces[0].size(), 2u);
        EXPECT_EQ(info.font_faces[0][1].name, "Two");
        EXPECT_EQ(info.font_faces[0][1].font_type, 1);
        EXPECT_EQ(info.font_faces[6][0].name, "User");
        EXPECT_TRUE(info.font_faces[2].empty());

        ASSERT_EQ(info.styles.size(), 3u);
        EXPECT_EQ(info.styles[2].name, "\uAC00") << "names are Johab text";
        EXPECT_EQ(info.styles[1].name, "Head");
        EXPECT_EQ(info.styles[1].english_name, "Head");
        // Shape 0 of both lists is the default, so the style at index n uses shape n + 1. The
        // tests below that count shape ids rely on this order.
        EXPECT_EQ(info.styles[1].char_shape_id, 2);
        EXPECT_EQ(info.styles[1].para_shape_id, 2);
        EXPECT_EQ(info.char_shapes[0].base_size, 1000);
        EXPECT_EQ(info.char_shapes[0].shade_color, 0xFFFFFFFFu);
        EXPECT_EQ(info.char_shapes[1].base_size, 1200);
        EXPECT_EQ(info.char_shapes[2].base_size, 1600);
        EXPECT_EQ(info.para_shapes[0].line_spacing, 0);
        // The style's left margin of 10 is also scaled by 4.
        EXPECT_EQ(info.para_shapes[1].margin_left, 40);
        ASSERT_EQ(info.border_fills.size(), 1u);
        EXPECT_EQ(info.border_fills[0].borders[0].line_type, 1);
        EXPECT_EQ(info.border_fills[0].fill.fill_type, model::FillType::None);
        ASSERT_EQ(info.tab_defs.size(), 1u);
        EXPECT_TRUE(info.tab_defs[0].tabs.empty());

        const auto& paras = doc.sections[0].paragraphs;
        ASSERT_EQ(paras.size(), 1u);
        EXPECT_EQ(paras[0].text, "Hi");
        EXPECT_EQ(info.char_shapes.size(), 5u) << "default, three styles, the paragraph's own";
    }
}

TEST(Hwp3Reader, PageSetupFromTheInformationBlock) {
    struct Case {
        uint16_t bottom;
        uint32_t margin_bottom;
        uint16_t border_kind;
        uint8_t line_type;  // 0: no page border
    };
    // The bottom margin loses 400 before it is multiplied by 4: 500 gives (500 - 400) * 4 = 400
    // and 400 gives 0. 399 must stop at 0 as well instead of wrapping to a huge unsigned value.
    // Border kinds 1 to 3 map to the line type of the same number, and the higher kinds tried here
    // fall back to 1.
    const Case cases[] = {{399, 0, 0, 0}, {400, 0, 1, 1}, {500, 400, 2, 2}, {500, 400, 3, 3},
                          {500, 400, 4, 1}, {500, 400, 7, 1}};
    for (const auto& c : cases) {
        Doc d;
        d.margin_bottom = c.bottom;
        d.border_kind = c.border_kind;
        // The gaps are scaled by 4 into signed 16-bit offsets: 10 becomes 40, while 8192 would
        // become 32768 and is held at 32767.
        d.border_gaps = {10, 8192, 0, 1};
        d.landscape = 1;
        d.hide_empty_lines = 1;
        const auto doc = read(d);
        const auto& s = doc.sections[0].section_def;
        EXPECT_EQ(s.page_def.margin_bottom, c.margin_bottom);
        EXPECT_EQ(s.page_def.width, 14882u * 4);
        EXPECT_EQ(s.page_def.height, 21047u * 4);
        EXPECT_EQ(s.page_def.margin_left, 2126u * 4);
        EXPECT_EQ(s.page_def.margin_header, 1063u * 4);
        EXPECT_TRUE(s.page_def.landscape);
        EXPECT_EQ(s.page_def.attr, 1u);
        EXPECT_EQ(s.attr, 0x80000u);
        EXPECT_TRUE(s.hide_empty_line);
        // Border kind 0 adds no fill: the section keeps id 0 and the list holds just its default
        // entry.
        if (c.line_type == 0) {
            EXPECT_EQ(s.page_border_fill.border_fill_id, 0);
            EXPECT_EQ(doc.doc_info.border_fills.size(), 1u);
            continue;
        }
        EXPECT_EQ(s.page_border_fill.attr, 1u);
        EXPECT_EQ(s.page_border_fill.offset_left, 40);
        EXPECT_EQ(s.page_border_fill.offset_right, 32767);
        EXPECT_EQ(s.page_border_fill.offset_bottom, 4);
        // Fill ids count from 1, so an id equal to the list size names the last entry. Id 0 is
        // left free to mean no fill.
        ASSERT_EQ(s.page_border_fill.border_fill_id, doc.doc_info.border_fills.size());
        const auto& fill = doc.doc_info.border_fills.back();
        for (const auto& b : fill.borders) {
            EXPECT_EQ(b.line_type, c.line_type);
            EXPECT_EQ(b.width, 1);
        }
    }
}

TEST(Hwp3Reader, PageBorderFillComesAfterTheParagraphFills) {
    Para a = fixture::text_para("a");
    a.shape = fixture::ParaShapeFields{.shading = 50};
    Para b = fixture::text_para("b");
    b.shape = fixture::ParaShapeFields{.shading = 100};
    Doc d = body_doc({a, b});
    d.border_kind = 1;
    const auto doc = read(d);
    // Fill 1 is the default, 2 and 3 come from the two shaded paragraphs, and the page border is
    // added last as 4. Adding it earlier would shift the ids the paragraph shapes already hold.
    EXPECT_EQ(doc.sections[0].section_def.page_border_fill.border_fill_id, 4);
    const auto& fills = doc.doc_info.border_fills;
    ASSERT_EQ(fills.size(), 4u);
    ASSERT_TRUE(fills[1].fill.solid);
    // Shading is a percentage of black: 50 leaves 127 of 255 in each colour channel, and 100
    // leaves 0.
    EXPECT_EQ(fills[1].fill.solid->background_color, 127u * 0x010101u);
    EXPECT_EQ(fills[2].fill.solid->background_color, 0u);
    const auto& paras = doc.sections[0].paragraphs;
    EXPECT_EQ(doc.doc_info.para_shapes[paras[0].para_shape_id].border_fill_id, 2);
    EXPECT_EQ(doc.doc_info.para_shapes[paras[1].para_shape_id].border_fill_id, 3);
}

TEST(Hwp3Reader, InformationBlocksAreSkippedByTheirStatedLength) {
    Doc d = body_doc({fixture::text_para("ok")});
    // A block claiming more bytes than the area holds: the body still starts
    // right behind the stated length.
    fixture::put16(d.info_blocks, 1);
    fixture::put16(d.info_blocks, 100);
    // The area is 10 bytes in total: 4 for the id and length, then 6 bytes of filler against the
    // 100 claimed.
    d.info_blocks.resize(10, 0xEE);
    const auto doc = read(d);
    ASSERT_EQ(doc.sections[0].paragraphs.size(), 1u);
    EXPECT_EQ(doc.sections[0].paragraphs[0].text, "ok");
}

// ---- Paragraph lists ----------------------------------------------------------

struct CodeCase {
    const char* name;
    Text text;  // followed by "Z" and the paragraph end in the test
    std::string expected_text;
    std::vector<uint32_t> expected_offsets;  // including the Z
    // A code may add a control without a character, or two controls for one character, so this
    // list is checked apart from the text.
    std::vector<std::string> controls;       // control_name of each, in order
};

// A short name of a control: its kind, with the id for unread ones.
std::string control_name(const model::Control& c) {
    using K = model::ControlKind;
    switch (c.kind()) {
        case K::Table: return "table";
        case K::Shape: return "shape";
        case K::Picture: return "picture";
        case K::Header: return "header";
        case K::Footer: return "footer";
        case K::Footnote: return "footnote";
        case K::Endnote: return "endnote";
        case K::AutoNumber: return "auto number";
        case K::NewNumber: return "new number";
        case K::PageNumberPos: return "page number";
        case K::PageHide: return "page hide";
        case K::Hyperlink: return "link";
        case K::CharOverlap: return "overlap";
        case K::Equation: return "equation";
        case K::Field: return "field";
        case K::FormObject: return "form";
        case K::Unknown: return "unknown " + std::to_string(c.unknown()->ctrl_id);
        // No case expects this name, so a control of an unlisted kind shows up as a mismatch.
        default: return "other";
    }
}

Bytes zeros(size_t n) { return Bytes(n, 0); }

// A box is an 84-byte record followed by 27 bytes for each cell. Bit 0x10 of byte 14 turns it into
// hypertext; otherwise the number at 78 selects table, text box, equation or button, as the cases
// below show. The caller appends one paragraph list per cell and one more list at the end.
Bytes box(uint16_t kind, uint16_t cells, bool hypertext = false) {
    Bytes rec(84, 0);
    rec[14] = hypertext ? 0x10 : 0;
    fixture::put_at16(rec, 78, kind);
    fixture::put_at16(rec, 80, cells);
    for (uint16_t i = 0; i < cells; ++i) fixture::put(rec, zeros(27));
    return rec;
}

// A picture record has 348 bytes with the name at 83, so a name must fit in the 265 bytes behind
// that offset. The caller adds the paragraph list that has to follow.
Bytes picture(uint8_t kind, const std::string& name, uint32_t extra = 0) {
    Bytes rec(348, 0);
    // Only the lowest byte of the 32-bit extra length is written, so extra must stay below 256 or
    // the record would state less data than it carries.
    rec[0] = static_cast<uint8_t>(extra);
    rec[74] = kind;
    for (size_t i = 0; i < name.size(); ++i) rec[83 + i] = static_cast<uint8_t>(name[i]);
    fixture::put(rec, zeros(extra));
    return rec;
}

TEST(Hwp3Paragraphs, EverySpecialCodeReadsItsDataAndPositions) {
    const Bytes empty_list = fixture::list({});
    const Bytes note_list = fixture::list({fixture::text_para("note")});
    auto cat = [](std::vector<Bytes> parts) {
        Bytes out;
        for (const auto& p : parts) fixture::put(out, p);
        return out;
    };
    // Code 1 holds three 16-bit characters here. If a digit is among them it becomes plain text,
    // "3" in this case; with none, the code is kept as an unread control.
    Bytes one_digit;
    fixture::put16(one_digit, 0);
    fixture::put16(one_digit, '3');
    fixture::put16(one_digit, 'x');
    Bytes no_digit;
    fixture::put16(no_digit, 0);
    fixture::put16(no_digit, 'a');
    fixture::put16(no_digit, 'b');

    // Header and footer share code 16, footnote and endnote share code 17. One byte in the data
    // tells them apart: byte 8 for the footer and byte 10 for the endnote, with 0 meaning header
    // or footnote.
    Bytes footer_data = zeros(10);
    footer_data[8] = 1;
    Bytes endnote_data = zeros(14);
    endnote_data[10] = 1;
    // The offset of Z shows how wide each code is in the model. Most inline objects become U+FFFC
    // with width 1. A tab is one character 8 wide, so Z lands on 8; a table also takes 8 but
    // leaves no character. Headers, notes and hidden comments take no width at all. The last
    // argument of special() counts 16-bit units with the code itself: a tab is 2 + 6 = 8 bytes,
    // which makes 4.
    const std::vector<CodeCase> cases = {
        {"letters", Text{}.ascii("AB"), "ABZ", {0, 1, 2}, {}},
        {"ASCII question mark kept", Text{}.ascii("?"), "?Z", {0, 1}, {}},
        {"undecodable code dropped", Text{}.code(0x8400).ascii("A"), "AZ", {0, 1}, {}},
        {"Hangul", Text{}.code(0x8861), "\uAC00Z", {0, 1}, {}},
        {"zero code", Text{}.code(0).ascii("A"), "AZ", {0, 1}, {}},
        {"code 1 with a digit", Text{}.special(1, one_digit, 4), "3Z", {0, 1}, {}},
        {"code 1 without digits", Text{}.special(1, no_digit, 4), "\uFFFCZ", {0, 1}, {"unknown 1"}},
        {"code 2", Text{}.generic(2), "\uFFFCZ", {0, 1}, {"unknown 2"}},
        {"code 3", Text{}.generic(3), "\uFFFCZ", {0, 1}, {"unknown 3"}},
        {"code 4", Text{}.generic(4), "\uFFFCZ", {0, 1}, {"unknown 4"}},
        {"code 12", Text{}.generic(12), "\uFFFCZ", {0, 1}, {"unknown 12"}},
        {"code 27", Text{}.generic(27), "\uFFFCZ", {0, 1}, {"unknown 27"}},
        {"field code", Text{}.generic(5, 3, {1, 2, 3}), "\uFFFCZ", {0, 1}, {"unknown 5"}},
        {"bookmark", Text{}.generic(6, 0, zeros(34)), "\uFFFCZ", {0, 1}, {"field", "unknown 6"}},
        {"date format", Text{}.generic(7, 0, zeros(76)), "\uFFFCZ", {0, 1}, {"unknown 7"}},
        {"date code", Text{}.generic(8, 0, zeros(88)), "\uFFFCZ", {0, 1}, {"unknown 8"}},
        {"tab", Text{}.special(9, zeros(6), 4).ascii("A"), "\tAZ", {0, 8, 9}, {}},
        {"table box", Text{}.generic(10, 0, cat({box(0, 2), empty_list, note_list, empty_list})), "Z", {8}, {"table"}},
        {"text box", Text{}.generic(10, 0, cat({box(1, 1), note_list, empty_list})), "\uFFFCZ", {0, 1}, {"shape"}},
        {"equation", Text{}.generic(10, 0, cat({box(2, 0), empty_list})), "\uFFFCZ", {0, 1}, {"equation"}},
        {"button", Text{}.generic(10, 0, cat({box(3, 0), empty_list})), "\uFFFCZ", {0, 1}, {"form"}},
        {"hypertext", Text{}.generic(10, 0, cat({box(0, 1, true), fixture::list({fixture::text_para("go"), fixture::text_para("on")}), empty_list})),
         "go\nonZ", {0, 1, 2, 3, 4, 5}, {"link"}},
        {"picture", Text{}.generic(11, 0, cat({picture(0, "a.png", 5), empty_list})), "\uFFFCZ", {0, 1}, {"picture"}},
        {"broken drawing", Text{}.generic(11, 0, cat({picture(3, "", 4), empty_list})), "\uFFFCZ", {0, 1}, {"unknown 0"}},
        {"picture of kind 5", Text{}.generic(11, 0, cat({picture(5, ""), note_list})), "\uFFFCZ", {0, 1}, {"unknown 0"}},
        {"line", Text{}.generic(14, 0, zeros(84)), "\uFFFCZ", {0, 1}, {"shape"}},
        {"hidden comment", Text{}.generic(15, 0, cat({zeros(8), note_list})), "Z", {0}, {"unknown 15"}},
        {"header", Text{}.generic(16, 0, cat({zeros(10), note_list})), "Z", {0}, {"header"}},
        {"footer", Text{}.generic(16, 0, cat({footer_data, note_list})), "Z", {0}, {"footer"}},
        {"endnote", Text{}.generic(17, 0, cat({endnote_data, note_list})), "Z", {0}, {"endnote"}},
        {"footnote between letters", Text{}.ascii("A").generic(17, 0, cat({zeros(14), note_list})).ascii("B"), "ABZ",
         {0, 1, 2}, {"footnote"}},
        {"auto number", Text{}.special(18, zeros(6), 4), " Z", {0, 8}, {"auto number"}},
        {"new number", Text{}.special(19, zeros(6), 4), "Z", {8}, {"new number"}},
        {"page number position", Text{}.special(20, zeros(6), 4), "Z", {8}, {"page number"}},
        {"page hide of kind 0", Text{}.special(21, zeros(6), 4), "Z", {8}, {"unknown 21"}},
        {"page hide", Text{}.special(21, {1, 0, 15, 0, 0, 0}, 4), "Z", {8}, {"page hide"}},
        {"mail merge", Text{}.special(22, zeros(22), 12), "\uFFFCZ", {0, 1}, {"field"}},
        {"character overlap", Text{}.special(23, zeros(8), 5), "\uFFFCZ", {0, 1}, {"overlap"}},
        {"hyphen 24", Text{}.special(24, zeros(4), 3), "-Z", {0, 1}, {}},
        {"hyphen 25", Text{}.special(25, zeros(4), 3), "-Z", {0, 1}, {}},
        {"index mark", Text{}.special(26, zeros(244), 123), "\uFFFCZ", {0, 1}, {"field"}},
        {"outline", Text{}.special(28, zeros(62), 32), "\uFFFCZ", {0, 1}, {"field"}},
        {"cross reference", Text{}.generic(29, 4, zeros(4)), "\uFFFCZ", {0, 1}, {"field"}},
        {"bound space", Text{}.special(30, zeros(2), 2), "\u00A0Z", {0, 1}, {}},
        {"fixed-width space", Text{}.special(31, zeros(2), 2), " Z", {0, 1}, {}},
    };
    for (const auto& c : cases) {
        Para p;
        p.text = c.text;
        // Z gives even a code without text one character behind it to measure by.
        p.text.ascii("Z").end();
        Para after = fixture::text_para("next");
        for (bool compressed : {false, true}) {
            const auto doc = read(body_doc({p, after}, compressed));
            const auto& paras = doc.sections[0].paragraphs;
            ASSERT_EQ(paras.size(), 2u) << c.name;
            const auto& q = paras[0];
            EXPECT_EQ(q.text, c.expected_text) << c.name;
            EXPECT_EQ(offsets(q), c.expected_offsets) << c.name;
            // One unit for Z and one for the paragraph end follow the last offset: a table puts Z
            // at 8 and the count at 10.
            EXPECT_EQ(q.char_count, c.expected_offsets.back() + 2) << c.name;
            std::vector<std::string> names;
            for (const auto& ctl : q.controls) names.push_back(control_name(ctl));
            EXPECT_EQ(names, c.controls) << c.name;
            // The two lists are parallel, so a control without data still needs its entry.
            EXPECT_EQ(q.control_data.size(), q.controls.size()) << c.name;
            EXPECT_EQ(paras[1].text, "next") << c.name << ": the data was read exactly";
        }
    }
}

TEST(Hwp3Paragraphs, HypertextBoxAddsAHyperlinkAndExtraBlocksSetItsTarget) {
    Bytes data = box(0, 1, true);
    fixture::put(data, fixture::list({fixture::text_para("site")}));
    fixture::put(data, fixture::list({}));
    Para p;
    p.text.generic(10, 0, data).end();
    Doc d = body_doc({p, p, p});
    // Each target record takes 617 bytes. The block holds two full ones and 616 bytes of a third,
    // which is too short to be used.
    Bytes targets(617 * 2 + 616, 0);
    targets[0] = 'x';
    targets[617] = 'y';
    d.extra = fixture::extra_block(3, targets);
    fixture::put32(d.extra, 0);
    const auto doc = read(d);
    std::vector<std::string> got;
    for (const auto& para : doc.sections[0].paragraphs)
        for (const auto& ctl : para.controls)
            if (const auto* link = ctl.hyperlink()) got.push_back(link->target + "|" + link->text);
    // Targets go to the links in document order, starting with "x" for the first. The third link
    // keeps its text and an empty target.
    EXPECT_EQ(got, (std::vector<std::string>{"x|site", "y|site", "|site"}));
}

TEST(Hwp3Paragraphs, CharacterShapeRunsStartAtTheirSlotPositions) {
    Para p;
    p.text.ascii("A").special(9, zeros(6), 4).ascii("BC").end();
    p.char_shape_flag = true;
    // Run positions count 16-bit units of the file, not model offsets. A is unit 0, the tab takes
    // units 1 to 4 and B is unit 5. In the model the tab is 8 wide, so B starts at 1 + 8 = 9.
    p.runs = {{1, {.size = 300}}, {5, {.size = 400}}};
    Para plain = fixture::text_para("xy");
    plain.char_shape_flag = true;
    const auto doc = read(body_doc({p, plain}));
    const auto& paras = doc.sections[0].paragraphs;
    const auto& runs = paras[0].char_shapes;
    // The extra run at 0 is the paragraph's base shape, which covers the text before the first
    // stored change.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].start, 0u);
    EXPECT_EQ(runs[1].start, 1u) << "the tab starts at 1";
    EXPECT_EQ(runs[2].start, 9u) << "B sits behind the tab's 8 units";
    EXPECT_EQ(doc.doc_info.char_shapes[runs[1].char_shape_id].base_size, 1200);
    EXPECT_EQ(doc.doc_info.char_shapes[runs[2].char_shape_id].base_size, 1600);
    ASSERT_EQ(paras[1].char_shapes.size(), 1u) << "all flags 1: the base run alone";
}

TEST(Hwp3Paragraphs, LineRecordsAreReadPastExactly) {
    Para p = fixture::text_para("one");
    // Line records and a character shape run stand together in one paragraph. A wrong size for
    // either would shift the reading position and damage "one" or the paragraph after it.
    p.lines = {{0, 0, 250, 0, 0, 0, 0}, {2, 0, 250, 300, 0, 0, 0x8001}};
    p.char_shape_flag = true;
    p.runs = {{1, {.size = 500}}};
    const auto doc = read(body_doc({p, fixture::text_para("two")}));
    const auto& paras = doc.sections[0].paragraphs;
    ASSERT_EQ(paras.size(), 2u);
    EXPECT_EQ(paras[0].text, "one");
    EXPECT_EQ(paras[1].text, "two");
}

TEST(Hwp3Paragraphs, ParagraphShapesCarryOverAndEqualOnesAreShared) {
    Para a = fixture::text_para("a");
    a.shape = fixture::ParaShapeFields{.left = 100};
    Para b = fixture::text_para("b");  // previous shape
    Para c = fixture::text_para("c");
    c.shape = fixture::ParaShapeFields{.left = 200};
    Para d = fixture::text_para("d");
    d.shape = fixture::ParaShapeFields{.left = 100};
    Doc doc_spec = body_doc({a, b, c, d});
    // Without styles the first paragraph shape follows the default directly, so the ids below
    // start at 1.
    doc_spec.styles.clear();
    const auto doc = read(doc_spec);
    const auto& paras = doc.sections[0].paragraphs;
    ASSERT_EQ(paras.size(), 4u);
    EXPECT_EQ(paras[0].para_shape_id, 1);
    EXPECT_EQ(paras[1].para_shape_id, 1);
    EXPECT_EQ(paras[2].para_shape_id, 2);
    // The fourth paragraph has the same shape as the first and gets id 1 again although id 2 came
    // in between, so the search covers all earlier shapes and not just the last one.
    EXPECT_EQ(paras[3].para_shape_id, 1);
    EXPECT_EQ(doc.doc_info.para_shapes.size(), 3u);
    EXPECT_EQ(doc.doc_info.char_shapes.size(), 5u) << "one character shape per paragraph, not shared";
}

TEST(Hwp3Paragraphs, ListsNestUpTo32Levels) {
    // Wraps the list in one footnote per step, each made of 14 data bytes and the list built so
    // far. It has to work from the inside out because a note contains the complete bytes of its
    // list.
    auto nested = [](int depth) {
        Bytes inner = fixture::list({fixture::text_para("core")});
        for (int i = 0; i < depth; ++i) {
            Para p;
            Bytes data = zeros(14);
            fixture::put(data, inner);
            p.text.generic(17, 0, data).end();
            inner = fixture::list({p});
        }
        Doc d;
        d.body = inner;
        return fixture::file(d);
    };
    // Depth 32 means 33 lists counting the one of the body itself, so the body's list does not use
    // up a level. One more footnote must fail.
    EXPECT_TRUE(parse_hwp3(nested(32)));
    EXPECT_EQ(error_text(nested(33)),
              "HWP 3.0 오류: 파싱 오류가 발생했습니다: Paragraph list nesting exceeds 32 levels");
}

TEST(Hwp3Paragraphs, LengthsRejectedOrShortFailTheRead) {
    struct Case {
        const char* name;
        Text text;
        std::string error;
    };
    // Lengths of 0x10000001 exceed the limit and are refused before any data is read. The picture
    // row builds the same number from byte 0 = 1 and byte 3 = 0x10. A length of 5000 passes that
    // check and then fails as a short read, as does a date code with 10 of its 88 bytes.
    const std::string overflow =
        "HWP 3.0 오류: 입출력 오류가 발생했습니다: HWP3 record count overflow: requested 268435457, cap 268435456";
    const std::string io = "HWP 3.0 오류: 입출력 오류가 발생했습니다: failed to fill whole buffer";
    const Case cases[] = {
        {"field code above the limit", Text{}.generic(5, 0x10000001), overflow},
        {"cross reference above the limit", Text{}.generic(29, 0x10000001), overflow},
        {"picture extra data above the limit",
         Text{}.generic(11, 0, [] { Bytes r(348, 0); fixture::put_at16(r, 0, 1); r[3] = 0x10; return r; }()),
         overflow},
        {"cross reference longer than the data", Text{}.generic(29, 5000), io},
        {"date code cut", Text{}.generic(8, 0, zeros(10)), io},
    };
    for (const auto& c : cases) {
        Para p;
        p.text = c.text;
        Doc d;
        // The body is one bare paragraph with no list end, which is enough because each read has
        // to fail inside it.
        d.body = fixture::paragraph(p);
        EXPECT_EQ(error_text(fixture::file(d)), c.error) << c.name;
    }
}

// ---- Pictures and extra blocks ---------------------------------------------------

Bytes picture_block(const std::string& name, const Bytes& data) {
    // A picture block starts with a name field of 32 bytes, and whatever follows is the picture
    // data.
    Bytes b = fixture::field(name, 32);
    fixture::put(b, data);
    return fixture::extra_block(1, b);
}

TEST(Hwp3Pictures, ExtensionsBySignature) {
    struct Case {
        Bytes data;
        const char* ext;
    };
    Bytes emf(44, 0);
    emf[0] = 1;
    emf[40] = ' ', emf[41] = 'E', emf[42] = 'M', emf[43] = 'F';
    // 43 bytes cut the signature at offset 40 by one, so the data must not pass as an EMF even
    // though its start matches.
    Bytes emf43(emf.begin(), emf.end() - 1);
    // A signature counts only when it is complete: "BM" is enough for a bitmap, but "GIF89"
    // without its last letter is not a GIF. Empty data also has to give "bin" rather than be read
    // past its end.
    const Case cases[] = {
        {{}, "bin"},
        {{'B'}, "bin"},
        {{'B', 'M'}, "bmp"},
        {{'B', 'X'}, "bin"},
        {{0xFF, 0xD8, 0xFF}, "jpg"},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, "png"},
        {{'G', 'I', 'F', '8', '9', 'a'}, "gif"},
        {{'G', 'I', 'F', '8', '9'}, "bin"},
        {{0xD7, 0xCD, 0xC6, 0x9A}, "wmf"},
        {{0x01, 0x00, 0x09, 0x00}, "wmf"},
        {emf, "emf"},
        {emf43, "bin"},
    };
    for (const auto& c : cases) EXPECT_EQ(sniff_picture_extension(c.data), c.ext) << c.data.size();
}

TEST(Hwp3Pictures, EmbeddedAndLinkedPicturesGetOneEntryPerId) {
    Para p;
    Bytes caption = fixture::list({});
    auto pic = [&](const std::string& name) {
        Bytes d = picture(0, name);
        fixture::put(d, caption);
        return d;
    };
    // Ids follow the first use of a name in the text: "a.b.png" is 1, "one" is 2, the repeated
    // name stays 1, the empty name takes none and "emb" is 3.
    p.text.generic(11, 0, pic("a.b.png")).generic(11, 0, pic("one")).generic(11, 0, pic("a.b.png"))
        .generic(11, 0, pic("")).generic(11, 0, pic("emb")).end();
    Doc d = body_doc({p});
    // The first "emb" block holds a bitmap and the later one a JPEG, which replaces it under the
    // same id 3. "fresh" is used by no picture and gets the next id, 4.
    fixture::put(d.extra, picture_block("emb", {'B', 'M', 1}));
    fixture::put(d.extra, fixture::extra_block(2, {}));
    fixture::put(d.extra, picture_block("fresh", {0xFF, 0xD8, 0xFF, 0}));
    fixture::put(d.extra, picture_block("emb", {0xFF, 0xD8, 0xFF, 9}));
    fixture::put(d.extra, fixture::extra_block(1, Bytes(24, 'q')));  // too short for a picture head
    // The zero id ends the list, so the block written behind it must not add an entry.
    fixture::put32(d.extra, 0);
    fixture::put(d.extra, picture_block("after the end", {1}));
    const auto doc = read(d);

    const auto& entries = doc.doc_info.bin_data_list;
    // Embedded pictures come first, with ids 3 and 4, and then the linked ones with ids 1 and 2.
    // An entry therefore has to be found by its id and not by its place in this list.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].data_type, model::BinDataType::Embedding);
    EXPECT_EQ(entries[0].id, 3);
    EXPECT_EQ(entries[0].extension, "jpg") << "the later block's data";
    EXPECT_EQ(entries[0].attr, 1);
    EXPECT_EQ(entries[1].id, 4);
    EXPECT_EQ(entries[1].extension, "jpg");
    EXPECT_EQ(entries[2].data_type, model::BinDataType::Link);
    EXPECT_EQ(entries[2].id, 1);
    EXPECT_EQ(entries[2].abs_path, "a.b.png");
    EXPECT_EQ(entries[2].rel_path, "a.b.png");
    // The extension is what follows the last dot, so "a.b.png" gives "png". "one" has no dot and
    // falls back to "bin".
    EXPECT_EQ(entries[2].extension, "png");
    EXPECT_EQ(entries[3].id, 2);
    EXPECT_EQ(entries[3].extension, "bin");

    const auto& contents = doc.bin_data_contents;
    // Contents, unlike the entries, are placed by id: id n sits at index n - 1. The linked
    // pictures 1 and 2 keep empty slots so that 3 and 4 land on indexes 2 and 3.
    ASSERT_EQ(contents.size(), 4u);
    EXPECT_EQ(contents[0].bin_data_id, 0) << "a linked picture's slot is empty";
    EXPECT_EQ(contents[2].bin_data_id, 3);
    EXPECT_EQ(contents[2].bin_data_bytes_limited(100), (Bytes{0xFF, 0xD8, 0xFF, 9}));
    EXPECT_EQ(contents[3].extension, "jpg");
}

TEST(Hwp3Pictures, RegistryIdsStopAt65535) {
    PictureRegistry r;
    EXPECT_EQ(r.id_of("a"), 1);
    EXPECT_EQ(r.id_of("b"), 2);
    EXPECT_EQ(r.id_of("a"), 1);
    // Fills the remaining ids up to 65535, the largest 16-bit value.
    for (int i = 3; i <= 0xFFFF; ++i) ASSERT_EQ(r.id_of(std::to_string(i)), i);
    // A full registry answers 0 for a new name and does not store it, so the count of names stays
    // put and asking again gives 0 once more. Names already known keep their ids.
    EXPECT_EQ(r.id_of("one more"), 0);
    EXPECT_EQ(r.id_of("one more"), 0);
    EXPECT_EQ(r.names().size(), 0xFFFFu);
    EXPECT_EQ(r.id_of("b"), 2);
}

TEST(Hwp3Pictures, NoBlocksNoEntries) {
    const auto doc = read(body_doc({fixture::text_para("x")}));
    EXPECT_TRUE(doc.doc_info.bin_data_list.empty());
    EXPECT_TRUE(doc.bin_data_contents.empty());
}

}  // namespace
}  // namespace drel::hwp3
