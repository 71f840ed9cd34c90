/*
 * Turns a list of graphic items into one SVG string, an element or two for each item in list
 * order, so later items cover earlier ones as SVG paints in document order. Shapes and paths share
 * one helper for fill and stroke, while texts and pictures write their own attributes. Item
 * coordinates go out unscaled.
 */
#pragma once
// A graphic's item list as an SVG picture, for looking at in review (and for
// rsvg-convert): shapes as their boxes (ellipses as ellipses), paths as
// written, texts at the left, centre or right of their boxes, pictures as
// grey boxes naming their media.

#include <cstdio>
#include <span>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "docx/xml_write.h"
#include "word/doc/model.h"

namespace tressel::docx::testing {

// An absent colour becomes "none", which SVG does not paint; 200, 60, 30 becomes #C83C1E.
inline std::string svg_color(const std::optional<doc::Rgb>& c) {
    return c ? fmt::format("#{:02X}{:02X}{:02X}", c->r, c->g, c->b) : std::string("none");
}

inline std::string graphic_items_svg(std::span<const doc::GraphicItem> items, float width, float height) {
    // The viewBox has the same numbers as the size in points, so one unit is one point. The white
    // rectangle comes first and lies under everything else.
    std::string out = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}pt\" height=\"{1}pt\" viewBox=\"0 0 {0} {1}\">"
        "<rect width=\"{0}\" height=\"{1}\" fill=\"white\" stroke=\"#ccc\"/>",
        width, height);
    // Takes any item with fill, fill_alpha, stroke and stroke_width. Alpha counts in 100,000ths,
    // so 50000 gives 0.5, and an absent alpha means opaque.
    const auto paint = [](const auto& i) {
        return fmt::format(" fill=\"{}\" fill-opacity=\"{}\" stroke=\"{}\" stroke-width=\"{}\"", svg_color(i.fill),
                           i.fill_alpha ? *i.fill_alpha / 100000.0 : 1.0, svg_color(i.stroke), i.stroke ? i.stroke_width : 0);
    };
    for (const doc::GraphicItem& item : items) {
        if (const auto* s = std::get_if<doc::item::Shape>(&item)) {
            // The box is left, top, width, height. An ellipse in 10, 20, 40, 30 gets its centre at
            // 30, 35 and radii 20 and 15.
            const auto& r = s->rect;
            if (s->kind == doc::ShapeKind::Ellipse)
                out += fmt::format("<ellipse cx=\"{}\" cy=\"{}\" rx=\"{}\" ry=\"{}\"{}/>", r[0] + r[2] / 2, r[1] + r[3] / 2,
                                   r[2] / 2, r[3] / 2, paint(*s));
            else
                out += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" rx=\"{}\"{}/>", r[0], r[1], r[2], r[3],
                                   s->kind == doc::ShapeKind::RoundedRectangle ? std::min(r[2], r[3]) / 6 : 0, paint(*s));
        } else if (const auto* p = std::get_if<doc::item::Path>(&item)) {
            std::string d;
            for (const auto& seg : p->segs) {
                if (const auto* m = std::get_if<doc::seg::Move>(&seg)) d += fmt::format("M{} {} ", m->x, m->y);
                else if (const auto* l = std::get_if<doc::seg::Line>(&seg)) d += fmt::format("L{} {} ", l->x, l->y);
                else if (const auto* c = std::get_if<doc::seg::Cubic>(&seg))
                    d += fmt::format("C{} {} {} {} {} {} ", c->x1, c->y1, c->x2, c->y2, c->x, c->y);
                else d += "Z ";
            }
            out += fmt::format("<path d=\"{}\"{}/>", d, paint(*p));
        } else if (const auto* t = std::get_if<doc::item::Text>(&item)) {
            const auto& r = t->rect;
            const char* anchor = t->align == doc::TextAlign::Left ? "start" : t->align == doc::TextAlign::Right ? "end" : "middle";
            // The x position has to match the anchor: left edge for start, right edge for end,
            // middle otherwise.
            const float x = t->align == doc::TextAlign::Left ? r[0] : t->align == doc::TextAlign::Right ? r[0] + r[2] : r[0] + r[2] / 2;
            // SVG places text by its baseline, taken here at 80% of the box height: a box at 10
            // that is 20 high gives 26. The text is escaped because it may hold '<' or '&'.
            out += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"{}\" text-anchor=\"{}\" fill=\"{}\"{}>{}</text>", x,
                               r[1] + r[3] * 0.8f, t->size, anchor, svg_color(t->color), t->bold ? " font-weight=\"bold\"" : "",
                               escape_xml(t->text));
        } else if (const auto* im = std::get_if<doc::item::Image>(&item)) {
            const auto& r = im->rect;
            // The name's baseline lies one font size, 6, below the top edge, so it starts inside
            // the box.
            out += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#ddd\"/><text x=\"{}\" y=\"{}\" "
                               "font-size=\"6\">{}</text>",
                               r[0], r[1], r[2], r[3], r[0], r[1] + 6, escape_xml(im->media));
        }
    }
    return out + "</svg>\n";
}

}  // namespace tressel::docx::testing
