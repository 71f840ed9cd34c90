// Drawing placement: frames of reference, alignments, offsets, sizes,
// wrapping and margins of the placements HWP holds, and the refusals (each
// with its one blocked item, or none for plain failures) of the rest.

#include <gtest/gtest.h>

#include <limits>

#include "support/conversion_fixture.h"
#include "worker/word_to_hwp/anchors.h"

namespace mirn::word_to_hwp {
namespace {

using testing::Conversion;
using testing::gap;

// NaN makes every ordered comparison false, so a plain "less than zero" or "above the limit" test
// would let it through. The cases below use it as a width and as a rotation.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A placement that converts without complaint, which each test then changes in the one respect it
// is about. It leaves the wrap distances alone, and they count as zero: 36.5 arrives as the full
// offset 3650.
doc::Float floating() {
    doc::Float f;
    f.wrap = doc::WrapKind::Square;
    f.h_rel = doc::RelativeFrom::Margin;
    f.v_rel = doc::RelativeFrom::Paragraph;
    f.x = 36.5f;
    f.y = -12.0f;
    return f;
}

TEST(DrawingAnchor, FloatingPlacement) {
    Conversion c;
    // Lengths come out as hundredths of what goes in: 36.5 becomes 3650, -12 becomes -1200 and a
    // width of 120 becomes 12000. Offsets keep their sign, while sizes are unsigned.
    const auto got = convert_drawing_anchor_to_hwp(c.ctx(), 120.0f, 80.5f, floating(), "s0/b0/o0");
    ASSERT_TRUE(got) << got.error();
    EXPECT_FALSE(got->treat_as_char);
    EXPECT_TRUE(got->flow_with_text);
    EXPECT_TRUE(got->allow_overlap);
    EXPECT_EQ(got->horz_rel_to, model::HorzRelTo::Page);
    EXPECT_EQ(got->vert_rel_to, model::VertRelTo::Para);
    EXPECT_EQ(got->horz_align, model::HorzAlign::Left);
    EXPECT_EQ(got->vert_align, model::VertAlign::Top);
    EXPECT_EQ(got->horizontal_offset, 3650);
    EXPECT_EQ(got->vertical_offset, -1200);
    EXPECT_EQ(got->width, 12000u);
    EXPECT_EQ(got->height, 8050u);
    EXPECT_EQ(got->width_rel_to, model::SizeRelTo::Absolute);
    EXPECT_EQ(got->height_rel_to, model::SizeRelTo::Absolute);
    EXPECT_EQ(got->text_wrap, model::TextWrap::Square);
    // The object takes the context's next id, here 1, and the counter moves on to 2.
    EXPECT_EQ(got->instance_id, 1u);
    EXPECT_EQ(got->description, "");
    EXPECT_EQ(c.ctx().next_object_id, 2u);
    EXPECT_TRUE(c.report.items.empty());
}

TEST(DrawingAnchor, FramesAlignmentsAndWrapping) {
    using RF = doc::RelativeFrom;
    // The names do not line up: Word's margin frame is HWP's Page, and Word's page is HWP's Paper.
    // A vertical frame of Column is taken as the paragraph.
    const struct {
        RF h, v;
        model::HorzRelTo horz;
        model::VertRelTo vert;
    } frames[] = {
        {RF::Column, RF::Column, model::HorzRelTo::Column, model::VertRelTo::Para},
        {RF::Margin, RF::Margin, model::HorzRelTo::Page, model::VertRelTo::Page},
        {RF::Page, RF::Page, model::HorzRelTo::Paper, model::VertRelTo::Paper},
        {RF::Paragraph, RF::Paragraph, model::HorzRelTo::Para, model::VertRelTo::Para},
    };
    for (const auto& k : frames) {
        // A new fixture for each case, so ids and report items from one case cannot reach the
        // next.
        Conversion c;
        doc::Float f = floating();
        f.h_rel = k.h;
        f.v_rel = k.v;
        const auto got = convert_drawing_anchor_to_hwp(c.ctx(), 1, 1, f, "d");
        ASSERT_TRUE(got);
        EXPECT_EQ(got->horz_rel_to, k.horz);
        EXPECT_EQ(got->vert_rel_to, k.vert);
    }

    using A = doc::AnchorAlign;
    // One Word value serves both axes, so Start must become Left horizontally but Top vertically,
    // and End must become Right and Bottom.
    const struct {
        A a;
        model::HorzAlign h;
        model::VertAlign v;
    } aligns[] = {{A::Start, model::HorzAlign::Left, model::VertAlign::Top},
                  {A::Center, model::HorzAlign::Center, model::VertAlign::Center},
                  {A::End, model::HorzAlign::Right, model::VertAlign::Bottom},
                  {A::Inside, model::HorzAlign::Inside, model::VertAlign::Inside},
                  {A::Outside, model::HorzAlign::Outside, model::VertAlign::Outside}};
    for (const auto& k : aligns) {
        Conversion c;
        doc::Float f = floating();
        f.h_align = k.a;
        f.v_align = k.a;
        // With no wrap distance there is no left margin to take off, so 1250 is expected for Start
        // and Inside as well as for the others.
        f.x = 12.5f;
        const auto got = convert_drawing_anchor_to_hwp(c.ctx(), 1, 1, f, "d");
        ASSERT_TRUE(got);
        EXPECT_EQ(got->horz_align, k.h);
        EXPECT_EQ(got->vert_align, k.v);
        EXPECT_EQ(got->horizontal_offset, 1250);  // the offset stays beside the alignment
    }

    using W = doc::WrapKind;
    // Inline and Square share the same HWP wrap value; only treat_as_char tells them apart.
    const struct {
        W wrap;
        model::TextWrap want;
        bool as_char;
    } wraps[] = {{W::Inline, model::TextWrap::Square, true},
                 {W::Square, model::TextWrap::Square, false},
                 {W::Tight, model::TextWrap::Tight, false},
                 {W::Through, model::TextWrap::Through, false},
                 {W::TopAndBottom, model::TextWrap::TopAndBottom, false},
                 {W::BehindText, model::TextWrap::BehindText, false},
                 {W::InFrontOfText, model::TextWrap::InFrontOfText, false}};
    for (const auto& k : wraps) {
        Conversion c;
        doc::Float f = floating();
        f.wrap = k.wrap;
        // Side and overlap are set for every wrap kind, the inline one included, to show that
        // neither depends on the kind. Word's flag forbids overlap and HWP's allows it, so the
        // value is inverted.
        f.wrap_text = doc::WrapTextSide::Largest;
        f.disallow_overlap = true;
        const auto got = convert_drawing_anchor_to_hwp(c.ctx(), 1, 1, f, "d");
        ASSERT_TRUE(got);
        EXPECT_EQ(got->text_wrap, k.want);
        EXPECT_EQ(got->treat_as_char, k.as_char);
        EXPECT_EQ(got->text_flow, 3u);  // LARGEST_ONLY
        EXPECT_FALSE(got->allow_overlap);
    }
}

TEST(DrawingAnchor, MarginsRotationOrderAndDescription) {
    Conversion c;
    doc::Float f = floating();
    // A side without a distance of its own uses this one. Left is 9 + 1 = 10, giving 1000, and
    // right is 9 + 0.5, giving 950; top uses its own 3 + 2, giving 500, and bottom 4.5 + 0.25,
    // giving 475.
    f.dist = 9.0f;
    f.dist_top = 3.0f;
    f.dist_bottom = 4.5f;
    // The order differs from the margins checked below, which run left, right, top, bottom.
    // Copying by index would swap the top and right effects.
    f.effect = {1.0f, 2.0f, 0.5f, 0.25f};  // left, top, right, bottom
    // A whole number of degrees is accepted, as is the flip set below; a fractional rotation is
    // refused.
    f.rot = 90.0f;
    f.z = 251659264;
    f.alt.text = "A chart of sales";
    f.flip_h = true;
    // Zero is a valid size; the lower bound excludes only negative values.
    const auto got = convert_drawing_anchor_to_hwp(c.ctx(), 0.0f, 0.0f, f, "d");
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->margins, (model::UMargins16{1000, 950, 500, 475}));  // left, right, top, bottom
    EXPECT_EQ(got->z_order, 251659264);
    EXPECT_EQ(got->width, 0u);
    EXPECT_EQ(got->description, "A chart of sales");

    Conversion negative;
    // The distance of 9 is still set, so the left margin is 9 - 12 = -3.
    f.effect = {-12.0f, 0, 0, 0};
    const auto below = convert_drawing_anchor_to_hwp(negative.ctx(), 1, 1, f, "d");
    ASSERT_TRUE(below);
    // The field is an unsigned 16-bit one, so -300 is held as 65236 and has to be read back as
    // signed.
    EXPECT_EQ(static_cast<int16_t>(below->margins[0]), -300);
}

TEST(DrawingAnchor, RefusedPlacements) {
    using RF = doc::RelativeFrom;
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each one edits a
        // fresh copy of the valid placement.
        void (*change)(doc::Float&);
        // Checked twice: wrapped by gap() as the returned error, and as it stands in the report
        // item.
        std::string reason;
        std::string kind;
    } cases[] = {
        {"anchor locked", [](doc::Float& f) { f.anchor_locked = true; }, "UNMAPPED_PROPERTY_anchorLocked", "property"},
        // A locked anchor is met before the title of the alternative text.
        {"locked with title", [](doc::Float& f) { f.anchor_locked = true; f.alt.title = "T"; },
         "UNMAPPED_PROPERTY_anchorLocked", "property"},
        {"hidden", [](doc::Float& f) { f.hidden = true; }, "UNMAPPED_PROPERTY_hidden", "property"},
        {"outside cell", [](doc::Float& f) { f.outside_cell = true; }, "UNMAPPED_PROPERTY_outsideCell", "property"},
        {"frame locks", [](doc::Float& f) { f.frame_locks = doc::DrawingLocks{}; }, "UNMAPPED_PROPERTY_frameLocks",
         "property"},
        {"relative resize", [](doc::Float& f) { f.picture_relative_resize = true; },
         "UNMAPPED_PROPERTY_pictureRelativeResize", "property"},
        {"title", [](doc::Float& f) { f.alt.title = "T"; }, "DRAWING_ACCESSIBILITY_MAPPING", "drawing"},
        {"decorative", [](doc::Float& f) { f.alt.decorative = true; }, "DRAWING_ACCESSIBILITY_MAPPING", "drawing"},
        {"rot 45.5", [](doc::Float& f) { f.rot = 45.5f; }, "FRACTIONAL_ROTATION_MAPPING", "drawing"},
        {"rot NaN", [](doc::Float& f) { f.rot = kNaN; }, "FRACTIONAL_ROTATION_MAPPING", "drawing"},
        {"wrap polygon", [](doc::Float& f) { f.wrap_polygon = doc::WrapPolygon{}; }, "WRAP_POLYGON_MAPPING",
         "drawing"},
        {"leftMargin", [](doc::Float& f) { f.h_rel = RF::LeftMargin; }, "HORIZONTAL_ANCHOR_MAPPING", "drawing"},
        {"character", [](doc::Float& f) { f.h_rel = RF::Character; }, "HORIZONTAL_ANCHOR_MAPPING", "drawing"},
        {"line", [](doc::Float& f) { f.v_rel = RF::Line; }, "VERTICAL_ANCHOR_MAPPING", "drawing"},
    };
    for (const auto& k : cases) {
        Conversion c;
        // The starting placement converts on its own, so the refusal must come from the change
        // applied next.
        doc::Float f = floating();
        k.change(f);
        const auto got = convert_drawing_anchor_to_hwp(c.ctx(), 10, 10, f, "s0/b2/o1");
        ASSERT_FALSE(got) << k.name;
        EXPECT_EQ(got.error(), gap(k.reason)) << k.name;
        // Exactly one item, even where two things are wrong as in "locked with title": conversion
        // stops at the first. The count is asserted before the last item is read.
        ASSERT_EQ(c.report.items.size(), 1u) << k.name;
        // The path passed to the converter must reach the item unchanged, since it tells which
        // drawing was blocked.
        EXPECT_EQ(c.last_item(), (worker::ReportItem{"s0/b2/o1", k.kind, "blocked", k.reason})) << k.name;
        EXPECT_EQ(c.ctx().next_object_id, 1u) << k.name;  // refused before an id is taken
    }
}

TEST(DrawingAnchor, PlainFailures) {
    // A size or offset of 3e7 scales to 3,000,000,000, past the signed 32-bit maximum of
    // 2,147,483,647 though an unsigned field could hold it. For the margin, 300 + 30 gives 33,000,
    // past the signed 16-bit maximum of 32,767; the distance alone, 30,000, would fit.
    const struct {
        const char* name;
        float w, h;
        void (*change)(doc::Float&);
        std::string failure;
        // Shows how far the conversion got. Sizes and offsets are checked before an id is taken,
        // so the counter stays at 1; z-order and margins are checked afterwards, so it stands at
        // 2.
        uint32_t next_id;
    } cases[] = {
        {"width -0.5", -0.5f, 1, [](doc::Float&) {}, "INVALID_DIMENSION", 1},
        {"width 3e7", 30'000'000.0f, 1, [](doc::Float&) {}, "INVALID_DIMENSION", 1},
        {"width NaN", kNaN, 1, [](doc::Float&) {}, "INVALID_DIMENSION", 1},
        {"height -1", 1, -1.0f, [](doc::Float&) {}, "INVALID_DIMENSION", 1},
        {"x beyond", 1, 1, [](doc::Float& f) { f.x = 3e7f; }, "INVALID_DIMENSION", 1},
        // z −1 as the word model holds it: past the signed range.
        {"z -1", 1, 1, [](doc::Float& f) { f.z = 0xFFFFFFFFu; }, "Z_ORDER_RANGE", 2},
        {"dist 300", 1, 1, [](doc::Float& f) { f.dist = 300.0f; f.effect[0] = 30.0f; }, "DIMENSION_RANGE", 2},
    };
    for (const auto& k : cases) {
        Conversion c;
        doc::Float f = floating();
        k.change(f);
        const auto got = convert_drawing_anchor_to_hwp(c.ctx(), k.w, k.h, f, "d");
        ASSERT_FALSE(got) << k.name;
        EXPECT_EQ(got.error(), k.failure) << k.name;
        // This separates a plain failure from a refused placement, which leaves one blocked item.
        EXPECT_TRUE(c.report.items.empty()) << k.name;
        EXPECT_EQ(c.ctx().next_object_id, k.next_id) << k.name;  // an id once taken is not given back
    }

    Conversion spent;
    // Taking an id here would wrap the counter to 0 and let ids repeat, so the call must fail and
    // leave the counter where it is.
    spent.ctx().next_object_id = UINT32_MAX;
    const auto none = convert_drawing_anchor_to_hwp(spent.ctx(), 1, 1, floating(), "d");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "OBJECT_LIMIT");
    EXPECT_EQ(spent.ctx().next_object_id, UINT32_MAX);
}

}  // namespace
}  // namespace mirn::word_to_hwp

namespace mirn::word_to_hwp {
namespace {

// Word's offset names where the object itself stands, its wrap distance
// around it; HWP stands an object set from the left its left outer margin
// beyond the offset, so the offset gives that margin back. Set from the
// right or the centre, or in line, the offset is Word's own.
TEST(DrawingAnchor, OffsetSetFromTheLeftGivesTheLeftOuterMarginBack) {
    using A = doc::AnchorAlign;
    // For objects set from the left, offset and left margin add up to Word's own position: 36.5
    // with a distance of 9 gives 2750 + 900 = 3650. An effect of 1 widens the margin to 1000 and
    // lowers the offset to 2650.
    const struct {
        const char* name;
        // No alignment means the object is placed by its offset alone, which counts as set from
        // the left. Inside is treated like Start, and Outside like End.
        std::optional<A> align;
        doc::WrapKind wrap;
        float x, dist, effect_left;
        // Signed because the margin can exceed the position: at x = 0 with a distance of 9 the
        // result is -900, and it must not be clamped to zero.
        int32_t offset;
        uint16_t margin_left;
    } cases[] = {
        {"offset", std::nullopt, doc::WrapKind::Square, 36.5f, 9.0f, 0.0f, 2750, 900},
        {"offset with effect", std::nullopt, doc::WrapKind::Square, 36.5f, 9.0f, 1.0f, 2650, 1000},
        {"behind, at the edge", std::nullopt, doc::WrapKind::BehindText, 0.0f, 9.0f, 0.0f, -900, 900},
        {"start", A::Start, doc::WrapKind::Square, 0.0f, 9.0f, 0.0f, -900, 900},
        {"inside", A::Inside, doc::WrapKind::Square, 0.0f, 9.0f, 0.0f, -900, 900},
        {"no distance", std::nullopt, doc::WrapKind::Square, 36.5f, 0.0f, 0.0f, 3650, 0},
        {"centre", A::Center, doc::WrapKind::Square, 36.5f, 9.0f, 0.0f, 3650, 900},
        {"end", A::End, doc::WrapKind::Square, 36.5f, 9.0f, 0.0f, 3650, 900},
        {"outside", A::Outside, doc::WrapKind::Square, 36.5f, 9.0f, 0.0f, 3650, 900},
        {"in line", std::nullopt, doc::WrapKind::Inline, 36.5f, 9.0f, 0.0f, 3650, 900},
    };
    for (const auto& k : cases) {
        Conversion c;
        doc::Float f = floating();
        f.h_align = k.align;
        f.wrap = k.wrap;
        f.x = k.x;
        f.dist = k.dist;
        // Index 0 is the left effect, the only one that enters the left margin.
        f.effect[0] = k.effect_left;
        const auto got = convert_drawing_anchor_to_hwp(c.ctx(), 10, 10, f, "d");
        ASSERT_TRUE(got) << k.name << ": " << got.error();
        EXPECT_EQ(got->horizontal_offset, k.offset) << k.name;
        // The margin is checked beside the offset because it must stay whole even where the offset
        // gives it back; in the centre, end, outside and in-line cases it is 900 with the offset
        // untouched.
        EXPECT_EQ(got->margins[0], k.margin_left) << k.name;
    }
}

}  // namespace
}  // namespace mirn::word_to_hwp
