#pragma once
// The four definition and data parts of a SmartArt diagram written from its
// description: data model, layout definition, quick style and colours,
// with the definition ids that tie them together. The ids are the built-in
// ones, or ids derived from the parts' own text so that a diagram whose
// definitions are not the standard ones never claims a standard id.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "docx/smart_art/layout.h"
#include "word/doc/model.h"

namespace tressel::docx {

// The four part texts, each a whole XML part.
struct SmartArtParts {
    std::string data;               // dgm:dataModel
    std::string layout_definition;  // dgm:layoutDef
    std::string quick_style;        // dgm:styleDef
    std::string colors_definition;  // dgm:colorsDef
};

// "https://<maker host>/smartart/definitions/": the base of the content-derived ids.
std::string smartart_definitions_base();

// The base, the kind ("layout", "style" or "colors"), "/", the name, "/" and
// the lower-case hexadecimal SHA-256 of the part text.
std::string smartart_definition_uri(std::string_view kind, std::string_view name, std::string_view part_text);

// The parts of the diagram laid out in the frame, with content-derived ids.
SmartArtParts build_smartart_parts(const doc::SmartArtSpec& spec, float width, float height,
                                   std::string_view drawing_rel_id);
// The same for a diagram read back: built-in ids when `layout_id` is the
// layout's built-in id byte for byte, else content-derived ones. The given
// id itself is never written.
SmartArtParts build_smartart_parts_for_layout(const doc::SmartArtSpec& spec, float width, float height,
                                              std::string_view drawing_rel_id, std::string_view layout_id);
SmartArtParts write_smartart_parts(const doc::SmartArtSpec& spec, float width, float height,
                                   std::string_view drawing_rel_id, bool content_derived_ids,
                                   std::span<const SmartArtShape> shapes);

// <list meth="repeat"> with the colour as a scheme colour (and its alpha),
// nothing for no colour, then </list>.
void write_smartart_color_list(std::string& out, std::string_view list, const SmartArtColorRef& color,
                               std::optional<uint32_t> alpha);

}  // namespace tressel::docx
