// A minimal document holding the kept VML line from (0, 0) to (100 pt,
// 50 pt) converts to PDF with the office suite: the conversion succeeds,
// qpdf finds the PDF sound, and the first page rendered in grey levels has
// dark pixels along a falling diagonal where the line is.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/read/story/kept_vml.h"
#include "support/minimal_docx.h"
#include "support/office_pdf.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// The line as a word processor writes it, 72 pt from the page's top left.
constexpr std::string_view kLine =
    R"(<w:pict><v:line id="line1" style="position:absolute;margin-left:0;margin-top:0;width:100pt;height:50pt;)"
    R"(z-index:251659264;mso-position-horizontal-relative:page;mso-position-vertical-relative:page" from="0,0")"
    R"( to="100pt,50pt" stroked="t" strokecolor="black" strokeweight="2pt"/></w:pict>)";

TEST(KeptLineOffice, TheKeptLineConvertsToPdf) {
    if (!testing::have_office()) GTEST_SKIP() << "no soffice";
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

    const auto converted = testing::convert_docx_to_pdf(bytes, "kept-line");
    EXPECT_EQ(converted.status, 0) << converted.log;
    ASSERT_TRUE(fs::exists(converted.pdf)) << converted.log;
    std::string check;
    EXPECT_EQ(testing::qpdf_check(converted.pdf, &check), 0) << check;

    // At 72 dpi a pixel is a point: the line runs from near (0, 0) to near
    // (100, 50), falling to the right.
    const testing::GreyImage img = testing::render_first_page(converted, 72);
    ASSERT_GT(img.width, 110u);
    ASSERT_GT(img.height, 60u);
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
    converted.remove();
}

}  // namespace
}  // namespace tressel::docx
