// Pages of several column zones, paginated and laid out: every line of every
// column stands where its stored segment puts it (vertical position from the
// column's first line, start and width within the column), and no line is
// lost.
#include <tuple>

#include <gtest/gtest.h>

#include "document_core/section_composition.h"
#include "renderer/layout/paginated_page.h"
#include "renderer/layout/render_tree_dump.h"

namespace drel::layout {
namespace {

constexpr double kPx = 96.0 / 7200.0;

model::ColumnDef columns(uint16_t n, uint8_t type, std::vector<uint16_t> widths = {}) {
    model::ColumnDef d;
    d.column_count = n;
    d.column_type = type;
    d.same_width = widths.empty();
    d.widths = std::move(widths);
    d.gaps.assign(d.widths.size(), 0);
    return d;
}

// One line "가나다" of 1000 HWPUNIT with 600 spacing at vpos, in a piece
// (column_start, width) of its column.
model::HwpParagraph line_paragraph(int32_t vpos, int32_t width, int32_t start = 0) {
    model::HwpParagraph p;
    p.text = "가나다";
    p.char_offsets = {0, 1, 2};
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    model::LineSeg seg;
    seg.vertical_pos = vpos;
    seg.line_height = seg.text_height = 1000;
    seg.baseline_distance = 850;
    seg.line_spacing = 600;
    seg.column_start = start;
    seg.segment_width = width;
    p.line_segs.push_back(seg);
    return p;
}

model::Control column_control(model::ColumnDef d) {
    return model::Control::make<model::ControlKind::ColumnDef>(std::move(d));
}

TEST(ColumnZones, ThreeZonesOnAPageShowEveryColumnAtItsStoredPlace) {
    // A balanced three-column zone (two lines in each column), a two-column
    // zone of uneven widths (12000 and 36000) and a one-column zone, all on
    // one page; the stored layout counts from the page top. The second line
    // of the wide column was set beside an object, in a piece 16000 wide
    // 20000 in: it is no line of the narrow column's width, and stays.
    for (const uint8_t type : {uint8_t{1}, uint8_t{0}}) {
        std::vector<model::HwpParagraph> paras;
        for (int32_t v : {0, 1600, 0, 1600, 0, 1600}) paras.push_back(line_paragraph(v, 16000));
        paras[0].controls.push_back(column_control(columns(3, type)));
        paras[0].char_offsets = {8, 9, 10};
        paras.push_back(line_paragraph(3200, 12000));
        paras.push_back(line_paragraph(4800, 12000));
        paras.push_back(line_paragraph(3200, 36000));
        paras.push_back(line_paragraph(4800, 16000, 20000));
        paras[6].break_type = 2;
        paras[6].controls.push_back(column_control(columns(2, 0, {12000, 36000})));
        paras[6].char_offsets = {8, 9, 10};
        paras.push_back(line_paragraph(6400, 48000));
        paras.push_back(line_paragraph(8000, 48000));
        paras[10].break_type = 2;
        paras[10].controls.push_back(column_control(columns(1, 0)));
        paras[10].char_offsets = {8, 9, 10};

        const Laid laid = paginate_and_lay(paras, columns(3, type));
        ASSERT_EQ(laid.pages.size(), 1u) << int(type);
        std::vector<std::tuple<uint64_t, double, double, double>> want;
        const double third = 16000 * kPx;
        for (uint64_t k = 0; k < 6; ++k)
            want.emplace_back(k, third * double(k / 2), (k % 2) * 1600 * kPx, third);
        want.emplace_back(6, 0.0, 3200 * kPx, 12000 * kPx);
        want.emplace_back(7, 0.0, 4800 * kPx, 12000 * kPx);
        want.emplace_back(8, 12000 * kPx, 3200 * kPx, 36000 * kPx);
        want.emplace_back(9, 32000 * kPx, 4800 * kPx, 16000 * kPx);
        want.emplace_back(10, 0.0, 6400 * kPx, 48000 * kPx);
        want.emplace_back(11, 0.0, 8000 * kPx, 48000 * kPx);
        const auto got = body_lines(laid.pages[0]);
        ASSERT_EQ(got.size(), want.size()) << int(type) << "\n" << dump_render_tree(laid.pages[0]);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(std::get<0>(got[i]), std::get<0>(want[i])) << int(type);
            EXPECT_NEAR(std::get<1>(got[i]), std::get<1>(want[i]), 1.0) << int(type) << " para " << std::get<0>(got[i]);
            EXPECT_NEAR(std::get<2>(got[i]), std::get<2>(want[i]), 1.0) << int(type) << " para " << std::get<0>(got[i]);
            EXPECT_NEAR(std::get<3>(got[i]), std::get<3>(want[i]), 1.0) << int(type) << " para " << std::get<0>(got[i]);
        }
    }
}

TEST(ColumnZones, ComposedLinesShowInEveryColumnOfUnevenWidths) {
    // Paragraphs without stored lines in columns of 160 and 480 px: drel
    // composes them once, in a width that fits both columns, and every
    // composed line is drawn, the wide column's as well, none wider than
    // its column.
    std::vector<model::HwpParagraph> paras;
    for (int k = 0; k < 8; ++k) {
        model::HwpParagraph p;
        for (int w = 0; w < 40; ++w) p.text += "가나다 ";
        for (uint32_t i = 0; i < 160; ++i) p.char_offsets.push_back(i);
        p.char_shapes.push_back(model::CharShapeRef{0, 0});
        paras.push_back(std::move(p));
    }
    const model::ColumnDef cd = columns(2, 0, {12000, 36000});
    paras[0].controls.push_back(column_control(cd));
    paras[0].char_offsets.clear();
    for (uint32_t i = 0; i < 160; ++i) paras[0].char_offsets.push_back(i + 8);
    std::vector<model::Section> sections(1);
    sections[0].section_def.page_def.width = 48000;
    sections[0].section_def.page_def.height = 30000;
    sections[0].paragraphs = paras;
    core::compose_sections(sections, ten_px_styles(), 96.0);
    size_t composed = 0;
    for (const auto& p : sections[0].paragraphs) composed += p.line_segs.size();

    const Laid laid = paginate_and_lay(sections[0].paragraphs, cd);
    ASSERT_GE(laid.pages.size(), 1u);
    size_t drawn = 0, in_wide = 0;
    for (const RenderTree& page : laid.pages)
        for (const auto& [para, x, y, width] : body_lines(page)) {
            ++drawn;
            const bool wide = x >= 12000 * kPx - 1.0;
            in_wide += wide ? 1 : 0;
            EXPECT_LE(x + width, (wide ? 48000 : 12000) * kPx + 1.0) << "para " << para;
        }
    EXPECT_GT(in_wide, 0u);
    EXPECT_EQ(drawn, composed);
}

}  // namespace
}  // namespace drel::layout
