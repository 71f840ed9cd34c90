#include "worker/word_to_hwp/tables.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "docx/record_ops.h"
#include "docx/styles/effective.h"
#include "docx/styles/overlays.h"
#include "docx/styles/table_styles.h"
#include "parser/hwpx/attrs.h"
#include "worker/word_to_hwp/borders.h"
#include "worker/word_to_hwp/lengths.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/paragraphs.h"
#include "worker/word_to_hwp/property_checks.h"
#include "worker/word_to_hwp/records.h"
#include "worker/word_to_hwp/value_functions.h"

namespace mirn::word_to_hwp {

namespace {

namespace docx = tressel::docx;

constexpr std::array<std::string_view, 11> kCarriedTableKeys = {
    "width", "widthPct", "align", "indent", "cellSpacing", "borders", "cellMargins", "cellMarginsMask", "fixed",
    "look", "shading"};
constexpr std::array<std::string_view, 2> kCarriedExceptionKeys = {"cellMargins", "cellMarginsMask"};
constexpr uint64_t kTableGridLimit = 4'000'000;
constexpr doc::Quad kDefaultCellMargins = {0.0f, 5.4f, 0.0f, 5.4f};
// The room (points) left to the empty line of a paragraph that holds a
// table set between lines: the least exact pitch a word paragraph keeps.
constexpr float kTableLineRoom = 0.7f;

std::unexpected<std::string> refuse(WordToHwpContext& ctx, std::string_view source_id, std::string_view kind,
                                    std::string_view reason) {
    return fail(record_mapping_gap(ctx.report, source_id, kind, reason));
}

// What the conditional formats that apply to one cell set, merged.
struct Accumulated {
    doc::CharProps run;
    std::optional<doc::CellSpacing> cell_spacing, row_cell_spacing;
    std::optional<doc::Borders> borders;
    std::optional<doc::Rgb> shading;
    std::optional<bool> fit_text;
    bool shading_nil = false;  // a shading of pattern nil: the cell drops the shading beneath
    std::optional<doc::CellVAlign> valign;
    std::optional<doc::Justification> align;
};

void merge(Accumulated& acc, const docx::TableConditionProps& c, bool take_borders) {
    docx::overlay_char_props(acc.run, c.run_props);
    if (c.cell_spacing) acc.cell_spacing = c.cell_spacing;
    if (c.row_cell_spacing) acc.row_cell_spacing = c.row_cell_spacing;
    if (take_borders && c.borders) acc.borders = c.borders;
    if (c.shading || c.shading_binding) {
        acc.shading = c.shading;
        acc.shading_nil = false;
        if (c.shading_binding) {
            const auto& attributes = c.shading_binding->attributes;
            const auto pattern = attributes.find("w:val");
            acc.shading_nil = pattern != attributes.end() && pattern->second == "nil";
        }
    }
    if (c.fit_text) acc.fit_text = c.fit_text;
    if (c.valign) acc.valign = c.valign;
    if (c.align) acc.align = c.align;
}

bool empty_paragraph_block(const doc::BlockRef& block) {
    const auto* p = std::get_if<doc::Paragraph>(&block->v);
    return p && p->text.empty();
}

model::VertAlign vertical_align(std::optional<doc::CellVAlign> v) {
    if (!v) return model::VertAlign::Top;
    switch (*v) {
        case doc::CellVAlign::Center: return model::VertAlign::Center;
        case doc::CellVAlign::Bottom: return model::VertAlign::Bottom;
        default: return model::VertAlign::Top;
    }
}

// Whether every paragraph of every row but the last keeps with the next:
// with rows that may not split, the table breaks over a page nowhere, as a
// word table kept on one page. (True for a table of one row.)
bool rows_keep_with_next(const WordToHwpContext& ctx, const doc::Table& table,
                         const std::optional<docx::ResolvedTableStyle>& style) {
    const doc::ParaProps* table_para = style ? &style->para : nullptr;
    for (size_t k = 0; k + 1 < table.rows.size(); ++k)
        for (const doc::Cell& c : table.rows[k].cells)
            for (const doc::BlockRef& block : c.blocks) {
                const auto* p = std::get_if<doc::Paragraph>(&block->v);
                if (p && !docx::effective_paragraph_props(ctx.word.styles, p->props, table_para).keep_next)
                    return false;
            }
    return true;
}

// The pitch (HWPUNIT) and the height of the tallest characters of
// paragraph p set at a fixed pitch; none for a paragraph at another spacing
// or holding an object in its lines.
std::optional<std::pair<int32_t, int32_t>> fixed_pitch_and_text(const WordToHwpContext& ctx,
                                                                const model::HwpParagraph& p) {
    const auto& shapes = ctx.document.doc_info.para_shapes;
    if (p.para_shape_id >= shapes.size() || shapes[p.para_shape_id].line_spacing_type != model::LineSpacingType::Fixed)
        return std::nullopt;
    for (const model::Control& c : p.controls)
        if (c.table() || c.picture() || c.shape() || c.equation()) return std::nullopt;
    const auto& chars = ctx.document.doc_info.char_shapes;
    int32_t size = 0;
    for (const model::CharShapeRef& r : p.char_shapes)
        if (r.char_shape_id < chars.size()) size = std::max(size, chars[r.char_shape_id].base_size);
    if (size <= 0) return std::nullopt;
    // The pitch is kept in half HWPUNITs.
    return std::pair{shapes[p.para_shape_id].line_spacing / 2, size};
}

// The room a line of paragraph p at a fixed pitch leaves beside its text
// (HWPUNIT): the pitch less the height of its tallest characters. None
// for a paragraph at another spacing or holding an object in its lines.
std::optional<int32_t> fixed_pitch_room(const WordToHwpContext& ctx, const model::HwpParagraph& p) {
    const auto set = fixed_pitch_and_text(ctx, p);
    if (!set) return std::nullopt;
    return std::max<int32_t>(set->first - set->second, 0);
}

// Whether paragraph p is set at a fixed pitch just as tall as its tallest
// characters, its lines leaving no room beside their text.
bool fixed_pitch_at_text_height(const WordToHwpContext& ctx, const model::HwpParagraph& p) {
    const auto set = fixed_pitch_and_text(ctx, p);
    return set && set->first == set->second;
}

// HWP sets a line at a fixed pitch at the top of its room, what the pitch
// leaves over below the text; a word processor sets a line of exact height
// at its foot, that room above the text. Converting HWP cells, our HWP to
// DOCX direction sets the text where HWP does by taking the room above the
// cell's first line off the cell's top margin, as far as the margin goes;
// it then sets the room below the last of the paragraphs at that pitch
// which follow one another from the top (where another paragraph follows
// them), and what the top could not give of the room below the cell's last
// line, which HWP does not count, comes off the bottom margin. A cell that
// names its top or bottom margin only (or both), below the table's, shows
// that cut (a cell's own margins name all four sides): the margin gets back
// the room of the line beside it, as far as the table's margin reaches,
// and the spacing after those paragraphs gives back what was set there.
// The cell's text then stands where it stood in HWP and its row is as tall
// again; in a word file's cell set so, HWP sets the text nearer to where a
// word processor shows it. (A cell at the table's own margins, or above
// them, keeps its margins.)
Status give_back_line_room(WordToHwpContext& ctx, const doc::CellProps& props, model::HwpCell& cell,
                           const model::Margins16& table_padding) {
    std::vector<model::HwpParagraph>& paragraphs = cell.paragraphs;
    if (paragraphs.empty() || !props.margins || !props.margins_mask || (*props.margins_mask & 0b1010u) != 0) return {};
    const uint8_t named = *props.margins_mask;
    std::vector<int32_t> rooms(paragraphs.size(), 0);
    for (size_t i = 0; i < paragraphs.size(); ++i) rooms[i] = fixed_pitch_room(ctx, paragraphs[i]).value_or(0);
    int16_t& top = cell.padding[2];
    int16_t& bottom = cell.padding[3];
    int32_t carried = 0;  // what the top took back for paragraphs that reach the cell's last
    if ((named & 1u) && rooms.front() > 0 && top < table_padding[2]) {
        const int32_t back = std::min<int32_t>(rooms.front(), int32_t{table_padding[2]} - top);
        top = static_cast<int16_t>(top + back);
        size_t last = 0;
        while (last + 1 < paragraphs.size() && rooms[last + 1] > 0) ++last;
        if (last + 1 == paragraphs.size()) {
            carried = back;
        } else {
            // The room went below these paragraphs, as spacing after the
            // last of them (kept in half HWPUNITs).
            model::HwpParagraph& p = paragraphs[last];
            model::ParaShape shape = ctx.document.doc_info.para_shapes[p.para_shape_id];
            const int32_t after = std::max(shape.spacing_after, 0);
            if (after > 0) {
                shape.spacing_after = std::max(after - 2 * back, 0);
                const auto id = intern_para_shape(ctx, shape);
                if (!id) return std::unexpected(id.error());
                p.para_shape_id = *id;
            }
        }
    }
    // Further down, after a paragraph of one row at its text's height, the
    // word cell sets the spacing HWP keeps below that row above the text of
    // the next paragraphs at a pitch (our HWP to DOCX direction took it off
    // the spacing after that row) and puts it back below the last of them:
    // HWP, setting their room below their text, gets it back after that
    // row, and the spacing after the last of them (or, at the cell's last
    // paragraph, the bottom margin) gives back what stood for it.
    for (size_t i = 1; i < paragraphs.size(); ++i) {
        if (rooms[i] <= 0 || !fixed_pitch_at_text_height(ctx, paragraphs[i - 1])) continue;
        const int32_t back = rooms[i];
        size_t last = i;
        while (last + 1 < paragraphs.size() && rooms[last + 1] > 0) ++last;
        const auto add_after = [&](model::HwpParagraph& p, int32_t half_units) -> Status {
            model::ParaShape shape = ctx.document.doc_info.para_shapes[p.para_shape_id];
            shape.spacing_after = std::max(std::max(shape.spacing_after, 0) + half_units, 0);
            const auto id = intern_para_shape(ctx, shape);
            if (!id) return std::unexpected(id.error());
            p.para_shape_id = *id;
            return {};
        };
        if (auto given = add_after(paragraphs[i - 1], 2 * back); !given) return given;
        if (last + 1 == paragraphs.size()) {
            carried = std::max(carried, back);
        } else if (auto taken = add_after(paragraphs[last], -2 * back); !taken) {
            return taken;
        }
        i = last;
    }
    if ((named & 4u) && rooms.back() > carried && bottom < table_padding[3])
        bottom = static_cast<int16_t>(bottom + std::min<int32_t>(rooms.back() - carried, int32_t{table_padding[3]} - bottom));
    return {};
}

// Whether a table goes between the lines of its paragraph (see
// convert_table_to_hwp): outside notes, boxes, headers and footers, one
// whose rows may break over a page.
bool sets_between_lines(const WordToHwpContext& ctx, const doc::Table& table,
                        const std::optional<docx::ResolvedTableStyle>& style) {
    if (!ctx.stories_in_progress.empty()) return false;
    const bool all_cant_split = std::ranges::all_of(table.rows, [](const doc::Row& r) { return r.props.cant_split; });
    return !(all_cant_split && rows_keep_with_next(ctx, table, style));
}

// The height of an empty paragraph that holds nothing but one line of
// exact height and no spacing, which our HWP to DOCX direction writes for
// the room HWP keeps above (kept with the table) and below a table: the
// table's outer margins. One that draws something (borders, shading, a
// number) stays a paragraph. So, below a table set as a character, does
// one with borders of none (see convert_blocks_to_hwp).
namespace {
// Whether a paragraph's borders draw a line: sides set to none (nil or
// empty, as our HWP to DOCX direction writes a paragraph's border fill
// without lines) draw nothing.
bool draws_border(const std::optional<doc::Borders>& borders) {
    if (!borders) return false;
    const auto draws = [](const std::optional<doc::Border>& b) {
        return b && b->style != doc::BorderStyle::None && b->style != doc::BorderStyle::Empty;
    };
    return draws(borders->top) || draws(borders->left) || draws(borders->bottom) || draws(borders->right) ||
           draws(borders->between);
}
}  // namespace

std::optional<float> table_room_height(const doc::Block& block, bool above) {
    const auto* p = std::get_if<doc::Paragraph>(&block.v);
    if (!p || !p->text.empty() || !p->objects.empty() || p->section) return std::nullopt;
    const doc::ParaProps& q = p->props;
    if (!q.line_spacing || q.line_spacing->rule != doc::LineSpacing::Rule::Exactly || q.space_before != 0.0f ||
        q.space_after != 0.0f || q.keep_next.value_or(false) != above || q.page_break_before.value_or(false) ||
        q.numbering || q.shading || draws_border(q.borders) || q.frame || q.fmt_change || q.num_change)
        return std::nullopt;
    const float h = q.line_spacing->value;
    if (!(h > 0.0f) || h > 300.0f) return std::nullopt;
    return h;
}

// The width of the line a word row draws along its top edge: the widest
// top border of its cells, a cell's own or else the table's (none and
// empty borders draw nothing), at the HWP line width it becomes.
float top_border_width(const doc::Row& row, const std::optional<doc::Borders>& table_borders) {
    float width = 0.0f;
    for (const doc::Cell& c : row.cells) {
        std::optional<doc::Border> top = c.props.borders ? c.props.borders->top : std::nullopt;
        if (!top && table_borders) top = table_borders->top;
        if (!top || top->style == doc::BorderStyle::None || top->style == doc::BorderStyle::Empty ||
            !std::isfinite(top->width) || top->width <= 0.0f)
            continue;
        const uint8_t index = drel::hwpx::nearest_border_width_index(static_cast<double>(top->width) * 25.4 / 72.0);
        width = std::max(width, static_cast<float>(drel::hwpx::border_width_mm(index) * 72.0 / 25.4));
    }
    return width;
}

struct TableWalk {
    WordToHwpContext& ctx;
    const doc::Table& table;
    std::string_view id;
    uint32_t depth;
    const std::optional<docx::ResolvedTableStyle>& style;
    doc::TableProps props;  // with the style's table-level values
    doc::Quad margins{};    // the table's default cell margins
    uint32_t rows = 0, cols = 0;
    float grid_sum = 0, width = 0;
    model::HwpTable out;
    uint64_t height = 0;

    Status row(size_t k);
    Status cell(size_t k, size_t j, uint32_t& p, uint32_t row_height);
};

Status TableWalk::row(size_t k) {
    const doc::Row& r = table.rows[k];
    if (!r.controls.empty()) return refuse(ctx, id, "row", "ROW_CONTENT_CONTROL_MAPPING");
    doc::RowProps rp = r.props;
    doc::Box<doc::TableProps> exceptions = std::move(rp.exceptions);
    rp.exceptions.reset();
    if (exceptions) {
        const std::string row_id = std::string(id) + "/r" + std::to_string(k);
        if (auto checked = check_table_props_mapped(ctx.report, *exceptions, kCarriedExceptionKeys, row_id); !checked)
            return checked;
        const uint8_t mask = exceptions->cell_margins_mask.value_or(15);
        if (mask > 15) return refuse(ctx, row_id, "row", "ROW_MARGIN_EXCEPTION_MAPPING");
        if (exceptions->cell_margins &&
            ((props.cell_margins_mask && *props.cell_margins_mask != 15) ||
             margins_differ(margins, *exceptions->cell_margins, mask)))
            return refuse(ctx, row_id, "row", "ROW_MARGIN_EXCEPTION_MAPPING");
        ctx.report.items.push_back({row_id, "row", "native-decomposed", "REDUNDANT_ROW_TABLE_MARGINS"});
    }
    if (auto checked = check_row_props_mapped(ctx.report, rp, id); !checked) return checked;
    if (rp.height_rule == doc::HeightRule::Exact) return refuse(ctx, id, "row", "EXACT_ROW_HEIGHT_MAPPING");
    float set_height = rp.height.value_or(0.0f);
    // A word table's top border stands above its first row, where HWP draws
    // it over the row's top edge: a first row of a set height is that much
    // taller in HWP. (Our HWP to DOCX direction sets such a row that much
    // lower.)
    if (k == 0 && rp.height) set_height += top_border_width(r, props.borders);
    const auto h = pt_to_hwpunit(set_height);
    if (!h) return std::unexpected(h.error());
    height += *h;
    if (height > UINT32_MAX) return fail("TABLE_SIZE_LIMIT");

    const size_t before = out.cells.size();
    uint32_t p = 0;
    for (size_t j = 0; j < r.cells.size(); ++j)
        if (auto converted = cell(k, j, p, *h); !converted) return converted;
    if (p != cols) return refuse(ctx, id, "table", "INCOMPLETE_TABLE_GRID");
    const size_t n = out.cells.size() - before;
    if (n > 32767) return fail("ROW_SIZE_LIMIT");
    out.row_sizes.push_back(static_cast<uint16_t>(n));
    return {};
}

Status TableWalk::cell(size_t k, size_t j, uint32_t& p, uint32_t row_height) {
    const doc::Cell& c = table.rows[k].cells[j];
    const std::string cell_id = std::string(id) + "/r" + std::to_string(k) + "/c" + std::to_string(j);
    if (auto checked = check_cell_props_mapped(ctx.report, c.props, cell_id); !checked) return checked;
    if (!c.controls.empty()) return refuse(ctx, cell_id, "cell", "CELL_CONTENT_CONTROL_MAPPING");
    const uint32_t s = c.props.span;

    CellContext base;
    Accumulated acc;
    if (style) {
        base.paragraph = style->para;
        base.run = style->run;
        const uint16_t flags = docx::cell_conditional_flags(
            props.look, style->table.row_band_size.value_or(0), style->table.col_band_size.value_or(0),
            static_cast<uint32_t>(k), rows, p, s, cols);
        for (uint8_t bit = 0; bit < docx::kTableConditionCount; ++bit) {
            if (!(flags & (1u << bit))) continue;
            const docx::TableStyleCondition condition = docx::kConditionsInFlagOrder[bit];
            const docx::TableConditionProps record = docx::table_style_condition(style->table, condition);
            const bool whole = condition == docx::TableStyleCondition::WholeTable;
            if (!whole && record.borders) return refuse(ctx, cell_id, "cell", "CONDITIONAL_CELL_BORDER_MAPPING");
            merge(acc, record, !whole);
        }
        if (acc.cell_spacing || acc.row_cell_spacing || acc.shading_nil || acc.fit_text)
            return refuse(ctx, cell_id, "cell", "CONDITIONAL_CELL_PROPERTY_MAPPING");
        if (acc.align) base.paragraph.align = acc.align;
        docx::overlay_char_props(base.run, acc.run);
    }
    if (s == 0 || uint64_t{p} + s > cols) return refuse(ctx, cell_id, "cell", "INVALID_CELL_SPAN");

    if (c.props.vmerge == doc::VMerge::Continue) {
        for (const auto& block : c.blocks)
            if (!empty_paragraph_block(block)) return refuse(ctx, cell_id, "cell", "MERGE_CONTINUATION_HAS_CONTENT");
        for (auto it = out.cells.rbegin(); it != out.cells.rend(); ++it) {
            if (it->col == p && it->col_span == s && uint64_t{it->row} + it->row_span == k) {
                ++it->row_span;
                it->height += row_height;
                p += s;
                return {};
            }
        }
        return fail("ORPHAN_VERTICAL_MERGE");
    }

    // Borders: the table's, inner edges from its inner borders, then the
    // conditional formats and the cell's own.
    doc::Borders borders = props.borders.value_or(doc::Borders{});
    const std::optional<doc::Border> inside_v = borders.inside_v;
    const std::optional<doc::Border> between = borders.between;
    if (p > 0) borders.left = inside_v;
    if (p + s < cols) borders.right = inside_v;
    if (k > 0) borders.top = between;
    if (k + 1 < rows) borders.bottom = between;
    if (acc.borders) overlay_borders(borders, *acc.borders);
    if (c.props.borders) overlay_borders(borders, *c.props.borders);

    std::optional<CellContext> saved = std::move(ctx.cell_context);
    ctx.cell_context = std::move(base);
    auto paragraphs = convert_blocks_to_hwp(ctx, c.blocks, cell_id, depth + 2);
    ctx.cell_context = std::move(saved);
    if (!paragraphs) return std::unexpected(std::move(paragraphs.error()));

    const auto col = count_to_u16(p);
    if (!col) return std::unexpected(col.error());
    const auto row_address = count_to_u16(k);
    if (!row_address) return std::unexpected(row_address.error());
    const auto span = count_to_u16(s);
    if (!span) return std::unexpected(span.error());

    float w = 0;
    if (c.props.width) {
        w = *c.props.width;
    } else {
        float sum = 0;
        for (uint32_t i = p; i < p + s; ++i) sum += table.grid[i];
        w = sum * width / grid_sum;
    }
    const auto cell_width = pt_to_hwpunit(w);
    if (!cell_width) return std::unexpected(cell_width.error());
    const auto cell_margins = margins_to_hwpunit_i16(docx::effective_cell_margins(c.props, margins));
    if (!cell_margins) return std::unexpected(cell_margins.error());
    const std::optional<doc::Rgb> shading = c.props.shading ? c.props.shading : acc.shading ? acc.shading : props.shading;
    const auto border_fill = convert_borders_to_hwp(ctx, borders, shading, cell_id);
    if (!border_fill) return std::unexpected(border_fill.error());
    if (c.props.text_direction != doc::TextDirection::Horizontal)
        return refuse(ctx, cell_id, "cell", "CELL_TEXT_DIRECTION_MAPPING");

    model::HwpCell hc;
    hc.paragraphs = std::move(*paragraphs);
    hc.col = *col;
    hc.row = *row_address;
    hc.col_span = *span;
    hc.row_span = 1;
    hc.width = *cell_width;
    hc.height = row_height;
    hc.padding = *cell_margins;
    if (auto given = give_back_line_room(ctx, c.props, hc, out.padding); !given) return given;
    hc.border_fill_id = *border_fill;
    hc.has_margin = true;
    hc.is_header = table.rows[k].props.header;
    hc.list_flags = static_cast<uint16_t>((hc.has_margin ? 1u : 0u) | (hc.is_header ? 4u : 0u));
    hc.vertical_align = vertical_align(c.props.valign ? c.props.valign : acc.valign);
    out.cells.push_back(std::move(hc));
    p += s;
    return {};
}

}  // namespace

void overlay_borders(doc::Borders& target, const doc::Borders& source) {
    if (source.top) target.top = source.top;
    if (source.left) target.left = source.left;
    if (source.bottom) target.bottom = source.bottom;
    if (source.right) target.right = source.right;
    if (source.between) target.between = source.between;
    if (source.inside_v) target.inside_v = source.inside_v;
    if (source.diagonal_down) target.diagonal_down = source.diagonal_down;
    if (source.diagonal_up) target.diagonal_up = source.diagonal_up;
}

bool margins_differ(const doc::Quad& a, const doc::Quad& b, uint8_t mask) {
    for (size_t i = 0; i < 4; ++i)
        if ((mask & (1u << i)) && !(a[i] == b[i])) return true;
    return false;
}

Result<model::HwpParagraph> convert_table_to_hwp(WordToHwpContext& ctx, const doc::Table& table,
                                                 std::string_view id, uint32_t depth) {
    if (auto step = take_conversion_step(ctx, depth, kBlockDepthLimit); !step)
        return std::unexpected(std::move(step.error()));
    const uint64_t rows = table.rows.size();
    const uint64_t cols = table.grid.size();
    if (rows == 0 || cols == 0 || rows * cols > kTableGridLimit)
        return refuse(ctx, id, "table", "INVALID_TABLE_GRID");
    if (table.grid_change || !table.controls.empty()) return refuse(ctx, id, "table", "TABLE_REVIEW_CONTROL_MAPPING");

    const std::optional<docx::ResolvedTableStyle> style = docx::effective_table_style(ctx.word.styles, table.props.style);
    TableWalk w{ctx, table, id, depth, style, table.props, {}, static_cast<uint32_t>(rows), static_cast<uint32_t>(cols),
                0, 0, {}, 0};
    doc::TableProps& p = w.props;
    if (style) {
        doc::Borders borders = style->table.whole_table_borders.value_or(doc::Borders{});
        if (p.borders) overlay_borders(borders, *p.borders);
        p.borders = borders;
        if (!p.shading) p.shading = style->table.whole_table_shading;
        if (!p.cell_margins) p.cell_margins = style->table.cell_margins;
        if (!p.cell_spacing) p.cell_spacing = style->table.cell_spacing;
        if (style->table.row_cell_spacing || style->table.fit_text)
            return refuse(ctx, id, "table", "TABLE_STYLE_PROPERTY_MAPPING");
    }
    p.style.reset();
    if (auto checked = check_table_props_mapped(ctx.report, p, kCarriedTableKeys, id); !checked)
        return std::unexpected(std::move(checked.error()));

    for (const float g : table.grid) w.grid_sum += g;
    w.width = p.width ? *p.width : w.grid_sum;
    if (p.width_pct) return refuse(ctx, id, "table", "PERCENT_TABLE_WIDTH_MAPPING");
    if (!std::isfinite(w.grid_sum) || !(w.grid_sum > 0.0f) || w.width <= 0.0f) return fail("INVALID_TABLE_WIDTH");

    bool any_cant_split = false, all_cant_split = true, any_header = false;
    for (const auto& r : table.rows) {
        any_cant_split = any_cant_split || r.props.cant_split;
        all_cant_split = all_cant_split && r.props.cant_split;
        any_header = any_header || r.props.header;
    }
    if (any_cant_split && !all_cant_split) return refuse(ctx, id, "table", "MIXED_ROW_SPLIT_MAPPING");
    const auto row_count = count_to_u16(rows);
    if (!row_count) return std::unexpected(row_count.error());
    const auto col_count = count_to_u16(cols);
    if (!col_count) return std::unexpected(col_count.error());

    w.margins = p.cell_margins.value_or(kDefaultCellMargins);
    const auto inner = margins_to_hwpunit_i16(w.margins);
    if (!inner) return std::unexpected(inner.error());
    const auto border_fill = convert_borders_to_hwp(ctx, p.borders, p.shading, id);
    if (!border_fill) return std::unexpected(border_fill.error());
    const auto table_width = pt_to_hwpunit(w.width);
    if (!table_width) return std::unexpected(table_width.error());

    model::HwpTable& t = w.out;
    t.common.treat_as_char = true;
    t.common.vert_rel_to = model::VertRelTo::Paper;
    t.common.horz_rel_to = model::HorzRelTo::Paper;
    t.common.vert_align = model::VertAlign::Top;
    t.common.width = *table_width;
    t.common.width_rel_to = model::SizeRelTo::Absolute;
    t.common.height_rel_to = model::SizeRelTo::Absolute;
    t.common.text_wrap = model::TextWrap::Square;
    // Rows that may split are HWP's table breaking within rows; rows kept
    // whole, one breaking only between rows.
    t.page_break = all_cant_split ? model::TablePageBreak::CellBreak : model::TablePageBreak::RowBreak;
    t.repeat_header = any_header;
    t.rows = *row_count;
    t.cols = *col_count;
    t.padding = *inner;
    t.border_fill_id = *border_fill;

    const auto offset = pt_to_signed_hwpunit(p.indent.value_or(0.0f));
    if (!offset) return std::unexpected(offset.error());
    t.common.horizontal_offset = *offset;
    // A word table of the body goes on over the page foot. HWP moves a table
    // set as a character whole to the next page (and cuts one taller than
    // the page at its foot), so only a table kept on one page stays a
    // character; any other is set between the lines of its paragraph, at
    // the paragraph's top, in its column, and breaks between rows or within
    // them as its rows allow. So is a table in a cell: set as a character,
    // it would move whole past the page foot where its row breaks. Tables
    // in notes, boxes, headers and footers stay characters.
    const bool between_lines = sets_between_lines(ctx, table, style);
    if (between_lines) {
        t.common.treat_as_char = false;
        t.common.flow_with_text = true;
        t.common.text_wrap = model::TextWrap::TopAndBottom;
        t.common.vert_rel_to = model::VertRelTo::Para;
        t.common.horz_rel_to = model::HorzRelTo::Column;
    }
    switch (p.align.value_or(doc::Justification::Left)) {
        case doc::Justification::Left: t.common.horz_align = model::HorzAlign::Left; break;
        case doc::Justification::Center: t.common.horz_align = model::HorzAlign::Center; break;
        case doc::Justification::Right: t.common.horz_align = model::HorzAlign::Right; break;
        default: return refuse(ctx, id, "table", "TABLE_ALIGNMENT_MAPPING");
    }
    // The indent moves a left-aligned table only.
    if (between_lines && t.common.horz_align != model::HorzAlign::Left) t.common.horizontal_offset = 0;
    if (p.cell_spacing) {
        const auto* points = std::get_if<doc::CellSpacingPoints>(&*p.cell_spacing);
        if (!points) return refuse(ctx, id, "table", "CELL_SPACING_MAPPING");
        const auto spacing = pt_to_hwpunit_i16(points->value);
        if (!spacing) return std::unexpected(spacing.error());
        t.cell_spacing = *spacing;
    }

    for (size_t k = 0; k < rows; ++k)
        if (auto converted = w.row(k); !converted) return std::unexpected(std::move(converted.error()));
    t.common.height = static_cast<uint32_t>(w.height);
    model::rebuild_cell_grid(t);
    ++ctx.report.source.tables;
    ++ctx.report.output.tables;
    worker::record_native_item(ctx.report.items, id, "table");

    // A table that stands in its paragraph as a character is placed by the
    // paragraph's alignment and left margin: the paragraph takes the table's
    // alignment, and a left-aligned table's indent. One set between lines
    // places itself. Its paragraph's own empty line, which HWP sets below
    // the table, has no counterpart in the word flow: the next block follows
    // the table's last row there. The line keeps only a hair of room.
    doc::ParaProps host;
    if (!between_lines) {
        if (t.common.horz_align != model::HorzAlign::Left) host.align = p.align;
        else if (p.indent && *p.indent != 0.0f) host.indent_left = p.indent;
    } else {
        host.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Exactly, kTableLineRoom};
    }
    auto paragraph = empty_hwp_paragraph(ctx, host);
    if (!paragraph) return paragraph;
    paragraph->char_count = 9;
    paragraph->controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    return paragraph;
}

Result<std::vector<model::HwpParagraph>> convert_blocks_to_hwp(WordToHwpContext& ctx,
                                                               std::span<const doc::BlockRef> blocks,
                                                               std::string_view parent_id, uint32_t depth) {
    if (auto step = take_conversion_step(ctx, depth, kParagraphDepthLimit); !step)
        return std::unexpected(std::move(step.error()));
    std::vector<model::HwpParagraph> out;
    out.reserve(blocks.size());
    std::string id(parent_id);
    id += "/b";
    const size_t prefix = id.size();
    // A table keeps the room HWP leaves above and below it as its outer
    // margins: HWP sets them around each part of a table set between lines
    // that breaks over a page, and moves a table set as a character to the
    // next page with the room of its line. The empty exact-height
    // paragraphs that hold that room in a word file go into the margins (in
    // the body, cells and text boxes; not in notes, headers and footers,
    // whose tables our HWP to DOCX direction sets otherwise).
    const bool boxes_only = std::ranges::all_of(ctx.stories_in_progress, [&](uint32_t story) {
        const auto part = ctx.word.parts.find(story);
        return part != ctx.word.parts.end() && part->second.kind == doc::StoryKind::TextBox;
    });
    const auto in_flow = [&](const doc::Block& block) {
        return std::holds_alternative<doc::Table>(block.v) && boxes_only;
    };
    // The room below a table may hold more than its margin (the room of its
    // paragraph's line below it): the table takes as much below as it takes
    // above, and a paragraph of the rest's height stays.
    // Below a table set as a character, a paragraph of that room with
    // borders of none stays a paragraph, as it did before such borders were
    // told from drawn ones: drel fits the line of such a table to the
    // table's height without its margins where the table grows past its
    // set height, and the text below moves down the page, even past its
    // foot. The room above always becomes the table's top margin: kept in a
    // paragraph of its own it stays at the foot of a page the table does
    // not fit on (drel keeps no paragraph with the next), and the table
    // stands that much higher at the top of the next page than HWP sets it.
    // A table set between lines breaks over pages with its margins on each
    // part, as HWP sets it, so it takes that room whatever the borders say.
    const auto kept_by_borders = [](const doc::Block& block) {
        const auto* p = std::get_if<doc::Paragraph>(&block.v);
        return p && p->props.borders.has_value();
    };
    float above = 0.0f;         // the room held above the next block, a table (0: none)
    float margin_above = 0.0f;  // of the table the last paragraph converted holds (0: none)
    for (size_t i = 0; i < blocks.size(); ++i) {
        id.resize(prefix);
        id += std::to_string(i);
        const doc::Block& block = *blocks[i];
        std::optional<doc::Paragraph> rest;  // what a room below leaves
        if (margin_above > 0.0f && (!out.back().controls.front().table()->common.treat_as_char || !kept_by_borders(block)))
            if (const auto below = table_room_height(block, false)) {
                const float margin = std::min(*below, margin_above);
                model::HwpTable& t = *out.back().controls.front().table();
                t.outer_margin[3] = static_cast<int16_t>(std::lround(margin * 100.0f));
                margin_above = 0.0f;
                if (*below - margin < 0.05f) continue;
                rest = std::get<doc::Paragraph>(block.v);
                rest->props.line_spacing->value = *below - margin;
            }
        margin_above = 0.0f;
        if (i + 1 < blocks.size() && in_flow(*blocks[i + 1]))
            if (const auto room = table_room_height(block, true)) {
                above = *room;
                continue;
            }
        auto converted = rest ? convert_paragraph_content_to_hwp(ctx, *rest, id, depth + 1)
                         : std::holds_alternative<doc::Paragraph>(block.v)
                             ? convert_paragraph_content_to_hwp(ctx, std::get<doc::Paragraph>(block.v), id, depth + 1)
                             : convert_table_to_hwp(ctx, std::get<doc::Table>(block.v), id, depth);
        if (!converted) return std::unexpected(std::move(converted.error()));
        out.push_back(std::move(*converted));
        if (in_flow(block) && above > 0.0f) {
            model::HwpTable& t = *out.back().controls.front().table();
            t.outer_margin[2] = static_cast<int16_t>(std::lround(above * 100.0f));
            margin_above = above;
        }
        above = 0.0f;
    }
    return out;
}

}  // namespace mirn::word_to_hwp
