#include "worker/word_to_hwp/diagram_parts.h"

#include <array>
#include <set>

#include "worker/word_to_hwp/native_parts.h"
#include "worker/word_to_hwp/native_xml.h"

namespace mirn::word_to_hwp {

namespace {

bool accepted_relationship(std::string_view kind) {
    static constexpr std::array<std::string_view, 7> kEndings = {
        "/diagramData", "/diagramLayout", "/diagramQuickStyle", "/diagramColors", "/diagramDrawing", "/image",
        "/themeOverride"};
    return std::ranges::any_of(kEndings, [&](std::string_view e) { return kind.ends_with(e); });
}

}  // namespace

Status consume_diagram_parts(WordToHwpContext& ctx, const doc::Embedded& source, std::string_view source_id) {
    auto manifest = read_native_part_manifest(ctx.word.side_data);
    if (!manifest) return std::unexpected(std::move(manifest.error()));
    std::vector<doc::EmbeddedRef> work(source.refs.begin(), source.refs.end());
    std::set<std::string, std::less<>> visited;
    uint64_t total = 0;
    while (!work.empty()) {
        const doc::EmbeddedRef ref = std::move(work.back());
        work.pop_back();
        if (ref.external)
            return fail(record_mapping_gap(ctx.report, source_id, "diagram", "EXTERNAL_DIAGRAM_PART_MAPPING"));
        if (!visited.insert(ref.target).second) continue;
        if (visited.size() > kDiagramPartLimit || !is_valid_part_name(ref.target) || is_private_part_name(ref.target))
            return fail("INVALID_DIAGRAM_PART");
        const auto entry = manifest->find(ref.target);
        if (entry == manifest->end()) return fail("MISSING_DIAGRAM_PART_MANIFEST");
        if (!accepted_relationship(ref.kind))
            return fail(record_mapping_gap(ctx.report, source_id, "diagram", "DIAGRAM_RELATED_PART_MAPPING"));
        const auto kept = ctx.word.side_data.find(ref.target);
        if (kept == ctx.word.side_data.end() || !kept->second) return fail("MISSING_DIAGRAM_PART");
        total += kept->second->size();
        if (total > kDiagramByteLimit) return fail("DIAGRAM_PART_LIMIT");
        if (ref.target.ends_with("xml")) {
            const std::string_view text(reinterpret_cast<const char*>(kept->second->data()), kept->second->size());
            if (auto checked = check_chart_xml(text, false); !checked) return fail(checked.error());
        }
        work.insert(work.end(), entry->second.refs.begin(), entry->second.refs.end());
        ctx.handled_names.insert(ref.target);
    }
    if (all_manifest_parts_consumed(*manifest, ctx.handled_names)) ctx.handled_names.insert(std::string(kKeptManifestKey));
    return {};
}

}  // namespace mirn::word_to_hwp
