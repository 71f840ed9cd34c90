// Objects in the paragraphs of a footnote or an endnote: a table set as a
// character, an equation or a table set between the lines of a note's later
// paragraph is drawn inside the note's room, below the note's first line and
// above the page foot, where pagination counted it.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
#include "support/hwpx_package.h"

namespace drel {
namespace {

using layout::BoundingBox;
using layout::RenderNode;
using layout::RenderNodeKind;

// Serves as the body's filler and also as the text after the table in the BlockTableInText case,
// so its length affects the page breaks as well as the height of that note.
const std::string kText =
    "The quick brown fox jumps over the lazy dog while five wizards box. "
    "The quick brown fox jumps over the lazy dog while five wizards box. ";

// Border fill 2 has a solid line on all four sides and fill 1 has none. The tables and cells below
// name fill 2, which is what gives the tests border lines to count. Character and paragraph shape
// 0 are the ones the paragraphs refer to.
std::vector<uint8_t> package(const std::string& section) {
    const std::string header =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" xmlns:hc=\"urn:c\" version=\"1.4\" "
        "secCnt=\"1\"><hh:refList><hh:borderFills itemCnt=\"2\"><hh:borderFill id=\"1\"/>"
        "<hh:borderFill id=\"2\"><hh:leftBorder type=\"SOLID\" width=\"0.12 mm\" color=\"#000000\"/>"
        "<hh:rightBorder type=\"SOLID\" width=\"0.12 mm\" color=\"#000000\"/>"
        "<hh:topBorder type=\"SOLID\" width=\"0.12 mm\" color=\"#000000\"/>"
        "<hh:bottomBorder type=\"SOLID\" width=\"0.12 mm\" color=\"#000000\"/></hh:borderFill>"
        "</hh:borderFills><hh:charProperties itemCnt=\"1\"><hh:charPr id=\"0\" height=\"1000\"/>"
        "</hh:charProperties><hh:paraProperties itemCnt=\"1\">"
        "<hh:paraPr id=\"0\"><hh:align horizontal=\"JUSTIFY\" vertical=\"BASELINE\"/>"
        "<hh:lineSpacing type=\"PERCENT\" value=\"160\" unit=\"HWPUNIT\"/></hh:paraPr>"
        "</hh:paraProperties></hh:refList></hh:head>";
    return testing::one_section_hwpx(header, section);
}

// The text is put into the XML unescaped, so it must not contain markup characters.
std::string plain_para(const std::string& text) {
    return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" + text + "</hp:t></hp:run></hp:p>";
}

// Wraps the paragraphs of a note and those of a table cell alike; a note with a table therefore
// has one such list inside another.
std::string sub_list(const std::string& paras) {
    return "<hp:subList id=\"\" textDirection=\"HORIZONTAL\" lineWrap=\"BREAK\" vertAlign=\"TOP\" "
           "linkListIDRef=\"0\" linkListNextIDRef=\"0\" textWidth=\"0\" textHeight=\"0\" hasTextRef=\"0\" "
           "hasNumRef=\"0\">" +
           paras + "</hp:subList>";
}

// A 2x2 table of bordered cells reading "cell RC", set as a character or
// between the lines.
std::string table(bool inline_table) {
    // The table's size has to agree with its cells: 2 x 10000 = 20000 wide and 2 x 1600 = 3200
    // high, or 266.67 x 42.67 px. The wrap mode is the same in both uses; treatAsChar alone
    // decides whether the table stands in a line or between lines.
    std::string s = fmt::format(
        "<hp:tbl rowCnt=\"2\" colCnt=\"2\" pageBreak=\"CELL\" repeatHeader=\"0\" borderFillIDRef=\"2\" "
        "textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"20000\" height=\"3200\"/><hp:pos treatAsChar=\"{}\" "
        "vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" "
        "horzOffset=\"0\"/><hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>"
        "<hp:inMargin left=\"510\" right=\"510\" top=\"141\" bottom=\"141\"/>",
        inline_table ? 1 : 0);
    for (int r = 0; r < 2; ++r) {
        s += "<hp:tr>";
        // Row first, then column, in the text as in the loops: the cell at row 1, column 0 reads
        // "cell 10". The address takes them the other way round, column before row, so the
        // argument order differs between the two calls.
        for (int c = 0; c < 2; ++c)
            s += fmt::format("<hp:tc borderFillIDRef=\"2\"><hp:cellAddr colAddr=\"{}\" rowAddr=\"{}\"/>"
                             "<hp:cellSpan colSpan=\"1\" rowSpan=\"1\"/><hp:cellSz width=\"10000\" height=\"1600\"/>",
                             c, r) +
                 sub_list(plain_para(fmt::format("cell {}{}", r, c))) + "</hp:tc>";
        s += "</hp:tr>";
    }
    return s + "</hp:tbl>";
}

std::string equation() {
    // Always set as a character, 3000 x 1200 units or 40 x 16 px. It has no form that stands
    // between the lines, so it appears in the tests of objects in a line alone.
    return "<hp:equation version=\"Equation Version 60\" baseLine=\"80\" textColor=\"#000000\" baseUnit=\"1000\">"
           "<hp:sz width=\"3000\" height=\"1200\"/><hp:pos treatAsChar=\"1\" vertRelTo=\"PARA\" horzRelTo=\"PARA\" "
           "vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/>"
           "<hp:script>a over b</hp:script></hp:equation>";
}

// An 8000 x 6000 picture, set as a character or between the lines.
std::string picture(bool inline_picture) {
    // At 106.67 x 80 px it is several times as high as a line of 10 pt text, so a line or a note
    // that leaves no room for it shows up clearly in the checks.
    return fmt::format(
        "<hp:pic id=\"1\" zOrder=\"1\" numberingType=\"PICTURE\" textWrap=\"TOP_AND_BOTTOM\" "
        "textFlow=\"BOTH_SIDES\"><hp:offset x=\"0\" y=\"0\"/><hp:orgSz width=\"8000\" height=\"6000\"/>"
        "<hp:curSz width=\"8000\" height=\"6000\"/><hp:imgRect><hc:pt0 x=\"0\" y=\"0\"/>"
        "<hc:pt1 x=\"8000\" y=\"0\"/><hc:pt2 x=\"8000\" y=\"6000\"/><hc:pt3 x=\"0\" y=\"6000\"/></hp:imgRect>"
        "<hc:img binaryItemIDRef=\"none\"/><hp:sz width=\"8000\" widthRelTo=\"ABSOLUTE\" height=\"6000\" "
        "heightRelTo=\"ABSOLUTE\"/><hp:pos treatAsChar=\"{}\" flowWithText=\"1\" vertRelTo=\"PARA\" "
        "horzRelTo=\"COLUMN\" vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/>"
        "<hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/></hp:pic>",
        inline_picture ? 1 : 0);
}

// The Inline values and Equation put the object into a line, the Block values between lines.
// Failure traces print the value as a number, so inserting one in the middle changes the numbers
// of those after it.
enum class Held { InlineTableAlone, InlineTableInText, BlockTable, BlockTableInText, Equation, InlinePicture, BlockPicture };

// The note's second paragraph, holding the object.
std::string holding_para(Held held) {
    // Where the object stands alone, an empty text element follows it, so the paragraph has an
    // object and no characters. Where it has text, the words on both sides show whether the object
    // keeps its place among them.
    switch (held) {
        case Held::InlineTableAlone:
            return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + table(true) + "<hp:t/></hp:run></hp:p>";
        case Held::InlineTableInText:
            return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>See </hp:t>" + table(true) +
                   "<hp:t> here.</hp:t></hp:run></hp:p>";
        case Held::BlockTable:
            return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + table(false) + "<hp:t/></hp:run></hp:p>";
        case Held::BlockTableInText:
            // Text stands on both sides of the table in the source, one short word before it and a
            // long passage after it, so lines that run over the table would be noticed from either
            // part.
            return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>Above </hp:t>" + table(false) + "<hp:t>" + kText + "</hp:t></hp:run></hp:p>";
        case Held::InlinePicture:
            return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>Look </hp:t>" + picture(true) +
                   "<hp:t> at it.</hp:t></hp:run></hp:p>";
        case Held::BlockPicture:
            return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + picture(false) + "<hp:t/></hp:run></hp:p>";
        case Held::Equation:
            return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>So </hp:t>" + equation() +
                   "<hp:t> holds.</hp:t></hp:run></hp:p>";
    }
    // Reached just for a value outside the enumerators, as all of the cases return.
    return {};
}

// A section of `filler` paragraphs, one ending in a footnote (or an endnote)
// of three paragraphs, the second (or with `in_first` the first) holding
// `held`, then more text.
std::string section(Held held, bool endnote, int filler, bool in_first = false) {
    const char* el = endnote ? "endNote" : "footNote";
    // Both orders give three paragraphs and differ in where the object is: paragraph 0 with
    // `in_first`, otherwise paragraph 1. The tests pass the same number to find_note_object(), so
    // the two have to be changed together.
    const std::string paras =
        in_first ? holding_para(held) + plain_para("Second line of the note.") + plain_para("Last line of the note.")
                 : plain_para("First line of the note.") + holding_para(held) + plain_para("Last line of the note.");
    const std::string note =
        fmt::format("<hp:ctrl><hp:{0} number=\"1\" instId=\"7001\">{1}</hp:{0}></hp:ctrl>", el, sub_list(paras));
    // The section's properties go into the first run. Digits with the suffix ")" give the note the
    // number "1)", which the last test looks for by its text. Footnotes go to the foot of their
    // column and endnotes to the end of the document.
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\">"
        "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:secPr><hp:pagePr width=\"59528\" "
        "height=\"84188\"><hp:margin left=\"8504\" right=\"8504\" top=\"5668\" bottom=\"4252\" header=\"4252\" "
        "footer=\"4252\" gutter=\"0\"/></hp:pagePr><hp:footNotePr><hp:autoNumFormat type=\"DIGIT\" "
        "suffixChar=\")\"/><hp:noteLine length=\"-1\" type=\"SOLID\" width=\"0.12 mm\" color=\"#000000\"/>"
        "<hp:noteSpacing betweenNotes=\"283\" belowLine=\"567\" aboveLine=\"850\"/>"
        "<hp:numbering type=\"CONTINUOUS\" newNum=\"1\"/><hp:placement place=\"EACH_COLUMN\" beneathText=\"0\"/>"
        "</hp:footNotePr><hp:endNotePr><hp:autoNumFormat type=\"DIGIT\" suffixChar=\")\"/>"
        "<hp:noteLine length=\"-1\" type=\"SOLID\" width=\"0.12 mm\" color=\"#000000\"/>"
        "<hp:noteSpacing betweenNotes=\"283\" belowLine=\"567\" aboveLine=\"850\"/>"
        "<hp:numbering type=\"CONTINUOUS\" newNum=\"1\"/><hp:placement place=\"END_OF_DOCUMENT\" "
        "beneathText=\"0\"/></hp:endNotePr></hp:secPr><hp:t>Start</hp:t></hp:run></hp:p>";
    // The filler count sets how far down the page the note's anchor stands, and so how much room
    // is left below it.
    for (int i = 0; i < filler; ++i) s += plain_para(kText);
    s += "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" + kText + "</hp:t>" + note +
         "<hp:t>after</hp:t></hp:run></hp:p>";
    s += plain_para(kText);
    return s + "</hs:sec>";
}

// Does not stop at a match, so nested nodes of the same kind are collected as well, in tree order
// with parents first.
void collect(const RenderNode& n, RenderNodeKind kind, std::vector<const RenderNode*>& out) {
    if (n.is(kind)) out.push_back(&n);
    for (const RenderNode& c : n.children) collect(c, kind, out);
}

// Joins all runs below the node, at any depth, in child order. The result is empty where there are
// none.
std::string text_of(const RenderNode& n) {
    std::string s;
    if (const auto* r = n.as<layout::TextRunNode>()) s += r->text;
    for (const RenderNode& c : n.children) s += text_of(c);
    return s;
}

// Describes a single page, the one on which the object was found. `box` tells whether it was: if
// it is unset, the other fields hold whatever the last page built left in them, so the tests look
// at `box` before anything else.
struct Found {
    BoundingBox area;            // the note area (footnotes) or the body (endnotes)
    double foot = 0.0;           // the body's foot
    double body_text_bottom = 0.0;  // the lowest body line (footnotes)
    std::vector<BoundingBox> note_lines;  // the note's lines, in order
    std::vector<BoundingBox> text_lines;  // those showing some text
    const RenderNode* object = nullptr;  // while the page's tree lives
    std::optional<BoundingBox> box;       // the object's
    std::vector<std::string> cell_texts;
    size_t border_lines = 0;
};

// The line's own index is preferred, so a line that has no text run, such as one holding just a
// table, can still be recognised. Without it the index comes from the runs directly below, the
// last one winning.
bool is_note_para(const RenderNode& n, bool endnote) {
    std::optional<uint64_t> para;
    if (const auto* tl = n.as<layout::TextLineNode>()) para = tl->para_index;
    if (!para) {
        for (const RenderNode& c : n.children)
            if (const auto* r = c.as<layout::TextRunNode>()) para = r->para_index;
    }
    // A line with no index from either source cannot be assigned to a paragraph and is not counted
    // for the note.
    if (!para) return false;
    const uint64_t base = endnote ? static_cast<uint64_t>(-4001) : static_cast<uint64_t>(-2001);
    // Note paragraphs count down from the base: the first of a footnote is 2^64 - 2001, the third
    // 2^64 - 2003. The window takes in eight indexes, base to base - 7, while body paragraphs with
    // their small indexes lie far below it.
    return *para <= base && *para > base - 8;
}

void find_in(const RenderNode& n, RenderNodeKind kind, uint64_t para, Found& f) {
    // The object found also serves as the stop sign: once it is set, the calls still to come
    // return at once and the first match in tree order stays.
    if (f.object) return;
    // Stays unset for nodes other than tables, images and equations, and an unset value never
    // equals a paragraph index, so such nodes cannot match.
    std::optional<uint64_t> source;
    if (const auto* t = n.as<layout::TableNode>()) source = t->source.para_index;
    if (const auto* i = n.as<layout::ImageNode>()) source = i->source.para_index;
    if (const auto* e = n.as<layout::EquationNode>()) source = e->source.para_index;
    if (n.is(kind) && source == para) {
        f.object = &n;
        return;
    }
    for (const RenderNode& c : n.children) find_in(c, kind, para, f);
}

void note_lines_in(const RenderNode& n, bool endnote, Found& f) {
    // Both lists are filled in tree order. The tests rely on that when they read a position in the
    // list as the paragraph's place in the note.
    if (n.is(RenderNodeKind::TextLine) && is_note_para(n, endnote)) {
        f.note_lines.push_back(n.bbox);
        if (!text_of(n).empty()) f.text_lines.push_back(n.bbox);
    }
    // Stops at tables, so the lines in their cells are not mixed with the note's own, which would
    // upset the tests that expect exactly three.
    if (n.is(RenderNodeKind::Table)) return;
    for (const RenderNode& c : n.children) note_lines_in(c, endnote, f);
}

// `bottom` goes in and comes out: it is raised and never lowered, so one variable can be carried
// over several subtrees. With no line found it keeps the value it came with.
void body_lines_in(const RenderNode& n, double& bottom) {
    if (n.is(RenderNodeKind::TextLine)) bottom = std::max(bottom, n.bbox.y + n.bbox.height);
    for (const RenderNode& c : n.children) body_lines_in(c, bottom);
}

// The note's object drawn on some page, as `kind`, from the note's paragraph `k`.
Found find_note_object(core::DocumentCore& core, bool endnote, RenderNodeKind kind, size_t k) {
    Found f;
    // `k` counts from 0, and the indexes run downwards: for k = 1 a footnote gives 2^64 - 2002 and
    // an endnote 2^64 - 4002.
    const uint64_t para = (endnote ? static_cast<uint64_t>(-4001) : static_cast<uint64_t>(-2001)) - k;
    const auto& pages = core.pagination.at(0).pages;
    // Ends after the first page that shows the object; later pages are not built.
    for (uint32_t page = 0; page < pages.size() && !f.box; ++page) {
        auto tree = core::build_page_tree(core, page, false);
        if (!tree) continue;
        const auto& body = pages[page].areas.body_area;
        // Starts afresh for each page, so lines from a page without the object do not mix with
        // those of the page that has it.
        f = Found{};
        f.foot = body.y + body.height;
        // The body's area is the default and stays for endnotes, which run on in the body. For a
        // footnote it gives way to the note area once the object has been found there.
        f.area = BoundingBox{body.x, body.y, body.width, body.height};
        for (const RenderNode& c : tree->root.children) {
            // For an endnote all of the page's top nodes are searched, and the paragraph index
            // sorts out what belongs to the note. The branch for body lines is then never taken,
            // so body_text_bottom stays 0 and has a meaning for footnotes alone.
            if (endnote || c.is(RenderNodeKind::FootnoteArea)) {
                find_in(c, kind, para, f);
                note_lines_in(c, endnote, f);
                if (!endnote && f.object) f.area = c.bbox;
            } else if (c.is(RenderNodeKind::Body)) {
                body_lines_in(c, f.body_text_bottom);
            }
        }
        if (!f.object) continue;
        // Box, cell texts and number of border lines are copied now, while the tree is alive; the
        // tree goes at the end of this turn, and with it the node that `object` points to.
        f.box = f.object->bbox;
        if (f.object->is(RenderNodeKind::Table)) {
            std::vector<const RenderNode*> cells, lines;
            collect(*f.object, RenderNodeKind::TableCell, cells);
            collect(*f.object, RenderNodeKind::Line, lines);
            for (const RenderNode* c : cells) f.cell_texts.push_back(text_of(*c));
            f.border_lines = lines.size();
        }
        // The node is about to go with its tree, so the pointer is cleared before the result is
        // handed back.
        f.object = nullptr;
    }
    return f;
}

TEST(NoteObjects, ObjectsOfNoteParagraphsAreDrawnInTheNotesRoom) {
    struct Case {
        Held held;
        bool endnote;
        RenderNodeKind kind;
    };
    // Seven cases with two filler counts, 14 documents, all with the object in the note's second
    // paragraph and in a line of text.
    for (const Case c : {Case{Held::InlineTableAlone, false, RenderNodeKind::Table},
                         Case{Held::InlineTableInText, false, RenderNodeKind::Table},
                         Case{Held::InlinePicture, false, RenderNodeKind::Image},
                         Case{Held::Equation, false, RenderNodeKind::Equation},
                         Case{Held::InlineTableAlone, true, RenderNodeKind::Table},
                         Case{Held::InlineTableInText, true, RenderNodeKind::Table},
                         Case{Held::InlinePicture, true, RenderNodeKind::Image}}) {
        for (const int filler : {0, 12}) {
            SCOPED_TRACE(fmt::format("held {}, {}, {} filler paragraphs", int(c.held),
                                     c.endnote ? "endnote" : "footnote", filler));
            auto core = core::load_document(package(section(c.held, c.endnote, filler)));
            ASSERT_TRUE(core);
            const Found f = find_note_object(*core, c.endnote, c.kind, 1);
            EXPECT_TRUE(f.box);
            // Moves on to the next document where an ASSERT would end the whole test, so one
            // failing case does not hide the results of the others.
            if (!f.box) continue;
            const BoundingBox& o = *f.box;
            // Within the note's room: below the note's first line, above the
            // foot, before the note's last line, within the area's width.
            ASSERT_EQ(f.note_lines.size(), 3u);
            // Each of the three paragraphs takes one line, so note_lines[0], [1] and [2] stand for
            // the first, the holding and the last paragraph.
            EXPECT_GE(o.y, f.note_lines[0].y + f.note_lines[0].height - 0.5);
            EXPECT_LE(o.y + o.height, f.note_lines[2].y + 0.5);
            EXPECT_LE(o.y + o.height, f.foot + 0.5);
            EXPECT_GE(o.x, f.area.x - 0.5);
            EXPECT_LE(o.x + o.width, f.area.x + f.area.width + 0.5);
            // In the line that holds it, which keeps its height.
            EXPECT_GE(o.y, f.note_lines[1].y - 0.5);
            // For the picture this asks for a line about 80 px high. A line left at the height of
            // its text would fail here even if the picture itself were in the right place.
            EXPECT_LE(o.y + o.height, f.note_lines[1].y + f.note_lines[1].height + 0.5);
            EXPECT_LE(f.note_lines[2].y + f.note_lines[2].height, f.foot + 0.5);
            // The body's text ends above the note area, which the note fills
            // down to the foot as pagination counted it.
            if (!c.endnote) {
                EXPECT_LE(f.body_text_bottom, f.area.y + 0.5);
                // The note area ends at the body's foot, so the last line has to reach it to
                // within half a pixel. Room counted too large leaves a gap there, and room counted
                // too small pushes the line past it.
                EXPECT_NEAR(f.note_lines[2].y + f.note_lines[2].height, f.foot, 0.5);
            }
            if (c.kind == RenderNodeKind::Table) {
                std::vector<std::string> cells = f.cell_texts;
                // Sorted first, so the comparison checks that the four cells are present once each
                // and does not depend on the order in which the tree holds them.
                std::sort(cells.begin(), cells.end());
                EXPECT_EQ(cells, (std::vector<std::string>{"cell 00", "cell 01", "cell 10", "cell 11"}));
                // Three rules across and three down.
                EXPECT_GE(f.border_lines, 6u);
            }
        }
    }
}

// Tables and pictures set between the lines of a note's paragraph take
// their room in the note: they are drawn in it, the paragraph's text below
// them, the note's lines around them; a footnote area grows by it, endnote
// lines after it move on by it (to the next page where it is full).
TEST(NoteObjects, ObjectsSetBetweenLinesOfANoteTakeTheirRoom) {
    struct Case {
        Held held;
        RenderNodeKind kind;
        bool in_first;
    };
    // Two kinds of note, five cases and four filler counts make 40 documents. The text after the
    // table, or the lack of it, and the paragraph it stands in change what has to move out of its
    // way.
    for (const bool endnote : {false, true})
        for (const Case c : {Case{Held::BlockTable, RenderNodeKind::Table, false},
                             Case{Held::BlockTableInText, RenderNodeKind::Table, false},
                             Case{Held::BlockPicture, RenderNodeKind::Image, false},
                             Case{Held::BlockTable, RenderNodeKind::Table, true},
                             Case{Held::BlockTableInText, RenderNodeKind::Table, true}}) {
            // The counts put the note's anchor at different heights on the page. Between 17 and 18
            // it moves by a single paragraph, which tries nearly the same layout with slightly
            // less room left.
            for (const int filler : {0, 12, 17, 18}) {
                SCOPED_TRACE(fmt::format("held {}, {}, {} filler paragraphs, in the {} paragraph", int(c.held),
                                         endnote ? "endnote" : "footnote", filler, c.in_first ? "first" : "second"));
                auto core = core::load_document(package(section(c.held, endnote, filler, c.in_first)));
                ASSERT_TRUE(core);
                // The last argument is the paragraph's place in the note and follows the order
                // chosen in section(): 0 with `in_first`, 1 without.
                const Found f = find_note_object(*core, endnote, c.kind, c.in_first ? 0 : 1);
                EXPECT_TRUE(f.box);
                if (!f.box) continue;
                const BoundingBox& o = *f.box;
                EXPECT_GE(o.y, f.area.y - 0.5);
                EXPECT_LE(o.y + o.height, f.foot + 0.5);
                EXPECT_GE(o.x, f.area.x - 0.5);
                EXPECT_LE(o.x + o.width, f.area.x + f.area.width + 0.5);
                // No line of text runs over it, and every one ends above the foot.
                size_t after = 0;
                // Goes over the lines that show text. A paragraph holding nothing but the object
                // can have a line without text, and where that one stands is not tested.
                for (const BoundingBox& l : f.text_lines) {
                    // A line has to end above the object or begin below it; half a pixel of
                    // overlap is allowed for rounding.
                    EXPECT_TRUE(l.y + l.height <= o.y + 0.5 || l.y >= o.y + o.height - 0.5) << l.y << " vs " << o.y;
                    EXPECT_LE(l.y + l.height, f.foot + 0.5);
                    // Adds 1 for each line that begins at or below the object's top, giving the
                    // number of text lines that follow it.
                    after += l.y >= o.y;
                }
                if (!endnote) {
                    // All of the note on its page, below the body's text, down
                    // to the foot as pagination counted it.
                    ASSERT_GE(f.text_lines.size(), 2u);
                    // With the object in the second paragraph, the note's first line has to stand
                    // above it. In the first paragraph the object may itself be the topmost thing
                    // in the note, so there is no such line to compare with.
                    if (!c.in_first) EXPECT_GE(o.y, f.text_lines.front().y + f.text_lines.front().height - 0.5);
                    // At least the note's last paragraph comes after the object. Endnotes are left
                    // out of this, as the lines after the object may have gone on to the next
                    // page.
                    EXPECT_GE(after, 1u);
                    EXPECT_NEAR(f.text_lines.back().y + f.text_lines.back().height, f.foot, 0.5);
                    EXPECT_LE(f.body_text_bottom, f.area.y + 0.5);
                }
                if (c.kind == RenderNodeKind::Table) {
                    // Four cells on the page where the object was found mean that the table was
                    // not divided between two pages.
                    EXPECT_EQ(f.cell_texts.size(), 4u);
                    EXPECT_GE(f.border_lines, 6u);
                }
            }
        }
}

// Eight documents without filler, so the note is on the first page. What is new here is that the
// note's number and the object share a line and must not cover each other.
TEST(NoteObjects, ObjectsOfANotesFirstParagraphStandAfterItsNumber) {
    struct Case {
        Held held;
        RenderNodeKind kind;
    };
    for (const bool endnote : {false, true})
        for (const Case c : {Case{Held::InlineTableAlone, RenderNodeKind::Table},
                             Case{Held::InlineTableInText, RenderNodeKind::Table},
                             Case{Held::InlinePicture, RenderNodeKind::Image},
                             Case{Held::Equation, RenderNodeKind::Equation}}) {
            SCOPED_TRACE(fmt::format("held {}, {}", int(c.held), endnote ? "endnote" : "footnote"));
            auto core = core::load_document(package(section(c.held, endnote, 0, true)));
            ASSERT_TRUE(core);
            // Paragraph 0, matching `in_first` in the call to section() above.
            const Found f = find_note_object(*core, endnote, c.kind, 0);
            EXPECT_TRUE(f.box);
            if (!f.box) continue;
            const BoundingBox& o = *f.box;
            ASSERT_EQ(f.note_lines.size(), 3u);
            // In the first line, within its height, after the number; the
            // lines below it start under it, the last above the foot.
            const BoundingBox& first = f.note_lines[0];
            EXPECT_GE(o.y, first.y - 0.5);
            EXPECT_LE(o.y + o.height, first.y + first.height + 0.5);
            // The line that holds the object has to push the next one down by its full height, so
            // the second line may not begin before the object ends.
            EXPECT_LE(o.y + o.height, f.note_lines[1].y + 0.5);
            EXPECT_LE(f.note_lines[2].y + f.note_lines[2].height, f.foot + 0.5);
            if (!endnote) EXPECT_LE(f.body_text_bottom, f.area.y + 0.5);
            // The tree searched before is gone, and Found keeps no text runs, so the page is built
            // again to look for the number. Page 0 is the right one because the body has just
            // three short paragraphs.
            auto tree = core::build_page_tree(*core, 0, false);
            ASSERT_TRUE(tree);
            std::vector<const RenderNode*> runs;
            collect(tree->root, RenderNodeKind::TextRun, runs);
            // Looked up by its text and also by its height on the page: the runs come from the
            // whole page, and a "1)" standing elsewhere, such as at the anchor in the body, must
            // not be taken for the number in the note.
            const auto number = std::find_if(runs.begin(), runs.end(), [&](const RenderNode* r) {
                return r->as<layout::TextRunNode>()->text == "1)" && r->bbox.y >= first.y - 0.5 &&
                       r->bbox.y < first.y + first.height;
            });
            // Ends the test where no number was found, as the iterator is read in the next line.
            ASSERT_NE(number, runs.end());
            // The number has to end before the object begins, so the object's place in the line
            // must allow for the number's width.
            EXPECT_LE((*number)->bbox.x + (*number)->bbox.width, o.x + 0.5);
            if (c.kind == RenderNodeKind::Table) EXPECT_EQ(f.cell_texts.size(), 4u);
        }
}

}  // namespace
}  // namespace drel
