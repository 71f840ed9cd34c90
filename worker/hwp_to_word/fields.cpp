// HWP fields, bookmarks and hidden comments as the start and end objects of
// word fields, bookmarks, comment anchors and content controls. The text
// HWP shows between a field's start and end is converted as ordinary text
// and lands between the two objects.

#include "docx/write/chart_workbook.h"
#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

namespace {

SpanObjects span_of(doc::InlineObject start, doc::InlineObject end) {
    SpanObjects out;
    out.start.push_back(std::move(start));
    out.end.push_back(std::move(end));
    return out;
}

SpanObjects field_span(std::string instr) {
    return span_of(doc::InlineObject{doc::obj::FieldStart{std::move(instr), false, false}}, doc::InlineObject{doc::obj::FieldEnd{}});
}

SpanObjects control_span(doc::ContentControl control) {
    return span_of(doc::InlineObject{doc::obj::ControlStart{std::move(control)}}, doc::InlineObject{doc::obj::ControlEnd{}});
}

// A memo's comment, anchored on the span with the comments of the memos
// in its text. A memo met in a comment's own text anchors nothing there:
// its comment goes to the comments that the outer anchor carries.
Result<SpanObjects> comment_span(HwpToWordContext& ctx, std::span<const model::HwpParagraph> paragraphs) {
    std::vector<uint32_t> within;
    auto id = insert_word_comment(ctx, paragraphs, within);
    if (!id) return std::unexpected(std::move(id.error()));
    within.insert(within.begin(), *id);
    if (ctx.comments_within) {
        ctx.comments_within->insert(ctx.comments_within->end(), within.begin(), within.end());
        return SpanObjects{};
    }
    SpanObjects out;
    // The ends go in last first: the comment's own range closes last.
    for (uint32_t c : within) {
        out.start.push_back(doc::InlineObject{doc::obj::CommentStart{c}});
        out.end.push_back(doc::InlineObject{doc::obj::CommentEnd{c}});
    }
    return out;
}

// The value of a string parameter of an HWPX field's parameter set, with
// the XML escapes undone.
std::optional<std::string> hwpx_string_param(const model::Field& field, std::string_view name) {
    if (!field.hwpx_texts[1]) return std::nullopt;
    const std::string_view xml = *field.hwpx_texts[1];
    const std::string key = "name=\"" + std::string(name) + "\">";
    const size_t at = xml.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view rest = xml.substr(at + key.size());
    const std::string_view raw = rest.substr(0, rest.find('<'));
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out.push_back(raw[i]);
            continue;
        }
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool known = false;
        for (const auto& [entity, c] : kEntities)
            if (raw.substr(i).starts_with(entity)) {
                out.push_back(c);
                i += entity.size() - 1;
                known = true;
                break;
            }
        if (!known) out.push_back('&');
    }
    return out;
}

// "DATE" with the date picture of the field's format, and locked: HWP
// shows the date stored with the field (the one its pages and preview
// hold), which a locked field keeps and a consumer that reads the stored
// result by the picture takes as a fixed date.
SpanObjects date_field(const model::Field& field) {
    std::optional<std::string> picture;
    if (auto format = hwpx_string_param(field, "DateFormat")) picture = word_date_picture(*format);
    else if (field.command.starts_with(':')) picture = word_date_picture_of_codes(std::string_view(field.command).substr(1));
    std::string instr = "DATE";
    if (picture) instr += " \\@ " + quote_field_argument(*picture);
    return span_of(doc::InlineObject{doc::obj::FieldStart{std::move(instr), true, false}}, doc::InlineObject{doc::obj::FieldEnd{}});
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A cell reference at `pos` ("B12": up to three letters, then the 1-based
// row), moving past it; 0-based row and column.
std::optional<std::pair<uint32_t, uint32_t>> read_cell_ref(std::string_view e, size_t& pos) {
    size_t i = pos;
    uint32_t col = 0, row = 0;
    for (; i < e.size() && is_letter(e[i]) && i - pos < 3; ++i) col = col * 26 + static_cast<uint32_t>(upper(e[i]) - 'A' + 1);
    const size_t digits = i;
    for (; i < e.size() && is_digit(e[i]) && i - digits < 6; ++i) row = row * 10 + static_cast<uint32_t>(e[i] - '0');
    if (digits == pos || i == digits || row == 0 || (i < e.size() && (is_letter(e[i]) || is_digit(e[i]))))
        return std::nullopt;
    pos = i;
    return std::pair(row - 1, col - 1);
}

// The word address (first row, word column) of the cell covering an HWP
// grid position: the top row of a merged cell, its place in that row.
std::optional<std::pair<uint32_t, uint32_t>> word_place(const TableAddresses& t, uint32_t row, uint32_t col) {
    if (row >= t.table->rows || col >= t.table->cols) return std::nullopt;
    const uint32_t cell = t.at(row, col).cell;
    if (cell == TableAddresses::kNone) return std::nullopt;
    const uint32_t top = t.table->cells[cell].row;
    if (top >= t.table->rows || t.at(top, col).cell != cell) return std::nullopt;
    return std::pair(top, t.at(top, col).word_column);
}

std::string word_address(std::pair<uint32_t, uint32_t> place) {
    return tressel::docx::column_letters(place.second) + std::to_string(place.first + 1);
}

// An HWP range as a word range: both hold the same cells when no merged
// cell crosses the range's edges and every row places its first and last
// columns at the same word columns.
std::optional<std::string> word_range(const TableAddresses& t, std::pair<uint32_t, uint32_t> a,
                                      std::pair<uint32_t, uint32_t> b) {
    const uint32_t r1 = std::min(a.first, b.first), r2 = std::max(a.first, b.first);
    const uint32_t c1 = std::min(a.second, b.second), c2 = std::max(a.second, b.second);
    if (r2 >= t.table->rows || c2 >= t.table->cols) return std::nullopt;
    const auto& cells = t.table->cells;
    const auto covering = [&](uint32_t r, uint32_t c) -> const model::HwpCell* {
        const uint32_t i = t.at(r, c).cell;
        return i == TableAddresses::kNone ? nullptr : &cells[i];
    };
    const uint32_t first = t.at(r1, c1).word_column, last = t.at(r1, c2).word_column;
    for (uint32_t r = r1; r <= r2; ++r) {
        const model::HwpCell* left = covering(r, c1);
        const model::HwpCell* right = covering(r, c2);
        if (!left || !right || left->col != c1 || uint32_t{right->col} + right->col_span - 1 != c2 ||
            t.at(r, c1).word_column != first || t.at(r, c2).word_column != last)
            return std::nullopt;
    }
    for (uint32_t c = c1; c <= c2; ++c) {
        const model::HwpCell* top = covering(r1, c);
        const model::HwpCell* bottom = covering(r2, c);
        if (!top || !bottom || top->row != r1 || uint32_t{bottom->row} + bottom->row_span - 1 != r2) return std::nullopt;
    }
    return word_address({r1, first}) + ":" + word_address({r2, last});
}

// HWP's formula functions that word formulas compute alike, by word name.
std::optional<std::string_view> word_function(std::string_view hwp) {
    static constexpr std::pair<std::string_view, std::string_view> kFunctions[] = {
        {"ABS", "ABS"}, {"AVERAGE", "AVERAGE"}, {"AVG", "AVERAGE"}, {"COUNT", "COUNT"}, {"INT", "INT"},
        {"MAX", "MAX"}, {"MIN", "MIN"},         {"MOD", "MOD"},     {"PRODUCT", "PRODUCT"},
        {"ROUND", "ROUND"}, {"SIGN", "SIGN"},   {"SUM", "SUM"},
    };
    for (const auto& [name, word] : kFunctions)
        if (name == hwp) return word;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> word_formula_expression(std::string_view command, const TableAddresses* table) {
    std::string_view e = command.substr(0, command.find("??"));
    while (!e.empty() && (e.front() == ' ' || e.front() == '\t')) e.remove_prefix(1);
    if (e.starts_with('=')) e.remove_prefix(1);
    std::string out;
    int64_t depth = 0;
    for (size_t i = 0; i < e.size();) {
        const char c = e[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (is_digit(c) || c == '.') {
            const size_t start = i;
            bool point = false;
            for (; i < e.size() && (is_digit(e[i]) || (e[i] == '.' && !point)); ++i) point = point || e[i] == '.';
            // A lone point, a second point, or letters run on: no number.
            if ((i - start == 1 && c == '.') || (i < e.size() && (e[i] == '.' || is_letter(e[i])))) return std::nullopt;
            out.append(e.substr(start, i - start));
        } else if (is_letter(c)) {
            size_t end = i;
            while (end < e.size() && is_letter(e[end])) ++end;
            if (end < e.size() && is_digit(e[end])) {
                // A cell, or a range of cells.
                if (!table) return std::nullopt;
                const auto a = read_cell_ref(e, i);
                if (!a) return std::nullopt;
                size_t j = i;
                while (j < e.size() && e[j] == ' ') ++j;
                if (j < e.size() && e[j] == ':') {
                    for (++j; j < e.size() && e[j] == ' ';) ++j;
                    const auto b = read_cell_ref(e, j);
                    if (!b) return std::nullopt;
                    auto range = word_range(*table, *a, *b);
                    if (!range) return std::nullopt;
                    out += *range;
                    i = j;
                } else {
                    const auto place = word_place(*table, a->first, a->second);
                    if (!place) return std::nullopt;
                    out += word_address(*place);
                }
                continue;
            }
            std::string word;
            for (; i < end; ++i) word.push_back(upper(e[i]));
            if (word == "LEFT" || word == "RIGHT" || word == "ABOVE" || word == "BELOW") {
                if (!table) return std::nullopt;
                out += word;
                continue;
            }
            size_t j = i;
            while (j < e.size() && e[j] == ' ') ++j;
            const auto name = word_function(word);
            if (!name || j == e.size() || e[j] != '(') return std::nullopt;
            out += *name;
        } else if (c == '(' || c == ')' || c == ',' || c == '+' || c == '-' || c == '*' || c == '/' || c == '^') {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            if (depth < 0 || (c == ')' && out.ends_with('('))) return std::nullopt;
            out.push_back(c);
            ++i;
        } else {
            return std::nullopt;
        }
    }
    if (depth != 0 || out.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> word_date_picture(std::string_view format) {
    std::string out;
    bool has_date = false;
    for (size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (c == 'Y' || c == 'M' || c == 'D') {
            size_t n = 1;
            while (i + n < format.size() && format[i + n] == c) ++n;
            if ((c == 'Y' && n != 2 && n != 4) || (c != 'Y' && n > 2)) return std::nullopt;
            out.append(n, c == 'Y' ? 'y' : c == 'M' ? 'M' : 'd');
            has_date = true;
            i += n;
            continue;
        }
        // Other letters would be read as picture codes of their own.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'' || c == '"') return std::nullopt;
        out.push_back(c);
        ++i;
    }
    if (!has_date) return std::nullopt;
    return out;
}

std::optional<std::string> word_date_picture_of_codes(std::string_view codes) {
    std::string format;
    for (const char c : codes) {
        if (c == '1') format += "YYYY";
        else if (c == '2') format += "M";
        else if (c == '3') format += "D";
        else if (c >= '0' && c <= '9') return std::nullopt;
        else format.push_back(c);
    }
    return word_date_picture(format);
}

std::string quote_field_argument(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else out.push_back(c);
    }
    out.push_back('"');
    return out;
}

Result<SpanObjects> convert_field_to_word(HwpToWordContext& ctx, const model::Field& field) {
    using T = model::FieldType;
    const std::string& command = field.command;
    switch (field.field_type) {
        case T::Date: return date_field(field);
        case T::DocDate: return field_span("CREATEDATE");
        case T::Path: return field_span("FILENAME \\p");
        case T::MailMerge: return field_span("MERGEFIELD " + quote_field_argument(command));
        case T::CrossRef: return field_span("REF " + quote_field_argument(command));
        case T::Formula: {
            // Word and LibreOffice compute a formula field again; one they
            // cannot read would show an error where HWP shows its result,
            // so such a formula keeps its result text in a content control
            // that names the HWP formula.
            if (auto expression = word_formula_expression(command, ctx.table)) return field_span("= " + *expression);
            doc::ContentControl cc;
            cc.title = field.name ? *field.name : std::string("HWP formula");
            cc.tag = command;
            return control_span(std::move(cc));
        }
        case T::Summary: return field_span("DOCPROPERTY Title");
        case T::UserInfo: return field_span("USERNAME");
        case T::Hyperlink: {
            const size_t semi = command.find(';');
            return field_span("HYPERLINK " + quote_field_argument(std::string_view(command).substr(0, semi)));
        }
        case T::TableOfContents: return field_span("TOC \\o \"1-3\" \\h");
        case T::Bookmark:
            return span_of(doc::InlineObject{doc::obj::BookmarkStart{command}}, doc::InlineObject{doc::obj::BookmarkEnd{command}});
        case T::Memo: return comment_span(ctx, field.memo_paragraphs);
        case T::ClickHere: {
            const std::string name = model::field_control_name(field).value_or("");
            doc::ContentControl cc;
            cc.id = static_cast<int64_t>(field.id);
            cc.tag = name;
            cc.title = name;
            cc.placeholder_text = model::field_command_value(field, "Direction:").value_or("");
            return control_span(std::move(cc));
        }
        case T::Unknown:
            if (command.size() >= 5 && command.starts_with("MEMO/")) return comment_span(ctx, field.memo_paragraphs);
            [[fallthrough]];
        case T::PrivateInfoSecurity: {
            doc::ContentControl cc;
            cc.title = field.name ? *field.name : std::string("HWP field");
            return control_span(std::move(cc));
        }
    }
    doc::ContentControl cc;
    cc.title = "HWP field";
    return control_span(std::move(cc));
}

SpanObjects convert_bookmark_to_word(const model::Bookmark& bookmark) {
    return span_of(doc::InlineObject{doc::obj::BookmarkStart{bookmark.name}},
                doc::InlineObject{doc::obj::BookmarkEnd{bookmark.name}});
}

Result<SpanObjects> convert_hidden_comment_to_word(HwpToWordContext& ctx, const model::HiddenComment& comment) {
    return comment_span(ctx, comment.paragraphs);
}

}  // namespace mirn::hwp_to_word
