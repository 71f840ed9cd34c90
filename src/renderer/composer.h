#pragma once
// The paragraph composer: a paragraph's text cut into lines along its stored
// line segments, each line cut into runs of one character shape and one
// font-language slot, with the controls that layout places beside the text.
// Nothing is measured and no line is broken here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <vector>

#include "model/paragraph.h"

namespace drel::model {
struct NoteShape;
}

namespace drel::text {

struct FootnoteRef;

struct ComposedRun {
    struct Overlap {
        uint8_t border_type = 0;
        uint8_t inner_char_size = 0;
        friend bool operator==(const Overlap&, const Overlap&) = default;
    };
    // Ruby text set over (or under) the run's text; the run's text is the
    // main text of a ruby control, not text of the paragraph.
    struct Ruby {
        std::string text;
        bool below = false;
        uint8_t alignment = 0;    // 0 left, 1 right, 2 centre
        uint32_t size_ratio = 0;  // percent of the main text's size; 0 for the usual half
        friend bool operator==(const Ruby&, const Ruby&) = default;
    };
    std::string text;                          // as in the paragraph (line feeds at a line end removed)
    std::optional<std::string> display_text;  // the text to draw when it differs
    size_t lang_slot = 0;
    uint32_t char_shape_id = 0;
    std::optional<Overlap> char_overlap;  // drawn as overlapped characters
    std::optional<Ruby> ruby;
    friend bool operator==(const ComposedRun&, const ComposedRun&) = default;
};

struct ComposedLine {
    std::vector<ComposedRun> runs;
    size_t char_start = 0;  // index of the line's first character
    int32_t line_height = 0;
    int32_t baseline_distance = 0;
    int32_t segment_width = 0;
    int32_t column_start = 0;
    int32_t line_spacing = 0;
    bool has_line_break = false;
    friend bool operator==(const ComposedLine&, const ComposedLine&) = default;
};

// kind: 0 table, 1 shape, picture or equation, 2 section or column definition.
struct ComposedControl {
    size_t control_index = 0;
    uint8_t kind = 0;
    friend bool operator==(const ComposedControl&, const ComposedControl&) = default;
};

// A control that takes width inside a line.
struct InlineControl {
    size_t position = 0;  // index of the character that follows the control
    int32_t width = 0;    // HWPUNIT
    size_t control_index = 0;
    friend bool operator==(const InlineControl&, const InlineControl&) = default;
};

struct FootnoteMarker {
    size_t position = 0;
    uint16_t number = 0;
    bool endnote = false;  // the mark of an endnote control
    friend bool operator==(const FootnoteMarker&, const FootnoteMarker&) = default;
};

struct ComposedParagraph {
    std::vector<ComposedLine> lines;
    std::vector<ComposedControl> control_kinds;
    std::vector<InlineControl> inline_controls;
    std::vector<FootnoteMarker> footnote_markers;
    std::vector<std::array<uint16_t, 7>> tab_ext;
    uint16_t para_shape_id = 0;
    std::optional<std::string> numbering_text;  // never set by the composer
    // The numbering `numbering_text` counts in (0: a bullet, or none): an
    // outline head that names no numbering takes its section's.
    uint16_t head_numbering_id = 0;
    // False where a stored line starts before the one above it (a damaged
    // file): the lines then take the places the composer gave them.
    bool stored_starts_in_order = true;
    friend bool operator==(const ComposedParagraph&, const ComposedParagraph&) = default;
};

ComposedParagraph compose_paragraph(const model::HwpParagraph& paragraph);
std::vector<ComposedParagraph> compose_paragraphs(const std::vector<model::HwpParagraph>& paragraphs);

// The runs of the characters [first, end) of a paragraph; `line_text` is
// their text.
std::vector<ComposedRun> build_line_runs(std::string_view line_text, size_t first, size_t end,
                                         const model::CharOffsets& char_offsets,
                                         std::span<const model::CharShapeRef> char_shapes);

// Splits runs where the font-language slot changes; punctuation, digits'
// neighbours and spaces never split a run.
std::vector<ComposedRun> split_runs_by_language(std::vector<ComposedRun> runs);

// The inline entry of a control that takes width in a line, if it does.
std::optional<InlineControl> inline_object_width(const model::Control& control, size_t position,
                                                 const model::HwpParagraph& paragraph);

// A note number as shown: the number in the HWP number-format code
// `number_shape`, then the suffix (')' when the suffix is 0).
std::string format_auto_number_text(uint32_t number, uint8_t number_shape, std::optional<char32_t> suffix);

// A note number as a note shape shows it, in the body mark and before the
// note's text: prefix, the number in the shape's format, suffix (')' when the
// shape has none).
std::string note_number_text(uint32_t number, const model::NoteShape& shape);
// The mark a note shows in the body text: its number as `shape` numbers the
// notes, "n)" without a shape.
std::string note_mark_text(uint32_t number, const model::NoteShape* shape);

// The paragraphs of the footnote a reference names; empty when the path does
// not lead to a footnote.
const std::vector<model::HwpParagraph>& resolve_footnote_path(const FootnoteRef& ref,
                                                              std::span<const model::HwpParagraph> paragraphs);

// Writes page number `page` into the space placeholders that page-number
// auto-number controls left in the paragraph's text, in the composed runs,
// and the page count `total` into those of total-page auto numbers (left as
// they are when `total` is 0, not known). True when a placeholder was filled.
bool fill_page_number_placeholders(std::vector<ComposedLine>& lines, const model::HwpParagraph& paragraph,
                                   uint32_t page, uint32_t total = 0);

// Writes a note's number as shown into the placeholder of the paragraph's
// first auto-number control of the note's kind (`type`, Footnote or Endnote):
// the number a note's own text opens with. Returns false when the paragraph
// holds no such number, so nothing was written.
bool fill_note_number_placeholder(std::vector<ComposedLine>& lines, const model::HwpParagraph& paragraph,
                                  model::NumberType type, const std::string& number);

// Writes `text` into the placeholder that the auto-number control `number`
// (one of the paragraph's own controls) left in the paragraph's text. Returns
// false when the text holds no placeholder for it, so nothing was written.
bool fill_auto_number_placeholder(std::vector<ComposedLine>& lines, const model::HwpParagraph& paragraph,
                                  const model::AutoNumber& number, const std::string& text);

// Digits drawn with the private-use digit glyphs, as ASCII text.
std::optional<std::string> decode_pua_digit_sequence(std::u32string_view chars);

// Unicode White_Space.
bool is_white_space(char32_t c);

}  // namespace drel::text
