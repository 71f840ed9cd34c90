// HWP 3 drawings: the block header, the tree encoding and its depth bound,
// the kind data, and the conversion of one record (extent, rotation, line,
// fill, text boxes).
#include "parser/hwp3/drawings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/warnings.h"
#include "model/document.h"
#include "parser/hwp3/hwp3.h"
#include "parser/hwp3/hwp3_fixture.h"
#include "parser/hwp3/hwp3_objects_fixture.h"

namespace drel::hwp3 {
namespace {

using fixture::Bytes;
using fixture::put32;

using Rec = fixture::DrawingRecord;
using fixture::text_box_data;

// Eight zero bytes, which the tests use as the kind data of containers: kind 0, and kinds 12 and
// 40000, which also read as groups.
Bytes two_blocks() { return Bytes(8, 0); }
Bytes rect_data() { return fixture::rectangle_data(); }
Bytes block(uint32_t header_word, uint32_t count, const std::vector<Rec>& recs) {
    return fixture::drawing(header_word, count, recs);
}

// Members are initialized in declaration order, so info has to stand before lists, and lists and
// pictures before ctx, because each is built from the ones above it.
struct Reader {
    model::DocInfo info;
    DocLists lists{info};
    PictureRegistry pictures;
    ListContext ctx{lists, pictures};

    // Each call gets a fresh cursor but shares ctx with earlier calls. Bytes left over after the
    // drawing go unnoticed here, so a test that cares about the exact length has to put another
    // record behind the one it checks.
    Result<model::ShapeObject> read(const Bytes& data) {
        Cursor c(data);
        return parse_hwp3_drawing(c, ctx);
    }
};

// A successful read yields "(read)", so a search for an expected message then fails as a normal
// test failure and error() is not called on a result that holds a value.
std::string error_of(const Result<model::ShapeObject>& r) { return r ? "(read)" : model::to_string(r.error()); }

TEST(Hwp3Drawings, HeaderAndTree) {
    Reader rd;
    const Rec rect{.data = rect_data()};
    {
        auto r = rd.read(block(24, 1, {rect}));
        ASSERT_TRUE(r) << error_of(r);
        EXPECT_EQ(r->kind(), model::ShapeKind::Rectangle);
    }
    {
        // Header word 25 makes the fixture pad with zeros up to byte 633. A reader that still
        // started at 28 would find kind 0 there, a container, and not the rectangle.
        auto r = rd.read(block(25, 1, {rect}));
        ASSERT_TRUE(r) << error_of(r);
        EXPECT_EQ(r->kind(), model::ShapeKind::Rectangle) << "the first record at 633";
    }
    // A count of zero is refused although a complete record follows the header.
    EXPECT_NE(error_of(rd.read(block(24, 0, {rect}))).find("Drawing object has 0 objects"), std::string::npos);
    // Three root siblings become a group of three, whatever the count says.
    Rec first = rect;
    first.link = 1;
    Rec ellipse{.kind = 3, .data = Bytes(8, 0)};
    // Link bit 0 announces a sibling. The first two records set it and the ellipse does not, so
    // the chain ends at three; the fourth record is not reached, and the count of 1 in the header
    // does not shorten the chain.
    auto r = rd.read(block(24, 1, {first, first, ellipse, rect}));
    ASSERT_TRUE(r) << error_of(r);
    const auto* g = r->get_if<model::GroupShape>();
    ASSERT_TRUE(g);
    ASSERT_EQ(g->children.size(), 3u);
    EXPECT_EQ(g->children[2].kind(), model::ShapeKind::Ellipse);
}

TEST(Hwp3Drawings, ChildrenOfAPlainShapeAreReadAndDropped) {
    Reader rd;
    // Link 2 (bit 1) says that children follow. They stand right after the parent: child_a has
    // link 1, so child_b is its sibling, and child_b's link 0 ends the chain.
    Rec parent{.link = 2, .data = rect_data()};
    Rec child_a{.link = 1, .data = rect_data()}, child_b{.data = rect_data()};
    base::ScopedWarningCapture warnings;
    auto r = rd.read(block(24, 1, {parent, child_a, child_b}));
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ(r->kind(), model::ShapeKind::Rectangle);
    // Comparing the whole list also proves that the warning comes once for the parent, not once
    // for each of its two dropped children.
    EXPECT_EQ(warnings.lines(), std::vector<std::string>{"HWP3 그리기 객체에서 컨테이너가 아닌 도형이 자식을 가짐"});
    // A container keeps them.
    Rec box{.kind = 0, .link = 2, .data = two_blocks()};
    auto g = rd.read(block(24, 1, {box, child_a, child_b}));
    ASSERT_TRUE(g) << error_of(g);
    ASSERT_TRUE(g->get_if<model::GroupShape>());
    EXPECT_EQ(g->get_if<model::GroupShape>()->children.size(), 2u);
}

TEST(Hwp3Drawings, NestingStopsPast256Levels) {
    Reader rd;
    // Every container has link 2, so each record is the only child of the one before it. With n
    // containers and the closing rectangle the tree has n + 1 levels.
    auto chain = [](int containers) {
        std::vector<Rec> recs(containers, Rec{.kind = 0, .link = 2, .data = two_blocks()});
        recs.push_back(Rec{.data = rect_data()});
        return block(24, 1, recs);
    };
    // The bound counts steps below the root: 256 containers put the rectangle 256 steps down,
    // which is still accepted, and one more container takes it to 257.
    EXPECT_TRUE(rd.read(chain(256))) << "257 levels";
    EXPECT_EQ(error_of(rd.read(chain(257))).find("Drawing object nesting exceeds 256 levels") != std::string::npos, true)
        << error_of(rd.read(chain(257)));
}

TEST(Hwp3Drawings, KindDataAndGuards) {
    Reader rd;
    Bytes poly;
    put32(poly, 0);
    // The count is 2^28 + 1 points, but only 64 bytes follow. The read must fail with an error
    // that contains the number's leading digits.
    put32(poly, 268'435'457);
    put32(poly, 0);
    fixture::put(poly, Bytes(64, 0));
    EXPECT_NE(error_of(rd.read(block(24, 1, {{.kind = 5, .data = poly}}))).find("268"), std::string::npos)
        << error_of(rd.read(block(24, 1, {{.kind = 5, .data = poly}})));
    Bytes five;
    put32(five, 0);
    // Five points at 8 bytes each account for the 40 bytes that follow the three leading words.
    put32(five, 5);
    put32(five, 0);
    fixture::put(five, Bytes(40, 0));
    Bytes curve = five;
    // Kinds 10 and 11 carry 5 bytes more than kinds 5 and 7, one for each point.
    fixture::put(curve, Bytes(5, 0));
    struct Case {
        uint16_t kind;
        Bytes data;
        model::ShapeKind expected;
    };
    // The kind numbers do not map one to one to shapes. Kinds 8 and 9 are again an ellipse and an
    // arc but with data of other sizes, kind 10 is a curve and 11 a polygon, and the unlisted
    // number 40000 falls back to a group.
    const std::vector<Case> cases = {
        {1, Bytes(12, 0), model::ShapeKind::Line},      {2, Bytes(8, 0), model::ShapeKind::Rectangle},
        {3, Bytes(8, 0), model::ShapeKind::Ellipse},    {4, Bytes(12, 0), model::ShapeKind::Arc},
        {5, five, model::ShapeKind::Polygon},           {7, five, model::ShapeKind::Curve},
        {8, Bytes(24, 0), model::ShapeKind::Ellipse},   {9, Bytes(8, 0), model::ShapeKind::Arc},
        {10, curve, model::ShapeKind::Curve},           {11, curve, model::ShapeKind::Polygon},
        {12, two_blocks(), model::ShapeKind::Group},    {40000, two_blocks(), model::ShapeKind::Group},
    };
    for (const auto& c : cases) {
        // A sibling after it shows the data was read exactly.
        auto r = rd.read(block(24, 1, {{.kind = c.kind, .link = 1, .data = c.data}, {.kind = 3, .data = Bytes(8, 0)}}));
        ASSERT_TRUE(r) << c.kind << ": " << error_of(r);
        const auto* g = r->get_if<model::GroupShape>();
        ASSERT_TRUE(g) << c.kind;
        ASSERT_EQ(g->children.size(), 2u) << c.kind;
        EXPECT_EQ(g->children[0].kind(), c.expected) << c.kind;
        EXPECT_EQ(g->children[1].kind(), model::ShapeKind::Ellipse) << c.kind;
    }
    // A rectangle needs 8 bytes of kind data; with 7 and nothing behind them the cursor runs out.
    EXPECT_NE(error_of(rd.read(block(24, 1, {{.kind = 2, .data = Bytes(7, 0)}}))).find("failed to fill whole buffer"),
              std::string::npos);
}

TEST(Hwp3Drawings, RecordConversion) {
    Reader rd;
    // Fills in rectangle data, so that callers set only the record fields they test. A failed read
    // is reported and a default shape returned, so the caller goes on.
    auto one = [&](Rec r) {
        r.data = rect_data();
        auto s = rd.read(block(24, 1, {r}));
        EXPECT_TRUE(s) << error_of(s);
        return s ? *s : model::ShapeObject{};
    };
    {
        // Stored lengths are multiplied by 4. 0x3FFFFFFF is the largest width whose product,
        // 0xFFFFFFFC or 4,294,967,292, still fits in 32 bits; the offset -10 becomes -40 and the
        // height 5 becomes 20.
        const auto s = one({.x = -10, .y = 3, .w = 0x3FFFFFFF, .h = 5});
        EXPECT_EQ(s.common().width, 4'294'967'292u);
        EXPECT_EQ(s.component().offset_x, -40);
        EXPECT_EQ(s.component().cur_height, 20u);
    }
    // 0x40000000 times 4 is 2^32, one past the 32-bit range, so it must be refused and not wrap to
    // 0.
    for (uint32_t w : {0x40000000u, 0xFFFFFFFFu})
        EXPECT_NE(error_of(rd.read(block(24, 1, {{.w = w, .data = rect_data()}}))).find("Drawing extent exceeds HWPUNIT range"),
                  std::string::npos);
    EXPECT_FALSE(rd.read(block(24, 1, {{.h = 0x40000000u, .data = rect_data()}})));
    struct Rot {
        std::array<int32_t, 4> pairs;  // x1, y1, x2, y2
        int16_t angle;
    };
    // The angle is the direction from the first point to the second, in whole degrees from 0 up to
    // 359: (0, 0) to (0, -100) gives 270, not -90. Two equal points have no direction and give 0.
    for (const auto& c : {Rot{{0, 0, 0, 100}, 90}, Rot{{0, 0, -100, 0}, 180}, Rot{{0, 0, 0, -100}, 270},
                          Rot{{5, 5, 5, 5}, 0}, Rot{{0, 0, 100, 0}, 0}}) {
        // Flag 0x20000 makes the fixture write the eight rotation words; without it the values set
        // below would not reach the file.
        Rec r{.flags = 0x20000};
        for (size_t k = 0; k < 4; ++k) r.rotation[2 + k] = c.pairs[k];
        EXPECT_EQ(one(r).component().rotation, c.angle);
    }
    struct LineCase {
        uint32_t attr, width, expected_attr;
    };
    // A line with a width but no type in its low bits becomes type 1, and other bits are kept:
    // 0x40 turns into 0x41. Width 0 leaves type 0, and an existing type 3 stays.
    for (const auto& c : {LineCase{0, 5, 1}, LineCase{0, 0, 0}, LineCase{0x40, 5, 0x41}, LineCase{3, 5, 3}}) {
        const auto s = one({.line_attr = c.attr, .line_width = c.width});
        EXPECT_EQ(s.drawing()->line.attr, c.expected_attr) << c.attr << "/" << c.width;
        EXPECT_EQ(s.drawing()->line.width, static_cast<int32_t>(c.width * 4));
    }
    struct FillCase {
        uint32_t stored, colour;
    };
    // The top byte is dropped, so 0x01123456 gives 0x123456. If it is set and the other 24 bits
    // are zero, the result is white, 0xFFFFFF.
    for (const auto& c : {FillCase{0x00123456, 0x123456}, FillCase{0x01123456, 0x123456}, FillCase{0x01000000, 0xFFFFFF},
                          FillCase{0xFF000000, 0xFFFFFF}}) {
        const auto s = one({.fill = c.stored});
        ASSERT_TRUE(s.drawing()->fill.solid);
        EXPECT_EQ(s.drawing()->fill.solid->background_color, c.colour) << std::hex << c.stored;
    }
    {
        // Margins are multiplied by 4 and cut to 16 bits: 0x4001 becomes 0x10004 and is kept as 4.
        // Flag 0x80000 gives the rectangle its text box; without it there is none.
        const auto s = one({.margin_h = 0x4001, .margin_v = 2, .flags = 0x80000});
        ASSERT_TRUE(s.drawing()->text_box);
        EXPECT_EQ(s.drawing()->text_box->margins, (model::Margins16{4, 4, 8, 8}));
        EXPECT_FALSE(one({}).drawing()->text_box);
    }
    {
        const auto g = rd.read(block(24, 1, {{.kind = 0, .line_width = 5, .fill = 7, .data = two_blocks()}}));
        ASSERT_TRUE(g);
        EXPECT_FALSE(g->drawing()) << "a group keeps no line or fill";
    }
}

TEST(Hwp3Drawings, TextBoxesReadTheirListsWithinTheNestingBound) {
    Reader rd;
    auto r = rd.read(block(24, 1, {{.kind = 6, .data = text_box_data(fixture::list({fixture::text_para("in")}))}}));
    ASSERT_TRUE(r) << error_of(r);
    ASSERT_TRUE(r->drawing()->text_box);
    EXPECT_EQ(r->drawing()->text_box->paragraphs.at(0).text, "in");
    // The list length is 0 here, without even an end marker, and then no text box is made.
    auto empty = rd.read(block(24, 1, {{.kind = 6, .data = text_box_data({})}}));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->drawing()->text_box);

    // A drawing in a text box of a drawing ...: each text box is one more
    // nested list, so the list bound stops the recursion.
    Bytes inner = fixture::list({fixture::text_para("deep")});
    // Builds from the inside out: each pass wraps the list so far in a text box, a drawing, a
    // picture and a paragraph. Forty passes exceed the bound of 32.
    for (int level = 0; level < 40; ++level) {
        Bytes pic(348, 0);
        const Bytes drawing = block(24, 1, {{.kind = 6, .data = text_box_data(inner)}});
        pic[74] = 3;
        fixture::put_at16(pic, 0, static_cast<uint16_t>(drawing.size()));
        pic[2] = static_cast<uint8_t>(drawing.size() >> 16);
        fixture::put(pic, drawing);
        // The picture's caption list comes after its drawing and must be present even when it is
        // empty.
        fixture::put(pic, fixture::list({}));
        fixture::Para p;
        p.text.generic(11, 0, pic).end();
        inner = fixture::list({p});
    }
    base::ScopedWarningCapture warnings;
    Cursor c(inner);
    // The outer list still parses, because a drawing that fails is reported as a warning and does
    // not fail the paragraphs around it.
    auto deep = parse_hwp3_paragraphs(c, rd.ctx);
    ASSERT_TRUE(deep) << model::to_string(deep.error());
    ASSERT_FALSE(warnings.lines().empty());
    EXPECT_NE(warnings.lines().front().find("Failed to parse drawing object tree: "), std::string::npos);
    EXPECT_NE(warnings.lines().front().find("32"), std::string::npos) << warnings.lines().front();
}

}  // namespace
}  // namespace drel::hwp3
