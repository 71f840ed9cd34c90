#pragma once
// The state of one HWP to DOCX conversion and the mapping operations that
// share it. Every operation returns its result or an owned string holding
// one reason code, which callers pass up unchanged: the first error ends the
// conversion and nothing is rolled back.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/document.h"
#include "word/doc/document.h"
#include "worker/main/fidelity_report.h"

namespace drel::core {
struct DocumentCore;
}

namespace mirn::hwp_to_word {

namespace doc = tressel::doc;
namespace model = drel::model;

template <class T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string_view code) { return std::unexpected(std::string(code)); }

// Limits of the nesting counter shared by paragraph lists, controls and
// drawing objects.
inline constexpr uint64_t kParagraphDepthLimit = 24;
inline constexpr uint64_t kDrawingDepthLimit = 32;

struct FormScriptState;

// Where the word table of an HWP table puts each grid position: the HWP
// cell covering it and that cell's place among the word cells of the row
// (a cell spanning columns is one word cell). Table formulas address cells
// by these places.
struct TableAddresses {
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    struct Slot {
        uint32_t cell = kNone;         // index into the table's cells
        uint32_t word_column = kNone;  // 0-based, in the word row
    };
    const model::HwpTable* table = nullptr;
    std::vector<Slot> slots;  // row-major, rows × cols
    const Slot& at(uint32_t row, uint32_t col) const { return slots[size_t{row} * table->cols + col]; }
};

// One page of a section as drel lays it out: where it begins in the
// section's text, its number, what it hides, and the header and footer
// controls of the section it shows (none when it shows none of this
// section's).
struct PlannedPage {
    enum class Start : uint8_t {
        Paragraph,  // before paragraph `para`
        Inside,     // inside paragraph `para`, at UTF-16 position `position`
        Unclean,    // inside a table row or elsewhere a word section cannot begin
    };
    Start start = Start::Paragraph;
    size_t para = 0;
    uint32_t position = 0;
    uint32_t number = 1;
    bool restarts = false;  // a page-number restart takes effect on this page
    bool hide_header = false, hide_footer = false, hide_master = false, hide_number = false;
    // What the page shows where it hides nothing (also what earlier
    // sections carry on to it).
    bool has_header = false, has_footer = false, has_number = false;
    // A header or footer control of the section takes effect on this page.
    bool new_furniture = false;
    // The page begins with the tables of paragraph `para`, whose text lines
    // stand on the page before: the cut is at the paragraph's end, its
    // tables converted after its text.
    bool tables_after_text = false;
    // The header and footer an odd [0] and an even [1] page would show here.
    const model::HeaderFooter* header[2] = {nullptr, nullptr};
    const model::HeaderFooter* footer[2] = {nullptr, nullptr};
};

// The pages of one section.
struct SectionPages {
    std::vector<PlannedPage> pages;
};

// Whether a section holds a header, footer, page-number restart or
// page-hide control that can take effect on a page past its first: only
// drel's pagination tells where those pages begin.
bool section_needs_pages(const model::Section& section);

// drel's own layout of the source, made at most once a conversion and only
// when a question asks for it: measuring and paginating a whole document
// costs as much as drawing it.
class SourceLayout {
public:
    explicit SourceLayout(const model::HwpDocument& hwp) : hwp_(hwp) {}
    // With the layout already made (that of the document whose lines it
    // composed, see composed_source).
    SourceLayout(const model::HwpDocument& hwp, std::shared_ptr<const drel::core::DocumentCore> core)
        : hwp_(hwp), tried_(core != nullptr), core_(std::move(core)) {}
    // Null when the load fails or its sections are not the source's.
    const drel::core::DocumentCore* get();

private:
    const model::HwpDocument& hwp_;
    bool tried_ = false;
    std::shared_ptr<const drel::core::DocumentCore> core_;
};

// A source with sections that store no lines, given the lines drel
// composes for them, as it draws them and as its writers store them:
// starting again at the top of each page and column it lays them out on.
// Those lines stay marked as composed (line_segs_reflowed). `layout` is
// drel's layout of the source. None when every section stores its lines
// (the source converts as it is) or drel cannot lay it out.
struct ComposedSource {
    model::HwpDocument document;
    std::shared_ptr<const drel::core::DocumentCore> layout;
};
std::optional<ComposedSource> composed_source(const model::HwpDocument& hwp);

// drel's pagination of the document for each section that needs it (none
// for the others, and none at all when pagination fails).
std::vector<std::optional<SectionPages>> plan_section_pages(const model::HwpDocument& hwp, SourceLayout& layout);

struct CurrentNote {
    doc::NoteKind kind = doc::NoteKind::Footnote;
    uint32_t story = 0;
};

struct HwpToWordContext {
    HwpToWordContext(const model::HwpDocument& source, worker::ExportReport& export_report)
        : hwp(source), report(export_report) {}

    doc::WordDocument document;
    doc::SectionProps section_props;  // of the section being converted
    // The numbering that outline paragraphs naming none of their own count
    // in: the current section's (0 while the styles are converted).
    uint16_t outline_numbering_id = 0;
    model::NoteShape footnote_shape;
    model::NoteShape endnote_shape;
    std::optional<CurrentNote> current_note;  // the note story being filled
    const model::HwpDocument& hwp;
    worker::ExportReport& report;
    // (bullet, HWP numbering or bullet id) -> word numbering id.
    std::map<std::pair<bool, uint16_t>, uint32_t> list_definitions;
    uint64_t depth = 0;
    // Paragraph lists being converted: 1 in the section's own text, more in
    // table cells, text boxes, captions, notes, headers and footers.
    uint32_t paragraph_lists = 0;
    uint32_t para_shape_id = 0;  // of the paragraph being converted
    std::optional<model::PageNumberPos> pending_page_number;
    // What the current section's page numbers show in where their field
    // gives no format of its own: the word section's page number format.
    doc::NumFmt page_number_format = doc::NumFmt::Decimal;
    bool in_header_footer = false;
    bool in_footer = false;  // of the two, a footer
    bool in_text_box = false;  // a text box's story (and the cells of its tables)
    // The last header and footer of the current section that apply to
    // both even and odd pages, and those of each section already converted:
    // they fill the even slots once a later control asks for distinct even
    // pages.
    std::optional<uint32_t> both_header;
    std::optional<uint32_t> both_footer;
    std::vector<std::pair<std::optional<uint32_t>, std::optional<uint32_t>>> section_both;
    // The stories the last word section shows on odd and even pages
    // ([0][*] headers, [1][*] footers; [*][0] odd, [*][1] even): a word
    // section naming none of its own goes on with them.
    std::optional<uint32_t> shown_stories[2][2];
    // A story made to hold a page number for a slot that named none of its
    // own, and the story it copies (none for an empty one).
    std::map<uint32_t, std::optional<uint32_t>> numbered_copies;
    // Header and footer stories an earlier word section of the current HWP
    // section names: a later control does not take them out.
    std::set<uint32_t> kept_stories;
    // While a section laid out by drel's pages is converted: header and
    // footer controls only make their stories, recorded here, and the
    // section's pages choose which ones each word section names.
    bool stories_by_pages = false;
    std::map<const model::HeaderFooter*, uint32_t> furniture_stories;
    // The height (HWPUNIT) the stored lines of each header and footer story
    // take: a story taller than its section's header or footer area is
    // drawn over the body, which starts where the margins say.
    std::map<uint32_t, int64_t> furniture_heights;
    // Set by the table conversion for the next paragraph list it converts,
    // a cell's: HWP counts no spacing below the last line of a cell.
    bool cell_content = false;
    // The paragraph list of the cell being converted (its number among the
    // nested lists, as paragraph_lists counts them; 0 outside a cell) and
    // the width its text is set in (points): the cell's less its padding.
    uint32_t cell_list = 0;
    float cell_text_width = 0.0f;
    // While a column of parallel columns is converted (a table cell of its
    // own): a column break before a paragraph begins the next cell, not a
    // column.
    bool parallel_column = false;
    // The table whose cells are being converted (the innermost one).
    const TableAddresses* table = nullptr;
    // The room the document's own layout leaves at the foot of the page (in
    // a section of several columns, the column) each line of the current
    // section's body paragraphs stands in, by paragraph and line (points;
    // none where the section's pages and columns cannot be told from its
    // stored lines).
    std::map<std::pair<const model::HwpParagraph*, size_t>, float> page_room;
    // The body paragraphs of one line, of text alone or of a table set in
    // the line alone (see table_line_table), that end a page HWP fills to
    // its foot: HWP sets that line without its spacing below, which passes
    // the body's foot. The word file gives that spacing as the paragraph's
    // space after (for a table's line, the space after the room below the
    // table), which a word processor lets pass the page foot, where a line
    // pitch holding it would not fit on the page.
    std::set<const model::HwpParagraph*> page_foot_lines;
    // The body paragraphs whose table, set between lines, drel breaks over
    // pages or columns (see tables_in_parts).
    std::set<const model::HwpParagraph*> tables_in_parts;
    // The default script's combo-box entries, read once per conversion.
    std::shared_ptr<FormScriptState> form_script;
    // Linked text boxes: the story of each HWP link id (the first box with
    // that id), and each story whose box continues into another link id.
    std::map<uint32_t, uint32_t> text_box_by_link;
    std::vector<std::pair<uint32_t, uint32_t>> text_box_next_links;
    // The word revision of each tracked change, by (change id, deletion).
    std::map<std::pair<uint32_t, bool>, uint32_t> revisions;
    // While a comment's text is converted: the comments of the memos met in
    // it. A comment's own text holds no comment anchor (word processors
    // refuse a file whose comment holds one); these are anchored where the
    // comment whose text holds them is.
    std::vector<uint32_t>* comments_within = nullptr;
    // The emphasis mark kinds (bit per kind) whose loss the report names.
    uint16_t emphasis_marks_named = 0;
    // Whether the report names the lines drawn round characters, and the
    // diagonal lines of cells, as left out (once each).
    bool char_borders_named = false;
    bool cell_diagonals_named = false;
};

// The section properties every section starts from.
doc::SectionProps default_section_props();

// ---- Properties ---------------------------------------------------------------

// Run properties of a char shape for one language slot (0 Hangul, 1 Latin,
// … 6 user); every property unset for an id outside the list.
doc::CharProps char_props_from_char_shape(const HwpToWordContext& ctx, uint32_t char_shape_id, size_t slot);
// The character spacing to add to a space of the char shape, whose Latin
// run properties are `latin`: HWP sets a space half an em wide unless the
// shape asks for the font's own space, a word processor at the font's own
// width. 0 where the font's own space is not known.
float space_widening(const HwpToWordContext& ctx, uint32_t char_shape_id, const doc::CharProps& latin);
// A word run has no emphasis marks over its characters: the first text of
// each mark kind the document sets names the kind in the report as left
// out, once per conversion.
void name_lost_emphasis_mark(HwpToWordContext& ctx, uint32_t char_shape_id);
// Nor lines round its characters: the first text whose char shape's border
// fill draws a line names them in the report as left out, once per
// conversion.
void name_lost_char_border(HwpToWordContext& ctx, uint32_t char_shape_id);
// A word cell has no diagonal lines: the first cell whose border fill draws
// one names them in the report as left out, once per conversion.
void name_lost_cell_diagonal(HwpToWordContext& ctx, const model::BorderFill& fill);
// Whether a border fill draws a line on any of its four sides.
bool border_fill_draws_sides(const model::BorderFill& fill);
// The width (points, before the run's scale and spacing) of a run's text
// as drel measures it: ASCII text in the Latin face, other text in the East
// Asian one.
float run_text_width(const doc::CharProps& props, float size, std::string_view text);
// Paragraph properties of a para shape with its list membership; every
// property unset (no error) for an id outside the list. `text_char_shape`
// as for apply_list_membership.
Result<doc::ParaProps> para_props_from_para_shape(HwpToWordContext& ctx, uint16_t para_shape_id,
                                                  std::optional<uint32_t> text_char_shape = std::nullopt);
doc::Borders borders_from_border_fill(const model::BorderFill& fill);
// The line pitch of a paragraph shape's line spacing for text whose
// tallest character is `text_height` HWPUNIT, in points: exact, or at
// least that when objects set in the lines (`grows`) can make them taller.
doc::LineSpacing line_spacing_for_text(const model::ParaShape& ps, int32_t text_height, bool grows);
// The pitch (line height plus spacing, HWPUNIT) the stored line segments of
// a paragraph share, when every segment has the same one and holds its
// text height, or else holds `size` (HWPUNIT), the size of the paragraph's
// tallest character, when one is given.
std::optional<int32_t> uniform_line_pitch(const model::HwpParagraph& p, int32_t size = INT32_MAX);
// The line spacing of one paragraph: the pitch its lines were laid out at
// when the stored segments agree on one and hold its characters (a single
// line holding objects: its height, its spacing after the paragraph), else
// the pitch its para shape gives its tallest character. Nothing changes for
// a para shape outside the list.
// `in_cell`: the paragraph is in a table cell, where a paragraph of one line
// takes its height and its spacing after it, as one holding objects does; so
// does a paragraph of one line that ends a page HWP fills to its foot (see
// `page_foot_lines`).
void apply_paragraph_line_spacing(const HwpToWordContext& ctx, const model::HwpParagraph& p, doc::ParaProps& props,
                                  bool in_cell = false);
// Whether the paragraph's stored segments, laid out for its text, hold one
// line (the line spacing then follows the line).
bool single_stored_line(const HwpToWordContext& ctx, const model::HwpParagraph& p);
// Whether the paragraph's stored segments, laid out for its text, hold one
// line of text alone, which the word file sets at an exact height (no
// object set in it can make it taller).
bool single_text_line(const HwpToWordContext& ctx, const model::HwpParagraph& p);
// The pitch the word file sets every line of the paragraph at exactly, where
// its stored segments, laid out for its text alone, stand at one pitch
// (HWPUNIT; none for a paragraph holding objects in its lines or whose lines
// stand at several pitches).
std::optional<int32_t> exact_text_pitch(const HwpToWordContext& ctx, const model::HwpParagraph& p);
// HWP colour word (red in bits 0-7) as RGB.
doc::Rgb rgb_from_hwp(uint32_t color);

// ---- Lists --------------------------------------------------------------------

// The list part of para_props_from_para_shape: membership and the indents
// and tab stop that put the text where HWP puts it after the number.
// `text_char_shape`: the char shape HWP draws a head in that names none of
// its own (the paragraph's at its last character, a style's own).
Result<void> apply_list_membership(HwpToWordContext& ctx, const model::ParaShape& shape, doc::ParaProps& props,
                                   std::optional<uint32_t> text_char_shape = std::nullopt);
// The levels of a numbering or bullet definition; `text_char_shape` as for
// apply_list_membership, for heads that name no char shape of their own.
std::vector<doc::ListLevel> numbering_list_levels(const HwpToWordContext& ctx, const model::Numbering& numbering,
                                                 std::optional<uint32_t> text_char_shape = std::nullopt);
std::vector<doc::ListLevel> bullet_list_levels(const HwpToWordContext& ctx, const model::Bullet& bullet,
                                              std::optional<uint32_t> text_char_shape = std::nullopt);
// The word number format of an HWP number shape; decimal for the shapes
// the word model has no format for.
doc::NumFmt list_num_fmt(uint8_t hwp_number_shape);

// ---- Paragraphs ---------------------------------------------------------------

Result<doc::BlockList> convert_paragraphs_to_word(HwpToWordContext& ctx, std::span<const model::HwpParagraph> paragraphs);

struct NoteRefDecoration {
    std::string before;
    std::string after;
    bool superscript = false;
};
NoteRefDecoration note_ref_decoration(const model::NoteShape& shape, char32_t before, char32_t after, bool superscript);
// Inserts the text before, the note reference and the text after at `offset`.
Result<void> insert_note_ref(doc::Paragraph& p, uint64_t offset, doc::obj::NoteRef ref, doc::CharProps props,
                             const NoteRefDecoration& decoration);
std::string edit_error_text(const doc::ModelEditError& e);

// The index in the word document's revision list of one side (insertion
// or deletion) of a tracked change, added on first use with the author and
// date of the change's entry in the source's change list (neither when the
// list has no entry of that id; a date that is no valid date and time is
// left out).
uint32_t word_revision_of(HwpToWordContext& ctx, uint32_t change_id, bool deletion);
// An XML Schema dateTime ("2023-02-07T10:21:00Z", seconds' fraction and
// zone optional), as word revisions carry it.
bool is_xsd_date_time(std::string_view s);

// The character index before which each control stands (controls after the
// last character at the text's length), from the UTF-16 positions.
std::vector<size_t> anchor_controls(const model::HwpParagraph& p);
// The same with the UTF-16 position of each control.
std::vector<size_t> anchor_controls(const model::HwpParagraph& p, std::vector<uint32_t>& positions);

// One paragraph of a section's own text cut at the given UTF-16 positions
// (ascending, past 0), where pages begin that begin word sections: the
// blocks of each part. The part before a cut fills its last line, which is
// not the paragraph's last (justified text stays justified), and keeps no
// spacing below it; the part after a cut continues the paragraph's lines
// (no number, no first-line indent, no spacing above it). Objects that float
// stay with the paragraph's first part, where they are placed from.
// `tables_after_text`: the paragraph's text lines stand on the page before
// its tables (HWP moved them on whole and left the lines behind); the
// tables follow the text, and a cut at the paragraph's end falls between.
Result<std::vector<doc::BlockList>> convert_cut_paragraph_to_word(HwpToWordContext& ctx,
                                                                  const model::HwpParagraph& paragraph,
                                                                  std::span<const uint32_t> cuts,
                                                                  bool tables_after_text = false);

// The empty paragraphs a run of pages ends with take no room to speak of:
// they stay on the page drel lays them on, with the objects placed on that
// page they hold, though word's lines measure a little taller than drel's
// (the next word section begins on a new page, so one line too many would
// make a page of its own). `after`: the blocks at the list's end that come
// after them (the text lines of a paragraph whose tables begin the next
// page, which HWP sets below them at the page foot). Those lines stand
// where the empty paragraphs above them put them: where every one of these
// has an exact height, they give up only `room` (points, the lines' spacing
// below their last line, which HWP does not count at a page foot and word
// does), from the last one up, and the lines stay at the page foot; without
// `room` or with a height word may grow, they all take no room.
void keep_last_blanks_on_the_page(doc::BlockList& list, size_t after = 0, std::optional<float> room = std::nullopt);

// ---- Stories and notes --------------------------------------------------------

Result<uint32_t> insert_word_story(HwpToWordContext& ctx, doc::StoryKind kind,
                                   std::span<const model::HwpParagraph> paragraphs);
// The height (HWPUNIT) the stored lines of a paragraph list reach down
// to from its top: the foot of its lowest line (0 without stored lines).
int64_t stored_lines_height(std::span<const model::HwpParagraph> paragraphs);
// HWP starts the body at the top (bottom) margin whatever its header
// (footer) holds: one taller than its area is drawn over the body. A word
// processor pushes the body back under it instead, unless the margin is
// negative, which places the body at the margin's magnitude exactly. So a
// section whose header or footer stories (their heights in `heights`, by
// story id) pass their area gets that margin negated; one whose stories fit
// keeps the plain form. `even_pages`: the document tells even pages apart.
void let_tall_furniture_overlap(doc::SectionProps& section, const std::map<uint32_t, int64_t>& heights,
                                bool even_pages);
// Notes the link ids of the text box converted into `story`.
void record_text_box_link(HwpToWordContext& ctx, const model::DrawText& box, uint32_t story);
// Chains the text-box stories of linked boxes once every box is converted:
// a story continues into the story of its box's next link id when that one
// holds no text of its own (a word chain shows only its first story's
// text) and no other story continues into it.
void link_text_box_stories(HwpToWordContext& ctx);
Result<uint32_t> convert_note_to_word(HwpToWordContext& ctx, doc::NoteKind kind,
                                      std::span<const model::HwpParagraph> paragraphs, char32_t before, char32_t after);
// A comment holding the paragraphs; `within` gets the comments of the memos
// met in its text (and in theirs), which belong beside it.
Result<uint32_t> insert_word_comment(HwpToWordContext& ctx, std::span<const model::HwpParagraph> paragraphs,
                                     std::vector<uint32_t>& within);
// Sets each paragraph holding text only at the pitch its stored lines
// share, exactly; those `keep` tells of keep their line spacing.
void apply_exact_line_spacing(doc::BlockList& blocks, std::span<const model::HwpParagraph> paragraphs,
                              const std::function<bool(const model::HwpParagraph&)>& keep = {});
bool cell_has_note_ref(doc::NoteKind kind, uint32_t story, const doc::Cell& cell, uint32_t depth = 0);

// ---- Controls -----------------------------------------------------------------

// An object to insert at the anchor, nothing (std::nullopt), or an error.
Result<std::optional<doc::InlineObject>> convert_control_to_word(HwpToWordContext& ctx, const model::Control& control);

// The word number format of an HWP number shape. A shape Word has no format
// for takes the nearest one (`exact` false): circled letters their letters,
// circled Hangul their Hangul, 갑, 을, 병 the 甲, 乙, 丙 they stand for,
// 一, 二, 三 the Korean Hanja digits, repeated and user symbols digits.
struct WordNumberFormat {
    doc::NumFmt fmt = doc::NumFmt::Decimal;
    bool exact = true;
};
WordNumberFormat word_number_format(uint8_t hwp_number_shape);
// The format switch a number field takes for a format (" \* ROMAN" and
// the like), or none where fields have no switch for it.
std::optional<std::string_view> number_format_switch(doc::NumFmt fmt);
// What a number field of HWP number shape `shape` adds to its instruction
// where it stands in a story whose own number format is `plain`: nothing
// when that shows it, else its format switch; letters always say theirs
// (HWP counts on past Z in letters, AA, AB, ..., which a section's letter
// format does not do: AA, BB, ...). A format no switch gives, where `plain`
// does not show it, falls to digits. A number not shown in its HWP shape is
// named in the report under `kind`.
std::string number_field_switch(HwpToWordContext& ctx, uint8_t shape, doc::NumFmt plain, std::string_view kind);
// The format of a section's page numbers in its word section: that of its
// page-number position (the last one the section holds), else that of the
// first page number of a shape no field switch gives, else digits.
doc::NumFmt section_page_number_format(const model::Section& section);

// ---- Tables -------------------------------------------------------------------

Result<doc::Table> convert_table_to_word(HwpToWordContext& ctx, const model::HwpTable& table);

// A table floated with text above and below it only, anchored to the top of
// a paragraph that holds nothing else taking room (or a splittable table running on
// past the page foot, whatever other objects its paragraph holds, or with
// the paragraph's text, which HWP sets after its last part, going on after
// it) and standing within
// the column: it takes the same room in the text flow as a table set
// between paragraphs, with this much space above it (its offset and top
// margin), below it (its bottom margin and, without text, the paragraph's
// spacing after)
// and this indent from the column's
// start edge (points). The body height (points, 0 if unknown) is the room
// from the column's top to its foot. In a section of several columns the
// column gap is the room between the column and the next one: a table a
// little wider than its column may reach into it. Without one (a single
// column, a cell's text) a table may be 1 % wider than its column. A table
// placed across the page's body or the paper goes in the flow only with the
// section's page given, on a page of one column.
// `takes` is how far the table's room reaches below where the flow stood
// without the table (its paragraph's own lines): HWP sets the next
// paragraph's spacing before within that room, and shows only what of it
// reaches further down.
struct TableInFlow {
    float before = 0, after = 0, indent = 0, takes = 0;
};
// Whether a control of a paragraph sets nothing where it stands (section
// and column definitions, headers and footers, numbering settings,
// bookmarks): it takes no room beside a table in that paragraph.
bool takes_no_room(const model::Control& control);
// The table set in the line of a paragraph without text that holds it
// alone (beside controls that take no room), on one line laid out around
// it: its outer margins above and below and the line's spacing below them
// are that line's room. None otherwise.
const model::HwpTable* table_line_table(const model::HwpParagraph& host);
// The line of a paragraph that a table set in the line holds alone (beside
// controls that take no room), laid out around it, in a paragraph with
// text as in one without: the table is the only thing the line's text
// range holds, and the line is as tall as the table with its outer margins
// above and below. The table then takes that line's room (see
// table_line_table). None for a table beside text or other objects.
std::optional<size_t> table_own_line(const model::HwpParagraph& host, const model::HwpTable& table);
// The line of its paragraph a table of it stands in: the last whose text
// begins at or before the table's place (the first line where the lines
// do not tell).
size_t line_of_control(const model::HwpParagraph& host, const model::HwpTable& table);
// The room, in points, a table set in a line keeps around itself: its outer
// margins, none below zero, as drel sets the table in a cell's line.
struct LineTableRoom {
    float left = 0, right = 0, top = 0, bottom = 0;
};
LineTableRoom line_table_room(const model::HwpTable& table);
// `in_parts`: drel breaks the table over pages or columns, and draws no
// line of its paragraph below its last part.
std::optional<TableInFlow> table_in_flow(const model::HwpTable& table, const model::HwpParagraph& host,
                                         const model::ParaShape* host_shape, float column_width,
                                         float body_height = 0.0f, std::optional<float> column_gap = std::nullopt,
                                         const doc::SectionProps* page = nullptr, bool in_parts = false);
// Whether the one line of a paragraph holding a table between lines stands
// below the table in the stored layout (drel draws it there for a table it
// sets whole).
bool line_below_table(const model::HwpTable& table, const model::HwpParagraph& host);
// The body paragraphs of the document whose table, set between lines with
// the paragraph's line below it, drel breaks over pages or columns in its
// own pagination (none when there are no such tables or pagination fails).
std::set<const model::HwpParagraph*> tables_in_parts(const model::HwpDocument& hwp, SourceLayout& layout);
// The foot of a paragraph's text (HWPUNIT below its top) when a floating
// table of it, kept clear of text beside it and placed down from the
// paragraph's top, stands below all of its lines: the word document sets
// the text first and anchors the table below it, that much higher.
std::optional<int64_t> text_above_table(const model::HwpTable& table, const model::HwpParagraph& host);
// Where a paragraph's first line starts (points from its column's or cell
// text's start edge): its left indent, and a first line set in further.
float first_line_start(const model::ParaShape& shape);
// Where line `line` of a paragraph starts: the first as above, the lines
// after it at its left indent, further in by an indent that hangs.
float line_start(const model::ParaShape& shape, size_t line);
// A word table's left cell margin (points, none when it sets none): a word
// processor places a floating table set from the left by where its cells'
// text begins, that far in from the table's edge.
float table_left_cell_margin(const doc::Table& table);
// The width of a section's first text column (points); columns of equal
// width share the text width less the gaps between them.
float column_width(const doc::SectionProps& section);
// The height of a section's body: the page less its top and bottom margins
// (points).
float body_height(const doc::SectionProps& section);

// The rows a table's cells set taller than their text keep those heights
// (at least), as drel lays them out; the others grow with their text. A
// row set taller than the body height (points, 0 if unknown) grows with
// its text: a word row that may not split and is taller than the page is
// cut off at the page foot, its text lost.
// With `text_rows_only`, rows where a cell holds an object (a table, picture,
// shape or equation) grow with what they hold.
// With `give_up` (points, 0 for none), the kept rows are that much shorter
// in all (and by the lines along the tops of the rows below the first, which
// a word row adds to its height), each in the share it is set taller than
// its text; all rows grow with their text where they are not that much
// taller, or where a cell's text is not set at an exact line pitch (its
// lines' heights then follow the face drawn for them, and a row may grow
// past what it gave up).
void keep_set_row_heights(doc::Table& out, const model::HwpTable& table, float body_height = 0.0f,
                          bool text_rows_only = false, float give_up = 0.0f);
// A table set in the line of a body paragraph keeps its text rows' set
// heights where the page (or column) it stands in in the document's own
// layout has the foot of its lowest line, spacing below included (but at
// the foot of a column with another after it on the page), within the body: the
// word rows then take the room HWP gives them and the page's text still
// fits, where rows as tall as their text alone set the table's lines
// closer together than HWP. On a page HWP fills to its foot, leaving out
// the spacing below its last line, the rows give up what that passes the
// body's foot, out of what they are set taller than their text, where their
// text is set at an exact line pitch; otherwise (or where they are not that
// much taller) they grow with their text (see floating_rows_keep_heights).
// The page is the one the table's own line stands on (a later one than its
// paragraph's first line's where the table went on whole to the next page).
// A line taller than the body, which HWP sets on a page of its own and cuts
// at the body's foot, keeps its rows' set heights whole where that cut
// hides whole rows of text (the word table runs on over pages at HWP's row
// pitch); where it cuts into the last row or hides empty rows only, the
// rows give up what passes the foot, as on a page HWP fills.
// A header's or footer's table, and one of a text box's text, which no page
// room limits, keep their rows' set heights whole.
void keep_in_line_row_heights(const HwpToWordContext& ctx, doc::Table& out, const model::HwpTable& table,
                              const model::HwpParagraph& host);

// Whether a table that floats in the word document keeps its rows' set
// heights (a table set in the flow keeps them always). A floating word
// table stays on one page where HWP lets the table run past the page foot,
// so one taller than the body height (points, 0 if unknown) grows with its
// text, which keeps it on fewer pages; so does one whose cells hold
// objects, whose room a word processor gives them otherwise than HWP. A
// table set in the line grows with its text (but on a page with room, see
// keep_in_line_row_heights): its rows would take the room
// HWP gives them, but HWP fills a page to its foot leaving out the spacing
// below the page's last line, which a word processor's exact line pitch
// needs on the page, and draws a cell's borders over its padding, where a
// word row adds them to its height; pages of forms set in the line then
// lose their last line to the next page.
bool floating_rows_keep_heights(const model::HwpTable& table, float body_height);

// ---- Fields, bookmarks and memos ----------------------------------------------

// What stands where a span begins and where it ends (the ends are inserted
// together, last first); both empty for a memo in a comment's own text.
struct SpanObjects {
    std::vector<doc::InlineObject> start;
    std::vector<doc::InlineObject> end;
};
Result<SpanObjects> convert_field_to_word(HwpToWordContext& ctx, const model::Field& field);
SpanObjects convert_bookmark_to_word(const model::Bookmark& bookmark);
Result<SpanObjects> convert_hidden_comment_to_word(HwpToWordContext& ctx, const model::HiddenComment& comment);
// An HWP table formula ("=SUM(A1:A3)", optionally followed by "??" and its
// number format) as the expression of a word "=" field, with the cells
// addressed as the word table places them; none when it uses what word
// formulas lack (other functions, cells outside the table, cell
// references outside a table).
std::optional<std::string> word_formula_expression(std::string_view command, const TableAddresses* table);
// A quoted field argument: backslashes doubled, quotes escaped, enclosed in quotes.
std::string quote_field_argument(std::string_view text);
// Word's date picture for an HWP date format ("YYYY년 M월 D일": Y, M and D
// runs are the year, month and day, other characters stand as they are);
// none for a format without a date part or with letters of other meaning.
std::optional<std::string> word_date_picture(std::string_view format);
// The same for the digit codes of a date field's command (1 the year, 2 the
// month, 3 the day); none when another digit code appears.
std::optional<std::string> word_date_picture_of_codes(std::string_view codes);

// ---- Note settings ------------------------------------------------------------

Result<void> convert_note_settings_to_word(const model::Section& section, doc::SectionProps& props, bool has_footnotes,
                                           bool has_endnotes);
Result<doc::NoteProps> convert_note_props_to_word(const model::NoteShape& shape, bool endnote);

// ---- Fonts --------------------------------------------------------------------

Result<void> convert_fonts_to_word(HwpToWordContext& ctx);
std::string escape_xml_attr(std::string_view text);
std::string panose_hex(std::span<const uint8_t> bytes);

// ---- Drawing objects and character overlaps --------------------------------

// Report items of the conversion: "<prefix>" followed by the number of items
// the report held before.
void record_item(worker::ExportReport& report, std::string_view prefix, std::string_view kind,
                 std::string_view disposition, std::string_view reason);
void record_drawing_item(worker::ExportReport& report, std::string_view kind, std::string_view disposition,
                         std::string_view reason);

// The placement of a floating object from its common attributes (no
// rotation or flips).
doc::Float float_from_object_attr(const model::CommonObjAttr& attr);

// A drawing object or a picture as one inline object (nothing for a kind
// recorded as blocked: charts and OLE objects).
Result<std::optional<doc::InlineObject>> convert_graphic_to_word(HwpToWordContext& ctx, const model::ShapeObject& shape);
Result<std::optional<doc::InlineObject>> convert_picture_to_word(HwpToWordContext& ctx, const model::Picture& picture);
// Places a top-level object of a header or footer as drel does: paper- and
// page-relative positions count from the header or footer area.
void place_from_furniture_area(const HwpToWordContext& ctx, doc::InlineObject& object);
// A drawing or picture with a line that text wraps around, as the office
// suite keeps text off it: that suite grows the area text keeps off by the
// line drawn on its edge, so a line of text ending right where the object
// begins (an object set at the top of its paragraph) would be pushed beside
// or below it. The object (a shape, a picture, or a group by its members'
// widest line) is drawn inset by half its line and a hair on each side it is
// set by an offset on, its text boxes' margins less by as much, so that area
// stays the object's own box, where drel's layout keeps the text off; one
// holding a text box with less margin than that is left as it is.
void keep_wrap_off_outline(HwpToWordContext& ctx, doc::InlineObject& object);
// An object of the section's own text aligned against the paper, the page
// or the column with an offset as well: the word processor's alignment has
// no offset, so the position the two give is written as a distance from the
// reference's start edge (the width and height are the attributes' own).
void place_aligned_with_offset(const HwpToWordContext& ctx, const model::CommonObjAttr& attr, doc::Float& placement);

// The height of an object of the given height (points) with its caption,
// as the group that holds the two stands: a caption above or below it adds
// its lines and the gap, one beside it stands as tall as its lines.
float captioned_height(float height, const model::Caption* caption);

// A character overlap as an inline group of text-box shapes; nothing when
// it has no characters.
Result<std::optional<doc::InlineObject>> convert_char_overlap_to_word(HwpToWordContext& ctx,
                                                                      const model::CharOverlap& overlap);
// One text per overlapped character: circled numbers inside a drawn shape
// and the private-use number glyphs as their digits.
std::vector<std::string> map_overlap_chars(const std::vector<char32_t>& chars, uint8_t border_type);

// A plain shape of the given size and kind: a solid fill (transparency 0)
// when `fill` is given, a 0.6 pt outline when `outline` is given.
doc::obj::Shape make_simple_shape(float w, float h, doc::ShapeKind kind, std::optional<doc::Rgb> fill,
                                  std::optional<doc::Rgb> outline, std::optional<uint32_t> story);

// ---- Objects converted elsewhere ----------------------------------------------

// An equation as Office math; a form object as a text box holding its
// caption or content control (a radio button as a small group).
Result<std::optional<doc::InlineObject>> convert_equation_to_word(HwpToWordContext& ctx, const model::Equation& equation);
// The size (points, in whole half points) an equation's math is set at: its
// base size, none where it states none or one no word run can take.
std::optional<float> equation_base_size(const model::Equation& equation);
Result<std::optional<doc::InlineObject>> convert_form_to_word(HwpToWordContext& ctx, const model::FormObject& form);

// The document's properties from its kept metadata.
Result<void> convert_metadata_to_word(HwpToWordContext& ctx);
// A document property that a DOCPROPERTY field of the document shows and
// the document does not hold takes the text the field shows: updating the
// field (as word processors do on opening or printing) would otherwise
// leave it empty. The first field with text gives it.
void fill_properties_fields_show(doc::WordDocument& document);

}  // namespace mirn::hwp_to_word
