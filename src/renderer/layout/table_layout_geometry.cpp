// Table geometry: column widths, row heights, cell content heights, split
// windows, cell paragraph composition and box backgrounds.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "renderer/height_measurer.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/layout/table_layout.h"
#include "renderer/layout/table_layout_internal.h"

namespace drel::shape {

namespace {

// Stands for "no limit": cell_line_ranges takes it as the room of an open window, and
// rows_in_window seeks no end row once the available height reaches it.
constexpr double kMaxFinite = std::numeric_limits<double>::max();
// Rounding left in sums of line heights when a line is tested against a cut.
constexpr double kLineFitSlack = 1e-6;
// How far above a window's start a line ends to be passed over without
// being counted (far more than the sums' rounding, far less than a line).
constexpr double kSkippedWellAbove = 1e-3;

// Line spacing of a line of font size f under a para style (Percent 160 without one).
double line_spacing_for(const text::ResolvedParaStyle* s, double f) {
    const uint8_t kind = s ? s->line_spacing_type : 0;
    const double value = s ? s->line_spacing : 160.0;
    // Kind 0 is a percentage of the font size, so 160 at 10 px leaves a gap of 6. Kind 2 is the
    // gap itself. Other kinds give the whole pitch of the line, so 24 at 10 px leaves 14. The gap
    // is cut at 0, so 80 percent gives 0, not -2.
    switch (kind) {
        case 0: return std::max((value / 100.0 - 1.0) * f, 0.0);
        case 2: return std::max(value, 0.0);
        default: return std::max(value - f, 0.0);
    }
}

double font_size_of(const text::ResolvedStyleSet& styles, uint32_t id) {
    // An id past the table gives 0, which callers test with > 0 to tell that no size is known.
    return id < styles.char_styles.size() ? styles.char_styles[id].font_size : 0.0;
}

// Whether a picture is the one block picture of a one-paragraph list.
bool sole_block_picture(std::span<const model::HwpParagraph> list, const model::Picture& pic) {
    return list.size() == 1 && text::is_picture_only_cell(list[0], 1, pic);
}

}  // namespace

// Takes the stored line height and spacing unless a run's font is larger than the stored height.
// Then the font size becomes the height and the spacing is worked out again from the style: stored
// 12 px, largest font 16 px and 160 percent give 16 and 9.6.
CellLineRoom cell_line_room(const LayoutEngine& engine, const text::ResolvedStyleSet& styles,
                            const text::ResolvedParaStyle* style, const text::ComposedLine& line) {
    double font = 0.0;
    for (const auto& r : line.runs) font = std::max(font, font_size_of(styles, r.char_shape_id));
    const double height = engine.px(line.line_height);
    // Font size and line height reach pixels by different routes, so equal sizes may differ in
    // their last bits. Without the slack such a line would lose its stored spacing to one computed
    // from the style.
    if (font > 0 && font > height + 8 * std::numeric_limits<double>::epsilon() * std::abs(font))
        return CellLineRoom{font, line_spacing_for(style, font)};
    return CellLineRoom{height, engine.px(line.line_spacing)};
}

// Adds the room of the paragraph's objects to a line's own room. Row measuring, kept line sums and
// the cutting of cells over windows all count lines through this overload, so their totals agree;
// a change here moves all three.
CellLineRoom cell_line_room(const LayoutEngine& engine, const text::ResolvedStyleSet& styles,
                            const text::ResolvedParaStyle* style, const model::HwpParagraph& paragraph,
                            const text::ComposedParagraph& composed, size_t k, bool followed) {
    const CellLineRoom room = cell_line_room(engine, styles, style, composed.lines[k]);
    const size_t m = composed.lines.size();
    // Objects change the room of the first and last line alone; lines between them, and paragraphs
    // without controls, keep the plain room.
    if ((k != 0 && k + 1 != m) || paragraph.controls.empty()) return room;
    // The last of several lines stands below the ones before it: what the
    // objects below them reach past its top counts with it.
    double above = 0.0;
    // A paragraph of one line has nothing above it, and for the cell's last paragraph the sum is
    // left at 0.
    if (m > 1 && followed)
        for (size_t j = 0; j < k; ++j) {
            const CellLineRoom r = cell_line_room(engine, styles, style, composed.lines[j]);
            above += r.height + r.spacing;
        }
    const text::OwnLineRoom own = text::paragraph_line_object_room(paragraph, k, m, above, followed, room.height,
                                                                   room.spacing, styles, engine.dpi);
    return CellLineRoom{own.height, own.spacing};
}

void add_constraint(std::vector<SpanConstraint>& list, uint64_t first, uint64_t span, double required) {
    list.push_back({first, span, required});
}

namespace {

// One entry per span, where it was first listed, with the largest need it
// was listed with.
void merge_repeated_spans(std::vector<SpanConstraint>& list) {
    // Indexes are sorted instead of the list, so the entries can be put back in the order they
    // were listed. The tie on the index makes the first of each group the earliest listed.
    std::vector<size_t> order(list.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (list[a].first != list[b].first) return list[a].first < list[b].first;
        if (list[a].span != list[b].span) return list[a].span < list[b].span;
        return a < b;
    });
    std::vector<bool> keep(list.size(), false);
    for (size_t g = 0; g < order.size();) {
        size_t e = g + 1;
        while (e < order.size() && list[order[e]].first == list[order[g]].first &&
               list[order[e]].span == list[order[g]].span)
            ++e;
        for (size_t k = g + 1; k < e; ++k)
            list[order[g]].required = std::max(list[order[g]].required, list[order[k]].required);
        keep[order[g]] = true;
        g = e;
    }
    // Packs the kept entries in listed order: (0,2,50), (1,2,30), (0,2,70) become (0,2,70),
    // (1,2,30). The order matters, because resolve_constraints works through spans of equal length
    // as they are listed.
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (keep[i]) list[out++] = list[i];
    list.resize(out);
}

// Entries the rounds may visit in all: a crafted table whose spans settle
// one entry a round (a staircase listed backwards) would otherwise cost
// rounds times spans. Real tables end their rounds long before it.
constexpr uint64_t kSpanRoundWork = uint64_t{1} << 26;

}  // namespace

// Fills the entries of sizes that are 0, which means "not known yet"; entries already set are
// never changed. With sizes {30, 0, 0} and needs of 100 for the first two and 150 for the last
// two, the second becomes 70 and then the third 80. Spans must lie within sizes, as the loops
// index it without a check.
void resolve_constraints(std::vector<SpanConstraint>& list, std::vector<double>& sizes) {
    merge_repeated_spans(list);
    // Shorter spans go first, since they have fewer unknowns and what they settle helps the longer
    // ones. The stable sort keeps the listed order among equal lengths.
    std::stable_sort(list.begin(), list.end(),
                     [](const SpanConstraint& a, const SpanConstraint& b) { return a.span < b.span; });
    // Entries visited in one round, starting from 1 so that the division below has no zero
    // divisor.
    uint64_t round_work = 1;
    for (const auto& c : list) round_work += c.span;
    // A round that changes something turns at least one 0 into a size, so the first bound is
    // enough to settle the list. The second caps the total work: spans adding up to 1023 allow
    // 65536 rounds. At least one round is allowed for any list that is not empty.
    const size_t rounds = std::min<uint64_t>(list.size() + sizes.size(), std::max<uint64_t>(1, kSpanRoundWork / round_work));
    for (size_t round = 0; round < rounds; ++round) {
        bool changed = false;
        for (const auto& c : list) {
            double sum = 0.0;
            size_t empty = 0, at = 0;
            // The index kept in at is that of the last empty entry, so it identifies the missing
            // one only when exactly one is empty.
            for (uint64_t k = c.first; k < c.first + c.span; ++k) {
                sum += sizes[k];
                if (sizes[k] == 0.0) {
                    ++empty;
                    at = k;
                }
            }
            // A span whose other entries already meet its need leaves the
            // entry at 0: nothing changes, and another round finds the same.
            if (empty == 1 && c.required > sum) {
                sizes[at] = c.required - sum;
                changed = true;
            }
        }
        if (!changed) break;
    }
    // What the rounds could not settle is shared evenly: two empty entries under a need of 90 get
    // 45 each. The spans go in order, so a later one sees the shares an earlier one gave out.
    for (const auto& c : list) {
        double sum = 0.0;
        size_t empty = 0;
        for (uint64_t k = c.first; k < c.first + c.span; ++k) {
            sum += sizes[k];
            if (sizes[k] == 0.0) ++empty;
        }
        // A span with no empty entry is left alone even when its need exceeds the sum;
        // measure_row_heights makes up such a shortfall for rows afterwards.
        if (empty == 0) continue;
        const double share = std::max(c.required - sum, 0.0) / double(empty);
        for (uint64_t k = c.first; k < c.first + c.span; ++k)
            if (sizes[k] == 0.0) sizes[k] = share;
    }
}

const text::ResolvedBorderFill* border_fill_of(const text::ResolvedStyleSet& styles, uint16_t id) {
    // Border fill ids count from 1 and 0 means none, so id 1 is the first entry. Callers get null
    // for 0 and for ids past the table.
    if (id == 0 || id > styles.border_fills.size()) return nullptr;
    return &styles.border_fills[id - 1];
}

// Places a table in a reference that starts at rx and is rw wide. With rx 100, rw 400, width 300
// and an offset of 10, a centred table starts at 160, a right-aligned one at 190 and a
// left-aligned one at 110 plus its margin.
double table_x_in_reference(const LayoutEngine& engine, const model::HwpTable& table, double rx, double rw,
                            double width) {
    const model::CommonObjAttr& cm = table.common;
    const double ox = engine.px(cm.horizontal_offset);
    switch (cm.horz_align) {
        // The free width is cut at 0, so a table wider than its reference starts at the
        // reference's left edge instead of being pushed out to the left of it.
        case model::HorzAlign::Center: return rx + std::max(rw - width, 0.0) * 0.5 + ox;
        case model::HorzAlign::Right:
        // The offset counts inwards from the right edge, hence the minus sign.
        case model::HorzAlign::Outside: return rx + std::max(rw - width, 0.0) - ox;
        default: return rx + ox + engine.px(std::max<int16_t>(table.outer_margin[0], 0));
    }
}

std::pair<double, double> stacked_caption_span(const LayoutEngine& engine, const model::HwpTable& table, double x,
                                               double width) {
    // Without a caption that includes the margins, the caption spans just the table. Otherwise it
    // also spans the room at both sides: x 50, width 200 and rooms of 4 and 6 give 46 and 210.
    if (!table.caption || !table.caption->include_margin) return {x, width};
    const InLineTableRoom room = in_line_table_room(engine, table);
    return {x - room.left, width + room.left + room.right};
}

const text::ResolvedParaStyle* para_style(const text::ResolvedStyleSet& styles, uint16_t id) {
    // Unlike border fill ids, these count from 0. Null stands for an unknown style, and callers
    // then take its spacing and margins as 0.
    return id < styles.para_styles.size() ? &styles.para_styles[id] : nullptr;
}

namespace {

CellPadding own_padding(const LayoutEngine& engine, const model::HwpCell& cell, const model::HwpTable& table) {
    // The four sides are taken together from the cell or from the table; they are not mixed side
    // by side.
    const model::Margins16& m = cell.has_margin ? cell.padding : table.padding;
    return CellPadding{engine.px(m[0]), engine.px(m[1]), engine.px(m[2]), engine.px(m[3])};
}

// The declared height of a cell too small for its padding (0 when it holds it).
double squeezing_height(const LayoutEngine& engine, const model::HwpCell& cell, const CellPadding& p) {
    // The stored height is read as signed, so a value with its top bit set comes out negative and
    // counts as no declared height.
    const int32_t h = static_cast<int32_t>(cell.height);
    if (h < 0) return 0.0;
    const double hc = engine.px(h);
    const double tb = p.top + p.bottom;
    // A declared height of 10 px under a top and bottom padding of 6 each gives 10, while 20 px
    // gives 0. A result above 0 also promises that the padding sum is above 0, which cell_padding
    // relies on when it divides by it.
    return hc > 0 && hc <= tb && tb > 0 ? hc : 0.0;
}

double cell_content(LayoutEngine& engine, const model::HwpCell& cell, const text::ResolvedStyleSet& styles,
                    uint64_t depth) {
    // With a text direction set, the longest stored line gives the height instead of the lines
    // stacked up. Without any stored line of positive width, 400 units stand in.
    if (cell.text_direction != 0) {
        int32_t widest = 0;
        for (const auto& p : cell.paragraphs)
            for (const auto& s : p.line_segs) widest = std::max(widest, s.segment_width);
        return widest > 0 ? engine.px(widest) : engine.px(400);
    }
    const auto composed = compose_for_measure(cell.paragraphs);
    return measure_cell_content_height(engine, composed, cell.paragraphs, styles, depth);
}

}  // namespace

// The held height is what the cell's content needs. When that fits a declared height the padding
// alone would fill, top and bottom shrink; when it does not, the row grows past the declared
// height anyway and the padding stays whole. The left and right sides are not touched.
CellPadding cell_padding(const LayoutEngine& engine, const model::HwpCell& cell, const model::HwpTable& table,
                         double held) {
    CellPadding p = own_padding(engine, cell, table);
    if (const double hc = squeezing_height(engine, cell, p); hc > 0 && held <= hc + 0.01) {
        // Brings the two together to half of the declared height in their own proportion: 10 px
        // with 6 and 6 gives a factor of 5/12, so 2.5 each, and 5 px remain for the content.
        const double f = hc * 0.5 / (p.top + p.bottom);
        p.top *= f;
        p.bottom *= f;
    }
    return p;
}

// Width the text lines are set in, never more than the inner width of the box. It starts from the
// cell's line length and widens to the furthest end of a stored line plus the paragraph's right
// margin, so that stored line breaks still fit.
double cell_text_width(const LayoutEngine& engine, const model::HwpCell& cell, const model::HwpTable& table,
                       const text::ResolvedStyleSet& styles, double inner) {
    if (cell.text_direction != 0) return inner;
    double w = engine.px(static_cast<double>(text::cell_line_length(cell, table)));
    for (const auto& p : cell.paragraphs) {
        // Segments marked as reflowed do not widen the result; the ones that count are those that
        // came with the paragraph.
        if (p.line_segs_reflowed) continue;
        const text::ResolvedParaStyle* s = para_style(styles, p.para_shape_id);
        const double right = s ? std::max(s->margin_right, 0.0) : 0.0;
        // Segments without width say nothing. A negative column start counts as 0, and the 64-bit
        // sum keeps two large stored values from overflowing.
        for (const auto& seg : p.line_segs)
            if (seg.segment_width > 0)
                w = std::max(w, engine.px(static_cast<double>(int64_t(std::max(seg.column_start, 0)) +
                                                              seg.segment_width)) +
                                    right);
    }
    // Within half a pixel of the box the box's own width stands.
    inner = std::max(inner, 0.0);
    // For a box of 200, widths of 199.7 and 230 both give 200, while 150 stays 150.
    return w > inner - 0.5 ? inner : std::max(w, 0.0);
}

CellPadding cell_padding(LayoutEngine& engine, const model::HwpCell& cell, const model::HwpTable& table,
                         const text::ResolvedStyleSet& styles, uint64_t depth) {
    const CellPadding p = own_padding(engine, cell, table);
    // Measuring content is costly, as it may go down into nested tables, so it is done only when
    // the declared height is too small for the padding. In other cases the overload taking the
    // held height would return the same padding.
    if (squeezing_height(engine, cell, p) <= 0.0) return p;
    return cell_padding(engine, cell, table, cell_content(engine, cell, styles, depth));
}

// Cells of one column set the widths first, the widest winning; spanning cells then fill just the
// columns that no such cell gave a width. A column with a width of its own is therefore not
// widened by a cell spanning it.
std::vector<double> compute_table_column_widths(const LayoutEngine& engine, const model::HwpTable& table,
                                                uint64_t column_count) {
    // A count beyond the grid limit is treated as no columns, so the result is empty and nothing
    // of that size is allocated.
    if (column_count > kMaxTableGridSlots) column_count = 0;
    std::vector<double> widths(column_count, 0.0);
    for (const auto& cell : table.cells)
        if (cell.col_span == 1 && cell.col < column_count)
            widths[cell.col] = std::max(widths[cell.col], engine.px(static_cast<double>(cell.width)));
    std::vector<SpanConstraint> spans;
    // resolve_constraints needs spans that lie inside the grid, so cells reaching past the last
    // column are left out. The sum is taken in 64 bits and cannot wrap.
    for (const auto& cell : table.cells)
        if (cell.col_span >= 2 && uint64_t(cell.col) + cell.col_span <= column_count)
            add_constraint(spans, cell.col, cell.col_span, engine.px(static_cast<double>(cell.width)));
    resolve_constraints(spans, widths);
    // The negated test also catches a NaN. Afterwards no column is left without a width.
    for (double& w : widths)
        if (!(w > 0)) w = engine.px(1800);
    return widths;
}

// Kept under the table's address and the column count, so the table has to stay in place and
// unchanged for as long as the entry is used.
const LayoutEngine::TableCells& kept_table_cells(LayoutEngine& engine, const model::HwpTable& table,
                                                 uint64_t column_count) {
    const auto key = std::make_pair(static_cast<const void*>(&table), column_count);
    if (auto it = engine.table_cells.find(key); it != engine.table_cells.end()) return it->second;
    LayoutEngine::TableCells kept;
    kept.column_widths = compute_table_column_widths(engine, table, column_count);
    kept.by_row.resize(table.cells.size());
    for (uint32_t i = 0; i < kept.by_row.size(); ++i) kept.by_row[i] = i;
    // Cells are listed by index in order of their first row, and the stable sort keeps those of
    // one row in the table's order.
    std::stable_sort(kept.by_row.begin(), kept.by_row.end(),
                     [&](uint32_t a, uint32_t b) { return table.cells[a].row < table.cells[b].row; });
    // A cell that covers row r starts no higher than r + 1 minus this number, which bounds how far
    // back in by_row one has to look.
    for (const auto& cell : table.cells) kept.most_rows_spanned = std::max<uint64_t>(kept.most_rows_spanned, cell.row_span);
    return engine.table_cells.emplace(key, std::move(kept)).first->second;
}

double nested_table_height(LayoutEngine& engine, const model::HwpTable& table, const text::ResolvedStyleSet& styles,
                           uint64_t depth) {
    // Ends the recursion: measuring rows measures cell contents, which calls back here one level
    // deeper for the tables inside. At the limit a table counts as having no height.
    if (depth >= kMaxTableNesting) return 0.0;
    const auto& rows = measured_rows(engine, table, table.rows, styles, depth);
    double h = rows.sum;
    // The kept sum holds the rows alone, and the spacing comes between them: three rows of 20 with
    // a spacing of 2 make 64.
    if (!rows.heights.empty()) h += double(rows.heights.size() - 1) * engine.px(table.cell_spacing);
    return h + engine.px(table.outer_margin[2]) + engine.px(table.outer_margin[3]) + stacked_caption_extent(engine, table) +
           text::side_caption_reach(table, h, styles, engine.dpi);
}

double cell_flow_table_offset(const LayoutEngine& engine, const model::HwpTable& table) {
    const auto& cm = table.common;
    // The offset moves a table down only when the table stands in the flow: not set as a
    // character, with text above and below, and placed from the top of its paragraph. In other
    // cases it adds nothing to the cell's height.
    if (cm.treat_as_char || cm.text_wrap != model::TextWrap::TopAndBottom ||
        cm.vert_rel_to != model::VertRelTo::Para || cm.vert_align != model::VertAlign::Top)
        return 0.0;
    // Read as signed and cut at 0, so an upward offset does not make the content shorter.
    return std::max(engine.px(double(int32_t(cm.vertical_offset))), 0.0);
}

// How far down an object reaches. One set as a character counts its bare height, one outside the
// flow adds the extent of its caption, and one in the flow counts down to its foot but at least
// its own height.
double cell_flow_object_reach(const LayoutEngine& engine, const model::Control& control,
                              const model::CommonObjAttr& cm, const text::ResolvedStyleSet& styles) {
    const double h = engine.px(double(cm.height));
    if (cm.treat_as_char) return h;
    if (cm.text_wrap != model::TextWrap::TopAndBottom || cm.vert_rel_to != model::VertRelTo::Para ||
        cm.vert_align != model::VertAlign::Top)
        return h + text::caption_band_extent(engine.dpi, text::object_caption(control), h, styles);
    return std::max(h, engine.px(double(text::drawing_object_foot(control, cm, styles, engine.dpi))));
}

// Tables set as characters count too; just those lying over or under the text are passed by.
// cell_line_ranges takes or skips a paragraph holding such a table as one piece.
bool holds_flow_table(const model::HwpParagraph& p) {
    for (const auto& c : p.controls)
        if (const auto* t = c.table(); t && !over_text(*t)) return true;
    return false;
}

// Stacks the tables, without their offsets in the flow. The depth goes on as given, so the caller
// adds the level for the nesting.
double flow_tables_height(LayoutEngine& engine, const model::HwpParagraph& p, const text::ResolvedStyleSet& styles,
                          uint64_t depth) {
    double h = 0.0;
    for (const auto& c : p.controls)
        if (const auto* t = c.table(); t && !over_text(*t)) h += nested_table_height(engine, *t, styles, depth);
    return h;
}

// Gives one composition per paragraph in the same order, without numbering or head texts;
// compose_cell_paragraphs is the one that adds those.
std::vector<text::ComposedParagraph> compose_for_measure(std::span<const model::HwpParagraph> paragraphs) {
    std::vector<text::ComposedParagraph> out;
    out.reserve(paragraphs.size());
    for (const auto& p : paragraphs) out.push_back(text::compose_paragraph(p));
    return out;
}

namespace {

// What a cell's composition is made from: the paragraphs' text, character
// positions and shapes, stored lines, controls and head texts.
uint64_t composition_fingerprint(const LayoutEngine& engine, std::span<const model::HwpParagraph> paragraphs) {
    uint64_t h = 0xcbf29ce484222325ull;
    // Each step depends on the value so far, so the same values in another order give another
    // result.
    auto mix = [&](uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    };
    auto bytes = [&](const void* data, size_t size) {
        // The size goes in before the bytes, so an empty range leaves its mark too and
        // neighbouring ranges do not run into each other.
        mix(size);
        if (size) mix(std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), size)));
    };
    mix(paragraphs.size());
    for (const auto& p : paragraphs) {
        mix(p.para_shape_id);
        mix(p.char_count);
        bytes(p.text.data(), p.text.size());
        // The character positions follow the text and its controls; their
        // count and ends stand for them.
        mix(p.char_offsets.size());
        if (!p.char_offsets.empty()) {
            mix(p.char_offsets[0]);
            mix(p.char_offsets[p.char_offsets.size() - 1]);
        }
        bytes(p.char_shapes.data(), p.char_shapes.size() * sizeof(model::CharShapeRef));
        bytes(p.line_segs.data(), p.line_segs.size() * sizeof(model::LineSeg));
        mix(p.tab_ext.size());
        mix(p.controls.size());
        // A control counts by its kind and address, not by what it holds.
        for (const auto& c : p.controls) {
            mix(uint64_t(c.kind()));
            mix(reinterpret_cast<uintptr_t>(&c));
        }
        // Head texts set beforehand end up in the composition through compose_cell_paragraph, so a
        // change in them has to change the fingerprint.
        if (auto it = engine.cell_heads.find(&p); it != engine.cell_heads.end()) {
            bytes(it->second.text.data(), it->second.text.size());
            mix(it->second.numbering_id);
        } else {
            // Sets a paragraph without a kept head apart from one whose kept head is empty.
            mix(0xffff'ffffull);
        }
    }
    return h;
}

}  // namespace

namespace {

LayoutEngine::ComposedCell& kept_cell(LayoutEngine& engine, std::span<const model::HwpParagraph> paragraphs,
                                      const text::ResolvedStyleSet& styles, bool with_heads) {
    // The same paragraphs are kept separately with and without heads and for each style set, since
    // the compositions differ or are measured differently.
    const auto key = std::make_tuple(static_cast<const void*>(paragraphs.data()), paragraphs.size(),
                                     static_cast<const void*>(&styles), with_heads);
    auto it = engine.composed_cells.find(key);
    // With this flag on, the entry is returned without looking at the paragraphs, so whoever
    // changes them must drop it. With it off, the fingerprint is worked out on each call and
    // decides.
    if (it != engine.composed_cells.end() && engine.owner_drops_kept) return it->second;
    const uint64_t print = composition_fingerprint(engine, paragraphs);
    if (it != engine.composed_cells.end() && it->second.fingerprint == print) return it->second;
    ++engine.cell_compositions;
    LayoutEngine::ComposedCell kept;
    kept.fingerprint = print;
    kept.paragraphs = with_heads ? compose_cell_paragraphs(engine, paragraphs, styles) : compose_for_measure(paragraphs);
    // A stale entry is replaced as a whole, which also clears its line sums; they belong to the
    // old lines and are built again when next asked for.
    if (it != engine.composed_cells.end()) {
        it->second = std::move(kept);
        return it->second;
    }
    return engine.composed_cells.emplace(key, std::move(kept)).first->second;
}

}  // namespace

const std::vector<text::ComposedParagraph>& kept_cell_composition(LayoutEngine& engine,
                                                                  std::span<const model::HwpParagraph> paragraphs,
                                                                  const text::ResolvedStyleSet& styles,
                                                                  bool with_heads) {
    // The reference points into the engine's store. When the paragraphs change, a later call may
    // overwrite that same entry.
    return kept_cell(engine, paragraphs, styles, with_heads).paragraphs;
}

// Adds up the lines of a cell once, so that cutting it over many pages need not walk them all each
// time. tops[k] is where line k of a paragraph starts, measured from the paragraph's top, and the
// last value is its whole height as cutting counts it.
const LayoutEngine::CellLineSums& kept_cell_line_sums(LayoutEngine& engine,
                                                      std::span<const model::HwpParagraph> paragraphs,
                                                      const text::ResolvedStyleSet& styles, bool with_heads) {
    LayoutEngine::ComposedCell& kept = kept_cell(engine, paragraphs, styles, with_heads);
    // Built once for each composition; kept_cell drops the sums together with the composition they
    // were made from.
    if (kept.line_sums) return *kept.line_sums;
    LayoutEngine::CellLineSums& sums = kept.line_sums.emplace();
    const auto& composed = kept.paragraphs;
    const size_t n = std::min(paragraphs.size(), composed.size());
    sums.tops.resize(n);
    sums.regular.assign(n, true);
    sums.heights.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const text::ResolvedParaStyle* s = para_style(styles, paragraphs[i].para_shape_id);
        const auto& lines = composed[i].lines;
        const size_t m = lines.size();
        // As cell_line_ranges counts a line.
        const double before = s ? s->spacing_before : 0.0;
        const double after = (s && i + 1 < composed.size()) ? s->spacing_after : 0.0;
        auto& tops = sums.tops[i];
        tops.assign(m + 1, 0.0);
        // As a cut cell's layout counts the whole paragraph.
        const double after_shown = (s && i + 1 < n) ? s->spacing_after : 0.0;
        double whole = before + after_shown;
        // A paragraph without lines still takes 400 units, the same as cell_line_ranges counts for
        // it.
        if (lines.empty()) whole += engine.px(400);
        // With 5 before, two lines of 10 spaced by 6 and 3 after, in a paragraph that is not the
        // cell's last, the tops are 0, 21 and 40 and the height is 40.
        for (size_t k = 0; k < m; ++k) {
            const CellLineRoom room = cell_line_room(engine, styles, s, paragraphs[i], composed[i], k, i + 1 < n);
            whole += room.height;
            // Nothing follows the cell's last line, so its spacing is not counted.
            if (!(i + 1 == n && k + 1 == m)) whole += room.spacing;
            double h = room.height;
            if (!(i + 1 == n && k + 1 == m)) h += room.spacing;
            if (k == 0) h += before;
            if (k + 1 == m) h += after;
            const double spacing = i + 1 == n && k + 1 == m ? 0.0 : std::max(room.spacing, 0.0);
            const double below = std::clamp((k + 1 == m ? after : 0.0) + spacing, 0.0, std::max(h, 0.0));
            // The binary search in cell_line_ranges needs tops that rise and lines clearly thicker
            // than its margin. One line that breaks this, or a NaN, which the negated tests catch,
            // sends the paragraph to the line-by-line walk.
            if (!(h >= 0.0) || !(h - below > kSkippedWellAbove)) sums.regular[i] = false;
            tops[k + 1] = tops[k] + h;
        }
        sums.heights[i] = whole;
    }
    return sums;
}

bool cell_shows_page_numbers(std::span<const model::HwpParagraph> paragraphs) {
    // Looks at the cell's own controls and does not go into tables nested in it.
    for (const auto& p : paragraphs)
        for (const auto& c : p.controls)
            if (const auto* an = c.auto_number();
                an && (an->number_type == model::NumberType::Page || an->number_type == model::NumberType::TotalPage))
                return true;
    return false;
}

namespace {

// The tops of rows of heights `h` with spacing `s` between them (n + 1 values).
std::vector<double> row_tops(const std::vector<double>& h, double s) {
    const size_t n = h.size();
    std::vector<double> top(n + 1, 0.0);
    // Spacing is added between rows but not after the last, so the final value is the table's
    // bottom: heights 20 and 30 with a spacing of 2 give 0, 22 and 52.
    for (size_t i = 0; i < n; ++i) top[i + 1] = top[i] + h[i] + (i + 1 < n ? s : 0.0);
    return top;
}

// Whether the rows' bottoms never go up, so that the first row ending past a
// point can be searched for.
bool bottoms_ascending(const std::vector<double>& h, const std::vector<double>& top) {
    // A negative spacing can break the order: heights 20 and 5 with -10 between them end at 20 and
    // 15. A NaN fails the test as well, and rows_in_window then looks through the rows one by one.
    for (size_t i = 0; i + 1 < h.size(); ++i)
        if (!(top[i] + h[i] <= top[i + 1] + h[i + 1])) return false;
    return true;
}

// Heights are built in steps that rely on their order: declared heights, content of one-row cells,
// rows left at 0 filled from spans, growth under spanning cells, a default for what is still
// empty, and last the fit to the stored table height.
std::vector<double> measure_row_heights(LayoutEngine& engine, const model::HwpTable& table, uint64_t row_count,
                                        const text::ResolvedStyleSet& styles, uint64_t depth) {
    // The second list holds just what content and padding need, without declared heights, so the
    // last step knows how far the bottom row may shrink.
    std::vector<double> height(row_count, 0.0), minimum(row_count, 0.0);
    for (const auto& cell : table.cells) {
        const int32_t ch = static_cast<int32_t>(cell.height);
        if (cell.row_span == 1 && cell.row < row_count && ch >= 0)
            height[cell.row] = std::max(height[cell.row], engine.px(ch));
    }
    for (const auto& cell : table.cells) {
        if (cell.row_span != 1 || cell.row >= row_count) continue;
        const double content = cell_content(engine, cell, styles, depth);
        // Passes on the content height just measured, which saves the overload that would measure
        // the cell again.
        const CellPadding pad = cell_padding(engine, cell, table, content);
        const double need = pad.top + content + pad.bottom;
        minimum[cell.row] = std::max(minimum[cell.row], need);
        height[cell.row] = std::max(height[cell.row], need);
    }
    std::vector<SpanConstraint> spans;
    for (const auto& cell : table.cells) {
        const int32_t ch = static_cast<int32_t>(cell.height);
        if (cell.row_span >= 2 && uint64_t(cell.row) + cell.row_span <= row_count && ch >= 0)
            add_constraint(spans, cell.row, cell.row_span, engine.px(ch));
    }
    // Rows have their content heights by now, so this fills only those still at 0. A span needing
    // more than its rows give is met in the next loop.
    resolve_constraints(spans, height);
    // Those ending higher first, as measurement grows the rows.
    for (const size_t ci : text::cells_by_last_row(table)) {
        const auto& cell = table.cells[ci];
        if (cell.row_span < 2 || uint64_t(cell.row) + cell.row_span > row_count) continue;
        const auto composed = compose_for_measure(cell.paragraphs);
        // Measured after the one-row cells have set their rows, so the cell adds only what those
        // rows lack.
        const double content = measure_cell_content_height(engine, composed, cell.paragraphs, styles, depth);
        const CellPadding pad = cell_padding(engine, cell, table, content);
        double need = pad.top + content + pad.bottom;
        // A spanning cell declared taller than its rows makes the last of
        // them taller, as content would (the stored table height counts it).
        if (static_cast<int32_t>(cell.height) >= 0) need = std::max(need, engine.px(static_cast<int32_t>(cell.height)));
        double sum = 0.0;
        for (uint64_t r = cell.row; r < uint64_t(cell.row) + cell.row_span; ++r) sum += height[r];
        // The shortfall goes to the last row spanned: a need of 100 over rows of 30 and 40 makes
        // the last one 70. Cells handled later see the grown row in their sums.
        if (need > sum) height[cell.row + cell.row_span - 1] += need - sum;
    }
    for (double& h : height)
        if (!(h > 0)) h = engine.px(400);
    // A table that is not set as a character may store a height smaller than its rows add up to.
    // The last row then gives way, provided that all cells are one row high and declare a height.
    if (row_count >= 2 && !table.common.treat_as_char && table.common.height != 0) {
        bool fixed = true;
        for (const auto& cell : table.cells)
            if (cell.row_span != 1 || static_cast<int32_t>(cell.height) < 0) fixed = false;
        if (fixed) {
            // What the stored height leaves for the last row: 100 with a first row of 40 and no
            // spacing leaves 60.
            double last = engine.px(static_cast<double>(table.common.height)) -
                          engine.px(table.cell_spacing) * double(row_count - 1);
            for (uint64_t r = 0; r + 1 < row_count; ++r) last -= height[r];
            // The last row is only ever made smaller, and not below what its content needs: from
            // 70 it goes to 60 if the content fits in 60, and otherwise stays at 70.
            if (last > 0 && last < height.back() && last >= minimum.back()) height.back() = last;
        }
    }
    return height;
}

}  // namespace

std::vector<double> compute_row_heights(LayoutEngine& engine, const model::HwpTable& table, uint64_t row_count,
                                        const std::vector<double>* measured, const text::ResolvedStyleSet& styles,
                                        uint64_t depth) {
    if (row_count > kMaxTableGridSlots) row_count = 0;
    // Heights measured elsewhere are taken as they are, cut to the row count or filled up with
    // rows of 400 units.
    if (measured) {
        std::vector<double> h(measured->begin(), measured->begin() + std::min<size_t>(measured->size(), row_count));
        while (h.size() < row_count) h.push_back(engine.px(400));
        return h;
    }
    return measured_rows(engine, table, row_count, styles, depth).heights;
}

const LayoutEngine::MeasuredRows& measured_rows(LayoutEngine& engine, const model::HwpTable& table, uint64_t row_count,
                                                const text::ResolvedStyleSet& styles, uint64_t depth) {
    // Capped before the key is made, so all counts beyond the limit share the entry for a table
    // without rows.
    if (row_count > kMaxTableGridSlots) row_count = 0;
    // Measured once for the pages kept: a table cut over pages is asked for
    // its rows on each, and so is every table nested in its cells.
    const auto key = std::make_tuple(static_cast<const void*>(&table), row_count, depth, static_cast<const void*>(&styles));
    if (auto it = engine.row_heights.find(key); it != engine.row_heights.end()) return it->second;
    ++engine.row_height_measures;
    LayoutEngine::MeasuredRows rows;
    rows.heights = measure_row_heights(engine, table, row_count, styles, depth);
    // The sum leaves the cell spacing out while the tops include it; nested_table_height adds the
    // spacing itself.
    for (double h : rows.heights) rows.sum += h;
    rows.tops = row_tops(rows.heights, engine.px(table.cell_spacing));
    rows.bottoms_ascending = bottoms_ascending(rows.heights, rows.tops);
    // Measuring may have kept the rows of the tables nested in this one; the
    // map keeps every entry where it is.
    return engine.row_heights.emplace(key, std::move(rows)).first->second;
}

// Returns the largest of three measures: the bottom of the last stored line, the tallest object
// set in a line, and the paragraphs with block objects stacked among them. Nested tables are
// measured one level deeper, which is what ends the recursion.
double measure_cell_content_height(LayoutEngine& engine, std::span<const text::ComposedParagraph> composed,
                                   std::span<const model::HwpParagraph> paragraphs, const text::ResolvedStyleSet& styles,
                                   uint64_t depth) {
    const size_t n = std::min(composed.size(), paragraphs.size());
    double text_height = 0.0, overlap = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const auto& p = paragraphs[i];
        const auto& cp = composed[i];
        const text::ResolvedParaStyle* s = para_style(styles, p.para_shape_id);
        const double before = s ? s->spacing_before : 0.0;
        // The spacing after the last paragraph is not part of the content, just as the spacing
        // after the last line is not.
        const double after = (s && i + 1 < n) ? s->spacing_after : 0.0;
        double lines = 0.0;
        if (!cp.lines.empty()) {
            for (size_t k = 0; k < cp.lines.size(); ++k) {
                const auto& line = cp.lines[k];
                const CellLineRoom room = cell_line_room(engine, styles, s, p, cp, k, i + 1 < n);
                lines += room.height;
                if (!(i + 1 == n && k + 1 == cp.lines.size())) lines += room.spacing;
            }
        } else {
            // A paragraph without lines is given one line by the font at its start, or by its
            // first character shape. Without a known size, 1000 units stand in for the font, and
            // without a style, 600 units for the spacing.
            uint32_t id = 0;
            if (auto at = p.char_shape_id_at(0)) id = *at;
            else if (!p.char_shapes.empty()) id = p.char_shapes[0].char_shape_id;
            double g = font_size_of(styles, id);
            if (!(g > 0)) g = engine.px(1000);
            lines = g + (s ? line_spacing_for(s, g) : engine.px(600));
        }
        text_height += before + lines + after;
        // A paragraph holding tables in the cell's flow and nothing to show
        // itself is as tall as the larger of its lines and its tables: the
        // lines lie beside the tables.
        if (!text::has_visible_text(p.text)) {
            double tables = 0.0;
            for (const auto& c : p.controls)
                if (const auto* t = c.table(); t && !t->common.treat_as_char && !over_text(*t))
                    tables += nested_table_height(engine, *t, styles, depth + 1);
            // The text sum and the block sum both count this paragraph, so the smaller share is
            // taken off again: lines of 20 beside tables of 80 add 100 and give back 20, leaving
            // 80.
            const double own = before + lines + after;
            if (tables > 0.0 && own > 0.0) overlap += std::min(own, tables);
        }
    }
    // Objects set as characters share the lines, so only the tallest matters; block objects stand
    // one below another and add up.
    double inline_max = 0.0, block = 0.0;
    for (const auto& p : paragraphs) {
        for (const auto& c : p.controls) {
            double h = 0.0;
            bool is_inline = false;
            if (const auto* t = c.table()) {
                // One in front of the text or behind it takes no room.
                if (over_text(*t)) continue;
                h = nested_table_height(engine, *t, styles, depth + 1) + cell_flow_table_offset(engine, *t);
                is_inline = t->common.treat_as_char;
            } else if (const auto* sh = c.shape()) {
                if (over_text(sh->common())) continue;
                // The part that belongs to the paragraph's first line is taken off, since the
                // lines are already summed in text_height.
                h = text::block_object_room(p, c, sh->common(), styles, engine.dpi, &p != &paragraphs.back()) -
                    text::first_line_object_room(p, c, &p != &paragraphs.back(), styles, engine.dpi);
                is_inline = sh->common().treat_as_char;
            } else if (const auto* pic = c.picture()) {
                if (over_text(pic->common)) continue;
                // A picture alone in its cell counts as one set in a line: its bare height
                // competes with the text's instead of being added to it.
                is_inline = pic->common.treat_as_char || sole_block_picture(paragraphs, *pic);
                h = is_inline ? engine.px(static_cast<double>(pic->common.height))
                              : text::block_object_room(p, c, pic->common, styles, engine.dpi,
                                                         &p != &paragraphs.back()) -
                                    text::first_line_object_room(p, c, &p != &paragraphs.back(), styles, engine.dpi);
            } else if (const auto* eq = c.equation()) {
                h = text::equation_height_px(*eq, engine.dpi);
                is_inline = eq->common.treat_as_char;
            } else {
                continue;
            }
            if (is_inline) inline_max = std::max(inline_max, h);
            else block += h;
        }
    }
    double extent = 0.0;
    // Stored positions help only with two or more paragraphs, where the last line's bottom shows
    // how far down the content reached. The two values are added as doubles, so the sum cannot
    // overflow.
    if (paragraphs.size() >= 2 && !paragraphs.back().line_segs.empty()) {
        const auto& last = paragraphs.back();
        const auto& seg = last.line_segs.back();
        double e = double(seg.vertical_pos) + double(seg.line_height);
        extent = engine.px(e);
        const double lh = engine.px(seg.line_height);
        for (const auto& c : last.controls)
            if (const auto* t = c.table()) {
                const double th = nested_table_height(engine, *t, styles, depth + 1);
                // The stored bottom already includes the line itself, so only the excess counts: a
                // table of 80 on a line of 20 adds 60.
                if (th > lh) extent += th - lh;
            }
    }
    return std::max({extent, inline_max, text_height + block - overlap});
}

// A head text kept for this very paragraph wins and leaves engine.numbering untouched; otherwise
// the head is built with the engine's numbering state. Without a head the plain composition is
// returned.
text::ComposedParagraph compose_cell_paragraph(LayoutEngine& engine, const model::HwpParagraph& paragraph,
                                               const text::ResolvedStyleSet& styles) {
    text::ComposedParagraph cp = text::compose_paragraph(paragraph);
    if (auto it = engine.cell_heads.find(&paragraph); it != engine.cell_heads.end()) {
        cp.numbering_text = it->second.text;
        cp.head_numbering_id = it->second.numbering_id;
        return cp;
    }
    if (auto with_head = layout::build_paragraph_head_text(engine.numbering, &cp, paragraph, styles, 0))
        return std::move(*with_head);
    return cp;
}

std::vector<text::ComposedParagraph> compose_cell_paragraphs(LayoutEngine& engine,
                                                             std::span<const model::HwpParagraph> paragraphs,
                                                             const text::ResolvedStyleSet& styles) {
    // The cell gets a numbering state of its own, so its lists start afresh and do not shift those
    // of the surrounding text. The saved state has to be put back on any way out, and the
    // paragraphs have to be composed in order.
    layout::NumberingState saved = std::exchange(engine.numbering, layout::NumberingState{});
    std::vector<text::ComposedParagraph> out;
    out.reserve(paragraphs.size());
    for (const auto& p : paragraphs) out.push_back(compose_cell_paragraph(engine, p, styles));
    engine.numbering = std::move(saved);
    return out;
}

namespace {

// Finds the rows that a window of the given height, starting at offset in the table, shows, as a
// half-open range. The search may halve its steps only because the caller states whether the
// bottoms ascend.
SplitRowRange rows_in_window(const std::vector<double>& h, const std::vector<double>& top, bool ascending,
                             double offset, double available) {
    const size_t n = h.size();
    if (n == 0) return {};
    // The first row whose bottom satisfies `past`.
    auto first_row = [&](auto past) -> size_t {
        if (ascending) {
            size_t lo = 0, hi = n;
            while (lo < hi) {
                const size_t mid = lo + (hi - lo) / 2;
                if (past(top[mid] + h[mid])) hi = mid;
                else lo = mid + 1;
            }
            return lo;
        }
        // Out of order, the first match can lie anywhere, so the rows are tried from the top.
        for (size_t i = 0; i < n; ++i)
            if (past(top[i] + h[i])) return i;
        return n;
    };
    size_t start = 0;
    // A row that ends exactly at the offset belongs to the window before and is not shown again.
    if (offset > 0) start = first_row([&](double bottom) { return bottom > offset; });
    const double e = offset + available;
    size_t end = n;
    // No available height, or an unlimited one, means that the window runs to the table's end.
    // Otherwise the first row that reaches the window's end is its last.
    if (available > 0 && available < kMaxFinite) {
        const size_t i = first_row([&](double bottom) { return bottom >= e; });
        if (i < n) end = i + 1;
    }
    if (start < end) {
        const size_t r = end - 1;
        // Visible part of the last row. It is left for the next window when it is under both half
        // the row and 10 px: 8 px of a 40 px row are dropped, 12 px are kept. This can leave the
        // range empty, and its height is then 0.
        const double v = e - top[r];
        if (h[r] > v && v < std::min(0.5 * h[r], 10.0)) end = r;
    }
    double height = start < end ? top[end] - top[start] : 0.0;
    // A window from a row's top (or the table's) that ends inside its last
    // row shows that row down to the window's end; one starting inside its
    // first row leaves the caller to count what that row showed before.
    if (offset <= 0 && !std::isnan(available) && height >= available)
        height = available;
    else if (offset > 0 && start < end && offset <= top[start] && available > 0 && height >= e - top[start])
        height = e - top[start];
    return SplitRowRange{start, end, height, 0.0};
}

}  // namespace

SplitRowRange visible_row_range(const std::vector<double>& h, double s, double offset, double available) {
    if (h.empty()) return {};
    // For heights that are not kept by the engine; the tops and their order are worked out on each
    // call, while the overload below takes them ready-made.
    const std::vector<double> top = row_tops(h, s);
    return rows_in_window(h, top, bottoms_ascending(h, top), offset, available);
}

SplitRowRange visible_row_range(const LayoutEngine::MeasuredRows& rows, double offset, double available) {
    return rows_in_window(rows.heights, rows.tops, rows.bottoms_ascending, offset, available);
}

// Gives for each paragraph the half-open range of lines a window shows, after passing over skip
// pixels of the cell. Two amounts are carried through the paragraphs: skip runs down to 0 first,
// and from then on room runs down to 0. Empty ranges mark paragraphs outside the window.
std::vector<std::pair<uint64_t, uint64_t>> cell_line_ranges(LayoutEngine& engine,
                                                            std::span<const model::HwpParagraph> paragraphs,
                                                            std::span<const text::ComposedParagraph> composed,
                                                            double skip, double available,
                                                            const text::ResolvedStyleSet& styles, uint64_t depth,
                                                            const LayoutEngine::CellLineSums* sums,
                                                            bool takes_taller_first_line) {
    double room = available > 0 ? available : kMaxFinite;
    const size_t n = std::min(paragraphs.size(), composed.size());
    std::vector<std::pair<uint64_t, uint64_t>> out;
    out.reserve(n);
    auto tables_height = [&](const model::HwpParagraph& p) { return flow_tables_height(engine, p, styles, depth + 1); };
    // A paragraph taken or skipped whole. One that runs past the window's
    // end (a table cut inside) is the window's last: what follows it goes
    // on the next piece, which shows it from its start. One the window's
    // start cuts takes from the room what it still shows below the start.
    // Whether the window has taken anything yet.
    bool taken = false;
    // Returns true when the paragraph lies wholly above the window. With 30 left to skip and a
    // height of 50, it shows its last 20 and a room of 100 falls to 80.
    auto whole = [&](double E) {
        if (skip > 0) {
            if (skip >= E) {
                skip -= E;
                return true;
            }
            E -= skip;
            skip = 0.0;
        }
        if (room > 0) room = room >= E ? room - E : 0.0;
        taken = true;
        return false;
    };
    for (size_t i = 0; i < n; ++i) {
        const auto& p = paragraphs[i];
        const auto& cp = composed[i];
        const text::ResolvedParaStyle* s = para_style(styles, p.para_shape_id);
        const double before = s ? s->spacing_before : 0.0;
        const double after = (s && i + 1 < composed.size()) ? s->spacing_after : 0.0;
        const uint64_t m = cp.lines.size();
        auto line_h = [&](size_t k) {
            const CellLineRoom r = cell_line_room(engine, styles, s, p, cp, k, i + 1 < n);
            return !(i + 1 == n && k + 1 == m) ? r.height + r.spacing : r.height;
        };
        // The window is full, so this paragraph and those after it show nothing, but they still
        // get an entry to keep the result in step with the paragraphs.
        if (room <= 0) {
            out.push_back({0, 0});
            continue;
        }
        if (holds_flow_table(p)) {
            double text = before + after;
            for (size_t k = 0; k < m; ++k) text += line_h(k);
            // Lines and tables lie beside each other, so the tallest measure counts, the stored
            // room among them. The paragraph is not cut between lines: it gives all its lines, or
            // an empty range at its end when it was passed over.
            const double E = std::max({tables_height(p), text, text::stored_table_paragraph_room(paragraphs, i, engine.dpi)});
            out.push_back(whole(E) ? std::pair<uint64_t, uint64_t>{m, m} : std::pair<uint64_t, uint64_t>{0, m});
            continue;
        }
        if (m == 0) {
            double t = tables_height(p);
            if (!(t > 0) || p.controls.empty()) t = engine.px(400);
            (void)whole(before + t + after);
            out.push_back({0, 0});
            continue;
        }
        uint64_t start = 0, end = 0;
        size_t k = 0;
        // The shortcut is taken only when the sums fit this composition, the lines are regular and
        // the window starts inside the paragraph. In other cases the loop below does the same work
        // line by line.
        if (skip > 0 && sums && i < sums->tops.size() && sums->regular[i] && sums->tops[i].size() == m + 1 &&
            skip < sums->tops[i][m] - kSkippedWellAbove) {
            // The lines ending well above a window starting in the paragraph
            // are skipped whole, as going over them one by one skips them;
            // from there on they are gone over one by one, and the line
            // the window starts at takes what is left of the skip to none.
            const auto& tops = sums->tops[i];
            // Counts the lines that end clearly above the window's start. With tops of 0, 21, 40
            // and 59 and a skip of 45, two lines are passed, 5 remain to skip, and the walk goes
            // on at the third.
            const size_t above = size_t(std::lower_bound(tops.begin() + 1, tops.end(), skip - kSkippedWellAbove) -
                                        (tops.begin() + 1));
            if (above > 0) {
                skip = std::max(skip - tops[above], 0.0);
                start = end = k = above;
            }
        }
        for (; k < m; ++k) {
            const CellLineRoom line = cell_line_room(engine, styles, s, p, cp, k, i + 1 < n);
            const bool last_of_cell = i + 1 == n && k + 1 == m;
            double h = last_of_cell ? line.height : line.height + line.spacing;
            if (k == 0) h += before;
            if (k + 1 == m) h += after;
            // A line fits when its own height does: its line spacing and the
            // paragraph's spacing after may run past the cut, and the piece
            // after the cut goes on below such a line.
            const double spacing = last_of_cell ? 0.0 : std::max(line.spacing, 0.0);
            const double below = std::clamp((k + 1 == m ? after : 0.0) + spacing, 0.0, h);
            if (skip > 0) {
                // A line is above the window once its own height is, though the spacing below it
                // may not be: a line of 10 with a spacing of 6 is passed by a skip of 10. This
                // mirrors the fit test below, so a line taken by one window is not shown again by
                // the next.
                if (skip + kLineFitSlack >= h - below) {
                    skip = std::max(skip - h, 0.0);
                    start = end = k + 1;
                    continue;
                }
                // The window starts inside this line, which is then shown from its top and takes
                // its full height from the room.
                skip = 0.0;
            }
            // With 12 px left, a line of 10 with a spacing of 6 still fits; the spacing runs past
            // the cut and the room becomes 0.
            if (room > 0 && h - below <= room + kLineFitSlack) {
                room = h <= room ? room - h : 0.0;
                end = k + 1;
                if (room <= 0) break;
            } else {
                // Nothing of the window is taken yet: a line taller than
                // the window goes on it, clipped.
                if (takes_taller_first_line && room > 0 && !taken) end = k + 1;
                room = 0.0;
                break;
            }
        }
        // Tells later paragraphs that the window is no longer empty, so a line too tall for it is
        // not forced in after others.
        if (end > start) taken = true;
        out.push_back({start, std::max(start, end)});
    }
    return out;
}

// Adds at most two nodes to the parent: a rectangle holding solid colour, pattern and gradient
// together, and after it the picture, both with the same box. Without a fill nothing is added.
void build_fill_nodes(RenderTree& tree, RenderNode& parent, const text::ResolvedBorderFill* fill, double x, double y,
                      double width, double height, std::span<const model::BinDataContent> bin_data) {
    if (!fill) return;
    const BoundingBox box{x, y, width, height};
    if (fill->has_solid || fill->pattern || fill->gradient) {
        layout::RectangleNode r;
        if (fill->has_solid) r.style.fill_color = fill->solid_color;
        if (fill->pattern)
            r.style.pattern = layout::FillPattern{static_cast<uint32_t>(fill->pattern->kind), fill->pattern->color,
                                                  fill->pattern->background};
        // The rectangle carries only the fill, so no outline is given to it here.
        r.style.stroke_width = 0.0;
        if (fill->gradient) r.gradient = layout::gradient_fill_of(*fill->gradient);
        parent.children.push_back(tree.make_node(std::move(r), box));
    }
    if (fill->image && fill->image->bin_id != 0) {
        const model::BinDataContent* item = find_bin_item(bin_data, fill->image->bin_id);
        // When the picture is not found, or its bytes are not available within the limit, the
        // colour node added before still stands.
        if (!item) return;
        layout::SharedBytes bytes = item->bin_data_shared_bytes_limited(kPictureByteLimit);
        if (!bytes) return;
        layout::ImageNode img;
        img.data = std::move(bytes);
        img.bin_data_id = fill->image->bin_id;
        // Effect values of 4 and above fall back to 0.
        img.effect = fill->image->effect < 4 ? fill->image->effect : 0;
        img.fill_mode = static_cast<uint8_t>(fill->image->mode);
        img.brightness = fill->image->brightness;
        img.contrast = fill->image->contrast;
        parent.children.push_back(tree.make_node(std::move(img), box));
    }
}

const model::BinDataContent* find_bin_item(std::span<const model::BinDataContent> items, uint16_t id) {
    if (id == 0) return nullptr;
    // The id is first read as a position counted from 1, so item 3 of the list answers to id 3
    // whatever id it carries itself. Only ids past the end of the list are looked up by the items'
    // own ids.
    if (size_t(id - 1) < items.size()) return &items[id - 1];
    for (const auto& b : items)
        if (b.bin_data_id == id) return &b;
    return nullptr;
}

// Appends one width per table in the order given and leaves earlier contents of out in place.
// Columns of 50, 60 and 40 with a spacing of 2 give 154; the outer margins are not included.
void collect_table_widths(const LayoutEngine& engine, std::span<const model::HwpTable* const> tables,
                          std::vector<double>& out) {
    for (const model::HwpTable* t : tables) {
        const auto widths = compute_table_column_widths(engine, *t, t->cols);
        double w = 0.0;
        for (double v : widths) w += v;
        if (!widths.empty()) w += double(widths.size() - 1) * engine.px(t->cell_spacing);
        out.push_back(w);
    }
}

}  // namespace drel::shape
