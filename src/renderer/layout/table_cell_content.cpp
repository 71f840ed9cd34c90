/*
 * Sets the text of a table cell vertically, one column per composed line. A first pass decodes the
 * runs into a flat glyph list and measures each column; a second places the columns from the right
 * edge and adds a line node with one text run for each character that fits. Both passes take a
 * character's height from the same function, so the measured lengths match what is drawn. The two
 * character tests overlap on full-width brackets, so the turned test has to come first.
 */
#include "renderer/layout/table_cell_content.h"

#include <algorithm>

#include "base/utf.h"
#include "renderer/layout/shape_layout/shape_layout.h"
#include "renderer/layout/table_layout_internal.h"
#include "renderer/layout/text_measurement.h"

namespace drel::shape {

bool is_vertical_cjk(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xD7B0 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

bool is_vertical_turned(char32_t c) {
    switch (c) {
        case U'(': case U')': case U',': case U'-': case U'.': case U'<': case U'>': case U'[': case U']':
        case U'_': case U'{': case U'}': case U'~':
        case 0x2013: case 0x2014: case 0x2015: case 0x2026: case 0x2500:
        case 0xFF08: case 0xFF09: case 0xFF3B: case 0xFF3D: case 0xFF5B: case 0xFF5D: return true;
        default: return c >= 0x3008 && c <= 0x3011;
    }
}

namespace {

struct Glyph {
    // An index and not a pointer, because the list grows while glyphs are gathered and may move
    // its elements.
    size_t style;  // index into the call's style list
    uint64_t para = 0;
    uint64_t char_index = 0;
    char32_t ch = 0;
    uint32_t char_shape_id = 0;
    uint16_t para_shape_id = 0;
    bool para_end = false;
};

// The width includes the spacing to the next column; the length is the sum of the advances of its
// glyphs.
struct Column {
    size_t first = 0, end = 0;
    double width = 0.0;
    double length = 0.0;
    double spacing = 0.0;
    uint8_t alignment = kAlignLeft;
};

double glyph_size(const text::TextStyle& s) { return s.font_size > 0 ? s.font_size : 12.0; }

}  // namespace

// The composed paragraphs lead; the model paragraphs supply only the stored line segments and may
// be fewer. A cell without drawable characters adds no nodes.
void layout_vertical_cell_text(LayoutEngine& engine, RenderTree& tree, RenderNode& cell_node,
                               std::span<const text::ComposedParagraph> composed,
                               std::span<const model::HwpParagraph> paragraphs, const text::ResolvedStyleSet& styles,
                               const BoundingBox& area, uint8_t vertical_align, uint8_t text_direction,
                               uint64_t section_index, std::optional<std::pair<uint64_t, uint64_t>> owner,
                               uint64_t cell_index, const CellPath* path) {
    const bool turn_latin = text_direction == 1;
    // In direction 1 this holds for everything that is not CJK, spaces included; otherwise only
    // for the listed signs.
    auto turned = [&](char32_t c) { return is_vertical_turned(c) || (turn_latin && !is_vertical_cjk(c)); };
    // At size 20 a CJK character takes 20 and a bracket 10; a Latin letter takes 10 when turned
    // and 20 when upright. The test for c below 0x80 also keeps the argument of isalnum in the
    // range it is defined for.
    auto advance = [&](char32_t c, double size) {
        if (turned(c)) return size * 0.5;
        if (is_vertical_cjk(c) || (c < 0x80 && (std::isalnum(static_cast<int>(c)) != 0))) return size;
        return size * 0.5;
    };

    std::vector<text::TextStyle> run_styles;
    std::vector<Glyph> glyphs;
    std::vector<Column> columns;
    for (size_t p = 0; p < composed.size(); ++p) {
        const auto& cp = composed[p];
        const text::ResolvedParaStyle* ps = para_style(styles, cp.para_shape_id);
        const uint8_t alignment = ps ? ps->alignment : uint8_t{kAlignLeft};
        const model::HwpParagraph* hp = p < paragraphs.size() ? &paragraphs[p] : nullptr;
        // Returns the column's width with its spacing, and the spacing alone. A line without a
        // stored segment gets 13 and no spacing.
        auto seg_metrics = [&](size_t k) -> std::pair<double, double> {
            if (hp && k < hp->line_segs.size()) {
                const auto& s = hp->line_segs[k];
                return {engine.px(double(s.line_height) + s.line_spacing), engine.px(s.line_spacing)};
            }
            return {13.0, 0.0};
        };
        uint64_t char_index = 0;
        for (size_t k = 0; k < cp.lines.size(); ++k) {
            Column col;
            col.first = col.end = glyphs.size();
            std::tie(col.width, col.spacing) = seg_metrics(k);
            col.alignment = alignment;
            for (const auto& run : cp.lines[k].runs) {
                // One style per run, shared by its glyphs, instead of a copy in each glyph.
                run_styles.push_back(text::resolve_text_style(styles, run.char_shape_id, run.lang_slot));
                const double size = glyph_size(run_styles.back());
                for (size_t pos = 0; pos < run.text.size();) {
                    const char32_t c = base::decode_utf8(run.text, pos);
                    // Line breaks use up an index although they are not drawn, so later offsets
                    // still match the composed text.
                    const uint64_t idx = char_index++;
                    if (c == U'\n' || c == U'\r') continue;
                    glyphs.push_back(Glyph{run_styles.size() - 1, p, idx, c, run.char_shape_id, cp.para_shape_id, false});
                    col.length += advance(c, size);
                }
            }
            col.end = glyphs.size();
            columns.push_back(col);
        }
        if (cp.lines.empty()) {
            Column col;
            col.first = col.end = glyphs.size();
            std::tie(col.width, col.spacing) = seg_metrics(0);
            col.alignment = alignment;
            columns.push_back(col);
        } else if (!glyphs.empty() && glyphs.back().para == p) {
            // The paragraph check matters when this paragraph held only line breaks: the last
            // glyph then belongs to an earlier one and must not be marked again.
            glyphs.back().para_end = true;
        }
    }
    if (glyphs.empty()) return;

    // The leftmost column needs no room towards a next one. The early return above guarantees that
    // a column exists.
    columns.back().width -= columns.back().spacing;
    double total = 0.0;
    for (const auto& c : columns) total += c.width;
    double start;
    // Also the upper bound for the other alignments: a block wider than the cell keeps its first
    // column at the right edge and runs out on the left. With area.x 0, width 50 and total 70,
    // each of the three gives -20.
    const double right_aligned = area.x + area.width - total;
    if (vertical_align == 0) start = right_aligned;
    else if (vertical_align == 1) start = std::min(area.x + (area.width - total) * 0.5, right_aligned);
    else start = std::min(area.x, right_aligned);
    const double right_edge = start + total;

    // A given path is copied and its last step pointed at this cell and paragraph. Without one, a
    // single step is built from the owner; with neither, the path stays empty.
    auto path_for = [&](uint64_t para) -> CellPath {
        if (path && path->entries && !path->entries->empty()) {
            CellPath cp = *path;
            cp.entries->back().cell_index = cell_index;
            cp.entries->back().para_index = para;
            return cp;
        }
        CellPath cp;
        if (owner) {
            cp.entries.emplace();
            cp.entries->push_back(layout::CellPathEntry{owner->second, cell_index, para, 0});
            cp.root_para_index = owner->first;
        }
        return cp;
    };

    double used = 0.0;
    const double bottom_limit = area.y + area.height + 0.5;
    for (const auto& col : columns) {
        used += col.width;
        const double col_x = right_edge - used;
        // Never negative, so an overlong column starts at the top of the cell and loses characters
        // only at its foot.
        const double free = std::max(area.height - col.length, 0.0);
        double top = area.y;
        if (col.alignment == kAlignCenter || col.alignment == kAlignDistribute) top += free * 0.5;
        else if (col.alignment == kAlignRight) top += free;
        for (size_t gi = col.first; gi < col.end; ++gi) {
            const Glyph& g = glyphs[gi];
            const text::TextStyle& style = run_styles[g.style];
            const double size = glyph_size(style);
            const double adv = advance(g.ch, size);
            // Ends this column only; the half pixel in the limit absorbs rounding.
            if (top + adv > bottom_limit) break;
            double rotation = 0.0;
            char32_t drawn = g.ch;
            if (turned(g.ch)) {
                // Signs with a vertical form are exchanged and stay unrotated; Latin letters in
                // direction 1 have none and are turned.
                if (auto v = vertical_form(g.ch)) drawn = *v;
                else rotation = 90.0;
            }
            // The box is the full font size wide for every character, centred across the column:
            // size 10 in a column of 16 starts 3 in.
            const BoundingBox box{col_x + (col.width - size) * 0.5, top, size, adv};
            RenderNode line = tree.make_node(layout::TextLineNode{std::nullopt, std::nullopt, adv, 0.85 * adv, std::nullopt}, box);
            layout::TextRunNode run;
            base::append_utf8(run.text, drawn);
            run.style = style;
            run.section_index = section_index;
            run.para_index = g.para;
            run.char_offset = g.char_index;
            run.cell_path = path_for(g.para);
            run.char_shape_id = g.char_shape_id;
            run.rotation = rotation;
            run.baseline = 0.85 * adv;
            run.para_shape_id = g.para_shape_id;
            // An id outside the table leaves the run's default border fill.
            if (g.char_shape_id < styles.char_styles.size())
                run.border_fill_id = styles.char_styles[g.char_shape_id].border_fill_id;
            run.ends_paragraph = g.para_end;
            run.is_vertical = true;
            line.children.push_back(tree.make_node(std::move(run), box));
            cell_node.children.push_back(std::move(line));
            // Advances by the same amount the first pass added to the column's length, which keeps
            // centred and bottom-aligned columns in place.
            top += adv;
        }
    }
}

}  // namespace drel::shape
