// HWP 3 line segments: metrics of the base size and spacing mode, segments
// from line records, synthetic lines, the single empty line record,
// vertical positions and page starts.
#include "parser/hwp3/line_segments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/document.h"
#include "parser/hwp3/hwp3.h"
#include "parser/hwp3/hwp3_fixture.h"

namespace drel::hwp3 {
namespace {

using fixture::Bytes;
using fixture::Para;

std::vector<model::HwpParagraph> read_paras(const std::vector<Para>& paras) {
    fixture::Doc d;
    d.body = fixture::list(paras);
    auto doc = parse_hwp3(fixture::file(d));
    EXPECT_TRUE(doc) << (doc ? "" : model::to_string(doc.error()));
    return doc ? doc->sections[0].paragraphs : std::vector<model::HwpParagraph>{};
}

Para shaped(std::string_view text, uint16_t spacing, std::vector<std::array<uint16_t, 7>> lines = {}) {
    Para p = fixture::text_para(text);
    p.shape = fixture::ParaShapeFields{.line_spacing = spacing};
    p.lines = std::move(lines);
    return p;
}

TEST(Hwp3LineSegments, MetricsOfSizeAndSpacing) {
    struct Case {
        const char* name;
        Para para;
        int32_t line_height, text_height, baseline, spacing;
    };
    Para tiny = shaped("a", 160);
    tiny.char_shape.size = 20;  // base size 80: raised to 100
    const std::vector<Case> cases = {
        {"percent 160", shaped("a", 160), 1000, 1000, 850, 600},
        {"fixed 2400", shaped("a", 0x8000 | 300), 1200, 1000, 850, 200},
        {"tiny fixed", shaped("a", 0x8000 | 5), 100, 1000, 850, 20 - 1000},
        {"size raised to 100", tiny, 100, 100, 85, 60},
        {"line record f2 = 250, percent", shaped("a", 160, {{0, 0, 250, 0, 0, 0, 0}}), 1000, 1000, 850, 600},
        {"line record f2 = 300, percent 200", shaped("a", 200, {{0, 0, 300, 5, 0, 0, 0}}), 1200, 1200, 1020, 1200},
        {"line record f2 = 300, fixed", shaped("a", 0x8000 | 300, {{0, 0, 300, 5, 0, 0, 0}}), 1200, 1200, 1020, 0},
    };
    for (const auto& c : cases) {
        const auto paras = read_paras({c.para});
        ASSERT_EQ(paras.size(), 1u) << c.name;
        ASSERT_EQ(paras[0].line_segs.size(), 1u) << c.name;
        const auto& s = paras[0].line_segs[0];
        EXPECT_EQ(s.line_height, c.line_height) << c.name;
        EXPECT_EQ(s.text_height, c.text_height) << c.name;
        EXPECT_EQ(s.baseline_distance, c.baseline) << c.name;
        EXPECT_EQ(s.line_spacing, c.spacing) << c.name;
        EXPECT_EQ(s.tag, kLineSegTag) << c.name;
    }
}

TEST(Hwp3LineSegments, InlinePictureSetsTheSpacingOfRecordedLines) {
    Bytes pic(348, 0);
    pic[74] = 0;  // image, anchored as a character
    fixture::put(pic, fixture::list({}));
    Para p;
    p.shape = fixture::ParaShapeFields{};
    p.text.generic(11, 0, pic).end();
    p.lines = {{0, 0, 250, 0, 0, 0, 0}};
    const auto paras = read_paras({p});
    ASSERT_EQ(paras[0].line_segs.size(), 1u);
    EXPECT_EQ(paras[0].line_segs[0].text_height, 1000);
    EXPECT_EQ(paras[0].line_segs[0].baseline_distance, 850);
    EXPECT_EQ(paras[0].line_segs[0].line_spacing, 600);
}

std::vector<uint32_t> starts(const model::HwpParagraph& p) {
    std::vector<uint32_t> out;
    for (const auto& s : p.line_segs) out.push_back(s.text_start);
    return out;
}

TEST(Hwp3LineSegments, SyntheticLinesForLongParagraphsWithoutRecords) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint32_t> starts;
    };
    const std::string word(45, 'x');
    std::string spaced(45, 'y');
    spaced[30] = ' ';
    const std::vector<Case> cases = {
        {"one word of 45", word, {0, 38}},
        {"a space after character 30", spaced, {0, 31}},
        {"40 characters stay one line", std::string(40, 'z'), {0}},
        {"100 characters", std::string(100, 'w'), {0, 38, 76}},
    };
    for (const auto& c : cases) {
        const auto paras = read_paras({fixture::text_para(c.text)});
        EXPECT_EQ(starts(paras[0]), c.starts) << c.name;
        // One stored record for the whole text breaks the same way.
        const auto one = read_paras({shaped(c.text, 160, {{0, 0, 0, 7, 0, 0, 0}})});
        EXPECT_EQ(starts(one[0]), c.starts) << c.name << " with one record";
    }
}

TEST(Hwp3LineSegments, RecordsGiveStartsAndVerticalPositions) {
    // "abcdef" with lines at slots 0 and 3, then a paragraph after it.
    Para p = shaped("abcdef", 160, {{0, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 100, 0, 0, 0}, {50, 0, 0, 0, 0, 0, 0}});
    const auto paras = read_paras({p, shaped("g", 160)});
    ASSERT_EQ(paras[0].line_segs.size(), 3u);
    EXPECT_EQ(starts(paras[0]), (std::vector<uint32_t>{0, 3, 3}));
    EXPECT_EQ(paras[0].line_segs[0].vertical_pos, 0);
    EXPECT_EQ(paras[0].line_segs[1].vertical_pos, 1600);
    EXPECT_EQ(paras[0].line_segs[2].vertical_pos, 0) << "f3 went back: a new page";
    EXPECT_EQ(paras[1].line_segs[0].vertical_pos, 1600);
}

TEST(Hwp3LineSegments, PageStartsAndSingleEmptyLines) {
    Para asks = shaped("a", 160);
    asks.flags = 2;  // the next paragraph starts a page
    Para flagged = shaped("c", 160, {{0, 0, 0, 0, 0, 0, 0x8001}});
    const auto paras = read_paras({shaped("x", 160), asks, shaped("b", 160), flagged});
    std::vector<int> breaks;
    for (const auto& p : paras) breaks.push_back(p.break_type);
    EXPECT_EQ(breaks, (std::vector<int>{0, 0, 3, 3}));
    EXPECT_EQ(paras[2].line_segs[0].vertical_pos, 0);
    EXPECT_EQ(paras[1].line_segs[0].vertical_pos, 1600);

    // One record with only a height, larger than the base size.
    const auto single = read_paras({shaped("t", 160, {{0, 0, 300, 0, 0, 0, 0}}), shaped("", 160, {{0, 0, 300, 0, 0, 0, 0}})});
    EXPECT_EQ(single[0].line_segs[0].line_height, 0);
    EXPECT_EQ(single[0].line_segs[0].text_height, 1000);
    EXPECT_EQ(single[0].line_segs[0].line_spacing, 600);
    EXPECT_EQ(single[1].line_segs[0].line_height, 1000);
}

}  // namespace
}  // namespace drel::hwp3
