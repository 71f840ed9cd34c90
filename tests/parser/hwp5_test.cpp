/*
 * Runs the HWP 5 reader over whole files built in memory and checks the document, the error texts
 * and the warnings. Most tests change a basic_fixture, build it and hand the bytes either to
 * parse_document, which also picks the format and retries with a tolerant container reader, or
 * straight to parse_hwp5. The fixture packs DocInfo and sections itself but stores further streams
 * as given, so tests that need a damaged or oversized stream put it there ready made. Later tests
 * cover who owns the kept bytes, the size budget and binary data that is read on demand.
 */
#include "parser/hwp5.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include "base/warnings.h"
#include "parser/hwp5_fixture.h"
#include "parser/record.h"

namespace drel::parser {
namespace {

using testing::ByteList;
using testing::Hwp5Fixture;
using testing::hwp_record;

// The smallest file that reads cleanly: compressed, with an empty DocInfo and one section holding
// one paragraph.
Hwp5Fixture basic_fixture() {
    Hwp5Fixture f;
    f.sections = {testing::simple_paragraph(u"hello")};
    return f;
}

// Raw deflate of n zero bytes, made in pieces so the test never holds n bytes.
ByteList deflate_zeros(uint64_t n) {
    z_stream zs{};
    // Negative window bits make zlib write raw deflate without header or checksum, the form that
    // the fixture's pack also produces.
    deflateInit2(&zs, 1, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> zeros(1 << 20, 0), out, buf(1 << 16);
    uint64_t left = n;
    int flush = Z_NO_FLUSH;
    do {
        const uint64_t take = std::min<uint64_t>(left, zeros.size());
        zs.next_in = zeros.data();
        zs.avail_in = static_cast<uInt>(take);
        left -= take;
        // Z_FINISH ends the stream, so it may go only with the last piece. For n = 0 the first
        // pass is already the last and gives a valid empty stream.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer means deflate may hold more output, so it is called again
        // until it leaves room. Stopping earlier would lose compressed bytes.
        do {
            zs.next_out = buf.data();
            zs.avail_out = static_cast<uInt>(buf.size());
            deflate(&zs, flush);
            out.insert(out.end(), buf.begin(), buf.end() - zs.avail_out);
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&zs);
    return out;
}

struct BadInput {
    const char* name;
    ByteList bytes;
    const char* error;       // ParseError text
    const char* stderr_text; // what standard error gets
};

TEST(Hwp5Entry, BadInputTable) {
    Hwp5Fixture short_header = basic_fixture();
    short_header.header_size = 100;
    Hwp5Fixture header255 = basic_fixture();
    header255.header_size = 255;
    Hwp5Fixture encrypted = basic_fixture();
    // Bit 0 marks compression and bit 1 encryption, so 3 is an encrypted file that is also
    // compressed.
    encrypted.properties = 3;
    Hwp5Fixture bomb = basic_fixture();
    // Inflates to 4096 bytes more than the limit of 268435456. It is stored already deflated as
    // the section after Section0, so the reader meets it as ordinary body text.
    bomb.streams = {{"/BodyText/Section1", deflate_zeros(0x10000000ull + 4096)}};
    Hwp5Fixture bad_doc_info = basic_fixture();
    // The four header bytes are the little-endian word 0x02800043: tag 0x43 = 67 in the low ten
    // bits, level 0, and size 0x028 = 40 in the top twelve. Only two payload bytes follow, which
    // gives the numbers in the expected error.
    bad_doc_info.doc_info = ByteList{0x43, 0x00, 0x80, 0x02, 1, 2};
    Hwp5Fixture no_doc_info = basic_fixture();
    no_doc_info.properties = 0;
    ByteList sig = testing::file_header_stream(0, 0);
    sig[0] = 'X';
    // Hwp5Fixture always writes a valid signature and a DocInfo stream, so these two files are put
    // together with the writer directly.
    platform::CfbWriter wrong_sig;
    ASSERT_TRUE(wrong_sig.add_stream("/FileHeader", sig));
    ASSERT_TRUE(wrong_sig.add_stream("/DocInfo", {}));
    platform::CfbWriter missing_doc_info;
    ASSERT_TRUE(missing_doc_info.add_stream("/FileHeader", testing::file_header_stream(0, 0)));

    const std::string hwp3_text = "HWP Document File V3.00 \x1A\x01\x02\x03\x04\x05";
    // The three-byte input goes through the tolerant retry and so leaves a line on standard error;
    // the other rows fail with one error and print nothing. A length of 255 is the edge case just
    // below the required 256. The bytes 50 4B 03 04 open a ZIP file, so that row ends in an HWPX
    // error rather than a container error.
    const BadInput cases[] = {
        {"three_bytes", {1, 2, 3}, "CFB 오류: CFB 열기 실패: CFB 헤더보다 짧은 파일: 3 바이트",
         "표준 CFB 파서 실패: CFB 열기 실패: CFB 헤더보다 짧은 파일: 3 바이트, lenient 파서로 재시도...\n"},
        {"header_100", short_header.build(), "헤더 오류: FileHeader 크기 부족: 100 (최소 256)", ""},
        {"header_255", header255.build(), "헤더 오류: FileHeader 크기 부족: 255 (최소 256)", ""},
        {"wrong_signature", wrong_sig.finish(), "헤더 오류: HWP 시그니처가 일치하지 않습니다", ""},
        {"encrypted", encrypted.build(), "암호화된 문서는 지원하지 않습니다", ""},
        {"missing_doc_info", missing_doc_info.finish(), "CFB 오류: 스트림 없음: /DocInfo", ""},
        {"bad_doc_info", bad_doc_info.build(),
         "DocInfo 오류: DocInfo 레코드 오류: 레코드 데이터 부족: tag=67, 필요=40, 가용=2", ""},
        {"section_bomb", bomb.build(), "CFB 오류: 스트림이 268435456 바이트 상한을 초과했습니다", ""},
        {"zip_without_parts", {0x50, 0x4B, 0x03, 0x04, 0, 0},
         "HWPX 오류: 필수 파일 누락: ZIP 컨테이너지만 HWPX 필수 항목(Contents/content.hpf, Contents/header.xml)이 "
         "없거나 읽을 수 없습니다",
         ""},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        auto r = parse_document(c.bytes);
        // The capture ends before any ASSERT can leave the test, because GoogleTest allows only
        // one capture of standard error at a time.
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(model::to_string(r.error()), c.error) << c.name;
        EXPECT_EQ(err, c.stderr_text) << c.name;
    }
    // The HWP 3 signature must lead to that reader. Only the kind of error is checked, not its
    // text.
    auto hwp3 = parse_document(ByteList(hwp3_text.begin(), hwp3_text.end()));
    ASSERT_FALSE(hwp3);
    EXPECT_TRUE(std::holds_alternative<model::Hwp3Error>(hwp3.error().value));
}

TEST(Hwp5Entry, HeaderFieldsAndVersion) {
    Hwp5Fixture f = basic_fixture();
    f.version = 0x05050000;  // bytes 00 00 05 05
    f.properties = 1 | 0x100;
    auto doc = parse_document(f.build());
    ASSERT_TRUE(doc) << model::to_string(doc.error());
    EXPECT_EQ(model::to_string(doc->header.version), "5.5.0.0");
    // Bit 0x100 has no field checked here, but the properties word must keep it.
    EXPECT_EQ(doc->header.properties, 0x101u);
    EXPECT_TRUE(doc->header.compressed);
    EXPECT_FALSE(doc->header.encrypted);
    ASSERT_TRUE(doc->header.raw_data);
    EXPECT_EQ(doc->header.raw_data->size(), 256u);
    ASSERT_EQ(doc->sections.size(), 1u);
    ASSERT_TRUE(doc->sections[0].raw_stream);
    // The raw stream holds the section after inflating, so it equals the plain records and not the
    // packed bytes in the file.
    EXPECT_EQ(*doc->sections[0].raw_stream, f.sections[0]);
    ASSERT_TRUE(doc->doc_info.raw_stream);
    EXPECT_TRUE(doc->extra_entries.empty());
}

TEST(Hwp5Entry, UncompressedAndEmptyBody) {
    Hwp5Fixture f;
    f.properties = 0;
    // With properties 0 the fixture stores this record unpacked, and the reader must not try to
    // inflate it. The file has no body stream at all, which gives an empty section list and no
    // error.
    f.doc_info = hwp_record(tags::CHAR_SHAPE, 0, ByteList(72, 0));
    auto doc = parse_hwp5(f.build());
    ASSERT_TRUE(doc) << model::to_string(doc.error());
    EXPECT_TRUE(doc->sections.empty());
    EXPECT_EQ(doc->doc_info.char_shapes.size(), 1u);
    EXPECT_FALSE(doc->preview);
}

TEST(Hwp5Entry, KeptRecordsPointIntoTheirStreams) {
    Hwp5Fixture f;
    const ByteList shape(72, 7);
    // Tag 1000 is not one the reader turns into a model entry, so the record must come back among
    // extra_records.
    f.doc_info = testing::concat({hwp_record(tags::CHAR_SHAPE, 0, shape), hwp_record(1000, 0, {1, 2, 3})});
    // The first number counts the text units: four letters and the closing carriage return. The 12
    // bytes added after the first 12 are what raw_extra has to return.
    ByteList header = {5, 0, 0, 0};
    header.resize(12, 0);
    header.insert(header.end(), {1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0});
    ByteList text;
    for (char16_t u : std::u16string_view(u"body\r")) base::put_le<uint16_t>(text, u);
    f.sections = {testing::concat({hwp_record(tags::PARA_HEADER, 0, header), hwp_record(tags::PARA_TEXT, 1, text),
                                   hwp_record(tags::LIST_HEADER, 1, ByteList(24, 0))})};
    auto doc = parse_hwp5(f.build());
    ASSERT_TRUE(doc) << model::to_string(doc.error());
    const model::SharedBytes& info = doc->doc_info.raw_stream;
    ASSERT_TRUE(info);
    ASSERT_EQ(doc->doc_info.char_shapes.size(), 1u);
    const auto& raw = doc->doc_info.char_shapes[0].raw_data;
    ASSERT_TRUE(raw);
    EXPECT_EQ(*raw, shape);
    EXPECT_EQ(raw->buffer(), info);  // no copy of the payload
    // The shape is the first record and its payload is shorter than 4095 bytes, so only the 4-byte
    // header word precedes it.
    EXPECT_EQ(raw->offset(), 4u);
    ASSERT_EQ(doc->doc_info.extra_records.size(), 1u);
    EXPECT_EQ(doc->doc_info.extra_records[0].data, (ByteList{1, 2, 3}));
    EXPECT_EQ(doc->doc_info.extra_records[0].data.buffer(), info);

    ASSERT_EQ(doc->sections.size(), 1u);
    const auto& section = doc->sections[0];
    // The list header at level 1 belongs to no control, so it is kept as a tail record of the
    // section.
    ASSERT_EQ(section.tail_records.size(), 1u);
    EXPECT_EQ(section.tail_records[0].data, ByteList(24, 0));
    EXPECT_EQ(section.tail_records[0].data.buffer(), section.raw_stream);
    ASSERT_EQ(section.paragraphs.size(), 1u);
    EXPECT_EQ(section.paragraphs[0].text, "body");
    EXPECT_EQ(section.paragraphs[0].raw_extra, (ByteList{1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(section.paragraphs[0].raw_extra.buffer(), section.raw_stream);

    // The slices keep their stream alive after the document lets it go.
    model::Section kept;
    {
        auto again = parse_hwp5(f.build());
        ASSERT_TRUE(again);
        kept = again->sections[0];
    }
    // By now the document that was read is gone and the section gives up its raw stream, so the
    // slice alone has to hold the buffer.
    kept.mark_modified();
    EXPECT_EQ(kept.tail_records[0].data, ByteList(24, 0));
}

TEST(Hwp5Entry, CorruptSectionBecomesEmpty) {
    Hwp5Fixture f = basic_fixture();
    ByteList broken = hwp_record(tags::PARA_HEADER, 0, ByteList(12, 0));
    broken.resize(broken.size() - 4);  // the header claims 12 bytes, 8 are there
    // The records are cut before packing, so the section inflates without trouble and only its
    // record parse fails. The good section after it shows that reading goes on and that positions
    // in the list do not shift.
    f.sections = {testing::simple_paragraph(u"a"), broken, testing::simple_paragraph(u"c")};
    ::testing::internal::CaptureStderr();
    auto doc = parse_hwp5(f.build());
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->sections.size(), 3u);
    EXPECT_TRUE(doc->sections[1].paragraphs.empty());
    // The unreadable section keeps its stream, so saving writes it back unchanged.
    ASSERT_TRUE(doc->sections[1].raw_stream);
    EXPECT_EQ(*doc->sections[1].raw_stream, broken);
    EXPECT_TRUE(doc->sections[2].raw_stream);
    EXPECT_EQ(err, "경고: Section1 파싱 실패: BodyText 레코드 오류: 레코드 데이터 부족: tag=66, 필요=12, 가용=8\n");
}

TEST(Hwp5Entry, SectionAfterGapIsKeptForWriting) {
    Hwp5Fixture f = basic_fixture();
    f.sections.push_back(testing::simple_paragraph(u"b"));
    // Further streams are stored as given, so this one is packed by hand to look like a real
    // section.
    const ByteList third = f.pack(testing::simple_paragraph(u"d"));
    f.streams = {{"/BodyText/Section3", third},
                 {"/Scripts/DefaultJScript", {1, 2, 3}},
                 {"/BinData/BIN0009.png", {4}},
                 {"/PrvText", {0x41, 0}}};
    ::testing::internal::CaptureStderr();
    auto doc = parse_hwp5(f.build());
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->sections.size(), 2u);
    // A BinData stream that no entry names is kept as well.
    ASSERT_EQ(doc->extra_streams.size(), 3u);
    auto kept = [&](size_t i) {
        const auto b = doc->extra_streams[i].data.bytes();
        return ByteList(b.begin(), b.end());
    };
    EXPECT_EQ(doc->extra_streams[0].path, "/BinData/BIN0009.png");
    EXPECT_EQ(kept(0), ByteList{4});
    EXPECT_EQ(doc->extra_streams[1].path, "/Scripts/DefaultJScript");
    EXPECT_EQ(kept(1), (ByteList{1, 2, 3}));
    // The section comes last although it was added first, and its bytes are still the packed ones,
    // ready to be written back as they were.
    EXPECT_EQ(doc->extra_streams[2].path, "/BodyText/Section3");
    EXPECT_EQ(kept(2), third);
    EXPECT_EQ(err, "경고: /BodyText/Section3 스트림은 구역으로 읽지 못해 그대로 보존합니다\n");
}

TEST(Hwp5Entry, ReadLossesNameWhatWasNotRead) {
    // Each way a body is read only in part leaves one loss naming the part,
    // besides its warning line; a whole file leaves none.
    auto with_sections = [](std::vector<ByteList> sections) {
        Hwp5Fixture f = basic_fixture();
        f.sections = std::move(sections);
        return f;
    };
    const ByteList good = testing::simple_paragraph(u"a");
    ByteList cut_record = hwp_record(tags::PARA_HEADER, 0, ByteList(12, 0));
    cut_record.resize(cut_record.size() - 4);

    struct Case {
        const char* name;
        ByteList file;
        std::vector<model::ReadLoss> losses;
    };
    std::vector<Case> cases;
    // Two good sections must leave neither a loss nor a warning, which shows that the other rows
    // do not pass by chance.
    cases.push_back({"whole", with_sections({good, good}).build(), {}});
    cases.push_back({"records that do not parse",
                     with_sections({good, cut_record}).build(),
                     {{1, "/BodyText/Section1", "BodyText 레코드 오류: 레코드 데이터 부족: tag=66, 필요=12, 가용=8"}}});
    {
        // The deflate data of section 0 ends before its stream does.
        Hwp5Fixture f = with_sections({});
        std::u16string text;
        // A simple number generator picks from the 11172 Hangul syllables starting at U+AC00. Such
        // text repeats little and deflates poorly, so cutting the packed bytes in half removes a
        // real part of the text.
        for (uint32_t x = 1; text.size() < 3000;) {
            x = x * 1103515245u + 12345u;
            text.push_back(static_cast<char16_t>(0xAC00 + (x >> 16) % 11172));
        }
        ByteList long_text = testing::simple_paragraph(text);
        ByteList packed = f.pack(long_text);
        packed.resize(packed.size() / 2);
        f.streams = {{"/BodyText/Section0", packed}};
        // Checked here and not in the table, because this file gives two warnings for one loss
        // while the loop below expects equal numbers.
        auto doc = parse_hwp5(f.build());
        ASSERT_TRUE(doc);
        // One loss for the section, naming the cut, though its records then
        // fail to parse too (both are warned of).
        ASSERT_EQ(doc->read_losses.size(), 1u);
        EXPECT_EQ(doc->read_losses[0].section, std::optional<uint32_t>(0));
        EXPECT_TRUE(doc->read_losses[0].reason.starts_with("압축 데이터가 끝나기 전에 잘림")) << doc->read_losses[0].reason;
    }
    {
        // DocInfo counts three sections; the container holds two.
        Hwp5Fixture f = with_sections({good, good});
        ByteList props(26, 0);
        // The section count is the first little-endian 16-bit number of the properties. A count of
        // 3 with two streams makes the section with index 2 the missing one.
        props[0] = 3;
        f.doc_info = hwp_record(tags::DOCUMENT_PROPERTIES, 0, props);
        cases.push_back({"a section stream missing", f.build(), {{2, "/BodyText/Section2", "구역 스트림이 없음"}}});
    }
    {
        Hwp5Fixture f = with_sections({good});
        f.streams = {{"/BodyText/Section2", f.pack(good)}};
        // The stream never became a section, so the loss carries no section number, only the path.
        cases.push_back(
            {"a section after a gap", f.build(), {{std::nullopt, "/BodyText/Section2", "구역으로 읽지 못한 본문 스트림"}}});
    }
    {
        // The sector chain of an embedded picture ends after 20 of its 40
        // sectors. The body reads whole either way; the strict reader
        // cannot read the picture, the tolerant one (the byte-order mark
        // refuses the file to the strict one) finds it cut short.
        Hwp5Fixture f = with_sections({good});
        // Attribute, id 1, and an extension of three units: together they name the stream
        // BIN0001.png.
        ByteList entry;
        base::put_le<uint16_t>(entry, 1);  // embedded
        base::put_le<uint16_t>(entry, 1);
        base::put_le<uint16_t>(entry, 3);
        for (char16_t u : std::u16string_view(u"png")) base::put_le<uint16_t>(entry, u);
        f.doc_info = hwp_record(tags::BIN_DATA, 0, entry);
        // 20000 bytes need 40 sectors of 512. The size is also above the 4096-byte limit of the
        // mini stream, so the picture has a sector chain of its own to cut.
        ByteList picture(20000);
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 + i / 251);
        f.streams = {{"/BinData/BIN0001.png", picture}};
        ByteList file = f.build();
        const auto at = std::search(file.begin(), file.end(), picture.begin(), picture.begin() + 64);
        ASSERT_NE(at, file.end());
        // The file header takes the first 512 bytes, so sector n begins at 512 * (n + 1); data
        // found at offset 1024 lies in sector 1.
        const size_t first_sector = static_cast<size_t>(at - file.begin()) / 512 - 1;
        // Offset 0x4C of a compound file header holds the number of the first FAT sector.
        const size_t fat_sector = base::ByteCursor::peek<uint32_t>(file, 0x4C);
        // The FAT entry of the picture's 20th sector, 4 bytes for each sector. This relies on the
        // picture lying in consecutive sectors whose entries are in the first FAT sector.
        const size_t slot = 512 * (fat_sector + 1) + 4 * (first_sector + 19);
        // Writes 0xFFFFFFFE, the end-of-chain mark, in little-endian order. The chain now gives 20
        // * 512 = 10240 bytes, the number in the tolerant reader's message.
        for (size_t i = 0; i < 4; ++i) file[slot + i] = i == 0 ? 0xFE : 0xFF;
        ByteList tolerant = file;
        tolerant[28] = 0xFF;
        for (const auto& [bytes, reason] :
             {std::pair{file, std::string("스트림 읽기 실패: /BinData/BIN0001.png: ")},
              std::pair{tolerant, std::string("스트림이 잘림: 20000바이트 중 10240바이트만 읽음")}}) {
            base::ScopedWarningCapture warnings;
            auto doc = parse_document(bytes);
            ASSERT_TRUE(doc) << reason;
            ASSERT_EQ(doc->sections.size(), 1u);
            ASSERT_EQ(doc->read_losses.size(), 1u) << reason;
            EXPECT_EQ(doc->read_losses[0].section, std::nullopt);
            EXPECT_EQ(doc->read_losses[0].part, "/BinData/BIN0001.png");
            EXPECT_TRUE(doc->read_losses[0].reason.starts_with(reason)) << doc->read_losses[0].reason;
            // A damaged picture must not cost the body text, whichever reader opened the file.
            EXPECT_FALSE(doc->sections[0].paragraphs.empty());
        }
    }
    for (const auto& c : cases) {
        base::ScopedWarningCapture warnings;
        auto doc = parse_hwp5(c.file);
        ASSERT_TRUE(doc) << c.name;
        ASSERT_EQ(doc->read_losses.size(), c.losses.size()) << c.name;
        for (size_t i = 0; i < c.losses.size(); ++i) {
            EXPECT_EQ(doc->read_losses[i].section, c.losses[i].section) << c.name;
            EXPECT_EQ(doc->read_losses[i].part, c.losses[i].part) << c.name;
            EXPECT_EQ(doc->read_losses[i].reason, c.losses[i].reason) << c.name;
        }
        // Every loss in these rows has exactly one warning, so neither may be reported without the
        // other.
        EXPECT_EQ(warnings.lines().size(), c.losses.size()) << c.name;
    }
}

TEST(Hwp5Entry, KeptStreamsArePiecesOfTheFileBytes) {
    Hwp5Fixture f = basic_fixture();
    // At 5000 bytes this is above the 4096-byte mini stream limit and gets whole sectors; the
    // two-byte stream beside it does not.
    ByteList big(5000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    f.streams = {{"/Scripts/DefaultJScript", big}, {"/Scripts/JScriptVersion", {1, 2}}};
    const auto file = std::make_shared<const ByteList>(f.build());
    auto doc = parse_hwp5(SharedFile(file));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->extra_streams.size(), 2u);
    // A stream in whole sectors one after another is seen where it lies in
    // the file; a short one (in the mini stream) is a copy of its own.
    const auto& seen = doc->extra_streams[0];
    EXPECT_EQ(seen.path, "/Scripts/DefaultJScript");
    EXPECT_EQ(ByteList(seen.data.bytes().begin(), seen.data.bytes().end()), big);
    // The same owner and a range inside the buffer together show that the stream is a view of the
    // file and not an equal copy.
    EXPECT_EQ(seen.data.owner(), file);
    EXPECT_TRUE(seen.data.bytes().data() >= file->data() &&
                seen.data.bytes().data() + seen.data.size() <= file->data() + file->size());
    const auto& small = doc->extra_streams[1];
    EXPECT_EQ(ByteList(small.data.bytes().begin(), small.data.bytes().end()), (ByteList{1, 2}));
    EXPECT_NE(small.data.owner(), file);
}

TEST(Hwp5Entry, BudgetLimitsLaterSections) {
    Hwp5Fixture f = basic_fixture();
    // The zeros pack to a few bytes, so a limit can only be exceeded by the inflated size.
    f.sections = {ByteList(800, 0), ByteList(800, 0)};
    auto cfb = open_cfb(f.build());
    ASSERT_TRUE(cfb);
    // At most 1000 bytes for one stream and 1500 for all together. The first section uses 800,
    // which leaves 700 for the second, and its 800 bytes do not fit. Going over the budget fails
    // the whole call, unlike damaged records, which only empty their section.
    ReadBudget budget{1000, 1500};
    ::testing::internal::CaptureStderr();
    auto r = parse_body_text_sections(*cfb, 2, true, budget);
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(r);
    EXPECT_EQ(model::to_string(r.error()), "CFB 오류: 스트림이 700 바이트 상한을 초과했습니다");
}

TEST(Hwp5Entry, TolerantRetry) {
    ByteList file = basic_fixture().build();
    file[28] = 0xFF;  // byte-order mark FFFF: refused by the strict reader only
    ::testing::internal::CaptureStderr();
    auto doc = parse_document(file);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(doc) << model::to_string(doc.error());
    // The retry succeeds, but the strict reader's refusal must still be reported.
    EXPECT_EQ(err, "표준 CFB 파서 실패: CFB 열기 실패: CFB 바이트 순서 표시 오류: 0xFFFF, lenient 파서로 재시도...\n");
    EXPECT_EQ(doc->sections.size(), 1u);
    EXPECT_FALSE(doc->preview);
    EXPECT_TRUE(doc->extra_streams.empty());
}

TEST(Hwp5Entry, BinDataItemsAreLazy) {
    Hwp5Fixture f = basic_fixture();
    // An empty extension text leaves the extension absent.
    auto entry = [](uint16_t attr, uint16_t id, std::u16string_view ext) {
        ByteList b;
        base::put_le<uint16_t>(b, attr);
        base::put_le<uint16_t>(b, id);
        if (!ext.empty()) base::put_le<uint16_t>(b, static_cast<uint16_t>(ext.size()));
        for (char16_t u : ext) base::put_le<uint16_t>(b, u);
        return hwp_record(tags::BIN_DATA, 0, b);
    };
    ByteList link;
    base::put_le<uint16_t>(link, 0);
    base::put_le<uint16_t>(link, 0);
    // Four entries that leave two items: id 10 finds its stream, id 2 has none and is warned
    // about, the link has no data in the file, and the last is an OLE storage object with id 1.
    f.doc_info = testing::concat({entry(1, 10, u"png"), entry(1, 2, u"jpg"), hwp_record(tags::BIN_DATA, 0, link),
                                  entry(2, 1, u"")});
    const ByteList picture = {0x89, 'P', 'N', 'G', 1, 2, 3};
    // Stream names carry the id as four hexadecimal digits, so id 10 is BIN000A. The OLE bytes
    // begin with a block type that deflate reserves, so they cannot be inflated and the size
    // expected below is the stored 2.
    f.streams = {{"/BinData/BIN000A.png", f.pack(picture)}, {"/BinData/BIN0001.OLE", {0x07, 0xFF}}};
    ::testing::internal::CaptureStderr();
    auto doc = parse_hwp5(f.build());
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(doc);
    EXPECT_EQ(err, "경고: BinData 'BIN0002.jpg' 스트림 없음\n");
    ASSERT_EQ(doc->bin_data_contents.size(), 2u);
    EXPECT_EQ(doc->bin_data_contents[0].bin_data_id, 10);
    EXPECT_EQ(doc->bin_data_contents[0].extension, "png");
    // The item was stored packed and comes back inflated; the limit of 1000 is well above its
    // seven bytes.
    auto bytes = doc->bin_data_contents[0].bin_data_bytes_limited(1000);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, picture);
    EXPECT_EQ(doc->bin_data_contents[1].extension, "OLE");
    EXPECT_EQ(doc->bin_data_contents[1].bin_data_size(), 2u);

    // Bytes handed over are not copied: the items read from the caller's buffer.
    ::testing::internal::CaptureStderr();
    auto file = std::make_shared<const std::vector<uint8_t>>(f.build());
    auto shared = parse_document(file);
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(shared);
    // The count shows that the document holds the caller's buffer, which it needs because item
    // bytes are fetched only when asked for.
    EXPECT_GT(file.use_count(), 1);
    auto again = shared->bin_data_contents[0].bin_data_bytes_limited(1000);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, picture);
}

}  // namespace
}  // namespace drel::parser
