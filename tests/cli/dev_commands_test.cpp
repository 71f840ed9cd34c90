// The developer commands: what they write and how they end.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <fmt/format.h>

#include "cli/run_drel.h"
#include "document_core/document_loading.h"
#include "platform/xml_wellformed.h"

namespace drel::testing {
namespace {

namespace fs = std::filesystem;

// Reads the whole file. One that cannot be opened gives an empty vector, not an error, so callers
// see a missing file as empty content.
std::vector<uint8_t> bytes_of(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Looks through the top-level paragraphs of the first section and returns nullptr when none holds
// a table. at(0) throws on a document without sections. The result is for use while doc is alive.
const model::HwpTable* first_table(const model::HwpDocument& doc) {
    for (const auto& p : doc.sections.at(0).paragraphs)
        for (const auto& c : p.controls)
            if (const auto* t = c.table()) return t;
    return nullptr;
}

std::string cell_text(const model::HwpTable& t, uint16_t row, uint16_t col) {
    const auto* c = t.cell_at(row, col);
    return c && !c->paragraphs.empty() ? c->paragraphs[0].text : "<none>";
}

TEST(GenTableCommand, WritesTheTableItReports) {
    struct Case {
        std::vector<std::string> args;
        uint16_t rows, cols;
        std::vector<std::tuple<uint16_t, uint16_t, std::string>> cells;
    };
    // The second case goes past the six headed columns: the header of column 6 is empty, while
    // body cells there carry their own position, such as R12C6. "+13" shows that a leading plus is
    // accepted in a count. Row 12 has a remark in column 5 and row 11 has none.
    const Case cases[] = {
        {{"1", "3"}, 1, 3, {{0, 0, "번호"}, {0, 1, "이름"}, {0, 2, "부서"}}},
        {{"+13", "8"},
         13,
         8,
         {{0, 5, "비고"}, {0, 6, ""}, {12, 0, "12"}, {12, 1, "홍길동12"}, {12, 2, "개발팀"}, {12, 3, "과장"},
          {12, 4, "010-1012-1084"}, {12, 5, "특이사항 없음"}, {12, 6, "R12C6"}, {12, 7, "R12C7"}, {11, 5, ""}}},
    };
    for (const auto& c : cases) {
        auto dir = make_temp_dir("gen-table");
        std::vector<std::string> args = {"gen-table"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The command writes to output/ relative to its working directory, so each case runs in a
        // fresh folder and cannot pick up the file of another.
        auto r = run_drel(args, {}, {}, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto lines = split_lines(r.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), fmt::format("{}행 × {}열 표 생성 중...", c.rows, c.cols));
        EXPECT_EQ(lines.back(), fmt::format("저장 완료: output/gen_table.hwp ({}행 × {}열)", c.rows, c.cols));
        // The table is checked in the file as loaded again, not just in the printed report. doc
        // must stay in scope as long as t is used.
        auto doc = core::load_document(bytes_of(dir / "output" / "gen_table.hwp"));
        ASSERT_TRUE(doc) << core::to_string(doc.error());
        const auto* t = first_table(doc->document);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->rows, c.rows);
        EXPECT_EQ(t->cols, c.cols);
        for (const auto& [row, col, text] : c.cells) EXPECT_EQ(cell_text(*t, row, col), text) << row << "," << col;
        fs::remove_all(dir);
    }
}

TEST(GenTableCommand, RefusedSizesAbort) {
    // Zero rows and 257 columns are both refused, and a refusal must come before anything is
    // written: the output file may not exist afterwards.
    for (std::vector<std::string> args : {std::vector<std::string>{"gen-table", "0", "3"}, {"gen-table", "2", "257"}}) {
        auto dir = make_temp_dir("gen-table-bad");
        auto r = run_drel(args, {}, {}, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.starts_with("오류: 표 생성 실패: ")) << r.err;
        EXPECT_FALSE(fs::exists(dir / "output" / "gen_table.hwp"));
        fs::remove_all(dir);
    }
}

// The form fixture's eight fields take their values, and the values come
// back from the written HWP 5 file.
TEST(TestFieldCommand, FillsTheFormFixture) {
    auto dir = make_temp_dir("test-field");
    const fs::path fixture = source_dir() / "tests" / "fixtures" / "field_form.hwpx";
    auto r = run_drel({"test-field", fixture.string(), "filled.hwp"}, {}, {}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = split_lines(r.out);
    // Only the list after this marker comes from the saved file. The comparison runs to the last
    // line, so extra output after the eight fields fails the test too.
    const auto reload = std::find(lines.begin(), lines.end(), "=== 재로딩 후 확인 ===");
    // Must hold before reload + 1 is formed, which would step past the end if the marker were
    // missing.
    ASSERT_NE(reload, lines.end()) << r.out;
    EXPECT_EQ(std::vector<std::string>(reload + 1, lines.end()),
              (std::vector<std::string>{
                  "=== 필드 목록 (8개) ===",
                  "  mbizNm = \"청소년 자립지원사업\"",
                  "  newCtnuTxt = \"계속\"",
                  "  chargerNm = \"홍길동\"",
                  "  telno = \"02-1234-5678\"",
                  "  sFisYear = \"2026\"",
                  "  bizPurps = \"청소년 자립 역량 강화\"",
                  "  bizPrdTxt = \"2026.01 ~ 2026.12\"",
                  "  insttNm = \"시청 복지과\"",
              }));
    // Counted over the whole output: one check mark line for each of the eight fields that were
    // set.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("  ✓ "); }), 8);
    auto missing = run_drel({"test-field", "no-such.hwpx"}, {}, {}, dir);
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.starts_with("오류: 파일 읽기 실패: ")) << missing.err;
    fs::remove_all(dir);
}

TEST(TestShapeCommand, AddsOneRectangleAndReportsFailures) {
    auto dir = make_temp_dir("test-shape");
    const fs::path sample = source_dir() / "samples" / "sample.hwp";
    auto r = run_drel({"test-shape", sample.string()}, {}, {}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // This command reports on standard error, success included, and leaves standard output empty.
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("글상자 생성 성공: {\"ok\":true")) << r.err;
    EXPECT_NE(r.err.find("저장 완료: output/test-shape-out.hwp ("), std::string::npos) << r.err;
    // Counts the rectangles among the controls of the first section's top-level paragraphs. The
    // shape() test guards the get_if call, and the resulting bool adds 0 or 1. A file that does
    // not load counts as 0.
    auto count_shapes = [](const fs::path& p) {
        auto doc = core::load_document(bytes_of(p));
        size_t n = 0;
        if (doc)
            for (const auto& para : doc->document.sections.at(0).paragraphs)
                for (const auto& c : para.controls) n += c.shape() && c.shape()->get_if<model::RectangleShape>();
        return n;
    };
    // An output that fails to load cannot pass here: it counts 0, while the right side is at least
    // 1. Comparing with the sample's own count keeps the test independent of how many rectangles
    // it already has.
    EXPECT_EQ(count_shapes(dir / "output" / "test-shape-out.hwp"), count_shapes(sample) + 1);

    auto missing = run_drel({"test-shape", "no-such.hwp"}, {}, {}, dir);
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.starts_with("입력 파일 읽기 오류: ")) << missing.err;
    fs::remove_all(dir);
}

// A document without the targeted pictures: every setting fails, every
// check says there is no target, and the pages are still written.
TEST(TestCaptionCommand, ShortDocumentAndPages) {
    auto dir = make_temp_dir("test-caption");
    auto r = run_drel({"test-caption", (source_dir() / "samples" / "sample.hwp").string()}, {}, {}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = split_lines(r.out);
    // The four targets are numbered from 0, and each line is looked for anywhere in the output, so
    // their order is not checked.
    for (int k = 0; k < 4; ++k)
        EXPECT_NE(std::find(lines.begin(), lines.end(), fmt::format("[{}] caption=(대상 없음)", k)), lines.end()) << k;
    EXPECT_EQ(lines.back(), "완료");
    const fs::path page = dir / "output" / "caption-test" / "caption-test-p0.svg";
    const auto svg = bytes_of(page);
    // Catches a page that was not written as well as an empty one, since bytes_of gives no bytes
    // for either.
    ASSERT_FALSE(svg.empty());
    EXPECT_TRUE(platform::xml_check_well_formed(std::string_view(reinterpret_cast<const char*>(svg.data()), svg.size())));

    // Without a file argument the command prints its usage on standard error and ends with status
    // 1, as a failure.
    auto usage = run_drel({"test-caption"}, {}, {}, dir);
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(usage.err, "사용법: drel test-caption <파일.hwp>\n");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace drel::testing
