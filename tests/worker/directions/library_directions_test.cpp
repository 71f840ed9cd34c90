// The program's directions: what the DOCX writer leaves out of a package
// reaches the export's report.
#include "worker/directions/library_directions.h"

#include <gtest/gtest.h>

#include "word/doc/document.h"

namespace mirn::directions {
namespace {

namespace doc = tressel::doc;

TEST(LibraryDirections, WriterLeftOutsBecomeReportItems) {
    doc::WordDocument word = doc::new_word_document();
    // A note nothing refers to has no place in the package.
    const uint32_t story = doc::add_story_part(word, doc::StoryKind::Footnote, {});
    ASSERT_NE(story, 0u);
    LibraryDirections directions;
    worker::ExportReport report;
    const auto bytes = directions.write_docx(word, report);
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(bytes->empty());
    ASSERT_EQ(report.items.size(), 1u);
    EXPECT_EQ(report.items[0], (worker::ReportItem{"docx/footnote " + std::to_string(story), "story", "left-out",
                                                   "DOCX_WRITER_LEFT_OUT"}));
    EXPECT_TRUE(worker::report_passed(report));

    worker::ExportReport clean;
    ASSERT_TRUE(directions.write_docx(doc::new_word_document(), clean));
    EXPECT_TRUE(clean.items.empty());
}

}  // namespace
}  // namespace mirn::directions
