// Note numbers on real pages: the marks in the body and the numbers before the
// notes' text are written as the document's note shape asks.
#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
#include "renderer/layout/render_tree.h"

namespace drel::testing {
namespace {

// hwplib__footnote-endnote.hwp: its footnote shape asks for upper-case Roman
// numerals between '<' and '>'; the body holds two footnotes.
TEST(NoteNumbersCorpus, FootnoteMarksAndNumbersFollowTheFootnoteShape) {
    DREL_REQUIRE_CORPUS();
    const auto path = corpus_dir() / "hwp5" / "hwplib__footnote-endnote.hwp";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is missing";
    auto core = core::load_document(read_file(path));
    ASSERT_TRUE(core) << core::to_string(core.error());
    auto tree = core::build_page_tree(*core, 0, false);
    ASSERT_TRUE(tree) << core::to_string(tree.error());

    std::vector<std::string> marks;
    std::string area_text;
    layout::walk_render_nodes(tree->root, [&](const layout::RenderNode& n, int) {
        if (const auto* m = std::get_if<layout::FootnoteMarkerNode>(&n.payload)) marks.push_back(m->text);
        if (!n.is(layout::RenderNodeKind::FootnoteArea)) return;
        layout::walk_render_nodes(n, [&](const layout::RenderNode& c, int) {
            if (const auto* r = std::get_if<layout::TextRunNode>(&c.payload)) area_text += r->text + "|";
        });
    });
    EXPECT_EQ(marks, (std::vector<std::string>{"<I>", "<II>"}));
    EXPECT_NE(area_text.find("<I>|"), std::string::npos) << area_text;
    EXPECT_NE(area_text.find("<II>|"), std::string::npos) << area_text;
    EXPECT_EQ(area_text.find(")"), std::string::npos) << area_text;
}

}  // namespace
}  // namespace drel::testing
