#pragma once
// The tolerant way back from a chart part to a chart description: a chart
// another program wrote keeps its spec when its formulas lay its data out as
// this system's workbook does and, with an embedded workbook, that workbook's
// cells hold what this system would write. Nothing is taken from the
// workbook; it only confirms the cached data. No external target is ever
// opened: a relationship marked external refuses the chart.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/package.h"
#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

std::optional<doc::ChartSpec> read_chart_external_data(const XmlElement& root, const PartMap& package,
                                                       std::string_view chart_part);

// Which test gave a chart part's spec. A spec from the exact recovery
// regenerates the part and its workbook; one from the external data does not,
// so the reader keeps the part read (with its related parts) beside it.
enum class ChartSpecPath : uint8_t { Exact, ExternalData };
struct ChartPartSpec {
    doc::ChartSpec spec;
    ChartSpecPath path = ChartSpecPath::Exact;
};
// The exact recovery first, then the external-data test.
std::optional<ChartPartSpec> read_chart_part_spec(const XmlElement& root, const PartMap& package,
                                                  std::string_view chart_part);

// The texts of every `c:f` above depth 64, in document order.
std::vector<std::string> collect_chart_formulas(const XmlElement& root);
// (sheet name, range) of a formula; none without '!', for a reference into
// another workbook or an empty range.
std::optional<std::pair<std::string, std::string>> split_sheet_reference(std::string_view formula);
// The one sheet every formula names, or none.
std::optional<std::string> formula_sheet_name(const XmlElement& root);
// Every cell this system would write for the spec is in that sheet of the
// workbook package with the same value.
bool chart_sheet_matches(std::span<const uint8_t> package, const doc::ChartSpec& spec, std::string_view sheet);

}  // namespace tressel::docx
