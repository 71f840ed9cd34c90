// The page comparison of the save checks: the same drawing with the last
// bits of a sum added up in another order is the same page.
#include "cli/roundtrip_check.h"

#include <gtest/gtest.h>

namespace drel::cli {
namespace {

TEST(RoundtripCheck, SvgsAlikeApartFromRoundingNoise) {
    struct Case {
        const char* a;
        const char* b;
        bool alike;
    };
    const Case cases[] = {
        {R"(<text x="113.38" y="351.6">가</text>)", R"(<text x="113.38" y="351.59999999999997">가</text>)", true},
        {R"(<rect height="246.11999999999992"/>)", R"(<rect height="246.11999999999986"/>)", true},
        {R"(<rect x="-0.5"/>)", R"(<rect x="-0.49999999999999"/>)", true},
        // A line a hundredth of a pixel lower is another drawing.
        {R"(<text y="351.6">가</text>)", R"(<text y="351.61">가</text>)", false},
        {R"(<text y="351.6">가</text>)", R"(<text y="351.6">나</text>)", false},
        // Numbers in names are compared as they are.
        {R"(<clipPath id="cell-clip-39">)", R"(<clipPath id="cell-clip-42">)", false},
        {R"(<g id="x2">)", R"(<g id="x3">)", false},
        // The text drawn is compared as it is.
        {R"(<text>12</text>)", R"(<text>12.0000000001</text>)", false},
        {R"(<rect/>)", R"(<rect/><rect/>)", false},
        {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(svgs_alike(c.a, c.b), c.alike) << c.a << " | " << c.b;
}

}  // namespace
}  // namespace drel::cli
