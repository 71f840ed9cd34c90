// Charts on pages: the corpus HWPX chart object draws as a chart (its 3-D bar
// chart as flat columns with the automatic title), a copy of that package carrying a
// clustered column chart from a word package draws its bars, labels and
// colours in SVG and PDF, and every word-package chart part draws standalone
// into an SVG that xmllint and rsvg-convert accept.
#include <fstream>
#include <map>
#include <regex>

#include <fmt/format.h>

#include "cli/run_drel.h"
#include "corpus/corpus.h"
#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/page_rendering.h"
#include "ooxml_chart/parser.h"
#include "ooxml_chart/renderer/chart_svg.h"
#include "platform/zip_reader.h"
#include "platform/zip_writer.h"
#include "renderer/pdf/pdf_export.h"
#include "renderer/pdf/pdf_test_support.h"

namespace drel::testing {
namespace {

namespace fs = std::filesystem;

const char* kHwpxChart = "hwpxlib__err20230426-chart.hwpx";
const char* kClusteredDocx = "pydocx__inline-shapes-chart-smartart.docx";

// An archive that does not open, an absent entry and an unreadable one all give nothing. The
// string returned is the caller's own and outlives the local archive.
std::optional<std::string> read_entry(const fs::path& package, const std::string& name) {
    auto zip = platform::ZipArchive::open(std::make_shared<const std::vector<uint8_t>>(read_file(package)));
    if (!zip) return std::nullopt;
    auto index = zip->find(name);
    if (!index) return std::nullopt;
    auto text = zip->read_string(*index, 64u << 20);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// The package again, entry by entry in order and with each entry's method,
// one entry's bytes replaced.
std::vector<uint8_t> replace_entry(const fs::path& package, const std::string& name, std::string_view bytes) {
    auto zip = platform::ZipArchive::open(std::make_shared<const std::vector<uint8_t>>(read_file(package)));
    platform::ZipWriter out;
    // A name that matches no entry leaves the loop copying the whole package unchanged, so the
    // caller must spell the entry exactly.
    for (size_t i = 0; i < zip->entry_count(); ++i) {
        const std::string entry = zip->entry_name(i);
        // Method 0 is the zip format's stored entry. An entry with another method is written
        // deflated.
        const auto method = zip->entry_info(i)->method == 0 ? platform::ZipMethod::Stored : platform::ZipMethod::Deflated;
        if (entry == name) out.add(entry, bytes, method);
        else out.add(entry, *zip->read(i), method);
    }
    return *out.finish();
}

std::vector<std::string> page_svgs(std::span<const uint8_t> bytes, bool for_pdf = false) {
    auto core = core::document_from_bytes(bytes);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded here and the next line leaves by hand.
    EXPECT_TRUE(core.has_value());
    if (!core) return {};
    std::vector<std::string> pages;
    for (uint32_t p = 0; p < core::page_count(*core); ++p) {
        auto svg = for_pdf ? core::render_page_svg_for_pdf(*core, p) : core::render_page_svg(*core, p);
        // A page that fails to draw is reported and left out, so a position in the result equals
        // the page number only when all pages drew.
        EXPECT_TRUE(svg.has_value()) << p;
        if (svg) pages.push_back(std::move(*svg));
    }
    return pages;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(OoxmlChartPages, HwpxChartObjectDrawsItsChart) {
    DREL_REQUIRE_CORPUS();
    const fs::path file = corpus_dir() / "hwpx" / kHwpxChart;
    if (!fs::exists(file)) GTEST_SKIP() << "chart package not in the corpus";
    std::string all;
    for (const auto& svg : page_svgs(read_file(file))) all += svg;
    EXPECT_EQ(count(all, "hwp-ooxml-chart-fallback"), 0u);
    ASSERT_EQ(count(all, "<g class=\"hwp-ooxml-chart\">"), 1u);
    // The cut runs from the start of the group to the end of the text, not to the group's closing
    // tag. The assertion above makes sure that the group is there to be found.
    const std::string group = all.substr(all.find("<g class=\"hwp-ooxml-chart\">"));
    // Three series of four points each, in the palette's first colours.
    static const std::regex bar(R"re(<rect x="[-0-9.]+" y="[-0-9.]+" width="[0-9]+\.[0-9]{2}" height="[0-9]+\.[0-9]{2}" fill="(#[0-9a-f]{6})"/>)re");
    std::map<std::string, size_t> fills;
    // The pattern asks for two decimals in width and height: a width of 12.50 matches and a width
    // of 8 does not. The captured colour is the key, so the map ends up with the number of bars
    // per colour.
    for (std::sregex_iterator it(group.begin(), group.end(), bar), end; it != end; ++it) ++fills[(*it)[1]];
    // The colour is padded to six lower-case digits, the form the pattern captures; 0x00ff00
    // becomes #00ff00. A colour that was not drawn reads as 0 from the map.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(fills[fmt::format("#{:06x}", ooxml_chart::chart_palette_colour(i))], 4u) << i;
    // The title element has no text and there are three series.
    for (const char* text : {">Chart Title</text>", ">항목 1</text>", ">항목 4</text>", ">계열 1</text>", ">계열 3</text>"})
        EXPECT_NE(group.find(text), std::string::npos) << text;
    // Searched in the text of all pages, not just from the chart group on, as the label could
    // stand before it.
    EXPECT_EQ(all.find("OLE 개체"), std::string::npos);
}

TEST(OoxmlChartPages, ClusteredColumnsInTheHwpxPackage) {
    DREL_REQUIRE_CORPUS();
    const fs::path hwpx = corpus_dir() / "hwpx" / kHwpxChart;
    const fs::path docx = corpus_dir() / "docx" / kClusteredDocx;
    if (!fs::exists(hwpx) || !fs::exists(docx)) GTEST_SKIP() << "chart packages not in the corpus";
    auto part = read_entry(docx, "word/charts/chart1.xml");
    ASSERT_TRUE(part);
    auto chart = ooxml_chart::parse_ooxml_chart(*part);
    ASSERT_TRUE(chart);
    // Holds the sample to what the test is named for: a column chart whose series stand side by
    // side.
    ASSERT_EQ(chart->kind, ooxml_chart::OoxmlChartKind::Column);
    ASSERT_FALSE(chart->stacked);
    // Only the bytes change. The entry keeps its name, so whatever in the package refers to
    // Chart/chart1.xml now leads to the word package's chart.
    const auto bytes = replace_entry(hwpx, "Chart/chart1.xml", *part);

    const auto pages = page_svgs(bytes);
    // Should several pages hold a chart group, the last of them is the one examined.
    std::string page;
    for (const auto& svg : pages)
        if (svg.find("<g class=\"hwp-ooxml-chart\">") != std::string::npos) page = svg;
    ASSERT_FALSE(page.empty()) << "no page draws the chart";
    const std::string group = page.substr(page.find("<g class=\"hwp-ooxml-chart\">"));
    // One bar per series and point, in the palette's first colours (legend
    // squares are written with whole numbers).
    static const std::regex bar(R"re(<rect x="[-0-9.]+" y="[-0-9.]+" width="[0-9]+\.[0-9]{2}" height="[0-9]+\.[0-9]{2}" fill="(#[0-9a-f]{6})"/>)re");
    std::map<std::string, size_t> fills;
    for (std::sregex_iterator it(group.begin(), group.end(), bar), end; it != end; ++it) ++fills[(*it)[1]];
    // Missing points draw no bar, so they are taken off: a series of 4 values with 1 missing adds
    // 3.
    size_t points = 0;
    for (const auto& s : chart->series) points += s.values.size() - s.missing_points.size();
    for (size_t i = 0; i < chart->series.size(); ++i)
        EXPECT_EQ(fills[fmt::format("#{:06x}", ooxml_chart::chart_palette_colour(i))],
                  chart->series[i].values.size() - chart->series[i].missing_points.size())
            << i;
    // Guards against an empty sample. With no series the loop above would check nothing and still
    // pass.
    EXPECT_GE(points, 12u);
    for (const auto& c : chart->categories) EXPECT_NE(group.find(">" + c + "</text>"), std::string::npos) << c;

    // The same page through PDF export.
    const auto pdf_pages = page_svgs(bytes, true);
    auto pdf = render::export_pdf(pdf_pages, {}, {});
    ASSERT_TRUE(pdf) << render::format_pdf_export_error(pdf.error());
    EXPECT_GT(pdf->size(), 1000u);
    // The text check is an extra: without the tool the test still passes on the export and its
    // size.
    if (tool_available("pdftotext")) {
        const fs::path dir = make_temp_dir("ooxml_chart_pages");
        const fs::path file = dir / "chart.pdf";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the tool opens it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(pdf->data()),
                                                     static_cast<std::streamsize>(pdf->size()));
        // The dash sends the extracted text to standard output, where it is captured.
        auto text = run_tool("pdftotext", {file.string(), "-"});
        ASSERT_TRUE(text);
        for (const auto& c : chart->categories) EXPECT_NE(text->out.find(c), std::string::npos) << c;
    }
}

TEST(OoxmlChartPages, WordPackageChartsDrawStandalone) {
    DREL_REQUIRE_CORPUS();
    if (!tool_available("xmllint") || !tool_available("rsvg-convert")) GTEST_SKIP() << "xmllint or rsvg-convert missing";
    const fs::path dir = make_temp_dir("ooxml_chart_standalone");
    size_t drawn = 0;
    for (const auto& package : corpus_files("docx")) {
        auto zip = platform::ZipArchive::open(std::make_shared<const std::vector<uint8_t>>(read_file(package)));
        if (!zip) continue;
        for (const auto& name : zip->entry_names()) {
            if (!std::regex_search(name, std::regex("^word/charts/chart[0-9]+\\.xml$"))) continue;
            auto part = zip->read_string(*zip->find(name), 64u << 20);
            ASSERT_TRUE(part);
            auto chart = ooxml_chart::parse_ooxml_chart(*part);
            // A chart part that does not parse ends the whole test, so later packages are not
            // looked at.
            ASSERT_TRUE(chart) << package.filename() << " " << name;
            // The renderer gives a fragment without a root element. The wrapper adds the root and
            // the SVG namespace, in the same 400 by 300 size as the chart.
            const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">\n" +
                                    ooxml_chart::render_ooxml_chart_svg(*chart, 0, 0, 400, 300) + "</svg>\n";
            EXPECT_EQ(svg.find("hwp-ooxml-chart-fallback"), std::string::npos) << package.filename() << " " << name;
            // The running number keeps names apart across packages, where chart1.xml can occur
            // again and again, and it also counts the charts drawn.
            const fs::path file = dir / fmt::format("chart{}.svg", drawn++);
            std::ofstream(file, std::ios::binary) << svg;
            auto lint = run_tool("xmllint", {"--noout", file.string()});
            EXPECT_TRUE(lint && lint->status == 0) << package.filename() << " " << name;
            // Each picture overwrites the one before, as only the exit status is looked at.
            auto png = run_tool("rsvg-convert", {file.string(), "-o", (dir / "out.png").string()});
            EXPECT_TRUE(png && png->status == 0) << package.filename() << " " << name;
        }
    }
    // Unreadable packages are passed over above, so this floor keeps the test from passing with
    // little or nothing drawn.
    EXPECT_GE(drawn, 6u);
}

}  // namespace
}  // namespace drel::testing
