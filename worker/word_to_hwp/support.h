#pragma once
// Questions the DOCX to HWP conversion asks of its bookkeeping and of the
// word model: kept parts nobody claimed, side data nobody handled, stories
// nobody referenced, form-field lists and insets HWP can hold, whether a
// SmartArt drawing shows its items' text, point lists in HWP units, and the
// canonical form of model JSON. Pure functions of their arguments; maps are
// walked in ascending byte order of their keys, so "first" means smallest.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/shape.h"
#include "word/doc/document.h"
#include "word/doc/json.h"

namespace mirn::word_to_hwp {

namespace doc = tressel::doc;
namespace model = drel::model;

// Kept part name -> content type.
using PartManifest = std::map<std::string, std::string>;
// Part names claimed and side-data keys consumed by the conversion.
using NameSet = std::set<std::string, std::less<>>;
using StoryIdSet = std::set<uint32_t>;

// ---- Kept parts, side data, stories ----------------------------------------

// Some manifest entry's name is not in the set.
bool has_unclaimed_part(const PartManifest& manifest, const NameSet& claimed);
// Some entry whose content type contains ".diagram" (any SmartArt part) is
// not in the set.
bool has_unclaimed_diagram_part(const PartManifest& manifest, const NameSet& claimed);
// Some entry whose content type is exactly the DrawingML chart type is not
// in the set; a longer type is no chart.
bool has_unclaimed_chart_part(const PartManifest& manifest, const NameSet& claimed);

// The smallest side-data key that is neither a private name nor handled.
std::optional<std::string> first_unhandled_side_data_key(const std::map<std::string, doc::SideBytes>& side_data,
                                                         const NameSet& handled);
// Some story of the story map is not in the set.
bool has_unreferenced_story(const std::map<uint32_t, doc::StoryPart>& stories, const StoryIdSet& referenced);

// The product's own working state and conversation data, compared with
// ASCII letters lower-cased: keys beginning "tressel:ai" and a fixed list of
// names. An empty name is not private; a leading "/" is not removed.
bool is_private_part_name(std::string_view name);

// ---- Settings and form fields ------------------------------------------------

// Some attribute value is neither "clean" nor "dirty" (exactly, case
// included); names are not looked at.
bool proof_state_has_other_value(const std::map<std::string, std::string>& attributes);

// Some pair, over the shorter length, differs by more than 0.001 in single
// precision (exactly 0.001 does not count).
bool insets_differ(std::span<const float> a, std::span<const float> b);

struct TextChar {
    size_t offset = 0;  // byte offset where the character starts
    char32_t ch = 0;
    bool operator==(const TextChar&) const = default;
};
// The characters of a UTF-8 text with their byte offsets, the object mark
// U+FFFC left out.
std::vector<TextChar> chars_skipping_object_marks(std::string_view text);

inline constexpr size_t kListEntryTextLimit = 1024;  // bytes
// Some entry's display text or value is longer than 1,024 bytes, or holds a
// character below U+0020 other than TAB, LF and CR, or U+FFFE or U+FFFF.
bool list_entries_unrepresentable(std::span<const doc::ListItem> entries);
// The first entry showing `display` whose effective value (its value, or
// its display text when the value is empty) equals `value` when that is
// not empty; null when none.
const doc::ListItem* find_list_entry(std::span<const doc::ListItem> entries, std::string_view display,
                                     std::string_view value);
// The first entry whose effective value equals `value`; null when none.
const doc::ListItem* find_list_entry_by_value(std::span<const doc::ListItem> entries, std::string_view value);

// ---- SmartArt text -------------------------------------------------------------

// The texts of the text items, joined in order without separator.
std::string concat_shape_texts(std::span<const doc::GraphicItem> items);
// The text without its Unicode White_Space characters.
std::string strip_whitespace(std::string_view text);
// Some item's text, without white space, is not shown in `text` (the
// drawing's joined texts, already without white space). An item text that
// k items carry needs k occurrences, and no two items may use the same
// characters: the items must find disjoint places in the text (any order,
// gaps allowed; text running across two shapes counts). An empty item text
// always shows. A search too large to finish answers true, as if text were
// missing.
bool has_item_text_outside(std::span<const doc::SmartArtItem> items, std::string_view text);

// ---- Points ----------------------------------------------------------------

inline constexpr float kPointOffsetLimit = 21474800.0f;
// Each point's offset from the origin (single precision) in HWPUNIT:
// widened to double, × 100, rounded half away from zero, clamped to the
// signed 32-bit range. "INVALID_DIMENSION" for the first offset that is not
// finite or exceeds 21,474,800 points on either axis.
std::expected<std::vector<model::Point>, std::string> points_to_hwpunit(std::span<const doc::PointF> points,
                                                                        doc::PointF origin);

// ---- Canonical JSON ------------------------------------------------------------

// Model JSON nests at most this deep; deeper fails with
// "INVALID_EXPORT_MARKER_MODEL".
inline constexpr size_t kCanonicalDepthLimit = 512;

// The value rebuilt in canonical form: arrays keep their order, objects
// take their members in ascending byte order of the keys, each value
// canonical; other values are copied.
std::expected<doc::Json, std::string> canonicalize_json(const doc::Json& value);
// One object's members, each value in canonical form, in a map ordered by
// key. `depth` is the nesting of the object itself.
std::expected<doc::Json::object_t, std::string> collect_canonical_members(const doc::Json::object_t& members,
                                                                          size_t depth = 0);

}  // namespace mirn::word_to_hwp
