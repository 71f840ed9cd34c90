/*
 * Turns a parsed equation script into a tree of boxes whose sizes and offsets are in px. The entry
 * for a control works out the font size, parses the script, hands the tree to the dispatcher and
 * then settles the control's own width, height and baseline. The dispatcher and the helpers for
 * each construct call one another down the tree, passing the size `s` (0.7 of it for scripts and
 * limits) and whether bold widths apply. A child is laid out first, then its parent reads its
 * size, sets its x and y relative to the parent's own corner, and takes ownership of it. Box trees
 * are taken apart with an explicit stack, so a deep one is not released by recursion.
 */
#include "renderer/equation/layout.h"

#include <algorithm>
#include <cmath>
#include <span>

#include <unicode/uchar.h>

#include "base/utf.h"
#include "model/control.h"
#include "renderer/equation/parser.h"

namespace drel::equation {

namespace {

using LK = EqLayoutKind;

bool has_children(const EqLayoutBox& n) { return n.a || n.b || n.c || !n.items.empty() || !n.grid.empty(); }

// Moves the children that have children themselves onto the stack and
// releases the rest; nothing released here recurses.
void take_children(EqLayoutBox& n, std::vector<EqLayoutBox>& stack) {
    for (EqBoxChild* slot : {&n.a, &n.b, &n.c})
        if (*slot) {
            // Moving the box out leaves its pointers null and its vectors empty, so the reset
            // below destroys a shell without children.
            if (has_children(**slot)) stack.push_back(std::move(**slot));
            slot->reset();
        }
    for (EqLayoutBox& i : n.items)
        if (has_children(i)) stack.push_back(std::move(i));
    n.items.clear();
    for (auto& row : n.grid)
        for (EqLayoutBox& i : row)
            if (has_children(i)) stack.push_back(std::move(i));
    n.grid.clear();
}

// Tells the destructor whether the explicit stack is needed. With a single level of children the
// members' own destructors go just one call deeper, which spares shallow boxes the allocation.
bool has_grandchildren(const EqLayoutBox& n) {
    for (const EqBoxChild* slot : {&n.a, &n.b, &n.c})
        if (*slot && has_children(**slot)) return true;
    for (const EqLayoutBox& i : n.items)
        if (has_children(i)) return true;
    for (const auto& row : n.grid)
        for (const EqLayoutBox& i : row)
            if (has_children(i)) return true;
    return false;
}

EqBoxChild boxed(EqLayoutBox b) { return std::make_unique<EqLayoutBox>(std::move(b)); }

// A box without children: one line of height `s` with its baseline at 0.8 s. At s = 20 the ascent
// is 16, which leaves 4 below the baseline.
EqLayoutBox leaf(LK kind, std::string text, double width, double s) {
    EqLayoutBox b(kind);
    b.text = std::move(text);
    b.width = width;
    b.height = s;
    b.ascent = 0.8 * s;
    return b;
}

// Width of a character as a fraction of the font size. Everything outside ASCII counts as a full
// square, so "a" at size 20 is 11 wide and "×" is 20.
double regular_factor(char32_t c) {
    if (c == 'M' || c == 'W') return 0.65;
    if (c >= 'A' && c <= 'Z') return 0.65;
    if (c >= 'a' && c <= 'z') return 0.55;
    if (c >= '0' && c <= '9') return 0.55;
    if (c < 0x80) return 0.5;
    return 1.0;
}

// Bold counterpart of regular_factor. The tests for M, W, m and w must stay ahead of the letter
// ranges, which would otherwise catch them. Unlike in the regular table, white space has its own,
// narrower factor.
double bold_factor(char32_t c) {
    if (c == 'M' || c == 'W' || c == 'm') return 1.05;
    if (c == 'w') return 0.95;
    if (c >= 'A' && c <= 'Z') return 0.9;
    if (c >= 'a' && c <= 'z') return 0.7;
    if (c >= '0' && c <= '9') return 0.7;
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') return 0.33;
    if (c < 0x80) return 0.65;
    return 1.05;
}

bool has_alphabetic(std::string_view text) {
    // The loop has no increment of its own: decode_utf8 moves `i` past each character. ICU is
    // asked only about characters outside ASCII.
    for (size_t i = 0; i < text.size();) {
        const char32_t c = base::decode_utf8(text, i);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
        if (c >= 0x80 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    }
    return false;
}

// Space on one side of a symbol as a fraction of the size; the caller adds it twice. A regular "="
// thus takes 0.5 + 2 * 0.25 = 1.0 of the size.
double side_bearing(std::string_view t) {
    if (t == "+" || t == "-" || t == "<" || t == ">" || t == "×" || t == "÷") return 0.18;
    if (t == "=") return 0.25;
    return 0.05;
}

EqLayoutBox math_symbol_box(std::string text, double s, bool bold) {
    if (is_integral_sign(text)) {
        // Integral signs are set half as large again. At s = 20 the box is 30 high with its
        // baseline at 21, against 20 and 16 for other symbols.
        const double big = 1.5 * s;
        EqLayoutBox b = leaf(LK::MathSymbol, std::move(text), 0.0, s);
        b.width = estimate_eq_text_width(bold, b.text, big, false);
        b.height = big;
        b.ascent = 0.7 * big;
        return b;
    }
    // Measured before the return because `text` is moved into the box there.
    const double w = estimate_eq_text_width(bold, text, s, false);
    return leaf(LK::MathSymbol, std::move(text), w, s);
}

// Sets items side by side on a common baseline. The largest ascent and the largest descent are
// gathered separately, since they may come from different children. At s = 20, a letter (16 above
// the baseline, 4 below) beside a fraction of two letters (29.4 above, 17.4 below) gives a row
// 46.8 high, with the letter moved down by 13.4.
EqLayoutBox layout_row_items(std::span<const EqNode> items, double s, bool bold) {
    EqLayoutBox row(LK::Row);
    double asc = 0.0, desc = 0.0;
    for (const EqNode& child : items) {
        EqLayoutBox b = layout_eq_node(child, s, bold);
        // Written as a negation so that a NaN width is dropped along with zero and negative ones.
        if (!(b.width > 0.0) && b.kind != LK::Newline) continue;
        asc = std::max(asc, b.ascent);
        desc = std::max(desc, b.height - b.ascent);
        row.items.push_back(std::move(b));
    }
    // A row with nothing visible keeps the height and baseline of a text line at zero width, so an
    // empty fraction part or matrix cell still holds its line open.
    if (row.items.empty()) {
        row.height = s;
        row.ascent = 0.8 * s;
        return row;
    }
    double x = 0.0;
    for (EqLayoutBox& b : row.items) {
        b.x = x;
        b.y = asc - b.ascent;
        x += b.width;
    }
    row.width = x;
    row.height = asc + desc;
    row.ascent = asc;
    return row;
}

// Rows stacked top to bottom with 0.3 s between them; a stack without rows is
// 0 high.
double stack_rows(std::vector<EqLayoutBox>& rows, double s) {
    // Sets only y; x is left to the caller. A gap is added after each row, the last included, so
    // the return takes one back: two rows of 10 at s = 10 give 10 + 3 + 10 = 23.
    double y = 0.0;
    for (EqLayoutBox& r : rows) {
        r.y = y;
        y += r.height + 0.3 * s;
    }
    return std::max(y - 0.3 * s, 0.0);
}

// A row holding line breaks ("#" outside piles and matrices): its lines
// stacked as a left-aligned pile.
EqLayoutBox layout_lines(const EqNode& row, double s, bool bold) {
    std::vector<std::span<const EqNode>> lines;
    std::span<const EqNode> all(row.items);
    size_t start = 0;
    // Runs one step past the end so that the last line is closed too; the size test comes first,
    // which keeps all[i] in range. Empty lines at the end are then removed, while those at the
    // start or in the middle stay and take up a line's height.
    for (size_t i = 0; i <= all.size(); ++i) {
        if (i == all.size() || all[i].kind == EqKind::Newline) {
            lines.push_back(all.subspan(start, i - start));
            start = i + 1;
        }
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty()) {
        EqLayoutBox b(LK::Row);
        return b;
    }
    // A script such as "a#" is one line after the trimming and keeps its normal baseline; with
    // several lines the baseline is the middle of the stack.
    if (lines.size() == 1) return layout_row_items(lines.front(), s, bold);
    EqLayoutBox pile(LK::Row);
    double w = 0.0;
    for (auto line : lines) {
        // Calls the row helper directly, as the line breaks are already taken out. The x of each
        // line stays 0, which is the left alignment.
        pile.items.push_back(layout_row_items(line, s, bold));
        w = std::max(w, pile.items.back().width);
    }
    const double h = stack_rows(pile.items, s);
    pile.width = w;
    pile.height = h;
    pile.ascent = h / 2;
    return pile;
}

// Places scripts to the right of a base. The base may be missing, but the script nodes that the
// kind names are dereferenced unchecked: `c` for a superscript, `b` for a subscript, both for
// SubSup.
EqLayoutBox layout_scripts(const EqNode& n, double s, bool bold) {
    EqLayoutBox B;
    if (n.a && !n.a->is_empty()) {
        B = layout_eq_node(*n.a, s, bold);
    } else {
        // An empty base (a script after ")" or an operator) stands like a
        // text of this size, so the script is still raised or lowered.
        B.kind = LK::Empty;
        B.height = s;
        B.ascent = 0.8 * s;
    }
    const double ss = 0.7 * s;
    if (n.kind == EqKind::Superscript) {
        EqLayoutBox P = layout_eq_node(*n.c, ss, bold);
        // `d` is how far the base's ascent exceeds 0.7 of the script's height. At s = 20 with a
        // plain base and script it is 16 - 0.7 * 14 = 6.2, so H = 20.2 and the base moves down
        // 0.2. A script 40 high gives d = -12: the base moves down 12 and the baseline lies at 28,
        // which is 0.7 of the script.
        const double d = B.ascent - 0.7 * P.height;
        double H, by;
        if (d >= 0) {
            H = std::max(P.height + d, B.height);
            by = std::max(H - B.height, 0.0);
        } else {
            by = -d;
            H = std::max(P.height, B.height - d);
        }
        EqLayoutBox out(LK::Superscript);
        P.x = B.width;
        P.y = 0;
        B.x = 0;
        B.y = by;
        out.width = B.width + P.width;
        out.height = H;
        out.ascent = by + B.ascent;
        out.a = boxed(std::move(B));
        out.c = boxed(std::move(P));
        return out;
    }
    if (n.kind == EqKind::Subscript) {
        EqLayoutBox S = layout_eq_node(*n.b, ss, bold);
        EqLayoutBox out(LK::Subscript);
        S.x = B.width;
        // The subscript hangs from 0.4 of the base's ascent and only adds height below, so the
        // baseline stays the base's. At s = 20 a plain pair is 6.4 + 14 = 20.4 high.
        S.y = 0.4 * B.ascent;
        out.width = B.width + S.width;
        out.height = std::max(B.height, 0.4 * B.ascent + S.height);
        out.ascent = B.ascent;
        out.a = boxed(std::move(B));
        out.b = boxed(std::move(S));
        return out;
    }
    EqLayoutBox S = layout_eq_node(*n.b, ss, bold);
    EqLayoutBox P = layout_eq_node(*n.c, ss, bold);
    const double d = B.ascent - 0.7 * P.height;
    const double e = std::max(-d, 0.0);
    const double by = d > 0 ? 0.0 : std::max(e, std::max(P.height + d - B.ascent, 0.0));
    P.x = B.width;
    P.y = 0;
    S.x = B.width;
    // Shifted by the same `by` as the base, so a tall superscript pushes both down together and
    // the subscript keeps its place against the base.
    S.y = 0.4 * B.ascent + by;
    B.x = 0;
    B.y = by;
    const double q = d < 0 ? P.height + d : P.height;
    EqLayoutBox out(LK::SubSup);
    out.height = std::max({by + B.height, S.y + S.height, q + B.height, 0.4 * B.ascent + e + S.height, B.height + e});
    out.width = B.width + std::max(P.width, S.width);
    out.ascent = by + B.ascent;
    out.a = boxed(std::move(B));
    out.b = boxed(std::move(S));
    out.c = boxed(std::move(P));
    return out;
}

EqLayoutBox layout_sqrt(const EqNode& n, double s, bool bold) {
    EqLayoutBox R = layout_eq_node(*n.a, s, bold);
    EqLayoutBox out(LK::Sqrt);
    double iw = 0.0;
    if (n.b) {
        EqLayoutBox I = layout_eq_node(*n.b, 0.7 * s, bold);
        iw = I.width;
        out.b = boxed(std::move(I));
    }
    // The space left of the radicand grows with a wide index. At s = 20 an index "3" is 0.55 * 14
    // = 7.7 wide, more than the minimum of 6, so the body starts at 7.7 + 7 = 14.7.
    const double g = std::max(0.3 * s, iw);
    out.width = g + 0.3 * s + R.width + 0.1 * s;
    out.height = R.height + 0.2 * s;
    out.ascent = R.ascent + 0.1 * s;
    R.x = g + 0.35 * s;
    R.y = 0.1 * s;
    out.a = boxed(std::move(R));
    return out;
}

EqLayoutBox layout_limit(const EqNode& n, double s, bool bold) {
    EqLayoutBox out(LK::Limit);
    out.flag = n.flag;
    // The word is measured with regular widths even in a bold context; only the subscript follows
    // `bold`.
    const double T = estimate_eq_text_width(false, n.flag ? "Lim" : "lim", s, false);
    out.ascent = 0.8 * s;
    if (!n.b) {
        out.width = T;
        out.height = s;
        return out;
    }
    EqLayoutBox S = layout_eq_node(*n.b, 0.7 * s, bold);
    const double W = std::max(T, S.width);
    // Centres the subscript under the word when it is the narrower of the two; when it is wider,
    // it sets the width of the box.
    S.x = (W - S.width) / 2;
    S.y = s;
    out.width = W;
    out.height = s + 0.05 * s + S.height;
    out.b = boxed(std::move(S));
    return out;
}

EqLayoutBox layout_matrix(const EqNode& n, double s, bool bold) {
    // Past this point there is at least one row, so the last row gap can be taken off below
    // without the height going negative.
    if (n.grid.empty()) return leaf(LK::Empty, {}, 0.0, s);
    EqLayoutBox out(LK::Matrix);
    out.style = n.style;
    // Rows may differ in length. The longest one sets the number of columns, and shorter rows
    // simply have no cells at the end.
    size_t cols = 0;
    for (const auto& row : n.grid) cols = std::max(cols, row.size());
    std::vector<double> cw(cols, 0.0);
    std::vector<double> rh;
    for (const auto& row : n.grid) {
        std::vector<EqLayoutBox> cells;
        // A row is never lower than one text line, even if its cells are empty.
        double h = s;
        for (size_t j = 0; j < row.size(); ++j) {
            cells.push_back(layout_eq_node(row[j], s, bold));
            cw[j] = std::max(cw[j], cells.back().width);
            h = std::max(h, cells.back().height);
        }
        rh.push_back(h);
        out.grid.push_back(std::move(cells));
    }
    const double b = static_cast<MatrixStyle>(n.style) != MatrixStyle::Plain ? 0.3 * s : 0.0;
    double y = 0.0;
    for (size_t i = 0; i < out.grid.size(); ++i) {
        double x = 0.0;
        for (size_t j = 0; j < out.grid[i].size(); ++j) {
            EqLayoutBox& c = out.grid[i][j];
            // Centres the cell in its column and row, after a margin of 0.2 s and the bracket's
            // room. In a bracketed matrix at s = 10 with two columns 5.5 wide, the second cell
            // starts at 13.5 + 2 + 3 = 18.5 and the box is 11 + 8 + 6 + 4 = 29 wide.
            c.x = x + (cw[j] - c.width) / 2 + 0.2 * s + b;
            c.y = y + (rh[i] - c.height) / 2;
            x += cw[j];
            if (j + 1 < cols) x += 0.8 * s;
        }
        y += rh[i] + 0.3 * s;
    }
    const double H = y - 0.3 * s;
    double sum = 0.0;
    for (double w : cw) sum += w;
    // The test on `cols` matters when every row is empty: `cols - 1` is unsigned and would wrap to
    // a huge number.
    out.width = sum + 0.8 * s * static_cast<double>(cols > 0 ? cols - 1 : 0) + 2 * b + 0.4 * s;
    out.height = H;
    out.ascent = H / 2;
    return out;
}

// Serves both piles and cases, which share the stacking and differ in how the rows are set
// sideways and wrapped.
EqLayoutBox layout_pile(const EqNode& n, double s, bool bold) {
    std::vector<EqLayoutBox> rows;
    double W = 0.0;
    for (const EqNode& r : n.items) {
        rows.push_back(layout_eq_node(r, s, bold));
        W = std::max(W, rows.back().width);
    }
    const double H = stack_rows(rows, s);
    if (n.kind == EqKind::Pile) {
        for (EqLayoutBox& r : rows) {
            switch (static_cast<PileAlign>(n.style)) {
                case PileAlign::Left: r.x = 0; break;
                case PileAlign::Center: r.x = (W - r.width) / 2; break;
                case PileAlign::Right: r.x = W - r.width; break;
            }
        }
        EqLayoutBox out(LK::Row);
        out.items = std::move(rows);
        out.width = W;
        out.height = H;
        out.ascent = H / 2;
        return out;
    }
    // Cases are left-aligned and come out as a Paren box with "{" on the left and nothing on the
    // right. The 0.3 s inset is part of each row's x, so the body itself stays at x = 0, unlike in
    // layout_paren.
    for (EqLayoutBox& r : rows) r.x = 0.3 * s;
    EqLayoutBox body(LK::Row);
    body.items = std::move(rows);
    body.width = 0.6 * s + W;
    body.height = H;
    body.ascent = H / 2;
    EqLayoutBox out(LK::Paren);
    out.text = "{";
    out.width = 0.9 * s + W;
    out.height = H;
    out.ascent = H / 2;
    out.a = boxed(std::move(body));
    return out;
}

EqLayoutBox layout_eqalign(const EqNode& n, double s, bool bold) {
    EqLayoutBox out(LK::EqAlign);
    double lmax = 0.0;
    for (const auto& row : n.grid) {
        std::vector<EqLayoutBox> pair;
        // Both cells are read unchecked, so each row of the grid must hold exactly two nodes.
        pair.push_back(layout_eq_node(row[0], s, bold));
        pair.push_back(layout_eq_node(row[1], s, bold));
        lmax = std::max(lmax, pair[0].width);
        out.grid.push_back(std::move(pair));
    }
    // Needs the widest left side, hence the separate second pass. With left sides 5.5 and 11 wide
    // at s = 10, they start at 5.5 and 0, both end at 11, and both right sides start at 12.5.
    const double xr = lmax + 0.15 * s;
    double y = 0.0, w = 0.0;
    for (auto& pair : out.grid) {
        EqLayoutBox& L = pair[0];
        EqLayoutBox& R = pair[1];
        const double h = std::max(L.height, R.height);
        // The two sides of a row share a baseline: the one with the smaller ascent is moved down
        // by the difference.
        const double a = std::max(L.ascent, R.ascent);
        L.x = lmax - L.width;
        L.y = y + a - L.ascent;
        R.x = xr;
        R.y = y + a - R.ascent;
        w = std::max(w, xr + R.width);
        y += h + 0.3 * s;
    }
    out.width = w;
    out.height = std::max(y - 0.3 * s, 0.0);
    out.ascent = out.height / 2;
    return out;
}

// The slots change between node and box: the node keeps the upper text in `a` and the lower in
// `b`, while the box has the arrow in `a`, the upper text in `b` and the lower in `c`.
EqLayoutBox layout_rel(const EqNode& n, double s, bool bold) {
    EqLayoutBox arrow = math_symbol_box(n.text, s, bold);
    EqLayoutBox over = layout_eq_node(*n.a, 0.7 * s, bold);
    EqLayoutBox out(LK::Rel);
    double W = std::max(arrow.width, over.width);
    EqLayoutBox under;
    if (n.b) {
        under = layout_eq_node(*n.b, 0.7 * s, bold);
        W = std::max(W, under.width);
    }
    // The arrow is stretched to the widest part, so it needs no centring, while the texts do.
    arrow.width = W;
    over.x = (W - over.width) / 2;
    over.y = 0;
    arrow.x = 0;
    arrow.y = over.height + 0.1 * s;
    out.height = over.height + 0.1 * s + arrow.height;
    // The baseline runs through the middle of the arrow. At s = 10, with an upper text 7 high, the
    // arrow starts at 8 and the baseline is at 13.
    out.ascent = over.height + 0.1 * s + arrow.height / 2;
    if (n.b) {
        under.x = (W - under.width) / 2;
        under.y = over.height + 0.1 * s + arrow.height + 0.1 * s;
        out.height += 0.1 * s + under.height;
        out.c = boxed(std::move(under));
    }
    out.width = W;
    out.a = boxed(std::move(arrow));
    out.b = boxed(std::move(over));
    return out;
}

EqLayoutBox layout_paren(const EqNode& n, double s, bool bold) {
    EqLayoutBox body = layout_eq_node(*n.a, s, bold);
    // A delimiter that is absent takes no width, so one-sided brackets are narrower. "(a)" at s =
    // 10 is 3 + 0.8 + 5.5 + 3 = 12.3 wide. The height is just the body's.
    const double l = n.text.empty() ? 0.0 : 0.3 * s;
    const double r = n.text2.empty() ? 0.0 : 0.3 * s;
    EqLayoutBox out(LK::Paren);
    out.text = n.text;
    out.text2 = n.text2;
    body.x = l + 0.08 * s;
    body.y = 0;
    out.width = l + 0.08 * s + body.width + r;
    out.height = body.height;
    out.ascent = body.ascent;
    out.a = boxed(std::move(body));
    return out;
}

}  // namespace

// Each pass moves one box off the stack and passes its nested children back to it, so `n` is
// childless when it goes out of scope and its own destructor returns at the first test.
EqLayoutBox::~EqLayoutBox() {
    if (!has_children(*this) || !has_grandchildren(*this)) return;
    std::vector<EqLayoutBox> stack;
    take_children(*this, stack);
    while (!stack.empty()) {
        EqLayoutBox n = std::move(stack.back());
        stack.pop_back();
        take_children(n, stack);
    }
}

EqLayoutBox& EqLayoutBox::operator=(EqLayoutBox&& o) noexcept {
    if (this == &o) return *this;
    // Moves the former content aside, to be released on return by the destructor's stack. This
    // also keeps `o` alive while its fields are read if it is a descendant of this box, as when a
    // box is replaced by its own child.
    EqLayoutBox old(std::move(*this));
    kind = o.kind;
    style = o.style;
    flag = o.flag;
    r = o.r;
    g = o.g;
    bl = o.bl;
    x = o.x;
    y = o.y;
    width = o.width;
    height = o.height;
    ascent = o.ascent;
    text = std::move(o.text);
    text2 = std::move(o.text2);
    a = std::move(o.a);
    b = std::move(o.b);
    c = std::move(o.c);
    items = std::move(o.items);
    grid = std::move(o.grid);
    return *this;
}

// Adds up the per-character factors times the size; `widen` adds 5 percent. "ab" at s = 10 is 11
// wide, or 11.55 widened; in bold it is 14. An empty text is 0 wide.
double estimate_eq_text_width(bool bold, std::string_view text, double s, bool widen) {
    double w = 0.0;
    if (bold) {
        double sum = 0.0;
        for (size_t i = 0; i < text.size();) sum += bold_factor(base::decode_utf8(text, i));
        w = sum * s;
    } else {
        for (size_t i = 0; i < text.size();) w += regular_factor(base::decode_utf8(text, i)) * s;
    }
    return widen ? w * 1.05 : w;
}

bool is_integral_sign(std::string_view text) {
    if (text.empty()) return false;
    size_t i = 0;
    const char32_t c = base::decode_utf8(text, i);
    // The text must be exactly one character from U+222B to U+2230; the test on `i` turns down
    // anything that follows it.
    return i == text.size() && c >= 0x222B && c <= 0x2230;
}

EqLayoutBox layout_eq_fraction(const EqNode& numer, const EqNode& denom, double s, bool bold) {
    EqLayoutBox N = layout_eq_node(numer, s, bold);
    EqLayoutBox D = layout_eq_node(denom, s, bold);
    const double W = std::max(N.width, D.width) + 0.3 * s;
    N.x = (W - N.width) / 2;
    N.y = 0.15 * s;
    D.x = (W - D.width) / 2;
    // Leaves 0.04 s between the padded numerator and the denominator as the band for the bar; the
    // total of 0.34 s is that band plus 0.15 s above and below.
    D.y = N.height + 0.15 * s + 0.04 * s;
    EqLayoutBox out(LK::Fraction);
    out.width = W;
    out.height = N.height + D.height + 0.34 * s;
    // The baseline lies 0.3 s below the middle of the bar's band. For two plain letters at s = 20
    // that is 20 + 3 + 0.4 + 6 = 29.4. The limit takes effect when the denominator has almost no
    // height, such as an Empty box.
    out.ascent = std::min(out.height, N.height + 0.15 * s + 0.02 * s + 0.3 * s);
    out.a = boxed(std::move(N));
    out.b = boxed(std::move(D));
    return out;
}

EqLayoutBox layout_eq_big_op(std::string_view symbol, const EqNode* sub, const EqNode* sup, double s, bool bold) {
    const double O = estimate_eq_text_width(false, symbol, 1.5 * s, false);
    EqLayoutBox out(LK::BigOp);
    out.text = std::string(symbol);
    // A null `sub` or `sup` means there is no such limit. Its box then stays at zero size and is
    // never attached to the result.
    EqLayoutBox L, U;
    if (sub) L = layout_eq_node(*sub, 0.7 * s, bold);
    if (sup) U = layout_eq_node(*sup, 0.7 * s, bold);
    // Integral signs carry their limits to the right of the sign, one high and one low; other
    // operators have them centred above and below.
    if (is_integral_sign(symbol)) {
        U.x = O;
        U.y = 0.15 * s;
        L.x = O;
        L.y = 0.825 * s;
        out.width = std::max({O, sup ? O + U.width : O, sub ? O + L.width : O});
        out.height = std::max(1.5 * s, sub ? 0.825 * s + L.height : 0.0);
        out.ascent = 0.9 * s;
    } else {
        // Everything below the upper limit moves down by `t`, the baseline included. At s = 20
        // with plain limits, t = 15, the baseline is at 33, the lower limit starts at 45 and the
        // box is 60 high.
        const double t = sup ? U.height + 0.05 * s : 0.0;
        const double W = std::max({O, sup ? U.width : 0.0, sub ? L.width : 0.0});
        U.x = (W - U.width) / 2;
        U.y = 0;
        L.x = (W - L.width) / 2;
        L.y = t + 1.5 * s;
        out.width = W;
        out.height = t + 1.5 * s + (sub ? 0.05 * s + L.height : 0.0);
        out.ascent = 0.9 * s + t;
    }
    if (sub) out.b = boxed(std::move(L));
    if (sup) out.c = boxed(std::move(U));
    return out;
}

// Recurses with the depth of the tree, so it relies on the parser's nesting limit. Apart from the
// optional slots listed in ast.h and a script's base, the child pointers a kind uses must be set,
// as they are dereferenced without a test.
EqLayoutBox layout_eq_node(const EqNode& n, double s, bool bold) {
    switch (n.kind) {
        case EqKind::Row: {
            // Only direct children count: a line break in a nested row splits that row, not this
            // one.
            for (const EqNode& i : n.items)
                if (i.kind == EqKind::Newline) return layout_lines(n, s, bold);
            return layout_row_items(n.items, s, bold);
        }
        case EqKind::Text: return leaf(LK::Text, n.text, estimate_eq_text_width(bold, n.text, s, true), s);
        case EqKind::Number: return leaf(LK::Number, n.text, estimate_eq_text_width(bold, n.text, s, false), s);
        case EqKind::Function:
            return leaf(LK::Function, n.text, estimate_eq_text_width(bold, n.text, s, false) + 0.1 * s, s);
        case EqKind::Symbol:
            return leaf(LK::Symbol, n.text,
                        estimate_eq_text_width(bold, n.text, s, false) + 2 * side_bearing(n.text) * s, s);
        case EqKind::MathSymbol: return math_symbol_box(n.text, s, bold);
        case EqKind::Quoted:
            // Quoted text becomes a Text box, 5 percent wider, if it has a letter in any alphabet;
            // otherwise, as with "12", it becomes a Number box.
            if (has_alphabetic(n.text))
                return leaf(LK::Text, n.text, estimate_eq_text_width(bold, n.text, s, true), s);
            return leaf(LK::Number, n.text, estimate_eq_text_width(bold, n.text, s, false), s);
        case EqKind::Fraction:
        case EqKind::Atop: return layout_eq_fraction(*n.a, *n.b, s, bold);
        case EqKind::Sqrt: return layout_sqrt(n, s, bold);
        case EqKind::Superscript:
        case EqKind::Subscript:
        case EqKind::SubSup: return layout_scripts(n, s, bold);
        case EqKind::BigOp: return layout_eq_big_op(n.text, n.b.get(), n.c.get(), s, bold);
        case EqKind::Limit: return layout_limit(n, s, bold);
        case EqKind::Matrix: return layout_matrix(n, s, bold);
        case EqKind::Cases:
        case EqKind::Pile: return layout_pile(n, s, bold);
        case EqKind::EqAlign: return layout_eqalign(n, s, bold);
        case EqKind::Rel: return layout_rel(n, s, bold);
        case EqKind::Paren: return layout_paren(n, s, bold);
        case EqKind::Decoration: {
            EqLayoutBox body = layout_eq_node(*n.a, s, bold);
            EqLayoutBox out(LK::Decoration);
            out.style = n.style;
            body.x = 0;
            body.y = 0.25 * s;
            out.width = body.width;
            out.height = body.height + 0.25 * s;
            // The ascent grows by the same 0.25 s as the body's offset, so the decorated body
            // stays on the line's baseline.
            out.ascent = body.ascent + 0.25 * s;
            out.a = boxed(std::move(body));
            return out;
        }
        case EqKind::FontStyle: {
            const auto style = static_cast<FontStyleKind>(n.style);
            // Roman switches bold widths off, Bold switches them on, and Italic keeps what the
            // surrounding text has.
            const bool b = style == FontStyleKind::Roman ? false : style == FontStyleKind::Bold ? true : bold;
            EqLayoutBox body = layout_eq_node(*n.a, s, b);
            EqLayoutBox out(LK::FontStyle);
            out.style = n.style;
            out.width = body.width;
            out.height = body.height;
            out.ascent = body.ascent;
            out.a = boxed(std::move(body));
            return out;
        }
        case EqKind::Color: {
            EqLayoutBox body = layout_eq_node(*n.a, s, bold);
            EqLayoutBox out(LK::Color);
            out.r = n.r;
            out.g = n.g;
            out.bl = n.bl;
            out.width = body.width;
            out.height = body.height;
            out.ascent = body.ascent;
            out.a = boxed(std::move(body));
            return out;
        }
        case EqKind::Space: {
            const auto kind = static_cast<SpaceKind>(n.style);
            const double w = kind == SpaceKind::Normal ? 0.33 * s : kind == SpaceKind::Thin ? 0.17 * s : 1.0 * s;
            EqLayoutBox out = leaf(LK::Space, {}, w, s);
            return out;
        }
        // Boxes of zero size; layout_row_items drops an Empty one.
        case EqKind::Newline: return EqLayoutBox(LK::Newline);
        case EqKind::Empty: return EqLayoutBox(LK::Empty);
    }
    return EqLayoutBox(LK::Empty);
}

double equation_font_px(const model::Equation& eq, double dpi) {
    // Sizes are in hundredths of a point, 7200 to the inch: 1000 at 96 dpi is 13.33 px.
    const int32_t stored = static_cast<int32_t>(eq.font_size);
    // A size of 0 or below would make every box vanish (or turn it inside
    // out): such a control is set at 10 pt.
    return (stored > 0 ? stored : 1000) * dpi / 7200.0;
}

EquationBox layout_equation_control(const model::Equation& eq, double dpi) {
    EquationBox out;
    const double s = equation_font_px(eq, dpi);
    out.font_size = s;
    {
        // The tree can be freed at the end of this block because the boxes hold their own copies
        // of the texts.
        const EqNode tree = parse_eq_script_tree(eq.script);
        out.root = layout_eq_node(tree, s, false);
    }
    const auto finite_or_zero = [](double v) { return std::isfinite(v) && v > 0.0 ? v : 0.0; };
    const int32_t stored_h = static_cast<int32_t>(eq.common.height);
    const int32_t stored_w = static_cast<int32_t>(eq.common.width);
    // Only a stored 0 falls back to the laid-out size; a negative one ends up as 0. A stored 2400
    // at 96 dpi is 32 px. The root box is not rescaled to match.
    const double H = finite_or_zero(stored_h != 0 ? stored_h * dpi / 7200.0 : out.root.height);
    const int32_t b = eq.baseline;
    double base;
    // From 1 to 100 the value is a percentage of the height, so 85 of 32 px is 27.2; above that it
    // is a length in hundredths of a point. Zero or less takes the laid-out ascent, scaled by how
    // far the control's height differs from the root's; the 0.001 prevents a division by zero.
    if (b >= 1 && b <= 100) base = b * H / 100.0;
    else if (b > 100) base = b * dpi / 7200.0;
    else base = out.root.ascent * H / std::max(out.root.height, 0.001);
    // Has to come before the clamp, which would let a NaN through.
    if (!std::isfinite(base)) base = 0.0;
    out.height = H;
    out.baseline = std::clamp(base, 0.0, H);
    out.width = finite_or_zero(stored_w != 0 ? stored_w * dpi / 7200.0 : out.root.width);
    return out;
}

}  // namespace drel::equation
