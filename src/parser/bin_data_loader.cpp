#include "parser/bin_data_loader.h"

#include <cstdio>
#include <string>
#include <unordered_set>

#include <fmt/format.h>

#include "model/bin_data_resolvers.h"

namespace drel::parser {
namespace {

// The extension an item's content carries: what follows "BINxxxx." in its
// stream name ("dat" or "OLE" for an entry without one).
std::string effective_extension(const std::string& stream_name) {
    const size_t dot = stream_name.find('.');
    return dot == std::string::npos ? std::string() : stream_name.substr(dot + 1);
}

template <typename Resolver, typename Exists>
std::vector<model::BinDataContent> register_items(const std::shared_ptr<Resolver>& resolver,
                                                  const std::vector<model::BinDataEntry>& entries, Exists exists,
                                                  std::string_view missing_suffix) {
    std::vector<model::BinDataContent> out;
    for (const auto& entry : entries) {
        if (entry.data_type == model::BinDataType::Link) continue;
        const std::string name = model::bin_data_stream_name(entry);
        if (!exists(name)) {
            fmt::print(stderr, "경고: BinData '{}' 스트림 없음{}\n", name, missing_suffix);
            continue;
        }
        if (!resolver) continue;
        out.push_back(model::BinDataContent::lazy(entry.id, name, resolver, effective_extension(name)));
    }
    out.shrink_to_fit();  // kept for the document's lifetime
    return out;
}

}  // namespace

std::vector<model::BinDataContent> load_bin_data(CfbContainer&& cfb, const std::vector<model::BinDataEntry>& entries,
                                                 bool compressed) {
    std::unordered_set<std::string> present;
    for (const auto& entry : entries) {
        if (entry.data_type == model::BinDataType::Link) continue;
        std::string name = model::bin_data_stream_name(entry);
        if (cfb.is_stream(fmt::format("/BinData/{}", name))) present.insert(std::move(name));
    }
    std::shared_ptr<model::Hwp5BinResolver> resolver;
    if (!present.empty())
        resolver = std::make_shared<model::Hwp5BinResolver>(std::move(cfb), model::bin_data_ole_streams(entries),
                                                            model::build_bin_data_compression_map(entries, compressed));
    auto out = register_items(
        resolver, entries, [&](const std::string& name) { return present.contains(name); }, "");
    return out;
}

std::vector<model::BinDataContent> load_bin_data_lenient(const LenientCfbReader& reader,
                                                         std::span<const uint8_t> file,
                                                         const std::vector<model::BinDataEntry>& entries,
                                                         bool compressed) {
    (void)file;
    auto resolver = std::make_shared<model::LenientHwp5BinResolver>(
        reader.file(), model::bin_data_ole_streams(entries), model::build_bin_data_compression_map(entries, compressed));
    return register_items(
        resolver, entries,
        [&](const std::string& name) { return read_lenient_cfb_stream(reader, name).has_value(); }, " (lenient)");
}

}  // namespace drel::parser
