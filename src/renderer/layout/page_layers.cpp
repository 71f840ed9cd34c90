/*
 * Regroups one page's render tree into layer nodes by mutual recursion: render_tree_to_layers
 * passes the root's children to convert_children, which calls render_node_to_layer on them, and
 * that calls convert_children again for the level below. A visible node is tried first as a
 * drawable item, then as a clipping body or cell, and otherwise becomes a plain group. Sibling
 * order is kept and payloads are copied, so the source tree is left unchanged. The last function
 * goes the other way, for a single leaf item.
 */
#include "renderer/layout/page_layers.h"

#include <utility>

namespace drel::layout {

namespace {

// The list here has to match the alternatives of LayerItemPayload: a drawable kind left out of it
// would fall through to container_role and end as a Generic group, its drawing lost.
std::optional<LayerItemPayload> drawable_payload(const RenderPayload& payload) {
    return std::visit(
        [](const auto& p) -> std::optional<LayerItemPayload> {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, PageBackgroundNode> || std::is_same_v<P, TextRunNode> ||
                          std::is_same_v<P, FootnoteMarkerNode> || std::is_same_v<P, LineNode> ||
                          std::is_same_v<P, RectangleNode> || std::is_same_v<P, EllipseNode> ||
                          std::is_same_v<P, PathNode> || std::is_same_v<P, ImageNode> ||
                          std::is_same_v<P, EquationNode> || std::is_same_v<P, FormObjectNode> ||
                          std::is_same_v<P, PlaceholderNode> || std::is_same_v<P, RawSvgNode>) {
                return LayerItemPayload{p};
            } else {
                return std::nullopt;
            }
        },
        payload);
}

// An invisible child drops out with all that lies below it, so the result can be shorter than the
// reserved size.
std::vector<LayerNode> convert_children(const RenderNode& node) {
    std::vector<LayerNode> out;
    out.reserve(node.children.size());
    for (const auto& child : node.children) {
        if (auto converted = render_node_to_layer(child)) out.push_back(std::move(*converted));
    }
    return out;
}

// Line, table, cell and group payloads are kept whole as roles, a column keeps just its index, and
// the other named containers become bare tags.
LayerRole container_role(const RenderPayload& payload) {
    return std::visit(
        [](const auto& p) -> LayerRole {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, MasterPageNode>) return MasterPageRole{};
            else if constexpr (std::is_same_v<P, HeaderNode>) return HeaderRole{};
            else if constexpr (std::is_same_v<P, FooterNode>) return FooterRole{};
            else if constexpr (std::is_same_v<P, BodyNode>) return BodyRole{};
            else if constexpr (std::is_same_v<P, ColumnNode>) return ColumnRole{p.index};
            else if constexpr (std::is_same_v<P, FootnoteAreaNode>) return FootnoteAreaRole{};
            else if constexpr (std::is_same_v<P, TextLineNode>) return p;
            else if constexpr (std::is_same_v<P, TableNode>) return p;
            else if constexpr (std::is_same_v<P, TableCellNode>) return p;
            else if constexpr (std::is_same_v<P, TextBoxNode>) return TextBoxRole{};
            else if constexpr (std::is_same_v<P, GroupNode>) return p;
            else return GenericRole{};
        },
        payload);
}

}  // namespace

std::optional<LayerNode> render_node_to_layer(const RenderNode& node) {
    if (!node.visible) return std::nullopt;

    if (auto item = drawable_payload(node.payload)) {
        LayerLeaves leaves{{LayerItem{std::move(*item), node.bbox}}, node.id, node.bbox};
        if (node.children.empty()) return LayerNode{std::move(leaves)};
        // A drawable node with children becomes a group whose first child is the node's own leaf,
        // ahead of the converted children; a rectangle with two visible children gives three.
        // Group and leaf carry the same id and box.
        LayerGroup group{GenericRole{}, {}, 0, node.id, node.bbox};
        group.children.reserve(node.children.size() + 1);
        group.children.push_back(LayerNode{std::move(leaves)});
        for (auto& child : convert_children(node)) group.children.push_back(std::move(child));
        return LayerNode{std::move(group)};
    }

    // The clip rectangle of a body is the one in its payload, which can be larger than the node's
    // box; a cell is cut at its box.
    if (const auto* body = node.as<BodyNode>(); body && body->clip) {
        LayerGroup content{BodyRole{}, convert_children(node), 0, node.id, node.bbox};
        return LayerNode{LayerClip{std::move(content), *body->clip, false, node.id, node.bbox}};
    }
    if (const auto* cell = node.as<TableCellNode>(); cell && cell->clip) {
        LayerGroup content{*cell, convert_children(node), 0, node.id, node.bbox};
        return LayerNode{LayerClip{std::move(content), node.bbox, true, node.id, node.bbox}};
    }

    LayerRole role = container_role(node.payload);
    auto kind = layer_role_kind(role);
    uint8_t layer =
        (kind == LayerRoleKind::MasterPage || kind == LayerRoleKind::Header || kind == LayerRoleKind::Footer) ? 1
                                                                                                              : 0;
    return LayerNode{LayerGroup{std::move(role), convert_children(node), layer, node.id, node.bbox}};
}

PageLayers render_tree_to_layers(const RenderTree& tree) {
    // The root becomes a group whatever its visible flag says, as only its children pass through
    // render_node_to_layer.
    const RenderNode& root = tree.root;
    PageLayers out;
    if (const auto* page = root.as<PageNode>()) {
        out.page_width = page->width;
        out.page_height = page->height;
    } else {
        out.page_width = root.bbox.width;
        out.page_height = root.bbox.height;
    }
    out.root = LayerNode{LayerGroup{GenericRole{}, convert_children(root), 0, root.id, root.bbox}};
    return out;
}

RenderNode layer_item_to_render_node(uint32_t& next_id, const LayerItem& item, std::optional<uint32_t> id) {
    RenderNode node;
    node.payload = std::visit([](const auto& p) -> RenderPayload { return p; }, item.payload);
    node.bbox = item.bbox;
    if (id) {
        node.id = *id;
    } else {
        node.id = next_id++;
    }
    return node;
}

}  // namespace drel::layout
