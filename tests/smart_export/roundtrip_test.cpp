// Built content saved as HWPX and read back: what the builders make must
// survive the writer and the reader unchanged in text, styles and structure.

#include <gtest/gtest.h>

#include "document_core/hwp5_export.h"
#include "parser/hwp5.h"
#include "serializer/hwpx/package.h"
#include "smart_export/builders.h"
#include "smart_export/smart_export_fixture.h"

namespace drel::smart_export {
namespace {

using testing::Fixture;
using testing::paragraph_block;
using testing::text_run;

// Builds a flow of text, list, footnote, equation and table blocks, saves it as an HWPX package,
// parses the bytes and compares the result with what was built. The builders add their styles to
// the fixture's document, and the flow is then placed in a section of that same document, so the
// style ids in the paragraphs still match. The section definition comes from the blank document.
// General checks run over every paragraph first; closer ones then look at the first text paragraph
// and the table.
TEST(SmartExportRoundTrip, FlowSavedAsHwpxReadsBackTheSame) {
    Fixture f;
    Json bold = text_run("bold ");
    bold["bold"] = true;
    bold["color"] = "1F4E79";
    Json link = text_run("link");
    // Points at the bookmark that opens the same paragraph, so the saved link has a real target.
    link["href"] = "#mark";
    // The first block starts at y 10 while the flow starts at 0, and a spacer paragraph fills that
    // gap. This is why the text is later found at index 1.
    Json p1 = paragraph_block(Json::array({Json{{"bookmark", "mark"}}, bold, link, text_run("\ttab\x0Bvt")}), 0, 10);
    p1["height"] = 20;
    Json p2 = paragraph_block(Json::array({text_run("item")}), 0, 40);
    p2["height"] = 20;
    p2["list"] = {{"ordered", true}, {"index", 4}, {"id", "L"}};
    Json note = paragraph_block(Json::array({text_run("Note")}));
    Json p3 = paragraph_block(Json::array({text_run("a"), Json{{"note", {{"number", 1}, {"paragraphs", {note}}}}},
                                           Json{{"math", {{"script", "a over b"}}}, {"size", 12}}}),
                              0, 70);
    p3["height"] = 30;
    // The column widths add up to the table width and the row heights to its height. The first row
    // has a single cell across both columns, which lets the span be checked after reading.
    Json table = {{"type", "table"}, {"x", 0}, {"y", 110}, {"width", 100}, {"height", 40}, {"columns", {60, 40}},
                  {"rows",
                   {{{"height", 20},
                     {"cells",
                      {{{"column", 0}, {"colspan", 2}, {"rowspan", 1}, {"padding", {1, 1, 1, 1}},
                        {"fill", "00FF00"}, {"borders", {{{"side", "top"}, {"size", 6}, {"color", "FF0000"}}}},
                        {"blocks", Json::array()}}}}},
                    {{"height", 20},
                     {"cells",
                      {{{"column", 0}, {"colspan", 1}, {"rowspan", 1}, {"padding", {1, 1, 1, 1}},
                        {"borders", Json::array()}, {"blocks", Json::array()}},
                       {{"column", 1}, {"colspan", 1}, {"rowspan", 1}, {"padding", {1, 1, 1, 1}},
                        {"borders", Json::array()}, {"blocks", Json::array()}}}}}}}};
    auto paragraphs = build_block_flow(f.context, Json::array({p1, p2, p3, table}), 0, 0, 600, 0);
    ASSERT_TRUE(paragraphs) << paragraphs.error();

    auto blank = parser::parse_hwp5(core::blank_document_bytes());
    ASSERT_TRUE(blank);
    model::HwpDocument& doc = f.context.document;
    model::Section section;
    section.section_def = blank->sections.at(0).section_def;
    // Copied and not moved, because the built paragraphs are compared with the reopened ones
    // below.
    section.paragraphs = *paragraphs;
    doc.sections.push_back(std::move(section));
    // The font file is a fixture; the saved package carries no binary items.
    doc.bin_data_contents.clear();
    for (auto& list : doc.doc_info.font_faces)
        for (auto& face : list) face.embedded_bin_id.reset(), face.is_embedded = false;

    const auto saved = serializer::hwpx::serialize_hwpx(doc);
    ASSERT_TRUE(saved);
    // The check returns a list of problems, so an empty list means the package passed.
    EXPECT_TRUE(serializer::hwpx::check_hwpx_package(saved->bytes, doc).empty());
    const auto reopened = parser::parse_document(saved->bytes);
    ASSERT_TRUE(reopened);
    const auto& back = reopened->sections.at(0).paragraphs;
    ASSERT_EQ(back.size(), paragraphs->size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].text, (*paragraphs)[i].text) << i;
        // The section's own controls join the first paragraph; a paragraph
        // without runs is written with one.
        if (i > 0) {
            EXPECT_EQ(back[i].controls.size(), (*paragraphs)[i].controls.size()) << i;
        }
        if (!(*paragraphs)[i].char_shapes.empty()) {
            EXPECT_EQ(back[i].char_shapes.size(), (*paragraphs)[i].char_shapes.size()) << i;
        }
    }
    // The first paragraph: "bold " in bold and the input colour, a link to the bookmark.
    const auto& info = reopened->doc_info;
    const auto& first = back[1];  // after the spacer
    // The vertical tab was already turned into a space when the run was built, while the real tab
    // must survive the trip.
    EXPECT_EQ(first.text, "bold link\ttab vt");
    const auto& bold_shape = info.char_shapes.at(*first.char_shape_id_at(0));
    EXPECT_TRUE(bold_shape.bold);
    // Colours are stored with red in the lowest byte, so the input 1F4E79 becomes 0x00794E1F.
    EXPECT_EQ(bold_shape.text_color, 0x00794E1Fu);
    // The controls can be found by index here because the section's own controls went to the
    // spacer before this paragraph.
    ASSERT_TRUE(first.controls[0].bookmark());
    EXPECT_EQ(first.controls[0].bookmark()->name, "mark");
    ASSERT_TRUE(first.controls[1].field());
    EXPECT_EQ(first.controls[1].field()->command, "#mark;1;0;0;");
    // The table keeps its spans and the cell's border colour.
    const auto* t = back.back().controls[0].table();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->cells.at(0).col_span, 2);
    // Border fill ids in cells count from 1, hence the subtraction before indexing.
    const auto& bf = info.border_fills.at(t->cells[0].border_fill_id - 1);
    // Index 2 is the top border, the only one given for this cell. FF0000 turns into 0x000000FF
    // through the same byte order, while the green fill reads the same either way.
    EXPECT_EQ(bf.borders[2].color, 0x000000FFu);
    EXPECT_EQ(bf.fill.solid->background_color, 0x0000FF00u);
}

}  // namespace
}  // namespace drel::smart_export
