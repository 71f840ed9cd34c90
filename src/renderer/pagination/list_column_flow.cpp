/*
 * Assigns the lines of a multi-column paragraph list to columns and measures the resulting
 * heights. The flow is built first, either by reading column changes from stored vertical
 * positions or by filling columns with line heights. The content height is then taken from that
 * flow and must be given the same paragraphs, because the flow refers to them by index. Line
 * heights include the spacing below each line, so both height functions take the spacing under a
 * final line off again.
 */
#include "renderer/pagination/list_column_flow.h"

#include <algorithm>
#include <utility>

#include "renderer/pagination/column_areas.h"
#include "renderer/style_resolver.h"

namespace drel::text {
namespace {

constexpr uint8_t kBalanced = 1, kParallel = 2;
constexpr uint8_t kColumnBreak = 4;

// Height of every line of paragraph p: the line, the spacing after it, and
// the paragraph's spacing before its first line and after its last.
void line_heights(const model::HwpParagraph& p, double dpi, const ResolvedStyleSet* styles, std::vector<double>& out) {
    // The buffer is reused by callers across paragraphs, so it is emptied first; a paragraph
    // without lines leaves it empty and adds no height, not even its own spacing.
    out.clear();
    double before = 0.0, after = 0.0;
    if (styles && p.para_shape_id < styles->para_styles.size()) {
        before = std::max(styles->para_styles[p.para_shape_id].spacing_before, 0.0);
        after = std::max(styles->para_styles[p.para_shape_id].spacing_after, 0.0);
    }
    const size_t n = p.line_segs.size();
    for (size_t k = 0; k < n; ++k) {
        const model::LineSeg& s = p.line_segs[k];
        double h = (double(s.line_height) + double(s.line_spacing)) * dpi / 7200.0;
        if (k == 0) h += before;
        if (k + 1 == n) h += after;
        // A line of height 1000 with spacing 600 gives 1600 * 96 / 7200 = 21.33 px at 96 dpi. A
        // strongly negative line spacing cannot make a line shorter than zero.
        out.push_back(std::max(h, 0.0));
    }
}

// What stands below line k of paragraph p when that line ends a list or a
// column, px: the spacing after the line, and after its paragraph when it is
// the paragraph's last. A stored layout's content ends where its last line
// does, without either.
double spacing_below(const model::HwpParagraph& p, size_t k, double dpi, const ResolvedStyleSet* styles) {
    double after = 0.0;
    if (styles && p.para_shape_id < styles->para_styles.size() && k + 1 == p.line_segs.size())
        after = std::max(styles->para_styles[p.para_shape_id].spacing_after, 0.0);
    return double(p.line_segs[k].line_spacing) * dpi / 7200.0 + after;
}

}  // namespace

// A paragraph past the end of the flow also gives SIZE_MAX. A line index past the paragraph's last
// entry takes that last entry, which lets a paragraph without lines answer for any index.
size_t ListColumnFlow::column_of(size_t para, size_t line) const {
    if (para < first_para || para - first_para >= line_column.size()) return SIZE_MAX;
    const auto& cols = line_column[para - first_para];
    if (cols.empty()) return 0;
    return cols[std::min(line, cols.size() - 1)];
}

double stacked_list_height(std::span<const model::HwpParagraph> paras, double dpi, const ResolvedStyleSet* styles) {
    double total = 0.0;
    std::vector<double> h;
    for (const model::HwpParagraph& p : paras) {
        line_heights(p, dpi, styles, h);
        for (double v : h) total += v;
    }
    // Trailing paragraphs without lines added nothing to the total, so the search goes back to the
    // last paragraph that has a line and removes the spacing below that one.
    for (size_t i = paras.size(); i-- > 0;)
        if (!paras[i].line_segs.empty()) {
            total -= spacing_below(paras[i], paras[i].line_segs.size() - 1, dpi, styles);
            break;
        }
    return std::max(total, 0.0);
}

double columns_content_height(const ListColumnFlow& flow, std::span<const model::HwpParagraph> paras, double dpi,
                              const ResolvedStyleSet* styles) {
    // Stored positions already place each line, so the lowest line bottom is the height;
    // paragraphs above the columns count here too.
    if (flow.stored) {
        double content = 0.0;
        for (const model::HwpParagraph& p : paras)
            for (const model::LineSeg& s : p.line_segs)
                content = std::max(content, (double(s.vertical_pos) + double(s.line_height)) * dpi / 7200.0);
        return content;
    }
    // Works on a copy, so the flow keeps its full column heights. Later lines overwrite earlier
    // ones in the same column, which leaves the lowest line of each; a column that got no line
    // keeps no entry and has nothing subtracted.
    std::vector<double> heights = flow.column_heights;
    std::vector<std::optional<std::pair<size_t, size_t>>> last(heights.size());
    for (size_t i = flow.first_para; i < paras.size(); ++i)
        for (size_t k = 0; k < paras[i].line_segs.size(); ++k)
            if (const size_t c = flow.column_of(i, k); c < last.size()) last[c] = std::pair{i, k};
    double tallest = 0.0;
    for (size_t c = 0; c < heights.size(); ++c) {
        if (last[c]) heights[c] -= spacing_below(paras[last[c]->first], last[c]->second, dpi, styles);
        tallest = std::max(tallest, heights[c]);
    }
    return flow.height_before + tallest;
}

double list_column_width(const model::ColumnDef& def, double width, double dpi) {
    double narrowest = width;
    // Just the widths are read from the rectangles, so the zero height does not matter.
    for (const text::Rect& r : text::column_rects(text::Rect{0.0, 0.0, width, 0.0}, def, dpi))
        narrowest = std::min(narrowest, r.width);
    // Keeps the composing width at 1 px or more even when the gaps use up the whole list.
    return std::max(narrowest, 1.0);
}

std::optional<ListColumnFlow> list_column_flow(std::span<const model::HwpParagraph> paras, double height, double dpi,
                                               const ResolvedStyleSet* styles) {
    const model::ColumnDef* def = nullptr;
    size_t first = 0;
    // The first definition found decides. If it has fewer than two columns there is no flow, even
    // when a later paragraph defines more.
    for (size_t i = 0; i < paras.size() && !def; ++i)
        for (const model::Control& c : paras[i].controls)
            if (const model::ColumnDef* cd = c.column_def()) {
                def = cd;
                first = i;
                break;
            }
    if (!def || def->column_count < 2) return std::nullopt;
    ListColumnFlow out;
    out.def = *def;
    out.first_para = first;
    const size_t n = def->column_count;
    // One paragraph of the columns set again by us (an edit, a paragraph
    // that had no lines) and the stored column starts no longer hold.
    const auto zone = paras.subspan(first);
    // A single recomposed paragraph from the definition onward switches the whole zone to filling
    // by height, and so does a zone without any lines. Recomposed paragraphs before the definition
    // have no effect.
    out.stored = std::none_of(zone.begin(), zone.end(), [](const model::HwpParagraph& p) { return p.line_segs_reflowed; }) &&
                 std::any_of(zone.begin(), zone.end(), [](const model::HwpParagraph& p) { return !p.line_segs.empty(); });
    out.line_column.reserve(paras.size() - first);

    if (out.stored) {
        uint16_t column = 0;
        bool have_prev = false;
        int32_t prev = 0;
        for (size_t i = first; i < paras.size(); ++i) {
            const model::HwpParagraph& p = paras[i];
            if (p.break_type == kColumnBreak && i > first && column + 1u < n) {
                ++column;
                // The first line after a break usually stands higher than the one before it.
                // Forgetting the previous position keeps that line from moving on a second column.
                have_prev = false;
            }
            std::vector<uint16_t> cols;
            for (const model::LineSeg& s : p.line_segs) {
                // Positions 0, 1600, 3200, 0 give columns 0, 0, 0, 1. The comparison is strict, so
                // segments side by side at one height stay in the same column, and the position
                // carries over from paragraph to paragraph.
                if (have_prev && s.vertical_pos < prev && column + 1u < n) ++column;
                prev = s.vertical_pos;
                have_prev = true;
                cols.push_back(column);
            }
            if (cols.empty()) cols.push_back(column);
            out.line_column.push_back(std::move(cols));
        }
        return out;
    }

    // No stored places: fill the columns by the lines' heights.
    std::vector<double> h;
    for (size_t i = 0; i < first; ++i) {
        line_heights(paras[i], dpi, styles, h);
        for (double v : h) out.height_before += v;
    }
    bool breaks = false;
    double total = 0.0;
    std::vector<std::vector<double>> heights;
    heights.reserve(paras.size() - first);
    for (size_t i = first; i < paras.size(); ++i) {
        // A break on the defining paragraph itself does not count, since the columns begin there.
        // The total must be complete before filling starts, because balancing compares against it.
        breaks = breaks || (i > first && paras[i].break_type == kColumnBreak);
        line_heights(paras[i], dpi, styles, h);
        for (double v : h) total += v;
        heights.push_back(h);
    }
    // A column break turns balancing off, and a balanced definition is then filled down to the
    // list's height like a normal one.
    const bool balanced = def->column_type == kBalanced && !breaks;
    const bool bounded = def->column_type != kParallel && !balanced && height > 0.0;
    const double room = height - out.height_before;
    out.column_heights.assign(n, 0.0);
    size_t column = 0;
    double filled = 0.0;
    for (size_t i = first; i < paras.size(); ++i) {
        const std::vector<double>& hs = heights[i - first];
        if (paras[i].break_type == kColumnBreak && i > first && column + 1 < n) ++column;
        std::vector<uint16_t> cols;
        for (double v : hs) {
            // A column must hold something before it can be left, so a line taller than the room
            // still gets placed and skips no column. With five 20 px lines in two balanced columns
            // the share is 50: the third line starts at 40 and stays, the fourth starts at 60 and
            // moves on. In bounded columns half a pixel of overflow is tolerated.
            if (column + 1 < n && out.column_heights[column] > 0.0) {
                // Balanced: the column is done once the text before it
                // reaches its share of the whole.
                if (balanced && filled >= total * double(column + 1) / double(n) - 0.01) ++column;
                else if (bounded && out.column_heights[column] + v > room + 0.5) ++column;
            }
            out.column_heights[column] += v;
            filled += v;
            cols.push_back(uint16_t(column));
        }
        if (cols.empty()) cols.push_back(uint16_t(column));
        out.line_column.push_back(std::move(cols));
    }
    return out;
}

}  // namespace drel::text
