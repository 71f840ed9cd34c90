// PDF export of page SVGs: page boxes, document structure, messages, the
// widened family lists, textLength, and texts and pictures drawn apart from
// the SVG renderer.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <fstream>
#include <set>
#include <sstream>
#include <iterator>
#include <optional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/base64.h"
#include "platform/image.h"
#include "model/control.h"
#include "renderer/embedded_font.h"
#include "renderer/equation/layout.h"
#include "renderer/layout/object_hooks.h"
#include "renderer/layout/render_tree.h"
#include "renderer/pdf/pdf_export.h"
#include "renderer/pdf/pdf_test_support.h"
#include "renderer/svg/svg_renderer.h"
#include "support/temp_dir.h"

namespace drel::render {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;

// The sizes are passed as text, so a test controls their exact spelling, including zero and long
// fractions. The view box repeats them, so one user unit is one px.
std::string page_svg(std::string_view width, std::string_view height, std::string_view body) {
    return fmt::format(R"~(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}">)~"
                       "\n{2}</svg>\n",
                       width, height, body);
}

std::string as_text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Moves on by one character after a match, so overlapping occurrences are counted too.
size_t count_of(const std::string& hay, std::string_view needle) {
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

TEST(PdfExport, NoPagesIsAnError) {
    auto r = export_pdf({}, {}, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(format_pdf_export_error(r.error()), "페이지가 없습니다");
}

TEST(PdfExport, TwoPagesMakeOneDocumentWithPageBoxesInPoints) {
    const std::vector<std::string> pages{
        page_svg("794", "1123", R"~(<rect x="10" y="10" width="100" height="50" fill="#ff0000"/>)~"),
        page_svg("1123", "794", R"~(<rect x="10" y="10" width="100" height="50" fill="#0000ff"/>)~")};
    auto r = export_pdf(pages, {}, {});
    ASSERT_TRUE(r) << format_pdf_export_error(r.error());
    const std::string pdf = as_text(*r);
    EXPECT_TRUE(pdf.starts_with("%PDF-"));
    // The space and percent sign after the name keep the page tree's /Type /Pages from being
    // counted as a page.
    EXPECT_EQ(count_of(pdf, "/Type /Page %"), 2u);
    EXPECT_EQ(count_of(pdf, "/Count 2"), 1u);
    // One px is 0.75 pt: 794 px give 595.5 and 1123 px give 842.25. The second page has them
    // exchanged, which shows that each page keeps a box of its own.
    EXPECT_EQ(count_of(pdf, "/MediaBox [ 0 0 595.5 842.25 ]"), 1u);
    EXPECT_EQ(count_of(pdf, "/MediaBox [ 0 0 842.25 595.5 ]"), 1u);
    EXPECT_NE(pdf.find("/Creator (drel)"), std::string::npos);
    EXPECT_NE(pdf.find("/Producer (drel)"), std::string::npos);
    EXPECT_EQ(pdf.find("cairographics"), std::string::npos);
    // The checks above need no tool and have already run, so a missing qpdf skips just the
    // structural check.
    if (!testing::tool_available("qpdf")) GTEST_SKIP() << "qpdf missing";
    // The producer is replaced in place: the cross-reference table still holds.
    const fs::path file = ::drel::testing::temp_root() / ("drel-two-" + std::to_string(::getpid()) + ".pdf");
    std::ofstream(file, std::ios::binary).write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    auto check = testing::run_tool("qpdf", {"--check", file.string()});
    // Removed before the assertions, so a failing check does not leave the file behind.
    fs::remove(file);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 0) << check->out;
    EXPECT_EQ(check->out.find("WARNING"), std::string::npos) << check->out;
}

TEST(PdfExport, APageBoxHoldsWholePixels) {
    // A4 in HWP units gives 793.71 x 1122.51 px: the box is 794 x 1123 px.
    const std::vector<std::string> pages{page_svg("793.7066666666667", "1122.5066666666667", "")};
    auto r = export_pdf(pages, {}, {});
    ASSERT_TRUE(r);
    EXPECT_NE(as_text(*r).find("/MediaBox [ 0 0 595.5 842.25 ]"), std::string::npos);
}

// The first page is valid and the second stops inside a tag. One bad page fails the whole export;
// no document is returned with the pages that did work.
TEST(PdfExport, ABrokenPageEndsTheExport) {
    const std::vector<std::string> pages{page_svg("100", "100", ""), "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect"};
    auto r = export_pdf(pages, {}, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, PdfExportError::Kind::SvgParse);
    EXPECT_TRUE(format_pdf_export_error(r.error()).starts_with("SVG 파싱 실패: ")) << format_pdf_export_error(r.error());

    // The function for a single page reports a parse failure with the same kind of message as the
    // export of several.
    auto single = convert_page_svg_to_pdf("not svg at all", {}, {});
    ASSERT_FALSE(single);
    EXPECT_TRUE(format_pdf_export_error(single.error()).starts_with("SVG 파싱 실패: "));
}

TEST(PdfExport, APageWithoutAreaIsRefused) {
    auto r = convert_page_svg_to_pdf(page_svg("0", "0", ""), {}, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(format_pdf_export_error(r.error()), "SVG 파싱 실패: 페이지 크기가 올바르지 않습니다 (0 x 0)");
}

TEST(PdfExport, APageBeyondTheLargestPageBoxIsRefused) {
    // 19200 px = 14400 pt is the largest page box; a page of 57 million px
    // (a page width of 4294967295 HWPUNIT) used to abort inside cairo.
    auto largest = convert_page_svg_to_pdf(page_svg("19200", "100", R"~(<text x="10" y="50">K</text>)~"), {}, {});
    // The limit itself is accepted: 19200 times 0.75 is 14400, and the height of 100 px becomes 75
    // pt.
    ASSERT_TRUE(largest) << format_pdf_export_error(largest.error());
    EXPECT_NE(as_text(*largest).find("/MediaBox [ 0 0 14400 75 ]"), std::string::npos);
    // One px over the limit in the width alone, one px over in the height alone, then a width far
    // beyond it.
    for (const auto& [w, h] : std::vector<std::pair<std::string, std::string>>{
             {"19201", "100"}, {"100", "19201"}, {"57266232", "1122.5"}}) {
        const std::string body = fmt::format(R"~(<rect x="0" y="0" width="{}" height="{}" fill="#ffffff"/>)~"
                                             R"~(<text x="10" y="50">K</text>)~",
                                             w, h);
        auto r = export_pdf(std::vector<std::string>{page_svg(w, h, body)}, {}, {});
        ASSERT_FALSE(r) << w << " x " << h;
        // The message gives the sizes as they were written, so 1122.5 is reported without being
        // rounded to whole pixels.
        EXPECT_EQ(format_pdf_export_error(r.error()),
                  fmt::format("SVG 파싱 실패: 페이지 크기가 올바르지 않습니다 ({} x {})", w, h));
    }
}

TEST(PdfExport, ErrorMessages) {
    using Kind = PdfExportError::Kind;
    // The kind selects the Korean prefix and the detail text follows it unchanged.
    EXPECT_EQ(format_pdf_export_error({Kind::PageConvert, "x"}), "SVG→chunk 변환 실패: x");
    EXPECT_EQ(format_pdf_export_error({Kind::PdfConvert, "y"}), "PDF 변환 실패: y");
}

TEST(PdfExport, ExternalFilesAreNotRead) {
    // Only data: URIs are drawn; a file reference is left out, not an error.
    const std::vector<std::string> pages{
        page_svg("100", "100", R"~(<image x="0" y="0" width="50" height="50" href="file:///etc/passwd"/>)~")};
    auto r = export_pdf(pages, {}, {});
    ASSERT_TRUE(r);
    EXPECT_EQ(as_text(*r).find("root:"), std::string::npos);
}

// The names in every "/XObject << ... >>" dictionary of a PDF, one list per dictionary.
std::vector<std::vector<std::string>> xobject_names(const std::string& pdf) {
    // A plain text scan, good for dictionaries that hold references and no nested dictionary,
    // because the first closing brackets end the list. Names keep their leading slash.
    std::vector<std::vector<std::string>> dicts;
    for (size_t p = pdf.find("/XObject <<"); p != std::string::npos; p = pdf.find("/XObject <<", p + 1)) {
        const size_t close = pdf.find(">>", p);
        // An unclosed dictionary ends the scan, and the lists gathered so far are returned.
        if (close == std::string::npos) break;
        std::vector<std::string> names;
        // The opening text is 11 characters long, so the search starts right behind it. When no
        // further slash exists, find returns npos, which is greater than close and ends the loop.
        for (size_t n = pdf.find('/', p + 11); n < close; n = pdf.find('/', n + 1)) {
            // A name ends at white space, at the slash of the next name or at a bracket.
            const size_t end = pdf.find_first_of(" \n\r/>", n + 1);
            names.push_back(pdf.substr(n, end - n));
        }
        dicts.push_back(std::move(names));
    }
    return dicts;
}

// Without qpdf this prints a note and returns, where a skip would mark the whole calling test as
// skipped. A fatal assertion in here leaves just this helper, so the caller goes on with its own
// checks.
void expect_qpdf_clean(const std::string& pdf, const std::string& what) {
    if (!testing::tool_available("qpdf")) {
        std::cout << "[ SKIPPED  ] qpdf check of " << what << ": qpdf missing\n";
        return;
    }
    const fs::path file = ::drel::testing::temp_root() / ("drel-rep-" + std::to_string(::getpid()) + ".pdf");
    std::ofstream(file, std::ios::binary).write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    auto check = testing::run_tool("qpdf", {"--check", file.string()});
    fs::remove(file);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 0) << what << "\n" << check->out;
    EXPECT_EQ(check->out.find("WARNING"), std::string::npos) << what << "\n" << check->out;
}

TEST(PdfExport, APictureDrawnThreeTimesOnAPageIsNamedOnceInItsResources) {
    // 16 pixels of four bytes make the 64 bytes.
    platform::RgbaImage img{4, 4, std::vector<uint8_t>(64, 0xff), false};
    // Green rises from 0 to 240 in steps of 16, so the picture is not one flat colour.
    for (size_t i = 0; i < 16; ++i) img.pixels[i * 4 + 1] = static_cast<uint8_t>(i * 16);
    const auto png = platform::encode_png(img);
    ASSERT_TRUE(png);
    const std::string href = "data:image/png;base64," + base::base64_encode(*png);
    std::string body;
    for (const int x : {10, 60, 110}) {
        body += fmt::format(R"~(<image x="{}" y="10" width="40" height="40" href="{}"/>)~", x, href);
    }
    // In a group with opacity the picture is drawn from a form object with
    // resources of its own.
    body += fmt::format(R"~(<g opacity="0.5"><image x="10" y="60" width="20" height="20" href="{0}"/>)~"
                        R"~(<image x="40" y="60" width="20" height="20" href="{0}"/></g>)~",
                        href);
    const std::string page = page_svg("200", "100", body);
    auto single = convert_page_svg_to_pdf(page, {}, {});
    ASSERT_TRUE(single) << format_pdf_export_error(single.error());
    // The same page twice, so that the names are also checked where two pages share a picture.
    auto two = export_pdf(std::vector<std::string>{page, page}, {}, {});
    ASSERT_TRUE(two) << format_pdf_export_error(two.error());
    for (const auto& [what, bytes] : {std::pair{"one page", &*single}, std::pair{"two pages", &*two}}) {
        const std::string pdf = as_text(*bytes);
        const auto dicts = xobject_names(pdf);
        // Without a dictionary to look at, the loop below would pass without having checked a
        // name.
        ASSERT_FALSE(dicts.empty()) << what;
        for (auto names : dicts) {
            ASSERT_FALSE(names.empty()) << what;
            // Sorting puts equal names next to each other, where adjacent_find sees them.
            std::sort(names.begin(), names.end());
            EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end())
                << what << ": " << fmt::format("{}", fmt::join(names, " "));
        }
        expect_qpdf_clean(pdf, what);
    }
}

TEST(PdfFilters, DroppedWithTheTextLengthOffsetsFollowing) {
    std::string svg =
        R"~(<g filter="url(#quib-img-bc-b10c0)"><image filter="url(#imgfx-3)" href="x"/></g>)~"
        R"~(<text x="1" y="2" textLength="9">abc</text>)~";
    // Gives the text an id and notes where its textLength attribute stands in the string. Those
    // offsets hold only as long as the text before them does not change.
    auto entries = mark_text_lengths(svg);
    ASSERT_EQ(entries.size(), 1u);
    // The two attributes removed, each with the space before it, take 33 and 23 characters, so the
    // noted offset has to move back by 56. Passing the entries along lets the function do that.
    EXPECT_EQ(drop_svg_filters(svg, entries), 2u);
    EXPECT_EQ(svg, R"~(<g><image href="x"/></g><text id="drel-tl-0" x="1" y="2" textLength="9">abc</text>)~");
    // The corrected offset must still cut out exactly the attribute and its leading space.
    EXPECT_EQ(svg.substr(entries[0].offset, entries[0].attr_size), R"~( textLength="9")~");
    std::string plain = "<g><rect/></g>";
    // The entries may be left out, and a page without filters stays as it is.
    EXPECT_EQ(drop_svg_filters(plain), 0u);
    EXPECT_EQ(plain, "<g><rect/></g>");
}

TEST(PdfFilters, AHugePageIsDrawnWithoutThem) {
    // 8000 x 8000 px with a filtered group: drawn without the filter (which
    // would need page-sized image surfaces), still one valid page.
    const std::vector<std::string> pages{page_svg(
        "8000", "8000",
        R"~(<defs><filter id="f"><feColorMatrix type="saturate" values="0"/></filter></defs>)~"
        R"~(<g filter="url(#f)"><rect x="0" y="0" width="8000" height="8000" fill="#ff0000"/></g>)~")};
    auto r = export_pdf(pages, {}, {});
    ASSERT_TRUE(r) << format_pdf_export_error(r.error());
    const std::string pdf = as_text(*r);
    // 8000 px times 0.75 gives 6000 pt.
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 6000 6000 ]"), std::string::npos);
    // Without the filter the rectangle stays a vector fill, no page-sized image.
    EXPECT_EQ(pdf.find("/Subtype /Image"), std::string::npos);
}

TEST(PdfFontFallbacks, Widening) {
    struct Case {
        std::string in, out;
    };
    // A bare name and a quoted list are widened in different styles, each with fallbacks of its
    // own class: serif, sans-serif or monospace. In the first case 'Batang',serif stays as it is
    // beside a bare name that was widened, while alone, in the fourth case, the same list gets its
    // fallbacks. A generic name by itself, the name with Bold and a list that starts with
    // NanumGothicCoding are not touched.
    const Case cases[] = {
        {R"~(<text font-family="휴먼명조">a</text><text font-family="'Batang',serif">b</text>)~",
         R"~(<text font-family="휴먼명조, 바탕, Batang, AppleMyungjo, Noto Serif CJK KR, NanumMyeongjo, Noto Serif KR, serif">a</text><text font-family="'Batang',serif">b</text>)~"},
        {R"~(<text font-family="HCI Poppy">a</text>)~",
         R"~(<text font-family="HCI Poppy, 맑은 고딕, Malgun Gothic, Noto Sans CJK KR, NanumGothic, Noto Sans KR, sans-serif">a</text>)~"},
        {R"~(<text font-family="휴먼명조 Bold">a</text>)~", R"~(<text font-family="휴먼명조 Bold">a</text>)~"},
        {R"~(<text font-family="'Batang',serif">b</text>)~",
         R"~(<text font-family="'Batang','Noto Serif CJK KR','NanumMyeongjo','Noto Serif KR',serif">b</text>)~"},
        {R"~(<text font-family="'Dotum',sans-serif">b</text>)~",
         R"~(<text font-family="'Dotum','Noto Sans CJK KR','NanumGothic','Noto Sans KR',sans-serif">b</text>)~"},
        {R"~(<text font-family="'GulimChe',monospace">c</text>)~",
         R"~(<text font-family="'GulimChe','NanumGothicCoding','Noto Sans Mono CJK KR','Noto Sans Mono',monospace">c</text>)~"},
        {R"~(<text font-family="'NanumGothicCoding',monospace">c</text>)~",
         R"~(<text font-family="'NanumGothicCoding',monospace">c</text>)~"},
        {R"~(<text font-family="serif">d</text>)~", R"~(<text font-family="serif">d</text>)~"},
    };
    for (const Case& c : cases) EXPECT_EQ(add_pdf_font_fallbacks(c.in), c.out) << c.in;
}

TEST(PdfTextLength, LongTextIsScaledDownAboutItsAnchor) {
    std::string svg =
        R"~(<g><text x="100" y="50" fill="#000" text-anchor="middle" textLength="14" lengthAdjust="spacingAndGlyphs">12</text>)~"
        R"~(<text x="5" y="6" textLength="40">wide</text><text id="k" x="1" y="1" textLength="3">kept</text></g>)~";
    auto entries = mark_text_lengths(svg);
    // Three texts have a textLength, but the third brings an id of its own and is not marked, so
    // it keeps its attribute to the end.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, "drel-tl-0");
    // The entry carries the wanted length and the anchor point, which are what the scaling below
    // needs.
    EXPECT_EQ(entries[0].length, 14.0);
    EXPECT_EQ(entries[0].x, 100.0);
    EXPECT_EQ(entries[0].y, 50.0);
    EXPECT_EQ(svg.substr(entries[0].offset, entries[0].attr_size), R"~( textLength="14")~");
    EXPECT_EQ(svg.substr(entries[1].offset, entries[1].attr_size), R"~( textLength="40")~");
    const std::vector<double> widths{28.0, 20.0};  // the first too long, the second short
    // Widths belong to the entries by position. The first text measures 28 and should take 14, a
    // factor of 0.5. To keep the anchor (100, 50) in place the matrix adds (1 - 0.5) * 100 = 50
    // and (1 - 0.5) * 50 = 25. The transform takes the place of textLength. The second text, 20
    // wide for 40, is not stretched and keeps its attribute.
    apply_text_lengths(svg, entries, widths);
    EXPECT_EQ(svg,
              R"~(<g><text id="drel-tl-0" x="100" y="50" fill="#000" text-anchor="middle" transform="matrix(0.5 0 0 0.5 50 25)" lengthAdjust="spacingAndGlyphs">12</text>)~"
              R"~(<text id="drel-tl-1" x="5" y="6" textLength="40">wide</text><text id="k" x="1" y="1" textLength="3">kept</text></g>)~");
}

TEST(PdfTextLength, TextIsFittedInTheDocument) {
    const fs::path nanum = testing::nanum_folder();
    if (nanum.empty()) GTEST_SKIP() << "fonts-nanum is not installed";
    // Thirty digits squeezed into 30 px: without the fit they would run far
    // past x = 200, where a red bar sits; with it, pdftotext finds them left of it.
    const std::vector<std::string> pages{page_svg(
        "400", "100",
        R"~(<text x="20" y="50" font-family="NanumGothic" font-size="20" textLength="30" lengthAdjust="spacingAndGlyphs">)~"
        R"~(123456789012345678901234567890</text>)~")};
    const std::vector<fs::path> folders{nanum};
    auto r = export_pdf(pages, folders, {});
    // The export itself is checked before the tool is looked for, so it counts even where
    // pdftotext is missing.
    ASSERT_TRUE(r);
    if (!testing::tool_available("pdftotext")) GTEST_SKIP() << "pdftotext missing";
    const fs::path file = ::drel::testing::temp_root() / ("drel-tl-" + std::to_string(::getpid()) + ".pdf");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(r->data()), static_cast<std::streamsize>(r->size()));
    auto bbox = testing::run_tool("pdftotext", {"-bbox", file.string(), "-"});
    fs::remove(file);
    ASSERT_TRUE(bbox);
    const size_t word = bbox->out.find("<word xMin=\"");
    ASSERT_NE(word, std::string::npos) << bbox->out;
    const size_t xmax = bbox->out.find("xMax=\"", word);
    ASSERT_NE(xmax, std::string::npos);
    // Skips the six characters of the attribute's name, equals sign and quote; stod then reads up
    // to the closing quote. The value is in points.
    const double right_pt = std::stod(bbox->out.substr(xmax + 6));
    // The text starts at 20 px and may take 30, which gives the 50 px.
    EXPECT_LT(right_pt, 45.0);  // 50 px = 37.5 pt, with room for glyph bounds
}

TEST(PdfExport, TextInTheDocumentsOwnFontIsEmbedded) {
    const fs::path nanum = testing::nanum_folder();
    if (nanum.empty()) GTEST_SKIP() << "fonts-nanum is not installed";
    // An empty configuration and no font folders leave the fonts passed to the export as the
    // source for this face.
    const fs::path config = testing::empty_fontconfig_file();
    ScopedEnv no_system("FONTCONFIG_FILE", config.string());
    ScopedEnv no_dirs("DREL_FONT_DIR", "");
    const std::vector<std::vector<uint8_t>> fonts{testing::read_bytes(nanum / "NanumMyeongjo.ttf")};
    // The key is computed from the font's bytes, and the page names it as its family. That is the
    // link between the text and the entry in fonts.
    const std::string key = text::embedded_font_key(fonts[0]);
    const std::vector<std::string> pages{page_svg(
        "200", "100", fmt::format(R"~(<text x="10" y="50" font-family="'{}',serif" font-size="20">한글</text>)~", key))};
    auto r = export_pdf(pages, {}, fonts);
    fs::remove(config);
    ASSERT_TRUE(r);
    // The generic serif stands second in the list, so the name shows that the passed font was
    // chosen and not a fallback.
    EXPECT_NE(as_text(*r).find("NanumMyeongjo"), std::string::npos);
}

}  // namespace
}  // namespace drel::render

namespace drel::render {
namespace {

// The content stream of the first page, decompressed by qpdf.
std::string first_page_content(const std::vector<uint8_t>& pdf) {
    const fs::path in = ::drel::testing::temp_root() / fmt::format("drel-plan-{}-in.pdf", ::getpid());
    const fs::path out = ::drel::testing::temp_root() / fmt::format("drel-plan-{}-out.pdf", ::getpid());
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()),
                                              static_cast<std::streamsize>(pdf.size()));
    // The qdf form writes streams uncompressed and marks each page's content with a comment, which
    // is searched for below. Turning object streams off keeps the objects readable as plain text.
    auto run = testing::run_tool("qpdf", {"--qdf", "--object-streams=disable", in.string(), out.string()});
    std::ifstream f(out, std::ios::binary);
    const std::string qdf((std::istreambuf_iterator<char>(f)), {});
    fs::remove(in);
    fs::remove(out);
    // Checked after both files are removed. An empty result stands for any failure.
    if (!run) return {};
    const size_t begin = qdf.find("%% Contents for page 1");
    const size_t stream = qdf.find("stream\n", begin);
    const size_t end = qdf.find("endstream", stream);
    // find returns npos when it starts from npos, so a missing mark carries through to the later
    // positions and is caught here.
    if (begin == std::string::npos || stream == std::string::npos || end == std::string::npos) return {};
    return qdf.substr(stream, end - stream);
}

TEST(PdfExport, TextsDrawnApartGiveTheContentTheSvgRendererGives) {
    if (!testing::tool_available("qpdf")) GTEST_SKIP() << "qpdf missing";
    const std::string family =
        "font-family=\"&quot;바탕&quot;, &apos;Batang&apos;,&apos;Noto Serif CJK KR&apos;,&apos;NanumMyeongjo&apos;,"
        "serif\"";
    // Covers what text can look like on a page: fractional positions, bold and italic, grey fill,
    // a horizontal scale, an ideographic space, a clip that cuts a glyph, a half-transparent
    // group, escaped characters, and a text at x 581 on a page 300 wide. The red rectangle lies
    // over earlier text, so drawing order matters too.
    const std::string body = fmt::format(
        "<defs><clipPath id=\"c\"><rect x=\"10\" y=\"40\" width=\"60.5\" height=\"30.25\"/></clipPath></defs>\n"
        "<rect x=\"0\" y=\"0\" width=\"300\" height=\"200\" fill=\"#ffffff\"/>\n"
        "<text x=\"10.1\" y=\"20.333333333333332\" {0} font-size=\"17.333333333333332\" fill=\"#000000\">한</text>\n"
        "<text x=\"27.45\" y=\"20.333333333333332\" {0} font-size=\"17.333333333333332\" fill=\"#000000\">글</text>\n"
        "<text x=\"581.4609523809524\" y=\"30\" {0} font-size=\"16\" font-weight=\"bold\" fill=\"#787878\">B</text>\n"
        "<text x=\"60\" y=\"30\" {0} font-size=\"12\" font-style=\"italic\" fill=\"#102030\">기울</text>\n"
        "<text transform=\"translate(100.25,30.75) scale(0.9000,1)\" {0} font-size=\"20\" fill=\"#000000\">넓</text>\n"
        "<text x=\"120\" y=\"30\" {0} font-size=\"12\" fill=\"#000000\">\u3000</text>\n"
        "<g clip-path=\"url(#c)\"><rect x=\"10\" y=\"40\" width=\"20\" height=\"20\" fill=\"#ccccff\"/>"
        "<text x=\"12\" y=\"55\" {0} font-size=\"14\" fill=\"#000000\">칸</text>"
        "<text x=\"62\" y=\"55\" {0} font-size=\"14\" fill=\"#000000\">끝</text></g>\n"
        "<g opacity=\"0.5\"><text x=\"12\" y=\"90\" {0} font-size=\"14\" fill=\"#000000\">반</text></g>\n"
        "<rect x=\"25\" y=\"5\" width=\"10\" height=\"20\" fill=\"#ff0000\"/>\n"
        "<text x=\"40\" y=\"120\" {0} font-size=\"14\" fill=\"#000000\">&lt;&amp;</text>\n",
        family);
    const std::vector<std::string> planned{page_svg("300", "200", body)};
    // A style sheet leaves the page whole to the SVG renderer.
    const std::vector<std::string> whole{page_svg("300", "200", "<style></style>\n" + body)};
    auto a = export_pdf(planned, {}, {});
    auto b = export_pdf(whole, {}, {});
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    const std::string ca = first_page_content(*a);
    const std::string cb = first_page_content(*b);
    // Tj is the operator that shows text. Without this check two empty results would count as
    // equal.
    ASSERT_NE(cb.find("Tj"), std::string::npos) << cb;
    // The streams are compared byte for byte, so even a number written with other digits fails.
    EXPECT_EQ(ca, cb);
}

// Word boxes and text of pdftotext, and the font names without their subset tags.
std::string words_and_fonts(const std::vector<uint8_t>& pdf) {
    const fs::path in = ::drel::testing::temp_root() / fmt::format("drel-plan-{}-words.pdf", ::getpid());
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()),
                                              static_cast<std::streamsize>(pdf.size()));
    auto words = testing::run_tool("pdftotext", {"-bbox", in.string(), "-"});
    auto fonts = testing::run_tool("pdffonts", {in.string()});
    fs::remove(in);
    // The output is compared between two exports, so callers also look for a word or font they
    // expect, which an empty result lacks.
    if (!words || !fonts) return {};
    std::string out;
    for (size_t p = words->out.find("<word "); p != std::string::npos; p = words->out.find("<word ", p + 1)) {
        // The line holds the word's box as well as its text, so a shifted word makes a difference.
        out += words->out.substr(p, words->out.find('\n', p) - p) + "\n";
    }
    // A face drawn both ways is written twice; the set holds it once.
    std::set<std::string> names;
    std::istringstream lines(fonts->out);
    std::string line;
    for (int i = 0; std::getline(lines, line); ++i) {
        // The first two lines of pdffonts are the column titles and the dashes below them.
        if (i < 2) continue;
        // The name without its subset tag, type, encoding and the embedded,
        // subset and to-unicode columns; not the object number.
        std::istringstream fields(line);
        std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        if (f.size() < 3) continue;
        // The last two fields are the object and generation number, which differ between files
        // that hold the same fonts.
        f.resize(f.size() - 2);
        // For a name without a plus sign find gives npos, and adding one wraps to 0, so the whole
        // name is kept.
        f[0] = f[0].substr(f[0].find('+') + 1);
        names.insert(fmt::format("{}", fmt::join(f, " ")));
    }
    // The set is sorted, so the order in which a file lists its fonts does not matter.
    for (const std::string& n : names) out += n + "\n";
    return out;
}

TEST(PdfExport, TextsDrawnApartAndByTheSvgRendererOnOnePage) {
    if (!testing::tool_available("pdftotext") || !testing::tool_available("pdffonts")) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    const std::string family = "font-family=\"'Noto Sans CJK KR','NanumGothic',sans-serif\"";
    // The first two texts are plain. The others add an anchor in the middle, a bold weight and a
    // translated group, so one page mixes several kinds of text.
    const std::string body = fmt::format(
        "<text x=\"10\" y=\"20\" {0} font-size=\"14\">가</text>"
        "<text x=\"24\" y=\"20\" {0} font-size=\"14\">나</text>\n"
        "<text x=\"60\" y=\"20\" {0} font-size=\"14\" text-anchor=\"middle\">다</text>\n"
        "<text x=\"10\" y=\"50\" {0} font-size=\"14\" font-weight=\"bold\">라</text>"
        "<g transform=\"translate(30,0)\"><text x=\"10\" y=\"50\" {0} font-size=\"14\">마</text></g>\n",
        family);
    auto a = export_pdf(std::vector<std::string>{page_svg("300", "100", body)}, {}, {});
    auto b = export_pdf(std::vector<std::string>{page_svg("300", "100", "<style></style>" + body)}, {}, {});
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    const std::string wa = words_and_fonts(*a);
    // The first glyph starts at 10 and is 14 wide, so the second, at 24, follows without a gap.
    // pdftotext joins them into one word only if both keep their places.
    EXPECT_NE(wa.find(">가나</word>"), std::string::npos) << wa;
    EXPECT_EQ(wa, words_and_fonts(*b));
}

TEST(PdfExport, AFontWithAHugeOutlineTableIsCutToTheDocumentsGlyphs) {
    if (!testing::tool_available("pdftotext") || !testing::tool_available("pdffonts")) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    // The size comparison depends on this very face, and a fallback font would make it
    // meaningless.
    if (!fs::exists("/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc")) {
        GTEST_SKIP() << "fonts-noto-cjk is not installed";
    }
    const std::string body =
        R"~(<text x="10" y="30" font-family="Noto Serif CJK KR" font-size="12" fill="#000000">한</text>)~";
    auto cut = export_pdf(std::vector<std::string>{page_svg("300", "200", body)}, {}, {});
    auto whole = export_pdf(std::vector<std::string>{page_svg("300", "200", "<style></style>" + body)}, {}, {});
    ASSERT_TRUE(cut);
    ASSERT_TRUE(whole);
    // The font as cairo writes it from the whole face is about 48 KB, from
    // the cut face about 3 KB.
    EXPECT_LT(cut->size() * 4, whole->size());
    EXPECT_EQ(words_and_fonts(*cut), words_and_fonts(*whole));
    // Shows that the face asked for was used, and that the two results just compared were not
    // empty.
    EXPECT_NE(words_and_fonts(*cut).find("NotoSerifCJKkr-Regular"), std::string::npos);
}


// Callers check that the result is not empty before using it.
std::vector<uint8_t> image_fixture(const std::string& name) {
    return testing::read_bytes(fs::path(DREL_SOURCE_DIR) / "tests/fixtures/images" / name);
}

// Three bytes a pixel, row after row from the top, with no padding between rows.
struct Raster {
    int width = 0;
    int height = 0;
    std::string rgb;
    // Coordinates are not checked, so they must lie inside the picture. On a page 200 wide, (30,
    // 30) reads from byte (30 * 200 + 30) * 3 = 18090.
    std::array<int, 3> at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        // char may be signed, in which case a value of 200 would come out as -56 without the cast.
        return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
                static_cast<unsigned char>(rgb[i + 2])};
    }
};

// The first page at 96 dpi (one pixel per SVG px), as poppler draws it.
std::optional<Raster> first_page_pixels(const std::vector<uint8_t>& pdf) {
    const fs::path in = ::drel::testing::temp_root() / fmt::format("drel-pictures-{}.pdf", ::getpid());
    const fs::path out = ::drel::testing::temp_root() / fmt::format("drel-pictures-{}", ::getpid());
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()),
                                              static_cast<std::streamsize>(pdf.size()));
    // At 96 dpi the 0.75 pt of a px become one pixel, so SVG coordinates can be used as pixel
    // positions. With -singlefile the output name gets no page number, just the ending added
    // below.
    auto run = testing::run_tool("pdftoppm", {"-r", "96", "-f", "1", "-l", "1", "-singlefile", in.string(), out.string()});
    fs::remove(in);
    const fs::path ppm = out.string() + ".ppm";
    std::ifstream f(ppm, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    fs::remove(ppm);
    if (!run || run->status != 0) return std::nullopt;
    std::istringstream head(bytes);
    std::string magic;
    Raster r;
    int max = 0;
    head >> magic >> r.width >> r.height >> max;
    // The checks that follow assume three bytes a pixel, so other formats and depths are refused.
    // A failed read of the header ends here too.
    if (magic != "P6" || max != 255) return std::nullopt;
    // Exactly one white-space byte separates the header from the pixels. More must not be skipped,
    // because a pixel byte may itself have the value of a space or newline.
    const auto start = static_cast<size_t>(head.tellg()) + 1;
    r.rgb = bytes.substr(start);
    // A cut-off file is refused here, so at() finds a full picture.
    if (r.rgb.size() != static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 3) return std::nullopt;
    return r;
}

void expect_colour(const Raster& r, int x, int y, std::array<int, 3> want, const std::string& what) {
    const auto got = r.at(x, y);
    // Each channel may be off by up to 40, so a wanted red of 200 accepts 160 to 240. That absorbs
    // JPEG loss and smoothing while red, blue and white stay far apart.
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_LE(std::abs(got[c] - want[c]), 40) << what << " at " << x << "," << y << " channel " << c;
    }
}

TEST(PdfExport, PicturesDrawnApartShowWhatTheSvgRendererShows) {
    if (!testing::tool_available("pdftoppm") || !testing::tool_available("qpdf")) GTEST_SKIP() << "poppler-utils missing";
    // 16 x 8 pixels, the left half red, the right half blue; the PNG's
    // bottom-right quarter is transparent.
    const std::vector<uint8_t> jpeg = image_fixture("halves.jpg");
    const std::vector<uint8_t> png = image_fixture("halves.png");
    ASSERT_FALSE(jpeg.empty());
    ASSERT_FALSE(png.empty());
    const std::string jpeg_href = "data:image/jpeg;base64," + base::base64_encode(jpeg);
    const std::string png_href = "data:image/png;base64," + base::base64_encode(png);
    // In the nested viewport 8 units fill 40 px, a scale of 5. The picture, 16 units wide and
    // starting 8 left of the view box, would run from x 70 to 150; the viewport keeps 110 to 150,
    // the blue half.
    const std::string body = fmt::format(
        "<rect x=\"0\" y=\"0\" width=\"200\" height=\"100\" fill=\"#ffffff\"/>\n"
        "<image x=\"10\" y=\"10\" width=\"80\" height=\"40\" preserveAspectRatio=\"none\" href=\"{0}\"/>\n"
        // Only the blue half, in a viewport that clips the red half away.
        "<svg x=\"110\" y=\"10\" width=\"40\" height=\"40\" viewBox=\"8 0 8 8\" preserveAspectRatio=\"none\">"
        "<image width=\"16\" height=\"8\" preserveAspectRatio=\"none\" href=\"{0}\"/></svg>\n"
        "<image x=\"10\" y=\"60\" width=\"80\" height=\"30\" preserveAspectRatio=\"none\" href=\"{1}\"/>\n",
        jpeg_href, png_href);
    const std::string planned = page_svg("200", "100", body);
    const std::string whole = page_svg("200", "100", "<style></style>\n" + body);
    // Two equal pages with two JPEG uses each make the four uses counted below.
    auto a = export_pdf(std::vector<std::string>{planned, planned}, {}, {});
    auto b = export_pdf(std::vector<std::string>{whole}, {}, {});
    ASSERT_TRUE(a) << format_pdf_export_error(a.error());
    ASSERT_TRUE(b) << format_pdf_export_error(b.error());
    const std::string pdf = as_text(*a);
    expect_qpdf_clean(pdf, "pictures");
    // The JPEG goes into the PDF as it is, once for its four uses.
    EXPECT_EQ(count_of(pdf, std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size())), 1u);
    EXPECT_EQ(count_of(pdf, "/DCTDecode"), 1u);
    // The page left to the SVG renderer holds no JPEG stream, which shows that the two exports
    // really took different ways.
    EXPECT_EQ(count_of(as_text(*b), "/DCTDecode"), 0u);
    const auto pa = first_page_pixels(*a);
    const auto pb = first_page_pixels(*b);
    ASSERT_TRUE(pa);
    ASSERT_TRUE(pb);
    const std::array<int, 3> red{200, 10, 10}, blue{10, 10, 200}, white{255, 255, 255};
    for (const auto& [what, r] : {std::pair{"drawn apart", &*pa}, std::pair{"drawn whole", &*pb}}) {
        ASSERT_EQ(r->width, 200) << what;
        ASSERT_EQ(r->height, 100) << what;
        // The first picture spans x 10 to 90, so its halves meet at 50: 30 is red and 70 is blue.
        expect_colour(*r, 30, 30, red, what);
        expect_colour(*r, 70, 30, blue, what);
        // Between the first picture and the viewport. An unclipped red half would cover x 70 to
        // 110, so white here and at 95 shows that the clip works.
        expect_colour(*r, 100, 30, white, what);
        expect_colour(*r, 130, 30, blue, what);
        expect_colour(*r, 30, 80, red, what);
        // The PNG spans y 60 to 90 and its halves meet at 75. At x 70, y 65 is still blue, while y
        // 85 lies in the transparent quarter and shows the white ground.
        expect_colour(*r, 70, 65, blue, what);
        expect_colour(*r, 70, 85, white, what);
        expect_colour(*r, 95, 30, white, what);
    }
}

// An 8-bit RGB or RGBA PNG of `pixels`, interlaced or not, by libpng.
std::vector<uint8_t> encode_test_png(int width, int height, bool alpha, const std::vector<uint8_t>& pixels,
                                     bool interlaced) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point. The result is then empty, which the
    // caller checks.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // libpng hands over the file piece by piece, and the callback appends each piece to out, whose
    // address travels as the io pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // pixels must hold height rows of this many bytes, four a pixel with alpha and three without.
    const size_t row = static_cast<size_t>(width) * (alpha ? 4 : 3);
    std::vector<png_bytep> rows;
    // libpng asks for writable row pointers even when it reads from them, hence the cast.
    for (int y = 0; y < height; ++y) rows.push_back(const_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * row));
    // Writes the whole picture at once and runs the passes that interlacing needs, so one call
    // serves both forms.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(PdfExport, PngsWrittenAsTheirOwnStreamsShowWhatTheirDecodedPixelsShow) {
    if (!testing::tool_available("pdftoppm") || !testing::tool_available("qpdf")) GTEST_SKIP() << "poppler-utils missing";
    // Interlaced, a PNG is decoded and its pixels handed to cairo; else its
    // rows go into the PDF as they are (RGB) or split into colour and soft
    // mask (RGBA). Both must draw the same page.
    constexpr int kW = 24, kH = 16;
    struct Case {
        const char* what;
        bool alpha;
        // Gives red, green, blue and alpha. A case without alpha has the fourth value dropped.
        std::function<std::array<uint8_t, 4>(int x, int y)> pixel;
    };
    // The cases differ in what alpha does: absent, varying from pixel to pixel, fully opaque, two
    // levels over grey, and fully shown or hidden over black and white.
    const std::vector<Case> cases = {
        {"RGB", false, [](int x, int y) { return std::array<uint8_t, 4>{uint8_t(x * 10), uint8_t(y * 15), 90, 255}; }},
        {"RGBA, every alpha", true,
         [](int x, int y) { return std::array<uint8_t, 4>{uint8_t(250 - x * 9), uint8_t(y * 13), 200, uint8_t((x * 16 + y * 11) % 256)}; }},
        {"RGBA, opaque", true, [](int x, int y) { return std::array<uint8_t, 4>{uint8_t(x * 7), 40, uint8_t(y * 9), 255}; }},
        {"RGBA, grey", true, [](int x, int y) {
             // The largest value is 23 * 10 + 15 = 245, so the grey never wraps around a byte.
             const auto v = uint8_t(x * 10 + y);
             return std::array<uint8_t, 4>{v, v, v, uint8_t(y < 8 ? 255 : 100)};
         }},
        {"RGBA, black and white, shown or not", true, [](int x, int y) {
             const uint8_t v = (x + y) % 2 ? 255 : 0;
             // The right half is fully transparent but keeps its black and white values, so a
             // colour leaking through the mask would show on the green ground.
             return std::array<uint8_t, 4>{v, v, v, uint8_t(x < 12 ? 255 : 0)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> pixels;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const auto p = c.pixel(x, y);
                pixels.insert(pixels.end(), p.begin(), p.begin() + (c.alpha ? 4 : 3));
            }
        }
        // Index 0 holds the export of the plain PNG, index 1 that of the interlaced one.
        std::vector<uint8_t> pdfs[2];
        for (bool interlaced : {false, true}) {
            const std::vector<uint8_t> png = encode_test_png(kW, kH, c.alpha, pixels, interlaced);
            ASSERT_FALSE(png.empty());
            const std::string href = "data:image/png;base64," + base::base64_encode(png);
            // Once pixel for pixel, once enlarged, and the same picture again.
            const std::string body = fmt::format(
                "<rect x=\"0\" y=\"0\" width=\"200\" height=\"100\" fill=\"#40a040\"/>\n"
                "<image x=\"8\" y=\"8\" width=\"24\" height=\"16\" preserveAspectRatio=\"none\" href=\"{0}\"/>\n"
                "<image x=\"40\" y=\"8\" width=\"96\" height=\"80\" preserveAspectRatio=\"none\" href=\"{0}\"/>\n"
                "<image x=\"150\" y=\"50\" width=\"30\" height=\"30\" preserveAspectRatio=\"none\" href=\"{0}\"/>\n",
                href);
            auto r = export_pdf(std::vector<std::string>{page_svg("200", "100", body), page_svg("200", "100", body)},
                                {}, {});
            ASSERT_TRUE(r) << format_pdf_export_error(r.error());
            pdfs[interlaced ? 1 : 0] = *r;
        }
        const std::string own = as_text(pdfs[0]);
        expect_qpdf_clean(own, c.what);
        // Both ways must write the same number of image objects, soft masks included.
        EXPECT_EQ(count_of(own, "/Subtype /Image"), count_of(as_text(pdfs[1]), "/Subtype /Image"));
        EXPECT_EQ(count_of(own, "/DCTDecode"), 0u);
        // Predictor 15 tells a PDF reader that the rows carry PNG filters. An RGB picture keeps
        // its rows and is written once for its six uses. RGBA rows are split into colour and mask,
        // so no such stream is expected.
        EXPECT_EQ(count_of(own, "/Predictor 15"), c.alpha ? 0u : 1u);
        const auto a = first_page_pixels(pdfs[0]);
        const auto b = first_page_pixels(pdfs[1]);
        ASSERT_TRUE(a);
        ASSERT_TRUE(b);
        ASSERT_EQ(a->rgb.size(), b->rgb.size());
        size_t differing = 0;
        // Counts exact differences with no tolerance, unlike expect_colour, since both files start
        // from the same lossless pixels.
        for (size_t i = 0; i < a->rgb.size(); ++i) differing += a->rgb[i] != b->rgb[i];
        EXPECT_EQ(differing, 0u) << "colour values differing of " << a->rgb.size();
    }
}

TEST(PdfExport, APictureThatCannotBeDecodedIsLeftOutAsTheSvgRendererLeavesItOut) {
    // PNG bytes named a JPEG, and bytes that are no picture at all.
    const std::vector<uint8_t> png = image_fixture("halves.png");
    ASSERT_FALSE(png.empty());
    // Starts like a JPEG and ends within its header, yet is offered below as a PNG.
    const std::vector<uint8_t> junk = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'};
    for (const auto& [mime, bytes] : {std::pair{"image/jpeg", &png}, std::pair{"image/png", &junk}}) {
        SCOPED_TRACE(mime);
        const std::string body = fmt::format(
            "<image x=\"10\" y=\"10\" width=\"80\" height=\"40\" preserveAspectRatio=\"none\" href=\"data:{};base64,{}\"/>\n",
            mime, base::base64_encode(*bytes));
        auto a = export_pdf(std::vector<std::string>{page_svg("200", "100", body)}, {}, {});
        auto b = export_pdf(std::vector<std::string>{page_svg("200", "100", "<style></style>\n" + body)}, {}, {});
        // A picture that cannot be read must not fail the export; the page is written without it.
        ASSERT_TRUE(a) << format_pdf_export_error(a.error());
        ASSERT_TRUE(b) << format_pdf_export_error(b.error());
        EXPECT_EQ(count_of(as_text(*a), "/Subtype /Image"), 0u);
        EXPECT_EQ(count_of(as_text(*b), "/Subtype /Image"), 0u);
    }
}

// An equation's radical sign is drawn as lines. The PDF carries it as the
// character U+221A as well, for text extraction, search and copying, while
// the page looks the same as without it.
TEST(PdfExport, ARadicalSignIsFoundAsTextAndChangesNothingSeen) {
    if (!testing::tool_available("pdftotext") || !testing::tool_available("pdftoppm")) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    struct Place {
        const char* script;
        double x, y;
    };
    layout::RenderTree tree = layout::make_page_tree(400, 200, 0);
    // A plain root, one with an index, one below a fraction bar and one in colour, placed far
    // enough apart to keep their boxes separate on the page.
    for (const Place& p : {Place{"sqrt x", 20, 20}, Place{"root 3 of {a+b}", 20, 100}, Place{"1 over sqrt{y}", 200, 20},
                           Place{"color{255 0 0}{sqrt{z}}", 200, 110}}) {
        model::Equation eq;
        eq.script = p.script;
        // The size counts hundredths of a point.
        eq.font_size = 2400;  // 24 pt
        const equation::EquationBox laid = equation::layout_equation_control(eq, 96);
        // The node takes its width and height from the layout, so the equation is drawn at its
        // natural size.
        tree.root.children.push_back(
            tree.make_node(layout::equation_render_node(eq, laid), {p.x, p.y, laid.width, laid.height}));
    }
    SvgRenderer r = create_svg_renderer();
    write_svg_node(r, tree.root);
    const std::string svg = r.output;
    // The same page without the sign characters.
    std::string bare = svg;
    // Cuts from each clip path to the end of the next text element, which is how the sign
    // character stands in this output. The search goes on from the same place, because the erased
    // part has been replaced by what followed it.
    for (size_t at = bare.find("<clipPath"); at != std::string::npos; at = bare.find("<clipPath", at)) {
        const size_t end = bare.find("</text>\n", at);
        ASSERT_NE(end, std::string::npos);
        // The 8 covers the closing tag of seven characters and its newline.
        bare.erase(at, end + 8 - at);
    }
    // If nothing had been cut, the pictures would be equal without proving anything.
    ASSERT_NE(bare, svg);

    auto pdf = export_pdf(std::vector<std::string>{svg}, {}, {});
    auto bare_pdf = export_pdf(std::vector<std::string>{bare}, {}, {});
    ASSERT_TRUE(pdf) << format_pdf_export_error(pdf.error());
    ASSERT_TRUE(bare_pdf) << format_pdf_export_error(bare_pdf.error());

    const fs::path in = ::drel::testing::temp_root() / fmt::format("drel-radical-{}.pdf", ::getpid());
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(pdf->data()),
                                              static_cast<std::streamsize>(pdf->size()));
    auto text = testing::run_tool("pdftotext", {in.string(), "-"});
    fs::remove(in);
    ASSERT_TRUE(text);
    // The bytes are U+221A in UTF-8. Each of the four equations has one root, so a sign that is
    // missing or written twice changes the count.
    EXPECT_EQ(count_of(text->out, "\xE2\x88\x9A"), 4u) << text->out;
    // Before its radicand, on its line.
    EXPECT_NE(text->out.find("\xE2\x88\x9Ax"), std::string::npos) << text->out;
    // The index of the root must still be found as text beside the sign.
    EXPECT_NE(text->out.find("3"), std::string::npos) << text->out;

    const auto seen = first_page_pixels(*pdf);
    const auto bare_seen = first_page_pixels(*bare_pdf);
    ASSERT_TRUE(seen);
    ASSERT_TRUE(bare_seen);
    ASSERT_EQ(seen->rgb.size(), bare_seen->rgb.size());
    int worst = 0;
    size_t inked = 0;
    for (size_t i = 0; i < seen->rgb.size(); ++i) {
        // Keeps the largest difference of any channel. The casts come before the subtraction, as
        // signed values would give wrong distances.
        worst = std::max(worst, std::abs(static_cast<unsigned char>(seen->rgb[i]) -
                                         static_cast<unsigned char>(bare_seen->rgb[i])));
        // Counts channel values darker than half, not pixels, so one black pixel adds three.
        if (static_cast<unsigned char>(seen->rgb[i]) < 128) ++inked;
    }
    // Two blank pages would also be equal, so some ink is required first.
    EXPECT_GT(inked, 100u);  // the equations are drawn
    EXPECT_EQ(worst, 0);
}

}  // namespace
}  // namespace drel::render
