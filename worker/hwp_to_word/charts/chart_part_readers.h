#pragma once
// The small readers the chart carriage relies on: the relationship ids an
// XML part uses, a relationships part, the resolution of an internal target
// into a package part name, and the content type of a copied part. Every
// failure is one reason code.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/bin_data.h"
#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

inline constexpr size_t kChartXmlDepthLimit = 128;
inline constexpr size_t kChartRelationshipLimit = 512;
inline constexpr uint64_t kKeptContentTypesLimit = 1048576;

struct ChartRelationship {
    std::string id;
    std::string type;
    std::string target;
    bool external = false;  // TargetMode exactly "External"
    bool operator==(const ChartRelationship&) const = default;
};

// The distinct values of the r:id, r:link and r:embed attributes (prefix as
// written), in order of first use. "INVALID_CHART_XML" or
// "CHART_XML_DEPTH_LIMIT".
Result<std::vector<std::string>> scan_chart_xml_refs(std::span<const uint8_t> xml);

// Every element named Relationship (any prefix), in document order, at most
// 512. "INVALID_CHART_RELATION_XML" or "INVALID_CHART_RELATION".
Result<std::vector<ChartRelationship>> parse_chart_part_rels(std::span<const uint8_t> xml);

// The package part name an internal target names from `source` (never with
// a leading "/"). "INVALID_CHART_PART_PATH".
Result<std::string> resolve_chart_part_target(std::string_view source, std::string_view target);

// The content type a part under Chart/Resources/<folder>/ gets from that
// folder's kept [Content_Types].xml: an Override of its name, else the last
// Default of its extension; none without a kept part or a match.
// "INVALID_CHART_CONTENT_TYPES".
Result<std::optional<std::string>> kept_chart_content_type(const drel::model::BinDataResolver& resolver,
                                                           std::string_view part_name);

// The content type of a copied part by relationship type, else extension.
std::string chart_part_content_type(std::string_view relationship_type, std::string_view extension);

}  // namespace mirn::hwp_to_word
