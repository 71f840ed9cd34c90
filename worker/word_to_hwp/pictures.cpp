/*
 * Turns a word image object into an HWP picture by refusing what has no mapping, checking crop and
 * media, entering the bytes as BinData, and only then computing anchor, sizes and crop. Kept shape
 * markup is read event by event and compared with the picture's own size, rotation and flips, so
 * that markup which adds nothing does not block the conversion. The context is the shared state:
 * it holds the document's BinData lists, the map from media name to BinData id, and the report.
 * Bad values fail with a code of their own, while valid but unmappable features are also entered
 * in the report.
 */
#include "worker/word_to_hwp/pictures.h"

#include <array>
#include <charconv>
#include <cmath>

#include "base/ascii.h"
#include "docx/xml_write.h"
#include "renderer/svg/svg_image.h"
#include "worker/word_to_hwp/anchors.h"
#include "worker/word_to_hwp/lengths.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/property_checks.h"
#include "worker/word_to_hwp/native_parts.h"
#include "worker/word_to_hwp/native_xml.h"

namespace mirn::word_to_hwp {

namespace {

// Elements are matched by namespace URI, so the markup may bind any prefix to these two.
constexpr std::string_view kPictureNamespace = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr std::string_view kDrawingNamespace = "http://schemas.openxmlformats.org/drawingml/2006/main";

// Names are compared after lower-casing, so entries here must be lower case.
constexpr std::array<std::string_view, 10> kPictureFormats = {"png", "jpg", "jpeg", "gif", "bmp",
                                                              "tif", "tiff", "svg", "emf", "wmf"};

// The whole text must be one finite number. std::from_chars skips no leading white space and takes
// no plus sign, so "+5" and "5 " give none; it does accept "inf" and "nan", which is why
// finiteness is tested separately.
std::optional<double> number_of(std::string_view text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The picture's sizes and rotation are floats, so the integer in the markup may be off by
// rounding. With 1270000 wanted, 1269999 passes and 1269998 does not.
bool within_one(std::string_view text, double want) {
    const auto v = number_of(text);
    return v && std::fabs(*v - want) <= 1.0;
}

// Any other text counts as false, so "0" and "false" both match a picture that is not flipped.
bool flag_value(std::string_view text) { return text == "1" || text == "true"; }

// HWP measures a picture's crop in the image's own size, 75 HWPUNIT a pixel.
constexpr uint32_t kUnitsPerPixel = 75;
// Largest pixel count whose size still fits a signed 32-bit value: 28633115 * 75 = 2147483625.
// crop_at relies on this when it casts to int32_t.
constexpr uint32_t kPixelLimit = 0x7FFFFFFF / kUnitsPerPixel;

// The image's own size in HWPUNIT, when its header tells its pixels.
std::optional<std::pair<uint32_t, uint32_t>> own_size(const std::vector<uint8_t>& bytes) {
    const auto px = drel::render::image_pixel_size(bytes);
    // A zero or oversized dimension is treated like an unreadable header, which sends the caller
    // to its fallback measure instead of failing the picture.
    if (!px || px->first == 0 || px->second == 0 || px->first > kPixelLimit || px->second > kPixelLimit)
        return std::nullopt;
    return std::pair{px->first * kUnitsPerPixel, px->second * kUnitsPerPixel};
}

// For a fraction from 0 to 1 the result stays within the extent. A quarter of an image 200 pixels
// wide is 0.25 * 15000 = 3750.
int32_t crop_at(double fraction, uint32_t extent) {
    return static_cast<int32_t>(round_half_away(fraction * static_cast<double>(extent)));
}

// The markup elements that can restate what the picture already carries. Other stands for
// everything else and makes the markup not plain.
enum class Element { Other, PictureProperties, Transform, Offset, Extent, GeometryList, PresetGeometry };

// spPr is accepted in both namespaces, the remaining names only in the main drawing namespace. An
// element without a namespace is Other, whatever its local name.
Element element_of(std::optional<std::string_view> ns, std::string_view local) {
    if (!ns) return Element::Other;
    if (*ns == kPictureNamespace) return local == "spPr" ? Element::PictureProperties : Element::Other;
    if (*ns != kDrawingNamespace) return Element::Other;
    if (local == "spPr") return Element::PictureProperties;
    if (local == "xfrm") return Element::Transform;
    if (local == "off") return Element::Offset;
    if (local == "ext") return Element::Extent;
    if (local == "avLst") return Element::GeometryList;
    if (local == "prstGeom") return Element::PresetGeometry;
    return Element::Other;
}

// Tells whether one attribute repeats a value the picture holds. An attribute name not listed for
// its element gives false, so unknown settings are refused rather than dropped.
bool attribute_plain(Element element, std::string_view name, std::string_view value, float width_pt,
                     float height_pt, const doc::Float& placement) {
    switch (element) {
        case Element::PictureProperties: return name == "bwMode" && value == "auto";
        case Element::Transform:
            // DrawingML counts rotation in 60000ths of a degree: a picture turned by 90 wants
            // 5400000.
            if (name == "rot") return within_one(value, static_cast<double>(placement.rot) * 60000.0);
            if (name == "flipH") return flag_value(value) == placement.flip_h;
            if (name == "flipV") return flag_value(value) == placement.flip_v;
            return false;
        case Element::Offset:
            if (name != "x" && name != "y") return false;
            // The offset is compared exactly, without the tolerance the extent gets, since zero
            // needs no rounding.
            if (const auto v = number_of(value)) return *v == 0.0;
            return false;
        case Element::Extent:
            // DrawingML lengths are in EMU, 12700 to a point: a width of 72 pt wants 914400.
            if (name == "cx") return within_one(value, static_cast<double>(width_pt) * 12700.0);
            if (name == "cy") return within_one(value, static_cast<double>(height_pt) * 12700.0);
            return false;
        case Element::PresetGeometry: return name == "prst" && value == "rect";
        default: return false;  // avLst takes none
    }
}

// Gives true when the end is reached with nothing foreign met, false at the first content the
// picture does not carry, and an error when the XML cannot be read. `wrapped` tells that the
// caller put a "kept" element around the markup.
Result<bool> walk_picture_source(std::string_view text, bool wrapped, float width_pt, float height_pt,
                                 const doc::Float& placement) {
    const auto invalid = [] { return fail("INVALID_PICTURE_SOURCE_XML"); };
    KeptXmlReader reader(text);
    for (;;) {
        auto e = reader.next();
        if (!e) return invalid();
        switch (e->kind) {
            case xml::XmlEventKind::Start:
            case xml::XmlEventKind::Empty: {
                // The wrapper that declares the usual prefixes is no part of the markup.
                if (wrapped && reader.depth() == (e->kind == xml::XmlEventKind::Start ? 1u : 0u) &&
                    e->name == "kept")
                    break;
                // The namespace is resolved through the reader because it knows the declarations
                // in scope at this element, including those of the wrapper.
                const Element element = element_of(reader.element_namespace(e->name), e->local_name());
                // This is also what keeps avLst empty: a guide inside it maps to Other and ends
                // the walk.
                if (element == Element::Other) return false;
                for (const auto& a : e->attributes()) {
                    if (!a) return invalid();
                    // A declaration only binds a prefix and says nothing about the picture, so it
                    // must not reach attribute_plain, which would refuse it.
                    if (is_namespace_declaration(a->name)) continue;
                    auto value = a->value();
                    if (!value) return invalid();
                    if (!attribute_plain(element, a->name, *value, width_pt, height_pt, placement)) return false;
                }
                break;
            }
            case xml::XmlEventKind::Text:
                // Indentation between elements is harmless; other text would be lost and so makes
                // the markup not plain.
                if (e->content.find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
                break;
            // Refused without a look at the content, even if it would amount to white space.
            case xml::XmlEventKind::CData:
            case xml::XmlEventKind::Ref: return false;
            case xml::XmlEventKind::Eof: return true;
            default: break;  // end tags, comments, declarations, instructions, document types
        }
    }
}

}  // namespace

std::optional<std::string> picture_format(std::string_view media_name) {
    // The last dot counts: "a.b.PNG" gives "png". A name ending in a dot leaves an empty text,
    // which matches no format.
    const size_t dot = media_name.rfind('.');
    std::string format(dot == std::string_view::npos ? media_name : media_name.substr(dot + 1));
    for (char& c : format) c = drel::base::ascii_lower(c);
    for (std::string_view known : kPictureFormats)
        if (format == known) return format;
    return std::nullopt;
}

Result<bool> is_plain_picture_source(const doc::Embedded& source, float width_pt, float height_pt,
                                     const doc::Float& placement) {
    // A relationship points at content outside the markup, which comparing attributes cannot
    // judge, so the XML is not even parsed.
    if (!source.refs.empty()) return false;
    std::string_view text = source.xml;
    std::string wrapped;
    auto checked = check_chart_xml(text, false);
    // Only the namespace failure is retried with a wrapper; other failures are returned below as
    // they are.
    if (!checked && checked.error() == "INVALID_CHART_XML_NAMESPACE") {
        // Kept markup comes without the declarations of the package part it
        // was read from: read it under the package's usual prefixes.
        wrapped = "<kept" + tressel::docx::next_xmlns_decl_text(tressel::docx::root_namespace_attrs()) + ">";
        wrapped += source.xml;
        wrapped += "</kept>";
        checked = check_chart_xml(wrapped, false);
        // `text` now views `wrapped`, which must stay alive and unchanged until the walk is over.
        text = wrapped;
    }
    if (!checked) return std::unexpected(std::move(checked.error()));
    // The check can succeed and still return findings; markup with findings is not plain.
    if (!checked->empty()) return false;
    // `wrapped` is filled only on the retry, so its being non-empty tells the walk to pass over
    // the "kept" element.
    return walk_picture_source(text, !wrapped.empty(), width_pt, height_pt, placement);
}

Result<doc::SideBytes> picture_media_bytes(const WordToHwpContext& ctx, const std::string& media) {
    const auto found = ctx.word.media.find(media);
    if (found == ctx.word.media.end()) return fail("MISSING_IMAGE_ASSET");
    const doc::SideBytes& bytes = found->second;
    // A null pointer is tested first and gets the same code as empty or oversized bytes. Callers
    // may therefore dereference a returned value without a further test.
    if (!bytes || bytes->empty() || bytes->size() > kPictureMediaByteLimit) return fail("INVALID_IMAGE_ASSET");
    return bytes;
}

Result<uint16_t> carry_media_bin_data(WordToHwpContext& ctx, const std::string& media, const doc::SideBytes& bytes,
                                      const std::string& format) {
    // Looked up before the limits, so reusing a carried item still works when the document is
    // full, and its size is not checked a second time.
    if (const auto known = ctx.media_bin_data_ids.find(media); known != ctx.media_bin_data_ids.end())
        return known->second;
    const size_t existing = ctx.document.bin_data_contents.size();
    if (existing >= 0xFFFF) return fail("RESOURCE_LIMIT");
    // The id will be existing + 1: with 59998 items the new one gets 59999, the last allowed, and
    // with 59999 items it is refused.
    if (existing >= kLastPictureBinDataId) return fail("ASSET_LIMIT");
    // Runs before anything is pushed, so a refusal leaves both lists and the id map untouched.
    if (auto size = check_package_content_size(ctx.document, bytes->size()); !size)
        return std::unexpected(std::move(size.error()));
    // Ids start at 1 and follow the count of contents. The entry and the content below must be
    // pushed as a pair under this id, or the picture's reference would not lead to its bytes.
    const auto bin_id = static_cast<uint16_t>(existing + 1);
    model::BinDataEntry entry;
    entry.data_type = model::BinDataType::Embedding;
    entry.id = bin_id;
    entry.extension = format;
    ctx.document.doc_info.bin_data_list.push_back(std::move(entry));
    model::BinDataContent content;  // the media bytes, shared with the word document
    content.bin_data_id = bin_id;
    content.data.value = model::BinDataPayload::InMemory{bytes};
    content.extension = format;
    ctx.document.bin_data_contents.push_back(std::move(content));
    ctx.media_bin_data_ids.emplace(media, bin_id);
    return bin_id;
}

// Converts one image object. Its checks come before the BinData step, so a picture refused for its
// effects, crop or format adds no bytes to the document.
Result<model::Picture> convert_picture_to_hwp(WordToHwpContext& ctx, const doc::InlineObject& object,
                                              std::string_view source_id) {
    const auto* image = std::get_if<doc::obj::Image>(&object.v);
    if (!image) return fail("INVALID_PICTURE");
    // For features that are valid but cannot be mapped: the gap goes into the report under the
    // source id, and the code returned for it becomes the failure.
    auto refuse = [&](std::string_view reason) { return fail(record_mapping_gap(ctx.report, source_id, "picture", reason)); };
    if (image->ole) return refuse("PICTURE_EFFECT_OR_EMBED_MAPPING");

    model::ShapeBorderLine border;
    uint8_t alpha = 0;
    if (image->appearance) {
        const doc::PictureAppearance& a = **image->appearance;
        // An absent geometry means the same as a rectangle here; another shape would clip the
        // image and is refused.
        const bool plain_geometry = !a.geometry || *a.geometry == doc::ShapeKind::Rectangle;
        if (a.effects.shadow || a.effects.glow || a.effects.soft_edge || !is_plain_outline(a.line) || !plain_geometry ||
            a.corner || a.reflection || a.blip || a.vml || a.nonvisual)
            return refuse("PICTURE_EFFECT_OR_EMBED_MAPPING");
        if (a.source) {
            // Compared with the displayed size, that is, the size after cropping.
            const auto plain = is_plain_picture_source(**a.source, image->w, image->h, image->float_);
            if (!plain) return std::unexpected(plain.error());
            if (!*plain) return refuse("PICTURE_SOURCE_EFFECT_MAPPING");
        }
        // Transparency is a percentage. The range test also makes the cast below fit: 33.5 is
        // stored as 34, and 100 is the largest value.
        if (!std::isfinite(a.transparency) || a.transparency < 0.0f || a.transparency > 100.0f)
            return fail("INVALID_PICTURE_ALPHA");
        alpha = static_cast<uint8_t>(round_half_away(a.transparency));
        const auto width = pt_to_signed_hwpunit(a.stroke_width);
        if (!width) return std::unexpected(width.error());
        border.width = *width;
        if (a.stroke) {
            // Red goes in the lowest byte: r 0x12, g 0x34, b 0x56 give 0x563412.
            border.color = uint32_t{a.stroke->r} | uint32_t{a.stroke->g} << 8 | uint32_t{a.stroke->b} << 16;
            border.attr = 1;  // solid
        }
    }

    const doc::Quad& crop = image->crop;  // left, top, right, bottom
    for (const float f : crop)
        if (!std::isfinite(f) || f < 0.0f || f >= 1.0f) return fail("INVALID_PICTURE_CROP");
    // Opposite crops must leave part of the image visible. Left 0.5 with right 0.5 would make the
    // division for the original width one by zero.
    if (!(crop[0] + crop[2] < 1.0f) || !(crop[1] + crop[3] < 1.0f)) return fail("INVALID_PICTURE_CROP");

    const auto media = picture_media_bytes(ctx, image->media);
    if (!media) return std::unexpected(media.error());
    const doc::SideBytes& bytes = *media;
    const auto format = picture_format(image->media);
    if (!format) return refuse("IMAGE_FORMAT_MAPPING");

    auto carried = carry_media_bin_data(ctx, image->media, bytes, *format);
    if (!carried) return std::unexpected(std::move(carried.error()));
    const uint16_t bin_id = *carried;

    auto common = convert_drawing_anchor_to_hwp(ctx, image->w, image->h, image->float_, source_id);
    if (!common) return std::unexpected(std::move(common.error()));
    // An empty alternative text leaves the description that the anchor conversion set.
    if (!image->alt.empty()) common->description = image->alt;
    auto component = new_shape_component(image->w, image->h, image->float_);
    if (!component) return std::unexpected(std::move(component.error()));
    // Undoes the crop to get the full size: 150 pt shown with a quarter cut from the left is 150 /
    // 0.75 = 200 pt.
    const float original_w = image->w / (1.0f - crop[0] - crop[2]);
    const float original_h = image->h / (1.0f - crop[1] - crop[3]);
    const auto org_w = pt_to_hwpunit(original_w);
    if (!org_w) return std::unexpected(org_w.error());
    const auto org_h = pt_to_hwpunit(original_h);
    if (!org_h) return std::unexpected(org_h.error());
    component->org_width = *org_w;
    component->org_height = *org_h;
    // Works on the component as it stands, so the original size has to be stored first.
    build_render_matrices(*component);
    const auto w = pt_to_signed_hwpunit(image->w);
    if (!w) return std::unexpected(w.error());
    const auto h = pt_to_signed_hwpunit(image->h);
    if (!h) return std::unexpected(h.error());
    std::array<int32_t, 4> crop_units{};
    const auto own = own_size(*bytes);
    if (own) {
        // HWP wants edge positions, not margins, so right and bottom are measured from the left
        // and top. With 0.25 cut on both sides of a 200 pixel width, the edges are 3750 and 11250;
        // an uncropped image gives 0 and its full size.
        crop_units = {crop_at(crop[0], own->first), crop_at(crop[1], own->second),
                      crop_at(1.0 - static_cast<double>(crop[2]), own->first),
                      crop_at(1.0 - static_cast<double>(crop[3]), own->second)};
    } else {
        // No pixel size to tell (a metafile, a drawing): the crop is measured
        // in the picture's original size.
        const float crop_pt[4] = {crop[0] * original_w, crop[1] * original_h, (1.0f - crop[2]) * original_w,
                                  (1.0f - crop[3]) * original_h};
        for (size_t k = 0; k < 4; ++k) {
            const auto v = pt_to_signed_hwpunit(crop_pt[k]);
            if (!v) return std::unexpected(v.error());
            crop_units[k] = *v;
        }
    }

    model::Picture picture;
    picture.common = std::move(*common);
    // Read from picture.common because the anchor result has just been moved from. Both ids must
    // agree.
    picture.instance_id = picture.common.instance_id;
    picture.component = std::move(*component);
    picture.border = border;
    // Corners of the displayed size, clockwise from the top left.
    picture.image_rect = {model::Point{0, 0}, model::Point{*w, 0}, model::Point{*w, *h}, model::Point{0, *h}};
    picture.crop = crop_units;
    if (own) {
        picture.dim_width = own->first;
        picture.dim_height = own->second;
    }
    picture.bin_data_id = bin_id;
    picture.alpha = alpha;
    // Counted only here, after the last step that can fail, so source and output rise together for
    // a converted picture.
    ++ctx.report.source.pictures;
    ++ctx.report.output.pictures;
    worker::record_native_item(ctx.report.items, source_id, "picture");
    return picture;
}

}  // namespace mirn::word_to_hwp
