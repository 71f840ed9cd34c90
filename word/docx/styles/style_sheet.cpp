/*
 * Keeps the style list together with a hash index of first ids and the position of the last
 * default table style. Each change to the list updates both, either step by step or by a full
 * rebuild when an id changes. The chain walk and the indent query are built on the id lookup and
 * hand out or use pointers into the list, which a change to the list can invalidate.
 */
#include "docx/styles/style_sheet.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <utility>

namespace tressel::docx {

namespace {

uint32_t hash_id(std::string_view id) {
    const uint64_t h = std::hash<std::string_view>{}(id);
    // Folding the upper half in keeps its bits where a 64-bit hash is cut to 32. Equal hashes do
    // not prove equal ids, so lookups also compare the ids.
    return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace

std::optional<size_t> WordStyleSheet::find_index(std::string_view id) const {
    if (slots_.empty()) return std::nullopt;
    const uint32_t h = hash_id(id);
    const size_t mask = slots_.size() - 1;
    // The probe ends because the table is at most half full and so has an empty slot. Masking in
    // place of a remainder needs a size that is a power of two.
    for (size_t i = h & mask; slots_[i].position_plus_one != 0; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.hash == h && styles_[slot.position_plus_one - 1].id == id) return slot.position_plus_one - 1;
    }
    return std::nullopt;
}

const WordStyle* WordStyleSheet::find(std::string_view id) const {
    const auto i = find_index(id);
    return i ? &styles_[*i] : nullptr;
}

// Indexes the style at `position` unless its id is indexed already (the
// first style of an id wins).
void WordStyleSheet::grow_index(size_t slots) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slots, Slot{});
    const size_t mask = slots_.size() - 1;
    // Entries are placed by their stored hash without comparing ids, since the indexed ids are
    // already distinct.
    for (const Slot& slot : old) {
        if (slot.position_plus_one == 0) continue;
        size_t i = slot.hash & mask;
        while (slots_[i].position_plus_one != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void WordStyleSheet::reserve(size_t count) {
    styles_.reserve(count);
    // The table only grows, to at least twice the count: 100 styles ask for 200 slots and get 256.
    if (count * 2 > slots_.size()) grow_index(std::bit_ceil(std::max<size_t>(16, count * 2)));
}

void WordStyleSheet::index_insert(size_t position) {
    // Growing comes before probing because it changes the mask and moves entries. With 16 slots,
    // the insertion after eight indexed ids doubles the table to 32.
    if ((indexed_ + 1) * 2 > slots_.size()) grow_index(std::max<size_t>(16, slots_.size() * 2));
    const std::string& id = styles_[position].id;
    const uint32_t h = hash_id(id);
    const size_t mask = slots_.size() - 1;
    size_t i = h & mask;
    // A repeated id returns without taking a slot or being counted, so lookups keep finding the
    // earlier style.
    for (; slots_[i].position_plus_one != 0; i = (i + 1) & mask)
        if (slots_[i].hash == h && styles_[slots_[i].position_plus_one - 1].id == id) return;
    slots_[i] = Slot{static_cast<uint32_t>(position + 1), h};
    ++indexed_;
}

const WordStyle* WordStyleSheet::last_default_table_style() const {
    return last_default_table_ ? &styles_[*last_default_table_] : nullptr;
}

void WordStyleSheet::upsert(WordStyle style) {
    if (const auto found = find_index(style.id)) {
        const size_t i = *found;
        const bool was_default_table = is_default_table(styles_[i]);
        // The old style is overwritten next, so its id is copied first. Here the id stays the
        // same, and only the default table position may need updating.
        const std::string id = styles_[i].id;
        styles_[i] = std::move(style);
        after_change(i, id, was_default_table);
        return;
    }
    append(std::move(style));
}

void WordStyleSheet::append(WordStyle style) {
    const size_t i = styles_.size();
    // This reads the style before it is moved away. An appended style is the last one, so a
    // default table style always takes over the position.
    if (is_default_table(style)) last_default_table_ = i;
    styles_.push_back(std::move(style));
    index_insert(i);
}

void WordStyleSheet::assign(std::vector<WordStyle> styles) {
    styles_ = std::move(styles);
    rebuild();
}

void WordStyleSheet::after_change(size_t index, const std::string& old_id, bool was_default_table) {
    const WordStyle& s = styles_[index];
    // A changed id forces a rebuild: emptying one slot could cut the probe path of others, and a
    // later style with the old id may now be the first.
    if (s.id != old_id) {
        rebuild();
        return;
    }
    const bool now = is_default_table(s);
    if (now && (!last_default_table_ || *last_default_table_ < index)) {
        last_default_table_ = index;
    } else if (!now && was_default_table && last_default_table_ == index) {
        // The style held the last position, so no later one qualifies and the search only goes
        // backwards. With defaults at 2 and 5, clearing 5 leaves 2.
        last_default_table_.reset();
        for (size_t i = index; i-- > 0;)
            if (is_default_table(styles_[i])) {
                last_default_table_ = i;
                break;
            }
    }
}

void WordStyleSheet::rebuild() {
    slots_.clear();
    indexed_ = 0;
    last_default_table_.reset();
    // Ascending order lets the first style of an id win the index and the last default table style
    // win the position.
    for (size_t i = 0; i < styles_.size(); ++i) {
        index_insert(i);
        if (is_default_table(styles_[i])) last_default_table_ = i;
    }
}

bool operator==(const WordStyleSheet& a, const WordStyleSheet& b) {
    // The index and the default table position follow from the list, so they are left out of the
    // comparison.
    return a.fallback_font == b.fallback_font && a.default_run == b.default_run && a.default_para == b.default_para &&
           a.latent_styles_xml == b.latent_styles_xml && a.has_para_default == b.has_para_default &&
           a.implicit_defaults == b.implicit_defaults && a.styles_ == b.styles_;
}

WordStyleSheet empty_style_sheet() { return WordStyleSheet{}; }

void upsert_style(WordStyleSheet& sheet, WordStyle style) { sheet.upsert(std::move(style)); }

std::vector<const WordStyle*> style_chain(const WordStyleSheet& sheet, std::string_view id) {
    std::vector<const WordStyle*> chain;
    const WordStyle* current = sheet.find(id);
    if (current) chain.reserve(kMaxStyleChain);
    while (current) {
        // Every style here is the first of its id, so a repeated id is a
        // repeated pointer.
        if (std::find(chain.begin(), chain.end(), current) != chain.end()) break;
        chain.push_back(current);
        // The cap is tested after adding, so a chain holds 32 styles at most, and the ones dropped
        // are those nearest the root.
        if (!current->based_on || chain.size() >= kMaxStyleChain) break;
        current = sheet.find(*current->based_on);
    }
    // The walk goes from the style up to its ancestors, while callers lay properties from the root
    // down. If A and B are based on each other, asking for A gives B, A.
    std::reverse(chain.begin(), chain.end());
    return chain;
}

IndentOverrides style_indent_overrides(const WordStyleSheet& sheet, std::string_view id) {
    const auto chain = style_chain(sheet, id);
    size_t from = chain.size();
    while (from > 0 && !chain[from - 1]->para->numbering) --from;
    // `from` is one past the nearest numbered style, so zero means none was found. In a chain of
    // three where only the middle one is numbered it stops at 2, and the loop covers indexes 1 and
    // 2.
    if (from == 0) return {};
    IndentOverrides out;
    for (size_t i = from - 1; i < chain.size(); ++i) {
        const doc::ParaProps& p = chain[i]->para;
        // A character indent of zero does not count as an override. Flags only accumulate, so a
        // later style cannot clear one.
        out.left = out.left || p.indent_left || (p.indent_left_chars && *p.indent_left_chars != 0);
        out.first_line = out.first_line || p.indent_first || (p.indent_first_chars && *p.indent_first_chars != 0);
    }
    return out;
}

}  // namespace tressel::docx
