#pragma once
// Console and file access of the drel tool.
//
// Standard output and standard error are written as raw bytes (no newline
// translation), so dumps, base64 text and UTF-8 messages reach the caller
// exactly as built. Paths are the argument bytes as given (UTF-8 on this
// platform).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/shared_span.h"

namespace drel::cli {

// Puts both standard streams in binary mode where the platform has a text mode.
void init_console();

// Raw writes; nothing is added.
void out(std::string_view text);
void err(std::string_view text);
void flush_out();

// One formatted line with a line feed.
template <typename... Args>
void outln(fmt::format_string<Args...> f, Args&&... args) {
    std::string s = fmt::format(f, std::forward<Args>(args)...);
    s.push_back('\n');
    out(s);
}
template <typename... Args>
void errln(fmt::format_string<Args...> f, Args&&... args) {
    std::string s = fmt::format(f, std::forward<Args>(args)...);
    s.push_back('\n');
    err(s);
}

// A path built from argument bytes (UTF-8).
std::filesystem::path path_from_arg(std::string_view arg);
// The display text of a path (its bytes, invalid UTF-8 replaced).
std::string path_text(const std::filesystem::path& p);

// The error text of an input path that names neither a regular file nor a
// folder (a FIFO, a device, a socket), which is never read.
inline constexpr std::string_view kNotRegularFile = "일반 파일이 아닙니다";

// Reads a whole regular file; the error is the operating system's
// description (or kNotRegularFile). Opening never waits.
std::expected<std::vector<uint8_t>, std::string> read_whole_file(const std::filesystem::path& p);
// The bytes of a whole file for a reader that keeps views into them: a
// regular file of some size is mapped read-only (its pages come straight
// from the system's file cache, neither copied nor zeroed first), anything
// else is read as read_whole_file reads it. Same errors.
std::expected<platform::SharedSpan, std::string> read_shared_file(const std::filesystem::path& p);
// Writes a whole file through a temporary neighbour ("<name>.part-<pid>")
// that replaces it only once written in full, so a failed write leaves the
// old file (or none) and never one cut off. A symbolic link keeps naming the
// file it names, which is replaced; a device or FIFO is written as it is.
std::expected<void, std::string> write_whole_file(const std::filesystem::path& p,
                                                  const std::vector<uint8_t>& bytes);
// Creates a folder and its missing parents; errors are ignored by callers.
void create_folders(const std::filesystem::path& p);

// Keeps what a command is done with until the process ends, never taking it
// apart: handed over just before the command returns and the program exits,
// a loaded document then goes back to the system with the process in one
// piece instead of block by block (every paragraph freed, every large buffer
// unmapped). Only for the command's last step: nothing is freed before exit.
void keep_until_exit(std::shared_ptr<void> kept);
template <typename T>
void keep_until_exit(T&& value) {
    keep_until_exit(std::shared_ptr<void>(std::make_shared<std::remove_cvref_t<T>>(std::forward<T>(value))));
}

}  // namespace drel::cli
