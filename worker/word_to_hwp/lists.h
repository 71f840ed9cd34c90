#pragma once
// Word list levels as HWP paragraph heads: a bullet level becomes one
// Bullet per (num id, level); the numbered levels of one num instance share
// one Numbering of seven levels. Every list feature HWP cannot show the
// same way is refused.

#include <cstdint>
#include <optional>
#include <string_view>

#include "word/doc/numbering.h"
#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

// The head of a paragraph at (num id, level): its type (Number or Bullet)
// and the 1-based numbering or bullet id.
Result<ListHead> convert_list_level_to_hwp(WordToHwpContext& ctx, uint32_t num_id, uint8_t level,
                                           std::string_view source_id);

// The HWP number shape of a word number format: the five shapes HWP and
// word share (digits, upper and lower Roman, upper and lower letters), and
// the word formats our HWP to DOCX conversion gives HWP's circled digits,
// Hangul syllables and letters, Korean and Chinese numerals and circled
// ideographs; none for any other format. Lists and page numbers use it.
std::optional<uint8_t> hwp_number_shape(doc::NumFmt format);

struct HeadMetrics {
    uint32_t attr = 0;
    int16_t text_offset = 0;
    int16_t width_adjust = 0;
};
// The paragraph-head values of one level: alignment, and the gap between
// the number and the text (a tab suffix: hanging indent less the level's
// font size; a space or no suffix: the instance width).
Result<HeadMetrics> list_level_head_metrics(WordToHwpContext& ctx, const doc::ListLevel& level,
                                            std::string_view source_id);

}  // namespace mirn::word_to_hwp
