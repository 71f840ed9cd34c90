#pragma once
// Text beside a Square-wrapped table or picture: the host paragraph's first
// visible line in the area the stored line segments leave beside the object,
// then the paragraphs that pagination listed as flowing beside it.

#include <cstddef>

#include "renderer/layout/layout_context.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"

namespace drel::layout {

struct WrappedTextRequest {
    double column_top = 0.0;
    double column_height = 0.0;
    size_t host_para_index = 0;
    double object_top = 0.0;
    double object_end = 0.0;  // the y below the object
    double side_x = 0.0;      // column x + the host's first segment column_start
    double side_width = 0.0;  // the host's first segment_width
    BoundingBox column;       // the column the stored segments start from
    // Lines the stored layout sets below the object too (a paragraph that
    // runs on below it); the caller moves its cursor below them.
    bool lines_below = false;
    // The object's item is the last of its column: the last line drawn
    // beside or below it ends the column, without the spacing below it.
    bool last_item = false;
    // 0 for an object that starts on this page; for a table continued from an
    // earlier page, the height of the rows above the first row shown here.
    double extra_offset = 0.0;
};

// Appends the lines to `parent` (the Column node) and returns the y below the
// lowest of them (the object's end when none is lower); the column cursor is
// not moved.
double layout_wrapped_text(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const SectionContext& ctx,
                         const WrappedTextRequest& request);

}  // namespace drel::layout
