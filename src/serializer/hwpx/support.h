#pragma once
// Small routines the HWPX section and package writers use on their way:
// master-page reference text, a limited split, the cells of a table row,
// missing ids of two id sets and the attributes of a generated start tag
// without its group level. Plain functions over values the caller owns.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/model.h"

namespace drel::serializer::hwpx {

// Appends one <hp:masterPage idRef="..."/> per id, with nothing between
// them, escaped as every attribute value of the writer.
void master_page_refs_text(std::string& out, const std::vector<std::string>& ids);

// The pieces of `text` cut at `separator` until limit - 1 cuts are made;
// the last piece holds the rest. Empty pieces are kept; an empty text gives
// one empty piece. A limit of 0 or 1 gives the whole text as one piece.
std::vector<std::string_view> split_limited(std::string_view text, char separator, size_t limit);

// The cells whose row address is `row`, in list order.
std::vector<const model::HwpCell*> cells_in_row(const std::vector<model::HwpCell>& cells, uint16_t row);

// The ids of `first` that `second` does not hold, in the iteration order of
// `first`. Any two containers of the same id type with find().
template <class FirstSet, class SecondSet>
auto ids_missing_from(const FirstSet& first, const SecondSet& second) {
    std::vector<typename FirstSet::value_type> out;
    for (const auto& id : first)
        if (second.find(id) == second.end()) out.push_back(id);
    return out;
}

// The (name, value) pairs of a start tag the writer produced, values
// unescaped, in tag order, leaving out every attribute named exactly
// "groupLevel". A tag that does not parse gives what was read before the
// fault.
std::vector<std::pair<std::string, std::string>> attributes_without_group_level(std::string_view start_tag);

}  // namespace drel::serializer::hwpx
