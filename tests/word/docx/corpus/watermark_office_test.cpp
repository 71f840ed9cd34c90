// A minimal document whose default header holds a written text watermark
// converts to PDF with the office suite: the conversion succeeds, qpdf finds
// the PDF sound, and the first page rendered in grey levels shows light grey
// pixels that run diagonally from lower left to upper right.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/drawing/watermark.h"
#include "support/minimal_docx.h"
#include "support/office_pdf.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

TEST(WatermarkOffice, HeaderWatermarkRendersGreyAndDiagonal) {
    if (!testing::have_office()) GTEST_SKIP() << "no soffice";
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

    const auto converted = testing::convert_docx_to_pdf(bytes, "watermark");
    EXPECT_EQ(converted.status, 0) << converted.log;
    ASSERT_TRUE(fs::exists(converted.pdf)) << converted.log;
    std::string check;
    EXPECT_EQ(testing::qpdf_check(converted.pdf, &check), 0) << check;
    const testing::GreyImage img = testing::render_first_page(converted, 36);
    ASSERT_GT(img.width, 0u) << "no rendered page";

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
    converted.remove();
}

}  // namespace
}  // namespace tressel::docx
