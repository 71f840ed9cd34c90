#pragma once
// A developer-facing text form of a render tree: one line per node, indented
// by depth, with id, kind, box and the payload fields that matter when
// checking geometry. Tests assert on it instead of on pixels.
//
//   #0 Page [0 0 793.7 1122.52] page=0
//     #1 PageBackground [0 0 793.7 1122.52] fill=#ffffff
//     #5 Body [..] clip=[..]
//       #6 Column [..] index=0
//         #7 TextLine [..] sec=0 para=2 h=16 base=12.8
//           #8 TextRun [..] base=12.8 "Hello"
//
// Numbers are written with at most two decimals, trailing zeros dropped.

#include <string>

#include "renderer/layout/render_tree.h"

namespace drel::layout {

// The line of one node (no indentation, no line end).
std::string dump_render_node_line(const RenderNode& node);

// The whole subtree, one line per node, children indented by two spaces.
std::string dump_render_node(const RenderNode& node);

// The tree from its root, followed by the recorded inline positions.
std::string dump_render_tree(const RenderTree& tree);

// A number as the dump writes it.
std::string dump_number(double v);

}  // namespace drel::layout
