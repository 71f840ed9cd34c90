/*
 * Turns a list of graphic items into the text of one standalone SVG document. chart_items_svg
 * writes the opening tag, walks the list once in order, so later items paint over earlier ones,
 * and appends one element for each alternative it knows; others are passed over silently. The
 * small helpers format numbers, colours, text, paint attributes and path data, and coordinates and
 * sizes go through svg_number, which keeps the output free of NaN. Nothing is shared between
 * calls: the result depends on the arguments alone.
 */
#pragma once
// Chart item lists as SVG, for tests and for looking at a drawing: shapes as
// rectangles and ellipses, paths with their fill, opacity and stroke, texts
// at their box with their alignment (a baseline at 80 % of the box), and
// pictures as grey boxes. Test code only.

#include <cmath>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "word/doc/model.h"

namespace tressel::docx::testing {

// Three fixed decimals, then trailing zeros and a bare point are cut: 12.5 prints as "12.500" and
// gives "12.5". The point stops the trimming, so 100 becomes "100." and then "100", not "1".
inline std::string svg_number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", std::isfinite(v) ? v : 0.0);
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // Tiny negatives such as -0.0001 print as "-0.000" and trim to "-0", which is folded into
    // plain zero.
    return s == "-0" ? "0" : s;
}

inline std::string svg_color(const doc::Rgb& c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

// Works byte by byte in one pass, so the ampersand of an entity just written is not escaped again,
// and UTF-8 sequences pass through unchanged.
inline std::string svg_escape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

// Returns attributes with a leading space, ready to follow others in a tag. A missing fill is
// spelled out as "none" because SVG would otherwise paint black; a missing stroke needs nothing,
// since SVG draws none by default.
inline std::string svg_paint(const std::optional<doc::Rgb>& fill, const std::optional<uint32_t>& alpha,
                             const std::optional<doc::Rgb>& stroke, float width) {
    std::string out = " fill=\"" + (fill ? svg_color(*fill) : std::string("none")) + "\"";
    // Alpha counts in 1/100000, so 50000 gives 0.5; without a fill it is ignored.
    if (fill && alpha) out += " fill-opacity=\"" + svg_number(*alpha / 100'000.0) + "\"";
    if (stroke) out += " stroke=\"" + svg_color(*stroke) + "\" stroke-width=\"" + svg_number(width) + "\"";
    return out;
}

// Uses absolute commands: a move to 0,0, a line to 10,5 and a close give "M0 0 L10 5 Z". Whatever
// is not a move, line or cubic is written as a close.
inline std::string svg_path_data(const std::vector<doc::PathSegment>& segs) {
    std::string d;
    for (const doc::PathSegment& s : segs) {
        if (const auto* m = std::get_if<doc::seg::Move>(&s)) d += "M" + svg_number(m->x) + " " + svg_number(m->y) + " ";
        else if (const auto* l = std::get_if<doc::seg::Line>(&s)) d += "L" + svg_number(l->x) + " " + svg_number(l->y) + " ";
        else if (const auto* c = std::get_if<doc::seg::Cubic>(&s))
            d += "C" + svg_number(c->x1) + " " + svg_number(c->y1) + " " + svg_number(c->x2) + " " + svg_number(c->y2) +
                 " " + svg_number(c->x) + " " + svg_number(c->y) + " ";
        else d += "Z ";
    }
    // Drops the last separator; the check matters because pop_back on an empty string is
    // undefined.
    if (!d.empty()) d.pop_back();
    return d;
}

inline std::string chart_items_svg(const std::vector<doc::GraphicItem>& items, float width, float height) {
    // The viewBox repeats the size given in points, so one user unit is one point and item
    // coordinates need no scaling.
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + svg_number(width) + "pt\" height=\"" +
                      svg_number(height) + "pt\" viewBox=\"0 0 " + svg_number(width) + " " + svg_number(height) + "\">\n";
    for (const doc::GraphicItem& item : items) {
        if (const auto* s = std::get_if<doc::item::Shape>(&item)) {
            const auto& r = s->rect;
            const std::string paint = svg_paint(s->fill, s->fill_alpha, s->stroke, s->stroke_width);
            // The rect is x, y, width, height. The centre uses the signed half extent while the
            // radii take its absolute value, as SVG does not allow negative radii. Kinds other
            // than Ellipse are drawn as their rectangle.
            if (s->kind == doc::ShapeKind::Ellipse)
                out += "<ellipse cx=\"" + svg_number(r[0] + r[2] / 2) + "\" cy=\"" + svg_number(r[1] + r[3] / 2) +
                       "\" rx=\"" + svg_number(std::fabs(r[2] / 2)) + "\" ry=\"" + svg_number(std::fabs(r[3] / 2)) + "\"" +
                       paint + "/>\n";
            else
                out += "<rect x=\"" + svg_number(r[0]) + "\" y=\"" + svg_number(r[1]) + "\" width=\"" +
                       svg_number(std::fabs(r[2])) + "\" height=\"" + svg_number(std::fabs(r[3])) + "\"" + paint + "/>\n";
        } else if (const auto* p = std::get_if<doc::item::Path>(&item)) {
            out += "<path d=\"" + svg_path_data(p->segs) + "\"" + svg_paint(p->fill, p->fill_alpha, p->stroke, p->stroke_width) +
                   "/>\n";
        } else if (const auto* t = std::get_if<doc::item::Text>(&item)) {
            const auto& r = t->rect;
            const char* anchor = t->align == doc::TextAlign::Center ? "middle" : t->align == doc::TextAlign::Right ? "end" : "start";
            // The x must match the anchor: for a box at 10 that is 40 wide, left text starts at
            // 10, centred text is anchored at 30 and right text ends at 50.
            const float x = t->align == doc::TextAlign::Center ? r[0] + r[2] / 2 : t->align == doc::TextAlign::Right ? r[0] + r[2] : r[0];
            out += "<text x=\"" + svg_number(x) + "\" y=\"" + svg_number(r[1] + r[3] * 0.8f) + "\" font-size=\"" +
                   svg_number(t->size) + "\" fill=\"" + svg_color(t->color) + "\" text-anchor=\"" + anchor + "\"" +
                   (t->bold ? " font-weight=\"bold\"" : "") + ">" + svg_escape(t->text) + "</text>\n";
        } else if (const auto* i = std::get_if<doc::item::Image>(&item)) {
            const auto& r = i->rect;
            out += "<rect x=\"" + svg_number(r[0]) + "\" y=\"" + svg_number(r[1]) + "\" width=\"" + svg_number(r[2]) +
                   "\" height=\"" + svg_number(r[3]) + "\" fill=\"#CCCCCC\"/>\n";
        }
    }
    return out + "</svg>\n";
}

}  // namespace tressel::docx::testing
