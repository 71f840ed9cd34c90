/*
 * Checks the XML text that the shape writers produce for lines, connectors, rectangles,
 * containers, charts and OLE objects, and the fallbacks they use for codes outside their word
 * tables. Test data starts in placed() and drawn(), which fill the placement and drawing
 * attributes, goes through a writer into a string, and is compared with literal XML. Many cases
 * then send that string through the reader and write the result again, so a value lost on either
 * side shows up as a text difference. Containers are written by separate head, member and tail
 * calls, which must run in that order on one writer. Matrices travel as raw bytes, built here by
 * matrix_bytes().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "hwpx_write_fixture.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/shape_elements.h"
#include "serializer/hwpx/support.h"

namespace drel::serializer::hwpx {
namespace {

using testing::written;

// Appends 48 bytes: the six values in the order a to f, each as a 64-bit pattern with its lowest
// byte first. Shifting the bits out makes the result independent of the byte order of the machine
// running the test.
void put_matrix(model::Bytes& out, const model::Matrix& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        uint64_t bits;
        // Copying the bytes keeps the exact bit pattern, where a cast would convert the value to
        // an integer.
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) out.push_back(uint8_t(bits >> (8 * i)));
    }
}

// Lays out a 16-bit count, low byte first, then the translation, then the matrices in rest. The
// count is written as given and is not checked against rest, so a test can build data whose count
// promises more than follows. One pair means two entries in rest: 2 + 3 * 48 = 146 bytes.
model::Bytes matrix_bytes(uint16_t count, const model::Matrix& t, const std::vector<model::Matrix>& rest) {
    model::Bytes b = {uint8_t(count & 0xFF), uint8_t(count >> 8)};
    put_matrix(b, t);
    for (const auto& m : rest) put_matrix(b, m);
    return b;
}

TEST(HwpxShapeElements, MatrixValueTexts) {
    struct Case {
        double v;
        std::string_view want;
    };
    // Finite values are expected with single-precision digits, so 1/3 ends in ...334, and without
    // an exponent even for 0.0000001. Negative zero loses its sign. Values beyond the signed
    // 64-bit range are held at its limits, while NaN and the infinities keep words of their own.
    const Case cases[] = {
        {2.0, "2"},
        {0.1, "0.1"},
        {-1.5, "-1.5"},
        {1.0 / 3.0, "0.33333334"},
        {0.0000001, "0.0000001"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {1e300, "9223372036854775807"},
        {-1e300, "-9223372036854775808"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(matrix_value_text(c.v), c.want) << c.v;
}

TEST(HwpxShapeElements, RenderingInfoFromStoredBytes) {
    // The members a to f become e1 to e6 in that order, so the shifts 100 and 200 of t must appear
    // as e3 and e6.
    const model::Matrix t{1, 0, 100, 0, 1, 200}, s{2, 0, 0, 0, 0.5, 0}, r{0.1, -1.5, 0, 1.5, 0.1, 0};
    // The expected fallback for unusable bytes: an identity translation plus one identity scale
    // and rotation pair. It differs from valid data with a count of 0, which gives a translation
    // and no pair.
    const std::string identity_pair =
        R"(<hp:renderingInfo><hc:transMatrix e1="1" e2="0" e3="0" e4="0" e5="1" e6="0"/>)"
        R"(<hc:scaMatrix e1="1" e2="0" e3="0" e4="0" e5="1" e6="0"/><hc:rotMatrix e1="1" e2="0" e3="0" e4="0" e5="1" e6="0"/></hp:renderingInfo>)";
    struct Case {
        model::Bytes bytes;
        std::string want;
    };
    // A count of 0 with a translation takes 2 + 48 = 50 bytes, the shortest usable form. Dropping
    // one byte must lead to the identity fallback.
    model::Bytes short49 = matrix_bytes(0, t, {});
    short49.pop_back();
    // A count of 2 needs 2 + 5 * 48 = 242 bytes. The whole block is then replaced by the fallback;
    // neither the translation nor the pair that is present gets written.
    model::Bytes count2 = matrix_bytes(2, t, {s, r});  // 146 bytes: one pair only
    const Case cases[] = {
        {{}, identity_pair},
        {short49, identity_pair},
        {count2, identity_pair},
        {matrix_bytes(0, t, {}),
         R"(<hp:renderingInfo><hc:transMatrix e1="1" e2="0" e3="100" e4="0" e5="1" e6="200"/></hp:renderingInfo>)"},
        {matrix_bytes(1, t, {s, r}),
         R"(<hp:renderingInfo><hc:transMatrix e1="1" e2="0" e3="100" e4="0" e5="1" e6="200"/>)"
         R"(<hc:scaMatrix e1="2" e2="0" e3="0" e4="0" e5="0.5" e6="0"/>)"
         R"(<hc:rotMatrix e1="0.1" e2="-1.5" e3="0" e4="1.5" e5="0.1" e6="0"/></hp:renderingInfo>)"},
    };
    for (const auto& c : cases) {
        model::ShapeComponent sc;
        sc.raw_matrix = c.bytes;
        EXPECT_EQ(written([&](XmlWriter& w) { return write_rendering_info(w, sc); }), c.want) << c.bytes.size();
    }
    // Bytes after the last pair are ignored.
    model::Bytes longer = matrix_bytes(1, t, {s, r});
    longer.push_back(9);
    auto parsed = parse_rendering_info(longer);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->translation, t);
    ASSERT_EQ(parsed->pairs.size(), 1u);
    // In a pair, first is the scale matrix and second the rotation, the same order as in the
    // bytes.
    EXPECT_EQ(parsed->pairs[0].second, r);
}

TEST(HwpxShapeElements, LineShapeAndShadowWords) {
    struct LineCase {
        uint32_t attr;
        uint8_t outline;
        std::string_view want;
    };
    // The attribute word packs the style from bit 0, the end cap from bit 6, the head and tail
    // styles from bits 10 and 16, and their sizes from bits 22 and 26. The sizes shown fit 3 *
    // first + second: 1 is SMALL_MEDIUM, 4 is MEDIUM_MEDIUM and 8 is BIG_BIG. Codes past a table
    // get a default, which for the style is SOLID and not the NONE of code 0: both 12 and 63 give
    // SOLID.
    const LineCase lines[] = {
        {0, 0,
         R"(style="NONE" endCap="ROUND" headStyle="NORMAL" tailStyle="NORMAL" headfill="0" tailfill="0" headSz="SMALL_SMALL" tailSz="SMALL_SMALL" outlineStyle="NORMAL")"},
        {12 | (1u << 6) | (8u << 10) | (9u << 16) | (8u << 22) | (9u << 26) | (1u << 31), 1,
         R"(style="SOLID" endCap="FLAT" headStyle="FILLED_BOX" tailStyle="NORMAL" headfill="1" tailfill="0" headSz="BIG_BIG" tailSz="SMALL_SMALL" outlineStyle="OUTER")"},
        {11 | (2u << 6) | (1u << 10) | (2u << 16) | (1u << 22) | (4u << 26) | (1u << 30), 2,
         R"(style="SLIM_THICK_SLIM" endCap="SQUARE" headStyle="ARROW" tailStyle="CONCAVE_ARROW" headfill="0" tailfill="1" headSz="SMALL_MEDIUM" tailSz="MEDIUM_MEDIUM" outlineStyle="INNER")"},
        {63 | (15u << 6) | (63u << 10), 7,
         R"(style="SOLID" endCap="ROUND" headStyle="NORMAL" tailStyle="NORMAL" headfill="0" tailfill="0" headSz="SMALL_SMALL" tailSz="SMALL_SMALL" outlineStyle="NORMAL")"},
    };
    for (const auto& c : lines) {
        // The colour 0xFFFFFFFF stands for no colour and is written as the word none. The negative
        // width checks that the sign is kept.
        model::ShapeBorderLine l{0xFFFFFFFF, -3, c.attr, c.outline};
        const std::string text = written([&](XmlWriter& w) { return write_line_shape(w, l); });
        EXPECT_EQ(text, std::string(R"(<hp:lineShape color="none" width="-3" )") + std::string(c.want) + R"( alpha="0"/>)");
        // Every code with a word reads back.
        auto controls = testing::read_back_controls("<hp:line>" + text + "</hp:line>");
        ASSERT_EQ(controls.size(), 1u);
        const auto& back = controls[0].shape()->get_if<model::LineShape>()->drawing.line;
        // Texts are compared instead of attribute words, because a code outside its table comes
        // back as the code of its default word. Style 63, for example, is written as SOLID and
        // cannot return as 63.
        EXPECT_EQ(written([&](XmlWriter& w) { return write_line_shape(w, back); }), text);
    }

    struct ShadowCase {
        model::ShapeShadow s;
        std::string_view want;
    };
    // An all-default shadow writes nothing, but kind 0 with any other field set, such as alpha 1,
    // is still written with type NONE. Colours hold red in the lowest byte, so 0x00E0BEA0 becomes
    // #A0BEE0. A nonzero top byte gives eight digits, as in #10000000.
    const ShadowCase shadows[] = {
        {{}, ""},
        {{0, 0, 0, 0, 1}, R"(<hp:shadow type="NONE" color="#000000" offsetX="0" offsetY="0" alpha="1"/>)"},
        {{1, 0x00E0BEA0, 283, -283, 10},
         R"(<hp:shadow type="PARELLEL_LEFTTOP" color="#A0BEE0" offsetX="283" offsetY="-283" alpha="10"/>)"},
        {{4, 0x10000000, 0, 0, 0}, R"(<hp:shadow type="PARELLEL_RIGHTBOTTOM" color="#10000000" offsetX="0" offsetY="0" alpha="0"/>)"},
        {{14, 0, 1, 0, 0}, R"(<hp:shadow type="SCALE_ENLARGE" color="#000000" offsetX="1" offsetY="0" alpha="0"/>)"},
        {{15, 0, 1, 0, 0}, R"(<hp:shadow type="NONE" color="#000000" offsetX="1" offsetY="0" alpha="0"/>)"},
    };
    for (const auto& c : shadows) {
        const std::string text = written([&](XmlWriter& w) { return write_shadow(w, c.s); });
        EXPECT_EQ(text, c.want);
        // An empty text has nothing to read, and kind 15 is written as NONE, so its number cannot
        // come back.
        if (text.empty() || c.s.kind > 14) continue;
        auto controls = testing::read_back_controls("<hp:rect>" + text + "</hp:rect>");
        const auto& back = controls.at(0).shape()->get_if<model::RectangleShape>()->drawing.shadow;
        EXPECT_EQ(back.kind, c.s.kind);
        EXPECT_EQ(back.alpha, c.s.alpha);
        EXPECT_EQ(back.offset_y, c.s.offset_y);
    }
}

// Placement attributes chosen to differ from one another, so that a swapped or dropped field
// changes the text. The id 77 also differs from the 5 in drawn(), which shows which of the two
// ends up in instid.
model::CommonObjAttr placed() {
    model::CommonObjAttr c;
    c.instance_id = 77;
    c.z_order = -4;
    c.attr = 2u << 26;  // numbered as a table
    c.text_wrap = model::TextWrap::InFrontOfText;
    c.text_flow = 3;
    c.width = 12000;
    c.height = 3400;
    c.width_rel_to = model::SizeRelTo::Column;
    c.height_rel_to = model::SizeRelTo::Page;
    c.treat_as_char = false;
    c.flow_with_text = true;
    c.allow_overlap = true;
    c.prevent_page_break = 1;
    c.vert_rel_to = model::VertRelTo::Page;
    c.horz_rel_to = model::HorzRelTo::Column;
    c.vert_align = model::VertAlign::Bottom;
    c.horz_align = model::HorzAlign::Outside;
    // Wraps to 4294967296 - 100 = 4294967196 in the output, while the positive horizontal offset
    // stays as it is.
    c.vertical_offset = -100;  // written unsigned
    c.horizontal_offset = 250;
    // Stored as 65532 in an unsigned 16-bit field, yet expected in the XML as bottom="-4".
    c.margins = {1, 2, 3, static_cast<uint16_t>(-4)};
    // Holds two characters that must be escaped; the comment element should read a&lt;&apos;b.
    c.description = "a<'b";
    return c;
}

// Drawing attributes with a stored matrix block of one scale and rotation pair, so the rendering
// info comes from these bytes and not from the identity fallback.
model::DrawingObjAttr drawn() {
    model::DrawingObjAttr d;
    auto& sc = d.component;
    sc.offset_x = -5;
    sc.offset_y = 6;
    sc.group_level = 0;
    sc.org_width = 12000;
    sc.org_height = 3400;
    sc.cur_width = 12000;
    sc.cur_height = 3400;
    sc.horz_flip = true;
    sc.rotation = -90;
    sc.rotation_center_x = 6000;
    sc.rotation_center_y = 1700;
    sc.rotate_image = true;
    sc.raw_matrix = matrix_bytes(1, {1, 0, 3, 0, 1, 4}, {{0.5, 0, 0, 0, 2, 0}, {0, -1, 0, 1, 0, 0}});
    d.line = {0x00336699, 33, 1 | (1u << 6) | (1u << 16) | (4u << 26) | (1u << 30), 0};
    d.shadow = {3, 0x00B2B2B2, 100, 200, 30};
    d.instance_id = 5;
    return d;
}

// Written, read back and written again: the same text, so every value
// written came back.
template <class Shape>
std::string expect_round_trip(const std::string& text, HwpxWriteContext& ctx,
                              XmlResult (*write)(XmlWriter&, const Shape&, HwpxWriteContext&, std::optional<uint16_t>)) {
    auto controls = testing::read_back_controls(text);
    EXPECT_EQ(controls.size(), 1u) << text;
    // EXPECT_EQ records a failure and carries on, and the ASSERT macros cannot be used in a
    // function that returns a value. The explicit return keeps controls[0] from being read when
    // the list is empty.
    if (controls.size() != 1) return {};
    const Shape* back = controls[0].shape()->get_if<Shape>();
    EXPECT_TRUE(back) << text;
    if (!back) return {};
    // Default arguments are not part of a function pointer's type, so the level has to be passed
    // here. With nullopt the shape's own group level is written.
    const std::string again = written([&](XmlWriter& w) { return write(w, *back, ctx, std::nullopt); });
    EXPECT_EQ(again, text);
    return again;
}

TEST(HwpxShapeElements, LinesConnectorsAndRectanglesReadBack) {
    HwpxWriteContext ctx;
    model::LineShape line;
    line.common = placed();
    line.drawing = drawn();
    line.start = {-10, 20};
    line.end = {3000, -40};
    line.is_reverse_hv = true;
    const std::string text = written([&](XmlWriter& w) { return write_line_object(w, line, ctx); });
    EXPECT_TRUE(text.starts_with(
        R"(<hp:line id="77" zOrder="-4" numberingType="TABLE" textWrap="IN_FRONT_OF_TEXT" textFlow="LARGEST_ONLY" )"
        R"(lock="0" dropcapstyle="None" href="" groupLevel="0" instid="5" isReverseHV="1">)"))
        << text;
    EXPECT_NE(text.find(R"(<hp:sz width="12000" widthRelTo="COLUMN" height="3400" heightRelTo="PAGE" protect="0"/>)"),
              std::string::npos);
    EXPECT_NE(text.find(R"(vertOffset="4294967196" horzOffset="250")"), std::string::npos);
    EXPECT_NE(text.find(R"(<hp:outMargin left="1" right="2" top="3" bottom="-4"/>)"), std::string::npos);
    EXPECT_NE(text.find(R"(<hc:startPt x="-10" y="20"/><hc:endPt x="3000" y="-40"/>)"), std::string::npos);
    EXPECT_TRUE(text.ends_with("<hp:shapeComment>a&lt;&apos;b</hp:shapeComment></hp:line>")) << text;
    expect_round_trip<model::LineShape>(text, ctx, write_line_object);

    // Setting a connector on the same line changes the element: the point tags move from the hc to
    // the hp prefix and gain the subject references.
    model::LineShape conn = line;
    conn.drawing.component.group_level = 2;
    conn.drawing.instance_id = 0;  // instid falls back to the id
    // Kind 7 is ARC_ONEWAY. The start is tied to subject 11 at index 1 and the end to subject 12
    // at index 2; the third number of each control point is its type.
    conn.connector = model::Connector{7, 11, 1, 12, 2, {{5, -6, 2}, {7, 8, 3}}, {}};
    const std::string ctext = written([&](XmlWriter& w) { return write_line_object(w, conn, ctx); });
    EXPECT_NE(ctext.find(R"(groupLevel="2" instid="77" type="ARC_ONEWAY" isReverseHV="1">)"), std::string::npos);
    EXPECT_NE(ctext.find(R"(<hp:startPt x="-10" y="20" subjectIDRef="11" subjectIdx="1"/>)"
                         R"(<hp:endPt x="3000" y="-40" subjectIDRef="12" subjectIdx="2"/>)"
                         R"(<hp:controlPoints><hp:point x="5" y="-6" type="2"/><hp:point x="7" y="8" type="3"/></hp:controlPoints>)"),
              std::string::npos)
        << ctext;
    expect_round_trip<model::LineShape>(ctext, ctx, write_line_object);
    // With no points the controlPoints element is left out altogether instead of being written
    // empty.
    conn.connector->control_points.clear();
    conn.connector->kind = 40;  // out of the table
    const std::string bare = written([&](XmlWriter& w) { return write_line_object(w, conn, ctx); });
    EXPECT_EQ(bare.find("controlPoints"), std::string::npos);
    EXPECT_NE(bare.find(R"(type="STRAIGHT_NOARROW")"), std::string::npos);

    model::RectangleShape rect;
    rect.common = placed();
    // Bits 26-28 of 5: files set bit 28 beside the kind (here a picture's),
    // which is written; the bit itself has no place (once the whole value
    // was taken for a kind and written as NONE).
    rect.common.attr = 5u << 26;
    // Outside the table of flow words, so BOTH_SIDES is expected, whereas the 3 from placed()
    // gives LARGEST_ONLY.
    rect.common.text_flow = 9;
    rect.drawing = drawn();
    rect.round_ratio = 50;
    // The corners are held as two parallel arrays: index 2 of x and y gives pt2 at (100, -50).
    rect.x = {0, 100, 100, 0};
    rect.y = {0, 0, -50, -50};
    rect.drawing.text_box = model::DrawText{};  // no paragraphs: no hp:drawText
    const std::string rtext = written([&](XmlWriter& w) { return write_rect_object(w, rect, ctx); });
    EXPECT_NE(rtext.find(R"(numberingType="PICTURE" textWrap="IN_FRONT_OF_TEXT" textFlow="BOTH_SIDES")"), std::string::npos);
    EXPECT_NE(rtext.find(R"(instid="5" ratio="50">)"), std::string::npos);
    EXPECT_EQ(rtext.find("drawText"), std::string::npos);
    EXPECT_NE(rtext.find(R"(<hc:pt0 x="0" y="0"/><hc:pt1 x="100" y="0"/><hc:pt2 x="100" y="-50"/><hc:pt3 x="0" y="-50"/>)"),
              std::string::npos);
    expect_round_trip<model::RectangleShape>(rtext, ctx, write_rect_object);
}

TEST(HwpxShapeElements, ContainersChartsAndOleObjects) {
    HwpxWriteContext ctx;
    model::GroupShape g;
    g.common = placed();
    g.component = drawn().component;
    // A group has no drawing instance id of its own here, so instid repeats the object id 77.
    std::string text = written([&](XmlWriter& w) { return write_container_head(w, g); });
    EXPECT_TRUE(text.starts_with(R"(<hp:container id="77" )")) << text;
    EXPECT_NE(text.find(R"(groupLevel="0" instid="77"><hp:offset x="-5" y="6"/>)"), std::string::npos) << text;
    model::LineShape member;
    member.drawing.component.group_level = 1;
    text += written([&](XmlWriter& w) {
        auto r = write_line_object(w, member, ctx);
        return r;
    });
    // The head leaves the container open; close it with the tail.
    {
        // The three calls share one writer because the head leaves its element open: the member
        // must land inside it, and the tail adds the closing parts.
        XmlWriter w = part_writer();
        auto r = write_container_head(w, g);
        ASSERT_TRUE(r);
        ASSERT_TRUE(write_line_object(w, member, ctx));
        ASSERT_TRUE(write_container_tail(w, g, ctx));
        text = w.take();
    }
    EXPECT_TRUE(text.ends_with("</hp:shapeComment></hp:container>")) << text;
    auto controls = testing::read_back_controls(text);
    ASSERT_EQ(controls.size(), 1u);
    const auto* back = controls[0].shape()->get_if<model::GroupShape>();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->children.size(), 1u);
    EXPECT_EQ(back->children[0].kind(), model::ShapeKind::Line);
    {
        // Writes the group that was read back, with its child taken from the model, in the same
        // head, member, tail order. Equal text shows that both the group's attributes and the
        // nesting survived.
        XmlWriter w = part_writer();
        ASSERT_TRUE(write_container_head(w, *back));
        ASSERT_TRUE(write_line_object(w, *back->children[0].get_if<model::LineShape>(), ctx));
        ASSERT_TRUE(write_container_tail(w, *back, ctx));
        EXPECT_EQ(w.take(), text);
    }

    // A chart is written from its placement attributes and a part path alone. The description set
    // by placed() is not written, as the shapeComment check below confirms.
    const model::CommonObjAttr chart = placed();
    const std::string ctext = written([&](XmlWriter& w) { return write_chart_object(w, chart, "Chart/chart3.xml"); });
    EXPECT_NE(ctext.find(R"(groupLevel="0" instid="77" chartIDRef="Chart/chart3.xml"><hp:sz )"), std::string::npos);
    EXPECT_TRUE(ctext.ends_with("/></hp:chart>")) << ctext;
    EXPECT_EQ(ctext.find("shapeComment"), std::string::npos);
    auto charts = testing::read_back_controls(ctext);
    ASSERT_EQ(charts.size(), 1u);
    // The reader returns a chart as an OLE shape, and the id 60003 goes with chart3 in the path.
    // Code that handles OLE shapes after reading therefore meets charts too.
    const auto* chart_back = charts[0].shape()->get_if<model::OleShape>();
    ASSERT_TRUE(chart_back);
    EXPECT_EQ(chart_back->bin_data_id, 60003u);
    EXPECT_EQ(written([&](XmlWriter& w) { return write_chart_object(w, chart_back->common, "Chart/chart3.xml"); }), ctext);

    model::OleShape ole;
    ole.common = placed();
    ole.drawing = drawn();
    ole.drawing.shadow = {};
    ole.extent_x = 1000;
    ole.extent_y = -2000;
    ole.object_kind = 2;
    const std::string otext = written([&](XmlWriter& w) { return write_ole_object(w, ole, ctx); });
    // The object's own instance id (the reader keeps instid there) is
    // written as instid; it once took the object's id, so a re-read object
    // lost its instid.
    EXPECT_NE(otext.find(R"(instid="5" objectType="UNKNOWN" binaryItemIDRef="" hasMoniker="0" drawAspect="THUMBNAIL" eqBaseLine="0">)"),
              std::string::npos)
        << otext;
    EXPECT_NE(otext.find(R"(</hp:renderingInfo><hc:extent x="1000" y="-2000"/><hp:lineShape )"), std::string::npos);
    expect_round_trip<model::OleShape>(otext, ctx, write_ole_object);
    // Kind 2 gave THUMBNAIL above; a kind outside the table falls back to CONTENT.
    ole.object_kind = 9;
    EXPECT_NE(written([&](XmlWriter& w) { return write_ole_object(w, ole, ctx); }).find(R"(drawAspect="CONTENT")"),
              std::string::npos);
}

// A member written with its level gives the bytes of re-emitting the
// generated start tag without "groupLevel" and with the level last.
TEST(HwpxShapeElements, GroupMembersCarryTheirLevelLast) {
    HwpxWriteContext ctx;
    model::LineShape line;
    line.common = placed();
    line.drawing = drawn();
    // The stored level 7 differs from the 3 passed in below, so the test also shows that the
    // argument wins over the shape's own level.
    line.drawing.component.group_level = 7;
    // A default connector is enough to switch the element name from hp:line to hp:connectLine.
    line.connector = model::Connector{};
    model::RectangleShape rect;
    rect.common = placed();
    model::GroupShape group;
    group.common = placed();
    model::OleShape ole;
    ole.common = placed();
    using Write = std::function<XmlResult(XmlWriter&, std::optional<uint16_t>)>;
    const std::vector<std::pair<std::string_view, Write>> cases = {
        {"hp:connectLine", [&](XmlWriter& w, auto l) { return write_line_object(w, line, ctx, l); }},
        {"hp:rect", [&](XmlWriter& w, auto l) { return write_rect_object(w, rect, ctx, l); }},
        {"hp:container",
         [&](XmlWriter& w, auto l) {
             auto r = write_container_head(w, group, l);
             // The tail is written only if the head succeeded; otherwise the head's error is
             // passed on.
             return r ? write_container_tail(w, group, ctx) : r;
         }},
        {"hp:chart", [&](XmlWriter& w, auto l) { return write_chart_object(w, placed(), "Chart/chart1.xml", l); }},
        {"hp:ole", [&](XmlWriter& w, auto l) { return write_ole_object(w, ole, ctx, l); }},
    };
    for (const auto& [element, write] : cases) {
        const std::string plain = written([&](XmlWriter& w) { return write(w, std::nullopt); });
        const std::string member = written([&](XmlWriter& w) { return write(w, uint16_t{3}); });
        // The first '>' ends the start tag. This holds because none of the attribute values in
        // these cases contains that character; the description goes into an element further on.
        const size_t end = plain.find('>');
        XmlWriter re = part_writer();
        re.start_element(element);
        for (const auto& [name, value] : attributes_without_group_level(plain.substr(0, end + 1)))
            re.attribute(name, value);
        re.attribute("groupLevel", "3");
        // The rest is copied unchanged and already includes the end tag, so no call to close the
        // element follows.
        re.raw(plain.substr(end + 1));
        EXPECT_EQ(member, re.take()) << element;
    }
}

TEST(HwpxShapeElements, OleRefusals) {
    HwpxWriteContext ctx;
    // Registers id 5 as the one known item; id 9 in the cases below fits 16 bits but has no entry.
    ctx.bin_items[5] = BinItem{"ole5", "BinData/ole5.OLE", "application/octet-stream", 5, true};
    struct Case {
        uint32_t id;
        std::string_view error;  // empty: written
    };
    // 65536 is the first id that does not fit 16 bits. Cut down it would become 0, which is
    // accepted as no reference, and 70000 would become 4464, possibly another item. Both must be
    // refused instead.
    const Case cases[] = {
        {70000, "<hp:ole> bin_data_id=70000 u16 범위 초과 — 절단 오참조 방지"},
        {65536, "<hp:ole> bin_data_id=65536 u16 범위 초과 — 절단 오참조 방지"},
        {9, "<hp:ole> binaryItemIDRef 미등록 bin_data_id=9 (BinDataContent 누락)"},
        {5, ""},
        {0, ""},
    };
    for (const auto& c : cases) {
        model::OleShape ole;
        ole.bin_data_id = c.id;
        // The writer is kept in the test so that its content can be examined after a refusal as
        // well.
        XmlWriter w = part_writer();
        auto r = write_ole_object(w, ole, ctx);
        if (c.error.empty()) {
            ASSERT_TRUE(r) << c.id;
            EXPECT_NE(w.str().find(c.id ? R"(binaryItemIDRef="ole5")" : R"(binaryItemIDRef="")"), std::string::npos);
        } else {
            ASSERT_FALSE(r) << c.id;
            EXPECT_EQ(r.error(), SerializeError::xml_write(std::string(c.error)));
            // A refusal must come before the first output, so a failed call leaves no half-written
            // element in the part.
            EXPECT_TRUE(w.str().empty());
        }
    }
}

TEST(HwpxShapeElements, PointsAndSegments) {
    // Starting with text in place shows that points are appended and that an empty list leaves the
    // string untouched.
    std::string out = "x";
    point_list_text(out, {});
    EXPECT_EQ(out, "x");
    out.clear();
    const std::vector<model::Point> pts = {{-5, 7}, {10, 0}};
    point_list_text(out, pts);
    EXPECT_EQ(out, R"(<hc:pt x="-5" y="7"/><hc:pt x="10" y="0"/>)");

    const std::vector<model::Point> curve = {{0, 0}, {10, 0}, {10, 10}};
    // Three points make two segments, but only the first has a kind. Kind 0 is LINE, and the
    // segment without an entry is expected as CURVE.
    const std::vector<uint8_t> kinds = {0};
    EXPECT_EQ(curve_segments_text(curve, kinds), R"(<hp:seg type="LINE" x1="0" y1="0" x2="10" y2="0"/>)"
                                                 R"(<hp:seg type="CURVE" x1="10" y1="0" x2="10" y2="10"/>)");
    // A segment needs two points, so a single point gives an empty text.
    EXPECT_EQ(curve_segments_text(std::span(curve).first(1), kinds), "");
    // Read back inside a polygon and a curve element.
    auto controls = testing::read_back_controls("<hp:polygon>" + out + "</hp:polygon><hp:curve>" +
                                                curve_segments_text(curve, kinds) + "</hp:curve>");
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0].shape()->get_if<model::PolygonShape>()->points, pts);
    const auto* c = controls[1].shape()->get_if<model::CurveShape>();
    EXPECT_EQ(c->points, curve);
    // The default of the second segment comes back as an explicit 1. The end point shared by both
    // segments is not doubled on reading, so the three original points are restored.
    EXPECT_EQ(c->segment_types, (std::vector<uint8_t>{0, 1}));
}

}  // namespace
}  // namespace drel::serializer::hwpx
