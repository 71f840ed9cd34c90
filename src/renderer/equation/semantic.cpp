#include "renderer/equation/semantic.h"

#include <nlohmann/json.hpp>

#include "base/utf.h"
#include "renderer/equation/parser.h"

namespace drel::equation {

using nlohmann::json;

namespace {

json child_json(const EqChild& c) { return c ? eq_node_to_json(*c) : json(nullptr); }

json list_json(const std::vector<EqNode>& items) {
    json arr = json::array();
    for (const EqNode& i : items) arr.push_back(eq_node_to_json(i));
    return arr;
}

json tagged(const char* name, json value) {
    json o = json::object();
    o[name] = std::move(value);
    return o;
}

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
        case EqKind::Newline: return json("Newline");
        case EqKind::Empty: return json("Empty");
    }
    return json("Empty");
}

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
                if (s == "Normal" || s == "Thin") return;
            }
            if (is_text(item) && !out.empty() && is_text(out.back())) {
                out.back()["Text"].get_ref<std::string&>() += item["Text"].get_ref<const std::string&>();
                return;
            }
            out.push_back(std::move(item));
        };
        for (json& e : value["Row"]) {
            json n = normalize_eq_json(std::move(e));
            if (is_row(n)) {
                for (json& inner : n["Row"]) add(std::move(inner));
            } else {
                add(std::move(n));
            }
        }
        if (out.size() == 1) return std::move(out[0]);
        return tagged("Row", std::move(out));
    }
    for (auto& [key, member] : value.items()) member = normalize_eq_json(std::move(member));
    return value;
}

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
        for (const json& member : *it)
            if (member == "Empty" || member == kEmptyRow) return false;
    }
    for (const json& member : value)
        if (!eq_json_operands_complete(member)) return false;
    return true;
}

std::string eq_json_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

std::optional<std::string> parse_equation_script(std::string_view script) {
    bool blank = true;
    size_t quotes = 0;
    for (size_t i = 0; i < script.size();) {
        const char32_t c = base::decode_utf8(script, i);
        if (!base::is_unicode_white_space(c)) blank = false;
        if (c == U'"') ++quotes;
    }
    if (blank || quotes % 2 != 0) return std::nullopt;
    EqParser p = make_eq_parser(tokenize_equation_str(script));
    int64_t depth = 0;
    for (const EqToken& t : p.tokens) {
        if (t.kind == EqTokenKind::LeftBrace) ++depth;
        else if (t.kind == EqTokenKind::RightBrace && --depth < 0) return std::nullopt;
    }
    if (depth != 0) return std::nullopt;
    EqNode tree = parse_eq_expression(p);
    if (!p.ok || (p.pos < p.tokens.size() && p.tokens[p.pos].kind != EqTokenKind::End)) return std::nullopt;
    json value = normalize_eq_json(eq_node_to_json(tree));
    if (value == "Empty" || !eq_json_operands_complete(value)) return std::nullopt;
    return eq_json_text(value);
}

}  // namespace drel::equation
