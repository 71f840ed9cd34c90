#include "worker/word_to_hwp/native_parts.h"

#include <set>

#include "base/utf.h"
#include "platform/zip_reader.h"
#include "worker/word_to_hwp/native_xml.h"
#include "worker/word_to_hwp/value_functions.h"

namespace mirn::word_to_hwp {

namespace {

std::string_view text_of(const doc::SideBytes& bytes) {
    if (!bytes) return {};
    return {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
}

// Splits at TAB.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return out;
        start = tab + 1;
    }
}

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
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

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
            if (!is_valid_part_name(f[1]) || !content_type_ok(f[2]) || manifest.size() >= kKeptManifestPartLimit ||
                manifest.contains(f[1]))
                return fail("INVALID_CHART_MANIFEST");
            manifest.emplace(std::string(f[1]), NativePartEntry{std::string(f[2]), {}});
        } else if (f.size() == 6 && f[0] == "R") {
            if (f[2].empty() || f[3].empty() || (f[5] != "I" && f[5] != "E")) return fail("INVALID_CHART_MANIFEST");
            const auto source = manifest.find(f[1]);
            if (source == manifest.end()) return fail("INVALID_CHART_MANIFEST");
            auto& refs = source->second.refs;
            if (refs.size() >= kKeptManifestRelationshipLimit) return fail("INVALID_CHART_MANIFEST");
            for (const auto& r : refs)
                if (r.id == f[2]) return fail("INVALID_CHART_MANIFEST");
            const bool external = f[5] == "E";
            if (!external && !is_valid_part_name(f[4])) return fail("INVALID_CHART_MANIFEST");
            refs.push_back({std::string(f[2]), std::string(f[3]), std::string(f[4]), external});
        } else {
            return fail("INVALID_CHART_MANIFEST");
        }
    }
    return manifest;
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
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

bool all_manifest_parts_consumed(const NativePartManifest& manifest, const NameSet& consumed) {
    for (const auto& entry : manifest)
        if (!consumed.contains(entry.first)) return false;
    return true;
}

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
        if (name.ends_with('/') || name.ends_with('\\')) continue;
        if (!is_valid_part_name(name) || !names.insert(name).second) return fail("INVALID_CHART_WORKBOOK_PATH");
        if (is_private_part_name(name)) return fail("PRIVATE_CHART_METADATA");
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
        if (data->size() >= 2 && (*data)[0] == 'P' && (*data)[1] == 'K')
            if (auto nested = check_chart_workbook(*data, budget, depth + 1); !nested) return nested;
    }
    return {};
}

std::string relative_part_target(std::string_view from, std::string_view to) {
    auto segments = [](std::string_view s) {
        std::vector<std::string_view> out;
        size_t start = 0;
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
    if (last == std::string_view::npos) return std::nullopt;
    std::string out(name.substr(0, last));
    out.append("/_rels/").append(name.substr(last + 1)).append(".rels");
    return out;
}

}  // namespace mirn::word_to_hwp
