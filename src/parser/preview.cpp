/*
 * Reads the preview picture and text stored beside a document and derives a picture's format and
 * pixel size from its first bytes. read_preview takes an open container and accepts either part
 * alone, while extract_thumbnail starts from raw file bytes, chooses between a ZIP package and a
 * compound file, and needs the picture. An unrecognised picture is still returned by both.
 */
#include "parser/preview.h"

#include <cstdlib>

#include "base/byte_cursor.h"
#include "base/utf.h"
#include "parser/format_stubs.h"
#include "platform/zip_reader.h"

namespace drel::parser {
namespace {

// The caller must have checked that four bytes exist at off.
uint32_t be32(std::span<const uint8_t> b, size_t off) {
    return (uint32_t{b[off]} << 24) | (uint32_t{b[off + 1]} << 16) | (uint32_t{b[off + 2]} << 8) | b[off + 3];
}

// Negates in 64 bits because the lowest value has no positive 32-bit counterpart: -2147483648
// gives 2147483648.
uint32_t magnitude(int32_t v) { return v < 0 ? static_cast<uint32_t>(-int64_t{v}) : static_cast<uint32_t>(v); }

}  // namespace

std::string image_format_name(std::span<const uint8_t> image) {
    switch (model::sniff_preview_image_format(image)) {
        case model::PreviewImageFormat::Png: return "png";
        case model::PreviewImageFormat::Bmp: return "bmp";
        case model::PreviewImageFormat::Gif: return "gif";
        default: return "unknown";
    }
}

std::pair<uint32_t, uint32_t> image_pixel_size(std::span<const uint8_t> image) {
    switch (model::sniff_preview_image_format(image)) {
        case model::PreviewImageFormat::Png:
            // PNG stores width and height high byte first at offsets 16 and 20, so 24 bytes must
            // be present.
            if (image.size() >= 24) return {be32(image, 16), be32(image, 20)};
            break;
        case model::PreviewImageFormat::Bmp:
            // The height is negative in a bitmap stored top row first, hence the magnitude.
            if (image.size() >= 26)
                return {magnitude(base::ByteCursor::peek<int32_t>(image, 18)),
                        magnitude(base::ByteCursor::peek<int32_t>(image, 22))};
            break;
        case model::PreviewImageFormat::Gif:
            if (image.size() >= 10)
                return {base::ByteCursor::peek<uint16_t>(image, 6), base::ByteCursor::peek<uint16_t>(image, 8)};
            break;
        default: break;
    }
    return {0, 0};
}

std::optional<std::string> read_preview_text(const StreamContainer& cfb) {
    if (!cfb.has_stream("/PrvText")) return std::nullopt;
    auto bytes = cfb.read("/PrvText");
    if (!bytes || bytes->size() < 2) return std::nullopt;
    std::string text;
    // The bound leaves out an odd last byte.
    for (size_t i = 0; i + 1 < bytes->size(); i += 2) {
        const uint16_t unit = static_cast<uint16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8));
        // Surrogates are skipped one unit at a time, so a character stored as the pair D83D DE00
        // adds nothing to the text.
        if (unit >= 0xD800 && unit <= 0xDFFF) continue;
        base::append_utf8(text, unit);
    }
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<model::Preview> read_preview(const StreamContainer& cfb) {
    std::optional<model::Bytes> image;
    if (cfb.has_stream("/PrvImage"))
        if (auto bytes = cfb.read("/PrvImage")) image = std::move(*bytes);
    auto text = read_preview_text(cfb);
    if (!image && !text) return std::nullopt;
    model::Preview p;
    // The format must be taken before the image is moved out in the next step.
    if (image) p.image_format = model::sniff_preview_image_format(*image);
    p.image = std::move(image);
    p.text = std::move(text);
    return p;
}

std::optional<Thumbnail> extract_thumbnail(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> data;
    const bool zip = bytes.size() >= 8 && bytes[0] == 0x50 && bytes[1] == 0x4B && bytes[2] == 0x03 && bytes[3] == 0x04;
    // A ZIP file that is no HWPX package goes on to the compound-file branch.
    if (zip && is_hwpx_package(bytes)) {
        auto archive = platform::ZipArchive::open_borrowed(bytes);
        if (!archive) return std::nullopt;
        const size_t n = archive->entry_count();
        bool found = false;
        for (size_t i = 0; i < n && !found; ++i) {
            // Matching by prefix leaves the file extension open. The first match decides: if it
            // cannot be read, no later entry is tried.
            if (!archive->entry_name(i).starts_with("Preview/PrvImage")) continue;
            found = true;
            // A preview larger than this is not a preview: refuse it rather
            // than inflate it whole.
            auto read = archive->read(i, kMaxHwpxPreviewSize);
            if (!read) return std::nullopt;
            data = std::move(*read);
        }
        if (!found) return std::nullopt;
    } else {
        auto cfb = open_cfb(bytes);
        if (!cfb || !cfb->has_stream("/PrvImage")) return std::nullopt;
        auto read = cfb->read("/PrvImage");
        if (!read) return std::nullopt;
        data = std::move(*read);
    }
    Thumbnail t;
    // Format and size are read from data, so both come before the move.
    t.format = image_format_name(data);
    std::tie(t.width, t.height) = image_pixel_size(data);
    t.data = std::move(data);
    return t;
}

}  // namespace drel::parser
