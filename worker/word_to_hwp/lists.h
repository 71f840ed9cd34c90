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
// and the 1-based numbering or bullet id. `head_size`: the size (points) a
// level without run properties of its own is drawn at, the paragraph's
// text's (else the document's default size stands for it); the first
// paragraph of a list sets it for the list.
Result<ListHead> convert_list_level_to_hwp(WordToHwpContext& ctx, uint32_t num_id, uint8_t level,
                                           std::string_view source_id, std::optional<float> head_size = std::nullopt);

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
// the number and the text (a tab suffix: the hanging indent less the part
// of the level's font-size box that stands before the indent; a space or
// no suffix: the instance width, a bullet followed by half its size for
// the space).
Result<HeadMetrics> list_level_head_metrics(WordToHwpContext& ctx, const doc::ListLevel& level,
                                            std::string_view source_id, std::optional<float> head_size = std::nullopt);

// How far (pt) left of the first line's indent an HWP head box starts for
// the number to stand where a word processor sets it: a word processor
// centres a centred number on the indent and ends a right-aligned one
// there, HWP aligns it in a box that starts where the line does. Half the
// size the number is drawn at (`head_size` for a level without run
// properties of its own, as convert_list_level_to_hwp takes it), or all of
// it; 0 for a left-aligned number and for a box as wide as its number.
float list_level_box_lead(WordToHwpContext& ctx, const doc::ListLevel& level,
                          std::optional<float> head_size = std::nullopt);

}  // namespace mirn::word_to_hwp
