#pragma once
// Colours as DrawingML and VML write them, read into plain RGB: DrawingML
// colour elements with their transforms and alpha, fills read as one colour,
// VML colour and number texts, and the simple VML picture of a `w:pict`.
// None of these fail; a value they cannot read gives none.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// A colour with its transparency in percent (0 opaque, 100 invisible).
struct DrawingColor {
    doc::Rgb rgb;
    float transparency = 0;
    friend bool operator==(const DrawingColor&, const DrawingColor&) = default;
};

// "dk1"/"tx1" 0, "lt1"/"bg1" 1, "dk2"/"tx2" 2, "lt2"/"bg2" 3, "accent1".."accent6"
// 4..9, "hlink" 10, "folHlink" 11; exact and case-sensitive.
std::optional<uint8_t> scheme_color_index(std::string_view name);

// HSL lightness multiplied by (modulate) or offset by (offset) the factor,
// clamped to 0..1; hue and saturation stay.
doc::Rgb luminance_modulate(doc::Rgb c, double factor);
doc::Rgb luminance_offset(doc::Rgb c, double factor);

// The colour of `e` when it is a DrawingML colour element (`a:srgbClr`,
// `a:scrgbClr`, `a:hslClr`, `a:sysClr`, `a:schemeClr`, `a:prstClr`), else of
// its first child that is one. Transforms apply in document order; the
// transparency is 100 minus the opacity its alpha children leave (starting at
// 100), clamped to 0..100 once at the end. A scheme colour past the palette
// gives none; "phClr" stands for `placeholder` (none without one).
std::optional<DrawingColor> read_drawingml_color(const XmlElement& e, std::span<const doc::Rgb> palette,
                                                 const std::optional<DrawingColor>& placeholder = std::nullopt);

// A fill element as one colour: none for `a:noFill`, `a:blipFill` and any
// other element; `a:solidFill` its colour, `a:gradFill` the colour of its
// first stop, `a:pattFill` its foreground colour.
std::optional<doc::Rgb> read_fill_color(const XmlElement& fill, std::span<const doc::Rgb> palette);
// `read_fill_color` of the first `a:solidFill`, `a:gradFill` or `a:pattFill`
// child of `e`.
std::optional<doc::Rgb> read_first_fill(const XmlElement& e, std::span<const doc::Rgb> palette);

// The alpha, in 100,000ths, of the colour of the first `a:solidFill` child
// of `e`: from 1, `a:alpha` sets, `a:alphaMod` multiplies, `a:alphaOff` adds,
// clamped to 0..1 after each step. None when no alpha child applied.
std::optional<uint32_t> read_solid_fill_alpha(const XmlElement* e);

// A VML number: plain decimal, "N%" (N / 100) or "Nf" (N / 65536).
std::optional<float> parse_vml_fraction(std::string_view text);
// A VML colour: "#rgb", "#rrggbb", "rgb(r,g,b)", "rgba(r,g,b,a)" or a colour
// name (letter case free); anything after the first word, such as a palette
// index "[3]", is ignored.
std::optional<doc::Rgb> parse_vml_color(std::string_view text);
// The colour of a name from the colour-name table (X11 names, the CSS values
// of gray, green, maroon and purple, DrawingML "dk"/"lt"/"med" forms); letter
// case and spaces free.
std::optional<doc::Rgb> named_color(std::string_view name);

// The relationship id of the picture of a simple VML picture: a `w:pict`
// whose only shape (beside shape types) is a `v:shape` holding a
// `v:imagedata` with `r:id`. None for any other markup.
std::optional<std::string> scan_vml_shape(const XmlElement& pict);

// `a:srgbClr` with `val` RRGGBB and, always, an `a:alpha` child with
// round(clamp(100 - transparency, 0, 100) * 1000); a non-finite
// transparency gives alpha 0.
void write_srgb_color_with_alpha(std::string& out, doc::Rgb c, float transparency);

}  // namespace tressel::docx
