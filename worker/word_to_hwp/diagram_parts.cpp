/*
 * Accounts for a diagram's kept package parts by adding their names to the context's handled
 * names, which the driver's closing side-data check reads. One path follows the relationships of a
 * source diagram through the manifest. The other writes a diagram afresh and compares its parts
 * with those still unclaimed. Both claim the manifest's own key only once the parts it lists are
 * consumed.
 */
#include "worker/word_to_hwp/diagram_parts.h"

#include <array>
#include <set>

#include "worker/word_to_hwp/graphic_frames.h"
#include "worker/word_to_hwp/native_parts.h"
#include "worker/word_to_hwp/native_xml.h"

namespace mirn::word_to_hwp {

namespace {

// Compares only the end of the relationship type, so the namespace before it does not matter: a
// type ending in "/relationships/image" passes, one ending in "/hyperlink" does not.
bool accepted_relationship(std::string_view kind) {
    static constexpr std::array<std::string_view, 7> kEndings = {
        "/diagramData", "/diagramLayout", "/diagramQuickStyle", "/diagramColors", "/diagramDrawing", "/image",
        "/themeOverride"};
    return std::ranges::any_of(kEndings, [&](std::string_view e) { return kind.ends_with(e); });
}

// Matches content types such as
// "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml"; an image type does
// not match, so pictures are left out of the comparison with the rebuilt diagram.
bool is_diagram_type(std::string_view type) { return type.find(".diagram") != std::string_view::npos; }

}  // namespace

Status consume_diagram_parts(WordToHwpContext& ctx, const doc::Embedded& source, std::string_view source_id) {
    auto holder = source_part_manifest(ctx);
    if (!holder) return std::unexpected(std::move(holder.error()));
    const NativePartManifest* manifest = &(*holder)->manifest;
    std::vector<doc::EmbeddedRef> work(source.refs.begin(), source.refs.end());
    std::set<std::string, std::less<>> visited;
    uint64_t total = 0;
    while (!work.empty()) {
        const doc::EmbeddedRef ref = std::move(work.back());
        work.pop_back();
        // Comes before the manifest lookup, since an external target lies outside the package and
        // has no kept part to find.
        if (ref.external)
            return fail(record_mapping_gap(ctx.report, source_id, "diagram", "EXTERNAL_DIAGRAM_PART_MAPPING"));
        // Parts may refer to each other or share a target; skipping a name already seen ends such
        // cycles and counts its bytes once.
        if (!visited.insert(ref.target).second) continue;
        // The name is already in `visited`, so the 512th distinct part passes and the 513th fails.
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
        // Other parts, such as images, count towards the byte total but are not parsed.
        if (ref.target.ends_with("xml")) {
            const std::string_view text(reinterpret_cast<const char*>(kept->second->data()), kept->second->size());
            if (auto checked = check_chart_xml(text, false); !checked) return fail(checked.error());
        }
        // Queues the part's own relationships, so the walk reaches indirect parts, for example an
        // image that only the drawing part refers to.
        work.insert(work.end(), entry->second.refs.begin(), entry->second.refs.end());
        ctx.handled_names.insert(ref.target);
    }
    if (all_manifest_parts_consumed(*manifest, ctx.handled_names)) ctx.handled_names.insert(std::string(kKeptManifestKey));
    return {};
}

Status consume_rebuilt_diagram_parts(WordToHwpContext& ctx, const doc::Graphic& graphic, float w, float h) {
    if (!ctx.word.side_data.contains(std::string(kKeptManifestKey))) return {};
    auto holder = source_part_manifest(ctx);
    if (!holder) return std::unexpected(std::move(holder.error()));
    const NativePartManifest& manifest = (*holder)->manifest;
    // Looks for work first, because rebuilding the diagram and bringing parts to canonical form is
    // needed only while a diagram part is unclaimed.
    const bool unused = std::ranges::any_of(manifest, [&](const auto& e) {
        return is_diagram_type(e.second.content_type) && !ctx.handled_names.contains(e.first);
    });
    if (!unused) return {};
    auto rebuilt = rebind_native_graphic(graphic, w, h);
    if (!rebuilt) return std::unexpected(std::move(rebuilt.error()));
    auto rebuilt_manifest = read_native_part_manifest(rebuilt->side_data);
    if (!rebuilt_manifest) return std::unexpected(std::move(rebuilt_manifest.error()));
    std::vector<std::string> matched;
    for (const auto& [x, x_entry] : *rebuilt_manifest) {
        if (!is_diagram_type(x_entry.content_type)) continue;
        const auto x_bytes = rebuilt->side_data.find(x);
        if (x_bytes == rebuilt->side_data.end() || !x_bytes->second) return fail("MISSING_NATIVE_DIAGRAM_PART");
        auto x_form = canonical_xml_of(x_bytes->second);
        if (!x_form) return std::unexpected(std::move(x_form.error()));
        for (const auto& [y, y_entry] : manifest) {
            // Names in `matched` are not in the handled names yet, so they are tested separately.
            // The loop does not stop at the first match: two equal kept parts are both claimed by
            // one rebuilt part.
            if (y_entry.content_type != x_entry.content_type || ctx.handled_names.contains(y) ||
                !y_entry.refs.empty() || std::ranges::find(matched, y) != matched.end())
                continue;
            const auto y_bytes = ctx.word.side_data.find(y);
            if (y_bytes == ctx.word.side_data.end() || !y_bytes->second) continue;
            // Kept parts use the context's store of canonical forms, as the same part may be
            // compared with several rebuilt parts and again for later diagrams.
            auto y_form = canonical_kept_part(ctx, y, y_bytes->second);
            if (!y_form) return std::unexpected(std::move(y_form.error()));
            if (**y_form == *x_form) matched.push_back(y);
        }
    }
    // Claims are made only after the comparisons are done, so a failure above leaves the handled
    // names as they were.
    for (std::string& name : matched) ctx.handled_names.insert(std::move(name));
    if (all_manifest_parts_consumed(manifest, ctx.handled_names)) ctx.handled_names.insert(std::string(kKeptManifestKey));
    return {};
}

}  // namespace mirn::word_to_hwp
