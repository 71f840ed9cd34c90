#pragma once
// The text format of a SmartArt node: read from a data-model point as what
// all its runs and paragraphs agree on, and written back as DrawingML run
// and paragraph properties, node fill and outline, and the fills of the
// other SmartArt parts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// Written bounds of the format's numbers (strict readers refuse others).
inline constexpr uint32_t kDiagramMinFontSize = 100;        // hundredths of a point
inline constexpr uint32_t kDiagramMaxFontSize = 400'000;
inline constexpr int32_t kDiagramMaxSpacing = 400'000;      // either sign
inline constexpr int64_t kDiagramMaxLineWidthEmu = 20'116'800;

// The format of a `dgm:pt`: each value only when every run (or paragraph)
// gives it and all agree.
doc::SmartArtNodeFormat read_diagram_point_text(const XmlElement& pt);

// One run-properties element `name` ("a:rPr" or "a:endParaRPr").
void write_diagram_run_props(std::string& out, std::string_view name, const doc::SmartArtNodeFormat& f,
                             std::optional<float> default_size_pt, std::optional<std::string_view> scheme_color);

// `a:pPr` for level code 0 or 1 (2: no level), or nothing when it would be empty.
void write_diagram_para_props(std::string& out, const doc::SmartArtNodeFormat& f, uint8_t level_code);

// The node's fill and `a:ln`, or nothing.
void write_diagram_line(std::string& out, const doc::SmartArtNodeFormat& f);

// `a:solidFill` holding `a:srgbClr`.
void write_srgb_fill(std::string& out, doc::Rgb color);

struct SchemeFillNone {};
struct SchemeFillLight {};
struct SchemeFillAccent {
    uint32_t accent = 1;  // 1..6 written
    std::optional<uint32_t> tint;
};
using SchemeFill = std::variant<SchemeFillNone, SchemeFillLight, SchemeFillAccent>;

// `a:noFill`, or `a:solidFill` of `lt1` or an accent colour.
void write_scheme_color_fill(std::string& out, const SchemeFill& fill, std::optional<uint32_t> alpha);

}  // namespace tressel::docx
