/*
 * Checks the decisions on whether a piece of drawing markup fits the document model or has to be
 * kept as it stands. The predicates for picture properties, blips, non-visual properties and shape
 * geometry are run over tables of small XML fragments, each paired with the expected answer: true
 * when the model can express everything in it, false when something would be lost. The last test
 * covers what follows a false answer, where embedded_markup stores an element's text together with
 * the relationships it names.
 */
#include "docx/read/kept_markup.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::fragment;

// Begins with a space because it is put straight after the element name. The attribute strings in
// the tables begin with one for the same reason.
constexpr std::string_view kPic = " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

// Builds an element that declares the pic prefix itself. An empty inner text still gives a start
// and an end tag, so the "nothing inside" rows need no special form.
XmlElement pic_fragment(std::string_view name, std::string_view attrs, std::string_view inner) {
    return fragment("<" + std::string(name) + std::string(kPic) + std::string(attrs) + ">" + std::string(inner) + "</" +
                    std::string(name) + ">");
}

// One unsupported detail is enough for false, at any depth: a line with a plain fill passes, yet
// the same kind of line with a tail end does not. Values count as well as names, since bwMode
// "auto" passes and "gray" fails. An adjustment value is accepted on roundRect but not on ellipse,
// and a second glow fails the effect list.
TEST(KeptMarkup, PictureShapePropertiesKeptOnlyBeyondTheModel) {
    const struct {
        std::string_view attrs, inner;
        bool modelled;
    } cases[] = {
        {"", "", true},
        {" bwMode=\"auto\"", R"(<a:xfrm rot="60000"><a:off x="0" y="0"/><a:ext cx="1" cy="1"/></a:xfrm>)"
                             R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)", true},
        {"", R"(<a:prstGeom prst="roundRect"><a:avLst><a:gd name="adj" fmla="val 8000"/></a:avLst></a:prstGeom>)", true},
        {"", R"(<a:noFill/><a:ln w="9525" cap="rnd"><a:solidFill><a:schemeClr val="tx1"><a:lumMod val="50000"/>)"
             R"(</a:schemeClr></a:solidFill><a:prstDash val="dash"/><a:miter lim="800000"/></a:ln>)", true},
        {"", R"(<a:effectLst><a:outerShdw blurRad="1"><a:srgbClr val="000000"/></a:outerShdw><a:softEdge rad="2"/></a:effectLst>)", true},
        // What the appearance has no place for keeps the whole element.
        {" bwMode=\"gray\"", "", false},
        {"", R"(<a:prstGeom prst="star7"><a:avLst/></a:prstGeom>)", false},
        {"", R"(<a:prstGeom prst="ellipse"><a:avLst><a:gd name="adj" fmla="val 1"/></a:avLst></a:prstGeom>)", false},
        {"", R"(<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)", false},
        {"", R"(<a:ln><a:gradFill/></a:ln>)", false},
        {"", R"(<a:ln><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:tailEnd type="arrow"/></a:ln>)", false},
        {"", R"(<a:ln algn="ctr"/>)", false},
        {"", R"(<a:effectLst><a:innerShdw/></a:effectLst>)", false},
        {"", R"(<a:effectLst><a:glow/><a:glow/></a:effectLst>)", false},
        {"", R"(<a:scene3d/>)", false},
        {"", R"(<a:extLst><a:ext uri="x"/></a:extLst>)", false},
        {"", R"(<a:xfrm><a:chOff x="0" y="0"/></a:xfrm>)", false},
    };
    // The rows have no names, so the markup itself is printed to identify a failing one.
    for (const auto& c : cases)
        EXPECT_EQ(picture_properties_modelled(pic_fragment("pic:spPr", c.attrs, c.inner)), c.modelled) << c.attrs << c.inner;
}

// An embedded image passes, a linked one does not. Extensions are judged by their uri: one blip
// row with an extension passes and another, differing in the uri, fails.
TEST(KeptMarkup, PictureBlipAndNonVisualKeptOnlyBeyondTheModel) {
    const struct {
        std::string_view xml;
        bool modelled;
    } blips[] = {
        {R"(<a:blip r:embed="rId4"/>)", true},
        {R"(<a:blip r:embed="rId4" cstate="print"><a:alphaModFix amt="70000"/><a:extLst>)"
         R"(<a:ext uri="{28a0092b-c50c-407e-a947-70e740481c1c}"/></a:extLst></a:blip>)", true},
        {R"(<a:blip r:embed="rId4"><a:grayscl/></a:blip>)", false},
        {R"(<a:blip r:link="rId4"/>)", false},
        {R"(<a:blip r:embed="rId4"><a:extLst><a:ext uri="{96DAC541-7B7A-43D3-8B79-37D633B846F1}"/></a:extLst></a:blip>)", false},
    };
    for (const auto& c : blips) EXPECT_EQ(picture_blip_modelled(fragment(c.xml)), c.modelled) << c.xml;
    // The unknown attribute "form" fails just as the link child does, so attributes outside the
    // accepted set are not silently dropped.
    const struct {
        std::string_view attrs, inner;
        bool modelled;
    } nonvisual[] = {
        {R"( id="3" name="Picture 1" descr="a" title="b" hidden="0")", "", true},
        {R"( id="3" name="p")", R"(<a:extLst><a:ext uri="{C183D7F6-B498-43B3-948B-1728B52AA6E4}"/></a:extLst>)", true},
        {R"( id="3" name="p")", R"(<a:hlinkClick r:id="rId9"/>)", false},
        {R"( id="3" name="p" form="1")", "", false},
    };
    for (const auto& c : nonvisual)
        EXPECT_EQ(picture_nonvisual_modelled(pic_fragment("pic:cNvPr", c.attrs, c.inner)), c.modelled) << c.attrs << c.inner;
}

// The answer depends on the kind the shape was read as: rect fits both Rectangle and TextBox,
// while star7 read as Rectangle fails because the kind would lose the star. A solid fill passes
// here although it fails for a picture. Missing geometry passes for Rectangle.
TEST(KeptMarkup, ShapeGeometryKeptOnlyBeyondTheKind) {
    using doc::ShapeKind;
    const struct {
        std::string_view inner;
        ShapeKind kind;
        bool modelled;
    } cases[] = {
        {"", ShapeKind::Rectangle, true},
        {R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)",
         ShapeKind::Rectangle, true},
        {R"(<a:prstGeom prst="rect"/>)", ShapeKind::TextBox, true},
        {R"(<a:prstGeom prst="roundRect"><a:avLst><a:gd name="adj" fmla="val 9000"/></a:avLst></a:prstGeom>)",
         ShapeKind::RoundedRectangle, true},
        {R"(<a:prstGeom prst="bentConnector3"><a:avLst/></a:prstGeom>)", ShapeKind::ElbowConnector, true},
        {R"(<a:custGeom/>)", ShapeKind::Freeform, true},
        {R"(<a:prstGeom prst="star7"><a:avLst/></a:prstGeom>)", ShapeKind::Rectangle, false},
        {R"(<a:prstGeom prst="rightArrow"><a:avLst><a:gd name="adj1" fmla="val 1"/></a:avLst></a:prstGeom>)",
         ShapeKind::Arrow, false},
        {R"(<a:prstGeom prst="rect"/><a:sp3d/>)", ShapeKind::Rectangle, false},
        {R"(<a:scene3d/>)", ShapeKind::Rectangle, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shape_geometry_modelled(fragment("<a:spPr>" + std::string(c.inner) + "</a:spPr>"), c.kind), c.modelled)
            << c.inner;
}

// The fragment has four reference attributes but yields two entries. The second use of rId1 adds
// nothing, and rId9 is left out because no relationship has that id. Entries follow the order of
// first appearance and copy the type, target and flag of the relationship.
TEST(KeptMarkup, EmbeddedMarkupNamesEachReferenceOnce) {
    const std::vector<Relationship> rels = {
        {"rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", "word/media/a.png", false},
        {"rId2", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink", "https://x.test/", true},
    };
    const XmlElement e = fragment(R"(<a:blip r:embed="rId1"><a:x r:link="rId2"/><a:y r:embed="rId1"/><a:z r:id="rId9"/></a:blip>)");
    const doc::Embedded kept = embedded_markup(e, rels);
    EXPECT_NE(kept.xml.find("a:blip"), std::string::npos);
    ASSERT_EQ(kept.refs.size(), 2u);
    EXPECT_EQ(kept.refs[0], (doc::EmbeddedRef{"rId1", rels[0].rel_type, "word/media/a.png", false}));
    EXPECT_EQ(kept.refs[1], (doc::EmbeddedRef{"rId2", rels[1].rel_type, "https://x.test/", true}));
}

}  // namespace
}  // namespace tressel::docx
