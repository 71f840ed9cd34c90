/*
 * Builds three small documents in memory from values fixed in the code: a binary HWP 5 compound
 * file, an HWPX package with the same title, body text and table, and an HWPX form with fields.
 * The binary path writes records through Stream and paragraph(), deflates the streams and hands
 * them to the compound file writer. The HWPX path formats XML strings and zips them together in
 * sample_package. Both paths use the same text width and refer to fonts, shapes and border fills
 * by number, so a change to a table, a position or a size on one path needs its counterpart on the
 * other.
 */
#include "tools/sample_document.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/byte_cursor.h"
#include "base/inflate.h"
#include "base/utf.h"
#include "model/common.h"
#include "platform/cfb_writer.h"
#include "platform/zip_writer.h"
#include "tools/record_builder.h"

namespace drel::cli {

namespace {

using namespace records;

// A4 portrait in HWPUNIT and its text width.
constexpr uint32_t kPaperWidth = 59528, kPaperHeight = 84188, kMarginSide = 8504;
// 59528 - 2 × 8504 = 42520. Line widths come straight from this value, and the table columns take
// a third of it.
constexpr int32_t kTextWidth = int32_t(kPaperWidth - 2 * kMarginSide);

// Writes the tables that the section refers to by number. A record carries no number of its own:
// its position among the records of its kind is its number, so inserting one in the middle shifts
// the references to those behind it. The content matches header_xml.
Bytes doc_info_stream() {
    Stream s;
    s.record(DOCUMENT_PROPERTIES, 0, Payload{}.u16(1).u16(1).u16(1).u16(1).u16(1).u16(1).u16(1).zeros(12).b);
    // bin data 1; one face per language; 2 border fills; 2 char shapes; 1 tab def;
    // no numbering or bullets; 2 para shapes; 1 style; no memo shapes.
    Payload ids;
    // These counts are written by hand and have to agree with the number of records of each kind
    // appended below. Whoever adds, say, a third character shape must raise the second of the two
    // values after the seven faces from 2 to 3 as well.
    for (uint32_t v : {1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 2u, 2u, 1u, 0u, 0u, 2u, 1u, 0u}) ids.u32(v);
    s.record(ID_MAPPINGS, 0, ids.b);
    // An embedded item stored compressed: /BinData/BIN0001.png.
    s.record(BIN_DATA, 0, Payload{}.u16(0x0011).u16(1).str("png").b);
    // With a single face per language, its index is 0 in each of the seven lists, which is what
    // the zero face entries of the character shapes select.
    for (int lang = 0; lang < 7; ++lang) s.record(FACE_NAME, 0, Payload{}.u8(0x01).str("함초롬바탕").b);
    // References to border fills start at 1, not 0. The page borders name fill 1, which has no
    // lines, while the table and its cells name fill 2. Swapping the two would frame the page and
    // leave the table without lines.
    for (int k = 0; k < 2; ++k) {
        Payload bf;
        bf.u16(0);
        const uint8_t line = k == 0 ? 0 : 1;  // the second draws thin solid cell borders
        for (int side = 0; side < 4; ++side) bf.u8(line).u8(1).u32(0);
        bf.u8(0).u8(1).u32(0);
        bf.u32(0).u32(0);  // no fill
        s.record(BORDER_FILL, 0, bf.b);
    }
    for (int k = 0; k < 2; ++k) {
        Payload cs;
        // Five arrays of seven entries follow, one entry per language: face index, width ratio,
        // spacing, relative size and offset. They are the values header_xml writes with
        // per_language, in the same order. The length is fixed, so a missing entry would shift the
        // fields behind it.
        for (int i = 0; i < 7; ++i) cs.u16(0);
        for (int i = 0; i < 7; ++i) cs.u8(100);
        for (int i = 0; i < 7; ++i) cs.u8(0);
        for (int i = 0; i < 7; ++i) cs.u8(100);
        for (int i = 0; i < 7; ++i) cs.u8(0);
        cs.i32(k == 0 ? 1000 : 1600);  // 10 pt body, 16 pt title
        cs.u32(k == 0 ? 0 : 2);        // the title is bold
        cs.u8(10).u8(10).u32(0).u32(0).u32(0xFFFFFFFF).u32(0xB2B2B2).u16(0).u32(0);
        s.record(CHAR_SHAPE, 0, cs.b);
    }
    s.record(TAB_DEF, 0, Payload{}.u32(0).u32(0).b);
    for (int k = 0; k < 2; ++k) {
        Payload ps;
        // The alignment field starts at bit 2: 0 stands for justified, and 3 << 2 = 12 for
        // centred.
        ps.u32(k == 0 ? 0 : (3u << 2));  // justified body, centred title
        // The order is left, right, indent, space above, space below, line spacing. The title
        // therefore has 1200 below it, the same as the next margin in header_xml, and the line
        // spacing is 160 percent.
        ps.i32(0).i32(0).i32(0).i32(0).i32(k == 0 ? 0 : 1200).i32(160);
        ps.u16(0).u16(0).u16(0);
        ps.i16(0).i16(0).i16(0).i16(0);
        ps.u32(0).u32(0).u32(0);
        s.record(PARA_SHAPE, 0, ps.b);
    }
    s.record(STYLE, 0, Payload{}.str("바탕글").str("Normal").u8(0).u8(0).i16(1042).u16(0).u16(0).zeros(2).b);
    return s.b;
}

// Writes four top-level paragraphs at level 0, with their own records one level deeper. Vertical
// positions are set by hand, since nothing here lays out text: the body lines stand at 2800 and
// 4400 and the table at 6000, steps of 1600 made of a line height of 1000 and a gap of 600.
// section_xml repeats these positions.
Bytes section_stream() {
    Stream s;
    // Paragraph 0: the section and column definitions and the title.
    ParagraphSpec title;
    // Each control takes 8 units of the text and the title has 5, so paragraph() counts 8 + 8 + 5
    // + 1 for the paragraph end = 22. The controls' records have to follow in the same order as
    // here, secd before cold.
    title.units = control_units(2, "secd") + control_units(2, "cold") + u16("표본 문서");
    title.para_shape = 1;
    title.char_shape = 1;
    // The bit number is the control code used in the text. Both controls have code 2, so one bit
    // covers them.
    title.control_mask = 1u << 2;
    title.break_flags = 0x01;
    title.line_height = 1600;
    title.width = kTextWidth;
    // paragraph() calls this after it has written the header, text, run and line records, so the
    // control headers come last. The page, note and page border records at level 2 belong to the
    // secd header at level 1 before them; written after the cold header, they would hang under the
    // wrong control.
    paragraph(s, 0, title, [](Stream& st) {
        Payload secd;
        secd.u32(model::make_ctrl_id("secd")).u32(0).u16(1134).u16(0).u16(0).u32(8000).u16(0).u16(0).u16(0).u16(0).u16(0);
        st.record(CTRL_HEADER, 1, secd.b);
        Payload page;
        page.u32(kPaperWidth).u32(kPaperHeight).u32(kMarginSide).u32(kMarginSide).u32(5668).u32(4252).u32(4252);
        page.u32(4252).u32(0).u32(0);
        st.record(PAGE_DEF, 2, page.b);
        for (int k = 0; k < 2; ++k)
            st.record(FOOTNOTE_SHAPE, 2, Payload{}.u32(0).u16(0).u16(0).u16(')').u16(1).u32(0).u16(850).u16(567).u16(283).u8(1).u8(1).u32(0).b);
        for (int k = 0; k < 3; ++k) st.record(PAGE_BORDER_FILL, 2, Payload{}.u32(1).u16(1417).u16(1417).u16(1417).u16(1417).u16(1).b);
        // The column count starts at bit 2 and bit 12 stands for equal widths: 4 + 4096 = 4100
        // means one column. This corresponds to colCount and sameSz in section_xml.
        st.record(CTRL_HEADER, 1, Payload{}.u32(model::make_ctrl_id("cold")).u16(1u << 2 | 1u << 12).u16(0).u16(0).b);
    });

    ParagraphSpec body1;
    body1.units = u16("이 문서는 drel 프로젝트의 코드가 직접 만든 HWP 5 표본입니다.");
    body1.lines = {{0, 2800}};
    body1.width = kTextWidth;
    // The empty function tells paragraph() that there are no control records to append.
    paragraph(s, 0, body1, {});

    ParagraphSpec body2;
    body2.units = u16("아래 표는 셀 여섯 개로 되어 있습니다.");
    body2.lines = {{0, 4400}};
    body2.width = kTextWidth;
    paragraph(s, 0, body2, {});

    // Paragraph 3: a 2 × 3 table treated as a character.
    ParagraphSpec holder;
    // The identifier has four characters, so the trailing space counts. Control code 11 here and
    // bit 11 in the mask below have to change together.
    holder.units = control_units(11, "tbl ");
    holder.control_mask = 1u << 11;
    holder.lines = {{0, 6000}};
    // The table stands in the line like a character, so the line has to be as tall as the two
    // rows: 2 × 1800 + 200 = 3800. section_xml passes the result, 3800, as a plain number.
    holder.line_height = 2 * 1800 + 200;
    // Marks the end of the section's paragraph list by setting the top bit of the unit count in
    // the paragraph header. It belongs on the last paragraph only, so a paragraph added after the
    // table has to take it over.
    holder.last_in_list = true;
    holder.width = kTextWidth;
    paragraph(s, 0, holder, [](Stream& st) {
        // Integer division drops the remainder: 42520 / 3 = 14173. The table width is therefore
        // computed as 14173 × 3 = 42519 and not taken from the text width, so that it equals the
        // sum of its columns.
        const uint32_t col_width = uint32_t(kTextWidth / 3);
        Payload common;
        // Treated as a character, measured from the paragraph and the column,
        // moving with the text, absolute size, top-and-bottom wrap: the same
        // placement the package's table states in words.
        const uint32_t placement = 0x00000001 | (2u << 3) | (2u << 8) | (1u << 13) | (4u << 15) | (2u << 18) | (1u << 21);
        // After the placement come the two offsets, the width, the height of both rows (3600) and
        // the stacking order, then the four outer margins and the instance number. Zero offsets
        // agree with vertOffset and horzOffset in the package.
        common.u32(placement).i32(0).i32(0).u32(col_width * 3).u32(2 * 1800).i32(0);
        common.u16(283).u16(283).u16(283).u16(283).u32(1).i32(0).u16(0);
        Payload header;
        header.u32(model::make_ctrl_id("tbl "));
        header.b.insert(header.b.end(), common.b.begin(), common.b.end());
        st.record(CTRL_HEADER, 1, header.b);
        Payload table;
        // After 2 rows, 3 columns, cell spacing and inner margins comes one cell count per row,
        // here 3 and 3, then border fill 2. A third row needs another count here, besides the new
        // row number and height.
        table.u32(0x00000006).u16(2).u16(3).i16(0).i16(510).i16(510).i16(141).i16(141).u16(3).u16(3).u16(2).u16(0);
        st.record(TABLE, 2, table.b);
        const char* cells[2][3] = {{"항목", "수량", "비고"}, {"사과", "3", "국산"}};
        for (uint16_t r = 0; r < 2; ++r) {
            for (uint16_t c = 0; c < 3; ++c) {
                Payload list;
                // The leading 1 is the number of paragraphs in the cell and has to match the
                // single paragraph() call below. The column comes before the row, followed by
                // spans of 1 and the cell size.
                list.u16(1).u16(0).u32(0).u16(c).u16(r).u16(1).u16(1).u32(col_width).u32(1800);
                list.i16(510).i16(510).i16(141).i16(141).u16(2).zeros(13);
                st.record(LIST_HEADER, 2, list.b);
                ParagraphSpec cell;
                cell.units = u16(cells[r][c]);
                // The inner margins of 510 on the left and right come off the cell width: 14173 -
                // 1020 = 13153.
                cell.width = int32_t(col_width) - 1020;
                // Each cell is a paragraph list of its own, so its only paragraph is also its
                // last. It stays at level 2, beside its list header, and its line keeps the
                // default position 0, measured within the cell.
                cell.last_in_list = true;
                paragraph(st, 2, cell, {});
            }
        }
    });
    return s.b;
}

// A PNG of w × h pixels: white with a grey band where the title sits and
// lighter lines where the text runs.
Bytes sample_png(uint32_t w, uint32_t h) {
    // Collects the uncompressed rows first: each is a filter byte followed by 3 bytes per pixel,
    // so 64 × 90 pixels give 90 × (1 + 192) = 17370 bytes.
    Bytes raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t v = 255;
            // For a width of 64 the band covers columns 21 to 41. A 16 × 16 picture gets only this
            // band, in columns 5 to 9, because the other shapes start below its last row.
            if (y >= 12 && y < 16 && x >= w / 3 && x < 2 * w / 3) v = 96;
            // Writing x + 10 < w instead of x < w - 10 keeps the unsigned arithmetic from wrapping
            // when the width is below 10.
            if ((y == 22 || y == 26) && x >= 10 && x + 10 < w) v = 176;
            if (y >= 32 && y < 44 && x >= 10 && x + 10 < w && (y == 32 || y == 38 || y == 43 || x == 10 || x + 11 == w))
                v = 128;
            raw.insert(raw.end(), {v, v, v});
        }
    }
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Appends one PNG chunk. The length counts the data alone, while the checksum covers the four
    // type letters and the data, which is why both are joined in body first. PNG numbers are
    // big-endian, hence the shifts from 24 down to 0.
    auto chunk = [&png](const char* type, const Bytes& data) {
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        for (int i = 3; i >= 0; --i) png.push_back(uint8_t(data.size() >> (8 * i)));
        png.insert(png.end(), body.begin(), body.end());
        const uint32_t crc = platform::zip_crc32(body);
        for (int i = 3; i >= 0; --i) png.push_back(uint8_t(crc >> (8 * i)));
    };
    Bytes ihdr;
    for (uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i) ihdr.push_back(uint8_t(v >> (8 * i)));
    // 8 bits per channel and colour type 2, RGB without alpha, which is what the three bytes per
    // pixel above rely on.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    // PNG requires the zlib wrapper around the deflated data, unlike the document streams, which
    // compress() writes raw.
    chunk("IDAT", base::deflate(raw, base::InflateFormat::Zlib));
    chunk("IEND", {});
    return png;
}

// Fills a fixed block of 256 bytes in which whatever is not set stays zero. The signature takes
// the first 17 bytes, the version starts at 32 and the flags at 36.
Bytes file_header() {
    Bytes h(256, 0);
    const std::string_view sig = "HWP Document File";
    std::copy(sig.begin(), sig.end(), h.begin());
    const uint32_t version = 0x05000500;
    for (int i = 0; i < 4; ++i) h[32 + i] = uint8_t(version >> (8 * i));
    // This flag has to agree with build_sample_hwp5, which deflates DocInfo and the section;
    // without it a reader would take the deflated bytes for records.
    h[36] = 1;  // compressed
    return h;
}

Bytes compress(const Bytes& plain) { return base::deflate(plain, base::InflateFormat::Raw); }

// ---- The HWPX twin ------------------------------------------------------------

constexpr std::string_view kNamespaces =
    R"(xmlns:ha="http://www.hancom.co.kr/hwpml/2011/app" xmlns:hp="http://www.hancom.co.kr/hwpml/2011/paragraph" )"
    R"(xmlns:hs="http://www.hancom.co.kr/hwpml/2011/section" xmlns:hc="http://www.hancom.co.kr/hwpml/2011/core" )"
    R"(xmlns:hh="http://www.hancom.co.kr/hwpml/2011/head" xmlns:hpf="http://www.hancom.co.kr/schema/2011/hpf" )"
    R"(xmlns:opf="http://www.idpf.org/2007/opf/")";

constexpr std::string_view kXmlDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)";

// Gives all seven languages the same value by using the second argument seven times, the
// counterpart of the seven-entry arrays in the binary character shapes.
std::string per_language(std::string_view element, std::string_view value) {
    return fmt::format(R"(<hh:{0} hangul="{1}" latin="{1}" hanja="{1}" japanese="{1}" other="{1}" symbol="{1}" user="{1}"/>)",
                       element, value);
}

// Holds the same tables as doc_info_stream, but with explicit ids. The itemCnt values are typed
// in, so a loop that is extended needs its count raised too.
std::string header_xml() {
    std::string x{kXmlDecl};
    x += fmt::format(R"(<hh:head {} version="1.4" secCnt="1">)", kNamespaces);
    x += R"(<hh:beginNum page="1" footnote="1" endnote="1" pic="1" tbl="1" equation="1"/><hh:refList>)";
    x += R"(<hh:fontfaces itemCnt="7">)";
    for (std::string_view lang : {"HANGUL", "LATIN", "HANJA", "JAPANESE", "OTHER", "SYMBOL", "USER"})
        x += fmt::format(R"(<hh:fontface lang="{}" fontCnt="1"><hh:font id="0" face="함초롬바탕" type="TTF" )"
                         R"(isEmbedded="0"/></hh:fontface>)",
                         lang);
    x += R"(</hh:fontfaces><hh:borderFills itemCnt="2">)";
    // Border fill ids run from 1, unlike the character and paragraph ids below, which run from 0.
    // This keeps number 2 the solid one in both formats.
    for (int k = 1; k <= 2; ++k) {
        const char* line = k == 1 ? "NONE" : "SOLID";
        x += fmt::format(R"(<hh:borderFill id="{}" threeD="0" shadow="0" centerLine="NONE" breakCellSeparateLine="0">)"
                         R"(<hh:slash type="NONE" Crooked="0" isCounter="0"/><hh:backSlash type="NONE" Crooked="0" isCounter="0"/>)",
                         k);
        for (std::string_view side : {"leftBorder", "rightBorder", "topBorder", "bottomBorder"})
            x += fmt::format(R"(<hh:{} type="{}" width="0.12 mm" color="#000000"/>)", side, line);
        x += R"(<hh:diagonal type="NONE" width="0.12 mm" color="#000000"/></hh:borderFill>)";
    }
    x += R"(</hh:borderFills><hh:charProperties itemCnt="2">)";
    for (int k = 0; k < 2; ++k) {
        x += fmt::format(R"(<hh:charPr id="{}" height="{}" textColor="#000000" shadeColor="none" useFontSpace="0" )"
                         R"(useKerning="0" symMark="NONE" borderFillIDRef="0">)",
                         k, k == 0 ? 1000 : 1600);
        x += per_language("fontRef", "0") + per_language("ratio", "100") + per_language("spacing", "0") +
             per_language("relSz", "100") + per_language("offset", "0");
        if (k == 1) x += "<hh:bold/>";
        x += R"(<hh:underline type="NONE" shape="SOLID" color="#000000"/><hh:strikeout shape="NONE" color="#000000"/>)"
             R"(<hh:outline type="NONE"/><hh:shadow type="NONE" color="#B2B2B2" offsetX="10" offsetY="10"/></hh:charPr>)";
    }
    x += R"(</hh:charProperties><hh:tabProperties itemCnt="1"><hh:tabPr id="0" autoTabLeft="0" autoTabRight="0"/>)"
         R"(</hh:tabProperties><hh:paraProperties itemCnt="2">)";
    for (int k = 0; k < 2; ++k) {
        x += fmt::format(R"(<hh:paraPr id="{}" tabPrIDRef="0" condense="0" fontLineHeight="0" snapToGrid="0" )"
                         R"(suppressLineNumbers="0" checked="0"><hh:align horizontal="{}" vertical="BASELINE"/>)"
                         R"(<hh:heading type="NONE" idRef="0" level="0"/>)"
                         R"(<hh:margin left="0" right="0" indent="0" prev="0" next="{}"/>)"
                         R"(<hh:lineSpacing type="PERCENT" value="160" unit="HWPUNIT"/>)"
                         R"(<hh:border borderFillIDRef="0" offsetLeft="0" offsetRight="0" offsetTop="0" offsetBottom="0" )"
                         R"(connect="0" ignoreMargin="0"/></hh:paraPr>)",
                         k, k == 0 ? "JUSTIFY" : "CENTER", k == 0 ? 0 : 1200);
    }
    x += R"(</hh:paraProperties><hh:styles itemCnt="1"><hh:style id="0" type="PARA" name="바탕글" engName="Normal" )"
         R"(paraPrIDRef="0" charPrIDRef="0" nextStyleIDRef="0" langID="1042" lockForm="0"/></hh:styles>)";
    x += R"(</hh:refList></hh:head>)";
    return x;
}

// Describes one line with the same ratios and flags as paragraph(): a height of 1000 gives a
// baseline of 850 and a spacing of 600, and 1600 gives 1360 and 960. Multiplying before dividing
// matters, because 85 / 100 in integers would be 0. The flags value 393216 is 0x60000.
std::string lineseg(int32_t vpos, int32_t height, int32_t width) {
    return fmt::format(R"(<hp:linesegarray><hp:lineseg textpos="0" vertpos="{}" vertsize="{}" textheight="{}" )"
                       R"(baseline="{}" spacing="{}" horzpos="0" horzsize="{}" flags="393216"/></hp:linesegarray>)",
                       vpos, height, height, height * 85 / 100, height * 60 / 100, width);
}

// The text goes into the markup as it stands, so callers have to pass text that needs no XML
// escaping. The line description follows the run inside the paragraph.
std::string text_paragraph(int id, int para_pr, int char_pr, std::string_view text, int32_t vpos, int32_t height,
                           int32_t width) {
    return fmt::format(R"(<hp:p id="{}" paraPrIDRef="{}" styleIDRef="0" pageBreak="0" columnBreak="0" merged="0">)"
                       R"(<hp:run charPrIDRef="{}"><hp:t>{}</hp:t></hp:run>{}</hp:p>)",
                       id, para_pr, char_pr, text, lineseg(vpos, height, width));
}

// The click-here fields of the form fixture: name and label.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kFieldFormFields = {{
    {"mbizNm", "사업명"},
    {"newCtnuTxt", "신규/계속"},
    {"chargerNm", "담당자"},
    {"telno", "전화번호"},
    {"sFisYear", "회계연도"},
    {"bizPurps", "사업목적"},
    {"bizPrdTxt", "사업기간"},
    {"insttNm", "기관명"},
}};

// Repeats section_stream element by element, with the same texts, sizes and vertical positions.
// The section definition has to stay in the first run of the first paragraph, ahead of the title
// text.
std::string section_xml() {
    std::string x{kXmlDecl};
    x += fmt::format(R"(<hs:sec {}>)", kNamespaces);
    // The title paragraph carries the section and column definitions.
    x += R"(<hp:p id="0" paraPrIDRef="1" styleIDRef="0" pageBreak="0" columnBreak="0" merged="0"><hp:run charPrIDRef="1">)"
         R"(<hp:secPr id="" textDirection="HORIZONTAL" spaceColumns="1134" tabStop="8000" outlineShapeIDRef="0" )"
         R"(memoShapeIDRef="0" textVerticalWidthHead="0" masterPageCnt="0">)"
         R"(<hp:grid lineGrid="0" charGrid="0" wonggojiFormat="0"/>)"
         R"(<hp:startNum pageStartsOn="BOTH" page="0" pic="0" tbl="0" equation="0"/>)"
         R"(<hp:visibility hideFirstHeader="0" hideFirstFooter="0" hideFirstMasterPage="0" border="SHOW_ALL" )"
         R"(fill="SHOW_ALL" hideFirstPageNum="0" hideFirstEmptyLine="0" showLineNumber="0"/>)"
         R"(<hp:pagePr landscape="WIDELY" width="59528" height="84188" gutterType="LEFT_ONLY">)"
         R"(<hp:margin header="4252" footer="4252" gutter="0" left="8504" right="8504" top="5668" bottom="4252"/>)"
         R"(</hp:pagePr></hp:secPr><hp:ctrl><hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="1" sameSz="1" )"
         R"(sameGap="0"/></hp:ctrl><hp:t>표본 문서</hp:t></hp:run>)";
    x += lineseg(0, 1600, kTextWidth) + "</hp:p>";
    x += text_paragraph(1, 0, 0, "이 문서는 drel 프로젝트의 코드가 직접 만든 HWP 5 표본입니다.", 2800, 1000, kTextWidth);
    x += text_paragraph(2, 0, 0, "아래 표는 셀 여섯 개로 되어 있습니다.", 4400, 1000, kTextWidth);
    const uint32_t col_width = uint32_t(kTextWidth / 3);
    x += R"(<hp:p id="3" paraPrIDRef="0" styleIDRef="0" pageBreak="0" columnBreak="0" merged="0"><hp:run charPrIDRef="0">)";
    x += fmt::format(R"(<hp:tbl id="1" zOrder="0" numberingType="TABLE" textWrap="TOP_AND_BOTTOM" textFlow="BOTH_SIDES" )"
                     R"(lock="0" dropcapstyle="None" pageBreak="CELL" repeatHeader="1" rowCnt="2" colCnt="3" )"
                     R"(cellSpacing="0" borderFillIDRef="2" noAdjust="0">)"
                     R"(<hp:sz width="{}" widthRelTo="ABSOLUTE" height="3600" heightRelTo="ABSOLUTE" protect="0"/>)"
                     R"(<hp:pos treatAsChar="1" affectLSpacing="0" flowWithText="1" allowOverlap="0" holdAnchorAndSO="0" )"
                     R"(vertRelTo="PARA" horzRelTo="COLUMN" vertAlign="TOP" horzAlign="LEFT" vertOffset="0" horzOffset="0"/>)"
                     R"(<hp:outMargin left="283" right="283" top="283" bottom="283"/>)"
                     R"(<hp:inMargin left="510" right="510" top="141" bottom="141"/>)",
                     col_width * 3);
    const char* cells[2][3] = {{"항목", "수량", "비고"}, {"사과", "3", "국산"}};
    for (int r = 0; r < 2; ++r) {
        x += "<hp:tr>";
        for (int c = 0; c < 3; ++c) {
            x += R"(<hp:tc name="" header="0" hasMargin="0" protect="0" editable="0" dirty="0" borderFillIDRef="2">)"
                 R"(<hp:subList id="" textDirection="HORIZONTAL" lineWrap="BREAK" vertAlign="TOP" linkListIDRef="0" )"
                 R"(linkListNextIDRef="0" textWidth="0" textHeight="0" hasTextRef="0" hasNumRef="0">)";
            // Cell paragraphs start again at position 0 and use the cell width less both side
            // margins, as in section_stream.
            x += text_paragraph(0, 0, 0, cells[r][c], 0, 1000, int32_t(col_width) - 1020);
            x += fmt::format(R"(</hp:subList><hp:cellAddr colAddr="{}" rowAddr="{}"/><hp:cellSpan colSpan="1" rowSpan="1"/>)"
                             R"(<hp:cellSz width="{}" height="1800"/>)"
                             R"(<hp:cellMargin left="510" right="510" top="141" bottom="141"/></hp:tc>)",
                             c, r, col_width);
        }
        x += "</hp:tr>";
    }
    // The line description comes after the run that holds the table, and its height of 3800 is the
    // two rows plus 200.
    x += "</hp:tbl><hp:t/></hp:run>" + lineseg(6000, 3800, kTextWidth) + "</hp:p></hs:sec>";
    return x;
}

// A one-section package around `section` with the sample's header, picture
// item and preview.
std::vector<uint8_t> sample_package(const std::string& section) {
    platform::ZipWriter z;
    // The type entry goes in first and uncompressed, so that the format can be recognised from the
    // first bytes of the package.
    z.add("mimetype", std::string_view("application/hwp+zip"), platform::ZipMethod::Stored);
    z.add("version.xml", std::string(kXmlDecl) +
                             R"(<hv:HCFVersion xmlns:hv="http://www.hancom.co.kr/hwpml/2011/version" tagetApplication="WORDPROCESSOR" )"
                             R"(major="5" minor="0" micro="5" buildNumber="0" os="1" xmlVersion="1.4" application="drel" appVersion="0.7.2"/>)");
    z.add("Contents/header.xml", header_xml());
    z.add("BinData/image1.png", sample_png(16, 16));
    z.add("Contents/section0.xml", section);
    z.add("Preview/PrvText.txt", std::string_view("<표본 문서>\r\n이 문서는 drel 프로젝트의 코드가 직접 만든 HWP 5 표본입니다.\r\n"));
    z.add("settings.xml", std::string(kXmlDecl) + R"(<ha:HWPApplicationSetting xmlns:ha="http://www.hancom.co.kr/hwpml/2011/app"/>)");
    z.add("Preview/PrvImage.png", sample_png(64, 90));
    z.add("META-INF/container.xml",
          std::string(kXmlDecl) +
              R"(<ocf:container xmlns:ocf="urn:oasis:names:tc:opendocument:xmlns:container" )"
              R"(xmlns:hpf="http://www.hancom.co.kr/schema/2011/hpf"><ocf:rootfiles>)"
              R"(<ocf:rootfile full-path="Contents/content.hpf" media-type="application/hwpml-package+xml"/>)"
              R"(</ocf:rootfiles></ocf:container>)");
    // The manifest paths have to match the entry names added above, and container.xml has to name
    // this entry. The spine lists the header before the section, whose ids refer to it.
    z.add("Contents/content.hpf",
          std::string(kXmlDecl) + fmt::format(R"(<opf:package {} version="" unique-identifier="" id="">)", kNamespaces) +
              R"(<opf:metadata><opf:title>표본 문서</opf:title><opf:language>ko</opf:language></opf:metadata>)"
              R"(<opf:manifest><opf:item id="header" href="Contents/header.xml" media-type="application/xml"/>)"
              R"(<opf:item id="image1" href="BinData/image1.png" media-type="image/png" isEmbeded="1"/>)"
              R"(<opf:item id="section0" href="Contents/section0.xml" media-type="application/xml"/>)"
              R"(<opf:item id="settings" href="settings.xml" media-type="application/xml"/></opf:manifest>)"
              R"(<opf:spine><opf:itemref idref="header" linear="yes"/><opf:itemref idref="section0" linear="yes"/>)"
              R"(</opf:spine></opf:package>)");
    // If the archive cannot be finished, the result is an empty vector, so callers can tell
    // failure by its size.
    auto bytes = z.finish();
    return bytes ? std::move(*bytes) : std::vector<uint8_t>{};
}

// A form: one paragraph per field, a label and an editable click-here field
// holding its current value.
std::string field_form_section_xml() {
    // Uses the same page and title styles as section_xml and the same header, so its paragraph and
    // character ids refer to the tables written by header_xml.
    std::string x{kXmlDecl};
    x += fmt::format(R"(<hs:sec {}>)", kNamespaces);
    x += R"(<hp:p id="0" paraPrIDRef="1" styleIDRef="0" pageBreak="0" columnBreak="0" merged="0"><hp:run charPrIDRef="1">)"
         R"(<hp:secPr id="" textDirection="HORIZONTAL" spaceColumns="1134" tabStop="8000" outlineShapeIDRef="0" )"
         R"(memoShapeIDRef="0" textVerticalWidthHead="0" masterPageCnt="0">)"
         R"(<hp:pagePr landscape="WIDELY" width="59528" height="84188" gutterType="LEFT_ONLY">)"
         R"(<hp:margin header="4252" footer="4252" gutter="0" left="8504" right="8504" top="5668" bottom="4252"/>)"
         R"(</hp:pagePr></hp:secPr><hp:t>사업 신청서</hp:t></hp:run>)";
    x += lineseg(0, 1600, kTextWidth) + "</hp:p>";
    for (size_t i = 0; i < kFieldFormFields.size(); ++i) {
        const auto& [name, label] = kFieldFormFields[i];
        // Numbering starts at 1 because the title paragraph has id 0.
        const int id = int(i) + 1;
        // The first field gets id 101 and field id 201, and its end mark repeats both so that the
        // pair can be matched. The command gives the label's length in UTF-16 units, 3 for the
        // first label, although it takes 9 bytes in UTF-8. The line position 1600 × id + 1200
        // gives 2800 for the first field and 14000 for the eighth.
        x += fmt::format(R"(<hp:p id="{}" paraPrIDRef="0" styleIDRef="0" pageBreak="0" columnBreak="0" merged="0">)"
                         R"(<hp:run charPrIDRef="0"><hp:t>{}: </hp:t><hp:ctrl><hp:fieldBegin id="{}" )"
                         R"(type="CLICK_HERE" name="{}" editable="1" dirty="0" zorder="-1" fieldid="{}">)"
                         R"(<hp:parameters cnt="1" name=""><hp:stringParam name="Command">)"
                         R"(Clickhere:set:0:Direction:wstring:{}:{} </hp:stringParam></hp:parameters>)"
                         R"(</hp:fieldBegin></hp:ctrl><hp:t>({})</hp:t><hp:ctrl><hp:fieldEnd beginIDRef="{}" )"
                         R"(fieldid="{}"/></hp:ctrl></hp:run>{}</hp:p>)",
                         id, label, 100 + id, name, 200 + id, base::utf16_length(label), label, label, 100 + id, 200 + id,
                         lineseg(1600 * id + 1200, 1000, kTextWidth));
    }
    x += "</hs:sec>";
    return x;
}

}  // namespace

std::vector<uint8_t> build_sample_hwpx() { return sample_package(section_xml()); }

std::vector<uint8_t> build_field_form_hwpx() { return sample_package(field_form_section_xml()); }

// Deflates the streams that the header flag and the picture's own record declare as compressed, so
// the embedded PNG is deflated a second time. The file header and the two previews go in as they
// are. The name BIN0001.png has to fit the number 1 and the extension in the BIN_DATA record.
std::vector<uint8_t> build_sample_hwp5() {
    platform::CfbWriter w;
    (void)w.add_stream("/FileHeader", file_header());
    (void)w.add_stream("/DocInfo", compress(doc_info_stream()));
    (void)w.add_stream("/BodyText/Section0", compress(section_stream()));
    (void)w.add_stream("/BinData/BIN0001.png", compress(sample_png(16, 16)));
    (void)w.add_stream("/PrvImage", sample_png(64, 90));
    (void)w.add_stream("/PrvText", base::utf8_to_utf16le("<표본 문서>\r\n이 문서는 drel 프로젝트의 코드가 직접 만든 HWP 5 표본입니다.\r\n"));
    return w.finish();
}

}  // namespace drel::cli
