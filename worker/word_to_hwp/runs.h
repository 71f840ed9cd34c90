#pragma once
// Run properties as HWP char shapes: the direct properties of a run are
// checked (every property the char shape cannot carry is refused), resolved
// against the paragraph style and the document defaults, and built into a
// char shape that is shared with every equal one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "docx/styles/effective.h"
#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

struct ConvertedRun {
    uint32_t char_shape_id = 0;
    tressel::docx::EffectiveRunProps effective;
};

// The effective properties of a run under the paragraph style (none:
// "Normal"), the table style's run properties beneath it inside a table cell.
tressel::docx::EffectiveRunProps effective_run(const WordToHwpContext& ctx, const std::optional<std::string>& para_style,
                                               const doc::CharProps& props);

// The char shape id of a run under the paragraph style (none: "Normal").
// Inside a table cell the table style's run properties lie beneath the
// paragraph style's.
Result<uint32_t> convert_run_properties_to_hwp(WordToHwpContext& ctx, const std::optional<std::string>& para_style,
                                               const doc::CharProps& props, std::string_view source_id);
// The same, with the effective properties it resolved. A space takes the
// font's own width, as Word gives it, unless `half_em_space`: then it is
// HWP's half-em space (how a run of spaces the HWP to DOCX direction
// widened to HWP's width comes back).
Result<ConvertedRun> convert_run_to_hwp(WordToHwpContext& ctx, const std::optional<std::string>& para_style,
                                        const doc::CharProps& props, std::string_view source_id,
                                        bool half_em_space = false);

// The face id of a font in one of the seven language slots, bound to the
// font's embedded face for (name, bold, italic) when the document embeds
// one; made on first use from the font table's template of that name.
Result<uint16_t> font_face_id(WordToHwpContext& ctx, size_t slot, std::string_view name, bool bold, bool italic);

}  // namespace mirn::word_to_hwp
