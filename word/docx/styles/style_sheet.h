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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx/styles/table_style_props.h"
#include "word/doc/model.h"

namespace tressel::docx {

// A style's paragraph or run properties, allocated only once something is
// set: a styles part may declare hundreds of thousands of styles, most of
// them setting little. Reads see an all-unset record when nothing is held;
// `edit()` gives a record to change.
template <class T>
class StyleProps {
public:
    StyleProps() = default;
    StyleProps(T v) : p_(std::make_unique<T>(std::move(v))) {}  // NOLINT: a style is built from its records
    StyleProps(const StyleProps& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    StyleProps(StyleProps&&) noexcept = default;
    StyleProps& operator=(const StyleProps& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    StyleProps& operator=(StyleProps&&) noexcept = default;
    ~StyleProps() = default;

    const T& get() const { return p_ ? *p_ : empty(); }
    operator const T&() const { return get(); }  // NOLINT: reads as the record
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    T& edit() {
        if (!p_) p_ = std::make_unique<T>();
        return *p_;
    }

    friend bool operator==(const StyleProps& a, const StyleProps& b) { return a.get() == b.get(); }
    friend bool operator==(const StyleProps& a, const T& b) { return a.get() == b; }

private:
    static const T& empty() {
        static const T e{};
        return e;
    }
    std::unique_ptr<T> p_;
};

enum class StyleKind : uint8_t { ParagraphStyle, CharacterStyle, TableStyle, NumberingStyle };

struct WordStyle {
    std::string id;    // compared byte for byte, case-sensitive
    std::string name;  // may be empty
    std::optional<std::string> based_on;
    std::optional<std::string> next;
    std::optional<std::string> link;
    StyleProps<doc::ParaProps> para;
    StyleProps<doc::CharProps> run;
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

    // Room for `count` styles in all, so that a reader that knows how many
    // styles a part declares fills the sheet without moving it.
    void reserve(size_t count);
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
    // Open addressing over positions in `styles_`: no allocation per style.
    struct Slot {
        uint32_t position_plus_one = 0;  // 0: empty
        uint32_t hash = 0;
    };
    std::vector<WordStyle> styles_;
    std::vector<Slot> slots_;  // a power of two in size, at most half full
    size_t indexed_ = 0;
    std::optional<size_t> last_default_table_;

    void index_insert(size_t position);
    void grow_index(size_t slots);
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
