// HWP 3 objects in text: the grid of a box from its cell edges, cell border
// fills, placement, and whole boxes, pictures, lines, notes, headers, number
// codes and fields read from fixture documents.
#include "parser/hwp3/boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/paragraph.h"
#include "parser/hwp3/hwp3.h"
#include "parser/hwp3/hwp3_fixture.h"
#include "parser/hwp3/hwp3_objects_fixture.h"

namespace drel::hwp3 {
namespace {

using fixture::Bytes;
using fixture::Para;
using fixture::put_at16;

using fixture::box_code;
using fixture::box_record;
using fixture::BoxFields;
using fixture::cell;
using fixture::cells;
using fixture::CellFields;

// Puts the codes under test at the start of a paragraph that ends in "Z", with a second paragraph
// behind it. Both act as sentinels: if the parser takes too many or too few bytes for an object,
// "Z" or "next" no longer reads correctly.
model::HwpDocument read_body(const fixture::Text& text) {
    fixture::Para p;
    p.text = text;
    p.text.ascii("Z").end();
    fixture::Doc d;
    d.body = fixture::list({p, fixture::text_para("next")});
    auto doc = parse_hwp3(fixture::file(d));
    EXPECT_TRUE(doc) << (doc ? "" : model::to_string(doc.error()));
    if (doc) {
        EXPECT_EQ(doc->sections[0].paragraphs.back().text, "next");
    }
    return doc ? std::move(*doc) : model::HwpDocument{};
}

// Returns a reference into the document, so the caller has to keep that document in a variable.
// The count check does not stop the test, hence the static Unknown control: with no controls there
// is still a valid object to refer to, and the caller's own type check then fails.
const model::Control& only_control(const model::HwpDocument& doc) {
    const auto& ctls = doc.sections.at(0).paragraphs.at(0).controls;
    EXPECT_EQ(ctls.size(), 1u);
    static const model::Control none = model::Control::make<model::ControlKind::Unknown>(model::UnknownControl{});
    return ctls.empty() ? none : ctls.front();
}

// ---- Grid ----------------------------------------------------------------------

TEST(Hwp3BoxGrid, EdgesWithinTheToleranceShareAColumn) {
    struct Case {
        const char* name;
        std::vector<CellFields> cells;
        uint16_t rows, cols;
        std::vector<std::array<uint16_t, 4>> places;  // col, row, col span, row span
    };
    // Edges are compared in model units, four per file unit. A right edge at 400 and a left edge
    // at 109 * 4 = 436 are 36 apart and become one edge. At 110 * 4 = 440 they stay two, which
    // leaves a narrow column between the cells, so the second cell lands in column 2 of 3. A box
    // without cells still gives a grid of one row and one column.
    const std::vector<Case> cases = {
        {"no cells", {}, 1, 1, {}},
        {"edges 36 apart merge", {{.x = 0, .w = 100}, {.x = 109, .w = 100}}, 1, 2, {{0, 0, 1, 1}, {1, 0, 1, 1}}},
        {"edges 40 apart stay apart", {{.x = 0, .w = 100}, {.x = 110, .w = 100}}, 1, 3, {{0, 0, 1, 1}, {2, 0, 1, 1}}},
        {"merged cell spans two columns",
         {{.x = 0, .y = 0, .w = 200, .h = 100}, {.x = 0, .y = 100, .w = 100}, {.x = 100, .y = 100, .w = 100}},
         2, 2, {{0, 0, 2, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}}},
        {"a tall cell spans two rows", {{.x = 0, .y = 0, .h = 200}, {.x = 100, .y = 0}, {.x = 100, .y = 100}}, 2, 2,
         {{0, 0, 1, 2}, {1, 0, 1, 1}, {1, 1, 1, 1}}},
    };
    for (const auto& c : cases) {
        const Bytes data = cells(c.cells);
        // The cell count goes in separately from the bytes, as a box header stores it apart from
        // its cell records.
        const BoxGrid g = box_grid(data, static_cast<uint16_t>(c.cells.size()));
        EXPECT_EQ(g.rows, c.rows) << c.name;
        EXPECT_EQ(g.cols, c.cols) << c.name;
        // Stops the test before the loop indexes the cells by the expected places.
        ASSERT_EQ(g.cells.size(), c.places.size()) << c.name;
        for (size_t i = 0; i < c.places.size(); ++i) {
            const auto& p = g.cells[i];
            EXPECT_EQ((std::array<uint16_t, 4>{p.col, p.row, p.col_span, p.row_span}), c.places[i]) << c.name << " " << i;
        }
    }
}

// ---- Border fills --------------------------------------------------------------

TEST(Hwp3BoxCells, BorderFillFromKindsShadingAndDiagonal) {
    struct Case {
        const char* name;
        CellFields cell;
        std::optional<uint32_t> fill;  // background colour
        uint16_t attr;
    };
    // Each of the low three colour bits holds one channel at 255; a channel without its bit fades
    // with the ratio, 255 * (100 - 50) / 100 = 127. Colour 5 therefore keeps the outer two
    // channels and dims green, giving 0xFF7FFF. A ratio of 0 or above 100 means no fill. For
    // diagonals, bit 1 gives 0x40 and bit 2 gives 0x08, so 7 sets both and 4 sets neither.
    const std::vector<Case> cases = {
        {"no shading", {.ratio = 0}, std::nullopt, 0},
        {"ratio above 100", {.ratio = 101}, std::nullopt, 0},
        {"ratio 100, colour 0: black", {.ratio = 100}, 0x000000u, 0},
        {"ratio 50: gray 127", {.ratio = 50}, 0x7F7F7Fu, 0},
        {"colour 5 (blue and red bits)", {.colour = 5, .ratio = 50}, 0xFF7FFFu, 0},
        {"colour 9 acts as 7", {.colour = 9, .ratio = 100}, 0xFFFFFFu, 0},
        {"diagonal 1: backslash", {.diagonal = 1}, std::nullopt, 0x40},
        {"diagonal 2: slash", {.diagonal = 2}, std::nullopt, 0x08},
        {"diagonal 7: both", {.diagonal = 7}, std::nullopt, 0x48},
        {"diagonal 4: none", {.diagonal = 4}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const auto f = cell_border_fill(cell(c.cell));
        if (c.fill) {
            ASSERT_TRUE(f.fill.solid) << c.name;
            EXPECT_EQ(f.fill.fill_type, model::FillType::Solid) << c.name;
            EXPECT_EQ(f.fill.solid->background_color, *c.fill) << c.name;
        } else {
            EXPECT_EQ(f.fill.fill_type, model::FillType::None) << c.name;
        }
        EXPECT_EQ(f.attr, c.attr) << c.name;
        // The diagonal line has a type only when one of the direction bits is set.
        EXPECT_EQ(f.diagonal.line_type, c.attr ? 1 : 0) << c.name;
    }
    // Kinds 1 and 2 share line type 1 and differ only in width, 0 against 6, so both arrays are
    // needed to tell the four kinds apart.
    const auto f = cell_border_fill(cell({.borders = {1, 2, 3, 4}}));
    EXPECT_EQ((std::array<uint8_t, 4>{f.borders[0].line_type, f.borders[1].line_type, f.borders[2].line_type,
                                      f.borders[3].line_type}),
              (std::array<uint8_t, 4>{1, 1, 3, 8}));
    EXPECT_EQ((std::array<uint8_t, 4>{f.borders[0].width, f.borders[1].width, f.borders[2].width, f.borders[3].width}),
              (std::array<uint8_t, 4>{0, 6, 0, 6}));
    // A kind past 4 draws no line.
    EXPECT_EQ(cell_border_fill(cell({.borders = {0, 5, 9, 0}})).borders[1].line_type, 0);
}

// ---- Placement -----------------------------------------------------------------

TEST(Hwp3BoxPlacement, AnchorWrapAlignmentAndPropertyWord) {
    struct Case {
        const char* name;
        BoxFields box;
        bool as_char;
        model::VertRelTo vert;
        model::HorzRelTo horz;
        model::TextWrap wrap;
        model::HorzAlign halign;
        model::VertAlign valign;
        int32_t hoff, voff;
        uint32_t bits;
    };
    // Absolute width (4 << 15) and height (2 << 18) in every word.
    constexpr uint32_t kSize = 4u << 15 | 2u << 18;
    // Offsets of -2 and -3 are not distances but alignments: right or bottom, and centre. The
    // offset itself then becomes 0, while an ordinary 10 becomes 40. The property word repeats the
    // placement: bit 0 for a character, the vertical reference from bit 3 and its alignment from
    // bit 5, the horizontal pair from bits 8 and 10, the wrap from bit 21. Wrap 9 is outside the
    // known values and acts as square, whose bits are 0.
    const std::vector<Case> cases = {
        {"as a character", {.anchor = 0, .wrap = 0}, true, model::VertRelTo::Paper, model::HorzRelTo::Paper,
         model::TextWrap::TopAndBottom, model::HorzAlign::Left, model::VertAlign::Top, 0, 0, kSize | 1 | 1u << 21},
        {"paragraph, offsets", {.anchor = 1, .wrap = 1, .h_offset = 10, .v_offset = 20}, false, model::VertRelTo::Para,
         model::HorzRelTo::Para, model::TextWrap::BehindText, model::HorzAlign::Left, model::VertAlign::Top, 40, 80,
         kSize | 2u << 3 | 3u << 8 | 2u << 21},
        {"page, right and bottom", {.anchor = 2, .wrap = 2, .h_offset = -2, .v_offset = -2}, false,
         model::VertRelTo::Page, model::HorzRelTo::Page, model::TextWrap::Square, model::HorzAlign::Right,
         model::VertAlign::Bottom, 0, 0, kSize | 1u << 3 | 2u << 5 | 1u << 8 | 2u << 10},
        {"paper, centred", {.anchor = 3, .wrap = 9, .h_offset = -3, .v_offset = -3}, false, model::VertRelTo::Paper,
         model::HorzRelTo::Paper, model::TextWrap::Square, model::HorzAlign::Center, model::VertAlign::Center, 0, 0,
         kSize | 1u << 5 | 1u << 10},
    };
    for (const auto& c : cases) {
        const auto a = box_placement(box_record(c.box, 0));
        EXPECT_EQ(a.treat_as_char, c.as_char) << c.name;
        EXPECT_EQ(a.vert_rel_to, c.vert) << c.name;
        EXPECT_EQ(a.horz_rel_to, c.horz) << c.name;
        EXPECT_EQ(a.text_wrap, c.wrap) << c.name;
        EXPECT_EQ(a.horz_align, c.halign) << c.name;
        EXPECT_EQ(a.vert_align, c.valign) << c.name;
        EXPECT_EQ(a.horizontal_offset, c.hoff) << c.name;
        EXPECT_EQ(a.vertical_offset, c.voff) << c.name;
        // The word is built from the same values as the fields above, so a change to one mapping
        // has to reach both.
        EXPECT_EQ(a.attr, c.bits) << c.name;
        EXPECT_EQ(a.width, 4000u) << c.name;
        EXPECT_EQ(a.height, 2000u) << c.name;
    }
    EXPECT_EQ(caption_side(0), model::CaptionDirection::Bottom);
    EXPECT_EQ(caption_side(1), model::CaptionDirection::Top);
    EXPECT_EQ(caption_side(2), model::CaptionDirection::Left);
    EXPECT_EQ(caption_side(3), model::CaptionDirection::Right);
    // A side outside 0 to 3 falls back to the bottom.
    EXPECT_EQ(caption_side(7), model::CaptionDirection::Bottom);
}

// The vertical offset comes before the horizontal one in the raw bytes. Different values and a
// negative one, -7 * 4 = -28 against 3 * 4 = 12, make a swap or a lost sign show.
TEST(Hwp3BoxPlacement, RawCopyHoldsTheFieldsInHeaderOrder) {
    const auto a = box_placement(box_record({.anchor = 1, .h_offset = 3, .v_offset = -7, .margins = {1, 2, 3, 4}}, 0));
    const auto raw = raw_object_attr(a);
    ASSERT_EQ(raw.size(), 42u);
    // Joins four bytes, lowest first. The top byte is widened to unsigned before the shift,
    // because shifting a promoted int by 24 could reach its sign bit.
    auto u32 = [&](size_t at) { return uint32_t(raw[at]) | raw[at + 1] << 8 | raw[at + 2] << 16 | uint32_t(raw[at + 3]) << 24; };
    EXPECT_EQ(u32(0), a.attr);
    EXPECT_EQ(static_cast<int32_t>(u32(4)), -28);
    EXPECT_EQ(u32(8), 12u);
    EXPECT_EQ(u32(12), 4000u);
    EXPECT_EQ(u32(16), 2000u);
    // The four margins are 16-bit words from byte 24, lowest byte first, each multiplied by four.
    EXPECT_EQ((std::array<uint8_t, 8>{raw[24], raw[25], raw[26], raw[27], raw[28], raw[29], raw[30], raw[31]}),
              (std::array<uint8_t, 8>{4, 0, 8, 0, 12, 0, 16, 0}));
}

// ---- Whole boxes ---------------------------------------------------------------

TEST(Hwp3Boxes, TableWithMergedAndDiagonalCells) {
    const auto doc = read_body(box_code(
        {.kind = 0, .anchor = 1, .caption_width = 300, .caption_side = 1, .padding = {10, 20, 30, 40}},
        {{.x = 0, .y = 0, .w = 200, .h = 100, .valign = 2, .diagonal = 3},
         {.x = 0, .y = 100, .w = 100, .h = 100, .ratio = 100},
         {.x = 100, .y = 100, .w = 100, .h = 100}},
        {{"top"}, {"a", "b"}, {}}, {"cap"}));
    const auto& para = doc.sections[0].paragraphs[0];
    EXPECT_EQ(para.text, "Z");
    // The table adds no character to the text but still takes eight slots, so "Z" is at offset 8.
    EXPECT_EQ(para.char_offsets.to_vector(), std::vector<uint32_t>{8});
    const auto* t = only_control(doc).table();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows, 2);
    EXPECT_EQ(t->cols, 2);
    // Counts the cells that begin in each row, not the columns they cover: the merged cell is one
    // entry in the first row.
    EXPECT_EQ(t->row_sizes, (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(t->padding, (model::Margins16{40, 80, 120, 160}));
    EXPECT_EQ(t->raw_ctrl_data.size(), 42u);
    ASSERT_EQ(t->cells.size(), 3u);
    EXPECT_EQ(t->cells[0].col_span, 2);
    EXPECT_EQ(t->cells[0].vertical_align, model::VertAlign::Bottom);
    EXPECT_EQ(t->cells[0].width, 800u);
    EXPECT_EQ(t->cells[1].paragraphs.size(), 2u);
    // An empty paragraph list stays empty; no blank paragraph is put in its place.
    EXPECT_EQ(t->cells[2].paragraphs.size(), 0u);
    // Position (0, 1) is covered by the merged cell that starts at (0, 0), and the lookup finds
    // that cell.
    EXPECT_EQ(t->cell_at(0, 1), &t->cells[0]);
    EXPECT_EQ(t->cell_at(1, 1), &t->cells[2]);
    const auto& fills = doc.doc_info.border_fills;
    // Border fill ids count from 1, so the index into the list is one less. Diagonal 3 has both
    // direction bits, 0x40 and 0x08.
    EXPECT_EQ(fills.at(t->cells[0].border_fill_id - 1).attr, 0x48);
    EXPECT_EQ(fills.at(t->cells[1].border_fill_id - 1).fill.solid->background_color, 0u);
    EXPECT_NE(t->cells[1].border_fill_id, t->cells[2].border_fill_id);
    ASSERT_TRUE(t->caption);
    EXPECT_EQ(t->caption->direction, model::CaptionDirection::Top);
    EXPECT_EQ(t->caption->width, 1200u);
    ASSERT_EQ(t->caption->paragraphs.size(), 1u);
    EXPECT_EQ(t->caption->paragraphs[0].text, "cap");
}

TEST(Hwp3Boxes, TextBoxEquationAndButton) {
    {
        const auto doc = read_body(box_code({.kind = 1, .padding = {1, 2, 3, 4}},
                                            {{.colour = 1, .valign = 1, .borders = {2, 0, 0, 0}, .ratio = 100}},
                                            {{"inside"}}, {"cap"}));
        // Unlike a table, a text box leaves an object replacement character in the text.
        EXPECT_EQ(doc.sections[0].paragraphs[0].text, "\uFFFCZ");
        const auto* s = only_control(doc).shape();
        ASSERT_TRUE(s);
        const auto* r = s->get_if<model::RectangleShape>();
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->drawing.text_box);
        EXPECT_EQ(r->drawing.text_box->paragraphs.at(0).text, "inside");
        EXPECT_EQ(r->drawing.text_box->margins, (model::Margins16{4, 8, 12, 16}));
        EXPECT_EQ(r->drawing.text_box->vert_align, model::VertAlign::Center);
        // Colour 1 sets the lowest colour bit, which belongs to the highest byte of the stored
        // colour.
        EXPECT_EQ(r->drawing.fill.solid->background_color, 0xFF0000u);
        // The box has one line style for all sides; the width of 6 is that of border kind 2, given
        // here for the first border only.
        EXPECT_EQ(r->drawing.line.width, 6);
        ASSERT_TRUE(r->drawing.caption);
        EXPECT_EQ(r->drawing.caption->paragraphs.at(0).text, "cap");
    }
    {
        // The paragraphs of the box's text become the lines of the script, joined by a newline,
        // with the spaces at its outer ends removed. The box asks for a page anchor so that the
        // checks below can tell its placement from the equation's.
        const auto doc = read_body(box_code({.kind = 2, .anchor = 2, .size_value = 1234}, {{}}, {{"  a over b", "c  "}}));
        const auto* e = only_control(doc).get_if<model::ControlKind::Equation>();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->script, "a over b\nc");
        EXPECT_EQ(e->font_size, 1234u);
        EXPECT_FALSE(e->common.treat_as_char) << "not the box's placement";
        EXPECT_EQ(e->common.vert_rel_to, model::VertRelTo::Paper);
    }
    {
        // With no cells and no text there is still an equation control, so the object is not lost;
        // only its script is empty.
        const auto doc = read_body(box_code({.kind = 2}, {}, {}));
        const auto* e = only_control(doc).get_if<model::ControlKind::Equation>();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->script, "");
    }
    {
        // The trimmed cell text serves as both name and caption, and the cell's shading gives the
        // button its colour: colour 2 at ratio 100 is pure green.
        const auto doc = read_body(box_code({.kind = 3}, {{.colour = 2, .ratio = 100}}, {{" OK "}}));
        const auto* b = only_control(doc).get_if<model::ControlKind::FormObject>();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->form_type, model::FormType::PushButton);
        EXPECT_EQ(b->name, "OK");
        EXPECT_EQ(b->caption, "OK");
        EXPECT_EQ(b->back_color, 0x00FF00u);
    }
}

TEST(Hwp3Boxes, LargestBoxSharesItsBorderFills) {
    // 65,535 cells in one row: one border fill per cell would give the last
    // one id 65,536, which does not fit the 16-bit id.
    constexpr uint16_t kCells = 0xFFFF;
    std::vector<CellFields> cs(kCells);
    // The counter has the same 16-bit type as the limit. The loop ends when it reaches 65,535; a
    // limit that included that value would wrap to 0 and never end.
    for (uint16_t i = 0; i < kCells; ++i) cs[i] = {.x = static_cast<uint16_t>(i), .w = 1};
    const auto doc = read_body(box_code({}, cs, {}));
    const auto* t = only_control(doc).table();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->cells.size(), kCells);
    EXPECT_NE(t->cells.back().border_fill_id, 0);
    // The cells look alike, so first and last have to refer to the same fill. The id must also not
    // be 0, since ids start at 1.
    EXPECT_EQ(t->cells.back().border_fill_id, t->cells.front().border_fill_id);
    EXPECT_LT(doc.doc_info.border_fills.size(), 10u);
    EXPECT_EQ(t->row_sizes, std::vector<uint16_t>{kCells});
}

// ---- Pictures, lines and inline codes -------------------------------------------

Bytes picture_record(uint8_t kind, const std::string& name, uint8_t anchor = 0, uint8_t wrap = 0) {
    return fixture::picture_record({.kind = kind, .name = name, .anchor = anchor, .wrap = wrap});
}

TEST(Hwp3Objects, PicturesShareIdsByNameAndKeepTheirCaption) {
    fixture::Text text;
    // Ids follow the first use of each name: "a.png" gets 1, "b.png" gets 2, and the repeated
    // "a.png" gets 1 again. An empty name refers to no data and gets 0.
    for (const char* name : {"a.png", "b.png", "a.png", ""}) {
        Bytes data = picture_record(0, name, 1, 5);
        fixture::put(data, fixture::list({fixture::text_para("cap")}));
        text.generic(11, 0, data);
    }
    const auto doc = read_body(text);
    const auto& ctls = doc.sections[0].paragraphs[0].controls;
    ASSERT_EQ(ctls.size(), 4u);
    std::vector<uint16_t> ids;
    // 0xFFFF stands for a control that is not a picture, so it cannot be mistaken for the 0 of an
    // unnamed one.
    for (const auto& c : ctls) ids.push_back(c.picture() ? c.picture()->bin_data_id : 0xFFFF);
    EXPECT_EQ(ids, (std::vector<uint16_t>{1, 2, 1, 0}));
    const auto* pic = ctls[0].picture();
    EXPECT_EQ(pic->common.vert_rel_to, model::VertRelTo::Para);
    // Wrap 5 is outside the known values and acts as square when the picture is anchored to its
    // paragraph.
    EXPECT_EQ(pic->common.text_wrap, model::TextWrap::Square);
    EXPECT_EQ(pic->common.width, 400u);
    EXPECT_EQ(pic->inner_margins[0], 20);
    ASSERT_TRUE(pic->caption);
    EXPECT_EQ(pic->caption->direction, model::CaptionDirection::Top);
    EXPECT_EQ(pic->caption->width, 120u);
    EXPECT_EQ(pic->caption->paragraphs.at(0).text, "cap");

    // For a picture set as a character the wrap value plays no part: 7 gives top and bottom, not
    // the square that an unknown value gives elsewhere.
    const auto a = picture_placement(picture_record(0, "", 0, 7));
    EXPECT_TRUE(a.treat_as_char);
    EXPECT_EQ(a.vert_rel_to, model::VertRelTo::Para) << "unlike a box";
    EXPECT_EQ(a.text_wrap, model::TextWrap::TopAndBottom);
    // Wrap 1 puts a picture in front of the text, while the same value puts a box behind it, so
    // the two mappings cannot be shared.
    EXPECT_EQ(picture_placement(picture_record(0, "", 3, 1)).text_wrap, model::TextWrap::InFrontOfText);
}

TEST(Hwp3Objects, LineGetsItsPointsAndGrayFill) {
    struct Case {
        uint16_t shade;
        std::optional<uint32_t> fill;
    };
    // A shade of 50 gives 0x80 per channel, one more than the 0x7F of a cell at ratio 50: the two
    // rounding rules differ. Shade 0 and values above 100 leave the line without a fill.
    for (const Case& c : {Case{0, std::nullopt}, Case{50, 0x808080u}, Case{100, 0u}, Case{101, std::nullopt}}) {
        Bytes rec(84, 0);
        // The same anchor byte as in boxes and pictures: 2 is the page.
        rec[8] = 2;
        // The words from byte 70 are start x and y, end x and y, width, shade and attributes.
        // Coordinates and width are multiplied by four, so -3 becomes -12, while the attribute
        // word is copied as it is.
        put_at16(rec, 70, 1);
        put_at16(rec, 72, 2);
        put_at16(rec, 74, static_cast<uint16_t>(-3));
        put_at16(rec, 76, 4);
        put_at16(rec, 78, 5);
        put_at16(rec, 80, c.shade);
        put_at16(rec, 82, 7);
        const auto doc = read_body(fixture::Text{}.generic(14, 0, rec));
        const auto* s = only_control(doc).shape();
        ASSERT_TRUE(s);
        const auto* line = s->get_if<model::LineShape>();
        ASSERT_TRUE(line);
        EXPECT_EQ(line->common.vert_rel_to, model::VertRelTo::Page);
        EXPECT_EQ(line->start, (model::Point{4, 8}));
        EXPECT_EQ(line->end, (model::Point{-12, 16}));
        EXPECT_EQ(line->drawing.line.width, 20);
        EXPECT_EQ(line->drawing.line.attr, 7u);
        if (c.fill) {
            ASSERT_TRUE(line->drawing.fill.solid) << c.shade;
            EXPECT_EQ(line->drawing.fill.solid->background_color, *c.fill) << c.shade;
        } else {
            EXPECT_EQ(line->drawing.fill.fill_type, model::FillType::None) << c.shade;
        }
    }
}

Bytes words(std::initializer_list<uint16_t> v, size_t size) {
    Bytes b;
    for (uint16_t w : v) fixture::put16(b, w);
    // Fills the rest of the record with zeros. The size has to cover the listed words, as a
    // smaller one would cut them off.
    b.resize(size, 0);
    return b;
}

TEST(Hwp3Objects, NumberCodes) {
    struct PosCase {
        uint16_t b;
        uint8_t position;
        char32_t dash;
    };
    // The second word carries position and dashes together: 1 and 2 are positions without dashes,
    // 3 to 5 are positions with them. A value past 5 gives position 0 and no dash.
    for (const auto& c : {PosCase{1, 2, 0}, PosCase{2, 3, 0}, PosCase{3, 0, U'-'}, PosCase{4, 2, U'-'},
                          PosCase{5, 3, U'-'}, PosCase{6, 0, 0}}) {
        const auto doc = read_body(fixture::Text{}.special(20, words({9, c.b}, 6), 4));
        const auto* pos = only_control(doc).page_number_pos();
        ASSERT_TRUE(pos);
        EXPECT_EQ(pos->format, 9) << c.b;
        EXPECT_EQ(pos->position, c.position) << c.b;
        EXPECT_EQ(pos->dash_char, c.dash) << c.b;
    }
    {
        // The four low bits hide header, footer, page number and border. The master page and fill
        // have no bit among them and stay visible.
        const auto doc = read_body(fixture::Text{}.special(21, words({1, 0x0F}, 6), 4));
        const auto* h = only_control(doc).get_if<model::ControlKind::PageHide>();
        ASSERT_TRUE(h);
        EXPECT_TRUE(h->hide_header && h->hide_footer && h->hide_page_number && h->hide_border);
        EXPECT_FALSE(h->hide_master_page || h->hide_fill);
    }
    {
        const auto doc = read_body(fixture::Text{}.special(18, words({2, 7}, 6), 4));
        const auto* n = only_control(doc).auto_number();
        ASSERT_TRUE(n);
        EXPECT_EQ(n->number_type, model::NumberType::Endnote);
        EXPECT_EQ(n->stored_number, 7);
    }
    {
        // Type 9 is read as a page number, and the 12 is the value to count on from. The code
        // before it, 18, only stores the number it shows.
        const auto doc = read_body(fixture::Text{}.special(19, words({9, 12}, 6), 4));
        const auto* n = only_control(doc).new_number();
        ASSERT_TRUE(n);
        EXPECT_EQ(n->number_type, model::NumberType::Page);
        EXPECT_EQ(n->number, 12);
    }
}

std::vector<std::string> field_commands(const model::HwpDocument& doc) {
    std::vector<std::string> out;
    // Controls of other kinds are passed over, so a wrong kind shows as a missing command.
    for (const auto& c : doc.sections[0].paragraphs[0].controls)
        if (const auto* f = c.get_if<model::ControlKind::Field>()) out.push_back(f->command);
    return out;
}

TEST(Hwp3Objects, FieldCommands) {
    Bytes bookmark(34, 0);
    bookmark[0] = 'm';
    // The bookmark's name fills the first 32 bytes, and its type follows.
    bookmark[32] = 3;
    Bytes merge = words({0}, 22);
    merge[2] = 'n';
    Bytes index(244, 0);
    index[0] = 'a';
    // Two texts of 120 bytes each, the second starting where the first one's space ends.
    index[120] = 'b';
    Bytes outline = words({2}, 62);
    outline[2] = 1;
    outline[3] = 3;
    Bytes ref(50, 0);
    ref[0] = 1;
    ref[1] = 't';
    put_at16(ref, 38, 42);
    // The content length is 2, so only "xy" is taken from byte 46 on. The "z" after it shows that
    // the length ends the content, not a zero byte.
    put_at16(ref, 40, 2);
    ref[46] = 'x';
    ref[47] = 'y';
    ref[48] = 'z';
    // Copied after the record is filled. Only byte 0 differs, so this case shows that the byte
    // alone decides whether the reference number and the content are written.
    Bytes target_only = ref;
    target_only[0] = 0;
    struct Case {
        const char* name;
        fixture::Text text;
        std::vector<std::string> commands;
    };
    // For the special codes the last argument is the length in 16-bit slots, the code's own two
    // bytes included: 22 + 2 bytes make 12, and 244 + 2 make 123.
    const std::vector<Case> cases = {
        {"bookmark", fixture::Text{}.generic(6, 0, bookmark), {"Bookmark:m:type=3"}},
        {"mail merge", fixture::Text{}.special(22, merge, 12), {"n"}},
        {"index mark", fixture::Text{}.special(26, index, 123), {"IndexMark:a:b"}},
        {"outline", fixture::Text{}.special(28, outline, 32), {"Outline:kind=2:shape=1:level=3"}},
        {"cross reference", fixture::Text{}.generic(29, 50, ref), {"Ref:42,Target:t,Content:xy"}},
        {"cross reference to a target", fixture::Text{}.generic(29, 50, target_only), {"Target:t"}},
        {"cross reference without data", fixture::Text{}.generic(29, 0), {"Target:"}},
    };
    for (const auto& c : cases) {
        const auto doc = read_body(c.text);
        EXPECT_EQ(field_commands(doc), c.commands) << c.name;
        EXPECT_EQ(doc.sections[0].paragraphs[0].text, "\uFFFCZ") << c.name;
    }
}

TEST(Hwp3Objects, LongCrossReferenceIsSkippedNotReadAsText) {
    // 1,000,000 bytes of data: skipped whole, the field built from none.
    const auto doc = read_body(fixture::Text{}.generic(29, 1'000'000, Bytes(1'000'000, 'A')));
    // Any use of the data would show: as field data it would put letters "A" after "Target:", and
    // as text it would put them before "Z".
    EXPECT_EQ(field_commands(doc), std::vector<std::string>{"Target:"});
    EXPECT_EQ(doc.sections[0].paragraphs[0].text, "\uFFFCZ");
}

TEST(Hwp3Objects, HeadersFootersAndNotesKeepTheirLists) {
    Bytes footer(10, 0);
    // Byte 8 chooses the footer over the header, and byte 9 the pages it applies to, where 2 means
    // odd pages.
    footer[8] = 1;
    footer[9] = 2;
    fixture::put(footer, fixture::list({fixture::text_para("f")}));
    // All 14 bytes are zero, which makes the note a footnote.
    Bytes note(14, 0);
    fixture::put(note, fixture::list({fixture::text_para("n1"), fixture::text_para("n2")}));
    const auto doc = read_body(fixture::Text{}.generic(16, 0, footer).generic(17, 0, note));
    const auto& para = doc.sections[0].paragraphs[0];
    EXPECT_EQ(para.text, "Z");
    ASSERT_EQ(para.controls.size(), 2u);
    const auto* f = para.controls[0].get_if<model::ControlKind::Footer>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->apply, model::HeaderFooterApply::Odd);
    // Only the ten fixed bytes are kept as raw data; the paragraph list behind them is parsed into
    // paragraphs instead.
    EXPECT_EQ(f->raw_ctrl_data.size(), 10u);
    EXPECT_EQ(f->paragraphs.at(0).text, "f");
    const auto* n = para.controls[1].get_if<model::ControlKind::Footnote>();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->paragraphs.size(), 2u);
}

TEST(Hwp3Objects, PageNumberParagraphsGetTheirRules) {
    std::string rule20, rule22;
    for (int i = 0; i < 20; ++i) rule20 += "\u2550";
    for (int i = 0; i < 22; ++i) rule22 += "\u2550";
    struct Case {
        const char* name;
        std::string visible;
        std::string expected;
        uint32_t kept;  // visible characters
    };
    // Up to six visible characters, not counting spaces, get the rules around them. "- 12 -ab" is
    // eight characters long, but without its two spaces it counts six and becomes "-12-ab". Seven
    // characters leave the text as it was.
    const std::vector<Case> cases = {
        {"two digits", "12", rule20 + "\u25A0 12 \u25A0" + rule22, 2},
        {"six characters", "- 12 -ab", rule20 + "\u25A0 -12-ab \u25A0" + rule22, 6},
        {"seven characters stay", "1234567", "1234567", 7},
    };
    for (const auto& c : cases) {
        Para p;
        p.text.special(19, words({0, 1}, 6), 4).special(20, words({0, 2}, 6), 4).ascii(c.visible).end();
        p.char_shape_flag = true;
        // The run starts at slot 8, past the two codes of four slots each, so the size of 300
        // belongs to the visible characters.
        p.runs = {{8, fixture::CharShapeFields{.size = 300}}};
        fixture::Doc d;
        d.body = fixture::list({p});
        auto doc = parse_hwp3(fixture::file(d));
        ASSERT_TRUE(doc) << c.name;
        const auto& para = doc->sections[0].paragraphs[0];
        EXPECT_EQ(para.text, c.expected) << c.name;
        // A paragraph left as it was has none of the added characters and runs checked below.
        if (c.expected == c.visible) continue;
        const auto offsets = para.char_offsets.to_vector();
        // The added characters are 20 + 22 rules, two squares and two spaces, 46 in all.
        EXPECT_EQ(offsets.size(), 46u + c.kept) << c.name;
        // The offsets run from 0 without gaps, so the last one is the count less one. The
        // paragraph's character count has one more, for its end.
        EXPECT_EQ(offsets.back() + 1, offsets.size()) << c.name;
        EXPECT_EQ(para.char_count, offsets.size() + 1) << c.name;
        const auto runs = para.char_shapes.to_vector();
        ASSERT_EQ(runs.size(), 3u) << c.name;
        // 20 rules, a square and a space come before the number, so its run starts at 22. It also
        // covers the space after the number and ends at 23 plus the kept characters, where the
        // style of the rules returns.
        EXPECT_EQ(runs[1].start, 22u) << c.name;
        EXPECT_EQ(doc->doc_info.char_shapes.at(runs[1].char_shape_id).base_size, 1200) << c.name;
        EXPECT_EQ(runs[2].start, 23u + c.kept) << c.name;
        EXPECT_EQ(runs[2].char_shape_id, runs[0].char_shape_id) << c.name;
    }
}

TEST(Hwp3Objects, TableStoredAPageLateMovesBackToItsStartPage) {
    struct Case {
        const char* name;
        uint8_t anchor;
        uint16_t holder, start;
        bool moved;
    };
    // The table moves only when three things hold: it is anchored to the paper, its holder page is
    // the page its paragraph is on, and its start page is an earlier one. Each of the other cases
    // breaks just one of them.
    const std::vector<Case> cases = {
        {"moved", 3, 1, 0, true},
        {"start not before its paragraph", 3, 1, 1, false},
        {"relative to the page", 2, 1, 0, false},
        {"holder page not the paragraph's", 3, 2, 0, false},
    };
    for (const auto& c : cases) {
        BoxFields f{.anchor = c.anchor};
        Bytes data = box_record(f, 1);
        // Word 66 is the page of the holder and word 68 the page where the table starts, both
        // counted from 0.
        put_at16(data, 66, c.holder);
        put_at16(data, 68, c.start);
        // The parts after the header have a fixed order: cell records, one paragraph list per
        // cell, then the caption list, here empty.
        fixture::put(data, cells({{}}));
        fixture::put(data, fixture::list({fixture::text_para("cell")}));
        fixture::put(data, fixture::list({}));
        Para first = fixture::text_para("a");
        first.flags = 2;  // the next paragraph starts page 1
        Para holder;
        holder.text.generic(10, 0, data).end();
        fixture::Doc d;
        d.body = fixture::list({fixture::text_para("x"), first, holder});
        auto doc = parse_hwp3(fixture::file(d));
        ASSERT_TRUE(doc) << c.name;
        const auto& paras = doc->sections[0].paragraphs;
        ASSERT_EQ(paras.size(), 3u);
        // The table goes to the last paragraph of the start page, the one just before its own, and
        // not to the first paragraph on that page.
        EXPECT_EQ(paras[1].controls.size(), c.moved ? 1u : 0u) << c.name;
        EXPECT_EQ(paras[2].controls.size(), c.moved ? 0u : 1u) << c.name;
        // The table's eight slots move with it: "a" and its end make 2, and 10 with the table. The
        // old holder drops from 9 to 1, its end alone.
        EXPECT_EQ(paras[1].char_count, c.moved ? 10u : 2u) << c.name;
        EXPECT_EQ(paras[2].char_count, c.moved ? 1u : 9u) << c.name;
        // Control data runs parallel to the controls by index, so a move has to shift both lists
        // together.
        EXPECT_EQ(paras[1].control_data.size(), paras[1].controls.size()) << c.name;
        if (c.moved) EXPECT_TRUE(paras[1].controls[0].table()) << c.name;
    }
}

}  // namespace
}  // namespace drel::hwp3
