/*
 * Places the endnote pieces of one page in a column node, and measures the room a note's number
 * takes from its first line. A y cursor runs down past the separator, then for each piece past its
 * block objects and its lines. The order of calls matters: layout_paragraph pushes the line nodes
 * that tables are then set against, and drawing objects set as characters look up their places in
 * tree.inline_positions, whose old entries are erased just before the paragraph is laid out.
 */
#include "renderer/layout/endnote_area.h"

#include <algorithm>
#include <cmath>

#include "renderer/composer.h"
#include "renderer/layout/footnote_area.h"
#include "renderer/layout/paragraph_layout/paragraph_layout.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/pagination/endnotes.h"
#include "renderer/pagination/note_height.h"

namespace drel::layout {

namespace {

// Endnote paragraphs are not body paragraphs: their runs carry -4001 - k
// (wrapped), k the paragraph's index in its note, with the note's section.
uint64_t endnote_para_index(size_t k) { return static_cast<uint64_t>(-4001) - k; }

}  // namespace

// The paragraph is composed once and the number filled into a copy of its lines; the room is how
// much wider the changed runs become. A 14 px number in place of a 4 px space gives 10.
double endnote_number_room(const model::HwpParagraph& first, const std::string& number,
                           const text::ResolvedStyleSet& styles) {
    const text::ComposedParagraph cp = text::compose_paragraph(first);
    std::vector<text::ComposedLine> filled = cp.lines;
    if (text::fill_note_number_placeholder(filled, first, model::NumberType::Endnote, number)) {
        double room = 0.0;
        for (size_t l = 0; l < filled.size() && l < cp.lines.size(); ++l)
            for (size_t r = 0; r < filled[l].runs.size() && r < cp.lines[l].runs.size(); ++r) {
                const text::ComposedRun& now = filled[l].runs[r];
                const text::ComposedRun& was = cp.lines[l].runs[r];
                const auto shown = [](const text::ComposedRun& run) -> const std::string& {
                    return run.display_text ? *run.display_text : run.text;
                };
                if (shown(now) == shown(was)) continue;
                const text::TextStyle st = text::resolve_text_style(styles, now.char_shape_id, now.lang_slot);
                // Both texts are measured in the same style, so the difference comes from the text
                // alone.
                room += text::measure_text_width(shown(now), st) - text::measure_text_width(shown(was), st);
            }
        // A number narrower than the space it replaces gives 0, not a negative room.
        return std::max(room, 0.0);
    }
    return added_note_number_width(first, number, styles, kAddedNumberScale);
}

RenderNode layout_endnotes(LayoutEngine& engine, RenderTree& tree, const text::PageEndnotes& endnotes,
                           std::span<const text::EndnoteRef> refs, std::span<const model::Section> sections,
                           const SectionContext& ctx, const BoundingBox& body, double body_bottom,
                           const model::NoteShape& shape) {
    // The margins are read as signed 16-bit values, and a negative one counts as 0, so it cannot
    // pull the notes up over the text.
    const double above = std::max(engine.px(static_cast<int16_t>(shape.separator_margin_top)), 0.0);
    const double below = std::max(engine.px(static_cast<int16_t>(shape.separator_margin_bottom)), 0.0);
    const double between = std::max(engine.px(static_cast<int16_t>(shape.note_spacing)), 0.0);

    // endnotes.top counts from the body's top, while body_bottom is a page position. With the body
    // at 100, top 300 and the text ending at 420, the notes begin at 420, the lower of 400 and
    // 420. Without a separator they start at the body's top.
    double y = endnotes.separator ? std::max(body.y + endnotes.top, body_bottom) : body.y;
    RenderNode node = tree.make_node(ColumnNode{0},
                                     BoundingBox{body.x, y, body.width, std::max(body.y + body.height - y, 0.0)});
    if (endnotes.separator) {
        y += above;
        node.children.push_back(note_separator_line(tree, shape, body.x, y, body.width));
        y += text::note_separator_thickness(shape) + below;
    }
    for (size_t i = 0; i < endnotes.lines.size(); ++i) {
        const text::EndnoteLines& piece = endnotes.lines[i];
        // A piece whose note, section or paragraph cannot be found is left out and y stays where
        // it was.
        if (piece.note >= refs.size()) continue;
        const text::EndnoteRef& ref = refs[piece.note];
        if (ref.section_index >= sections.size()) continue;
        const model::Section& section = sections[ref.section_index];
        const model::Note* note = text::resolve_endnote(ref, section.paragraphs);
        if (!note || piece.para_index >= note->paragraphs.size()) continue;
        const model::HwpParagraph& p = note->paragraphs[piece.para_index];
        // A piece that carries on a paragraph or note begun earlier gets neither a number nor the
        // spacing between notes.
        const bool opens_note = piece.para_index == 0 && piece.start_line == 0;
        if (opens_note && i > 0) y += between;

        text::ComposedParagraph cp = text::compose_paragraph(p);
        ParagraphLayoutOptions opt;
        opt.section_index = ref.section_index;
        opt.para_index = endnote_para_index(piece.para_index);
        opt.source = &p;
        opt.bin_data = ctx.bin_data;
        double number_width = 0.0;
        if (opens_note) {
            // The number stands where the note's own auto-number control
            // stands; a note without one gets it set before its text.
            std::string number = text::note_number_text(ref.number, section.section_def.endnote_shape);
            if (!text::fill_note_number_placeholder(cp.lines, p, model::NumberType::Endnote, number)) {
                // Measured before the string is moved into opt. When the placeholder was filled
                // instead, number_width stays 0, as the number is then part of the line's own
                // text.
                number_width = added_note_number_width(p, number, ctx.styles, kAddedNumberScale);
                opt.note_number = std::move(number);
                opt.note_number_scale = kAddedNumberScale;
            }
        }
        // Objects set between lines stand at the paragraph's top (below its
        // spacing above, which the body's top takes), its text (the note's
        // number in its first paragraph) below them.
        const double top = y;
        // Only the piece with the paragraph's first line draws its block objects, so a paragraph
        // split over pages shows them once.
        const double objects = piece.start_line == 0 ? text::note_block_objects_height(p, engine.dpi) : 0.0;
        const bool text_below = objects > 0 && (piece.para_index == 0 || text::note_paragraph_has_text(p));
        const auto* ps = para_style_of(ctx.styles, p.para_shape_id);
        // A top less than 1 px from the body's top counts as being at it.
        const double above = ps && ps->spacing_before > 0 && std::abs(top - body.y) >= 1.0 ? ps->spacing_before : 0.0;
        if (objects > 0) {
            layout_note_block_objects(engine, tree, node, p, ctx, body, top + above, ref.section_index, opt.para_index);
            if (text_below) y += objects;
        }
        // Paragraphs of two notes of a section share their names; what
        // another note's paragraph recorded for its objects set as
        // characters is no place for this one's.
        for (size_t c = 0; c < p.controls.size(); ++c)
            tree.inline_positions.erase(make_inline_position_key(ref.section_index, opt.para_index, c, CellPath{}));
        // Taken after the block objects were pushed, so that the boxes read below are of this
        // paragraph's lines.
        const size_t from = node.children.size();
        y = layout_paragraph(engine, tree, node, cp, ctx.styles, body, y, piece.start_line, piece.end_line, opt);
        if (objects > 0 && !text_below) {
            const bool ends = piece.end_line >= cp.lines.size();
            // With top 100, above 5, objects 60 and 3 after, y becomes at least 168. The spacing
            // after is added only where the piece reaches the paragraph's last line.
            y = std::max(y, top + above + objects + (ends && ps ? std::max(ps->spacing_after, 0.0) : 0.0));
        }
        const std::vector<NoteLineBox> lines = note_line_boxes(node.children, from);
        const size_t end_line = std::min(piece.end_line, cp.lines.size());
        // Tables find their line by its index in this list, so they are set only when there is one
        // box for each line of the piece.
        if (piece.start_line < end_line && lines.size() == end_line - piece.start_line)
            layout_note_line_tables(engine, tree, node, p, cp, ctx, body, piece.start_line, lines, ref.section_index,
                                    opt.para_index, number_width);
        layout_note_shapes(engine, tree, node, p, ctx, body,
                           piece.start_line == 0 ? std::optional<double>(top + above) : std::nullopt,
                           ref.section_index, opt.para_index);
    }
    return node;
}

}  // namespace drel::layout
