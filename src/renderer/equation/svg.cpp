/*
 * Turns a tree of laid-out equation boxes into SVG markup by walking it depth first and appending
 * each element to one growing string. Each box's position is relative to its parent, so the walk
 * adds offsets on the way down, and passes colour, em size, italic and bold from parent to child,
 * where a box may change them for its own subtree. Letters and signs become text elements, while
 * fraction bars, radicals, decorations and most brackets become lines, paths and circles sized in
 * fractions of the em. A counter shared by the whole walk numbers the radicals, since each one
 * needs a clip id of its own.
 */
#include "renderer/equation/svg.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "base/utf.h"

namespace drel::equation {

namespace {

using LK = EqLayoutKind;

void num(std::string& out, double v) { fmt::format_to(std::back_inserter(out), "{:.2f}", v); }

void attr(std::string& out, std::string_view name, double v) {
    out += ' ';
    out += name;
    out += "=\"";
    num(out, v);
    out += '"';
}

// The value is written as it stands; only element text goes through escape_svg_text.
void attr(std::string& out, std::string_view name, std::string_view v) {
    out += ' ';
    out += name;
    out += "=\"";
    out += v;
    out += '"';
}

// Filled by position at the call sites, as in {false, bold, true}, so the order of the fields
// matters.
struct TextStyle {
    bool italic = false;
    bool bold = false;
    bool centred = false;
};

// `y` is the baseline, not the top. `x` is the left edge of the text, or its middle when `centred`
// is set. `escape` is off only for fixed words that hold no markup characters.
void text_element(std::string& out, double x, double y, double size, std::string_view color, std::string_view text,
                  TextStyle st, bool escape = true) {
    out += "<text";
    attr(out, "x", x);
    attr(out, "y", y);
    attr(out, "font-size", size);
    attr(out, "fill", color);
    if (st.italic) attr(out, "font-style", "italic");
    if (st.bold) attr(out, "font-weight", "bold");
    if (st.centred) attr(out, "text-anchor", "middle");
    out += '>';
    out += escape ? escape_svg_text(text) : std::string(text);
    out += "</text>\n";
}

void line_element(std::string& out, double x1, double y1, double x2, double y2, std::string_view color, double w) {
    out += "<line";
    attr(out, "x1", x1);
    attr(out, "y1", y1);
    attr(out, "x2", x2);
    attr(out, "y2", y2);
    attr(out, "stroke", color);
    attr(out, "stroke-width", w);
    out += "/>\n";
}

// Collects the data of a path's "d" attribute; each step returns the builder so that calls can be
// chained. move() writes no leading space because it opens the path: move(1, 2).line(3, 4) gives
// "M1.00,2.00 L3.00,4.00".
struct PathBuilder {
    std::string d;
    void point(double x, double y) {
        num(d, x);
        d += ',';
        num(d, y);
    }
    PathBuilder& move(double x, double y) {
        d += 'M';
        point(x, y);
        return *this;
    }
    PathBuilder& line(double x, double y) {
        d += " L";
        point(x, y);
        return *this;
    }
    // (cx, cy) is the control point, which the curve bends towards without reaching it; (x, y) is
    // where it ends.
    PathBuilder& quad(double cx, double cy, double x, double y) {
        d += " Q";
        point(cx, cy);
        d += ' ';
        point(x, y);
        return *this;
    }
};

// SVG fills a path with black unless told otherwise, even an open one, so "fill" has to be "none"
// to leave just the stroke.
void path_element(std::string& out, const PathBuilder& p, std::string_view color, double w) {
    out += "<path";
    attr(out, "d", p.d);
    attr(out, "fill", "none");
    attr(out, "stroke", color);
    attr(out, "stroke-width", w);
    out += "/>\n";
}

void circle_element(std::string& out, double cx, double cy, double r, std::string_view color) {
    out += "<circle";
    attr(out, "cx", cx);
    attr(out, "cy", cy);
    attr(out, "r", r);
    attr(out, "fill", color);
    out += "/>\n";
}

// Used both to write the ids and to count those already present in render_eq_box_svg, so the two
// stay in step.
constexpr std::string_view kRootIdPrefix = "eq-root-";

// The radical sign is drawn as lines, which text extraction (search, copy,
// screen readers, PDF text) cannot read; so the sign is also written as the
// character U+221A, invisibly. Fully transparent text does not do: the PDF
// drawing leaves it out of the file. The character is painted in the sign's
// colour instead and clipped to a square of 0.01 e centred on the drawn up
// stroke, which covers that square already. The clip must meet the glyph's
// ink box, or the PDF drawing drops the text all the same, and the glyph's
// own ink should stay out of the square (renderers that clip glyphs by whole
// pixels would show it otherwise): the square sits 0.4 e right of the
// character's origin and 0.58 e above its baseline, inside the ink box of
// U+221A in every common face and clear of its ink in the serif faces of the
// equation fonts (Korean and Latin). The character stands on the radicand's
// baseline and ends over the radicand's start, where text extraction puts it
// in its place: "√x".
// `bx` is the radicand's left edge, `top` and `height` the sign's box,
// `baseline` the radicand's baseline.
void sign_as_text(std::string& out, size_t& roots, double bx, double top, double height, double baseline,
                  std::string_view color, double e) {
    // The comparisons are negated so that NaN fails them too. A positive height is needed by the
    // clamp, whose bounds must be in order, and by the division below. Leaving here comes before
    // the counter moves, so no id is used up.
    if (!(e > 0.0) || !(height > 0.0) || !std::isfinite(e) || !std::isfinite(height) || !std::isfinite(baseline)) {
        return;
    }
    // The up stroke runs from (bx - 0.25 e, top + height) to (bx - 0.1 e, top).
    const double y = std::clamp(baseline - 0.58 * e, top, top + height);
    // Finds the stroke's x at height y by linear interpolation. With e = 10, bx = 20, top = 0,
    // height = 12 and baseline = 8, y is 2.2 and x is 17.5 + 1.5 * 9.8 / 12 = 18.725; the
    // character then starts at 14.725.
    const double x = bx - 0.25 * e + 0.15 * e * (top + height - y) / height;
    const double side = 0.01 * e;
    // Incremented before use, so the first sign in an empty string is eq-root-1.
    const std::string id = fmt::format("{}{}", kRootIdPrefix, ++roots);
    out += "<clipPath";
    attr(out, "id", id);
    out += "><rect";
    attr(out, "x", x - side / 2);
    attr(out, "y", y - side / 2);
    attr(out, "width", side);
    attr(out, "height", side);
    out += "/></clipPath>\n<text";
    attr(out, "x", x - 0.4 * e);
    attr(out, "y", baseline);
    attr(out, "font-size", e);
    attr(out, "fill", color);
    attr(out, "clip-path", fmt::format("url(#{})", id));
    out += ">\u221A</text>\n";
}

// True as soon as one character lies in the CJK and kana, compatibility ideograph or Hangul
// syllable ranges; a single one keeps the whole text upright. decode_utf8 moves `i` forward, which
// is why the loop has no step of its own.
bool has_upright_script(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const char32_t c = base::decode_utf8(text, i);
        if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xAC00 && c <= 0xD7AF)) return true;
    }
    return false;
}

// Declared ahead because draw and draw_child call each other.
void draw(std::string& out, size_t& roots, const EqLayoutBox& b, double ox, double oy, std::string_view color, double e,
          bool italic, bool bold);

// An absent child is skipped, so the cases in draw can pass optional parts without testing them.
void draw_child(std::string& out, size_t& roots, const EqBoxChild& c, double px, double py, std::string_view color, double e,
                bool italic, bool bold) {
    if (c) draw(out, roots, *c, px, py, color, e, italic, bold);
}

// (ox, oy) is the parent's corner; P and U are this box's own left and top, and become the origin
// for its children. `e` is the em size at this level. Small parts get 0.7 of it, and nesting
// multiplies: at e = 10 a script is drawn at 7 and a script of that script at 4.9.
void draw(std::string& out, size_t& roots, const EqLayoutBox& b, double ox, double oy, std::string_view color, double e,
          bool italic, bool bold) {
    const double P = ox + b.x;
    const double U = oy + b.y;
    switch (b.kind) {
        case LK::Row:
            for (const EqLayoutBox& c : b.items) draw(out, roots, c, P, U, color, e, italic, bold);
            break;
        case LK::Text:
            // Italic is dropped for the whole text when it holds an upright script; bold stays.
            text_element(out, P, U + b.ascent, e, color, b.text, {italic && !has_upright_script(b.text), bold});
            break;
        case LK::Number:
        case LK::Function: text_element(out, P, U + b.ascent, e, color, b.text, {false, bold}); break;
        // Centred text is anchored at its middle, hence the x at half the box's width.
        case LK::Symbol: text_element(out, P + b.width / 2, U + b.ascent, e, color, b.text, {false, bold, true}); break;
        case LK::MathSymbol:
            // An integral sign takes the box's height as its font size, so it grows with the box
            // instead of staying at one em.
            text_element(out, P, U + b.ascent, is_integral_sign(b.text) ? b.height : e, color, b.text, {false, bold});
            break;
        case LK::Fraction: {
            draw_child(out, roots, b.a, P, U, color, e, italic, bold);
            // The bar is 0.04 e thick and centred 0.02 e above the denominator, so its lower edge
            // just meets the denominator's top. With e = 10, U = 0 and the denominator at 12, yb
            // is 11.8 and the bar covers 11.6 to 12.
            const double yb = U + (b.b ? b.b->y : 0.0) - 0.02 * e;
            line_element(out, P + 0.05 * e, yb, P + b.width - 0.05 * e, yb, color, 0.04 * e);
            draw_child(out, roots, b.b, P, U, color, e, italic, bold);
            break;
        }
        case LK::Sqrt: {
            const double H = b.height;
            const double bx = P + (b.a ? b.a->x : 0.0);
            PathBuilder path;
            // A short tick, the down stroke to the bottom, the up stroke to the top and the bar
            // over the radicand to the box's right edge. sign_as_text works out its clip square
            // from the same two ends of the up stroke, so a change to those points must be made
            // there as well.
            path.move(bx - 0.65 * e, U + 0.6 * H - 0.05 * e)
                .line(bx - 0.55 * e, U + 0.6 * H)
                .line(bx - 0.25 * e, U + H)
                .line(bx - 0.1 * e, U)
                .line(P + b.width, U);
            path_element(out, path, color, 0.04 * e);
            sign_as_text(out, roots, bx, U, H, U + b.ascent, color, e);
            // The root's index is small and always upright and regular, whatever style surrounds
            // the radical.
            draw_child(out, roots, b.b, P, U, color, 0.7 * e, false, false);
            draw_child(out, roots, b.a, P, U, color, e, italic, bold);
            break;
        }
        // The three kinds differ only in which parts exist and where the layout put them, so one
        // body serves them all.
        case LK::Superscript:
        case LK::Subscript:
        case LK::SubSup:
            draw_child(out, roots, b.a, P, U, color, e, italic, bold);
            draw_child(out, roots, b.b, P, U, color, 0.7 * e, italic, bold);
            draw_child(out, roots, b.c, P, U, color, 0.7 * e, italic, bold);
            break;
        // The sign is drawn at 1.5 e. An integral sign stands at the box's left edge; any other is
        // centred and moved down by the height of `c` plus a gap of 0.05 e.
        case LK::BigOp: {
            const double size = 1.5 * e;
            if (is_integral_sign(b.text)) {
                text_element(out, P, U + 1.2 * e, size, color, b.text, {});
            } else {
                // Counts characters, not bytes, since the centring allows 0.9 e for each. One
                // character in a box 20 wide at e = 10 starts (20 - 9) / 2 = 5.5 from the left.
                size_t n = 0;
                for (size_t i = 0; i < b.text.size(); ++n) base::decode_utf8(b.text, i);
                const double t = b.c ? b.c->height + 0.05 * e : 0.0;
                text_element(out, P + (b.width - 0.9 * e * static_cast<double>(n)) / 2, U + t + 1.2 * e, size, color,
                             b.text, {});
            }
            draw_child(out, roots, b.c, P, U, color, 0.7 * e, false, false);
            draw_child(out, roots, b.b, P, U, color, 0.7 * e, false, false);
            break;
        }
        case LK::Limit:
            text_element(out, P, U + 0.8 * e, e, color, b.flag ? "Lim" : "lim", {}, false);
            draw_child(out, roots, b.b, P, U, color, 0.7 * e, false, false);
            break;
        case LK::Matrix: {
            // Both tables are indexed by the style's number, so their order has to follow the
            // values of MatrixStyle.
            static constexpr std::string_view kLeft[] = {"", "(", "[", "|"};
            static constexpr std::string_view kRight[] = {"", ")", "]", "|"};
            const auto style = static_cast<MatrixStyle>(b.style);
            if (style != MatrixStyle::Plain) {
                draw_eq_bracket(out, kLeft[b.style], P, U, 0.3 * e, b.height, color, e);
                draw_eq_bracket(out, kRight[b.style], P + b.width - 0.3 * e, U, 0.3 * e, b.height, color, e);
            }
            for (const auto& row : b.grid)
                for (const EqLayoutBox& c : row) draw(out, roots, c, P, U, color, e, italic, bold);
            break;
        }
        // Unlike the limits of a BigOp, the small parts here keep the surrounding italic and bold.
        case LK::Rel:
            draw_child(out, roots, b.b, P, U, color, 0.7 * e, italic, bold);
            draw_child(out, roots, b.a, P, U, color, e, italic, bold);
            draw_child(out, roots, b.c, P, U, color, 0.7 * e, italic, bold);
            break;
        case LK::EqAlign:
            for (const auto& row : b.grid)
                for (const EqLayoutBox& c : row) draw(out, roots, c, P, U, color, e, italic, bold);
            break;
        case LK::Paren:
            // An empty text means no bracket on that side, so a one-sided pair is possible.
            if (!b.text.empty()) draw_eq_bracket(out, b.text, P, U, 0.3 * e, b.height, color, e);
            draw_child(out, roots, b.a, P, U, color, e, italic, bold);
            if (!b.text2.empty()) draw_eq_bracket(out, b.text2, P + b.width - 0.3 * e, U, 0.3 * e, b.height, color, e);
            break;
        case LK::Decoration:
            draw_child(out, roots, b.a, P, U, color, e, italic, bold);
            // The mark takes its centre and width from the child, so without a child there is
            // nothing to place.
            if (b.a)
                draw_eq_decoration(out, static_cast<DecorationKind>(b.style), P + b.a->x + b.a->width / 2,
                                   U + 0.05 * e, b.a->width, color, e);
            break;
        case LK::FontStyle: {
            const auto style = static_cast<FontStyleKind>(b.style);
            // Roman clears both flags, Italic adds italic and keeps bold, and the remaining case
            // adds bold and keeps italic. Nested styles therefore add up until a Roman one resets
            // them.
            bool it = italic, bo = bold;
            if (style == FontStyleKind::Roman) it = bo = false;
            else if (style == FontStyleKind::Italic) it = true;
            else bo = true;
            draw_child(out, roots, b.a, P, U, color, e, it, bo);
            break;
        }
        case LK::Color: {
            // Replaces the inherited colour for this subtree only; siblings still get the
            // caller's. The string must live until draw_child returns, because the colour is
            // passed down as a view.
            const std::string own = fmt::format("#{:02x}{:02x}{:02x}", b.r, b.g, b.bl);
            draw_child(out, roots, b.a, P, U, own, e, italic, bold);
            break;
        }
        // Nothing to draw: any room these take is already in the positions of the other boxes.
        case LK::Space:
        case LK::Newline:
        case LK::Empty: break;
    }
}

}  // namespace

// Existing ids are counted, not parsed: with two signs already in `out` the next is eq-root-3.
// This keeps ids distinct among equations appended to one string; strings rendered separately each
// begin again at 1.
void render_eq_box_svg(std::string& out, const EqLayoutBox& box, double ox, double oy, std::string_view color,
                       double e, bool italic, bool bold) {
    // Sign ids go on from those the string holds already.
    const std::string id_attr = fmt::format(" id=\"{}", kRootIdPrefix);
    size_t roots = 0;
    for (size_t at = out.find(id_attr); at != std::string::npos; at = out.find(id_attr, at + 1)) ++roots;
    draw(out, roots, box, ox, oy, color, e, italic, bold);
}

std::string render_eq_svg_string(const EqLayoutBox& root, std::string_view color, double e) {
    std::string out;
    render_eq_box_svg(out, root, 0.0, 0.0, color, e, true, false);
    return out;
}

// For example 0x00332211 gives "#112233".
std::string color_hex(uint32_t color) {
    return fmt::format("#{:02x}{:02x}{:02x}", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Works in one pass over the input, so the ampersands it writes are not escaped again: a<b&c
// becomes a&lt;b&amp;c.
std::string escape_svg_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Where plain char is signed, bytes from 0x80 up would be negative and pass the test below
        // as ASCII; the cast prevents that.
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch < 0x80) {
            ++i;
            switch (ch) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                default:
                    // Of the characters below 0x20, XML 1.0 allows only tab, line feed and
                    // carriage return.
                    if (ch >= 0x20 || ch == '\t' || ch == '\n' || ch == '\r') out += static_cast<char>(ch);
                    break;
            }
            continue;
        }
        const char32_t c = base::decode_utf8(text, i);
        if (c == 0xFFFE || c == 0xFFFF) continue;
        base::append_utf8(out, c);
    }
    return out;
}

// `cx` is the centre of the decorated part, `w` its width and `y` the level the marks are measured
// from. Widths mostly follow `w` while heights follow `e`, so a mark over a wide operand stretches
// sideways without getting taller.
void draw_eq_decoration(std::string& out, DecorationKind kind, double cx, double y, double w, std::string_view color,
                        double e) {
    const double sw = 0.03 * e;
    const double hw = w / 2;
    switch (kind) {
        case DecorationKind::Hat: {
            PathBuilder p;
            p.move(cx - 0.3 * w, y + 0.15 * e).line(cx, y).line(cx + 0.3 * w, y + 0.15 * e);
            path_element(out, p, color, sw);
            break;
        }
        case DecorationKind::Tilde: {
            const double m = y + 0.08 * e;
            PathBuilder p;
            // Two arcs meeting at the centre, the first bending up and the second down. Each
            // reaches halfway to its control point, so the wave swings 0.04 e either side of `m`.
            p.move(cx - 0.3 * w, m).quad(cx - 0.1 * w, y, cx, m).quad(cx + 0.1 * w, m + 0.08 * e, cx + 0.3 * w, m);
            path_element(out, p, color, sw);
            break;
        }
        case DecorationKind::Dot: circle_element(out, cx, y + 0.06 * e, 0.03 * e, color); break;
        case DecorationKind::DDot:
            // The spacing comes from `e`, not `w`, so the two dots stay together over a wide
            // operand.
            circle_element(out, cx - 0.1 * e, y + 0.06 * e, 0.03 * e, color);
            circle_element(out, cx + 0.1 * e, y + 0.06 * e, 0.03 * e, color);
            break;
        case DecorationKind::Bar:
        case DecorationKind::Overline: line_element(out, cx - hw, y + 0.05 * e, cx + hw, y + 0.05 * e, color, sw); break;
        case DecorationKind::Vec: {
            line_element(out, cx - hw, y + 0.05 * e, cx + hw, y + 0.05 * e, color, sw);
            PathBuilder p;
            // The arrow head opens 0.06 e above and below the shaft, which lies at y + 0.05 e, and
            // its tip is the shaft's right end.
            p.move(cx + hw - 0.1 * e, y - 0.01 * e).line(cx + hw, y + 0.05 * e).line(cx + hw - 0.1 * e, y + 0.11 * e);
            path_element(out, p, color, sw);
            break;
        }
        case DecorationKind::Under:
        case DecorationKind::Underline: line_element(out, cx - hw, y + 1.1 * e, cx + hw, y + 1.1 * e, color, sw); break;
        case DecorationKind::Check:
        case DecorationKind::Acute:
        case DecorationKind::Grave:
        case DecorationKind::Dyad:
        case DecorationKind::Arch:
        case DecorationKind::StrikeThrough:
            line_element(out, cx - w / 4, y + 0.1 * e, cx + w / 4, y + 0.1 * e, color, sw);
            break;
    }
}

// Draws a bracket in the box at (x, y), `wd` wide and `hd` high. The shapes known here are stroked
// paths, so they stretch to any height with the same line width; each returns at once, since
// falling out of the switch would add the text form as well.
void draw_eq_bracket(std::string& out, std::string_view text, double x, double y, double wd, double hd,
                     std::string_view color, double e) {
    const double sw = 0.04 * e;
    const double cx = x + wd / 2;
    // The size is in bytes, so a bracket outside ASCII goes straight to the text form.
    if (text.size() == 1) {
        PathBuilder p;
        switch (text[0]) {
            case '(':
                // The control point is on the box's left edge, and the curve gets halfway to it:
                // with wd = 10 the ends are at cx + 2 and the middle at cx - 1.5.
                p.move(cx + 0.2 * wd, y).quad(x, y + hd / 2, cx + 0.2 * wd, y + hd);
                return path_element(out, p, color, sw);
            case ')':
                p.move(cx - 0.2 * wd, y).quad(x + wd, y + hd / 2, cx - 0.2 * wd, y + hd);
                return path_element(out, p, color, sw);
            case '[':
                p.move(cx + 0.2 * wd, y).line(cx - 0.2 * wd, y).line(cx - 0.2 * wd, y + hd).line(cx + 0.2 * wd, y + hd);
                return path_element(out, p, color, sw);
            case ']':
                p.move(cx - 0.2 * wd, y).line(cx + 0.2 * wd, y).line(cx + 0.2 * wd, y + hd).line(cx - 0.2 * wd, y + hd);
                return path_element(out, p, color, sw);
            case '{':
            case '}': {
                // One shape serves both braces, mirrored about `cx` by the sign. With x = 0 and wd
                // = 10, '{' has its ends at 7, its spine at 4 and its point at 2; '}' has them at
                // 3, 6 and 8.
                const double sign = text[0] == '{' ? 1.0 : -1.0;
                const double xa = cx + sign * 0.2 * wd, xb = cx - sign * 0.1 * wd, xc = cx - sign * 0.3 * wd;
                p.move(xa, y)
                    .quad(xb, y, xb, y + 0.25 * hd)
                    .quad(xb, y + 0.5 * hd, xc, y + 0.5 * hd)
                    .quad(xb, y + 0.5 * hd, xb, y + 0.75 * hd)
                    .quad(xb, y + hd, xa, y + hd);
                return path_element(out, p, color, sw);
            }
            case '|': return line_element(out, cx, y, cx, y + hd, color, sw);
            default: break;
        }
    }
    // Any other text is set as a centred glyph whose font size is the full height, with the
    // baseline 0.7 of the way down.
    text_element(out, cx, y + 0.7 * hd, hd, color, text, {false, false, true});
}

}  // namespace drel::equation
