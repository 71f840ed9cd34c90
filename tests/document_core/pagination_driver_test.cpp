#include "document_core/pagination_driver.h"

#include <gtest/gtest.h>

#include "model/document.h"
#include "renderer/pagination/pagination_fixtures.h"

namespace drel::core {
namespace {

using namespace drel::testing::pg;

// The document core's pagination state for a test document.
struct Core {
    model::HwpDocument doc;
    std::vector<std::vector<text::ComposedParagraph>> composed;
    text::ResolvedStyleSet st = styles();
    std::vector<text::PaginationResult> pagination;
    std::vector<text::MeasuredSection> measured_sections;
    std::vector<bool> dirty_sections;
    std::vector<std::optional<std::vector<bool>>> dirty_paragraphs;
    std::vector<std::vector<uint16_t>> para_column_index;

    void compose() {
        composed.clear();
        for (const auto& s : doc.sections) {
            composed.emplace_back();
            for (const auto& p : s.paragraphs) composed.back().push_back(text::compose_paragraph(p));
        }
    }
    PaginationRunStats run() {
        auto r = paginate_document_fields(PaginationFields{doc, composed, st, kDpi, pagination, measured_sections,
                                                           dirty_sections, dirty_paragraphs,
                                                           para_column_index});
        EXPECT_TRUE(r.has_value());
        return r ? *r : PaginationRunStats{};
    }
    std::vector<uint32_t> page_nums() const {
        std::vector<uint32_t> out;
        for (const auto& r : pagination)
            for (const auto& p : r.pages) out.push_back(p.page_num);
        return out;
    }
};

// A section of `pages` full pages (five one-line paragraphs each).
model::Section section(size_t pages) {
    model::Section s;
    s.section_def.page_def = page();
    for (size_t i = 0; i < pages * 5; ++i) s.paragraphs.push_back(text_para(1, int32_t(i % 5) * 20));
    return s;
}

TEST(PaginateDocument, NoSectionsGivesOnePage) {
    Core c;
    c.run();
    ASSERT_EQ(c.pagination.size(), 1u);
    ASSERT_EQ(c.pagination[0].pages.size(), 1u);
    EXPECT_EQ(c.pagination[0].pages[0].page_num, 1u);
}

TEST(PaginateDocument, PageNumbersContinueAcrossSections) {
    Core c;
    c.doc.doc_properties.page_start_num = 0;  // counts as 1
    c.doc.sections = {section(2), section(1), section(2)};
    c.doc.sections[2].section_def.page_start_number = 10;
    c.compose();
    c.run();
    EXPECT_EQ(c.page_nums(), (std::vector<uint32_t>{1, 2, 3, 10, 11}));
}

TEST(PaginateDocument, EditedSectionIsTheOnlyOnePaginatedAgain) {
    Core c;
    for (int i = 0; i < 5; ++i) c.doc.sections.push_back(section(2));
    c.compose();
    EXPECT_EQ(c.run().paginated, 5u);
    const auto before = c.pagination;

    // A second call with nothing dirty changes nothing.
    const PaginationRunStats idle = c.run();
    EXPECT_EQ(idle.paginated + idle.renumbered, 0u);

    // Section 3 grows by a page.
    for (int i = 0; i < 5; ++i) c.doc.sections[2].paragraphs.push_back(text_para(1, i * 20));
    c.compose();
    c.dirty_sections[2] = true;
    c.dirty_paragraphs[2].reset();
    const PaginationRunStats s = c.run();
    EXPECT_EQ(s.paginated, 1u);
    EXPECT_EQ(s.renumbered, 2u);
    EXPECT_EQ(c.pagination[0].pages.size(), before[0].pages.size());
    EXPECT_EQ(c.pagination[2].pages.size(), 3u);
    EXPECT_EQ(c.page_nums(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// Section 0 places its endnotes at the end of the section, sections 1 and 2
// at the end of the document: section 0 keeps its own, the last section takes
// those of sections 1 and 2 in order, after its own body.
TEST(PaginateDocument, EndnotesGoToTheEndOfTheirSectionOrOfTheDocument) {
    Core c;
    c.doc.sections = {section(1), section(1), section(1)};
    for (size_t i = 0; i < 3; ++i) {
        c.doc.sections[i].paragraphs[0].controls.push_back(endnote_control(uint16_t(i + 1)));
        c.doc.sections[i].paragraphs[2].controls.push_back(endnote_control(uint16_t(i + 11)));
    }
    c.doc.sections[0].section_def.endnote_shape.placement = 1;
    c.compose();
    c.run();

    auto numbers = [&](size_t s) {
        std::vector<std::pair<size_t, uint16_t>> out;
        for (const text::EndnoteRef& r : c.pagination[s].endnotes) out.push_back({r.section_index, r.number});
        return out;
    };
    using List = std::vector<std::pair<size_t, uint16_t>>;
    EXPECT_EQ(numbers(0), (List{{0, 1}, {0, 11}}));
    EXPECT_EQ(numbers(1), List{});
    EXPECT_EQ(numbers(2), (List{{1, 2}, {1, 12}, {2, 3}, {2, 13}}));
    // Each full body page is followed by a page of its notes.
    EXPECT_EQ(c.pagination[0].pages.size(), 2u);
    EXPECT_EQ(c.pagination[1].pages.size(), 1u);
    EXPECT_EQ(c.pagination[2].pages.size(), 2u);
    ASSERT_TRUE(c.pagination[2].pages[1].endnotes);
    EXPECT_EQ(c.pagination[2].pages[1].endnotes->lines.size(), 4u);
    EXPECT_EQ(c.page_nums(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));

    // A note that grows in section 1 moves the last section's pages, which
    // are laid out again though nothing in them changed.
    c.doc.sections[1].paragraphs[2].controls.back() = endnote_control(12, 6);
    c.compose();
    c.dirty_sections[1] = true;
    c.dirty_paragraphs[1].reset();
    c.run();
    EXPECT_EQ(c.pagination[2].pages.size(), 3u);
}

TEST(PaginateDocument, HeadersInheritAcrossSectionsAndHideOnFirstPage) {
    Core c;
    c.doc.sections = {section(1), section(2)};
    c.doc.sections[0].paragraphs[0].controls.push_back(header_control());
    c.doc.sections[1].section_def.hide_header = true;
    c.compose();
    c.run();
    ASSERT_TRUE(c.pagination[0].pages[0].header);
    EXPECT_FALSE(c.pagination[1].pages[0].header);
    ASSERT_TRUE(c.pagination[1].pages[1].header);
    EXPECT_EQ(c.pagination[1].pages[1].header->section_index, 0u);
}

TEST(PaginateDocument, ParagraphColumnIndexFollowsTheLastColumn) {
    Core c;
    model::Section s = section(1);
    s.paragraphs.clear();
    s.paragraphs.push_back(text_para(8));
    model::ColumnDef two;
    two.column_count = 2;
    two.same_width = true;
    s.paragraphs[0].controls.push_back(control<model::ControlKind::ColumnDef>(two));
    c.doc.sections = {s};
    c.compose();
    c.run();
    ASSERT_EQ(c.para_column_index[0].size(), 1u);
    EXPECT_EQ(c.para_column_index[0][0], 1u);
}

// A section whose only column definition opens a zone of two columns at its
// third paragraph: the first two paragraphs run in one column across the
// body, the third and fourth in the two columns below them. A definition
// in the first paragraph, or one opening no zone, stands for the section's
// start.
TEST(PaginateDocument, AZoneOpenedLaterDoesNotSetTheColumnsTheSectionStartsIn) {
    for (const auto& [at, zone_break, start_columns] :
         std::vector<std::tuple<size_t, uint8_t, size_t>>{{2, 2, 1}, {0, 0, 2}, {2, 0, 2}}) {
        Core c;
        model::Section s = section(1);
        s.paragraphs.resize(4);
        model::ColumnDef two;
        two.column_count = 2;
        two.same_width = true;
        two.column_type = 1;
        s.paragraphs[at].controls.push_back(control<model::ControlKind::ColumnDef>(two));
        s.paragraphs[at].break_type = zone_break;
        c.doc.sections = {s};
        c.compose();
        c.run();
        ASSERT_EQ(c.pagination.size(), 1u);
        ASSERT_FALSE(c.pagination[0].pages.empty());
        const auto& page = c.pagination[0].pages[0];
        ASSERT_FALSE(page.columns.empty());
        const auto& first = page.columns.front();
        const size_t n = first.zone_areas ? first.zone_areas->columns.size() : page.areas.columns.size();
        EXPECT_EQ(n, start_columns) << at << " " << int(zone_break);
        EXPECT_EQ(first.items.front(), text::PageItem(text::PageItem::FullParagraph{0}));
    }
}

}  // namespace
}  // namespace drel::core
