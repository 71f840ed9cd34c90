/*
 * Checks that a SmartArt spec and a frame size turn into the right flat list of shapes, for single
 * layouts with exact numbers and for the whole catalogue with general rules. Small builders make
 * specs from item levels, layout_smartart_nodes places them, and the tests then read the shapes by
 * index. The order of the list therefore matters as much as the boxes: connectors and decorations
 * mostly come before the nodes they belong to, and text overlays come last. A pass over seeded
 * random diagrams checks bounds and finite values, and the last test draws the catalogue to an SVG
 * file for viewing.
 */
#include "docx/smart_art/layout.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/sanitize.h"

namespace tressel::docx {
namespace {

using L = doc::SmartArtLayout;
using Shapes = std::vector<SmartArtShape>;
using Ref = SmartArtColorRef;

// Items "T0", "T1", ... at the given levels.
doc::SmartArtSpec spec_of(L layout, std::initializer_list<int> levels,
                          doc::SmartArtColors colors = doc::SmartArtColors::Accent1) {
    doc::SmartArtSpec s;
    s.layout = layout;
    s.colors = colors;
    // The size is read before the item is added, so each text carries its own index: item 3 is
    // "T3". Tests can thus tell from a shape's lines which item it shows.
    for (int l : levels) s.items.push_back({fmt::format("T{}", s.items.size()), static_cast<uint8_t>(l), {}});
    return s;
}

// Gives n items that are all at level 0, so that each is a root of its own and no node has child
// lines.
doc::SmartArtSpec roots(L layout, size_t n, doc::SmartArtColors colors = doc::SmartArtColors::Accent1) {
    doc::SmartArtSpec s = spec_of(layout, {}, colors);
    for (size_t i = 0; i < n; ++i) s.items.push_back({fmt::format("T{}", i), 0, {}});
    return s;
}

// Keeps the list order, which is also the painting order, so comparing the result checks how many
// shapes there are, their kinds and what lies on top of what.
std::vector<std::string> presets(const Shapes& shapes) {
    std::vector<std::string> out;
    for (const auto& s : shapes) out.push_back(s.preset);
    return out;
}

size_t count_with_lines(const Shapes& shapes) {
    return static_cast<size_t>(std::ranges::count_if(shapes, [](const auto& s) { return !s.lines.empty(); }));
}

// The tolerance of 0.001 absorbs float rounding. The label only names the box in a failure
// message, since the failing line would otherwise be the same for all callers.
void expect_box(const SmartArtShape& s, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(s.x, x, 1e-3) << what;
    EXPECT_NEAR(s.y, y, 1e-3) << what;
    EXPECT_NEAR(s.width, w, 1e-3) << what;
    EXPECT_NEAR(s.height, h, 1e-3) << what;
}

// ---- Shared rules ------------------------------------------------------

TEST(SmartArtLayoutRules, NodeLinesWithDescendants) {
    const doc::SmartArtSpec spec = spec_of(L::BasicList, {0, 1, 1});
    // One root gives one shape, and its descendants become bulleted lines inside it. The flag in
    // each line tells a child line (true) from the node's own text (false).
    const Shapes shapes = layout_smartart_nodes(spec, 400, 300);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].preset, "rect");
    EXPECT_EQ(shapes[0].item, 0u);
    EXPECT_EQ(shapes[0].lines, (std::vector<SmartArtTextLine>{{"T0", false}, {"\u2022 T1", true}, {"\u2022 T2", true}}));
    // A grandchild is listed like a child; an index past the end gives one empty line.
    const doc::SmartArtSpec deep = spec_of(L::BasicList, {0, 1, 2, 0});
    // The block of item 0 runs up to the next root, item 3, so it has the lines T0, T1 and T2.
    // Without descendants only T0 is left.
    EXPECT_EQ(smartart_node_lines(deep.items, 0, true).size(), 3u);
    EXPECT_EQ(smartart_node_lines(deep.items, 0, false).size(), 1u);
    EXPECT_EQ(smartart_node_lines(deep.items, 9, true), (std::vector<SmartArtTextLine>{{"", false}}));
    EXPECT_EQ(smartart_roots(deep.items), (std::vector<size_t>{0, 3}));
}

TEST(SmartArtLayoutRules, Accents) {
    // Twelve nodes are enough to go round the six accents twice. Node i gets accent i % 6 + 1, so
    // node 4 and node 10 both have 5 and node 6 starts again at 1.
    const Shapes colourful = layout_smartart_nodes(roots(L::BasicList, 12, doc::SmartArtColors::Colorful), 600, 400);
    ASSERT_EQ(colourful.size(), 12u);
    EXPECT_EQ(colourful[4].fill.accent, 5u);
    EXPECT_EQ(colourful[10].fill.accent, 5u);
    EXPECT_EQ(colourful[6].fill.accent, 1u);
    // A single-accent scheme ignores the position: all twelve nodes must have the same accent 3.
    for (const auto& s : layout_smartart_nodes(roots(L::BasicList, 12, doc::SmartArtColors::Accent3), 600, 400))
        EXPECT_EQ(s.fill, (Ref{Ref::Accent, 0, 3}));
    EXPECT_EQ(smartart_accent(doc::SmartArtColors::Accent6, 4), 6u);
    EXPECT_EQ(smartart_accent(doc::SmartArtColors::Colorful, 6), 1u);
}

TEST(SmartArtLayoutRules, TextOverlays) {
    // Shape 0 has text, geometry and a rotation, shape 1 has nothing, and shape 2 has text with
    // both style flags set. The four text box values differ from each other so that a mix-up of
    // fields would show.
    Shapes shapes(3);
    shapes[0].preset = "triangle";
    shapes[0].lines = {{"a", false}};
    shapes[0].item = 0;
    shapes[0].rotation = 180;
    shapes[0].text_x = 1, shapes[0].text_y = 2, shapes[0].text_width = 3, shapes[0].text_height = 4;
    shapes[2].lines = {{"c", false}, {"\u2022 d", true}};
    shapes[2].item = 2;
    shapes[2].dark_text = true;
    shapes[2].transition = true;
    // The pass empties the lines of its source shapes, so the expected texts have to be copied
    // first.
    const Shapes before = shapes;
    add_text_overlays(shapes);
    // Two of the three shapes have text, so two overlays are appended in source order: index 3
    // belongs to shape 0 and index 4 to shape 2. Shape 1 stays equal to its copy and gets no
    // overlay.
    ASSERT_EQ(shapes.size(), 5u);
    EXPECT_TRUE(shapes[0].lines.empty());
    EXPECT_TRUE(shapes[2].lines.empty());
    EXPECT_EQ(shapes[0].item, 0u);  // the source keeps its item and geometry
    EXPECT_EQ(shapes[0].rotation, 180);
    EXPECT_EQ(shapes[0].preset, "triangle");
    EXPECT_EQ(shapes[1], before[1]);
    // The reference is taken after the pass because appending to a vector may move its elements.
    const SmartArtShape& a = shapes[3];
    EXPECT_EQ(a.preset, "rect");
    EXPECT_EQ(a.lines, before[0].lines);
    EXPECT_EQ(a.item, 0u);
    expect_box(a, 1, 2, 3, 4, "overlay box");
    EXPECT_EQ(a.text_x, 1);
    EXPECT_EQ(a.text_height, 4);
    // The source is turned by 180 degrees, but its overlay is not, which keeps the text upright.
    EXPECT_EQ(a.rotation, 0);
    EXPECT_EQ(a.line_width, 0);
    EXPECT_EQ(a.fill.kind, Ref::NoColor);
    EXPECT_EQ(a.line.kind, Ref::NoColor);
    EXPECT_FALSE(a.alpha);
    EXPECT_FALSE(a.adjust);
    EXPECT_EQ(shapes[4].lines, before[2].lines);
    EXPECT_TRUE(shapes[4].dark_text);
    EXPECT_TRUE(shapes[4].transition);
}

// The overlay pass runs once, for six layouts: with three roots each of
// them ends with one transparent text rectangle per text shape.
TEST(SmartArtLayoutRules, OverlayLayouts) {
    const struct {
        L layout;
        size_t shapes;
    } cases[] = {
        {L::Pyramid, 6}, {L::Target, 6}, {L::CycleMatrix, 6}, {L::InvertedPyramid, 6}, {L::SegmentedPyramid, 6},
        {L::PyramidList, 6},
    };
    for (const auto& c : cases) {
        const Shapes shapes = layout_smartart_nodes(roots(c.layout, 3), 300, 200);
        ASSERT_EQ(shapes.size(), c.shapes) << doc::enum_name(c.layout);
        // Shapes 0 to 2 are the emptied sources and shape i + 3 is the overlay of shape i. The
        // shared item index is what links the two.
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(shapes[i].lines.empty()) << doc::enum_name(c.layout);
            const SmartArtShape& o = shapes[i + 3];
            EXPECT_EQ(o.preset, "rect");
            EXPECT_EQ(o.item, shapes[i].item);
            EXPECT_EQ(o.lines.size(), 1u);
            EXPECT_EQ(o.fill.kind, Ref::NoColor);
            EXPECT_EQ(o.rotation, 0);
        }
    }
    // Every other layout keeps its text in its shapes.
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        // Three roots and one child, so that layouts with child lines and layouts that place all
        // items both have something to show.
        const Shapes shapes = layout_smartart_nodes(spec_of(row.layout, {0, 1, 0, 0}), 300, 200);
        const bool overlays = std::ranges::any_of(cases, [&](const auto& c) { return c.layout == row.layout; });
        const size_t texts = count_with_lines(shapes);
        // An overlay is recognised by all four marks together. The fill alone would not do: an
        // InterlockingRings ring also has no fill colour, but it is drawn with a line width of 3.
        const size_t transparent_rects = static_cast<size_t>(std::ranges::count_if(shapes, [](const auto& s) {
            return !s.lines.empty() && s.preset == "rect" && s.fill.kind == Ref::NoColor && s.line_width == 0;
        }));
        // In an overlay layout the two counts must agree, which means that no text is left in a
        // source shape. In the other layouts no text may sit in such a rectangle.
        if (overlays)
            EXPECT_EQ(transparent_rects, texts) << row.catalogue_id;
        else
            EXPECT_EQ(transparent_rects, 0u) << row.catalogue_id;
    }
}

// ---- Entry --------------------------------------------------------------

TEST(SmartArtLayoutEntry, Frames) {
    const doc::SmartArtSpec spec = roots(L::BasicList, 2);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A side that is not finite or is below 1 gives no shapes at all, while a side of exactly 1 is
    // accepted and still yields both nodes.
    EXPECT_TRUE(layout_smartart_nodes(spec, 0, 100).empty());
    EXPECT_TRUE(layout_smartart_nodes(spec, 0.5f, 100).empty());
    EXPECT_TRUE(layout_smartart_nodes(spec, 100, 0.5f).empty());
    EXPECT_TRUE(layout_smartart_nodes(spec, nan, 100).empty());
    EXPECT_TRUE(layout_smartart_nodes(spec, inf, 100).empty());
    EXPECT_TRUE(layout_smartart_nodes(spec, 100, -inf).empty());
    // Sides are capped at 20000 before the placement, so the larger frame must give identical
    // shapes, not merely similar ones.
    EXPECT_EQ(layout_smartart_nodes(spec, 30000, 30000), layout_smartart_nodes(spec, 20000, 20000));
    EXPECT_EQ(layout_smartart_nodes(spec, 1, 1).size(), 2u);
    // With no items even the layouts that draw decorations, such as the axis of a timeline, must
    // return nothing.
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue())
        EXPECT_TRUE(layout_smartart_nodes(spec_of(row.layout, {}), 300, 200).empty()) << row.catalogue_id;
}

// Items that are all below level 0 (never after sanitising): the placements
// by roots show no item, the others are unchanged.
TEST(SmartArtLayoutEntry, NoRoots) {
    const doc::SmartArtSpec base = spec_of(L::BasicList, {1, 2, 1});
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        doc::SmartArtSpec spec = base;
        spec.layout = row.layout;
        const Shapes shapes = layout_smartart_nodes(spec, 300, 200);
        // Counts the shapes tied to an item, which leaves out connectors and decorations but
        // includes text overlays.
        const size_t items = static_cast<size_t>(std::ranges::count_if(shapes, [](const auto& s) { return s.item.has_value(); }));
        switch (row.layout) {
            case L::Hierarchy: case L::HorizontalHierarchy: case L::OrganizationChart: case L::TableHierarchy:
            case L::LabeledHierarchy: case L::CircleHierarchy:
            case L::Target: case L::Balance: case L::Equation: case L::InterlockingRings:
                // These layouts place every item whatever its level, so the three items give three
                // shapes. Target has six because each of its three rings has an overlay with the
                // same item.
                EXPECT_EQ(items, row.layout == L::Target ? 6u : 3u) << row.catalogue_id;
                break;
            case L::Radial: case L::ConvergingRadial: case L::DivergingRadial: case L::RadialList:
                EXPECT_EQ(items, 3u) << row.catalogue_id;  // item 0 in the centre, 1 and 2 around it
                break;
            case L::Timeline:
                // The axis is drawn for any diagram that has items; the drop lines, dots and boxes
                // belong to roots, and there are none here.
                ASSERT_EQ(shapes.size(), 1u);
                EXPECT_EQ(shapes[0].preset, "line");
                break;
            case L::TitledMatrix:
                // Only the title bar remains, which is drawn once for the whole matrix and has no
                // item even when roots exist.
                ASSERT_EQ(shapes.size(), 1u);
                EXPECT_EQ(shapes[0].preset, "roundRect");
                EXPECT_FALSE(shapes[0].item);
                break;
            default:
                EXPECT_TRUE(shapes.empty()) << row.catalogue_id;
        }
    }
}

// ---- Grids, lists and processes ----------------------------------------

TEST(SmartArtPlacementRows, BasicListOneRow) {
    // Nodes are 135 wide with gaps of a tenth of that, 13.5, so the pitch is 148.5. The row takes
    // 4 x 135 + 3 x 13.5 = 580.5, and half of the remaining 19.5 is the left margin of 9.75.
    const Shapes s = layout_smartart_nodes(roots(L::BasicList, 4), 600, 200);
    ASSERT_EQ(s.size(), 4u);
    for (size_t j = 0; j < 4; ++j) {
        expect_box(s[j], 9.75f + static_cast<float>(j) * 148.5f, 55, 135, 90, "node");
        EXPECT_EQ(s[j].item, j);
        // The text box is inset by 0.06 of the node width on both sides: 8.1, which leaves 135 -
        // 16.2 = 118.8.
        EXPECT_NEAR(s[j].text_x, s[j].x + 8.1f, 1e-3);
        EXPECT_NEAR(s[j].text_width, 118.8f, 1e-3);
        EXPECT_EQ(s[j].line, (Ref{Ref::Light, 0, 1}));
        EXPECT_EQ(s[j].line_width, 1);
    }
}

TEST(SmartArtPlacementRows, BasicListShortLastRowCentred) {
    // Five nodes fall into rows of three and two. Two rows of 60 with a gap of 6 take 126, so the
    // first starts at (200 - 126) / 2 = 37. The last row is 2 x 90 + 9 = 189 wide and is centred
    // by itself at 55.5.
    const Shapes s = layout_smartart_nodes(roots(L::BasicList, 5), 300, 200);
    ASSERT_EQ(s.size(), 5u);
    expect_box(s[0], 6, 37, 90, 60, "first row");
    expect_box(s[2], 204, 37, 90, 60, "first row, third");
    expect_box(s[3], 55.5f, 103, 90, 60, "last row");
    expect_box(s[4], 154.5f, 103, 90, 60, "last row, second");
}

TEST(SmartArtPlacementRows, Matrix) {
    const Shapes s = layout_smartart_nodes(roots(L::Matrix, 5), 300, 100);
    ASSERT_EQ(s.size(), 5u);
    // 3 x 2 cells of min(100, 50) = 50.
    expect_box(s[0], 75 + 1, 1, 48, 48, "first");
    expect_box(s[4], 50 + 75 + 1, 51, 48, 48, "fifth");
    EXPECT_EQ(s[0].preset, "roundRect");
    EXPECT_NEAR(s[0].text_x, 76 + 4.8f, 1e-4);
    EXPECT_NEAR(s[0].text_width, 38.4f, 1e-4);

    // The title comes first, so the four nodes are shapes 1 to 4. It takes 12 of the height and
    // the cells start at 17, which leaves 83 for two rows of 41.5.
    const Shapes titled = layout_smartart_nodes(roots(L::TitledMatrix, 4), 200, 100);
    ASSERT_EQ(titled.size(), 5u);
    expect_box(titled[0], 16, 0, 168, 12, "title");
    EXPECT_FALSE(titled[0].item);
    EXPECT_NEAR(titled[0].text_x, 16 + 10.08f, 1e-4);
    EXPECT_NEAR(titled[1].y, 17 + (83 - 83) * 0.5f + 0.83f, 1e-3);  // cell 41.5 in a 200 x 83 frame
    const Shapes grid = layout_smartart_nodes(roots(L::GridMatrix, 2, doc::SmartArtColors::Colorful), 200, 100);
    EXPECT_EQ(grid[1].preset, "rect");
    EXPECT_EQ(grid[1].fill, (Ref{Ref::AccentTint, 25000, 2}));
    EXPECT_EQ(grid[1].line, (Ref{Ref::Accent, 0, 2}));
    EXPECT_TRUE(grid[1].dark_text);
    // The single root gives a chevron and its overlay. The node starts at 2 and is 96 wide, and
    // its text begins 0.52 of the way in, at 51.92; the overlay takes over that text box as its
    // own box.
    const Shapes cyc = layout_smartart_nodes(roots(L::CycleMatrix, 1), 100, 100);
    ASSERT_EQ(cyc.size(), 2u);
    EXPECT_EQ(cyc[0].preset, "chevron");
    EXPECT_NEAR(cyc[0].text_x, 2 + 0.52f * 96, 1e-3);
    EXPECT_NEAR(cyc[1].x, 2 + 0.52f * 96, 1e-3);
}

TEST(SmartArtPlacementRows, Process) {
    // A lone node fills the whole width and 0.9 of the height, and there is no arrow because there
    // is no next node.
    const Shapes one = layout_smartart_nodes(roots(L::Process, 1), 200, 100);
    ASSERT_EQ(one.size(), 1u);
    expect_box(one[0], 0, 5, 200, 90, "single node");
    EXPECT_EQ(one[0].preset, "roundRect");

    // The divisor 3.9 is three nodes plus two gaps of 0.45 node widths. Arrows come before the
    // nodes, so nodes 0 to 2 are at indices 2 to 4.
    const Shapes three = layout_smartart_nodes(roots(L::Process, 3), 390, 100);
    ASSERT_EQ(presets(three), (std::vector<std::string>{"rightArrow", "rightArrow", "roundRect", "roundRect", "roundRect"}));
    // w = 390 / 3.9 = 100, g = 45, p = 145, h = 60.
    expect_box(three[2], 0, 20, 100, 60, "node 0");
    expect_box(three[4], 290, 20, 100, 60, "node 2");
    // aL = 27.9, aT = min(31.5, 21) = 21.
    expect_box(three[0], 145 - 45 + 8.55f, 39.5f, 27.9f, 21, "arrow 0");
    EXPECT_EQ(three[0].fill, (Ref{Ref::AccentTint, 60000, 1}));
    EXPECT_EQ(three[0].line.kind, Ref::NoColor);
    EXPECT_FALSE(three[0].item);
}

TEST(SmartArtPlacementRows, Lists) {
    const Shapes numbered = layout_smartart_nodes(roots(L::NumberedList, 3), 300, 300);
    // Each root gives a dot followed by its main shape, so root i has indices 2i and 2i + 1. The
    // dot of root 2 is therefore at 4 and its main shape at 5.
    ASSERT_EQ(presets(numbered), (std::vector<std::string>{"ellipse", "rect", "ellipse", "rect", "ellipse", "rect"}));
    const SmartArtShape& dot = numbered[4];
    // The dot shows the position counted from 1, while its item stays the index counted from 0.
    EXPECT_EQ(dot.lines, (std::vector<SmartArtTextLine>{{"3", false}}));
    EXPECT_TRUE(dot.transition);
    EXPECT_EQ(dot.item, 2u);
    const SmartArtShape& main = numbered[5];
    EXPECT_EQ(main.line.kind, Ref::NoColor);
    EXPECT_TRUE(main.dark_text);
    EXPECT_EQ(main.fill, (Ref{Ref::AccentTint, 18000, 1}));
    // Three rows of 100; the main shape fills 0.9 of its row, so the third starts at 200 + 5 and
    // is 90 high. The dot is centred on it.
    expect_box(main, 60, 205, 228, 90, "main shape");
    expect_box(dot, 9, 205 + (90 - 39) * 0.5f, 39, 39, "dot");  // min(39, 68)

    const Shapes bullets = layout_smartart_nodes(roots(L::BulletList, 1), 300, 300);
    ASSERT_EQ(bullets.size(), 2u);
    // A bullet has neither a number nor the transition flag, which is what sets it apart from the
    // numbered dot.
    EXPECT_TRUE(bullets[0].lines.empty());
    EXPECT_FALSE(bullets[0].transition);

    const Shapes grouped = layout_smartart_nodes(spec_of(L::GroupedList, {0, 0, 1}), 300, 300);
    ASSERT_EQ(grouped.size(), 2u);
    // In this layout the root's own text carries the child flag too, unlike the lines of a
    // BasicList node.
    EXPECT_EQ(grouped[0].lines, (std::vector<SmartArtTextLine>{{"T0", true}}));
    EXPECT_EQ(grouped[1].lines, (std::vector<SmartArtTextLine>{{"T1", true}, {"\u2022 T2", true}}));
    EXPECT_EQ(grouped[0].preset, "round2SameRect");

    // Two columns of 100, each inset by 4, so the second column starts at 104 and is 92 wide.
    const Shapes horizontal = layout_smartart_nodes(roots(L::HorizontalList, 2), 200, 100);
    expect_box(horizontal[1], 104, 20, 92, 60, "column");
    const Shapes alternating = layout_smartart_nodes(roots(L::AlternatingList, 2), 100, 100);
    // Both rows have the same width of 0.78 x 92 = 71.76; odd rows are moved right by 20, which
    // still ends them inside the frame at 95.76.
    expect_box(alternating[0], 4, 2.5f, 71.76f, 45, "even row");
    expect_box(alternating[1], 24, 52.5f, 71.76f, 45, "odd row");
    const Shapes accent = layout_smartart_nodes(roots(L::AccentList, 1), 100, 100);
    ASSERT_EQ(presets(accent), (std::vector<std::string>{"rect", "roundRect"}));
    // The bar comes before its body and has no item, so only the body stands for the root.
    expect_box(accent[0], 4, 5, 2.5f, 90, "bar");
    EXPECT_FALSE(accent[0].item);
    const Shapes hexagons = layout_smartart_nodes(roots(L::HexagonList, 1), 100, 100);
    expect_box(hexagons[0], 14, 5, 72, 90, "hexagon");
    // The text starts 0.18 of the width in, at 26.96, clear of the slanted side.
    EXPECT_NEAR(hexagons[0].text_x, 14 + 0.18f * 72, 1e-4);
}

TEST(SmartArtPlacementRows, ProcessFamily) {
    // Connectors have no item, so filtering on it yields the nodes in item order. The pointers
    // stay valid because the shape list is const and outlives them.
    const Shapes bending = layout_smartart_nodes(roots(L::BendingProcess, 5), 300, 200);
    std::vector<const SmartArtShape*> nodes;
    for (const auto& s : bending)
        if (s.item) nodes.push_back(&s);
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(bending.size(), 9u);  // four connectors first
    EXPECT_EQ(bending[0].preset, "line");
    // Node 3 sits below node 2 and node 4 below node 1, so each step goes to a neighbouring place
    // and no connector has to cross the whole frame.
    EXPECT_NEAR(nodes[3]->x, nodes[2]->x, 1e-4);  // row 1 runs right to left
    EXPECT_GT(nodes[3]->y, nodes[2]->y);
    EXPECT_NEAR(nodes[4]->x, nodes[1]->x, 1e-4);
    EXPECT_NEAR(nodes[0]->width, 72, 1e-4);  // 0.72 x 300 / 3

    const Shapes timeline = layout_smartart_nodes(roots(L::Timeline, 3), 300, 100);
    // After the axis each node adds a drop line, a dot and a box, so node i has them at 1 + 3i, 2
    // + 3i and 3 + 3i. For node 1 these are 4, 5 and 6.
    ASSERT_EQ(presets(timeline), (std::vector<std::string>{"line", "line", "ellipse", "roundRect", "line", "ellipse",
                                                           "roundRect", "line", "ellipse", "roundRect"}));
    expect_box(timeline[0], 0, 50, 300, 0, "axis");
    // Node 1 sits low (r = 64), its drop line runs up from its centre to the axis.
    expect_box(timeline[6], 100 + 8, 64, 84, 28, "node 1");
    // The low box is 28 high from 64, so its centre is at 78 and the line spans 50 to 78. The box
    // is listed after the line and covers its lower end.
    expect_box(timeline[4], 150, 50, 0, 28, "drop line 1");
    expect_box(timeline[5], 146, 46, 8, 8, "dot 1");  // t = min(4, 10.92)

    const Shapes up = layout_smartart_nodes(roots(L::StepUpProcess, 1), 100, 100);
    ASSERT_EQ(up.size(), 1u);
    // With a single step the node takes the lowest place of the staircase, the same 66 that the
    // last node of a descending one has below.
    EXPECT_NEAR(up[0].y, 66, 1e-4);
    const Shapes steps = layout_smartart_nodes(roots(L::StepDownProcess, 2), 100, 100);
    // Index 0 is the connector, so the two nodes are shapes 1 and 2, and going down means that y
    // grows from 6 to 66.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_NEAR(steps[1].y, 6, 1e-4);
    EXPECT_NEAR(steps[2].y, 66, 1e-4);
    EXPECT_FALSE(steps[0].flip);  // down to the right
    const Shapes rising = layout_smartart_nodes(roots(L::StepUpProcess, 2), 100, 100);
    // A line is stored as a box with a positive width and height, which cannot say which diagonal
    // is meant; the flip flag does.
    EXPECT_TRUE(rising[0].flip);  // bottom left to top right

    const Shapes vertical = layout_smartart_nodes(roots(L::VerticalProcess, 2), 100, 100);
    // Two rows of 50: the second box starts 6.5 into its row and is 37 high, 0.74 of the row, so
    // the same 6.5 is left below it.
    expect_box(vertical[2], 20, 56.5f, 60, 37, "second of a column");
    const Shapes chevrons = layout_smartart_nodes(roots(L::ChevronProcess, 1), 100, 100);
    EXPECT_EQ(chevrons[0].preset, "chevron");
    // The node starts at 8 and is 84 wide; the text begins 0.18 of that further in, at 23.12.
    EXPECT_NEAR(chevrons[0].text_x, 8 + 0.18f * 84, 1e-4);
    const Shapes arrows = layout_smartart_nodes(roots(L::ArrowProcess, 1), 100, 100);
    EXPECT_EQ(arrows[0].preset, "rightArrow");
    EXPECT_NEAR(arrows[0].text_width, 84 - 7, 1e-4);
    const Shapes detailed = layout_smartart_nodes(roots(L::DetailedProcess, 1), 100, 100);
    EXPECT_EQ(detailed[0].fill, (Ref{Ref::AccentTint, 20000, 1}));
    EXPECT_EQ(detailed[0].line, (Ref{Ref::Accent, 0, 1}));
    EXPECT_TRUE(detailed[0].dark_text);
    const Shapes alternating = layout_smartart_nodes(roots(L::AlternatingProcess, 3), 300, 100);
    // Two connectors come first, so nodes 0, 1 and 2 are shapes 2, 3 and 4. Even nodes sit high
    // and odd ones low.
    EXPECT_NEAR(alternating[2].y, 8, 1e-4);
    EXPECT_NEAR(alternating[3].y, 64, 1e-4);
    EXPECT_NEAR(alternating[4].y, 8, 1e-4);
    // Connectors are inserted at the front: the last one comes first.
    EXPECT_EQ(alternating[0].line.accent, 1u);
    // Columns are 100 wide, so the connector between nodes 1 and 2 starts at the centre of column
    // 1, at 150.
    EXPECT_NEAR(alternating[0].x, 150, 1e-4);
}

// ---- Circular and relationship layouts ----------------------------------

TEST(SmartArtPlacementRound, Cycle) {
    // A single node is a circle of half the shorter side, 50, centred in the frame without any
    // arrow.
    const Shapes one = layout_smartart_nodes(roots(L::Cycle, 1), 200, 100);
    ASSERT_EQ(one.size(), 1u);
    expect_box(one[0], 75, 25, 50, 50, "single");
    EXPECT_EQ(one[0].preset, "ellipse");

    const Shapes two = layout_smartart_nodes(roots(L::Cycle, 2), 100, 100);
    ASSERT_EQ(presets(two), (std::vector<std::string>{"rightArrow", "rightArrow", "ellipse", "ellipse"}));
    // Nodes of 32 sit on an orbit of radius 34 around (50, 50). Their centres are at y 16 and 84,
    // so the circles just touch the top and bottom of the frame.
    expect_box(two[2], 34, 0, 32, 32, "top node");
    expect_box(two[3], 34, 68, 32, 32, "bottom node");
    EXPECT_NEAR(two[0].width, 21.6f, 1e-4);
    EXPECT_NEAR(two[0].height, 8, 1e-4);
    // The arrows lie midway between the nodes on the same orbit, with centres at x 84 and 16.
    // Going clockwise, the right one points down, which is a rotation of 90 degrees, and the left
    // one up, 270.
    EXPECT_NEAR(two[0].x, 84 - 10.8f, 1e-3);  // at the right
    EXPECT_NEAR(two[1].x, 16 - 10.8f, 1e-3);  // at the left
    EXPECT_FLOAT_EQ(two[0].rotation, 90);
    EXPECT_FLOAT_EQ(two[1].rotation, 270);
    EXPECT_NEAR(two[2].text_x, 34 + 4.8f, 1e-4);

    // In a frame this small the arrows are left out, but both nodes must remain.
    const Shapes tiny = layout_smartart_nodes(roots(L::Cycle, 2), 5, 5);
    EXPECT_EQ(presets(tiny), (std::vector<std::string>{"ellipse", "ellipse"}));

    const Shapes segmented = layout_smartart_nodes(roots(L::SegmentedCycle, 2), 100, 100);
    EXPECT_EQ(segmented[0].fill.kind, Ref::NoColor);
    EXPECT_EQ(segmented[0].line, (Ref{Ref::Accent, 0, 1}));
    EXPECT_EQ(segmented[2].preset, "hexagon");
    const Shapes spokes = layout_smartart_nodes(roots(L::RadialCycle, 2), 100, 100);
    ASSERT_EQ(presets(spokes),
              (std::vector<std::string>{"line", "line", "rightArrow", "rightArrow", "roundRect", "roundRect"}));
    // Spokes are inserted at the front, so the one for node 1 precedes the one for node 0. Both
    // run between the centre at 50 and a node centre, 34 away.
    expect_box(spokes[0], 50, 50, 0, 34, "spoke to the last node, first");
    expect_box(spokes[1], 50, 16, 0, 34, "spoke to the first node");
    EXPECT_EQ(spokes[4].fill, (Ref{Ref::AccentTint, 45000, 1}));
    const Shapes text = layout_smartart_nodes(roots(L::TextCycle, 2), 100, 100);
    // The text nodes have neither a fill colour nor light text; the colour is in the arrows, which
    // come first.
    EXPECT_EQ(text[2].fill.kind, Ref::NoColor);
    EXPECT_TRUE(text[2].dark_text);
    EXPECT_EQ(text[0].fill.kind, Ref::AccentTint);
    const Shapes gears = layout_smartart_nodes(roots(L::GearCycle, 1), 100, 100);
    EXPECT_EQ(gears[0].preset, "gear6");
    const Shapes continuous = layout_smartart_nodes(roots(L::ContinuousCycle, 1), 100, 100);
    EXPECT_EQ(continuous[0].line.kind, Ref::NoColor);
}

TEST(SmartArtPlacementRound, Radial) {
    // Item 0 is the centre, and items 1 and 3 are its satellites. Item 2 hangs below item 1 and
    // has no circle of its own, so it becomes a bulleted line in that satellite.
    const Shapes tree = layout_smartart_nodes(spec_of(L::Radial, {0, 1, 2, 1}), 100, 100);
    ASSERT_EQ(presets(tree), (std::vector<std::string>{"line", "line", "ellipse", "ellipse", "ellipse"}));
    EXPECT_EQ(tree[2].item, 0u);
    // The centre lists only its own text, because its children already have their own shapes.
    EXPECT_EQ(tree[2].lines, (std::vector<SmartArtTextLine>{{"T0", false}}));
    EXPECT_EQ(tree[3].item, 1u);
    EXPECT_EQ(tree[3].lines, (std::vector<SmartArtTextLine>{{"T1", false}, {"\u2022 T2", true}}));
    EXPECT_EQ(tree[4].item, 3u);
    // Two satellites: D = 24, R = 38, K = min(36, (26 - 3) x 2) = 36.
    expect_box(tree[2], 32, 32, 36, 36, "centre");
    expect_box(tree[3], 38, 0, 24, 24, "satellite at the top");
    expect_box(tree[4], 38, 76, 24, 24, "satellite at the bottom");
    expect_box(tree[0], 50, 12, 0, 38, "connector up");

    // Without children the remaining roots take the satellite places, so a flat list still gives a
    // full picture.
    const Shapes flat = layout_smartart_nodes(spec_of(L::Radial, {0, 0, 0}), 100, 100);
    EXPECT_EQ(flat[3].item, 1u);
    EXPECT_EQ(flat[4].item, 2u);

    const Shapes alone = layout_smartart_nodes(spec_of(L::Radial, {0}), 100, 60);
    ASSERT_EQ(alone.size(), 1u);
    // With no satellites the centre is a circle of half the shorter side, 30, placed at ((100 -
    // 30) / 2, (60 - 30) / 2).
    expect_box(alone[0], 35, 15, 30, 30, "centre alone");
    EXPECT_EQ(alone[0].lines, (std::vector<SmartArtTextLine>{{"T0", false}}));

    // Both layouts get the same items and differ in the arrow direction. Rotation is clockwise
    // with y growing downward, so 90 turns a right arrow down and 270 turns it up.
    const Shapes in = layout_smartart_nodes(spec_of(L::ConvergingRadial, {0, 1, 1}), 100, 100);
    const Shapes out = layout_smartart_nodes(spec_of(L::DivergingRadial, {0, 1, 1}), 100, 100);
    ASSERT_EQ(in[0].preset, "rightArrow");
    // The arrow to the top satellite: pointing down at the centre, or up.
    EXPECT_NEAR(in[0].rotation, 90, 1e-3);
    EXPECT_NEAR(out[0].rotation, 270, 1e-3);
    EXPECT_NEAR(in[0].height, 1.6f, 1e-4);
    EXPECT_NEAR(in[0].width, 38, 1e-3);
    EXPECT_EQ(in[0].fill, (Ref{Ref::Accent, 0, 1}));
    EXPECT_EQ(in[0].line_width, 1.5f);
    const Shapes listed = layout_smartart_nodes(spec_of(L::RadialList, {0, 1}), 100, 100);
    EXPECT_EQ(presets(listed), (std::vector<std::string>{"line", "roundRect", "roundRect"}));
}

TEST(SmartArtPlacementRound, Venn) {
    const Shapes two = layout_smartart_nodes(roots(L::Venn, 2), 200, 100);
    // The translucent discs come first, then their outlines, then the labels, so no disc covers an
    // outline or a text.
    ASSERT_EQ(presets(two), (std::vector<std::string>{"ellipse", "ellipse", "ellipse", "ellipse", "rect", "rect"}));
    // k = 0.75, r = 100 / 3.5, the first circle at the left.
    const float r = 100.0f / 3.5f;
    // Centres lie 0.75 r on either side of the middle, so the pair is 1.5 r + 2 r = 3.5 r wide,
    // which is exactly the 100 used for r.
    EXPECT_NEAR(two[0].x + r, 100 - 0.75f * r, 1e-3);
    EXPECT_NEAR(two[1].x + r, 100 + 0.75f * r, 1e-3);
    EXPECT_EQ(two[0].alpha, 60000u);
    EXPECT_EQ(two[0].fill, (Ref{Ref::AccentTint, 40000, 1}));
    EXPECT_EQ(two[2].fill.kind, Ref::NoColor);
    EXPECT_EQ(two[2].line_width, 1.5f);
    // Labels pushed outward horizontally.
    EXPECT_NEAR(two[4].x + two[4].width * 0.5f, 100 - 1.1f * r, 1e-3);
    // The label centres are at 1.1 r, farther out than the circle centres at 0.75 r, which keeps
    // the texts away from the overlap.
    EXPECT_NEAR(two[5].x + two[5].width * 0.5f, 100 + 1.1f * r, 1e-3);
    EXPECT_NEAR(two[4].y + two[4].height * 0.5f, 50, 1e-3);
    EXPECT_EQ(two[5].item, 1u);
    EXPECT_TRUE(two[5].dark_text);
    EXPECT_FALSE(two[0].item);
}

TEST(SmartArtPlacementRound, Relationships) {
    // Item 1 is at level 1 but is still an operand with its own box and a single line. Three
    // operands need two operators, and the last of these is the equals sign.
    const Shapes eq = layout_smartart_nodes(spec_of(L::Equation, {0, 1, 0}), 300, 100);
    ASSERT_EQ(presets(eq), (std::vector<std::string>{"roundRect", "mathPlus", "roundRect", "mathEqual", "roundRect"}));
    expect_box(eq[1], 91, 41, 18, 18, "plus");
    EXPECT_EQ(eq[2].item, 1u);
    EXPECT_EQ(eq[2].lines.size(), 1u);

    const Shapes target = layout_smartart_nodes(spec_of(L::Target, {0, 1, 0, 0}), 100, 100);
    // Four rings, whatever the item's level, and one overlay for each. The widths fall by 100 / 4
    // per ring: 100, 75, 50, 25.
    ASSERT_EQ(target.size(), 8u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(target[i].width, 100 - 25 * static_cast<float>(i), 1e-4);
        EXPECT_TRUE(target[i].lines.empty());
        EXPECT_EQ(target[i + 4].preset, "rect");
    }
    EXPECT_NEAR(target[4].height, 8.5f, 1e-4);  // min(70, 34 / 4)

    const Shapes balance = layout_smartart_nodes(spec_of(L::Balance, {0, 0}), 100, 100);
    ASSERT_EQ(presets(balance), (std::vector<std::string>{"triangle", "line", "roundRect", "roundRect"}));
    // The beam lies at y 56 and the box ends at 18 + 32 = 50, so the box stands just above the
    // beam.
    expect_box(balance[1], 5, 56, 90, 0, "beam");
    expect_box(balance[2], 5.5f, 18, 39, 32, "left box");

    const Shapes rings = layout_smartart_nodes(spec_of(L::InterlockingRings, {0, 0, 0}), 250, 200);
    ASSERT_EQ(rings.size(), 3u);
    // Three rings of 100 fill the width of 250 when each starts 75 after the one before: 2 x 75 +
    // 100 = 250.
    expect_box(rings[2], 150, 50, 100, 100, "last ring");
    EXPECT_EQ(rings[0].line_width, 3);
    EXPECT_EQ(rings[0].fill.kind, Ref::NoColor);
}

// ---- Trees and pyramids -------------------------------------------------

TEST(SmartArtPlacementTree, Hierarchy) {
    const Shapes tree = layout_smartart_nodes(spec_of(L::Hierarchy, {0, 1, 1}), 200, 100);
    // Connectors come first: one stem from the root, one bar along the row border and one drop per
    // child, so the nodes start at index 4.
    ASSERT_EQ(presets(tree), (std::vector<std::string>{"line", "line", "line", "line", "roundRect", "roundRect",
                                                       "roundRect"}));
    // colW 100, rowH 50, nodeW min(55.8, 88), nodeH min(44.64, 31).
    expect_box(tree[4], 100 - 27.9f, 9.5f, 55.8f, 31, "root centred over both");
    expect_box(tree[5], 50 - 27.9f, 59.5f, 55.8f, 31, "first child");
    // The root ends at 9.5 + 31 = 40.5 and the row border is at 50, so the stem is 9.5 long. The
    // drops cover the same distance from the border to the children at 59.5.
    expect_box(tree[0], 100, 40.5f, 0, 9.5f, "stem");
    expect_box(tree[1], 50, 50, 100, 0, "bar");
    expect_box(tree[3], 150, 50, 0, 9.5f, "second drop");

    const Shapes single = layout_smartart_nodes(spec_of(L::Hierarchy, {0}), 100, 40);
    ASSERT_EQ(single.size(), 1u);
    // One leaf and one row: the node is 0.62 x 40 = 24.8 high and 1.8 times as wide, 44.64, which
    // stays below the limit of 88.
    expect_box(single[0], 50 - 0.5f * std::min(40 * 0.62f * 1.8f, 88.0f), 7.6f, std::min(40 * 0.62f * 1.8f, 88.0f),
               24.8f, "single node");

    const Shapes pair = layout_smartart_nodes(spec_of(L::Hierarchy, {0, 0}), 200, 100);
    // Two roots share no parent, so no line may join them.
    EXPECT_EQ(presets(pair), (std::vector<std::string>{"roundRect", "roundRect"}));
    EXPECT_LT(pair[0].x + pair[0].width, pair[1].x);

    const Shapes sideways = layout_smartart_nodes(spec_of(L::HorizontalHierarchy, {0, 1}), 200, 100);
    // A single child lies straight across from its parent, so a stem and a drop are enough and the
    // bar is left out.
    ASSERT_EQ(presets(sideways), (std::vector<std::string>{"line", "line", "roundRect", "roundRect"}));
    EXPECT_LT(sideways[2].x + sideways[2].width, sideways[3].x);  // parent left of the child
    EXPECT_NEAR(sideways[2].y, sideways[3].y, 1e-4);
    EXPECT_EQ(sideways[0].height, 0);  // connectors run horizontally
    EXPECT_EQ(sideways[1].height, 0);

    const Shapes org = layout_smartart_nodes(spec_of(L::OrganizationChart, {0, 1}), 200, 100);
    EXPECT_EQ(org[2].preset, "rect");
    EXPECT_EQ(org[2].fill.kind, Ref::Light);
    EXPECT_EQ(org[2].line, (Ref{Ref::Accent, 0, 1}));
    EXPECT_EQ(org[0].preset, "line");
    const Shapes labeled = layout_smartart_nodes(spec_of(L::LabeledHierarchy, {0}), 200, 100);
    EXPECT_EQ(labeled[0].line_width, 2);
    const Shapes circles = layout_smartart_nodes(spec_of(L::CircleHierarchy, {0}), 200, 100);
    EXPECT_EQ(circles[0].preset, "ellipse");
    const Shapes table = layout_smartart_nodes(spec_of(L::TableHierarchy, {0}), 200, 100);
    EXPECT_EQ(table[0].fill, (Ref{Ref::AccentTint, 25000, 1}));
}

TEST(SmartArtPlacementTree, Pyramid) {
    const Shapes p = layout_smartart_nodes(roots(L::Pyramid, 3), 300, 100);
    ASSERT_EQ(presets(p), (std::vector<std::string>{"triangle", "trapezoid", "trapezoid", "rect", "rect", "rect"}));
    // The base is 1.3 x 100 = 130 wide. Each of the three bands is a third of the height, and the
    // widths grow by 43.33 from one to the next.
    expect_box(p[0], 150 - 130.0f / 6, 0, 130.0f / 3, 100.0f / 3, "top");
    EXPECT_FALSE(p[0].adjust);
    // The sides move in by 21.67 over a band height of 33.33. That ratio is 0.65, stored in units
    // of 1 / 100000; the triangle on top needs no such value.
    EXPECT_EQ(p[1].adjust, 65000);
    expect_box(p[2], 85, 200.0f / 3, 130, 100.0f / 3, "base");
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(p[i].lines.empty());
        EXPECT_EQ(p[i + 3].item, i);
        EXPECT_EQ(p[i + 3].fill.kind, Ref::NoColor);
    }
    EXPECT_NEAR(p[4].width, 52, 1e-3);  // (43.33 + 86.67) / 2 x 0.8

    const Shapes inverted = layout_smartart_nodes(roots(L::InvertedPyramid, 3), 300, 100);
    ASSERT_EQ(inverted.size(), 6u);
    // Band 2 is at the bottom of a normal pyramid and is mirrored to the top here. The shape
    // itself is turned by 180 degrees so that its slanted sides match.
    EXPECT_NEAR(inverted[2].y, 0, 1e-4);  // the widest band on top
    EXPECT_NEAR(inverted[2].width, 130, 1e-4);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(inverted[i].rotation, 180);
        EXPECT_EQ(inverted[i + 3].rotation, 0);  // the texts stand upright
        EXPECT_EQ(inverted[i + 3].lines.size(), 1u);
    }
    // The text box is mirrored as well: it would start at 69.33 with a height of 28, so it now
    // starts at 100 - 69.33 - 28 = 2.67.
    EXPECT_NEAR(inverted[5].y, 100 - (200.0f / 3 + 0.08f * 100 / 3) - 0.84f * 100 / 3, 1e-3);

    const Shapes listed = layout_smartart_nodes(roots(L::PyramidList, 3), 400, 200);
    for (size_t i = 0; i < 3; ++i) {
        // The bands stay within 0.55 of the width, 220, and the texts start at 0.6, 240. The
        // overlays are thus beside the bands, not on top of them.
        EXPECT_LE(listed[i].x + listed[i].width, 220 + 1e-3);
        EXPECT_NEAR(listed[i + 3].x, 240, 1e-4);
        EXPECT_NEAR(listed[i + 3].width, 152, 1e-4);
        EXPECT_TRUE(listed[i + 3].dark_text);
        EXPECT_EQ(listed[i].fill, (Ref{Ref::AccentTint, 70000, 1}));
    }
    const Shapes segmented = layout_smartart_nodes(roots(L::SegmentedPyramid, 1), 100, 100);
    expect_box(segmented[0], 4, 4, 92, 92, "segment");
    EXPECT_EQ(segmented[0].line_width, 2);
}

// ---- Properties over random diagrams -------------------------------------

doc::SmartArtSpec random_spec(std::mt19937& rng, L layout) {
    // Covers from 0 to 100 items, levels from 0 to 9, empty texts and arbitrary format sizes.
    // Nothing forces the first item to be a root, so diagrams without any root can occur too.
    doc::SmartArtSpec s;
    s.layout = layout;
    s.colors = static_cast<doc::SmartArtColors>(rng() % 7);
    const size_t n = rng() % 101;
    for (size_t i = 0; i < n; ++i) {
        doc::SmartArtItem item;
        item.text = std::string(rng() % 12, static_cast<char>('a' + rng() % 26));
        item.level = static_cast<uint8_t>(rng() % 10);
        if (rng() % 2) item.format.size = static_cast<uint32_t>(rng());
        if (rng() % 3 == 0) item.format.bold = true;
        if (rng() % 3 == 0) item.format.fill = doc::Rgb{1, 2, 3};
        s.items.push_back(std::move(item));
    }
    return s;
}

float random_extent(std::mt19937& rng) {
    // Picks the logarithm evenly, so small frames are as well covered as large ones: about half of
    // the values are below 141, the square root of 20000.
    return std::exp(std::uniform_real_distribution<float>(0.0f, std::log(20000.0f))(rng));
}

TEST(SmartArtLayoutProperties, RandomDiagrams) {
    // The fixed seed makes the diagrams repeat from run to run, so a failure can be reproduced.
    std::mt19937 rng(20240611);
    size_t diagrams = 0, shapes_seen = 0;
    for (int round = 0; round < 100; ++round) {
        for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
            // Odd rounds lay out the diagram as it comes, even ones after sanitising.
            doc::SmartArtSpec spec = random_spec(rng, row.layout);
            if (round % 2 == 0) spec = sanitize_smartart_spec(std::move(spec));
            // The first two rounds pin one side to 1, the smallest accepted size, where rounding
            // and minimum sizes are hardest on the bounds.
            const float W = round == 0 ? 1 : random_extent(rng), H = round == 1 ? 1 : random_extent(rng);
            const Shapes shapes = layout_smartart_nodes(spec, W, H);
            ++diagrams;
            shapes_seen += shapes.size();
            if (spec.items.empty()) {
                EXPECT_TRUE(shapes.empty());
            }
            for (const SmartArtShape& s : shapes) {
                const std::string where = fmt::format("{} {}x{} items {}", row.catalogue_id, W, H, spec.items.size());
                // A value that is not finite stops the test at once, with the layout and the frame
                // in the message, before the bounds below are compared.
                for (float v : {s.x, s.y, s.width, s.height, s.text_x, s.text_y, s.text_width, s.text_height,
                                s.rotation, s.line_width})
                    ASSERT_TRUE(std::isfinite(v)) << where;
                if (s.item) {
                    // Callers use this index to reach into the spec's items, so one past the end
                    // would be an invalid access; it has to hold for unsanitised input as well.
                    ASSERT_LT(*s.item, spec.items.size()) << where;
                }
                // The accent must be from 1 to 6 for every shape, even one whose fill kind does
                // not use it.
                EXPECT_GE(s.fill.accent, 1u);
                EXPECT_LE(s.fill.accent, 6u);
                // Half a unit is allowed for float rounding. The bounds apply to the box as
                // stored, without taking the shape's rotation into account.
                const float tol = 0.5f;
                EXPECT_GE(s.x, -tol) << where << " " << s.preset;
                EXPECT_GE(s.y, -tol) << where << " " << s.preset;
                EXPECT_LE(s.x + s.width, W + tol) << where << " " << s.preset;
                EXPECT_LE(s.y + s.height, H + tol) << where << " " << s.preset;
                EXPECT_GE(s.text_x, -tol) << where << " " << s.preset;
                EXPECT_GE(s.text_y, -tol) << where << " " << s.preset;
                EXPECT_LE(s.text_x + s.text_width, W + tol) << where << " " << s.preset;
                EXPECT_LE(s.text_y + s.text_height, H + tol) << where << " " << s.preset;
            }
        }
    }
    // 100 rounds over 48 catalogue rows make 4800 diagrams, so adding or removing a layout means
    // changing this number.
    EXPECT_EQ(diagrams, 100u * 48);
    // The checks above sit in a loop over shapes and would pass without testing anything if the
    // layouts returned none; this count rules that out.
    EXPECT_GT(shapes_seen, 10000u);
}

// ---- Contact sheet ------------------------------------------------------

// Every layout drawn for a three-root diagram with children and for twelve
// items, as one SVG file in the test's build folder (smartart_contact_sheet.svg)
// to look at; nothing is asserted on the picture itself.
TEST(SmartArtLayoutProperties, ContactSheet) {
    const float cw = 240, ch = 160, pad = 20;
    const auto colour = [](const Ref& r, bool fill) -> std::string {
        static const char* accents[] = {"#4472c4", "#ed7d31", "#a5a5a5", "#ffc000", "#5b9bd5", "#70ad47"};
        if (r.kind == Ref::NoColor) return "none";
        if (r.kind == Ref::Light) return fill ? "#ffffff" : "#ffffff";
        // Accents count from 1 and the table from 0, so accent 1 is the first colour.
        return accents[(r.accent - 1) % 6];
    };
    std::string svg;
    const size_t cols = 4;
    const auto& rows = smartart_layout_catalogue();
    const size_t cells = rows.size() * 2;
    const float total_w = cols * (cw + pad) + pad;
    // The division rounds up, so a last row that is not full still gets its height. The 14 is room
    // for the caption above each cell: 96 cells in 4 columns give 24 rows of 194.
    const float total_h = static_cast<float>((cells + cols - 1) / cols) * (ch + pad + 14) + pad;
    svg += fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\" font-family=\"sans-serif\">\n",
                       total_w, total_h);
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#f4f4f4\"/>\n";
    size_t cell = 0;
    for (const SmartArtLayoutRow& row : rows) {
        for (int variant = 0; variant < 2; ++variant, ++cell) {
            doc::SmartArtSpec spec = variant == 0 ? spec_of(row.layout, {0, 1, 1, 0, 1, 0})
                                                  : spec_of(row.layout, {0, 1, 0, 0, 1, 2, 0, 0, 1, 0, 0, 1},
                                                            doc::SmartArtColors::Colorful);
            // Cells fill the sheet row by row. Cell 5, for example, is in column 1 and row 1, at x
            // 20 + 260 = 280 and y 20 + 194 = 214.
            const float ox = pad + static_cast<float>(cell % cols) * (cw + pad);
            const float oy = pad + static_cast<float>(cell / cols) * (ch + pad + 14);
            svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"11\">{} ({} items)</text>\n", ox, oy + 10,
                               row.display_name, spec.items.size());
            // The group is moved to the cell's corner, so the shapes below can be written with the
            // coordinates the layout gave them.
            svg += fmt::format("<g transform=\"translate({},{})\"><rect width=\"{}\" height=\"{}\" fill=\"white\" "
                               "stroke=\"#ccc\"/>\n",
                               ox, oy + 14, cw, ch);
            // Shapes are written in list order, and SVG paints later elements over earlier ones,
            // so the sheet also shows whether the order is right.
            for (const SmartArtShape& s : layout_smartart_nodes(spec, cw, ch)) {
                const std::string fill = colour(s.fill, true);
                const std::string stroke = s.line_width == 0 ? "none" : colour(s.line, false);
                const std::string opacity = s.alpha ? fmt::format(" fill-opacity=\"{}\"", *s.alpha / 100000.0) : "";
                // A tint is only approximated by drawing the full accent at 0.45 opacity. If the
                // shape has an alpha of its own, that is used instead, such as 60000 for 0.6.
                const std::string tint = s.fill.kind == Ref::AccentTint ? " fill-opacity=\"0.45\"" : "";
                const std::string rot = s.rotation != 0 ? fmt::format(" transform=\"rotate({} {} {})\"", s.rotation,
                                                                      s.x + s.width / 2, s.y + s.height / 2)
                                                        : "";
                // White outlines are drawn grey, since they would vanish on the white cell, and
                // the width is at least 0.5 so that thin ones stay visible.
                const std::string paint = fmt::format(" fill=\"{}\" stroke=\"{}\" stroke-width=\"{}\"{}{}{}", fill,
                                                      stroke == "#ffffff" ? "#999" : stroke, std::max(s.line_width, 0.5f),
                                                      opacity.empty() ? tint : opacity, rot, "");
                if (s.preset == "line") {
                    // The x ends stay as they are and only the y ends swap, which turns a falling
                    // diagonal into a rising one.
                    const float y1 = s.flip ? s.y + s.height : s.y, y2 = s.flip ? s.y : s.y + s.height;
                    svg += fmt::format("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"{}\" stroke-width=\"{}\"/>\n",
                                       s.x, y1, s.x + s.width, y2, colour(s.line, false), s.line_width);
                } else if (s.preset == "ellipse") {
                    svg += fmt::format("<ellipse cx=\"{}\" cy=\"{}\" rx=\"{}\" ry=\"{}\"{}/>\n", s.x + s.width / 2,
                                       s.y + s.height / 2, s.width / 2, s.height / 2, paint);
                } else if (s.preset == "triangle" || s.preset == "trapezoid") {
                    // The inset moves both upper corners inward. For a triangle it is half the
                    // width, so they meet in one point; for a trapezoid it is the height times the
                    // adjust value, at most half the width.
                    const float inset = s.preset == "triangle" ? s.width / 2
                                                               : std::min(s.width / 2, s.height * static_cast<float>(s.adjust.value_or(25000)) / 100000);
                    svg += fmt::format("<polygon points=\"{},{} {},{} {},{} {},{}\"{}/>\n", s.x + inset, s.y,
                                       s.x + s.width - inset, s.y, s.x + s.width, s.y + s.height, s.x, s.y + s.height, paint);
                } else if (s.preset == "rightArrow" || s.preset == "chevron") {
                    // Arrows and chevrons share one simple outline with a pointed right end; the
                    // notch and the shaft are not drawn.
                    const float head = std::min(s.width * 0.4f, s.height * 0.5f);
                    svg += fmt::format("<polygon points=\"{},{} {},{} {},{} {},{} {},{}\"{}/>\n", s.x, s.y,
                                       s.x + s.width - head, s.y, s.x + s.width, s.y + s.height / 2, s.x + s.width - head,
                                       s.y + s.height, s.x, s.y + s.height, paint);
                } else {
                    // All other presets, such as hexagons and gears, appear as rounded rectangles,
                    // and only "rect" keeps square corners.
                    const float r = s.preset == "rect" ? 0 : std::min(s.width, s.height) * 0.15f;
                    svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" rx=\"{}\"{}/>\n", s.x, s.y,
                                       s.width, s.height, r, paint);
                }
                if (s.lines.empty()) continue;
                // The dashed red frame shows the text box, which makes it easy to see text areas
                // that leave their shape.
                svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"none\" stroke=\"red\" "
                                   "stroke-width=\"0.4\" stroke-dasharray=\"2 2\"/>\n",
                                   s.text_x, s.text_y, s.text_width, s.text_height);
                // The height is shared among the lines plus one spare and kept between 3 and 9: a
                // box 20 high with three lines gives a size of 5.
                const float size = std::clamp(s.text_height / static_cast<float>(s.lines.size() + 1), 3.0f, 9.0f);
                for (size_t i = 0; i < s.lines.size(); ++i)
                    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"{}\" text-anchor=\"middle\" fill=\"{}\">{}</text>\n",
                                       s.text_x + s.text_width / 2, s.text_y + size * static_cast<float>(i + 1),
                                       s.lines[i].child ? size * 0.8f : size, s.dark_text ? "#222" : "#000",
                                       s.lines[i].text);
            }
            svg += "</g>\n";
        }
    }
    svg += "</svg>\n";
    // The temporary stream is closed at the end of this statement, which writes out the file. The
    // check that follows looks at the text in memory, not at the file.
    std::ofstream(fmt::format("{}/smartart_contact_sheet.svg", TRESSEL_DOCX_TEST_OUTPUT)) << svg;
    EXPECT_GT(svg.size(), 10000u);
}

}  // namespace
}  // namespace tressel::docx
