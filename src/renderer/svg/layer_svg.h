#pragma once
// Drawing of the layered page form ("layer-svg" render path): the form is
// turned back into render nodes and drawn by the ordinary node walk.

#include <cstdint>
#include <vector>

#include "renderer/layout/page_layers.h"
#include "renderer/svg/svg_renderer.h"

namespace drel::render {

struct LayerSvgWriter {
    SvgRenderer renderer;
    uint32_t next_node_id = 1000000;  // ids of nodes that carry no fixed id
};

// Render nodes for one node of the layered form: a structural group gives one
// container node, a clip gives a clipping Body or TableCell that absorbs its
// content group, leaves give one node per item. Groups without a kind of
// their own contribute their children in place (a drawable with children is
// rebuilt as that drawable holding them).
std::vector<layout::RenderNode> layer_node_to_render_nodes(uint32_t& next_id, const layout::LayerNode& node);

// Draws a layered page as one SVG document into writer.renderer.output.
void render_layers_svg(LayerSvgWriter& writer, const layout::PageLayers& layers);

}  // namespace drel::render
