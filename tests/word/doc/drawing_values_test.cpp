// Drawing values: picture-vector bounds, text-effect clean-up (cases and a
// property over random records), text warps, arc points and grid names.
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "word/doc/drawing_values.h"

using namespace tressel::doc;

namespace {

// Each comparison with NaN is false, so a check that only rejects values below or above a limit
// would let it through. The cases below feed it to every kind of member.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

PictureVector picture(size_t paths, size_t points_each) {
    PictureVector v{100, 100, {}};
    for (size_t i = 0; i < paths; ++i) {
        PictureVectorPath p;
        // x repeats from 0 to 99 and y stays 1, so coordinates remain in range for any number of
        // points. A case built on this can then fail only through its counts.
        for (size_t k = 0; k < points_each; ++k) p.points.emplace_back(static_cast<float>(k % 100), 1.0f);
        v.paths.push_back(p);
    }
    return v;
}

float shadow_angle(float angle) {
    TextEffects e;
    // Only the angle varies. The result can be read without a check because clean-up keeps a
    // shadow that was present.
    e.shadow = Shadow{{}, 0, 0, 0, angle, false};
    return sanitize_text_effects(e).shadow->angle;
}

}  // namespace

TEST(PictureVector, Bounds) {
    struct Case {
        const char* name;
        std::function<void(PictureVector&)> change;
        bool valid;
    };
    // Most limits are tried on both sides: 256 and 257 paths, 5000 and 5001 points in one path,
    // 20000 and 20001 in all. For the last, five paths of 4000 make 20000 and one extra point goes
    // to path 0. That path has 4001, still within its own limit, so only the total can reject it.
    const Case cases[] = {
        {"baseline", [](PictureVector&) {}, true},
        {"256 paths", [](PictureVector& v) { v = picture(256, 2); }, true},
        {"257 paths", [](PictureVector& v) { v = picture(257, 2); }, false},
        {"no path", [](PictureVector& v) { v.paths.clear(); }, false},
        {"1-point path", [](PictureVector& v) { v.paths[0].points.resize(1); }, false},
        {"5000 points", [](PictureVector& v) { v = picture(1, 5000); }, true},
        {"5001 points", [](PictureVector& v) { v = picture(1, 5001); }, false},
        {"20000 in all", [](PictureVector& v) { v = picture(4, 5000); }, true},
        {"20001 in all", [](PictureVector& v) { v = picture(5, 4000); v.paths[0].points.emplace_back(0, 0); }, false},
        {"width 0", [](PictureVector& v) { v.width = 0; }, false},
        {"width 10000", [](PictureVector& v) { v.width = 10000; }, true},
        {"height 10000.5", [](PictureVector& v) { v.height = 10000.5f; }, false},
        {"width NaN", [](PictureVector& v) { v.width = kNaN; }, false},
        {"stroke 0", [](PictureVector& v) { v.paths[0].stroke_width = 0; }, true},
        {"stroke 1000", [](PictureVector& v) { v.paths[0].stroke_width = 1000; }, true},
        {"stroke -0.5", [](PictureVector& v) { v.paths[0].stroke_width = -0.5f; }, false},
        {"stroke inf", [](PictureVector& v) { v.paths[0].stroke_width = kInf; }, false},
        {"coordinate -10000", [](PictureVector& v) { v.paths[0].points[0] = {-10000, 10000}; }, true},
        {"coordinate 10001", [](PictureVector& v) { v.paths[0].points[0] = {0, 10001}; }, false},
        {"coordinate NaN", [](PictureVector& v) { v.paths[0].points[1].first = kNaN; }, false},
    };
    for (const Case& c : cases) {
        // Every case starts from the same valid picture, three paths of four points, and its
        // function changes one thing or replaces the whole picture.
        PictureVector v = picture(3, 4);
        c.change(v);
        EXPECT_EQ(is_valid_picture_vector(v), c.valid) << c.name;
    }
}

TEST(TextEffects, ShadowAngles) {
    struct Case {
        float in, out;
    };
    // Angles wrap into 0 up to but not including 360: -90 becomes 270, and 1e9 leaves 280 after
    // 2777777 full turns. Adding 360 to -1e-8 rounds to exactly 360 in a float, and that has to
    // come out as 0. NaN and both infinities take the default of 45.
    const Case cases[] = {{-90, 270}, {720, 0}, {1e9f, 280}, {kNaN, 45}, {kInf, 45}, {-kInf, 45},
                          {359.5f, 359.5f}, {-1e-8f, 0}, {-0.0f, 0}, {45, 45}};
    for (const Case& c : cases) EXPECT_EQ(shadow_angle(c.in), c.out) << c.in;
}

TEST(TextEffects, MemberDefaultsAndClamps) {
    TextEffects e;
    // NaN takes a default that differs by member, while finite values go to the nearest limit: the
    // width becomes 0.75 and 150 becomes 100.
    e.outline = TextOutline{Rgb{1, 2, 3}, kNaN, 150};
    e.shadow = Shadow{{4, 5, 6}, kNaN, 300, -5, 10, true};
    e.glow = Glow{{7, 8, 9}, 200, 30};
    // Infinity counts as no value and takes the default of 50. It is not clamped to the limit of
    // 100.
    e.reflection = Reflection{kNaN, kInf, 500, -1};
    const TextEffects s = sanitize_text_effects(e);
    EXPECT_EQ(s.outline, (TextOutline{Rgb{1, 2, 3}, 0.75f, 100}));
    EXPECT_EQ(s.shadow, (Shadow{{4, 5, 6}, 60, 100, 0, 10, true}));
    EXPECT_EQ(s.glow, (Glow{{7, 8, 9}, 150, 30}));
    EXPECT_EQ(s.reflection, (Reflection{50, 50, 100, 0}));
    EXPECT_FALSE(s.fill);

    // A glow without a positive size is dropped as a whole. NaN is treated the same way here and
    // gets no default, unlike the other members.
    for (float size : {-3.0f, kNaN, 0.0f}) {
        TextEffects g;
        g.glow = Glow{{}, size, 10};
        EXPECT_FALSE(sanitize_text_effects(g).glow) << size;
    }
    TextEffects g;
    g.glow = Glow{{}, 1, kNaN};
    EXPECT_EQ(sanitize_text_effects(g).glow->transparency, 60);
}

TEST(TextEffects, Fills) {
    EXPECT_EQ(sanitize_text_fill(TextFill{TextFillNone{}}), TextFill{TextFillNone{}});
    EXPECT_EQ(sanitize_text_fill(TextFill{TextFillSolid{{1, 1, 1}, kNaN}}), (TextFill{TextFillSolid{{1, 1, 1}, 0}}));
    EXPECT_EQ(sanitize_text_fill(TextFill{TextFillSolid{{1, 1, 1}, 101}}), (TextFill{TextFillSolid{{1, 1, 1}, 100}}));

    // Twelve stops are made at 90, 80 and so on down to -20, and the red value records each one's
    // original index, so the order after sorting can be read from the colours.
    TextFillGradient g;
    for (int i = 0; i < 12; ++i)
        g.stops.push_back(GradStop{static_cast<float>(90 - i * 10), Rgb{static_cast<uint8_t>(i), 0, 0}, 0});
    g.stops[3].pos = 70;  // equal to stop 2: keeps its place after it
    g.stops[4].pos = kNaN;
    g.stops[5].transparency = -4;
    g.angle = -30;
    const auto out = sanitize_text_fill(TextFill{g});
    ASSERT_TRUE(out);
    const auto& sg = std::get<TextFillGradient>(*out);
    ASSERT_EQ(sg.stops.size(), 10u);  // stops 10 and 11 (positions -10, -20) are gone before sorting
    // The first ten stops are kept, clamped and then sorted stably. Stop 4 has NaN and moves to 0,
    // level with stop 9, so it stays ahead of it. Stops 2 and 3 share 70 and also keep their
    // order.
    const int order[] = {4, 9, 8, 7, 6, 5, 2, 3, 1, 0};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(sg.stops[i].color.r, order[i]) << i;
    EXPECT_EQ(sg.stops[0].pos, 0);
    EXPECT_EQ(sg.stops[5].transparency, 0);
    EXPECT_EQ(sg.angle, 330);

    TextEffects no_stops;
    no_stops.fill = TextFill{TextFillGradient{{}, 45}};
    // A gradient that has no stops is no fill at all, so the member is removed instead of being
    // kept empty.
    EXPECT_FALSE(sanitize_text_effects(no_stops).fill);
    EXPECT_FALSE(sanitize_text_fill(TextFill{TextFillGradient{{}, 45}}));

    // A gradient's NaN angle becomes 0, while a shadow's becomes 45.
    TextFillGradient nan_angle{{GradStop{}}, kNaN};
    EXPECT_EQ(std::get<TextFillGradient>(*sanitize_text_fill(TextFill{nan_angle})).angle, 0);
}

TEST(TextEffects, ClampGradientStops) {
    const std::vector<GradStop> stops = {{-0.0f, {1, 0, 0}, kInf}, {150, {2, 0, 0}, 50}, {kNaN, {3, 0, 0}, -kInf}};
    // The limit takes stops from the front. No sorting happens here: in the longer result the NaN
    // position becomes 0 but stays third, after the stop at 100.
    const auto out = clamp_gradient_stops(stops, 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].transparency, 0);
    EXPECT_EQ(out[1].pos, 100);
    EXPECT_EQ(out[1].color.r, 2);
    EXPECT_EQ(clamp_gradient_stops(stops, 10).size(), 3u);
    EXPECT_EQ(clamp_gradient_stops(stops, 10)[2].pos, 0);
}

TEST(TextEffects, Merge) {
    TextEffects base;
    base.outline = TextOutline{{}, 1, 0};
    base.glow = Glow{{}, 5, 0};
    TextEffects overlay;
    overlay.glow = Glow{{}, 9, 1};
    overlay.fill = TextFill{TextFillGradient{{GradStop{10, {}, 0}}, 0}};
    merge_text_effects(base, overlay);
    EXPECT_EQ(base.outline, (TextOutline{{}, 1, 0}));
    // A member present in the overlay replaces the base's member whole, without mixing single
    // fields. Members absent from the overlay leave the base alone, as the outline shows.
    EXPECT_EQ(base.glow, overlay.glow);
    EXPECT_EQ(base.fill, overlay.fill);
    EXPECT_FALSE(base.shadow);
}

namespace {

float random_float(std::mt19937& rng) {
    // Half of the draws are ordinary numbers. The rest are split evenly between NaN, the
    // infinities, negative zero and very large values, so the special cases turn up often.
    switch (rng() % 8) {
        case 0: return kNaN;
        case 1: return rng() % 2 ? kInf : -kInf;
        case 2: return -0.0f;
        case 3: return std::uniform_real_distribution<float>(-1e10f, 1e10f)(rng);
        default: return std::uniform_real_distribution<float>(-500, 500)(rng);
    }
}

// Both limits are included. NaN and infinity fail even where a limit alone would not stop them.
bool in(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

TextEffects random_effects(std::mt19937& rng) {
    TextEffects e;
    auto f = [&] { return random_float(rng); };
    if (rng() % 2) {
        switch (rng() % 3) {
            case 0: e.fill = TextFill{TextFillNone{}}; break;
            case 1: e.fill = TextFill{TextFillSolid{{}, f()}}; break;
            default: {
                TextFillGradient g;
                // Draws 0 to 13 stops, so both the removal of an empty gradient and the cut to ten
                // are reached.
                for (uint32_t i = 0, n = rng() % 14; i < n; ++i) g.stops.push_back(GradStop{f(), {}, f()});
                // One time in four the angle is just below zero. Adding 360 to -1e-6 rounds to
                // exactly 360 in a float, which brings up the case handled apart in the test
                // below.
                g.angle = rng() % 4 ? f() : -1e-6f;
                e.fill = TextFill{g};
            }
        }
    }
    if (rng() % 2) e.outline = TextOutline{std::nullopt, f(), f()};
    if (rng() % 2) e.shadow = Shadow{{}, f(), f(), f(), f(), rng() % 2 == 0};
    if (rng() % 2) e.glow = Glow{{}, f(), f()};
    if (rng() % 2) e.reflection = Reflection{f(), f(), f(), f()};
    return e;
}

}  // namespace

TEST(TextEffects, CleanUpProperties) {
    std::mt19937 rng(204);
    for (int i = 0; i < 100000; ++i) {
        const TextEffects e = random_effects(rng);
        const TextEffects s = sanitize_text_effects(e);
        // Absent stays absent.
        ASSERT_TRUE((e.fill || !s.fill) && (e.outline || !s.outline) && (e.shadow || !s.shadow) &&
                    (e.glow || !s.glow) && (e.reflection || !s.reflection));
        // Outline, shadow and reflection survive clean-up whenever they were present. Glow and
        // fill may be dropped, so for those only the other direction is checked.
        ASSERT_EQ(e.outline.has_value(), s.outline.has_value());
        ASSERT_EQ(e.shadow.has_value(), s.shadow.has_value());
        ASSERT_EQ(e.reflection.has_value(), s.reflection.has_value());
        if (s.outline) {
            ASSERT_TRUE(in(s.outline->width, 0, 20) && in(s.outline->transparency, 0, 100));
        }
        if (s.shadow) {
            ASSERT_TRUE(in(s.shadow->transparency, 0, 100) && in(s.shadow->blur, 0, 100) &&
                        in(s.shadow->distance, 0, 200));
            // A shadow angle must stay strictly below 360. A gradient angle may be exactly 360,
            // which is why it has a looser check further down.
            ASSERT_TRUE(in(s.shadow->angle, 0, 360) && s.shadow->angle < 360) << s.shadow->angle;
        }
        if (s.glow) {
            ASSERT_TRUE(in(s.glow->size, 0, 150) && s.glow->size > 0 && in(s.glow->transparency, 0, 100));
        }
        if (s.reflection) {
            const Reflection& r = *s.reflection;
            ASSERT_TRUE(in(r.transparency, 0, 100) && in(r.size, 0, 100) && in(r.distance, 0, 100) &&
                        in(r.blur, 0, 100));
        }
        bool angle_360 = false;
        if (s.fill) {
            if (const auto* sol = std::get_if<TextFillSolid>(&*s.fill)) {
                ASSERT_TRUE(in(sol->transparency, 0, 100));
            }
            if (const auto* g = std::get_if<TextFillGradient>(&*s.fill)) {
                ASSERT_TRUE(in(g->angle, 0, 360));
                angle_360 = g->angle == 360;
                ASSERT_TRUE(!g->stops.empty() && g->stops.size() <= 10);
                for (size_t k = 0; k < g->stops.size(); ++k) {
                    ASSERT_TRUE(in(g->stops[k].pos, 0, 100) && in(g->stops[k].transparency, 0, 100));
                    if (k) {
                        ASSERT_LE(g->stops[k - 1].pos, g->stops[k].pos);
                    }
                }
            }
        }
        // Idempotent, but for a gradient angle of exactly 360, which a second pass makes 0.
        TextEffects again = sanitize_text_effects(s);
        // Puts the 360 back after checking the 0, so the full comparison below can still cover all
        // other members.
        if (angle_360) {
            ASSERT_EQ(std::get<TextFillGradient>(*again.fill).angle, 0);
            std::get<TextFillGradient>(*again.fill).angle = 360;
        }
        // Equality of the whole record also relies on clean-up leaving no NaN, which would differ
        // even from itself.
        ASSERT_EQ(again, s) << i;
    }
}

TEST(TextWarp, Presets) {
    EXPECT_EQ(TEXT_WARP_PRESETS.size(), 41u);
    EXPECT_EQ(text_warp_from_preset("textArchUp"), (TextWarp{"textArchUp", {}}));
    EXPECT_EQ(text_warp_from_preset("textCascadeDown")->preset, "textCascadeDown");
    // Preset names must match exactly: case counts, and a trailing space or an empty name is
    // refused.
    for (const char* bad : {"TextPlain", "textplain", "", "textArchUp ", "custom"})
        EXPECT_FALSE(text_warp_from_preset(bad)) << bad;
    EXPECT_FALSE(sanitize_text_warp(TextWarp{"TextPlain", {}}));
}

TEST(TextWarp, AdjustValues) {
    // Names of 1 to 16 letters or digits are taken, so the underscore, the 17 letters and the
    // empty name are ignored. Values are held within 100000000 either way. Setting "adj" again
    // changes its value but leaves it first in the list.
    TextWarp w{"textWave1", {}};
    text_warp_set_adj(w, "adj", 1);
    text_warp_set_adj(w, "adj2", 2);
    text_warp_set_adj(w, "ADJ", 3);
    text_warp_set_adj(w, "a_b", 4);
    text_warp_set_adj(w, "abcdefghijklmnopq", 5);  // 17 letters
    text_warp_set_adj(w, "", 6);
    text_warp_set_adj(w, "abcdefghijklmnop", 5000000000);  // 16 letters
    text_warp_set_adj(w, "adj", -5000000000);
    const std::vector<std::pair<std::string, int64_t>> expect = {
        {"adj", -100000000}, {"adj2", 2}, {"ADJ", 3}, {"abcdefghijklmnop", 100000000}};
    EXPECT_EQ(w.adj, expect);
    const char* const names[] = {"n0", "n1", "n2", "n3", "n4", "n5"};
    // Four names are already stored, so n0 to n3 fill the list to eight and n4 and n5 find no
    // room.
    for (int i = 0; i < 6; ++i) text_warp_set_adj(w, names[i], i);
    EXPECT_EQ(w.adj.size(), 8u);
    EXPECT_EQ(w.adj.back().first, "n3");  // the ninth distinct name and later ones are ignored
    text_warp_set_adj(w, "n0", 99);       // an existing name is still updated
    EXPECT_EQ(w.adj[4].second, 99);

    // Clean-up follows the same rules as setting values one by one: the second "a" overwrites the
    // first in its place, "b_" is dropped and "c" is clamped.
    const TextWarp dirty{"textWave1", {{"a", 1}, {"b_", 2}, {"a", 3}, {"c", 7000000000}}};
    EXPECT_EQ(sanitize_text_warp(dirty), (TextWarp{"textWave1", {{"a", 3}, {"c", 100000000}}}));
}

TEST(DrawingValues, ArcPoints) {
    std::vector<PointF> pts;
    const float a0 = 0.25f, a1 = 3.0f;
    ellipse_arc_points({10, 20}, {5, 2}, a0, a1, 0, 64, pts);
    // Steps 0 to 64 are both included, which gives 65 points with the first at a0 and the last at
    // a1.
    ASSERT_EQ(pts.size(), 65u);
    EXPECT_FLOAT_EQ(pts.front().first, 10 + 5 * std::cos(a0));
    EXPECT_FLOAT_EQ(pts.front().second, 20 + 2 * std::sin(a0));
    EXPECT_FLOAT_EQ(pts.back().first, 10 + 5 * std::cos(a1));
    EXPECT_FLOAT_EQ(pts.back().second, 20 + 2 * std::sin(a1));
    // Each angle in 32-bit floats: a0 + (i * (a1 - a0)) / 64.
    const float theta = a0 + (17.0f * (a1 - a0)) / 64.0f;
    // Compared for exact equality, so the angle above must multiply before it divides and stay in
    // float; another order could round differently.
    EXPECT_EQ(pts[17].first, 10.0f + 5.0f * std::cos(theta));
    pts.clear();
    ellipse_arc_points({0, 0}, {1, 1}, 0, 1, 5, 4, pts);
    // A first step beyond the last gives no points.
    EXPECT_TRUE(pts.empty());
    ellipse_arc_points({0, 0}, {1, 1}, kNaN, 1, 0, 2, pts);  // no trap, NaN points
    EXPECT_EQ(pts.size(), 3u);
}

TEST(DrawingValues, GridTypeNames) {
    struct Case {
        const char* name;
        std::optional<DocGridType> kind;
    };
    const Case cases[] = {{"default", DocGridType::Default}, {"lines", DocGridType::Lines},
                          {"linesAndChars", DocGridType::LinesAndChars}, {"snapToChars", DocGridType::SnapToChars},
                          {"Lines", std::nullopt}, {"", std::nullopt}, {"lines ", std::nullopt}};
    // Names are matched exactly. An unknown one gives no value, so it stays distinct from the name
    // "default".
    for (const Case& c : cases) EXPECT_EQ(parse_doc_grid_type(c.name), c.kind) << c.name;
}
