#pragma once
// Helpers shared by the BodyText readers: tag numbers and the level rules
// that cut a flat record list into paragraphs, controls and lists.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/doc_info.h"
#include "parser/record.h"

namespace drel::parser::body {

// The end of the range that starts at index i: the first later record whose
// level is at most the level of record i (or the end).
template <typename R>
size_t range_end(std::span<const R> records, size_t i) {
    const uint16_t level = records[i].level;
    size_t j = i + 1;
    while (j < records.size() && records[j].level > level) ++j;
    return j;
}

inline std::span<const uint8_t> payload(const HwpRecord& r) { return r.data; }
inline std::span<const uint8_t> payload(const model::RawRecord& r) { return r.data; }

inline model::RawRecord to_raw(const HwpRecord& r) { return model::RawRecord{r.tag_id, r.level, keep_payload(r)}; }

// A view of a kept record (valid while the record lives).
inline HwpRecord to_hwp(const model::RawRecord& r) {
    HwpRecord h;
    h.data = r.data.span();
    h.owner = &r.data.buffer();
    h.tag_id = r.tag_id;
    h.level = r.level;
    return h;
}

template <typename R>
std::vector<HwpRecord> to_hwp_records(std::span<const R> records) {
    std::vector<HwpRecord> out;
    out.reserve(records.size());
    for (const auto& r : records) {
        if constexpr (std::is_same_v<R, HwpRecord>) out.push_back(r);
        else out.push_back(to_hwp(r));
    }
    return out;
}

}  // namespace drel::parser::body
