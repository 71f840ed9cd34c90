#include "smart_export/objects.h"

namespace drel::smart_export {

// Pictures and composite objects are not built yet: a layout that holds one
// is refused rather than exported without it.

Result<model::Picture> build_picture_object(SmartExportContext&, const Json&, bool) {
    return fail("Unsupported picture");
}

void place_picture_inline(model::CommonObjAttr& c) {
    c.treat_as_char = true;
    c.flow_with_text = true;
    c.text_wrap = model::TextWrap::TopAndBottom;
    c.vertical_offset = 0;
    c.horizontal_offset = 0;
}

Result<model::ShapeObject> build_object_block(SmartExportContext& context, const Json&, double, uint32_t, uint32_t) {
    ++context.node_count;
    return fail("Unsupported object");
}

}  // namespace drel::smart_export
