#pragma once
// The resolver through which chart conversions load the chart parts an
// HWPX document keeps beside its charts, by exact part name.

#include <map>
#include <string>

#include "model/bin_data.h"

namespace mirn::hwp_to_word {

class AuxChartResolver final : public drel::model::BinDataResolver {
public:
    explicit AuxChartResolver(std::map<std::string, drel::model::Bytes> parts) : parts_(std::move(parts)) {}

    std::string debug_text() const override;
    // A copy of the part; empty when absent.
    drel::model::Bytes load(std::string_view name) const override;
    // The part when present and not longer than `limit`.
    std::optional<drel::model::Bytes> load_limited(std::string_view name, uint64_t limit) const override;
    drel::model::SharedBytes load_shared(std::string_view name) const override;
    drel::model::SharedBytes load_limited_shared(std::string_view name, uint64_t limit) const override;
    uint64_t size(std::string_view name) const override;
    bool is_empty(std::string_view name) const override;
    std::optional<drel::model::RawBinData> read_raw(std::string_view) const override { return std::nullopt; }
    std::optional<drel::model::Bytes> cached(std::string_view) const override { return std::nullopt; }

private:
    const drel::model::Bytes* find(std::string_view name) const;
    std::map<std::string, drel::model::Bytes> parts_;
};

}  // namespace mirn::hwp_to_word
