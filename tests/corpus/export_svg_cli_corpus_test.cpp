// drel export-svg on real documents: file names by page count and the page
// range message.
#include <filesystem>

#include "cli/run_drel.h"
#include "corpus/corpus.h"

namespace drel::testing {
namespace {

namespace fs = std::filesystem;

// Runs drel export-svg on two real documents and checks the files it leaves and the messages it
// prints. Each test finds its document through corpus_file, whose empty path means the document is
// absent and the test is skipped. Each exports into its own temporary folder, removed at the end.
fs::path corpus_file(const std::string& kind, const std::string& name) {
    const fs::path p = corpus_dir() / kind / name;
    return fs::exists(p) ? p : fs::path();
}

TEST(ExportSvgCorpus, ThreePagesGiveNumberedFilesAndTheRangeMessage) {
    DREL_REQUIRE_CORPUS();
    const fs::path doc = corpus_file("hwp5", "hwpjs__noori.hwp");
    if (doc.empty()) GTEST_SKIP() << "hwpjs__noori.hwp not in the corpus";
    const fs::path out = make_temp_dir("export_svg_three");
    auto r = run_drel({"export-svg", doc.string(), "-o", out.string()});
    // Asserted first, because the expected file names depend on the page count.
    ASSERT_NE(r.out.find("(3페이지)"), std::string::npos) << r.out;
    for (const char* name : {"hwpjs__noori_001.svg", "hwpjs__noori_002.svg", "hwpjs__noori_003.svg"}) {
        EXPECT_TRUE(fs::exists(out / name)) << name;
    }
    EXPECT_FALSE(fs::exists(out / "hwpjs__noori_004.svg"));
    EXPECT_NE(r.out.find("내보내기 완료: 3개 SVG 파일 → " + out.string() + "/"), std::string::npos);

    // Page numbers on the command line start at 0, so 3 is the first one outside a three-page
    // document.
    auto range = run_drel({"export-svg", doc.string(), "-o", out.string(), "-p", "3"});
    EXPECT_EQ(range.err, "오류: 페이지 번호가 범위를 벗어났습니다 (0~2)\n");
    fs::remove_all(out);
}

TEST(ExportSvgCorpus, OnePageGivesTheStemAlone) {
    DREL_REQUIRE_CORPUS();
    const fs::path doc = corpus_file("hwp5", "hwplib__table.hwp");
    if (doc.empty()) GTEST_SKIP() << "hwplib__table.hwp not in the corpus";
    const fs::path out = make_temp_dir("export_svg_one");
    auto r = run_drel({"export-svg", doc.string(), "-o", out.string(), "--embed-fonts=full"});
    EXPECT_NE(r.out.find("(1페이지)"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(out / "hwplib__table.svg"));
    // A single page gets no number suffix.
    EXPECT_FALSE(fs::exists(out / "hwplib__table_001.svg"));
    fs::remove_all(out);
}

}  // namespace
}  // namespace drel::testing
