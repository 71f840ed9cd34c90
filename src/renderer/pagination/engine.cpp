#include "renderer/pagination/engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "base/numeric.h"
#include "base/utf.h"
#include "renderer/height_measurer.h"
#include "renderer/composer.h"
#include "renderer/pagination/control_position.h"
#include "renderer/pagination/endnotes.h"
#include "renderer/pagination/header_footer.h"
#include "renderer/pagination/note_height.h"
#include "renderer/pagination/model_access.h"
#include "renderer/pagination/page_numbering.h"
#include "renderer/pagination/section_measure.h"
#include "renderer/style_resolver.h"

namespace drel::text {

std::string PaginationError::to_string() const {
    if (too_many_pages)
        return fmt::format("쪽 수가 한도({}쪽)를 넘습니다: 구역 {}, 문단 {}", kMaxSectionPages, section_index,
                           para_index);
    return fmt::format("쪽 나누기가 진행되지 않습니다: 구역 {}, 문단 {}, 쪽 {}", section_index, para_index, page_count);
}

namespace {

using text::MeasuredParagraph;
using model::HwpParagraph;
using model::HwpTable;

constexpr uint8_t kFixedSpacing = 1;
// How far a line may reach into a picture band below the text and still
// stand above it (the stored layouts move a line that overlaps by 0.24 px).
constexpr double kBandSlack = 0.1;
// A Square picture at least this share of the column wide leaves no room
// beside it for text.
constexpr double kWidePicture = 0.8;
// A row cut in the first piece of a table stops this far (HWPUNIT) above the
// room left for it: the stored layouts end that piece 101 units short of it,
// and a line reaching into those units goes on with the rest of the row.
// (A row taller than a page is cut at the room's end: its rest must fit the
// next page, and cell lines as measured here stand a little taller.)
constexpr int32_t kRowCutGap = 101;

bool is_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

bool only_space(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size())
        if (!is_space(base::decode_utf8(s, pos))) return false;
    return true;
}

// Empty once control characters are removed and white space is trimmed.
bool blank_without_controls(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        const char32_t c = base::decode_utf8(s, pos);
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) continue;
        if (!is_space(c)) return false;
    }
    return true;
}

// Whether the stored layout gave one of the paragraph's lines a width: a
// paragraph without text then still has a line of its own beside or below
// its table (a zero-width line is the one the table itself takes).
bool has_drawn_line(const HwpParagraph& p) {
    return std::any_of(p.line_segs.begin(), p.line_segs.end(), [](const model::LineSeg& s) { return s.segment_width > 0; });
}

// Whether stored line `line` of the paragraph holds a character that is not
// white space or a control (its characters are those whose UTF-16 position
// lies between the line's start and the next line's).
bool line_holds_text(const HwpParagraph& p, size_t line) {
    const auto& segs = p.line_segs;
    if (line >= segs.size()) return false;
    const int64_t from = segs[line].text_start;
    const int64_t to = line + 1 < segs.size() ? int64_t{segs[line + 1].text_start} : INT64_MAX;
    size_t pos = 0;
    for (size_t k = 0; pos < p.text.size(); ++k) {
        const char32_t c = base::decode_utf8(p.text, pos);
        if (k >= p.char_offsets.size()) return false;
        const int64_t at = p.char_offsets[k];
        if (at < from || at >= to || c <= 0x1F || (c >= 0x7F && c <= 0x9F) || is_space(c)) continue;
        return true;
    }
    return false;
}

// A footnote in the cells of a table, at any depth of the tables nested in
// them, in the order of the text.
struct CellNote {
    size_t cell = 0;          // the cell of the outer table
    size_t para = 0;          // the paragraph of that cell holding the note or its nested table
    size_t para_control = 0;  // the note, or the nested table, in that paragraph
    FootnoteRef ref;
    const model::Note* note = nullptr;
};

void collect_nested_notes(const HwpTable& t, CellNote base, std::vector<CellNote>& out) {
    auto& inner = std::get<FootnoteRef::TableCell>(base.ref.value);
    for (size_t ci = 0; ci < t.cells.size(); ++ci) {
        const auto& cps = t.cells[ci].paragraphs;
        for (size_t cp = 0; cp < cps.size(); ++cp) {
            inner.nested.back().cell_index = ci;
            inner.nested.back().para_index = cp;
            for (size_t cc = 0; cc < cps[cp].controls.size(); ++cc) {
                const model::Control& c = cps[cp].controls[cc];
                if (const model::Note* n = ir::footnote(c)) {
                    CellNote note = base;
                    auto& ref = std::get<FootnoteRef::TableCell>(note.ref.value);
                    ref.cell_control_index = cc;
                    ref.number = n->number;
                    note.note = n;
                    out.push_back(std::move(note));
                } else if (const HwpTable* nt = ir::table(c)) {
                    CellNote deeper = base;
                    std::get<FootnoteRef::TableCell>(deeper.ref.value).nested.push_back(CellPathStep{cc, 0, 0});
                    collect_nested_notes(*nt, std::move(deeper), out);
                }
            }
        }
    }
}

std::vector<CellNote> cell_notes(size_t i, size_t k, const HwpTable& t) {
    std::vector<CellNote> out;
    for (size_t ci = 0; ci < t.cells.size(); ++ci) {
        const auto& cps = t.cells[ci].paragraphs;
        for (size_t cp = 0; cp < cps.size(); ++cp)
            for (size_t cc = 0; cc < cps[cp].controls.size(); ++cc) {
                const model::Control& c = cps[cp].controls[cc];
                if (const model::Note* n = ir::footnote(c)) {
                    out.push_back(CellNote{ci, cp, cc, FootnoteRef::TableCell{i, k, ci, cp, cc, n->number}, n});
                } else if (const HwpTable* nt = ir::table(c)) {
                    FootnoteRef::TableCell ref{i, k, ci, cp, 0, 0};
                    ref.nested.push_back(CellPathStep{cc, 0, 0});
                    collect_nested_notes(*nt, CellNote{ci, cp, cc, std::move(ref), nullptr}, out);
                }
            }
    }
    return out;
}

bool is_page_or_paper(model::VertRelTo r) { return r == model::VertRelTo::Page || r == model::VertRelTo::Paper; }

// Whether every table of the paragraph is anchored at the top of the
// paragraph, set top-and-bottom (and there is one).
bool anchored_tables_only(const HwpParagraph& p) {
    bool any = false;
    for (const model::Control& c : p.controls)
        if (const HwpTable* t = ir::table(c)) {
            const auto& cm = t->common;
            if (cm.treat_as_char || cm.text_wrap != model::TextWrap::TopAndBottom ||
                cm.vert_rel_to != model::VertRelTo::Para || cm.vert_align != model::VertAlign::Top)
                return false;
            any = true;
        }
    return any;
}

// Whether a table's rows stay whole at a page end: one split by cells moves
// a row that does not fit to the next page instead of cutting its cells'
// lines (only a row taller than the page is cut). The other split mode cuts a
// row between the lines of its cells.
bool keeps_rows_whole(const model::HwpTable& t) { return t.page_break == model::TablePageBreak::CellBreak; }

// Whether row 0 of a measured table can begin in `space` px: it fits whole,
// or, when the table's rows may be cut, one of its single-row cells has
// several lines and the first of them fits there with the row's padding and
// the `gap` a cut row leaves above the column's end.
bool row_starts_in(const MeasuredTable& mt, double space, bool rows_whole, double gap = 0.0) {
    if (mt.row_heights.empty() || !(mt.row_heights[0] > space)) return true;
    if (rows_whole) return false;
    bool several = false;
    double first_line = INFINITY, pad = 0.0;
    for (const MeasuredCell& c : mt.cells) {
        if (c.row != 0 || c.row_span != 1) continue;
        pad = std::max(pad, c.padding_top + c.padding_bottom);
        if (c.line_heights.size() > 1) several = true;
        if (!c.line_heights.empty()) first_line = std::min(first_line, c.line_heights[0]);
    }
    return several && space >= first_line + pad + gap;
}

class Paginator {
public:
    Paginator(double dpi, const std::vector<HwpParagraph>& paras, const text::MeasuredSection& ms,
              const model::PageDef& page_def, const model::ColumnDef& col_def, size_t section,
              const ResolvedStyleSet& styles, bool hide_empty, const model::NoteShape* note_shape,
              const EndnoteFlow* endnotes)
        : dpi_(dpi), paras_(paras), ms_(ms), page_def_(page_def), section_(section), styles_(styles),
          hide_empty_(hide_empty), endnotes_(endnotes) {
        fn_separator_ = px(400);
        fn_gap_ = px(3000);
        if (note_shape) {
            // The section's own footnote shape says how much room the notes
            // take besides their lines: the space above and below the
            // separator and the rule itself once, and the spacing between
            // two notes; the footnote area draws exactly that (the same
            // measure), so nothing more is kept free above it.
            fn_separator_ = note_separator_height(*note_shape, dpi);
            fn_between_ = note_spacing_height(*note_shape, dpi);
            fn_gap_ = 0.0;
            notes_each_column_ = note_shape->placement == 0;
        }
        default_table_height_ = px(1000);
        const int64_t text_w =
            int64_t(page_def.width) - (int64_t(page_def.margin_left) + int64_t(page_def.margin_right));
        half_text_width_ = text_w / 2;
        page_areas_ = text::column_areas(page_def, col_def, dpi);
        column_count_ = std::max<uint16_t>(col_def.column_count, 1);
        balanced_ = col_def.column_type == 1;
        parallel_ = col_def.column_type == 2;
        for (const MeasuredTable& t : ms.tables) tables_.emplace(std::make_pair(t.para_index, t.control_index), &t);
    }

    std::expected<PaginationResult, PaginationError> run();
    const std::map<std::pair<size_t, uint16_t>, double>& reaching_back() const { return reaching_back_; }
    void carry_floors(std::map<std::pair<size_t, uint16_t>, double> floors) { carried_floors_ = std::move(floors); }

private:
    // --- small helpers ---
    double px(double v) const { return v * dpi_ / 7200.0; }
    const MeasuredParagraph* measured(size_t i) const { return i < ms_.paragraphs.size() ? &ms_.paragraphs[i] : nullptr; }
    const MeasuredTable* measured_table(size_t para, size_t control) const {
        auto it = tables_.find({para, control});
        return it == tables_.end() ? nullptr : it->second;
    }
    double body_height() const { return page_areas_.body_area.height; }
    double avail() const {
        return body_height() - footnote_height_ - (footnote_height_ > 0.0 ? fn_gap_ : 0.0) - zone_y_offset_;
    }
    double advances(size_t i, size_t a, size_t b) const {
        const MeasuredParagraph* m = measured(i);
        if (!m) return 0.0;
        double s = 0.0;
        b = std::min(b, m->line_heights.size());
        for (size_t j = a; j < b; ++j) s += m->line_heights[j] + m->line_spacings[j];
        return s;
    }
    const ResolvedParaStyle* para_style(const HwpParagraph& p) const {
        return p.para_shape_id < styles_.para_styles.size() ? &styles_.para_styles[p.para_shape_id] : nullptr;
    }
    bool column_has_items() const { return !items_.empty(); }
    // Lines drel composed for the paragraph in a piece of the column
    // narrower than the paragraph's margins leave (column_start from the
    // column's left edge): set beside an object.
    bool composed_beside_object(const HwpParagraph& p) const {
        if (!p.line_segs_reflowed) return false;
        const double wcol = column_rect() ? column_rect()->width : page_areas_.body_area.width;
        const ResolvedParaStyle* ps = para_style(p);
        const double wtext = wcol - (ps ? ps->margin_left + ps->margin_right : 0.0);
        return std::any_of(p.line_segs.begin(), p.line_segs.end(), [&](const model::LineSeg& s) {
            return s.segment_width > 0 && (s.column_start > 0 || px(s.segment_width) < wtext - 1.0);
        });
    }
    // A stored line that runs across the page's first column: its width is
    // within 3000 HWPUNIT of the column's.
    bool full_width_line(const model::LineSeg& s) const {
        const double wcol =
            page_areas_.columns.empty() ? page_areas_.body_area.width : page_areas_.columns.front().width;
        const int32_t w = base::to_i32(wcol * 7200.0 / dpi_);
        return s.segment_width >= 1 && std::llabs(int64_t(s.segment_width) - w) < 3000;
    }
    const text::Rect* column_rect() const {
        return column_index_ < page_areas_.columns.size() ? &page_areas_.columns[column_index_] : nullptr;
    }

    // --- moves ---
    void new_page();
    void ensure_page() {
        if (pages_.empty()) push_page();
    }
    // The page the cursor stands on: the last one, except in parallel
    // columns, whose later columns go back to the page their row started.
    PageContent& page_here() { return pages_[page_at_]; }
    void goto_page(size_t k, double zone_top);
    void column_break();
    void note_row_end();
    void push_page();
    void finish_column();
    // Moves on to the next column or page. `full`: the column ran out of
    // room (not a column break), so it counts as reaching the zone's bottom.
    void advance(bool full = true);
    // `ended_by_definition`: a new column definition ends the zone on this
    // page, which evens out a zone of normal columns as well.
    void balance_zone(bool ended_by_definition = false);
    // A forced page break: a balanced zone's columns on the page it ends
    // are spread to equal height first.
    void break_page() {
        finish_column();
        balance_zone();
        new_page();
        place_moved_tables();
    }

    // --- footnotes ---
    double footnote_height_of(const model::Note& note) const;
    void count_footnote(double h);
    void push_footnote(FootnoteRef ref, const model::Note& note);
    // Notes set below their own column: each column of a page keeps its
    // own note room.
    bool notes_in_column() const { return notes_each_column_ && column_count_ >= 2 && !parallel_ && !balanced_; }
    void save_column_notes();
    void load_column_notes();
    // The footnotes of a paragraph's text, by the line that holds each
    // one's reference (a note in the text of a text box or in a table set in
    // the line belongs to the line holding the object): the line and its
    // note stand on one page, so a line whose note does not fit below the
    // body goes on to the next page. Stored lines and lines drel composed
    // alike: a paragraph that fits whole only without the room of its notes
    // would run into them.
    struct LineNote {
        size_t line = 0;
        FootnoteRef ref;
        const model::Note* note = nullptr;
        double height = 0.0;
    };
    std::vector<LineNote> line_notes(size_t i) const;
    // The room notes [a, b) of `notes` take from the body on top of the notes
    // the column holds already; infinity when the area they make would run
    // into a column of the page filled already.
    double note_room_for(const std::vector<LineNote>& notes, size_t a, size_t b) const;
    // The room for notes of total height `h` (the separator counted) on top
    // of those of the page: as note_room_for.
    double note_room_with(double h) const;
    // Notes below the body across the page's columns: the columns filled
    // already must end above the area, and `columns_bottom_` is the lowest
    // of them (px from the body top; 0 when none is finished on this page).
    bool notes_span_columns() const { return !notes_in_column() && !parallel_; }
    double columns_bottom_ = 0.0;
    // A treat-as-char table that sits in its paragraph's text line.
    bool in_text_line(const HwpParagraph& p, const HwpTable& t) const {
        return t.common.treat_as_char &&
               tables_fit_in_line(t, p.line_segs.empty() ? 0 : p.line_segs.front().segment_width, p.text, p.controls);
    }
    // Whether notes of height `fn` (separator and spacing counted) added to
    // those of the page would run into a column filled already.
    bool notes_blocked(double fn) const {
        return fn > 0.0 && notes_span_columns() && columns_bottom_ > 0.0 &&
               columns_bottom_ > body_height() - (footnote_height_ + fn) - fn_gap_ + 0.5;
    }
    // Moves on while what must stand with notes of height `fn` cannot have
    // them on this page below its filled columns (a new page has none).
    void advance_past_filled_columns(double fn) {
        for (size_t guard = 0; notes_blocked(fn) && !error_ && guard <= column_count_; ++guard) advance();
    }
    // The height notes [a, b) of `notes` add to the page's (the separator
    // or the spacing before each counted).
    double notes_height(const std::vector<LineNote>& notes, size_t a, size_t b) const;
    // Notes that went on with their lines already (of paragraph
    // `notes_placed_para_`).
    size_t notes_placed_para_ = SIZE_MAX;
    std::vector<FootnoteRef> notes_placed_;
    bool note_placed(size_t i, const FootnoteRef& ref) const {
        return notes_placed_para_ == i && std::find(notes_placed_.begin(), notes_placed_.end(), ref) != notes_placed_.end();
    }
    // Sets a note of paragraph i with the line, row or object holding its
    // reference, and keeps it from being set again with the controls.
    void push_placed_note(size_t i, FootnoteRef ref, const model::Note& note) {
        push_footnote(ref, note);
        if (notes_placed_para_ != i) notes_placed_.clear();
        notes_placed_para_ = i;
        notes_placed_.push_back(std::move(ref));
    }

    // --- endnotes ---
    void flow_endnotes();

    // --- steps ---
    bool paragraph(size_t i);
    void place_text(size_t i, double h);
    bool keep_with_next_moves(size_t i);
    std::optional<double> table_top_part(size_t j);
    std::optional<double> first_line_of_tables(size_t j);
    double row_start_part(const HwpTable& t, const MeasuredTable& mt, size_t r, bool rows_whole) const;
    void place_controls(size_t i, double h, double c0);
    void place_picture(size_t i, size_t k, const model::Picture& pic, double h, double c0);
    bool place_table(size_t i, size_t k, const HwpTable& t, double h, double c0);
    void place_table_paragraph(size_t i, size_t k, const HwpTable& t, double aB, double cap, double th,
                               double extra, double sb2, double z, double c0);
    bool split_table(size_t i, size_t k, const HwpTable& t, const MeasuredTable& mt, double avail_t,
                     double v, double cap, double sb2, double bc, bool row_notes);
    void push_text_notes(size_t i);
    void leave_lines_behind(size_t i, size_t k, const HwpTable& t);
    void move_table(size_t i, size_t k, double height);
    void place_moved_tables();
    bool lines_after_pieces(size_t i, size_t k, const HwpTable& t) const;
    double first_piece_room(const HwpTable& t, double avail_t, double v, double cap, double sb) const;
    double first_row_cut_gap(const MeasuredTable& mt) const;
    void place_lines(size_t i, size_t s, size_t end = SIZE_MAX, bool spacings = true);
    void keep_lines_before_own_line_table(size_t i, size_t k, const HwpTable& t);
    void table_cell_footnotes(size_t i, size_t k, const HwpTable& t);
    // The height the notes of table k's cells not placed yet add to the
    // page's (the separator or the spacing before each counted).
    double table_cell_notes_height(size_t i, size_t k, const HwpTable& t) const;
    // The notes in the text of paragraph i that go on with the lines
    // holding their references (its lines, stored or composed here, stand
    // around a block table): they are set with those lines, not with the
    // controls, and the table keeps their room.
    std::vector<LineNote> text_notes(size_t i) const;
    bool defers_text_notes(size_t i) const;
    double tac_table_block_height(size_t i, double h);
    void adjust_for_inline_tables(size_t i, double h, double c0);

    // --- inputs ---
    double dpi_;
    const std::vector<HwpParagraph>& paras_;
    const text::MeasuredSection& ms_;
    const model::PageDef& page_def_;
    size_t section_;
    const ResolvedStyleSet& styles_;
    bool hide_empty_;
    const EndnoteFlow* endnotes_;
    std::map<std::pair<size_t, size_t>, const MeasuredTable*> tables_;

    double fn_separator_ = 0.0;
    double fn_gap_ = 0.0;
    double fn_between_ = 0.0;
    double default_table_height_ = 0.0;
    int64_t half_text_width_ = 0;

    // --- working state ---
    PaginationResult result_;
    std::vector<PageContent>& pages_ = result_.pages;
    std::vector<PageItem> items_;
    std::vector<WrapAroundPara> wraps_;
    double current_height_ = 0.0;
    uint16_t column_index_ = 0;
    uint16_t column_count_ = 1;
    text::PageAreas page_areas_;
    std::optional<text::PageAreas> zone_areas_;
    double zone_y_offset_ = 0.0;
    // Height of the tallest column of the current zone on this page that is
    // already finished (the next zone starts below it).
    double zone_tallest_ = 0.0;
    bool zone_started_ = false;
    bool table_placed_ = false;
    double footnote_height_ = 0.0;
    bool first_footnote_pending_ = true;
    bool notes_each_column_ = false;
    std::optional<int32_t> vpos_base_;
    int hidden_count_ = 0;
    size_t hidden_pages_ = 0;
    struct Anchor {
        size_t para = 0;
        int32_t column_start = 0;
        int32_t segment_width = 0;
        bool by_picture = false;
        // Where the object's paragraph stands when its text (a table: the
        // table) was placed whole in this column: the paragraphs flowing
        // beside the object are laid out at their stored places below that
        // top, those that run on below the object's foot as far as their
        // lines reach.
        struct Top {
            double top = 0.0;
            int32_t first_vpos = 0;
            size_t page = 0;
            uint16_t column = 0;
        };
        std::optional<Top> placed;
    };
    std::optional<Anchor> anchor_;
    // The last paragraph whose lines drel composed beside a square object of
    // its own, its text placed whole in this column: the composed paragraphs
    // after it keep their composed places below its top, beside the object
    // and, the first one after them, below its foot.
    struct ComposedHost {
        size_t para = 0;
        double top = 0.0;  // the paragraph's top in the column, its spacing before still to come
        int32_t first_vpos = 0;
        size_t page = 0;
        uint16_t column = 0;
    };
    std::optional<ComposedHost> composed_host_;
    // A composed paragraph set at its composed place after such a host.
    bool follow_composed_host(size_t i);
    // How far down the column the lines of a paragraph flowing beside the
    // anchor's object reach, at their places below the anchor's top
    // (px from the column's top); infinity when they start over on a new
    // page; none when the anchor's place is not known.
    std::optional<double> wrap_bottom(const HwpParagraph& p) const;
    // A paragraph whose lines drel composed beside a square table of its own
    // that would reach past the column's foot: it moves on with the table,
    // which is not cut, as text runs beside it. So does one whose lines drel
    // composed with a picture or drawing object set from its top, square or
    // top and bottom, that would hang below the foot: the line holding the
    // object goes on to the next column or page, where it fits. Stored
    // lines set beside a square table, picture or drawing object of their
    // own move on with it where they start the next page or column.
    bool composed_object_overflows(size_t i) const;
    // The notes of the table being placed went on its page already.
    bool notes_with_table_ = false;
    // The line at which the stored lines of the paragraph start over (the
    // writer went on with it in the next column or page); 0 when they do not.
    static size_t stored_restart_line(const HwpParagraph& p) {
        if (p.line_segs_reflowed) return 0;
        for (size_t k = 1; k < p.line_segs.size(); ++k)
            if (p.line_segs[k].vertical_pos < p.line_segs[k - 1].vertical_pos) return k;
        return 0;
    }
    // Whether the stored lines of paragraph i start a new page or column
    // at its first line: the first at the top (below the paragraph's
    // spacing before, which the stored positions count there too), the
    // paragraph above ending lower.
    bool stored_restart_at(size_t i) const {
        const HwpParagraph& p = paras_[i];
        if (p.line_segs_reflowed || i == 0 || p.line_segs.empty() || paras_[i - 1].line_segs.empty()) return false;
        const int32_t first = p.line_segs.front().vertical_pos;
        const MeasuredParagraph* m = measured(i);
        const bool at_top = first == 0 || (first > 0 && m && px(first) <= m->spacing_before + 0.5);
        return at_top && paras_[i - 1].line_segs.back().vertical_pos >= std::max(first, 1);
    }
    // Whether paragraph i's stored first line goes on below the last line
    // of the paragraph above (rather than starting over in a new column or
    // page).
    bool stored_line_goes_on(size_t i) const {
        const HwpParagraph& p = paras_[i];
        if (p.line_segs_reflowed || i == 0 || p.line_segs.empty() || paras_[i - 1].line_segs.empty()) return false;
        return p.line_segs.front().vertical_pos > paras_[i - 1].line_segs.back().vertical_pos;
    }
    // Whether the paragraph's lines stand beside its tables, every one of
    // them square and set from the paragraph's top, and go on to the next
    // column by themselves: composed here beside them, or stored beside
    // them and starting over inside the paragraph.
    bool lines_beside_own_square_tables(const HwpParagraph& p) const {
        if (!composed_beside_object(p)) {
            if (stored_restart_line(p) == 0) return false;
            const double wcol = column_rect() ? column_rect()->width : page_areas_.body_area.width;
            const ResolvedParaStyle* ps = para_style(p);
            const double wtext = wcol - (ps ? ps->margin_left + ps->margin_right : 0.0);
            const model::LineSeg& first = p.line_segs.front();
            if (!(first.segment_width > 0 && (first.column_start > 0 || px(first.segment_width) < wtext - 1.0)))
                return false;
        }
        bool any = false;
        for (const model::Control& c : p.controls) {
            const HwpTable* t = ir::table(c);
            if (!t) continue;
            const model::CommonObjAttr& cm = t->common;
            if (cm.treat_as_char || cm.text_wrap != model::TextWrap::Square ||
                cm.vert_rel_to != model::VertRelTo::Para || cm.vert_align != model::VertAlign::Top)
                return false;
            any = true;
        }
        return any;
    }
    // How far below the top of paragraph i (its spacing before aside) the
    // objects drel's composed lines go below reach: a picture or drawing
    // object set top and bottom from above the paragraph's first line sends
    // every line below it. 0 when there is none. Stored lines (a saved
    // file's read back) take it where their first line stands that far down.
    double composed_lines_lead(size_t i) const;
    // A square-wrapped paper-anchored picture that starts below the text
    // placed so far: the lines above it stay where they are, and the first
    // line that would reach its top goes below it. Top and bottom from the
    // top of the column.
    struct PictureBand {
        double top = 0.0;
        double bottom = 0.0;
    };
    std::optional<PictureBand> picture_band_;
    bool neg_pending_ = false;
    // Height the paragraph's tables that are not treat-as-char added in the
    // current column by its controls, kept out of the in-line table cap.
    double block_tables_height_ = 0.0;
    // A paragraph whose text lines stayed in the column its table left
    // (leave_lines_behind): the table's pieces place no lines of it again.
    std::optional<size_t> lines_left_behind_;
    // A paragraph whose composed lines before its treat-as-char table stayed
    // in the column the table left (keep_lines_before_own_line_table).
    std::optional<size_t> lines_kept_before_table_;
    // Below an object across the body near the top of the page (on the page
    // or paper, wrapped top-and-bottom or square): later columns of the page
    // start there (the page floor of layout).
    double page_floor_ = 0.0;
    // Pictures and drawing objects set top and bottom down from the page or
    // the paper over the body's top on the current page: across [x0, x1)
    // (px), reaching `bottom` below the body's top with their outer margin.
    // The lines of every column they cross start below them. So do those of
    // the page's later columns, from `from_column` on, that an object set
    // from the top of a paragraph starting a column and across the page or
    // the paper stands over: set top and bottom, or set square, in those it
    // covers from side to side (`whole`), which leave no room beside it.
    struct TopFloor {
        double x0 = 0.0, x1 = 0.0, bottom = 0.0;
        uint16_t from_column = 0;
        bool whole = false;
    };
    std::vector<TopFloor> top_floors_;
    // By page and column: how far below the body's top objects set from a
    // paragraph starting a later column reach back over the column's top
    // (note_reaching_back), and the floors a pass before this one found so.
    std::map<std::pair<size_t, uint16_t>, double> reaching_back_, carried_floors_;
    // How much of the current column's height they take.
    double top_floor_taken_ = 0.0;
    // The zone's columns are balanced: where it ends, its last page's columns
    // are filled to equal height.
    bool balanced_ = false;
    // Columns of a multi-column zone as the stored layout filled them: where
    // its positions go back up between two paragraphs it began the next
    // column (or page). The place (page, column) the flow stood at the last
    // such point: when the flow has moved on since, it already made that
    // move. `stored_columns_`: the stored layout moved to another column in
    // the current zone on this page, so its columns need no balancing.
    std::pair<size_t, uint16_t> stored_move_at_{0, 0};
    // The pieces of the current paragraph's text: lines [start, end) on page
    // `page` in its column `slot` (the column's place in the page's list once
    // finished). An inline object goes with the piece that holds its line.
    struct TextPiece {
        size_t start = 0, end = 0, page = 0, slot = 0;
    };
    std::vector<TextPiece> text_pieces_;
    void note_piece(size_t start, size_t end) {
        ensure_page();
        text_pieces_.push_back(TextPiece{start, end, page_at_, page_here().columns.size()});
    }
    bool place_with_its_line(size_t i, size_t k);
    double lines_around(size_t i, size_t a, size_t b, double top, double bottom) const;
    bool place_against_lines(size_t i, const model::CommonObjAttr& cm, double h, double c0, double caption = 0.0,
                             const ir::TurnedReach& reach = {});
    bool lines_after_run_beside(size_t i, const model::CommonObjAttr& cm) const;
    // The room a caption of a picture or drawing object takes with it (px):
    // above or below it, its lines and gap; beside it, what of it reaches
    // below the object's foot. 0 for other controls.
    double caption_extent(const model::Control& c) const {
        const model::Caption* cap = nullptr;
        if (const model::Picture* pic = ir::picture(c))
            cap = pic->caption ? &*pic->caption : nullptr;
        else if (const model::ShapeObject* s = ir::shape(c))
            cap = s->caption();
        const model::CommonObjAttr* cm = ir::drawing_common(c);
        if (!cap || !cm) return 0.0;
        return caption_band_extent(dpi_, cap, px(cm->height), styles_);
    }
    bool stored_columns_ = false;
    void follow_stored_column(size_t i);
    // Parallel columns: each column runs on to the same column of the next
    // page; a column break goes to the next column at the top of the row
    // (the page and height where the row's first column started), and from
    // the last column to a new row below the deepest of its columns.
    bool parallel_ = false;
    size_t page_at_ = 0;
    struct RowMark {
        size_t page = 0;
        double y = 0.0;  // below the body top
    };
    RowMark row_start_;
    RowMark row_end_;
    // Footnote room taken on each page, for pages the cursor comes back to.
    struct NoteRoom {
        double height = 0.0;
        bool first_pending = true;
    };
    std::vector<NoteRoom> note_room_;
    // The note room of each column of the current page, by column index.
    std::vector<NoteRoom> column_note_room_;
    // Whether an object set down from the page or the paper, `h` px tall as
    // placed, stands inside the body of the page: wholly, or, no taller than
    // the body, from a top inside it hanging past its foot (the lines of its
    // band go on past the foot, not down the flow at its paragraph).
    bool stands_in_body(const model::CommonObjAttr& cm, double h) const {
        const text::Rect& body = page_areas_.body_area;
        const double top = down_set_top(cm, h);
        if (top < body.y - 0.5) return false;
        return top + h <= body.y + body.height + 0.5 || (h <= body.height && top < body.y + body.height - 0.5);
    }
    // The top of an object `h` px tall set down from the page or the paper,
    // as layout places it (px on the page).
    double down_set_top(const model::CommonObjAttr& cm, double h) const {
        const text::Rect& body = page_areas_.body_area;
        const bool paper = cm.vert_rel_to == model::VertRelTo::Paper;
        return ir::place_in_span(paper ? 0.0 : body.y, paper ? page_areas_.page_height : body.height, h,
                                 px(int32_t(cm.vertical_offset)), ir::vert_align_code(cm.vert_align));
    }
    // The left edge of an object set across the page or the paper, or from
    // `col` (px on the page).
    double object_left(const model::CommonObjAttr& cm, const text::Rect* col) const {
        const bool on_paper = cm.horz_rel_to == model::HorzRelTo::Paper;
        const bool on_page = on_paper || cm.horz_rel_to == model::HorzRelTo::Page || !col;
        const text::Rect& body = page_areas_.body_area;
        const double from = on_paper ? 0.0 : on_page ? body.x : col->x;
        const double span = on_paper ? page_areas_.page_width : on_page ? body.width : col->width;
        return ir::place_in_span(from, span, px(cm.width), px(int32_t(cm.horizontal_offset)),
                                 ir::horz_align_code(cm.horz_align));
    }
    // How far down from the body's top the objects over its top reach in
    // the current column.
    double top_floor_of_column() const {
        const text::Rect* col = column_rect();
        if (!col || zone_y_offset_ > 0.0) return 0.0;
        double floor = 0.0;
        for (const TopFloor& f : top_floors_) {
            if (column_index_ < f.from_column || !(f.x0 < col->x + col->width && f.x1 > col->x)) continue;
            if (f.whole && !(f.x0 <= col->x + 0.5 && f.x1 >= col->x + col->width - 0.5)) continue;
            floor = std::max(floor, f.bottom);
        }
        return floor;
    }
    // An object of paragraph i set from the paragraph's top and across the
    // page or the paper, the paragraph starting the current column: the
    // later columns of the page whose tops it stands over start below it.
    void note_reaching_top_floor(size_t i, const model::CommonObjAttr& cm, double caption) {
        if (cm.treat_as_char || zone_y_offset_ > 0.0 || column_count_ < 2 ||
            (cm.text_wrap != model::TextWrap::TopAndBottom && cm.text_wrap != model::TextWrap::Square) ||
            cm.vert_rel_to != model::VertRelTo::Para || cm.vert_align != model::VertAlign::Top ||
            (cm.horz_rel_to != model::HorzRelTo::Page && cm.horz_rel_to != model::HorzRelTo::Paper) ||
            cm.width == 0 || cm.height == 0 || top_floor_taken_ > 0.0 || page_floor_ > 0.0)
            return;
        const text::Rect* col = column_rect();
        if (!col) return;
        // The paragraph's first line is the column's first.
        const auto first = std::ranges::find_if(items_, [](const PageItem& item) {
            return item.get_if<PageItem::FullParagraph>() || item.get_if<PageItem::PartialParagraph>();
        });
        if (first == items_.end() || first->para_index() != i) return;
        if (const auto* part = first->get_if<PageItem::PartialParagraph>(); part && part->start_line != 0) return;
        const double top = px(int32_t(cm.vertical_offset)) - px(cm.margins[2]);
        const double bottom = px(int32_t(cm.vertical_offset)) + px(cm.height) + caption + px(cm.margins[3]);
        if (top > 0.5 || bottom <= 0.0) return;
        const double x = object_left(cm, col);
        top_floors_.push_back(TopFloor{x - px(cm.margins[0]), x + px(cm.width) + px(cm.margins[1]), bottom,
                                       uint16_t(column_index_ + 1), cm.text_wrap == model::TextWrap::Square});
        note_reaching_back(x - px(cm.margins[0]), x + px(cm.width) + px(cm.margins[1]), bottom,
                           cm.text_wrap == model::TextWrap::Square);
    }
    // The earlier columns of the page the object across [x0, x1) reaching
    // `bottom` below the body's top stands over (from side to side, when
    // `whole`): their lines were set before the object was met; a second
    // pass starts them below it (reaching_back()).
    void note_reaching_back(double x0, double x1, double bottom, bool whole) {
        if (parallel_ || pages_.empty()) return;
        for (uint16_t j = 0; j < column_index_ && j < page_areas_.columns.size(); ++j) {
            const text::Rect& c = page_areas_.columns[j];
            if (!(x0 < c.x + c.width && x1 > c.x)) continue;
            if (whole && !(x0 <= c.x + 0.5 && x1 >= c.x + c.width - 0.5)) continue;
            double& f = reaching_back_[{page_at_, j}];
            f = std::max(f, bottom);
        }
    }
    // The floor an earlier pass found for the current column of the page
    // (carried_floors_): its lines start below the objects that reach back
    // over its top from a later column.
    double carried_floor() const {
        if (carried_floors_.empty() || parallel_ || zone_y_offset_ > 0.0) return 0.0;
        const auto f = carried_floors_.find({pages_.empty() ? 0 : page_at_, column_index_});
        return f == carried_floors_.end() ? 0.0 : f->second;
    }
    // A column starting: it takes the carried floor.
    void take_carried_floor() {
        const double f = carried_floor();
        if (f <= top_floor_taken_) return;
        current_height_ = std::clamp(std::max(current_height_, f), 0.0, std::max(avail(), 0.0));
        top_floor_taken_ = f;
    }
    void note_top_floor(const model::CommonObjAttr& cm) {
        if (cm.treat_as_char || cm.text_wrap != model::TextWrap::TopAndBottom || zone_y_offset_ > 0.0 ||
            (cm.vert_rel_to != model::VertRelTo::Page && cm.vert_rel_to != model::VertRelTo::Paper) ||
            cm.width == 0 || cm.height == 0)
            return;
        const text::Rect& body = page_areas_.body_area;
        const double h = px(cm.height);
        const double top = down_set_top(cm, h);
        const double bottom = top + h + px(cm.margins[3]);
        if (top - px(cm.margins[2]) > body.y + 0.5 || bottom <= body.y) return;
        const text::Rect* col = column_rect();
        if (cm.horz_rel_to != model::HorzRelTo::Page && cm.horz_rel_to != model::HorzRelTo::Paper && !col) return;
        const double x = object_left(cm, col);
        top_floors_.push_back(TopFloor{x, x + px(cm.width), bottom - body.y});
        // The lines already in this column go down below it.
        const double extra = top_floor_of_column() - top_floor_taken_;
        if (extra > 0.0) {
            current_height_ += extra;
            top_floor_taken_ += extra;
        }
    }
    void note_page_floor(const model::CommonObjAttr& cm, double h) {
        if (column_count_ < 2 || zone_y_offset_ > 0.0 || cm.treat_as_char ||
            (cm.text_wrap != model::TextWrap::TopAndBottom && cm.text_wrap != model::TextWrap::Square) ||
            cm.vert_rel_to == model::VertRelTo::Para || cm.vert_align != model::VertAlign::Top)
            return;
        const text::Rect& body = page_areas_.body_area;
        if (px(cm.width) < 0.8 * body.width) return;
        const double top = px(int32_t(cm.vertical_offset)) - (cm.vert_rel_to == model::VertRelTo::Paper ? body.y : 0.0);
        if (top > body.height / 3) return;
        page_floor_ = std::max(page_floor_, top + h + px(cm.margins[3]));
    }
    // The stored line of each treat-as-char table outside the text line of
    // paragraph table_lines_para_ (outside_table_lines).
    std::vector<size_t> table_lines_;
    size_t table_lines_para_ = SIZE_MAX;
    const std::vector<size_t>& table_lines(size_t i) {
        if (table_lines_para_ != i) {
            table_lines_ = outside_table_lines(paras_[i]);
            table_lines_para_ = i;
        }
        return table_lines_;
    }
    double neg_x_ = 0.0;
    double neg_y_ = 0.0;

    // Paragraph-anchored tables that did not fit below where their paragraph
    // stands and wait for the top of the next column (height: what they take
    // there). The paragraph's text and the paragraphs after it go on filling
    // the column they left. `moved_in_para_`: a table of the current
    // paragraph was moved on (the tables after it stack below it there).
    struct MovedTable {
        size_t para = 0;
        size_t control = 0;
        double height = 0.0;
    };
    std::vector<MovedTable> moved_tables_;
    bool moved_in_para_ = false;

    // No-progress guard: pages started in a row without any item placed.
    size_t empty_pages_in_a_row_ = 0;
    std::optional<PaginationError> error_;
    size_t current_para_ = 0;
    // The paragraph after the last keep-with-next chain judged: its members
    // are not judged again one by one.
    size_t keep_chain_end_ = 0;
};

// --- moves -----------------------------------------------------------------

void Paginator::push_page() {
    PageContent page;
    page.areas = page_areas_;
    page.section_index = section_;
    page.page_index = uint32_t(std::min<size_t>(pages_.size(), UINT32_MAX));
    pages_.push_back(std::move(page));
    page_at_ = pages_.size() - 1;
    note_room_.resize(pages_.size());
}

// Puts the cursor on page k (which exists), zone_top below its body top, at
// the top of the current column. Only parallel columns come back to an
// earlier page.
void Paginator::goto_page(size_t k, double zone_top) {
    if (page_at_ < note_room_.size()) note_room_[page_at_] = NoteRoom{footnote_height_, first_footnote_pending_};
    page_at_ = k;
    if (k < note_room_.size()) {
        footnote_height_ = note_room_[k].height;
        first_footnote_pending_ = note_room_[k].first_pending;
    }
    zone_y_offset_ = zone_top;
    zone_areas_ = page_areas_;
    current_height_ = 0.0;
    columns_bottom_ = 0.0;
    zone_tallest_ = 0.0;
    page_floor_ = 0.0;
    top_floors_.clear();
    top_floor_taken_ = 0.0;
    vpos_base_.reset();
    table_placed_ = false;
    picture_band_.reset();
}

// The deepest point the current row of parallel columns has reached.
void Paginator::note_row_end() {
    const RowMark here{page_at_, zone_y_offset_ + current_height_};
    if (here.page > row_end_.page || (here.page == row_end_.page && here.y > row_end_.y)) row_end_ = here;
}

// A column break: the next column, or in parallel columns the next column
// of the row or a new row.
void Paginator::column_break() {
    if (!parallel_ || column_count_ < 2) {
        advance(false);
        return;
    }
    finish_column();
    note_row_end();
    if (column_index_ + 1 < column_count_) {
        ++column_index_;
        goto_page(row_start_.page, row_start_.y);
        return;
    }
    column_index_ = 0;
    goto_page(row_end_.page, row_end_.y);
    if (avail() < 1.0) {
        const uint16_t keep = column_index_;
        new_page();
        column_index_ = keep;
    }
    row_start_ = row_end_ = RowMark{page_at_, zone_y_offset_};
}

void Paginator::new_page() {
    if (parallel_ && column_count_ >= 2 && page_at_ + 1 < pages_.size()) {
        // A later column of a row of parallel columns runs on to a page an
        // earlier column of the row already reached.
        const uint16_t keep = column_index_;
        goto_page(page_at_ + 1, 0.0);
        column_index_ = keep;
        zone_started_ = false;
        wraps_.clear();
        return;
    }
    if (page_at_ < note_room_.size()) note_room_[page_at_] = NoteRoom{footnote_height_, first_footnote_pending_};
    // A page that received nothing before the next one starts means the
    // engine is not moving forward; a few in a row stop pagination.
    if (!pages_.empty() && pages_.back().columns.empty() && pages_.back().footnotes.empty() &&
        !pages_.back().endnotes) {
        if (++empty_pages_in_a_row_ > 2 && !error_)
            error_ = PaginationError{section_, current_para_, pages_.size()};
    } else {
        empty_pages_in_a_row_ = 0;
    }
    if (pages_.size() >= kMaxSectionPages && !error_)
        error_ = PaginationError{section_, current_para_, pages_.size(), true};
    push_page();
    column_index_ = 0;
    current_height_ = 0.0;
    columns_bottom_ = 0.0;
    footnote_height_ = 0.0;
    zone_y_offset_ = 0.0;
    zone_tallest_ = 0.0;
    page_floor_ = 0.0;
    top_floors_.clear();
    top_floor_taken_ = 0.0;
    first_footnote_pending_ = true;
    column_note_room_.clear();
    vpos_base_.reset();
    zone_started_ = false;
    table_placed_ = false;
    zone_areas_.reset();
    wraps_.clear();
    picture_band_.reset();
    stored_columns_ = false;
    take_carried_floor();
}

void Paginator::finish_column() {
    if (items_.empty()) return;
    ensure_page();
    ColumnContent col;
    col.items = std::move(items_);
    col.wrap_around_paras = std::move(wraps_);
    col.zone_areas = zone_areas_;
    col.zone_y_offset = zone_y_offset_;
    col.column_index = column_index_;
    col.carried_floor = carried_floor();
    page_here().columns.push_back(std::move(col));
    items_.clear();
    wraps_.clear();
    columns_bottom_ = std::max(columns_bottom_, zone_y_offset_ + current_height_);
}

void Paginator::advance(bool full) {
    finish_column();
    zone_tallest_ = std::max(zone_tallest_, full ? std::max(current_height_, avail()) : current_height_);
    if (parallel_ && column_count_ >= 2) {
        // A parallel column runs on in the same column of the next page.
        const uint16_t keep = column_index_;
        current_height_ = std::max(current_height_, avail());
        note_row_end();
        new_page();
        column_index_ = keep;
        note_row_end();
        place_moved_tables();
        return;
    }
    if (column_index_ + 1 < column_count_) {
        save_column_notes();
        ++column_index_;
        load_column_notes();
        top_floor_taken_ = top_floor_of_column();
        current_height_ = std::clamp(std::max(page_floor_, top_floor_taken_), 0.0, std::max(avail(), 0.0));
        take_carried_floor();
        picture_band_.reset();
    } else {
        new_page();
    }
    place_moved_tables();
}

// In a zone of two or more columns the stored layout says where each column
// ends: the first line of paragraph i stands higher than the last line of the
// paragraph before it. The flow moves on to the next column there (from the
// last column to a new page), unless it has moved on by itself since the
// last such point, which then was this move. Balanced columns end where the
// stored layout ended them, parallel columns keep their own rules.
void Paginator::follow_stored_column(size_t i) {
    if (column_count_ < 2 || parallel_ || i == 0) return;
    const HwpParagraph& p = paras_[i];
    const HwpParagraph& prev = paras_[i - 1];
    if (p.line_segs.empty() || prev.line_segs.empty() || p.line_segs_reflowed || prev.line_segs_reflowed) return;
    if (p.line_segs.front().vertical_pos >= prev.line_segs.back().vertical_pos) return;
    const std::pair<size_t, uint16_t> here{page_at_, column_index_};
    if (here == stored_move_at_ && column_has_items()) {
        if (column_index_ + 1 < column_count_) stored_columns_ = true;
        advance(false);
    }
    stored_move_at_ = {page_at_, column_index_};
}

// The end of a balanced zone: the text of its columns on the last page is
// spread over all its columns, top to bottom, so that they come out of equal
// height, the first ones taking the odd line. Only columns of whole and cut
// paragraphs are spread (objects and text beside them keep their places).
// A zone of normal columns that a new column definition ends on the page is
// evened out the same way where drel composed its lines (stored lines keep
// the columns their writer gave them). Columns a column break ends are not
// spread.
void Paginator::balance_zone(bool ended_by_definition) {
    const bool normal = !balanced_ && !parallel_ && ended_by_definition;
    if (!(balanced_ || normal) || column_count_ < 2 || pages_.empty() || stored_columns_) return;
    PageContent& page = pages_.back();
    // Notes set below the column their mark stands in stay with it.
    if (normal && notes_in_column() && !page.footnotes.empty()) return;
    size_t first = page.columns.size();
    while (first > 0 && std::abs(page.columns[first - 1].zone_y_offset - zone_y_offset_) < 0.01) --first;
    if (first == page.columns.size()) return;
    struct Unit {
        size_t para;
        size_t line;
        double height;
    };
    std::vector<Unit> units;
    for (size_t c = first; c < page.columns.size(); ++c) {
        const ColumnContent& col = page.columns[c];
        if (!col.wrap_around_paras.empty()) return;
        for (const PageItem& it : col.items) {
            size_t i, a, b;
            if (const auto* fp = it.get_if<PageItem::FullParagraph>()) {
                i = fp->para_index;
                a = 0;
                b = SIZE_MAX;
            } else if (const auto* pp = it.get_if<PageItem::PartialParagraph>()) {
                i = pp->para_index;
                a = pp->start_line;
                b = pp->end_line;
            } else {
                return;
            }
            const MeasuredParagraph* m = measured(i);
            if (!m || m->line_heights.empty() || m->line_spacings.size() != m->line_heights.size()) return;
            if (normal && !paras_[i].line_segs_reflowed) return;
            // A column break ends its column where the writer wanted it.
            if (paras_[i].break_type == 4 && a == 0 && !units.empty()) return;
            const size_t n = m->line_heights.size();
            b = std::min(b, n);
            for (size_t j = a; j < b; ++j) {
                double h = m->line_heights[j] + m->line_spacings[j];
                if (j == 0) h += m->spacing_before;
                if (j + 1 == n) h += m->spacing_after;
                units.push_back(Unit{i, j, h});
            }
        }
    }
    if (units.empty()) return;
    double total = 0.0;
    for (const Unit& u : units) total += u.height;
    std::vector<ColumnContent> cols;
    std::vector<double> heights;
    const ColumnContent& model_col = page.columns[first];
    double filled = 0.0;
    size_t u = 0;
    for (size_t c = 0; c < column_count_ && u < units.size(); ++c) {
        const double column_start = filled;
        ColumnContent col;
        col.zone_areas = model_col.zone_areas;
        col.zone_y_offset = model_col.zone_y_offset;
        col.column_index = c;
        const double target = total * double(c + 1) / double(column_count_) - 0.01;
        const bool last = c + 1 == column_count_;
        while (u < units.size() && (last || filled < target || col.items.empty())) {
            const size_t i = units[u].para;
            const size_t a = units[u].line;
            size_t b = a;
            while (u < units.size() && units[u].para == i && (last || filled < target || b == a)) {
                filled += units[u].height;
                ++b;
                ++u;
            }
            const MeasuredParagraph* m = measured(i);
            if (a == 0 && b == m->line_heights.size())
                col.items.push_back(PageItem::FullParagraph{i});
            else
                col.items.push_back(PageItem::PartialParagraph{i, a, b});
        }
        cols.push_back(std::move(col));
        heights.push_back(filled - column_start);
    }
    page.columns.resize(first);
    for (ColumnContent& col : cols) page.columns.push_back(std::move(col));
    // The zone is now as tall as its tallest column (a later one may come
    // out a little taller where a line does not divide); the last one ends
    // the text.
    zone_tallest_ = std::ranges::max(heights);
    current_height_ = heights.back();
}

// --- footnotes ---------------------------------------------------------------

double Paginator::footnote_height_of(const model::Note& note) const {
    // The room the note area takes to draw the note.
    const double h = note_paragraphs_height(note.paragraphs, styles_, dpi_);
    return h > 0.0 ? h : px(1600);
}

void Paginator::count_footnote(double h) {
    if (first_footnote_pending_) {
        footnote_height_ += fn_separator_;
        first_footnote_pending_ = false;
    } else {
        footnote_height_ += fn_between_;
    }
    footnote_height_ += h;
}

void Paginator::push_footnote(FootnoteRef ref, const model::Note& note) {
    if (pages_.empty()) return;
    PageContent& page = page_here();
    if (notes_in_column() || !page.footnote_columns.empty()) {
        page.footnote_columns.resize(page.footnotes.size(), 0);
        page.footnote_columns.push_back(notes_in_column() ? column_index_ : 0);
    }
    page.footnotes.push_back(std::move(ref));
    count_footnote(footnote_height_of(note));
}

std::vector<Paginator::LineNote> Paginator::line_notes(size_t i) const {
    std::vector<LineNote> notes;
    const HwpParagraph& p = paras_[i];
    for (size_t k = 0; k < p.controls.size(); ++k) {
        const model::Control& c = p.controls[k];
        auto add = [&](FootnoteRef ref, const model::Note& n) {
            notes.push_back(LineNote{control_line_index(p, k).value_or(0), std::move(ref), &n, footnote_height_of(n)});
        };
        if (const model::Note* n = ir::footnote(c)) {
            add(FootnoteRef::Body{i, k, n->number}, *n);
        } else if (const model::ShapeObject* s = ir::shape(c)) {
            if (const model::DrawText* tb = ir::shape_text_box(*s))
                for (size_t tp = 0; tp < tb->paragraphs.size(); ++tp) {
                    const auto& ctrls = tb->paragraphs[tp].controls;
                    for (size_t tc = 0; tc < ctrls.size(); ++tc)
                        if (const model::Note* tn = ir::footnote(ctrls[tc]))
                            add(FootnoteRef::ShapeText{i, k, tp, tc, tn->number}, *tn);
                }
        } else if (const HwpTable* t = ir::table(c); t && in_text_line(p, *t)) {
            for (CellNote& cn : cell_notes(i, k, *t)) add(std::move(cn.ref), *cn.note);
        }
    }
    std::stable_sort(notes.begin(), notes.end(), [](const LineNote& a, const LineNote& b) { return a.line < b.line; });
    return notes;
}

double Paginator::notes_height(const std::vector<LineNote>& notes, size_t a, size_t b) const {
    double h = 0.0;
    bool first = first_footnote_pending_;
    for (size_t n = a; n < b; ++n) {
        h += first ? fn_separator_ : fn_between_;
        first = false;
        h += notes[n].height;
    }
    return h;
}

double Paginator::note_room_with(double fn) const {
    if (!(fn > 0.0)) return 0.0;
    if (notes_blocked(fn)) return std::numeric_limits<double>::infinity();
    const double taken = footnote_height_ > 0.0 ? footnote_height_ + fn_gap_ : 0.0;
    return footnote_height_ + fn + fn_gap_ - taken;
}

double Paginator::note_room_for(const std::vector<LineNote>& notes, size_t a, size_t b) const {
    if (a >= b) return 0.0;
    return note_room_with(notes_height(notes, a, b));
}

// Keeps the current column's note room while the flow moves to another
// column of the page.
void Paginator::save_column_notes() {
    if (!notes_each_column_) return;
    if (column_note_room_.size() <= column_index_) column_note_room_.resize(size_t(column_index_) + 1);
    column_note_room_[column_index_] = NoteRoom{footnote_height_, first_footnote_pending_};
}

// The note room of the column the flow is now in: its own, or, for text
// that spans the columns, that of the column with the most notes.
void Paginator::load_column_notes() {
    if (!notes_each_column_ || column_note_room_.empty()) return;
    if (notes_in_column()) {
        const NoteRoom r = column_index_ < column_note_room_.size() ? column_note_room_[column_index_] : NoteRoom{};
        footnote_height_ = r.height;
        first_footnote_pending_ = r.first_pending;
        return;
    }
    for (const NoteRoom& r : column_note_room_) {
        footnote_height_ = std::max(footnote_height_, r.height);
        first_footnote_pending_ = first_footnote_pending_ && r.first_pending;
    }
}

// --- endnotes ------------------------------------------------------------------

// The endnotes after the body: the separator below the body's last item, then
// each note's paragraphs line by line with the shape's spacing between two
// notes. A line that does not fit goes to a new page, where the notes go on
// from the body top; a page takes at least one line, so a line taller than the
// body still moves on. A block whose separator and first line do not fit
// below the body begins on a new page, with its separator.
void Paginator::flow_endnotes() {
    const EndnoteFlow& flow = *endnotes_;
    result_.endnotes = flow.refs;
    const model::NoteShape* shape = flow.shape;
    // The rule takes the room the endnote area draws it in.
    const double separator =
        shape ? px(std::max<int16_t>(int16_t(shape->separator_margin_top), 0)) + note_separator_thickness(*shape) +
                    px(std::max<int16_t>(int16_t(shape->separator_margin_bottom), 0))
              : px(400);
    const double between = shape ? px(std::max<int16_t>(int16_t(shape->note_spacing), 0)) : 0.0;

    // The body ends on the last page, below the deepest column of its zone.
    if (page_at_ + 1 != pages_.size()) goto_page(pages_.size() - 1, 0.0);
    double y = zone_y_offset_ + std::max(zone_tallest_, current_height_);
    auto room = [&] { return body_height() - footnote_height_ - (footnote_height_ > 0.0 ? fn_gap_ : 0.0); };
    bool block_open = false;    // the separator is placed
    bool page_has_lines = false;

    auto place = [&](size_t note, size_t para, size_t line) {
        PageContent& page = page_here();
        if (!page.endnotes) page.endnotes = PageEndnotes{};
        auto& lines = page.endnotes->lines;
        if (!lines.empty() && lines.back().note == note && lines.back().para_index == para &&
            lines.back().end_line == line)
            ++lines.back().end_line;
        else
            lines.push_back(EndnoteLines{note, para, line, line + 1});
        page_has_lines = true;
    };

    for (size_t n = 0; n < flow.refs.size(); ++n) {
        const model::Note* note = n < flow.notes.size() ? flow.notes[n] : nullptr;
        if (!note) continue;
        for (size_t k = 0; k < note->paragraphs.size(); ++k) {
            const HwpParagraph& p = note->paragraphs[k];
            const ComposedParagraph cp = compose_paragraph(p);
            const MeasuredParagraph m = measure_paragraph(dpi_, p, &cp, styles_, k, false, false, 0.0);
            // A paragraph without lines still takes its one (empty) line.
            const size_t lines = std::max<size_t>(m.line_heights.size(), 1);
            for (size_t j = 0; j < lines; ++j) {
                double h = j < m.line_heights.size()
                               ? m.line_heights[j] + (j < m.line_spacings.size() ? m.line_spacings[j] : 0.0)
                               : std::max(m.total_height - m.spacing_before - m.spacing_after, 0.0);
                if (j == 0) h += m.spacing_before;
                if (j + 1 == lines) h += m.spacing_after;
                // Objects set between lines stand at the paragraph's top: its
                // text (the note's number in its first paragraph) goes below them.
                if (const double objects = j == 0 ? note_block_objects_height(p, dpi_) : 0.0; objects > 0.0)
                    h = k == 0 || note_paragraph_has_text(p)
                            ? h + objects
                            : std::max(h, m.spacing_before + objects + (j + 1 == lines ? m.spacing_after : 0.0));
                double lead = !block_open ? separator : (k == 0 && j == 0 && page_has_lines) ? between : 0.0;
                if (y + lead + h > room() + 0.5 && (y > 0.0 || page_has_lines)) {
                    new_page();
                    if (error_) return;
                    y = 0.0;
                    page_has_lines = false;
                    lead = !block_open ? separator : 0.0;
                }
                if (!block_open) {
                    PageContent& page = page_here();
                    page.endnotes = PageEndnotes{y, true, {}};
                    block_open = true;
                }
                place(n, k, j);
                y += lead + h;
            }
        }
    }
}

// --- the section ---------------------------------------------------------------

std::expected<PaginationResult, PaginationError> Paginator::run() {
    take_carried_floor();
    for (size_t i = 0; i < paras_.size(); ++i) {
        current_para_ = i;
        paragraph(i);
        if (error_) return std::unexpected(*error_);
    }
    // Tables still waiting for a column go to the top of the next one (each
    // new column takes at least one of them).
    for (size_t guard = 0, n = moved_tables_.size(); !moved_tables_.empty() && guard <= n && !error_; ++guard)
        advance();
    if (error_) return std::unexpected(*error_);
    finish_column();
    balance_zone();
    ensure_page();
    if (endnotes_ && !endnotes_->refs.empty()) {
        flow_endnotes();
        if (error_) return std::unexpected(*error_);
    }
    for (PageContent& page : pages_)
        for (ColumnContent& col : page.columns) {
            for (WrapAroundPara& w : col.wrap_around_paras) result_.wrap_around_paras.push_back(w);
            col.wrap_around_paras.clear();
        }
    const PageControls pc = collect_page_controls(paras_, section_);
    renumber_section_pages(pages_, pc.page_number_pos, pc.page_hides, pc.new_numbers, 1);
    assign_headers_footers(pages_, paras_, ms_, styles_, dpi_, pc.candidates);
    return std::move(result_);
}

// Places paragraph i. Returns false when the paragraph was set
// beside a wrapped object instead of being placed.
bool Paginator::paragraph(size_t i) {
    const HwpParagraph& p = paras_[i];
    text_pieces_.clear();
    const MeasuredParagraph* m = measured(i);
    double h = m ? m->total_height : 0.0;
    const bool block = m && m->has_block_table;
    const ResolvedParaStyle* style = para_style(p);
    const auto& segs = p.line_segs;

    // Hide blank lines at the bottom of a page.
    if (hide_empty_) {
        if (page_at_ + 1 != hidden_pages_) {
            hidden_count_ = 0;
            hidden_pages_ = page_at_ + 1;
        }
        if (p.controls.empty() && blank_without_controls(p.text) && column_has_items() &&
            current_height_ + h > std::max(avail(), 0.0) && hidden_count_ < 2) {
            result_.hidden_empty_paras.insert(i);
            ++hidden_count_;
            h = 0.0;
        }
    }

    // A pending negative-spacing group ends here.
    if (neg_pending_ && !block) {
        if (!(style && style->line_spacing_type == kFixedSpacing)) {
            if (neg_x_ > neg_y_) current_height_ += neg_x_ - neg_y_;
            neg_pending_ = false;
        }
    }

    // Column break.
    if (p.break_type == 4 && (column_has_items() || (parallel_ && !pages_.empty()))) column_break();

    // Multi-column break opens a new zone.
    if (p.break_type == 2) {
        finish_column();
        balance_zone(std::ranges::any_of(p.controls, [](const model::Control& c) { return ir::column_def(c); }));
        // The new zone starts below the tallest column of the zone before
        // it. The stored bottom of the last line before the break (counted
        // from the top of the page, or of that zone when it lies above it)
        // stands for the column that line ends; columns finished before it
        // count with their measured height.
        double zone_top = zone_y_offset_ + current_height_;
        if (parallel_ && column_count_ >= 2 && !pages_.empty()) {
            // Below the deepest column of the last row of parallel columns.
            note_row_end();
            goto_page(row_end_.page, row_end_.y);
            zone_top = row_end_.y;
        } else if (i > 0) {
            for (size_t j = i; j-- > 0;) {
                if (paras_[j].line_segs.empty()) continue;
                // Lines we composed have no stored place: the measured
                // height holds.
                if (paras_[j].line_segs_reflowed) break;
                const auto& last = paras_[j].line_segs.back();
                double v = px(double(last.vertical_pos) + last.line_height + last.line_spacing);
                if (v >= 1.0) {
                    if (v <= zone_y_offset_ + 0.5) v += zone_y_offset_;
                    zone_top = v;
                }
                break;
            }
        }
        zone_y_offset_ = std::max(zone_top, zone_y_offset_ + zone_tallest_);
        zone_tallest_ = 0.0;
        save_column_notes();
        column_index_ = 0;
        current_height_ = 0.0;
        page_floor_ = 0.0;
        top_floors_.clear();
        top_floor_taken_ = 0.0;
        zone_started_ = true;
        stored_columns_ = false;
        take_carried_floor();
        for (const model::Control& c : p.controls)
            if (const model::ColumnDef* cd = ir::column_def(c)) {
                column_count_ = std::max<uint16_t>(cd->column_count, 1);
                balanced_ = cd->column_type == 1;
                parallel_ = cd->column_type == 2;
                page_areas_ = text::column_areas(page_def_, *cd, dpi_);
                zone_areas_ = page_areas_;
                break;
            }
        load_column_notes();
        // A zone whose first line no longer fits below the zones above it
        // starts at the top of a new page (as the stored layout does).
        const double first_line = (m && !m->line_heights.empty()) ? m->line_heights.front() : 0.0;
        if (zone_y_offset_ >= 1.0 && !pages_.empty() && !page_here().columns.empty() && avail() < first_line) {
            new_page();
            zone_started_ = true;
            zone_areas_ = page_areas_;
        }
        row_start_ = row_end_ = RowMark{page_at_, zone_y_offset_};
        stored_move_at_ = {page_at_, column_index_};
    }

    // Page break.
    if ((p.break_type == 3 || p.break_type == 1 || (style && style->page_break_before)) && column_has_items())
        break_page();

    follow_stored_column(i);

    // A full-page picture behind the text.
    bool background = false;
    {
        bool first_case = false, second_case = false;
        if (!segs.empty()) {
            first_case = i > 0 && segs.front().vertical_pos == 0 && !paras_[i - 1].line_segs.empty() &&
                         paras_[i - 1].line_segs.back().vertical_pos >= 1;
            if (segs.front().vertical_pos >= 1 && i + 1 < paras_.size() && !paras_[i + 1].line_segs.empty() &&
                paras_[i + 1].line_segs.front().vertical_pos == 0) {
                for (const model::Control& c : p.controls)
                    if (const model::Picture* pic = ir::picture(c); pic && pic->common.flow_with_text)
                        second_case = true;
            }
        }
        if ((first_case || second_case) && only_space(p.text)) {
            bool full_page = false;
            for (const model::Control& c : p.controls) {
                const model::Picture* pic = ir::picture(c);
                if (!pic) continue;
                const auto& cm = pic->common;
                if (!cm.treat_as_char && cm.text_wrap == model::TextWrap::BehindText &&
                    cm.vert_rel_to == model::VertRelTo::Para && cm.vert_align == model::VertAlign::Top &&
                    cm.vertical_offset == 0 && px(cm.height) + h >= body_height()) {
                    full_page = true;
                    break;
                }
            }
            if (full_page) {
                if (column_has_items()) {
                    const bool all_blank = std::all_of(items_.begin(), items_.end(), [&](const PageItem& it) {
                        const auto* fp = it.get_if<PageItem::FullParagraph>();
                        return fp && fp->para_index < paras_.size() && only_space(paras_[fp->para_index].text) &&
                               paras_[fp->para_index].controls.empty();
                    });
                    if (all_blank) {
                        items_.clear();
                        current_height_ = 0.0;
                        vpos_base_.reset();
                    } else {
                        break_page();
                    }
                }
                background = second_case;
            }
        }
    }

    // A block-table paragraph that does not fit moves on.
    const auto tac_tables = inline_tables(p.controls);
    {
        const double d = (block && !tac_tables.empty()) ? tac_table_block_height(i, h) : h;
        double t = 0.0;
        if (!tac_tables.empty() && !segs.empty() && segs.back().line_spacing > 0) t = px(segs.back().line_spacing);
        // Tables anchored at the top of the paragraph go on by themselves
        // when they do not fit (see place_table): the paragraph stays as long
        // as its lines fit, the last one's spacing hanging below as text may.
        if (tac_tables.empty() && !segs.empty() && segs.back().line_spacing > 0 && anchored_tables_only(p))
            t = px(segs.back().line_spacing);
        const double a = std::max(avail(), 0.0) + 0.5;
        // Lines drel composed beside square tables of their own go on to
        // the next column by themselves; the tables move on only when they do
        // not fit (composed_object_overflows).
        if (a < d + current_height_ && a < d + current_height_ - t && tac_tables.size() < 2 && block &&
            column_has_items() && !lines_beside_own_square_tables(p)) {
            for (size_t k = 0; k < p.controls.size(); ++k)
                if (const HwpTable* tk = ir::table(p.controls[k])) {
                    leave_lines_behind(i, k, *tk);
                    keep_lines_before_own_line_table(i, k, *tk);
                    break;
                }
            advance();
        }
    }

    if (column_has_items() && composed_object_overflows(i)) advance();
    if (keep_with_next_moves(i)) advance();

    // Open the page and take the stored base of its positions.
    ensure_page();
    if (!vpos_base_ && !segs.empty()) vpos_base_ = segs.front().vertical_pos;

    // Follow the stored bottom of the previous paragraph.
    // The stored bottom belongs to the column the previous paragraph ended
    // in: a column that has just started (the previous paragraph ended in the
    // column before, whose stored positions run on from the page's base) does
    // not follow it.
    // Nor does a column that the previous paragraph opened itself after the
    // column before ran full: its stored positions lie in that other column.
    const auto prev_opened_column = [&] {
        return column_index_ > 0 && std::all_of(items_.begin(), items_.end(), [&](const PageItem& it) {
                   return it.para_index() + 1 == i;
               });
    };
    // Lines drel composed stand one below the other from column to column
    // of a zone: only in its first column do they give a place in it.
    const bool composed_in_later_column = i > 0 && paras_[i - 1].line_segs_reflowed && column_index_ > 0;
    if (table_placed_ && i > 0 && vpos_base_ && column_has_items() && !prev_opened_column() &&
        !composed_in_later_column) {
        const HwpParagraph& prev = paras_[i - 1];
        bool floating = false;
        for (const model::Control& c : prev.controls) {
            if (const model::ShapeObject* s = ir::shape(c)) {
                const auto& cm = ir::shape_common(*s);
                if (cm.treat_as_char || cm.text_wrap == model::TextWrap::BehindText ||
                    cm.text_wrap == model::TextWrap::InFrontOfText)
                    floating = true;
            } else if (const model::Picture* pic = ir::picture(c)) {
                if (pic->common.treat_as_char) floating = true;
            } else if (ir::equation(c)) {
                floating = true;
            }
        }
        if (!floating) {
            const model::LineSeg* found = nullptr;
            for (size_t j = prev.line_segs.size(); j-- > 0;) {
                const auto& s = prev.line_segs[j];
                if (full_width_line(s)) {
                    found = &s;
                    break;
                }
            }
            if (found && !(found->vertical_pos == 0 && i - 1 != 0)) {
                // Stored positions count from the page's top, the column's
                // height from its zone's.
                const double b = px(double(int64_t(found->vertical_pos) - *vpos_base_ + found->line_height +
                                           found->line_spacing)) -
                                 zone_y_offset_;
                if (b > current_height_ && b > 0.0 && b <= std::max(avail(), 0.0)) current_height_ = b;
            }
        }
    }

    // Paragraphs drel composed after one set beside a square object follow
    // their composed places; they do not flow around the object as stored
    // text does.
    const bool follows_composed = follow_composed_host(i);

    // Paragraphs that flow beside a square-wrapped object.
    if (anchor_ && !follows_composed) {
        bool objects = false;
        for (const model::Control& c : p.controls)
            if (ir::shape(c) || ir::picture(c) || ir::footnote(c) || ir::equation(c)) objects = true;
        if (objects == block) {
            const int32_t cs = segs.empty() ? 0 : segs.front().column_start;
            const int32_t sw = segs.empty() ? 0 : segs.front().segment_width;
            const bool blank = p.controls.empty() && only_space(p.text);
            const bool any_match = std::any_of(segs.begin(), segs.end(), [&](const model::LineSeg& s) {
                return s.column_start == anchor_->column_start && s.segment_width == anchor_->segment_width;
            });
            bool wrap = (cs == anchor_->column_start && sw == anchor_->segment_width) ||
                        (any_match && (blank || anchor_->by_picture)) ||
                        (!any_match && anchor_->segment_width == 0 && sw > 0 && sw < half_text_width_ && blank);
            // A paragraph whose stored first line stands above the object
            // paragraph's first line (the stored layout began a column or a
            // page with it) runs beside nothing here, whatever its piece.
            if (wrap && !segs.empty() && !paras_[anchor_->para].line_segs.empty() &&
                segs.front().vertical_pos < paras_[anchor_->para].line_segs.front().vertical_pos)
                wrap = false;
            // Beside a picture or table placed whole here, the paragraph's
            // lines below the object's foot take their room too. One that
            // runs on past the column's foot (or whose lines start over on the
            // next page) cannot stay beside it: it is placed as any other, its
            // lines going on there, starting at its stored place beside the
            // object (layout sets it there too).
            std::optional<double> bottom, place;
            // Nor one the flow has already carried on to another page than
            // the object's: nothing of it would stand beside the object.
            if (wrap && anchor_->placed &&
                (anchor_->placed->page != page_at_ || anchor_->placed->column != column_index_))
                wrap = false;
            if (wrap && anchor_->placed) {
                bottom = wrap_bottom(p);
                if (bottom && *bottom > std::max(avail(), 0.0) + 0.5) {
                    wrap = false;
                    // Its first line at its stored place, below its own
                    // spacing before.
                    place = anchor_->placed->top +
                            px(double(int64_t(segs.front().vertical_pos) - anchor_->placed->first_vpos)) -
                            (m ? m->spacing_before : 0.0);
                }
            }
            if (wrap) {
                wraps_.push_back(WrapAroundPara{i, anchor_->para, !blank});
                if (bottom) current_height_ = std::max(current_height_, *bottom);
                return false;
            }
            anchor_.reset();
            if (place) current_height_ = *place;
        }
    }

    // A picture band below the text reached so far takes effect at the
    // first line that would run into it; a line that reaches into the band
    // by a fraction of a pixel already goes below it.
    if (picture_band_) {
        const MeasuredParagraph* m = measured(i);
        const double first = (!block && m && !m->line_heights.empty()) ? m->line_heights.front() : h;
        if (current_height_ + first > picture_band_->top + kBandSlack) {
            current_height_ = std::max(current_height_, picture_band_->bottom);
            picture_band_.reset();
        }
    }

    // Text.
    const double text_top = current_height_;
    const size_t text_page = page_at_;
    const uint16_t text_column = column_index_;
    if (!block && !background) place_text(i, h);

    // Controls.
    const double c0 = current_height_;
    const size_t pages_before = page_at_;
    place_controls(i, h, c0);
    const bool page_started = page_at_ != pages_before;

    if (block && !page_started) table_placed_ = true;
    if (block && tac_tables.empty()) {
        for (size_t k = 0; k < p.controls.size(); ++k)
            if (const HwpTable* t = ir::table(p.controls[k]);
                t && !t->common.treat_as_char && t->common.text_wrap == model::TextWrap::Square) {
                anchor_ = Anchor{i, segs.empty() ? 0 : segs.front().column_start,
                                 segs.empty() ? 0 : segs.front().segment_width, false, {}};
                // Placed whole in this column, from its paragraph's top.
                if (!page_started && !segs.empty() && t->common.vert_rel_to == model::VertRelTo::Para &&
                    std::find(items_.begin(), items_.end(), PageItem(PageItem::Table{i, k})) != items_.end())
                    anchor_->placed = Anchor::Top{text_top, segs.front().vertical_pos, page_at_, column_index_};
                break;
            }
    }
    for (const model::Control& c : p.controls) {
        const model::CommonObjAttr* cm = nullptr;
        if (const model::Picture* pic = ir::picture(c))
            cm = &pic->common;
        else if (const model::ShapeObject* s = ir::shape(c); s && ir::shape_is_picture(*s))
            cm = &ir::shape_common(*s);
        if (!cm || cm->treat_as_char || cm->text_wrap != model::TextWrap::Square) continue;
        // A first line that runs the full column width at the column's left
        // edge has nothing set beside it: text that follows with the same
        // line is ordinary text, not text flowing around the picture.
        if (!segs.empty() && segs.front().column_start < 1 && full_width_line(segs.front())) break;
        if (!segs.empty() && (segs.front().column_start >= 1 || segs.front().segment_width >= 1)) {
            anchor_ = Anchor{i, segs.front().column_start, segs.front().segment_width, true, {}};
            // Its first line stands below its spacing before, where the
            // stored places of the lines beside the picture count from.
            if (!page_started && page_at_ == text_page && column_index_ == text_column && !block && !background &&
                std::find(items_.begin(), items_.end(), PageItem(PageItem::FullParagraph{i})) != items_.end())
                anchor_->placed = Anchor::Top{text_top + (m ? m->spacing_before : 0.0), segs.front().vertical_pos,
                                              page_at_, column_index_};
            break;
        }
    }

    if (p.line_segs_reflowed && !segs.empty() && !background && page_at_ == text_page &&
        column_index_ == text_column &&
        std::any_of(p.controls.begin(), p.controls.end(), [](const model::Control& c) {
            const model::CommonObjAttr* cm = ir::square_placed(c);
            return cm && cm->width != 0 && cm->height != 0 && cm->vert_align == model::VertAlign::Top;
        }) &&
        ir::composed_run_beside_square_object(paras_, i, [&](const HwpParagraph& q) { return composed_beside_object(q); }) &&
        (block || std::find(items_.begin(), items_.end(), PageItem(PageItem::FullParagraph{i})) != items_.end()))
        composed_host_ = ComposedHost{i, text_top, segs.front().vertical_pos, page_at_, column_index_};

    // In-line tables and what the stored lines say of them.
    const bool inline_handled = !tac_tables.empty() && h > 0.0 && !page_started;
    if (inline_handled) adjust_for_inline_tables(i, h, c0);
    if (inline_handled && !segs.empty()) {
        neg_pending_ = false;
        if (segs.front().line_spacing < 0) {
            neg_pending_ = true;
            neg_x_ = px(segs.front().line_height);
            neg_y_ = block ? 0.0 : h;
        }
    } else if (neg_pending_ && !block) {
        neg_y_ += h;
    }
    return true;
}

// The height of a paragraph with a block table and treat-as-char tables.
double Paginator::tac_table_block_height(size_t i, double) {
    const HwpParagraph& p = paras_[i];
    const MeasuredParagraph* m = measured(i);
    const std::vector<size_t>& lines = table_lines(i);
    double d = 0.0;
    size_t k = 0;
    // Tables side by side on one stored line take the tallest one's height.
    std::map<size_t, double> row_height;
    for (size_t ci = 0; ci < p.controls.size(); ++ci) {
        const HwpTable* t = ir::table(p.controls[ci]);
        if (!t || !t->common.treat_as_char) continue;
        double e = 0.0;
        if (const MeasuredTable* mt = measured_table(i, ci)) {
            e += mt->total_height - mt->caption_height;
            if (mt->caption_height > 0.0 && t->caption) e -= px(int16_t(t->caption->gap));
        }
        e += px(ir::in_line_table_margins(*t).top);
        const size_t line = ci < lines.size() && lines[ci] != kNoLine ? lines[ci] : k;
        if (auto it = row_height.find(line); it != row_height.end()) {
            if (e > it->second) {
                d += e - it->second;
                it->second = e;
            }
            continue;
        }
        row_height.emplace(line, e);
        d += e;
        if (k < p.line_segs.size() && p.line_segs[k].line_spacing > 0) d += px(p.line_segs[k].line_spacing);
        ++k;
    }
    for (const model::LineSeg& s : p.line_segs)
        if (s.text_height > 0 && int64_t(s.text_height) * 3 < s.line_height)
            d += px(double(s.text_height) + s.line_spacing);
    if (m) d += m->spacing_before + m->spacing_after;
    return d;
}

// Keep with next: a chain of paragraphs that keep with the next one,
// starting at paragraph i, goes on to the next column when the chain and the start of
// the paragraph after it (its first line, the first two when it avoids a
// lone line at a column foot, all of it when it keeps its lines together)
// do not fit below what the column holds. A chain at the top of a column,
// one that would not fit on an empty page, and one that ends the section or
// is followed by a break stay where they are. Before a block table the start
// is the table's top part (table_top_part). Stored lines carry their own
// page starts: a chain of them moves only where its first line starts the
// next page or column (as a file whose lines drel composed stores a chain
// it moved), its members being the stored paragraphs after it.
bool Paginator::keep_with_next_moves(size_t i) {
    if (i < keep_chain_end_ || !column_has_items() || anchor_ || composed_host_) return false;
    const bool stored = !paras_[i].line_segs_reflowed;
    if (stored && !stored_restart_at(i)) return false;
    const auto member = [&](size_t j) {
        const HwpParagraph& p = paras_[j];
        const ResolvedParaStyle* st = para_style(p);
        const MeasuredParagraph* mj = measured(j);
        return st && st->keep_with_next && p.line_segs_reflowed != stored && mj && !mj->has_block_table &&
               !composed_beside_object(p) && (j == i || !stored || stored_restart_line(p) == 0);
    };
    if (!member(i)) return false;
    // The notes of the chain and of the lines of the next paragraph that
    // stand with it go on the page with them.
    std::vector<LineNote> notes;
    double chain = 0.0;
    size_t j = i;
    for (; j < paras_.size() && member(j) && (j == i || paras_[j].break_type == 0); ++j) {
        chain += measured(j)->total_height;
        for (LineNote& n : line_notes(j)) notes.push_back(std::move(n));
    }
    keep_chain_end_ = j;
    if (j >= paras_.size()) return false;
    const HwpParagraph& next = paras_[j];
    const ResolvedParaStyle* ns = para_style(next);
    const MeasuredParagraph* nm = measured(j);
    if (!nm || nm->line_heights.empty() || next.break_type != 0 || (ns && ns->page_break_before)) return false;
    double need = 0.0;
    if (nm->has_block_table) {
        const std::optional<double> top = table_top_part(j);
        if (!top) return false;
        need = *top;
        // The notes in the cells of the rows that start the table (all of
        // them for a table that goes on whole).
        for (size_t k = 0; k < next.controls.size(); ++k) {
            const HwpTable* t = ir::table(next.controls[k]);
            if (!t) continue;
            const MeasuredTable* mt = measured_table(j, k);
            const size_t rows = t->common.treat_as_char || t->page_break == model::TablePageBreak::None ? SIZE_MAX
                                : mt && mt->repeat_header && mt->has_header_cells                        ? 2
                                                                                                        : 1;
            for (CellNote& cn : cell_notes(j, k, *t))
                if (cn.cell < t->cells.size() && t->cells[cn.cell].row < rows)
                    notes.push_back(LineNote{0, std::move(cn.ref), cn.note, footnote_height_of(*cn.note)});
            break;
        }
    } else {
        const size_t lines = nm->line_heights.size();
        const bool whole = ns && ns->keep_lines;
        const size_t first = whole ? lines : ns && ns->widow_orphan && lines >= 2 ? 2 : 1;
        need = whole ? nm->total_height : nm->spacing_before + advances(j, 0, first) - nm->line_spacings[first - 1];
        for (LineNote& n : line_notes(j))
            if (n.line < first) notes.push_back(std::move(n));
    }
    // On an empty page the notes take their separator, the spacing between
    // them and the gap above them.
    double fresh = 0.0;
    for (size_t n = 0; n < notes.size(); ++n) fresh += (n == 0 ? fn_separator_ : fn_between_) + notes[n].height;
    if (fresh > 0.0) fresh += fn_gap_;
    if (chain + need + fresh > body_height() + 0.5) return false;
    const double room = note_room_for(notes, 0, notes.size());
    return current_height_ + chain + need + room > std::max(avail(), 0.0) + 0.5;
}

// The first line of paragraph j, which holds several tables set as
// characters, with the paragraph's spacing before: the tables set on it (side
// by side, as tall as the tallest with its margins), or its text when the
// tables stand on later lines.
std::optional<double> Paginator::first_line_of_tables(size_t j) {
    const HwpParagraph& p = paras_[j];
    const MeasuredParagraph* m = measured(j);
    if (!m || m->line_heights.empty()) return std::nullopt;
    const std::vector<size_t>& lines = table_lines(j);
    double tallest = 0.0;
    bool on_first = false;
    for (size_t ci = 0; ci < p.controls.size(); ++ci) {
        const HwpTable* t = ir::table(p.controls[ci]);
        if (!t || !t->common.treat_as_char || ci >= lines.size() || lines[ci] != 0) continue;
        const MeasuredTable* mt = measured_table(j, ci);
        if (!mt) continue;
        double e = mt->total_height - mt->caption_height;
        if (mt->caption_height > 0.0 && t->caption) e -= px(int16_t(t->caption->gap));
        const ir::InLineTableMargins room = ir::in_line_table_margins(*t);
        tallest = std::max(tallest, e + px(room.top) + px(room.bottom));
        on_first = true;
    }
    return m->spacing_before + (on_first ? std::max(tallest, m->line_heights[0]) : m->line_heights[0]);
}

// The top of the table that paragraph j opens with, which must stand with
// what keeps with it. A table set as a character goes on whole when it does
// not fit: all of it, with its margins and the paragraph's spacings. A table
// set between the lines at the paragraph's top, or beside the text, takes the
// paragraph's spacing before, its offset (and, between the lines, its outer
// margins, which each of its pieces keeps), a caption above it and the start
// of its rows: its first row, or its repeated header row and the start of the
// row after; all of its rows when it does not split and fits a page, all of it
// when lines composed beside it go on with it. Several tables set as
// characters: the paragraph's first line (first_line_of_tables). Nothing
// when the paragraph holds another kind of table (placed elsewhere).
std::optional<double> Paginator::table_top_part(size_t j) {
    const HwpParagraph& p = paras_[j];
    const MeasuredParagraph* m = measured(j);
    const double sb = m ? m->spacing_before : 0.0;
    for (size_t k = 0; k < p.controls.size(); ++k) {
        const HwpTable* t = ir::table(p.controls[k]);
        if (!t) continue;
        const auto& cm = t->common;
        const MeasuredTable* mt = measured_table(j, k);
        if (!mt || mt->row_heights.empty()) return std::nullopt;
        double cap = 0.0;
        if (t->caption && t->caption->direction == model::CaptionDirection::Top && mt->caption_height > 0.0)
            cap = mt->caption_height + px(int16_t(t->caption->gap));
        double th = mt->total_height - mt->caption_height;
        if (mt->caption_height > 0.0 && t->caption) th -= px(int16_t(t->caption->gap));
        if (cm.treat_as_char) {
            if (inline_tables(p.controls).size() > 1) return first_line_of_tables(j);
            // What the paragraph's move test and the table's own take (the
            // last line's spacing may hang below the column).
            const double sa = m ? m->spacing_after : 0.0;
            const ir::InLineTableMargins room = ir::in_line_table_margins(*t);
            double hang = 0.0;
            if (!p.line_segs.empty() && p.line_segs.back().line_spacing > 0) hang = px(p.line_segs.back().line_spacing);
            return std::max(tac_table_block_height(j, m ? m->total_height : 0.0) - hang,
                            th + sb + sa + px(room.top) + px(room.bottom));
        }
        const bool between = cm.text_wrap == model::TextWrap::TopAndBottom;
        if ((!between && cm.text_wrap != model::TextWrap::Square) || cm.vert_rel_to != model::VertRelTo::Para ||
            cm.vert_align != model::VertAlign::Top || int32_t(cm.vertical_offset) < 0)
            return std::nullopt;
        // Lines composed beside their own square table go on with it whole
        // when it fits a page (composed_object_overflows).
        if (!between && p.line_segs_reflowed && composed_beside_object(p) && cm.height != 0) {
            const double foot = sb + px(int32_t(cm.vertical_offset)) + std::max(px(cm.height), mt->total_height) +
                                px(std::max<int16_t>(int16_t(t->outer_margin[2]), 0)) +
                                px(std::max<int16_t>(int16_t(t->outer_margin[3]), 0));
            if (foot <= body_height()) return foot;
        }
        const double margins = between ? px(std::max<int16_t>(t->outer_margin[2], 0)) +
                                             px(std::max<int16_t>(t->outer_margin[3], 0))
                                       : 0.0;
        const double top = sb + px(int32_t(cm.vertical_offset)) + margins + cap;
        // A table that does not split goes on whole when it fits a page.
        if (t->page_break == model::TablePageBreak::None) {
            const double whole = th + (m ? m->spacing_after : 0.0);
            if (top + whole <= body_height() + 0.5) return top + whole;
        }
        const auto& rh = mt->row_heights;
        const bool whole_rows = keeps_rows_whole(*t);
        double rows = row_start_part(*t, *mt, 0, whole_rows);
        if (mt->repeat_header && mt->has_header_cells && rh.size() > 1)
            rows = rh[0] + mt->cell_spacing + row_start_part(*t, *mt, 1, whole_rows);
        return top + rows;
    }
    return std::nullopt;
}

// The least of row r of a table that must show where the row starts: all of
// it when its rows stay whole or none of its single-row cells has more than one
// line; else, as where the row is cut at a column foot, its padding, the gap
// left above the cut and the first line of each of those cells (the first two
// where the cell's first paragraph avoids a lone line at a column foot).
double Paginator::row_start_part(const HwpTable& t, const MeasuredTable& mt, size_t r, bool rows_whole) const {
    const double row = mt.row_heights[r];
    if (rows_whole) return row;
    bool several = false;
    double pad = 0.0, lines = 0.0;
    for (const MeasuredCell& c : mt.cells) {
        if (c.row != r || c.row_span != 1 || c.line_heights.empty()) continue;
        pad = std::max(pad, c.padding_top + c.padding_bottom);
        if (c.line_heights.size() > 1) several = true;
        size_t first = 1;
        const auto cell = std::find_if(t.cells.begin(), t.cells.end(), [&](const model::HwpCell& hc) {
            return hc.row == c.row && hc.col == c.col;
        });
        if (cell != t.cells.end() && !cell->paragraphs.empty() && !c.para_line_counts.empty() &&
            c.para_line_counts[0] >= 2) {
            const ResolvedParaStyle* ps = para_style(cell->paragraphs.front());
            if (ps && ps->widow_orphan) first = 2;
        }
        first = std::min(first, c.line_heights.size());
        double h = 0.0;
        for (size_t l = 0; l < first; ++l) h += c.line_heights[l];
        const double below = first - 1 < c.line_trailing.size() ? c.line_trailing[first - 1] : 0.0;
        lines = std::max(lines, h - std::clamp(below, 0.0, c.line_heights[first - 1]));
    }
    if (!several) return row;
    const double gap = row > body_height() ? 0.0 : px(kRowCutGap);
    return std::min(row, pad + gap + std::max(lines, 10.0));
}

// A paragraph's text: whole, split by lines, or in the pieces the stored
// layout already set in columns.
void Paginator::place_text(size_t i, double h) {
    const HwpParagraph& p = paras_[i];
    const MeasuredParagraph* m = measured(i);
    const auto& segs = p.line_segs;

    // Lines that the stored layout already spread over columns. A piece
    // whose notes (or those the page holds already) leave it no room in its
    // column stops following the stored cuts: from its first line on the
    // lines are set by their measure, as below.
    std::optional<size_t> resume;
    size_t notes_done = 0;
    if (column_count_ >= 2 && !parallel_ && !p.line_segs_reflowed) {
        std::vector<size_t> cuts;
        for (size_t k = 1; k < segs.size(); ++k)
            if (segs[k].vertical_pos < segs[k - 1].vertical_pos) cuts.push_back(k);
        if (!cuts.empty()) {
            const size_t pieces = cuts.size() + 1;
            // The notes referenced in a piece stand on its page, below its
            // column where each column has its own.
            const std::vector<LineNote> notes = line_notes(i);
            double tallest = 0.0;
            for (const LineNote& n : notes) tallest = std::max(tallest, n.height);
            const bool check = m && m->line_heights.size() == segs.size() &&
                               tallest + fn_separator_ + fn_gap_ <= body_height() - zone_y_offset_;
            size_t next_note = 0;
            size_t a = 0;
            for (size_t n = 0; n < pieces; ++n) {
                const size_t b = n < cuts.size() ? cuts[n] : segs.size();
                size_t last_note = next_note;
                while (last_note < notes.size() && (notes[last_note].line < b || n + 1 == pieces)) ++last_note;
                if (check) {
                    const double need = note_room_for(notes, next_note, last_note);
                    const double lines = advances(i, a, b) - m->line_spacings[b - 1];
                    // Nor one the column has no room for, the lines before it
                    // having grown since they were stored: its lines flow on
                    // where the pages now put them.
                    const bool overflows = current_height_ + lines > std::max(avail(), 0.0) + 0.5;
                    if ((need > 0.0 || footnote_height_ > 0.0 || overflows) &&
                        current_height_ + lines + need > std::max(avail(), 0.0) + 0.5) {
                        resume = a;
                        notes_done = next_note;
                        break;
                    }
                }
                items_.push_back(PageItem::PartialParagraph{i, a, b});
                note_piece(a, b);
                current_height_ += m ? advances(i, a, b) : h / double(pieces);
                for (; next_note < last_note; ++next_note)
                    push_placed_note(i, notes[next_note].ref, *notes[next_note].note);
                if (n + 1 < pieces) {
                    if (column_index_ + 1 < column_count_) stored_columns_ = true;
                    advance(false);
                    stored_move_at_ = {page_at_, column_index_};
                }
                a = b;
            }
            if (!resume) return;
        }
    }
    const size_t start = resume.value_or(0);

    // The whole paragraph.
    const double r = std::max(avail(), 0.0);
    double tl = segs.empty() ? 0.0 : px(segs.back().line_spacing);
    if (h + current_height_ > r && h * 0.5 > r - current_height_) tl = 0.0;
    const size_t lines = m ? m->line_heights.size() : 0;
    // Lines that start below an object of the paragraph take its room
    // above them in the first piece.
    const double lead = composed_lines_lead(i);
    const std::vector<LineNote> notes = lines > 0 ? line_notes(i) : std::vector<LineNote>{};
    // Notes taller than the body of a page fit on no page: their lines stay
    // where they are and the notes run as far as they reach.
    double tallest_note = 0.0;
    for (const LineNote& n : notes) tallest_note = std::max(tallest_note, n.height);
    const bool notes_fit_a_page = tallest_note + fn_separator_ + fn_gap_ <= body_height() - zone_y_offset_;
    auto notes_need = [&](size_t a, size_t b) { return notes_fit_a_page ? note_room_for(notes, a, b) : 0.0; };
    const double all_notes = notes_need(0, notes.size());
    if (start == 0 && (r + 0.5 >= h + lead - tl + current_height_ + all_notes || lines == 0)) {
        items_.push_back(PageItem::FullParagraph{i});
        current_height_ += h;
        return;
    }

    // Split by lines. A paragraph kept together goes whole to the
    // next column when it fits there; only one taller than a column splits.
    const ResolvedParaStyle* style = para_style(p);
    const bool kept_whole = style && style->keep_lines && h - tl + all_notes <= avail() + 0.5;
    // The notes referenced up to line j (inclusive) from note `from` on.
    auto notes_through = [&](size_t from, size_t j) {
        size_t b = from;
        while (b < notes.size() && notes[b].line <= j) ++b;
        return b;
    };
    // The first line stands below the paragraph's spacing before: both go
    // on where the line does not fit below it. Lines going on from a stored
    // piece go on where the first of them does not fit with its notes.
    const double first_notes = notes_need(notes_done, notes_through(notes_done, start));
    if (start > 0) {
        if (m->line_heights[start] + first_notes > std::max(r - current_height_, 0.0) && column_has_items())
            advance();
    } else if ((current_height_ >= r ||
                m->spacing_before + m->line_heights[0] + lead + first_notes > std::max(r - current_height_, 0.0) ||
                kept_whole) &&
               column_has_items()) {
        advance();
    }
    size_t s = start;
    size_t next_note = notes_done;
    for (;;) {
        // The notes of the piece's first line go on with it: where the
        // columns filled already leave them no room, the line goes on to
        // the next page.
        if (notes_fit_a_page && next_note < notes.size() && notes[next_note].line <= s) {
            advance_past_filled_columns(notes_height(notes, next_note, notes_through(next_note, s)));
            if (error_) return;
        }
        // A piece going on at a column's top takes the column less what
        // objects over its top take.
        const double budget =
            s == 0 ? std::max(std::max(avail() - current_height_, 0.0) - m->spacing_before - lead, 0.0)
                   : std::max(avail() - current_height_, 0.0);
        double running = 0.0;
        size_t e = s;
        for (size_t j = s; j < lines; ++j) {
            const double need = notes_need(next_note, notes_through(next_note, j));
            if (j > s && running + m->line_heights[j] + need > budget) break;
            running += m->line_heights[j] + m->line_spacings[j];
            e = j + 1;
        }
        // Widow and orphan control: no paragraph's last line alone at the
        // top of a column (the line before it goes along), and no first
        // line alone at the foot of one (the paragraph goes on whole).
        if (style && style->widow_orphan && e < lines) {
            if (lines - e == 1 && e - s >= 2) --e;
            if (s == 0 && e == 1 && column_has_items()) {
                advance();
                continue;
            }
        }
        const double piece = (s == 0 ? m->spacing_before + lead : 0.0) + advances(i, s, e) +
                             (e == lines ? m->spacing_after : 0.0);
        if (s == 0 && e == lines) {
            if (!items_.empty() &&
                (items_.back().get_if<PageItem::Table>() || items_.back().get_if<PageItem::PartialTable>()))
                running -= m->line_spacings[lines - 1];
            if (running > budget && column_has_items()) {
                advance();
                continue;
            }
            // The paragraph may have moved to a new column once the page was opened: its
            // stored position is the new column's base.
            if (!vpos_base_ && !segs.empty()) vpos_base_ = segs.front().vertical_pos;
            items_.push_back(PageItem::FullParagraph{i});
            // Whole, the paragraph counts as one that fits where it stands:
            // its objects' room above its lines is theirs to take, as they
            // are placed.
            current_height_ += piece - (s == 0 ? lead : 0.0);
            return;
        }
        items_.push_back(PageItem::PartialParagraph{i, s, e});
        note_piece(s, e);
        if (!vpos_base_ && s < segs.size()) vpos_base_ = segs[s].vertical_pos;
        current_height_ += piece;
        // The notes referenced in these lines go on this page with them.
        for (const size_t b = notes_through(next_note, e - 1); next_note < b; ++next_note) {
            push_placed_note(i, notes[next_note].ref, *notes[next_note].note);
        }
        if (e == lines || error_) return;
        advance();
        if (!vpos_base_ && e < segs.size()) vpos_base_ = segs[e].vertical_pos;
        s = e;
    }
}

// The controls of paragraph i: tables, objects and notes.
void Paginator::place_controls(size_t i, double h, double c0) {
    const HwpParagraph& p = paras_[i];
    block_tables_height_ = 0.0;
    moved_in_para_ = false;
    const bool defer_notes = defers_text_notes(i);
    // The column the paragraph starts in. Objects that float (not treat-as-char)
    // belong to the page of their anchor: when a table of the paragraph ran on
    // into later columns, the objects after it still stand with the paragraph's
    // start, not with the table's last piece.
    ensure_page();
    const size_t start_page = page_at_;
    const size_t start_slot = page_here().columns.size();
    auto place_object = [&](size_t k, bool inline_object) {
        if (place_with_its_line(i, k)) return false;
        if (!inline_object && (page_at_ != start_page || pages_[start_page].columns.size() != start_slot) &&
            start_slot < pages_[start_page].columns.size()) {
            pages_[start_page].columns[start_slot].items.push_back(PageItem::Shape{i, k});
            return false;
        }
        items_.push_back(PageItem::Shape{i, k});
        return true;
    };
    for (size_t k = 0; k < p.controls.size(); ++k) {
        const model::Control& c = p.controls[k];
        if (const HwpTable* t = ir::table(c)) {
            const double before = current_height_;
            const size_t columns_before = page_at_ * 1000 + column_index_;
            place_table(i, k, *t, h, c0);
            const MeasuredTable* mt = measured_table(i, k);
            note_page_floor(t->common, std::max(px(t->common.height), mt ? mt->total_height : 0.0));
            if (!t->common.treat_as_char && page_at_ * 1000 + column_index_ == columns_before)
                block_tables_height_ += std::max(current_height_ - before, 0.0);
        } else if (const model::ShapeObject* s = ir::shape(c)) {
            if (page_at_ == start_page) note_top_floor(ir::shape_common(*s));
            if (place_object(k, ir::shape_common(*s).treat_as_char) &&
                (ir::shape_common(*s).text_wrap == model::TextWrap::TopAndBottom ||
                 (ir::shape_common(*s).text_wrap == model::TextWrap::Square && paras_[i].line_segs_reflowed)))
                place_against_lines(i, ir::shape_common(*s), h, c0, caption_extent(c), ir::turned_reach(c));
            note_reaching_top_floor(i, ir::shape_common(*s), caption_extent(c));
            if (const model::DrawText* tb = ir::shape_text_box(*s)) {
                for (size_t tp = 0; tp < tb->paragraphs.size(); ++tp) {
                    const auto& ctrls = tb->paragraphs[tp].controls;
                    for (size_t tc = 0; tc < ctrls.size(); ++tc)
                        if (const model::Note* n = ir::footnote(ctrls[tc])) {
                            FootnoteRef ref = FootnoteRef::ShapeText{i, k, tp, tc, n->number};
                            if (!note_placed(i, ref)) push_footnote(std::move(ref), *n);
                        }
                }
            }
        } else if (const model::Picture* pic = ir::picture(c)) {
            if (page_at_ == start_page) note_top_floor(pic->common);
            if (place_object(k, pic->common.treat_as_char)) place_picture(i, k, *pic, h, c0);
            note_reaching_top_floor(i, pic->common, caption_extent(c));
        } else if (const auto* eq = ir::equation(c)) {
            place_object(k, eq->common.treat_as_char);
        } else if (const model::Note* n = ir::footnote(c)) {
            FootnoteRef ref = FootnoteRef::Body{i, k, n->number};
            if (!defer_notes && !note_placed(i, ref)) push_footnote(std::move(ref), *n);
        }
    }
    // Notes of lines the table's placement did not set go on here.
    if (defer_notes)
        for (size_t k = 0; k < p.controls.size(); ++k)
            if (const model::Note* n = ir::footnote(p.controls[k])) {
                FootnoteRef ref = FootnoteRef::Body{i, k, n->number};
                if (!note_placed(i, ref)) push_footnote(std::move(ref), *n);
            }
}

bool Paginator::follow_composed_host(size_t i) {
    const HwpParagraph& p = paras_[i];
    if (!composed_host_ || !p.line_segs_reflowed || p.line_segs.empty()) return false;
    const auto after = ir::composed_after_square_object(paras_, i);
    const ComposedHost& host = *composed_host_;
    if (!after || after->host != host.para || host.page != page_at_ || host.column != column_index_) return false;
    const MeasuredParagraph* mh = measured(host.para);
    const MeasuredParagraph* m = measured(i);
    // The first lines stand below the objects either paragraph sets top and
    // bottom above them: the paragraph's top is that far above its line.
    const double place = host.top + (mh ? mh->spacing_before : 0.0) + composed_lines_lead(host.para) +
                         px(double(int64_t(p.line_segs.front().vertical_pos) - host.first_vpos)) -
                         (m ? m->spacing_before : 0.0) - composed_lines_lead(i);
    if (after->beside) {
        // Beside the object, above the foot the host's height reaches to.
        current_height_ = std::max(place, 0.0);
        if (anchor_ && anchor_->para == host.para) anchor_.reset();
        return true;
    }
    // The first paragraph below the object goes on below its foot.
    current_height_ = std::max(current_height_, place);
    composed_host_.reset();
    return true;
}

std::optional<double> Paginator::wrap_bottom(const HwpParagraph& p) const {
    if (!anchor_ || !anchor_->placed || p.line_segs.empty()) return std::nullopt;
    const Anchor::Top& at = *anchor_->placed;
    if (at.page != page_at_ || at.column != column_index_ || p.line_segs.front().vertical_pos < at.first_vpos)
        return std::nullopt;
    for (size_t k = 1; k < p.line_segs.size(); ++k)
        if (p.line_segs[k].vertical_pos < p.line_segs[k - 1].vertical_pos)
            return std::numeric_limits<double>::infinity();
    const model::LineSeg& last = p.line_segs.back();
    const int64_t end = int64_t(last.vertical_pos) + last.line_height + last.line_spacing;
    return at.top + px(double(end - at.first_vpos));
}

bool Paginator::composed_object_overflows(size_t i) const {
    const HwpParagraph& p = paras_[i];
    if (p.line_segs.empty()) return false;
    const double room = std::max(avail(), 0.0) + 0.5;
    // Stored lines say so where they start a new page at the paragraph: at
    // the top (below its spacing before), or below its own objects set above
    // them, higher than where the paragraph before ends.
    const bool stored_restart =
        stored_restart_at(i) ||
        (!p.line_segs_reflowed && i > 0 && !paras_[i - 1].line_segs.empty() && !stored_line_goes_on(i));
    // Stored lines the writer started a column or page with, that the flow
    // would bring back to the foot of the one before: their object would
    // hang below it there, and they go on as composed lines do.
    if (p.line_segs_reflowed || stored_restart) {
        const MeasuredParagraph* m = measured(i);
        for (const model::Control& c : p.controls) {
            const model::CommonObjAttr* cm = ir::drawing_common(c);
            if (!cm || cm->treat_as_char || cm->height == 0 || cm->vert_rel_to != model::VertRelTo::Para ||
                cm->vert_align != model::VertAlign::Top ||
                (cm->text_wrap != model::TextWrap::Square && cm->text_wrap != model::TextWrap::TopAndBottom))
                continue;
            const ir::TurnedReach reach = ir::turned_reach(c);
            double foot = (m ? m->spacing_before : 0.0) + px(int32_t(cm->vertical_offset)) + px(cm->height) +
                          caption_extent(c) + px(reach.bottom);
            // Top and bottom from above the first line, the object sends all
            // the lines below it (as the page layout draws them): those must
            // fit too, or they would run past the foot. A line that is the
            // objects' own stays under them.
            if (cm->text_wrap == model::TextWrap::TopAndBottom && m && !line_is_block_objects(p) &&
                px(int32_t(cm->vertical_offset)) - px(cm->margins[2]) - px(reach.top) <= 0.0)
                foot += px(cm->margins[3]) + m->total_height - m->spacing_before;
            // Stored lines starting the page set below the object from there
            // reach as low as they stand.
            if (stored_restart && cm->text_wrap == model::TextWrap::TopAndBottom && !line_is_block_objects(p)) {
                const model::LineSeg& last = p.line_segs.back();
                foot = std::max(foot, px(double(int64_t(last.vertical_pos) + last.line_height)));
            }
            // An object taller than a page stands where its line does.
            if (current_height_ + foot > room && foot <= body_height()) return true;
        }
    }
    if (stored_restart) {
        const double wcol = column_rect() ? column_rect()->width : page_areas_.body_area.width;
        if (!std::any_of(p.line_segs.begin(), p.line_segs.end(), [&](const model::LineSeg& s) {
                return s.segment_width > 0 && (s.column_start > 0 || px(s.segment_width) < wcol - 1.0);
            }))
            return false;
    } else if (!p.line_segs_reflowed || !composed_beside_object(p)) {
        return false;
    }
    const MeasuredParagraph* m = measured(i);
    for (size_t k = 0; k < p.controls.size(); ++k) {
        const model::Control& c = p.controls[k];
        const model::CommonObjAttr* cm = ir::square_placed(c);
        if (!cm || cm->height == 0 || cm->vert_align != model::VertAlign::Top) continue;
        double foot = (m ? m->spacing_before : 0.0) + px(int32_t(cm->vertical_offset));
        if (const HwpTable* t = ir::table(c)) {
            const MeasuredTable* mt = measured_table(i, k);
            foot += std::max(px(cm->height), mt ? mt->total_height : 0.0) +
                    px(std::max<int16_t>(int16_t(t->outer_margin[2]), 0)) +
                    px(std::max<int16_t>(int16_t(t->outer_margin[3]), 0));
        } else {
            // A picture or drawing object down to its turned foot.
            foot += px(cm->height) + caption_extent(c) + px(ir::turned_reach(c).bottom);
        }
        // A table taller than a page is cut as any other; an object that
        // tall stands where its line does.
        if (current_height_ + foot > std::max(avail(), 0.0) + 0.5 && foot <= body_height()) return true;
    }
    return false;
}

double Paginator::composed_lines_lead(size_t i) const {
    const HwpParagraph& p = paras_[i];
    if (p.line_segs.empty() || line_is_block_objects(p)) return 0.0;
    // Stored lines take the room where they stand below the object: their
    // first line that far below the end of the paragraph before (or below
    // the top of the page or column they start over on).
    std::optional<double> stored_gap;
    if (!p.line_segs_reflowed) {
        const int64_t first = p.line_segs.front().vertical_pos;
        int64_t end = 0;
        if (i > 0 && !paras_[i - 1].line_segs.empty()) {
            const model::LineSeg& last = paras_[i - 1].line_segs.back();
            end = int64_t(last.vertical_pos) + last.line_height + last.line_spacing;
        }
        stored_gap = px(int32_t(std::clamp<int64_t>(first < end ? first : first - end, 0, INT32_MAX)));
    }
    // The bands of the objects; the first line goes below every one it
    // would run into, the bands the ones above sent it to included.
    std::vector<std::pair<double, double>> bands;
    for (const model::Control& c : p.controls) {
        const model::CommonObjAttr* cm = ir::drawing_common(c);
        if (!cm || cm->treat_as_char || cm->height == 0 || cm->text_wrap != model::TextWrap::TopAndBottom ||
            cm->vert_rel_to != model::VertRelTo::Para || cm->vert_align != model::VertAlign::Top)
            continue;
        const double top = px(int32_t(cm->vertical_offset)) - px(cm->margins[2]) - px(ir::turned_reach(c).top);
        bands.emplace_back(top, px(int32_t(cm->vertical_offset)) + px(cm->height) + caption_extent(c) +
                                    px(cm->margins[3]) + px(ir::turned_reach(c).bottom));
    }
    std::ranges::sort(bands);
    const MeasuredParagraph* m = measured(i);
    const double first = m && !m->line_heights.empty() ? m->line_heights.front() : 0.0;
    double lead = 0.0;
    for (const auto& [top, bottom] : bands)
        if (top <= 0.0 || (lead > 0.0 && lead < bottom && lead + first > top)) lead = std::max(lead, bottom);
    if (stored_gap && *stored_gap + 1.0 < lead) return 0.0;
    return lead;
}

// The advances of lines [a, b) of paragraph i set from the paragraph's top,
// a line that would reach into the band [top, bottom) (an object the text
// does not run beside) going below it.
double Paginator::lines_around(size_t i, size_t a, size_t b, double top, double bottom) const {
    const MeasuredParagraph* m = measured(i);
    if (!m) return 0.0;
    b = std::min(b, m->line_heights.size());
    double y = 0.0;
    for (size_t j = a; j < b; ++j) {
        if (y < bottom && y + m->line_heights[j] > top) y = bottom;
        y += m->line_heights[j] + m->line_spacings[j];
    }
    return y;
}

// An object set against its paragraph from the paragraph's top, the
// paragraph's lines placed whole in this column (h tall, ending at c0):
// top-and-bottom, the lines that would run into it go below it; Square, the
// lines the stored layout narrowed for it run on beside it. The column then
// reaches the lower of the lines and the object. False when this does not
// apply.
bool Paginator::place_against_lines(size_t i, const model::CommonObjAttr& cm, double h, double c0, double caption,
                                    const ir::TurnedReach& reach) {
    if (cm.treat_as_char || cm.vert_rel_to != model::VertRelTo::Para || cm.vert_align != model::VertAlign::Top)
        return false;
    const bool top_bottom = cm.text_wrap == model::TextWrap::TopAndBottom;
    if (!top_bottom && cm.text_wrap != model::TextWrap::Square) return false;
    const MeasuredParagraph* m = measured(i);
    size_t at = items_.size();
    while (at > 0 && items_[at - 1].get_if<PageItem::Shape>() && items_[at - 1].para_index() == i) --at;
    if (!m || !text_pieces_.empty() || at == 0 || items_[at - 1] != PageItem(PageItem::FullParagraph{i})) return false;
    // Set from the page or the paper into another column of the page, the
    // object keeps nothing of this column's lines from their place.
    if (const text::Rect* col = column_rect();
        col && cm.width != 0 &&
        (cm.horz_rel_to == model::HorzRelTo::Page || cm.horz_rel_to == model::HorzRelTo::Paper)) {
        const double x = object_left(cm, col);
        if (!(x < col->x + col->width && x + px(cm.width) > col->x)) return true;
        // Nor does a square one reaching into it by so little that the
        // paragraph's stored lines run across the column: nothing was set
        // beside it here (the lines after them are no text beside it either).
        const HwpParagraph& host = paras_[i];
        if (!top_bottom && !host.line_segs_reflowed && !host.line_segs.empty() &&
            host.line_segs.front().column_start < 1 && full_width_line(host.line_segs.front()))
            return true;
    }
    const double top = px(int32_t(cm.vertical_offset)) - px(cm.margins[2]) - px(reach.top);
    const double bottom =
        px(int32_t(cm.vertical_offset)) + px(cm.height) + caption + px(cm.margins[3]) + px(reach.bottom);
    const double lines = m->total_height - m->spacing_before - m->spacing_after;
    // Set square below all of its paragraph's lines, with the lines of the
    // paragraphs after it set beside it: those lines take the room.
    if (!top_bottom && !(top < lines) && bottom > top && lines_after_run_beside(i, cm)) return true;
    if (!(top < lines) || !(bottom > top)) return false;
    const double para_top = c0 - h;
    double text = h;
    const HwpParagraph& p = paras_[i];
    const double wcol = column_rect() ? column_rect()->width : page_areas_.body_area.width;
    // Lines drel composed itself run beside the object when they were set
    // beside it; composed across the column, they go below it as around a
    // top-and-bottom one.
    const bool composed_beside = composed_beside_object(p);
    if (top_bottom && line_is_block_objects(p)) {
        // The paragraph's line is the object's own: it stays under the
        // object, and the paragraph reaches down to the object's foot.
        text = m->total_height;
    } else if (top_bottom || (p.line_segs_reflowed && !composed_beside)) {
        text = m->spacing_before + lines_around(i, 0, m->line_heights.size(), top, bottom) + m->spacing_after;
    } else if (!composed_beside) {
        const bool narrowed = std::any_of(p.line_segs.begin(), p.line_segs.end(), [&](const model::LineSeg& s) {
            return s.segment_width > 0 && px(s.segment_width) < wcol - 1.0;
        });
        if (!narrowed) return false;
    }
    current_height_ = std::max(current_height_, para_top + std::max(text, m->spacing_before + bottom));
    return true;
}

// Whether a line of the paragraphs after paragraph i (up to where the lines
// start over on a new page or column) that stands in the band of i's object
// `cm`, set from i's top, is set narrower than the column: the lines there
// run beside the object.
bool Paginator::lines_after_run_beside(size_t i, const model::CommonObjAttr& cm) const {
    const HwpParagraph& host = paras_[i];
    if (host.line_segs.empty()) return false;
    const int64_t top = int64_t(host.line_segs.front().vertical_pos) + int32_t(cm.vertical_offset);
    const int64_t bottom = top + int64_t(cm.height);
    const double wcol = column_rect() ? column_rect()->width : page_areas_.body_area.width;
    int64_t last = host.line_segs.back().vertical_pos;
    for (size_t k = i + 1; k < paras_.size(); ++k) {
        const ResolvedParaStyle* ps = para_style(paras_[k]);
        const double wtext = wcol - (ps ? ps->margin_left + ps->margin_right : 0.0);
        for (const model::LineSeg& s : paras_[k].line_segs) {
            if (s.vertical_pos < last || s.vertical_pos >= bottom) return false;
            last = s.vertical_pos;
            if (int64_t(s.vertical_pos) + s.line_height > top && s.segment_width > 0 &&
                (s.column_start > 0 || px(s.segment_width) < wtext - 1.0))
                return true;
        }
    }
    return false;
}

// An object of a paragraph whose text was cut over columns or pages stands
// with its line: its item goes to the column of the piece that holds that
// line, right after the piece (and the objects already placed with it), not
// to the column where the paragraph ends. An inline object stands in the
// line; a floating one is set on the page its anchor is on, where the stored
// lines already run around it. False when the line is in the current column
// (or unknown): the object is placed as usual.
bool Paginator::place_with_its_line(size_t i, size_t k) {
    if (text_pieces_.size() < 2) return false;
    const std::optional<size_t> line = control_line_index(paras_[i], k);
    if (!line) return false;
    for (const TextPiece& piece : text_pieces_) {
        if (*line < piece.start || *line >= piece.end) continue;
        if (piece.page >= pages_.size() || piece.slot >= pages_[piece.page].columns.size()) return false;
        std::vector<PageItem>& items = pages_[piece.page].columns[piece.slot].items;
        size_t at = items.size();
        for (size_t j = 0; j < items.size(); ++j)
            if (items[j] == PageItem(PageItem::PartialParagraph{i, piece.start, piece.end})) {
                at = j + 1;
                while (at < items.size() && items[at].get_if<PageItem::Shape>() && items[at].para_index() == i) ++at;
                break;
            }
        if (at == items.size() && (items.empty() || items.back().para_index() != i)) return false;
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), PageItem::Shape{i, k});
        return true;
    }
    return false;
}

void Paginator::place_picture(size_t i, size_t k, const model::Picture& pic, double h, double c0) {
    const auto& cm = pic.common;
    if (cm.treat_as_char ||
        (cm.text_wrap != model::TextWrap::Square && cm.text_wrap != model::TextWrap::TopAndBottom))
        return;
    const HwpParagraph& p = paras_[i];
    const auto& segs = p.line_segs;
    // margins: left, right, top, bottom
    const double m_left = px(cm.margins[0]), m_right = px(cm.margins[1]);
    const double m_top = px(cm.margins[2]), m_bottom = px(cm.margins[3]);
    if (cm.text_wrap == model::TextWrap::Square && !pic.caption && cm.vert_rel_to == model::VertRelTo::Paper &&
        cm.horz_rel_to == model::HorzRelTo::Paper && cm.vert_align == model::VertAlign::Top &&
        cm.horz_align == model::HorzAlign::Left && !segs.empty() && px(segs.front().segment_width) > 0.0) {
        const double sw = px(segs.front().segment_width);
        const text::Rect rect = column_rect() ? *column_rect() : page_areas_.body_area;
        const double left = px(int32_t(cm.horizontal_offset)) - m_left;
        const double right = px(int32_t(cm.horizontal_offset)) + px(cm.width) + m_right;
        const double bottom = px(int32_t(cm.vertical_offset)) + px(cm.height) + m_bottom;
        const bool overlaps = rect.x + rect.width > left && rect.x < right && rect.y < bottom;
        // Lines that span the column (within 1 px) run on past a narrow
        // picture (the stored lines do); only a wide one holds them back.
        const bool spans = sw >= rect.width - 1.0;
        if (overlaps && (!spans || px(cm.width) >= kWidePicture * rect.width)) {
            // Text above the picture's top stays there; the column goes below
            // the picture only where a line would reach it.
            const double top = px(int32_t(cm.vertical_offset)) - m_top - rect.y;
            if (top > current_height_ + 0.5) {
                if (picture_band_) {
                    picture_band_->top = std::min(picture_band_->top, top);
                    picture_band_->bottom = std::max(picture_band_->bottom, bottom - rect.y);
                } else {
                    picture_band_ = PictureBand{top, bottom - rect.y};
                }
            } else {
                current_height_ = std::max(current_height_, bottom - rect.y);
            }
            return;
        }
        if (spans) return;
    } else if (cm.vert_align == model::VertAlign::Top && cm.vert_rel_to == model::VertRelTo::Para &&
               segs.size() == 1 && !has_visible_text(p.text)) {
        size_t objects = 0;
        for (const model::Control& c : p.controls)
            if (ir::table(c) || ir::shape(c) || ir::picture(c)) ++objects;
        if (objects == 1) {
            // A caption above or below stands with it, as it is drawn.
            current_height_ = std::max(current_height_, m_bottom + px(cm.height) + caption_extent(p.controls[k]) +
                                                            px(int32_t(cm.vertical_offset)) + std::max(c0 - h, 0.0));
            return;
        }
    }
    if (place_against_lines(i, cm, h, c0, caption_extent(p.controls[k]))) return;
    // A picture placed on the page or the paper stands at its own place
    // there: lines drel composed do not make room for it in the flow, nor do
    // stored lines when it stands inside the body, where they were set
    // beside it or below it. Stored lines keep the room the flow gives one
    // reaching out of the body.
    if (cm.vert_rel_to != model::VertRelTo::Para &&
        (p.line_segs_reflowed || stands_in_body(cm, px(cm.height) + caption_extent(p.controls[k]))))
        return;
    current_height_ += px(cm.height) + m_top + m_bottom;
}

// A line of treat-as-char tables takes what the stored lines say.
void Paginator::adjust_for_inline_tables(size_t i, double h, double c0) {
    const HwpParagraph& p = paras_[i];
    const MeasuredParagraph* m = measured(i);
    const auto& segs = p.line_segs;
    const std::vector<size_t>& lines = table_lines(i);
    // One entry per line of tables: tables side by side share their line.
    struct Row {
        size_t line;
        size_t k;  // the line's position among the lines of tables
        double table = 0.0;
        double margin = 0.0;
    };
    std::vector<Row> rows;
    for (size_t ci = 0; ci < p.controls.size(); ++ci) {
        const HwpTable* t = ir::table(p.controls[ci]);
        if (!t || !t->common.treat_as_char) continue;
        const size_t line = ci < lines.size() && lines[ci] != kNoLine ? lines[ci] : kNoLine - 1 - ci;
        auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.line == line; });
        if (row == rows.end()) row = rows.insert(rows.end(), Row{line, rows.size()});
        const MeasuredTable* mt = measured_table(i, ci);
        row->table = std::max(row->table, mt ? mt->total_height : 0.0);
        row->margin = std::max(row->margin, px(ir::in_line_table_margins(*t).top));
    }
    double sum = 0.0;
    double margins = 0.0;
    const size_t tac_count = rows.size();
    for (const Row& r : rows) {
        margins += r.margin;
        if (r.k < segs.size()) {
            const size_t k = r.k;
            sum += std::max(r.table, px(segs[k].line_height));
            if (segs[k].line_spacing >= 1) sum += px(segs[k].line_spacing);
        }
    }
    if (sum > 0.0 && !segs.empty()) {
        const double sb = m ? m->spacing_before : 0.0;
        const double sa = m ? m->spacing_after : 0.0;
        sum += sa + sb + margins;
        if (segs.size() > tac_count) sum += px(double(segs.back().line_height) + segs.back().line_spacing);
    } else {
        sum = h;
    }
    // Tables of the paragraph that are not treat-as-char stand above the
    // stored lines (the first line's position already lies below them): the
    // cap covers only the line of treat-as-char tables.
    sum += block_tables_height_;
    if (sum < current_height_ - c0) current_height_ = c0 + sum;
}

// --- tables --------------------------------------------------------------------

void Paginator::table_cell_footnotes(size_t i, size_t k, const HwpTable& t) {
    for (CellNote& cn : cell_notes(i, k, t))
        if (!note_placed(i, cn.ref)) push_placed_note(i, std::move(cn.ref), *cn.note);
}

// Table control k of paragraph i. Returns true when the table took part in
// the column flow (moved whole or split).
bool Paginator::place_table(size_t i, size_t k, const HwpTable& t, double h, double c0) {
    const HwpParagraph& p = paras_[i];
    const auto& segs = p.line_segs;
    const auto& cm = t.common;
    const MeasuredParagraph* m = measured(i);

    // Tables that take no height.
    if (cm.text_wrap == model::TextWrap::BehindText || cm.text_wrap == model::TextWrap::InFrontOfText) {
        items_.push_back(PageItem::Shape{i, k});
        return false;
    }
    if (in_text_line(p, t)) {
        // Its cells' notes stand with the line.
        table_cell_footnotes(i, k, t);
        return false;
    }
    // A treat-as-char table on the line of an earlier one stands beside it:
    // the first table of the line took the line's height.
    const std::vector<size_t>& tac_lines = table_lines(i);
    if (cm.treat_as_char && k < tac_lines.size() && tac_lines[k] != kNoLine)
        for (size_t ci = 0; ci < k; ++ci)
            if (tac_lines[ci] == tac_lines[k]) {
                items_.push_back(PageItem::Table{i, k});
                table_cell_footnotes(i, k, t);
                return true;
            }
    if (!cm.treat_as_char && cm.text_wrap == model::TextWrap::TopAndBottom &&
        cm.vert_rel_to != model::VertRelTo::Para &&
        (cm.vert_align == model::VertAlign::Center || cm.vert_align == model::VertAlign::Bottom)) {
        items_.push_back(PageItem::Table{i, k});
        return false;
    }

    // Body height and caption part.
    const MeasuredTable* mt = measured_table(i, k);
    const bool vertical_caption = t.caption && (t.caption->direction == model::CaptionDirection::Top ||
                                                t.caption->direction == model::CaptionDirection::Bottom);
    double th = 0.0, cap = 0.0;
    if (mt) {
        th = mt->total_height - mt->caption_height;
        if (mt->caption_height > 0.0 && t.caption) th -= px(int16_t(t.caption->gap));
        if (!t.caption || vertical_caption) {
            cap = mt->caption_height > 0.0 ? mt->caption_height : 0.0;
            if (vertical_caption) cap += px(int16_t(t.caption->gap));
        } else if (cm.treat_as_char) {
            // A caption beside a table set as a character stands in its
            // line too: the line is as tall as the taller of the two.
            th = std::max(th, measure_caption_height(dpi_, &*t.caption, styles_));
        } else {
            // One beside a table between lines that is taller than the table
            // takes the room below it down to its foot.
            cap = std::max(measure_caption_height(dpi_, &*t.caption, styles_) - th, 0.0);
        }
    } else {
        for (size_t r = 0; r < t.rows; ++r) {
            double row = 0.0;
            for (const model::HwpCell& c : t.cells)
                if (c.row == r && c.row_span == 1) row = std::max(row, px(int32_t(c.height)));
            th += row;
        }
        if (!(th > 0.0)) th = default_table_height_;
    }

    // Footnotes inside the table and the room they leave.
    double fn = 0.0;
    size_t fn_count = 0;
    for (const CellNote& cn : cell_notes(i, k, t)) {
        fn += footnote_height_of(*cn.note);
        ++fn_count;
    }
    if (fn_count > 0 && first_footnote_pending_) fn += fn_separator_;
    if (fn_count > 0) fn += fn_between_ * double(first_footnote_pending_ ? fn_count - 1 : fn_count);
    // Notes referenced in the paragraph's text stand with lines set with the
    // table (below it, or its first piece's text): the table keeps their
    // room.
    double text_fn = 0.0;
    if (defers_text_notes(i)) {
        bool first = first_footnote_pending_ && fn_count == 0;
        for (size_t ci = 0; ci < p.controls.size(); ++ci)
            if (const model::Note* n = ir::footnote(p.controls[ci]);
                n && !note_placed(i, FootnoteRef::Body{i, ci, n->number})) {
                text_fn += (first ? fn_separator_ : fn_between_) + footnote_height_of(*n);
                first = false;
            }
    }
    const double fn_total = footnote_height_ + fn + text_fn;
    const double avail_t =
        std::max(body_height() - fn_total - (fn_total > 0.0 ? fn_gap_ : 0.0) - zone_y_offset_, 0.0);
    // The notes of the cells stand on the page of their row: the table does
    // not stay whole where they would run into a column filled already, and
    // a table split by rows takes each row's notes with the row
    // (split_table). Its lines composed here or stored alike: stored lines
    // tell nothing of where a table's rows are cut, and a file drel saved
    // holds the lines it composed; read back, its tables are cut where they
    // were drawn.
    const bool row_notes = fn_count > 0;
    const bool blocked = row_notes && notes_blocked(fn);

    // Spacings around the table.
    double sb = m ? m->spacing_before : 0.0;
    const double sa = m ? m->spacing_after : 0.0;
    // A treat-as-char table keeps its spacing before at the top of a column,
    // as a text line does.
    if (current_height_ < 1.0 && !cm.treat_as_char) sb = 0.0;
    double ls = 0.0, extra = 0.0;
    const bool top_bottom = cm.text_wrap == model::TextWrap::TopAndBottom;
    const bool para_rel = cm.vert_rel_to == model::VertRelTo::Para;
    const double sb2 = !top_bottom ? sb : (para_rel ? sb : 0.0);
    // The segment the table stands on (section and column definitions come
    // first in the control list, so the control's index is not its line).
    const size_t line = control_segment_index(p, k);
    if (cm.treat_as_char) {
        if (line < segs.size() && segs[line].line_spacing > 0) ls = px(segs[line].line_spacing);
        // The line holds the table inside its room: both margins count, as
        // layout moves on below the bottom one.
        const ir::InLineTableMargins room = ir::in_line_table_margins(t);
        extra = sa + sb + px(room.top) + px(room.bottom) + ls;
    } else if (top_bottom && para_rel) {
        // A table set between the lines of its paragraph keeps its outer
        // margins above and below it; the host line's spacing lies under the
        // table and takes no room of its own.
        extra = sa + sb2 + px(std::max<int16_t>(t.outer_margin[2], 0)) + px(std::max<int16_t>(t.outer_margin[3], 0));
    } else if (cm.text_wrap == model::TextWrap::Square && para_rel && !is_table_below_text(t, p)) {
        // A square table set from its paragraph keeps its outer margin below
        // it, where the text it leaves room for goes on across the column;
        // the host line's spacing lies beside the table and takes no room
        // below it.
        extra = sa + sb2 + px(std::max<int16_t>(t.outer_margin[3], 0));
    } else {
        if (!segs.empty() && !is_table_only_paragraph(t, p) && segs.back().line_spacing > 0)
            ls = px(segs.back().line_spacing);
        extra = sa + sb2 + ls;
    }
    bool earlier_table = false;
    for (size_t ci = 0; ci < k; ++ci)
        if (ir::table(p.controls[ci])) earlier_table = true;
    const int32_t voff = int32_t(cm.vertical_offset);
    const size_t lines = m ? m->line_heights.size() : 0;
    double z = 0.0;
    if (top_bottom && para_rel && voff != 0 && m && !p.text.empty() && !earlier_table) z = advances(i, 0, lines);

    // The height the table needs.
    const auto tacs = inline_tables(p.controls);
    double aB;
    // The stored line of several treat-as-char tables already holds the
    // captions above or below them: the line's height is all they take.
    bool caption_in_line = false;
    if (is_table_below_text(t, p)) {
        aB = m ? advances(i, 0, lines) + extra - ls : h;
    } else if (cm.treat_as_char && (h <= 0.0 || tacs.size() > 1)) {
        if (tacs.size() <= 1) {
            aB = th + extra;
        } else {
            const size_t lj = control_segment_index(p, k);
            // Tables on a later line follow this one (those beside it on its
            // line take no room of their own).
            bool later_line = false;
            for (size_t ci = k + 1; ci < p.controls.size() && !later_line; ++ci)
                if (const HwpTable* x = ir::table(p.controls[ci]); x && x->common.treat_as_char)
                    later_line = ci >= tac_lines.size() || tac_lines[ci] == kNoLine || tac_lines[ci] != tac_lines[k];
            if (lj < segs.size()) {
                caption_in_line = true;
                aB = px(segs[lj].line_height);
                if (later_line && segs[lj].line_spacing > 0) {
                    const double sp = px(segs[lj].line_spacing);
                    const double room = avail_t - current_height_ + 0.5;
                    if (!(aB <= room && room < aB + sp)) aB += sp;
                }
            } else {
                aB = th + extra;
            }
        }
    } else if (cm.treat_as_char) {
        // The caption above or below stands in the table's line: the line's
        // spacing may run past the foot, the caption may not.
        const double hh = th + extra;
        const double r = std::max(std::max(avail(), 0.0) - current_height_, 0.0) + 0.5;
        aB = (hh + cap - ls <= r && r < hh + cap) ? hh - ls : hh;
    } else {
        aB = th + extra;
    }

    // Treat-as-char tables move whole.
    if (cm.treat_as_char) {
        const double line_cap = caption_in_line ? 0.0 : cap;
        if (!(avail_t + 0.5 >= current_height_ + aB + line_cap) && column_has_items()) advance();
        if (row_notes) advance_past_filled_columns(fn);
        place_table_paragraph(i, k, t, aB, line_cap, th, extra, sb2, z, c0);
        table_cell_footnotes(i, k, t);
        return true;
    }

    // Other tables fit, move whole or split; the caption below the table,
    // or the part of one beside it that reaches below it, stands in the
    // column with it.
    double df = aB + cap;
    if (top_bottom && para_rel && voff != 0) {
        // The offset is measured from the top of the paragraph, whose text
        // lines above the table it already covers.
        const double o = z > 0.0 ? px(voff) : std::max(px(voff), sb2);
        df = std::max(o + c0 - current_height_ + th + cap + std::max(extra - sb2, 0.0), th + extra);
    }
    const double r = avail_t + 0.5;
    // A table anchored at the top of its paragraph that goes on whole to the
    // next column takes there its outer margins, its caption and the
    // paragraph's spacing after (it stands at the column's top); its
    // paragraph's text stays here.
    const bool anchored = top_bottom && para_rel && cm.vert_align == model::VertAlign::Top;
    const double moved_height = th + cap + sa + px(std::max<int16_t>(t.outer_margin[2], 0)) +
                                px(std::max<int16_t>(t.outer_margin[3], 0));
    auto moves_on_whole = [&] {
        if (!anchored || voff < 0 || !column_has_items() || !(r >= th + cap)) return false;
        // Below another table of its paragraph it is not cut: it goes on
        // whole, the paragraph's lines staying below the earlier table. Its
        // offset stands between the tables, not at the next column's top.
        for (const PageItem& it : items_)
            if (it.para_index() == i && (it.get_if<PageItem::Table>() || it.get_if<PageItem::PartialTable>()))
                return true;
        if (voff != 0) return false;
        // Else the stored layout keeps the paragraph's lines here when its
        // first line goes on below the paragraph before (not back up to
        // stand under the table in the next column).
        // Lines drel composed stay here as well, unless the table's cells
        // hold notes (those stand on the page of their row).
        if (p.line_segs.empty() || i == 0 || paras_[i - 1].line_segs.empty() || row_notes ||
            (!p.line_segs_reflowed && p.line_segs.front().vertical_pos <= paras_[i - 1].line_segs.back().vertical_pos))
            return false;
        if (t.page_break == model::TablePageBreak::None || !mt || mt->row_heights.empty()) return true;
        // One whose first row cannot begin in the room left goes on whole.
        return !row_starts_in(*mt, first_piece_room(t, avail_t, std::max(px(voff), 0.0), cap, sb2),
                              keeps_rows_whole(t), first_row_cut_gap(*mt));
    };
    if (moved_in_para_ && anchored && r >= th + cap) {
        // An earlier table of the paragraph went on: this one follows it.
        move_table(i, k, moved_height);
        return true;
    }
    if (r >= current_height_ + df && !blocked) {
        place_table_paragraph(i, k, t, aB, cap, th, extra, sb2, z, c0);
    } else if (moves_on_whole()) {
        move_table(i, k, moved_height);
        return true;
    } else if (r >= th + cap && t.page_break == model::TablePageBreak::None) {
        if (column_has_items()) {
            leave_lines_behind(i, k, t);
            advance();
        }
        if (row_notes) advance_past_filled_columns(fn);
        place_table_paragraph(i, k, t, aB, cap, th, extra, sb2, z, c0);
    } else if (!mt || mt->row_heights.empty()) {
        if (column_has_items()) {
            leave_lines_behind(i, k, t);
            advance();
        }
        if (row_notes) advance_past_filled_columns(fn);
        items_.push_back(PageItem::Table{i, k});
        current_height_ += th;
    } else {
        const bool on_top = t.caption && t.caption->direction == model::CaptionDirection::Top;
        double bc = 0.0;
        if (mt->caption_height > 0.0 && !on_top) {
            bc = mt->caption_height + (t.caption ? px(int16_t(t.caption->gap)) : 0.0);
            if (!segs.empty() && segs.front().line_spacing > 0) bc += px(segs.front().line_spacing);
        }
        // The table's top stands its offset below the paragraph's top (the
        // text lines of the paragraph do not push it further, as the stored
        // layout shows); a negative offset does not lift it above the flow.
        // The table's first piece draws the paragraph's text, unless the
        // lines follow its last piece: the notes referenced there (their
        // room kept above) go on its page.
        const bool lines_after = lines_after_pieces(i, k, t);
        if (text_fn > 0.0 && !lines_after) push_text_notes(i);
        // Lines that follow the last piece take their notes with them: the
        // pieces keep no room for those.
        double room = avail_t;
        if (lines_after && text_fn > 0.0) {
            const double others = fn_total - text_fn;
            room = std::max(body_height() - others - (others > 0.0 ? fn_gap_ : 0.0) - zone_y_offset_, 0.0);
        }
        if (!split_table(i, k, t, *mt, row_notes ? std::max(avail(), 0.0) : room, std::max(px(voff), 0.0), cap,
                         sb2, bc, row_notes))
            return true;
        if (lines_after) {
            // The cells' notes go on the pages of their rows, before the
            // lines' own notes.
            if (!notes_with_table_) table_cell_footnotes(i, k, t);
            notes_with_table_ = false;
            // Lines left in the column the table moved on from stay there.
            if (lines_left_behind_ != i) {
                place_lines(i, 0, measured(i)->line_heights.size(), false);
                if (result_.lines_before_moved_tables.empty() || result_.lines_before_moved_tables.back() != i)
                    result_.lines_before_moved_tables.push_back(i);
            }
            return true;
        }
    }
    // Lines that ran on past the column placed the notes on the table's
    // page already.
    if (!notes_with_table_) table_cell_footnotes(i, k, t);
    notes_with_table_ = false;
    return true;
}

// The text lines of a paragraph whose table stands at its top (set top and
// bottom against the paragraph with no offset, its only table) go below the
// table, as they do when it stands whole: when the table is cut over
// columns, they follow its last piece.
bool Paginator::lines_after_pieces(size_t i, size_t k, const HwpTable& t) const {
    const HwpParagraph& p = paras_[i];
    const MeasuredParagraph* m = measured(i);
    const auto& cm = t.common;
    if (!m || m->line_heights.empty() || !has_visible_text(p.text)) return false;
    if (cm.treat_as_char || cm.text_wrap != model::TextWrap::TopAndBottom ||
        cm.vert_rel_to != model::VertRelTo::Para || cm.vert_align != model::VertAlign::Top || cm.vertical_offset != 0)
        return false;
    for (size_t ci = 0; ci < p.controls.size(); ++ci)
        if (ci != k && ir::table(p.controls[ci])) return false;
    return true;
}

// B: the table's paragraph with its text lines before and after the table.
void Paginator::place_table_paragraph(size_t i, size_t k, const HwpTable& t, double aB, double cap, double th,
                                      double extra, double sb2, double z, double c0) {
    const HwpParagraph& p = paras_[i];
    const MeasuredParagraph* m = measured(i);
    const auto& cm = t.common;
    const auto& segs = p.line_segs;
    if (!m) {
        items_.push_back(PageItem::Table{i, k});
        current_height_ += aB + cap;
        return;
    }
    const size_t lines = m->line_heights.size();
    const bool tac = cm.treat_as_char;
    const bool square = !tac && cm.text_wrap == model::TextWrap::Square;
    const size_t line_feeds = size_t(std::count(p.text.begin(), p.text.end(), '\n'));
    bool earlier_table = false, later_table = false;
    for (size_t ci = 0; ci < p.controls.size(); ++ci)
        if (ci != k && ir::table(p.controls[ci])) (ci < k ? earlier_table : later_table) = true;

    // Lines before the table.
    size_t L = 0;
    bool found = false;
    if (tac && has_visible_text(p.text)) {
        if (auto line = control_line_index(p, k)) {
            L = std::min(*line, lines);
            found = true;
        }
    } else if (!tac && cm.vertical_offset != 0 && !p.text.empty()) {
        L = lines;
        found = true;
    }
    if (!found || L == 0) L = (tac && line_feeds > 0 && lines > 1) ? std::min(lines - 1, line_feeds) : 0;
    const bool lines_placed = lines_left_behind_ == i;
    if (!square && !earlier_table && L > 0 && !lines_placed && lines_kept_before_table_ != i) {
        items_.push_back(PageItem::PartialParagraph{i, 0, L});
        if (tac && line_feeds > 0) {
            for (size_t j = 0; j < L && j < segs.size(); ++j)
                current_height_ += px(segs[j].text_height) + px(segs[j].line_spacing);
        } else if (!tac && cm.text_wrap == model::TextWrap::TopAndBottom && cm.vert_rel_to == model::VertRelTo::Para &&
                   cm.vert_align == model::VertAlign::Top && int32_t(cm.vertical_offset) > 0) {
            // The lines that would run into the table go below it.
            const double top = px(int32_t(cm.vertical_offset)) - std::max(px(t.outer_margin[2]), 0.0);
            current_height_ += lines_around(i, 0, L, top, top + th + cap + std::max(px(t.outer_margin[2]), 0.0) +
                                                             std::max(px(t.outer_margin[3]), 0.0));
        } else {
            current_height_ += advances(i, 0, L);
        }
    }

    // The table.
    items_.push_back(PageItem::Table{i, k});
    const bool top_bottom = cm.text_wrap == model::TextWrap::TopAndBottom;
    const bool para_rel = cm.vert_rel_to == model::VertRelTo::Para;
    const int32_t voff = int32_t(cm.vertical_offset);
    if (tac || !top_bottom || (cm.vert_align != model::VertAlign::Top && !para_rel) || (para_rel && voff == 0)) {
        current_height_ += aB + cap;
    } else if (is_page_or_paper(cm.vert_rel_to) && cm.vert_align == model::VertAlign::Top) {
        const double top_y = column_rect() ? column_rect()->y : page_areas_.body_area.y;
        const double margin = cm.vert_rel_to == model::VertRelTo::Paper ? px(t.outer_margin[2]) : 0.0;
        current_height_ = std::max(current_height_, extra + th + cap + px(voff) + margin - top_y);
    } else if (para_rel && voff < 0) {
        double top = std::max({current_height_, c0 + px(voff), 0.0});
        top = std::min(top, std::max(std::max(avail(), 0.0) - th, 0.0));
        current_height_ = std::max(current_height_, top + th + cap + extra);
    } else if (para_rel && voff > 0) {
        const double top = z > 0.0 ? c0 + px(voff) : c0 + std::max(sb2, px(voff));
        current_height_ = std::max(current_height_, top + th + cap + std::max(extra - sb2, 0.0));
    } else {
        current_height_ += aB + cap;
    }
    // Lines drel composed beside a square table run on below it as far as
    // they reach; those past the column's foot go on to the next columns.
    // Stored lines beside it that start over inside the paragraph go on
    // there.
    const size_t restart = square && para_rel && !earlier_table && !later_table && lines_beside_own_square_tables(p)
                               ? stored_restart_line(p)
                               : 0;
    if (square && para_rel && (composed_beside_object(p) || restart > 0) && !earlier_table && !later_table) {
        const double budget = std::max(avail(), 0.0) + 0.5 - c0 - m->spacing_before;
        double running = 0.0;
        size_t e = 0;
        while (e < lines && running + m->line_heights[e] <= budget) {
            running += m->line_heights[e] + m->line_spacings[e];
            ++e;
        }
        if (restart > 0) {
            e = std::min(restart, lines);
            running = advances(i, 0, e);
        }
        if (e == lines || e == 0) {
            current_height_ =
                std::max(current_height_, c0 + m->spacing_before + advances(i, 0, lines) + m->spacing_after);
        } else {
            result_.lines_past_square_tables.emplace_back(i, e);
            current_height_ = std::max(current_height_, c0 + m->spacing_before + running);
            // The notes in the table's cells go on the table's page.
            table_cell_footnotes(i, k, t);
            notes_with_table_ = true;
            advance();
            place_lines(i, e);
            return;
        }
    } else if (square && para_rel && composed_beside_object(p)) {
        current_height_ = std::max(current_height_, c0 + m->spacing_before + advances(i, 0, lines) + m->spacing_after);
    }

    // Lines after the table.
    size_t w;
    if (tac) {
        w = (line_feeds > 0 && L > 0) ? lines : std::max<size_t>(L, 1);
        // A table on a line of its own below the paragraph's first lines:
        // the table takes that line's room, the lines after it follow.
        if (found && line_feeds == 0 && L > 0 && L < lines && L < segs.size() && !line_holds_text(p, L)) w = L + 1;
    } else
        w = (earlier_table && !later_table) ? 0 : L;
    // A paragraph without text that holds one table still has its drawn line
    // below the table, where the stored layout set it there (at least the
    // table's height with its outer margins down its page).
    const int64_t table_hu = int64_t(cm.height) + std::max<int16_t>(t.outer_margin[2], 0) +
                             std::max<int16_t>(t.outer_margin[3], 0);
    const bool line_below = !p.text.empty() || (!earlier_table && has_drawn_line(p) && !segs.empty() &&
                                                segs.front().vertical_pos >= table_hu);
    if (!later_table && inline_tables(p.controls).size() < 2 && w < lines && line_below && !square && !lines_placed) {
        bool already = false;
        if (w == 0)
            for (const PageItem& it : items_)
                if (const auto* pp = it.get_if<PageItem::PartialParagraph>();
                    pp && pp->para_index == i && pp->start_line == 0)
                    already = true;
        if (already) {
        } else if (p.line_segs_reflowed || defers_text_notes(i)) {
            // Lines drel composed, and lines holding notes, go on where they
            // (and the notes they hold) fit below the table and above the
            // page's notes, the notes of the table's cells among them.
            table_cell_footnotes(i, k, t);
            place_lines(i, w, lines, false);
        } else {
            items_.push_back(PageItem::PartialParagraph{i, w, lines});
            current_height_ += advances(i, w, lines);
        }
    }
}

// A table set at the top of its paragraph (top-and-bottom, anchored to the
// paragraph with no offset) that moves whole to the next column leaves the
// paragraph's text lines where the paragraph stands, when they fit there: the
// stored layout keeps them in the column the table left (their stored
// position goes on below the previous paragraph's instead of going back up
// to stand under the table in a new column) and sets the table at the top of
// the next one.
void Paginator::leave_lines_behind(size_t i, size_t k, const HwpTable& t) {
    const HwpParagraph& p = paras_[i];
    const MeasuredParagraph* m = measured(i);
    const auto& cm = t.common;
    if (lines_left_behind_ == i || !m || m->line_heights.empty() || p.line_segs.empty() || p.text.empty())
        return;
    // Lines drel composed stay behind a table whose cells hold no notes.
    if (p.line_segs_reflowed)
        for (const model::HwpCell& c : t.cells)
            for (const HwpParagraph& cp : c.paragraphs)
                for (const model::Control& cc : cp.controls)
                    if (ir::footnote(cc)) return;
    if (cm.treat_as_char || cm.text_wrap != model::TextWrap::TopAndBottom ||
        cm.vert_rel_to != model::VertRelTo::Para || cm.vert_align != model::VertAlign::Top || cm.vertical_offset != 0)
        return;
    for (size_t ci = 0; ci < k; ++ci)
        if (ir::table(p.controls[ci])) return;
    if (i == 0 || paras_[i - 1].line_segs.empty()) return;
    if (!p.line_segs_reflowed && p.line_segs.front().vertical_pos <= paras_[i - 1].line_segs.back().vertical_pos)
        return;
    const size_t lines = m->line_heights.size();
    const double h = advances(i, 0, lines);
    // The last line's spacing may hang below the column's end.
    const double hang = lines <= m->line_spacings.size() ? std::max(m->line_spacings[lines - 1], 0.0) : 0.0;
    if (current_height_ + h - hang > std::max(avail(), 0.0) + 0.5) return;
    items_.push_back(PageItem::PartialParagraph{i, 0, lines});
    current_height_ += h;
    lines_left_behind_ = i;
    result_.lines_before_moved_tables.push_back(i);
}

// Lines drel composed before a treat-as-char table that stands on a line of
// its own, outside the text, stay in the column where they fit when the
// table goes on to the next: the paragraph breaks between lines there as
// anywhere else, the table's line and those after it moving on together.
// Stored lines do so where the stored layout started the table's line over
// at the top of the next column.
void Paginator::keep_lines_before_own_line_table(size_t i, size_t k, const HwpTable& t) {
    const HwpParagraph& p = paras_[i];
    const MeasuredParagraph* m = measured(i);
    if (!t.common.treat_as_char || in_text_line(p, t) || !m || !has_visible_text(p.text) || lines_left_behind_ == i)
        return;
    const auto line = control_line_index(p, k);
    const size_t lines = m->line_heights.size();
    if (!line || *line == 0 || *line >= lines || line_holds_text(p, *line)) return;
    if (!p.line_segs_reflowed &&
        !(*line < p.line_segs.size() && p.line_segs[*line].vertical_pos < p.line_segs[*line - 1].vertical_pos))
        return;
    for (size_t ci = 0; ci < p.controls.size(); ++ci)
        if (ci != k && ir::table(p.controls[ci])) return;
    const size_t L = *line;
    const double before = current_height_ >= 1.0 ? m->spacing_before : 0.0;
    const double h = advances(i, 0, L);
    const double hang = L <= m->line_spacings.size() ? std::max(m->line_spacings[L - 1], 0.0) : 0.0;
    if (current_height_ + before + h - hang > std::max(avail(), 0.0) + 0.5) return;
    items_.push_back(PageItem::PartialParagraph{i, 0, L});
    note_piece(0, L);
    current_height_ += before + h;
    lines_kept_before_table_ = i;
}

// Table k of paragraph i goes on whole to the top of the next column, where
// it takes `height`. The paragraph's lines (those of a last table: a table
// after it places them) stay in the flow here, unless the stored layout set
// the paragraph's only line under the table (zero width, no text).
void Paginator::move_table(size_t i, size_t k, double height) {
    moved_in_para_ = true;
    moved_tables_.push_back(MovedTable{i, k, height});
    const HwpParagraph& p = paras_[i];
    // Lines already left behind in an earlier column are not placed again.
    if (lines_left_behind_ == i) return;
    for (size_t ci = k + 1; ci < p.controls.size(); ++ci)
        if (ir::table(p.controls[ci])) return;
    for (const PageItem& it : items_)
        if (it.para_index() == i && (it.get_if<PageItem::PartialParagraph>() || it.get_if<PageItem::FullParagraph>()))
            return;
    // The line of an empty paragraph that is its table's own stays here too
    // when drel composed it: documents store it where the paragraph stands,
    // given a width of its own, the table going on without it. Stored
    // without a width, it stays where its position goes on below the
    // paragraph above (as drel writes the line it kept), and goes on with
    // the table where its position starts over.
    if (p.text.empty() && !has_drawn_line(p) &&
        !(line_is_block_objects(p) && (p.line_segs_reflowed || stored_line_goes_on(i))))
        return;
    place_lines(i, 0);
    if (result_.lines_before_moved_tables.empty() || result_.lines_before_moved_tables.back() != i)
        result_.lines_before_moved_tables.push_back(i);
}

// The moved tables waiting for a column, at the top of the one just begun,
// as many as fit (the first always).
void Paginator::place_moved_tables() {
    if (moved_tables_.empty()) return;
    std::vector<MovedTable> waiting = std::move(moved_tables_);
    moved_tables_.clear();
    for (size_t n = 0; n < waiting.size(); ++n) {
        const MovedTable& mv = waiting[n];
        const HwpTable* t = mv.para < paras_.size() && mv.control < paras_[mv.para].controls.size()
                                ? ir::table(paras_[mv.para].controls[mv.control])
                                : nullptr;
        // The notes of the table's cells stand on its page (as those of a
        // table cut by rows stand on the page of their row): it waits for a
        // column with room for both.
        const double fn = t ? table_cell_notes_height(mv.para, mv.control, *t) : 0.0;
        const double notes = fn > 0.0 ? note_room_with(fn) : 0.0;
        if (column_has_items() && current_height_ + mv.height + notes > std::max(avail(), 0.0) + 0.5) {
            moved_tables_.assign(waiting.begin() + std::ptrdiff_t(n), waiting.end());
            return;
        }
        // Notes set across the columns cannot run into one filled already:
        // on to the next column (a new page has none filled).
        if (!column_has_items() && notes_blocked(fn) && !error_) {
            moved_tables_.assign(waiting.begin() + std::ptrdiff_t(n), waiting.end());
            advance();
            return;
        }
        ensure_page();
        items_.push_back(PageItem::Table{mv.para, mv.control});
        current_height_ += mv.height;
        if (t) table_cell_footnotes(mv.para, mv.control, *t);
    }
}

void Paginator::push_text_notes(size_t i) {
    const HwpParagraph& p = paras_[i];
    for (size_t ci = 0; ci < p.controls.size(); ++ci)
        if (const model::Note* n = ir::footnote(p.controls[ci])) {
            FootnoteRef ref = FootnoteRef::Body{i, ci, n->number};
            if (!note_placed(i, ref)) push_placed_note(i, std::move(ref), *n);
        }
}

double Paginator::table_cell_notes_height(size_t i, size_t k, const HwpTable& t) const {
    double h = 0.0;
    bool first = first_footnote_pending_;
    for (const CellNote& cn : cell_notes(i, k, t)) {
        if (note_placed(i, cn.ref)) continue;
        h += (first ? fn_separator_ : fn_between_) + footnote_height_of(*cn.note);
        first = false;
    }
    return h;
}

bool Paginator::defers_text_notes(size_t i) const {
    const MeasuredParagraph* m = measured(i);
    if (!m || !m->has_block_table) return false;
    for (const model::Control& c : paras_[i].controls)
        if (ir::footnote(c)) return true;
    return false;
}

std::vector<Paginator::LineNote> Paginator::text_notes(size_t i) const {
    std::vector<LineNote> notes = line_notes(i);
    std::erase_if(notes, [&](const LineNote& n) {
        return !std::holds_alternative<FootnoteRef::Body>(n.ref.value) || note_placed(i, n.ref);
    });
    return notes;
}

// Lines [s, end) of paragraph i in the flow from here, cut where a column
// runs out of room (a line that fits only without its spacing still fits),
// with the paragraph's spacings before and after unless `spacings` is off.
// The notes referenced in the text of a paragraph around a block table go
// on with their lines and keep their room on the page.
void Paginator::place_lines(size_t i, size_t s, size_t end, bool spacings) {
    const MeasuredParagraph* m = measured(i);
    if (!m) return;
    const size_t n = std::min(end, m->line_heights.size());
    const std::vector<LineNote> notes = defers_text_notes(i) ? text_notes(i) : std::vector<LineNote>{};
    // Notes taller than a page fit on none: their lines stay where they are.
    double tallest_note = 0.0;
    for (const LineNote& ln : notes) tallest_note = std::max(tallest_note, ln.height);
    const bool notes_fit_a_page = tallest_note + fn_separator_ + fn_gap_ <= body_height() - zone_y_offset_;
    size_t next_note = 0;
    while (next_note < notes.size() && notes[next_note].line < s) ++next_note;
    auto notes_through = [&](size_t j) {
        size_t b = next_note;
        while (b < notes.size() && notes[b].line <= j) ++b;
        return b;
    };
    auto notes_need = [&](size_t j) {
        return notes_fit_a_page && notes_through(j) > next_note ? note_room_for(notes, next_note, notes_through(j))
                                                                : 0.0;
    };
    for (size_t guard = 0; s < n && guard <= 2 * n + 2 && !error_; ++guard) {
        if (notes_fit_a_page && notes_through(s) > next_note) {
            advance_past_filled_columns(notes_height(notes, next_note, notes_through(s)));
            if (error_) return;
        }
        const double before = spacings && s == 0 && current_height_ >= 1.0 ? m->spacing_before : 0.0;
        const double budget = std::max(std::max(avail(), 0.0) - current_height_ - before, 0.0) + 0.5;
        double running = 0.0;
        size_t e = s;
        for (size_t j = s; j < n && running + m->line_heights[j] + notes_need(j) <= budget; ++j) {
            running += m->line_heights[j] + m->line_spacings[j];
            e = j + 1;
        }
        if (e == s) {
            if (column_has_items()) {
                advance();
                continue;
            }
            e = s + 1;  // a line taller than a whole column stands alone
        }
        items_.push_back(PageItem::PartialParagraph{i, s, e});
        note_piece(s, e);
        const bool last = e == m->line_heights.size();
        current_height_ += before + advances(i, s, e) + (spacings && last ? m->spacing_after : 0.0);
        for (const size_t b = notes_through(e - 1); next_note < b; ++next_note) {
            push_placed_note(i, notes[next_note].ref, *notes[next_note].note);
        }
        if (e == n) return;
        advance();
        s = e;
    }
}

// The room the piece that starts table t has for its rows below what the
// column holds, the column's room being avail_t: below a caption set on
// top, the table's offset v and the paragraph's spacing before sb, less the
// outer margins a paragraph-anchored table keeps on each piece (or the top
// one of a table set like a character).
double Paginator::first_piece_room(const HwpTable& t, double avail_t, double v, double cap, double sb) const {
    const auto& cm = t.common;
    const bool own_margins = !cm.treat_as_char && cm.text_wrap == model::TextWrap::TopAndBottom &&
                             cm.vert_rel_to == model::VertRelTo::Para && cm.vert_align == model::VertAlign::Top;
    const double margin_top = own_margins ? px(std::max<int16_t>(t.outer_margin[2], 0)) : 0.0;
    const double margin_bottom = own_margins ? px(std::max<int16_t>(t.outer_margin[3], 0)) : 0.0;
    // A table set in its line like a character starts one top margin below
    // the line's top; its pieces go on from the column top.
    const double line_margin_top = cm.treat_as_char ? px(std::max<int16_t>(t.outer_margin[2], 0)) : 0.0;
    const bool caption_on_top = t.caption && t.caption->direction == model::CaptionDirection::Top;
    const double b = std::max(avail_t - current_height_ - (caption_on_top ? cap : 0.0) - v, 0.0) - sb;
    return std::max(b - margin_top - margin_bottom - line_margin_top, 0.0);
}

// The gap a row cut at the column's end leaves below it, for row 0 (none for
// a row taller than the page).
double Paginator::first_row_cut_gap(const MeasuredTable& mt) const {
    return mt.row_heights.empty() || mt.row_heights[0] > body_height() ? 0.0 : px(kRowCutGap);
}

// Split a table by rows. Returns false when it stopped on the guard.
bool Paginator::split_table(size_t i, size_t k, const HwpTable& t, const MeasuredTable& mt, double avail_t,
                            double v, double cap, double sb2, double bc, bool row_notes) {
    const auto& rh = mt.row_heights;
    const auto& off = mt.row_offsets;
    const size_t n = rh.size();
    const double sp = mt.cell_spacing;
    const MeasuredParagraph* m = measured(i);
    // A paragraph-anchored table keeps its outer margins on its pieces, as it
    // does whole: every piece stands one top margin below where it starts (the
    // paragraph's top and offset, or the column top) and leaves one bottom
    // margin below it, the stored layout cutting a row that far above the
    // column's end.
    const auto& cm = t.common;
    const bool own_margins = !cm.treat_as_char && cm.text_wrap == model::TextWrap::TopAndBottom &&
                             cm.vert_rel_to == model::VertRelTo::Para && cm.vert_align == model::VertAlign::Top;
    const double margin_top = own_margins ? px(std::max<int16_t>(t.outer_margin[2], 0)) : 0.0;
    const double margin_bottom = own_margins ? px(std::max<int16_t>(t.outer_margin[3], 0)) : 0.0;

    // Largest top + bottom padding and smallest first line of a row's
    // single-row cells.
    auto row_padding = [&](size_t r) {
        double pad = 0.0;
        text::for_each_cell_of_row(mt, r, [&](const MeasuredCell& c) {
            if (c.row == r && c.row_span == 1) pad = std::max(pad, c.padding_top + c.padding_bottom);
        });
        return pad;
    };
    // Whether a row can be cut between lines: one of its own cells holds
    // several, or a cell merged down into it from above holds several lines
    // or tables.
    auto multi_line = [&](size_t r) {
        bool found = false;
        text::for_each_cell_of_row(mt, r, [&](const MeasuredCell& c) {
            const bool own = c.row == r && c.row_span == 1 && c.line_heights.size() > 1;
            const bool merged_down = c.row < r && r < c.row + c.row_span &&
                                     (c.has_nested_table || c.line_heights.size() > 1);
            return found = own || merged_down;
        });
        return found;
    };
    // Smallest height of the first line not yet shown after `shown` px (the
    // line without its line spacing and its paragraph's spacing after). A
    // cell of lines merged down into the row from an earlier piece, going on
    // where `merged` says, counts its first line not yet shown from there;
    // one taller than any piece shows clipped at the piece's top, whatever
    // room is left (0).
    auto first_unshown_line = [&](size_t r, double shown, std::span<const MergedCellResume> merged = {}) {
        double best = INFINITY;
        text::for_each_cell_of_row(mt, r, [&](const MeasuredCell& c) {
            double from = shown;
            if (c.row < r && r < c.row + c.row_span && !c.has_nested_table) {
                const auto resume = std::find_if(merged.begin(), merged.end(), [&](const MergedCellResume& m) {
                    return m.row == c.row && m.col == c.col;
                });
                if (resume == merged.end()) return;
                from = resume->from;
            } else if (c.row != r || c.row_span != 1) {
                return;
            }
            const size_t j = text::resume_cell_lines(c, from).line;
            if (j >= c.line_heights.size()) return;
            const double below = j < c.line_trailing.size() ? c.line_trailing[j] : 0.0;
            const double h = c.line_heights[j] - std::clamp(below, 0.0, c.line_heights[j]);
            const double fresh = body_height() - c.padding_top - c.padding_bottom - margin_top - margin_bottom;
            best = std::min(best, c.row < r && h > fresh ? 0.0 : h);
        });
        return best;
    };
    // The tallest height a row's single-row cells declare, for every row at
    // once (a row past the last goes over the cells).
    std::vector<double> declared_heights(n, 0.0);
    for (const model::HwpCell& c : t.cells)
        if (c.row < n && c.row_span == 1)
            declared_heights[c.row] = std::max(declared_heights[c.row], px(int32_t(c.height)));
    auto declared_row_height = [&](size_t r) {
        if (r < n) return declared_heights[r];
        double h = 0.0;
        for (const model::HwpCell& c : t.cells)
            if (c.row == r && c.row_span == 1) h = std::max(h, px(int32_t(c.height)));
        return h;
    };
    // A cell merged over rows shows on each piece as much of its content as
    // its rows there hold below its padding, going on from the first line
    // the piece before left out: each piece it runs over costs it one
    // padding, so the piece that ends it may need its last row taller to
    // show the rest. `merged_from` keeps, for each such cell, where the next
    // piece goes on in its content; `piece_grows` the rows grown on the piece
    // being cut (row, px).
    std::vector<std::pair<size_t, double>> merged_from;  // cell index in mt.cells, content px
    std::vector<std::pair<size_t, double>> piece_grows;
    auto grown_upto = [&](size_t a, size_t r) {
        double g = 0.0;
        for (const auto& [row, px] : piece_grows)
            if (row >= a && row <= r) g += px;
        return g;
    };
    // Height of rows [a, r] for a piece starting at row a whose first row
    // takes `first` px.
    auto rows_height = [&](size_t a, size_t r, double first) {
        return first + (off[r + 1] - off[a + 1]) + grown_upto(a, r);
    };
    // A merged cell of lines, or one holding tables, goes on piece by piece
    // from where the one before left it.
    auto goes_on_merged = [&](const MeasuredCell& c) {
        if (c.row_span < 2) return false;
        if (c.has_nested_table) return true;
        if (c.line_heights.empty()) return false;
        double l = 0.0;
        for (const double h : c.line_heights) l += h;
        return l >= c.content_height * 0.5;
    };

    // With `row_notes`, the notes of a row's cells go on the page of the
    // piece that shows them: a row set whole takes all of its notes, a row
    // cut between its lines those whose line (or nested table) the piece
    // shows. Each piece keeps their room: `avail_t` is then the column's room
    // without them.
    struct RowNote {
        size_t row = 0;
        const MeasuredCell* cell = nullptr;  // set when the note goes with a line of a single-row cell
        size_t line = 0;                     // that line, among the cell's measured lines
        double line_top = 0.0;               // its top in the cell's content
        double height = 0.0;
        FootnoteRef ref;
        const model::Note* note = nullptr;
        bool placed = false;
    };
    std::vector<RowNote> notes;
    if (row_notes)
        for (CellNote& cn : cell_notes(i, k, t)) {
            const model::HwpCell& c = t.cells[cn.cell];
            if (c.row >= n) continue;
            RowNote rn{c.row, nullptr, 0, 0.0, footnote_height_of(*cn.note), std::move(cn.ref), cn.note};
            if (c.row_span == 1)
                text::for_each_cell_of_row(mt, c.row, [&](const MeasuredCell& mc) {
                    if (mc.row == c.row && mc.col == c.col && mc.para_line_counts.size() == c.paragraphs.size()) {
                        size_t before = 0;
                        for (size_t q = 0; q < cn.para; ++q) before += mc.para_line_counts[q];
                        const size_t count = mc.para_line_counts[cn.para];
                        const size_t in_para = control_line_index(c.paragraphs[cn.para], cn.para_control).value_or(0);
                        if (count > 0 && before + count <= mc.line_heights.size()) {
                            rn.cell = &mc;
                            rn.line = before + std::min(in_para, count - 1);
                            for (size_t q = 0; q < rn.line; ++q) rn.line_top += mc.line_heights[q];
                        }
                        return true;
                    }
                    return false;
                });
            notes.push_back(std::move(rn));
        }
    // Whether a piece that shows the rows before `row` whole and `row` up to
    // `upto` px of its content shows the note.
    auto shows = [&](const RowNote& rn, size_t row, double upto) {
        if (rn.row != row) return rn.row < row;
        return !std::isfinite(upto) || !rn.cell || text::resume_cell_lines(*rn.cell, upto).line > rn.line;
    };
    // The notes not placed yet that such a piece shows, with the separator or
    // the spacing before each.
    auto notes_shown = [&](size_t row, double upto) {
        double h = 0.0;
        bool first = first_footnote_pending_;
        for (const RowNote& rn : notes)
            if (!rn.placed && shows(rn, row, upto)) {
                h += (first ? fn_separator_ : fn_between_) + rn.height;
                first = false;
            }
        return h;
    };
    auto note_room_of_rows = [&](size_t to, double upto = INFINITY) {
        return row_notes ? note_room_with(notes_shown(to, upto)) : 0.0;
    };
    auto place_row_notes = [&](size_t row, double upto) {
        for (RowNote& rn : notes)
            if (!rn.placed && shows(rn, row, upto)) {
                rn.placed = true;
                if (!note_placed(i, rn.ref)) push_placed_note(i, rn.ref, *rn.note);
            }
    };

    // The room the table keeps for notes of its own (its cells', its
    // paragraph's) beyond those the column has already: where the first
    // piece moves on to another column or page, its room there is the body
    // less that column's notes and these.
    double own_notes = body_height() - zone_y_offset_ - avail_t;
    if (own_notes > 0.0) own_notes -= fn_gap_;
    own_notes = std::max(own_notes - footnote_height_, 0.0);
    auto first_room_here = [&] {
        const double f = footnote_height_ + own_notes;
        return std::max(body_height() - zone_y_offset_ - f - (f > 0.0 ? fn_gap_ : 0.0), 0.0);
    };
    // The room of the piece that starts the table.
    auto first_budget = [&] { return first_piece_room(t, avail_t, v, cap, sb2); };

    // Before the first piece: move on when even row 0 cannot start here.
    const bool rows_whole = keeps_rows_whole(t);
    if (!row_starts_in(mt, first_budget() - note_room_of_rows(0), rows_whole, first_row_cut_gap(mt)) &&
        column_has_items()) {
        leave_lines_behind(i, k, t);
        advance();
        avail_t = first_room_here();
        // At the column's top the paragraph's spacing before is not kept.
        if (!cm.treat_as_char) sb2 = 0.0;
    }
    // A header row repeated on every later piece stands above the rows
    // there, unless it leaves a fresh column no room for the least part of a
    // row a piece shows: each piece would then hold the header alone, run
    // past the column's end and never end the table.
    const bool asks_header = mt.repeat_header && mt.has_header_cells && n > 1;
    const bool header_left_out = asks_header && rh[0] + sp + margin_top + margin_bottom + 10.0 > body_height();
    const double hd = asks_header && !header_left_out ? rh[0] + sp : 0.0;
    // A row that no column can hold whole is cut wherever it stands: one
    // taller than the page's body, or one that stands below a repeated
    // header row on every piece after the first and is taller than the room
    // the header leaves a fresh column.
    auto row_never_whole = [&](size_t r) {
        const double header = r > 0 && hd > 0.0 ? hd + margin_top + margin_bottom : 0.0;
        return rh[r] > body_height() - header;
    };

    // A line taller than any piece, in a cell of lines of row `r` going on
    // from `shown`: the first line not yet shown there, when even a fresh
    // column leaves it too little room. A later piece whose first row is `r`
    // shows it clipped and goes on past it: where it ends in the content
    // (0 for none).
    auto tall_line_end = [&](const MeasuredCell& c, size_t r, double shown) {
        const double fresh = body_height() - row_padding(r) - margin_top - margin_bottom - (r > 0 ? hd : 0.0);
        if (c.has_nested_table) {
            // One of the cell's own lines between its tables.
            const auto [height, end] = text::nested_own_line_at(c, text::resume_nested_offset(c, shown));
            return height > fresh ? end : 0.0;
        }
        const text::CellResume at = text::resume_cell_lines(c, shown);
        if (at.line >= c.line_heights.size()) return 0.0;
        const double h = c.line_heights[at.line];
        const double below = at.line < c.line_trailing.size() ? std::clamp(c.line_trailing[at.line], 0.0, h) : 0.0;
        return h - below > fresh ? at.top + h : 0.0;
    };
    // Whether a cell going on from `past` rather than `next` leaves out
    // something of it, and whether it has anything left after `shown`.
    auto leaves_out_between = [&](const MeasuredCell& c, double next, double past) {
        if (c.has_nested_table) return text::resume_nested_offset(c, next) + 0.5 < std::min(past, c.content_height);
        return text::resume_cell_lines(c, next).line != text::resume_cell_lines(c, past).line;
    };
    auto has_left = [&](const MeasuredCell& c, double shown) {
        if (c.has_nested_table) return text::resume_nested_offset(c, shown) + 0.5 < c.content_height;
        return text::resume_cell_lines(c, shown).line < c.line_heights.size();
    };
    // Where a later piece cutting row `r`, going on from `shown`, goes on
    // past the lines taller than any piece that it shows (0 for none), and
    // the columns of their cells. Of the cells starting in the row that go
    // on at such a line, those whose line ends first show it; the others
    // wait for a later piece. It goes on past them only where no other cell
    // of the row would leave out a line by going on there rather than from
    // `next` (infinite: when it has nothing left at all): a cell whose
    // content from where it goes on down to there fits the piece's room
    // (`next` less where the piece's content begins) shows it all. A cell
    // merged down into the row from above goes on where its own content was
    // left (advance_merged).
    auto past_tall_lines = [&](size_t r, double shown, double next, std::vector<size_t>* cols) {
        if (cols) cols->clear();
        double past = INFINITY;
        text::for_each_cell_of_row(mt, r, [&](const MeasuredCell& c) {
            if (c.row != r) return;
            if (const double end = tall_line_end(c, r, shown); end > 0.0) past = std::min(past, end);
        });
        if (!std::isfinite(past)) return 0.0;
        const double room = std::isfinite(next) ? next - text::resume_row_offset(mt, r, shown) : 0.0;
        bool leaves_out = false;
        std::vector<size_t> shown_cols;
        text::for_each_cell_of_row(mt, r, [&](const MeasuredCell& c) {
            if (c.row != r) return false;
            // A cell showing such a line goes on from its end.
            const double own = tall_line_end(c, r, shown);
            if (own > 0.0 && own <= past + 0.5) {
                shown_cols.push_back(c.col);
                return leaves_out = leaves_out_between(c, own, past);
            }
            if (!std::isfinite(next)) return leaves_out = has_left(c, shown);
            const double from = text::resume_cell_offset(c, shown);
            if (own <= 0.0 && (!std::isfinite(from) || past - from <= room + 0.5)) return false;
            return leaves_out = leaves_out_between(c, next, past);
        });
        if (leaves_out) return 0.0;
        if (cols) *cols = std::move(shown_cols);
        return past;
    };

    size_t a = 0;
    double o = 0.0;
    bool cont = false;
    // Progress guard: each piece must take a row or at least 10 px of one.
    double max_pieces = double(n) + 2.0;
    for (double r : rh) max_pieces += std::ceil(std::max(r, 0.0) / 10.0);
    double last_rem = -1.0;
    size_t last_rem_row = SIZE_MAX;
    double last_shown = 0.0;
    // Whether the piece before went on inside the row it cut, as well.
    bool last_went_on_inside = false;
    for (size_t piece_no = 0;; ++piece_no) {
        if (double(piece_no) > max_pieces) {
            if (!error_) error_ = PaginationError{section_, i, pages_.size()};
            return false;
        }
        if (error_) return false;
        // Where the cells merged down into the piece's first row from
        // earlier pieces go on.
        auto resumes_at = [&](size_t row) {
            std::vector<MergedCellResume> out;
            for (const auto& [q, from] : merged_from)
                if (const MeasuredCell& c = mt.cells[q]; c.row < row && row < c.row + c.row_span)
                    out.push_back(MergedCellResume{c.row, c.col, c.row_span, from, 0.0});
            return out;
        };
        double rem = 0.0;
        if (o > 0.0) {
            rem = remaining_row_content_height(mt, a, o, resumes_at(a)).first;
            // A cut row whose cells show nothing more at a larger offset (a
            // single line taller than the page) still shrinks by what the
            // previous piece showed, so the row ends.
            // A later piece cutting the row through such a line shows it and
            // goes on past it (below), where the row's other cells have
            // nothing left.
            // It is measured for the room such a piece has at the top of a
            // fresh column.
            const double fresh_room = body_height() - hd - margin_top - margin_bottom - row_padding(a);
            const bool goes_past =
                cont && past_tall_lines(a, o, text::resume_row_offset(mt, a, o) + fresh_room, nullptr) > 0.0;
            // Only a row cut twice over without showing more stalls: on the
            // piece after its first cut, the cell that showed nothing of it
            // (its first line not fitting there) shows its lines.
            if (a == last_rem_row && rem >= last_rem && !goes_past && last_went_on_inside)
                rem = std::max(last_rem - last_shown, 0.0);
            if (rem <= 0.0) {
                o = 0.0;
                ++a;
                if (a >= n) return true;
            }
        }
        const bool at_start = a == 0 && o == 0.0;
        // The notes of the piece's first row (of its first lines not yet
        // shown, when it goes on from an earlier piece) cannot run into a
        // column filled already: the row goes on to the next page.
        if (row_notes) {
            const double upto = o == 0.0 ? INFINITY
                                         : text::resume_row_offset(mt, a, o) + std::max(first_unshown_line(a, o), 0.0);
            const size_t pages_before = pages_.size(), column_before = column_index_;
            advance_past_filled_columns(notes_shown(a, upto));
            if (error_) return false;
            if (!cont && (pages_.size() != pages_before || column_index_ != column_before)) avail_t = first_room_here();
        }
        // A row that goes on from an earlier piece takes what its cells still
        // show, and at least what is left of the height its cells declare.
        // The piece before showed `o` of its content with the row's
        // padding: what is left of the declared height is that much less.
        const double first_h =
            o == 0.0 ? rh[a] : std::max(rem + row_padding(a), declared_row_height(a) - o - row_padding(a));
        // The cells merged down into this piece from rows of earlier ones:
        // where each goes on, and the room its last row here needs for the
        // rest of it (held by the piece when it shows that row whole).
        // The cells ending higher go first: a row grown for one stands in
        // the room of those ending below it, and one growing a row another
        // grew already adds only what it needs beyond that.
        std::vector<MergedCellResume> merged;
        piece_grows.clear();
        std::vector<std::pair<size_t, double>> by_end = merged_from;
        auto end_of = [&](size_t q) { return mt.cells[q].row + mt.cells[q].row_span; };
        std::stable_sort(by_end.begin(), by_end.end(),
                         [&](const auto& x, const auto& y) { return end_of(x.first) < end_of(y.first); });
        for (const auto& [q, from] : by_end) {
            const MeasuredCell& c = mt.cells[q];
            if (!(c.row < a && a < c.row + c.row_span)) continue;
            const size_t last_row = c.row + c.row_span - 1;
            double grow = 0.0;
            if (last_row < n) {
                const double room = rows_height(a, last_row, first_h) - c.padding_top - c.padding_bottom;
                grow = std::max(text::cell_content_left(c, from) - room, 0.0);
                if (grow > 0.0) piece_grows.emplace_back(last_row, grow);
            }
            merged.push_back(MergedCellResume{c.row, c.col, c.row_span, from, grow});
        }
        double budget;
        if (!cont && at_start) {
            budget = first_budget();
        } else if (!cont) {
            budget = std::max(avail_t - current_height_ - margin_top - margin_bottom, 0.0);
        } else {
            budget = std::max(avail(), 0.0) - hd - margin_top - margin_bottom;
        }

        // Rows taken whole: f is the first row that does not fit.
        size_t f = a;
        if (rows_height(a, a, first_h) + note_room_of_rows(a) <= budget) {
            // Bisection over the row bottoms.
            size_t lo = a, hi = n - 1;  // row lo fits
            while (lo < hi) {
                const size_t mid = lo + (hi - lo + 1) / 2;
                if (rows_height(a, mid, first_h) + note_room_of_rows(mid) <= budget)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            f = lo + 1;
        }
        size_t end = std::max(f, a + 1);
        double split_end = 0.0;
        if (f < n) {
            const double shown_before = f == a ? o : 0.0;
            const double taken = f > a ? rows_height(a, f - 1, first_h) + sp : 0.0;
            const bool never_whole = row_never_whole(f);
            const double room = budget - taken - row_padding(f) - (cont || never_whole ? 0.0 : px(kRowCutGap));
            // The cut row keeps room for the notes of the lines it shows: the
            // cut rises until the notes of the lines above it fit with them,
            // and stays above a line whose note cannot stand on this page.
            const double upto_base = (f == a && o > 0.0) ? text::resume_row_offset(mt, a, o) : 0.0;
            double s = room - note_room_of_rows(f, 0.0);
            for (size_t guard = 0; row_notes && guard <= notes.size(); ++guard) {
                const double upto = upto_base + std::max(s, 0.0);
                const double with = room - note_room_of_rows(f, upto);
                if (with >= s - 0.01) break;
                if (std::isfinite(with)) {
                    s = with;
                    continue;
                }
                // Notes that cannot stand on this page: the cut goes above
                // the first line holding one.
                double top = INFINITY;
                for (const RowNote& rn : notes)
                    if (!rn.placed && rn.row == f && rn.cell && shows(rn, f, upto)) top = std::min(top, rn.line_top);
                if (!std::isfinite(top) || top - upto_base >= s) {
                    s = -INFINITY;
                    break;
                }
                s = top - upto_base;
            }
            const double need =
                (f == a && o > 0.0) ? rem : remaining_row_content_height(mt, f, 0.0).first;
            // A row leaving less than 10 px for the next piece is not cut
            // but moves on whole, unless it starts the piece: set whole there
            // it would run past the column's end.
            const bool starts_piece = f == a && need > s;
            const bool cut_lines =
                !rows_whole && multi_line(f) && (need - s >= 10.0 || starts_piece) && s >= 10.0 &&
                first_unshown_line(f, shown_before, f == a ? std::span<const MergedCellResume>(merged)
                                                           : std::span<const MergedCellResume>{}) <= s;
            // Below other rows, a row too tall for any column is cut only
            // where the piece shows some of it: one that shows nothing of
            // its cells moves on whole, and the next piece cuts it.
            auto shows_some = [&] {
                bool some = false;
                text::for_each_cell_of_row(mt, f, [&](const MeasuredCell& c) {
                    return some = c.row == f && c.content_height > 0.0 && text::resume_cell_offset(c, s) > 0.0;
                });
                return some;
            };
            const bool cut_tall = never_whole && s >= 10.0 && (f == a || shows_some());
            if (cut_lines || cut_tall) {
                end = f + 1;
                split_end = s;
            }
        }
        // A caption below the table needs room after the last row.
        if (bc > 0.0 && end == n && split_end == 0.0 && end > a + 1) {
            const double rows = rows_height(a, n - 1, first_h);
            if (bc + (cont ? hd : 0.0) + rows > budget) end = n - 1;
        }

        // A row grown for a merged cell counts only where the piece shows it
        // whole.
        const size_t whole_end = split_end > 0.0 ? end - 1 : end;
        std::erase_if(piece_grows, [&](const auto& g) { return g.first >= whole_end; });
        for (MergedCellResume& r : merged)
            if (r.row + r.row_span > whole_end) r.grow = 0.0;
        // A piece standing at the top of its column: the cells starting in
        // its first row start at its top.
        const bool at_column_top = cont || (a == 0 && o == 0.0 && !column_has_items());
        // The columns of the cells merged over rows that show a line taller
        // than any piece clipped (see advance_merged).
        std::vector<size_t> merged_clipped_cols;
        // Where each merged cell the piece does not end goes on: below the
        // first line this piece shows of it, as far as its rows here hold.
        // One whose first line not yet shown is taller than any piece, and
        // whose box starts at the piece's top, shows that line clipped, and
        // goes on past it.
        auto advance_merged = [&] {
            auto piece_row = [&](size_t r) {
                double h = split_end > 0.0 && r + 1 == end ? split_end + row_padding(r) : r == a ? first_h : rh[r];
                for (const auto& [row, px] : piece_grows)
                    if (row == r) h += px;
                return h;
            };
            std::vector<std::pair<size_t, double>> next;
            for (size_t q = 0; q < mt.cells.size(); ++q) {
                const MeasuredCell& c = mt.cells[q];
                if (!goes_on_merged(c) || c.row >= end || c.row + c.row_span <= a) continue;
                const bool goes_on =
                    c.row + c.row_span > end || (split_end > 0.0 && end - 1 >= c.row && end - 1 < c.row + c.row_span);
                if (!goes_on) continue;
                double from = c.row == a && o > 0.0 ? o : 0.0;
                for (const auto& [p, f] : merged_from)
                    if (p == q && c.row < a) from = f;
                const size_t top_row = std::max(c.row, a), bottom_row = std::min(c.row + c.row_span, end);
                double box = 0.0;
                for (size_t r = top_row; r < bottom_row; ++r) box += piece_row(r) + (r + 1 < bottom_row ? sp : 0.0);
                const double at = text::resume_cell_top(c, from);
                double to = at + std::max(box - c.padding_top - c.padding_bottom, 0.0);
                if (!c.has_nested_table && (c.row < a || at_column_top)) {
                    const double fresh = body_height() - c.padding_top - c.padding_bottom - margin_top -
                                         margin_bottom - (c.row > 0 ? hd : 0.0);
                    const text::CellResume line = text::resume_cell_lines(c, from);
                    if (line.line < c.line_heights.size()) {
                        const double h = c.line_heights[line.line];
                        const double below =
                            line.line < c.line_trailing.size() ? std::clamp(c.line_trailing[line.line], 0.0, h) : 0.0;
                        if (h - below > fresh && line.top + h > to) {
                            to = line.top + h;
                            merged_clipped_cols.push_back(c.col);
                        }
                    }
                }
                next.emplace_back(q, to);
            }
            merged_from = std::move(next);
        };

        if (end == n && split_end == 0.0) {
            if (!cont && a == 0 && o == 0.0) {
                items_.push_back(PageItem::Table{i, k});
            } else {
                items_.push_back(PageItem::PartialTable{i, k, a, n, cont, o, 0.0, header_left_out, merged});
            }
            // The piece's first row takes what its cells still show (as the
            // budget counted it), not the row's height less what was shown.
            // A table that goes on whole from the top of a column (moved there
            // because its first row could not start in the room left) stands
            // one top margin below it and leaves one bottom margin, as a
            // table moved on whole does; a last piece keeps them as well.
            const double rows = rows_height(a, n - 1, first_h);
            current_height_ += rows + bc + (cont ? hd : 0.0) + margin_top + margin_bottom +
                               (m ? m->spacing_after : 0.0);
            // A caption beside the table stands by every piece: the last
            // one reaches down to its foot where it is taller.
            if (t.caption && !cm.treat_as_char &&
                (t.caption->direction == model::CaptionDirection::Left ||
                 t.caption->direction == model::CaptionDirection::Right))
                current_height_ +=
                    std::max(measure_caption_height(dpi_, &*t.caption, styles_) - rows - (cont ? hd : 0.0), 0.0);
            place_row_notes(n - 1, INFINITY);
            return true;
        }
        PageItem::PartialTable piece{i, k, a, end, cont, o, split_end, header_left_out, merged};
        // A piece standing at the top of its column (a later one, or the
        // first where nothing stands above it) cutting its first row shows in
        // that row's cells a first line not yet shown that is taller than any
        // piece, clipped, as it is drawn; the next piece goes on past it.
        double past_tall = 0.0;
        if (at_column_top && split_end > 0.0 && end - 1 == a) {
            const double from = o > 0.0 ? text::resume_row_offset(mt, a, o) : 0.0;
            past_tall = past_tall_lines(a, o, from + split_end, &piece.clipped_line_cols);
        }
        advance_merged();
        piece.clipped_line_cols.insert(piece.clipped_line_cols.end(), merged_clipped_cols.begin(),
                                       merged_clipped_cols.end());
        items_.push_back(std::move(piece));
        // Where the piece's content ends in its last row when it cuts it.
        const double prev_o = (end - 1 == a && o > 0.0) ? text::resume_row_offset(mt, a, o) : 0.0;
        place_row_notes(end - 1, split_end > 0.0 ? split_end + prev_o : INFINITY);
        // The piece reaches down the column this far (below its top margin
        // and the header row it repeats): notes set across the columns later
        // on this page stay below it.
        {
            const double whole = end > f ? (f > a ? rows_height(a, f - 1, first_h) + sp : 0.0) + split_end + row_padding(f)
                                         : rows_height(a, end - 1, first_h);
            const double above = margin_top + (cont ? hd : 0.0);
            columns_bottom_ = std::max(columns_bottom_, zone_y_offset_ + current_height_ + above + whole);
        }
        advance();
        if (split_end > 0.0) {
            // A piece that went on inside its first row shows each cell from
            // its first line not yet shown; the next piece goes on from the
            // highest of those lines plus what this piece showed, so that no
            // line falls between two pieces.
            last_rem_row = end - 1;
            last_rem = (end - 1 == a && o > 0.0) ? rem : remaining_row_content_height(mt, end - 1, 0.0).first;
            last_shown = split_end;
            last_went_on_inside = end - 1 == a && o > 0.0;
            a = end - 1;
            // A row going on inside the lines of the tables in its cells
            // moves on whole the line the cut went through; one taller than
            // the piece could never move on, and is cut through instead.
            const double next = split_end + prev_o;
            bool nested = false;
            text::for_each_cell_of_row(mt, a, [&](const MeasuredCell& c) {
                return nested = c.row <= a && a < c.row + c.row_span && !c.nested_cuts.empty();
            });
            // It never goes back above where this piece went on from: a
            // line left waiting far above (taller than any piece, beside
            // one shown past) would have it show again what it showed.
            const double went_on_from = last_went_on_inside ? o : 0.0;
            o = nested && prev_o > 0.0 && next <= o ? o + split_end : next;
            o = std::max({o, past_tall, went_on_from});
        } else {
            a = end;
            o = 0.0;
            last_rem_row = SIZE_MAX;
        }
        cont = true;
        if (a >= n) return true;
    }
}

}  // namespace

std::expected<PaginationResult, PaginationError> paginate_section(
    double dpi, const std::vector<HwpParagraph>& paragraphs, const text::MeasuredSection& measured,
    const model::PageDef& page_def, const model::ColumnDef& column_def, size_t section_index,
    const ResolvedStyleSet& styles, bool hide_empty_lines, const model::NoteShape* footnote_shape,
    const EndnoteFlow* endnotes) {
    Paginator p(dpi, paragraphs, measured, page_def, column_def, section_index, styles, hide_empty_lines,
                footnote_shape, endnotes);
    auto result = p.run();
    if (!result || p.reaching_back().empty()) return result;
    // Objects set from a paragraph starting a later column reach back over
    // the tops of columns of the page filled before it: paginated again, those
    // columns start below them. Kept when the objects reach back over the
    // same columns as far again (the columns so started hold what they did,
    // and the paragraphs still start theirs); else the first pass stands.
    Paginator again(dpi, paragraphs, measured, page_def, column_def, section_index, styles, hide_empty_lines,
                    footnote_shape, endnotes);
    again.carry_floors(p.reaching_back());
    auto floored = again.run();
    if (!floored || again.reaching_back() != p.reaching_back()) return result;
    return floored;
}

}  // namespace drel::text
