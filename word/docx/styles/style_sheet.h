#pragma once
// The style sheet of a word document: its styles in document order, the
// document defaults, and the lookups every reader, writer and converter of
// styles relies on (by id, along the based-on chain).
//
// The sheet keeps an index from id to the first style of that id and the
// position of the last default table style, so lookups stay constant-time
// however many styles a styles part declares. Both are private: the list
// changes only through the sheet's operations, which keep them current.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "docx/styles/table_style_props.h"
#include "word/doc/model.h"

namespace tressel::docx {

enum class StyleKind : uint8_t { ParagraphStyle, CharacterStyle, TableStyle, NumberingStyle };

struct WordStyle {
    std::string id;    // compared byte for byte, case-sensitive
    std::string name;  // may be empty
    std::optional<std::string> based_on;
    std::optional<std::string> next;
    std::optional<std::string> link;
    doc::ParaProps para;
    doc::CharProps run;
    doc::Box<TableStyleProps> table;  // table styles only
    std::optional<uint32_t> ui_priority;
    bool q_format = false;
    bool semi_hidden = false;
    bool built_in = false;
    bool locked = false;
    bool is_default = false;
    StyleKind kind = StyleKind::ParagraphStyle;
    bool operator==(const WordStyle&) const = default;
};

class WordStyleSheet {
public:
    std::optional<std::string> fallback_font;
    doc::CharProps default_run;
    doc::ParaProps default_para;
    std::optional<std::string> latent_styles_xml;
    bool has_para_default = true;
    bool implicit_defaults = false;

    const std::vector<WordStyle>& styles() const { return styles_; }
    // The first style with this id, or null. Valid until the list changes.
    const WordStyle* find(std::string_view id) const;
    std::optional<size_t> find_index(std::string_view id) const;
    // The last style of the list that is a table style marked default.
    const WordStyle* last_default_table_style() const;

    // Replaces the first style with the same id in place, else appends.
    void upsert(WordStyle style);
    // Appends even when the id is taken; lookups keep finding the first.
    void append(WordStyle style);
    // Replaces the whole list.
    void assign(std::vector<WordStyle> styles);
    // Applies `f(WordStyle&)` to the style at `index`, then brings the index
    // up to date with whatever `f` changed.
    template <class F>
    void modify(size_t index, F&& f) {
        WordStyle& s = styles_.at(index);
        const std::string id = s.id;
        const bool was_default_table = is_default_table(s);
        f(s);
        after_change(index, id, was_default_table);
    }

    friend bool operator==(const WordStyleSheet& a, const WordStyleSheet& b);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<WordStyle> styles_;
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;
    std::optional<size_t> last_default_table_;

    static bool is_default_table(const WordStyle& s) { return s.is_default && s.kind == StyleKind::TableStyle; }
    void after_change(size_t index, const std::string& old_id, bool was_default_table);
    void rebuild();
};

// No styles, unset fallback font and latent styles, all-unset defaults,
// `has_para_default` true and `implicit_defaults` false.
WordStyleSheet empty_style_sheet();
void upsert_style(WordStyleSheet& sheet, WordStyle style);

inline constexpr size_t kMaxStyleChain = 32;
// The based-on chain of the style with this id, root first and the style
// itself last: at most 32 styles, ending quietly at a cycle or a missing
// parent; empty when no style has the id.
std::vector<const WordStyle*> style_chain(const WordStyleSheet& sheet, std::string_view id);

struct IndentOverrides {
    bool left = false;
    bool first_line = false;
    bool operator==(const IndentOverrides&) const = default;
};
// Whether the style, from its nearest numbered ancestor (itself included)
// down, sets a left or first-line indent of its own; (false, false) when
// nothing in its chain sets numbering.
IndentOverrides style_indent_overrides(const WordStyleSheet& sheet, std::string_view id);

}  // namespace tressel::docx
