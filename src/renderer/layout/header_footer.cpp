#include "renderer/layout/header_footer.h"

#include <string>

#include "renderer/height_measurer.h"
#include "renderer/layout/body_paragraph.h"
#include "renderer/layout/inline_table_line.h"
#include "renderer/layout/object_hooks.h"
#include "renderer/layout/paragraph_layout/paragraph_layout.h"

namespace drel::layout {

namespace {

void replace_all(std::string& s, std::string_view from, const std::string& to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

uint8_t alignment_of(const SectionContext& ctx, const model::HwpParagraph& p) {
    const auto* ps = para_style_of(ctx.styles, p.para_shape_id);
    return ps ? ps->alignment : 1;
}

ParagraphLayoutOptions furniture_options(size_t k, const model::HwpParagraph& p, const SectionContext& ctx) {
    ParagraphLayoutOptions opt;
    opt.bin_data = ctx.bin_data;
    opt.section_index = 0;
    opt.para_index = static_cast<uint64_t>(-1) - k;  // -1 - k, wrapped
    opt.source = &p;
    return opt;
}

// A one-line paragraph with text whose tables all stand in its line as
// characters, with no other inline object: its text and tables go side by
// side, as in the body.
bool is_inline_table_line(const model::HwpParagraph& p, const text::ComposedParagraph& cp) {
    if (cp.lines.size() != 1 || !text_has_visible_non_space(p.text)) return false;
    const int32_t available = p.line_segs.empty() ? 0 : p.line_segs.front().segment_width;
    bool any_table = false;
    for (const auto& c : p.controls) {
        if (const auto* t = c.table()) {
            if (!t->common.treat_as_char || !text::tables_fit_in_line(*t, available, p.text, p.controls)) return false;
            any_table = true;
        } else if (c.equation()) {
            return false;
        } else if (const auto* s = c.shape(); s && s->common().treat_as_char) {
            return false;
        } else if (const auto* pic = c.picture(); pic && pic->common.treat_as_char) {
            return false;
        }
    }
    return any_table;
}

// Whether a paragraph's line draws the object itself, where it stands as a
// character: tables, pictures and equations do; drawing objects are drawn
// apart at the place the line gives them.
bool drawn_in_line(const model::Control& c) {
    if (const auto* t = c.table()) return t->common.treat_as_char;
    if (const auto* pic = c.picture()) return pic->common.treat_as_char;
    if (const auto* eq = c.equation()) return eq->common.treat_as_char;
    return false;
}

}  // namespace

void substitute_page_fields(const LayoutEngine& engine, std::vector<text::ComposedLine>& lines, uint32_t page_num) {
    const std::string page = std::to_string(page_num);
    const std::string total = std::to_string(engine.total_page_count);
    for (auto& line : lines) {
        for (auto& run : line.runs) {
            for (std::string* t : {&run.text, run.display_text ? &*run.display_text : nullptr}) {
                if (!t || t->find_first_of("\x15\x16\x17") == std::string::npos) continue;
                replace_all(*t, "\x15", page);
                replace_all(*t, "\x16", total);
                replace_all(*t, "\x17", engine.document_text);
            }
        }
    }
}

void clear_cell_clipping(RenderNode& node) {
    walk_render_nodes_mut(node, [](RenderNode& n) {
        if (auto* cell = n.as<TableCellNode>()) cell->clip = false;
    });
}

double layout_header_footer_paragraphs(LayoutEngine& engine, RenderTree& tree, RenderNode& target,
                                       std::span<const model::HwpParagraph> paragraphs, const SectionContext& ctx,
                                       const BoundingBox& page_area, uint32_t page_num, double shift) {
    // The flow's area: the page's from `shift` down.
    BoundingBox area = page_area;
    area.y += shift;
    area.height = std::max(0.0, area.height - shift);
    double y = area.y;
    std::vector<text::ComposedParagraph> composed;
    composed.reserve(paragraphs.size());
    for (const model::HwpParagraph& p : paragraphs) {
        composed.push_back(text::compose_paragraph(p));
        text::fill_page_number_placeholders(composed.back().lines, p, page_num, engine.total_page_count);
        substitute_page_fields(engine, composed.back().lines, page_num);
    }
    // The header's own paragraphs in place of the section's, for the layouts
    // that look paragraphs up by index.
    const SectionContext own{paragraphs, composed, {}, {}, ctx.styles, ctx.bin_data, ctx.section_index,
                             ctx.outline_numbering_id, {}, {}};
    // The drawing objects are named as the runs of their paragraph are, so
    // that those set as characters are found where their line put them.
    const SectionContext named{paragraphs, composed, {}, {}, ctx.styles, ctx.bin_data, 0, ctx.outline_numbering_id,
                               {}, {}};
    for (size_t k = 0; k < paragraphs.size(); ++k) {
        const model::HwpParagraph& p = paragraphs[k];
        const text::ComposedParagraph& cp = composed[k];
        const double para_top = y;
        size_t behind_at = target.children.size();
        bool has_table = false, has_picture = false;
        for (const auto& c : p.controls) {
            has_table |= c.kind() == model::ControlKind::Table;
            has_picture |= c.kind() == model::ControlKind::Picture;
        }
        auto lay_text = [&] {
            // Lines composed beside a square object of a paragraph before
            // stand in the piece they were set in, as in the body.
            ParagraphLayoutOptions opt = furniture_options(k, p, ctx);
            opt.composed_beside_earlier_object = composed_beside_earlier_object(own, k);
            y = layout_paragraph(engine, tree, target, cp, ctx.styles, area, y, 0, cp.lines.size(), opt);
        };
        if (has_table && is_inline_table_line(p, cp)) {
            InlineTableLineRequest req;
            req.para_index = k;
            req.column = area;
            req.cursor = y;
            req.last_item = k + 1 == paragraphs.size();
            req.outline_numbering_id = ctx.outline_numbering_id;
            req.run_para_index = furniture_options(k, p, ctx).para_index;
            y = layout_inline_table_line(engine, tree, target, own, req);
        } else if (has_table) {
            // A paragraph with text lays its lines too: a table set as a
            // character stands in its line, the others as they would alone
            // from the paragraph's top, the text below those it is set
            // around; the paragraph ends below both.
            const bool with_text = text_has_visible_non_space(p.text);
            bool text_below = false;
            for (size_t c = 0; c < p.controls.size(); ++c) {
                const auto* t = p.controls[c].table();
                if (!t) continue;
                if (with_text && t->common.treat_as_char) continue;
                text_below |= t->common.text_wrap != model::TextWrap::InFrontOfText &&
                              t->common.text_wrap != model::TextWrap::BehindText;
                TableRequest req;
                req.para_index = k;
                req.control_index = c;
                req.area = area;
                req.y = y;
                req.alignment = alignment_of(ctx, p);
                // The table stands within its paragraph's margins, as in the
                // body (a first line's indent moves one set in the line too).
                if (const auto* ps = para_style_of(ctx.styles, p.para_shape_id)) {
                    req.left_indent = ps->indent > 0 ? ps->margin_left + ps->indent : ps->margin_left;
                    req.right_margin = ps->margin_right;
                }
                req.para_start_y = y;
                y = layout_table(engine, tree, target, *t, ctx, req);
            }
            if (with_text) {
                const double tables_end = y;
                y = text_below ? tables_end : para_top;
                lay_text();
                y = std::max(y, tables_end);
            }
        } else if (has_picture) {
            // The pictures set apart from the text stand where their
            // placement sets them from the paragraph's top; its text (with
            // the pictures set as characters) runs as its lines were set,
            // beside a square one in the piece they were set in, below one
            // set top and bottom. A paragraph of nothing but such pictures
            // ends below them.
            const double top = y;
            double below = y;
            bool text_below = false;
            for (size_t c = 0; c < p.controls.size(); ++c) {
                const auto* pic = p.controls[c].picture();
                if (!pic) continue;
                const BoundingBox para_box{area.x, top, area.width, std::max(0.0, area.height - (top - area.y))};
                if (pic->common.treat_as_char) {
                    // Drawn in its line, unless the line holds none.
                    if (!cp.inline_controls.empty()) continue;
                    layout_picture(engine, tree, target, *pic, para_box, ctx, 1, std::nullopt, c);
                    below = std::max(below, top + engine.px(static_cast<double>(pic->common.height)));
                    text_below = true;
                    continue;
                }
                below = std::max(below, layout_floating_picture(engine, tree, target, *pic, para_box, area, page_area,
                                                                page_area, ctx, alignment_of(ctx, p), top, k, c));
                text_below |= pic->common.text_wrap == model::TextWrap::TopAndBottom;
            }
            if (!cp.inline_controls.empty() || text_has_visible_non_space(p.text)) {
                y = text_below ? below : top;
                lay_text();
            } else {
                y = below;
            }
        } else {
            lay_text();
        }
        // Drawing objects after the text: one set as a character stands where
        // its line put it, the others where their placement sets them from
        // the paragraph's top; one behind the text goes below the paragraph's
        // other nodes.
        for (size_t c = 0; c < p.controls.size(); ++c) {
            const auto* shape = p.controls[c].shape();
            if (!shape) continue;
            const bool behind = !shape->common().treat_as_char &&
                                shape->common().text_wrap == model::TextWrap::BehindText;
            RenderNode held = tree.make_node(ColumnNode{0}, area);
            layout_paragraph_shape(engine, tree, held, p, furniture_options(k, p, ctx).para_index, c, named, area,
                                   page_area, page_area, para_top, 1);
            const size_t at = behind ? std::min(behind_at, target.children.size()) : target.children.size();
            target.children.insert(target.children.begin() + static_cast<std::ptrdiff_t>(at),
                                   std::make_move_iterator(held.children.begin()),
                                   std::make_move_iterator(held.children.end()));
            if (behind) behind_at = at + held.children.size();
        }
        if (y >= area.y + area.height) break;
    }
    return y;
}

namespace {

// The foot of the text laid into `node`: the lowest line or table (the
// last line's spacing below it is no part of it), or nullopt without any.
std::optional<double> text_foot(const RenderNode& node) {
    std::optional<double> foot;
    for (const auto& child : node.children)
        if (child.is(RenderNodeKind::TextLine) || child.is(RenderNodeKind::Table))
            foot = std::max(foot.value_or(child.bbox.y + child.bbox.height), child.bbox.y + child.bbox.height);
    return foot;
}

}  // namespace

double layout_header_footer(LayoutEngine& engine, RenderTree& tree, RenderNode& target,
                            const model::HeaderFooter& hf, const SectionContext& ctx, const BoundingBox& area,
                            uint32_t page_num) {
    double shift = 0.0;
    if (hf.vertical_align == model::VertAlign::Bottom || hf.vertical_align == model::VertAlign::Center) {
        // A first pass from the area's top learns how far the text reaches;
        // what it counts or collects on the engine is put back.
        const NumberingState numbering = engine.numbering;
        const auto active_field = engine.active_field;
        const size_t borders = engine.paragraph_borders.size(), overflows = engine.overflows.size();
        RenderNode scratch = tree.make_node(FooterNode{}, area);
        layout_header_footer_paragraphs(engine, tree, scratch, hf.paragraphs, ctx, area, page_num);
        engine.numbering = numbering;
        engine.active_field = active_field;
        engine.paragraph_borders.resize(std::min(borders, engine.paragraph_borders.size()));
        engine.overflows.resize(std::min(overflows, engine.overflows.size()));
        if (const auto foot = text_foot(scratch)) {
            const double room = area.y + area.height - *foot;
            if (room > 0.0) shift = hf.vertical_align == model::VertAlign::Bottom ? room : room * 0.5;
        }
    }
    layout_header_footer_paragraphs(engine, tree, target, hf.paragraphs, ctx, area, page_num, shift);
    return shift;
}

void layout_master_page(LayoutEngine& engine, RenderTree& tree, const model::MasterPage* master,
                        double paper_width, double paper_height, const BoundingBox& body,
                        const SectionContext& ctx, size_t section_index, uint32_t page_num) {
    if (!master) return;
    engine.current_page_number = page_num;
    if (master->paragraphs.empty()) return;
    const BoundingBox paper{0, 0, paper_width, paper_height};
    RenderNode node = tree.make_node(MasterPageNode{}, paper);
    double y = 0.0;
    const auto& paras = master->paragraphs;
    auto lay_master_text = [&](size_t k, const model::HwpParagraph& p) {
        text::ComposedParagraph cp = text::compose_paragraph(p);
        substitute_page_fields(engine, cp.lines, page_num);
        if (!p.line_segs.empty()) y = std::max(y, engine.px(p.line_segs.front().vertical_pos));
        y = layout_paragraph(engine, tree, node, cp, ctx.styles, paper, y, 0, cp.lines.size(),
                             furniture_options(k, p, ctx));
    };
    for (size_t k = 0; k < paras.size(); ++k) {
        const model::HwpParagraph& p = paras[k];
        if (p.controls.empty()) {
            if (!p.text.empty()) {
                lay_master_text(k, p);
            } else if (!p.line_segs.empty()) {
                const auto& s = p.line_segs.front();
                y = std::max(y, engine.px(double(s.vertical_pos) + s.line_height + s.line_spacing));
            }
            continue;
        }
        // Its text, if any, as a paragraph of text alone is laid; the
        // objects set as characters that the line draws stand there.
        const bool with_text = text_has_visible_non_space(p.text);
        for (size_t c = 0; c < p.controls.size(); ++c) {
            const auto& ctrl = p.controls[c];
            if (with_text && drawn_in_line(ctrl)) continue;
            if (const auto* t = ctrl.table()) {
                TableRequest req;
                req.para_index = k;
                req.control_index = c;
                req.area = paper;
                req.y = 0.0;
                req.alignment = alignment_of(ctx, p);
                layout_table(engine, tree, node, *t, ctx, req);
            } else if (ctrl.kind() == model::ControlKind::Shape || ctrl.kind() == model::ControlKind::Equation) {
                TextBoxContinuations none;
                layout_shape_control(engine, tree, node, paras, k, c, ctx, body, body, paper, body.y, 1, none);
            } else if (const auto* pic = ctrl.picture()) {
                const auto& cm = pic->common;
                auto rel_w = [&](model::SizeRelTo r, double v) {
                    if (r == model::SizeRelTo::Paper) return v * paper_width / 10000.0;
                    if (r == model::SizeRelTo::Absolute) return engine.px(v);
                    return v * body.width / 10000.0;
                };
                const double w = rel_w(cm.width_rel_to, cm.width);
                const double h = cm.height_rel_to == model::SizeRelTo::Paper  ? cm.height * paper_height / 10000.0
                                 : cm.height_rel_to == model::SizeRelTo::Page ? cm.height * body.height / 10000.0
                                                                              : engine.px(static_cast<double>(cm.height));
                double x = body.x, py = body.y;
                if (!cm.treat_as_char) {
                    const bool hp = cm.horz_rel_to == model::HorzRelTo::Paper;
                    const double hb = hp ? 0.0 : body.x, he = hp ? paper_width : body.width;
                    const double ox = engine.px(cm.horizontal_offset);
                    switch (cm.horz_align) {
                        case model::HorzAlign::Center: x = hb + (he - w) * 0.5 + ox; break;
                        case model::HorzAlign::Right: case model::HorzAlign::Outside: x = hb + he - w - ox; break;
                        default: x = hb + ox; break;
                    }
                    const bool vp = cm.vert_rel_to == model::VertRelTo::Paper;
                    const double vb = vp ? 0.0 : body.y, ve = vp ? paper_height : body.height;
                    const double oy = engine.px(cm.vertical_offset);
                    switch (cm.vert_align) {
                        case model::VertAlign::Center: py = vb + (ve - h) * 0.5 + oy; break;
                        case model::VertAlign::Bottom: case model::VertAlign::Outside: py = vb + ve - h - oy; break;
                        default: py = vb + oy; break;
                    }
                }
                layout_picture(engine, tree, node, *pic, BoundingBox{x, py, w, h}, ctx, 1, section_index, c);
            }
        }
        if (with_text) lay_master_text(k, p);
    }
    tree.root.children.push_back(std::move(node));
}

}  // namespace drel::layout
