#pragma once
// A one-line paragraph whose treat-as-char tables sit beside its text: text
// pieces and tables side by side on a common baseline, each table standing
// on it; text that does not fit wraps onto further lines.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "renderer/layout/layout_context.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"

namespace drel::layout {

struct InlineTableLineRequest {
    size_t para_index = 0;
    BoundingBox column;
    double cursor = 0.0;
    bool last_item = false;  // the paragraph is the column's last item
    uint16_t outline_numbering_id = 0;
    // The paragraph index the drawn runs carry when it is not para_index:
    // header and footer paragraphs keep apart from the body's.
    std::optional<uint64_t> run_para_index;
};

// Lays the paragraph into `column` (runs and tables as its direct children)
// and returns the new cursor.
double layout_inline_table_line(LayoutEngine& engine, RenderTree& tree, RenderNode& column, const SectionContext& ctx,
                                const InlineTableLineRequest& request);

}  // namespace drel::layout
