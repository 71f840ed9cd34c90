// Charts kept as OOXML: the chart part and every part it reaches through
// relationships, copied under new names and announced in the manifest.

#include <algorithm>
#include <memory>

#include "ooxml_chart/parser.h"
#include "platform/xml_reader.h"
#include "worker/hwp_to_word/charts/charts.h"

namespace mirn::hwp_to_word {

namespace {

// Checks a chart's XML, stores it as a part, then walks its relationships depth first, copying
// each internal target and recursing into it. Parts and manifest share ctx.document.side_data:
// add_embedded_part stores the bytes and writes a P line, and the walk writes an R line for each
// internal relationship. The manifest entry has to exist before an R line can be added, so the
// chart itself is stored before its walk starts. Elements that use external relationships are cut
// from the stored XML afterwards, and the remaining references must then all be declared.
constexpr std::string_view kManifestKey = "tressel:embedded.parts";
constexpr std::string_view kChartRefId = "rIdChart";

// Manifest fields are divided by tabs and its lines end with a line feed, so a value holding one
// of these would shift the fields or split the line.
bool has_line_break_or_tab(std::string_view s) { return s.find_first_of("\t\n\r") != std::string_view::npos; }

std::span<const uint8_t> bytes_of(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Appends a line to the manifest, giving the entry bytes of its own first
// when they are shared.
void append_manifest_line(doc::SideBytes& entry, std::string_view line) {
    // A new vector is built for each line, so another holder of the former bytes keeps seeing them
    // unchanged. A null entry counts as empty.
    auto own = std::make_shared<std::vector<uint8_t>>(entry ? *entry : std::vector<uint8_t>{});
    own->insert(own->end(), line.begin(), line.end());
    entry = std::move(own);
}

std::string rels_part_name(std::string_view name) {
    const size_t slash = name.rfind('/');
    // The relationships part sits in a _rels folder beside its source: "Chart/chart1.xml" gives
    // "Chart/_rels/chart1.xml.rels", and "chart1.xml" gives "_rels/chart1.xml.rels".
    if (slash == std::string_view::npos) return "_rels/" + std::string(name) + ".rels";
    return std::string(name.substr(0, slash)) + "/_rels/" + std::string(name.substr(slash + 1)) + ".rels";
}

// The extension a copied part keeps: up to 12 ASCII letters and digits.
std::string copied_extension(std::string_view name) {
    const size_t dot = name.rfind('.');
    // Without a dot the whole name is tested, and a slash in it leads to "bin". The same happens
    // when the last dot is in a folder name: "a.b/data" yields "b/data", which is refused.
    const std::string_view ext = dot == std::string_view::npos ? name : name.substr(dot + 1);
    if (ext.size() > 12) return "bin";
    for (char c : ext)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return "bin";
    return std::string(ext);
}

bool iequals_xml(std::string_view ext) {
    // Setting bit 0x20 turns an ASCII capital into its small letter, so "XML" and "Xml" match as
    // well.
    return ext.size() == 3 && (ext[0] | 0x20) == 'x' && (ext[1] | 0x20) == 'm' && (ext[2] | 0x20) == 'l';
}

// Each id the XML uses must be declared by its relationships part; declared ids that go unused are
// accepted, and an empty list of references passes.
Result<void> check_refs_declared(const std::vector<std::string>& refs, const std::vector<std::string>& ids) {
    for (const auto& r : refs)
        if (std::find(ids.begin(), ids.end(), r) == ids.end()) return fail("CHART_RELATED_PART_MISSING");
    return {};
}

// Takes the elements that use an excluded relationship out of a copied XML
// part (kept under `docx_name`), and the ids from its references.
void drop_excluded_uses(HwpToWordContext& ctx, std::string_view docx_name, const std::vector<std::string>& excluded,
                        std::vector<std::string>& refs) {
    if (excluded.empty()) return;
    // The part must already be in side_data here, because the cut is made on the stored copy.
    auto it = ctx.document.side_data.find(std::string(docx_name));
    if (it != ctx.document.side_data.end() && it->second) {
        const std::string_view text(reinterpret_cast<const char*>(it->second->data()), it->second->size());
        std::string kept = drop_elements_using_ids(text, excluded);
        // The text view points into the old vector, so the shortened text is built in full before
        // that vector is replaced.
        it->second = std::make_shared<const std::vector<uint8_t>>(kept.begin(), kept.end());
    }
    // The ids go from the list too, since the elements using them are gone from the XML.
    std::erase_if(refs, [&](const std::string& r) { return std::find(excluded.begin(), excluded.end(), r) != excluded.end(); });
}

struct PartWalk {
    std::vector<std::string> ids;       // every id the relationships part declares
    std::vector<std::string> excluded;  // those of external relationships
};

// Handles one part's relationships and calls itself for each newly copied target. The map of
// copied parts and the byte budget are passed by reference, so they hold for the whole chart and
// not for one level.
Result<PartWalk> walk_chart_parts(HwpToWordContext& ctx, const drel::model::BinDataResolver& resolver,
                                  std::string_view source_name, std::string_view docx_name, CopiedChartParts& copied,
                                  uint64_t& budget, uint32_t depth) {
    // The chart is depth 0, so depth 16 still passes and 17 fails. The map also holds the chart's
    // own name when started by convert_native_chart_to_word, so 511 related parts pass and the
    // 512th makes 513 entries and fails.
    if (depth > kChartPartDepthLimit || copied.size() > kChartCopiedPartLimit) return fail("CHART_RELATED_PART_LIMIT");
    PartWalk walk;
    auto rels_bytes = resolver.load_limited(rels_part_name(source_name), kChartRelsLimit);
    // Having no relationships to read is no error here: the ids stay empty, and
    // check_refs_declared fails later if the XML uses any.
    if (!rels_bytes || rels_bytes->empty()) return walk;
    auto rels = parse_chart_part_rels(*rels_bytes);
    if (!rels) return std::unexpected(std::move(rels.error()));

    for (const ChartRelationship& rel : *rels) {
        // With two relationships under one id, a reference to it would have no single target.
        if (std::find(walk.ids.begin(), walk.ids.end(), rel.id) != walk.ids.end()) return fail("DUPLICATE_CHART_RELATION");
        walk.ids.push_back(rel.id);
        if (rel.external) {
            // A link out of the package would be followed by whoever opens
            // the word document: it is left out, and the chart keeps what
            // it holds of its own.
            record_drawing_item(ctx.report, "chart", "excluded", "INVALID_CHART_PART_PATH");
            // The id is in both lists; its target is neither resolved nor loaded, and no R line is
            // written for it.
            walk.excluded.push_back(rel.id);
            continue;
        }
        auto resolved = resolve_chart_part_target(source_name, rel.target);
        if (!resolved) return std::unexpected(std::move(resolved.error()));
        std::string target_text;
        // A part reached by several relationships is copied once, and later ones point to the same
        // new name.
        if (auto hit = copied.find(*resolved); hit != copied.end()) {
            target_text = hit->second;
        } else {
            // What is left of the budget is the load limit. After a first part of 50,000,000
            // bytes, 2,428,800 of the 52,428,800 remain for all others.
            auto part = resolver.load_limited(*resolved, budget);
            if (!part || part->empty()) {
                // Tell "too large for what is left" from "absent".
                if (!part && resolver.size(*resolved) > budget) return fail("CHART_RELATED_PART_LIMIT");
                return fail("CHART_RELATED_PART_MISSING");
            }
            budget -= part->size();
            const std::string ext = copied_extension(*resolved);
            // The number is the count of side_data entries, which rises with each part added. If
            // the chart was the first thing stored, it and the manifest make two entries, so the
            // first related part is hwpRelated2 and the next hwpRelated3.
            const std::string new_name =
                "word/charts/hwpRelated" + std::to_string(ctx.document.side_data.size()) + "." + ext;
            // Entered before the recursion, so parts that refer to each other in a circle find
            // this name and the walk ends.
            copied.emplace(*resolved, new_name);
            std::vector<std::string> refs;
            // The references are collected now because the bytes are moved away below. Parts with
            // another extension, such as an embedded workbook, are not scanned.
            if (iequals_xml(ext)) {
                auto r = scan_chart_xml_refs(*part);
                if (!r) return std::unexpected(std::move(r.error()));
                refs = std::move(*r);
            }
            // The type recorded in the folder's kept content types wins; the guess from
            // relationship type and extension serves when there is none.
            auto kept_type = kept_chart_content_type(resolver, *resolved);
            if (!kept_type) return std::unexpected(std::move(kept_type.error()));
            const std::string type = kept_type->value_or(chart_part_content_type(rel.type, ext));
            if (auto r = add_embedded_part(ctx, new_name, type, std::move(*part)); !r)
                return std::unexpected(std::move(r.error()));
            auto inner = walk_chart_parts(ctx, resolver, *resolved, new_name, copied, budget, depth + 1);
            if (!inner) return std::unexpected(std::move(inner.error()));
            // Excluded ids are known only after the inner walk. The cut comes before the check, so
            // the check sees just the references that remain.
            drop_excluded_uses(ctx, new_name, inner->excluded, refs);
            if (auto r = check_refs_declared(refs, inner->ids); !r) return std::unexpected(std::move(r.error()));
            target_text = new_name;
        }
        if (has_line_break_or_tab(rel.id) || has_line_break_or_tab(rel.type) || has_line_break_or_tab(target_text))
            return fail("INVALID_CHART_RELATION");
        auto manifest = ctx.document.side_data.find(std::string(kManifestKey));
        // The walk never creates the manifest; add_embedded_part does so with its first P line.
        if (manifest == ctx.document.side_data.end()) return fail("CHART_MANIFEST_MISSING");
        append_manifest_line(manifest->second,
                             "R\t" + std::string(docx_name) + "\t" + rel.id + "\t" + rel.type + "\t" + target_text + "\tI\n");
    }
    return walk;
}

}  // namespace

Result<void> add_embedded_part(HwpToWordContext& ctx, std::string_view name, std::string_view content_type,
                               drel::model::Bytes bytes) {
    // Tested before anything is written, so a refused part leaves neither a manifest line nor
    // bytes. Exactly 52,428,800 bytes still pass.
    if (bytes.size() > kChartPartLimit || has_line_break_or_tab(name) || has_line_break_or_tab(content_type))
        return fail("DRAWING_PART_LIMIT");
    // The subscript creates an empty manifest entry on first use, which append_manifest_line then
    // fills.
    auto& manifest = ctx.document.side_data[std::string(kManifestKey)];
    append_manifest_line(manifest, "P\t" + std::string(name) + "\t" + std::string(content_type) + "\n");
    ctx.document.side_data[std::string(name)] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return {};
}

std::optional<size_t> next_chart_resource_part(const std::vector<model::DocumentExtraEntry>& entries, size_t from) {
    for (size_t i = from; i < entries.size(); ++i)
        if (entries[i].name.starts_with("Chart/")) return i;
    return std::nullopt;
}

std::map<std::string, drel::model::Bytes> collect_chart_resource_parts(
    const std::vector<model::DocumentExtraEntry>& entries) {
    std::map<std::string, drel::model::Bytes> parts;
    // The search resumes one past the last hit; starting at the hit itself would find the same
    // entry forever.
    for (auto i = next_chart_resource_part(entries, 0); i; i = next_chart_resource_part(entries, *i + 1))
        parts[entries[*i].name] = entries[*i].bytes;
    return parts;
}

Result<std::vector<std::string>> convert_chart_parts_to_word(HwpToWordContext& ctx,
                                                             const drel::model::BinDataResolver& resolver,
                                                             std::string_view source_name, std::string_view docx_name,
                                                             CopiedChartParts& copied, uint64_t& budget, uint32_t depth) {
    // Expects the caller to have stored the part and put its name into the map of copied parts;
    // otherwise a relationship leading back to it would make a second copy.
    auto walk = walk_chart_parts(ctx, resolver, source_name, docx_name, copied, budget, depth);
    if (!walk) return std::unexpected(std::move(walk.error()));
    return std::move(walk->ids);
}

std::string drop_elements_using_ids(std::string_view xml, const std::vector<std::string>& ids) {
    using drel::platform::XmlEventKind;
    drel::platform::XmlReader reader(xml);
    std::string out;
    // End of the input already dealt with. For an element at bytes 100 to 140 of a 300-byte text,
    // bytes 0 to 100 are appended, this becomes 140, and the last append adds 140 to 300. Kept
    // text is thus copied byte for byte, not written anew.
    size_t copied_to = 0;
    // While inside a dropped element: its depth and where it began.
    std::optional<size_t> drop_depth;
    size_t drop_begin = 0;
    while (true) {
        auto ev = reader.next();
        if (!ev) break;  // the part was read whole before; nothing more to take out
        if (ev->kind == XmlEventKind::Eof) break;
        if (drop_depth) {
            if (ev->kind == XmlEventKind::End && reader.depth() == *drop_depth) {
                out.append(xml.substr(copied_to, drop_begin - copied_to));
                copied_to = ev->end;
                drop_depth.reset();
            }
            // Elements inside a dropped one are not examined, as they go with it.
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        bool uses = false;
        for (const auto& a : ev->attributes()) {
            if (!a || (a->name != "r:id" && a->name != "r:link" && a->name != "r:embed")) continue;
            auto v = a->value();
            if (v && std::find(ids.begin(), ids.end(), *v) != ids.end()) uses = true;
        }
        if (!uses) continue;
        if (ev->kind == XmlEventKind::Empty) {
            out.append(xml.substr(copied_to, ev->begin - copied_to));
            copied_to = ev->end;
        } else {
            // After a start tag the depth already counts the new element, while after its end tag
            // it no longer does. An element opened at depth 2 therefore ends when the depth is
            // back at 1, and deeper end tags do not match.
            drop_depth = reader.depth() - 1;
            drop_begin = ev->begin;
        }
    }
    out.append(xml.substr(copied_to));
    return out;
}

Result<doc::InlineObject> convert_native_chart_to_word(HwpToWordContext& ctx, const model::CommonObjAttr& common,
                                                       const doc::Float& placement, drel::model::Bytes xml,
                                                       const std::optional<ChartSource>& source) {
    // The parsed chart is not used; parsing serves as a check that the XML is a chart before it is
    // stored.
    if (!drel::ooxml_chart::parse_ooxml_chart(std::span<const uint8_t>(xml))) return fail("INVALID_CHART_XML");
    auto refs = scan_chart_xml_refs(xml);
    if (!refs) return std::unexpected(std::move(refs.error()));
    // Decided before anything is added, so the caller may carry the object
    // another way.
    if ((!source || !source->resolver) && !refs->empty()) return fail("CHART_RELATED_PART_MISSING");

    const std::string chart_name = "word/charts/hwpChart" + std::to_string(ctx.document.side_data.size()) + ".xml";
    if (auto r = add_embedded_part(ctx, chart_name, kChartContentType, std::move(xml)); !r)
        return std::unexpected(std::move(r.error()));
    if (source && source->resolver) {
        // The chart is entered under its own name, so a related part that points back to it gets
        // the stored chart as target instead of a second copy.
        CopiedChartParts copied{{source->name, chart_name}};
        uint64_t budget = kChartPartLimit;
        auto walk = walk_chart_parts(ctx, *source->resolver, source->name, chart_name, copied, budget, 0);
        if (!walk) return std::unexpected(std::move(walk.error()));
        drop_excluded_uses(ctx, chart_name, walk->excluded, *refs);
        if (auto r = check_refs_declared(*refs, walk->ids); !r) return std::unexpected(std::move(r.error()));
    }

    // The id written in the chart element must stay equal to kChartRefId, under which the
    // reference to the part is stored below.
    std::string graphic_xml =
        "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
        "<c:chart r:id=\"rIdChart\"/></a:graphicData></a:graphic>";
    // Counted and recorded after the last step that can fail, so a failed chart does not appear as
    // preserved.
    ++ctx.report.source.charts;
    record_drawing_item(ctx.report, "chart", "native", "PRESERVED_NATIVE_CHART");

    // Sizes come in hundredths of a point: a width of 7200 gives 72 points, or one inch.
    const float w = static_cast<float>(common.width) / 100.0f;
    const float h = static_cast<float>(common.height) / 100.0f;
    doc::Embedded embedded;
    embedded.xml = std::move(graphic_xml);
    embedded.refs.push_back(doc::EmbeddedRef{std::string(kChartRefId), std::string(kOfficeRelationshipsNs) + "/chart",
                                             chart_name, false});
    doc::Graphic graphic;
    graphic.kind = doc::GraphicKind::Chart;
    graphic.w = w;
    graphic.h = h;
    graphic.source = doc::Shared<doc::Embedded>(std::move(embedded));
    doc::obj::Graphic object;
    object.w = w;
    object.h = h;
    object.alt = common.description;
    object.float_ = placement;
    object.graphic = doc::Shared<doc::Graphic>(std::move(graphic));
    return doc::InlineObject{std::move(object)};
}

}  // namespace mirn::hwp_to_word
