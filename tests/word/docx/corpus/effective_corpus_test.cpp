// Effective properties of the corpus: size, bold and italic of the body
// runs against an independent python-docx walk of the same style chains,
// and every paragraph and run of every file resolved within the ranges of
// the flat records (the same work runs under the sanitizers).
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "docx/styles/effective.h"
#include "support/corpus_paragraphs.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// Resolves run and paragraph properties through the style chain and checks them in two ways. The
// first test runs a Python script that prints one tab-separated line per run, loads these into a
// map keyed by file stem, paragraph index and run index, and looks up each run of the same files
// as read here. The second needs no outside tool: it resolves the paragraphs and runs of each
// readable corpus file and checks the results against fixed ranges.
struct Expected {
    std::string size;  // "-" when nothing sets it
    bool bold = false, italic = false;
};

class EffectiveCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(testing::docx_corpus_dir())) GTEST_SKIP() << "no DOCX corpus at " << testing::docx_corpus_dir();
    }
};

std::string run_command(const std::string& cmd) {
    std::string out;
    // Returns the standard output of the command. If the pipe cannot be opened the result is
    // empty, which the caller notices because no files are listed.
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    // Appends exactly the number of bytes read and stops at a read of zero, so output longer than
    // the buffer arrives in several pieces.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    // A failing command marks the test as failed, but the output read so far is still returned.
    EXPECT_EQ(::pclose(p), 0) << cmd;
    return out;
}

TEST_F(EffectiveCorpus, BodyRunsAgreeWithPythonDocx) {
    const fs::path script = fs::path(DREL_SOURCE_DIR) / "tests" / "word" / "docx" / "corpus" / "effective_runs.py";
    // The paths are wrapped in single quotes for the shell, so spaces in them do not split the
    // arguments.
    const std::string listing =
        run_command("/usr/bin/python3 '" + script.string() + "' '" + testing::docx_corpus_dir().string() + "'");
    std::vector<std::string> files;
    std::map<std::tuple<std::string, size_t, size_t>, Expected> want;
    size_t from = 0;
    // Takes only lines that end in a newline, so text after the last one is ignored.
    for (size_t eol; (eol = listing.find('\n', from)) != std::string::npos; from = eol + 1) {
        const std::string line = listing.substr(from, eol - from);
        std::vector<std::string> f;
        // Splits at tabs and keeps empty fields: a line with two tabs in a row still yields a
        // field between them, so the count of six below stays meaningful.
        for (size_t a = 0, b; ; a = b + 1) {
            b = line.find('\t', a);
            f.push_back(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
            if (b == std::string::npos) break;
        }
        // A marker line names a file the script walked. Files are listed apart from their runs, so
        // one without any runs is still opened below.
        if (f[0] == "#file") {
            files.push_back(f[1]);
            continue;
        }
        ASSERT_EQ(f.size(), 6u) << line;
        // Columns are stem, paragraph, run, size, bold and italic. A repeated key would overwrite
        // the earlier entry and make the final count differ.
        want[{f[0], std::stoul(f[1]), std::stoul(f[2])}] = {f[3], f[4] == "1", f[5] == "1"};
    }
    ASSERT_FALSE(files.empty());

    size_t runs = 0, same = 0, missing = 0;
    std::vector<std::string> differences;
    for (const std::string& stem : files) {
        const auto doc = testing::read_corpus_document(testing::docx_corpus_dir() / (stem + ".docx"));
        ASSERT_TRUE(doc) << stem;
        for (const testing::CorpusParagraph& p : doc->paragraphs) {
            // Only paragraphs with a body index and runs with a direct index have a counterpart in
            // the script's numbering; the others are passed over.
            if (!p.body_index) continue;
            for (const testing::CorpusRun& run : p.runs) {
                if (!run.direct_index) continue;
                const size_t ri = *run.direct_index;
                const auto it = want.find({stem, *p.body_index, ri});
                // Runs the script did not list are counted and printed but do not fail the test.
                if (it == want.end()) {
                    ++missing;
                    continue;
                }
                ++runs;
                const EffectiveRunProps e = effective_run_props(doc->sheet, p.props.style, nullptr, run.props);
                // A dash means that python-docx found no size anywhere in the chain, so the run is
                // expected to resolve to 11.
                const float size = it->second.size == "-" ? 11.0f : std::stof(it->second.size);
                // Sizes are compared with a small tolerance because one side went through text;
                // bold and italic must match exactly.
                if (std::fabs(e.size - size) < 0.01f && e.bold == it->second.bold && e.italic == it->second.italic) {
                    ++same;
                    continue;
                }
                differences.push_back(fmt::format("{} paragraph {} run {}: size {} bold {} italic {}; python {} {} {}",
                                                  stem, *p.body_index, ri, e.size, e.bold, e.italic,
                                                  it->second.size, it->second.bold, it->second.italic));
            }
        }
    }
    std::printf("%zu body runs of %zu files compared, %zu agree, %zu runs python-docx did not list\n", runs,
                files.size(), same, missing);
    for (const std::string& d : differences) std::printf("  %s\n", d.c_str());
    // Guards the other direction: a listed run that was not found here leaves runs below the size
    // of the map, even if no difference was recorded.
    EXPECT_EQ(runs, want.size());
    EXPECT_TRUE(differences.empty());
}

TEST_F(EffectiveCorpus, EveryParagraphAndRunResolves) {
    size_t paragraphs = 0, runs = 0;
    for (const fs::path& file : testing::docx_corpus_files()) {
        const auto doc = testing::read_corpus_document(file);
        // Files that cannot be read as documents are passed over; the minimum number of runs at
        // the end keeps this from hiding a general failure.
        if (!doc) continue;
        for (const testing::CorpusParagraph& p : doc->paragraphs) {
            const EffectiveParaProps e = effective_paragraph_props(doc->sheet, p.props, nullptr);
            ++paragraphs;
            EXPECT_TRUE(std::fabs(e.indent_left) <= 1584 && e.space_before >= 0 && e.space_after <= 1584 &&
                        e.drop_cap <= 10)
                << doc->stem;
            // A clear entry in WordprocessingML only removes an inherited tab stop, so it must be
            // used up during resolution and not appear in the result.
            for (const doc::TabStop& t : e.tabs) EXPECT_NE(t.align, doc::TabAlign::Clear) << doc->stem;
            for (const testing::CorpusRun& r : p.runs) {
                const EffectiveRunProps er = effective_run_props(doc->sheet, p.props.style, nullptr, r.props);
                ++runs;
                EXPECT_TRUE(er.size >= 1 && er.size <= 1638 && er.size_cs >= 1 && er.size_cs <= 1638 &&
                            er.scale >= 1 && er.scale <= 600 && !er.font.empty())
                    << doc->stem;
            }
        }
    }
    std::printf("%zu paragraphs and %zu runs resolved\n", paragraphs, runs);
    EXPECT_GT(runs, 7000u);
}

}  // namespace
}  // namespace tressel::docx
