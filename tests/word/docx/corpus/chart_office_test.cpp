// Charts written from descriptions, checked by readers that know nothing
// of our writer: a document holding one chart of every kind, each with its
// embedded workbook, converts with the office suite to a PDF that shows every
// chart's title and legend; python3-openpyxl reads each workbook's sheet
// back to the spec's names, categories and values; and the chart reader of
// the document library reads every part written in literal mode back to the
// spec's series, values and categories.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "doc/chart_spec.h"
#include "docx/read/chart/chart_part_reader.h"
#include "docx/write/chart_part.h"
#include "docx/write/chart_workbook.h"
#include "ooxml_chart/parser.h"
#include "support/docx_corpus.h"
#include "support/minimal_docx.h"
#include "support/office_pdf.h"
#include "support/temp_dir.h"
#include "tools/chart_items_svg.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
using doc::ChartKind;
using testing::run_command;

// The content type goes into the package's overrides for each chart part. The first relationship
// type links the document to a chart, the second links a chart to its embedded workbook.
constexpr std::string_view kChartType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
constexpr std::string_view kChartRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
constexpr std::string_view kPackageRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package";

// One spec per kind with texts of its own: title "Chart K", series
// "AlphaK" and "BetaK", categories "CatK-1" ... (numbers for scatter kinds).
ChartSpec kind_spec(int k) {
    // The number k is cast to the enumerator unchecked, so callers keep it within the 0 to 24 that
    // both tests loop over.
    ChartSpec s;
    s.kind = static_cast<ChartKind>(k);
    const bool scatter = doc::is_scatter_chart(s.kind);
    // Scatter kinds get the X values "2", "4", "6" and "8" as text, because the spec keeps X
    // values in its category strings. The tests turn them back into numbers with std::stod, so
    // they must stay numeric. For another kind, k = 7 gives "Cat7-1" to "Cat7-4".
    for (int c = 1; c <= 4; ++c) s.categories.push_back(scatter ? std::to_string(c * 2) : fmt::format("Cat{}-{}", k, c));
    s.series = {{fmt::format("Alpha{}", k), {4.5, 2.5, 3.5, 1.5}}};
    // A pie shows one series, so it gets no Beta. The PDF check relies on this split and looks for
    // categories, not series names, in pie legends.
    if (!doc::is_pie_chart(s.kind)) s.series.push_back({fmt::format("Beta{}", k), {2.0, 4.0, 1.0, 3.0}});
    s.title = fmt::format("Chart {}", k);
    s.legend = doc::LegendPosition::Right;
    // Sanitizing comes last, so the writer and the tests' expectations both work from the same
    // adjusted spec. A field set after this call would reach the writer unadjusted.
    doc::sanitize_chart_spec(s);
    return s;
}

std::string chart_run(int k) {
    // Ids start at 1 while kinds start at 0: kind 0 gets drawing id 1 and refers to rIdChart1. The
    // test must add a relationship of exactly that name, or the frame points at nothing. The
    // drawing's name is therefore one ahead of the chart's title, "Chart 1" beside "Chart 0".
    const std::string id = std::to_string(k + 1);
    // The extent is in EMU, 12700 to the point, so 4572000 by 2286000 is 360 by 180 points, the
    // size at which the test also draws its own SVGs.
    return R"(<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="4572000" cy="2286000"/>)"
           R"(<wp:docPr id=")" +
           id + R"(" name="Chart )" + id +
           R"("/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
           R"(<c:chart r:id="rIdChart)" +
           id + R"("/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";
}

// Drops whitespace so that a text which the PDF extraction breaks over lines or spaces apart is
// still found: "Chart 3" becomes "Chart3". The needle must be collapsed too if it holds a space.
std::string collapse(const std::string& s) {
    std::string out;
    // The cast matters for bytes above 127: where char is signed they would be negative, and
    // std::isspace is undefined for those.
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

// The colour scheme the charts' scheme colours ("bg1" of the chart area) resolve against.
std::string theme_part() {
    std::string colors;
    // The order matches the colour list the test passes to chart_spec_to_graphic further down.
    // Change both together, or our drawings and the office suite's PDF use different colours.
    const std::pair<const char*, const char*> scheme[] = {
        {"dk1", "000000"},     {"lt1", "FFFFFF"},     {"dk2", "0E2841"},     {"lt2", "E8E8E8"},
        {"accent1", "156082"}, {"accent2", "E97132"}, {"accent3", "196B24"}, {"accent4", "0F9ED5"},
        {"accent5", "A02B93"}, {"accent6", "4EA72E"}, {"hlink", "467886"},   {"folHlink", "96607D"}};
    // Argument 0 is used twice, as opening and closing element name, so the pair dk1 and 000000
    // gives a dk1 element around an srgbClr with that value.
    for (const auto& [name, rgb] : scheme)
        colors += fmt::format("<a:{0}><a:srgbClr val=\"{1}\"/></a:{0}>", name, rgb);
    // The theme schema asks for at least three entries in each of the fill, line, effect and
    // background lists, hence the repeated entries. The colour phClr is a placeholder for the
    // colour of whatever uses the style.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Test\"><a:themeElements>"
           "<a:clrScheme name=\"Test\">" +
           colors +
           "</a:clrScheme><a:fontScheme name=\"Test\"><a:majorFont><a:latin typeface=\"Liberation Sans\"/>"
           "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Liberation Sans\"/>"
           "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
           "<a:fmtScheme name=\"Test\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
           "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
           "</a:fillStyleLst><a:lnStyleLst><a:ln w=\"6350\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
           "<a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln><a:ln w=\"19050\">"
           "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln></a:lnStyleLst><a:effectStyleLst><a:effectStyle>"
           "<a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/>"
           "</a:effectStyle></a:effectStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
           "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
           "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

TEST(ChartOffice, EveryKindConvertsWithItsWorkbook) {
    // An added part needs its bytes, a content type and a relationship that leads to it. The theme
    // gets an override of its own, while the workbooks are typed by the default for the xlsx
    // extension.
    testing::MinimalDocx doc;
    const std::string theme = theme_part();
    doc.parts.emplace_back("word/theme/theme1.xml", std::vector<uint8_t>(theme.begin(), theme.end()));
    doc.overrides.emplace_back("word/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml");
    doc.relationships.push_back(
        {"rIdTheme", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme", "theme/theme1.xml"});
    doc.defaults = {{"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}};
    std::vector<ChartSpec> specs;
    // Parts, relationships and workbooks are numbered k + 1, so kind 0 is chart1.xml and kind 24
    // is chart25.xml. The Python script below counts from 1 to 25 to match.
    for (int k = 0; k < 25; ++k) {
        specs.push_back(kind_spec(k));
        const std::string n = std::to_string(k + 1);
        // The id "rId1" given to the writer must be the one declared in this chart's own
        // relationships part below, since that is how the chart finds its workbook.
        const std::string part = write_chart_part(specs.back(), "rId1");
        doc.parts.emplace_back("word/charts/chart" + n + ".xml", std::vector<uint8_t>(part.begin(), part.end()));
        doc.overrides.emplace_back("word/charts/chart" + n + ".xml", std::string(kChartType));
        // The target is relative to the folder of the chart part, word/charts, so it leads up and
        // into word/embeddings, where the workbook is added under the same name.
        const std::string rels =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" + std::string(kPackageRel) + "\" Target=\"../embeddings/mirnChart" + n +
            ".xlsx\"/></Relationships>";
        doc.parts.emplace_back("word/charts/_rels/chart" + n + ".xml.rels", std::vector<uint8_t>(rels.begin(), rels.end()));
        auto book = build_chart_workbook_package(specs.back());
        // Stops the test here because the next line dereferences the result.
        ASSERT_TRUE(book) << k;
        doc.parts.emplace_back("word/embeddings/mirnChart" + n + ".xlsx", *book);
        doc.relationships.push_back({"rIdChart" + n, std::string(kChartRel), "charts/chart" + n + ".xml"});
        doc.body += chart_run(k);
    }
    const auto bytes = testing::build_minimal_docx(doc);
    ASSERT_FALSE(bytes.empty());
    // The process id keeps runs going on at the same time apart, and the removal clears what an
    // earlier run with the same id left behind.
    const fs::path dir = ::drel::testing::temp_root() / ("tressel-charts-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path docx = dir / "charts.docx";
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // unzip opens the file.
    std::ofstream(docx, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::string log;
    // Testing the archive first tells a broken container apart from a chart that the later readers
    // refuse.
    ASSERT_EQ(run_command("unzip -tq '" + docx.string() + "' 2>&1", &log), 0) << log;

    // The workbooks as a spreadsheet library reads them.
    if (run_command("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") == 0) {
        // Prints one line per sheet row: the chart number, a space, then the cells joined by bars.
        // An empty cell prints as nothing. Numbers go through float first, so a cell read as the
        // integer 2 and one read as 2.0 both print "2.0".
        const std::string script =
            "import sys, zipfile, io, openpyxl\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "for i in range(1, 26):\n"
            "    wb = openpyxl.load_workbook(io.BytesIO(z.read('word/embeddings/mirnChart%d.xlsx' % i)))\n"
            "    ws = wb['ChartData']\n"
            "    for row in ws.iter_rows(values_only=True):\n"
            "        print(i, '|'.join('' if v is None else (repr(float(v)) if isinstance(v, (int, float)) else str(v)) for v in row))\n";
        const fs::path py = dir / "books.py";
        std::ofstream(py) << script;
        std::string out;
        ASSERT_EQ(run_command("/usr/bin/python3 '" + py.string() + "' '" + docx.string() + "' 2>&1", &out), 0) << out;
        std::string expected;
        for (int k = 0; k < 25; ++k) {
            const ChartSpec& s = specs[k];
            // The header row's first cell is empty, so the names start with a bar. For kind 0 the
            // line begins "1 |Alpha0".
            std::string names = "";
            for (const auto& ser : s.series) {
                names += '|';
                names += ser.name;
            }
            expected += std::to_string(k + 1) + " " + names + "\n";
            for (size_t p = 0; p < s.categories.size(); ++p) {
                // One decimal equals Python's repr here because the spec's numbers have at most
                // one: 4.5 gives "4.5" and X value 2 gives "2.0". A value such as 2.25 would
                // differ, so new test values need the same limit or another format.
                std::string row = doc::is_scatter_chart(s.kind) ? fmt::format("{:.1f}", std::stod(s.categories[p]))
                                                                : s.categories[p];
                for (const auto& ser : s.series) {
                    row += '|';
                    // Dereferenced without a check, so each series needs a present value for each
                    // category; kind_spec gives four of both.
                    row += fmt::format("{:.1f}", *ser.values[p]);
                }
                expected += std::to_string(k + 1) + " " + row + "\n";
            }
        }
        EXPECT_EQ(out, expected);
    } else {
        // A missing library counts as a failure but does not stop the test, so the conversion
        // below still runs. A missing office suite, by contrast, skips the rest.
        ADD_FAILURE() << "python3-openpyxl is missing (scripts/setup installs it)";
    }

    if (!testing::have_office()) GTEST_SKIP() << "no soffice";
    const testing::OfficePdf office = testing::convert_docx_to_pdf(bytes, "charts");
    EXPECT_EQ(office.status, 0) << office.log;
    const fs::path& pdf = office.pdf;
    ASSERT_TRUE(fs::exists(pdf)) << office.log;
    EXPECT_EQ(testing::qpdf_check(pdf, &log), 0) << log;
    std::string text;
    // The dash sends the extracted text to standard output, where run_command captures it.
    ASSERT_EQ(run_command("pdftotext '" + pdf.string() + "' - 2>&1", &text), 0);
    const std::string flat = collapse(text);
    for (int k = 0; k < 25; ++k) {
        const ChartSpec& s = specs[k];
        EXPECT_NE(flat.find(collapse(*s.title)), std::string::npos) << "title of kind " << k;
        // A pie's legend names its points, so the categories stand in for the series names.
        // Neither holds a space, so they are searched as they are, while the title has to be
        // collapsed.
        if (doc::is_pie_chart(s.kind)) {
            for (const auto& c : s.categories) EXPECT_NE(flat.find(c), std::string::npos) << c << " of kind " << k;
        } else {
            for (const auto& ser : s.series) EXPECT_NE(flat.find(ser.name), std::string::npos) << ser.name;
        }
    }
    // CHART_SVG_DIR keeps the office suite's PDF and our own drawing of every chart beside it.
    if (const char* keep = std::getenv("CHART_SVG_DIR")) {
        fs::copy_file(pdf, fs::path(keep) / "chart_kinds_office.pdf", fs::copy_options::overwrite_existing);
        // The same twelve colours as in theme_part, in the same order, since the drawing takes
        // them directly and not from the package.
        const std::vector<doc::Rgb> colors = {{0, 0, 0},       {255, 255, 255}, {0x0E, 0x28, 0x41}, {0xE8, 0xE8, 0xE8},
                                              {0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32}, {0x19, 0x6B, 0x24}, {0x0F, 0x9E, 0xD5},
                                              {0xA0, 0x2B, 0x93}, {0x4E, 0xA7, 0x2E}, {0x46, 0x78, 0x86}, {0x96, 0x60, 0x7D}};
        // Drawn at 360 by 180, the frame size in points. File numbers are the kinds themselves, so
        // chart_kind_00.svg belongs to chart1.xml. A kind that yields no drawing is left out.
        for (int k = 0; k < 25; ++k)
            if (const auto items = chart_spec_to_graphic(specs[k], colors, 360, 180))
                std::ofstream(fs::path(keep) / fmt::format("chart_kind_{:02}.svg", k)) << testing::chart_items_svg(*items, 360, 180);
    }
    office.remove();
    fs::remove_all(dir);
}

// What the HWP side's chart reader gets from our literal-mode parts: the
// series names and values and the categories of the spec.
TEST(ChartOffice, LiteralPartsReadByTheDocumentLibrary) {
    for (int k = 0; k < 25; ++k) {
        const ChartSpec s = kind_spec(k);
        // Without a relationship id the part carries its data as literals and refers to no
        // workbook.
        const std::string part = write_chart_part(s);
        auto chart = drel::ooxml_chart::parse_ooxml_chart(part);
        ASSERT_TRUE(chart) << k;
        // The series are indexed by the spec's count below, so a different count has to end the
        // test here.
        ASSERT_EQ(chart->series.size(), s.series.size()) << k;
        EXPECT_EQ(chart->title, s.title) << k;
        for (size_t i = 0; i < s.series.size(); ++i) {
            EXPECT_EQ(chart->series[i].name, s.series[i].name) << k;
            std::vector<double> values;
            for (const auto& v : s.series[i].values) values.push_back(*v);
            // Exact comparison works because the values are multiples of one half, which a double
            // holds without rounding, so writing and reading them as text loses nothing.
            EXPECT_EQ(chart->series[i].values, values) << k;
        }
        // Scatter charts have X values in place of category names. The spec has one shared list,
        // "2" to "8", and it is compared with the first series as numbers.
        if (doc::is_scatter_chart(s.kind)) {
            std::vector<double> xs;
            for (const auto& c : s.categories) xs.push_back(std::stod(c));
            EXPECT_EQ(chart->series[0].x_values, xs) << k;
        } else {
            EXPECT_EQ(chart->categories, s.categories) << k;
        }
    }
}

}  // namespace
}  // namespace tressel::docx
