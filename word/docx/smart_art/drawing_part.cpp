/*
 * Turns laid-out diagram shapes into one XML string by plain appending. build_smartart_drawing
 * lays the spec out and hands its items and shapes to write_smartart_drawing_part, which fits the
 * font sizes once for the whole diagram and then calls write_shape for each shape in order. Shapes
 * point to their text formats by index into the items, so both lists must come from the same spec.
 * Lengths arrive in points and leave through smartart_emu, which also catches non-finite numbers.
 */
#include "docx/smart_art/drawing_part.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "docx/drawing/diagram_text.h"
#include "docx/smart_art/data_model.h"
#include "docx/smart_art/text_fit.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

constexpr std::string_view kDrawingStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<dsp:drawing xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
    "xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
    "<dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>";
constexpr std::string_view kDrawingEnd = "</dsp:spTree></dsp:drawing>";
// The runs carry sizes that are already fitted, hence noAutofit; with zero insets the text may use
// the whole rectangle written in dsp:txXfrm.
constexpr std::string_view kBodyPr =
    "<a:bodyPr spcFirstLastPara=\"0\" vert=\"horz\" wrap=\"square\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\" "
    "numCol=\"1\" spcCol=\"0\" anchor=\"ctr\" anchorCtr=\"0\"><a:noAutofit/></a:bodyPr><a:lstStyle/>";

// Used for shapes without a valid item. It lives at namespace scope because write_shape keeps a
// reference and a pointer to it.
const doc::SmartArtNodeFormat kNoFormat{};

void write_offset_extent(std::string& out, float x, float y, float w, float h) {
    fmt::format_to(std::back_inserter(out), "<a:off x=\"{}\" y=\"{}\"/><a:ext cx=\"{}\" cy=\"{}\"/>", smartart_emu(x),
                   smartart_emu(y), smartart_emu_extent(w), smartart_emu_extent(h));
}

void write_shape(std::string& out, std::span<const doc::SmartArtItem> items, const SmartArtShape& s, size_t k,
                 float size, float child_size) {
    // An index past the end of the items counts as no item, so the shape falls back to its own
    // colours and width.
    const bool has_item = s.item && *s.item < items.size();
    const doc::SmartArtNodeFormat& format = has_item ? items[*s.item].format : kNoFormat;
    // The item's fill, line and line width apply only to shapes that have a fill colour; a NoColor
    // shape keeps its own line whatever the item says.
    const bool filled = s.fill.kind != SmartArtColorRef::NoColor;
    out += "<dsp:sp modelId=\"";
    // Offset plus position gives each shape of the part a different number: the third shape (k =
    // 2) gets 65538.
    out += smartart_model_id(65536 + static_cast<uint64_t>(k));
    out += "\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm";
    if (s.rotation != 0) {
        // fmod keeps the sign, so a negative turn is lifted by 360: -90 becomes 270 and is written
        // as 16200000. NaN also passes the test for non-zero above and is written as 0.
        float r = std::fmod(s.rotation, 360.0f);
        if (r < 0) r += 360;
        const float rot = std::round(r * 60000);
        fmt::format_to(std::back_inserter(out), " rot=\"{}\"", std::isfinite(rot) ? static_cast<int64_t>(rot) : 0);
    }
    if (s.flip) out += " flipH=\"1\"";
    out += '>';
    write_offset_extent(out, s.x, s.y, s.width, s.height);
    out += "</a:xfrm>";
    const XmlAttribute prst{"prst", s.preset};
    write_xml_start_tag(out, "a:prstGeom", {&prst, 1});
    if (s.adjust)
        fmt::format_to(std::back_inserter(out), "<a:avLst><a:gd name=\"adj\" fmla=\"val {}\"/></a:avLst>", *s.adjust);
    else
        out += "<a:avLst/>";
    out += "</a:prstGeom>";
    // An item's own fill is written as plain RGB, and the shape's alpha is dropped with the scheme
    // colour it replaces.
    if (filled && format.fill)
        write_srgb_fill(out, *format.fill);
    else
        write_scheme_color_fill(out, smartart_scheme_fill(s.fill, s.alpha.has_value()), s.alpha);
    // The item's width is in hundredths of a point: 150 is 1.5 pt, written as 19050 EMU.
    const float w = filled && format.line_width ? static_cast<float>(*format.line_width) / 100 : s.line_width;
    const bool own_line = filled && format.line;
    if (w > 0 && (s.line.kind != SmartArtColorRef::NoColor || own_line)) {
        fmt::format_to(std::back_inserter(out), "<a:ln w=\"{}\">", smartart_emu(w));
        if (own_line)
            write_srgb_fill(out, *format.line);
        else
            write_scheme_color_fill(out, smartart_scheme_fill(s.line, false), std::nullopt);
        out += "</a:ln>";
    } else {
        // The absence of a line has to be spelled out, since a reader that finds no line fill
        // turns to the a:lnRef written below.
        out += "<a:ln><a:noFill/></a:ln>";
    }
    const std::string_view text_color = s.dark_text ? "tx1" : "lt1";
    out += "</dsp:spPr><dsp:style><a:lnRef idx=\"2\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:lnRef>"
           "<a:fillRef idx=\"1\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:fillRef>"
           "<a:effectRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:effectRef><a:fontRef idx=\"minor\">"
           "<a:schemeClr val=\"";
    out += text_color;
    out += "\"/></a:fontRef></dsp:style>";
    if (!s.lines.empty()) {
        out += "<dsp:txBody>";
        out += kBodyPr;
        for (size_t j = 0; j < s.lines.size(); ++j) {
            const SmartArtTextLine& line = s.lines[j];
            const doc::SmartArtNodeFormat* f = &format;
            if (line.child && s.item && *s.item + j < items.size()) f = &items[*s.item + j].format;
            const float line_size = line.child ? child_size : size;
            out += "<a:p>";
            write_diagram_para_props(out, *f, line.child ? 1 : 0);
            if (!line.text.empty()) {
                out += "<a:r>";
                write_diagram_run_props(out, "a:rPr", *f, line_size, text_color);
                write_xml_text_element(out, "a:t", {}, line.text);
                out += "</a:r>";
            } else {
                // An empty line still gets a paragraph with its font size, so it keeps its place
                // among the lines.
                write_diagram_run_props(out, "a:endParaRPr", *f, line_size, std::nullopt);
            }
            out += "</a:p>";
        }
        out += "</dsp:txBody><dsp:txXfrm>";
        write_offset_extent(out, s.text_x, s.text_y, s.text_width, s.text_height);
        out += "</dsp:txXfrm>";
    }
    out += "</dsp:sp>";
}

}  // namespace

SchemeFill smartart_scheme_fill(const SmartArtColorRef& c, bool with_alpha) {
    switch (c.kind) {
        case SmartArtColorRef::Accent:
            return SchemeFillAccent{c.accent, std::nullopt};
        case SmartArtColorRef::AccentTint:
            return SchemeFillAccent{c.accent, c.tint};
        case SmartArtColorRef::AccentAlt:
            // Lines are requested with with_alpha false, so an AccentAlt line loses its tint even
            // when the shape's fill keeps it.
            return SchemeFillAccent{c.accent, with_alpha ? std::optional<uint32_t>(c.tint) : std::nullopt};
        case SmartArtColorRef::NoColor:
            return SchemeFillNone{};
        default:
            return SchemeFillLight{};
    }
}

int64_t smartart_emu(float points) {
    if (!std::isfinite(points)) return 0;
    // The product can overflow to infinity for a finite input; the two limits below catch that
    // before the cast, which would otherwise be undefined.
    const float emu = std::round(points * 12700.0f);
    if (!(emu > -1e9f)) return -1'000'000'000;
    if (!(emu < 1e9f)) return 1'000'000'000;
    return static_cast<int64_t>(emu);
}

int64_t smartart_emu_extent(float points) { return smartart_emu(std::isfinite(points) ? std::max(points, 0.0f) : points); }

std::string write_smartart_drawing_part(std::span<const doc::SmartArtItem> items,
                                        std::span<const SmartArtShape> shapes) {
    // The fit looks at all shapes together, so passing a diagram in pieces could give its parts
    // different text sizes.
    const float size = fit_smartart_font_size(shapes);
    const float child_size = smartart_child_font_size(size);
    std::string out(kDrawingStart);
    for (size_t k = 0; k < shapes.size(); ++k) write_shape(out, items, shapes[k], k, size, child_size);
    out += kDrawingEnd;
    return out;
}

std::string build_smartart_drawing(const doc::SmartArtSpec& spec, float width, float height) {
    const std::vector<SmartArtShape> shapes = layout_smartart_nodes(spec, width, height);
    return write_smartart_drawing_part(spec.items, shapes);
}

}  // namespace tressel::docx
