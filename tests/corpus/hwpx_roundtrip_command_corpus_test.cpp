// drel hwpx-roundtrip over the corpus HWPX folder, and the independent
// checks of what it wrote: every sample passes or shows only model
// differences, every inventory row has a sound package and a clean second
// round, and each rewritten package passes the Python package check and
// keeps the text of its source section by section.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "cli/run_drel.h"
#include "corpus/corpus.h"

namespace drel::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return cells;
        start = tab + 1;
    }
}

bool python_available() { return fs::exists("/usr/bin/python3"); }

int run_script(const std::string& command) { return std::system(command.c_str()); }

TEST(HwpxRoundtripCommandCorpus, EveryPackagePassesAndKeepsItsText) {
    DREL_REQUIRE_CORPUS();
    const fs::path in = corpus_dir() / "hwpx";
    auto out = make_temp_dir("rt-corpus");
    auto r = run_drel({"hwpx-roundtrip", "--batch", in.string(), "-o", out.string(), "--lineseg-report"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;

    std::ifstream f(out / "inventory.tsv");
    std::string line;
    std::getline(f, line);
    size_t rows = 0;
    std::vector<std::string> rewritten;
    while (std::getline(f, line)) {
        ++rows;
        const auto c = split_tabs(line);
        ASSERT_EQ(c.size(), 13u) << line;
        const std::string& sample = c[0];
        EXPECT_TRUE(c[1] == "PASS" || c[1] == "IR_DIFF") << sample << ": " << c[1] << " " << c[9];
        EXPECT_EQ(c[6], "true") << sample << ": " << c[11];
        EXPECT_EQ(c[7], "0") << sample;
        EXPECT_EQ(c[12], "") << sample;
        EXPECT_EQ(c[10].find(" text: "), std::string::npos) << sample << ": " << c[10];
        if (c[1] == "IR_DIFF") std::printf("%s: %s\n", sample.c_str(), c[10].c_str());
        rewritten.push_back(sample);
    }
    EXPECT_EQ(rows, corpus_files("hwpx").size());

    if (!python_available()) GTEST_SKIP() << "python3 missing: independent checks skipped";
    const fs::path scripts = source_dir() / "scripts";
    for (const auto& sample : rewritten) {
        const fs::path written = out / (fs::path(sample).stem().string() + ".rt.hwpx");
        const std::string quoted_written = "'" + written.string() + "'";
        EXPECT_EQ(run_script("/usr/bin/python3 '" + (scripts / "check-hwpx-package.py").string() + "' " +
                             quoted_written),
                  0)
            << sample;
        EXPECT_EQ(run_script("/usr/bin/python3 '" + (scripts / "check-hwpx-text.py").string() + "' '" +
                             (in / sample).string() + "' " + quoted_written),
                  0)
            << sample;
    }
    fs::remove_all(out);
}

}  // namespace
}  // namespace drel::testing
