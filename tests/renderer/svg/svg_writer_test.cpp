// The node walk, the page document, marks, labels, the debug overlay and the
// ready fragments of other producers.

#include <gtest/gtest.h>

#include "renderer/layout/render_tree.h"
#include "renderer/svg/svg_check.h"
#include "renderer/svg/svg_raw.h"
#include "renderer/svg/svg_renderer.h"

namespace drel::render {
namespace {

using layout::BoundingBox;
using layout::RenderNode;
using layout::RenderTree;

// Walks the tree from its root with a renderer taken by value and returns only the text. Settings
// such as show_para_marks come in through that argument, but what the walk records in the renderer
// is lost on return. Tests that look at used_fonts or the overlay maps therefore keep their own
// SvgRenderer and call write_svg_node themselves.
std::string render(const RenderTree& tree, SvgRenderer r = create_svg_renderer()) {
    write_svg_node(r, tree.root);
    return r.output;
}

// The search resumes one byte after the last hit, so overlapping matches count: "aa" is found
// twice in "aaa". The needle is plain text, so "<g" would also match a longer tag name that starts
// with g.
size_t count(std::string_view hay, std::string_view needle) {
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string_view::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

TEST(SvgEscape, MarkupCharactersControlsAndNonCharacters) {
    EXPECT_EQ(escape_svg_text("a<b & \"c\""), "a&lt;b &amp; &quot;c&quot;");
    // The control byte and the three bytes of U+FFFE vanish without a replacement, as neither may
    // stand in XML 1.0, even escaped.
    EXPECT_EQ(escape_svg_text("x\x01y\xEF\xBF\xBEz"), "xyz");
    // Tab, line feed and carriage return are the control characters that XML does allow, so they
    // stay; the apostrophe is escaped because attributes may be quoted with it.
    EXPECT_EQ(escape_svg_text("t\tl\nc\r'"), "t\tl\nc\r&apos;");
    EXPECT_EQ(escape_svg_text(">"), "&gt;");
    // Invalid UTF-8 never reaches the page.
    EXPECT_EQ(escape_svg_text("a\xC3"), "a\xEF\xBF\xBD");
    // A replacement character already in the input is valid text and must not be dropped along
    // with U+FFFE, its neighbour in code order.
    EXPECT_EQ(escape_svg_text("\xEF\xBF\xBD"), "\xEF\xBF\xBD");
}

TEST(SvgColor, HexOfBgr) {
    // The lowest byte is red and the highest byte is ignored: 0xFF0000FF has FF in its red byte
    // and gives #ff0000.
    EXPECT_EQ(svg_color_hex(0xFF0000FF), "#ff0000");
    EXPECT_EQ(svg_color_hex(0x00332211), "#112233");
}

TEST(SvgPage, StartTagDefsAndEnd) {
    RenderTree tree = layout::make_page_tree(793.7007874015749, 1122.5196850393702, 0);
    const std::string svg = render(tree);
    // The whole output is compared, so this also fixes that a page without definitions has no defs
    // element and that the page size is written with all its digits, unrounded.
    EXPECT_EQ(svg,
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"793.7007874015749\" height=\"1122.5196850393702\" "
              "viewBox=\"0 0 793.7007874015749 1122.5196850393702\">\n</svg>\n");
}

TEST(SvgPage, BodyClipWritesGroupAndDefinition) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    // The clip box differs from the node's own box, so the rectangle expected below can come from
    // the clip alone.
    RenderNode body = tree.make_node(layout::BodyNode{BoundingBox{1, 2, 3, 4}}, {0, 0, 100, 100});
    // The id becomes part of the clip path's name; setting it here makes the expected
    // "body-clip-7" predictable.
    body.id = 7;
    tree.root.children.push_back(std::move(body));
    RenderNode plain = tree.make_node(layout::BodyNode{}, {0, 0, 100, 100});
    tree.root.children.push_back(std::move(plain));
    const std::string svg = render(tree);
    EXPECT_NE(svg.find("<defs>\n<clipPath id=\"body-clip-7\"><rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"
                       "</clipPath>\n</defs>\n"),
              std::string::npos);
    EXPECT_NE(svg.find("<g clip-path=\"url(#body-clip-7)\"></g>\n"), std::string::npos);
    // Two bodies but one group: the body without a clip box writes no group of its own.
    EXPECT_EQ(count(svg, "<g"), 1u);
    EXPECT_EQ(testing::check_svg_document(svg), "");
}

TEST(SvgPage, InvisibleNodeWritesNothing) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    layout::RectangleNode rect;
    // The rotation and the child table give the hidden node something to write at both levels, so
    // the checks cover its whole subtree and not just its own rectangle.
    rect.transform.rotation = 30;
    RenderNode n = tree.make_node(rect, {10, 20, 100, 50});
    n.visible = false;
    n.children.push_back(tree.make_node(layout::TableNode{}, {0, 0, 1, 1}));
    tree.root.children.push_back(std::move(n));
    SvgRenderer r;
    // Without this flag no table label would be written anyway, and the search for it below would
    // prove nothing.
    r.show_control_codes = true;
    const std::string svg = render(tree, r);
    EXPECT_EQ(svg.find("<rect"), std::string::npos);
    EXPECT_EQ(svg.find("<g"), std::string::npos);
    EXPECT_EQ(svg.find("[표]"), std::string::npos);
}

TEST(SvgPage, TableLabelAfterCellsAndNoBodyLabel) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    RenderNode body = tree.make_node(layout::BodyNode{}, {0, 0, 100, 100});
    RenderNode table = tree.make_node(layout::TableNode{}, {5, 6, 50, 20});
    layout::TableCellNode cell;
    // Clipping makes the cell write a group, whose end tag marks where the cell's output stops.
    cell.clip = true;
    table.children.push_back(tree.make_node(cell, {5, 6, 25, 20}));
    body.children.push_back(std::move(table));
    tree.root.children.push_back(std::move(body));
    SvgRenderer r;
    r.show_control_codes = true;
    const std::string svg = render(tree, r);
    const size_t cell_end = svg.find("</g>\n");
    // The label starts at the table's left edge, with its baseline one font size below the top: 6
    // + 10 = 16.
    const size_t label = svg.find("<text x=\"5\" y=\"16\" font-size=\"10\" fill=\"#CC3333\">[표]</text>\n");
    // This has to stop the test when the label is missing: npos is the largest size_t, so the
    // order check below would pass.
    ASSERT_NE(label, std::string::npos);
    EXPECT_LT(cell_end, label);
    // The body holds the table yet adds no label, so the label colour occurs once.
    EXPECT_EQ(count(svg, "#CC3333"), 1u);
    EXPECT_EQ(testing::check_svg_document(svg), "");
}

// The baseline is measured from the top of the node's box: a run placed at y = 20 has its marks at
// 20 + 8 = 28.
layout::TextRunNode run_of(std::string text, double size = 10) {
    layout::TextRunNode run;
    run.text = std::move(text);
    run.style.font_family = "바탕";
    run.style.font_size = size;
    run.baseline = 8;
    return run;
}

TEST(SvgMarks, EmptyRunDrawsOnlyParagraphEndAtLeftEdge) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    layout::TextRunNode run = run_of("");
    run.ends_paragraph = true;
    tree.root.children.push_back(tree.make_node(run, {10, 20, 30, 12}));
    SvgRenderer r;
    r.show_para_marks = true;
    const std::string svg = render(tree, r);
    // With no text to follow, the mark sits at the box's left edge, x = 10, although the box is 30
    // wide.
    EXPECT_NE(svg.find("<text x=\"10\" y=\"28\" font-size=\"10\" fill=\"#4A90D9\">↵</text>\n"), std::string::npos);
    EXPECT_EQ(count(svg, "<text"), 1u);
}

TEST(SvgMarks, SpaceTabAndLineBreakMarks) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    layout::TextRunNode run = run_of("a\tb ");
    run.ends_with_line_break = true;
    tree.root.children.push_back(tree.make_node(run, {10, 20, 40, 12}));
    SvgRenderer r;
    r.show_para_marks = true;
    const std::string svg = render(tree, r);
    EXPECT_NE(svg.find(">→</text>"), std::string::npos);
    EXPECT_NE(svg.find(">∨</text>"), std::string::npos);
    // After text, the mark goes to the right edge of the box: 10 + 40 = 50.
    EXPECT_NE(svg.find("<text x=\"50\" y=\"28\" font-size=\"10\" fill=\"#4A90D9\">↓</text>"), std::string::npos);

    // Field markers get no space or tab marks, but their paragraph end.
    RenderTree t2 = layout::make_page_tree(100, 100, 0);
    layout::TextRunNode marker = run_of(" \t");
    marker.marker.kind = layout::TextRunMarker::Kind::FieldStart;
    marker.ends_paragraph = true;
    t2.root.children.push_back(t2.make_node(marker, {10, 20, 40, 12}));
    const std::string svg2 = render(t2, r);
    EXPECT_EQ(svg2.find("→"), std::string::npos);
    EXPECT_EQ(svg2.find("∨"), std::string::npos);
    EXPECT_NE(svg2.find("↵"), std::string::npos);
}

TEST(SvgText, RotatedRunDrawsEachGlyphAtTheCentreSkippingSpaces) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    layout::TextRunNode run = run_of("가 나");
    run.rotation = 90;
    tree.root.children.push_back(tree.make_node(run, {0, 0, 20, 40}));
    const std::string svg = render(tree);
    // The box of 20 by 40 has its centre at (10,20). Three characters give two rotated elements,
    // because the space is not drawn.
    EXPECT_EQ(count(svg, "transform=\"rotate(90,10,20)\""), 2u);
    EXPECT_NE(svg.find("<text x=\"10\" y=\"20\" font-family="), std::string::npos);
}

TEST(SvgFonts, UsedFontsRecordedOnlyWhenAModeIsSet) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    // The control character must not be recorded, the space must be, and the second "a" adds
    // nothing to the set.
    tree.root.children.push_back(tree.make_node(run_of("ab\x01 a"), {0, 0, 20, 10}));
    SvgRenderer off;
    write_svg_node(off, tree.root);
    EXPECT_TRUE(off.used_fonts.empty());
    SvgRenderer local;
    local.font_mode = SvgFontMode::Local;
    write_svg_node(local, tree.root);
    // Checked before the lookup below, since operator[] on a map would insert an empty entry for a
    // missing family.
    ASSERT_EQ(local.used_fonts.count("바탕"), 1u);
    EXPECT_EQ(local.used_fonts["바탕"], (std::set<char32_t>{'a', 'b', ' '}));
}

TEST(SvgMarkerText, SizeAndFamilyList) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    layout::FootnoteMarkerNode m;
    m.text = "3)";
    m.font_family = "Noto Sans Bold";
    m.font_size = 10;
    m.color = 0x0000FF;
    tree.root.children.push_back(tree.make_node(m, {0, 10, 5, 10}));
    // The written size is no fixed share of the marker's size: 10 comes out as 7, but 20 as 11.
    m.font_size = 20;
    // With no family name the list shrinks to the bare generic family, without quotes.
    m.font_family.clear();
    tree.root.children.push_back(tree.make_node(m, {0, 30, 5, 10}));
    const std::string svg = render(tree);
    EXPECT_NE(svg.find("<text x=\"0\" y=\"14\" font-family=\"&quot;Noto Sans Bold&quot;, &quot;Noto Sans&quot;, "
                       "&apos;Malgun Gothic&apos;"),
              std::string::npos);
    // The marker's colour is read with red in the lowest byte, so 0x0000FF is written as #ff0000.
    EXPECT_NE(svg.find("font-size=\"7\" fill=\"#ff0000\">3)</text>"), std::string::npos);
    EXPECT_NE(svg.find("font-family=\"sans-serif\" font-size=\"11\""), std::string::npos);
}

TEST(SvgPlaceholder, LabelSizeLimitsAndDecimals) {
    RenderTree tree = layout::make_page_tree(2000, 2000, 0);
    layout::PlaceholderNode p{"OLE 개체 (BinData #3)", 0xF0F0F0, 0x707070};
    tree.root.children.push_back(tree.make_node(p, {12.5, 0, 100, 400}));
    tree.root.children.push_back(tree.make_node(p, {0, 0, 1000, 1000}));
    const std::string svg = render(tree);
    // Placeholder rectangles are written with two decimals, unlike the page size and the equation
    // transforms, which keep the number's shortest form.
    EXPECT_NE(svg.find("<rect x=\"12.50\" y=\"0.00\" width=\"100.00\" height=\"400.00\" fill=\"#f0f0f0\" "
                       "stroke=\"#707070\" stroke-width=\"1\" stroke-dasharray=\"6 3\"/>"),
              std::string::npos);
    EXPECT_NE(svg.find("font-size=\"12.0\""), std::string::npos);
    EXPECT_NE(svg.find("font-size=\"28.0\""), std::string::npos);
}

TEST(SvgEquation, ScaleGuardsAZeroLayoutWidth) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    layout::EquationNode eq;
    eq.svg = "<text>x</text>";
    eq.layout_width = 0;
    eq.layout_height = 10;
    tree.root.children.push_back(tree.make_node(eq, {1, 2, 3, 20}));
    const std::string svg = render(tree);
    // Dividing by the zero width would give an infinite scale. The result is as if the width were
    // 0.001: 3 / 0.001 = 3000, while the height scales normally, 20 / 10 = 2.
    EXPECT_NE(svg.find("<g transform=\"translate(1,2) scale(3000,2)\""), std::string::npos);
    EXPECT_NE(svg.find("<text>x</text></g>\n"), std::string::npos);
}

TEST(SvgEquation, TheDrawingMovesByItsBaselineShiftInsideItsBox) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    layout::EquationNode eq;
    eq.svg = "<text>x</text>";
    eq.layout_width = 3;
    eq.layout_height = 10;
    eq.baseline_shift = 1.5;
    tree.root.children.push_back(tree.make_node(eq, {1, 2, 6, 20}));
    const std::string svg = render(tree);
    // The shift is added in page units, before scaling: 2 + 1.5 = 3.5. Scaled by 2 as well, it
    // would give 5.
    EXPECT_NE(svg.find("<g transform=\"translate(1,3.5) scale(2,2)\""), std::string::npos);
}

TEST(SvgDebugOverlay, BodyLinesAndTablesOfTheFirstSection) {
    RenderTree tree = layout::make_page_tree(200, 200, 0);
    RenderNode body = tree.make_node(layout::BodyNode{}, {0, 0, 200, 200});
    auto line = [&](uint64_t s, uint64_t p, BoundingBox b) {
        layout::TextLineNode l;
        l.section_index = s;
        l.para_index = p;
        return tree.make_node(l, b);
    };
    body.children.push_back(line(1, 3, {10, 12, 50, 10}));
    body.children.push_back(line(1, 3, {10, 22, 60, 10}));
    body.children.push_back(line(2, 4, {10, 40, 50, 10}));  // another section: ignored
    layout::TableNode t;
    t.source.para_index = 5;
    t.source.control_index = 0;
    t.rows = 2;
    t.cols = 3;
    RenderNode table = tree.make_node(t, {10, 60, 30, 20});
    table.children.push_back(line(1, 9, {10, 60, 30, 10}));  // inside the table: ignored
    body.children.push_back(std::move(table));
    RenderNode header = tree.make_node(layout::HeaderNode{}, {0, 0, 200, 10});
    // Same section as the body's lines but inside the header, so paragraph 7 must get no overlay
    // entry.
    header.children.push_back(line(1, 7, {0, 0, 10, 10}));
    tree.root.children.push_back(std::move(header));
    tree.root.children.push_back(std::move(body));

    // Kept in a local variable because the overlay maps are read after the walk.
    SvgRenderer r;
    r.debug_overlay = true;
    write_svg_node(r, tree.root);
    const std::string& svg = r.output;
    ASSERT_EQ(r.paragraph_overlays.size(), 1u);  // the table of section 0 comes after section 1
    // The key joins both indexes: section 1 and paragraph 3 give 1 * 100000 + 3.
    const auto& e = r.paragraph_overlays.at(100003);
    // The two lines of paragraph 3 merge into one box: the wider width, 60, and a height from 12
    // down to 22 + 10 = 32, which is 20.
    EXPECT_EQ(e.bbox, (BoundingBox{10, 12, 60, 20}));
    EXPECT_NE(svg.find("stroke=\"#96CEB4\""), std::string::npos);
    EXPECT_NE(svg.find(">s1:pi=3 y=12.0</text>"), std::string::npos);
    // The label's background grows with its text: 14 characters at 5 each plus 4 make 74.
    EXPECT_NE(svg.find("width=\"74\" height=\"10\" fill=\"#96CEB4\""), std::string::npos);
    EXPECT_TRUE(r.table_overlays.empty());
    EXPECT_EQ(testing::check_svg_document(svg), "");
}

TEST(SvgDebugOverlay, TableWithoutSectionIsSectionZeroAndLabelStaysOnTheTable) {
    RenderTree tree = layout::make_page_tree(200, 200, 0);
    layout::TableNode t;
    t.source.para_index = 0;
    t.source.control_index = 1;
    t.rows = 3;
    t.cols = 4;
    tree.root.children.push_back(tree.make_node(t, {10, 60, 30, 20}));
    SvgRenderer r;
    r.debug_overlay = true;
    write_svg_node(r, tree.root);
    ASSERT_EQ(r.table_overlays.size(), 1u);
    // The 23 characters of the label give 23 * 5 + 4 = 119, wider than the table's 30. The
    // background is 11 high and ends at the table's top edge, 60 - 11 = 49.
    EXPECT_NE(r.output.find("<rect x=\"10\" y=\"49\" width=\"119\" height=\"11\" fill=\"#E74C3C\""),
              std::string::npos);
    EXPECT_NE(r.output.find(">s0:pi=0 ci=1 3x4 y=60.0</text>"), std::string::npos);
}

TEST(SvgRawFragment, IdsAreScopedAndReferencesFollow) {
    auto out = checked_svg_fragment(
        "<defs><clipPath id=\"c\"><rect/></clipPath></defs><g clip-path=\"url(#c)\"><use href=\"#c\"/></g>", "r1-");
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, "<defs><clipPath id=\"r1-c\"><rect/></clipPath></defs><g clip-path=\"url(#r1-c)\">"
                    "<use href=\"#r1-c\"/></g>");
    // A fragment without ids comes back unchanged; the prefix is added to ids and references only.
    EXPECT_EQ(checked_svg_fragment("<g><text>a</text></g>", "r2-"), "<g><text>a</text></g>");
}

TEST(SvgRawFragment, BrokenOrActiveFragmentsAreRefused) {
    EXPECT_FALSE(checked_svg_fragment("<g><text>a</g>", "r-"));
    EXPECT_FALSE(checked_svg_fragment("<script>alert(1)</script>", "r-"));
    EXPECT_FALSE(checked_svg_fragment("<rect onload=\"x()\"/>", "r-"));
    // The leading space must not hide the script scheme from the check.
    EXPECT_FALSE(checked_svg_fragment("<a href=\" javascript:x()\"/>", "r-"));
    EXPECT_FALSE(checked_svg_fragment("<foreignObject/>", "r-"));
    // Links are not refused as such: an embedded image in a data URL passes.
    EXPECT_TRUE(checked_svg_fragment("<image href=\"data:image/png;base64,AAAA\"/>", "r-"));
}

TEST(SvgRawFragment, TwoChartsWithTheSameIdsStayUnique) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    // The chart has two top-level elements, and the second refers to the first by id, so both
    // copies need their own prefix for id and reference alike.
    const std::string chart = "<clipPath id=\"plot\"><rect width=\"5\" height=\"5\"/></clipPath>"
                              "<rect clip-path=\"url(#plot)\" width=\"9\" height=\"9\"/>";
    tree.root.children.push_back(tree.make_node(layout::RawSvgNode{chart}, {0, 0, 10, 10}));
    tree.root.children.push_back(tree.make_node(layout::RawSvgNode{chart}, {0, 0, 10, 10}));
    // An unclosed group, which would break the nesting of the whole page if it were copied into
    // the output as it is.
    tree.root.children.push_back(tree.make_node(layout::RawSvgNode{"<g>"}, {0, 0, 10, 10}));
    const std::string svg = render(tree);
    EXPECT_EQ(testing::check_svg_document(svg), "");
    EXPECT_EQ(testing::xmllint_problem(svg), "");
}

}  // namespace
}  // namespace drel::render
