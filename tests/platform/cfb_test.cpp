/*
 * Checks CompoundFile against containers that CfbWriter builds in memory. Most tests build a file,
 * overwrite chosen header, FAT or directory fields at computed offsets, and open the result in
 * strict mode, tolerant mode or both. Strict mode resolves full paths through the directory tree
 * and refuses damaged structure, while tolerant mode looks up the last path component and reads
 * what it can. The later tests compare two ways of reading one file: a container pruned by
 * retain_subtree against the whole one, and read_in_place against read. Both must agree on bytes
 * and on error texts, also after random damage.
 */
#include "platform/cfb.h"
#include "platform/cfb_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include <fmt/format.h>

#include "base/byte_cursor.h"

namespace drel::platform {
namespace {

// The i * 7 term alone repeats after 256 bytes, so all 512-byte sectors would look alike. Adding i
// >> 9 shifts the values by one per sector, and a reader that takes sectors in the wrong order
// gives different bytes.
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 9));
    return v;
}

uint32_t u32_at(const std::vector<uint8_t>& f, size_t off) { return base::ByteCursor::peek<uint32_t>(f, off); }
// Writes little-endian, the byte order of CFB fields, over bytes that must already exist: indexing
// is unchecked and the vector does not grow.
void set_u32(std::vector<uint8_t>& f, size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
void set_u16(std::vector<uint8_t>& f, size_t off, uint16_t v) {
    f[off] = static_cast<uint8_t>(v);
    f[off + 1] = static_cast<uint8_t>(v >> 8);
}
// Byte offset of directory entry i in a file our writer made (directory in
// one chain of consecutive sectors).
size_t dir_entry_offset(const std::vector<uint8_t>& f, size_t i) { return (u32_at(f, 48) + 1) * 512 + i * 128; }
// Sector n starts at (n + 1) * 512 because the header fills the first 512 bytes. Byte 76 holds the
// number of the first FAT sector, which has room for 128 entries of four bytes; a larger s needs
// the next FAT sector to follow directly. With the FAT in sector 47, entry 5 is at 48 * 512 + 20 =
// 24596. The factor 512 rules out version 4 files.
size_t fat_entry_offset(const std::vector<uint8_t>& f, uint32_t s) { return (u32_at(f, 76) + 1) * 512 + s * 4; }

// Directory ids follow the order of creation: 0 root, 1 FileHeader,
// 2 BodyText, 3 Section0, 4 Section1, 5 BinData, 6 BIN0001.png, 7 PrvText.
std::vector<uint8_t> sample_file() {
    // The sizes lie on both sides of the 4096-byte cutoff: 4095 bytes go to the mini stream, 4096
    // to regular sectors. 5000 bytes fill ten regular sectors, enough links for the tests that
    // break a chain. Tests address entries by the ids above, so a new stream belongs at the end.
    CfbWriter w;
    EXPECT_TRUE(w.add_stream("/FileHeader", pattern(256, 1)));
    EXPECT_TRUE(w.add_stream("/BodyText/Section0", pattern(5000, 2)));
    EXPECT_TRUE(w.add_stream("/BodyText/Section1", pattern(4095, 3)));
    EXPECT_TRUE(w.add_stream("/BinData/BIN0001.png", pattern(4096, 4)));
    EXPECT_TRUE(w.add_stream("/PrvText", {}));
    return w.finish();
}

TEST(Cfb, RoundTripBothModes) {
    auto file = sample_file();
    for (auto mode : {CfbMode::Strict, CfbMode::Tolerant}) {
        auto cf = CompoundFile::open(file, mode);
        ASSERT_TRUE(cf) << cf.error();
        struct Case { const char* path; std::vector<uint8_t> want; };
        const Case cases[] = {{"/FileHeader", pattern(256, 1)},
                              {"/BodyText/Section0", pattern(5000, 2)},
                              {"/BodyText/Section1", pattern(4095, 3)},
                              {"/BinData/BIN0001.png", pattern(4096, 4)},
                              {"/PrvText", {}}};
        for (const auto& c : cases) {
            EXPECT_TRUE(cf->is_stream(c.path)) << c.path;
            auto got = cf->read(c.path);
            ASSERT_TRUE(got) << c.path << ": " << got.error();
            EXPECT_EQ(*got, c.want) << c.path;
        }
        // The second argument caps the bytes returned: 10 of the 5000 come back, without an error.
        auto part = cf->read("/BodyText/Section0", 10);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->size(), 10u);
    }
}

// Equal data pointers show that the container, and a copy of it, refer to the caller's buffer.
// Equal contents alone would not tell sharing from copying.
TEST(Cfb, HandedOverBytesAreSharedNotCopied) {
    auto file = std::make_shared<const std::vector<uint8_t>>(sample_file());
    for (auto mode : {CfbMode::Strict, CfbMode::Tolerant}) {
        auto cf = CompoundFile::open(file, mode);
        ASSERT_TRUE(cf) << cf.error();
        EXPECT_EQ(cf->bytes().data(), file->data());
        EXPECT_EQ(cf->bytes().size(), file->size());
        const CompoundFile copy = *cf;
        // The copy of the container shares the buffer as well, so copying a CompoundFile does not
        // duplicate the file's bytes.
        EXPECT_EQ(copy.bytes().data(), file->data());
        // Mini-stream entries (under 4096 bytes) are read in place.
        auto small = copy.read("/BodyText/Section1");
        ASSERT_TRUE(small) << small.error();
        EXPECT_EQ(*small, pattern(4095, 3));
    }
    // A refused file gives the same error as over a copy.
    auto cut = std::make_shared<const std::vector<uint8_t>>(file->begin(), file->begin() + 3);
    auto refused = CompoundFile::open(cut);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "CFB 헤더보다 짧은 파일: 3 바이트");
}

TEST(Cfb, StrictWalkAndLookup) {
    auto cf = CompoundFile::open(sample_file());
    ASSERT_TRUE(cf) << cf.error();
    std::vector<std::string> paths;
    // The expected order comes from comparing lengths before letters: BinData and PrvText have 7
    // characters, BodyText 8 and FileHeader 10. It differs from both alphabetical order and the
    // order of creation.
    for (const auto& e : cf->walk()) paths.push_back(e.path);
    // Depth first, siblings in name order (shorter names first).
    const std::vector<std::string> want = {"/", "/BinData", "/BinData/BIN0001.png", "/PrvText", "/BodyText",
                                           "/BodyText/Section0", "/BodyText/Section1", "/FileHeader"};
    EXPECT_EQ(paths, want);
    // Lookup ignores case but needs the full path: Section0 without its storage is not found, and
    // a stream such as FileHeader has no children.
    EXPECT_TRUE(cf->is_stream("/bodytext/SECTION0"));
    EXPECT_TRUE(cf->is_storage("/BodyText"));
    EXPECT_TRUE(cf->is_storage("/"));
    EXPECT_FALSE(cf->is_stream("/BodyText"));
    EXPECT_FALSE(cf->is_stream("/Section0"));
    EXPECT_FALSE(cf->is_stream("/FileHeader/x"));
}

TEST(Cfb, ManyFatSectorsUseDifatChain) {
    CfbWriter w;
    // The header has room for 109 FAT sector numbers, and one FAT sector covers 128 sectors, or 64
    // KiB. 9 MiB are 18432 sectors and need at least 144 FAT sectors, so the numbers past the
    // first 109 go to a DIFAT sector. One of those lists 127, hence the count of 1 at offset 72.
    auto big = pattern(9 * 1024 * 1024, 9);
    ASSERT_TRUE(w.add_stream("/Big", big));
    auto file = w.finish();
    EXPECT_GT(u32_at(file, 44), 109u);
    EXPECT_EQ(u32_at(file, 72), 1u);
    for (auto mode : {CfbMode::Strict, CfbMode::Tolerant}) {
        auto cf = CompoundFile::open(file, mode);
        ASSERT_TRUE(cf) << cf.error();
        auto got = cf->read("/Big");
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(*got, big);
    }
}

TEST(Cfb, Version4Sectors) {
    CfbWriter w(CfbVersion::V4);
    auto big = pattern(70000, 5);
    ASSERT_TRUE(w.add_stream("/FileHeader", pattern(256, 1)));
    ASSERT_TRUE(w.add_stream("/BodyText/Section0", big));
    // With the root, two storages, FileHeader and Section0 this makes 45 directory entries. A
    // 4096-byte sector holds 32, so the directory chain needs a second sector, and S39 is found
    // only if the reader follows it.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(w.add_stream("/Many/S" + std::to_string(i), pattern(100 + i, 7)));
    auto file = w.finish();
    // In version 4 the header takes up a full 4096-byte sector too, so the whole file is a
    // multiple of 4096. Offset 26 is the major version and offset 30 the sector shift: 1 << 12 =
    // 4096.
    EXPECT_EQ(file.size() % 4096, 0u);
    EXPECT_EQ(base::ByteCursor::peek<uint16_t>(file, 26), 4);
    EXPECT_EQ(base::ByteCursor::peek<uint16_t>(file, 30), 12);
    for (auto mode : {CfbMode::Strict, CfbMode::Tolerant}) {
        auto cf = CompoundFile::open(file, mode);
        ASSERT_TRUE(cf) << cf.error();
        EXPECT_EQ(cf->sector_size(), 4096u);
        auto s0 = cf->read("/BodyText/Section0");
        ASSERT_TRUE(s0) << s0.error();
        EXPECT_EQ(*s0, big);
        auto s39 = cf->read("/Many/S39");
        ASSERT_TRUE(s39);
        EXPECT_EQ(*s39, pattern(139, 7));
    }
    // A version 3 header with 4096-byte sectors is refused by the strict mode.
    set_u16(file, 26, 3);
    EXPECT_FALSE(CompoundFile::open(file, CfbMode::Strict));
    EXPECT_TRUE(CompoundFile::open(file, CfbMode::Tolerant));
}

TEST(Cfb, WriterRejectsBadPaths) {
    CfbWriter w;
    EXPECT_FALSE(w.add_stream("/", {}));
    // A name field holds 32 UTF-16 units including the closing NUL, so 31 is the longest name and
    // 32 letters are refused here.
    EXPECT_FALSE(w.add_stream("/" + std::string(32, 'a'), {}));
    ASSERT_TRUE(w.add_stream("/A", {1}));
    // A stream cannot have children, and names are compared without case, so "/a" collides with
    // the stream "/A".
    EXPECT_FALSE(w.add_stream("/A/B", {1}));
    EXPECT_FALSE(w.add_storage("/a"));
}

// Damage that strict mode refuses and tolerant mode reads through.
TEST(Cfb, StrictRefusalsTolerantOpens) {
    struct Case {
        const char* name;
        // Edits the sample's bytes in place without changing its length, so the offsets worked out
        // from the header stay valid for a second edit in the same case.
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* strict_text;  // part of the strict error
        // The default lets most rows leave this out. It is false where the damage hides FileHeader
        // itself from the tolerant reader, not just something around it.
        bool tolerant_reads_header = true;
    };
    // Offsets 26, 28, 32 and 56 are header fields; within a directory entry 64 is the name length,
    // 66 the type, 68 the left sibling and 76 the child. The sibling cycle makes FileHeader its
    // own left sibling. The directory loop links the first directory sector to itself: the eight
    // entries fill two sectors, and root and FileHeader are among the four in the first, so
    // tolerant mode still reads the header.
    const Case cases[] = {
        {"byte_order", [](auto& f) { set_u16(f, 28, 0xFEFF); }, "바이트 순서"},
        {"version4_with_512", [](auto& f) { set_u16(f, 26, 4); }, "버전"},
        {"mini_shift", [](auto& f) { set_u16(f, 32, 7); }, "미니 섹터"},
        {"cutoff", [](auto& f) { set_u32(f, 56, 2048); }, "기준 크기"},
        {"sibling_cycle", [](auto& f) { set_u32(f, dir_entry_offset(f, 1) + 68, 1); }, "순환"},
        {"child_out_of_range", [](auto& f) { set_u32(f, dir_entry_offset(f, 2) + 76, 999); }, "연결 번호"},
                // Without a root first there is no mini stream; a 66-byte name length
        // reads 31 units, NULs included, so "FileHeader" is not found.
        {"first_not_root", [](auto& f) { f[dir_entry_offset(f, 0) + 66] = 1; }, "루트", false},
        {"name_length", [](auto& f) { set_u16(f, dir_entry_offset(f, 1) + 64, 66); }, "이름 길이", false},
        {"unknown_type", [](auto& f) { f[dir_entry_offset(f, 7) + 66] = 3; }, "종류"},
        {"directory_loop", [](auto& f) { set_u32(f, fat_entry_offset(f, u32_at(f, 48)), u32_at(f, 48)); }, "순환"},
        {"fat_sector_outside",
         [](auto& f) {
             // Claims two FAT sectors and puts the second, at header offset 80, far past the end
             // of the file. The real FAT sector in the slot at 76 still describes all chains of
             // this small sample.
             set_u32(f, 44, 2);
             set_u32(f, 80, 5000);
         },
         "FAT"},
    };
    for (const auto& c : cases) {
        // Builds a fresh sample for each row, so the damage of one case does not add to the next.
        auto file = sample_file();
        c.damage(file);
        auto strict = CompoundFile::open(file, CfbMode::Strict);
        ASSERT_FALSE(strict) << c.name;
        EXPECT_NE(strict.error().find(c.strict_text), std::string::npos) << c.name << ": " << strict.error();
        auto tolerant = CompoundFile::open(file, CfbMode::Tolerant);
        ASSERT_TRUE(tolerant) << c.name << ": " << tolerant.error();
        auto fh = tolerant->read("FileHeader");
        // A failed lookup and wrong bytes both count as not read, which is why the two conditions
        // are joined before comparing with the flag.
        EXPECT_EQ(fh && *fh == pattern(256, 1), c.tolerant_reads_header) << c.name;
    }
}

TEST(Cfb, StrictStreamWithBrokenChainFailsOnRead) {
    auto file = sample_file();
    // Section0 (5000 bytes, regular sectors) loops back on its first sector.
    const uint32_t first = u32_at(file, dir_entry_offset(file, 3) + 116);
    // The writer puts a stream's sectors one after another, so first + 1 is the second sector. Its
    // link back to first closes a loop of two sectors, long before the ten that 5000 bytes need.
    set_u32(file, fat_entry_offset(file, first + 1), first);
    auto strict = CompoundFile::open(file, CfbMode::Strict);
    // Opening succeeds because a stream's chain is checked when that stream is read. FileHeader,
    // which lies in the mini stream, stays readable.
    ASSERT_TRUE(strict) << strict.error();
    auto r = strict->read("/BodyText/Section0");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("순환"), std::string::npos) << r.error();
    EXPECT_TRUE(strict->read("/FileHeader"));
    // Tolerant: sectors first and first + 1 once each, short of the size.
    auto tolerant = CompoundFile::open(file, CfbMode::Tolerant);
    ASSERT_TRUE(tolerant);
    auto t = tolerant->read("Section0");
    ASSERT_TRUE(t);
    // Two sectors of 512 bytes make 1024, and they must equal the start of the undamaged stream.
    ASSERT_EQ(t->size(), 1024u);
    auto whole = pattern(5000, 2);
    EXPECT_TRUE(std::equal(t->begin(), t->end(), whole.begin()));
}

TEST(Cfb, ChainPastEndOfFileIsShortInTolerantMode) {
    auto file = sample_file();
    const uint32_t first = u32_at(file, dir_entry_offset(file, 3) + 116);
    // The third sector now links to a number far beyond the file. Sectors first to first + 2 can
    // still be read, so tolerant mode returns 3 * 512 = 1536 bytes, where strict mode fails the
    // whole read.
    set_u32(file, fat_entry_offset(file, first + 2), 100000);
    auto strict = CompoundFile::open(file, CfbMode::Strict);
    ASSERT_TRUE(strict);
    EXPECT_FALSE(strict->read("/BodyText/Section0"));
    auto tolerant = CompoundFile::open(file, CfbMode::Tolerant);
    ASSERT_TRUE(tolerant);
    auto t = tolerant->read("/BodyText/Section0");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size(), 1536u);
}

TEST(Cfb, TolerantHeaderChecks) {
    // A null error means that the file must open. The rows test both sides of each limit: 511
    // bytes is one short of a header, and sector shifts 8 and 13 lie just outside the accepted 9
    // to 12.
    struct Case { size_t size; uint16_t shift; uint16_t mini_shift; const char* error; };
    const Case cases[] = {
        {511, 9, 6, "파일이 너무 작음"},
        {512, 9, 6, nullptr},
        {512, 8, 6, "CFB 섹터 크기 지수가 사양 범위를 벗어남: 8"},
        {512, 13, 6, "CFB 섹터 크기 지수가 사양 범위를 벗어남: 13"},
        {512, 12, 64, "CFB 미니 섹터 크기 지수가 사양 범위를 벗어남: 64"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> f(c.size, 0);
        const uint8_t sig[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        std::copy(std::begin(sig), std::end(sig), f.begin());
        if (c.size >= 34) {
            set_u16(f, 30, c.shift);
            set_u16(f, 32, c.mini_shift);
        }
        auto cf = CompoundFile::open(f, CfbMode::Tolerant);
        if (c.error) {
            ASSERT_FALSE(cf);
            EXPECT_EQ(cf.error(), c.error);
        } else {
            ASSERT_TRUE(cf) << cf.error();
            // The file ends with its header, so there is no directory sector to read. Tolerant
            // mode treats that as a container without entries, not as an error.
            EXPECT_TRUE(cf->entries().empty());
        }
    }
    std::vector<uint8_t> wrong(512, 0);
    auto cf = CompoundFile::open(wrong, CfbMode::Tolerant);
    ASSERT_FALSE(cf);
    EXPECT_EQ(cf.error(), "CFB 매직 넘버 불일치");
    EXPECT_FALSE(CompoundFile::open(std::vector<uint8_t>(3, 0)));
}

TEST(Cfb, TolerantFindsByLastComponentFirstInDirectory) {
    CfbWriter w;
    ASSERT_TRUE(w.add_stream("/BodyText/Section0", {1, 2, 3}));
    ASSERT_TRUE(w.add_stream("/Other/Section0", {4, 5}));
    ASSERT_TRUE(w.add_stream("/Small", pattern(100, 5)));
    auto cf = CompoundFile::open(w.finish(), CfbMode::Tolerant);
    ASSERT_TRUE(cf);
    // All three spellings reduce to Section0, and the first such entry in the directory wins.
    // Tolerant mode therefore gives BodyText's three bytes even for "/Other/Section0".
    for (const char* p : {"/BodyText/Section0", "Section0", "/Other/Section0"}) {
        auto r = cf->read(p);
        ASSERT_TRUE(r) << p;
        EXPECT_EQ(*r, (std::vector<uint8_t>{1, 2, 3})) << p;
    }
    // The lookup does find the storage; it is read that refuses it, and the error names the entry
    // type, where 1 stands for a storage.
    auto storage = cf->read("BodyText");
    ASSERT_FALSE(storage);
    EXPECT_EQ(storage.error(), "스트림이 아님 (type=1)");
    auto small = cf->read("/Small");
    ASSERT_TRUE(small);
    EXPECT_EQ(*small, pattern(100, 5));
    // "/" has no last component to look for, so even the root is not found this way.
    EXPECT_FALSE(cf->find("/"));
    EXPECT_FALSE(cf->find("Missing"));
}

TEST(Cfb, TolerantDeduplicatesHeaderFatSectors) {
    auto file = sample_file();
    const uint32_t fat0 = u32_at(file, 76);
    // A count of 4 covers the header slots at 76, 80, 84 and 88: the real FAT sector, the same one
    // again, then the free and end-of-chain markers, which name no sector. The FAT must come out
    // as if the count were still 1.
    set_u32(file, 44, 4);
    set_u32(file, 80, fat0);
    set_u32(file, 84, 0xFFFFFFFF);
    set_u32(file, 88, 0xFFFFFFFE);
    auto cf = CompoundFile::open(file, CfbMode::Tolerant);
    ASSERT_TRUE(cf);
    auto r = cf->read("Section0");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, pattern(5000, 2));
}


// ---- Keeping only a subtree ------------------------------------------------

// Items of every kind under /BinData: regular and mini-stream streams, an
// empty one, a storage with streams of both kinds; other streams around.
std::vector<uint8_t> bin_data_file() {
    // Thirteen entries in all, nine of them the root, /BinData and what lies below it. The
    // mini-stream items take 4 + 5 + 2 + 64 + 16 = 91 mini sectors, which fit the 128 entries of
    // one mini FAT sector.
    CfbWriter w;
    EXPECT_TRUE(w.add_stream("/FileHeader", pattern(256, 1)));
    EXPECT_TRUE(w.add_stream("/BodyText/Section0", pattern(5000, 2)));
    EXPECT_TRUE(w.add_stream("/BinData/BIN0001.png", pattern(6000, 3)));
    EXPECT_TRUE(w.add_stream("/BinData/BIN0002.jpg", pattern(300, 4)));
    EXPECT_TRUE(w.add_stream("/BinData/BIN0003.OLE/Contents", pattern(100, 5)));
    EXPECT_TRUE(w.add_stream("/BinData/BIN0003.OLE/Big", pattern(4096, 6)));
    EXPECT_TRUE(w.add_stream("/BinData/BIN0004.dat", {}));
    EXPECT_TRUE(w.add_stream("/BinData/BIN0005.bmp", pattern(4095, 7)));
    EXPECT_TRUE(w.add_stream("/PrvText", pattern(1000, 8)));
    return w.finish();
}

// What a reader can see of a path: its kind and reads at limits around
// sector boundaries and the stream's size (bytes or error text).
std::string observe(const CompoundFile& cf, const std::string& path) {
    // Puts flags, sizes, raw bytes and error texts into one string, so a plain string comparison
    // finds any difference between two containers.
    std::string out = fmt::format("{}: stream {} storage {} found {}\n", path, cf.is_stream(path),
                                  cf.is_storage(path), cf.find(path).has_value());
    uint64_t size = 0;
    // Looks the index up in the container at hand. Pruning shrinks the entry list, so an index
    // from the whole container need not fit the kept one.
    if (auto i = cf.find(path)) size = cf.entries()[*i].size;
    // The values surround the 64-byte mini sector, the 512-byte sector and the 4096-byte cutoff.
    // For an empty stream or a missing path size is 0, and size - 1 wraps to the largest uint64_t,
    // which acts as one more very large limit.
    for (uint64_t limit : {uint64_t{0}, uint64_t{1}, uint64_t{63}, uint64_t{64}, uint64_t{65}, uint64_t{511},
                           uint64_t{512}, uint64_t{513}, uint64_t{4095}, uint64_t{4096}, size - 1, size, size + 1,
                           kCfbNoLimit}) {
        auto r = cf.read(path, limit);
        if (r)
            out += fmt::format("  {}: {} bytes ", limit, r->size()) + std::string(r->begin(), r->end()) + "\n";
        else
            out += fmt::format("  {}: error {}\n", limit, r.error());
    }
    return out;
}

// The paths a resolver asks for under /BinData: every entry there, spelled
// as stored, in other case, with doubled separators, and some missing ones.
std::vector<std::string> bin_data_paths(const CompoundFile& whole) {
    // Take these paths from the whole container: a pruned one would not list an entry it had
    // wrongly dropped. The fixed list adds a trailing slash, a path below a stream and names that
    // do not exist, where both containers must fail alike.
    std::vector<std::string> paths = {"/BinData", "/BinData/", "/bindata/bin0001.PNG", "/BinData//BIN0002.jpg",
                                      "/BinData/Missing", "/BinData/BIN0004.dat/x", "/BinData/BIN0003.OLE/Nope"};
    for (const auto& e : whole.walk()) {
        if (!e.path.starts_with("/BinData")) continue;
        paths.push_back(e.path);
        std::string upper = e.path;
        // The cast to unsigned char matters because toupper has undefined behaviour for negative
        // values, and a non-ASCII byte in a char may be negative.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        paths.push_back(upper);
    }
    return paths;
}

// Reads every path under /BinData through the whole container and through
// one that kept only /BinData; returns the first difference.
std::string compare_retained(const std::vector<uint8_t>& file) {
    auto whole = CompoundFile::open(file);
    // A file that strict mode refuses leaves nothing to compare and also gives "". Callers that
    // need a real comparison must check separately that the file opens.
    if (!whole) return {};
    // Prune a copy, because retain_subtree changes the container it is called on and the whole one
    // is needed for the comparison.
    CompoundFile kept = *whole;
    kept.retain_subtree("/BinData");
    for (const std::string& path : bin_data_paths(*whole)) {
        const std::string a = observe(*whole, path);
        const std::string b = observe(kept, path);
        if (a != b) return "whole:\n" + a + "kept:\n" + b;
    }
    return {};
}

TEST(CfbRetain, KeepsOnlyTheSubtreeAndReadsItTheSame) {
    const auto file = bin_data_file();
    auto whole = CompoundFile::open(file);
    ASSERT_TRUE(whole) << whole.error();
    CompoundFile kept = *whole;
    kept.retain_subtree("/BinData");
    std::vector<std::string> paths;
    for (const auto& e : kept.walk()) paths.push_back(e.path);
    // The whole walk less what lies outside /BinData, in the same order.
    std::vector<std::string> want;
    for (const auto& e : whole->walk())
        if (e.path == "/" || e.path.starts_with("/BinData")) want.push_back(e.path);
    // Pins the size of the expected list, so that the comparison below cannot pass with too few
    // paths in it.
    ASSERT_EQ(want.size(), 9u);
    EXPECT_EQ(paths, want);
    EXPECT_EQ(kept.entries().size(), want.size());
    for (const char* gone : {"/FileHeader", "/BodyText", "/BodyText/Section0", "/PrvText"}) {
        EXPECT_FALSE(kept.find(gone)) << gone;
        // The container it was copied from still finds the dropped paths, so pruning the copy
        // leaves the other untouched.
        EXPECT_TRUE(whole->find(gone)) << gone;
    }
    EXPECT_EQ(compare_retained(file), "");

    // A storage deeper down keeps the storages on the way to it.
    CompoundFile inner = *whole;
    // The argument is matched without case too, while the walk gives the names as stored.
    inner.retain_subtree("/bindata/BIN0003.OLE");
    paths.clear();
    for (const auto& e : inner.walk()) paths.push_back(e.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/", "/BinData", "/BinData/BIN0003.OLE", "/BinData/BIN0003.OLE/Big",
                                               "/BinData/BIN0003.OLE/Contents"}));
    for (const char* p : {"/BinData/BIN0003.OLE/Big", "/BinData/BIN0003.OLE/contents", "/BinData/BIN0003.OLE"})
        EXPECT_EQ(observe(inner, p), observe(*whole, p)) << p;
    EXPECT_FALSE(inner.find("/BinData/BIN0001.png"));

    // Without such an entry only the root stays.
    CompoundFile none = *whole;
    none.retain_subtree("/Nothing");
    EXPECT_EQ(none.entries().size(), 1u);
    EXPECT_TRUE(none.is_storage("/"));
    EXPECT_FALSE(none.find("/BinData/BIN0001.png"));
    // Tolerant containers keep everything.
    auto tolerant = CompoundFile::open(file, CfbMode::Tolerant);
    ASSERT_TRUE(tolerant);
    const size_t entries = tolerant->entries().size();
    tolerant->retain_subtree("/BinData");
    EXPECT_EQ(tolerant->entries().size(), entries);
    EXPECT_TRUE(tolerant->read("FileHeader"));
}

// Byte offset of mini FAT entry m (our writer's mini FAT is one sector).
size_t mini_fat_entry_offset(const std::vector<uint8_t>& f, uint32_t m) { return (u32_at(f, 60) + 1) * 512 + m * 4; }

TEST(CfbRetain, BrokenChainsFailAlike) {
    const auto base_file = bin_data_file();
    auto whole = CompoundFile::open(base_file);
    ASSERT_TRUE(whole);
    // Dereferences the lookup directly, so the path must exist in the undamaged file. The damage
    // below does not move directory entries, so the ids hold for the damaged copies as well.
    auto id = [&](const char* path) { return static_cast<uint32_t>(*whole->find(path)); };
    const uint32_t png = whole->entries()[id("/BinData/BIN0001.png")].start_sector;
    const uint32_t jpg = whole->entries()[id("/BinData/BIN0002.jpg")].start_sector;
    const size_t png_dir = dir_entry_offset(base_file, id("/BinData/BIN0001.png"));
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* text;  // part of the error reading the whole item
    };
    // The PNG has 12 regular sectors and the JPG 5 mini sectors, and most rows redirect the second
    // link of one of them. The number 120 lies inside the 128 entries of the table but past the
    // sectors that exist, and 100000 lies past the table itself, so the two give different errors.
    // Size 9000 is more than the 12 * 512 = 6144 bytes in the chain.
    const Case cases[] = {
        {"loop", [&](auto& f) { set_u32(f, fat_entry_offset(f, png + 1), png); }, "체인 순환"},
        {"ends early", [&](auto& f) { set_u32(f, fat_entry_offset(f, png + 1), kCfbEndOfChain); }, "크기보다 짧음"},
        {"past the FAT", [&](auto& f) { set_u32(f, fat_entry_offset(f, png + 1), 100000); }, "FAT 밖"},
        {"special value", [&](auto& f) { set_u32(f, fat_entry_offset(f, png + 1), kCfbFatSect); }, "FAT 밖"},
        {"sector past the file", [&](auto& f) { set_u32(f, fat_entry_offset(f, png + 1), 120); }, "파일 밖"},
        {"size above the chain", [&](auto& f) { set_u32(f, png_dir + 120, 9000); }, "크기보다 짧음"},
        {"mini loop", [&](auto& f) { set_u32(f, mini_fat_entry_offset(f, jpg + 1), jpg); }, "미니 체인 순환"},
        {"mini ends early", [&](auto& f) { set_u32(f, mini_fat_entry_offset(f, jpg + 1), kCfbEndOfChain); },
         "미니 체인이 크기보다 짧음"},
        {"past the mini FAT", [&](auto& f) { set_u32(f, mini_fat_entry_offset(f, jpg + 1), 100000); },
         "미니 FAT 밖"},
        {"past the mini stream", [&](auto& f) { set_u32(f, mini_fat_entry_offset(f, jpg + 1), 120); },
         "미니 스트림 밖"},
        // The mini stream ends inside the item's third mini sector.
        {"short mini stream", [&](auto& f) { set_u32(f, dir_entry_offset(f, 0) + 120, (jpg + 2) * 64 + 10); },
         "미니 스트림 밖"},
    };
    for (const Case& c : cases) {
        auto file = base_file;
        c.damage(file);
        auto damaged = CompoundFile::open(file);
        ASSERT_TRUE(damaged) << c.name << ": " << damaged.error();
        // The case name picks the item to read, so a row that damages the mini chain must have
        // "mini" in its name.
        const bool mini = std::string_view(c.name).find("mini") != std::string_view::npos;
        auto r = damaged->read(mini ? "/BinData/BIN0002.jpg" : "/BinData/BIN0001.png");
        ASSERT_FALSE(r) << c.name;
        EXPECT_NE(r.error().find(c.text), std::string::npos) << c.name << ": " << r.error();
        EXPECT_EQ(compare_retained(file), "") << c.name;
    }
    // A file cut inside its last sector.
    for (size_t cut : {1, 100, 511, 512, 600, 4000}) {
        auto file = base_file;
        // A cut that keeps the container from opening passes as well, because compare_retained
        // returns "" for it.
        file.resize(file.size() - cut);
        EXPECT_EQ(compare_retained(file), "") << "cut " << cut;
    }
}

// ---- Reading in place -----------------------------------------------------

// Differences between read_in_place and read over every entry, in both
// modes, at limits around sector boundaries and without one; "" if none.
std::string compare_in_place(const std::vector<uint8_t>& file) {
    const auto shared = std::make_shared<const std::vector<uint8_t>>(file);
    std::string out;
    for (auto mode : {CfbMode::Strict, CfbMode::Tolerant}) {
        auto cf = CompoundFile::open(shared, mode);
        if (!cf) continue;
        // Runs one index past the last entry on purpose: both calls must refuse it with the same
        // text.
        for (size_t i = 0; i <= cf->entries().size(); ++i) {
            for (uint64_t limit : {uint64_t{0}, uint64_t{1}, uint64_t{511}, uint64_t{512}, uint64_t{513}, uint64_t{4096},
                                   uint64_t{5000}, kCfbNoLimit}) {
                auto copied = cf->read(i, limit);
                auto seen = cf->read_in_place(i, limit);
                // Compare the outcomes first. Only when both calls agree is it valid to take
                // error() from both or bytes from both in the branches below.
                if (copied.has_value() != seen.has_value()) {
                    out += fmt::format("entry {} limit {}: read {} in place {}\n", i, limit, copied.has_value(),
                                       seen.has_value());
                } else if (!copied && copied.error() != seen.error()) {
                    out += fmt::format("entry {} limit {}: {} / {}\n", i, limit, copied.error(), seen.error());
                } else if (copied && !std::ranges::equal(*copied, seen->bytes())) {
                    out += fmt::format("entry {} limit {}: other bytes\n", i, limit);
                }
            }
        }
    }
    return out;
}

bool lies_in(std::span<const uint8_t> part, std::span<const uint8_t> file) {
    // An empty span counts as not lying in the file, so a check for reading in place cannot pass
    // on a stream without bytes.
    return !part.empty() && part.data() >= file.data() && part.data() + part.size() <= file.data() + file.size();
}

TEST(CfbInPlace, OnePieceStreamsAreSeenInTheFileOthersCopied) {
    const auto file = std::make_shared<const std::vector<uint8_t>>(bin_data_file());
    EXPECT_EQ(compare_in_place(*file), "");
    auto cf = CompoundFile::open(file);
    ASSERT_TRUE(cf) << cf.error();
    // Regular-sector streams written in one go lie in one piece.
    for (const char* path : {"/BodyText/Section0", "/BinData/BIN0001.png", "/BinData/BIN0003.OLE/Big"}) {
        auto seen = cf->read_in_place(*cf->find(path));
        ASSERT_TRUE(seen) << path;
        EXPECT_TRUE(lies_in(seen->bytes(), *file)) << path;
    }
    // Mini-stream entries are copied out of their mini sectors.
    auto small = cf->read_in_place(*cf->find("/BinData/BIN0005.bmp"));
    ASSERT_TRUE(small);
    EXPECT_FALSE(lies_in(small->bytes(), *file));
    EXPECT_EQ(std::move(*small).take(), pattern(4095, 7));

    // Section0's second and third sectors swapped: copied, the same bytes.
    auto swapped = *file;
    auto section = CompoundFile::open(swapped);
    const uint32_t first = section->entries()[*section->find("/BodyText/Section0")].start_sector;
    const uint32_t second = u32_at(swapped, fat_entry_offset(swapped, first));
    const uint32_t third = u32_at(swapped, fat_entry_offset(swapped, second));
    const uint32_t fourth = u32_at(swapped, fat_entry_offset(swapped, third));
    set_u32(swapped, fat_entry_offset(swapped, first), third);
    set_u32(swapped, fat_entry_offset(swapped, third), second);
    set_u32(swapped, fat_entry_offset(swapped, second), fourth);
    EXPECT_EQ(compare_in_place(swapped), "");
    auto reordered = CompoundFile::open(std::make_shared<const std::vector<uint8_t>>(swapped));
    ASSERT_TRUE(reordered);
    auto copied = reordered->read_in_place(*reordered->find("/BodyText/Section0"));
    ASSERT_TRUE(copied);
    // Compare with the bytes of the reordered container, since it stands on its own buffer and not
    // on the one in file.
    EXPECT_FALSE(lies_in(copied->bytes(), reordered->bytes()));
    // The swapped links give the stream another byte order than the pattern, so only its size is
    // checked here; compare_in_place has already matched the content against read.
    EXPECT_EQ(copied->bytes().size(), 5000u);
}

// Random damage to the tables and directory fields that chains depend on;
// whatever the strict reader still opens reads the same once kept, and
// reads the same in place as copied.
TEST(CfbRetain, RandomDamageReadsAlike) {
    const auto base_file = bin_data_file();
    auto whole = CompoundFile::open(base_file);
    ASSERT_TRUE(whole);
    // 128 FAT entries, 128 mini FAT entries, and the start sector (116) and size (120) of every
    // directory entry.
    std::vector<size_t> spots;  // offsets of u32 fields
    for (uint32_t s = 0; s < 128; ++s) spots.push_back(fat_entry_offset(base_file, s));
    for (uint32_t m = 0; m < 128; ++m) spots.push_back(mini_fat_entry_offset(base_file, m));
    for (size_t i = 0; i < whole->entries().size(); ++i) {
        spots.push_back(dir_entry_offset(base_file, i) + 116);
        spots.push_back(dir_entry_offset(base_file, i) + 120);
    }
    // The sectors of two regular streams, to be dealt out again in a random
    // order: chains cut up everywhere (a FAT kept as a list, not as runs).
    const uint32_t png_id = static_cast<uint32_t>(*whole->find("/BinData/BIN0001.png"));
    const uint32_t section_id = static_cast<uint32_t>(*whole->find("/BodyText/Section0"));
    std::vector<uint32_t> sectors;
    for (uint32_t id : {png_id, section_id}) {
        uint32_t s = whole->entries()[id].start_sector;
        // The end-of-chain marker stops the walk, and the bound of 64 keeps it finite should the
        // chain not end. 6000 and 5000 bytes give 12 + 10 = 22 sectors.
        for (int k = 0; k < 64 && s < kCfbEndOfChain; ++k) {
            sectors.push_back(s);
            s = u32_at(base_file, fat_entry_offset(base_file, s));
        }
    }
    ASSERT_EQ(sectors.size(), 22u);
    // A fixed seed repeats the same rounds on each run with the same standard library, so the
    // round number in a failure is enough to reproduce it.
    std::mt19937 rng(20261217);
    int opened = 0;
    for (int round = 0; round < 400; ++round) {
        auto file = base_file;
        if (round % 4 == 0) {
            // Mixes the sectors of both streams together. The first 12 then go to the PNG and the
            // other 10 to Section0, so both chains stay complete and separate but jump around in
            // the file.
            std::shuffle(sectors.begin(), sectors.end(), rng);
            size_t at = 0;
            for (auto [id, count] : {std::pair{png_id, 12}, std::pair{section_id, 10}}) {
                set_u32(file, dir_entry_offset(file, id) + 116, sectors[at]);
                // The index at runs on across both streams. The test on k + 1 comes first so that
                // the last sector gets the end marker and sectors[at + 1] is not read past the
                // 22nd.
                for (int k = 0; k < count; ++k, ++at)
                    set_u32(file, fat_entry_offset(file, sectors[at]), k + 1 < count ? sectors[at + 1] : kCfbEndOfChain);
            }
        }
        const int changes = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < changes; ++k) {
            const size_t at = spots[rng() % spots.size()];
            const uint32_t pick = rng() % 6;
            // Half of the picks are below 160, so they are mostly plausible sector numbers with
            // some just past the 128 entries of the table. The rest are the two markers and
            // arbitrary 32-bit values.
            const uint32_t value = pick == 0   ? kCfbEndOfChain
                                   : pick == 1 ? kCfbFreeSect
                                   : pick == 2 ? rng()
                                               : rng() % 160;
            set_u32(file, at, value);
        }
        if (rng() % 4 == 0) file.resize(file.size() - rng() % 1500);
        if (CompoundFile::open(file)) ++opened;
        const std::string diff = compare_retained(file);
        ASSERT_EQ(diff, "") << "round " << round;
        ASSERT_EQ(compare_in_place(file), "") << "round " << round;
    }
    // Refused files pass both comparisons without comparing anything. Needing more than 100 opened
    // rounds of 400 keeps the test from passing that way.
    EXPECT_GT(opened, 100);
}

}  // namespace
}  // namespace drel::platform
