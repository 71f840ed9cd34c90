/*
 * Checks how DrawingML and VML colour markup turns into RGB values with a transparency or alpha,
 * and how one writer turns them back into markup. The tests pair inputs with expected results in
 * tables, where an empty optional stands for input that yields nothing. DrawingML readers get
 * parsed elements and resolve scheme names through the shared kPalette, whose order must match the
 * indices of scheme_color_index. The VML parsers take plain text, except scan_vml_shape, which
 * takes a tree built by vml(). Opacity has two forms: read_drawingml_color gives transparency in
 * percent, read_solid_fill_alpha gives alpha in thousandths of a percent.
 */
#include "docx/read/color_services.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using doc::Rgb;
using testing::fragment;

// Each cast keeps the low eight bits, so 0x4472C4 splits into 0x44, 0x72 and 0xC4, and anything
// above the low 24 bits is dropped.
Rgb hex(uint32_t v) { return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

// Expected values below rest on these entries: accent1 is 0x4472C4 at index 4 and accent2 is
// 0xED7D31 at index 5. Changing one means working out the dependent rows again.
const std::vector<Rgb> kPalette = [] {
    std::vector<Rgb> out;
    for (uint32_t v : {0x000000u, 0xFFFFFFu, 0x44546Au, 0xE7E6E6u, 0x4472C4u, 0xED7D31u, 0xA5A5A5u, 0xFFC000u,
                       0x5B9BD5u, 0x70AD47u, 0x0563C1u, 0x954F72u})
        out.push_back(hex(v));
    return out;
}();

// tx and bg names are aliases of the dk and lt slots. Matching is case-sensitive, so "Accent1" and
// "folhlink" fail. phClr has no slot because its colour comes from the caller and not from the
// palette.
TEST(ColorServices, SchemeColorIndex) {
    const std::pair<std::string_view, std::optional<uint8_t>> cases[] = {
        {"dk1", 0},     {"tx1", 0},     {"lt1", 1},        {"bg1", 1},     {"dk2", 2},      {"tx2", 2},
        {"lt2", 3},     {"bg2", 3},     {"accent1", 4},    {"accent6", 9}, {"hlink", 10},   {"folHlink", 11},
        {"phClr", {}},  {"Accent1", {}}, {"folhlink", {}}, {"", {}},       {"accent7", {}}, {"dark1", {}},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(scheme_color_index(name), want) << name;
}

TEST(ColorServices, LuminanceKeepsHueAndGrey) {
    // Works on HSL lightness: 0x4472C4 has about 0.518, times 0.75 is 0.388, and hue and
    // saturation stay the same.
    EXPECT_EQ(luminance_modulate(hex(0x4472C4), 0.75), hex(0x2F5597));
    // Each step rounds to whole channels.
    EXPECT_EQ(luminance_offset(luminance_modulate(hex(0x4472C4), 0.6), 0.4), hex(0x8FABDB));
    // A grey has no saturation, so its channels stay equal: 128 x 0.5 = 64, which is 0x40.
    EXPECT_EQ(luminance_modulate(hex(0x808080), 0.5), hex(0x404040));
    // Lightness is held between 0 and 1, so offsets that overshoot end at pure white or black.
    EXPECT_EQ(luminance_offset(hex(0x808080), 2.0), hex(0xFFFFFF));
    EXPECT_EQ(luminance_offset(hex(0x808080), -2.0), hex(0x000000));
    // A NaN factor gives black; it must not reach the conversion to whole channels, where its
    // result would be undefined.
    EXPECT_EQ(luminance_modulate(hex(0x123456), std::numeric_limits<double>::quiet_NaN()), hex(0x000000));
}

TEST(ColorServices, DrawingColorCases) {
    // Transparency is 100 minus the opacity in percent. It is not compared in rows without a
    // colour, so the 0 there means nothing.
    struct Case {
        std::string_view xml;
        std::optional<uint32_t> rgb;
        float transparency;
    };
    // Amounts may be thousandths of a percent or carry a percent sign: 85000 and "85%" are equal,
    // and white at 85% is 216.75, so 0xD9. Alpha 50000 followed by alphaMod 50000 leaves 25%
    // opacity, hence transparency 75. Hue counts 60000 to a degree, so 7200000 is 120 degrees and
    // turns red into green. scrgbClr channels are linear light: 21404 becomes 0x7F, where a plain
    // scale to 255 would give about 55.
    const Case cases[] = {
        {R"(<a:srgbClr val="FF0000"/>)", 0xFF0000, 0},
        {R"(<a:srgbClr val="F00"/>)", {}, 0},
        // The first colour child of a container counts.
        {R"(<a:solidFill><a:ext/><a:srgbClr val="00FF00"/><a:srgbClr val="0000FF"/></a:solidFill>)", 0x00FF00, 0},
        {R"(<a:solidFill/>)", {}, 0},
        // lumMod and lumOff in document order: "lighter 40 %" and "darker 25 %".
        {R"(<a:schemeClr val="accent1"><a:lumMod val="60000"/><a:lumOff val="40000"/></a:schemeClr>)", 0x8FABDB, 0},
        {R"(<a:schemeClr val="accent1"><a:lumMod val="75000"/></a:schemeClr>)", 0x2F5597, 0},
        {R"(<a:schemeClr val="tx1"><a:lumOff val="50000"/></a:schemeClr>)", 0x808080, 0},
        {R"(<a:schemeClr val="bg1"><a:lumMod val="85%"/></a:schemeClr>)", 0xD9D9D9, 0},
        {R"(<a:schemeClr val="accent9"/>)", {}, 0},
        {R"(<a:schemeClr val="phClr"/>)", {}, 0},
        // sysClr: lastClr first, then the system colour's own value.
        {R"(<a:sysClr val="windowText" lastClr="123456"/>)", 0x123456, 0},
        {R"(<a:sysClr val="window"/>)", 0xFFFFFF, 0},
        {R"(<a:sysClr val="windowText" lastClr="zz"/>)", 0x000000, 0},
        {R"(<a:sysClr val="activeBorder"/>)", {}, 0},
        // Alpha chains: set, multiply, add; clamped once at the end.
        {R"(<a:srgbClr val="000000"><a:alpha val="50000"/></a:srgbClr>)", 0x000000, 50},
        {R"(<a:srgbClr val="000000"><a:alpha val="50000"/><a:alphaMod val="50000"/></a:srgbClr>)", 0, 75},
        {R"(<a:srgbClr val="000000"><a:alpha val="80000"/><a:alphaOff val="-30000"/></a:srgbClr>)", 0, 50},
        // 100 + 50 - 30 is 120 before the one clamp: opaque.
        {R"(<a:srgbClr val="000000"><a:alphaOff val="50000"/><a:alphaOff val="-30000"/></a:srgbClr>)", 0, 0},
        {R"(<a:srgbClr val="000000"><a:alpha val="150000"/><a:alphaOff val="-80000"/></a:srgbClr>)", 0, 30},
        {R"(<a:srgbClr val="000000"><a:alpha val="-5"/></a:srgbClr>)", 0, 100},
        {R"(<a:srgbClr val="000000"><a:alpha val="x"/></a:srgbClr>)", 0, 0},
        {R"(<a:srgbClr val="000000"><a:alpha val="25%"/></a:srgbClr>)", 0, 75},
        {R"(<a:prstClr val="dkBlue"/>)", 0x00008B, 0},
        {R"(<a:prstClr val="ltGray"/>)", 0xD3D3D3, 0},
        {R"(<a:prstClr val="medPurple"/>)", 0x9370DB, 0},
        {R"(<a:prstClr val="green"/>)", 0x008000, 0},
        {R"(<a:prstClr val="noSuchColour"/>)", {}, 0},
        {R"(<a:hslClr hue="0" sat="100000" lum="50000"/>)", 0xFF0000, 0},
        {R"(<a:hslClr hue="7200000" sat="100%" lum="50%"/>)", 0x00FF00, 0},
        {R"(<a:scrgbClr r="100000" g="0" b="21404"/>)", 0xFF007F, 0},
        {R"(<a:srgbClr val="FF0000"><a:inv/></a:srgbClr>)", 0x00FFFF, 0},
        {R"(<a:srgbClr val="FF0000"><a:comp/></a:srgbClr>)", 0x00FFFF, 0},
        {R"(<a:srgbClr val="FF0000"><a:hueOff val="7200000"/></a:srgbClr>)", 0x00FF00, 0},
        {R"(<a:srgbClr val="4472C4"><a:gray/></a:srgbClr>)", 0x6D6D6D, 0},
    };
    for (const Case& c : cases) {
        const auto got = read_drawingml_color(fragment(c.xml), kPalette);
        // ASSERT leaves the test at the first row where one side has a colour and the other has
        // none; going on would dereference an empty optional.
        ASSERT_EQ(got.has_value(), c.rgb.has_value()) << c.xml;
        // Both sides are empty here, which is what the row wanted.
        if (!got) continue;
        EXPECT_EQ(got->rgb, hex(*c.rgb)) << c.xml;
        // Compares with a small tolerance, as the percentage is the result of float arithmetic.
        EXPECT_FLOAT_EQ(got->transparency, c.transparency) << c.xml;
    }
}

TEST(ColorServices, PlaceholderAndShortPalette) {
    // The colour that phClr stands for, itself 20% transparent. Without this third argument the
    // same element gives no colour, as a row of the previous test shows.
    const DrawingColor ph{hex(0x336699), 20};
    const auto plain = read_drawingml_color(fragment(R"(<a:schemeClr val="phClr"/>)"), kPalette, ph);
    ASSERT_TRUE(plain);
    // With no child transforms the placeholder comes back whole, transparency included.
    EXPECT_EQ(*plain, ph);
    // The placeholder's own transparency is the start of the alpha chain.
    const auto shaded = read_drawingml_color(
        fragment(R"(<a:schemeClr val="phClr"><a:lumMod val="50000"/><a:alphaMod val="50000"/></a:schemeClr>)"),
        kPalette, ph);
    ASSERT_TRUE(shaded);
    // Halving the lightness of this colour halves its channels: 0x66 becomes 0x33.
    EXPECT_EQ(shaded->rgb, hex(0x19334D));
    // 20% transparent is 80% opaque; times 0.5 that is 40%, so transparency 60.
    EXPECT_FLOAT_EQ(shaded->transparency, 60);
    // Never past the list: a palette of two has no accent1.
    const std::vector<Rgb> two = {hex(0x000000), hex(0xFFFFFF)};
    EXPECT_FALSE(read_drawingml_color(fragment(R"(<a:schemeClr val="accent1"/>)"), two));
    EXPECT_TRUE(read_drawingml_color(fragment(R"(<a:schemeClr val="bg1"/>)"), two));
    // With an empty palette even index 0 is out of range, and the result is no colour.
    EXPECT_FALSE(read_drawingml_color(fragment(R"(<a:schemeClr val="dk1"/>)"), {}));
}

// Runs each fill through two readers: read_fill_color gets the fill element itself,
// read_first_fill gets a shape properties element and has to find the fill among its children.
TEST(ColorServices, FillColors) {
    struct Case {
        std::string_view xml;
        std::optional<uint32_t> fill;   // read_fill_color of the element
        std::optional<uint32_t> first;  // read_first_fill of a c:spPr around it
    };
    // A gradient is reduced to its first stop and a pattern to its foreground; a pattern with just
    // a background gives nothing. The a:ln row guards against taking the outline's colour for the
    // shape's fill.
    const Case cases[] = {
        {R"(<a:solidFill><a:srgbClr val="112233"/></a:solidFill>)", 0x112233, 0x112233},
        {R"(<a:noFill/>)", {}, {}},
        {R"(<a:blipFill/>)", {}, {}},
        {R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:schemeClr val="accent2"/></a:gs>)"
         R"(<a:gs pos="100000"><a:srgbClr val="000000"/></a:gs></a:gsLst></a:gradFill>)",
         0xED7D31, 0xED7D31},
        {R"(<a:gradFill/>)", {}, {}},
        {R"(<a:pattFill prst="pct5"><a:fgClr><a:srgbClr val="445566"/></a:fgClr>)"
         R"(<a:bgClr><a:srgbClr val="FFFFFF"/></a:bgClr></a:pattFill>)",
         0x445566, 0x445566},
        {R"(<a:pattFill><a:bgClr><a:srgbClr val="FFFFFF"/></a:bgClr></a:pattFill>)", {}, {}},
        {R"(<a:ln><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:ln>)", {}, {}},
    };
    for (const Case& c : cases) {
        const XmlElement fill = fragment(c.xml);
        const auto got = read_fill_color(fill, kPalette);
        EXPECT_EQ(got, c.fill ? std::optional(hex(*c.fill)) : std::nullopt) << c.xml;
        const XmlElement sp = fragment("<a:spPr>" + std::string(c.xml) + "</a:spPr>");
        EXPECT_EQ(read_first_fill(sp, kPalette), c.first ? std::optional(hex(*c.first)) : std::nullopt) << c.xml;
    }
    // The first fill child decides, even when it gives no colour.
    const XmlElement two = fragment(R"(<a:spPr><a:gradFill/><a:solidFill><a:srgbClr val="112233"/></a:solidFill></a:spPr>)");
    // The empty gradient stops the search, so the solid fill after it is not used.
    EXPECT_FALSE(read_first_fill(two, kPalette));
}

// Unlike the chain in read_drawingml_color, this one clamps at each step: an offset of -200000
// stops at 0, and adding 30000 then gives 30000, not 0. A chain without a starting alpha begins at
// full opacity, so two halvings give 25000. Without a readable alpha step the result is empty,
// which differs from an explicit 100000.
TEST(ColorServices, SolidFillAlpha) {
    const std::pair<std::string_view, std::optional<uint32_t>> cases[] = {
        {R"(<a:srgbClr val="000000"/>)", {}},
        {R"(<a:srgbClr val="000000"><a:alpha val="40000"/></a:srgbClr>)", 40000},
        {R"(<a:srgbClr val="000000"><a:alpha val="40%"/></a:srgbClr>)", 40000},
        // Clamped after each step: 1.5 becomes 1 before the offset.
        {R"(<a:srgbClr val="000000"><a:alpha val="150000"/><a:alphaOff val="-30000"/></a:srgbClr>)", 70000},
        {R"(<a:srgbClr val="000000"><a:alphaMod val="50000"/><a:alphaMod val="50%"/></a:srgbClr>)", 25000},
        {R"(<a:srgbClr val="000000"><a:alphaOff val="-200000"/><a:alphaOff val="30000"/></a:srgbClr>)", 30000},
        {R"(<a:srgbClr val="000000"><a:alpha val="zz"/></a:srgbClr>)", {}},
        {R"(<a:schemeClr val="phClr"><a:lumMod val="1"/><a:alpha val="1"/></a:schemeClr>)", 1},
    };
    // No palette or placeholder is passed, yet the phClr row has a result: the alpha is found
    // without resolving the colour, and lumMod has no part in it.
    for (const auto& [color, want] : cases) {
        const XmlElement sp = fragment("<a:spPr><a:solidFill>" + std::string(color) + "</a:solidFill></a:spPr>");
        EXPECT_EQ(read_solid_fill_alpha(&sp), want) << color;
    }
    // A null element is accepted and means that there is no alpha.
    EXPECT_FALSE(read_solid_fill_alpha(nullptr));
    const XmlElement grad = fragment(R"(<a:spPr><a:gradFill><a:gsLst><a:gs><a:srgbClr val="000000"><a:alpha val="1"/>)"
                                     R"(</a:srgbClr></a:gs></a:gsLst></a:gradFill></a:spPr>)");
    // An alpha inside a gradient stop does not count; only a solid fill is looked at.
    EXPECT_FALSE(read_solid_fill_alpha(&grad));
}

// The suffix f means 65536ths, so 32768f is 0.5. The whole text has to be used up, which rules out
// "12px", and a lone suffix has no number. Blanks are trimmed at the ends but not allowed before
// the percent sign. NaN and values too large to hold give nothing, so callers get finite numbers.
TEST(ColorServices, VmlFraction) {
    const std::pair<std::string_view, std::optional<float>> cases[] = {
        {"0.5", 0.5f},   {" 50% ", 0.5f},  {"32768f", 0.5f}, {"-1", -1.0f}, {"1e2", 100.0f},
        {"", {}},        {"%", {}},        {"f", {}},        {"abc", {}},   {"1e999", {}},
        {"nan", {}},     {"12px", {}},     {"5 %", {}},
    };
    // Exact comparison works because 0.5, -1 and 100 have exact float values.
    for (const auto& [text, want] : cases) EXPECT_EQ(parse_vml_fraction(text), want) << text;
}

// Names and the rgb prefix ignore case. Three hex digits are doubled, so #abc is AABBCC; four are
// refused. Channels are clamped: 300 becomes 255, -4 becomes 0, and 50% is 127.5, rounded to 0x80.
// The fourth value of rgba is dropped, and a suffix such as [3] after a name is ignored.
TEST(ColorServices, VmlColor) {
    const std::pair<std::string_view, std::optional<uint32_t>> cases[] = {
        {"#abc", 0xAABBCC},
        {"#A1B2C3", 0xA1B2C3},
        {"#abcd", {}},
        {"#ggg", {}},
        {"rgb(1,2,3)", 0x010203},
        {"rgb(1, 2, 3)", 0x010203},
        {"RGB(300,-4,50%)", 0xFF0080},
        {"rgba(10,20,30,0.5)", 0x0A141E},
        {"rgb(1,2)", {}},
        {"rgb(1,2,3", {}},
        {"red [3]", 0xFF0000},
        {" Navy", 0x000080},
        {"dark slate gray", {}},  // only the first word counts
        {"DarkSlateGray", 0x2F4F4F},
        {"gray", 0x808080},
        {"green", 0x008000},
        {"maroon", 0x800000},
        {"purple", 0x800080},
        {"fill darken(118)", {}},
        {"", {}},
        {"notacolour", {}},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(parse_vml_color(text), want ? std::optional(hex(*want)) : std::nullopt) << text;
}

// Wraps the markup in a w:pict that declares the prefixes w, v, o and r, without which the inner
// elements would not parse as namespaced XML. The return value is the w:pict itself, so the shapes
// are its children.
XmlElement vml(std::string_view inner) {
    std::string text =
        "<w:pict xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
        " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    text.append(inner).append("</w:pict>");
    auto e = read_xml_limited(text);
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(e) << text;
    // After a failed parse an empty element goes back, so the calling test carries on with its
    // failure already recorded.
    return e ? *std::move(e) : XmlElement{};
}

// A relationship id comes back only for one v:shape with an image that carries an r:id. A
// v:shapetype beside it does no harm, but a second v:shape or an OLE object makes the result
// empty, and a v:rect does not count as a shape.
TEST(ColorServices, ScanVmlShape) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {R"(<v:shapetype id="t75"/><v:shape type="#t75"><v:imagedata r:id="rId7" o:title=""/></v:shape>)", "rId7"},
        {R"(<v:shape><v:imagedata r:id="rId2"/></v:shape>)", "rId2"},
        {R"(<v:shape><v:imagedata/></v:shape>)", {}},
        {R"(<v:shape><v:textbox/></v:shape>)", {}},
        {R"(<v:rect><v:imagedata r:id="rId2"/></v:rect>)", {}},
        {R"(<v:shape><v:imagedata r:id="rId2"/></v:shape><o:OLEObject r:id="rId3"/>)", {}},
        {R"(<v:shape><v:imagedata r:id="a"/></v:shape><v:shape><v:imagedata r:id="b"/></v:shape>)", {}},
        {"", {}},
    };
    for (const auto& [inner, want] : cases) EXPECT_EQ(scan_vml_shape(vml(inner)), want) << inner;
}

// Alpha is (100 - transparency) x 1000, so 25.5 gives 74500. Input outside 0 to 100 is clamped,
// and both NaN and infinity are written as fully transparent, so the markup always holds a plain
// number.
TEST(ColorServices, SrgbWithAlpha) {
    const std::pair<float, std::string_view> cases[] = {
        {0, "100000"}, {25.5f, "74500"}, {-10, "100000"}, {150, "0"},
        {std::numeric_limits<float>::quiet_NaN(), "0"}, {std::numeric_limits<float>::infinity(), "0"},
    };
    for (const auto& [t, alpha] : cases) {
        // A new empty string for each row, so the comparison sees the text of this call alone.
        std::string out;
        write_srgb_color_with_alpha(out, hex(0x0A0BFC), t);
        // Channels are two upper-case digits with a leading zero: 0x0A must appear as 0A, or the
        // value would be shorter than six digits.
        EXPECT_EQ(out, "<a:srgbClr val=\"0A0BFC\"><a:alpha val=\"" + std::string(alpha) + "\"/></a:srgbClr>") << t;
    }
}

}  // namespace
}  // namespace tressel::docx
