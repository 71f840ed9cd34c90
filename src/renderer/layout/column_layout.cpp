#include "renderer/layout/column_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "base/numeric.h"
#include "base/utf.h"
#include "base/warnings.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/body_paragraph.h"
#include "renderer/layout/inline_table_line.h"
#include "renderer/layout/object_hooks.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/layout/paragraph_layout/paragraph_layout.h"
#include "renderer/layout/paragraph_layout/paragraph_units.h"
#include "renderer/layout/picture_footnote.h"
#include "renderer/layout/shape_layout/shape_layout.h"
#include "renderer/layout/table_layout.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/layout/wrapped_text.h"
#include "renderer/pagination/control_position.h"
#include "renderer/pagination/model_access.h"

namespace drel::layout {

namespace {

using model::ControlKind;
using model::TextWrap;

constexpr uint8_t kAlignLeft = 1;
constexpr uint8_t kAlignRight = 2;
constexpr uint8_t kAlignCenter = 3;
constexpr uint8_t kAlignDistribute = 4;
constexpr uint8_t kSpacingFixed = 1;
// A Square picture at least this share of the column wide leaves no room
// beside it for text.
constexpr double kWidePicture = 0.8;

const model::CommonObjAttr* object_common(const model::Control& c) {
    if (const auto* t = c.table()) return &t->common;
    if (const auto* s = c.shape()) return &s->common();
    if (const auto* p = c.picture()) return &p->common;
    if (const auto* e = c.equation()) return &e->common;
    return nullptr;
}

const model::Control* control_of(const SectionContext& ctx, size_t p, size_t c) {
    const auto* para = ctx.paragraph(p);
    return (para && c < para->controls.size()) ? &para->controls[c] : nullptr;
}

using text::ir::horz_align_code;
using text::ir::place_in_span;
using text::ir::vert_align_code;

// The control of a Table or Shape item, when it is a non-treat-as-char
// top-and-bottom table, picture or drawing object.
// `square_too`: a Square-wrapped object placed on the page or paper counts as
// well (one nearly as wide as the body leaves no room beside it: text goes
// below it all the same).
const model::CommonObjAttr* floor_object(const SectionContext& ctx, const text::PageItem& item,
                                         bool square_too = false) {
    size_t p, c;
    if (const auto* t = item.get_if<text::PageItem::Table>()) { p = t->para_index; c = t->control_index; }
    else if (const auto* s = item.get_if<text::PageItem::Shape>()) { p = s->para_index; c = s->control_index; }
    else return nullptr;
    const auto* ctrl = control_of(ctx, p, c);
    if (!ctrl) return nullptr;
    if (ctrl->kind() != ControlKind::Table && ctrl->kind() != ControlKind::Shape && ctrl->kind() != ControlKind::Picture)
        return nullptr;
    const auto* common = object_common(*ctrl);
    if (!common || common->treat_as_char) return nullptr;
    const bool square = square_too && common->text_wrap == TextWrap::Square &&
                        common->vert_rel_to != model::VertRelTo::Para;
    if (common->text_wrap != TextWrap::TopAndBottom && !square) return nullptr;
    return common;
}

double table_rows_height_hwp(const model::HwpTable& t) {
    std::map<uint16_t, double> rows;
    for (const auto& cell : t.cells) {
        if (cell.row_span != 1) continue;
        double content = 0.0;
        for (const auto& p : cell.paragraphs)
            if (!p.line_segs.empty())
                content = std::max(content, double(p.line_segs.back().vertical_pos) + p.line_segs.back().line_height);
        const auto& m = cell.has_margin ? cell.padding : t.padding;
        double h = std::max<double>(static_cast<int32_t>(cell.height),
                                    content + std::max<int>(m[2], 0) + std::max<int>(m[3], 0));
        rows[cell.row] = std::max(rows[cell.row], h);
    }
    double sum = 0.0;
    for (auto& [r, h] : rows) sum += h;
    return sum;
}

void set_floor(std::map<size_t, double>& floors, size_t para, double y) {
    auto [it, inserted] = floors.emplace(para, y);
    if (!inserted && y > it->second) it->second = y;
}

std::map<size_t, double> collect_column_floors(const LayoutEngine& engine, const text::ColumnContent& col,
                                               const SectionContext& ctx, const BoundingBox& body,
                                               const BoundingBox& column, std::map<size_t, double>& tops) {
    std::map<size_t, double> floors;
    const double paper_h = body.y + body.height + body.y;
    const double paper_w = body.width + 2 * body.x;
    for (const auto& item : col.items) {
        const auto* c = floor_object(ctx, item);
        if (!c || c->vert_rel_to == model::VertRelTo::Para) continue;
        const auto* ctrl = [&]() -> const model::Control* {
            if (const auto* t = item.get_if<text::PageItem::Table>()) return control_of(ctx, t->para_index, t->control_index);
            const auto* s = item.get_if<text::PageItem::Shape>();
            return control_of(ctx, s->para_index, s->control_index);
        }();
        double w = engine.px(static_cast<double>(c->width));
        double h_hwp = static_cast<double>(c->height);
        if (const auto* t = ctrl->table()) h_hwp = std::max(h_hwp, table_rows_height_hwp(*t));
        double h = engine.px(h_hwp);
        double hs, hl;
        if (c->horz_rel_to == model::HorzRelTo::Page) { hs = body.x; hl = body.width; }
        else if (c->horz_rel_to == model::HorzRelTo::Paper) { hs = 0; hl = paper_w; }
        else { hs = column.x; hl = column.width; }
        double left = place_in_span(hs, hl, w, engine.px(c->horizontal_offset), horz_align_code(c->horz_align));
        if (!(column.x <= left + w && left <= column.x + column.width)) continue;
        double vs = c->vert_rel_to == model::VertRelTo::Paper ? 0.0 : body.y;
        double vl = c->vert_rel_to == model::VertRelTo::Paper ? paper_h : body.height;
        double top = place_in_span(vs, vl, h, engine.px(c->vertical_offset), vert_align_code(c->vert_align));
        if (top > column.y + column.height / 3) continue;
        set_floor(floors, item.para_index(), top + h + engine.px(c->margins[3]));
        auto [it, inserted] = tops.emplace(item.para_index(), top);
        if (!inserted) it->second = std::min(it->second, top);
    }
    return floors;
}

// How far down from the top of column `column` of the page the pictures and
// drawing objects set from their paragraph's top and across the page or the
// paper reach, whose paragraph starts an earlier column of the page and
// which stand over the column's top, their outer margin below and a caption
// above or below them included: set top and bottom, or set square and
// covering the column from side to side, they leave no room above or beside
// them, and the column's lines start below them. 0 without any.
double reaching_top_floor(const LayoutEngine& engine, const text::PageContent& page, const text::ColumnContent& own,
                          const SectionContext& ctx, const BoundingBox& body, const BoundingBox& column) {
    if (own.zone_y_offset > 0.0) return 0.0;
    const double paper_w = body.width + 2 * body.x;
    double floor = 0.0;
    for (const auto& col : page.columns) {
        if (&col == &own) break;
        if (col.zone_y_offset > 0.0) continue;
        const auto first = std::find_if(col.items.begin(), col.items.end(), [](const text::PageItem& item) {
            return item.get_if<text::PageItem::FullParagraph>() || item.get_if<text::PageItem::PartialParagraph>();
        });
        if (first == col.items.end()) continue;
        if (const auto* part = first->get_if<text::PageItem::PartialParagraph>(); part && part->start_line != 0)
            continue;
        for (const auto& item : col.items) {
            const auto* s = item.get_if<text::PageItem::Shape>();
            if (!s || s->para_index != first->para_index()) continue;
            const auto* ctrl = control_of(ctx, s->para_index, s->control_index);
            if (!ctrl || (ctrl->kind() != ControlKind::Picture && ctrl->kind() != ControlKind::Shape)) continue;
            const auto* c = object_common(*ctrl);
            if (!c || c->treat_as_char || c->vert_rel_to != model::VertRelTo::Para ||
                c->vert_align != model::VertAlign::Top || c->width == 0 || c->height == 0 ||
                (c->horz_rel_to != model::HorzRelTo::Page && c->horz_rel_to != model::HorzRelTo::Paper) ||
                (c->text_wrap != TextWrap::TopAndBottom && c->text_wrap != TextWrap::Square))
                continue;
            const double w = engine.px(static_cast<double>(c->width));
            const bool paper = c->horz_rel_to == model::HorzRelTo::Paper;
            const double left = place_in_span(paper ? 0.0 : body.x, paper ? paper_w : body.width, w,
                                              engine.px(c->horizontal_offset), horz_align_code(c->horz_align));
            const double x0 = left - engine.px(c->margins[0]), x1 = left + w + engine.px(c->margins[1]);
            if (!(x0 < column.x + column.width && x1 > column.x)) continue;
            if (c->text_wrap == TextWrap::Square && !(x0 <= column.x + 0.5 && x1 >= column.x + column.width - 0.5))
                continue;
            const model::Caption* cap = nullptr;
            if (const auto* pic = ctrl->picture())
                cap = pic->caption ? &*pic->caption : nullptr;
            else if (const auto* shape = ctrl->shape())
                cap = shape->caption();
            double caption = 0.0;
            if (cap && (cap->direction == model::CaptionDirection::Top ||
                        cap->direction == model::CaptionDirection::Bottom))
                if (const double ch = text::measure_caption_height(engine.dpi, cap, ctx.styles); ch > 0.0)
                    caption = ch + engine.px(int16_t(cap->gap));
            const double top = engine.px(int32_t(c->vertical_offset)) - engine.px(c->margins[2]);
            const double bottom = engine.px(int32_t(c->vertical_offset)) + engine.px(static_cast<double>(c->height)) +
                                  caption + engine.px(c->margins[3]);
            if (top > 0.5 || bottom <= 0.0) continue;
            floor = std::max(floor, bottom);
        }
    }
    return floor;
}

// How far down from the top of column `column` of the page the objects set
// top and bottom down from the page or the paper that stand over its top
// reach, their outer margin below included: the column's lines start below
// them, those before the object's own paragraph too. 0 without any.
double column_top_floor(const LayoutEngine& engine, const text::PageContent& page, const text::ColumnContent& own,
                        const SectionContext& ctx, const BoundingBox& body, const BoundingBox& column) {
    if (own.zone_y_offset > 0.0) return 0.0;
    const double paper_h = body.y + body.height + body.y;
    const double paper_w = body.width + 2 * body.x;
    double floor = 0.0;
    for (const auto& col : page.columns) {
        if (col.zone_y_offset > 0.0) continue;
        for (const auto& item : col.items) {
            // Pictures and drawing objects; where the rows of a table set
            // so stand the pages say.
            const auto* c = item.get_if<text::PageItem::Shape>() ? floor_object(ctx, item) : nullptr;
            if (!c || c->vert_rel_to == model::VertRelTo::Para) continue;
            const bool from_page = c->horz_rel_to == model::HorzRelTo::Page || c->horz_rel_to == model::HorzRelTo::Paper;
            // One set from its column stands in the column of its paragraph.
            if (!from_page && &col != &own) continue;
            const double w = engine.px(static_cast<double>(c->width)), h = engine.px(static_cast<double>(c->height));
            double hs = column.x, hl = column.width;
            if (c->horz_rel_to == model::HorzRelTo::Page) { hs = body.x; hl = body.width; }
            else if (c->horz_rel_to == model::HorzRelTo::Paper) { hs = 0; hl = paper_w; }
            const double left = place_in_span(hs, hl, w, engine.px(c->horizontal_offset), horz_align_code(c->horz_align));
            if (!(left < column.x + column.width && left + w > column.x)) continue;
            const bool paper = c->vert_rel_to == model::VertRelTo::Paper;
            const double top = place_in_span(paper ? 0.0 : body.y, paper ? paper_h : body.height, h,
                                             engine.px(c->vertical_offset), vert_align_code(c->vert_align));
            const double bottom = top + h + engine.px(c->margins[3]);
            // Over the column's top: no line fits above it.
            if (top - engine.px(c->margins[2]) > column.y + 0.5 || bottom <= column.y) continue;
            floor = std::max(floor, bottom - column.y);
        }
    }
    return std::max(floor, reaching_top_floor(engine, page, own, ctx, body, column));
}

// Whether a control before `c` in the paragraph is a table outside the text line.
bool earlier_block_table(const model::HwpParagraph& p, size_t c) {
    for (size_t k = 0; k < c && k < p.controls.size(); ++k)
        if (const auto* t = p.controls[k].table(); t && !t->common.treat_as_char) return true;
    return false;
}

// A treat-as-char table that sits in its paragraph's text line.
bool fits_in_line(const model::HwpTable& t, const model::HwpParagraph& p) {
    const int32_t w = p.line_segs.empty() ? 0 : p.line_segs.front().segment_width;
    return t.common.treat_as_char && text::tables_fit_in_line(t, w, p.text, p.controls);
}

// The paragraph's text flows beside its Square-wrapped table in the stored layout.
bool table_has_side_text(const model::HwpTable& t, const model::HwpParagraph& p) {
    const auto& c = t.common;
    if (p.line_segs.empty() || c.treat_as_char || c.text_wrap != TextWrap::Square ||
        c.vert_rel_to != model::VertRelTo::Para || c.vert_align != model::VertAlign::Top ||
        c.horz_rel_to != model::HorzRelTo::Column || c.horizontal_offset <= 0)
        return false;
    const auto& first = p.line_segs.front();
    const auto& last = p.line_segs.back();
    if (!(double(c.width) < first.segment_width / 2.0)) return false;
    const int64_t span = int64_t(last.vertical_pos) + last.line_height - first.vertical_pos;
    if (c.vertical_offset == 0 || int64_t(c.vertical_offset) < span) return false;
    size_t tables = 0;
    for (const auto& ctrl : p.controls) tables += ctrl.kind() == ControlKind::Table;
    return tables == 1 && text_has_visible_non_space(p.text);
}


size_t first_line_with_drawn_char(const text::ComposedParagraph& cp) {
    for (size_t i = 0; i < cp.lines.size(); ++i)
        for (const auto& r : cp.lines[i].runs)
            if (text_has_drawn_char(r.text)) return i;
    return cp.lines.size();
}
size_t last_line_with_drawn_char(const text::ComposedParagraph& cp) {
    for (size_t i = cp.lines.size(); i-- > 0;)
        for (const auto& r : cp.lines[i].runs)
            if (text_has_drawn_char(r.text)) return i;
    return 0;
}

const char* item_kind_name(const text::PageItem& item) {
    switch (item.value.index()) {
        case 0: return "FullParagraph";
        case 1: return "PartialParagraph";
        case 2: return "Table";
        case 3: return "PartialTable";
        default: return "Shape";
    }
}

struct ColumnState {
    double cursor = 0.0;
    std::unordered_map<size_t, double> para_start;
    // Paragraphs whose first lines a partial item drew in this column.
    std::unordered_set<size_t> started_by_partial;
    // Paragraphs an earlier item of this column belongs to.
    std::unordered_set<size_t> seen_paras;
    std::map<size_t, double> floors;
    std::map<size_t, double> floor_tops;  // highest top of a paragraph's column-floor objects
    std::optional<int32_t> origin;
    std::optional<std::pair<double, double>> pending_negative;  // base y, line height
    bool host_text = false;
    // Paragraph layout does not move up by a negative line spacing; when the
    // last item ended a paragraph whose last line has one, this is how far
    // below the stored end of that paragraph the cursor stands (px).
    double unapplied_negative_spacing = 0.0;
    // Right after a top-and-bottom table (or its last piece): where the text
    // flow would stand without the table (px), its paragraph's lines and
    // spacing included.
    std::optional<double> flow_without_table;
    std::optional<double> below_table;  // the same, as the item being laid out found it
    // A full-width picture below the cursor (top, bottom): lines reaching into it go below it.
    std::optional<std::pair<double, double>> band;
    BoundingBox box;
    bool uneven = false;
    int32_t width_hwp = 0;
    // Treat-as-char tables side by side on one stored line: (paragraph, line)
    // -> the line's top, its height and each table's x.
    struct TableRow {
        double top = 0.0;
        double height = 0.0;
        std::map<size_t, double> x;
    };
    std::map<std::pair<size_t, size_t>, TableRow> table_rows;
    // text::outside_table_lines of paragraph table_lines_para.
    size_t table_lines_para = SIZE_MAX;
    std::vector<size_t> table_lines;
};

class ColumnLayout {
public:
    ColumnLayout(LayoutEngine& engine, RenderTree& tree, std::vector<PageLevelObject>& page_objects,
                 const text::PageContent& page, const SectionContext& ctx, const PageGeometry& geometry,
                 size_t column_index)
        : engine_(engine), tree_(tree), objects_(page_objects), page_(page), ctx_(ctx), geo_(geometry),
          column_index_(column_index) {}

    // Item i is the column's last in the flow when only treat-as-char
    // objects of its own paragraph follow it: they stand in its lines and
    // take no room below them.
    bool last_in_flow(const text::ColumnContent& col, size_t i) const {
        const size_t p = col.items[i].para_index();
        for (size_t j = i + 1; j < col.items.size(); ++j) {
            const auto* s = col.items[j].get_if<text::PageItem::Shape>();
            if (!s || s->para_index != p) return false;
            const auto* ctrl = control_of(ctx_, s->para_index, s->control_index);
            const auto* common = ctrl ? object_common(*ctrl) : nullptr;
            if (!common || !common->treat_as_char) return false;
        }
        return true;
    }

    // A table of a paragraph whose first line stands above the paragraph's
    // floating floor objects is set from that line: objects do not push one
    // another, so the table stays where its line puts it.
    bool table_above_own_floor(const text::PageItem& item, const ColumnState& st) const {
        if (!item.get_if<text::PageItem::Table>() && !item.get_if<text::PageItem::PartialTable>()) return false;
        const size_t p = item.para_index();
        const auto top = st.floor_tops.find(p);
        const auto* para = ctx_.paragraph(p);
        if (top == st.floor_tops.end() || !para || para->line_segs.empty()) return false;
        return st.cursor + engine_.px(para->line_segs.front().line_height) <= top->second;
    }

    RenderNode run(const text::ColumnContent& col, ColumnState& st) {
        RenderNode column = tree_.make_node(ColumnNode{col.column_index}, st.box);
        engine_.paragraph_borders.clear();
        const BoundingBox paper{0, 0, geo_.paper_width, geo_.paper_height};
        std::optional<size_t> prev_para;
        double tail = 0.0;  // blank room above the cursor, that may hang past the foot
        for (size_t i = 0; i < col.items.size(); ++i) {
            const text::PageItem& item = col.items[i];
            const size_t p = item.para_index();
            const bool last = last_in_flow(col, i);

            push_below_band(item, st);
            bool floored = false;
            if (auto it = st.floors.find(p);
                it != st.floors.end() && it->second > st.cursor && !table_above_own_floor(item, st)) {
                st.cursor = it->second;
                floored = true;
            }
            // A hidden blank paragraph took no room: the flow goes on from
            // where it stood, not from its stored end.
            if (!floored && i > 0 && prev_para && *prev_para != p && !st.host_text &&
                !engine_.pagination_paragraphs.count(*prev_para))
                sync(st, *prev_para);
            if (st.pending_negative) {
                const auto* para = ctx_.paragraph(p);
                const auto* ps = para ? para_style_of(ctx_.styles, para->para_shape_id) : nullptr;
                if (!(ps && ps->line_spacing_type == kSpacingFixed)) {
                    st.cursor = std::max(st.cursor, st.pending_negative->first + st.pending_negative->second);
                    st.pending_negative.reset();
                }
            }

            if (!inline_object_item(item)) st.unapplied_negative_spacing = 0.0;
            st.below_table = std::exchange(st.flow_without_table, std::nullopt);
            const double cursor_before = st.cursor;
            const size_t drawn_before = column.children.size();
            std::visit([&](const auto& v) { dispatch(v, column, st, last, paper); }, item.value);
            st.seen_paras.insert(p);
            after_item(item, st);

            // An item that leaves the cursor where it was (an object set
            // after the flow) keeps the blank room of the one before.
            if (st.cursor != cursor_before) tail = blank_tail(col, i, column, drawn_before, st.cursor);
            if (st.cursor - tail > st.box.y + st.box.height + 2.0) report_overflow(item, st);
            prev_para = p;
        }
        label_tables(col, column);
        place_deferred(col, column, st, paper);
        draw_paragraph_borders(engine_, tree_, column, ctx_.styles);
        return column;
    }

private:
    // Before an item: when its first line (or any other item) would reach
    // into the band of a full-width picture, it starts below the picture.
    void push_below_band(const text::PageItem& item, ColumnState& st) const {
        if (!st.band) return;
        const auto [top, bottom] = *st.band;
        if (st.cursor >= bottom) {
            st.band.reset();
            return;
        }
        if (inline_object_item(item) || item.get_if<text::PageItem::Shape>()) return;
        double h = 0.0;
        const auto* para = ctx_.paragraph(item.para_index());
        size_t line = 0;
        if (const auto* pp = item.get_if<text::PageItem::PartialParagraph>()) line = pp->start_line;
        const bool text_item = item.get_if<text::PageItem::FullParagraph>() || item.get_if<text::PageItem::PartialParagraph>();
        if (text_item && para && line < para->line_segs.size()) h = engine_.px(para->line_segs[line].line_height);
        if (!text_item || st.cursor + h > top) {
            st.cursor = bottom;
            st.band.reset();
        }
    }

    // A Shape item of a treat-as-char object, drawn in its paragraph's line.
    bool inline_object_item(const text::PageItem& item) const {
        const auto* s = item.get_if<text::PageItem::Shape>();
        if (!s) return false;
        const auto* ctrl = control_of(ctx_, s->para_index, s->control_index);
        const auto* common = ctrl ? object_common(*ctrl) : nullptr;
        return common && common->treat_as_char;
    }

    void sync(ColumnState& st, size_t prev) {
        const auto* pp = ctx_.paragraph(prev);
        if (!pp) return;
        for (const auto& c : pp->controls) {
            if (c.kind() != ControlKind::Shape) continue;
            const auto& common = c.shape()->common();
            if (!common.treat_as_char &&
                (common.text_wrap == TextWrap::BehindText || common.text_wrap == TextWrap::InFrontOfText))
                return;
        }
        // Its last line across the column, among the lines it ends with in
        // this column: those before a line that starts a column or page
        // again stand in an earlier one, their ends on another stack.
        const model::LineSeg* seg = nullptr;
        for (size_t k = pp->line_segs.size(); k-- > 0;) {
            const auto& s = pp->line_segs[k];
            if (s.segment_width > 0 && std::abs(int64_t(st.width_hwp) - s.segment_width) < 3000) {
                seg = &s;
                break;
            }
            if (k > 0 && s.vertical_pos < pp->line_segs[k - 1].vertical_pos) break;
        }
        if (!seg || (seg->vertical_pos == 0 && prev != 0)) return;
        // Where the previous paragraph ends in the stored layout, which does
        // apply a negative spacing of its last line.
        const double cursor = st.cursor - st.unapplied_negative_spacing;
        const int64_t b = int64_t(seg->vertical_pos) + seg->line_height + seg->line_spacing;
        int64_t o;
        if (st.origin) {
            o = *st.origin;
        } else {
            // The cursor already stands below the previous line's spacing
            // (paragraph and table items both add it), so it is not added
            // again; it stands below the paragraph's spacing after too, which
            // the stored end leaves out.
            const auto* ps = para_style_of(ctx_.styles, pp->para_shape_id);
            const double after = ps && ps->spacing_after > 0 ? ps->spacing_after : 0.0;
            int64_t offset = px_to_hwpunit_i32(cursor - after - st.box.y, engine_.dpi);
            if (b - offset >= 0) {
                o = b - offset;
                st.origin = base::saturating_cast<int32_t>(double(o));
            } else {
                o = b;
            }
        }
        const double y = engine_.px(double(b - o)) + st.box.y;
        if (st.box.y <= y && y <= st.box.y + st.box.height && y >= cursor - 1) st.cursor = y;
    }

    void after_item(const text::PageItem& item, ColumnState& st) {
        const size_t p = item.para_index();
        const auto* para = ctx_.paragraph(p);
        if (st.host_text && para && !para->line_segs.empty() && para->line_segs.front().line_spacing < 0) {
            const auto& s = para->line_segs.front();
            const auto* ps = para_style_of(ctx_.styles, para->para_shape_id);
            double base = st.cursor - std::max(engine_.px(double(s.line_height) + s.line_spacing), 0.0) -
                          (ps ? ps->spacing_after : 0.0);
            st.pending_negative = std::make_pair(base, engine_.px(s.line_height));
        }
        const size_t kind = item.value.index();
        if (kind == 2 || kind == 3) {
            st.origin.reset();
        } else if (kind <= 1) {
            if (st.host_text) st.origin.reset();
        } else {
            const auto* s = item.get_if<text::PageItem::Shape>();
            const auto* ctrl = control_of(ctx_, s->para_index, s->control_index);
            bool keep = false;
            // A table behind or in front of the text is drawn apart from the
            // flow and leaves the cursor where it was.
            if (const auto* t = ctrl ? ctrl->table() : nullptr; t && text::ir::over_text(t->common)) keep = true;
            if (ctrl && (ctrl->kind() == ControlKind::Picture || ctrl->kind() == ControlKind::Shape) && !st.host_text) {
                const auto* c = object_common(*ctrl);
                if (c->treat_as_char && c->height != 0 && para)
                    for (const auto& seg : para->line_segs)
                        if (seg.line_height >= 0 && uint32_t(seg.line_height) >= c->height) keep = true;
                // Lines drel composed leave the room of an object set top
                // and bottom at their paragraph's top on their stack below
                // the paragraph's lines, which are drawn below the object:
                // the lines after it keep following the stack as the column
                // started it.
                if (!c->treat_as_char && c->text_wrap == TextWrap::TopAndBottom &&
                    c->vert_rel_to == model::VertRelTo::Para && int32_t(c->vertical_offset) <= 0 && para &&
                    para->line_segs_reflowed)
                    keep = true;
            }
            if (!keep) st.origin.reset();
        }
    }

    // The blank room that may hang below the foot after item i: where a
    // paragraph ends and only objects of its own follow it in the column,
    // the room from the foot of its last line drawn (`drawn_from` on in the
    // column's children) down to the cursor: the spacing after the
    // paragraph, and that of its last line when an object follows.
    double blank_tail(const text::ColumnContent& col, size_t i, const RenderNode& column, size_t drawn_from,
                      double cursor) const {
        const text::PageItem& item = col.items[i];
        const size_t p = item.para_index();
        const auto* para = ctx_.paragraph(p);
        if (!para) return 0.0;
        if (const auto* pp = item.get_if<text::PageItem::PartialParagraph>()) {
            const auto* cp = ctx_.composed_of(p);
            const size_t lines = cp ? cp->lines.size() : para->line_segs.size();
            if (pp->end_line < lines) return 0.0;
        } else if (!item.get_if<text::PageItem::FullParagraph>()) {
            return 0.0;
        }
        for (size_t j = i + 1; j < col.items.size(); ++j) {
            const auto* s = col.items[j].get_if<text::PageItem::Shape>();
            if (!s || s->para_index != p) return 0.0;
        }
        double foot = -std::numeric_limits<double>::infinity();
        const std::function<void(const RenderNode&)> visit = [&](const RenderNode& n) {
            if (const auto* tl = n.as<TextLineNode>()) {
                if (!tl->in_object && tl->para_index && *tl->para_index == p)
                    foot = std::max(foot, n.bbox.y + tl->line_height);
                return;
            }
            for (const RenderNode& c : n.children) visit(c);
        };
        for (size_t k = drawn_from; k < column.children.size(); ++k) visit(column.children[k]);
        if (foot == -std::numeric_limits<double>::infinity()) {
            const auto* ps = para_style_of(ctx_.styles, para->para_shape_id);
            return last_in_flow(col, i) && ps && ps->spacing_after > 0 ? ps->spacing_after : 0.0;
        }
        return std::max(cursor - foot, 0.0);
    }

    void report_overflow(const text::PageItem& item, const ColumnState& st) {
        const double bottom = st.box.y + st.box.height;
        LayoutOverflow o{item_kind_name(item), column_index_, item.para_index(), st.cursor, bottom,
                         st.cursor - bottom, page_.page_index};
        base::warn(format_overflow_line(o));
        engine_.overflows.push_back(std::move(o));
    }

    // The objects anchored to paragraph p (starting at y `top`) that its lines
    // keep clear of: pictures, drawing objects and tables placed against the
    // paragraph with top-and-bottom wrap (no line beside them), and pictures
    // and drawing objects with Square wrap (lines not set beside them).
    std::vector<ParagraphLayoutOptions::KeepClear> keep_clear_of(const ColumnState& st, size_t p, double top) const {
        std::vector<ParagraphLayoutOptions::KeepClear> out;
        const auto* para = ctx_.paragraph(p);
        if (!para) return out;
        const BoundingBox paper{0, 0, geo_.paper_width, geo_.paper_height};
        const auto* ps = para_style_of(ctx_.styles, para->para_shape_id);
        const uint8_t alignment = ps ? ps->alignment : kAlignLeft;
        for (size_t k = 0; k < para->controls.size(); ++k) {
            const model::Control& c = para->controls[k];
            const bool table = c.kind() == ControlKind::Table;
            if (!table && c.kind() != ControlKind::Picture && c.kind() != ControlKind::Shape) continue;
            const auto* cm = object_common(c);
            if (!cm || cm->treat_as_char || cm->vert_rel_to != model::VertRelTo::Para ||
                cm->vert_align != model::VertAlign::Top)
                continue;
            const bool across = cm->text_wrap == TextWrap::TopAndBottom;
            if (!across && (table || cm->text_wrap != TextWrap::Square)) continue;
            // A table the paragraph's text follows (no offset) comes before
            // its lines as an item of its own. One set below the first lines
            // by its offset has the lines the stored layout set below its top
            // go below it; the lines above it stay.
            size_t from_line = 0;
            if (table) {
                if (int32_t(cm->vertical_offset) <= 0) continue;
                // Lines left where the paragraph stands when its tables went
                // on to a later column keep clear of none of them.
                if (std::binary_search(ctx_.lines_before_moved_tables.begin(), ctx_.lines_before_moved_tables.end(), p))
                    continue;
                const auto& segs = para->line_segs;
                if (!para->line_segs_reflowed && !segs.empty()) {
                    from_line = segs.size();
                    for (size_t j = 0; j < segs.size(); ++j)
                        if (int64_t(segs[j].vertical_pos) - segs.front().vertical_pos >= int64_t(cm->vertical_offset)) {
                            from_line = j;
                            break;
                        }
                }
            }
            auto [w, h] = object_size_px(engine_, *cm, st.box, geo_.body, paper);
            double mt = 0, mb = 0, ml = 0, mr = 0;
            if (const auto* t = c.table()) {
                if (const auto* mt_ = ctx_.measured_table(p, k)) h = std::max(h, mt_->total_height);
                mt = std::max(engine_.px(t->outer_margin[2]), 0.0);
                mb = std::max(engine_.px(t->outer_margin[3]), 0.0);
            } else {
                ml = engine_.px(cm->margins[0]);
                mr = engine_.px(cm->margins[1]);
                mt = engine_.px(cm->margins[2]);
                mb = engine_.px(cm->margins[3]);
                // A turned object standing out of its box keeps the lines
                // clear of all it draws.
                const text::ir::TurnedReach reach = text::ir::turned_reach(c);
                ml += engine_.px(reach.left);
                mr += engine_.px(reach.right);
                mt += engine_.px(reach.top);
                mb += engine_.px(reach.bottom);
            }
            if (!(h > 0)) continue;
            // A caption above or below a picture or drawing object stands
            // with it, and one beside it taller than it reaches below it:
            // the lines go clear of both.
            double caption_h = 0.0;
            if (!table) {
                const model::Caption* caption = c.picture() ? (c.picture()->caption ? &*c.picture()->caption : nullptr)
                                                : c.shape() ? c.shape()->caption()
                                                            : nullptr;
                if (caption && (caption->direction == model::CaptionDirection::Top ||
                                caption->direction == model::CaptionDirection::Bottom))
                    caption_h = shape::caption_height_px(engine_, *caption) + engine_.px(caption->gap);
                else if (caption)
                    caption_h = std::max(shape::caption_height_px(engine_, *caption) - h, 0.0);
            }
            const BoundingBox para_box{st.box.x, top, st.box.width, st.box.height - (top - st.box.y)};
            const auto [x, y] =
                compute_object_position(engine_, *cm, w, h, para_box, st.box, geo_.body, paper, top, alignment);
            BoundingBox r{x - ml, y - mt, w + ml + mr, h + caption_h + mt + mb};
            // An object set from the page or the paper into another column
            // of the page leaves this column's lines where they are.
            if (!(r.x < st.box.x + st.box.width && r.x + r.width > st.box.x)) continue;
            if (across) {
                r.x = st.box.x - st.box.width;
                r.width = 3 * st.box.width;
            }
            out.push_back({r, across, from_line});
        }
        return out;
    }

    BodyParagraphRequest body_request(const ColumnState& st, size_t p, const text::ComposedParagraph* cp,
                                      size_t start, size_t end, bool last) {
        BodyParagraphRequest r;
        r.paragraph = ctx_.paragraph(p);
        r.composed = cp;
        r.column = st.box;
        r.y = st.cursor;
        r.start_line = start;
        r.end_line = end;
        r.para_index = p;
        r.last_item = last;
        r.uneven = st.uneven && spans_columns(r.paragraph, start, end);
        r.column_width_hwpunit = st.width_hwp;
        return r;
    }

    // Whether lines [start, end) of a paragraph may hold lines the stored
    // layout set in another column: its positions go back up inside the
    // range (or it has no stored lines to tell). Only then are lines composed
    // for another width left out; a narrower line of one column is set
    // beside an object and stays. Lines drel composed itself were all set in
    // one width that fits every column of the zone: none belongs elsewhere.
    static bool spans_columns(const model::HwpParagraph* p, size_t start, size_t end) {
        if (p && p->line_segs_reflowed) return false;
        if (!p || p->line_segs.empty()) return true;
        end = std::min(end, p->line_segs.size());
        for (size_t k = start + 1; k < end; ++k)
            if (p->line_segs[k].vertical_pos < p->line_segs[k - 1].vertical_pos) return true;
        return false;
    }

    // A node and everything in it moved up to `y`, as tall as nothing.
    static void collapse_to(RenderNode& n, double y) {
        n.bbox.y = y;
        n.bbox.height = 0.0;
        for (RenderNode& c : n.children) collapse_to(c, y);
    }

    double lay_lines(RenderNode& column, const ColumnState& st, size_t p, const text::ComposedParagraph& cp,
                     size_t start, size_t end, double y) {
        ParagraphLayoutOptions opt;
        opt.section_index = ctx_.section_index;
        opt.para_index = p;
        opt.source = ctx_.paragraph(p);
        opt.filter_segment_width = st.uneven && spans_columns(opt.source, start, end);
        opt.expected_segment_width = st.width_hwp;
        opt.bin_data = ctx_.bin_data;
        opt.keep_spacing_at_top = true;
        opt.composed_beside_earlier_object =
            composed_beside_earlier_object(ctx_, p) || composed_beside_page_object(engine_, ctx_, p, st.box);
        std::optional<text::ComposedParagraph> own;
        return layout_paragraph(engine_, tree_, column, composed_for_page(engine_, opt.source, cp, own), ctx_.styles,
                                st.box, y, start, end, opt);
    }

    // After paragraph layout drew a paragraph's last line: a negative spacing
    // of that line was left out (the column's last item drops the spacing anyway).
    void note_unapplied_spacing(ColumnState& st, const model::HwpParagraph& para, bool last) const {
        st.unapplied_negative_spacing = 0.0;
        if (last || para.line_segs.empty()) return;
        const int32_t ls = para.line_segs.back().line_spacing;
        if (ls < 0) st.unapplied_negative_spacing = engine_.px(-double(ls));
    }

    // The y a paragraph's first line is laid from, its spacing before still
    // to come. Right below a top-and-bottom table the line stands at the
    // table's bottom: the spacing before lies in the room the table took,
    // unless it reaches further down from where the text stood without it.
    double first_line_from(const ColumnState& st, const text::ResolvedParaStyle* ps) const {
        if (!st.below_table || !ps || ps->spacing_before <= 0) return st.cursor;
        return std::min(st.cursor, std::max(st.cursor - ps->spacing_before, *st.below_table));
    }

    // Where the flow stands below paragraph p without its top-and-bottom
    // table: from the paragraph's top `top`, its spacing before, the stored
    // lines of the layout it begins in and its spacing after.
    double flow_end_without_table(const model::HwpParagraph& para, const text::ResolvedParaStyle* ps, double top) const {
        double h = ps ? std::max(ps->spacing_before, 0.0) + std::max(ps->spacing_after, 0.0) : 0.0;
        const auto& segs = para.line_segs;
        for (size_t k = 0; k < segs.size(); ++k) {
            if (k > 0 && segs[k].vertical_pos < segs[k - 1].vertical_pos) break;
            h += engine_.px(double(segs[k].line_height) + std::max(segs[k].line_spacing, 0));
        }
        return top + h;
    }

    static bool block_table(const model::HwpTable& t) {
        return !t.common.treat_as_char && t.common.text_wrap == TextWrap::TopAndBottom && !text::ir::over_text(t.common);
    }

    void advance_for(const model::HwpParagraph& para) {
        const auto* ps = para_style_of(ctx_.styles, para.para_shape_id);
        if (!ps) return;
        uint16_t id = numbering_id_for(*ps, ctx_.outline_numbering_id);
        if (id != 0)
            advance_numbering(engine_.numbering, id, ps->level, paragraph_numbering_restart(para),
                              paragraph_numbering_start(para));
    }

    // A paragraph drel composed after one it set beside a square object of
    // its own, laid out in this column: it stands at its composed place below
    // that paragraph's top, beside the object (above the cursor the object
    // left) or, the first one after them, no higher than the object's foot.
    // Pagination counts the same.
    void follow_composed_host(size_t p, ColumnState& st) const {
        const auto after = text::ir::composed_after_square_object(ctx_.paragraphs, p);
        if (!after) return;
        const auto start = st.para_start.find(after->host);
        const auto* host = ctx_.paragraph(after->host);
        const auto* para = ctx_.paragraph(p);
        if (start == st.para_start.end() || !host || !para ||
            !text::ir::composed_run_beside_square_object(
                ctx_.paragraphs, after->host,
                [&](const model::HwpParagraph& q) { return composed_beside_table(q, st.box.width); }))
            return;
        const auto* hs = para_style_of(ctx_.styles, host->para_shape_id);
        const auto* ps = para_style_of(ctx_.styles, para->para_shape_id);
        const double place =
            start->second + (hs ? std::max(hs->spacing_before, 0.0) : 0.0) + composed_lines_lead(st, after->host) +
            engine_.px(double(int64_t(para->line_segs.front().vertical_pos) - host->line_segs.front().vertical_pos)) -
            (ps ? std::max(ps->spacing_before, 0.0) : 0.0) - composed_lines_lead(st, p);
        st.cursor = after->beside ? place : std::max(st.cursor, place);
    }

    // How far below its paragraph's top (its spacing before left out) drel
    // composed the first line of paragraph p: below the bands of the objects
    // the paragraph sets top and bottom above that line (each band the ones
    // above sent it into too). A line holding nothing but the objects stays
    // under them. Pagination counts the same.
    double composed_lines_lead(const ColumnState& st, size_t p) const {
        const auto* para = ctx_.paragraph(p);
        if (!para || !para->line_segs_reflowed || para->line_segs.empty() || text::line_is_block_objects(*para))
            return 0.0;
        std::vector<std::pair<double, double>> bands;
        for (const auto& [r, across, from_line] : keep_clear_of(st, p, st.box.y))
            if (across && from_line == 0) bands.emplace_back(r.y - st.box.y, r.y + r.height - st.box.y);
        std::ranges::sort(bands);
        const double first = engine_.px(para->line_segs.front().line_height);
        double lead = 0.0;
        for (const auto& [top, bottom] : bands)
            if (top <= 0.0 || (lead > 0.0 && lead < bottom && lead + first > top)) lead = std::max(lead, bottom);
        return lead;
    }

    // A paragraph set beside a square object of the paragraph before it (or
    // of the one the paragraphs between flow beside) whose lines are stored
    // that pagination placed as any other, its lines running on past the
    // column's foot: it starts at its stored place below that paragraph's
    // top, beside the object, as pagination counts it. Its own lines may be
    // stored or composed here (an edited paragraph set beside the object).
    void follow_stored_host(size_t p, ColumnState& st) const {
        const auto* para = ctx_.paragraph(p);
        if (!para || para->line_segs.empty() || p == 0) return;
        size_t q = p - 1;
        const auto wraps_beside = [&](size_t k, size_t host) {
            return std::any_of(ctx_.wrap_around.begin(), ctx_.wrap_around.end(), [&](const text::WrapAroundPara& w) {
                return w.para_index == k && w.anchor_para_index == host;
            });
        };
        // The paragraph the ones between flow beside.
        for (const auto& w : ctx_.wrap_around)
            if (w.para_index == q) q = w.anchor_para_index;
        for (size_t k = q + 1; k < p; ++k)
            if (!wraps_beside(k, q)) return;
        const auto start = st.para_start.find(q);
        const auto* host = ctx_.paragraph(q);
        if (start == st.para_start.end() || !host || host->line_segs.empty() ||
            (para->line_segs_reflowed && host->line_segs_reflowed) ||
            host->line_segs.front().vertical_pos > para->line_segs.front().vertical_pos)
            return;
        const model::LineSeg& a = host->line_segs.front();
        bool picture = false, square = false;
        for (const auto& c : host->controls)
            if (text::ir::square_placed(c)) {
                square = true;
                picture = picture || c.picture() || (c.shape() && text::ir::shape_is_picture(*c.shape()));
            }
        if (!square) return;
        const auto same = [&](const model::LineSeg& s) {
            return s.column_start == a.column_start && s.segment_width == a.segment_width;
        };
        if (!same(para->line_segs.front()) &&
            !(picture && std::any_of(para->line_segs.begin(), para->line_segs.end(), same)))
            return;
        // The stored places are those of the first lines, each below its
        // paragraph's spacing before.
        const auto* hs = para_style_of(ctx_.styles, host->para_shape_id);
        const auto* ps = para_style_of(ctx_.styles, para->para_shape_id);
        st.cursor = start->second + (hs ? std::max(hs->spacing_before, 0.0) : 0.0) +
                    engine_.px(double(int64_t(para->line_segs.front().vertical_pos) - a.vertical_pos)) -
                    (ps ? std::max(ps->spacing_before, 0.0) : 0.0);
    }

    void dispatch(const text::PageItem::FullParagraph& it, RenderNode& column, ColumnState& st, bool last,
                  const BoundingBox&) {
        const size_t p = it.para_index;
        const auto* para = ctx_.paragraph(p);
        if (!para) return;
        follow_composed_host(p, st);
        follow_stored_host(p, st);
        const auto* cp = ctx_.composed_of(p);
        const auto* ps = para_style_of(ctx_.styles, para->para_shape_id);
        const double start_y = st.cursor;
        if (engine_.pagination_paragraphs.count(p)) {
            // A blank paragraph hidden at the column foot takes no room:
            // its lines stand at the cursor as tall as nothing, never
            // below the foot or over the notes under it.
            if (cp) {
                st.para_start[p] = st.cursor;
                const size_t before = column.children.size();
                lay_lines(column, st, p, *cp, 0, cp->lines.size(), st.cursor);
                for (size_t k = before; k < column.children.size(); ++k) collapse_to(column.children[k], st.cursor);
            }
            return;
        }
        const model::HwpTable* host = nullptr;
        bool inline_fit = false, has_equation = false, has_inline_object = false, square_table = false;
        for (const auto& c : para->controls) {
            if (const auto* t = c.table()) {
                bool fits = fits_in_line(*t, *para);
                // A table behind or in front of the text takes no room in the
                // flow: its paragraph's lines are laid as any other's.
                if (!host && !fits && !text::ir::over_text(t->common)) host = t;
                if (fits) inline_fit = true;
                if (!t->common.treat_as_char && t->common.text_wrap == TextWrap::Square) square_table = true;
            } else if (c.kind() == ControlKind::Equation) {
                has_equation = true;
            } else if (const auto* common = object_common(c); common && common->treat_as_char) {
                has_inline_object = true;
            }
        }
        bool composed_marks_drawn = false;
        if (host) {
            advance_for(*para);
            if (ps && ps->spacing_before > 0) st.cursor = start_y + ps->spacing_before;
            if (!square_table && cp && text_has_visible_non_space(para->text)) {
                st.para_start[p] = st.cursor;
                size_t first = first_line_with_drawn_char(*cp);
                st.cursor = lay_lines(column, st, p, *cp, first, cp->lines.size(), st.cursor);
                note_unapplied_spacing(st, *para, last);
                composed_marks_drawn = !cp->footnote_markers.empty();
            }
        } else if (inline_fit && !has_equation && !has_inline_object && cp && cp->lines.size() == 1) {
            st.para_start[p] = start_y;
            InlineTableLineRequest req;
            req.para_index = p;
            req.column = st.box;
            req.cursor = st.cursor;
            req.last_item = last;
            req.outline_numbering_id = ctx_.outline_numbering_id;
            st.cursor = layout_inline_table_line(engine_, tree_, column, ctx_, req);
            composed_marks_drawn = !cp->footnote_markers.empty();
        } else {
            std::optional<text::ComposedParagraph> with_head =
                build_paragraph_head_text(engine_.numbering, cp, *para, ctx_.styles, ctx_.outline_numbering_id);
            const text::ComposedParagraph* use = with_head ? &*with_head : cp;
            st.para_start[p] = start_y;
            const size_t lines = use ? use->lines.size() : para->line_segs.size();
            BodyParagraphRequest req = body_request(st, p, use, 0, lines, last);
            req.y = first_line_from(st, ps);
            if (!st.seen_paras.count(p)) req.keep_clear = keep_clear_of(st, p, start_y);
            st.cursor = layout_body_paragraph(engine_, tree_, column, ctx_, req);
            note_unapplied_spacing(st, *para, last);
            composed_marks_drawn = use && !use->footnote_markers.empty();
        }
        // Treat-as-char drawing objects keep the paragraph at least as tall as they are.
        double tallest = 0.0;
        bool has_inline_shape = false;
        for (const auto& c : para->controls)
            if (const auto* s = c.shape(); s && s->common().treat_as_char) {
                has_inline_shape = true;
                tallest = std::max(tallest, engine_.px(static_cast<double>(s->common().height)));
            }
        if (has_inline_shape) {
            double h = tallest;
            for (size_t k = 0; k < para->line_segs.size(); ++k) {
                const auto& s = para->line_segs[k];
                bool drop_spacing = last && k + 1 == para->line_segs.size();
                h = std::max(h, engine_.px(double(s.line_height) + (drop_spacing ? 0 : std::max(s.line_spacing, 0))));
            }
            auto it2 = st.para_start.find(p);
            double top = it2 != st.para_start.end() ? it2->second : st.cursor;
            if (h > 0 && top + h > st.cursor) {
                st.cursor = top + h + (ps ? ps->spacing_after : 0.0);
                // A height taken from the line segments leaves out a negative
                // spacing just as paragraph layout does.
                if (h > tallest) note_unapplied_spacing(st, *para, last);
                else st.unapplied_negative_spacing = 0.0;
            }
        }
        if (!composed_marks_drawn) {
            std::vector<RenderNode> none;
            add_note_markers(tree_, none, *para);
            for (auto& n : none) column.children.push_back(std::move(n));
        }
        st.host_text = false;
    }

    void dispatch(const text::PageItem::PartialParagraph& it, RenderNode& column, ColumnState& st, bool last,
                  const BoundingBox&) {
        const size_t p = it.para_index;
        const auto* para = ctx_.paragraph(p);
        if (!para) return;
        const auto* cp = ctx_.composed_of(p);
        if (st.host_text && cp) {
            bool has_blocking_inline_table = false;
            for (const auto& c : para->controls)
                if (const auto* t = c.table(); t && t->common.treat_as_char && !fits_in_line(*t, *para))
                    has_blocking_inline_table = true;
            if (has_blocking_inline_table) {
                bool visible = false;
                for (size_t k = it.start_line; k < std::min(it.end_line, cp->lines.size()) && !visible; ++k)
                    for (const auto& r : cp->lines[k].runs)
                        if (text_has_visible_non_space(r.text)) visible = true;
                if (!visible) return;  // skipped; the host-text flag stays set
            }
        }
        std::optional<text::ComposedParagraph> with_head;
        if (it.start_line == 0) {
            follow_composed_host(p, st);
            follow_stored_host(p, st);
        }
        if (it.start_line == 0) {
            // The paragraph begins here: objects anchored to it (a table set
            // below its first lines with a vertical offset) measure from this y.
            st.para_start[p] = st.cursor;
            st.started_by_partial.insert(p);
            with_head = build_paragraph_head_text(engine_.numbering, cp, *para, ctx_.styles, ctx_.outline_numbering_id);
        }
        const text::ComposedParagraph* use = with_head ? &*with_head : cp;
        BodyParagraphRequest req = body_request(st, p, use, it.start_line, it.end_line, last);
        if (it.start_line == 0) req.y = first_line_from(st, para_style_of(ctx_.styles, para->para_shape_id));
        if (it.start_line == 0 && !st.seen_paras.count(p)) req.keep_clear = keep_clear_of(st, p, st.cursor);
        st.cursor = layout_body_paragraph(engine_, tree_, column, ctx_, req);
        if (use && it.end_line >= use->lines.size()) note_unapplied_spacing(st, *para, last);
        st.host_text = false;
    }

    void dispatch(const text::PageItem::Table& it, RenderNode& column, ColumnState& st, bool last,
                  const BoundingBox& paper) {
        const size_t p = it.para_index, c = it.control_index;
        const auto* para = ctx_.paragraph(p);
        if (!para) return;
        const auto* cp = ctx_.composed_of(p);
        const auto* ps = para_style_of(ctx_.styles, para->para_shape_id);
        const auto* table = table_at(*para, c);
        // A paragraph drel composed after one set beside a square object
        // that starts with its table here stands at its composed place, as
        // one starting with its lines does: below the object's foot.
        if (!st.para_start.count(p) && !st.seen_paras.count(p)) follow_composed_host(p, st);
        const double y0 = st.cursor;
        const bool at_top = std::abs(y0 - st.box.y) < 1.0;

        auto rec = st.para_start.find(p);
        // A table set in the line below lines of its paragraph laid out
        // before it: the paragraph's place goes on from the table's line.
        const bool below_lines =
            rec != st.para_start.end() && table && table->common.treat_as_char && y0 > rec->second + 1.0;
        if (rec == st.para_start.end()) rec = st.para_start.emplace(p, y0).first;
        else if (below_lines) rec->second = y0;
        const double P = rec->second;

        double y1 = y0;
        if (table && table->common.treat_as_char) {
            // Kept at the top of a page or column too, as for a text line;
            // only the paragraph's first item in the column stands below it
            // (a table after its own paragraph's lines or tables does not).
            if (!st.seen_paras.count(p) && ps && ps->spacing_before > 0) y1 += ps->spacing_before;
            y1 += shape::in_line_table_room(engine_, *table).top;
        } else if (!at_top && ps && ps->spacing_before > 0) {
            y1 += ps->spacing_before;
        }

        bool partial_elsewhere = false;
        for (const auto& col : page_.columns)
            for (const auto& other : col.items)
                if (const auto* pp = other.get_if<text::PageItem::PartialParagraph>(); pp && pp->para_index == p)
                    partial_elsewhere = true;
        if (std::binary_search(ctx_.lines_before_moved_tables.begin(), ctx_.lines_before_moved_tables.end(), p))
            partial_elsewhere = true;
        // Lines drel composed beside a square table are laid out at their
        // places beside and below it; the stored layout's text beside one
        // comes with the paragraphs flowing around it.
        const bool square_table =
            table && !table->common.treat_as_char && table->common.text_wrap == TextWrap::Square;
        // So are the lines beside it that pagination let run on past the
        // column (stored ones too, as composed ones are).
        const auto& past = ctx_.lines_past_square_tables;
        const auto past_at = std::lower_bound(past.begin(), past.end(), std::pair<size_t, size_t>{p, 0});
        const std::optional<size_t> past_end =
            past_at != past.end() && past_at->first == p ? std::optional<size_t>(past_at->second) : std::nullopt;
        const bool composed_beside =
            square_table && !partial_elsewhere && (composed_beside_table(*para, st.box.width) || past_end);
        const bool skip_host_text = (table && table->common.treat_as_char) || partial_elsewhere ||
                                    (square_table && !composed_beside);
        double host_end = y1;
        if (!skip_host_text && cp && text_has_drawn_char(para->text)) {
            st.para_start[p] = y1;
            size_t to = last_line_with_drawn_char(*cp) + 1;
            // Lines that run on past the table's column are laid out there.
            if (composed_beside && past_end) to = std::min(to, *past_end);
            host_end = lay_lines(column, st, p, *cp, first_line_with_drawn_char(*cp), to, y1);
        }

        if (!table) {
            finish_plain_table(st, *para, ps, y1, it);
            return;
        }
        const auto& cm = table->common;
        const uint8_t alignment = ps ? ps->alignment : kAlignLeft;
        const double L = ps ? (ps->indent > 0 ? ps->margin_left + ps->indent : ps->margin_left) : 0.0;
        const double R = ps ? ps->margin_right : 0.0;
        TableRequest req;
        req.para_index = p;
        req.control_index = c;
        req.area = st.box;
        req.y = y1;
        req.measured = ctx_.measured_table(p, c);
        req.alignment = alignment;
        req.left_indent = L;
        req.right_margin = R;
        req.para_start_y = P;
        // A table that went on to this column without its paragraph's lines
        // stands in the flow here, its offset from the paragraph left with
        // the paragraph.
        if (partial_elsewhere && !st.para_start.count(p) && !cm.treat_as_char && cm.vertical_offset > 0 &&
            std::binary_search(ctx_.lines_before_moved_tables.begin(), ctx_.lines_before_moved_tables.end(), p))
            req.para_start_y = y1 - engine_.px(double(cm.vertical_offset));
        req.inline_table = cm.treat_as_char;
        // A paragraph-anchored table set below the paragraph's first lines by
        // its offset stands at paragraph start + offset even where that lies
        // in the spacing under the last of those lines; it is only kept from
        // overlapping the lines' text.
        if (!cm.treat_as_char && cm.text_wrap == TextWrap::TopAndBottom && cm.vert_rel_to == model::VertRelTo::Para &&
            cm.vert_align == model::VertAlign::Top && cm.vertical_offset > 0 && st.started_by_partial.count(p) &&
            !para->line_segs.empty()) {
            const auto& segs = para->line_segs;
            const double top = P + engine_.px(double(cm.vertical_offset));
            double text_bottom = P;
            for (const auto& seg : segs)
                if (seg.vertical_pos >= segs.front().vertical_pos &&
                    double(seg.vertical_pos) - segs.front().vertical_pos < double(cm.vertical_offset))
                    text_bottom = std::max(text_bottom, P + engine_.px(double(seg.vertical_pos) -
                                                                        segs.front().vertical_pos + seg.line_height));
            if (top >= text_bottom && top < req.y) req.y = top;
        }

        const bool paper_top_bottom =
            !cm.treat_as_char && cm.text_wrap == TextWrap::TopAndBottom && cm.vert_rel_to == model::VertRelTo::Paper;
        if (paper_top_bottom) {
            double h = req.measured ? req.measured->total_height : engine_.px(static_cast<double>(cm.height));
            double top = place_in_span(0, geo_.paper_height, h, engine_.px(cm.vertical_offset), vert_align_code(cm.vert_align));
            if (top < geo_.body.y) {
                RenderNode temp = tree_.make_node(ColumnNode{0}, geo_.body);
                req.area = geo_.body;
                layout_table(engine_, tree_, temp, *table, ctx_, req);
                for (auto& n : temp.children)
                    objects_.push_back(PageLevelObject{std::move(n), uint8_t(cm.text_wrap == TextWrap::BehindText ? 0 : 1), cm.z_order});
                st.cursor = y1;
                st.host_text = false;
                return;
            }
        }
        if (!cm.treat_as_char && cm.text_wrap == TextWrap::Square && cm.horz_rel_to == model::HorzRelTo::Para) {
            double free = std::max(std::max(st.box.width - L - R, 0.0) - engine_.px(static_cast<double>(cm.width)), 0.0);
            double share = (alignment == 3) ? free / 2 : (alignment == 2) ? free : 0.0;
            req.explicit_x = st.box.x + L + share;
        } else if (cm.treat_as_char) {
            if (auto pos = find_inline_control_position(tree_, ctx_.section_index, p, c, CellPath{})) {
                req.explicit_x = pos->x;
                req.y = pos->y;
            }
        }
        const StoredTableRow row = cm.treat_as_char && !req.explicit_x ? stored_table_row(st, *para, p, c, y1)
                                                                       : StoredTableRow{};
        if (row.row) {
            req.explicit_x = row.x;
            req.y = row.y;
        }
        double yt = layout_table(engine_, tree_, column, *table, ctx_, req);
        (void)paper;
        if (row.row) {
            // The tables before the line's last stand beside it; the cursor
            // moves on below the line with the last one.
            if (!row.last) {
                st.host_text = true;
                return;
            }
            yt = std::max(yt, row.row->top + row.row->height);
        }

        const bool side = table_has_side_text(*table, *para);
        // The paragraphs flowing beside the table, every line at its stored
        // place, those running on below its foot too: the flow goes on below
        // the lowest of them.
        // The stored text beside it (left out above) comes with them, also
        // when none flows beside it.
        const bool text_beside = square_table && !composed_beside && !partial_elsewhere && cp &&
                                 text_has_drawn_char(para->text);
        double wrapped_end = 0.0;
        if (!cm.treat_as_char && cm.text_wrap == TextWrap::Square &&
            (!ctx_.wrap_around.empty() || side || text_beside))
            wrapped_end = lay_wrapped(column, st, p, y1, yt, 0.0, true, last);
        if (side) {
            double h = 0.0;
            if (cp)
                for (const auto& line : cp->lines) h += engine_.px(double(line.line_height) + std::max(line.line_spacing, 0));
            st.cursor = P + h + (ps && ps->spacing_after > 0 ? ps->spacing_after : 0.0);
            if (has_wrapped_paragraphs(p)) st.cursor = std::max(st.cursor, wrapped_end);
            st.host_text = false;
            return;
        }

        if (cm.treat_as_char) {
            const model::HwpTable* next = nullptr;
            for (size_t k = c + 1; k < para->controls.size(); ++k)
                if (const auto* t = para->controls[k].table()) { next = t; break; }
            const auto& segs = para->line_segs;
            // The line segment the table stands on (its slot in the text), not
            // the segment with the control's index: other controls (section and
            // column definitions) come before tables in the control list.
            const size_t line = text::control_segment_index(*para, c);
            if (next && next->common.treat_as_char) {
                double gap = 0.0;
                if (line + 1 < segs.size()) {
                    const auto& a = segs[line];
                    const auto& b = segs[line + 1];
                    gap = b.vertical_pos < a.vertical_pos ? engine_.px(std::max(a.line_spacing, 0))
                                                          : engine_.px(double(b.vertical_pos) - (double(a.vertical_pos) + a.line_height));
                }
                st.cursor = yt + gap;
            } else {
                double cur = yt;
                if (line < segs.size()) {
                    const auto& s = segs[line];
                    // The column's last item takes no spacing below it, as a
                    // paragraph's last line does not.
                    if (s.line_spacing > 0 && !last) cur = yt + engine_.px(s.line_spacing);
                    else if (s.line_spacing < 0) cur = y1 + std::max(engine_.px(double(s.line_spacing) + s.line_height), 0.0);
                }
                if (ps && ps->spacing_after > 0) cur += ps->spacing_after;
                cur += shape::in_line_table_room(engine_, *table).bottom;
                // The stored line of the table holds the table as the document
                // measured it; when our rows come out a little shorter, the text
                // below still starts under that line (a short way only: two line
                // spacings and 1000 HWPUNIT at most).
                if (line < segs.size() && segs[line].line_spacing >= 0 &&
                    segs.front().vertical_pos <= segs[line].vertical_pos) {
                    const auto& s = segs[line];
                    // Counted from the stored position of the line the
                    // paragraph's place stands at: its first line's, or the
                    // table's own when lines before it were laid out above.
                    const int32_t base = below_lines ? s.vertical_pos : segs.front().vertical_pos;
                    const double stored_end = P + engine_.px(double(s.vertical_pos) - base + s.line_height);
                    const double drawn_end = yt + shape::in_line_table_room(engine_, *table).bottom;
                    const double short_by = stored_end - drawn_end;
                    if (short_by > 0 && short_by <= engine_.px(2.0 * std::max(s.line_spacing, 0) + 1000.0))
                        cur += short_by;
                }
                st.cursor = cur;
            }
            st.host_text = true;
            return;
        }
        if (paper_top_bottom && engine_.px(cm.vertical_offset) < geo_.body.y) {
            st.cursor = yt;
        } else if (!cm.treat_as_char && cm.text_wrap == TextWrap::TopAndBottom &&
                   cm.vert_rel_to == model::VertRelTo::Para && st.started_by_partial.count(p) && yt < y0) {
            // The paragraph's lines came before the table item, those below
            // the table's top already set below it: the flow goes on below them.
            st.cursor = y0;
        } else {
            st.cursor = yt;
            if (ps && ps->spacing_after > 0) st.cursor += ps->spacing_after;
            if (block_table(*table) && !paper_top_bottom) st.flow_without_table = flow_end_without_table(*para, ps, P);
            // A paragraph-anchored table already stands between its outer
            // margins; the host line's spacing does not come on top.
            const bool own_margins =
                (cm.text_wrap == TextWrap::TopAndBottom && cm.vert_rel_to == model::VertRelTo::Para &&
                 cm.vert_align == model::VertAlign::Top) ||
                (cm.text_wrap == TextWrap::Square &&
                 (cm.vert_rel_to == model::VertRelTo::Paper || cm.vert_rel_to == model::VertRelTo::Page));
            // A square one set from its paragraph keeps its outer margin
            // below it instead, as pagination counts it.
            const bool square_from_para = cm.text_wrap == TextWrap::Square &&
                                          cm.vert_rel_to == model::VertRelTo::Para &&
                                          !text::is_table_below_text(*table, *para);
            if (square_from_para) {
                st.cursor += engine_.px(std::max<int16_t>(table->outer_margin[3], 0));
            } else if (!own_margins && !last && !para->line_segs.empty() &&
                       !text::is_table_only_paragraph(*table, *para)) {
                const auto& ls = para->line_segs.back();
                st.cursor += ls.line_spacing > 0 ? engine_.px(ls.line_spacing) : engine_.px(ls.line_height);
            }
        }
        if (composed_beside) st.cursor = std::max(st.cursor, host_end);
        if (has_wrapped_paragraphs(p) || text_beside) st.cursor = std::max(st.cursor, wrapped_end);
        lay_inline_tables(column, st, *para, p, c, P, cp);
    }

    // Whether drel composed the paragraph's lines beside a square table of
    // its own: some of them set in a piece narrower than the column.
    bool composed_beside_table(const model::HwpParagraph& para, double column_width) const {
        if (!para.line_segs_reflowed) return false;
        const auto* ps = para_style_of(ctx_.styles, para.para_shape_id);
        const double wtext = column_width - (ps ? ps->margin_left + ps->margin_right : 0.0);
        return std::any_of(para.line_segs.begin(), para.line_segs.end(), [&](const model::LineSeg& s) {
            return s.segment_width > 0 && (s.column_start > 0 || engine_.px(s.segment_width) < wtext - 1.0);
        });
    }

    // Text beside a Square-wrapped object of paragraph p, in the area its first segment leaves.
    double lay_wrapped(RenderNode& column, const ColumnState& st, size_t p, double top, double end, double extra,
                       bool lines_below = false, bool last_item = false) {
        const auto* para = ctx_.paragraph(p);
        WrappedTextRequest r;
        r.column_top = st.box.y;
        r.column_height = st.box.height;
        r.host_para_index = p;
        r.object_top = top;
        r.object_end = end;
        r.side_x = st.box.x;
        r.column = st.box;
        if (para && !para->line_segs.empty()) {
            r.side_x += engine_.px(para->line_segs.front().column_start);
            r.side_width = engine_.px(para->line_segs.front().segment_width);
        }
        r.extra_offset = extra;
        r.lines_below = lines_below;
        r.last_item = last_item;
        return layout_wrapped_text(engine_, tree_, column, ctx_, r);
    }

    bool has_wrapped_paragraphs(size_t p) const {
        for (const auto& w : ctx_.wrap_around)
            if (w.anchor_para_index == p) return true;
        return false;
    }

    static bool has_table_node(const RenderNode& node, size_t p, size_t c) {
        for (const auto& child : node.children)
            if (const auto* t = child.as<TableNode>(); t && t->source.para_index == p && t->source.control_index == c)
                return true;
        return false;
    }

    // The caption of a treat-as-char picture: below it, beside it in the
    // room its line keeps for it, or above it with the picture moved down; a
    // bottom caption with content pushes the cursor below itself.
    void place_inline_picture_caption(const model::Picture& pic, size_t p, size_t c, uint8_t alignment,
                                      RenderNode& column, ColumnState& st, const BoundingBox& paper) {
        const model::Caption& cap = *pic.caption;
        double hc = 0.0;
        bool has_content = false;
        for (const auto& para : cap.paragraphs) {
            const text::ComposedParagraph composed = text::compose_paragraph(para);
            const auto& lines = composed.lines;
            if (lines.empty()) hc += engine_.px(400);
            for (size_t i = 0; i < lines.size(); ++i) {
                hc += engine_.px(lines[i].line_height);
                if (i + 1 < lines.size()) hc += engine_.px(lines[i].line_spacing);
            }
            if (!para.controls.empty()) has_content = true;
            size_t pos = 0;
            while (!has_content && pos < para.text.size()) {
                const char32_t ch = base::decode_utf8(para.text, pos);
                if (ch > 31 && ch != 0xFFFC) has_content = true;
            }
        }
        const auto [pw, ph] = object_size_px(engine_, pic.common, st.box, geo_.body, paper);
        const auto* host = ctx_.paragraph(p);
        const auto rec = st.para_start.find(p);
        const double y0 = rec != st.para_start.end() ? rec->second : st.cursor;
        const double gap = engine_.px(cap.gap);
        CellPath path;
        path.entries = std::vector<CellPathEntry>{CellPathEntry{c, 0, 0, 0}};
        path.root_para_index = p;
        if (cap.direction == model::CaptionDirection::Left || cap.direction == model::CaptionDirection::Right) {
            // Beside the picture, in the room its line keeps for the caption
            // on that side, at the caption's own width: from the picture's
            // top by the caption's alignment, or up from its foot where the
            // caption is the taller.
            const std::optional<BoundingBox> img = find_image_node(column.children, p, c);
            if (!img) return;
            const double cw = engine_.px(double(cap.width));
            const double x = cap.direction == model::CaptionDirection::Left ? img->x - gap - cw : img->x + img->width + gap;
            const double free = img->height - hc;
            double cy = img->y;
            if (free < 0.0) cy = std::max(img->y + free, y0);
            else if (cap.vertical_align == model::VertAlign::Center) cy += free / 2;
            else if (cap.vertical_align == model::VertAlign::Bottom) cy += free;
            shape::layout_paragraph_list(engine_, tree_, column, cap.paragraphs, ctx_.styles, x, cw, cy, path,
                                         ctx_.section_index);
            return;
        }
        const double free = std::max(st.box.width - pw, 0.0);
        double x = st.box.x;
        if (alignment == kAlignRight) x += free;
        else if (alignment == kAlignCenter || alignment == kAlignDistribute) x += free / 2;
        const double baseline = (host && !host->line_segs.empty()) ? engine_.px(host->line_segs.front().baseline_distance) : 0.0;
        const double extent = std::max(ph, baseline);
        double cy = y0 + extent + gap;
        if (cap.direction == model::CaptionDirection::Top) {
            offset_image_node(column.children, p, c, gap + hc);
            cy = y0;
        }
        shape::layout_paragraph_list(engine_, tree_, column, cap.paragraphs, ctx_.styles, x, pw, cy, path,
                                     ctx_.section_index);
        if (cap.direction == model::CaptionDirection::Bottom && has_content) {
            const double below = y0 + extent + gap + hc;
            st.cursor = std::isnan(st.cursor) ? below : std::max(below, st.cursor);
        }
    }

    // The box of the Image node of (p, c), searched as offset_image_node does.
    static std::optional<BoundingBox> find_image_node(const std::vector<RenderNode>& nodes, size_t p, size_t c) {
        for (const auto& n : nodes) {
            if (const auto* img = n.as<ImageNode>();
                img && img->source.para_index == p && img->source.control_index == c)
                return n.bbox;
            if (auto b = find_image_node(n.children, p, c)) return b;
        }
        return std::nullopt;
    }

    // Moves the Image node of (p, c) down by dy: in each child list the first
    // match ends the search of that list; other children are searched first.
    static void offset_image_node(std::vector<RenderNode>& nodes, size_t p, size_t c, double dy) {
        for (auto& n : nodes) {
            if (const auto* img = n.as<ImageNode>();
                img && img->source.para_index == p && img->source.control_index == c) {
                n.bbox.y += dy;
                return;
            }
            offset_image_node(n.children, p, c, dy);
        }
    }

    // With control codes shown, a treat-as-char table of a Table item whose
    // host lines showed no label gets its "[표]" at its top-left corner.
    void label_tables(const text::ColumnContent& col, RenderNode& column) {
        if (!engine_.show_control_codes) return;
        for (const auto& item : col.items)
            if (const auto* t = item.get_if<text::PageItem::Table>()) {
                const auto* table = table_at_item(t->para_index, t->control_index);
                if (!table || !table->common.treat_as_char) continue;
                for (const auto& n : column.children)
                    if (const auto* tn = n.as<TableNode>();
                        tn && tn->source.para_index == t->para_index && tn->source.control_index == t->control_index) {
                        label_table(column, t->para_index, t->control_index, n.bbox.x, n.bbox.y);
                        break;
                    }
            }
    }

    const model::HwpTable* table_at_item(size_t p, size_t c) const {
        const auto* para = ctx_.paragraph(p);
        return para ? table_at(*para, c) : nullptr;
    }

    void label_table(RenderNode& column, size_t p, size_t c, double x, double y) {
        const auto* para = ctx_.paragraph(p);
        if (!para || c >= para->controls.size()) return;
        const std::string label = control_code_label(para->controls[c]);
        if (label.empty()) return;
        const uint64_t pos = engine_.paragraph_units.get(para)->control_position(c);
        bool shown = false;
        walk_render_nodes(column, [&](const RenderNode& n, int) {
            if (const auto* r = n.as<TextRunNode>(); r && r->marker.kind == TextRunMarker::Kind::ControlCode &&
                                                      r->para_index == p && !r->cell_path.entries &&
                                                      r->marker.char_position == pos)
                shown = true;
        });
        if (shown) return;
        TextRunNode run;
        run.style = text::resolve_text_style(ctx_.styles, para->char_shapes.empty() ? 0 : para->char_shapes.front().char_shape_id, 0);
        run.style.font_size = (run.style.font_size > 0 ? run.style.font_size : 12.0) * 0.55;
        run.style.text_color = 255;
        run.section_index = ctx_.section_index;
        run.para_index = p;
        run.text = label;
        run.baseline = run.style.font_size;
        run.para_shape_id = para->para_shape_id;
        run.marker = TextRunMarker{TextRunMarker::Kind::ControlCode, pos};
        const double w = text::measure_text_width(run.text, run.style);
        const double h = run.style.font_size * 1.2;
        column.children.push_back(tree_.make_node(std::move(run), BoundingBox{x, y, w, h}));
    }

    void finish_plain_table(ColumnState& st, const model::HwpParagraph& para, const text::ResolvedParaStyle* ps,
                            double y1, const text::PageItem::Table& it) {
        st.cursor = y1;
        if (ps && ps->spacing_after > 0) st.cursor += ps->spacing_after;
        if (!para.line_segs.empty()) {
            const auto& ls = para.line_segs.back();
            st.cursor += ls.line_spacing > 0 ? engine_.px(ls.line_spacing) : engine_.px(ls.line_height);
        }
        (void)it;
        st.host_text = false;
    }

    // Where treat-as-char table c stands when it shares its stored line with
    // others: the row of tables is aligned as a whole like the paragraph's
    // text, the tables stand one after another with their outer margins and
    // rest on the line's bottom. The first table of the line fixes its top
    // (`y`, below the table's own top margin). `x` and `y` give the corner of
    // the table's room in the line; the table stands inside its margins there.
    struct StoredTableRow {
        const ColumnState::TableRow* row = nullptr;
        double x = 0.0;
        double y = 0.0;
        bool last = false;
    };
    StoredTableRow stored_table_row(ColumnState& st, const model::HwpParagraph& para, size_t p, size_t c, double y) {
        if (st.table_lines_para != p) {
            st.table_lines = text::outside_table_lines(para);
            st.table_lines_para = p;
        }
        const auto& lines = st.table_lines;
        if (c >= lines.size() || lines[c] == text::kNoLine) return {};
        std::vector<size_t> members;
        for (size_t k = 0; k < lines.size(); ++k)
            if (lines[k] == lines[c]) members.push_back(k);
        if (members.size() < 2) return {};
        auto width_of = [&](const model::HwpTable& t) {
            const int32_t w = t.common.width > 0 ? int32_t(t.common.width) : text::table_width_for_line(t);
            return engine_.px(double(w) + std::max<int16_t>(t.outer_margin[0], 0) + std::max<int16_t>(t.outer_margin[1], 0));
        };
        auto height_of = [&](size_t k, const model::HwpTable& t) {
            const auto* m = ctx_.measured_table(p, k);
            return m ? m->total_height : engine_.px(double(t.common.height));
        };
        const auto key = std::make_pair(p, lines[c]);
        auto it = st.table_rows.find(key);
        if (it == st.table_rows.end()) {
            const auto* ps = para_style_of(ctx_.styles, para.para_shape_id);
            const double L = ps ? (ps->indent > 0 ? ps->margin_left + ps->indent : ps->margin_left) : 0.0;
            const double R = ps ? ps->margin_right : 0.0;
            double total = 0.0;
            ColumnState::TableRow row;
            const auto* first = para.controls[c].table();
            row.top = y - (first ? engine_.px(std::max<int16_t>(first->outer_margin[2], 0)) : 0.0);
            for (size_t k : members) {
                const auto* t = para.controls[k].table();
                row.x[k] = total;  // the table stands inside its margins from there
                total += width_of(*t);
                row.height = std::max(row.height, height_of(k, *t) + engine_.px(std::max<int16_t>(t->outer_margin[2], 0)));
            }
            const double free = std::max(st.box.width - L - R - total, 0.0);
            const uint8_t a = ps ? ps->alignment : kAlignLeft;
            const double x0 = st.box.x + L + (a == kAlignCenter || a == kAlignDistribute ? free / 2 : a == kAlignRight ? free : 0.0);
            for (auto& [_, x] : row.x) x += x0;
            it = st.table_rows.emplace(key, std::move(row)).first;
        }
        const auto* t = para.controls[c].table();
        StoredTableRow out;
        out.row = &it->second;
        out.x = it->second.x.count(c) ? it->second.x.at(c) : st.box.x;
        out.y = it->second.top + it->second.height - height_of(c, *t) - shape::in_line_table_room(engine_, *t).top;
        out.last = c == members.back();
        return out;
    }

    void lay_inline_tables(RenderNode& column, ColumnState& st, const model::HwpParagraph& para, size_t p, size_t c,
                           double P, const text::ComposedParagraph* cp) {
        const auto* ps = para_style_of(ctx_.styles, para.para_shape_id);
        for (size_t k = 0; k < para.controls.size(); ++k) {
            if (k == c) continue;
            const auto* t = para.controls[k].table();
            if (!t || !fits_in_line(*t, para)) continue;
            // A table that the host's text line already placed is not drawn twice.
            if (auto pos = find_inline_control_position(tree_, ctx_.section_index, p, k, CellPath{});
                pos && has_table_node(column, p, k)) {
                const auto* m = ctx_.measured_table(p, k);
                st.cursor = std::max(st.cursor, pos->y + shape::in_line_table_room(engine_, *t).top +
                                                    (m ? m->total_height : engine_.px(double(t->common.height))));
                continue;
            }
            TableRequest req;
            req.para_index = p;
            req.control_index = k;
            req.area = st.box;
            req.y = P;
            req.measured = ctx_.measured_table(p, k);
            req.alignment = (cp && ps) ? ps->alignment : kAlignLeft;
            req.inline_table = true;
            req.para_start_y = P;
            if (auto pos = find_inline_control_position(tree_, ctx_.section_index, p, k, CellPath{})) {
                req.explicit_x = pos->x;
                req.y = pos->y;
            }
            st.cursor = std::max(st.cursor, layout_table(engine_, tree_, column, *t, ctx_, req));
        }
        st.host_text = false;
    }

    void dispatch(const text::PageItem::PartialTable& it, RenderNode& column, ColumnState& st, bool last,
                  const BoundingBox&) {
        const size_t p = it.para_index, c = it.control_index;
        const auto* para = ctx_.paragraph(p);
        if (!para) return;
        const auto* table = table_at(*para, c);
        const auto* cp = ctx_.composed_of(p);
        const auto* ps = para_style_of(ctx_.styles, para->para_shape_id);
        if (!it.is_continuation && !st.para_start.count(p) && !st.seen_paras.count(p)) follow_composed_host(p, st);
        const double y0 = st.cursor;
        // Lines that pagination set apart from the table's pieces are laid
        // out by their own items.
        const bool lines_apart =
            std::binary_search(ctx_.lines_before_moved_tables.begin(), ctx_.lines_before_moved_tables.end(), p);
        if (!(table && table->common.treat_as_char) && !lines_apart && cp && text_has_drawn_char(para->text)) {
            size_t from = first_line_with_drawn_char(*cp), to = last_line_with_drawn_char(*cp) + 1;
            // Text set beside a Square table goes with the piece the stored
            // layout set it beside: its stored positions start again on each
            // page or column the table reaches (the first piece takes the
            // lines before the first such place, the last piece those after
            // the last, a piece between them the second group).
            if (table && table->common.text_wrap == TextWrap::Square && cp->lines.size() == para->line_segs.size()) {
                std::vector<size_t> starts{0};
                for (size_t k = 1; k < para->line_segs.size(); ++k)
                    if (para->line_segs[k].vertical_pos < para->line_segs[k - 1].vertical_pos) starts.push_back(k);
                starts.push_back(para->line_segs.size());
                const size_t groups = starts.size() - 1;
                size_t g = 0;
                if (it.is_continuation) g = it.end_row >= table->rows && it.split_end_content_limit <= 0 ? groups - 1
                                                                                                      : std::min<size_t>(1, groups - 1);
                if (it.is_continuation && g == 0) from = to;  // no stored place beside this piece
                from = std::max(from, starts[g]);
                to = std::min(to, starts[g + 1]);
            } else if (it.is_continuation) {
                from = to;
            }
            if (!it.is_continuation) st.para_start[p] = st.cursor;
            if (from < to) lay_lines(column, st, p, *cp, from, to, st.cursor);
        }
        if (!table) return;
        double y = st.cursor;
        const auto& cm = table->common;
        // The first piece of a table set between the lines at its
        // paragraph's top stands below the paragraph's spacing before, as
        // the whole table does (none at the top of a column).
        if (!it.is_continuation && !cm.treat_as_char && cm.text_wrap == TextWrap::TopAndBottom &&
            cm.vert_rel_to == model::VertRelTo::Para && cm.vertical_offset == 0 && std::abs(y - st.box.y) >= 1.0 &&
            ps && ps->spacing_before > 0 && !earlier_block_table(*para, c))
            y += ps->spacing_before;
        // The offset counts from the paragraph's start, unless an earlier table
        // of the paragraph stands there: pagination cut the piece to the room
        // below that table.
        if (!cm.treat_as_char && cm.text_wrap == TextWrap::TopAndBottom && cm.vert_rel_to == model::VertRelTo::Para &&
            cm.vertical_offset != 0 && !earlier_block_table(*para, c))
            if (auto rec = st.para_start.find(p); rec != st.para_start.end()) y = rec->second;
        const double L = ps ? (ps->indent > 0 ? ps->margin_left + ps->indent : ps->margin_left) : 0.0;
        st.cursor = layout_partial_table(engine_, tree_, column, *table, ctx_, p, c, st.box.x, st.box.width, y,
                                         it.start_row, it.end_row, it.is_continuation, it.split_start_content_offset,
                                         it.split_end_content_limit, L, ctx_.measured_table(p, c), it.header_left_out, it.merged,
                                         it.clipped_line_cols);
        if (ps && ps->spacing_after > 0) st.cursor += ps->spacing_after;
        if (cm.treat_as_char) st.cursor += shape::in_line_table_room(engine_, *table).bottom;
        // A piece that goes on from an earlier page or column has none of its
        // paragraph's lines above it here.
        if (block_table(*table))
            st.flow_without_table = it.is_continuation ? y0 : flow_end_without_table(*para, ps, y0);
        if (!cm.treat_as_char && cm.text_wrap == TextWrap::Square &&
            (!ctx_.wrap_around.empty() || table_has_side_text(*table, *para))) {
            const auto* m = ctx_.measured_table(p, c);
            // How far into the table this piece starts: the rows above it and
            // what earlier pieces showed of its first row.
            double extra = 0.0;
            if (m && it.start_row > 0 && it.start_row < m->row_offsets.size() && !m->row_offsets.empty())
                extra = m->row_offsets[it.start_row] - m->row_offsets[0];
            if (it.is_continuation) extra += std::max(it.split_start_content_offset, 0.0);
            // Lines composed here that flow on past the table's foot (or stand
            // clear of a table set in a margin) are drawn as pagination placed
            // them.
            lay_wrapped(column, st, p, y0, st.cursor, extra, para->line_segs_reflowed, last);
        }
    }

    // Below a picture placed against its paragraph: the lines of the
    // paragraph that went below a top-and-bottom picture stay above the
    // cursor, and so do the lines drel composed beside or below a square one
    // and the stored lines narrowed beside one that run on below its foot
    // (pagination counts the lower of the two).
    double cursor_after_picture(const model::CommonObjAttr& cm, size_t p, double yp, const ColumnState& st) const {
        const auto* para = ctx_.paragraph(p);
        const bool composed = para && para->line_segs_reflowed && cm.text_wrap == TextWrap::Square;
        const bool narrowed = para && cm.text_wrap == TextWrap::Square &&
                              std::any_of(para->line_segs.begin(), para->line_segs.end(), [&](const model::LineSeg& s) {
                                  return s.segment_width > 0 && engine_.px(s.segment_width) < st.box.width - 1.0;
                              });
        if ((cm.text_wrap == TextWrap::TopAndBottom || composed || narrowed) &&
            cm.vert_rel_to == model::VertRelTo::Para &&
            st.para_start.count(p))
            return std::max(yp, st.cursor);
        return yp;
    }

    // A drawing object set top and bottom from the top of a paragraph that
    // holds nothing else: the paragraph's one line stays under the object,
    // and the flow goes on below the object's band (its outer margin below,
    // a caption, a turned object's reach), as below a picture.
    void cursor_below_own_line_object(const model::Control& ctrl, size_t p, ColumnState& st) const {
        const auto* para = ctx_.paragraph(p);
        const auto* cm = ctrl.shape() ? object_common(ctrl) : nullptr;
        if (!para || !cm || cm->treat_as_char || cm->text_wrap != TextWrap::TopAndBottom ||
            cm->vert_rel_to != model::VertRelTo::Para || !text::line_is_block_objects(*para))
            return;
        const auto start = st.para_start.find(p);
        if (start == st.para_start.end()) return;
        for (const auto& [r, across, from_line] : keep_clear_of(st, p, start->second))
            if (across) st.cursor = std::max(st.cursor, r.y + r.height);
    }

    // Moves the column's nodes from `from` on to the page's objects behind the
    // text, so that they go under every line of the page, the ones laid out
    // before them as well.
    void send_behind(RenderNode& column, size_t from, int32_t z_order) {
        if (from >= column.children.size()) return;
        for (size_t k = from; k < column.children.size(); ++k)
            objects_.push_back(PageLevelObject{std::move(column.children[k]), 0, z_order});
        column.children.erase(column.children.begin() + static_cast<std::ptrdiff_t>(from), column.children.end());
    }

    void dispatch(const text::PageItem::Shape& it, RenderNode& column, ColumnState& st, bool last,
                  const BoundingBox& paper) {
        const size_t p = it.para_index, c = it.control_index;
        st.para_start.try_emplace(p, st.cursor);
        const auto* ctrl = control_of(ctx_, p, c);
        if (!ctrl) return;
        const auto* pic = ctrl->picture();
        if (!pic) {
            cursor_below_own_line_object(*ctrl, p, st);
            return;
        }
        const auto& cm = pic->common;
        const auto* para = ctx_.paragraph(p);
        const auto* ps = para ? para_style_of(ctx_.styles, para->para_shape_id) : nullptr;
        const uint8_t alignment = ps ? ps->alignment : kAlignLeft;
        if (cm.treat_as_char) {  // the picture itself is drawn by paragraph layout
            if (pic->caption) place_inline_picture_caption(*pic, p, c, alignment, column, st, paper);
            return;
        }
        const double anchor = st.para_start.count(p) ? st.para_start[p] : st.cursor;
        if (cm.vert_rel_to == model::VertRelTo::Para || cm.horz_rel_to == model::HorzRelTo::Column ||
            cm.horz_rel_to == model::HorzRelTo::Para) {
            BoundingBox para_box{st.box.x, anchor, st.box.width, st.box.height - (anchor - st.box.y)};
            const size_t before = column.children.size();
            double yp = layout_floating_picture(engine_, tree_, column, *pic, para_box, st.box, geo_.body, paper, ctx_,
                                                alignment, anchor, p, c);
            if (cm.text_wrap == TextWrap::BehindText) send_behind(column, before, cm.z_order);
            // A picture behind or in front of the text, or one set down from the
            // page, takes no room in the flow: drawn after its paragraph's lines,
            // it must not take the cursor back up over them.
            const bool takes_no_room = cm.text_wrap == TextWrap::BehindText ||
                                       cm.text_wrap == TextWrap::InFrontOfText ||
                                       cm.vert_rel_to != model::VertRelTo::Para;
            if (takes_no_room) yp = std::max(yp, st.cursor);
            if (cm.horz_rel_to == model::HorzRelTo::Column) {
                double w = object_size_px(engine_, cm, st.box, geo_.body, paper).first;
                double left = place_in_span(st.box.x, st.box.width, w, engine_.px(cm.horizontal_offset),
                                            horz_align_code(cm.horz_align));
                if (left < st.box.x + st.box.width) st.cursor = cursor_after_picture(cm, p, yp, st);
            } else if (cm.horz_rel_to == model::HorzRelTo::Page || cm.horz_rel_to == model::HorzRelTo::Paper) {
                // Set from the page or the paper into another column, it
                // leaves this column's flow where it is.
                const bool on_paper = cm.horz_rel_to == model::HorzRelTo::Paper;
                const double w = object_size_px(engine_, cm, st.box, geo_.body, paper).first;
                const double left = place_in_span(on_paper ? 0.0 : geo_.body.x,
                                                  on_paper ? geo_.paper_width : geo_.body.width, w,
                                                  engine_.px(cm.horizontal_offset), horz_align_code(cm.horz_align));
                if (!(w > 0.0) || (left < st.box.x + st.box.width && left + w > st.box.x))
                    st.cursor = cursor_after_picture(cm, p, yp, st);
            } else {
                st.cursor = cursor_after_picture(cm, p, yp, st);
            }
            // Paragraphs the stored layout set beside a Square-wrapped picture.
            if (cm.text_wrap == TextWrap::Square && has_wrapped_paragraphs(p))
                st.cursor =
                    std::max(st.cursor, lay_wrapped(column, st, p, anchor, std::max(yp, st.cursor), 0.0, true, last));
            return;
        }
        RenderNode temp = tree_.make_node(ColumnNode{0}, paper);
        layout_floating_picture(engine_, tree_, temp, *pic, paper, st.box, geo_.body, paper, ctx_, kAlignLeft, 0.0, p, c);
        for (auto& n : temp.children)
            objects_.push_back(PageLevelObject{std::move(n), uint8_t(cm.text_wrap == TextWrap::BehindText ? 0 : 1), cm.z_order});

        // A Square picture at the paper's top-left that the column's first line runs beside.
        if (cm.text_wrap != TextWrap::Square || pic->caption || cm.vert_rel_to != model::VertRelTo::Paper ||
            cm.horz_rel_to != model::HorzRelTo::Paper || cm.vert_align != model::VertAlign::Top ||
            cm.horz_align != model::HorzAlign::Left || !para || para->line_segs.empty())
            return;
        const double w = engine_.px(para->line_segs.front().segment_width);
        if (!(w > 0 && w < st.box.width + 1.0)) return;
        const auto [pw, ph] = object_size_px(engine_, cm, st.box, geo_.body, paper);
        const double left = engine_.px(double(cm.horizontal_offset) - cm.margins[0]);
        const double right = engine_.px(double(cm.horizontal_offset) + cm.margins[1]) + pw;
        const double bottom = engine_.px(double(cm.vertical_offset) + cm.margins[3]) + ph;
        if (!(st.box.x < right && st.box.y < bottom && st.box.x + st.box.width > left)) return;
        if (w >= st.box.width - 1.0) {
            // The paragraph's lines span the column. Beside a wide picture
            // nothing runs: text above its top stays there and the first line
            // that would reach into it goes below it (as the stored layout
            // does); beside a narrow one the stored lines just run on.
            if (pw >= kWidePicture * st.box.width)
                st.band = std::make_pair(engine_.px(double(cm.vertical_offset) - cm.margins[2]), bottom);
            return;
        }
        const double before = st.cursor;
        st.cursor = std::max(bottom, st.cursor);
        const double top = st.para_start.count(p) ? st.para_start[p] : before;
        lay_wrapped(column, st, p, top, st.cursor, 0.0, false, last);
    }

    struct Floating {
        size_t p, c;
        double anchor;
        int32_t z;
        uint8_t alignment;
    };

    void place_deferred(const text::ColumnContent& col, RenderNode& column, ColumnState& st, const BoundingBox& paper) {
        std::vector<Floating> recs;
        for (const auto& item : col.items) {
            const auto* s = item.get_if<text::PageItem::Shape>();
            if (!s) continue;
            const auto* ctrl = control_of(ctx_, s->para_index, s->control_index);
            int32_t z = 0;
            if (ctrl && (ctrl->kind() == ControlKind::Shape || ctrl->kind() == ControlKind::Table))
                z = object_common(*ctrl)->z_order;
            auto rec = st.para_start.find(s->para_index);
            const auto* para = ctx_.paragraph(s->para_index);
            const auto* ps = para ? para_style_of(ctx_.styles, para->para_shape_id) : nullptr;
            recs.push_back(Floating{s->para_index, s->control_index,
                                    rec != st.para_start.end() ? rec->second : st.box.y, z,
                                    ps ? ps->alignment : kAlignLeft});
        }
        std::stable_sort(recs.begin(), recs.end(), [](const Floating& a, const Floating& b) { return a.z < b.z; });

        TextBoxContinuations continuations = route_linked_boxes(recs);

        for (const auto& r : recs) {
            const auto* ctrl = control_of(ctx_, r.p, r.c);
            if (ctrl && ctrl->table()) {
                const auto& cm = ctrl->table()->common;
                RenderNode temp = tree_.make_node(ColumnNode{0}, paper);
                TableRequest req;
                req.para_index = r.p;
                req.control_index = r.c;
                req.area = st.box;
                req.y = r.anchor;
                req.alignment = r.alignment;
                req.para_start_y = r.anchor;
                layout_table(engine_, tree_, temp, *ctrl->table(), ctx_, req);
                for (auto& n : temp.children)
                    objects_.push_back(PageLevelObject{std::move(n), uint8_t(cm.text_wrap == TextWrap::BehindText ? 0 : 1), cm.z_order});
            } else if (ctrl && ctrl->shape()) {
                const auto& cm = ctrl->shape()->common();
                bool in_column = (cm.horz_rel_to == model::HorzRelTo::Column || cm.horz_rel_to == model::HorzRelTo::Para) &&
                                 cm.vert_rel_to == model::VertRelTo::Para;
                if (in_column) {
                    const size_t before = column.children.size();
                    layout_shape_control(engine_, tree_, column, ctx_.paragraphs, r.p, r.c, ctx_, st.box, geo_.body,
                                         paper, r.anchor, r.alignment, continuations);
                    if (!cm.treat_as_char && cm.text_wrap == TextWrap::BehindText) send_behind(column, before, cm.z_order);
                } else {
                    RenderNode temp = tree_.make_node(ColumnNode{0}, paper);
                    layout_shape_control(engine_, tree_, temp, ctx_.paragraphs, r.p, r.c, ctx_, st.box, geo_.body,
                                         paper, r.anchor, r.alignment, continuations);
                    for (auto& n : temp.children)
                        objects_.push_back(PageLevelObject{std::move(n), uint8_t(cm.text_wrap == TextWrap::BehindText ? 0 : 1), cm.z_order});
                }
            } else {
                layout_shape_control(engine_, tree_, column, ctx_.paragraphs, r.p, r.c, ctx_, st.box, geo_.body, paper,
                                     r.anchor, r.alignment, continuations);
            }
        }
    }

    // The text box of a rectangle, or null.
    const model::DrawText* rectangle_text_box(size_t p, size_t c) const {
        const auto* ctrl = control_of(ctx_, p, c);
        const auto* shape = ctrl ? ctrl->shape() : nullptr;
        if (!shape || shape->kind() != model::ShapeKind::Rectangle || !shape->drawing() || !shape->drawing()->text_box)
            return nullptr;
        return &*shape->drawing()->text_box;
    }

    // Chains whose boxes name one another by link id: the first box keeps
    // the whole text, and each place where the stored line positions go
    // back up starts the next box's part. Every box of a chain found in the
    // column shows its part (the last one the rest); boxes are marked in
    // `routed`.
    void route_chains_by_link(const std::vector<Floating>& recs, TextBoxContinuations& out,
                              std::set<std::pair<size_t, size_t>>& routed) {
        std::map<uint32_t, std::pair<size_t, size_t>> by_link;
        std::set<uint32_t> targets;
        for (const auto& r : recs)
            if (const model::DrawText* box = rectangle_text_box(r.p, r.c); box && box->link_id != 0) {
                by_link.try_emplace(box->link_id, r.p, r.c);
                if (box->next_link_id != 0 && box->next_link_id != box->link_id) targets.insert(box->next_link_id);
            }
        for (const auto& r : recs) {
            const model::DrawText* head = rectangle_text_box(r.p, r.c);
            if (!head || head->next_link_id == 0 || targets.contains(head->link_id) || routed.contains({r.p, r.c}))
                continue;
            std::vector<std::pair<size_t, size_t>> chain{{r.p, r.c}};
            std::set<uint32_t> seen{head->link_id};
            for (const model::DrawText* at = head; at->next_link_id != 0 && seen.insert(at->next_link_id).second;) {
                auto next = by_link.find(at->next_link_id);
                if (next == by_link.end() || routed.contains(next->second)) break;
                chain.push_back(next->second);
                at = rectangle_text_box(next->second.first, next->second.second);
            }
            if (chain.size() < 2) continue;
            // Split the first box's paragraphs where the line positions go back up.
            const auto& paras = head->paragraphs;
            std::vector<size_t> starts{0};
            int64_t bottom = 0;
            for (size_t k = 0; k < paras.size(); ++k) {
                const auto& segs = paras[k].line_segs;
                if (segs.empty()) continue;
                if (k > 0 && segs.front().vertical_pos < bottom && starts.size() < chain.size()) {
                    starts.push_back(k);
                    bottom = 0;
                }
                bottom = std::max<int64_t>(bottom, int64_t{segs.back().vertical_pos} + segs.back().line_height);
            }
            for (size_t i = 0; i < chain.size(); ++i) {
                routed.insert(chain[i]);
                const size_t from = i < starts.size() ? starts[i] : paras.size();
                const size_t to = i + 1 < starts.size() ? starts[i + 1] : paras.size();
                if (from < to)
                    out[chain[i]] = TextBoxPart{
                        std::vector<model::HwpParagraph>(paras.begin() + static_cast<std::ptrdiff_t>(from),
                                                         paras.begin() + static_cast<std::ptrdiff_t>(to)),
                        r.p, r.c, from};
                else if (i > 0)
                    out[chain[i]] = TextBoxPart{rectangle_text_box(chain[i].first, chain[i].second)->paragraphs,
                                                chain[i].first, chain[i].second, 0};
            }
        }
    }

    TextBoxContinuations route_linked_boxes(const std::vector<Floating>& recs) {
        TextBoxContinuations out;
        std::set<std::pair<size_t, size_t>> routed;
        route_chains_by_link(recs, out, routed);
        struct Candidate { size_t p, c; int32_t w; };
        struct Overflow { size_t p, c, from; std::vector<model::HwpParagraph> paras; int32_t w; };
        std::vector<Candidate> candidates;
        std::vector<Overflow> overflows;
        for (const auto& r : recs) {
            if (routed.contains({r.p, r.c})) continue;
            const model::DrawText* box = rectangle_text_box(r.p, r.c);
            if (!box) continue;
            const auto& paras = box->paragraphs;
            bool all_empty = std::all_of(paras.begin(), paras.end(), [](const auto& q) { return q.text.empty(); });
            if (all_empty) {
                int32_t w = (!paras.empty() && !paras[0].line_segs.empty()) ? paras[0].line_segs[0].segment_width : 0;
                candidates.push_back({r.p, r.c, w});
                continue;
            }
            if (paras.size() < 2) continue;
            const auto& first = paras[0];
            int64_t b = first.line_segs.empty() ? 0 : std::max<int64_t>(int64_t(first.line_segs.back().vertical_pos) + first.line_segs.back().line_height, 0);
            int32_t wf = first.line_segs.empty() ? 0 : first.line_segs[0].segment_width;
            for (size_t k = 1; k < paras.size(); ++k) {
                const auto& q = paras[k];
                if (q.line_segs.empty()) continue;
                if (q.line_segs[0].segment_width != wf && q.line_segs[0].vertical_pos < b) {
                    overflows.push_back({r.p, r.c, k, std::vector<model::HwpParagraph>(paras.begin() + k, paras.end()),
                                         q.line_segs[0].segment_width});
                    break;
                }
                b = std::max<int64_t>(b, int64_t(q.line_segs.back().vertical_pos) + q.line_segs.back().line_height);
            }
        }
        for (auto& o : overflows) {
            if (candidates.empty()) {
                // Nothing in this column receives the rest of the chain: say so instead of losing it quietly.
                base::warn(fmt::format(
                    "LAYOUT_OVERFLOW: page={}, col={}, para={}, type=TextBox, control={}, paragraphs={} not shown",
                    page_.page_index, column_index_, o.p, o.c, o.paras.size()));
                continue;
            }
            size_t best = 0;
            for (size_t k = 1; k < candidates.size(); ++k)
                if (std::abs(int64_t(candidates[k].w) - o.w) < std::abs(int64_t(candidates[best].w) - o.w)) best = k;
            out[{candidates[best].p, candidates[best].c}] = TextBoxPart{std::move(o.paras), o.p, o.c, o.from};
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
        }
        return out;
    }

    LayoutEngine& engine_;
    RenderTree& tree_;
    std::vector<PageLevelObject>& objects_;
    const text::PageContent& page_;
    const SectionContext& ctx_;
    const PageGeometry& geo_;
    size_t column_index_;
};

}  // namespace

PageGeometry page_geometry(const text::PageAreas& areas) {
    PageGeometry g;
    for (const auto& r : areas.columns) g.columns.push_back(to_box(r));
    g.paper_width = areas.page_width;
    g.paper_height = areas.page_height;
    g.body = to_box(areas.body_area);
    return g;
}

namespace {

// Where the stored layout began paragraph p, from the top of its page's body
// (HWPUNIT): its first line's position, less the room its own objects set
// top-and-bottom at its top took above that line. None without stored lines.
std::optional<int64_t> stored_paragraph_top(const model::HwpParagraph& p) {
    if (p.line_segs.empty() || p.line_segs_reflowed) return std::nullopt;
    const int64_t first = p.line_segs.front().vertical_pos;
    int64_t pushed = 0;
    for (const auto& ctrl : p.controls) {
        const auto* cm = object_common(ctrl);
        if (!cm || cm->treat_as_char || cm->text_wrap != TextWrap::TopAndBottom ||
            cm->vert_rel_to != model::VertRelTo::Para || cm->vert_align != model::VertAlign::Top)
            continue;
        int64_t top = int32_t(cm->vertical_offset), bottom = top + int64_t(cm->height);
        if (const auto* t = ctrl.table()) {
            top -= t->outer_margin[2];
            bottom += t->outer_margin[3];
        } else {
            top -= cm->margins[2];
            bottom += cm->margins[3];
        }
        if (top <= 0 && bottom <= first) pushed = std::max(pushed, bottom);
    }
    return std::max<int64_t>(first - pushed, 0);
}

}  // namespace

std::map<size_t, double> collect_page_floors(const LayoutEngine& engine, const text::PageContent& page,
                                             const SectionContext& ctx, const BoundingBox& body) {
    std::map<size_t, double> floors;
    const double paper_h = body.y + body.height + body.y;
    for (const auto& col : page.columns) {
        for (const auto& item : col.items) {
            const auto* c = floor_object(ctx, item, true);
            if (!c) continue;
            const double w = engine.px(static_cast<double>(c->width));
            if (w < 0.8 * body.width) continue;
            const double h = engine.px(static_cast<double>(c->height));
            const bool paper = c->vert_rel_to == model::VertRelTo::Paper;
            // An object placed against its paragraph stands that far below
            // the paragraph's top, which the stored layout gives.
            double start = paper ? 0.0 : body.y;
            if (c->vert_rel_to == model::VertRelTo::Para && col.zone_y_offset == 0.0)
                if (const auto* para = ctx.paragraph(item.para_index()))
                    if (const auto top = stored_paragraph_top(*para)) start = body.y + engine.px(double(*top));
            const double top = place_in_span(start, paper ? paper_h : body.height, h,
                                             engine.px(c->vertical_offset), vert_align_code(c->vert_align));
            if (top > body.y + body.height / 3) continue;
            set_floor(floors, item.para_index(), top + h + engine.px(c->margins[3]));
        }
    }
    return floors;
}

void draw_paragraph_borders(LayoutEngine& engine, RenderTree& tree, RenderNode& column,
                            const text::ResolvedStyleSet& styles) {
    std::vector<ParagraphBorderSegment> boxes;
    for (const auto& s : engine.paragraph_borders) {
        if (!boxes.empty() && boxes.back().border_fill_id == s.border_fill_id && s.y - boxes.back().bottom < 30.0) {
            boxes.back().bottom = s.bottom;
        } else {
            boxes.push_back(s);
        }
    }
    engine.paragraph_borders.clear();
    std::vector<RenderNode> nodes;
    for (const auto& b : boxes) {
        if (!(b.bottom - b.y > 0)) continue;
        RectangleNode rect;
        size_t index = b.border_fill_id == 0 ? 0 : b.border_fill_id - 1u;
        const text::ResolvedBorderFill* fill = index < styles.border_fills.size() ? &styles.border_fills[index] : nullptr;
        if (fill && fill->has_solid) rect.style.fill_color = fill->solid_color;
        nodes.push_back(tree.make_node(std::move(rect), BoundingBox{b.x, b.y, b.width, b.bottom - b.y}));
        // Each side is drawn with its own line; a side of no line (type
        // NONE) draws nothing, whatever the other sides have.
        const bool stroke = fill && std::any_of(fill->borders.begin(), fill->borders.end(), [](const model::BorderLine& l) {
                                return l.line_type != 0 && l.width != 0;
                            });
        if (!stroke) continue;
        const double x1 = b.x, x2 = b.x + b.width, y1 = b.y, y2 = b.bottom;
        auto add = [&](const model::BorderLine& line, double ax, double ay, double bx, double by) {
            for (auto& n : build_border_line_nodes(tree, line, ax, ay, bx, by)) nodes.push_back(std::move(n));
        };
        add(fill->borders[0], x1, y1, x1, y2);
        add(fill->borders[1], x2, y1, x2, y2);
        add(fill->borders[2], x1, y1, x2, y1);
        add(fill->borders[3], x1, y2, x2, y2);
    }
    column.children.insert(column.children.begin(), std::make_move_iterator(nodes.begin()),
                           std::make_move_iterator(nodes.end()));
}

double layout_column_items(LayoutEngine& engine, RenderTree& tree, RenderNode& body,
                         std::vector<PageLevelObject>& page_objects, const text::PageContent& page,
                         const SectionContext& ctx, const PageGeometry& geometry) {
    std::map<size_t, double> page_floors;
    if (geometry.columns.size() >= 2) page_floors = collect_page_floors(engine, page, ctx, geometry.body);
    // The objects set from the page that the paragraphs starting on it hold
    // are drawn on it: the lines drel composed anywhere on the page may run
    // beside them, in whichever column.
    engine.page_holds_page_set_object = false;
    for (const text::ColumnContent& col : page.columns)
        for (const text::PageItem& item : col.items) {
            const auto* part = item.get_if<text::PageItem::PartialParagraph>();
            if (part && part->start_line > 0) continue;
            if (const model::HwpParagraph* para = ctx.paragraph(item.para_index()); para && holds_page_set_object(*para))
                engine.page_holds_page_set_object = true;
        }
    double greatest_y = 0.0;
    double remembered_zone = -1.0;
    double imposed_top = 0.0;
    for (size_t ci = 0; ci < page.columns.size(); ++ci) {
        const text::ColumnContent& col = page.columns[ci];
        const PageGeometry zone = col.zone_areas ? page_geometry(*col.zone_areas) : geometry;
        if (std::abs(col.zone_y_offset - remembered_zone) > 0.1) {
            // A zone (or a row of parallel columns) starts below everything
            // above it, and no higher than pagination placed it.
            imposed_top = col.zone_y_offset > 0 ? std::max(greatest_y, geometry.body.y + col.zone_y_offset) : 0.0;
            remembered_zone = col.zone_y_offset;
        }
        ColumnState st;
        st.box = col.column_index < zone.columns.size() ? zone.columns[col.column_index] : zone.body;
        if (st.box.y < imposed_top) {
            st.box.height = std::max(st.box.y + st.box.height - imposed_top, 0.0);
            st.box.y = imposed_top;
        }
        st.floors = collect_column_floors(engine, col, ctx, geometry.body, st.box, st.floor_tops);
        for (const auto& [p, y] : page_floors) set_floor(st.floors, p, y);
        st.cursor = st.box.y;
        for (const auto& [p, y] : page_floors) st.cursor = std::max(st.cursor, y);
        st.cursor = std::max(st.cursor, st.box.y + column_top_floor(engine, page, col, ctx, geometry.body, st.box));
        // Objects of a later column reaching back over this one's top: the
        // pages started its lines below them.
        st.cursor = std::max(st.cursor, geometry.body.y + col.carried_floor);
        if (zone.columns.size() > 1) {
            double widest = 0.0, narrowest = std::numeric_limits<double>::infinity();
            for (const auto& r : zone.columns) {
                widest = std::max(widest, r.width);
                narrowest = std::min(narrowest, r.width);
            }
            st.uneven = px_to_hwpunit_i32(widest - narrowest, engine.dpi) > 1000;
        }
        st.width_hwp = px_to_hwpunit_i32(st.box.width, engine.dpi);
        engine.zone_columns = zone.columns.size();
        if (!col.items.empty()) {
            const auto& first = col.items.front();
            const auto* para = ctx.paragraph(first.para_index());
            if (para && !para->line_segs.empty()) {
                // The paragraph's spacing before stands above its first line
                // at the column top too; the stored positions count it.
                const auto* ps = para_style_of(ctx.styles, para->para_shape_id);
                const int32_t before =
                    ps && ps->spacing_before > 0 ? px_to_hwpunit_i32(ps->spacing_before, engine.dpi) : 0;
                if (const auto* pp = first.get_if<text::PageItem::PartialParagraph>()) {
                    if (pp->start_line < para->line_segs.size())
                        st.origin = para->line_segs[pp->start_line].vertical_pos - (pp->start_line == 0 ? before : 0);
                } else if (first.get_if<text::PageItem::FullParagraph>()) {
                    st.origin = para->line_segs.front().vertical_pos - before;
                } else if (const auto* t = first.get_if<text::PageItem::Table>()) {
                    const auto* ctrl = control_of(ctx, t->para_index, t->control_index);
                    const bool inline_table = ctrl && ctrl->table() && ctrl->table()->common.treat_as_char;
                    st.origin = para->line_segs.front().vertical_pos - (inline_table ? before : 0);
                } else if (const auto* s = first.get_if<text::PageItem::Shape>()) {
                    const auto* ctrl = control_of(ctx, s->para_index, s->control_index);
                    if (ctrl && (ctrl->kind() == ControlKind::Picture || ctrl->kind() == ControlKind::Shape) &&
                        object_common(*ctrl)->treat_as_char)
                        st.origin = para->line_segs.front().vertical_pos;
                }
            }
        }
        ColumnLayout layout(engine, tree, page_objects, page, ctx, geometry, ci);
        RenderNode column = layout.run(col, st);
        body.children.push_back(std::move(column));
        greatest_y = std::max(greatest_y, st.cursor);
    }
    engine.page_holds_page_set_object = false;
    return greatest_y;
}

}  // namespace drel::layout
