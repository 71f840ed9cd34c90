// Layout overflow over the corpus: every page is laid out and the files whose
// column items end below their column (the "LAYOUT_OVERFLOW" report) are
// counted and listed. A file may overflow only when the document itself does
// (listed below with its evidence) or while a known cause of ours is open.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include <fmt/format.h>

#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/page_tree.h"

namespace drel::testing {
namespace {

// Files whose own stored layout overflows its body.
const std::map<std::string, std::string> kRealOverflow = {
    {"hwplib__realworld-072277-nested-table.hwp",
     "a treat-as-char table 67264 HWPUNIT tall (stored line bottom 68114) in a body 65760 tall; the file's "
     "own page-1 picture shows it whole there, its last bordered row closing 15 px below the foot"},
};

// Files that still overflow through a cause of ours that is not fixed yet.
const std::map<std::string, std::string> kOpenCauses = {
};

TEST(LayoutCorpus, FilesWithOverflowingColumnItems) {
    DREL_REQUIRE_CORPUS();
    std::map<std::string, size_t> overflowing;
    std::string unexpected;
    for (const char* kind : {"hwp5", "hwpx", "hwp3"}) {
        for (const auto& path : corpus_files(kind)) {
            const auto bytes = read_file(path);
            auto core = core::load_document(bytes);
            if (!core) continue;  // files the readers refuse are the readers' business
            uint64_t pages = 0;
            for (const auto& r : core->pagination) pages += r.pages.size();
            size_t lines = 0;
            ::testing::internal::CaptureStderr();
            for (uint32_t i = 0; i < pages; ++i) {
                core->layout_engine.overflows.clear();
                if (core::build_page_tree(*core, i, false)) lines += core->layout_engine.overflows.size();
            }
            (void)::testing::internal::GetCapturedStderr();
            if (lines == 0) continue;
            const std::string name = path.filename().string();
            overflowing[name] = lines;
            if (!kRealOverflow.count(name) && !kOpenCauses.count(name))
                unexpected += fmt::format("{}: {} overflow line(s)\n", name, lines);
        }
    }
    std::printf("files with LAYOUT_OVERFLOW lines: %zu\n", overflowing.size());
    for (const auto& [name, n] : overflowing) {
        const auto real = kRealOverflow.find(name);
        const auto open = kOpenCauses.find(name);
        std::printf("  %s: %zu (%s)\n", name.c_str(), n,
                    real != kRealOverflow.end() ? ("real: " + real->second).c_str()
                    : open != kOpenCauses.end() ? ("open: " + open->second).c_str()
                                                : "UNEXPECTED");
    }
    for (const auto& [name, why] : kOpenCauses)
        if (!overflowing.count(name)) std::printf("  %s no longer overflows: take it off the open list\n", name.c_str());
    EXPECT_TRUE(unexpected.empty()) << unexpected;
}

}  // namespace
}  // namespace drel::testing
