#pragma once
// Argument parsing helpers shared by the commands.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drel::cli {

// An unsigned decimal: one optional leading "+", then one or more ASCII
// digits and nothing else; nothing on any other text or on overflow.
std::optional<uint64_t> parse_unsigned(std::string_view s);
std::optional<uint32_t> parse_u32(std::string_view s);

// The stem of the file name of a path as text (invalid UTF-8 replaced);
// empty when the path names no file.
std::string file_stem_text(const std::filesystem::path& p);
// The file name of a path as text (invalid UTF-8 replaced).
std::string file_name_text(const std::filesystem::path& p);

// A file name made from a label of the input (a stem, a sample name) that is
// safe to join to an output folder: folder separators and characters that
// are not allowed in file names become "_", and a name that would leave the
// folder ("", ".", "..") becomes "_". Joining the result to a folder always
// yields a path directly inside that folder.
std::string safe_file_name(std::string_view label);

// The options both export commands take.
struct ExportCommonOptions {
    std::string output;
    std::optional<uint32_t> page;
    std::vector<std::filesystem::path> font_paths;
};

enum class OptionRead { NotCommon, Read, Failed };

// Reads args[i] when it is -o/--output, -p/--page or --font-path, moving i
// past its value; on a missing or bad value prints the error line and
// returns Failed. `output_kind` names what --output expects ("파일", "폴더").
OptionRead read_export_common_option(std::span<const std::string> args, size_t& i, ExportCommonOptions& o,
                                     std::string_view output_kind);

}  // namespace drel::cli
