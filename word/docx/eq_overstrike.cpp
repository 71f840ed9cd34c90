/*
 * Parses an EQ field that overprints its arguments, written as `EQ \o(a,b)` with optional
 * alignment switches before the bracket. `parse_eq_overstrike_field` checks the opening words,
 * then splits the list at its top-level separators while keeping the raw text of each argument.
 * `eq_argument_plain_text` afterwards strips that raw text down to the characters to show. Both
 * advance by whole UTF-8 characters through `char_len`.
 */
#include "docx/eq_overstrike.h"

#include "base/ascii.h"
#include "base/utf.h"

namespace tressel::docx {
namespace {

// Leading Unicode white space removed.
std::string_view skip_space(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        size_t next = pos;
        if (!drel::base::is_unicode_white_space(drel::base::decode_utf8(s, next))) break;
        pos = next;
    }
    return s.substr(pos);
}

// The byte length of the character at the start of `s` (1 for a broken byte).
size_t char_len(std::string_view s) {
    size_t pos = 0;
    drel::base::decode_utf8(s, pos);
    // Returning at least 1 keeps the calling loops moving forward even if the decoder didn't
    // advance.
    return pos == 0 ? 1 : pos;
}

bool is_escapable(char c) { return c == '(' || c == ')' || c == ',' || c == ';' || c == '\\'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string eq_argument_plain_text(std::string_view arg) {
    std::string out;
    size_t i = 0;
    while (i < arg.size()) {
        const char c = arg[i];
        if (c == '(' || c == ')') {
            ++i;
        } else if (c == '\\') {
            ++i;
            if (i == arg.size()) break;
            if (is_escapable(arg[i])) {
                out += arg[i++];
                continue;
            }
            // A switch: its letters, then spaces, then a number.
            while (i < arg.size() && is_ascii_letter(arg[i])) ++i;
            while (i < arg.size() && arg[i] == ' ') ++i;
            while (i < arg.size() && ((arg[i] >= '0' && arg[i] <= '9') || arg[i] == '-' || arg[i] == '.')) ++i;
        } else {
            const size_t n = char_len(arg.substr(i));
            out.append(arg.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::optional<EqOverstrikeField> parse_eq_overstrike_field(std::string_view instr) {
    std::string_view s = skip_space(instr);
    // The first word ends at white space or a backslash.
    size_t word = 0;
    // Stopping at a backslash as well as at white space lets `EQ\o(a)` parse like `EQ \o(a)`.
    while (word < s.size() && s[word] != '\\') {
        size_t next = word;
        if (drel::base::is_unicode_white_space(drel::base::decode_utf8(s, next))) break;
        word = next;
    }
    if (!drel::base::ascii_iequals(s.substr(0, word), "eq")) return std::nullopt;
    s = skip_space(s.substr(word));
    if (s.size() < 2 || s[0] != '\\' || (s[1] != 'o' && s[1] != 'O')) return std::nullopt;
    s.remove_prefix(2);
    EqOverstrikeField field;
    // Alignment switches may repeat, and the last one wins; any other switch before the bracket
    // rejects the field.
    while (true) {
        s = skip_space(s);
        if (s.empty()) return std::nullopt;
        if (s[0] == '(') break;
        if (s[0] != '\\' || s.size() < 3) return std::nullopt;
        const std::string_view sw = s.substr(1, 2);
        if (drel::base::ascii_iequals(sw, "al"))
            field.alignment = EqAlignment::Left;
        else if (drel::base::ascii_iequals(sw, "ac"))
            field.alignment = EqAlignment::Centre;
        else if (drel::base::ascii_iequals(sw, "ar"))
            field.alignment = EqAlignment::Right;
        else
            return std::nullopt;
        s.remove_prefix(3);
    }
    s.remove_prefix(1);
    std::string current;
    size_t depth = 0;
    auto finish = [&] {
        // Arguments over the limit are dropped, but parsing goes on, since the field counts only
        // if its closing bracket is found.
        if (field.arguments.size() < kMaxEqOverstrikeArguments) field.arguments.push_back(eq_argument_plain_text(current));
        current.clear();
    };
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '(') {
            current += c;
            ++depth;
            ++i;
        } else if (c == ')') {
            // At depth 0 this bracket ends the list, and whatever follows it is ignored. `\o()`
            // gives one empty argument.
            if (depth == 0) {
                finish();
                return field;
            }
            current += c;
            --depth;
            ++i;
        } else if ((c == ',' || c == ';') && depth == 0) {
            finish();
            ++i;
        } else if (c == '\\') {
            // The backslash is kept for `eq_argument_plain_text` to resolve, and the character
            // after it is copied without being looked at, so `\)` doesn't close the list and `\,`
            // doesn't split it.
            current += c;
            ++i;
            if (i < s.size()) {
                const size_t n = char_len(s.substr(i));
                current.append(s.substr(i, n));
                i += n;
            }
        } else {
            const size_t n = char_len(s.substr(i));
            current.append(s.substr(i, n));
            i += n;
        }
    }
    // The text ran out before the list was closed, so the arguments gathered so far are discarded.
    return std::nullopt;
}

}  // namespace tressel::docx
