#include "docx/record_ops.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "word/doc/paragraph.h"

namespace tressel::docx {
namespace {

using doc::CharProps;
using doc::ControlMarker;
using doc::ParaProps;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(RecordOps, SetRunColorDropsTheThemeBinding) {
    CharProps p;
    p.color = doc::Rgb{1, 2, 3};
    p.color_binding = doc::WordColorBinding{doc::ThemeColorSlot::Accent1};
    set_run_color(p, doc::Rgb{9, 8, 7});
    EXPECT_EQ(p.color, doc::Color(doc::Rgb{9, 8, 7}));
    EXPECT_FALSE(p.color_binding);
    set_run_color(p, doc::AutoColor{});
    EXPECT_EQ(p.color, doc::Color(doc::AutoColor{}));
}

TEST(RecordOps, DerivedCopies) {
    CharProps run;
    run.style = "Hyperlink";
    run.bold = true;
    run.link = "https://example.org/";
    run.link_target_frame = doc::HyperlinkFrame{"t", "_blank"};
    run.ins = 4;
    run.del = 5;
    run.fmt_change = doc::PropChange<CharProps>{7, CharProps{}};

    CharProps formatting = char_props_formatting_only(run);
    EXPECT_EQ(formatting.style, "Hyperlink");
    EXPECT_EQ(formatting.bold, true);
    EXPECT_FALSE(formatting.link || formatting.link_target_frame || formatting.ins || formatting.del ||
                 formatting.fmt_change);

    // Link and "Hyperlink" style go together; another style stays; a
    // record without a link keeps even "Hyperlink".
    EXPECT_FALSE(doc::char_props_without_link(run).style);
    CharProps emphasis = run;
    emphasis.style = "Emphasis";
    EXPECT_EQ(doc::char_props_without_link(emphasis).style, "Emphasis");
    CharProps unlinked;
    unlinked.style = "Hyperlink";
    EXPECT_EQ(doc::char_props_without_link(unlinked).style, "Hyperlink");

    CharProps only_ins;
    only_ins.ins = 1;
    EXPECT_FALSE(doc::char_props_is_default(only_ins));
    EXPECT_TRUE(doc::char_props_is_default(CharProps{}));
    EXPECT_TRUE(doc::char_props_is_default(char_props_formatting_only(only_ins)));

    ParaProps para;
    para.keep_next = true;
    para.num_change = doc::NumChange{3, "x"};
    para.fmt_change = doc::PropChange<ParaProps>{2, ParaProps{}};
    const ParaProps plain = para_props_without_change(para);
    EXPECT_FALSE(plain.num_change || plain.fmt_change);
    EXPECT_EQ(plain.keep_next, true);
}

TEST(RecordOps, EffectiveCellMargins) {
    const doc::Quad table{1, 2, 3, 4};
    struct Case {
        std::optional<doc::Quad> margins;
        std::optional<uint8_t> mask;
        doc::Quad want;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, table},
        {std::nullopt, uint8_t{0xF}, table},
        {doc::Quad{-5, 2000, 10, 20}, std::nullopt, {0, 1584, 10, 20}},
        {doc::Quad{10, 20, 30, 40}, uint8_t{0b0101}, {10, 2, 30, 4}},
        {doc::Quad{kNaN, kInf, -kInf, 5}, std::nullopt, {1, 2, 3, 5}},
        {doc::Quad{10, 20, 30, 40}, uint8_t{0}, table},
    };
    for (const Case& c : cases) {
        doc::CellProps cell;
        cell.margins = c.margins;
        cell.margins_mask = c.mask;
        EXPECT_EQ(effective_cell_margins(cell, table), c.want);
    }
    // The table's own margins are taken as they are, unclamped.
    doc::CellProps masked;
    masked.margins = doc::Quad{1, 1, 1, 1};
    masked.margins_mask = 0;
    EXPECT_EQ(effective_cell_margins(masked, {-9, 5000, 0, 0}), (doc::Quad{-9, 5000, 0, 0}));
}

TEST(RecordOps, ObjectTextIsCappedInScalarValues) {
    std::string long_text;
    for (int i = 0; i < 10'000; ++i) long_text += (i % 2) ? "\xED\x95\x9C" : "a";  // U+D55C, 3 bytes
    const std::string kept = long_text;
    long_text += "\xF0\x9F\x98\x80";  // the 10,001st character
    doc::InlineObject image{doc::obj::Image{}};
    set_object_text_capped(image, long_text);
    EXPECT_EQ(std::get<doc::obj::Image>(image.v).alt, kept);

    doc::InlineObject graphic{doc::obj::Graphic{}};
    set_object_text_capped(graphic, "chart");
    EXPECT_EQ(std::get<doc::obj::Graphic>(graphic.v).alt, "chart");
    doc::InlineObject shape{doc::obj::Shape{}};
    set_object_text_capped(shape, "box");
    EXPECT_EQ(std::get<doc::obj::Shape>(shape.v).float_.alt.text, "box");
    doc::InlineObject group{doc::obj::Group{}};
    set_object_text_capped(group, "pair");
    EXPECT_EQ(std::get<doc::obj::Group>(group.v).float_.alt.text, "pair");

    doc::InlineObject field{doc::obj::Field{"PAGE", "1"}};
    const doc::InlineObject before = field;
    set_object_text_capped(field, "ignored");
    EXPECT_EQ(field, before);
}

std::vector<ControlMarker> markers_of(std::initializer_list<int> kinds) {
    std::vector<ControlMarker> out;
    for (int k : kinds) {
        ControlMarker m;
        m.kind = static_cast<ControlMarker::Kind>(k);
        out.push_back(m);
    }
    return out;
}

TEST(RecordOps, ControlMarkerPairing) {
    struct Case {
        std::vector<int> kinds;
        std::vector<ControlPair> pairs;
        std::vector<size_t> unmatched;
    };
    const Case cases[] = {
        {{1, 1, 2, 2}, {{1, 2, 1}, {0, 3, 0}}, {}},
        {{2, 1}, {}, {0, 1}},
        {{1, 2, 2, 1}, {{0, 1, 0}}, {2, 3}},
        {{0, 1, 2, 2}, {{1, 2, 1}, {0, 3, 0}}, {}},
        {{}, {}, {}},
        {{2, 2, 0}, {}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<ControlMarker> m;
        for (int k : c.kinds) m.push_back(markers_of({k})[0]);
        const ControlPairing got = pair_control_markers(m);
        EXPECT_EQ(got.pairs, c.pairs);
        EXPECT_EQ(got.unmatched, c.unmatched);
    }
}

// Few and many unmatched markers (3 and 30) come out in the same ascending
// order: unmatched ends first, then the starts left open.
TEST(RecordOps, ManyUnmatchedMarkersSorted) {
    for (size_t total : {size_t{3}, size_t{30}}) {
        const size_t ends = total / 3;
        std::vector<ControlMarker> m;
        std::vector<size_t> want;
        for (size_t i = 0; i < ends; ++i) {
            m.push_back(markers_of({2})[0]);
            want.push_back(m.size() - 1);
        }
        m.push_back(markers_of({1})[0]);
        m.push_back(markers_of({2})[0]);  // closes the start just above
        for (size_t i = ends; i < total; ++i) {
            m.push_back(markers_of({i % 2 ? 0 : 1})[0]);
            want.push_back(m.size() - 1);
        }
        const ControlPairing got = pair_control_markers(m);
        EXPECT_EQ(got.unmatched.size(), total);
        EXPECT_EQ(got.unmatched, want);
        ASSERT_EQ(got.pairs.size(), 1u);
        EXPECT_EQ(got.pairs[0], (ControlPair{ends, ends + 1, 0}));
    }
}

TEST(RecordOps, WrapPointsScaled) {
    const std::vector<doc::PointF> points{{0.5f, 1.0f}, {kInf, 0.0f}, {5.0f, -5.0f}, {0.0f, kNaN}, {-0.5f, 0.25f}};
    using P = std::pair<int32_t, int32_t>;
    EXPECT_EQ(scale_wrap_points(points, 21600, 1024), (std::vector<P>{{10800, 21600}, {86400, -86400}, {-10800, 5400}}));
    // Skipped points do not count towards the maximum.
    EXPECT_EQ(scale_wrap_points(points, 21600, 2), (std::vector<P>{{10800, 21600}, {86400, -86400}}));
    EXPECT_EQ(scale_wrap_points(points, 21600, 0), std::vector<P>{});
    // Halves away from zero.
    EXPECT_EQ(scale_wrap_points(std::vector<doc::PointF>{{0.5f, -0.5f}, {1.5f, -2.5f}}, 1, 9),
              (std::vector<P>{{1, -1}, {2, -3}}));
    EXPECT_EQ(scale_wrap_points(std::vector<doc::PointF>{{3e38f, -3e38f}}, 3e38f, 9), (std::vector<P>{{86400, -86400}}));
}

}  // namespace
}  // namespace tressel::docx
