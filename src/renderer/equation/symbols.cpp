#include "renderer/equation/symbols.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "base/ascii.h"

namespace drel::equation {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;
using Table = std::unordered_map<std::string_view, std::string_view>;

constexpr Entry kGreekLower[] = {
    {"alpha", "α"},   {"beta", "β"},     {"gamma", "γ"},   {"delta", "δ"},    {"epsilon", "ε"}, {"varepsilon", "ε"},
    {"zeta", "ζ"},    {"eta", "η"},      {"theta", "θ"},   {"vartheta", "ϑ"}, {"iota", "ι"},    {"kappa", "κ"},
    {"lambda", "λ"},  {"mu", "μ"},       {"nu", "ν"},      {"xi", "ξ"},       {"omicron", "ο"}, {"pi", "π"},
    {"varpi", "ϖ"},   {"rho", "ρ"},      {"sigma", "σ"},   {"varsigma", "ς"}, {"tau", "τ"},     {"upsilon", "υ"},
    {"phi", "φ"},     {"varphi", "φ"},   {"chi", "χ"},     {"psi", "ψ"},      {"omega", "ω"}};
constexpr Entry kGreekUpper[] = {
    {"Alpha", "Α"},   {"Beta", "Β"},    {"Gamma", "Γ"}, {"Delta", "Δ"},     {"Epsilon", "Ε"}, {"Zeta", "Ζ"},
    {"Eta", "Η"},     {"Theta", "Θ"},   {"Iota", "Ι"},  {"Kappa", "Κ"},     {"Lambda", "Λ"},  {"Mu", "Μ"},
    {"Nu", "Ν"},      {"Xi", "Ξ"},      {"Omicron", "Ο"}, {"Pi", "Π"},      {"Rho", "Ρ"},     {"Sigma", "Σ"},
    {"Tau", "Τ"},     {"Upsilon", "Υ"}, {"varupsilon", "ϒ"}, {"Phi", "Φ"},  {"Chi", "Χ"},     {"Psi", "Ψ"},
    {"Omega", "Ω"}};
constexpr Entry kConstants[] = {
    {"INF", "∞"},       {"ALEPH", "ℵ"},      {"HBAR", "ℏ"},     {"IMATH", "ı"},      {"JMATH", "ȷ"},
    {"ELL", "ℓ"},       {"LITER", "ℓ"},      {"WP", "℘"},       {"IMAG", "ℑ"},       {"image", "ℑ"},
    {"REIMAGE", "ℜ"},   {"ANGSTROM", "Å"},   {"MHO", "℧"},      {"OHM", "Ω"},        {"CDOTS", "⋯"},
    {"LDOTS", "…"},     {"VDOTS", "⋮"},      {"DDOTS", "⋱"},    {"TRIANGLE", "△"},   {"TRIANGLED", "▽"},
    {"ANGLE", "∠"},     {"MSANGLE", "∡"},    {"SANGLE", "∢"},   {"RTANGLE", "⊾"},    {"BOT", "⊥"},
    {"TOP", "⊤"},       {"LAPLACE", "ℒ"},    {"CENTIGRADE", "℃"}, {"FAHRENHEIT", "℉"}, {"DEG", "°"},
    {"prime", "′"},     {"LSLANT", "/"},     {"RSLANT", "\\"},  {"ATT", "@"},        {"HUND", "‰"},
    {"THOU", "‱"},      {"WELL", "♯"},       {"BASE", "△"},     {"BENZENE", "⌬"}};
constexpr Entry kOperators[] = {
    {"TIMES", "×"},     {"DIV", "÷"},        {"DIVDE", "÷"},    {"PLUSMINUS", "±"},  {"PM", "±"},
    {"MINUSPLUS", "∓"}, {"MP", "∓"},         {"CDOT", "·"},     {"CIRC", "∘"},       {"BULLET", "•"},
    {"AST", "∗"},       {"STAR", "★"},       {"DSUM", "⊞"},     {"NEQ", "≠"},        {"!=", "≠"},
    {"LE", "≤"},        {"LEQ", "≤"},        {"GE", "≥"},       {"GEQ", "≥"},        {"<=", "≤"},
    {">=", "≥"},        {"<<", "≪"},         {">>", "≫"},       {"LLL", "⋘"},        {"<<<", "⋘"},
    {"GGG", "⋙"},       {">>>", "⋙"},        {"APPROX", "≈"},   {"SIM", "∼"},        {"SIMEQ", "≃"},
    {"CONG", "≅"},      {"EQUIV", "≡"},      {"==", "≡"},       {"ASYMP", "≍"},      {"DOTEQ", "≐"},
    {"PROPTO", "∝"},    {"SUBSET", "⊂"},     {"SUPERSET", "⊃"}, {"SUBSETEQ", "⊆"},   {"SUPSETEQ", "⊇"},
    {"SQSUBSET", "⊏"},  {"SQSUPSET", "⊐"},   {"SQSUBSETEQ", "⊑"}, {"SQSUPSETEQ", "⊒"}, {"IN", "∈"},
    {"NOTIN", "∉"},     {"OWNS", "∋"},       {"NI", "∋"},       {"PREC", "≺"},       {"SUCC", "≻"},
    {"FORALL", "∀"},    {"EXIST", "∃"},      {"LNOT", "¬"},     {"WEDGE", "∧"},      {"LAND", "∧"},
    {"VEE", "∨"},       {"LOR", "∨"},        {"XOR", "⊻"},      {"PARTIAL", "∂"},    {"EMPTYSET", "∅"},
    {"THEREFORE", "∴"}, {"BECAUSE", "∵"},    {"IDENTICAL", "∷"}, {"VDASH", "⊢"},     {"HLEFT", "⊣"},
    {"MODELS", "⊨"},    {"DAGGER", "†"},     {"DDAGGER", "‡"},  {"BIGCIRC", "○"},    {"DIAMOND", "◇"},
    {"ISO", "⋄"}};
constexpr Entry kBigOperators[] = {
    {"INT", "∫"},       {"INTEGRAL", "∫"},   {"SMALLINT", "∫"}, {"DINT", "∬"},       {"TINT", "∭"},
    {"OINT", "∮"},      {"SMALLOINT", "∮"},  {"ODINT", "∯"},    {"OTINT", "∰"},      {"SUM", "∑"},
    {"SMALLSUM", "Σ"},  {"PROD", "∏"},       {"SMALLPROD", "∏"}, {"COPROD", "∐"},    {"SMCOPROD", "∐"},
    {"AMALG", "∐"},     {"UNION", "∪"},      {"BIGCUP", "∪"},   {"SMALLUNION", "∪"}, {"CUP", "∪"},
    {"INTER", "∩"},     {"BIGCAP", "∩"},     {"SMALLINTER", "∩"}, {"CAP", "∩"},      {"SQCUP", "⊔"},
    {"BIGSQCUP", "⊔"},  {"SQCAP", "⊓"},      {"BIGSQCAP", "⊓"}, {"UPLUS", "⊎"},      {"BIGUPLUS", "⊎"},
    {"BIGWEDGE", "⋀"},  {"BIGVEE", "⋁"},     {"OPLUS", "⊕"},    {"BIGOPLUS", "⊕"},   {"OTIMES", "⊗"},
    {"BIGOTIMES", "⊗"}, {"ODOT", "⊙"},       {"BIGODOT", "⊙"},  {"OMINUS", "⊖"},     {"BIGOMINUS", "⊖"},
    {"ODIV", "⊘"},      {"BIGODIV", "⊘"},    {"OSLASH", "⊘"}};
constexpr Entry kArrows[] = {
    {"larrow", "←"},   {"rarrow", "→"},    {"uparrow", "↑"},  {"downarrow", "↓"}, {"lrarrow", "↔"},
    {"udarrow", "↕"},  {"LARROW", "⇐"},    {"RARROW", "⇒"},   {"UPARROW", "⇑"},   {"DOWNARROW", "⇓"},
    {"LRARROW", "⇔"},  {"UDARROW", "⇕"},   {"nwarrow", "↖"},  {"nearrow", "↗"},   {"swarrow", "↙"},
    {"searrow", "↘"},  {"mapsto", "↦"},    {"hookleft", "↩"}, {"hookright", "↪"}, {"vert", "|"},
    {"VERT", "‖"}};
constexpr Entry kBrackets[] = {{"LBRACE", "{"}, {"RBRACE", "}"}, {"LCEIL", "⌈"},
                               {"RCEIL", "⌉"},  {"LFLOOR", "⌊"}, {"RFLOOR", "⌋"}};
constexpr std::string_view kFunctions[] = {"sin", "cos",    "tan",    "cot",  "sec",  "csc", "arcsin",
                                           "arccos", "arctan", "sinh", "cosh", "tanh", "coth", "log",
                                           "ln",  "lg",     "exp",    "det",  "dim",  "ker", "hom",
                                           "arg", "deg",    "gcd",    "lcm",  "max",  "min", "mod"};
constexpr std::pair<std::string_view, DecorationKind> kDecorations[] = {
    {"hat", DecorationKind::Hat},       {"check", DecorationKind::Check},
    {"tilde", DecorationKind::Tilde},   {"acute", DecorationKind::Acute},
    {"grave", DecorationKind::Grave},   {"dot", DecorationKind::Dot},
    {"ddot", DecorationKind::DDot},     {"bar", DecorationKind::Bar},
    {"vec", DecorationKind::Vec},       {"dyad", DecorationKind::Dyad},
    {"under", DecorationKind::Under},   {"arch", DecorationKind::Arch},
    {"UNDERLINE", DecorationKind::Underline}, {"OVERLINE", DecorationKind::Overline},
    {"NOT", DecorationKind::StrikeThrough}};
constexpr std::pair<std::string_view, FontStyleKind> kFontStyles[] = {
    {"rm", FontStyleKind::Roman}, {"it", FontStyleKind::Italic}, {"bold", FontStyleKind::Bold}};

template <size_t N>
Table build(const Entry (&entries)[N]) {
    return Table(std::begin(entries), std::end(entries));
}

// Each table is built by the first lookup that reads it; function-local
// statics give the one-time guard.
const Table& greek_lower() { static const Table t = build(kGreekLower); return t; }
const Table& greek_upper() { static const Table t = build(kGreekUpper); return t; }
const Table& constants() { static const Table t = build(kConstants); return t; }
const Table& operators() { static const Table t = build(kOperators); return t; }
const Table& big_operators() { static const Table t = build(kBigOperators); return t; }
const Table& arrows() { static const Table t = build(kArrows); return t; }
const Table& brackets() { static const Table t = build(kBrackets); return t; }
const Table& functions() {
    static const Table t = [] {
        Table m;
        for (std::string_view f : kFunctions) m.emplace(f, f);
        return m;
    }();
    return t;
}
const auto& decorations() {
    static const std::unordered_map<std::string_view, DecorationKind> t(std::begin(kDecorations),
                                                                        std::end(kDecorations));
    return t;
}
const auto& font_styles() {
    static const std::unordered_map<std::string_view, FontStyleKind> t(std::begin(kFontStyles),
                                                                       std::end(kFontStyles));
    return t;
}

std::optional<std::string_view> find(const Table& t, std::string_view name) {
    if (auto it = t.find(name); it != t.end()) return it->second;
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> lookup_symbol(std::string_view name) {
    for (const Table* t : {&greek_lower(), &greek_upper(), &constants(), &operators(), &big_operators(), &arrows(),
                           &brackets()})
        if (auto hit = find(*t, name)) return hit;
    std::string upper(name);
    bool changed = false;
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
            changed = true;
        }
    if (!changed) return std::nullopt;
    for (const Table* t : {&constants(), &operators(), &big_operators(), &brackets()})
        if (auto hit = find(*t, upper)) return hit;
    return std::nullopt;
}

bool is_big_operator(std::string_view name) { return big_operators().contains(name); }
bool is_function_name(std::string_view name) { return functions().contains(name); }
std::optional<std::string_view> lookup_function_name(std::string_view name) { return find(functions(), name); }

std::optional<DecorationKind> lookup_decoration(std::string_view name) {
    if (auto it = decorations().find(name); it != decorations().end()) return it->second;
    return std::nullopt;
}

std::optional<FontStyleKind> lookup_font_style(std::string_view name) {
    if (auto it = font_styles().find(name); it != font_styles().end()) return it->second;
    return std::nullopt;
}

std::optional<std::string_view> lookup_operator_text(std::string_view op) {
    if (op == "+-") return "±";
    if (op == "-+") return "∓";
    if (op == "->") return "→";
    return find(operators(), op);
}

}  // namespace drel::equation
