#include "cli/options.h"

#include "base/utf.h"
#include "cli/console.h"

namespace drel::cli {

std::optional<uint64_t> parse_unsigned(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        if (__builtin_mul_overflow(v, uint64_t{10}, &v) || __builtin_add_overflow(v, uint64_t(c - '0'), &v))
            return std::nullopt;
    }
    return v;
}

std::optional<uint32_t> parse_u32(std::string_view s) {
    auto v = parse_unsigned(s);
    if (!v || *v > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(*v);
}

std::string file_stem_text(const std::filesystem::path& p) {
    if (!p.has_filename()) return {};
    return path_text(p.stem());
}

std::string file_name_text(const std::filesystem::path& p) {
    if (!p.has_filename()) return {};
    return path_text(p.filename());
}

std::string safe_file_name(std::string_view label) {
    std::string name;
    name.reserve(label.size());
    for (char c : label) {
        auto u = static_cast<unsigned char>(c);
        bool bad = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                   c == '>' || c == '|' || u < 0x20;
        name.push_back(bad ? '_' : c);
    }
    if (name.empty() || name == "." || name == "..") return "_";
    return name;
}

}  // namespace drel::cli
