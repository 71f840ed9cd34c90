#pragma once
// Head text of numbered and bulleted paragraphs.

#include <cstdint>
#include <optional>
#include <string>

#include "model/doc_info.h"
#include "model/paragraph.h"
#include "renderer/composer.h"
#include "renderer/layout/paragraph_layout/numbering.h"
#include "renderer/style_resolver.h"

namespace drel::layout {

enum : uint8_t { kHeadNone = 0, kHeadOutline = 1, kHeadNumber = 2, kHeadBullet = 3 };

// "^1".."^7" in a level format replaced by the level numbers.
std::string expand_numbering_format(const std::string& format, const NumberingCounters& counters,
                                    const model::Numbering& numbering, const std::array<uint32_t, 7>& start_numbers);

// The numbering id a numbered paragraph of this style counts in (0: none).
uint16_t numbering_id_for(const text::ResolvedParaStyle& ps, uint16_t outline_numbering_id);

// The restart flag and start value a paragraph carries for its numbering level.
uint32_t paragraph_numbering_restart(const model::HwpParagraph& p);
uint32_t paragraph_numbering_start(const model::HwpParagraph& p);

// Advances the counters for a numbered paragraph and returns a copy of the
// composed paragraph with its head text, or nothing (no head, or no composed form).
std::optional<text::ComposedParagraph> build_paragraph_head_text(NumberingState& numbering,
                                                                 const text::ComposedParagraph* composed,
                                                                 const model::HwpParagraph& paragraph,
                                                                 const text::ResolvedStyleSet& styles,
                                                                 uint16_t outline_numbering_id);

}  // namespace drel::layout
