#pragma once
// The footnotes of a page at the bottom of its body, below a short separator.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/control.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"

namespace drel::layout {

// The rule a note shape draws above its notes (its thickness is
// text::note_separator_thickness): the line centred on y from x, its length
// the shape's share of `width`.
RenderNode note_separator_line(RenderTree& tree, const model::NoteShape& shape, double x, double y, double width);

// The paragraphs of the note a reference names; empty when it leads nowhere.
std::span<const model::HwpParagraph> footnote_paragraphs(const text::FootnoteRef& ref,
                                                         std::span<const model::HwpParagraph> section_paragraphs);

// The number a footnote shows before the text of its first paragraph, on
// that paragraph's first line: its text (`number`, as the section's note
// shape writes the note's number), the style it is drawn in, its width, and
// whether it stands for the paragraph's own number control (a space and
// that control opening the text: the number at full size and the space left
// out, else at 0.9 of the size, never under 8 px). `room` is what it takes
// from the line's text, which the line breaking keeps free for it.
struct FootnoteNumberRun {
    std::string text;
    text::TextStyle style;
    bool own_number = false;
    double width = 0.0;
    double room = 0.0;
};
FootnoteNumberRun footnote_number_run(const model::HwpParagraph& first, std::string number,
                                      const text::ResolvedStyleSet& styles);

// The tables set as characters that a note paragraph's lines do not hold
// as characters (one alone in its line, or several too wide to share it):
// each stands in the line that holds it, on that line's baseline, as a body
// line sets one; the line keeps its height. `lines` are the boxes of the
// lines laid out for the paragraph from `first_line` on; the tables go under
// `parent`, named by `section_index` and `para_index` as the lines' runs are.
struct NoteLineBox {
    double top = 0.0;
    double baseline = 0.0;  // from the top
};
// A number set before the paragraph's first line (`number_width` px) comes
// before the tables there.
void layout_note_line_tables(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpParagraph& p,
                             const text::ComposedParagraph& cp, const SectionContext& ctx, const BoundingBox& area,
                             size_t first_line, std::span<const NoteLineBox> lines, uint64_t section_index,
                             uint64_t para_index, double number_width = 0.0);

// The tables and pictures a note paragraph sets between lines (those
// text::note_block_objects_height counts), one below the other from y, each
// in the room counted for it, under `parent`.
void layout_note_block_objects(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpParagraph& p,
                               const SectionContext& ctx, const BoundingBox& area, double y, size_t note,
                               uint64_t para_index);

// The drawing objects of a note paragraph that take no room between its
// lines, under `parent`: those set as characters where paragraph layout put
// them in the lines drawn on this page, the others (in front of or behind
// the text) placed from the paragraph's top `top` against the note's area,
// where the paragraph's top is drawn here (`top` set).
void layout_note_shapes(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpParagraph& p,
                        const SectionContext& ctx, const BoundingBox& area, std::optional<double> top, size_t note,
                        uint64_t para_index);

// A note whose text holds no number of its own shows the number it is given
// a little smaller.
inline constexpr double kAddedNumberScale = 0.9;

// The width of a number paragraph layout sets before a note's first line
// (ParagraphLayoutOptions::note_number at `scale`).
double added_note_number_width(const model::HwpParagraph& first, const std::string& number,
                               const text::ResolvedStyleSet& styles, double scale);

// The boxes of the TextLine nodes among `nodes` from index `from` on.
std::vector<NoteLineBox> note_line_boxes(const std::vector<RenderNode>& nodes, size_t from);

// `first_note` is the page's index of the first of `refs` (the notes of one
// column are drawn apart from those of the others).
RenderNode layout_footnote_area(LayoutEngine& engine, RenderTree& tree, const std::vector<text::FootnoteRef>& refs,
                                const SectionContext& ctx, const BoundingBox& body_area,
                                const BoundingBox& footnote_area, const model::NoteShape& shape,
                                size_t first_note = 0);

// The note areas of a page: one across the body, or, when the page says
// which column each note's reference stands in, one below each such column.
std::vector<RenderNode> layout_page_footnotes(LayoutEngine& engine, RenderTree& tree, const text::PageContent& page,
                                              const SectionContext& ctx, const BoundingBox& body_area,
                                              const model::NoteShape& shape);

}  // namespace drel::layout
