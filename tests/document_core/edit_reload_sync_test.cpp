// A small edit in each kind of place draws what the same document draws
// once saved (HWPX and HWP 5) and read again, and what the load composes
// for the edited text when the file holds no lines for it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "document_core/hwp5_export.h"
#include "document_core/object_ops.h"
#include "document_core/square_wrap.h"
#include "serializer/body_text.h"
#include "edit_reload_harness.h"
#include "editing_fixtures.h"

namespace drel::core {
namespace {

using testing::EditPlace;
using testing::EditSite;
using testing::Reread;
using testing::read_back;
using testing::words;
using testing::words_paragraph;

model::HwpParagraph& body(DocumentCore& core, size_t i) { return core.document.sections[0].paragraphs[i]; }

model::DrawText& text_box(DocumentCore& core, size_t para) {
    return *body(core, para).controls[0].shape()->drawing()->text_box;
}

// The last body paragraph holding a table inserted at the document's end.
model::HwpTable& append_table(DocumentCore& core, uint16_t rows, uint16_t cols) {
    const size_t at = core.document.sections[0].paragraphs.size() - 1;
    EXPECT_TRUE(insert_table(core, 0, at, 0, rows, cols));
    return *body(core, at).controls[0].table();
}

void append_text_box(DocumentCore& core, uint32_t width, uint32_t height, std::string_view wrap) {
    core.document.sections[0].paragraphs.push_back(words_paragraph(1));
    ShapeRequest box;
    box.kind = "textbox";
    box.width = width;
    box.height = height;
    box.wrap = wrap;
    const size_t at = core.document.sections[0].paragraphs.size() - 1;
    EXPECT_TRUE(insert_shape(core, 0, at, 0, box));
}

// One section of body text, a table with a caption, a cell written
// vertically, a cell of no padding of its own and one holding a nested
// table, a text box of several paragraphs, one written vertically and a
// chain of two linked boxes whose first holds more lines than it has room
// for.
DocumentCore built_document() {
    DocumentCore core = new_empty_document();
    EXPECT_TRUE(create_blank_document(core));
    auto& paras = core.document.sections[0].paragraphs;
    paras.push_back(words_paragraph(1));
    paras.push_back(model::new_empty_paragraph());

    model::HwpTable& t = append_table(core, 2, 3);
    t.caption = model::Caption{};
    t.caption->direction = model::CaptionDirection::Bottom;
    t.caption->max_width = t.common.width;
    t.caption->gap = 850;
    t.caption->paragraphs.push_back(words_paragraph(1));
    t.cells[0].paragraphs[0].insert_text_at_char(0, words(1));
    t.cells[1].has_margin = true;
    t.cells[1].padding = {0, 0, 0, 0};
    t.cells[1].paragraphs[0].insert_text_at_char(0, words(1));
    t.cells[2].text_direction = 1;
    t.cells[2].height = 9000;
    t.cells[2].paragraphs[0].insert_text_at_char(0, "세로 쓰기 칸");
    const size_t table_para = paras.size() - 2;

    // The table inserted after it goes into the first cell of the second row.
    append_table(core, 1, 2).cells[0].paragraphs[0].insert_text_at_char(0, words(1));
    model::HwpParagraph nested = std::move(paras[paras.size() - 2]);
    paras.erase(paras.begin() + std::ptrdiff_t(paras.size() - 2));
    body(core, table_para).controls[0].table()->cells[3].paragraphs.push_back(std::move(nested));

    append_text_box(core, 3000, 7000, "TopAndBottom");
    {
        model::DrawText& box = text_box(core, paras.size() - 1);
        box.list_attr |= 1;
        box.margins = {283, 283, 283, 283};
        box.paragraphs[0].insert_text_at_char(0, "세로 글상자");
    }

    append_text_box(core, 30000, 6000, "TopAndBottom");
    append_text_box(core, 30000, 6000, "TopAndBottom");
    {
        model::DrawText& first = text_box(core, paras.size() - 2);
        first.link_id = 7;
        first.next_link_id = 8;
        first.paragraphs[0].insert_text_at_char(0, "첫째 상자");
        for (int i = 0; i < 3; ++i) first.paragraphs.push_back(words_paragraph(1));
        model::DrawText& second = text_box(core, paras.size() - 1);
        second.link_id = 8;
    }
    append_text_box(core, 14000, 10000, "Square");
    {
        model::DrawText& box = text_box(core, paras.size() - 1);
        box.margins = {283, 283, 283, 283};
        box.paragraphs[0].insert_text_at_char(0, words(1));
        box.paragraphs.push_back(model::new_empty_paragraph());
        box.paragraphs.back().insert_text_at_char(0, "끝 문단");
    }
    paras.push_back(words_paragraph(1));

    return core;
}

TEST(EditReloadSync, EveryPlaceDrawsAsItsSavedFileReads) {
    const DocumentCore built = [] {
        DocumentCore c = built_document();
        EXPECT_TRUE(paginate_document(c));
        return c;
    }();
    const std::vector<EditPlace> places = {EditPlace::Body,    EditPlace::Cell,
                                           EditPlace::NestedCell, EditPlace::VerticalCell,
                                           EditPlace::TextBox, EditPlace::VerticalTextBox,
                                           EditPlace::LinkedTextBox, EditPlace::Caption};
    // Read once without lines, the document has lines composed here; saved
    // again, it has them stored.
    const DocumentCore composed = read_back(built, false);
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "lines stored" : "lines composed here");
        DocumentCore probe = read_back(composed, stored);
        const std::vector<EditSite> sites = testing::find_edit_sites(probe);
        {
            SCOPED_TRACE("unedited");
            const std::vector<std::string> pages = testing::render_pages(probe);
            testing::expect_saves_draw(probe, pages);
        }
        ASSERT_EQ(page_count(probe), 1u);
        std::vector<EditSite> edits;
        for (const EditPlace place : places) {
            const auto site = std::find_if(sites.begin(), sites.end(), [&](const EditSite& s) { return s.place == place; });
            ASSERT_NE(site, sites.end()) << testing::edit_place_name(place);
            edits.push_back(*site);
        }
        // The last paragraph, which runs beside the square box before it.
        edits.push_back({EditPlace::Body, {0, probe.document.sections[0].paragraphs.size() - 1, 0, 0, 0}, {}});
        for (const EditSite& edit : edits) {
            const EditSite* site = &edit;
            SCOPED_TRACE(fmt::format("{} at paragraph {}", testing::edit_place_name(site->place), site->at.paragraph));
            DocumentCore core = read_back(composed, stored);
            // Enough text that the paragraph takes more lines.
            ASSERT_FALSE(testing::apply_edit(core, *site, words(2)));
            const std::vector<std::string> edited = testing::render_pages(core);
            // A document that stores its lines reads back with them; one whose
            // lines drel composed reads back as its file does and as the load
            // composes it without any.
            std::vector<Reread> readings{Reread::Hwpx, Reread::Hwp5};
            if (!stored) readings.push_back(Reread::HwpxComposed);
            for (const Reread how : readings) {
                SCOPED_TRACE(testing::reread_name(how));
                auto again = testing::reread(core, how, &*site);
                ASSERT_TRUE(again) << again.error();
                const auto pages2 = testing::render_pages(*again);
                EXPECT_EQ(testing::compare_pages(edited, pages2), "");
            }
        }
    }
}

// A body paragraph composed again after an edit (as when a table it holds
// grows with its cells) takes the lines the load composes: one holding
// nothing but a table between lines keeps its one line under the table, as
// wide as nothing, and one holding a table set as a character in its text
// has that line as tall as the table; the saved file reads back as drawn.
TEST(EditReloadSync, ABodyParagraphHoldingATableIsComposedAgainAsTheLoadComposesIt) {
    DocumentCore built = new_empty_document();
    ASSERT_TRUE(create_blank_document(built));
    auto& paras = built.document.sections[0].paragraphs;
    paras[0].insert_text_at_char(0, words(1));
    paras.push_back(model::new_empty_paragraph());
    append_table(built, 2, 2).cells[0].paragraphs[0].insert_text_at_char(0, words(1));
    const size_t block_para = paras.size() - 2;
    append_table(built, 2, 2).cells[0].paragraphs[0].insert_text_at_char(0, words(1));
    const size_t char_para = paras.size() - 2;
    body(built, char_para).controls[0].table()->common.treat_as_char = true;
    body(built, char_para).insert_text_at_char(0, "표 앞 ");
    paras.push_back(words_paragraph(2));
    ASSERT_TRUE(paginate_document(built));

    const DocumentCore composed = read_back(built, false);
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "lines stored" : "lines composed here");
        for (const size_t at : {block_para, char_para}) {
            SCOPED_TRACE(at == block_para ? "a table between lines" : "a table set as a character");
            DocumentCore core = read_back(composed, stored);
            const std::vector<model::LineSeg> loaded = body(core, at).line_segs;
            reflow_body_paragraph(core, 0, at);
            recompose_section(core, 0);
            ASSERT_TRUE(paginate_document(core));
            const std::vector<model::LineSeg>& again = body(core, at).line_segs;
            ASSERT_EQ(again.size(), loaded.size());
            for (size_t k = 0; k < again.size(); ++k) {
                EXPECT_EQ(again[k].segment_width, loaded[k].segment_width) << "line " << k;
                EXPECT_EQ(again[k].line_height, loaded[k].line_height) << "line " << k;
            }
            const std::vector<std::string> drawn = testing::render_pages(core);
            testing::expect_saves_draw(core, drawn);
        }
    }
}

// A table between lines nested in a cell, its cells stored no taller than
// their padding (which they take half of while their text fits): typed into
// the nested cell or the outer one, the document draws what its saved file
// reads, which holds the nested table at the size drawn (the grown cell and
// those of its row take their whole padding, as before the save).
TEST(EditReloadSync, ANestedTableOfCellsNoTallerThanTheirPaddingReadsBackAsEdited) {
    DocumentCore built = new_empty_document();
    ASSERT_TRUE(create_blank_document(built));
    auto& paras = built.document.sections[0].paragraphs;
    paras[0].insert_text_at_char(0, words(1));
    paras.push_back(model::new_empty_paragraph());
    append_table(built, 2, 2).cells[0].paragraphs[0].insert_text_at_char(0, words(1));
    const size_t outer_para = paras.size() - 2;
    model::HwpTable& made = append_table(built, 2, 2);
    for (model::HwpCell& c : made.cells) {
        c.height = 1000;
        c.has_margin = true;
        c.padding = {510, 510, 600, 600};
        c.paragraphs[0].insert_text_at_char(0, "안");
    }
    made.common.height = 2000;
    model::HwpParagraph nested = std::move(paras[paras.size() - 2]);
    paras.erase(paras.begin() + std::ptrdiff_t(paras.size() - 2));
    model::HwpCell& host = body(built, outer_para).controls[0].table()->cells[2];
    host.paragraphs.push_back(std::move(nested));
    host.paragraphs.push_back(words_paragraph(1));
    paras.push_back(words_paragraph(2));
    ASSERT_TRUE(paginate_document(built));

    const DocumentCore composed = read_back(built, false);
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "lines stored" : "lines composed here");
        DocumentCore probe = read_back(composed, stored);
        const std::vector<EditSite> sites = testing::find_edit_sites(probe);
        for (const EditPlace place : {EditPlace::NestedCell, EditPlace::Cell}) {
            SCOPED_TRACE(testing::edit_place_name(place));
            const auto site = std::find_if(sites.begin(), sites.end(), [&](const EditSite& s) { return s.place == place; });
            ASSERT_NE(site, sites.end());
            DocumentCore core = read_back(composed, stored);
            ASSERT_FALSE(testing::apply_edit(core, *site, words(1)));
            const std::vector<std::string> edited = testing::render_pages(core);
            testing::expect_saves_draw(core, edited, &*site);
        }
    }
}

// Every other edit in each kind of place where it applies: deleting,
// splitting and joining paragraphs, other shapes, a table put in.
TEST(EditReloadSync, EveryEditDrawsAsItsSavedFileReads) {
    const DocumentCore built = [] {
        DocumentCore c = built_document();
        EXPECT_TRUE(paginate_document(c));
        return c;
    }();
    const DocumentCore composed = read_back(built, false);
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "lines stored" : "lines composed here");
        DocumentCore probe = read_back(composed, stored);
        const std::vector<EditSite> sites = testing::find_edit_sites(probe);
        size_t made = 0;
        for (const testing::EditOp op : testing::kEditOps) {
            if (op == testing::EditOp::Type) continue;
            for (const EditSite& site : sites) {
                if (!testing::edit_applies(probe, site, op)) continue;
                SCOPED_TRACE(fmt::format("{} in {} at paragraph {}", testing::edit_op_name(op),
                                         testing::edit_place_name(site.place), site.at.paragraph));
                DocumentCore core = read_back(composed, stored);
                ASSERT_FALSE(testing::apply_edit_op(core, site, op, words(2)));
                ++made;
                const std::vector<std::string> edited = testing::render_pages(core);
                testing::expect_saves_draw(core, edited, &site);
            }
        }
        EXPECT_GE(made, 20u);
    }
}

// A paragraph that holds nothing keeps a line when an edit lays it out
// again (another paragraph shape for an empty cell's), as its saved files
// read back.
TEST(EditReloadSync, AnEmptyParagraphLaidOutAgainKeepsItsLine) {
    const DocumentCore built = [] {
        DocumentCore c = built_document();
        EXPECT_TRUE(paginate_document(c));
        return c;
    }();
    const DocumentCore composed = read_back(built, false);
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "lines stored" : "lines composed here");
        DocumentCore core = read_back(composed, stored);
        const auto& paras = core.document.sections[0].paragraphs;
        const auto holder = std::find_if(paras.begin(), paras.end(), [](const model::HwpParagraph& p) {
            return !p.controls.empty() && p.controls[0].table() && p.controls[0].table()->cells.size() == 6;
        });
        ASSERT_NE(holder, paras.end());
        const EditSite site{EditPlace::Cell, {0, size_t(holder - paras.begin()), 0, 4, 0}, {}};
        const model::HwpParagraph* empty = testing::site_paragraph(core, site);
        ASSERT_TRUE(empty && empty->text.empty() && empty->controls.empty());
        ASSERT_TRUE(testing::edit_applies(core, site, testing::EditOp::ParaShape));
        ASSERT_FALSE(testing::apply_edit_op(core, site, testing::EditOp::ParaShape, ""));
        EXPECT_EQ(testing::site_paragraph(core, site)->line_segs.size(), 1u);
        const std::vector<std::string> edited = testing::render_pages(core);
        testing::expect_saves_draw(core, edited, &site);
    }
}

// Paragraphs put in or taken out of a body whose lines the file stores:
// each one's lines stand after the one before it and the spacing between
// them, as the load reads them,
// and the pages draw as the saved file does.
TEST(EditReloadSync, ParagraphsPutInOrTakenOutStackAsTheLoadReadsThem) {
    const DocumentCore built = [] {
        DocumentCore c = new_empty_document();
        EXPECT_TRUE(create_blank_document(c));
        auto& paras = c.document.sections[0].paragraphs;
        // Spacing before and after of their own, unlike each other's.
        auto& shapes = c.document.doc_info.para_shapes;
        const uint16_t first_shape = uint16_t(shapes.size());
        for (const auto& [before, after] : {std::pair{600, 1000}, std::pair{0, 400}}) {
            model::ParaShape spaced = shapes[paras.back().para_shape_id];
            spaced.spacing_before = before;
            spaced.spacing_after = after;
            shapes.push_back(spaced);
        }
        for (int i = 0; i < 4; ++i) {
            paras.push_back(words_paragraph(2));
            paras.back().para_shape_id = uint16_t(first_shape + i % 2);
        }
        // Two tables of other heights after them: what pagination keeps of
        // each is found by its paragraph.
        paras.push_back(model::new_empty_paragraph());
        append_table(c, 6, 2);
        append_table(c, 1, 2);
        EXPECT_TRUE(paginate_document(c));
        return c;
    }();
    const DocumentCore stored = read_back(read_back(built, false), true);
    for (const testing::EditOp op : {testing::EditOp::Split, testing::EditOp::Merge, testing::EditOp::DeleteAcross,
                                     testing::EditOp::InsertTable, testing::EditOp::InsertParagraph,
                                     testing::EditOp::DeleteParagraph}) {
        SCOPED_TRACE(testing::edit_op_name(op));
        DocumentCore core = read_back(stored, true);
        const EditSite site{EditPlace::Body, {0, 2, 0, 0, 0}, {}};
        ASSERT_TRUE(testing::edit_applies(core, site, op));
        ASSERT_FALSE(testing::apply_edit_op(core, site, op, ""));
        const auto& paras = core.document.sections[0].paragraphs;
        for (size_t i = 1; i < paras.size() && paras[i].controls.empty(); ++i) {
            ASSERT_FALSE(paras[i].line_segs.empty());
            EXPECT_EQ(paras[i].line_segs.front().vertical_pos,
                      lines_end_of(paras[i - 1]) + paragraph_spacing(paras[i - 1], core.styles, core.dpi, true) +
                          paragraph_spacing(paras[i], core.styles, core.dpi, false))
                << "paragraph " << i;
        }
        const std::vector<std::string> edited = testing::render_pages(core);
        testing::expect_saves_draw(core, edited, &site);
    }
}

// Typed into the first box of a chain whose lines drel composed, the
// paragraph after the edited one that no longer fits runs on at the top of
// the next box, the ones after it following it, as the load sets them.
TEST(EditReloadSync, TextTypedIntoALinkedBoxRunsOnIntoTheNextBox) {
    const DocumentCore built = [] {
        DocumentCore c = built_document();
        EXPECT_TRUE(paginate_document(c));
        return c;
    }();
    DocumentCore core = read_back(read_back(built, false), false);
    const std::vector<EditSite> sites = testing::find_edit_sites(core);
    const auto site = std::find_if(sites.begin(), sites.end(),
                                   [](const EditSite& s) { return s.place == EditPlace::LinkedTextBox; });
    ASSERT_NE(site, sites.end());
    const model::DrawText& box =
        *body(core, site->at.paragraph).controls[site->at.control].shape()->drawing()->text_box;
    const auto restarts = [&] {
        std::vector<size_t> at;
        int64_t foot = 0;
        for (size_t i = 0; i < box.paragraphs.size(); ++i) {
            const auto& segs = box.paragraphs[i].line_segs;
            if (segs.empty()) continue;
            if (segs.front().vertical_pos < foot) at.push_back(i);
            foot = segs.back().vertical_pos + segs.back().line_height;
        }
        return at;
    };
    // The box is 6000 high: the first paragraph and the one after it fit in
    // it, the rest stand in the next box.
    const std::vector<size_t> before = restarts();
    ASSERT_EQ(before.size(), 1u);
    ASSERT_GE(before[0], 2u);
    ASSERT_FALSE(testing::apply_edit(core, *site, words(2)));
    const std::vector<size_t> after = restarts();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_LT(after[0], before[0]);
    EXPECT_EQ(box.paragraphs[after[0]].line_segs.front().vertical_pos, 0);
    const auto& first = box.paragraphs[after[0] - 1].line_segs;
    EXPECT_LE(first.back().vertical_pos + first.back().line_height, 6000 - 2 * 283);
}

// Lays the built document out, reads its saved file back, makes `op` in
// its paragraph `at` (the second one by default), and checks that the edited
// pages are those its saved files read back as, and those the load draws.
void edit_second_paragraph_and_read_back(DocumentCore& built, testing::EditOp op, size_t at = 1) {
    built.document.sections[0].mark_modified();
    ASSERT_TRUE(paginate_document(built));
    DocumentCore core = read_back(built, false);
    const EditSite site{EditPlace::Body, {0, at, 0, 0, 0}, {}};
    ASSERT_TRUE(testing::edit_applies(core, site, op));
    ASSERT_FALSE(testing::apply_edit_op(core, site, op, words(1)));
    const std::vector<std::string> pages = testing::render_pages(core);
    testing::expect_saves_draw(core, pages);
    auto loaded = testing::reread(core, Reread::HwpxComposed, &site);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(testing::compare_pages(pages, testing::render_pages(*loaded)), "");
}

// A picture or a drawing object set as a character with a caption at its
// left or right and words after it in its line: the caption stands beside
// it in the line's room for it, as wide as its own width, and the document
// drawn, typed into in the object's paragraph or in the caption, reads back
// as drawn.
TEST(EditReloadSync, AnInlineObjectsSideCaptionReadsBackAsDrawn) {
    for (const bool picture : {true, false})
    for (const auto side : {model::CaptionDirection::Left, model::CaptionDirection::Right}) {
        SCOPED_TRACE(fmt::format("{} {}", picture ? "picture" : "drawing", int(side)));
        DocumentCore built = new_empty_document();
        ASSERT_TRUE(create_blank_document(built));
        auto& paras = built.document.sections[0].paragraphs;
        paras[0].insert_text_at_char(paras[0].text_char_count(), words(2));
        paras.push_back(words_paragraph(2));
        paras.push_back(words_paragraph(2));
        ShapeRequest r;
        r.width = 8000;
        r.height = 6000;
        r.treat_as_char = true;
        r.wrap = "TopAndBottom";
        ASSERT_TRUE(insert_shape(built, 0, 1, 0, r));
        model::Caption cap;
        cap.direction = side;
        cap.width = 5000;
        cap.gap = 850;
        cap.paragraphs.push_back(words_paragraph(1));
        model::Control& c = body(built, 1).controls.front();
        ASSERT_TRUE(c.shape());
        if (picture) {
            model::Picture pic;
            pic.common = c.shape()->common();
            pic.component = c.shape()->component();
            pic.caption = std::move(cap);
            c = model::Control::make<model::ControlKind::Picture>(std::move(pic));
        } else {
            c.shape()->drawing()->caption = std::move(cap);
        }
        built.document.sections[0].mark_modified();
        ASSERT_TRUE(paginate_document(built));
        DocumentCore probe = read_back(built, false);
        testing::expect_saves_draw(probe, testing::render_pages(probe));
        for (const EditSite& site : testing::find_edit_sites(probe)) {
            if (site.place != EditPlace::Body && site.place != EditPlace::Caption) continue;
            SCOPED_TRACE(testing::edit_place_name(site.place));
            DocumentCore core = read_back(built, false);
            ASSERT_FALSE(testing::apply_edit_op(core, site, testing::EditOp::Type, "가나 "));
            testing::expect_saves_draw(core, testing::render_pages(core), &site);
        }
    }
}

// Two columns, and a picture set square from a paragraph's top and from the
// page's right edge, so that it stands in the next column: a paragraph of
// `edited` lines of words second, the picture's paragraph (`host`) fourth,
// twelve paragraphs after it.
void two_columns_with_picture_in_the_next(DocumentCore& built, size_t edited, size_t& host) {
    ASSERT_TRUE(create_blank_document(built));
    auto& paras = built.document.sections[0].paragraphs;
    model::ColumnDef* cd = nullptr;
    for (model::Control& c : paras[0].controls)
        if (c.column_def()) cd = c.column_def();
    ASSERT_NE(cd, nullptr);
    cd->column_count = 2;
    cd->same_width = true;
    cd->spacing = 1134;
    paras[0].insert_text_at_char(paras[0].text_char_count(), words(2));
    paras.push_back(words_paragraph(edited));
    paras.push_back(words_paragraph(2));
    paras.push_back(words_paragraph(2));
    host = paras.size() - 1;
    ShapeRequest r;
    r.width = 10000;
    r.height = 9000;
    r.wrap = "Square";
    ASSERT_TRUE(insert_shape(built, 0, host, 0, r));
    model::CommonObjAttr& cm = body(built, host).controls.back().shape()->common();
    cm.vert_rel_to = model::VertRelTo::Para;
    cm.vert_align = model::VertAlign::Top;
    cm.horz_rel_to = model::HorzRelTo::Page;
    cm.horz_align = model::HorzAlign::Right;
    cm.attr = serializer::object_attr_word(cm);
    for (int i = 0; i < 12; ++i) paras.push_back(words_paragraph(3));
}

// The picture standing in the next column: an edit above its paragraph
// moves it and the lines the next column starts with, and the lines there
// beside it are set beside it again where they now stand, as the load sets
// them; the saved files read back as drawn.
TEST(EditReloadSync, AnEditAboveAPictureInTheNextColumnSetsTheLinesBesideItAgain) {
    // The edited paragraph's length, in lines of words.
    for (const size_t edited : {3u, 5u})
    for (const testing::EditOp op : {testing::EditOp::Type, testing::EditOp::CharShape, testing::EditOp::Delete}) {
        SCOPED_TRACE(fmt::format("{} words, {}", edited, testing::edit_op_name(op)));
        DocumentCore built = new_empty_document();
        size_t host = 0;
        two_columns_with_picture_in_the_next(built, edited, host);
        if (::testing::Test::HasFatalFailure()) return;
        edit_second_paragraph_and_read_back(built, op);
    }
}

// The same two columns, the picture standing in the next column beside the
// lines there: an edit of its own paragraph, of one after it in the first
// column, or of one of the lines beside it in the next column moves the
// lines the next column starts with, and the lines beside the picture are
// set beside it again where they now stand, as the load sets them.
TEST(EditReloadSync, AnEditAtOrAfterAPictureInTheNextColumnSetsTheLinesBesideItAgain) {
    struct Case {
        const char* what;
        size_t after_host;  // the edited paragraph, counted from the picture's
        uint16_t column;    // the column it starts in
    };
    for (const Case& k : {Case{"the picture's own paragraph", 0, 0}, Case{"one after it", 1, 0},
                          Case{"one beside the picture", 7, 1}})
    for (const testing::EditOp op : {testing::EditOp::Type, testing::EditOp::Delete}) {
        SCOPED_TRACE(fmt::format("{}, {}", k.what, testing::edit_op_name(op)));
        DocumentCore built = new_empty_document();
        size_t host = 0;
        two_columns_with_picture_in_the_next(built, 3, host);
        if (::testing::Test::HasFatalFailure()) return;
        built.document.sections[0].mark_modified();
        ASSERT_TRUE(paginate_document(built));
        {
            const DocumentCore loaded = read_back(built, false);
            const size_t at = host + k.after_host;
            ASSERT_LT(at, loaded.para_column_index[0].size());
            ASSERT_EQ(loaded.para_column_index[0][at], k.column);
        }
        edit_second_paragraph_and_read_back(built, op, host + k.after_host);
    }
}

// An object set top and bottom from the paper's foot: the line above its
// band takes the room in its spacing, the lines after it going on below
// it. An edit above the object's paragraph moves the lines, not the
// object: the line that now stands above the band takes the room, as the
// load sets it, and the saved files read back as drawn.
TEST(EditReloadSync, AnEditAboveAnObjectSetFromThePapersFootSetsTheLinesBelowItAgain) {
    for (const testing::EditOp op : {testing::EditOp::Type, testing::EditOp::CharShape, testing::EditOp::Delete}) {
        SCOPED_TRACE(testing::edit_op_name(op));
        DocumentCore built = new_empty_document();
        ASSERT_TRUE(create_blank_document(built));
        auto& paras = built.document.sections[0].paragraphs;
        paras[0].insert_text_at_char(paras[0].text_char_count(), words(3));
        for (int i = 0; i < 2; ++i) paras.push_back(words_paragraph(3));
        paras.push_back(words_paragraph(2));
        const size_t host = paras.size() - 1;
        ShapeRequest r;
        r.width = 16000;
        r.height = 9000;
        r.wrap = "TopAndBottom";
        ASSERT_TRUE(insert_shape(built, 0, host, 0, r));
        model::CommonObjAttr& cm = body(built, host).controls.back().shape()->common();
        cm.vert_rel_to = model::VertRelTo::Paper;
        cm.vert_align = model::VertAlign::Bottom;
        cm.vertical_offset = 9000;
        cm.horz_rel_to = model::HorzRelTo::Paper;
        cm.horz_align = model::HorzAlign::Center;
        cm.horizontal_offset = 0;
        cm.attr = serializer::object_attr_word(cm);
        for (int i = 0; i < 12; ++i) paras.push_back(words_paragraph(4));
        edit_second_paragraph_and_read_back(built, op);
    }
}

}  // namespace
}  // namespace drel::core
