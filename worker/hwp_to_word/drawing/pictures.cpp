// Pictures: an HWP picture becomes a word picture with its placement,
// crop, border, shadow and colour adjustments; its embedded item becomes a
// media entry of the word document (legacy PCX pictures re-encoded as PNG).

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "platform/xml_reader.h"
#include "worker/hwp_to_word/drawing/drawing.h"

namespace mirn::hwp_to_word {

namespace {

constexpr uint64_t kPcxPixelLimit = 32000000;

// Expects a lower-case extension without a dot; the comparison is exact.
bool accepted_extension(std::string_view ext) {
    for (std::string_view e : {"jpeg", "tiff", "webp", "png", "jpg", "gif", "bmp", "tif", "svg", "emf", "wmf"})
        if (ext == e) return true;
    return false;
}

// Changes ASCII letters only and ignores the locale, so bytes of multi-byte characters pass
// through unchanged.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Low byte first: 0x34, 0x12 reads as 0x1234. There is no bounds check, so the caller must make
// sure that at + 1 lies inside the span.
uint16_t u16le(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// The whole text must be a number: "12px" and the empty string give nothing. The leading plus is
// skipped by hand because from_chars rejects it. Texts such as "inf" and "nan" do parse, so
// callers that need a finite value must test for it.
std::optional<double> parse_number(const std::string& text) {
    double v = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return v;
}

}  // namespace

const model::BinDataContent* find_bin_data_by_reference(const model::HwpDocument& hwp, uint32_t reference) {
    // A reference is a 1-based position in the DocInfo list of items; the
    // content list leaves out links and missing streams, so the entry's own
    // id finds the bytes. References beyond the list (the chart parts of a
    // package) name their item's id directly.
    if (reference == 0) return nullptr;
    const auto& entries = hwp.doc_info.bin_data_list;
    // The zero test above must come first, or the subtraction would wrap around. With three
    // entries, reference 2 uses entries[1], while reference 5 is looked up as id 5.
    if (reference - 1u < entries.size()) {
        const model::BinDataEntry& entry = entries[reference - 1u];
        if (entry.data_type == model::BinDataType::Link) return nullptr;
        return hwp.find_bin_data(entry.id);
    }
    // Ids are 16 bits wide. Without this test the cast would turn 65537 into 1 and find an
    // unrelated item.
    if (reference > 0xFFFF) return nullptr;
    return hwp.find_bin_data(static_cast<uint16_t>(reference));
}


Result<std::vector<uint8_t>> convert_pcx_to_png(std::span<const uint8_t> bytes) {
    // The length test guards the fixed header reads below, the furthest of which is at offset 65.
    if (bytes.size() < 128 || bytes[0] != 0x0A) return fail("INVALID_PCX");
    const uint16_t xmin = u16le(bytes, 4), ymin = u16le(bytes, 6), xmax = u16le(bytes, 8), ymax = u16le(bytes, 10);
    if (xmax < xmin || ymax < ymin) return fail("INVALID_PCX");
    // Both corners belong to the picture, hence the + 1: 0 to 639 is 640 wide. The 64-bit type
    // matters because 65536 by 65536 overflows 32 bits and would slip under the pixel limit as 0.
    const uint64_t w = uint64_t{xmax} - xmin + 1, h = uint64_t{ymax} - ymin + 1;
    if (w * h == 0 || w * h > kPcxPixelLimit) return fail("PCX_PIXEL_LIMIT");
    // 8-bit pictures of one plane keep their palette in the last 769 bytes.
    if (bytes[3] == 8 && bytes[65] == 1 && bytes.size() < 128 + 769)
        return fail("INVALID_PCX_PALETTE");
    auto image = drel::platform::decode_pcx(bytes, true, kPcxPixelLimit * 4);
    if (!image) return fail("INVALID_PCX_PIXELS");
    auto png = drel::platform::encode_png(*image, drel::platform::PngColor::Rgba);
    if (!png) return fail("PCX_PNG_ENCODING");
    return std::move(*png);
}

// Stores the picture's bytes in the document's media and returns the key they are stored under,
// which the caller puts into the image. Accepted formats share their bytes as they are; PCX is
// re-encoded under a .png name.
Result<std::string> convert_picture_asset_to_word(HwpToWordContext& ctx, uint16_t bin_id) {
    if (bin_id == 0) return fail("MISSING_PICTURE");
    const model::BinDataContent* item = find_bin_data_by_reference(ctx.hwp, bin_id);
    if (!item) return fail("MISSING_PICTURE");
    model::SharedBytes bytes = item->bin_data_shared_bytes_limited(kEmbeddedItemLimit);
    if (!bytes) return fail("PICTURE_LIMIT");
    if (bytes->empty()) return fail("EMPTY_PICTURE");
    const std::string ext = ascii_lower(item->extension);
    // The name is built from the item's own id, not from the reference passed in, so two
    // references that lead to the same item share one media entry.
    const std::string id = std::to_string(item->bin_data_id);
    if (accepted_extension(ext)) {
        std::string name = "hwp-" + id + "." + ext;
        ctx.document.media[name] = std::move(bytes);
        return name;
    }
    if (ext == "pcx") {
        auto png = convert_pcx_to_png(*bytes);
        if (!png) return std::unexpected(std::move(png.error()));
        std::string name = "hwp-" + id + ".png";
        ctx.document.media[name] = std::make_shared<const std::vector<uint8_t>>(std::move(*png));
        record_drawing_item(ctx.report, "pictureAsset", "visual-fallback", "LEGACY_PCX_TO_PNG");
        return name;
    }
    return fail("UNSUPPORTED_PICTURE_FORMAT");
}

Result<doc::Shadow> convert_picture_shadow(const PictureShadowEffect& e) {
    // A missing attribute takes its default, but one that is present and not a finite number gives
    // no value. That fails the shadow and, through convert_picture_to_word, the whole picture.
    auto number = [](const std::optional<std::string>& text, double absent) -> std::optional<double> {
        if (!text) return absent;
        const auto v = parse_number(*text);
        if (!v || !std::isfinite(*v)) return std::nullopt;
        return v;
    };
    const auto alpha = number(e.alpha, 1.0), radius = number(e.radius, 0.0), direction = number(e.direction, 0.0),
               distance = number(e.distance, 0.0);
    if (!alpha || !radius || !direction || !distance) return fail("INVALID_PICTURE_SHADOW");
    doc::Shadow s;
    if (e.color) {
        auto channel = [&](const std::optional<std::string>& t) -> std::optional<uint8_t> {
            const auto v = number(t, 0.0);
            if (!v) return std::nullopt;
            // Clamping has to come before the cast, which would be undefined outside the byte
            // range. Fractions are cut off: "300" becomes 255 and "127.9" becomes 127.
            return static_cast<uint8_t>(std::clamp(*v, 0.0, 255.0));
        };
        const auto r = channel(e.color->r), g = channel(e.color->g), b = channel(e.color->b);
        if (!r || !g || !b) return fail("INVALID_PICTURE_SHADOW");
        s.color = {*r, *g, *b};
    }
    const float a = static_cast<float>(*alpha);
    // Opacity from 0 to 1 is turned into a transparency percentage: alpha 0.25 gives 75. An alpha
    // above 1 is held at 0, and a missing one counts as opaque.
    s.transparency = std::min(std::max(1.0f - a, 0.0f), 1.0f) * 100.0f;
    s.blur = static_cast<float>(*radius) / 100.0f;
    s.distance = static_cast<float>(*distance) / 100.0f;
    s.angle = static_cast<float>(*direction);
    // Only the exact text "0" turns rotation off; a missing style or any other text leaves it on.
    s.rot_with_shape = !(e.rotation_style && *e.rotation_style == "0");
    return s;
}

// Flattens the nested colour record into the form convert_picture_shadow reads. Without RGB values
// the colour stays unset, and the shadow then keeps its default colour.
std::optional<PictureShadowEffect> picture_shadow_effect(const model::Picture& picture) {
    if (!picture.shadow_effect) return std::nullopt;
    const model::PictureShadowEffect& kept = *picture.shadow_effect;
    PictureShadowEffect out{kept.alpha, kept.radius, kept.direction, kept.distance, kept.rotation_style, {}};
    if (kept.effects_color && kept.effects_color->rgb) {
        const auto& rgb = *kept.effects_color->rgb;
        out.color = PictureShadowEffect::Color{rgb.r, rgb.g, rgb.b};
    }
    return out;
}

// Percentages are written in thousandths: brightness 20 becomes 20000. Effects other than 1 and 2
// add no element, and with nothing to adjust the blip is empty.
std::string picture_blip_xml(int8_t brightness, int8_t contrast, uint8_t effect, float transparency) {
    std::string x = "<a:blip xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
    if (brightness != 0 || contrast != 0)
        x += fmt::format("<a:lum bright=\"{}\" contrast=\"{}\"/>", int32_t{brightness} * 1000, int32_t{contrast} * 1000);
    if (effect == 1) x += "<a:grayscl/>";
    else if (effect == 2) x += "<a:biLevel thresh=\"50000\"/>";
    // The attribute is the opacity left over, so transparency 30 gives 70000. Transparency must
    // not exceed 100, since a negative value cannot be cast to an unsigned integer.
    if (transparency > 0)
        x += fmt::format("<a:alphaModFix amt=\"{}\"/>", static_cast<uint32_t>(std::round((100.0f - transparency) * 1000.0f)));
    x += "</a:blip>";
    return x;
}

Result<std::optional<doc::InlineObject>> convert_picture_to_word(HwpToWordContext& ctx, const model::Picture& pic) {
    // The bytes are stored first because both the image and its blip refer to the media name, and
    // a picture that fails here is not yet counted in the report.
    auto media = convert_picture_asset_to_word(ctx, pic.bin_data_id);
    if (!media) return std::unexpected(std::move(media.error()));
    ctx.report.source.pictures += 1;
    record_drawing_item(ctx.report, "picture", "native", "NATIVE_PICTURE");
    auto placement = convert_drawing_placement(pic.common, pic.component);
    if (!placement) return std::unexpected(std::move(placement.error()));
    place_aligned_with_offset(ctx, pic.common, *placement);

    doc::obj::Image image;
    image.media = *media;
    image.alt = pic.common.description;
    image.float_ = std::move(*placement);
    image.w = hwp_pt(pic.common.width);
    image.h = hwp_pt(pic.common.height);
    // The crop is in the coordinates of the picture's own size, which the
    // record keeps beside the shape's original size (they differ when the
    // picture was inserted at another resolution); older records lack it.
    const bool own_size = pic.dim_width != 0 && pic.dim_height != 0;
    const float W = static_cast<float>(own_size ? pic.dim_width : pic.component.org_width);
    const float H = static_cast<float>(own_size ? pic.dim_height : pic.component.org_height);
    const auto& crop = pic.crop;  // left, top, right, bottom
    // A zero size would divide by zero, and an empty or inverted rectangle describes no crop, so
    // in these cases the image keeps its default crop.
    if (W != 0 && H != 0 && crop[2] > crop[0] && crop[3] > crop[1]) {
        auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
        // Edge positions become the share cut off each side. For a width of 1000, left 100 and
        // right 900 give 0.1 and 1 - 0.9 = 0.1. Edges outside the picture clamp to no cut.
        image.crop = {unit(static_cast<float>(crop[0]) / W), unit(static_cast<float>(crop[1]) / H),
                      unit(1.0f - static_cast<float>(crop[2]) / W), unit(1.0f - static_cast<float>(crop[3]) / H)};
    }

    doc::PictureAppearance look;
    // A border of line type 0 draws nothing, whatever its width.
    if ((pic.border.attr & 0x3F) != 0) look.stroke = rgb_from_hwp(pic.border.color);
    look.stroke_width = hwp_pt(std::max<int32_t>(pic.border.width, 0));
    look.line = shape_line_from_attr(pic.border.attr);
    // The alpha byte is used as a transparency percentage. The cap at 100 keeps the opacity
    // computed in picture_blip_xml from going negative.
    look.transparency = static_cast<float>(std::min<uint8_t>(pic.alpha, 100));
    if (const auto effect = picture_shadow_effect(pic)) {
        auto shadow = convert_picture_shadow(*effect);
        if (!shadow) return std::unexpected(std::move(shadow.error()));
        look.effects.shadow = *shadow;
    }
    // The conditions match the arguments of picture_blip_xml, so an adjustment added there must be
    // tested here too, or it is lost when it is the only one set.
    if (pic.brightness != 0 || pic.contrast != 0 || pic.effect != 0 || look.transparency > 0) {
        doc::PictureBlip blip;
        blip.media = *media;
        blip.source = doc::Shared<doc::Embedded>(
            doc::Embedded{picture_blip_xml(pic.brightness, pic.contrast, pic.effect, look.transparency), {}});
        look.blip = std::move(blip);
    }
    image.appearance = doc::Shared<doc::PictureAppearance>(std::move(look));
    // The image is moved into the call, so everything on it, including the appearance, must be set
    // before this point.
    auto done = convert_caption_to_word(ctx, doc::InlineObject{std::move(image)}, pic.caption ? &*pic.caption : nullptr);
    if (!done) return std::unexpected(std::move(done.error()));
    return std::optional<doc::InlineObject>(std::move(*done));
}

}  // namespace mirn::hwp_to_word
