#pragma once
// The layered page form: the drawing of one page regrouped into typed groups
// (containers), clip nodes (clipping bodies and cells) and leaf lists (drawable
// nodes). Used by the "layer-svg" render path; page output reads it back into
// render nodes. The form owns its data and outlives the render tree (picture
// bytes are shared, immutable handles).

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "renderer/layout/render_tree.h"

namespace drel::layout {

struct GenericRole {};
struct MasterPageRole {};
struct HeaderRole {};
struct FooterRole {};
struct BodyRole {};
struct ColumnRole {
    uint16_t index = 0;
};
struct FootnoteAreaRole {};
struct TextBoxRole {};

// The twelve group roles, in their fixed order.
using LayerRole = std::variant<GenericRole, MasterPageRole, HeaderRole, FooterRole, BodyRole, ColumnRole,
                               FootnoteAreaRole, TextLineNode, TableNode, TableCellNode, TextBoxRole, GroupNode>;

enum class LayerRoleKind : uint8_t {
    Generic = 0, MasterPage, Header, Footer, Body, Column, FootnoteArea, TextLine, Table, TableCell, TextBox, Group,
};
inline LayerRoleKind layer_role_kind(const LayerRole& role) { return static_cast<LayerRoleKind>(role.index()); }

// The twelve drawable item kinds, in their fixed order.
using LayerItemPayload =
    std::variant<PageBackgroundNode, TextRunNode, FootnoteMarkerNode, LineNode, RectangleNode, EllipseNode,
                 PathNode, ImageNode, EquationNode, FormObjectNode, PlaceholderNode, RawSvgNode>;

struct LayerItem {
    LayerItemPayload payload;
    BoundingBox bbox;
};

struct LayerNode;

struct LayerGroup {
    LayerRole role;
    std::vector<LayerNode> children;
    uint8_t layer = 0;  // 1 for master-page, header and footer groups
    std::optional<uint32_t> id;
    BoundingBox bbox;
};

struct LayerClip {
    LayerGroup content;
    BoundingBox clip_rect;
    bool is_cell = false;
    std::optional<uint32_t> id;
    BoundingBox bbox;
};

struct LayerLeaves {
    std::vector<LayerItem> items;
    std::optional<uint32_t> id;
    BoundingBox bbox;
};

struct LayerNode {
    std::variant<LayerGroup, LayerClip, LayerLeaves> value;
};

struct PageLayers {
    LayerNode root;  // a Generic group
    double page_width = 0.0;
    double page_height = 0.0;
};

// One render node as a layer node; nothing for an invisible node.
std::optional<LayerNode> render_node_to_layer(const RenderNode& node);

// The whole page: the root's children converted, the page size beside them.
PageLayers render_tree_to_layers(const RenderTree& tree);

// A leaf item back as a render node of the same kind: the given id when there
// is one, else the counter's value (then incremented). No children, visible.
RenderNode layer_item_to_render_node(uint32_t& next_id, const LayerItem& item, std::optional<uint32_t> id);

}  // namespace drel::layout
