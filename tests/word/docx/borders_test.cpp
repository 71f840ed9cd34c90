/*
 * Feeds small XML fragments to the readers for borders, border sets, shading and cell margins, and
 * compares the results with values written by hand. parse builds the element and border builds the
 * expected line. Three of the four tests loop over a case table and print the case's own XML text
 * on failure. Expected sizes are in points, while the XML gives widths in eighths and margins in
 * twentieths of a point.
 */
#include "docx/read/props/borders.h"

#include <string>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

using doc::Border;
using doc::BorderStyle;
using doc::Rgb;

constexpr const char* kNs = " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// The w prefix is declared on the element itself, so a fragment parses without a surrounding
// document. A failed parse is reported but does not stop the test; the caller then goes on with an
// empty element.
XmlElement parse(const std::string& name, const std::string& attrs, const std::string& inner = "") {
    const std::string text = "<" + name + kNs + " " + attrs + (inner.empty() ? "/>" : ">" + inner + "</" + name + ">");
    auto e = read_xml_limited(text);
    EXPECT_TRUE(e) << text;
    return e ? *e : XmlElement{};
}

Border border(BorderStyle style, float width, bool implicit, std::optional<Rgb> color, float space) {
    Border b;
    b.style = style;
    b.width = width;
    b.width_implicit = implicit;
    b.color = color;
    b.space = space;
    return b;
}

TEST(Borders, OneBorder) {
    struct Case {
        std::string attrs;
        Border want;
    };
    // Widths are held to 0..12 points: w:sz 96 and 200 both give 12, and -8 gives 0. Without w:sz
    // the width is 0.5 and implicit; an unreadable "x" also gives 0.5 but is not implicit, because
    // the attribute is present.
    const Case cases[] = {
        {"w:val=\"double\"", border(BorderStyle::Double, 0.5f, true, std::nullopt, 0)},
        {"", border(BorderStyle::Single, 0.5f, true, std::nullopt, 0)},
        {"w:val=\"nil\" w:sz=\"4\"", border(BorderStyle::None, 0.5f, false, std::nullopt, 0)},
        {"w:val=\"single\" w:sz=\"96\"", border(BorderStyle::Single, 12, false, std::nullopt, 0)},
        {"w:val=\"single\" w:sz=\"200\"", border(BorderStyle::Single, 12, false, std::nullopt, 0)},
        {"w:val=\"single\" w:sz=\"-8\"", border(BorderStyle::Single, 0, false, std::nullopt, 0)},
        {"w:val=\"single\" w:sz=\"x\"", border(BorderStyle::Single, 0.5f, false, std::nullopt, 0)},
        {"w:val=\"single\" w:space=\"40\"", border(BorderStyle::Single, 0.5f, true, std::nullopt, 31)},
        {"w:val=\"single\" w:space=\"4\" w:color=\"auto\"", border(BorderStyle::Single, 0.5f, true, std::nullopt, 4)},
        {"w:val=\"apples\" w:color=\"FF8000\" w:themeColor=\"accent1\"",
         border(BorderStyle::Single, 0.5f, true, Rgb{0xFF, 0x80, 0}, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(read_border(parse("w:top", c.attrs)), c.want) << c.attrs;
}

TEST(Borders, BorderSets) {
    const std::string sides =
        "<w:top w:val=\"single\"/><w:start w:val=\"double\"/><w:end w:val=\"dotted\"/><w:insideH w:val=\"wave\"/>"
        "<w:insideV w:val=\"thick\"/><w:between w:val=\"triple\"/><w:tl2br w:val=\"dashed\"/>"
        "<w:tr2bl w:val=\"inset\"/><w:bar w:val=\"outset\"/>";
    // start and end are read as left and right, and insideH shares the between slot. The two
    // diagonals are read for cell borders only.
    for (const char* set : {"w:pBdr", "w:tblBorders", "w:tcBorders"}) {
        const doc::Borders b = read_borders(parse(set, "", sides));
        ASSERT_TRUE(b.top && b.left && b.right && b.between && b.inside_v) << set;
        EXPECT_EQ(b.left->style, BorderStyle::Double);
        EXPECT_EQ(b.right->style, BorderStyle::Dotted);
        EXPECT_EQ(b.between->style, BorderStyle::Triple);  // the later of insideH and between
        EXPECT_EQ(b.inside_v->style, BorderStyle::Thick);
        EXPECT_FALSE(b.bottom);
        const bool cell = std::string_view(set) == "w:tcBorders";
        EXPECT_EQ(b.diagonal_down.has_value(), cell) << set;
        EXPECT_EQ(b.diagonal_up.has_value(), cell) << set;
    }
    EXPECT_EQ(read_borders(parse("w:pBdr", "")), doc::Borders{});
}

TEST(Borders, Shading) {
    ThemeContext ctx;
    // The order matters: accent1 resolves to the fifth entry, 0x156082, which the cases below
    // expect.
    for (uint32_t v : {0x000000u, 0xFFFFFFu, 0x0E2841u, 0xE8E8E8u, 0x156082u})
        ctx.theme_colors.push_back(Rgb{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    const std::string long_value(65, 'A');
    struct Case {
        std::string attrs;
        std::optional<doc::ShadingBinding> want;
    };
    // A binding keeps the source attributes, sorted by name, beside the colour they resolve to;
    // plain "clear" with a literal fill needs none. A theme fill wins over a literal one, pct50 of
    // black over white gives 0x80, and a value of 65 characters is dropped from the kept
    // attributes.
    const Case cases[] = {
        {"w:val=\"clear\" w:fill=\"FF0000\"", std::nullopt},
        {"w:fill=\"FF0000\"", std::nullopt},
        {"w:val=\"nil\" w:themeFill=\"accent1\"", std::nullopt},
        {"w:val=\"clear\" w:color=\"auto\" w:fill=\"FF0000\" w:themeFill=\"accent1\"",
         doc::ShadingBinding{{{"w:color", "auto"}, {"w:fill", "FF0000"}, {"w:themeFill", "accent1"}, {"w:val", "clear"}},
                             Rgb{0x15, 0x60, 0x82}}},
        {"w:val=\"pct50\" w:color=\"000000\"",
         doc::ShadingBinding{{{"w:color", "000000"}, {"w:val", "pct50"}}, Rgb{0x80, 0x80, 0x80}}},
        {"w:val=\"clear\" w:fill=\"auto\"", doc::ShadingBinding{{{"w:fill", "auto"}, {"w:val", "clear"}}, std::nullopt}},
        {"w:val=\"clear\" w:fill=\"" + long_value + "\" w:themeFill=\"accent1\"",
         doc::ShadingBinding{{{"w:themeFill", "accent1"}, {"w:val", "clear"}}, Rgb{0x15, 0x60, 0x82}}},
    };
    for (const Case& c : cases) EXPECT_EQ(read_shading(ctx, parse("w:shd", c.attrs)), c.want) << c.attrs;
}

TEST(Borders, CellMargins) {
    struct Case {
        std::string inner;
        doc::Quad want;
    };
    // The Quad order is top, left, bottom, right. The first of two equal tags wins, and left or
    // right beats start or end even when it is negative and becomes 0. 99999 is capped at 1584
    // points, and w:type is not looked at, so 50 "pct" reads as 2.5.
    const Case cases[] = {
        {"<w:top w:w=\"100\"/><w:top w:w=\"400\"/>", {5, 0, 0, 0}},
        {"<w:start w:w=\"40\"/><w:left w:w=\"60\"/>", {0, 3, 0, 0}},
        {"<w:end w:w=\"40\"/><w:bottom w:w=\"99999\" w:type=\"dxa\"/>", {0, 0, 1584, 2}},
        {"<w:right w:w=\"-20\"/><w:end w:w=\"40\"/>", {0, 0, 0, 0}},
        {"<w:left w:w=\"50\" w:type=\"pct\"/><w:top/>", {0, 2.5f, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(read_cell_margins(parse("w:tcMar", "", c.inner)), c.want) << c.inner;
}

}  // namespace
}  // namespace tressel::docx
