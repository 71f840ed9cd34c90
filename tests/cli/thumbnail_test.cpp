// thumbnail: output modes, default names, failures.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/base64.h"
#include "cli/run_drel.h"
#include "cli/thumbnail.h"
#include "platform/cfb_writer.h"

namespace drel::cli {
namespace {

using testing::make_temp_dir;
using testing::run_drel;

// A compound file whose /PrvImage holds `image` (nothing else).
std::filesystem::path write_preview_file(const std::filesystem::path& dir, const std::string& name,
                                         const std::vector<uint8_t>& image) {
    // The EXPECT forms are used here because the ASSERT forms return without a value and do not
    // compile in a function that returns a path.
    platform::CfbWriter w;
    EXPECT_TRUE(w.add_stream("/PrvImage", image));
    // The file header is 256 zero bytes: these tests read the preview without a valid header.
    EXPECT_TRUE(w.add_stream("/FileHeader", std::vector<uint8_t>(256)));
    auto bytes = w.finish();
    auto path = dir / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

// A minimal PNG header of 3 x 2 pixels followed by filler bytes.
std::vector<uint8_t> tiny_png() {
    // These 29 bytes are the signature, the chunk length and type, then width 3 and height 2 as
    // big-endian numbers, followed by five more header bytes.
    const uint8_t head[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                            0,    0,   0,   3,   0,    0,    0,    2,    8, 2, 0, 0,  0};
    // The total of 64 bytes is what the file-mode message reports; the 35 bytes after the header
    // stay 0xAB, so the image is not decodable beyond its size.
    std::vector<uint8_t> png(64, 0xAB);
    std::copy(std::begin(head), std::end(head), png.begin());
    return png;
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// --base64 and --data-uri override each other, the later one winning, while an -o after them sets
// the path and leaves the mode alone. A repeated output option also takes the last value, and the
// stray "junk" is ignored.
TEST(Thumbnail, OptionsLastModeWins) {
    std::vector<std::string> a = {"in.hwp", "--base64", "--data-uri", "-o", "x.png", "--output", "y.png", "junk"};
    auto o = parse_thumbnail_options(a);
    EXPECT_EQ(o.input, "in.hwp");
    EXPECT_EQ(o.mode, ThumbnailMode::DataUri);
    EXPECT_EQ(o.output, "y.png");
    // A final -o without a value leaves the output unset and the mode at Base64.
    std::vector<std::string> b = {"in.hwp", "--data-uri", "--base64", "-o"};
    o = parse_thumbnail_options(b);
    EXPECT_EQ(o.mode, ThumbnailMode::Base64);
    EXPECT_FALSE(o.output);
}

TEST(Thumbnail, MimeAndDefaultName) {
    EXPECT_EQ(thumbnail_mime("png"), "image/png");
    EXPECT_EQ(thumbnail_mime("unknown"), "application/octet-stream");
    // The source folder is dropped and the extension replaced: docs/report.hwp becomes
    // output/report_thumb.png. A name without an extension just gets the suffix.
    EXPECT_EQ(default_thumbnail_path("docs/report.hwp", "png"), std::filesystem::path("output/report_thumb.png"));
    EXPECT_EQ(default_thumbnail_path("보고서.hwp", "gif"), std::filesystem::path("output/보고서_thumb.gif"));
    EXPECT_EQ(default_thumbnail_path("noext", "bmp"), std::filesystem::path("output/noext_thumb.bmp"));
}

TEST(Thumbnail, Base64DecodesToStoredPreview) {
    auto dir = make_temp_dir("thumb");
    auto png = tiny_png();
    // The Korean file name also checks that a non-ASCII path reaches the reader intact.
    auto file = write_preview_file(dir, "미리보기.hwp", png);
    auto r = run_drel({"thumbnail", file.string(), "--base64"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.out.ends_with("\n"));
    auto decoded = base::base64_decode(r.out.substr(0, r.out.size() - 1));
    ASSERT_TRUE(decoded);
    // Compares all 64 bytes, filler included, so the preview must pass through without being
    // re-encoded.
    EXPECT_EQ(*decoded, png);

    // With both options given the later --data-uri decides, here through the real command.
    r = run_drel({"thumbnail", file.string(), "--base64", "--data-uri"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("data:image/png;base64,iVBORw0KGgo")) << r.out;
    std::filesystem::remove_all(dir);
}

TEST(Thumbnail, OneByteImageEndsInPadding) {
    auto dir = make_temp_dir("thumb");
    auto file = write_preview_file(dir, "one.hwp", {0x42});
    auto r = run_drel({"thumbnail", file.string(), "--data-uri"});
    EXPECT_EQ(r.status, 0);
    // 0x42 is 01000010: the first six bits give Q, the remaining 10 padded with zeros gives g, and
    // two = signs fill the group. One byte matches no image type, hence the generic MIME type.
    EXPECT_EQ(r.out, "data:application/octet-stream;base64,Qg==\n");
    std::filesystem::remove_all(dir);
}

TEST(Thumbnail, FileModeWritesDefaultNameInOutputFolder) {
    auto dir = make_temp_dir("thumb");
    auto png = tiny_png();
    std::filesystem::create_directories(dir / "docs");
    write_preview_file(dir / "docs", "report.hwp", png);
    // The relative input and the default output both resolve against the working folder passed
    // last. The test does not create "output", so the command has to.
    auto r = run_drel({"thumbnail", "docs/report.hwp", "-o"}, {}, {}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "썸네일 추출 완료: output/report_thumb.png (3x2, 64 bytes, png)\n");
    EXPECT_EQ(slurp(dir / "output" / "report_thumb.png"), std::string(png.begin(), png.end()));

    // An explicit name is used as given, relative to the working folder and not placed under
    // "output".
    r = run_drel({"thumbnail", "docs/report.hwp", "-o", "thumb.png"}, {}, {}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "thumb.png"));
    std::filesystem::remove_all(dir);
}

// Covers a missing argument, an unreadable input, a file without a preview and an output that
// cannot be written; each must exit with 1 and explain itself on standard error.
TEST(Thumbnail, FailuresExitWithOne) {
    auto dir = make_temp_dir("thumb");
    auto r = run_drel({"thumbnail"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("사용법: drel thumbnail <파일.hwp> [옵션]\n"));

    r = run_drel({"thumbnail", (dir / "missing.hwp").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("오류: 파일을 읽을 수 없습니다: ")) << r.err;

    // A valid container that lacks /PrvImage, so the failure comes from the missing stream and not
    // from opening the file.
    platform::CfbWriter w;
    ASSERT_TRUE(w.add_stream("/FileHeader", std::vector<uint8_t>(256)));
    auto bytes = w.finish();
    auto file = dir / "nopreview.hwp";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    r = run_drel({"thumbnail", file.string(), "--base64"});
    EXPECT_EQ(r.status, 1);
    // Nothing may reach standard output on failure, or a caller piping the base64 text would take
    // it for data.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "오류: PrvImage 썸네일이 없습니다: " + file.string() + "\n");

    auto image = write_preview_file(dir, "p.hwp", tiny_png());
    // The output lies beneath p.hwp, which is a regular file, so no folder can exist there and
    // saving fails whatever the user's permissions.
    r = run_drel({"thumbnail", image.string(), "-o", (dir / "p.hwp" / "x.png").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("오류: 파일 저장 실패: ")) << r.err;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drel::cli
