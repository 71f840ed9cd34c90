/*
 * Answers small questions about kept parts, list entries, insets and drawing text, and rebuilds
 * points and JSON in the form the output needs. Nothing is kept between calls. Most functions are
 * one pass over their input that stops at the first hit. The SmartArt check is the involved one:
 * it strips and groups the item texts, collects their occurrences, then hands them to a bounded
 * backtracking search. The JSON functions call each other, passing the nesting depth down so that
 * both apply one limit.
 */
#include "worker/word_to_hwp/support.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

#include "base/ascii.h"
#include "base/utf.h"

namespace mirn::word_to_hwp {

namespace {

constexpr std::string_view kChartContentType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
// Catches an edit that changes the length of the type. The chart check compares for equality, so a
// stray character would make it miss chart parts silently.
static_assert(kChartContentType.size() == 65);

// Shared walk of the three manifest checks. The content type is tested before the set lookup, and
// an empty manifest gives false.
template <class Pred>
bool any_unclaimed(const PartManifest& manifest, const NameSet& claimed, Pred pred) {
    for (const auto& [name, content_type] : manifest)
        if (pred(content_type) && !claimed.contains(name)) return true;
    return false;
}

}  // namespace

bool has_unclaimed_part(const PartManifest& manifest, const NameSet& claimed) {
    return any_unclaimed(manifest, claimed, [](const std::string&) { return true; });
}

bool has_unclaimed_diagram_part(const PartManifest& manifest, const NameSet& claimed) {
    return any_unclaimed(manifest, claimed,
                         [](const std::string& type) { return type.find(".diagram") != std::string::npos; });
}

bool has_unclaimed_chart_part(const PartManifest& manifest, const NameSet& claimed) {
    return any_unclaimed(manifest, claimed, [](const std::string& type) { return type == kChartContentType; });
}

std::optional<std::string> first_unhandled_side_data_key(const std::map<std::string, doc::SideBytes>& side_data,
                                                         const NameSet& handled) {
    for (const auto& entry : side_data) {
        const std::string& key = entry.first;
        // Private keys are passed over before the lookup, so the caller need not list them as
        // handled. The lookup itself is case-sensitive, unlike the private-name test.
        if (is_private_part_name(key)) continue;
        if (!handled.contains(key)) return key;
    }
    return std::nullopt;
}

bool has_unreferenced_story(const std::map<uint32_t, doc::StoryPart>& stories, const StoryIdSet& referenced) {
    for (const auto& entry : stories)
        if (!referenced.contains(entry.first)) return true;
    return false;
}

bool is_private_part_name(std::string_view name) {
    static constexpr std::array<std::string_view, 9> kPrivateNames = {
        "mirn:draft",         "mirn:session",      "mirn/chat.json",           "mirn/state.json",
        "mirn:smart-state",   "mirn:conversation", "mirn/session.json",        "mirn/smart-document.json",
        "customxml/mirn-smart-state.xml"};
    std::string lower(name);
    // The name is folded but the table is not, so entries of the table have to be written in lower
    // case to match.
    for (char& c : lower) c = drel::base::ascii_lower(c);
    if (lower.starts_with("tressel:ai")) return true;
    return std::ranges::find(kPrivateNames, lower) != kPrivateNames.end();
}

// An empty value or "Clean" counts as another value; an empty map gives false.
bool proof_state_has_other_value(const std::map<std::string, std::string>& attributes) {
    for (const auto& entry : attributes)
        if (entry.second != "clean" && entry.second != "dirty") return true;
    return false;
}

bool insets_differ(std::span<const float> a, std::span<const float> b) {
    // Elements beyond the shorter span are ignored, so an empty span differs from nothing.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const float difference = a[i] - b[i];
        if (std::fabs(difference) > 0.001f) return true;
    }
    return false;
}

std::vector<TextChar> chars_skipping_object_marks(std::string_view text) {
    std::vector<TextChar> out;
    for (size_t pos = 0; pos < text.size();) {
        // The start is saved first because decoding moves pos past the character. For "a", U+FFFC,
        // "b" the result has offsets 0 and 4: the mark is dropped, but its three bytes still
        // count, so offsets index the original text.
        const size_t at = pos;
        const char32_t c = drel::base::decode_utf8(text, pos);
        if (c != U'\uFFFC') out.push_back({at, c});
    }
    return out;
}

namespace {

// UTF-8 bytes below 0x20 are always whole characters, and U+FFFE and
// U+FFFF can only match at a character start of valid text.
bool unstorable_list_text(std::string_view s) {
    if (s.size() > kListEntryTextLimit) return true;
    for (const char c : s) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test below
        // 0x20, so non-ASCII text would be refused without this cast.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return true;
    }
    return s.find("\xEF\xBF\xBE") != std::string_view::npos || s.find("\xEF\xBF\xBF") != std::string_view::npos;
}

// The result is a view into the entry and must not outlive it.
std::string_view effective_value(const doc::ListItem& entry) {
    return entry.value.empty() ? std::string_view(entry.display) : std::string_view(entry.value);
}

}  // namespace

bool list_entries_unrepresentable(std::span<const doc::ListItem> entries) {
    for (const auto& entry : entries)
        if (unstorable_list_text(entry.display) || unstorable_list_text(entry.value)) return true;
    return false;
}

// An empty value acts as a wildcard here. An entry showing "Yes" with no value of its own matches
// "Yes" with value "" or "Yes", but not with value "1". The pointer refers to the caller's
// entries.
const doc::ListItem* find_list_entry(std::span<const doc::ListItem> entries, std::string_view display,
                                     std::string_view value) {
    for (const auto& entry : entries)
        if (entry.display == display && (value.empty() || effective_value(entry) == value)) return &entry;
    return nullptr;
}

// Here an empty value is no wildcard: it matches just an entry whose display text and value are
// both empty.
const doc::ListItem* find_list_entry_by_value(std::span<const doc::ListItem> entries, std::string_view value) {
    for (const auto& entry : entries)
        if (effective_value(entry) == value) return &entry;
    return nullptr;
}

std::string concat_shape_texts(std::span<const doc::GraphicItem> items) {
    std::string out;
    for (const auto& item : items)
        if (const auto* text = std::get_if<doc::item::Text>(&item)) out += text->text;
    return out;
}

std::string strip_whitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const size_t at = pos;
        const char32_t c = drel::base::decode_utf8(text, pos);
        // Copies the original bytes instead of encoding the character again, so texts stripped
        // here can be compared byte by byte.
        if (!drel::base::is_unicode_white_space(c)) out.append(text.substr(at, pos - at));
    }
    return out;
}

// ---- SmartArt item placement ----------------------------------------------------
//
// Each item needs a place of its own in the drawing text: the question is
// whether one occurrence can be picked per item with no two overlapping.
// Walking the text from the left, some item is placed first; moving it to
// its earliest occurrence at or after the current position keeps every
// later placement valid, so at each step only "which item comes next"
// branches, each at its earliest occurrence. States (position, items left)
// that failed once are remembered. The work is bounded; a search that runs
// out answers "text outside", the conservative answer for the caller.

namespace {

// Applied twice, separately: to the occurrences gathered over all item texts, and to the steps of
// the search.
constexpr uint64_t kPlacementWorkLimit = uint64_t{1} << 22;

// One distinct item text. Items with equal text share a pattern and a count, so the search does
// not branch over which of them comes first.
struct Pattern {
    std::string text;
    uint32_t count = 0;
    std::vector<uint32_t> starts;  // every occurrence, ascending
};

// Depth-first search with its own stack. The counters describe the items not yet placed on the
// current path. Work spent and failed states stay in the object, so it serves one call of solve().
class Placement {
public:
    Placement(std::vector<Pattern> patterns, size_t text_size)
        : patterns_(std::move(patterns)), text_size_(text_size), left_(patterns_.size()) {
        for (size_t i = 0; i < patterns_.size(); ++i) {
            left_[i] = patterns_[i].count;
            items_left_ += patterns_[i].count;
            length_left_ += uint64_t{patterns_[i].count} * patterns_[i].text.size();
        }
    }

    // True when every item found a place; false when none exists or the
    // work ran out.
    bool solve();

private:
    struct Node {
        uint32_t pos = 0;
        std::vector<std::pair<uint32_t, uint32_t>> next;  // (start, pattern), by start
        size_t tried = 0;
        uint32_t taken = UINT32_MAX;  // the pattern placed from this node, while below it
    };

    // The key is the raw bytes of the position and the remaining counts. Its length is fixed
    // within one search, so equal keys mean equal states.
    std::string state_key(uint32_t pos) const {
        std::string key(reinterpret_cast<const char*>(&pos), sizeof pos);
        key.append(reinterpret_cast<const char*>(left_.data()), left_.size() * sizeof(uint32_t));
        return key;
    }
    // Once over the limit, work_ stays over it. That lets solve() tell an exhausted search from an
    // ordinary dead end, as expand() returns false for both.
    bool spend(uint64_t work) {
        work_ += work;
        return work_ <= kPlacementWorkLimit;
    }
    // The node's choices: each pattern with items left at its earliest
    // start at or after pos; false when some pattern has none (dead end).
    bool expand(Node& node);
    // A delta of 1 places an item and -1 takes it back; the three counters have to move together.
    // Placing "ab" lowers length_left_ by 2.
    void take(uint32_t p, int delta) {
        left_[p] = static_cast<uint32_t>(static_cast<int64_t>(left_[p]) - delta);
        items_left_ -= delta;
        length_left_ -= static_cast<int64_t>(patterns_[p].text.size()) * delta;
    }

    // Must stay declared before left_, whose size is read from this member after the constructor's
    // argument has been moved into it.
    std::vector<Pattern> patterns_;
    size_t text_size_;
    std::vector<uint32_t> left_;
    int64_t items_left_ = 0;
    int64_t length_left_ = 0;
    uint64_t work_ = 0;
    std::unordered_set<std::string> failed_;
};

bool Placement::expand(Node& node) {
    // The remaining items need more bytes than the text has left. The subtraction cannot wrap, as
    // pos is 0 or the end of an occurrence.
    if (length_left_ > static_cast<int64_t>(text_size_ - node.pos)) return false;
    if (!spend(patterns_.size())) return false;
    for (uint32_t p = 0; p < patterns_.size(); ++p) {
        if (left_[p] == 0) continue;
        const auto& starts = patterns_[p].starts;
        const auto it = std::lower_bound(starts.begin(), starts.end(), node.pos);
        // A pattern with no start left here has none further right either, so the whole state
        // fails, whatever the other patterns offer.
        if (it == starts.end()) return false;
        node.next.emplace_back(*it, p);
    }
    std::ranges::sort(node.next);
    return true;
}

// Example: items "a" and "ab" in "aba". Placing "a" at 0 leaves no "ab" from 1 on, so that state
// is recorded as failed and the choice undone. Then "ab" goes at 0 and "a" at 2, and the answer is
// true.
bool Placement::solve() {
    if (items_left_ == 0) return true;
    std::vector<Node> path;
    path.emplace_back();
    bool fresh = true;  // the top node has not been expanded yet
    while (!path.empty()) {
        Node& node = path.back();
        if (fresh) {
            fresh = false;
            if (failed_.contains(state_key(node.pos)) || !expand(node)) {
                if (work_ > kPlacementWorkLimit) return false;
                // expand() may have added some choices before it met the dead end; without them
                // the node is closed below.
                node.next.clear();
            }
        }
        // Has to come before the state is recorded as failed: the key must show the counts the
        // node was entered with.
        if (node.taken != UINT32_MAX) {  // back from below: undo that choice
            take(node.taken, -1);
            node.taken = UINT32_MAX;
        }
        if (node.tried == node.next.size()) {
            failed_.insert(state_key(node.pos));
            path.pop_back();
            continue;
        }
        const auto [start, p] = node.next[node.tried++];
        take(p, 1);
        if (items_left_ == 0) return true;
        // Set before the push, which may move the nodes and leave the reference dangling.
        node.taken = p;
        const auto next_pos = static_cast<uint32_t>(start + patterns_[p].text.size());
        path.push_back(Node{next_pos, {}, 0, UINT32_MAX});
        fresh = true;
    }
    return false;
}

}  // namespace

bool has_item_text_outside(std::span<const doc::SmartArtItem> items, std::string_view text) {
    std::map<std::string, uint32_t> counts;
    uint64_t total = 0;
    for (const auto& item : items) {
        std::string stripped = strip_whitespace(item.text);
        // An empty pattern would be found at every position, so such items are left out here.
        if (stripped.empty()) continue;
        total += stripped.size();
        ++counts[std::move(stripped)];
    }
    if (counts.empty()) return false;
    // Past this point offsets fit the 32-bit starts, and so do the counts, since each item has at
    // least one byte.
    if (total > text.size() || text.size() > UINT32_MAX) return true;

    std::vector<Pattern> patterns;
    uint64_t occurrences = 0;
    for (auto& [pattern_text, count] : counts) {
        Pattern p{pattern_text, count, {}};
        // Most occurrences of this text that do not overlap one another
        // (earliest end first is exact for equal lengths).
        uint32_t disjoint = 0;
        size_t free_from = 0;
        // Advances by one byte to gather overlapping occurrences too. For "aa" in "aaab" the
        // starts are 0 and 1, but disjoint is 1, so two such items are refused without a search.
        for (size_t at = text.find(p.text); at != std::string_view::npos; at = text.find(p.text, at + 1)) {
            if (++occurrences > kPlacementWorkLimit) return true;
            p.starts.push_back(static_cast<uint32_t>(at));
            if (at >= free_from) {
                ++disjoint;
                free_from = at + p.text.size();
            }
        }
        // Necessary but not sufficient: different texts may still compete for the same bytes,
        // which the search settles.
        if (disjoint < count) return true;
        patterns.push_back(std::move(p));
    }
    Placement placement(std::move(patterns), text.size());
    return !placement.solve();
}

// ---- Points ------------------------------------------------------------------

namespace {

// At the limit the scaled value is 2,147,480,000, just inside the signed 32-bit range.
bool offset_fits(float d) { return std::isfinite(d) && std::fabs(d) <= kPointOffsetLimit; }

int32_t hundredths(float d) {
    const double scaled = std::round(static_cast<double>(d) * 100.0);
    // NaN would fail both range tests below and reach the integer cast, where its result is
    // undefined. For ordinary values, 0.125 gives 12.5 and so 13, and -0.125 gives -13.
    if (std::isnan(scaled)) return 0;
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(scaled);
}

}  // namespace

std::expected<std::vector<model::Point>, std::string> points_to_hwpunit(std::span<const doc::PointF> points,
                                                                        doc::PointF origin) {
    std::vector<model::Point> out;
    out.reserve(points.size());
    for (const auto& [x, y] : points) {
        const float dx = x - origin.first;
        const float dy = y - origin.second;
        // One bad offset fails the whole list. A subtraction that overflows to infinity is caught
        // here too.
        if (!offset_fits(dx) || !offset_fits(dy)) return std::unexpected(std::string("INVALID_DIMENSION"));
        out.push_back({hundredths(dx), hundredths(dy)});
    }
    return out;
}

// ---- Canonical JSON --------------------------------------------------------------

namespace {

// Containers are refused from depth 512 on, counted from 0 at the root, so 512 nested ones pass
// and a 513th fails. A plain value at depth 512 is still accepted. Arrays are checked here,
// objects in collect_canonical_members.
std::expected<doc::Json, std::string> canonical_value(const doc::Json& value, size_t depth) {
    if (value.is_object()) {
        auto members = collect_canonical_members(value.get_ref<const doc::Json::object_t&>(), depth);
        if (!members) return std::unexpected(std::move(members.error()));
        return doc::Json(std::move(*members));
    }
    if (value.is_array()) {
        if (depth >= kCanonicalDepthLimit) return std::unexpected(std::string("INVALID_EXPORT_MARKER_MODEL"));
        doc::Json out = doc::Json::array();
        for (const auto& element : value) {
            auto canonical = canonical_value(element, depth + 1);
            if (!canonical) return canonical;
            out.push_back(std::move(*canonical));
        }
        return out;
    }
    return value;
}

}  // namespace

std::expected<doc::Json, std::string> canonicalize_json(const doc::Json& value) { return canonical_value(value, 0); }

// The default depth treats the object as the root; a caller whose object sits deeper has to pass
// its nesting, or the limit is counted from the wrong level.
std::expected<doc::Json::object_t, std::string> collect_canonical_members(const doc::Json::object_t& members,
                                                                          size_t depth) {
    if (depth >= kCanonicalDepthLimit) return std::unexpected(std::string("INVALID_EXPORT_MARKER_MODEL"));
    // The object's own map already holds one member per key in ascending
    // byte order: gathering, sorting and building collapse into one pass.
    doc::Json::object_t out;
    for (const auto& [key, member] : members) {
        auto canonical = canonical_value(member, depth + 1);
        if (!canonical) return std::unexpected(std::move(canonical.error()));
        // As the keys arrive in ascending order, the hint at the end spares a search of the map
        // for each insertion.
        out.emplace_hint(out.end(), key, std::move(*canonical));
    }
    return out;
}

}  // namespace mirn::word_to_hwp
