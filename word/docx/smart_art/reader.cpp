/*
 * Reads a SmartArt diagram back into a layout, a colour set and a list of items with levels, and
 * stops with a check code at the first thing that does not fit. read_smartart_checked follows the
 * relationships from the document markup to five parts, then passes their texts to
 * read_data_model, which rebuilds the items from points and connections and compares them with the
 * drawing. The texts always come in the order data, layout, quick style, colours, drawing. Ids are
 * handled as views, so the part bytes and parsed trees must outlive the reading.
 */
#include "docx/smart_art/reader.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/utf.h"
#include "docx/drawing/diagram_text.h"
#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/data_model.h"
#include "docx/smart_art/definition_ids.h"
#include "docx/smart_art/sanitize.h"
#include "docx/text_filters.h"
#include "docx/xml.h"

namespace tressel::docx {

namespace {

using Check = SmartArtReadCheck;

constexpr std::string_view kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view kDgm = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
constexpr std::string_view kDsp = "http://schemas.microsoft.com/office/drawing/2008/diagram";
constexpr std::string_view kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

constexpr std::string_view kRelPrefix = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// This type does not begin with kRelPrefix, so it is written out in full and compared as it
// stands.
constexpr std::string_view kDrawingRelType = "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing";

// Ties together the three things that identify a definition part: the attribute that names its
// relationship, the relationship type and the content type.
struct PartKind {
    std::string_view attribute;  // of dgm:relIds, in the r namespace
    std::string_view rel_type;   // after kRelPrefix
    std::string_view content_type;
};
// The order is fixed: entry i fills names[i] and texts[i], and read_data_model expects the layout
// at 1, the quick style at 2 and the colours at 3. The drawing has index 4 and no entry here,
// because its relationship is named inside the data part.
constexpr PartKind kDefinitionParts[] = {
    {"dm", "diagramData", "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml"},
    {"lo", "diagramLayout", "application/vnd.openxmlformats-officedocument.drawingml.diagramLayout+xml"},
    {"qs", "diagramQuickStyle", "application/vnd.openxmlformats-officedocument.drawingml.diagramStyle+xml"},
    {"cs", "diagramColors", "application/vnd.openxmlformats-officedocument.drawingml.diagramColors+xml"},
};
constexpr std::string_view kDrawingContentType = "application/vnd.ms-office.drawingml.diagramDrawing+xml";

constexpr size_t kMaxGeneratedShapes = 10'000;
// Generated ids count up from these bases by shape position, so shape 2 has 0x10002 and its
// presentation point 0x20003. With fewer than 10,000 positions, the two ranges do not meet.
constexpr uint64_t kFirstShapeId = 0x10000;
constexpr uint64_t kFirstPresentationId = 0x20001;
constexpr size_t kMaxFieldIdBytes = 256;

// Compares the namespace URI rather than the prefix, so a document may bind any prefix it likes.
bool is(const XmlNsElement& e, std::string_view ns, std::string_view local) {
    return e.local_name == local && e.namespace_uri == ns;
}

// Returns nothing both when the child is missing and when it occurs twice, so callers treat a
// repeated element like an absent one. Only direct children count.
std::optional<uint32_t> unique_child(const XmlNsTree& tree, const XmlNsElement& e, std::string_view ns,
                                     std::string_view local) {
    std::optional<uint32_t> found;
    for (const uint32_t c : e.children) {
        if (!is(tree[c], ns, local)) continue;
        if (found) return std::nullopt;
        found = c;
    }
    return found;
}

std::string_view raw(std::string_view text, uint64_t from, uint64_t to) {
    // Without this check a reversed range would wrap around in the unsigned subtraction, and
    // substr would throw for a start past the end.
    if (from > to || to > text.size()) return {};
    return text.substr(from, to - from);
}

// The content of `e` outside its child elements is white space only.
bool blank_between_children(std::string_view text, const XmlNsTree& tree, const XmlNsElement& e) {
    // The cursor jumps from the end of one child to the start of the next, and the return
    // statement covers the stretch after the last child. An element without children is checked as
    // one stretch.
    uint64_t cursor = e.content_start;
    for (const uint32_t c : e.children) {
        if (!is_unicode_blank(raw(text, cursor, tree[c].start))) return false;
        cursor = tree[c].end;
    }
    return is_unicode_blank(raw(text, cursor, e.content_end));
}

// Joins the text of runs, breaks and fields in document order. Any other element makes the whole
// paragraph fail, so text is refused rather than lost without notice. A paragraph that has only
// properties gives an empty string, which is not a failure.
std::optional<std::string> read_paragraph(std::string_view text, const XmlNsTree& tree, const XmlNsElement& p) {
    std::string out;
    for (const uint32_t ci : p.children) {
        const XmlNsElement& c = tree[ci];
        if (c.namespace_uri != kA) return std::nullopt;
        const std::string_view name = c.local_name;
        if (name == "pPr" || name == "endParaRPr") continue;
        if (name == "r") {
            std::optional<uint32_t> t;
            for (const uint32_t gi : c.children) {
                const XmlNsElement& g = tree[gi];
                if (is(g, kA, "rPr")) continue;
                // A run needs exactly one a:t. A second one, or any child other than a:rPr,
                // refuses the paragraph.
                if (!is(g, kA, "t") || t) return std::nullopt;
                t = gi;
            }
            if (!t) return std::nullopt;
            auto run = read_run_text(text, tree[*t]);
            if (!run) return std::nullopt;
            out += *run;
        } else if (name == "br") {
            // A break may carry at most one a:rPr and no text of its own. It becomes a newline,
            // the same character that read_smartart_text_body puts between paragraphs, so the two
            // cannot be told apart in the result.
            if (c.children.size() > 1 || (c.children.size() == 1 && !is(tree[c.children[0]], kA, "rPr")))
                return std::nullopt;
            if (!blank_between_children(text, tree, c)) return std::nullopt;
            out += '\n';
        } else if (name == "fld") {
            const auto id = xml_plain_attr(c, "id");
            if (!id || id->size() > kMaxFieldIdBytes || is_unicode_blank(*id)) return std::nullopt;
            bool seen_rpr = false, seen_ppr = false;
            std::optional<uint32_t> t;
            for (const uint32_t gi : c.children) {
                const XmlNsElement& g = tree[gi];
                // Picks the flag for the kind of property element found, so that each kind is
                // allowed once, in any order. For other elements the pointer is null and only a
                // first a:t is accepted.
                bool* seen = is(g, kA, "rPr") ? &seen_rpr : is(g, kA, "pPr") ? &seen_ppr : nullptr;
                if (seen) {
                    if (*seen) return std::nullopt;
                    *seen = true;
                } else if (is(g, kA, "t") && !t) {
                    t = gi;
                } else {
                    return std::nullopt;
                }
            }
            if (!blank_between_children(text, tree, c)) return std::nullopt;
            // Unlike a run, a field may lack a:t, and it then adds no text.
            if (t) {
                auto run = read_run_text(text, tree[*t]);
                if (!run) return std::nullopt;
                out += *run;
            }
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Finds the target of an internal relationship with the given id and type. The type is tested only
// after the loop, so an id that occurs twice is refused even when just one of the entries has the
// right type.
std::optional<std::string_view> resolve_unique_relationship(std::span<const Relationship> rels, std::string_view id,
                                                            std::string_view type) {
    const Relationship* found = nullptr;
    for (const Relationship& r : rels) {
        if (r.id != id) continue;
        if (found) return std::nullopt;
        found = &r;
    }
    if (!found || found->external || found->rel_type != type) return std::nullopt;
    return found->target;
}

bool part_root_has_unique_id(std::string_view text, std::string_view local, std::string_view id) {
    const auto root = read_xml_ns_root(text);
    if (!root || !is(*root, kDgm, local)) return false;
    // A missing attribute compares unequal to any id, so a part root without uniqueId does not
    // match.
    return xml_plain_attr(*root, "uniqueId") == id;
}

// "+"? digits, within 64 bits.
std::optional<uint64_t> parse_source_order(std::string_view s) {
    // from_chars takes no plus sign, so one is removed first: "+7" gives 7, while "++7" and "-7"
    // fail the digit test. A number beyond 64 bits makes from_chars report an error, and the
    // result is empty.
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty() || !std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    uint64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

bool is_transition_or_doc_point(const XmlNsElement& pt) {
    const auto type = xml_plain_attr(pt, "type");
    return type == "parTrans" || type == "sibTrans" || type == "doc";
}

// The parent end of a connection: the id of the source point and the place of the child among its
// siblings. The maps key it by the child's id.
struct ParentLink {
    std::string_view source;
    uint64_t order = 0;
};

// Every `dgm:pt` of the data tree indexed once: the first by `modelId`, and
// the presentation points by style name with their number.
struct PointIndex {
    std::unordered_map<std::string_view, uint32_t> by_model_id;
    std::unordered_map<std::string_view, std::pair<size_t, uint32_t>> pres_by_name;

    explicit PointIndex(const XmlNsTree& tree) {
        for (uint32_t i = 0; i < tree.size(); ++i) {
            const XmlNsElement& e = tree[i];
            if (!is(e, kDgm, "pt")) continue;
            // emplace does not overwrite, so the first point with an id stays when the id is
            // repeated.
            if (const auto id = xml_plain_attr(e, "modelId")) by_model_id.emplace(*id, i);
            if (xml_plain_attr(e, "type") != "pres") continue;
            const auto set = unique_child(tree, e, kDgm, "prSet");
            const auto name = set ? xml_plain_attr(tree[*set], "presName") : std::nullopt;
            if (!name) continue;
            // The pair holds a count and the index of the first point with this name. try_emplace
            // starts the count at 0 for a new name and leaves a known entry alone, so the
            // increment is right in both cases.
            auto [it, fresh] = pres_by_name.try_emplace(*name, 0, i);
            ++it->second.first;
        }
    }
};

// The presentation point that stands for a shape with a generated id.
std::optional<std::string_view> resolve_shape_point_id(const XmlNsTree& tree, const PointIndex& index,
                                                       std::string_view shape_id, size_t k) {
    // A point that carries the shape's own id decides the matter: it must be a presentation point,
    // and the generated numbering is not tried.
    if (const auto it = index.by_model_id.find(shape_id); it != index.by_model_id.end()) {
        if (xml_plain_attr(tree[it->second], "type") != "pres") return std::nullopt;
        return shape_id;
    }
    // Otherwise id, name and position must all agree. For k = 2 the shape id must come from
    // 0x10002, exactly one presentation point must be named "mirn-shape-2", and that point's id
    // must come from 0x20003.
    if (k >= kMaxGeneratedShapes || shape_id != smartart_model_id(kFirstShapeId + k)) return std::nullopt;
    const auto it = index.pres_by_name.find("mirn-shape-" + std::to_string(k));
    if (it == index.pres_by_name.end() || it->second.first != 1) return std::nullopt;
    const auto id = xml_plain_attr(tree[it->second.second], "modelId");
    if (!id || *id != smartart_model_id(kFirstPresentationId + k)) return std::nullopt;
    return id;
}

// No field and no non-empty `a:t` among the elements inside the point.
bool point_holds_no_text(const XmlNsTree& tree, uint32_t p) {
    const XmlNsElement& point = tree[p];
    // Relies on the tree being in document order: what lies inside the point follows it directly,
    // and the first element that starts at or after its end stops the scan.
    for (size_t j = p + 1; j < tree.size() && tree[j].start < point.content_end; ++j) {
        const XmlNsElement& e = tree[j];
        if (e.start < point.content_start || e.end > point.content_end) continue;
        if (is(e, kA, "fld")) return false;
        // An empty a:t, self-closing or with a start and end tag, counts as no text.
        if (is(e, kA, "t") && !e.self_closing && e.content_end != e.content_start) return false;
    }
    return true;
}

// Works in stages, and the first failure decides the code returned: the points, the definition
// ids, the connections, the items in document order, and last the shapes of the drawing. `tree`
// must have been parsed from texts[0], because its offsets are used to cut text out of that
// string.
std::expected<doc::SmartArtSpec, SmartArtReadCheck> read_data_model(const SmartArtPartTexts& texts,
                                                                    const XmlNsTree& tree) {
    const std::string_view data = texts[0];
    if (tree.empty() || !is(tree[0], kDgm, "dataModel")) return std::unexpected(Check::NotDataModel);
    const XmlNsElement& root = tree[0];
    const auto list = unique_child(tree, root, kDgm, "ptLst");
    if (!list) return std::unexpected(Check::PointList);

    std::map<std::string_view, uint32_t> points;
    std::vector<uint32_t> nodes;
    for (const uint32_t c : tree[*list].children) {
        const XmlNsElement& pt = tree[c];
        if (!is(pt, kDgm, "pt")) return std::unexpected(Check::PointElement);
        const auto id = xml_plain_attr(pt, "modelId");
        if (!id || id->empty() || id->size() > kSmartArtMaxModelIdBytes) return std::unexpected(Check::PointId);
        if (!points.emplace(*id, c).second) return std::unexpected(Check::PointIdRepeat);
        const auto type = xml_plain_attr(pt, "type");
        // A point without a type is a node, which is the default in the schema. The nodes keep
        // document order, and that becomes the order of the items.
        if (!type || *type == "node") nodes.push_back(c);
    }
    if (nodes.empty() || nodes.size() > kSmartArtMaxItems) return std::unexpected(Check::NodeCount);
    if (points.size() > kSmartArtMaxPoints) return std::unexpected(Check::PointCount);

    std::optional<uint32_t> doc_point;
    for (const auto& [id, index] : points)
        if (xml_plain_attr(tree[index], "type") == "doc") {
            if (doc_point) return std::unexpected(Check::RootPoint);
            doc_point = index;
        }
    if (!doc_point) return std::unexpected(Check::RootPoint);
    // The attribute can be dereferenced because every point in the map passed the id check above.
    const std::string_view root_id = *xml_plain_attr(tree[*doc_point], "modelId");
    const auto set = unique_child(tree, tree[*doc_point], kDgm, "prSet");
    const auto layout_id = set ? xml_plain_attr(tree[*set], "loTypeId") : std::nullopt;
    const auto colors_id = set ? xml_plain_attr(tree[*set], "csTypeId") : std::nullopt;
    if (!layout_id || !colors_id) return std::unexpected(Check::RootProperties);

    // The root point and the definition parts must agree on the full ids, suffix included. The
    // suffix is stripped only afterwards, for the lookup of known layouts and colours.
    if (!part_root_has_unique_id(texts[1], "layoutDef", *layout_id))
        return std::unexpected(Check::LayoutDefinitionId);
    const auto style_id = xml_plain_attr(tree[*set], "qsTypeId");
    if (!style_id || !part_root_has_unique_id(texts[2], "styleDef", *style_id))
        return std::unexpected(Check::QuickStyleId);
    if (!part_root_has_unique_id(texts[3], "colorsDef", *colors_id)) return std::unexpected(Check::ColorsDefinitionId);

    const auto layout = smartart_layout_from_id(strip_type_id_suffix(*layout_id));
    if (!layout) return std::unexpected(Check::UnknownLayout);
    const auto colors = smartart_colors_from_id(strip_type_id_suffix(*colors_id));
    if (!colors) return std::unexpected(Check::UnknownColors);

    const auto links = unique_child(tree, root, kDgm, "cxnLst");
    if (!links) return std::unexpected(Check::ConnectionList);
    const std::string_view layout_stem = strip_type_id_suffix(*layout_id);
    // Three records from one pass: the parent of each point, the (parent, order) pairs already
    // used, and the data point that each presentation point stands for.
    std::unordered_map<std::string_view, ParentLink> parents;
    std::set<std::pair<std::string_view, uint64_t>> orders;
    std::unordered_map<std::string_view, std::string_view> presentations;
    for (const uint32_t c : tree[*links].children) {
        const XmlNsElement& cxn = tree[c];
        if (!is(cxn, kDgm, "cxn")) return std::unexpected(Check::ConnectionElement);
        const auto type = xml_plain_attr(cxn, "type");
        const auto src = xml_plain_attr(cxn, "srcId");
        const auto dest = xml_plain_attr(cxn, "destId");
        // A connection without a type is parent to child, again the schema default. A point may
        // have one parent only, and two children of one parent may not share an order number.
        if (!type || *type == "parOf") {
            const auto order_text = xml_plain_attr(cxn, "srcOrd");
            const auto order = order_text ? parse_source_order(*order_text) : std::nullopt;
            if (!src || !dest || !order) return std::unexpected(Check::ParentConnection);
            if (!parents.emplace(*dest, ParentLink{*src, *order}).second) return std::unexpected(Check::ParentRepeat);
            if (!orders.emplace(*src, *order).second) return std::unexpected(Check::OrderRepeat);
        } else if (*type == "presOf") {
            // The connection must name the same layout as the root point, both compared without
            // their number suffix. Connections of types other than parOf and presOf are passed
            // over.
            const auto pres = xml_plain_attr(cxn, "presId");
            if (!pres || strip_type_id_suffix(*pres) != layout_stem || !dest || !src)
                return std::unexpected(Check::PresentationConnection);
            if (!presentations.emplace(*dest, *src).second) return std::unexpected(Check::PresentationRepeat);
        }
    }

    // Maps a point to the level its children get, not to its own level. The root has 0, so its
    // child becomes an item of level 0 and stores 1 for the next generation.
    std::unordered_map<std::string_view, uint32_t> levels{{root_id, 0}};
    std::unordered_map<std::string_view, uint64_t> last_order;
    std::unordered_map<std::string_view, size_t> node_index;
    std::vector<std::string_view> node_ids;
    doc::SmartArtSpec spec;
    spec.layout = *layout;
    spec.colors = *colors;
    for (size_t k = 0; k < nodes.size(); ++k) {
        const XmlNsElement& pt = tree[nodes[k]];
        const std::string_view id = *xml_plain_attr(pt, "modelId");
        const auto link = parents.find(id);
        if (link == parents.end()) return std::unexpected(Check::NoParent);
        const auto parent_level = levels.find(link->second.source);
        // Only the root and nodes already read are in `levels`, so a child listed before its
        // parent is refused, as is one whose parent is not a node. This also rules out cycles.
        if (parent_level == levels.end()) return std::unexpected(Check::ParentNotRead);
        const uint32_t level = parent_level->second;
        if (level > kSmartArtMaxLevel) return std::unexpected(Check::TooDeep);
        // Siblings must appear with rising order numbers, though gaps are allowed: 0, 2, 5 passes
        // and 0, 2, 1 does not. The map remembers the last number seen for each parent.
        const auto [last, fresh] = last_order.try_emplace(link->second.source, link->second.order);
        if (!fresh) {
            if (last->second >= link->second.order) return std::unexpected(Check::OrderNotIncreasing);
            last->second = link->second.order;
        }
        levels[id] = level + 1;
        node_index.emplace(id, k);
        node_ids.push_back(id);

        const auto body = unique_child(tree, pt, kDgm, "t");
        if (!body) return std::unexpected(Check::NodeText);
        auto text = read_smartart_text_body(data, tree, tree[*body].children);
        if (!text) return std::unexpected(Check::NodeText);
        // The formatted text is read from the node's own markup, cut out and parsed again, because
        // read_diagram_point_text works on a different element type from the namespace tree used
        // here.
        const auto outer = xml_ns_outer_xml(tree, data, nodes[k]);
        if (!outer) return std::unexpected(Check::NodeFormat);
        const auto element = read_xml_limited(*outer);
        if (!element) return std::unexpected(Check::NodeFormat);
        spec.items.push_back({std::move(*text), static_cast<uint8_t>(level), read_diagram_point_text(*element)});
    }

    // Cleaning is used as a test: a spec that it would change is refused, not corrected, so the
    // caller gets exactly what the file holds.
    if (sanitize_smartart_spec(spec) != spec) return std::unexpected(Check::NotSanitised);
    // The items store levels but no parents. This makes sure that the parents worked out from the
    // levels are the ones the connections name, so the spec describes the same tree.
    const std::vector<std::optional<size_t>> tree_parents = smartart_parent_indices(spec.items);
    for (size_t k = 0; k < nodes.size(); ++k) {
        const std::string_view expected = tree_parents[k] ? node_ids[*tree_parents[k]] : root_id;
        if (parents.find(node_ids[k])->second.source != expected) return std::unexpected(Check::TreeDiffers);
    }

    const std::string_view drawing = texts[4];
    const auto shapes_tree = read_xml_ns_tree(drawing);
    if (!shapes_tree) return std::unexpected(Check::DrawingUnreadable);
    const XmlNsTree& dt = *shapes_tree;
    if (dt.empty() || !is(dt[0], kDsp, "drawing")) return std::unexpected(Check::NotDrawing);
    // Built on the first shape whose id is not among the listed points, and then reused, so most
    // of the cost is avoided when ids match directly.
    std::optional<PointIndex> index;
    std::unordered_set<std::string_view> shape_ids;
    // Remembers the result of point_holds_no_text by point. Two shapes with different ids can lead
    // to one point, the first by its own id and the second by a generated id.
    std::unordered_map<uint32_t, bool> checked_points;
    std::vector<bool> covered(nodes.size(), false);
    size_t covered_count = 0;
    size_t k = 0;
    for (const XmlNsElement& sp : dt) {
        if (!is(sp, kDsp, "sp")) continue;
        // Counts every shape, including those without text that are skipped below, because
        // generated ids depend on the position among all shapes.
        const size_t position = k++;
        const auto shape_id = xml_plain_attr(sp, "modelId");
        if (!shape_id) return std::unexpected(Check::ShapeId);
        if (!shape_ids.insert(*shape_id).second) return std::unexpected(Check::ShapeIdRepeat);
        const auto body = unique_child(dt, sp, kDsp, "txBody");
        if (!body) continue;

        auto point = points.find(*shape_id);
        if (point == points.end()) {
            // The fallback only translates the id. The point must still be found in `points`, so
            // one that sits outside the point list is refused even if the index knows it.
            if (!index) index.emplace(tree);
            const auto resolved = resolve_shape_point_id(tree, *index, *shape_id, position);
            if (resolved) point = points.find(*resolved);
            if (point == points.end()) return std::unexpected(Check::ShapePoint);
        }
        const XmlNsElement& pres = tree[point->second];
        const auto pres_set = unique_child(tree, pres, kDgm, "prSet");
        const auto assoc = pres_set ? xml_plain_attr(tree[*pres_set], "presAssocID") : std::nullopt;
        const auto source = presentations.find(point->first);
        // The link from presentation point to data point is recorded twice, in presAssocID and in
        // a presOf connection, and both must name the same point.
        if (xml_plain_attr(pres, "type") != "pres" || !assoc || source == presentations.end() ||
            source->second != *assoc)
            return std::unexpected(Check::ShapePresentation);

        // The shape shows an item, so its text must equal the item's text exactly. The
        // presentation point may hold no text itself, which leaves the data node as the one source
        // in the data part.
        if (const auto node = node_index.find(*assoc); node != node_index.end()) {
            const auto [seen, fresh] = checked_points.try_emplace(point->second, false);
            if (fresh) seen->second = point_holds_no_text(tree, point->second);
            if (!seen->second) return std::unexpected(Check::PointTextMarkup);
            const auto text = read_smartart_text_body(drawing, dt, dt[*body].children);
            if (!text) return std::unexpected(Check::ShapeText);
            if (*text != spec.items[node->second].text) return std::unexpected(Check::ShapeTextDiffers);
            // Several shapes may show one item, so it is counted only the first time. Otherwise
            // the total could match while another item is not shown.
            if (!covered[node->second]) {
                covered[node->second] = true;
                ++covered_count;
            }
            continue;
        }
        // A text shape that shows no item may belong only to a transition or to the root point.
        const auto associated = points.find(*assoc);
        if (associated == points.end() || !is_transition_or_doc_point(tree[associated->second]))
            return std::unexpected(Check::ShapeAssociation);
    }
    if (covered_count != spec.items.size()) return std::unexpected(Check::NodeNotShown);
    return spec;
}

}  // namespace

// Checks the size before the UTF-8 validation, so an oversized part costs nothing to scan. The
// returned view borrows `bytes`.
std::optional<std::string_view> part_text_limited(std::span<const uint8_t> bytes) {
    if (bytes.size() > kSmartArtMaxPartBytes) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!drel::base::is_valid_utf8(text)) return std::nullopt;
    return text;
}

// Removes a number after the last '#': "default#3" becomes "default", while "default#" and
// "default#a1" stay whole because no plain number follows.
std::string_view strip_type_id_suffix(std::string_view id) {
    const size_t hash = id.rfind('#');
    if (hash == std::string_view::npos || hash + 1 == id.size()) return id;
    const std::string_view digits = id.substr(hash + 1);
    if (!std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return id;
    return id.substr(0, hash);
}

std::optional<std::string> read_run_text(std::string_view text, const XmlNsElement& t) {
    if (!t.children.empty()) return std::nullopt;
    if (t.self_closing) return std::string();
    const std::string_view content = raw(text, t.content_start, t.content_end);
    // A raw '<' in an element without child elements means a comment, a CDATA section or a
    // processing instruction, and such runs are refused. An escaped one appears as an entity and
    // passes.
    if (content.find('<') != std::string_view::npos) return std::nullopt;
    const auto decoded = xml_ns_text(text, t);
    if (!decoded) return std::nullopt;
    std::string out;
    out.reserve(decoded->size());
    for (size_t i = 0; i < decoded->size(); ++i) {
        const char c = (*decoded)[i];
        if (c != '\r') {
            out.push_back(c);
            continue;
        }
        // CR LF and a lone CR both become one LF: "a\r\nb" gives "a\nb". The extra step of i skips
        // the LF that has been accounted for.
        out.push_back('\n');
        if (i + 1 < decoded->size() && (*decoded)[i + 1] == '\n') ++i;
    }
    return out;
}

// Joins the a:p elements among `children` with newlines and ignores the others. The same function
// reads data points and drawing shapes, which is what makes their texts comparable.
std::optional<std::string> read_smartart_text_body(std::string_view text, const XmlNsTree& tree,
                                                   std::span<const uint32_t> children) {
    std::string body;
    size_t paragraphs = 0;
    for (const uint32_t c : children) {
        if (c >= tree.size() || !is(tree[c], kA, "p")) continue;
        if (++paragraphs > kSmartArtMaxParagraphs) return std::nullopt;
        auto p = read_paragraph(text, tree, tree[c]);
        if (!p) return std::nullopt;
        if (paragraphs > 1) body += '\n';
        body += *p;
    }
    // No paragraph at all is a failure, while one empty paragraph yields an empty body. Text that
    // clean_smartart_text would alter is refused instead of being returned in altered form.
    if (paragraphs == 0 || clean_smartart_text(body) != body) return std::nullopt;
    return body;
}

// Entry point for callers that already hold the five texts. Relationships, part names and content
// types are not checked on this path.
std::expected<doc::SmartArtSpec, SmartArtReadCheck> read_smartart_data_model_checked(const SmartArtPartTexts& texts) {
    const auto tree = read_xml_ns_tree(texts[0]);
    if (!tree) return std::unexpected(Check::NotDataModel);
    return read_data_model(texts, *tree);
}

// Same reading, but every failure becomes an empty result and the reason is dropped.
std::optional<doc::SmartArtSpec> read_smartart_data_model(const SmartArtPartTexts& texts) {
    auto spec = read_smartart_data_model_checked(texts);
    if (!spec) return std::nullopt;
    return std::move(*spec);
}

// Settles which parts belong to the diagram before any of its content is interpreted: one
// graphicData, four relationships from its relIds, and the drawing found through the data part.
// `drawing_part` is the name the caller expects for the drawing, and a different one is refused.
std::expected<doc::SmartArtSpec, SmartArtReadCheck> read_smartart_checked(const PartMap& parts,
                                                                          const ContentTypes& types,
                                                                          std::string_view source_markup,
                                                                          std::span<const Relationship> rels,
                                                                          std::string_view drawing_part) {
    const auto markup = read_xml_ns_tree(source_markup);
    if (!markup) return std::unexpected(Check::MarkupUnreadable);
    std::optional<uint32_t> graphic;
    // Searches at every depth, so a second graphicData anywhere in the markup makes the choice
    // ambiguous and ends the reading.
    for (uint32_t i = 0; i < markup->size(); ++i)
        if (is((*markup)[i], kA, "graphicData")) {
            if (graphic) return std::unexpected(Check::GraphicData);
            graphic = i;
        }
    if (!graphic) return std::unexpected(Check::GraphicData);
    if (xml_plain_attr((*markup)[*graphic], "uri") != kDgm) return std::unexpected(Check::GraphicDataUri);
    const auto ids = unique_child(*markup, (*markup)[*graphic], kDgm, "relIds");
    if (!ids) return std::unexpected(Check::RelIds);

    std::array<std::string, 5> names;
    for (size_t i = 0; i < 4; ++i) {
        const auto id = xml_ns_attr((*markup)[*ids], kR, kDefinitionParts[i].attribute);
        const std::string type = std::string(kRelPrefix) + std::string(kDefinitionParts[i].rel_type);
        const auto target = id ? resolve_unique_relationship(rels, *id, type) : std::nullopt;
        if (!target) return std::unexpected(Check::DefinitionRelationship);
        names[i] = std::string(*target);
    }

    const PartBytes data_bytes = find_part(parts, names[0]);
    if (!data_bytes) return std::unexpected(Check::DataPartMissing);
    const auto data_text = part_text_limited(*data_bytes);
    if (!data_text) return std::unexpected(Check::DataPartText);
    const auto data_tree = read_xml_ns_tree(*data_text);
    if (!data_tree) return std::unexpected(Check::DataPartUnreadable);
    // relIds names only four parts. The fifth comes from the relId of a dataModelExt element,
    // which must occur exactly once in the data part, and that id is looked up in the same
    // relationships as the others.
    std::optional<uint32_t> ext;
    for (uint32_t i = 0; i < data_tree->size(); ++i)
        if (is((*data_tree)[i], kDsp, "dataModelExt")) {
            if (ext) return std::unexpected(Check::DrawingExtension);
            ext = i;
        }
    if (!ext) return std::unexpected(Check::DrawingExtension);
    const auto drawing_id = xml_plain_attr((*data_tree)[*ext], "relId");
    const auto drawing_target = drawing_id ? resolve_unique_relationship(rels, *drawing_id, kDrawingRelType)
                                           : std::nullopt;
    if (!drawing_target) return std::unexpected(Check::DrawingRelationship);
    names[4] = std::string(*drawing_target);

    // Compares each pair once, so that no part can serve in two roles.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            if (names[i] == names[j]) return std::unexpected(Check::PartNamesRepeat);
    if (names[4] != drawing_part) return std::unexpected(Check::DrawingPartName);
    for (size_t i = 0; i < names.size(); ++i) {
        const auto type = content_type_of(types, names[i]);
        const std::string_view wanted = i < 4 ? kDefinitionParts[i].content_type : kDrawingContentType;
        if (!type || *type != wanted) return std::unexpected(Check::ContentType);
    }

    // The bytes stay owned by the package; the texts borrow them. The data
    // part, read and parsed above, is not looked up again.
    std::array<PartBytes, 5> held{data_bytes};
    SmartArtPartTexts texts{*data_text};
    // Starts at 1 because entry 0 was filled from the data part above. A missing part, an
    // oversized one and invalid UTF-8 all give the same code here.
    for (size_t i = 1; i < names.size(); ++i) {
        held[i] = find_part(parts, names[i]);
        const auto text = held[i] ? part_text_limited(*held[i]) : std::nullopt;
        if (!text) return std::unexpected(Check::PartText);
        texts[i] = *text;
    }
    // The tree can be passed on because it was parsed from the very text in texts[0], so its
    // offsets fit.
    return read_data_model(texts, *data_tree);
}

// For callers that need only the spec: the check code is discarded.
std::optional<doc::SmartArtSpec> read_smartart(const PartMap& parts, const ContentTypes& types,
                                               std::string_view source_markup, std::span<const Relationship> rels,
                                               std::string_view drawing_part) {
    auto spec = read_smartart_checked(parts, types, source_markup, rels, drawing_part);
    if (!spec) return std::nullopt;
    return std::move(*spec);
}

}  // namespace tressel::docx
