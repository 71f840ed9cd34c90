// Notes on real pages: the marks in the body and the numbers before the
// notes' text are written as the document's note shapes ask, and every
// endnote's text reaches the pages.
#include <string>
#include <vector>

#include "base/utf.h"
#include "corpus/corpus.h"
#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/hwpx_save.h"
#include "document_core/page_tree.h"
#include "model/walk.h"
#include "renderer/layout/render_tree.h"

namespace drel::testing {
namespace {

// Drawn characters without white space.
std::string squeezed(std::string_view s) {
    std::string out;
    for (size_t pos = 0; pos < s.size();) {
        const char32_t c = base::decode_utf8(s, pos);
        if (c > 0x20 && c != 0xFFFC && c != 0x3000 && c != 0xA0) base::append_utf8(out, c);
    }
    return out;
}

// hwplib__footnote-endnote.hwp: its footnote shape asks for upper-case Roman
// numerals between '<' and '>'; the body holds two footnotes and an endnote
// whose shape asks for decimal numbers followed by ')'.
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
    EXPECT_EQ(marks, (std::vector<std::string>{"<I>", "<II>", "1)"}));
    EXPECT_NE(area_text.find("<I>|"), std::string::npos) << area_text;
    EXPECT_NE(area_text.find("<II>|"), std::string::npos) << area_text;
    EXPECT_EQ(area_text.find(")"), std::string::npos) << area_text;
}

// The same file's endnote "sssd" stands below the body text, after the
// endnote separator, opened by its number "1)" in the paragraph's own size,
// on the document's only page.
TEST(NoteNumbersCorpus, EndnoteFollowsTheBodyWithItsNumber) {
    DREL_REQUIRE_CORPUS();
    const auto path = corpus_dir() / "hwp5" / "hwplib__footnote-endnote.hwp";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is missing";
    auto core = core::load_document(read_file(path));
    ASSERT_TRUE(core) << core::to_string(core.error());
    ASSERT_EQ(core::page_count(*core), 1u);
    auto tree = core::build_page_tree(*core, 0, false);
    ASSERT_TRUE(tree) << core::to_string(tree.error());

    double mark_bottom = 0.0, separator_y = -1.0;
    const layout::RenderNode* note_run = nullptr;
    layout::walk_render_nodes(tree->root, [&](const layout::RenderNode& n, int) {
        if (n.is(layout::RenderNodeKind::FootnoteMarker)) mark_bottom = std::max(mark_bottom, n.bbox.y + n.bbox.height);
        if (!n.is(layout::RenderNodeKind::Body)) return;
        for (const layout::RenderNode& column : n.children) {
            if (!column.is(layout::RenderNodeKind::Column)) continue;
            layout::walk_render_nodes(column, [&](const layout::RenderNode& c, int) {
                if (c.is(layout::RenderNodeKind::Line) && separator_y < 0) separator_y = c.bbox.y;
                if (const auto* r = std::get_if<layout::TextRunNode>(&c.payload);
                    r && r->text.find("sssd") != std::string::npos)
                    note_run = &c;
            });
        }
    });
    ASSERT_NE(note_run, nullptr) << "no endnote text in the body";
    const auto& run = std::get<layout::TextRunNode>(note_run->payload);
    EXPECT_EQ(run.text, "1) sssd");
    EXPECT_DOUBLE_EQ(run.style.font_size, 12.0);
    EXPECT_GT(separator_y, mark_bottom);
    EXPECT_GT(note_run->bbox.y, separator_y);
}

// Where an endnote's text is missing from the pages of a loaded document, in
// reading order; empty when all are there (or the document has none).
std::string missing_endnote(core::DocumentCore& core, size_t& notes) {
    std::vector<std::string> texts;
    for (const auto& section : core.document.sections)
        model::for_each_paragraph_deep(section.paragraphs, [&](const model::HwpParagraph& p) {
            for (const model::Control& c : p.controls) {
                if (c.kind() != model::ControlKind::Endnote) continue;
                std::string t;
                for (const model::HwpParagraph& q : c.note()->paragraphs) t += squeezed(q.text);
                texts.push_back(t);
            }
        });
    if (texts.empty()) return {};
    std::string pages;
    for (uint32_t i = 0; i < core::page_count(core); ++i) {
        auto tree = core::build_page_tree(core, i, false);
        if (!tree) return "page " + std::to_string(i) + ": " + core::to_string(tree.error());
        layout::walk_render_nodes(tree->root, [&](const layout::RenderNode& n, int) {
            if (const auto* r = std::get_if<layout::TextRunNode>(&n.payload)) pages += squeezed(r->text);
        });
    }
    size_t from = 0;
    for (const std::string& t : texts) {
        ++notes;
        const size_t at = pages.find(t, from);
        if (at == std::string::npos) return "endnote text \"" + t + "\" is not on the pages";
        from = at + t.size();
    }
    return {};
}

// Every endnote of every document: its text, without white space, stands on
// the pages, the notes in reading order; likewise once the document is
// written as HWPX and read back (no HWPX document of the corpus holds an
// endnote of its own).
TEST(NoteNumbersCorpus, EveryEndnoteTextReachesThePages) {
    DREL_REQUIRE_CORPUS();
    size_t notes = 0, hwpx_notes = 0;
    expect_corpus_clean({"hwp5", "hwpx", "hwp3"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = core::load_document(read_file(path));
        if (!core) return {};  // unreadable files are the readers' tests' concern
        const size_t before = notes;
        if (std::string m = missing_endnote(*core, notes); !m.empty()) return m;
        if (notes == before) return {};
        auto saved = core::save_hwpx_keeping_review(core->document);
        if (!saved) return "not written as HWPX";
        auto copy = core::load_document(saved->bytes);
        if (!copy) return "its HWPX copy does not load: " + core::to_string(copy.error());
        if (std::string m = missing_endnote(*copy, hwpx_notes); !m.empty()) return "HWPX copy: " + m;
        return {};
    });
    EXPECT_GE(notes, 1u);
    EXPECT_EQ(hwpx_notes, notes);
}

}  // namespace
}  // namespace drel::testing
