#include "renderer/pagination/section_measure.h"

#include <gtest/gtest.h>

#include "renderer/pagination/pagination_fixtures.h"

namespace drel::text {
namespace {

using namespace drel::testing::pg;

text::ResolvedStyleSet spacing_styles(uint8_t kind, double value) {
    text::ResolvedStyleSet s;
    text::ResolvedCharStyle c;
    c.font_size = 20.0;
    s.char_styles.push_back(c);
    text::ResolvedParaStyle p;
    p.line_spacing_type = kind;
    p.line_spacing = value;
    s.para_styles.push_back(p);
    return s;
}

text::ComposedParagraph one_line(int32_t height) {
    text::ComposedParagraph cp;
    text::ComposedLine l;
    l.line_height = height;
    l.line_spacing = 600;
    text::ComposedRun r;
    r.char_shape_id = 0;
    l.runs.push_back(r);
    cp.lines.push_back(l);
    return cp;
}

TEST(MeasureParagraph, RaisedLineFollowsTheSpacingRule) {
    struct Case {
        uint8_t kind;
        double value;
        double spacing;
    } cases[] = {{0, 160, 12}, {1, 30, 10}, {2, 5, 5}, {3, 15, 0}};
    model::HwpParagraph p;
    const text::ComposedParagraph cp = one_line(1000);
    for (const Case& c : cases) {
        const MeasuredParagraph m = measure_paragraph(kDpi, p, &cp, spacing_styles(c.kind, c.value), 0, false, false, 0);
        ASSERT_EQ(m.line_heights.size(), 1u);
        EXPECT_DOUBLE_EQ(m.line_heights[0], 20.0);
        EXPECT_DOUBLE_EQ(m.line_spacings[0], c.spacing) << int(c.kind);
        EXPECT_DOUBLE_EQ(m.total_height, 20.0 + c.spacing);
    }
}

TEST(MeasureParagraph, BareParagraphIsOneDefaultLine) {
    model::HwpParagraph p;
    p.para_shape_id = 9;  // no such style
    const MeasuredParagraph m = measure_paragraph(kDpi, p, nullptr, text::ResolvedStyleSet{}, 0, false, false, 0);
    ASSERT_EQ(m.line_heights.size(), 1u);
    EXPECT_NEAR(m.line_heights[0], 13.3333333, 1e-6);
    EXPECT_DOUBLE_EQ(m.line_spacings[0], 8.0);
    EXPECT_EQ(m.spacing_before, 0.0);
    EXPECT_EQ(m.spacing_after, 0.0);
}

TEST(MeasureParagraph, ClickHereGuideTextIsTakenOff) {
    model::HwpParagraph p;
    for (int j = 0; j < 3; ++j) p.line_segs.push_back(seg(j * 20, 20, 0, uint32_t(j * 8)));
    model::Field f;
    f.field_type = model::FieldType::ClickHere;
    f.command = "Clickhere:set:24:Direction:wstring:6:abcdef HelpState:wstring:0: ";
    p.controls.push_back(control<model::ControlKind::Field>(f));
    // Guide text of 6 units: segments before the first one starting at 16
    // or later are left out (two of three).
    const MeasuredParagraph m = measure_paragraph(kDpi, p, nullptr, styles(), 0, false, false, 0);
    EXPECT_EQ(m.line_heights.size(), 1u);
    EXPECT_DOUBLE_EQ(m.total_height, std::max(20.0 - 40.0, 0.0));
}

TEST(MeasureParagraph, ClickHereGuideTextTakesNoComposedLineOff) {
    // Three composed lines of 20 px in a paragraph holding a click-here
    // field with a 6-unit guide text: every composed line is drawn, so the
    // paragraph is 60 px tall (the guide text takes off stored lines only).
    model::HwpParagraph p = text_para(3, 0, std::string(24, 'a'));
    for (size_t j = 0; j < 3; ++j) p.line_segs[j].text_start = uint32_t(j * 8);
    model::Field f;
    f.field_type = model::FieldType::ClickHere;
    f.command = "Clickhere:set:24:Direction:wstring:6:abcdef HelpState:wstring:0: ";
    p.controls.push_back(control<model::ControlKind::Field>(f));
    const text::ComposedParagraph cp = text::compose_paragraph(p);
    ASSERT_EQ(cp.lines.size(), 3u);
    const MeasuredParagraph m = measure_paragraph(kDpi, p, &cp, styles(), 0, false, false, 0);
    ASSERT_EQ(m.line_heights.size(), 3u);
    double lines = 0.0;
    for (size_t j = 0; j < 3; ++j) lines += m.line_heights[j] + m.line_spacings[j];
    EXPECT_DOUBLE_EQ(m.total_height, lines);
    EXPECT_GE(m.total_height, 60.0);
}

// A row set in pieces beside an object is one line tall for pagination.
TEST(MeasureParagraph, RowSetInPiecesIsOneLineTall) {
    model::HwpParagraph p;
    p.text = "aa bb cc dd";
    for (int32_t i = 0; i < 4; ++i) {
        model::LineSeg seg;
        seg.text_start = uint32_t(3 * i);
        seg.vertical_pos = i < 3 ? 0 : 1600;  // three pieces, then a full row
        seg.column_start = i < 3 ? i * 10000 : 0;
        seg.segment_width = i < 3 ? 5000 : 30000;
        seg.line_height = 1000;
        seg.line_spacing = 600;
        p.line_segs.push_back(seg);
    }
    const MeasuredParagraph m = measure_paragraph(kDpi, p, nullptr, text::ResolvedStyleSet{}, 0, false, false, 0);
    EXPECT_NEAR(m.total_height, 2 * 1600 * kDpi / 7200, 1e-9);
}

TEST(MeasureSection, DirtyFlagsChooseWhatIsMeasuredAgain) {
    std::vector<model::HwpParagraph> paras{text_para(1), text_para(1), table_para(block_table({1}))};
    const auto st = styles();
    std::vector<text::ComposedParagraph> composed;
    for (const auto& p : paras) composed.push_back(text::compose_paragraph(p));
    MeasuredSection prev = measure_section(kDpi, paras, composed, st);
    prev.paragraphs[0].total_height = 999;  // marks a copied entry
    prev.paragraphs[1].total_height = 999;
    prev.tables[0].total_height = 999;

    const MeasuredSection m =
        measure_section_incremental(kDpi, paras, composed, st, prev, std::vector<bool>{false, true});
    EXPECT_EQ(m.paragraphs[0].total_height, 999);  // clean: copied
    EXPECT_EQ(m.paragraphs[1].total_height, 20);   // dirty: measured
    EXPECT_EQ(m.paragraphs[2].total_height, 20);   // beyond the flags: measured
    EXPECT_EQ(m.tables[0].total_height, 999);      // clean table: copied

    paras[2].controls[0].table()->dirty = true;
    const MeasuredSection d =
        measure_section_incremental(kDpi, paras, composed, st, prev, std::vector<bool>{false, false, false});
    EXPECT_EQ(d.tables[0].total_height, 20);  // dirty table: measured although its paragraph is copied

    // A clean table whose paragraph moved finds no entry and is measured.
    paras[2].controls[0].table()->dirty = false;
    paras.insert(paras.begin(), text_para(1));
    composed.insert(composed.begin(), text::compose_paragraph(paras[0]));
    const MeasuredSection moved = measure_section_reusing_tables(kDpi, paras, composed, st, prev);
    EXPECT_EQ(moved.tables[0].para_index, 3u);
    EXPECT_EQ(moved.tables[0].total_height, 20);
}

}  // namespace
}  // namespace drel::text
