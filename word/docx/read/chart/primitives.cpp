/*
 * Builds path geometry and label texts for charts and appends them as items to a `ChartItems`.
 * Callers make a segment list with `build_line_segs` or `append_arc_segs` and hand it to a push
 * function, which takes the cost from the shared budget before it adds the item. Label texts are
 * fitted by estimated character widths, apart from the drawing.
 */
#include "docx/read/chart/primitives.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/utf.h"
#include "docx/read/chart/render_context.h"
#include "docx/record_ops.h"

namespace tressel::docx {

// A refusal is final: with 5 left, a cost of 6 fails, and so does a later cost of 1, so nothing
// appears after a gap. Comparing before subtracting keeps the unsigned budget from wrapping.
bool ChartItems::spend(uint64_t cost) {
    if (exhausted || cost > budget) {
        exhausted = true;
        return false;
    }
    budget -= cost;
    return true;
}

namespace {

using doc::PathSegment;
using doc::PointF;

// `std::clamp` needs its bounds in order, but a line may run left or up, so `a` can be the larger
// one.
float clamp_between(float v, float a, float b) { return std::clamp(v, std::min(a, b), std::max(a, b)); }

// Needs at least one point; a single point gives just a move. Each piece is a Catmull-Rom curve
// written as a Bézier cubic: the control points lie a sixth of the distance between the neighbours
// away from the ends.
void append_smooth_run(std::vector<PathSegment>& segs, std::span<const PointF> q) {
    segs.push_back(doc::seg::Move{q[0].first, q[0].second});
    for (size_t j = 0; j + 1 < q.size(); ++j) {
        const PointF& a = q[j];
        const PointF& b = q[j + 1];
        // At either end of the run the missing neighbour is replaced by the end point itself.
        const PointF& prev = j == 0 ? a : q[j - 1];
        const PointF& next = j + 2 < q.size() ? q[j + 2] : b;
        const float c1x = clamp_between(a.first + (b.first - prev.first) / 6, a.first, b.first);
        // Without the clamp the curve could overshoot the data: between two points at 10 after one
        // at 0, the control point would be at 10 + 10/6, about 11.7; it is held at 10.
        const float c1y = clamp_between(a.second + (b.second - prev.second) / 6, a.second, b.second);
        const float c2x = clamp_between(b.first - (next.first - a.first) / 6, a.first, b.first);
        const float c2y = clamp_between(b.second - (next.second - a.second) / 6, a.second, b.second);
        segs.push_back(doc::seg::Cubic{c1x, c1y, c2x, c2y, b.first, b.second});
    }
}

}  // namespace

std::vector<PathSegment> build_line_segs(std::span<const std::optional<PointF>> points, bool smooth) {
    std::vector<PathSegment> segs;
    if (!smooth) {
        // Starts as true so that the first present point opens the path with a move, as does each
        // point after a gap.
        bool after_gap = true;
        for (const auto& p : points) {
            if (!p) {
                after_gap = true;
                continue;
            }
            if (after_gap) segs.push_back(doc::seg::Move{p->first, p->second});
            else segs.push_back(doc::seg::Line{p->first, p->second});
            after_gap = false;
        }
        return segs;
    }
    std::vector<PointF> run;
    for (const auto& p : points) {
        if (p) {
            run.push_back(*p);
            continue;
        }
        // Consecutive gaps leave the run empty, and `append_smooth_run` reads the first point
        // unconditionally. The last run has no gap behind it and is added after the loop.
        if (!run.empty()) append_smooth_run(segs, run);
        run.clear();
    }
    if (!run.empty()) append_smooth_run(segs, run);
    return segs;
}

// The path must already be at the start of the arc, since a cubic stores no start point. Running
// from a larger to a smaller angle works too: `delta` and `k` turn negative together.
void append_arc_segs(std::vector<PathSegment>& segs, float cx, float cy, float r, double a0, double a1) {
    const double quarters = std::ceil(std::fabs(a1 - a0) / (std::numbers::pi / 2));
    // NaN is caught before the cast, which would be undefined for it. Equal angles still give one
    // cubic, and a full circle gives four.
    const int n = std::isnan(quarters) ? 1 : static_cast<int>(std::clamp(quarters, 1.0, 16.0));
    const double delta = (a1 - a0) / n;
    // The usual control distance for a circular arc, about 0.552 r for a quarter turn. It is laid
    // off along the tangent, which at angle t is (cos t, sin t) with y pointing down.
    const double k = 4.0 / 3.0 * std::tan(delta / 4) * r;
    const auto x_at = [&](double t) { return cx + r * std::sin(t); };
    const auto y_at = [&](double t) { return cy - r * std::cos(t); };
    for (int i = 0; i < n; ++i) {
        const double t0 = a0 + delta * i;
        const double t1 = a0 + delta * (i + 1);
        segs.push_back(doc::seg::Cubic{static_cast<float>(x_at(t0) + k * std::cos(t0)),
                                       static_cast<float>(y_at(t0) + k * std::sin(t0)),
                                       static_cast<float>(x_at(t1) - k * std::cos(t1)),
                                       static_cast<float>(y_at(t1) - k * std::sin(t1)), static_cast<float>(x_at(t1)),
                                       static_cast<float>(y_at(t1))});
    }
}

void push_filled_path(ChartItems& out, std::vector<PathSegment>&& segs, doc::Rgb color) {
    // A path costs one for the item plus one per segment, so a move and two lines cost 4. On
    // refusal the caller's list has not been moved from.
    if (segs.empty() || !out.spend(1 + segs.size())) return;
    doc::item::Path p;
    p.segs = std::move(segs);
    p.fill = color;
    out.items.emplace_back(std::move(p));
}

void push_stroked_path(ChartItems& out, std::vector<PathSegment>&& segs, doc::Rgb color, float width) {
    if (segs.empty() || !out.spend(1 + segs.size())) return;
    doc::item::Path p;
    p.segs = std::move(segs);
    p.stroke = color;
    p.stroke_width = width;
    out.items.emplace_back(std::move(p));
}

void push_text_item(ChartItems& out, const doc::Quad& rect, std::string_view text, float size, doc::TextAlign align,
                    bool bold) {
    // The budget is charged before the text is copied, so a refused item costs no allocation.
    if (!out.spend(1)) return;
    doc::item::Text t;
    t.rect = rect;
    t.text = std::string(text);
    t.size = size;
    t.color = kChartTextColor;
    t.bold = bold;
    t.align = align;
    out.items.emplace_back(std::move(t));
}

void push_value_labels(ChartItems& out, std::span<const ChartLabel> labels, float size, bool sideways) {
    const float h = chart_line_height(size);
    for (const ChartLabel& l : labels) {
        // Stops at the first refusal, because `spend` would refuse the remaining labels as well.
        if (!out.spend(1)) return;
        const float w = chart_text_width(l.text, size) + 4;
        doc::item::Text t;
        t.text = l.text;
        t.size = size;
        // `inside` wins over `sideways`, so a label within a sideways bar is still centred.
        if (l.inside) {
            t.rect = {l.x - w / 2, l.y - h / 2, w, h};
            t.color = {0xFF, 0xFF, 0xFF};
            t.align = doc::TextAlign::Center;
        } else if (sideways) {
            t.rect = {l.x + 2, l.y - h / 2, w, h};
            t.color = kChartTextColor;
            t.align = doc::TextAlign::Left;
        } else {
            // y points down, so subtracting the full height puts the lower edge on the anchor.
            t.rect = {l.x - w / 2, l.y - h, w, h};
            t.color = kChartTextColor;
            t.align = doc::TextAlign::Center;
        }
        out.items.emplace_back(std::move(t));
    }
}

std::vector<std::string> wrap_label_text(std::string_view text, float width, float size) {
    const std::vector<std::string_view> words = drel::base::split_unicode_words(text);
    std::vector<std::string> lines;
    // Blank text still gives one empty line, so the result is never empty.
    if (words.empty()) return {std::string()};
    std::string line(words[0]);
    size_t line_chars = drel::base::char_count(line);
    // Ends as soon as three lines are full; the words left over, including the one already waiting
    // in `line`, are dropped.
    for (size_t i = 1; i < words.size() && lines.size() < 3; ++i) {
        const size_t word_chars = drel::base::char_count(words[i]);
        // The 1 is the joining space. With room for ten characters, "North" and "America" would
        // need 13, so "America" starts a new line.
        if (static_cast<double>(width) >= chart_chars_width(line_chars + 1 + word_chars, size)) {
            line.append(" ").append(words[i]);
            line_chars += 1 + word_chars;
        } else {
            lines.push_back(std::move(line));
            line = std::string(words[i]);
            line_chars = word_chars;
        }
    }
    if (lines.size() < 3) lines.push_back(std::move(line));
    return lines;
}

std::string truncate_label(std::string_view text, float width, float size) {
    // k = width / (size x 0.55), as 20 width / (11 size) so that whole numbers divide exactly.
    const double fit = std::floor(20.0 * static_cast<double>(width) / (11.0 * static_cast<double>(size)));
    const double limit = static_cast<double>(std::numeric_limits<uint32_t>::max());
    // Width 55 at size 10 gives k = 10. The limit applies before the cast, since a zero size makes
    // `fit` infinite and converting that would be undefined.
    const size_t k = std::isnan(fit) || fit <= 0 ? 0 : static_cast<size_t>(std::min(fit, limit));
    if (drel::base::char_count(text) <= k) return std::string(text);
    // One place is kept for the ellipsis: with k = 10, a text of 12 characters keeps 9. With k = 0
    // only the ellipsis is left.
    std::string out(first_chars(text, k == 0 ? 0 : k - 1));
    out += "\xE2\x80\xA6";
    return out;
}

}  // namespace tressel::docx
