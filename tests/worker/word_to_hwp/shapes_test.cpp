// Drawing objects: the geometry of each preset carried, outline and fill
// (opacity, kept by the document as transparency), text boxes with their
// story, groups with their members' places (in page units) and ids, and the
// refusals, in the order the mapper meets them.

#include <gtest/gtest.h>

#include <limits>

#include "support/conversion_fixture.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/shapes.h"

namespace mirn::word_to_hwp {
namespace {

using testing::Conversion;
using testing::gap;
using testing::text_paragraph;

// Drawing objects measured in points are converted to HWP shapes measured in hundredths of a
// point, so the default 100 × 50 shape comes out as 10000 × 5000. The Conversion fixture holds the
// source document, the context and the report. These gather state from call to call, so a test
// that counts items or steps starts a new one. Stories and media must be in the document before
// the conversion, because objects refer to them by number or name. Wrapped drawings first go
// through grown_past_outline on the same context, and the helpers for corner ratio and opacity are
// also checked on their own.
doc::obj::Shape shape(doc::ShapeKind kind, float w = 100.0f, float h = 50.0f) {
    doc::obj::Shape s;
    s.kind = kind;
    s.w = w;
    s.h = h;
    return s;
}

// Shapes, pictures and groups all enter here, as one inline object. The id is the one that report
// items carry, and the depth counts towards the nesting limit checked in the last test.
Result<model::ShapeObject> convert(Conversion& c, doc::InlineObject object, std::string_view id = "s0/b0/o0",
                                   uint32_t depth = 2) {
    return convert_group_to_hwp(c.ctx(), object, id, depth);
}

TEST(Shapes, PresetGeometry) {
    Conversion c;
    const auto rect = convert(c, {shape(doc::ShapeKind::Rectangle)});
    ASSERT_TRUE(rect) << rect.error();
    const auto* r = rect->get_if<model::RectangleShape>();
    ASSERT_NE(r, nullptr);
    // Corners run clockwise from the top left, with y growing downwards.
    EXPECT_EQ(r->x, (std::array<int32_t, 4>{0, 10000, 10000, 0}));
    EXPECT_EQ(r->y, (std::array<int32_t, 4>{0, 0, 5000, 5000}));
    EXPECT_EQ(r->round_ratio, 0u);
    EXPECT_EQ(r->common.width, 10000u);
    EXPECT_EQ(r->drawing.component.cur_width, 10000u);
    // The drawing record and the common record must carry the same instance id, as both describe
    // one object.
    EXPECT_EQ(r->drawing.instance_id, r->common.instance_id);
    EXPECT_EQ(c.last_item(), (worker::ReportItem{"s0/b0/o0", "shape", "native", "NATIVE_OBJECT"}));
    // Source and output are counted apart. This is checked before the other conversions, which
    // share the report and would raise both counts.
    EXPECT_EQ(c.report.source.shapes, 1u);
    EXPECT_EQ(c.report.output.shapes, 1u);

    // At 10100 × 700 the shaft lies between a quarter and three quarters of the height, 175 and
    // 525, and the head begins at half the width, 5050. The outline starts at the upper left of
    // the shaft and runs clockwise.
    const auto arrow = convert(c, {shape(doc::ShapeKind::Arrow, 101.0f, 7.0f)});
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->get_if<model::PolygonShape>()->points,
              (std::vector<model::Point>{{0, 175}, {5050, 175}, {5050, 0}, {10100, 350}, {5050, 700}, {5050, 525},
                                         {0, 525}}));
    const auto triangle = convert(c, {shape(doc::ShapeKind::Triangle, 101.0f, 7.0f)});
    EXPECT_EQ(triangle->get_if<model::PolygonShape>()->points,
              (std::vector<model::Point>{{5050, 0}, {10100, 700}, {0, 700}}));
    // The right angle is at the lower left, (0, 2000), so the sloping side runs from the top left
    // to the bottom right.
    const auto right = convert(c, {shape(doc::ShapeKind::RightTriangle, 10.0f, 20.0f)});
    EXPECT_EQ(right->get_if<model::PolygonShape>()->points, (std::vector<model::Point>{{0, 0}, {1000, 2000}, {0, 2000}}));
    const auto diamond = convert(c, {shape(doc::ShapeKind::Diamond, 10.0f, 20.0f)});
    EXPECT_EQ(diamond->get_if<model::PolygonShape>()->points,
              (std::vector<model::Point>{{500, 0}, {1000, 1000}, {500, 2000}, {0, 1000}}));
    // 10.01 pt gives a width of 1001, whose half is cut from 500.5 to 500. The first axis ends at
    // the right edge, 1001, and not at twice the centre, so the odd unit is not lost.
    const auto ellipse = convert(c, {shape(doc::ShapeKind::Ellipse, 10.01f, 20.0f)});
    const auto* e = ellipse->get_if<model::EllipseShape>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->center, (model::Point{500, 1000}));
    EXPECT_EQ(e->axis1, (model::Point{1001, 1000}));
    EXPECT_EQ(e->axis2, (model::Point{500, 2000}));
    // A height of zero is valid for a line: it is simply horizontal.
    const auto line = convert(c, {shape(doc::ShapeKind::Line, 10.0f, 0.0f)});
    const auto* l = line->get_if<model::LineShape>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->end, (model::Point{1000, 0}));
    // A text box without a story is no error: it becomes a plain rectangle.
    const auto box = convert(c, {shape(doc::ShapeKind::TextBox)});
    EXPECT_NE(box->get_if<model::RectangleShape>(), nullptr);
}

TEST(Shapes, RoundRatios) {
    // A given corner is divided by 1,000 and rounded: 16667 gives 16.667 and so 17. 500000 would
    // give 500 and is held at 255, the most a byte can store. A missing corner gives 16, not 0, so
    // it must be kept apart from an explicit zero.
    const struct {
        std::optional<uint32_t> corner;
        uint8_t want;
    } cases[] = {{std::nullopt, 16}, {16667, 17}, {500000, 255}, {0, 0}, {50000, 50}};
    for (const auto& k : cases) {
        EXPECT_EQ(round_ratio_of(k.corner), k.want);
        // The same ratio is checked again on the converted shape, to show that the corner reaches
        // the rectangle.
        Conversion c;
        doc::obj::Shape s = shape(doc::ShapeKind::RoundedRectangle);
        s.extra.corner = k.corner;
        const auto got = convert(c, {s});
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(got->get_if<model::RectangleShape>()->round_ratio, k.want);
    }
}

TEST(Shapes, OutlineAndFill) {
    Conversion c;
    doc::obj::Shape s = shape(doc::ShapeKind::Rectangle);
    s.stroke = doc::Rgb{0x10, 0x20, 0x30};
    s.stroke_width = 0.75f;
    s.extra.arrow_start = true;
    s.extra.arrow_end = true;
    s.fill = doc::SolidFill{doc::Rgb{0xFF, 0x80, 0x00}, 25.0f};  // percent
    const auto got = convert(c, {s});
    ASSERT_TRUE(got) << got.error();
    const auto& d = got->get_if<model::RectangleShape>()->drawing;
    // The colour is stored with blue in the highest byte and red in the lowest, so 10 20 30
    // becomes 0x302010.
    EXPECT_EQ(d.line.color, 0x302010u);
    EXPECT_EQ(d.line.width, 75);
    EXPECT_EQ(d.line.attr, 1u | 1u << 10 | 1u << 16);  // solid, arrow at both ends
    EXPECT_EQ(d.fill.fill_type, model::FillType::Solid);
    ASSERT_TRUE(d.fill.solid);
    EXPECT_EQ(d.fill.solid->background_color, 0x0080FFu);
    EXPECT_EQ(d.fill.solid->pattern_type, -1);
    // 25 % transparency leaves 0.75 × 255 = 191.25, so 191 of opacity. The field holds the
    // opposite measure, 255 − 191 = 64.
    EXPECT_EQ(d.fill.alpha, 255 - 191);  // opacity 191 of 255

    // Transparency is a percentage and the fill alpha a share of 100,000, and both limits are
    // themselves allowed. The two are applied in turn: 25 % gives the whole number 191, then 50000
    // halves it to 95.5, which is cut to 95. One step over both would give 95.6 and round to 96.
    // NaN needs care in the range check, as it is neither below 0 nor above 100.
    const struct {
        float transparency;
        std::optional<uint32_t> fill_alpha;
        std::string want;
    } cases[] = {{25.0f, std::nullopt, "191"}, {25.0f, 50000, "95"},      {0.0f, std::nullopt, "255"},
                 {100.0f, std::nullopt, "0"},    {0.0f, 100000, "255"},     {12.94f, std::nullopt, "222"},
                 // A fraction is not read as a share: 0.5 % transparency stays nearly opaque.
                 {0.5f, std::nullopt, "254"},    {100.5f, std::nullopt, "INVALID_FILL_ALPHA"},
                 {-0.1f, std::nullopt, "INVALID_FILL_ALPHA"},
                 {std::numeric_limits<float>::quiet_NaN(), std::nullopt, "INVALID_FILL_ALPHA"},
                 {0.0f, 100001, "INVALID_FILL_ALPHA"}};
    for (const auto& k : cases) {
        const auto o = fill_opacity(k.transparency, k.fill_alpha);
        // The wanted text is either the opacity in digits or the error code, so one column serves
        // both outcomes.
        EXPECT_EQ(o ? std::to_string(*o) : o.error(), k.want) << k.transparency;
    }

    // With neither fill nor stroke set, the shape must say so explicitly: fill type None and no
    // line bits.
    Conversion plain;
    const auto none = convert(plain, {shape(doc::ShapeKind::Ellipse)});
    const auto& nd = none->get_if<model::EllipseShape>()->drawing;
    EXPECT_EQ(nd.fill.fill_type, model::FillType::None);
    EXPECT_EQ(nd.line.attr, 0u);

    Conversion opaque_limit;
    doc::obj::Shape unfilled = shape(doc::ShapeKind::Rectangle);
    // The alpha limit is checked even though the shape has no fill for it to apply to.
    unfilled.extra.fill_alpha = 100001;
    const auto refused = convert(opaque_limit, {unfilled});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "INVALID_FILL_ALPHA");
    // Invalid input is not a mapping gap, so the failure leaves no blocked item in the report.
    EXPECT_EQ(opaque_limit.blocked_count(), 0u);
}

TEST(Shapes, TextBoxes) {
    Conversion c;
    doc::ShapeStory story;
    story.blocks = {doc::make_block(text_paragraph("inside"))};
    story.body.anchor = doc::TextBodyAnchor::Center;
    // The shape holds only the number 7; the story is looked up in the document's parts under that
    // number.
    c.word.parts[7] = story;
    doc::obj::Shape s = shape(doc::ShapeKind::TextBox, 120.0f, 40.0f);
    s.story = 7;
    const auto got = convert(c, {s}, "s0/b3/o0");
    ASSERT_TRUE(got) << got.error();
    const auto& box = got->get_if<model::RectangleShape>()->drawing.text_box;
    ASSERT_TRUE(box);
    // These are the margins of a story without insets of its own: 7.2 pt left and right, 3.6 pt
    // top and bottom. The text width is then 12000 − 2 × 720 = 10560.
    EXPECT_EQ(box->margins, (model::Margins16{720, 720, 360, 360}));
    EXPECT_EQ(box->max_width, 12000u - 1440u);
    EXPECT_EQ(box->vert_align, model::VertAlign::Center);
    // The centred anchor appears here a second time, as a bit of the list attributes, and must
    // agree with vert_align.
    EXPECT_EQ(box->list_attr, 1u << 5);
    ASSERT_EQ(box->paragraphs.size(), 1u);
    EXPECT_EQ(box->paragraphs[0].text, "inside");
    EXPECT_TRUE(c.ctx().referenced_stories.contains(7));

    // Explicit insets in EMU, and a box narrower than its insets.
    Conversion narrow;
    // Insets are ordered left, top, right, bottom, but HWP margins left, right, top, bottom, so
    // the middle two change places. One unit is 127 EMU: 127000 gives 1000 and 12700 gives 100.
    story.body.inset = std::array<uint32_t, 4>{127000, 0, 127000, 12700};  // 10, 0, 10, 1 pt
    narrow.word.parts[7] = story;
    doc::obj::Shape thin = shape(doc::ShapeKind::Rectangle, 15.0f, 40.0f);
    thin.story = 7;
    const auto small = convert(narrow, {thin});
    ASSERT_TRUE(small) << small.error();
    const auto& nb = *small->get_if<model::RectangleShape>()->drawing.text_box;
    EXPECT_EQ(nb.margins, (model::Margins16{1000, 1000, 0, 100}));
    // The box is 1500 wide and its side margins take 2000. The difference is held at 0 rather than
    // going negative.
    EXPECT_EQ(nb.max_width, 0u);

    // Each entry changes one property of a story that otherwise converts, insets included, so that
    // property alone causes the refusal.
    const struct {
        const char* name;
        void (*change)(doc::TextBody&);
    } refused[] = {{"linked", [](doc::TextBody& b) { b.next = 9; }},
                   {"auto fit", [](doc::TextBody& b) { b.auto_fit = true; }},
                   {"no wrap", [](doc::TextBody& b) { b.no_wrap = true; }},
                   {"auto colour", [](doc::TextBody& b) { b.auto_color = doc::Rgb{}; }},
                   {"vertical", [](doc::TextBody& b) { b.vert = doc::TextBodyVert::Vert270; }}};
    for (const auto& k : refused) {
        Conversion r;
        doc::ShapeStory st = story;
        k.change(st.body);
        r.word.parts[7] = st;
        const auto got_refused = convert(r, {s}, "s0/b3/o0");
        ASSERT_FALSE(got_refused) << k.name;
        EXPECT_EQ(got_refused.error(), gap("TEXTBOX_PROPERTY_MAPPING")) << k.name;
        // The item has the kind of a text box but the id of the shape that holds it.
        EXPECT_EQ(r.last_item(), (worker::ReportItem{"s0/b3/o0", "text-box", "blocked", "TEXTBOX_PROPERTY_MAPPING"}));
    }

    // This document has no part 7. A dangling reference is an error in the input, so it gives a
    // plain code and leaves the report empty, unlike the refused properties above.
    Conversion missing;
    const auto lost = convert(missing, {s});
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error(), "MISSING_TEXTBOX_STORY");
    EXPECT_TRUE(missing.report.items.empty());

    // A refused preset is refused after its text box was converted.
    Conversion star;
    star.word.parts[7] = c.word.parts[7];
    doc::obj::Shape starred = shape(doc::ShapeKind::Star);
    starred.story = 7;
    const auto no_star = convert(star, {starred});
    ASSERT_FALSE(no_star);
    EXPECT_EQ(no_star.error(), gap("SHAPE_PRESET_MAPPING"));
    // The story stays marked as referenced although the shape failed: what the text box conversion
    // recorded is not undone.
    EXPECT_TRUE(star.ctx().referenced_stories.contains(7));
}

// A drawing with a line that text wraps around comes as the office suite
// draws it: its shape is the object's box less half its line and a hair on
// each side set by an offset, its text box margins less by as much. HWP
// gets the box back, margins and all. Objects without a line, not wrapped,
// turned, inline, aligned on an axis (that axis) or with a text box without
// margins of its own stay as they are.
TEST(Shapes, WrappedDrawingsGetTheirLineBackInTheirBox) {
    using W = doc::WrapKind;
    // One row holds the drawing as the word document has it and the box that HWP should get. A
    // negative hwp_x or hwp_y means that the offset is not compared.
    struct Case {
        W wrap;
        bool text_box, h_aligned;
        uint32_t inset_lr, inset_tb;  // EMU; 0: the text box has no margins of its own
        float line, rotation;
        float x, y, w, h;  // points, in the word document
        int32_t hwp_x, hwp_y;
        uint32_t hwp_w, hwp_h;
        int16_t margin_lr, margin_tb;
    };
    // The HWP box is 60 x 30 pt at (10, 20) with 283 HWPUNIT margins (35941
    // EMU); a 0.375 pt line reaches d = 0.2475 pt past the shape, a 1 pt
    // line d1 = 0.56 pt.
    const float d = 0.2475f, d1 = 0.56f;
    // The reach past the shape is half the line plus 0.06 pt: 0.375 / 2 + 0.06 = 0.2475. In EMU
    // that is about 3143, so a margin of 35941 arrives as 32798. Where the line is given back,
    // 32798 + 3143 is 283 units again; in the row without a line it stays at 32798 / 127, or 258.
    // The centred row keeps its horizontal values as they are and regains the line only
    // vertically.
    const Case cases[] = {
        {W::Square, true, false, 32798, 32798, 0.375f, 0, 10 + d, 20 + d, 60 - 2 * d, 30 - 2 * d, 1000, 2000, 6000, 3000, 283, 283},
        {W::TopAndBottom, false, false, 0, 0, 1, 0, 10 + d1, 20 + d1, 60 - 2 * d1, 30 - 2 * d1, 1000, 2000, 6000, 3000, 0, 0},
        {W::Through, false, false, 0, 0, 1, 0, 10 + d1, 20 + d1, 60 - 2 * d1, 30 - 2 * d1, 1000, 2000, 6000, 3000, 0, 0},
        {W::Square, true, true, 35941, 32798, 0.375f, 0, 10, 20 + d, 60, 30 - 2 * d, -1, 2000, 6000, 3000, 283, 283},
        {W::Square, true, false, 32798, 32798, 0, 0, 10, 20, 60, 30, 1000, 2000, 6000, 3000, 258, 258},
        {W::Square, true, false, 0, 0, 0.375f, 0, 10, 20, 60, 30, 1000, 2000, 6000, 3000, 720, 360},
        {W::BehindText, false, false, 0, 0, 0.375f, 0, 10, 20, 60, 30, 1000, 2000, 6000, 3000, 0, 0},
        {W::InFrontOfText, false, false, 0, 0, 0.375f, 0, 10, 20, 60, 30, 1000, 2000, 6000, 3000, 0, 0},
        {W::Inline, false, false, 0, 0, 0.375f, 0, 0, 0, 60, 30, -1, -1, 6000, 3000, 0, 0},
        {W::Square, false, false, 0, 0, 0.375f, 90, 10, 20, 60, 30, -1, -1, 6000, 3000, 0, 0},
    };
    for (const Case& k : cases) {
        Conversion c;
        doc::obj::Shape s = shape(doc::ShapeKind::Rectangle, k.w, k.h);
        s.float_.wrap = k.wrap;
        s.float_.h_rel = doc::RelativeFrom::Column;
        s.float_.v_rel = doc::RelativeFrom::Paragraph;
        s.float_.x = k.x;
        s.float_.y = k.y;
        // Only the horizontal axis is ever aligned, so the row shows that the two axes are treated
        // apart.
        if (k.h_aligned) s.float_.h_align = doc::AnchorAlign::Center;
        s.float_.rot = k.rotation;
        // A line of 0 means no stroke at all, not a stroke of zero width.
        if (k.line > 0) {
            s.stroke = doc::Rgb{};
            s.stroke_width = k.line;
        }
        if (k.text_box) {
            doc::ShapeStory story;
            story.blocks = {doc::make_block(text_paragraph("inside"))};
            // With 0 the inset stays unset, so the default margins of 720 and 360 apply. An
            // explicit inset of zero would instead ask for no margins.
            if (k.inset_lr > 0)
                story.body.inset = std::array<uint32_t, 4>{k.inset_lr, k.inset_tb, k.inset_lr, k.inset_tb};
            c.word.parts[7] = story;
            s.story = 7;
        }
        const std::string label = ::testing::PrintToString(std::tuple{static_cast<int>(k.wrap), k.text_box,
                                                                      k.inset_lr, k.h_aligned, k.line, k.rotation});
        // The growing has to come first and use the same context as the conversion, because the
        // text box margins are part of the correction too.
        const auto got = convert(c, grown_past_outline(c.ctx(), {s}));
        ASSERT_TRUE(got) << label << ": " << got.error();
        const model::CommonObjAttr& a = got->common();
        if (k.hwp_x >= 0) EXPECT_EQ(a.horizontal_offset, k.hwp_x) << label;
        if (k.hwp_y >= 0) EXPECT_EQ(a.vertical_offset, k.hwp_y) << label;
        // The size of a turned shape is left out of the comparison.
        if (k.rotation == 0) {
            EXPECT_EQ(a.width, k.hwp_w) << label;
            EXPECT_EQ(a.height, k.hwp_h) << label;
        }
        if (k.text_box) {
            const auto& box = got->get_if<model::RectangleShape>()->drawing.text_box;
            ASSERT_TRUE(box) << label;
            EXPECT_EQ(box->margins, (model::Margins16{k.margin_lr, k.margin_lr, k.margin_tb, k.margin_tb})) << label;
            // The width comes from floating-point sizes, so it may differ by one unit from the box
            // less both margins.
            EXPECT_NEAR(static_cast<double>(box->max_width), k.hwp_w - 2.0 * k.margin_lr, 1.0) << label;
            // Nothing may be left over in the context, where a later text box could pick it up.
            EXPECT_TRUE(c.ctx().text_box_margin_gain.empty()) << label;
        }
    }
}

TEST(Shapes, RefusedShapes) {
    // Several rows hold two features at once, or a harmless one beside a refused one, because the
    // reason reported depends on the order of the checks. A child width of 0 is refused like a
    // canvas: members are scaled by the group's size over its child space, and a zero there has no
    // scale.
    const struct {
        const char* name;
        doc::InlineObject object;
        std::string reason;
        std::string kind;
    } cases[] = {
        {"star", {shape(doc::ShapeKind::Star)}, "SHAPE_PRESET_MAPPING", "shape"},
        {"heart", {shape(doc::ShapeKind::Heart)}, "SHAPE_PRESET_MAPPING", "shape"},
        {"connector", {shape(doc::ShapeKind::ElbowConnector)}, "SHAPE_PRESET_MAPPING", "shape"},
        {"cube", {shape(doc::ShapeKind::Cube)}, "SHAPE_PRESET_MAPPING", "shape"},
        {"freeform", {[] { auto s = shape(doc::ShapeKind::Freeform); s.freeform = doc::Freeform{}; return s; }()},
         "SHAPE_GEOMETRY_EFFECT_MAPPING", "shape"},
        {"gradient and shadow",
         {[] {
             // Alone, the gradient gives GRADIENT_MAPPING. With a shadow the effect reason is
             // reported, so effects are judged before the fill.
             auto s = shape(doc::ShapeKind::Rectangle);
             s.fill = doc::GradientFill{};
             s.effects.shadow = doc::Shadow{};
             return s;
         }()},
         "SHAPE_GEOMETRY_EFFECT_MAPPING", "shape"},
        {"gradient", {[] { auto s = shape(doc::ShapeKind::Rectangle); s.fill = doc::GradientFill{}; return s; }()},
         "GRADIENT_MAPPING", "shape"},
        {"dashed outline",
         {[] { auto s = shape(doc::ShapeKind::Rectangle); s.extra.line.dash = doc::PresetDash::Dash; return s; }()},
         "UNMAPPED_PROPERTY_line", "property"},
        {"round-joined outline",
         {[] {
             // A solid dash by itself is accepted, as the next row shows, so it is the join that
             // makes this outline unmappable.
             auto s = shape(doc::ShapeKind::Rectangle);
             s.extra.line.dash = doc::PresetDash::Solid;
             s.extra.line.join = doc::LineJoinRound{};
             return s;
         }()},
         "UNMAPPED_PROPERTY_line", "property"},
        {"plain outline beside a warp",
         {[] {
             // The solid outline passes and the warp is named. If a plain line counted as
             // unmapped, the reason here would be the line.
             auto s = shape(doc::ShapeKind::Rectangle);
             s.extra.line.dash = doc::PresetDash::Solid;
             s.extra.warp = doc::TextWarp{"textArchUp", {}};
             return s;
         }()},
         "UNMAPPED_PROPERTY_warp", "property"},
        {"warp", {[] { auto s = shape(doc::ShapeKind::Rectangle); s.extra.warp = doc::TextWarp{"textArchUp", {}}; return s; }()},
         "UNMAPPED_PROPERTY_warp", "property"},
        {"fractional rotation",
         {[] { auto s = shape(doc::ShapeKind::Rectangle); s.float_.rot = 45.5f; return s; }()},
         "FRACTIONAL_ROTATION_MAPPING", "drawing"},
        {"canvas", {[] { doc::obj::Group g; g.ch_w = g.ch_h = 1; g.canvas = doc::CanvasStyle{}; return g; }()},
         "GROUP_CANVAS_MAPPING", "group"},
        {"ch_w 0", {[] { doc::obj::Group g; g.ch_h = 1; return g; }()}, "GROUP_CANVAS_MAPPING", "group"},
        {"not a drawing", {doc::obj::FieldEnd{}}, "GROUP_CHILD_MAPPING", "group-child"},
    };
    for (const auto& k : cases) {
        Conversion c;
        const auto got = convert(c, k.object, "s0/b1/o3");
        ASSERT_FALSE(got) << k.name;
        EXPECT_EQ(got.error(), gap(k.reason)) << k.name;
        // Exactly one item: the refusal ends the conversion, and no native item is added for the
        // same object.
        ASSERT_EQ(c.report.items.size(), 1u) << k.name;
        EXPECT_EQ(c.last_item(), (worker::ReportItem{"s0/b1/o3", k.kind, "blocked", k.reason})) << k.name;
    }
}

TEST(Shapes, Groups) {
    Conversion c;
    // Four bytes of value 1 are no real image, and the picture still converts, so this test needs
    // the media to be present but not to be decodable.
    c.word.media["media/image1.png"] = std::make_shared<const std::vector<uint8_t>>(4, 1);
    doc::obj::Group inner;
    inner.w = 20;
    inner.h = 20;
    // A child space of 10 shown at 20 pt doubles the members, which cancels the halving by the
    // outer group.
    inner.ch_w = inner.ch_h = 10;
    inner.children.push_back({1.0f, 2.0f, doc::InlineObject{shape(doc::ShapeKind::Ellipse, 5, 5)}});
    doc::obj::Image picture;
    picture.media = "media/image1.png";
    picture.w = picture.h = 10;
    doc::obj::Group outer;
    outer.w = 200;
    outer.h = 100;
    outer.ch_w = 400;
    outer.ch_h = 200;
    outer.float_.wrap = doc::WrapKind::Square;
    outer.children.push_back({0.0f, 0.0f, doc::InlineObject{shape(doc::ShapeKind::Rectangle, 400, 200)}});
    // 12.5 and −4 become 1250 and −400, then half of that: 625 and −200. A member may begin
    // outside its group, so negative offsets have to survive.
    outer.children.push_back({12.5f, -4.0f, doc::InlineObject{picture}});
    outer.children.push_back({100.0f, 50.0f, doc::InlineObject{inner}});
    const auto got = convert(c, {outer}, "s0/b0/o0");
    ASSERT_TRUE(got) << got.error();
    const auto* g = got->get_if<model::GroupShape>();
    ASSERT_NE(g, nullptr);
    // Members are kept in the page's units: the child space of 400 × 200
    // shown at 200 × 100 halves every offset and size.
    EXPECT_EQ(g->component.org_width, 20000u);
    EXPECT_EQ(g->component.cur_width, 20000u);
    EXPECT_EQ(g->component.org_height, 10000u);
    EXPECT_EQ(g->common.width, 20000u);
    ASSERT_EQ(g->children.size(), 3u);
    const model::ShapeComponent& rect = g->children[0].component();
    // The original size stays 400 pt, or 40000, while the current size is the 20000 shown on the
    // page. The matrix holds the ratio of 0.5 that links the two.
    EXPECT_EQ(rect.org_width, 40000u);
    EXPECT_EQ(rect.cur_width, 20000u);
    EXPECT_EQ(rect.matrix, (model::Matrix{0.5, 0, 0, 0, 0.5, 0}));
    EXPECT_EQ(g->children[1].kind(), model::ShapeKind::Picture);
    const model::ShapeComponent& pic = g->children[1].component();
    EXPECT_EQ(pic.offset_x, 625);
    EXPECT_EQ(pic.offset_y, -200);
    EXPECT_EQ(pic.cur_width, 500u);
    // The third matrix entry is the horizontal shift, and it must repeat the offset in page units.
    EXPECT_EQ(pic.matrix.c, 625.0);
    for (const auto& member : g->children) EXPECT_EQ(member.component().group_level, 1u);
    const auto* nested = g->children[2].get_if<model::GroupShape>();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(g->children[2].component().offset_x, 5000);
    EXPECT_EQ(g->children[2].component().cur_width, 1000u);  // 20 pt at half size
    // The nested group shows its child space of 10 at 20 pt, halved again: 1 : 1.
    const model::ShapeComponent& inner_member = nested->children.at(0).component();
    // Still 1, though this member is two groups down: the level does not count the depth of
    // nesting.
    EXPECT_EQ(inner_member.group_level, 1u);
    // 1 pt is 100 units, doubled by the inner group and halved by the outer one, so 100 again.
    EXPECT_EQ(inner_member.offset_x, 100);
    EXPECT_EQ(inner_member.offset_y, 200);
    EXPECT_EQ(inner_member.cur_width, inner_member.org_width);

    std::vector<std::string> native;
    for (const auto& item : c.report.items) native.push_back(item.sourceId + " " + item.kind);
    // Members are reported before the group that holds them, so the nested ellipse comes before g2
    // and the outer group comes last.
    EXPECT_EQ(native, (std::vector<std::string>{"s0/b0/o0/g0 shape", "s0/b0/o0/g1 picture", "s0/b0/o0/g2/g0 shape",
                                                "s0/b0/o0/g2 group", "s0/b0/o0 group"}));
    // The four are the rectangle, the ellipse and both groups. The picture has its own count.
    EXPECT_EQ(c.report.source.shapes, 4u);
    EXPECT_EQ(c.report.source.pictures, 1u);

    // One refused member refuses the group, under the member's own id.
    Conversion refused;
    outer.children[2].obj = doc::InlineObject{[] {
        doc::obj::Group bad = {};
        bad.ch_w = bad.ch_h = 1;
        bad.children.push_back({0, 0, doc::InlineObject{shape(doc::ShapeKind::Heart)}});
        return bad;
    }()};
    // The picture comes before the bad member, so without its media the conversion could fail
    // there and never reach the heart.
    refused.word.media = c.word.media;
    const auto no = convert(refused, {outer}, "s0/b0/o0");
    ASSERT_FALSE(no);
    EXPECT_EQ(no.error(), gap("SHAPE_PRESET_MAPPING"));
    EXPECT_EQ(refused.last_item().sourceId, "s0/b0/o0/g2/g0");
}

TEST(Shapes, StepsAndDepth) {
    Conversion c;
    // Depth 24 is the last one allowed. The shape is the same in both calls, so the depth alone
    // decides.
    EXPECT_TRUE(convert(c, {shape(doc::ShapeKind::Rectangle)}, "d", 24));
    const auto deep = convert(c, {shape(doc::ShapeKind::Rectangle)}, "d", 25);
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), "RESOURCE_LIMIT");

    Conversion spent;
    // This leaves exactly one step. The first shape uses it up, and the second, on the same
    // context, finds none left.
    spent.ctx().block_calls = kBlockCallLimit - 1;
    EXPECT_TRUE(convert(spent, {shape(doc::ShapeKind::Rectangle)}));  // the 100,000th step
    const auto over = convert(spent, {shape(doc::ShapeKind::Rectangle)});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "RESOURCE_LIMIT");
    // Running out of steps is a limit and not a mapping gap, so the second shape adds no item.
    EXPECT_EQ(spent.report.items.size(), 1u);  // only the first shape's native item
}

}  // namespace
}  // namespace mirn::word_to_hwp
