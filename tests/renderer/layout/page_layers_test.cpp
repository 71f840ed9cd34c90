/*
 * Checks how a finished render tree is turned into the layered form of a page, and how one layer
 * item is turned back into a render node. Each conversion test builds a small tree by hand from
 * make_page_tree, converts it with render_tree_to_layers and reads the result through group_of or
 * std::get. A node comes out as a group, as a clip around a group, or as a leaf item, depending on
 * its payload. Node ids are handed out in order of creation starting with the page's own 0, so the
 * tests create nodes in a chosen order and use the ids to tell which node a group came from.
 */
#include "renderer/layout/page_layers.h"

#include <gtest/gtest.h>

namespace drel::layout {
namespace {

// std::get throws when the node is a clip or a list of leaves, so a wrong kind of layer fails the
// test here instead of being read as a group.
const LayerGroup& group_of(const LayerNode& n) { return std::get<LayerGroup>(n.value); }

TEST(PageLayers, EmptyPageGivesEmptyRootGroupAndPageSize) {
    RenderTree tree = make_page_tree(600, 800, 0);
    PageLayers layers = render_tree_to_layers(tree);
    const auto& root = group_of(layers.root);
    EXPECT_EQ(layer_role_kind(root.role), LayerRoleKind::Generic);
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(root.id, 0u);
    EXPECT_EQ(layers.page_width, 600);
    EXPECT_EQ(layers.page_height, 800);
}

TEST(PageLayers, RectangleWithContentBecomesGenericGroupLeafFirst) {
    RenderTree tree = make_page_tree(600, 800, 0);
    RenderNode rect = tree.make_node(RectangleNode{}, {10, 10, 100, 50});
    RenderNode line = tree.make_node(TextLineNode{}, {12, 12, 90, 10});
    RenderNode hidden = tree.make_node(TextLineNode{}, {12, 30, 90, 10});
    hidden.visible = false;
    hidden.children.push_back(tree.make_node(TextRunNode{}, {}));
    rect.children.push_back(std::move(hidden));
    rect.children.push_back(std::move(line));
    tree.root.children.push_back(std::move(rect));

    auto layers = render_tree_to_layers(tree);
    const auto& root = group_of(layers.root);
    ASSERT_EQ(root.children.size(), 1u);
    const auto& g = group_of(root.children[0]);
    EXPECT_EQ(layer_role_kind(g.role), LayerRoleKind::Generic);
    EXPECT_EQ(g.id, 1u);
    ASSERT_EQ(g.children.size(), 2u);  // leaves + the visible line
    const auto& leaves = std::get<LayerLeaves>(g.children[0].value);
    ASSERT_EQ(leaves.items.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<RectangleNode>(leaves.items[0].payload));
    EXPECT_EQ(layer_role_kind(group_of(g.children[1]).role), LayerRoleKind::TextLine);
    EXPECT_EQ(group_of(g.children[1]).id, 2u);
}

// A body that carries a clip box becomes a clip whose content is the body's group, both under one
// id. Header and footer become groups in layer 1, and a cell whose clip flag is off stays an
// ordinary group.
TEST(PageLayers, ClippingBodyBecomesClipBesideLayeredHeader) {
    RenderTree tree = make_page_tree(600, 800, 0);
    tree.root.children.push_back(tree.make_node(HeaderNode{}, {0, 0, 600, 50}));
    RenderNode body = tree.make_node(BodyNode{BoundingBox{50, 60, 500, 700}}, {50, 60, 500, 700});
    body.children.push_back(tree.make_node(ColumnNode{0}, {50, 60, 500, 700}));
    tree.root.children.push_back(std::move(body));
    tree.root.children.push_back(tree.make_node(FooterNode{}, {0, 760, 600, 40}));
    RenderNode cell = tree.make_node(TableCellNode{}, {1, 2, 3, 4});
    tree.root.children.push_back(std::move(cell));

    auto layers = render_tree_to_layers(tree);
    const auto& root = group_of(layers.root);
    ASSERT_EQ(root.children.size(), 4u);
    EXPECT_EQ(group_of(root.children[0]).layer, 1);
    const auto& clip = std::get<LayerClip>(root.children[1].value);
    EXPECT_FALSE(clip.is_cell);
    EXPECT_EQ(clip.clip_rect, (BoundingBox{50, 60, 500, 700}));
    EXPECT_EQ(layer_role_kind(clip.content.role), LayerRoleKind::Body);
    EXPECT_EQ(clip.content.id, clip.id);
    ASSERT_EQ(clip.content.children.size(), 1u);
    EXPECT_EQ(std::get<ColumnRole>(group_of(clip.content.children[0]).role).index, 0);
    EXPECT_EQ(group_of(root.children[2]).layer, 1);
    const auto& cell_group = group_of(root.children[3]);
    ASSERT_EQ(layer_role_kind(cell_group.role), LayerRoleKind::TableCell);
    EXPECT_FALSE(std::get<TableCellNode>(cell_group.role).clip);
}

// A cell has only a flag and no clip box, so the clip takes the node's bounding box.
TEST(PageLayers, ClippingCellUsesItsOwnBox) {
    RenderTree tree = make_page_tree(600, 800, 0);
    TableCellNode cell;
    cell.clip = true;
    tree.root.children.push_back(tree.make_node(cell, {5, 6, 7, 8}));
    auto layers = render_tree_to_layers(tree);
    const auto& clip = std::get<LayerClip>(group_of(layers.root).children[0].value);
    EXPECT_TRUE(clip.is_cell);
    EXPECT_EQ(clip.clip_rect, (BoundingBox{5, 6, 7, 8}));
}

TEST(PageLayers, PictureBytesAreSharedNotCopied) {
    RenderTree tree = make_page_tree(600, 800, 0);
    ImageNode img;
    img.data = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>(1000, 7));
    // Compares addresses, not contents: a copy would hold the same thousand bytes at another
    // address. `img` keeps its share of the buffer, so the pointer stays valid throughout.
    const auto* bytes = img.data.get();
    tree.root.children.push_back(tree.make_node(img, {0, 0, 10, 10}));
    auto layers = render_tree_to_layers(tree);
    const auto& leaves = std::get<LayerLeaves>(group_of(layers.root).children[0].value);
    EXPECT_EQ(std::get<ImageNode>(leaves.items[0].payload).data.get(), bytes);
}

// With an id given, the counter stays at 10. Without one the node takes the counter's value and
// moves it on, so the next two nodes get 10 and 11.
TEST(PageLayers, ItemToNodeTakesGivenIdOrCounter) {
    LayerItem item{PlaceholderNode{"x", 1, 2}, {1, 2, 3, 4}};
    uint32_t counter = 10;
    RenderNode with_id = layer_item_to_render_node(counter, item, 42u);
    EXPECT_EQ(with_id.id, 42u);
    EXPECT_EQ(counter, 10u);
    RenderNode a = layer_item_to_render_node(counter, item, std::nullopt);
    RenderNode b = layer_item_to_render_node(counter, item, std::nullopt);
    EXPECT_EQ(a.id, 10u);
    EXPECT_EQ(b.id, 11u);
    EXPECT_EQ(a.kind(), RenderNodeKind::Placeholder);
    EXPECT_EQ(a.bbox, (BoundingBox{1, 2, 3, 4}));
    EXPECT_TRUE(a.visible);
}

}  // namespace
}  // namespace drel::layout
