/*
 * Maps numeric codes of the model to the words of the format, and writes border lines and fill
 * brushes with them. write_fill_brush picks the brush by fill type and hands solid fills to
 * write_win_brush, which border fills and drawings can also call directly. Codes outside a table
 * fall back to a fixed word, or to the number itself for gradations, so an odd value in a document
 * does not stop the writing. Nothing here keeps state between calls; the package context is only
 * read, to find image items.
 */
#include "serializer/hwpx/fill_brush.h"

#include <array>

namespace drel::serializer::hwpx {

// The code is the index: 0 gives "NONE", 1 "SOLID", 17 "REV3D". The size test keeps larger codes
// from reading past the table.
std::string_view border_line_type_text(uint8_t line_type) {
    static constexpr std::array<std::string_view, 18> kNames{
        "NONE",       "SOLID",      "DASH",            "DOT",  "DASH_DOT",    "DASH_DOT_DOT",
        "LONG_DASH",  "CIRCLE",     "DOUBLE_SLIM",     "SLIM_THICK", "THICK_SLIM", "SLIM_THICK_SLIM",
        "WAVE",       "DOUBLE_WAVE", "THICK3D",        "THICKREV3D", "3D",         "REV3D"};
    return line_type < kNames.size() ? kNames[line_type] : "SOLID";
}

// The index selects a width in millimetres, it is not the width itself: 6 gives "0.4 mm", and 16
// falls back to "0.1 mm".
std::string border_width_text(uint8_t width) {
    static constexpr std::array<std::string_view, 16> kWidths{"0.1", "0.12", "0.15", "0.2", "0.25", "0.3",
                                                              "0.4", "0.5",  "0.6",  "0.7", "1.0",  "1.5",
                                                              "2.0", "3.0",  "4.0",  "5.0"};
    std::string out(width < kWidths.size() ? kWidths[width] : kWidths[0]);
    out += " mm";
    return out;
}

std::string_view image_fill_mode_text(model::ImageFillMode mode) {
    static constexpr std::array<std::string_view, 16> kModes{
        "TILE",       "TILE_HORZ_TOP", "TILE_HORZ_BOTTOM", "TILE_VERT_LEFT", "TILE_VERT_RIGHT", "TOTAL",
        "CENTER",     "CENTER_TOP",    "CENTER_BOTTOM",    "LEFT_CENTER",    "LEFT_TOP",        "LEFT_BOTTOM",
        "RIGHT_CENTER", "RIGHT_TOP",   "RIGHT_BOTTOM",     "ZOOM"};
    // The enumerator's number is the index, so the table must stay in the order of
    // model::ImageFillMode; a value past the end reads as "TILE".
    const auto i = static_cast<size_t>(mode);
    return i < kModes.size() ? kModes[i] : kModes[0];
}

// Unlike the tables above this has no upper limit: 6, 7 and also 0 give "CROSS_DIAGONAL".
// write_win_brush does not ask for values below 1.
std::string_view hatch_style_text(int32_t pattern_type) {
    switch (pattern_type) {
        case 1: return "HORIZONTAL";
        case 2: return "VERTICAL";
        case 3: return "BACK_SLASH";
        case 4: return "SLASH";
        case 5: return "CROSS";
        default: return "CROSS_DIAGONAL";
    }
}

XmlResult write_border_line(XmlWriter& w, std::string_view element, const model::BorderLine& line) {
    w.start_element(element);
    w.attribute("type", border_line_type_text(line.line_type));
    w.attribute("width", border_width_text(line.width));
    w.attribute("color", format_hwpx_color(line.color));
    w.end_element();
    return {};
}

XmlResult write_win_brush(XmlWriter& w, const model::SolidFill& solid, uint8_t alpha) {
    w.start_element("hc:fillBrush");
    w.start_element("hc:winBrush");
    w.attribute("faceColor", format_hwpx_color(solid.background_color));
    w.attribute("hatchColor", format_hwpx_color(solid.pattern_color));
    // A pattern type of 0 or less means no hatch, shown by leaving the attribute out; hatchColor
    // is still written.
    if (solid.pattern_type >= 1) w.attribute("hatchStyle", hatch_style_text(solid.pattern_type));
    w.attribute("alpha", format_alpha(alpha));
    w.end_element();
    w.end_element();
    return {};
}

namespace {

// Returns an owned string because an unlisted kind is written as its decimal number, for example 7
// as "7".
std::string gradation_type_text(int16_t kind) {
    switch (kind) {
        case 1: return "LINEAR";
        case 2: return "RADIAL";
        case 3: return "CONICAL";
        case 4: return "SQUARE";
        default: return fmt::format("{}", kind);
    }
}

std::string_view image_effect_text(uint8_t effect) {
    return effect == 1 ? "GRAY_SCALE" : effect == 2 ? "BLACK_WHITE" : "REAL_PIC";
}

}  // namespace

XmlResult write_fill_brush(XmlWriter& w, const model::FillInfo& fill, const HwpxWriteContext& ctx) {
    switch (fill.fill_type) {
        case model::FillType::None:
            // No brush: any brush reads back as a fill (a kept solid part of
            // a fill that is none paints nothing and is not written).
            return {};
        case model::FillType::Solid:
            // A solid fill without colours still gets a brush, built from zeros, so it stays a
            // fill when read back.
            return write_win_brush(w, fill.solid.value_or(model::SolidFill{0, 0, 0}), fill.alpha);
        case model::FillType::Image: {
            const model::ImageFill image = fill.image.value_or(model::ImageFill{});
            w.start_element("hc:fillBrush");
            w.start_element("hc:imgBrush");
            w.attribute("mode", fill.image ? image_fill_mode_text(image.mode) : "TILE");
            // Without a package item there is nothing to refer to, so hc:img is left out rather
            // than written with a dangling reference; the enclosing brush and its mode remain.
            if (auto item = lookup_bin_item_id(ctx, image.bin_id)) {
                w.start_element("hc:img");
                w.attribute("binaryItemIDRef", *item);
                attr_int(w, "bright", image.brightness);
                attr_int(w, "contrast", image.contrast);
                w.attribute("effect", image_effect_text(image.effect));
                w.attribute("alpha", "0");
                w.end_element();
            }
            w.end_element();
            w.end_element();
            return {};
        }
        case model::FillType::Gradient: {
            // Stands in for a missing gradient. It is a named object because g is a reference and
            // must have something that lives as long as the case block; a present gradient is used
            // without copying its colours.
            const model::GradientFill none{};
            const model::GradientFill& g = fill.gradient ? *fill.gradient : none;
            w.start_element("hc:fillBrush");
            w.start_element("hc:gradation");
            w.attribute("type", gradation_type_text(g.kind));
            attr_int(w, "angle", g.angle);
            attr_int(w, "centerX", g.center_x);
            attr_int(w, "centerY", g.center_y);
            attr_int(w, "step", g.step);
            // Must equal the number of hc:color children written below; both come from g.colors.
            attr_int(w, "colorNum", g.colors.size());
            attr_int(w, "stepCenter", g.step_center);
            w.attribute("alpha", format_alpha(fill.alpha));
            for (uint32_t color : g.colors) {
                w.start_element("hc:color");
                w.attribute("value", format_hwpx_color(color));
                w.end_element();
            }
            w.end_element();
            w.end_element();
            return {};
        }
    }
    // Reached only by a fill_type value outside the four cases; such a fill writes nothing.
    return {};
}

}  // namespace drel::serializer::hwpx
