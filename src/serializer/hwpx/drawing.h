#pragma once
// Drawing objects: lines, rectangles, ellipses, arcs, polygons, curves,
// groups, pictures, charts and OLE objects.

#include <string>

#include "model/paragraph.h"

namespace drel::serializer::hwpx {

struct HwpxWriteContext;

// Appends one drawing object; an object that cannot be written is left out,
// reported on standard error and in the loss report.
void write_drawing_object_xml(std::string& out, const model::ShapeObject& shape, HwpxWriteContext& ctx);

}  // namespace drel::serializer::hwpx
