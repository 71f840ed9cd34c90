// Vertical writing in text boxes: every character placed by itself, top to
// bottom in columns that follow each other from right to left. Each composed
// line is one column; nothing is broken again here.
#include <algorithm>

#include "base/utf.h"
#include "renderer/composer.h"
#include "renderer/layout/shape_layout/shape_internal.h"
#include "renderer/layout/text_measurement.h"

namespace drel::shape {

namespace {

// Width of a column whose composed line has no stored line segment; its gap is then zero.
constexpr double kDefaultColumnWidth = 13.0;

// The class of a character settles how far it moves down the column, how wide its box is and
// whether it is turned. Break characters are counted but not drawn.
enum class CharClass : uint8_t { Break, Punctuation, Wide, LetterOrDigit, Other };

// Full-width brackets such as 0xFF08 also lie in the range 0xFF00 to 0xFFEF, so they have to be
// taken as punctuation before the Wide test sees them. A space matches no test and ends as Other.
CharClass classify(char32_t c) {
    switch (c) {
        case 0x0A:
        case 0x0D: return CharClass::Break;
        case U'(': case U')': case U',': case U'-': case U'.': case U'<': case U'>': case U'[': case U']':
        case U'_': case U'{': case U'}': case U'~':
        case 0x2013: case 0x2014: case 0x2015: case 0x2026: case 0x2500:
        case 0xFF08: case 0xFF09: case 0xFF3B: case 0xFF3D: case 0xFF5B: case 0xFF5D:
            return CharClass::Punctuation;
        default: break;
    }
    if (c >= 0x3008 && c <= 0x3011) return CharClass::Punctuation;
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3130 && c <= 0x318F) ||
        (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
        (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF))
        return CharClass::Wide;
    if ((c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))
        return CharClass::LetterOrDigit;
    return CharClass::Other;
}

struct Glyph {
    text::TextStyle style;
    char32_t ch = 0;
    // Position in the span passed in, not in the section; source.first_para is added when the run
    // is built.
    size_t para = 0;
    // Offset in the paragraph's composed text. Skipped line breaks count too, so it can run ahead
    // of the number of glyphs.
    size_t char_index = 0;
    uint32_t char_shape_id = 0;
    uint16_t para_shape_id = 0;
    bool ends_paragraph = false;
};

struct Column {
    size_t first = 0, end = 0;  // glyph range
    // Includes the gap, except in the last column, which has its gap taken off before placing.
    double width = 0.0;
    double length = 0.0;
    double gap = 0.0;
    uint8_t alignment = 1;
};

double font_size_of(const text::TextStyle& st) { return st.font_size > 0 ? st.font_size : 12.0; }

// Has to agree with the heights set in the drawing loop, because the column's free room is worked
// out from these advances. At size 20 the letter A takes 10 in direction 1 and 20 otherwise; a
// comma takes 10 in both.
double advance_of(CharClass cls, uint8_t direction, double s) {
    if (cls == CharClass::Punctuation) return s * 0.5;
    if (direction == 1) return cls == CharClass::Wide ? s : s * 0.5;
    return (cls == CharClass::Wide || cls == CharClass::LetterOrDigit) ? s : s * 0.5;
}

}  // namespace

// Gives no value for signs such as the comma, full stop and hyphen, which classify still counts as
// punctuation; the caller then turns the character itself by 90 degrees.
std::optional<char32_t> vertical_form(char32_t c) {
    switch (c) {
        case U'(': case 0xFF08: return 0xFE35;
        case U')': case 0xFF09: return 0xFE36;
        case U'[': case 0xFF3B: return 0xFE39;
        case U']': case 0xFF3D: return 0xFE3A;
        case U'{': case 0xFF5B: return 0xFE37;
        case U'}': case 0xFF5D: return 0xFE38;
        case U'_': return 0xFE33;
        case U'~': return 0xFE34;
        case 0x2013: return 0xFE32;
        case 0x2014: case 0x2015: return 0xFE31;
        case 0x2026: return 0xFE19;
        case 0x2500: return 0x2502;
        case 0x3008: return 0xFE3F;
        case 0x3009: return 0xFE40;
        case 0x300A: return 0xFE3D;
        case 0x300B: return 0xFE3E;
        case 0x300C: return 0xFE41;
        case 0x300D: return 0xFE42;
        case 0x300E: return 0xFE43;
        case 0x300F: return 0xFE44;
        case 0x3010: return 0xFE3B;
        case 0x3011: return 0xFE3C;
        default: return std::nullopt;
    }
}

// Works in two passes: the first gathers glyphs and columns, the second places them. The block of
// columns is aligned as a whole and filled from its right edge, so its total width must be known
// before the first glyph gets a position.
void layout_vertical_text_box(ShapeContext& ctx, RenderNode& parent, std::span<const model::HwpParagraph> paragraphs,
                              uint8_t vertical_align, const BoundingBox& inner, uint8_t direction,
                              const ShapeSource& source) {
    const LayoutEngine& engine = ctx.engine;
    std::vector<Glyph> glyphs;
    std::vector<Column> columns;

    for (size_t pi = 0; pi < paragraphs.size(); ++pi) {
        const model::HwpParagraph& p = paragraphs[pi];
        const text::ComposedParagraph cp = text::compose_paragraph(p);
        const text::ResolvedParaStyle* ps = layout::para_style_of(ctx.styles, cp.para_shape_id);
        const uint8_t alignment = ps ? ps->alignment : 1;
        auto column_metrics = [&](size_t k, Column& col) {
            if (k < p.line_segs.size()) {
                const auto& seg = p.line_segs[k];
                col.gap = engine.px(seg.line_spacing);
                // Both terms are widened before they are added, so the sum cannot overflow a
                // narrower field type.
                col.width = engine.px(int64_t{seg.line_height} + int64_t{seg.line_spacing});
            } else {
                col.width = kDefaultColumnWidth;
                col.gap = 0.0;
            }
        };
        // An empty paragraph has no glyphs but still takes a column, measured by its first line
        // segment if it has one.
        if (cp.lines.empty()) {
            Column col;
            col.first = col.end = glyphs.size();
            col.alignment = alignment;
            column_metrics(0, col);
            columns.push_back(col);
            continue;
        }
        size_t char_index = 0;
        for (size_t k = 0; k < cp.lines.size(); ++k) {
            Column col;
            col.first = glyphs.size();
            col.alignment = alignment;
            column_metrics(k, col);
            for (const text::ComposedRun& run : cp.lines[k].runs) {
                const text::TextStyle st = text::resolve_text_style(ctx.styles, run.char_shape_id, run.lang_slot);
                const double s = font_size_of(st);
                for (size_t pos = 0; pos < run.text.size();) {
                    const char32_t ch = base::decode_utf8(run.text, pos);
                    // Advanced before breaks are skipped: in A, line feed, B the glyph B gets
                    // index 2.
                    const size_t index = char_index++;
                    const CharClass cls = classify(ch);
                    if (cls == CharClass::Break) continue;
                    col.length += advance_of(cls, direction, s);
                    glyphs.push_back(Glyph{st, ch, pi, index, run.char_shape_id, cp.para_shape_id, false});
                }
            }
            col.end = glyphs.size();
            columns.push_back(col);
        }
        // At least one column was just added for this paragraph, so back() is valid. A last line
        // without drawn characters leaves no glyph marked.
        if (columns.back().end > columns.back().first) glyphs[columns.back().end - 1].ends_paragraph = true;
    }
    // Past this point there is at least one column, which the next statement relies on.
    if (glyphs.empty()) return;

    // Nothing follows the last column, so its gap would only shift the block. Two columns of 20
    // with gaps of 6 come to 34.
    columns.back().width -= columns.back().gap;
    double total = 0.0;
    for (const Column& c : columns) total += c.width;
    // The block ends at the right edge of the box by default. The minimum below keeps it there
    // when it is too wide: with a width of 100 and a total of 120, centring would give -10, but
    // -20 is taken and the excess runs out on the left.
    double start = inner.x + inner.width - total;
    if (vertical_align == 1) start = std::min(start, inner.x + (inner.width - total) * 0.5);
    else if (vertical_align != 0) start = std::min(start, inner.x);

    double right = start + total;
    // Half a pixel of tolerance, so rounding does not drop a character that just fits.
    const double bottom_limit = inner.y + inner.height + 0.5;
    for (const Column& col : columns) {
        const double cx = right - col.width;
        right = cx;
        // Clamped so that a column longer than the box starts at its top rather than above it.
        const double free = std::max(0.0, inner.height - col.length);
        double y = inner.y;
        if (col.alignment == 3 || col.alignment == 4) y += free * 0.5;
        else if (col.alignment == 2) y += free;
        for (size_t g = col.first; g < col.end; ++g) {
            const Glyph& gl = glyphs[g];
            const double s = font_size_of(gl.style);
            const CharClass cls = classify(gl.ch);
            double h, w, rotation = 0.0;
            char32_t shown = gl.ch;
            if (cls == CharClass::Punctuation) {
                h = s * 0.5;
                w = s;
                // The upright glyph is replaced by its vertical form where there is one; turning
                // it as well would turn it twice.
                if (auto form = vertical_form(gl.ch)) shown = *form;
                else rotation = 90.0;
            } else if (cls == CharClass::Wide) {
                h = s;
                w = s;
            } else if (direction == 1) {
                h = s * 0.5;
                w = s;
                rotation = 90.0;
            } else if (cls == CharClass::LetterOrDigit) {
                h = s;
                w = s * 0.5;
            } else {
                h = s * 0.5;
                w = s * 0.5;
            }
            // Leaves only this column; the next one is still drawn from its own top.
            if (y + h > bottom_limit) break;
            const BoundingBox gb{cx + (col.width - w) * 0.5, y, w, h};

            layout::TextLineNode line;
            line.line_height = h;
            line.baseline = h * 0.85;
            RenderNode line_node = ctx.tree.make_node(line, gb);

            layout::TextRunNode run;
            run.style = gl.style;
            base::append_utf8(run.text, shown);
            run.rotation = rotation;
            run.baseline = h * 0.85;
            run.char_shape_id = gl.char_shape_id;
            run.para_shape_id = gl.para_shape_id;
            run.ends_paragraph = gl.ends_paragraph;
            run.section_index = ctx.section_index;
            run.para_index = source.first_para + gl.para;
            // Created empty first, so the push_back below has a list to add to whether or not the
            // source has a path.
            run.cell_path.entries.emplace();
            if (source.cell_path.entries) {
                *run.cell_path.entries = *source.cell_path.entries;
                run.cell_path.root_para_index = source.cell_path.root_para_index;
            } else {
                run.cell_path.root_para_index = source.para_index;
            }
            // The last step leads from the control to the paragraph within it, after any steps
            // that lead to the control.
            run.cell_path.entries->push_back(CellPathEntry{source.control_index, 0, source.first_para + gl.para, direction, source.group_member});
            run.char_offset = gl.char_index;
            // A character shape id outside the style table gives no border fill instead of reading
            // past its end.
            run.border_fill_id = gl.char_shape_id < ctx.styles.char_styles.size()
                                     ? ctx.styles.char_styles[gl.char_shape_id].border_fill_id
                                     : 0;
            run.is_vertical = true;
            line_node.children.push_back(ctx.tree.make_node(std::move(run), gb));
            parent.children.push_back(std::move(line_node));
            y += h;
        }
    }
}

}  // namespace drel::shape
