#include "document_core/square_wrap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <tuple>
#include <span>

#include "base/numeric.h"
#include "document_core/section_composition.h"
#include "model/document.h"
#include "model/walk.h"
#include "renderer/composer/reflow.h"
#include "renderer/height_measurer.h"
#include "renderer/pagination/column_areas.h"
#include "renderer/pagination/control_position.h"
#include "renderer/pagination/model_access.h"
#include "renderer/pagination/pagination.h"
#include "renderer/style_resolver.h"

namespace drel::core {

namespace {

double px(double v, double dpi) { return v * dpi / 7200.0; }
int64_t hwp(double v, double dpi) { return base::to_i32(std::round(v * 7200.0 / dpi)); }

// The paragraph's lines moved so that the first stands at y0 (nothing
// without it).
void keep_first_line_at(model::HwpParagraph& q, std::optional<int32_t> y0) {
    if (!y0 || q.line_segs.empty()) return;
    const int64_t by = int64_t(*y0) - q.line_segs.front().vertical_pos;
    if (by == 0) return;
    for (model::LineSeg& seg : q.line_segs)
        seg.vertical_pos = int32_t(std::clamp<int64_t>(int64_t(seg.vertical_pos) + by, INT32_MIN, INT32_MAX));
}
std::optional<int32_t> first_line_at(const model::HwpParagraph& q) {
    return q.line_segs.empty() ? std::nullopt : std::optional<int32_t>(q.line_segs.front().vertical_pos);
}
// The composer's roads for lines set again beside or below an object, the
// paragraph keeping its place in the stack: composed afresh, a paragraph
// holding nothing stands at the top of its list, not where it stood (the
// lines after it would start over there).
void reflow_in_place(model::HwpParagraph& q, double width, const text::ResolvedStyleSet& styles, double dpi,
                     uint16_t outline_numbering_id, const text::NoteMarkShapes& notes) {
    const std::optional<int32_t> y0 = first_line_at(q);
    text::reflow_paragraph(q, width, styles, dpi, outline_numbering_id, notes);
    keep_first_line_at(q, y0);
}
void reflow_beside_in_place(model::HwpParagraph& q, double width, size_t narrow_lines, double wide_width,
                            const text::ResolvedStyleSet& styles, double dpi, size_t narrow_from,
                            uint16_t outline_numbering_id, const text::NoteMarkShapes& notes) {
    const std::optional<int32_t> y0 = first_line_at(q);
    text::reflow_paragraph_beside(q, width, narrow_lines, wide_width, styles, dpi, narrow_from, outline_numbering_id,
                                  notes);
    keep_first_line_at(q, y0);
}
void reflow_in_widths_in_place(model::HwpParagraph& q, const std::vector<double>& widths,
                               const text::ResolvedStyleSet& styles, double dpi, uint16_t outline_numbering_id,
                               const text::NoteMarkShapes& notes) {
    const std::optional<int32_t> y0 = first_line_at(q);
    text::reflow_paragraph_in_widths(q, widths, styles, dpi, outline_numbering_id, notes);
    keep_first_line_at(q, y0);
}

// How far a turned object's drawing stands out of its box on `side` (left,
// right, top, bottom), HWPUNIT.
int64_t turned_reach(const model::Control& c, size_t side) {
    const text::ir::TurnedReach r = text::ir::turned_reach(c);
    return side == 0 ? r.left : side == 1 ? r.right : side == 2 ? r.top : r.bottom;
}

// A square object set from the paragraph's top.
const model::CommonObjAttr* square_object(const model::Control& c) {
    const model::CommonObjAttr* cm = square_set_object(c);
    return cm && cm->vert_align == model::VertAlign::Top ? cm : nullptr;
}

// How far below its paragraph's top the paragraph's objects that keep the
// next paragraph below them reach (HWPUNIT), as the composed stack of a
// section leaves room for them.
int64_t objects_extent(const model::HwpParagraph& p) {
    int64_t extent = 0;
    for (const model::Control& c : p.controls) {
        const model::CommonObjAttr* cm = text::ir::drawing_common(c);
        if (!cm || cm->treat_as_char || cm->vert_rel_to != model::VertRelTo::Para || cm->height == 0 ||
            (cm->text_wrap != model::TextWrap::Square && cm->text_wrap != model::TextWrap::TopAndBottom))
            continue;
        extent = std::max(extent, int64_t(cm->height) + cm->vertical_offset + turned_reach(c, 3));
    }
    return extent;
}

int64_t lines_end(const model::HwpParagraph& p) {
    if (p.line_segs.empty()) return 0;
    const model::LineSeg& last = p.line_segs.back();
    return int64_t(last.vertical_pos) + last.line_height + last.line_spacing;
}

}  // namespace

const model::CommonObjAttr* square_set_object(const model::Control& c) {
    const model::CommonObjAttr* cm = text::ir::square_placed(c);
    return cm && cm->width != 0 && cm->height != 0 ? cm : nullptr;
}

int64_t object_margin(const model::Control& c, const model::CommonObjAttr& cm, size_t side) {
    // A table keeps its own outer margins, as it stands between them.
    if (const model::HwpTable* table = c.table()) return std::max<int64_t>(int16_t(table->outer_margin[side]), 0);
    return int64_t(cm.margins[side]) + turned_reach(c, side);
}

std::pair<int64_t, int64_t> object_band(const model::Control& c, const model::CommonObjAttr& cm, int64_t y0,
                                        const text::ResolvedStyleSet& styles, double dpi) {
    const model::HwpTable* table = c.table();
    const int64_t top = y0 + int32_t(cm.vertical_offset) -
                        (table ? object_margin(c, cm, 2) : int16_t(cm.margins[2]) + turned_reach(c, 2));
    // A table's rows grow with what they hold: it reaches down as far as it
    // is drawn, which may be below the height it states.
    int64_t height = cm.height;
    if (table) {
        const text::MeasuredTable mt = text::measure_table(dpi, *table, 0, 0, styles);
        double rows = mt.total_height - mt.caption_height;
        if (mt.caption_height > 0.0 && table->caption) rows -= px(int16_t(table->caption->gap), dpi);
        height = std::max(height, hwp(rows, dpi));
    }
    // A picture or drawing object reaches down past its outer margin below,
    // with a caption above or below it.
    if (!table) return {top, y0 + text::drawing_object_foot(c, cm, styles, dpi)};
    int64_t bottom = y0 + int32_t(cm.vertical_offset) + height + object_margin(c, cm, 3);
    // A caption above or below the table stands in its band too.
    const model::Caption* caption = table->caption ? &*table->caption : nullptr;
    if (caption && (caption->direction == model::CaptionDirection::Top ||
                    caption->direction == model::CaptionDirection::Bottom))
        if (const double ch = text::measure_caption_height(dpi, caption, styles); ch > 0.0)
            bottom += hwp(ch, dpi) + std::max<int64_t>(caption->gap, 0);
    return {top, bottom};
}

// Where a paragraph's text runs in a piece beside an object: from the
// piece's left edge past the paragraph's left margin, for the piece's width
// less both margins (`left` and `margins`, the two together; HWPUNIT).
struct PieceRoom {
    int64_t from = 0;
    int64_t width = 0;
    int64_t left = 0;
    int64_t margins = 0;
};

PieceRoom piece_room(const model::HwpParagraph& q, std::pair<int64_t, int64_t> piece,
                     const text::ResolvedStyleSet& styles, double dpi) {
    double ml = 0.0, mr = 0.0;
    if (q.para_shape_id < styles.para_styles.size()) {
        ml = styles.para_styles[q.para_shape_id].margin_left;
        mr = styles.para_styles[q.para_shape_id].margin_right;
    }
    const int64_t left = std::max<int64_t>(hwp(ml, dpi), 0), right = std::max<int64_t>(hwp(mr, dpi), 0);
    return {piece.first + left, piece.second - piece.first - left - right, left, left + right};
}

bool set_lines_in_piece(model::HwpParagraph& q, std::pair<int64_t, int64_t> piece, int64_t col_w, int64_t top,
                        int64_t bottom, const text::ResolvedStyleSet& styles, double dpi, uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                        std::pair<size_t, size_t>* beside_lines) {
    const auto [from, width, wide_from, margins] = piece_room(q, piece, styles, dpi);
    if (width < 1) return false;
    // Only the lines beside the object run in its side; the ones above its
    // top (an object set lower than its paragraph's first line) and below it
    // take the column's width.
    const int64_t wide = col_w - margins;
    size_t above = 0;
    if (wide > width) {
        reflow_in_place(q, px(double(wide), dpi), styles, dpi, outline_numbering_id, notes);
        while (above < q.line_segs.size() &&
               int64_t(q.line_segs[above].vertical_pos) + q.line_segs[above].line_height <= top)
            ++above;
    }
    if (above == q.line_segs.size()) {
        // Wholly above the object: nothing of it runs beside.
        for (model::LineSeg& seg : q.line_segs) {
            seg.column_start = int32_t(wide_from);
            seg.segment_width = int32_t(wide);
        }
        if (beside_lines) *beside_lines = {above, above};
        return true;
    }
    reflow_beside_in_place(q, px(double(width), dpi), SIZE_MAX, px(double(wide), dpi), styles, dpi, above,
                                  outline_numbering_id, notes);
    size_t beside = above;
    while (beside < q.line_segs.size() && q.line_segs[beside].vertical_pos < bottom) ++beside;
    if (beside < q.line_segs.size() && wide > width)
        reflow_beside_in_place(q, px(double(width), dpi), beside, px(double(wide), dpi), styles, dpi, above,
                                      outline_numbering_id, notes);
    for (size_t n = 0; n < q.line_segs.size(); ++n) {
        model::LineSeg& seg = q.line_segs[n];
        const bool across = (n < above || n >= beside) && wide > width;
        seg.column_start = int32_t(across ? wide_from : from);
        seg.segment_width = int32_t(across ? wide : width);
    }
    if (beside_lines) *beside_lines = {above, beside};
    return true;
}

namespace {

// The line tags of a row set in pieces: the row's first piece keeps the
// mark of a row's start, its last the mark of a row's end, as documents
// store them. A piece that holds no text is marked empty.
constexpr uint32_t kRowStartTag = 0x20000, kRowEndTag = 0x40000, kEmptyPieceTag = 0x10000;

// Where the text of `q` ends in the left piece of a row on both sides of an
// object, the row goes on in the right piece `right` (from, width, HWPUNIT
// from the column's left edge) with a segment that holds no text: it starts
// past the paragraph's end, at the last line's height, and ends the row. The
// last line then starts the row only. Nothing is added when the paragraph's
// count of text units does not reach past its last line's start.
void end_row_in_empty_piece(model::HwpParagraph& q, int64_t from, int64_t width) {
    if (q.line_segs.empty() || width < 1 || q.char_count <= q.line_segs.back().text_start) return;
    model::LineSeg& last = q.line_segs.back();
    model::LineSeg empty = last;
    empty.text_start = q.char_count;
    empty.column_start = int32_t(from);
    empty.segment_width = int32_t(width);
    empty.tag = (last.tag & ~kRowStartTag) | kRowEndTag | kEmptyPieceTag;
    last.tag = (last.tag & ~kRowEndTag) | kRowStartTag;
    q.line_segs.push_back(empty);
}

// As set_lines_in_piece, the lines in the object's band set on both sides
// of it: each row there fills the left piece `l` first and goes on in the
// right piece `r` at the same height, and the next row stands below the
// taller of the two.
bool set_lines_in_both_pieces(model::HwpParagraph& q, std::pair<int64_t, int64_t> l, std::pair<int64_t, int64_t> r,
                              int64_t col_w, int64_t top, int64_t bottom, const text::ResolvedStyleSet& styles,
                              double dpi, uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                              std::pair<size_t, size_t>* beside_lines) {
    const PieceRoom a = piece_room(q, l, styles, dpi), b = piece_room(q, r, styles, dpi);
    if (a.width < 1 || b.width < 1)
        return set_lines_in_piece(q, a.width >= b.width ? l : r, col_w, top, bottom, styles, dpi,
                                  outline_numbering_id, notes, beside_lines);
    const int64_t wide = col_w - a.margins;
    // The lines above the object's top take the column's width.
    reflow_in_place(q, px(double(wide), dpi), styles, dpi, outline_numbering_id, notes);
    size_t above = 0;
    while (above < q.line_segs.size() &&
           int64_t(q.line_segs[above].vertical_pos) + q.line_segs[above].line_height <= top)
        ++above;
    if (above == q.line_segs.size()) {
        for (model::LineSeg& seg : q.line_segs) {
            seg.column_start = int32_t(a.left);
            seg.segment_width = int32_t(wide);
        }
        if (beside_lines) *beside_lines = {above, above};
        return true;
    }
    // Rows of two pieces from line `above` on, `rows` of them (the lines
    // after them across the column), stacked: both pieces of a row at the
    // row's height.
    const auto set_rows = [&](size_t rows) {
        std::vector<double> widths(above, px(double(wide), dpi));
        for (size_t m = 0; m < rows; ++m) {
            widths.push_back(px(double(a.width), dpi));
            widths.push_back(px(double(b.width), dpi));
        }
        widths.push_back(px(double(wide), dpi));
        reflow_in_widths_in_place(q, widths, styles, dpi, outline_numbering_id, notes);
        size_t in_band = 0;
        int64_t y = q.line_segs[above].vertical_pos;
        for (size_t n = above; n < q.line_segs.size();) {
            const bool pair = n < above + 2 * rows && n + 1 < q.line_segs.size();
            const size_t end = pair ? n + 2 : n + 1;
            int64_t advance = 0;
            for (size_t m = n; m < end; ++m) {
                model::LineSeg& seg = q.line_segs[m];
                seg.vertical_pos = int32_t(std::clamp<int64_t>(y, 0, INT32_MAX));
                advance = std::max(advance, int64_t(seg.line_height) + seg.line_spacing);
            }
            if (n < above + 2 * rows && y < bottom) ++in_band;
            y += advance;
            n = end;
        }
        return in_band;
    };
    // Rows enough for every letter at first; then as many as stand in the
    // band, which sets the rows before them as they were.
    size_t rows = q.text.size() + 1;
    for (int pass = 0; pass < 6; ++pass) {
        const size_t in_band = set_rows(rows);
        if (in_band == rows) break;
        rows = in_band;
    }
    const size_t beside = std::min(above + 2 * rows, q.line_segs.size());
    // A line that is a whole row both starts and ends it (the tag the lines
    // were composed with may be a piece's).
    uint32_t whole = q.line_segs.front().tag;
    if (whole & (kRowStartTag | kRowEndTag)) whole |= kRowStartTag | kRowEndTag;
    for (size_t n = 0; n < q.line_segs.size(); ++n) {
        model::LineSeg& seg = q.line_segs[n];
        seg.tag = whole;
        if (n < above || n >= beside) {
            seg.column_start = int32_t(a.left);
            seg.segment_width = int32_t(wide);
            continue;
        }
        const bool left = (n - above) % 2 == 0;
        seg.column_start = int32_t(left ? a.from : b.from);
        seg.segment_width = int32_t(left ? a.width : b.width);
        // A row's two pieces: the first starts it, the second ends it.
        if (!left || n + 1 < beside) seg.tag &= left ? ~kRowEndTag : ~kRowStartTag;
    }
    // The text ending in a row's left piece: the row ends in the right one.
    if (beside == q.line_segs.size() && (beside - above) % 2 == 1) end_row_in_empty_piece(q, b.from, b.width);
    if (beside_lines) *beside_lines = {above, q.line_segs.size() > beside ? q.line_segs.size() : beside};
    return true;
}

}  // namespace

bool set_lines_in_pieces(model::HwpParagraph& q, const std::vector<std::pair<int64_t, int64_t>>& pieces,
                         int64_t col_w, int64_t top, int64_t bottom, const text::ResolvedStyleSet& styles,
                         double dpi, uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                         std::pair<size_t, size_t>* beside_lines) {
    if (pieces.empty()) return false;
    if (pieces.size() == 1)
        return set_lines_in_piece(q, pieces.front(), col_w, top, bottom, styles, dpi, outline_numbering_id, notes,
                                  beside_lines);
    return set_lines_in_both_pieces(q, pieces.front(), pieces.back(), col_w, top, bottom, styles, dpi,
                                    outline_numbering_id, notes, beside_lines);
}

bool runs_beside_square_object(const model::HwpParagraph& q) {
    return q.break_type <= 1 && std::none_of(q.controls.begin(), q.controls.end(), [](const model::Control& o) {
               return o.table() || o.shape() || o.picture();
           });
}

namespace {

// The narrowest piece beside an object that text runs in: a few letters.
constexpr int64_t kFewLetters = 2400;

// The pieces of a column `col_w` wide (HWPUNIT) left and right of an object
// standing over [left, right) from its left edge, outer margins included,
// that text runs in by the object's text-flow side `flow`: on both sides
// (0) each piece that holds a few letters, left to right; on the left (1)
// or the right (2) only, that piece; on the largest only (3), the wider one.
// A named side too narrow for a few letters leaves the text the wider
// piece. Empty when no piece holds a few letters.
std::vector<std::pair<int64_t, int64_t>> flow_pieces(int64_t left, int64_t right, int64_t col_w, uint8_t flow) {
    const std::pair<int64_t, int64_t> l{0, std::clamp<int64_t>(left, 0, col_w)};
    const std::pair<int64_t, int64_t> r{std::clamp<int64_t>(right, 0, col_w), col_w};
    const auto holds = [](std::pair<int64_t, int64_t> piece) { return piece.second - piece.first >= kFewLetters; };
    const std::pair<int64_t, int64_t> wider = r.second - r.first > l.second - l.first ? r : l;
    std::vector<std::pair<int64_t, int64_t>> out;
    if (flow == 0) {
        for (const auto& piece : {l, r})
            if (holds(piece)) out.push_back(piece);
    } else if (flow == 1 && holds(l)) {
        out.push_back(l);
    } else if (flow == 2 && holds(r)) {
        out.push_back(r);
    } else if (holds(wider)) {
        out.push_back(wider);
    }
    return out;
}

// The pieces of column `col` (px) left and right of the square object `cm`
// of control `c` that text runs in (flow_pieces), in HWPUNIT from the
// column's left edge; the object placed against column `own` (its
// paragraph's) when it is set from the column or the paragraph.
std::vector<std::pair<int64_t, int64_t>> free_pieces_in(const model::Control& c, const model::CommonObjAttr& cm,
                                                        const text::PageAreas& areas, const text::Rect& own,
                                                        const text::Rect& col, double dpi, bool* inside = nullptr) {
    // The object across the column, margins included, in HWPUNIT. A table
    // set from the page is drawn against the column it stands in.
    double rx = own.x, rw = own.width;
    if (cm.horz_rel_to == model::HorzRelTo::Page && !c.table()) {
        rx = areas.body_area.x;
        rw = areas.body_area.width;
    } else if (cm.horz_rel_to == model::HorzRelTo::Paper) {
        rx = 0.0;
        rw = areas.page_width;
    }
    // Placed as layout places it: the offset runs from the left edge, from
    // the middle, or in from the right edge.
    const double w = px(cm.width, dpi), off = px(int32_t(cm.horizontal_offset), dpi);
    // A caption beside a picture or drawing object stands beside it in the
    // band, its gap between: a picture is placed with its caption as one
    // box, a drawing object by its own width with the caption next to it.
    const model::Caption* caption = c.picture() ? (c.picture()->caption ? &*c.picture()->caption : nullptr)
                                    : c.shape() ? c.shape()->caption()
                                                : nullptr;
    const double beside = caption && (caption->direction == model::CaptionDirection::Left ||
                                      caption->direction == model::CaptionDirection::Right)
                              ? px(double(caption->width), dpi) + px(double(caption->gap), dpi)
                              : 0.0;
    const int align = text::ir::horz_align_code(cm.horz_align);
    double x = text::ir::place_in_span(rx, rw, c.picture() ? w + beside : w, off, align);
    // Set from the left, the object stands its left outer margin beside its offset.
    if (align == 0) x += px(text::ir::left_set_margin(cm), dpi);
    const int64_t col_w = hwp(col.width, dpi);
    const int64_t left = hwp(x - col.x, dpi) - object_margin(c, cm, 0);
    const int64_t right = hwp(x - col.x + w + beside, dpi) + object_margin(c, cm, 1);
    if (right <= 0 || left >= col_w) return {};  // beside the column, not in it
    if (inside) *inside = true;
    return flow_pieces(left, right, col_w, cm.text_flow);
}

// The wider of the pieces free_pieces_in gives.
std::optional<std::pair<int64_t, int64_t>> free_piece_in(const model::Control& c, const model::CommonObjAttr& cm,
                                                         const text::PageAreas& areas, const text::Rect& own,
                                                         const text::Rect& col, double dpi, bool* inside = nullptr) {
    const auto pieces = free_pieces_in(c, cm, areas, own, col, dpi, inside);
    if (pieces.empty()) return std::nullopt;
    return *std::ranges::max_element(pieces, {}, [](const auto& piece) { return piece.second - piece.first; });
}

}  // namespace

std::optional<std::pair<int64_t, int64_t>> free_piece_beside(const model::Control& c, const model::CommonObjAttr& cm,
                                                             const text::PageAreas& areas, const text::Rect& col,
                                                             double dpi) {
    return free_piece_in(c, cm, areas, col, col, dpi);
}

std::vector<std::pair<int64_t, int64_t>> free_pieces_beside(const model::Control& c, const model::CommonObjAttr& cm,
                                                            const text::PageAreas& areas, const text::Rect& col,
                                                            double dpi) {
    return free_pieces_in(c, cm, areas, col, col, dpi);
}

bool set_composed_lines_beside_square_objects(model::HwpParagraph& p, const text::PageAreas& areas,
                                              const text::Rect& col, const text::ResolvedStyleSet& styles,
                                              double dpi, uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                                              std::optional<int64_t> page_end) {
    if (!p.line_segs_reflowed || p.line_segs.empty()) return false;
    const int64_t col_w = hwp(col.width, dpi);
    for (const model::Control& c : p.controls) {
        const model::CommonObjAttr* cm = square_object(c);
        if (!cm) continue;
        const auto pieces = free_pieces_beside(c, *cm, areas, col, dpi);
        const auto piece = free_piece_beside(c, *cm, areas, col, dpi);
        if (!piece || pieces.empty()) continue;
        const PieceRoom room = piece_room(p, *piece, styles, dpi);
        const int64_t width = room.width, wide = col_w - room.margins;
        if (width < 1 || width >= wide) return false;
        // Lines already set in a narrower piece (beside this object or
        // another) keep it.
        if (std::ranges::any_of(p.line_segs, [&](const model::LineSeg& s) {
                return s.column_start > 0 || int64_t(s.segment_width) < wide - 75;
            }))
            return false;
        auto [top, bottom] = object_band(c, *cm, p.line_segs.front().vertical_pos, styles, dpi);
        if (page_end) bottom = std::min(bottom, *page_end);
        if (!(bottom > top)) return false;
        std::vector<model::LineSeg> composed = p.line_segs;
        std::pair<size_t, size_t> beside{0, 0};
        set_lines_in_pieces(p, pieces, col_w, top, bottom, styles, dpi, outline_numbering_id, notes, &beside);
        if (beside.first == p.line_segs.size()) {  // wholly above the object
            p.line_segs = std::move(composed);
            return false;
        }
        // The lines above and below the object keep the column's width as
        // composed, from the column's left edge.
        for (size_t n = 0; n < p.line_segs.size(); ++n)
            if (n < beside.first || n >= beside.second) {
                p.line_segs[n].column_start = 0;
                p.line_segs[n].segment_width = int32_t(wide);
            }
        return true;
    }
    return false;
}

namespace {

// A column of the page on the section's stack of composed lines, as the
// pages cut it: the stretch [start, end) it holds, its width, and the band
// [top, bottom) an object keeps clear in it with the piece of the column
// beside the object (HWPUNIT, from the column's left edge).
// A band that leaves no room beside the object (it covers the column, or
// it is set top and bottom) is `blocked`: the lines in it go below it.
// The columns after the host's own are filled to their feet by the lines
// going on into them: a later one starts where a line no longer fits above
// the foot of the one before, which may be elsewhere on the stack than where
// the pages, cut from lines not yet set beside the object, started it.
// `other` names the column in the host's others.
struct StackRoom {
    int64_t start = 0, end = 0;
    int64_t col_w = 0;
    std::optional<std::pair<int64_t, int64_t>> piece;
    int64_t top = 0, bottom = 0;
    bool blocked = false;
    int64_t foot = 0;  // the column's foot on the stack
    size_t other = SIZE_MAX;
    // The pieces beside the object its text flow gives (free_pieces_in),
    // left to right, `piece` the wider: with two, the lines in the band run
    // in rows on both sides of it.
    std::vector<std::pair<int64_t, int64_t>> pieces = {};
};

// How far below a column's top a band may start and still stand over it
// (HWPUNIT): half a pixel.
constexpr int64_t kTopSlack = 37;

// Moves a room `d` down the stack, with its band.
void move_room(StackRoom& r, int64_t d) {
    r.start += d;
    r.end += d;
    r.foot += d;
    r.top += d;
    r.bottom += d;
}

// The room at `y` on the stack; null past the columns.
const StackRoom* room_at(const std::vector<StackRoom>& rooms, int64_t y) {
    for (const StackRoom& r : rooms)
        if (y >= r.start && y < r.end) return &r;
    return nullptr;
}

// Whether the lines of `q` stand in more than one of the rooms, or run on
// past the one they start in.
bool spans_rooms(const model::HwpParagraph& q, const std::vector<StackRoom>& rooms) {
    if (q.line_segs.empty() || rooms.size() < 2) return false;
    const StackRoom* first = room_at(rooms, q.line_segs.front().vertical_pos);
    if (!first) return false;
    return std::ranges::any_of(q.line_segs, [&](const model::LineSeg& s) {
        return room_at(rooms, s.vertical_pos) != first;
    });
}

// How far below its start room `r` starts its lines: below a band that
// leaves no room and covers its top, when `r` is a later column than the
// one the object's paragraph starts; else 0.
int64_t floor_over_top(const StackRoom& r) {
    if (!r.blocked || r.other == SIZE_MAX || r.top > r.start + kTopSlack || r.bottom <= r.start) return 0;
    return r.bottom - r.start;
}

// Stands each line of `q` that `joins` names at the height of the line
// before it, the right piece of a row whose left piece that line is; the
// lines after the row stand below its taller piece.
void stand_rows(model::HwpParagraph& q, const std::vector<bool>& joins) {
    std::vector<model::LineSeg>& segs = q.line_segs;
    const auto advance = [](const model::LineSeg& g) { return int64_t(g.line_height) + g.line_spacing; };
    for (size_t n = 1; n < segs.size() && n < joins.size(); ++n) {
        if (!joins[n]) continue;
        const int64_t up = int64_t(segs[n].vertical_pos) - segs[n - 1].vertical_pos;
        const int64_t taller = std::max<int64_t>(advance(segs[n - 1]) - advance(segs[n]), 0);
        segs[n].vertical_pos = segs[n - 1].vertical_pos;
        for (size_t m = n + 1; m < segs.size(); ++m)
            segs[m].vertical_pos =
                int32_t(std::clamp<int64_t>(int64_t(segs[m].vertical_pos) - up + taller, 0, INT32_MAX));
    }
}

// Sets the composed lines of `q`, which run from one column into the next,
// in the rooms they stand in: in a column's band beside its object in the
// piece it leaves, elsewhere across the column they stand in, each column
// in its own width, on the object's page and the pages after it. Lines past
// the rooms keep the widths they were composed in. The lines' places follow
// their heights, so they are set again until each stands in the width of
// where it stands. In a band with pieces on both sides of the object the
// lines run in rows, the left piece first and the right one at its height,
// as set_lines_in_pieces sets them. The rooms the lines go on into are moved
// to where their first lines there stand.
void set_lines_in_rooms(model::HwpParagraph& q, std::vector<StackRoom>& rooms,
                        const text::ResolvedStyleSet& styles, double dpi, uint16_t outline_numbering_id,
                        const text::NoteMarkShapes& notes) {
    if (q.line_segs.empty()) return;
    const PieceRoom margins = piece_room(q, {0, 0}, styles, dpi);
    const std::vector<model::LineSeg> composed = q.line_segs;
    // A line's piece; `left` for the left piece of a row on both sides of
    // an object, `joins` for the right one, which stands at its height.
    struct Place {
        int64_t from = 0, width = 0;
        bool left = false, joins = false;
        bool operator==(const Place&) const = default;
    };
    // The rows the lines were last set in: the lines that join the line
    // before them at its height.
    std::vector<bool> joined;
    const auto joins = [&](size_t n) { return n > 0 && n < joined.size() && joined[n]; };
    // The room each line stands in, and how much lower on the stack that
    // room starts than the pages had it start: a line that no longer fits
    // in its column above the column's foot starts the next one, and the
    // band there stands as far below it. With `push`, the lines standing in
    // a band that leaves no room go below it: the line above takes the room
    // in its spacing, so that the lines keep their places once stored. The
    // first line of a column stays at its top.
    struct Where {
        const StackRoom* room = nullptr;
        int64_t shift = 0;
    };
    // A later column whose top the band covers, leaving no room, starts
    // below it: the pages and the drawing start its lines there, so none of
    // them goes below the band on the stack, and the column holds the
    // band's height less.
    const auto walk = [&](bool push) {
        std::vector<Where> out;
        size_t at = rooms.size(), first = rooms.size();
        int64_t shift = 0, floored = 0;
        for (size_t n = 0; n < q.line_segs.size(); ++n) {
            const model::LineSeg& seg = q.line_segs[n];
            const int64_t y = seg.vertical_pos;
            // The right piece of a row stands where its left one does.
            if (joins(n)) {
                out.push_back(out.back());
                continue;
            }
            bool top = false;
            if (n == 0) {
                if (const StackRoom* r = room_at(rooms, y)) at = first = size_t(r - rooms.data());
            } else {
                // The column the paragraph starts in ends where the pages
                // started the next one; the later ones, which it fills,
                // where a line no longer fits above the foot.
                while (at < rooms.size() &&
                       y + seg.line_height > (at == first ? rooms[at].end : rooms[at].foot + shift - floored)) {
                    floored = 0;
                    if (++at < rooms.size()) {
                        shift = y - rooms[at].start;
                        floored = floor_over_top(rooms[at]);
                    }
                    top = true;
                }
            }
            const StackRoom* r = at < rooms.size() ? &rooms[at] : nullptr;
            if (push && r && r->blocked && n > 0 && !top && floored == 0 && y + seg.line_height > r->top + shift &&
                y < r->bottom + shift) {
                const int64_t d = r->bottom + shift - y;
                model::LineSeg& above = q.line_segs[n - 1];
                above.line_spacing =
                    int32_t(std::clamp<int64_t>(int64_t(above.line_spacing) + d, INT32_MIN, INT32_MAX));
                for (size_t m = n; m < q.line_segs.size(); ++m)
                    q.line_segs[m].vertical_pos =
                        int32_t(std::clamp<int64_t>(int64_t(q.line_segs[m].vertical_pos) + d, 0, INT32_MAX));
            }
            out.push_back({r, shift});
        }
        return out;
    };
    const auto places = [&]() {
        std::vector<Place> out;
        const std::vector<Where> where = walk(false);
        for (size_t n = 0; n < q.line_segs.size(); ++n) {
            const model::LineSeg& seg = q.line_segs[n];
            const StackRoom* r = where[n].room;
            // A row's left piece goes on in its right one.
            if (n > 0 && out.back().left && where[n - 1].room) {
                const PieceRoom b = piece_room(q, where[n - 1].room->pieces.back(), styles, dpi);
                out.push_back({b.from, b.width, false, true});
                continue;
            }
            if (!r) {
                const model::LineSeg& was = composed[std::min(n, composed.size() - 1)];
                out.push_back({was.column_start, std::max<int64_t>(was.segment_width, 1)});
                continue;
            }
            const int64_t shift = where[n].shift;
            const bool beside = r->piece && int64_t(seg.vertical_pos) + seg.line_height > r->top + shift &&
                                seg.vertical_pos < r->bottom + shift;
            if (beside && r->pieces.size() > 1) {
                const PieceRoom a = piece_room(q, r->pieces.front(), styles, dpi);
                if (a.width >= 1 && piece_room(q, r->pieces.back(), styles, dpi).width >= 1) {
                    out.push_back({a.from, a.width, true, false});
                    continue;
                }
            }
            const PieceRoom room = piece_room(q, beside ? *r->piece : std::pair<int64_t, int64_t>{0, r->col_w},
                                              styles, dpi);
            if (beside && room.width >= 1)
                out.push_back({room.from, room.width});
            else
                out.push_back({margins.left, std::max<int64_t>(r->col_w - margins.margins, 1)});
        }
        return out;
    };
    const auto go_below = [&]() { walk(true); };
    go_below();
    // The lines composed in the places, rows stood at one height.
    const auto compose = [&](const std::vector<Place>& in) {
        std::vector<double> widths;
        joined.assign(in.size(), false);
        for (size_t n = 0; n < in.size(); ++n) {
            widths.push_back(px(double(in[n].width), dpi));
            joined[n] = in[n].joins;
        }
        reflow_in_widths_in_place(q, widths, styles, dpi, outline_numbering_id, notes);
        joined.resize(q.line_segs.size(), false);
        stand_rows(q, joined);
        go_below();
    };
    std::vector<Place> want = places(), had;
    for (int pass = 0; pass < 5 && want != had; ++pass) {
        compose(want);
        had = std::move(want);
        want = places();
        // Lines after the last width asked for take the last one.
        if (had.size() < want.size())
            for (size_t n = had.size(); n < want.size(); ++n) had.push_back(had.back());
        had.resize(want.size());
    }
    // Rows that did not settle: the lines are set in the last rows sought.
    for (size_t n = 0; n < q.line_segs.size(); ++n)
        if ((n < want.size() && want[n].joins) != joins(n)) {
            compose(want);
            break;
        }
    // A line that is a whole row both starts and ends it (the tag the lines
    // were composed with may be a piece's).
    uint32_t whole = q.line_segs.front().tag;
    if (whole & (kRowStartTag | kRowEndTag)) whole |= kRowStartTag | kRowEndTag;
    for (size_t n = 0; n < q.line_segs.size() && n < want.size(); ++n) {
        model::LineSeg& seg = q.line_segs[n];
        seg.column_start = int32_t(want[n].from);
        seg.segment_width = int32_t(want[n].width);
        seg.tag = whole;
        // A row's two pieces: the first starts it, the second ends it.
        if (joins(n)) {
            q.line_segs[n - 1].tag &= ~kRowEndTag;
            seg.tag &= ~kRowStartTag;
        }
    }
    // The text ending in a row's left piece: the row ends in the right one.
    const bool ends_left = want.size() >= q.line_segs.size() && want[q.line_segs.size() - 1].left;
    const std::vector<Where> ends_in = ends_left ? walk(false) : std::vector<Where>{};
    // The rooms the lines went on into start where their first lines there
    // stand, and the ones past them follow: the paragraphs after this one
    // find them there.
    const std::vector<Where> where = walk(false);
    std::optional<size_t> entered;
    int64_t d = 0;
    for (size_t n = 1; n < where.size(); ++n) {
        if (!where[n].room || where[n].room == where[n - 1].room) continue;
        entered = size_t(where[n].room - rooms.data());
        d = where[n].shift;
        move_room(rooms[*entered], d);
    }
    if (entered)
        for (size_t m = *entered + 1; m < rooms.size(); ++m) move_room(rooms[m], d);
    if (ends_left && ends_in.back().room) {
        const PieceRoom b = piece_room(q, ends_in.back().room->pieces.back(), styles, dpi);
        end_row_in_empty_piece(q, b.from, b.width);
    }
}

// The paragraphs after paragraph i, whose lines were set beside its square
// object, that start beside the object run beside it too, up to its foot:
// the first of them follows paragraph i's last line instead of the object's
// foot. The paragraph after the last of them starts no higher than the foot.
void set_following_beside(std::vector<model::HwpParagraph>& paras, size_t i, const text::PageAreas& areas,
                          const text::Rect& col, const text::ResolvedStyleSet& styles, double dpi,
                          uint16_t outline_numbering_id, const text::NoteMarkShapes& notes, std::optional<int64_t> page_end,
                          std::vector<StackRoom>& rooms) {
    const model::HwpParagraph& host = paras[i];
    for (const model::Control& c : host.controls) {
        const model::CommonObjAttr* cm = square_object(c);
        if (!cm) continue;
        const auto pieces = free_pieces_beside(c, *cm, areas, col, dpi);
        if (pieces.empty()) continue;
        auto [top, bottom] = object_band(c, *cm, host.line_segs.front().vertical_pos, styles, dpi);
        if (page_end) bottom = std::min(bottom, *page_end);
        const int64_t col_w = hwp(col.width, dpi);
        size_t k = i + 1;
        while (k < paras.size() && paras[k].line_segs.empty()) ++k;
        if (k == paras.size() || !paras[k].line_segs_reflowed) return;
        // Each of them stands below the one before it, past that one's
        // spacing after and its own spacing before, as the lines of a
        // paragraph after another are stored: the first up from below the
        // object to right after paragraph i.
        const auto below_prev = [&](size_t prev, const model::HwpParagraph& q) {
            return lines_end(paras[prev]) + paragraph_spacing(paras[prev], styles, dpi, true) +
                   paragraph_spacing(q, styles, dpi, false);
        };
        move_lines_after(paras, i, below_prev(i, paras[k]) - paras[k].line_segs.front().vertical_pos, true);
        for (size_t prev = i; k < paras.size(); ++k) {
            model::HwpParagraph& q = paras[k];
            if (q.line_segs.empty()) continue;
            if (prev != i && q.line_segs_reflowed && q.line_segs.front().vertical_pos >= lines_end(paras[prev]))
                move_lines_after(paras, prev, below_prev(prev, q) - q.line_segs.front().vertical_pos, true);
            const int64_t start = q.line_segs.front().vertical_pos;
            if (start >= bottom) return;
            const int64_t end = lines_end(q);
            // One going on into the next column runs beside the object
            // there too, and takes that column's width.
            if (q.line_segs_reflowed && runs_beside_square_object(q) && spans_rooms(q, rooms)) {
                set_lines_in_rooms(q, rooms, styles, dpi, outline_numbering_id, notes);
                move_lines_after(paras, k, lines_end(q) - end, true);
                prev = k;
                continue;
            }
            if (!q.line_segs_reflowed || !runs_beside_square_object(q) ||
                !set_lines_in_pieces(q, pieces, col_w, top, bottom, styles, dpi, outline_numbering_id, notes)) {
                // Not set beside: it and the ones after it go below the
                // foot. The flow goes on below a square table's foot by
                // itself; below any other object the line above takes the
                // room in its spacing.
                if (c.table())
                    move_lines_after(paras, prev, bottom - start, true);
                else
                    move_lines_below_foot(paras, prev, bottom - start);
                return;
            }
            move_lines_after(paras, k, lines_end(q) - end, true);
            prev = k;
        }
        return;
    }
}

// In a section that holds lines of the file, the paragraphs composed here
// that follow the paragraph of a square object (its lines stored or
// composed) and start beside the object run beside it, as the stored lines
// of such paragraphs do: in the pieces of the column it leaves, up to its
// foot. The first of them follows the object's paragraph where it was
// stacked below the object. Paragraphs with lines of the file keep them;
// a composed one that may not run beside the object goes below its foot,
// with the lines after it. The lines after each paragraph set again move
// with its end, up to where the lines start over (a new page or column),
// which ends the run, as a paragraph starting at or below the foot does.
// Only the section's first zone of one column: where a later zone's
// columns stand is the pages' to say.
void set_composed_followers_beside(std::vector<model::HwpParagraph>& paras, const text::PageAreas& areas,
                                   const text::ResolvedStyleSet& styles, double dpi, uint16_t outline_numbering_id,
                                   const text::NoteMarkShapes& notes) {
    if (areas.columns.size() != 1) return;
    const text::Rect& col = areas.columns.front();
    const int64_t col_w = hwp(col.width, dpi);
    for (size_t i = 0; i < paras.size(); ++i) {
        const model::HwpParagraph& host = paras[i];
        if (i > 0 && std::ranges::any_of(host.controls, [](const model::Control& c) { return c.column_def(); }))
            return;
        if (host.line_segs.empty()) continue;
        for (const model::Control& c : host.controls) {
            const model::CommonObjAttr* cm = square_object(c);
            if (!cm) continue;
            const auto pieces = free_pieces_beside(c, *cm, areas, col, dpi);
            if (pieces.empty()) continue;
            const auto [top, bottom] = object_band(c, *cm, host.line_segs.front().vertical_pos, styles, dpi);
            size_t k = i + 1;
            while (k < paras.size() && paras[k].line_segs.empty()) ++k;
            if (k == paras.size() || !paras[k].line_segs_reflowed) break;
            // Stacked below the object, it follows the object's paragraph
            // when that holds nothing else that takes room.
            const int64_t follow = lines_end(host) + paragraph_spacing(host, styles, dpi, true) +
                                   paragraph_spacing(paras[k], styles, dpi, false);
            const auto objects = std::ranges::count_if(host.controls, [](const model::Control& o) {
                return o.table() || o.shape() || o.picture();
            });
            if (const int64_t start = paras[k].line_segs.front().vertical_pos;
                objects == 1 && follow < bottom && start > follow && runs_beside_square_object(paras[k]))
                move_lines_after(paras, i, follow - start, false);
            int64_t last_start = host.line_segs.front().vertical_pos;
            for (size_t prev = i; k < paras.size(); ++k) {
                model::HwpParagraph& q = paras[k];
                if (q.line_segs.empty()) continue;
                const int64_t start = q.line_segs.front().vertical_pos;
                if (start < last_start || start >= bottom) break;
                last_start = start;
                if (!q.line_segs_reflowed) {
                    prev = k;
                    continue;
                }
                // Lines already set in a narrower piece keep it.
                const PieceRoom room = piece_room(q, {0, col_w}, styles, dpi);
                if (std::ranges::any_of(q.line_segs, [&](const model::LineSeg& s) {
                        return s.column_start > room.left || int64_t(s.segment_width) < room.width - 75;
                    }))
                    break;
                const int64_t end = lines_end(q);
                if (!runs_beside_square_object(q) ||
                    !set_lines_in_pieces(q, pieces, col_w, top, bottom, styles, dpi, outline_numbering_id, notes)) {
                    move_lines_after(paras, prev, bottom - start, false);
                    break;
                }
                move_lines_after(paras, k, lines_end(q) - end, false);
                prev = k;
            }
            break;
        }
    }
}

}  // namespace

bool set_composed_lines_beside_earlier_object(std::vector<model::HwpParagraph>& paras, size_t k,
                                              const text::PageAreas& areas, const text::ResolvedStyleSet& styles,
                                              double dpi, uint16_t outline_numbering_id,
                                              const text::NoteMarkShapes& notes,
                                              std::span<const uint16_t> column_of) {
    if (k >= paras.size() || areas.columns.empty() || lines_composed_here(paras)) return false;
    model::HwpParagraph& q = paras[k];
    if (!q.line_segs_reflowed || q.line_segs.empty() || !runs_beside_square_object(q)) return false;
    const int64_t start = q.line_segs.front().vertical_pos;
    // Back to the paragraph of the object, in the same column of the same
    // page: the lines of the file start each column again from its top.
    int64_t next = start;
    for (size_t h = k; h-- > 0;) {
        const model::HwpParagraph& host = paras[h];
        if (host.line_segs.empty()) continue;
        if (host.line_segs.front().vertical_pos > next) return false;
        next = host.line_segs.front().vertical_pos;
        // A paragraph setting the columns starts them: the objects it holds
        // stand in them, those before it do not.
        const bool sets_columns =
            std::ranges::any_of(host.controls, [](const model::Control& c) { return c.column_def(); });
        if (runs_beside_square_object(host)) {
            if (sets_columns) return false;
            continue;
        }
        // The object's column: the one its paragraph stands in, wholly, as
        // the pages put it.
        size_t column = 0;
        if (areas.columns.size() > 1) {
            if (h >= column_of.size() || column_of[h] >= areas.columns.size() ||
                std::ranges::adjacent_find(host.line_segs, [](const model::LineSeg& a, const model::LineSeg& b) {
                    return b.vertical_pos < a.vertical_pos;
                }) != host.line_segs.end())
                return false;
            column = column_of[h];
        }
        const text::Rect& col = areas.columns[column];
        const int64_t col_w = hwp(col.width, dpi);
        // Lines already set in a narrower piece keep it.
        const PieceRoom room = piece_room(q, {0, col_w}, styles, dpi);
        if (std::ranges::any_of(q.line_segs, [&](const model::LineSeg& s) {
                return s.column_start > room.left || int64_t(s.segment_width) < room.width - 75;
            }))
            return false;
        for (const model::Control& c : host.controls) {
            const model::CommonObjAttr* cm = square_object(c);
            if (!cm) continue;
            const auto pieces = free_pieces_beside(c, *cm, areas, col, dpi);
            if (pieces.empty()) continue;
            const auto [top, bottom] = object_band(c, *cm, host.line_segs.front().vertical_pos, styles, dpi);
            if (start >= bottom) return false;
            return set_lines_in_pieces(q, pieces, col_w, top, bottom, styles, dpi, outline_numbering_id, notes);
        }
        return false;
    }
    return false;
}

namespace {

// The columns the body paragraphs on the page where paragraph k starts
// start in there, by paragraph, as `pages` cut them.
std::map<size_t, uint16_t> starts_on_page_of(const text::PaginationResult& pages, size_t k) {
    const auto starts_at = [](const text::PageItem& item, size_t para) {
        if (item.para_index() != para) return false;
        if (item.get_if<text::PageItem::FullParagraph>()) return true;
        const auto* part = item.get_if<text::PageItem::PartialParagraph>();
        return part && part->start_line == 0;
    };
    for (const text::PageContent& page : pages.pages)
        for (const text::ColumnContent& col : page.columns)
            for (const text::PageItem& item : col.items) {
                if (!starts_at(item, k)) continue;
                std::map<size_t, uint16_t> out;
                for (const text::ColumnContent& c : page.columns) {
                    if (c.zone_y_offset > 0.0 || c.zone_areas) continue;
                    for (const text::PageItem& it : c.items)
                        if (starts_at(it, it.para_index())) out.try_emplace(it.para_index(), c.column_index);
                }
                return out;
            }
    return {};
}

}  // namespace

bool set_composed_lines_over_reaching_object(std::vector<model::HwpParagraph>& paras, size_t k,
                                             const text::PageAreas& areas, const text::ResolvedStyleSet& styles,
                                             double dpi, uint16_t outline_numbering_id,
                                             const text::NoteMarkShapes& notes, const text::PaginationResult& pages) {
    if (k >= paras.size() || areas.columns.size() < 2 || lines_composed_here(paras)) return false;
    model::HwpParagraph& q = paras[k];
    if (!q.line_segs_reflowed || q.line_segs.empty() || !runs_beside_square_object(q)) return false;
    // Every column starts at the body's top.
    for (const text::Rect& r : areas.columns)
        if (std::abs(r.y - areas.columns.front().y) > 0.5) return false;
    const std::map<size_t, uint16_t> starts = starts_on_page_of(pages, k);
    const auto own = starts.find(k);
    if (own == starts.end() || own->second >= areas.columns.size()) return false;
    const size_t column = own->second;
    // Back to the nearest paragraph before it starting on the page, in its
    // column or an earlier one, that holds such an object.
    std::optional<std::pair<size_t, const model::Control*>> found;
    for (size_t h = k; !found && h-- > 0;) {
        const auto at = starts.find(h);
        if (at == starts.end() || at->second > column || at->second >= areas.columns.size()) break;
        if (paras[h].line_segs.empty() ||
            std::ranges::any_of(paras[h].controls, [](const model::Control& c) { return c.column_def(); }))
            break;
        for (const model::Control& c : paras[h].controls)
            if (page_set_object(c)) {
                found.emplace(h, &c);
                break;
            }
    }
    if (!found) return false;
    const model::Control& c = *found->second;
    const model::CommonObjAttr& cm = *page_set_object(c);
    const text::Rect& host_col = areas.columns[starts.at(found->first)];
    const auto [top, bottom] = object_band(c, cm, paras[found->first].line_segs.front().vertical_pos, styles, dpi);
    // Where the paragraph starts below its column's top: at the top when it
    // starts the column, else after the paragraph before it (the lines of
    // the file start each column again from its top).
    int64_t below_top = 0;
    for (size_t h = k; h-- > 0;) {
        const auto at = starts.find(h);
        if (at == starts.end() || at->second != column) break;
        if (paras[h].line_segs.empty()) continue;
        below_top = lines_end(paras[h]) + paragraph_spacing(paras[h], styles, dpi, true) +
                    paragraph_spacing(q, styles, dpi, false);
        break;
    }
    // The columns from the paragraph's own to the page's last, on the stack
    // of its lines, each from its top, with the band the object keeps clear
    // in those it reaches into.
    std::vector<StackRoom> rooms;
    bool later = false;
    int64_t start = 0;
    for (size_t m = column; m < areas.columns.size(); ++m) {
        const text::Rect& col = areas.columns[m];
        StackRoom r{start, start + hwp(col.height, dpi), hwp(col.width, dpi), {}};
        r.foot = r.end;
        if (m > column) r.other = m;
        bool inside = false;
        const auto piece = free_piece_in(c, cm, areas, host_col, col, dpi, &inside);
        if (inside) {
            r.top = start + top;
            r.bottom = start + bottom;
            if (piece && cm.text_wrap == model::TextWrap::Square) {
                r.piece = piece;
                r.pieces = free_pieces_in(c, cm, areas, host_col, col, dpi);
            } else {
                r.blocked = true;
            }
            later = later || m > column;
        }
        rooms.push_back(r);
        start = r.foot;
    }
    // The lines stand where they do in the column, as the file's lines; only
    // those going on into a later column the object reaches into are set.
    const auto moved = [&q](int64_t d) {
        std::vector<model::LineSeg> segs = q.line_segs;
        for (model::LineSeg& seg : segs)
            seg.vertical_pos = int32_t(std::clamp<int64_t>(int64_t(seg.vertical_pos) + d, 0, INT32_MAX));
        return segs;
    };
    model::HwpParagraph placed = q;
    placed.line_segs = moved(below_top - int64_t(q.line_segs.front().vertical_pos));
    if (!later || !spans_rooms(placed, rooms)) return false;
    q.line_segs = std::move(placed.line_segs);
    set_lines_in_rooms(q, rooms, styles, dpi, outline_numbering_id, notes);
    return true;
}

namespace {

// How far below its place on the stack the first line of paragraph `p` is
// drawn in column `hc` by object `c` it holds, set from the page or the
// paper, whose band leaves that line no room there: set top and bottom, or
// set square with no piece beside it in the column and the line set across
// the column (one set in a narrower piece was laid out beside the object
// and is drawn where it stands). 0 when the line stays at its place.
int64_t own_object_drop(const model::HwpParagraph& p, const model::Control& c, const model::CommonObjAttr& cm,
                        const text::PageAreas& areas, size_t hc, const text::ResolvedStyleSet& styles, double dpi) {
    if (p.line_segs.empty() || hc >= areas.columns.size()) return 0;
    bool inside = false;
    const text::Rect& col = areas.columns[hc];
    const auto piece = free_piece_in(c, cm, areas, col, col, dpi, &inside);
    const auto [top, bottom] = object_band(c, cm, 0, styles, dpi);
    const model::LineSeg& first = p.line_segs.front();
    if (!inside || top >= first.line_height || bottom <= 0) return 0;
    if (cm.text_wrap == model::TextWrap::Square) {
        if (piece) return 0;
        // Half a pixel.
        constexpr int64_t kSlack = 37;
        const PieceRoom across = piece_room(p, {0, hwp(col.width, dpi)}, styles, dpi);
        if (first.column_start > across.from + kSlack ||
            int64_t(first.column_start) + first.segment_width < across.from + across.width - kSlack)
            return 0;
    }
    return bottom;
}

}  // namespace

int64_t drop_below_own_object(const model::HwpParagraph& p, const text::PageAreas& areas, size_t hc,
                              const text::ResolvedStyleSet& styles, double dpi) {
    for (const model::Control& c : p.controls)
        if (const model::CommonObjAttr* cm = page_set_object(c))
            if (const int64_t drop = own_object_drop(p, c, *cm, areas, hc, styles, dpi); drop > 0) return drop;
    return 0;
}

bool restack_moved_stored_lines(std::vector<model::HwpParagraph>& paras, const text::PageAreas& areas,
                                const text::ResolvedStyleSet& styles, double dpi,
                                const std::vector<DrawnColumns>& pages, size_t before) {
    if (areas.columns.size() < 2 || lines_composed_here(paras)) return false;
    bool any = false;
    // Where the paragraphs that move started and ended before.
    std::map<size_t, std::pair<int64_t, int64_t>> was;
    // The pages an object set from the page or the paper stands on, and the
    // page before each: an edit may have moved such an object on to the next
    // page, away from lines of the file set for it.
    const auto holds_object = [&](const DrawnColumns& cols) {
        return std::ranges::any_of(cols, [&](const std::vector<DrawnBodyLine>& col) {
            return std::ranges::any_of(col, [&](const DrawnBodyLine& l) {
                return l.line == 0 && std::ranges::any_of(paras[l.para].controls,
                                                          [](const model::Control& c) { return page_set_object(c); });
            });
        });
    };
    for (size_t pg = 0; pg < pages.size(); ++pg) {
        const DrawnColumns& cols = pages[pg];
        if (!holds_object(cols) && !(pg + 1 < pages.size() && holds_object(pages[pg + 1]))) continue;
        for (size_t m = 0; m < cols.size(); ++m)
            for (const DrawnBodyLine& l : cols[m]) {
                model::HwpParagraph& q = paras[l.para];
                model::LineSeg& seg = q.line_segs[l.line];
                if (l.para >= before || q.line_segs_reflowed) continue;
                // The lines of a paragraph whose own object leaves them no
                // room are drawn below it, their places kept above it.
                const int64_t place = std::clamp<int64_t>(l.top - drop_below_own_object(q, areas, m, styles, dpi), 0,
                                                          INT32_MAX);
                if (std::abs(place - int64_t(seg.vertical_pos)) < 37) continue;
                was.try_emplace(l.para, q.line_segs.front().vertical_pos, q.line_segs.back().vertical_pos);
                seg.vertical_pos = int32_t(place);
                any = true;
            }
    }
    // A paragraph of the file that followed one that moved, and that the
    // pages did not set anywhere, moves with it: left where it was, it would
    // read as starting a new column above the moved one's lines. So do the
    // lines drel composed for the paragraphs after it (an edited one), which
    // were set below its old place.
    for (const auto& [k, before_move] : was) {
        if (k + 1 >= paras.size() || was.contains(k + 1) || paras[k + 1].line_segs.empty()) continue;
        const int64_t next = paras[k + 1].line_segs.front().vertical_pos;
        const int64_t last = paras[k].line_segs.back().vertical_pos;
        if (next < before_move.second || next >= last) continue;
        move_lines_after(paras, k, last - before_move.second, paras[k + 1].line_segs_reflowed, before_move.first);
    }
    return any;
}

bool set_stored_lines_moved_into_bands(std::vector<model::HwpParagraph>& paras, const text::PageAreas& areas,
                                       const text::ResolvedStyleSet& styles, double dpi,
                                       uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                                       const std::vector<DrawnColumns>& pages, BandsSetBeside* set_before) {
    if (areas.columns.size() < 2 || lines_composed_here(paras)) return false;
    for (const text::Rect& r : areas.columns)
        if (std::abs(r.y - areas.columns.front().y) > 0.5) return false;
    // Half a pixel and more off its place.
    constexpr int64_t kMoved = 37;
    // Where the paragraph of object `c`, set in column `hc`, whose first
    // line stands at `first`, starts: above that line by the object's band
    // when the object drops the line below it in that column.
    const auto paragraph_top = [&](const model::HwpParagraph& p, const model::Control& c,
                                   const model::CommonObjAttr& cm, size_t hc, int64_t first) {
        return first - std::clamp<int64_t>(own_object_drop(p, c, cm, areas, hc, styles, dpi), 0, first);
    };
    for (const DrawnColumns& cols : pages) {
        if (cols.size() != areas.columns.size()) continue;
        // The first stored paragraph whose lines the pages moved into the
        // band of an object of the page, in the column they stand in.
        std::optional<size_t> found;
        for (size_t hc = 0; hc < cols.size(); ++hc)
            for (const DrawnBodyLine& h : cols[hc]) {
                if (h.line != 0) continue;
                for (const model::Control& c : paras[h.para].controls) {
                    const model::CommonObjAttr* cm = page_set_object(c);
                    if (!cm) continue;
                    const auto [top, bottom] = object_band(c, *cm, paragraph_top(paras[h.para], c, *cm, hc, h.top), styles, dpi);
                    for (size_t m = 0; m < cols.size(); ++m) {
                        bool inside = false;
                        const auto pieces =
                            free_pieces_in(c, *cm, areas, areas.columns[hc], areas.columns[m], dpi, &inside);
                        if (!inside) continue;
                        // Whether a line runs across the object, out of the
                        // pieces beside it the text may take.
                        const auto across = [&](const model::LineSeg& seg) {
                            if (cm->text_wrap != model::TextWrap::Square) return true;
                            return std::ranges::none_of(pieces, [&](const std::pair<int64_t, int64_t>& piece) {
                                return seg.column_start + kMoved >= piece.first &&
                                       int64_t(seg.column_start) + seg.segment_width <= piece.second + kMoved;
                            });
                        };
                        for (const DrawnBodyLine& l : cols[m]) {
                            const model::HwpParagraph& q = paras[l.para];
                            const model::LineSeg& seg = q.line_segs[l.line];
                            // Stored lines the pages moved, or lines composed
                            // here for another place (running across it), or
                            // stored lines an object moved onto: its
                            // paragraph went down, the lines did not.
                            const bool moved = across(seg) || (!q.line_segs_reflowed &&
                                                               std::abs(l.top - int64_t(seg.vertical_pos)) >= kMoved);
                            // The object's own paragraph, moved to another
                            // column by the pages, whose lines run across
                            // its object there, or stand in the band in a
                            // piece of another column where the object
                            // leaves none: set across the column there, its
                            // first line is drawn below the object.
                            const bool own = l.para == h.para && m == hc && q.controls.size() == 1 && across(seg) &&
                                             cm->text_wrap == model::TextWrap::Square;
                            // (A paragraph holding the section's and the
                            // columns' definitions only holds no object.)
                            const bool objects = std::ranges::any_of(q.controls, [](const model::Control& qc) {
                                return !qc.section_def() && !qc.column_def();
                            });
                            if ((!own && (l.para == h.para || objects)) || !moved ||
                                l.top + seg.line_height <= top + kMoved || l.top >= bottom - kMoved)
                                continue;
                            if (!found || l.para < *found) found = l.para;
                            break;
                        }
                    }
                }
            }
        if (!found) continue;
        const size_t k = *found;
        // The lines before it stand where the pages put them first.
        if (restack_moved_stored_lines(paras, areas, styles, dpi, pages, k)) return true;
        // Where its first line stands, and how the lines before it in its
        // column stand on the stack against where the pages put them.
        std::optional<size_t> column;
        int64_t top = 0, frame = 0;
        std::optional<size_t> dropped_host;  // a file's paragraph drawn below its own object, just before
        std::optional<std::pair<size_t, size_t>> prev_line;  // the line drawn before it in its column
        for (size_t m = 0; m < cols.size() && !column; ++m)
            for (size_t n = 0; n < cols[m].size(); ++n) {
                const DrawnBodyLine& l = cols[m][n];
                if (l.para != k || l.line != 0) continue;
                column = m;
                top = l.top;
                if (n > 0) {
                    // (A paragraph whose own object leaves it no room has
                    // its lines drawn below the object, its place above.)
                    const DrawnBodyLine& prev = cols[m][n - 1];
                    const model::LineSeg& above = paras[prev.para].line_segs[prev.line];
                    const int64_t drop = drop_below_own_object(paras[prev.para], areas, m, styles, dpi);
                    frame = int64_t(above.vertical_pos) - prev.top + drop;
                    if (drop > 0 && !paras[prev.para].line_segs_reflowed) dropped_host = prev.para;
                    // It starts below the line before it as drawn (a line
                    // drawn below its own object included), not where the
                    // pages left its old place over it.
                    top = std::max<int64_t>(top, prev.top + above.line_height + above.line_spacing);
                    prev_line.emplace(prev.para, prev.line);
                }
                break;
            }
        // Starting on an earlier page: left to the pages.
        if (!column) return false;
        model::HwpParagraph& q = paras[k];
        std::vector<StackRoom> rooms;
        bool own_band = false;  // the band in its column is its own object's
        int64_t start = frame;
        for (size_t m = *column; m < areas.columns.size(); ++m) {
            const text::Rect& col = areas.columns[m];
            StackRoom r{start, start + hwp(col.height, dpi), hwp(col.width, dpi), {}};
            r.foot = r.end;
            if (m > *column) r.other = m;
            for (size_t hc = 0; hc < cols.size() && !r.blocked && !r.piece; ++hc)
                for (const DrawnBodyLine& h : cols[hc]) {
                    // The objects of the paragraphs before it, and those of
                    // paragraphs starting a later column than its own: the
                    // lines of the columns before such an object's run
                    // beside it as well.
                    if (h.line != 0 || (h.para > k && hc <= *column) || (h.para == k && hc != *column)) continue;
                    for (const model::Control& c : paras[h.para].controls) {
                        const model::CommonObjAttr* cm = page_set_object(c);
                        if (!cm) continue;
                        bool inside = false;
                        const auto piece = free_piece_in(c, *cm, areas, areas.columns[hc], col, dpi, &inside);
                        if (!inside) continue;
                        const auto [bt, bb] = object_band(c, *cm, paragraph_top(paras[h.para], c, *cm, hc, h.top), styles, dpi);
                        r.top = start + bt;
                        r.bottom = start + bb;
                        if (piece && cm->text_wrap == model::TextWrap::Square) {
                            r.piece = piece;
                            r.pieces = free_pieces_in(c, *cm, areas, areas.columns[hc], col, dpi);
                        } else {
                            r.blocked = true;
                        }
                        if (m == *column && h.para == k) own_band = true;
                        break;
                    }
                    if (r.blocked || r.piece) break;
                }
            rooms.push_back(r);
            start = r.foot;
        }
        // Set beside a band it was set beside before in this edit's rounds:
        // it swings between them, and is set beside all of them at once.
        if (set_before) {
            std::vector<std::pair<int64_t, int64_t>> now;
            for (const StackRoom& r : rooms)
                now.push_back(r.piece || r.blocked ? std::pair{r.top - r.start, r.bottom - r.start}
                                                   : std::pair<int64_t, int64_t>{0, 0});
            std::vector<std::vector<std::pair<int64_t, int64_t>>>& was = (*set_before)[k];
            if (std::ranges::find(was, now) != was.end())
                for (const std::vector<std::pair<int64_t, int64_t>>& w : was)
                    for (size_t m = 0; m < rooms.size() && m < w.size(); ++m) {
                        StackRoom& r = rooms[m];
                        if ((!r.piece && !r.blocked) || w[m].second <= w[m].first) continue;
                        r.top = std::min(r.top, r.start + w[m].first);
                        r.bottom = std::max(r.bottom, r.start + w[m].second);
                    }
            was.push_back(std::move(now));
        }
        // Composed across its column where it stands, then set beside the
        // object (or below it) in the rooms it runs in.
        const int64_t col_w = hwp(areas.columns[*column].width, dpi);
        reflow_in_place(q, px(double(piece_room(q, {0, col_w}, styles, dpi).width), dpi), styles, dpi,
                        outline_numbering_id, notes);
        q.line_segs_reflowed = true;
        if (q.line_segs.empty()) return false;
        // The pages stack drel's lines after a paragraph whose line stands
        // below its own object by that paragraph's lines as drel's too.
        if (dropped_host) paras[*dropped_host].line_segs_reflowed = true;
        int64_t by = top + frame - q.line_segs.front().vertical_pos;
        // A first line standing in the band of another paragraph's object
        // that leaves no room in its column goes below the band: the line
        // before it in the column takes the room in its spacing, as lines
        // set below such a band do.
        if (const StackRoom& r = rooms.front(); r.blocked && !own_band && prev_line) {
            const model::LineSeg& head = q.line_segs.front();
            const int64_t y = int64_t(head.vertical_pos) + by;
            if (y + head.line_height > r.top && y < r.bottom) {
                model::LineSeg& above = paras[prev_line->first].line_segs[prev_line->second];
                above.line_spacing = int32_t(std::clamp<int64_t>(int64_t(above.line_spacing) + r.bottom - y,
                                                                 INT32_MIN, INT32_MAX));
                by += r.bottom - y;
            }
        }
        for (model::LineSeg& seg : q.line_segs)
            seg.vertical_pos = int32_t(std::clamp<int64_t>(int64_t(seg.vertical_pos) + by, 0, INT32_MAX));
        set_lines_in_rooms(q, rooms, styles, dpi, outline_numbering_id, notes);
        // The lines after it are where the pages put them next round.
        return true;
    }
    return false;
}

namespace {

// The lines were stacked below the objects paragraph i sets square or top
// and bottom from its own top. When each of them stands in another column
// of the page than the paragraph's own (set from the page or the paper),
// nothing of them is in the way there: the paragraphs after it follow it.
void follow_past_objects_elsewhere(std::vector<model::HwpParagraph>& paras, size_t i, const text::PageAreas& areas,
                                   const text::Rect& col, const text::ResolvedStyleSet& styles, double dpi) {
    const model::HwpParagraph& host = paras[i];
    if (objects_extent(host) == 0) return;
    for (const model::Control& c : host.controls) {
        const model::CommonObjAttr* cm = text::ir::drawing_common(c);
        if (!cm || cm->treat_as_char || cm->vert_rel_to != model::VertRelTo::Para || cm->height == 0 ||
            (cm->text_wrap != model::TextWrap::Square && cm->text_wrap != model::TextWrap::TopAndBottom))
            continue;
        if (cm->width == 0 || (cm->horz_rel_to != model::HorzRelTo::Page && cm->horz_rel_to != model::HorzRelTo::Paper))
            return;
        bool inside = false;
        free_piece_in(c, *cm, areas, col, col, dpi, &inside);
        if (inside) return;
    }
    size_t k = i + 1;
    while (k < paras.size() && paras[k].line_segs.empty()) ++k;
    if (k == paras.size() || !paras[k].line_segs_reflowed) return;
    const int64_t follow = lines_end(host) + paragraph_spacing(host, styles, dpi, true) +
                           paragraph_spacing(paras[k], styles, dpi, false);
    const int64_t d = follow - paras[k].line_segs.front().vertical_pos;
    if (d < 0) move_lines_after(paras, i, d, true);
}

// An object set across the page or the paper, not from its column or
// paragraph: it may reach into the other columns of its zone.
bool set_from_page(const model::CommonObjAttr& cm) {
    return cm.horz_rel_to == model::HorzRelTo::Page || cm.horz_rel_to == model::HorzRelTo::Paper;
}

}  // namespace

const model::CommonObjAttr* page_set_object(const model::Control& c) {
    const model::CommonObjAttr* cm = c.table() ? &c.table()->common : text::ir::drawing_common(c);
    if (!cm || cm->treat_as_char || cm->width == 0 || cm->height == 0 || cm->vert_rel_to != model::VertRelTo::Para ||
        cm->vert_align != model::VertAlign::Top || !set_from_page(*cm) ||
        (cm->text_wrap != model::TextWrap::Square && cm->text_wrap != model::TextWrap::TopAndBottom))
        return nullptr;
    return cm;
}

bool holds_page_set_object_control(const model::HwpParagraph& p) {
    return std::ranges::any_of(p.controls, [](const model::Control& c) { return page_set_object(c) != nullptr; });
}

const model::CommonObjAttr* down_set_object(const model::Control& c) {
    const model::CommonObjAttr* cm = c.table() ? &c.table()->common : text::ir::drawing_common(c);
    if (!cm || cm->treat_as_char || cm->width == 0 || cm->height == 0 ||
        (cm->vert_rel_to != model::VertRelTo::Page && cm->vert_rel_to != model::VertRelTo::Paper) ||
        // Of tables only those set from the top: where the rows of one
        // centred or set up from the foot stand is not measured here.
        (c.table() && cm->vert_align != model::VertAlign::Top) ||
        (cm->text_wrap != model::TextWrap::Square && cm->text_wrap != model::TextWrap::TopAndBottom))
        return nullptr;
    return cm;
}

namespace {

// A drawing object (not a picture: the drawing moves the flow below those
// itself) set top and bottom from its paragraph's top, in the paragraph's
// column: text does not run across its band.
const model::CommonObjAttr* top_bottom_drawing(const model::Control& c) {
    if (!c.shape() || c.picture()) return nullptr;
    const model::CommonObjAttr* cm = text::ir::drawing_common(c);
    if (!cm || cm->treat_as_char || cm->width == 0 || cm->height == 0 ||
        cm->text_wrap != model::TextWrap::TopAndBottom || cm->vert_rel_to != model::VertRelTo::Para ||
        cm->vert_align != model::VertAlign::Top || set_from_page(*cm) || text::ir::shape_is_picture(*c.shape()))
        return nullptr;
    return cm;
}

}  // namespace

bool sets_objects_lines_keep_clear_of(const std::vector<model::HwpParagraph>& paras) {
    return std::ranges::any_of(paras, [](const model::HwpParagraph& p) {
        return std::ranges::any_of(p.controls, [](const model::Control& c) {
            return square_set_object(c) || page_set_object(c) || down_set_object(c) || top_bottom_drawing(c);
        });
    });
}

namespace {

// Where on the section's stack a column starts whose first line is line
// `first.second` of paragraph `first.first`: that line's place, less the
// paragraph's spacing before when it is the paragraph's first (a column's
// top keeps it).
std::optional<int64_t> column_top_on_stack(const std::vector<model::HwpParagraph>& paras,
                                           std::pair<size_t, size_t> first, const text::ResolvedStyleSet& styles,
                                           double dpi) {
    if (first.first >= paras.size()) return std::nullopt;
    const model::HwpParagraph& p = paras[first.first];
    if (p.line_segs.empty() || !p.line_segs_reflowed) return std::nullopt;
    const size_t line = std::min(first.second, p.line_segs.size() - 1);
    int64_t top = p.line_segs[line].vertical_pos;
    if (line == 0) top -= paragraph_spacing(p, styles, dpi, false);
    return top;
}

// The stack positions the columns of a host's zone start at on its page:
// its own column's, and the others' in the order of `others`.
struct ZoneTops {
    int64_t own = 0;
    std::vector<int64_t> others;
};

std::optional<ZoneTops> zone_tops(const std::vector<model::HwpParagraph>& paras, const HostColumn& host,
                                  const text::ResolvedStyleSet& styles, double dpi) {
    if (!host.first || host.others.empty()) return std::nullopt;
    const auto own = column_top_on_stack(paras, *host.first, styles, dpi);
    if (!own) return std::nullopt;
    const model::HwpParagraph& first = paras[host.first->first];
    const int64_t at = first.line_segs[std::min(host.first->second, first.line_segs.size() - 1)].vertical_pos;
    ZoneTops tops{*own, {}};
    // The other columns start as far from the paragraph's own as they did
    // where the pages were cut, less their first paragraph's spacing before.
    for (const NeighbourColumn& n : host.others) {
        int64_t top = at + n.offset;
        if (n.line == 0 && n.para < paras.size()) top -= paragraph_spacing(paras[n.para], styles, dpi, false);
        // A column filled before the paragraph's own that starts with a
        // paragraph starts where that paragraph stands now: the lines
        // between it and the host may be other than the pages were cut from.
        if (n.before && n.line == 0)
            if (const auto now = column_top_on_stack(paras, {n.para, 0}, styles, dpi)) top = *now;
        tops.others.push_back(top);
    }
    return tops;
}

// The columns of host paragraph i's zone on its page as rooms on the stack
// (ZoneTops), with the band its first object set square from its top (or
// set top and bottom from the page) keeps clear in its own column, and, for
// one set from the page or the paper, in the others it reaches into: beside
// it in the piece it leaves there, or, leaving none, below it. Empty
// without other columns.
std::vector<StackRoom> stack_rooms(const std::vector<model::HwpParagraph>& paras, size_t i, const HostColumn& host,
                                   const ZoneTops& tops, const text::ResolvedStyleSet& styles, double dpi) {
    std::vector<StackRoom> rooms;
    if (paras[i].line_segs.empty() || host.others.empty()) return rooms;
    const model::Control* object = nullptr;
    const model::CommonObjAttr* cm = nullptr;
    for (const model::Control& c : paras[i].controls)
        if ((cm = square_object(c)) || (cm = page_set_object(c))) {
            object = &c;
            break;
        }
    if (!object) return rooms;
    const auto [top, bottom] = object_band(*object, *cm, paras[i].line_segs.front().vertical_pos, styles, dpi);
    const bool square = cm->text_wrap == model::TextWrap::Square;
    const auto piece_here = free_piece_in(*object, *cm, host.areas, host.column, host.column, dpi);
    // The column after the host's own: where the lines after the host run
    // beside the object down its column, it holds them to its foot, and the
    // next one starts where a line no longer fits above it. Where they go
    // below the object, they are not set again in it, and the next column
    // starts where the pages started it, at the line that started it, which
    // stands now where the lines after the host stand (elsewhere, maybe,
    // than on the stack the pages were cut from).
    std::vector<int64_t> starts = tops.others;
    std::optional<size_t> next;
    for (size_t m = 0; m < host.others.size(); ++m)
        if (!host.others[m].before && (!next || tops.others[m] < tops.others[*next])) next = m;
    if (next && !(piece_here && square) && host.others[*next].para > i)
        if (const auto at = column_top_on_stack(paras, {host.others[*next].para, host.others[*next].line}, styles, dpi))
            starts[*next] = *at;
    // A column ends where the next one starts, and at its foot.
    const auto end_of = [&](int64_t start, const text::Rect& col) {
        int64_t end = start + hwp(col.height, dpi);
        if (tops.own > start) end = std::min(end, tops.own);
        for (const int64_t t : starts)
            if (t > start) end = std::min(end, t);
        return end;
    };
    StackRoom own{tops.own, end_of(tops.own, host.column), hwp(host.column.width, dpi), {}};
    own.foot = tops.own + hwp(host.column.height, dpi);
    if (piece_here && square) {
        own.piece = piece_here;
        own.pieces = free_pieces_in(*object, *cm, host.areas, host.column, host.column, dpi);
        own.top = top;
        own.bottom = bottom;
        own.end = own.foot;
    }
    rooms.push_back(own);
    const bool from_page = page_set_object(*object) != nullptr;
    for (size_t m = 0; m < host.others.size(); ++m) {
        const NeighbourColumn& n = host.others[m];
        StackRoom r{starts[m], end_of(starts[m], n.column), hwp(n.column.width, dpi), {}};
        r.foot = starts[m] + hwp(n.column.height, dpi);
        r.other = m;
        // The lines going on into a later column fill it to its foot.
        if (!n.before) r.end = r.foot;
        bool inside = false;
        const auto piece = free_piece_in(*object, *cm, host.areas, host.column, n.column, dpi, &inside);
        if (from_page && inside && !n.before) {
            const int64_t dy = r.start - tops.own + hwp(host.column.y - n.column.y, dpi);
            if (piece && square) {
                r.piece = piece;
                r.pieces = free_pieces_in(*object, *cm, host.areas, host.column, n.column, dpi);
            } else {
                r.blocked = true;
            }
            r.top = top + dy;
            r.bottom = bottom + dy;
        }
        rooms.push_back(r);
    }
    std::ranges::sort(rooms, [](const StackRoom& a, const StackRoom& b) { return a.start < b.start; });
    // Lines going on past the page run on in the columns of the pages after
    // it, each in its own width, as far down the stack as the section's
    // lines reach.
    int64_t reach = 0;
    for (size_t k = i; k < paras.size(); ++k) reach = std::max(reach, lines_end(paras[k]));
    constexpr size_t kRoomsPastThePage = 256;
    for (size_t added = 0;
         added < kRoomsPastThePage && !rooms.empty() && !host.areas.columns.empty() && rooms.back().foot < reach;)
        for (const text::Rect& col : host.areas.columns) {
            StackRoom r{rooms.back().foot, 0, hwp(col.width, dpi), {}};
            r.foot = r.end = r.start + std::max<int64_t>(hwp(col.height, dpi), 1);
            rooms.push_back(r);
            ++added;
        }
    return rooms;
}

// Lines already cut into pages start again at each column's top: those of
// the next column or page are not in the band of an object of this one.
// Walking the paragraphs of a column from its first one, `from`: whether
// paragraph k is past the column (it starts above the lines before it, or it
// goes on into the next column), and whether it goes on from the column
// before or into the next one (`spans`), to be left as it is. `last` is the
// last line walked past.
bool past_column(const model::HwpParagraph& q, size_t k, size_t from, std::optional<int64_t>& last, bool& spans) {
    spans = false;
    if (q.line_segs.empty()) return false;
    if (k > from && last && q.line_segs.front().vertical_pos < *last) return true;
    for (size_t n = 1; n < q.line_segs.size(); ++n)
        spans = spans || q.line_segs[n].vertical_pos < q.line_segs[n - 1].vertical_pos;
    last = q.line_segs.back().vertical_pos;
    return spans && k > from;
}

// A composed paragraph k going on from one of the `rooms` into the next is
// set in the rooms it stands in (set_lines_in_rooms), and the lines after it
// move with its end, `grown` taking how far. False for any other.
bool set_spanning_lines_in_rooms(std::vector<model::HwpParagraph>& paras, size_t k, std::vector<StackRoom>& rooms,
                                 const text::ResolvedStyleSet& styles, double dpi, uint16_t outline_numbering_id,
                                 const text::NoteMarkShapes& notes, int64_t& grown) {
    model::HwpParagraph& q = paras[k];
    if (!q.line_segs_reflowed || !runs_beside_square_object(q) || !spans_rooms(q, rooms)) return false;
    if (std::ranges::none_of(rooms, [](const StackRoom& r) { return r.piece || r.blocked; })) return false;
    const int64_t end = lines_end(q);
    set_lines_in_rooms(q, rooms, styles, dpi, outline_numbering_id, notes);
    const int64_t d = lines_end(q) - end;
    if (d != 0) move_lines_after(paras, k, d, true);
    grown += d;
    return true;
}

// Sets the composed lines of the paragraphs [from, to) that stand in the
// band [top, bottom) of the stack in the piece of a column `col_w` wide
// (HWPUNIT) beside an object; the lines after each paragraph set again move
// with its end. Paragraphs holding objects of their own, and lines already
// set in a narrower piece, are left alone. Returns how much longer the
// paragraphs got. With two `pieces` (free_pieces_in: text on both sides of
// the object), the lines run in both, as set_lines_in_pieces sets them.
int64_t set_column_lines_beside(std::vector<model::HwpParagraph>& paras, size_t from, size_t to,
                                std::pair<int64_t, int64_t> piece, int64_t col_w, int64_t top, int64_t bottom,
                                const text::ResolvedStyleSet& styles, double dpi, uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                                size_t host = SIZE_MAX, std::vector<StackRoom>* rooms = nullptr,
                                const std::vector<std::pair<int64_t, int64_t>>& pieces = {}) {
    int64_t grown = 0;
    std::optional<int64_t> last;
    for (size_t k = from; k < to && k < paras.size(); ++k) {
        model::HwpParagraph& q = paras[k];
        bool spans = false;
        if (past_column(q, k, from, last, spans)) break;
        if (spans || q.line_segs.empty() || !q.line_segs_reflowed || (k != host && !runs_beside_square_object(q)))
            continue;
        const int64_t end = lines_end(q);
        if (end <= top || q.line_segs.front().vertical_pos >= bottom) continue;
        if (rooms && set_spanning_lines_in_rooms(paras, k, *rooms, styles, dpi, outline_numbering_id, notes, grown))
            continue;
        const int64_t wide = col_w - piece_room(q, piece, styles, dpi).margins;
        // Lines composed across another column, all of one width from its
        // left edge, were not set beside anything: they are set here.
        const bool across_other = std::ranges::all_of(q.line_segs, [&](const model::LineSeg& seg) {
            return seg.column_start == 0 && seg.segment_width == q.line_segs.front().segment_width;
        }) && std::ranges::none_of(q.line_segs, [&](const model::LineSeg& seg) {
            return int64_t(seg.vertical_pos) + seg.line_height > top && seg.vertical_pos < bottom &&
                   int64_t(seg.segment_width) <= piece.second - piece.first + 75;
        });
        if (!across_other && std::ranges::any_of(q.line_segs, [&](const model::LineSeg& seg) {
                return int64_t(seg.segment_width) < wide - 75;
            }))
            continue;
        if (pieces.size() > 1 ? !set_lines_in_pieces(q, pieces, col_w, top, bottom, styles, dpi, outline_numbering_id, notes)
                              : !set_lines_in_piece(q, piece, col_w, top, bottom, styles, dpi, outline_numbering_id, notes))
            continue;
        const int64_t d = lines_end(q) - end;
        if (d != 0) move_lines_after(paras, k, d, true);
        grown += d;
    }
    return grown;
}

// Moves the composed lines of the paragraphs [from, to) from the first one
// that stands in the band [top, bottom) of the stack on below the band: the
// line above it in its column (at or below `start`) takes the room in its
// spacing, and the lines after it move down with it. Nothing moves when that
// line stands at the column's top, nor with `over_top`, the band covering
// the top of a later column than the object's paragraph's: that column's
// lines start below it. With `held_at_top`, a line the band covers that
// stands at the column's top, and so stays, leaves there the room it takes
// on the stack. Returns how far they moved.
int64_t set_column_lines_below(std::vector<model::HwpParagraph>& paras, size_t from, size_t to, int64_t top,
                               int64_t bottom, int64_t start, size_t host = SIZE_MAX,
                               std::vector<StackRoom>* rooms = nullptr, const text::ResolvedStyleSet* styles = nullptr,
                               double dpi = 96.0, uint16_t outline_numbering_id = 0,
                               const text::NoteMarkShapes* notes = nullptr, bool over_top = false,
                               int64_t* held_at_top = nullptr) {
    std::optional<int64_t> last;
    for (size_t k = from; k < to && k < paras.size(); ++k) {
        model::HwpParagraph& q = paras[k];
        bool spans = false;
        if (past_column(q, k, from, last, spans)) break;
        if (spans || q.line_segs.empty() || !q.line_segs_reflowed) continue;
        if (lines_end(q) <= top || q.line_segs.front().vertical_pos >= bottom) continue;
        if (int64_t grown = 0; rooms && styles && notes && k != host &&
                               set_spanning_lines_in_rooms(paras, k, *rooms, *styles, dpi, outline_numbering_id, *notes, grown))
            return grown;
        if (over_top) continue;
        size_t n = 0;
        while (n < q.line_segs.size() &&
               int64_t(q.line_segs[n].vertical_pos) + q.line_segs[n].line_height <= top)
            ++n;
        if (n == q.line_segs.size() || q.line_segs[n].vertical_pos >= bottom) continue;
        if (k != host && !runs_beside_square_object(q)) return 0;
        // The line above in the same column: the one before it in the
        // paragraph may end the column before.
        model::LineSeg* above =
            n > 0 && q.line_segs[n - 1].vertical_pos >= start ? &q.line_segs[n - 1] : nullptr;
        for (size_t b = k; !above && n == 0 && b-- > from;) {
            model::HwpParagraph& prev = paras[b];
            if (prev.line_segs.empty()) continue;
            if (prev.line_segs_reflowed && prev.line_segs.back().vertical_pos >= start) above = &prev.line_segs.back();
            break;
        }
        if (!above) {
            if (held_at_top && q.line_segs[n].vertical_pos < bottom)
                *held_at_top = std::max<int64_t>(*held_at_top, int64_t(q.line_segs[n].line_height) +
                                                                   std::max<int32_t>(q.line_segs[n].line_spacing, 0));
            return 0;
        }
        const int64_t d = bottom - q.line_segs[n].vertical_pos;
        if (d <= 0) return 0;
        above->line_spacing = int32_t(std::clamp<int64_t>(int64_t(above->line_spacing) + d, INT32_MIN, INT32_MAX));
        // The paragraphs after it first, while their lines still follow its
        // first line on the stack.
        move_lines_after(paras, k, d, true);
        for (size_t m = n; m < q.line_segs.size(); ++m)
            q.line_segs[m].vertical_pos = int32_t(std::clamp<int64_t>(int64_t(q.line_segs[m].vertical_pos) + d, 0, INT32_MAX));
        return d;
    }
    return 0;
}

// Where the column filled before host paragraph i's own that follows on
// from `prev` (another such one, starting at `prev_start` on the stack)
// starts, as the lines stand now: at the first of the lines from `prev`'s
// that no longer fits above its foot; `fallback` without one.
int64_t later_earlier_column_start(const std::vector<model::HwpParagraph>& paras, size_t i, const NeighbourColumn& prev,
                                   int64_t prev_start, int64_t fallback, double dpi,
                                   const text::ResolvedStyleSet& styles) {
    const int64_t foot = prev_start + hwp(prev.column.height, dpi);
    for (size_t k = prev.para; k < i && k < paras.size(); ++k)
        for (size_t l = 0; l < paras[k].line_segs.size(); ++l) {
            const model::LineSeg& seg = paras[k].line_segs[l];
            if (seg.vertical_pos >= prev_start && int64_t(seg.vertical_pos) + seg.line_height > foot)
                return column_top_on_stack(paras, {k, l}, styles, dpi).value_or(seg.vertical_pos);
        }
    return fallback;
}

// Sets the lines of the columns of host paragraph i's zone other than its
// own, those filled before it (`before`) or after it, beside its objects set
// from the page or the paper that reach into them. The host is taken to
// stand `shift` lower in its column than it does on the stack (the lines of
// the columns before it that run beside the object push it down). Returns
// how much longer those columns' paragraphs got; `held_at_top` takes what
// set_column_lines_below leaves at a column's top, `to_foot_start` where
// `to_foot` starts on the stack as the lines then stand.
int64_t set_neighbour_columns_beside(std::vector<model::HwpParagraph>& paras, size_t i, const HostColumn& host,
                                     const ZoneTops& tops, const text::ResolvedStyleSet& styles, double dpi,
                                     uint16_t outline_numbering_id, const text::NoteMarkShapes& notes, bool before, int64_t shift,
                                     std::vector<StackRoom>* rooms = nullptr, size_t to_foot = SIZE_MAX,
                                     int64_t* held_at_top = nullptr, int64_t* to_foot_start = nullptr) {
    if (paras[i].line_segs.empty()) return 0;
    const int64_t y0 = paras[i].line_segs.front().vertical_pos;
    int64_t grown = 0;
    // The columns filled before the paragraph's own, down the stack: each
    // one after the first that follows on from the one before (no break
    // starting it) starts where the lines the one before no longer holds
    // stand once that one's are set.
    std::vector<size_t> order;
    for (size_t m = 0; m < host.others.size(); ++m)
        if (host.others[m].before == before) order.push_back(m);
    if (before)
        std::ranges::stable_sort(order, [&](size_t a, size_t b) { return tops.others[a] < tops.others[b]; });
    const auto follows_on = [&](size_t m) {
        const NeighbourColumn& n = host.others[m];
        return n.para < paras.size() && !(n.line == 0 && paras[n.para].break_type >= 2);
    };
    for (const model::Control& c : paras[i].controls) {
        const model::CommonObjAttr* cm = page_set_object(c);
        if (!cm) continue;
        const auto [top, bottom] = object_band(c, *cm, y0, styles, dpi);
        std::optional<std::pair<size_t, int64_t>> prev_before;  // the column before and its start
        // The room of the column filled before the paragraph's own that the
        // next such one follows on from, with the band the object keeps
        // clear in it: a paragraph going on from it into the next is set in
        // both, its lines at the next one's top beside the object too.
        std::optional<StackRoom> earlier_room;
        for (const size_t m : order) {
            const NeighbourColumn& n = host.others[m];
            bool inside = false;
            const auto piece = free_piece_in(c, *cm, host.areas, host.column, n.column, dpi, &inside);
            if (!inside) continue;
            // A later column starts where the lines going on into it
            // from the one before found it (its room), else where the
            // pages started it.
            int64_t drift = 0;
            if (rooms)
                for (const StackRoom& r : *rooms)
                    if (r.other == m) drift = r.start - tops.others[m];
            int64_t start = tops.others[m] + drift;
            const bool goes_on = before && prev_before && follows_on(m);
            if (goes_on)
                start = later_earlier_column_start(paras, i, host.others[prev_before->first], prev_before->second,
                                                   start, dpi, styles);
            std::optional<StackRoom> room_before = std::exchange(earlier_room, std::nullopt);
            if (!goes_on) room_before.reset();
            if (before) prev_before.emplace(m, start);
            if (m == to_foot && to_foot_start) *to_foot_start = start;
            // The column ends where the next one starts, and at its foot;
            // `to_foot`, the one the paragraph's own column follows on
            // from, holds lines down to its foot, wherever they stand now,
            // as does one filled before it that the next such one follows
            // on from.
            int64_t end = start + hwp(n.column.height, dpi);
            const auto next_before = std::ranges::find(order, m);
            const bool to_next = before && next_before != order.end() && next_before + 1 != order.end() &&
                                 follows_on(*(next_before + 1));
            if (tops.own > start && m != to_foot && !to_next) end = std::min(end, tops.own);
            for (size_t o = 0; o < tops.others.size(); ++o)
                if (tops.others[o] + drift > start && !(to_next && o == *(next_before + 1)))
                    end = std::min(end, tops.others[o] + drift);
            const int64_t dy = start - tops.own + hwp(host.column.y - n.column.y, dpi) + shift;
            const int64_t t = std::max(top + dy, start), b = std::min(bottom + dy, end);
            const bool square = piece && cm->text_wrap == model::TextWrap::Square;
            if (before && square && to_next) {
                StackRoom r{start, start + hwp(n.column.height, dpi), hwp(n.column.width, dpi), {}};
                r.foot = r.end;
                r.other = m;
                if (b > t) {
                    r.piece = piece;
                    r.pieces = free_pieces_in(c, *cm, host.areas, host.column, n.column, dpi);
                    r.top = t;
                    r.bottom = b;
                }
                earlier_room = r;
            }
            if (!(b > t)) continue;
            const size_t from = before ? 0 : i + 1, to = before ? i : paras.size();
            // A paragraph going on into a later column is set in all the
            // columns it stands in.
            std::vector<StackRoom> both;
            if (room_before && square) {
                StackRoom r{start, end, hwp(n.column.width, dpi), piece};
                r.foot = start + hwp(n.column.height, dpi);
                r.other = m;
                r.pieces = free_pieces_in(c, *cm, host.areas, host.column, n.column, dpi);
                r.top = t;
                r.bottom = b;
                both = {*room_before, r};
                // The one before holds lines down to where this one starts.
                both.front().end = std::min(both.front().end, start);
            }
            std::vector<StackRoom>* in_rooms = before ? (both.empty() ? nullptr : &both) : rooms;
            // No text beside it: the lines go below it; where it covers the
            // top of a column filled after the paragraph's own, that
            // column's lines start below it.
            if (!piece || cm->text_wrap != model::TextWrap::Square)
                grown += set_column_lines_below(paras, from, to, t, b, start, SIZE_MAX, in_rooms, &styles, dpi,
                                                outline_numbering_id, &notes,
                                                !before && top + dy <= start + kTopSlack, held_at_top);
            else
                grown += set_column_lines_beside(paras, from, to, *piece, hwp(n.column.width, dpi), t, b, styles, dpi,
                                                 outline_numbering_id, notes, SIZE_MAX, in_rooms,
                                                 free_pieces_in(c, *cm, host.areas, host.column, n.column, dpi));
        }
    }
    return grown;
}

// Where the column host paragraph i stands in starts on the stack as the
// lines stand now, the column `n` before it (starting at `start` on the
// stack) holding lines down to its foot: at the first of its lines that no
// longer fits above the foot, else at the host itself.
int64_t host_column_top(const std::vector<model::HwpParagraph>& paras, size_t i, const NeighbourColumn& n,
                        int64_t start, double dpi, const text::ResolvedStyleSet& styles) {
    const int64_t foot = start + hwp(n.column.height, dpi);
    for (size_t k = n.para; k < i && k < paras.size(); ++k)
        for (size_t l = 0; l < paras[k].line_segs.size(); ++l) {
            const model::LineSeg& seg = paras[k].line_segs[l];
            if (seg.vertical_pos >= start && int64_t(seg.vertical_pos) + seg.line_height > foot)
                return column_top_on_stack(paras, {k, l}, styles, dpi).value_or(seg.vertical_pos);
        }
    const int64_t y = paras[i].line_segs.front().vertical_pos;
    return column_top_on_stack(paras, {i, 0}, styles, dpi).value_or(y);
}

// Gives the line above paragraph i in its column `d` more spacing, the
// paragraph and the ones after it moving down with it. Nothing moves when
// the paragraph starts its column (at `column_top` on the stack).
void push_down_in_column(std::vector<model::HwpParagraph>& paras, size_t i, int64_t column_top, int64_t d) {
    if (d <= 0) return;
    for (size_t k = i; k-- > 0;) {
        model::HwpParagraph& prev = paras[k];
        if (prev.line_segs.empty()) continue;
        model::LineSeg& above = prev.line_segs.back();
        if (!prev.line_segs_reflowed || above.vertical_pos < column_top) return;
        above.line_spacing = int32_t(std::clamp<int64_t>(int64_t(above.line_spacing) + d, INT32_MIN, INT32_MAX));
        move_lines_after(paras, k, d, true);
        return;
    }
}

// The lines of the columns filled before host paragraph i's set beside its
// objects: the lines they gain push the host down its column, and its
// object with it, and where the object stands decides which lines run
// beside it, so how far down the host is taken to stand (its shift) is
// sought until the host stands there once the lines are set. The lines
// set beside an object standing lower may be longer by fewer lines, which
// push the host less far: where no shift is met again, the host stands at
// the least shift it does not go past, and the line above it takes the
// rest in its spacing. `tops` then give where the paragraph's own column
// and the ones after it start as the lines stand now. Returns the shift.
int64_t set_earlier_columns_beside(std::vector<model::HwpParagraph>& paras, size_t i, const HostColumn& host,
                                   ZoneTops& tops, const text::ResolvedStyleSet& styles, double dpi,
                                   uint16_t outline_numbering_id, const text::NoteMarkShapes& notes) {
    if (std::ranges::none_of(host.others, [](const NeighbourColumn& n) { return n.before; })) return 0;
    // Setting them again starts from the lines as they stand now.
    std::vector<std::vector<model::LineSeg>> unset;
    unset.reserve(paras.size());
    for (const model::HwpParagraph& q : paras) unset.push_back(q.line_segs);
    // The column the host's own follows on from: filled before it, the
    // nearest above it on the stack. It holds its lines down to its foot,
    // and the ones that no longer fit there push the host down, unless the
    // host's column starts with a paragraph that breaks to it.
    std::optional<size_t> prev;
    for (size_t m = 0; m < host.others.size(); ++m)
        if (host.others[m].before && tops.others[m] < tops.own && (!prev || tops.others[m] > tops.others[*prev]))
            prev = m;
    const bool breaks = host.first && host.first->second == 0 && host.first->first < paras.size() &&
                        paras[host.first->first].break_type >= 2;
    const bool follows = prev && !breaks;
    // The host stands `base` below its column's top on the stack the pages
    // were cut from, as the lines stand now; a shift moves it further down.
    const int64_t base = int64_t(paras[i].line_segs.front().vertical_pos) - tops.own;
    // The shift the host stands at once the lines are set for `shift`, and
    // where its column then starts.
    int64_t top_now = tops.own;
    int64_t held = 0;  // the room the lines the object covers at a column's top take
    const auto landed = [&](int64_t shift) {
        for (size_t k = 0; k < paras.size(); ++k) paras[k].line_segs = unset[k];
        held = 0;
        int64_t prev_start = follows ? tops.others[*prev] : 0;
        const int64_t grown = set_neighbour_columns_beside(paras, i, host, tops, styles, dpi, outline_numbering_id,
                                                           notes, true, shift, nullptr, follows ? *prev : SIZE_MAX,
                                                           &held, &prev_start);
        if (!follows) return grown;
        top_now = host_column_top(paras, i, host.others[*prev], prev_start, dpi, styles);
        return int64_t(paras[i].line_segs.front().vertical_pos) - top_now - base;
    };
    const auto settled = [&](int64_t shift) {
        if (follows) {
            const int64_t d = top_now - tops.own;
            tops.own += d;
            for (size_t m = 0; m < host.others.size(); ++m)
                if (!host.others[m].before) tops.others[m] += d;
        }
        return shift;
    };
    std::map<int64_t, int64_t> seen;  // shift -> the shift landed at
    int64_t shift = 0;
    for (int round = 0; round < 8; ++round) {
        int64_t at = landed(shift);
        // The host at its column's top has its object over the top of a
        // column filled before it, whose lines cannot start below it there:
        // it does not stand there. Taken a line lower, the lines of that
        // column below its first go below the object, and push the host on.
        if (round == 0 && shift == 0 && at == 0 && held > 0 && follows) at = held;
        if (at == shift) return settled(shift);
        seen[shift] = at;
        if (seen.contains(at)) break;
        shift = at;
    }
    // The shift swings (the host lands lower than it was taken to stand,
    // then higher): it settles on the least shift the host lands no lower
    // than, sought between the greatest one it lands lower than and the
    // least one it lands higher than, whatever the rounds above met.
    std::optional<int64_t> lo, hi;
    for (const auto& [s, at] : seen) {
        if (at > s) lo = lo ? std::max(*lo, s) : s;
        if (at < s && !hi) hi = s;
    }
    if (!hi) {
        landed(shift);
        return settled(shift);
    }
    int64_t at = seen[*hi];
    for (int step = 0; lo && *hi - *lo > 1 && step < 32; ++step) {
        const int64_t mid = *lo + (*hi - *lo) / 2;
        const int64_t m = landed(mid);
        if (m == mid) return settled(mid);
        if (m > mid) {
            lo = mid;
        } else {
            hi = mid;
            at = m;
        }
    }
    landed(*hi);
    push_down_in_column(paras, i, top_now, *hi - at);
    return settled(*hi);
}

// How far an object set down from the page or the paper stands below where
// its offset alone would set it (HWPUNIT): centred in the `extent` (px) of
// the body or the paper, or set up from its foot, as layout places it.
int64_t down_set_shift(const model::Control& c, const model::CommonObjAttr& cm, double extent,
                       const text::ResolvedStyleSet& styles, double dpi) {
    const int align = text::ir::vert_align_code(cm.vert_align);
    if (align == 0) return 0;
    // The height placed: a picture's caption above or below it is placed
    // with it.
    int64_t h = cm.height;
    if (const model::Picture* pic = c.picture(); pic && pic->caption &&
                                                 (pic->caption->direction == model::CaptionDirection::Top ||
                                                  pic->caption->direction == model::CaptionDirection::Bottom))
        if (const double ch = text::measure_caption_height(dpi, &*pic->caption, styles); ch > 0.0)
            h += hwp(ch, dpi) + std::max<int64_t>(pic->caption->gap, 0);
    const double off = double(int32_t(cm.vertical_offset));
    return int64_t(std::llround(text::ir::place_in_span(0.0, double(hwp(extent, dpi)), double(h), off, align) - off));
}

// The band an object set down from the page or the paper keeps clear in a
// column of its page on the stack, [top, bottom), with the column's first
// paragraph and where it starts; `piece` and `pieces` the room beside the
// object there (free_piece_in, free_pieces_in), none where the lines go
// below it.
struct DownSetBand {
    size_t host = 0, para = 0;
    size_t control = 0;   // the object's control in the host
    double column = 0.0;  // the left edge of the column it stands in (px)
    int64_t top = 0, bottom = 0, start = 0, width = 0;
    std::optional<std::pair<int64_t, int64_t>> piece;
    std::vector<std::pair<int64_t, int64_t>> pieces;
};

// The bands host paragraph i's objects set down from the page or the paper
// keep clear in the columns of its zone on its page that they cross.
void add_down_set_bands(std::vector<DownSetBand>& bands, const std::vector<model::HwpParagraph>& paras, size_t i,
                        const HostColumn& host, const text::ResolvedStyleSet& styles, double dpi) {
    if (!host.first) return;
    const auto own = column_top_on_stack(paras, *host.first, styles, dpi);
    if (!own) return;
    struct Col {
        text::Rect rect;
        size_t para = 0;
        int64_t start = 0;
    };
    std::vector<Col> cols{{host.column, host.first->first, *own}};
    if (const auto tops = zone_tops(paras, host, styles, dpi))
        for (size_t m = 0; m < host.others.size(); ++m)
            cols.push_back({host.others[m].column, host.others[m].para, tops->others[m]});
    std::ranges::sort(cols, [](const Col& a, const Col& b) { return a.start < b.start; });
    for (size_t ci = 0; ci < paras[i].controls.size(); ++ci) {
        const model::Control& c = paras[i].controls[ci];
        const model::CommonObjAttr* cm = down_set_object(c);
        if (!cm) continue;
        const bool paper = cm->vert_rel_to == model::VertRelTo::Paper;
        const double ref = paper ? 0.0 : host.areas.body_area.y;
        const auto [top0, bottom0] =
            object_band(c, *cm, down_set_shift(c, *cm, paper ? host.areas.page_height : host.areas.body_area.height,
                                               styles, dpi),
                        styles, dpi);
        for (size_t n = 0; n < cols.size(); ++n) {
            const Col& col = cols[n];
            bool inside = false;
            const auto piece = free_piece_in(c, *cm, host.areas, host.column, col.rect, dpi, &inside);
            if (!inside) continue;
            // The column ends at its foot, and where a later one starts.
            int64_t end = col.start + hwp(col.rect.height, dpi);
            if (n + 1 < cols.size()) end = std::min(end, cols[n + 1].start);
            const int64_t dy = col.start + hwp(ref - col.rect.y, dpi);
            const int64_t t = std::max(top0 + dy, col.start), b = std::min(bottom0 + dy, end);
            if (!(b > t)) continue;
            DownSetBand band{i, col.para, ci, col.rect.x, t, b, col.start, hwp(col.rect.width, dpi), {}, {}};
            if (piece && cm->text_wrap == model::TextWrap::Square) {
                band.piece = piece;
                band.pieces = free_pieces_in(c, *cm, host.areas, host.column, col.rect, dpi);
            }
            bands.push_back(std::move(band));
        }
    }
}

// The lines of the page the host paragraphs `hosts` stand on keep clear of
// their objects set down from the page or the paper: in every column of its
// zone an object crosses, the lines in its band run beside it (square, where
// a piece of the column is left) or go below it. The bands are taken down
// the stack, whichever paragraph holds their object: the lines a band sets
// again move those after it, so a band higher on the stack (in an earlier
// column) is set first, and the lines a lower one meets are those that
// stand there once the columns before it keep clear of theirs. Where the
// columns start moves with the lines too: the bands left are measured again
// after each.
void set_lines_clear_of_down_set_objects(std::vector<model::HwpParagraph>& paras,
                                         const std::vector<std::pair<size_t, const HostColumn*>>& hosts,
                                         const text::ResolvedStyleSet& styles, double dpi,
                                         uint16_t outline_numbering_id, const text::NoteMarkShapes& notes) {
    std::set<std::tuple<size_t, size_t, double>> done;  // host, control, column
    const auto key = [](const DownSetBand& b) { return std::tuple{b.host, b.control, b.column}; };
    for (size_t round = 0; round < 64; ++round) {
        std::vector<DownSetBand> bands;
        for (const auto& [i, host] : hosts) add_down_set_bands(bands, paras, i, *host, styles, dpi);
        const DownSetBand* next = nullptr;
        for (const DownSetBand& b : bands)
            if (!done.contains(key(b)) && (!next || b.top < next->top)) next = &b;
        if (!next) return;
        const DownSetBand band = *next;
        done.insert(key(band));
        if (!band.piece)
            set_column_lines_below(paras, band.para, paras.size(), band.top, band.bottom, band.start, band.host);
        else
            set_column_lines_beside(paras, band.para, paras.size(), *band.piece, band.width, band.top, band.bottom,
                                    styles, dpi, outline_numbering_id, notes, band.host, nullptr, band.pieces);
    }
}

// The first line of the page a host's zone stands on: the first that any of
// its columns holds.
std::optional<std::pair<size_t, size_t>> zone_first_line(const HostColumn& host) {
    std::optional<std::pair<size_t, size_t>> first = host.first;
    for (const NeighbourColumn& n : host.others)
        if (!first || std::pair{n.para, n.line} < *first) first = std::pair{n.para, n.line};
    return first;
}

// The composed hosts of objects set down from the page or the paper in
// `columns`, grouped by the page they stand on, in order.
std::vector<std::vector<size_t>> down_set_hosts_by_page(const std::vector<model::HwpParagraph>& paras,
                                                        const std::map<size_t, HostColumn>& columns) {
    std::vector<std::vector<size_t>> groups;
    std::optional<std::pair<size_t, size_t>> last;
    for (const auto& [i, host] : columns) {
        if (i >= paras.size() || !paras[i].line_segs_reflowed || paras[i].line_segs.empty() ||
            !std::ranges::any_of(paras[i].controls, [](const model::Control& c) { return down_set_object(c); }))
            continue;
        const auto page = zone_first_line(host);
        if (groups.empty() || !page || page != last) groups.emplace_back();
        groups.back().push_back(i);
        last = page;
    }
    return groups;
}

}  // namespace

namespace {

// Composed paragraph i holds such an object standing wholly below its own
// lines: the composed lines of the paragraphs after it that would run
// across the object's band go below its foot, the line above taking the
// room in its spacing, as below any object, and the lines after them move
// along (up to where the lines start over, a new page or column).
void set_following_below_top_bottom_drawings(std::vector<model::HwpParagraph>& paras, size_t i,
                                             const text::PageAreas& areas, const text::Rect& col,
                                             const text::ResolvedStyleSet& styles, double dpi) {
    const model::HwpParagraph& host = paras[i];
    if (!host.line_segs_reflowed || host.line_segs.empty()) return;
    for (const model::Control& c : host.controls) {
        const model::CommonObjAttr* cm = top_bottom_drawing(c);
        if (!cm) continue;
        bool inside = false;
        (void)free_piece_in(c, *cm, areas, col, col, dpi, &inside);
        if (!inside) continue;
        const auto [top, bottom] = object_band(c, *cm, host.line_segs.front().vertical_pos, styles, dpi);
        const model::LineSeg& own_last = host.line_segs.back();
        if (!(bottom > top) || top < int64_t(own_last.vertical_pos) + own_last.line_height) continue;
        int64_t last = own_last.vertical_pos;
        size_t prev = i;
        for (size_t k = i + 1; k < paras.size(); ++k) {
            model::HwpParagraph& q = paras[k];
            if (q.line_segs.empty()) continue;
            if (!q.line_segs_reflowed) return;
            for (size_t n = 0; n < q.line_segs.size(); ++n) {
                const model::LineSeg& seg = q.line_segs[n];
                if (seg.vertical_pos < last || seg.vertical_pos >= bottom) return;
                last = seg.vertical_pos;
                if (int64_t(seg.vertical_pos) + seg.line_height <= top) continue;
                const int64_t d = bottom - seg.vertical_pos;
                if (n == 0) {
                    move_lines_below_foot(paras, prev, d);
                    return;
                }
                model::LineSeg& above = q.line_segs[n - 1];
                above.line_spacing = int32_t(std::clamp<int64_t>(int64_t(above.line_spacing) + d, INT32_MIN, INT32_MAX));
                for (size_t m = n; m < q.line_segs.size(); ++m)
                    q.line_segs[m].vertical_pos =
                        int32_t(std::clamp<int64_t>(int64_t(q.line_segs[m].vertical_pos) + d, 0, INT32_MAX));
                move_lines_after(paras, k, d, true, q.line_segs.front().vertical_pos);
                return;
            }
            prev = k;
        }
    }
}

// Whether composed paragraph `p` holds a square object set from its top,
// with room beside it, that stands wholly below the paragraph's own lines
// (set down from the paragraph by more than they reach): the lines of the
// paragraphs after it run beside it, not below its foot.
bool square_object_below_own_lines(const model::HwpParagraph& p, const text::PageAreas& areas, const text::Rect& col,
                                   const text::ResolvedStyleSet& styles, double dpi,
                                   std::optional<int64_t> page_end) {
    if (!p.line_segs_reflowed || p.line_segs.empty()) return false;
    for (const model::Control& c : p.controls) {
        const model::CommonObjAttr* cm = square_object(c);
        if (!cm || free_pieces_beside(c, *cm, areas, col, dpi).empty()) continue;
        const auto [top, bottom] = object_band(c, *cm, p.line_segs.front().vertical_pos, styles, dpi);
        if (page_end && top >= *page_end) continue;
        const model::LineSeg& last = p.line_segs.back();
        if (bottom > top && top >= int64_t(last.vertical_pos) + last.line_height) return true;
    }
    return false;
}

// Paragraph i holds an object set from its top and across the page or the
// paper that stands in the paragraph's column `col` set top and bottom, or
// set square covering it, leaving no piece beside it: from above its first
// line, it has its lines drawn below the object, and the paragraphs after
// it go on below those lines, where the paragraph ends in that column (its
// first line there `first`). One going on into the next column leaves the
// pages to say where the lines after it stand.
void follow_below_covering_object(std::vector<model::HwpParagraph>& paras, size_t i, const text::PageAreas& areas,
                                  const text::Rect& col, std::pair<size_t, size_t> first,
                                  const text::ResolvedStyleSet& styles, double dpi) {
    const model::HwpParagraph& host = paras[i];
    const std::optional<int64_t> column_top = column_top_on_stack(paras, first, styles, dpi);
    if (!column_top) return;
    int64_t lead = 0;
    for (const model::Control& c : host.controls) {
        const model::CommonObjAttr* cm = page_set_object(c);
        if (!cm || cm->vert_align != model::VertAlign::Top) continue;
        bool inside = false;
        const auto piece = free_piece_in(c, *cm, areas, col, col, dpi, &inside);
        if (!inside || (piece && cm->text_wrap == model::TextWrap::Square)) continue;
        const auto [top, bottom] = object_band(c, *cm, 0, styles, dpi);
        if (top <= 0) lead = std::max(lead, bottom);
    }
    if (lead <= 0 || lines_end(host) + lead > *column_top + hwp(col.height, dpi)) return;
    size_t k = i + 1;
    while (k < paras.size() && paras[k].line_segs.empty()) ++k;
    if (k == paras.size() || !paras[k].line_segs_reflowed) return;
    const int64_t follow = lines_end(host) + lead + paragraph_spacing(host, styles, dpi, true) +
                           paragraph_spacing(paras[k], styles, dpi, false);
    const int64_t d = follow - paras[k].line_segs.front().vertical_pos;
    if (d > 0) move_lines_after(paras, i, d, true);
}

// The lines of composed body paragraph i set beside the objects it holds
// and the ones after it beside them, as set_section_lines_beside_square_objects
// sets them. With `again`, the paragraph's own lines already stand beside
// its square object (an edit after the load set them). The lines then keep
// clear of the objects set down from the page or the paper that the
// paragraphs `down_set` hold (this one's, or those of its page up to it).
void set_paragraph_beside_objects(std::vector<model::HwpParagraph>& paras, size_t i, const text::PageAreas& areas,
                                  const text::ResolvedStyleSet& styles, double dpi, uint16_t outline, const text::NoteMarkShapes& notes, bool composed,
                                  const std::map<size_t, int64_t>& page_ends,
                                  const std::map<size_t, HostColumn>& columns, bool again,
                                  std::span<const size_t> down_set) {
    // The column the paragraph starts in.
    const auto host = columns.find(i);
    // An object set from the page reaching into the other columns of the
    // zone: the columns filled before the paragraph's own keep their lines
    // clear of it first, as they push the paragraph down.
    std::optional<ZoneTops> tops;
    if (composed && host != columns.end()) tops = zone_tops(paras, host->second, styles, dpi);
    if (tops) set_earlier_columns_beside(paras, i, host->second, *tops, styles, dpi, outline, notes);
    model::HwpParagraph& p = paras[i];
    const int64_t y0 = p.line_segs.front().vertical_pos;
    const int64_t extent = objects_extent(p);
    const int64_t before = std::max(lines_end(p) - y0, extent);
    std::optional<int64_t> page_end;
    if (const auto end = page_ends.find(i); end != page_ends.end()) page_end = end->second;
    const text::PageAreas& in = host != columns.end() ? host->second.areas : areas;
    const text::Rect& col = host != columns.end() ? host->second.column : areas.columns.front();
    const bool set = set_composed_lines_beside_square_objects(p, in, col, styles, dpi, outline, notes, page_end) ||
                     (again && std::ranges::any_of(p.controls, [](const model::Control& c) {
                          return square_object(c) != nullptr;
                      }));
    // The lines after it follow it past objects that stand elsewhere first:
    // the columns after its own start where they then stand.
    if (!set && composed) follow_past_objects_elsewhere(paras, i, in, col, styles, dpi);
    if (!set && composed && host != columns.end() && host->second.first)
        follow_below_covering_object(paras, i, in, col, *host->second.first, styles, dpi);
    std::vector<StackRoom> rooms;
    if (tops) rooms = stack_rooms(paras, i, host->second, *tops, styles, dpi);
    if (composed && (set || square_object_below_own_lines(p, in, col, styles, dpi, page_end)))
        set_following_beside(paras, i, in, col, styles, dpi, outline, notes, page_end, rooms);
    if (composed) set_following_below_top_bottom_drawings(paras, i, in, col, styles, dpi);
    // Then the columns filled after it.
    if (tops) set_neighbour_columns_beside(paras, i, host->second, *tops, styles, dpi, outline, notes, false, 0, &rooms);
    if (composed) {
        std::vector<std::pair<size_t, const HostColumn*>> down;
        for (const size_t h : down_set)
            if (const auto at = columns.find(h); at != columns.end()) down.emplace_back(h, &at->second);
        if (!down.empty()) set_lines_clear_of_down_set_objects(paras, down, styles, dpi, outline, notes);
    }
    if (!set || composed) return;
    const int64_t delta = std::max(lines_end(p) - y0, extent) - before;
    if (delta == 0) return;
    // The composed paragraphs stacked below it move with its end, up to a
    // stored one.
    move_lines_after(paras, i, delta, true);
}

bool beside_object(const model::Control& c) {
    return square_object(c) != nullptr || page_set_object(c) != nullptr || down_set_object(c) != nullptr;
}

// Whether the list's lines may have to be set beside its objects: one of
// its composed paragraphs holds such an object, or one composed after the
// stored lines of a square object's own may run beside it.
bool sets_composed_lines_beside_objects(const std::vector<model::HwpParagraph>& paras) {
    const bool any = std::ranges::any_of(paras, [](const model::HwpParagraph& p) {
        return p.line_segs_reflowed && std::ranges::any_of(p.controls, [](const model::Control& c) {
                   return beside_object(c) || top_bottom_drawing(c) != nullptr;
               });
    });
    const bool after_stored = std::ranges::any_of(paras, [](const model::HwpParagraph& p) {
        return !p.line_segs_reflowed && std::ranges::any_of(p.controls, [](const model::Control& c) {
                   return square_object(c) != nullptr;
               });
    });
    return any || after_stored;
}

// The composed lines of one list of paragraphs standing in `areas` (its
// first column the list's own) set beside the objects its paragraphs hold.
// In a list whose lines drel composed, the paragraphs after an object's own
// that start beside it run beside it too.
void set_list_lines_beside_objects(std::vector<model::HwpParagraph>& paras, const text::PageAreas& areas,
                                   const text::ResolvedStyleSet& styles, double dpi, uint16_t outline,
                                   const text::NoteMarkShapes& notes, const std::map<size_t, int64_t>& page_ends,
                                   const std::map<size_t, HostColumn>& columns) {
    if (areas.columns.empty()) return;
    const bool composed = lines_composed_here(paras);
    // The objects set down from the page or the paper of one page keep the
    // lines clear at the turn of the last paragraph on the page holding one,
    // all together.
    std::map<size_t, std::vector<size_t>> down_set_at;
    for (std::vector<size_t>& group : down_set_hosts_by_page(paras, columns)) {
        const size_t last = group.back();
        down_set_at.emplace(last, std::move(group));
    }
    for (size_t i = 0; i < paras.size(); ++i) {
        if (!paras[i].line_segs_reflowed || paras[i].line_segs.empty()) continue;
        const auto down = down_set_at.find(i);
        set_paragraph_beside_objects(paras, i, areas, styles, dpi, outline, notes, composed, page_ends, columns, false,
                                     down != down_set_at.end() ? std::span<const size_t>(down->second)
                                                               : std::span<const size_t>());
    }
    if (!composed) set_composed_followers_beside(paras, areas, styles, dpi, outline, notes);
}

}  // namespace

void set_header_footer_lines_beside_square_objects(model::Section& sec, const text::ResolvedStyleSet& styles,
                                                   double dpi) {
    std::vector<std::pair<model::HeaderFooter*, bool>> lists;  // with whether it is a header
    model::for_each_paragraph_deep(sec.paragraphs, [&](model::HwpParagraph& p) {
        for (model::Control& c : p.controls)
            if (model::HeaderFooter* hf = c.header_footer();
                hf && sets_composed_lines_beside_objects(hf->paragraphs))
                lists.emplace_back(hf, c.kind() == model::ControlKind::Header);
    });
    if (lists.empty()) return;
    // A header or footer runs across its own area of the page, which is the
    // one column its objects and lines stand in; its objects are drawn from
    // that area whether they are set from the column, the page or the paper,
    // so the area is their page and paper too.
    const text::PageAreas page = text::column_areas(sec.section_def.page_def, model::ColumnDef{}, dpi);
    const uint16_t outline = sec.section_def.outline_numbering_id;
    const text::NoteMarkShapes notes = note_marks_of(sec);
    for (const auto& [hf, header] : lists) {
        text::Rect area = header ? page.header_area : page.footer_area;
        area.x = 0.0;
        text::PageAreas own = page;
        own.columns = {area};
        own.body_area = area;
        own.page_width = area.width;
        set_list_lines_beside_objects(hf->paragraphs, own, styles, dpi, outline, notes, {}, {});
    }
}

void set_section_lines_beside_square_objects(model::Section& sec, const text::ResolvedStyleSet& styles, double dpi,
                                             const std::map<size_t, int64_t>& page_ends,
                                             const std::map<size_t, HostColumn>& columns) {
    set_header_footer_lines_beside_square_objects(sec, styles, dpi);
    std::vector<model::HwpParagraph>& paras = sec.paragraphs;
    if (!sets_composed_lines_beside_objects(paras)) return;
    const model::ColumnDef* start = text::section_start_columns(paras);
    const text::PageAreas areas =
        text::column_areas(sec.section_def.page_def, start ? *start : model::ColumnDef{}, dpi);
    // Outline paragraphs keep the room of their heads in the section's
    // outline numbering, beside an object as across the column, and notes'
    // marks the room of the section's note shapes.
    set_list_lines_beside_objects(paras, areas, styles, dpi, sec.section_def.outline_numbering_id, note_marks_of(sec),
                                  page_ends, columns);
}

std::optional<size_t> square_object_holder(const std::vector<model::HwpParagraph>& paras, size_t k) {
    if (k >= paras.size()) return std::nullopt;
    for (size_t h = k + 1; h-- > 0;) {
        const model::HwpParagraph& q = paras[h];
        if (std::ranges::any_of(q.controls, beside_object)) {
            if (q.line_segs.empty() || !q.line_segs_reflowed) return std::nullopt;
            return h;
        }
        if (!q.line_segs.empty() && !runs_beside_square_object(q)) return std::nullopt;
    }
    return std::nullopt;
}

void set_lines_after_square_object(std::vector<model::HwpParagraph>& paras, size_t i, const text::PageAreas& areas,
                                   const text::ResolvedStyleSet& styles, double dpi, uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                                   const std::map<size_t, int64_t>& page_ends,
                                   const std::map<size_t, HostColumn>& columns) {
    if (i >= paras.size() || paras[i].line_segs.empty() || areas.columns.empty()) return;
    const size_t own[] = {i};
    set_paragraph_beside_objects(paras, i, areas, styles, dpi, outline_numbering_id, notes, true, page_ends, columns, true,
                                 own);
}

namespace {

// The composed body paragraphs holding an object set down from the page or
// the paper.
std::vector<size_t> down_set_hosts(const std::vector<model::HwpParagraph>& paras) {
    std::vector<size_t> hosts;
    for (size_t i = 0; i < paras.size(); ++i)
        if (paras[i].line_segs_reflowed && !paras[i].line_segs.empty() &&
            std::ranges::any_of(paras[i].controls, [](const model::Control& c) { return down_set_object(c); }))
            hosts.push_back(i);
    return hosts;
}

// Whether two paragraphs' lines hold the same text in the same heights,
// spacings and widths, wherever they stand.
bool same_lines_apart_from_place(const std::vector<model::LineSeg>& a, const std::vector<model::LineSeg>& b) {
    return std::ranges::equal(a, b, [](const model::LineSeg& x, const model::LineSeg& y) {
        return x.text_start == y.text_start && x.line_height == y.line_height && x.text_height == y.text_height &&
               x.baseline_distance == y.baseline_distance && x.line_spacing == y.line_spacing &&
               x.column_start == y.column_start && x.segment_width == y.segment_width;
    });
}

}  // namespace

std::vector<size_t> reaching_hosts_after(const std::vector<model::HwpParagraph>& paras, size_t edited,
                                         const text::PageAreas& areas) {
    std::vector<size_t> hosts;
    if (areas.columns.size() < 2) return hosts;
    // The paragraph the edited one holds such an object in or runs on
    // after: the columns around the object start at other lines once the
    // edited one's moved them, those before it too.
    if (const std::optional<size_t> holder = square_object_holder(paras, edited);
        holder && std::ranges::any_of(paras[*holder].controls,
                                      [](const model::Control& c) { return page_set_object(c) != nullptr; }))
        hosts.push_back(*holder);
    for (size_t i = edited + 1; i < paras.size(); ++i)
        if (paras[i].line_segs_reflowed && !paras[i].line_segs.empty() &&
            holds_page_set_object_control(paras[i]))
            hosts.push_back(i);
    return hosts;
}

bool set_lines_across_after_edit(std::vector<model::HwpParagraph>& paras, size_t edited, const text::PageAreas& areas,
                                 const text::ResolvedStyleSet& styles, double dpi, uint16_t outline_numbering_id,
                                 const text::NoteMarkShapes& notes) {
    const std::vector<size_t> reaching = reaching_hosts_after(paras, edited, areas);
    if (areas.columns.empty() || (down_set_hosts(paras).empty() && reaching.empty())) return false;
    // Lines beside objects set from their paragraphs move with them: the
    // lines a page's worth of the stack above or below such an object (in
    // its column, or in the others of its page it may reach into) are left
    // as they are. Not so beside one set from the page after the edited
    // paragraph: the columns around it start at other lines once the edited
    // one's moved them.
    int64_t page_span = 0;
    for (const text::Rect& col : areas.columns) page_span += hwp(col.height, dpi);
    std::vector<std::pair<int64_t, int64_t>> kept;
    for (size_t i = 0; i < paras.size(); ++i) {
        const model::HwpParagraph& p = paras[i];
        if (p.line_segs.empty()) continue;
        const bool again = std::ranges::binary_search(reaching, i);
        for (const model::Control& c : p.controls) {
            if (again && page_set_object(c)) continue;
            const model::CommonObjAttr* cm = square_object(c);
            if (!cm) cm = page_set_object(c);
            if (!cm) continue;
            const auto [top, bottom] = object_band(c, *cm, p.line_segs.front().vertical_pos, styles, dpi);
            kept.emplace_back(top - page_span, bottom + page_span);
        }
    }
    const int64_t col_w = hwp(areas.columns.front().width, dpi);
    // How far down the stack the objects set from the page or the paper
    // reach: a page's worth past the last paragraph holding one.
    int64_t reach = std::numeric_limits<int64_t>::min();
    std::vector<size_t> hosts = down_set_hosts(paras);
    hosts.insert(hosts.end(), reaching.begin(), reaching.end());
    for (const size_t h : hosts) reach = std::max(reach, int64_t(paras[h].line_segs.front().vertical_pos) + page_span);
    bool changed = false;
    for (size_t k = edited + 1; k < paras.size(); ++k) {
        model::HwpParagraph& q = paras[k];
        // The paragraphs that run beside such an object, and those holding
        // no other object than such ones.
        const bool runs = runs_beside_square_object(q) ||
                          std::ranges::all_of(q.controls, [](const model::Control& c) {
                              return !(c.table() || c.shape() || c.picture()) || down_set_object(c);
                          });
        if (!q.line_segs_reflowed || q.line_segs.empty() || !runs) continue;
        if (std::ranges::any_of(kept, [&](const std::pair<int64_t, int64_t>& near) {
                return lines_end(q) > near.first && q.line_segs.front().vertical_pos < near.second;
            }))
            continue;
        const PieceRoom room = piece_room(q, {0, col_w}, styles, dpi);
        const bool narrowed = std::ranges::any_of(q.line_segs, [&](const model::LineSeg& seg) {
            return seg.column_start > room.left || int64_t(seg.segment_width) < room.width - 75;
        });
        // Lines that went below an object set top and bottom keep their
        // width: the line above them took the room in its spacing. Those
        // within a page's worth of the stack past such an object's paragraph
        // are set across again where that shows.
        if (!narrowed && q.line_segs.front().vertical_pos >= reach) continue;
        // The column's width less the paragraph's margins, as the load
        // composes it.
        double width = areas.columns.front().width;
        if (q.para_shape_id < styles.para_styles.size())
            width -= styles.para_styles[q.para_shape_id].margin_left + styles.para_styles[q.para_shape_id].margin_right;
        model::HwpParagraph across = q;
        reflow_in_place(across, width, styles, dpi, outline_numbering_id, notes);
        for (model::LineSeg& seg : across.line_segs) seg.column_start = 0;
        if (!narrowed && same_lines_apart_from_place(across.line_segs, q.line_segs)) continue;
        const int64_t end = lines_end(q);
        q.line_segs = std::move(across.line_segs);
        move_lines_after(paras, k, lines_end(q) - end, true);
        changed = true;
    }
    return changed;
}

void set_lines_clear_of_down_set_objects_again(std::vector<model::HwpParagraph>& paras,
                                               const text::ResolvedStyleSet& styles, double dpi,
                                               uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                                               const std::map<size_t, HostColumn>& columns) {
    for (const std::vector<size_t>& group : down_set_hosts_by_page(paras, columns)) {
        std::vector<std::pair<size_t, const HostColumn*>> hosts;
        for (const size_t i : group) hosts.emplace_back(i, &columns.at(i));
        set_lines_clear_of_down_set_objects(paras, hosts, styles, dpi, outline_numbering_id, notes);
    }
}

std::map<size_t, HostColumn> square_object_columns(const std::vector<model::HwpParagraph>& paras,
                                                   const text::PaginationResult& pages) {
    std::map<size_t, HostColumn> out;
    std::set<size_t> seen;
    // The first line a column holds: (paragraph, line).
    const auto first_line = [](const text::ColumnContent& column) -> std::optional<std::pair<size_t, size_t>> {
        for (const text::PageItem& item : column.items) {
            if (item.get_if<text::PageItem::Shape>()) continue;
            const auto* part = item.get_if<text::PageItem::PartialParagraph>();
            return std::pair{item.para_index(), part ? part->start_line : size_t{0}};
        }
        return std::nullopt;
    };
    for (const text::PageContent& page : pages.pages)
        for (size_t ci = 0; ci < page.columns.size(); ++ci) {
            const text::ColumnContent& column = page.columns[ci];
            const text::PageAreas& areas = column.zone_areas ? *column.zone_areas : page.areas;
            // The other columns of its zone on the page.
            const auto same_zone = [&](const text::ColumnContent& other) {
                return other.zone_areas.has_value() == column.zone_areas.has_value() &&
                       other.zone_y_offset == column.zone_y_offset;
            };
            size_t zone_from = ci, zone_to = ci + 1;
            while (zone_from > 0 && same_zone(page.columns[zone_from - 1])) --zone_from;
            while (zone_to < page.columns.size() && same_zone(page.columns[zone_to])) ++zone_to;
            for (const text::PageItem& item : column.items) {
                if (item.get_if<text::PageItem::Shape>()) continue;
                const size_t i = item.para_index();
                if (i >= paras.size() || seen.contains(i)) continue;
                bool square = false, from_page = false, down = false;
                std::optional<size_t> down_line;
                for (size_t k = 0; k < paras[i].controls.size(); ++k) {
                    const model::Control& c = paras[i].controls[k];
                    square = square || square_object(c);
                    from_page = from_page || page_set_object(c);
                    if (down_set_object(c) && !down) down_line = text::control_line_index(paras[i], k);
                    down = down || down_set_object(c);
                }
                // The column of the paragraph's first line; for objects set
                // down from the page alone, the column of the line holding
                // the first of them, as the pages set it on its line's page.
                const size_t anchor = down && !square && !from_page ? down_line.value_or(0) : 0;
                const auto* part = item.get_if<text::PageItem::PartialParagraph>();
                if (part && (anchor < part->start_line || anchor >= part->end_line)) continue;
                seen.insert(i);
                from_page = from_page || down;
                if ((!square && !from_page) || column.column_index >= areas.columns.size()) continue;
                HostColumn host{areas, areas.columns[column.column_index], first_line(column), {}};
                const auto at = [&](std::pair<size_t, size_t> line) -> std::optional<int64_t> {
                    if (line.first >= paras.size() || line.second >= paras[line.first].line_segs.size())
                        return std::nullopt;
                    return paras[line.first].line_segs[line.second].vertical_pos;
                };
                const std::optional<int64_t> own = host.first ? at(*host.first) : std::nullopt;
                if ((from_page || square) && own)
                    for (size_t k = zone_from; k < zone_to; ++k) {
                        const text::ColumnContent& other = page.columns[k];
                        const auto first = first_line(other);
                        if (k == ci || !first || other.column_index >= areas.columns.size()) continue;
                        const std::optional<int64_t> top = at(*first);
                        if (!top) continue;
                        host.others.push_back(NeighbourColumn{areas.columns[other.column_index], first->first,
                                                              first->second, k < ci, *top - *own});
                    }
                if (column.column_index == 0 && !column.zone_areas && host.others.empty() && !down) continue;
                out.emplace(i, std::move(host));
            }
        }
    return out;
}

bool same_object_columns(const std::map<size_t, HostColumn>& a, const std::map<size_t, HostColumn>& b) {
    if (a.size() != b.size()) return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (x->first != y->first || x->second.first != y->second.first ||
            x->second.others.size() != y->second.others.size())
            return false;
        for (size_t k = 0; k < x->second.others.size(); ++k) {
            const NeighbourColumn &m = x->second.others[k], &n = y->second.others[k];
            if (m.para != n.para || m.line != n.line || m.offset != n.offset || m.before != n.before) return false;
        }
    }
    return true;
}

void move_lines_after(std::vector<model::HwpParagraph>& paras, size_t i, int64_t delta, bool composed_only,
                      std::optional<int64_t> from) {
    if (i >= paras.size() || paras[i].line_segs.empty() || delta == 0) return;
    int64_t prev = from.value_or(paras[i].line_segs.front().vertical_pos);
    for (size_t k = i + 1; k < paras.size(); ++k) {
        model::HwpParagraph& q = paras[k];
        if (q.line_segs.empty()) continue;
        if ((composed_only && !q.line_segs_reflowed) || q.line_segs.front().vertical_pos < prev) break;
        prev = q.line_segs.front().vertical_pos;
        // Lines that start over inside the paragraph stand in the next
        // column or page already: they and the lines after them stay.
        int64_t last = q.line_segs.front().vertical_pos;
        for (model::LineSeg& s : q.line_segs) {
            if (s.vertical_pos < last) return;
            last = s.vertical_pos;
            s.vertical_pos = int32_t(std::clamp<int64_t>(int64_t(s.vertical_pos) + delta, 0, INT32_MAX));
        }
    }
}

void move_lines_below_foot(std::vector<model::HwpParagraph>& paras, size_t i, int64_t delta) {
    if (i >= paras.size() || paras[i].line_segs.empty() || delta <= 0) return;
    model::LineSeg& above = paras[i].line_segs.back();
    above.line_spacing = int32_t(std::clamp<int64_t>(int64_t(above.line_spacing) + delta, INT32_MIN, INT32_MAX));
    move_lines_after(paras, i, delta, true);
}

int64_t lines_end_of(const model::HwpParagraph& p) { return lines_end(p); }

bool lines_composed_here(const std::vector<model::HwpParagraph>& paras) {
    bool lines = false, ours = true;
    for (const model::HwpParagraph& p : paras) {
        if (p.line_segs.empty()) continue;
        lines = true;
        // An empty paragraph's one line (the section's definitions stand in
        // it) tells nothing of a layout.
        const bool blank = p.text.empty() && p.line_segs.size() == 1 &&
                           std::ranges::all_of(p.controls, [](const model::Control& c) {
                               return c.section_def() || c.column_def();
                           });
        ours = ours && (p.line_segs_reflowed || blank);
    }
    return lines && ours;
}

int64_t paragraph_spacing(const model::HwpParagraph& p, const text::ResolvedStyleSet& styles, double dpi,
                          bool after) {
    if (p.para_shape_id >= styles.para_styles.size()) return 0;
    const auto& ps = styles.para_styles[p.para_shape_id];
    const double v = after ? ps.spacing_after : ps.spacing_before;
    return v > 0 ? int64_t{base::round_i32(v * 7200.0 / dpi)} : 0;
}

}  // namespace drel::core
