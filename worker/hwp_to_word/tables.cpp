// HWP tables as word tables: the column grid rebuilt from the cells'
// addresses and spans, rows of cells with column spans and vertical merges,
// and every cell's paragraphs converted again.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/utf.h"
#include "renderer/layout/table_layout.h"
#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

namespace {

constexpr uint32_t kNoCell = 0xFFFFFFFFu;

// The covering cell of every grid position: the first cell in list order
// whose column address is the column and whose rows include the row. Each
// position is filled once; per column, a skip list of filled rows keeps
// long spans from being walked again.
class CoveringIndex {
public:
    CoveringIndex(const model::HwpTable& t) : rows_(t.rows), cols_(t.cols) {
        const size_t slots = size_t{rows_} * cols_;
        grid_.assign(slots, kNoCell);
        next_.resize(size_t{rows_ + 1u} * cols_);
        for (size_t c = 0; c < cols_; ++c)
            for (uint32_t r = 0; r <= rows_; ++r) next_[c * (rows_ + 1u) + r] = r;
        for (size_t i = 0; i < t.cells.size(); ++i) {
            const model::HwpCell& cell = t.cells[i];
            if (cell.col >= cols_) continue;
            const uint32_t first = cell.row;
            const uint32_t end = std::min<uint32_t>(std::min<uint32_t>(uint32_t{cell.row} + cell.row_span, 65535), rows_);
            for (uint32_t r = find(cell.col, std::min<uint32_t>(first, rows_)); r < end; r = find(cell.col, r + 1)) {
                grid_[size_t{r} * cols_ + cell.col] = static_cast<uint32_t>(i);
                next_[size_t{cell.col} * (rows_ + 1u) + r] = r + 1;
            }
        }
    }

    uint32_t at(uint32_t r, uint32_t c) const { return grid_[size_t{r} * cols_ + c]; }

private:
    // The first unfilled row at or after r in column c (path halving).
    uint32_t find(size_t c, uint32_t r) {
        uint32_t* n = &next_[c * (rows_ + 1u)];
        while (n[r] != r) {
            n[r] = n[n[r]];
            r = n[r];
        }
        return r;
    }

    uint32_t rows_, cols_;
    std::vector<uint32_t> grid_;
    std::vector<uint32_t> next_;
};

doc::CellVAlign cell_valign(model::VertAlign v) {
    switch (v) {
        case model::VertAlign::Center: return doc::CellVAlign::Center;
        case model::VertAlign::Bottom: return doc::CellVAlign::Bottom;
        default: return doc::CellVAlign::Top;
    }
}

// Margins (left, right, top, bottom) as word margins (top, left, bottom, right).
doc::Quad margins_of(const model::Margins16& m) {
    return {static_cast<float>(m[2]) / 100.0f, static_cast<float>(m[0]) / 100.0f, static_cast<float>(m[3]) / 100.0f,
            static_cast<float>(m[1]) / 100.0f};
}

// The table's height as its rows give it: the stored height, or the sum of
// the rows' own heights when that is more (HWP keeps the stored height of a
// table whose rows grew with their text).
int64_t rows_height(const model::HwpTable& t) {
    std::vector<int64_t> rows(t.rows, 0);
    for (const model::HwpCell& c : t.cells)
        if (c.row_span == 1 && c.row < rows.size() && static_cast<int32_t>(c.height) > 0)
            rows[c.row] = std::max<int64_t>(rows[c.row], c.height);
    return std::max<int64_t>(std::accumulate(rows.begin(), rows.end(), int64_t{0}), t.common.height);
}

// Whether the stored lines of a cell of row r show HWP cutting the row: a
// line that stands above the one before it begins the cell's text again
// at the top of the next column or page.
bool hwp_cut_row(const model::HwpTable& t, uint32_t r) {
    for (const model::HwpCell& cell : t.cells) {
        if (cell.row != r || cell.row_span != 1) continue;
        std::optional<int32_t> last;
        for (const model::HwpParagraph& p : cell.paragraphs)
            for (const model::LineSeg& seg : p.line_segs) {
                if (last && seg.vertical_pos < *last) return true;
                last = seg.vertical_pos;
            }
    }
    return false;
}

// The room the rows' text takes in HWP (HWPUNIT): the padding of each
// single-row cell and the foot of its last laid-out line. The lines of a
// cell of vertical text run down its row and stand side by side across
// it: the row sets their length, and the cell asks only its padding.
std::vector<int64_t> text_row_heights(const model::HwpTable& t) {
    std::vector<int64_t> need(t.rows, 0);
    for (const model::HwpCell& cell : t.cells) {
        if (cell.row_span != 1 || cell.row >= t.rows) continue;
        const model::Margins16& pad = cell.has_margin ? cell.padding : t.padding;
        int64_t text = 0;
        for (const model::HwpParagraph& p : cell.paragraphs)
            if (!p.line_segs.empty() && cell.text_direction == 0)
                text = std::max(text, int64_t{p.line_segs.back().vertical_pos} + p.line_segs.back().line_height);
        need[cell.row] = std::max(need[cell.row], int64_t{pad[2]} + pad[3] + text);
    }
    return need;
}

// The heights of the rows HWP sets taller than the text they hold (HWPUNIT,
// 0 for the others, which grow with their text). A row is as tall as its
// tallest single-row cell, a cell's height counting its padding as a word
// row's does. A row that only cells spanning several rows define takes what
// such a cell's height leaves over the rows beside it, as drel lays it out
// (shared evenly where several rows of a span are left so). A cell of
// vertical text holds its row at least as tall as its longest line with its
// padding, as drel lays it out: a word processor grows such a row to the
// text's whole length unbroken, where HWP breaks the lines at the row's
// foot, so the row keeps the height it is set.
std::vector<uint32_t> set_row_heights(const model::HwpTable& t) {
    std::vector<double> height(t.rows, 0.0);
    std::vector<drel::shape::SpanConstraint> spans;
    for (const model::HwpCell& cell : t.cells) {
        const int32_t h = static_cast<int32_t>(cell.height);
        if (cell.row_span == 1 && cell.row < t.rows) {
            if (h > 0) height[cell.row] = std::max(height[cell.row], static_cast<double>(h));
            if (cell.text_direction != 0) {
                const model::Margins16& pad = cell.has_margin ? cell.padding : t.padding;
                int32_t longest = 0;
                for (const model::HwpParagraph& p : cell.paragraphs)
                    for (const model::LineSeg& s : p.line_segs) longest = std::max(longest, s.segment_width);
                const int64_t need = int64_t{pad[2]} + pad[3] + (longest > 0 ? longest : 400);
                height[cell.row] = std::max(height[cell.row], static_cast<double>(need));
            }
        } else if (cell.row_span >= 2 && uint32_t{cell.row} + cell.row_span <= t.rows && h > 0) {
            drel::shape::add_constraint(spans, cell.row, cell.row_span, static_cast<double>(h));
        }
    }
    drel::shape::resolve_constraints(spans, height);
    const std::vector<int64_t> need = text_row_heights(t);
    std::vector<uint32_t> out(t.rows, 0);
    for (uint32_t r = 0; r < t.rows; ++r)
        if (height[r] > static_cast<double>(need[r]))
            out[r] = static_cast<uint32_t>(std::min(std::round(height[r]), double{INT32_MAX}));
    return out;
}

// Word sets the text of every cell of a row below the largest top margin of
// the row's cells and above its largest bottom margin, where HWP keeps each
// cell's own. A row whose cells differ gets its smallest margin on every
// cell, and what a cell's own margin has more becomes spacing before its
// first paragraph (after its last), so each cell's text stands where its
// own margin puts it and the row is as tall as HWP makes it. A side is left
// as it is when a cell of the row begins above it, the bottom also when a
// cell goes on below it, or when a cell's text begins (ends) with a table.
void even_row_margins(doc::Table& out, const model::HwpTable& t, const std::vector<std::vector<uint32_t>>& sources) {
    const doc::Quad table_margins = out.props.cell_margins.value_or(doc::Quad{});
    for (size_t r = 0; r < out.rows.size() && r < sources.size(); ++r) {
        std::vector<doc::Cell>& cells = out.rows[r].cells;
        if (cells.size() < 2 || cells.size() != sources[r].size()) continue;
        for (const size_t side : {size_t{0}, size_t{2}}) {
            const bool top = side == 0;
            float least = 0.0f, most = 0.0f;
            bool even = true;
            for (size_t k = 0; k < cells.size() && even; ++k) {
                const model::HwpCell& src = t.cells[sources[r][k]];
                if (src.row != r || (!top && src.row_span != 1)) even = false;
                const doc::BlockList& blocks = cells[k].blocks;
                if (blocks.empty() || !std::holds_alternative<doc::Paragraph>((top ? blocks.front() : blocks.back())->v))
                    even = false;
                // A word margin is never negative.
                const float m =
                    std::max(cells[k].props.margins ? (*cells[k].props.margins)[side] : table_margins[side], 0.0f);
                least = k == 0 ? m : std::min(least, m);
                most = k == 0 ? m : std::max(most, m);
            }
            if (!even || most - least < 0.01f) continue;
            for (doc::Cell& cell : cells) {
                doc::Quad margins = cell.props.margins.value_or(table_margins);
                const float extra = std::max(margins[side], 0.0f) - least;
                margins[side] = least;
                cell.props.margins = margins;
                cell.props.margins_mask.reset();
                if (extra < 0.01f) continue;
                doc::ParaProps& props =
                    std::get<doc::Paragraph>(doc::make_unique_block(top ? cell.blocks.front() : cell.blocks.back()).v).props;
                std::optional<float>& spacing = top ? props.space_before : props.space_after;
                spacing = spacing.value_or(0.0f) + extra;
                (top ? props.space_before_lines : props.space_after_lines).reset();
                (top ? props.space_before_auto : props.space_after_auto).reset();
            }
        }
    }
}
// HWP sets a cell's text from its top padding and the spacing before its
// first paragraph (its stored lines show it counted) down to the foot of
// its last line: the spacing after its last paragraph and the line spacing
// below its last line take no room in the cell. A word cell keeps the
// paragraphs' spacings, and a line of exact height sets its text at the
// line's foot, the room above it (HWP's spacing below the line before)
// going before the text. So the cell's last paragraph loses its spacing
// after, and the first its spacing before where the stored lines leave it
// out. A paragraph of several
// lines at an exact pitch sets the spacing of a line above the one below
// it, its first line's room above its text standing for the spacing of the
// line before: where no such spacing is written before it (the cell's top)
// or it is written already (after a paragraph of one line, which keeps its
// spacing after it), the room comes off the top margin or that spacing
// after, and goes below the paragraph's last line where the paragraph
// after it does not set it above its own text. What the cell's top could
// not give of the room below its last line, which HWP leaves out, comes off
// the bottom margin. So the text stands where HWP puts it, and the cell's
// text takes the room it takes in HWP as far as its margins allow.
void fit_cell_edges(doc::Cell& cell, const model::HwpCell& src, const doc::Quad& table_margins) {
    if (cell.blocks.empty() || src.paragraphs.empty()) return;
    const auto props_of = [&](size_t i) -> doc::ParaProps& {
        return std::get<doc::Paragraph>(doc::make_unique_block(cell.blocks[i]).v).props;
    };
    const auto is_paragraph = [&](size_t i) { return std::holds_alternative<doc::Paragraph>(cell.blocks[i]->v); };
    // The room an exact line sets above the text of paragraph i's first
    // (last) line: its pitch less the stored height of that line.
    const auto room_above = [&](size_t i, bool last_line) {
        const doc::ParaProps& props = std::get<doc::Paragraph>(cell.blocks[i]->v).props;
        const model::HwpParagraph& p = src.paragraphs[i];
        if (!props.line_spacing || props.line_spacing->rule != doc::LineSpacing::Rule::Exactly || p.line_segs.empty() ||
            !p.controls.empty())
            return 0.0f;
        const model::LineSeg& seg = last_line ? p.line_segs.back() : p.line_segs.front();
        return std::max(props.line_spacing->value - static_cast<float>(seg.line_height) / 100.0f, 0.0f);
    };
    // The spacing before the first paragraph stays where the stored layout
    // counts it: HWP sets the cell's first line that far below the top
    // padding, as a word cell does.
    if (is_paragraph(0)) {
        doc::ParaProps& props = props_of(0);
        const model::HwpParagraph& first = src.paragraphs.front();
        const float before = props.space_before.value_or(0.0f);
        const bool counted =
            before > 0.0f && (first.line_segs.empty() ||
                              static_cast<float>(first.line_segs.front().vertical_pos) / 100.0f + 0.01f >= before);
        if (!counted) {
            props.space_before = 0.0f;
            props.space_before_lines.reset();
            props.space_before_auto.reset();
        }
    }
    const size_t last = cell.blocks.size() - 1;
    if (is_paragraph(last)) {
        doc::ParaProps& props = props_of(last);
        props.space_after = 0.0f;
        props.space_after_lines.reset();
        props.space_after_auto.reset();
    }
    doc::Quad margins = cell.props.margins.value_or(table_margins);
    bool margins_changed = false;
    // Blocks that are not one paragraph each leave the first paragraph's
    // room to the top margin only.
    if (cell.blocks.size() != src.paragraphs.size()) {
        if (!is_paragraph(0)) return;
        const float lead = room_above(0, false);
        const float top = std::max(margins[0], 0.0f);
        if (lead > 0.01f && top > 0.01f) {
            margins[0] = std::max(top - lead, 0.0f);
            cell.props.margins = margins;
            cell.props.margins_mask.reset();
        }
        return;
    }
    // Whether paragraph i is one row of text set at its height, the spacing
    // below it written after it.
    const auto keeps_spacing_after = [&](size_t i) {
        const doc::ParaProps& props = std::get<doc::Paragraph>(cell.blocks[i]->v).props;
        const model::HwpParagraph& p = src.paragraphs[i];
        if (!props.line_spacing || props.line_spacing->rule == doc::LineSpacing::Rule::Multiple || p.line_segs.empty())
            return false;
        for (const model::LineSeg& seg : p.line_segs)
            if (seg.vertical_pos != p.line_segs.front().vertical_pos) return false;
        return std::abs(props.line_spacing->value - static_cast<float>(p.line_segs.back().line_height) / 100.0f) < 0.01f;
    };
    // What has been taken off above the paragraphs of exact pitches that
    // follow each other from here on, for the room above their first one.
    float given = 0.0f;
    for (size_t i = 0; i <= last; ++i) {
        if (!is_paragraph(i)) {
            given = 0.0f;
            continue;
        }
        const float lead = room_above(i, false);
        if (lead <= 0.01f) {
            given = 0.0f;
            continue;
        }
        if (i == 0) {
            const float top = std::max(margins[0], 0.0f);
            given = std::min(lead, top);
            if (given > 0.01f) {
                margins[0] = top - given;
                margins_changed = true;
            }
        } else if (!is_paragraph(i - 1)) {
            given = 0.0f;
        } else if (keeps_spacing_after(i - 1)) {
            doc::ParaProps& props = props_of(i - 1);
            const float spacing =
                static_cast<float>(std::max(src.paragraphs[i - 1].line_segs.back().line_spacing, 0)) / 100.0f;
            given = std::max(std::min({lead, spacing, props.space_after.value_or(0.0f)}), 0.0f);
            if (given > 0.01f) {
                props.space_after = props.space_after.value_or(0.0f) - given;
                props.space_after_lines.reset();
                props.space_after_auto.reset();
            }
        } else if (room_above(i - 1, true) <= 0.01f) {
            // The paragraph before sets no room above its lines' text.
            given = 0.0f;
        }
        // Otherwise the paragraph before sets its lines so too, and this
        // one's room above its text is the spacing below that one's last
        // line.
        if (given <= 0.01f || i == last) continue;
        // The room taken above goes below the last line of these
        // paragraphs, unless the next one sets it above its own text.
        if (is_paragraph(i + 1) && room_above(i + 1, false) > 0.01f) continue;
        doc::ParaProps& props = props_of(i);
        props.space_after = props.space_after.value_or(0.0f) + given;
        props.space_after_lines.reset();
        props.space_after_auto.reset();
        given = 0.0f;
    }
    // A cell HWP sets taller than its text with that spacing keeps its
    // margin: its row holds its height, and the text it centres or sets at
    // its foot stays where it stands.
    const auto taller = [&](float below) {
        const model::LineSeg& foot = src.paragraphs.back().line_segs.back();
        const float text = static_cast<float>(int64_t{foot.vertical_pos} + foot.line_height) / 100.0f;
        const model::Margins16& pad = src.has_margin ? src.padding : model::Margins16{};
        const float edges = src.has_margin ? static_cast<float>(std::max<int16_t>(pad[2], 0) + std::max<int16_t>(pad[3], 0)) / 100.0f
                                           : std::max(table_margins[0], 0.0f) + std::max(table_margins[2], 0.0f);
        return static_cast<float>(static_cast<int32_t>(src.height)) / 100.0f >= edges + text + below;
    };
    if (is_paragraph(last) && !src.paragraphs.back().line_segs.empty()) {
        const float below = room_above(last, true) - given;
        const float bottom = std::max(margins[2], 0.0f);
        if (below > 0.01f && bottom > 0.01f && !taller(below)) {
            margins[2] = std::max(bottom - below, 0.0f);
            margins_changed = true;
        }
    }
    if (margins_changed) {
        cell.props.margins = margins;
        cell.props.margins_mask.reset();
    }
}
// A cell at the table's margins whose margins the steps above changed
// names only the sides that changed: the DOCX to HWP direction tells a
// margin given up for the room of an exact line from a cell's own margins,
// which name all four sides. (A word processor takes the sides not named
// from the table, so the cell stands as it did.)
void name_changed_sides(doc::Table& out, const model::HwpTable& t, const std::vector<std::vector<uint32_t>>& sources) {
    const doc::Quad table_margins = out.props.cell_margins.value_or(doc::Quad{});
    for (size_t r = 0; r < out.rows.size() && r < sources.size(); ++r)
        for (size_t k = 0; k < out.rows[r].cells.size() && k < sources[r].size(); ++k) {
            doc::CellProps& props = out.rows[r].cells[k].props;
            if (t.cells[sources[r][k]].has_margin || !props.margins || props.margins_mask) continue;
            uint8_t mask = 0;
            for (size_t i = 0; i < 4; ++i)
                if (!(std::abs((*props.margins)[i] - table_margins[i]) < 0.005f)) mask |= static_cast<uint8_t>(1u << i);
            if (mask == 0) props.margins.reset();
            else if (mask != 15) props.margins_mask = mask;
        }
}
// The width of the line a word row draws along its top edge: the widest
// top border of its cells (none and empty borders draw nothing).
float top_border_width(const doc::Row& row) {
    float border = 0.0f;
    for (const doc::Cell& c : row.cells)
        if (c.props.borders && c.props.borders->top && c.props.borders->top->style != doc::BorderStyle::None &&
            c.props.borders->top->style != doc::BorderStyle::Empty)
            border = std::max(border, c.props.borders->top->width);
    return border;
}

// In a text box every line of a cell is set at the pitch HWP stores for
// it, so a row its text sets (no set height) has HWP's height but for the
// line along its top edge: HWP draws a cell's borders over its padding and
// text, where a word row adds the line to its height. The last line of each
// cell the row begins gives that much up, so the rows of the box stand
// where HWP sets them and the text beside them (other boxes, the body) in
// line with them.
void give_up_row_borders(doc::Table& out, const model::HwpTable& t, const std::vector<std::vector<uint32_t>>& sources) {
    for (size_t r = 0; r < out.rows.size() && r < sources.size(); ++r) {
        doc::Row& row = out.rows[r];
        if (row.props.height_rule != doc::HeightRule::Auto) continue;
        const float border = top_border_width(row);
        if (border <= 0.0f) continue;
        for (size_t k = 0; k < row.cells.size() && k < sources[r].size(); ++k) {
            const model::HwpCell& src = t.cells[sources[r][k]];
            doc::Cell& cell = row.cells[k];
            if (src.row != r || src.row_span != 1 || cell.blocks.empty() ||
                !std::holds_alternative<doc::Paragraph>(cell.blocks.back()->v))
                continue;
            const auto& last = std::get<doc::Paragraph>(cell.blocks.back()->v).props.line_spacing;
            if (!last || last->rule != doc::LineSpacing::Rule::Exactly || last->value <= border + 1.0f) continue;
            std::get<doc::Paragraph>(doc::make_unique_block(cell.blocks.back()).v).props.line_spacing->value -= border;
        }
    }
}
// The left indent of the paragraph being converted, where its lines start
// (a first line set in further counts), in points.
float host_indent(const HwpToWordContext& ctx) {
    const auto& shapes = ctx.hwp.doc_info.para_shapes;
    if (ctx.para_shape_id >= shapes.size()) return 0.0f;
    return first_line_start(shapes[ctx.para_shape_id]);
}

// Where an object set from `start` on begins, `free` being the room its
// reference leaves beside it: HWP moves a centred one by its offset and a
// right-aligned one in from the end, others by the offset from the start
// and their left outer margin `lead`, as drel lays them out.
float aligned_start(model::HorzAlign align, float start, float free, float offset, float lead) {
    if (align == model::HorzAlign::Center) return start + free / 2.0f + offset;
    if (align == model::HorzAlign::Right) return start + free - offset;
    return start + offset + lead;
}

float left_outer_margin(const model::HwpTable& t) {
    return static_cast<float>(std::max<int32_t>(t.outer_margin[0], 0)) / 100.0f;
}

// A word floating table set from the right or the centre of its reference
// takes no offset (the alignment replaces the position), and one set
// against a paragraph stands from the column's edge, not from the
// paragraph's indent. Where the width of the reference is known the table
// gets the position HWP gives it, measured from the reference's left edge:
// the paper, the body, the column, or the column from the paragraph's
// indent on. A table set from the inside or outside edge depends on the
// page it lands on and keeps its alignment. Where the width is not known,
// one set from the left keeps its offset from the reference and stands its
// left outer margin `lead` further in, as where it is known.
void place_across(doc::TableFloat& f, const model::CommonObjAttr& a, const doc::SectionProps& s, float indent,
                  float lead) {
    const auto keep_offset = [&f, lead] {
        if (!f.h_align) f.x += lead;
    };
    if (s.page_w <= 0.0f) return keep_offset();
    const bool equal_columns = s.columns.count <= 1 || s.columns.widths.empty();
    float reference = 0.0f, start = 0.0f;
    switch (a.horz_rel_to) {
        case model::HorzRelTo::Paper: reference = s.page_w; break;
        case model::HorzRelTo::Page: reference = s.page_w - s.margin_left - s.margin_right - s.gutter; break;
        case model::HorzRelTo::Column:
            if (!equal_columns) return keep_offset();
            reference = column_width(s);
            break;
        case model::HorzRelTo::Para:
            if (!equal_columns) return keep_offset();
            start = indent;
            reference = column_width(s) - indent;
            break;
    }
    if (a.horz_align == model::HorzAlign::Inside || a.horz_align == model::HorzAlign::Outside) return;
    const float free = std::max(reference - static_cast<float>(a.width) / 100.0f, 0.0f);
    f.x = aligned_start(a.horz_align, start, free, static_cast<float>(a.horizontal_offset) / 100.0f, lead);
    f.h_align.reset();
}

}  // namespace

float table_left_cell_margin(const doc::Table& t) {
    return t.props.cell_margins ? std::max((*t.props.cell_margins)[1], 0.0f) : 0.0f;
}

float first_line_start(const model::ParaShape& shape) {
    return static_cast<float>(int64_t{shape.margin_left} + std::max<int32_t>(shape.indent, 0)) / 200.0f;
}

float line_start(const model::ParaShape& shape, size_t line) {
    if (line == 0) return first_line_start(shape);
    return static_cast<float>(int64_t{shape.margin_left} + std::max<int64_t>(-int64_t{shape.indent}, 0)) / 200.0f;
}

float column_width(const doc::SectionProps& s) {
    const float text = s.page_w - s.margin_left - s.margin_right - s.gutter;
    if (s.columns.count <= 1) return text;
    if (!s.columns.widths.empty()) return s.columns.widths.front().first;
    return (text - s.columns.space * static_cast<float>(s.columns.count - 1)) / static_cast<float>(s.columns.count);
}

float body_height(const doc::SectionProps& s) { return s.page_h - s.margin_top - s.margin_bottom; }

// Word rows of an HWP table may split over a page where HWP cuts a row's
// cells: in a table that breaks within rows (the authoring program cuts a
// row at whatever line reaches the page foot), and, in a table that breaks
// between rows, in a row its own layout shows cut (one taller than the
// room a page gives). A row of a table breaking between rows moves whole to
// the next page or column.
bool row_may_split(const model::HwpTable& t, uint32_t r) {
    return t.page_break == model::TablePageBreak::RowBreak ||
           (t.page_break == model::TablePageBreak::CellBreak && hwp_cut_row(t, r));
}

// Whether a table set between lines that may not split goes over a page:
// HWP moves such a table whole to the next page, but one taller than a
// page (its rows as tall as they were stored, or as their laid-out text
// needs, whichever is more) it cuts at the page foot and goes on with on
// the next, as a table breaking within rows.
bool cut_over_pages(const model::HwpTable& t, float body_height) {
    if (t.common.treat_as_char || t.page_break != model::TablePageBreak::None || !(body_height > 0.0f)) return false;
    std::vector<int64_t> rows = text_row_heights(t);
    for (const model::HwpCell& c : t.cells)
        if (c.row_span == 1 && c.row < rows.size() && static_cast<int32_t>(c.height) > 0)
            rows[c.row] = std::max<int64_t>(rows[c.row], c.height);
    const int64_t height = std::accumulate(rows.begin(), rows.end(), int64_t{0}) +
                           int64_t{std::max<int16_t>(t.cell_spacing, 0)} * std::max<int64_t>(int64_t{t.rows} - 1, 0);
    return std::max<int64_t>(height, t.common.height) > static_cast<int64_t>(body_height * 100.0f);
}

bool takes_no_room(const model::Control& control) {
    switch (control.kind()) {
        case model::ControlKind::SectionDef:
        case model::ControlKind::ColumnDef:
        case model::ControlKind::Header:
        case model::ControlKind::Footer:
        case model::ControlKind::NewNumber:
        case model::ControlKind::PageNumberPos:
        case model::ControlKind::PageHide:
        case model::ControlKind::Bookmark: return true;
        default: return false;
    }
}

const model::HwpTable* table_line_table(const model::HwpParagraph& host) {
    if (!host.text.empty() || host.line_segs.size() != 1) return nullptr;
    // Besides the table, only controls that take no room in the line.
    const model::HwpTable* table = nullptr;
    for (const model::Control& c : host.controls) {
        if (c.kind() == model::ControlKind::Table) {
            if (table) return nullptr;
            table = c.table();
        } else if (!takes_no_room(c)) {
            return nullptr;
        }
    }
    if (!table || !table->common.treat_as_char || table->caption) return nullptr;
    const auto margin = [&](size_t i) { return int64_t{std::max<int32_t>(table->outer_margin[i], 0)}; };
    // Only a line laid out around this table tells its room.
    if (int64_t{host.line_segs.front().line_height} != int64_t{table->common.height} + margin(2) + margin(3))
        return nullptr;
    return table;
}

size_t line_of_control(const model::HwpParagraph& host, const model::HwpTable& table) {
    std::vector<uint32_t> positions;
    anchor_controls(host, positions);
    size_t j = 0;
    while (j < host.controls.size() && host.controls[j].table() != &table) ++j;
    if (j == host.controls.size()) return 0;
    size_t line = 0;
    for (size_t k = 1; k < host.line_segs.size(); ++k)
        if (host.line_segs[k].text_start <= positions[j]) line = k;
    return line;
}

std::optional<size_t> table_own_line(const model::HwpParagraph& host, const model::HwpTable& table) {
    if (!table.common.treat_as_char || table.caption || host.line_segs.empty()) return std::nullopt;
    if (table_line_table(host) == &table) return 0;
    std::vector<uint32_t> positions;
    const std::vector<size_t> at = anchor_controls(host, positions);
    size_t j = 0;
    while (j < host.controls.size() && host.controls[j].table() != &table) ++j;
    if (j == host.controls.size()) return std::nullopt;
    const uint32_t start = positions[j];
    const auto& segs = host.line_segs;
    size_t k = 0;
    while (k < segs.size() && segs[k].text_start != start) ++k;
    if (k == segs.size()) return std::nullopt;
    if (k + 1 < segs.size()) {
        if (segs[k + 1].text_start != start + 8) return std::nullopt;
    } else {
        // The paragraph's last line: nothing but controls that take no room
        // after the table.
        size_t chars = 0;
        for (size_t pos = 0; pos < host.text.size();) {
            drel::base::decode_utf8(host.text, pos);
            ++chars;
        }
        for (size_t c = j + 1; c < host.controls.size(); ++c)
            if (!takes_no_room(host.controls[c])) return std::nullopt;
        if (at[j] < chars) return std::nullopt;
    }
    const auto margin = [&](size_t i) { return int64_t{std::max<int32_t>(table.outer_margin[i], 0)}; };
    if (int64_t{segs[k].line_height} != int64_t{table.common.height} + margin(2) + margin(3)) return std::nullopt;
    return k;
}

LineTableRoom line_table_room(const model::HwpTable& table) {
    drel::layout::LayoutEngine points;
    points.dpi = 72.0;
    const drel::shape::InLineTableRoom room = drel::shape::in_line_table_room(points, table);
    return LineTableRoom{static_cast<float>(room.left), static_cast<float>(room.right), static_cast<float>(room.top),
                         static_cast<float>(room.bottom)};
}

bool line_below_table(const model::HwpTable& t, const model::HwpParagraph& host) {
    if (host.line_segs.size() != 1) return false;
    const model::LineSeg& line = host.line_segs.front();
    const auto margin = [&](size_t i) { return int64_t{std::max<int32_t>(t.outer_margin[i], 0)}; };
    return line.segment_width > 0 && int64_t{line.vertical_pos} >= int64_t{t.common.height} + margin(2) + margin(3);
}

std::optional<TableInFlow> table_in_flow(const model::HwpTable& t, const model::HwpParagraph& host,
                                         const model::ParaShape* host_shape, float column_width, float body_height,
                                         std::optional<float> column_gap, const doc::SectionProps* page,
                                         bool in_parts) {
    const model::CommonObjAttr& a = t.common;
    if (a.treat_as_char || a.text_wrap != model::TextWrap::TopAndBottom) return std::nullopt;
    if (a.vert_rel_to != model::VertRelTo::Para || a.vert_align != model::VertAlign::Top) return std::nullopt;
    // Set across the page's body or the paper, it is placed in the one
    // column of a page whose widths are known.
    const bool across_page = a.horz_rel_to == model::HorzRelTo::Page || a.horz_rel_to == model::HorzRelTo::Paper;
    if (across_page && (!page || page->page_w <= 0.0f || page->columns.count > 1)) return std::nullopt;
    if (a.horz_align != model::HorzAlign::Left && a.horz_align != model::HorzAlign::Center &&
        a.horz_align != model::HorzAlign::Right)
        return std::nullopt;
    // A caption above or below the table stands in the flow with it; one
    // beside it is left to the floating form.
    if (t.caption && !t.caption->paragraphs.empty() && t.caption->direction != model::CaptionDirection::Top &&
        t.caption->direction != model::CaptionDirection::Bottom)
        return std::nullopt;
    if (host.controls.empty() || !host_shape) return std::nullopt;
    // A right indent a table aligned to the right or centred in the
    // paragraph would stand from is left to the floating form.
    if (a.horz_rel_to == model::HorzRelTo::Para && a.horz_align != model::HorzAlign::Left &&
        host_shape->margin_right != 0)
        return std::nullopt;
    const auto margin = [&](size_t i) { return std::max<int32_t>(t.outer_margin[i], 0); };
    // HWP sets such a table no higher than its paragraph's place in the
    // flow: an offset up from there counts as none.
    const int64_t top = int64_t{std::max<int32_t>(a.vertical_offset, 0)} + margin(2);
    const int64_t extent = top + int64_t{a.height} + margin(3);
    // Other objects of the paragraph that take room keep the table
    // floating, unless it may go on over the page foot: it is taller than
    // the room below its paragraph's line on the page (or than a page), and
    // a word floating table stays on one page, cut at its foot. A page that
    // hides its header and footer is mostly a title page whose last
    // paragraphs hold objects placed near its foot; a word processor sets
    // an empty paragraph below an object at its top, where HWP leaves it,
    // so the room such a table takes in the flow can push them over the
    // page foot: it is left floating.
    const auto beside = [](const model::Control& c) {
        return !takes_no_room(c) || c.kind() == model::ControlKind::PageHide;
    };
    // The text of the paragraph HWP sets below such a table where no line
    // of it fits above the table's top: where the table runs on over the
    // page foot, the text goes on after its last part, its first line
    // standing higher than the table's foot (a word floating table would
    // stay on one page, cut at its foot, the text before it). A table that
    // fits on its page keeps floating, the text below it.
    if (!host.text.empty()) {
        if (host.line_segs.empty() || t.page_break == model::TablePageBreak::None) return std::nullopt;
        const model::LineSeg& first = host.line_segs.front();
        if (top >= first.line_height || int64_t{first.vertical_pos} >= extent) return std::nullopt;
        if (std::ranges::count_if(host.controls, beside) != 1) return std::nullopt;
    } else if (std::ranges::count_if(host.controls, beside) != 1) {
        if (t.page_break == model::TablePageBreak::None || body_height <= 0.0f) return std::nullopt;
        const int64_t line_top = host.line_segs.empty() ? 0 : std::max<int32_t>(host.line_segs.front().vertical_pos, 0);
        const int64_t room = static_cast<int64_t>(body_height * 100.0f) - line_top;
        if (top + rows_height(t) + margin(3) <= room) return std::nullopt;
    }
    // The paragraph's own line must not reach below the table.
    if (!host.line_segs.empty() && host.text.empty()) {
        const model::LineSeg& line = host.line_segs.front();
        if (int64_t{line.line_height} + std::max<int32_t>(line.line_spacing, 0) > extent) return std::nullopt;
    }
    // Its start from the column's start edge: the offset from the start of
    // its reference (the column, the paragraph's indent, the body or the
    // paper), or from where its alignment puts it there (a centred table
    // moves by the offset, a right-aligned one in from the end), as drel
    // lays it out. A table a little wider than the column (its cells'
    // widths rounded up) reaches into the margin past the column's end, in
    // the flow as on drel's pages. Beside another column it may reach into
    // the gap between them, over which drel draws it too, but not over the
    // next column's text.
    const float width = static_cast<float>(int64_t{a.width}) / 100.0f;
    const float offset = static_cast<float>(a.horizontal_offset) / 100.0f;
    float start = 0.0f, reference = column_width;
    if (a.horz_rel_to == model::HorzRelTo::Para) {
        start = first_line_start(*host_shape);
        reference = column_width - start;
    } else if (a.horz_rel_to == model::HorzRelTo::Paper) {
        start = -(page->margin_left + page->gutter);
        reference = page->page_w;
    }
    // Whether it stays in the flow is judged without the left outer margin
    // that moves a table set from the left: the margin is room around the
    // table, which may run over the column's end as it does in drel.
    const float unshifted = aligned_start(a.horz_align, start, reference - width, offset, 0.0f);
    const float indent = aligned_start(a.horz_align, start, reference - width, offset, left_outer_margin(t));
    const float reach = column_gap ? std::max(*column_gap, 0.0f) : column_width * 0.01f + 0.5f;
    // A word row that may not split moves whole to the next column where
    // it runs past a column's foot, where drel breaks it: beside other
    // columns a table of one such row is left floating.
    if (column_gap && t.rows <= 1 && (t.rows == 0 || !row_may_split(t, 0))) return std::nullopt;
    if (unshifted < 0.0f || unshifted + width > column_width + reach) return std::nullopt;
    // The paragraph's spacing after follows the table. Its spacing before
    // is left out, as HWP leaves it out where a paragraph begins a column
    // or page, where such tables mostly stand (a form's table on a page of
    // its own); elsewhere the table stands that much higher.
    // (The paragraph's text keeps its own spacing after it.)
    int64_t after = margin(3) + (host.text.empty() ? std::max<int32_t>(host_shape->spacing_after, 0) / 2 : 0);
    // The paragraph's own empty line stands below the table where the
    // stored layout set it there (at least the table's room down its page),
    // as drel draws it: the room below the table takes that line too. A line
    // stored higher takes no room of its own, and none below a table drel
    // breaks over pages or columns, whose last part it does not follow.
    // Where the flow stood without the table: below the paragraph's own
    // lines, which stand beside the table or, the line set below it, after
    // it in both.
    int64_t lines = 0;
    if (!in_parts && line_below_table(t, host)) {
        const model::LineSeg& line = host.line_segs.front();
        after += int64_t{std::max<int32_t>(line.line_height, 0)} + std::max<int32_t>(line.line_spacing, 0);
    } else {
        for (size_t k = 0; k < host.line_segs.size(); ++k) {
            const model::LineSeg& line = host.line_segs[k];
            if (k > 0 && line.vertical_pos < host.line_segs[k - 1].vertical_pos) break;
            lines += int64_t{std::max<int32_t>(line.line_height, 0)} + std::max<int32_t>(line.line_spacing, 0);
        }
    }
    const int64_t takes = std::max<int64_t>(top + rows_height(t) + margin(3) - lines, 0);
    return TableInFlow{static_cast<float>(top) / 100.0f, static_cast<float>(after) / 100.0f, indent,
                       static_cast<float>(takes) / 100.0f};
}

std::optional<int64_t> text_above_table(const model::HwpTable& t, const model::HwpParagraph& host) {
    const model::CommonObjAttr& a = t.common;
    if (a.treat_as_char || a.text_wrap != model::TextWrap::TopAndBottom || a.vert_rel_to != model::VertRelTo::Para ||
        a.vert_align != model::VertAlign::Top || a.vertical_offset < 0)
        return std::nullopt;
    if (host.text.empty() || host.line_segs.empty()) return std::nullopt;
    const model::LineSeg& first = host.line_segs.front();
    const model::LineSeg& last = host.line_segs.back();
    if (last.vertical_pos < first.vertical_pos) return std::nullopt;  // the lines go on in the next column
    const int64_t foot = int64_t{last.vertical_pos} - first.vertical_pos + last.line_height +
                         std::max<int32_t>(last.line_spacing, 0);
    if (foot > int64_t{a.vertical_offset} + std::max<int32_t>(t.outer_margin[2], 0)) return std::nullopt;
    return foot;
}

// Whether a table in a cell takes the same room in the word row as in HWP's:
// one set in the line, holding text alone, each of whose rows HWP sets
// taller than its text, so that its word rows keep those heights (see
// keep_in_line_row_heights). Any other object's room a word processor sets
// otherwise than HWP, and its row grows with it.
namespace {
bool sized_line_table(const model::HwpTable& t) {
    if (!t.common.treat_as_char) return false;
    for (const model::HwpCell& c : t.cells)
        for (const model::HwpParagraph& p : c.paragraphs)
            for (const model::Control& k : p.controls)
                if (k.table() || k.picture() || k.shape() || k.equation()) return false;
    const std::vector<uint32_t> heights = set_row_heights(t);
    return std::all_of(heights.begin(), heights.end(), [](uint32_t h) { return h > 0; });
}
}  // namespace

void keep_set_row_heights(doc::Table& out, const model::HwpTable& t, float body_height, bool text_rows_only,
                          float give_up) {
    const std::vector<uint32_t> heights = set_row_heights(t);
    const std::vector<int64_t> need = text_row_heights(t);
    // A picture set in the line takes its own size in both, so the row
    // holding it keeps the height HWP sets it taller than what it holds.
    std::vector<uint8_t> objects(t.rows, 0);
    if (text_rows_only)
        for (const model::HwpCell& c : t.cells)
            for (const model::HwpParagraph& p : c.paragraphs)
                for (const model::Control& k : p.controls)
                    if (((k.table() && !sized_line_table(*k.table())) || (k.picture() && !k.picture()->common.treat_as_char) ||
                         k.shape() || k.equation()) &&
                        c.row < t.rows)
                        for (uint32_t r = c.row; r < std::min<uint32_t>(uint32_t{c.row} + c.row_span, t.rows); ++r)
                            objects[r] = 1;
    std::vector<uint8_t> kept(out.rows.size(), 0);
    float excess = 0.0f;  // what the kept rows are set taller than their text (points)
    for (size_t r = 0; r < out.rows.size() && r < heights.size(); ++r) {
        // A row HWP cut, set in word to split, grows with its text: its
        // height in HWP is its parts' together.
        if (!out.rows[r].props.cant_split && hwp_cut_row(t, static_cast<uint32_t>(r))) continue;
        if (heights[r] == 0 || objects[r] ||
            (body_height > 0.0f && static_cast<float>(heights[r]) / 100.0f > body_height))
            continue;
        kept[r] = 1;
        excess += static_cast<float>(std::max<int64_t>(int64_t{heights[r]} - need[r], 0)) / 100.0f;
    }
    if (give_up > 0.0f) {
        // Only rows whose text a word processor sets at HWP's own line pitch
        // take the room HWP gives them: where a line's height follows the
        // face drawn for it, a row may grow past what it gave up.
        for (const doc::Row& row : out.rows)
            for (const doc::Cell& cell : row.cells)
                for (const doc::BlockRef& b : cell.blocks) {
                    const auto* p = std::get_if<doc::Paragraph>(&b->v);
                    if (!p || !p->props.line_spacing || p->props.line_spacing->rule != doc::LineSpacing::Rule::Exactly)
                        return;
                }
        // A word row adds the line along its top edge to its height, where
        // HWP draws it over the row: the rows give up those lines too.
        for (size_t r = 1; r < out.rows.size(); ++r) give_up += top_border_width(out.rows[r]);
    }
    if (give_up > 0.0f && give_up >= excess) return;
    for (size_t r = 0; r < out.rows.size(); ++r) {
        if (!kept[r]) continue;
        float h = static_cast<float>(heights[r]) / 100.0f;
        // The rows give up what is asked of them in the share each is set
        // taller than its text.
        if (give_up > 0.0f)
            h -= give_up * static_cast<float>(std::max<int64_t>(int64_t{heights[r]} - need[r], 0)) / 100.0f / excess;
        // A word table's top border stands above its first row, where HWP
        // draws it on the row's edge: the row is that much lower.
        if (r == 0) h = std::max(h - top_border_width(out.rows[0]), 0.05f);
        out.rows[r].props.height = h;
        out.rows[r].props.height_rule = doc::HeightRule::AtLeast;
    }
}

bool floating_rows_keep_heights(const model::HwpTable& t, float body_height) {
    if (t.common.treat_as_char) return false;
    for (const model::HwpCell& c : t.cells)
        for (const model::HwpParagraph& p : c.paragraphs)
            for (const model::Control& k : p.controls)
                if (k.table() || k.picture() || k.shape() || k.equation()) return false;
    if (body_height <= 0.0f) return true;
    const std::vector<uint32_t> heights = set_row_heights(t);
    const std::vector<int64_t> text = text_row_heights(t);
    int64_t total = int64_t{std::max<int32_t>(t.outer_margin[2], 0)} + std::max<int32_t>(t.outer_margin[3], 0);
    for (size_t r = 0; r < heights.size(); ++r) total += std::max<int64_t>(heights[r], text[r]);
    return static_cast<float>(total) / 100.0f <= body_height;
}

namespace {
// Whether a table's line, set at a page's top and taller than the body
// (points), passes the body's foot by whole rows that hold text.
bool hides_text_rows(const model::HwpTable& t, const model::LineSeg& line, float body) {
    if (static_cast<float>(line.line_height) / 100.0f <= body) return false;
    const std::vector<uint32_t> heights = set_row_heights(t);
    const std::vector<int64_t> text = text_row_heights(t);
    if (heights.size() != t.rows || text.size() != t.rows) return false;
    std::vector<uint8_t> holds_text(t.rows, 0);
    for (const model::HwpCell& c : t.cells)
        for (const model::HwpParagraph& p : c.paragraphs)
            if (!p.text.empty() && c.row < t.rows) holds_text[c.row] = 1;
    const int64_t below = int64_t{std::max<int32_t>(line.vertical_pos, 0)} + line.line_height -
                          static_cast<int64_t>(std::lround(body * 100.0f));
    int64_t reach = std::max<int32_t>(t.outer_margin[3], 0);
    for (size_t r = t.rows; r-- > 0;) {
        reach += std::max<int64_t>(heights[r], text[r]);
        if (reach > below) return false;
        if (holds_text[r]) return true;
    }
    return false;
}
}  // namespace

void keep_in_line_row_heights(const HwpToWordContext& ctx, doc::Table& out, const model::HwpTable& t,
                              const model::HwpParagraph& host) {
    if (!t.common.treat_as_char) return;
    // A table set in the line of a cell's own text: the cell around it is
    // as tall as HWP sets the table's rows, so they keep their set heights
    // wherever the table around it stands (its own rows give up what its
    // page asks of them).
    if (ctx.table || ctx.cell_list != 0) {
        if (ctx.table && ctx.paragraph_lists != 1 && ctx.paragraph_lists == ctx.cell_list && !ctx.in_text_box)
            keep_set_row_heights(out, t, body_height(ctx.section_props), true);
        return;
    }
    // A header's or footer's table stands on no page of the body: nothing
    // asks its rows to give up room, and they keep their set heights whole.
    if (ctx.in_header_footer) {
        keep_set_row_heights(out, t, body_height(ctx.section_props), true);
        return;
    }
    // Nor does one of a text box's text: the box is as tall as HWP sets it.
    if (ctx.in_text_box) {
        keep_set_row_heights(out, t, body_height(ctx.section_props), true);
        return;
    }
    // The page is the one the table's line stands on, which may be a later
    // one than its paragraph's first line's.
    const size_t line = line_of_control(host, t);
    const auto room = ctx.page_room.find({&host, line});
    if (room == ctx.page_room.end()) return;
    // A line taller than the body stands on a page of its own, cut at the
    // body's foot. Where that hides whole rows of text below the foot, the
    // word table keeps HWP's row pitch down the page and runs on over the
    // next, those rows with it; where it cuts into the last row or hides
    // only empty ones, the rows give up what passes the foot, keeping the
    // table on its page as HWP shows it.
    const float body = body_height(ctx.section_props);
    if (line < host.line_segs.size() && hides_text_rows(t, host.line_segs[line], body)) {
        keep_set_row_heights(out, t, body, true);
        return;
    }
    // Where the page's lines with the spacing below the last one pass the
    // body's foot, the rows give up that much (and a twentieth of a point
    // for the word processor's rounding).
    const float give_up = room->second < 0.0f ? -room->second + 0.05f : 0.0f;
    keep_set_row_heights(out, t, body, true, give_up);
}

Result<doc::Table> convert_table_to_word(HwpToWordContext& ctx, const model::HwpTable& t) {
    if (t.cols == 0 || t.cols >= 64 || t.rows == 0) return fail("TABLE_GRID_UNSUPPORTED");
    ctx.report.source.tables += 1;

    doc::Table out;
    // The columns as drel lays them out: the widths of single-column cells,
    // then what the spanning cells leave to the columns no single cell sets.
    drel::layout::LayoutEngine hwp_units;
    hwp_units.dpi = 7200.0;
    const std::vector<double> widths = drel::shape::compute_table_column_widths(hwp_units, t, t.cols);
    out.grid.reserve(widths.size());
    for (double w : widths) out.grid.push_back(static_cast<float>(w / 100.0));

    out.props.width = static_cast<float>(t.common.width) / 100.0f;
    out.props.cell_margins = margins_of(t.padding);
    out.props.fixed = true;
    out.props.look = doc::TableLook{true, false, true, true, false, false};
    if (!t.common.treat_as_char) {
        const doc::Float placement = float_from_object_attr(t.common);
        doc::TableFloat f;
        f.x = placement.x;
        f.y = placement.y;
        f.h_rel = placement.h_rel;
        f.v_rel = placement.v_rel;
        f.overlap = t.common.allow_overlap;
        // The table's outer margins keep the text around it away.
        const auto gap = [](int32_t v) { return static_cast<float>(std::max(v, 0)) / 100.0f; };
        f.dist = doc::Quad{gap(t.outer_margin[0]), gap(t.outer_margin[2]), gap(t.outer_margin[1]), gap(t.outer_margin[3])};
        f.h_align = placement.h_align;
        f.v_align = placement.v_align;
        // HWP counts the offset of a table set against the top of its
        // paragraph or of the paper to the table's top outer margin, a word
        // table's offset to the table itself: the margin is added. (A table
        // beside the text of its paragraph stands at its offset.)
        const model::TextWrap wrap = t.common.text_wrap;
        const bool against_top =
            wrap == model::TextWrap::TopAndBottom || wrap == model::TextWrap::BehindText ||
            wrap == model::TextWrap::InFrontOfText ||
            (wrap == model::TextWrap::Square && t.common.vert_rel_to == model::VertRelTo::Paper);
        if (against_top && !f.v_align &&
            (t.common.vert_rel_to == model::VertRelTo::Para || t.common.vert_rel_to == model::VertRelTo::Paper))
            f.y += gap(t.outer_margin[2]);
        // HWP sets a top-and-bottom table no higher than its paragraph's
        // place in the flow (as in the flow, above).
        if (wrap == model::TextWrap::TopAndBottom && f.v_rel == doc::RelativeFrom::Paragraph && !f.v_align &&
            f.y < 0.0f)
            f.y = 0.0f;
        const bool from_left = !f.h_align;
        const float offset_x = f.x;
        if (!ctx.table) place_across(f, t.common, ctx.section_props, host_indent(ctx), left_outer_margin(t));
        // A word processor sets a floating table placed from the left by
        // where the text of its cells begins: its left edge stands the
        // table's left cell margin before the position. The position is
        // that much further in, so the edge stands where HWP sets it.
        if (!f.h_align) f.x += table_left_cell_margin(out);
        // HWP keeps text above and below such a table only; a word floating
        // table lets text (and other floating tables, where the reader
        // overlaps them) stand beside it. The room right of one at the
        // column's start, or set from the left of the page or paper, is kept
        // free so: it is no more than the column less the table's width.
        if (t.common.text_wrap == model::TextWrap::TopAndBottom && !ctx.table &&
            t.common.vert_rel_to == model::VertRelTo::Para && from_left &&
            (offset_x < 0.01f || t.common.horz_rel_to == model::HorzRelTo::Page ||
             t.common.horz_rel_to == model::HorzRelTo::Paper))
            f.dist[2] = std::max(f.dist[2], column_width(ctx.section_props) - static_cast<float>(t.common.width) / 100.0f);
        out.props.float_ = f;
    }
    const bool exact_spacing = ctx.in_header_footer || (!t.common.treat_as_char && t.common.height != 0);

    const CoveringIndex index(t);
    // The word place of every grid position, walked as the rows below are
    // built; the cells' formulas address their table through it.
    TableAddresses addresses;
    addresses.table = &t;
    addresses.slots.resize(size_t{t.rows} * t.cols);
    for (uint32_t r = 0; r < t.rows; ++r) {
        uint32_t word_column = 0;
        for (uint32_t c = 0; c < t.cols; ++word_column) {
            const uint32_t i = index.at(r, c);
            if (i == kNoCell || t.cells[i].col_span == 0) break;
            const uint32_t end = std::min<uint32_t>(c + t.cells[i].col_span, t.cols);
            for (; c < end; ++c) addresses.slots[size_t{r} * t.cols + c] = {i, word_column};
        }
    }
    struct Restore {
        HwpToWordContext& ctx;
        const TableAddresses* outer;
        ~Restore() { ctx.table = outer; }
    } restore{ctx, ctx.table};
    ctx.table = &addresses;
    std::vector<std::vector<uint32_t>> sources(t.rows);
    const bool cut = cut_over_pages(t, ctx.section_props.page_h > 0.0f ? body_height(ctx.section_props) : 0.0f);
    for (uint32_t r = 0; r < t.rows; ++r) {
        doc::Row row;
        row.props.cant_split = !cut && !row_may_split(t, r);
        uint32_t c = 0;
        while (c < t.cols) {
            const uint32_t i = index.at(r, c);
            if (i == kNoCell) return fail("INVALID_TABLE_GRID");
            const model::HwpCell& src = t.cells[i];
            if (src.row_span == 0 || src.col_span == 0) return fail("INVALID_TABLE_SPAN");
            doc::Cell cell = doc::new_empty_cell();
            cell.props.span = src.col_span;
            cell.props.width = static_cast<float>(src.width) / 100.0f;
            cell.props.vmerge = src.row_span == 1 ? doc::VMerge::None
                                : src.row == r    ? doc::VMerge::Restart
                                                  : doc::VMerge::Continue;
            cell.props.valign = cell_valign(src.vertical_align);
            // Vertical text (top to bottom, lines from right to left) keeps its
            // direction; written horizontal it drew as a column of one letter a line.
            if (src.text_direction != 0) cell.props.text_direction = doc::TextDirection::Down;
            if (src.has_margin) cell.props.margins = margins_of(src.padding);
            const auto& fills = ctx.hwp.doc_info.border_fills;
            if (src.border_fill_id != 0 && size_t{src.border_fill_id} - 1 < fills.size()) {
                const model::BorderFill& fill = fills[src.border_fill_id - 1];
                cell.props.borders = borders_from_border_fill(fill);
                name_lost_cell_diagonal(ctx, fill);
                if (fill.fill.solid && (fill.fill.solid->background_color >> 24) == 0)
                    cell.props.shading = rgb_from_hwp(fill.fill.solid->background_color);
            }
            if (src.row == r) {
                ctx.cell_content = true;
                const model::Margins16& pad = src.has_margin ? src.padding : t.padding;
                const uint32_t outer_list = std::exchange(ctx.cell_list, ctx.paragraph_lists + 1);
                const float outer_width = std::exchange(
                    ctx.cell_text_width,
                    static_cast<float>(int64_t{src.width} - std::max<int16_t>(pad[0], 0) - std::max<int16_t>(pad[1], 0)) /
                        100.0f);
                auto blocks = convert_paragraphs_to_word(ctx, src.paragraphs);
                ctx.cell_list = outer_list;
                ctx.cell_text_width = outer_width;
                ctx.cell_content = false;
                if (!blocks) return std::unexpected(std::move(blocks.error()));
                // A paragraph of one line keeps its height, its spacing
                // following it.
                if (exact_spacing)
                    apply_exact_line_spacing(*blocks, src.paragraphs, [&](const model::HwpParagraph& q) {
                        return single_stored_line(ctx, q);
                    });
                cell.blocks = std::move(*blocks);
                fit_cell_edges(cell, src, *out.props.cell_margins);
            }
            if (cell.blocks.empty()) cell.blocks.push_back(doc::make_block(doc::new_paragraph()));
            if (t.repeat_header && src.is_header) row.props.header = true;
            if (c + src.col_span > 65535u) return fail("TABLE_GRID_OVERFLOW");
            c += src.col_span;
            row.cells.push_back(std::move(cell));
            sources[r].push_back(i);
        }
        out.rows.push_back(std::move(row));
    }
    even_row_margins(out, t, sources);
    name_changed_sides(out, t, sources);
    const doc::SectionProps& s = ctx.section_props;
    const float body = s.page_h > 0.0f ? body_height(s) : 0.0f;
    if (floating_rows_keep_heights(t, body)) keep_set_row_heights(out, t, body);
    if (ctx.in_text_box) give_up_row_borders(out, t, sources);
    // HWP never breaks a table set as a character over a page, nor one that
    // may not split and fits on a page: it moves it whole to the next page.
    // The word table is kept on one page so: no row splits, and every
    // paragraph of every row but the last keeps with the next.
    if (t.common.treat_as_char || (t.page_break == model::TablePageBreak::None && !cut)) {
        for (size_t r = 0; r < out.rows.size(); ++r) {
            out.rows[r].props.cant_split = true;
            if (r + 1 == out.rows.size()) break;
            for (doc::Cell& cell : out.rows[r].cells)
                for (doc::BlockRef& block : cell.blocks)
                    if (std::holds_alternative<doc::Paragraph>(block->v))
                        std::get<doc::Paragraph>(doc::make_unique_block(block).v).props.keep_next = true;
        }
    }
    return out;
}

}  // namespace mirn::hwp_to_word
