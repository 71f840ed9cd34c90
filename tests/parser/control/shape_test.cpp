/*
 * Checks how shape payloads and record lists become model objects, from single fields up to nested
 * groups. Bytes lays out one payload, and Records strings payloads together with a tag and a
 * level; the first tests hand one payload to one reader, while the control tests pass gso_header()
 * and a record span to parse_shape_control. Levels carry the structure: the outer component sits
 * at level 2 with its kind record one deeper, and a group's members start at level 3. Several
 * payloads are cut short or hold values out of range, and the expected results fix the fallbacks.
 */
#include "parser/control/shape.h"

#include <gtest/gtest.h>

#include "model/model.h"
#include "parser/body_fixture.h"
#include "parser/body_text.h"

namespace drel::parser {
namespace {

using fixture::Bytes;
using fixture::Records;
using model::ControlKind;

// The geometry part of a SHAPE_COMPONENT payload up to the matrix count.
Bytes component_head(std::string_view id, bool doubled) {
    Bytes b;
    b.id(id);
    if (doubled) b.id(id);
    // Nothing in the payload names a field, so order and width are what count: two offsets, group
    // level, local version, four sizes ending in the current height 410, flip bits, rotation 45
    // and its centre. The flip value 3 sets both the horizontal and the vertical bit.
    b.i32(10).i32(20).u16(1).u16(2).u32(300).u32(400).u32(310).u32(410).u32(3).i16(45).i32(5).i32(6);
    return b;
}

// Six doubles take 48 bytes, the unit behind the raw_matrix sizes expected below. The caller's own
// payload grows, and the same object is returned for chaining.
Bytes& matrix(Bytes& b, double m0, double m1, double m2, double m3, double m4, double m5) {
    return b.f64(m0).f64(m1).f64(m2).f64(m3).f64(m4).f64(m5);
}

// A whole component: identity translation, no pairs, then line, a solid
// fill, shadow, instance id and the alpha bytes.
std::vector<uint8_t> component(std::string_view id = "$rec", bool doubled = false) {
    Bytes b = component_head(id, doubled);
    // A pair count of 0 is still followed by one matrix, the translation, so this part takes 2 +
    // 48 bytes.
    b.u16(0);
    matrix(b, 1, 0, 100, 0, 1, 200);
    b.u32(0x112233).i32(30).u32(0x41).u8(1);               // line
    b.u32(1).u32(0x00FF00).u32(0).i32(-1).u32(0).u8(7);     // solid fill, no extra, solid alpha
    b.u32(3).u32(0x808080).i32(50).i32(60).u32(1234);       // shadow, instance id
    // Two single bytes end the payload. The shadow's alpha is expected from the second, 128, so a
    // reader that stops one byte early would report 0.
    return b.u8(0).u8(128);
}

TEST(ShapeComponent, FieldsAndDrawingAttributes) {
    auto sc = parse_shape_component(component("$rec", true));
    const auto& c = sc.component;
    EXPECT_TRUE(c.id_doubled);
    EXPECT_EQ(c.ctrl_id, model::make_ctrl_id("$rec"));
    EXPECT_EQ(c.offset_x, 10);
    EXPECT_EQ(c.offset_y, 20);
    EXPECT_EQ(c.group_level, 1);
    EXPECT_EQ(c.local_version, 2);
    EXPECT_EQ(c.cur_height, 410u);
    EXPECT_TRUE(c.horz_flip);
    EXPECT_TRUE(c.vert_flip);
    EXPECT_EQ(c.rotation, 45);
    EXPECT_EQ(c.rotation_center_y, 6);
    EXPECT_EQ(c.matrix, (model::Matrix{1, 0, 100, 0, 1, 200}));
    // raw_matrix keeps the two-byte pair count in front of the matrices, not the matrices alone.
    EXPECT_EQ(c.raw_matrix.size(), 2u + 48u);
    EXPECT_EQ(sc.line.color, 0x112233u);
    EXPECT_EQ(sc.line.width, 30);
    EXPECT_EQ(sc.line.attr, 0x41u);
    EXPECT_EQ(sc.line.outline_style, 1);
    EXPECT_EQ(sc.fill.fill_type, model::FillType::Solid);
    ASSERT_TRUE(sc.fill.solid);
    EXPECT_EQ(sc.fill.solid->background_color, 0x00FF00u);
    EXPECT_EQ(sc.shadow.kind, 3u);
    EXPECT_EQ(sc.shadow.offset_y, 60);
    EXPECT_EQ(sc.instance_id, 1234u);
    EXPECT_EQ(sc.shadow.alpha, 128);

    EXPECT_FALSE(parse_shape_component(component("$rec", false)).component.id_doubled);
}

TEST(ShapeComponent, ShortPayloads) {
    // Two bytes cannot hold an id, so the id stays 0 and the matrix keeps the model's default.
    auto tiny = parse_shape_component(Bytes().u16(1));
    EXPECT_EQ(tiny.component.matrix, model::Matrix{});
    EXPECT_EQ(tiny.component.ctrl_id, 0u);

    auto eight = parse_shape_component(Bytes().id("$lin").id("$lin"));
    EXPECT_TRUE(eight.component.id_doubled);
    EXPECT_EQ(eight.component.offset_x, 0);
    // Ends before its translation matrix: all zero, not the identity.
    EXPECT_EQ(eight.component.matrix, (model::Matrix{0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(eight.component.raw_matrix.empty());

    // Doubling is found by comparing the first two words, not by length. These differ, so the
    // second word is already data and its four bytes become offset_x.
    auto other = parse_shape_component(Bytes().id("$lin").id("$rec").i32(7));
    EXPECT_FALSE(other.component.id_doubled);
    EXPECT_EQ(other.component.offset_x, model::make_ctrl_id("$rec"));
}

TEST(ShapeComponent, MatrixPairsComposeRotationThenScale) {
    Bytes b = component_head("$rec", false);
    // Two pairs mean 1 + 2 * 2 = 5 matrices: the translation, then a scale and a rotation for each
    // pair.
    b.u16(2);
    matrix(b, 1, 0, 5, 0, 1, 7);      // T
    matrix(b, 2, 0, 0, 0, 3, 0);      // S1
    matrix(b, 0, -1, 0, 1, 0, 0);     // R1
    matrix(b, 1, 0, 1, 0, 1, 0);      // S2 (a shift, so the order shows)
    matrix(b, 1, 0, 0, 0, 1, 10);     // R2
    auto sc = parse_shape_component(b);
    using model::Matrix;
    const Matrix t{1, 0, 5, 0, 1, 7}, s1{2, 0, 0, 0, 3, 0}, r1{0, -1, 0, 1, 0, 0}, s2{1, 0, 1, 0, 1, 0},
        r2{1, 0, 0, 0, 1, 10};
    // Within a pair the scale is stored first but the rotation is multiplied first. The order
    // matters: as plain matrix products, the quarter turn r1 times the scale s1 has the linear
    // part 0, -3, 2, 0, while s1 times r1 has 0, -2, 3, 0.
    const Matrix want = model::multiply(model::multiply(model::multiply(model::multiply(t, r1), s1), r2), s2);
    EXPECT_EQ(sc.component.matrix, want);
    const Matrix wrong = model::multiply(model::multiply(model::multiply(model::multiply(t, s1), r1), s2), r2);
    EXPECT_NE(sc.component.matrix, wrong);
    EXPECT_EQ(sc.component.raw_matrix.size(), 2u + 5 * 48u);
}

TEST(ShapeComponent, TwelveBytesAfterMatricesGiveFillButNoLine) {
    Bytes b = component_head("$rec", false);
    b.u16(0);
    matrix(b, 1, 0, 0, 0, 1, 0);
    // The line part written by component() takes 4 + 4 + 4 + 1 = 13 bytes. Only 12 are left here,
    // so they are read as a fill of type 1 with its two colours; read as a line, the 1 would have
    // ended up as the line's colour.
    b.u32(1).u32(0xABCDEF).u32(0);
    auto sc = parse_shape_component(b);
    EXPECT_EQ(sc.line.color, 0u);
    EXPECT_EQ(sc.fill.fill_type, model::FillType::Solid);
    ASSERT_TRUE(sc.fill.solid);
    EXPECT_EQ(sc.fill.solid->background_color, 0xABCDEFu);
}

TEST(KindRecords, LinesAndConnectors) {
    // The second argument decides how the bytes after the two points are read: as the reverse flag
    // here, as connector data when it is true.
    auto plain = read_line_record(Bytes().i32(1).i32(2).i32(3).i32(4).u16(1), false);
    EXPECT_EQ(plain.start, (model::Point{1, 2}));
    EXPECT_EQ(plain.end, (model::Point{3, 4}));
    EXPECT_TRUE(plain.is_reverse_hv);
    EXPECT_FALSE(plain.connector);

    Bytes con;
    // Kind 9 is out of range and becomes 0. The count of 1000 is bounded by the data: 25 bytes
    // follow and a control point takes 4 + 4 + 2 = 10, which gives two points and leaves five
    // bytes for raw.
    con.i32(0).i32(0).i32(9).i32(9).u32(9).u32(11).u32(12).u32(13).u32(14).u32(1000);
    con.i32(1).i32(2).u16(3).i32(4).i32(5).u16(6).zeros(5);
    auto c = read_line_record(con, true);
    ASSERT_TRUE(c.connector);
    EXPECT_EQ(c.connector->kind, 0u);
    EXPECT_EQ(c.connector->start_subject_id, 11u);
    EXPECT_EQ(c.connector->end_subject_index, 14u);
    ASSERT_EQ(c.connector->control_points.size(), 2u);
    EXPECT_EQ(c.connector->control_points[1].y, 5);
    EXPECT_EQ(c.connector->control_points[1].kind, 6);
    EXPECT_EQ(c.connector->raw.size(), 5u);
    EXPECT_FALSE(c.is_reverse_hv);
}

TEST(KindRecords, PolygonsCurvesAndOthers) {
    // A negative count gives no points, even though eight bytes that could form one follow.
    EXPECT_TRUE(read_polygon_record(Bytes().i32(-1).i32(1).i32(2)).points.empty());
    // The count claims 100 points but 17 bytes follow, so two points of 8 bytes are read and the
    // odd byte makes no third.
    auto poly = read_polygon_record(Bytes().i32(100).i32(1).i32(2).i32(3).i32(4).u8(9));
    EXPECT_EQ(poly.points, (std::vector<model::Point>{{1, 2}, {3, 4}}));

    // Three points have two segments between them, so two types are expected. The payload holds
    // one type byte, and the missing one is filled with 0.
    auto curve = read_curve_record(Bytes().i32(3).i32(1).i32(1).i32(2).i32(2).i32(3).i32(3).u8(1));
    EXPECT_EQ(curve.points.size(), 3u);
    EXPECT_EQ(curve.segment_types, (std::vector<uint8_t>{1, 0}));
    EXPECT_TRUE(read_curve_record(Bytes().i32(-4)).segment_types.empty());

    // The corners are stored as x, y pairs and split into two arrays, so the odd numbers land in x
    // and the even ones in y.
    auto rect = read_rect_record(Bytes().u8(20).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6).i32(7).i32(8));
    EXPECT_EQ(rect.round_ratio, 20);
    EXPECT_EQ(rect.x, (std::array<int32_t, 4>{1, 3, 5, 7}));
    EXPECT_EQ(rect.y, (std::array<int32_t, 4>{2, 4, 6, 8}));

    auto arc = read_arc_record(Bytes().u8(2).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6));
    EXPECT_EQ(arc.arc_type, 2);
    EXPECT_EQ(arc.axis2, (model::Point{5, 6}));

    Bytes eb;
    eb.u32(0x80);
    // Seven points follow the attribute. Counting up from 1 makes a shift by one field visible:
    // the first pair has to be 1, 2 and the last 13, 14.
    for (int i = 1; i <= 14; ++i) eb.i32(i);
    auto ell = read_ellipse_record(eb);
    EXPECT_EQ(ell.attr, 0x80u);
    EXPECT_EQ(ell.center, (model::Point{1, 2}));
    EXPECT_EQ(ell.end2, (model::Point{13, 14}));
}

// The fixed part of a picture record, 12 + 32 + 16 + 8 + 5 = 73 bytes, ending with the image id 3.
// What a test appends after it is the optional tail.
Bytes picture_head(uint8_t effect) {
    Bytes b;
    b.u32(0x0000FF).i32(5).u32(1);
    for (int i = 0; i < 8; ++i) b.i32(i);
    b.i32(10).i32(11).i32(12).i32(13).i16(1).i16(2).i16(3).i16(4).u8(uint8_t(-5)).u8(6).u8(effect).u16(3);
    return b;
}

TEST(KindRecords, PictureTail) {
    // This tail is 1 + 4 * 4 = 17 bytes: border alpha, instance id, a word of 0, width and height.
    // The picture's alpha would be the 18th byte, so it stays 0.
    Bytes seventeen = picture_head(2);
    seventeen.u8(40).u32(77).u32(0).u32(640).u32(480);
    auto p = read_picture_record(seventeen);
    EXPECT_EQ(p.border.color, 0xFFu);
    EXPECT_EQ(p.image_rect[3], (model::Point{6, 7}));
    EXPECT_EQ(p.crop, (std::array<int32_t, 4>{10, 11, 12, 13}));
    EXPECT_EQ(p.brightness, -5);
    EXPECT_EQ(p.effect, 2);
    EXPECT_EQ(p.bin_data_id, 3);
    EXPECT_EQ(p.border_alpha, 40);
    EXPECT_EQ(p.instance_id, 77u);
    EXPECT_EQ(p.dim_width, 640u);
    EXPECT_EQ(p.dim_height, 480u);
    EXPECT_EQ(p.alpha, 0);
    EXPECT_EQ(p.raw.size(), 17u);

    // The 18th tail byte runs from 0 to 255 and is turned into a percentage: 128 * 100 / 255 is
    // about 50.2 and gives 50. The head's effect 7 is out of range and falls back to 0.
    for (auto [last, alpha] : {std::pair{255, 100}, {128, 50}, {0, 0}}) {
        Bytes eighteen = picture_head(7);
        eighteen.u8(0).zeros(16).u8(uint8_t(last));
        auto q = read_picture_record(eighteen);
        EXPECT_EQ(q.alpha, alpha) << last;
        EXPECT_EQ(q.effect, 0);
    }
}

// ---- whole controls ---------------------------------------------------------------------------

std::vector<uint8_t> gso_header() {
    // The fixed fields take 40 bytes and the description follows. Width 5000, height 3000 and
    // "alt" turn up again in the control tests as proof that the header reached the shape.
    return Bytes().u32(0x0A).i32(0).i32(0).u32(5000).u32(3000).i32(0).zeros(8).u32(42).i32(0).str("alt");
}

TEST(ShapeControl, CommonObjectAttributes) {
    // Each term puts a value at the bit where its field starts; 2u << 3, for instance, fills bits
    // 3 and 4 and reads back as Para. Bit 20 belongs to no field checked below but has to survive
    // in the raw attr.
    const uint32_t attr = 1 | (2u << 3) | (1u << 5) | (3u << 8) | (4u << 10) | (1u << 13) | (1u << 14) | (2u << 15) |
                          (1u << 18) | (3u << 21) | (2u << 24) | (1u << 20);
    auto a = parse_common_obj_attr(Bytes().u32(attr).i32(-1).i32(2).u32(3).u32(4).i32(5).u16(1).u16(2).u16(3).u16(4)
                                        .u32(6).i32(7).str("desc").u8(0xEE));
    EXPECT_TRUE(a.treat_as_char);
    EXPECT_EQ(a.vert_rel_to, model::VertRelTo::Para);
    EXPECT_EQ(a.vert_align, model::VertAlign::Center);
    EXPECT_EQ(a.horz_rel_to, model::HorzRelTo::Para);
    EXPECT_EQ(a.horz_align, model::HorzAlign::Outside);
    EXPECT_TRUE(a.flow_with_text);
    EXPECT_TRUE(a.allow_overlap);
    EXPECT_EQ(a.width_rel_to, model::SizeRelTo::Column);
    EXPECT_EQ(a.height_rel_to, model::SizeRelTo::Page);
    EXPECT_EQ(a.text_wrap, model::TextWrap::InFrontOfText);
    EXPECT_EQ(a.text_flow, 2);
    EXPECT_EQ(a.attr, attr);
    EXPECT_EQ(a.vertical_offset, -1);
    EXPECT_EQ(a.margins, (model::UMargins16{1, 2, 3, 4}));
    EXPECT_EQ(a.instance_id, 6u);
    EXPECT_EQ(a.prevent_page_break, 7);
    EXPECT_EQ(a.description, "desc");
    EXPECT_EQ(a.raw_tail, (std::vector<uint8_t>{0xEE}));

    // Values at the top of their bit ranges must land on a fallback instead of being cast to an
    // enumerator that does not exist. The payload also ends right after the attribute word.
    auto other = parse_common_obj_attr(Bytes().u32((3u << 3) | (7u << 5) | (7u << 10) | (7u << 15) | (3u << 18) |
                                                   (5u << 21)));
    EXPECT_EQ(other.vert_rel_to, model::VertRelTo::Paper);
    EXPECT_EQ(other.vert_align, model::VertAlign::Top);
    EXPECT_EQ(other.horz_align, model::HorzAlign::Left);
    EXPECT_EQ(other.width_rel_to, model::SizeRelTo::Absolute);
    EXPECT_EQ(other.height_rel_to, model::SizeRelTo::Absolute);
    EXPECT_EQ(other.text_wrap, model::TextWrap::Square);

    // The 40 zero bytes stand for the fixed fields. A lone 0xD800 is half a surrogate pair and no
    // valid UTF-16, so the text becomes empty, but its bytes are still consumed and the tail
    // starts at the right place.
    auto bad = parse_common_obj_attr(Bytes().zeros(40).u16(1).u16(0xD800).u8(1).u8(2));
    EXPECT_EQ(bad.description, "");
    EXPECT_EQ(bad.raw_tail, (std::vector<uint8_t>{1, 2}));
    // Five units are announced and one is present. The partial text is given up, and its bytes do
    // not show up in raw_tail either.
    auto cut = parse_common_obj_attr(Bytes().zeros(40).u16(5).u16('a'));
    EXPECT_EQ(cut.description, "");
    EXPECT_TRUE(cut.raw_tail.empty());
}

TEST(ShapeControl, RectangleWithCaptionAndTextBox) {
    Records r;
    // This list header comes before the component and on its level, which makes it the caption.
    // The one below follows the component one level deeper and is the text box. The third word, 3,
    // selects the bottom direction.
    r.add(tags::LIST_HEADER, 2, Bytes().u32(1).u32(0).u32(3).u32(1000).i16(100).u32(2000));
    r.add_all(fixture::text_paragraph(2, "caption"));
    r.add(tags::SHAPE_COMPONENT, 2, component("$rec", true));
    // The second word has bit 5 set, which centres the text vertically. One byte is left after the
    // maximum width; it is kept in raw but cannot supply the ids.
    r.add(tags::LIST_HEADER, 3, Bytes().u32(1).u32(1u << 5).i16(1).i16(2).i16(3).i16(4).u32(7000).u8(9));
    r.add_all(fixture::text_paragraph(3, "inside"));
    r.add(tags::SC_RECT, 3, Bytes().u8(10).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6).i32(7).i32(8));
    auto c = parse_shape_control(gso_header(), r.span());
    ASSERT_EQ(c.kind(), ControlKind::Shape);
    const auto* rect = c.shape()->get_if<model::RectangleShape>();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->round_ratio, 10);
    EXPECT_EQ(rect->common.width, 5000u);
    EXPECT_EQ(rect->common.description, "alt");
    EXPECT_EQ(rect->drawing.instance_id, 1234u);
    ASSERT_TRUE(rect->drawing.caption);
    EXPECT_EQ(rect->drawing.caption->direction, model::CaptionDirection::Bottom);
    EXPECT_EQ(rect->drawing.caption->paragraphs.at(0).text, "caption");
    ASSERT_TRUE(rect->drawing.text_box);
    const auto& tb = *rect->drawing.text_box;
    EXPECT_EQ(tb.vert_align, model::VertAlign::Center);
    EXPECT_EQ(tb.margins, (model::Margins16{1, 2, 3, 4}));
    EXPECT_EQ(tb.max_width, 7000u);
    EXPECT_EQ(tb.raw, (std::vector<uint8_t>{9}));
    EXPECT_EQ(tb.link_id, 0u);  // a tail too short for the link ids
    ASSERT_EQ(tb.paragraphs.size(), 1u);
    EXPECT_EQ(tb.paragraphs[0].text, "inside");
}

// The tail of a text box's list header begins with its link id and the id
// of the box its text flows into.
TEST(ShapeControl, LinkedTextBoxIds) {
    Records r;
    r.add(tags::SHAPE_COMPONENT, 2, component("$rec", true));
    r.add(tags::LIST_HEADER, 3, Bytes().u32(64).u32(0).i16(0).i16(0).i16(0).i16(0).u32(7000).u32(31).u32(32));
    r.add_all(fixture::text_paragraph(3, "chain"));
    r.add(tags::SC_RECT, 3, Bytes().u8(0).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6).i32(7).i32(8));
    auto c = parse_shape_control(gso_header(), r.span());
    const auto* rect = c.shape()->get_if<model::RectangleShape>();
    ASSERT_TRUE(rect && rect->drawing.text_box);
    EXPECT_EQ(rect->drawing.text_box->link_id, 31u);
    EXPECT_EQ(rect->drawing.text_box->next_link_id, 32u);
    // The two ids are decoded from the tail and also stay in raw, which therefore holds all 8
    // bytes.
    EXPECT_EQ(rect->drawing.text_box->raw.size(), 8u);
}

TEST(ShapeControl, KindRecordDecidesTheResult) {
    // With a component but no kind record, the result is a rectangle with zero geometry. An empty
    // record list gives a rectangle too, so the caller gets a shape in both cases.
    Records none;
    none.add(tags::SHAPE_COMPONENT, 2, component());
    auto empty_rect = parse_shape_control(gso_header(), none.span());
    const auto* rect = empty_rect.shape()->get_if<model::RectangleShape>();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->round_ratio, 0);
    EXPECT_EQ(rect->x, (std::array<int32_t, 4>{}));

    Records no_records;
    auto bare = parse_shape_control(gso_header(), no_records.span());
    ASSERT_TRUE(bare.shape()->get_if<model::RectangleShape>());

    // Starts from a copy of the list above, so the component still says "$rec"; the picture record
    // overrides that. The picture result has no text box, and the paragraph is dropped.
    Records pic = none;
    pic.add(tags::LIST_HEADER, 3, Bytes().zeros(20));
    pic.add_all(fixture::text_paragraph(3, "dropped"));
    pic.add(tags::SC_PICTURE, 3, picture_head(1));
    auto p = parse_shape_control(gso_header(), pic.span());
    ASSERT_EQ(p.kind(), ControlKind::Picture);
    EXPECT_EQ(p.picture()->bin_data_id, 3);
    EXPECT_EQ(p.picture()->component.offset_x, 10);
    EXPECT_EQ(p.picture()->common.height, 3000u);

    Records chart = pic;
    // Chart data wins over the picture record still in the list, and it is found although it lies
    // deeper, at level 5.
    chart.add(tags::CHART_DATA, 5, {1, 2, 3});
    auto ch = parse_shape_control(gso_header(), chart.span());
    ASSERT_EQ(ch.kind(), ControlKind::Shape);
    const auto* cs = ch.shape()->get_if<model::ChartShape>();
    ASSERT_TRUE(cs);
    EXPECT_EQ(cs->raw_chart_data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(cs->chart_type, model::ChartType::Unknown);
    EXPECT_TRUE(cs->series.empty());
    EXPECT_FALSE(cs->paragraphs);

    Records ole = none;
    ole.add(tags::SHAPE_COMPONENT_OLE, 3, Bytes().u32(0).i32(100).i32(200).u16(9).u8(1));
    auto o = parse_shape_control(gso_header(), ole.span());
    const auto* os = o.shape()->get_if<model::OleShape>();
    ASSERT_TRUE(os);
    EXPECT_EQ(os->extent_x, 100);
    EXPECT_EQ(os->bin_data_id, 9u);
    // All 15 bytes of the payload are kept, including those already decoded into fields.
    EXPECT_EQ(os->raw.size(), 15u);

    Records line;
    // The line record has the same tag for plain lines and connectors. The component id "$col" is
    // what makes the word after the two points a connector kind.
    line.add(tags::SHAPE_COMPONENT, 2, component("$col"));
    line.add(tags::SC_LINE, 3, Bytes().zeros(16).u32(3));
    auto l = parse_shape_control(gso_header(), line.span());
    const auto* ls = l.shape()->get_if<model::LineShape>();
    ASSERT_TRUE(ls);
    ASSERT_TRUE(ls->connector);
    EXPECT_EQ(ls->connector->kind, 3u);
}

TEST(ShapeControl, TextBoxWithoutParagraphsIsNone) {
    Records r;
    r.add(tags::SHAPE_COMPONENT, 2, component("$ell"));
    // A list header with no paragraph after it must not leave an empty text box behind.
    r.add(tags::LIST_HEADER, 3, Bytes().zeros(20));
    r.add(tags::SC_ELLIPSE, 3, Bytes().u32(0));
    auto c = parse_shape_control(gso_header(), r.span());
    const auto* e = c.shape()->get_if<model::EllipseShape>();
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->drawing.text_box);
}

// A group: the outer component at level 2 and members at level 3.
Records group_of(std::vector<Records> members) {
    Records r;
    // The doubled id matches the outer component of the rectangle tests, while member() writes a
    // single id.
    r.add(tags::SHAPE_COMPONENT, 2, component("$con", true));
    for (auto& m : members) r.add_all(m);
    return r;
}

// The kind record goes one level below the member's component, the same relation as at the top, so
// a member can be read by the same rules at any depth.
Records member(std::string_view id, uint16_t level, uint16_t kind_tag, std::vector<uint8_t> kind) {
    Records r;
    r.add(tags::SHAPE_COMPONENT, level, component(id));
    r.add(kind_tag, level + 1, std::move(kind));
    return r;
}

TEST(Groups, MembersInOrder) {
    Records text_member;
    text_member.add(tags::SHAPE_COMPONENT, 3, component("$rec"));
    // The header is 20 zero bytes, yet the text is expected: the paragraph records that follow
    // decide, not a number in the header.
    text_member.add(tags::LIST_HEADER, 4, Bytes().zeros(20));
    text_member.add_all(fixture::text_paragraph(4, "member text"));
    text_member.add(tags::SC_RECT, 4, Bytes().u8(30));
    Records g = group_of({member("$lin", 3, tags::SC_LINE, Bytes().zeros(16).u16(0)), text_member,
                          member("$pic", 3, tags::SC_PICTURE, picture_head(0)),
                          member("$ole", 3, tags::SHAPE_COMPONENT_OLE,
                                 Bytes().u32(0).i32(100).i32(200).u16(9).u8(1)),
                          member("$ole", 3, tags::CHART_DATA, Bytes().u32(0xC4A7))});
    auto c = parse_shape_control(gso_header(), g.span());
    const auto* group = c.shape()->get_if<model::GroupShape>();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->common.width, 5000u);
    EXPECT_EQ(group->component.ctrl_id, model::make_ctrl_id("$con"));
    ASSERT_EQ(group->children.size(), 5u);
    EXPECT_EQ(group->children[0].kind(), model::ShapeKind::Line);
    const auto* rect = group->children[1].get_if<model::RectangleShape>();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->round_ratio, 30);
    // Members have no object header of their own, so their common attributes stay at the defaults,
    // such as a width of 0, while the group carries the 5000 from gso_header().
    EXPECT_EQ(rect->common.width_rel_to, model::SizeRelTo::Absolute);
    EXPECT_EQ(rect->common.width, 0u);
    ASSERT_TRUE(rect->drawing.text_box);
    EXPECT_EQ(rect->drawing.text_box->paragraphs.at(0).text, "member text");
    EXPECT_EQ(group->children[2].kind(), model::ShapeKind::Picture);
    // OLE objects and charts are read inside groups as they are at the top.
    const auto* ole = group->children[3].get_if<model::OleShape>();
    ASSERT_TRUE(ole);
    EXPECT_EQ(ole->bin_data_id, 9u);
    EXPECT_EQ(ole->drawing.component.ctrl_id, model::make_ctrl_id("$ole"));
    const auto* chart = group->children[4].get_if<model::ChartShape>();
    ASSERT_TRUE(chart);
    // The word 0xC4A7 is written in little-endian order, hence A7, C4, 0, 0.
    EXPECT_EQ(chart->raw_chart_data, (std::vector<uint8_t>{0xA7, 0xC4, 0, 0}));
}

TEST(Groups, MemberKindRecordIsNotTheOuterKind) {
    // The outer component has no kind record of its own here. The members' SC_RECT records at
    // level 4 must not turn the group into a rectangle.
    Records g = group_of({member("$rec", 3, tags::SC_RECT, Bytes().u8(99)),
                          member("$rec", 3, tags::SC_RECT, Bytes().u8(98))});
    auto c = parse_shape_control(gso_header(), g.span());
    ASSERT_TRUE(c.shape()->get_if<model::GroupShape>());
    // A member's kind record lies deeper than the outer child level.
    Records single;
    single.add(tags::SHAPE_COMPONENT, 2, component());
    single.add(tags::SHAPE_COMPONENT, 4, component());
    single.add(tags::SC_RECT, 5, Bytes().u8(5));
    auto s = parse_shape_control(gso_header(), single.span());
    const auto* rect = s.shape()->get_if<model::RectangleShape>();
    ASSERT_TRUE(rect);
    // The ratio 5 sits in the record at level 5. The outer shape looks for its kind record at
    // level 3, finds none and keeps 0.
    EXPECT_EQ(rect->round_ratio, 0);
}

// Groups nested `depth` deep: each level a container component with one
// nested group member, the innermost holding a rectangle.
Records nested_group(int depth, uint16_t level) {
    Records r;
    // Ends the recursion. A depth of 80 from level 2 gives containers at levels 2 to 81 and the
    // rectangle at 82.
    if (depth == 0) return member("$rec", level, tags::SC_RECT, Bytes().u8(1));
    r.add(tags::SHAPE_COMPONENT, level, component("$con"));
    return r.add_all(nested_group(depth - 1, level + 1));
}

TEST(Groups, NestingLimitLeavesGroupsWithoutMembers) {
    auto c = parse_shape_control(gso_header(), nested_group(80, 2).span());
    // The counter has to return to 0 once parsing ends, or later parses would start with part of
    // the limit used up.
    EXPECT_EQ(NestingGuard::depth(), 0);
    const model::ShapeObject* s = c.shape();
    int groups = 0;
    // Follows the first child downwards. Where the limit is reached the group is kept but has no
    // children, so the walk ends there and not at the rectangle.
    while (const auto* g = s->get_if<model::GroupShape>()) {
        ++groups;
        if (g->children.empty()) break;
        s = &g->children[0];
    }
    // The outer group plus one per level the shared counter allows.
    EXPECT_EQ(groups, 1 + kMaxParagraphNesting);
}

TEST(Groups, ContainerRecordMarksAGroup) {
    Records r;
    r.add(tags::SHAPE_COMPONENT, 2, component("$con"));
    // The container record shares level 3 with the member's component but is not counted as a
    // child.
    r.add(tags::SC_CONTAINER, 3, Bytes().u16(1));
    r.add_all(member("$rec", 3, tags::SC_RECT, Bytes().u8(4)));
    auto c = parse_shape_control(gso_header(), r.span());
    const auto* g = c.shape()->get_if<model::GroupShape>();
    ASSERT_TRUE(g);
    ASSERT_EQ(g->children.size(), 1u);
    EXPECT_EQ(g->children[0].get_if<model::RectangleShape>()->round_ratio, 4);
    EXPECT_TRUE(parse_group_children({}, 0).empty());
    // The records here lie at levels 2 to 4, so asking for a level far beyond them yields no
    // members, just as an empty span does.
    EXPECT_TRUE(parse_group_children(r.span(), 257).empty());
}

}  // namespace
}  // namespace drel::parser
