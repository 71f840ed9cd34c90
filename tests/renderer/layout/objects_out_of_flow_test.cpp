// A picture or table that takes no room in the flow (behind or in front of the text,
// or set down from the page) in a file that stores no line positions: the
// paragraph after it starts below its paragraph's own lines, however the
// picture is set across.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
#include "support/hwpx_package.h"

namespace drel {
namespace {

using layout::RenderNode;
using layout::RenderNodeKind;

// Wraps the paragraphs of `body` as an HWPX package, which core::load_document then reads as it
// would a file, so the test covers loading as well as layout.
std::vector<uint8_t> package(const std::string& body) { return testing::plain_hwpx(body); }

// A picture of 8000 x 6000 HWPUNIT, 106.7 x 80 px at 96 dpi, which is several text lines tall.
// treatAsChar is 0, so it does not stand on its line as a character; only the wrap and the two
// anchors vary between cases.
std::string picture(const std::string& wrap, const std::string& vert, const std::string& horz) {
    return fmt::format(
        "<hp:pic id=\"1\" zOrder=\"1\" numberingType=\"PICTURE\" textWrap=\"{0}\" textFlow=\"BOTH_SIDES\">"
        "<hp:offset x=\"0\" y=\"0\"/><hp:orgSz width=\"8000\" height=\"6000\"/>"
        "<hp:curSz width=\"8000\" height=\"6000\"/>"
        "<hp:imgRect><hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"8000\" y=\"0\"/><hc:pt2 x=\"8000\" y=\"6000\"/>"
        "<hc:pt3 x=\"0\" y=\"6000\"/></hp:imgRect><hc:img binaryItemIDRef=\"none\"/>"
        "<hp:sz width=\"8000\" widthRelTo=\"ABSOLUTE\" height=\"6000\" heightRelTo=\"ABSOLUTE\"/>"
        "<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"{1}\" horzRelTo=\"{2}\" vertAlign=\"TOP\" "
        "horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/>"
        "<hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/></hp:pic>",
        wrap, vert, horz);
}

// Takes the same size and position values as picture(), so both kinds run through the same cases.
// The cell holds a text line of its own, which text_lines leaves out of the count.
std::string table(const std::string& wrap, const std::string& vert, const std::string& horz) {
    return fmt::format(
        "<hp:tbl rowCnt=\"1\" colCnt=\"1\" pageBreak=\"CELL\" repeatHeader=\"0\" textWrap=\"{0}\">"
        "<hp:sz width=\"8000\" height=\"6000\"/>"
        "<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"{1}\" horzRelTo=\"{2}\" vertAlign=\"TOP\" "
        "horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/>"
        "<hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>"
        "<hp:inMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>"
        "<hp:tr><hp:tc><hp:subList><hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>cell</hp:t></hp:run>"
        "</hp:p></hp:subList><hp:cellAddr colAddr=\"0\" rowAddr=\"0\"/><hp:cellSpan colSpan=\"1\" rowSpan=\"1\"/>"
        "<hp:cellSz width=\"8000\" height=\"6000\"/><hp:cellMargin left=\"0\" right=\"0\" top=\"0\" "
        "bottom=\"0\"/></hp:tc></hp:tr></hp:tbl>",
        wrap, vert, horz);
}

// `inner` goes into the single run as it is, without escaping, so it must already be well-formed
// XML. It may mix section properties, text and objects.
std::string para(const std::string& inner) {
    return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + inner + "</hp:run></hp:p>";
}

// Collects the line boxes depth first, parents before children, so they come out in tree order.
// The test reads that order as the order of the paragraphs.
void text_lines(const RenderNode& n, std::vector<layout::BoundingBox>& out) {
    if (n.is(RenderNodeKind::Table)) return;  // a cell's lines stand where the table does
    if (n.is(RenderNodeKind::TextLine)) out.push_back(n.bbox);
    for (const RenderNode& c : n.children) text_lines(c, out);
}

TEST(ObjectsOutOfFlow, EveryParagraphIsDrawnBelowTheLinesBeforeIt) {
    // The page setup is carried in the first paragraph's run, ahead of its text. The paper is
    // 793.7 x 1122.5 px, so three short paragraphs fit on page 0.
    const std::string sec =
        "<hp:secPr><hp:pagePr width=\"59528\" height=\"84188\"><hp:margin left=\"8504\" right=\"8504\" "
        "top=\"5668\" bottom=\"4252\" header=\"4252\" footer=\"4252\" gutter=\"0\"/></hp:pagePr></hp:secPr>";
    struct Case {
        const char* wrap;
        const char* vert;
        const char* horz;
    };
    for (const Case c : {Case{"IN_FRONT_OF_TEXT", "PARA", "COLUMN"}, Case{"BEHIND_TEXT", "PARA", "COLUMN"},
                         Case{"IN_FRONT_OF_TEXT", "PARA", "PARA"}, Case{"BEHIND_TEXT", "PARA", "PARA"},
                         Case{"SQUARE", "PAPER", "COLUMN"}}) {
        for (const bool tbl : {false, true}) {
            const std::string object = tbl ? table(c.wrap, c.vert, c.horz) : picture(c.wrap, c.vert, c.horz);
            // The object follows the text of the first paragraph, so the second paragraph is the
            // one that could be drawn over the first paragraph's line.
            const std::string body = para(sec + "<hp:t>First paragraph</hp:t>" + object) +
                                     para("<hp:t>Second paragraph</hp:t>") + para("<hp:t>Third paragraph</hp:t>");
            auto core = core::load_document(package(body));
            ASSERT_TRUE(core.has_value()) << c.wrap;
            auto tree = core::build_page_tree(*core, 0, false);
            ASSERT_TRUE(tree) << c.wrap;
            std::vector<layout::BoundingBox> lines;
            text_lines(tree->root, lines);
            // One line for each paragraph. The loop below pairs neighbours, so a missing line has
            // to stop the case here or the wrong paragraphs would be compared.
            ASSERT_EQ(lines.size(), 3u) << (tbl ? "table " : "picture ") << c.wrap << " " << c.vert << " " << c.horz;
            // Starts at 1 because each line is held against the one before it. Its top may lie at
            // most half a pixel above the foot of that line, which leaves room for rounding.
            for (size_t i = 1; i < lines.size(); ++i)
                EXPECT_GE(lines[i].y, lines[i - 1].y + lines[i - 1].height - 0.5)
                    << (tbl ? "table " : "picture ") << c.wrap << " " << c.vert << " " << c.horz << ": line " << i
                    << " over the one above";
        }
    }
}

}  // namespace
}  // namespace drel
