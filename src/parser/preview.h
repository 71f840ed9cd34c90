#pragma once
// The previews an HWP 5 file carries beside the document ("/PrvImage", a
// PNG, BMP or GIF picture, and "/PrvText", UTF-16LE text), and the thumbnail
// of an HWP 5 file or an HWPX package.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/document.h"
#include "parser/cfb_reader.h"

namespace drel::parser {

std::optional<model::Preview> read_preview(const StreamContainer& cfb);
std::optional<std::string> read_preview_text(const StreamContainer& cfb);

struct Thumbnail {
    std::string format;  // "png", "bmp", "gif" or "unknown"
    std::vector<uint8_t> data;
    uint32_t width = 0;  // 0 when the image header cannot be read
    uint32_t height = 0;
};

// Largest preview part read from an HWPX package.
inline constexpr uint64_t kMaxHwpxPreviewSize = 0x1000000;  // 16 MiB

// The preview picture of an HWP 5 file (strict container only) or of an
// HWPX package ("Preview/PrvImage…"), with its format and pixel size. None
// when there is no readable preview.
std::optional<Thumbnail> extract_thumbnail(std::span<const uint8_t> bytes);

// "png", "bmp", "gif" or "unknown" by the image's first bytes.
std::string image_format_name(std::span<const uint8_t> image);
// Pixel size from a PNG, BMP or GIF header; 0 x 0 when it cannot be read.
std::pair<uint32_t, uint32_t> image_pixel_size(std::span<const uint8_t> image);

}  // namespace drel::parser
