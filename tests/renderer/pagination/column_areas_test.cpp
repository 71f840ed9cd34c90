/*
 * Checks how page settings and a column definition become pixel rectangles for body, header,
 * footer and columns. Input lengths are in units of 1/7200 inch, so at 96 dpi a pixel is 75 units.
 * Margins fix the body first, then the columns divide its width. The later tests cover stored
 * margins that are negative, too large for the paper or near the integer limit.
 */
#include "renderer/pagination/column_areas.h"

#include <cmath>

#include <gtest/gtest.h>

#include "model/control.h"

namespace drel::text {
namespace {

// Portrait A4 base page shared by most tests. The top margin differs from the header margin, so
// swapping the two would show in the header's position and height.
model::PageDef a4() {
    model::PageDef d;
    d.width = 59528;
    d.height = 84186;
    d.margin_left = 8504;
    d.margin_right = 8504;
    d.margin_top = 5668;
    d.margin_bottom = 4252;
    d.margin_header = 4252;
    d.margin_footer = 4252;
    return d;
}

TEST(ColumnAreas, A4PortraitBody) {
    const PageAreas a = column_areas(a4(), model::ColumnDef{}, 96.0);
    EXPECT_NEAR(a.body_area.x, 113.3867, 1e-4);
    // The body starts below top and header margins together: (5668 + 4252) / 75 = 132.27 px. The
    // bottom and footer margins are likewise both taken off its height.
    EXPECT_NEAR(a.body_area.y, 132.2667, 1e-4);
    EXPECT_NEAR(a.body_area.width, 566.9333, 1e-4);
    EXPECT_NEAR(a.body_area.height, 876.8267, 1e-4);
    ASSERT_EQ(a.columns.size(), 1u);
    // Compared exactly, not within a tolerance: a single column has to equal the body rectangle
    // bit for bit.
    EXPECT_EQ(a.columns[0], a.body_area);
    EXPECT_EQ(a.footnote_area, Rect{});
    EXPECT_NEAR(a.header_area.y, 5668 * 96.0 / 7200, 1e-9);
    EXPECT_NEAR(a.header_area.height, 4252 * 96.0 / 7200, 1e-9);
    EXPECT_NEAR(a.footer_area.y, a.body_area.y + a.body_area.height, 1e-9);
    EXPECT_NEAR(a.footer_area.height, 4252 * 96.0 / 7200, 1e-9);
}

TEST(ColumnAreas, LandscapeSwapsPaperFirst) {
    model::PageDef d = a4();
    d.landscape = true;
    const PageAreas a = column_areas(d, model::ColumnDef{}, 96.0);
    EXPECT_NEAR(a.page_width, 84186 * 96.0 / 7200, 1e-9);
    // The left and right margins come off the swapped width: (84186 - 17008) / 75 = 895.71 px. The
    // margins themselves do not rotate with the paper.
    EXPECT_NEAR(a.body_area.width, (84186 - 2 * 8504) * 96.0 / 7200, 1e-9);
}

TEST(ColumnAreas, TwoEqualColumns) {
    model::ColumnDef c;
    c.column_count = 2;
    c.same_width = true;
    c.spacing = 1134;
    const PageAreas a = column_areas(a4(), c, 96.0);
    ASSERT_EQ(a.columns.size(), 2u);
    // The gap of 1134 units is 15.12 px and comes off before the halving, leaving columns of about
    // 275.91 px.
    const double w = (a.body_area.width - 15.12) / 2;
    EXPECT_NEAR(a.columns[0].width, w, 1e-9);
    EXPECT_NEAR(a.columns[1].x, a.body_area.x + w + 15.12, 1e-9);
}

TEST(ColumnAreas, RightToLeftColumnsStartAtTheRightEdge) {
    // Two listed widths of 1 and 2 parts with a gap of 1 part, body 566.93 px:
    // right to left the first (narrow) column ends at the body's right edge.
    model::ColumnDef two;
    two.column_count = 2;
    two.widths = {1000, 2000};
    two.gaps = {1000};
    two.explicit_widths = true;
    for (const bool rtl : {false, true}) {
        two.right_to_left = rtl;
        const PageAreas a = column_areas(a4(), two, 96.0);
        ASSERT_EQ(a.columns.size(), 2u);
        const double part = a.body_area.width / 4;
        const double body_right = a.body_area.x + a.body_area.width;
        EXPECT_NEAR(a.columns[0].width, part, 1e-9);
        EXPECT_NEAR(a.columns[1].width, 2 * part, 1e-9);
        // Direction changes only the x positions. Index 0 stays the first column in reading order
        // and keeps its narrow width, so code that fills columns by index needs no special case.
        if (rtl) {
            EXPECT_NEAR(a.columns[0].x + a.columns[0].width, body_right, 1e-9);
            EXPECT_NEAR(a.columns[1].x, a.body_area.x, 1e-9);
        } else {
            EXPECT_NEAR(a.columns[0].x, a.body_area.x, 1e-9);
            EXPECT_NEAR(a.columns[1].x + a.columns[1].width, body_right, 1e-9);
        }
    }
}

TEST(ColumnAreas, CountZeroIsOneColumn) {
    model::ColumnDef c;
    c.column_count = 0;
    EXPECT_EQ(column_areas(a4(), c, 96.0).columns.size(), 1u);
}

TEST(ColumnAreas, ProportionalWidthsFillTheBody) {
    model::ColumnDef c;
    c.column_count = 2;
    c.explicit_widths = true;
    // Explicit widths are shares of the body, not lengths: as lengths, 16384 units would be only
    // 218.45 px, while half the body is 283.47 px.
    c.widths = {16384, 16384};
    c.gaps = {0, 0};
    const PageAreas a = column_areas(a4(), c, 96.0);
    ASSERT_EQ(a.columns.size(), 2u);
    EXPECT_NEAR(a.columns[0].width, a.body_area.width / 2, 1e-9);
    EXPECT_NEAR(a.columns[1].x, a.body_area.x + a.body_area.width / 2, 1e-9);
}

TEST(ColumnAreas, MarginsLargerThanPaperGiveNegativeBody) {
    model::PageDef d;
    d.width = 1000;
    d.height = 1000;
    d.margin_left = 800;
    d.margin_right = 800;
    d.margin_top = 900;
    d.margin_bottom = 900;
    const PageAreas a = column_areas(d, model::ColumnDef{}, 96.0);
    // The size is passed on below zero, not clamped: 1000 - 1600 units gives -8 px of width. Code
    // using the body area has to cope with that.
    EXPECT_LT(a.body_area.width, 0.0);
    EXPECT_LT(a.body_area.height, 0.0);
}

TEST(ColumnAreas, NegativeStoredMarginsCountWithTheirSign) {
    // Header and footer margins of -995 and -2125 as the file stores them:
    // the body starts 995 above the top margin and ends 2125 below the
    // bottom margin's edge of the footer, and both areas are empty.
    model::PageDef d = a4();
    // The cast stores -995 as 4294966301, so the margin has to be read back as a signed value
    // before it is added.
    d.margin_header = uint32_t(-995);
    d.margin_footer = uint32_t(-2125);
    const PageAreas a = column_areas(d, model::ColumnDef{}, 96.0);
    const double s = 96.0 / 7200;
    EXPECT_NEAR(a.body_area.y, (5668 - 995) * s, 1e-9);
    // The body's bottom edge is at 84186 + 2125 - 4252 = 82059 units and its top at 4673, which
    // leaves 77386 units, or 1031.81 px.
    EXPECT_NEAR(a.body_area.height, (84186 + 2125 - 4252 - (5668 - 995)) * s, 1e-9);
    EXPECT_NEAR(a.header_area.y, a.body_area.y, 1e-9);
    EXPECT_EQ(a.header_area.height, 0.0);
    EXPECT_NEAR(a.footer_area.y, a.body_area.y + a.body_area.height, 1e-9);
    EXPECT_EQ(a.footer_area.height, 0.0);
}

TEST(ColumnAreas, MarginSumsBelowZeroKeepTheBodyOnThePaper) {
    // A negative left margin and a header margin larger than the top margin
    // in magnitude would put the body's edge off the paper.
    model::PageDef d = a4();
    d.margin_left = uint32_t(-500);
    d.margin_header = uint32_t(-6000);
    const PageAreas a = column_areas(d, model::ColumnDef{}, 96.0);
    EXPECT_EQ(a.body_area.x, 0.0);
    EXPECT_EQ(a.body_area.y, 0.0);
    // The left edge is clamped to 0 before the width is taken, so only the right margin counts.
    // Using the raw -500 would make the body 500 units too wide.
    EXPECT_NEAR(a.body_area.width, (59528 - 8504) * 96.0 / 7200, 1e-9);
    EXPECT_EQ(a.header_area.height, 0.0);
}

TEST(ColumnAreas, LargeMarginSumsSaturate) {
    model::PageDef d;
    d.width = 0x7FFFFFFF;
    d.height = 0x7FFFFFFF;
    d.margin_left = 0x7FFFFFFF;
    d.margin_gutter = 0x7FFFFFFF;
    d.margin_top = 0x7FFFFFFF;
    d.margin_header = 5;
    const PageAreas a = column_areas(d, model::ColumnDef{}, 96.0);
    // Left margin plus gutter is 4294967294, past the signed 32-bit range. Wrapped, it would read
    // as -2 and leave a body as wide as the paper, hence the check that the width is not positive.
    EXPECT_TRUE(std::isfinite(a.body_area.width));
    EXPECT_LE(a.body_area.width, 0.0);
}

}  // namespace
}  // namespace drel::text
