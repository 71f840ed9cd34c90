// Binary items: naming, the HWPX and in-memory resolvers and buffer sharing.

#include <gtest/gtest.h>

#include <atomic>

#include "base/inflate.h"
#include "model/bin_data.h"
#include "model/bin_data_resolvers.h"
#include "model/document.h"
#include "platform/zip_reader.h"
#include "platform/zip_writer.h"

namespace drel::model {
namespace {

// The result holds s.size() * times bytes, which the limits checked below rely on.
Bytes repeated(std::string_view s, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), s.begin(), s.end());
    return out;
}

// Compression defaults to 0, the setting that follows the document's own flag.
BinDataEntry entry(uint16_t id, BinDataType type, std::optional<std::string> ext, uint8_t compression = 0) {
    BinDataEntry e;
    e.id = id;
    e.data_type = type;
    e.extension = std::move(ext);
    e.compression = compression;
    return e;
}

// The id is written as at least four uppercase hex digits, so 10 gives 000A and 0x2A gives 002A.
// With no extension set, an embedded item falls back to "dat" and a storage to "OLE".
TEST(BinDataNaming, StreamNames) {
    EXPECT_EQ(bin_data_stream_name(entry(10, BinDataType::Embedding, "png")), "BIN000A.png");
    EXPECT_EQ(bin_data_stream_name(entry(10, BinDataType::Embedding, std::nullopt)), "BIN000A.dat");
    EXPECT_EQ(bin_data_stream_name(entry(10, BinDataType::Storage, std::nullopt)), "BIN000A.OLE");
    EXPECT_EQ(bin_data_stream_name(entry(1, BinDataType::Embedding, "png")), "BIN0001.png");
    EXPECT_EQ(bin_data_stream_name(entry(0x2A, BinDataType::Storage, std::nullopt)), "BIN002A.OLE");
    EXPECT_EQ(bin_data_stream_name(entry(0x1234, BinDataType::Embedding, "jpg")), "BIN1234.jpg");
    EXPECT_EQ(bin_data_stream_name(entry(1, BinDataType::Embedding, "")), "BIN0001.");
}

// Setting 0 takes the document flag passed as second argument, 1 means compressed and 2 means not
// compressed, whatever that flag says. Item 1 therefore flips between the two maps while item 3
// stays false.
TEST(BinDataNaming, CompressionMapAndStorageNames) {
    const std::vector<BinDataEntry> entries = {
        entry(1, BinDataType::Embedding, "png", 0), entry(2, BinDataType::Embedding, "png", 1),
        entry(3, BinDataType::Embedding, "png", 2), entry(4, BinDataType::Storage, std::nullopt, 0),
        entry(0, BinDataType::Link, std::nullopt, 1),
    };
    const BinDataCompressionMap off = build_bin_data_compression_map(entries, false);
    // Five entries give four names, because the link has no stream in the file.
    EXPECT_EQ(off.size(), 4u);
    EXPECT_FALSE(off.at("BIN0001.png"));
    EXPECT_TRUE(off.at("BIN0002.png"));
    EXPECT_FALSE(off.at("BIN0003.png"));
    EXPECT_FALSE(off.at("BIN0004.OLE"));
    const BinDataCompressionMap on = build_bin_data_compression_map(entries, true);
    EXPECT_TRUE(on.at("BIN0001.png"));
    EXPECT_FALSE(on.at("BIN0003.png"));
    // Only the storage entry is listed; embedded pictures and links are left out.
    EXPECT_EQ(bin_data_ole_streams(entries), std::vector<std::string>{"BIN0004.OLE"});
}

TEST(HwpxBinResolver, ReadsPackageEntries) {
    platform::ZipWriter w;
    // 4 characters times 30 make 120 bytes, the size that the limits below are set around.
    const Bytes png = repeated("hwpx", 30);
    w.add("BinData/image1.png", png);
    auto bytes = w.finish();
    ASSERT_TRUE(bytes);
    auto archive = platform::ZipArchive::open(make_shared_bytes(*bytes));
    ASSERT_TRUE(archive);
    // The archive is moved into the resolver, so the local one must not be used after this line.
    HwpxBinResolver r(std::move(*archive));
    EXPECT_EQ(r.debug_text(), "HwpxBinResolver");
    EXPECT_EQ(r.load("BinData/image1.png"), png);
    EXPECT_EQ(r.load_limited("BinData/image1.png", 120), png);
    // The limit is inclusive: 120 bytes pass a limit of 120 and are refused at 119.
    EXPECT_FALSE(r.load_limited("BinData/image1.png", 119));
    EXPECT_EQ(r.size("BinData/image1.png"), 120u);
    EXPECT_TRUE(r.is_empty("BinData/missing.png"));
    EXPECT_FALSE(r.read_raw("BinData/image1.png"));
    // The item was loaded just above, yet this resolver reports nothing cached.
    EXPECT_FALSE(r.cached("BinData/image1.png"));
    // Capturing has to begin before the load, since the warning is written during the call. A
    // missing entry gives empty bytes and a warning, not an error to the caller.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(r.load("BinData/missing.png").empty());
    const std::string warning = testing::internal::GetCapturedStderr();
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(warning.rfind("경고: BinData 'BinData/missing.png' 로드 실패: 필수 파일 누락: BinData/missing.png: ", 0), 0u)
        << warning;
}

// Stores deflated items and counts how often it decodes one.
class CountingResolver final : public BinDataResolver {
public:
    // Mutable because the load methods are const but still have to count.
    mutable std::atomic<int> decodes{0};
    Bytes stored;

    std::string debug_text() const override { return "CountingResolver"; }
    // Goes through load_limited, so full loads are counted as well, and turns a failure into empty
    // bytes.
    Bytes load(std::string_view name) const override { return load_limited(name, kBinDataLoadLimit).value_or(Bytes{}); }
    std::optional<Bytes> load_limited(std::string_view name, uint64_t limit) const override {
        if (name != "BIN0001.png") return std::nullopt;
        // Counted before inflating, so a decode that fails or exceeds the limit counts too. A
        // request for another name does not.
        ++decodes;
        auto bytes = base::inflate_raw_or_zlib(stored, limit);
        if (!bytes) return std::nullopt;
        return std::move(*bytes);
    }
};

TEST(BinDataSharing, OnePictureReferencedManyTimesIsOneBuffer) {
    auto resolver = std::make_shared<CountingResolver>();
    // 16 characters times 4096 make 65536 bytes.
    const Bytes picture = repeated("a large picture ", 4096);
    resolver->stored = base::deflate(picture, base::InflateFormat::Raw);

    HwpDocument doc;
    doc.bin_data_contents.push_back(BinDataContent::lazy(1, "BIN0001.png", resolver, "png"));
    // 100 pictures refer to the item; each asks for its bytes while the
    // others still hold theirs.
    std::vector<SharedBytes> held;
    // Even rounds use the limited accessor and odd rounds the plain one, so both have to hand out
    // the same buffer.
    for (int i = 0; i < 100; ++i) {
        const BinDataContent* item = doc.find_bin_data(1);
        ASSERT_NE(item, nullptr);
        held.push_back(i % 2 ? item->bin_data_shared_bytes()
                             : item->bin_data_shared_bytes_limited(kBinDataReadLimit));
    }
    EXPECT_EQ(resolver->decodes.load(), 1);
    // Compares addresses, not contents: equal bytes in separate buffers would fail.
    for (const SharedBytes& b : held) EXPECT_EQ(b.get(), held.front().get());
    EXPECT_EQ(*held.front(), picture);
    // Exactly the 100 holders count as owners. The item keeps no owning reference, which is what
    // lets the buffer be freed later.
    EXPECT_EQ(held.front().use_count(), 100);
    // Size answers from the live buffer as well; a smaller limit refuses it.
    EXPECT_EQ(doc.bin_data_contents[0].bin_data_size(), picture.size());
    EXPECT_FALSE(doc.bin_data_contents[0].bin_data_shared_bytes_limited(10));
    // Neither the size query nor the refused request may decode again.
    EXPECT_EQ(resolver->decodes.load(), 1);

    // Document copies share the item and the buffer too.
    HwpDocument copy = doc;
    EXPECT_EQ(copy.bin_data_contents[0].bin_data_shared_bytes().get(), held.front().get());

    // Once every holder let go, the bytes are freed and decoded again on request.
    const std::weak_ptr<const Bytes> watch = held.front();
    held.clear();
    // Expiry also shows that neither document, the original or its copy, keeps the buffer alive.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(*doc.bin_data_contents[0].bin_data_shared_bytes(), picture);
    EXPECT_EQ(resolver->decodes.load(), 2);
}

TEST(BinDataSharing, InMemoryItemsAndResolver) {
    const BinDataContent item = BinDataContent::in_memory(3, Bytes(101, 1), "bmp");
    EXPECT_FALSE(item.bin_data_bytes_limited(100));
    EXPECT_EQ(item.bin_data_bytes_limited(101), Bytes(101, 1));
    // Both temporaries live until the statement ends, so equal addresses cannot come from a freed
    // buffer being reused.
    EXPECT_EQ(item.bin_data_shared_bytes().get(), item.bin_data_shared_bytes().get());
    EXPECT_FALSE(item.bin_data_shared_bytes_limited(100));
    EXPECT_EQ(item.bin_data_size(), 101u);
    EXPECT_EQ(item.cached_bin_data_bytes(), Bytes(101, 1));

    auto resolver = std::make_shared<InMemoryBinResolver>();
    resolver->add("a.png", Bytes(10, 2));
    const BinDataContent lazy = BinDataContent::lazy(4, "a.png", resolver, "png");
    EXPECT_EQ(lazy.bin_data_shared_bytes().get(), lazy.bin_data_shared_bytes().get());
    EXPECT_EQ(lazy.bin_data_size(), 10u);
    EXPECT_EQ(lazy.cached_bin_data_bytes(), Bytes(10, 2));
    const BinDataContent missing = BinDataContent::lazy(5, "b.png", resolver, "png");
    EXPECT_EQ(missing.bin_data_size(), 0u);
    // The shared accessor returns an empty buffer for a missing item, never null, while the
    // limited one below returns no value.
    EXPECT_TRUE(missing.bin_data_shared_bytes()->empty());
    EXPECT_FALSE(missing.bin_data_bytes_limited(100));
}

}  // namespace
}  // namespace drel::model
