#pragma once
// Registers the embedded items of an HWP 5 file: one shared resolver over the
// file's container, and one lazily held item per embedded or storage entry
// whose stream exists. The bytes are fetched later, on demand.

#include <cstdint>
#include <span>
#include <vector>

#include "model/bin_data.h"
#include "parser/cfb_reader.h"

namespace drel::parser {

// The container goes over to the resolver; without any item to register no
// resolver is made and the container is simply dropped.
std::vector<model::BinDataContent> load_bin_data(CfbContainer&& cfb, const std::vector<model::BinDataEntry>& entries,
                                                 bool compressed);

std::vector<model::BinDataContent> load_bin_data_lenient(const LenientCfbReader& reader,
                                                         std::span<const uint8_t> file,
                                                         const std::vector<model::BinDataEntry>& entries,
                                                         bool compressed);

}  // namespace drel::parser
