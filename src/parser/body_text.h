#pragma once
// BodyText section streams: records grouped into paragraphs by level, the
// paragraph header, text, runs, line segments and range tags, the section
// and column definitions with their page records, master pages and the
// records kept after the last paragraph. The same paragraph reader serves
// every paragraph list inside controls (cells, captions, headers, notes,
// text boxes, memos).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/document.h"
#include "model/errors.h"
#include "parser/record.h"

namespace drel::parser {

// Paragraphs (and drawing-object groups) nest at most this deep; deeper
// content is dropped.
inline constexpr int kMaxParagraphNesting = 64;

// One level of the reader's paragraph nesting, counted per thread. Taking a
// level fails when the limit is reached; a taken level is given back when the
// guard goes out of scope, on every way out.
class NestingGuard {
public:
    NestingGuard();
    ~NestingGuard();
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

    // False when the limit was already reached (nothing was taken).
    bool entered() const { return entered_; }
    // The levels currently taken on this thread.
    static int depth();

private:
    bool entered_ = false;
};

// While one lives, the content the readers leave out for lying deeper than
// kMaxParagraphNesting on this thread is counted here: each paragraph list
// entry and each drawing-object group whose members are not read. Scopes
// nest; the innermost one counts.
class NestedDropCount {
public:
    NestedDropCount();
    ~NestedDropCount();
    NestedDropCount(const NestedDropCount&) = delete;
    NestedDropCount& operator=(const NestedDropCount&) = delete;

    size_t count() const { return count_; }
    // Counts one left-out piece in the innermost scope of the thread, if any.
    static void add();

private:
    size_t count_ = 0;
    NestedDropCount* previous_;
};

// Reads one decompressed section stream. raw_stream is left absent.
std::expected<model::Section, model::BodyTextError> parse_section(std::span<const uint8_t> bytes);
// The same over a kept stream: the records the section keeps are slices of it.
std::expected<model::Section, model::BodyTextError> parse_section(const model::SharedBytes& stream);

// Which container reader a section came from (only the warning differs).
enum class SectionSource { Standard, Lenient };

// A section as the document keeps it: read from its decompressed stream,
// with raw_stream holding that stream. A section whose records cannot be
// read is reported on standard error ("경고: Section<i> 파싱 실패: ...") and
// becomes an empty section that still keeps its stream, so that saving the
// document writes the section back unchanged instead of dropping it.
// Content left out for its nesting is reported the same way. Each such loss
// is appended to `losses` when given; `incomplete` describes a stream that
// was not read whole (its section is read from what there is, and the loss
// recorded).
model::Section load_section(std::vector<uint8_t> stream, uint32_t index,
                            SectionSource source = SectionSource::Standard,
                            std::vector<model::ReadLoss>* losses = nullptr,
                            const std::optional<std::string>& incomplete = std::nullopt);

// Every paragraph found in the records; a paragraph that fails is dropped.
std::vector<model::HwpParagraph> parse_paragraphs(std::span<const HwpRecord> records);

// One paragraph: the records from its PARA_HEADER to the end of its range.
std::expected<model::HwpParagraph, model::BodyTextError> parse_paragraph(std::span<const HwpRecord> records);

// Decodes a PARA_TEXT payload into the paragraph's text, char_offsets,
// field_ranges, field_end_markers and tab_ext (replacing them). With
// `control_codes`, the code of each entry that stands for a control is
// appended to it, in order.
void decode_para_text(std::span<const uint8_t> payload, model::HwpParagraph& para,
                      std::vector<uint16_t>* control_codes = nullptr);

// The master pages held by list-header blocks (a section definition's child
// records, or the extended master pages after the last paragraph, which
// carry no section attribute word).
std::vector<model::MasterPage> parse_list_header_blocks(std::span<const model::RawRecord> records,
                                                        std::optional<uint32_t> section_attr);

// For a LIST_HEADER at `level` at index i that does not directly follow a
// MEMO_LIST of the same level: (i, index where its paragraphs end).
std::optional<std::pair<size_t, size_t>> list_header_span(std::span<const model::RawRecord> records, size_t i,
                                                          uint16_t level);
std::optional<std::pair<size_t, size_t>> list_header_span(std::span<const HwpRecord> records, size_t i,
                                                          uint16_t level);

}  // namespace drel::parser
