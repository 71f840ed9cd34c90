#pragma once
// The package's RDF part (META-INF/container.rdf) and the naming rules and
// list operations of the variable package entries: sections, master pages,
// binary items and chart auxiliary parts.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"

namespace drel::platform {
class ZipArchive;
}

namespace drel::serializer::hwpx {

// The text of META-INF/container.rdf: the header part, each section part in
// list order, then the document description.
std::string write_container_rdf(const std::vector<std::string>& section_entries);

// "Contents/section{i}.xml" for first <= i < end.
std::vector<std::string> section_part_names(size_t first, size_t end);
// "Contents/masterpage{n}.xml" and "masterpage{n}".
std::string master_page_entry_name(size_t number);
std::string master_page_id(size_t number);
// "masterpage{base + i}" for first <= i < end.
std::vector<std::string> master_page_ids(size_t base, size_t first, size_t end);

// Names of at least 8 bytes beginning "BinData/", in set order.
std::vector<std::string> bin_data_entry_names(const std::set<std::string>& names);
// The extension of each name: after the last '.', ASCII lower-cased; empty
// without a dot.
std::string entry_extension(std::string_view name);
std::vector<std::string> entry_extensions(const std::vector<std::string>& names);
std::vector<std::string> lowercase_texts(const std::vector<std::string>& texts);

// First the chart-data items (extension exactly "ooxml_chart", id above
// 60000), then all others, each in list order.
struct ChartDataSplit {
    std::vector<const model::BinDataContent*> charts;
    std::vector<const model::BinDataContent*> others;
};
ChartDataSplit split_chart_data_items(const std::vector<model::BinDataContent>& items);

// The names of every entry of the archive.
std::set<std::string> package_entry_names(const platform::ZipArchive& archive);
// The names of `a` that `b` does not hold, in `a`'s order.
std::vector<std::string> names_missing_from(const std::set<std::string>& a, const std::set<std::string>& b);
// "Contents/section" + one or more ASCII digits + ".xml", in set order.
std::vector<std::string> section_part_entries(const std::set<std::string>& names);

// The chart auxiliary parts among the extra entries ("Chart/_rels/..." and
// "Chart/Resources/..."), in list order. Only names that are safe part
// paths and not already in `taken` (nor taken by an earlier kept entry) are
// kept; each other one is named on stderr as "[hwpx] chart part skipped: "
// + name.
std::vector<model::DocumentExtraEntry> chart_aux_entries(const std::vector<model::DocumentExtraEntry>& entries,
                                                         const std::set<std::string>& taken = {});

// In control order, the character index following each table, drawing
// object, picture and equation control.
std::vector<uint32_t> inline_object_char_indices(const std::vector<model::Control>& controls,
                                                 const std::vector<uint32_t>& following_char_indices);

}  // namespace drel::serializer::hwpx
