/*
 * Checks what write_compound_file puts into a file, byte by byte at known offsets, and then reads
 * the result back through the strict CompoundFile. The layout tests fix the order of sectors:
 * directory, stream data, mini FAT, FAT and, for large files, DIFAT. The path tests cover how
 * spellings, long names and conflicts are resolved before anything is laid out. The last test
 * requires CfbWriter to give the same bytes for the same streams in the same order.
 */
#include "platform/cfb_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_cursor.h"
#include "base/utf.h"
#include "platform/cfb.h"

namespace drel::platform {
namespace {

using Bytes = std::vector<uint8_t>;

// Adding i >> 8 changes the values every 256 bytes, where i * 13 alone would start over, so
// exchanged sectors show up as different content.
Bytes pattern(size_t n, uint8_t seed) {
    Bytes v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 13 + (i >> 8));
    return v;
}

uint32_t u32_at(const Bytes& f, size_t off) { return base::ByteCursor::peek<uint32_t>(f, off); }
uint16_t u16_at(const Bytes& f, size_t off) { return base::ByteCursor::peek<uint16_t>(f, off); }

// The directory lies from sector 0 on: entry i at 512 + 128 i.
struct Dir {
    // Holds a reference, so the bytes must outlive the Dir; do not build one from a temporary.
    const Bytes& f;
    size_t at(size_t i) const { return 512 + 128 * i; }
    std::string name(size_t i) const {
        const size_t len = u16_at(f, at(i) + 64);
        std::vector<uint16_t> units;
        // The stored length counts bytes and includes the closing NUL, which the k + 2 < len test
        // leaves out. For "A" the length is 4, so only k = 0 is read. A length of 0 gives an empty
        // name.
        for (size_t k = 0; k + 2 < len; k += 2) units.push_back(u16_at(f, at(i) + k));
        return base::utf16_to_utf8_lossy(units);
    }
    uint32_t left(size_t i) const { return u32_at(f, at(i) + 68); }
    uint32_t right(size_t i) const { return u32_at(f, at(i) + 72); }
    uint32_t child(size_t i) const { return u32_at(f, at(i) + 76); }
    uint32_t start(size_t i) const { return u32_at(f, at(i) + 116); }
    // Reads the low four bytes of the eight-byte size field, enough for the sizes used here.
    uint32_t size(size_t i) const { return u32_at(f, at(i) + 120); }
};

Bytes write(std::vector<std::pair<std::string, Bytes>> items) {
    std::vector<CfbStreamInput> in;
    for (const auto& [p, d] : items) in.push_back({p, d});
    auto file = write_compound_file(in);
    // The ASSERT macros need a function returning void, so a failure is recorded with EXPECT and
    // the caller gets empty bytes to go on with.
    EXPECT_TRUE(file) << file.error();
    return file ? std::move(*file) : Bytes{};
}

Bytes read_back(const Bytes& file, const std::string& path) {
    auto cf = CompoundFile::open(file, CfbMode::Strict);
    EXPECT_TRUE(cf) << cf.error();
    if (!cf) return {};
    auto r = cf->read(path);
    EXPECT_TRUE(r) << path << ": " << r.error();
    return r ? std::move(*r) : Bytes{};
}

TEST(CfbWriterLayout, OneSmallStreamGivesFourSectors) {
    const Bytes data = pattern(10, 1);
    const Bytes f = write({{"/A", data}});
    // 2560 = 5 * 512: the header and four sectors.
    ASSERT_EQ(f.size(), 2560u);
    // Directory 0, mini stream 1, mini FAT 2, FAT 3.
    EXPECT_EQ(u32_at(f, 44), 1u);           // FAT sectors
    EXPECT_EQ(u32_at(f, 48), 0u);           // first directory sector
    EXPECT_EQ(u32_at(f, 60), 2u);           // first mini FAT sector
    EXPECT_EQ(u32_at(f, 64), 1u);           // mini FAT sectors
    EXPECT_EQ(u32_at(f, 68), 0xFFFFFFFEu);  // no DIFAT
    EXPECT_EQ(u32_at(f, 76), 3u);
    EXPECT_EQ(u32_at(f, 80), 0xFFFFFFFFu);
    const size_t fat = 512 + 3 * 512;
    // The directory, the mini stream and the mini FAT are chains of one sector, each ending at
    // once. Sector 3 is marked as belonging to the FAT itself, and entries past the last sector
    // are free.
    const uint32_t want_fat[] = {0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(u32_at(f, fat + 4 * i), want_fat[i]) << i;
    EXPECT_EQ(u32_at(f, fat + 508), 0xFFFFFFFFu);
    const size_t mini_fat = 512 + 2 * 512;
    EXPECT_EQ(u32_at(f, mini_fat), 0xFFFFFFFEu);
    EXPECT_EQ(u32_at(f, mini_fat + 4), 0xFFFFFFFFu);
    Dir d{f};
    EXPECT_EQ(d.name(0), "Root Entry");
    EXPECT_EQ(f[d.at(0) + 66], 5);
    EXPECT_EQ(d.start(0), 1u);
    // The root's size is that of the mini stream, which grows by whole mini sectors: 10 bytes of
    // data take up 64.
    EXPECT_EQ(d.size(0), 64u);
    EXPECT_EQ(d.child(0), 1u);
    EXPECT_EQ(d.name(1), "A");
    EXPECT_EQ(f[d.at(1) + 66], 2);
    EXPECT_EQ(f[d.at(1) + 67], 1);  // black
    // For a stream below the cutoff this counts mini sectors inside the mini stream, so 0 does not
    // mean the directory's sector 0.
    EXPECT_EQ(d.start(1), 0u);
    EXPECT_EQ(d.size(1), 10u);
    // Storages carry the fixed time, streams none.
    EXPECT_EQ(base::ByteCursor::peek<uint64_t>(f, d.at(0) + 100), 0x01DA5E8B80000000ULL);
    EXPECT_EQ(base::ByteCursor::peek<uint64_t>(f, d.at(1) + 108), 0u);
    // The two unused slots of the directory sector link nowhere.
    for (size_t i = 2; i < 4; ++i) {
        // All bits set means no link. A zero here would point to entry 0, the root.
        EXPECT_EQ(d.left(i), 0xFFFFFFFFu) << i;
        EXPECT_EQ(d.right(i), 0xFFFFFFFFu) << i;
        EXPECT_EQ(d.child(i), 0xFFFFFFFFu) << i;
        EXPECT_EQ(u16_at(f, d.at(i) + 64), 0) << i;
        EXPECT_EQ(f[d.at(i) + 66], 0) << i;
    }
    EXPECT_EQ(read_back(f, "/A"), data);
}

TEST(CfbWriterLayout, SizesAroundTheMiniStreamCutoff) {
    struct Case {
        size_t size;
        uint32_t start;       // start sector or mini sector
        uint32_t root_size;   // mini stream bytes
    };
    // 65 bytes need two mini sectors, so the root size is 128, and 4095 bytes need 64 of them, or
    // 4096. From 4096 bytes on the stream starts in regular sector 1, right after the directory,
    // and the mini stream stays empty. An empty stream has no sector and starts with the
    // end-of-chain marker.
    const Case cases[] = {{0, 0xFFFFFFFE, 0}, {1, 0, 64}, {64, 0, 64}, {65, 0, 128}, {4095, 0, 4096}, {4096, 1, 0},
                          {4097, 1, 0}};
    for (const auto& c : cases) {
        const Bytes data = pattern(c.size, 7);
        const Bytes f = write({{"/S", data}});
        Dir d{f};
        EXPECT_EQ(d.start(1), c.start) << c.size;
        EXPECT_EQ(d.size(1), c.size) << c.size;
        EXPECT_EQ(d.size(0), c.root_size) << c.size;
        if (c.size >= 4096) {
            // Regular sectors right after the directory, chained in order.
            const size_t sectors = (c.size + 511) / 512;
            const size_t fat = 512 + 512 * size_t(u32_at(f, 76));
            for (size_t k = 0; k < sectors; ++k)
                EXPECT_EQ(u32_at(f, fat + 4 * (1 + k)), k + 1 == sectors ? 0xFFFFFFFEu : uint32_t(2 + k));
        }
        EXPECT_EQ(read_back(f, "/S"), data) << c.size;
    }
}

TEST(CfbWriterLayout, LargeStreamNeedsDifat) {
    const Bytes big = pattern(20 * 1000 * 1000, 3);
    const Bytes f = write({{"/FileHeader", pattern(256, 1)}, {"/Big", big}});
    const uint32_t fat_sectors = u32_at(f, 44);
    const uint32_t difat_sectors = u32_at(f, 72);
    EXPECT_GT(fat_sectors, 109u);
    // The header lists 109 FAT sectors and each DIFAT sector 127 more, as its last entry links to
    // the next one. With 308 FAT sectors, 199 are left over, and (199 + 126) / 127 gives 2.
    EXPECT_EQ(difat_sectors, (fat_sectors - 109 + 126) / 127);
    // The DIFAT chain starts right after the FAT.
    const uint32_t first_fat = u32_at(f, 76);
    EXPECT_EQ(u32_at(f, 68), first_fat + fat_sectors);
    // The sum must match exactly, so nothing follows the DIFAT sectors.
    EXPECT_EQ(f.size(), 512u * (1 + first_fat + fat_sectors + difat_sectors));
    EXPECT_EQ(read_back(f, "/Big"), big);
    EXPECT_EQ(read_back(f, "/FileHeader"), pattern(256, 1));
}

TEST(CfbWriterLayout, SiblingsAreBalancedInDirectoryOrder) {
    const Bytes f = write({{"/S/BB", {1}}, {"/S/C", {2}}, {"/S/A", {3}}});
    Dir d{f};
    // 0 root, 1 S, 2 BB, 3 C, 4 A: sorted A, C, BB (shorter names first).
    EXPECT_EQ(d.child(1), 3u);
    EXPECT_EQ(d.left(3), 4u);
    EXPECT_EQ(d.right(3), 2u);
    for (size_t i : {2u, 4u}) {
        EXPECT_EQ(d.left(i), 0xFFFFFFFFu);
        EXPECT_EQ(d.right(i), 0xFFFFFFFFu);
        EXPECT_EQ(d.child(i), 0xFFFFFFFFu);
    }
    EXPECT_EQ(f[d.at(1) + 66], 1);
    EXPECT_EQ(d.start(1), 0u);
}

TEST(CfbWriterPaths, SpellingsOfOnePathNameOneStream) {
    // Backslashes, repeated separators and other case all lead to the same entry. The first
    // spelling gives the stored names, while the last input gives the data.
    const Bytes f = write({{"\\BinData\\a.bin", {1}}, {"/BinData/a.bin", {2}}, {"//BinData///a.bin", {3, 3}},
                           {"/bindata/A.BIN", {4, 4, 4}}});
    auto cf = CompoundFile::open(f, CfbMode::Strict);
    ASSERT_TRUE(cf) << cf.error();
    EXPECT_EQ(cf->walk().size(), 3u);  // root, BinData, a.bin
    Dir d{f};
    EXPECT_EQ(d.name(1), "BinData");
    EXPECT_EQ(d.name(2), "a.bin");
    EXPECT_EQ(read_back(f, "/BinData/a.bin"), (Bytes{4, 4, 4}));
}

TEST(CfbWriterPaths, LongNamesAreCutTo31Units) {
    const std::string name(40, 'n');
    const Bytes f = write({{"/" + name, {9}}});
    Dir d{f};
    // 31 units and the closing NUL make 32 * 2 = 64 bytes, the full name field.
    EXPECT_EQ(u16_at(f, d.at(1) + 64), 64);
    EXPECT_EQ(d.name(1), std::string(31, 'n'));
    // Two names equal in their first 31 units are one entry.
    const Bytes g = write({{"/" + name + "x", {1}}, {"/" + name + "y", {2}}});
    auto cf = CompoundFile::open(g, CfbMode::Strict);
    ASSERT_TRUE(cf);
    EXPECT_EQ(cf->walk().size(), 2u);
    // Both names are cut to the same 31 letters, so the second input replaces the data of the
    // first.
    EXPECT_EQ(read_back(g, "/" + std::string(31, 'n')), Bytes{2});
}

TEST(CfbWriterPaths, Refusals) {
    struct Case {
        std::vector<std::string> paths;
        std::string error;
    };
    // In the rows with two paths the first is accepted and the second conflicts with it. The match
    // ignores case, but the error repeats the path as the caller spelled it.
    const Case cases[] = {
        {{"/"}, "CFB 경로에 이름 세그먼트가 없다: /"},
        {{"\\\\"}, "CFB 경로에 이름 세그먼트가 없다: \\\\"},
        {{"/BodyText/Section0", "/BodyText"}, "CFB 경로 충돌: /BodyText 의 'BodyText' 가 이미 스토리지(으)로 존재한다"},
        {{"/FileHeader", "/FileHeader/x"}, "CFB 경로 충돌: /FileHeader/x 의 'FileHeader' 가 이미 스트림(으)로 존재한다"},
        {{"/FileHeader", "/fileheader/x"}, "CFB 경로 충돌: /fileheader/x 의 'fileheader' 가 이미 스트림(으)로 존재한다"},
    };
    for (const auto& c : cases) {
        std::vector<CfbStreamInput> in;
        const Bytes data = {1};
        for (const auto& p : c.paths) in.push_back({p, data});
        auto f = write_compound_file(in);
        ASSERT_FALSE(f) << c.error;
        EXPECT_EQ(f.error(), c.error);
    }
    EXPECT_EQ(cfb_sector_count_error(), "CFB sector count exceeds u32");
}

TEST(CfbWriterPaths, NameOrder) {
    struct Case {
        std::u16string a, b;
        bool less;
    };
    // The result is true only if a sorts before b. Length decides first, then the letters in upper
    // case: "abc" and "ABC" are equal, so neither is less. "Z" (0x5A) comes before "_" (0x5F).
    const Case cases[] = {{u"B", u"AA", true},   {u"AA", u"B", false}, {u"a", u"B", true},
                          {u"b", u"A", false},   {u"abc", u"ABC", false}, {u"Z", u"_", true}};
    for (const auto& c : cases) EXPECT_EQ(compare_entry_names(c.a, c.b), c.less);
    // Empty segments are dropped, so leading, doubled and trailing slashes do not matter.
    EXPECT_EQ(split_cfb_path("//a//b/"), (std::vector<std::string_view>{"a", "b"}));
    EXPECT_TRUE(split_cfb_path("///").empty());
}

// The owning fixture writer is the same layout.
TEST(CfbWriterLayout, OwningWriterMatches) {
    CfbWriter w;
    ASSERT_TRUE(w.add_stream("/FileHeader", pattern(256, 1)));
    ASSERT_TRUE(w.add_stream("/BodyText/Section0", pattern(5000, 2)));
    const Bytes a = w.finish();
    const Bytes b = write({{"/FileHeader", pattern(256, 1)}, {"/BodyText/Section0", pattern(5000, 2)}});
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace drel::platform
