// Footnotes below the body and the header lines of files that store no line
// positions: the notes stay within the room pagination kept for them (below
// their own column when the section says so, across the columns otherwise),
// each note on the page of the line, row or object holding its reference,
// and lines composed here take the width they are drawn in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "document_core/document_loading.h"
#include "document_core/edit_reload_harness.h"
#include "document_core/page_tree.h"
#include "model/control.h"
#include "renderer/composer.h"
#include "renderer/pagination/control_position.h"
#include "support/hwpx_package.h"

namespace drel {
namespace {

using layout::RenderNode;
using layout::RenderNodeKind;

std::vector<uint8_t> package(const std::string& section) {
    const std::string header =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" xmlns:hc=\"urn:c\" version=\"1.4\" "
        "secCnt=\"1\"><hh:refList><hh:charProperties itemCnt=\"1\"><hh:charPr id=\"0\" height=\"1000\"/>"
        "</hh:charProperties><hh:paraProperties itemCnt=\"2\">"
        "<hh:paraPr id=\"0\"><hh:align horizontal=\"JUSTIFY\" vertical=\"BASELINE\"/>"
        "<hh:lineSpacing type=\"PERCENT\" value=\"160\" unit=\"HWPUNIT\"/></hh:paraPr>"
        "<hh:paraPr id=\"1\"><hh:align horizontal=\"CENTER\" vertical=\"BASELINE\"/>"
        "<hh:lineSpacing type=\"PERCENT\" value=\"160\" unit=\"HWPUNIT\"/></hh:paraPr>"
        "</hh:paraProperties></hh:refList></hh:head>";
    return testing::one_section_hwpx(header, section);
}

const std::string kText =
    "The quick brown fox jumps over the lazy dog while five wizards box. "
    "The quick brown fox jumps over the lazy dog while five wizards box. "
    "The quick brown fox jumps over the lazy dog. ";

std::string sub_list(const std::string& paras) {
    return "<hp:subList id=\"\" textDirection=\"HORIZONTAL\" lineWrap=\"BREAK\" vertAlign=\"TOP\" "
           "linkListIDRef=\"0\" linkListNextIDRef=\"0\" textWidth=\"0\" textHeight=\"0\" hasTextRef=\"0\" "
           "hasNumRef=\"0\">" +
           paras + "</hp:subList>";
}

std::string plain_para(const std::string& text, int para_shape = 0) {
    return fmt::format("<hp:p paraPrIDRef=\"{}\"><hp:run charPrIDRef=\"0\"><hp:t>{}</hp:t></hp:run></hp:p>",
                       para_shape, text);
}

// A footnote of `paras` paragraphs of two lines each.
std::string footnote(int number, int paras) {
    std::string body;
    for (int k = 0; k < paras; ++k) body += plain_para(fmt::format("note {} part {} ", number, k) + kText);
    return fmt::format("<hp:run charPrIDRef=\"0\"><hp:ctrl><hp:footNote number=\"{}\" instId=\"{}\">{}"
                       "</hp:footNote></hp:ctrl></hp:run>",
                       number, 7000 + number, sub_list(body));
}

// A section of `columns` columns, notes placed as `placement`, the page's
// first paragraph carrying `first_extra` controls, then `count` paragraphs
// each ending in a footnote.
std::string section(int columns, const std::string& placement, int count, const std::string& first_extra = "") {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\">"
        "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:secPr><hp:pagePr width=\"59528\" "
        "height=\"84188\"><hp:margin left=\"8504\" right=\"8504\" top=\"5668\" bottom=\"4252\" header=\"4252\" "
        "footer=\"4252\" gutter=\"0\"/></hp:pagePr><hp:footNotePr><hp:autoNumFormat type=\"DIGIT\" "
        "suffixChar=\")\"/><hp:noteLine length=\"-1\" type=\"SOLID\" width=\"0.12 mm\" color=\"#000000\"/>"
        "<hp:noteSpacing betweenNotes=\"283\" belowLine=\"567\" aboveLine=\"850\"/>"
        "<hp:numbering type=\"CONTINUOUS\" newNum=\"1\"/><hp:placement place=\"" +
        placement +
        "\" beneathText=\"0\"/></hp:footNotePr></hp:secPr>" +
        fmt::format("<hp:ctrl><hp:colPr id=\"\" type=\"NEWSPAPER\" layout=\"LEFT\" colCount=\"{}\" sameSz=\"1\" "
                    "sameGap=\"1134\"/></hp:ctrl>",
                    columns) +
        first_extra + "<hp:t>Start</hp:t></hp:run></hp:p>";
    for (int i = 1; i <= count; ++i)
        s += "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" + kText + "</hp:t></hp:run>" +
             footnote(i, 1 + i % 2) + "</hp:p>";
    return s + "</hs:sec>";
}

void text_lines(const RenderNode& n, std::vector<layout::BoundingBox>& out) {
    if (n.is(RenderNodeKind::TextLine)) out.push_back(n.bbox);
    for (const RenderNode& c : n.children) text_lines(c, out);
}

struct NotesOnPage {
    std::vector<layout::BoundingBox> areas;
    double note_bottom = 0.0;  // the lowest note line
};

NotesOnPage notes_on_page(core::DocumentCore& core, uint32_t page) {
    auto tree = core::build_page_tree(core, page, false);
    EXPECT_TRUE(tree);
    NotesOnPage r;
    if (!tree) return r;
    for (const RenderNode& c : tree->root.children) {
        if (!c.is(RenderNodeKind::FootnoteArea)) continue;
        r.areas.push_back(c.bbox);
        std::vector<layout::BoundingBox> lines;
        text_lines(c, lines);
        for (const auto& l : lines) r.note_bottom = std::max(r.note_bottom, l.y + l.height);
    }
    return r;
}

TEST(NoteArea, NotesStayInTheRoomKeptForThemAboveTheBottomMargin) {
    struct Case {
        int columns;
        const char* placement;
        bool below_each_column;
    };
    for (const Case c : {Case{1, "EACH_COLUMN", false}, Case{1, "MERGED_COLUMN", false},
                         Case{2, "EACH_COLUMN", true}, Case{3, "EACH_COLUMN", true}}) {
        SCOPED_TRACE(fmt::format("{} columns, {}", c.columns, c.placement));
        auto core = core::load_document(package(section(c.columns, c.placement, 24 * c.columns)));
        ASSERT_TRUE(core);
        ASSERT_FALSE(core->pagination.empty());
        const auto& pages = core->pagination[0].pages;
        ASSERT_GE(pages.size(), 2u);
        size_t with_notes = 0;
        for (uint32_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(fmt::format("page {}", p));
            const NotesOnPage n = notes_on_page(*core, p);
            if (n.areas.empty()) continue;
            ++with_notes;
            const auto& body = pages[p].areas.body_area;
            EXPECT_LE(n.note_bottom, body.y + body.height + 0.5);
            if (!c.below_each_column) {
                EXPECT_EQ(n.areas.size(), 1u);
                continue;
            }
            // Every column's notes below that column, in its width.
            const auto& columns = pages[p].areas.columns;
            ASSERT_EQ(columns.size(), size_t(c.columns));
            EXPECT_GE(n.areas.size(), size_t(c.columns) - 1);
            for (const auto& a : n.areas) {
                const bool in_one = std::any_of(columns.begin(), columns.end(), [&](const text::Rect& col) {
                    return std::abs(a.x - col.x) < 0.5 && std::abs(a.width - col.width) < 0.5;
                });
                EXPECT_TRUE(in_one) << a.x << " " << a.width;
            }
        }
        EXPECT_GE(with_notes, 2u);
    }
}

void runs_of(const RenderNode& n, double& left, double& right) {
    if (n.is(RenderNodeKind::TextRun) && n.bbox.width > 0.0) {
        left = std::min(left, n.bbox.x);
        right = std::max(right, n.bbox.x + n.bbox.width);
    }
    for (const RenderNode& c : n.children) runs_of(c, left, right);
}

TEST(NoteArea, HeaderAndNoteLinesOfAColumnSectionSpanThePageBody) {
    const std::string header =
        "<hp:ctrl><hp:header id=\"1\" applyPageType=\"BOTH\">" + sub_list(plain_para("Centred title", 1)) +
        "</hp:header></hp:ctrl>";
    struct Case {
        int columns;
        const char* placement;
        bool note_in_column;
    };
    for (const Case k : {Case{1, "EACH_COLUMN", false}, Case{2, "MERGED_COLUMN", false}, Case{3, "MERGED_COLUMN", false},
                         Case{2, "EACH_COLUMN", true}, Case{3, "EACH_COLUMN", true}}) {
        const int columns = k.columns;
        SCOPED_TRACE(fmt::format("{} columns, {}", columns, k.placement));
        auto core = core::load_document(package(section(columns, k.placement, 2, header)));
        ASSERT_TRUE(core);
        const auto& paras = core->document.sections.at(0).paragraphs;
        const int32_t body_width = 59528 - 2 * 8504;
        const model::HeaderFooter* hf = nullptr;
        for (const auto& c : paras.at(0).controls)
            if (c.header_footer()) hf = c.header_footer();
        ASSERT_NE(hf, nullptr);
        ASSERT_FALSE(hf->paragraphs.at(0).line_segs.empty());
        EXPECT_NEAR(hf->paragraphs[0].line_segs[0].segment_width, body_width, 2);
        const model::Note* note = nullptr;
        for (const auto& c : paras.at(1).controls)
            if (c.note()) note = c.note();
        ASSERT_NE(note, nullptr);
        ASSERT_FALSE(note->paragraphs.at(0).line_segs.empty());
        const double column_width = (body_width - (columns - 1) * 1134.0) / columns;
        EXPECT_NEAR(note->paragraphs[0].line_segs[0].segment_width, k.note_in_column ? column_width : body_width, 2);
        // Drawn, the title stands in the middle of the page body.
        auto tree = core::build_page_tree(*core, 0, false);
        ASSERT_TRUE(tree);
        const auto& body = core->pagination.at(0).pages.at(0).areas.body_area;
        for (const RenderNode& c : tree->root.children) {
            if (!c.is(RenderNodeKind::Header)) continue;
            double left = 1e9, right = -1e9;
            runs_of(c, left, right);
            ASSERT_LT(left, right);
            EXPECT_NEAR((left + right) / 2, body.x + body.width / 2, 2.0);
        }
    }
}

// `filler` plain paragraphs, then one paragraph whose footnote of
// `note_paras` paragraphs takes much of a page, then a closing paragraph.
std::string tall_note_section(int filler, int note_paras) {
    std::string s = section(1, "EACH_COLUMN", 0);
    s.erase(s.size() - std::string("</hs:sec>").size());
    for (int i = 0; i < filler; ++i) s += plain_para(kText);
    s += "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" + kText + "</hp:t></hp:run>" +
         footnote(1, note_paras) + "</hp:p>";
    s += plain_para("After the note. " + kText);
    return s + "</hs:sec>";
}

void body_lines(const RenderNode& n, std::vector<layout::BoundingBox>& out) {
    if (n.is(RenderNodeKind::FootnoteArea)) return;
    text_lines(n, out);
}

TEST(NoteArea, ALineAndItsNoteStandOnOnePageWithoutOverlap) {
    // A note of 12 two-line paragraphs takes about half the page body: as
    // the filler grows, the note's paragraph reaches the foot of the page
    // and must move on with its note rather than run under it.
    for (int filler = 0; filler <= 24; filler += 2) {
        SCOPED_TRACE(fmt::format("{} filler paragraphs", filler));
        auto core = core::load_document(package(tall_note_section(filler, 12)));
        ASSERT_TRUE(core);
        const auto& pages = core->pagination.at(0).pages;
        size_t notes = 0;
        for (uint32_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(fmt::format("page {}", p));
            const auto& body = pages[p].areas.body_area;
            auto tree = core::build_page_tree(*core, p, false);
            ASSERT_TRUE(tree);
            double note_top = body.y + body.height, note_bottom = 0.0;
            std::vector<layout::BoundingBox> lines;
            for (const RenderNode& c : tree->root.children) {
                if (c.is(RenderNodeKind::FootnoteArea)) {
                    note_top = std::min(note_top, c.bbox.y);
                    std::vector<layout::BoundingBox> nl;
                    text_lines(c, nl);
                    for (const auto& l : nl) note_bottom = std::max(note_bottom, l.y + l.height);
                } else {
                    body_lines(c, lines);
                }
            }
            EXPECT_LE(note_bottom, body.y + body.height + 0.5);
            for (const auto& l : lines) EXPECT_LE(l.y + l.height, note_top + 0.5) << "line at " << l.y;
            // The note is listed on the page holding the line of its reference.
            for (const text::FootnoteRef& ref : pages[p].footnotes) {
                ++notes;
                const auto* b = std::get_if<text::FootnoteRef::Body>(&ref.value);
                ASSERT_NE(b, nullptr);
                const auto& para = core->document.sections.at(0).paragraphs.at(b->para_index);
                const size_t last = para.line_segs.size() - 1;
                bool here = false;
                for (const auto& col : pages[p].columns)
                    for (const text::PageItem& it : col.items) {
                        if (it.get_if<text::PageItem::FullParagraph>() && it.para_index() == b->para_index) here = true;
                        if (const auto* pp = it.get_if<text::PageItem::PartialParagraph>())
                            if (pp->para_index == b->para_index && pp->end_line > last && pp->start_line <= last)
                                here = true;
                    }
                EXPECT_TRUE(here);
            }
        }
        EXPECT_EQ(notes, 1u);
    }
}

TEST(NoteArea, ANoteTallerThanAPageStaysWithItsLineWithoutSplittingIt) {
    // No page holds the note, so moving its line on gains nothing: the
    // paragraph stays whole where it is and the note is listed there.
    for (int filler : {0, 6, 12}) {
        SCOPED_TRACE(fmt::format("{} filler paragraphs", filler));
        auto core = core::load_document(package(tall_note_section(filler, 60)));
        ASSERT_TRUE(core);
        const auto& pages = core->pagination.at(0).pages;
        const size_t para = size_t(filler) + 1;
        size_t pieces = 0, notes = 0;
        for (const auto& page : pages) {
            bool whole_here = false;
            for (const auto& col : page.columns)
                for (const text::PageItem& it : col.items)
                    if (it.para_index() == para) {
                        ++pieces;
                        whole_here = whole_here || it.get_if<text::PageItem::FullParagraph>() != nullptr;
                    }
            for (const text::FootnoteRef& ref : page.footnotes) {
                ++notes;
                EXPECT_TRUE(whole_here);
                EXPECT_NE(std::get_if<text::FootnoteRef::Body>(&ref.value), nullptr);
            }
        }
        EXPECT_EQ(pieces, 1u);
        EXPECT_EQ(notes, 1u);
    }
}

// --- notes of table cells, text boxes and column sections -----------------

// A section as section() writes it, with `sep_width` the separator's
// thickness, then `body` as its paragraphs.
std::string section_with(int columns, const std::string& placement, const std::string& sep_width,
                         const std::string& body) {
    std::string s = section(columns, placement, 0);
    s.erase(s.size() - std::string("</hs:sec>").size());
    const std::string thin = "width=\"0.12 mm\"";
    s.replace(s.find(thin), thin.size(), "width=\"" + sep_width + "\"");
    return s + body + "</hs:sec>";
}

// A one-column table `width` wide, set between the lines of its paragraph,
// of `rows` rows of text; the rows in `noted` end in a footnote of three
// paragraphs.
std::string noted_table(int width, int rows, const std::vector<int>& noted, int& number) {
    std::string s =
        fmt::format("<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:tbl rowCnt=\"{}\" colCnt=\"1\" "
                    "pageBreak=\"CELL\" repeatHeader=\"0\" textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"{}\" "
                    "height=\"{}\"/><hp:pos treatAsChar=\"0\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" "
                    "vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/>"
                    "<hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>"
                    "<hp:inMargin left=\"510\" right=\"510\" top=\"141\" bottom=\"141\"/>",
                    rows, width, rows * 1500);
    for (int r = 0; r < rows; ++r) {
        std::string cell = "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" +
                           fmt::format("row {} ", r) + kText + "</hp:t></hp:run>";
        if (std::find(noted.begin(), noted.end(), r) != noted.end()) cell += footnote(++number, 3);
        cell += "</hp:p>";
        s += fmt::format("<hp:tr><hp:tc><hp:cellAddr colAddr=\"0\" rowAddr=\"{}\"/><hp:cellSpan colSpan=\"1\" "
                         "rowSpan=\"1\"/><hp:cellSz width=\"{}\" height=\"1500\"/>",
                         r, width) +
             sub_list(cell) + "</hp:tc></hp:tr>";
    }
    return s + "</hp:tbl><hp:t></hp:t></hp:run></hp:p>";
}

// A paragraph of text holding, in its text, a small text box whose own text
// ends in a footnote of `note_paras` paragraphs.
std::string noted_text_box(int& number, int note_paras) {
    const std::string box_text =
        "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>box</hp:t></hp:run>" +
        footnote(++number, note_paras) + "</hp:p>";
    return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" + kText +
           "</hp:t><hp:rect ratio=\"0\" textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"9000\" height=\"2400\"/>"
           "<hp:pos treatAsChar=\"1\" vertRelTo=\"PARA\" horzRelTo=\"PARA\" vertAlign=\"TOP\" horzAlign=\"LEFT\" "
           "vertOffset=\"0\" horzOffset=\"0\"/><hp:orgSz width=\"9000\" height=\"2400\"/>"
           "<hp:curSz width=\"9000\" height=\"2400\"/><hp:drawText lastWidth=\"8000\">" +
           sub_list(box_text) +
           "<hp:textMargin left=\"283\" right=\"283\" top=\"283\" bottom=\"283\"/></hp:drawText>"
           "<hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"9000\" y=\"0\"/><hc:pt2 x=\"9000\" y=\"2400\"/>"
           "<hc:pt3 x=\"0\" y=\"2400\"/></hp:rect><hp:t>" +
           kText + "</hp:t></hp:run></hp:p>";
}

// A paragraph of text holding, in its line, a small table set as a
// character whose cell ends in a footnote of `note_paras` paragraphs.
std::string noted_inline_table(int& number, int note_paras) {
    const std::string cell = "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>cell</hp:t></hp:run>" +
                             footnote(++number, note_paras) + "</hp:p>";
    return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" + kText +
           "</hp:t><hp:tbl rowCnt=\"1\" colCnt=\"1\" pageBreak=\"NONE\" repeatHeader=\"0\" "
           "textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"6000\" height=\"1400\"/><hp:pos treatAsChar=\"1\" "
           "vertRelTo=\"PARA\" horzRelTo=\"PARA\" vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" "
           "horzOffset=\"0\"/><hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>"
           "<hp:inMargin left=\"141\" right=\"141\" top=\"141\" bottom=\"141\"/><hp:tr><hp:tc>"
           "<hp:cellAddr colAddr=\"0\" rowAddr=\"0\"/><hp:cellSpan colSpan=\"1\" rowSpan=\"1\"/>"
           "<hp:cellSz width=\"6000\" height=\"1400\"/>" +
           sub_list(cell) + "</hp:tc></hp:tr></hp:tbl><hp:t>" + kText + "</hp:t></hp:run></hp:p>";
}

void body_boxes(const RenderNode& n, std::vector<layout::BoundingBox>& out) {
    if (n.is(RenderNodeKind::TextLine) || n.is(RenderNodeKind::TableCell)) out.push_back(n.bbox);
    for (const RenderNode& c : n.children) body_boxes(c, out);
}

// Whether page `page` shows what note `ref` is referenced from: the line of
// a body reference, the row of a cell reference, the object of a text box
// reference.
bool reference_on_page(const std::vector<model::HwpParagraph>& paras, const text::PageContent& page,
                       const text::FootnoteRef& ref) {
    // The line holding control k of paragraph i is on the page.
    auto line_here = [&](const text::PageItem& it, size_t i, size_t k) {
        if (it.para_index() != i) return false;
        const size_t line = text::control_line_index(paras.at(i), k).value_or(0);
        if (it.get_if<text::PageItem::FullParagraph>()) return true;
        const auto* pp = it.get_if<text::PageItem::PartialParagraph>();
        return pp && pp->start_line <= line && line < pp->end_line;
    };
    for (const auto& col : page.columns)
        for (const text::PageItem& it : col.items) {
            if (const auto* b = std::get_if<text::FootnoteRef::Body>(&ref.value)) {
                if (line_here(it, b->para_index, b->control_index)) return true;
                // The first piece of a table split by rows draws its
                // paragraph's text.
                if (const auto* pt = it.get_if<text::PageItem::PartialTable>();
                    pt && pt->para_index == b->para_index && !pt->is_continuation)
                    return true;
            } else if (const auto* c = std::get_if<text::FootnoteRef::TableCell>(&ref.value)) {
                const model::HwpTable* t = paras.at(c->para_index).controls.vec().at(c->control_index).table();
                // A table set as a character stands in its line.
                if (t->common.treat_as_char && line_here(it, c->para_index, c->control_index)) return true;
                const size_t row = t->cells.at(c->cell_index).row;
                if (it == text::PageItem(text::PageItem::Table{c->para_index, c->control_index})) return true;
                if (const auto* pt = it.get_if<text::PageItem::PartialTable>())
                    if (pt->para_index == c->para_index && pt->control_index == c->control_index &&
                        pt->start_row <= row && row < pt->end_row)
                        return true;
            } else if (const auto* s = std::get_if<text::FootnoteRef::ShapeText>(&ref.value)) {
                if (it == text::PageItem(text::PageItem::Shape{s->para_index, s->control_index})) return true;
            }
        }
    return false;
}

// Every page: no body line or table cell runs under the note area or below
// the body's foot, the notes end above the foot, and every note stands on
// the page of its reference. Returns the notes listed.
size_t expect_notes_clear_of_the_body(core::DocumentCore& core) {
    const auto& paras = core.document.sections.at(0).paragraphs;
    const auto& pages = core.pagination.at(0).pages;
    size_t notes = 0;
    for (uint32_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(fmt::format("page {}", p));
        const auto& body = pages[p].areas.body_area;
        const double foot = body.y + body.height;
        auto tree = core::build_page_tree(core, p, false);
        EXPECT_TRUE(tree);
        if (!tree) continue;
        double note_bottom = 0.0;
        std::vector<layout::BoundingBox> boxes, areas;
        for (const RenderNode& c : tree->root.children) {
            if (c.is(RenderNodeKind::FootnoteArea)) {
                areas.push_back(c.bbox);
                std::vector<layout::BoundingBox> nl;
                text_lines(c, nl);
                for (const auto& l : nl) note_bottom = std::max(note_bottom, l.y + l.height);
            } else if (c.is(RenderNodeKind::Body)) {
                body_boxes(c, boxes);
            }
        }
        EXPECT_LE(note_bottom, foot + 0.5);
        for (const auto& b : boxes) {
            // Below the notes' area under its column (or across the body).
            double note_top = foot;
            for (const auto& a : areas)
                if (a.x < b.x + b.width && b.x < a.x + a.width) note_top = std::min(note_top, a.y);
            EXPECT_LE(b.y + b.height, note_top + 0.5) << "box at " << b.x << ", " << b.y << " of " << b.height;
        }
        for (const text::FootnoteRef& ref : pages[p].footnotes) {
            ++notes;
            EXPECT_TRUE(reference_on_page(paras, pages[p], ref)) << "note " << ref.number();
        }
    }
    return notes;
}

TEST(NoteArea, NotesOfTableRowsTextBoxesAndInLineTablesStandWithTheirRowOrLine) {
    enum Object { kTable, kTextBoxes, kInlineTables };
    struct Case {
        Object object;
        int filler;
        int columns;
        const char* placement;
    };
    for (const Case c : {Case{kTable, 0, 1, "EACH_COLUMN"}, Case{kTable, 12, 1, "EACH_COLUMN"},
                         Case{kTable, 26, 1, "EACH_COLUMN"}, Case{kTable, 20, 2, "MERGED_COLUMN"},
                         Case{kTable, 20, 2, "EACH_COLUMN"}, Case{kTextBoxes, 0, 1, "EACH_COLUMN"},
                         Case{kTextBoxes, 5, 1, "EACH_COLUMN"}, Case{kTextBoxes, 5, 2, "MERGED_COLUMN"},
                         Case{kInlineTables, 3, 1, "EACH_COLUMN"}, Case{kInlineTables, 3, 2, "MERGED_COLUMN"}}) {
        SCOPED_TRACE(fmt::format("object {}, {} filler paragraphs, {} columns, {}", int(c.object), c.filler,
                                 c.columns, c.placement));
        std::string body;
        for (int i = 0; i < c.filler; ++i) body += plain_para(kText);
        int number = 0;
        if (c.object == kTable) {
            // As wide as a column.
            const int width = (42520 - (c.columns - 1) * 1134) / c.columns;
            body += noted_table(width, 40, {3, 4, 9, 15, 16, 17, 25, 33, 38}, number);
        } else {
            for (int i = 0; i < 14 * c.columns; ++i)
                body += c.object == kTextBoxes ? noted_text_box(number, 4 + i % 3) : noted_inline_table(number, 4 + i % 3);
        }
        body += plain_para("After. " + kText);
        auto core = core::load_document(package(section_with(c.columns, c.placement, "0.12 mm", body)));
        ASSERT_TRUE(core);
        ASSERT_GE(core->pagination.at(0).pages.size(), 2u);
        EXPECT_EQ(expect_notes_clear_of_the_body(*core), size_t(number));
    }
}

TEST(NoteArea, NotesAcrossColumnsAndAThickSeparatorKeepTheirRoomClear) {
    struct Case {
        int columns;
        const char* placement;
        const char* separator;
    };
    for (const Case c : {Case{1, "EACH_COLUMN", "5 mm"}, Case{2, "EACH_COLUMN", "5 mm"},
                         Case{2, "MERGED_COLUMN", "0.12 mm"}, Case{3, "MERGED_COLUMN", "0.12 mm"},
                         Case{2, "RIGHT_MOST_COLUMN", "0.12 mm"}, Case{3, "RIGHT_MOST_COLUMN", "5 mm"}}) {
        SCOPED_TRACE(fmt::format("{} columns, {}, separator {}", c.columns, c.placement, c.separator));
        std::string body;
        const int count = 24 * c.columns;
        for (int i = 1; i <= count; ++i)
            body += "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" + kText + "</hp:t></hp:run>" +
                    (i % 4 == 0 ? footnote(i / 4, 1 + i % 3) : std::string()) + "</hp:p>";
        auto core = core::load_document(package(section_with(c.columns, c.placement, c.separator, body)));
        ASSERT_TRUE(core);
        ASSERT_GE(core->pagination.at(0).pages.size(), 2u);
        EXPECT_EQ(expect_notes_clear_of_the_body(*core), size_t(count / 4));
    }
}

// A paragraph of `before` and `after` text (either may end in a footnote of
// three paragraphs) around a one-column table of `rows` rows set between
// its lines; `break_kind` is the table's page break, `margin` its outer
// margin above and below, `row0_repeat` how many times row 0 repeats the
// text (a taller first row). Cells of the rows in `noted` end in a
// footnote of three paragraphs.
struct BlockTable {
    int rows = 4;
    const char* break_kind = "CELL";
    int margin = 0;
    int row0_repeat = 1;
    std::vector<int> noted;
    bool note_before = false;
    bool note_after = false;
    int tables = 1;  // a second table follows the first in the paragraph
};

std::string block_table_para(int width, const BlockTable& b, int& number) {
    std::string s = "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>Before. " + kText + "</hp:t></hp:run>";
    if (b.note_before) s += footnote(++number, 3);
    for (int copy = 0; copy < b.tables; ++copy) {
    s += fmt::format("<hp:run charPrIDRef=\"0\"><hp:tbl rowCnt=\"{}\" colCnt=\"1\" pageBreak=\"{}\" repeatHeader=\"0\" "
                     "textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"{}\" height=\"{}\"/><hp:pos treatAsChar=\"0\" "
                     "vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" "
                     "horzOffset=\"0\"/><hp:outMargin left=\"0\" right=\"0\" top=\"{}\" bottom=\"{}\"/>"
                     "<hp:inMargin left=\"510\" right=\"510\" top=\"141\" bottom=\"141\"/>",
                     b.rows, b.break_kind, width, b.rows * 1500, b.margin, b.margin);
    for (int r = 0; r < b.rows; ++r) {
        std::string text = fmt::format("row {} ", r);
        for (int k = 0; k < (r == 0 ? b.row0_repeat : 1); ++k) text += kText;
        std::string cell = "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" + text + "</hp:t></hp:run>";
        if (std::find(b.noted.begin(), b.noted.end(), r) != b.noted.end()) cell += footnote(++number, 3);
        cell += "</hp:p>";
        s += fmt::format("<hp:tr><hp:tc><hp:cellAddr colAddr=\"0\" rowAddr=\"{}\"/><hp:cellSpan colSpan=\"1\" "
                         "rowSpan=\"1\"/><hp:cellSz width=\"{}\" height=\"1500\"/>",
                         r, width) +
             sub_list(cell) + "</hp:tc></hp:tr>";
    }
    s += "</hp:tbl></hp:run>";
    }
    s += "<hp:run charPrIDRef=\"0\"><hp:t>After. " + kText + "</hp:t></hp:run>";
    if (b.note_after) s += footnote(++number, 3);
    return s + "</hp:p>";
}

// Every top-level paragraph has an item on some page.
void expect_every_paragraph_placed(core::DocumentCore& core) {
    const size_t count = core.document.sections.at(0).paragraphs.size();
    std::vector<bool> seen(count, false);
    for (const auto& page : core.pagination.at(0).pages)
        for (const auto& col : page.columns)
            for (const text::PageItem& it : col.items)
                if (it.para_index() < count) seen[it.para_index()] = true;
    for (size_t i = 0; i < count; ++i) EXPECT_TRUE(seen[i]) << "paragraph " << i;
}

TEST(NoteArea, NotesAndRowsOfABlockTableParagraphStayAboveTheFoot) {
    struct Case {
        const char* what;
        BlockTable table;
        int columns;
        const char* placement;
        int filler_from, filler_to;
    };
    const Case cases[] = {
        // Notes in the paragraph's own text, before and after its table.
        {"text notes", {4, "NONE", 0, 1, {}, true, true}, 1, "EACH_COLUMN", 8, 16},
        {"text notes, columns", {4, "NONE", 0, 1, {}, true, true}, 2, "MERGED_COLUMN", 20, 32},
        // Tables that go on whole to the next column with their cell notes
        // (a second table of the paragraph goes on after the first).
        {"moved table", {6, "NONE", 0, 1, {1, 4}, false, false}, 1, "EACH_COLUMN", 8, 16},
        {"moved tables", {3, "NONE", 0, 1, {1}, false, false, 2}, 1, "EACH_COLUMN", 8, 16},
        {"moved tables, columns", {2, "NONE", 0, 1, {0}, false, false, 2}, 2, "EACH_COLUMN", 20, 32},
    };
    for (const Case& c : cases) {
        for (int filler = c.filler_from; filler <= c.filler_to; ++filler) {
            SCOPED_TRACE(fmt::format("{}, {} filler paragraphs", c.what, filler));
            std::string body;
            for (int i = 0; i < filler; ++i) body += plain_para(kText);
            int number = 0;
            const int width = (42520 - (c.columns - 1) * 1134) / c.columns;
            body += block_table_para(width, c.table, number);
            body += plain_para("Closing. " + kText);
            auto core = core::load_document(package(section_with(c.columns, c.placement, "0.12 mm", body)));
            ASSERT_TRUE(core);
            EXPECT_EQ(expect_notes_clear_of_the_body(*core), size_t(number));
            expect_every_paragraph_placed(*core);
        }
    }
}


// A one-cell-wide table of three rows whose middle row is taller than a
// page: its cell holds `before` paragraphs of text, one ending in a
// footnote, a table of two cells each ending in one (set as a character or
// as a block), then `after` paragraphs.
std::string cut_row_table(int width, int before, int after, bool inline_nested, int& number) {
    auto table_open = [](int rows, int cols, int w, int h, bool as_char) {
        return fmt::format("<hp:tbl rowCnt=\"{}\" colCnt=\"{}\" pageBreak=\"CELL\" repeatHeader=\"0\" "
                           "textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"{}\" height=\"{}\"/><hp:pos treatAsChar=\"{}\" "
                           "vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" vertAlign=\"TOP\" horzAlign=\"LEFT\" "
                           "vertOffset=\"0\" horzOffset=\"0\"/><hp:outMargin left=\"0\" right=\"0\" top=\"0\" "
                           "bottom=\"0\"/><hp:inMargin left=\"510\" right=\"510\" top=\"141\" bottom=\"141\"/>",
                           rows, cols, w, h, as_char ? 1 : 0);
    };
    auto cell = [](int row, int col, int w, int h, const std::string& paras) {
        return fmt::format("<hp:tc><hp:cellAddr colAddr=\"{}\" rowAddr=\"{}\"/><hp:cellSpan colSpan=\"1\" "
                           "rowSpan=\"1\"/><hp:cellSz width=\"{}\" height=\"{}\"/>",
                           col, row, w, h) +
               sub_list(paras) + "</hp:tc>";
    };
    auto noted_para = [&](const std::string& text) {
        return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" + text + "</hp:t></hp:run>" +
               footnote(++number, 1) + "</hp:p>";
    };
    std::string tall;
    for (int k = 0; k < before; ++k) tall += plain_para(fmt::format("above {} ", k) + kText);
    tall += noted_para("outer note ");
    std::string inner = table_open(1, 2, 12000, 1500, inline_nested) + "<hp:tr>";
    for (int k = 0; k < 2; ++k) inner += cell(0, k, 6000, 1500, noted_para(fmt::format("inner {} ", k)));
    inner += "</hp:tr></hp:tbl>";
    tall += "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + inner + "<hp:t></hp:t></hp:run></hp:p>";
    for (int k = 0; k < after; ++k) tall += plain_para(fmt::format("below {} ", k) + kText);
    std::string s = "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + table_open(3, 1, width, 6000, false);
    s += "<hp:tr>" + cell(0, 0, width, 1500, plain_para("first row")) + "</hp:tr>";
    s += "<hp:tr>" + cell(1, 0, width, 3000, tall) + "</hp:tr>";
    s += "<hp:tr>" + cell(2, 0, width, 1500, noted_para("last row ")) + "</hp:tr>";
    return s + "</hp:tbl><hp:t></hp:t></hp:run></hp:p>";
}

// The numbers of the note marks drawn in the page's body, by the line layout
// or added after it ("n)").
void body_marks(const RenderNode& n, std::vector<int>& out) {
    if (const auto* m = n.as<layout::FootnoteMarkerNode>()) out.push_back(m->number);
    if (const auto* r = n.as<layout::TextRunNode>();
        r && r->text.size() > 1 && r->text.back() == ')' &&
        std::all_of(r->text.begin(), r->text.end() - 1, [](char c) { return c >= '0' && c <= '9'; }))
        out.push_back(std::stoi(r->text));
    for (const RenderNode& c : n.children) body_marks(c, out);
}

// Each of the notes 1..number is listed once, on the page where its one
// mark is drawn, and its text is found where the page's reference says.
void expect_notes_on_the_pages_of_their_marks(core::DocumentCore& core, int number) {
    const auto& pages = core.pagination.at(0).pages;
    std::vector<int> note_page(number + 1, -1), mark_page(number + 1, -1), notes(number + 1, 0), marks(number + 1, 0);
    for (uint32_t p = 0; p < pages.size(); ++p) {
        for (const text::FootnoteRef& ref : pages[p].footnotes) {
            ASSERT_LE(ref.number(), number);
            ++notes[ref.number()];
            note_page[ref.number()] = int(p);
            EXPECT_FALSE(text::resolve_footnote_path(ref, core.document.sections.at(0).paragraphs).empty())
                << "note " << ref.number();
        }
        auto tree = core::build_page_tree(core, p, false);
        ASSERT_TRUE(tree);
        std::vector<int> drawn;
        for (const RenderNode& c : tree->root.children)
            if (c.is(RenderNodeKind::Body)) body_marks(c, drawn);
        for (int m : drawn) {
            ASSERT_TRUE(m >= 1 && m <= number) << m;
            ++marks[m];
            mark_page[m] = int(p);
        }
    }
    for (int k = 1; k <= number; ++k) {
        EXPECT_EQ(notes[k], 1) << "note " << k << " listed";
        EXPECT_EQ(marks[k], 1) << "mark " << k << " drawn";
        EXPECT_EQ(note_page[k], mark_page[k]) << "note " << k;
    }
}

// The document of a cut row table after `filler` paragraphs, its notes
// counted in `number`.
std::vector<uint8_t> cut_row_document(bool inline_nested, int filler, int& number) {
    std::string body;
    for (int i = 0; i < filler; ++i) body += plain_para(kText);
    number = 0;
    body += cut_row_table(42520, 14, 14, inline_nested, number);
    body += plain_para("After. " + kText);
    return package(section_with(1, "EACH_COLUMN", "0.12 mm", body));
}

TEST(NoteArea, NotesInACutRowAndItsNestedTableStandOnThePageOfTheirOneMark) {
    for (const bool inline_nested : {true, false})
        for (int filler = 0; filler <= 30; filler += 5) {
            SCOPED_TRACE(fmt::format("nested table {}, {} filler paragraphs", inline_nested ? "as a character" : "as a block",
                                     filler));
            int number = 0;
            auto core = core::load_document(cut_row_document(inline_nested, filler, number));
            ASSERT_TRUE(core);
            ASSERT_GE(core->pagination.at(0).pages.size(), 2u);
            EXPECT_EQ(expect_notes_clear_of_the_body(*core), size_t(number));
            expect_notes_on_the_pages_of_their_marks(*core, number);
        }
}

// Saved with the lines drel composed and read back, the table is cut at the
// same lines: its rows' notes keep the room they took, not that of all the
// table's notes on the page it starts on.
TEST(NoteArea, ACutRowWithNotesIsCutWhereItWasDrawnOnceSavedAndReadBack) {
    for (const bool inline_nested : {true, false})
        for (int filler = 0; filler <= 30; filler += 10) {
            SCOPED_TRACE(fmt::format("nested table {}, {} filler paragraphs", inline_nested ? "as a character" : "as a block",
                                     filler));
            int number = 0;
            auto core = core::load_document(cut_row_document(inline_nested, filler, number));
            ASSERT_TRUE(core);
            const std::vector<std::string> drawn = core::testing::render_pages(*core);
            for (const auto how : {core::testing::Reread::Hwpx, core::testing::Reread::Hwp5}) {
                SCOPED_TRACE(core::testing::reread_name(how));
                auto again = core::testing::reread(*core, how);
                ASSERT_TRUE(again) << again.error();
                EXPECT_EQ(core::testing::compare_pages(drawn, core::testing::render_pages(*again)), "");
                expect_notes_on_the_pages_of_their_marks(*again, number);
            }
        }
}

}  // namespace
}  // namespace drel
