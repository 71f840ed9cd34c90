/*
 * Answers what a name in an equation script means: a symbol, a big operator, a function, a
 * decoration or a font style. Constant tables of names are merged on first use into one hash map,
 * and the lookups read the record that map holds for a name. Matching is exact and case-sensitive,
 * except that lookup_symbol tries an upper-case form second. One name can carry several roles at
 * once, and a caller asks for the role it needs. The typed operators "+-", "-+" and "->" are
 * answered in code and stand in no table.
 */
#include "renderer/equation/symbols.h"

#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/ascii.h"

namespace drel::equation {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// Case matters in these keys: "pi" gives "π" and "Pi" in the next table gives "Π", while "PI" is
// in neither and finds no symbol, since the Greek tables take no part in the upper-case fallback.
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
// A name spelled in capitals here can also be reached in small or mixed letters through
// lookup_symbol: "inf" is folded to "INF". The entries "image" and "prime" match only as written,
// because folding goes to capitals and never back, so "Prime" finds nothing.
constexpr Entry kConstants[] = {
    {"INF", "∞"},       {"ALEPH", "ℵ"},      {"HBAR", "ℏ"},     {"IMATH", "ı"},      {"JMATH", "ȷ"},
    {"ELL", "ℓ"},       {"LITER", "ℓ"},      {"WP", "℘"},       {"IMAG", "ℑ"},       {"image", "ℑ"},
    {"REIMAGE", "ℜ"},   {"ANGSTROM", "Å"},   {"MHO", "℧"},      {"OHM", "Ω"},        {"CDOTS", "⋯"},
    {"LDOTS", "…"},     {"VDOTS", "⋮"},      {"DDOTS", "⋱"},    {"TRIANGLE", "△"},   {"TRIANGLED", "▽"},
    {"ANGLE", "∠"},     {"MSANGLE", "∡"},    {"SANGLE", "∢"},   {"RTANGLE", "⊾"},    {"BOT", "⊥"},
    {"TOP", "⊤"},       {"LAPLACE", "ℒ"},    {"CENTIGRADE", "℃"}, {"FAHRENHEIT", "℉"}, {"DEG", "°"},
    {"prime", "′"},     {"LSLANT", "/"},     {"RSLANT", "\\"},  {"ATT", "@"},        {"HUND", "‰"},
    {"THOU", "‱"},      {"WELL", "♯"},       {"BASE", "△"},     {"BENZENE", "⌬"}};
// Keys made of signs, such as "<=" or ">>>", match a token only if next_eq_token cuts them as one
// piece. A new sign key of two or three characters therefore needs a rule in the tokenizer as
// well.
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
// A name listed here gets its symbol and is also flagged as a big operator, "SMALLSUM" and the
// like included. The flag sits on the exact spelling, so is_big_operator("sum") is false although
// lookup_symbol("sum") gives "∑".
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
// Case carries meaning for arrows: "rarrow" is "→" and "RARROW" is "⇒". Leaving this table out of
// the upper-case pass in facts() keeps "Rarrow" from turning into the double arrow; it finds
// nothing instead.
constexpr Entry kArrows[] = {
    {"larrow", "←"},   {"rarrow", "→"},    {"uparrow", "↑"},  {"downarrow", "↓"}, {"lrarrow", "↔"},
    {"udarrow", "↕"},  {"LARROW", "⇐"},    {"RARROW", "⇒"},   {"UPARROW", "⇑"},   {"DOWNARROW", "⇓"},
    {"LRARROW", "⇔"},  {"UDARROW", "⇕"},   {"nwarrow", "↖"},  {"nearrow", "↗"},   {"swarrow", "↙"},
    {"searrow", "↘"},  {"mapsto", "↦"},    {"hookleft", "↩"}, {"hookright", "↪"}, {"vert", "|"},
    {"VERT", "‖"}};
constexpr Entry kBrackets[] = {{"LBRACE", "{"}, {"RBRACE", "}"}, {"LCEIL", "⌈"},
                               {"RCEIL", "⌉"},  {"LFLOOR", "⌊"}, {"RFLOOR", "⌋"}};
// "deg" is a function here, but it also reaches the symbol of "DEG" through folding, so a caller
// that wants the function has to test for it before asking for a symbol.
constexpr std::string_view kFunctions[] = {"sin", "cos",    "tan",    "cot",  "sec",  "csc", "arcsin",
                                           "arccos", "arctan", "sinh", "cosh", "tanh", "coth", "log",
                                           "ln",  "lg",     "exp",    "det",  "dim",  "ker", "hom",
                                           "arg", "deg",    "gcd",    "lcm",  "max",  "min", "mod"};
// lookup_decoration does no folding, so "NOT" and "hat" are decorations while "not" and "HAT" are
// none.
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

// Everything the tables say about one name, gathered so that a word costs one
// hash lookup rather than one per table. Built once, on first use.
using FactTable = std::unordered_map<std::string_view, EqWordFacts>;

// Keys and symbols are views of string literals, which live as long as the program, so the map
// holds them without copying text. Nothing changes the map after it is built, so pointers to its
// records stay valid and can be handed out.
const FactTable& facts() {
    static const FactTable t = [] {
        FactTable m;
        // Exact names: the first table that lists a name gives its symbol.
        using Entries = std::span<const Entry>;
        for (const Entries table : {Entries(kGreekLower), Entries(kGreekUpper), Entries(kConstants),
                                    Entries(kOperators), Entries(kBigOperators), Entries(kArrows), Entries(kBrackets)})
            for (const auto& [name, symbol] : table) {
                // operator[] makes an empty record for a new name. Filling only an empty member
                // lets the earlier table win, so the order of the tables in the list is their
                // priority.
                EqWordFacts& f = m[name];
                if (f.symbol.empty()) f.symbol = symbol;
            }
        // Upper-case forms: the constant, operator, big-operator and bracket tables.
        for (const Entries table : {Entries(kConstants), Entries(kOperators), Entries(kBigOperators), Entries(kBrackets)})
            for (const auto& [name, symbol] : table) {
                // Kept apart from symbol so that a folded name can't pick up a record that only
                // the Greek or arrow tables gave a symbol.
                EqWordFacts& f = m[name];
                if (f.upper_symbol.empty()) f.upper_symbol = symbol;
            }
        // A member of its own, because symbol may come from another table:
        // lookup_operator_text("SUM") finds nothing although "SUM" has a symbol.
        for (const auto& [name, symbol] : kOperators)
            if (EqWordFacts& f = m[name]; f.operator_symbol.empty()) f.operator_symbol = symbol;
        // This and the next three passes add roles to records that may already exist and leave
        // their symbols alone. If a decoration or font style were listed twice, the last entry
        // would win, unlike the symbols, where the first does.
        for (const auto& [name, symbol] : kBigOperators) m[name].big_operator = true;
        for (std::string_view name : kFunctions) m[name].function = true;
        for (const auto& [name, kind] : kDecorations) m[name].decoration = kind;
        for (const auto& [name, kind] : kFontStyles) m[name].font_style = kind;
        return m;
    }();
    return t;
}

}  // namespace

const EqWordFacts* lookup_eq_word(std::string_view name) {
    const FactTable& t = facts();
    auto it = t.find(name);
    return it == t.end() ? nullptr : &it->second;
}

std::optional<std::string_view> lookup_symbol(std::string_view name) {
    const EqWordFacts* f = lookup_eq_word(name);
    // A record without a symbol does not end the search: "deg" has a record as a function, and
    // only the folded "DEG" leads to "°".
    if (f && !f->symbol.empty()) return f->symbol;
    // A name of exactly 32 bytes still fits; a longer one is turned away before the copy, which
    // would otherwise run past the end of the buffer.
    char upper[32];
    if (name.size() > sizeof upper) return std::nullopt;  // no table name is that long
    bool changed = false;
    for (size_t i = 0; i < name.size(); ++i) {
        char ch = name[i];
        // Only a to z change, whatever the locale; the bytes of characters outside ASCII are
        // copied as they are.
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
            changed = true;
        }
        upper[i] = ch;
    }
    // Without a small letter the folded name is the one already looked up, and a second lookup
    // could add nothing.
    if (!changed) return std::nullopt;
    const EqWordFacts* u = lookup_eq_word(std::string_view(upper, name.size()));
    // The result views a table literal and not the buffer, so it outlives upper.
    if (u && !u->upper_symbol.empty()) return u->upper_symbol;
    return std::nullopt;
}

bool is_big_operator(std::string_view name) {
    const EqWordFacts* f = lookup_eq_word(name);
    return f && f->big_operator;
}

bool is_function_name(std::string_view name) {
    const EqWordFacts* f = lookup_eq_word(name);
    return f && f->function;
}

// Returns the caller's own view and not a table entry, so the result lasts no longer than the text
// behind name.
std::optional<std::string_view> lookup_function_name(std::string_view name) {
    if (is_function_name(name)) return name;
    return std::nullopt;
}

std::optional<DecorationKind> lookup_decoration(std::string_view name) {
    const EqWordFacts* f = lookup_eq_word(name);
    // A record made for another role gives an unset value here, the same answer as no record.
    return f ? f->decoration : std::nullopt;
}

std::optional<FontStyleKind> lookup_font_style(std::string_view name) {
    const EqWordFacts* f = lookup_eq_word(name);
    return f ? f->font_style : std::nullopt;
}

// The three pairs compared first are in no table, so lookup_symbol("->") finds nothing. Names are
// matched without folding: "LEQ" gives "≤", while "leq" gives nothing here.
std::optional<std::string_view> lookup_operator_text(std::string_view op) {
    if (op == "+-") return "±";
    if (op == "-+") return "∓";
    if (op == "->") return "→";
    const EqWordFacts* f = lookup_eq_word(op);
    if (f && !f->operator_symbol.empty()) return f->operator_symbol;
    return std::nullopt;
}

}  // namespace drel::equation
