// The library's one warning sink: standard error by default, silenced for a
// whole process, captured per thread.
#include "base/warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drel::base {
namespace {

// The silence setting is process-wide, so the test must end with it off, or later tests in the
// same process would print no warnings.
TEST(Warnings, PrintedSilencedOrCaptured) {
    testing::internal::CaptureStderr();
    warn("경고: one");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "경고: one\n");

    silence_warnings(true);
    testing::internal::CaptureStderr();
    warn("not shown");
    std::vector<std::string> captured;
    {
        ScopedWarningCapture outer;
        warn("a");
        {
            // The inner capture takes over until its scope ends, so b does not reach outer, while
            // c does again.
            ScopedWarningCapture inner;
            warn("b");
            EXPECT_EQ(inner.lines(), std::vector<std::string>{"b"});
        }
        warn("c");
        // Copied while outer is alive, because the check comes after its scope has ended.
        captured = outer.lines();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "silenced, and captures print nothing";
    EXPECT_EQ(captured, (std::vector<std::string>{"a", "c"})) << "a capture receives lines while silenced";

    silence_warnings(false);
    testing::internal::CaptureStderr();
    warn("back");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "back\n");
}

}  // namespace
}  // namespace drel::base
