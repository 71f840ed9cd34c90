#include "renderer/pagination/endnotes.h"

#include <vector>

#include <gtest/gtest.h>

#include "model/shape.h"
#include "renderer/pagination/engine.h"
#include "renderer/pagination/pagination_fixtures.h"

namespace drel::text {
namespace {

using namespace drel::testing::pg;
using model::ControlKind;

// --- where the endnotes stand ---------------------------------------------------

model::HwpParagraph para_with(std::vector<model::Control> controls) {
    model::HwpParagraph p = text_para(1);
    p.controls = std::move(controls);
    return p;
}

// Body, a nested table cell, a text box, then the body again: reading order,
// each with its path and stored number; footnotes are not endnotes.
TEST(Endnotes, CollectedInReadingOrderWithTheirPaths) {
    model::HwpTable inner;
    inner.cells.resize(2);
    inner.cells[1].paragraphs.push_back(para_with({endnote_control(3)}));
    model::HwpTable outer;
    outer.cells.resize(1);
    outer.cells[0].paragraphs.push_back(text_para(1));
    outer.cells[0].paragraphs.push_back(para_with({control<ControlKind::Table>(std::move(inner))}));

    model::RectangleShape rect;
    rect.drawing.text_box = model::DrawText{};
    rect.drawing.text_box->paragraphs.push_back(para_with({footnote_control(1), endnote_control(4)}));

    std::vector<model::HwpParagraph> paras{
        para_with({endnote_control(2), control<ControlKind::Table>(std::move(outer))}),
        text_para(1),
        para_with({control<ControlKind::Shape>(model::ShapeObject{std::move(rect)}), endnote_control(5)}),
    };
    const std::vector<EndnoteRef> refs = collect_endnotes(paras, 7);

    const std::vector<EndnoteRef> expected{
        {7, 0, {}, 0, 2},
        {7, 0, {{1, 0, 1, false}, {0, 1, 0, false}}, 0, 3},
        {7, 2, {{0, 0, 0, true}}, 1, 4},
        {7, 2, {}, 1, 5},
    };
    ASSERT_EQ(refs, expected);
    for (const EndnoteRef& r : refs) {
        const model::Note* n = resolve_endnote(r, paras);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->number, r.number);
    }
}

TEST(Endnotes, PathsThatLeadNowhereResolveToNothing) {
    std::vector<model::HwpParagraph> paras{para_with({footnote_control(1), endnote_control(1)})};
    const std::vector<EndnoteRef> bad{
        {0, 1, {}, 0, 1},                     // no such paragraph
        {0, 0, {}, 0, 1},                     // a footnote
        {0, 0, {}, 2, 1},                     // no such control
        {0, 0, {{1, 0, 0, false}}, 0, 1},     // an endnote is not a table
        {0, 0, {{1, 0, 0, true}}, 0, 1},      // nor a drawing
    };
    for (const EndnoteRef& r : bad) EXPECT_EQ(resolve_endnote(r, paras), nullptr);
    EXPECT_NE(resolve_endnote({0, 0, {}, 1, 1}, paras), nullptr);
}

// --- how they flow after the body -------------------------------------------------

// Separator: 10 px above, the 1 px rule (width index 4), 5 px below; 4 px
// between two notes.
model::NoteShape endnote_shape() {
    model::NoteShape s;
    s.separator_line_width = 4;
    s.separator_margin_top = 10 * kPx;
    s.separator_margin_bottom = 5 * kPx;
    s.note_spacing = 4 * kPx;
    return s;
}

// Body paragraphs of 20 px lines (the first holds the notes), then the notes.
struct Flowed {
    std::vector<model::HwpParagraph> paras;
    model::NoteShape shape = endnote_shape();
    PaginationResult result;
};

Flowed flow(size_t body_lines, std::vector<model::Control> notes, uint8_t rule_width = 4) {
    Flowed f;
    f.shape.separator_line_width = rule_width;
    model::HwpParagraph first = text_para(body_lines);
    first.controls = std::move(notes);
    f.paras.push_back(std::move(first));
    EndnoteFlow ef;
    ef.refs = collect_endnotes(f.paras, 0);
    for (const EndnoteRef& r : ef.refs) ef.notes.push_back(resolve_endnote(r, f.paras));
    ef.shape = &f.shape;
    auto r = paginate_section(kDpi, f.paras, measure(f.paras, styles()), page(), one_column(), 0, styles(), false,
                              nullptr, &ef);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().to_string());
    if (r) f.result = std::move(*r);
    return f;
}

TEST(EndnoteFlow, BeginsBelowTheBodyWithTheSeparator) {
    const Flowed f = flow(2, {endnote_control(1), endnote_control(2)});
    ASSERT_EQ(f.result.pages.size(), 1u);
    EXPECT_EQ(f.result.endnotes.size(), 2u);
    ASSERT_TRUE(f.result.pages[0].endnotes);
    // 40 px of body; 16 px of separator, 20 px, 4 px between, 20 px: 100 px.
    EXPECT_EQ(*f.result.pages[0].endnotes, (PageEndnotes{40.0, true, {{0, 0, 0, 1}, {1, 0, 0, 1}}}));
}

// A note of eight lines after two body lines: two lines fit below the
// separator, five fill the next page from its top, the last goes on a third;
// only the first page draws the separator, and the pages number on.
TEST(EndnoteFlow, LongNoteBreaksAcrossPages) {
    const Flowed f = flow(2, {endnote_control(1, 8)});
    ASSERT_EQ(f.result.pages.size(), 3u);
    for (const PageContent& p : f.result.pages) ASSERT_TRUE(p.endnotes);
    EXPECT_EQ(*f.result.pages[0].endnotes, (PageEndnotes{40.0, true, {{0, 0, 0, 2}}}));
    EXPECT_EQ(*f.result.pages[1].endnotes, (PageEndnotes{0.0, false, {{0, 0, 2, 7}}}));
    EXPECT_EQ(*f.result.pages[2].endnotes, (PageEndnotes{0.0, false, {{0, 0, 7, 8}}}));
    EXPECT_TRUE(f.result.pages[1].columns.empty());
    EXPECT_EQ(f.result.pages[2].page_num, 3u);
}

// The rule takes the room it is drawn in: 1 px leaves two lines of a note
// below two body lines, 18.9 px (width index 15) only one.
TEST(EndnoteFlow, TheRuleTakesTheRoomItIsDrawnIn) {
    struct Case {
        uint8_t width;
        size_t first_page_lines;
    };
    for (const Case c : {Case{4, 2}, Case{15, 1}}) {
        SCOPED_TRACE(int(c.width));
        const Flowed f = flow(2, {endnote_control(1, 8)}, c.width);
        ASSERT_FALSE(f.result.pages.empty());
        ASSERT_TRUE(f.result.pages[0].endnotes);
        EXPECT_EQ(*f.result.pages[0].endnotes, (PageEndnotes{40.0, true, {{0, 0, 0, c.first_page_lines}}}));
    }
}

// A full body page leaves no room for the separator and a line: the notes
// begin on a new page, separator included. The spacing between two notes is
// not kept at the top of a page.
TEST(EndnoteFlow, FullBodyPageSendsTheNotesToTheNextPage) {
    const Flowed f = flow(5, {endnote_control(1, 4), endnote_control(2, 1)});
    ASSERT_EQ(f.result.pages.size(), 3u);
    EXPECT_FALSE(f.result.pages[0].endnotes);
    ASSERT_TRUE(f.result.pages[1].endnotes);
    // 16 + 80 px; the second note would need 4 + 20 more.
    EXPECT_EQ(*f.result.pages[1].endnotes, (PageEndnotes{0.0, true, {{0, 0, 0, 4}}}));
    ASSERT_TRUE(f.result.pages[2].endnotes);
    EXPECT_EQ(*f.result.pages[2].endnotes, (PageEndnotes{0.0, false, {{1, 0, 0, 1}}}));
}

// Many pages of nothing but notes do not trip the guard against pages that
// receive nothing.
TEST(EndnoteFlow, PagesOfNotesOnlyAreNotEmptyPages) {
    const Flowed f = flow(1, {endnote_control(1, 40)});
    EXPECT_EQ(f.result.pages.size(), 9u);
}

}  // namespace
}  // namespace drel::text
