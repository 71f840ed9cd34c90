/*
 * Pins how one set of character or paragraph properties is laid over another. Each case fills
 * three default-constructed values, base, overlay and the expected result; then overlay_char_props
 * or overlay_para_props changes the base in place and the whole value is compared. Many cases deal
 * with linked members, where setting one must clear another: a font and its theme binding, a
 * colour and its binding, a link and its frame.
 */
#include "docx/styles/overlays.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

using doc::CharProps;
using doc::ParaProps;

// attributes holds the same fixed entry in each binding, so the cases differ only by slot. It also
// shows that clearing single slots leaves the attributes in place.
doc::FontBinding binding(std::optional<std::string> latin, std::optional<std::string> high_ansi,
                         std::optional<std::string> east_asia, std::optional<std::string> complex) {
    doc::FontBinding b;
    b.attributes = {{"w:asciiTheme", "minorHAnsi"}};
    b.latin = std::move(latin);
    b.high_ansi = std::move(high_ansi);
    b.east_asia = std::move(east_asia);
    b.complex = std::move(complex);
    return b;
}

doc::WordColorBinding accent(doc::ThemeColorSlot slot) {
    doc::WordColorBinding b;
    b.slot = slot;
    return b;
}

// want starts from an empty value and not from base, so a member meant to survive has to be set
// again in it. A member left out is thereby asserted to be unset.
struct CharCase {
    const char* what;
    std::function<void(CharProps&)> base, overlay, want;
};

TEST(Overlays, RunProperties) {
    // The binding carries a colour of its own, yet the case that uses it expects no shading: that
    // colour is not copied into the plain member.
    const doc::ShadingBinding shading_binding{{{"w:themeFill", "accent1"}}, doc::Rgb{1, 2, 3}};
    // For optional flags an explicit false is a set value, so bold false wins over true, while an
    // unset bold leaves the base alone.
    const CharCase cases[] = {
        {"a bare font names the high-ANSI font and clears the latin and high-ANSI bindings",
         [](CharProps& b) {
             b.font = "Calibri";
             b.font_hansi = "Calibri";
             b.font_binding = binding("minorHAnsi", "minorHAnsi", "minorEastAsia", std::nullopt);
         },
         [](CharProps& o) { o.font = "Aptos"; },
         [](CharProps& w) {
             // The overlay sets font alone, yet the high-ANSI font follows it. The two slots for
             // those fonts must go, or the theme font would still be named beside Aptos; the East
             // Asian slot is unrelated and stays.
             w.font = "Aptos";
             w.font_hansi = "Aptos";
             w.font_binding = binding(std::nullopt, std::nullopt, "minorEastAsia", std::nullopt);
         }},
        {"Arial without high-ANSI font or binding over Calibri",
         [](CharProps& b) { b.font_hansi = "Calibri"; },
         [](CharProps& o) { o.font = "Arial"; },
         [](CharProps& w) {
             w.font = "Arial";
             w.font_hansi = "Arial";
         }},
        {"a font with a binding of its own: the binding replaces, the high-ANSI font stays",
         [](CharProps& b) {
             b.font_hansi = "Calibri";
             b.font_binding = binding("majorHAnsi", "majorHAnsi", "majorEastAsia", "majorBidi");
         },
         [](CharProps& o) {
             // Because the overlay brings a binding, font no longer takes the high-ANSI font
             // along. The binding is exchanged as a whole, so the East Asian and complex slots of
             // the base are lost although the new one leaves them empty.
             o.font = "Arial";
             o.font_binding = binding("minorHAnsi", std::nullopt, std::nullopt, std::nullopt);
         },
         [](CharProps& w) {
             w.font = "Arial";
             w.font_hansi = "Calibri";
             w.font_binding = binding("minorHAnsi", std::nullopt, std::nullopt, std::nullopt);
         }},
        {"four bound slots under an East Asian font",
         [](CharProps& b) { b.font_binding = binding("a", "b", "c", "d"); },
         [](CharProps& o) { o.font_ea = "Batang"; },
         [](CharProps& w) {
             // Unlike font, font_ea takes no other font along; it clears its own slot c and
             // nothing else.
             w.font_ea = "Batang";
             w.font_binding = binding("a", "b", std::nullopt, "d");
         }},
        {"a high-ANSI font clears only its slot; a complex-script font its own",
         [](CharProps& b) { b.font_binding = binding("a", "b", "c", "d"); },
         [](CharProps& o) {
             o.font_hansi = "Verdana";
             o.font_cs = "Arial";
         },
         [](CharProps& w) {
             w.font_hansi = "Verdana";
             w.font_cs = "Arial";
             w.font_binding = binding("a", std::nullopt, "c", std::nullopt);
         }},
        {"a binding alone takes the colour with it",
         [](CharProps& b) {
             // The red belongs to Accent2. Kept beside Accent5 it would be a colour that does not
             // match the binding, so it goes.
             b.color = doc::Rgb{255, 0, 0};
             b.color_binding = accent(doc::ThemeColorSlot::Accent2);
         },
         [](CharProps& o) { o.color_binding = accent(doc::ThemeColorSlot::Accent5); },
         [](CharProps& w) { w.color_binding = accent(doc::ThemeColorSlot::Accent5); }},
        {"automatic colour without binding over a bound colour",
         [](CharProps& b) {
             // AutoColor is a set value and not an absent one, so it replaces the red and also
             // removes the binding.
             b.color = doc::Rgb{255, 0, 0};
             b.color_binding = accent(doc::ThemeColorSlot::Accent2);
         },
         [](CharProps& o) { o.color = doc::AutoColor{}; },
         [](CharProps& w) { w.color = doc::AutoColor{}; }},
        {"a shading binding alone takes the shading colour with it",
         [&](CharProps& b) {
             b.shading = doc::Rgb{9, 9, 9};
             b.shading_binding = shading_binding;
         },
         [&](CharProps& o) { o.shading_binding = shading_binding; },
         [&](CharProps& w) { w.shading_binding = shading_binding; }},
        {"another link without a frame drops the frame",
         [](CharProps& b) {
             // The frame stores the link it was made for as its first value, so keeping it would
             // leave a frame for a on the link b.
             b.link = "a";
             b.link_target_frame = doc::HyperlinkFrame{"a", "_top"};
         },
         [](CharProps& o) { o.link = "b"; },
         [](CharProps& w) { w.link = "b"; }},
        {"an equal link keeps the frame",
         [](CharProps& b) {
             b.link = "a";
             b.link_target_frame = doc::HyperlinkFrame{"a", "_top"};
         },
         [](CharProps& o) { o.link = "a"; },
         [](CharProps& w) {
             w.link = "a";
             w.link_target_frame = doc::HyperlinkFrame{"a", "_top"};
         }},
        {"an empty link always counts as another link",
         [](CharProps& b) {
             // Both links are equal as strings, so this is an exception to the case above: the
             // frame goes all the same.
             b.link = "";
             b.link_target_frame = doc::HyperlinkFrame{"", "_top"};
         },
         [](CharProps& o) { o.link = ""; },
         [](CharProps& w) { w.link = ""; }},
        {"a link with its own frame",
         [](CharProps& b) { b.link_target_frame = doc::HyperlinkFrame{"a", "_top"}; },
         [](CharProps& o) {
             o.link = "b";
             o.link_target_frame = doc::HyperlinkFrame{"b", "_blank"};
         },
         [](CharProps& w) {
             w.link = "b";
             w.link_target_frame = doc::HyperlinkFrame{"b", "_blank"};
         }},
        {"bold false over true", [](CharProps& b) { b.bold = true; }, [](CharProps& o) { o.bold = false; },
         [](CharProps& w) { w.bold = false; }},
        {"bold unset keeps true", [](CharProps& b) { b.bold = true; }, [](CharProps&) {},
         [](CharProps& w) { w.bold = true; }},
        {"the run's change record is taken",
         [](CharProps& b) { b.italic = true; },
         [](CharProps& o) { o.fmt_change = doc::PropChange<CharProps>{5, CharProps{}}; },
         [](CharProps& w) {
             // Character overlays carry the change record over, whereas the paragraph function
             // leaves it behind.
             w.italic = true;
             w.fmt_change = doc::PropChange<CharProps>{5, CharProps{}};
         }},
        {"text effects and OpenType features merge member by member",
         [](CharProps& b) {
             // Base and overlay set different members of the same two groups; replacing a group
             // whole would lose the glow and the ligatures.
             b.text_effects.emplace().glow = doc::Glow{doc::Rgb{1, 1, 1}, 3, 0};
             b.open_type.emplace().ligatures = doc::Ligatures::Standard;
         },
         [](CharProps& o) {
             o.text_effects.emplace().outline = doc::TextOutline{doc::Rgb{2, 2, 2}, 1, 0};
             o.open_type.emplace().number_form = doc::NumberForm::OldStyle;
         },
         [](CharProps& w) {
             w.text_effects.emplace().glow = doc::Glow{doc::Rgb{1, 1, 1}, 3, 0};
             // Uses the arrow and not a second emplace, which would build a fresh value and
             // discard the glow.
             w.text_effects->outline = doc::TextOutline{doc::Rgb{2, 2, 2}, 1, 0};
             w.open_type.emplace().ligatures = doc::Ligatures::Standard;
             w.open_type->number_form = doc::NumberForm::OldStyle;
         }},
        {"plain members replace",
         [](CharProps& b) {
             b.size = 11;
             b.lang = "en-US";
             b.border = doc::Border{doc::BorderStyle::Single, 1};
         },
         [](CharProps& o) {
             o.size = 14;
             o.kern = 2;
             o.border = doc::Border{doc::BorderStyle::Double, 2};
         },
         [](CharProps& w) {
             w.size = 14;
             w.kern = 2;
             w.lang = "en-US";
             w.border = doc::Border{doc::BorderStyle::Double, 2};
         }},
    };
    for (const CharCase& c : cases) {
        CharProps base, overlay, want;
        c.base(base);
        c.overlay(overlay);
        c.want(want);
        // Copied before the call so that a change to the source properties is caught as well.
        const CharProps overlay_before = overlay;
        overlay_char_props(base, overlay);
        EXPECT_EQ(base, want) << c.what;
        EXPECT_EQ(overlay, overlay_before) << c.what;
    }
}

struct ParaCase {
    const char* what;
    std::function<void(ParaProps&)> base, overlay, want;
};

TEST(Overlays, ParagraphProperties) {
    const doc::Border line{doc::BorderStyle::Single, 0.5f};
    // Tabs and borders are whole values: a single stop at 50 removes those at 36, 72 and 108, and
    // a border set with just top clears the other three sides. An overlay meant to keep them has
    // to list them.
    const ParaCase cases[] = {
        {"tab lists are replaced, not merged",
         [](ParaProps& b) { b.tabs = std::vector<doc::TabStop>{{36}, {72}, {108}}; },
         [](ParaProps& o) { o.tabs = std::vector<doc::TabStop>{{50}}; },
         [](ParaProps& w) { w.tabs = std::vector<doc::TabStop>{{50}}; }},
        {"a top-only border set replaces four sides",
         [&](ParaProps& b) { b.borders = doc::Borders{line, line, line, line}; },
         [&](ParaProps& o) { o.borders.emplace().top = line; },
         [&](ParaProps& w) { w.borders.emplace().top = line; }},
        {"a shading binding alone takes the colour with it",
         [](ParaProps& b) {
             b.shading = doc::Rgb{1, 1, 1};
             b.shading_binding = doc::ShadingBinding{{{"w:themeFill", "accent1"}}, std::nullopt};
         },
         [](ParaProps& o) { o.shading_binding = doc::ShadingBinding{{{"w:themeFill", "accent3"}}, std::nullopt}; },
         [](ParaProps& w) { w.shading_binding = doc::ShadingBinding{{{"w:themeFill", "accent3"}}, std::nullopt}; }},
        {"change records and conditional styles never travel",
         [](ParaProps& b) { b.keep_next = true; },
         [](ParaProps& o) {
             // These three are set in the overlay and absent from the result, so copying each set
             // paragraph member without exception would fail here.
             o.num_change = doc::NumChange{1, "x"};
             o.fmt_change = doc::PropChange<ParaProps>{2, ParaProps{}};
             o.conditional_style = {{"w:firstRow", "1"}};
         },
         [](ParaProps& w) { w.keep_next = true; }},
        {"frame x alone over x, x-align and width",
         [](ParaProps& b) {
             // Unlike borders, a frame merges by member, so w stays at 100. x and x_align both
             // give the horizontal position, so setting x to 20 must clear center.
             b.frame.emplace().x = 10;
             b.frame->x_align = "center";
             b.frame->w = 100;
         },
         [](ParaProps& o) { o.frame.emplace().x = 20; },
         [](ParaProps& w) {
             w.frame.emplace().x = 20;
             w.frame->w = 100;
         }},
        {"numbering and line spacing replaced whole",
         [](ParaProps& b) {
             b.numbering = doc::NumRef{3, 2};
             b.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::AtLeast, 14};
         },
         [](ParaProps& o) {
             // Zeros count as a set reference and replace 3, 2; they are not taken as unset. The
             // line rule and its value are exchanged together, so the 14 does not end up under
             // Multiple.
             o.numbering = doc::NumRef{0, 0};
             o.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, 1};
         },
         [](ParaProps& w) {
             w.numbering = doc::NumRef{0, 0};
             w.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, 1};
         }},
    };
    for (const ParaCase& c : cases) {
        ParaProps base, overlay, want;
        c.base(base);
        c.overlay(overlay);
        c.want(want);
        overlay_para_props(base, overlay);
        EXPECT_EQ(base, want) << c.what;
    }
}

}  // namespace
}  // namespace tressel::docx
