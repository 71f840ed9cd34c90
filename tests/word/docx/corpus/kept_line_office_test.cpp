// A minimal document holding the kept VML line from (0, 0) to (100 pt,
// 50 pt) converts to PDF with the office suite: the conversion succeeds,
// qpdf finds the PDF sound, and the first page rendered in grey levels has
// dark pixels along a falling diagonal where the line is.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/read/story/kept_vml.h"
#include "support/docx_corpus.h"
#include "support/minimal_docx.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
using testing::run_command;

// The line as a word processor writes it, 72 pt from the page's top left.
constexpr std::string_view kLine =
    R"(<w:pict><v:line id="line1" style="position:absolute;margin-left:0;margin-top:0;width:100pt;height:50pt;)"
    R"(z-index:251659264;mso-position-horizontal-relative:page;mso-position-vertical-relative:page" from="0,0")"
    R"( to="100pt,50pt" stroked="t" strokecolor="black" strokeweight="2pt"/></w:pict>)";

struct GreyImage {
    size_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

GreyImage read_pgm(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    size_t w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    GreyImage img;
    if (magic != "P5" || max != 255 || w == 0 || h == 0 || w > 10000 || h > 10000) return img;
    img.pixels.resize(w * h);
    in.read(reinterpret_cast<char*>(img.pixels.data()), static_cast<std::streamsize>(img.pixels.size()));
    if (static_cast<size_t>(in.gcount()) != img.pixels.size()) return img;
    img.width = w;
    img.height = h;
    return img;
}

TEST(KeptLineOffice, TheKeptLineConvertsToPdf) {
    if (run_command("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "no soffice";
    // The line as the writer writes it back: kept, parsed again, checked.
    const std::string doc_text = testing::minimal_root("w:document") + std::string(kLine) + "</w:document>";
    const auto root = read_xml_limited(doc_text);
    ASSERT_TRUE(root);
    const XmlElement* pict = root->children.begin()->element();
    ASSERT_TRUE(pict);
    const auto kept = keep_simple_pict(*pict, nullptr);
    ASSERT_TRUE(kept);
    const auto written = kept_pict_for_writing(*kept);
    ASSERT_TRUE(written);
    ASSERT_EQ(*written, kLine);

    testing::MinimalDocx spec;
    spec.body = "<w:p><w:r>" + *written + "</w:r><w:r><w:t>Line</w:t></w:r></w:p>";
    const auto bytes = testing::build_minimal_docx(spec);
    ASSERT_FALSE(bytes.empty());

    const fs::path dir = fs::temp_directory_path() / ("tressel-lo-kept-line-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path docx = dir / "line.docx";
    std::ofstream(docx, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string profile = "file://" + (dir / "profile").string();
    std::string log;
    const int rc = run_command("timeout 300 soffice --headless --norestore -env:UserInstallation=" + profile +
                                   " --convert-to pdf --outdir '" + dir.string() + "' '" + docx.string() + "' 2>&1",
                               &log);
    EXPECT_EQ(rc, 0) << log;
    const fs::path pdf = dir / "line.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << log;
    std::string check;
    EXPECT_EQ(run_command("qpdf --check '" + pdf.string() + "' 2>&1", &check), 0) << check;

    // At 72 dpi a pixel is a point: the line runs from near (0, 0) to near
    // (100, 50), falling to the right.
    ASSERT_EQ(run_command("pdftoppm -gray -r 72 -f 1 -l 1 '" + pdf.string() + "' '" + (dir / "page").string() + "' 2>&1"), 0);
    fs::path pgm;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".pgm") pgm = e.path();
    const GreyImage img = read_pgm(pgm);
    ASSERT_GT(img.width, 110u) << pgm;
    size_t on_line = 0, dark = 0;
    for (size_t y = 0; y < 60; ++y)
        for (size_t x = 0; x < 110; ++x) {
            if (img.pixels[y * img.width + x] > 128) continue;
            ++dark;
            if (std::fabs(static_cast<double>(y) - static_cast<double>(x) / 2.0) <= 3.0) ++on_line;
        }
    EXPECT_GT(on_line, 60u) << dark << " dark pixels";
    EXPECT_GT(static_cast<double>(on_line), 0.8 * static_cast<double>(dark)) << dark << " dark pixels";
    std::printf("kept line: %zu of %zu dark pixels in the top-left corner on the diagonal; PDF passes qpdf --check\n",
                on_line, dark);
    if (!std::getenv("TRESSEL_KEEP_OFFICE_OUTPUT")) fs::remove_all(dir);
}

}  // namespace
}  // namespace tressel::docx
