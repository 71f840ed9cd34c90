// drel on damaged and hostile input: inputs that are no regular files, a
// document read only in part, and output files that cannot be written whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "cli/run_drel.h"
#include "parser/body_fixture.h"
#include "parser/hwp5_fixture.h"
#include "parser/record.h"

namespace drel::cli {
namespace {

using testing::ByteList;
using testing::make_temp_dir;
using testing::run_drel;

std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void write(const std::filesystem::path& p, const ByteList& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// drel under a ten-second timeout, so that a command that waits or reads
// without end fails the test (status 124) instead of holding it up.
testing::DrelRun run_bounded(std::vector<std::string> args) {
    args.insert(args.begin(), {"10", testing::drel_binary().string()});
    return run_drel(args, {}, {}, {}, "/usr/bin/timeout");
}

TEST(DamagedInput, InputsThatAreNoRegularFilesFailAtOnce) {
    // A FIFO without a writer would hold the open; /dev/zero never ends.
    const auto dir = make_temp_dir("fifo");
    const std::string fifo = (dir / "input.hwp").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::vector<std::string>> commands = {
        {"info"}, {"dump"}, {"diag"}, {"dump-pages"}, {"export-svg"}, {"export-pdf"}, {"dump-records"}, {"thumbnail"}};
    for (const std::string& input : {fifo, std::string("/dev/zero")}) {
        for (auto args : commands) {
            const std::string name = args[0];
            args.push_back(input);
            if (name == "export-svg" || name == "export-pdf" || name == "thumbnail")
                args.insert(args.end(), {"-o", (dir / "out").string()});
            const auto r = run_bounded(args);
            EXPECT_EQ(r.status, 1) << name << " " << input << ": " << r.err;
            EXPECT_NE(r.err.find("일반 파일이 아닙니다"), std::string::npos) << name << " " << input << ": " << r.err;
        }
        const auto diff = run_bounded({"ir-diff", input, input});
        EXPECT_EQ(diff.status, 1) << input;
        EXPECT_EQ(diff.err, "오류: " + input + " 읽기 실패: 일반 파일이 아닙니다\n");
    }
    // A folder keeps the system's own text.
    const auto folder = run_bounded({"info", dir.string()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "오류: 파일을 읽을 수 없습니다 - " + dir.string() + ": Is a directory\n");
    std::filesystem::remove_all(dir);
}

// A document of two sections whose second one does not parse: its records
// claim more bytes than the stream holds.
ByteList partly_readable_document() {
    testing::Hwp5Fixture f;
    ByteList broken = testing::hwp_record(parser::tags::PARA_HEADER, 0, ByteList(12, 0));
    broken.resize(broken.size() - 4);
    f.sections = {testing::simple_paragraph(u"kept"), broken};
    return f.build();
}

TEST(DamagedInput, ADocumentReadInPartIsDrawnAndTheLossIsSaid) {
    const auto dir = make_temp_dir("partly");
    const auto file = dir / "partly.hwp";
    write(file, partly_readable_document());
    const std::string loss =
        "구역 1 (/BodyText/Section1): BodyText 레코드 오류: 레코드 데이터 부족: tag=66, 필요=12, 가용=8";

    const auto info = run_drel({"info", file.string()});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("읽지 못한 부분: " + loss + "\n"), std::string::npos) << info.out;
    EXPECT_NE(info.err.find("경고: 문서를 다 읽지 못해 읽은 내용만 씁니다 - " + loss + "\n"), std::string::npos)
        << info.err;

    EXPECT_NE(info.out.find("총 문단 수: 1\n"), std::string::npos) << info.out;

    // The pages are drawn from what was read, but the export does not end
    // as done: content was lost.
    const auto svg = run_drel({"export-svg", file.string(), "-o", (dir / "svg").string()});
    EXPECT_EQ(svg.status, 1) << svg.err;
    EXPECT_NE(svg.err.find(loss), std::string::npos) << svg.err;
    EXPECT_NE(svg.err.find("오류: 문서를 다 읽지 못해 읽은 내용만 내보냈습니다 (1곳)\n"), std::string::npos) << svg.err;
    EXPECT_EQ(svg.out.find("완료"), std::string::npos) << svg.out;
    EXPECT_FALSE(std::filesystem::is_empty(dir / "svg"));

    std::filesystem::remove_all(dir);
}

// The same document whose first section sets out an A4 page: the section
// that is lost is set on that page too.
ByteList partly_readable_document_with_a_page() {
    namespace fx = parser::fixture;
    fx::Records first = fx::paragraph(0, fx::Bytes().ctrl(2, "secd").u16(13));
    first.add(parser::tags::CTRL_HEADER, 1,
              fx::ctrl_header("secd", fx::Bytes().u32(0).u16(0).zeros(4).u32(8000).zeros(10)));
    first.add(parser::tags::PAGE_DEF, 2,
              fx::Bytes().u32(59528).u32(84188).u32(8504).u32(8504).u32(5668).u32(4252).u32(4252).u32(4252)
                  .u32(0).u32(0));
    first.add_all(fx::text_paragraph(0, "kept"));
    testing::Hwp5Fixture f;
    ByteList broken = testing::hwp_record(parser::tags::PARA_HEADER, 0, ByteList(12, 0));
    broken.resize(broken.size() - 4);
    f.sections = {first.stream(), broken};
    return f.build();
}

TEST(DamagedInput, APdfOfADocumentReadInPartIsWrittenButNotDone) {
    const auto dir = make_temp_dir("partly_pdf");
    const auto file = dir / "partly.hwp";
    write(file, partly_readable_document_with_a_page());
    const auto pdf = run_drel({"export-pdf", file.string(), "-o", (dir / "partly.pdf").string()});
    EXPECT_EQ(pdf.status, 1) << pdf.err;
    EXPECT_NE(pdf.err.find("오류: 문서를 다 읽지 못해 읽은 내용만 내보냈습니다 (1곳)\n"), std::string::npos) << pdf.err;
    EXPECT_NE(pdf.out.find("문서 일부 로드: "), std::string::npos) << pdf.out;
    EXPECT_EQ(pdf.out.find("완료"), std::string::npos) << pdf.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "partly.pdf"));
    std::filesystem::remove_all(dir);
}

TEST(DamagedInput, AFailedWriteLeavesTheOldFile) {
    // A folder that refuses new files: the old SVG stays as it was, no
    // temporary file is left, and nothing says the export is done.
    const auto dir = make_temp_dir("readonly");
    const auto out = dir / "out";
    std::filesystem::create_directories(out);
    const auto old_svg = out / "sample.svg";
    { std::ofstream(old_svg) << "old"; }
    ::chmod(out.c_str(), 0555);
    if (::access(out.c_str(), W_OK) == 0) {
        ::chmod(out.c_str(), 0755);
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "the folder stays writable (running with privileges)";
    }
    const auto r =
        run_drel({"export-svg", (testing::source_dir() / "samples" / "sample.hwp").string(), "-o", out.string()});
    ::chmod(out.c_str(), 0755);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("오류: SVG 저장 실패 - "), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("내보내기 완료"), std::string::npos) << r.out;
    EXPECT_EQ(slurp(old_svg), "old");
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(out)) entries += !e.path().empty();
    EXPECT_EQ(entries, 1u);
    std::filesystem::remove_all(dir);
}

TEST(DamagedInput, AFullDiskLeavesTheOldFiles) {
    // In a mount namespace of its own (no privileges needed), a tmpfs of
    // 64 KiB is filled to its last kilobytes; export-svg and thumbnail then
    // fail and the files that were there stay whole.
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no user namespaces here";
    const auto dir = make_temp_dir("fulldisk");
    const auto mnt = dir / "mnt";
    std::filesystem::create_directories(mnt);
    const std::string sample = (testing::source_dir() / "samples" / "sample.hwp").string();
    const std::string drel = testing::drel_binary().string();
    // What the commands print goes outside the full file system.
    const std::string report = (dir / "report").string();
    const std::string script =
        "set -e; mount -t tmpfs -o size=64k tmpfs '" + mnt.string() + "'; cd '" + mnt.string() +
        "'; mkdir out; printf old > out/sample.svg; printf old > thumb.png;"
        " dd if=/dev/zero of=filler bs=1024 count=1000 2>/dev/null || true;"
        " '" + drel + "' export-svg '" + sample + "' -o out >> '" + report + "' 2>&1 && echo svg=0 >> '" + report +
        "' || echo svg=\\$? >> '" + report + "';"
        " '" + drel + "' thumbnail '" + sample + "' -o thumb.png >> '" + report + "' 2>&1 && echo thumb=0 >> '" +
        report + "' || echo thumb=\\$? >> '" + report + "';"
        " rm filler; cat out/sample.svg > '" + (dir / "svg_after").string() + "'; cat thumb.png > '" +
        (dir / "thumb_after").string() + "'; ls out > '" + (dir / "listing").string() + "'";
    const std::string cmd = "unshare -rm sh -c \"" + script + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string printed = slurp(report);
    EXPECT_NE(printed.find("svg=1"), std::string::npos) << printed;
    EXPECT_NE(printed.find("thumb=1"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("내보내기 완료"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("썸네일 추출 완료"), std::string::npos) << printed;
    EXPECT_EQ(slurp(dir / "svg_after"), "old");
    EXPECT_EQ(slurp(dir / "thumb_after"), "old");
    EXPECT_EQ(slurp(dir / "listing"), "sample.svg\n");  // no temporary file left behind
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drel::cli
