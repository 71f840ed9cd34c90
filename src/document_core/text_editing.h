#pragma once
// Text editing in the paragraph lists that controls hold (table cells, table
// and picture captions, text boxes of drawing objects) and the re-layout such
// an edit needs: new line segments for the edited paragraph, the table grown
// to its content, the holding body paragraph laid out again and the section's
// paragraphs restacked.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document_core/error.h"
#include "renderer/pagination/column_areas.h"

namespace drel::model {
struct HwpParagraph;
struct HwpTable;
struct Section;
}  // namespace drel::model
namespace drel::text {
struct NoteMarkShapes;
struct ResolvedStyleSet;
}

namespace drel::core {

struct DocumentCore;

// The cell index that names a table's caption.
inline constexpr size_t kCaptionCellIndex = 0xFFFE;

// A paragraph inside a control of a body paragraph. For a table the cell
// index names the cell (kCaptionCellIndex: the caption); for a drawing
// object it must be 0 (the text box); a picture ignores it (its caption).
struct SubParagraphAddress {
    size_t section = 0;
    size_t paragraph = 0;
    size_t control = 0;
    size_t cell = 0;
    size_t cell_paragraph = 0;
};

// One step of a nested path: (table control, cell, cell paragraph), or with
// `text_box` (drawing object control, 0, text box paragraph).
struct CellPathStep {
    size_t control = 0;
    size_t cell = 0;
    size_t cell_paragraph = 0;
    bool text_box = false;
};

// Inserts UTF-8 `text` before character `char_offset` of the addressed
// paragraph and lays it out again. {"ok":true,"charOffset":N}, N = offset +
// the number of characters inserted.
std::expected<std::string, DocumentCoreError> insert_text_in_cell(DocumentCore& core, const SubParagraphAddress& at,
                                                                  size_t char_offset, std::string_view text);

// The addressed paragraph, or the message of the first part that does not
// resolve.
std::expected<model::HwpParagraph*, std::string> resolve_sub_paragraph(DocumentCore& core,
                                                                       const SubParagraphAddress& at);
// The same lookup without messages; also null for a text box addressed with
// a cell index other than 0.
model::HwpParagraph* find_sub_paragraph(DocumentCore& core, const SubParagraphAddress& at);

// The paragraph the last step of `path` reaches from body paragraph
// (section, paragraph); every step's control must be a table, or a drawing
// object with a text box for a text box step.
std::expected<model::HwpParagraph*, std::string> walk_cell_path(std::vector<model::Section>& sections, size_t section,
                                                                size_t paragraph,
                                                                const std::vector<CellPathStep>& path);

// The column areas in effect at body paragraph (section, paragraph) (the
// last column definition at or before it) and the index of the column
// pagination last put it in (0 when that is not known or out of range).
struct BodyParagraphColumn {
    text::PageAreas areas;
    size_t column = 0;
};
BodyParagraphColumn body_paragraph_column(const DocumentCore& core, size_t section, size_t paragraph);

// New line segments for body paragraph (section, paragraph) at the width of
// the column pagination last put it in.
void reflow_body_paragraph(DocumentCore& core, size_t section, size_t paragraph);
// Body paragraphs [at, at + count) of the section were just put in (a
// paragraph split, a table's paragraphs) or are about to be taken out (a
// merge, a deletion): what the core keeps per body paragraph follows them,
// so the next pagination sets the section's lines in their columns as a
// fresh load would. A paragraph put in is kept across as the lines it holds
// now, stacked after the one before it; the ones after it move down by it
// (or, taken out, up by what it took). Call reflow_body_paragraph for the
// paragraphs whose text changed afterwards.
void body_paragraphs_inserted(DocumentCore& core, size_t section, size_t at, size_t count);
void body_paragraphs_removed(DocumentCore& core, size_t section, size_t at, size_t count);
// In a section whose lines drel composed, the body paragraphs after the
// square object of body paragraph (section, paragraph), or of the one before
// it that it runs beside, are set beside the object again as the load sets
// them, kept to the page and column the pages put the object on; the lines
// after it that ran beside an object set down from the page, which stays
// where it stands, are set clear of it again (the pages cut once more).
void set_lines_beside_square_objects_again(DocumentCore& core, size_t section, size_t paragraph);
// New line segments for the addressed paragraph (restacking its list for a
// cell or table caption), then refresh_table_after_edit; a caption's object
// has its holding paragraph laid out again (its extent changes with it).
void reflow_sub_paragraph(DocumentCore& core, const SubParagraphAddress& at);
// New line segments for the paragraph at the end of a nested path (a cell's
// or a text box's, through any mix of cells and text boxes), every table on
// the path measured again, then the outermost table refreshed. An error
// message when the path does not resolve.
std::optional<std::string> reflow_nested_cell_paragraph(DocumentCore& core, size_t section, size_t paragraph,
                                                        const std::vector<CellPathStep>& path);
// When control (section, paragraph, control) is a table that had to grow to
// its content: the holding paragraph is laid out again and the section's
// paragraphs from it on are restacked.
void refresh_table_after_edit(DocumentCore& core, size_t section, size_t paragraph, size_t control);
// Lays out again the cell paragraphs from the first one holding a nested
// table that changed, and grows a table that flows as a character to its
// measured height. Whether the table changed. Tables below depth 9 are left.
// Outline paragraphs keep the room of their heads from
// `outline_numbering_id`, the numbering of the section holding the table,
// and notes' marks as `notes`, its note shapes, give them.
bool fit_table_to_content(model::HwpTable& table, const text::ResolvedStyleSet& styles, double dpi,
                          uint16_t outline_numbering_id, size_t depth, const text::NoteMarkShapes& notes);

}  // namespace drel::core
