#include "renderer/height_measurer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "base/numeric.h"
#include "base/utf.h"
#include "renderer/composer.h"
#include "renderer/equation/layout.h"
#include "renderer/pagination/list_column_flow.h"
#include "renderer/pagination/model_access.h"
#include "renderer/style_resolver.h"

namespace drel::text {
namespace {

using model::HwpCell;
using model::HwpParagraph;
using model::HwpTable;

constexpr double kEps8 = 8.0 * 2.220446049250313e-16;
// Rounding left in sums of line heights when a line is tested against a cut.
constexpr double kFitSlack = 1e-6;
// A line of a nested table is drawn where its bottom lies at most this far
// below the cut.
constexpr double kLineCutSlack = 0.5;
// The least share of its rows' height an in-line table's declared height may
// hold and still be followed.
constexpr double kLeastDeclaredShare = 0.5;

// Line spacing kinds as resolved para styles store them.
constexpr uint8_t kPercent = 0;
constexpr uint8_t kFixed = 1;
constexpr uint8_t kSpaceOnly = 2;

double px(double v, double dpi) { return v * dpi / 7200.0; }

// Spacing that follows a line of font size `font` under a line-spacing rule,
// never negative.
double spacing_for(uint8_t kind, double value, double font) {
    double s;
    if (kind == kPercent)
        s = (value / 100.0 - 1.0) * font;
    else if (kind == kSpaceOnly)
        s = value;
    else  // Fixed, Minimum
        s = value - font;
    return std::max(s, 0.0);
}

struct ParaRule {
    bool has_style = false;
    uint8_t kind = kPercent;
    double value = 160.0;
    double before = 0.0;
    double after = 0.0;
};

// Spacing below a line of font size `font` that no stored layout sets: a
// fixed pitch is the line's whole room, also where it is less than the
// font (the lines composed for the paragraph are stacked at that pitch,
// the text reaching up over the line above).
double unstored_spacing_for(const ParaRule& rule, double font) {
    if (rule.kind == kFixed && rule.value > 0.0) return rule.value - font;
    return spacing_for(rule.kind, rule.value, font);
}

ParaRule para_rule(const ResolvedStyleSet& styles, uint32_t para_shape_id) {
    ParaRule r;
    if (para_shape_id < styles.para_styles.size()) {
        const auto& ps = styles.para_styles[para_shape_id];
        r.has_style = true;
        r.kind = ps.line_spacing_type;
        r.value = ps.line_spacing;
        r.before = ps.spacing_before;
        r.after = ps.spacing_after;
    }
    return r;
}

double char_font_size(const ResolvedStyleSet& styles, uint32_t id) {
    return id < styles.char_styles.size() ? styles.char_styles[id].font_size : 0.0;
}

bool is_visible_cp(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC) return false;
    switch (c) {
        case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x3000:
            return false;
        default:
            break;
    }
    if (c >= 0x2000 && c <= 0x200A) return false;
    return true;
}

// Per-call state: the dpi, the styles and the measurements of nested tables,
// so that a table nested n levels deep is measured once rather than about
// 3^n times.
class Measurer {
public:
    Measurer(double dpi, const ResolvedStyleSet& styles) : dpi_(dpi), styles_(styles) {}

    MeasuredTable table(const HwpTable& t, size_t para_index, size_t control_index, size_t depth);
    MeasuredCell cell(const HwpCell& c, const HwpTable& t, size_t depth);
    CellControlHeights controls(const std::vector<HwpParagraph>& paras, size_t depth);

private:
    const std::vector<double>& text_entries(const std::vector<HwpParagraph>& paras,
                                            std::vector<size_t>* counts,
                                            std::vector<double>* trailing = nullptr,
                                            std::vector<double>* rooms = nullptr);
    double nested_total(const HwpTable& t, size_t depth);
    const std::vector<NestedCut>& nested_cuts(const HwpTable& t, size_t depth);
    void measure_nested(const HwpTable& t, size_t depth);
    std::pair<double, double> paddings(const HwpCell& c, const HwpTable& t) const;
    std::pair<double, double> drawn_paddings(const HwpCell& c, const HwpTable& t, double content) const;
    double required_height(const HwpCell& c, const HwpTable& t, size_t depth);

    double dpi_;
    const ResolvedStyleSet& styles_;
    struct Nested {
        double total = 0.0;
        std::vector<NestedCut> cuts;  // from the top of the table's first row
    };
    std::map<std::pair<const HwpTable*, size_t>, Nested> nested_;
    struct Entries {
        std::vector<double> heights;
        std::vector<double> trailing;
        std::vector<size_t> counts;
        std::vector<double> rooms;  // per paragraph, what its lines take with their spacing
    };
    std::unordered_map<const std::vector<HwpParagraph>*, Entries> entries_;
};

// A paragraph of a cell that holds a table in the cell's flow and nothing to
// show itself: the table covers its lines (stored, or composed so), whether
// they were stored with a width or not.
bool lines_under_table(const HwpParagraph& p) {
    if (p.line_segs.empty() || has_visible_text(p.text)) return false;
    for (const model::Control& c : p.controls)
        if (const HwpTable* t = ir::table(c); t && !t->common.treat_as_char &&
                                              (t->common.text_wrap == model::TextWrap::TopAndBottom ||
                                               t->common.text_wrap == model::TextWrap::Square))
            return true;
    return false;
}

// Algorithm A: one entry per line of the cell's paragraphs (cached per list).
const std::vector<double>& Measurer::text_entries(const std::vector<HwpParagraph>& paras,
                                                  std::vector<size_t>* counts, std::vector<double>* trailing,
                                                  std::vector<double>* rooms) {
    auto it = entries_.find(&paras);
    if (it == entries_.end()) {
        Entries e;
        const size_t n = paras.size();
        for (size_t k = 0; k < n; ++k) {
            const HwpParagraph& p = paras[k];
            const ParaRule rule = para_rule(styles_, p.para_shape_id);
            const double before = rule.has_style ? rule.before : 0.0;
            const double after = (rule.has_style && k + 1 < n) ? rule.after : 0.0;
            const bool last_para = k + 1 == n;
            const size_t start = e.heights.size();
            const bool under = lines_under_table(p);
            if (under) {
                // The stored layout set the paragraph's lines under its table:
                // they take no room (the table's own height counts instead).
                for (size_t j = 0; j < p.line_segs.size(); ++j) {
                    e.heights.push_back(0.0);
                    e.trailing.push_back(0.0);
                }
                e.counts.push_back(e.heights.size() - start);
            }
            // The room the paragraph's lines take, with their spacing below
            // and the paragraph's before and after: a paragraph whose lines
            // lie under its table still keeps it below the table where the
            // lines (the spacing below the last one) reach lower.
            double room = 0.0;
            const auto entry = [&](double h, double trail) {
                room += h;
                if (under) return;
                e.heights.push_back(h);
                e.trailing.push_back(trail);
            };
            const ComposedParagraph cp = compose_paragraph(p);
            if (!cp.lines.empty()) {
                const size_t m = cp.lines.size();
                double above = 0.0;  // the paragraph's lines before this one
                for (size_t j = 0; j < m; ++j) {
                    const ComposedLine& line = cp.lines[j];
                    double font = 0.0;
                    for (const auto& run : line.runs) font = std::max(font, char_font_size(styles_, run.char_shape_id));
                    double lh = px(line.line_height, dpi_);
                    double ls = px(line.line_spacing, dpi_);
                    if (font > 0.0 && font > lh + kEps8 * std::fabs(font)) {
                        lh = font;
                        ls = p.line_segs.empty() ? unstored_spacing_for(rule, font)
                                                 : spacing_for(rule.kind, rule.value, font);
                    }
                    const OwnLineRoom own = paragraph_line_object_room(p, j, m, above, !last_para, lh, ls, styles_, dpi_);
                    above += lh + ls;
                    lh = own.height;
                    ls = own.spacing;
                    const bool spaced = !(last_para && j + 1 == m);
                    double h = spaced ? lh + ls : lh;
                    if (j == 0) h += before;
                    if (j + 1 == m) h += after;
                    entry(h, (j + 1 == m ? after : 0.0) + (spaced ? std::max(ls, 0.0) : 0.0));
                }
            } else if (!p.controls.empty() &&
                       std::any_of(p.line_segs.begin(), p.line_segs.end(),
                                   [](const model::LineSeg& s) { return s.line_height > 0 || s.line_spacing > 0; })) {
                const size_t m = p.line_segs.size();
                double above = 0.0;
                for (size_t j = 0; j < m; ++j) {
                    double lh = px(p.line_segs[j].line_height, dpi_);
                    double ls = px(p.line_segs[j].line_spacing, dpi_);
                    const OwnLineRoom own = paragraph_line_object_room(p, j, m, above, !last_para, lh, ls, styles_, dpi_);
                    above += lh + ls;
                    lh = own.height;
                    ls = own.spacing;
                    const bool spaced = !(last_para && j + 1 == m);
                    double h = spaced ? lh + ls : lh;
                    if (j == 0) h += before;
                    if (j + 1 == m) h += after;
                    entry(h, (j + 1 == m ? after : 0.0) + (spaced ? std::max(ls, 0.0) : 0.0));
                }
            } else {
                const uint32_t id = p.char_shape_id_at(0).value_or(0);
                double font = id < styles_.char_styles.size() ? styles_.char_styles[id].font_size : 0.0;
                if (!(font > 0.0)) font = px(1000, dpi_);
                const double spacing = rule.has_style ? unstored_spacing_for(rule, font) : px(600, dpi_);
                entry(before + font + spacing + after, after);
            }
            e.rooms.push_back(room);
            if (under) continue;
            e.counts.push_back(e.heights.size() - start);
        }
        it = entries_.emplace(&paras, std::move(e)).first;
    }
    if (counts) *counts = it->second.counts;
    if (trailing) *trailing = it->second.trailing;
    if (rooms) *rooms = it->second.rooms;
    return it->second.heights;
}

// A nested table is measured once; besides its height it gives where a cut
// through its rows leaves a line out: inside the first min(half, 10 px) of a
// row the row is left for the next piece, and a line whose bottom runs past
// the cut goes on there whole. A row's first line goes on with the row's top.
void Measurer::measure_nested(const HwpTable& t, size_t depth) {
    const auto key = std::make_pair(&t, depth);
    if (nested_.contains(key)) return;
    const MeasuredTable mt = table(t, 0, 0, depth);
    Nested n;
    // A caption beside the table that is taller than it reaches below it in
    // the cell's content.
    n.total = mt.total_height + side_caption_reach(t, mt.total_height, styles_, dpi_);
    for (size_t r = 0; r < mt.row_heights.size() && r + 1 < mt.row_offsets.size(); ++r) {
        const double h = mt.row_heights[r];
        const double top = mt.row_offsets[r];
        if (h > 0.0) n.cuts.push_back(NestedCut{top, top + std::min(0.5 * h, 10.0)});
    }
    for (const MeasuredCell& c : mt.cells) {
        if (c.row >= mt.row_offsets.size()) continue;
        const double row_top = mt.row_offsets[c.row];
        const double base = row_top + c.padding_top;
        if (c.has_nested_table) {
            // A cell holding tables keeps the cuts of its own lines and of its
            // tables where they stand in its content; one starting at the
            // content's top goes on with the row's top.
            for (const NestedCut& cut : c.nested_cuts) {
                const double top = cut.top > 0.0 ? base + cut.top : row_top;
                const double until = base + cut.until + (cut.own_line ? kFitSlack - kLineCutSlack : 0.0);
                if (until > top) n.cuts.push_back(NestedCut{top, until});
            }
            continue;
        }
        double y = 0.0;
        for (size_t k = 0; k < c.line_heights.size(); ++k) {
            const double h = c.line_heights[k];
            const double below = k < c.line_trailing.size() ? std::clamp(c.line_trailing[k], 0.0, h) : 0.0;
            const double top = k == 0 ? row_top : base + y;
            const double until = base + y + h - below - kLineCutSlack;
            if (until > top) n.cuts.push_back(NestedCut{top, until});
            y += h;
        }
    }
    nested_.emplace(key, std::move(n));
}

double Measurer::nested_total(const HwpTable& t, size_t depth) {
    measure_nested(t, depth);
    return nested_.at(std::make_pair(&t, depth)).total;
}

const std::vector<NestedCut>& Measurer::nested_cuts(const HwpTable& t, size_t depth) {
    measure_nested(t, depth);
    return nested_.at(std::make_pair(&t, depth)).cuts;
}

// Algorithm D.
CellControlHeights Measurer::controls(const std::vector<HwpParagraph>& paras, size_t depth) {
    CellControlHeights r;
    for (const HwpParagraph& p : paras) {
        for (const model::Control& c : p.controls) {
            if (const HwpTable* t = ir::table(c)) {
                const double h = nested_total(*t, depth + 1);
                r.has_nested_table = true;
                if (t->common.treat_as_char)
                    r.inline_height = std::max(r.inline_height, h);
                else if (!ir::over_text(t->common))
                    // A table in the cell's flow stands between its outer
                    // margins; one behind or in front of the text takes no room.
                    r.stacked_height += h + px(std::max<int16_t>(t->outer_margin[2], 0), dpi_) +
                                        px(std::max<int16_t>(t->outer_margin[3], 0), dpi_);
            } else if (const model::ShapeObject* s = ir::shape(c)) {
                const auto& cm = ir::shape_common(*s);
                const double h = px(cm.height, dpi_);
                if (cm.treat_as_char)
                    r.inline_height = std::max(r.inline_height, h);
                else if (!ir::over_text(cm)) {
                    r.stacked_height += block_object_room(p, c, cm, styles_, dpi_, &p != &paras.back());
                    r.first_lines += first_line_object_room(p, c, &p != &paras.back(), styles_, dpi_);
                }
            } else if (const model::Picture* pic = ir::picture(c)) {
                const double h = px(pic->common.height, dpi_);
                if (pic->common.treat_as_char || (paras.size() == 1 && is_picture_only_cell(p, 1, *pic)))
                    r.inline_height = std::max(r.inline_height, h);
                else if (!ir::over_text(pic->common)) {
                    r.stacked_height += block_object_room(p, c, pic->common, styles_, dpi_, &p != &paras.back());
                    r.first_lines += first_line_object_room(p, c, &p != &paras.back(), styles_, dpi_);
                }
            } else if (const model::Equation* eq = ir::equation(c)) {
                const double h = equation_height_px(*eq, dpi_);
                if (eq->common.treat_as_char)
                    r.inline_height = std::max(r.inline_height, h);
                else
                    r.stacked_height += h;
            }
        }
    }
    return r;
}

std::pair<double, double> Measurer::paddings(const HwpCell& c, const HwpTable& t) const {
    const auto& pad = c.has_margin ? c.padding : t.padding;
    // Padding order: left, right, top, bottom.
    return {px(int16_t(pad[2]), dpi_), px(int16_t(pad[3]), dpi_)};
}

// The paddings a cell is drawn with around `content`: those of a cell too
// low for them are squeezed to half of its declared height, so that content
// fitting that height keeps it; a cell whose content is taller grows, and
// keeps them whole, as its required height counts them.
std::pair<double, double> Measurer::drawn_paddings(const HwpCell& c, const HwpTable& t, double content) const {
    auto [top, bottom] = paddings(c, t);
    const double h = px(int32_t(c.height), dpi_);
    if (h > 0.0 && h <= top + bottom && !(content > h + 0.01)) {
        const double f = (h * 0.5) / (top + bottom);
        top *= f;
        bottom *= f;
    }
    return {top, bottom};
}

// The height a single cell asks of its rows.
double Measurer::required_height(const HwpCell& c, const HwpTable& t, size_t depth) {
    const auto [top, bottom] = paddings(c, t);
    double content = 0.0;
    if (c.text_direction != 0) {
        double widest = 0.0;
        for (const HwpParagraph& p : c.paragraphs)
            for (const model::LineSeg& s : p.line_segs) widest = std::max(widest, px(s.segment_width, dpi_));
        content = widest > 0.0 ? widest : px(400, dpi_);
    } else if (const auto flow = list_column_flow(c.paragraphs, px(c.height, dpi_) - top - bottom, dpi_, &styles_)) {
        // Columns in the cell stand side by side: as tall as the tallest
        // one, which the stored lines reach down to, or, for lines we
        // composed, the lines put into it.
        content = columns_content_height(*flow, c.paragraphs, dpi_, &styles_);
    } else {
        // The lines count the objects their paragraphs' first lines stand
        // beside.
        for (double v : text_entries(c.paragraphs, nullptr)) content += v;
        content -= controls(c.paragraphs, depth).first_lines;
    }
    const CellControlHeights ctl = controls(c.paragraphs, depth);
    content += ctl.stacked_height;
    content = std::isnan(content) ? ctl.inline_height : std::max(content, ctl.inline_height);
    if (ctl.has_nested_table) {
        int32_t e = 0;
        for (const HwpParagraph& p : c.paragraphs) {
            if (p.line_segs.empty()) continue;
            const auto& last = p.line_segs.back();
            e = std::max(e, base::saturating_add<int32_t>(last.vertical_pos, last.line_height));
        }
        content = std::max(content, px(e, dpi_));
    }
    const int32_t declared = int32_t(c.height);
    const double h = declared < 0 ? 0.0 : px(declared, dpi_);
    const double p = top + bottom;
    // Padding of the whole declared height or more is squeezed to half of
    // it when the cell is drawn, so content that fits the height keeps it.
    // Padding less than the height is drawn as it is: the row has to hold
    // it with the content, or the last lines would cross into the next row.
    if (h > 0.0 && content <= h && p >= h) return h;
    return p + content;
}

MeasuredCell Measurer::cell(const HwpCell& c, const HwpTable& t, size_t depth) {
    MeasuredCell mc;
    std::vector<double> rooms;
    mc.line_heights = text_entries(c.paragraphs, &mc.para_line_counts, &mc.line_trailing, &rooms);
    const CellControlHeights ctl = controls(c.paragraphs, depth);
    double sum = 0.0;
    for (double v : mc.line_heights) sum += v;
    sum += ctl.stacked_height - ctl.first_lines;
    mc.content_height = std::isnan(sum) ? ctl.inline_height : std::max(ctl.inline_height, sum);
    const auto [top, bottom] = drawn_paddings(c, t, mc.content_height);
    mc.padding_top = top;
    mc.padding_bottom = bottom;
    mc.has_nested_table = ctl.has_nested_table;
    if (ctl.has_nested_table) {
        // Each paragraph's tables stand from its top in the content, the
        // block tables one below another; the paragraph takes the larger of
        // its lines and its tables.
        double pos = 0.0;
        size_t line = 0;
        for (size_t i = 0; i < c.paragraphs.size(); ++i) {
            const HwpParagraph& p = c.paragraphs[i];
            double lines = 0.0;
            const size_t count = i < mc.para_line_counts.size() ? mc.para_line_counts[i] : 0;
            const size_t first_line = line;
            for (size_t k = 0; k < count && line < mc.line_heights.size(); ++k) lines += mc.line_heights[line++];
            double block = 0.0, tables = 0.0;
            bool flow_table = false;
            for (const model::Control& ctrl : p.controls) {
                const HwpTable* t2 = ir::table(ctrl);
                if (!t2 || ir::over_text(t2->common)) continue;
                flow_table = true;
                const double top = pos + (t2->common.treat_as_char ? 0.0 : block);
                for (const NestedCut& cut : nested_cuts(*t2, depth + 1))
                    mc.nested_cuts.push_back(NestedCut{top + cut.top, top + cut.until});
                const double h = nested_total(*t2, depth + 1) + px(std::max<int16_t>(t2->outer_margin[2], 0), dpi_) +
                                 px(std::max<int16_t>(t2->outer_margin[3], 0), dpi_);
                if (t2->common.treat_as_char) {
                    tables = std::max(tables, h);
                } else {
                    block += h;
                    tables = std::max(tables, block);
                }
            }
            if (!flow_table) {
                // The lines of a paragraph without tables, where they stand
                // in the content (below the tables above them): a cut
                // through one leaves it for the piece below, which goes on
                // from its top.
                double y = pos;
                for (size_t k = first_line; k < line; ++k) {
                    const double h = mc.line_heights[k];
                    const double below = k < mc.line_trailing.size() ? std::clamp(mc.line_trailing[k], 0.0, h) : 0.0;
                    if (h - below > kFitSlack)
                        mc.nested_cuts.push_back(NestedCut{y, y + h - below - kFitSlack, true});
                    if (below > 0.0) mc.own_line_gaps.emplace_back(std::max(y + h - below - kFitSlack, y), y + h);
                    y += h;
                }
            }
            // Lines under the paragraph's tables reaching below them (the
            // spacing below the last one) keep what follows that far down,
            // as a cut cell's windows count them.
            if (flow_table && i < rooms.size()) lines = std::max(lines, rooms[i]);
            pos += std::max({lines, tables, stored_table_paragraph_room(c.paragraphs, i, dpi_)});
        }
        mc.content_height = std::max(mc.content_height, pos);
        index_nested_cuts(mc);
    }
    mc.row = c.row;
    mc.col = c.col;
    mc.row_span = c.row_span;
    index_cell_lines(mc);
    return mc;
}

// Algorithm B.
MeasuredTable Measurer::table(const HwpTable& t, size_t para_index, size_t control_index, size_t depth) {
    MeasuredTable mt;
    mt.para_index = para_index;
    mt.control_index = control_index;
    const size_t rows = t.rows;
    if (depth >= kMaxTableMeasureDepth) {
        mt.row_heights.assign(rows, 0.0);
        mt.row_offsets.assign(rows + 1, 0.0);
        mt.page_break = model::TablePageBreak::None;
        return mt;
    }

    std::vector<double> rh(rows, 0.0);
    std::vector<double> required(rows, 0.0);

    // Declared heights of single-row cells.
    for (const HwpCell& c : t.cells) {
        if (c.row_span == 1 && c.row < rows && int32_t(c.height) >= 0)
            rh[c.row] = std::max(rh[c.row], px(int32_t(c.height), dpi_));
    }
    // Content of single-row cells.
    for (const HwpCell& c : t.cells) {
        if (c.row_span != 1 || c.row >= rows) continue;
        const double r = required_height(c, t, depth);
        required[c.row] = std::max(required[c.row], r);
        rh[c.row] = std::max(rh[c.row], r);
    }
    // Declared heights of multi-row cells.
    struct Span {
        size_t row, span;
        double h;
    };
    std::vector<Span> spans;
    for (const HwpCell& c : t.cells) {
        if (c.row_span <= 1 || size_t(c.row) + c.row_span > rows || int32_t(c.height) < 0) continue;
        const double h = px(int32_t(c.height), dpi_);
        auto it = std::find_if(spans.begin(), spans.end(),
                               [&](const Span& s) { return s.row == c.row && s.span == c.row_span; });
        if (it == spans.end())
            spans.push_back(Span{c.row, c.row_span, h});
        else
            it->h = std::max(it->h, h);
    }
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.span < b.span; });
    auto range_sum = [&](size_t a, size_t b) {
        double s = 0.0;
        for (size_t i = a; i < b; ++i) s += rh[i];
        return s;
    };
    bool changed = true;
    for (size_t pass = 0; changed && pass < rows + spans.size(); ++pass) {
        changed = false;
        for (const Span& e : spans) {
            const double s = range_sum(e.row, e.row + e.span);
            const auto z = zero_height_rows(rh, e.row, e.row + e.span);
            if (z.size() == 1) {
                rh[z[0]] = std::max(e.h - s, 0.0);
                changed = true;
            }
        }
    }
    for (const Span& e : spans) {
        const double s = range_sum(e.row, e.row + e.span);
        const auto z = zero_height_rows(rh, e.row, e.row + e.span);
        if (z.empty()) continue;
        const double share = std::max(e.h - s, 0.0) / double(z.size());
        for (size_t i : z) rh[i] = share;
    }
    // Content of multi-row cells, those ending higher first: a row grown for
    // one stands in the rows of those ending below it.
    for (const size_t ci : cells_by_last_row(t)) {
        const HwpCell& c = t.cells[ci];
        if (c.row_span <= 1 || size_t(c.row) + c.row_span > rows) continue;
        double r = required_height(c, t, depth);
        // A spanning cell declared taller than its rows makes the last of
        // them taller, as content would (the stored table height counts it).
        if (int32_t(c.height) >= 0) r = std::max(r, px(int32_t(c.height), dpi_));
        const double s = range_sum(c.row, c.row + c.row_span);
        if (r > s) rh[c.row + c.row_span - 1] += r - s;
    }
    // Rows nobody gave a height.
    for (double& h : rh)
        if (h <= 0.0) h = px(400, dpi_);

    const double sp = px(int16_t(t.cell_spacing), dpi_);
    // Fit the last row to the declared height.
    if (!t.common.treat_as_char && rows > 1 && t.common.height != 0 &&
        std::all_of(t.cells.begin(), t.cells.end(),
                    [](const HwpCell& c) { return c.row_span == 1 && int32_t(c.height) >= 0; })) {
        const double s = range_sum(0, rows - 1);
        const double target = px(t.common.height, dpi_) - double(rows - 1) * sp - s;
        if (target > 0.0 && target < rh[rows - 1] && target >= required[rows - 1]) rh[rows - 1] = target;
    }
    // Table height. An in-line table's declared height is its laid-out
    // size, to which the rows are scaled; one that leaves the rows less than
    // half of what their cells hold does not describe them (its writer
    // stored no laid-out size, e.g. the sum of the rows' least heights) and
    // would set their lines over each other.
    double height = range_sum(0, rows) + (rows > 0 ? double(rows - 1) * sp : 0.0);
    const double declared = px(t.common.height, dpi_);
    if (t.common.treat_as_char && declared > 0.0 && height > declared + 1.0 &&
        declared >= height * kLeastDeclaredShare) {
        const double f = declared / height;
        for (double& h : rh) h *= f;
        height = declared;
    }
    // Row offsets.
    mt.row_offsets.assign(rows + 1, 0.0);
    if (rows > 0) mt.row_offsets[1] = rh[0];
    for (size_t i = 2; i <= rows; ++i) mt.row_offsets[i] = mt.row_offsets[i - 1] + rh[i - 1] + sp;
    mt.row_heights = std::move(rh);

    // Caption.
    double gap = 0.0;
    if (t.caption && (t.caption->direction == model::CaptionDirection::Top ||
                      t.caption->direction == model::CaptionDirection::Bottom)) {
        mt.caption_height = measure_caption_height(dpi_, &*t.caption, styles_);
        gap = px(int16_t(t.caption->gap), dpi_);
    }
    // Cells, with nested tables counted in their content.
    for (const HwpCell& c : t.cells) {
        if (c.row < rows) mt.cells.push_back(cell(c, t, depth));
    }
    // The first cell of the table at each (row, column) of a cell holding
    // tables.
    std::map<std::pair<size_t, size_t>, const HwpCell*> first_at;
    for (const MeasuredCell& mc : mt.cells)
        if (mc.has_nested_table) first_at.emplace(std::pair<size_t, size_t>{mc.row, mc.col}, nullptr);
    if (!first_at.empty())
        for (const HwpCell& c : t.cells)
            if (auto it = first_at.find({c.row, c.col}); it != first_at.end() && !it->second) it->second = &c;
    for (MeasuredCell& mc : mt.cells) {
        if (!mc.has_nested_table) continue;
        const HwpCell* at = first_at[{mc.row, mc.col}];
        if (!at) continue;
        double sum = 0.0;
        for (const HwpParagraph& p : at->paragraphs)
            for (const model::Control& c : p.controls)
                if (const HwpTable* nested = ir::table(c)) sum += nested_total(*nested, depth + 1);
        mc.content_height = std::max(mc.content_height, sum);
    }
    // The table's total height, its caption included.
    mt.total_height = height + mt.caption_height + (mt.caption_height > 0.0 ? gap : 0.0);
    mt.cell_spacing = sp;
    mt.repeat_header = t.repeat_header;
    mt.page_break = t.page_break;
    mt.has_header_cells =
        std::any_of(t.cells.begin(), t.cells.end(), [](const HwpCell& c) { return c.row == 0 && c.is_header; });
    index_table_rows(mt);
    return mt;
}

}  // namespace

MeasuredTable measure_table(double dpi, const HwpTable& table, size_t para_index, size_t control_index,
                            const ResolvedStyleSet& styles, size_t depth) {
    Measurer m(dpi, styles);
    return m.table(table, para_index, control_index, depth);
}

MeasuredCell measure_cell(const HwpCell& cell, const HwpTable& table, double dpi, const ResolvedStyleSet& styles,
                          size_t depth) {
    Measurer m(dpi, styles);
    return m.cell(cell, table, depth);
}

CellControlHeights measure_cell_controls(double dpi, const std::vector<HwpParagraph>& paragraphs,
                                         const ResolvedStyleSet& styles, size_t depth) {
    Measurer m(dpi, styles);
    return m.controls(paragraphs, depth);
}

double measure_caption_height(double dpi, const model::Caption* caption, const ResolvedStyleSet& styles) {
    if (!caption || caption->paragraphs.empty()) return 0.0;
    double sum = 0.0;
    for (const HwpParagraph& p : caption->paragraphs) {
        const bool placed = std::any_of(p.line_segs.begin(), p.line_segs.end(),
                                        [](const model::LineSeg& s) { return s.line_height != 0; });
        if (!p.line_segs.empty() && !placed) {
            // Segments a reader made up without heights (the caption is
            // composed after the line that holds its object): one line of
            // the paragraph's first character size.
            const uint32_t id = p.char_shape_id_at(0).value_or(0);
            const double font = id < styles.char_styles.size() ? styles.char_styles[id].font_size : 0.0;
            sum += font > 0.0 ? font : px(1000, dpi);
        } else if (!p.line_segs.empty()) {
            const size_t m = p.line_segs.size();
            for (size_t j = 0; j < m; ++j) {
                sum += px(p.line_segs[j].line_height, dpi);
                if (j + 1 < m) sum += px(p.line_segs[j].line_spacing, dpi);
            }
        } else {
            const ParaRule rule = para_rule(styles, p.para_shape_id);
            const uint32_t id = p.char_shape_id_at(0).value_or(0);
            double font = id < styles.char_styles.size() ? styles.char_styles[id].font_size : 0.0;
            if (!(font > 0.0)) font = px(1000, dpi);
            sum += font + (rule.has_style ? spacing_for(rule.kind, rule.value, font) : px(600, dpi));
        }
    }
    return sum;
}

namespace {

// The line's reach below the content's top as the line-by-line search
// compares it with the place shown.
double line_reach_of(const MeasuredCell& cell, size_t j, double top) {
    const double h = cell.line_heights[j];
    const double below = j < cell.line_trailing.size() ? std::clamp(cell.line_trailing[j], 0.0, h) : 0.0;
    return top + h - below;
}

bool has_line_sums(const MeasuredCell& cell) {
    return cell.line_tops.size() == cell.line_heights.size() + 1 && cell.line_reach.size() == cell.line_heights.size();
}

// The sum of the cell's lines, added from the first.
double line_sum(const MeasuredCell& cell) {
    if (has_line_sums(cell)) return cell.line_tops.back();
    double l = 0.0;
    for (double v : cell.line_heights) l += v;
    return l;
}

}  // namespace

void index_cell_lines(MeasuredCell& cell) {
    const size_t n = cell.line_heights.size();
    cell.line_tops.resize(n + 1);
    cell.line_reach.resize(n);
    double top = 0.0, reach = -INFINITY;
    for (size_t j = 0; j < n; ++j) {
        cell.line_tops[j] = top;
        // A reach that is not a number never goes past a place shown.
        reach = std::max(reach, line_reach_of(cell, j, top));
        cell.line_reach[j] = reach;
        top += cell.line_heights[j];
    }
    cell.line_tops[n] = top;
}

CellResume resume_cell_lines(const MeasuredCell& cell, double shown) {
    CellResume at;
    if (!(shown > 0.0)) return at;
    if (has_line_sums(cell)) {
        // The first line reaching below the place shown is the first whose
        // reach, or that of a line above it, does.
        const auto& reach = cell.line_reach;
        const size_t j = size_t(std::upper_bound(reach.begin(), reach.end(), shown + kFitSlack) - reach.begin());
        return CellResume{j, cell.line_tops[j]};
    }
    double top = 0.0;
    for (size_t j = 0; j < cell.line_heights.size(); ++j) {
        const double h = cell.line_heights[j];
        const double below = j < cell.line_trailing.size() ? std::clamp(cell.line_trailing[j], 0.0, h) : 0.0;
        if (top + h - below > shown + kFitSlack) return CellResume{j, top};
        top += h;
    }
    return CellResume{cell.line_heights.size(), top};
}

void index_nested_cuts(MeasuredCell& cell) {
    // A place that is not a number is never cut through: it goes last and
    // never moves the reach.
    auto key = [](double v) { return std::isnan(v) ? INFINITY : v; };
    std::sort(cell.nested_cuts.begin(), cell.nested_cuts.end(), [&](const NestedCut& a, const NestedCut& b) {
        const double ka = key(a.top), kb = key(b.top);
        if (ka != kb) return ka < kb;
        return key(a.until) < key(b.until);
    });
    cell.nested_cut_reach.resize(cell.nested_cuts.size());
    double reach = -INFINITY;
    for (size_t i = 0; i < cell.nested_cuts.size(); ++i) {
        if (cell.nested_cuts[i].until > reach) reach = cell.nested_cuts[i].until;
        cell.nested_cut_reach[i] = reach;
    }
}

// The highest top among the cuts that `shown` falls inside (top < shown <
// until). Ordered by top, the first cut reaching below `shown` is that
// highest one when its top lies above `shown`; none lies above it else.
double resume_nested_offset(const MeasuredCell& cell, double shown) {
    if (!(shown > 0.0)) return 0.0;
    double best = shown;
    const auto& cuts = cell.nested_cuts;
    const auto& reach = cell.nested_cut_reach;
    if (reach.size() == cuts.size()) {
        const size_t i = size_t(std::upper_bound(reach.begin(), reach.end(), shown) - reach.begin());
        if (i < cuts.size() && cuts[i].top < shown) best = cuts[i].top;
    } else {
        for (const NestedCut& cut : cuts)
            if (cut.top < best && shown < cut.until) best = cut.top;
    }
    if (best == shown) {
        // A cut in the spacing below a line of the cell's own goes on from
        // the next line.
        const auto& gaps = cell.own_line_gaps;
        const auto g = std::upper_bound(gaps.begin(), gaps.end(), shown,
                                        [](double v, const std::pair<double, double>& gap) { return v < gap.second; });
        if (g != gaps.end() && g->first <= shown) best = g->second;
    }
    return std::max(best, 0.0);
}

std::pair<double, double> nested_own_line_at(const MeasuredCell& cell, double top) {
    constexpr double kSame = 1e-6;
    const auto& cuts = cell.nested_cuts;
    auto it = std::lower_bound(cuts.begin(), cuts.end(), top - kSame,
                               [](const NestedCut& c, double v) { return c.top < v; });
    for (; it != cuts.end() && it->top <= top + kSame; ++it) {
        if (!it->own_line) continue;
        double end = it->until + kFitSlack;
        const auto& gaps = cell.own_line_gaps;
        const auto g = std::lower_bound(gaps.begin(), gaps.end(), it->until - kSame,
                                        [](const std::pair<double, double>& gap, double v) { return gap.first < v; });
        if (g != gaps.end() && g->first <= it->until + kSame) end = g->second;
        return {it->until + kFitSlack - it->top, end};
    }
    return {0.0, 0.0};
}

double first_unshown_line_end(const MeasuredCell& c, double shown) {
    if (c.has_nested_table) return nested_own_line_at(c, resume_nested_offset(c, shown)).second;
    const CellResume at = resume_cell_lines(c, shown);
    return at.line < c.line_heights.size() ? at.top + c.line_heights[at.line] : 0.0;
}

std::vector<size_t> cells_by_last_row(const HwpTable& t) {
    std::vector<size_t> order(t.cells.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return size_t(t.cells[a].row) + t.cells[a].row_span < size_t(t.cells[b].row) + t.cells[b].row_span;
    });
    return order;
}

double resume_cell_top(const MeasuredCell& cell, double shown) {
    if (!(shown > 0.0)) return 0.0;
    if (cell.has_nested_table) return resume_nested_offset(cell, shown);
    return resume_cell_lines(cell, shown).top;
}

double cell_content_left(const MeasuredCell& cell, double shown) {
    if (cell.has_nested_table) return std::max(cell.content_height - resume_nested_offset(cell, shown), 0.0);
    const size_t j = resume_cell_lines(cell, shown).line;
    double rest = 0.0;
    for (size_t l = j; l < cell.line_heights.size(); ++l) rest += cell.line_heights[l];
    if (j < cell.line_heights.size() && !cell.line_trailing.empty())
        rest -= std::clamp(cell.line_trailing.back(), 0.0, cell.line_heights.back());
    return rest;
}

void index_table_rows(MeasuredTable& t) {
    const size_t n = t.row_heights.size();
    auto rows_of = [&](const MeasuredCell& c) {
        return std::pair<size_t, size_t>{std::min(c.row, n), std::min(c.row + std::max<size_t>(c.row_span, 1), n)};
    };
    std::vector<size_t> count(n + 1, 0);
    for (const MeasuredCell& c : t.cells) {
        const auto [from, to] = rows_of(c);
        for (size_t r = from; r < to; ++r) ++count[r + 1];
    }
    for (size_t r = 0; r < n; ++r) count[r + 1] += count[r];
    t.row_cell_begin = count;
    t.row_cells.assign(count[n], 0);
    for (size_t i = 0; i < t.cells.size(); ++i) {
        const auto [from, to] = rows_of(t.cells[i]);
        for (size_t r = from; r < to; ++r) t.row_cells[count[r]++] = i;
    }
}

double resume_cell_offset(const MeasuredCell& c, double shown) {
    if (!(shown > 0.0)) return 0.0;
    if (c.has_nested_table) return resume_nested_offset(c, shown);
    // A cell whose content is not lines goes on where the cut was.
    if (line_sum(c) < c.content_height * 0.5) return shown;
    const CellResume at = resume_cell_lines(c, shown);
    return at.line < c.line_heights.size() ? at.top : INFINITY;
}

double resume_row_offset(const MeasuredTable& t, size_t row, double shown) {
    if (!(shown > 0.0)) return 0.0;
    double best = INFINITY;
    // A cell merged down into the row from above goes on where its own
    // content was left, not from the row's cut.
    for_each_cell_of_row(t, row, [&](const MeasuredCell& c) {
        if (c.row == row) best = std::min(best, resume_cell_offset(c, shown));
    });
    return std::isfinite(best) ? best : shown;
}

std::pair<double, double> remaining_row_content_height(const MeasuredTable& t, size_t row, double consumed,
                                                       std::span<const MergedCellResume> merged) {
    const size_t n = t.row_heights.size();
    const double b = row < n ? t.row_heights[row] : 0.0;
    // The padding of the row's own cells: a cut inside the row leaves it
    // drawn on the piece before, below what that piece showed.
    double row_pads = 0.0;
    if (consumed > 0.0)
        for_each_cell_of_row(t, row, [&](const MeasuredCell& c) {
            if (c.row == row && c.row_span == 1) row_pads = std::max(row_pads, c.padding_top + c.padding_bottom);
        });
    double result = 0.0;
    for_each_cell_of_row(t, row, [&](const MeasuredCell& c) {
        if (!(c.row <= row && row < c.row + c.row_span)) return;
        double g = b;
        if (c.row_span >= 2) {
            const size_t end = std::min(n, c.row + c.row_span);
            g = 0.0;
            for (size_t i = c.row; i < end; ++i) g += t.row_heights[i];
            if (end > c.row) g += double(end - c.row - 1) * t.cell_spacing;
        }
        const double l = line_sum(c);
        double need = c.has_nested_table
                          ? c.content_height
                          : std::min(c.content_height, std::max(l, std::max(g - c.padding_top - c.padding_bottom, 0.0)));
        // A cell merged down from an earlier row showed on the pieces before
        // its content from its own top down to the cut, less its own
        // padding: it goes on from there, as the piece draws it.
        double from = consumed;
        const auto resume = std::find_if(merged.begin(), merged.end(), [&](const MergedCellResume& m) {
            return c.row < row && m.row == c.row && m.col == c.col;
        });
        if (resume != merged.end()) {
            from = resume->from;
        } else if (c.row < row) {
            double above = 0.0;
            for (size_t r = c.row; r < row && r < n; ++r) above += t.row_heights[r] + t.cell_spacing;
            if (consumed > 0.0) above += consumed + row_pads;
            from = std::max(above - c.padding_top - c.padding_bottom, 0.0);
        }
        if (from > 0.0) {
            if (c.has_nested_table) {
                // Its lines and tables stand one below another in the
                // content: it goes on from where the first line or row the
                // cut left out starts.
                need = std::max(need - resume_nested_offset(c, from), 0.0);
            } else if (l < need * 0.5) {
                need = std::max(need - from, 0.0);
            } else {
                const CellResume at = resume_cell_lines(c, from);
                double rest = 0.0;
                for (size_t k = at.line; k < c.line_heights.size(); ++k) rest += c.line_heights[k];
                need = std::min(need, rest);
            }
        }
        // What the cell's rows below this one hold is not this row's to show.
        if (c.row_span >= 2) {
            double below = 0.0;
            for (size_t r = row + 1; r < std::min(n, size_t(c.row) + c.row_span); ++r)
                below += t.row_heights[r] + t.cell_spacing;
            need = std::max(need - below, 0.0);
        }
        result = std::max(result, need);
    });
    return {result, b};
}

bool is_picture_only_cell(const HwpParagraph& paragraph, size_t cell_paragraph_count, const model::Picture& pic) {
    if (cell_paragraph_count != 1 || paragraph.controls.size() != 1 || has_visible_text(paragraph.text)) return false;
    if (pic.common.treat_as_char) return false;
    return !pic.caption && pic.common.text_wrap == model::TextWrap::TopAndBottom &&
           pic.common.vert_rel_to == model::VertRelTo::Para && pic.common.vert_align == model::VertAlign::Top &&
           pic.common.vertical_offset == 0;
}

std::vector<size_t> zero_height_rows(const std::vector<double>& row_heights, size_t begin, size_t end) {
    std::vector<size_t> out;
    end = std::min(end, row_heights.size());
    for (size_t i = begin; i < end; ++i)
        if (row_heights[i] == 0.0) out.push_back(i);
    return out;
}

double equation_height_px(const model::Equation& eq, double dpi) {
    return equation::layout_equation_control(eq, dpi).height;
}

// --- Table placement tests ---------------------------------------------------

bool is_visible_char(char32_t c) { return is_visible_cp(c); }

bool has_visible_text(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size())
        if (is_visible_cp(base::decode_utf8(s, pos))) return true;
    return false;
}

int32_t table_width_for_line(const HwpTable& t) {
    std::vector<uint32_t> widest(t.cols, 0);
    for (const HwpCell& c : t.cells) {
        if (c.col_span != 1 || c.col >= t.cols) continue;
        widest[c.col] = std::max(widest[c.col], uint32_t(c.width));
    }
    int32_t total = 0;
    for (uint32_t w : widest) total = int32_t(uint32_t(total) + (w == 0 ? 1800u : w));
    return total;
}

std::vector<const HwpTable*> inline_tables(const std::vector<model::Control>& controls) {
    std::vector<const HwpTable*> out;
    for (const model::Control& c : controls)
        if (const HwpTable* t = ir::table(c); t && t->common.treat_as_char) out.push_back(t);
    return out;
}

bool tables_fit_in_line(const HwpTable& table, int32_t available, std::string_view text,
                        const std::vector<model::Control>& controls) {
    if (has_visible_text(text)) {
        const int32_t limit = base::to_i32(double(available) * 0.9);
        return table_width_for_line(table) < limit;
    }
    const auto tables = inline_tables(controls);
    if (tables.size() < 2) return false;
    int64_t sum = 0;
    for (const HwpTable* t : tables) sum += table_width_for_line(*t);
    return sum <= available;
}

bool is_table_only_paragraph(const HwpTable& t, const HwpParagraph& p) {
    const auto& c = t.common;
    if (c.treat_as_char || c.text_wrap != model::TextWrap::TopAndBottom || c.vert_rel_to != model::VertRelTo::Para ||
        c.vert_align != model::VertAlign::Top)
        return false;
    const bool has_page_hide = std::any_of(p.controls.begin(), p.controls.end(),
                                           [](const model::Control& k) { return ir::page_hide(k) != nullptr; });
    if (c.vertical_offset != 0 && (int32_t(c.vertical_offset) < 0 || !has_page_hide)) return false;
    if (p.line_segs.size() != 1 || p.line_segs[0].segment_width != 0) return false;
    if (p.controls.empty()) return false;
    size_t tables = 0;
    for (const model::Control& k : p.controls) {
        if (ir::table(k))
            ++tables;
        else if (!ir::page_hide(k))
            return false;
    }
    if (tables != 1) return false;
    return !has_visible_text(p.text);
}

bool holds_only_block_objects(const HwpParagraph& p) {
    if (p.line_segs.size() > 1) return false;
    size_t pos = 0;
    while (pos < p.text.size()) {
        const char32_t c = base::decode_utf8(p.text, pos);
        if (c > 0x1F && c != 0xFFFC) return false;
    }
    // One object: below a second one the line stands with a width of its
    // own.
    const model::Control* object = nullptr;
    for (const model::Control& c : p.controls) {
        if (!ir::table(c) && !c.equation() && !ir::drawing_common(c)) continue;
        if (object) return false;
        object = &c;
    }
    if (!object || object->equation()) return false;
    const HwpTable* t = ir::table(*object);
    const model::CommonObjAttr& cm = t ? t->common : *ir::drawing_common(*object);
    return !cm.treat_as_char && cm.text_wrap == model::TextWrap::TopAndBottom &&
           cm.vert_rel_to == model::VertRelTo::Para && cm.height != 0;
}

bool line_is_block_objects(const HwpParagraph& p) {
    return p.line_segs.size() == 1 && p.line_segs[0].segment_width == 0 && holds_only_block_objects(p);
}

int64_t drawing_object_foot(const model::Control& c, const model::CommonObjAttr& cm, const ResolvedStyleSet& styles,
                            double dpi) {
    int64_t foot = int64_t(int32_t(cm.vertical_offset)) + int64_t(cm.height) + int16_t(cm.margins[3]) +
                   ir::turned_reach(c).bottom;
    const model::Caption* caption = nullptr;
    if (const model::Picture* pic = c.picture())
        caption = pic->caption ? &*pic->caption : nullptr;
    else if (const model::ShapeObject* shape = c.shape())
        caption = shape->caption();
    if (!caption) return foot;
    if (caption->direction == model::CaptionDirection::Top || caption->direction == model::CaptionDirection::Bottom) {
        if (const double ch = measure_caption_height(dpi, caption, styles); ch > 0.0)
            foot += base::to_i32(std::round(ch * 7200.0 / dpi)) + std::max<int64_t>(caption->gap, 0);
    } else if (const double below = caption_band_extent(dpi, caption, px(cm.height, dpi), styles); below > 0.0) {
        foot += base::to_i32(std::round(below * 7200.0 / dpi));
    }
    return foot;
}

double caption_band_extent(double dpi, const model::Caption* caption, double object_height,
                           const ResolvedStyleSet& styles) {
    if (!caption) return 0.0;
    const double ch = measure_caption_height(dpi, caption, styles);
    if (!(ch > 0.0)) return 0.0;
    if (caption->direction == model::CaptionDirection::Top || caption->direction == model::CaptionDirection::Bottom)
        return ch + px(int16_t(caption->gap), dpi);
    return std::max(ch - object_height, 0.0);
}

namespace {

// A picture or drawing object whose band a paragraph holding only such
// objects reaches down to.
const model::CommonObjAttr* own_line_object(const model::Control& c) {
    const model::CommonObjAttr* cm = ir::table(c) ? nullptr : ir::drawing_common(c);
    if (!cm || cm->treat_as_char || cm->height == 0 || cm->text_wrap != model::TextWrap::TopAndBottom ||
        cm->vert_rel_to != model::VertRelTo::Para)
        return nullptr;
    return cm;
}

}  // namespace

double side_caption_reach(const HwpTable& t, double rows_height, const ResolvedStyleSet& styles, double dpi) {
    if (!t.caption ||
        (t.caption->direction != model::CaptionDirection::Left && t.caption->direction != model::CaptionDirection::Right))
        return 0.0;
    return caption_band_extent(dpi, &*t.caption, rows_height, styles);
}

const model::Caption* object_caption(const model::Control& c) {
    if (const model::Picture* pic = c.picture()) return pic->caption ? &*pic->caption : nullptr;
    if (const model::ShapeObject* shape = c.shape()) return shape->caption();
    return nullptr;
}

SideCaptionRoom side_caption_room(const model::Caption* caption) {
    SideCaptionRoom room;
    if (!caption || (caption->direction != model::CaptionDirection::Left &&
                     caption->direction != model::CaptionDirection::Right))
        return room;
    const int64_t r = int64_t{caption->width} + std::max<int64_t>(int16_t(caption->gap), 0);
    (caption->direction == model::CaptionDirection::Left ? room.before : room.after) = std::max<int64_t>(r, 0);
    return room;
}

int64_t own_line_object_foot(const HwpParagraph& p, const ResolvedStyleSet& styles, double dpi) {
    if (!line_is_block_objects(p)) return 0;
    int64_t foot = 0;
    for (const model::Control& c : p.controls)
        if (const model::CommonObjAttr* cm = own_line_object(c))
            foot = std::max(foot, drawing_object_foot(c, *cm, styles, dpi));
    return foot;
}

double stored_table_paragraph_room(std::span<const HwpParagraph> paragraphs, size_t i, double dpi) {
    if (i + 1 >= paragraphs.size()) return 0.0;
    const HwpParagraph& p = paragraphs[i];
    const HwpParagraph& next = paragraphs[i + 1];
    if (p.line_segs.empty() || next.line_segs.empty()) return 0.0;
    const bool flow_table = std::any_of(p.controls.begin(), p.controls.end(), [](const model::Control& c) {
        const HwpTable* t = ir::table(c);
        return t && !ir::over_text(t->common);
    });
    if (!flow_table) return 0.0;
    const int64_t d = int64_t(next.line_segs.front().vertical_pos) - p.line_segs.front().vertical_pos;
    return d > 0 ? px(double(d), dpi) : 0.0;
}

int64_t objects_over_line_foot(const HwpParagraph& p, const ResolvedStyleSet& styles, double dpi) {
    if (p.line_segs.size() != 1 || line_is_block_objects(p) || has_visible_text(p.text)) return 0;
    int64_t foot = 0;
    size_t objects = 0;
    for (const model::Control& c : p.controls) {
        if (ir::table(c) || c.equation()) return 0;
        const model::CommonObjAttr* cm = ir::drawing_common(c);
        if (!cm) continue;
        if (ir::over_text(*cm)) continue;
        // Only objects set top and bottom from the paragraph's top stand
        // over its line.
        if (!own_line_object(c) || cm->vert_align != model::VertAlign::Top) return 0;
        foot = std::max(foot, drawing_object_foot(c, *cm, styles, dpi));
        ++objects;
    }
    return objects >= 2 ? std::max<int64_t>(foot, 0) : 0;
}

int64_t objects_below_line_foot(const HwpParagraph& p, const ResolvedStyleSet& styles, double dpi) {
    if (p.line_segs.empty() || line_is_block_objects(p) || !has_visible_text(p.text)) return 0;
    const model::LineSeg& first = p.line_segs.front();
    const model::LineSeg& last = p.line_segs.back();
    // Lines stored going on elsewhere (their positions start over) are not
    // one run of lines the objects could stand below.
    if (last.vertical_pos < first.vertical_pos) return 0;
    const int64_t line =
        int64_t(last.vertical_pos) - first.vertical_pos + std::max<int64_t>(last.line_height, 0);
    int64_t foot = 0;
    for (const model::Control& c : p.controls) {
        const model::CommonObjAttr* cm = own_line_object(c);
        if (!cm || cm->vert_align != model::VertAlign::Top) continue;
        // Only a band from below the line on leaves the line above it.
        const int64_t top = int64_t(int32_t(cm->vertical_offset)) - int16_t(cm->margins[2]) - ir::turned_reach(c).top;
        if (top < line) return 0;
        foot = std::max(foot, drawing_object_foot(c, *cm, styles, dpi));
    }
    return foot;
}

OwnLineRoom own_line_object_room(const HwpParagraph& p, bool followed, double height, double spacing,
                                 const ResolvedStyleSet& styles, double dpi) {
    // Below several objects the line stands under their band, whether
    // another paragraph follows or not.
    if (const int64_t over = objects_over_line_foot(p, styles, dpi); over > 0) return {px(double(over), dpi) + height, spacing};
    if (!followed) return {height, spacing};
    int64_t foot = own_line_object_foot(p, styles, dpi);
    if (foot <= 0) foot = objects_below_line_foot(p, styles, dpi);
    const double f = px(double(foot), dpi);
    if (foot <= 0 || !(f > height)) return {height, spacing};
    return {f, std::max(height + spacing - f, 0.0)};
}

namespace {

// What a cell paragraph's last line counts of the objects standing below
// its lines (or over its one line), as paragraph_line_object_room says.
OwnLineRoom line_band_room(const HwpParagraph& p, size_t k, size_t count, double above, bool followed, double height,
                           double spacing, const ResolvedStyleSet& styles, double dpi) {
    if (count == 1) return own_line_object_room(p, followed, height, spacing, styles, dpi);
    if (!followed || k + 1 != count || p.controls.empty()) return {height, spacing};
    const int64_t foot = objects_below_line_foot(p, styles, dpi);
    const double f = px(double(foot), dpi) - above;
    if (foot <= 0 || !(f > height)) return {height, spacing};
    return {f, std::max(height + spacing - f, 0.0)};
}

}  // namespace

double first_line_object_room(const HwpParagraph& p, const model::Control& c, bool followed,
                              const ResolvedStyleSet& styles, double dpi) {
    if (ir::table(c) || c.equation()) return 0.0;
    const model::CommonObjAttr* cm = ir::drawing_common(c);
    if (!cm || cm->treat_as_char || ir::over_text(*cm)) return 0.0;
    if (p.line_segs.empty() || lines_under_table(p)) return 0.0;
    if (const model::Picture* pic = c.picture(); pic && !followed && is_picture_only_cell(p, 1, *pic)) return 0.0;
    if (objects_over_line_foot(p, styles, dpi) > 0) return 0.0;
    if (cm->text_wrap == model::TextWrap::TopAndBottom && cm->vert_rel_to == model::VertRelTo::Para &&
        (line_is_block_objects(p) || objects_below_line_foot(p, styles, dpi) > 0))
        return 0.0;
    const double h = px(cm->height, dpi);
    return h + caption_band_extent(dpi, object_caption(c), h, styles);
}

OwnLineRoom paragraph_line_object_room(const HwpParagraph& p, size_t k, size_t count, double above, bool followed,
                                       double height, double spacing, const ResolvedStyleSet& styles, double dpi) {
    OwnLineRoom room = line_band_room(p, k, count, above, followed, height, spacing, styles, dpi);
    if (k == 0)
        for (const model::Control& c : p.controls) room.height += first_line_object_room(p, c, followed, styles, dpi);
    return room;
}

bool objects_go_with_last_line(const HwpParagraph& p, size_t count, bool followed, const ResolvedStyleSet& styles,
                               double dpi) {
    return count > 1 && followed && !p.controls.empty() && objects_below_line_foot(p, styles, dpi) > 0;
}

double block_object_room(const HwpParagraph& p, const model::Control& c, const model::CommonObjAttr& cm,
                         const ResolvedStyleSet& styles, double dpi, bool followed) {
    const double h = px(cm.height, dpi);
    // Objects standing over the paragraph's line: the line counts their band.
    if (!cm.treat_as_char && objects_over_line_foot(p, styles, dpi) > 0) return 0.0;
    // One set as a character is its line's; the line holds its caption.
    if (cm.treat_as_char) return h;
    // Any other takes its caption's part of its band with it, as it is drawn.
    if (cm.text_wrap != model::TextWrap::TopAndBottom || cm.vert_rel_to != model::VertRelTo::Para ||
        (!line_is_block_objects(p) && objects_below_line_foot(p, styles, dpi) <= 0))
        return h + caption_band_extent(dpi, object_caption(c), h, styles);
    // The paragraph's lines, the last one `above` below the first.
    const model::LineSeg& seg = p.line_segs.back();
    const double above = px(double(seg.vertical_pos) - p.line_segs.front().vertical_pos, dpi);
    const double line = above + px(double(seg.line_height) + seg.line_spacing, dpi);
    const double reach = std::max(h, px(double(drawing_object_foot(c, cm, styles, dpi)), dpi) - line);
    // The last line counts the band down to the paragraph's foot already;
    // the first of the objects takes that from what it adds.
    const auto first = std::find_if(p.controls.begin(), p.controls.end(),
                                    [](const model::Control& o) { return own_line_object(o) != nullptr; });
    if (!followed || first == p.controls.end() || &*first != &c) return reach;
    const size_t count = p.line_segs.size();
    const OwnLineRoom own = line_band_room(p, count - 1, count, above, true, px(seg.line_height, dpi),
                                           px(seg.line_spacing, dpi), styles, dpi);
    return std::max(line + reach - (above + own.height + own.spacing), 0.0);
}

bool is_table_below_text(const HwpTable& t, const HwpParagraph& p) {
    const auto& c = t.common;
    if (p.line_segs.empty() || c.treat_as_char || c.text_wrap != model::TextWrap::Square ||
        c.vert_rel_to != model::VertRelTo::Para || c.vert_align != model::VertAlign::Top ||
        c.horz_rel_to != model::HorzRelTo::Column || !(int32_t(c.horizontal_offset) > 0))
        return false;
    const int32_t w = p.line_segs.front().segment_width;
    if (w <= 0 || !(uint32_t(c.width) < uint32_t(w) / 2)) return false;
    if (c.vertical_offset == 0) return false;
    const auto& first = p.line_segs.front();
    const auto& last = p.line_segs.back();
    const int64_t span = int64_t(last.vertical_pos) + last.line_height - first.vertical_pos;
    if (int64_t(uint32_t(c.vertical_offset)) < span) return false;
    size_t tables = 0;
    for (const model::Control& k : p.controls)
        if (ir::table(k)) ++tables;
    if (tables != 1) return false;
    return has_visible_text(p.text);
}

}  // namespace drel::text
