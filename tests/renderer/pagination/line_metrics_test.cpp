/*
 * Checks how stored line heights and spacings, in HWPUNIT at 7200 to the inch, become pixel
 * values. A line keeps its stored values unless the largest font among its runs is taller; then
 * the height rises to the font size and the spacing is worked out anew from the spacing kind and
 * value.
 */
#include "renderer/pagination/line_metrics.h"

#include <gtest/gtest.h>

#include "renderer/composer.h"
#include "renderer/style_resolver.h"

namespace drel::text {
namespace {

// A size's position in the list is the shape id that runs refer to, so with two sizes id 7 finds
// no style.
text::ResolvedStyleSet font_styles(std::vector<double> sizes) {
    text::ResolvedStyleSet s;
    for (double f : sizes) {
        text::ResolvedCharStyle c;
        c.font_size = f;
        s.char_styles.push_back(c);
    }
    return s;
}

text::ComposedLine line(int32_t height, int32_t spacing, std::vector<uint32_t> shapes) {
    text::ComposedLine l;
    l.line_height = height;
    l.line_spacing = spacing;
    for (uint32_t id : shapes) {
        text::ComposedRun r;
        r.char_shape_id = id;
        l.runs.push_back(r);
    }
    return l;
}

// Kinds are 0 percent, 1 fixed, 2 space only and 3 minimum; height and spacing are the expected
// pixels.
struct Case {
    const char* name;
    std::vector<uint32_t> runs;
    uint8_t kind;
    double value;
    double height;
    double spacing;
};

TEST(MeasureLineMetrics, Table) {
    const auto styles = font_styles({10.0, 16.0});
    const Case cases[] = {
        {"small font keeps stored", {0}, 0, 160, 1000 * 96.0 / 7200, 8.0},
        {"percent 160", {1}, 0, 160, 16.0, 0.6 * 16.0},
        {"fixed 20", {1}, 1, 20, 16.0, 4.0},
        {"space only 5", {1}, 2, 5, 16.0, 5.0},
        {"minimum 12", {1}, 3, 12, 16.0, 0.0},
        {"percent 80 never negative", {1}, 0, 80, 16.0, 0.0},
        {"no runs keeps stored", {}, 0, 160, 1000 * 96.0 / 7200, 8.0},
        {"unknown shape counts 0", {7}, 0, 160, 1000 * 96.0 / 7200, 8.0},
    };
    for (const Case& c : cases) {
        // Stored 1000 and 600 give 13.33 and 8 px at 96 dpi. A 16 px font exceeds 13.33, so fixed
        // 20 leaves 20 - 16 = 4 between lines.
        const LineMetrics m = measure_line_metrics({line(1000, 600, c.runs)}, 96.0, styles, c.kind, c.value);
        ASSERT_EQ(m.heights.size(), 1u) << c.name;
        EXPECT_NEAR(m.heights[0], c.height, 1e-12) << c.name;
        EXPECT_NEAR(m.spacings[0], c.spacing, 1e-12) << c.name;
    }
}

TEST(MeasureLineMetrics, EqualFontKeepsStoredValues) {
    const auto styles = font_styles({16.0});
    // 1200 units are exactly 16 px, so nothing is raised; recomputing with fixed 40 would give a
    // spacing of 24, not the stored 4.
    const LineMetrics m = measure_line_metrics({line(1200, 300, {0})}, 96.0, styles, 1, 40);
    EXPECT_DOUBLE_EQ(m.heights[0], 16.0);
    EXPECT_DOUBLE_EQ(m.spacings[0], 4.0);
}

TEST(MeasureLineMetrics, EmptyListGivesEmptyLists) {
    const LineMetrics m = measure_line_metrics({}, 96.0, font_styles({}), 0, 160);
    EXPECT_TRUE(m.heights.empty());
    EXPECT_TRUE(m.spacings.empty());
}

}  // namespace
}  // namespace drel::text
