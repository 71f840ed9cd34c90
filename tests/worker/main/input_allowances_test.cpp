/*
 * Checks the limits that an input file must keep before it is read in full: body blocks, XML bytes
 * and elements, other parts' bytes, and the records and streams of the two HWP formats. Small
 * builders make a ZIP package, an HWP5 file or an HWP3 file in memory, and check_input_allowances
 * then returns success or an error code. Many cases come in pairs, one at the limit and one just
 * past it. Inputs are shaped so that only the limit under test is crossed, since several limits
 * apply to the same file. The counting helpers count_main_part and count_records are also tested
 * directly.
 */
#include "worker/main/input_allowances.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/inflate.h"
#include "parser/hwp5_fixture.h"
#include "support/deflate_zeros.h"
#include "platform/zip_writer.h"
#include "worker/roundtrip/native_snapshot.h"
#include "worker/worker_support.h"

namespace mirn::worker {
namespace {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The prefix is bound to the same namespace whatever its name, so a test can show that elements
// are matched by namespace and not by the letter w.
std::string document(std::string_view body, std::string_view prefix = "w") {
    const std::string p(prefix);
    return "<" + p + ":document xmlns:" + p + "=\"" + std::string(kW) + "\"><" + p + ":body>" + std::string(body) +
           "</" + p + ":body></" + p + ":document>";
}

std::string repeat(std::string_view piece, size_t n) {
    std::string s;
    s.reserve(piece.size() * n);
    for (size_t i = 0; i < n; ++i) s += piece;
    return s;
}

// The relationships part points to main_name, so the main part can lie under another name than
// word/document.xml and still be found. The entries in more are added after it.
std::vector<uint8_t> package(const std::string& main, std::string_view main_name = "word/document.xml",
                             std::vector<std::pair<std::string, std::string>> more = {}) {
    drel::platform::ZipWriter zip;
    zip.add("_rels/.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"/" + std::string(main_name) + "\"/></Relationships>");
    zip.add(main_name, main);
    for (const auto& [name, text] : more) zip.add(name, text);
    return zip.finish().value();
}

// A package whose picture inflates to `size` zero bytes but declares 1 KiB.
std::vector<uint8_t> bomb_package(uint64_t size) {
    drel::platform::ZipWriter zip;
    zip.add("word/document.xml", document("<w:p/>"));
    // The last argument is the declared size. The real size comes from the deflated data, so a
    // check that believed the declaration would count 1,024 bytes whatever size is.
    zip.add_precompressed("word/media/image1.png", drel::testing::deflate_zeros(size), drel::platform::ZipMethod::Deflated,
                          0, 1024);
    return zip.finish().value();
}

TEST(InputAllowances, BodyBlocksAreCountedWhereTheSnapshotCountsThemAtLeast) {
    struct Case {
        const char* name;
        std::string xml;
        uint64_t blocks;
    };
    // The first case gives 7: two paragraphs, the outer table, one paragraph in each of its two
    // cells, the nested table and the paragraph in that table's cell. Rows and cells add nothing.
    // In the third case only the outer w:p counts. In the last, reading goes on after the bad
    // entity, so the second paragraph is found.
    const Case cases[] = {
        {"paragraphs and a table of two cells",
         document("<w:p/><w:p><w:r><w:t>x</w:t></w:r></w:p>"
                  "<w:tbl><w:tr><w:tc><w:p/></w:tc><w:tc><w:p/><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>"),
         7},
        {"any prefix of the namespace", document("<x:p/><x:p/>", "x"), 2},
        // Not counted: paragraphs of other namespaces, inside text boxes,
        // content controls and alternate content (which may hold copies).
        {"what may not become a body block",
         document("<w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt><o:p xmlns:o=\"urn:other\"/>"
                  "<w:p><w:r><w:txbxContent><w:p/><w:p/></w:txbxContent></w:r></w:p>"),
         1},
        {"broken markup is read on", document("<w:p/>&bad <w:p/>"), 2},
    };
    for (const auto& c : cases) EXPECT_EQ(count_main_part(c.xml).body_blocks, c.blocks) << c.name;
}

TEST(InputAllowances, LargeInputsAreRefusedBeforeTheyAreRead) {
    // The test takes the budget from the snapshot's own constant, so the two cannot drift apart
    // without a failure here.
    const size_t budget = roundtrip::kSnapshotBlockBudget;
    struct Case {
        const char* name;
        std::vector<uint8_t> input;
        std::string code;  // empty: allowed
    };
    // Text of exactly kXmlBytesAllowance bytes is already too much, because the markup around it
    // counts as well. The two smaller parts show that the bytes of all XML parts are added up. The
    // empty runs are elements but not blocks, so that case meets the element limit with a single
    // body block. Bytes that are no package pass here with no error.
    const std::vector<Case> cases = {
        {"a small document", package(document("<w:p/>")), ""},
        {"body blocks to the budget", package(document(repeat("<w:p/>", budget))), ""},
        {"one block more", package(document(repeat("<w:p/>", budget + 1))), "SNAPSHOT_LIMIT"},
        {"blocks of a main part named elsewhere", package(document(repeat("<w:p/>", budget + 1)), "word/main2.xml"),
         "SNAPSHOT_LIMIT"},
        {"a run past the bytes", package(document("<w:p><w:r><w:t>" + std::string(kXmlBytesAllowance, 'a') + "</w:t></w:r></w:p>")),
         "PACKAGE_SIZE_LIMIT"},
        {"XML parts together past the bytes",
         package(document("<w:p/>"), "word/document.xml",
                 {{"word/a.xml", "<a>" + std::string(kXmlBytesAllowance / 2, 'a') + "</a>"},
                  {"word/b.xml", "<b>" + std::string(kXmlBytesAllowance / 2, 'b') + "</b>"}}),
         "PACKAGE_SIZE_LIMIT"},
        {"elements past the allowance",
         package(document("<w:p>" + repeat("<w:r/>", kXmlElementAllowance) + "</w:p>")), "PACKAGE_SIZE_LIMIT"},
        {"media are not XML", package(document("<w:p/>"), "word/document.xml",
                                      {{"word/media/image1.png", std::string(kXmlBytesAllowance + 1, 'x')}}),
         ""},
        {"other parts as far as they really inflate", bomb_package(kBinaryBytesAllowance + 1), "PACKAGE_SIZE_LIMIT"},
        {"other parts within the allowance", bomb_package(kBinaryBytesAllowance), ""},
        {"not a package at all", testing::bytes_of("plain text"), ""},
    };
    for (const auto& c : cases) {
        const auto r = check_input_allowances(c.input);
        // An allowed input is turned into an empty string, so one comparison covers both outcomes.
        EXPECT_EQ(r ? std::string() : r.error(), c.code) << c.name;
    }
}

TEST(InputAllowances, EmbeddedItemsOfHwp5AreMeasuredAsTheyInflate) {
    drel::testing::Hwp5Fixture f;
    f.sections = {drel::testing::simple_paragraph(u"a")};
    f.streams = {{"/BinData/BIN0001.png", drel::testing::deflate_zeros(kBinaryBytesAllowance / 2)}};
    EXPECT_TRUE(check_input_allowances(f.build()));
    // Each item alone is within the allowance. Only their sum, half plus half plus one, goes past
    // it, so the items must be added up.
    f.streams.push_back({"/BinData/BIN0002.png", drel::testing::deflate_zeros(kBinaryBytesAllowance / 2 + 1)});
    const auto r = check_input_allowances(f.build());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "PACKAGE_SIZE_LIMIT");
    // An item stored as it is counts with its stored size.
    f.streams = {{"/BinData/BIN0001.png", std::vector<uint8_t>(1000, 0xFF)}};
    // A first byte of 0xFF asks for the reserved deflate block type 3, so these bytes cannot be
    // inflated. That must not turn into an error.
    EXPECT_TRUE(check_input_allowances(f.build()));
}

// A record of the sections' form: tag, level and size in one header word.
std::vector<uint8_t> section_record(uint32_t tag, uint32_t level, size_t size) {
    // The size field has 12 bits and 0xFFF marks a long record, so 4,095 itself already needs the
    // long form, with the real size in four more bytes.
    const bool long_size = size >= 0xFFF;
    std::vector<uint8_t> out((long_size ? 8 : 4) + size, 0);
    // The tag takes bits 0 to 9, the level bits 10 to 19 and the size bits 20 to 31. Tag 66, level
    // 0 and size 22 give 0x01600042, stored low byte first as 42 00 60 01.
    const uint32_t h = tag | level << 10 | (long_size ? 0xFFFu : static_cast<uint32_t>(size)) << 20;
    for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(h >> (8 * k));
    if (long_size)
        for (int k = 0; k < 4; ++k) out[4 + k] = static_cast<uint8_t>(size >> (8 * k));
    return out;
}

// Each record is a 4-byte header and 22 zero bytes, 26 in all. Tag 66 at level 0 is what
// count_records takes for a body paragraph, so count is also the number of blocks.
std::vector<uint8_t> bare_paragraphs(size_t count) {
    const std::vector<uint8_t> one = section_record(66, 0, 22);
    std::vector<uint8_t> out;
    out.reserve(one.size() * count);
    for (size_t i = 0; i < count; ++i) out.insert(out.end(), one.begin(), one.end());
    return out;
}

TEST(InputAllowances, RecordsAndParagraphsOfHwp5Streams) {
    auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // Takes n bytes off the end while the header still states the full size, which gives a record
    // that runs past the stream. The vector is passed by value, so the caller's copy is unchanged.
    auto cut = [](std::vector<uint8_t> b, size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> records;
        uint64_t count, paragraphs;
    };
    // simple_paragraph makes two records, hence 4 records for 2 paragraphs. In the table the two
    // paragraphs at level 2 count as records but not as body paragraphs. The record of 5,000 bytes
    // has the long header, so the next one is found only if all 8 header bytes are skipped. In the
    // second last case 100 bytes are stated but only 36 follow, so counting stops there and the
    // whole paragraph behind is not seen.
    const Case cases[] = {
        {"paragraphs with their text", drel::testing::concat({drel::testing::simple_paragraph(u"a"),
                                                              drel::testing::simple_paragraph(u"b")}),
         4, 2},
        // A table's cells hold paragraphs one level down.
        {"paragraphs in a table", cat({section_record(66, 0, 22), section_record(71, 1, 40), section_record(77, 2, 20),
                                       section_record(72, 2, 30), section_record(66, 2, 22), section_record(66, 2, 22)}),
         6, 1},
        {"a record of a long size between",
         cat({section_record(66, 0, 22), section_record(67, 1, 5000), section_record(66, 0, 22)}), 3, 2},
        {"a header the stream does not hold whole", cat({section_record(66, 0, 22), cut(section_record(66, 0, 22), 1)}),
         1, 1},
        {"a size beyond the stream hides what follows",
         cat({section_record(66, 0, 22), cut(section_record(67, 1, 100), 90), section_record(66, 0, 22)}), 1, 1},
        {"nothing", {}, 0, 0},
    };
    for (const auto& c : cases) {
        const RecordCount counted = count_records(c.records);
        EXPECT_EQ(counted.records, c.count) << c.name;
        EXPECT_EQ(counted.body_paragraphs, c.paragraphs) << c.name;
    }
}

TEST(InputAllowances, Hwp5SectionsWithMoreParagraphsThanTheSnapshotTakesAreRefused) {
    const uint64_t half = roundtrip::kSnapshotBlockBudget / 2;
    for (const bool compressed : {true, false}) {
        drel::testing::Hwp5Fixture f;
        f.properties = compressed ? 1 : 0;
        // Taking the second part as budget minus half makes the sum exact for an odd budget too.
        // Neither section reaches the budget alone, so the count has to run over all sections.
        f.sections = {bare_paragraphs(half), bare_paragraphs(roundtrip::kSnapshotBlockBudget - half)};
        EXPECT_TRUE(check_input_allowances(f.build())) << compressed;
        f.sections.push_back(bare_paragraphs(1));
        const auto r = check_input_allowances(f.build());
        ASSERT_FALSE(r) << compressed;
        EXPECT_EQ(r.error(), "SNAPSHOT_LIMIT");
        // A distribution document's sections are not records to count.
        f.properties |= 4;
        // The same sections that were refused a moment ago now pass, so the paragraph count is
        // skipped once this bit is set.
        EXPECT_TRUE(check_input_allowances(f.build())) << compressed;
    }
}

TEST(InputAllowances, RecordsOfHwp5AreCountedInAll) {
    // Records in the sections' tables, which the paragraph count leaves to
    // the snapshot, and those of DocInfo count against one allowance.
    auto cells = [](size_t count) {
        // One body paragraph, then count - 1 records at level 2, so the stream holds count records
        // but a single block. The block budget therefore cannot be what refuses the file.
        std::vector<uint8_t> out = section_record(66, 0, 22);
        const std::vector<uint8_t> cell = section_record(72, 2, 16);
        for (size_t i = 1; i < count; ++i) out.insert(out.end(), cell.begin(), cell.end());
        return out;
    };
    for (const bool compressed : {true, false}) {
        drel::testing::Hwp5Fixture f;
        f.properties = compressed ? 1 : 0;
        f.doc_info = cells(1000);
        // With the 1,000 records of DocInfo this adds up to the allowance exactly: 1,000 + half +
        // half - 1,000. One more record in DocInfo is then refused.
        f.sections = {cells(kRecordCountAllowance / 2), cells(kRecordCountAllowance / 2 - 1000)};
        EXPECT_TRUE(check_input_allowances(f.build())) << compressed;
        f.doc_info = cells(1001);
        const auto r = check_input_allowances(f.build());
        ASSERT_FALSE(r) << compressed;
        EXPECT_EQ(r.error(), "PACKAGE_SIZE_LIMIT");
    }
}

TEST(InputAllowances, TheBodyOfHwp3IsMeasuredAsItInflates) {
    // The signature, an information block saying the body is compressed,
    // the summary, then the body.
    auto hwp3 = [](const std::vector<uint8_t>& body, bool compressed) {
        const std::string signature = "HWP Document File V3.00 \x1a\x01\x02\x03\x04\x05";
        std::vector<uint8_t> out(signature.begin(), signature.end());
        std::vector<uint8_t> info(128, 0);
        info[124] = compressed ? 1 : 0;
        info[126] = 10;  // blocks of 10 bytes after the summary
        out.insert(out.end(), info.begin(), info.end());
        // Skips the summary of 1,008 bytes and the 10 bytes of blocks stated at info[126]. The
        // body starts at 30 + 128 + 1,008 + 10 = 1,176, and a wrong offset would make the check
        // inflate the wrong bytes.
        out.resize(out.size() + 1008 + 10, 0);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    };
    EXPECT_TRUE(check_input_allowances(hwp3(drel::testing::deflate_zeros(kHwp3BodyBytesAllowance), true)));
    const auto r = check_input_allowances(hwp3(drel::testing::deflate_zeros(kHwp3BodyBytesAllowance + 1), true));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "PACKAGE_SIZE_LIMIT");
    // A stored body counts as it is, whatever it would inflate to.
    EXPECT_TRUE(check_input_allowances(hwp3(drel::testing::deflate_zeros(kHwp3BodyBytesAllowance + 1), false)));
    // A file too short for its blocks is left to the reader.
    EXPECT_TRUE(check_input_allowances(hwp3({}, true)));
    auto cut = hwp3({}, true);
    // Only 5 of the 10 stated bytes remain, so the file ends before its body would begin.
    cut.resize(cut.size() - 5);
    EXPECT_TRUE(check_input_allowances(cut));
}

TEST(InputAllowances, RecordStreamsOfHwp5AreMeasuredDecompressed) {
    // Half the allowance in one record each (zero bytes would be four-byte
    // records by the million, which the record count refuses first).
    const std::vector<uint8_t> half = section_record(67, 1, kRecordBytesAllowance / 2 - 8);
    for (const bool compressed : {true, false}) {
        drel::testing::Hwp5Fixture f;
        f.properties = compressed ? 1 : 0;
        f.sections = {drel::testing::simple_paragraph(u"a"), half};
        EXPECT_TRUE(check_input_allowances(f.build())) << compressed;
        f.sections.push_back(half);
        const auto r = check_input_allowances(f.build());
        ASSERT_FALSE(r) << compressed;
        EXPECT_EQ(r.error(), "PACKAGE_SIZE_LIMIT");
    }
}

}  // namespace
}  // namespace mirn::worker
