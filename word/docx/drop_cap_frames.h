#pragma once
// DOCX keeps a drop cap in a paragraph of its own, the frame, which holds
// the dropped letters and nothing else. The reader marks a document that
// holds such frames under `tressel:dropcap.frames`; the writer then writes
// each drop-cap paragraph whole, as the frame it was read as, rather than
// splitting its first letter off (the form for a paragraph whose drop cap
// starts its own text).

#include <string_view>

namespace tressel::docx {

inline constexpr std::string_view kDropCapFramesKey = "tressel:dropcap.frames";

}  // namespace tressel::docx
