/*
 * Maps attribute texts to enumeration values through constant tables that one helper scans from
 * top to bottom. What happens to an unknown text is decided by each reader, not by the helper:
 * some put a default in place of the empty result, others pass the empty result on. The text
 * direction check at the end builds on the flow reader to decide whether a cell's original text
 * may be kept.
 */
#include "docx/vocabularies.h"

#include <array>
#include <utility>

namespace tressel::docx {

namespace {

// A miss comes back as an empty optional, so that each caller can choose its own fallback. The
// first matching row wins.
template <class E, size_t N>
std::optional<E> lookup(const std::array<std::pair<std::string_view, E>, N>& table, std::string_view text) {
    for (const auto& [name, value] : table)
        if (name == text) return value;
    return std::nullopt;
}

}  // namespace

doc::BorderStyle parse_border_style(std::string_view text) {
    using B = doc::BorderStyle;
    // The row count is spelled out and must match the list. Too many rows fail to compile, but too
    // few leave entries with an empty name at the end, which an empty text would match, bypassing
    // the fallback.
    static constexpr std::array<std::pair<std::string_view, B>, 27> kNames{{
        {"nil", B::None},
        {"none", B::Empty},
        {"single", B::Single},
        {"double", B::Double},
        {"dotted", B::Dotted},
        {"dashed", B::Dashed},
        {"thick", B::Thick},
        {"triple", B::Triple},
        {"dotDash", B::DotDash},
        {"wave", B::Wave},
        {"dashSmallGap", B::DashSmallGap},
        {"dotDotDash", B::DotDotDash},
        {"thinThickSmallGap", B::ThinThickSmallGap},
        {"thickThinSmallGap", B::ThickThinSmallGap},
        {"thinThickThinSmallGap", B::ThinThickThinSmallGap},
        {"thinThickMediumGap", B::ThinThickMediumGap},
        {"thickThinMediumGap", B::ThickThinMediumGap},
        {"thinThickThinMediumGap", B::ThinThickThinMediumGap},
        {"thinThickLargeGap", B::ThinThickLargeGap},
        {"thickThinLargeGap", B::ThickThinLargeGap},
        {"thinThickThinLargeGap", B::ThinThickThinLargeGap},
        {"doubleWave", B::DoubleWave},
        {"dashDotStroked", B::DashDotStroked},
        {"threeDEmboss", B::ThreeDEmboss},
        {"threeDEngrave", B::ThreeDEngrave},
        {"outset", B::Outset},
        {"inset", B::Inset},
    }};
    // An unknown name still means that some border was asked for, so it gives a plain line and not
    // an absent one.
    return lookup(kNames, text).value_or(B::Single);
}

doc::UnderlineStyle parse_underline(std::string_view text) {
    using U = doc::UnderlineStyle;
    // Folding goes one way: "dash", "dashLong" and "thickDash" all become Dash, and the
    // enumeration value alone cannot tell which text was read. "thick" keeps a value of its own.
    static constexpr std::array<std::pair<std::string_view, U>, 19> kNames{{
        {"none", U::None},
        {"single", U::Single},
        {"words", U::Words},
        {"double", U::Double},
        {"thick", U::Thick},
        {"dotted", U::Dotted},
        {"dottedHeavy", U::Dotted},
        {"dash", U::Dash},
        {"dashedHeavy", U::Dash},
        {"dashLong", U::Dash},
        {"dashLongHeavy", U::Dash},
        {"thickDash", U::Dash},
        {"dotDash", U::DotDash},
        {"dashDotHeavy", U::DotDash},
        {"dotDotDash", U::DotDotDash},
        {"dashDotDotHeavy", U::DotDotDash},
        {"wave", U::Wave},
        {"wavyHeavy", U::Wave},
        {"wavyDouble", U::DoubleWave},
    }};
    return lookup(kNames, text).value_or(U::Single);
}

doc::Highlight parse_highlight(std::string_view text) {
    using H = doc::Highlight;
    // The names on the two sides do not line up: "green" is BrightGreen while "darkGreen" is
    // Green, so pairing rows by similar names would change colours.
    static constexpr std::array<std::pair<std::string_view, H>, 17> kNames{{
        {"none", H::None},
        {"yellow", H::Yellow},
        {"green", H::BrightGreen},
        {"cyan", H::Turquoise},
        {"magenta", H::Pink},
        {"blue", H::Blue},
        {"red", H::Red},
        {"black", H::Black},
        {"white", H::White},
        {"darkBlue", H::DarkBlue},
        {"darkCyan", H::Teal},
        {"darkGreen", H::Green},
        {"darkMagenta", H::Violet},
        {"darkRed", H::DarkRed},
        {"darkYellow", H::DarkYellow},
        {"darkGray", H::Gray50},
        {"lightGray", H::Gray25},
    }};
    return lookup(kNames, text).value_or(H::None);
}

std::optional<doc::CombineBrackets> parse_combine_brackets(std::string_view text) {
    using C = doc::CombineBrackets;
    static constexpr std::array<std::pair<std::string_view, C>, 5> kNames{{
        {"none", C::None},
        {"round", C::Round},
        {"square", C::Square},
        {"angle", C::Angle},
        {"curly", C::Curly},
    }};
    // With no default here, the caller can tell the text "none", which gives C::None, from a text
    // that is not in the table.
    return lookup(kNames, text);
}

std::optional<doc::PtabRelativeTo> parse_ptab_relative_to(std::string_view text) {
    if (text == "margin") return doc::PtabRelativeTo::Margin;
    if (text == "indent") return doc::PtabRelativeTo::Indent;
    return std::nullopt;
}

doc::TextDirection text_direction_flow(std::string_view text) {
    using T = doc::TextDirection;
    // Horizontal texts such as "tb", "tbV" and "lrTbV" have no row and get their value from the
    // fallback, the same as an unknown text.
    static constexpr std::array<std::pair<std::string_view, T>, 8> kNames{{
        {"rl", T::Down},
        {"tbRl", T::Down},
        {"rlV", T::Down},
        {"tbRlV", T::Down},
        {"lrV", T::Down},
        {"tbLrV", T::Down},
        {"lr", T::Up},
        {"btLr", T::Up},
    }};
    return lookup(kNames, text).value_or(T::Horizontal);
}

std::optional<std::string> valid_text_direction(doc::TextDirection flow, std::string_view text) {
    // The list is needed besides the flow test, because an unknown text also selects Horizontal
    // and would pass for a horizontal cell.
    static constexpr std::array<std::string_view, 9> kKept{"lr",  "rl",    "tb",    "lrV",  "rlV",
                                                           "tbV", "lrTbV", "tbRlV", "tbLrV"};
    bool kept = false;
    for (std::string_view k : kKept) kept = kept || k == text;
    // The text is kept only while it agrees with the cell's flow: "lrV" is returned for Down, but
    // gives none once the flow is Up or Horizontal.
    if (!kept || text_direction_flow(text) != flow) return std::nullopt;
    return std::string(text);
}

}  // namespace tressel::docx
