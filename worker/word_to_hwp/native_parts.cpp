/*
 * Decides whether package parts kept from a source document can go into the output, and packs
 * those a chart needs. The kept manifest text becomes a map of parts and their references, which
 * the conversion context holds for later calls. Packaging walks that map from the chart's root
 * part, checking bytes, XML and embedded archives on the way, and only then builds relationships
 * and content types. New entries join the document after the size check, so a refused chart adds
 * none.
 */
#include "worker/word_to_hwp/native_parts.h"

#include <set>

#include "base/utf.h"
#include "platform/zip_reader.h"
#include "worker/word_to_hwp/native_xml.h"
#include "worker/word_to_hwp/support.h"
#include "worker/word_to_hwp/value_functions.h"

namespace mirn::word_to_hwp {

namespace {

// Null bytes read as an empty text. The view points into the shared buffer and is valid only while
// that buffer lives.
std::string_view text_of(const doc::SideBytes& bytes) {
    if (!bytes) return {};
    return {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
}

// Splits at TAB.
std::vector<std::string_view> fields_of(std::string_view line) {
    // A line with n TABs gives n + 1 fields, empty ones included. An empty line is therefore one
    // empty field, which the manifest reader rejects, as it takes lines of 3 or 6 fields.
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return out;
        start = tab + 1;
    }
}

// A first test for the manifest only: not empty and no control characters. Packaging later applies
// the stricter chart_content_type_ok.
bool content_type_ok(std::string_view type) {
    if (type.empty()) return false;
    for (size_t pos = 0; pos < type.size();) {
        const char32_t c = drel::base::decode_utf8(type, pos);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string_view> kept_text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        // A CR is dropped only in front of an LF; a CR at the very end of the text stays in the
        // line. "a", CR, LF, CR, LF, "b" gives "a", an empty line and "b".
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

// Takes two line shapes, with TABs between the fields: "P", name, content type, and "R", source
// part, id, kind, target, "I" or "E". Any other line, blank ones included, fails the whole
// manifest. An empty text is accepted and gives an empty map.
Result<NativePartManifest> read_native_part_manifest(const std::map<std::string, doc::SideBytes>& kept) {
    const auto it = kept.find(std::string(kKeptManifestKey));
    if (it == kept.end()) return fail("MISSING_CHART_MANIFEST");
    const std::string_view text = text_of(it->second);
    if (text.size() > kKeptManifestByteLimit) return fail("CHART_MANIFEST_LIMIT");
    if (!drel::base::is_valid_utf8(text)) return fail("INVALID_CHART_MANIFEST");

    NativePartManifest manifest;
    for (const std::string_view line : kept_text_lines(text)) {
        const auto f = fields_of(line);
        if (f.size() == 3 && f[0] == "P") {
            // The count is tested before the insert, so exactly kKeptManifestPartLimit parts are
            // accepted. A name listed twice is an error and does not replace the first entry.
            if (!is_valid_part_name(f[1]) || !content_type_ok(f[2]) || manifest.size() >= kKeptManifestPartLimit ||
                manifest.contains(f[1]))
                return fail("INVALID_CHART_MANIFEST");
            manifest.emplace(std::string(f[1]), NativePartEntry{std::string(f[2]), {}});
        } else if (f.size() == 6 && f[0] == "R") {
            if (f[2].empty() || f[3].empty() || (f[5] != "I" && f[5] != "E")) return fail("INVALID_CHART_MANIFEST");
            // The source part must already be in the map, so a part's "P" line has to come before
            // its "R" lines. The target need not be listed here; packaging finds out when it
            // follows the reference.
            const auto source = manifest.find(f[1]);
            if (source == manifest.end()) return fail("INVALID_CHART_MANIFEST");
            auto& refs = source->second.refs;
            if (refs.size() >= kKeptManifestRelationshipLimit) return fail("INVALID_CHART_MANIFEST");
            // Ids are unique within one source part; different parts may use the same id.
            for (const auto& r : refs)
                if (r.id == f[2]) return fail("INVALID_CHART_MANIFEST");
            const bool external = f[5] == "E";
            // Only an internal target has to be a part name. An external one is stored as it
            // stands, and packaging refuses it if it reaches that part.
            if (!external && !is_valid_part_name(f[4])) return fail("INVALID_CHART_MANIFEST");
            refs.push_back({std::string(f[2]), std::string(f[3]), std::string(f[4]), external});
        } else {
            return fail("INVALID_CHART_MANIFEST");
        }
    }
    return manifest;
}

Result<std::shared_ptr<const NativePartManifestHolder>> source_part_manifest(WordToHwpContext& ctx) {
    // Only a successful read is stored. After a failure the next call reads the text again and
    // returns its error anew.
    if (!ctx.source_manifest) {
        auto manifest = read_native_part_manifest(ctx.word.side_data);
        if (!manifest) return std::unexpected(std::move(manifest.error()));
        ctx.source_manifest = std::make_shared<const NativePartManifestHolder>(std::move(*manifest));
    }
    return ctx.source_manifest;
}

bool is_valid_part_name(std::string_view name) {
    if (name.empty() || name.size() > 2048 || name.front() == '/') return false;
    for (size_t pos = 0; pos < name.size();) {
        const char32_t c = drel::base::decode_utf8(name, pos);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
        if (c == '#' || c == '%' || c == ':' || c == '?' || c == '\\') return false;
    }
    size_t start = 0;
    for (;;) {
        const size_t slash = name.find('/', start);
        const std::string_view segment =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Empty segments cover a double or trailing slash: "a//b" and "a/" are both refused, while
        // "a/b" passes.
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

// Gives true when every part of the manifest is in the set, and so also for an empty manifest.
// Names in the set that the manifest lacks make no difference.
bool all_manifest_parts_consumed(const NativePartManifest& manifest, const NameSet& consumed) {
    for (const auto& entry : manifest)
        if (!consumed.contains(entry.first)) return false;
    return true;
}

// Calls itself for archives found inside the archive. The budget is shared by reference, so a
// nested archive costs its own bytes and then those of its entries. Calls start at depth 0, so
// depth 4 is still read and depth 5 fails.
Status check_chart_workbook(std::span<const uint8_t> bytes, uint64_t& budget, uint32_t depth) {
    if (depth > kChartWorkbookDepthLimit) return fail("CHART_WORKBOOK_DEPTH_LIMIT");
    auto archive = drel::platform::ZipArchive::open_borrowed(bytes);
    if (!archive) return fail("INVALID_CHART_WORKBOOK");
    const size_t count = archive->entry_count();
    if (count > kChartWorkbookEntryLimit) return fail("CHART_WORKBOOK_PART_LIMIT");
    std::set<std::string, std::less<>> names;
    for (size_t i = 0; i < count; ++i) {
        if (!archive->entry_info(i)) return fail("INVALID_CHART_WORKBOOK");
        const std::string name = archive->entry_name(i);
        // Folder entries carry no data and are left out of the name, size and duplicate tests,
        // though they count towards the entry limit.
        if (name.ends_with('/') || name.ends_with('\\')) continue;
        if (!is_valid_part_name(name) || !names.insert(name).second) return fail("INVALID_CHART_WORKBOOK_PATH");
        if (is_private_part_name(name)) return fail("PRIVATE_CHART_METADATA");
        // The declared size allows an early refusal before anything is unpacked. The read gets the
        // budget as its limit too, and the size really read is compared again, which keeps the
        // subtraction below from wrapping around.
        if (archive->declared_size(i) > budget) return fail("CHART_WORKBOOK_SIZE_LIMIT");
        auto data = archive->read(i, budget);
        if (!data) {
            if (data.error().kind == drel::platform::ZipReadErrorKind::TooLarge) return fail("CHART_WORKBOOK_SIZE_LIMIT");
            return fail("INVALID_CHART_WORKBOOK");
        }
        if (data->size() > budget) return fail("CHART_WORKBOOK_SIZE_LIMIT");
        budget -= data->size();
        if (name.ends_with(".xml") || name.ends_with(".rels")) {
            const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
            if (auto checked = check_chart_xml(text, false); !checked) return fail(checked.error());
        }
        // A nested archive is recognised by its first two bytes, whatever its name. An entry that
        // starts with "PK" but cannot be opened as an archive fails the whole check.
        if (data->size() >= 2 && (*data)[0] == 'P' && (*data)[1] == 'K')
            if (auto nested = check_chart_workbook(*data, budget, depth + 1); !nested) return nested;
    }
    return {};
}

std::string relative_part_target(std::string_view from, std::string_view to) {
    auto segments = [](std::string_view s) {
        std::vector<std::string_view> out;
        size_t start = 0;
        // Also runs with start equal to the size, so a text ending in a slash yields a last empty
        // segment.
        while (start <= s.size()) {
            const size_t slash = s.find('/', start);
            if (slash == std::string_view::npos) {
                out.push_back(s.substr(start));
                break;
            }
            out.push_back(s.substr(start, slash - start));
            start = slash + 1;
        }
        return out;
    };
    const size_t last = from.rfind('/');
    std::vector<std::string_view> folder;
    if (last != std::string_view::npos) folder = segments(from.substr(0, last));
    const std::vector<std::string_view> target = segments(to);
    // Counts the shared leading folders; the target's last segment is never counted, so the result
    // keeps its file name. From "Chart/chart3.xml" to "Chart/Resources/chart3/word/a.xlsx" one
    // folder is shared, which gives "Resources/chart3/word/a.xlsx". From "x/charts/c.xml" to
    // "x/media/i.png" one is shared and one is left over, which gives "../media/i.png".
    size_t common = 0;
    while (common < folder.size() && common + 1 < target.size() && folder[common] == target[common]) ++common;
    std::string out;
    for (size_t i = common; i < folder.size(); ++i) out += "../";
    for (size_t i = common; i < target.size(); ++i) {
        if (i > common) out += '/';
        out.append(target[i]);
    }
    return out;
}

std::optional<std::string> relationships_part_name(std::string_view name) {
    const size_t last = name.rfind('/');
    // Packaging never meets this case, since all its output names lie below "Chart/".
    if (last == std::string_view::npos) return std::nullopt;
    std::string out(name.substr(0, last));
    out.append("/_rels/").append(name.substr(last + 1)).append(".rels");
    return out;
}

}  // namespace mirn::word_to_hwp

namespace mirn::word_to_hwp {

namespace {

constexpr std::string_view kContentTypesNamespace = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr std::string_view kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";

bool chart_content_type_ok(std::string_view type) {
    return !type.empty() && type.size() <= 256 && type.find('/') != std::string_view::npos && has_only_text_chars(type);
}

void attribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += escape_markup_text(value);
    out += '"';
}

}  // namespace

// Sums what the document already holds and the planned addition. A total equal to the limit
// passes. Nothing is reserved, so the caller must append what it announced before the next check.
Status check_package_content_size(const model::HwpDocument& document, uint64_t adding) {
    uint64_t total = adding;
    for (const model::BinDataContent& c : document.bin_data_contents) total += c.bin_data_size();
    for (const model::DocumentExtraEntry& e : document.extra_entries) total += e.bytes.size();
    if (total > kPackageContentLimit) return fail("PACKAGE_SIZE_LIMIT");
    return {};
}

// Works in two passes: the first collects and checks all reachable parts, the second builds
// entries in a local list. The root's bytes are returned to the caller and not added as an entry,
// while its relationships part is.
Result<doc::SideBytes> package_native_chart_parts(WordToHwpContext& ctx, std::string_view root,
                                                  const NativePartManifest& manifest, uint32_t n,
                                                  std::string_view source_id) {
    const auto& kept = ctx.word.side_data;
    auto refuse = [&](std::string_view reason) {
        return fail(record_mapping_gap(ctx.report, source_id, "chart", reason));
    };
    // A missing key and a null buffer both give null, so callers test only once.
    auto bytes_of = [&](std::string_view name) -> const doc::SideBytes* {
        const auto it = kept.find(std::string(name));
        return it == kept.end() || !it->second ? nullptr : &it->second;
    };

    // Collect and check everything the chart part reaches.
    std::vector<std::string> stack{std::string(root)};
    std::set<std::string, std::less<>> visited;
    uint64_t total = 0;
    while (!stack.empty()) {
        const std::string part = std::move(stack.back());
        stack.pop_back();
        // A part may be pushed several times, by several references or by parts that refer to each
        // other. Skipping visited names makes the walk end and counts each part's bytes once.
        if (visited.contains(part)) continue;
        visited.insert(part);
        if (visited.size() > kChartPackagePartLimit) return refuse("CHART_PART_LIMIT");
        if (!is_valid_part_name(part) || is_private_part_name(part)) return refuse("CHART_PART_PATH_MAPPING");
        const auto entry = manifest.find(part);
        if (entry == manifest.end()) return fail("MISSING_CHART_PART_MANIFEST");
        const doc::SideBytes* data = bytes_of(part);
        if (!data) return fail("MISSING_CHART_RELATED_PART");
        const std::vector<uint8_t>& b = **data;
        if (b.empty()) return refuse("CHART_PART_LIMIT");
        total += b.size();
        if (total > kChartPackageByteLimit) return refuse("CHART_PART_LIMIT");
        const std::string& type = entry->second.content_type;
        if (!chart_content_type_ok(type)) return refuse("INVALID_CHART_CONTENT_TYPE");
        // The suffix "xml" covers types such as "application/xml" and those ending in "+xml"; the
        // name test catches XML parts declared under another type.
        if (type.ends_with("xml") || part.ends_with(".xml")) {
            const std::string_view text(reinterpret_cast<const char*>(b.data()), b.size());
            // Only the root part must be a chart document. Other XML parts may have any root
            // element, but their relationship ids are gathered in the same way.
            auto ids = check_chart_xml(text, part == root);
            if (!ids) return fail(ids.error());
            // Each id used in the XML needs a reference of that id in the manifest, or the written
            // part would point nowhere. References that the XML does not use are allowed and still
            // followed.
            for (const std::string& id : *ids)
                if (std::ranges::none_of(entry->second.refs, [&](const doc::EmbeddedRef& r) { return r.id == id; }))
                    return refuse("CHART_RELATED_PART_MISSING");
        }
        if (b.size() >= 2 && b[0] == 'P' && b[1] == 'K') {
            // Each archive starts with a full budget of its own. What it unpacks to is not added
            // to the total above, which counts the parts as stored.
            uint64_t budget = kChartPackageByteLimit;
            if (auto workbook = check_chart_workbook(b, budget, 0); !workbook) return fail(workbook.error());
        }
        for (const doc::EmbeddedRef& r : entry->second.refs) {
            if (r.external) return refuse("EXTERNAL_CHART_RELATIONSHIP_MAPPING");
            // The root is written outside the resource folder under a new name, while the second
            // pass maps every target to prefix plus its old name. A reference back to the root
            // would miss it.
            if (r.target == root) return refuse("CYCLIC_CHART_ROOT_MAPPING");
            stack.push_back(r.target);
        }
    }

    // Emit the related parts, their relationships and the content types.
    const std::string prefix = "Chart/Resources/chart" + std::to_string(n) + "/";
    const std::string root_location = "Chart/chart" + std::to_string(n) + ".xml";
    std::string types = "<Types";
    attribute(types, "xmlns", kContentTypesNamespace);
    types += '>';
    std::vector<model::DocumentExtraEntry> entries;
    // The set is ordered by name, so the entries come out in the same order whatever order the
    // walk took.
    for (const std::string& part : visited) {
        const auto entry = manifest.find(part);
        if (entry == manifest.end()) return fail("MISSING_CHART_PART_MANIFEST");
        // With n = 3, the root becomes "Chart/chart3.xml" and "word/media/a.png" becomes
        // "Chart/Resources/chart3/word/media/a.png".
        const std::string name = part == root ? root_location : prefix + part;
        if (part != root) {
            const doc::SideBytes* data = bytes_of(part);
            if (!data) return fail("MISSING_CHART_RELATED_PART");
            entries.push_back({name, model::Bytes((*data)->begin(), (*data)->end())});
            types += "<Override";
            // The name is given without the prefix, because the content types describe a small
            // package whose top is the resource folder itself.
            attribute(types, "PartName", "/" + part);
            attribute(types, "ContentType", entry->second.content_type);
            types += "/>";
        }
        if (!entry->second.refs.empty()) {
            std::string rels = "<Relationships";
            attribute(rels, "xmlns", kPackageRelationshipsNamespace);
            rels += '>';
            for (const doc::EmbeddedRef& r : entry->second.refs) {
                const std::string target = prefix + r.target;
                // The source name was tested without its prefix. With the prefix it can pass the
                // 2,048 byte limit, so the final paths are tested again.
                if (!is_valid_part_name(name) || !is_valid_part_name(target)) return fail("INVALID_CHART_PART_PATH");
                rels += "<Relationship";
                attribute(rels, "Id", r.id);
                attribute(rels, "Type", r.kind);
                attribute(rels, "Target", relative_part_target(name, target));
                rels += "/>";
            }
            rels += "</Relationships>";
            const auto rels_name = relationships_part_name(name);
            if (!rels_name) return fail("INVALID_CHART_PART_PATH");
            entries.push_back({*rels_name, model::Bytes(rels.begin(), rels.end())});
        }
    }
    types += "</Types>";
    // A chart without related parts gets no content types; its map would be empty.
    if (visited.size() >= 2) entries.push_back({prefix + "[Content_Types].xml", model::Bytes(types.begin(), types.end())});
    const doc::SideBytes* chart = bytes_of(root);
    if (!chart) return fail("MISSING_CHART_XML");
    // The root's bytes are counted although the caller is the one to store them, so the check
    // covers the whole chart.
    uint64_t adding = (*chart)->size();
    for (const auto& e : entries) adding += e.bytes.size();
    if (auto size = check_package_content_size(ctx.document, adding); !size) return std::unexpected(size.error());
    for (auto& e : entries) ctx.document.extra_entries.push_back(std::move(e));
    // Marked only after the entries are in the document, so a chart that fails leaves its parts
    // unhandled. The manifest counts as handled once no part in it is left over.
    for (const std::string& part : visited) ctx.handled_names.insert(part);
    if (all_manifest_parts_consumed(manifest, ctx.handled_names)) ctx.handled_names.insert(std::string(kKeptManifestKey));
    return *chart;
}

}  // namespace mirn::word_to_hwp
