#pragma once
// One word paragraph as one HWP paragraph: its text walked character by
// character into HWP text positions, char-shape runs, hyperlink and
// bookmark fields, and a control for every inline object (pictures,
// drawings and form controls through their mappers; page numbers, notes
// and equations here). Whatever has no faithful HWP form is refused.

#include <cstdint>
#include <string_view>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

// Paragraphs nested this deep or deeper are refused with "RESOURCE_LIMIT".
inline constexpr uint32_t kParagraphDepthLimit = 25;

Result<model::HwpParagraph> convert_paragraph_content_to_hwp(WordToHwpContext& ctx, const doc::Paragraph& paragraph,
                                                             std::string_view source_id, uint32_t depth);

}  // namespace mirn::word_to_hwp
