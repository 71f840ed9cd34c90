#pragma once
// Draws a laid-out equation as an SVG fragment: text, line, path and circle
// elements, no root element, every number with two decimals.

#include <cstdint>
#include <string>
#include <string_view>

#include "renderer/equation/layout.h"

namespace drel::equation {

// Appends the elements of `box` (whose parent's corner is at ox, oy) and of
// all its descendants.
void render_eq_box_svg(std::string& out, const EqLayoutBox& box, double ox, double oy, std::string_view color,
                       double e, bool italic, bool bold);
// The root drawn at the origin, italic on, bold off.
std::string render_eq_svg_string(const EqLayoutBox& root, std::string_view color, double e);
// "#rrggbb" of an HWP colour (red in the lowest byte; the top byte ignored).
std::string color_hex(uint32_t color);
// Markup characters escaped; characters XML cannot carry (control
// characters, U+FFFE, U+FFFF, broken UTF-8) left out.
std::string escape_svg_text(std::string_view text);

void draw_eq_decoration(std::string& out, DecorationKind kind, double cx, double y, double w, std::string_view color,
                        double e);
void draw_eq_bracket(std::string& out, std::string_view text, double x, double y, double wd, double hd,
                     std::string_view color, double e);

}  // namespace drel::equation
