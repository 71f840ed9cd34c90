// The real documents of the corpus: every DOCX and HWPX package passes the
// package guard in both modes, and every document, with a request naming
// its digest, goes through the program's validation and input guard (its
// stream checked by check_stream.py) to the conversion stage.
#include <gtest/gtest.h>

#include <string>

#include "corpus/corpus.h"
#include "worker/main/package_guard.h"
#include "worker/main/worker_main.h"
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

TEST(WorkerCorpus, RealDocumentsReachTheConversionStage) {
    DREL_REQUIRE_CORPUS();
    size_t files = 0;
    drel::testing::expect_corpus_clean({"docx", "hwpx", "hwp5", "hwp3"}, [&](const std::filesystem::path& p) {
        ++files;
        const auto bytes = drel::testing::read_file(p);
        RequestFields fields = p.extension() == ".docx" ? RequestFields::word() : RequestFields{};
        fields.title = p.filename().string();
        const RequestRun r = run_request(fields.text(bytes), bytes, "error:CONVERSION_UNAVAILABLE");
        if (r.run.status != 1 || r.run.err != std::string(worker::kFailureLine)) return std::string("exit or stderr");
        if (drel::testing::split_lines(r.run.out).size() != 2) return std::string("not read, then the stage's code");
        return r.checked;
    });
    EXPECT_GE(files, 100u);
}

}  // namespace
}  // namespace mirn::testing
