#include "docx/drawing/text_effects.h"

namespace tressel::docx {

bool read_w14_text_effects(const XmlElement&, std::span<const doc::Rgb>, doc::TextEffects&) { return false; }

}  // namespace tressel::docx
