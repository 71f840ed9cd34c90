// Form controls drawn as static pictures: button, check box, combo box,
// radio button and edit field.

#include <algorithm>

#include <fmt/format.h>

#include "renderer/svg/svg_draw.h"
#include "renderer/svg/svg_format.h"

namespace drel::render {

using detail::fixed;
using detail::num;

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The colour text comes from the document: a plain "#rrggbb" is written as it
// is, anything else only escaped.
std::string safe_color_text(std::string_view c) {
    // The length is tested first, so an empty text never reaches c[0] or begin() + 1. A short form
    // such as "#fff" takes the escaping path.
    if (c.size() == 7 && c[0] == '#' && std::all_of(c.begin() + 1, c.end(), is_hex)) return std::string(c);
    return escape_svg_text(c);
}

// The Korean name is in single quotes because the whole value goes into a double-quoted attribute.
constexpr std::string_view kFormFont = "'맑은 고딕',sans-serif";

// ty is the middle of the text line, not its baseline, because of the central dominant-baseline.
// The text is escaped here but fill is written as it comes, so callers pass a colour that has been
// through safe_color_text.
void text_element(SvgRenderer& r, double tx, double ty, double fs, std::string_view fill, std::string_view text) {
    if (text.empty()) return;
    r.output += fmt::format(R"~(<text x="{}" y="{}" font-size="{}" fill="{}" dominant-baseline="central" )~"
                            R"~(font-family="{}">{}</text>)~"
                            "\n",
                            num(tx), num(ty), fixed(fs, 1), fill, kFormFont, escape_svg_text(text));
}

}  // namespace

void draw_form_object(SvgRenderer& r, const layout::FormObjectNode& form, const layout::BoundingBox& box) {
    const double x = box.x, y = box.y, w = box.width, h = box.height;
    // The size follows the control's height within limits: a height of 20 gives 11, a height of 10
    // would give 5.5 and is raised to 7, and a height of 30 would give 16.5 and is cut to 12.
    const double fs = std::clamp(0.55 * h, 7.0, 12.0);
    const double ty = y + h / 2;
    const std::string fore = safe_color_text(form.fore_color_text);
    switch (form.form_type) {
        case 0:
            r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="{}" fill="#d0d0d0" stroke="#a0a0a0" )~"
                                    R"~(stroke-width="0.5"/>)~"
                                    "\n",
                                    num(x), num(y), num(w), num(h));
            // Written out instead of using text_element, which has no centred anchor. The caption
            // is a constant grey, so the form's own text colour has no effect on a button.
            if (!form.caption.empty()) {
                r.output += fmt::format(R"~(<text x="{}" y="{}" font-size="{}" fill="#808080" text-anchor="middle" )~"
                                        R"~(dominant-baseline="central" font-family="{}">{}</text>)~"
                                        "\n",
                                        num(x + w / 2), num(ty), fixed(fs, 1), kFormFont,
                                        escape_svg_text(form.caption));
            }
            break;
        case 1: {
            // For a height of 20 the box side is 13, not 14, and the box starts 3.5 below the top,
            // which centres it.
            const double s = std::min(0.7 * h, 13.0);
            const double bx = x + 2, by = y + (h - s) / 2;
            r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="{}" fill="white" stroke="#606060" )~"
                                    R"~(stroke-width="0.8"/>)~"
                                    "\n",
                                    num(bx), num(by), num(s), num(s));
            if (form.value != 0) {
                // The tick is placed in fractions of the box side, so it scales with the box. With
                // a side of 10 it runs from (2, 5.5) through (4.5, 8) to (8.5, 2), measured from
                // the box's corner.
                r.output += fmt::format(R"~(<polyline points="{},{} {},{} {},{}" fill="none" stroke="#000000" )~"
                                        R"~(stroke-width="1.5"/>)~"
                                        "\n",
                                        num(bx + 0.2 * s), num(by + 0.55 * s), num(bx + 0.45 * s), num(by + 0.8 * s),
                                        num(bx + 0.85 * s), num(by + 0.2 * s));
            }
            text_element(r, bx + s + 3, ty, fs, fore, form.caption);
            break;
        }
        case 2: {
            // Width of the drop-down button at the right edge, which takes the full height of the
            // control. A height of 20 gives a width of 16.
            const double k = std::min(0.8 * h, 16.0);
            r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="{}" fill="white" stroke="#a0a0a0" )~"
                                    R"~(stroke-width="0.8"/>)~"
                                    "\n",
                                    num(x), num(y), num(w), num(h));
            r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="{}" fill="#e0e0e0" stroke="#a0a0a0" )~"
                                    R"~(stroke-width="0.5"/>)~"
                                    "\n",
                                    num(x + w - k), num(y), num(k), num(h));
            const double cx = x + w - k / 2, cy = y + h / 2, d = std::min(0.2 * h, 4.0);
            // A triangle pointing down, since y grows downwards. With a height of 20, d is 4 and
            // the arrow is 8 wide and 4 high.
            r.output += fmt::format(R"~(<polygon points="{},{} {},{} {},{}" fill="#404040"/>)~"
                                    "\n",
                                    num(cx - d), num(cy - d / 2), num(cx + d), num(cy - d / 2), num(cx),
                                    num(cy + d / 2));
            // Combo boxes and edit fields show form.text; the other controls show form.caption.
            text_element(r, x + 3, ty, fs, fore, form.text);
            break;
        }
        case 3: {
            const double rad = std::min(0.3 * h, 6.5);
            // Adding the radius keeps the circle's left edge 2 inside the control, as with the
            // check box. A height of 20 gives a radius of 6 and a caption that starts 17 from the
            // left.
            const double cx = x + 2 + rad, cy = y + h / 2;
            r.output += fmt::format(R"~(<circle cx="{}" cy="{}" r="{}" fill="white" stroke="#606060" )~"
                                    R"~(stroke-width="0.8"/>)~"
                                    "\n",
                                    num(cx), num(cy), num(rad));
            if (form.value != 0) {
                r.output += fmt::format(R"~(<circle cx="{}" cy="{}" r="{}" fill="#000000"/>)~"
                                        "\n",
                                        num(cx), num(cy), num(rad / 2));
            }
            text_element(r, cx + rad + 3, ty, fs, fore, form.caption);
            break;
        }
        case 4:
            r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="{}" fill="white" stroke="#a0a0a0" )~"
                                    R"~(stroke-width="0.8"/>)~"
                                    "\n",
                                    num(x), num(y), num(w), num(h));
            text_element(r, x + 3, ty, fs, fore, form.text);
            break;
        // An unknown control type draws nothing at all, not even a frame.
        default: break;
    }
}

}  // namespace drel::render
