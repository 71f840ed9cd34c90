#pragma once
// Options and naming of the thumbnail command.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands.h"

namespace drel::cli {

enum class ThumbnailMode { File, Base64, DataUri };

struct ThumbnailOptions {
    std::string input;
    ThumbnailMode mode = ThumbnailMode::File;
    std::optional<std::string> output;
};

// Left to right: the last mode option wins, "-o"/"--output" takes the next
// argument (none left ends the scan), anything else is skipped.
ThumbnailOptions parse_thumbnail_options(Args args);
// "image/png", "image/bmp", "image/gif", else "application/octet-stream".
std::string_view thumbnail_mime(std::string_view kind);
// "output/{stem}_thumb.{kind}".
std::filesystem::path default_thumbnail_path(std::string_view input, std::string_view kind);

}  // namespace drel::cli
