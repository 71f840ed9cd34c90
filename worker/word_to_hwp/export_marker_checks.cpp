// The export markers checked against the document as it now stands: each
// marker's target must exist at its place, be what the pre-processing made
// of it, and be unchanged since (by hash). Nothing is changed here.

#include <algorithm>
#include <cmath>
#include <set>

#include "word/doc/serialize.h"
#include "worker/word_to_hwp/export_markers.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/support.h"

namespace mirn::word_to_hwp {

namespace {

constexpr size_t kMarkerValueLimit = 1'048'576;
constexpr size_t kMarkerItemLimit = 1'024;
// 73 is 1 + 3 × 24: one index, then up to 24 groups of three.
constexpr size_t kMarkerPathLimit = 73;
constexpr uint64_t kMarkerObjectIndexLimit = 100'000;
constexpr size_t kFallbackImageLimit = 16'777'216;
// The sum over all fallback markers, which is room for two images of the largest size.
constexpr uint64_t kFallbackImagesLimit = 33'554'432;
constexpr size_t kFallbackTextLimit = 65'536;
constexpr double kMeasureTolerance = 0.001;
// One pixel for rounding, plus a little slack for floating-point error.
constexpr double kPixelTolerance = 1.001;

// State shared by both marker passes. One set of keys serves them both, so an object can carry one
// marker in all, whichever kind it is. The references must outlive the run.
struct MarkerRun {
    const doc::WordDocument& word;
    worker::ExportReport& report;
    std::set<std::string, std::less<>> keys;
    uint64_t fallback_bytes = 0;
};

// Records the gap under the marker's key before failing; a plain fail leaves no entry from here.
std::unexpected<std::string> refuse(MarkerRun& run, std::string_view key, std::string_view kind,
                                    std::string_view reason) {
    return fail(record_mapping_gap(run.report, key, kind, reason));
}

doc::StoryId story_of(const MarkerStory& s) {
    return s.kind == MarkerStory::Kind::Body ? doc::StoryId::body() : doc::StoryId::part(s.part);
}

// The object the location names: the paragraph's inline object, after the
// location's key is new.
Result<const doc::InlineObject*> locate(MarkerRun& run, const MarkerStory& story, std::span<const uint32_t> path,
                                        uint64_t object_index, std::string& key) {
    // The key is handed back through the parameter because the callers name it in their refusals
    // and report items.
    auto k = marker_location_key(story, path, object_index);
    if (!k) return std::unexpected(std::move(k.error()));
    key = std::move(*k);
    // The key is claimed before the target is looked up, so a repeated location fails as a
    // duplicate and is not checked twice.
    if (!run.keys.insert(key).second) return fail("DUPLICATE_EXPORT_MARKER");
    const doc::Paragraph* para = doc::paragraph_at_position(run.word, story_of(story), path);
    if (!para || object_index >= para->objects.size()) return fail("EXPORT_MARKER_TARGET_NOT_FOUND");
    return &para->objects[object_index];
}

// Goes from target to story to geometry to hash, and adds the report item only when all of them
// hold.
Status check_measured_box(MarkerRun& run, const MeasuredBox& m) {
    std::string key;
    auto located = locate(run, m.story, m.path, m.object_index, key);
    if (!located) return std::unexpected(std::move(located.error()));
    const doc::InlineObject& object = **located;
    const auto* shape = std::get_if<doc::obj::Shape>(&object.v);
    if (!shape || shape->kind != doc::ShapeKind::TextBox || !shape->story)
        return refuse(run, key, "text-box", "MEASURED_TEXTBOX_TARGET_MISMATCH");
    const auto part = run.word.parts.find(*shape->story);
    if (part == run.word.parts.end()) return fail("MISSING_MEASURED_TEXTBOX_STORY");
    const doc::StoryPart& story = part->second;
    // The box must now be a plain fixed frame: no automatic fit, no linked next box, and the size
    // the marker recorded. At a shape width of 120 pt, a measured 120.0005 passes and 120.002 does
    // not.
    const bool geometry = *shape->story == m.text_box_id && story.kind == doc::StoryKind::TextBox &&
                          !story.body.auto_fit && !story.body.next && std::isfinite(m.width_pt) &&
                          std::isfinite(m.height_pt) && m.width_pt > 0 && m.height_pt > 0 &&
                          std::fabs(m.width_pt - static_cast<double>(shape->w)) <= kMeasureTolerance &&
                          std::fabs(m.height_pt - static_cast<double>(shape->h)) <= kMeasureTolerance;
    if (!geometry) return refuse(run, key, "text-box", "MEASURED_TEXTBOX_GEOMETRY_MISMATCH");
    // The hash covers one value built from both the shape and its story, in canonical form, so it
    // has to be built the same way as when the marker was made.
    auto canonical = canonicalize_json(doc::text_box_marker_value(object, story));
    if (!canonical) return fail("INVALID_EXPORT_MARKER_MODEL");
    if (doc::json_sha256_hex(*canonical) != m.target_model_hash)
        return refuse(run, key, "text-box", "MEASURED_TEXTBOX_HASH_MISMATCH");
    run.report.items.push_back({key, "text-box", "native-decomposed", "TEXTBOX_AUTOFIT_RESOLVED_TO_MEASURED_FRAME"});
    return {};
}

// Big-endian, as PNG stores its numbers. The caller must make sure that four bytes exist from `at`
// on.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | uint32_t{b[at + 3]};
}

// A PNG whose header gives a width and height of 1 to 8,192 pixels, at
// most 16,777,216 pixels in all.
std::optional<std::pair<uint32_t, uint32_t>> png_size(const std::vector<uint8_t>& b) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is tested first; 24 bytes cover the signature, the chunk type at 12 and the two
    // sizes at 16 and 20.
    if (b.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), b.begin())) return std::nullopt;
    if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
    const uint32_t w = be32(b, 16), h = be32(b, 20);
    // The pixel limit binds before both sides reach their own: 4,096 × 4,096 is exactly 16,777,216
    // and passes, 8,192 × 8,192 does not. The product is taken in 64 bits.
    if (w < 1 || w > 8'192 || h < 1 || h > 8'192 || uint64_t{w} * h > 16'777'216) return std::nullopt;
    return std::pair{w, h};
}

Status check_visual_fallback(MarkerRun& run, const VisualFallback& v) {
    std::string key;
    auto located = locate(run, v.story, v.path, v.object_index, key);
    if (!located) return std::unexpected(std::move(located.error()));
    const auto* image = std::get_if<doc::obj::Image>(&(*located)->v);
    if (!image) return refuse(run, key, "wordart", "VISUAL_FALLBACK_TARGET_MISMATCH");
    const auto media = run.word.media.find(image->media);
    if (media == run.word.media.end() || !media->second) return fail("MISSING_VISUAL_FALLBACK_IMAGE");
    const std::vector<uint8_t>& bytes = *media->second;
    // All conditions share one reason code. The cheap ones come first and the hash of the whole
    // image last.
    auto integrity = [&] {
        if (v.kind != "wordart" || v.reason_code != "TARGET_UNREPRESENTABLE") return false;
        // The marker's source text must be the image's alternative text, which ties the marker to
        // this picture.
        if (v.source_text.empty() || v.source_text.size() > kFallbackTextLimit || v.source_text != image->alt)
            return false;
        const doc::Quad& c = image->crop;
        if (image->ole || std::ranges::any_of(c, [](float v) { return v != 0; })) return false;
        if (!std::isfinite(image->w) || !std::isfinite(image->h) || image->w <= 0 || image->h <= 0) return false;
        if (bytes.size() > kFallbackImageLimit) return false;
        // Added once per marker, so an image used by two marked objects counts twice towards the
        // total.
        run.fallback_bytes += bytes.size();
        if (run.fallback_bytes > kFallbackImagesLimit) return false;
        const auto size = png_size(bytes);
        if (!size) return false;
        // The picture must have two pixels per point. A width of 100.3 pt asks for 200.6 pixels:
        // 200 and 201 pass, 202 is off by 1.4 and fails.
        if (std::fabs(double(size->first) - 2.0 * double(image->w)) > kPixelTolerance ||
            std::fabs(double(size->second) - 2.0 * double(image->h)) > kPixelTolerance)
            return false;
        return worker::sha256_hex(std::span<const uint8_t>(bytes)) == v.image_sha256;
    };
    if (!integrity()) return refuse(run, key, "wordart", "VISUAL_FALLBACK_INTEGRITY_MISMATCH");
    run.report.items.push_back({key, "wordart", "visual-fallback", "TARGET_UNREPRESENTABLE"});
    return {};
}

// The one custom property of that name when it can carry a payload; none
// when there is no such property.
Result<const doc::CustomProperty*> carrier(MarkerRun& run, std::string_view name) {
    const doc::CustomProperty* found = nullptr;
    for (const doc::CustomProperty& p : run.word.custom_properties) {
        if (p.name != name) continue;
        // A second property of the same name is refused, as there would be no telling which
        // payload counts.
        if (found) return refuse(run, name, "export-preprocessing", "INVALID_EXPORT_MARKER");
        found = &p;
    }
    if (found && (found->kind != "lpwstr" || found->value.size() > kMarkerValueLimit))
        return refuse(run, name, "export-preprocessing", "INVALID_EXPORT_MARKER");
    return found;
}

template <class Record, class Reader, class Check>
Result<bool> run_markers(MarkerRun& run, std::string_view name, Reader read, Check check, std::string_view invalid) {
    // Gives false when the property is absent and true when its markers all passed, also for an
    // empty list. An unreadable payload, another version or more than 1,024 items fails with the
    // caller's code, while errors from a single check pass through unchanged. The first failing
    // marker ends the run.
    auto property = carrier(run, name);
    if (!property) return std::unexpected(std::move(property.error()));
    if (!*property) return false;
    auto markers = read((*property)->value);
    if (!markers || markers->version != 1 || markers->items.size() > kMarkerItemLimit) return fail(invalid);
    for (const Record& r : markers->items)
        if (auto checked = check(run, r); !checked) return std::unexpected(std::move(checked.error()));
    return true;
}

}  // namespace

Result<std::string> marker_location_key(const MarkerStory& story, std::span<const uint32_t> path,
                                        uint64_t object_index) {
    // Valid path lengths are 1, 4, 7 and so on up to 73. An empty path is refused.
    if (object_index > kMarkerObjectIndexLimit || path.empty() || path.size() > kMarkerPathLimit ||
        path.size() % 3 != 1)
        return fail("INVALID_EXPORT_MARKER_LOCATION");
    // Part 3 with path 0, 2, 1, 4 and object 5 gives part3:[0, 2, 1, 4]:o5. The text serves both
    // to find duplicates and as the name in the report, so different locations must give different
    // keys.
    std::string key = story.kind == MarkerStory::Kind::Body ? "body" : "part" + std::to_string(story.part);
    key += ":[";
    for (size_t i = 0; i < path.size(); ++i) {
        if (i) key += ", ";
        key += std::to_string(path[i]);
    }
    key += "]:o";
    key += std::to_string(object_index);
    return key;
}

Status apply_export_markers(const doc::WordDocument& word, worker::ExportReport& report) {
    // One run for both passes keeps the duplicate test working across the two kinds of marker.
    MarkerRun run{word, report, {}, 0};
    auto measured = run_markers<MeasuredBox>(run, kMeasuredTextBoxesProperty, read_measured_box_markers,
                                             check_measured_box, "INVALID_MEASURED_TEXTBOX_MARKER");
    if (!measured) return std::unexpected(std::move(measured.error()));
    auto fallbacks = run_markers<VisualFallback>(run, kVisualFallbacksProperty, read_visual_fallback_markers,
                                                 check_visual_fallback, "INVALID_VISUAL_FALLBACK_MARKER");
    if (!fallbacks) return std::unexpected(std::move(fallbacks.error()));
    // Recorded only when at least one of the two properties exists, and reached only when no check
    // failed. A document without markers gets no such entry.
    if (*measured || *fallbacks) worker::record_check(report, "export-preprocessing-integrity", true);
    return {};
}

}  // namespace mirn::word_to_hwp
