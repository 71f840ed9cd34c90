// Pictures: embedding as data URIs, effects, crops, placement and tiles.

#include "renderer/svg/svg_image.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "base/base64.h"
#include "emf/converter/player.h"
#include "emf/parser/records.h"
#include "platform/image.h"
#include "renderer/svg/svg_draw.h"
#include "renderer/svg/svg_format.h"
#include "wmf/converter/player.h"

namespace drel::render {

using detail::fixed;
using detail::num;

namespace {

// The length test guards the comparison, which reads as many bytes as the signature has.
bool starts_with(std::span<const uint8_t> b, std::initializer_list<uint8_t> sig) {
    if (b.size() < sig.size()) return false;
    return std::equal(sig.begin(), sig.end(), b.begin());
}

// Like the three readers below, this does no bounds check: the caller must know that the last byte
// read lies inside the span.
uint32_t u32le(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint32_t u32be(std::span<const uint8_t> b, size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
           (static_cast<uint32_t>(b[at + 2]) << 8) | static_cast<uint32_t>(b[at + 3]);
}
uint16_t u16be(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>((b[at] << 8) | b[at + 1]); }
uint16_t u16le(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// The bytes that p.mime describes: the converted ones, or the input when nothing was converted.
// The result is a view, so both p and the input must outlive its use.
std::span<const uint8_t> bytes_of(const PreparedImage& p, std::span<const uint8_t> input) {
    return p.converted.empty() ? input : std::span<const uint8_t>(p.converted);
}

std::string data_uri(std::string_view mime, std::span<const uint8_t> bytes) {
    std::string uri;
    // 13 is the length of "data:" plus ";base64,". Base64 writes 4 characters for every 3 bytes
    // begun, so 10 bytes take 16, and one reservation covers the whole text.
    uri.reserve(mime.size() + 13 + (bytes.size() + 2) / 3 * 4);
    uri += "data:";
    uri += mime;
    uri += ";base64,";
    base::append_base64(uri, bytes);
    return uri;
}

void placeholder_rect(SvgRenderer& r, const layout::BoundingBox& box) {
    r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="{}" fill="#cccccc" stroke="#999999" )~"
                            R"~(stroke-dasharray="4"/>)~"
                            "\n",
                            num(box.x), num(box.y), num(box.width), num(box.height));
}

// Written straight into the page text: the data address of a picture can be
// megabytes long, and a string of its own would copy it once more.
void append_image_element(std::string& out, const layout::BoundingBox& box, std::string_view aspect,
                          std::string_view uri, std::string_view filter) {
    // The filter is either empty or a complete attribute with its leading space, which is why it
    // follows the closing quote of href directly.
    fmt::format_to(std::back_inserter(out),
                   R"~(<image x="{}" y="{}" width="{}" height="{}" preserveAspectRatio="{}" href="{}"{}/>)~"
                   "\n",
                   num(box.x), num(box.y), num(box.width), num(box.height), aspect, uri, filter);
}

}  // namespace

// Judges by the leading bytes alone. Input shorter than 8 bytes can match just the PCX test at the
// end.
std::string_view detect_image_mime(std::span<const uint8_t> b) {
    if (b.size() >= 8) {
        if (starts_with(b, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A})) return "image/png";
        if (starts_with(b, {0xFF, 0xD8, 0xFF})) return "image/jpeg";
        if (starts_with(b, {'G', 'I', 'F', '8', '7', 'a'}) || starts_with(b, {'G', 'I', 'F', '8', '9', 'a'}))
            return "image/gif";
        if (starts_with(b, {'B', 'M'})) return "image/bmp";
        // Read little-endian, so the first value stands for the file bytes D7 CD C6 9A in that
        // order.
        const uint32_t w = u32le(b, 0);
        if (w == 0x9AC6CDD7 || w == 0x00090001) return "image/x-wmf";
        // The two signatures are the little-endian and the big-endian form of TIFF.
        if (starts_with(b, {0x49, 0x49, 0x2A, 0x00}) || starts_with(b, {0x4D, 0x4D, 0x00, 0x2A})) return "image/tiff";
    }
    // Keeps the two byte reads below inside the span.
    if (b.size() < 2) return "application/octet-stream";
    if (b[0] == 0x0A && b[1] == 0x05) return "image/x-pcx";
    return "application/octet-stream";
}

// detect_image_mime does not return the SVG type; prepare_image_for_svg sets it after it has
// converted a metafile. SVG bytes given as input are therefore not accepted by this test in
// draw_image.
bool is_displayable_image_mime(std::string_view mime) {
    return mime == "image/png" || mime == "image/jpeg" || mime == "image/gif" || mime == "image/bmp" ||
           mime == "image/svg+xml";
}

namespace {

platform::PngPacking packing_for(PictureUse use) {
    return use == PictureUse::DrawnHere ? platform::PngPacking::Passing : platform::PngPacking::Standard;
}

}  // namespace

std::optional<std::vector<uint8_t>> reencode_image_png(std::span<const uint8_t> bytes, PictureUse use) {
    std::optional<platform::RgbaImage> img;
    const std::string_view mime = detect_image_mime(bytes);
    if (mime == "image/bmp") {
        img = platform::decode_bmp(bytes);
    } else if (mime == "image/x-pcx") {
        // The flag is false here and true in pcx_to_png, so the two functions are not
        // interchangeable for PCX input. prepare_image_for_svg goes through pcx_to_png.
        img = platform::decode_pcx(bytes, false);
    }
    if (!img) return std::nullopt;
    return platform::encode_png(*img, platform::PngColor::Auto, packing_for(use));
}

std::optional<std::vector<uint8_t>> pcx_to_png(std::span<const uint8_t> bytes, PictureUse use) {
    auto img = platform::decode_pcx(bytes, true);
    if (!img) return std::nullopt;
    return platform::encode_png(*img, platform::PngColor::Auto, packing_for(use));
}

// Keeps mime and bytes in step: the type changes only together with a successful conversion. After
// a failure converted stays empty and mime still describes the input.
PreparedImage prepare_image_for_svg(std::span<const uint8_t> bytes, PictureUse use) {
    PreparedImage p;
    p.mime = detect_image_mime(bytes);
    // EMF pictures are played into an SVG document of their own; one that
    // does not play keeps its bytes and is drawn as a placeholder.
    if (emf::looks_like_emf(bytes)) {
        if (auto svg = emf::emf_svg_document(bytes)) {
            p.converted.assign(svg->begin(), svg->end());
            p.mime = "image/svg+xml";
        }
        return p;
    }
    // A BMP that cannot be decoded keeps its type and is still embedded as it is, since BMP counts
    // as displayable. A PCX that fails ends as a placeholder in draw_image.
    if (p.mime == "image/bmp") {
        if (auto png = reencode_image_png(bytes, use)) {
            p.converted = std::move(*png);
            p.mime = "image/png";
        }
    } else if (p.mime == "image/x-pcx") {
        if (auto png = pcx_to_png(bytes, use)) {
            p.converted = std::move(*png);
            p.mime = "image/png";
        }
    } else if (p.mime == "image/x-wmf") {
        // Metafiles play into an SVG document; one that does not play keeps
        // its bytes and is drawn as a placeholder.
        if (auto svg = wmf::play_wmf_to_svg(wmf::new_wmf_player_state(), bytes)) {
            p.converted.assign(svg->begin(), svg->end());
            p.mime = "image/svg+xml";
        }
    }
    return p;
}

std::string image_data_uri(std::span<const uint8_t> bytes) {
    // Converts on every call. The other overload takes a picture already prepared, which saves a
    // second conversion when the caller needs it for more than the address.
    return image_data_uri(prepare_image_for_svg(bytes), bytes);
}

// The bytes must be the ones the picture was prepared from, because an unconverted PreparedImage
// holds no bytes of its own.
std::string image_data_uri(const PreparedImage& prepared, std::span<const uint8_t> bytes) {
    return data_uri(prepared.mime, bytes_of(prepared, bytes));
}

// Reads the size from the file header without decoding the picture. An SVG made from a metafile
// has no entry here, so callers need a way to draw without a size.
std::optional<std::pair<uint32_t, uint32_t>> image_pixel_size(std::span<const uint8_t> b) {
    // 24 bytes reach to the end of the PNG height field; BMP needs 26 and tests for that itself.
    if (b.size() < 24) return std::nullopt;
    if (starts_with(b, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A})) {
        // The PNG header chunk follows the 8-byte signature, and its length and type take 8 more,
        // so the width starts at 16.
        return std::pair{u32be(b, 16), u32be(b, 20)};
    }
    if (starts_with(b, {0xFF, 0xD8, 0xFF})) {
        size_t i = 2;
        // The bound covers the furthest read in the loop, the width's last byte at i + 8.
        while (i + 9 < b.size()) {
            if (b[i] != 0xFF) {
                ++i;
                continue;
            }
            const uint8_t m = b[i + 1];
            // C0 to CF are the frame headers that hold the size, except C4, C8 and CC, which mark
            // other segments. The height comes before the width.
            if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
                const uint16_t h = u16be(b, i + 5);
                const uint16_t w = u16be(b, i + 7);
                if (w != 0 && h != 0) return std::pair<uint32_t, uint32_t>{w, h};
            }
            // The segment length counts its own two bytes but not the two marker bytes: a length
            // of 16 moves on by 18. Even a length of 0 moves on by 2, so the loop ends.
            i = i + 2 + u16be(b, i + 2);
        }
        return std::nullopt;
    }
    if (starts_with(b, {'G', 'I', 'F', '8', '7', 'a'}) || starts_with(b, {'G', 'I', 'F', '8', '9', 'a'})) {
        return std::pair<uint32_t, uint32_t>{u16le(b, 6), u16le(b, 8)};
    }
    if (starts_with(b, {'B', 'M'}) && b.size() >= 26) {
        const int32_t h = static_cast<int32_t>(u32le(b, 22));
        // A negative height marks rows stored from the top down, and only its size matters: -100
        // gives 100. Negating in unsigned arithmetic keeps the smallest 32-bit value from
        // overflowing.
        const uint32_t ah = h < 0 ? static_cast<uint32_t>(0u - static_cast<uint32_t>(h)) : static_cast<uint32_t>(h);
        return std::pair<uint32_t, uint32_t>{u32le(b, 18), ah};
    }
    return std::nullopt;
}

void draw_image_tiles(SvgRenderer& r, std::span<const uint8_t> bytes, std::string_view uri,
                      const layout::BoundingBox& box, bool tile_x, bool tile_y,
                      std::optional<std::pair<double, double>> natural_size, std::string_view filter) {
    // A given natural size wins over the pixel size read from the bytes. The bytes serve for
    // measuring only; the picture itself comes from uri.
    std::optional<std::pair<double, double>> size = natural_size;
    if (!size) {
        if (auto px = image_pixel_size(bytes)) size = std::pair<double, double>(px->first, px->second);
    }
    if (!size) {
        // Without a size there is no tile to repeat, so the picture is stretched once over the
        // box.
        append_image_element(r.output, box, "none", uri, filter);
        return;
    }
    const auto [iw, ih] = *size;
    ++r.id_counter;
    const std::string id = fmt::format("tile-pat-{}", r.id_counter);
    // Along an axis that does not repeat, the cell is as long as the box, so the picture appears
    // there once. A 50 by 40 picture tiled along x in a 300 by 200 box has cells of 50 by 200,
    // giving one row along the top edge.
    const double cw = tile_x ? iw : box.width;
    const double ch = tile_y ? ih : box.height;
    r.defs.push_back(fmt::format(R"~(<pattern id="{}" x="{}" y="{}" width="{}" height="{}" )~"
                                 R"~(patternUnits="userSpaceOnUse"><image width="{}" height="{}" )~"
                                 R"~(preserveAspectRatio="none" href="{}"{}/></pattern>)~"
                                 "\n",
                                 id, num(box.x), num(box.y), num(cw), num(ch), num(iw), num(ih), uri, filter));
    r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="{}" fill="url(#{})"/>)~"
                            "\n",
                            num(box.x), num(box.y), num(box.width), num(box.height), id);
}

void draw_image(SvgRenderer& r, const layout::ImageNode& image, const layout::BoundingBox& box) {
    if (!image.data) {
        placeholder_rect(r, box);
        return;
    }
    const std::vector<uint8_t>& input = *image.data;
    // Both prepared and input must live to the end of the function, because embedded below is a
    // view of one of them.
    const PreparedImage prepared = prepare_image_for_svg(input, r.picture_use);
    // A format that no viewer draws (TIFF, an unconverted metafile, unknown
    // bytes) would leave an empty frame: show the placeholder instead.
    if (!is_displayable_image_mime(prepared.mime)) {
        placeholder_rect(r, box);
        return;
    }
    const std::span<const uint8_t> embedded = bytes_of(prepared, input);
    const std::string uri = data_uri(prepared.mime, embedded);

    const int b = std::clamp<int>(image.brightness, -100, 100);
    const int c = std::clamp<int>(image.contrast, -100, 100);
    const bool bc_group = b != 0 || c != 0;
    if (bc_group) {
        // The id is made from the two values, so pictures with equal settings share one
        // definition; the insert reports whether this is the first of them.
        const std::string id = fmt::format("quib-img-bc-b{}c{}", b, c);
        if (r.image_filter_ids.insert(id).second) {
            const double slope = (c + 100) / 100.0;
            // Contrast turns around middle grey, then brightness shifts the result. Contrast 50
            // with brightness 10 gives slope 1.5 and intercept 0.5 - 0.75 + 0.1 = -0.15. With both
            // at 0 it would be slope 1 and intercept 0, which changes nothing.
            const double intercept = 0.5 - slope * 0.5 + b / 100.0;
            const std::string s = fixed(slope, 4);
            const std::string i = fixed(intercept, 4);
            r.defs.push_back(fmt::format(
                R"~(<filter id="{0}" color-interpolation-filters="sRGB"><feComponentTransfer>)~"
                R"~(<feFuncR type="linear" slope="{1}" intercept="{2}"/><feFuncG type="linear" slope="{1}" )~"
                R"~(intercept="{2}"/><feFuncB type="linear" slope="{1}" intercept="{2}"/><feFuncA type="identity"/>)~"
                R"~(</feComponentTransfer></filter>)~"
                "\n",
                id, s, i));
        }
        r.output += fmt::format(R"~(<g filter="url(#{})">)~"
                                "\n",
                                id);
    }

    std::string filter;
    // Effects 1 to 3 all turn the picture grey by weighted channels. This filter sits on the image
    // inside the brightness group, so grey is computed first and brightness and contrast act on
    // the result.
    if (image.effect >= 1 && image.effect <= 3) {
        ++r.id_counter;
        const std::string id = fmt::format("imgfx-{}", r.id_counter);
        std::string def = fmt::format(R"~(<filter id="{}" color-interpolation-filters="sRGB"><feColorMatrix )~"
                                      R"~(type="matrix" values="0.2126 0.7152 0.0722 0 0 0.2126 0.7152 0.0722 0 0 )~"
                                      R"~(0.2126 0.7152 0.0722 0 0 0 0 0 1 0"/>)~",
                                      id);
        // Effect 2 adds a threshold: a discrete table of two values sends levels below one half to
        // 0 and the rest to 1, leaving black and white.
        if (image.effect == 2) {
            def += R"~(<feComponentTransfer><feFuncR type="discrete" tableValues="0 1"/><feFuncG type="discrete" )~"
                   R"~(tableValues="0 1"/><feFuncB type="discrete" tableValues="0 1"/><feFuncA type="identity"/>)~"
                   R"~(</feComponentTransfer>)~";
        }
        def += "</filter>\n";
        r.defs.push_back(std::move(def));
        filter = fmt::format(R"~( filter="url(#{})")~", id);
    }

    const uint8_t mode = image.fill_mode;
    if (mode <= 4) {
        // Mode 0 repeats both ways, 1 and 2 along x only, 3 and 4 along y only.
        const bool tx = mode == 0 || mode == 1 || mode == 2;
        const bool ty = mode == 0 || mode == 3 || mode == 4;
        draw_image_tiles(r, embedded, uri, box, tx, ty, image.original_size, filter);
    } else if (mode == 15) {
        // Scaled to fit inside the box with its proportions kept, and centred.
        append_image_element(r.output, box, "xMidYMid meet", uri, filter);
    } else if (mode >= 6 && mode <= 14) {
        std::optional<std::pair<double, double>> size = image.original_size;
        if (!size) {
            if (auto px = image_pixel_size(embedded)) size = std::pair<double, double>(px->first, px->second);
        }
        // Column 0 left, 1 centre, 2 right; row 0 top, 1 middle, 2 bottom.
        static constexpr int kCol[] = {1, 1, 1, 0, 0, 0, 2, 2, 2};
        static constexpr int kRow[] = {1, 0, 2, 1, 0, 2, 1, 0, 2};
        static constexpr std::string_view kAlign[] = {"xMidYMid meet", "xMidYMin meet", "xMidYMax meet",
                                                      "xMinYMid meet", "xMinYMin meet", "xMinYMax meet",
                                                      "xMaxYMid meet", "xMaxYMin meet", "xMaxYMax meet"};
        // The index into all three tables above, which must stay in the same order. Mode 9 gives
        // 3: column 0, row 1 and "xMinYMid meet", all meaning left and middle.
        const int k = mode - 6;
        if (size) {
            const auto [iw, ih] = *size;
            // With a box from 10 and 100 wide, a picture 40 wide starts at 10, 40 or 70. One wider
            // than the box can start left of it, which is why the clip path below is needed.
            const double px = kCol[k] == 0 ? box.x : kCol[k] == 1 ? box.x + (box.width - iw) / 2 : box.x + box.width - iw;
            const double py = kRow[k] == 0 ? box.y : kRow[k] == 1 ? box.y + (box.height - ih) / 2 : box.y + box.height - ih;
            ++r.id_counter;
            const std::string id = fmt::format("fill-clip-{}", r.id_counter);
            r.defs.push_back(fmt::format(R"~(<clipPath id="{}"><rect x="{}" y="{}" width="{}" height="{}"/></clipPath>)~"
                                         "\n",
                                         id, num(box.x), num(box.y), num(box.width), num(box.height)));
            fmt::format_to(std::back_inserter(r.output),
                           R"~(<g clip-path="url(#{})"><image x="{}" y="{}" width="{}" height="{}" )~"
                           R"~(preserveAspectRatio="none" href="{}"{}/></g>)~"
                           "\n",
                           id, num(px), num(py), num(iw), num(ih), uri, filter);
        } else {
            // With no size known, the viewer does the aligning. The picture is then scaled to fit
            // the box instead of keeping its natural size.
            append_image_element(r.output, box, kAlign[k], uri, filter);
        }
    } else {
        // FitToSize, or no fill mode: stretched, or cropped when the crop is
        // not the whole picture.
        bool drawn = false;
        if (image.crop) {
            if (auto px = image_pixel_size(embedded)) {
                const double iw = px->first, ih = px->second;
                // Crop edges count 75 units to a picture pixel, so an edge at 7500 lies at pixel
                // 100.
                const double cl = image.crop->left / 75.0;
                const double ct = image.crop->top / 75.0;
                // Converted before the subtraction, so the difference is taken in floating point
                // and cannot overflow an integer.
                const double cw = (static_cast<double>(image.crop->right) - image.crop->left) / 75.0;
                const double ch = (static_cast<double>(image.crop->bottom) - image.crop->top) / 75.0;
                // The tolerances let a crop rounded from the full size pass as no crop. For a 200
                // by 100 picture, edges 0, 0, 15000 and 7500 give exactly 200 by 100 and take the
                // plain path; a right edge of 7500 gives a width of 100 and is cropped.
                if (cl > 0.5 || ct > 0.5 || std::abs(cw - iw) > 1.0 || std::abs(ch - ih) > 1.0) {
                    // The nested svg element shows only its viewBox, stretched over the box. The
                    // image inside keeps its full pixel size so that the viewBox can be given in
                    // picture pixels.
                    fmt::format_to(
                        std::back_inserter(r.output),
                        R"~(<svg x="{}" y="{}" width="{}" height="{}" viewBox="{} {} {} {}" preserveAspectRatio="none">)~"
                        R"~(<image width="{}" height="{}" preserveAspectRatio="none" href="{}"{}/></svg>)~"
                        "\n",
                        num(box.x), num(box.y), num(box.width), num(box.height), num(cl), num(ct), num(cw), num(ch),
                        num(iw), num(ih), uri, filter);
                    drawn = true;
                }
            }
        }
        // Also taken when a crop is set but the pixel size cannot be read; the whole picture is
        // then shown.
        if (!drawn) append_image_element(r.output, box, "none", uri, filter);
    }

    // Closes the group opened above. No branch in between may return early, or the page would be
    // left with an open tag.
    if (bc_group) r.output += "</g>\n";
}

}  // namespace drel::render
