/*
 * Checks how freeform outlines are read from VML path strings and from DrawingML custom geometry,
 * how a drawing is brought into range, and how ink tools and order numbers are taken from shape
 * names. The path tests give a parser text or XML with a target size and compare the resulting
 * subpaths, scaled to that size, point by point. Each test builds its own input and shares no
 * state with the others. Tables carry the small cases, while the caps on points, subpaths and
 * numbers need generated input.
 */
#include "docx/drawing/freeform.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::fragment;
using Pts = std::vector<doc::PointF>;

// One VML path and the size it is scaled to. A missing, zero or negative coordsize value falls
// back to 1000, so without a coordsize (1000,1000) lands on the far corner of a 50 by 20 shape.
struct PathCase {
    const char* path;
    std::optional<std::string_view> coordsize;
    float w, h;
    std::vector<doc::FreePath> expected;  // empty: no drawing
};

TEST(VmlPath, Paths) {
    // Coordinates scale by shape size over coordsize: 100 of 100 in a 50-wide shape gives 50.
    // Fractions are cut, an omitted number is 0, and a number without a partner is dropped, so
    // l10,,20 gives only (10,0). Pairs after r count from the current point: 10,10 then 5,5 and
    // 5,-5 gives (15,15) and (20,10). A qb adds only its last point, at adds the arc's start and
    // end, and ar begins a new subpath with them. After x, drawing goes on from the closed
    // subpath's start.
    const PathCase cases[] = {
        {"m0,0l100,0,100,100xe", "100,100", 50, 50, {{Pts{{0, 0}, {50, 0}, {50, 50}}, true}}},
        {"l100,100", "100,100", 100, 100, {{Pts{{0, 0}, {100, 100}}, false}}},
        {"M10,10L20,20", "100,100", 100, 100, {{Pts{{10, 10}, {20, 20}}, false}}},
        {"m10.9,0l20,0", "100,100", 100, 100, {{Pts{{10, 0}, {20, 0}}, false}}},
        {"m,5l1,1", "100,100", 100, 100, {{Pts{{0, 5}, {1, 1}}, false}}},
        {"m5,5l10,,20", "100,100", 100, 100, {{Pts{{5, 5}, {10, 0}}, false}}},
        {"m1000,1000l0,0", std::nullopt, 50, 20, {{Pts{{50, 20}, {0, 0}}, false}}},
        {"m500,1000l0,0", "500", 50, 20, {{Pts{{50, 20}, {0, 0}}, false}}},
        {"m500,500l0,0", "-4,0", 10, 10, {{Pts{{5, 5}, {0, 0}}, false}}},
        {"m10,10r5,5,5,-5", "100,100", 100, 100, {{Pts{{10, 10}, {15, 15}, {20, 10}}, false}}},
        {"t10,10l20,20t5,5l0,0", "100,100", 100, 100,
         {{Pts{{10, 10}, {20, 20}}, false}, {Pts{{25, 25}, {0, 0}}, false}}},
        {"m0,0qb1,1,2,2,3,3", "100,100", 100, 100, {{Pts{{0, 0}, {3, 3}}, false}}},
        {"m0,0at0,0,10,10,10,5,0,5", "100,100", 100, 100, {{Pts{{0, 0}, {10, 5}, {0, 5}}, false}}},
        {"m0,0ar0,0,10,10,10,5,0,5", "100,100", 100, 100,
         {{Pts{{0, 0}}, false}, {Pts{{10, 5}, {0, 5}}, false}}},
        {"m0,0l10,0,10,10xl0,20e", "100,100", 100, 100,
         {{Pts{{0, 0}, {10, 0}, {10, 10}}, true}, {Pts{{0, 0}, {0, 20}}, false}}},
        {"m,l,21600r21600,l21600,xe", "21600,21600", 100, 100,
         {{Pts{{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true}}},
        {"m0,0l10,10@1", "100,100", 100, 100, {}},
        {"nfe", "100,100", 100, 100, {}},
        {"5,5,6,6", "100,100", 100, 100, {}},
        {"", std::nullopt, 100, 100, {}},
    };
    for (const auto& c : cases) {
        const auto got = parse_vml_path(c.path, c.coordsize, std::nullopt, c.w, c.h);
        // An empty expectation means that the parser must return nothing at all, as for a path
        // with an @ reference, one without points, or numbers before the first command.
        if (c.expected.empty()) {
            EXPECT_FALSE(got) << c.path;
            continue;
        }
        ASSERT_TRUE(got) << c.path;
        EXPECT_EQ(got->drawing.paths, c.expected) << c.path;
        EXPECT_EQ(got->drawing.w, c.w);
        EXPECT_EQ(got->drawing.alpha, 1);
    }
}

TEST(VmlPath, FlagsOriginAndCurves) {
    // The origin "50," reads as (50,0) and is subtracted, so x 0 becomes -50 and 10 becomes -40.
    // The flags are found both before the first move and after the last line.
    const auto flagged = parse_vml_path("nsm0,0l10,10nfe", "100,100", "50,", 100, 100);
    ASSERT_TRUE(flagged);
    EXPECT_TRUE(flagged->no_fill && flagged->no_stroke);
    EXPECT_EQ(flagged->drawing.paths.at(0).pts, (Pts{{-50, 0}, {-40, 10}}));

    // A curve adds eight points after its start, so index 4 is the middle: x = (0 + 3*0 + 3*8 + 8)
    // / 8 = 4 and y = (0 + 3*8 + 3*8 + 0) / 8 = 6.
    const auto curve = parse_vml_path("m0,0c0,8,8,8,8,0", "8,8", std::nullopt, 8, 8);
    ASSERT_TRUE(curve);
    const Pts& pts = curve->drawing.paths.at(0).pts;
    ASSERT_EQ(pts.size(), 9u);
    EXPECT_NEAR(pts[4].first, 4, 1e-5);  // t = 1/2
    EXPECT_NEAR(pts[4].second, 6, 1e-5);
    EXPECT_EQ(pts[8], (doc::PointF{8, 0}));
    // "v" takes its pairs from the segment's start.
    const auto rel = parse_vml_path("m8,0v0,8,8,8,8,0", "16,16", std::nullopt, 16, 16);
    // From (8,0) the controls are (8,8) and (16,8) and the end is (16,0), which puts the middle at
    // x = (8 + 3*8 + 3*16 + 16) / 8 = 12. Adding each pair to the one before it would end at
    // (24,16).
    ASSERT_TRUE(rel);
    EXPECT_EQ(rel->drawing.paths.at(0).pts.back(), (doc::PointF{16, 0}));
    EXPECT_NEAR(rel->drawing.paths.at(0).pts[4].first, 12, 1e-5);
}

TEST(VmlPath, Bounds) {
    // 5,000 points a subpath; the current point still moves.
    std::string many = "m0,0l";
    // With the move this makes 6,001 points but just 12,002 numbers, so the cap on points acts and
    // the one on numbers does not.
    for (int i = 1; i <= 6000; ++i) many += std::to_string(i) + ",0,";
    many += "e";
    const auto long_path = parse_vml_path(many, "1,1", std::nullopt, 1, 1);
    ASSERT_TRUE(long_path);
    EXPECT_EQ(long_path->drawing.paths.at(0).pts.size(), 5000u);
    // 256 subpaths, then nothing.
    std::string subpaths;
    // An e ends the subpath but not the reading; otherwise a single subpath would come back here.
    for (int i = 0; i < 300; ++i) subpaths += "m0,0l1,1e";
    const auto capped = parse_vml_path(subpaths, "1,1", std::nullopt, 1, 1);
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->drawing.paths.size(), 256u);
    // Numbers stop growing at 10^12 and the 40,001st number is dropped.
    const auto huge = parse_vml_path("m0,0l99999999999999999999,0e", "1000000000000,1", std::nullopt, 1, 1);
    // The coordinate space is 10^12 wide and the shape 1 wide, so a value held at 10^12 lands
    // exactly on 1 and a larger one would land beyond it.
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->drawing.paths.at(0).pts.at(1).first, 1.0f);
    std::string numbers = "m0,0l";
    for (int i = 0; i < 20000; ++i) numbers += "1,1,";
    numbers += "7,7";
    const auto dropped = parse_vml_path(numbers, "1,1", std::nullopt, 1, 1);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->drawing.paths.at(0).pts.back(), (doc::PointF{1, 1}));
}

TEST(CustomGeometry, Paths) {
    // A 10 by 10 path drawn at 100 by 100 multiplies each coordinate by 10. The flag is set by a
    // close, or by a third point that repeats the first and stays in the list; fill none leaves it
    // unset even after a close. A leading curve starts the subpath at its end point, here (3,4),
    // and the arc adds no point. Without w and h the coordinates are EMU, 12,700 to a point, so
    // 127000 gives 10.
    const struct {
        const char* name;
        const char* xml;
        std::vector<doc::FreePath> expected;
    } cases[] = {
        {"fill none with close", R"(<a:path w="10" h="10" fill="none"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>)"
                                 R"(<a:lnTo><a:pt x="10" y="0"/></a:lnTo><a:lnTo><a:pt x="10" y="10"/></a:lnTo><a:close/></a:path>)",
         {{Pts{{0, 0}, {100, 0}, {100, 100}}, false}}},
        {"repeated first point", R"(<a:path w="10" h="10"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>)"
                                 R"(<a:lnTo><a:pt x="10" y="0"/></a:lnTo><a:lnTo><a:pt x="0" y="0"/></a:lnTo></a:path>)",
         {{Pts{{0, 0}, {100, 0}, {0, 0}}, true}}},
        {"two points repeated stay open", R"(<a:path w="10" h="10"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>)"
                                          R"(<a:lnTo><a:pt x="0" y="0"/></a:lnTo></a:path>)",
         {{Pts{{0, 0}, {0, 0}}, false}}},
        {"leading curve and arc", R"(<a:path w="10" h="10"><a:cubicBezTo><a:pt x="1" y="1"/><a:pt x="2" y="2"/>)"
                                  R"(<a:pt x="3" y="4"/></a:cubicBezTo><a:arcTo wR="5" hR="5" stAng="0" swAng="5400000"/>)"
                                  R"(<a:lnTo><a:pt x="5" y="5"/></a:lnTo></a:path>)",
         {{Pts{{30, 40}, {50, 50}}, false}}},
        {"point without y skipped", R"(<a:path w="10" h="10"><a:moveTo><a:pt x="1"/><a:pt x="2" y="2"/></a:moveTo>)"
                                    R"(<a:lnTo><a:pt x="3" y="3"/></a:lnTo></a:path>)",
         {{Pts{{20, 20}, {30, 30}}, false}}},
        {"moves end open subpaths", R"(<a:path w="10" h="10"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>)"
                                    R"(<a:lnTo><a:pt x="1" y="0"/></a:lnTo><a:moveTo><a:pt x="2" y="2"/></a:moveTo>)"
                                    R"(<a:lnTo><a:pt x="3" y="3"/></a:lnTo><a:close/></a:path>)",
         {{Pts{{0, 0}, {10, 0}}, false}, {Pts{{20, 20}, {30, 30}}, true}}},
        {"emu without size", R"(<a:path><a:moveTo><a:pt x="0" y="0"/></a:moveTo>)"
                             R"(<a:lnTo><a:pt x="127000" y="254000"/></a:lnTo></a:path>)",
         {{Pts{{0, 0}, {10, 20}}, false}}},
    };
    for (const auto& c : cases) {
        const auto sp = fragment(std::string("<a:spPr><a:custGeom><a:pathLst>") + c.xml +
                                 "</a:pathLst></a:custGeom></a:spPr>");
        const auto got = read_custom_geometry(sp, 100, 100);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->paths, c.expected) << c.name;
        EXPECT_EQ(got->w, 100);
        EXPECT_EQ(got->alpha, 1);
    }
    // A geometry without a path list and a path without points both give no drawing, not an empty
    // one.
    EXPECT_FALSE(read_custom_geometry(fragment("<a:spPr><a:custGeom/></a:spPr>"), 10, 10));
    EXPECT_FALSE(read_custom_geometry(fragment("<a:spPr><a:custGeom><a:pathLst><a:path/></a:pathLst></a:custGeom></a:spPr>"), 10, 10));
}

TEST(CustomGeometry, CurveFlattenedIntoEightPoints) {
    const auto sp = fragment(
        R"(<a:spPr><a:custGeom><a:pathLst><a:path w="8" h="8"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>)"
        R"(<a:quadBezTo><a:pt x="4" y="8"/><a:pt x="8" y="0"/></a:quadBezTo></a:path></a:pathLst></a:custGeom></a:spPr>)");
    const auto got = read_custom_geometry(sp, 8, 8);
    ASSERT_TRUE(got);
    const Pts& pts = got->paths.at(0).pts;
    ASSERT_EQ(pts.size(), 9u);
    // At t = 1/2 the quadratic curve gives x = (0 + 2*4 + 8) / 4 = 4 and y = (0 + 2*8 + 0) / 4 =
    // 4.
    EXPECT_NEAR(pts[4].first, 4, 1e-5);
    EXPECT_NEAR(pts[4].second, 4, 1e-5);
    EXPECT_EQ(pts[8], (doc::PointF{8, 0}));
}

TEST(Freeform, Sanitize) {
    const float inf = std::numeric_limits<float>::infinity();
    doc::Freeform f;
    // A negative width becomes 0, a height above a million is held at 1e6 and a NaN alpha becomes
    // 1, while ink and order pass through unchanged.
    f.w = -5;
    f.h = 2e7f;
    f.alpha = NAN;
    f.ink = doc::InkTool::Pen;
    f.order = 3;
    f.paths.push_back({Pts{{inf, 0}, {0, -inf}}, true});
    // Points that are not finite are removed and finite ones are held within 1e6 either way, so
    // this path keeps (1e6,-1e6) and (3,3).
    f.paths.push_back({Pts{{1, NAN}, {2e7f, -2e7f}, {3, 3}}, true});
    // The cut is made on the input, before emptied paths go: the two paths above and i = 0 to 253
    // make 256, one of them is lost, and 255 remain, ending in (253,0).
    for (int i = 0; i < 300; ++i) f.paths.push_back({Pts{{float(i), 0}}, false});
    const doc::Freeform s = sanitize_freeform(f);
    EXPECT_EQ(s.w, 0);
    EXPECT_EQ(s.h, 1e6f);
    EXPECT_EQ(s.alpha, 1);
    EXPECT_EQ(s.ink, doc::InkTool::Pen);
    EXPECT_EQ(s.order, 3u);
    // The infinite path goes; the 257th input path is past the cut.
    ASSERT_EQ(s.paths.size(), 255u);
    EXPECT_EQ(s.paths[0].pts, (Pts{{1e6f, -1e6f}, {3, 3}}));
    EXPECT_EQ(s.paths.back().pts, (Pts{{253, 0}}));
    f.alpha = 1.5f;
    EXPECT_EQ(sanitize_freeform(f).alpha, 1);
    // Sanitizing twice must change nothing more than sanitizing once.
    EXPECT_EQ(sanitize_freeform(s), s);
}

TEST(Freeform, InkNames) {
    // The tool is the second word, in any letter case, after an exact "Ink". The order number is
    // searched separately, so a name without a tool can still have one. A # word in third place
    // gives none, one in fourth or fifth place does, a plus sign is allowed, and a number above
    // 4294967295 is passed over for the next. Tabs and the ideographic space separate words too.
    const struct {
        const char* name;
        std::optional<doc::InkTool> tool;
        std::optional<uint32_t> order;
    } cases[] = {
        {"Ink Pen 3 #7", doc::InkTool::Pen, 7},
        {"ink pen 3 #7", std::nullopt, 7},
        {"Ink HIGHLIGHTER 2", doc::InkTool::Highlighter, std::nullopt},
        {"Ink Pen #7", doc::InkTool::Pen, std::nullopt},
        {"Ink Pen 3 x #+12", doc::InkTool::Pen, 12},
        {"Ink\xE3\x80\x80pencil\t1 #4294967295", doc::InkTool::Pencil, 4294967295u},
        {"Ink Pen 1 #4294967296 #5", doc::InkTool::Pen, 5},
        {"Ink Brush 1 #-2", std::nullopt, std::nullopt},
        {"Ink", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_ink_tool_token(c.name), c.tool) << c.name;
        EXPECT_EQ(parse_hash_number_token(c.name), c.order) << c.name;
    }
    // The whole word has to be a tool name; a longer word that begins with one gives nothing.
    EXPECT_EQ(parse_ink_tool("PeNcIl"), doc::InkTool::Pencil);
    EXPECT_FALSE(parse_ink_tool("pens"));
}

}  // namespace
}  // namespace tressel::docx
