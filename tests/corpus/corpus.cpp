/*
 * Finds the corpus folder, lists its files by kind and runs a check over them. The checks go
 * through run_corpus_check, which gathers failure texts without stopping, and expect_corpus_clean
 * turns those into test failures. An absent folder gives an empty path and then an empty list.
 */
#include "corpus/corpus.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace drel::testing {

std::filesystem::path corpus_dir() {
    // An empty variable counts as unset. One that names no folder gives an empty path, with no
    // fallback to the default place.
    if (const char* env = std::getenv("DREL_CORPUS_DIR"); env && *env) {
        std::filesystem::path p(env);
        return std::filesystem::is_directory(p) ? p : std::filesystem::path{};
    }
    std::filesystem::path p = std::filesystem::path(DREL_SOURCE_DIR) / ".." / "shared" / "corpus";
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) return std::filesystem::weakly_canonical(p, ec);
    return {};
}

std::vector<std::filesystem::path> corpus_files(const std::string& kind) {
    std::vector<std::filesystem::path> out;
    auto root = corpus_dir();
    if (root.empty()) return out;
    std::error_code ec;
    // With the error code, a missing kind folder yields no entries instead of throwing.
    for (auto& e : std::filesystem::directory_iterator(root / kind, ec))
        if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint8_t> read_file(const std::filesystem::path& p) {
    // A file that cannot be opened gives an empty vector.
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

CorpusReport run_corpus_check(const std::vector<std::string>& kinds, const CorpusCheck& check) {
    CorpusReport report;
    for (const auto& kind : kinds) {
        for (const auto& file : corpus_files(kind)) {
            ++report.files;
            std::string msg = check(file);
            if (!msg.empty()) report.failures.emplace_back(kind + "/" + file.filename().string(), msg);
        }
    }
    return report;
}

void expect_corpus_clean(const std::vector<std::string>& kinds, const CorpusCheck& check) {
    auto report = run_corpus_check(kinds, check);
    // A run over no files would otherwise pass without checking anything.
    EXPECT_GT(report.files, 0u) << "no corpus files found";
    for (const auto& [name, msg] : report.failures) ADD_FAILURE() << name << ": " << msg;
}

}  // namespace drel::testing
