#pragma once
// Lines drel composes for a paragraph of a loaded document (an edited
// paragraph, or one whose file stored no lines) beside the picture, drawing
// object or table the paragraph sets square against itself: they run in the
// pieces of the column left and right of the object its text-flow side
// gives them (both, one side, or the wider), as the stored lines of such a
// paragraph do, instead of going below it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace drel::model {
struct CommonObjAttr;
struct HwpParagraph;
struct Section;
struct Control;
}  // namespace drel::model

#include "renderer/pagination/column_areas.h"

namespace drel::text {
struct ResolvedStyleSet;
struct PaginationResult;
struct NoteMarkShapes;
}  // namespace drel::text

namespace drel::core {

// The placement of a control that text flows beside: a picture, drawing
// object or table that does not stand as a character, is set square against
// its paragraph and has a size; null for any other control.
const model::CommonObjAttr* square_set_object(const model::Control& c);

// The placement of a picture, drawing object or table set square or top and
// bottom from its paragraph's top and across the page or the paper, that
// may reach into the columns around its paragraph's; null for any other.
const model::CommonObjAttr* page_set_object(const model::Control& c);
// Whether one of the paragraph's controls is such an object.
bool holds_page_set_object_control(const model::HwpParagraph& p);
// How far below its place on the stack the lines of paragraph `p` are drawn
// when it stands in column `column` of `areas` (HWPUNIT): by the band of
// such an object it holds that leaves its first line no room there (set top
// and bottom, or set square with no piece of the column beside it and the
// line set across the column; a line set in a narrower piece was laid out
// beside the object and is drawn at its place). 0 when none does.
int64_t drop_below_own_object(const model::HwpParagraph& p, const text::PageAreas& areas, size_t column,
                              const text::ResolvedStyleSet& styles, double dpi);

// The placement of a picture, drawing object or table set square or top and
// bottom down from the top of the page or the paper, not from its
// paragraph; null for any other.
const model::CommonObjAttr* down_set_object(const model::Control& c);

// Whether one of the paragraphs sets an object the lines of the section
// keep clear of: square_set_object, page_set_object or down_set_object.
bool sets_objects_lines_keep_clear_of(const std::vector<model::HwpParagraph>& paragraphs);

// The object's outer margin on `side` (left, right, top, bottom), HWPUNIT:
// a table's own outer margins, else the placement's, with how far a turned
// drawing object's drawing stands out of its box on that side.
int64_t object_margin(const model::Control& c, const model::CommonObjAttr& cm, size_t side);

// The wider of the pieces of column `col` (px) left and right of the square
// object `cm` of control `c` that text runs in (free_pieces_beside), its
// outer margins included, in HWPUNIT from the column's left edge: {from,
// to}. None when the object stands beside the column or no piece holds a
// few letters.
std::optional<std::pair<int64_t, int64_t>> free_piece_beside(const model::Control& c, const model::CommonObjAttr& cm,
                                                             const text::PageAreas& areas, const text::Rect& col,
                                                             double dpi);

// The pieces of column `col` left and right of the square object that text
// runs in by the object's text-flow side, left to right, in HWPUNIT from the
// column's left edge: each that holds a few letters for text on both sides,
// the one named for text on one side only (the wider when that one holds
// none), the wider for text on the largest side only. Empty as
// free_piece_beside is none.
std::vector<std::pair<int64_t, int64_t>> free_pieces_beside(const model::Control& c, const model::CommonObjAttr& cm,
                                                            const text::PageAreas& areas, const text::Rect& col,
                                                            double dpi);

// The band a square object of a paragraph whose first line stands at `y0`
// keeps clear, HWPUNIT on the section's stack: {top, bottom}, its outer
// margins and a caption above or below it included.
std::pair<int64_t, int64_t> object_band(const model::Control& c, const model::CommonObjAttr& cm, int64_t y0,
                                        const text::ResolvedStyleSet& styles, double dpi);

// Sets the stacked lines of `q` beside a square object in the piece {from,
// to} of a column `col_w` wide (HWPUNIT, from the column's left edge): the
// lines that stand in the object's band [top, bottom) run in the piece, the
// ones above and below it across the column. False, the lines left alone,
// when the piece leaves the paragraph's margins no width. `beside_lines`,
// when given, receives the lines [first, end) set in the piece (both the
// number of lines when the paragraph stands wholly above the object). An
// outline paragraph naming no numbering of its own keeps room for its head
// from `outline_numbering_id`, its section's; notes' marks take the room
// the section's note shapes `notes` give them.
bool set_lines_in_piece(model::HwpParagraph& q, std::pair<int64_t, int64_t> piece, int64_t col_w, int64_t top,
                        int64_t bottom, const text::ResolvedStyleSet& styles, double dpi, uint16_t outline_numbering_id,
                        const text::NoteMarkShapes& notes,
                        std::pair<size_t, size_t>* beside_lines = nullptr);

// As set_lines_in_piece in each of `pieces` (free_pieces_beside): with two
// pieces, each row of lines in the band runs in the left piece and goes on
// in the right one at the same height, one line segment a piece; the row
// after it stands below the taller of the two. Text ending in a row's left
// piece ends the row with a segment in the right one that holds no text
// (it starts at the paragraph's count of text units). False when there is
// no piece.
bool set_lines_in_pieces(model::HwpParagraph& q, const std::vector<std::pair<int64_t, int64_t>>& pieces,
                         int64_t col_w, int64_t top, int64_t bottom, const text::ResolvedStyleSet& styles,
                         double dpi, uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                         std::pair<size_t, size_t>* beside_lines = nullptr);

// Whether a paragraph after a square object's own may run beside it: one
// that starts no new page or column and holds no object of its own. The
// section's first paragraph, marked as starting the section (as files
// read back mark it), starts nothing on the page its section begins on.
bool runs_beside_square_object(const model::HwpParagraph& q);

// Whether drel composed the lines of the section's paragraphs (none of them
// keeps lines of the file) and there are lines.
bool lines_composed_here(const std::vector<model::HwpParagraph>& paragraphs);

// Sets the composed lines of `p` (set in column `column` of `areas`, px)
// beside the first of its square objects that leaves a piece of the column
// wide enough for a few letters. Lines above the object's top and below its
// foot keep the column's width; lines beside it take column_start and
// segment_width of their piece (from the column's left edge, HWPUNIT).
// Stored lines, and composed ones already set in a narrower piece, are left
// alone. True when the lines were set again. `outline_numbering_id` is the
// section's, for the heads of outline paragraphs, and `notes` its note
// shapes, for the marks of its notes.
// With `page_end` (HWPUNIT on the section's stack), the object stands on a
// page that ends there: no line from there on runs beside it.
bool set_composed_lines_beside_square_objects(model::HwpParagraph& p, const text::PageAreas& areas,
                                              const text::Rect& column, const text::ResolvedStyleSet& styles,
                                              double dpi, uint16_t outline_numbering_id,
                                              const text::NoteMarkShapes& notes,
                                              std::optional<int64_t> page_end = std::nullopt);

// The same for every composed body paragraph of the section (in its first
// column) that holds such an object; the lines after a paragraph set again
// move with its end, up to where the section's lines start over on a new
// page. In a section whose lines drel composed, the paragraphs after the
// object's own that start beside the object run beside it too, up to its
// foot. `page_ends` gives, by the index of the paragraph holding the
// object, where the page that paragraph starts on ends on the stack
// (square_object_page_ends): the lines past it go on to the next page and
// run across the column there.
// `columns` gives, by the index of the paragraph holding the object, the
// column of the page the paragraph starts in when that is not the first
// column of the section's first zone (square_object_columns): the lines are
// set in that column's piece beside the object. An object set from the page
// or the paper that reaches into the other columns of its paragraph's zone
// on that page keeps their lines clear of it too: those that stand beside it
// run in the piece of their column it leaves free, as the ones of its own
// column do.
struct NeighbourColumn {
    text::Rect column;            // px
    size_t para = 0, line = 0;    // the first line the column holds
    bool before = false;          // filled before the paragraph's own column
    // How far that line stood below the first line of the paragraph's own
    // column on the stack the pages were cut from (HWPUNIT).
    int64_t offset = 0;
};
struct HostColumn {
    text::PageAreas areas;
    text::Rect column;
    // The first line the paragraph's own column holds, and the other columns
    // of its zone on the page.
    std::optional<std::pair<size_t, size_t>> first;
    std::vector<NeighbourColumn> others;
};
void set_section_lines_beside_square_objects(model::Section& section, const text::ResolvedStyleSet& styles,
                                             double dpi, const std::map<size_t, int64_t>& page_ends = {},
                                             const std::map<size_t, HostColumn>& columns = {});

// The composed lines of the section's headers and footers set beside the
// objects their paragraphs hold, as the body's are (each list standing in
// its own area of the page, its one column). The section's body call does
// this first.
void set_header_footer_lines_beside_square_objects(model::Section& section, const text::ResolvedStyleSet& styles,
                                                   double dpi);

// In a section of several columns that holds lines of the file, the
// composed lines of body paragraph `k` (an edited one, or one the file
// stores no lines for) that go on from the column it starts in into later
// columns of its page that an object set from the page or the paper of an
// earlier paragraph on the page reaches into: set in those columns, in the
// piece the object leaves in each beside it, below it where it leaves none,
// as lines composed over the columns are set; each paragraph in the column
// `pages` start it in. True when they were set.
bool set_composed_lines_over_reaching_object(std::vector<model::HwpParagraph>& paragraphs, size_t k,
                                             const text::PageAreas& areas, const text::ResolvedStyleSet& styles,
                                             double dpi, uint16_t outline_numbering_id,
                                             const text::NoteMarkShapes& notes, const text::PaginationResult& pages);

// A body line as drawn: its paragraph and line, and how far below the top
// of its column it stands (HWPUNIT); the lines of each column of a page's
// first zone, in the order drawn, by column.
struct DrawnBodyLine {
    size_t para = 0, line = 0;
    int64_t top = 0;
};
using DrawnColumns = std::vector<std::vector<DrawnBodyLine>>;

// In a section of several columns that holds lines of the file, the first
// paragraph of stored lines that the pages, once an edit moved the lines
// before it, put in the band of an object set from the page or the paper of
// an earlier paragraph on its page, in a column the object reaches into,
// where the file did not lay its lines out (or a paragraph composed here
// for another place whose lines run across the object there): composed
// where it stands and set beside the object (below it, where it leaves no
// room); the lines after it stand where the pages then put them. The moved
// lines of the file before it are first set where the pages put them
// (restack_moved_stored_lines), alone. Stored lines standing where stored
// stay. True when lines were set (the pages are to be cut again).
// `set_before` keeps, over the rounds of one edit, the bands each paragraph
// was set beside (by column from its start, each band from the column's
// top): a paragraph set beside a band it was set beside before swings
// between them (its lines move the object they run beside), and is set
// beside all of them at once, which keeps it clear of the object wherever
// that comes to stand.
using BandsSetBeside = std::map<size_t, std::vector<std::vector<std::pair<int64_t, int64_t>>>>;
bool set_stored_lines_moved_into_bands(std::vector<model::HwpParagraph>& paragraphs, const text::PageAreas& areas,
                                       const text::ResolvedStyleSet& styles, double dpi,
                                       uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                                       const std::vector<DrawnColumns>& pages, BandsSetBeside* set_before = nullptr);
// On the pages such an object stands on, and the page before each (an edit
// may have moved the object on from there, away from the lines of the file
// set for it), the lines of the file the pages put elsewhere than the file
// has them (the lines before them having moved) stand where the pages put
// them: their places follow, the lines stay as laid out (those of the
// paragraphs before `before`); a paragraph whose own object leaves its lines
// no room keeps its place above the object they are drawn below. True when
// any moved.
bool restack_moved_stored_lines(std::vector<model::HwpParagraph>& paragraphs, const text::PageAreas& areas,
                                const text::ResolvedStyleSet& styles, double dpi,
                                const std::vector<DrawnColumns>& pages, size_t before = SIZE_MAX);

// In a section that holds lines of the file, the composed lines of body
// paragraph `k` (an edited one) set beside the square object of an earlier
// paragraph on its page that it starts beside, in the pieces of the column
// the object leaves: as the load sets the paragraphs composed after such an
// object's. In a section of several columns `column_of` gives the column
// each paragraph stands in (the pages'): the object's paragraph, wholly in
// one column, and `k` starting in it below it, the lines beside the object
// take the pieces of that column its text flow gives, the others that
// column's width. True when they were set; false, the lines left alone, in
// a section whose lines drel composed, for lines already set in a narrower
// piece, or with no such object.
bool set_composed_lines_beside_earlier_object(std::vector<model::HwpParagraph>& paragraphs, size_t k,
                                              const text::PageAreas& areas, const text::ResolvedStyleSet& styles,
                                              double dpi, uint16_t outline_numbering_id,
                                              const text::NoteMarkShapes& notes,
                                              std::span<const uint16_t> column_of = {});

// The paragraph holding the square object that body paragraph `k` runs
// beside or holds itself: `k`, or the paragraph before it that the ones up
// to `k` run beside, when its lines were composed here.
std::optional<size_t> square_object_holder(const std::vector<model::HwpParagraph>& paragraphs, size_t k);
// The paragraphs after paragraph `i`, which holds a square object, set beside
// it again as the load sets them in a section whose lines drel composed
// (`page_ends` and `columns` as above).
void set_lines_after_square_object(std::vector<model::HwpParagraph>& paragraphs, size_t i,
                                   const text::PageAreas& areas, const text::ResolvedStyleSet& styles, double dpi,
                                   uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                                   const std::map<size_t, int64_t>& page_ends,
                                   const std::map<size_t, HostColumn>& columns);

// After an edit of body paragraph `edited` moved the composed lines after
// it, in a section holding an object set down from the page or the paper
// (which stays where it stands): the lines after it that stood beside such
// an object are set across their columns again (`areas`' first column), for
// the pages to be cut again. True when any were. The lines near an object
// set from its paragraph (within a page's worth of the stack) are left alone.
bool set_lines_across_after_edit(std::vector<model::HwpParagraph>& paragraphs, size_t edited,
                                 const text::PageAreas& areas, const text::ResolvedStyleSet& styles, double dpi,
                                 uint16_t outline_numbering_id, const text::NoteMarkShapes& notes);
// The composed body paragraphs after `edited` holding an object set from the
// page or the paper, in a section of columns, and the one before it (or
// `edited` itself) holding such an object that the edited one runs on after
// (square_object_holder): the lines of the columns it reaches into are set
// beside it again once the pages are cut again. In order.
std::vector<size_t> reaching_hosts_after(const std::vector<model::HwpParagraph>& paragraphs, size_t edited,
                                         const text::PageAreas& areas);
// Then, with the pages cut again, the lines keep clear of every such object
// in the columns `columns` (square_object_columns) gives their paragraphs.
void set_lines_clear_of_down_set_objects_again(std::vector<model::HwpParagraph>& paragraphs,
                                               const text::ResolvedStyleSet& styles, double dpi,
                                               uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                                               const std::map<size_t, HostColumn>& columns);

// The columns the paragraphs holding a square object start in, by paragraph
// index, for those that start in a column other than the first of the
// page's first zone, and for those whose object, set from the page or the
// paper, reaches into another column of their zone.
std::map<size_t, HostColumn> square_object_columns(const std::vector<model::HwpParagraph>& paragraphs,
                                                   const text::PaginationResult& pages);
// Whether two sets of such columns start their columns at the same lines
// and the same places on the stack.
bool same_object_columns(const std::map<size_t, HostColumn>& a, const std::map<size_t, HostColumn>& b);

// Moves the lines of the paragraphs after paragraph i by `delta` (HWPUNIT),
// up to where the lines start over on a new page or column (a paragraph
// that starts above the one before it, or a line above the one before it
// inside a paragraph) and, with `composed_only`, up to the first
// paragraph with stored lines. `from`: where paragraph i's lines started
// before they moved (where they start now by default).
void move_lines_after(std::vector<model::HwpParagraph>& paragraphs, size_t i, int64_t delta, bool composed_only,
                      std::optional<int64_t> from = std::nullopt);

// The composed paragraphs after paragraph i moved `delta` (HWPUNIT) down
// below the foot of an object they may not stand beside, as
// move_lines_after moves them; paragraph i's last line takes the room in its
// spacing, so that the pages, the layout and a file saved with these lines
// all set them there.
void move_lines_below_foot(std::vector<model::HwpParagraph>& paragraphs, size_t i, int64_t delta);

// Where the paragraph's last line ends (its position, height and spacing;
// 0 without lines).
int64_t lines_end_of(const model::HwpParagraph& p);

// The spacing before (or with `after`, after) a paragraph, HWPUNIT; 0 for a
// negative one.
int64_t paragraph_spacing(const model::HwpParagraph& p, const text::ResolvedStyleSet& styles, double dpi,
                          bool after);

}  // namespace drel::core
