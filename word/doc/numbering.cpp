/*
 * Resolves a list instance and level to its definition, and hands out unused ids when a list is
 * added. Lookup goes from the instance to its abstract definition through instance_level, which
 * serves both the linear scan and the hashed NumberingIndex, so both paths treat overrides alike.
 * Adding a list works from the maxima in id_cache, brought up to date before the ids are picked
 * and again after the entries are appended. The index keeps a pointer to its container and copies
 * no definitions, so the container must outlive it.
 */
#include "word/doc/numbering.h"

#include <algorithm>
#include <limits>

namespace tressel::doc {

namespace {

constexpr uint32_t kMaxId = std::numeric_limits<uint32_t>::max();

template <class T>
const T* scan_first(const std::vector<T>& list, uint32_t id) {
    for (const T& e : list)
        if (e.id == id) return &e;
    return nullptr;
}

template <class T>
std::vector<uint32_t> ids_of(const std::vector<T>& list) {
    std::vector<uint32_t> ids;
    ids.reserve(list.size());
    for (const T& e : list) ids.push_back(e.id);
    return ids;
}

// Brings the largest id of `list` up to date with entries appended since the
// last call; a list that moved or shrank is scanned again from the start.
template <class T>
void refresh_max(const std::vector<T>& list, size_t& count, const void*& data, uint32_t& last,
                 std::optional<uint32_t>& max) {
    // The length test comes first, so list[count - 1] is read only when it exists. Comparing the
    // last id catches a list that was refilled within the same storage and now has another id at
    // that position.
    if (list.size() < count || static_cast<const void*>(list.data()) != data ||
        (count > 0 && list[count - 1].id != last)) {
        count = 0;
        max.reset();
    }
    for (size_t i = count; i < list.size(); ++i)
        if (!max || list[i].id > *max) max = list[i].id;
    count = list.size();
    data = list.data();
    last = count > 0 ? list[count - 1].id : 0;
}

// The fresh id when the largest id is known; the full scan only when the
// largest id is the top value.
template <class T>
std::optional<uint32_t> next_id(const std::vector<T>& list, const std::optional<uint32_t>& max, uint32_t start) {
    if (!max) return start;
    if (*max < kMaxId) return std::max(start, *max + 1);
    return first_free_list_id(ids_of(list), start);
}

}  // namespace

ListLevel default_list_level() { return ListLevel{}; }

// The first override for the level wins, and it applies even when abs is null. Without one, a
// level at or past the end of abs->levels gives null. The result points into inst or abs and lasts
// only while they stay unchanged.
const ListLevel* instance_level(const NumInstance& inst, const AbstractNum* abs, uint8_t level) {
    for (const LevelOverride& o : inst.level_overrides)
        if (o.level == level) return &o.definition;
    if (!abs || level >= abs->levels.size()) return nullptr;
    return &abs->levels[level];
}

const ListLevel* numbering_level(const WordNumbering& numbering, uint32_t num, uint8_t level) {
    const NumInstance* inst = scan_first(numbering.nums, num);
    if (!inst) return nullptr;
    // The abstract scan may come back null; it is passed on as it is, because an override in the
    // instance can still supply the level.
    return instance_level(*inst, scan_first(numbering.abstract_nums, inst->abstract_id), level);
}

std::optional<uint32_t> first_free_list_id(std::vector<uint32_t> ids, uint32_t start) {
    if (ids.empty()) return start;
    const uint32_t largest = *std::max_element(ids.begin(), ids.end());
    // One past the largest id cannot be in use: ids 3 and 7 with start 1 give 8. The guard keeps
    // the addition from wrapping to 0.
    if (largest < kMaxId) return std::max(start, largest + 1);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    uint32_t candidate = start;
    for (uint32_t id : ids) {
        if (id > candidate) break;
        if (candidate == kMaxId) return std::nullopt;
        ++candidate;
    }
    return candidate;
}

std::optional<uint32_t> first_free_abstract_num_id(const std::vector<uint32_t>& ids) {
    return first_free_list_id(ids, 0);
}

std::optional<uint32_t> first_free_num_id(const std::vector<uint32_t>& ids) { return first_free_list_id(ids, 1); }

EditResult<uint32_t> add_list_definition(WordNumbering& numbering, std::optional<std::string> name,
                                         std::vector<ListLevel> levels) {
    NumberingIdCache& c = numbering.id_cache;
    refresh_max(numbering.abstract_nums, c.abstract_count, c.abstract_data, c.abstract_last, c.max_abstract);
    refresh_max(numbering.nums, c.num_count, c.num_data, c.num_last, c.max_num);
    const std::optional<uint32_t> abstract_id = next_id(numbering.abstract_nums, c.max_abstract, 0);
    const std::optional<uint32_t> num_id = next_id(numbering.nums, c.max_num, 1);
    // Both ids are settled before anything is appended, so a failure of either one cannot leave an
    // abstract definition without its instance.
    if (!abstract_id || !num_id) return std::unexpected(ModelEditError{edit_error::Other{"no free list id"}});

    AbstractNum abs;
    abs.id = *abstract_id;
    abs.levels = std::move(levels);
    abs.name = std::move(name);
    numbering.abstract_nums.push_back(std::move(abs));
    numbering.nums.push_back(NumInstance{*num_id, *abstract_id, {}, {}});
    // If push_back moved the storage, this scans the whole list again; otherwise it reads just the
    // appended entry.
    refresh_max(numbering.abstract_nums, c.abstract_count, c.abstract_data, c.abstract_last, c.max_abstract);
    refresh_max(numbering.nums, c.num_count, c.num_data, c.num_last, c.max_num);
    return *num_id;
}

Cell new_empty_cell() {
    Cell cell;
    cell.blocks.push_back(make_block(new_paragraph()));
    return cell;
}

// ---- Index ---------------------------------------------------------------------

namespace {

// Callers keep only the low bits of the result, so the shift folds upper bits of the product into
// them.
uint32_t hash_id(uint32_t id) {
    uint32_t h = id * 0x9E3779B1u;
    return h ^ (h >> 15);
}

}  // namespace

template <class T>
NumberingIndex::Table NumberingIndex::build(const std::vector<T>& list) {
    // The capacity is a power of two, so a mask can replace the modulo, and at least twice the
    // entry count, so free slots remain and probing ends. 20 entries give 64 slots.
    size_t cap = 16;
    while (cap < list.size() * 2) cap *= 2;
    Table t(cap, {0, 0});
    const size_t mask = cap - 1;
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t slot = hash_id(list[i].id) & mask;; slot = (slot + 1) & mask) {
            if (t[slot].second == 0) {
                t[slot] = {list[i].id, static_cast<uint32_t>(i + 1)};
                break;
            }
            if (t[slot].first == list[i].id) break;  // an earlier entry has the id
        }
    }
    return t;
}

int64_t NumberingIndex::find(const Table& t, uint32_t id) {
    // A default-constructed index has empty tables; without this test the mask would wrap and the
    // first probe would read out of range.
    if (t.empty()) return -1;
    const size_t mask = t.size() - 1;
    for (size_t slot = hash_id(id) & mask;; slot = (slot + 1) & mask) {
        // Entries are never removed from a built table, so a free slot on the probe path proves
        // the id is absent.
        if (t[slot].second == 0) return -1;
        if (t[slot].first == id) return static_cast<int64_t>(t[slot].second) - 1;
    }
}

NumberingIndex::NumberingIndex(const WordNumbering& numbering)
    : source_(&numbering),
      abstract_data_(numbering.abstract_nums.data()),
      num_data_(numbering.nums.data()),
      abstract_count_(numbering.abstract_nums.size()),
      num_count_(numbering.nums.size()),
      nums_(build(numbering.nums)),
      abstracts_(build(numbering.abstract_nums)) {}

// Compares addresses and counts without reading an entry, so the cost does not grow with the
// lists. An id rewritten in place leaves the answer true.
bool NumberingIndex::covers(const WordNumbering& numbering) const {
    return source_ == &numbering && abstract_data_ == numbering.abstract_nums.data() &&
           num_data_ == numbering.nums.data() && abstract_count_ == numbering.abstract_nums.size() &&
           num_count_ == numbering.nums.size();
}

const NumInstance* NumberingIndex::find_num(uint32_t id) const {
    const int64_t p = find(nums_, id);
    // source_ is null only in a default-constructed index, whose empty tables give -1, so it is
    // not dereferenced then.
    return p < 0 ? nullptr : &source_->nums[static_cast<size_t>(p)];
}

const AbstractNum* NumberingIndex::find_abstract(uint32_t id) const {
    const int64_t p = find(abstracts_, id);
    return p < 0 ? nullptr : &source_->abstract_nums[static_cast<size_t>(p)];
}

const ListLevel* NumberingIndex::level(uint32_t num, uint8_t level) const {
    const NumInstance* inst = find_num(num);
    if (!inst) return nullptr;
    return instance_level(*inst, find_abstract(inst->abstract_id), level);
}

}  // namespace tressel::doc
