/*
 * Filters review entries out of entry lists and turns UTF-8 text into escaped, shortened or
 * measured forms. The escapers work byte by byte, which is enough because the characters they
 * change are single ASCII bytes; the counting helpers go by whole characters, so a cut does not
 * split a sequence. quote_font_names builds on escape_json_text.
 */
#include "document_core/text_utils.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/utf.h"
#include "model/document.h"

namespace drel::core {

void remove_review_baseline_entries(std::vector<model::DocumentExtraEntry>& entries) {
    std::erase_if(entries, [](const model::DocumentExtraEntry& e) { return e.name == "__drel_review_baseline"; });
}

void remove_review_entries(std::vector<model::DocumentExtraEntry>& entries) {
    std::erase_if(entries, [](const model::DocumentExtraEntry& e) { return e.name.starts_with("__drel_review_"); });
}

std::string escape_json_quotes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string escape_json_text(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        switch (ch) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                // The cast matters where char is signed: bytes of a multi-byte character would
                // compare as negative and be dropped.
                if (static_cast<unsigned char>(ch) >= 0x20) out.push_back(ch);
        }
    }
    return out;
}

std::vector<std::string> quote_font_names(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& n : names) {
        std::string q(1, '"');
        q += escape_json_text(n);
        q.push_back('"');
        out.push_back(std::move(q));
    }
    return out;
}

std::string text_preview(std::string_view s, size_t n) {
    std::string out;
    size_t taken = 0, pos = 0;
    while (pos < s.size() && taken < n) {
        size_t start = pos;
        char32_t c = base::decode_utf8(s, pos);
        // A skipped control character does not use up the count: "a\nbc" with n = 2 gives "ab".
        if (c < 0x20) continue;
        out.append(s.substr(start, pos - start));
        ++taken;
    }
    return out;
}

std::vector<uint32_t> utf16_positions(std::string_view s, uint32_t& running) {
    std::vector<uint32_t> out;
    size_t pos = 0;
    while (pos < s.size()) {
        char32_t c = base::decode_utf8(s, pos);
        out.push_back(running);
        // For "a\tb" with running at 0 the positions are 0, 1 and 9, and running ends at 10, ready
        // for the text that follows.
        running += c == U'\t' ? 8 : (c > 0xFFFF ? 2 : 1);
    }
    return out;
}

std::string first_chars(std::string_view s, size_t n) {
    return std::string(s.substr(0, base::utf8_offset_of_char(s, n)));
}

}  // namespace drel::core
