/*
 * Serves chart parts by exact name from a map filled at construction and not changed afterwards.
 * Each lookup goes through one private search, and the loading calls hand out copies, so a
 * caller's bytes do not depend on the resolver's lifetime.
 */
#include "worker/hwp_to_word/aux_chart_resolver.h"

#include <memory>

namespace mirn::hwp_to_word {

using drel::model::Bytes;
using drel::model::SharedBytes;

// The pointer refers into the map and is valid only while the resolver lives. Null means absent,
// which differs from a part present with no bytes.
const Bytes* AuxChartResolver::find(std::string_view name) const {
    auto it = parts_.find(std::string(name));
    return it == parts_.end() ? nullptr : &it->second;
}

std::string AuxChartResolver::debug_text() const {
    std::string out = "AuxChartResolver(";
    bool first = true;
    for (const auto& [name, bytes] : parts_) {
        if (!first) out += ", ";
        first = false;
        out += name + ": " + std::to_string(bytes.size()) + " bytes";
    }
    return out + ")";
}

Bytes AuxChartResolver::load(std::string_view name) const {
    const Bytes* b = find(name);
    return b ? *b : Bytes{};
}

std::optional<Bytes> AuxChartResolver::load_limited(std::string_view name, uint64_t limit) const {
    const Bytes* b = find(name);
    // The limit is inclusive: a part of exactly `limit` bytes is returned.
    if (!b || b->size() > limit) return std::nullopt;
    return *b;
}

// An absent part gives a pointer to empty bytes here, while the limited variant gives null.
SharedBytes AuxChartResolver::load_shared(std::string_view name) const { return std::make_shared<const Bytes>(load(name)); }

SharedBytes AuxChartResolver::load_limited_shared(std::string_view name, uint64_t limit) const {
    auto b = load_limited(name, limit);
    return b ? std::make_shared<const Bytes>(std::move(*b)) : nullptr;
}

uint64_t AuxChartResolver::size(std::string_view name) const {
    const Bytes* b = find(name);
    return b ? b->size() : 0;
}

bool AuxChartResolver::is_empty(std::string_view name) const {
    const Bytes* b = find(name);
    return !b || b->empty();
}

}  // namespace mirn::hwp_to_word
