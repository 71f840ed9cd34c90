#pragma once
// Editing commands that add objects to body paragraphs: empty tables and
// drawing objects. Each validates its indices, changes the document, brings
// the section's composition and the pagination up to date, queues a change
// event and answers with a short JSON text.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "document_core/error.h"
#include "model/shape.h"

namespace drel::core {

struct DocumentCore;

// Inserts an empty table of `rows` × `cols` at character `char_offset` of
// body paragraph (section, para), followed by an empty paragraph.
// {"ok":true,"paraIdx":N,"controlIdx":0} with N the table paragraph's index.
// Repaginates also in batch mode.
std::expected<std::string, DocumentCoreError> insert_table(DocumentCore& core, size_t section, size_t para,
                                                           size_t char_offset, uint16_t rows, uint16_t cols);

// The largest number of cells insert_table builds.
inline constexpr uint32_t kMaxInsertedTableCells = 65536;

struct ShapeRequest {
    uint32_t width = 0;  // HWPUNIT
    uint32_t height = 0;
    int32_t horz_offset = 0;
    int32_t vert_offset = 0;
    bool treat_as_char = false;
    std::string_view wrap = "InFrontOfText";  // "Square", "Tight", "Through", "TopAndBottom", "BehindText", else in front
    std::string_view kind = "rectangle";      // "rectangle", "textbox", "ellipse", "arc", "polygon", "line", "connector-…"
    bool horz_flip = false;
    bool vert_flip = false;
    std::vector<model::Point> points;  // polygon points; a triangle when empty
};

// Inserts one drawing object at character `char_offset` of body paragraph
// (section, para). {"ok":true,"paraIdx":P,"controlIdx":C}.
std::expected<std::string, DocumentCoreError> insert_shape(DocumentCore& core, size_t section, size_t para,
                                                           size_t char_offset, const ShapeRequest& request);

// The drawing object insert_shape builds (z-order and target paragraph's
// shapes given). Exposed for tests.
model::ShapeObject build_inserted_shape(const ShapeRequest& request, uint32_t z_order, uint16_t para_shape_id,
                                        uint32_t char_shape_id);

}  // namespace drel::core
