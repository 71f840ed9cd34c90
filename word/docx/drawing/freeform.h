#pragma once
// Free-form drawings: DrawingML custom geometry and VML paths read into
// polylines (curves flattened, arcs of VML paths as lines, DrawingML arcs
// left out), the bounds every free-form drawing is held to, and the ink tool
// and stroke order that an ink drawing's name carries.
//
// Every count is bounded before the work it bounds: 1 MiB of path text,
// 40,000 numbers, 256 paths, 5,000 points a path.

#include <cstdint>
#include <optional>
#include <string_view>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

inline constexpr size_t kFreeformMaxPaths = 256;
inline constexpr size_t kFreeformMaxPoints = 5'000;
inline constexpr float kFreeformMaxCoord = 1'000'000.0f;
inline constexpr size_t kVmlPathMaxChars = 1'048'576;
inline constexpr size_t kVmlPathMaxNumbers = 40'000;

// The `a:custGeom` of a shape-properties element in points of a shape of
// the given size; none without a usable path.
std::optional<doc::Freeform> read_custom_geometry(const XmlElement& sp_pr, float width, float height);

struct VmlPath {
    doc::Freeform drawing;
    bool no_fill = false;    // the path said "nf"
    bool no_stroke = false;  // the path said "ns"
    bool operator==(const VmlPath&) const = default;
};

// A VML `path` in the box of `coordsize` from `coordorigin` mapped onto a
// shape of the given size; none for a formula path ("@") and for a path
// without points.
std::optional<VmlPath> parse_vml_path(std::string_view path, std::optional<std::string_view> coordsize,
                                      std::optional<std::string_view> coordorigin, float width, float height);

// The drawing within the limits: sizes finite and positive or 0, opacity
// 0..1, at most 256 paths of at most 5,000 finite points within +-1,000,000,
// paths without points removed.
doc::Freeform sanitize_freeform(const doc::Freeform& f);

// "pen", "pencil", "highlighter", ASCII letter case free.
std::optional<doc::InkTool> parse_ink_tool(std::string_view word);
// The tool of a name "Ink <tool> ...".
std::optional<doc::InkTool> parse_ink_tool_token(std::string_view name);
// The number of the first "#N" (or "#+N") word after the first three words.
std::optional<uint32_t> parse_hash_number_token(std::string_view name);

}  // namespace tressel::docx
