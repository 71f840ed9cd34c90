#pragma once
// The syntax tree of an equation script.
//
// One plain node type carries every variant: `kind` says which, and the
// variant uses the fields listed beside it. Children are owned; a tree is
// released without recursion, so a deep tree cannot exhaust the stack.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace drel::equation {

enum class EqKind : uint8_t {
    Row,          // items
    Text,         // text
    Number,       // text
    Symbol,       // text
    MathSymbol,   // text
    Function,     // text
    Fraction,     // a = numer, b = denom
    Atop,         // a = top, b = bottom
    Sqrt,         // a = body, b = index (optional)
    Superscript,  // a = base, c = sup
    Subscript,    // a = base, b = sub
    SubSup,       // a = base, b = sub, c = sup
    BigOp,        // text = symbol, b = sub (optional), c = sup (optional)
    Limit,        // flag = is_upper, b = sub (optional)
    Matrix,       // grid = rows of cells, style
    Cases,        // items = rows
    Pile,         // items = rows, style = PileAlign
    EqAlign,      // grid = rows, each exactly two nodes (left, right)
    Rel,          // text = arrow, a = over, b = under (optional)
    Paren,        // text = left, text2 = right, a = body
    Decoration,   // style = DecorationKind, a = body
    FontStyle,    // style = FontStyleKind, a = body
    Color,        // r, g, bl, a = body
    Space,        // style = SpaceKind
    Newline,
    Quoted,       // text
    Empty,
};

enum class DecorationKind : uint8_t {
    Hat, Check, Tilde, Acute, Grave, Dot, DDot, Bar, Vec, Dyad, Under, Arch, Underline, Overline, StrikeThrough
};
enum class FontStyleKind : uint8_t { Roman, Italic, Bold };
enum class MatrixStyle : uint8_t { Plain, Paren, Bracket, Vert };
enum class PileAlign : uint8_t { Center, Left, Right };
enum class SpaceKind : uint8_t { Normal, Thin, Tab };

struct EqNode;
using EqChild = std::unique_ptr<EqNode>;

struct EqNode {
    EqKind kind = EqKind::Empty;
    uint8_t style = 0;  // DecorationKind, FontStyleKind, MatrixStyle, PileAlign or SpaceKind
    bool flag = false;  // Limit: is_upper
    uint8_t r = 0, g = 0, bl = 0;
    // Nesting levels (brace groups, command words, infix operators) inside
    // this node; the parser refuses trees past its limit.
    uint16_t levels = 0;
    std::string text;
    std::string text2;
    EqChild a, b, c;
    std::vector<EqNode> items;
    std::vector<std::vector<EqNode>> grid;

    EqNode() = default;
    explicit EqNode(EqKind k) : kind(k) {}
    EqNode(EqKind k, std::string t) : kind(k), text(std::move(t)) {}
    EqNode(EqNode&&) noexcept = default;
    EqNode& operator=(EqNode&& other) noexcept;
    EqNode(const EqNode&) = delete;
    EqNode& operator=(const EqNode&) = delete;
    // Leaves and moved-from nodes (most of those destroyed) are released
    // by the members' own destructors; a deeper tree goes through release().
    ~EqNode() {
        if (a || b || c || !items.empty() || !grid.empty()) release();
    }

    bool is_empty() const { return kind == EqKind::Empty; }

private:
    void release() noexcept;
};

inline EqChild eq_child(EqNode n) { return std::make_unique<EqNode>(std::move(n)); }

// Row finisher: children simplified, `Empty` children dropped; no child left
// gives `Empty`, one child gives that child itself.
EqNode simplify_row(EqNode node);
// The same, on the node where it stands.
void simplify_row_in_place(EqNode& node);

// Variant and enumeration names as the JSON form writes them.
const char* eq_kind_name(EqKind k);
const char* decoration_kind_name(DecorationKind k);
const char* font_style_kind_name(FontStyleKind k);
const char* matrix_style_name(MatrixStyle s);
const char* pile_align_name(PileAlign a);
const char* space_kind_name(SpaceKind s);

// The greatest depth of a tree (a leaf is 1), counted without recursion.
size_t eq_tree_depth(const EqNode& node);

}  // namespace drel::equation
