#pragma once
// Picture bytes made ready for SVG embedding: format sniffing, re-encoding of
// BMP and PCX to PNG, data URIs and picture sizes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace drel::render {

// MIME type by signature ("application/octet-stream" when unknown).
std::string_view detect_image_mime(std::span<const uint8_t> bytes);

// Where the page's pictures go. `Kept`: the SVG is written out; converted
// pictures are packed the standard way, the same bytes every time.
// `DrawnHere`: this process draws the SVG at once (the PDF export); they are
// packed the quickest way, with the same pixels.
enum class PictureUse : uint8_t { Kept, DrawnHere };

struct PreparedImage {
    // The converted bytes; empty when the input itself is embedded.
    std::vector<uint8_t> converted;
    std::string_view mime;
};

// BMP and PCX become PNG; an EMF or WMF metafile that plays becomes an SVG
// document ("image/svg+xml"); one that does not keeps its bytes (a WMF stays
// "image/x-wmf"); everything else keeps its bytes. `bytes_of` gives the bytes
// to embed.
PreparedImage prepare_image_for_svg(std::span<const uint8_t> bytes, PictureUse use = PictureUse::Kept);

// True for the types an SVG viewer draws inside an <image> element.
bool is_displayable_image_mime(std::string_view mime);

// "data:{mime};base64,{encoded}" of the prepared picture.
std::string image_data_uri(std::span<const uint8_t> bytes);
// The same of a picture already prepared from `bytes`.
std::string image_data_uri(const PreparedImage& prepared, std::span<const uint8_t> bytes);

// Width and height from the PNG, JPEG, GIF or BMP header.
std::optional<std::pair<uint32_t, uint32_t>> image_pixel_size(std::span<const uint8_t> bytes);

// BMP (or PCX) bytes re-encoded as PNG; nothing when they do not decode.
std::optional<std::vector<uint8_t>> reencode_image_png(std::span<const uint8_t> bytes,
                                                       PictureUse use = PictureUse::Kept);

// PCX bytes as PNG with pure white pixels transparent.
std::optional<std::vector<uint8_t>> pcx_to_png(std::span<const uint8_t> bytes, PictureUse use = PictureUse::Kept);

}  // namespace drel::render
