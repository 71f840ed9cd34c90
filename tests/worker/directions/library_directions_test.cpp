// The program's directions: what the DOCX writer leaves out of a package
// reaches the export's report.
#include "worker/directions/library_directions.h"

#include <gtest/gtest.h>

#include "model/control.h"
#include "model/document.h"
#include "word/doc/document.h"
#include "worker/main/input_allowances.h"
#include "worker/roundtrip/native_snapshot.h"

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

TEST(LibraryDirections, DocumentsPastTheParagraphAllowancesAreNotConverted) {
    // Counted on the document read, before the word document is built: the
    // paragraphs of its sections against the snapshot's block budget, all
    // paragraphs (those of table cells here) against the paragraph
    // allowance.
    auto with_section = [](std::vector<drel::model::HwpParagraph> paragraphs) {
        drel::model::HwpDocument d;
        d.sections.emplace_back();
        d.sections.back().paragraphs = std::move(paragraphs);
        return d;
    };
    auto holding_table = [&](size_t cell_paragraphs) {
        drel::model::HwpTable t;
        t.rows = 1;
        t.cols = 1;
        drel::model::HwpCell cell;
        cell.col_span = cell.row_span = 1;
        cell.paragraphs.resize(cell_paragraphs);
        t.cells.push_back(std::move(cell));
        drel::model::HwpParagraph p;
        p.controls.push_back(drel::model::Control::make<drel::model::ControlKind::Table>(std::move(t)));
        std::vector<drel::model::HwpParagraph> list;
        list.push_back(std::move(p));
        return with_section(std::move(list));
    };
    struct Case {
        const char* name;
        drel::model::HwpDocument document;
        const char* code;
    };
    Case cases[] = {
        {"one paragraph past the block budget",
         with_section(std::vector<drel::model::HwpParagraph>(roundtrip::kSnapshotBlockBudget + 1)), "SNAPSHOT_LIMIT"},
        {"one paragraph past the paragraph allowance", holding_table(worker::kParagraphAllowance), "PACKAGE_SIZE_LIMIT"},
    };
    LibraryDirections directions;
    for (auto& c : cases) {
        const HeldHwpDocument held(std::move(c.document));
        worker::ExportReport report;
        const auto r = directions.convert_hwp_to_word(held, report);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.code) << c.name;
        EXPECT_EQ(report.source.paragraphs, 0u) << c.name;  // nothing was converted
    }
}

}  // namespace
}  // namespace mirn::directions
