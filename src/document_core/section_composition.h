#pragma once
// Gives every paragraph line segments that fit the width it is laid out at:
// stored segments that carry heights are kept, missing or flat ones are
// computed again; lines holding in-line tables and equations are raised, and
// the vertical positions of stored layouts without heights are repaired.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace drel::model {
struct Caption;
struct DrawText;
struct HwpCell;
struct HwpDocument;
struct HwpTable;
struct HwpParagraph;
struct Section;
struct ShapeObject;
}  // namespace drel::model

namespace drel::text {
struct NoteMarkShapes;
struct PaginationResult;
struct ResolvedStyleSet;
}

namespace drel::core {

struct DocumentCore;

// How the section shows the marks of its notes: every road that composes
// its lines gives them the room these shapes give the marks.
text::NoteMarkShapes note_marks_of(const model::Section& section);
// The same for section `section` of the document; none past its sections.
text::NoteMarkShapes note_marks_of(const model::HwpDocument& document, size_t section);

// Composes every paragraph of every section (body and master pages).
void compose_sections(std::vector<model::Section>& sections, const text::ResolvedStyleSet& styles, double dpi);
// The same for one section whose stored lines are taken as they are.
void compose_section_lines(model::Section& section, const text::ResolvedStyleSet& styles, double dpi);

// The paragraphs of text put into the section's lists (body, cells,
// captions, text boxes, notes, headers and footers, at any depth) without
// lines, or still holding the one segment a new paragraph starts with, get
// their lines composed and placed as a load composes a file storing none
// for them.
// Whether any did.
bool compose_lines_of_new_paragraphs(model::Section& section, const text::ResolvedStyleSet& styles, double dpi);

// One paragraph list at a width in px, with the lists inside its controls.
void compose_paragraph_list(std::vector<model::HwpParagraph>& paragraphs, double width,
                            const text::ResolvedStyleSet& styles, double dpi);

// The text box, caption and group members of a drawing object.
void compose_shape_text(model::ShapeObject& shape, double width, const text::ResolvedStyleSet& styles, double dpi);

// The widths the lists inside objects are composed at, in px: a cell's
// lines (its width, or height when written vertically, less its own
// padding, or the table's when it has none of its own), a caption's beside
// an object `object_px` wide, a text box's (its width, or height when
// written vertically, less its margins).
double cell_line_length(const model::HwpCell& cell, const model::HwpTable& table, double dpi);
double caption_line_length(const model::Caption& caption, double object_px, double dpi);
double text_box_line_length(const model::ShapeObject& shape, const model::DrawText& box, double dpi);

// Paragraph `index` of a list `width` px wide composed again, as the load
// composes a paragraph that has no lines, and placed in its list as the
// load places it: below the paragraph before it, and the paragraphs after
// it moved along up to a restart of the list (its next column). Lines at
// least `min_line` px long (a cell's); `vertical` for a list written
// vertically; its notes' marks as `notes`, the shapes of the section holding
// the list, give them. With `restack_all` every paragraph of the list
// follows the one before it, as the load stacks a list whose lines it
// composed.
void compose_edited_paragraph(std::vector<model::HwpParagraph>& list, size_t index, double width, double min_line,
                              bool vertical, const text::ResolvedStyleSet& styles, double dpi,
                              uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                              bool restack_all = false);

// The lines of each chain of linked text boxes among the paragraphs'
// objects run from box to box as the load sets them: a chain whose first
// box holds lines composed here and whose parts do not restart yet starts
// each box's part at that box's top.
void restart_linked_text_boxes(std::vector<model::HwpParagraph>& paragraphs, const text::ResolvedStyleSet& styles,
                               double dpi);

// Composes the lines of a paragraph again in the columns the pages set it
// in: lines [0, first_lines) `first_width` px wide (the column it starts
// in), the ones after them `rest_width` px (the column it goes on in). The
// first line keeps its place. Notes' marks take the room the section's
// note shapes `notes` give them.
// With `later`, the lines from later[k].first on go on in a further column,
// later[k].second px wide (a paragraph running over three columns or more).
void compose_lines_in_columns(model::HwpParagraph& paragraph, double first_width, size_t first_lines,
                              double rest_width, const text::ResolvedStyleSet& styles, double dpi,
                              uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                              const std::vector<std::pair<size_t, double>>& later = {});

// Raises the line that holds a treat-as-char table to the table's height.
void fit_lines_to_inline_tables(model::HwpParagraph& paragraph);

// Paragraphs [first, first + count) of a list, their lines just composed,
// placed as the load places lines it composed: each below the one before it
// (below the foot of the objects a line of nothing but block objects sets
// between lines), and the paragraphs after them moved along up to a stored
// restart.
void place_composed_lines(std::vector<model::HwpParagraph>& paragraphs, size_t first, size_t count,
                          const text::ResolvedStyleSet& styles, double dpi);

// Lines just broken for a body paragraph, set as a load composes them: a
// line holding a table or equation set as a character as tall as it, the
// one line of a paragraph holding nothing but objects set between lines as
// wide as nothing (it stands under them).
void finish_composed_lines(model::HwpParagraph& paragraph);

// The lines just composed for a body paragraph set clear of the pictures and
// drawing objects it sets top and bottom from its top in its column, as the
// load stacks them: the first line that would run across an object's band
// (outer margins and caption with it) goes below the band's foot, and the
// lines after it follow.
void set_lines_below_top_bottom_objects(model::HwpParagraph& paragraph, const text::ResolvedStyleSet& styles,
                                        double dpi);
// How far below the paragraph's top that puts its first line (HWPUNIT; 0
// without such objects), whoever set its lines.
int64_t first_line_below_top_bottom_objects(const model::HwpParagraph& paragraph,
                                            const text::ResolvedStyleSet& styles, double dpi);

// Raises the line that holds a treat-as-char equation to its height.
void fit_lines_to_inline_equations(model::HwpParagraph& paragraph);

// Embedded fonts, styles at 96 dpi and composition for a document built in
// memory; touches no document core.
void recompose_document(model::HwpDocument& document);

// The sections whose lines drel composed, every one (the file stored none),
// as they are to be written: their lines start again from the top where
// the pages drel laid them out on begin a page or column, as documents
// store them. Sections holding stored lines are left as they are.
// Lines that `core` (the document's source, paginated) draws are stored
// where they are drawn in their column.
void restart_composed_sections(model::HwpDocument& document, const DocumentCore& core);

// Whether a section holding the file's lines holds lines drel composed too
// (paragraphs edited, or that the file stored no lines for).
bool holds_drel_lines_among_stored(const model::HwpDocument& document);

// In the sections holding the file's lines, the lines drel composed that
// the pages of `core` (the document's source, paginated) carry on at the
// top of a column or page start again there, as documents store them: from
// where they are drawn in that column. In several columns beside objects
// set from the page or the paper, all of drel's lines stand where they are
// drawn (a paragraph holding an object keeps the place of its first piece).
void restart_drel_lines_at_column_tops(model::HwpDocument& document, const DocumentCore& core);

// The tables set between lines in those sections whose cells hold lines drel
// composed take the size `core` draws them at where that passes the stored
// one (the table as tall as its rows, each cell as the rows it spans); the
// other tables keep theirs. Each save calls it before restart_composed_sections
// (the HWP 5 export before it fixes the tables' stored headers).
void size_composed_tables_as_drawn(model::HwpDocument& document, const DocumentCore& core);

// Where the page that a square object's paragraph starts on ends, for the
// objects that reach past it on the section's stack of lines (not yet cut
// into pages): the stacked position of the first line after the paragraph's
// first that starts a page or column of `pages`, by the index of the
// paragraph holding the object. The object reaches down as far as it is
// drawn (`styles` and `dpi` measure a table's rows and a caption).
std::map<size_t, int64_t> square_object_page_ends(const std::vector<model::HwpParagraph>& paragraphs,
                                                  const text::PaginationResult& pages,
                                                  const text::ResolvedStyleSet& styles, double dpi);

// A document built without any stored lines (a conversion's result) as it
// is to be written: every paragraph composed, and each paragraph list's
// lines stacked from the list's top, so that the lines a reader finds are
// the ones drel sets.
void compose_built_document(model::HwpDocument& document);

}  // namespace drel::core
