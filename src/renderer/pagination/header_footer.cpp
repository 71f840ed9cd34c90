/*
 * Finds the page on which each header or footer control stands and gives every page the header and
 * footer in force there. Controls are collected in document order first, and tables are searched
 * where they stand, so that a later control can override an earlier one. Each control is then
 * resolved once into a page-independent target (its line, and for a control in a table also a row
 * and an offset), and that target is tested against the items of the pages in turn until one holds
 * it. The pages must already carry their items, and their final numbers too before headers and
 * footers are assigned. A control inside a split table row is located with the same line window
 * calculation that is offered to callers for cell content.
 */
#include "renderer/pagination/header_footer.h"

#include <algorithm>
#include <optional>

#include "renderer/composer.h"
#include "renderer/height_measurer.h"
#include "renderer/pagination/control_position.h"
#include "renderer/pagination/model_access.h"
#include "renderer/pagination/section_measure.h"
#include "renderer/style_resolver.h"

namespace drel::text {
namespace {

using model::HwpParagraph;
using model::HwpTable;

// Tables nested deeper than this are not searched for header controls.
constexpr size_t kMaxCollectDepth = 64;

// Recurses through table cells with `path` as a shared stack: one step per enclosing table, empty
// at body level. `top_para` is the body paragraph that contains the outermost table and is ignored
// while the path is empty.
void collect_in(const std::vector<HwpParagraph>& paras, size_t top_para, std::vector<CellPathStep>& path,
                size_t section, size_t depth, std::vector<HeaderFooterCandidate>& out) {
    for (size_t j = 0; j < paras.size(); ++j) {
        const HwpParagraph& p = paras[j];
        // Must be set before any control is handled, because candidates copy the path and nested
        // tables push their steps on top of this one.
        if (!path.empty()) path.back().para_index = j;
        const size_t top = path.empty() ? j : top_para;
        for (size_t k = 0; k < p.controls.size(); ++k) {
            const model::Control& c = p.controls[k];
            if (const model::HeaderFooter* h = ir::header(c)) {
                // `top` indexes the body paragraphs while `k` indexes the controls of the
                // innermost paragraph; for a control in a cell, the path's last step says which
                // cell paragraph that is.
                out.push_back(HeaderFooterCandidate{path, top, k, section, true, h->apply});
            } else if (const model::HeaderFooter* f = ir::footer(c)) {
                out.push_back(HeaderFooterCandidate{path, top, k, section, false, f->apply});
            } else if (const HwpTable* t = ir::table(c)) {
                // Only the descent stops here: header and footer controls that stand directly in a
                // paragraph at this depth are still collected.
                if (depth >= kMaxCollectDepth) continue;
                for (size_t ci = 0; ci < t->cells.size(); ++ci) {
                    path.push_back(CellPathStep{k, ci, 0});
                    collect_in(t->cells[ci].paragraphs, top, path, section, depth + 1, out);
                    path.pop_back();
                }
            }
        }
    }
}

const MeasuredTable* find_measured(const text::MeasuredSection& ms, size_t para, size_t control) {
    for (const MeasuredTable& t : ms.tables)
        if (t.para_index == para && t.control_index == control) return &t;
    return nullptr;
}

// Matches by row and column, so the measured cells need not be in the same order as the model's
// cells. Returns null when the cell was not measured.
const MeasuredCell* find_measured_cell(const MeasuredTable& mt, const model::HwpCell& cell) {
    for (const MeasuredCell& c : mt.cells)
        if (c.row == cell.row && c.col == cell.col) return &c;
    return nullptr;
}

// Where a control inside a table sits, in terms that can be compared with the rows and content
// offsets of a split table.
struct CellHit {
    // Row of the outermost table, even when the control is in a nested one, since page items refer
    // to the outermost table.
    size_t row = 0;
    double offset = 0.0;
};

// Everything about a candidate that does not depend on the page, so one target serves for testing
// all pages.
struct Target {
    // Line of the body paragraph that holds the control, or the outermost table around it; 0 when
    // no line is known.
    size_t line = 0;
    // True when the table is set within a text line, so that the paragraph's text items carry it.
    bool inline_table = false;
    std::optional<CellHit> hit;
    // Line advances of the paragraphs of the cell that holds the control
    // (one level down), composed once instead of once per page.
    std::vector<std::vector<double>> cell_advances;
};

// Advances of the lines of each cell paragraph as a window over the cell's
// content counts them (see cell_line_ranges).
std::vector<std::vector<double>> cell_line_advances(const std::vector<HwpParagraph>& paragraphs,
                                                    const ResolvedStyleSet& styles, double dpi) {
    const size_t n = paragraphs.size();
    std::vector<std::vector<double>> out(n);
    for (size_t pi = 0; pi < n; ++pi) {
        const HwpParagraph& p = paragraphs[pi];
        const ComposedParagraph cp = compose_paragraph(p);
        double before = 0.0, after = 0.0;
        // A style id outside the table leaves both spacings at zero.
        if (p.para_shape_id < styles.para_styles.size()) {
            before = styles.para_styles[p.para_shape_id].spacing_before;
            after = styles.para_styles[p.para_shape_id].spacing_after;
        }
        const size_t m = cp.lines.size();
        out[pi].reserve(m);
        for (size_t j = 0; j < m; ++j) {
            const ComposedLine& line = cp.lines[j];
            // Stored units are scaled to the unit of `dpi`: at 96 dpi a height of 1500 gives 20
            // and a spacing of 900 gives 12, so the line advances by 32, or by 20 if it is the
            // last of the cell.
            double adv = double(line.line_height) * dpi / 7200.0;
            if (!(pi + 1 == n && j + 1 == m)) adv += double(line.line_spacing) * dpi / 7200.0;
            // Paragraph spacing is folded into the first and last line, so it is skipped or shown
            // together with that line. A paragraph of one line can get both; one without lines
            // adds no spacing at all.
            if (j == 0 && pi > 0) adv += before;
            if (j + 1 == m && pi + 1 < n) adv += after;
            out[pi].push_back(adv);
        }
    }
    return out;
}

std::vector<std::pair<size_t, size_t>> line_ranges_in_window(const std::vector<std::vector<double>>& advances,
                                                             double start, double height) {
    const size_t n = advances.size();
    std::vector<std::pair<size_t, size_t>> ranges(n, {0, 0});
    double y = 0.0;
    double taken = 0.0;
    bool skipping = true;
    bool done = false;
    for (size_t pi = 0; pi < n && !done; ++pi) {
        std::optional<size_t> first;
        size_t end = 0;
        for (size_t j = 0; j < advances[pi].size(); ++j) {
            double adv = advances[pi][j];
            if (skipping) {
                // A line that ends exactly at `start` belongs to the window before.
                if (y + adv <= start) {
                    y += adv;
                    continue;
                }
                skipping = false;
                // Only the part of the line below `start` uses up height. The clamp matters for a
                // negative `start`, which would otherwise enlarge the advance.
                adv -= std::max(start - y, 0.0);
            }
            // A line that would cross the end is left out whole, and so is all that follows. A
            // window starting where this one ends picks that line up, because the line reaches
            // past its start.
            if (height > 0.0 && taken + adv > height) {
                done = true;
                break;
            }
            taken += adv;
            if (!first) first = j;
            end = j + 1;
        }
        // Also runs after the break above, so the lines taken before the window filled up are
        // kept.
        if (first) ranges[pi] = {*first, end};
    }
    return ranges;
}

// Follows the cell path from the outermost table inwards and returns nothing as soon as a step
// does not match the model or the measurement.
std::optional<CellHit> find_cell_hit(const HeaderFooterCandidate& cand, const HwpTable& top,
                                     const MeasuredTable& top_measured, const ResolvedStyleSet& styles, double dpi) {
    const HwpTable* table = &top;
    MeasuredTable nested;
    const MeasuredTable* measured = &top_measured;
    std::optional<size_t> row;
    for (size_t s = 0; s < cand.cell_path.size(); ++s) {
        const CellPathStep& step = cand.cell_path[s];
        if (step.cell_index >= table->cells.size()) return std::nullopt;
        const model::HwpCell& cell = table->cells[step.cell_index];
        const MeasuredCell* mc = find_measured_cell(*measured, cell);
        if (!mc) return std::nullopt;
        // Set on the first step only, which keeps the outermost row.
        if (!row) row = cell.row;
        // The measurement may list fewer paragraphs or lines than the path expects, so both the
        // paragraph count and the line index are clamped before summing.
        const size_t before_paras = std::min(step.para_index, mc->para_line_counts.size());
        size_t first_line = 0;
        for (size_t q = 0; q < before_paras; ++q) first_line += mc->para_line_counts[q];
        first_line = std::min(first_line, mc->line_heights.size());
        double offset = 0.0;
        for (size_t q = 0; q < first_line; ++q) offset += mc->line_heights[q];

        if (s + 1 == cand.cell_path.size()) {
            if (step.para_index < cell.paragraphs.size() && step.para_index < mc->para_line_counts.size()) {
                const HwpParagraph& cp = cell.paragraphs[step.para_index];
                // The control's line can be used as an index into the measured lines only if the
                // paragraph was measured with as many lines as it stores. Otherwise the offset
                // stays at the paragraph's start.
                if (mc->para_line_counts[step.para_index] == cp.line_segs.size() &&
                    control_text_position(cp, cand.control_index)) {
                    const size_t line = control_line_index(cp, cand.control_index).value_or(0);
                    const size_t end = std::min(first_line + line, mc->line_heights.size());
                    for (size_t q = first_line; q < end; ++q) offset += mc->line_heights[q];
                }
            }
            return CellHit{*row, offset};
        }
        const CellPathStep& next = cand.cell_path[s + 1];
        if (step.para_index >= cell.paragraphs.size()) return std::nullopt;
        const HwpParagraph& cp = cell.paragraphs[step.para_index];
        if (next.control_index >= cp.controls.size()) return std::nullopt;
        const HwpTable* inner = ir::table(cp.controls[next.control_index]);
        if (!inner) return std::nullopt;
        // Overwrites the previous level's measurement, into which `mc` may point, so `mc` must not
        // be used after this line. `nested` lives outside the loop because `measured` points to it
        // in the next round.
        nested = measure_table(dpi, *inner, 0, 0, styles, s + 1);
        measured = &nested;
        table = inner;
    }
    return std::nullopt;
}

// Missing data gives a partly filled target rather than an error; without a `hit`, for example, a
// split table never matches.
Target make_target(const HeaderFooterCandidate& cand, const std::vector<HwpParagraph>& paras,
                   const text::MeasuredSection& ms, const ResolvedStyleSet& styles, double dpi) {
    Target t;
    if (cand.para_index >= paras.size()) return t;
    const HwpParagraph& p = paras[cand.para_index];
    const size_t top_control = cand.cell_path.empty() ? cand.control_index : cand.cell_path.front().control_index;
    t.line = control_line_index(p, top_control).value_or(0);
    if (cand.cell_path.empty() || top_control >= p.controls.size()) return t;
    const HwpTable* table = ir::table(p.controls[top_control]);
    if (!table) return t;
    // The width of the paragraph's first stored line decides whether the table fits in the text;
    // it is 0 when no lines are stored.
    const int32_t avail = p.line_segs.empty() ? 0 : p.line_segs.front().segment_width;
    t.inline_table = table->common.treat_as_char && tables_fit_in_line(*table, avail, p.text, p.controls);
    if (const MeasuredTable* mt = find_measured(ms, cand.para_index, top_control))
        t.hit = find_cell_hit(cand, *table, *mt, styles, dpi);
    const size_t ci = cand.cell_path.front().cell_index;
    if (cand.cell_path.size() == 1 && ci < table->cells.size())
        t.cell_advances = cell_line_advances(table->cells[ci].paragraphs, styles, dpi);
    return t;
}

// For a control in the body this means "stands on this page or before it", so it is also true for
// later pages and callers must take the first match. For a control in a table, only items of its
// own body paragraph count.
bool contains(const HeaderFooterCandidate& cand, const Target& target, const PageContent& page,
              const std::vector<HwpParagraph>& paras, const text::MeasuredSection& ms) {
    for (const ColumnContent& col : page.columns) {
        for (const PageItem& item : col.items) {
            const size_t pi = item.para_index();
            if (cand.cell_path.empty()) {
                // Catches a control whose paragraph left no item: if paragraph 5 has none and a
                // page starts with paragraph 6, the control counts as standing on that page.
                if (pi > cand.para_index) return true;
                if (pi != cand.para_index) continue;
                if (const auto* pp = item.get_if<PageItem::PartialParagraph>()) {
                    if (pp->start_line <= target.line && target.line < pp->end_line) return true;
                    continue;
                }
                return true;
            }
            if (pi != cand.para_index) continue;
            const size_t top = cand.cell_path.front().control_index;
            if (item.get_if<PageItem::FullParagraph>()) {
                if (target.inline_table) return true;
            } else if (const auto* pp = item.get_if<PageItem::PartialParagraph>()) {
                if (target.inline_table && pp->start_line <= target.line && target.line < pp->end_line) return true;
            } else if (const auto* tb = item.get_if<PageItem::Table>()) {
                if (tb->control_index == top) return true;
            } else if (const auto* sh = item.get_if<PageItem::Shape>()) {
                if (sh->control_index == top) return true;
            } else if (const auto* pt = item.get_if<PageItem::PartialTable>()) {
                if (pt->control_index != top || !target.hit) continue;
                const size_t r = target.hit->row;
                if (r < pt->start_row || r >= pt->end_row) continue;
                // Only the first row shown can start partway through its content, and only the
                // last can be cut off. A row that is both has both limits, and a span of 0 means
                // no limit; the span is counted from `lo`.
                const double lo = r == pt->start_row ? pt->split_start_content_offset : 0.0;
                const double span = r + 1 == pt->end_row ? pt->split_end_content_limit : 0.0;
                const double f = target.hit->offset;
                // One level down with measured lines: ask which lines the
                // row's visible window shows.
                const model::HwpCell* cell = nullptr;
                const MeasuredCell* mc = nullptr;
                if (cand.cell_path.size() == 1 && cand.para_index < paras.size()) {
                    const HwpParagraph& p = paras[cand.para_index];
                    const HwpTable* t = top < p.controls.size() ? ir::table(p.controls[top]) : nullptr;
                    const MeasuredTable* mt = find_measured(ms, cand.para_index, top);
                    const size_t ci = cand.cell_path.front().cell_index;
                    if (t && mt && ci < t->cells.size()) {
                        cell = &t->cells[ci];
                        mc = find_measured_cell(*mt, *cell);
                    }
                }
                const size_t cpi = cand.cell_path.front().para_index;
                if (cell && mc && cpi < cell->paragraphs.size() && cpi < mc->para_line_counts.size() &&
                    mc->para_line_counts[cpi] > 0) {
                    const auto ranges = line_ranges_in_window(target.cell_advances, lo, span);
                    const size_t line = control_line_index(cell->paragraphs[cpi], cand.control_index).value_or(0);
                    if (cpi < ranges.size() && ranges[cpi].first <= line && line < ranges[cpi].second) return true;
                } else if (lo <= f + 0.01 && (span <= 0.0 || f < lo + span - 0.01)) {
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

std::vector<HeaderFooterCandidate> collect_header_footer_refs(const std::vector<HwpParagraph>& paragraphs,
                                                              size_t section_index) {
    std::vector<HeaderFooterCandidate> out;
    std::vector<CellPathStep> path;
    collect_in(paragraphs, 0, path, section_index, 0, out);
    return out;
}

// Builds the target anew on each call, which may compose paragraphs and measure nested tables; to
// search many pages, find_header_footer_pages does that once per candidate.
bool page_contains_candidate(const HeaderFooterCandidate& candidate, const PageContent& page,
                             const std::vector<HwpParagraph>& paragraphs, const text::MeasuredSection& measured,
                             const ResolvedStyleSet& styles, double dpi) {
    const Target t = make_target(candidate, paragraphs, measured, styles, dpi);
    return contains(candidate, t, page, paragraphs, measured);
}

std::vector<std::pair<bool, size_t>> find_header_footer_pages(const std::vector<HeaderFooterCandidate>& candidates,
                                                              const std::vector<PageContent>& pages,
                                                              const std::vector<HwpParagraph>& paragraphs,
                                                              const text::MeasuredSection& measured,
                                                              const ResolvedStyleSet& styles, double dpi) {
    std::vector<std::pair<bool, size_t>> out;
    out.reserve(candidates.size());
    for (const HeaderFooterCandidate& c : candidates) {
        const Target t = make_target(c, paragraphs, measured, styles, dpi);
        // Stays in the result for a candidate that no page holds, so results keep the same indices
        // as `candidates`.
        std::pair<bool, size_t> found{false, 0};
        for (size_t p = 0; p < pages.size(); ++p)
            if (contains(c, t, pages[p], paragraphs, measured)) {
                found = {true, p};
                break;
            }
        out.push_back(found);
    }
    return out;
}

void assign_headers_footers(std::vector<PageContent>& pages, const std::vector<HwpParagraph>& paragraphs,
                            const text::MeasuredSection& measured, const ResolvedStyleSet& styles, double dpi,
                            const std::vector<HeaderFooterCandidate>& candidates) {
    const auto found = find_header_footer_pages(candidates, pages, paragraphs, measured, styles, dpi);
    for (size_t k = 0; k < pages.size(); ++k) {
        PageContent& page = pages[k];
        // Cleared first, so a page before the first applicable control shows nothing and a
        // repeated call leaves no old reference behind.
        page.header.reset();
        page.footer.reset();
        const bool odd = page.page_num % 2 == 1;
        for (size_t c = 0; c < candidates.size(); ++c) {
            // Compares page indices, whereas the even and odd tests below use the printed number,
            // which may start elsewhere.
            if (!found[c].first || found[c].second > k) continue;
            const HeaderFooterCandidate& cand = candidates[c];
            // A skipped candidate leaves the earlier choice standing: with a header for both on
            // page 1 and one for odd pages from page 3, page 3 shows the second and page 4 still
            // the first.
            if (cand.apply == model::HeaderFooterApply::Even && odd) continue;
            if (cand.apply == model::HeaderFooterApply::Odd && !odd) continue;
            (cand.is_header ? page.header : page.footer) = cand.to_ref();
        }
    }
}

std::vector<std::pair<size_t, size_t>> cell_line_ranges(const std::vector<HwpParagraph>& paragraphs, double start,
                                                        double height, const ResolvedStyleSet& styles, double dpi) {
    // Composes the paragraphs on every call; code that asks for several windows of one cell can
    // keep the advances, as Target does.
    return line_ranges_in_window(cell_line_advances(paragraphs, styles, dpi), start, height);
}

}  // namespace drel::text
