#pragma once
// Kept package parts of the source DOCX: the reader of the kept-parts
// manifest, part-name tests, the check of embedded workbooks, and the
// packaging of a kept chart with every part it reaches as auxiliary parts
// of the HWPX package (a small package of its own under
// "Chart/Resources/chart<n>/", with its content types and relationships).

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

inline constexpr std::string_view kKeptManifestKey = "tressel:embedded.parts";
inline constexpr size_t kKeptManifestByteLimit = 8'000'000;
inline constexpr size_t kKeptManifestPartLimit = 4'096;
inline constexpr size_t kKeptManifestRelationshipLimit = 1'024;

struct NativePartEntry {
    std::string content_type;
    std::vector<doc::EmbeddedRef> refs;  // manifest order
    bool operator==(const NativePartEntry&) const = default;
};
// Part name -> entry, ascending byte order of the names.
using NativePartManifest = std::map<std::string, NativePartEntry, std::less<>>;

struct NativePartManifestHolder {
    NativePartManifest manifest;
};

// The source document's manifest, read once for the conversion (the
// reader's codes).
Result<std::shared_ptr<const NativePartManifestHolder>> source_part_manifest(WordToHwpContext& ctx);

// The lines of a kept text: split at LF, a CR before the LF dropped; a
// final LF starts no empty line, and an empty text has none.
std::vector<std::string_view> kept_text_lines(std::string_view text);

// The manifest kept under "tressel:embedded.parts". "MISSING_CHART_MANIFEST",
// "CHART_MANIFEST_LIMIT", "INVALID_CHART_MANIFEST".
Result<NativePartManifest> read_native_part_manifest(const std::map<std::string, doc::SideBytes>& kept);

// 1 to 2,048 bytes, no leading "/", none of NUL # % : ? \ and no control
// character (C0, DEL, C1), no empty, "." or ".." segment.
bool is_valid_part_name(std::string_view name);

// Some kept part the manifest lists is not consumed yet.
bool all_manifest_parts_consumed(const NativePartManifest& manifest, const NameSet& consumed);

inline constexpr uint64_t kChartPackageByteLimit = 52'428'800;
inline constexpr size_t kChartPackagePartLimit = 512;
inline constexpr uint32_t kChartWorkbookDepthLimit = 4;
inline constexpr size_t kChartWorkbookEntryLimit = 4'096;

// An embedded package (a workbook, possibly holding further packages down
// to depth 4): every entry a valid, distinct, non-private name, XML entries
// pass the kept XML check, and all entries together stay within `budget`
// (reduced by what was read). "CHART_WORKBOOK_DEPTH_LIMIT",
// "INVALID_CHART_WORKBOOK", "CHART_WORKBOOK_PART_LIMIT",
// "INVALID_CHART_WORKBOOK_PATH", "CHART_WORKBOOK_SIZE_LIMIT",
// "PRIVATE_CHART_METADATA", or the XML check's codes.
Status check_chart_workbook(std::span<const uint8_t> bytes, uint64_t& budget, uint32_t depth);

// The relative target from the part named `from` to the part named `to`.
std::string relative_part_target(std::string_view from, std::string_view to);
// The relationships part name of a package part ("a/b.xml" ->
// "a/_rels/b.xml.rels"); none for a name without "/".
std::optional<std::string> relationships_part_name(std::string_view name);

// No HWPX package past this many bytes of BinData contents and extra
// entries can pass the output guard.
inline constexpr uint64_t kPackageContentLimit = 268'435'456;
// "PACKAGE_SIZE_LIMIT" when the document's BinData contents and extra
// entries with `adding` more bytes would pass that limit.
Status check_package_content_size(const model::HwpDocument& document, uint64_t adding);

// Carries the kept chart part `root` as chart number `n`: checks it and every
// part it reaches, appends the reached parts with their relationships and
// content types as extra entries of the document, marks them consumed, and
// gives the chart part's bytes. Blocked items use kind "chart" and
// `source_id`.
Result<doc::SideBytes> package_native_chart_parts(WordToHwpContext& ctx, std::string_view root,
                                                  const NativePartManifest& manifest, uint32_t n,
                                                  std::string_view source_id);

}  // namespace mirn::word_to_hwp
