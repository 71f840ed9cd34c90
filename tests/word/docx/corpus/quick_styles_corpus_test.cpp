// Quick-style completion of a styles part that marks no quick style.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/styles/builtin_styles.h"
#include "support/docx_corpus.h"
#include "support/styles_part.h"

namespace tressel::docx {
namespace {

// Completes the style sheet of one corpus document in which no style is marked quick, then
// compares the result with a copy taken before and with the built-in sheet. Styles that were read
// must keep their positions, and the added ones must follow them. The count taken before
// completion is the border between the two checks. Without the corpus file the test is skipped.
TEST(QuickStylesCorpus, EndnotesMinimalIsCompleted) {
    const auto file = testing::docx_corpus_dir() / "mammoth__endnotes-minimal.docx";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no DOCX corpus at " << testing::docx_corpus_dir();
    auto zip = testing::open_docx(file);
    ASSERT_TRUE(zip);
    const auto index = zip->find("word/styles.xml");
    ASSERT_TRUE(index);
    const auto text = zip->read_string(*index);
    ASSERT_TRUE(text);
    const auto root = read_xml_limited(*text);
    ASSERT_TRUE(root);
    WordStyleSheet sheet = testing::read_styles_part(*root);
    const size_t read = sheet.styles().size();
    // One marked style would make this a different case, so the test stops here.
    for (const WordStyle& s : sheet.styles()) ASSERT_FALSE(s.q_format) << s.id;
    // A copy is needed because completion changes the sheet in place.
    const WordStyleSheet before = sheet;

    complete_quick_styles(sheet);

    const WordStyle* normal = sheet.find("style0");
    ASSERT_TRUE(normal);
    EXPECT_TRUE(normal->q_format);
    EXPECT_EQ(normal->ui_priority, 0u);
    // Starts at 1, so the style at index 0 is not held against its earlier state.
    for (size_t i = 1; i < read; ++i) EXPECT_EQ(sheet.styles()[i], before.styles()[i]) << sheet.styles()[i].id;

    // The other built-in quick styles that are not table styles, once each,
    // in built-in order, equal to the built-in ones.
    const WordStyleSheet builtin = build_default_styles();
    std::vector<std::string> want;
    for (const WordStyle& b : builtin.styles())
        if (b.q_format && b.kind != StyleKind::TableStyle && b.id != "Normal") want.push_back(b.id);
    std::vector<std::string> appended;
    for (size_t i = read; i < sheet.styles().size(); ++i) {
        appended.push_back(sheet.styles()[i].id);
        EXPECT_EQ(sheet.styles()[i], *builtin.find(sheet.styles()[i].id));
    }
    // Pins the size too, so a change of the built-in set shows even where both lists still agree.
    EXPECT_EQ(want.size(), 16u);
    EXPECT_EQ(appended, want);
}

}  // namespace
}  // namespace tressel::docx
