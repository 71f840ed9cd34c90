#pragma once
// The drawing part of a SmartArt diagram (`dsp:drawing`): the laid-out
// shapes written as plain DrawingML shapes with their texts, so that a
// reader without the layout engine can show the diagram.

#include <cstdint>
#include <span>
#include <string>

#include "docx/drawing/diagram_text.h"
#include "docx/smart_art/layout.h"
#include "word/doc/model.h"

namespace tressel::docx {

// p points in EMU: round(p x 12700) in single precision, 0 when not finite,
// limited to +-1,000,000,000 (extents: p raised to 0 first).
int64_t smartart_emu(float points);
int64_t smartart_emu_extent(float points);

// The writers' form of a shape colour: kinds 0 and 3 are accents (3 keeps
// its tint only where an alpha is written too), 1 a tinted accent, 2 no
// colour, any other the light colour.
SchemeFill smartart_scheme_fill(const SmartArtColorRef& color, bool with_alpha);

// The drawing part of the shapes; each shape's item (when it names one)
// gives the format over the shape's own colours and sizes.
std::string write_smartart_drawing_part(std::span<const doc::SmartArtItem> items,
                                        std::span<const SmartArtShape> shapes);
// The drawing part of the diagram laid out in a width x height frame.
std::string build_smartart_drawing(const doc::SmartArtSpec& spec, float width, float height);

}  // namespace tressel::docx
