/*
 * Turns command-line text into numbers, file names and export settings. The number parsers answer
 * bad text with an empty optional and print nothing; the option reader is what prints errors. A
 * page number passes through the overflow-checked 64-bit parser and then the 32-bit range test.
 * The option reader looks at one argument position per call, and when the argument is not one of
 * its own it leaves index and settings untouched, so the caller can try other options.
 */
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
        // Both steps check for overflow: 18446744073709551615 is accepted, while the same number
        // ending in 6 overflows in the addition and gives nothing.
        if (__builtin_mul_overflow(v, uint64_t{10}, &v) || __builtin_add_overflow(v, uint64_t(c - '0'), &v))
            return std::nullopt;
    }
    return v;
}

std::optional<uint32_t> parse_u32(std::string_view s) {
    auto v = parse_unsigned(s);
    // 4294967296 fits 64 bits but is refused here; the cast alone would turn it into 0.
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
        // Plain char may be signed, and UTF-8 bytes from 0x80 up would then be negative and count
        // as control characters below 0x20.
        auto u = static_cast<unsigned char>(c);
        bool bad = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                   c == '>' || c == '|' || u < 0x20;
        name.push_back(bad ? '_' : c);
    }
    if (name.empty() || name == "." || name == "..") return "_";
    return name;
}

OptionRead read_export_common_option(std::span<const std::string> args, size_t& i, ExportCommonOptions& o,
                                     std::string_view output_kind) {
    const std::string& a = args[i];
    const bool output = a == "-o" || a == "--output";
    const bool page = a == "-p" || a == "--page";
    const bool font_path = a == "--font-path";
    if (!output && !page && !font_path) return OptionRead::NotCommon;
    if (i + 1 >= args.size()) {
        if (output) errln("오류: --output 뒤에 {} 경로가 필요합니다.", output_kind);
        else if (page) err("오류: --page 뒤에 페이지 번호가 필요합니다.\n");
        else err("오류: --font-path 뒤에 경로가 필요합니다.\n");
        return OptionRead::Failed;
    }
    // The index moves only once a value is known to exist. The value is taken even when it begins
    // with "-".
    const std::string& value = args[++i];
    if (output) {
        o.output = value;
    } else if (page) {
        o.page = parse_u32(value);
        if (!o.page) {
            err("오류: 페이지 번호가 올바르지 않습니다.\n");
            return OptionRead::Failed;
        }
    } else {
        // Repeated font paths add up in order, whereas a repeated output or page replaces the
        // earlier one.
        o.font_paths.push_back(path_from_arg(value));
    }
    return OptionRead::Read;
}

}  // namespace drel::cli
