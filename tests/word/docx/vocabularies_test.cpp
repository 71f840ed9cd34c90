/*
 * Checks of the functions that map fixed words from the document format to enum values. Each table
 * lists the accepted words and then near misses: other letter case, stray blanks, unknown words
 * and empty text. What an unknown word yields depends on the function: a visible default such as
 * Single, a neutral one such as None or Horizontal, or an empty optional. The last two tests
 * belong together, since one maps a direction word to a flow and the other decides whether the
 * word itself may be kept beside that flow.
 */
#include "docx/vocabularies.h"

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

using doc::BorderStyle;
using doc::CombineBrackets;
using doc::Highlight;
using doc::TextDirection;
using doc::UnderlineStyle;

TEST(Vocabularies, BorderStyles) {
    // "nil" and "none" are kept apart as None and Empty, so the two must not be merged. The near
    // misses "Double" and "NIL" carry the proof that case matters, because "Single" would give the
    // same answer either way.
    const std::pair<std::string_view, BorderStyle> cases[] = {
        {"nil", BorderStyle::None},
        {"none", BorderStyle::Empty},
        {"single", BorderStyle::Single},
        {"double", BorderStyle::Double},
        {"dotted", BorderStyle::Dotted},
        {"dashed", BorderStyle::Dashed},
        {"thick", BorderStyle::Thick},
        {"triple", BorderStyle::Triple},
        {"dotDash", BorderStyle::DotDash},
        {"wave", BorderStyle::Wave},
        {"dashSmallGap", BorderStyle::DashSmallGap},
        {"dotDotDash", BorderStyle::DotDotDash},
        {"thinThickSmallGap", BorderStyle::ThinThickSmallGap},
        {"thickThinSmallGap", BorderStyle::ThickThinSmallGap},
        {"thinThickThinSmallGap", BorderStyle::ThinThickThinSmallGap},
        {"thinThickMediumGap", BorderStyle::ThinThickMediumGap},
        {"thickThinMediumGap", BorderStyle::ThickThinMediumGap},
        {"thinThickThinMediumGap", BorderStyle::ThinThickThinMediumGap},
        {"thinThickLargeGap", BorderStyle::ThinThickLargeGap},
        {"thickThinLargeGap", BorderStyle::ThickThinLargeGap},
        {"thinThickThinLargeGap", BorderStyle::ThinThickThinLargeGap},
        {"doubleWave", BorderStyle::DoubleWave},
        {"dashDotStroked", BorderStyle::DashDotStroked},
        {"threeDEmboss", BorderStyle::ThreeDEmboss},
        {"threeDEngrave", BorderStyle::ThreeDEngrave},
        {"outset", BorderStyle::Outset},
        {"inset", BorderStyle::Inset},
        // Unknown texts, art borders and other cases are single lines.
        {"", BorderStyle::Single},
        {"apples", BorderStyle::Single},
        {"Single", BorderStyle::Single},
        {"Double", BorderStyle::Single},
        {"NIL", BorderStyle::Single},
        {" nil", BorderStyle::Single},
        {"apples3D", BorderStyle::Single},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parse_border_style(text), want) << '"' << text << '"';
}

TEST(Vocabularies, Underlines) {
    // Several words share one style: the heavy and long variants fold into the plain dash, dot or
    // wave, and their extra weight is lost. "thick" and "wavyDouble" keep styles of their own. An
    // unknown word still underlines, so even "none " with a trailing blank comes out as Single and
    // not as None.
    const std::pair<std::string_view, UnderlineStyle> cases[] = {
        {"none", UnderlineStyle::None},
        {"single", UnderlineStyle::Single},
        {"words", UnderlineStyle::Words},
        {"double", UnderlineStyle::Double},
        {"thick", UnderlineStyle::Thick},
        {"dotted", UnderlineStyle::Dotted},
        {"dottedHeavy", UnderlineStyle::Dotted},
        {"dash", UnderlineStyle::Dash},
        {"dashedHeavy", UnderlineStyle::Dash},
        {"dashLong", UnderlineStyle::Dash},
        {"dashLongHeavy", UnderlineStyle::Dash},
        {"thickDash", UnderlineStyle::Dash},
        {"dotDash", UnderlineStyle::DotDash},
        {"dashDotHeavy", UnderlineStyle::DotDash},
        {"dotDotDash", UnderlineStyle::DotDotDash},
        {"dashDotDotHeavy", UnderlineStyle::DotDotDash},
        {"wave", UnderlineStyle::Wave},
        {"wavyHeavy", UnderlineStyle::Wave},
        {"wavyDouble", UnderlineStyle::DoubleWave},
        {"", UnderlineStyle::Single},
        {"apples", UnderlineStyle::Single},
        {"Double", UnderlineStyle::Single},
        {"None", UnderlineStyle::Single},
        {"none ", UnderlineStyle::Single},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parse_underline(text), want) << '"' << text << '"';
}

TEST(Vocabularies, Highlights) {
    // Words and enum names do not line up: "green" is BrightGreen while "darkGreen" is Green, and
    // "darkCyan" is Teal. The word "teal" itself is unknown, as the lookup goes by the document's
    // words and not by the enum's names. Unlike underlines, unknown words here give None, so no
    // colour is applied.
    const std::pair<std::string_view, Highlight> cases[] = {
        {"none", Highlight::None},          {"yellow", Highlight::Yellow},
        {"green", Highlight::BrightGreen},  {"cyan", Highlight::Turquoise},
        {"magenta", Highlight::Pink},       {"blue", Highlight::Blue},
        {"red", Highlight::Red},            {"black", Highlight::Black},
        {"white", Highlight::White},        {"darkBlue", Highlight::DarkBlue},
        {"darkCyan", Highlight::Teal},      {"darkGreen", Highlight::Green},
        {"darkMagenta", Highlight::Violet}, {"darkRed", Highlight::DarkRed},
        {"darkYellow", Highlight::DarkYellow}, {"darkGray", Highlight::Gray50},
        {"lightGray", Highlight::Gray25},
        {"", Highlight::None},              {"orange", Highlight::None},
        {"apples", Highlight::None},        {"Yellow", Highlight::None},
        {"teal", Highlight::None},          {" red", Highlight::None},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parse_highlight(text), want) << '"' << text << '"';
}

TEST(Vocabularies, CombineBracketsAndPositionalTabs) {
    // "none" is a real answer, CombineBrackets::None, and differs from the empty optional for an
    // unknown word. A caller that tests the optional for a value therefore still sees an explicit
    // "none".
    const std::pair<std::string_view, std::optional<CombineBrackets>> brackets[] = {
        {"none", CombineBrackets::None},   {"round", CombineBrackets::Round}, {"square", CombineBrackets::Square},
        {"angle", CombineBrackets::Angle}, {"curly", CombineBrackets::Curly}, {"", std::nullopt},
        {" round", std::nullopt},          {"Round", std::nullopt},           {"apples", std::nullopt},
    };
    for (const auto& [text, want] : brackets) EXPECT_EQ(parse_combine_brackets(text), want) << '"' << text << '"';

    // The same strict matching applies: other letter case or a trailing blank gives no value, with
    // no default filled in.
    const std::pair<std::string_view, std::optional<doc::PtabRelativeTo>> ptabs[] = {
        {"margin", doc::PtabRelativeTo::Margin},
        {"indent", doc::PtabRelativeTo::Indent},
        {"", std::nullopt},
        {"Margin", std::nullopt},
        {"indent ", std::nullopt},
    };
    for (const auto& [text, want] : ptabs) EXPECT_EQ(parse_ptab_relative_to(text), want) << '"' << text << '"';
}

TEST(Vocabularies, TextDirectionFlows) {
    // A trailing V changes the flow for one family only: "lr" runs Up but "lrV" runs Down, whereas
    // "rl" and "rlV" both run Down and "tb" and "tbV" are both Horizontal. The V therefore cannot
    // simply be stripped before the lookup. Long and short forms agree, as "btLr" matches "lr" and
    // "tbRl" matches "rl". Unknown words, "TBRL" among them, are Horizontal.
    const std::pair<std::string_view, TextDirection> cases[] = {
        {"rl", TextDirection::Down},       {"tbRl", TextDirection::Down},      {"rlV", TextDirection::Down},
        {"tbRlV", TextDirection::Down},    {"lrV", TextDirection::Down},       {"tbLrV", TextDirection::Down},
        {"lr", TextDirection::Up},         {"btLr", TextDirection::Up},        {"tb", TextDirection::Horizontal},
        {"lrTb", TextDirection::Horizontal}, {"tbV", TextDirection::Horizontal}, {"lrTbV", TextDirection::Horizontal},
        {"", TextDirection::Horizontal},   {"apples", TextDirection::Horizontal}, {"TBRL", TextDirection::Horizontal},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(text_direction_flow(text), want) << '"' << text << '"';
}

// The twelve direction texts against the three flows: only the nine kept
// values are accepted, and only with their own flow.
TEST(Vocabularies, KeptTextDirections) {
    struct Case {
        std::string_view text;
        std::optional<TextDirection> kept_with;  // none: never kept
    };
    // "lrTb", "tbRl" and "btLr" have a flow in the test above and are still never kept, whichever
    // flow they are paired with. The kept words carry the same flow here as in that test.
    const Case cases[] = {
        {"lr", TextDirection::Up},           {"rl", TextDirection::Down},        {"tb", TextDirection::Horizontal},
        {"lrV", TextDirection::Down},        {"rlV", TextDirection::Down},       {"tbV", TextDirection::Horizontal},
        {"lrTbV", TextDirection::Horizontal}, {"tbRlV", TextDirection::Down},    {"tbLrV", TextDirection::Down},
        {"lrTb", std::nullopt},              {"tbRl", std::nullopt},             {"btLr", std::nullopt},
    };
    for (const Case& c : cases)
        for (TextDirection flow : {TextDirection::Horizontal, TextDirection::Down, TextDirection::Up}) {
            // The loops cover 12 * 3 = 36 pairs, of which 9 return the text unchanged and 27
            // return nothing. For example, "lrV" passes with Down but not with Up, even though
            // "lr" belongs to Up. An empty kept_with compares unequal to every flow, so those rows
            // expect no value three times.
            const auto got = valid_text_direction(flow, c.text);
            if (c.kept_with == flow)
                EXPECT_EQ(got, std::string(c.text)) << c.text;
            else
                EXPECT_EQ(got, std::nullopt) << c.text << " flow " << static_cast<int>(flow);
        }
    // Horizontal is the flow that empty text maps to, yet the empty text is not a word that can be
    // kept.
    EXPECT_EQ(valid_text_direction(TextDirection::Horizontal, ""), std::nullopt);
    // The flow is right for this word, so the refusal comes from its letter case alone.
    EXPECT_EQ(valid_text_direction(TextDirection::Down, "RL"), std::nullopt);
}

}  // namespace
}  // namespace tressel::docx
