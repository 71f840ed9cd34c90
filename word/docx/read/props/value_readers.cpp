#include "docx/read/props/value_readers.h"

#include <array>
#include <charconv>
#include <string>

#include "docx/values.h"

namespace tressel::docx {

bool read_on_off(const XmlElement& e) {
    const auto v = xml_attr(e, "w:val");
    if (!v) return true;
    const std::string_view t = trim_unicode_space(*v);
    return !(t == "0" || t == "off" || t == "false" || t == "False" || t == "FALSE");
}

std::optional<float> xml_attr_length(const XmlElement& e, std::string_view name) {
    const auto v = xml_attr(e, name);
    if (!v) return std::nullopt;
    return parse_length_pt(*v, 20);
}

std::optional<float> parse_auto_line_spacing(std::string_view text) {
    const std::string_view t = trim_unicode_space(text);
    const bool unit = !t.empty() && ((t.back() >= 'a' && t.back() <= 'z') || (t.back() >= 'A' && t.back() <= 'Z'));
    const auto v = parse_length_pt(t, 240);
    if (!v) return std::nullopt;
    return unit ? *v * 20.0f / 240.0f : *v;
}

doc::Justification parse_paragraph_alignment(std::string_view text) {
    using J = doc::Justification;
    if (text == "center") return J::Center;
    if (text == "right" || text == "end") return J::Right;
    if (text == "both" || text == "justify" || text == "lowKashida" || text == "mediumKashida" ||
        text == "highKashida")
        return J::Justify;
    if (text == "distribute" || text == "thaiDistribute") return J::Distribute;
    return J::Left;
}

doc::StringMap collect_attributes(const XmlElement& e, std::span<const std::string_view> names, size_t limit) {
    doc::StringMap out;
    for (std::string_view name : names) {
        const auto v = xml_attr(e, name);
        if (v && v->size() <= limit) out.emplace(std::string(name), std::string(*v));
    }
    return out;
}

doc::StringMap read_cnf_style(const XmlElement& e) {
    static constexpr std::array<std::string_view, 13> kNames{
        "w:val",        "w:firstRow",   "w:lastRow",   "w:firstColumn",         "w:lastColumn",
        "w:oddVBand",   "w:evenVBand",  "w:oddHBand",  "w:evenHBand",           "w:firstRowFirstColumn",
        "w:firstRowLastColumn", "w:lastRowFirstColumn", "w:lastRowLastColumn"};
    return collect_attributes(e, kNames, 16);
}

std::optional<int64_t> xml_attr_int(const XmlElement& e, std::string_view name) {
    const auto v = xml_attr(e, name);
    return v ? parse_xml_int(*v) : std::nullopt;
}

namespace {

template <class Int>
std::optional<Int> parse_strict_signed(std::string_view text) {
    std::string_view t = trim_unicode_space(text);
    const bool plus = !t.empty() && t.front() == '+';
    if (plus) t.remove_prefix(1);
    if (t.empty() || (plus && t.front() == '-')) return std::nullopt;
    Int v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<int32_t> parse_strict_i32(std::string_view text) { return parse_strict_signed<int32_t>(text); }

std::optional<int64_t> parse_strict_i64(std::string_view text) { return parse_strict_signed<int64_t>(text); }

}  // namespace tressel::docx
