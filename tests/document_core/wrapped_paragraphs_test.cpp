// Paragraphs that pagination sets beside a square object are drawn by the
// object's item: none of them may go undrawn, also where its stored first
// line stands below the object's unturned foot (a turned picture reaches
// further down than its box).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
#include "renderer/layout/render_tree.h"
#include "support/test_paths.h"

namespace drel::core {
namespace {

// Every paragraph index a text line of the page names.
void drawn_paragraphs(const layout::RenderNode& root, std::vector<bool>& seen) {
    for (const auto* n : layout::find_render_nodes(root, layout::RenderNodeKind::TextLine))
        if (const auto* tl = n->as<layout::TextLineNode>(); tl && tl->para_index && *tl->para_index < seen.size())
            seen[*tl->para_index] = true;
}

TEST(WrappedParagraphs, EveryParagraphBesideATurnedPictureIsDrawn) {
    // Written back from DOCX: a picture turned 30 degrees, set square, with
    // a box of its unturned size; the paragraph after its own starts its
    // stored lines beside the turned picture's lower corner.
    std::ifstream in(testing::source_dir() / "tests" / "fixtures" / "layout" / "wrap_below_turned_picture.hwpx",
                     std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(bytes.empty());
    auto core = load_document(bytes);
    ASSERT_TRUE(core.has_value());
    const auto& paras = core->document.sections.at(0).paragraphs;
    std::vector<bool> seen(paras.size(), false);
    for (uint32_t k = 0; k < page_count(*core); ++k) {
        auto tree = build_page_tree(*core, k, false);
        ASSERT_TRUE(tree.has_value());
        drawn_paragraphs(tree->root, seen);
    }
    for (size_t i = 0; i < paras.size(); ++i)
        if (paras[i].text.find("가나다") != std::string::npos) EXPECT_TRUE(seen[i]) << "paragraph " << i;
}

}  // namespace
}  // namespace drel::core
