// Word borders and shading as HWP border fills: line types, width codes,
// colours, refusals, and a new border fill for every call, up to the id
// limit.

#include <gtest/gtest.h>

#include "support/conversion_fixture.h"
#include "worker/word_to_hwp/borders.h"

namespace mirn::word_to_hwp {
namespace {

using testing::Conversion;
using testing::gap;
using S = doc::BorderStyle;

// Runs convert_borders_to_hwp on hand-made Word borders and shading and compares the border fill
// records it adds to the document info. The call returns a one-based id, so the tests read a
// record back at index id - 1. A refused call must leave border_fills as it was, and in the cases
// here just the mapper-gap refusals add a report item. border() builds the Word side of a
// comparison and Line holds the HWP side.
doc::Border border(S style, float width, std::optional<doc::Rgb> color = std::nullopt) {
    doc::Border b;
    b.style = style;
    b.width = width;
    b.color = color;
    return b;
}

// Three fields of a model::BorderLine in an aggregate with ==, so one EXPECT_EQ can check a side
// against a literal: {1, 3, 0xFF} is line type 1, width code 3 and full red.
struct Line {
    uint8_t type, width;
    uint32_t color;
    bool operator==(const Line&) const = default;
};
Line line(const model::BorderLine& l) { return {l.line_type, l.width, l.color}; }

TEST(Borders, SidesWidthsAndColours) {
    Conversion c;
    doc::Borders top;
    top.top = border(S::Single, 0.5f, doc::Rgb{0xFF, 0, 0});
    const auto id = convert_borders_to_hwp(c.ctx(), top, std::nullopt, "s0/b0");
    ASSERT_TRUE(id) << id.error();
    const model::BorderFill& fill = c.info().border_fills.at(*id - 1);
    EXPECT_EQ(line(fill.borders[2]), (Line{1, 3, 0xFF}));  // top: 0.1764 mm is nearest 0.2 mm
    // Sides without a Word border still have an entry in the record, which must stay all zero and
    // take nothing from the top border.
    for (const size_t side : {0u, 1u, 3u}) EXPECT_EQ(line(fill.borders[side]), (Line{0, 0, 0})) << side;

    // Points become millimetres as width * 25.4 / 72, and the nearest HWP width gives the code:
    // 1.5 pt is 0.529 mm, closer to 0.5 mm than to 0.6 mm, so code 7. These rows set no colour and
    // expect 0.
    const struct {
        S style;
        float width;
        Line want;
    } cases[] = {
        {S::Single, 1.5f, {1, 7, 0}},   // 0.529 mm: 0.5 mm
        {S::Single, 0.75f, {1, 4, 0}},  // 0.2646 mm: 0.25 mm
        {S::None, 1.5f, {0, 7, 0}},     // keeps its width code with line type 0
        {S::Dashed, 0.5f, {2, 3, 0}},  {S::Dotted, 0.5f, {3, 3, 0}},     {S::DotDash, 0.5f, {4, 3, 0}},
        {S::DotDotDash, 0.5f, {5, 3, 0}}, {S::Double, 0.5f, {8, 3, 0}}, {S::Wave, 0.5f, {12, 3, 0}},
        {S::DoubleWave, 0.5f, {13, 3, 0}},
    };
    // All rows share one Conversion, so records pile up behind the one from above; each result has
    // to be looked up by its returned id, not by the row's position.
    for (const auto& k : cases) {
        doc::Borders left;
        left.left = border(k.style, k.width);
        const auto got = convert_borders_to_hwp(c.ctx(), left, std::nullopt, "p");
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(line(c.info().border_fills.at(*got - 1).borders[0]), k.want) << static_cast<int>(k.style);
    }
}

// Red sits in the low byte, then green, then blue. Green alone could not show this, because its
// byte is in the middle in either order; blue giving 0xFF0000 settles it.
TEST(Borders, ShadingIsASolidFillInHwpColourOrder) {
    Conversion c;
    const auto green = convert_borders_to_hwp(c.ctx(), std::nullopt, doc::Rgb{0, 0xFF, 0}, "p");
    const auto blue = convert_borders_to_hwp(c.ctx(), std::nullopt, doc::Rgb{0, 0, 0xFF}, "p");
    ASSERT_TRUE(green && blue);
    const auto& g = c.info().border_fills.at(*green - 1).fill;
    ASSERT_TRUE(g.solid);
    EXPECT_EQ(g.fill_type, model::FillType::Solid);
    EXPECT_EQ(g.solid->background_color, 0xFF00u);
    EXPECT_EQ(g.solid->pattern_color, 0u);
    EXPECT_EQ(g.solid->pattern_type, -1);
    EXPECT_EQ(g.alpha, 0);  // opaque: the fill's alpha is its transparency
    EXPECT_EQ(c.info().border_fills.at(*blue - 1).fill.solid->background_color, 0xFF0000u);
}

TEST(Borders, EveryCallAppendsItsOwnRecord) {
    Conversion c;
    const auto first = convert_borders_to_hwp(c.ctx(), std::nullopt, std::nullopt, "p");
    const auto second = convert_borders_to_hwp(c.ctx(), std::nullopt, std::nullopt, "p");
    doc::Borders between;
    // The Borders value is present here but none of its four outer sides is set, so the record
    // must look just like the one for no borders at all.
    between.between = border(S::Single, 1.0f);
    between.inside_v = border(S::Single, 1.0f);
    const auto inner_only = convert_borders_to_hwp(c.ctx(), between, std::nullopt, "p");
    ASSERT_TRUE(first && second && inner_only);
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(*second, 2);  // equal to the first, and still a record of its own
    EXPECT_EQ(*inner_only, 3);
    ASSERT_EQ(c.info().border_fills.size(), 3u);
    for (const auto& fill : c.info().border_fills) {  // between and inside borders draw nothing here
        for (const auto& side : fill.borders) EXPECT_EQ(line(side), (Line{0, 0, 0}));
        EXPECT_EQ(fill.fill.fill_type, model::FillType::None);
    }
    const auto shaded = convert_borders_to_hwp(c.ctx(), std::nullopt, doc::Rgb{1, 2, 3}, "p");
    EXPECT_EQ(*shaded, 4);
}

TEST(Borders, TheLastIdIs65535) {
    Conversion c;
    // Takes the place of 65534 conversions: the next record is number 65535, the largest id that
    // fits in 16 bits. The call after it must fail without appending a record or a report item.
    c.info().border_fills.resize(65534);
    const auto last = convert_borders_to_hwp(c.ctx(), std::nullopt, std::nullopt, "p");
    ASSERT_TRUE(last) << last.error();
    EXPECT_EQ(*last, 65535);
    const auto past = convert_borders_to_hwp(c.ctx(), std::nullopt, std::nullopt, "p");
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error(), "RESOURCE_LIMIT");
    EXPECT_TRUE(c.report.items.empty());
    EXPECT_EQ(c.info().border_fills.size(), 65535u);
}

// A gap() failure comes with one report item of kind "border", an invalid width with none. The
// last row breaks two rules at once, a thick left side and a diagonal, and expects the diagonal's
// code, which fixes the order of the checks.
TEST(Borders, Refusals) {
    const struct {
        const char* name;
        doc::Borders borders;
        std::string failure;
        bool item;
    } cases[] = {
        {"thick", {.left = border(S::Thick, 1.0f)}, gap("BORDER_STYLE_MAPPING"), true},
        {"inset", {.top = border(S::Inset, 1.0f)}, gap("BORDER_STYLE_MAPPING"), true},
        {"negative width", {.top = border(S::Single, -1.0f)}, "INVALID_BORDER_WIDTH", false},
        {"NaN width", {.top = border(S::Single, std::nanf(""))}, "INVALID_BORDER_WIDTH", false},
        {"diagonal before sides", {.left = border(S::Thick, 1.0f), .diagonal_up = border(S::Single, 1.0f)},
         gap("DIAGONAL_BORDER_MAPPING"), true},
    };
    for (const auto& k : cases) {
        // A new Conversion for each row, so the item count and the empty border_fills belong to
        // that row alone.
        Conversion c;
        const auto got = convert_borders_to_hwp(c.ctx(), k.borders, std::nullopt, "s0/b2");
        ASSERT_FALSE(got) << k.name;
        EXPECT_EQ(got.error(), k.failure) << k.name;
        EXPECT_EQ(c.report.items.size(), k.item ? 1u : 0u) << k.name;
        if (k.item) EXPECT_EQ(c.last_item().kind, "border");
        EXPECT_TRUE(c.info().border_fills.empty()) << k.name;
    }
    // Negative zero compares equal to zero and must be accepted as a zero width; a check on the
    // sign bit instead of on width < 0 would refuse it.
    doc::Border negative_zero = border(S::Single, -0.0f);
    Conversion c;
    EXPECT_TRUE(convert_borders_to_hwp(c.ctx(), doc::Borders{.top = negative_zero}, std::nullopt, "p"));
}

}  // namespace
}  // namespace mirn::word_to_hwp
