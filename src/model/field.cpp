/*
 * Answers questions about a field from its stored members first and from its command string when
 * those are empty or zero. The name lookup goes through the command lookup, which cuts a value out
 * of the string and trims it by code point. The memo number is parsed separately, from
 * slash-separated parts. Nothing here changes the field, and a failed lookup gives nullopt or 0.
 */
#include <limits>

#include "base/utf.h"
#include "model/paragraph.h"

namespace drel::model {

namespace {

// U+200B (zero width space) is not in the set, so trim keeps it.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Trims Unicode white space at both ends.
std::string_view trim(std::string_view s) {
    size_t begin = 0;
    while (begin < s.size()) {
        size_t next = begin;
        if (!is_white_space(base::decode_utf8(s, next))) break;
        begin = next;
    }
    size_t end = s.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        size_t start = end - 1;
        while (start > begin && (uint8_t(s[start]) & 0xC0) == 0x80) --start;
        size_t pos = start;
        // A decode that does not finish exactly at end means a malformed tail, which stays in the
        // value.
        if (!is_white_space(base::decode_utf8(s, pos)) || pos != end) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

}  // namespace

std::optional<std::string> field_command_value(const Field& field, std::string_view key) {
    const std::string_view command = field.command;
    // An empty key would match at position 0 of every command.
    if (key.empty()) return std::nullopt;
    const size_t k = command.find(key);
    if (k == std::string_view::npos) return std::nullopt;
    std::string_view rest = command.substr(k + key.size());
    const size_t w = rest.find("wstring:");
    if (w == std::string_view::npos) return std::nullopt;
    rest = rest.substr(w + 8);
    // What stands between "wstring:" and the next colon is skipped unread: "Name:wstring:3:abc
    // HelpState:" gives "abc" for the key "Name:".
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    rest = rest.substr(colon + 1);
    for (std::string_view terminator : {" HelpState:", " Direction:", " Name:"}) {
        const size_t t = rest.find(terminator);
        if (t != std::string_view::npos) {
            rest = rest.substr(0, t);
            break;
        }
    }
    const std::string_view value = trim(rest);
    // A value of white space alone counts as absent, so field_control_name goes on to its next
    // key.
    if (value.empty()) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> field_control_name(const Field& field) {
    if (field.field_type != FieldType::ClickHere) return std::nullopt;
    if (field.name && !field.name->empty()) return field.name;
    if (auto v = field_command_value(field, "Name:")) return v;
    return field_command_value(field, "Direction:");
}

uint32_t memo_index(const Field& field) {
    if (field.memo_index != 0) return field.memo_index;
    const std::string_view command = field.command;
    const bool memo_kind = field.field_type == FieldType::Memo ||
                           (field.field_type == FieldType::Unknown && command.size() >= 5 &&
                            command.substr(0, 5) == "MEMO/");
    if (!memo_kind) return 0;
    // The third "/"-separated part.
    size_t start = 0;
    // Two slashes are passed: in "MEMO/a/12/b" start ends up at the "1", and the part is "12".
    for (int part = 0; part < 2; ++part) {
        const size_t slash = command.find('/', start);
        if (slash == std::string_view::npos) return 0;
        start = slash + 1;
    }
    const size_t slash = command.find('/', start);
    std::string_view number = command.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!number.empty() && number[0] == '+') number.remove_prefix(1);
    if (number.empty()) return 0;
    uint64_t v = 0;
    for (char c : number) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + uint64_t(c - '0');
        // Checking after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit sum cannot wrap however long the number is.
        if (v > std::numeric_limits<uint32_t>::max()) return 0;
    }
    return uint32_t(v);
}

}  // namespace drel::model
