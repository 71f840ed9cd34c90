/*
 * Checks the helpers that cut SmartArt text into lines and compute shape geometry, calling each
 * one directly with literal inputs and expected numbers. Most tests walk a table of cases, and
 * none depends on state left by another. Where a helper reads XML, the text is first parsed by
 * fragment and the resulting element is handed on.
 */
#include "docx/drawing/smartart_geometry.h"

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::fragment;

// Positions are byte offsets into UTF-8, so position 2 of a, C3, A9 lies inside the second
// character. Both ends of the text and positions past it count as breaks.
TEST(SmartArtText, ClusterBreaks) {
    const struct {
        const char* name;
        std::string text;
        size_t pos;
        bool expected;
    } cases[] = {
        {"start", "ab", 0, true},
        {"end", "ab", 2, true},
        {"past end", "ab", 9, true},
        {"two letters", "ab", 1, true},
        {"inside a character", "a\xC3\xA9", 2, false},
        {"before a combining acute", "e\xCC\x81x", 1, false},
        {"after the combined letter", "e\xCC\x81x", 3, true},
        {"after a Myanmar virama", "\xE1\x80\x80\xE1\x80\xB9\xE1\x80\x80", 6, false},
        {"after a Khmer coeng", "\xE1\x9E\x80\xE1\x9F\x92\xE1\x9E\x80", 6, false},
        {"before a Myanmar medial ya", "\xE1\x80\x80 \xE1\x80\xBB", 4, false},
        {"before a Myanmar letter", "\xE1\x80\x80\xE1\x80\x80", 3, true},
        {"hangul syllable pair", "\xEA\xB0\x80\xEA\xB0\x80", 3, true},
        {"inside CR LF", "a\r\nb", 2, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_cluster_break(c.text, c.pos), c.expected) << c.name;
}

TEST(SmartArtText, WrapSpaces) {
    for (char32_t c : {U'\t', U' ', U'\u1680', U'\u2000', U'\u2006', U'\u2008', U'\u200A', U'\u205F', U'\u3000'})
        EXPECT_TRUE(is_wrap_space(c)) << static_cast<uint32_t>(c);
    // U+00A0, U+2007 and U+202F are spaces that forbid a line break, so they must not count as
    // wrap spaces.
    for (char32_t c : {U'\n', U'\r', U'\u000B', U'\u0085', U'\u00A0', U'\u2007', U'\u202F', U'\u2028', U'\u2029',
                       U'a', U'\u200B'})
        EXPECT_FALSE(is_wrap_space(c)) << static_cast<uint32_t>(c);
}

TEST(SmartArtText, LineSpans) {
    std::vector<doc::GraphicTextSpan> spans(3);
    spans[0].start = 0, spans[0].end = 5, spans[0].bold = true;
    spans[1].start = 5, spans[1].end = 12, spans[1].font = "F";
    spans[2].start = 12, spans[2].end = 14;
    // The line covers [3,8). Span [0,5) is cut to [3,5) and [5,12) to [5,8); both then move back
    // by 3, giving [0,2) and [2,5) relative to the line.
    const auto line = line_spans(spans, 3, 8);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].start, 0u);
    EXPECT_EQ(line[0].end, 2u);
    EXPECT_TRUE(line[0].bold);
    EXPECT_EQ(line[1].start, 2u);
    EXPECT_EQ(line[1].end, 5u);
    EXPECT_EQ(line[1].font, "F");
    EXPECT_TRUE(line_spans(spans, 14, 20).empty());
    EXPECT_EQ(line_spans(spans, 8, 10).size(), 1u);  // [5,12) reaches in; a span [8,10) of nothing else
}

TEST(SmartArtGeometry, PentagonAndArc) {
    // Points run clockwise from the top: the second is 50 + 50 sin 72 = 97.553 across and 50 - 50
    // cos 72 = 34.549 down.
    const auto p = pentagon_points(50, 50);
    EXPECT_NEAR(p[0].first, 50, 1e-9);
    EXPECT_NEAR(p[0].second, 0, 1e-9);
    EXPECT_NEAR(p[1].first, 97.553, 1e-3);
    EXPECT_NEAR(p[1].second, 34.549, 1e-3);
    std::vector<PointD> pts{{1, 2}};
    // Steps 0 to 36 add 37 points to the one already there. Step 18 is halfway, at 270 degrees,
    // where y is 50 - 20 = 30. The second arc runs from step 3 to step 2 and adds nothing.
    append_arc_points(pts, ArcSpec{180, 180, 50, 50, 50, 20, 0, 36});
    ASSERT_EQ(pts.size(), 38u);
    EXPECT_NEAR(pts[1].first, 0, 1e-9);
    EXPECT_NEAR(pts[19].second, 30, 1e-9);
    append_arc_points(pts, ArcSpec{0, 90, 0, 1, 0, 1, 3, 2});
    EXPECT_EQ(pts.size(), 38u);
}

// Points come in hundredths and percentages in thousandths: 1200 is 12 points, 150000 is 1.5 x 18
// = 27. Results stop at 0, at 1000 points and at ten times the base.
TEST(SmartArtGeometry, TextSpacing) {
    const struct {
        const char* xml;
        float base, factor;
        std::optional<float> expected;
    } cases[] = {
        {R"(<a:pPr><a:spcBef><a:spcPts val="1200"/></a:spcBef></a:pPr>)", 18, 1, 12},
        {R"(<a:pPr><a:spcBef><a:spcPts val="200000"/></a:spcBef></a:pPr>)", 18, 1, 1000},
        {R"(<a:pPr><a:spcBef><a:spcPts val="-5"/></a:spcBef></a:pPr>)", 18, 1, 0},
        {R"(<a:pPr><a:spcBef><a:spcPts val="1200"/></a:spcBef></a:pPr>)", 18, 0.5f, 6},
        {R"(<a:pPr><a:spcBef><a:spcPct val="150000"/></a:spcBef></a:pPr>)", 18, 1, 27},
        {R"(<a:pPr><a:spcBef><a:spcPct val="2000000"/></a:spcBef></a:pPr>)", 18, 1, 180},
        {R"(<a:pPr><a:spcBef><a:spcPts val="x"/><a:spcPct val="100000"/></a:spcBef></a:pPr>)", 18, 1, 18},
        {R"(<a:pPr><a:spcBef><a:spcPct/></a:spcBef></a:pPr>)", 18, 1, std::nullopt},
        {R"(<a:pPr><a:spcAft><a:spcPts val="100"/></a:spcAft></a:pPr>)", 18, 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_text_spacing(&static_cast<const XmlElement&>(fragment(c.xml)), "a:spcBef", c.base, c.factor),
                  c.expected)
            << c.xml;
    EXPECT_FALSE(read_text_spacing(nullptr, "a:spcBef", 1, 1));
}

TEST(SmartArtGeometry, RadialSatellites) {
    const std::vector<std::optional<size_t>> parents{std::nullopt, 0, 1, 0, std::nullopt};
    // Entry 2 is left out because its parent, 1, is itself a satellite; entry 4 has no parent and
    // counts. An end past the list is cut to its size.
    EXPECT_EQ(radial_satellites(parents, 1, 5), (std::vector<size_t>{1, 3, 4}));
    EXPECT_EQ(radial_satellites(parents, 1, 99), (std::vector<size_t>{1, 3, 4}));
    EXPECT_TRUE(radial_satellites(parents, 4, 2).empty());
}

TEST(SmartArtGeometry, DocumentPoint) {
    const struct {
        const char* name;
        const char* xml;
        bool found;
    } cases[] = {
        {"one", R"(<dgm:ptLst><dgm:pt modelId="0" type="doc"/><dgm:pt modelId="1"/></dgm:ptLst>)", true},
        {"two", R"(<dgm:ptLst><dgm:pt type="doc"/><dgm:pt modelId="1"/><dgm:pt type="doc"/></dgm:ptLst>)", false},
        {"none", R"(<dgm:ptLst><dgm:pt type="node"/><dgm:pt/></dgm:ptLst>)", false},
        {"first type decides", R"(<dgm:ptLst><dgm:pt type="node" a:type="doc"/></dgm:ptLst>)", false},
        {"case", R"(<dgm:ptLst><dgm:pt type="Doc"/></dgm:ptLst>)", false},
    };
    for (const auto& c : cases) {
        std::string xml = c.xml;
        // Offset 10 is just behind the root's tag name, so the prefix is declared there.
        xml.insert(10, " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"");
        const XmlElement list = fragment(xml);
        std::vector<XmlElement> pts;
        for (const auto& n : list.children)
            if (n.element() != nullptr) pts.push_back(*n.element());
        auto it = pts.begin();
        // The search moves the iterator past its hit, so the second call shows whether another
        // match follows.
        const XmlElement* first = find_diagram_doc_point(it, pts.end());
        const XmlElement* second = find_diagram_doc_point(it, pts.end());
        EXPECT_EQ(first != nullptr && second == nullptr, c.found) << c.name;
    }
}

TEST(SmartArtGeometry, RotatedExtents) {
    const struct {
        float rot, w, h, dx, dy;
    } cases[] = {
        {90, 200, 100, -50, 50}, {0, 200, 100, 0, 0},  {450, 200, 100, -50, 50},  {NAN, 200, 100, 0, 0},
        {-90, 200, 100, -50, 50}, {180, 200, 100, 0, 0}, {90, 9000, NAN, -2000, 2000}, {INFINITY, 10, 10, 0, 0},
    };
    // Offsets are half the growth of the bounding box: 200 x 100 turned by 90 degrees is 100 x
    // 200, hence -50 and 50. In the NaN row 9000 acts as 4000 and NaN as 0.
    for (const auto& c : cases) {
        const auto [dx, dy] = rotated_extent_offsets(c.rot, c.w, c.h);
        EXPECT_NEAR(dx, c.dx, 1e-3) << c.rot;
        EXPECT_NEAR(dy, c.dy, 1e-3) << c.rot;
    }
    const auto [dx, dy] = rotated_extent_offsets(45, 100, 100);
    EXPECT_NEAR(dx, 50 * (std::sqrt(2.0) - 1), 1e-3);
    EXPECT_NEAR(dy, dx, 1e-6);
}

}  // namespace
}  // namespace tressel::docx
