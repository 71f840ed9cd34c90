// Every embedded item of every HWP 5 document of the corpus reads through
// the document's resolver (which keeps only what reading under /BinData
// needs) exactly as through the whole compound file: the stored bytes, the
// decoded bytes at limits around both sizes, and every stream under
// /BinData, registered or not.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "corpus/corpus.h"
#include "model/document.h"
#include "parser/bin_data_loader.h"
#include "parser/hwp5.h"
#include "platform/cfb.h"

namespace drel::testing {
namespace {

std::string describe(const std::optional<model::Bytes>& b) {
    return b ? fmt::format("{} bytes", b->size()) : std::string("absent");
}

size_t g_items = 0;

std::string check_file(const std::filesystem::path& path) {
    const auto bytes = std::make_shared<const std::vector<uint8_t>>(read_file(path));
    auto whole = platform::CompoundFile::open(bytes);
    if (!whole) return {};  // read by the tolerant path, which keeps its whole container
    auto whole_streams = parser::open_cfb(bytes);
    if (!whole_streams) return "strict container opens only as a compound file";
    std::string failures;

    // The container as the resolver keeps it.
    platform::CompoundFile kept = *whole;
    kept.retain_subtree("/BinData");
    for (const auto& e : whole->walk()) {
        if (!e.path.starts_with("/BinData/") || e.object_type != platform::CfbObjectType::Stream) continue;
        const auto a = whole->read(e.path);
        const auto b = kept.read(e.path);
        if (a != b) failures += fmt::format("{} reads differently; ", e.path);
    }

    auto doc = parser::parse_document(bytes);
    if (!doc) return failures;  // an encrypted file: no items to read
    const auto ole = model::bin_data_ole_streams(doc->doc_info.bin_data_list);
    auto is_ole = [&](const std::string& name) { return std::find(ole.begin(), ole.end(), name) != ole.end(); };
    for (const auto& item : doc->bin_data_contents) {
        const auto* lazy = std::get_if<model::BinDataPayload::Lazy>(&item.data.value);
        if (!lazy) continue;
        const std::string& name = lazy->stream_name;
        ++g_items;
        const auto stored = whole->read("/BinData/" + name);
        if (!stored) {
            failures += fmt::format("{} unreadable in the whole container; ", name);
            continue;
        }
        const auto raw = lazy->resolver->read_raw(name);
        if (!raw || raw->bytes != *stored) failures += fmt::format("{} raw bytes differ; ", name);
        const auto decoded = parser::decode_bin_data_stream(*stored, model::kBinDataReadLimit, is_ole(name));
        const uint64_t decoded_size = decoded ? decoded->size() : 0;
        for (uint64_t limit : {model::kBinDataReadLimit, uint64_t{stored->size()}, uint64_t{stored->size()} - 1,
                               decoded_size, decoded_size - 1, uint64_t{0}}) {
            auto direct = whole_streams->read("/BinData/" + name, limit);
            const std::optional<model::Bytes> want =
                direct ? parser::decode_bin_data_stream(*direct, limit, is_ole(name)) : std::nullopt;
            const auto got = lazy->resolver->load_limited(name, limit);
            if (got != want)
                failures += fmt::format("{} at limit {}: {} against {}; ", name, limit, describe(got), describe(want));
        }
        if (lazy->resolver->load(name) != decoded.value_or(model::Bytes{}))
            failures += fmt::format("{} whole load differs; ", name);
    }
    return failures;
}

TEST(BinDataCorpus, ItemsReadAsThroughTheWholeContainer) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5"}, check_file);
    EXPECT_GT(g_items, 20u);
}

}  // namespace
}  // namespace drel::testing
