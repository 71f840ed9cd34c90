// Page SVG rendering queries of the document core.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "document_core/document_loading.h"
#include "document_core/hwp5_export.h"
#include "document_core/page_rendering.h"
#include "document_core/section_refresh.h"
#include "platform/zip_writer.h"
#include "renderer/embedded_font.h"
#include "support/hwpx_package.h"
#include "tools/sample_document.h"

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

TEST(PageRendering, DrawnPagesAreKeptUntilThePagesOrTheOptionsChange) {
    DocumentCore core = core_with_pages(2);
    const std::string first = *render_page_svg(core, 1);
    EXPECT_EQ(core.page_render_cache.kept(), 1u);
    // A kept page is drawn from its kept tree: a change that reaches the
    // pages without the core's knowledge does not show...
    core.pagination[0].pages[1].areas.page_width = 300;
    EXPECT_EQ(*render_page_svg(core, 1), first);
    EXPECT_EQ(*export_page_svg(core, 1, FontEmbedMode::Style, {}), first);
    ::setenv("QUIB_RENDER_PATH", "layer-svg", 1);
    EXPECT_EQ(*render_page_svg(core, 1), first);
    ::unsetenv("QUIB_RENDER_PATH");
    // ...until something that changes the pages or their drawing empties the cache.
    set_show_control_codes(core, false);
    EXPECT_EQ(core.page_render_cache.kept(), 0u);
    EXPECT_NE(render_page_svg(core, 1)->find("width=\"300\""), std::string::npos);
    core.pagination[0].pages[1].areas.page_width = 400;
    set_show_paragraph_marks(core, false);
    EXPECT_EQ(core.page_render_cache.kept(), 0u);
    EXPECT_NE(render_page_svg(core, 1)->find("width=\"400\""), std::string::npos);
    ASSERT_TRUE(paginate_document(core));
    EXPECT_EQ(core.page_render_cache.kept(), 0u);
    // A page that does not exist keeps nothing; PDF pages are never kept.
    EXPECT_FALSE(render_page_svg(core, 7));
    EXPECT_TRUE(render_page_svg_for_pdf(core, 0));
    EXPECT_EQ(core.page_render_cache.kept(), 0u);
    // Recomposing a section or making the blank document empties it too.
    auto loaded = document_from_bytes(cli::build_sample_hwp5());
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(render_page_svg(*loaded, 0));
    recompose_section(*loaded, 0);
    EXPECT_EQ(loaded->page_render_cache.kept(), 0u);
    ASSERT_TRUE(render_page_svg(*loaded, 0));
    ASSERT_TRUE(create_blank_document(*loaded));
    EXPECT_EQ(loaded->page_render_cache.kept(), 0u);
}

TEST(PageRendering, TheRenderCacheKeepsTheLatestPagesOnly) {
    // Drawing every page of a long document keeps no more than a few trees:
    // the page kept longest ago goes first.
    const size_t pages = PageRenderCache::kKeptPages + 3;
    DocumentCore core = core_with_pages(pages);
    const std::string first = *render_page_svg(core, 0);
    for (uint32_t i = 0; i < pages; ++i) ASSERT_TRUE(render_page_svg(core, i));
    EXPECT_EQ(core.page_render_cache.kept(), PageRenderCache::kKeptPages);
    ASSERT_TRUE(render_page_svg(core, static_cast<uint32_t>(pages - 1)));  // kept: nothing goes
    EXPECT_EQ(core.page_render_cache.kept(), PageRenderCache::kKeptPages);
    core.pagination[0].pages[0].areas.page_width = 300;  // page 0 is drawn anew
    EXPECT_NE(*render_page_svg(core, 0), first);
    core.pagination[0].pages[pages - 1].areas.page_width = 300;  // the last one is still kept
    EXPECT_EQ(render_page_svg(core, static_cast<uint32_t>(pages - 1))->find("width=\"300\""), std::string::npos);
}

TEST(PageRendering, TheRenderCacheIsTakenByOneUserAtATime) {
    DocumentCore core = core_with_pages(1);
    auto taken = core.page_render_cache.take();
    EXPECT_THROW(render_page_svg(core, 0), std::logic_error);
    EXPECT_THROW(set_show_control_codes(core, true), std::logic_error);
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

// An HWPX package of one header and one section.
std::vector<uint8_t> hwpx_package(const std::string& header, const std::string& section) {
    return testing::one_section_hwpx(header, section);
}

// An HWPX package of one section: a 10 pt shape 0 and a 20 pt shape 1 whose
// Latin slot has `latin_size` percent and `latin_offset`; the first paragraph
// is "가A가" in shape 1, the second "나" in shape 0. No stored line positions,
// so the lines are measured here.
std::vector<uint8_t> relative_size_package(int latin_size, int latin_offset, std::string_view first = "가A가") {
    const auto slots = [](const char* name, int hangul, int latin) {
        return fmt::format("<hh:{0} hangul=\"{1}\" latin=\"{2}\" hanja=\"{1}\" japanese=\"{1}\" other=\"{1}\" "
                           "symbol=\"{1}\" user=\"{1}\"/>",
                           name, hangul, latin);
    };
    const std::string header =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" version=\"1.4\" secCnt=\"1\">"
        "<hh:refList><hh:charProperties itemCnt=\"2\"><hh:charPr id=\"0\" height=\"1000\"/>"
        "<hh:charPr id=\"1\" height=\"2000\">" +
        slots("relSz", 100, latin_size) + slots("offset", 0, latin_offset) +
        "</hh:charPr></hh:charProperties></hh:refList></hh:head>";
    const std::string section =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\">"
        "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"1\"><hp:secPr><hp:pagePr width=\"59528\" height=\"84188\">"
        "<hp:margin left=\"8504\" right=\"8504\" top=\"5668\" bottom=\"4252\" header=\"4252\" footer=\"4252\" "
        "gutter=\"0\"/></hp:pagePr></hp:secPr><hp:t>" +
        std::string(first) + "</hp:t></hp:run></hp:p>"
        "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>나</hp:t></hp:run></hp:p></hs:sec>";
    return hwpx_package(header, section);
}

struct Glyph {
    double x = 0, y = 0, size = 0;
};

// The glyphs drawn for `ch` on a page, in drawing order.
std::vector<Glyph> glyphs_of(const std::string& svg, std::string_view ch) {
    const auto attr = [](std::string_view element, std::string_view name) {
        const std::string key = " " + std::string(name) + "=\"";
        const size_t at = element.find(key);
        return at == std::string_view::npos ? -1.0 : std::stod(std::string(element.substr(at + key.size())));
    };
    std::vector<Glyph> out;
    const std::string close = ">" + std::string(ch) + "</text>";
    for (size_t end = svg.find(close); end != std::string::npos; end = svg.find(close, end + 1)) {
        const size_t start = svg.rfind("<text ", end);
        const std::string_view element = std::string_view(svg).substr(start, end - start);
        out.push_back({attr(element, "x"), attr(element, "y"), attr(element, "font-size")});
    }
    return out;
}

TEST(PageRendering, RelativeSizeAndOffsetMoveTheGlyphsNotTheLine) {
    const auto page = [](int size, int offset) {
        auto core = load_document(relative_size_package(size, offset));
        EXPECT_TRUE(core);
        auto svg = render_page_svg(*core, 0);
        EXPECT_TRUE(svg);
        return *svg;
    };
    const std::string plain = page(100, 0);
    const std::string small = page(50, -10);
    const std::string lowered = page(100, 15);
    const double base = 2000 * 96.0 / 7200;  // px

    const auto plain_ga = glyphs_of(plain, "가"), small_ga = glyphs_of(small, "가");
    const auto plain_a = glyphs_of(plain, "A"), small_a = glyphs_of(small, "A"), lowered_a = glyphs_of(lowered, "A");
    ASSERT_EQ(small_ga.size(), 2u);
    ASSERT_EQ(small_a.size(), 1u);
    ASSERT_EQ(plain_a.size(), 1u);
    ASSERT_EQ(lowered_a.size(), 1u);
    // The Latin letter is drawn at half the size, 10 % of the character size
    // higher; the Hangul around it keeps size and baseline.
    EXPECT_DOUBLE_EQ(plain_a[0].size, base);
    EXPECT_DOUBLE_EQ(small_a[0].size, base * 0.5);
    EXPECT_DOUBLE_EQ(small_ga[0].size, base);
    EXPECT_DOUBLE_EQ(small_ga[0].y, plain_ga[0].y);
    EXPECT_NEAR(small_a[0].y, small_ga[0].y - 0.1 * base, 1e-9);
    EXPECT_NEAR(lowered_a[0].y, plain_a[0].y + 0.15 * base, 1e-9);
    // It takes the room of its drawn size: the next syllable comes that much earlier.
    EXPECT_NEAR((small_ga[1].x - small_a[0].x) * 2, plain_ga[1].x - plain_a[0].x, 1e-9);
    // The line keeps the character size's height: the next paragraph stays put.
    const auto plain_na = glyphs_of(plain, "나"), small_na = glyphs_of(small, "나");
    ASSERT_EQ(plain_na.size(), 1u);
    ASSERT_EQ(small_na.size(), 1u);
    EXPECT_DOUBLE_EQ(small_na[0].y, plain_na[0].y);
    EXPECT_GT(plain_na[0].y, plain_ga[0].y + base);
}

// Symbol-font private-use codes in a document's text are drawn as the
// symbols they stand for.
TEST(PageRendering, SymbolFontCodesInTheTextReachThePageAsSymbols) {
    auto core = load_document(relative_size_package(100, 0, "\uF06C 항목 \uF0A7 끝"));
    ASSERT_TRUE(core);
    for (const bool pdf : {false, true}) {
        auto svg = pdf ? render_page_svg_for_pdf(*core, 0) : render_page_svg(*core, 0);
        ASSERT_TRUE(svg);
        EXPECT_EQ(glyphs_of(*svg, "●").size(), 1u) << pdf;
        EXPECT_EQ(glyphs_of(*svg, "▪").size(), 1u) << pdf;
        EXPECT_EQ(svg->find("\uF06C"), std::string::npos) << pdf;
        EXPECT_EQ(svg->find("\uF0A7"), std::string::npos) << pdf;
        EXPECT_EQ(glyphs_of(*svg, "끝").size(), 1u) << pdf;
    }
}

// An HWPX package of one paragraph "가나다" whose characters take the border
// fill `char_ref` of `fills`, and its paragraph `para_ref`.
std::vector<uint8_t> bordered_text_package(std::string_view fills, int char_ref, int para_ref) {
    const std::string header = fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" xmlns:hc=\"urn:c\" version=\"1.4\" "
        "secCnt=\"1\"><hh:refList><hh:borderFills>{}</hh:borderFills>"
        "<hh:charProperties itemCnt=\"1\"><hh:charPr id=\"0\" height=\"1000\" borderFillIDRef=\"{}\"/>"
        "</hh:charProperties><hh:paraProperties itemCnt=\"1\"><hh:paraPr id=\"0\"><hh:border borderFillIDRef=\"{}\"/>"
        "</hh:paraPr></hh:paraProperties></hh:refList></hh:head>",
        fills, char_ref, para_ref);
    const std::string section =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\">"
        "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:secPr><hp:pagePr width=\"59528\" height=\"84188\">"
        "<hp:margin left=\"8504\" right=\"8504\" top=\"5668\" bottom=\"4252\" header=\"4252\" footer=\"4252\" "
        "gutter=\"0\"/></hp:pagePr></hp:secPr><hp:t>가나다</hp:t></hp:run></hp:p></hs:sec>";
    return hwpx_package(header, section);
}

struct Strokes {
    size_t lines = 0;           // <line> elements
    size_t level_lines = 0;     // of them, lines running across (y1 = y2)
    size_t stroked_shapes = 0;  // any other element with a stroke
    bool operator==(const Strokes&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Strokes& s) {
        return os << s.lines << " lines (" << s.level_lines << " across), " << s.stroked_shapes << " stroked shapes";
    }
};

// What a page draws with a stroke, its text aside.
Strokes strokes_of(const std::string& svg) {
    Strokes s;
    for (size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        const size_t end = svg.find('>', at);
        if (end == std::string::npos) break;
        const std::string_view element = std::string_view(svg).substr(at, end - at);
        if (element.starts_with("<text") || element.find(" stroke=\"") == std::string_view::npos ||
            element.find(" stroke=\"none\"") != std::string_view::npos)
            continue;
        if (!element.starts_with("<line ")) {
            ++s.stroked_shapes;
            continue;
        }
        ++s.lines;
        const auto value = [&](std::string_view name) {
            const size_t v = element.find(name);
            return v == std::string_view::npos ? std::string() : std::string(element.substr(v + name.size(), 12));
        };
        if (std::stod(value(" y1=\"")) == std::stod(value(" y2=\""))) ++s.level_lines;
    }
    return s;
}

// A border fill that draws no line draws none around the characters or the
// paragraph that use it, in HWPX and once written as HWP 5: the sides an
// hh:borderFill leaves out, line elements without a type and types written
// in other letter case are no line, and a reference names the border fill of
// that id, wherever the header's numbering starts. Only the sides that have
// a line are drawn, each with its own line.
TEST(PageRendering, BorderFillsThatDrawNoLineDrawNoneAroundTheText) {
    const std::string solid = "<hh:leftBorder type=\"SOLID\" width=\"0.12 mm\" color=\"#000000\"/>"
                              "<hh:rightBorder type=\"SOLID\" width=\"0.12 mm\" color=\"#000000\"/>"
                              "<hh:topBorder type=\"SOLID\" width=\"0.12 mm\" color=\"#000000\"/>"
                              "<hh:bottomBorder type=\"SOLID\" width=\"0.12 mm\" color=\"#000000\"/>";
    const auto sides = [](std::string_view left, std::string_view right, std::string_view top,
                          std::string_view bottom) {
        return fmt::format("<hh:leftBorder {}/><hh:rightBorder {}/><hh:topBorder {}/><hh:bottomBorder {}/>", left,
                           right, top, bottom);
    };
    const std::string brush =
        "<hc:fillBrush><hc:winBrush faceColor=\"none\" hatchColor=\"#000000\" alpha=\"0\"/></hc:fillBrush>";
    const std::string no_type = "width=\"0.12 mm\" color=\"#000000\"";
    const std::string none = "type=\"NONE\" width=\"0.12 mm\" color=\"#000000\"";
    const std::string line = "type=\"SOLID\" width=\"0.12 mm\" color=\"#000000\"";
    struct Case {
        const char* name;
        std::string fill;
        Strokes characters, paragraph;
    };
    const Case cases[] = {
        {"self-closing", "<hh:borderFill id=\"1\"/>", {}, {}},
        {"no line elements", "<hh:borderFill id=\"1\">" + brush + "</hh:borderFill>", {}, {}},
        {"lines without a type",
         "<hh:borderFill id=\"1\">" + sides(no_type, no_type, no_type, no_type) + brush + "</hh:borderFill>",
         {},
         {}},
        {"lower-case none",
         "<hh:borderFill id=\"1\">" +
             sides("type=\"none\"", "type=\"None\"", "type=\"none\" width=\"0.4 mm\"", "type=\"none\"") +
             "</hh:borderFill>",
         {},
         {}},
        {"NONE", "<hh:borderFill id=\"1\">" + sides(none, none, none, none) + brush + "</hh:borderFill>", {}, {}},
        {"bottom only", "<hh:borderFill id=\"1\">" + sides(none, none, none, line) + "</hh:borderFill>",
         {1, 1, 0},
         {1, 1, 0}},
        {"solid box", "<hh:borderFill id=\"1\">" + solid + "</hh:borderFill>", {4, 2, 0}, {4, 2, 0}},
        {"numbered from 0",
         "<hh:borderFill id=\"0\">" + solid + "</hh:borderFill><hh:borderFill id=\"1\">" + sides(none, none, none, none) +
             "</hh:borderFill>",
         {},
         {}},
    };
    for (const Case& c : cases) {
        for (const bool paragraph : {false, true}) {
            auto core = load_document(bordered_text_package(c.fill, paragraph ? 0 : 1, paragraph ? 1 : 0));
            ASSERT_TRUE(core) << c.name;
            auto written = export_hwp(*core);
            ASSERT_TRUE(written) << c.name;
            auto hwp5 = load_document(written->bytes);
            ASSERT_TRUE(hwp5) << c.name;
            const Strokes want = paragraph ? c.paragraph : c.characters;
            for (auto* doc : {&*core, &*hwp5}) {
                auto svg = render_page_svg(*doc, 0);
                ASSERT_TRUE(svg) << c.name;
                ASSERT_NE(svg->find("다"), std::string::npos) << c.name;
                EXPECT_EQ(strokes_of(*svg), want)
                    << c.name << (paragraph ? ", paragraph" : ", characters") << (doc == &*core ? ", HWPX" : ", HWP 5");
            }
        }
    }
}

}  // namespace
}  // namespace drel::core
