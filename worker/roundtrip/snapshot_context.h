#pragma once
// The state of one snapshot run and the operations that share it: the
// document-level part (stories, sections) in native_snapshot.cpp, block
// lists and inline objects in block_snapshot.cpp. They call each other.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/json.h"
#include "worker/main/fidelity_report.h"

namespace mirn::roundtrip {

namespace doc = tressel::doc;
using Json = doc::Json;

template <class T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> snapshot_fail(std::string_view code) {
    return std::unexpected(std::string(code));
}

struct SnapshotContext {
    explicit SnapshotContext(const doc::WordDocument& d) : document(d) {}

    const doc::WordDocument& document;
    std::vector<uint32_t> pending;             // story ids in the order of first reference
    std::map<uint32_t, uint64_t> part_index;   // story id -> position in `pending`
    std::map<std::string, std::string> media_digests;  // media name -> digest, one per item
    worker::ContentCounts counts;
    uint64_t budget = 0;                       // blocks left for the whole run
};

// The part index of the story (registered at its first reference).
Result<uint64_t> snapshot_story_by_id(SnapshotContext& ctx, uint32_t story);
// {"headers", "footers", "footnotes", "endnotes"} of a section.
Result<Json> snapshot_section(SnapshotContext& ctx, const doc::SectionProps& section);

// The array of block values of a list at a nesting depth.
Result<Json> snapshot_blocks(SnapshotContext& ctx, const doc::BlockList& blocks, uint32_t depth);
// An object's value, null for an object that has none.
Result<Json> snapshot_inline_object(SnapshotContext& ctx, const doc::InlineObject& object, uint32_t depth);

// The texts of a graphic's text items, in order.
std::vector<std::string> graphic_item_texts(const std::vector<doc::GraphicItem>& items);

}  // namespace mirn::roundtrip
