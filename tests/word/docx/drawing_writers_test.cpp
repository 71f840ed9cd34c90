#include "docx/write/drawing_writers.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

std::string effects(const doc::ShapeEffects& e) {
    std::string out;
    write_effect_list(out, e);
    return out;
}

TEST(EffectList, ShadowAlignmentGlowSoftEdgeAndNothingLeft) {
    EXPECT_EQ(effects({}), "");
    // A glow of size 0 and a soft edge of 0 are left out: nothing is written.
    doc::ShapeEffects none;
    none.glow = doc::Glow{{1, 2, 3}, 0, 50};
    none.soft_edge = 0.0f;
    EXPECT_EQ(effects(none), "");
    struct Case {
        float angle;
        const char* align;
    };
    for (const Case c : {Case{45, "tl"}, Case{135, "tr"}, Case{225, "br"}, Case{315, "bl"}, Case{90, "t"}, Case{0, "l"},
                         Case{180, "r"}, Case{270, "b"}}) {
        doc::ShapeEffects e;
        e.shadow = doc::Shadow{{0, 0, 0}, 60, 4, 3, c.angle, false};
        EXPECT_NE(effects(e).find(std::string("algn=\"") + c.align + "\""), std::string::npos) << c.angle;
    }
    doc::ShapeEffects all;
    all.glow = doc::Glow{{0x11, 0x22, 0x33}, 10, 20};
    all.shadow = doc::Shadow{{0, 0, 0}, std::numeric_limits<float>::quiet_NaN(), 500, 1, 45, true};
    all.soft_edge = 2.5f;
    EXPECT_EQ(effects(all),
              "<a:effectLst><a:glow rad=\"127000\"><a:srgbClr val=\"112233\"><a:alpha val=\"80000\"/></a:srgbClr></a:glow>"
              "<a:outerShdw blurRad=\"1270000\" dist=\"12700\" dir=\"2700000\" algn=\"tl\" rotWithShape=\"1\">"
              "<a:srgbClr val=\"000000\"><a:alpha val=\"40000\"/></a:srgbClr></a:outerShdw>"
              "<a:softEdge rad=\"31750\"/></a:effectLst>");
}

}  // namespace
}  // namespace tressel::docx
