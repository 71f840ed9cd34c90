#pragma once
// The native snapshot of a word document: its native content in document
// order as one JSON value, with the seven content counts. The export checks
// compare the snapshot of the mapped document with that of the reopened
// output: equal values pass "ordered-native-content", equal counts pass
// "native-object-roundtrip".
//
// The value holds paragraph texts, field instructions, inline objects and
// their kinds, table grids and merges, media digests, and the order of the
// stories ("parts") and of the references to them; never story ids, part
// names or formatting. Stories are numbered in the order of their first
// reference: the body (depth first through tables, cells and objects), the
// final section, then references met inside earlier parts. Every story of
// the document must be reached ("SNAPSHOT_ORPHAN_PART").
//
// Bounds, whatever the input: 100,000 blocks in all, block lists and
// objects nested at most 32 deep, at most 4,096 stories, at most 100,000
// items in one graphic ("SNAPSHOT_LIMIT").

#include <cstdint>
#include <expected>
#include <string>

#include "word/doc/document.h"
#include "word/doc/json.h"
#include "worker/main/fidelity_report.h"

namespace mirn::roundtrip {

inline constexpr uint64_t kSnapshotBlockBudget = 100'000;
inline constexpr uint32_t kSnapshotDepthLimit = 32;
inline constexpr size_t kSnapshotStoryLimit = 4096;
inline constexpr size_t kSnapshotGraphicItemLimit = 100'000;

struct NativeSnapshot {
    worker::ContentCounts counts;
    tressel::doc::Json content;  // {"body", "lastSection", "parts"}
};

// The snapshot, or the first failure: "SNAPSHOT_LIMIT",
// "SNAPSHOT_MISSING_PART", "SNAPSHOT_ORPHAN_PART",
// "SNAPSHOT_OBJECT_TEXT_MISMATCH", "SNAPSHOT_MISSING_MEDIA",
// "SNAPSHOT_INVALID_GRAPHIC", "SNAPSHOT_MISSING_COMMENT". The document is
// only read.
std::expected<NativeSnapshot, std::string> build_native_snapshot(const tressel::doc::WordDocument& document);

// Deep equality of two JSON values: the same member names with equal
// values, arrays element by element, strings byte for byte, and numbers of
// the same kind (unsigned, signed, float) and value; 1, -1 and 1.0 are three
// kinds. Runs without recursion.
bool native_content_equal(const tressel::doc::Json& a, const tressel::doc::Json& b);

}  // namespace mirn::roundtrip
