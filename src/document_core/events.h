#pragma once
// Change events of the editing commands and batch mode.
//
// Every editing command appends one event to the core's queue, in batch mode
// or not; end_batch hands the queue over as JSON and empties it.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "document_core/error.h"

namespace drel::core {

struct DocumentCore;

enum class DocumentEventKind : uint8_t {
    TextInserted,
    TextDeleted,
    ParagraphSplit,
    ParagraphMerged,
    CharFormatChanged,
    ParaFormatChanged,
    TableRowInserted,
    TableRowDeleted,
    TableColumnInserted,
    TableColumnDeleted,
    CellsMerged,
    CellSplit,
    CellTextChanged,
    PictureInserted,
    PictureDeleted,
    PictureMoved,
    PictureResized,
    ContentPasted,
    HtmlImported,
};

// One event: a kind and up to four values (section first). The values a
// kind does not use stay 0 and are not written.
struct DocumentEvent {
    DocumentEventKind kind = DocumentEventKind::TextInserted;
    std::array<uint64_t, 4> values{};

    friend bool operator==(const DocumentEvent&, const DocumentEvent&) = default;
};

// "TextInserted", …
std::string_view event_kind_name(DocumentEventKind kind);
// The names of the values a kind carries, in order ("section", "para", …).
std::vector<std::string_view> event_value_names(DocumentEventKind kind);

// {"type":"CellTextChanged","section":0,"para":3,"ctrl":0,"cell":5}
std::string event_to_json(const DocumentEvent& event);
// {"ok":true,"events":[…]}
std::string events_to_json(const std::vector<DocumentEvent>& events);

// Sets batch mode and empties the queue; {"ok":true}.
std::string begin_batch(DocumentCore& core);
// Clears batch mode, repaginates, returns the queued events as JSON and
// empties the queue. A pagination that cannot finish is the error (the
// queue is emptied all the same).
std::expected<std::string, DocumentCoreError> end_batch(DocumentCore& core);

}  // namespace drel::core
