/*
 * Turns equation trees into normalised JSON text, by two parallel routes. One builds nlohmann JSON
 * values, then normalises, checks and dumps them; the other does the same steps on the tree and
 * appends the text directly. append_equation_signature uses the second: it tests quotes and
 * braces, parses, normalises, checks the operands and writes the text last. Both routes use the
 * same member names, so a change to the output of one has to be made in the other as well.
 */
#include "renderer/equation/semantic.h"

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "base/utf.h"
#include "renderer/equation/parser.h"

namespace drel::equation {

using nlohmann::json;

namespace {

// An unset slot becomes JSON null, which differs from the string "Empty" that stands for an
// operand that was expected but missing.
json child_json(const EqChild& c) { return c ? eq_node_to_json(*c) : json(nullptr); }

json list_json(const std::vector<EqNode>& items) {
    json arr = json::array();
    for (const EqNode& i : items) arr.push_back(eq_node_to_json(i));
    return arr;
}

// Gives an object with the kind name as its one key, the shape that is_row and is_text look for.
json tagged(const char* name, json value) {
    json o = json::object();
    o[name] = std::move(value);
    return o;
}

// The contains test has to come before the index: operator[] on a const JSON object must not be
// given a key that is not there.
bool is_row(const json& v) { return v.is_object() && v.contains("Row") && v["Row"].is_array(); }
bool is_text(const json& v) {
    if (!v.is_object()) return false;
    auto it = v.find("Text");
    return it != v.end() && it->is_string();
}

}  // namespace

json eq_node_to_json(const EqNode& n) {
    const char* name = eq_kind_name(n.kind);
    switch (n.kind) {
        case EqKind::Row:
        case EqKind::Cases: {
            // A Row holds its list directly, while Cases wraps the list in a "rows" member.
            if (n.kind == EqKind::Row) return tagged(name, list_json(n.items));
            return tagged(name, json{{"rows", list_json(n.items)}});
        }
        case EqKind::Text:
        case EqKind::Number:
        case EqKind::Symbol:
        case EqKind::MathSymbol:
        case EqKind::Function:
        case EqKind::Quoted: return tagged(name, n.text);
        case EqKind::Fraction: return tagged(name, json{{"numer", child_json(n.a)}, {"denom", child_json(n.b)}});
        case EqKind::Atop: return tagged(name, json{{"top", child_json(n.a)}, {"bottom", child_json(n.b)}});
        case EqKind::Sqrt: return tagged(name, json{{"body", child_json(n.a)}, {"index", child_json(n.b)}});
        // The superscript sits in slot c and the subscript in slot b, also when there is just one
        // of them, so this case skips b.
        case EqKind::Superscript: return tagged(name, json{{"base", child_json(n.a)}, {"sup", child_json(n.c)}});
        case EqKind::Subscript: return tagged(name, json{{"base", child_json(n.a)}, {"sub", child_json(n.b)}});
        case EqKind::SubSup:
            return tagged(name, json{{"base", child_json(n.a)}, {"sub", child_json(n.b)}, {"sup", child_json(n.c)}});
        case EqKind::BigOp:
            return tagged(name, json{{"symbol", n.text}, {"sub", child_json(n.b)}, {"sup", child_json(n.c)}});
        case EqKind::Limit: return tagged(name, json{{"is_upper", n.flag}, {"sub", child_json(n.b)}});
        case EqKind::Matrix: {
            json rows = json::array();
            for (const auto& row : n.grid) rows.push_back(list_json(row));
            return tagged(name, json{{"rows", std::move(rows)},
                                     {"style", matrix_style_name(static_cast<MatrixStyle>(n.style))}});
        }
        case EqKind::Pile:
            return tagged(name,
                          json{{"rows", list_json(n.items)}, {"align", pile_align_name(static_cast<PileAlign>(n.style))}});
        case EqKind::EqAlign: {
            json rows = json::array();
            for (const auto& row : n.grid) rows.push_back(list_json(row));
            return tagged(name, json{{"rows", std::move(rows)}});
        }
        case EqKind::Rel:
            return tagged(name, json{{"arrow", n.text}, {"over", child_json(n.a)}, {"under", child_json(n.b)}});
        case EqKind::Paren:
            return tagged(name, json{{"left", n.text}, {"right", n.text2}, {"body", child_json(n.a)}});
        case EqKind::Decoration:
            return tagged(name, json{{"kind", decoration_kind_name(static_cast<DecorationKind>(n.style))},
                                     {"body", child_json(n.a)}});
        case EqKind::FontStyle:
            return tagged(name, json{{"style", font_style_kind_name(static_cast<FontStyleKind>(n.style))},
                                     {"body", child_json(n.a)}});
        case EqKind::Color:
            return tagged(name, json{{"r", n.r}, {"g", n.g}, {"b", n.bl}, {"body", child_json(n.a)}});
        case EqKind::Space: return tagged(name, space_kind_name(static_cast<SpaceKind>(n.style)));
        // Newline and Empty are bare strings and not tagged objects; normalize_eq_json relies on
        // this when it compares an item with "Empty".
        case EqKind::Newline: return json("Newline");
        case EqKind::Empty: return json("Empty");
    }
    return json("Empty");
}

// Works from the leaves up. Rows are flattened, cleaned and unwrapped; other objects keep their
// keys and have just their values normalised.
json normalize_eq_json(json value) {
    if (value.is_array()) {
        for (json& e : value) e = normalize_eq_json(std::move(e));
        return value;
    }
    if (!value.is_object()) return value;
    if (is_row(value)) {
        json out = json::array();
        auto add = [&](json item) {
            if (item.is_string() && item.get_ref<const std::string&>() == "Empty") return;
            if (item.is_object() && item.size() == 1 && item.contains("Space")) {
                const json& s = item["Space"];
                // Normal and thin spaces are dropped; other spaces, such as a tab, stay in the
                // row.
                if (s == "Normal" || s == "Thin") return;
            }
            // Runs after the drops above, so two texts with a thin space between them also join:
            // "a", space, "b" becomes one Text "ab".
            if (is_text(item) && !out.empty() && is_text(out.back())) {
                out.back()["Text"].get_ref<std::string&>() += item["Text"].get_ref<const std::string&>();
                return;
            }
            out.push_back(std::move(item));
        };
        for (json& e : value["Row"]) {
            json n = normalize_eq_json(std::move(e));
            // Normalised before it is added, so a nested row is already flat and splicing its
            // items one level up is enough.
            if (is_row(n)) {
                for (json& inner : n["Row"]) add(std::move(inner));
            } else {
                add(std::move(n));
            }
        }
        // A row of one item becomes that item. A row that lost everything stays as a Row with an
        // empty list, which the operand check looks for.
        if (out.size() == 1) return std::move(out[0]);
        return tagged("Row", std::move(out));
    }
    for (auto& [key, member] : value.items()) member = normalize_eq_json(std::move(member));
    return value;
}

// Looks for missing operands in five kinds only; an Empty elsewhere, such as the base of a lone
// script, is accepted. It expects a normalised value, since a row of nothing but dropped items
// equals the empty row only after that step.
bool eq_json_operands_complete(const json& value) {
    if (value.is_array()) {
        for (const json& e : value)
            if (!eq_json_operands_complete(e)) return false;
        return true;
    }
    if (!value.is_object()) return true;
    static const json kEmptyRow = json{{"Row", json::array()}};
    for (const char* name : {"Fraction", "Atop", "Sqrt", "Decoration", "FontStyle"}) {
        auto it = value.find(name);
        if (it == value.end() || !it->is_object()) continue;
        // A null member passes, so a root without an index is complete.
        for (const json& member : *it)
            if (member == "Empty" || member == kEmptyRow) return false;
    }
    for (const json& member : value)
        if (!eq_json_operands_complete(member)) return false;
    return true;
}

// Compact output with non-ASCII characters written as they are. The replace handler puts a
// replacement character in place of invalid UTF-8, where the default handler would throw.
std::string eq_json_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

std::optional<std::string> parse_equation_script(std::string_view script) {
    std::string out;
    if (!append_equation_signature(out, script)) return std::nullopt;
    return out;
}

// Appends to `out` as the last step, after all checks have passed, so a false result leaves the
// string as it was.
bool append_equation_signature(std::string& out, std::string_view script) {
    bool blank = true;
    size_t quotes = 0;
    // The decoder moves i forward itself, so the loop has no step of its own. An empty script
    // never clears `blank` and is refused below.
    for (size_t i = 0; i < script.size();) {
        const char32_t c = base::decode_utf8(script, i);
        if (!base::is_unicode_white_space(c)) blank = false;
        if (c == U'"') ++quotes;
    }
    // An odd number of quotes means that one is left open, so the script is refused before it is
    // tokenized.
    if (blank || quotes % 2 != 0) return false;
    EqParser p = make_eq_parser(tokenize_equation_str(script));
    int64_t depth = 0;
    // The running count refuses a "}" that comes before its "{", as in "} {", although the totals
    // are equal there. A count above zero at the end means an unclosed group.
    for (const EqToken& t : p.tokens) {
        if (t.kind == EqTokenKind::LeftBrace) ++depth;
        else if (t.kind == EqTokenKind::RightBrace && --depth < 0) return false;
    }
    if (depth != 0) return false;
    EqNode tree = parse_eq_expression(p);
    // A parse can stop early with ok still set, for example in front of a "right" without a
    // "left", so the end position is tested too.
    if (!p.ok || (p.pos < p.tokens.size() && p.tokens[p.pos].kind != EqTokenKind::End)) return false;
    // The JSON pass worked on the tree directly: no value model is built.
    const EqNode normal = normalize_eq_tree(std::move(tree));
    // Tested on the normalised tree, because an operand made up of spaces alone turns into an
    // empty row only there.
    if (normal.is_empty() || !eq_tree_operands_complete(normal)) return false;
    append_eq_json_text(out, normal);
    return true;
}

namespace {

// Everything but a tab is dropped. Newline is a kind of its own and is not affected.
bool is_dropped_space(const EqNode& n) {
    return n.kind == EqKind::Space && static_cast<SpaceKind>(n.style) != SpaceKind::Tab;
}

void normalize_in_place(EqNode& node);

// Rows held as operands, matrix cells or pile rows are normalised within their slot, so the grid
// and the list keep their shape. Splicing happens only for a Row directly inside another Row.
void normalize_children(EqNode& n) {
    for (EqChild* slot : {&n.a, &n.b, &n.c})
        if (*slot) normalize_in_place(**slot);
    if (n.kind != EqKind::Row)
        for (EqNode& i : n.items) normalize_in_place(i);
    for (auto& row : n.grid)
        for (EqNode& i : row) normalize_in_place(i);
}

// The normalised form replaces the node where it stands: nodes that keep
// their place are not moved at all.
void normalize_in_place(EqNode& node) {
    if (node.kind != EqKind::Row) {
        normalize_children(node);
        return;
    }
    std::vector<EqNode> out;
    out.reserve(node.items.size());
    // Takes the item by reference and moves from it. That is fine because the old item list is
    // thrown away when the node is replaced below.
    auto add = [&](EqNode& item) {
        if (item.is_empty() || is_dropped_space(item)) return;
        // Joins onto the last item kept, so a dropped space or Empty between two texts does not
        // keep them apart.
        if (item.kind == EqKind::Text && !out.empty() && out.back().kind == EqKind::Text) {
            out.back().text += item.text;
            return;
        }
        out.push_back(std::move(item));
    };
    for (EqNode& child : node.items) {
        // The child comes first: its own row is then flat, and one pass over its items is enough
        // to splice it in.
        normalize_in_place(child);
        if (child.kind == EqKind::Row) {
            for (EqNode& inner : child.items) add(inner);
        } else {
            add(child);
        }
    }
    // A single item takes the row's place, so extra braces leave no trace: a row holding a row
    // holding the text a ends as that text.
    if (out.size() == 1) {
        EqNode only = std::move(out.front());
        node = std::move(only);
        return;
    }
    // The fresh row does not get its levels computed again; nothing in the normalising, checking
    // or writing below reads them.
    EqNode row(EqKind::Row);
    row.items = std::move(out);
    node = std::move(row);
}

// A null slot is not missing: it stands for an optional part that was not given. An Empty node or
// a row without items is.
bool missing_operand(const EqChild& c) {
    return c && (c->kind == EqKind::Empty || (c->kind == EqKind::Row && c->items.empty()));
}

void append_child(std::string& out, const EqChild& c) {
    if (c) append_eq_json_text(out, *c);
    else out += "null";
}

void append_list(std::string& out, const std::vector<EqNode>& items) {
    out += '[';
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        append_eq_json_text(out, items[i]);
    }
    out += ']';
}

void append_grid(std::string& out, const std::vector<std::vector<EqNode>>& grid) {
    out += '[';
    for (size_t i = 0; i < grid.size(); ++i) {
        if (i) out += ',';
        append_list(out, grid[i]);
    }
    out += ']';
}

}  // namespace

// Takes the tree by value, so a caller that moves it in avoids a copy.
EqNode normalize_eq_tree(EqNode node) {
    normalize_in_place(node);
    return node;
}

bool eq_tree_operands_complete(const EqNode& n) {
    switch (n.kind) {
        // The same five kinds as in eq_json_operands_complete, which have their operands in a and
        // b. The two lists have to stay equal for both checks to agree.
        case EqKind::Fraction:
        case EqKind::Atop:
        case EqKind::Sqrt:
        case EqKind::Decoration:
        case EqKind::FontStyle:
            if (missing_operand(n.a) || missing_operand(n.b)) return false;
            break;
        default: break;
    }
    for (const EqChild* slot : {&n.a, &n.b, &n.c})
        if (*slot && !eq_tree_operands_complete(**slot)) return false;
    for (const EqNode& i : n.items)
        if (!eq_tree_operands_complete(i)) return false;
    for (const auto& row : n.grid)
        for (const EqNode& i : row)
            if (!eq_tree_operands_complete(i)) return false;
    return true;
}

// Writes the members of each node in alphabetical order, as nlohmann::json does with its sorted
// keys, so the text has the same layout as a dump of the JSON value. A Fraction of x over y gives
// {"Fraction":{"denom":{"Text":"y"},"numer":{"Text":"x"}}}.
void append_eq_json_text(std::string& out, const EqNode& n) {
    using namespace std::string_view_literals;  // literals of known length: no strlen per append
    // Names are written without escaping, so kind and member names must not contain quotes or
    // backslashes. Text from the script goes through `text` instead.
    const auto open = [&](std::string_view name) {
        out += "{\""sv;
        out += name;
        out += "\":"sv;
    };
    // The first member of an object has to pass true, or the object would begin with a comma.
    const auto member = [&](std::string_view name, bool first = false) {
        if (!first) out += ',';
        out += '"';
        out += name;
        out += "\":"sv;
    };
    const auto text = [&](std::string_view t) { base::append_json_string(out, t); };
    // These kinds have a plain string or list as their value and return here, before the inner
    // object is opened for the rest.
    switch (n.kind) {
        case EqKind::Newline: out += "\"Newline\""sv; return;
        case EqKind::Empty: out += "\"Empty\""sv; return;
        case EqKind::Row: open("Row"); append_list(out, n.items); out += '}'; return;
        case EqKind::Text:
        case EqKind::Number:
        case EqKind::Symbol:
        case EqKind::MathSymbol:
        case EqKind::Function:
        case EqKind::Quoted: open(eq_kind_name(n.kind)); text(n.text); out += '}'; return;
        case EqKind::Space: open("Space"); text(space_kind_name(static_cast<SpaceKind>(n.style))); out += '}'; return;
        default: break;
    }
    open(eq_kind_name(n.kind));
    out += '{';
    switch (n.kind) {
        // The order follows the member names and not the slots, so b is written before a.
        case EqKind::Fraction: member("denom", true); append_child(out, n.b); member("numer"); append_child(out, n.a); break;
        case EqKind::Atop: member("bottom", true); append_child(out, n.b); member("top"); append_child(out, n.a); break;
        case EqKind::Sqrt: member("body", true); append_child(out, n.a); member("index"); append_child(out, n.b); break;
        case EqKind::Superscript: member("base", true); append_child(out, n.a); member("sup"); append_child(out, n.c); break;
        case EqKind::Subscript: member("base", true); append_child(out, n.a); member("sub"); append_child(out, n.b); break;
        case EqKind::SubSup:
            member("base", true); append_child(out, n.a);
            member("sub"); append_child(out, n.b);
            member("sup"); append_child(out, n.c);
            break;
        case EqKind::BigOp:
            member("sub", true); append_child(out, n.b);
            member("sup"); append_child(out, n.c);
            member("symbol"); text(n.text);
            break;
        case EqKind::Limit:
            member("is_upper", true); out += n.flag ? "true" : "false";
            member("sub"); append_child(out, n.b);
            break;
        case EqKind::Matrix:
            member("rows", true); append_grid(out, n.grid);
            member("style"); text(matrix_style_name(static_cast<MatrixStyle>(n.style)));
            break;
        case EqKind::Cases: member("rows", true); append_list(out, n.items); break;
        case EqKind::Pile:
            member("align", true); text(pile_align_name(static_cast<PileAlign>(n.style)));
            member("rows"); append_list(out, n.items);
            break;
        case EqKind::EqAlign: member("rows", true); append_grid(out, n.grid); break;
        case EqKind::Rel:
            member("arrow", true); text(n.text);
            member("over"); append_child(out, n.a);
            member("under"); append_child(out, n.b);
            break;
        case EqKind::Paren:
            member("body", true); append_child(out, n.a);
            member("left"); text(n.text);
            member("right"); text(n.text2);
            break;
        case EqKind::Decoration:
            member("body", true); append_child(out, n.a);
            member("kind"); text(decoration_kind_name(static_cast<DecorationKind>(n.style)));
            break;
        case EqKind::FontStyle:
            member("body", true); append_child(out, n.a);
            member("style"); text(font_style_kind_name(static_cast<FontStyleKind>(n.style)));
            break;
        case EqKind::Color:
            // "b" sorts before "body", hence the split of the colour components. to_string gives
            // digits; appending the component itself would add it as a character.
            member("b", true); out += std::to_string(n.bl);
            member("body"); append_child(out, n.a);
            member("g"); out += std::to_string(n.g);
            member("r"); out += std::to_string(n.r);
            break;
        default: break;
    }
    // Closes both the inner object and the tag around it, opened just before the switch.
    out += "}}"sv;
}

}  // namespace drel::equation
