#pragma once
// The text box of a drawing object: hp:drawText holding an hp:subList with
// the box's paragraphs and, when set, the inner margins hp:textMargin.

#include "model/model.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {

struct HwpxWriteContext;

// The whole hp:drawText element. Paragraph ids continue the context's
// counter; para shape and style ids are checked against the header's sets
// and recorded as referenced; the sub-list depth is raised while the
// paragraphs are written.
XmlResult write_draw_text(XmlWriter& w, const model::DrawText& text_box, HwpxWriteContext& ctx);

// The paragraph shape id written for `id` (0 when the header defines ids
// and not this one); records the written id unless the header defines none.
uint16_t checked_para_shape_id(HwpxWriteContext& ctx, uint16_t id);
// The same for style ids.
uint16_t checked_style_id(HwpxWriteContext& ctx, uint16_t id);

}  // namespace drel::serializer::hwpx
