#pragma once
// Small typed views on controls and drawing objects, shared by measurement,
// pagination and header/footer placement. Each returns null when the control
// is of another kind.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "model/control.h"
#include "model/paragraph.h"
#include "model/shape.h"

namespace drel::text::ir {

using model::ControlKind;

inline const model::HwpTable* table(const model::Control& c) { return c.table(); }
inline const model::ShapeObject* shape(const model::Control& c) { return c.shape(); }
inline const model::Picture* picture(const model::Control& c) { return c.picture(); }
inline const model::Equation* equation(const model::Control& c) { return c.equation(); }
inline const model::Note* footnote(const model::Control& c) {
    return c.kind() == ControlKind::Footnote ? c.note() : nullptr;
}
inline const model::HeaderFooter* header(const model::Control& c) {
    return c.kind() == ControlKind::Header ? c.header_footer() : nullptr;
}
inline const model::HeaderFooter* footer(const model::Control& c) {
    return c.kind() == ControlKind::Footer ? c.header_footer() : nullptr;
}
inline const model::ColumnDef* column_def(const model::Control& c) { return c.column_def(); }
inline const model::NewNumber* new_number(const model::Control& c) { return c.new_number(); }
inline const model::PageHide* page_hide(const model::Control& c) { return c.page_hide(); }
inline const model::PageNumberPos* page_number_pos(const model::Control& c) { return c.page_number_pos(); }
inline const model::Field* field(const model::Control& c) { return c.field(); }

// The placement of a picture or drawing object; null for any other control.
inline const model::CommonObjAttr* drawing_common(const model::Control& c) {
    if (const model::Picture* pic = c.picture()) return &pic->common;
    if (const model::ShapeObject* s = c.shape()) return &s->common();
    return nullptr;
}

// The placement of a picture, drawing object or table that text may run
// beside: not set as a character, wrapped square and placed from its
// paragraph; null for any other control.
inline const model::CommonObjAttr* square_placed(const model::Control& c) {
    const model::CommonObjAttr* cm = nullptr;
    if (const model::Picture* pic = c.picture())
        cm = &pic->common;
    else if (const model::ShapeObject* s = c.shape())
        cm = &s->common();
    else if (const model::HwpTable* t = c.table())
        cm = &t->common;
    if (!cm || cm->treat_as_char || cm->text_wrap != model::TextWrap::Square ||
        cm->vert_rel_to != model::VertRelTo::Para)
        return nullptr;
    return cm;
}

// How far a turned picture or drawing object reaches past the box its
// placement states, in HWPUNIT on each side (left, right, top, bottom; below
// zero where it stays inside). It is drawn at its current size turned about
// the box's centre, and the text keeps clear of that turned drawing. The
// authoring program stores the box of the turned object, which then fits it
// (all zero), but a box written at the unturned size leaves the turned
// drawing standing out of it on two sides and short of it on the others.
// Zero for anything not turned and for every other control.
struct TurnedReach {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};
inline TurnedReach turned_reach(const model::Control& c) {
    const model::Picture* pic = c.picture();
    const model::ShapeObject* s = pic ? nullptr : c.shape();
    if (!pic && !s) return {};
    const model::ShapeComponent& k = pic ? pic->component : s->component();
    const model::CommonObjAttr& cm = pic ? pic->common : s->common();
    if (k.rotation % 360 == 0) return {};
    const double w = cm.width, h = cm.height;
    const double cw = k.cur_width > 0 && k.cur_height > 0 ? double(k.cur_width) : w;
    const double ch = k.cur_width > 0 && k.cur_height > 0 ? double(k.cur_height) : h;
    const double a = double(k.rotation) * 3.14159265358979323846 / 180.0;
    const double co = std::abs(std::cos(a)), si = std::abs(std::sin(a));
    const double tw = cw * co + ch * si, th = cw * si + ch * co;
    // Within a unit of the box (the turned box stored, rounded) it holds the drawing.
    const auto half = [](double over) { return std::abs(over) > 1.0 ? int32_t(std::lround(over / 2)) : 0; };
    const int32_t x = half(tw - w), y = half(th - h);
    return TurnedReach{x, x, y, y};
}

// Where an object starts along one axis of the span it is set in: its
// offset from the span's start (align 0: top, left, inside), from the
// middle (1) or in from the end (2: bottom, right, outside).
inline double place_in_span(double start, double length, double size, double offset, int align) {
    if (align == 1) return start + (length - size) / 2 + offset;
    if (align == 2) return start + length - size - offset;
    return start + offset;
}
inline int vert_align_code(model::VertAlign a) {
    return a == model::VertAlign::Center ? 1 : (a == model::VertAlign::Top || a == model::VertAlign::Inside) ? 0 : 2;
}
inline int horz_align_code(model::HorzAlign a) {
    return a == model::HorzAlign::Center ? 1 : (a == model::HorzAlign::Right || a == model::HorzAlign::Outside) ? 2 : 0;
}

// A paragraph whose lines drel composed, in the run of composed paragraphs
// that follow one of them holding a square object (none starting over on a
// new page or column in between): the paragraph holding the object, and
// whether this one starts beside the object, above its foot. Only the first
// paragraph that starts at or below the foot still belongs to the run.
struct ComposedAfterSquare {
    size_t host = 0;
    bool beside = false;
};
inline std::optional<ComposedAfterSquare> composed_after_square_object(std::span<const model::HwpParagraph> paras,
                                                                       size_t p) {
    if (p >= paras.size() || !paras[p].line_segs_reflowed || paras[p].line_segs.empty()) return std::nullopt;
    const int64_t start = paras[p].line_segs.front().vertical_pos;
    // The start of the last paragraph between the object's and this one.
    std::optional<int64_t> last_between;
    int64_t next_start = start;
    for (size_t q = p; q-- > 0;) {
        const model::HwpParagraph& prev = paras[q];
        if (!prev.line_segs_reflowed) return std::nullopt;
        if (prev.line_segs.empty()) continue;
        const int64_t top = prev.line_segs.front().vertical_pos;
        if (top > next_start) return std::nullopt;  // the lines start over on a new page
        for (const model::Control& c : prev.controls) {
            const model::CommonObjAttr* cm = square_placed(c);
            if (!cm || cm->width == 0 || cm->height == 0 || cm->vert_align != model::VertAlign::Top) continue;
            const model::HwpTable* t = c.table();
            const int64_t below = t ? std::max<int16_t>(int16_t(t->outer_margin[3]), 0) : int16_t(cm->margins[3]);
            const int64_t foot = top + int32_t(cm->vertical_offset) + int64_t(cm->height) + below + turned_reach(c).bottom;
            if (last_between && *last_between >= foot) return std::nullopt;
            return ComposedAfterSquare{q, start < foot};
        }
        if (!last_between) last_between = top;
        next_start = top;
    }
    return std::nullopt;
}

// Whether the lines of paragraph `host`, which holds a square object, or of
// the composed paragraphs after it that start beside the object
// (composed_after_square_object) run beside the object: `narrowed` says
// that some line of a paragraph is set narrower than its column. An object
// set down below its paragraph's own lines leaves those the column's width
// while the lines of the paragraphs after it run beside it.
template <class Narrowed>
bool composed_run_beside_square_object(std::span<const model::HwpParagraph> paras, size_t host, Narrowed narrowed) {
    if (host >= paras.size()) return false;
    if (narrowed(paras[host])) return true;
    for (size_t k = host + 1; k < paras.size(); ++k) {
        if (paras[k].line_segs.empty()) continue;
        const auto after = composed_after_square_object(paras, k);
        if (!after || after->host != host || !after->beside) return false;
        if (narrowed(paras[k])) return true;
    }
    return false;
}

// An object set in front of the text or behind it, not in its line: it
// takes no room in the flow and stands where its offsets put it.
inline bool over_text(const model::CommonObjAttr& c) {
    return !c.treat_as_char &&
           (c.text_wrap == model::TextWrap::BehindText || c.text_wrap == model::TextWrap::InFrontOfText);
}

// How far right of the point its offset names an object set from the left
// (aligned left or inside) stands, in HWPUNIT: its left outer margin, as a
// table keeps its own; a margin stored negative counts as none. 0 for an
// object aligned otherwise.
inline int32_t left_set_margin(const model::CommonObjAttr& c) {
    if (c.horz_align != model::HorzAlign::Left && c.horz_align != model::HorzAlign::Inside) return 0;
    return std::max<int16_t>(static_cast<int16_t>(c.margins[0]), 0);
}

// The room a table set in a line keeps around itself, in HWPUNIT: its outer
// margins, none below zero. Documents make that line as tall as the table
// and its top and bottom margins; pagination and layout both take this room.
struct InLineTableMargins {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};
inline InLineTableMargins in_line_table_margins(const model::HwpTable& t) {
    auto m = [&](size_t k) { return int32_t(t.outer_margin[k] > 0 ? t.outer_margin[k] : 0); };
    return InLineTableMargins{m(0), m(1), m(2), m(3)};
}

// Placement of any drawing object.
inline const model::CommonObjAttr& shape_common(const model::ShapeObject& s) { return s.common(); }
// The text box of a plain shape, chart or OLE object; null for groups and pictures.
inline const model::DrawText* shape_text_box(const model::ShapeObject& s) {
    const model::DrawingObjAttr* d = s.drawing();
    return d && d->text_box ? &*d->text_box : nullptr;
}
// A picture drawing object.
inline bool shape_is_picture(const model::ShapeObject& s) { return s.kind() == model::ShapeKind::Picture; }

}  // namespace drel::text::ir
