/*
 * Writes the DrawingML graphic of a 3D model object and reads such a graphic back. The reader
 * follows the graphic's two relationship ids to the model part and the preview picture, recovers
 * the model description, then writes the graphic again from the caller's frame values and compares
 * the two as element trees. Last it checks the preview, by its header or by rendering it again.
 * Any mismatch gives none, so the writer defines exactly what the reader accepts. Work is charged
 * to a budget that the caller passes in and shares across the steps.
 */
#include "docx/model3d/graphic_frame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "docx/model3d/glb.h"
#include "docx/model3d/preview.h"
#include "docx/text_filters.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
// Equal to 4096 by 4096 pixels.
constexpr uint64_t kOfficePreviewMaxPixels = 16'777'216;

using Attrs = std::vector<XmlAttribute>;

void empty(std::string& out, std::string_view name, Attrs attrs = {}) { write_xml_empty_element(out, name, attrs); }
void open(std::string& out, std::string_view name, Attrs attrs = {}) { write_xml_start_tag(out, name, attrs); }
void close(std::string& out, std::string_view name) { write_xml_end_tag(out, name); }

// Illuminance is written as a fraction over 100, so "35" means 0.35.
void white_light(std::string& out, std::string_view illuminance) {
    open(out, "am3d:clr");
    empty(out, "a:srgbClr", {{"val", "FFFFFF"}});
    close(out, "am3d:clr");
    empty(out, "am3d:illuminance", {{"n", std::string(illuminance)}, {"d", "100"}});
}

// The one relationship with that id, when it is internal and of that type.
std::optional<std::string> unique_target(std::span<const Relationship> rels, std::string_view id,
                                         std::string_view type) {
    const Relationship* found = nullptr;
    // Scans the whole list instead of stopping at the first hit: an id used twice is ambiguous and
    // gives none, even if only one of the two has the wanted type.
    for (const Relationship& r : rels) {
        if (r.id != id) continue;
        if (found != nullptr) return std::nullopt;
        found = &r;
    }
    if (found == nullptr || found->external || found->rel_type != type) return std::nullopt;
    return found->target;
}

// The relationships part a part would have.
std::string own_relationships_part(std::string_view part) {
    // The part "a/b.png" has its relationships in "a/_rels/b.png.rels"; a part without a folder
    // has them in "_rels" at the root.
    auto split = split_part_path(part);
    if (!split || split->first.empty()) return fmt::format("_rels/{}.rels", split ? split->second : part);
    return fmt::format("{}/_rels/{}.rels", split->first, split->second);
}

// Leaves out the raster's renderer name and version when another renderer's picture is accepted.
// The pointers refer into `e`, which must outlive the result.
std::vector<const XmlAttribute*> compared_attributes(const XmlElement& e, bool office_raster) {
    const bool skip = office_raster && e.name == "am3d:raster";
    std::vector<const XmlAttribute*> out;
    for (const XmlAttribute& a : e.attributes) {
        if (skip && (a.name == "rName" || a.name == "rVer")) continue;
        out.push_back(&a);
    }
    return out;
}

// PNG stores its numbers high byte first, unlike the GLB code. The caller checks the bounds.
uint32_t be32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | static_cast<uint32_t>(b[at + 3]);
}

// Looks only at the first 24 bytes: the 8-byte signature, a chunk length, "IHDR", then width at 16
// and height at 20. The image data is not decoded.
bool office_preview_header_ok(std::span<const uint8_t> png) {
    if (png.size() < 24) return false;
    if (!std::equal(kPngSignature.begin(), kPngSignature.end(), png.begin(),
                    [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; }))
        return false;
    if (!std::equal(png.begin() + 12, png.begin() + 16, "IHDR")) return false;
    // Widened to 64 bits so that the product of two 32-bit sizes cannot overflow; 4096 by 4096
    // passes and 4097 by 4096 does not.
    const uint64_t w = be32(png, 16), h = be32(png, 20);
    return w != 0 && h != 0 && w * h <= kOfficePreviewMaxPixels;
}

}  // namespace

std::expected<std::string, DocxError> write_model3d_graphic(float width_pt, float height_pt, float rotation_deg,
                                                            bool flip_h, bool flip_v, std::string_view model_rel_id,
                                                            std::string_view preview_rel_id) {
    auto frame = check_model3d_frame(width_pt, height_pt);
    if (!frame) return std::unexpected(frame.error());
    if (!std::isfinite(rotation_deg))
        return std::unexpected(DocxError::limit_exceeded("3D frame rotation must be finite"));
    const auto [cx, cy] = *frame;

    Attrs xfrm;
    // DrawingML counts 60,000 units per degree and the value is brought to a positive angle first:
    // -90 becomes 270, written as 16200000. A full turn of 360 still writes the attribute, as 0.
    if (rotation_deg != 0.0f) {
        float h = std::fmod(rotation_deg, 360.0f);
        if (h < 0) h += 360.0f;
        const auto rot = static_cast<int64_t>(std::round(static_cast<double>(h) * 60'000.0));
        xfrm.push_back({"rot", std::to_string(rot)});
    }
    // A flip that is off writes no attribute. The reader compares attribute counts, so a graphic
    // that spells out a "0" here does not match.
    if (flip_h) xfrm.push_back({"flipH", "1"});
    if (flip_v) xfrm.push_back({"flipV", "1"});

    std::string out;
    // The namespaces are declared on the root so that the text parses on its own, as
    // `read_model3d` does with it.
    open(out, "a:graphic",
         {{"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
          {"xmlns:am3d", std::string(kModel3dGraphicUri)},
          {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}});
    open(out, "a:graphicData", {{"uri", std::string(kModel3dGraphicUri)}});
    open(out, "am3d:model3d", {{"r:embed", std::string(model_rel_id)}});
    open(out, "am3d:spPr");
    open(out, "a:xfrm", std::move(xfrm));
    empty(out, "a:off", {{"x", "0"}, {"y", "0"}});
    empty(out, "a:ext", {{"cx", std::to_string(cx)}, {"cy", std::to_string(cy)}});
    close(out, "a:xfrm");
    close(out, "am3d:spPr");
    open(out, "am3d:camera");
    // The camera sits on the z axis looking at the origin, with y as up.
    empty(out, "am3d:pos", {{"x", "0"}, {"y", "0"}, {"z", "360000000"}});
    empty(out, "am3d:up", {{"dx", "0"}, {"dy", "36000000"}, {"dz", "0"}});
    empty(out, "am3d:lookAt", {{"x", "0"}, {"y", "0"}, {"z", "0"}});
    open(out, "am3d:orthographic");
    // The ratio is 12/5 = 2.4 for a frame at least as wide as it is high, and grows for a tall
    // one: cx 100 and cy 200 give 2400/500 = 4.8.
    empty(out, "am3d:sz", {{"n", std::to_string(12 * cy)}, {"d", std::to_string(5 * std::min(cx, cy))}});
    close(out, "am3d:orthographic");
    close(out, "am3d:camera");
    open(out, "am3d:trans");
    empty(out, "am3d:meterPerModelUnit", {{"n", "1"}, {"d", "1"}});
    close(out, "am3d:trans");
    // These two values mark a preview rendered here; the reader requires them unless the raster
    // names "Office3DRenderer".
    open(out, "am3d:raster", {{"rName", "MIRN WORD"}, {"rVer", "1"}});
    empty(out, "am3d:blip", {{"r:embed", std::string(preview_rel_id)}});
    close(out, "am3d:raster");
    empty(out, "am3d:winViewport");
    open(out, "am3d:ambientLight");
    // Ambient 0.35 and directional 0.65 add up to 1.
    white_light(out, "35");
    close(out, "am3d:ambientLight");
    open(out, "am3d:dirLight", {{"angularRad", "0"}});
    white_light(out, "65");
    empty(out, "am3d:pos", {{"x", "350000"}, {"y", "550000"}, {"z", "760000"}});
    empty(out, "am3d:lookAt", {{"x", "0"}, {"y", "0"}, {"z", "0"}});
    close(out, "am3d:dirLight");
    close(out, "am3d:model3d");
    close(out, "a:graphicData");
    close(out, "a:graphic");
    return out;
}

std::optional<std::string> image_relationship_target(std::span<const Relationship> rels, std::string_view id) {
    return unique_target(rels, id, rel_type::kImage);
}

// Compares names, attributes in any order, and child elements in order. The depth limit bounds the
// recursion; trees nested deeper count as different.
bool model3d_xml_equal(const XmlElement& a, const XmlElement& b, size_t depth, bool office_raster) {
    if (depth > 32) return false;
    if (a.name != b.name) return false;
    const auto aa = compared_attributes(a, office_raster);
    const auto ba = compared_attributes(b, office_raster);
    if (aa.size() != ba.size()) return false;
    // One direction is enough, because the counts are equal and XML allows no attribute name twice
    // in an element.
    for (const XmlAttribute* x : aa)
        if (std::none_of(ba.begin(), ba.end(), [x](const XmlAttribute* y) { return *x == *y; })) return false;
    if (xml_direct_text_nonblank(a) != xml_direct_text_nonblank(b)) return false;
    auto ia = a.children.begin(), ib = b.children.begin();
    // Nodes that are not elements are stepped over on both sides, so line breaks between tags make
    // no difference.
    for (;;) {
        while (ia != a.children.end() && !ia->is_element()) ++ia;
        while (ib != b.children.end() && !ib->is_element()) ++ib;
        // Equal only if both lists end together; a child too many on either side is a mismatch.
        if (ia == a.children.end() || ib == b.children.end()) return ia == a.children.end() && ib == b.children.end();
        if (!model3d_xml_equal(*ia->element(), *ib->element(), depth + 1, office_raster)) return false;
        ++ia;
        ++ib;
    }
}

// The size, rotation and flips come from the caller and go into the regenerated graphic, so a
// graphic whose own transform disagrees with them gives none.
std::optional<Model3dReadResult> read_model3d(const XmlElement& graphic, const PartMap& parts,
                                              std::span<const Relationship> rels, const ContentTypes& types,
                                              float width_pt, float height_pt, float rotation_deg, bool flip_h,
                                              bool flip_v, uint64_t& budget) {
    // A flat charge made before the graphic is searched, so one that holds no model is charged
    // too.
    if (!charge_raster_budget(budget, 65'536)) return std::nullopt;
    const XmlElement* data = xml_find_child(graphic, "a:graphicData");
    const XmlElement* model = data ? xml_find_child(*data, "am3d:model3d") : nullptr;
    if (model == nullptr) return std::nullopt;
    const auto model_id = xml_attr(*model, "r:embed");
    const XmlElement* raster = xml_find_child(*model, "am3d:raster");
    const XmlElement* blip = raster ? xml_find_child(*raster, "am3d:blip") : nullptr;
    const auto preview_id = blip ? xml_attr(*blip, "r:embed") : std::nullopt;
    if (!model_id || !preview_id) return std::nullopt;

    // Both ids must resolve to exactly one internal relationship of the right type before any part
    // is opened.
    const auto model_part = unique_target(rels, *model_id, kModel3dRelationshipType);
    if (!model_part) return std::nullopt;
    const auto preview_part = image_relationship_target(rels, *preview_id);
    if (!preview_part) return std::nullopt;
    if (content_type_of(types, *model_part) != kModel3dContentType) return std::nullopt;
    if (content_type_of(types, *preview_part) != "image/png") return std::nullopt;
    // Parts with relationships of their own are refused, as the result is made of the description
    // and a flag and has no room for such links.
    if (find_part(parts, own_relationships_part(*model_part))) return std::nullopt;
    if (find_part(parts, own_relationships_part(*preview_part))) return std::nullopt;

    const PartBytes glb = find_part(parts, *model_part);
    // The charge comes before the model is parsed and rebuilt, which is the costly step.
    if (!glb || !charge_raster_budget(budget, glb->size())) return std::nullopt;
    auto spec = model3d_spec_from_glb(*glb);
    if (!spec) return std::nullopt;

    // Uses the ids found in the document, so the numbering of relationships does not affect the
    // comparison.
    auto text = write_model3d_graphic(width_pt, height_pt, rotation_deg, flip_h, flip_v, *model_id, *preview_id);
    if (!text) return std::nullopt;
    auto regenerated = read_xml_limited(*text);
    if (!regenerated) return std::nullopt;
    const bool office = raster != nullptr && xml_attr(*raster, "rName") == std::optional<std::string_view>("Office3DRenderer");
    // An extra attribute, a moved camera or a changed light anywhere in the graphic ends the read
    // here.
    if (!model3d_xml_equal(graphic, *regenerated, 0, office)) return std::nullopt;

    const PartBytes preview = find_part(parts, *preview_part);
    if (!preview) return std::nullopt;
    // A picture from the other renderer cannot be matched against one rendered here, so its PNG
    // header is checked instead and the result is flagged true.
    if (office) {
        if (!charge_raster_budget(budget, preview->size()) || !office_preview_header_ok(*preview)) return std::nullopt;
        return Model3dReadResult{std::move(*spec), true};
    }
    // A preview made here must equal a fresh rendering byte for byte in one of the two shadings.
    // Each attempt draws on the same budget, and a rendering that fails ends the read without
    // trying the next.
    for (PreviewShading shading : {PreviewShading::Standard, PreviewShading::Plain}) {
        auto png = render_model3d_preview(*spec, width_pt, height_pt, budget, shading);
        if (!png) return std::nullopt;
        if (*png == *preview) return Model3dReadResult{std::move(*spec), false};
    }
    // The model was recognised but its picture matches neither shading, so the object is not taken
    // as one written here.
    return std::nullopt;
}

}  // namespace tressel::docx
