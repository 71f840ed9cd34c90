/*
 * Checks how one wp:anchor element becomes a doc::Float: wrap mode, stacking order, distances,
 * position, alignment and wrap polygon. The tests build markup from an attribute string and a
 * child string, pass it through the local read helper to read_anchor_float, and compare the fields
 * of the result. Most tests are tables of rows looped over one block of assertions, so a new rule
 * usually means a new row. The tables also pin what malformed input gives, which is mostly the
 * default value and not an error. No state passes from one test to another.
 */
#include "docx/drawing/anchor.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/drawing_fragment.h"

namespace tressel::docx {
namespace {

using doc::AnchorAlign;
using doc::RelativeFrom;
using doc::WrapKind;
using doc::WrapTextSide;
using testing::drawing_fragment;

// Both strings are pasted into the markup unescaped, so a row has to supply well-formed attributes
// and children itself. The views are copied into std::string because operator+ does not join a
// string with a string_view.
doc::Float read(std::string_view attrs, std::string_view children = "") {
    return read_anchor_float(drawing_fragment("<wp:anchor " + std::string(attrs) + ">" + std::string(children) +
                                              "</wp:anchor>"));
}

TEST(AnchorFloat, EmptyAnchorGivesItsDefaults) {
    const doc::Float f = read("");
    EXPECT_EQ(f.wrap, WrapKind::Square);
    EXPECT_EQ(f.wrap_text, WrapTextSide::BothSides);
    EXPECT_EQ(f.h_rel, RelativeFrom::Column);
    // With no wp:positionV at all the vertical base is Column. A wp:positionV that lacks
    // relativeFrom gives Paragraph instead, as RelativeFromTable shows, so the two kinds of
    // absence must stay distinct.
    EXPECT_EQ(f.v_rel, RelativeFrom::Column);
    EXPECT_FALSE(f.h_align.has_value());
    EXPECT_FALSE(f.v_align.has_value());
    EXPECT_EQ(f.dist, 0);
    EXPECT_EQ(f.dist_top, 0);
    EXPECT_EQ(f.dist_bottom, 0);
    EXPECT_EQ(f.x, 0);
    EXPECT_EQ(f.y, 0);
    EXPECT_EQ(f.z, 0u);
    // The last two flags tested here have no default in the attribute sense: disallow_overlap and
    // outside_cell are the inverse of allowOverlap and layoutInCell, so a missing attribute has to
    // read as allowed and inside the cell.
    EXPECT_FALSE(f.anchor_locked || f.disallow_overlap || f.outside_cell || f.hidden);
    EXPECT_FALSE(f.wrap_polygon.has_value());
    EXPECT_FALSE(f.frame_locks.has_value() || f.object_locks.has_value());
}

TEST(AnchorFloat, AttributeCases) {
    struct Case {
        std::string_view attrs;
        std::string_view children;
        // Expected results. A row that leaves an attribute out expects that field's default, so
        // every row also checks that its one attribute does not disturb the other fields.
        WrapKind wrap;
        uint32_t z;
        bool locked, disallow_overlap, outside_cell;
    };
    // relativeHeight takes surrounding blanks and a plus sign, and falls back to 0 for a negative,
    // fractional, empty or too large number: 4294967295 is the largest uint32_t and is kept,
    // 4294967296 gives 0 and does not wrap round or saturate. The flags differ in what they
    // accept: locked takes "on" but not "True", layoutInCell takes "off" as false, and
    // allowOverlap="no" still counts as allowed. In the last row the alternate content has no
    // fallback, so the earlier wrapTight stands.
    const Case cases[] = {
        {R"(behindDoc="1")", "<wp:wrapNone/>", WrapKind::BehindText, 0, false, false, false},
        {R"(behindDoc="false")", "<wp:wrapNone/>", WrapKind::InFrontOfText, 0, false, false, false},
        {R"(behindDoc="0")", "<wp:wrapNone/>", WrapKind::InFrontOfText, 0, false, false, false},
        {"", "<wp:wrapNone/>", WrapKind::InFrontOfText, 0, false, false, false},
        // The behind flag compares exactly: a capital F counts as set.
        {R"(behindDoc="False")", "<wp:wrapNone/>", WrapKind::BehindText, 0, false, false, false},
        // Only wrapNone reads the behind flag.
        {R"(behindDoc="1")", "<wp:wrapTopAndBottom/>", WrapKind::TopAndBottom, 0, false, false, false},
        {R"(relativeHeight="+7")", "", WrapKind::Square, 7, false, false, false},
        {R"(relativeHeight=" 12 ")", "", WrapKind::Square, 12, false, false, false},
        {R"(relativeHeight="4294967295")", "", WrapKind::Square, 4294967295u, false, false, false},
        {R"(relativeHeight="-5")", "", WrapKind::Square, 0, false, false, false},
        {R"(relativeHeight="1.5")", "", WrapKind::Square, 0, false, false, false},
        {R"(relativeHeight="4294967296")", "", WrapKind::Square, 0, false, false, false},
        {R"(relativeHeight="")", "", WrapKind::Square, 0, false, false, false},
        {R"(relativeHeight="+")", "", WrapKind::Square, 0, false, false, false},
        {R"(allowOverlap="0")", "", WrapKind::Square, 0, false, true, false},
        {R"(allowOverlap="no")", "", WrapKind::Square, 0, false, false, false},
        {R"(allowOverlap="1")", "", WrapKind::Square, 0, false, false, false},
        {R"(locked="on")", "", WrapKind::Square, 0, true, false, false},
        {R"(locked="True")", "", WrapKind::Square, 0, false, false, false},
        {R"(layoutInCell="0")", "", WrapKind::Square, 0, false, false, true},
        {R"(layoutInCell="off")", "", WrapKind::Square, 0, false, false, true},
        {R"(layoutInCell="1")", "", WrapKind::Square, 0, false, false, false},
        // A later wrap element wins.
        {"", "<wp:wrapNone/><wp:wrapTopAndBottom/>", WrapKind::TopAndBottom, 0, false, false, false},
        {"", "<wp:wrapThrough/>", WrapKind::Through, 0, false, false, false},
        // Alternate content is read through its fallback only.
        {"",
         "<mc:AlternateContent><mc:Choice Requires=\"wp14\"><wp:wrapTight/></mc:Choice>"
         "<mc:Fallback><wp:wrapSquare/></mc:Fallback></mc:AlternateContent>",
         WrapKind::Square, 0, false, false, false},
        {"", "<wp:wrapTight/><mc:AlternateContent><mc:Choice><wp:wrapNone/></mc:Choice></mc:AlternateContent>",
         WrapKind::Tight, 0, false, false, false},
    };
    for (const Case& c : cases) {
        // All rows share the assertions below, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(c.attrs) + " " + std::string(c.children));
        const doc::Float f = read(c.attrs, c.children);
        EXPECT_EQ(f.wrap, c.wrap);
        EXPECT_EQ(f.z, c.z);
        EXPECT_EQ(f.anchor_locked, c.locked);
        EXPECT_EQ(f.disallow_overlap, c.disallow_overlap);
        EXPECT_EQ(f.outside_cell, c.outside_cell);
    }
}

TEST(AnchorFloat, Distances) {
    struct Case {
        std::string_view attrs;
        // Expected values in points. Left and right share the single field dist, while top and
        // bottom have their own.
        float dist, top, bottom;
    };
    // Plain numbers are EMU, 12700 to the point. The larger of distL and distR wins in either
    // order: 91440 is 7.2 pt and 182880 is 14.4 pt, so dist is 14.4. distT="914400000" would be
    // 72000 pt and is capped at 1584. Negative or unreadable values give 0, and a value with a
    // unit such as "2pt" is taken in that unit.
    const Case cases[] = {
        {R"(distL="91440" distR="182880")", 14.4f, 0, 0},
        {R"(distL="182880" distR="91440")", 14.4f, 0, 0},
        {R"(distT="914400000" distB="12700")", 0, 1584, 1},
        {R"(distL="-12700" distT="-5" distB="abc")", 0, 0, 0},
        {R"(distR="2pt")", 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrs);
        const doc::Float f = read(c.attrs);
        EXPECT_FLOAT_EQ(f.dist, c.dist);
        EXPECT_FLOAT_EQ(f.dist_top, c.top);
        EXPECT_FLOAT_EQ(f.dist_bottom, c.bottom);
    }
}

TEST(AnchorFloat, RelativeFromTable) {
    struct Case {
        std::string_view keyword;  // empty: no attribute
        RelativeFrom h, v;
    };
    // Each axis accepts its own set of keywords. One that belongs to the other axis falls back to
    // the axis default, Column across and Paragraph down: "line" gives Column and Line,
    // "leftMargin" gives LeftMargin and Paragraph. Matching is case-sensitive, so "Page" gives
    // both defaults.
    const Case cases[] = {
        {"margin", RelativeFrom::Margin, RelativeFrom::Margin},
        {"page", RelativeFrom::Page, RelativeFrom::Page},
        {"column", RelativeFrom::Column, RelativeFrom::Paragraph},
        {"character", RelativeFrom::Character, RelativeFrom::Paragraph},
        {"leftMargin", RelativeFrom::LeftMargin, RelativeFrom::Paragraph},
        {"rightMargin", RelativeFrom::RightMargin, RelativeFrom::Paragraph},
        {"insideMargin", RelativeFrom::InsideMargin, RelativeFrom::InsideMargin},
        {"outsideMargin", RelativeFrom::OutsideMargin, RelativeFrom::OutsideMargin},
        {"paragraph", RelativeFrom::Column, RelativeFrom::Paragraph},
        {"line", RelativeFrom::Column, RelativeFrom::Line},
        {"topMargin", RelativeFrom::Column, RelativeFrom::TopMargin},
        {"bottomMargin", RelativeFrom::Column, RelativeFrom::BottomMargin},
        {"Page", RelativeFrom::Column, RelativeFrom::Paragraph},
        {"", RelativeFrom::Column, RelativeFrom::Paragraph},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // An empty keyword leaves the attribute out altogether and does not write relativeFrom="".
        // The leading space separates the attribute from the element name it is appended to.
        const std::string attr = c.keyword.empty() ? "" : " relativeFrom=\"" + std::string(c.keyword) + "\"";
        const doc::Float f = read("", "<wp:positionH" + attr + "/><wp:positionV" + attr + "/>");
        EXPECT_EQ(f.h_rel, c.h);
        EXPECT_EQ(f.v_rel, c.v);
    }
}

TEST(AnchorFloat, PositionKeepsAlignmentBesideOffset) {
    struct Case {
        std::string_view children;  // of wp:positionH
        std::optional<AnchorAlign> align;
        float x;
    };
    // Offsets are EMU unless they carry a unit: -914400 / 12700 is -72 pt, and "12pt" is 12.
    // Alignment text is trimmed but case-sensitive, so " center " matches and "Center" gives no
    // alignment. An alignment and an offset in the same element are both kept; neither clears the
    // other.
    const Case cases[] = {
        {"<wp:posOffset>-914400</wp:posOffset>", std::nullopt, -72},
        {"<wp:posOffset>12pt</wp:posOffset>", std::nullopt, 12},
        {"<wp:posOffset>abc</wp:posOffset>", std::nullopt, 0},
        {"<wp:align> center </wp:align>", AnchorAlign::Center, 0},
        {"<wp:align>Center</wp:align>", std::nullopt, 0},
        {"<wp:align>bottom</wp:align>", AnchorAlign::End, 0},
        {"<wp:align>inside</wp:align><wp:posOffset>127000</wp:posOffset>", AnchorAlign::Inside, 10},
        // Only the first of each counts.
        {"<wp:align>left</wp:align><wp:align>right</wp:align><wp:posOffset>12700</wp:posOffset>"
         "<wp:posOffset>25400</wp:posOffset>",
         AnchorAlign::Start, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        // The same children go into both axes, and the checks expect equal results. Alignment
        // words are therefore not tied to an axis: "bottom" gives End across as well, and "left"
        // gives Start down as well.
        const doc::Float f = read("", "<wp:positionH relativeFrom=\"page\">" + std::string(c.children) +
                                          "</wp:positionH><wp:positionV>" + std::string(c.children) +
                                          "</wp:positionV>");
        EXPECT_EQ(f.h_align, c.align);
        EXPECT_EQ(f.v_align, c.align);
        EXPECT_FLOAT_EQ(f.x, c.x);
        EXPECT_FLOAT_EQ(f.y, c.x);
    }
}

TEST(AnchorFloat, WrapSideAndPolygon) {
    // A closed rectangle from 0 to 21600 on both axes, whose fifth point repeats the first. When
    // it is kept, the repeated point is removed, so the rows below expect four points.
    const std::string frame =
        R"(<wp:start x="0" y="0"/><wp:lineTo x="0" y="21600"/><wp:lineTo x="21600" y="21600"/>)"
        R"(<wp:lineTo x="21600" y="0"/><wp:lineTo x="0" y="0"/>)";
    struct Case {
        // An owning string, unlike the views in the other tables, because most rows are
        // concatenated at run time and a view would outlive its temporary.
        std::string children;
        // nullopt means the float must have no polygon at all; the edited value of such a row is
        // not checked.
        std::optional<std::vector<std::pair<int32_t, int32_t>>> points;
        bool edited;
    };
    // Two points are too few and give no polygon. In the wrapThrough row, 100000 and -100000 are
    // clamped to 86400 and -86400, four times 21600, and the lineTo with the unreadable y is
    // skipped while the points after it are kept.
    const std::vector<Case> cases = {
        // The unedited default frame polygon stands for no polygon.
        {"<wp:wrapTight><wp:wrapPolygon>" + frame + "</wp:wrapPolygon></wp:wrapTight>", std::nullopt, false},
        {"<wp:wrapTight><wp:wrapPolygon edited=\"1\">" + frame + "</wp:wrapPolygon></wp:wrapTight>",
         std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 21600}, {21600, 21600}, {21600, 0}}, true},
        {R"(<wp:wrapTight><wp:wrapPolygon><wp:start x="1" y="1"/><wp:lineTo x="5" y="5"/></wp:wrapPolygon></wp:wrapTight>)",
         std::nullopt, false},
        {R"(<wp:wrapThrough><wp:wrapPolygon edited="0"><wp:start x="100000" y="-100000"/><wp:lineTo x="5" y="y"/>)"
         R"(<wp:lineTo x="6" y="7"/><wp:lineTo x="8" y="9"/></wp:wrapPolygon></wp:wrapThrough>)",
         std::vector<std::pair<int32_t, int32_t>>{{86400, -86400}, {6, 7}, {8, 9}}, false},
        // Three points with the first repeated last: the closing point stays.
        {R"(<wp:wrapTight><wp:wrapPolygon><wp:start x="1" y="1"/><wp:lineTo x="5" y="5"/><wp:lineTo x="1" y="1"/>)"
         R"(</wp:wrapPolygon></wp:wrapTight>)",
         std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {5, 5}, {1, 1}}, false},
        // A later tight wrap without polygon clears it; square leaves it.
        {"<wp:wrapTight><wp:wrapPolygon edited=\"1\">" + frame + "</wp:wrapPolygon></wp:wrapTight><wp:wrapTight/>",
         std::nullopt, false},
        {"<wp:wrapTight><wp:wrapPolygon edited=\"1\">" + frame + "</wp:wrapPolygon></wp:wrapTight><wp:wrapSquare/>",
         std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 21600}, {21600, 21600}, {21600, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        const doc::Float f = read("", c.children);
        // Has to be fatal: the lines below dereference the optional, which must hold a value by
        // then.
        ASSERT_EQ(f.wrap_polygon.has_value(), c.points.has_value());
        if (c.points) {
            EXPECT_EQ((*f.wrap_polygon)->points, *c.points);
            EXPECT_EQ((*f.wrap_polygon)->edited, c.edited);
        }
    }

    struct SideCase {
        std::string_view wrap;
        WrapTextSide side;
    };
    // Unlike the alignment words, the wrap side ignores case as well as blanks, so " Left "
    // matches. An unknown word gives BothSides, and a later wrap element without the attribute
    // resets the side that an earlier one set.
    const SideCase sides[] = {
        {R"(<wp:wrapSquare wrapText="largest"/>)", WrapTextSide::Largest},
        {R"(<wp:wrapSquare wrapText=" Left "/>)", WrapTextSide::Left},
        {R"(<wp:wrapTight wrapText="right"/>)", WrapTextSide::Right},
        {R"(<wp:wrapSquare wrapText="middle"/>)", WrapTextSide::BothSides},
        {R"(<wp:wrapSquare wrapText="right"/><wp:wrapSquare/>)", WrapTextSide::BothSides},
    };
    for (const SideCase& c : sides) EXPECT_EQ(read("", c.wrap).wrap_text, c.side) << c.wrap;
}

TEST(AnchorFloat, PolygonInputIsBoundedAndShared) {
    std::string points = R"(<wp:start x="0" y="0"/>)";
    // Each point has its own x, so the last point kept shows where reading stopped. Of 2000 points
    // the first 1024 remain, x from 0 to 1023.
    for (int i = 1; i < 2000; ++i) points += "<wp:lineTo x=\"" + std::to_string(i) + "\" y=\"1\"/>";
    const doc::Float f = read("", "<wp:wrapTight><wp:wrapPolygon>" + points + "</wp:wrapPolygon></wp:wrapTight>");
    ASSERT_TRUE(f.wrap_polygon.has_value());
    const auto& pts = (*f.wrap_polygon)->points;
    ASSERT_EQ(pts.size(), kWrapPolygonMaxPoints);
    EXPECT_EQ(pts.back(), (std::pair<int32_t, int32_t>{1023, 1}));
    const doc::Float copy = f;
    // Copying a float shares the polygon and does not duplicate its points: both handles hold the
    // same pointer.
    EXPECT_EQ(copy.wrap_polygon->handle().get(), f.wrap_polygon->handle().get());

    // Skipped elements count towards the elements looked at.
    std::string bad;
    // These 1024 unreadable elements use up the whole bound, so the three valid points after them
    // are never reached. If only accepted points were counted, those three would be enough for a
    // polygon and the check would fail.
    for (int i = 0; i < 1024; ++i) bad += R"(<wp:lineTo x="z" y="1"/>)";
    const doc::Float g = read("", "<wp:wrapTight><wp:wrapPolygon>" + bad +
                                      R"(<wp:lineTo x="1" y="1"/><wp:lineTo x="2" y="2"/><wp:lineTo x="3" y="1"/>)"
                                      "</wp:wrapPolygon></wp:wrapTight>");
    EXPECT_FALSE(g.wrap_polygon.has_value());
}

}  // namespace
}  // namespace tressel::docx
