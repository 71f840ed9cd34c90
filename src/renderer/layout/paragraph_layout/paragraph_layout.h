#pragma once
// Paragraph line layout: a range of lines of one composed paragraph becomes
// TextLine nodes under a parent node, each holding the line's runs with their
// shading, highlights, character borders, tab leaders and note marks, the
// inline objects standing in the line, the paragraph head on the first line,
// control-code labels and field markers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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
    // When above 0, the narrowest a line may be (px): an indent that would
    // leave a line narrower is not applied, and with lines_from_left_edge
    // (an area too narrow for the paragraph's margins) every line is set this
    // wide from the area's left edge.
    double min_line_width = 0.0;
    bool lines_from_left_edge = false;
    bool last_item_of_column = false;
    double first_line_extra_x = 0.0;    // text boxes: the width of objects they place themselves
    bool filter_segment_width = false;  // keep only lines composed for `expected_segment_width`
    int32_t expected_segment_width = 0;
    // Every line stands in its own stored segment (column_start and
    // segment_width from the area's left edge), as text set beside objects.
    bool follow_stored_segments = false;
    // Lines drel composed beside a square object of a paragraph before this
    // one: they stand in their segments too (see stored_line_box).
    bool composed_beside_earlier_object = false;
    // Body text keeps its spacing before at the top of a page or column, as
    // the authoring program stores it; elsewhere (cells, boxes) it is dropped there.
    bool keep_spacing_at_top = false;
    // Objects anchored to the paragraph that its text does not run over
    // (set top-and-bottom, or Square where the line is not set beside it):
    // a line that would overlap one starts below it.
    struct KeepClear {
        BoundingBox box;
        bool across = false;  // every line (top-and-bottom); else only lines set across the area
        size_t from_line = 0;  // lines before this one stay where they are
    };
    std::vector<KeepClear> keep_clear;
    const model::HwpParagraph* source = nullptr;  // controls, runs, ranges; null for text without source
    // A note's number set before the first line of the note's first
    // paragraph (when the paragraph holds no number of its own), at this
    // share of the size of the paragraph's first character.
    std::string note_number;
    double note_number_scale = 1.0;
    // The document's embedded items; absent: inline pictures and tables are not placed.
    std::optional<std::span<const model::BinDataContent>> bin_data;
};

// Lays out lines [start_line, end_line) from y inside `area` and returns the
// y below them (with the spacing after when the paragraph's last line was laid
// out). Lines that pass the area bottom stay in order below it; the body clip
// hides them.
double layout_paragraph(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                        const text::ComposedParagraph& composed, const text::ResolvedStyleSet& styles,
                        const BoundingBox& area, double y, size_t start_line, size_t end_line,
                        const ParagraphLayoutOptions& options);

// The label shown for a control when control codes are shown ("[표]"); empty
// for controls without one.
std::string control_code_label(const model::Control& control);

// The text of a note mark in the body: its number as the footnote (or
// endnote) shape of the page being laid out shows it.
std::string note_mark_text(const LayoutEngine& engine, uint16_t number, bool endnote = false);

}  // namespace drel::layout
