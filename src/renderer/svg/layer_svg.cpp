/*
 * Rebuilds render nodes from a page's layers by recursion and starts the drawing. Every conversion
 * step appends to a list of its caller, because one layered node may give no render node, one or
 * several. A single id counter runs by reference through the whole descent, so nodes without a
 * fixed id are numbered in the order they are visited. The finished list is hung under a page
 * node, which then goes to the SVG writer.
 */
#include "renderer/svg/layer_svg.h"

#include <utility>

namespace drel::render {

namespace {

using layout::LayerNode;
using layout::RenderNode;

// The layered form mirrors a render tree; its depth is bounded like the walk's.
constexpr int kMaxLayerDepth = 512;

// A fixed id leaves the counter alone, so nodes that carry one do not shift the numbers given to
// the others.
uint32_t take_id(uint32_t& next_id, const std::optional<uint32_t>& fixed) {
    if (fixed) return *fixed;
    return next_id++;
}

void convert(uint32_t& next_id, const LayerNode& node, std::vector<RenderNode>& out, int depth);

std::vector<RenderNode> convert_list(uint32_t& next_id, const std::vector<LayerNode>& nodes, int depth) {
    std::vector<RenderNode> out;
    out.reserve(nodes.size());
    for (const LayerNode& n : nodes) convert(next_id, n, out, depth);
    return out;
}

// The last branch hands the role on unchanged, so a role type new to the variant must either
// convert to a render payload or get its own branch, or this does not compile. convert_group deals
// with GenericRole before it calls this.
layout::RenderPayload role_payload(const layout::LayerRole& role) {
    return std::visit(
        [](const auto& r) -> layout::RenderPayload {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, layout::MasterPageRole>) return layout::MasterPageNode{};
            else if constexpr (std::is_same_v<R, layout::HeaderRole>) return layout::HeaderNode{};
            else if constexpr (std::is_same_v<R, layout::FooterRole>) return layout::FooterNode{};
            else if constexpr (std::is_same_v<R, layout::BodyRole>) return layout::BodyNode{};
            else if constexpr (std::is_same_v<R, layout::ColumnRole>) return layout::ColumnNode{r.index};
            else if constexpr (std::is_same_v<R, layout::FootnoteAreaRole>) return layout::FootnoteAreaNode{};
            else if constexpr (std::is_same_v<R, layout::TextBoxRole>) return layout::TextBoxNode{};
            else if constexpr (std::is_same_v<R, layout::GenericRole>) return layout::GroupNode{};
            else return r;  // TextLineNode, TableNode, TableCellNode, GroupNode
        },
        role);
}

void convert_group(uint32_t& next_id, const layout::LayerGroup& g, std::vector<RenderNode>& out, int depth) {
    if (std::holds_alternative<layout::GenericRole>(g.role)) {
        // A drawable that had children: its leaf comes first with the same id.
        if (!g.children.empty()) {
            const auto* leaves = std::get_if<layout::LayerLeaves>(&g.children.front().value);
            // Only a shared id ties the first leaf to its group. Without the id test an unrelated
            // leaf would swallow its siblings as children. The loop below starts at 1 because
            // child 0 has become the node itself.
            if (leaves && leaves->items.size() == 1 && g.id && leaves->id == g.id) {
                RenderNode n = layout::layer_item_to_render_node(next_id, leaves->items.front(), leaves->id);
                for (size_t i = 1; i < g.children.size(); ++i) convert(next_id, g.children[i], n.children, depth + 1);
                out.push_back(std::move(n));
                return;
            }
        }
        for (const LayerNode& c : g.children) convert(next_id, c, out, depth + 1);
        return;
    }
    RenderNode n;
    n.payload = role_payload(g.role);
    n.bbox = g.bbox;
    // Taken before the children are converted, so an unnumbered container gets its number ahead of
    // its descendants.
    n.id = take_id(next_id, g.id);
    n.children = convert_list(next_id, g.children, depth + 1);
    out.push_back(std::move(n));
}

void convert(uint32_t& next_id, const LayerNode& node, std::vector<RenderNode>& out, int depth) {
    // Depth 512 is still converted; anything deeper is dropped without an error.
    if (depth > kMaxLayerDepth) return;
    if (const auto* g = std::get_if<layout::LayerGroup>(&node.value)) {
        convert_group(next_id, *g, out, depth);
    } else if (const auto* c = std::get_if<layout::LayerClip>(&node.value)) {
        RenderNode n;
        if (c->is_cell) {
            layout::TableCellNode cell;
            // The content group gives only its cell data and its children; box and id come from
            // the clip. With any other role the cell keeps its default fields apart from the clip
            // flag.
            if (const auto* p = std::get_if<layout::TableCellNode>(&c->content.role)) cell = *p;
            cell.clip = true;
            n.payload = cell;
        } else {
            n.payload = layout::BodyNode{c->clip_rect};
        }
        n.bbox = c->bbox;
        n.id = take_id(next_id, c->id);
        n.children = convert_list(next_id, c->content.children, depth + 1);
        out.push_back(std::move(n));
    } else if (const auto* leaves = std::get_if<layout::LayerLeaves>(&node.value)) {
        for (const layout::LayerItem& item : leaves->items) {
            out.push_back(layout::layer_item_to_render_node(next_id, item, leaves->id));
        }
    }
}

}  // namespace

std::vector<RenderNode> layer_node_to_render_nodes(uint32_t& next_id, const LayerNode& node) {
    std::vector<RenderNode> out;
    convert(next_id, node, out, 0);
    return out;
}

void render_layers_svg(LayerSvgWriter& writer, const layout::PageLayers& layers) {
    RenderNode root;
    root.payload = layout::PageNode{layers.page_width, layers.page_height, 0};
    root.id = 0;
    const auto* g = std::get_if<layout::LayerGroup>(&layers.root.value);
    // Passing the children on directly avoids convert_group, which could take the page's first
    // leaf for a drawable holding the rest.
    if (g && std::holds_alternative<layout::GenericRole>(g->role)) {
        // The page's own group: its children are the page's content.
        root.bbox = g->bbox;
        root.children = convert_list(writer.next_node_id, g->children, 1);
    } else {
        if (g) root.bbox = g->bbox;
        root.children = layer_node_to_render_nodes(writer.next_node_id, layers.root);
    }
    write_svg_node(writer.renderer, root);
}

}  // namespace drel::render
