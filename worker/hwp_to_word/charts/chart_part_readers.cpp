/*
 * Reads the small XML parts around a chart and works out where its related parts lie and what
 * content type they have. The XML readers share one tag walker, which ends at the first error from
 * the reader or from the handler it calls. References found in chart XML are relationship ids, the
 * relationships part gives the target for each id, and the path resolver turns a target into a
 * part name. The content type comes either from a kept content types part or from the relationship
 * type and file extension.
 */
#include "worker/hwp_to_word/charts/chart_part_readers.h"

#include <algorithm>

#include "platform/xml_reader.h"

namespace mirn::hwp_to_word {

namespace {

using drel::platform::XmlEvent;
using drel::platform::XmlEventKind;
using drel::platform::XmlReader;

// A view of the same memory, not a copy: the bytes must outlive the text and the reader built on
// it.
std::string_view as_text(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Lets elements be matched whatever namespace prefix they carry; a name without a colon is
// returned whole.
std::string_view after_last_colon(std::string_view name) {
    const size_t c = name.rfind(':');
    return c == std::string_view::npos ? name : name.substr(c + 1);
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// Walks the start and empty-element tags of a part, handing each to `on_tag`
// with the depth counted so far; a reader error or a DOCTYPE gives `code`.
template <class OnTag>
Result<void> walk_tags(std::span<const uint8_t> bytes, std::string_view code, OnTag&& on_tag) {
    // A start tag is counted before the handler sees it, an empty element is not. In `<a><b/></a>`
    // both a and b are therefore reported at depth 1.
    XmlReader reader(as_text(bytes));
    size_t open = 0;
    while (true) {
        auto ev = reader.next();
        if (!ev || ev->kind == XmlEventKind::DocType) return fail(code);
        if (ev->kind == XmlEventKind::Eof) return {};
        if (ev->kind == XmlEventKind::End) {
            // Keeps the unsigned count from wrapping around on an end tag with nothing open.
            if (open > 0) --open;
            continue;
        }
        if (ev->kind == XmlEventKind::Start) ++open;
        if (!ev->is_start_or_empty()) continue;
        if (auto r = on_tag(*ev, open); !r) return r;
    }
}

// Every segment between slashes, empty ones included.
std::vector<std::string_view> split_at_slashes(std::string_view text) {
    // An empty text gives one empty segment, and `a//b` gives three with an empty one in the
    // middle. Dropping empty segments is left to the caller.
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t slash = text.find('/', start);
        if (slash == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
}

}  // namespace

// Returns each referenced id once, in order of first appearance. The attribute names are compared
// with their literal `r:` prefix, so another prefix is not recognised.
Result<std::vector<std::string>> scan_chart_xml_refs(std::span<const uint8_t> xml) {
    std::vector<std::string> refs;
    auto walked = walk_tags(xml, "INVALID_CHART_XML", [&](const XmlEvent& ev, size_t open) -> Result<void> {
        // The limit is inclusive, and going past it fails the whole scan instead of cutting it
        // short.
        if (open > kChartXmlDepthLimit) return fail("CHART_XML_DEPTH_LIMIT");
        for (const auto& a : ev.attributes()) {
            if (!a) return fail("INVALID_CHART_XML");
            if (a->name != "r:id" && a->name != "r:link" && a->name != "r:embed") continue;
            auto v = a->value();
            if (!v) return fail("INVALID_CHART_XML");
            if (std::find(refs.begin(), refs.end(), *v) == refs.end()) refs.push_back(std::move(*v));
        }
        return {};
    });
    if (!walked) return std::unexpected(std::move(walked.error()));
    return refs;
}

Result<std::vector<ChartRelationship>> parse_chart_part_rels(std::span<const uint8_t> xml) {
    std::vector<ChartRelationship> out;
    auto walked = walk_tags(xml, "INVALID_CHART_RELATION_XML", [&](const XmlEvent& ev, size_t) -> Result<void> {
        // Every attribute is read (and must be sound) whatever the element.
        ChartRelationship rel;
        // The element is matched by local name, while its attributes below are matched by their
        // full names.
        bool is_rel = after_last_colon(ev.name) == "Relationship";
        for (const auto& a : ev.attributes()) {
            if (!a) return fail("INVALID_CHART_RELATION_XML");
            auto v = a->value();
            if (!v) return fail("INVALID_CHART_RELATION_XML");
            if (!is_rel) continue;
            if (a->name == "Id") rel.id = std::move(*v);
            else if (a->name == "Type") rel.type = std::move(*v);
            else if (a->name == "Target") rel.target = std::move(*v);
            else if (a->name == "TargetMode") rel.external = *v == "External";
        }
        if (!is_rel) return {};
        // The size test comes before the append, so the list can reach the limit but one more
        // relationship fails the part. An entry lacking an id, type or target fails it as well,
        // rather than being skipped.
        if (rel.id.empty() || rel.type.empty() || rel.target.empty() || out.size() >= kChartRelationshipLimit)
            return fail("INVALID_CHART_RELATION");
        out.push_back(std::move(rel));
        return {};
    });
    if (!walked) return std::unexpected(std::move(walked.error()));
    return out;
}

// Resolves a target against the folder of its source part. From `Chart/chart1.xml`, the target
// `../media/a.png` drops `Chart` and gives `media/a.png`. The result has no leading slash.
Result<std::string> resolve_chart_part_target(std::string_view source, std::string_view target) {
    for (char c : target)
        if (c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == '\\') return fail("INVALID_CHART_PART_PATH");
    // A target with a scheme is a location outside the package and cannot name a part.
    if (target.find("://") != std::string_view::npos) return fail("INVALID_CHART_PART_PATH");

    std::vector<std::string_view> segments;
    const size_t last = source.rfind('/');
    // A target starting with a slash counts from the package root, so the source's folder is left
    // out; a source without a slash has no folder to add.
    if (!target.starts_with('/') && last != std::string_view::npos) segments = split_at_slashes(source.substr(0, last));
    std::string_view t = target;
    while (t.starts_with('/')) t.remove_prefix(1);
    const std::vector<std::string_view> rest = split_at_slashes(t);
    for (std::string_view s : rest) {
        if (s.empty() || s == ".") continue;
        if (s == "..") {
            // Climbing above the root is an error, so a resolved name cannot point outside the
            // package.
            if (segments.empty()) return fail("INVALID_CHART_PART_PATH");
            segments.pop_back();
            continue;
        }
        segments.push_back(s);
    }
    if (segments.empty()) return fail("INVALID_CHART_PART_PATH");
    std::string out;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i) out.push_back('/');
        out.append(segments[i]);
    }
    return out;
}

// Looks up the type in the content types part kept under the same resource folder. For
// `Chart/Resources/x/sub/a.xml` the folder is `x` and the name looked up is `sub/a.xml`. An empty
// answer means no type was found and is not an error.
Result<std::optional<std::string>> kept_chart_content_type(const drel::model::BinDataResolver& resolver,
                                                           std::string_view part_name) {
    constexpr std::string_view kPrefix = "Chart/Resources/";
    if (!part_name.starts_with(kPrefix)) return std::optional<std::string>{};
    const size_t slash = part_name.find('/', kPrefix.size());
    if (slash == std::string_view::npos) return std::optional<std::string>{};
    const std::string_view folder = part_name.substr(kPrefix.size(), slash - kPrefix.size());
    const std::string_view relative = part_name.substr(slash + 1);
    const size_t dot = relative.rfind('.');
    // Without a dot the whole relative name stands in as the extension.
    const std::string_view extension = dot == std::string_view::npos ? relative : relative.substr(dot + 1);

    const std::string types_name = std::string(kPrefix) + std::string(folder) + "/[Content_Types].xml";
    auto bytes = resolver.load_limited(types_name, kKeptContentTypesLimit);
    // A content types part that is absent, too long or empty is treated alike: no type is known.
    if (!bytes || bytes->empty()) return std::optional<std::string>{};

    std::optional<std::string> remembered, found;
    auto walked = walk_tags(*bytes, "INVALID_CHART_CONTENT_TYPES", [&](const XmlEvent& ev, size_t) -> Result<void> {
        // The first matching Override settles the answer, and later tags are ignored.
        if (found) return {};
        std::string part, ext, type;
        for (const auto& a : ev.attributes()) {
            if (!a) return fail("INVALID_CHART_CONTENT_TYPES");
            auto v = a->value();
            if (!v) return fail("INVALID_CHART_CONTENT_TYPES");
            if (a->name == "PartName") part = std::move(*v);
            else if (a->name == "Extension") ext = std::move(*v);
            else if (a->name == "ContentType") type = std::move(*v);
        }
        // Elements without a content type, such as the root, have nothing to offer.
        if (type.empty()) return {};
        const std::string_view local = after_last_colon(ev.name);
        if (local == "Override") {
            // Part names here may start with a slash while the name looked up has none. The
            // comparison respects case, unlike the one for extensions below.
            std::string_view p = part;
            while (p.starts_with('/')) p.remove_prefix(1);
            if (p == relative) found = std::move(type);
        } else if (local == "Default" && ascii_iequal(ext, extension)) {
            // A Default is only remembered, since an Override for the exact part may still follow.
            // Among several matching Defaults the last one wins.
            remembered = std::move(type);
        }
        return {};
    });
    // An Override answers at once: the rest of the part is not read.
    if (found) return found;
    // A fault in the XML discards a remembered Default, but not an Override, which has already
    // been returned above.
    if (!walked) return std::unexpected(std::move(walked.error()));
    return remembered;
}

// The relationship type decides first and the extension only after it, so a chart style part is
// not labelled as plain XML. The extension is expected without its dot and in any case: `PNG`
// gives `image/png`. Whatever is left, an empty extension included, is labelled an embedded
// object.
std::string chart_part_content_type(std::string_view type, std::string_view extension) {
    if (type.ends_with("/chartStyle")) return "application/vnd.ms-office.chartstyle+xml";
    if (type.ends_with("/chartColorStyle")) return "application/vnd.ms-office.chartcolorstyle+xml";
    if (type.ends_with("/chart")) return "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
    std::string ext(extension);
    for (char& c : ext) c = ascii_lower(c);
    if (ext == "xls") return "application/vnd.ms-excel";
    if (ext == "xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "bmp") return "image/bmp";
    if (ext == "emf") return "image/x-emf";
    if (ext == "wmf") return "image/x-wmf";
    if (ext == "xml") return "application/xml";
    return "application/vnd.openxmlformats-officedocument.oleObject";
}

}  // namespace mirn::hwp_to_word
