// export-pdf and export-png: arguments, messages, the output file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/run_drel.h"
#include "renderer/pdf/pdf_test_support.h"
#include "tools/sample_document.h"

namespace drel::testing {
namespace {

namespace fs = std::filesystem;

// Runs export-pdf on a sample document built in memory and saved to a temporary folder, and checks
// the messages, the exit status and the file that results. The cases follow the order in which the
// command works: options first, then reading the document, the page range, drawing and saving, and
// a failure at one stage must not look like success. Later tests replace the font setup, the
// output path or the program's own location to see what the command depends on. A short check of
// export-png closes the set.
fs::path write_sample(const fs::path& dir) {
    const auto bytes = cli::build_sample_hwp5();
    const fs::path file = dir / "sample.hwp";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

// Looks through all subfolders for names with ".part-", the mark of a file still being written,
// and stops at the first one. It is called after successful exports, when only the finished PDF
// may remain.
bool no_part_files(const fs::path& dir) {
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().string().find(".part-") != std::string::npos) return false;
    }
    return true;
}

// Unlike the commands that answer a missing path with status 2, this one fails with status 1.
TEST(ExportPdf, WithoutAFilePrintsTwoErrorLines) {
    auto r = run_drel({"export-pdf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "오류: HWP 파일 경로를 지정해주세요.\n"
              "사용법: drel export-pdf <파일.hwp> [-o 출력.pdf] [-p 페이지] [--font-path 경로]\n");
}

TEST(ExportPdf, OptionErrorsStopBeforeTheFileIsRead) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The input doesn't exist, so getting the option's message instead of a read error shows that
    // the options are checked first. The short forms are reported under their long names.
    // 4294967296 is 2^32, one more than a 32-bit unsigned number can hold.
    const Case cases[] = {
        {{"export-pdf", "missing.hwp", "-o"}, "오류: --output 뒤에 파일 경로가 필요합니다.\n"},
        {{"export-pdf", "missing.hwp", "--output"}, "오류: --output 뒤에 파일 경로가 필요합니다.\n"},
        {{"export-pdf", "missing.hwp", "-p"}, "오류: --page 뒤에 페이지 번호가 필요합니다.\n"},
        {{"export-pdf", "missing.hwp", "--font-path"}, "오류: --font-path 뒤에 경로가 필요합니다.\n"},
        {{"export-pdf", "missing.hwp", "-p", "x"}, "오류: 페이지 번호가 올바르지 않습니다.\n"},
        {{"export-pdf", "missing.hwp", "--page", "4294967296"}, "오류: 페이지 번호가 올바르지 않습니다.\n"},
    };
    for (const Case& c : cases) {
        auto r = run_drel(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err) << c.args.back();
        EXPECT_EQ(r.out, "");
    }
}

TEST(ExportPdf, UnknownOptionIsReportedAndParsingGoesOn) {
    const auto dir = make_temp_dir("export_pdf_unknown");
    // The second error line is about reading the file, so neither the unknown option nor the page
    // "+2" stopped the command: a plus sign is accepted in front of a number.
    auto r = run_drel({"export-pdf", (dir / "missing.hwp").string(), "--frobnicate", "-p", "+2"});
    const auto lines = split_lines(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0], "알 수 없는 옵션: --frobnicate");
    EXPECT_TRUE(lines[1].starts_with("오류: 파일을 읽을 수 없습니다 - "));
    EXPECT_EQ(r.status, 1);
    fs::remove_all(dir);
}

TEST(ExportPdf, DefaultOutputIsInTheOutputFolder) {
    const auto dir = make_temp_dir("export_pdf_default");
    write_sample(dir);
    // An empty output path counts as none given, so both runs must end up in output/sample.pdf.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export-pdf", "sample.hwp"}, std::vector<std::string>{"export-pdf", "sample.hwp", "-o", ""}}) {
        // Without this the second run could pass on the PDF left by the first.
        fs::remove_all(dir / "output");
        // The input and the default output are relative paths, so the program has to run inside
        // dir.
        auto r = run_drel(args, {}, {}, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        const fs::path pdf = dir / "output" / "sample.pdf";
        ASSERT_TRUE(fs::exists(pdf));
        const auto size = fs::file_size(pdf);
        // The size is in whole kilobytes, rounded down: 2047 bytes would be printed as 1KB.
        EXPECT_EQ(r.out, "문서 로드 완료: sample.hwp (1페이지)\n  → output/sample.pdf (" + std::to_string(size / 1024) +
                             "KB, 1페이지)\nPDF 내보내기 완료\n");
        const auto bytes = read_bytes(pdf);
        EXPECT_TRUE(std::string(bytes.begin(), bytes.end()).starts_with("%PDF-"));
        EXPECT_TRUE(no_part_files(dir));
    }
    fs::remove_all(dir);
}

TEST(ExportPdf, PageOutOfRangeWritesNothing) {
    const auto dir = make_temp_dir("export_pdf_range");
    const fs::path file = write_sample(dir);
    // Pages count from 0 and the sample has a single page, so 1 is the first number out of range.
    // The document is loaded before the range can be checked, which is why the load message still
    // appears on standard output.
    auto r = run_drel({"export-pdf", file.string(), "-o", (dir / "x.pdf").string(), "-p", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "오류: 페이지 번호가 범위를 벗어났습니다 (0~0)\n");
    EXPECT_EQ(r.out, "문서 로드 완료: " + file.string() + " (1페이지)\n");
    EXPECT_FALSE(fs::exists(dir / "x.pdf"));
    fs::remove_all(dir);
}

TEST(ExportPdf, ASaveFailureIsNoSuccess) {
    const auto dir = make_temp_dir("export_pdf_save");
    const fs::path file = write_sample(dir);
    std::ofstream(dir / "plain") << "a file, not a folder";
    // The parent of the output path is an ordinary file, so nothing can be created below it. Page
    // 0 is valid, which leaves saving as the step that fails.
    auto r = run_drel({"export-pdf", file.string(), "-o", (dir / "plain" / "x.pdf").string(), "-p", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("오류: PDF 저장 실패 - ")) << r.err;
    EXPECT_EQ(r.out.find("PDF 내보내기 완료"), std::string::npos) << r.out;
    fs::remove_all(dir);
}

TEST(ExportPdf, HangulTextComesFromTheFontDirFont) {
    const fs::path nanum = nanum_folder();
    // The skips come before anything is created, so a machine without the fonts or tools has
    // nothing to clean up.
    if (nanum.empty()) GTEST_SKIP() << "fonts-nanum is not installed";
    if (!tool_available("pdftotext") || !tool_available("pdffonts")) GTEST_SKIP() << "poppler-utils missing";
    const auto dir = make_temp_dir("export_pdf_fonts");
    const fs::path file = write_sample(dir);
    // With an empty fontconfig setup the program finds no system fonts, so a Nanum font in the
    // result can only come from DREL_FONT_DIR.
    const fs::path config = empty_fontconfig_file();
    const fs::path pdf = dir / "sample.pdf";
    auto r = run_drel({"export-pdf", file.string(), "-o", pdf.string()}, {},
                      {"FONTCONFIG_FILE=" + config.string(), "DREL_FONT_DIR=" + nanum.string()});
    fs::remove(config);
    ASSERT_EQ(r.status, 0) << r.err;
    auto text = run_tool("pdftotext", {pdf.string(), "-"});
    ASSERT_TRUE(text);
    // Finding the words as text shows that the glyphs can be mapped back to characters, which a
    // page that merely looks right would not prove.
    EXPECT_NE(text->out.find("표본 문서"), std::string::npos) << text->out;
    auto fonts = run_tool("pdffonts", {pdf.string()});
    ASSERT_TRUE(fonts);
    // Every font is a Nanum font and embedded ("yes" in the emb column).
    const auto lines = split_lines(fonts->out);
    // pdffonts prints two heading lines first, so three lines mean at least one font. Without this
    // check the loop below could pass without looking at anything.
    ASSERT_GE(lines.size(), 3u) << fonts->out;
    for (size_t i = 2; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].find("Nanum"), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(" yes "), std::string::npos) << lines[i];
    }
    fs::remove_all(dir);
}

TEST(ExportPdf, ALinkIsWrittenThrough) {
    const auto dir = make_temp_dir("export_pdf_link");
    const fs::path file = write_sample(dir);
    std::ofstream(dir / "target.pdf") << "old";
    // The output path is a link to a file with old content. Renaming a finished file over the link
    // would replace the link itself, so the test asks for both: the link is still there and its
    // target holds the new PDF.
    fs::create_symlink(dir / "target.pdf", dir / "link.pdf");
    auto r = run_drel({"export-pdf", file.string(), "-o", (dir / "link.pdf").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
    const auto bytes = read_bytes(dir / "target.pdf");
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()).starts_with("%PDF-"));
    EXPECT_TRUE(no_part_files(dir));
    fs::remove_all(dir);
}

// The drawing module is looked for beside the program and in lib/drel of an
// installed tree; without it only PDF export fails, with one error line.
TEST(ExportPdf, DrawingModuleIsFoundBesideOrUnderLibAndItsAbsenceIsOneErrorLine) {
    const auto dir = make_temp_dir("export_pdf_module");
    write_sample(dir);
    const fs::path module = drel_binary().parent_path() / "libdrel_pdf.so";
    ASSERT_TRUE(fs::exists(module));
    fs::create_directories(dir / "alone");
    // Only the program is copied, so this folder has no drawing module beside it and no lib/drel
    // in its parent.
    fs::copy_file(drel_binary(), dir / "alone" / "drel");

    // The last argument picks which copy of the program runs. Printing the version must work
    // without the module, so the module can't be needed at start-up.
    auto version = run_drel({"-V"}, {}, {}, dir, dir / "alone" / "drel");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    auto missing = run_drel({"export-pdf", "sample.hwp", "-o", "alone.pdf"}, {}, {}, dir, dir / "alone" / "drel");
    EXPECT_EQ(missing.status, 1);
    const auto lines = split_lines(missing.err);
    ASSERT_EQ(lines.size(), 1u) << missing.err;
    EXPECT_TRUE(lines[0].starts_with("오류: PDF 변환 실패 - PDF 모듈 libdrel_pdf.so을(를) 불러올 수 없습니다 ("))
        << lines[0];
    // The message has to name the full path beside the program, so a user can see where the module
    // was expected.
    EXPECT_NE(lines[0].find((dir / "alone" / "libdrel_pdf.so").string()), std::string::npos) << lines[0];
    EXPECT_FALSE(fs::exists(dir / "alone.pdf"));

    // The module loads while the document is read: a document that cannot
    // be read gives its own error alone, whether the module is there or not.
    std::ofstream(dir / "broken.hwp", std::ios::binary) << "not a document";
    // The same broken document goes through the program with the module and the copy without it.
    // Status and both outputs must be identical, so the missing module may not show up in any
    // message.
    auto with_module = run_drel({"export-pdf", "broken.hwp", "-o", "broken.pdf"}, {}, {}, dir);
    auto without = run_drel({"export-pdf", "broken.hwp", "-o", "broken.pdf"}, {}, {}, dir, dir / "alone" / "drel");
    EXPECT_EQ(with_module.status, 1);
    EXPECT_EQ(with_module.out, "");
    const auto broken_lines = split_lines(with_module.err);
    ASSERT_FALSE(broken_lines.empty());
    // Only the last line is pinned, so other lines may come before it.
    EXPECT_TRUE(broken_lines.back().starts_with("오류: HWP 파싱 실패 - ")) << with_module.err;
    EXPECT_EQ(with_module.err.find("모듈"), std::string::npos) << with_module.err;
    EXPECT_EQ(without.status, with_module.status);
    EXPECT_EQ(without.out, with_module.out);
    EXPECT_EQ(without.err, with_module.err);
    EXPECT_FALSE(fs::exists(dir / "broken.pdf"));

    fs::create_directories(dir / "tree" / "bin");
    fs::create_directories(dir / "tree" / "lib" / "drel");
    // The program goes into bin and the module only into lib/drel, so this run succeeds only if
    // the second place is searched, relative to the program.
    fs::copy_file(drel_binary(), dir / "tree" / "bin" / "drel");
    fs::copy_file(module, dir / "tree" / "lib" / "drel" / "libdrel_pdf.so");
    auto installed = run_drel({"export-pdf", "sample.hwp", "-o", "tree.pdf"}, {}, {}, dir, dir / "tree" / "bin" / "drel");
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_TRUE(fs::file_size(dir / "tree.pdf") > 0);
    fs::remove_all(dir);
}

TEST(ExportPng, ReportsThatRasterOutputIsNotBuiltIn) {
    auto r = run_drel({"export-png", "x.hwp"});
    EXPECT_EQ(r.out, "");
    const auto lines = split_lines(r.err);
    ASSERT_EQ(lines.size(), 2u);
    // Only the start and the end of the line are checked, so the name of the build option between
    // them is left open here.
    EXPECT_TRUE(lines[0].starts_with("오류: export-png 명령은 ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" 가 활성화되어야 합니다.")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("       ")) << lines[1];
}

}  // namespace
}  // namespace drel::testing
