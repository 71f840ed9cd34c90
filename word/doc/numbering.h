#pragma once
// Numbered and bulleted lists: the document's numbering container (abstract
// list definitions and the numbering instances that use them), the level
// lookup, fresh ids for new definitions, and the id index that keeps lookups
// logarithmic on large containers.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "word/doc/model.h"
#include "word/doc/paragraph.h"

namespace tressel::doc {

enum class ListSuffix : uint8_t { Tab, Space, Nothing };

// One level of a list definition (`w:lvl`); the defaults are those of
// default_list_level.
struct ListLevel {
    std::string text = "%1.";  // placeholders %1 ... %9 stand for the levels' numbers
    NumFmt fmt = NumFmt::Decimal;
    uint32_t start = 1;
    CharProps run_props;  // of the label
    std::optional<std::string> para_style;
    std::optional<uint32_t> pic_bullet_id;
    std::optional<float> tab_pos;  // points
    float indent_left = 36.0f;     // points
    float hanging = 18.0f;         // points
    bool restart = true;           // false: the level never restarts
    std::optional<uint8_t> restart_level;  // 1-9 when the file names one
    bool is_legal = false;
    ListSuffix suffix = ListSuffix::Tab;
    Justification justification = Justification::Left;
    bool operator==(const ListLevel&) const = default;
};

ListLevel default_list_level();

struct AbstractNum {
    uint32_t id = 0;
    std::vector<ListLevel> levels;  // index = level number
    std::optional<std::string> name;
    std::optional<std::string> nsid;
    std::optional<std::string> tmpl;
    std::optional<std::string> multi_level_type;
    bool operator==(const AbstractNum&) const = default;
};

struct StartOverride {
    uint8_t level = 0;
    uint32_t start = 0;
    bool operator==(const StartOverride&) const = default;
};

struct LevelOverride {
    uint8_t level = 0;
    ListLevel definition;
    bool operator==(const LevelOverride&) const = default;
};

struct NumInstance {
    uint32_t id = 0;
    uint32_t abstract_id = 0;
    std::vector<StartOverride> start_overrides;
    std::vector<LevelOverride> level_overrides;
    bool operator==(const NumInstance&) const = default;
};

// Largest ids seen so far and the list lengths they cover; add_list_definition
// extends them over entries appended since, so repeated additions do not scan
// every id again. A list whose storage moved, that got shorter or whose last
// seen entry changed id is scanned again whole. Code that rewrites entries in
// place otherwise resets the cache (`numbering.id_cache = {}`).
struct NumberingIdCache {
    size_t abstract_count = 0;
    size_t num_count = 0;
    const void* abstract_data = nullptr;  // the lists' storage when last seen
    const void* num_data = nullptr;
    uint32_t abstract_last = 0;  // id of the last entry seen
    uint32_t num_last = 0;
    std::optional<uint32_t> max_abstract;
    std::optional<uint32_t> max_num;
};

// The numbering container. Lookups take the first entry whose id matches;
// ids read from a file need not be unique.
struct WordNumbering {
    std::vector<AbstractNum> abstract_nums;
    std::vector<NumInstance> nums;
    // Picture bullets by id: the kept `w:numPicBullet` markup with the
    // image it refers to.
    std::map<uint32_t, Shared<Embedded>> pic_bullets;
    NumberingIdCache id_cache;  // not part of the value
    bool operator==(const WordNumbering& o) const {
        return abstract_nums == o.abstract_nums && nums == o.nums && pic_bullets == o.pic_bullets;
    }
};

// The level definition that applies to (num, level): the instance's level
// override, else the abstract definition's level. The level is not clamped.
const ListLevel* numbering_level(const WordNumbering& numbering, uint32_t num, uint8_t level);

// Fresh ids: `start` when `ids` is empty; the larger of `start` and the
// largest id + 1 while that fits; else the first gap at or above `start`
// in the sorted ids. Never an id in use; none when every id from `start` is.
std::optional<uint32_t> first_free_abstract_num_id(const std::vector<uint32_t>& ids);
std::optional<uint32_t> first_free_num_id(const std::vector<uint32_t>& ids);
std::optional<uint32_t> first_free_list_id(std::vector<uint32_t> ids, uint32_t start);

// Appends a definition with the given levels and an instance using it, under
// fresh ids (abstract ids from 0, instance ids from 1); returns the instance
// id. Fails with "no free list id", leaving the container unchanged.
EditResult<uint32_t> add_list_definition(WordNumbering& numbering, std::optional<std::string> name,
                                         std::vector<ListLevel> levels);

// A table cell holding one new empty paragraph, default properties.
Cell new_empty_cell();

// Id index over a container: the same first match as a scan of the lists,
// found by hashing. Valid while the container is not changed.
class NumberingIndex {
public:
    NumberingIndex() = default;
    explicit NumberingIndex(const WordNumbering& numbering);

    // Position in `nums` / `abstract_nums` of the first entry with the id, or -1.
    int64_t num_position(uint32_t id) const { return find(nums_, id); }
    int64_t abstract_position(uint32_t id) const { return find(abstracts_, id); }
    const NumInstance* find_num(uint32_t id) const;
    const AbstractNum* find_abstract(uint32_t id) const;
    // numbering_level through the index.
    const ListLevel* level(uint32_t num, uint8_t level) const;
    // True when built from `numbering` as it stands (same lists, same lengths).
    bool covers(const WordNumbering& numbering) const;

private:
    // Open addressing, linear probing: (id, position + 1), position 0 = empty.
    using Table = std::vector<std::pair<uint32_t, uint32_t>>;
    static int64_t find(const Table& t, uint32_t id);
    template <class T>
    static Table build(const std::vector<T>& list);

    const WordNumbering* source_ = nullptr;
    const void* abstract_data_ = nullptr;
    const void* num_data_ = nullptr;
    size_t abstract_count_ = 0;
    size_t num_count_ = 0;
    Table nums_;
    Table abstracts_;
};

// Level lookup shared by the index and the plain scan: override first, then
// the abstract definition's level.
const ListLevel* instance_level(const NumInstance& inst, const AbstractNum* abs, uint8_t level);

}  // namespace tressel::doc
