#pragma once
// Markup a drawing keeps beside the model: an element as an embedded fragment
// with the package references it names, and the tests that decide whether
// markup says more than the model holds. Markup is kept only then:
// kept markup makes the object go back in its own form, and it also stops
// other conversions from taking the object for a plain one.

#include <span>

#include "docx/package.h"
#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// The element's markup with one reference for each relationship id that an
// `r:` attribute below it names and `rels` resolves (each id once).
doc::Embedded embedded_markup(const XmlElement& e, std::span<const Relationship> rels);

// A picture's `pic:spPr` that holds only what the picture's appearance
// models: its transform, a preset geometry of a model kind (a rounded
// rectangle's corner the only adjust value), no fill, an outline of one solid
// colour with its dash, join, cap and compound type, and a shadow, glow or
// soft edge.
bool picture_properties_modelled(const XmlElement& sp_pr);
// An `a:blip` whose only content is its image reference, an opacity and the
// local-resolution extension word processors add to every picture.
bool picture_blip_modelled(const XmlElement& blip);
// A `pic:cNvPr` with no more than its id, name, description, title and hidden
// flag (and the decorative mark in its extension list).
bool picture_nonvisual_modelled(const XmlElement& cnv_pr);
// A shape's properties whose geometry the model holds: a preset geometry is
// the kind's own preset with no adjust value but a rounded rectangle's
// corner, and there is no 3D scene or 3D shape (a custom geometry is the
// shape's free-form drawing).
bool shape_geometry_modelled(const XmlElement& sp_pr, doc::ShapeKind kind);

}  // namespace tressel::docx
