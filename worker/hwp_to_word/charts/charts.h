#pragma once
// Charts and OLE objects of a document carried into the word document: a
// chart kept as OOXML goes in as a chart part of its own with every part it
// reaches, a chart described by its data becomes a word chart, and an OLE
// object keeps its compound file behind its preview picture.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/ole_container.h"
#include "worker/hwp_to_word/charts/chart_part_readers.h"
#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

// The byte limit of a chart, an OLE object, a preview, one embedded part,
// and all related parts of one chart together.
inline constexpr uint64_t kChartPartLimit = 52428800;
inline constexpr uint64_t kChartRelsLimit = 1048576;
inline constexpr uint32_t kChartPartDepthLimit = 16;
inline constexpr size_t kChartCopiedPartLimit = 512;

inline constexpr std::string_view kChartContentType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
inline constexpr std::string_view kOleObjectContentType = "application/vnd.openxmlformats-officedocument.oleObject";
inline constexpr std::string_view kOfficeRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Where a chart's sibling parts are loaded from, and the chart part's own
// name among them.
struct ChartSource {
    std::shared_ptr<const drel::model::BinDataResolver> resolver;
    std::string name;
};

// Source part name -> the DOCX name given to it, for one chart.
using CopiedChartParts = std::map<std::string, std::string>;

// Puts a part into the word document's kept parts and announces it in the
// embedded-parts manifest. "DRAWING_PART_LIMIT" for more than 52,428,800
// bytes or a TAB, LF or CR in the name or content type.
Result<void> add_embedded_part(HwpToWordContext& ctx, std::string_view name, std::string_view content_type,
                               drel::model::Bytes bytes);

// The index of the next entry at or after `from` whose name begins with
// "Chart/"; none at the end.
std::optional<size_t> next_chart_resource_part(const std::vector<model::DocumentExtraEntry>& entries, size_t from);
// The chart auxiliary parts by name (of two with one name, the later).
std::map<std::string, drel::model::Bytes> collect_chart_resource_parts(
    const std::vector<model::DocumentExtraEntry>& entries);

// Copies what `source_name` reaches through its relationships part and
// returns the ids that part declares, in order. External relationships are
// not kept: each becomes an excluded report item, and the elements of the
// part that use it are taken out of the copy (`docx_name`'s bytes), so the
// chart falls back on its cached values.
Result<std::vector<std::string>> convert_chart_parts_to_word(HwpToWordContext& ctx,
                                                             const drel::model::BinDataResolver& resolver,
                                                             std::string_view source_name, std::string_view docx_name,
                                                             CopiedChartParts& copied, uint64_t& budget, uint32_t depth);

// The chart XML as a chart part of the word document, shown by an inline
// graphic. A chart whose XML refers to other parts needs a source; without
// one it gives "CHART_RELATED_PART_MISSING" before anything is added, so the
// caller can carry the object another way.
Result<doc::InlineObject> convert_native_chart_to_word(HwpToWordContext& ctx, const model::CommonObjAttr& common,
                                                       const doc::Float& placement, drel::model::Bytes xml,
                                                       const std::optional<ChartSource>& source);

// The text of an XML part without the elements whose r:id, r:link or
// r:embed names one of `ids` (each with everything inside it).
std::string drop_elements_using_ids(std::string_view xml, const std::vector<std::string>& ids);

// ---- Chart objects ----------------------------------------------------------

Result<doc::InlineObject> convert_chart_object_to_word_inner(HwpToWordContext& ctx, const model::ChartShape& chart,
                                                             const doc::Float& placement);
std::vector<doc::ChartSeries> chart_series_from_hwp(const model::ChartShape& chart);
std::vector<doc::ChartAreaFormat> chart_series_formats(const model::ChartShape& chart);
std::string chart_category_literal(const std::vector<std::string>& categories);
std::string escape_chart_text(std::string_view text);

// ---- OLE objects ------------------------------------------------------------

// A preview picture: its bytes and the extension and content type it is
// stored under.
struct OlePreview {
    drel::model::Bytes bytes;
    std::string extension;
    std::string content_type;
};

// The preview an OLE object's own data carries: an EMF or WMF presentation,
// else its native raster image (BMP, PNG, JPEG, GIF).
std::optional<OlePreview> extracted_ole_preview(const drel::parser::OleContents& contents);
// The w:object fragment of a preserved OLE object numbered `n`.
std::string ole_object_xml(size_t n, float w, float h);
Result<doc::InlineObject> convert_ole_object_to_word_inner(HwpToWordContext& ctx, const model::OleShape& ole,
                                                           const doc::Float& placement);

}  // namespace mirn::hwp_to_word
