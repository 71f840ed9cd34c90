#pragma once
// Saving a document as HWPX while keeping a reviewed package: a document
// loaded from HWPX with pending tracked changes, whose content is still what
// was loaded, saves as the loaded package byte for byte; any other document
// is written afresh.

#include <expected>
#include <optional>

#include "document_core/document_core.h"

#include "model/document.h"
#include "serializer/error.h"

namespace drel::core {

struct SavedHwpx {
    model::Bytes bytes;
    bool kept = false;  // the loaded package itself, not written by the writer
    serializer::LossReport losses;  // what the writer could not write (none for a kept package)
};

// The package bytes, or the writer's error; a reviewed document that was
// changed while its changes are unresolved fails (nothing would keep them).
std::expected<SavedHwpx, serializer::SerializeError> save_hwpx_keeping_review(const model::HwpDocument& doc);

// The open document as it is written to a file of either format: the
// sections whose lines drel composed (the file stored none) start their
// lines again at the tops of the pages and columns drel laid them out on,
// as documents store them, so that a reader finds drel's pages in the
// file. None when no section is composed so: the document is written as
// it is.
std::optional<model::HwpDocument> composed_lines_restarted(const DocumentCore& core);

// The open document saved as HWPX, as save_hwpx_keeping_review saves it:
// a kept reviewed package as it was read, any other document with the
// composed lines restarted at drel's page and column tops.
std::expected<SavedHwpx, serializer::SerializeError> save_hwpx(const DocumentCore& core);

}  // namespace drel::core
