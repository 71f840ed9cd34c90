#pragma once
// Paragraph line layout: a range of lines of one composed paragraph becomes
// TextLine nodes (with their runs) under a parent node.
//
// This is the first form: vertical metrics, margins and indents, alignment
// (left, right, centre), the head text and plain text runs. Justification,
// tabs, inline objects, field markers and control-code labels join later;
// the signature already carries what they need.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "model/bin_data.h"
#include "model/paragraph.h"
#include "renderer/composer.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"
#include "renderer/style_resolver.h"

namespace drel::layout {

struct ParagraphLayoutOptions {
    std::optional<uint64_t> section_index;
    uint64_t para_index = 0;       // wrapped -1-k for header, footer and note paragraphs
    CellPath cell_path;            // present inside table cells and text boxes
    bool last_para_of_cell = false;
    bool last_item_of_column = false;
    double first_line_extra_x = 0.0;
    bool filter_segment_width = false;  // keep only lines composed for this width
    int32_t expected_segment_width = 0;
    const model::HwpParagraph* source = nullptr;
};

// Lays out lines [start_line, end_line) from y inside `area` and returns the
// y below them (with the spacing after when the paragraph's last line was laid
// out). Lines that pass the area bottom stay in order below it; the body clip
// hides them.
double layout_paragraph(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                        const text::ComposedParagraph& composed, const text::ResolvedStyleSet& styles,
                        const BoundingBox& area, double y, size_t start_line, size_t end_line,
                        const ParagraphLayoutOptions& options, std::span<const model::BinDataContent> bin_data);

}  // namespace drel::layout
