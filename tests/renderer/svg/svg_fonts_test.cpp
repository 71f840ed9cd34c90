// Font-family values, fallback lists, aliases and CSS escaping.

#include <gtest/gtest.h>

#include "renderer/embedded_font.h"
#include "renderer/svg/svg_fonts.h"

namespace drel::render {
namespace {

TEST(SvgFontFallback, Classification) {
    const std::string_view sans = font_fallback_list("");
    const std::string_view serif = font_fallback_list("serif");
    const std::string_view mono = font_fallback_list("monospace");
    // The three endings differ, so the equality checks below really tell the classes apart.
    EXPECT_TRUE(sans.ends_with(",sans-serif"));
    EXPECT_TRUE(serif.ends_with(",serif"));
    EXPECT_TRUE(mono.ends_with(",monospace"));
    // Noto Sans Serif contains the word Serif but must stay in the sans class.
    for (std::string_view n : {"Arial", "HY헤드라인M", "HYHeadLine Medium", "sans-serif", "Noto Sans Serif"})
        EXPECT_EQ(font_fallback_list(n), sans) << n;
    // BatangChe and 바탕체 contain the serif names Batang and 바탕, so the monospace ending has to win
    // over them.
    for (std::string_view n : {"굴림체", "바탕체", "GulimChe", "BatangChe", "Noto Sans Mono", "D2Coding",
                               "Courier New", "Mono Sans"})
        EXPECT_EQ(font_fallback_list(n), mono) << n;
    for (std::string_view n : {"바탕", "HY견명조", "궁서", "Times New Roman", "TIMES NEW ROMAN", "HYMJRE",
                               "Palatino Linotype", "Georgia", "Noto Serif KR", "Batang", "Gungsuh"})
        EXPECT_EQ(font_fallback_list(n), serif) << n;
}

TEST(SvgFontWeights, StripTrailingWeightWords) {
    EXPECT_EQ(strip_weight_words("Noto Sans Bold"), "Noto Sans");
    EXPECT_EQ(strip_weight_words("NOTO SANS\tBOLD"), "NOTO SANS");
    EXPECT_EQ(strip_weight_words("Arial Black"), "Arial");
    EXPECT_EQ(strip_weight_words("Pretendard ExtraBold"), "Pretendard");
    // Only the last word is examined, and Italic is not a weight word. A name that consists of
    // nothing but a weight word also gives nullopt, since no family would be left.
    EXPECT_EQ(strip_weight_words("Noto Sans Bold Italic"), std::nullopt);
    EXPECT_EQ(strip_weight_words("Bold"), std::nullopt);
    EXPECT_EQ(strip_weight_words("Noto Sans"), std::nullopt);
    // Written apart, Extra Bold loses only its last word, while ExtraBold above is removed as one
    // word.
    EXPECT_EQ(strip_weight_words("Extra Bold"), "Extra");
    EXPECT_EQ(strip_weight_words("A\u3000 Light"), "A");
}

TEST(SvgFontValue, OwnStrippedEmbeddedAndEscaped) {
    text::TextStyle s;
    EXPECT_EQ(svg_font_family_value(s), "sans-serif");
    // The order is the full name, then the name without its weight word, then the fallback list,
    // so an exact match is preferred.
    s.font_family = "HYHeadLine Medium";
    EXPECT_EQ(svg_font_family_value(s), std::string("\"HYHeadLine Medium\", \"HYHeadLine\", ") +
                                            std::string(font_fallback_list("")));
    s.font_family = "바탕";
    EXPECT_EQ(svg_font_family_value(s), std::string("\"바탕\", ") + std::string(font_fallback_list("바탕")));
    s.font_family = "a\"b\\c";
    EXPECT_EQ(svg_font_family_value(s), std::string("\"a\\\"b\\\\c\", ") + std::string(font_fallback_list("")));

    auto face = std::make_shared<text::EmbeddedFontFace>();
    // The embedded face's name comes first and the document's name second. The stripped form Noto
    // Sans is then left out.
    face->family_names = {"Doc Face"};
    s.font_family = "Noto Sans Bold";
    s.font_face = face;
    EXPECT_EQ(svg_font_family_value(s),
              std::string("\"Doc Face\", \"Noto Sans Bold\", ") + std::string(font_fallback_list("")));
    EXPECT_EQ(primary_font_family(s), "Doc Face");
    // The style shares this face object, so the change takes effect without setting it again. With
    // both names equal the family is written once and the stripped name follows it.
    face->family_names = {"Noto Sans Bold"};
    EXPECT_EQ(svg_font_family_value(s),
              std::string("\"Noto Sans Bold\", \"Noto Sans\", ") + std::string(font_fallback_list("")));
}

TEST(SvgFontCss, EscapingAndAliases) {
    // The digits after each sign show why the space is needed: without it \3c and 2 would be read
    // as one code.
    EXPECT_EQ(escape_css_string("1<2&3>0"), "1\\3c 2\\26 3\\3e 0");
    EXPECT_EQ(escape_css_string("a\nb\"c\\"), "a b\\\"c\\\\");
    EXPECT_EQ(escape_css_string(std::string("x\x01y", 3)), "x\\1 y");
    EXPECT_TRUE(font_alias_names("batang").empty());
    const auto hancom = font_alias_names("한컴바탕");
    ASSERT_FALSE(hancom.empty());
    // This list starts with another family instead of the name asked for, whereas the list for 바탕
    // starts with the name itself.
    EXPECT_EQ(hancom.front(), "함초롬바탕");
    EXPECT_EQ(font_alias_names("바탕"), (std::vector<std::string_view>{"바탕", "Batang", "AppleMyungjo"}));
}

}  // namespace
}  // namespace drel::render
