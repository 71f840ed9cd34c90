#pragma once
// From the bytes of a document file to a ready DocumentCore: format
// sniffing, parsing, load-time clean-ups, style resolution, composition and
// the first pagination.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "document_core/document_core.h"
#include "platform/shared_span.h"

namespace drel::core {

// The kind of bytes, from their first bytes: 7 bytes or fewer Unknown; a ZIP
// signature with the HWPX parts Hwpx; D0 CF 11 E0 Hwp5; "HWP Document File"
// Hwp3; anything else (a ZIP without the HWPX parts too) Unknown.
SourceFormat sniff_source_format(std::span<const uint8_t> bytes);

// The paragraphs (body paragraphs and the cell paragraphs of their tables,
// one level deep) whose stored line segments are missing or suspect. The
// long-single-line rule applies only to documents read from HWPX.
std::vector<LineLayoutCheck> build_line_layout_checks(const std::vector<model::Section>& sections, bool from_hwpx);

// The whole load. A parse failure is InvalidFile with the reader's message; a
// pagination that cannot finish is RenderError with the engine's message.
std::expected<DocumentCore, DocumentCoreError> load_document(std::span<const uint8_t> bytes);
// The same over file bytes handed over without a copy (the document shares them).
std::expected<DocumentCore, DocumentCoreError> load_document(platform::SharedSpan bytes);

// The load after parsing, over a model made elsewhere (a prepared copy, for
// instance), as if it had been read from a file of `format`.
std::expected<DocumentCore, DocumentCoreError> load_model(model::HwpDocument doc, SourceFormat format);

// Measures and paginates the dirty sections and every section after them
// (the document's pagination driver). Fails with RenderError when the
// pagination engine stops making progress (a guard against looping); the
// sections paginated before the stuck one keep their pages, the stuck one and
// those after it stay dirty.
[[nodiscard]] std::expected<void, DocumentCoreError> paginate_core(DocumentCore& core);

// Whether the section's body lines are all drel's, in several columns, and
// keep clear of objects: the load sets such lines beside the objects again
// in the columns the pages give, a few rounds.
bool lays_out_composed_lines_over_columns(const model::Section& section);

// Such a section's body lines (none other) composed and set again from
// their paragraphs as the load sets them, and the pages cut again: after an
// edit, the same lines as the edited document read afresh.
[[nodiscard]] std::expected<void, DocumentCoreError> lay_out_section_as_loaded(DocumentCore& core, size_t s);

// The front end's entry: load_document, result passed on unchanged.
std::expected<DocumentCore, DocumentCoreError> document_from_bytes(std::span<const uint8_t> bytes);
std::expected<DocumentCore, DocumentCoreError> document_from_bytes(platform::SharedSpan bytes);

}  // namespace drel::core
