// The editing commands on real documents: a table inserted into the first
// section takes text in a cell, and the section is laid out and paginated
// again; a shape and picture properties go in without disturbing the rest.
#include <fmt/format.h>

#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/object_ops.h"
#include "document_core/picture_properties.h"
#include "document_core/text_editing.h"

namespace drel::testing {
namespace {

// Counts documents that passed the table checks, across all calls, so the test can tell real
// passes from skipped files.
size_t edited_files = 0;

std::string edit_document(const std::filesystem::path& path) {
    auto loaded = core::load_document(read_file(path));
    if (!loaded) return {};
    core::DocumentCore& doc = *loaded;
    if (doc.document.sections.empty() || doc.document.sections[0].paragraphs.empty()) return {};
    const uint32_t pages_before = core::page_count(doc);

    auto table = core::insert_table(doc, 0, 0, 0, 2, 2);
    if (!table) return "insert_table: " + core::to_string(table.error());
    // The paragraph that holds the new table is taken from the event just logged, so this must
    // come before further commands add events.
    const size_t at = doc.events.back().values[1];
    std::string long_text;
    // 150 repeats make the text long enough to wrap into the ten or more line segments asked for
    // below.
    for (int i = 0; i < 150; ++i) long_text += "표 안의 긴 문장이 여러 줄로 나뉩니다. ";
    auto text = core::insert_text_in_cell(doc, {0, at, 0, 3, 0}, 0, long_text);
    // The path reads section 0, paragraph at, control 0, cell 3, paragraph 0. Cell 3 is the last
    // one of the 2 by 2 table, the same cell looked up next.
    if (!text) return "insert_text_in_cell: " + core::to_string(text.error());
    const auto& cell = doc.document.sections[0].paragraphs[at].controls[0].table()->cells[3].paragraphs[0];
    if (cell.text != long_text || cell.line_segs.size() < 10)
        return fmt::format("cell text not laid out ({} line segments)", cell.line_segs.size());
    // The edit must leave the section already paginated, with its dirty flag cleared.
    if (doc.dirty_sections.empty() || doc.dirty_sections[0]) return "section left unpaginated";
    if (core::page_count(doc) < pages_before) return "pages lost";
    // The composed paragraphs run parallel to the section's, one for each.
    if (doc.composed.at(0).size() != doc.document.sections[0].paragraphs.size()) return "composition out of step";
    ++edited_files;

    core::ShapeRequest shape;
    shape.kind = "textbox";
    shape.width = 9000;
    shape.height = 3000;
    auto s = core::insert_shape(doc, 0, at + 1, 0, shape);
    if (!s) return "insert_shape: " + core::to_string(s.error());

    // Only the first picture found directly in a body paragraph is changed; a document without one
    // passes.
    for (size_t p = 0; p < doc.document.sections[0].paragraphs.size(); ++p) {
        const auto& controls = doc.document.sections[0].paragraphs[p].controls;
        for (size_t c = 0; c < controls.size(); ++c) {
            if (!controls[c].picture()) continue;
            auto r = core::set_picture_properties(doc, 0, p, c, R"({"width":7200,"hasCaption":true})");
            if (!r) return "set_picture_properties: " + core::to_string(r.error());
            return {};
        }
    }
    return {};
}

TEST(EditingCorpus, TableTextShapeAndPictureEdits) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5", "hwpx"}, edit_document);
    // Documents that do not load or have no first paragraph pass silently, so this floor keeps the
    // test from succeeding on skips alone.
    EXPECT_GE(edited_files, 40u);
}

}  // namespace
}  // namespace drel::testing
