// Drawing objects: placement, native shapes, groups and their members,
// flattening, captions, native and painted fills, image fill layers.

#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "support/ir_builder.h"
#include "worker/hwp_to_word/drawing/drawing.h"

namespace mirn::hwp_to_word {
namespace {

using namespace testing;

// Sizes are in HWPUNIT, 100 to the point, while the converted objects are in points: sized(6000,
// 3000) comes out as 60 x 30 pt. All other attributes keep their defaults, so a test that depends
// on the wrap, the reference frames or the offsets has to set them itself.
model::CommonObjAttr sized(uint32_t w, uint32_t h) {
    model::CommonObjAttr c;
    c.width = w;
    c.height = h;
    return c;
}

// The size goes in twice: as the object's attributes, which give its box on the page, and as the
// component's original size, the frame that a group member's matrix is applied to. The default of
// 60 x 30 pt is built into the expected numbers of the wrapping, header and alignment tests below,
// so changing it breaks them.
model::ShapeObject rectangle(uint32_t w = 6000, uint32_t h = 3000) {
    model::RectangleShape r;
    r.common = sized(w, h);
    r.drawing.component.org_width = w;
    r.drawing.component.org_height = h;
    return model::ShapeObject{std::move(r)};
}

// std::get throws when the object holds another kind, so a wrong conversion ends the test with an
// error instead of reading a wrong member. The reference points into the argument: a caller that
// passes the temporary result of convert_ok has to copy the shape into a value, as the tests below
// do, since a bound reference would dangle after the statement.
const doc::obj::Shape& as_shape(const doc::InlineObject& o) { return std::get<doc::obj::Shape>(o.v); }
const doc::obj::Group& as_group(const doc::InlineObject& o) { return std::get<doc::obj::Group>(o.v); }

// The conversion's result has two layers, an error or an optional object, and both have to be
// filled here. ASSERT macros need a function returning void, so the failures are recorded with
// EXPECT and a default object is returned; the caller then goes on with an object that is not the
// converted one, and its own failures follow from the first.
doc::InlineObject convert_ok(Fixture& fx, const model::ShapeObject& s) {
    auto r = convert_graphic_to_word(fx.ctx, s);
    // The error is read only when the conversion failed, because error() must not be called on a
    // result that holds a value.
    EXPECT_TRUE(r) << (r ? "" : r.error());
    EXPECT_TRUE(r && *r);
    return r && *r ? **r : doc::InlineObject{};
}

// ---- Placement and native shapes ---------------------------------------------

TEST(Placement, FieldsOfTheObjectAttributes) {
    // convert_drawing_placement is called alone here, so an object can keep its offset and its
    // alignment side by side: x stays -12.5 pt next to h_align End. Turning the two into one
    // position happens in the conversion of a body's paragraphs, which the test of aligned objects
    // with an offset covers further down.
    model::CommonObjAttr a = sized(100, 100);
    a.text_wrap = model::TextWrap::BehindText;
    a.horz_rel_to = model::HorzRelTo::Page;
    a.vert_rel_to = model::VertRelTo::Paper;
    a.horizontal_offset = -1250;
    a.vertical_offset = 300;
    a.horz_align = model::HorzAlign::Right;
    a.vert_align = model::VertAlign::Top;
    // The order is left, right, top, bottom. The fields are unsigned, so -50 is stored as 65486
    // and -1 as 65535. The expected bottom distance of 0 shows that the value is read back as
    // signed and then held at 0; read as unsigned it would push the text 655.35 pt away.
    a.margins = {100, static_cast<uint16_t>(-50), 200, static_cast<uint16_t>(-1)};
    a.z_order = -3;
    a.allow_overlap = true;
    a.text_flow = 2;
    a.description = "a picture";
    model::ShapeComponent sc;
    sc.rotation = -30;
    sc.horz_flip = true;
    auto f = convert_drawing_placement(a, sc);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->wrap, doc::WrapKind::BehindText);
    // The names shift by one between the two models: a source "Page" is the area within the
    // margins and becomes Margin, while a source "Paper" is the whole sheet and becomes Page.
    // Mapping them by name would move such objects by the width of a margin.
    EXPECT_EQ(f->h_rel, doc::RelativeFrom::Margin);
    EXPECT_EQ(f->v_rel, doc::RelativeFrom::Page);
    EXPECT_FLOAT_EQ(f->x, -12.5f);
    EXPECT_FLOAT_EQ(f->y, 3.0f);
    EXPECT_EQ(f->h_align, doc::AnchorAlign::End);
    // Top is where a plain offset counts from anyway, so no alignment is written for it and the 3
    // pt offset keeps its effect.
    EXPECT_FALSE(f->v_align);
    EXPECT_FLOAT_EQ(f->dist, 1.0f);
    EXPECT_FLOAT_EQ(f->dist_top, 2.0f);
    EXPECT_FLOAT_EQ(f->dist_bottom, 0.0f);
    // The target's stacking order is unsigned, so the source's -3 is held at 0 instead of wrapping
    // round to a huge number that would put the object in front of everything.
    EXPECT_EQ(f->z, 0u);
    EXPECT_FALSE(f->disallow_overlap);
    EXPECT_EQ(f->wrap_text, doc::WrapTextSide::Right);
    EXPECT_FLOAT_EQ(f->rot, -30.0f);
    EXPECT_TRUE(f->flip_h);
    EXPECT_FALSE(f->flip_v);
    EXPECT_EQ(f->alt.text, "a picture");
    // An object set in the line is Inline whatever its text wrap says; the wrap is still
    // BehindText from above, so this checks which of the two fields wins.
    a.treat_as_char = true;
    EXPECT_EQ(convert_drawing_placement(a, sc)->wrap, doc::WrapKind::Inline);

    // A NaN in the matrix fails before any counter changes.
    Fixture fx;
    model::ShapeObject r = rectangle();
    r.component().matrix.d = std::nan("");
    auto bad = convert_graphic_to_word(fx.ctx, r);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "INVALID_DRAWING_TRANSFORM");
    // Nothing may be counted for a drawing refused this early. That differs from a group refused
    // for its number of members, which has already been counted as one source shape when the
    // refusal comes.
    EXPECT_EQ(fx.report.source.shapes, 0u);
    EXPECT_TRUE(fx.report.items.empty());
}

TEST(NativeShapes, LinesStrokesShadowsAndCorners) {
    // A reversed line toggles both flips of the component's own.
    {
        // The line runs from (1000, 2000) to (0, 0), so leftwards and upwards, and that toggles
        // both flips. The component starts with a horizontal flip and no vertical one: the
        // horizontal flip is toggled off, the vertical one on. Setting the flips instead of
        // toggling them would give true for both.
        Fixture fx;
        model::LineShape l;
        l.common = sized(1000, 2000);
        l.start = {1000, 2000};
        l.end = {0, 0};
        l.drawing.component.horz_flip = true;
        l.drawing.line.attr = 1;
        l.drawing.line.width = 10;
        // Colours are stored with red in the lowest byte: 0x00336699 is red 0x99, green 0x66, blue
        // 0x33. Most colour literals in this file have to be read that way, so 0x000000FF is red
        // and 0x00FF0000 is blue.
        l.drawing.line.color = 0x00336699;
        const doc::obj::Shape s = as_shape(convert_ok(fx, model::ShapeObject{l}));
        EXPECT_EQ(s.kind, doc::ShapeKind::Line);
        EXPECT_FALSE(s.float_.flip_h);
        EXPECT_TRUE(s.float_.flip_v);
        EXPECT_EQ(s.stroke, (doc::Rgb{0x99, 0x66, 0x33}));
        EXPECT_FLOAT_EQ(s.stroke_width, 0.375f);
    }
    struct Stroke {
        uint32_t type;
        int32_t width;
        bool stroked;
        float expected;
    };
    // A width of 10 is 0.1 pt and is raised to the least drawn width of 0.375 pt; 100 is above it
    // and stays 1 pt. With line type 0 there is no stroke, and the width then stays 0 even though
    // the source still states 100, so no later step can take it for a line.
    for (const Stroke& c : {Stroke{1, 10, true, 0.375f}, Stroke{1, 100, true, 1.0f}, Stroke{0, 100, false, 0.0f}}) {
        Fixture fx;
        model::ShapeObject r = rectangle();
        r.drawing()->line.attr = c.type;
        r.drawing()->line.width = c.width;
        const doc::obj::Shape s = as_shape(convert_ok(fx, r));
        EXPECT_EQ(s.stroke.has_value(), c.stroked);
        EXPECT_FLOAT_EQ(s.stroke_width, c.expected);
    }
    {
        Fixture fx;
        model::ShapeObject r = rectangle();
        // The shadow's two offsets of 3 pt and 4 pt become a distance and an angle: the root of 9
        // + 16 is 5 pt, and the arctangent of 4/3 is 53.13 degrees. The last value counts
        // transparency from 0 to 255, so 255 gives 100 percent, a shadow that can't be seen, and
        // not an opaque one.
        r.drawing()->shadow = {1, 0x000000FF, 300, 400, 255};
        const doc::obj::Shape s = as_shape(convert_ok(fx, r));
        ASSERT_TRUE(s.effects.shadow);
        EXPECT_FLOAT_EQ(s.effects.shadow->distance, 5.0f);
        EXPECT_NEAR(s.effects.shadow->angle, 53.13f, 0.01f);
        EXPECT_FLOAT_EQ(s.effects.shadow->transparency, 100.0f);
        EXPECT_EQ(s.effects.shadow->color, (doc::Rgb{255, 0, 0}));
    }
    struct Corner {
        uint8_t round;
        doc::ShapeKind kind;
        std::optional<uint32_t> corner;
    };
    // The corner value is the percentage times 500, capped at 50000, which is half of the shorter
    // side: 1 gives 500, while 150 would give 75000 and is held at 50000. A ratio of 0 changes the
    // kind itself to a plain rectangle and leaves the corner unset.
    for (const Corner& c : {Corner{150, doc::ShapeKind::RoundedRectangle, 50000}, Corner{1, doc::ShapeKind::RoundedRectangle, 500},
                            Corner{0, doc::ShapeKind::Rectangle, std::nullopt}}) {
        Fixture fx;
        model::ShapeObject r = rectangle();
        r.get_if<model::RectangleShape>()->round_ratio = c.round;
        const doc::obj::Shape s = as_shape(convert_ok(fx, r));
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.extra.corner, c.corner);
    }
}

TEST(NativeShapes, LineStyleArrowsAndConnectors) {
    struct Case {
        uint32_t attr;
        doc::PresetDash dash;
        doc::LineCompound compound;
        doc::LineCap cap;
    };
    // The attribute word holds the line type in its low bits and the line cap from bit 6 on: 5 |
    // (2 << 6) is type 5 with a round cap. A double line such as type 9 is told by its compound
    // and has a solid dash, so the two fields have to be read together. The join is left unset, as
    // the word gives none that is converted.
    for (const Case& c : {Case{2, doc::PresetDash::Dash, doc::LineCompound::Single, doc::LineCap::Flat},
                          Case{5 | (2 << 6), doc::PresetDash::LgDashDotDot, doc::LineCompound::Single, doc::LineCap::Round},
                          Case{9 | (3 << 6), doc::PresetDash::Solid, doc::LineCompound::ThinThick, doc::LineCap::Square},
                          Case{7, doc::PresetDash::SysDot, doc::LineCompound::Single, doc::LineCap::Flat}}) {
        const doc::ShapeLine l = shape_line_from_attr(c.attr);
        EXPECT_EQ(l.dash, c.dash);
        EXPECT_EQ(l.compound, c.compound);
        EXPECT_EQ(l.cap, c.cap);
        EXPECT_FALSE(l.join);
    }
    // A straight connector: arrows from its type and from the line word.
    struct Conn {
        uint32_t type;
        uint32_t attr;
        bool start, end;
    };
    // Arrows come from two sources that add up. Connector type 2 puts one on both ends and type 1
    // on the end alone; type 0 has none of its own, yet bit 10 of the line attribute still gives
    // it one at the start. Type 3 without that bit stays bare.
    for (const Conn& c : {Conn{2, 1, true, true}, Conn{1, 1, false, true}, Conn{0, 1 | (1 << 10), true, false},
                          Conn{3, 1, false, false}}) {
        Fixture fx;
        model::LineShape l;
        l.common = sized(1000, 1000);
        l.end = {1000, 1000};
        l.connector = model::Connector{};
        l.connector->kind = c.type;
        l.drawing.line.attr = c.attr;
        // The instance id is carried over as the shape's own id; a connector refers to other
        // shapes by such numbers, so it must not be renumbered here.
        l.drawing.instance_id = 77;
        const doc::obj::Shape s = as_shape(convert_ok(fx, model::ShapeObject{l}));
        EXPECT_EQ(s.kind, doc::ShapeKind::StraightConnector);
        EXPECT_EQ(s.extra.arrow_start, c.start) << c.type;
        EXPECT_EQ(s.extra.arrow_end, c.end) << c.type;
        EXPECT_EQ(s.extra.id, 77u);
    }
}

TEST(NativeShapes, TextBoxesPolygonsAndReport) {
    Fixture fx;
    // Five blank entries come first so that the number in the new entry's id can be told from a
    // constant: the id is the length of the list at that moment, hence "drawing/5" below.
    fx.report.items.resize(5);
    model::ShapeObject r = rectangle();
    model::DrawText box;
    box.paragraphs.push_back(text_paragraph("inside"));
    // The source order is left, right, top, bottom, the order of the converted insets is left,
    // top, right, bottom, and one HWPUNIT is 127 EMU. So 100, 200, 300, -5 becomes 12700, 38100,
    // 25400, 0: the second and third values change places and the negative margin is held at 0.
    box.margins = {100, 200, 300, -5};
    box.vert_align = model::VertAlign::Center;
    box.list_attr = 1;
    r.drawing()->text_box = box;
    const doc::obj::Shape s = as_shape(convert_ok(fx, r));
    EXPECT_EQ(s.kind, doc::ShapeKind::TextBox);
    ASSERT_TRUE(s.story);
    const doc::StoryPart& story = fx.ctx.document.parts.at(*s.story);
    EXPECT_EQ(story.kind, doc::StoryKind::TextBox);
    EXPECT_EQ(story.body.inset, (std::array<uint32_t, 4>{12700, 38100, 25400, 0}));
    EXPECT_EQ(story.body.anchor, doc::TextBodyAnchor::Center);
    EXPECT_EQ(story.body.vert, doc::TextBodyVert::Vert);
    EXPECT_EQ(fx.report.items.back(), (worker::ReportItem{"drawing/5", "shape", "native", "NATIVE_SHAPE"}));

    struct Poly {
        std::vector<model::Point> pts;
        bool closed;
    };
    // A polygon that returns to its first point is closed, but two equal points alone are not:
    // they enclose nothing, and the path stays open though its ends meet.
    for (const Poly& c : {Poly{{{0, 0}, {100, 0}, {0, 0}}, true}, Poly{{{0, 0}, {0, 0}}, false}}) {
        model::PolygonShape p;
        p.common = sized(100, 100);
        p.points = c.pts;
        const doc::obj::Shape ps = as_shape(convert_ok(fx, model::ShapeObject{p}));
        EXPECT_EQ(ps.kind, doc::ShapeKind::Freeform);
        ASSERT_TRUE(ps.freeform);
        EXPECT_EQ((*ps.freeform)->paths.at(0).closed, c.closed);
    }
}

// A chain of linked boxes keeps its whole text in its first box; the word
// chain shows the first story's text through every box, so a box continues
// only into an empty one.
TEST(NativeShapes, LinkedTextBoxesChainTheirStories) {
    // The link ids are the source's numbers for the boxes, while the converted chain runs over
    // story ids in the document's parts. The test keeps the story ids in the order of the boxes
    // array, so that index i below means the same box in both.
    Fixture fx;
    auto boxed = [](uint32_t link, uint32_t next, const char* text) {
        model::ShapeObject r = rectangle();
        model::DrawText box;
        box.paragraphs.push_back(text_paragraph(text));
        box.link_id = link;
        box.next_link_id = next;
        r.drawing()->text_box = box;
        return r;
    };
    struct Box {
        uint32_t link, next;
        const char* text;
    };
    // The indices 0 to 7 run through this list in order: 0 and 1 are the chain of two, 2 has no
    // follower, 3 and 4 are the pair with two texts, 5 names itself, 6 and 7 are the loop. The
    // checks below go by these positions, so a new box belongs at the end.
    const Box boxes[] = {
        {31, 32, "the whole chain"}, {32, 0, ""},  // a chain of two
        {40, 41, "nothing follows"},               // the next id names no box
        {50, 51, "first"}, {51, 0, "own text"},    // the next box has text of its own
        {60, 60, "itself"},                        // a box naming itself
        {70, 71, "a"}, {71, 70, ""},               // a loop back to the first
    };
    std::vector<uint32_t> stories;
    for (const Box& b : boxes) stories.push_back(*as_shape(convert_ok(fx, boxed(b.link, b.next, b.text))).story);
    // Linking has to wait until every box is converted: a box may name one that comes later, such
    // as 31 naming 32, and the follower's story has no id before its own conversion.
    link_text_box_stories(fx.ctx);
    auto next_of = [&](size_t i) { return fx.ctx.document.parts.at(stories[i]).body.next; };
    EXPECT_EQ(next_of(0), stories[1]);
    for (size_t i : {1, 2, 3, 4, 5, 7}) EXPECT_FALSE(next_of(i)) << "box " << i;
    // The loop is cut on its way back: box 6 goes on into the empty box 7, while box 7 gets no
    // follower although it names box 6. A chain that ran in a circle would have no first box to
    // start from.
    EXPECT_EQ(next_of(6), stories[7]);
    EXPECT_EQ(doc::linked_text_box_chains(fx.ctx.document),
              (std::vector<std::vector<uint32_t>>{{stories[0], stories[1]}, {stories[6], stories[7]}}));
}

// A drawing with a line that text wraps around is drawn inset by half its
// line and a hair (0.06 pt) on each side set by an offset, its text box
// margins less by as much: the area the office suite keeps text off (the
// shape grown by its line) stays the object's own box. Objects without a
// line, not wrapped, turned, or aligned on an axis keep that axis.
TEST(Placement, WrappedDrawingsKeepTheirLineWithinTheirBox) {
    using W = model::TextWrap;
    struct Case {
        W wrap;
        bool inline_, text_box, h_aligned;
        uint32_t line_attr;
        int32_t line_width;
        int16_t rotation;
        float x, y, w, h;
        uint32_t inset_lr, inset_tb;  // EMU
    };
    // The rectangle is 60 x 30 pt at (10, 20); a box's margins are 283 HWPUNIT
    // (35941 EMU). A 0.12 mm line is drawn 0.375 pt wide: d = 0.2475 pt.
    const float d = 0.2475f, d1 = 0.56f;
    // A 1 pt line gives d1 = 0.5 + 0.06 = 0.56, just as 0.1875 + 0.06 gives d = 0.2475. In the
    // first row x becomes 10.2475, the width 60 - 0.495 = 59.505, and the text box margin 35941 -
    // 3143 = 32798 EMU, since 0.2475 pt is 3143 EMU. The text area thus keeps its place though the
    // frame shrinks. In the centred row just the vertical values change.
    const Case cases[] = {
        {W::Square, false, true, false, 1, 33, 0, 10 + d, 20 + d, 60 - 2 * d, 30 - 2 * d, 35941 - 3143, 35941 - 3143},
        {W::TopAndBottom, false, false, false, 1, 100, 0, 10 + d1, 20 + d1, 60 - 2 * d1, 30 - 2 * d1, 0, 0},
        {W::Tight, false, false, false, 1, 100, 0, 10 + d1, 20 + d1, 60 - 2 * d1, 30 - 2 * d1, 0, 0},
        {W::Square, false, true, true, 1, 33, 0, 0, 20 + d, 60, 30 - 2 * d, 35941, 35941 - 3143},
        {W::Square, false, true, false, 0, 33, 0, 10, 20, 60, 30, 35941, 35941},
        {W::BehindText, false, false, false, 1, 33, 0, 10, 20, 60, 30, 0, 0},
        {W::InFrontOfText, false, false, false, 1, 33, 0, 10, 20, 60, 30, 0, 0},
        {W::Square, true, false, false, 1, 33, 0, 0, 0, 60, 30, 0, 0},
        {W::Square, false, false, false, 1, 33, 90, 10, 20, 60, 30, 0, 0},
    };
    for (const Case& c : cases) {
        Fixture fx;
        model::ShapeObject r = rectangle();
        model::CommonObjAttr& a = r.common();
        a.text_wrap = c.wrap;
        a.treat_as_char = c.inline_;
        a.horz_rel_to = model::HorzRelTo::Column;
        a.vert_rel_to = model::VertRelTo::Para;
        // A centred object gets an offset of 0 here. With another offset, alignment and offset
        // would be turned into one position, and the case would no longer show that an aligned
        // axis is left as it is.
        a.horizontal_offset = c.h_aligned ? 0 : 1000;
        if (c.h_aligned) a.horz_align = model::HorzAlign::Center;
        a.vertical_offset = 2000;
        r.component().rotation = c.rotation;
        r.drawing()->line.attr = c.line_attr;
        r.drawing()->line.width = c.line_width;
        if (c.text_box) {
            model::DrawText box;
            box.paragraphs.push_back(text_paragraph("inside"));
            box.margins = {283, 283, 283, 283};
            r.drawing()->text_box = box;
        }
        // The shape goes in as the control of a paragraph and is looked up again in the converted
        // blocks, so the checks see the object as the whole paragraph conversion leaves it. The
        // pointer found below refers into the converted list and is good until the end of this
        // round of the loop.
        std::vector<model::HwpParagraph> list{ParaBuilder().control(make_control<model::ControlKind::Shape>(r)).build()};
        auto converted = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(converted) << converted.error();
        const doc::obj::Shape* shape = nullptr;
        for (const auto& b : *converted)
            if (const auto* p = std::get_if<doc::Paragraph>(&b->v))
                for (const auto& o : p->objects)
                    if (const auto* sh = std::get_if<doc::obj::Shape>(&o.v)) shape = sh;
        ASSERT_NE(shape, nullptr);
        const std::string label = fmt::format("wrap {} inline {} box {} aligned {} line {}/{} rotation {}",
                                              static_cast<int>(c.wrap), c.inline_, c.text_box, c.h_aligned, c.line_attr,
                                              c.line_width, c.rotation);
        if (c.rotation == 0) {
            EXPECT_NEAR(shape->w, c.w, 1e-3) << label;
            EXPECT_NEAR(shape->h, c.h, 1e-3) << label;
        }
        // An inline object has no position of its own to compare, and the turned case is checked
        // for its angle and width instead.
        if (!c.inline_ && c.rotation == 0) {
            EXPECT_NEAR(shape->float_.x, c.x, 1e-3) << label;
            EXPECT_NEAR(shape->float_.y, c.y, 1e-3) << label;
        }
        if (c.rotation != 0) {
            EXPECT_FLOAT_EQ(shape->float_.rot, 90.0f) << label;
            EXPECT_NEAR(shape->w, c.w, 1e-3) << label;
        }
        if (c.text_box) {
            ASSERT_TRUE(shape->story) << label;
            // The insets are in the order left, top, right, bottom, so the value for the sides
            // stands first and third. They differ from the top and bottom ones in the centred
            // case, where the sides keep the full 35941 EMU.
            EXPECT_EQ(fx.ctx.document.parts.at(*shape->story).body.inset,
                      (std::array<uint32_t, 4>{c.inset_lr, c.inset_tb, c.inset_lr, c.inset_tb}))
                << label;
        }
    }
}

// A group is inset by its members' widest line, a picture by its own, as a
// shape is; their text boxes give up as much margin, and an object holding
// a text box with less margin than that is left as it is.
TEST(Placement, WrappedGroupsAndPicturesKeepTheirLineWithinTheirBox) {
    // The expected inset is again half the line plus 0.06 pt: 0.28 + 0.06 = 0.34 for the members'
    // 0.56 pt line and 0.5 + 0.06 = 0.56 for the picture's 1 pt line. The case with a text box
    // margin of 0 expects no inset at all, because the margin has nothing to give up and the text
    // would otherwise move.
    struct Case {
        const char* name;
        bool group;
        float line;                           // the member's or picture's line (points); 0: none
        std::optional<uint32_t> member_inset;  // a member text box's margins (EMU); none: no text box
        float d;                              // the inset expected on each side
    };
    const Case cases[] = {
        {"group, member with a line", true, 0.56f, std::nullopt, 0.34f},
        {"group, member text box", true, 0.56f, 35941u, 0.34f},
        {"group, member text box without margin", true, 0.56f, 0u, 0.0f},
        {"group without lines", true, 0.0f, std::nullopt, 0.0f},
        {"picture with a line", false, 1.0f, std::nullopt, 0.56f},
        {"picture without a line", false, 0.0f, std::nullopt, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx;
        doc::Float f;
        f.wrap = doc::WrapKind::TopAndBottom;
        f.x = 10.0f;
        f.y = 20.0f;
        doc::InlineObject object;
        if (c.group) {
            doc::obj::Shape member;
            member.w = 60.0f;
            member.h = 30.0f;
            if (c.line > 0.0f) {
                member.stroke = doc::Rgb{};
                member.stroke_width = c.line;
            }
            if (c.member_inset) {
                doc::StoryPart box;
                box.kind = doc::StoryKind::TextBox;
                box.body.inset = std::array<uint32_t, 4>{*c.member_inset, *c.member_inset, *c.member_inset, *c.member_inset};
                // The story is put into the document by hand under the number 7, and the member
                // refers to it by that number. The group holds no text itself, so the function has
                // to follow the member's story id into the parts to find the margins it must
                // lessen.
                fx.ctx.document.parts[7] = box;
                member.story = 7u;
            }
            doc::obj::Group g;
            // The outer size and the size of the children's coordinate space are equal, so the
            // group starts with a scale of 1 and the member's line is as wide on the page as it
            // states.
            g.w = g.ch_w = 60.0f;
            g.h = g.ch_h = 30.0f;
            g.float_ = f;
            g.children.push_back(doc::GroupChild{0.0f, 0.0f, doc::InlineObject{member}});
            object = doc::InlineObject{std::move(g)};
        } else {
            doc::obj::Image picture;
            picture.w = 60.0f;
            picture.h = 30.0f;
            picture.float_ = f;
            if (c.line > 0.0f) {
                doc::PictureAppearance look;
                look.stroke = doc::Rgb{};
                look.stroke_width = c.line;
                picture.appearance = doc::Shared<doc::PictureAppearance>(look);
            }
            object = doc::InlineObject{std::move(picture)};
        }
        // The object is changed in place, and so is the margin of the story it refers to. This is
        // why the context is passed along and why both the object and the document's parts are
        // checked afterwards.
        keep_wrap_off_outline(fx.ctx, object);
        const auto [w, h] = object_frame_size(object);
        EXPECT_NEAR(object_float(object)->x, 10.0f + c.d, 1e-3f);
        EXPECT_NEAR(object_float(object)->y, 20.0f + c.d, 1e-3f);
        EXPECT_NEAR(w, 60.0f - 2.0f * c.d, 1e-3f);
        EXPECT_NEAR(h, 30.0f - 2.0f * c.d, 1e-3f);
        if (c.member_inset) {
            // A given-up margin of 0.34 pt is 4318 EMU, so 35941 becomes 31623. In the case
            // without margin c.d is 0 and nothing is subtracted; the values are unsigned, so
            // taking anything from a margin of 0 would wrap round to a huge inset.
            const uint32_t given = static_cast<uint32_t>(std::lround(c.d * 12700.0f));
            EXPECT_EQ(fx.ctx.document.parts.at(7).body.inset,
                      (std::array<uint32_t, 4>{*c.member_inset - given, *c.member_inset - given,
                                               *c.member_inset - given, *c.member_inset - given}));
        }
    }
}

// ---- Groups -----------------------------------------------------------------

model::ShapeObject group_of(std::vector<model::ShapeObject> members) {
    // The group is 100 x 100 pt and its members keep the default placement, so they lie on top of
    // each other. That is enough for the tests on counts, order and limits, which do not look at
    // positions.
    model::GroupShape g;
    g.common = sized(10000, 10000);
    g.children = std::move(members);
    return model::ShapeObject{std::move(g)};
}

TEST(Groups, MembersRecordedBeforeTheGroupAndLimits) {
    {
        Fixture fx;
        // The members are converted while the group is being built, so their three entries come
        // first and the group's own is the last, at index 3. The group counts as a source shape as
        // well, which makes four. The members are Inline, since their place is given by the group
        // and not by an anchor of their own.
        const doc::obj::Group g = as_group(convert_ok(fx, group_of({rectangle(), rectangle(), rectangle()})));
        EXPECT_EQ(g.children.size(), 3u);
        ASSERT_EQ(fx.report.items.size(), 4u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(fx.report.items[i].reasonCode, "NATIVE_SHAPE");
        EXPECT_EQ(fx.report.items[3].reasonCode, "NATIVE_GROUP");
        EXPECT_EQ(fx.report.source.shapes, 4u);
        EXPECT_FLOAT_EQ(g.ch_w, 100.0f);
        for (const doc::GroupChild& c : g.children) EXPECT_EQ(as_shape(*c.obj).float_.wrap, doc::WrapKind::Inline);
    }
    // One limit of members for the group and the flattened word group.
    for (size_t n : {size_t{1000}, size_t{1001}}) {
        // One more than 1000 members refuses the whole group; it is not cut down to the limit. The
        // refusal comes before the first member is converted: no report entry exists, and the
        // source count is 1, for the group alone.
        Fixture fx;
        auto r = convert_graphic_to_word(fx.ctx, group_of(std::vector<model::ShapeObject>(n, rectangle())));
        if (n == 1000) {
            ASSERT_TRUE(r && *r);
            EXPECT_EQ(as_group(**r).children.size(), 1000u);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), "DRAWING_CHILD_LIMIT");
            EXPECT_TRUE(fx.report.items.empty());
            EXPECT_EQ(fx.report.source.shapes, 1u);
        }
    }
    // A member converted at depth 31, refused at 32; the depth comes back.
    for (uint64_t depth : {uint64_t{31}, uint64_t{32}}) {
        Fixture fx;
        // The depth is set by hand instead of building that many nested groups. It must be the
        // same again after the refusal as well, or one drawing nested too deeply would use up the
        // depth for those converted after it.
        fx.ctx.depth = depth;
        auto r = convert_graphic_to_word(fx.ctx, group_of({rectangle()}));
        EXPECT_EQ(r.has_value(), depth == 31);
        if (!r) {
            EXPECT_EQ(r.error(), "DRAWING_DEPTH_LIMIT");
        }
        EXPECT_EQ(fx.ctx.depth, depth);
    }
}

TEST(Groups, NestedGroupsAreFlattenedWithinTheLimits) {
    // 1000 leaves in nested groups flatten; 1001 do not.
    for (size_t n : {size_t{1000}, size_t{1001}}) {
        // Neither half goes over the limit with its 500 or 501 members, and the outer group has
        // just two. The refusal at 1001 therefore can come only from counting the leaves of all
        // levels together.
        Fixture fx;
        std::vector<model::ShapeObject> halves;
        halves.push_back(group_of(std::vector<model::ShapeObject>(500, rectangle())));
        halves.push_back(group_of(std::vector<model::ShapeObject>(n - 500, rectangle())));
        auto r = convert_graphic_to_word(fx.ctx, group_of(std::move(halves)));
        if (n == 1000) {
            ASSERT_TRUE(r && *r);
            const doc::obj::Group& g = as_group(**r);
            EXPECT_EQ(g.children.size(), 1000u);
            for (const doc::GroupChild& c : g.children) EXPECT_FALSE(std::holds_alternative<doc::obj::Group>(c.obj->v));
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), "DRAWING_CHILD_LIMIT");
        }
    }
    // A shape inside 32 levels of groups flattens; inside 33 it does not.
    for (int levels : {32, 33}) {
        Fixture fx;
        doc::InlineObject o{doc::obj::Shape{doc::ShapeKind::Rectangle, 10, 10}};
        // The loop wraps the shape in levels - 1 groups and the top group below adds the last one,
        // so the count in the loop's header is the number of groups around the shape. Since space
        // and size are the same 10 x 10 everywhere, the scale stays 1 and depth is the one thing
        // that varies.
        for (int i = 0; i < levels - 1; ++i) {
            doc::obj::Group g;
            g.w = g.h = g.ch_w = g.ch_h = 10;
            g.children.push_back(doc::GroupChild{0, 0, std::move(o)});
            o = doc::InlineObject{std::move(g)};
        }
        doc::obj::Group top;
        top.w = top.h = top.ch_w = top.ch_h = 10;
        top.children.push_back(doc::GroupChild{0, 0, std::move(o)});
        auto r = flatten_group_members(fx.ctx, doc::InlineObject{std::move(top)});
        EXPECT_EQ(r.has_value(), levels == 32);
        if (!r) {
            EXPECT_EQ(r.error(), "DRAWING_DEPTH_LIMIT");
        }
    }
}

// The outer group has a scale of 1 and no turn, so a member's place after flattening shows the
// inner group's transform plus the shift (x, y) and nothing else.
doc::InlineObject nested(float x, float y, doc::obj::Group inner) {
    doc::obj::Group top;
    top.w = top.h = top.ch_w = top.ch_h = 500;
    top.children.push_back(doc::GroupChild{x, y, doc::InlineObject{std::move(inner)}});
    return doc::InlineObject{std::move(top)};
}

TEST(Groups, FlatteningCarriesTheComposedTransform) {
    auto rect = [](float w, float h) { return doc::obj::Shape{doc::ShapeKind::Rectangle, w, h}; };
    {
        Fixture fx;
        doc::obj::Group inner;
        // The inner group shows a space of 200 x 100 in a frame of 100 x 50, a scale of one half.
        // The member at (40, 40) comes to (20, 20) in the frame and, with the group's own (10,
        // 20), to (30, 40); its size of 20 halves to 10. Scaling after the shift would give (25,
        // 30) instead.
        inner.w = 100, inner.h = 50, inner.ch_w = 200, inner.ch_h = 100;
        inner.children.push_back(doc::GroupChild{40, 40, doc::InlineObject{rect(20, 20)}});
        auto r = flatten_group_members(fx.ctx, nested(10, 20, std::move(inner)));
        ASSERT_TRUE(r);
        const doc::GroupChild& m = as_group(*r).children.at(0);
        EXPECT_FLOAT_EQ(m.x, 30.0f);
        EXPECT_FLOAT_EQ(m.y, 40.0f);
        EXPECT_FLOAT_EQ(as_shape(*m.obj).w, 10.0f);
        EXPECT_FLOAT_EQ(as_shape(*m.obj).h, 10.0f);
        EXPECT_EQ(fx.report.items.at(0).reasonCode, "NATIVE_GROUP_MEMBERS_FLATTENED");
    }
    struct Turn {
        float rot;
        bool flip_h;
        float out_rot;
        bool out_flip_v;
    };
    // A horizontal flip comes out as a half turn with a vertical flip. Both show the same picture,
    // so a check on the flip alone would mislead: angle and flips have to be read together.
    for (const Turn& t : {Turn{90, false, 90, false}, Turn{0, true, 180, true}}) {
        Fixture fx;
        doc::obj::Group inner;
        inner.w = inner.h = inner.ch_w = inner.ch_h = 100;
        inner.float_.rot = t.rot;
        inner.float_.flip_h = t.flip_h;
        // Once the inner group is gone nothing else could keep its members out of sight, so its
        // hidden state has to pass on to them.
        inner.float_.hidden = true;
        inner.children.push_back(doc::GroupChild{0, 0, doc::InlineObject{rect(20, 10)}});
        auto r = flatten_group_members(fx.ctx, nested(0, 0, std::move(inner)));
        ASSERT_TRUE(r);
        const doc::GroupChild& m = as_group(*r).children.at(0);
        const doc::obj::Shape& s = as_shape(*m.obj);
        EXPECT_NEAR(s.float_.rot, t.out_rot, 1e-4);
        EXPECT_FALSE(s.float_.flip_h);
        EXPECT_EQ(s.float_.flip_v, t.out_flip_v);
        EXPECT_TRUE(s.float_.hidden);
        // The member's centre (10, 5) turned about the group's centre (50, 50).
        const float cx = m.x + s.w / 2, cy = m.y + s.h / 2;
        if (t.rot == 90) {
            EXPECT_NEAR(cx, 95.0f, 1e-3);
            EXPECT_NEAR(cy, 10.0f, 1e-3);
        } else {
            EXPECT_NEAR(cx, 90.0f, 1e-3);
            EXPECT_NEAR(cy, 5.0f, 1e-3);
        }
    }
    // A chart inside a group is framed in a text box holding it inline.
    {
        Fixture fx;
        doc::obj::Graphic chart;
        chart.w = 40, chart.h = 30;
        doc::obj::Group inner;
        inner.w = inner.h = inner.ch_w = inner.ch_h = 100;
        inner.children.push_back(doc::GroupChild{5, 5, doc::InlineObject{chart}});
        auto r = flatten_group_members(fx.ctx, nested(0, 0, std::move(inner)));
        ASSERT_TRUE(r);
        const doc::obj::Shape& frame = as_shape(*as_group(*r).children.at(0).obj);
        // The frame is a shape, which a group can hold, and the chart keeps its own object inside
        // the frame's story. Wrapping is off there, so that a chart as wide as its frame is not
        // broken onto another line.
        EXPECT_EQ(frame.kind, doc::ShapeKind::TextBox);
        ASSERT_TRUE(frame.story);
        const doc::StoryPart& story = fx.ctx.document.parts.at(*frame.story);
        EXPECT_TRUE(story.body.no_wrap);
        const auto& p = std::get<doc::Paragraph>(story.blocks.at(0)->v);
        EXPECT_TRUE(std::holds_alternative<doc::obj::Graphic>(p.objects.at(0).v));
        EXPECT_EQ(fx.report.items.at(0).kind, "groupGraphic");
    }
}

// The arguments a to d are in column order: (a, b) is where the x axis goes and (c, d) where the y
// axis goes, so x' = a·x + c·y + tx and y' = b·x + d·y + ty. The stored matrix runs by rows, which
// is why b and c change places on the way. The bytes in raw_matrix just make it non-empty, marking
// the member as one with rendering data.
model::ShapeObject placed_child(model::ShapeObject s, double a, double b, double c, double d, double tx, double ty,
                                bool rendering = true) {
    model::ShapeComponent& sc = s.component();
    // Stored: x' = a·x + b·y + c, y' = d·x + e·y + f.
    sc.matrix = {a, c, tx, b, d, ty};
    if (rendering) sc.raw_matrix = {1, 2, 3};
    // The matrix works on the original size, so this 50 x 30 pt frame is the one to trace in the
    // cases below, whatever size the object was made with.
    sc.org_width = 5000;
    sc.org_height = 3000;
    return s;
}

TEST(GroupMembers, PlacementFromTheRenderingMatrix) {
    auto ellipse = [] {
        model::EllipseShape e;
        e.common = sized(5000, 3000);
        return model::ShapeObject{e};
    };
    // The converted shape goes in with a size of 1 x 1, so that the sizes expected below have to
    // come from the source's original size and matrix.
    auto shape_of = [](doc::ShapeKind k) { return doc::InlineObject{doc::obj::Shape{k, 1, 1}}; };
    {
        auto m = place_group_member(placed_child(ellipse(), 1, 0, 0, 1, 1000, 2000), shape_of(doc::ShapeKind::Ellipse));
        ASSERT_TRUE(m);
        EXPECT_FLOAT_EQ(m->x, 10.0f);
        EXPECT_FLOAT_EQ(m->y, 20.0f);
        EXPECT_FLOAT_EQ(as_shape(*m->obj).w, 50.0f);
        EXPECT_FLOAT_EQ(as_shape(*m->obj).h, 30.0f);
    }
    {
        // With x' = -x + 1000 the frame's 50 pt run from 10 back to -40, so the left edge is -40
        // and no longer the translation of 10. The mirroring itself is kept as a flip, since a
        // negative width could not be stated.
        auto m = place_group_member(placed_child(ellipse(), -1, 0, 0, 1, 1000, 2000), shape_of(doc::ShapeKind::Ellipse));
        ASSERT_TRUE(m);
        EXPECT_FLOAT_EQ(m->x, -40.0f);
        EXPECT_FLOAT_EQ(m->y, 20.0f);
        EXPECT_TRUE(as_shape(*m->obj).float_.flip_h);
    }
    {
        // Without rendering bytes and a zero translation the stored offsets place it.
        model::ShapeObject e = placed_child(ellipse(), 1, 0, 0, 1, 0, 0, false);
        e.component().offset_x = 700;
        e.component().offset_y = 900;
        auto m = place_group_member(e, shape_of(doc::ShapeKind::Ellipse));
        EXPECT_FLOAT_EQ(m->x, 7.0f);
        EXPECT_FLOAT_EQ(m->y, 9.0f);
    }
    {
        // Rotated by 90°: the ellipse keeps its size, its centre stays put.
        auto m = place_group_member(placed_child(ellipse(), 0, 1, -1, 0, 0, 0), shape_of(doc::ShapeKind::Ellipse));
        ASSERT_TRUE(m);
        const doc::obj::Shape& s = as_shape(*m->obj);
        EXPECT_FLOAT_EQ(s.float_.rot, 90.0f);
        EXPECT_FLOAT_EQ(s.w, 50.0f);
        EXPECT_NEAR(m->x, -40.0f, 1e-4);
        EXPECT_NEAR(m->y, 10.0f, 1e-4);
        // A rectangle without text becomes a polygon instead.
        auto p = place_group_member(placed_child(rectangle(5000, 3000), 0, 1, -1, 0, 0, 0), shape_of(doc::ShapeKind::Rectangle));
        ASSERT_TRUE(p);
        const doc::obj::Shape& ps = as_shape(*p->obj);
        EXPECT_EQ(ps.kind, doc::ShapeKind::Freeform);
        EXPECT_FLOAT_EQ(ps.float_.rot, 0.0f);
        EXPECT_NEAR(p->x, -30.0f, 1e-4);
        EXPECT_NEAR(ps.w, 30.0f, 1e-4);
        EXPECT_NEAR(ps.h, 50.0f, 1e-4);
        EXPECT_EQ((*ps.freeform)->paths.at(0).pts.size(), 4u);
    }
    {
        // A shear can't be written as a size, an angle and flips, so the ellipse is refused. The
        // rectangle takes the way of its four corners, which can be moved by any such matrix, and
        // the same shear converts.
        auto e = place_group_member(placed_child(ellipse(), 1, 0, 0.5, 1, 0, 0), shape_of(doc::ShapeKind::Ellipse));
        ASSERT_FALSE(e);
        EXPECT_EQ(e.error(), "GROUP_SHEAR_UNSUPPORTED");
        auto p = place_group_member(placed_child(rectangle(5000, 3000), 1, 0, 0.5, 1, 0, 0), shape_of(doc::ShapeKind::Rectangle));
        ASSERT_TRUE(p);
        const auto& pts = (*as_shape(*p->obj).freeform)->paths.at(0).pts;
        EXPECT_EQ(pts.at(2), (doc::PointF{65.0f, 30.0f}));  // (50, 30) sheared by 0.5 · 30
        // Here the x axis is mapped to nothing (a and b are 0), so the determinant is 0 and the
        // member would have no area. The shear term is still 0.5, and the expected code shows that
        // the collapsed matrix is reported ahead of the shear.
        auto z = place_group_member(placed_child(ellipse(), 0, 0, 0.5, 1, 0, 0), shape_of(doc::ShapeKind::Ellipse));
        ASSERT_FALSE(z);
        EXPECT_EQ(z.error(), "INVALID_GROUP_TRANSFORM");
    }
}

// ---- Captions ---------------------------------------------------------------

model::Caption caption(model::CaptionDirection side, uint32_t width, int16_t gap, model::VertAlign align,
                       std::vector<int32_t> lines = {1200, 1200}) {
    // The height of a caption box comes from the stored line heights, not from measuring the text:
    // the default of two lines of 1200 makes 24 pt. Width and gap are in HWPUNIT too, and a width
    // of 0 states none.
    model::Caption c;
    c.direction = side;
    c.width = width;
    c.gap = gap;
    c.vertical_align = align;
    model::HwpParagraph p = text_paragraph("Figure 1");
    for (int32_t h : lines) p.line_segs.push_back(model::LineSeg{.line_height = h});
    c.paragraphs.push_back(std::move(p));
    return c;
}

// This is an object already converted, so its numbers are points: 100 x 50 at (200, 300). The
// caption tests compare the group's position with these.
doc::InlineObject picture_object(float rot = 0) {
    doc::obj::Image i;
    i.w = 100;
    i.h = 50;
    i.float_.x = 200;
    i.float_.y = 300;
    i.float_.rot = rot;
    return doc::InlineObject{i};
}

TEST(Captions, GroupsOfObjectAndCaptionBox) {
    {
        Fixture fx;
        // The group stacks 50 pt of picture, 8.5 pt of gap and 24 pt of caption, which makes 82.5,
        // and the caption starts at 58.5. Its stated width is 0, so it takes the picture's 100 pt.
        // The picture stays at the group's top left corner, so the group can take over its
        // position unchanged.
        const model::Caption c = caption(model::CaptionDirection::Bottom, 0, 850, model::VertAlign::Top);
        auto r = convert_caption_to_word(fx.ctx, picture_object(), &c);
        ASSERT_TRUE(r);
        const doc::obj::Group& g = as_group(*r);
        EXPECT_FLOAT_EQ(g.w, 100.0f);
        EXPECT_FLOAT_EQ(g.h, 82.5f);
        EXPECT_FLOAT_EQ(g.children.at(0).y, 0.0f);
        EXPECT_FLOAT_EQ(g.children.at(1).y, 58.5f);
        EXPECT_FLOAT_EQ(as_shape(*g.children.at(1).obj).w, 100.0f);
        EXPECT_FLOAT_EQ(as_shape(*g.children.at(1).obj).h, 24.0f);
        EXPECT_FLOAT_EQ(g.float_.x, 200.0f);
        EXPECT_FLOAT_EQ(g.float_.y, 300.0f);
        const doc::StoryPart& story = fx.ctx.document.parts.at(*as_shape(*g.children.at(1).obj).story);
        EXPECT_TRUE(story.body.auto_fit);
        EXPECT_EQ(fx.report.items.at(0), (worker::ReportItem{"drawing/0", "caption", "native", "NATIVE_CAPTION_TEXT"}));
    }
    struct Side {
        model::VertAlign align;
        float cy;
    };
    // The caption is 24 pt high beside a picture of 50, which leaves 26 pt to share: 0 above it at
    // the top, 13 in the middle, 26 at the bottom. Across, 30 pt of caption and 8.5 of gap move
    // the picture to 38.5 within the group, and the group starts that much further left to make up
    // for it.
    for (const Side& s : {Side{model::VertAlign::Top, 0}, Side{model::VertAlign::Center, 13}, Side{model::VertAlign::Bottom, 26}}) {
        Fixture fx;
        const model::Caption c = caption(model::CaptionDirection::Left, 3000, 850, s.align);
        auto r = convert_caption_to_word(fx.ctx, picture_object(), &c);
        ASSERT_TRUE(r);
        const doc::obj::Group& g = as_group(*r);
        EXPECT_FLOAT_EQ(g.w, 138.5f);
        EXPECT_FLOAT_EQ(g.h, 50.0f);
        EXPECT_FLOAT_EQ(g.children.at(0).x, 38.5f);
        EXPECT_FLOAT_EQ(g.children.at(1).x, 0.0f);
        EXPECT_FLOAT_EQ(g.children.at(1).y, s.cy);
        EXPECT_FLOAT_EQ(as_shape(*g.children.at(1).obj).w, 30.0f);
        // The picture keeps its place on the page.
        EXPECT_FLOAT_EQ(g.float_.x, 200.0f - 38.5f);
    }
    for (const auto& [lines, height] : {std::pair{std::vector<int32_t>{500, 500}, 10.0f},
                                        std::pair{std::vector<int32_t>{}, 14.0f},
                                        std::pair{std::vector<int32_t>{0}, 14.0f},
                                        std::pair{std::vector<int32_t>{0, 0}, 14.0f}}) {
        // Short stored lines count as stored (they once counted 14 points,
        // which made the group of an empty caption line of a small face
        // taller than the line HWP gives it); a paragraph without stored
        // lines counts 14, and so does one whose lines have no height (an
        // HWPX paragraph written without line segments reads as one empty
        // segment; counted as stored, its box had no height and its text ran
        // over what follows the object); a negative gap counts 0; a top
        // caption moves the group up by its height and gap.
        Fixture fx;
        const model::Caption c = caption(model::CaptionDirection::Top, 0, -300, model::VertAlign::Top, lines);
        auto r = convert_caption_to_word(fx.ctx, picture_object(), &c);
        ASSERT_TRUE(r);
        // For the two lines of 500 the group is 60 pt high and starts at 290, so the picture below
        // the 10 pt caption still has its top at 300.
        EXPECT_FLOAT_EQ(as_group(*r).h, 50.0f + height);
        EXPECT_FLOAT_EQ(as_group(*r).float_.y, 300.0f - height);
    }
    {
        // Turned by 180°, the group's top caption ends up below the picture.
        Fixture fx;
        // The group is 74 pt high, with the caption's centre at 12 and the picture's at 49 inside
        // it. A half turn puts a point at 74 minus its height: the picture at 25 and the caption
        // at 62. For the picture to keep its page centre of 325 the group must begin at 300, not
        // at 276 as for an unturned top caption.
        const model::Caption c = caption(model::CaptionDirection::Top, 0, 0, model::VertAlign::Top);
        auto r = convert_caption_to_word(fx.ctx, picture_object(180), &c);
        ASSERT_TRUE(r);
        const doc::obj::Group& g = as_group(*r);
        // Each member's centre on the page: the group turns about its own centre.
        auto centre = [&](const doc::GroupChild& c) {
            const auto [w, h] = object_frame_size(*c.obj);
            return doc::PointF{g.float_.x + g.w - (c.x + w / 2), g.float_.y + g.h - (c.y + h / 2)};
        };
        EXPECT_NEAR(centre(g.children.at(0)).first, 250.0f, 1e-3);
        EXPECT_NEAR(centre(g.children.at(0)).second, 325.0f, 1e-3);
        EXPECT_GT(centre(g.children.at(1)).second, 350.0f);
    }
    {
        Fixture fx;
        // A caption that is present but has no paragraphs adds no group: the picture comes back as
        // it went in.
        model::Caption empty;
        auto r = convert_caption_to_word(fx.ctx, picture_object(), &empty);
        ASSERT_TRUE(r);
        EXPECT_TRUE(std::holds_alternative<doc::obj::Image>(r->v));
    }
}

// ---- Fills ------------------------------------------------------------------

model::FillInfo solid(uint32_t colour, int32_t pattern = -1, uint32_t pattern_colour = 0) {
    // A pattern of -1 means none, so the fill is a plain colour. The struct takes the pattern's
    // colour before the pattern itself, the reverse of this function's parameters; the swap in the
    // next line is needed.
    model::FillInfo f;
    f.solid = model::SolidFill{colour, pattern_colour, pattern};
    return f;
}

// Without positions the colours are spread evenly. With positions there has to be one for each
// colour, or the fill is refused.
model::FillInfo gradient(int16_t kind, std::vector<uint32_t> colours, std::vector<int32_t> positions = {}) {
    model::FillInfo f;
    f.gradient = model::GradientFill{};
    f.gradient->kind = kind;
    f.gradient->colors = std::move(colours);
    f.gradient->positions = std::move(positions);
    return f;
}

TEST(Fills, NativeFillCodes) {
    struct Case {
        model::FillInfo fill;
        const char* error;
    };
    // These codes tell the reasons apart: a pattern, which this function does not map; stops that
    // are too few, too many or not matched by their positions; and the kinds 3 and 5, which have
    // no native gradient to go to. The painted way below can still draw patterns and kind 3.
    const Case cases[] = {
        {solid(0x0000FF, 1), "PATTERN_FILL_MAPPING"},
        {gradient(1, {1}), "GRADIENT_STOPS_INVALID"},
        {gradient(1, {1, 2, 3}, {0, 100}), "GRADIENT_STOPS_INVALID"},
        {gradient(1, std::vector<uint32_t>(129, 0)), "GRADIENT_STOPS_INVALID"},
        {gradient(3, {1, 2}), "UNSUPPORTED_CONICAL_GRADIENT"},
        {gradient(5, {1, 2}), "UNSUPPORTED_CONICAL_GRADIENT"},
    };
    for (const Case& c : cases) {
        auto r = convert_pattern_fill_to_word(c.fill);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
    model::FillInfo s = solid(0x00302010);
    // Alpha counts transparency here, as for the shadow: 51 of 255 is 20 percent.
    s.alpha = 51;
    auto r = convert_pattern_fill_to_word(s);
    ASSERT_TRUE(r && *r);
    EXPECT_EQ(std::get<doc::SolidFill>(**r), (doc::SolidFill{{0x10, 0x20, 0x30}, 20.0f}));
    // A top byte other than 0 marks a colour that is not set. This is no error: the conversion
    // succeeds and holds an empty fill, the same as for a fill with nothing in it. The single
    // dereference opens the outer result, and the check then looks at the optional inside.
    EXPECT_FALSE(*convert_pattern_fill_to_word(solid(0x01000000)));
    EXPECT_FALSE(*convert_pattern_fill_to_word(model::FillInfo{}));

    auto even = convert_pattern_fill_to_word(gradient(1, {0xFF, 0xFF00, 0xFF0000}));
    const auto& g = std::get<doc::GradientFill>(**even);
    ASSERT_EQ(g.stops.size(), 3u);
    EXPECT_FLOAT_EQ(g.stops[1].pos, 50.0f);
    EXPECT_FLOAT_EQ(g.stops[2].pos, 100.0f);
    EXPECT_TRUE(std::get<doc::LinearGradient>(g.kind).scaled);
    EXPECT_TRUE(g.rot_with_shape);
    model::FillInfo radial = gradient(2, {1, 2});
    radial.gradient->center_x = 30;
    radial.gradient->center_y = 40;
    // The result is kept in a named variable because path refers into it; taken from a temporary,
    // the reference would dangle.
    const auto radial_fill = convert_pattern_fill_to_word(radial);
    const auto& path = std::get<doc::PathGradient>(std::get<doc::GradientFill>(**radial_fill).kind);
    EXPECT_EQ(path.shape, doc::PathShape::Circle);
    // The focus is given as distances from the left, top, right and bottom edges, so the centre
    // (30, 40) leaves 70 on the right and 60 below.
    EXPECT_EQ(path.focus, (doc::Quad{30, 40, 70, 60}));
}

TEST(Fills, RasterSizesAndOutlines) {
    struct Size {
        float w, h;
        uint32_t pw, ph;
    };
    // The raster has two pixels a point, so 100 x 50 pt makes 200 x 100. The square would need
    // 6000 pixels a side, 36 million in all, and is brought down to about 8 million. The long
    // strip would be 18000 wide; its width is held at 4096 and its height shrinks in the same
    // ratio, from 200 to 46. Both limits keep the proportions.
    for (const Size& c : {Size{100, 50, 200, 100}, Size{3000, 3000, 2829, 2829}, Size{9000, 100, 4096, 46}}) {
        const auto [w, h] = fill_raster_size(c.w, c.h);
        EXPECT_EQ(w, c.pw) << c.w;
        EXPECT_EQ(h, c.ph) << c.w;
    }
    doc::obj::Shape rounded{doc::ShapeKind::RoundedRectangle, 60, 30};
    const FillMask m = build_fill_mask(doc::InlineObject{rounded});
    // No corner is stated, so the default of a rounded rectangle applies: 16667
    // hundred-thousandths of the shorter side, 0.16667 · 30 = 5.0001 pt. The painted fill has to
    // use the same default or it would show outside the outline's corners.
    EXPECT_NEAR(m.radius, 5.0001f, 1e-5);
    doc::obj::Shape ellipse{doc::ShapeKind::Ellipse, 100, 50};
    // Row 25 is the middle of the 50 high ellipse, where it is as wide as its frame.
    const auto spans = fill_mask_row_spans(build_fill_mask(doc::InlineObject{ellipse}), 25, 100, 50);
    EXPECT_EQ(spans, (std::vector<std::pair<float, float>>{{0, 100}}));
    FillMask poly;
    poly.kind = FillMask::Kind::Polygons;
    poly.polygons = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {4, 2}, {4, 4}}};
    // Even-odd: the triangle's crossings at 3 and 4 cut a hole in the square.
    EXPECT_EQ(fill_mask_row_spans(poly, 3, 10, 10), (std::vector<std::pair<float, float>>{{0, 3}, {4, 10}}));
}

// The left half is red and the right half blue, so a sampled pixel tells which side it came from.
// Green is never set and stays 0 from the resize; alpha is 255. The products are taken in size_t,
// so they do not overflow at 32 bits.
drel::platform::RgbaImage two_colour_picture(uint32_t w, uint32_t h) {
    drel::platform::RgbaImage p;
    p.width = w;
    p.height = h;
    p.pixels.resize(size_t{w} * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* px = &p.pixels[(size_t{y} * w + x) * 4];
            px[0] = x < w / 2 ? 255 : 0;
            px[2] = x < w / 2 ? 0 : 255;
            px[3] = 255;
        }
    return p;
}

TEST(Fills, PixelProbes) {
    const model::ShapeComponent sc;
    const model::FillInfo hatch = solid(0x00FFFFFF, 4, 0x000000FF);
    EXPECT_EQ(*paint_fill_pixel(hatch, nullptr, sc, 2.25f, 7.0f, 100, 100), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(*paint_fill_pixel(hatch, nullptr, sc, 1.0f, 1.0f, 100, 100), (Rgba{255, 255, 255, 255}));
    // An unset colour paints nothing: the pixel's alpha is 0, which matches the empty native fill
    // for such a colour.
    EXPECT_EQ((*paint_fill_pixel(solid(0x01FFFFFF), nullptr, sc, 1, 1, 10, 10))[3], 0);

    // The sweep starts to the right of the centre (50, 50), so (90, 50) has the first colour. A
    // quarter of the way to blue is 255 · 0.75 = 191 red and 64 blue. With an angle of 90 the
    // start itself moves to the point below the centre, which then turns red.
    model::FillInfo conical = gradient(3, {0x000000FF, 0x00FF0000});
    conical.gradient->center_x = conical.gradient->center_y = 50;
    EXPECT_EQ(*paint_fill_pixel(conical, nullptr, sc, 90, 50, 100, 100), (Rgba{255, 0, 0, 255}));
    // A quarter turn clockwise on the page (down) is a quarter of the way.
    EXPECT_EQ(*paint_fill_pixel(conical, nullptr, sc, 50, 90, 100, 100), (Rgba{191, 0, 64, 255}));
    conical.gradient->angle = 90;
    EXPECT_EQ(*paint_fill_pixel(conical, nullptr, sc, 50, 90, 100, 100), (Rgba{255, 0, 0, 255}));
    // The painter refuses a linear gradient instead of drawing it: that kind has a native fill, so
    // asking for its pixels is a mistake by the caller.
    auto linear = paint_fill_pixel(gradient(1, {1, 2}), nullptr, sc, 1, 1, 10, 10);
    ASSERT_FALSE(linear);
    EXPECT_EQ(linear.error(), "INVALID_RASTER_GRADIENT");

    // Zoom: a 100 × 50 pixel picture in a 200 × 200 frame is drawn 200 × 100, centred.
    model::FillInfo zoom = solid(0x00FFFFFF);
    // The drawn picture covers the rows 50 to 150 of the frame. So the probes at 25 and 160 find
    // the white ground, and those at 60 and 140 find the picture, red at x = 50 and blue at x =
    // 150.
    zoom.image = model::ImageFill{1, 0, 0, 0, model::ImageFillMode::Zoom};
    const auto pic = two_colour_picture(100, 50);
    EXPECT_EQ(*paint_fill_pixel(zoom, &pic, sc, 50, 25, 200, 200), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(*paint_fill_pixel(zoom, &pic, sc, 50, 60, 200, 200), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(*paint_fill_pixel(zoom, &pic, sc, 150, 140, 200, 200), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(*paint_fill_pixel(zoom, &pic, sc, 150, 160, 200, 200), (Rgba{255, 255, 255, 255}));
    // Greyscale and brightness act on the sampled pixel.
    zoom.image->effect = 1;
    // Red has the weight 0.299 in the grey value: 0.299 · 255 is 76. A brightness of 20 adds 20
    // percent of 255, so 51, to each colour channel, and blue is held at 255. The effect goes back
    // to 0 first, so the second probe shows the brightness alone.
    EXPECT_EQ(*paint_fill_pixel(zoom, &pic, sc, 50, 60, 200, 200), (Rgba{76, 76, 76, 255}));
    zoom.image->effect = 0;
    zoom.image->brightness = 20;
    EXPECT_EQ(*paint_fill_pixel(zoom, &pic, sc, 150, 140, 200, 200), (Rgba{51, 51, 255, 255}));
}

TEST(Fills, PaintedFillGroupsAndReport) {
    Fixture fx;
    // The three entries make the count of media visible in the new name: the painted picture is
    // numbered by how many are there already, hence hwp-paint-3.png.
    for (int i = 0; i < 3; ++i) fx.ctx.document.media["x" + std::to_string(i)] = std::make_shared<const std::vector<uint8_t>>();
    model::ShapeObject r = rectangle(10000, 5000);
    r.drawing()->fill = solid(0x00FFFFFF, 2, 0x00000000);
    // Alpha 255 is full transparency, and the loop over every fourth byte checks that it reached
    // the PNG. The picture is still made and placed, so the structure of the group does not depend
    // on the fill's transparency.
    r.drawing()->fill.alpha = 255;
    r.drawing()->shadow.kind = 1;
    const doc::obj::Group g = as_group(convert_ok(fx, r));
    ASSERT_EQ(g.children.size(), 2u);
    const auto& painted = std::get<doc::obj::Image>(g.children[0].obj->v);
    EXPECT_EQ(painted.media, "hwp-paint-3.png");
    // The shadow moves to the painted picture, which now is the body of the shape. Left on the
    // outline as well it would be drawn twice, and on an outline without a fill it would be the
    // shadow of a frame.
    EXPECT_TRUE((*painted.appearance)->effects.shadow);
    const doc::obj::Shape& s = as_shape(*g.children[1].obj);
    EXPECT_FALSE(s.fill);
    EXPECT_FALSE(s.effects.shadow);
    // The placement belongs to the group once it is made. The outline has to be back at the
    // default, or its offsets would count a second time inside the group.
    EXPECT_EQ(s.float_, doc::Float{});
    const auto png = fx.ctx.document.media.at("hwp-paint-3.png");
    auto decoded = drel::platform::decode_png(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 200u);
    EXPECT_EQ(decoded->height, 100u);
    for (size_t i = 3; i < decoded->pixels.size(); i += 4) ASSERT_EQ(decoded->pixels[i], 0);
    EXPECT_EQ(fx.report.items.back(),
              (worker::ReportItem{"drawing/1", "shapeFill", "visual-fallback", "UNSUPPORTED_PAINT_ONLY_IMAGE"}));

    // Painting twice gives the same bytes.
    Fixture again;
    // The name depends on the number of media, so the second run needs the same three entries
    // before it. The bytes have to agree because whole documents converted twice are compared byte
    // by byte.
    for (int i = 0; i < 3; ++i) again.ctx.document.media["x" + std::to_string(i)] = std::make_shared<const std::vector<uint8_t>>();
    convert_ok(again, r);
    EXPECT_EQ(*again.ctx.document.media.at("hwp-paint-3.png"), *png);

    auto bad = convert_fill_to_word(fx.ctx, doc::InlineObject{doc::obj::Shape{doc::ShapeKind::Rectangle, 0, 10}},
                                    solid(0, 1), model::ShapeComponent{});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "INVALID_FILL_FRAME");
    // NaN needs its own case: comparing it with 0 is false both ways, so a plain test for a size
    // of 0 or less would let it through to the raster's size.
    auto nan = convert_fill_to_word(fx.ctx, doc::InlineObject{doc::obj::Shape{doc::ShapeKind::Rectangle, NAN, 10}},
                                    solid(0, 1), model::ShapeComponent{});
    EXPECT_EQ(nan.error(), "INVALID_FILL_FRAME");
}

// ---- Image fill layers --------------------------------------------------------

model::HwpDocument document_with_picture() {
    // The list entry and the content are joined by the number 1, and the picture's name in the
    // word document, hwp-1.png, is built from that number and the extension. The three bytes are
    // no real PNG, so this document suits tests in which the picture is passed on and not decoded.
    model::HwpDocument d = small_document();
    model::BinDataEntry e;
    e.data_type = model::BinDataType::Embedding;
    e.id = 1;
    e.extension = "png";
    d.doc_info.bin_data_list.push_back(e);
    d.bin_data_contents.push_back(model::BinDataContent::in_memory(1, {1, 2, 3}, "png"));
    return d;
}

TEST(ImageFillLayers, LayersBetweenFillAndOutline) {
    struct Case {
        model::ShapeObject shape;
        bool coloured;
        doc::ShapeKind geometry;
        std::optional<uint32_t> corner;
    };
    model::ShapeObject ellipse{model::EllipseShape{}};
    ellipse.common() = sized(1000, 1000);
    model::ShapeObject boxed = rectangle();
    // A shape with text converts to the kind TextBox, which is no outline a picture could be cut
    // to. The layer's geometry is expected to be the plain rectangle in that case.
    boxed.drawing()->text_box = model::DrawText{};
    boxed.drawing()->text_box->paragraphs.push_back(text_paragraph("t"));
    model::ShapeObject rounded = rectangle();
    rounded.get_if<model::RectangleShape>()->round_ratio = 20;
    const Case cases[] = {
        {rectangle(), true, doc::ShapeKind::Rectangle, std::nullopt},
        {rectangle(), false, doc::ShapeKind::Rectangle, std::nullopt},
        {ellipse, false, doc::ShapeKind::Ellipse, std::nullopt},
        {boxed, false, doc::ShapeKind::Rectangle, std::nullopt},
        {rounded, false, doc::ShapeKind::RoundedRectangle, 10000},
    };
    for (const Case& c : cases) {
        Fixture fx(document_with_picture());
        model::ShapeObject s = c.shape;
        // The whole fill is assigned first and the image added after it; the other way round the
        // assignment would wipe out the image.
        s.drawing()->fill = c.coloured ? solid(0x00FF0000) : model::FillInfo{};
        s.drawing()->fill.image = model::ImageFill{1, 0, 0, 0, model::ImageFillMode::FitToSize};
        s.drawing()->line.attr = 1;
        s.common().horizontal_offset = 500;
        const doc::obj::Group g = as_group(convert_ok(fx, s));
        EXPECT_FLOAT_EQ(g.float_.x, 5.0f);
        // The children are drawn in order, the first at the bottom: the colour if there is one,
        // then the picture, then the outline. The index i steps along with them, so the later
        // checks hold for two and for three layers.
        ASSERT_EQ(g.children.size(), c.coloured ? 3u : 2u);
        size_t i = 0;
        if (c.coloured) {
            const doc::obj::Shape& under = as_shape(*g.children[i++].obj);
            EXPECT_EQ(std::get<doc::SolidFill>(*under.fill).color, (doc::Rgb{0, 0, 255}));
            // The colour layer has neither line nor text. Those belong to the topmost shape alone;
            // repeated here they would be drawn twice, and the lower ones would be covered by the
            // picture.
            EXPECT_FALSE(under.stroke);
            EXPECT_FALSE(under.story);
        }
        const auto& layer = std::get<doc::obj::Image>(g.children[i++].obj->v);
        EXPECT_EQ(layer.media, "hwp-1.png");
        EXPECT_EQ((*layer.appearance)->geometry, c.geometry);
        EXPECT_EQ((*layer.appearance)->corner, c.corner);
        const doc::obj::Shape& top = as_shape(*g.children[i].obj);
        EXPECT_FALSE(top.fill);
        EXPECT_TRUE(top.stroke);
        EXPECT_EQ(top.float_, doc::Float{});
        EXPECT_EQ(fx.report.items.back().reasonCode, "NATIVE_IMAGE_LAYER");
    }
    Fixture fx(document_with_picture());
    // The function splits a shape into layers, so an object that is already a picture is refused
    // with a code of its own.
    auto bad = convert_image_fill_layer(fx.ctx, picture_object(), 1);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "IMAGE_FILL_SHAPE");
}

// Objects of headers and footers placed against the paper or the page count
// from their area, as on drel's pages: across from the body's left edge, down
// from the area's top. Aligned objects and objects of the body keep theirs.
TEST(Placement, HeaderAndFooterObjectsCountFromTheirArea) {
    struct Case {
        std::optional<doc::StoryKind> story;  // none: the object stands in the body
        model::VertRelTo v;
        bool v_aligned;
        doc::RelativeFrom h_rel, v_rel;
        float y;
    };
    // A4, header distance 42.5 pt, bottom margin + footer 70.9 pt.
    const Case cases[] = {
        {doc::StoryKind::Footer, model::VertRelTo::Paper, false, doc::RelativeFrom::Margin, doc::RelativeFrom::Page,
         20.0f + 841.9f - 70.9f},
        {doc::StoryKind::Footer, model::VertRelTo::Page, false, doc::RelativeFrom::Margin, doc::RelativeFrom::Page,
         20.0f + 841.9f - 70.9f},
        {doc::StoryKind::Header, model::VertRelTo::Paper, false, doc::RelativeFrom::Margin, doc::RelativeFrom::Page,
         20.0f + 42.5f},
        {doc::StoryKind::Header, model::VertRelTo::Paper, true, doc::RelativeFrom::Margin, doc::RelativeFrom::Page,
         20.0f},
        {std::nullopt, model::VertRelTo::Paper, false, doc::RelativeFrom::Page, doc::RelativeFrom::Page, 20.0f},
    };
    for (const Case& c : cases) {
        Fixture fx;
        // The placement of a header's or footer's object is worked out from the section now being
        // converted, so the page's measures have to be in the context before the story is made.
        fx.ctx.section_props.page_h = 841.9f;
        fx.ctx.section_props.margin_bottom = 70.9f;
        fx.ctx.section_props.header = 42.5f;
        model::ShapeObject r = rectangle();
        r.common().horz_rel_to = model::HorzRelTo::Paper;
        r.common().vert_rel_to = c.v;
        r.common().horizontal_offset = 128;
        r.common().vertical_offset = 2000;
        if (c.v_aligned) r.common().vert_align = model::VertAlign::Bottom;
        std::vector<model::HwpParagraph> list{ParaBuilder().control(make_control<model::ControlKind::Shape>(r)).build()};
        const doc::BlockList* blocks = nullptr;
        // This list is declared outside the branches because blocks points to it when the object
        // stands in the body; in a header or footer blocks points into the document's parts
        // instead.
        doc::BlockList body;
        if (!c.story) {
            auto converted = convert_paragraphs_to_word(fx.ctx, list);
            ASSERT_TRUE(converted) << converted.error();
            body = std::move(*converted);
            blocks = &body;
        } else {
            auto id = insert_word_story(fx.ctx, *c.story, list);
            ASSERT_TRUE(id) << id.error();
            blocks = &fx.ctx.document.parts.at(*id).blocks;
        }
        const doc::obj::Shape* shape = nullptr;
        for (const auto& b : *blocks)
            if (const auto* p = std::get_if<doc::Paragraph>(&b->v))
                for (const auto& o : p->objects)
                    if (const auto* s = std::get_if<doc::obj::Shape>(&o.v)) shape = s;
        ASSERT_NE(shape, nullptr);
        const std::string label = fmt::format("story {} v {} aligned {}", c.story ? static_cast<int>(*c.story) : -1,
                                              static_cast<int>(c.v), c.v_aligned);
        EXPECT_EQ(shape->float_.h_rel, c.h_rel) << label;
        EXPECT_EQ(shape->float_.v_rel, c.v_rel) << label;
        EXPECT_FLOAT_EQ(shape->float_.x, 1.28f) << label;
        EXPECT_NEAR(shape->float_.y, c.y, 1e-3) << label;
    }
}

// A turned (or flipped) drawing's attributes give the box that holds the
// turned frame; the frame itself has the current size, centred in that box.
// Unturned objects, and objects whose current size is unknown, keep the
// attributes' size unless the current size is larger (a grown text box); an
// aligned axis keeps its alignment.
TEST(Placement, TurnedDrawingsKeepTheirCurrentFrame) {
    struct Case {
        int16_t rotation;
        bool flip, group, aligned;
        uint32_t cur_w, cur_h;
        float w, h, x, y;
    };
    // The attribute box is 151.8 x 148.6 pt at (10, 20); the frame 114 x 103.1.
    const Case cases[] = {
        {147, false, false, false, 11403, 10310, 114.03f, 103.1f, 10.0f + 18.885f, 20.0f + 22.75f},
        {147, false, true, false, 11403, 10310, 114.03f, 103.1f, 10.0f + 18.885f, 20.0f + 22.75f},
        {0, true, false, false, 11403, 10310, 114.03f, 103.1f, 10.0f + 18.885f, 20.0f + 22.75f},
        {147, false, false, true, 11403, 10310, 114.03f, 103.1f, 0.0f, 20.0f + 22.75f},
        {0, false, false, false, 11403, 10310, 151.8f, 148.6f, 10.0f, 20.0f},
        {0, false, false, false, 16000, 10000, 160.0f, 148.6f, 10.0f, 20.0f},
        {147, false, false, false, 0, 0, 151.8f, 148.6f, 10.0f, 20.0f},
    };
    for (const Case& c : cases) {
        Fixture fx;
        model::ShapeObject object = rectangle(15180, 14860);
        if (c.group) {
            model::GroupShape g;
            g.common = sized(15180, 14860);
            g.children.push_back(rectangle(1000, 1000));
            object = model::ShapeObject{std::move(g)};
        }
        model::CommonObjAttr& a = object.common();
        a.horz_rel_to = model::HorzRelTo::Paper;
        a.vert_rel_to = model::VertRelTo::Paper;
        a.horizontal_offset = 1000;
        a.vertical_offset = 2000;
        if (c.aligned) {
            // The centring already places the narrower frame in the middle, so the 18.885 must not
            // be added on this axis; x stays 0 while y still gets its 22.75.
            a.horz_align = model::HorzAlign::Center;
            a.horizontal_offset = 0;
        }
        model::ShapeComponent& sc = object.component();
        sc.rotation = c.rotation;
        sc.horz_flip = c.flip;
        sc.cur_width = c.cur_w;
        sc.cur_height = c.cur_h;
        const doc::InlineObject converted = convert_ok(fx, object);
        const auto [w, h] = object_frame_size(converted);
        const doc::Float& f = c.group ? as_group(converted).float_ : as_shape(converted).float_;
        const std::string label = fmt::format("rotation {} flip {} group {} aligned {} cur {}", c.rotation, c.flip,
                                              c.group, c.aligned, c.cur_w);
        EXPECT_NEAR(w, c.w, 1e-3) << label;
        EXPECT_NEAR(h, c.h, 1e-3) << label;
        EXPECT_NEAR(f.x, c.x, 1e-3) << label;
        EXPECT_NEAR(f.y, c.y, 1e-3) << label;
        EXPECT_EQ(f.h_align.has_value(), c.aligned) << label;
    }
}

// The body's objects aligned with an offset as well get the position the two
// give, from the start edge of the same reference; an offset of 0 keeps the
// alignment, and so does an object in a text box. A paragraph's objects count
// from the column, within the paragraph's indents.
TEST(Placement, AlignedObjectsWithAnOffsetGetTheirPosition) {
    using H = model::HorzAlign;
    using V = model::VertAlign;
    struct Case {
        model::HorzRelTo h_rel;
        H h;
        int32_t h_offset;
        model::VertRelTo v_rel;
        V v;
        int32_t v_offset;
        bool in_text_box;
        std::optional<doc::AnchorAlign> h_align, v_align;
        float x, y;
        uint16_t margin_left;
    };
    using R = model::HorzRelTo;
    using VR = model::VertRelTo;
    // A4, margins 85 / 85 / 56.7 / 56.7, two columns 200 pt wide; the object
    // is 60 x 30 pt; the paragraph's indents are 20 pt left and 10 pt right.
    // Set from the left, an object of the body stands its left outer margin
    // (9.07 pt) further in; set from the right, or in a text box, it does not.
    const Case cases[] = {
        {R::Column, H::Center, 2000, VR::Para, V::Top, 0, false, std::nullopt, std::nullopt, 90.0f, 0.0f, 0},
        {R::Column, H::Right, 1000, VR::Para, V::Top, 0, false, std::nullopt, std::nullopt, 130.0f, 0.0f, 0},
        {R::Column, H::Center, 0, VR::Para, V::Top, 0, false, doc::AnchorAlign::Center, std::nullopt, 0.0f, 0.0f, 0},
        {R::Column, H::Inside, 1000, VR::Para, V::Top, 0, false, std::nullopt, std::nullopt, 10.0f, 0.0f, 0},
        {R::Page, H::Outside, 1000, VR::Para, V::Top, 0, false, std::nullopt, std::nullopt, 355.3f, 0.0f, 0},
        {R::Paper, H::Center, -1000, VR::Para, V::Top, 0, false, std::nullopt, std::nullopt, 257.65f, 0.0f, 0},
        {R::Para, H::Right, 1000, VR::Para, V::Top, 0, false, std::nullopt, std::nullopt, 120.0f, 0.0f, 0},
        {R::Para, H::Left, 500, VR::Para, V::Top, 0, false, std::nullopt, std::nullopt, 25.0f, 0.0f, 0},
        {R::Para, H::Center, 0, VR::Para, V::Top, 0, false, std::nullopt, std::nullopt, 75.0f, 0.0f, 0},
        {R::Paper, H::Left, 0, VR::Paper, V::Bottom, 2000, false, std::nullopt, std::nullopt, 0.0f, 791.9f, 0},
        {R::Paper, H::Left, 0, VR::Page, V::Center, 1000, false, std::nullopt, std::nullopt, 0.0f, 359.25f, 0},
        {R::Paper, H::Left, 0, VR::Page, V::Center, 0, false, std::nullopt, doc::AnchorAlign::Center, 0.0f, 0.0f, 0},
        {R::Column, H::Center, 2000, VR::Paper, V::Bottom, 2000, true, doc::AnchorAlign::Center, doc::AnchorAlign::End,
         20.0f, 20.0f, 0},
        {R::Column, H::Left, 1000, VR::Para, V::Top, 0, false, std::nullopt, std::nullopt, 19.07f, 0.0f, 907},
        {R::Para, H::Left, 500, VR::Para, V::Top, 0, false, std::nullopt, std::nullopt, 34.07f, 0.0f, 907},
        {R::Column, H::Right, 1000, VR::Para, V::Top, 0, false, std::nullopt, std::nullopt, 130.0f, 0.0f, 907},
        {R::Column, H::Left, 1000, VR::Para, V::Top, 0, true, std::nullopt, std::nullopt, 10.0f, 0.0f, 907},
    };
    for (const Case& c : cases) {
        model::HwpDocument d = small_document();
        model::ParaShape indented;
        // A paragraph shape counts its indents in half HWPUNITs, 200 to the point, so 4000 is 20
        // pt and 2000 is 10 pt. The objects' offsets in the same test are whole units.
        indented.margin_left = 4000;
        indented.margin_right = 2000;
        d.doc_info.para_shapes.push_back(indented);
        Fixture fx(std::move(d));
        doc::SectionProps& s = fx.ctx.section_props;
        s.page_w = 595.3f;
        s.page_h = 841.9f;
        s.margin_left = s.margin_right = 85.0f;
        // These margins enter the vertical centring: the body is 841.9 - 113.4 = 728.5 pt high, a
        // 30 pt object centred in it starts at 349.25, and the offset of 10 makes 359.25.
        s.margin_top = s.margin_bottom = 56.7f;
        s.columns.count = 2;
        // Two columns with this gap fill the text width exactly: 595.3 - 170 = 425.3, less 25.3 is
        // 400, so 200 for each column.
        s.columns.space = 25.3f;
        model::ShapeObject r = rectangle();
        r.common().horz_rel_to = c.h_rel;
        r.common().horz_align = c.h;
        r.common().horizontal_offset = c.h_offset;
        r.common().vert_rel_to = c.v_rel;
        r.common().vert_align = c.v;
        r.common().vertical_offset = c.v_offset;
        r.common().margins[0] = c.margin_left;
        // The indented shape was added last, so it is found by the final index whatever shapes the
        // small document brings along.
        const uint16_t shape_id = static_cast<uint16_t>(fx.hwp.doc_info.para_shapes.size() - 1);
        model::HwpParagraph para = ParaBuilder().para_shape(shape_id).control(make_control<model::ControlKind::Shape>(r)).build();
        const doc::obj::Shape* shape = nullptr;
        doc::BlockList body;
        if (c.in_text_box) {
            model::RectangleShape box;
            box.common = sized(30000, 30000);
            box.drawing.component.org_width = box.drawing.component.org_height = 30000;
            box.drawing.text_box.emplace();
            // The paragraph is copied into the box before the variable is given the outer
            // paragraph that holds the box, so the same variable can go into the list either way.
            box.drawing.text_box->paragraphs.push_back(para);
            para = ParaBuilder().control(make_control<model::ControlKind::Shape>(model::ShapeObject{std::move(box)})).build();
        }
        std::vector<model::HwpParagraph> list{para};
        auto converted = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(converted) << converted.error();
        body = std::move(*converted);
        const doc::BlockList* blocks = &body;
        if (c.in_text_box) {
            blocks = nullptr;
            // The object under test has no text of its own, so the box around it gives the one
            // text box story there is. The search has to begin in that story: in the body's blocks
            // the shape found would be the outer box.
            for (const auto& [id, part] : fx.ctx.document.parts)
                if (part.kind == doc::StoryKind::TextBox) blocks = &part.blocks;
            ASSERT_NE(blocks, nullptr);
        }
        for (const auto& b : *blocks)
            if (const auto* p = std::get_if<doc::Paragraph>(&b->v))
                for (const auto& o : p->objects)
                    if (const auto* sh = std::get_if<doc::obj::Shape>(&o.v)) shape = sh;
        ASSERT_NE(shape, nullptr);
        const std::string label = fmt::format("h {} {} {} v {} {} {} box {}", static_cast<int>(c.h_rel), static_cast<int>(c.h),
                                              c.h_offset, static_cast<int>(c.v_rel), static_cast<int>(c.v), c.v_offset,
                                              c.in_text_box);
        EXPECT_EQ(shape->float_.h_align, c.h_align) << label;
        EXPECT_EQ(shape->float_.v_align, c.v_align) << label;
        EXPECT_NEAR(shape->float_.x, c.x, 1e-3) << label;
        EXPECT_NEAR(shape->float_.y, c.y, 1e-3) << label;
    }
}

}  // namespace
}  // namespace mirn::hwp_to_word
