/*
 * Builds small render trees by hand and checks the rules that other layout code leans on: how
 * nodes get their ids and kinds, how boxes and colours are worked out, how inline positions are
 * keyed and how a tree is written as text. A tree starts from make_page_tree, which takes id 0 for
 * the page, and make_node then hands out the next id from the tree's counter. Nodes are separate
 * values until they are moved into a parent's children. The dump tests compare whole strings, so a
 * change to the format shows up there first.
 */
#include "renderer/layout/render_tree.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "renderer/layout/render_tree_dump.h"

namespace drel::layout {
namespace {

// The page itself uses up id 0, so the counter already stands at 1. The third argument is the page
// index, which the dump prints as page=3.
TEST(RenderTree, EmptyPageHasOnlyThePageNode) {
    RenderTree tree = make_page_tree(793.7, 1122.5, 3);
    EXPECT_EQ(tree.root.id, 0u);
    EXPECT_EQ(tree.next_id, 1u);
    EXPECT_TRUE(tree.root.children.empty());
    EXPECT_TRUE(tree.inline_positions.empty());
    EXPECT_EQ(dump_render_tree(tree), "#0 Page [0 0 793.7 1122.5] page=3\n");
}

// The rows must stay in the order of the enum, since expected counts them from 0. A kind inserted
// in the middle shifts the numbers of those after it, and a kind added without a row here fails
// the final comparison with kRenderNodeKindCount.
TEST(RenderTree, KindIndicesFollowTheFixedOrder) {
    const std::pair<RenderPayload, RenderNodeKind> cases[] = {
        {PageNode{}, RenderNodeKind::Page},           {PageBackgroundNode{}, RenderNodeKind::PageBackground},
        {MasterPageNode{}, RenderNodeKind::MasterPage}, {HeaderNode{}, RenderNodeKind::Header},
        {FooterNode{}, RenderNodeKind::Footer},       {BodyNode{}, RenderNodeKind::Body},
        {ColumnNode{}, RenderNodeKind::Column},       {FootnoteAreaNode{}, RenderNodeKind::FootnoteArea},
        {TextLineNode{}, RenderNodeKind::TextLine},   {TextRunNode{}, RenderNodeKind::TextRun},
        {TableNode{}, RenderNodeKind::Table},         {TableCellNode{}, RenderNodeKind::TableCell},
        {LineNode{}, RenderNodeKind::Line},           {RectangleNode{}, RenderNodeKind::Rectangle},
        {EllipseNode{}, RenderNodeKind::Ellipse},     {PathNode{}, RenderNodeKind::Path},
        {ImageNode{}, RenderNodeKind::Image},         {GroupNode{}, RenderNodeKind::Group},
        {TextBoxNode{}, RenderNodeKind::TextBox},     {EquationNode{}, RenderNodeKind::Equation},
        {FormObjectNode{}, RenderNodeKind::FormObject}, {FootnoteMarkerNode{}, RenderNodeKind::FootnoteMarker},
        {PlaceholderNode{}, RenderNodeKind::Placeholder}, {RawSvgNode{}, RenderNodeKind::RawSvg},
    };
    size_t expected = 0;
    for (const auto& [payload, kind] : cases) {
        EXPECT_EQ(static_cast<size_t>(kind), expected);
        RenderNode n;
        // Only the payload is set; the node has no separate kind to keep in step, so kind() has to
        // follow from the payload's type.
        n.payload = payload;
        EXPECT_EQ(n.kind(), kind) << render_node_kind_name(kind);
        ++expected;
    }
    EXPECT_EQ(expected, kRenderNodeKindCount);
    EXPECT_EQ(render_node_kind_name(RenderNodeKind::FootnoteMarker), "FootnoteMarker");
}

TEST(RenderTree, IdsFollowCreationOrderNotDrawingOrder) {
    RenderTree tree = make_page_tree(100, 100, 0);
    // The parent is made first and gets id 1, although it joins the tree last. Attaching a node
    // does not change its id.
    RenderNode late_parent = tree.make_node(BodyNode{}, {});
    RenderNode child = tree.make_node(ColumnNode{1}, {});
    EXPECT_EQ(late_parent.id, 1u);
    EXPECT_EQ(child.id, 2u);
    EXPECT_TRUE(child.visible);
    EXPECT_TRUE(child.children.empty());
    // The child has to be attached before the parent is moved into the root, because late_parent
    // is a moved-from value afterwards.
    late_parent.children.push_back(std::move(child));
    tree.root.children.push_back(std::move(late_parent));
    EXPECT_EQ(tree.next_id, 3u);
}

TEST(RenderTree, UnionBoxIgnoresNaN) {
    BoundingBox a{10, 10, 20, 20};
    double nan = std::numeric_limits<double>::quiet_NaN();
    // A box with a NaN corner adds nothing, so one bad box cannot spoil the union. In the normal
    // case the x ranges 10–30 and 0–5 join to 0–30 and the y ranges 10–30 and 15–55 to 10–55,
    // giving a height of 45.
    EXPECT_EQ(union_box(a, BoundingBox{nan, nan, 5, 5}), a);
    EXPECT_EQ(union_box(a, BoundingBox{0, 15, 5, 40}), (BoundingBox{0, 10, 30, 45}));
}

TEST(RenderTree, ColourTextIsRedFirst) {
    // The lowest byte is red: 0x00FF8010 holds red 10, green 80 and blue ff, which are written in
    // that order.
    EXPECT_EQ(color_to_hex(0x00FF8010), "#1080ff");
    EXPECT_EQ(color_to_hex(0xFFFFFF), "#ffffff");
}

TEST(RenderTree, InlinePositionKeyDropsTheDirectionByte) {
    CellPath path;
    // The fourth value of an entry is left out of the key, so paths that differ in it alone find
    // the same position. A path without entries still gives a different key.
    path.entries = std::vector<CellPathEntry>{{2, 3, 4, 1}};
    auto key = make_inline_position_key(0, 5, 1, path);
    ASSERT_EQ(key.cell_path.size(), 1u);
    EXPECT_EQ(key.cell_path[0], (std::array<uint64_t, 3>{2, 3, 4}));
    CellPath other;
    other.entries = std::vector<CellPathEntry>{{2, 3, 4, 0}};
    EXPECT_EQ(key, make_inline_position_key(0, 5, 1, other));
    EXPECT_NE(key, make_inline_position_key(0, 5, 1, CellPath{}));
}

TEST(RenderTreeDump, WritesKindsBoxesAndText) {
    RenderTree tree = make_page_tree(200, 300, 0);
    // The line, the run and the hidden node get ids 1, 2 and 3 by order of creation. The dump
    // indents by two spaces for each level.
    RenderNode line = tree.make_node(TextLineNode{0, 2, 16.0, 12.8, std::nullopt}, {10, 20.125, 180, 16});
    TextRunNode run;
    run.section_index = 0;
    run.para_index = 2;
    run.char_offset = 0;
    run.baseline = 12.8;
    run.style.font_size = 13.333333;
    run.text = "Hi \"x\"";
    run.ends_paragraph = true;
    line.children.push_back(tree.make_node(std::move(run), {10, 20.125, 30, 16}));
    RenderNode hidden = tree.make_node(RawSvgNode{"<g/>"}, {0, 0, 1, 1});
    hidden.visible = false;
    tree.root.children.push_back(std::move(line));
    tree.root.children.push_back(std::move(hidden));
    tree.inline_positions[InlinePositionKey{0, 2, 1, {}}] = {40.5, 20};
    // Numbers are cut to two decimals without trailing zeros (20.125 prints as 20.12, 16.0 as 16),
    // quotes in text are escaped, and raw SVG shows only its length in bytes. Hidden nodes are
    // still listed, and inline positions follow after the tree.
    EXPECT_EQ(dump_render_tree(tree),
              "#0 Page [0 0 200 300] page=0\n"
              "  #1 TextLine [10 20.12 180 16] sec=0 para=2 h=16 base=12.8\n"
              "    #2 TextRun [10 20.12 30 16] sec=0 para=2 off=0 base=12.8 size=13.33 para-end \"Hi \\\"x\\\"\"\n"
              "  #3 RawSvg [0 0 1 1] svg=4B hidden\n"
              "inline 0/2/1 at (40.5 20)\n");
}

TEST(RenderTreeDump, WrappedHeaderIndicesPrintNegative) {
    TextLineNode line;
    // An index of −1 wraps to the largest uint64_t. The dump shows it as −1 again instead of a
    // 20-digit number, and an unset section index as a dash.
    line.para_index = static_cast<uint64_t>(-1);
    RenderNode n;
    n.payload = line;
    EXPECT_EQ(dump_render_node_line(n), "#0 TextLine [0 0 0 0] sec=- para=-1 h=0 base=0");
}

}  // namespace
}  // namespace drel::layout
