#pragma once
// The body of one page: one Column node per column of the pagination result,
// its items laid out top to bottom with a cursor that is kept in step with the
// document's stored line positions and pushed below full-width objects.

#include <map>
#include <vector>

#include "renderer/layout/layout_context.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/page_parts.h"
#include "renderer/layout/render_tree.h"

namespace drel::layout {

struct PageGeometry {
    std::vector<BoundingBox> columns;
    double paper_width = 0.0;
    double paper_height = 0.0;
    BoundingBox body;
};

PageGeometry page_geometry(const text::PageAreas& areas);

// Returns the lowest point the columns' text reached.
double layout_column_items(LayoutEngine& engine, RenderTree& tree, RenderNode& body,
                         std::vector<PageLevelObject>& page_objects, const text::PageContent& page,
                         const SectionContext& ctx, const PageGeometry& geometry);

// Floors: paragraph index -> the y below a top-and-bottom object that text
// of that paragraph must start below. Page floors count objects at least 0.8
// of the body wide in the top third of the body (pages of two or more columns).
std::map<size_t, double> collect_page_floors(const LayoutEngine& engine, const text::PageContent& page,
                                             const SectionContext& ctx, const BoundingBox& body);

// Merges the paragraph border segments of a column into Rectangle nodes at the
// front of the column (drawn below the text), and empties the segment list.
void draw_paragraph_borders(LayoutEngine& engine, RenderTree& tree, RenderNode& column,
                            const text::ResolvedStyleSet& styles);

}  // namespace drel::layout
