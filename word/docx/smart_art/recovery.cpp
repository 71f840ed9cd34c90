/*
 * Takes the layout and colours from the root point and the items from the points without a type,
 * then works out nesting by walking the parent connections in file order. Points and their level
 * entries share one index, which is how a connection's result finds its way back to the text. The
 * reading itself is loose, for example in taking plain text from one paragraph alone. Acceptance
 * rests on the last step, where the sanitised description is written out again and compared with
 * the input.
 */
#include "docx/smart_art/recovery.h"

#include <string>
#include <string_view>
#include <vector>

#include "docx/drawing/diagram_text.h"
#include "docx/smart_art/data_model.h"
#include "docx/smart_art/definition_ids.h"
#include "docx/smart_art/parts.h"
#include "docx/smart_art/sanitize.h"
#include "docx/text_filters.h"

namespace tressel::docx {

namespace {

using Check = SmartArtRecoveryCheck;
constexpr size_t kMaxPoints = 100;
// One more than the point limit. Connections after the 101st are not walked, so a point that only
// they would place ends as PointNotPlaced.
constexpr size_t kMaxParentConnections = 101;

// The nesting found for the point at the same index; `level` means nothing until `assigned` is
// set.
struct Entry {
    bool assigned = false;
    uint8_t level = 0;
};

std::vector<std::string_view> collect_point_model_ids(const std::vector<const XmlElement*>& points) {
    std::vector<std::string_view> ids;
    ids.reserve(points.size());
    for (const XmlElement* pt : points)
        if (const auto id = xml_attr(*pt, "modelId")) ids.push_back(*id);
    return ids;
}

std::optional<size_t> position_of_model_id(const std::vector<std::string_view>& ids, std::string_view id) {
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) return i;
    return std::nullopt;
}

// A connection without `destId` and one naming an unknown id both give none, so the caller reports
// them alike.
std::optional<size_t> position_of_dest_id(const std::vector<std::string_view>& ids, const XmlElement& cxn) {
    const auto dest = xml_attr(cxn, "destId");
    if (!dest) return std::nullopt;
    return position_of_model_id(ids, *dest);
}

// A connection with no `type` counts as a parent connection, since `parOf` is the schema's
// default.
bool is_parent_connection(const XmlElement& e) {
    if (e.name != "dgm:cxn") return false;
    const auto type = xml_attr(e, "type");
    return !type || *type == "parOf";
}

// The text of the first paragraph of a point's `dgm:t`: its runs' first
// `a:t` each; none when the point has no such body.
std::optional<std::string> first_paragraph_text(const XmlElement& pt) {
    const XmlElement* body = xml_find_child(pt, "dgm:t");
    // A missing or childless body gives none, which fails recovery, while a paragraph without runs
    // gives an empty string and is kept as an item with no text.
    if (!body || body->children.empty()) return std::nullopt;
    const XmlElement* p = xml_find_child(*body, "a:p");
    if (!p) return std::nullopt;
    std::string text;
    for (const XmlNode& n : p->children) {
        const XmlElement* r = n.element();
        if (!r || r->name != "a:r") continue;
        if (const XmlElement* t = xml_find_child(*r, "a:t")) text += xml_direct_text(*t);
    }
    return text;
}

}  // namespace

std::expected<doc::SmartArtSpec, SmartArtRecoveryCheck> recover_smartart_spec_checked(const XmlElement& data,
                                                                                      float width, float height) {
    const XmlElement* list = xml_find_child(data, "dgm:ptLst");
    if (!list) return std::unexpected(Check::NoPointList);
    const XmlElement* root = nullptr;
    for (const XmlNode& n : list->children)
        if (const XmlElement* pt = n.element(); pt && pt->name == "dgm:pt" && xml_attr(*pt, "type") == "doc") {
            root = pt;
            break;
        }
    if (!root) return std::unexpected(Check::NoRootPoint);
    const XmlElement* set = xml_find_child(*root, "dgm:prSet");
    if (!set) return std::unexpected(Check::NoRootProperties);
    const auto layout_id = xml_attr(*set, "loTypeId");
    const auto layout = layout_id ? smartart_layout_from_id(*layout_id) : std::nullopt;
    if (!layout) return std::unexpected(Check::UnknownLayout);
    const auto colors_id = xml_attr(*set, "csTypeId");
    const auto colors = colors_id ? smartart_colors_from_id(*colors_id) : std::nullopt;
    if (!colors) return std::unexpected(Check::UnknownColors);
    // The relationship id isn't part of the description, but both rewrites need it to reproduce
    // the extension element, so its absence ends recovery early.
    const XmlElement* ext = xml_find_descendant(data, "dsp:dataModelExt");
    const auto rel_id = ext ? xml_attr(*ext, "relId") : std::nullopt;
    if (!rel_id) return std::unexpected(Check::NoDrawingRelationship);

    std::vector<const XmlElement*> points;
    for (const XmlNode& n : list->children) {
        const XmlElement* pt = n.element();
        // Carrying any `type` attribute excludes a point, whatever its value; this also leaves out
        // the root.
        if (!pt || pt->name != "dgm:pt" || xml_attr(*pt, "type")) continue;
        points.push_back(pt);
        if (points.size() > kMaxPoints) return std::unexpected(Check::TooManyPoints);
    }
    const auto root_id = xml_attr(*root, "modelId");
    if (!root_id) return std::unexpected(Check::NoRootModelId);
    const std::vector<std::string_view> ids = collect_point_model_ids(points);
    std::vector<Entry> entries(points.size());

    const XmlElement* links = xml_find_child(data, "dgm:cxnLst");
    if (!links) return std::unexpected(Check::NoConnectionList);
    size_t walked = 0;
    for (const XmlNode& n : links->children) {
        const XmlElement* cxn = n.element();
        if (!cxn || !is_parent_connection(*cxn)) continue;
        if (++walked > kMaxParentConnections) break;
        const auto d = position_of_dest_id(ids, *cxn);
        if (!d) return std::unexpected(Check::UnknownDestination);
        const auto src = xml_attr(*cxn, "srcId");
        if (!src) return std::unexpected(Check::NoSource);
        uint8_t level = 0;
        // A child of the root gets level 0, any other child its source's level plus one. The
        // source must already be placed, so order matters: root to A, then A to B gives 0 and 1,
        // but with A to B first the result is SourceNotPlaced.
        if (*src != *root_id) {
            const auto s = position_of_model_id(ids, *src);
            if (!s || *s >= entries.size() || !entries[*s].assigned) return std::unexpected(Check::SourceNotPlaced);
            // Adding one to 255 would wrap to 0 in a `uint8_t` and turn a deep item into a
            // top-level one.
            if (entries[*s].level == 255) return std::unexpected(Check::TooDeep);
            level = static_cast<uint8_t>(entries[*s].level + 1);
        }
        if (*d >= entries.size()) return std::unexpected(Check::UnknownDestination);
        // When several connections name the same destination, the last one walked sets its level.
        entries[*d] = {true, level};
    }

    doc::SmartArtSpec spec;
    spec.layout = *layout;
    spec.colors = *colors;
    const size_t pairs = std::min(points.size(), entries.size());
    // Items follow the order of the point list, not that of the connections, so levels are read
    // relative to the preceding point from here on.
    for (size_t i = 0; i < pairs; ++i) {
        auto text = first_paragraph_text(*points[i]);
        if (!text) return std::unexpected(Check::NoText);
        if (!entries[i].assigned) return std::unexpected(Check::PointNotPlaced);
        spec.items.push_back({std::move(*text), entries[i].level, read_diagram_point_text(*points[i])});
    }
    // Sanitising comes before the rewrite, so the comparison tests the very description that is
    // returned. If a level or text is altered here, the input has to match the altered form.
    spec = sanitize_smartart_spec(std::move(spec));

    const auto first = read_xml_limited(write_smartart_data_model(spec, *rel_id, {}, std::nullopt));
    if (!first) return std::unexpected(Check::RegeneratedUnreadable);
    // The cheaper form is tried first; a mismatch here is not yet a failure, only a reason to
    // build the full parts.
    if (xml_equal_skip_blank_text(data, *first)) return spec;
    // The diagram's own layout id string is passed along with the spec, because the spec holds
    // just the layout value that the id was mapped to.
    const SmartArtParts parts = build_smartart_parts_for_layout(spec, width, height, *rel_id, *layout_id);
    const auto second = read_xml_limited(parts.data);
    if (!second) return std::unexpected(Check::RegeneratedUnreadable);
    if (!xml_equal_skip_blank_text(data, *second)) return std::unexpected(Check::Differs);
    return spec;
}

std::optional<doc::SmartArtSpec> recover_smartart_spec(const XmlElement& data, float width, float height) {
    auto spec = recover_smartart_spec_checked(data, width, height);
    if (!spec) return std::nullopt;
    return std::move(*spec);
}

}  // namespace tressel::docx
