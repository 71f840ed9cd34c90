#pragma once
// Pictures as hp:pic with placement, geometry, image reference, crop,
// margins, effects and caption.

#include <expected>
#include <optional>

#include "model/paragraph.h"
#include "serializer/hwpx/xml.h"
#include "serializer/error.h"

namespace drel::serializer::hwpx {

struct HwpxWriteContext;

// Appends one hp:pic. Fails when the picture names a BinData item the
// package does not hold (the caller drops what was written).
XmlResult write_picture_xml(XmlWriter& w, const model::Picture& pic,
                                                      HwpxWriteContext& ctx);

// hp:effects: empty, or holding the picture's shadow written from its
// record (hp:shadow with hp:skew, hp:scale and hp:effectsColor).
void write_picture_effects(XmlWriter& w, const std::optional<model::PictureShadowEffect>& shadow);

}  // namespace drel::serializer::hwpx
