// Lines drel composes for a section whose columns differ in width: every
// column's lines are as wide as that column, the ones of a paragraph going
// on into the next column as wide as that one, and a save keeps them so.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "document_core/document_core.h"
#include "document_core/editing_fixtures.h"
#include "document_core/document_loading.h"
#include "document_core/hwp5_export.h"
#include "document_core/hwpx_save.h"
#include "document_core/section_composition.h"
#include "model/document.h"
#include "renderer/pagination/pagination.h"
#include "renderer/pagination/pagination_fixtures.h"

namespace drel::core {
namespace {

using drel::testing::pg::control;

model::HwpParagraph words(int n, uint32_t first_offset) {
    model::HwpParagraph p = model::new_empty_paragraph();
    p.line_segs.clear();  // the file stores none
    for (int i = 0; i < n; ++i) p.text += "word ";
    for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i + first_offset);
    p.char_count = uint32_t(p.text.size() + first_offset + 1);
    return p;
}

model::HwpDocument columns_document(const std::vector<uint16_t>& widths, int paragraphs) {
    model::HwpDocument doc = new_empty_document().document;
    model::Section s = core::testing::a4_section();
    model::ColumnDef cols;
    cols.column_count = uint16_t(widths.size());
    cols.same_width = false;
    cols.explicit_widths = true;
    cols.widths = widths;
    cols.gaps.assign(widths.size(), 1134);
    cols.gaps.back() = 0;
    model::HwpParagraph first = words(30, 8);
    first.controls.push_back(control<model::ControlKind::ColumnDef>(cols));
    s.paragraphs.push_back(std::move(first));
    for (int i = 1; i < paragraphs; ++i) s.paragraphs.push_back(words(30 + 7 * (i % 5), 0));
    doc.sections.push_back(std::move(s));
    return doc;
}

struct Seen {
    size_t lines = 0, wide = 0, split = 0;
};

// Every line the pages set in a column is as wide as that column.
Seen expect_lines_in_their_columns(const DocumentCore& core, const char* name) {
    Seen seen;
    const auto& paras = core.document.sections[0].paragraphs;
    std::vector<size_t> columns_of(paras.size(), 0);
    for (const text::PageContent& page : core.pagination[0].pages)
        for (const text::ColumnContent& column : page.columns) {
            const text::PageAreas& areas = column.zone_areas ? *column.zone_areas : page.areas;
            const double width = areas.columns.at(column.column_index).width * 7200.0 / core.dpi;
            double narrowest = width;
            for (const text::Rect& r : areas.columns) narrowest = std::min(narrowest, r.width * 7200.0 / core.dpi);
            for (const text::PageItem& item : column.items) {
                const size_t i = item.para_index();
                size_t from = 0, to = paras[i].line_segs.size();
                if (const auto* part = item.get_if<text::PageItem::PartialParagraph>()) {
                    from = part->start_line;
                    to = part->end_line;
                }
                if (++columns_of[i] == 2) ++seen.split;
                for (size_t l = from; l < to; ++l) {
                    EXPECT_NEAR(paras[i].line_segs[l].segment_width, width, 4)
                        << name << ": paragraph " << i << " line " << l << " in column " << column.column_index
                        << " of page " << page.page_index;
                    ++seen.lines;
                    seen.wide += width > narrowest + 10;
                }
            }
        }
    return seen;
}

TEST(ColumnWidths, ComposedLinesTakeTheWidthOfTheirColumn) {
    struct Case {
        const char* name;
        std::vector<uint16_t> widths;
    };
    for (const Case& c : {Case{"narrow first", {9000, 19000, 12000}}, Case{"wide first", {19000, 9000, 12000}},
                          Case{"two columns", {12000, 29386}}}) {
        auto core = load_model(columns_document(c.widths, 60), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        ASSERT_GE(core->pagination.at(0).pages.size(), 2u) << c.name;
        const Seen seen = expect_lines_in_their_columns(*core, c.name);
        EXPECT_GT(seen.wide, 20u) << c.name;
        EXPECT_GT(seen.split, 1u) << c.name << ": paragraphs go on into the next column";

        // Saved as HWPX or HWP 5 and read back, the lines keep their widths
        // and pages.
        auto hwpx = save_hwpx(*core);
        auto hwp5 = export_hwp(*core);
        ASSERT_TRUE(hwpx && hwp5) << c.name;
        for (const std::span<const uint8_t> bytes :
             {std::span<const uint8_t>(hwpx->bytes), std::span<const uint8_t>(hwp5->bytes)}) {
            auto back = load_document(bytes);
            ASSERT_TRUE(back) << c.name;
            EXPECT_EQ(back->pagination.at(0).pages.size(), core->pagination[0].pages.size()) << c.name;
            expect_lines_in_their_columns(*back, c.name);
        }
    }
}

// A document built without lines (a conversion's result) is written with
// the lines drel sets: each column's as wide as that column.
TEST(ColumnWidths, ABuiltDocumentIsWrittenWithTheLinesOfItsColumns) {
    model::HwpDocument doc = columns_document({9000, 19000, 12000}, 60);
    compose_built_document(doc);
    auto saved = save_hwpx_keeping_review(doc);
    ASSERT_TRUE(saved);
    auto back = load_document(std::span<const uint8_t>(saved->bytes));
    ASSERT_TRUE(back);
    for (const auto& p : back->document.sections[0].paragraphs) EXPECT_FALSE(p.line_segs_reflowed);
    EXPECT_GT(expect_lines_in_their_columns(*back, "built").wide, 20u);
}

}  // namespace
}  // namespace drel::core
