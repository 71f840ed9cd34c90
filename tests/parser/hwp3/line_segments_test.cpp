// HWP 3 line segments: metrics of the base size and spacing mode, segments
// from line records, synthetic lines, the single empty line record,
// vertical positions and page starts, the lines beside floating pictures
// and the single-line paragraph flag.
#include "parser/hwp3/line_segments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/document.h"
#include "parser/hwp3/hwp3.h"
#include "parser/hwp3/hwp3_fixture.h"

namespace drel::hwp3 {
namespace {

using fixture::Bytes;
using fixture::Para;

// Runs the paragraphs through the whole file parser as the only body list. A failed parse records
// a test failure and gives an empty vector; otherwise the first section's paragraphs are copied
// out, so they outlive the parsed document.
std::vector<model::HwpParagraph> read_paras(const std::vector<Para>& paras) {
    fixture::Doc d;
    d.body = fixture::list(paras);
    auto doc = parse_hwp3(fixture::file(d));
    EXPECT_TRUE(doc) << (doc ? "" : model::to_string(doc.error()));
    return doc ? doc->sections[0].paragraphs : std::vector<model::HwpParagraph>{};
}

// A spacing with bit 0x8000 set is a fixed distance in quarter-point-like file units, four model
// units each; without the bit it is a percentage. With no line records the parser has to make the
// lines itself.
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
    // 20 * 4 = 80 falls under the minimum of 100, and the other metrics then follow from 100:
    // baseline 85, spacing 60.
    tiny.char_shape.size = 20;  // base size 80: raised to 100
    // The baseline is 85% of the text height. Percent spacing adds the part above 100%: 1200 at
    // 200% gives 1200. Fixed spacing is the distance less the text height: 300 * 4 - 1000 = 200.
    // The tiny case raises the line height to 100 but still takes its spacing from the unraised
    // 20. The f3 of 5 beside f2 = 300 matters: a record holding only a larger height is treated as
    // empty.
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
    // The caption list follows the 348 fixed bytes, and it has to be there even when it holds no
    // paragraphs.
    fixture::put(pic, fixture::list({}));
    Para p;
    p.shape = fixture::ParaShapeFields{};
    p.text.generic(11, 0, pic).end();
    p.lines = {{0, 0, 250, 0, 0, 0, 0}};
    const auto paras = read_paras({p});
    ASSERT_EQ(paras[0].line_segs.size(), 1u);
    // The picture record's size fields are zero, so the line keeps the metrics of the base size:
    // 850 is 85% of 1000 and 600 is its 60% spacing.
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
    // A line takes 38 characters once a text is long enough to break, yet 40 characters still stay
    // whole, so the limit for breaking is higher than the length of a broken line. A space inside
    // the 38 wins over the count: with one at index 30 the next line starts at 31, after the
    // space.
    const std::vector<Case> cases = {
        {"one word of 45", word, {0, 38}},
        {"a space after character 30", spaced, {0, 31}},
        {"40 characters stay one line", std::string(40, 'z'), {0}},
        {"100 characters", std::string(100, 'w'), {0, 38, 76}},
    };
    // The record in the second reading has f3 = 7, which keeps it from counting as an empty
    // record, so this covers a real record that spans a text too long for one line.
    for (const auto& c : cases) {
        const auto paras = read_paras({fixture::text_para(c.text)});
        EXPECT_EQ(starts(paras[0]), c.starts) << c.name;
        // One stored record for the whole text breaks the same way.
        const auto one = read_paras({shaped(c.text, 160, {{0, 0, 0, 7, 0, 0, 0}})});
        EXPECT_EQ(starts(one[0]), c.starts) << c.name << " with one record";
        // Lines broken here by count are marked for composition to break
        // again by the characters' widths.
        EXPECT_EQ(paras[0].line_measured, c.starts.size() > 1) << c.name;
        EXPECT_EQ(one[0].line_measured, c.starts.size() > 1) << c.name << " with one record";
    }
}

TEST(Hwp3LineSegments, RecordsGiveStartsAndVerticalPositions) {
    // "abcdef" with lines at slots 0 and 3, then a paragraph after it.
    Para p = shaped("abcdef", 160, {{0, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 100, 0, 0, 0}, {50, 0, 0, 0, 0, 0, 0}});
    const auto paras = read_paras({p, shaped("g", 160)});
    ASSERT_EQ(paras[0].line_segs.size(), 3u);
    // Slot 50 lies past the end of "abcdef", so the third line gets the start of the line before
    // it, 3, and the starts never go backwards.
    EXPECT_EQ(starts(paras[0]), (std::vector<uint32_t>{0, 3, 3}));
    EXPECT_EQ(paras[0].line_segs[0].vertical_pos, 0);
    // One line advances by its height plus its spacing, 1000 + 600. The next paragraph carries on
    // from the last line, which is why it stands at 1600 after the restart at 0.
    EXPECT_EQ(paras[0].line_segs[1].vertical_pos, 1600);
    EXPECT_EQ(paras[0].line_segs[2].vertical_pos, 0) << "f3 went back: a new page";
    EXPECT_EQ(paras[1].line_segs[0].vertical_pos, 1600);
}

TEST(Hwp3LineSegments, PageStartsAndSingleEmptyLines) {
    Para asks = shaped("a", 160);
    asks.flags = 2;  // the next paragraph starts a page
    // Here the request sits in the last word of the paragraph's own line record, so it acts on
    // this paragraph and not on the one after it.
    Para flagged = shaped("c", 160, {{0, 0, 0, 0, 0, 0, 0x8001}});
    const auto paras = read_paras({shaped("x", 160), asks, shaped("b", 160), flagged});
    std::vector<int> breaks;
    for (const auto& p : paras) breaks.push_back(p.break_type);
    // The first 3 comes from the flags of the paragraph before it, the second from the paragraph's
    // own record. The asking paragraph itself stays at 0 and keeps its place at 1600 on the old
    // page.
    EXPECT_EQ(breaks, (std::vector<int>{0, 0, 3, 3}));
    EXPECT_EQ(paras[2].line_segs[0].vertical_pos, 0);
    EXPECT_EQ(paras[1].line_segs[0].vertical_pos, 1600);

    // One record with only a height, larger than the base size.
    const auto single = read_paras({shaped("t", 160, {{0, 0, 300, 0, 0, 0, 0}}), shaped("", 160, {{0, 0, 300, 0, 0, 0, 0}})});
    // The record's 300 would make 1200, but the text height stays at the base size of 1000, and
    // the line height is stored as 0. Only the paragraph with text gets that 0; the empty one
    // keeps a full height.
    EXPECT_EQ(single[0].line_segs[0].line_height, 0);
    EXPECT_EQ(single[0].line_segs[0].text_height, 1000);
    EXPECT_EQ(single[0].line_segs[0].line_spacing, 600);
    EXPECT_EQ(single[1].line_segs[0].line_height, 1000);
}

// ---- Floating pictures -----------------------------------------------------------

// The fixture's A4 page: left margin and text width in HWPUNIT.
constexpr TextArea kA4{2126 * 4, (14882 - 2 * 2126) * 4};

// The text area is 42520 wide and starts 8504 from the paper's edge. A picture from 4000 to 12000
// leaves 42520 - 12000 = 30520 on its right. One from 30000 to 38000 leaves only 4520 there, so
// lines take the 30000 on its left. The picture from 100 to 50100 gives no wrap although 100 units
// remain before it.
TEST(Hwp3LineSegments, FloatingPictureWrapValues) {
    struct Case {
        const char* name;
        model::CommonObjAttr a;
        std::optional<WrapValues> wrap;
    };
    auto at = [](int32_t x, uint32_t w, model::HorzRelTo ref = model::HorzRelTo::Para) {
        model::CommonObjAttr a;
        a.horz_rel_to = ref;
        a.vert_rel_to = model::VertRelTo::Para;
        a.text_wrap = model::TextWrap::Square;
        a.horizontal_offset = x;
        a.width = w;
        return a;
    };
    // Takes the attributes by value, so each case changes its own copy.
    auto with = [](model::CommonObjAttr a, auto change) {
        change(a);
        return a;
    };
    const std::vector<Case> cases = {
        {"left half: lines to its right", at(4000, 8000), WrapValues{12000, 30520}},
        {"right half: lines to its left", at(30000, 8000), WrapValues{0, 30000}},
        {"paper offsets count from the text", at(8504 + 4000, 8000, model::HorzRelTo::Paper), WrapValues{12000, 30520}},
        {"as a character", with(at(4000, 8000), [](auto& a) { a.treat_as_char = true; }), std::nullopt},
        {"top and bottom", with(at(4000, 8000), [](auto& a) { a.text_wrap = model::TextWrap::TopAndBottom; }),
         std::nullopt},
        {"no horizontal offset", at(0, 8000), std::nullopt},
        {"left of the text", at(-9000, 8000), std::nullopt},
        {"right of the text", at(42520, 8000), std::nullopt},
        {"no room beside it", at(100, 50000), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto w = floating_wrap(c.a, kA4);
        ASSERT_EQ(w.has_value(), c.wrap.has_value()) << c.name;
        // Both sides are empty at this point, and reading the values below needs one to be
        // present.
        if (!w) continue;
        EXPECT_EQ(w->column_start, c.wrap->column_start) << c.name;
        EXPECT_EQ(w->segment_width, c.wrap->segment_width) << c.name;
    }
}

// Sizes are in file units, a quarter of the model's: the default width of 2000 becomes 8000 and an
// h_offset of 7500 becomes 30000. With the default h_offset of 0 no lines wrap beside the picture.
struct PictureFields {
    uint8_t anchor = 1;  // paragraph
    int16_t h_offset = 0, v_offset = 0;
    uint16_t width = 2000, height = 1000;
    uint16_t margin_top = 0, margin_bottom = 0;
};

// A paragraph "p" with a square-wrapped picture.
Para picture_para(const PictureFields& f, std::vector<std::array<uint16_t, 7>> lines) {
    Bytes rec(348, 0);
    rec[8] = f.anchor;
    rec[9] = 2;  // square
    // The cast keeps the bit pattern, so a negative offset is stored as its two's complement word.
    fixture::put_at16(rec, 10, static_cast<uint16_t>(f.h_offset));
    fixture::put_at16(rec, 12, static_cast<uint16_t>(f.v_offset));
    fixture::put_at16(rec, 22, f.margin_top);
    fixture::put_at16(rec, 24, f.margin_bottom);
    fixture::put_at16(rec, 42, f.width);
    fixture::put_at16(rec, 44, f.height);
    fixture::put(rec, fixture::list({}));
    Para p;
    p.shape = fixture::ParaShapeFields{};
    p.text.ascii("p").generic(11, 0, rec).end();
    p.lines = std::move(lines);
    return p;
}

std::vector<std::vector<int32_t>> widths(const std::vector<model::HwpParagraph>& paras) {
    std::vector<std::vector<int32_t>> out;
    for (const auto& p : paras) {
        // Added before the lines are read, so a paragraph without lines still has an entry and the
        // indexes match the paragraphs.
        out.emplace_back();
        for (const auto& s : p.line_segs) out.back().push_back(s.segment_width);
    }
    return out;
}

// 1000 file units make 4000 of text height, and 60% spacing adds 2400, which gives the 6400 per
// line. f3 is the line's stored position in file units.
std::array<uint16_t, 7> tall_line(uint16_t f3) { return {0, 0, 1000, f3, 0, 0, 0}; }

TEST(Hwp3LineSegments, LinesInAPicturesRangeOfLineRecordsWrap) {
    // A picture on the right of the text (lines to its left are 30000 wide)
    // from line position 100 for 1000 units. Every line is 6400 high, so all
    // but the first are below the picture's bottom by vertical position: a
    // line there that is not in the range takes the text width, 42520.
    const Para right = picture_para({.h_offset = 7500}, {tall_line(100)});
    Para asks_page = right;
    asks_page.flags = 2;
    const Para top = picture_para({.h_offset = 7500}, {tall_line(0)});
    // The offset moves the range down to start at 100 while the paragraph's own line stays at 0.
    const Para below_top = picture_para({.h_offset = 7500, .v_offset = 100}, {tall_line(0)});
    auto text = [](std::vector<std::array<uint16_t, 7>> lines) { return shaped("t", 160, std::move(lines)); };
    struct Case {
        const char* name;
        std::vector<Para> paras;
        std::vector<std::vector<int32_t>> widths;
    };
    // The range runs from 100 to 1100. The fourth paragraph has a line at 1000, inside it, but
    // ends at 1300, so the paragraph as a whole takes the full width. That also ends the range:
    // the line at 1050 after it no longer wraps. A paragraph without records has no position to
    // compare and wraps only when the range begins at 0.
    const std::vector<Case> cases = {
        {"lines inside the range, then a paragraph ending past it",
         {right, text({tall_line(300), tall_line(700)}), text({tall_line(900), tall_line(1000)}),
          text({tall_line(1000), tall_line(1300)}), text({tall_line(1050)})},
         {{30000}, {30000, 30000}, {30000, 30000}, {42520, 42520}, {42520}}},
        {"line positions going back: a new page", {right, text({tall_line(50)})}, {{30000}, {42520}}},
        {"the header asks for a new page", {asks_page, text({tall_line(300)})}, {{30000}, {42520}}},
        {"no line records, range from the top", {top, shaped("t", 160)}, {{30000}, {30000}}},
        {"no line records, range lower", {below_top, shaped("t", 160)}, {{30000}, {42520}}},
    };
    for (const auto& c : cases) EXPECT_EQ(widths(read_paras(c.paras)), c.widths) << c.name;
}

TEST(Hwp3LineSegments, LinesAboveAPicturesBottomWrap) {
    // A picture on the left near the top of the paper, 4000 high with 400
    // margins above and below: its paragraph starts the vertical positions
    // again, and lines above 4800 stand right of it.
    auto doc = [](int16_t v_offset) {
        Para before_page = shaped("f", 160);
        before_page.flags = 2;
        return read_paras({shaped("a", 160), shaped("b", 160),
                           picture_para({.anchor = 3, .h_offset = 2126 + 1000, .v_offset = v_offset,
                                         .margin_top = 100, .margin_bottom = 100},
                                        {}),
                           shaped("d", 160), shaped("e", 160), before_page, shaped("g", 160)});
    };
    const auto near = doc(100);
    // The paragraphs ahead of the picture keep a width of 0. From the picture on, lines at 0, 1600
    // and 3200 are above 4800 and wrap; the one at 4800 is not above it and takes the full 42520.
    const std::vector<std::vector<int32_t>> expected = {{0}, {0}, {30520}, {30520}, {30520}, {42520}, {42520}};
    EXPECT_EQ(widths(near), expected);
    std::vector<int32_t> columns, positions;
    for (const auto& p : near) {
        columns.push_back(p.line_segs[0].column_start);
        positions.push_back(p.line_segs[0].vertical_pos);
    }
    EXPECT_EQ(columns, (std::vector<int32_t>{0, 0, 12000, 12000, 12000, 0, 0}));
    EXPECT_EQ(positions, (std::vector<int32_t>{0, 1600, 0, 1600, 3200, 4800, 0}));

    // Placed lower on the paper it keeps the running position: the bottom is
    // 3200 + 4800, which the sixth paragraph's line reaches.
    const auto low = doc(3000);
    // Two lines of 1600 come before the picture's paragraph. Three more bring the sixth paragraph
    // to 3200 + 4800 = 8000, exactly the bottom, where wrapping stops.
    EXPECT_EQ(low[2].line_segs[0].vertical_pos, 3200);
    EXPECT_EQ(low[5].line_segs[0].vertical_pos, 8000);
    EXPECT_EQ(widths(low), expected);
}

TEST(Hwp3LineSegments, SingleLineParagraphsOfEmptyRecordsKeepTheirLines) {
    // Only the height is set, and at 300 it is larger than the base size of 250; both make the
    // record count as empty.
    const std::array<uint16_t, 7> empty_record{0, 0, 300, 0, 0, 0, 0};
    Para with_control = picture_para({}, {empty_record});
    auto flags = [](const std::vector<model::HwpParagraph>& paras) {
        std::vector<int> out;
        for (const auto& p : paras) out.push_back(p.line_geometry_flag);
        return out;
    };
    struct Case {
        const char* name;
        std::vector<Para> paras;
        std::vector<int> flags;
    };
    // The flag depends on the whole document: one real record in the second paragraph takes it
    // away from the first. That is why the cases are parsed as separate documents.
    const std::vector<Case> cases = {
        {"text with one empty record; empty text; no record; a control",
         {shaped("a", 160, {empty_record}), shaped("", 160, {empty_record}), shaped("b", 160), with_control},
         {1, 0, 0, 0}},
        {"another paragraph with a real record",
         {shaped("a", 160, {empty_record}), shaped("b", 160, {{0, 0, 300, 5, 0, 0, 0}})},
         {0, 0}},
        {"a long text breaks into more lines", {shaped(std::string(45, 'x'), 160, {empty_record})}, {0}},
    };
    for (const auto& c : cases) EXPECT_EQ(flags(read_paras(c.paras)), c.flags) << c.name;
}

}  // namespace
}  // namespace drel::hwp3
