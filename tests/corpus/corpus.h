#pragma once
// Walks the shared corpus of real documents (../shared/corpus next to the
// project, or DREL_CORPUS_DIR) and runs a check on each file, collecting the
// failures by file name so one bad file does not hide the others.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace drel::testing {

// Folder of the corpus, or empty when it is not there.
std::filesystem::path corpus_dir();

// Files of one corpus kind ("hwp5", "hwpx", "hwp3", "docx"), sorted by name.
std::vector<std::filesystem::path> corpus_files(const std::string& kind);

// Reads a whole file.
std::vector<uint8_t> read_file(const std::filesystem::path& p);

// A check returns an empty string on success or a failure text.
using CorpusCheck = std::function<std::string(const std::filesystem::path&)>;

struct CorpusReport {
    size_t files = 0;
    std::vector<std::pair<std::string, std::string>> failures;  // file name, text
};

CorpusReport run_corpus_check(const std::vector<std::string>& kinds, const CorpusCheck& check);

// Skips the current test when the corpus is absent.
#define DREL_REQUIRE_CORPUS()                                                       \
    do {                                                                            \
        if (::drel::testing::corpus_dir().empty())                                  \
            GTEST_SKIP() << "corpus folder ../shared/corpus not found; skipping";   \
    } while (0)

// Runs the check and fails the test naming every failing file.
void expect_corpus_clean(const std::vector<std::string>& kinds, const CorpusCheck& check);

}  // namespace drel::testing
