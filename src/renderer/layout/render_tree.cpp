/*
 * Creates the nodes of a page's render tree and answers simple queries about it. make_page_tree
 * sets up the root through make_node, which numbers nodes from a counter held in the tree, so ids
 * are unique only within one tree. The remaining functions keep no state.
 */
#include "renderer/layout/render_tree.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace drel::layout {

namespace {
// Indexed by the RenderNodeKind value, so the order must match the enum; a name left out would
// shift or blank later ones without a compile error.
constexpr std::array<std::string_view, kRenderNodeKindCount> kKindNames = {
    "Page",     "PageBackground", "MasterPage", "Header",   "Footer",     "Body",
    "Column",   "FootnoteArea",   "TextLine",   "TextRun",  "Table",      "TableCell",
    "Line",     "Rectangle",      "Ellipse",    "Path",     "Image",      "Group",
    "TextBox",  "Equation",       "FormObject", "FootnoteMarker", "Placeholder", "RawSvg",
};

void collect(const RenderNode& node, RenderNodeKind kind, std::vector<const RenderNode*>& out) {
    if (node.kind() == kind) out.push_back(&node);
    for (const auto& child : node.children) collect(child, kind, out);
}
}  // namespace

std::string_view render_node_kind_name(RenderNodeKind kind) {
    auto i = static_cast<size_t>(kind);
    return i < kKindNames.size() ? kKindNames[i] : std::string_view("?");
}

InlinePositionKey make_inline_position_key(uint64_t section_index, uint64_t para_index,
                                           uint64_t control_index, const CellPath& path) {
    InlinePositionKey key{section_index, para_index, control_index, {}};
    // An absent list and an empty one give the same key. Steps differing only in text_direction or
    // group_member also compare equal.
    if (path.entries) {
        key.cell_path.reserve(path.entries->size());
        for (const auto& e : *path.entries)
            key.cell_path.push_back({e.control_index, e.cell_index, e.para_index});
    }
    return key;
}

RenderNode RenderTree::make_node(RenderPayload payload, BoundingBox bbox) {
    RenderNode node;
    node.payload = std::move(payload);
    node.bbox = bbox;
    node.id = next_id++;
    return node;
}

RenderTree make_page_tree(double paper_width, double paper_height, uint32_t page_index) {
    RenderTree tree;
    tree.root = tree.make_node(PageNode{paper_width, paper_height, page_index},
                               BoundingBox{0.0, 0.0, paper_width, paper_height});
    return tree;
}

// The pointers refer into the tree itself; adding or moving children can leave them dangling.
std::vector<const RenderNode*> find_render_nodes(const RenderNode& root, RenderNodeKind kind) {
    std::vector<const RenderNode*> out;
    collect(root, kind, out);
    return out;
}

BoundingBox union_box(const BoundingBox& a, const BoundingBox& b) {
    // Written so that a NaN on either side keeps the current value.
    double x0 = a.x, y0 = a.y, x1 = a.x + a.width, y1 = a.y + a.height;
    // Boxes (0,0,10,10) and (5,-2,10,4) give (0,-2,15,12). A zero-sized box still counts and
    // stretches the union to its corner.
    if (b.x < x0) x0 = b.x;
    if (b.y < y0) y0 = b.y;
    if (b.x + b.width > x1) x1 = b.x + b.width;
    if (b.y + b.height > y1) y1 = b.y + b.height;
    return BoundingBox{x0, y0, x1 - x0, y1 - y0};
}

std::string color_to_hex(uint32_t bgr) {
    // Red is the low byte: 0x00FF8000 gives "#0080ff". The top byte is ignored.
    return fmt::format("#{:02x}{:02x}{:02x}", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

}  // namespace drel::layout
