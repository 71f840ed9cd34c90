#include "renderer/layout/paragraph_layout/head_text.h"

#include <algorithm>

#include "base/utf.h"
#include "renderer/number_formats.h"

namespace drel::layout {

namespace {
uint8_t shape_code(uint8_t number_format) {
    switch (number_format) {
        case 0: return 0;
        case 1: return 1;
        case 2: return 2;
        case 3: return 3;
        case 4: return 4;
        case 5: return 5;
        case 8: return 6;
        case 12: return 7;
        case 13: return 8;
        default: return 0;
    }
}
}  // namespace

std::string expand_numbering_format(const std::string& format, const NumberingCounters& counters,
                                    const model::Numbering& numbering, const std::array<uint32_t, 7>& start_numbers) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '^' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        char d = format[i + 1];
        if (d < '0' || d > '9') {
            out += c;  // the next character is handled on its own
            continue;
        }
        ++i;
        int level = d - '0';
        if (level < 1 || level > 7) continue;
        uint32_t counter = counters[level - 1];
        uint32_t start = start_numbers[level - 1];
        uint64_t value = counter == 0 ? start : uint64_t{start} + counter - 1;
        if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
        auto kind = static_cast<text::NumberFormatKind>(shape_code(numbering.heads[level - 1].number_format));
        out += text::format_number(static_cast<uint16_t>(value & 0xFFFF), kind);
    }
    return out;
}

uint16_t numbering_id_for(const text::ResolvedParaStyle& ps, uint16_t outline_numbering_id) {
    if (ps.head_type != kHeadOutline && ps.head_type != kHeadNumber) return 0;
    if (ps.num_id != 0) return ps.num_id;
    return ps.head_type == kHeadOutline ? outline_numbering_id : 0;
}

// The document model does not carry a paragraph's own restart request yet;
// every paragraph continues its counters.
uint32_t paragraph_numbering_restart(const model::HwpParagraph&) { return 2; }
uint32_t paragraph_numbering_start(const model::HwpParagraph&) { return 0; }

std::optional<text::ComposedParagraph> build_paragraph_head_text(NumberingState& numbering,
                                                                 const text::ComposedParagraph* composed,
                                                                 const model::HwpParagraph& paragraph,
                                                                 const text::ResolvedStyleSet& styles,
                                                                 uint16_t outline_numbering_id) {
    if (paragraph.para_shape_id >= styles.para_styles.size()) return std::nullopt;
    const auto& ps = styles.para_styles[paragraph.para_shape_id];
    std::string head;
    if (ps.head_type == kHeadNone) return std::nullopt;
    if (ps.head_type == kHeadBullet || ps.head_type > kHeadBullet) {
        if (ps.num_id == 0 || ps.num_id > styles.bullets.size()) return std::nullopt;
        char32_t ch = styles.bullets[ps.num_id - 1].bullet_char;
        if (ch == 0xFFFF) return std::nullopt;
        base::append_utf8(head, ch);
    } else {
        uint16_t id = numbering_id_for(ps, outline_numbering_id);
        if (id == 0 || id > styles.numberings.size()) return std::nullopt;
        auto counters = advance_numbering(numbering, id, ps.level, paragraph_numbering_restart(paragraph),
                                          paragraph_numbering_start(paragraph));
        const auto& n = styles.numberings[id - 1];
        const std::string& format = n.level_formats[std::min<size_t>(ps.level, 6)];
        if (format.empty()) return std::nullopt;
        head = expand_numbering_format(format, counters, n, n.level_start_numbers);
        if (head.empty()) return std::nullopt;
    }
    if (!composed) return std::nullopt;
    text::ComposedParagraph copy = *composed;
    copy.numbering_text = std::move(head);
    return copy;
}

}  // namespace drel::layout
