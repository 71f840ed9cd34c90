// A minimal document whose default header holds a written text watermark
// converts to PDF with the office suite: the conversion succeeds, qpdf finds
// the PDF sound, and the first page rendered in grey levels shows light grey
// pixels that run diagonally from lower left to upper right.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/drawing/watermark.h"
#include "support/docx_corpus.h"
#include "support/minimal_docx.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

using testing::run_command;
struct GreyImage {
    size_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// A binary PGM (P5) with 8-bit samples, as pdftoppm -gray writes it.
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

TEST(WatermarkOffice, HeaderWatermarkRendersGreyAndDiagonal) {
    if (run_command("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "no soffice";
    TextWatermark wm;
    wm.text = "CONFIDENTIAL";
    wm.font = "DejaVu Sans";
    const auto watermark_run = write_text_watermark(wm, 1, 612, 792);
    ASSERT_TRUE(watermark_run);

    testing::MinimalDocx spec;
    spec.body = "<w:p><w:r><w:t>Body text</w:t></w:r></w:p>";
    spec.header = "<w:p>" + *watermark_run + "</w:p>";
    const auto bytes = testing::build_minimal_docx(spec);
    ASSERT_FALSE(bytes.empty());

    const fs::path dir = fs::temp_directory_path() / ("tressel-lo-watermark-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path docx = dir / "watermark.docx";
    std::ofstream(docx, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string profile = "file://" + (dir / "profile").string();
    std::string log;
    const int rc = run_command("timeout 300 soffice --headless --norestore -env:UserInstallation=" + profile +
                           " --convert-to pdf --outdir '" + dir.string() + "' '" + docx.string() + "' 2>&1",
                       &log);
    EXPECT_EQ(rc, 0) << log;
    const fs::path pdf = dir / "watermark.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << log;
    std::string check;
    EXPECT_EQ(run_command("qpdf --check '" + pdf.string() + "' 2>&1", &check), 0) << check;
    ASSERT_EQ(run_command("pdftoppm -gray -r 36 -f 1 -l 1 '" + pdf.string() + "' '" + (dir / "page").string() + "' 2>&1"), 0);
    fs::path pgm;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".pgm") pgm = e.path();
    const GreyImage img = read_pgm(pgm);
    ASSERT_GT(img.width, 0u) << pgm;

    // Silver at half opacity over white is about 224; black body text and
    // its anti-aliased edges stay out of the band mostly.
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (size_t y = 0; y < img.height; ++y)
        for (size_t x = 0; x < img.width; ++x) {
            const uint8_t v = img.pixels[y * img.width + x];
            if (v < 200 || v > 240) continue;
            const double fx = static_cast<double>(x), fy = static_cast<double>(y);
            n += 1;
            sx += fx;
            sy += fy;
            sxx += fx * fx;
            syy += fy * fy;
            sxy += fx * fy;
        }
    ASSERT_GT(n, 300) << "too few grey pixels";
    const double cov = sxy / n - (sx / n) * (sy / n);
    const double corr = cov / std::sqrt((sxx / n - (sx / n) * (sx / n)) * (syy / n - (sy / n) * (sy / n)));
    // Image rows run downwards: text rising to the right correlates negatively.
    EXPECT_LT(corr, -0.6) << n << " grey pixels";
    // Centred on the page.
    EXPECT_NEAR(sx / n / static_cast<double>(img.width), 0.5, 0.1);
    EXPECT_NEAR(sy / n / static_cast<double>(img.height), 0.5, 0.1);
    std::printf("watermark page %zux%zu: %.0f grey pixels, x/y correlation %.2f; PDF passes qpdf --check\n",
                img.width, img.height, n, corr);
    if (!std::getenv("TRESSEL_KEEP_OFFICE_OUTPUT")) fs::remove_all(dir);
}

}  // namespace
}  // namespace tressel::docx
