// Binary items: naming, decoding, the resolvers and buffer sharing.

#include <gtest/gtest.h>

#include <atomic>

#include <fmt/format.h>

#include "base/byte_cursor.h"
#include "base/inflate.h"
#include "model/bin_data.h"
#include "model/bin_data_resolvers.h"
#include "model/document.h"
#include "platform/cfb.h"
#include "platform/cfb_writer.h"
#include "platform/zip_reader.h"
#include "platform/zip_writer.h"

namespace drel::model {
namespace {

const Bytes kCfbSig = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

Bytes repeated(std::string_view s, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), s.begin(), s.end());
    return out;
}

BinDataEntry entry(uint16_t id, BinDataType type, std::optional<std::string> ext, uint8_t compression = 0) {
    BinDataEntry e;
    e.id = id;
    e.data_type = type;
    e.extension = std::move(ext);
    e.compression = compression;
    return e;
}

TEST(BinDataNaming, StreamNames) {
    EXPECT_EQ(bin_data_stream_name(entry(10, BinDataType::Embedding, "png")), "BIN000A.png");
    EXPECT_EQ(bin_data_stream_name(entry(10, BinDataType::Embedding, std::nullopt)), "BIN000A.dat");
    EXPECT_EQ(bin_data_stream_name(entry(10, BinDataType::Storage, std::nullopt)), "BIN000A.OLE");
    EXPECT_EQ(bin_data_stream_name(entry(1, BinDataType::Embedding, "png")), "BIN0001.png");
    EXPECT_EQ(bin_data_stream_name(entry(0x2A, BinDataType::Storage, std::nullopt)), "BIN002A.OLE");
    EXPECT_EQ(bin_data_stream_name(entry(0x1234, BinDataType::Embedding, "jpg")), "BIN1234.jpg");
    EXPECT_EQ(bin_data_stream_name(entry(1, BinDataType::Embedding, "")), "BIN0001.");
}

TEST(BinDataNaming, CompressionMapAndStorageNames) {
    const std::vector<BinDataEntry> entries = {
        entry(1, BinDataType::Embedding, "png", 0), entry(2, BinDataType::Embedding, "png", 1),
        entry(3, BinDataType::Embedding, "png", 2), entry(4, BinDataType::Storage, std::nullopt, 0),
        entry(0, BinDataType::Link, std::nullopt, 1),
    };
    const BinDataCompressionMap off = build_bin_data_compression_map(entries, false);
    EXPECT_EQ(off.size(), 4u);
    EXPECT_FALSE(off.at("BIN0001.png"));
    EXPECT_TRUE(off.at("BIN0002.png"));
    EXPECT_FALSE(off.at("BIN0003.png"));
    EXPECT_FALSE(off.at("BIN0004.OLE"));
    const BinDataCompressionMap on = build_bin_data_compression_map(entries, true);
    EXPECT_TRUE(on.at("BIN0001.png"));
    EXPECT_FALSE(on.at("BIN0003.png"));
    EXPECT_EQ(bin_data_ole_streams(entries), std::vector<std::string>{"BIN0004.OLE"});
}

TEST(BinDataDecoding, Cases) {
    const Bytes plain = repeated("picture bytes ", 20);
    Bytes ole = {4, 0, 0, 0};
    ole.insert(ole.end(), kCfbSig.begin(), kCfbSig.end());
    ole.push_back(1);
    Bytes ole_no_prefix(kCfbSig);
    ole_no_prefix.insert(ole_no_prefix.end(), {9, 9, 9, 9});
    struct Case {
        const char* name;
        Bytes stored;
        uint64_t limit;
        bool storage;
        std::optional<Bytes> result;
    };
    const Bytes ten(10, 'a');
    const Bytes eleven(11, 'a');
    const Case cases[] = {
        {"raw deflate", base::deflate(plain, base::InflateFormat::Raw), 1 << 20, false, plain},
        {"zlib wrapped", base::deflate(plain, base::InflateFormat::Zlib), 1 << 20, false, plain},
        {"stored although compressed", {0xFF, 0xFF, 0x01}, 100, false, Bytes{0xFF, 0xFF, 0x01}},
        {"stored bytes that begin like deflate", {4, 0, 0, 0, 1, 2}, 100, false, Bytes{4, 0, 0, 0, 1, 2}},
        {"stored and too long", {0xFF, 0xFF, 0x01}, 2, false, std::nullopt},
        {"inflates to exactly the limit", base::deflate(ten, base::InflateFormat::Raw), 10, false, ten},
        {"inflates past the limit", base::deflate(eleven, base::InflateFormat::Raw), 10, false, std::nullopt},
        {"storage with length prefix", base::deflate(ole, base::InflateFormat::Raw), 100, true,
         Bytes(ole.begin() + 4, ole.end())},
        {"storage without prefix", base::deflate(ole_no_prefix, base::InflateFormat::Raw), 100, true, ole_no_prefix},
        {"short storage unchanged", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 100, true,
         Bytes(10, 0xFF)},
        {"prefix kept for non-storage", base::deflate(ole, base::InflateFormat::Raw), 100, false, ole},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_bin_data_stream(c.stored, c.limit, c.storage), c.result) << c.name;

    // The largest limit means no cap.
    const auto unlimited = decompress_stream_limited(base::deflate(plain, base::InflateFormat::Raw), UINT64_MAX);
    ASSERT_TRUE(unlimited);
    EXPECT_EQ(*unlimited, plain);
    const auto garbage = decompress_stream_limited(Bytes{0xFF, 0xFF, 0x01}, 100);
    ASSERT_FALSE(garbage);
    EXPECT_TRUE(std::holds_alternative<CfbError::DecompressError>(garbage.error().value));
    const auto over = decompress_stream_limited(base::deflate(eleven, base::InflateFormat::Zlib), 10);
    ASSERT_FALSE(over);
    EXPECT_EQ(to_string(over.error()), "스트림이 10 바이트 상한을 초과했습니다");
}

// An HWP 5 compound file holding the given BinData streams.
Bytes hwp5_file(const std::vector<std::pair<std::string, Bytes>>& streams) {
    platform::CfbWriter w;
    EXPECT_TRUE(w.add_stream("/FileHeader", Bytes(256, 0)));
    for (const auto& [path, data] : streams) EXPECT_TRUE(w.add_stream(path, data));
    return w.finish();
}

TEST(Hwp5BinResolver, ReadsItemsAndReportsFailures) {
    const Bytes png = repeated("png!", 50);
    const Bytes stored_plain = {0xFF, 0xFF, 0x01, 0x02};
    const Bytes file = hwp5_file({
        {"/BinData/BIN0001.png", base::deflate(png, base::InflateFormat::Raw)},
        {"/BinData/BIN0002.dat", stored_plain},
    });
    const std::vector<BinDataEntry> entries = {entry(1, BinDataType::Embedding, "png"),
                                               entry(2, BinDataType::Embedding, std::nullopt),
                                               entry(3, BinDataType::Embedding, "gif")};
    auto resolver = Hwp5BinResolver::open(file, entries, true);
    ASSERT_TRUE(resolver);
    const Hwp5BinResolver& r = **resolver;
    EXPECT_EQ(r.debug_text(), "Hwp5BinResolver { ole_streams: 0 }");
    EXPECT_EQ(r.load("BIN0001.png"), png);
    EXPECT_EQ(r.load_limited("BIN0001.png", 200), png);
    EXPECT_FALSE(r.load_limited("BIN0001.png", 199));
    EXPECT_EQ(r.size("BIN0001.png"), 200u);
    EXPECT_FALSE(r.is_empty("BIN0001.png"));
    // Stored uncompressed although the header says compressed.
    EXPECT_EQ(r.load("BIN0002.dat"), stored_plain);
    EXPECT_EQ(r.load_limited("BIN0002.dat", 100), stored_plain);
    const auto raw = r.read_raw("BIN0001.png");
    ASSERT_TRUE(raw);
    EXPECT_TRUE(raw->compressed);
    EXPECT_EQ(raw->bytes, base::deflate(png, base::InflateFormat::Raw));
    EXPECT_FALSE(r.cached("BIN0001.png"));

    // A missing item: size 0, empty, absent; load warns once and is empty.
    EXPECT_EQ(r.size("BIN0003.gif"), 0u);
    EXPECT_TRUE(r.is_empty("BIN0003.gif"));
    EXPECT_FALSE(r.load_limited("BIN0003.gif", 100));
    EXPECT_FALSE(r.read_raw("BIN0003.gif"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(r.load("BIN0003.gif").empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "경고: BinData 'BIN0003.gif' 로드 실패: 스트림 없음: /BinData/BIN0003.gif\n");
}

TEST(Hwp5BinResolver, WholeLoadsAreCapped) {
    const Bytes big(5000, 'z');
    const Bytes file = hwp5_file({{"/BinData/BIN0001.bin", base::deflate(big, base::InflateFormat::Raw)}});
    auto resolver = Hwp5BinResolver::open(file, {entry(1, BinDataType::Embedding, "bin")}, true);
    ASSERT_TRUE(resolver);
    EXPECT_EQ((*resolver)->load_limit(), kBinDataLoadLimit);
    (*resolver)->set_load_limit(4999);
    testing::internal::CaptureStderr();
    EXPECT_TRUE((*resolver)->load("BIN0001.bin").empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "경고: BinData 'BIN0001.bin' 로드 실패: 스트림이 4999 바이트 상한을 초과했습니다\n");
    (*resolver)->set_load_limit(5000);
    EXPECT_EQ((*resolver)->load("BIN0001.bin"), big);
}

// Items in regular sectors, in the mini stream and inside a storage, one of
// them with a broken chain: the resolver (which keeps only /BinData of its
// container) answers as reading through the whole container does.
TEST(Hwp5BinResolver, ReadsEveryKindOfItemAsTheWholeContainer) {
    auto stored = [](size_t n, uint8_t seed) {
        Bytes b(n);
        for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 9));
        b[0] = 0xFF;  // neither raw deflate nor zlib: items are their stored bytes
        return b;
    };
    Bytes ole = {4, 0, 0, 0};
    ole.insert(ole.end(), kCfbSig.begin(), kCfbSig.end());
    ole.insert(ole.end(), 40, 3);
    platform::CfbWriter w;
    ASSERT_TRUE(w.add_stream("/FileHeader", Bytes(256, 0)));
    ASSERT_TRUE(w.add_stream("/BinData/BIN0001.png", stored(6000, 1)));   // regular sectors
    ASSERT_TRUE(w.add_stream("/BinData/BIN0002.jpg", stored(300, 2)));    // mini stream
    ASSERT_TRUE(w.add_stream("/BinData/BIN0003.OLE/Contents", ole));      // a storage
    ASSERT_TRUE(w.add_stream("/BinData/BIN0004.bmp", stored(5000, 4)));   // chain broken below
    ASSERT_TRUE(w.add_stream("/BinData/BIN0005.OLE", ole));               // a storage item's stream
    Bytes file = w.finish();
    auto whole = platform::CompoundFile::open(file);
    ASSERT_TRUE(whole);
    const uint32_t bmp = whole->entries()[*whole->find("/BinData/BIN0004.bmp")].start_sector;
    const size_t fat = (base::ByteCursor::peek<uint32_t>(file, 76) + 1) * 512;
    for (int i = 0; i < 4; ++i) file[fat + (bmp + 1) * 4 + i] = static_cast<uint8_t>(bmp >> (8 * i));  // a loop
    whole = platform::CompoundFile::open(file);
    ASSERT_TRUE(whole);
    const auto broken = whole->read("/BinData/BIN0004.bmp");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), fmt::format("체인 순환: 섹터 {}", bmp));

    const std::vector<BinDataEntry> entries = {
        entry(1, BinDataType::Embedding, "png"), entry(2, BinDataType::Embedding, "jpg"),
        entry(3, BinDataType::Storage, std::nullopt), entry(4, BinDataType::Embedding, "bmp"),
        entry(5, BinDataType::Storage, std::nullopt)};
    auto resolver = Hwp5BinResolver::open(file, entries, false);
    ASSERT_TRUE(resolver);
    const Hwp5BinResolver& r = **resolver;
    EXPECT_EQ(r.load("BIN0001.png"), stored(6000, 1));
    EXPECT_EQ(r.load_limited("BIN0001.png", 6000), stored(6000, 1));
    EXPECT_FALSE(r.load_limited("BIN0001.png", 5999));
    EXPECT_EQ(r.load("BIN0002.jpg"), stored(300, 2));
    EXPECT_EQ(r.load_limited("BIN0002.jpg", 300), stored(300, 2));
    EXPECT_FALSE(r.load_limited("BIN0002.jpg", 299));
    // Streams inside a storage item are reachable by path, as before; the
    // storage itself is no stream.
    EXPECT_EQ(r.load("BIN0003.OLE/Contents"), ole);
    EXPECT_EQ(r.load("bin0003.ole/CONTENTS"), ole);
    EXPECT_FALSE(r.load_limited("BIN0003.OLE", kBinDataReadLimit));
    EXPECT_EQ(r.load("BIN0005.OLE"), Bytes(ole.begin() + 4, ole.end()));
    EXPECT_EQ(r.load_limited("BIN0005.OLE", 100), Bytes(ole.begin() + 4, ole.end()));
    // The broken item fails with the container's own text, on every read.
    EXPECT_FALSE(r.load_limited("BIN0004.bmp", kBinDataReadLimit));
    EXPECT_FALSE(r.read_raw("BIN0004.bmp"));
    EXPECT_EQ(r.size("BIN0004.bmp"), 0u);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(r.load("BIN0004.bmp").empty());
    EXPECT_TRUE(r.load("BIN0003.OLE").empty());
    EXPECT_TRUE(r.load("FileHeader").empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "경고: BinData 'BIN0004.bmp' 로드 실패: 스트림 읽기 실패: /BinData/BIN0004.bmp: " + broken.error() + "\n" +
                  "경고: BinData 'BIN0003.OLE' 로드 실패: 스트림 없음: /BinData/BIN0003.OLE\n"
                  "경고: BinData 'FileHeader' 로드 실패: 스트림 없음: /BinData/FileHeader\n");
    // Reads through the whole container, limited as the resolver limits them.
    for (const char* name : {"BIN0001.png", "BIN0002.jpg", "BIN0003.OLE/Contents", "BIN0004.bmp", "BIN0005.OLE"}) {
        for (uint64_t limit : {uint64_t{0}, uint64_t{63}, uint64_t{64}, uint64_t{299}, uint64_t{300}, uint64_t{511},
                               uint64_t{512}, uint64_t{4999}, uint64_t{5999}, uint64_t{6000}, kBinDataReadLimit}) {
            auto direct = read_bin_data_stream_limited(*whole, name, limit);
            const bool storage = std::string_view(name) == "BIN0005.OLE";
            const std::optional<Bytes> want = direct ? decode_bin_data_stream(*direct, limit, storage) : std::nullopt;
            EXPECT_EQ(r.load_limited(name, limit), want) << name << " " << limit;
        }
    }
}

TEST(LenientHwp5BinResolver, FindsItemsByBareName) {
    Bytes ole = {4, 0, 0, 0};
    ole.insert(ole.end(), kCfbSig.begin(), kCfbSig.end());
    ole.insert(ole.end(), 20, 7);
    const Bytes file = hwp5_file({{"/Other/BIN0005.OLE", ole}});
    auto resolver = LenientHwp5BinResolver::open(file, {entry(5, BinDataType::Storage, std::nullopt)}, false);
    ASSERT_TRUE(resolver);
    const auto& r = **resolver;
    EXPECT_EQ(r.debug_text(), "LenientHwp5BinResolver { ole_streams: 1 }");
    EXPECT_EQ(r.load("BIN0005.OLE"), Bytes(ole.begin() + 4, ole.end()));
    EXPECT_EQ(r.load_limited("BIN0005.OLE", ole.size()), Bytes(ole.begin() + 4, ole.end()));
    // The tolerant path refuses by the stored length first.
    EXPECT_FALSE(r.load_limited("BIN0005.OLE", ole.size() - 1));
    const auto raw = r.read_raw("BIN0005.OLE");
    ASSERT_TRUE(raw);
    EXPECT_FALSE(raw->compressed);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(r.load("BIN0009.OLE").empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "경고: BinData 'BIN0009.OLE' 로드 실패 (lenient): 스트림 없음: /BinData/BIN0009.OLE\n");
}

TEST(HwpxBinResolver, ReadsPackageEntries) {
    platform::ZipWriter w;
    const Bytes png = repeated("hwpx", 30);
    w.add("BinData/image1.png", png);
    auto bytes = w.finish();
    ASSERT_TRUE(bytes);
    auto archive = platform::ZipArchive::open(make_shared_bytes(*bytes));
    ASSERT_TRUE(archive);
    HwpxBinResolver r(std::move(*archive));
    EXPECT_EQ(r.debug_text(), "HwpxBinResolver");
    EXPECT_EQ(r.load("BinData/image1.png"), png);
    EXPECT_EQ(r.load_limited("BinData/image1.png", 120), png);
    EXPECT_FALSE(r.load_limited("BinData/image1.png", 119));
    EXPECT_EQ(r.size("BinData/image1.png"), 120u);
    EXPECT_TRUE(r.is_empty("BinData/missing.png"));
    EXPECT_FALSE(r.read_raw("BinData/image1.png"));
    EXPECT_FALSE(r.cached("BinData/image1.png"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(r.load("BinData/missing.png").empty());
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warning.rfind("경고: BinData 'BinData/missing.png' 로드 실패: 필수 파일 누락: BinData/missing.png: ", 0), 0u)
        << warning;
}

// Stores deflated items and counts how often it decodes one.
class CountingResolver final : public BinDataResolver {
public:
    mutable std::atomic<int> decodes{0};
    Bytes stored;

    std::string debug_text() const override { return "CountingResolver"; }
    Bytes load(std::string_view name) const override { return load_limited(name, kBinDataLoadLimit).value_or(Bytes{}); }
    std::optional<Bytes> load_limited(std::string_view name, uint64_t limit) const override {
        if (name != "BIN0001.png") return std::nullopt;
        ++decodes;
        return decode_bin_data_stream(stored, limit, false);
    }
};

TEST(BinDataSharing, OnePictureReferencedManyTimesIsOneBuffer) {
    auto resolver = std::make_shared<CountingResolver>();
    const Bytes picture = repeated("a large picture ", 4096);
    resolver->stored = base::deflate(picture, base::InflateFormat::Raw);

    HwpDocument doc;
    doc.bin_data_contents.push_back(BinDataContent::lazy(1, "BIN0001.png", resolver, "png"));
    // 100 pictures refer to the item; each asks for its bytes while the
    // others still hold theirs.
    std::vector<SharedBytes> held;
    for (int i = 0; i < 100; ++i) {
        const BinDataContent* item = doc.find_bin_data(1);
        ASSERT_NE(item, nullptr);
        held.push_back(i % 2 ? item->bin_data_shared_bytes()
                             : item->bin_data_shared_bytes_limited(kBinDataReadLimit));
    }
    EXPECT_EQ(resolver->decodes.load(), 1);
    for (const SharedBytes& b : held) EXPECT_EQ(b.get(), held.front().get());
    EXPECT_EQ(*held.front(), picture);
    EXPECT_EQ(held.front().use_count(), 100);
    // Size answers from the live buffer as well; a smaller limit refuses it.
    EXPECT_EQ(doc.bin_data_contents[0].bin_data_size(), picture.size());
    EXPECT_FALSE(doc.bin_data_contents[0].bin_data_shared_bytes_limited(10));
    EXPECT_EQ(resolver->decodes.load(), 1);

    // Document copies share the item and the buffer too.
    HwpDocument copy = doc;
    EXPECT_EQ(copy.bin_data_contents[0].bin_data_shared_bytes().get(), held.front().get());

    // Once every holder let go, the bytes are freed and decoded again on request.
    const std::weak_ptr<const Bytes> watch = held.front();
    held.clear();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(*doc.bin_data_contents[0].bin_data_shared_bytes(), picture);
    EXPECT_EQ(resolver->decodes.load(), 2);
}

TEST(BinDataSharing, InMemoryItemsAndResolver) {
    const BinDataContent item = BinDataContent::in_memory(3, Bytes(101, 1), "bmp");
    EXPECT_FALSE(item.bin_data_bytes_limited(100));
    EXPECT_EQ(item.bin_data_bytes_limited(101), Bytes(101, 1));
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
    EXPECT_TRUE(missing.bin_data_shared_bytes()->empty());
    EXPECT_FALSE(missing.bin_data_bytes_limited(100));
}

}  // namespace
}  // namespace drel::model
