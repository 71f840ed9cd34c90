/*
 * Runs substitute_legacy_font_name over rows of name, type and slot, then is_legacy_hft_family
 * over names it must accept or refuse. Many rows that expect a replacement sit beside a near miss,
 * so a lookup that ignored type, slot or letter case would fail here. Names are compared exactly.
 */
#include "renderer/legacy_font_names.h"

#include <gtest/gtest.h>

namespace drel::text {
namespace {

constexpr uint8_t kTtf = 1;
// One row passes 0, neither of these values, to show that 새굴림 is replaced whatever the type.
constexpr uint8_t kHft = 2;

TEST(LegacyFontNames, Table) {
    struct Case {
        const char* name;
        uint8_t type;
        uint8_t slot;
        const char* want;  // nullptr: no result
    };
    // A rule can depend on type and slot together: "Swis721 BT" gives HY중고딕 for type 2 in slot 1,
    // but nothing for type 2 in slot 0 or type 1 in slot 1.
    const Case cases[] = {
        {"#신명조", kHft, 0, "HY신명조"},
        {"#신명조", kTtf, 0, nullptr},
        {"신명조", kHft, 0, nullptr},
        {"Swis721 BT", kHft, 1, "HY중고딕"},
        {"Swis721 BT", kHft, 0, nullptr},
        {"Swis721 BT", kTtf, 1, nullptr},
        {"새굴림", kTtf, 3, "함초롬돋움"},
        {"새굴림", kHft, 1, "함초롬돋움"},
        {"새굴림", 0, 0, "함초롬돋움"},
        {"Times New Roman", kTtf, 1, "함초롬바탕"},
        {"Times New Roman", kHft, 1, "함초롬바탕"},
        {"Times New Roman", kTtf, 0, nullptr},
        {"가는안상수체", kTtf, 0, "돋움"},
        {"가는안상수체", kHft, 1, "돋움"},
        {"가는안상수체영문", kHft, 1, "HY중고딕"},
        {"가는안상수체영문", kHft, 0, nullptr},
        {"가는안상수체영문", kTtf, 1, nullptr},
        {"Gulim", kTtf, 0, "굴림"},
        {"gulim", kTtf, 0, nullptr},
        {"굴림", kHft, 0, nullptr},
        {"HY헤드라인M", kHft, 0, nullptr},
        {"HYHeadLine Medium", kTtf, 2, "HY헤드라인M"},
        {"SPOQAHANSANS", kTtf, 0, "SpoqaHanSans"},
        {"SpoqaHanSans", kTtf, 0, nullptr},
        {"spoqahansans", kTtf, 0, nullptr},
        {"", kHft, 1, nullptr},
        {"HCI Poppy", kHft, 4, "Palatino Linotype"},
        {"양재 튼튼B", kHft, 0, "양재튼튼체B"},
        {"신명 태그래픽", kHft, 6, "HY그래픽"},
        {"Courier10 BT", kHft, 1, "Calibri"},
        {"HY그래픽M", kTtf, 0, "HY그래픽"},
        {"Malgun Gothic", kTtf, 0, "맑은 고딕"},
        {"백묵 바탕", kTtf, 0, "바탕"},
        {" 새굴림", kTtf, 0, nullptr},
    };
    for (const auto& c : cases) {
        const auto got = substitute_legacy_font_name(c.name, c.type, c.slot);
        if (c.want) {
            // Stops the test on an empty result, since the next line dereferences it.
            ASSERT_TRUE(got) << c.name;
            EXPECT_EQ(*got, c.want) << c.name;
        } else {
            // The streamed *got is evaluated only when the check fails, and then got holds a
            // value.
            EXPECT_FALSE(got) << c.name << " -> " << *got;
        }
    }
}

TEST(LegacyFontNames, HftFamilies) {
    // Names substituted as HFT faces, in any slot or the Latin one only, are
    // HFT families; names substituted whatever their type are not.
    for (std::string_view name : {"#신명조", "HCI Poppy", "Swis721 BT", "HCI Tulip"})
        EXPECT_TRUE(is_legacy_hft_family(name)) << name;
    // "Times New Roman" is replaced in slot 1 for both types, so it doesn't count; the last two
    // miss by a trailing space and by case.
    for (std::string_view name : {"", "새굴림", "Tahoma", "Times New Roman", "HCI Poppy ", "hci poppy"})
        EXPECT_FALSE(is_legacy_hft_family(name)) << name;
}

}  // namespace
}  // namespace drel::text
