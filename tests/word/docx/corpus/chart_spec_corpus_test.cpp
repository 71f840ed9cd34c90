// The chart parts of the corpus read back into chart descriptions: none
// regenerates exactly (other programs wrote them), the three transitional
// ones pass the external-data test against their own workbooks, the Strict
// ones are refused (their relationship types are not the transitional
// package type), and a copy whose workbook holds text where the cache holds
// a number, or whose relationship is external, gives none.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/package.h"
#include "docx/read/chart/external_data.h"
#include "docx/read/chart/spec_reader.h"
#include "docx/read/chart/workbook_cells.h"
#include "platform/zip_writer.h"
#include "support/docx_corpus.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// Gathers the chart parts of the corpus once per test and runs the chart readers on them.
// corpus_charts opens each package, parses its chart parts and hands every test a Chart that
// carries the whole package along, because the readers follow the chart's relationship to the
// embedded workbook. The first test checks what comes back from the packages as they stand. The
// second rebuilds one part at a time in a copy of the part map and expects a refusal, so its two
// cases do not affect each other.
std::vector<uint8_t> file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The {} is the end-of-stream iterator. A file that cannot be opened gives an empty vector
    // here, not an error.
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Chart {
    std::string file, part;
    PartMap parts;
    XmlElement root;
};

// Packages that do not open and parts that do not parse are passed over without a message; the
// count of six in the first test is what notices a lost chart.
std::vector<Chart> corpus_charts() {
    std::vector<Chart> out;
    for (const fs::path& f : testing::docx_corpus_files()) {
        const auto bytes = file_bytes(f);
        auto parts = open_package(bytes);
        if (!parts) continue;
        for (const auto& [name, data] : *parts) {
            // "word/charts/chart1.xml" passes. "word/charts/chartEx1.xml" has the same prefix and
            // needs its own exclusion, while "word/charts/_rels/chart1.xml.rels" already fails the
            // first condition.
            if (!name.starts_with("word/charts/chart") || !name.ends_with(".xml") || name.starts_with("word/charts/chartEx"))
                continue;
            auto root = read_xml_limited(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
            if (!root) continue;
            // The part map is copied, not moved, since the loop is still walking it and a package
            // may hold several charts.
            out.push_back({f.stem().string(), name, *parts, std::move(*root)});
        }
    }
    return out;
}

TEST(ChartSpecCorpus, ExternalDataOfTheCorpusCharts) {
    const auto charts = corpus_charts();
    ASSERT_EQ(charts.size(), 6u);
    size_t accepted = 0;
    for (const Chart& c : charts) {
        SCOPED_TRACE(c.file + " " + c.part);
        // Because exact recovery fails for every chart, the spec that read_chart_part_spec returns
        // below can only have come by the external-data path.
        EXPECT_FALSE(recover_chart_spec(c.root, c.parts, c.part));
        auto spec = read_chart_external_data(c.root, c.parts, c.part);
        const bool strict = c.file == "oxmlsdk__chart-2d-column-strict";
        if (strict) {
            EXPECT_FALSE(spec);
            continue;
        }
        ASSERT_TRUE(spec);
        ++accepted;
        EXPECT_EQ(spec->kind, c.file == "docx4j__chart" ? doc::ChartKind::ColumnStacked : doc::ChartKind::Column);
        EXPECT_EQ(spec->categories, (std::vector<std::string>{"Category 1", "Category 2", "Category 3", "Category 4"}));
        ASSERT_EQ(spec->series.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(spec->series[i].name, "Series " + std::to_string(i + 1));
        // The elements are optional numbers, so this also demands that none of the four points is
        // missing.
        EXPECT_EQ(spec->series[0].values, (std::vector<std::optional<double>>{4.3, 2.5, 3.5, 4.5}));
        auto both = read_chart_part_spec(c.root, c.parts, c.part);
        ASSERT_TRUE(both);
        EXPECT_EQ(both->path, ChartSpecPath::ExternalData);
    }
    // Six charts with three accepted leaves three that took the strict branch, all from the one
    // file named above.
    EXPECT_EQ(accepted, 3u);
}

// The transitional charts again, with their workbook changed or their
// relationship made external.
TEST(ChartSpecCorpus, ChangedWorkbooksAndExternalTargets) {
    for (const Chart& c : corpus_charts()) {
        if (c.file == "oxmlsdk__chart-2d-column-strict") continue;
        SCOPED_TRACE(c.file);
        const auto rels = read_relationships(c.parts, c.part);
        // With exactly one relationship, rels[0] must be the one that leads to the workbook.
        ASSERT_EQ(rels.size(), 1u);
        const PartBytes book = find_part(c.parts, rels[0].target);
        ASSERT_TRUE(book);
        auto kept = open_embedded_workbook(*book);
        ASSERT_TRUE(kept);
        // The first series' first value, 4.3, as the text "4.3" in its sheet.
        bool changed = false;
        drel::platform::ZipWriter w(1);
        // Taken by value, so the edits below change a copy and every entry, edited or not, is then
        // added to the new archive.
        for (auto [name, text] : *kept) {
            if (name.starts_with("xl/worksheets/sheet")) {
                const std::string from = "<v>4.3</v>";
                const size_t at = text.find(from);
                // Searches backwards from the value to the start of its own cell element; a value
                // that was not found passes npos on.
                const size_t cell = at == std::string::npos ? at : text.rfind("<c ", at);
                if (cell != std::string::npos) {
                    text.replace(at, from.size(), "<v>4.3</v>");
                    // "<c " is three characters long, so the new attribute becomes the first one:
                    // <c r="B2"> turns into <c t="str" r="B2">.
                    text.insert(cell + 3, "t=\"str\" ");
                    changed = true;
                }
            }
            w.add(name, text);
        }
        // Without this check, a workbook that was never edited would make the refusal below say
        // nothing about text cells.
        ASSERT_TRUE(changed);
        PartMap altered = c.parts;
        // Stored under the old part name, because the chart's relationship still points there.
        altered.insert(rels[0].target, std::make_shared<const std::vector<uint8_t>>(*w.finish()));
        EXPECT_FALSE(read_chart_external_data(c.root, altered, c.part));

        PartMap external = c.parts;
        const std::string rels_part = relationships_part_name(c.part);
        // Id and type are kept from the real relationship, so the chart's reference still resolves
        // and only the target and its mode differ. The workbook itself stays in the package.
        const std::string text = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                 "<Relationship Id=\"" + rels[0].id + "\" Type=\"" + rels[0].rel_type +
                                 "\" Target=\"file:///tmp/book.xlsx\" TargetMode=\"External\"/></Relationships>";
        external.insert(rels_part, std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end()));
        EXPECT_FALSE(read_chart_external_data(c.root, external, c.part));
    }
}

}  // namespace
}  // namespace tressel::docx
