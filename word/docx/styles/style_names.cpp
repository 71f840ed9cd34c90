/*
 * Judges names and short texts by ASCII rules alone, without locale. The style test first looks
 * the id up in the sheet and then applies the name test to what it finds.
 */
#include "docx/styles/style_names.h"

#include <algorithm>

#include "base/ascii.h"

namespace tressel::docx {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

bool is_toc_level_name(std::string_view text) {
    if (text.size() < 3 || !drel::base::ascii_iequals(text.substr(0, 3), "TOC")) return false;
    std::string_view level = trimmed(text.substr(3));
    // Nothing is trimmed after the sign, so "TOC + 3" fails the digit test.
    if (!level.empty() && level.front() == '+') level.remove_prefix(1);
    if (level.empty() || !std::all_of(level.begin(), level.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    while (level.size() > 1 && level.front() == '0') level.remove_prefix(1);
    // Leading zeros are gone except for a last digit: "05" has become "5" and passes, "00" has
    // become "0" and fails, and "10" is too long.
    return level.size() == 1 && level.front() != '0';
}

bool is_toc_style(const WordStyleSheet& sheet, std::string_view id) {
    const WordStyle* s = sheet.find(id);
    if (!s) return is_toc_level_name(id);
    return s->kind == StyleKind::ParagraphStyle && (is_toc_level_name(s->name) || is_toc_level_name(s->id));
}

bool is_toc_heading_style_name(std::string_view name) {
    return drel::base::ascii_iequals(name, "toc heading") || drel::base::ascii_iequals(name, "tocheading");
}

bool is_math_operator_text(std::string_view text) {
    // The search accepts any contiguous piece, so "+-" passes and "-+" does not. The minus sign
    // takes three of the ten bytes.
    static constexpr std::string_view kOperators = "+-\xE2\x88\x92=/^_ ";
    static_assert(kOperators.size() == 10);
    return !text.empty() && kOperators.find(text) != std::string_view::npos;
}

}  // namespace tressel::docx
