/*
 * Builds the footnote areas of a page and holds the helpers that set objects and numbers in note
 * paragraphs. layout_page_footnotes groups the notes by column and calls layout_footnote_area for
 * each group, which sizes the area from the heights pagination counts, anchors it to the body's
 * bottom and moves a y cursor down through the separator and the notes. Within a paragraph, block
 * objects come first, then lines, then the tables in those lines, then the drawing objects, since
 * the last two depend on where the lines were put. The heights used here must stay in step with
 * those of text::note_paragraphs_height, or notes drift from the room kept for them.
 */
#include "renderer/layout/footnote_area.h"

#include <algorithm>
#include <optional>

#include "base/utf.h"
#include "renderer/composer.h"
#include "renderer/layout/object_hooks.h"
#include "renderer/layout/page_parts.h"
#include "renderer/layout/paragraph_layout/head_measure.h"
#include "renderer/layout/paragraph_layout/paragraph_layout.h"
#include "renderer/layout/table_layout.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/pagination/control_position.h"
#include "renderer/pagination/note_height.h"

namespace drel::layout {

namespace {

// Footnote paragraph k gets -2001 - k, wrapped: paragraph 0 is -2001, paragraph 1 is -2002. The
// names count down from there and meet those of endnotes, which start at -4001, only from k = 2000
// on.
uint64_t note_para_index(size_t k) { return static_cast<uint64_t>(-2001) - k; }

// The context objects of a note's paragraph are laid out in: the note's
// paragraphs are no section's own list, so the context holds none.
SectionContext note_object_context(const SectionContext& ctx, size_t section_index) {
    // The styles, bin_data and the given index are carried over; the paragraph list stays empty,
    // so code given this context cannot take a body paragraph for the note's.
    return SectionContext{{}, {}, {}, {}, ctx.styles, ctx.bin_data, section_index, 0, {}};
}

// Whether a paragraph's lines hold objects: those the composer sets in them,
// or tables set as characters.
bool holds_line_objects(const model::HwpParagraph& p, const text::ComposedParagraph& cp) {
    // Both tests are needed, because a table set as a character may be missing from the composer's
    // inline controls; layout_note_line_tables handles exactly those.
    if (!cp.inline_controls.empty()) return true;
    return std::any_of(p.controls.begin(), p.controls.end(), [](const model::Control& c) {
        const auto* t = c.table();
        return t && t->common.treat_as_char;
    });
}

}  // namespace

// The number takes the paragraph's first character shape, or shape 0 when it has none.
double added_note_number_width(const model::HwpParagraph& first, const std::string& number,
                               const text::ResolvedStyleSet& styles, double scale) {
    text::TextStyle st =
        text::resolve_text_style(styles, first.char_shapes.empty() ? 0 : first.char_shapes.front().char_shape_id, 0);
    // At scale 0.9 a 10 px font becomes 9, and an 8 px font stays at 8 instead of 7.2. At scale
    // 1.0 the size is left alone, even under 8.
    if (scale != 1.0) st.font_size = std::max(scale * st.font_size, 8.0);
    return text::measure_text_width(number, st);
}

// Other nodes, such as tables, are skipped, so entry n is the nth line laid out from `from`,
// whatever was pushed between the lines. Callers compare the count with the lines they asked for
// before they trust the index.
std::vector<NoteLineBox> note_line_boxes(const std::vector<RenderNode>& nodes, size_t from) {
    std::vector<NoteLineBox> out;
    for (size_t i = from; i < nodes.size(); ++i)
        if (const auto* tl = nodes[i].as<TextLineNode>()) out.push_back(NoteLineBox{nodes[i].bbox.y, tl->baseline});
    return out;
}

// Works in passes: gather the tables the composer left out of the lines, find the line of each,
// then place them in control order, with one x cursor for each drawn line.
void layout_note_line_tables(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpParagraph& p,
                             const text::ComposedParagraph& cp, const SectionContext& ctx, const BoundingBox& area,
                             size_t first_line, std::span<const NoteLineBox> lines, uint64_t section_index,
                             uint64_t para_index, double number_width) {
    // The tables the lines hold as characters were placed with them.
    std::vector<size_t> tables;
    for (size_t c = 0; c < p.controls.size(); ++c) {
        const auto* t = p.controls[c].table();
        if (!t || !t->common.treat_as_char) continue;
        const bool in_line = std::any_of(cp.inline_controls.begin(), cp.inline_controls.end(),
                                         [&](const text::InlineControl& ic) { return ic.control_index == c; });
        if (!in_line) tables.push_back(c);
    }
    if (tables.empty()) return;
    const auto* ps = para_style_of(ctx.styles, p.para_shape_id);
    // A first-line indent moves the start to the right, but a hanging one does not move it left:
    // margin 20 with indent 10 gives 30, with indent -10 it gives 20.
    const double left = ps ? (ps->indent > 0 ? ps->margin_left + ps->indent : ps->margin_left) : 0.0;
    const double right = ps ? ps->margin_right : 0.0;
    // Lines holding more than one of them set them side by side from the
    // paragraph's left margin; one alone stands where the alignment puts it.
    std::vector<size_t> line_of(tables.size());
    // These are line numbers within the whole paragraph, not within the piece drawn here, hence
    // the subtraction of first_line below.
    for (size_t i = 0; i < tables.size(); ++i) line_of[i] = text::control_segment_index(p, tables[i]);
    std::vector<double> next_x(lines.size(), area.x + left);
    if (first_line == 0 && !next_x.empty()) next_x[0] += number_width;
    const SectionContext own = note_object_context(ctx, static_cast<size_t>(section_index));
    for (size_t i = 0; i < tables.size(); ++i) {
        const size_t li = line_of[i];
        // A table whose line is not among those drawn here is left out. The first test has to come
        // before the subtraction, which would wrap for an earlier line.
        if (li < first_line || li - first_line >= lines.size()) continue;
        const NoteLineBox& line = lines[li - first_line];
        const model::HwpTable& t = *p.controls[tables[i]].table();
        const double h = engine.px(static_cast<double>(t.common.height));
        // The box keeps its baseline as a distance from the line's top, so the top is added to get
        // the page position this call is given.
        const double room_top = shape::in_line_table_room_top(engine, t, h, line.top, line.top + line.baseline);
        const bool shared = std::count(line_of.begin(), line_of.end(), li) > 1 || (li == 0 && number_width > 0);
        TableRequest req;
        req.para_index = static_cast<size_t>(para_index);
        req.control_index = tables[i];
        req.area = area;
        req.alignment = ps ? ps->alignment : 1;
        req.left_indent = left;
        req.right_margin = right;
        req.inline_table = true;
        req.para_start_y = line.top;
        const shape::InLineTableRoom room = shape::in_line_table_room(engine, t);
        if (shared) {
            req.explicit_x = next_x[li - first_line];
            req.y = room_top;
            // The cursor moves past the table and the room on both its sides: from 100, with 4
            // left, 50 wide and 4 right, the next table starts at 158.
            next_x[li - first_line] += room.left + inline_table_width_px(engine, t) + room.right;
        } else {
            req.y = room_top + room.top;
        }
        layout_table(engine, tree, parent, t, own, req);
    }
}

RenderNode note_separator_line(RenderTree& tree, const model::NoteShape& shape, double x, double y, double width) {
    const double s = text::note_separator_thickness(shape);
    const int32_t length = static_cast<int32_t>(shape.separator_length);
    // Zero or a negative length gives a third of the width. For a width of 600, length 0 gives
    // 200, 25000 gives 300, and 80000 is held to the full 600.
    const double len = length <= 0 ? width / 3 : std::min(length / 50000.0, 1.0) * width;
    LineNode sep;
    sep.style.width = s;
    sep.style.color = shape.separator_color;
    sep.x1 = x;
    sep.y1 = y;
    sep.x2 = x + len;
    sep.y2 = y;
    // The line itself runs at y, while its box reaches half the thickness above and below it.
    return tree.make_node(sep, BoundingBox{x, y - s / 2, len, s});
}

std::span<const model::HwpParagraph> footnote_paragraphs(const text::FootnoteRef& ref,
                                                         std::span<const model::HwpParagraph> paras) {
    return text::resolve_footnote_path(ref, paras);
}

FootnoteNumberRun footnote_number_run(const model::HwpParagraph& p, std::string number,
                                      const text::ResolvedStyleSet& styles) {
    FootnoteNumberRun out;
    const uint32_t char_shape = p.char_shapes.empty() ? 0 : p.char_shapes.front().char_shape_id;
    // The number is the paragraph's own only if a footnote number control comes first and the text
    // opens with a space that fills the control's place. Character offsets 0, 8 pass, since the
    // second character starts after 7; offsets 0, 1 mean a plain space. Without offsets, the text
    // must be that one space alone.
    if (!p.controls.empty() && p.controls.front().auto_number() &&
        p.controls.front().auto_number()->number_type == model::NumberType::Footnote && !p.text.empty() &&
        p.text[0] == ' ' && (p.char_offsets.empty() || p.char_offsets[0] == 0) &&
        (base::char_count(p.text) == 1 || (p.char_offsets.size() > 1 && p.char_offsets[1] > 7))) {
        // Trailing blanks go before the width is measured, "1) " becoming "1)"; an added number
        // keeps them.
        out.own_number = true;
        while (!number.empty() && (number.back() == ' ' || number.back() == '\t')) number.pop_back();
    }
    out.style = text::resolve_text_style(styles, char_shape, 0);
    if (!out.own_number) out.style.font_size = std::max(0.9 * out.style.font_size, 8.0);
    out.text = std::move(number);
    out.width = text::measure_text_width(out.text, out.style);
    // An added number takes its full width from the line. An own number of 12 px over a 4 px space
    // takes 8, though width stays 12 for drawing it.
    out.room = out.width;
    // The space the own number stands for is not drawn.
    if (out.own_number) out.room -= text::measure_text_width(" ", text::resolve_text_style(styles, char_shape, 0));
    // A number narrower than its space must not lend the line extra room.
    out.room = std::max(out.room, 0.0);
    return out;
}

// y is a copy, so the caller has to move its own cursor past the objects.
void layout_note_block_objects(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpParagraph& p,
                               const SectionContext& ctx, const BoundingBox& area, double y, size_t note,
                               uint64_t para_index) {
    const SectionContext own = note_object_context(ctx, note);
    const auto* ps = para_style_of(ctx.styles, p.para_shape_id);
    const uint8_t alignment = ps ? ps->alignment : 1;
    for (size_t c = 0; c < p.controls.size(); ++c) {
        const double room = text::note_block_object_height(p.controls[c], engine.dpi);
        // No height means the control is not set between lines; layout_note_line_tables and
        // layout_note_shapes deal with such tables and shapes.
        if (room <= 0) continue;
        if (const auto* t = p.controls[c].table()) {
            TableRequest req;
            req.para_index = static_cast<size_t>(para_index);
            req.control_index = c;
            req.area = area;
            req.y = y;
            req.alignment = alignment;
            if (ps) {
                req.left_indent = ps->indent > 0 ? ps->margin_left + ps->indent : ps->margin_left;
                req.right_margin = ps->margin_right;
            }
            req.para_start_y = y;
            layout_table(engine, tree, parent, *t, own, req);
        } else if (const auto* pic = p.controls[c].picture()) {
            // The paragraph's box reaches from the object's top to the area's bottom, with height
            // 0 once y has passed it.
            const BoundingBox para_box{area.x, y, area.width, std::max(area.y + area.height - y, 0.0)};
            layout_floating_picture(engine, tree, parent, *pic, para_box, area, area, area, own, alignment, y,
                                    static_cast<size_t>(para_index), c);
        } else if (p.controls[c].shape()) {
            layout_paragraph_shape(engine, tree, parent, p, static_cast<size_t>(para_index), c, own, area, area, area,
                                   y, alignment);
        }
        // The step is the counted room, not the height drawn, so that the objects add up to what
        // the caller adds for them.
        y += room;
    }
}

// Must run after the paragraph's lines are laid out, since a shape set as a character is drawn
// only if its position is already recorded in the tree.
void layout_note_shapes(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpParagraph& p,
                        const SectionContext& ctx, const BoundingBox& area, std::optional<double> top, size_t note,
                        uint64_t para_index) {
    const SectionContext own = note_object_context(ctx, note);
    const auto* ps = para_style_of(ctx.styles, p.para_shape_id);
    const uint8_t alignment = ps ? ps->alignment : 1;
    for (size_t c = 0; c < p.controls.size(); ++c) {
        const model::Control& ctrl = p.controls[c];
        const auto* s = ctrl.shape();
        // Shapes with a block height were drawn by layout_note_block_objects; without this test
        // they would appear twice.
        if (!s || text::note_block_object_height(ctrl, engine.dpi) > 0) continue;
        // One set as a character stands where its line, drawn on this page,
        // put it; the line drawn elsewhere draws it there.
        if (s->common().treat_as_char
                ? !find_inline_control_position(tree, note, static_cast<size_t>(para_index), c, CellPath{})
                : !top)
            continue;
        // Only a shape set as a character can get here with no top, and area.y then fills the
        // argument.
        layout_paragraph_shape(engine, tree, parent, p, static_cast<size_t>(para_index), c, own, area, area, area,
                               top.value_or(area.y), alignment);
    }
}

namespace {

// The lines of a note's first paragraph, set across the area from y (moved
// below them), the note's number before the first.
void lay_first_paragraph_lines(RenderTree& tree, RenderNode& node, LayoutEngine& engine, const model::HwpParagraph& p,
                               const text::ComposedParagraph& cp, const std::string& number, const SectionContext& ctx,
                               const BoundingBox& area, double& y, size_t note, bool last_para) {
    const size_t k = 0;
    // The head carries the number's text as it is to be drawn, its style and its width, so that
    // nothing is measured again here.
    const FootnoteNumberRun head = footnote_number_run(p, number, ctx.styles);
    const bool own_number = head.own_number;
    for (size_t li = 0; li < cp.lines.size(); ++li) {
        const auto& cl = cp.lines[li];
        const double lh = engine.px(cl.line_height);
        const double bl = engine.px(cl.baseline_distance);
        // The paragraph's line li, set across the whole area.
        RenderNode line = tree.make_node(
            TextLineNode{std::nullopt, std::nullopt, lh, bl, TextLineSegment{uint32_t(li), 0.0, area.width}},
            BoundingBox{area.x, y, area.width, lh});
        double x = area.x;
        if (li == 0) {
            // The run takes the full width, not head.room: the space the number replaces is cut
            // from the text below, so its width must not be taken off twice.
            const double w = head.width;
            TextRunNode run;
            run.style = head.style;
            run.section_index = note;
            run.para_index = note_para_index(k);
            run.text = head.text;
            // A note's own number stands in the place its number
            // control holds at the text's start; an added one has none.
            if (own_number) run.char_offset = 0;
            run.baseline = bl;
            line.children.push_back(tree.make_node(std::move(run), BoundingBox{x, y, w, lh}));
            x += w;
        }
        // c follows the position in the paragraph's text from run to run, so that each drawn run
        // can be traced back to its characters.
        uint64_t c = cl.char_start;
        for (const auto& r : cl.runs) {
            std::string t = r.display_text ? *r.display_text : r.text;
            uint64_t offset = c;
            // Only the run at the very start of the text loses its space. " Note" is drawn as
            // "Note" at offset 1, just after the number, which has offset 0.
            if (own_number && c == 0 && !t.empty() && t[0] == ' ') {
                t.erase(0, 1);
                offset = 1;
            }
            text::TextStyle st = text::resolve_text_style(ctx.styles, r.char_shape_id, r.lang_slot);
            const double w = text::measure_text_width(t, st);
            TextRunNode run;
            run.style = st;
            run.section_index = note;
            run.para_index = note_para_index(k);
            run.text = std::move(t);
            run.char_offset = offset;
            run.char_shape_id = r.char_shape_id;
            run.baseline = bl;
            line.children.push_back(tree.make_node(std::move(run), BoundingBox{x, y, w, lh}));
            x += w;
            // Counted on the run's source text, not on what is shown: after " Note" the next run
            // starts at 5, although four characters were drawn.
            c += base::char_count(r.text);
        }
        node.children.push_back(std::move(line));
        y += lh;
        // The spacing below the note's very last line is left out, as the spacing between notes
        // follows it.
        if (!(last_para && li + 1 == cp.lines.size())) y += engine.px(cl.line_spacing);
    }
}

}  // namespace

RenderNode layout_footnote_area(LayoutEngine& engine, RenderTree& tree, const std::vector<text::FootnoteRef>& refs,
                                const SectionContext& ctx, const BoundingBox& body,
                                const BoundingBox& footnote_area, const model::NoteShape& shape, size_t first_note) {
    // The rule is drawn the first margin below the area's top; the notes start the second margin
    // below the rule's thickness.
    const double a = engine.px(static_cast<int16_t>(shape.separator_margin_top));
    const double b = engine.px(static_cast<int16_t>(shape.separator_margin_bottom));
    const double between = text::note_spacing_height(shape, engine.dpi);
    const double s = text::note_separator_thickness(shape);

    // The notes take the room pagination kept free for them below the body.
    double total = text::note_separator_height(shape, engine.dpi);
    // The sum counts one gap fewer than there are notes, just as the drawing loop below does; the
    // two must change together.
    for (size_t i = 0; i < refs.size(); ++i) {
        total += text::note_paragraphs_height(footnote_paragraphs(refs[i], ctx.paragraphs), ctx.styles, engine.dpi);
        if (i + 1 < refs.size()) total += between;
    }
    BoundingBox area = footnote_area;
    if (total > 0) {
        // As tall as the notes: pagination took all of it from the body, so
        // a lower cap would only push the last notes into the margin.
        double h = std::min(body.height, total);
        // The area hangs from the body's bottom: with the body at 100, 800 high, and notes of 150,
        // it starts at 750. The rectangle passed in is used only when the total is not positive.
        area = BoundingBox{body.x, body.y + body.height - h, body.width, h};
    }
    RenderNode node = tree.make_node(FootnoteAreaNode{}, area);

    const double ys = area.y + a;
    node.children.push_back(note_separator_line(tree, shape, area.x, ys, area.width));

    double y = ys + s + b;
    for (size_t i = 0; i < refs.size(); ++i) {
        auto paras = footnote_paragraphs(refs[i], ctx.paragraphs);
        std::string number = text::note_number_text(refs[i].number(), shape);
        for (size_t k = 0; k < paras.size(); ++k) {
            const model::HwpParagraph& p = paras[k];
            // Not const, because the number may be written into its lines further down.
            text::ComposedParagraph cp = text::compose_paragraph(p);
            const bool last_para = (k + 1 == paras.size());
            // Objects set between lines stand at the paragraph's top (below
            // the spacing above a later one), its text below them.
            const double top = y;
            const double objects = text::note_block_objects_height(p, engine.dpi);
            // A first paragraph counts as having text even when empty, since the note's number
            // stands in it.
            const bool text_below = objects > 0 && (k == 0 || text::note_paragraph_has_text(p));
            const text::ResolvedParaStyle* ps = para_style_of(ctx.styles, p.para_shape_id);
            const double above = k >= 1 && ps ? std::max(ps->spacing_before, 0.0) : 0.0;
            // Both spacings are taken out again when a paragraph of objects alone is measured at
            // the end. If y moved 30 with 5 above and 5 below, the lines took 20, so objects of 60
            // add 40 and the total becomes 70.
            const double below = k >= 1 && ps ? std::max(ps->spacing_after, 0.0) : 0.0;
            if (objects > 0) {
                // first_note + i goes where a section index is expected. The lines, tables and
                // shapes of the paragraph must all use this pair of names, or recorded inline
                // positions are not found again.
                layout_note_block_objects(engine, tree, node, p, ctx, area, top + above, first_note + i,
                                          note_para_index(k));
                if (text_below) y += objects;
            }
            if (k == 0 && holds_line_objects(p, cp)) {
                // A first paragraph with objects in its lines is set as the
                // later ones are, the number before its text, in the room its
                // lines were counted with (no spacing above or below it).
                ParagraphLayoutOptions opt;
                opt.section_index = first_note + i;
                opt.para_index = note_para_index(k);
                opt.bin_data = ctx.bin_data;
                opt.source = &p;
                double number_width = 0.0;
                if (!text::fill_note_number_placeholder(cp.lines, p, model::NumberType::Footnote, number)) {
                    number_width = added_note_number_width(p, number, ctx.styles, kAddedNumberScale);
                    opt.note_number = number;
                    opt.note_number_scale = kAddedNumberScale;
                }
                // The area handed on begins at y, so the paragraph stands at its top, where no
                // spacing above is wanted.
                const BoundingBox from_top{area.x, y, area.width, std::max(area.y + area.height - y, 0.0)};
                const size_t from = node.children.size();
                layout_paragraph(engine, tree, node, cp, ctx.styles, from_top, y, 0, cp.lines.size(), opt);
                const std::vector<NoteLineBox> lines = note_line_boxes(node.children, from);
                if (lines.size() == cp.lines.size())
                    layout_note_line_tables(engine, tree, node, p, cp, ctx, from_top, 0, lines, *opt.section_index,
                                            opt.para_index, number_width);
                // The cursor restarts from top and takes the height counted for this paragraph;
                // what layout_paragraph returns is not used. This keeps the notes below in the
                // place the total was summed for.
                y = top + text::note_paragraphs_height(std::span(&p, 1), ctx.styles, engine.dpi);
                // The counted height is followed by the last line's spacing only when another
                // paragraph comes after, as in lay_first_paragraph_lines.
                if (!last_para && !p.line_segs.empty()) y += engine.px(p.line_segs.back().line_spacing);
            } else if (k >= 1) {
                ParagraphLayoutOptions opt;
                opt.section_index = first_note + i;
                opt.para_index = note_para_index(k);
                opt.bin_data = ctx.bin_data;
                opt.source = &p;
                const size_t from = node.children.size();
                y = layout_paragraph(engine, tree, node, cp, ctx.styles, area, y, 0, cp.lines.size(), opt);
                const std::vector<NoteLineBox> lines = note_line_boxes(node.children, from);
                if (lines.size() == cp.lines.size())
                    layout_note_line_tables(engine, tree, node, p, cp, ctx, area, 0, lines, *opt.section_index,
                                            opt.para_index);
                // layout_paragraph has moved y past the last line's spacing; it is taken back so
                // that the note ends at its text, whichever branch laid its last paragraph.
                if (last_para && !cp.lines.empty()) y -= engine.px(cp.lines.back().line_spacing);
            } else if (cp.lines.empty()) {
                // A first paragraph without lines still takes one empty line, with its baseline
                // 0.8 of the height down.
                const double e = engine.px(400);
                node.children.push_back(tree.make_node(TextLineNode{std::nullopt, std::nullopt, e, 0.8 * e, std::nullopt},
                                                       BoundingBox{area.x, y, area.width, e}));
                y += e;
            } else {
                lay_first_paragraph_lines(tree, node, engine, p, cp, number, ctx, area, y, first_note + i, last_para);
            }
            // Comes last for the paragraph, when its inline positions are known. The others are
            // placed from the paragraph's top, not from y, which has moved below the lines by now.
            layout_note_shapes(engine, tree, node, p, ctx, area, top + above, first_note + i, note_para_index(k));
            // A paragraph of nothing but such objects is as tall as they are
            // where its lines are shorter.
            if (objects > 0 && !text_below) y += std::max(objects - (y - top - above - below), 0.0);
        }
        if (i + 1 < refs.size()) y += between;
    }
    return node;
}

std::vector<RenderNode> layout_page_footnotes(LayoutEngine& engine, RenderTree& tree, const text::PageContent& page,
                                              const SectionContext& ctx, const BoundingBox& body_area,
                                              const model::NoteShape& shape) {
    std::vector<RenderNode> out;
    if (page.footnotes.empty()) return out;
    const BoundingBox kept = to_box(page.areas.footnote_area);
    // The columns are matched to the notes by index. When the two lists differ in length, no such
    // match exists and the notes share one area across the body.
    if (page.footnote_columns.size() != page.footnotes.size()) {
        out.push_back(layout_footnote_area(engine, tree, page.footnotes, ctx, body_area, kept, shape));
        return out;
    }
    // Each column's notes below that column, at its width; the column's
    // geometry is that of the zone it was last filled in.
    std::vector<uint16_t> order;
    // Keeps each column once, in the order in which notes first name it: columns 1, 0, 1 give 1,
    // 0.
    for (uint16_t c : page.footnote_columns)
        if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    for (uint16_t c : order) {
        std::optional<text::Rect> column;
        for (const text::ColumnContent& cc : page.columns) {
            if (cc.column_index != c) continue;
            const text::PageAreas& areas = cc.zone_areas ? *cc.zone_areas : page.areas;
            // The loop goes on after a match, so the last zone that filled the column wins.
            if (c < areas.columns.size()) column = areas.columns[c];
        }
        // If no zone gave the column, the page's own geometry is tried; if that has no such column
        // either, the notes take the body's full width.
        if (!column && c < page.areas.columns.size()) column = page.areas.columns[c];
        BoundingBox under = body_area;
        if (column) {
            // Only x and width change. The body's top and height stay, so the notes of each column
            // end at the same bottom.
            under.x = column->x;
            under.width = column->width;
        }
        std::vector<text::FootnoteRef> refs;
        // Starts above every valid index, so that min settles on the lowest one; as refs keeps the
        // page's order, that is the index of its first note.
        size_t first = page.footnotes.size();
        for (size_t i = 0; i < page.footnotes.size(); ++i)
            if (page.footnote_columns[i] == c) {
                refs.push_back(page.footnotes[i]);
                first = std::min(first, i);
            }
        out.push_back(layout_footnote_area(engine, tree, refs, ctx, under, kept, shape, first));
    }
    return out;
}

}  // namespace drel::layout
