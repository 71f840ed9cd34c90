/*
 * Turns HWP 3 character and paragraph records into model shapes and adds tab definitions,
 * paragraph shapes and border fills to the document's lists without needless duplicates. Each
 * shareable entry is reduced to a byte-string key, and DocLists maps that key to the 16-bit id of
 * an entry already in the list. The ids stay valid only while the lists grow at the end, so
 * nothing may be removed or reordered while a DocLists is in use. Paragraph conversion goes
 * through DocLists because a paragraph with its own tab stops needs a definition id, and a full
 * list makes the conversion fail.
 */
#include "parser/hwp3/shapes.h"

#include <fmt/format.h>

namespace drel::hwp3 {

namespace {

template <typename T>
void put(std::string& key, T v) {
    // Copies the value's raw bytes in host order, so a key is only good for comparison in memory.
    // Fields are added one by one so that struct padding, whose content is unspecified, never
    // reaches a key.
    key.append(reinterpret_cast<const char*>(&v), sizeof(v));
}

std::string tab_key(const std::vector<model::TabItem>& items) {
    std::string key;
    key.reserve(items.size() * 6);
    for (const auto& t : items) {
        put(key, t.position);
        put(key, t.tab_type);
        put(key, t.leader);
    }
    return key;
}

// The tab key holds only the items, so a definition with automatic tabs must stay out of the index
// or it would match one without them.
bool is_plain(const model::TabDef& d) { return !d.auto_left && !d.auto_right; }

// The fields the HWP 3 conversion sets; the others keep their defaults.
std::string para_key(const model::ParaShape& s) {
    // Two shapes that differ only in a field missing here would be merged into the first one, so a
    // field the conversion starts to set must be added to the key.
    std::string key;
    put(key, s.margin_left);
    put(key, s.margin_right);
    put(key, s.indent);
    put(key, s.spacing_before);
    put(key, s.spacing_after);
    put(key, s.line_spacing);
    put(key, s.line_spacing_type);
    put(key, s.alignment);
    put(key, s.tab_def_id);
    put(key, s.border_fill_id);
    put(key, s.attr1);
    put(key, s.attr2);
    return key;
}

void put_line(std::string& key, const model::BorderLine& l) {
    put(key, l.line_type);
    put(key, l.width);
    put(key, l.color);
}

// Empty for a fill the key does not describe (gradient or image): such a
// fill is never shared.
std::string fill_key(const model::BorderFill& f) {
    if (f.fill.gradient || f.fill.image) return {};
    // The writes below always add bytes, so an empty key can only come from the refusal above.
    std::string key;
    for (const auto& b : f.borders) put_line(key, b);
    put_line(key, f.diagonal);
    put(key, f.attr);
    put(key, f.center_line);
    put(key, f.fill.fill_type);
    put(key, f.fill.alpha);
    put(key, static_cast<uint8_t>(f.fill.solid.has_value()));
    if (f.fill.solid) {
        put(key, f.fill.solid->background_color);
        put(key, f.fill.solid->pattern_color);
        put(key, f.fill.solid->pattern_type);
    }
    return key;
}

// Out of line: inlined into the callers' returns, it trips GCC 12's false
// maybe-uninitialized warning on the error's strings.
[[gnu::noinline]] std::unexpected<Hwp3Error> too_many(std::string_view what) {
    return std::unexpected(Hwp3Error{Hwp3Error::ParseError{fmt::format("More than 65535 distinct {}", what)}});
}

}  // namespace

uint32_t palette_color(uint8_t index) {
    const uint8_t i = index > 7 ? 7 : index;
    const uint32_t blue = (i & 1) ? 0xFF : 0;
    // Index 2 alone gets half-strength green. Index 6 has bit 1 set and is at least 4, so green
    // and red are both 0xFF and the result is 0x0000FFFF.
    const uint32_t green = i == 2 ? 0x80 : ((i & 2) ? 0xFF : 0);
    const uint32_t red = i >= 4 ? 0xFF : 0;
    return red | green << 8 | blue << 16;
}

uint32_t shade_color(uint8_t ratio, uint8_t index) {
    if (ratio == 0) return 0xFFFFFFFF;
    const uint32_t q = ratio > 100 ? 0 : 100u - ratio;
    // Multiplying by 5243 and shifting by 19 divides by 100 in integers. Ratio 30 gives q = 70 and
    // 70 * 255 = 17850, so v = 178; with index 4 the result is 0x00B2B2FF. The largest product,
    // for q = 100, still fits 32 bits.
    const uint32_t v = (q * 255 * 5243) >> 19;
    const uint8_t i = index > 7 ? 7 : index;
    const uint32_t blue = (i & 1) ? 0xFF : v;
    // Unlike palette_color, index 2 shades towards full green, 0xFF and not 0x80.
    const uint32_t green = (i & 2) ? 0xFF : v;
    const uint32_t red = index >= 4 ? 0xFF : v;
    return red | green << 8 | blue << 16;
}

model::BorderFill plain_border_fill() {
    model::BorderFill f;
    for (auto& b : f.borders) b = model::BorderLine{1, 0, 0};
    return f;
}

model::CharShape convert_hwp3_char_shape(const CharShape3& s) {
    model::CharShape c;
    // Widened before the multiplication; a stored size of 250 becomes 1000.
    c.base_size = int32_t{s.size} * 4;
    c.attr = s.attr;
    c.text_color = palette_color(s.text_color);
    // The record has no underline colour of its own, so the underline follows the text.
    c.underline_color = c.text_color;
    c.shade_color = shade_color(s.shade_ratio, s.shade_color);
    for (size_t i = 0; i < 7; ++i) {
        c.font_ids[i] = s.font_ids[i];
        c.ratios[i] = s.ratios[i];
        c.spacings[i] = s.spacings[i];
        // Relative sizes and offsets have no counterpart in the record and get neutral values.
        c.rel_sizes[i] = 100;
        c.offsets[i] = 0;
    }
    c.italic = s.attr & 0x01;
    c.bold = s.attr & 0x02;
    c.underline_type = (s.attr & 0x04) ? 1 : 0;
    c.outline_type = (s.attr & 0x08) ? 1 : 0;
    c.shadow_type = (s.attr & 0x10) ? 1 : 0;
    return c;
}

DocLists::DocLists(model::DocInfo& doc_info) : info(doc_info) {
    // Only tab definitions are indexed from the existing list; paragraph shapes and border fills
    // already there are never matched. The loop stops at index 65,535, the last one an id can
    // hold.
    for (size_t i = 0; i < info.tab_defs.size() && i <= 0xFFFF; ++i)
        if (is_plain(info.tab_defs[i]))
            tab_index_.try_emplace(tab_key(info.tab_defs[i].tabs), static_cast<uint16_t>(i));
}

Result<uint16_t> DocLists::tab_def(std::vector<model::TabItem> items) {
    auto key = tab_key(items);
    // The lookup comes before the size check, so a full list still serves items it already has.
    if (auto it = tab_index_.find(key); it != tab_index_.end()) return it->second;
    if (info.tab_defs.size() > 0xFFFF) return too_many("tab definitions");
    // Ids here are 0-based, so the id is the size before the append; 65,535 entries still leave
    // room for id 65,535.
    const auto id = static_cast<uint16_t>(info.tab_defs.size());
    model::TabDef d;
    d.tabs = std::move(items);
    info.tab_defs.push_back(std::move(d));
    tab_index_.emplace(std::move(key), id);
    return id;
}

Result<uint16_t> DocLists::shared_para_shape(const model::ParaShape& shape) {
    auto key = para_key(shape);
    if (auto it = para_index_.find(key); it != para_index_.end()) return it->second;
    if (info.para_shapes.size() > 0xFFFF) return too_many("paragraph shapes");
    const auto id = static_cast<uint16_t>(info.para_shapes.size());
    info.para_shapes.push_back(shape);
    para_index_.emplace(std::move(key), id);
    return id;
}

Result<uint16_t> DocLists::shared_border_fill(const model::BorderFill& fill) {
    auto key = fill_key(fill);
    if (!key.empty())
        if (auto it = fill_index_.find(key); it != fill_index_.end()) return it->second;
    // Ids are 1-based, so the list is full at 65,535 entries; one more would wrap the id to 0.
    if (info.border_fills.size() >= 0xFFFF) return too_many("border fills");
    info.border_fills.push_back(fill);
    const auto id = static_cast<uint16_t>(info.border_fills.size());
    if (!key.empty()) fill_index_.emplace(std::move(key), id);
    return id;
}

Result<uint16_t> DocLists::appended_border_fill(model::BorderFill fill) {
    // The new entry is not put in the index, so shared_border_fill never hands out its id.
    if (info.border_fills.size() >= 0xFFFF) return too_many("border fills");
    info.border_fills.push_back(std::move(fill));
    return static_cast<uint16_t>(info.border_fills.size());
}

Result<model::ParaShape> convert_hwp3_para_shape(const ParaShape3& s, DocLists& lists) {
    model::ParaShape p;
    p.margin_left = int32_t{s.margin_left} * 4;
    p.margin_right = int32_t{s.margin_right} * 4;
    p.indent = int32_t{s.indent} * 4;
    p.spacing_before = int32_t{s.spacing_before} * 4;
    p.spacing_after = int32_t{s.spacing_after} * 4;
    // The top bit selects fixed spacing and the low 15 bits hold the amount: 0x8064 gives 100 * 8
    // = 800, while 160 stays 160 percent.
    if (s.line_spacing & 0x8000) {
        p.line_spacing = int32_t{s.line_spacing & 0x7FFF} * 8;
        p.line_spacing_type = model::LineSpacingType::Fixed;
    } else {
        p.line_spacing = s.line_spacing;
        p.line_spacing_type = model::LineSpacingType::Percent;
    }
    p.alignment = s.alignment < 6 ? model::Alignment(s.alignment) : model::Alignment::Justify;
    std::vector<model::TabItem> items;
    for (size_t k = 0; k < s.tabs.size(); ++k) {
        const auto& t = s.tabs[k];
        // An unused slot or one at its regular place, 1000 for the first and 3000 for the third,
        // is no stop of the paragraph's own. A plain third stop at 2500 is kept, at position
        // 20000.
        const bool default_stop = t.type == 0 && t.leader == 0 && (t.position == 0 || t.position == (k + 1) * 1000);
        if (default_stop) continue;
        items.push_back(model::TabItem{int32_t{t.position} * 8, t.type, static_cast<uint8_t>(t.leader == 1 ? 3 : t.leader)});
    }
    // With default stops only, tab_def_id keeps the model's default and no definition is added.
    if (!items.empty()) {
        auto id = lists.tab_def(std::move(items));
        if (!id) return std::unexpected(id.error());
        p.tab_def_id = *id;
    }
    return p;
}

}  // namespace drel::hwp3
