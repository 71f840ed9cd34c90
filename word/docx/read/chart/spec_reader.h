#pragma once
// The way back from a chart part to a chart description: the spec the
// part's first chart group describes, and its recovery, which keeps the spec
// only when writing it again gives the part read (and, with an embedded
// workbook, the same workbook). Anything else stays a kept part.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx/package.h"
#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// The spec of a chart part's root, sanitised, or none for a part a spec
// cannot hold. Literal mode reads `c:strLit`/`c:numLit` and `c:tx`/`c:v`;
// reference mode the caches of `c:strRef`/`c:numRef`.
std::optional<doc::ChartSpec> read_chart_spec(const XmlElement& root, bool reference_mode);

// The spec of a chart part read from a package, when it regenerates exactly.
std::optional<doc::ChartSpec> recover_chart_spec(const XmlElement& root, const PartMap& package,
                                                 std::string_view chart_part);

// Names, attribute sets, non-blank direct texts and element children equal,
// down to 256 levels.
bool xml_elements_equal(const XmlElement& a, const XmlElement& b, size_t depth = 0);

// The point texts of a category, value or name element (at most 4,001).
std::vector<std::string> read_chart_cache_texts(const XmlElement& e, bool reference_mode);
// Whether a series shows markers (`c:marker`/`c:symbol` other than "none"),
// else the default.
bool series_has_markers(const XmlElement& series, bool default_markers);
// The scatter kind a series draws with, from the style's defaults.
std::optional<doc::ChartKind> scatter_series_kind(const XmlElement& series, bool lines, bool markers, bool smooth);

// Number texts of chart parts: no trimming, no locale.
std::optional<uint64_t> parse_chart_u64(std::string_view s);
std::optional<int16_t> parse_chart_i16(std::string_view s);
std::optional<double> parse_chart_f64(std::string_view s);

inline constexpr std::string_view kPackageRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package";
inline constexpr std::string_view kSpreadsheetContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

}  // namespace tressel::docx
