// The sample document the project makes itself, run through the tool.
#include <gtest/gtest.h>

#include <fstream>

#include "base/base64.h"
#include "cli/run_drel.h"
#include "tools/sample_document.h"

namespace drel::cli {
namespace {

using testing::run_drel;
using testing::split_lines;

// Checks the full info listing, one dumped table cell and both thumbnail modes against a document
// built in memory.
TEST(SampleDocument, InfoDumpAndThumbnail) {
    auto dir = testing::make_temp_dir("sample");
    const auto bytes = build_sample_hwp5();
    const auto file = dir / "sample.hwp";
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // the tool reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    auto r = run_drel({"info", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole listing is compared, so an added, missing or reordered line fails. The path and
    // the size are computed, as they vary with the temporary folder and the built bytes.
    const std::vector<std::string> expected = {
        "파일: " + file.string(),
        "크기: " + std::to_string(bytes.size()) + " bytes",
        "버전: 5.0.5.0",
        "압축: 예",
        "암호화: 아니오",
        "구역 수: 1",
        "페이지 수: 1",
        "구역0 용지: 59528×84188 HWPUNIT, 방향=세로 (여백: 좌8504 우8504 상5668 하4252)",
        "  머리말여백=4252 꼬리말여백=4252 제본여백=0",
        "폰트(한글): 함초롬바탕",
        "폰트(영어): 함초롬바탕",
        "폰트(한자): 함초롬바탕",
        "폰트(일어): 함초롬바탕",
        "폰트(기타): 함초롬바탕",
        "폰트(기호): 함초롬바탕",
        "폰트(사용자): 함초롬바탕",
        "스타일: 바탕글",
        "총 문단 수: 4",
        "BinData:",
        "  [0] Embedding (ID: 1, ext: png, loaded: 82 bytes)",
        "표1 [구역0:문단3]: 2행×3열, 셀 6개, 쪽나눔=나눔(행 단위) (attr=0x00000006), 제목반복=true",
    };
    EXPECT_EQ(split_lines(r.out), expected) << r.out;

    r = run_drel({"dump", file.string(), "-p", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Cell 5 is the last of the 2×3 table counted row by row: r=1, c=2 gives 1*3+2 = 5.
    EXPECT_NE(r.out.find("  [0]   셀[5] r=1,c=2 rs=1,cs=1 h=1800 w=14173 pad=(510,510,141,141) aim=false bf=2 paras=1 "
                         "text=\"국산\"\n"),
              std::string::npos)
        << r.out;

    r = run_drel({"thumbnail", file.string(), "--base64"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The command ends its text with a line feed, which is cut off before decoding.
    auto png = base::base64_decode(r.out.substr(0, r.out.size() - 1));
    ASSERT_TRUE(png);
    // A PNG's signature, first chunk header, width and height take 8+8+4+4 = 24 bytes. The check
    // also guards the index below.
    ASSERT_GE(png->size(), 24u);
    EXPECT_EQ((*png)[1], 'P');
    r = run_drel({"thumbnail", file.string(), "-o", (dir / "thumb.png").string()});
    // The size printed in file mode must equal the size decoded from the base64 output, tying the
    // two modes together.
    EXPECT_EQ(r.out, "썸네일 추출 완료: " + (dir / "thumb.png").string() + " (64x90, " + std::to_string(png->size()) +
                         " bytes, png)\n");
    std::filesystem::remove_all(dir);
}

// Returns the path it wrote, so a test can create a file and name it in one expression.
std::filesystem::path write_bytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
}

// Runs the same content through both readers and requires equal models and equal dumps, with the
// raw header lines of the HWP 5 table set aside.
TEST(SampleDocument, SameDocumentInBothFormats) {
    auto dir = testing::make_temp_dir("sample");
    const auto hwp = write_bytes(dir / "sample.hwp", build_sample_hwp5());
    const auto hwpx = write_bytes(dir / "sample.hwpx", build_sample_hwpx());

    auto r = run_drel({"info", hwpx.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = split_lines(r.out);
    // Stops the test before the indexed lines below could read past the end.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[2], "버전: 5.1.0.0");
    EXPECT_EQ(lines[5], "구역 수: 1");
    // The leading line feed ties the match to the start of a line, and the two entries must be
    // adjacent.
    EXPECT_NE(r.out.find("\n폰트(사용자): 함초롬바탕\n스타일: 바탕글\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nBinData:\n  [0] Embedding (ID: 1, ext: png, loaded: 82 bytes)\n"), std::string::npos) << r.out;

    // Both readers build the same model of the one document.
    r = run_drel({"ir-diff", hwpx.string(), hwp.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The report names the files without their folders, so the expected text holds no temporary
    // path.
    EXPECT_EQ(r.out, "=== IR 비교: sample.hwpx vs sample.hwp ===\n\n=== 비교 완료: 차이 0 건 ===\n");

    // The structure dumps agree too (the bold title included), except for the
    // control-header bytes that only an HWP 5 table keeps.
    auto dump_x = run_drel({"dump", hwpx.string()});
    auto dump_h = run_drel({"dump", hwp.string()});
    ASSERT_EQ(dump_x.status, 0) << dump_x.err;
    ASSERT_EQ(dump_h.status, 0) << dump_h.err;
    // The raw lines are dropped from the HWP 5 side alone; one appearing in the HWPX dump would
    // still fail the comparison.
    std::vector<std::string> kept;
    for (auto& l : split_lines(dump_h.out))
        if (!l.starts_with("  [0]   [raw] ")) kept.push_back(l);
    EXPECT_EQ(split_lines(dump_x.out), kept);
    EXPECT_NE(dump_x.out.find("  [CS] pos=0 id=1 bold=true "), std::string::npos) << dump_x.out;

    r = run_drel({"thumbnail", hwpx.string(), "--data-uri"});
    EXPECT_EQ(r.status, 0);
    // iVBORw0KGgo is how base64 of the eight-byte PNG signature begins when a zero byte follows.
    EXPECT_TRUE(r.out.starts_with("data:image/png;base64,iVBORw0KGgo")) << r.out;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drel::cli
