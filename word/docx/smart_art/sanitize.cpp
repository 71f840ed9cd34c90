/*
 * Brings SmartArt items into the one form the rest of the code relies on: cleaned text, bounded
 * formatting, and levels that never jump down by more than one step. Items are handled in order,
 * because each level is limited by the corrected level before it. The parent lookup at the end
 * derives the tree from those levels alone.
 */
#include "docx/smart_art/sanitize.h"

#include <algorithm>

#include "base/utf.h"
#include "docx/smart_art/visible_chars.h"

namespace tressel::docx {

namespace {

using drel::base::decode_utf8;
using drel::base::is_unicode_white_space;

template <class T>
void clamp_max(std::optional<T>& v, T max) {
    if (v && *v > max) *v = max;
}

}  // namespace

// Leading blanks are dropped before counting starts, and trailing ones after the cut, so the
// result may be shorter than the limit. Line breaks survive at both ends: two spaces, LF, "A"
// becomes LF, "A".
std::string clean_smartart_text(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t next = pos;
        const char32_t c = decode_utf8(text, next);
        if (c == '\r' || c == '\n' || !(is_unicode_white_space(c) || is_control_char(c))) break;
        pos = next;
    }
    std::string out;
    for (size_t count = 0; pos < text.size() && count < kSmartArtMaxTextChars; ++count) {
        const size_t start = pos;
        const char32_t c = decode_utf8(text, pos);
        if (c == '\n') {
            out += '\n';
        } else if (c == '\r') {
            // CR LF is consumed as a pair, giving one LF and counting as one character.
            if (pos < text.size() && text[pos] == '\n') ++pos;
            out += '\n';
        } else if (is_control_char(c)) {
            out += ' ';
        } else if (c == 0xFFFD && pos - start == 1 && static_cast<unsigned char>(text[start]) >= 0x80) {
            drel::base::append_utf8(out, c);
        } else {
            out.append(text.substr(start, pos - start));
        }
    }
    // Trailing white space, stopping at the last LF.
    size_t end = out.size();
    while (end > 0) {
        size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(out[start]) & 0xC0) == 0x80) --start;
        size_t p = start;
        const char32_t c = decode_utf8(out, p);
        if (c == '\n' || !is_unicode_white_space(c)) break;
        end = start;
    }
    out.resize(end);
    return out;
}

// Numbers out of range move to the nearest bound, so a size of 50 becomes 100, while an unknown
// alignment or a font name left empty is unset. Unset fields stay unset.
void normalize_smartart_node_format(doc::SmartArtNodeFormat& f) {
    if (f.font) {
        f.font = keep_visible_chars(*f.font, kSmartArtMaxFontChars);
        if (f.font->empty()) f.font.reset();
    }
    if (f.size) f.size = std::clamp<uint32_t>(*f.size, 100, 40000);
    clamp_max<uint32_t>(f.line_width, 15800);
    clamp_max<uint32_t>(f.before, 100000);
    clamp_max<uint32_t>(f.after, 100000);
    if (f.spacing) f.spacing = std::clamp<int32_t>(*f.spacing, -10000, 10000);
    if (f.align) {
        const std::string& a = *f.align;
        if (a != "l" && a != "r" && a != "ctr" && a != "just" && a != "dist") f.align.reset();
    }
}

void sanitize_smartart_items(std::vector<doc::SmartArtItem>& items) {
    if (items.size() > kSmartArtMaxItems) items.resize(kSmartArtMaxItems);
    uint8_t previous = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        doc::SmartArtItem& item = items[i];
        item.text = clean_smartart_text(item.text);
        if (i == 0) {
            item.level = 0;
        } else {
            // Input levels 3, 5, 5, 1 become 0, 1, 2, 1, provided the maximum level allows 2.
            const uint8_t deeper = previous == 255 ? previous : static_cast<uint8_t>(previous + 1);
            item.level = std::min({deeper, item.level, kSmartArtMaxLevel});
        }
        previous = item.level;
        normalize_smartart_node_format(item.format);
    }
}

doc::SmartArtSpec sanitize_smartart_spec(doc::SmartArtSpec spec) {
    sanitize_smartart_items(spec.items);
    return spec;
}

std::vector<std::optional<size_t>> smartart_parent_indices(std::span<const doc::SmartArtItem> items) {
    std::vector<std::optional<size_t>> parents(items.size());
    std::vector<size_t> stack;
    for (size_t k = 0; k < items.size(); ++k) {
        const size_t level = items[k].level;
        // Keeps only the ancestors above this level, so the top of the stack is the parent. Levels
        // 0, 1, 1, 0, 1 give none, 0, 0, none, 3.
        if (stack.size() > level) stack.resize(level);
        if (level > 0 && !stack.empty()) parents[k] = stack.back();
        stack.push_back(k);
    }
    return parents;
}

}  // namespace tressel::docx
