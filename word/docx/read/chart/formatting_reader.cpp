/*
 * Turns the drawing properties of chart XML into plain values: lengths in points, angles in
 * degrees, transparency in percent. read_chart_formatting finds the elements under the root and
 * passes each to read_chart_area_format, which gathers fill, gradient, line, effects, text and
 * layout through the small helpers. Lookups are chained through elements that may be null, so a
 * missing link anywhere ends as an absent value and not as an error. No state is kept between
 * calls, and the assembled result is checked once, at the end.
 */
#include "docx/read/chart/formatting_reader.h"

#include "base/number_parse.h"
#include "docx/read/chart/chart_values.h"
#include "docx/values.h"
#include "word/doc/chart_spec.h"

namespace tressel::docx {

namespace {

using chart_values::child;
using chart_values::val_of;

// DrawingML lengths are in EMU, 914,400 to the inch and so 12,700 to the point.
constexpr float kEmuPerPoint = 12'700.0f;

// `val` of the element's `a:srgbClr` child as a colour.
std::optional<doc::Rgb> srgb_of(const XmlElement* e) {
    const auto v = val_of(child(e, "a:srgbClr"));
    const auto rgb = v ? parse_hex_rgb(*v) : std::nullopt;
    if (!rgb) return std::nullopt;
    return doc::Rgb{rgb->red, rgb->green, rgb->blue};
}

// None when the element is null, the attribute is absent or finite_f32 gives no number, so callers
// choose their own default.
std::optional<float> float_attr(const XmlElement* e, std::string_view name) {
    const auto v = e ? xml_attr(*e, name) : std::nullopt;
    return v ? chart_values::finite_f32(*v) : std::nullopt;
}

// An effect colour's transparency: 100 minus its alpha (100 when it has none).
float effect_transparency(const XmlElement* color) {
    // The file counts alpha in thousandths of a percent: 40000 is 40 percent opaque and gives a
    // transparency of 60. A colour without an alpha counts as fully opaque, which gives 0.
    const auto alpha = float_attr(child(color, "a:alpha"), "val");
    return 100.0f - (alpha ? *alpha / 1000.0f : 100.0f);
}

// Keeps only the outermost two stops; those between are passed over. With a single stop `last`
// stays null, so there is a fill but no gradient end. Once a stop list exists the fill is
// overwritten, even with none when the first stop has no RGB colour. Angles are in 60,000ths of a
// degree: 5400000 is 90.
void read_gradient(const XmlElement* grad, doc::ChartAreaFormat& f) {
    const XmlElement* stops = child(grad, "a:gsLst");
    if (!stops) return;
    const XmlElement* first = nullptr;
    const XmlElement* last = nullptr;
    for (const XmlNode& n : stops->children) {
        const XmlElement* gs = n.element();
        if (!gs || gs->name != "a:gs") continue;
        if (!first) first = gs;
        else last = gs;
    }
    f.fill = srgb_of(first);
    f.gradient_end = srgb_of(last);
    if (const auto ang = float_attr(child(grad, "a:lin"), "ang")) f.gradient_angle = *ang / 60'000.0f;
}

// Shadow and glow are taken only with an RGB colour, and their missing measures count as 0. A
// blurRad of 50800 becomes 4 points and a dir of 2700000 becomes 45 degrees. The soft edge has no
// colour and depends on its radius alone.
void read_effects(const XmlElement* effects, doc::ShapeEffects& out) {
    if (const XmlElement* shadow = child(effects, "a:outerShdw")) {
        const XmlElement* color = xml_find_child(*shadow, "a:srgbClr");
        if (const auto rgb = srgb_of(shadow)) {
            doc::Shadow s;
            s.color = *rgb;
            s.blur = float_attr(shadow, "blurRad").value_or(0) / kEmuPerPoint;
            s.distance = float_attr(shadow, "dist").value_or(0) / kEmuPerPoint;
            s.angle = float_attr(shadow, "dir").value_or(0) / 60'000.0f;
            const auto rot = xml_attr(*shadow, "rotWithShape");
            s.rot_with_shape = rot == "true" || rot == "1";
            s.transparency = effect_transparency(color);
            out.shadow = s;
        }
    }
    if (const XmlElement* glow = child(effects, "a:glow")) {
        if (const auto rgb = srgb_of(glow)) {
            doc::Glow g;
            g.color = *rgb;
            g.size = float_attr(glow, "rad").value_or(0) / kEmuPerPoint;
            g.transparency = effect_transparency(xml_find_child(*glow, "a:srgbClr"));
            out.glow = g;
        }
    }
    if (const auto rad = float_attr(child(effects, "a:softEdge"), "rad")) out.soft_edge = *rad / kEmuPerPoint;
}

bool is_empty_format(const doc::ChartAreaFormat& f) { return f == doc::ChartAreaFormat{}; }

}  // namespace

doc::ChartAreaFormat read_chart_area_format(const XmlElement* e) {
    doc::ChartAreaFormat f;
    if (!e) return f;
    if (const XmlElement* sp = xml_find_child(*e, "c:spPr")) {
        f.fill = srgb_of(child(sp, "a:solidFill"));
        read_gradient(child(sp, "a:gradFill"), f);
        const XmlElement* ln = xml_find_child(*sp, "a:ln");
        // The width is read only when the line has a colour, so a width without an RGB colour
        // leaves both fields absent.
        f.line = srgb_of(child(ln, "a:solidFill"));
        if (f.line)
            if (const auto w = float_attr(ln, "w")) f.line_width = *w / kEmuPerPoint;
        read_effects(xml_find_child(*sp, "a:effectLst"), f.effects);
    }
    if (const XmlElement* tx = xml_find_child(*e, "c:txPr")) {
        if (const XmlElement* run = xml_find_descendant(*tx, "a:defRPr")) {
            // Font sizes are in hundredths of a point: 1200 is 12.
            if (const auto sz = float_attr(run, "sz")) f.font_size = *sz / 100.0f;
            f.text_color = srgb_of(child(run, "a:solidFill"));
        }
    }
    const XmlElement* manual = child(xml_find_child(*e, "c:layout"), "c:manualLayout");
    const auto x = float_attr(child(manual, "c:x"), "val");
    const auto y = float_attr(child(manual, "c:y"), "val");
    const auto w = float_attr(child(manual, "c:w"), "val");
    const auto h = float_attr(child(manual, "c:h"), "val");
    // A layout counts only when all four numbers are there. A title may give its position alone;
    // the 1.0 and 0.1 merely fill the rectangle, since draw_chart_frame takes just x and y from a
    // title's layout and measures the size from the drawn text.
    if (x && y && w && h) f.layout = doc::Quad{*x, *y, *w, *h};
    else if (e->name == "c:title" && x && y) f.layout = doc::Quad{*x, *y, 1.0f, 0.1f};
    const auto overlay = val_of(xml_find_child(*e, "c:overlay"));
    f.overlay = overlay == "true" || overlay == "1";
    return f;
}

doc::ChartFormatting read_chart_formatting(const XmlElement& root) {
    doc::ChartFormatting f;
    // A style number above 255 is ignored, as it would not fit the field.
    if (const auto v = val_of(xml_find_child(root, "c:style")))
        if (const auto n = drel::base::parse_decimal_u64(*v); n && *n <= 255) f.style = static_cast<uint8_t>(*n);
    f.chart = read_chart_area_format(&root);
    const XmlElement* chart = xml_find_child(root, "c:chart");
    const XmlElement* plot = child(chart, "c:plotArea");
    f.plot = read_chart_area_format(plot);
    if (chart) {
        f.title = read_chart_area_format(xml_find_child(*chart, "c:title"));
        f.legend = read_chart_area_format(xml_find_child(*chart, "c:legend"));
    }
    // Only the first chart group of the plot area supplies series formats; the loop stops there.
    const XmlElement* group = nullptr;
    if (plot)
        for (const XmlNode& n : plot->children)
            if (const XmlElement* g = n.element(); g && g->name.size() >= 5 && g->name.ends_with("Chart")) {
                group = g;
                break;
            }
    // Formats are stored by the position of the series in the group. Empty ones are therefore
    // trimmed only from the end: removing one in the middle would shift the formats after it onto
    // the wrong series.
    if (group)
        for (const XmlNode& n : group->children)
            if (const XmlElement* ser = n.element(); ser && ser->name == "c:ser")
                f.series.push_back(read_chart_area_format(ser));
    while (!f.series.empty() && is_empty_format(f.series.back())) f.series.pop_back();
    if (!doc::chart_formatting_is_valid(f)) return {};
    return f;
}

}  // namespace tressel::docx
