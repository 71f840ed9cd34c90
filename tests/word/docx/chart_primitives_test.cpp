// Series lines, arcs, the items charts append against their budget, value
// labels, wrapping and truncation of labels.
#include "docx/read/chart/primitives.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

using doc::PathSegment;
using doc::PointF;
namespace seg = doc::seg;
using Points = std::vector<std::optional<PointF>>;

TEST(ChartPrimitives, StraightLinesSplitAtGaps) {
    // The null point breaks the stroke: (5,5) opens a new run with a Move, so nothing joins it to
    // (0,0), and (6,7) follows as a Line.
    const Points pts = {PointF{0, 0}, std::nullopt, PointF{5, 5}, PointF{6, 7}};
    EXPECT_EQ(build_line_segs(pts, false),
              (std::vector<PathSegment>{seg::Move{0, 0}, seg::Move{5, 5}, seg::Line{6, 7}}));
    EXPECT_TRUE(build_line_segs(Points{std::nullopt}, false).empty());
    EXPECT_TRUE(build_line_segs(Points{}, true).empty());
    // A run of one point has nothing to curve towards, so smoothing leaves just its Move.
    EXPECT_EQ(build_line_segs(Points{PointF{1, 2}, std::nullopt}, true), (std::vector<PathSegment>{seg::Move{1, 2}}));
}

// End points are compared exactly, control points within 1e-3 because they come out of divisions.
// A segment of another kind stops this helper but not the calling test, which goes on with its
// next line.
void expect_cubic(const PathSegment& s, float x1, float y1, float x2, float y2, float x, float y) {
    const auto* c = std::get_if<seg::Cubic>(&s);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->x1, x1, 1e-3);
    EXPECT_NEAR(c->y1, y1, 1e-3);
    EXPECT_NEAR(c->x2, x2, 1e-3);
    EXPECT_NEAR(c->y2, y2, 1e-3);
    EXPECT_EQ(c->x, x);
    EXPECT_EQ(c->y, y);
}

TEST(ChartPrimitives, SmoothLinesStayInTheirBoxes) {
    // Each handle is a sixth of the chord between a point's neighbours, an end point standing in
    // for its missing neighbour. At the start that is (10,10)/6 = (1.6667,1.6667); at the peak
    // (20,0)/6 puts the handles at x 6.6667 and 13.3333 with y still 10.
    const auto peak = build_line_segs(Points{PointF{0, 0}, PointF{10, 10}, PointF{20, 0}}, true);
    ASSERT_EQ(peak.size(), 3u);
    EXPECT_EQ(peak[0], PathSegment(seg::Move{0, 0}));
    expect_cubic(peak[1], 1.6667f, 1.6667f, 6.6667f, 10, 10, 10);
    expect_cubic(peak[2], 13.3333f, 10, 18.3333f, 1.6667f, 20, 0);

    const auto flat = build_line_segs(Points{PointF{0, 0}, PointF{10, 0}, PointF{20, 10}}, true);
    ASSERT_EQ(flat.size(), 3u);
    expect_cubic(flat[1], 1.6667f, 0, 6.6667f, 0, 10, 0);  // c2 (6.667, -1.667) clamped onto the flat piece

    // A gap starts a new run.
    const auto runs = build_line_segs(Points{PointF{0, 0}, PointF{1, 1}, std::nullopt, PointF{3, 3}}, true);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2], PathSegment(seg::Move{3, 3}));
}

TEST(ChartPrimitives, Arcs) {
    const double pi = std::numbers::pi;
    std::vector<PathSegment> circle;
    // Angle 0 points straight up and grows clockwise. A full turn gives one piece per quarter and
    // no leading Move, so the caller has to bring the pen to the start of the arc.
    append_arc_segs(circle, 50, 50, 10, 0, 2 * pi);
    ASSERT_EQ(circle.size(), 4u);
    // A quarter from straight up to the right: k = 4/3 tan(pi/8) r.
    const float k = static_cast<float>(4.0 / 3.0 * std::tan(pi / 8) * 10);
    expect_cubic(circle[0], 50 + k, 40, 60, 50 - k, 60, 50);
    const auto* last = std::get_if<seg::Cubic>(&circle[3]);
    EXPECT_NEAR(last->x, 50, 1e-4);
    EXPECT_NEAR(last->y, 40, 1e-4);

    std::vector<PathSegment> none;
    // An empty sweep still appends one piece, collapsed onto its end point.
    append_arc_segs(none, 5, 5, 3, 1, 1);
    ASSERT_EQ(none.size(), 1u);
    const auto* zero = std::get_if<seg::Cubic>(&none[0]);
    EXPECT_EQ(zero->x1, zero->x);
    EXPECT_EQ(zero->y2, zero->y);

    std::vector<PathSegment> many;
    // A sweep of 100 radians is about 63.7 quarter turns and would need 64 pieces, so the count
    // stops at a cap of 16.
    append_arc_segs(many, 0, 0, 1, 0, 100);
    EXPECT_EQ(many.size(), 16u);
    std::vector<PathSegment> nan;
    // A NaN sweep gives no usable piece count and falls back to one.
    append_arc_segs(nan, 0, 0, 1, 0, std::nan(""));
    EXPECT_EQ(nan.size(), 1u);
    std::vector<PathSegment> backwards;
    append_arc_segs(backwards, 0, 0, 1, pi, 0);
    EXPECT_EQ(backwards.size(), 2u);
}

TEST(ChartPrimitives, ItemsAndTheirBudget) {
    ChartItems out;
    // Paths without segments are dropped before they become items.
    push_filled_path(out, {}, {1, 2, 3});
    push_stroked_path(out, {}, {1, 2, 3}, 2);
    EXPECT_TRUE(out.items.empty());
    push_filled_path(out, {seg::Move{0, 0}, seg::Line{1, 1}, seg::Close{}}, {1, 2, 3});
    push_stroked_path(out, {seg::Move{0, 0}, seg::Line{1, 1}}, {4, 5, 6}, 1.5f);
    push_text_item(out, {1, 2, 3, 4}, "Title", 14, doc::TextAlign::Center, true);
    ASSERT_EQ(out.items.size(), 3u);
    const auto& filled = std::get<doc::item::Path>(out.items[0]);
    EXPECT_EQ(filled.fill, (doc::Rgb{1, 2, 3}));
    EXPECT_FALSE(filled.stroke || filled.fill_alpha);
    EXPECT_EQ(filled.stroke_width, 0);
    const auto& stroked = std::get<doc::item::Path>(out.items[1]);
    EXPECT_FALSE(stroked.fill);
    EXPECT_EQ(stroked.stroke, (doc::Rgb{4, 5, 6}));
    EXPECT_EQ(stroked.stroke_width, 1.5f);
    const auto& text = std::get<doc::item::Text>(out.items[2]);
    EXPECT_EQ(text.color, kChartTextColor);
    EXPECT_EQ(text.text, "Title");
    EXPECT_TRUE(text.bold);
    EXPECT_EQ(text.align, doc::TextAlign::Center);
    EXPECT_FALSE(text.font);
    // A path costs its segments plus one, a text costs one: 3 + 1 for the fill, 2 + 1 for the
    // stroke, 1 for the title.
    EXPECT_EQ(out.budget, kChartDefaultBudget - 4 - 3 - 1);

    // A path that does not fit is left out, and so is everything after it.
    ChartItems small;
    // Three segments cost 4 against a budget of 3. The text after it would cost just 1, yet it is
    // refused too, because the exhausted flag stays set.
    small.budget = 3;
    push_filled_path(small, {seg::Move{0, 0}, seg::Line{1, 1}, seg::Line{2, 0}}, {0, 0, 0});
    EXPECT_TRUE(small.items.empty());
    EXPECT_TRUE(small.exhausted);
    push_text_item(small, {}, "x", 9, doc::TextAlign::Left, false);
    EXPECT_TRUE(small.items.empty());
}

TEST(ChartPrimitives, ValueLabels) {
    ChartItems out;
    const std::vector<ChartLabel> labels = {{"123", 50, 40, false}, {"7", 10, 20, true}};
    push_value_labels(out, labels, 10, false);
    push_value_labels(out, std::span(labels).first(1), 10, true);
    ASSERT_EQ(out.items.size(), 3u);
    const auto& above = std::get<doc::item::Text>(out.items[0]);
    // Width is 5.5 points a character at size 10 plus 4 of padding, height 1.3 times the size.
    // "123" gives 16.5 + 4 = 20.5, centred on x 50 at 39.75, with its bottom edge on y 40.
    EXPECT_EQ(above.rect, (doc::Quad{39.75f, 27, 20.5f, 13}));
    EXPECT_EQ(above.color, kChartTextColor);
    EXPECT_EQ(above.align, doc::TextAlign::Center);
    const auto& inside = std::get<doc::item::Text>(out.items[1]);
    EXPECT_EQ(inside.rect, (doc::Quad{10 - 4.75f, 13.5f, 9.5f, 13}));
    EXPECT_EQ(inside.color, (doc::Rgb{255, 255, 255}));
    const auto& beside = std::get<doc::item::Text>(out.items[2]);
    // The last argument moves the label to the right of its point: 2 points of gap, centred on y
    // 40 at 40 - 6.5 = 33.5.
    EXPECT_EQ(beside.rect, (doc::Quad{52, 33.5f, 20.5f, 13}));
    EXPECT_EQ(beside.align, doc::TextAlign::Left);
    EXPECT_FALSE(beside.bold);
}

TEST(ChartPrimitives, Wrapping) {
    using L = std::vector<std::string>;
    struct Case {
        std::string_view text;
        float width, size;
        L want;
    };
    // At 5.5 points a character, 60 points hold ten: "revenue by" fits and "region" starts a third
    // line. Text past the third line is dropped without an ellipsis, as "again" shows. A word too
    // long for the width stays whole, and blank text still gives one empty line. The Korean case
    // fits because characters are counted, not bytes: 4 x 5.5 = 22.
    const Case cases[] = {
        {"Total revenue by region", 60, 10, L{"Total", "revenue by", "region"}},
        {"Total revenue by region again", 60, 10, L{"Total", "revenue by", "region"}},
        {"  a   b  ", 100, 10, L{"a b"}},
        {"", 100, 10, L{""}},
        {" \t ", 100, 10, L{""}},
        {"enormousword tiny", 5, 10, L{"enormousword", "tiny"}},
        {"abcde fghi", 55, 10, L{"abcde fghi"}},  // exactly ten characters fit 55 points
        {"\xEA\xB0\x80\xEB\x82\x98 \xEB\x8B\xA4", 22, 10, L{"\xEA\xB0\x80\xEB\x82\x98 \xEB\x8B\xA4"}},
        {"a\xE3\x80\x80" "b", 100, 10, L{"a b"}},  // ideographic space
    };
    for (const Case& c : cases) EXPECT_EQ(wrap_label_text(c.text, c.width, c.size), c.want) << c.text;
}

TEST(ChartPrimitives, Truncation) {
    struct Case {
        std::string_view text;
        float width, size;
        std::string_view want;
    };
    // The ellipsis takes one of the characters that fit: 33 / 5.5 = 6 leaves five letters. Zero,
    // negative and NaN widths leave the ellipsis alone, but an empty text stays empty and a size
    // of zero leaves the text uncut.
    const Case cases[] = {
        {"Twelve chars", 33, 10, "Twelv\xE2\x80\xA6"},
        {"Twelve chars", 0, 10, "\xE2\x80\xA6"},
        {"Twelve chars", -5, 10, "\xE2\x80\xA6"},
        {"Twelve chars", 66, 10, "Twelve chars"},
        {"Twelve chars", 1e30f, 10, "Twelve chars"},
        {"Twelve chars", 10, 0, "Twelve chars"},
        {"Twelve chars", std::nanf(""), 10, "\xE2\x80\xA6"},
        {"", 0, 10, ""},
        {"\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4", 11, 10, "\xEA\xB0\x80\xE2\x80\xA6"},
    };
    for (const Case& c : cases) EXPECT_EQ(truncate_label(c.text, c.width, c.size), c.want) << c.text << " " << c.width;
}

}  // namespace
}  // namespace tressel::docx
