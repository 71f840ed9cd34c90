/*
 * Checks of the reader that turns a VML shape, whose layout sits in a CSS-like style string, into
 * a floating object. Single declarations are looked up first, then rotation and flip, and finally
 * the full doc::Float with wrapping, bases, offsets and distances. Whether position is absolute is
 * the main switch, since without it the object stays inline and its placement is ignored. The last
 * two tests deal with shape types: finding the type number through a chain of sources, and
 * recognising a plain text box definition. Letter case matters in some values and not in others,
 * so the tables mix both.
 */
#include "docx/drawing/vml_style.h"

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/drawing_fragment.h"

namespace tressel::docx {
namespace {

using doc::AnchorAlign;
using doc::RelativeFrom;
using doc::WrapKind;
using doc::WrapTextSide;
using testing::drawing_fragment;

TEST(VmlStyle, StyleValues) {
    struct Case {
        std::string_view style, name;
        std::optional<std::string_view> want;
    };
    // The last declaration of a name wins, and names ignore case, so WIDTH replaces width. The
    // split is at the first colon, which keeps "a:b" whole. A name with nothing after its colon
    // gives an empty text, while a missing name or a word without a colon gives no value.
    const Case cases[] = {
        {"width:10pt;WIDTH:20pt", "width", "20pt"},
        {"width:10pt;WIDTH:20pt", "Width", "20pt"},
        {" width : 10pt ;junk;", "width", "10pt"},
        {"junk;height:5pt", "junk", std::nullopt},
        {"height:5pt", "width", std::nullopt},
        {"", "width", std::nullopt},
        {"font-family:\"a:b\"", "font-family", "\"a:b\""},
        {"width:", "width", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(css_style_value(c.style, c.name), c.want) << c.style;
}

TEST(VmlStyle, RotationAndFlip) {
    struct Case {
        std::string_view style;
        XfrmRotation want;
    };
    // Angles are brought into one turn: -90 becomes 270 and 720 becomes 0. The suffix fd means
    // 1/65536 of a degree, so 5898240 / 65536 = 90, and it is recognised in lower case only.
    // Unreadable angles, nan included, count as 0. Flip takes x and y in either order, again in
    // lower case.
    const Case cases[] = {
        {"rotation:45", {45, false, false}},
        {"rotation:-90", {270, false, false}},
        {"rotation:5898240fd", {90, false, false}},
        {"rotation:720", {0, false, false}},
        {"rotation:abc", {0, false, false}},
        {"rotation:nan", {0, false, false}},
        {"rotation:90FD", {0, false, false}},
        {"rotation:12.5;flip:x", {12.5f, true, false}},
        {"flip:y x", {0, true, true}},
        {"flip:X", {0, false, false}},
        {"", {0, false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(read_vml_rotation_flip(c.style), c.want) << c.style;
}

// The style is handed over separately and is not set on the shape, which carries just the child
// elements.
doc::Float vml_float(std::string_view style, std::string_view children = "", bool outside_cell = false) {
    const XmlElement shape = drawing_fragment("<v:shape>" + std::string(children) + "</v:shape>");
    return read_vml_float(shape, style, outside_cell);
}

TEST(VmlStyle, InlineUnlessAbsolute) {
    // No position is given here, so margin, alignment, wrap element and the outside_cell flag are
    // all ignored. Visibility, rotation and flip describe the shape itself and are still read.
    const doc::Float f = vml_float("z-index:-5;margin-left:10pt;visibility:HIDDEN;rotation:90;flip:x;"
                                   "mso-position-horizontal:center",
                                   R"(<w10:wrap type="square"/>)", true);
    EXPECT_EQ(f.wrap, WrapKind::Inline);
    EXPECT_TRUE(f.hidden);
    EXPECT_FLOAT_EQ(f.rot, 90);
    EXPECT_TRUE(f.flip_h);
    EXPECT_FALSE(f.flip_v);
    EXPECT_EQ(f.x, 0);
    EXPECT_FALSE(f.h_align.has_value());
    EXPECT_FALSE(f.outside_cell);
    EXPECT_EQ(f.h_rel, RelativeFrom::Column);
    // An inline object has Column on both axes. With absolute position the vertical default is
    // Paragraph instead, as the RelativeBases test shows.
    EXPECT_EQ(f.v_rel, RelativeFrom::Column);
}

TEST(VmlStyle, WrapCases) {
    struct Case {
        std::string_view style, children;
        WrapKind wrap;
        WrapTextSide side;
    };
    // Without a wrapping type, or with "none", the sign of z-index decides: negative goes behind
    // the text, while a positive, missing or unreadable one goes in front. A real wrapping type
    // overrides that, so z-index -1 with Square stays Square. An unknown side falls back to
    // BothSides.
    const Case cases[] = {
        {"position:absolute;z-index:-251658240", "", WrapKind::BehindText, WrapTextSide::BothSides},
        {"POSITION:Absolute;z-index:1", R"(<w10:wrap type="none"/>)", WrapKind::InFrontOfText, WrapTextSide::BothSides},
        {"position:absolute", "", WrapKind::InFrontOfText, WrapTextSide::BothSides},
        {"position:absolute;z-index:x", "", WrapKind::InFrontOfText, WrapTextSide::BothSides},
        {"position:absolute;z-index:-1", R"(<w10:wrap type="Square" side="left"/>)", WrapKind::Square,
         WrapTextSide::Left},
        {"position:absolute", R"(<w10:wrap type="tight" side="largest"/>)", WrapKind::Tight, WrapTextSide::Largest},
        {"position:absolute", R"(<w10:wrap type="through" side="sideways"/>)", WrapKind::Through,
         WrapTextSide::BothSides},
        {"position:absolute", R"(<w10:wrap type="topAndBottom"/>)", WrapKind::TopAndBottom, WrapTextSide::BothSides},
        {"position:absolute", R"(<w10:wrap type="top-and-bottom"/>)", WrapKind::TopAndBottom, WrapTextSide::BothSides},
        // Only the first w10:wrap counts.
        {"position:absolute", R"(<w10:wrap type="none"/><w10:wrap type="square"/>)", WrapKind::InFrontOfText,
         WrapTextSide::BothSides},
        {"position:relative", R"(<w10:wrap type="square"/>)", WrapKind::Inline, WrapTextSide::BothSides},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + std::string(c.children));
        const doc::Float f = vml_float(c.style, c.children);
        EXPECT_EQ(f.wrap, c.wrap);
        EXPECT_EQ(f.wrap_text, c.side);
        // The z-index picks the layer but is not copied into z, which stays 0 even for -251658240.
        EXPECT_EQ(f.z, 0u);
    }
}

TEST(VmlStyle, RelativeBases) {
    struct Case {
        std::string_view value;
        RelativeFrom h, v;
    };
    // The same word is given to both axes and may fit just one of them. "char" and the left and
    // right margin areas have meaning horizontally, "line" and the top and bottom areas
    // vertically; the other axis then takes its default, Column or Paragraph.
    const Case cases[] = {
        {"margin", RelativeFrom::Margin, RelativeFrom::Margin},
        {"PAGE", RelativeFrom::Page, RelativeFrom::Page},
        {"char", RelativeFrom::Character, RelativeFrom::Paragraph},
        {"line", RelativeFrom::Column, RelativeFrom::Line},
        {"text", RelativeFrom::Column, RelativeFrom::Paragraph},
        {"left-margin-area", RelativeFrom::LeftMargin, RelativeFrom::Paragraph},
        {"right-margin-area", RelativeFrom::RightMargin, RelativeFrom::Paragraph},
        {"top-margin-area", RelativeFrom::Column, RelativeFrom::TopMargin},
        {"bottom-margin-area", RelativeFrom::Column, RelativeFrom::BottomMargin},
        {"inner-margin-area", RelativeFrom::InsideMargin, RelativeFrom::InsideMargin},
        {"outer-margin-area", RelativeFrom::OutsideMargin, RelativeFrom::OutsideMargin},
        {"elsewhere", RelativeFrom::Column, RelativeFrom::Paragraph},
    };
    for (const Case& c : cases) {
        const std::string style = "position:absolute;mso-position-horizontal-relative:" + std::string(c.value) +
                                  ";mso-position-vertical-relative:" + std::string(c.value);
        const doc::Float f = vml_float(style);
        EXPECT_EQ(f.h_rel, c.h) << c.value;
        EXPECT_EQ(f.v_rel, c.v) << c.value;
    }
    const doc::Float none = vml_float("position:absolute");
    // With no base given, the defaults match those for an unknown word.
    EXPECT_EQ(none.h_rel, RelativeFrom::Column);
    EXPECT_EQ(none.v_rel, RelativeFrom::Paragraph);
}

TEST(VmlStyle, PositionAlignmentAndDistances) {
    struct Case {
        std::string_view style;
        float x, y;
        std::optional<AnchorAlign> h, v;
        float dist, top, bottom;
    };
    // Offsets add up, margin-left 10 plus left 5 giving 15, and the sum is held to 14400 pt. An
    // unreadable part adds nothing, so top:-2cm alone gives -2 * 72 / 2.54 = -56.69. The single
    // side distance is the larger of left and right: 1pt against .1in = 7.2pt gives 7.2. Distances
    // are held to 0..1584, which turns -5pt into 0 and 2000pt into 1584. Alignment words are
    // case-sensitive, so "Center" sets none.
    const Case cases[] = {
        {"margin-left:10pt;left:5pt", 15, 0, {}, {}, 0, 0, 0},
        {"margin-top:20000pt", 0, 14400, {}, {}, 0, 0, 0},
        {"left:1in;top:-2cm;margin-top:x", 72, -56.692913f, {}, {}, 0, 0, 0},
        {"left:10000pt;margin-left:10000pt", 14400, 0, {}, {}, 0, 0, 0},
        {"mso-position-horizontal:center;mso-position-vertical:bottom", 0, 0, AnchorAlign::Center, AnchorAlign::End,
         0, 0, 0},
        {"mso-position-horizontal:Center;mso-position-vertical:absolute", 0, 0, {}, {}, 0, 0, 0},
        {"mso-wrap-distance-left:9pt;mso-wrap-distance-right:3pt;mso-wrap-distance-top:-5pt;"
         "mso-wrap-distance-bottom:2000pt",
         0, 0, {}, {}, 9, 0, 1584},
        {"mso-wrap-distance-left:1pt;mso-wrap-distance-right:.1in", 0, 0, {}, {}, 7.2f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const doc::Float f = vml_float("position:absolute;" + std::string(c.style), "", true);
        EXPECT_FLOAT_EQ(f.x, c.x);
        EXPECT_FLOAT_EQ(f.y, c.y);
        EXPECT_EQ(f.h_align, c.h);
        EXPECT_EQ(f.v_align, c.v);
        EXPECT_FLOAT_EQ(f.dist, c.dist);
        EXPECT_FLOAT_EQ(f.dist_top, c.top);
        EXPECT_FLOAT_EQ(f.dist_bottom, c.bottom);
        EXPECT_TRUE(f.outside_cell);
        EXPECT_FALSE(f.wrap_polygon.has_value());
    }
}

TEST(VmlStyle, ShapeTypeNumber) {
    // These elements are named locals because the cases hold pointers to them, so they have to
    // live until the loop ends.
    const XmlElement plain = drawing_fragment("<v:shape/>");
    const XmlElement own = drawing_fragment(R"(<v:shape o:spt="75"/>)");
    const XmlElement bad = drawing_fragment(R"(<v:shape o:spt="-1"/>)");
    const XmlElement type = drawing_fragment(R"(<v:shapetype o:spt=" +136 "/>)");
    const XmlElement big_type = drawing_fragment(R"(<v:shapetype o:spt="4294967296"/>)");
    struct Case {
        const XmlElement* shape;
        const XmlElement* shapetype;
        std::optional<std::string_view> ref;
        std::optional<uint32_t> want;
    };
    // Sources are tried in order: the shape's own o:spt, then the shapetype's, then the digits
    // after "_x0000_t" in the reference. An invalid number does not end the search: -1 and
    // 4294967296, one past the 32-bit limit, are both passed over and "_x0000_t12" yields 12. The
    // largest 32-bit value is still accepted, and " +136 " shows that blanks and a plus sign are
    // too.
    const Case cases[] = {
        {&plain, nullptr, "_x0000_t202", 202},
        {&plain, nullptr, "_x0000_t", std::nullopt},
        {&plain, nullptr, "_x0000_s1026", std::nullopt},
        {&plain, nullptr, std::nullopt, std::nullopt},
        {&own, &type, "_x0000_t202", 75},
        {&plain, &type, "_x0000_t202", 136},
        {&bad, &big_type, "_x0000_t12", 12},
        {&bad, &big_type, "_x0000_t4294967295", 4294967295u},
    };
    for (const Case& c : cases) EXPECT_EQ(read_vml_spt(*c.shape, c.shapetype, c.ref), c.want) << c.ref.value_or("-");
}

TEST(VmlStyle, TextBoxShapeType) {
    // Left open on purpose, so that cases can put blanks, text or extra children between the start
    // tag and the body.
    constexpr std::string_view kHead = R"(<v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202")"
                                       R"( path="m,l,21600r21600,l21600,xe">)";
    constexpr std::string_view kBody =
        R"(<v:stroke joinstyle="miter"/><v:path gradientshapeok="t" o:connecttype="rect"/></v:shapetype>)";
    struct Case {
        std::string xml;
        bool want;
    };
    // Blanks between children are harmless, but an added attribute, an unexpected child, stray
    // text or a nested element makes the definition count as something else. Five children are
    // accepted and six are not. The v:shape case cuts the last 14 characters, the length of
    // "</v:shapetype>", and appends the matching end tag to stay well-formed.
    const Case cases[] = {
        {std::string(kHead) + std::string(kBody), true},
        {std::string(kHead) + "\n  " + std::string(kBody), true},
        {R"(<v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" o:preferrelative="t">)" +
             std::string(kBody),
         false},
        {std::string(kHead) + R"(<v:fill on="f"/>)" + std::string(kBody), false},
        {std::string(kHead) + "x" + std::string(kBody), false},
        {R"(<v:shapetype id="_x0000_t75" o:spt="75">)" + std::string(kBody), false},
        {R"(<v:shape id="_x0000_t202" o:spt="202">)" + std::string(kBody).replace(kBody.size() - 14, 14, "</v:shape>"),
         false},
        {std::string(kHead) + R"(<v:stroke joinstyle="miter" dashstyle="dash"/></v:shapetype>)", false},
        {std::string(kHead) + R"(<v:path gradientshapeok="t"><v:f/></v:path></v:shapetype>)", false},
        {std::string(kHead) + "<v:stroke/><v:stroke/><v:stroke/><v:stroke/><v:stroke/></v:shapetype>", true},
        {std::string(kHead) + "<v:stroke/><v:stroke/><v:stroke/><v:stroke/><v:stroke/><v:stroke/></v:shapetype>",
         false},
        {R"(<v:shapetype id=")" + std::string(1025, 'i') + R"(" o:spt="202">)" + std::string(kBody), false},
    };
    for (const Case& c : cases) {
        // Inside a parent: the fragment root carries the namespace attributes.
        const XmlElement pict = drawing_fragment("<w:pict>" + c.xml + "</w:pict>");
        ASSERT_FALSE(pict.children.empty());
        // The shape follows w:pict with no blank between them, so the first child is an element
        // and the pointer can be dereferenced.
        EXPECT_EQ(is_textbox_shapetype(*pict.children.front().element()), c.want) << c.xml;
    }
}

}  // namespace
}  // namespace tressel::docx
