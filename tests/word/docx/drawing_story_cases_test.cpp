// The frames, groups, canvases, shapes, horizontal rules and text boxes of
// a story as the DOCX writer writes them: placement and wrapping of the
// frame, drawing ids, the bounds on group members and nested text boxes,
// and when kept VML markup is used again instead of DrawingML.
#include "docx/write/drawing_story.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/embedded_parts.h"
#include "docx/write/docx_writer.h"
#include "docx/write/embed.h"
#include "docx/xml.h"
#include "docx/xml_write.h"
#include "word/doc/document.h"
#include "word/doc/json.h"
#include "word/doc/paragraph.h"

namespace tressel::docx {
namespace {

// NaN compares false with every number, so it slips through a limit written as plain comparisons.
// The cases pass it in as a size, distance, crop or transparency and expect an ordinary number, or
// no element at all, in the XML.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Moves on by one character after a hit, so overlapping matches count too: "aa" is found twice in
// "aaa". Needles such as "<w:drawing>" include the closing bracket, which leaves out end tags and
// elements with attributes.
size_t count(std::string_view hay, std::string_view needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string_view::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

bool has(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

// A paragraph of the objects in order.
doc::Paragraph paragraph_of(std::vector<doc::InlineObject> objects) {
    // Starts from a paragraph without text, so the inserted objects are its whole content and come
    // out in vector order. That order matters to the tests of ids, stacking and equation numbers.
    doc::Paragraph p = doc::paragraph_from_text("", {});
    // An inserted object takes up three positions of the paragraph, so three objects go in at 0, 3
    // and 6. The result is checked here because a refused insertion would otherwise show up only
    // later, as markup that is absent.
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_TRUE(doc::para_insert_object(p, i * 3, std::move(objects[i]), {}));
    return p;
}

doc::BlockList blocks_of(std::vector<doc::InlineObject> objects) {
    doc::BlockList b;
    b.push_back(doc::make_block(paragraph_of(std::move(objects))));
    return b;
}

// Writes the whole package and picks out the main part. It returns a value, so it can use EXPECT
// but not ASSERT; when writing fails it returns an empty string, and the checks for written
// fragments in the caller then fail as well.
std::string main_part(const doc::WordDocument& d, WriteReport* report = nullptr) {
    // Takes the report when the caller passes none, so the writer has one to fill in either way.
    WriteReport local;
    auto parts = build_docx_parts(d, DocxPackageKind::Document, report ? *report : local);
    EXPECT_TRUE(parts.has_value());
    if (parts)
        for (const auto& p : *parts)
            if (p.name == "word/document.xml") return p.bytes;
    return {};
}

// The document starts out without media, side data or story parts. Tests that need a picture's
// bytes, an embedded chart or a box with text build their own document and call main_part.
std::string body_with(std::vector<doc::InlineObject> objects, WriteReport* report = nullptr) {
    doc::WordDocument d = doc::new_word_document();
    d.body = blocks_of(std::move(objects));
    return main_part(d, report);
}

// Looks for a part of the reason only, so the wording around it may change without breaking the
// tests that call this.
bool mentions(const WriteReport& r, std::string_view text) {
    return std::any_of(r.entries.begin(), r.entries.end(), [&](const auto& e) { return has(e.reason, text); });
}

// Sizes are in points, and DrawingML counts 12700 units to the point: the default 100 x 50 is
// written as 1270000 x 635000. Fill and stroke stay unset, so a test that needs them adds them.
doc::obj::Shape rectangle(float w = 100, float h = 50) {
    doc::obj::Shape s;
    s.kind = doc::ShapeKind::Rectangle;
    s.w = w;
    s.h = h;
    return s;
}

// A default Float is inline, and giving it another wrap kind is what turns wp:inline into
// wp:anchor. Offsets and distances stay 0, relative to the column and the paragraph.
doc::Float anchored(doc::WrapKind wrap = doc::WrapKind::Square) {
    doc::Float f;
    f.wrap = wrap;
    return f;
}

// ---- The frame ---------------------------------------------------------------------

TEST(DrawingStoryCases, FramePlacementExtentWrappingAndNonVisualProperties) {
    struct Case {
        const char* name;
        doc::Float f;
        // In points. The extent stops at 14400 points, so 20000 becomes 14400 * 12700 = 182880000,
        // while a negative or NaN size becomes 0.
        float w, h;
        // The description is passed beside the frame, whereas the title comes from f.alt. It is
        // written even when empty, as descr="", and left out only when it equals the title.
        std::string descr;
        // Long fragments run across neighbouring attributes and elements on purpose: they pin the
        // order as well as the values, and the schema of these elements prescribes a child order.
        std::vector<std::string> written;
        std::vector<std::string> absent;
    };
    // Takes the frame by value and returns the changed copy, so a case states just what differs
    // from the default and no case sees another's changes.
    const auto with = [](doc::Float f, auto change) {
        change(f);
        return f;
    };
    // One point short of the three a wrap polygon needs. The writer then falls back to the corners
    // of the box, 0 to 21600 both ways, with edited="0" although this polygon says true.
    const doc::WrapPolygon two_points{true, {{0, 0}, {100, 100}}};
    // A quarter turn swaps the sides of a 100 x 50 frame, so the effect extent moves by (100 - 50)
    // / 2 = 25 points, or 317500: inwards (negative) at left and right, outwards at top and
    // bottom. A full turn in either direction gives 0. Distances and effect margins stop at 1584
    // points, or 20116800. A relation that belongs to the other axis falls back to column or
    // paragraph.
    const Case cases[] = {
        {"inline 100 x 50", {}, 100, 50, "", {"<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"1270000\" cy=\"635000\"/>"
                                              "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"9\" name=\"N\" descr=\"\"/>"}, {"<wp:anchor"}},
        {"too wide, height not a number", {}, 20000, kNaN, "", {"<wp:extent cx=\"182880000\" cy=\"0\"/>"}, {}},
        {"negative height", {}, 10, -5, "", {"cy=\"0\""}, {}},
        {"anchor attributes in order", anchored(), 10, 10, "",
         {"<wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"251658241\" behindDoc=\"0\" "
          "locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
          "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
          "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>",
          "<wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr"}, {}},
        {"flags inverted where the file says so",
         with(anchored(), [](doc::Float& f) { f.anchor_locked = f.disallow_overlap = f.outside_cell = true; }), 10, 10, "",
         {"locked=\"1\" layoutInCell=\"0\" allowOverlap=\"0\""}, {}},
        {"distances clamped to 1584 points",
         with(anchored(), [](doc::Float& f) { f.dist = 2000; f.dist_top = -3; f.dist_bottom = kNaN; }), 10, 10, "",
         {"distT=\"0\" distB=\"0\" distL=\"20116800\" distR=\"20116800\""}, {}},
        {"behind text", anchored(doc::WrapKind::BehindText), 10, 10, "", {"behindDoc=\"1\"", "<wp:wrapNone/>"}, {}},
        {"in front of text", anchored(doc::WrapKind::InFrontOfText), 10, 10, "", {"behindDoc=\"0\"", "<wp:wrapNone/>"}, {}},
        {"top and bottom", anchored(doc::WrapKind::TopAndBottom), 10, 10, "", {"<wp:wrapTopAndBottom/>"}, {}},
        {"relations the axis does not take",
         with(anchored(), [](doc::Float& f) { f.h_rel = doc::RelativeFrom::TopMargin; f.v_rel = doc::RelativeFrom::Character; }),
         10, 10, "", {"<wp:positionH relativeFrom=\"column\">", "<wp:positionV relativeFrom=\"paragraph\">"}, {}},
        {"relations of each axis",
         with(anchored(), [](doc::Float& f) { f.h_rel = doc::RelativeFrom::InsideMargin; f.v_rel = doc::RelativeFrom::Line; }),
         10, 10, "", {"<wp:positionH relativeFrom=\"insideMargin\">", "<wp:positionV relativeFrom=\"line\">"}, {}},
        {"offset clamped", with(anchored(), [](doc::Float& f) { f.x = -20000; f.y = 7.5f; }), 10, 10, "",
         {"<wp:posOffset>-182880000</wp:posOffset>", "<wp:posOffset>95250</wp:posOffset>"}, {}},
        {"alignment instead of the offset",
         with(anchored(), [](doc::Float& f) { f.h_align = doc::AnchorAlign::Start; f.v_align = doc::AnchorAlign::End; f.x = 5; }),
         10, 10, "", {"<wp:align>left</wp:align>", "<wp:align>bottom</wp:align>"}, {"<wp:posOffset>"}},
        {"rotated a quarter turn", with(doc::Float{}, [](doc::Float& f) { f.rot = 90; }), 100, 50, "",
         {"<wp:effectExtent l=\"-317500\" t=\"317500\" r=\"-317500\" b=\"317500\"/>"}, {}},
        {"rotated a full turn back", with(doc::Float{}, [](doc::Float& f) { f.rot = -360; }), 100, 50, "",
         {"<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"}, {}},
        {"effect margins clamped",
         with(doc::Float{}, [](doc::Float& f) { f.effect = {2000, -1, kNaN, 1}; }), 100, 50, "",
         {"<wp:effectExtent l=\"20116800\" t=\"0\" r=\"0\" b=\"12700\"/>"}, {}},
        {"tight with a polygon of two points",
         with(anchored(doc::WrapKind::Tight), [&](doc::Float& f) { f.wrap_polygon = doc::Shared<doc::WrapPolygon>(two_points); }),
         10, 10, "",
         {"<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/><wp:lineTo x=\"0\" y=\"21600\"/>"
          "<wp:lineTo x=\"21600\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"0\"/></wp:wrapPolygon></wp:wrapTight>"}, {}},
        {"through with its own polygon, points as stored",
         with(anchored(doc::WrapKind::Through), [](doc::Float& f) {
             // Written as wrapText on the wrap element; the cases that leave it unset get
             // "bothSides".
             f.wrap_text = doc::WrapTextSide::Largest;
             // Three points are enough for the polygon to be kept, along with its edited flag. Its
             // points are not limited: 90000 goes out unchanged, although wrap_polygon_from_points
             // would stop at 86400.
             f.wrap_polygon = doc::Shared<doc::WrapPolygon>(doc::WrapPolygon{true, {{-5, 0}, {90000, 1}, {3, 3}}});
         }),
         10, 10, "",
         {"<wp:wrapThrough wrapText=\"largest\"><wp:wrapPolygon edited=\"1\"><wp:start x=\"-5\" y=\"0\"/><wp:lineTo x=\"90000\" y=\"1\"/>"}, {}},
        {"description equal to the title is left out", with(doc::Float{}, [](doc::Float& f) { f.alt.title = "T"; }), 1, 1, "T",
         {"<wp:docPr id=\"9\" name=\"N\" title=\"T\"/>"}, {"descr="}},
        {"decorative and hidden",
         with(doc::Float{}, [](doc::Float& f) { f.alt = {"", "T", true}; f.hidden = true; }), 1, 1, "d",
         {"<wp:docPr id=\"9\" name=\"N\" descr=\"d\" title=\"T\" hidden=\"1\"><a:extLst><a:ext uri=\"{C183D7F6-B498-43B3-948B-1728B52AA6E4}\">"
          "<adec:decorative xmlns:adec=\"http://schemas.microsoft.com/office/drawing/2017/decorative\" val=\"1\"/></a:ext></a:extLst></wp:docPr>"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each case, so the stacking counter starts over and every anchored
        // frame gets 251658241, whatever cases are added or moved.
        DocxWriteContext ctx;
        std::string out;
        // The id and name are the caller's and appear unchanged in wp:docPr, which is why the
        // expected fragments can spell out id="9" and name="N".
        write_drawing_anchor(ctx, out, c.f, c.w, c.h, "9", "N", c.descr);
        for (const auto& w : c.written) EXPECT_TRUE(has(out, w)) << w << "\n" << out;
        for (const auto& a : c.absent) EXPECT_FALSE(has(out, a)) << a << "\n" << out;
        // An anchor takes the next stacking number and leaves it in the context for the next
        // frame. An inline frame has no relativeHeight and must leave the counter where it was.
        EXPECT_EQ(ctx.last_relative_height, c.f.wrap == doc::WrapKind::Inline ? 251'658'240u : 251'658'241u);
    }
}

TEST(DrawingStoryCases, StackingOrderCountsOnFromTheLastOneWritten) {
    // One context for the whole test: the expectations below build on each other, so their order
    // matters.
    DocxWriteContext ctx;
    const auto relative_height = [&](doc::Float f) {
        std::string out;
        write_drawing_anchor(ctx, out, f, 1, 1, "1", "N", "");
        // The attribute name with its equals sign and opening quote is 16 characters long, so the
        // value runs from at + 16 to the next quote. When the attribute is absent the helper
        // answers "inline", which keeps that case from looking like a number.
        const auto at = out.find("relativeHeight=\"");
        return at == std::string::npos ? std::string("inline") : out.substr(at + 16, out.find('"', at + 16) - at - 16);
    };
    doc::Float z500 = anchored();
    // An explicit z is written as it is, even though it lies far below the 251658241 already used,
    // and the counter goes on from it: the next frame without a z gets 501.
    z500.z = 500;
    EXPECT_EQ(relative_height(anchored()), "251658241");
    EXPECT_EQ(relative_height(z500), "500");
    // Comes between 500 and 501 to show that an inline frame uses up no number.
    EXPECT_EQ(relative_height(doc::Float{}), "inline");
    EXPECT_EQ(relative_height(anchored()), "501");
    EXPECT_EQ(relative_height(anchored()), "502");
    // At the top of the range the counter stays put. Going one further would wrap to 0 and send
    // the newest frame below all the others.
    ctx.last_relative_height = UINT32_MAX;
    EXPECT_EQ(relative_height(anchored()), "4294967295");
}

TEST(DrawingStoryCases, WrapPolygonFromAnOutline) {
    struct Case {
        const char* name;
        // Fractions of the shape's box, where 1 is the full width or height and becomes 21600 in
        // the polygon.
        std::vector<doc::PointF> points;
        // Empty when no polygon is expected, which is the result for fewer than three usable
        // points.
        std::optional<size_t> size;
        // Compared with the start of the result only, so it may be shorter than the polygon and
        // may be empty.
        std::vector<std::pair<int32_t, int32_t>> first;
    };
    // Equal points are not merged, so 2000 copies of one point are enough to reach the limit of
    // 1024. Each is written as 0.5 * 21600 = 10800 and 0.25 * 21600 = 5400.
    std::vector<doc::PointF> many(2000, doc::PointF{0.5f, 0.25f});
    // Points that are not finite are dropped before the minimum of three is checked: four points
    // with one NaN still give a polygon, three with one infinity do not. Coordinates stop at four
    // boxes either way, so 5 * 21600 = 108000 becomes 86400.
    const Case cases[] = {
        {"two points", {{0, 0}, {1, 1}}, std::nullopt, {}},
        {"three points", {{0, 0}, {1, 0}, {0.5f, 1}}, 3, {{0, 0}, {21600, 0}, {10800, 21600}}},
        {"a point not finite is skipped", {{0, 0}, {kNaN, 0}, {1, 0}, {0.5f, 1}}, 3, {{0, 0}, {21600, 0}}},
        {"two points left once one is skipped", {{0, 0}, {1, std::numeric_limits<float>::infinity()}, {1, 0}}, std::nullopt, {}},
        {"far outside the box", {{5, -5}, {0, 0}, {1, 1}}, 3, {{86400, -86400}}},
        {"2000 points", many, 1024, {{10800, 5400}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = wrap_polygon_from_points(c.points);
        // An ASSERT, because the lines below read both optionals. Once they agree, testing p alone
        // is enough.
        ASSERT_EQ(p.has_value(), c.size.has_value());
        if (!p) continue;
        EXPECT_EQ(p->points.size(), *c.size);
        // A polygon derived from an outline counts as not edited, unlike one stored with the
        // frame, which brings its own flag.
        EXPECT_FALSE(p->edited);
        for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(p->points[i], c.first[i]) << i;
    }
}

// ---- Shapes and horizontal rules ---------------------------------------------------

TEST(DrawingStoryCases, HorizontalRuleOnlyForAPlainInlineRectangle) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; a case
        // works only on the shape it is given.
        void (*change)(doc::obj::Shape&);
        // True when the shape is written as a VML rectangle marked o:hr, false when it becomes a
        // DrawingML shape and the rule settings are not written.
        bool rule;
        std::vector<std::string> written;
    };
    // In the first case, a fill 50 percent transparent gives opacity 0.5 and the grey 128 gives
    // #808080. To stay a rule the shape must be inline, a rectangle, not flipped, not turned and
    // without a gradient; a rotation of 720 is two full turns and counts as none.
    const Case cases[] = {
        {"half transparent fill", [](doc::obj::Shape&) {}, true,
         {"<w:pict><v:rect id=\"_x0000_i1\" style=\"width:100pt;height:2pt\" alt=\"\" o:hr=\"t\" o:hrstd=\"f\" filled=\"t\" stroked=\"f\" "
          "fillcolor=\"#808080\" o:hrpct=\"50\"><v:fill opacity=\"0.5\"/></v:rect></w:pict>"}},
        {"no fill, a stroke too wide, hidden", [](doc::obj::Shape& s) {
             // Without a fill the rule has filled="f" and neither fillcolor nor a v:fill child.
             s.fill.reset();
             s.stroke = doc::Rgb{0, 0, 255};
             // Above the limit of 100 points, so strokeweight comes out as "100pt".
             s.stroke_width = 300;
             s.float_.hidden = true;
             s.extra.horizontal_rule->standard = true;
             s.extra.horizontal_rule->no_shade = true;
             s.extra.horizontal_rule->align = doc::TextAlign::Center;
             // A negative percentage is left out altogether: the expected text ends right after
             // o:hralign, without o:hrpct.
             s.extra.horizontal_rule->percent = -1;
         }, true,
         {"<w:pict><v:rect id=\"_x0000_i1\" style=\"width:100pt;height:2pt;visibility:hidden\" alt=\"\" o:hr=\"t\" o:hrstd=\"t\" "
          "filled=\"f\" stroked=\"t\" strokecolor=\"#0000FF\" strokeweight=\"100pt\" o:hrnoshade=\"t\" o:hralign=\"center\"/></w:pict>"}},
        {"fill alpha scales the fill", [](doc::obj::Shape& s) {
             // Replaces the half transparent fill with an opaque one, so that only the alpha below
             // acts on it. The case checks that a filled rule is still written; it does not pin an
             // opacity.
             s.fill = doc::ShapeFill(doc::SolidFill{{128, 128, 128}, 0});
             s.extra.fill_alpha = 250000;
         }, true, {"<v:rect ", "filled=\"t\""}},
        {"a full turn is no rotation", [](doc::obj::Shape& s) { s.float_.rot = 720; }, true, {"o:hr=\"t\""}},
        {"rotated a quarter turn", [](doc::obj::Shape& s) { s.float_.rot = 90; }, false, {"<wps:wsp>", "rot=\"5400000\""}},
        {"flipped", [](doc::obj::Shape& s) { s.float_.flip_v = true; }, false, {"<wps:wsp>"}},
        {"floating", [](doc::obj::Shape& s) { s.float_.wrap = doc::WrapKind::Square; }, false, {"<wp:anchor "}},
        {"an ellipse", [](doc::obj::Shape& s) { s.kind = doc::ShapeKind::Ellipse; }, false, {"prst=\"ellipse\""}},
        {"a gradient", [](doc::obj::Shape& s) { s.fill = doc::ShapeFill(doc::GradientFill{}); }, false, {"<wps:wsp>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::obj::Shape s = rectangle(100, 2);
        // The fill, and the rule below, must be in place before c.change runs: one case resets the
        // fill and writes through the rule's optional, which has to hold a value by then.
        s.fill = doc::ShapeFill(doc::SolidFill{{128, 128, 128}, 50});
        // The values are standard, no_shade, align and percent, in that order. Unset, they give
        // o:hrstd="f" and leave out o:hrnoshade and o:hralign.
        s.extra.horizontal_rule = doc::HorizontalRule{false, false, std::nullopt, 50.0f};
        c.change(s);
        const std::string body = body_with({doc::InlineObject{s}});
        EXPECT_EQ(has(body, "o:hr=\"t\""), c.rule) << body;
        // Together with the check above this pins that exactly one of the two forms is written.
        EXPECT_EQ(has(body, "<w:drawing>"), !c.rule);
        for (const auto& w : c.written) EXPECT_TRUE(has(body, w)) << w << "\n" << body;
    }
}

TEST(DrawingStoryCases, ShapeIdsTightWrapAndClampedSizes) {
    // Two shapes keeping one id: the first keeps it, the second takes the
    // next free one; a group member keeping it too takes another.
    doc::obj::Shape kept = rectangle();
    kept.extra.id = 40;
    doc::obj::Group group;
    // The child space is as large as the group itself, so the member is not scaled.
    group.w = group.h = group.ch_w = group.ch_h = 100;
    group.children.push_back({0, 0, doc::Box<doc::InlineObject>(doc::InlineObject{kept})});
    // The group comes last, so by the time its member asks for id 40 the first shape already has
    // it.
    const std::string ids = body_with({doc::InlineObject{kept}, doc::InlineObject{kept}, doc::InlineObject{group}});
    EXPECT_EQ(count(ids, "<wp:docPr id=\"40\""), 1u) << ids;
    // The leading space makes this match a whole id attribute on any element, so it also covers
    // the wps:cNvPr of the group member, which the check before does not see.
    EXPECT_EQ(count(ids, " id=\"40\""), 1u) << ids;
    std::vector<std::string> written_ids;
    // A top-level object has its drawing id in wp:docPr, a shape inside a group has it in
    // wps:cNvPr. Both draw on the same set of ids and must be collected together.
    for (const char* element : {"<wp:docPr id=\"", "<wps:cNvPr id=\""})
        for (size_t at = ids.find(element); at != std::string::npos; at = ids.find(element, at + 1)) {
            const size_t from = at + std::string_view(element).size();
            written_ids.push_back(ids.substr(from, ids.find('"', from) - from));
        }
    // Two shapes, the group and its member make four. Without this check a search that finds
    // nothing would pass the test for duplicates below.
    ASSERT_EQ(written_ids.size(), 4u) << ids;
    // Sorted as text, which is enough: the sort only has to bring equal ids next to each other for
    // adjacent_find.
    std::sort(written_ids.begin(), written_ids.end());
    EXPECT_EQ(std::adjacent_find(written_ids.begin(), written_ids.end()), written_ids.end()) << ids;

    // Tight wrap without a polygon of its own: the ellipse's outline, every
    // point inside the box.
    doc::obj::Shape ellipse = rectangle();
    ellipse.kind = doc::ShapeKind::Ellipse;
    ellipse.float_ = anchored(doc::WrapKind::Tight);
    const std::string tight = body_with({doc::InlineObject{ellipse}});
    EXPECT_TRUE(has(tight, "<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\">")) << tight;
    // These two points in a row are what the plain box would give, so finding them would mean the
    // outline was not used.
    EXPECT_FALSE(has(tight, "<wp:lineTo x=\"0\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"21600\"/>"));
    size_t points = 0;
    // Goes through the x attributes up to the end of the polygon. The search also hits the x of
    // wp:simplePos, which comes before the polygon and is skipped below.
    for (size_t at = tight.find(" x=\""); at != std::string::npos && at < tight.find("</wp:wrapPolygon>"); at = tight.find(" x=\"", at + 1)) {
        if (at < tight.find("<wp:wrapPolygon")) continue;
        // stoi stops at the closing quote and accepts a minus sign, so a point left of the box is
        // read as negative and fails the range check.
        const int x = std::stoi(tight.substr(at + 4));
        const size_t y_at = tight.find(" y=\"", at);
        const int y = std::stoi(tight.substr(y_at + 4));
        EXPECT_TRUE(x >= 0 && x <= 21600 && y >= 0 && y <= 21600) << x << "," << y;
        ++points;
    }
    // More than eight points tells a sampled curve from the four corners of the box, and also
    // shows that the loop really found some.
    EXPECT_GT(points, 8u);

    // A picture wider than 14400 points is written 14400 points wide.
    doc::WordDocument d = doc::new_word_document();
    // A PNG signature followed by plain text. The picture has to be written from its stored size
    // without the image being decoded.
    const std::string png = "\x89PNG\r\n\x1A\nimage";
    d.media["wide"] = std::make_shared<const std::vector<uint8_t>>(png.begin(), png.end());
    doc::obj::Image wide;
    wide.media = "wide";
    // Only the side that is too long is cut: the height stays 10 points, or 127000, so the
    // proportions are not kept.
    wide.w = 20000;
    wide.h = 10;
    d.body = blocks_of({doc::InlineObject{wide}});
    const std::string picture = main_part(d);
    EXPECT_TRUE(has(picture, "<wp:extent cx=\"182880000\" cy=\"127000\"/>")) << picture;
    // The frame's extent and the size in the picture's own properties are separate elements and
    // must get the same limit, or the picture would not fill its frame.
    EXPECT_TRUE(has(picture, "<a:ext cx=\"182880000\" cy=\"127000\"/>")) << picture;
}

// ---- Groups and canvases --------------------------------------------------------------

TEST(DrawingStoryCases, GroupsAndCanvases) {
    struct Case {
        const char* name;
        void (*change)(doc::obj::Group&);
        std::vector<std::string> written;
        std::vector<std::string> absent;
        // Counts wps:wsp elements, so it covers member shapes only; a picture member is not
        // included.
        size_t members;
        // Null means the report is not looked at, not that it must be empty.
        const char* reported;
    };
    // The group is 100 x 50 with a child space of 200 x 100, so its members are drawn at half
    // size. Angles are written in 60000ths of a degree: 30 becomes 1800000. Of 1200 members the
    // first 1000 are written. A canvas puts its rotation in an extension element of its own, and a
    // full turn writes none.
    const Case cases[] = {
        {"group", [](doc::obj::Group&) {},
         {"name=\"Group 1\"", "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/>"
                              "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"2540000\" cy=\"1270000\"/></a:xfrm></wpg:grpSpPr>"},
         {"<wpc:"}, 3, nullptr},
        {"rotated and flipped group", [](doc::obj::Group& g) { g.float_.rot = 30; g.float_.flip_h = true; },
         {"<a:xfrm rot=\"1800000\" flipH=\"1\">"}, {}, 3, nullptr},
        {"1200 members", [](doc::obj::Group& g) {
             while (g.children.size() < 1200) g.children.push_back(g.children.front());
         }, {}, {}, 1000, nullptr},
        {"a picture member without its media",
         [](doc::obj::Group& g) {
             // The name has no entry in the media store. Just this member is dropped, and the
             // report says why; the three rectangles beside it stay.
             doc::obj::Image img;
             img.media = "absent";
             g.children.push_back({1, 1, doc::Box<doc::InlineObject>(doc::InlineObject{img})});
         },
         {}, {"<pic:pic"}, 3, "its picture is not in the media store"},
        {"canvas", [](doc::obj::Group& g) { g.canvas = doc::CanvasStyle{}; },
         {"name=\"Canvas 1\"", "<wpc:wpc><wpc:bg><a:noFill/></wpc:bg><wpc:whole><a:ln><a:noFill/></a:ln></wpc:whole>"},
         {"<wpc:extLst>", "<wpg:wgp>"}, 3, nullptr},
        {"canvas with a too wide outline",
         [](doc::obj::Group& g) { g.canvas = doc::CanvasStyle{doc::ShapeFill(doc::SolidFill{{255, 0, 0}, 0}), doc::Rgb{0, 0, 255}, 300}; },
         {"<wpc:bg><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></wpc:bg>",
          "<wpc:whole><a:ln w=\"1270000\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></wpc:whole>"},
         {}, 3, nullptr},
        {"canvas rotated", [](doc::obj::Group& g) { g.canvas = doc::CanvasStyle{}; g.float_.rot = 30; },
         {"<wpc:extLst><a:ext uri=\"urn:tressel:canvas-xfrm\"><a:xfrm rot=\"1800000\"/></a:ext></wpc:extLst></wpc:wpc>"}, {}, 3, nullptr},
        {"canvas rotated a full turn", [](doc::obj::Group& g) { g.canvas = doc::CanvasStyle{}; g.float_.rot = 360; },
         {}, {"<wpc:extLst>"}, 3, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since the changes add members and turn the group into a
        // canvas.
        doc::obj::Group g;
        g.w = 100;
        g.h = 50;
        g.ch_w = 200;
        g.ch_h = 100;
        for (int i = 0; i < 3; ++i)
            g.children.push_back({static_cast<float>(i * 10), 0, doc::Box<doc::InlineObject>(doc::InlineObject{rectangle(10, 10)})});
        // Runs after the three members are in, because the case of 1200 members copies the first
        // one.
        c.change(g);
        WriteReport report;
        const std::string body = body_with({doc::InlineObject{g}}, &report);
        // The message shows only the first 3000 characters, since a group of 1000 members would
        // flood the log.
        for (const auto& w : c.written) EXPECT_TRUE(has(body, w)) << w << "\n" << body.substr(0, 3000);
        for (const auto& a : c.absent) EXPECT_FALSE(has(body, a)) << a;
        EXPECT_EQ(count(body, "<wps:wsp>"), c.members);
        if (c.reported) EXPECT_TRUE(mentions(report, c.reported));
    }
}

// ---- Text boxes -------------------------------------------------------------------------

XmlElement parsed(std::string_view xml) {
    auto e = parse_kept_markup(xml);
    EXPECT_TRUE(e) << xml;
    // After a failed parse the test goes on with an empty element, so the rest of the table still
    // runs.
    return e ? std::move(*e) : XmlElement{};
}

std::string written(const XmlElement& e) {
    std::string out;
    write_xml_element(e, out);
    return out;
}

TEST(DrawingStoryCases, KeptVmlShapeIdsRenumbered) {
    struct Case {
        const char* name;
        std::string xml;
        // The whole output is compared rather than fragments of it, so attribute order and
        // everything left alone are pinned too.
        std::string expected;
    };
    // With drawing id 7 a shape type becomes 10000 + 7 = 10007 and a shape becomes mirn_, its
    // element name, _7. A type attribute follows the renamed shape type, o:spid is dropped, and a
    // shape without an id gets one as its last attribute. A style is joined again without blanks
    // when its link changes, while a link to an unknown id leaves the style as it was.
    const Case cases[] = {
        {"shape type and shape",
         R"(<w:pict><v:shapetype id="_x0000_t202" coordsize="21600,21600"/><v:shape id="Text Box 2" o:spid="_x0000_s1026" type="#_x0000_t202"/></w:pict>)",
         R"(<w:pict><v:shapetype id="_x0000_t10007" coordsize="21600,21600"/><v:shape id="mirn_shape_7" type="#_x0000_t10007"/></w:pict>)"},
        {"a shape without an id",
         R"(<w:pict><v:shape o:spid="_x0000_s1026" style="width:1pt"/></w:pict>)",
         R"(<w:pict><v:shape style="width:1pt" id="mirn_shape_7"/></w:pict>)"},
        {"a rectangle's own id", R"(<w:pict><v:rect id="r1"/></w:pict>)", R"(<w:pict><v:rect id="mirn_rect_7"/></w:pict>)"},
        {"a link to the box itself follows its new id",
         R"(<w:pict><v:shape id="tb"><v:textbox style="mso-fit-shape-to-text:t; mso-next-textbox:#tb"/></v:shape></w:pict>)",
         R"(<w:pict><v:shape id="mirn_shape_7"><v:textbox style="mso-fit-shape-to-text:t;mso-next-textbox:#mirn_shape_7"/></v:shape></w:pict>)"},
        {"a link to an id not in the markup stays",
         R"(<w:pict><v:shape id="tb"><v:textbox style="mso-next-textbox:#other"/></v:shape></w:pict>)",
         R"(<w:pict><v:shape id="mirn_shape_7"><v:textbox style="mso-next-textbox:#other"/></v:shape></w:pict>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlElement e = parsed(c.xml);
        // Changes the element in place. New ids keep kept markup from clashing when the same box,
        // or two boxes with equal ids, end up in one document.
        rename_vml_shape_ids(e, "7");
        const std::string out = written(e);
        EXPECT_EQ(out, c.expected);
    }
    // A drawing id that does not read as a number numbers from 10000.
    XmlElement e = parsed(R"(<w:pict><v:shapetype id="t"/><v:shape type="#t"/></w:pict>)");
    // Only the shape type needs a number. The shape's own id takes the drawing id as text, so it
    // ends in _x.
    rename_vml_shape_ids(e, "x");
    EXPECT_TRUE(has(written(e), R"(<v:shapetype id="_x0000_t10000"/><v:shape type="#_x0000_t10000" id="mirn_shape_x"/>)")) << written(e);
}

TEST(DrawingStoryCases, SimpleKeptTextBoxes) {
    // At most one of these may stand beside the shape, before or after it, and its id must differ
    // from the shape's.
    const std::string type = R"(<v:shapetype id="_x0000_t202" coordsize="21600,21600"/>)";
    // The empty w:txbxContent marks where the box's text goes. A box that still holds a paragraph
    // there is not simple, and neither is one without this element.
    const std::string box = R"(<v:textbox><w:txbxContent/></v:textbox>)";
    struct Case {
        const char* name;
        std::string xml;
        bool simple;
    };
    // A box is simple when a w:pict holds one shape with one empty text box and at most one shape
    // type. A type attribute must name a shape type that is present, and any further element rules
    // the box out. A link to the next box may point only to the box itself; the property name is
    // matched whatever its case and spacing.
    const Case cases[] = {
        {"shape type then shape", "<w:pict>" + type + R"(<v:shape id="s" type="#_x0000_t202">)" + box + "</v:shape></w:pict>", true},
        {"a rectangle alone", R"(<w:pict><v:rect id="s">)" + box + "</v:rect></w:pict>", true},
        {"shape type after the shape", R"(<w:pict><v:rect>)" + box + "</v:rect>" + type + "</w:pict>", true},
        {"content still in the box", R"(<w:pict><v:rect><v:textbox><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:rect></w:pict>)", false},
        {"two boxes", R"(<w:pict><v:rect>)" + box + box + "</v:rect></w:pict>", false},
        {"no box content", R"(<w:pict><v:rect><v:textbox/></v:rect></w:pict>)", false},
        {"two shape types", "<w:pict>" + type + type + R"(<v:rect>)" + box + "</v:rect></w:pict>", false},
        {"shape type with the shape's id", R"(<w:pict><v:shapetype id="s"/><v:rect id="s">)" + box + "</v:rect></w:pict>", false},
        {"a type naming no shape type", R"(<w:pict><v:shape type="#_x0000_t202">)" + box + "</v:shape></w:pict>", false},
        {"another element", R"(<w:pict><v:rect>)" + box + R"(</v:rect><v:line/></w:pict>)", false},
        {"a link to the box itself",
         R"(<w:pict><v:rect id="s"><v:textbox style="mso-next-textbox:#s"><w:txbxContent/></v:textbox></v:rect></w:pict>)", true},
        {"a link to another box",
         R"(<w:pict><v:rect id="s"><v:textbox style="MSO-NEXT-TEXTBOX: #t"><w:txbxContent/></v:textbox></v:rect></w:pict>)", false},
        {"not a picture", R"(<w:object><v:rect>)" + box + "</v:rect></w:object>", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_simple_vml_textbox(parsed(c.xml)), c.simple) << c.name;

    // The link check depends on the shape's own id, so each style is tried on a shape that has one
    // and on one that has none.
    const XmlElement with_id = parsed(R"(<v:rect id="s"/>)");
    const XmlElement without_id = parsed(R"(<v:rect/>)");
    // With id "s" the link must be exactly "#s" or empty, and blanks around the name and value do
    // not matter. Without an id a value starting with "#" is refused, since it cannot mean the box
    // itself. Other properties are ignored even when their value looks like a link.
    const struct {
        const char* style;
        bool with_id, without_id;
    } links[] = {
        {"", true, true},
        {"mso-next-textbox:#s", true, false},
        {" mso-next-textbox : #s ;color:red", true, false},
        {"mso-next-textbox:#t", false, false},
        {"mso-next-textbox:s", false, true},
        {"mso-next-textbox:", true, true},
        {"other:#t", true, true},
    };
    for (const auto& l : links) {
        EXPECT_EQ(textbox_next_link_ok(with_id, l.style), l.with_id) << l.style;
        EXPECT_EQ(textbox_next_link_ok(without_id, l.style), l.without_id) << l.style;
    }
}

TEST(DrawingStoryCases, NestedTextBoxGuard) {
    // Holds the stories being written, outermost first, in ids. A caller enters a story before
    // writing it and takes the id off again afterwards.
    NestedStories s;
    EXPECT_TRUE(enter_nested_story(s, 1));
    EXPECT_FALSE(enter_nested_story(s, 1)) << "a story inside itself";
    EXPECT_TRUE(enter_nested_story(s, 2));
    EXPECT_TRUE(enter_nested_story(s, 3));
    EXPECT_TRUE(enter_nested_story(s, 4));
    EXPECT_FALSE(enter_nested_story(s, 5)) << "a fifth level";
    // The two refused entries left nothing behind. A caller must therefore pop only after a
    // successful entry.
    EXPECT_EQ(s.ids.size(), 4u);
    // Goes back to the top-level box without leaving it, so the count of nested entries runs on.
    // Stories 2, 3 and 4 have used three of the 64, and the 61 entries below use up the rest: 3 +
    // 61 = 64.
    s.ids.resize(1);
    // 64 nested entries below one top-level box in all, however spread.
    for (uint32_t i = 0; i < 61; ++i) {
        ASSERT_TRUE(enter_nested_story(s, 100 + i)) << i;
        // Leaves the story again, so the depth stays at two and only the total can stop the next
        // entry.
        s.ids.pop_back();
    }
    EXPECT_FALSE(enter_nested_story(s, 999)) << "the 65th nested entry";
    // An empty list makes the next entry a top-level one, which starts the total from zero again.
    s.ids.clear();
    EXPECT_TRUE(enter_nested_story(s, 1)) << "a new top-level box counts again";
    EXPECT_TRUE(enter_nested_story(s, 2));

    // In a document: a box whose story holds a box of the same story, and a
    // chain six boxes deep.
    doc::WordDocument d = doc::new_word_document();
    // The box refers to its text by story id and does not hold it, which is what makes a story
    // that contains itself possible.
    const auto box_of = [](uint32_t story) {
        doc::obj::Shape s = rectangle(50, 20);
        s.kind = doc::ShapeKind::TextBox;
        s.story = story;
        return doc::InlineObject{s};
    };
    // The part is added empty first, because its blocks need an id that exists only afterwards.
    const uint32_t self = doc::add_story_part(d, doc::StoryKind::TextBox, {});
    d.parts.at(self).blocks = blocks_of({box_of(self)});
    std::vector<uint32_t> chain;
    for (int i = 0; i < 6; ++i) chain.push_back(doc::add_story_part(d, doc::StoryKind::TextBox, {}));
    // Links each story to the next. The last one stays empty and ends the chain.
    for (size_t i = 0; i + 1 < chain.size(); ++i) d.parts.at(chain[i]).blocks = blocks_of({box_of(chain[i + 1])});
    d.body = blocks_of({box_of(self)});
    const std::string own = main_part(d);
    EXPECT_EQ(count(own, "<wps:txbx>"), 1u);
    // The body's box opens the story and writes its text. Inside it the same box comes up again,
    // is refused, and is written as a bare shape: one wps:txbx, two wps:wsp.
    EXPECT_EQ(count(own, "<wps:wsp>"), 2u) << "the inner box stays, without its text";
    d.body = blocks_of({box_of(chain[0])});
    const std::string deep = main_part(d);
    // Boxes one to four are written with their text. The fifth stands in the fourth's text and is
    // written without its own, and since the sixth stands only in that text it does not appear:
    // four texts, five shapes.
    EXPECT_EQ(count(deep, "<wps:txbx>"), 4u);
    EXPECT_EQ(count(deep, "<wps:wsp>"), 5u);
}

// ---- Kept VML used again, or not ----------------------------------------------------------

constexpr std::string_view kKeptRect = R"(<w:pict><v:rect style="width:100pt;height:50pt" fillcolor="#FF0000" stroked="f"/></w:pict>)";
// Size, stroke colour and stroke width agree with the shape made by line_with_kept_markup. The id
// is there to be replaced.
constexpr std::string_view kKeptLine =
    R"(<w:pict><v:line id="line1" style="position:absolute;margin-left:10pt;margin-top:20pt;width:100pt;height:50pt;z-index:1")"
    R"( from="0,0" to="100pt,50pt" stroked="t" strokecolor="#4a7ebb" strokeweight="1pt"/></w:pict>)";

// Returns a shape as if just read: the kept markup plus a copy of the size and fill it stood for.
// A test that changes the shape afterwards makes the two disagree, which must rule the markup out.
doc::obj::Shape shape_with_kept_rect(std::string_view xml, std::vector<doc::EmbeddedRef> refs = {}) {
    doc::obj::Shape s = rectangle();
    s.fill = doc::ShapeFill(doc::SolidFill{{255, 0, 0}, 0});
    doc::VmlRectSource src;
    src.frame = doc::Embedded{std::string(xml), std::move(refs)};
    // Copied from the finished shape, so the record starts out equal to the model whatever
    // defaults rectangle() has.
    src.w = s.w;
    src.h = s.h;
    src.fill = s.fill;
    s.extra.vml_rect = src;
    return s;
}

// The same for a line, where the recorded values are the size, the stroke colour and the stroke
// width.
doc::obj::Shape line_with_kept_markup(std::string xml) {
    doc::obj::Shape s = rectangle();
    s.kind = doc::ShapeKind::Line;
    s.stroke = doc::Rgb{0x4a, 0x7e, 0xbb};
    s.stroke_width = 1;
    doc::VmlLineSource src;
    src.frame = doc::Embedded{std::move(xml), {}};
    src.w = s.w;
    src.h = s.h;
    src.stroke = s.stroke;
    src.stroke_width = 1;
    s.extra.vml_line = src;
    return s;
}

TEST(DrawingStoryCases, KeptVmlRectanglesAndLinesOnlyWhileUnchangedAndSmall) {
    // Pads the line's markup to an exact number of bytes, so the cases can state a size. It must
    // be given more than the markup and the padding attribute already take, or the unsigned
    // subtraction wraps.
    const auto padded = [](size_t size) {
        std::string xml(kKeptLine);
        const std::string pad = " xmlns:pad=\"";
        // A namespace declaration nobody uses adds length without changing what the line looks
        // like.
        const size_t room = size - xml.size() - pad.size() - 1;
        // The blank in front of "from" places the padding between two attributes of v:line, so the
        // markup stays well formed.
        xml.insert(xml.find(" from="), pad + std::string(room, 'u') + "\"");
        EXPECT_EQ(xml.size(), size);
        return xml;
    };
    struct Case {
        const char* name;
        doc::obj::Shape shape;
        bool vml;
    };
    // This shape and the ones after it each differ from the kept markup in a single property, so a
    // case that fails names the property that was not compared.
    doc::obj::Shape resized = shape_with_kept_rect(kKeptRect);
    resized.w = 120;
    doc::obj::Shape with_story = shape_with_kept_rect(kKeptRect);
    // No part 3 exists in the document. Having a story at all is enough to give up the kept
    // rectangle, which has no room for text.
    with_story.story = 3;
    doc::obj::Shape shadowed = shape_with_kept_rect(kKeptRect);
    shadowed.effects.shadow = doc::Shadow{};
    doc::obj::Shape more_alpha = shape_with_kept_rect(kKeptRect);
    more_alpha.extra.fill_alpha = 50000;
    doc::obj::Shape kept_id = shape_with_kept_rect(kKeptRect);
    // Kept VML gets a new mirn_ id when written, so a shape that has to keep a drawing id goes out
    // as DrawingML.
    kept_id.extra.id = 5;
    doc::obj::Shape thicker = line_with_kept_markup(std::string(kKeptLine));
    thicker.stroke_width = 2;
    // Markup of 16384 bytes is still used and markup of 20000 is not. A rectangle with any child
    // element is refused too, even a bare v:fill, as is one that needs a relationship for its
    // image.
    const Case cases[] = {
        {"rectangle unchanged", shape_with_kept_rect(kKeptRect), true},
        {"rectangle resized", resized, false},
        {"rectangle given a story", with_story, false},
        {"rectangle given a shadow", shadowed, false},
        {"rectangle given a fill alpha", more_alpha, false},
        {"rectangle keeping a shape id", kept_id, false},
        {"rectangle with an image fill",
         shape_with_kept_rect(R"(<w:pict><v:rect style="width:100pt;height:50pt"><v:fill r:id="rIdF" type="frame"/></v:rect></w:pict>)",
                              {{"rIdF", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", "word/media/f.png", false}}),
         false},
        {"rectangle with a child", shape_with_kept_rect(R"(<w:pict><v:rect style="width:1pt"><v:fill/></v:rect></w:pict>)"), false},
        {"line unchanged", line_with_kept_markup(std::string(kKeptLine)), true},
        {"line of 16384 bytes", line_with_kept_markup(padded(16'384)), true},
        {"line of 20000 bytes", line_with_kept_markup(padded(20'000)), false},
        {"line made thicker", thicker, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = body_with({doc::InlineObject{c.shape}});
        EXPECT_EQ(has(body, "<w:pict>"), c.vml) << body.substr(0, 2000);
        EXPECT_EQ(has(body, "<w:drawing>"), !c.vml);
        // Holds for the rectangle as well, whose kept markup has no id at all: one is added rather
        // than only replaced.
        if (c.vml) EXPECT_TRUE(has(body, "id=\"mirn_")) << body.substr(0, 2000);
        EXPECT_FALSE(has(body, "o:spid"));
    }
}

TEST(DrawingStoryCases, KeptVmlPictureOnlyWhileItsImageIsTheOneRead) {
    const std::string png = "\x89PNG\r\n\x1A\npicture";
    const std::string xml =
        R"(<w:pict w14:anchorId="1A2B3C4D"><v:shape id="p" o:spid="_x0000_i1025" style="width:100pt;height:50pt"><v:imagedata r:id="rIdP" o:title=""/></v:shape></w:pict>)";
    struct Case {
        const char* name;
        // Gets the document as well as the image, because one case changes the stored bytes and
        // leaves the image model alone.
        void (*change)(doc::WordDocument&, doc::obj::Image&);
        bool vml;
    };
    const Case cases[] = {
        {"unchanged", [](doc::WordDocument&, doc::obj::Image&) {}, true},
        {"image bytes changed", [](doc::WordDocument& d, doc::obj::Image&) {
             const std::string other = "\x89PNG\r\n\x1A\nanother";
             // Puts other bytes under the same name. The size and the name still match, so only
             // the stored hash can reveal the change.
             d.media["p"] = std::make_shared<const std::vector<uint8_t>>(other.begin(), other.end());
         }, false},
        {"cropped", [](doc::WordDocument&, doc::obj::Image& i) { i.crop[0] = 0.1f; }, false},
        {"new alternative text", [](doc::WordDocument&, doc::obj::Image& i) { i.alt = "new"; }, false},
        {"given a stroke", [](doc::WordDocument&, doc::obj::Image& i) {
             // Works on a copy of the appearance and puts it back whole. The copy still has the
             // kept markup, so the new stroke alone decides the case.
             doc::PictureAppearance a = **i.appearance;
             a.stroke = doc::Rgb{1, 2, 3};
             i.appearance = doc::Shared<doc::PictureAppearance>(a);
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::WordDocument d = doc::new_word_document();
        d.media["p"] = std::make_shared<const std::vector<uint8_t>>(png.begin(), png.end());
        doc::obj::Image img;
        img.media = "p";
        img.w = 100;
        img.h = 50;
        doc::VmlPictureSource src;
        // The relationship leads from the id in the markup to the media name, which lets the
        // writer give the image a new id in the new document.
        src.frame = doc::Embedded{xml, {{"rIdP", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", "p", false}}};
        src.media = "p";
        // Taken from the first bytes before the case changes anything, as it would be when a
        // document is read.
        src.data_sha256 = doc::sha256(png);
        src.w = 100;
        src.h = 50;
        doc::PictureAppearance a;
        a.vml = doc::Shared<doc::VmlPictureSource>(src);
        img.appearance = doc::Shared<doc::PictureAppearance>(a);
        // Runs once the image and its source are complete and agree, so a case starts from a
        // picture that could be written from its markup.
        c.change(d, img);
        d.body = blocks_of({doc::InlineObject{img}});
        const std::string body = main_part(d);
        // Matches only up to the opening quote, since the relationship id is assigned afresh and
        // need not be rIdP.
        EXPECT_EQ(has(body, "<v:imagedata r:id=\""), c.vml) << body.substr(0, 2000);
        EXPECT_EQ(has(body, "<pic:pic>"), !c.vml);
        if (c.vml) {
            EXPECT_FALSE(has(body, "w14:anchorId")) << "a drawing id of the old document";
            EXPECT_FALSE(has(body, "o:spid"));
        }
    }
}

// ---- Pictures ---------------------------------------------------------------------------

doc::WordDocument picture_document(std::vector<doc::obj::Image> images) {
    doc::WordDocument d = doc::new_word_document();
    const std::string png = "\x89PNG\r\n\x1A\npicture";
    // The name after the last slash, "pic.png", is what appears as the picture's name in
    // pic:cNvPr.
    d.media["media/pic.png"] = std::make_shared<const std::vector<uint8_t>>(png.begin(), png.end());
    std::vector<doc::InlineObject> objects;
    for (auto& i : images) objects.push_back(doc::InlineObject{std::move(i)});
    d.body = blocks_of(std::move(objects));
    return d;
}

// No appearance differs from a default one: without it no a:ln is written, while a default
// appearance writes a line of width 0 without fill.
doc::obj::Image picture(std::optional<doc::PictureAppearance> appearance = std::nullopt) {
    doc::obj::Image img;
    img.media = "media/pic.png";
    img.w = 40;
    img.h = 30;
    if (appearance) img.appearance = doc::Shared<doc::PictureAppearance>(*appearance);
    return img;
}

TEST(DrawingStoryCases, PicturesFromTheirAppearance) {
    struct Case {
        const char* name;
        doc::obj::Image img;
        std::vector<std::string> written;
        std::vector<std::string> absent;
    };
    const auto with = [](auto change) {
        doc::PictureAppearance a;
        change(a);
        return picture(a);
    };
    doc::obj::Image cropped = picture();
    // The sides are left, top, right and bottom as fractions, written in 1000ths of a percent: 0.1
    // becomes 10000, 1.5 stops at the full 100000 and NaN becomes 0.
    cropped.crop = {0.1f, 0, 1.5f, kNaN};
    doc::obj::Image uncropped = picture();
    // A negative crop counts as 0, and when no side is cropped the whole a:srcRect is left out.
    uncropped.crop = {0, -0.5f, 0, 0};
    // A transparency of 30 leaves (100 - 30) * 1000 = 70000. Reflection{20, 40, 2, 1} gives start
    // alpha 80000, end position 40000, distance 25400 and blur 12700; a NaN transparency falls
    // back to 50000 and a NaN distance to 0. The kinds heart and flowchart or are written as a
    // plain rectangle, and a corner stops at 50000.
    const Case cases[] = {
        {"no appearance", picture(),
         {"<pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"pic.png\" descr=\"\"/><pic:cNvPicPr>"
          "<a:picLocks noChangeArrowheads=\"1\" noChangeAspect=\"1\"/></pic:cNvPicPr></pic:nvPicPr>",
          "<pic:blipFill><a:blip r:embed=\"rId", "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>",
          "<pic:spPr bwMode=\"auto\"><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"508000\" cy=\"381000\"/></a:xfrm>"
          "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"},
         {"<a:ln", "<a:srcRect"}},
        {"cropped", cropped, {"<a:srcRect l=\"10000\" t=\"0\" r=\"100000\" b=\"0\"/>"}, {}},
        {"a negative crop is none", uncropped, {}, {"<a:srcRect"}},
        {"30 % transparent", with([](doc::PictureAppearance& a) { a.transparency = 30; }),
         {"\"><a:alphaModFix amt=\"70000\"/></a:blip>"}, {}},
        {"transparency not a number", with([](doc::PictureAppearance& a) { a.transparency = kNaN; }), {}, {"alphaModFix"}},
        {"an appearance without stroke", with([](doc::PictureAppearance&) {}),
         {"<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:ln w=\"0\"><a:noFill/></a:ln></pic:spPr>"}, {"<a:effectLst"}},
        {"a heart is a rectangle", with([](doc::PictureAppearance& a) { a.geometry = doc::ShapeKind::Heart; }),
         {"prst=\"rect\""}, {}},
        {"a flowchart or is a rectangle", with([](doc::PictureAppearance& a) { a.geometry = doc::ShapeKind::FlowchartOr; }),
         {"prst=\"rect\""}, {}},
        {"rounded, corner too large",
         with([](doc::PictureAppearance& a) { a.geometry = doc::ShapeKind::RoundedRectangle; a.corner = 80000; }),
         {"<a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 50000\"/></a:avLst></a:prstGeom>"}, {}},
        {"an outline with its line",
         with([](doc::PictureAppearance& a) {
             a.stroke = doc::Rgb{1, 2, 3};
             // Stops at 100 points, written as w="1270000".
             a.stroke_width = 150;
             a.line.cap = doc::LineCap::Round;
             a.line.compound = doc::LineCompound::ThinThick;
             a.line.dash = doc::PresetDash::LgDashDot;
             // Stops at 100000000 when written as the miter limit.
             a.line.join = doc::LineJoinMiter{400000000};
         }),
         {"<a:ln w=\"1270000\" cap=\"rnd\" cmpd=\"thinThick\"><a:solidFill><a:srgbClr val=\"010203\"><a:alpha val=\"100000\"/></a:srgbClr></a:solidFill>"
          "<a:prstDash val=\"lgDashDot\"/><a:miter lim=\"100000000\"/></a:ln>"}, {}},
        {"a reflection of size 40", with([](doc::PictureAppearance& a) { a.reflection = doc::Reflection{20, 40, 2, 1}; }),
         {"<a:effectLst><a:reflection blurRad=\"12700\" stA=\"80000\" stPos=\"0\" endA=\"0\" endPos=\"40000\" dist=\"25400\" "
          "dir=\"5400000\" fadeDir=\"5400000\" sx=\"100000\" sy=\"-100000\" kx=\"0\" ky=\"0\" algn=\"bl\" rotWithShape=\"0\"/></a:effectLst>"}, {}},
        {"a reflection whose transparency is not a number",
         with([](doc::PictureAppearance& a) { a.reflection = doc::Reflection{kNaN, 40, kNaN, 1}; }),
         {"stA=\"50000\"", "dist=\"0\""}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = main_part(picture_document({c.img}));
        for (const auto& w : c.written) EXPECT_TRUE(has(body, w)) << w << "\n" << body;
        for (const auto& a : c.absent) EXPECT_FALSE(has(body, a)) << a;
    }
    // Two pictures of one media share one relationship.
    const std::string two = main_part(picture_document({picture(), picture()}));
    const size_t first = two.find("r:embed=\"");
    const size_t second = two.find("r:embed=\"", first + 1);
    // Must hold before the next line, because substr throws when it starts at npos.
    ASSERT_NE(second, std::string::npos);
    // Of the 16 characters nine are the attribute name up to its opening quote. The other seven
    // cover an id of up to three digits together with its closing quote, so rId1 cannot pass for
    // rId12.
    EXPECT_EQ(two.substr(first, 16), two.substr(second, 16));
}

// ---- Shapes -----------------------------------------------------------------------------

TEST(DrawingStoryCases, ShapesFromTheirModel) {
    struct Case {
        const char* name;
        doc::obj::Shape shape;
        std::vector<std::string> written;
        std::vector<std::string> absent;
    };
    // Sets the kind before the change runs, so a case can rely on it or replace it.
    const auto shape = [](doc::ShapeKind kind, auto change) {
        doc::obj::Shape s = rectangle(100, 50);
        s.kind = kind;
        change(s);
        return s;
    };
    // Coordinates are in points like the shape's size: y = 1 is written as 12700. The x values
    // repeat after 50 points, which keeps a long path inside the 100 point width.
    const auto path_of = [](size_t n, bool closed) {
        doc::FreePath p;
        for (size_t i = 0; i < n; ++i) p.pts.push_back({static_cast<float>(i % 50), 1});
        p.closed = closed;
        return p;
    };
    // A path of one point would have nothing to draw, so the writer adds a line from the point to
    // itself.
    doc::Freeform one_point;
    one_point.paths = {path_of(1, false)};
    doc::Freeform closed;
    closed.paths = {path_of(3, true)};
    doc::Freeform long_path;
    long_path.paths = {path_of(6000, false)};
    // Closed on purpose: a closed free form is normally filled, but ink is written with
    // fill="none" all the same.
    doc::Freeform ink;
    ink.paths = {path_of(3, true)};
    ink.ink = doc::InkTool::Pen;
    // Half transparent ink is written as an alpha of 50000 on its stroke colour.
    ink.alpha = 0.5f;
    const Case cases[] = {
        {"rectangle, solid fill, black outline",
         shape(doc::ShapeKind::Rectangle, [](doc::obj::Shape& s) {
             s.fill = doc::ShapeFill(doc::SolidFill{{0x10, 0x20, 0x30}, 0});
             s.stroke = doc::Rgb{0, 0, 0};
             s.stroke_width = 1;
         }),
         {"<wps:wsp><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm>"
          "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill>"
          "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln></wps:spPr><wps:bodyPr/></wps:wsp>"},
         {"<wps:cNvPr"}},
        {"text box kind", shape(doc::ShapeKind::TextBox, [](doc::obj::Shape&) {}),
         {"<wps:cNvSpPr txBox=\"1\"/>", "prst=\"rect\""}, {}},
        {"straight connector", shape(doc::ShapeKind::StraightConnector, [](doc::obj::Shape& s) {
             // A connector has no area, so this fill must be dropped and a:noFill written in its
             // place.
             s.fill = doc::ShapeFill(doc::SolidFill{{1, 1, 1}, 0});
         }),
         {"<wps:cNvCnPr/>", "prst=\"straightConnector1\"", "</a:prstGeom><a:noFill/>"}, {"<a:solidFill>"}},
        {"connected connector", shape(doc::ShapeKind::ElbowConnector, [](doc::obj::Shape& s) {
             // Written as id 5 and index 2 although the document has no shape 5. Only the start is
             // connected, so a:endCxn must not appear.
             s.extra.start = doc::ConnEnd{5, 2};
         }),
         {"<wps:cNvCnPr><a:stCxn id=\"5\" idx=\"2\"/></wps:cNvCnPr>", "prst=\"bentConnector3\""}, {"a:endCxn"}},
        {"rounded, corner too large", shape(doc::ShapeKind::RoundedRectangle, [](doc::obj::Shape& s) { s.extra.corner = 70000; }),
         {"<a:gd name=\"adj\" fmla=\"val 50000\"/>"}, {}},
        {"free form of one point", shape(doc::ShapeKind::Freeform, [&](doc::obj::Shape& s) { s.freeform = doc::Shared<doc::Freeform>(one_point); }),
         {"<a:path w=\"1270000\" h=\"635000\" fill=\"none\"><a:moveTo><a:pt x=\"0\" y=\"12700\"/></a:moveTo>"
          "<a:lnTo><a:pt x=\"0\" y=\"12700\"/></a:lnTo></a:path>"}, {}},
        {"closed free form", shape(doc::ShapeKind::Freeform, [&](doc::obj::Shape& s) { s.freeform = doc::Shared<doc::Freeform>(closed); }),
         {"<a:path w=\"1270000\" h=\"635000\"><a:moveTo>", "<a:close/></a:path>"}, {"fill=\"none\""}},
        {"ink, half transparent", shape(doc::ShapeKind::Freeform, [&](doc::obj::Shape& s) {
             s.freeform = doc::Shared<doc::Freeform>(ink);
             // Given to show that ink ignores it. The round cap and the round join are expected
             // too, though the case sets neither.
             s.fill = doc::ShapeFill(doc::SolidFill{{1, 1, 1}, 0});
             s.stroke = doc::Rgb{0xFF, 0, 0};
             s.stroke_width = 2;
         }),
         {"name=\"Ink Pen ", "fill=\"none\"", "<a:noFill/><a:ln w=\"25400\" cap=\"rnd\"><a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/>"
          "</a:srgbClr></a:solidFill><a:round/></a:ln>"}, {}},
        {"no stroke, a preset dash", shape(doc::ShapeKind::Rectangle, [](doc::obj::Shape& s) { s.extra.line.dash = doc::PresetDash::SysDot; }),
         {"<a:ln><a:noFill/><a:prstDash val=\"sysDot\"/></a:ln>"}, {}},
        {"custom dash of 70 pairs", shape(doc::ShapeKind::Rectangle, [](doc::obj::Shape& s) {
             doc::CustomDash d;
             // Six more than the 64 pairs that are written. The table can only test for presence,
             // so the loop below counts them for this case.
             d.segments.assign(70, {300000, 100000});
             s.extra.dash = doc::LineDash(d);
         }),
         {"<a:custDash><a:ds d=\"300000\" sp=\"100000\"/>"}, {}},
        {"unknown warp, no auto fit", shape(doc::ShapeKind::Rectangle, [](doc::obj::Shape& s) { s.extra.warp = doc::TextWarp{"textNoSuchWarp", {}}; }),
         {"<wps:bodyPr/>"}, {"prstTxWarp"}},
        {"known warp", shape(doc::ShapeKind::Rectangle, [](doc::obj::Shape& s) {
             // A known warp goes out with its adjustment, negative values included. An unknown
             // name drops the whole warp and leaves a bare wps:bodyPr.
             s.extra.warp = doc::TextWarp{"textArchUp", {{"adj", -5}}};
         }),
         {"<wps:bodyPr><a:prstTxWarp prst=\"textArchUp\"><a:avLst><a:gd name=\"adj\" fmla=\"val -5\"/></a:avLst></a:prstTxWarp></wps:bodyPr>"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = body_with({doc::InlineObject{c.shape}});
        for (const auto& w : c.written) EXPECT_TRUE(has(body, w)) << w << "\n" << body.substr(0, 4000);
        for (const auto& a : c.absent) EXPECT_FALSE(has(body, a)) << a;
        if (std::string_view(c.name) == "custom dash of 70 pairs") EXPECT_EQ(count(body, "<a:ds "), 64u);
    }
    doc::obj::Shape long_one = rectangle();
    long_one.kind = doc::ShapeKind::Freeform;
    long_one.freeform = doc::Shared<doc::Freeform>(long_path);
    const std::string long_body = body_with({doc::InlineObject{long_one}});
    // The path has 6000 points and stops at 5000: one a:moveTo and 4999 a:lnTo. The sum is
    // compared because the first point is a different element from the rest.
    EXPECT_EQ(count(long_body, "<a:moveTo>") + count(long_body, "<a:lnTo>"), 5000u);
}

// ---- Equations ----------------------------------------------------------------------------

doc::InlineObject equation_array(std::vector<std::vector<std::string>> rows, bool display = true) {
    doc::math::EqArr array;
    for (const auto& texts : rows) {
        doc::MList row;
        for (const auto& t : texts) {
            doc::MRun r;
            r.text = t;
            row.push_back(doc::MNode{r});
        }
        array.rows.push_back(std::move(row));
    }
    doc::obj::Equation e;
    e.display = display;
    e.math.nodes.push_back(doc::MNode{std::move(array)});
    // Differs from the rows on purpose. Where the test finds "kept", the equation went out from
    // this markup; where it finds the row texts, it was written from the nodes.
    e.math.omml = "<m:oMath><m:r><m:t>kept</m:t></m:r></m:oMath>";
    return doc::InlineObject{std::move(e)};
}

// The texts of the OMML runs of the body, one string per equation.
std::vector<std::string> equation_texts(const std::string& body) {
    std::vector<std::string> out;
    // The closing bracket in the search keeps an enclosing m:oMathPara from being counted as an
    // equation.
    for (size_t at = body.find("<m:oMath>"); at != std::string::npos; at = body.find("<m:oMath>", at + 1)) {
        const size_t end = body.find("</m:oMath>", at);
        std::string texts;
        // Searches without the closing bracket, because m:t may have an attribute such as
        // xml:space.
        for (size_t t = body.find("<m:t", at); t != std::string::npos && t < end; t = body.find("<m:t", t + 1)) {
            const size_t from = body.find('>', t) + 1;
            // The bar ends each text, so a number added as a run of its own shows up as "#|1|" and
            // not as "#1|".
            texts += body.substr(from, body.find("</m:t>", from) - from) + "|";
        }
        out.push_back(texts);
    }
    return out;
}

TEST(DrawingStoryCases, NumberedEquationRows) {
    // A "#" that ends its row gets the number in a new run behind it, and the "#" itself stays in
    // the text. A "#" elsewhere in a displayed array uses up a number without showing it, and an
    // array that shows no number is written from its kept markup. The counter runs on from one
    // equation to the next.
    const std::string body = body_with({
        equation_array({{"E=mc^2#"}, {"a=b"}}),     // numbered 1; the second row has no mark
        equation_array({{"x#y"}}),                   // advances to 2 without a number
        equation_array({{"p#", "q"}, {"r", "z#"}}),  // the mark is not last in its row: 3; then 4
        equation_array({{"inline#"}}, false),        // not displayed: not counted
        equation_array({{"w#"}}),                    // 5
    });
    EXPECT_EQ(equation_texts(body),
              (std::vector<std::string>{"E=mc^2#|1|a=b|", "kept|", "p#|q|r|z#|4|", "kept|", "w#|5|"}))
        << body;
}

// ---- Graphic frames kept with their alternate content ---------------------------------

TEST(DrawingStoryCases, KeptGraphicFramesWithAlternateContent) {
    // The extent of 1 x 1, the id 5 and the inline frame are out of date on purpose. They must
    // give way to the object's own size, a new id and an anchor.
    const std::string chart_frame =
        R"(<w:drawing><wp:inline><wp:extent cx="1" cy="1"/><wp:docPr id="5" name="Chart 5"/><a:graphic>)"
        R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart r:id="rIdC"/></a:graphicData>)"
        R"(</a:graphic></wp:inline></w:drawing>)";
    const std::string picture_frame =
        R"(<w:drawing><wp:inline><wp:extent cx="1" cy="1"/><wp:docPr id="6" name="Picture 6"/><a:graphic>)"
        R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="p"/>)"
        R"(<pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rIdP"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData>)"
        R"(</a:graphic></wp:inline></w:drawing>)";
    struct Case {
        const char* name;
        std::string xml;
        size_t frames;  // w:drawing elements written
        bool alternate;
        // Null when the case has no fragment that must come through unchanged.
        const char* kept;  // written as it was
    };
    // The alternate content is written only when the choice has a graphic and a fallback exists. A
    // fallback without a graphic is kept as it was. With a choice alone the drawing is written
    // without the wrapper, and a choice without a graphic leaves nothing to write, even though its
    // fallback has a picture.
    const Case cases[] = {
        {"choice and fallback picture",
         R"(<mc:AlternateContent><mc:Choice Requires="cx1">)" + chart_frame + "</mc:Choice><mc:Fallback>" + picture_frame +
             "</mc:Fallback></mc:AlternateContent>",
         2, true, nullptr},
        {"fallback without a graphic",
         R"(<mc:AlternateContent><mc:Choice Requires="cx1">)" + chart_frame +
             R"(</mc:Choice><mc:Fallback><w:t>no chart</w:t></mc:Fallback></mc:AlternateContent>)",
         1, true, "<mc:Fallback><w:t>no chart</w:t></mc:Fallback>"},
        {"choice only", R"(<mc:AlternateContent><mc:Choice Requires="cx1">)" + chart_frame + "</mc:Choice></mc:AlternateContent>",
         1, false, nullptr},
        {"a choice without a graphic",
         R"(<mc:AlternateContent><mc:Choice Requires="cx1"><w:t>x</w:t></mc:Choice><mc:Fallback>)" + picture_frame +
             "</mc:Fallback></mc:AlternateContent>",
         0, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::WordDocument d = doc::new_word_document();
        const auto bytes = [](std::string_view t) { return std::make_shared<const std::vector<uint8_t>>(t.begin(), t.end()); };
        // Embedded parts are stored under their package names, the same names that the
        // relationships below use as targets.
        d.side_data["word/charts/chart1.xml"] = bytes("<c:chartSpace/>");
        d.side_data["word/media/fallback.png"] = bytes("\x89PNG\r\n\x1A\nfallback");
        EmbeddedPartsManifest manifest;
        manifest["word/charts/chart1.xml"] = {"application/vnd.openxmlformats-officedocument.drawingml.chart+xml", {}};
        manifest["word/media/fallback.png"] = {"image/png", {}};
        // The manifest gives the content type of each stored part and is itself stored as side
        // data under a fixed key.
        d.side_data[std::string(kEmbeddedPartsKey)] = bytes(write_embedded_parts_manifest(manifest));
        doc::Graphic graphic;
        graphic.kind = doc::GraphicKind::Chart;
        // Both relationships are present in every case, even where the markup uses only one of
        // them.
        graphic.source = doc::Shared<doc::Embedded>(doc::Embedded{
            c.xml,
            {{"rIdC", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart", "word/charts/chart1.xml", false},
             {"rIdP", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", "word/media/fallback.png", false}}});
        doc::obj::Graphic g;
        g.w = 100;
        g.h = 50;
        // Makes the object float although the kept frame is inline, so the anchor attributes found
        // below can only come from the object.
        g.float_ = anchored();
        g.graphic = std::move(graphic);
        d.body = blocks_of({doc::InlineObject{g}});
        WriteReport report;
        const std::string body = main_part(d, &report);
        EXPECT_EQ(count(body, "<w:drawing>"), c.frames) << body;
        EXPECT_EQ(has(body, "<mc:AlternateContent><mc:Choice Requires=\"cx1\"><w:drawing>"), c.alternate) << body;
        if (c.kept) EXPECT_TRUE(has(body, c.kept)) << body;
        // A graphic that cannot be written must not vanish silently; the report has to say so.
        if (c.frames == 0) EXPECT_TRUE(mentions(report, "no graphic to choose"));
        if (c.frames == 2) {
            // One object in two forms: the same drawing id and stacking order.
            EXPECT_EQ(count(body, "<wp:docPr id=\"1\" name=\"Chart 1\""), 2u) << body;
            // A second number for the fallback would be 251658242, which would move the object in
            // the stacking order depending on the form a reader picks.
            EXPECT_EQ(count(body, "relativeHeight=\"251658241\""), 2u);
            EXPECT_TRUE(has(body, "<wp:extent cx=\"1270000\" cy=\"635000\"/>"));
            EXPECT_TRUE(has(body, "<a:blip r:embed=\"rId"));
        }
    }
}

}  // namespace
}  // namespace tressel::docx
