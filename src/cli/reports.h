#pragma once
// The reports of the document commands as text, apart from reading files
// and printing (so that they can be run on documents held in memory).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/dump_text.h"
#include "document_core/document_core.h"

namespace drel::cli {

// info: everything after the read and the load.
std::string info_report(std::string_view path, size_t file_size, const core::DocumentCore& core);

struct DumpFilters {
    std::optional<uint64_t> section;
    std::optional<uint64_t> para;
};
// dump: border fills (without filters), sections, paragraphs, completion line.
void write_dump(dump::Out& o, const model::HwpDocument& doc, const DumpFilters& filters);

// diag: numbering and bullet tables, head types, outline numbering, headed paragraphs.
void write_diag(dump::Out& o, const model::HwpDocument& doc);

struct IrDiffFilters {
    std::optional<uint64_t> section;
    std::optional<uint64_t> para;
};
// ir-diff: from the heading line to the completion line.
std::string ir_diff_report(std::string_view name_a, std::string_view name_b, const model::HwpDocument& a,
                           const model::HwpDocument& b, const IrDiffFilters& filters);

}  // namespace drel::cli
