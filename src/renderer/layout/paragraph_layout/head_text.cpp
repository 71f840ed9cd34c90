/*
 * Builds the label in front of a numbered, outlined or bulleted paragraph and attaches it to a
 * copy of the composed paragraph. The style's head type picks the path: a bullet's character is
 * looked up and mapped to a Unicode symbol, while a numbered head first steps the shared
 * NumberingState and then fills the level's format string from the counters it gets back. That
 * state carries over from one paragraph to the next, so paragraphs have to be passed once each and
 * in reading order.
 */
#include "renderer/layout/paragraph_layout/head_text.h"

#include <algorithm>

#include "base/utf.h"
#include "renderer/number_formats.h"

namespace drel::layout {

namespace {
// The result is cast to text::NumberFormatKind, so it has to agree with that enum's values. Codes
// 8, 12 and 13 close up to 6, 7 and 8; an unlisted code falls back to 0, so the number is still
// printed.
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
        // A caret that ends the format has no digit to read and is kept as text.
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
        // Both characters are already consumed here, so "^0", "^8" and "^9" leave nothing in the
        // output.
        if (level < 1 || level > 7) continue;
        uint32_t counter = counters[level - 1];
        uint32_t start = start_numbers[level - 1];
        // Counters run from 1, hence the minus one: start 5 with counter 3 gives 7. A counter of 0
        // is a level not counted yet and shows its start number. The 64-bit sum cannot wrap before
        // the cap below.
        uint64_t value = counter == 0 ? start : uint64_t{start} + counter - 1;
        if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
        auto kind = static_cast<text::NumberFormatKind>(shape_code(numbering.heads[level - 1].number_format));
        out += text::format_number(static_cast<uint16_t>(value & 0xFFFF), kind);
    }
    return out;
}

char32_t map_bullet_symbol(char32_t code) {
    // The symbol-font range U+F020-U+F0FF, by its low byte.
    static constexpr std::pair<uint8_t, char32_t> kSymbolFont[] = {
        {0x22, 0x2702}, {0x36, 0x231B}, {0x45, 0x261C}, {0x46, 0x261E}, {0x47, 0x261D}, {0x48, 0x261F},
        {0x4A, 0x263A}, {0x4E, 0x2620}, {0x52, 0x263C}, {0x54, 0x2744}, {0x58, 0x2720}, {0x59, 0x2721},
        {0x6C, 0x25CF}, {0x6D, 0x25CF}, {0x6E, 0x25A0}, {0x6F, 0x25A1}, {0x70, 0x25A1}, {0x71, 0x25A1},
        {0x72, 0x25A1}, {0x73, 0x29EB}, {0x74, 0x29EB}, {0x75, 0x25C6}, {0x76, 0x2756}, {0x77, 0x2666},
        {0x9E, 0x00B7}, {0x9F, 0x2022}, {0xA0, 0x00B7}, {0xA1, 0x26AA}, {0xA2, 0x25CB}, {0xA3, 0x25CB},
        {0xA4, 0x25C9}, {0xA5, 0x25CE}, {0xA7, 0x25AA}, {0xA8, 0x25FB}, {0xAA, 0x2726}, {0xAB, 0x2605},
        {0xAC, 0x2736}, {0xAD, 0x2734}, {0xAE, 0x2739}, {0xE8, 0x2794}, {0xEF, 0x21E6}, {0xF0, 0x21E8},
        {0xF1, 0x21E7}, {0xF2, 0x21E9}, {0xFB, 0x2717}, {0xFC, 0x2714}, {0xFD, 0x2612}, {0xFE, 0x2611},
    };
    if (code >= 0xF020 && code <= 0xF0FF) {
        const uint8_t low = static_cast<uint8_t>(code & 0xFF);
        for (const auto& [k, v] : kSymbolFont)
            if (k == low) return v;
        // A symbol-font code without a table entry stays the private-use code it was.
        return code;
    }
    // Twenty consecutive codes become the circled numbers 1 to 20: 0xF02B3 is 2 past the first and
    // gives U+2462, a circled 3.
    if (code >= 0xF02B1 && code <= 0xF02C4) return 0x2460 + (code - 0xF02B1);
    switch (code) {
        case 0xF003B: return 0x2193;
        case 0xF00DA: return 0x25B8;
        case 0xF02EF: return 0x00B7;
        case 0xF0854: return 0x300A;
        case 0xF0855: return 0x300B;
        default: return code;
    }
}

uint16_t numbering_id_for(const text::ResolvedParaStyle& ps, uint16_t outline_numbering_id) {
    if (ps.head_type != kHeadOutline && ps.head_type != kHeadNumber) return 0;
    // The style's own id wins; the outline id passed in is a fallback for outline heads alone.
    if (ps.num_id != 0) return ps.num_id;
    return ps.head_type == kHeadOutline ? outline_numbering_id : 0;
}

uint32_t paragraph_numbering_restart(const model::HwpParagraph& p) { return p.numbering_restart; }
uint32_t paragraph_numbering_start(const model::HwpParagraph& p) { return p.numbering_start; }

std::optional<text::ComposedParagraph> build_paragraph_head_text(NumberingState& numbering,
                                                                 const text::ComposedParagraph* composed,
                                                                 const model::HwpParagraph& paragraph,
                                                                 const text::ResolvedStyleSet& styles,
                                                                 uint16_t outline_numbering_id) {
    if (paragraph.para_shape_id >= styles.para_styles.size()) return std::nullopt;
    const auto& ps = styles.para_styles[paragraph.para_shape_id];
    std::string head;
    uint16_t numbering_id = 0;
    if (ps.head_type == kHeadNone) return std::nullopt;
    // Head types above kHeadBullet take the bullet path too.
    if (ps.head_type == kHeadBullet || ps.head_type > kHeadBullet) {
        // Ids count from 1 with 0 for none, so the last valid id equals the list's size.
        if (ps.num_id == 0 || ps.num_id > styles.bullets.size()) return std::nullopt;
        const char32_t ch = styles.bullets[ps.num_id - 1].bullet_char;
        if (ch == 0xFFFF) return std::nullopt;
        base::append_utf8(head, map_bullet_symbol(ch));
    } else {
        uint16_t id = numbering_id_for(ps, outline_numbering_id);
        if (id == 0 || id > styles.numberings.size()) return std::nullopt;
        // Counting comes before the checks for an empty format, an empty head and a missing
        // composed form: a paragraph that returns nothing at those points still uses up its
        // number, and the ones after it depend on that.
        auto counters = advance_numbering(numbering, id, ps.level, paragraph_numbering_restart(paragraph),
                                          paragraph_numbering_start(paragraph));
        const auto& n = styles.numberings[id - 1];
        // Capped at 6 as in advance_numbering, so the format and the stepped counter belong to the
        // same level.
        const std::string& format = n.level_formats[std::min<size_t>(ps.level, 6)];
        if (format.empty()) return std::nullopt;
        head = expand_numbering_format(format, counters, n, n.level_start_numbers);
        if (head.empty()) return std::nullopt;
        numbering_id = id;
    }
    if (!composed) return std::nullopt;
    text::ComposedParagraph copy = *composed;
    copy.numbering_text = std::move(head);
    // Stays 0 for a bullet.
    copy.head_numbering_id = numbering_id;
    return copy;
}

}  // namespace drel::layout

namespace drel::layout {

std::vector<text::ComposedParagraph> compose_paragraphs_with_heads(NumberingState& numbering,
                                                                   std::span<const model::HwpParagraph> paragraphs,
                                                                   const text::ResolvedStyleSet& styles) {
    std::vector<text::ComposedParagraph> out;
    out.reserve(paragraphs.size());
    for (const auto& p : paragraphs) {
        text::ComposedParagraph cp = text::compose_paragraph(p);
        // A paragraph without a head goes in as composed, so the result keeps one entry per input
        // paragraph, in the same order. With outline id 0, an outline paragraph whose style names
        // no numbering gets no head and leaves the counters alone.
        if (auto with_head = build_paragraph_head_text(numbering, &cp, p, styles, 0)) out.push_back(std::move(*with_head));
        else out.push_back(std::move(cp));
    }
    return out;
}

}  // namespace drel::layout
