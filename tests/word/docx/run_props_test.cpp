#include "docx/read/props/run_props.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using doc::CharProps;
using testing::fragment;

ThemeContext theme() {
    ThemeContext c;
    for (uint8_t i = 0; i < 12; ++i) c.theme_colors.push_back(doc::Rgb{uint8_t(i * 16), 0x40, 0x80});
    c.major_fonts = {"Aptos Display", "Major CS", {{"Arab", "Major Arabic"}, {"Hebr", ""}}};
    c.minor_fonts = {"Aptos", "", {{"Arab", "Minor Arabic"}}};
    c.major_east_asian = "Major EA";
    c.style_ids = {{"Emphasis", "Emphasis_2"}};
    return c;
}

CharProps read(const std::string& inner, const ThemeContext& ctx = theme()) {
    return read_run_properties(ctx, fragment("<w:rPr>" + inner + "</w:rPr>"));
}

TEST(RunProps, EmptyGivesDefaults) {
    EXPECT_EQ(read(""), CharProps{});
    EXPECT_EQ(read("<w:ins/><w:del/><w:rPrChange/><w:unknown/>"), CharProps{});
}

TEST(RunProps, OnOffAndStyle) {
    const auto p = read(R"(<w:b/><w:i w:val="0"/><w:imprint/><w:vanish w:val="off"/><w:rStyle w:val="Emphasis"/>)");
    EXPECT_EQ(p.bold, true);
    EXPECT_EQ(p.italic, false);
    EXPECT_EQ(p.engrave, true);
    EXPECT_EQ(p.hidden, false);
    EXPECT_EQ(p.style, "Emphasis_2");
    EXPECT_FALSE(read(R"(<w:rStyle w:val="Strong"/><w:rStyle/>)").style);
}

TEST(RunProps, SizesAndClamps) {
    const struct {
        const char* xml;
        std::optional<float> CharProps::*field;
        std::optional<float> expected;
    } cases[] = {
        {R"(<w:sz w:val="0"/>)", &CharProps::size, {}},
        {R"(<w:sz w:val="-4"/>)", &CharProps::size, {}},
        {R"(<w:sz w:val="1"/>)", &CharProps::size, 1.0f},
        {R"(<w:sz w:val="4000"/>)", &CharProps::size, 1638.0f},
        {R"(<w:sz w:val="24"/>)", &CharProps::size, 12.0f},
        {R"(<w:sz w:val="12pt"/>)", &CharProps::size, 12.0f},
        {R"(<w:sz w:val="24"/><w:sz w:val="x"/>)", &CharProps::size, {}},
        {R"(<w:szCs w:val="21"/>)", &CharProps::size_cs, 10.5f},
        {R"(<w:kern w:val="-2"/>)", &CharProps::kern, 0.0f},
        {R"(<w:kern w:val="32"/>)", &CharProps::kern, 16.0f},
        {R"(<w:position w:val="-99999"/>)", &CharProps::position, -1584.0f},
        {R"(<w:spacing w:val="-20"/>)", &CharProps::spacing, -1.0f},
        {R"(<w:spacing w:val="9999999"/>)", &CharProps::spacing, 1584.0f},
        {R"(<w:w w:val="150%"/>)", &CharProps::scale, 150.0f},
        {R"(<w:w w:val="80%%"/>)", &CharProps::scale, 80.0f},
        {R"(<w:w w:val="0"/>)", &CharProps::scale, 1.0f},
        {R"(<w:w w:val="1000"/>)", &CharProps::scale, 600.0f},
        {R"(<w:w/>)", &CharProps::scale, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.xml).*(c.field), c.expected) << c.xml;
}

TEST(RunProps, UnderlineHighlightAndVerticalAlignment) {
    using U = doc::UnderlineStyle;
    EXPECT_EQ(read("<w:u/>").underline, U::None);
    EXPECT_EQ(read(R"(<w:u w:val="dashLongHeavy"/>)").underline, U::Dash);
    EXPECT_EQ(read(R"(<w:u w:val="squiggle"/>)").underline, U::Single);
    auto p = read(R"(<w:u w:val="single" w:color="00FF00"/>)");
    EXPECT_EQ(p.underline_color, (doc::Rgb{0, 255, 0}));
    EXPECT_FALSE(read(R"(<w:u w:val="single" w:color="auto"/>)").underline_color);
    p = read(R"(<w:u w:val="single" w:color="00FF00" w:themeColor="accent1"/>)");
    EXPECT_EQ(p.underline_color, (doc::Rgb{64, 0x40, 0x80}));

    EXPECT_EQ(read(R"(<w:highlight w:val="darkCyan"/>)").highlight, doc::Highlight::Teal);
    EXPECT_EQ(read(R"(<w:highlight w:val="purple"/>)").highlight, doc::Highlight::None);
    EXPECT_FALSE(read(R"(<w:highlight w:val="red"/><w:highlight/>)").highlight);

    EXPECT_EQ(read(R"(<w:vertAlign w:val="superscript"/>)").vert_align, doc::RunVertAlign::Superscript);
    EXPECT_EQ(read(R"(<w:vertAlign w:val="Subscript"/>)").vert_align, doc::RunVertAlign::Baseline);
    EXPECT_FALSE(read(R"(<w:vertAlign/>)").vert_align);
}

TEST(RunProps, Colours) {
    auto p = read(R"(<w:color w:val="AUTO"/>)");
    EXPECT_EQ(p.color, doc::Color{doc::AutoColor{}});
    EXPECT_FALSE(p.color_binding);
    EXPECT_FALSE(read(R"(<w:color w:val="12345"/>)").color);
    EXPECT_EQ(read(R"(<w:color w:val="0A0B0C"/>)").color, doc::Color{(doc::Rgb{10, 11, 12})});
    // A theme colour wins over the value and keeps its binding.
    p = read(R"(<w:color w:val="FF0000" w:themeColor="accent2"/>)");
    EXPECT_EQ(p.color, doc::Color{(doc::Rgb{80, 0x40, 0x80})});
    ASSERT_TRUE(p.color_binding);
    EXPECT_EQ(p.color_binding->slot, doc::ThemeColorSlot::Accent2);
    // A later colour without theme drops the binding.
    p = read(R"(<w:color w:val="FF0000" w:themeColor="accent2"/><w:color w:val="00FF00"/>)");
    EXPECT_EQ(p.color, doc::Color{(doc::Rgb{0, 255, 0})});
    EXPECT_FALSE(p.color_binding);
}

TEST(RunProps, Fonts) {
    auto p = read(R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial"/>)");
    EXPECT_EQ(p.font, "Arial");
    EXPECT_FALSE(p.font_hansi);
    EXPECT_FALSE(p.font_binding);

    p = read(R"(<w:rFonts w:ascii="Arial"/>)");
    EXPECT_EQ(p.font, "Arial");
    ASSERT_TRUE(p.font_binding);
    EXPECT_EQ(p.font_binding->attributes, (doc::StringMap{{"w:ascii", "Arial"}}));
    EXPECT_EQ(p.font_binding->latin, "Arial");

    p = read(R"(<w:rFonts w:asciiTheme="minorHAnsi"/>)");
    EXPECT_EQ(p.font, "Aptos");
    ASSERT_TRUE(p.font_binding);
    EXPECT_EQ(p.font_binding->attributes, (doc::StringMap{{"w:asciiTheme", "minorHAnsi"}}));

    p = read(R"(<w:rFonts w:ascii="Arial" w:hAnsi="Times" w:hint="eastAsia" w:cs="Mangal" w:eastAsia="MS Mincho"/>)");
    EXPECT_EQ(p.font_hansi, "Times");
    EXPECT_EQ(p.font_hint, "eastAsia");
    EXPECT_EQ(p.font_cs, "Mangal");
    EXPECT_EQ(p.font_ea, "MS Mincho");
    ASSERT_TRUE(p.font_binding);
    EXPECT_EQ(p.font_binding->attributes.size(), 5u);

    // Names of more than 255 bytes and unknown hints are dropped; the hint
    // as written stays in the binding.
    p = read("<w:rFonts w:ascii=\"" + std::string(256, 'x') + "\" w:hint=\"other\"/>");
    EXPECT_FALSE(p.font);
    EXPECT_FALSE(p.font_hint);
    ASSERT_TRUE(p.font_binding);
    EXPECT_EQ(p.font_binding->attributes, (doc::StringMap{{"w:hint", "other"}}));
    EXPECT_FALSE(read("<w:rFonts w:ascii=\"" + std::string(256, 'x') + "\"/>").font_binding);
}

TEST(RunProps, ThemeFonts) {
    const ThemeContext ctx = theme();
    const auto font = [&ctx](const char* value) {
        return resolve_theme_font(ctx, fragment(std::string("<w:rFonts w:eastAsiaTheme=\"") + value + "\"/>"),
                                  "w:eastAsiaTheme");
    };
    EXPECT_EQ(font("minorBidi"), "Times New Roman");
    EXPECT_EQ(font("majorEastAsia"), "Major EA");
    EXPECT_FALSE(font("minorEastAsia"));
    EXPECT_EQ(font("majorAscii"), "Aptos Display");
    EXPECT_EQ(font("somethingElse"), "Aptos");
    EXPECT_FALSE(resolve_theme_font(ctx, fragment("<w:rFonts/>"), "w:asciiTheme"));

    ThemeContext arabic = theme();
    arabic.complex_script_tag = "Arab";
    const auto bidi = [&arabic](const char* value) {
        return resolve_theme_font(arabic, fragment(std::string("<w:rFonts w:cstheme=\"") + value + "\"/>"),
                                  "w:cstheme");
    };
    EXPECT_EQ(bidi("majorBidi"), "Major Arabic");
    EXPECT_EQ(bidi("minorBidi"), "Minor Arabic");
    arabic.complex_script_tag = "Hebr";
    EXPECT_EQ(bidi("majorBidi"), "Major CS");
    EXPECT_EQ(bidi("minorBidi"), "Times New Roman");
    arabic.complex_script_tag = "Latn";
    EXPECT_EQ(bidi("majorBidi"), "Aptos Display");

    const auto p = read(R"(<w:rFonts w:eastAsiaTheme="minorBidi" w:eastAsia="SimSun"/>)");
    EXPECT_EQ(p.font_ea, "Times New Roman");
}

TEST(RunProps, LanguagesAndEastAsianLayout) {
    auto p = read(R"(<w:lang w:val=" en-US " w:eastAsia="ko-KR" w:bidi=""/>)");
    EXPECT_EQ(p.lang, "en-US");
    EXPECT_EQ(p.lang_ea, "ko-KR");
    EXPECT_FALSE(p.lang_bidi);
    EXPECT_FALSE(read("<w:lang w:val=\"" + std::string(64, 'a') + "\"/>").lang);
    EXPECT_EQ(read("<w:lang w:val=\"" + std::string(63, 'a') + "\"/>").lang, std::string(63, 'a'));

    EXPECT_FALSE(read(R"(<w:eastAsianLayout w:id="3000000000"/>)").east_asian_layout);
    p = read(R"(<w:eastAsianLayout w:id="7" w:vert="on" w:combine="maybe" w:combineBrackets=" curly "/>)");
    ASSERT_TRUE(p.east_asian_layout);
    EXPECT_EQ(*p.east_asian_layout, (doc::EastAsianLayout{7, std::nullopt, doc::CombineBrackets::Curly, true}));
    EXPECT_FALSE(read(R"(<w:eastAsianLayout w:vert="1"/><w:eastAsianLayout/>)").east_asian_layout);
}

TEST(RunProps, OpenTypeFeatures) {
    auto p = read(R"(<w14:stylisticSets><w14:styleSet w14:id="2"/><w14:styleSet w14:id="25"/>)"
                  R"(<w14:styleSet w14:id="+3" w14:val="false"/><w14:styleSet w14:id="4" w14:val="yes"/>)"
                  R"(<w14:styleSet w14:id="5.0"/></w14:stylisticSets>)");
    ASSERT_TRUE(p.open_type && p.open_type->stylistic_sets);
    std::array<std::optional<bool>, 20> sets{};
    sets[1] = true;
    sets[2] = false;
    EXPECT_EQ(*p.open_type->stylistic_sets, sets);

    p = read(R"(<w14:ligatures w14:val="standardContextual"/><w14:numForm w14:val="oldStyle"/>)"
             R"(<w14:numSpacing w14:val="tabular"/><w14:cntxtAlts/><w14:ligatures w14:val="bogus"/>)");
    ASSERT_TRUE(p.open_type);
    EXPECT_EQ(p.open_type->ligatures, doc::Ligatures::StandardContextual);
    EXPECT_EQ(p.open_type->number_form, doc::NumberForm::OldStyle);
    EXPECT_EQ(p.open_type->number_spacing, doc::NumberSpacing::Tabular);
    EXPECT_EQ(p.open_type->contextual_alternates, true);
    EXPECT_FALSE(p.open_type->stylistic_sets);

    EXPECT_FALSE(read(R"(<w14:ligatures w14:val="Standard"/><w14:numForm/>)").open_type);
    EXPECT_EQ(read(R"(<w14:cntxtAlts w14:val="false"/>)").open_type->contextual_alternates, false);
    EXPECT_EQ(read(R"(<w14:ligatures w14:val="all"/>)").open_type->ligatures, doc::Ligatures::All);
}

TEST(RunProps, TextEffectsThatGiveNothingStayUnset) {
    const auto p = read(R"(<w14:glow w14:rad="0"/><w14:unknownEffect/>)");
    EXPECT_FALSE(p.text_effects);
    EXPECT_FALSE(p.open_type);
}

TEST(RunProps, TextEffectsReachTheRun) {
    const auto p = read(R"(<w14:glow w14:rad="63500"><w14:srgbClr w14:val="FF0000"/></w14:glow>)"
                        R"(<w14:reflection/><w14:ligatures w14:val="all"/>)");
    ASSERT_TRUE(p.text_effects);
    EXPECT_EQ(p.text_effects->glow, (doc::Glow{{255, 0, 0}, 5, 0}));
    EXPECT_TRUE(p.text_effects->reflection);
    EXPECT_FALSE(p.text_effects->shadow);
}

TEST(RunProps, ShadingAndBorder) {
    const auto p = read(R"(<w:shd w:val="clear" w:fill="00FF00" w:themeFill="accent1"/><w:bdr w:val="double" w:sz="4"/>)");
    EXPECT_EQ(p.shading, (doc::Rgb{64, 0x40, 0x80}));
    ASSERT_TRUE(p.shading_binding);
    ASSERT_TRUE(p.border);
    EXPECT_EQ(p.border->style, doc::BorderStyle::Double);
    EXPECT_EQ(p.border->width, 0.5f);
}

}  // namespace
}  // namespace tressel::docx
