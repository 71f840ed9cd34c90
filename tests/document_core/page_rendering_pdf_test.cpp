// Page SVGs for PDF: never paragraph marks, control codes or the debug overlay.
#include <gtest/gtest.h>

#include "document_core/document_loading.h"
#include "document_core/page_rendering.h"
#include "tools/sample_document.h"

namespace drel::core {
namespace {

TEST(PageRenderingForPdf, NoMarksWhateverTheCoreShows) {
    const auto bytes = cli::build_sample_hwp5();
    auto core = document_from_bytes(bytes);
    ASSERT_TRUE(core);
    set_show_paragraph_marks(*core, true);
    set_show_control_codes(*core, true);
    core->debug_overlay = true;
    auto screen = render_page_svg(*core, 0);
    ASSERT_TRUE(screen);
    ASSERT_NE(screen->find("↵"), std::string::npos);  // the marks are on for the screen
    auto pdf = render_page_svg_for_pdf(*core, 0);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->find("↵"), std::string::npos);
    EXPECT_EQ(pdf->find("#4A90D9"), std::string::npos);
    EXPECT_NE(pdf->find("<text"), std::string::npos);
}

}  // namespace
}  // namespace drel::core
