#pragma once
// The built-in blank document and the HWP 5 export of the open document.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "document_core/document_core.h"
#include "serializer/error.h"

namespace drel::core {

// The built-in blank HWP 5 file: one A4 section holding one empty
// paragraph, the standard tables of a new document, previews and the
// auxiliary streams (made by tools/make_samples, compiled in).
std::span<const uint8_t> blank_document_bytes();

// Replaces the open document by the blank one and answers with the
// document-information JSON. Queued events, batch mode, render options and
// the dpi stay. On a parse failure (InvalidFile) the open document stays.
std::expected<std::string, DocumentCoreError> create_blank_document(DocumentCore& core);

// The exact refusal of a document with an unresolved review.
inline constexpr std::string_view kUnresolvedReviewExportError =
    "미해결 변경 이력은 원본 HWPX로 저장하거나 검토 후 승인·거절해 주세요.";

// An open document read from HWPX prepared, on the copy `copy` of its
// document, as it goes to HWP 5: normalize_for_hwp5, and the sections whose
// lines drel composed start their lines again at the tops of the pages drel
// laid them out on. Returns normalize_for_hwp5's report.
std::string prepare_hwpx_copy_for_hwp5(const DocumentCore& core, model::HwpDocument& copy);

// The open document as an HWP 5 file, with what the file could not hold. A
// document read from HWPX is prepared on a copy (prepare_hwpx_copy_for_hwp5);
// the guide texts that loading took out of untouched click-here fields go
// back into them, on a copy too (restore_click_here_guide_texts), as the
// file held them; the core is never changed. Fails with RenderError: the
// refusal above when the document keeps the entry "__drel_review_original",
// else the writer's error text.
std::expected<serializer::WrittenFile, DocumentCoreError> export_hwp(const DocumentCore& core);

}  // namespace drel::core
