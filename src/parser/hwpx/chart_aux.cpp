/*
 * Decides whether a document's kept chart parts form a closed, bounded set, and works out the
 * media type to list for each. Validation first checks the path, owner and size of the parts while
 * collecting their names, then parses the relationship parts and requires their targets to be in
 * that collection. The path functions serve both validation and the content-type lookup. For the
 * manifest, the map from chart_aux_content_types is passed to chart_aux_manifest_items, which
 * falls back to the file extension for a part the map lacks. Sets of string_view point into the
 * caller's part names, so the list must stay unchanged during validation.
 */
#include "parser/hwpx/chart_aux.h"

#include <unordered_set>

#include <fmt/format.h>

#include "base/utf.h"
#include "platform/xml_reader.h"

namespace drel::hwpx {
namespace {

using Fail = std::unexpected<std::string>;

// Covers the C0 range, DEL and the C1 range, so it has to be given decoded code points, not single
// UTF-8 bytes.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// No control character and none of # % : ? \ (valid UTF-8 required).
bool chars_safe(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        size_t at = pos;
        char32_t c = base::decode_utf8(s, pos);
        // A genuine U+FFFD takes three bytes in UTF-8, so a replacement character that used up one
        // byte marks an invalid sequence.
        if (c == 0xFFFD && pos - at == 1) return false;
        // Refusing '%' means an encoded "%2e%2e" cannot stand in for "..", and refusing ':' rules
        // out URI schemes and drive letters. Paths can then be compared as plain text without
        // decoding.
        if (is_control(c) || c == '#' || c == '%' || c == ':' || c == '?' || c == '\\') return false;
    }
    return true;
}

// The closing slash matters in prefix tests: without it, chart1 would also match the folder of
// chart10.
std::string resources_prefix(uint16_t n) { return fmt::format("Chart/Resources/chart{}/", n); }

// Changes ASCII letters only and ignores the locale, so the bytes of multi-byte UTF-8 characters
// stay as they are.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

bool is_xml_space_only(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

// The source of a relationship part may be a chart part, a kept part, or —
// for the package-level relationships of an unpacked package such as
// Chart/Resources/chartN/_rels/.rels — the package folder itself inside the
// chart's own resources.
bool source_acceptable(std::string_view source, uint16_t chart, const std::unordered_set<std::string_view>& names) {
    constexpr std::string_view kChart = "Chart/chart", kXml = ".xml";
    // A chart part is not itself an auxiliary part and so is not in names; it is accepted by the
    // form of its name. The size test leaves at least one character for the number and keeps the
    // subtraction from wrapping.
    if (source.starts_with(kChart) && source.ends_with(kXml) && source.size() > kChart.size() + kXml.size() &&
        parse_chart_number(source.substr(kChart.size(), source.size() - kChart.size() - kXml.size())))
        return true;
    if (names.contains(source)) return true;
    // The trailing slash comes from relationship_source_part, which turns
    // "Chart/Resources/chart3/_rels/.rels" into "Chart/Resources/chart3/".
    return source.ends_with('/') && source.starts_with(resources_prefix(chart));
}

// Checks one relationship element and resolves its target.
std::expected<void, std::string> check_relationship(const platform::XmlEvent& ev, std::string_view source,
                                                    uint16_t chart, std::unordered_set<std::string>& ids,
                                                    std::vector<std::string>& targets) {
    std::optional<std::string> target_mode, id, type, target;
    for (const auto& a : ev.attributes()) {
        // A malformed attribute rejects the whole part here, whereas chart_aux_content_types just
        // skips it.
        if (!a || !base::is_valid_utf8(a->name)) return Fail("invalid chart relationship attribute");
        auto v = a->value();
        if (!v || !base::is_valid_utf8(*v)) return Fail("invalid chart relationship attribute");
        if (a->name == "TargetMode") target_mode = std::move(*v);
        else if (a->name == "Id") id = std::move(*v);
        else if (a->name == "Type") type = std::move(*v);
        else if (a->name == "Target") target = std::move(*v);
    }
    // A missing TargetMode counts as internal. The comparison is exact, so any other spelling is
    // refused.
    if (target_mode && *target_mode != "Internal") return Fail("external chart relationship is not allowed");
    if (!id || id->empty()) return Fail("missing chart relationship Id");
    // The set belongs to the whole relationship part, so an Id may appear once across all its
    // relationships.
    if (!ids.insert(*id).second) return Fail("invalid chart relationship identity");
    if (!type || type->empty()) return Fail("invalid chart relationship identity");
    if (!target) return Fail("missing chart relationship Target");
    // A leading '/' would make the target absolute; only targets relative to the source's folder
    // are resolved below.
    if (target->empty() || (*target)[0] == '/' || !chars_safe(*target)) return Fail("invalid chart relationship target");

    // Starts as the folder of the source, to which the target's segments are then applied.
    // "Chart/chart3.xml" gives one segment, and "Chart/Resources/chart3/a/b.xml" gives four. The
    // views point into source and target, which both outlive the list.
    std::vector<std::string_view> segs;
    size_t slash = source.rfind('/');
    if (slash != std::string_view::npos) {
        std::string_view dir = source.substr(0, slash);
        size_t p = 0;
        while (true) {
            size_t q = dir.find('/', p);
            segs.push_back(dir.substr(p, q == std::string_view::npos ? std::string_view::npos : q - p));
            if (q == std::string_view::npos) break;
            p = q + 1;
        }
    }
    const std::string prefix = resources_prefix(chart);
    // The number of leading segments that ".." may not remove: Chart, Resources and chartN for a
    // source within the resources, or just Chart for the chart part. From
    // "Chart/Resources/chart3/a/b.xml", "../c.png" resolves to "Chart/Resources/chart3/c.png",
    // while "../../../c.png" fails once three segments are left.
    const size_t floor = source.starts_with(prefix) ? 3 : 1;
    std::string_view t = *target;
    size_t p = 0;
    while (true) {
        size_t q = t.find('/', p);
        std::string_view seg = t.substr(p, q == std::string_view::npos ? std::string_view::npos : q - p);
        if (seg == ".") {
        } else if (seg == "..") {
            if (segs.size() > floor) segs.pop_back();
            else return Fail("chart relationship escapes package");
        } else if (seg.empty()) {
            // Also catches a trailing slash, because "media/" ends in an empty segment.
            return Fail("empty chart relationship path segment");
        } else {
            segs.push_back(seg);
        }
        if (q == std::string_view::npos) break;
        p = q + 1;
    }
    std::string resolved;
    for (size_t i = 0; i < segs.size(); ++i) {
        if (i) resolved += '/';
        resolved += segs[i];
    }
    // The floor alone is not enough for a chart part: from "Chart/chart3.xml", the target
    // "Resources/chart4/a.png" removes nothing yet lands in another chart's folder. A target that
    // names the resource folder itself fails too, since it lacks the prefix's closing slash.
    if (!resolved.starts_with(prefix) || !is_safe_part_path(resolved))
        return Fail("chart relationship escapes its resources");
    // Whether the target exists is checked by the caller, once the whole part has been read.
    targets.push_back(std::move(resolved));
    return {};
}

std::expected<void, std::string> check_relationship_part(const model::DocumentExtraEntry& part, std::string_view source,
                                                         uint16_t chart,
                                                         const std::unordered_set<std::string_view>& names) {
    using K = platform::XmlEventKind;
    // Tested before parsing, so an oversized part costs no XML work.
    if (part.bytes.size() > kChartRelsMaxBytes) return Fail("chart relationships exceed limit");
    std::string_view text(reinterpret_cast<const char*>(part.bytes.data()), part.bytes.size());
    if (!base::is_valid_utf8(text)) return Fail("invalid chart relationship UTF-8");
    platform::XmlReader reader(text);
    bool root_seen = false;
    // Nesting level: 0 outside the root, 1 inside Relationships, 2 inside an open Relationship.
    // Other levels do not occur, which is why plain comparisons are enough to check the structure.
    int depth = 0;
    std::unordered_set<std::string> ids;
    std::vector<std::string> targets;
    while (true) {
        auto ev = reader.next();
        if (!ev) return Fail("invalid chart relationship XML");
        switch (ev->kind) {
            case K::Start:
            case K::Empty: {
                std::string_view local = ev->local_name();
                bool start = ev->kind == K::Start;
                if (local == "Relationships") {
                    // Refuses a second root after the first has closed as well as one nested
                    // inside it.
                    if (root_seen) return Fail("duplicate chart relationship root");
                    root_seen = true;
                    // A self-closing root has no End event, so the depth stays 0 and a part
                    // without relationships is accepted.
                    depth = start ? 1 : 0;
                } else if (local == "Relationship") {
                    // Needs an open root and no open Relationship, so an element after the root's
                    // end tag or inside another Relationship is refused.
                    if (!root_seen || depth != 1) return Fail("invalid chart relationship nesting");
                    if (start) depth = 2;
                    if (auto r = check_relationship(*ev, source, chart, ids, targets); !r) return r;
                } else {
                    return Fail("unexpected chart relationship element");
                }
                break;
            }
            case K::End: {
                std::string_view local = ev->local_name();
                if (local == "Relationship" && depth == 2) depth = 1;
                else if (local == "Relationships" && depth == 1) depth = 0;
                else return Fail("invalid chart relationship nesting");
                break;
            }
            case K::Text:
                // Indentation between the elements arrives as text and is allowed.
                if (!is_xml_space_only(ev->content)) return Fail("unexpected chart relationship text");
                break;
            case K::CData:
            case K::DocType: return Fail("chart relationship DTD/CDATA is not allowed");
            case K::Comment:
            case K::Decl:
            case K::PI:
            case K::Ref: break;
            case K::Eof:
                // Running out of input is no error for the loop itself, so an unclosed or absent
                // root is caught here.
                if (!root_seen || depth != 0) return Fail("invalid chart relationship root");
                // Targets are looked up last, so a structural error anywhere in the part is
                // reported ahead of a missing target.
                for (const auto& t : targets)
                    if (!names.contains(t)) return Fail("chart relationship target is missing");
                return {};
        }
    }
}

}  // namespace

bool is_safe_part_path(std::string_view path) {
    if (path.empty() || !chars_safe(path)) return false;
    size_t p = 0;
    while (true) {
        size_t q = path.find('/', p);
        std::string_view seg = path.substr(p, q == std::string_view::npos ? std::string_view::npos : q - p);
        // The empty-segment test also refuses leading, trailing and doubled slashes: "/a", "a/"
        // and "a//b" all fail.
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (q == std::string_view::npos) return true;
        p = q + 1;
    }
}

std::optional<uint16_t> parse_chart_number(std::string_view text) {
    // Refusing a leading '0' gives each number a single spelling and excludes 0 itself. At five
    // digits the sum is at most 99999, so v cannot overflow before the range check.
    if (text.empty() || text[0] == '0' || text.size() > 5) return std::nullopt;
    uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v > 5535) return std::nullopt;
    return static_cast<uint16_t>(v);
}

// Accepts two forms: "Chart/_rels/chart12.xml.rels" and "Chart/Resources/chart12/a.png" both give
// 12. The safety check runs first, so the prefix tests never see a "." or ".." segment.
std::optional<uint16_t> chart_aux_path_number(std::string_view path) {
    if (!is_safe_part_path(path)) return std::nullopt;
    constexpr std::string_view kRels = "Chart/_rels/chart", kRelsEnd = ".xml.rels", kRes = "Chart/Resources/";
    if (path.starts_with(kRels) && path.ends_with(kRelsEnd) && path.size() > kRels.size() + kRelsEnd.size())
        return parse_chart_number(path.substr(kRels.size(), path.size() - kRels.size() - kRelsEnd.size()));
    if (path.starts_with(kRes)) {
        std::string_view rest = path.substr(kRes.size());
        size_t slash = rest.find('/');
        // There must be something below the chart's folder; the folder name alone is not a part.
        if (slash == std::string_view::npos || slash + 1 == rest.size()) return std::nullopt;
        std::string_view seg = rest.substr(0, slash);
        // A bare "chart" passes this test, but its empty number is then refused by
        // parse_chart_number.
        if (seg.size() < 5 || !seg.starts_with("chart")) return std::nullopt;
        return parse_chart_number(seg.substr(5));
    }
    return std::nullopt;
}

std::optional<std::string> relationship_source_part(std::string_view path) {
    constexpr std::string_view kRels = "/_rels/";
    size_t at = path.find(kRels);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = path.substr(at + kRels.size());
    // Nothing may follow the _rels folder but one file name. The length test lets ".rels" itself
    // through, which stands for the package folder.
    if (rest.size() < 5 || rest.find('/') != std::string_view::npos || !rest.ends_with(".rels")) return std::nullopt;
    std::string out(path.substr(0, at));
    out += '/';
    // Drops the five characters of ".rels": "Chart/_rels/chart3.xml.rels" becomes
    // "Chart/chart3.xml".
    out += rest.substr(0, rest.size() - 5);
    return out;
}

// Works in two passes because a relationship may point to a part that comes later in the list;
// names has to be complete before the first target is looked up. A part that no relationship
// mentions is still accepted.
std::expected<void, std::string> validate_chart_relationships(const std::vector<model::DocumentExtraEntry>& parts,
                                                              const std::set<uint16_t>& owning_charts) {
    std::unordered_set<std::string_view> names;
    std::vector<uint16_t> numbers;
    numbers.reserve(parts.size());
    uint64_t total = 0;
    for (const auto& part : parts) {
        auto n = chart_aux_path_number(part.name);
        if (!n) return Fail("invalid chart auxiliary path");
        if (!owning_charts.contains(*n)) return Fail("chart resources have no owning chart");
        if (!names.insert(part.name).second) return Fail("duplicate chart auxiliary part");
        total += part.bytes.size();
        // Checked after each part is added, so exactly kChartAuxMaxParts parts and exactly
        // kChartAuxMaxBytes bytes still pass.
        if (total > kChartAuxMaxBytes || names.size() > kChartAuxMaxParts) return Fail("chart resources exceed limit");
        // One entry per part in the same order, so the second pass can use numbers[i] without
        // parsing the path again.
        numbers.push_back(*n);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        if (!part.name.ends_with(".rels")) continue;
        auto source = relationship_source_part(part.name);
        // A ".rels" file outside a _rels folder, such as "Chart/Resources/chart3/a.rels", fails
        // here.
        if (!source) return Fail("chart relationships have no source part");
        if (!source_acceptable(*source, numbers[i], names)) return Fail("invalid chart relationship part");
        if (auto r = check_relationship_part(part, *source, numbers[i], names); !r) return r;
    }
    return {};
}

std::map<std::string, std::string> chart_aux_content_types(const std::vector<model::DocumentExtraEntry>& parts) {
    using K = platform::XmlEventKind;
    constexpr std::string_view kFile = "[Content_Types].xml";
    std::map<std::string, std::string> result;
    for (const auto& file : parts) {
        if (!file.name.ends_with(kFile)) continue;
        // The folder that holds the content-types part is the root of its package. Its entries
        // apply to paths below that folder.
        std::string prefix = file.name.substr(0, file.name.size() - kFile.size());
        std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
        if (!base::is_valid_utf8(text)) continue;
        // Kept per file, so the defaults of one package do not reach the parts of another.
        std::map<std::string, std::string> defaults;
        platform::XmlReader reader(text);
        while (true) {
            auto ev = reader.next();
            // A reader error ends this file only. Entries read before it are kept, and the
            // defaults are still applied below.
            if (!ev || ev->kind == K::Eof || ev->kind == K::DocType) break;
            if (!ev->is_start_or_empty()) continue;
            std::string_view local = ev->local_name();
            if (local != "Override" && local != "Default") continue;
            std::optional<std::string> content_type, part_name, extension;
            for (const auto& a : ev->attributes()) {
                if (!a) continue;
                auto v = a->value();
                if (!v) continue;
                if (a->name == "ContentType") content_type = std::move(*v);
                else if (a->name == "PartName") part_name = std::move(*v);
                else if (a->name == "Extension") extension = std::move(*v);
            }
            // An entry with an unusable type is dropped and reading goes on, so one bad entry does
            // not lose the others.
            if (!content_type || content_type->size() > 256 || content_type->find('/') == std::string::npos) continue;
            bool bad = false;
            size_t pos = 0;
            while (pos < content_type->size() && !bad) bad = is_control(base::decode_utf8(*content_type, pos));
            if (bad) continue;
            if (local == "Override") {
                if (!part_name) continue;
                std::string_view pn = *part_name;
                while (!pn.empty() && pn[0] == '/') pn.remove_prefix(1);
                // PartName is written from the package root: with the prefix
                // "Chart/Resources/chart3/", "/xl/workbook.xml" becomes
                // "Chart/Resources/chart3/xl/workbook.xml".
                std::string path = prefix + std::string(pn);
                // Assignment lets a later Override for the same path replace an earlier one. The
                // path need not belong to a kept part, so the map may hold more entries than there
                // are parts.
                if (chart_aux_path_number(path)) result[path] = *content_type;
            } else {
                if (!extension) continue;
                defaults[ascii_lower(*extension)] = *content_type;
            }
        }
        // Runs after the whole file has been read, so an Override wins over a Default whichever
        // comes first in the XML. Since existing entries are left alone, a Default also never
        // replaces a type found in an earlier file.
        for (const auto& part : parts) {
            if (!part.name.starts_with(prefix)) continue;
            size_t dot = part.name.rfind('.');
            if (dot == std::string::npos) continue;
            auto d = defaults.find(ascii_lower(std::string_view(part.name).substr(dot + 1)));
            if (d != defaults.end() && !result.contains(part.name)) result.emplace(part.name, d->second);
        }
    }
    return result;
}

std::string chart_aux_media_type(std::string_view path) {
    size_t dot = path.rfind('.');
    // Without a dot the whole path is compared as the extension, so "Chart/Resources/chart3/data"
    // ends up as application/octet-stream.
    std::string ext = ascii_lower(dot == std::string_view::npos ? path : path.substr(dot + 1));
    if (ext == "xml") return "application/xml";
    if (ext == "rels") return "application/vnd.openxmlformats-package.relationships+xml";
    if (ext == "xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "emf") return "image/x-emf";
    if (ext == "wmf") return "image/x-wmf";
    return "application/octet-stream";
}

// Items follow the order of parts. With first_number 5, three parts get chart-aux-5, chart-aux-6
// and chart-aux-7, so a caller adding more items has to continue at 8 to keep the ids unique.
std::vector<ManifestItem> chart_aux_manifest_items(const std::vector<model::DocumentExtraEntry>& parts,
                                                   const std::map<std::string, std::string>& content_types,
                                                   size_t first_number) {
    std::vector<ManifestItem> items;
    items.reserve(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        ManifestItem item;
        item.id = fmt::format("chart-aux-{}", first_number + i);
        item.href = parts[i].name;
        auto ct = content_types.find(parts[i].name);
        // A type declared by the package takes precedence over the guess from the extension.
        item.media_type = ct != content_types.end() ? ct->second : chart_aux_media_type(parts[i].name);
        item.is_embedded = true;
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace drel::hwpx
