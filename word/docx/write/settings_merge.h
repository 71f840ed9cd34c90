#pragma once
// The settings part carried through a rewrite: the source document's
// settings part is kept when it holds anything the model does not carry, and
// at write time the generated settings are merged into it: unmodelled
// children stay byte for byte and in order, modelled ones are replaced,
// removed or inserted at their schema place.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tressel::docx {

inline constexpr std::string_view WORD_COMPAT_URI = "http://schemas.microsoft.com/office/word";
inline constexpr std::string_view kSettingsOrigKey = "tressel:settings.orig";

struct SettingsIndex;

struct SettingsChild {
    std::string name;  // normalised qualified name (w:zoom, m:mathPr, ?:...)
    uint64_t start = 0;
    uint64_t end = 0;
    std::shared_ptr<const SettingsIndex> nested;  // a w:compat that is not an empty-element tag
    bool is_compat_mode = false;
    bool has_rel_id = false;
    // A w:documentProtection whose enforcement is on: the model holds it.
    bool enforced_protection = false;
};

struct SettingsIndex {
    uint64_t content_start = 0;
    uint64_t content_end = 0;
    std::vector<SettingsChild> children;
};

// The schema order of the children of the settings element.
extern const std::array<std::string_view, 98> SETTINGS_ORDER;
// Position in SETTINGS_ORDER; 98 for a name not in it.
size_t settings_order_position(std::string_view name);

// The index of a settings text; none unless it is strict, namespace-correct
// XML whose root is w:settings (any prefix bound to WordprocessingML).
std::optional<SettingsIndex> read_settings_index(std::string_view text);
// True when the part holds a setting the model does not carry; false also
// when the part cannot be indexed (it is then never kept).
bool has_unmodelled_settings(std::string_view bytes);
// Whether markup kept from a settings part whose root declared `declared`
// (prefix, namespace name) needs its own declaration of `prefix`: false for
// a prefix the known table lacks, else true unless a pair binds the prefix to
// the table's namespace name.
bool needs_namespace_declaration(std::string_view prefix, std::span<const std::pair<std::string, std::string>> declared);
// The generated settings merged into the kept part; none means: write the
// generated settings alone.
std::optional<std::string> merge_settings(std::string_view kept, std::string_view generated);

}  // namespace tressel::docx
