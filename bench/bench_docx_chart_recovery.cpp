// Recovery of a chart's description at the largest canonical chart (25 series of
// 4,000 points; one core, CPU time): the part read into its tree, the spec
// recovered against its embedded workbook, and the workbook's sheet read
// alone (MB/s of sheet XML).
#include <cstdio>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "bench_support.h"
#include "doc/chart_spec.h"
#include "docx/read/chart/spec_reader.h"
#include "docx/read/chart/workbook_cells.h"
#include "docx/write/chart_part.h"
#include "docx/write/chart_workbook.h"

int main() {
    using namespace tressel;
    doc::ChartSpec s;
    s.kind = doc::ChartKind::Line;
    for (int p = 0; p < 4'000; ++p) s.categories.push_back(fmt::format("Day {}", p + 1));
    for (int i = 0; i < 25; ++i) {
        doc::ChartSeries ser{fmt::format("Series {}", i + 1), {}};
        for (int p = 0; p < 4'000; ++p) ser.values.push_back((p * 37 + i * 11) % 1000 / 8.0);
        s.series.push_back(std::move(ser));
    }
    doc::sanitize_chart_spec(s);
    const std::string part = docx::write_chart_part(s, "rId1");
    const auto book = *docx::build_chart_workbook_package(s);
    docx::PartMap package;
    package.insert("word/charts/chart1.xml", std::make_shared<const std::vector<uint8_t>>(part.begin(), part.end()));
    package.insert("word/embeddings/mirnChart1.xlsx", std::make_shared<const std::vector<uint8_t>>(book));
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"" + std::string(docx::kPackageRelationshipType) + "\" Target=\"../embeddings/mirnChart1.xlsx\"/></Relationships>";
    package.insert("word/charts/_rels/chart1.xml.rels", std::make_shared<const std::vector<uint8_t>>(rels.begin(), rels.end()));
    const std::string types = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
                              "Extension=\"xlsx\" ContentType=\"" + std::string(docx::kSpreadsheetContentType) +
                              "\"/></Types>";
    package.insert("[Content_Types].xml", std::make_shared<const std::vector<uint8_t>>(types.begin(), types.end()));

    // The reader hands recovery the part's tree it has already built, so the
    // parse and the recovery are timed apart; the target is the recovery's.
    const int rounds = 5;
    bool ok = true;
    double t0 = drel::bench::thread_cpu_seconds();
    for (int r = 0; r < rounds; ++r) ok = ok && docx::read_xml_limited(part).has_value();
    const double parse_ms = (drel::bench::thread_cpu_seconds() - t0) * 1000 / rounds;
    const auto root = docx::read_xml_limited(part);
    ok = ok && root.has_value();
    t0 = drel::bench::thread_cpu_seconds();
    for (int r = 0; r < rounds && ok; ++r)
        ok = docx::recover_chart_spec(*root, package, "word/charts/chart1.xml") == s;
    const double recover_ms = (drel::bench::thread_cpu_seconds() - t0) * 1000 / rounds;
    // The same part as another program might store it (an equal tree in other
    // bytes) goes through the tree comparison instead.
    std::string indented = part;
    for (size_t at = 0; (at = indented.find("><", at)) != std::string::npos; at += 3) indented.replace(at, 2, ">\n<");
    docx::PartMap foreign = package;
    foreign.insert("word/charts/chart1.xml", std::make_shared<const std::vector<uint8_t>>(indented.begin(), indented.end()));
    const auto foreign_root = docx::read_xml_limited(indented);
    ok = ok && foreign_root.has_value();
    t0 = drel::bench::thread_cpu_seconds();
    for (int r = 0; r < rounds && ok; ++r)
        ok = docx::recover_chart_spec(*foreign_root, foreign, "word/charts/chart1.xml") == s;
    const double tree_ms = (drel::bench::thread_cpu_seconds() - t0) * 1000 / rounds;
    const auto parts = *docx::open_embedded_workbook(book);
    const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
    t0 = drel::bench::thread_cpu_seconds();
    for (int r = 0; r < rounds; ++r) ok = ok && docx::read_sheet_cells(parts, "xl/worksheets/sheet1.xml").has_value();
    const double sheet_s = (drel::bench::thread_cpu_seconds() - t0) / rounds;
    std::printf("chart recovery: %zu series x %zu points, part %.1f MB parsed in %.1f ms; recovered with its workbook "
                "%s in %.1f ms (target 100), %.1f ms when its bytes differ; sheet %.1f MB read at %.0f MB/s (target 50)\n",
                s.series.size(), s.categories.size(), part.size() / 1e6, parse_ms, ok ? "equal" : "FAILED", recover_ms, tree_ms,
                sheet.size() / 1e6, sheet.size() / 1e6 / sheet_s);
    return ok ? 0 : 1;
}
