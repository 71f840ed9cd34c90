#pragma once
// Comparisons of a document with what a writer made of it: the streams of
// two HWP 5 files as a reader sees them, their DocInfo records, the model
// report of ir-diff, the structure dump and the rendered pages. Used by the
// resave tool and the corpus round-trip tests.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document_core/document_core.h"

namespace drel::cli {

// One stream of an HWP 5 file as a reader sees it: DocInfo and sections
// inflated when the file is compressed, BinData items decoded (inflated when
// they inflate, a storage's length prefix dropped), everything else as
// stored.
struct StreamView {
    std::string path;
    std::vector<uint8_t> bytes;
};

// The streams in walk order, through the strict compound-file reader.
std::expected<std::vector<StreamView>, std::string> hwp5_stream_views(std::span<const uint8_t> file);

// One line per difference: a stream missing on one side, or different bytes.
std::vector<std::string> compare_stream_views(const std::vector<StreamView>& a, const std::vector<StreamView>& b);

// One DocInfo (or other record stream) difference, by record index.
struct RecordDifference {
    size_t index = 0;
    uint16_t tag = 0;
    std::string text;
};

// Record by record: count, tag, level, payload (sizes and the first
// differing offset). A stream that does not split into records gives one
// difference at index 0 saying so.
std::vector<RecordDifference> compare_record_streams(std::span<const uint8_t> a, std::span<const uint8_t> b);

// The DocInfo record stream of an HWP 5 file, as a reader sees it.
std::expected<std::vector<uint8_t>, std::string> hwp5_doc_info_stream(std::span<const uint8_t> file);

// Whether two page SVGs are the same drawing: equal apart from numbers
// that differ by less than a millionth (of a pixel, mostly), the last bits
// of the same sum added up in another order.
bool svgs_alike(std::string_view a, std::string_view b);

// "page N: ..." lines for pages that differ (and a line when the counts
// differ), rendering every page of both cores; pages alike by svgs_alike
// do not differ.
std::vector<std::string> compare_page_svgs(core::DocumentCore& a, core::DocumentCore& b);

// The text of `drel dump` for a loaded document.
std::string dump_text(const core::DocumentCore& core);

// The document as both writers write it: a section whose paragraphs carry
// no section definition gets the one they insert (with a one-column
// definition) at the head of its first paragraph. None when every section
// already has its definitions.
std::optional<model::HwpDocument> with_section_controls(const model::HwpDocument& doc);

// The number at the end of an ir-diff report ("=== 비교 완료: 차이 N 건 ===").
uint64_t ir_diff_count(const std::string& report);

}  // namespace drel::cli
