#pragma once
// Head text of numbered and bulleted paragraphs.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// The character shown for a bullet or symbol code: symbol-font private-use
// codes map to their Unicode counterparts; other codes are returned as they are.
char32_t map_bullet_symbol(char32_t code);

// Advances the counters for a numbered paragraph and returns a copy of the
// composed paragraph with its head text, or nothing (no head, or no composed form).
std::optional<text::ComposedParagraph> build_paragraph_head_text(NumberingState& numbering,
                                                                 const text::ComposedParagraph* composed,
                                                                 const model::HwpParagraph& paragraph,
                                                                 const text::ResolvedStyleSet& styles,
                                                                 uint16_t outline_numbering_id);

// Composes each paragraph of a list in order with its head text (outline
// numbering id 0): the paragraphs of a text box.
std::vector<text::ComposedParagraph> compose_paragraphs_with_heads(NumberingState& numbering,
                                                                   std::span<const model::HwpParagraph> paragraphs,
                                                                   const text::ResolvedStyleSet& styles);

}  // namespace drel::layout
