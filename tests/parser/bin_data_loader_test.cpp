// HWP 5 items: decoding stored item bytes and the resolver over the file's
// container (strict and tolerant).

#include "parser/bin_data_loader.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/byte_cursor.h"
#include "base/inflate.h"
#include "platform/cfb.h"
#include "platform/cfb_writer.h"

namespace drel::parser {
namespace {

using namespace drel::model;

// The eight bytes a compound file begins with. The tests put them either first or behind a
// four-byte prefix, to show when the decoder cuts that prefix off.
const Bytes kCfbSig = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

Bytes repeated(std::string_view s, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), s.begin(), s.end());
    return out;
}

BinDataEntry entry(uint16_t id, BinDataType type, std::optional<std::string> ext) {
    BinDataEntry e;
    e.id = id;
    e.data_type = type;
    e.extension = std::move(ext);
    return e;
}

TEST(BinDataDecoding, Cases) {
    const Bytes plain = repeated("picture bytes ", 20);
    // Thirteen bytes: a four-byte prefix, the signature and one more. As a storage item the first
    // four go and nine remain; as a plain item all thirteen stay.
    Bytes ole = {4, 0, 0, 0};
    ole.insert(ole.end(), kCfbSig.begin(), kCfbSig.end());
    ole.push_back(1);
    // Here the signature stands at the front, so even a storage item must come back whole, all
    // twelve bytes.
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
    // The limit includes its own value: ten bytes pass a limit of 10, eleven give no result. A
    // first byte of 0xFF names deflate block type 3, which is reserved, so those items cannot be
    // inflated and come back as stored, still held to the limit: three bytes against 2 are
    // refused.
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

    // Measuring an item gives the size decoding it gives, whichever way the
    // decoder takes (whole, streamed, truncated, over the limit).
    Bytes truncated = base::deflate(repeated("truncated ", 500), base::InflateFormat::Raw);
    // Half of a valid stream: the test does not fix what decoding makes of it, only that measuring
    // agrees.
    truncated.resize(truncated.size() / 2);
    const Bytes zeros(1 << 20, 0);
    // The cases added here leave the result empty, since the loop below compares with what the
    // decoder returns and does not read that field.
    std::vector<Case> measured(std::begin(cases), std::end(cases));
    measured.push_back({"truncated raw deflate", truncated, 1 << 20, false, {}});
    measured.push_back({"thousandfold expansion", base::deflate(zeros, base::InflateFormat::Raw), 2 << 20, false, {}});
    measured.push_back({"thousandfold past the limit", base::deflate(zeros, base::InflateFormat::Raw), 1 << 19, false, {}});
    measured.push_back({"zlib storage with prefix", base::deflate(ole, base::InflateFormat::Zlib), 100, true, {}});
    measured.push_back({"empty", {}, 100, true, {}});
    for (const Case& c : measured) {
        const std::optional<Bytes> decoded = decode_bin_data_stream(c.stored, c.limit, c.storage);
        // A refused item has no size, which differs from an item that decodes to zero bytes and
        // measures 0.
        const std::optional<uint64_t> want = decoded ? std::optional<uint64_t>(decoded->size()) : std::nullopt;
        EXPECT_EQ(measure_bin_data_stream(c.stored, c.limit, c.storage), want) << c.name;
    }

    // The largest limit means no cap.
    const auto unlimited = decompress_stream_limited(base::deflate(plain, base::InflateFormat::Raw), UINT64_MAX);
    // A check written as limit + 1 would wrap to 0 at this limit and refuse every stream.
    ASSERT_TRUE(unlimited);
    EXPECT_EQ(*unlimited, plain);
    // Unlike decode_bin_data_stream, this call does not fall back to the stored bytes: the same
    // three bytes are an error.
    const auto garbage = decompress_stream_limited(Bytes{0xFF, 0xFF, 0x01}, 100);
    ASSERT_FALSE(garbage);
    EXPECT_TRUE(std::holds_alternative<CfbError::DecompressError>(garbage.error().value));
    const auto over = decompress_stream_limited(base::deflate(eleven, base::InflateFormat::Zlib), 10);
    ASSERT_FALSE(over);
    EXPECT_EQ(to_string(over.error()), "스트림이 10 바이트 상한을 초과했습니다");
}

// An HWP 5 compound file holding the given BinData streams.
Bytes hwp5_file(const std::vector<std::pair<std::string, Bytes>>& streams) {
    // The header is all zeros, since the tests pass the compressed flag to open themselves. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    platform::CfbWriter w;
    EXPECT_TRUE(w.add_stream("/FileHeader", Bytes(256, 0)));
    for (const auto& [path, data] : streams) EXPECT_TRUE(w.add_stream(path, data));
    return w.finish();
}

TEST(Hwp5BinResolver, ReadsItemsAndReportsFailures) {
    // Four characters fifty times make 200 bytes, which the limits of 200 and 199 below depend on.
    const Bytes png = repeated("png!", 50);
    const Bytes stored_plain = {0xFF, 0xFF, 0x01, 0x02};
    const Bytes file = hwp5_file({
        {"/BinData/BIN0001.png", base::deflate(png, base::InflateFormat::Raw)},
        {"/BinData/BIN0002.dat", stored_plain},
    });
    // Item 3 is listed but has no stream in the file, so its reads show how a missing item is
    // reported.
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
    // The raw read gives the stored bytes without inflating them, along with the flag passed to
    // open.
    const auto raw = r.read_raw("BIN0001.png");
    ASSERT_TRUE(raw);
    EXPECT_TRUE(raw->compressed);
    EXPECT_EQ(raw->bytes, base::deflate(png, base::InflateFormat::Raw));
    // The loads above left nothing cached under this name.
    EXPECT_FALSE(r.cached("BIN0001.png"));

    // A missing item: size 0, empty, absent; load warns once and is empty.
    EXPECT_EQ(r.size("BIN0003.gif"), 0u);
    EXPECT_TRUE(r.is_empty("BIN0003.gif"));
    EXPECT_FALSE(r.load_limited("BIN0003.gif", 100));
    EXPECT_FALSE(r.read_raw("BIN0003.gif"));
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(r.load("BIN0003.gif").empty());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "경고: BinData 'BIN0003.gif' 로드 실패: 스트림 없음: /BinData/BIN0003.gif\n");
}

TEST(Hwp5BinResolver, WholeLoadsAreCapped) {
    // The cap applies to the inflated size: 5000 equal bytes deflate to far fewer than 4999, yet a
    // cap of 4999 refuses them.
    const Bytes big(5000, 'z');
    const Bytes file = hwp5_file({{"/BinData/BIN0001.bin", base::deflate(big, base::InflateFormat::Raw)}});
    auto resolver = Hwp5BinResolver::open(file, {entry(1, BinDataType::Embedding, "bin")}, true);
    ASSERT_TRUE(resolver);
    EXPECT_EQ((*resolver)->load_limit(), kBinDataLoadLimit);
    (*resolver)->set_load_limit(4999);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE((*resolver)->load("BIN0001.bin").empty());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "경고: BinData 'BIN0001.bin' 로드 실패: 스트림이 4999 바이트 상한을 초과했습니다\n");
    (*resolver)->set_load_limit(5000);
    // A refused load is not remembered: once the cap reaches 5000, the same resolver returns the
    // item.
    EXPECT_EQ((*resolver)->load("BIN0001.bin"), big);
}

// Items in regular sectors, in the mini stream and inside a storage, one of
// them with a broken chain: the resolver (which keeps only /BinData of its
// container) answers as reading through the whole container does.
TEST(Hwp5BinResolver, ReadsEveryKindOfItemAsTheWholeContainer) {
    auto stored = [](size_t n, uint8_t seed) {
        Bytes b(n);
        // Adding i >> 9 makes each 512-byte sector differ from its neighbour. Without it 7 × 512 =
        // 3584, a multiple of 256, would repeat the same bytes in each sector, and sectors read in
        // the wrong order would go unnoticed.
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
    // Header offset 76 holds the number of the first FAT sector. The header fills the first 512
    // bytes, so sector n begins at (n + 1) * 512.
    const size_t fat = (base::ByteCursor::peek<uint32_t>(file, 76) + 1) * 512;
    // FAT entries are four little-endian bytes. The entry of the item's second sector, bmp + 1, is
    // pointed back at bmp, which relies on the writer having placed the stream in consecutive
    // sectors.
    for (int i = 0; i < 4; ++i) file[fat + (bmp + 1) * 4 + i] = static_cast<uint8_t>(bmp >> (8 * i));  // a loop
    // The container is opened again to see the changed bytes. Opening still succeeds, as the loop
    // shows only when that stream is read.
    whole = platform::CompoundFile::open(file);
    ASSERT_TRUE(whole);
    auto whole_streams = open_cfb(file);
    ASSERT_TRUE(whole_streams);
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
    // Item paths are matched without regard to case.
    EXPECT_EQ(r.load("bin0003.ole/CONTENTS"), ole);
    EXPECT_FALSE(r.load_limited("BIN0003.OLE", kBinDataReadLimit));
    // The stream that is itself a storage item loses the prefix: 52 stored bytes become 48, while
    // Contents inside BIN0003.OLE keeps all 52.
    EXPECT_EQ(r.load("BIN0005.OLE"), Bytes(ole.begin() + 4, ole.end()));
    EXPECT_EQ(r.load_limited("BIN0005.OLE", 100), Bytes(ole.begin() + 4, ole.end()));
    // The broken item fails with the container's own text, on every read.
    EXPECT_FALSE(r.load_limited("BIN0004.bmp", kBinDataReadLimit));
    EXPECT_FALSE(r.read_raw("BIN0004.bmp"));
    EXPECT_EQ(r.size("BIN0004.bmp"), 0u);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(r.load("BIN0004.bmp").empty());
    EXPECT_TRUE(r.load("BIN0003.OLE").empty());
    // The name is looked up below /BinData, so the /FileHeader at the root is not found.
    EXPECT_TRUE(r.load("FileHeader").empty());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "경고: BinData 'BIN0004.bmp' 로드 실패: 스트림 읽기 실패: /BinData/BIN0004.bmp: " + broken.error() + "\n" +
                  "경고: BinData 'BIN0003.OLE' 로드 실패: 스트림 없음: /BinData/BIN0003.OLE\n"
                  "경고: BinData 'FileHeader' 로드 실패: 스트림 없음: /BinData/FileHeader\n");
    // Reads through the whole container, limited as the resolver limits them.
    for (const char* name : {"BIN0001.png", "BIN0002.jpg", "BIN0003.OLE/Contents", "BIN0004.bmp", "BIN0005.OLE"}) {
        // The limits lie on both sides of the 64-byte mini sector, the 512-byte sector and the
        // item sizes 300 and 6000, where an off-by-one in either reader would show.
        for (uint64_t limit : {uint64_t{0}, uint64_t{63}, uint64_t{64}, uint64_t{299}, uint64_t{300}, uint64_t{511},
                               uint64_t{512}, uint64_t{4999}, uint64_t{5999}, uint64_t{6000}, kBinDataReadLimit}) {
            auto direct = whole_streams->read(std::string("/BinData/") + name, limit);
            const bool storage = std::string_view(name) == "BIN0005.OLE";
            const std::optional<Bytes> want = direct ? decode_bin_data_stream(*direct, limit, storage) : std::nullopt;
            EXPECT_EQ(r.load_limited(name, limit), want) << name << " " << limit;
            if (limit == kBinDataReadLimit) EXPECT_EQ(r.size(name), want ? want->size() : 0u) << name;
        }
    }
}

TEST(Hwp5BinResolver, TolerantContainerFindsItemsByBareName) {
    Bytes ole = {4, 0, 0, 0};
    ole.insert(ole.end(), kCfbSig.begin(), kCfbSig.end());
    ole.insert(ole.end(), 20, 7);
    // The item lies under /Other, so it is found by its last name part alone. It has 32 bytes, 28
    // once the prefix is cut.
    const Bytes file = hwp5_file({{"/Other/BIN0005.OLE", ole}});
    auto resolver = Hwp5BinResolver::open(file, {entry(5, BinDataType::Storage, std::nullopt)}, false,
                                          platform::CfbMode::Tolerant);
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
    ::testing::internal::CaptureStderr();
    // The tolerant warning names the bare item, with no /BinData path in front.
    EXPECT_TRUE(r.load("BIN0009.OLE").empty());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "경고: BinData 'BIN0009.OLE' 로드 실패 (lenient): 스트림 없음: BIN0009.OLE\n");
}

}  // namespace
}  // namespace drel::parser
