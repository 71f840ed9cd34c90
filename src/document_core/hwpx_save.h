#pragma once
// Saving a document as HWPX while keeping a reviewed package: a document
// loaded from HWPX with pending tracked changes, whose content is still what
// was loaded, saves as the loaded package byte for byte; any other document
// is written afresh.

#include <expected>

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

}  // namespace drel::core
