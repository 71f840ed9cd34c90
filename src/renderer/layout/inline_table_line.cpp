/*
 * Sets a paragraph whose tables stand in its line as characters: text pieces and tables go side by
 * side from one pen position, and the text wraps below the tables. The function first gathers
 * tables, text pieces, stored line metrics and note marks, then works out the start of the line,
 * and last walks the pieces in order, putting one table after each piece but the last. Its lambdas
 * share the pen `x`, the line top `y`, the current `baseline` and `tallest`, so the order in which
 * they run decides where everything stands. Nodes are appended to the column, and the y where the
 * paragraph ends is returned.
 */
#include "renderer/layout/inline_table_line.h"

#include <algorithm>

#include "base/utf.h"
#include "renderer/layout/object_hooks.h"
#include "renderer/layout/paragraph_layout/head_measure.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/layout/paragraph_layout/paragraph_layout.h"
#include "renderer/layout/paragraph_layout/paragraph_units.h"
#include "renderer/layout/table_layout.h"
#include "renderer/layout/text_measurement.h"

namespace drel::layout {

namespace {

constexpr uint8_t kRight = 2, kCenter = 3, kDistribute = 4;

// One table of the line. `width` is the room it takes, side margins included, and it is what the
// pen moves by.
struct InlineTable {
    size_t control_index = 0;
    const model::HwpTable* table = nullptr;
    uint64_t position = 0;  // slot in the paragraph's UTF-16 space
    double width = 0.0;
};

// The character shape in force at a position: the last entry starting at or before it. With
// entries starting at 0, 5 and 12, position 7 takes the one from 5. The early break relies on
// entries sorted by start. It is nullopt when there are no entries or the first starts later, and
// callers then use the default shape.
std::optional<uint32_t> shape_at(const model::HwpParagraph& p, uint64_t pos) {
    std::optional<uint32_t> id;
    for (const auto& r : p.char_shapes) {
        if (r.start <= pos) id = r.char_shape_id;
        else break;
    }
    return id;
}

}  // namespace

double layout_inline_table_line(LayoutEngine& engine, RenderTree& tree, RenderNode& column, const SectionContext& ctx,
                                const InlineTableLineRequest& r) {
    const model::HwpParagraph* para = ctx.paragraph(r.para_index);
    // An index without a paragraph leaves the cursor where it was, before any counter steps.
    if (!para) return r.cursor;
    const model::HwpParagraph& p = *para;
    const text::ComposedParagraph* cp = ctx.composed_of(r.para_index);
    // Lookups and table requests keep `r.para_index`, while runs and marks carry this index.
    // Headers and footers pass a wrapped one here: their paragraph 0 looks up index 0 but names
    // its runs with the largest 64-bit value.
    const uint64_t run_para = r.run_para_index.value_or(r.para_index);

    // 1. The counters step for the paragraph's head, which is not drawn here.
    (void)build_paragraph_head_text(engine.numbering, cp, p, ctx.styles, ctx.outline_numbering_id);

    // `units` and `chars` refer into what this points to, so it stays in scope for the whole
    // function.
    const auto kept_units = engine.paragraph_units.get(&p);
    const ParagraphUnits& units = *kept_units;
    const std::u32string& chars = units.chars();
    const size_t n = chars.size();

    std::vector<InlineTable> tables;
    for (size_t c = 0; c < p.controls.size(); ++c)
        if (const auto* t = p.controls[c].table(); t && t->common.treat_as_char) {
            // The table takes its room in the line: its width and its left and right margins.
            const shape::InLineTableRoom room = shape::in_line_table_room(engine, *t);
            tables.push_back(InlineTable{c, t, units.control_position(c),
                                         room.left + inline_table_width_px(engine, *t) + room.right});
        }

    // Text pieces: the text between the tables' slots.
    std::vector<std::pair<size_t, size_t>> pieces;
    size_t start = 0;
    for (const auto& t : tables) {
        // Taking the larger of the two keeps a piece from ending before it starts. With 10
        // characters and tables after the 3rd and the 7th, the pieces are [0,3), [3,7) and [7,10);
        // two tables side by side leave an empty piece between them. There is one piece more than
        // there are tables.
        const size_t end = std::max(start, units.chars_before(t.position, 0, n));
        pieces.emplace_back(start, end);
        start = end;
    }
    pieces.emplace_back(start, n);
    const uint32_t default_id = p.char_shapes.empty() ? 0 : p.char_shapes.front().char_shape_id;
    const std::vector<double> piece_widths = measure_segment_widths(pieces, chars, p.char_offsets, p.char_shapes,
                                                                    default_id, ctx.styles);

    const auto* ps = para_style_of(ctx.styles, p.para_shape_id);
    const double margin_left = ps ? ps->margin_left : 0.0, margin_right = ps ? ps->margin_right : 0.0;
    const double spacing_before = ps ? ps->spacing_before : 0.0, spacing_after = ps ? ps->spacing_after : 0.0;
    const uint8_t alignment = ps ? ps->alignment : 1;

    // Line metrics.
    const auto& segs = p.line_segs;
    const double h1 = segs.empty() ? engine.px(400) : engine.px(segs[0].line_height);
    const double s1 = segs.empty() ? 0.0 : engine.px(segs[0].line_spacing);
    const double f = text::resolve_text_style(ctx.styles, default_id, 0).font_size;
    // The least distance from line top to baseline, so that a small stored distance can't lift the
    // text too high: with a font size of 20, a stored 12 becomes 16.
    const double floor_base = f > 0 ? 0.8 * f : 9.6;
    double b1 = segs.empty() ? 0.8 * h1 : std::max(floor_base, engine.px(segs[0].baseline_distance));
    // `a` is the step from one line to the next; `h2` and `b2` are the height and baseline for
    // text that goes on below a table. They equal the first line's values unless a second line is
    // stored.
    double a, h2 = h1, b2 = b1;
    std::optional<size_t> wrap_point;
    if (segs.empty()) {
        a = 1.5 * b1;
    } else if (segs.size() == 1) {
        a = engine.px(double(segs[0].line_height) + segs[0].line_spacing);
    } else {
        h2 = engine.px(segs[1].line_height);
        a = engine.px(double(segs[1].line_height) + segs[1].line_spacing);
        b2 = std::max(floor_base, engine.px(segs[1].baseline_distance));
        // The stored start of the second line, turned from a text position into an index into
        // `chars`.
        wrap_point = units.chars_before(uint32_t(segs[1].text_start), 0, n);
    }

    // Note marks by character.
    struct Mark {
        size_t char_index = 0;  // the character the mark follows
        uint16_t number = 0;
        bool endnote = false;
    };
    std::vector<Mark> marks;
    if (cp) {
        size_t k = 0;
        for (size_t c = 0; c < p.controls.size(); ++c) {
            const model::ControlKind kind = p.controls[c].kind();
            if (kind != model::ControlKind::Footnote && kind != model::ControlKind::Endnote) continue;
            if (k < cp->footnote_markers.size())
                marks.push_back(Mark{units.chars_before(units.control_position(c) + 1, 0, n),
                                     cp->footnote_markers[k].number, kind == model::ControlKind::Endnote});
            // Counts each note, even one without a marker, so that the notes after it still pair
            // with their own numbers.
            ++k;
        }
    }

    // 2. Start x.
    double total = 0.0;
    for (double w : piece_widths) total += w;
    for (const auto& t : tables) total += t.width;
    const double l0 = r.column.x + margin_left;
    // Never negative, so content wider than the column starts at the left margin whatever the
    // alignment. In a column of 600 with margins of 10 and content of 400, 180 is free: right
    // alignment starts 180 in, centred 90 in.
    const double free = std::max(r.column.width - margin_left - margin_right - total, 0.0);
    double x0 = l0;
    if (alignment == kRight) x0 += free;
    else if (alignment == kCenter || alignment == kDistribute) x0 += free / 2;
    const double right_limit = r.column.x + r.column.width - margin_right + 0.5;

    // 3. y.
    const double top = r.cursor + spacing_before;
    // `tallest` is not a height but the lowest y a table has reached so far. It starts at the
    // line's top, which means no table yet.
    double y = top, tallest = top;
    bool broke_to_table = false, broke = false;
    double baseline = b1;
    double x = x0;
    double last_line_y = top;
    std::string label_text = engine.show_control_codes ? "[표]" : "";

    std::vector<RenderNode*> emitted;
    // Writes the gathered text as one run at the pen, moves the pen past it and empties the
    // buffer. The whole run takes the style for the language of its first character, so the style
    // must be resolved before the text is moved out.
    auto flush = [&](std::string& pending, size_t first_char, uint32_t cs) {
        if (pending.empty()) return;
        size_t pos = 0;
        const text::TextStyle st =
            text::resolve_text_style(ctx.styles, cs, text::classify_char_language(base::decode_utf8(pending, pos)));
        const double w = text::measure_text_width(pending, st);
        TextRunNode run;
        run.style = st;
        run.section_index = ctx.section_index;
        run.para_index = run_para;
        run.text = std::move(pending);
        run.char_shape_id = cs;
        run.baseline = baseline;
        run.para_shape_id = p.para_shape_id;
        // The offset counts the objects standing before the run as well as its characters: if
        // there are 2 before character 5, the run starts at 7.
        run.char_offset = first_char + units.objects_before(first_char);
        if (cs < ctx.styles.char_styles.size()) run.border_fill_id = ctx.styles.char_styles[cs].border_fill_id;
        column.children.push_back(tree.make_node(std::move(run), BoundingBox{x, y, w, baseline}));
        x += w;
        pending.clear();
    };
    // A footnote mark "n)" at the pen, in the character shape it follows.
    auto place_mark = [&](size_t index, uint32_t cs) {
        const text::TextStyle st = text::resolve_text_style(ctx.styles, cs, 0);
        FootnoteMarkerNode fm;
        fm.text = note_mark_text(engine, marks[index].number, marks[index].endnote);
        fm.font_family = st.font_family;
        fm.font_size = st.font_size;
        fm.section_index = ctx.section_index;
        fm.para_index = run_para;
        fm.control_index = index;
        fm.number = marks[index].number;
        fm.color = st.text_color;
        const double w = text::note_mark_width(fm.text, st);
        column.children.push_back(tree.make_node(std::move(fm), BoundingBox{x, y, w, baseline}));
        x += w;
    };
    auto place_table = [&](const InlineTable& t) {
        // The label is set in small type ahead of the table and moves the pen, so the table stands
        // further right when control codes are shown.
        if (!label_text.empty()) {
            text::TextStyle st = text::resolve_text_style(ctx.styles, default_id, 0);
            st.font_size = (st.font_size > 0 ? st.font_size : 12.0) * 0.55;
            st.text_color = 255;
            const double w = text::measure_text_width(label_text, st);
            TextRunNode run;
            run.style = st;
            run.section_index = ctx.section_index;
            run.para_index = run_para;
            run.text = label_text;
            run.baseline = baseline;
            run.para_shape_id = p.para_shape_id;
            run.marker = TextRunMarker{TextRunMarker::Kind::ControlCode, t.position};
            column.children.push_back(tree.make_node(std::move(run), BoundingBox{x, y, w, baseline}));
            x += w;
        }
        const text::MeasuredTable* m = ctx.measured_table(r.para_index, t.control_index);
        // The measured height is used where there is one, since it can differ from the height
        // stored with the table.
        const double height = m ? m->total_height : engine.px(static_cast<double>(t.table->common.height));
        // The table stands inside its room, which stands on the baseline as
        // a character of its height does.
        const double ty = shape::in_line_table_room_top(engine, *t.table, height, y, y + b1);
        TableRequest req;
        req.para_index = r.para_index;
        req.control_index = t.control_index;
        req.area = r.column;
        req.y = ty;
        req.measured = m;
        req.alignment = 1;
        req.explicit_x = x;
        req.inline_table = true;
        req.para_start_y = top;
        tree.inline_positions[make_inline_position_key(ctx.section_index, r.para_index, t.control_index, CellPath{})] =
            InlinePosition{x, ty};
        // `layout_table` gives back the y where the table ends; the deepest one decides where
        // wrapped text goes on.
        tallest = std::max(tallest, layout_table(engine, tree, column, *t.table, ctx, req));
        x += t.width;
    };

    size_t next_table = 0;
    size_t mark_index = 0;
    for (size_t pi = 0; pi < pieces.size(); ++pi) {
        const auto [ps_start, ps_end] = pieces[pi];
        std::string pending;
        size_t pending_first = ps_start;
        uint32_t pending_cs = shape_at(p, units.char_position(ps_start)).value_or(default_id);
        for (size_t j = ps_start; j < ps_end; ++j) {
            const uint32_t cs = shape_at(p, units.char_position(j)).value_or(default_id);
            while (mark_index < marks.size() && marks[mark_index].char_index <= j) {
                if (marks[mark_index].char_index == j) {
                    // The pen moves only when text is written, so the text before the mark has to
                    // go out first, or the mark would land at that text's start.
                    flush(pending, pending_first, pending_cs);
                    place_mark(mark_index, cs);
                }
                ++mark_index;
            }
            std::string one;
            base::append_utf8(one, chars[j]);
            const double cw = text::measure_text_width(
                one, text::resolve_text_style(ctx.styles, cs, text::classify_char_language(chars[j])));
            // The stored second line starts at the wrap point; past it, and
            // without one, text wraps where it reaches the right limit.
            bool do_break;
            // The stored break is taken once; after it `broke` is set and this branch is no longer
            // used.
            if (wrap_point && !broke) do_break = j >= *wrap_point;
            else do_break = x + cw > right_limit && x > l0 + 1;
            // A run holds one character shape on one line. It must be written before `x`, `y` and
            // `baseline` change below, as it is placed by them.
            if (cs != pending_cs || do_break) {
                flush(pending, pending_first, pending_cs);
                pending_cs = cs;
                pending_first = j;
            }
            if (do_break) {
                // Later lines start at the left margin, not at the aligned start of the first.
                x = l0;
                // The first break after a table reaches below the current line drops under it;
                // later breaks step by `a`. With the line at 100, a table ending at 180 and `a` at
                // 20, the next lines stand at 180 and 200.
                if (!broke_to_table && tallest > y) {
                    y = tallest;
                    broke_to_table = true;
                    baseline = b2;
                } else {
                    y += a;
                }
                broke = true;
                last_line_y = y;
            }
            if (pending.empty()) pending_first = j;
            pending += one;
        }
        flush(pending, pending_first, pending_cs);
        if (next_table < tables.size() && pi + 1 < pieces.size()) place_table(tables[next_table++]);
    }
    while (next_table < tables.size()) place_table(tables[next_table++]);
    // Marks that follow the last character have no character to be met at in the loop, so they go
    // at the end in the default shape.
    for (; mark_index < marks.size(); ++mark_index) place_mark(mark_index, default_id);

    // The paragraph ends with its last run.
    for (size_t i = column.children.size(); i-- > 0;)
        if (auto* run = column.children[i].as<TextRunNode>(); run && run->para_index == run_para) {
            // Searched from the back because a table or a mark may be the last child; the index
            // test passes over other paragraphs' runs.
            run->ends_paragraph = true;
            break;
        }

    // The last paragraph drops its line spacing but keeps its spacing after.
    const double s_last = r.last_item ? 0.0 : s1;
    const double line_bottom = last_line_y + (broke_to_table ? h2 : h1) + s_last;
    // Ends below the first line, the deepest table and the last line, whichever is lowest. With
    // top 100, line height 20, line spacing 8, a table ending at 160 and 5 after, an unbroken line
    // gives 165.
    return spacing_after + std::max(top + h1 + s_last, std::max(tallest, line_bottom));
}

}  // namespace drel::layout
