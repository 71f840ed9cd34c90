// The real packages of the corpus pass the package guard in both modes
// (run_corpus.py takes every document through the program).
#include <gtest/gtest.h>

#include <string>

#include "corpus/corpus.h"
#include "worker/main/package_guard.h"
#include "worker/worker_support.h"

namespace mirn::testing {
namespace {

TEST(WorkerCorpus, RealPackagesPassTheGuard) {
    DREL_REQUIRE_CORPUS();
    drel::testing::expect_corpus_clean({"docx", "hwpx"}, [](const std::filesystem::path& p) -> std::string {
        const auto bytes = drel::testing::read_file(p);
        for (auto mode : {worker::GuardMode::Input, worker::GuardMode::Output})
            if (auto r = worker::guard_package(bytes, mode); !r)
                return (mode == worker::GuardMode::Input ? "input: " : "output: ") + r.error();
        return {};
    });
}

}  // namespace
}  // namespace mirn::testing
