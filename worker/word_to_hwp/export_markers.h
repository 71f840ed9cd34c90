#pragma once
// The records of the two export-marker payloads a host may leave in a
// DOCX before conversion (custom properties MirnExportMeasuredTextBoxesV1
// and MirnExportVisualFallbacksV1), and their readers.
//
// Both payloads are one JSON envelope {"version", "items"} over their own
// record type. The envelope and every record may be written as an object
// (members in any order, every key exactly once, no defaults, no nulls) or
// positionally as an array in declaration order. A story is "body",
// {"body": null} or {"part": <id>}. Integers are plain JSON integers in the
// member's range (1.0, -1 and 4294967296 are no 32-bit integers); floats
// take any number. After the envelope only JSON white space may follow.
//
// A reader returns the whole envelope or a refusal, never part of one. The
// refusal is a description for developers; the conversion turns it into its
// own code. Whether a record fits the document is not decided here.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirn::word_to_hwp {

// The story that holds a marker's target: the body, or a story of the
// story map by id.
struct MarkerStory {
    enum class Kind : uint8_t { Body, Part };
    Kind kind = Kind::Body;
    uint32_t part = 0;  // the story id, for Part
    bool operator==(const MarkerStory&) const = default;
};

// A text box whose frame the host measured and fixed.
struct MeasuredBox {
    MarkerStory story;
    std::vector<uint32_t> path;  // (table, row, cell) triples, then the paragraph index
    uint64_t object_index = 0;   // among the paragraph's inline objects
    uint32_t text_box_id = 0;    // the story the text box shows
    double width_pt = 0;
    double height_pt = 0;
    std::string target_model_hash;  // SHA-256 of the canonical model JSON, lower-case hex
    bool operator==(const MeasuredBox&) const = default;
};

// A picture that stands in for an object the HWP model cannot express.
struct VisualFallback {
    MarkerStory story;
    std::vector<uint32_t> path;
    uint64_t object_index = 0;
    std::string kind;          // of the replaced object
    std::string reason_code;   // why it was replaced
    std::string image_sha256;  // of the picture's media part, lower-case hex
    std::string source_text;   // the replaced object's text
    bool operator==(const VisualFallback&) const = default;
};

template <class Record>
struct ExportMarkers {
    uint32_t version = 0;
    std::vector<Record> items;
    bool operator==(const ExportMarkers&) const = default;
};

// Nesting deeper than this is refused before anything of the value is
// built (a valid payload nests four deep).
inline constexpr size_t kMarkerNestingLimit = 8;

// The key that names a marker's location in report items: the story
// ("body" or "part" + id), the path in brackets with ", " between the
// numbers, and "o" + the object index, joined by ":" (body:[3]:o0,
// part12:[0, 1, 2, 0]:o4). "INVALID_EXPORT_MARKER_LOCATION" for an object
// index above 100,000 or a path that is not 1 block index and up to 24
// (row, cell, block) triples.
std::expected<std::string, std::string> marker_location_key(const MarkerStory& story, std::span<const uint32_t> path,
                                                            uint64_t object_index);

std::expected<ExportMarkers<MeasuredBox>, std::string> read_measured_box_markers(std::string_view text);
std::expected<ExportMarkers<VisualFallback>, std::string> read_visual_fallback_markers(std::string_view text);

}  // namespace mirn::word_to_hwp
