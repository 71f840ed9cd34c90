/*
 * Checks the geometry helpers by comparing exact point counts, chosen points and bounds with
 * hand-worked values. Two coordinate scales occur: preset outlines lie in a 100 by 100 box, while
 * shape outlines are fractions of their box from 0 to 1, and y grows downwards in both. The XML
 * readers are fed small fragments built in place, with an empty optional standing for input they
 * do not accept. The tests share no mutable state, so they can run in any order. The list of
 * covered names drives both the bounds test and the optional SVG sheet, which that test writes
 * only after its checks.
 */
#include "docx/drawing/geometry.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doc/solid_shapes.h"

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::fragment;

// Distance from (50, 50), the centre of the 100 by 100 preset box, so it only suits points in that
// scale.
float radius_of(const doc::PointF& p) { return std::hypot(p.first - 50.0f, p.second - 50.0f); }

// A star has two points per tip, so star13 gives 26. The listed cases put the inner radius at 22
// up to star12 and at 42 from star13 on. The count is read as a number, which is why "star+5" and
// "star05" match star5, while a second sign, a trailing space, a capital letter or a count of 3 or
// 33 gives none.
TEST(PresetOutline, StarNames) {
    const struct {
        const char* name;
        size_t points;  // 0: not covered
        // Expected distance of the notches from the centre; not looked at when points is 0.
        float inner;
    } cases[] = {
        {"star4", 8, 22},   {"star5", 10, 22},  {"star12", 24, 22}, {"star13", 26, 42}, {"star32", 64, 42},
        {"star+5", 10, 22}, {"star05", 10, 22}, {"star3", 0, 0},    {"star33", 0, 0},   {"star", 0, 0},
        {"star-5", 0, 0},   {"star5 ", 0, 0},   {"Star5", 0, 0},    {"star++5", 0, 0},
    };
    for (const auto& c : cases) {
        const auto f = preset_geometry_outline(c.name);
        if (c.points == 0) {
            EXPECT_FALSE(f) << c.name;
            // There is no outline to look into here, so the checks below, which dereference it,
            // must be skipped.
            continue;
        }
        // An ASSERT leaves the whole test, not just this case. It is used where later lines would
        // dereference a missing outline or index past its points.
        ASSERT_TRUE(f) << c.name;
        ASSERT_EQ(f->paths.size(), 1u) << c.name;
        const auto& pts = f->paths[0].pts;
        ASSERT_EQ(pts.size(), c.points) << c.name;
        EXPECT_TRUE(f->paths[0].closed);
        EXPECT_NEAR(pts[0].first, 50, 1e-4) << c.name;  // the first tip points up
        EXPECT_NEAR(pts[0].second, 0, 1e-4) << c.name;
        // Tips and notches alternate, so index 1 is the first notch and index 2 is the next tip,
        // back on the outer radius of 50.
        EXPECT_NEAR(radius_of(pts[1]), c.inner, 1e-3) << c.name;
        EXPECT_NEAR(radius_of(pts[2]), 50, 1e-3) << c.name;
    }
}

// Matching is case-sensitive: flowChartProcess is a covered name, but the two spellings here that
// differ only in case give none. The empty name gives none too.
TEST(PresetOutline, ModelKindsAndUnknownNamesGiveNone) {
    for (const char* name : {"rightArrow", "rect", "ellipse", "triangle", "diamond", "roundRect", "FlowChartProcess",
                             "flowchartProcess", "", "cube", "can", "heart", "line"})
        EXPECT_FALSE(preset_geometry_outline(name)) << name;
}

TEST(PresetOutline, OpenAndMixedPaths) {
    const struct {
        const char* name;
        // One flag per path, in path order. An arc is a single open stroke, whereas a pie is a
        // single closed area.
        std::vector<bool> closed;
    } cases[] = {
        {"arc", {false}},
        {"flowChartSort", {true, false}},
        {"flowChartOr", {true, false, false}},
        {"flowChartSummingJunction", {true, false, false}},
        {"flowChartInternalStorage", {true, false, false}},
        {"flowChartPredefinedProcess", {true, false, false}},
        {"mathDivide", {true, true, true}},
        {"flowChartMagneticDisk", {true, true}},
        {"flowChartMultidocument", {true, true, true}},
        {"pie", {true}},
    };
    for (const auto& c : cases) {
        const auto f = preset_geometry_outline(c.name);
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->w, 100);
        EXPECT_EQ(f->h, 100);
        EXPECT_EQ(f->alpha, 1);
        EXPECT_FALSE(f->ink);
        std::vector<bool> got;
        for (const auto& p : f->paths) got.push_back(p.closed);
        // Comparing whole vectors also pins the number of paths, not just their flags.
        EXPECT_EQ(got, c.closed) << c.name;
    }
}

// Pins how finely each outline is sampled as well as where it starts, so a change of step count or
// starting corner shows up here. The gears, for example, have four points per tooth: 24 for gear6
// and 36 for gear9.
TEST(PresetOutline, PointCountsAndCorners) {
    const struct {
        const char* name;
        // One count per path, in path order; stripedRightArrow has two four-point pieces before
        // its seven-point arrow.
        std::vector<size_t> counts;
        // Start of the first path only; the starts of later paths are not compared.
        doc::PointF first;
    } cases[] = {
        {"pie", {66}, {100, 50}},
        {"chord", {65}, {100, 50}},
        {"moon", {130}, {50, 0}},
        {"gear6", {24}, {100, 50}},
        {"gear9", {36}, {100, 50}},
        {"hexagon", {6}, {50, 0}},
        {"plus", {12}, {35, 0}},
        {"frame", {10}, {0, 0}},
        {"upArrow", {7}, {25, 100}},
        {"downArrow", {7}, {25, 0}},
        {"leftArrow", {7}, {100, 25}},
        {"notchedRightArrow", {8}, {0, 25}},
        {"stripedRightArrow", {4, 4, 7}, {0, 25}},
        {"quadArrow", {24}, {50, 0}},
        {"wedgeRectCallout", {7}, {0, 0}},
        {"wedgeRoundRectCallout", {65 * 2 + 1 + 4}, {0, 15}},
        {"wedgeEllipseCallout", {67}, {50 + 50 * std::cos(117 * 3.14159265f / 180), 37.5f + 37.5f * std::sin(117 * 3.14159265f / 180)}},
        {"flowChartTerminator", {130}, {25, 100}},
        {"flowChartDelay", {68}, {0, 0}},
        {"flowChartPunchedTape", {66}, {0, 10}},
        {"flowChartMultidocument", {36, 36, 36}, {12, 0}},
    };
    for (const auto& c : cases) {
        const auto f = preset_geometry_outline(c.name);
        ASSERT_TRUE(f) << c.name;
        std::vector<size_t> counts;
        for (const auto& p : f->paths) counts.push_back(p.pts.size());
        EXPECT_EQ(counts, c.counts) << c.name;
        EXPECT_NEAR(f->paths[0].pts[0].first, c.first.first, 1e-3) << c.name;
        EXPECT_NEAR(f->paths[0].pts[0].second, c.first.second, 1e-3) << c.name;
    }
}

TEST(PresetOutline, MultiplyIsTheTurnedPlus) {
    // The expected point fits a 45 degree turn with a shrink, (dx, dy) to ((dx - dy) / 2, (dx +
    // dy) / 2): here (-15 + 50) / 2 = 17.5 and (-15 - 50) / 2 = -32.5.
    const auto f = preset_geometry_outline("mathMultiply");
    ASSERT_TRUE(f);
    // (35,0): dx -15, dy -50 -> (50 + 17.5, 50 - 32.5)
    EXPECT_NEAR(f->paths[0].pts[0].first, 67.5f, 1e-4);
    EXPECT_NEAR(f->paths[0].pts[0].second, 17.5f, 1e-4);
}

TEST(PresetOutline, SingleDocumentFillsItsBox) {
    const auto single = preset_geometry_outline("flowChartDocument");
    const auto stack = preset_geometry_outline("flowChartMultidocument");
    ASSERT_TRUE(single && stack);
    // The extremes start inverted so that the first point replaces both the minimum and the
    // maximum.
    float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
    for (auto [x, y] : single->paths.at(0).pts) {
        min_x = std::min(min_x, x), max_x = std::max(max_x, x);
        min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
    EXPECT_NEAR(min_x, 0, 1e-4);
    EXPECT_NEAR(max_x, 100, 1e-4);
    EXPECT_NEAR(min_y, 0, 1e-4);
    EXPECT_NEAR(max_y, 100, 1e-3);  // the crest of the wavy edge
    // The front page of the stack keeps its place at the bottom left.
    EXPECT_EQ(stack->paths.at(2).pts.at(0), (doc::PointF{0, 12}));
    // This page is 88 wide and starts at (0, 12), while the first path of the stack starts at (12,
    // 0). The pages are therefore offset diagonally, with the front one last in the list.
    EXPECT_EQ(stack->paths.at(2).pts.at(1), (doc::PointF{88, 12}));
}

// Every name the outline table covers, and a few of the star family.
constexpr const char* kCoveredNames[] = {
    "pie", "chord", "arc", "teardrop", "moon", "plus", "mathPlus", "mathMultiply", "frame", "gear6", "gear9",
    "pentagon", "hexagon", "heptagon", "octagon", "decagon", "dodecagon", "chevron", "homePlate", "trapezoid",
    "flowChartManualOperation", "nonIsoscelesTrapezoid", "parallelogram", "flowChartInputOutput", "snip2SameRect",
    "round2SameRect", "upArrow", "downArrow", "leftArrow", "notchedRightArrow", "stripedRightArrow",
    "leftRightArrow", "upDownArrow", "leftRightUpArrow", "bentUpArrow", "quadArrow", "mathMinus", "mathEqual",
    "mathNotEqual", "mathDivide", "wedgeRectCallout", "wedgeRoundRectCallout", "wedgeEllipseCallout",
    "flowChartProcess", "flowChartDecision", "flowChartMerge", "flowChartExtract", "flowChartCollate",
    "flowChartPreparation", "flowChartManualInput", "flowChartOffpageConnector", "flowChartConnector",
    "flowChartTerminator", "flowChartDelay", "flowChartSort", "flowChartOr", "flowChartSummingJunction",
    "flowChartInternalStorage", "flowChartPredefinedProcess", "flowChartMagneticDisk", "flowChartPunchedTape",
    "flowChartDocument", "flowChartMultidocument", "star4", "star5", "star6", "star7", "star8", "star10",
    "star12", "star16", "star24", "star32",
};

// A sheet of every covered outline, for looking at the shapes; written only
// when DREL_PRESET_SHEET names a file.
void write_outline_sheet(const char* path) {
    // A cell of 140 holds the 100 unit outline with 20 on either side, 10 above and 30 below,
    // where the name is written at y 122.
    constexpr int kCols = 8, kCell = 140;
    const int count = static_cast<int>(std::size(kCoveredNames));
    // Rounds up so that a partly filled last row still gets its height: 73 names in 8 columns give
    // (73 + 7) / 8 = 10 rows.
    const int rows = (count + kCols - 1) / kCols;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kCols * kCell) +
                      "\" height=\"" + std::to_string(rows * kCell) + "\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    for (int i = 0; i < count; ++i) {
        // Dereferenced below without a check. The caller has already asserted that each covered
        // name has an outline, so this function must run after those assertions.
        const auto f = preset_geometry_outline(kCoveredNames[i]);
        // Fills row by row: index 9 is column 1 of row 1, so its outline starts at (160, 150).
        const int x = (i % kCols) * kCell + 20, y = (i / kCols) * kCell + 10;
        svg += "<g transform=\"translate(" + std::to_string(x) + "," + std::to_string(y) + ")\">";
        svg += "<rect width=\"100\" height=\"100\" fill=\"none\" stroke=\"#ccc\" stroke-dasharray=\"2,2\"/>";
        for (const auto& p : f->paths) {
            // A polygon joins its last point to its first by itself, which suits closed paths; a
            // polyline leaves the ends apart and is not filled. Later paths are painted over
            // earlier ones, so path order matters for stacked shapes.
            svg += p.closed ? "<polygon fill=\"#9cf\" fill-opacity=\"0.6\" stroke=\"#036\"" : "<polyline fill=\"none\" stroke=\"#c00\"";
            svg += " stroke-width=\"1.2\" points=\"";
            for (auto [px, py] : p.pts) svg += std::to_string(px) + "," + std::to_string(py) + " ";
            svg += "\"/>";
        }
        svg += "<text x=\"50\" y=\"122\" font-size=\"10\" font-family=\"sans-serif\" text-anchor=\"middle\">" +
               std::string(kCoveredNames[i]) + "</text></g>\n";
    }
    svg += "</svg>\n";
    std::ofstream(path) << svg;
}

TEST(PresetOutline, EveryCoveredNameStaysInItsBox) {
    for (const char* name : kCoveredNames) {
        const auto f = preset_geometry_outline(name);
        ASSERT_TRUE(f) << name;
        ASSERT_FALSE(f->paths.empty()) << name;
        EXPECT_LE(f->paths.size(), 3u) << name;
        // Gathered over all paths of one name, since a single path, such as a stroke inside a
        // flowchart symbol, may cover only part of the box.
        float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
        for (const auto& p : f->paths) {
            // Two points are the least that make a visible stroke, and some open paths are just
            // one line.
            EXPECT_GE(p.pts.size(), 2u) << name;
            for (auto [x, y] : p.pts) {
                min_x = std::min(min_x, x), max_x = std::max(max_x, x);
                min_y = std::min(min_y, y), max_y = std::max(max_y, y);
            }
        }
        // The small margin allows for float rounding in points computed from sines and cosines.
        EXPECT_TRUE(min_x >= -1e-3f && min_y >= -1e-3f && max_x <= 100.001f && max_y <= 100.001f) << name;
        // Each outline spans most of its box (the turned plus of mathMultiply
        // 65 each way, the bar of mathMinus 30 across the full width).
        EXPECT_GE(std::max(max_x - min_x, max_y - min_y), 65 - 1e-3f) << name;
        EXPECT_GE(std::min(max_x - min_x, max_y - min_y), 30 - 1e-3f) << name;
    }
    // Comes last because a failed ASSERT above returns early, so the sheet is drawn only from
    // outlines known to exist. With the variable unset, getenv returns null and nothing is
    // written.
    if (const char* sheet = std::getenv("DREL_PRESET_SHEET")) write_outline_sheet(sheet);
}

// Accepted is the word val followed by one whole number that fits in 64 bits, with extra spaces
// allowed around both and one optional sign. Fractions, a lone sign, two signs, other operators
// and a number one past INT64_MAX give none instead of a clamped or partial value.
TEST(AdjustValues, Formulas) {
    const struct {
        const char* fmla;
        std::optional<int64_t> expected;
    } cases[] = {
        {"  val   -25  ", -25},
        {"val 16667", 16667},
        {"val +7", 7},
        {"val 1.5", std::nullopt},
        {"val", std::nullopt},
        {"val +", std::nullopt},
        {"val 9223372036854775807", INT64_MAX},
        {"val -9223372036854775808", INT64_MIN},
        {"val 9223372036854775808", std::nullopt},
        {"*/ 5 1 2", std::nullopt},
        {"val -+3", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto geom = fragment(std::string(R"(<a:prstGeom prst="roundRect"><a:avLst><a:gd name="adj" fmla=")") +
                                   c.fmla + R"("/></a:avLst></a:prstGeom>)");
        // Comparing optionals keeps a missing value apart from a real number, zero included.
        EXPECT_EQ(read_adjust_values(geom, "adj"), c.expected) << c.fmla;
    }
    // Only the first entry of a name counts, and a missing formula is none.
    EXPECT_FALSE(read_adjust_values(
        fragment(R"(<a:prstGeom><a:avLst><a:gd name="adj"/><a:gd name="adj" fmla="val 5"/></a:avLst></a:prstGeom>)"),
        "adj"));
    // The entry is found by name, not position: x is passed over, and the first adj gives 5
    // although a later one says 6. In the case above, the first adj has no formula and still hides
    // the valid one after it.
    EXPECT_EQ(read_adjust_values(fragment(R"(<a:prstGeom><a:avLst><a:gd name="x" fmla="val 1"/>)"
                                          R"(<a:gd name="adj" fmla="val 5"/><a:gd name="adj" fmla="val 6"/>)"
                                          R"(</a:avLst></a:prstGeom>)"),
                                 "adj"),
              5);
    // An empty list and an absent list both give none.
    EXPECT_FALSE(read_adjust_values(fragment(R"(<a:prstGeom><a:avLst/></a:prstGeom>)"), "adj"));
    EXPECT_FALSE(read_adjust_values(fragment(R"(<a:prstGeom/>)"), "adj"));
}

// Entries without a readable value are left out while the rest keep document order: adj2 has no
// formula and adj4 uses pin, so adj3 ends up at index 1. Values must therefore be looked up by
// name, not by index.
TEST(TextWarp, PresetsAndAdjustValues) {
    const auto warp = read_text_warp(fragment(
        R"(<a:prstTxWarp prst="textWave1"><a:avLst><a:gd name="adj1" fmla="val 12500"/><a:gd name="adj2"/>)"
        R"(<a:gd name="adj3" fmla="val -3"/><a:gd name="adj4" fmla="pin 0 1 2"/></a:avLst></a:prstTxWarp>)"));
    ASSERT_TRUE(warp);
    EXPECT_EQ(warp->preset, "textWave1");
    const std::vector<std::pair<std::string, int64_t>> adj{{"adj1", 12500}, {"adj3", -3}};
    EXPECT_EQ(warp->adj, adj);
    const struct {
        const char* prst;
        // Whether the name is a recognised preset; the match is exact, including case.
        bool known;
    } cases[] = {{"textNoShape", true}, {"textCascadeDown", true}, {"textPlain", true},
                 {"TextPlain", false},  {"textWave3", false},      {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(read_text_warp(fragment(std::string("<a:prstTxWarp prst=\"") + c.prst + "\"/>")).has_value(),
                  c.known)
            << c.prst;
    // A missing prst attribute gives none, just as the empty name does.
    EXPECT_FALSE(read_text_warp(fragment("<a:prstTxWarp/>")));
}

TEST(ShapeOutline, RoundedRectangleCorner) {
    const auto pts = shape_outline_points(doc::ShapeKind::RoundedRectangle, 200, 100, std::nullopt);
    ASSERT_TRUE(pts);
    // Four corners of seven points each.
    ASSERT_EQ(pts->size(), 28u);
    // r = 16: rx 0.08, ry 0.16; the first arc starts at (1, 1 - ry).
    EXPECT_NEAR((*pts)[0].first, 1.0f, 1e-6);
    EXPECT_NEAR((*pts)[0].second, 0.84f, 1e-6);
    // Index 6 ends the first arc, at (1 - rx, 1).
    EXPECT_NEAR((*pts)[6].first, 0.92f, 1e-6);
    EXPECT_NEAR((*pts)[6].second, 1.0f, 1e-6);
    // Corner 80000 is capped at half the short side.
    const auto capped = shape_outline_points(doc::ShapeKind::RoundedRectangle, 200, 100, 80000);
    ASSERT_TRUE(capped);
    // The radius becomes 50, half of 100. As fractions that is 50 / 100 = 0.5 down and 50 / 200 =
    // 0.25 across, which gives 1 - 0.5 and 1 - 0.25.
    EXPECT_NEAR((*capped)[0].second, 0.5f, 1e-6);
    EXPECT_NEAR((*capped)[6].first, 0.75f, 1e-6);
    // A box without size keeps its points finite.
    const auto empty = shape_outline_points(doc::ShapeKind::RoundedRectangle, NAN, -4, std::nullopt);
    ASSERT_TRUE(empty);
    // The fractions come from dividing a radius by a side, so a side that is NaN or negative must
    // not carry through into the points.
    for (auto [x, y] : *empty) EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
}

TEST(ShapeOutline, Kinds) {
    using K = doc::ShapeKind;
    const struct {
        K kind;
        size_t points;  // 0: none
    } cases[] = {
        {K::Rectangle, 0}, {K::Bevel, 0}, {K::Line, 0}, {K::TextBox, 0}, {K::Freeform, 0},
        {K::StraightConnector, 0}, {K::ElbowConnector, 0}, {K::CurvedConnector, 0}, {K::Cube, 6}, {K::Can, 50},
        {K::Ellipse, 48}, {K::FlowchartOr, 48}, {K::Triangle, 3}, {K::RightTriangle, 3}, {K::Diamond, 4},
        {K::Arrow, 7}, {K::Star, 10}, {K::Heart, 40},
    };
    // A solid shape without a usable size is outlined as a unit square.
    EXPECT_EQ(shape_outline_points(K::Cube, 0, 50, std::nullopt), doc::solid_shape_outline_points(K::Cube, 1, 1));
    EXPECT_EQ(shape_outline_points(K::Can, std::nanf(""), 50, std::nullopt)->size(), 50u);
    for (const auto& c : cases) {
        const auto pts = shape_outline_points(c.kind, 100, 50, std::nullopt);
        // A missing outline counts as 0 points, matching the zeros in the table.
        EXPECT_EQ(pts ? pts->size() : 0, c.points) << static_cast<int>(c.kind);
        // Whatever the kind, the points must stay in the unit square, since they are fractions of
        // the box and not of the 100 by 50 size passed in.
        if (pts)
            for (auto [x, y] : *pts) EXPECT_TRUE(x >= -1e-6 && x <= 1 + 1e-6 && y >= -1e-6 && y <= 1 + 1e-6);
    }
    // The 40 points go round in quarters of ten: from the notch at the top middle, to the left
    // edge, to the tip at the bottom.
    const auto heart = shape_outline_points(K::Heart, 1, 1, std::nullopt);
    EXPECT_EQ(heart->at(0), (doc::PointF{0.5f, 0.3f}));
    EXPECT_EQ(heart->at(10), (doc::PointF{0.0f, 0.3f}));
    EXPECT_EQ(heart->at(20), (doc::PointF{0.5f, 1.0f}));
}

TEST(ShapeOutline, ArrowHead) {
    const struct {
        // The head length is half the height as a fraction of the width, at most 1: 400x100 gives
        // 50 / 400 = 0.125, and 100x400 would give 2 and is cut to 1. A zero width gives 0.5, the
        // same as a square box.
        float w, h, head;
    } cases[] = {{100, 400, 1}, {400, 100, 0.125f}, {0, 100, 0.5f}, {100, 100, 0.5f}};
    for (const auto& c : cases) {
        const auto pts = shape_outline_points(doc::ShapeKind::Arrow, c.w, c.h, std::nullopt);
        ASSERT_TRUE(pts);
        EXPECT_NEAR((*pts)[1].first, 1 - c.head, 1e-6) << c.w << "x" << c.h;
    }
}

// Steps 0 to 36 include both ends, so each arc has 37 points and the two make 74. The outer arc
// runs from (100, 50) to (50, 100); the inner one goes back from (50, 75) to (75, 50), so the
// points in order trace the edge of a band without crossing it.
TEST(ArcPoints, OuterThenInnerBand) {
    std::vector<PointD> pts;
    arc_points(ArcSpec{0, 90, 50, 50, 50, 50, 0, 36}, ArcSpec{0, 90, 50, 25, 50, 25, 0, 36}, pts);
    ASSERT_EQ(pts.size(), 74u);
    EXPECT_NEAR(pts[0].first, 100, 1e-9);
    EXPECT_NEAR(pts[36].second, 100, 1e-9);
    EXPECT_NEAR(pts[37].second, 75, 1e-9);  // the inner arc runs backwards
    EXPECT_NEAR(pts[73].first, 75, 1e-9);
    // Cleared so that the final check sees only what the next call adds. There the outer arc is
    // absent and the step range 5 to 4 is empty, so no points result.
    pts.clear();
    arc_points(std::nullopt, ArcSpec{0, 90, 0, 1, 0, 1, 5, 4}, pts);
    EXPECT_TRUE(pts.empty());
}

}  // namespace
}  // namespace tressel::docx
