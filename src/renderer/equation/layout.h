#pragma once
// Equation layout: a syntax tree in, a tree of positioned boxes out, measured
// in px for a font size without any font data (fixed per-character widths,
// fixed fractions of the size for heights and baselines).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/equation/ast.h"

namespace drel::model {
struct Equation;
}

namespace drel::equation {

enum class EqLayoutKind : uint8_t {
    Row,          // items
    Text,         // text
    Number,       // text
    Symbol,       // text
    MathSymbol,   // text
    Function,     // text
    Fraction,     // a = numerator, b = denominator
    Sqrt,         // a = body, b = index (optional)
    Superscript,  // a = base, c = script
    Subscript,    // a = base, b = script
    SubSup,       // a = base, b = subscript, c = superscript
    BigOp,        // text = symbol, b = lower (optional), c = upper (optional)
    Limit,        // b = subscript (optional), flag = is_upper
    Matrix,       // grid = rows of cells, style = MatrixStyle
    Rel,          // a = arrow, b = over, c = under (optional)
    EqAlign,      // grid = rows, each (left, right)
    Paren,        // text = left, text2 = right, a = body
    Decoration,   // a = body, style = DecorationKind
    FontStyle,    // a = body, style = FontStyleKind
    Space,        // width
    Newline,
    Empty,
    Color,        // a = body, r, g, bl: the body drawn in this colour
};

struct EqLayoutBox;
using EqBoxChild = std::unique_ptr<EqLayoutBox>;

struct EqLayoutBox {
    EqLayoutKind kind = EqLayoutKind::Empty;
    uint8_t style = 0;
    bool flag = false;
    uint8_t r = 0, g = 0, bl = 0;
    double x = 0.0;  // top-left corner relative to the parent's
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double ascent = 0.0;  // top down to the baseline
    std::string text;
    std::string text2;
    EqBoxChild a, b, c;
    std::vector<EqLayoutBox> items;
    std::vector<std::vector<EqLayoutBox>> grid;

    EqLayoutBox() = default;
    explicit EqLayoutBox(EqLayoutKind k) : kind(k) {}
    EqLayoutBox(EqLayoutBox&&) noexcept = default;
    EqLayoutBox& operator=(EqLayoutBox&& other) noexcept;
    EqLayoutBox(const EqLayoutBox&) = delete;
    EqLayoutBox& operator=(const EqLayoutBox&) = delete;
    ~EqLayoutBox();
};

// An equation control ready for placement, in px.
struct EquationBox {
    EqLayoutBox root;
    double width = 0.0;
    double height = 0.0;
    double baseline = 0.0;  // from the top of the control
    double font_size = 0.0; // the size the script was laid out at
};

double estimate_eq_text_width(bool bold, std::string_view text, double s, bool widen);
bool is_integral_sign(std::string_view text);

EqLayoutBox layout_eq_node(const EqNode& node, double s, bool bold);
EqLayoutBox layout_eq_fraction(const EqNode& numer, const EqNode& denom, double s, bool bold);
EqLayoutBox layout_eq_big_op(std::string_view symbol, const EqNode* sub, const EqNode* sup, double s, bool bold);

// The font size (px) an equation control is laid out at: its stored size at
// `dpi`, 10 pt when the stored size is not positive.
double equation_font_px(const model::Equation& equation, double dpi);

// Parses the control's script, lays it out at its font size and decides the
// control's width, height and baseline (stored values win over laid-out ones).
EquationBox layout_equation_control(const model::Equation& equation, double dpi);

}  // namespace drel::equation
