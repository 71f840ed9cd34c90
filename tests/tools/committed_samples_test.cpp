// The README runs drel on samples/sample.hwp and samples/sample.hwpx, which are
// committed so that the command works before anything is built. They must be
// exactly what our own sample builders make today.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/test_paths.h"
#include "tools/sample_document.h"

namespace drel::cli {
namespace {

std::vector<uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CommittedSamples, EqualWhatTheBuildersMake) {
    const auto dir = drel::testing::source_dir() / "samples";
    const std::string refresh = "refresh them with: build/tools/make_samples samples";
    EXPECT_EQ(read_file(dir / "sample.hwp"), build_sample_hwp5()) << "samples/sample.hwp is stale; " << refresh;
    EXPECT_EQ(read_file(dir / "sample.hwpx"), build_sample_hwpx()) << "samples/sample.hwpx is stale; " << refresh;
}

}  // namespace
}  // namespace drel::cli
