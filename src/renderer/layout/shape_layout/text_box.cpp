// The paragraphs of a drawing object's text box: the inner area, fonts of
// enlarged shapes, linked boxes, vertical alignment, paragraph lines, then
// the tables, nested shapes, pictures and equations that stand in them.
#include <algorithm>
#include <limits>

#include "base/utf.h"
#include "renderer/composer.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/list_columns.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/layout/paragraph_layout/paragraph_layout.h"
#include "renderer/layout/shape_layout/shape_internal.h"
#include "renderer/layout/text_measurement.h"

namespace drel::shape {

namespace {

// The caller's path extended by one step into paragraph `para` of the box.
CellPath box_path(const ShapeSource& source, size_t para, uint8_t direction = 0) {
    CellPath path;
    path.entries.emplace();
    if (source.cell_path.entries) {
        *path.entries = *source.cell_path.entries;
        path.root_para_index = source.cell_path.root_para_index;
    } else {
        path.root_para_index = source.para_index;
    }
    path.entries->push_back(CellPathEntry{source.control_index, 0, source.first_para + para, direction, source.group_member});
    return path;
}

double first_vpos_px(const LayoutEngine& engine, const model::HwpParagraph& p) {
    return engine.px(p.line_segs.front().vertical_pos);
}

double lay_text(ShapeContext& ctx, RenderNode& parent, const text::ComposedParagraph& cp,
                const model::HwpParagraph& source_para, const BoundingBox& area, double y, size_t para,
                const ShapeSource& source, bool last, double first_line_extra, size_t first_line = 0,
                size_t end_line = SIZE_MAX) {
    layout::ParagraphLayoutOptions opt;
    opt.section_index = ctx.section_index;
    opt.para_index = source.first_para + para;
    opt.cell_path = box_path(source, para);
    opt.last_para_of_cell = last;
    opt.first_line_extra_x = first_line_extra;
    opt.source = &source_para;
    return layout::layout_paragraph(ctx.engine, ctx.tree, parent, cp, ctx.styles, area, y, first_line,
                                    std::min(end_line, cp.lines.size()), opt);
}

uint8_t vertical_align_code(model::VertAlign a) {
    switch (a) {
        case model::VertAlign::Center: return 1;
        case model::VertAlign::Bottom: return 2;
        default: return 0;
    }
}

// A copy of the styles with every font size and letter spacing scaled.
text::ResolvedStyleSet scaled_styles(const text::ResolvedStyleSet& styles, double factor) {
    text::ResolvedStyleSet copy = styles;
    for (auto& cs : copy.char_styles) {
        cs.font_size *= factor;
        cs.letter_spacing *= factor;
        for (double& s : cs.letter_spacings) s *= factor;
    }
    return copy;
}

bool has_page_auto_number(const model::HwpParagraph& p) {
    for (const auto& c : p.controls)
        if (const auto* n = c.get_if<model::ControlKind::AutoNumber>();
            n && (n->number_type == model::NumberType::Page || n->number_type == model::NumberType::TotalPage))
            return true;
    return false;
}

// The page number written into a composed paragraph: U+0015 in any run, and
// the page-number auto number's own place in the text (the page count in a
// total-page auto number's).
void substitute_page_number(std::vector<text::ComposedLine>& lines, const model::HwpParagraph& p, uint32_t page,
                            uint32_t total) {
    const std::string digits = std::to_string(page);
    for (auto& line : lines)
        for (auto& run : line.runs) {
            if (run.text.find('\x15') == std::string::npos) continue;
            std::string out;
            out.reserve(run.text.size() + digits.size());
            for (char ch : run.text) {
                if (ch == '\x15') out += digits;
                else out += ch;
            }
            run.text = std::move(out);
            run.display_text.reset();
        }
    text::fill_page_number_placeholders(lines, p, page, total);
}

layout::SectionContext picture_context(const ShapeContext& ctx) {
    return layout::SectionContext{{}, {}, {}, {}, ctx.styles, ctx.bin_data, ctx.section_index,
                                  ctx.outline_numbering_id};
}

std::pair<double, double> object_size(const ShapeContext& ctx, const model::CommonObjAttr& common,
                                      const BoundingBox& inner) {
    return shape_size_px(ctx.engine, common, inner, inner, inner);
}

// Where a table that is not set as a character stands in box paragraph i:
// at its paragraph's start (the stored bottom of the paragraph before, the
// box's top for the first) moved by its offset. A top-and-bottom table pushes
// its paragraph's first line below itself, so that line's stored place is no
// guide to the table's. Nothing when the table goes with its text or has no
// stored lines to go by.
std::optional<double> floating_table_top(const LayoutEngine& engine, std::span<const model::HwpParagraph> paras,
                                         size_t i, const model::HwpTable& table, double content_top) {
    const model::CommonObjAttr& cm = table.common;
    if (cm.treat_as_char || cm.vert_rel_to != model::VertRelTo::Para || cm.vert_align != model::VertAlign::Top ||
        paras[i].line_segs.empty())
        return std::nullopt;
    const int64_t first = paras[i].line_segs.front().vertical_pos;
    int64_t start = 0;
    if (i > 0) {
        const auto& segs = paras[i - 1].line_segs;
        if (segs.empty()) return std::nullopt;
        const model::LineSeg& last = segs.back();
        start = int64_t{last.vertical_pos} + last.line_height + std::max(last.line_spacing, 0);
    }
    return content_top + engine.px(static_cast<double>(std::min(start, first) + cm.vertical_offset));
}

// The top of a floating object of a box paragraph. One anchored to its
// paragraph goes down with it (the box's vertical alignment and the
// paragraph's place in the box); the others stand from the box's edge. One
// that keeps to the text area (its "flow with text" setting) does not leave
// the box's inner area, as long as it fits there.
double nested_object_top(const LayoutEngine& engine, const model::CommonObjAttr& cm, double paragraph_top,
                         const BoundingBox& box, const BoundingBox& inner, double height) {
    const bool para = cm.vert_rel_to == model::VertRelTo::Para;
    double top = (para ? paragraph_top : box.y) + engine.px(cm.vertical_offset);
    if (para && cm.flow_with_text) top = std::clamp(top, inner.y, std::max(inner.y, inner.y + inner.height - height));
    return top;
}

// The left edge of a floating picture of a box paragraph: the box's text
// area is its column, so its offset and alignment count across that area,
// within the box's margins, as the box's own text does.
double picture_left(const LayoutEngine& engine, const model::CommonObjAttr& cm, const BoundingBox& inner,
                    double width) {
    const double offset = engine.px(cm.horizontal_offset);
    if (cm.horz_align == model::HorzAlign::Center) return inner.x + (inner.width - width) / 2 + offset;
    if (cm.horz_align == model::HorzAlign::Right || cm.horz_align == model::HorzAlign::Outside)
        return inner.x + inner.width - width - offset;
    return inner.x + offset;
}

// Places the tables, nested shapes, pictures and equations of the box's
// paragraphs after their text.
void place_objects(ShapeContext& ctx, RenderNode& shape_node, std::span<const model::HwpParagraph> paras,
                   std::span<const text::ComposedParagraph> composed, const BoundingBox& box, const BoundingBox& inner,
                   double content_top, const ShapeSource& source) {
    double running = content_top;
    const TextBoxContinuations none;
    for (size_t i = 0; i < paras.size() && i < composed.size(); ++i) {
        const model::HwpParagraph& p = paras[i];
        const text::ComposedParagraph& cp = composed[i];
        const double ptop = p.line_segs.empty() ? running : content_top + first_vpos_px(ctx.engine, p);
        running = std::max(running, ptop);
        const text::ResolvedParaStyle* ps = layout::para_style_of(ctx.styles, cp.para_shape_id);
        const uint8_t alignment = ps ? ps->alignment : 1;

        double inline_sum = 0.0, maxh = 0.0;
        for (const auto& c : p.controls) {
            if (const auto* s = c.shape(); s && s->common().treat_as_char) {
                auto [w, h] = object_size(ctx, s->common(), inner);
                inline_sum += w;
                maxh = std::max(maxh, h);
            } else if (const auto* pic = c.picture(); pic && pic->common.treat_as_char) {
                auto [w, h] = object_size(ctx, pic->common, inner);
                inline_sum += w;
                maxh = std::max(maxh, h);
            } else if (const auto* eq = c.get_if<model::ControlKind::Equation>()) {
                const detail::EquationLayout e = detail::layout_equation(ctx.engine, *eq);
                inline_sum += e.width;
                maxh = std::max(maxh, e.height);
            }
        }
        double text_width = 0.0;
        if (inline_sum > 0 && !cp.lines.empty()) {
            for (const auto& run : cp.lines.front().runs) {
                text::TextStyle st = text::resolve_text_style(ctx.styles, run.char_shape_id, run.lang_slot);
                st.default_tab_width = ps ? ps->default_tab_width : 0.0;
                text_width += text::measure_text_width(run.display_text ? *run.display_text : run.text, st);
            }
        }
        const double total = inline_sum + text_width;
        double x = inner.x;
        if (alignment == 3 || alignment == 4) x += std::max(0.0, inner.width - total) * 0.5;
        else if (alignment == 2) x += std::max(0.0, inner.width - total);

        for (size_t c = 0; c < p.controls.size(); ++c) {
            const model::Control& control = p.controls[c];
            if (const auto* table = control.table()) {
                TextBoxTableRequest req;
                req.control_index = c;
                req.box_para = i;
                req.top = floating_table_top(ctx.engine, paras, i, *table, content_top).value_or(ptop);
                req.inner = inner;
                req.alignment = alignment;
                const std::optional<double> h = layout_text_box_table(ctx, shape_node, *table, req, source);
                running = h ? req.top + *h : req.top;
            } else if (const auto* nested = control.shape()) {
                auto [w, h] = object_size(ctx, nested->common(), inner);
                BoundingBox nb;
                if (nested->common().treat_as_char) {
                    nb = BoundingBox{x, ptop, w, h};
                    x += w;
                } else {
                    const model::CommonObjAttr& nc = nested->common();
                    nb = BoundingBox{box.x + ctx.engine.px(nc.horizontal_offset),
                                     nested_object_top(ctx.engine, nc, ptop, box, inner, h), w, h};
                }
                const ShapeSource nested_source{source.para_index, c, box_path(source, i)};
                layout_shape_object(ctx, shape_node, *nested, nb, nested_source, none);
            } else if (const auto* pic = control.picture()) {
                auto [w, h] = object_size(ctx, pic->common, inner);
                const layout::SectionContext pctx = picture_context(ctx);
                if (pic->common.treat_as_char) {
                    layout::layout_picture(ctx.engine, ctx.tree, shape_node, *pic, BoundingBox{x, running, w, h}, pctx,
                                           1, std::nullopt, std::nullopt);
                    x += w;
                } else {
                    // Placed across the box's text area: its offset counts
                    // from the area's left edge, inside the box's margin.
                    const model::CommonObjAttr& pc = pic->common;
                    const BoundingBox at{picture_left(ctx.engine, pc, inner, w),
                                         nested_object_top(ctx.engine, pc, ptop, box, inner, h), w, h};
                    layout::layout_picture(ctx.engine, ctx.tree, shape_node, *pic, at, pctx, 1, std::nullopt,
                                           std::nullopt);
                }
            } else if (const auto* eq = control.get_if<model::ControlKind::Equation>()) {
                const detail::EquationLayout e = detail::layout_equation(ctx.engine, *eq);
                const double line_base =
                    p.line_segs.empty() ? std::max(e.baseline, e.height * 0.85)
                                        : ctx.engine.px(p.line_segs.front().baseline_distance);
                const bool drawn = layout::find_inline_control_position(ctx.tree, ctx.section_index, i, c,
                                                                        box_path(source, i))
                                       .has_value();
                if (!drawn) {
                    const BoundingBox eb{x, ptop + std::max(0.0, line_base - e.baseline), e.width, e.height};
                    shape_node.children.push_back(ctx.tree.make_node(
                        detail::equation_node(ctx, *eq, layout::SourceLocation{ctx.section_index,
                                                                                  source.para_index, c}),
                        eb));
                }
                x += e.width;
            }
        }
        if (maxh > 0) running += maxh;
    }
}

}  // namespace

size_t count_text_box_paragraphs(std::span<const model::HwpParagraph> paragraphs) {
    if (paragraphs.empty()) return 0;
    // Columns in the box start again at its top: that is no hand-over to a
    // linked box.
    for (const model::HwpParagraph& p : paragraphs)
        for (const model::Control& c : p.controls)
            if (const model::ColumnDef* cd = c.column_def(); cd && cd->column_count >= 2) return paragraphs.size();
    const model::HwpParagraph& first = paragraphs.front();
    const int32_t w0 = first.line_segs.empty() ? 0 : first.line_segs.front().segment_width;
    int64_t bottom = 0;
    if (!first.line_segs.empty())
        bottom = std::max<int64_t>(
            int64_t{first.line_segs.back().vertical_pos} + int64_t{first.line_segs.back().line_height}, 0);
    size_t n = 1;
    for (size_t k = 1; k < paragraphs.size(); ++k) {
        const auto& segs = paragraphs[k].line_segs;
        if (!segs.empty() && segs.front().segment_width != w0 && segs.front().vertical_pos < bottom) break;
        if (!segs.empty())
            bottom = std::max(bottom, int64_t{segs.back().vertical_pos} + int64_t{segs.back().line_height});
        ++n;
    }
    return n;
}

void layout_text_box_content(ShapeContext& outer, RenderNode& shape_node, const model::ShapeObject& shape,
                             const BoundingBox& box, const ShapeSource& source,
                             const TextBoxContinuations& continuations, bool treat_as_char) {
    const model::DrawingObjAttr* drawing = shape.drawing();
    if (!drawing || !drawing->text_box) return;
    const model::DrawText& tb = *drawing->text_box;
    LayoutEngine& engine = outer.engine;

    const double ml = engine.px(tb.margins[0]), mr = engine.px(tb.margins[1]);
    const double mt = engine.px(tb.margins[2]), mb = engine.px(tb.margins[3]);
    const BoundingBox inner{box.x + ml, box.y + mt, std::max(0.0, box.width - ml - mr),
                            std::max(0.0, box.height - mt - mb)};

    // Fonts of a shape enlarged more than half again in both directions shrink
    // once it is more than twice its size.
    std::optional<text::ResolvedStyleSet> scaled;
    if (!treat_as_char) {
        const model::ShapeComponent& sc = drawing->component;
        const double wr = (sc.cur_width == 0 || sc.org_width == 0) ? 1.0 : double(sc.cur_width) / sc.org_width;
        const double hr = (sc.cur_height == 0 || sc.org_height == 0) ? 1.0 : double(sc.cur_height) / sc.org_height;
        if (std::min(wr, hr) > 1.5) scaled = scaled_styles(outer.styles, std::min(2.0 / std::max(wr, hr), 1.0));
    }
    ShapeContext ctx = scaled ? outer.with_styles(*scaled) : outer.with_styles(outer.styles);

    const uint8_t direction = static_cast<uint8_t>(tb.list_attr & 7);
    const uint8_t valign = vertical_align_code(tb.vert_align);

    if (!continuations.empty()) {
        auto it = continuations.find({source.para_index, source.control_index});
        if (it != continuations.end()) {
            const std::vector<model::HwpParagraph>& paras = it->second.paragraphs;
            // The lines name the paragraphs where the chain keeps them.
            ShapeSource kept{it->second.para_index, it->second.control_index, CellPath{}};
            kept.first_para = it->second.first_para;
            if (direction != 0) {
                layout_vertical_text_box(ctx, shape_node, paras, valign, inner, direction, kept);
                return;
            }
            const std::vector<text::ComposedParagraph> composed = text::compose_paragraphs(paras);
            double running = inner.y;
            for (size_t i = 0; i < paras.size() && i < composed.size(); ++i) {
                const double top = paras[i].line_segs.empty()
                                       ? running
                                       : std::max(running, inner.y + first_vpos_px(engine, paras[i]));
                running = lay_text(ctx, shape_node, composed[i], paras[i],
                                   BoundingBox{inner.x, top, inner.width, inner.height}, top, i, kept,
                                   i + 1 == paras.size(), 0.0);
            }
            return;
        }
    }

    const std::span<const model::HwpParagraph> paras =
        std::span<const model::HwpParagraph>(tb.paragraphs).first(count_text_box_paragraphs(tb.paragraphs));
    if (direction != 0) {
        layout_vertical_text_box(ctx, shape_node, paras, valign, inner, direction, source);
        return;
    }

    std::vector<text::ComposedParagraph> composed;
    composed.reserve(paras.size());
    for (const model::HwpParagraph& p : paras) {
        text::ComposedParagraph cp = text::compose_paragraph(p);
        if (auto headed = layout::build_paragraph_head_text(engine.numbering, &cp, p, ctx.styles,
                                                            ctx.outline_numbering_id))
            cp = std::move(*headed);
        composed.push_back(std::move(cp));
    }

    if (engine.current_page_number != 0)
        for (size_t i = 0; i < paras.size(); ++i)
            if (has_page_auto_number(paras[i]))
                substitute_page_number(composed[i].lines, paras[i], engine.current_page_number,
                                       engine.total_page_count);

    const std::optional<layout::ListColumns> columns = layout::list_columns(paras, inner, engine.dpi, ctx.styles);
    double offset = 0.0;
    if (valign != 0) {
        double content = 0.0;
        if (columns) {
            // As tall as its tallest column.
            content = text::columns_content_height(*columns, paras, engine.dpi, &ctx.styles);
        } else if (std::any_of(paras.begin(), paras.end(),
                               [](const model::HwpParagraph& p) { return p.line_segs_reflowed; })) {
            // Lines we composed have no stored place: the list is as tall as
            // its lines one below the other, down to the last one's bottom.
            content = text::stacked_list_height(paras, engine.dpi, &ctx.styles);
        } else {
            for (size_t i = paras.size(); i-- > 0;)
                if (!paras[i].line_segs.empty()) {
                    const auto& seg = paras[i].line_segs.back();
                    content = engine.px(int64_t{seg.vertical_pos} + int64_t{seg.line_height});
                    break;
                }
        }
        // The tables of the paragraphs belong to the content as far down as
        // they reach, whether or not their lines make room for them.
        for (size_t i = 0; i < paras.size(); ++i)
            for (size_t c = 0; c < paras[i].controls.size(); ++c) {
                const model::HwpTable* table = paras[i].controls[c].table();
                if (!table || table->cells.empty() || table->rows == 0 || table->cols == 0) continue;
                const double top = floating_table_top(engine, paras, i, *table, 0.0)
                                       .value_or(paras[i].line_segs.empty() ? 0.0 : first_vpos_px(engine, paras[i]));
                const text::MeasuredTable m = text::measure_table(engine.dpi, *table, source.para_index, c, ctx.styles);
                double height = 0.0;
                for (double h : m.row_heights) height += h;
                height += double(m.row_heights.size() > 0 ? m.row_heights.size() - 1 : 0) * engine.px(table->cell_spacing);
                content = std::max(content, top + height);
            }
        offset = std::max(0.0, inner.height - content);
        if (valign == 1) offset *= 0.5;
    }
    const double content_top = inner.y + offset;

    // Paragraphs stand at their stored positions while those go down the
    // box; without them (or when they start again) each follows the last.
    double running = content_top;
    int64_t last_vpos = -1;
    // In columns: each column's own cursor, lines at their stored positions
    // from the top of the column.
    std::vector<double> column_running;
    double zone_top = content_top;
    for (size_t i = 0; i < paras.size(); ++i) {
        const model::HwpParagraph& p = paras[i];
        if (columns && i >= columns->first_para) {
            if (i == columns->first_para) {
                zone_top = running;
                column_running.assign(columns->rects.size(), zone_top);
                layout::add_list_column_separators(ctx.tree, shape_node, *columns, zone_top);
            }
            const size_t n_lines = composed[i].lines.size();
            for (size_t a = 0; a < std::max<size_t>(n_lines, 1);) {
                const size_t col = std::min(columns->column_of(i, a), columns->rects.size() - 1);
                size_t b = a + 1;
                while (b < n_lines && columns->column_of(i, b) == col) ++b;
                const double top = columns->stored && a < p.line_segs.size()
                                       ? std::max(content_top + engine.px(p.line_segs[a].vertical_pos), zone_top)
                                       : column_running[col];
                const BoundingBox& r = columns->rects[col];
                column_running[col] = lay_text(ctx, shape_node, composed[i], p,
                                               BoundingBox{r.x, top, r.width, inner.height}, top, i, source,
                                               i + 1 == paras.size() && b >= n_lines, 0.0, a, b);
                a = b;
            }
            continue;
        }
        double top = running;
        if (!p.line_segs.empty()) {
            const int64_t vpos = p.line_segs.front().vertical_pos;
            top = vpos > last_vpos ? content_top + first_vpos_px(engine, p) : std::max(running, content_top + first_vpos_px(engine, p));
            last_vpos = vpos > last_vpos ? vpos : std::numeric_limits<int64_t>::max();
        }
        double inline_width = 0.0;
        for (const auto& c : p.controls) {
            if (const auto* s = c.shape(); s && s->common().treat_as_char)
                inline_width += object_size(ctx, s->common(), inner).first;
            else if (const auto* pic = c.picture(); pic && pic->common.treat_as_char)
                inline_width += object_size(ctx, pic->common, inner).first;
        }
        running = lay_text(ctx, shape_node, composed[i], p, BoundingBox{inner.x, top, inner.width, inner.height}, top,
                           i, source, i + 1 == paras.size(), inline_width);
    }

    place_objects(ctx, shape_node, paras, composed, box, inner, content_top, source);
}

}  // namespace drel::shape
