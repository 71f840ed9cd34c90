// The frame of a chart: the title at the top, the legend on its side and the
// plot area in what is left.
#include <algorithm>
#include <cmath>

#include "base/utf.h"
#include "docx/read/chart/chart_drawing.h"
#include "docx/read/chart/formatting/element_drawing.h"
#include "docx/read/chart/title_colors.h"

namespace tressel::docx {

namespace {

// Items one element builds on their own, drawing on the drawing's budget.
ChartItems element_items(const ChartItems& out) {
    // The part starts from a copy of the budget, which append_element writes back. Nothing may be
    // charged to `out` between the two calls, because that write would undo it.
    ChartItems part;
    part.budget = out.budget;
    part.exhausted = out.exhausted;
    return part;
}

// The element's background, then its items.
void append_element(ChartItems& out, ChartItems&& part, const doc::ChartAreaFormat& f,
                    const std::optional<doc::Quad>& background) {
    // The budget returns first so that the background is charged on top of what the items used.
    // The background is added before the items, which puts it beneath them.
    out.budget = part.budget;
    out.exhausted = part.exhausted;
    if (background) draw_area_format(out, f, *background);
    for (doc::GraphicItem& item : part.items) out.items.push_back(std::move(item));
}

// The rectangle still free, starting inside a margin of 6. The title and then the legend cut their
// room from it, and the plot area gets the rest.
struct FrameState {
    float left = 6, top = 6, w = 1, h = 1;
};

// Layouts are fractions of the whole drawing: {0.1, 0.2, 0.5, 0.5} on 400 by 300 gives {40, 60,
// 200, 150}.
doc::Quad layout_rect(const doc::Quad& layout, float width, float height) {
    return {width * layout[0], height * layout[1], width * layout[2], height * layout[3]};
}

void push_swatch(ChartItems& out, float x, float y, doc::Rgb color) {
    if (!out.spend(1)) return;
    doc::item::Shape swatch;
    swatch.rect = {x, y, 7, 7};
    swatch.fill = color;
    out.items.emplace_back(swatch);
}

// Fills rows from left to right, centres each one, then takes the height used from `st`. Entry
// widths must already be measured.
void place_row_legend(ChartItems& part, const std::vector<LegendEntry>& entries, FrameState& st, float size,
                      bool top) {
    const float row_h = chart_line_height(size);
    // The rows may take up to half of the free height, but at least one and at most three are
    // allowed. With 188 free and rows 15 high, 6 would fit and 3 are used. NaN is handled apart
    // because converting it to an integer is undefined.
    const float fit = std::floor(0.5f * st.h / row_h);
    const auto rows_fit = std::isnan(fit) ? size_t{1} : static_cast<size_t>(std::clamp(fit, 1.0f, 3.0f));
    std::vector<std::vector<const LegendEntry*>> rows;
    std::vector<float> row_widths;
    for (const LegendEntry& e : entries) {
        // An entry takes its label's width plus 11 for the swatch of 7 and a gap of 4, and 10 more
        // separate it from the one before. Labels of 40 and 50 make a row of 51 + 10 + 61 = 122.
        // The first entry of a row is not tested, so one that is too wide still gets a row.
        if (!rows.empty() && st.w >= row_widths.back() + 10 + e.width + 11) {
            rows.back().push_back(&e);
            row_widths.back() += 10 + e.width + 11;
        } else if (rows.size() < rows_fit) {
            rows.push_back({&e});
            row_widths.push_back(e.width + 11);
        } else {
            // The first entry without room ends the legend. Later ones are not tried even if
            // narrower, so the entries shown are an unbroken run from the front.
            break;
        }
    }
    const float y = top ? st.top : st.top + st.h - static_cast<float>(rows.size()) * row_h;
    for (size_t r = 0; r < rows.size(); ++r) {
        // Cannot wrap below zero, since every row is created with an entry in it.
        float used = static_cast<float>(rows[r].size() - 1) * 10;
        for (const LegendEntry* e : rows[r]) used += e->width + 11;
        float x = st.left + std::max((st.w - used) / 2, 0.0f);
        const float row_y = y + static_cast<float>(r) * row_h;
        for (const LegendEntry* e : rows[r]) {
            push_swatch(part, x, row_y + (row_h - 7) / 2, e->color);
            push_text_item(part, {x + 11, row_y, e->width + 2, row_h}, e->label, size, doc::TextAlign::Left, false);
            x += e->width + 11 + 10;
        }
    }
    // A gap of 6 parts the legend from what follows. A top legend also pushes the free area down;
    // a bottom one only shortens it.
    const float used = row_h * static_cast<float>(rows.size()) + 6;
    if (top) st.top += used;
    st.h = std::max(st.h - used, 1.0f);
}

// Stacks entries in one column, centred vertically, and takes its width from `st`. Entries beyond
// the free height are left out.
void place_column_legend(ChartItems& part, const std::vector<LegendEntry>& entries, FrameState& st, float size,
                         bool left) {
    const float row_h = chart_line_height(size);
    // A NaN or negative quotient fails the test and gives no rows, and the cap of 1e9 keeps the
    // conversion to an integer defined. With no rows the function leaves `st` untouched.
    const double fit = std::floor(st.h / row_h);
    const size_t n = std::min(entries.size(), fit > 0 ? static_cast<size_t>(std::min(fit, 1e9)) : size_t{0});
    if (n == 0) return;
    // Only the entries shown count, so a long label that was cut off does not widen the column. A
    // widest label of 60 gives a legend of 71, and the plot area loses 77 with the gap.
    float widest = 0;
    for (size_t i = 0; i < n; ++i) widest = std::max(widest, entries[i].width);
    const float legend_w = 11 + widest;
    const float x = left ? st.left : st.left + st.w - legend_w;
    const float y0 = st.top + std::max((st.h - static_cast<float>(n) * row_h) / 2, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const float y = y0 + static_cast<float>(i) * row_h;
        push_swatch(part, x, y + (row_h - 7) / 2, entries[i].color);
        push_text_item(part, {x + 11, y, widest + 2, row_h}, entries[i].label, size, doc::TextAlign::Left, false);
    }
    st.w = std::max(st.w - (legend_w + 6), 1.0f);
    if (left) st.left += legend_w + 6;
}

}  // namespace

// The fallback goes by the series' own index, not by its place in the list, so the two may differ.
doc::Rgb chart_series_color(const ChartRenderContext& ctx, const ChartSeriesData& s) {
    return s.color ? *s.color : series_color(ctx, s.index);
}

// Gives labels and colours in drawing order. Widths stay unmeasured here, because draw_chart_frame
// may shorten the labels first.
std::vector<LegendEntry> legend_entries(const ChartRenderContext& ctx) {
    std::vector<LegendEntry> out;
    const bool by_category = ctx.kind == ChartGroupKind::Pie || ctx.kind == ChartGroupKind::Doughnut;
    if (by_category) {
        const ChartSeriesData* first = ctx.series.empty() ? nullptr : &ctx.series.front();
        for (size_t i = 0; i < ctx.categories.size(); ++i) {
            LegendEntry e;
            e.label = ctx.categories[i].empty() ? std::to_string(i + 1) : ctx.categories[i];
            const auto index = static_cast<uint32_t>(std::min<size_t>(i, UINT32_MAX));
            // A colour set for the point wins. Otherwise the category's index picks the colour
            // when colours vary or there is no series, and failing that all categories share the
            // first series' colour.
            if (first && i < first->point_colors.size() && first->point_colors[i]) e.color = *first->point_colors[i];
            else if (ctx.vary_colors || !first) e.color = series_color(ctx, index);
            else e.color = chart_series_color(ctx, *first);
            out.push_back(std::move(e));
        }
        return out;
    }
    for (size_t k = 0; k < ctx.series.size(); ++k) {
        const ChartSeriesData& s = ctx.series[k];
        out.push_back({s.name.empty() ? "Series " + std::to_string(k + 1) : s.name, chart_series_color(ctx, s), 0});
    }
    const bool side = ctx.legend_position == doc::LegendPosition::Right || ctx.legend_position == doc::LegendPosition::Left;
    // Two cases list the series backwards: sideways bars with grouping 0, wherever the legend is,
    // and upright bars with another grouping when the legend stands at the left or right. Other
    // combinations keep the series order.
    if (ctx.kind == ChartGroupKind::Bar && (ctx.sideways || ctx.grouping != 0) && out.size() > 1 &&
        ((ctx.sideways && ctx.grouping == 0) || (!ctx.sideways && side)))
        std::reverse(out.begin(), out.end());
    return out;
}

// Places title, legend and plot area in that order, as each one's automatic position depends on
// the room the earlier ones left. Returns the plot rectangle for the caller to draw into.
doc::Quad draw_chart_frame(ChartItems& out, const ChartRenderContext& ctx, const doc::ChartFormatting& formatting,
                           float width, float height) {
    FrameState st;
    st.w = std::max(width - 12, 1.0f);
    st.h = std::max(height - 12, 1.0f);

    if (ctx.title) {
        const doc::ChartAreaFormat& f = formatting.title;
        ChartItems part = element_items(out);
        push_text_item(part, {6, 6, st.w, 18.2f}, *ctx.title, 14, doc::TextAlign::Center, true);
        std::optional<doc::Quad> background;
        if (f.layout) {
            // Takes the size from the text as drawn, so placing the title moves it without scaling
            // it.
            const auto box = items_box(part.items).value_or(doc::Quad{});
            const doc::Quad target = {width * (*f.layout)[0], height * (*f.layout)[1], box[2], box[3]};
            place_element_items(part.items, f, target);
            background = target;
        } else {
            place_element_items(part.items, f, std::nullopt);
            background = items_box(part.items);
        }
        append_element(out, std::move(part), f, background);
        // A title with a manual layout or an overlay takes no room. Otherwise the free area starts
        // at 30.2, which is the margin of 6, the title's 18.2 and a gap of 6.
        if (!f.layout && !f.overlay) {
            st.h = std::max(st.h - 18.2f - 6, 1.0f);
            st.top = 30.2f;
        }
    }

    if (ctx.legend_position) {
        const doc::ChartAreaFormat& f = formatting.legend;
        const float size = f.font_size.value_or(ctx.font_size);
        std::vector<LegendEntry> entries = legend_entries(ctx);
        for (LegendEntry& e : entries) {
            // Shortened to 40 percent of the free width before measuring, so that the width
            // belongs to the label actually drawn. Both steps use the size the legend is drawn in.
            e.label = truncate_label(e.label, 0.4f * st.w, size);
            e.width = chart_text_width(e.label, size);
        }
        // The placing functions take their room from `st` in every case. This copy restores it
        // below when the legend has a manual layout or overlays the chart.
        const FrameState before = st;
        ChartItems part = element_items(out);
        switch (*ctx.legend_position) {
        case doc::LegendPosition::Top: place_row_legend(part, entries, st, size, true); break;
        case doc::LegendPosition::Bottom: place_row_legend(part, entries, st, size, false); break;
        case doc::LegendPosition::Left: place_column_legend(part, entries, st, size, true); break;
        case doc::LegendPosition::Right: place_column_legend(part, entries, st, size, false); break;
        }
        std::optional<doc::Quad> background;
        if (f.layout) {
            const doc::Quad target = layout_rect(*f.layout, width, height);
            place_element_items(part.items, f, target);
            background = target;
        } else {
            place_element_items(part.items, f, std::nullopt);
            // A legend without items gets no box unless a layout gives it a rectangle.
            if (!part.items.empty()) background = items_box(part.items);
        }
        append_element(out, std::move(part), f, background);
        if (f.layout || f.overlay) st = before;
    }

    // A manual plot layout is measured on the whole drawing and disregards the room taken by title
    // and legend.
    const doc::Quad plot = formatting.plot.layout ? layout_rect(*formatting.plot.layout, width, height)
                                                  : doc::Quad{st.left, st.top, st.w, st.h};
    draw_area_format(out, formatting.plot, plot);
    return plot;
}

}  // namespace tressel::docx
