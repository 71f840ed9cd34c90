#pragma once
// Small geometry and text helpers of the SmartArt code and the drawing
// reader: where a shape text may be split and wrapped, the styled spans of a
// wrapped line, pentagon and arc points, paragraph spacing, the satellites
// of a radial layout, the document point of a data model and the margins a
// rotation adds to a drawing's box.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/drawing/geometry.h"
#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// True when the UTF-8 text may be split at byte `pos`: a grapheme cluster
// boundary that does not cut a Myanmar, Khmer or Tai Tham syllable.
bool is_cluster_break(std::string_view text, size_t pos);
// The same test at a position already known to be a grapheme cluster
// boundary (for callers that walk the boundaries with their own iterator).
bool is_cluster_break_at_boundary(std::string_view text, size_t pos);

// White space a line may wrap at: not a line terminator, not a no-break space.
bool is_wrap_space(char32_t c);

// The spans that reach into the line [a, b), cut to it and made relative to a.
std::vector<doc::GraphicTextSpan> line_spans(std::span<const doc::GraphicTextSpan> spans, uint64_t a, uint64_t b);

// The corners of a pentagon in the box 2rx x 2ry, the top centre first,
// clockwise on screen.
std::array<PointD, 5> pentagon_points(double rx, double ry);

// The points of one arc at indices first..last of 36 steps.
void append_arc_points(std::vector<PointD>& out, const ArcSpec& arc);

// Spacing before or after a paragraph (`name` is "a:spcBef" or "a:spcAft"):
// points times `factor`, or a percentage of `base`; none when not given.
std::optional<float> read_text_spacing(const XmlElement* p_pr, std::string_view name, float base, float factor);

// The indices in [from, to) whose parent is absent or item 0.
std::vector<size_t> radial_satellites(std::span<const std::optional<size_t>> parents, size_t from, size_t to);

// The value of a point's first attribute "type" without namespace.
std::optional<std::string_view> diagram_point_type(const XmlElement& pt);

// Advances `it` past the next point of type "doc" and gives it; none (with
// `it` at `end`) when no point is left. A data model has a document point
// when a first call finds one and a second finds none.
template <class It, class End>
const XmlElement* find_diagram_doc_point(It& it, End end) {
    while (it != end) {
        const XmlElement& pt = *it;
        ++it;
        if (diagram_point_type(pt) == "doc") return &pt;
    }
    return nullptr;
}

// Half the growth (dx, dy) of the box that holds a w x h rectangle turned by
// `rotation` degrees (negative when it shrinks).
std::pair<float, float> rotated_extent_offsets(float rotation, float w, float h);

}  // namespace tressel::docx
