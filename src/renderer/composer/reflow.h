#pragma once
// Line-segment reflow: breaks a paragraph's text into lines for a text width
// and writes fresh line segments, and restacks the segments of following
// paragraphs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/control_common.h"
#include "model/paragraph.h"

namespace drel::model {
struct NoteShape;
struct HwpCell;
struct HwpTable;
}

namespace drel::text {

struct ResolvedStyleSet;

// How the section numbers its footnotes and endnotes, which sets the text
// of their marks in the body; none gives "n)".
struct NoteMarkShapes {
    const model::NoteShape* footnote = nullptr;
    const model::NoteShape* endnote = nullptr;
};

// One unit of line filling.
struct LineToken {
    enum class Kind : uint8_t { Text, Space, Tab, LineBreak, InlineBox };
    Kind kind = Kind::Text;
    size_t start = 0;  // Text: first character; other kinds: the character index
    size_t end = 0;    // Text: one past the last character
    double width = 0;  // px
    double font_size = 0;
    std::vector<double> char_widths;  // Text only
    // InlineBox: the object's place in the paragraph's code units, which
    // tells objects standing before the same character apart.
    std::optional<uint32_t> code_unit;
    // InlineBox: an object set outside the text line; no text shares its line.
    bool own_line = false;
    // InlineBox: a note's mark standing after a space, before what follows.
    bool note_mark = false;
};

// The narrowest line a cell paragraph gets, HWPUNIT: however narrow the
// cell, its lines are set at least this wide from the cell's content edge.
inline constexpr int32_t kMinCellLineWidth = 1440;

// The length of a list's lines, HWPUNIT: its width less the side margins,
// or, for vertical writing (a text box or cell whose text direction is not
// 0), which runs its lines down the list, its height less the top and bottom
// margins (margins left, right, top, bottom).
int64_t list_line_length(int64_t width, int64_t height, const model::Margins16& margins, bool vertical);

// The length of a cell's lines, HWPUNIT: list_line_length of its stored
// width and height less the padding that applies to it (its own margins or
// the table's). Every road that sets a cell's text, composing, drawing and
// saving, takes this one length: a cell whose stored width is narrower than
// the columns it spans keeps its text at its stored width.
int64_t cell_line_length(const model::HwpCell& cell, const model::HwpTable& table);

// Lines composed for vertical writing: the characters of a column stand
// centred across it, on a baseline half the line's height in.
void set_vertical_baselines(model::HwpParagraph& paragraph);

// Recomputes the paragraph's line segments for a text width of `width` px at
// `dpi`; sets line_segs_reflowed. An outline paragraph naming no numbering
// of its own keeps room for its head from `outline_numbering_id`, its
// section's. A note's mark takes its room after the text it follows, as
// drawn; `notes` says how the section shows the marks.
void reflow_paragraph(model::HwpParagraph& paragraph, double width, const ResolvedStyleSet& styles, double dpi,
                      uint16_t outline_numbering_id = 0, const NoteMarkShapes& notes = {});

// As reflow_paragraph, lines `narrow_from` to `narrow_lines` (exclusive)
// `width` px wide, the ones before and after them `wide_width` px (lines
// beside an object, above and below it).
void reflow_paragraph_beside(model::HwpParagraph& paragraph, double width, size_t narrow_lines, double wide_width,
                             const ResolvedStyleSet& styles, double dpi, size_t narrow_from = 0,
                             uint16_t outline_numbering_id = 0, const NoteMarkShapes& notes = {});

// As reflow_paragraph, line n `widths[n]` px wide, the lines after the
// last width the last one's (lines that stand in pieces of several columns).
void reflow_paragraph_in_widths(model::HwpParagraph& paragraph, const std::vector<double>& widths,
                                const ResolvedStyleSet& styles, double dpi, uint16_t outline_numbering_id = 0,
                                const NoteMarkShapes& notes = {});

// Moves the segments of paragraphs [from, count) so that each starts where the
// previous one ends.
void restack_line_segs(std::vector<model::HwpParagraph>& paragraphs, size_t count, size_t from);

// As above, with the paragraphs' spacing between them, as documents store
// their lines: each paragraph starts the previous one's spacing after and its
// own spacing before (from `styles` at `dpi`) below the previous one's end.
// The first paragraph moved keeps its place when `from` is 0.
void restack_line_segs(std::vector<model::HwpParagraph>& paragraphs, size_t count, size_t from,
                       const ResolvedStyleSet& styles, double dpi);

// Widths of the characters of a word that starts at character `first`; the
// starting slot is the running font-language slot before the word.
std::vector<double> measure_word_chars(std::string_view word, size_t first, const model::CharOffsets& char_offsets,
                                       std::span<const model::CharShapeRef> char_shapes,
                                       const ResolvedStyleSet& styles, uint8_t start_slot);

// The InlineBox token of a control that takes width in a line set
// `available` HWPUNIT wide: a treat-as-char object or a ruby.
std::optional<LineToken> measure_inline_control(const model::HwpParagraph& paragraph,
                                                const std::vector<size_t>& char_indices,
                                                const std::optional<std::vector<uint32_t>>& code_unit_positions,
                                                const ResolvedStyleSet& styles, double dpi, size_t index,
                                                int32_t available);

// UTF-16 position of every control's 8-unit slot; nothing when the text is not
// empty but the paragraph has no character offsets.
std::optional<std::vector<uint32_t>> control_code_unit_positions(const model::HwpParagraph& paragraph);

}  // namespace drel::text
