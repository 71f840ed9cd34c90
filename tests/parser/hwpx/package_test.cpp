/*
 * Checks the lower layer of the reader: recognising a package, reading single entries under a size
 * limit, replacing invalid UTF-8 and stopping on an oversized header. Entry functions are called
 * directly on archives from make_zip, and two tests go through parse_hwpx to show that the same
 * behaviour reaches the caller.
 */
#include "parser/hwpx/package.h"

#include <ctime>

#include <gtest/gtest.h>
#include <zlib.h>

#include "base/warnings.h"
#include "hwpx_fixture.h"
#include "parser/hwpx/mod.h"

namespace drel::hwpx {
namespace {

using base::ScopedWarningCapture;

using testing::make_zip;

// Raw deflate of n zero bytes, made in steps so the test never holds n bytes.
std::vector<uint8_t> deflate_zeros(uint64_t n) {
    // One mebibyte of zeros ends in a full flush, so its bytes can be
    // repeated; a final empty block closes the stream.
    auto block = [](size_t size, int flush) {
        // Negative window bits select raw deflate without the zlib header and trailer, the form
        // ZIP entries use.
        z_stream zs{};
        deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        // Zeros shrink far below half their size, so one deflate call has room for all its output.
        // The unused part is cut off afterwards.
        std::vector<uint8_t> in(size, 0), out(size / 2 + 1024);
        zs.next_in = in.data();
        zs.avail_in = static_cast<uInt>(in.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        deflate(&zs, flush);
        out.resize(out.size() - zs.avail_out);
        deflateEnd(&zs);
        return out;
    };
    // A full flush ends on a byte boundary and drops the history, so no copy refers back to bytes
    // before it.
    const std::vector<uint8_t> mib = block(1 << 20, Z_FULL_FLUSH);
    std::vector<uint8_t> out;
    for (uint64_t i = 0; i < n >> 20; ++i) out.insert(out.end(), mib.begin(), mib.end());
    // Handles what is left after whole mebibytes. For 300 MiB it is zero, and the stream is 300
    // copies plus the closing block.
    if (n & 0xFFFFF) {
        auto tail = block(static_cast<size_t>(n & 0xFFFFF), Z_FULL_FLUSH);
        out.insert(out.end(), tail.begin(), tail.end());
    }
    auto end = block(0, Z_FINISH);
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

std::string text_of(const model::Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(HwpxPackage, PackageTestNeedsBothPartsByExactName) {
    // Part names are compared with their case, and one matching name is not enough.
    EXPECT_TRUE(is_hwpx_package(make_zip({{"Contents/content.hpf", "x"}, {"Contents/header.xml", "y"}})));
    EXPECT_FALSE(is_hwpx_package(make_zip({{"Contents/content.hpf", "x"}})));
    EXPECT_FALSE(is_hwpx_package(make_zip({{"contents/content.hpf", "x"}, {"contents/header.xml", "y"}})));
    EXPECT_FALSE(is_hwpx_package(make_zip({{"Contents/content.hpf", "x"}, {"contents/header.xml", "y"}})));
    // The bytes start like a ZIP local header but no archive follows. The escape \x04 ends at 'g',
    // which is not a hex digit.
    const std::string not_zip = "PK\x03\x04garbage";
    EXPECT_FALSE(is_hwpx_package(std::span(reinterpret_cast<const uint8_t*>(not_zip.data()), not_zip.size())));
    EXPECT_FALSE(is_hwpx_package({}));
}

TEST(HwpxPackage, EntryErrorsNameThePart) {
    auto zip = open_zip_bytes(make_zip({{"a.xml", "12345"}}));
    ASSERT_TRUE(zip);
    // The limit is inclusive: five bytes pass with 5 and fail with 4. A limit of 0 is a real limit
    // too, not a way to switch it off.
    EXPECT_EQ(text_of(*read_zip_entry_bytes(*zip, "a.xml", 5)), "12345");
    auto missing = read_zip_entry_bytes(*zip, "b.xml", 5);
    ASSERT_FALSE(missing);
    EXPECT_EQ(model::to_string(missing.error()), "필수 파일 누락: b.xml: file not found in archive");
    auto big = read_zip_entry_bytes(*zip, "a.xml", 4);
    ASSERT_FALSE(big);
    EXPECT_EQ(model::to_string(big.error()),
              "ZIP 오류: a.xml 읽기 실패: HWPX entry exceeds 4 byte limit (possible decompression bomb)");
    auto none = read_zip_entry_bytes(*zip, "a.xml", 0);
    EXPECT_FALSE(none);
    auto bad = open_zip_bytes(std::vector<uint8_t>{1, 2, 3});
    ASSERT_FALSE(bad);
    EXPECT_TRUE(std::holds_alternative<model::HwpxError::ZipError>(bad.error().value));
}

TEST(HwpxPackage, InvalidUtf8IsWarnedAndReplaced) {
    // The literal is split because 'b' is a hex digit and would otherwise become part of the \xff
    // escape.
    auto zip = open_zip_bytes(make_zip({{"Contents/section0.xml", "a\xff" "b"}}));
    ScopedWarningCapture capture;
    auto text = read_zip_entry_text(*zip, "Contents/section0.xml");
    ASSERT_TRUE(text);
    // One bad byte becomes one U+FFFD. The warning counts from zero, so the byte after 'a' is byte
    // 1.
    EXPECT_EQ(*text, "a\uFFFDb");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0],
              "경고: Contents/section0.xml UTF-8 손상(invalid UTF-8 sequence at byte 1) — 관용(lossy) 디코딩 적용 "
              "(U+FFFD 치환)");
}

TEST(HwpxPackage, InvalidUtf8HeaderStillLoads) {
    std::string header = testing::kMinimalHeader;
    // 0xC3 opens a two-byte sequence, but 0x28 cannot continue it. The bytes sit inside an XML
    // comment, so the header is still well formed after replacement.
    header.insert(header.find("<hh:refList"), "<!-- \xc3\x28 -->");
    ScopedWarningCapture capture;
    auto doc = parse_hwpx(make_zip(testing::basic_parts({}, header)));
    ASSERT_TRUE(doc) << model::to_string(doc.error());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.lines()[0].starts_with("경고: Contents/header.xml UTF-8 손상("));
    EXPECT_TRUE(capture.lines()[0].ends_with("U+FFFD 치환)"));
    EXPECT_EQ(doc->sections.size(), 1u);
}

TEST(HwpxPackage, HeaderBombFailsFastWithBoundedReading) {
    // 300 MiB of zeros in about 300 KiB: reading stops one byte past 256 MiB.
    platform::ZipWriter w;
    auto parts = testing::basic_parts();
    // Leaves out the normal header, so the oversized entry is the only one with that name.
    for (const auto& [name, data] : parts)
        if (name != "Contents/header.xml") w.add(name, data);
    w.add_precompressed("Contents/header.xml", deflate_zeros(300u << 20), platform::ZipMethod::Deflated, 0,
                        300u << 20);
    auto bytes = *w.finish();
    // CPU time of this thread, so a busy machine does not fail the check.
    auto cpu_ms = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
    };
    // The clock starts after the archive is built, so just the parse is measured.
    const double t0 = cpu_ms();
    auto doc = parse_hwpx(bytes);
    const double ms = cpu_ms() - t0;
    ASSERT_FALSE(doc);
    EXPECT_EQ(model::to_string(doc.error()),
              "ZIP 오류: Contents/header.xml 읽기 실패: HWPX entry exceeds 268435456 byte limit (possible "
              "decompression bomb)");
    EXPECT_LT(ms, 10000);
}

}  // namespace
}  // namespace drel::hwpx
