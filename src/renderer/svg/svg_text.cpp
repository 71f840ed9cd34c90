// Text runs: glyph clusters with shading, shadow, underline, strikeout,
// emphasis marks and tab leaders; enclosed characters of overlap runs.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/number_format.h"
#include "base/utf.h"
#include "renderer/composer.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/pua_oldhangul.h"
#include "renderer/svg/svg_draw.h"
#include "renderer/svg/svg_fonts.h"
#include "renderer/style_resolver.h"
#include "renderer/svg/svg_format.h"
#include "renderer/svg/svg_text_helpers.h"

namespace drel::render {

using detail::fixed;
using detail::num;

namespace detail {

double effective_font_size(double font_size) {
    // NaN already fails the comparison with 0, so isfinite is there to turn away positive
    // infinity.
    return font_size > 0.0 && std::isfinite(font_size) ? font_size : 12.0;
}

// The size comes in as finished text so that each caller keeps its own number format:
// draw_text_run passes num, draw_char_overlap two fixed decimals. The result has no space at
// either end, so callers must put one between it and neighbouring attributes.
std::string font_attributes(const text::TextStyle& style, std::string_view size_text) {
    std::string a = fmt::format(R"~(font-family="{}" font-size="{}")~", escape_svg_text(svg_font_family_value(style)),
                                size_text);
    // Headline families come out bold even when the style does not ask for it.
    if (style.bold || text::is_headline_font_family(style.font_family)) a += R"~( font-weight="bold")~";
    if (style.italic) a += R"~( font-style="italic")~";
    return a;
}

}  // namespace detail

namespace {

// Each pattern begins with a space because it is appended straight after the previous attribute's
// closing quote. Shapes without a pattern give an empty view, which leaves the line solid.
std::string_view decoration_dash(uint8_t shape) {
    switch (shape) {
        case 1: return R"~( stroke-dasharray="3 3")~";
        case 2: return R"~( stroke-dasharray="1 2")~";
        case 3: return R"~( stroke-dasharray="6 2 1 2")~";
        case 4: return R"~( stroke-dasharray="6 2 1 2 1 2")~";
        case 5: return R"~( stroke-dasharray="8 4")~";
        // A dash of almost no length with round caps shows as a dot about as wide as the stroke.
        case 6: return R"~( stroke-dasharray="0.1 2.5" stroke-linecap="round")~";
        default: return {};
    }
}

struct OffsetLine {
    double d;
    double width;
};

// Builds one path of quadratic curves, each up to 6 units long, that start and end on height h and
// bulge up and down in turn. A span from 0 to 14 gives pieces ending at 6, 12 and 14. The
// amplitude places the control point, so the curve itself reaches only half of it: 1.5 gives a
// swing of 0.75.
void wave(SvgRenderer& r, double x1, double x2, double h, double amplitude, std::string_view color, double width) {
    std::string d = fmt::format("M{},{}", fixed(x1, 2), fixed(h, 2));
    double cx = x1;
    bool up = true;
    // A NaN or infinite span draws only the start point.
    size_t guard = 0;
    // The guard caps the path at a million pieces, which also ends the loop when cx is so large
    // that adding 6 no longer changes it.
    while (cx < x2 && std::isfinite(x2) && guard < 1000000) {
        const double nx = std::min(cx + 6.0, x2);
        d += fmt::format(" Q{},{} {},{}", fixed((cx + nx) * 0.5, 2), fixed(up ? h - amplitude : h + amplitude, 2),
                         fixed(nx, 2), fixed(h, 2));
        up = !up;
        cx = nx;
        ++guard;
    }
    r.output += fmt::format(R"~(<path d="{}" fill="none" stroke="{}" stroke-width="{}"/>)~"
                            "\n",
                            d, color, num(width));
}

// Matches exactly one space or tab. Skipping such a cluster loses no width, since the following
// clusters take their x from the measured positions and not from what was drawn.
bool is_blank_cluster(std::string_view c) { return c == " " || c == "\t"; }

}  // namespace

// Shapes 7 to 10 are parallel lines, 11 and 12 waves, and the rest one line of width 1 with the
// dash of its shape. The waves read only y1, so they suit horizontal lines, which is what
// draw_text_run passes.
void draw_decoration_line(SvgRenderer& r, double x1, double y1, double x2, double y2, std::string_view color,
                          uint8_t shape) {
    auto line = [&](double d, double width) {
        r.output += fmt::format(R"~(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="{}" stroke-width="{}"/>)~"
                                "\n",
                                num(x1), num(y1 + d), num(x2), num(y2 + d), color, num(width));
    };
    switch (shape) {
        case 7: line(-1, 0.7), line(1, 0.7); return;
        // Offsets are added to y, so negative ones lie higher: at y 100 this draws a thin line at
        // 98.8 and a thick one at 100.8. Shape 9 puts the thick line on top.
        case 8: line(-1.2, 0.5), line(0.8, 1.2); return;
        case 9: line(-0.8, 1.2), line(1.2, 0.5); return;
        case 10: line(-1.5, 0.5), line(0, 0.5), line(1.5, 0.5); return;
        case 11: wave(r, x1, x2, y1, 1.5, color, 0.7); return;
        case 12:
            wave(r, x1, x2, y1 - 1, 1.2, color, 0.5);
            wave(r, x1, x2, y1 + 1, 1.2, color, 0.5);
            return;
        default:
            r.output += fmt::format(R"~(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="{}" stroke-width="1"{}/>)~"
                                    "\n",
                                    num(x1), num(y1), num(x2), num(y2), color, decoration_dash(shape));
    }
}

// SVG paints later elements over earlier ones, so the order of the steps matters: shade, shadow,
// glyphs, then underline, strikeout, emphasis marks and tab leaders. x is the run's left edge, and
// measured positions and leader spans are offsets from it.
void draw_text_run(SvgRenderer& r, std::string_view raw_text, double x, double baseline,
                   const layout::TextRunNode& run) {
    const text::TextStyle& style = run.style;
    // txt may be a view into this string, so it has to live as long as txt is used. Everything
    // below measures and splits txt, not raw_text, because cluster indexes must match the
    // positions.
    const std::optional<std::string> converted = text::convert_pua_old_hangul(raw_text);
    const std::string_view txt = converted ? std::string_view(*converted) : raw_text;

    const std::string color = svg_color_hex(style.text_color);
    // The shade covers the character's box, which neither the relative size
    // nor the character offset changes; the glyphs and their lines follow both.
    const text::GlyphPlacement place = text::glyph_placement(style);
    const double size = place.size;
    // Taken before baseline is moved on the next line; swapping the two would add the glyph shift
    // to the shade as well.
    const double box_baseline = baseline + place.box_shift;
    baseline += place.shift;

    const std::string fonts = detail::font_attributes(style, num(size));
    const std::vector<double> positions = text::compute_char_positions(txt, style);
    const auto clusters = text::split_text_clusters(txt);
    // The last position is the end of the run, so it doubles as the total width. An empty list
    // gives width 0, and with it no shade.
    const double width = positions.empty() ? 0.0 : positions.back();
    auto pos_at = [&](size_t i) { return i < positions.size() ? positions[i] : width; };

    // The mask drops the top byte before the test. Pure black (0) and pure white (0xFFFFFF) both
    // mean no shade, so neither is painted.
    const uint32_t shade = style.shade_color & 0xFFFFFF;
    if (shade >= 0x000001 && shade <= 0xFFFFFE && width > 0.0) {
        // The box starts one box size above its baseline and ends 0.2 below it: with baseline 100
        // and size 10 it covers 90 to 102.
        r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="{}" fill="{}"/>)~"
                                "\n",
                                num(x), num(box_baseline - place.box_size), num(width), num(place.box_size * 1.2),
                                svg_color_hex(shade));
    }

    const double scale = style.ratio > 0.0 ? style.ratio : 1.0;
    // Ratios within 0.01 of 1 are drawn as plain x/y text without a transform.
    const bool scaled = std::abs(scale - 1.0) > 0.01;
    // The hot loop of text pages: elements are appended piece by piece.
    auto glyphs = [&](double dx, double dy, std::string_view fill) {
        const std::string attrs = fmt::format(R"~({} fill="{}")~", fonts, fill);
        const std::string scale_text = fixed(scale, 4);
        std::string& out = r.output;
        for (const auto& [index, cluster] : clusters) {
            if (is_blank_cluster(cluster)) continue;
            const double cx = x + pos_at(index) + dx;
            const double cy = baseline + dy;
            // The position goes into translate, ahead of scale, so that only the glyph shape is
            // stretched. As x and y attributes it would be multiplied by the scale too.
            if (scaled) {
                out += "<text transform=\"translate(";
                base::append_f64(out, cx);
                out += ',';
                base::append_f64(out, cy);
                out += ") scale(";
                out += scale_text;
                out += ",1)\" ";
            } else {
                out += "<text x=\"";
                base::append_f64(out, cx);
                out += "\" y=\"";
                base::append_f64(out, cy);
                out += "\" ";
            }
            out += attrs;
            out += '>';
            append_escaped(out, cluster);
            out += "</text>\n";
        }
    };
    if (style.shadow_type != 0) {
        glyphs(style.shadow_offset_x, style.shadow_offset_y, svg_color_hex(style.shadow_color));
    }
    glyphs(0.0, 0.0, color);

    if (style.underline_type != 0) {
        // Colour 0 stands for "same as the text"; the strikeout follows the same rule.
        const std::string c = style.underline_color != 0 ? svg_color_hex(style.underline_color) : color;
        // Type 2 runs above the glyphs, every other non-zero type below them: with baseline 100
        // and size 20 the line lies at 81 or at 102.
        const double y = style.underline_type == 2 ? baseline - size + 1 : baseline + 2;
        draw_decoration_line(r, x, y, x + width, y, c, style.underline_shape);
    }
    if (style.strikeout) {
        const std::string c = style.strikeout_color != 0 ? svg_color_hex(style.strikeout_color) : color;
        const double y = baseline - 0.3 * size;
        draw_decoration_line(r, x, y, x + width, y, c, style.strikeout_shape);
    }

    // The range check also protects the table lookup, which uses the mark number less one.
    if (style.sym_mark >= 1 && style.sym_mark <= 6 && !positions.empty()) {
        static constexpr std::string_view kMarks[] = {"●", "○", "ˇ", "˜", "･", "˸"};
        const std::string_view mark = kMarks[style.sym_mark - 1];
        const double my = baseline - 1.05 * size;
        const double ms = 0.3 * size;
        // Stops one short because the last position is the run's end and not the start of a
        // character.
        for (size_t i = 0; i + 1 < positions.size(); ++i) {
            const double mx = x + positions[i] + size * style.ratio * 0.5;
            r.output += fmt::format(R"~(<text x="{}" y="{}" font-size="{}" text-anchor="middle" fill="{}">{}</text>)~"
                                    "\n",
                                    num(mx), num(my), num(ms), color, mark);
        }
    }

    for (const text::TabLeaderSegment& leader : style.tab_leaders) {
        if (leader.leader == 0) continue;
        const double x1 = x + leader.start_x;
        const double x2 = x + leader.end_x;
        const double y = baseline - 0.35 * size;
        // Draws one line at an offset from the leader's height, so that double and triple leaders
        // are made of several calls.
        auto solid = [&](double dy, double w) {
            r.output += fmt::format(R"~(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="{}" stroke-width="{}"/>)~"
                                    "\n",
                                    num(x1), num(y + dy), num(x2), num(y + dy), color, num(w));
        };
        auto dashed = [&](double w, std::string_view dash, bool round) {
            r.output += fmt::format(R"~(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="{}" stroke-width="{}" )~"
                                    R"~(stroke-dasharray="{}"{}/>)~"
                                    "\n",
                                    num(x1), num(y), num(x2), num(y), color, num(w), dash,
                                    round ? R"~( stroke-linecap="round")~" : "");
        };
        // Tab leaders list dot before dash, the other way round from the
        // border line types: 2 is the dotted leader, 3 the dashed one.
        switch (leader.leader) {
            case 1: solid(0, 0.5); break;
            case 3: dashed(0.5, "3 3", false); break;
            case 4: dashed(0.5, "6 2 1 2", false); break;
            case 5: dashed(0.5, "6 2 1 2 1 2", false); break;
            case 6: dashed(0.5, "8 4", false); break;
            case 7: dashed(0.7, "0.1 2.5", true); break;
            case 8: solid(-1, 0.3), solid(1, 0.3); break;
            case 9: solid(-1.2, 0.3), solid(0.8, 0.8); break;
            case 10: solid(-0.8, 0.8), solid(1.2, 0.3); break;
            case 11: solid(-2, 0.3), solid(0, 0.8), solid(2, 0.3); break;
            default: dashed(0.5, "1 2", false); break;  // 2 and 12 upwards
        }
    }
}

// Text that decodes as a digit sequence becomes one number in one frame. Otherwise the characters
// are spread over the width, each with its own frame and label. Both ways centre vertically on the
// middle of the height.
void draw_char_overlap(SvgRenderer& r, std::string_view text, const layout::TextRunNode& run, uint8_t border,
                       int8_t inner_size, double x, double y, double width, double height) {
    const std::u32string chars = base::utf8_to_utf32(text);
    if (chars.empty()) return;
    const text::TextStyle& style = run.style;
    const double u = style.font_size > 0.0 ? style.font_size : 12.0;
    // inner_size is a percentage of the font size, and 0 or less keeps the full size: 20 with 50
    // gives glyphs of 10. The frame is sized from u and does not shrink with them.
    const double char_size = inner_size >= 1 ? u * inner_size / 100.0 : u;
    const std::string fonts = detail::font_attributes(style, fixed(char_size, 2));
    // Borders 2 and 4 are the filled circle and the filled square, so their glyphs turn white
    // whatever the text colour is.
    const bool inverted = border == 2 || border == 4;
    std::string frame_fill = inverted ? "#000000" : "none";
    const std::string glyph_color = inverted ? std::string("#FFFFFF") : svg_color_hex(style.text_color);

    // Kinds 1 and 2 are circles, 3 and 4 squares, and higher ones draw nothing. The square's side
    // is u, which matches rad because both callers pass half of u.
    auto frame = [&](uint8_t kind, double cx, double cy, double rad) {
        if (kind <= 2) {
            r.output += fmt::format(R"~(<circle cx="{}" cy="{}" r="{}" fill="{}" stroke="#000000" stroke-width="0.8"/>)~"
                                    "\n",
                                    fixed(cx, 2), fixed(cy, 2), fixed(rad, 2), frame_fill);
        } else if (kind <= 4) {
            r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="{}" fill="{}" stroke="#000000" )~"
                                    R"~(stroke-width="0.8"/>)~"
                                    "\n",
                                    fixed(cx - rad, 2), fixed(cy - rad, 2), fixed(u, 2), fixed(u, 2), frame_fill);
        }
    };

    if (auto digits = text::decode_pua_digit_sequence(chars)) {
        if (border == 0) frame_fill = "none";
        const double cx = x + u * 0.5, cy = y + height * 0.5, rad = u * 0.5;
        // A digit sequence without a border still gets an outlined circle, unlike the single
        // characters below.
        frame(border == 0 ? 1 : border, cx, cy, rad);
        // textLength fits the whole number into 0.7 of the font size however many digits it has:
        // at size 20 it is 14 wide.
        r.output += fmt::format(R"~(<text x="{}" y="{}" fill="{}" {} text-anchor="middle" dominant-baseline="central" )~"
                                R"~(textLength="{}" lengthAdjust="spacingAndGlyphs">{}</text>)~"
                                "\n",
                                fixed(cx, 2), fixed(cy - 0.08 * u, 2), glyph_color, fonts, fixed(0.7 * u, 2),
                                escape_svg_text(*digits));
        return;
    }

    // With three characters, width 90 and size 20 the step is 30, which puts the centres at x +
    // 10, x + 40 and x + 70.
    const double step = chars.size() == 1 ? u : width / static_cast<double>(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        const double cx = x + static_cast<double>(i) * step + u * 0.5;
        const double cy = y + height * 0.5;
        const double rad = u * 0.5;
        if (border >= 1 && border <= 4) frame(border, cx, cy, rad);
        const char32_t c = chars[i];
        std::string label;
        // Circled numbers 1 to 20 are written as plain digits, because any ring comes from the
        // border: 0x2469 gives 10.
        if (c >= 0x2460 && c <= 0x2473) {
            label = std::to_string(c - 0x2460 + 1);
        } else if (c == 0xF012B) {
            label = "(인)";
        } else if (c >= 0xF02CE && c <= 0xF02E1) {
            // The base is one below the first code, so 0xF02CE gives 1 and 0xF02E1 gives 20.
            label = std::to_string(c - 0xF02CD);
        } else {
            base::append_utf8(label, c);
        }
        r.output += fmt::format(R"~(<text x="{}" y="{}" fill="{}" {} text-anchor="middle" dominant-baseline="central">)~"
                                R"~({}</text>)~"
                                "\n",
                                fixed(cx, 2), fixed(cy, 2), glyph_color, fonts, escape_svg_text(label));
    }
}

}  // namespace drel::render
