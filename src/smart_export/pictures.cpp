// Pictures: PNG images of the "pictures" map placed with their own box,
// crop and texts. The bytes of one picture id are stored once per export.

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "smart_export/objects.h"

namespace drel::smart_export {

namespace {

// Builds picture objects from JSON entries and stores their PNG bytes in the document.
// build_picture_placement first gets the image through stored_picture, which decodes and checks it
// on first use and afterwards answers from a map in the context. It then derives size, crop and
// position from the entry, so several placements can share one stored image. The result is
// anchored to the paper; place_picture_inline turns it into an inline object afterwards.
constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Reads four bytes without a bounds check, so the caller must make sure they exist. The bytes 0,
// 0, 1, 0 give 256.
uint32_t big_endian_u32(const model::Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

// Decodes, checks and stores the picture under `id` (once per export).
Result<SmartExportContext::StoredPicture> stored_picture(SmartExportContext& context, const std::string& id) {
    // Pictures that failed a check are not in the map, so they are decoded and checked again on
    // the next use.
    if (const auto it = context.stored_pictures.find(id); it != context.stored_pictures.end()) return it->second;
    std::string_view text;
    if (context.input)
        if (const Json* pictures = member(*context.input, "pictures"))
            if (const Json* asset = member(*pictures, id)) text = text_member(*asset, "bytes").value_or("");
    auto decoded = base::base64_decode(text);
    if (!decoded) return fail("Invalid image");
    model::Bytes bytes = std::move(*decoded);
    // The size test has to come first, because std::equal reads eight bytes from the start.
    if (bytes.size() < kMinPngBytes || bytes.size() > kMaxPngBytes ||
        !std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin()))
        return fail("Invalid PNG");
    // In a PNG the width and height of the header chunk follow the 8-byte signature, the chunk
    // length and the chunk type, hence 16 and 20.
    const uint32_t pw = big_endian_u32(bytes, 16);
    const uint32_t ph = big_endian_u32(bytes, 20);
    // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the limit.
    if (pw == 0 || ph == 0 || uint64_t(pw) * ph > kMaxPngPixels) return fail("Image limit");

    auto& contents = context.document.bin_data_contents;
    // Ids above 60,000 belong to charts.
    if (contents.size() + 1 > kMaxPictureId) return fail("Asset limit");
    // Ids count from 1 over the whole binary data list, not just pictures: with two items stored,
    // the next is 3. The content and its list entry must carry the same id.
    const auto n = static_cast<uint16_t>(contents.size() + 1);
    contents.push_back(model::BinDataContent::in_memory(n, std::move(bytes), "png"));
    model::BinDataEntry entry;
    entry.attr = 0x0101;
    entry.id = n;
    entry.data_type = model::BinDataType::Embedding;
    entry.compression = 0;
    entry.status = 1;
    entry.extension = "png";
    context.document.doc_info.bin_data_list.push_back(std::move(entry));
    context.document.doc_info.modified = true;
    const SmartExportContext::StoredPicture stored{n, pw, ph};
    context.stored_pictures.emplace(id, stored);
    return stored;
}

}  // namespace

// No crop object means nothing is cut off, but a crop object must give the requested side as a
// number from 0 up to, but not including, 1.
Result<double> read_crop_fraction(const Json* crop, std::string_view side) {
    if (!crop) return 0.0;
    const auto v = number_member(*crop, side);
    if (!v || !std::isfinite(*v) || *v < 0 || *v >= 1) return fail("Invalid image crop");
    return *v;
}

Result<model::Picture> build_positioned_picture(SmartExportContext& context, const Json& entry, bool behind) {
    return build_picture_placement(context, entry, behind, std::nullopt);
}

Result<model::Picture> build_picture_placement(SmartExportContext& context, const Json& entry, bool behind,
                                               std::optional<uint32_t> instance) {
    const std::string id(text_member(entry, "id").value_or(""));
    // Must be read before stored_picture, which adds the id to the map.
    const bool first_placement = !context.stored_pictures.contains(id);
    auto stored = stored_picture(context, id);
    if (!stored) return std::unexpected(stored.error());

    const auto width = require_number(entry, "width");
    if (!width) return std::unexpected(width.error());
    const auto height = require_number(entry, "height");
    if (!height) return std::unexpected(height.error());

    const Json* crop = member(entry, "crop");
    double f[4];
    static constexpr std::string_view kSides[4] = {"left", "top", "right", "bottom"};
    for (size_t i = 0; i < 4; ++i) {
        auto v = read_crop_fraction(crop, kSides[i]);
        if (!v) return std::unexpected(v.error());
        f[i] = *v;
    }
    // Each side may be valid alone and still leave nothing: left 0.6 and right 0.5 add up to 1.1.
    if (f[0] + f[2] >= 1 || f[1] + f[3] >= 1) return fail("Invalid image crop");

    const auto x = require_number(entry, "x");
    if (!x) return std::unexpected(x.error());
    const auto y = require_number(entry, "y");
    if (!y) return std::unexpected(y.error());

    const uint32_t w = px_to_hwpunit(*width);
    const uint32_t h = px_to_hwpunit(*height);
    // A later placement of the same image is another object: fresh id.
    const uint32_t instance_id = instance           ? *instance
                                 : first_placement ? stored->bin_id
                                                   : context.take_instance_id();

    model::Picture pic;
    auto& c = pic.common;
    c.description = replace_control_characters(text_member(entry, "alt").value_or(""));
    c.attr = 0;
    // Position relative to the paper's top left corner, matching the anchors set below.
    c.horizontal_offset = round_to_i32(double(px_to_hwpunit(*x)));
    c.vertical_offset = round_to_i32(double(px_to_hwpunit(*y)));
    c.width = w;
    c.height = h;
    c.z_order = behind ? 0 : 1;
    c.instance_id = instance_id;
    c.treat_as_char = false;
    c.flow_with_text = false;
    c.allow_overlap = true;
    c.vert_rel_to = model::VertRelTo::Paper;
    c.horz_rel_to = model::HorzRelTo::Paper;
    c.vert_align = model::VertAlign::Top;
    c.horz_align = model::HorzAlign::Left;
    c.width_rel_to = model::SizeRelTo::Absolute;
    c.height_rel_to = model::SizeRelTo::Absolute;
    c.text_wrap = behind ? model::TextWrap::BehindText : model::TextWrap::InFrontOfText;

    auto& comp = pic.component;
    comp.ctrl_id = model::make_ctrl_id("$pic");
    // Original and current size are equal, so the component itself carries no scaling.
    comp.org_width = comp.cur_width = w;
    comp.org_height = comp.cur_height = h;
    comp.rotation_center_x = static_cast<int32_t>(w / 2);
    comp.rotation_center_y = static_cast<int32_t>(h / 2);

    const auto sw = round_to_i32(double(w));
    const auto sh = round_to_i32(double(h));
    pic.image_rect = {model::Point{0, 0}, model::Point{sw, 0}, model::Point{sw, sh}, model::Point{0, sh}};
    // The crop is measured on the source image at 75 units per pixel, not on the placed size. It
    // stores edges, not amounts: 200 pixels with left 0.1 and right 0.25 give 1500 and 11250.
    const double W = stored->pixel_width * 75.0;
    const double H = stored->pixel_height * 75.0;
    pic.crop = {round_to_i32(f[0] * W), round_to_i32(f[1] * H), round_to_i32((1 - f[2]) * W),
                round_to_i32((1 - f[3]) * H)};
    pic.inner_margins = {};
    // Multiplied in 64 bits and capped, since a 32-bit product could wrap for a very wide image.
    pic.dim_width = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(stored->pixel_width) * 75, UINT32_MAX));
    pic.dim_height = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(stored->pixel_height) * 75, UINT32_MAX));
    pic.bin_data_id = stored->bin_id;
    pic.instance_id = instance_id;
    if (const auto url = text_member(entry, "sourceUrl")) pic.href = replace_control_characters(*url);
    return pic;
}

// Call this after the picture is built, as it overwrites placement values set there. Size, crop
// and instance id stay as they are.
void place_picture_inline(model::CommonObjAttr& c) {
    c.treat_as_char = true;
    c.flow_with_text = true;
    c.text_wrap = model::TextWrap::TopAndBottom;
    // An inline object takes its place from the text, so the page offsets must not be kept.
    c.vertical_offset = 0;
    c.horizontal_offset = 0;
}

}  // namespace drel::smart_export
