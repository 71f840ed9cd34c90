#pragma once
// The placements behind layout_smartart_nodes and the shape builders they
// share. All arithmetic is single-precision, in the order written, so the
// shapes are the same on every build (no contraction into fused operations).

#include <vector>

#include "docx/smart_art/layout.h"

namespace tressel::docx::placement {

using Shapes = std::vector<SmartArtShape>;

inline constexpr float kPi = 3.14159265f;
inline constexpr float kRadiansPerDegree = 0.017453292f;

struct Point {
    float x = 0, y = 0;
};

// x + 0.06 w, y + 0.06 h, 0.88 w, 0.88 h.
void standard_text_rect(SmartArtShape& s);
// The text rectangle at fractions (fx, fy) of the box, fw and fh of its size.
void inset_text_rect(SmartArtShape& s, float fx, float fy, float fw, float fh);
// A node: accent fill, light outline, the box, the standard text rectangle.
SmartArtShape node_shape(const char* preset, float x, float y, float w, float h, uint32_t accent);
// A "line" from p to q, tinted accent outline 1.5 pt wide.
SmartArtShape connector(Point p, Point q, uint32_t accent);
// A "rightArrow" with a tinted accent fill and no outline.
SmartArtShape tinted_arrow(float x, float y, float w, float h, uint32_t accent);
SmartArtColorRef accent_color(uint32_t accent);
SmartArtColorRef tinted(uint32_t tint, uint32_t accent);
SmartArtColorRef no_color();
Point box_centre(const SmartArtShape& s);

// Each placement reads the layout of `spec` to apply its family's rules.
Shapes layout_smartart_grid(const doc::SmartArtSpec& spec, float W, float H);         // BasicList
Shapes layout_smartart_square_grid(const doc::SmartArtSpec& spec, float W, float H);  // Matrix and family
Shapes process_row(const doc::SmartArtSpec& spec, float W, float H);                  // Process
Shapes list_rows(const doc::SmartArtSpec& spec, float W, float H);                    // the eight lists
Shapes process_family(const doc::SmartArtSpec& spec, float W, float H);               // ChevronProcess ...

Shapes layout_smartart_cycle(const doc::SmartArtSpec& spec, float W, float H);   // Cycle and family
Shapes layout_smartart_radial(const doc::SmartArtSpec& spec, float W, float H);  // Radial and family
Shapes venn(const doc::SmartArtSpec& spec, float W, float H);
Shapes relationship(const doc::SmartArtSpec& spec, float W, float H);  // Target, Balance, Equation, rings

Shapes layout_smartart_hierarchy(const doc::SmartArtSpec& spec, float W, float H);  // Hierarchy and family
Shapes layout_smartart_pyramid(const doc::SmartArtSpec& spec, float W, float H);    // Pyramid and family

}  // namespace tressel::docx::placement
