/*
 * Runs paginate_core over a whole DocumentCore and checks both the page count and the state that
 * the call leaves in the core. The second test fills in styles, sections, composed text and dirty
 * flags by hand before paginating.
 */
#include <gtest/gtest.h>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "renderer/pagination/pagination_fixtures.h"

namespace drel::core {
namespace {

using namespace drel::testing::pg;

TEST(PaginateDocumentCore, EmptyDocumentHasOnePage) {
    DocumentCore core = new_empty_document();
    auto paged = paginate_core(core);
    ASSERT_TRUE(paged) << to_string(paged.error());
    ASSERT_EQ(core.pagination.size(), 1u);
    EXPECT_EQ(core.pagination[0].pages.size(), 1u);
    EXPECT_EQ(page_count(core), 1u);
}

TEST(PaginateDocumentCore, PaginatesComposedSections) {
    DocumentCore core = new_empty_document();
    core.styles = styles();
    model::Section s;
    s.section_def.page_def = page();
    // The offset restarts at 0 after every fifth paragraph, so the twelve paragraphs fall into
    // groups of 5, 5 and 2, which gives the three pages expected below.
    for (int i = 0; i < 12; ++i) s.paragraphs.push_back(text_para(1, (i % 5) * 20));
    core.document.sections.push_back(s);
    core.composed.push_back(text::compose_paragraphs(core.document.sections[0].paragraphs));
    core.dirty_sections.assign(1, true);
    auto paged = paginate_core(core);
    ASSERT_TRUE(paged) << to_string(paged.error());
    EXPECT_EQ(page_count(core), 3u);
    EXPECT_EQ(core.measured_sections.size(), 1u);
    EXPECT_FALSE(core.dirty_sections[0]);
    ASSERT_TRUE(core.dirty_paragraphs[0]);
    EXPECT_EQ(core.dirty_paragraphs[0]->size(), 12u);
}

}  // namespace
}  // namespace drel::core
