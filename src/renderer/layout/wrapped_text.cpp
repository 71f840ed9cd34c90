#include "renderer/layout/wrapped_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/utf.h"
#include "renderer/layout/body_paragraph.h"
#include "renderer/layout/layout_context.h"

namespace drel::layout {

namespace {

// Code point 32 or above and not U+FFFC.
bool has_shown_char(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = base::decode_utf8(text, pos);
        if (c >= 32 && c != 0xFFFC) return true;
    }
    return false;
}

void mark_paragraph_end(RenderNode& parent) {
    if (parent.children.empty()) return;
    RenderNode& line = parent.children.back();
    if (!line.is(RenderNodeKind::TextLine) || line.children.empty()) return;
    if (auto* run = line.children.back().as<TextRunNode>()) run->ends_paragraph = true;
}

// An empty line standing for a paragraph without text.
void placeholder_line(RenderTree& tree, RenderNode& parent, const SectionContext& ctx, size_t para_index, double x,
                      double y, double line_height, double size, double box_width) {
    TextLineNode tl{ctx.section_index, para_index, line_height, size, std::nullopt};
    RenderNode line = tree.make_node(tl, BoundingBox{x, y, box_width, line_height});
    TextRunNode run;
    run.style.font_family = "바탕";
    run.style.font_size = size;
    run.section_index = ctx.section_index;
    run.para_index = para_index;
    run.baseline = 0.8 * size;
    line.children.push_back(tree.make_node(std::move(run), BoundingBox{x, y, 0, line_height}));
    parent.children.push_back(std::move(line));
}

}  // namespace

namespace {

// The lines beside the object, drawn (or, with `draw` null, only walked to
// find the last text line drawn, as `last` gives it).
double lay_lines_beside(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const SectionContext& ctx,
                        const WrappedTextRequest& r, bool draw, std::pair<size_t, size_t>* last,
                        std::optional<std::pair<size_t, size_t>> ends_column) {
    double bottom = r.object_end;
    // One line (or the first of a paragraph without stored segments): the
    // last one drawn ends the column when the object's item does.
    const auto lay = [&](BodyParagraphRequest req) {
        if (!draw) {
            if (last) *last = {req.para_index, req.end_line};
            return req.y;
        }
        req.last_item = ends_column && *ends_column == std::pair{req.para_index, req.end_line};
        return layout_body_paragraph(engine, tree, parent, ctx, req);
    };
    const BoundingBox side{r.side_x, r.column_top, r.side_width, r.column_height};
    std::vector<const text::WrapAroundPara*> entries;
    for (const auto& w : ctx.wrap_around)
        if (w.anchor_para_index == r.host_para_index) entries.push_back(&w);

    const model::HwpParagraph* host = ctx.paragraph(r.host_para_index);
    // Where the paragraph layout drew the host's first line below its
    // spacing before, the stored places of the lines beside the object are
    // counted from there.
    double host_lead = 0.0;
    if (host && !host->line_segs.empty()) {
        bool drawn = false;
        for (const auto& c : parent.children)
            if (const auto* tl = c.as<TextLineNode>();
                tl && tl->section_index == ctx.section_index && tl->para_index == r.host_para_index) {
                if (!drawn && r.extra_offset == 0.0) {
                    const text::ResolvedParaStyle* ps = para_style_of(ctx.styles, host->para_shape_id);
                    const double lead = c.bbox.y - r.object_top;
                    if (ps && ps->spacing_before > 0.0 && lead > 0.5 && lead <= ps->spacing_before + 0.5)
                        host_lead = lead;
                }
                drawn = true;
            }
        if (!drawn && r.extra_offset == 0.0) {
            const text::ComposedParagraph* cp = ctx.composed_of(r.host_para_index);
            if (has_shown_char(host->text)) {
                if (cp && !cp->lines.empty()) {
                    size_t first = cp->lines.size();
                    for (size_t i = 0; i < cp->lines.size() && first == cp->lines.size(); ++i)
                        for (const auto& run : cp->lines[i].runs)
                            if (has_shown_char(run.text)) {
                                first = i;
                                break;
                            }
                    if (first < cp->lines.size()) {
                        BodyParagraphRequest req;
                        req.paragraph = host;
                        req.composed = cp;
                        req.column = side;
                        if (r.column.width > 0 && cp->lines.size() == host->line_segs.size()) {
                            req.column = r.column;
                            req.follow_stored_segments = true;
                        }
                        req.y = r.object_top;
                        req.start_line = first;
                        req.end_line = first + 1;
                        req.para_index = r.host_para_index;
                        lay(req);
                        // Its later stored lines beside the object (and below
                        // it, where the flow goes on below them), each at its
                        // stored place.
                        const auto& segs = host->line_segs;
                        for (size_t k = first + 1; req.follow_stored_segments && k < segs.size(); ++k) {
                            if (segs[k].vertical_pos < segs[k - 1].vertical_pos) break;
                            const double yk =
                                r.object_top + engine.px(double(int64_t(segs[k].vertical_pos) - segs[first].vertical_pos));
                            if (yk >= r.object_end && !r.lines_below) break;
                            req.y = yk;
                            req.start_line = k;
                            req.end_line = k + 1;
                            bottom = std::max(bottom, lay(req));
                        }
                        if (draw) mark_paragraph_end(parent);
                    }
                }
            } else {
                const double t = engine.px(host->line_segs.front().line_height);
                if (draw) placeholder_line(tree, parent, ctx, r.host_para_index, r.side_x, r.object_top, t, t, t);
                else if (last) *last = {SIZE_MAX, 0};
            }
        }
    }

    const int64_t host_pos = (host && !host->line_segs.empty()) ? host->line_segs.front().vertical_pos : 0;
    for (const auto* w : entries) {
        const model::HwpParagraph* p = ctx.paragraph(w->para_index);
        if (!p || p->line_segs.empty()) continue;
        const double y = engine.px(double(int64_t(p->line_segs.front().vertical_pos) - host_pos)) - r.extra_offset +
                         r.object_top + host_lead;
        // Where the object's item draws the lines below its foot too, a
        // paragraph pagination set beside it is drawn also when its first
        // line stands below that foot (a table set in a margin ends above
        // them all; a turned object reaches below its box): no other item
        // draws it.
        if (y < r.object_top - 1.0 || (y >= r.object_end && !r.lines_below)) continue;
        if (w->has_content) {
            const text::ComposedParagraph* cp = ctx.composed_of(w->para_index);
            BodyParagraphRequest req;
            req.paragraph = p;
            req.composed = cp;
            req.para_index = w->para_index;
            if (cp && cp->lines.size() == p->line_segs.size() && r.column.width > 0) {
                // Every line the stored layout set beside the object, each at
                // its stored position and in its stored segment.
                req.column = r.column;
                req.follow_stored_segments = true;
                for (size_t k = 0; k < p->line_segs.size(); ++k) {
                    const double yk = engine.px(double(int64_t(p->line_segs[k].vertical_pos) - host_pos)) -
                                      r.extra_offset + r.object_top + host_lead;
                    if (yk < r.object_top - 1.0 || (yk >= r.object_end && !r.lines_below)) continue;
                    req.y = yk;
                    req.start_line = k;
                    req.end_line = k + 1;
                    bottom = std::max(bottom, lay(req));
                }
            } else {
                req.column = side;
                req.y = y;
                req.start_line = 0;
                req.end_line = (cp && cp->lines.empty()) ? 0 : 1;
                lay(req);
            }
            if (draw) mark_paragraph_end(parent);
        } else if (!draw) {
            if (last) *last = {SIZE_MAX, 0};
        } else {
            const double l = engine.px(p->line_segs.front().line_height);
            // An empty paragraph beside the object holds its line there: the
            // flow goes on below it, as below a line of text, and its border
            // or background runs on with those of the paragraphs around it.
            const double end = y + l + engine.px(std::max(p->line_segs.front().line_spacing, 0));
            bottom = std::max(bottom, end);
            if (const auto* ps = para_style_of(ctx.styles, p->para_shape_id); ps && ps->border_fill_id != 0) {
                const BoundingBox& area = r.column.width > 0 ? r.column : side;
                engine.paragraph_borders.push_back(ParagraphBorderSegment{area.x, y, area.width, ps->border_fill_id, end});
            }
            const uint32_t cs = p->char_shapes.empty() ? 0 : p->char_shapes.front().char_shape_id;
            double f = 13.3;
            if (cs < ctx.styles.char_styles.size() && ctx.styles.char_styles[cs].font_size > 0)
                f = ctx.styles.char_styles[cs].font_size;
            TextLineNode tl{ctx.section_index, w->para_index, l, f, std::nullopt};
            RenderNode line = tree.make_node(tl, BoundingBox{r.side_x, y, f, l});
            TextRunNode run;
            run.style.font_family = "바탕";
            run.style.font_size = f;
            run.section_index = ctx.section_index;
            run.para_index = w->para_index;
            run.baseline = 0.8 * f;
            line.children.push_back(tree.make_node(std::move(run), BoundingBox{r.side_x, y, 0, l}));
            parent.children.push_back(std::move(line));
        }
    }
    return bottom;
}

}  // namespace

double layout_wrapped_text(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const SectionContext& ctx,
                           const WrappedTextRequest& r) {
    std::optional<std::pair<size_t, size_t>> ends_column;
    if (r.last_item) {
        std::pair<size_t, size_t> last{SIZE_MAX, 0};
        lay_lines_beside(engine, tree, parent, ctx, r, false, &last, std::nullopt);
        if (last.first != SIZE_MAX) ends_column = last;
    }
    return lay_lines_beside(engine, tree, parent, ctx, r, true, nullptr, ends_column);
}

}  // namespace drel::layout
