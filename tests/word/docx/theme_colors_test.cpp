/*
 * Checks theme colours from attribute to Rgb and back: slot names, lookup with tint and shade,
 * cell and paragraph style shading attributes, and the bindings that let a theme reference be
 * written out again. element() builds a small namespaced XML element for each case, and theme()
 * supplies the twelve colours that the expected values are worked from. A binding remembers the
 * colour that was visible when it was read. The write functions use it only while that colour
 * still holds, and otherwise return false and write nothing.
 */
#include "docx/styles/theme_colors.h"

#include <string>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

using doc::Rgb;
using doc::ThemeColorSlot;

// Declared on every built element so that the w: and a: prefixes, on it and on its children, are
// bound when the text is parsed.
constexpr const char* kNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// `<name attrs/>` or `<name attrs>inner</name>` read into the tree.
XmlElement element(std::string name, std::string attrs, std::string inner = "") {
    const std::string text = inner.empty() ? "<" + name + kNs + " " + attrs + "/>"
                                           : "<" + name + kNs + " " + attrs + ">" + inner + "</" + name + ">";
    // A parse failure is recorded with the offending text, and an empty element is returned so
    // that the remaining cases still run.
    auto e = read_xml_limited(text);
    EXPECT_TRUE(e) << text;
    return e ? *e : XmlElement{};
}

// Takes 0xRRGGBB; each cast keeps the low eight bits, so 0x156082 gives 0x15, 0x60, 0x82.
Rgb hex(uint32_t v) { return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

// The order follows theme_slot_index: dark1, light1, dark2, light2, six accents, hyperlink,
// followed hyperlink. accent1 is therefore index 4, 0x156082, the base of most expected values
// below.
ThemeContext theme() {
    ThemeContext ctx;
    for (uint32_t v : {0x000000u, 0xFFFFFFu, 0x0E2841u, 0xE8E8E8u, 0x156082u, 0xE97132u, 0x196B24u, 0x0F9ED5u,
                       0xA02B93u, 0x4EA72Eu, 0x467886u, 0x96607Du})
        ctx.theme_colors.push_back(hex(v));
    return ctx;
}

// Every slot must survive the trip to its name and back in both vocabularies. text1 and dark1
// share index 0 yet stay separate slots, since a colour mapping moves only the first of them.
TEST(ThemeColors, SlotNames) {
    struct Case {
        ThemeColorSlot slot;
        std::string_view word, drawing;
        uint8_t index;
    };
    const Case cases[] = {
        {ThemeColorSlot::Dark1, "dark1", "dk1", 0},         {ThemeColorSlot::Light1, "light1", "lt1", 1},
        {ThemeColorSlot::Dark2, "dark2", "dk2", 2},         {ThemeColorSlot::Light2, "light2", "lt2", 3},
        {ThemeColorSlot::Text1, "text1", "tx1", 0},         {ThemeColorSlot::Background1, "background1", "bg1", 1},
        {ThemeColorSlot::Text2, "text2", "tx2", 2},         {ThemeColorSlot::Background2, "background2", "bg2", 3},
        {ThemeColorSlot::Accent1, "accent1", "accent1", 4}, {ThemeColorSlot::Accent2, "accent2", "accent2", 5},
        {ThemeColorSlot::Accent3, "accent3", "accent3", 6}, {ThemeColorSlot::Accent4, "accent4", "accent4", 7},
        {ThemeColorSlot::Accent5, "accent5", "accent5", 8}, {ThemeColorSlot::Accent6, "accent6", "accent6", 9},
        {ThemeColorSlot::Hyperlink, "hyperlink", "hlink", 10},
        {ThemeColorSlot::FollowedHyperlink, "followedHyperlink", "folHlink", 11},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(theme_slot_word_name(c.slot), c.word);
        EXPECT_EQ(theme_slot_drawing_name(c.slot), c.drawing);
        EXPECT_EQ(theme_slot_index(c.slot), c.index);
        EXPECT_EQ(parse_theme_slot_word(c.word), c.slot);
        EXPECT_EQ(parse_theme_slot_drawing(c.drawing), c.slot);
    }
    // The two vocabularies do not mix: tx1 is no Word name and text1 no drawing name. Matching is
    // case-sensitive, and phClr belongs to neither.
    for (std::string_view other : {"none", "Accent1", "", "phClr", "tx1"}) EXPECT_EQ(parse_theme_slot_word(other), std::nullopt);
    for (std::string_view other : {"text1", "hyperlink", "phClr", "Accent1"})
        EXPECT_EQ(parse_theme_slot_drawing(other), std::nullopt);
}

TEST(ThemeColors, Resolution) {
    ThemeContext mapped = theme();
    // The array is indexed by slot index and holds the index to use instead. background2 has index
    // 3, entry 3 is 2, so it resolves to 0x0E2841. dark1 names a theme colour directly and skips
    // the mapping.
    mapped.color_mapping = std::array<uint8_t, 12>{1, 0, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11};  // w:t1 is light1
    struct Case {
        std::string attrs;
        std::optional<Rgb> plain, with_mapping;
    };
    // With t = 191/255, accent1's lightness of 0.296 becomes 0.296 * t + (1 - t) = 0.473, which
    // gives 2299D0. A shade multiplies instead: 80 is 128/255, so 0x15, 0x60, 0x82 fall to 0x0B,
    // 0x30, 0x41. Hence tint FF changes nothing and tint 00 gives white. Without a usable
    // w:themeColor there is no result, even when w:val holds a colour.
    const Case cases[] = {
        {"w:themeColor=\"text1\"", hex(0x000000), hex(0xFFFFFF)},
        {"w:themeColor=\"dark1\"", hex(0x000000), hex(0x000000)},
        {"w:themeColor=\"background2\"", hex(0xE8E8E8), hex(0x0E2841)},
        {"w:themeColor=\"accent1\"", hex(0x156082), hex(0x156082)},
        {"w:themeColor=\"none\"", std::nullopt, std::nullopt},
        {"w:themeColor=\"Accent1\"", std::nullopt, std::nullopt},
        {"w:val=\"FF0000\"", std::nullopt, std::nullopt},
        // Tints lighten on HSL lightness (t = 191/255); 0BF is the same
        // fraction; BF0 is beyond a byte and leaves the colour as it is.
        {"w:themeColor=\"accent1\" w:themeTint=\"BF\"", hex(0x2299D0), hex(0x2299D0)},
        {"w:themeColor=\"accent1\" w:themeTint=\"0BF\"", hex(0x2299D0), hex(0x2299D0)},
        {"w:themeColor=\"accent1\" w:themeTint=\"+BF\"", hex(0x2299D0), hex(0x2299D0)},
        {"w:themeColor=\"accent1\" w:themeTint=\"BF0\"", hex(0x156082), hex(0x156082)},
        {"w:themeColor=\"accent1\" w:themeShade=\"80\"", hex(0x0B3041), hex(0x0B3041)},
        // The tinted colour is rounded before the shade is applied.
        {"w:themeColor=\"accent2\" w:themeTint=\"BF\" w:themeShade=\"80\"", hex(0x9B4010), hex(0x9B4010)},
        {"w:themeColor=\"accent1\" w:themeTint=\"FF\"", hex(0x156082), hex(0x156082)},
        {"w:themeColor=\"accent1\" w:themeTint=\"00\"", hex(0xFFFFFF), hex(0xFFFFFF)},
    };
    for (const Case& c : cases) {
        const XmlElement e = element("w:color", c.attrs);
        EXPECT_EQ(resolve_theme_color(theme(), e, "w:themeColor", "w:themeTint", "w:themeShade"), c.plain) << c.attrs;
        EXPECT_EQ(resolve_theme_color(mapped, e, "w:themeColor", "w:themeTint", "w:themeShade"), c.with_mapping)
            << c.attrs;
    }
    // accent1 needs index 4 but the list holds one colour, so the lookup must give nothing instead
    // of reading past the end.
    ThemeContext short_list;
    short_list.theme_colors = {hex(1)};
    EXPECT_EQ(resolve_theme_color(short_list, element("w:color", "w:themeColor=\"accent1\""), "w:themeColor",
                                  "w:themeTint", "w:themeShade"),
              std::nullopt);
}

// The value is read as hexadecimal with outer spaces, one plus sign, either letter case and any
// run of leading zeros allowed, then divided by 255. The limit is on the value, not the digit
// count: BF0 is 3056 and is refused, while a long row of zeros before FF still gives 1.
TEST(ThemeColors, TintFractions) {
    struct Case {
        std::string value;
        std::optional<double> want;
    };
    const Case cases[] = {{"BF", 191 / 255.0}, {"0BF", 191 / 255.0}, {" +bf ", 191 / 255.0}, {"FF", 1.0},
                          {"0", 0.0},          {"BF0", std::nullopt}, {"", std::nullopt},   {"+", std::nullopt},
                          {"-", std::nullopt}, {"-1", std::nullopt}, {"1G", std::nullopt}, {"++1", std::nullopt},
                          {"000000000000000000000FF", 1.0}};
    for (const Case& c : cases)
        EXPECT_EQ(parse_theme_tint(element("w:color", "w:themeTint=\"" + c.value + "\""), "w:themeTint"), c.want)
            << c.value;
    EXPECT_EQ(parse_theme_tint(element("w:color", ""), "w:themeTint"), std::nullopt);
}

// nil beats any fill, and solid paints w:color, black when absent. A percentage mixes w:color over
// the fill, which counts as white when absent: pct50 gives 127.5, rounded to 0x80. pct12 stands
// for 12.5 percent, so 255 * 0.875 = 223.1 gives 0xDF; a plain 12 percent would give 0xE0.
// Percentages out of range and other patterns fall back to the fill. A theme fill wins over
// w:fill.
TEST(ThemeColors, Shading) {
    struct Case {
        std::string attrs;
        std::optional<Rgb> want;
    };
    const Case cases[] = {
        {"w:val=\"nil\" w:fill=\"FF0000\"", std::nullopt},
        {"w:val=\"clear\" w:fill=\"FF0000\"", hex(0xFF0000)},
        {"w:fill=\"00FF00\"", hex(0x00FF00)},
        {"w:val=\"clear\" w:fill=\"auto\"", std::nullopt},
        {"w:val=\"solid\"", hex(0x000000)},
        {"w:val=\"solid\" w:color=\"123456\" w:fill=\"FFFFFF\"", hex(0x123456)},
        {"w:val=\"pct12\" w:fill=\"FFFFFF\" w:color=\"000000\"", hex(0xDFDFDF)},
        {"w:val=\"pct50\" w:color=\"000000\"", hex(0x808080)},
        {"w:val=\"pct150\" w:fill=\"ABCDEF\" w:color=\"000000\"", hex(0xABCDEF)},
        {"w:val=\"pct-5\" w:fill=\"ABCDEF\"", hex(0xABCDEF)},
        {"w:val=\"pct\" w:fill=\"ABCDEF\"", hex(0xABCDEF)},
        {"w:val=\"horzStripe\" w:fill=\"ABCDEF\" w:color=\"000000\"", hex(0xABCDEF)},
        {"w:val=\"clear\" w:themeFill=\"accent1\" w:fill=\"FF0000\"", hex(0x156082)},
        {"w:val=\"clear\" w:themeFill=\"accent1\" w:themeFillShade=\"80\"", hex(0x0B3041)},
    };
    for (const Case& c : cases) EXPECT_EQ(read_theme_color_attrs(theme(), element("w:shd", c.attrs)), c.want) << c.attrs;
}

TEST(ThemeColors, RunBindings) {
    // The literal w:val differs from the theme colour on purpose, to show that it is kept as the
    // fallback while the visible colour is the one passed in.
    const XmlElement red = element("w:color", "w:val=\"FF0000\" w:themeColor=\"accent2\"");
    const std::optional<doc::Color> visible = doc::Color(hex(0xE97132));
    auto binding = read_run_color_binding(red, visible);
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->slot, ThemeColorSlot::Accent2);
    EXPECT_EQ(binding->fallback, doc::Color(hex(0xFF0000)));
    EXPECT_EQ(binding->visible, visible);

    doc::CharProps run;
    run.color = *visible;
    run.color_binding = *binding;
    std::string out;
    EXPECT_TRUE(write_run_color(out, run));
    EXPECT_EQ(out, "<w:color w:themeColor=\"accent2\" w:val=\"FF0000\"/>");
    // Once the run's colour no longer equals the binding's visible colour, the theme reference is
    // stale. The writer must leave the output untouched and return false.
    run.color = hex(0x00FF00);
    out.clear();
    EXPECT_FALSE(write_run_color(out, run));
    EXPECT_EQ(out, "");

    // The attributes come in mixed order and form; they are written in a fixed order, with tint
    // and shade as two upper-case digits, so +a becomes 0A.
    const XmlElement full = element("w:color", "w:themeShade=\"+a\" w:val=\"auto\" w:themeColor=\"text1\" w:themeTint=\"bf\"");
    binding = read_run_color_binding(full, std::nullopt);
    ASSERT_TRUE(binding);
    doc::CharProps unset;
    // The binding was read with no visible colour and this run sets none, so the two still agree
    // and the binding is written.
    unset.color_binding = *binding;
    EXPECT_TRUE(write_run_color(out, unset));
    EXPECT_EQ(out, "<w:color w:themeColor=\"text1\" w:val=\"auto\" w:themeTint=\"BF\" w:themeShade=\"0A\"/>");

    // One unusable part refuses the whole binding. This is stricter than parse_theme_tint, which
    // accepts 0BF, and auto must be in lower case.
    for (const char* refused : {"w:themeColor=\"accent1\" w:themeTint=\"0BF\"", "w:themeColor=\"accent1\" w:val=\"AUTO\"",
                                "w:themeColor=\"none\" w:val=\"FF0000\"", "w:val=\"FF0000\"",
                                "w:themeColor=\"accent1\" w:val=\"red\"", "w:themeColor=\"accent1\" w:themeShade=\"\""})
        EXPECT_EQ(read_run_color_binding(element("w:color", refused), visible), std::nullopt) << refused;
    EXPECT_FALSE(write_run_color(out, doc::CharProps{}));
}

// Repeats one valid transform n times, so that only the count can decide whether a binding is
// kept.
std::string transforms(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "<a:lumMod val=\"50000\"/>";
    return s;
}

// A binding is kept only if everything in the fill can be reproduced. Sixteen transforms pass and
// seventeen do not; an alpha child, an extra attribute, a second scheme colour, a value such as
// 1000001 or a lone minus sign each refuse it. Signed numbers are accepted.
TEST(ThemeColors, SchemeBindings) {
    const Rgb fill = hex(0x123456);
    struct Case {
        std::string solid_fill;
        bool kept;
    };
    const Case cases[] = {
        {"<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>", true},
        {"<a:solidFill><a:schemeClr val=\"accent1\">" + transforms(16) + "</a:schemeClr></a:solidFill>", true},
        {"<a:solidFill><a:schemeClr val=\"accent1\">" + transforms(17) + "</a:schemeClr></a:solidFill>", false},
        {"<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>", false},
        {"<a:solidFill><a:schemeClr val=\"accent1\"><a:alpha val=\"50000\"/></a:schemeClr></a:solidFill>", false},
        {"<a:solidFill><a:schemeClr val=\"accent1\"><a:lumOff val=\"-20000\"/></a:schemeClr></a:solidFill>", true},
        {"<a:solidFill><a:schemeClr val=\"accent1\"><a:lumMod val=\"1000001\"/></a:schemeClr></a:solidFill>", false},
        {"<a:solidFill><a:schemeClr val=\"accent1\"><a:tint val=\"+5\"/></a:schemeClr></a:solidFill>", true},
        {"<a:solidFill><a:schemeClr val=\"accent1\"><a:tint val=\"-\"/></a:schemeClr></a:solidFill>", false},
        {"<a:solidFill><a:schemeClr val=\"accent1\"><a:tint val=\"5\" x=\"1\"/></a:schemeClr></a:solidFill>", false},
        {"<a:solidFill><a:schemeClr val=\"accent1\" extra=\"1\"/></a:solidFill>", false},
        {"<a:solidFill><a:schemeClr val=\"tx1\"/><a:schemeClr val=\"tx1\"/></a:solidFill>", false},
        {"<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>", false},
        {"<a:noFill/>", false},
    };
    for (const Case& c : cases) {
        const auto b = read_scheme_color(element("w:spPr", "", c.solid_fill), fill);
        EXPECT_EQ(b.has_value(), c.kept) << c.solid_fill;
    }
    // Without a visible colour there is nothing to compare with later, so even a plain scheme
    // colour gives no binding.
    EXPECT_EQ(read_scheme_color(element("w:spPr", "", cases[0].solid_fill), std::nullopt), std::nullopt);

    // Picks the lumOff row by position, as cases[0] is used for the plain one. Rows inserted above
    // it shift the index.
    const auto negative = read_scheme_color(element("w:spPr", "", cases[5].solid_fill), fill);
    ASSERT_TRUE(negative);
    std::string out;
    EXPECT_TRUE(write_scheme_color(out, &*negative, fill, 1.0f));
    EXPECT_EQ(out, "<a:schemeClr val=\"accent1\"><a:lumOff val=\"-20000\"/></a:schemeClr>");
    out.clear();
    // Three reasons not to write: a last argument other than 1, a fill that differs by a single
    // step in blue, and no binding at all. Each must leave the output empty.
    EXPECT_FALSE(write_scheme_color(out, &*negative, fill, 0.5f));
    EXPECT_FALSE(write_scheme_color(out, &*negative, hex(0x123457), 1.0f));
    EXPECT_FALSE(write_scheme_color(out, nullptr, fill, 1.0f));
    EXPECT_EQ(out, "");
    const auto plain = read_scheme_color(element("w:spPr", "", cases[0].solid_fill), fill);
    EXPECT_TRUE(write_scheme_color(out, &*plain, fill, 1.0f));
    EXPECT_EQ(out, "<a:schemeClr val=\"accent1\"/>");
}

}  // namespace
}  // namespace tressel::docx
