/*
 * Names the editing events, writes them as JSON and opens and closes a batch. One table gives an
 * event kind its JSON name and the names of its values, and the writers take both from there. A
 * batch empties the core's event queue at its start and again at its end, after the queue has been
 * written out.
 */
#include "document_core/events.h"

#include <fmt/format.h>

#include "document_core/document_core.h"
#include "document_core/section_refresh.h"

namespace drel::core {

namespace {

struct KindInfo {
    std::string_view name;
    std::vector<std::string_view> values;
};

const KindInfo& info(DocumentEventKind kind) {
    // Indexed by the enum's numeric value, so the rows must stand in the order of
    // DocumentEventKind. A row may name at most four values, the size of DocumentEvent::values.
    static const KindInfo kInfo[] = {
        {"TextInserted", {"section", "para", "offset", "len"}},
        {"TextDeleted", {"section", "para", "offset", "count"}},
        {"ParagraphSplit", {"section", "para", "offset"}},
        {"ParagraphMerged", {"section", "para"}},
        {"CharFormatChanged", {"section", "para", "start", "end"}},
        {"ParaFormatChanged", {"section", "para"}},
        {"TableRowInserted", {"section", "para", "ctrl"}},
        {"TableRowDeleted", {"section", "para", "ctrl"}},
        {"TableColumnInserted", {"section", "para", "ctrl"}},
        {"TableColumnDeleted", {"section", "para", "ctrl"}},
        {"CellsMerged", {"section", "para", "ctrl"}},
        {"CellSplit", {"section", "para", "ctrl"}},
        {"CellTextChanged", {"section", "para", "ctrl", "cell"}},
        {"PictureInserted", {"section", "para"}},
        {"PictureDeleted", {"section", "para", "ctrl"}},
        {"PictureMoved", {"section", "para", "ctrl"}},
        {"PictureResized", {"section", "para", "ctrl"}},
        {"ContentPasted", {"section", "para"}},
        {"HtmlImported", {"section", "para"}},
    };
    return kInfo[static_cast<size_t>(kind)];
}

}  // namespace

std::string_view event_kind_name(DocumentEventKind kind) { return info(kind).name; }

std::vector<std::string_view> event_value_names(DocumentEventKind kind) { return info(kind).values; }

std::string event_to_json(const DocumentEvent& event) {
    const KindInfo& k = info(event.kind);
    std::string out = fmt::format("{{\"type\":\"{}\"", k.name);
    // The names decide how many values are written: PictureInserted with {0, 3, 0, 0} gives
    // "section":0,"para":3 and stops there. Names are plain literals and values integers, so
    // nothing needs escaping.
    for (size_t i = 0; i < k.values.size(); ++i) out += fmt::format(",\"{}\":{}", k.values[i], event.values[i]);
    out.push_back('}');
    return out;
}

std::string events_to_json(const std::vector<DocumentEvent>& events) {
    std::string out = "{\"ok\":true,\"events\":[";
    for (size_t i = 0; i < events.size(); ++i) {
        if (i > 0) out.push_back(',');
        out += event_to_json(events[i]);
    }
    out += "]}";
    return out;
}

std::string begin_batch(DocumentCore& core) {
    core.batch_mode = true;
    // Events still queued from before the batch are dropped, not reported by end_batch.
    core.events.clear();
    return "{\"ok\":true}";
}

std::expected<std::string, DocumentCoreError> end_batch(DocumentCore& core) {
    core.batch_mode = false;
    auto paged = paginate_document(core);
    // Written out before the clear, which would otherwise leave nothing to return. When pagination
    // failed, this text is discarded with the queue.
    std::string out = events_to_json(core.events);
    core.events.clear();
    if (!paged) return std::unexpected(paged.error());
    return out;
}

}  // namespace drel::core
