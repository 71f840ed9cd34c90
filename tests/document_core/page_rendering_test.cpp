// Page SVG rendering queries of the document core.
#include <gtest/gtest.h>

#include <cstdlib>

#include "document_core/page_rendering.h"
#include "renderer/embedded_font.h"

namespace drel::core {
namespace {

DocumentCore core_with_pages(size_t pages) {
    DocumentCore core = new_empty_document();
    text::PaginationResult r;
    for (size_t i = 0; i < pages; ++i) {
        text::PageContent p;
        p.areas.page_width = 100;
        p.areas.page_height = 200 + static_cast<double>(i);
        r.pages.push_back(p);
    }
    core.pagination.push_back(std::move(r));
    return core;
}

TEST(PageRendering, PagesAndOutOfRange) {
    DocumentCore core = core_with_pages(2);
    auto svg = render_page_svg(core, 1);
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"201\"", 0), 0u);
    auto missing = render_page_svg(core, 2);
    ASSERT_FALSE(missing);
    EXPECT_EQ(debug_string(missing.error()), "PageOutOfRange(2)");
    EXPECT_FALSE(export_page_svg(core, 2, FontEmbedMode::Style, {}));
    EXPECT_FALSE(render_page_svg_for_pdf(core, 5));
}

TEST(PageRendering, RenderPathVariable) {
    DocumentCore core = core_with_pages(1);
    const std::string plain = *render_page_svg(core, 0);
    for (const char* value : {"layer-svg", "LAYER-SVG", "layer-svg ", ""}) {
        ::setenv("QUIB_RENDER_PATH", value, 1);
        auto svg = render_page_svg(core, 0);
        ASSERT_TRUE(svg) << value;
        EXPECT_EQ(*svg, plain) << value;
    }
    ::unsetenv("QUIB_RENDER_PATH");
}

TEST(PageRendering, StyleSheetOnlyWhenSomethingIsDeclared) {
    DocumentCore core = core_with_pages(1);
    const std::string plain = *render_page_svg(core, 0);
    EXPECT_EQ(*export_page_svg(core, 0, FontEmbedMode::Style, {}), plain);
    EXPECT_EQ(*export_page_svg(core, 0, FontEmbedMode::None, {}), plain);
}

TEST(PageRendering, EmbeddedFontsOfUsedFamiliesAndTtcOnce) {
    DocumentCore core = core_with_pages(1);
    auto face = std::make_shared<text::EmbeddedFontFace>();
    face->family_names = {"Doc Font"};
    face->bytes = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
    core.document.doc_info.embedded_fonts.push_back(face);
    model::FontFace ttc;
    ttc.name = "Coll";
    ttc.embedded_bin_id = 4;
    core.document.doc_info.font_faces = {{ttc}, {ttc}};
    model::BinDataContent item = model::BinDataContent::in_memory(4, std::vector<uint8_t>(10, 9), "TTC");
    core.document.bin_data_contents.push_back(item);

    render::SvgRenderer r;
    EXPECT_TRUE(collect_page_embedded_fonts(core, r).empty());
    r.used_fonts["Doc Font"] = {U'a'};
    r.used_fonts["Coll"] = {};
    const auto fonts = collect_page_embedded_fonts(core, r);
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].family, "Doc Font");
    EXPECT_EQ(fonts[1].family, "Coll");
    EXPECT_EQ(fonts[1].data->size(), 10u);
}

}  // namespace
}  // namespace drel::core
