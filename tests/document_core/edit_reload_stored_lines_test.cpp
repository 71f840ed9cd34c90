// Edits in documents whose lines drel composed: the saved file stores those
// lines as drawn, and its reading sets them on the pages as they were drawn
// (keep with next, an object moving on with its lines, notes standing with
// the lines holding their references, the text beside a square table ending
// its column), and an edit lays out what changed as the load composes it.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "document_core/object_ops.h"
#include "edit_reload_harness.h"
#include "editing_fixtures.h"

namespace drel::core {
namespace {

using testing::EditOp;
using testing::EditPlace;
using testing::EditSite;
using testing::words;
using testing::words_paragraph;

std::vector<model::HwpParagraph>& body(DocumentCore& core) { return core.document.sections[0].paragraphs; }

// A blank document whose first text paragraph (1) is the words `lead` times
// over, `above` one-line paragraphs after it, and a character shape larger than
// the text's (the edits give half of paragraph 1 that one).
DocumentCore lead_document(size_t lead, size_t above) {
    DocumentCore core = new_empty_document();
    EXPECT_TRUE(create_blank_document(core));
    auto& shapes = core.document.doc_info.char_shapes;
    model::CharShape large = shapes[0];
    large.base_size = 1600;
    shapes.push_back(large);
    body(core).push_back(words_paragraph(lead));
    for (size_t i = 0; i < above; ++i) {
        body(core).push_back(model::new_empty_paragraph());
        body(core).back().insert_text_at_char(0, "한 줄");
    }
    return core;
}

// A copy of paragraph shape 0 changed by `change`, its id.
uint16_t add_para_shape(DocumentCore& core, const std::function<void(model::ParaShape&)>& change) {
    auto& shapes = core.document.doc_info.para_shapes;
    model::ParaShape s = shapes[0];
    change(s);
    shapes.push_back(s);
    return uint16_t(shapes.size() - 1);
}

// `paragraphs` paragraphs of the words `each` times over.
void fill(DocumentCore& core, size_t paragraphs, size_t each) {
    for (size_t i = 0; i < paragraphs; ++i) body(core).push_back(words_paragraph(each));
}

// Paragraphs that keep with the next one, widow control off, each followed
// by a plain paragraph, at the foot of the first page.
DocumentCore keep_chain(size_t above) {
    DocumentCore core = lead_document(6, above);
    const uint16_t keep = add_para_shape(core, [](model::ParaShape& s) {
        s.attr1 = (s.attr1 | (1u << 17)) & ~(1u << 16);
    });
    fill(core, 5, 6);
    for (int i = 0; i < 4; ++i) {
        body(core).push_back(words_paragraph(3));
        body(core).back().para_shape_id = keep;
        body(core).push_back(words_paragraph(6));
    }
    return core;
}

// A paragraph running beside a square text box of its own set from its top,
// at the foot of the first page.
DocumentCore beside_square_box(size_t above) {
    DocumentCore core = lead_document(6, above);
    fill(core, 5, 6);
    body(core).push_back(words_paragraph(4));
    ShapeRequest box;
    box.kind = "textbox";
    box.width = 12000;
    box.height = 12000;
    box.wrap = "Square";
    EXPECT_TRUE(insert_shape(core, 0, body(core).size() - 1, 0, box));
    fill(core, 6, 6);
    return core;
}

// A paragraph whose footnote is tall, referenced after its first lines, at
// the foot of the first page.
DocumentCore tall_note(size_t above) {
    DocumentCore core = lead_document(6, above);
    fill(core, 5, 6);
    const std::string text = "Lines of words before the note and after it, run on and on. ";
    std::string all;
    for (int i = 0; i < 6; ++i) all += text;
    const size_t at = all.size() / 2;
    model::HwpParagraph p = testing::text_paragraph(all);
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < all.size(); ++i) offsets.push_back(uint32_t(i + (i >= at ? 8 : 0)));
    p.char_offsets = offsets;
    p.char_count += 8;
    model::Note note;
    note.number = 1;
    for (int i = 0; i < 6; ++i) note.paragraphs.push_back(words_paragraph(1));
    p.controls.push_back(model::Control::make<model::ControlKind::Footnote>(std::move(note)));
    p.control_data.resize(1);
    body(core).push_back(std::move(p));
    fill(core, 6, 6);
    return core;
}

// The edit at paragraph 1 of `core`.
EditSite lead_site() { return {EditPlace::Body, {0, 1, 0, 0, 0}, {}}; }

// Edits that move what follows paragraph 1 down the page, over each place
// the cases' content can take at the page foot: the pages drawn after the
// edit are those the saved HWPX and HWP 5 files read back.
TEST(EditReloadStoredLines, WhatTheEditMovesReadsBackWhereItWasDrawn) {
    const struct {
        const char* what;
        std::function<DocumentCore(size_t)> build;
    } cases[] = {
        {"a chain kept with the next paragraph", keep_chain},
        {"lines beside a square box of their own", beside_square_box},
        {"a tall footnote", tall_note},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t above = 0; above < 14; ++above) {
            SCOPED_TRACE(fmt::format("{} lines above", above));
            DocumentCore built = c.build(above);
            ASSERT_TRUE(paginate_document(built));
            DocumentCore core = testing::read_back(built, false);
            const EditSite site = lead_site();
            ASSERT_FALSE(testing::apply_edit_op(core, site, EditOp::CharShape, ""));
            const std::vector<std::string> edited = testing::render_pages(core);
            testing::expect_saves_draw(core, edited, &site);
        }
    }
}

// Edits at one place of a small document: the pages drawn after the edit
// are those its saved files read back. A paragraph ending the page beside a
// square table, boxed by its paragraph border, is drawn down to its last
// line (and no further) whether it is the page's item or drawn with the
// table.
TEST(EditReloadStoredLines, AnEditAtOnePlaceReadsBackAsDrawn) {
    const auto beside_square_table = [] {
        DocumentCore core = lead_document(1, 0);
        body(core).pop_back();
        // Every paragraph boxed by border fill 1, which draws nothing.
        for (model::ParaShape& s : core.document.doc_info.para_shapes) s.border_fill_id = 1;
        body(core).push_back(model::new_empty_paragraph());
        const size_t at = body(core).size() - 1;
        EXPECT_TRUE(insert_table(core, 0, at, 0, 3, 2));
        model::HwpTable& t = *body(core)[at].controls[0].table();
        t.common.text_wrap = model::TextWrap::Square;
        t.common.width = 20000;
        for (model::HwpCell& cell : t.cells) cell.width = 10000;
        model::recompute_grid_sizes(t);
        // insert_table leaves an empty paragraph after the table: words there.
        body(core)[at + 1].insert_text_at_char(0, words(2));
        body(core).push_back(words_paragraph(2));
        return std::pair{std::move(core), EditSite{EditPlace::Body, {0, at + 1, 0, 0, 0}, {}}};
    };
    const struct {
        const char* what;
        std::function<std::pair<DocumentCore, EditSite>()> build;
        EditOp op;
    } cases[] = {
        {"the last paragraph beside a square table taken out", beside_square_table, EditOp::DeleteParagraph},
        {"the paragraph beside a square table joined to the last", beside_square_table, EditOp::Merge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto [built, site] = c.build();
        ASSERT_TRUE(paginate_document(built));
        DocumentCore core = testing::read_back(built, false);
        ASSERT_TRUE(testing::edit_applies(core, site, c.op));
        ASSERT_FALSE(testing::apply_edit_op(core, site, c.op, ""));
        const std::vector<std::string> edited = testing::render_pages(core);
        testing::expect_saves_draw(core, edited, &site);
    }
}

// A caption edited (typed into, split, joined) on a table set as a
// character: the paragraph holding the table has the lines the load
// composes for it, the caption at its new height, and the paragraphs after
// it stand where the load sets them. On a table set as a character or
// between lines, the saved files read back as drawn.
TEST(EditReloadStoredLines, AnEditedCaptionLaysOutItsTablesParagraphAsTheLoadComposesIt) {
    const auto captioned = [](bool as_char) {
        DocumentCore core = lead_document(1, 0);
        body(core).push_back(model::new_empty_paragraph());
        const size_t at = body(core).size() - 1;
        EXPECT_TRUE(insert_table(core, 0, at, 0, 3, 2));
        model::HwpTable& t = *body(core)[at].controls[0].table();
        t.common.treat_as_char = as_char;
        // Rows taller than their text: the table does not grow with it.
        for (model::HwpCell& cell : t.cells) cell.height = 2000;
        t.common.height = 6000;
        model::recompute_grid_sizes(t);
        t.caption = model::Caption{};
        t.caption->direction = model::CaptionDirection::Top;
        t.caption->max_width = t.common.width;
        t.caption->gap = 850;
        t.caption->paragraphs.push_back(words_paragraph(1));
        t.caption->paragraphs.push_back(words_paragraph(1));
        fill(core, 3, 6);
        return std::pair{std::move(core), EditSite{EditPlace::Caption, {0, at, 0, kCaptionCellIndex, 0}, {}}};
    };
    for (const bool as_char : {true, false}) {
        for (const EditOp op : {EditOp::Type, EditOp::Split, EditOp::Merge}) {
            SCOPED_TRACE(fmt::format("{}, {}", as_char ? "set as a character" : "between lines",
                                     testing::edit_op_name(op)));
            auto [built, site] = captioned(as_char);
            ASSERT_TRUE(paginate_document(built));
            DocumentCore core = testing::read_back(built, false);
            ASSERT_TRUE(testing::edit_applies(core, site, op));
            ASSERT_FALSE(testing::apply_edit_op(core, site, op, words(2)));
            auto again = testing::reread(core, testing::Reread::HwpxComposed, &site);
            ASSERT_TRUE(again) << again.error();
            // Lines after a table between lines are stacked without it until
            // the pages are known (the writer sets them below it): only
            // those after a table set as a character are compared.
            for (size_t q = site.at.paragraph; as_char && q < body(core).size(); ++q) {
                const auto& edited = body(core)[q].line_segs;
                const auto& loaded = body(*again)[q].line_segs;
                ASSERT_EQ(edited.size(), loaded.size()) << "paragraph " << q;
                for (size_t k = 0; k < edited.size(); ++k) {
                    EXPECT_EQ(edited[k].vertical_pos, loaded[k].vertical_pos) << "paragraph " << q << " line " << k;
                    EXPECT_EQ(edited[k].line_height, loaded[k].line_height) << "paragraph " << q << " line " << k;
                }
            }
            testing::expect_saves_draw(core, testing::render_pages(core), &site);
        }
    }
}

// A paragraph given another shape, which keeps another room before and
// after its lines (more or less, or none), among paragraphs of the file's
// lines or of lines drel composed: its lines stand below the paragraph
// before it by the room that one keeps after it and the room the new shape
// keeps before, and the paragraph after it follows by the room the new
// shape keeps after it, as the load stacks them. The pages drawn are those
// the saved files read back.
TEST(EditReloadStoredLines, AParagraphGivenAnotherShapeStandsByTheRoomItKeepsNowBeforeAndAfterIt) {
    // The edit gives paragraph 1 the shape after its own: from one keeping a
    // wide room to one keeping a narrow one, from that to the first shape.
    for (const bool stored : {true, false})
        for (const bool wide : {true, false}) {
            SCOPED_TRACE(fmt::format("{}, from the {} room", stored ? "the file's lines" : "lines drel composed",
                                     wide ? "wide" : "narrow"));
            DocumentCore built = lead_document(3, 0);
            const uint16_t wide_room = add_para_shape(built, [](model::ParaShape& s) {
                s.spacing_before = 1600;
                s.spacing_after = 1200;
            });
            const uint16_t narrow_room = add_para_shape(built, [](model::ParaShape& s) {
                s.spacing_before = 400;
                s.spacing_after = 200;
            });
            const size_t count = built.document.doc_info.para_shapes.size();
            const uint16_t from = wide ? wide_room : narrow_room;
            body(built)[1].para_shape_id = from;
            fill(built, 3, 2);
            ASSERT_TRUE(paginate_document(built));
            DocumentCore core = testing::read_back(built, stored);
            const EditSite site = lead_site();
            ASSERT_TRUE(testing::edit_applies(core, site, EditOp::ParaShape));
            ASSERT_FALSE(testing::apply_edit_op(core, site, EditOp::ParaShape, ""));
            const std::vector<model::HwpParagraph>& paras = body(core);
            ASSERT_EQ(paras[1].para_shape_id, (from + 1) % count);
            for (const size_t k : {size_t(1), size_t(2)}) {
                ASSERT_FALSE(paras[k].line_segs.empty());
                ASSERT_FALSE(paras[k - 1].line_segs.empty());
                const int64_t room = paragraph_spacing(paras[k - 1], core.styles, core.dpi, true) +
                                     paragraph_spacing(paras[k], core.styles, core.dpi, false);
                EXPECT_NEAR(paras[k].line_segs.front().vertical_pos, lines_end_of(paras[k - 1]) + room, 1) << k;
            }
            const std::vector<std::string> edited = testing::render_pages(core);
            testing::expect_saves_draw(core, edited, &site);
        }
}

}  // namespace
}  // namespace drel::core
