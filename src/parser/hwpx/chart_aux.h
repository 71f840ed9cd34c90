#pragma once
// Chart auxiliary parts of an HWPX package: the relationship part
// Chart/_rels/chartN.xml.rels of chart N and the resource files under
// Chart/Resources/chartN/, kept byte for byte with the document. This file
// holds their path grammar, the validation of a set of kept parts (limits,
// owning charts, relationships that stay inside the chart's resources) and
// the media types and manifest items the HWPX writer lists for them.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "parser/hwpx/content.h"

namespace drel::hwpx {

// Limits of the kept chart parts.
inline constexpr size_t kChartAuxMaxParts = 4096;
inline constexpr uint64_t kChartAuxMaxBytes = 0x6400000;  // 100 MiB in all
inline constexpr uint64_t kChartRelsMaxBytes = 0x800000;  // 8 MiB per relationship part

// Non-empty, no control character and none of # % : ? \, no empty, "." or
// ".." segment (valid UTF-8 required).
bool is_safe_part_path(std::string_view path);
// 1-5535 written in decimal digits without a leading zero.
std::optional<uint16_t> parse_chart_number(std::string_view text);
// The chart number of a chart auxiliary part path, or nothing when the path
// is not one.
std::optional<uint16_t> chart_aux_path_number(std::string_view path);
// The part whose relationships a ".rels" part holds: a/_rels/b.rels → a/b.
std::optional<std::string> relationship_source_part(std::string_view path);

// Nothing when the kept parts are acceptable for the owning charts, else
// the text of the first violation.
std::expected<void, std::string> validate_chart_relationships(const std::vector<model::DocumentExtraEntry>& parts,
                                                              const std::set<uint16_t>& owning_charts);

// Part path → content type from the kept [Content_Types].xml parts.
std::map<std::string, std::string> chart_aux_content_types(const std::vector<model::DocumentExtraEntry>& parts);
// Media type by the path's extension.
std::string chart_aux_media_type(std::string_view path);
// One manifest item per kept part: id "chart-aux-" + (first + i).
std::vector<ManifestItem> chart_aux_manifest_items(const std::vector<model::DocumentExtraEntry>& parts,
                                                   const std::map<std::string, std::string>& content_types,
                                                   size_t first_number);

}  // namespace drel::hwpx
