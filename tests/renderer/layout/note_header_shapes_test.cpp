// Drawing objects and text boxes in the paragraphs of notes, headers and
// footers: one set as a character stands in the line that holds it, one in
// front of the text where its placement sets it, one set between the lines
// in the room counted for it; each is drawn inside its own area.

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

// One body paragraph's text: a 67-character sentence twice, a space after each, 136 characters in
// all. The tests lengthen the body by repeating it, so a change in its length moves the page
// breaks of every filler count used below.
const std::string kText =
    "The quick brown fox jumps over the lazy dog while five wizards box. "
    "The quick brown fox jumps over the lazy dog while five wizards box. ";

// Holds just one character shape and one paragraph shape, both with id 0, which is the id that the
// paragraphs built below refer to. Height 1000 is 10 pt. Left alignment leaves the spaces
// unstretched, so the x positions compared in the tests do not depend on justification.
std::vector<uint8_t> package(const std::string& section) {
    const std::string header =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" xmlns:hc=\"urn:c\" version=\"1.4\" "
        "secCnt=\"1\"><hh:refList><hh:charProperties itemCnt=\"1\"><hh:charPr id=\"0\" height=\"1000\"/>"
        "</hh:charProperties><hh:paraProperties itemCnt=\"1\">"
        "<hh:paraPr id=\"0\"><hh:align horizontal=\"LEFT\" vertical=\"BASELINE\"/>"
        "<hh:lineSpacing type=\"PERCENT\" value=\"160\" unit=\"HWPUNIT\"/></hh:paraPr>"
        "</hh:paraProperties></hh:refList></hh:head>";
    return testing::one_section_hwpx(header, section);
}

// The text goes into the XML as it stands, with no escaping, so callers must pass text without
// markup characters such as & or <.
std::string plain_para(const std::string& text) {
    return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" + text + "</hp:t></hp:run></hp:p>";
}

// The paragraphs are appended after formatting, so braces inside them are not read as placeholders
// here; the alignment alone goes through the format string.
std::string sub_list(const std::string& paras, const char* valign = "TOP") {
    return fmt::format("<hp:subList id=\"\" textDirection=\"HORIZONTAL\" lineWrap=\"BREAK\" vertAlign=\"{}\" "
                       "linkListIDRef=\"0\" linkListNextIDRef=\"0\" textWidth=\"0\" textHeight=\"0\" "
                       "hasTextRef=\"0\" hasNumRef=\"0\">",
                       valign) +
           paras + "</hp:subList>";
}

// The three ways map to two attributes in drawing(): InLine writes treatAsChar 1; InFront writes 0
// with IN_FRONT_OF_TEXT and a vertical offset of 200; Between writes 0 with TOP_AND_BOTTOM and no
// vertical offset. The failure traces print the value as a number, 0 to 2 in this order.
enum class Set { InLine, InFront, Between };

// A drawing object of `kind` (rect, ellipse), `w` x `h`, a rectangle
// holding a text box reading "boxed".
std::string drawing(const std::string& kind, int w, int h, Set set) {
    std::string body;
    // Any kind other than "rect" gets the ellipse geometry, and `kind` is also the element's name
    // in the opening and closing tags, so a third shape needs a branch of its own.
    if (kind == "rect") {
        // The text margins take 141 + 141 from the height: a box 1800 high keeps 1518 for its one
        // line of 1000-high text. The corners run clockwise from the top left; for 9000 x 1800
        // they are (0,0), (9000,0), (9000,1800) and (0,1800).
        body = "<hp:drawText lastWidth=\"" + std::to_string(w) + "\">" + sub_list(plain_para("boxed")) +
               "<hp:textMargin left=\"283\" right=\"283\" top=\"141\" bottom=\"141\"/></hp:drawText>" +
               fmt::format("<hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"{0}\" y=\"0\"/><hc:pt2 x=\"{0}\" y=\"{1}\"/>"
                           "<hc:pt3 x=\"0\" y=\"{1}\"/>",
                           w, h);
    } else {
        // The centre and the ends of the two half axes. For 6000 x 900 that gives centre
        // (3000,450), right end (6000,450) and top end (3000,0). The halves are integer divisions,
        // so odd sizes round down.
        body = fmt::format("<hc:center x=\"{0}\" y=\"{1}\"/><hc:ax1 x=\"{2}\" y=\"{1}\"/><hc:ax2 x=\"{0}\" y=\"0\"/>",
                           w / 2, h / 2, w);
    }
    // InLine and Between share TOP_AND_BOTTOM; what tells them apart is treatAsChar, written
    // further down.
    const char* wrap = set == Set::InFront ? "IN_FRONT_OF_TEXT" : "TOP_AND_BOTTOM";
    // The size is written as the original, the current and the placed size alike, so no scaling
    // comes in between the numbers passed and the box expected on the page. The horizontal offset
    // of 2000 is written for all three ways of setting, but the tests measure it just for objects
    // in front of the text.
    return fmt::format(
               "<hp:{0} id=\"1\" zOrder=\"1\" numberingType=\"PICTURE\" textWrap=\"{1}\" textFlow=\"BOTH_SIDES\" "
               "ratio=\"0\"><hp:offset x=\"0\" y=\"0\"/><hp:orgSz width=\"{2}\" height=\"{3}\"/>"
               "<hp:curSz width=\"{2}\" height=\"{3}\"/>"
               "<hp:lineShape color=\"#1F4E79\" width=\"56\" style=\"SOLID\"/>"
               "<hc:fillBrush><hc:winBrush faceColor=\"#FFFFFF\" hatchColor=\"#D8D8D8\" alpha=\"0\"/></hc:fillBrush>",
               kind, wrap, w, h) +
           body +
           fmt::format("<hp:sz width=\"{}\" widthRelTo=\"ABSOLUTE\" height=\"{}\" heightRelTo=\"ABSOLUTE\"/>"
                       "<hp:pos treatAsChar=\"{}\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" "
                       "vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"{}\" horzOffset=\"2000\"/>"
                       "<hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>",
                       w, h, set == Set::InLine ? 1 : 0, set == Set::InFront ? 200 : 0) +
           "</hp:" + kind + ">";
}

// A paragraph holding the object: "See " before it and " here." after it.
std::string holding_para(const std::string& kind, Set set) {
    // The object is 9000 x 1800 units, 120 x 24 px at 96 dpi. Its 18 pt are more than the 16 pt
    // that 10 pt text takes at 160% spacing, so a line holding it as a character has to grow, and
    // one that did not would fail the height checks.
    return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>See </hp:t>" + drawing(kind, 9000, 1800, set) +
           "<hp:t> here.</hp:t></hp:run></hp:p>";
}

// Belongs in the section's first run, where the callers put it. The digit format with the suffix
// ")" numbers a note "1)". The placements decide where the tests look: footnotes stand at the foot
// of the column, endnotes follow the document's text. The spacings above, below and between notes
// are part of the room counted for them.
std::string sec_pr() {
    return "<hp:secPr><hp:pagePr width=\"59528\" height=\"84188\"><hp:margin left=\"8504\" right=\"8504\" "
           "top=\"5668\" bottom=\"4252\" header=\"4252\" footer=\"4252\" gutter=\"0\"/></hp:pagePr>"
           "<hp:footNotePr><hp:autoNumFormat type=\"DIGIT\" suffixChar=\")\"/><hp:noteLine length=\"-1\" "
           "type=\"SOLID\" width=\"0.12 mm\" color=\"#000000\"/><hp:noteSpacing betweenNotes=\"283\" "
           "belowLine=\"567\" aboveLine=\"850\"/><hp:numbering type=\"CONTINUOUS\" newNum=\"1\"/>"
           "<hp:placement place=\"EACH_COLUMN\" beneathText=\"0\"/></hp:footNotePr><hp:endNotePr>"
           "<hp:autoNumFormat type=\"DIGIT\" suffixChar=\")\"/><hp:noteLine length=\"-1\" type=\"SOLID\" "
           "width=\"0.12 mm\" color=\"#000000\"/><hp:noteSpacing betweenNotes=\"283\" belowLine=\"567\" "
           "aboveLine=\"850\"/><hp:numbering type=\"CONTINUOUS\" newNum=\"1\"/><hp:placement "
           "place=\"END_OF_DOCUMENT\" beneathText=\"0\"/></hp:endNotePr></hp:secPr>";
}

// A section of `filler` paragraphs, then one ending in a footnote (or an
// endnote) of three paragraphs, the second holding the object.
std::string note_section(const std::string& kind, Set set, bool endnote, int filler) {
    // The same name fills the opening and the closing tag through placeholder {0}, so the two
    // cannot differ.
    const char* el = endnote ? "endNote" : "footNote";
    // The order of the three paragraphs matters: the test finds the object by the index of the
    // note's second paragraph, and expects the first line of that paragraph to begin with "See ".
    const std::string note = fmt::format(
        "<hp:ctrl><hp:{0} number=\"1\" instId=\"7001\">{1}</hp:{0}></hp:ctrl>", el,
        sub_list(plain_para("First line of the note.") + holding_para(kind, set) + plain_para("Last line of the note.")));
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\" "
                    "xmlns:hc=\"urn:c\"><hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" +
                    sec_pr() + "<hp:t>Start</hp:t></hp:run></hp:p>";
    for (int i = 0; i < filler; ++i) s += plain_para(kText);
    // The note is anchored inside the paragraph, between its long text and "after", so there is
    // body text on both sides of the anchor.
    s += "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" + kText + "</hp:t>" + note +
         "<hp:t>after</hp:t></hp:run></hp:p>";
    s += plain_para(kText);
    return s + "</hs:sec>";
}

// Joins the runs depth first in child order, including those of nested objects. A node without any
// run gives an empty string, which the checks below use to pass over lines that show no text.
std::string text_of(const RenderNode& n) {
    std::string s;
    if (const auto* r = n.as<layout::TextRunNode>()) s += r->text;
    for (const RenderNode& c : n.children) s += text_of(c);
    return s;
}

// Knows rectangles and ellipses alone. Other nodes give nullopt, so a search for another kind,
// such as an image, must leave the paragraph unset or it will never match.
std::optional<uint64_t> shape_para(const RenderNode& n) {
    if (const auto* r = n.as<layout::RectangleNode>()) return r->source.para_index;
    if (const auto* e = n.as<layout::EllipseNode>()) return e->source.para_index;
    return std::nullopt;
}

// The first node of `kind` under `n` from paragraph `para` (any, unset).
const RenderNode* find_shape(const RenderNode& n, RenderNodeKind kind, std::optional<uint64_t> para) {
    // Tests the node itself before its children, so the match returned is the first in
    // drawing-tree order, and `n` itself can be the answer.
    if (n.is(kind) && (!para || shape_para(n) == para)) return &n;
    for (const RenderNode& c : n.children)
        if (const RenderNode* f = find_shape(c, kind, para)) return f;
    return nullptr;
}

// The text lines under `n` (not those inside drawing objects or tables).
void lines_in(const RenderNode& n, std::vector<const RenderNode*>& out) {
    // The order of these two tests matters little for a line, but the stop at tables and shapes is
    // needed: without it the line "boxed" inside a text box would be taken for one of the lines
    // around the box.
    if (n.is(RenderNodeKind::TextLine)) out.push_back(&n);
    if (n.is(RenderNodeKind::Table) || n.is(RenderNodeKind::Rectangle) || n.is(RenderNodeKind::Ellipse)) return;
    for (const RenderNode& c : n.children) lines_in(c, out);
}

// Takes the index from the first text run directly under the line. A line with no such run gives
// nullopt and so drops out of the comparisons made by paragraph.
std::optional<uint64_t> line_para(const RenderNode& line) {
    for (const RenderNode& c : line.children)
        if (const auto* r = c.as<layout::TextRunNode>()) return r->para_index;
    return std::nullopt;
}

// Runs 2 note types x 5 settings x 2 filler counts, 20 documents. For each, all pages are built
// and searched, and the shape has to turn up in one note area in total.
TEST(NoteHeaderShapes, DrawingObjectsOfNoteParagraphsAreDrawnInTheNote) {
    struct Case {
        std::string kind;
        Set set;
    };
    for (const bool endnote : {false, true})
        for (const Case& c : {Case{"rect", Set::InLine}, Case{"ellipse", Set::InLine}, Case{"rect", Set::InFront},
                              Case{"ellipse", Set::Between}, Case{"rect", Set::Between}})
            for (const int filler : {0, 12}) {
                SCOPED_TRACE(fmt::format("{} set {}, {}, {} filler paragraphs", c.kind, int(c.set),
                                         endnote ? "endnote" : "footnote", filler));
                auto core = core::load_document(package(note_section(c.kind, c.set, endnote, filler)));
                ASSERT_TRUE(core);
                // Note paragraphs carry indexes counted down from near the top of the unsigned
                // range, far from the small ones of body paragraphs. A footnote's first paragraph
                // is 2^64 - 2001 and its second 2^64 - 2002; for endnotes the count starts at 2^64
                // - 4001. So `base - 1` below is the paragraph that holds the object.
                const uint64_t base = endnote ? static_cast<uint64_t>(-4001) : static_cast<uint64_t>(-2001);
                const RenderNodeKind kind = c.kind == "rect" ? RenderNodeKind::Rectangle : RenderNodeKind::Ellipse;
                const auto& pages = core->pagination.at(0).pages;
                size_t drawn = 0;
                // Goes on after a hit, so that a shape drawn again on a later page is counted too.
                for (uint32_t page = 0; page < pages.size(); ++page) {
                    auto tree = core::build_page_tree(*core, page, false);
                    ASSERT_TRUE(tree);
                    const auto& b = pages[page].areas.body_area;
                    // The foot is taken from pagination's body area and not from the drawn tree,
                    // so the checks compare what was drawn with what was counted.
                    const double foot = b.y + b.height;
                    for (const RenderNode& area : tree->root.children) {
                        // Endnotes run on in the body, footnotes in their area.
                        if (!area.is(endnote ? RenderNodeKind::Body : RenderNodeKind::FootnoteArea)) continue;
                        const RenderNode* shape = find_shape(area, kind, base - 1);
                        if (!shape) continue;
                        ++drawn;
                        const BoundingBox& o = shape->bbox;
                        std::vector<const RenderNode*> all, lines, held;
                        lines_in(area, all);
                        for (const RenderNode* l : all) {
                            const std::optional<uint64_t> para = line_para(*l);
                            // Keeps the indexes from base down to base - 7, a window wide enough
                            // for the note's three paragraphs, base to base - 2. Body lines fall
                            // below it and lines without a run have no index at all.
                            if (!para || *para > base || *para <= base - 8) continue;
                            lines.push_back(l);
                            if (*para == base - 1) held.push_back(l);
                        }
                        // The checks below read held.front(), so an empty list has to end the test
                        // here.
                        ASSERT_FALSE(held.empty());
                        // Inside the note's area, above the foot.
                        EXPECT_GE(o.x, area.bbox.x - 0.5);
                        EXPECT_LE(o.x + o.width, area.bbox.x + area.bbox.width + 0.5);
                        EXPECT_GE(o.y, area.bbox.y - 0.5);
                        EXPECT_LE(o.y + o.height, foot + 0.5);
                        // An ellipse is built without a text box, so there is text to compare in
                        // rectangles alone.
                        if (c.kind == "rect") EXPECT_EQ(text_of(*shape), "boxed");
                        if (c.set == Set::InLine) {
                            // In its line, after "See ".
                            const RenderNode& line = *held.front();
                            // The shape is 24 px high and the tolerance half a pixel, so this
                            // holds only if the line was made tall enough for the shape.
                            EXPECT_GE(o.y, line.bbox.y - 0.5);
                            EXPECT_LE(o.y + o.height, line.bbox.y + line.bbox.height + 0.5);
                            ASSERT_FALSE(line.children.empty());
                            // The note's number stands in its first paragraph, so this line, from
                            // the second, opens directly with the run "See ". The shape has to
                            // begin where that run ends.
                            const RenderNode& see = line.children.front();
                            EXPECT_EQ(text_of(see), "See ");
                            EXPECT_GE(o.x, see.bbox.x + see.bbox.width - 0.5);
                        } else if (c.set == Set::InFront) {
                            // From the paragraph's top by its offsets.
                            EXPECT_NEAR(o.x, area.bbox.x + 2000 * 96.0 / 7200.0, 0.5);
                            // With 7200 units to the inch and 96 px to the inch, the offsets
                            // become 2000 x 96 / 7200 = 26.67 px across and 200 x 96 / 7200 = 2.67
                            // px down from the paragraph's first line.
                            EXPECT_NEAR(o.y, held.front()->bbox.y + 200 * 96.0 / 7200.0, 1.0);
                        } else {
                            // Between the lines: none of the note's lines runs
                            // over it, its paragraph's text goes below it.
                            for (const RenderNode* l : lines)
                                if (!text_of(*l).empty())
                                    EXPECT_TRUE(l->bbox.y + l->bbox.height <= o.y + 0.5 ||
                                                l->bbox.y >= o.y + o.height - 0.5)
                                        << l->bbox.y << " vs " << o.y;
                            // Even "See ", which comes before the object in the source, stands
                            // below it: the object takes its room at the paragraph's top and
                            // pushes down all of the paragraph's text.
                            EXPECT_GE(held.front()->bbox.y, o.y + o.height - 0.5);
                        }
                        // Every note line ends above the foot; a footnote's
                        // last one at it, as the room was counted.
                        double bottom = 0.0;
                        for (const RenderNode* l : lines) bottom = std::max(bottom, l->bbox.y + l->bbox.height);
                        EXPECT_LE(bottom, foot + 0.5);
                        // A footnote area ends at the body's foot, so a last line that stops short
                        // of it or runs past it shows that the room counted and the room drawn
                        // differ. Endnotes follow the body's text and may end anywhere above the
                        // foot.
                        if (!endnote) EXPECT_NEAR(bottom, foot, 0.5);
                    }
                }
                // 0 means the shape was lost, 2 that it was drawn on two pages, as could happen
                // where a note is treated on both sides of a page break.
                EXPECT_EQ(drawn, 1u);
            }
}

// Endnotes whose second paragraphs end in a text box set as a character,
// their lines cut over pages here and there: each box is drawn once, in a
// line of its paragraph on the page that shows the line holding it.
TEST(NoteHeaderShapes, AnEndnotesBoxSetAsACharacterIsDrawnOnceWithItsLine) {
    // The 272 characters before the box make the paragraph wrap, so the box stands in a later line
    // than the first and a page break can fall between the paragraph's lines.
    const std::string holding = "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" + kText + kText +
                                "</hp:t>" + drawing("rect", 9000, 1800, Set::InLine) + "<hp:t> here.</hp:t></hp:run></hp:p>";
    // A template with two open placeholders, number and instance id, filled in for each note
    // further down. The whole string is read as a format then, so the paragraphs put into it must
    // not contain braces.
    const std::string note = "<hp:ctrl><hp:endNote number=\"{}\" instId=\"{}\">" +
                             sub_list(plain_para("First line of the note.") + holding + plain_para("Last.")) +
                             "</hp:endNote></hp:ctrl>";
    // One index serves for all four notes: it tells the paragraph's place within its note and not
    // which note it is in. That is why the count expected at the end is 4 and not 1.
    const uint64_t held_para = static_cast<uint64_t>(-4001) - 1;
    // Two paragraphs more each time, 21 documents in all, move the notes down the page step by
    // step, so that the page break meets them at different lines.
    for (int filler = 0; filler <= 40; filler += 2) {
        SCOPED_TRACE(fmt::format("{} filler paragraphs", filler));
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\" "
                        "xmlns:hc=\"urn:c\"><hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" +
                        sec_pr() + "<hp:t>Start</hp:t></hp:run></hp:p>";
        for (int i = 0; i < filler; ++i) s += plain_para(kText);
        for (int n = 1; n <= 4; ++n)
            s += "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>Noted</hp:t>" +
                 fmt::format(fmt::runtime(note), n, 7000 + n) + "</hp:run></hp:p>";
        auto core = core::load_document(package(s + "</hs:sec>"));
        ASSERT_TRUE(core);
        size_t drawn = 0;
        const auto& pages = core->pagination.at(0).pages;
        for (uint32_t page = 0; page < pages.size(); ++page) {
            auto tree = core::build_page_tree(*core, page, false);
            ASSERT_TRUE(tree);
            // These point into the tree of the current page, which ends with this turn of the
            // loop, so they have to be collected and compared page by page.
            std::vector<const RenderNode*> boxes, lines;
            for (const RenderNode& c : tree->root.children) {
                if (!c.is(RenderNodeKind::Body)) continue;
                std::vector<const RenderNode*> all;
                lines_in(c, all);
                for (const RenderNode* l : all)
                    if (line_para(*l) == held_para) lines.push_back(l);
                // Walks the whole body and collects all matching rectangles, since several notes
                // can have their boxes on one page; stopping at the first would miss the others.
                // The order in which they are found plays no part below.
                std::vector<const RenderNode*> stack{&c};
                while (!stack.empty()) {
                    const RenderNode* n = stack.back();
                    stack.pop_back();
                    if (n->is(RenderNodeKind::Rectangle) && shape_para(*n) == held_para) boxes.push_back(n);
                    for (const RenderNode& k : n->children) stack.push_back(&k);
                }
            }
            for (const RenderNode* b : boxes) {
                ++drawn;
                // In a line of its paragraph, the one ending in " here.".
                const bool in_line = std::any_of(lines.begin(), lines.end(), [&](const RenderNode* l) {
                    // The box has to fit the line's height, and the line has to show "here.", the
                    // text right after the box in the source. Checking the height alone would
                    // accept an earlier line of the paragraph.
                    return b->bbox.y >= l->bbox.y - 0.5 && b->bbox.y + b->bbox.height <= l->bbox.y + l->bbox.height + 0.5 &&
                           text_of(*l).find("here.") != std::string::npos;
                });
                EXPECT_TRUE(in_line) << "page " << page << " box at " << b->bbox.y;
            }
        }
        // One box for each note. With one drawn on both sides of a page break the count would be
        // 5, with one lost in the cut 3.
        EXPECT_EQ(drawn, 4u);
    }
}

// A section whose header holds a text box set as a character in its text
// and, in a paragraph that also holds a picture, a rectangle in front of the
// text; its footer an ellipse in front of the text; two pages of body.
std::string header_footer_section(Set header_set) {
    // Stands at the right edge, 20 x 13.33 px, in the same paragraph as the ellipse. The test asks
    // whether an image node exists and not what it shows.
    const std::string picture =
        "<hp:pic id=\"2\" zOrder=\"2\" numberingType=\"PICTURE\" textWrap=\"IN_FRONT_OF_TEXT\" "
        "textFlow=\"BOTH_SIDES\"><hp:offset x=\"0\" y=\"0\"/><hp:orgSz width=\"1500\" height=\"1000\"/>"
        "<hp:curSz width=\"1500\" height=\"1000\"/><hp:imgRect><hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"1500\" y=\"0\"/>"
        "<hc:pt2 x=\"1500\" y=\"1000\"/><hc:pt3 x=\"0\" y=\"1000\"/></hp:imgRect><hc:img binaryItemIDRef=\"none\"/>"
        "<hp:sz width=\"1500\" widthRelTo=\"ABSOLUTE\" height=\"1000\" heightRelTo=\"ABSOLUTE\"/>"
        "<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" vertAlign=\"TOP\" "
        "horzAlign=\"RIGHT\" vertOffset=\"0\" horzOffset=\"0\"/>"
        "<hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/></hp:pic>";
    // The second paragraph's shape is an ellipse, which leaves the text box as the header's one
    // rectangle. The test relies on this: it looks up box, ellipse and picture by kind alone,
    // without a paragraph index.
    const std::string header =
        "<hp:ctrl><hp:header applyPageType=\"BOTH\">" +
        sub_list(holding_para("rect", header_set) + "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + picture +
                 "<hp:t>Pictured</hp:t>" + drawing("ellipse", 3000, 600, Set::InFront) + "</hp:run></hp:p>") +
        "</hp:header></hp:ctrl>";
    const std::string footer = "<hp:ctrl><hp:footer applyPageType=\"BOTH\">" +
                               sub_list("<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>Foot</hp:t>" +
                                        drawing("ellipse", 6000, 900, Set::InFront) + "</hp:run></hp:p>") +
                               "</hp:footer></hp:ctrl>";
    // Header and footer are controls in the first paragraph, after the section's properties, and
    // apply to odd and even pages alike, so both are expected on each page built.
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\" "
                    "xmlns:hc=\"urn:c\"><hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" +
                    sec_pr() + header + footer + "<hp:t>Start</hp:t></hp:run></hp:p>";
    // Thirty paragraphs of filler are there to run past the first page; the test insists on at
    // least two pages.
    for (int i = 0; i < 30; ++i) s += plain_para(kText);
    return s + "</hs:sec>";
}

TEST(NoteHeaderShapes, DrawingObjectsOfHeadersAndFootersAreDrawnInTheirArea) {
    for (const Set set : {Set::InLine, Set::InFront}) {
        SCOPED_TRACE(fmt::format("header object set {}", int(set)));
        auto core = core::load_document(package(header_footer_section(set)));
        ASSERT_TRUE(core);
        const auto& pages = core->pagination.at(0).pages;
        // With a single page the loop would say nothing about the header and footer being drawn
        // again on the pages that follow.
        ASSERT_GE(pages.size(), 2u);
        for (uint32_t page = 0; page < pages.size(); ++page) {
            SCOPED_TRACE(fmt::format("page {}", page));
            auto tree = core::build_page_tree(*core, page, false);
            ASSERT_TRUE(tree);
            const RenderNode* header = nullptr;
            const RenderNode* footer = nullptr;
            for (const RenderNode& c : tree->root.children) {
                if (c.is(RenderNodeKind::Header)) header = &c;
                if (c.is(RenderNodeKind::Footer)) footer = &c;
            }
            ASSERT_TRUE(header && footer);
            // Half a pixel of tolerance on all four sides, for rounding between layout units and
            // pixels.
            const auto within = [](const BoundingBox& o, const BoundingBox& a) {
                return o.x >= a.x - 0.5 && o.x + o.width <= a.x + a.width + 0.5 && o.y >= a.y - 0.5 &&
                       o.y + o.height <= a.y + a.height + 0.5;
            };
            // The header's text box, with its text, in the header.
            const RenderNode* box = find_shape(*header, RenderNodeKind::Rectangle, std::nullopt);
            ASSERT_TRUE(box);
            EXPECT_TRUE(within(box->bbox, header->bbox));
            EXPECT_EQ(text_of(*box), "boxed");
            std::vector<const RenderNode*> lines;
            lines_in(*header, lines);
            // Needed for lines[1] below. The first paragraph is short enough for one line, so
            // lines[1] is the line of the paragraph with the picture.
            ASSERT_GE(lines.size(), 2u);
            const RenderNode& first = *lines.front();
            if (set == Set::InLine) {
                // In the line that holds it, after "See ", before " here.".
                EXPECT_GE(box->bbox.y, first.bbox.y - 0.5);
                EXPECT_LE(box->bbox.y + box->bbox.height, first.bbox.y + first.bbox.height + 0.5);
                // With fewer than two children, front() and back() would be the same node and the
                // checks on both sides of the box would mean nothing.
                ASSERT_GE(first.children.size(), 2u);
                const RenderNode& see = first.children.front();
                EXPECT_EQ(text_of(see), "See ");
                EXPECT_GE(box->bbox.x, see.bbox.x + see.bbox.width - 0.5);
                // The last child is the run " here.", so the box has to end where that run begins.
                // Together with the check before it, this pins the box between the two runs.
                EXPECT_LE(box->bbox.x + box->bbox.width, first.children.back().bbox.x + 0.5);
            } else {
                // The offsets count from the header's own left edge and from its first line,
                // giving 26.67 px and 2.67 px, and not from the body or the page.
                EXPECT_NEAR(box->bbox.x, header->bbox.x + 2000 * 96.0 / 7200.0, 0.5);
                EXPECT_NEAR(box->bbox.y, first.bbox.y + 200 * 96.0 / 7200.0, 1.0);
            }
            // The ellipse beside a picture in the header's second paragraph,
            // and the picture itself.
            const RenderNode* beside = find_shape(*header, RenderNodeKind::Ellipse, std::nullopt);
            ASSERT_TRUE(beside);
            EXPECT_TRUE(within(beside->bbox, header->bbox));
            // The ellipse has a vertical offset of 200 units, so it belongs about 2.67 px below
            // the top of the second line. One placed from the header's top instead would stand
            // above that line and fail.
            EXPECT_GE(beside->bbox.y, lines[1]->bbox.y - 0.5);
            EXPECT_TRUE(find_shape(*header, RenderNodeKind::Image, std::nullopt));
            // The footer's ellipse in the footer.
            const RenderNode* ellipse = find_shape(*footer, RenderNodeKind::Ellipse, std::nullopt);
            ASSERT_TRUE(ellipse);
            EXPECT_TRUE(within(ellipse->bbox, footer->bbox));
        }
    }
}

}  // namespace
}  // namespace drel
