/*
 * Gives equal character shapes, paragraph shapes and tab definitions one shared id in the
 * document's tables, and looks up font faces. The lists in doc_info hold the records; the index
 * kept in the context only speeds up the search and is brought up to date at the start of each
 * lookup, so records appended elsewhere are found too. This needs the lists to grow only at the
 * end: a record changed, moved or removed after indexing would be missed or found under a wrong
 * id. Border fills are appended without a search.
 */
#include "worker/word_to_hwp/records.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace mirn::word_to_hwp {

namespace {

// Mixes values in order, so the same values in another order generally hash differently. The
// result depends on std::hash for text and is meant for use in memory only.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    template <class T>
    void add(const T& v) {
        h ^= static_cast<uint64_t>(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    void add_text(std::string_view s) { add(std::hash<std::string_view>{}(s)); }
};

// Covers only part of what same_char_shape compares, for instance not the shadow fields. That is
// enough, as a collision is settled by the full comparison. A field hashed here must also be
// compared there, or equal shapes could land under different hashes.
uint64_t hash_of(const model::CharShape& c) {
    Hasher x;
    for (size_t i = 0; i < 7; ++i) {
        x.add(c.font_ids[i]);
        x.add(c.ratios[i]);
        x.add(static_cast<uint8_t>(c.spacings[i]));
        x.add(c.rel_sizes[i]);
        x.add(static_cast<uint8_t>(c.offsets[i]));
    }
    x.add(static_cast<uint32_t>(c.base_size));
    x.add(c.attr);
    x.add(c.text_color);
    x.add(c.shade_color);
    x.add(c.underline_color);
    // One bit per flag: bold and italic together give 3.
    x.add((c.bold ? 1 : 0) | (c.italic ? 2 : 0) | (c.superscript ? 4 : 0) | (c.subscript ? 8 : 0) |
          (c.strikeout ? 16 : 0) | (c.emboss ? 32 : 0) | (c.engrave ? 64 : 0) | (c.use_kerning ? 128 : 0));
    // Packs two small values into one: type 1 with shape 2 gives 258.
    x.add(c.underline_type * 256 + c.underline_shape);
    x.add(c.outline_type * 256 + c.strikeout_shape);
    return x.h;
}

// Follows the same rule as the character shape hash: fields left out, such as attr3 and
// border_spacing, only cost an extra comparison.
uint64_t hash_of(const model::ParaShape& p) {
    Hasher x;
    for (const int32_t v : {p.margin_left, p.margin_right, p.indent, p.spacing_before, p.spacing_after,
                            p.line_spacing})
        x.add(static_cast<uint32_t>(v));
    x.add(p.attr1);
    x.add(p.attr2);
    x.add(p.tab_def_id);
    x.add(p.num_id);
    x.add(p.border_fill_id);
    x.add(static_cast<uint8_t>(p.alignment) * 256 + static_cast<uint8_t>(p.head_type));
    x.add(p.level);
    if (p.break_latin_word_text) x.add_text(*p.break_latin_word_text);
    return x.h;
}

uint64_t hash_of(const std::vector<model::TabItem>& tabs) {
    Hasher x;
    x.add(tabs.size());
    for (const auto& t : tabs) {
        x.add(static_cast<uint32_t>(t.position));
        x.add(t.tab_type * 256 + t.leader);
    }
    return x.h;
}

// Only definitions without automatic tabs can stand for a bare list of tab items.
bool plain_tab_def(const model::TabDef& def) { return !def.auto_left && !def.auto_right; }

bool same_tabs(const std::vector<model::TabItem>& a, const std::vector<model::TabItem>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].position != b[i].position || a[i].tab_type != b[i].tab_type || a[i].leader != b[i].leader)
            return false;
    return true;
}

// Hash -> ids of the records with that hash, ascending; `indexed` records of
// the list are in it.
struct ListIndex {
    std::unordered_multimap<uint64_t, size_t> ids;
    size_t indexed = 0;
};

struct FaceKey {
    std::string name;
    uint32_t binding;  // 0x10000: bound to no embedded font
    bool operator==(const FaceKey&) const = default;
};
struct FaceKeyHash {
    size_t operator()(const FaceKey& k) const { return std::hash<std::string>{}(k.name) ^ (k.binding * 0x9e3779b9u); }
};

// The bin id counts only when the face is marked embedded. An embedded face without an id gets
// 0x10001, which no lookup can ask for, since a requested binding is either a 16-bit id or
// 0x10000.
uint32_t face_binding(const model::FontFace& face) {
    if (face.is_embedded && face.embedded_bin_id) return *face.embedded_bin_id;
    return face.is_embedded ? 0x10001u : 0x10000u;
}

}  // namespace

struct RecordIndex {
    ListIndex char_shapes, para_shapes, tab_defs;
    std::array<std::unordered_map<FaceKey, size_t, FaceKeyHash>, 7> faces;
    // The braces matter: they start the counters at zero, and without them the first catch-up
    // would begin at an arbitrary position.
    std::array<size_t, 7> faces_indexed{};
};

// Defined here because deleting needs the complete RecordIndex type.
void RecordIndexDeleter::operator()(RecordIndex* index) const { delete index; }

namespace {

// The index is created on first use, so code in this file must come through here rather than read
// the pointer.
RecordIndex& index_of(WordToHwpContext& ctx) {
    if (!ctx.record_index) ctx.record_index.reset(new RecordIndex());
    return *ctx.record_index;
}

template <class Record, class Key, class Hash, class Same>
std::optional<size_t> find_first(ListIndex& index, const std::vector<Record>& list, const Key& key, Hash hash,
                                 Same same) {
    // Catches up with records appended since the last search, including those the intern functions
    // push without indexing.
    for (; index.indexed < list.size(); ++index.indexed)
        index.ids.emplace(hash(list[index.indexed]), index.indexed);
    std::optional<size_t> first;
    const auto [begin, end] = index.ids.equal_range(hash(key));
    // Records under one hash come in no order to rely on, so the lowest id is picked: of equal
    // records 4 and 9, 4 is returned. Testing the id first saves full comparisons.
    for (auto it = begin; it != end; ++it)
        if ((!first || it->second < *first) && same(list[it->second], key)) first = it->second;
    return first;
}

}  // namespace

// A field added to CharShape must be added here as well, or shapes that differ only in it would be
// merged into one id.
bool same_char_shape(const model::CharShape& a, const model::CharShape& b) {
    return a.font_ids == b.font_ids && a.ratios == b.ratios && a.spacings == b.spacings &&
           a.rel_sizes == b.rel_sizes && a.offsets == b.offsets && a.base_size == b.base_size && a.attr == b.attr &&
           a.shadow_offset_x == b.shadow_offset_x && a.shadow_offset_y == b.shadow_offset_y &&
           a.text_color == b.text_color && a.underline_color == b.underline_color && a.shade_color == b.shade_color &&
           a.shadow_color == b.shadow_color && a.border_fill_id == b.border_fill_id &&
           a.strikeout_color == b.strikeout_color && a.italic == b.italic && a.bold == b.bold &&
           a.underline_type == b.underline_type && a.underline_shape == b.underline_shape &&
           a.outline_type == b.outline_type && a.shadow_type == b.shadow_type && a.emboss == b.emboss &&
           a.engrave == b.engrave && a.superscript == b.superscript && a.subscript == b.subscript &&
           a.strikeout == b.strikeout && a.sym_mark == b.sym_mark && a.use_font_space == b.use_font_space &&
           a.strikeout_shape == b.strikeout_shape && a.use_kerning == b.use_kerning;
}

// Decides alone whether two paragraph shapes share an id, so a new ParaShape field belongs here
// too.
bool same_para_shape(const model::ParaShape& a, const model::ParaShape& b) {
    return a.break_latin_word_text == b.break_latin_word_text && a.border_spacing == b.border_spacing &&
           a.attr1 == b.attr1 && a.margin_left == b.margin_left && a.margin_right == b.margin_right &&
           a.indent == b.indent && a.spacing_before == b.spacing_before && a.spacing_after == b.spacing_after &&
           a.line_spacing == b.line_spacing && a.attr2 == b.attr2 && a.attr3 == b.attr3 &&
           a.line_spacing2 == b.line_spacing2 && a.tab_def_id == b.tab_def_id && a.num_id == b.num_id &&
           a.border_fill_id == b.border_fill_id && a.line_spacing_type == b.line_spacing_type &&
           a.head_type == b.head_type && a.alignment == b.alignment && a.level == b.level;
}

Result<uint32_t> intern_char_shape(WordToHwpContext& ctx, const model::CharShape& shape) {
    auto& list = ctx.document.doc_info.char_shapes;
    // hash_of is overloaded and cannot be passed by name, hence the lambda.
    const auto hash = [](const model::CharShape& c) { return hash_of(c); };
    // Searched before the limit is tested, so a full table still serves shapes it already holds.
    if (auto found = find_first(index_of(ctx).char_shapes, list, shape, hash, same_char_shape))
        return static_cast<uint32_t>(*found);
    if (list.size() >= (uint64_t{1} << 32)) return fail("RESOURCE_LIMIT");
    list.push_back(shape);
    return static_cast<uint32_t>(list.size() - 1);
}

Result<uint16_t> intern_para_shape(WordToHwpContext& ctx, const model::ParaShape& shape) {
    auto& list = ctx.document.doc_info.para_shapes;
    const auto hash = [](const model::ParaShape& p) { return hash_of(p); };
    if (auto found = find_first(index_of(ctx).para_shapes, list, shape, hash, same_para_shape))
        return static_cast<uint16_t>(*found);
    // Ids are zero-based and 16 bits wide: 65536 records use 0 to 65535.
    if (list.size() >= 65536) return fail("RESOURCE_LIMIT");
    list.push_back(shape);
    return static_cast<uint16_t>(list.size() - 1);
}

Result<uint16_t> intern_tab_def(WordToHwpContext& ctx, const std::vector<model::TabItem>& tabs) {
    auto& list = ctx.document.doc_info.tab_defs;
    // Called with both the stored definitions and the bare item list that serves as the key, so
    // the two must hash alike for equal tabs.
    const auto hash = [](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, model::TabDef>)
            return plain_tab_def(v) ? hash_of(v.tabs) : ~hash_of(v.tabs);
        else
            return hash_of(v);
    };
    const auto same = [](const model::TabDef& def, const std::vector<model::TabItem>& items) {
        return plain_tab_def(def) && same_tabs(def.tabs, items);
    };
    if (auto found = find_first(index_of(ctx).tab_defs, list, tabs, hash, same))
        return static_cast<uint16_t>(*found);
    if (list.size() >= 65536) return fail("RESOURCE_LIMIT");
    model::TabDef def;
    def.tabs = tabs;
    list.push_back(std::move(def));
    return static_cast<uint16_t>(list.size() - 1);
}

// Unlike the other ids here this one is one-based: the first fill gets 1. The limit of 65535 keeps
// the last id within 16 bits. Equal fills are stored again under new ids.
Result<uint16_t> append_border_fill(WordToHwpContext& ctx, const model::BorderFill& fill) {
    auto& list = ctx.document.doc_info.border_fills;
    if (list.size() >= 65535) return fail("RESOURCE_LIMIT");
    list.push_back(fill);
    return static_cast<uint16_t>(list.size());
}

// The slot must be 0 to 6. Without a binding, only a face that is not embedded matches.
std::optional<size_t> find_font_face(WordToHwpContext& ctx, size_t slot, std::string_view name,
                                     std::optional<uint16_t> binding) {
    auto& faces = ctx.document.doc_info.font_faces[slot];
    RecordIndex& index = index_of(ctx);
    auto& map = index.faces[slot];
    // `i` is a reference, so the loop advances the stored counter itself. try_emplace keeps the
    // earlier entry, which makes the lowest position win among faces with equal name and binding.
    for (size_t& i = index.faces_indexed[slot]; i < faces.size(); ++i)
        map.try_emplace(FaceKey{faces[i].name, face_binding(faces[i])}, i);
    const auto it = map.find(FaceKey{std::string(name), binding ? uint32_t{*binding} : 0x10000u});
    if (it == map.end()) return std::nullopt;
    return it->second;
}

// Runs a lookup only for its catch-up step, which indexes the slot's newly appended faces; the
// result is not needed.
void note_font_face(WordToHwpContext& ctx, size_t slot) { (void)find_font_face(ctx, slot, {}, std::nullopt); }

}  // namespace mirn::word_to_hwp
