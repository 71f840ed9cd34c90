/*
 * Turns the text effects of a run into w14 markup appended to the caller's string. The record is
 * sanitised first, then the effects that are present are written in a fixed order: glow, shadow,
 * reflection, outline, fill. Three helpers convert points, percentages and degrees to the integers
 * the attributes hold, and colours go through one shared routine that adds opacity markup when
 * needed.
 */
#include "docx/write/text_effects_writer.h"

#include <algorithm>
#include <cmath>

#include "docx/write/prop_writers.h"
#include "word/doc/drawing_values.h"

namespace tressel::docx {

namespace {

// Points to EMU, 12700 to the point: 1.5 becomes 19050. NaN and infinities become 0, because clamp
// would pass a NaN through and converting it to an integer is undefined.
long long emu(float pt) {
    const double v = std::isfinite(pt) ? std::clamp(static_cast<double>(pt), 0.0, 2000.0) : 0.0;
    return static_cast<long long>(std::round(v * 12700.0));
}

// Thousandths of a percent, held within 0 to 100: 45.5 becomes 45500.
long long percent(float v) {
    const double p = std::isfinite(v) ? std::clamp(static_cast<double>(v), 0.0, 100.0) : 0.0;
    return static_cast<long long>(std::round(p * 1000.0));
}

// Degrees to sixtieth-thousandths of a degree. fmod keeps the sign of its input, so a negative
// remainder is moved up one turn: -450 gives -90, then 270, then 16200000.
long long angle(float deg) {
    double a = std::isfinite(deg) ? std::fmod(static_cast<double>(deg), 360.0) : 0.0;
    if (a < 0) a += 360.0;
    // A tiny negative angle comes out just under 360 and rounds to 21600000, the upper bound
    // allowed here.
    return std::clamp(static_cast<long long>(std::round(a * 60000.0)), 0LL, 21600000LL);
}

}  // namespace

void write_w14_color(std::string& out, const doc::Rgb& color, float transparency) {
    out.append("<w14:srgbClr");
    append_attr(out, "w14:val", rgb_hex(color));
    // A NaN or negative transparency fails this test and gives a plain opaque colour. The cap then
    // limits the top end: 40 is written as 40000, 130 as 100000.
    if (transparency > 0) {
        out.append("><w14:alpha");
        append_attr_int(out, "w14:val", static_cast<long long>(std::round(std::min(transparency, 100.0f) * 1000.0)));
        out.append("/></w14:srgbClr>");
    } else {
        out.append("/>");
    }
}

void write_text_effects(std::string& out, const doc::TextEffects& effects) {
    const doc::TextEffects e = doc::sanitize_text_effects(effects);
    if (e.glow) {
        out.append("<w14:glow");
        append_attr_int(out, "w14:rad", emu(e.glow->size));
        out.push_back('>');
        write_w14_color(out, e.glow->color, e.glow->transparency);
        out.append("</w14:glow>");
    }
    if (e.shadow) {
        out.append("<w14:shadow");
        append_attr_int(out, "w14:blurRad", emu(e.shadow->blur));
        append_attr_int(out, "w14:dist", emu(e.shadow->distance));
        append_attr_int(out, "w14:dir", angle(e.shadow->angle));
        out.append(" w14:sx=\"100000\" w14:sy=\"100000\" w14:kx=\"0\" w14:ky=\"0\" w14:algn=\"ctr\">");
        write_w14_color(out, e.shadow->color, e.shadow->transparency);
        out.append("</w14:shadow>");
    }
    if (e.reflection) {
        out.append("<w14:reflection");
        append_attr_int(out, "w14:blurRad", emu(e.reflection->blur));
        // The start alpha is an opacity, the complement of the stored transparency: 60 is written
        // as 40000.
        append_attr_int(out, "w14:stA", percent(100.0f - e.reflection->transparency));
        out.append(" w14:stPos=\"0\" w14:endA=\"0\"");
        append_attr_int(out, "w14:endPos", percent(e.reflection->size));
        append_attr_int(out, "w14:dist", emu(e.reflection->distance));
        // The negative vertical scale mirrors the text, and 5400000 is 90 degrees in the unit
        // angle() produces.
        out.append(" w14:dir=\"5400000\" w14:fadeDir=\"5400000\" w14:sx=\"100000\" w14:sy=\"-100000\" w14:kx=\"0\" "
                   "w14:ky=\"0\" w14:algn=\"bl\"/>");
    }
    if (e.outline) {
        out.append("<w14:textOutline");
        append_attr_int(out, "w14:w", emu(e.outline->width));
        out.append(" w14:cap=\"flat\" w14:cmpd=\"sng\" w14:algn=\"ctr\">");
        // An outline without a colour is still written, with an explicit empty fill.
        if (e.outline->color) {
            out.append("<w14:solidFill>");
            write_w14_color(out, *e.outline->color, e.outline->transparency);
            out.append("</w14:solidFill>");
        } else {
            out.append("<w14:noFill/>");
        }
        out.append("<w14:prstDash w14:val=\"solid\"/><w14:round/></w14:textOutline>");
    }
    if (e.fill) {
        out.append("<w14:textFill>");
        if (const auto* s = std::get_if<doc::TextFillSolid>(&*e.fill)) {
            out.append("<w14:solidFill>");
            write_w14_color(out, s->color, s->transparency);
            out.append("</w14:solidFill>");
        } else if (const auto* g = std::get_if<doc::TextFillGradient>(&*e.fill)) {
            out.append("<w14:gradFill><w14:gsLst>");
            for (const auto& stop : g->stops) {
                out.append("<w14:gs");
                append_attr_int(out, "w14:pos", percent(stop.pos));
                out.push_back('>');
                write_w14_color(out, stop.color, stop.transparency);
                out.append("</w14:gs>");
            }
            out.append("</w14:gsLst><w14:lin");
            append_attr_int(out, "w14:ang", angle(g->angle));
            out.append(" w14:scaled=\"0\"/></w14:gradFill>");
        } else {
            out.append("<w14:noFill/>");
        }
        out.append("</w14:textFill>");
    }
}

}  // namespace tressel::docx
