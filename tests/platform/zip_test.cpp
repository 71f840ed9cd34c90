/*
 * Builds small archives in memory with ZipWriter, opens them with ZipArchive and checks lookup,
 * reading, limits and error kinds. Damage comes in two ways: add_precompressed stores a checksum
 * and size that need not match the data, and some tests patch header bytes after finish(). Opening
 * succeeds on such archives as long as the directory can be read, and the fault shows when the
 * entry is opened or read. Inflated bytes are counted per archive, so limits and budgets can be
 * checked against inflated_total().
 */
#include "platform/zip_reader.h"
#include "platform/zip_writer.h"

#include <string>

#include <gtest/gtest.h>

#include "support/deflate_zeros.h"

namespace drel::platform {
namespace {

std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// The archives are passed in as temporaries and read in later statements, so the bytes are handed
// over with shared ownership. The open_borrowed tests keep a named vector alive instead.
std::shared_ptr<const std::vector<uint8_t>> shared(std::vector<uint8_t> v) {
    return std::make_shared<const std::vector<uint8_t>>(std::move(v));
}

using drel::testing::deflate_zeros;

TEST(Zip, WriteReadRoundTripIsDeterministic) {
    auto build = [] {
        ZipWriter w;
        w.add("mimetype", "application/hwp+zip", ZipMethod::Stored);
        w.add("Contents/header.xml", std::string(5000, 'x'), ZipMethod::Deflated);
        w.add("BinData/한글.png", std::string("\x89PNG", 4), ZipMethod::Stored);
        w.add("empty", "", ZipMethod::Deflated);
        return *w.finish();
    };
    auto a = build();
    // Equal bytes from two builds mean the output depends on nothing but the entries, their order
    // and their methods.
    EXPECT_EQ(a, build());
    auto z = ZipArchive::open(shared(a));
    ASSERT_TRUE(z) << z.error();
    EXPECT_EQ(z->entry_names(),
              (std::vector<std::string>{"mimetype", "Contents/header.xml", "BinData/한글.png", "empty"}));
    EXPECT_EQ(*z->read("mimetype"), bytes_of("application/hwp+zip"));
    EXPECT_EQ(*z->read("Contents/header.xml"), bytes_of(std::string(5000, 'x')));
    EXPECT_EQ(*z->read("BinData/한글.png"), bytes_of("\x89PNG"));
    EXPECT_TRUE(z->read("empty")->empty());
    // The limit is inclusive, so an empty entry fits even a limit of zero.
    EXPECT_EQ(z->read("empty", 0)->size(), 0u);
}

TEST(Zip, NamesAreExactAndTheFirstOfTwinsWins) {
    ZipWriter w;
    w.add("Contents/header.xml", "first");
    w.add("Contents/header.xml", "second");
    w.add("contents/content.hpf", "x");
    auto z = ZipArchive::open(shared(*w.finish()));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->find("Contents/header.xml"), 0u);
    EXPECT_EQ(*z->read("Contents/header.xml"), bytes_of("first"));
    // This name differs from the stored one in the case of its first letter alone, and that is
    // enough to miss.
    EXPECT_FALSE(z->find("Contents/content.hpf"));
    EXPECT_FALSE(z->find("contents/header.xml"));
    auto missing = z->read("Contents/content.hpf");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ZipReadErrorKind::Missing);
}

TEST(Zip, LimitCountsBytesActuallyInflated) {
    const std::string data(1000, 'a');
    ZipWriter w;
    w.add("exact", data);
    // Headers that claim ten bytes for a mebibyte.
    std::vector<uint8_t> raw = deflate_zeros(1 << 20);
    w.add_precompressed("liar", raw, ZipMethod::Deflated, 0, 10);
    auto z = ZipArchive::open(shared(*w.finish()));
    ASSERT_TRUE(z);
    // 1000 bytes pass a limit of 1000 and fail one of 999, which pins the boundary.
    EXPECT_TRUE(z->read("exact", 1000));
    auto over = z->read("exact", 999);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().kind, ZipReadErrorKind::TooLarge);
    EXPECT_EQ(over.error().message, "entry exceeds 999 byte limit");
    EXPECT_EQ(z->declared_size(1), 10u);
    // The declared 10 bytes would pass a limit of 100, so the refusal has to come from counting
    // the output and not from the header.
    auto liar = z->read("liar", 100);
    ASSERT_FALSE(liar);
    EXPECT_EQ(liar.error().kind, ZipReadErrorKind::TooLarge);
}

TEST(Zip, BombStopsAfterLimitPlusOneByte) {
    ZipWriter w;
    w.add_precompressed("bomb", deflate_zeros(64u << 20), ZipMethod::Deflated, 0, 64u << 20);
    auto z = ZipArchive::open(shared(*w.finish()));
    ASSERT_TRUE(z);
    auto r = z->read("bomb", 1 << 20);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ZipReadErrorKind::TooLarge);
    // The one byte beyond the limit is what proves the entry is too long: 1048576 + 1 = 1048577,
    // out of 64 MiB.
    EXPECT_EQ(z->inflated_total(), (1u << 20) + 1);
}

TEST(Zip, BudgetCoversRepeatedReads) {
    ZipWriter w;
    w.add("part", std::string(1000, 'p'));
    auto z = ZipArchive::open(shared(*w.finish()));
    ASSERT_TRUE(z);
    // Two reads use 2000 of the 2500 bytes. The third needs 1000 with 500 left, so it runs out
    // partway.
    z->set_inflate_budget(2500);
    EXPECT_TRUE(z->read("part"));
    EXPECT_TRUE(z->read("part"));
    auto third = z->read("part");
    ASSERT_FALSE(third);
    EXPECT_EQ(third.error().kind, ZipReadErrorKind::BudgetExhausted);
    EXPECT_LE(z->inflated_total(), 2501u);
    // A later small read still fails: the budget stays used up.
    EXPECT_FALSE(z->read("part", 10));
}

TEST(Zip, CorruptEntriesFail) {
    ZipWriter w;
    w.add_precompressed("badcrc", bytes_of("abc"), ZipMethod::Stored, 12345, 3);
    // The first byte 0xff sets the last-block bit and the block type 3, which deflate reserves, so
    // decoding fails at once. The entry above has a correct size but a checksum that does not
    // belong to "abc".
    w.add_precompressed("baddeflate", bytes_of("\xff\xff\xff\xff"), ZipMethod::Deflated, 0, 4);
    auto bytes = *w.finish();
    auto z = ZipArchive::open(shared(bytes));
    ASSERT_TRUE(z);
    for (const char* name : {"badcrc", "baddeflate"}) {
        auto r = z->read(name);
        ASSERT_FALSE(r) << name;
        EXPECT_EQ(r.error().kind, ZipReadErrorKind::Corrupt) << name;
    }
}

TEST(Zip, UnsupportedMethodIsRefused) {
    ZipWriter w;
    w.add("x", "data", ZipMethod::Stored);
    auto bytes = *w.finish();
    // The first local header starts at byte 0, so its method field is at offset 8. Both copies of
    // the method are changed so that the two headers agree.
    bytes[8] = 12;  // local header method: bzip2
    // central directory method: offset of the central header + 10
    size_t cd = bytes.size() - 22 - (46 + 1);
    // Counting back from the end works because the archive has one entry and no comment: 22 bytes
    // of end record, then a central header of 46 fixed bytes plus the one-byte name "x".
    bytes[cd + 10] = 12;
    auto z = ZipArchive::open(shared(bytes));
    ASSERT_TRUE(z);
    auto r = z->read("x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ZipReadErrorKind::Unopenable);
    EXPECT_EQ(r.error().fault, ZipFault::Unsupported);
}

TEST(Zip, OpeningAnEntryInflatesNothing) {
    ZipWriter w;
    w.add_precompressed("bomb", deflate_zeros(64u << 20), ZipMethod::Deflated, 0, 64u << 20);
    w.add("bzip2", "data", ZipMethod::Stored);
    w.add("encrypted", "data", ZipMethod::Stored);
    w.add("far", "data", ZipMethod::Stored);
    auto bytes = *w.finish();
    // Central headers hold the flags at +8, the method at +10 and the local
    // header's offset at +42; the end record the directory's offset at +16.
    auto u32 = [&](size_t at) {
        // Zip fields are little-endian, so the lowest byte comes first.
        return static_cast<size_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    const size_t cd = u32(bytes.size() - 22 + 16);
    auto central = [&](int n) {
        size_t at = cd;
        // Central headers have no fixed length: each step adds 46 bytes and the name length stored
        // at +28. For "bzip2" that is 46 + 5 = 51. Extra fields and entry comments are not added,
        // so the walk relies on the writer leaving them out.
        for (int i = 0; i < n; ++i) at += 46 + (bytes[at + 28] | bytes[at + 29] << 8);
        return at;
    };
    auto local_of = [&](int n) {
        return u32(central(n) + 42);
    };
    bytes[central(1) + 10] = 12;  // bzip2
    bytes[local_of(1) + 8] = 12;
    // Bit 0 of the flags marks an encrypted entry. The flags are at +8 in the central header but
    // at +6 in the local one.
    bytes[central(2) + 8] |= 1;
    bytes[local_of(2) + 6] |= 1;
    // Bytes 26 to 29 hold the lengths of the local name and extra field. At 0xFFFF each they place
    // the data 131070 bytes after the fixed header, past the end of the archive, since this is the
    // last entry.
    for (size_t i = 26; i < 30; ++i) bytes[local_of(3) + i] = 0xFF;
    auto z = ZipArchive::open(shared(bytes));
    ASSERT_TRUE(z);
    EXPECT_TRUE(z->open_entry(0));
    EXPECT_EQ(z->inflated_total(), 0u);
    for (size_t i : {1, 2, 3}) {
        auto r = z->open_entry(i);
        ASSERT_FALSE(r) << i;
        EXPECT_EQ(r.error().kind, ZipReadErrorKind::Unopenable) << i;
    }
    // The entries have indexes 0 to 3, so 4 is past the end and gives an error.
    EXPECT_FALSE(z->open_entry(4));
}

TEST(Zip, OpenFailuresAreClassed) {
    auto garbage = bytes_of("hello, this is not an archive at all");
    auto opened = ZipArchive::open_classified(garbage);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().fault, ZipFault::Invalid);
    EXPECT_FALSE(opened.error().detail.empty());
}

TEST(Zip, NotAnArchive) {
    // A local header signature alone is not enough, as there is no end record to find the
    // directory by.
    EXPECT_FALSE(ZipArchive::open(shared(bytes_of("PK\x03\x04 but nothing else"))));
    EXPECT_FALSE(ZipArchive::open(shared({})));
    EXPECT_FALSE(ZipArchive::open(nullptr));
    std::vector<uint8_t> b = bytes_of("hello");
    EXPECT_FALSE(ZipArchive::open_borrowed(b));
}

TEST(Zip, EntryInfoAndWriterLevel) {
    const std::string text(20000, 'a');
    std::vector<std::vector<uint8_t>> archives;
    for (int level : {1, 9}) {
        ZipWriter w(level);
        w.add("mimetype", std::string_view("application/hwp+zip"), ZipMethod::Stored);
        w.add("a.xml", text);
        archives.push_back(*w.finish());
    }
    // The archive reads from the caller's vector, so archives must outlive it.
    auto zip = ZipArchive::open_borrowed(archives[1]);
    ASSERT_TRUE(zip);
    auto stored = zip->entry_info(0);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->method, 0);
    EXPECT_FALSE(stored->encrypted);
    // The stored size is the length of "application/hwp+zip", 19 bytes.
    EXPECT_EQ(stored->size, 19u);
    auto deflated = zip->entry_info(1);
    ASSERT_TRUE(deflated);
    EXPECT_EQ(deflated->method, 8);
    EXPECT_EQ(deflated->size, text.size());
    EXPECT_LT(deflated->compressed_size, text.size());
    EXPECT_FALSE(zip->entry_info(2));
    EXPECT_EQ(zip_method_name(0), "Stored");
    EXPECT_EQ(zip_method_name(8), "Deflated");
    EXPECT_EQ(zip_method_name(77), "Unknown(77)");
    // Both levels read back the same bytes.
    for (const auto& a : archives) {
        auto z = ZipArchive::open_borrowed(a);
        auto b = z->read("a.xml");
        ASSERT_TRUE(b);
        EXPECT_EQ(std::string(b->begin(), b->end()), text);
    }
}

}  // namespace
}  // namespace drel::platform
