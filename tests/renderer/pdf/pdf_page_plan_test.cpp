// Planning a page for PDF drawing: which texts and pictures the PDF module
// draws itself, how the rest is cut into parts in painting order, and which pages are left
// whole to the SVG renderer.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/base64.h"
#include "renderer/pdf/pdf_page_plan.h"

namespace drel::render {
namespace {

// The root's viewBox equals its size, so coordinates in the body are already page coordinates. The
// small rectangle after the body cannot be drawn apart, so a plan for such a page ends with a part
// for it, and expected step orders have to count that part.
std::string page(std::string_view body) {
    return fmt::format(
        R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)~"
        "\n{}\n<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>\n</svg>\n",
        body);
}

// The plan's steps in painting order: a part by its id, a text by its text.
std::string step_order(const PdfPagePlan& plan) {
    // A part's entry already carries its leading #, as in "#drel-part-0". Steps of another kind
    // than Part are looked up among the texts, so this helper suits pages without pictures. A
    // blank follows each step, hence the trailing blank in the expected strings.
    std::string order;
    for (const PdfPageStep& s : plan.steps) {
        order += s.kind == PdfPageStep::Kind::Part ? plan.parts[s.index] : plan.texts[s.index].text;
        order += ' ';
    }
    return order;
}

constexpr std::string_view kFont = R"~(font-family="&quot;바탕&quot;, &apos;Noto Serif CJK KR&apos;,serif" font-size="12")~";

// One element placed alone on a page. With apart set, the plan must exist, hold exactly this text
// and leave no text element in its SVG; otherwise there must be no plan at all.
struct TextCase {
    const char* name;
    std::string element;
    bool apart;
};

TEST(PdfPagePlan, WhichTextsAreDrawnApart) {
    // The refusals go by form and not by effect: matrix(1 0 0 1 0 0) moves nothing and #000 is
    // plain black, yet both keep the text with the SVG renderer.
    const std::vector<TextCase> cases = {
        {"plain", fmt::format(R"~(<text x="10" y="20" {} fill="#000000">가</text>)~", kFont), true},
        {"without fill", fmt::format(R"~(<text x="10" y="20" {}>가</text>)~", kFont), true},
        {"bold italic", fmt::format(R"~(<text x="1" y="2" {} font-weight="bold" font-style="italic">가</text>)~", kFont),
         true},
        {"scaled", fmt::format(R"~(<text transform="translate(5,6) scale(0.9000,1)" {} fill="#102030">가</text>)~", kFont),
         true},
        {"reference", fmt::format(R"~(<text x="1" y="2" {}>&amp;&#xAC00;</text>)~", kFont), true},
        {"anchored", fmt::format(R"~(<text x="1" y="2" {} text-anchor="middle">가</text>)~", kFont), false},
        {"with an id", fmt::format(R"~(<text id="t" x="1" y="2" {}>가</text>)~", kFont), false},
        {"blank inside", fmt::format(R"~(<text x="1" y="2" {}>가 나</text>)~", kFont), false},
        {"only blanks", fmt::format(R"~(<text x="1" y="2" {}> </text>)~", kFont), false},
        {"a span", fmt::format(R"~(<text x="1" y="2" {}><tspan>가</tspan></text>)~", kFont), false},
        {"matrix", fmt::format(R"~(<text transform="matrix(1 0 0 1 0 0)" {}>가</text>)~", kFont), false},
        {"position and transform", fmt::format(R"~(<text x="1" transform="translate(5,6)" {}>가</text>)~", kFont),
         false},
        {"length with unit", fmt::format(R"~(<text x="1mm" y="2" {}>가</text>)~", kFont), false},
        {"short colour", fmt::format(R"~(<text x="1" y="2" {} fill="#000">가</text>)~", kFont), false},
        {"no fill", fmt::format(R"~(<text x="1" y="2" {} fill="none">가</text>)~", kFont), false},
        {"relative weight", fmt::format(R"~(<text x="1" y="2" {} font-weight="bolder">가</text>)~", kFont), false},
        {"no font size", R"~(<text x="1" y="2" font-family="serif">가</text>)~", false},
        {"escaped family", R"~(<text x="1" y="2" font-family="'a\62 c'" font-size="3">가</text>)~", false},
        {"style attribute", fmt::format(R"~(<text x="1" y="2" {} style="fill:red">가</text>)~", kFont), false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = plan_pdf_page(page(c.element));
        if (!c.apart) {
            // A page without any text to draw apart is drawn whole.
            EXPECT_FALSE(plan.has_value());
            continue;
        }
        ASSERT_TRUE(plan.has_value());
        ASSERT_EQ(plan->texts.size(), 1u);
        // A text left behind in the SVG would be painted twice, once by the renderer and once by
        // the PDF module.
        EXPECT_EQ(plan->svg.find("<text"), std::string::npos) << plan->svg;
    }
}

TEST(PdfPagePlan, TextPropertiesAreReadAsTheSvgRendererReadsThem) {
    // The first text places itself by x and y and has quoted names, a doubled blank inside a name,
    // a mixed-case colour and a decimal reference (44032 is U+AC00). The second places itself by a
    // transform and has no fill, which covers the default colour.
    const auto plan = plan_pdf_page(page(
        R"~(<text x="581.4609523809524" y="20.5" font-family="&quot;굴림&quot;, &apos;Malgun Gothic&apos;,Noto  Sans CJK KR,sans-serif" font-size="14.666666666666666" font-weight="bold" font-style="oblique" fill="#A0b1C2">&lt;&#44032;</text>)~"
        "\n"
        R"~(<text transform="translate(5.25,6) scale(0.9000,1)" font-family="serif" font-size="10" font-weight="300" font-style="italic">가</text>)~"));
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->texts.size(), 2u);
    const PdfTextRun& a = plan->texts[0];
    // Quotes and the blanks around names go, and the two blanks in "Noto  Sans" become one. The
    // names keep their order, since that is the order of fallback.
    EXPECT_EQ(a.family, "굴림,Malgun Gothic,Noto Sans CJK KR,sans-serif");
    EXPECT_EQ(a.text, "<가");
    // Single precision, as the SVG renderer parses numbers.
    EXPECT_EQ(a.x, static_cast<double>(581.4609523809524f));
    EXPECT_EQ(a.y, 20.5);
    EXPECT_EQ(a.size, static_cast<double>(14.666666666666666f));
    EXPECT_EQ(a.weight, 700);
    // Style is a code: oblique gives 1 here, italic gives 2 in the second text, and normal gives 0
    // in the test of placing groups below.
    EXPECT_EQ(a.style, 1);
    EXPECT_EQ(a.red, 0xA0);
    EXPECT_EQ(a.green, 0xB1);
    EXPECT_EQ(a.blue, 0xC2);
    EXPECT_FALSE(a.transformed);
    const PdfTextRun& b = plan->texts[1];
    EXPECT_TRUE(b.transformed);
    EXPECT_EQ(b.x, 5.25);
    EXPECT_EQ(b.y, 6.0);
    EXPECT_EQ(b.x_scale, static_cast<double>(0.9f));
    EXPECT_EQ(b.weight, 300);
    EXPECT_EQ(b.style, 2);
    EXPECT_EQ(b.red + b.green + b.blue, 0);  // black without a fill
}

struct ImageCase {
    const char* name;
    std::string element;
    bool apart;
};

TEST(PdfPagePlan, WhichPicturesAreDrawnApart) {
    // The same seven bytes stand behind both media types and both cases pass, so planning goes by
    // the declared type and does not compare it with the content.
    const std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
    const std::string jpeg = "data:image/jpeg;base64," + base::base64_encode(bytes);
    const std::string png = "data:image/png;base64," + base::base64_encode(bytes);
    const std::string box = R"~(x="1.5" y="2" width="30" height="40.25" preserveAspectRatio="none")~";
    // The viewport shows 8 by 4 units on 20 by 10, a factor of 2.5 both ways, while the picture in
    // it measures 16 by 8. Of the picture's width only the range from 2 to 10 is seen, so this is
    // a crop. The cases that use it add the closing tag.
    const std::string view = R"~(<svg x="5" y="6" width="20" height="10" viewBox="2 0 8 4" preserveAspectRatio="none">)~";
    // Most refusals fall into three groups: a box that the picture need not fill exactly or that
    // has no area, data that is not embedded as valid base64 of a JPEG or PNG, and a viewport that
    // is more than a plain crop of one picture.
    const std::vector<ImageCase> cases = {
        {"jpeg", fmt::format(R"~(<image {} href="{}"/>)~", box, jpeg), true},
        {"png", fmt::format(R"~(<image {} href="{}"/>)~", box, png), true},
        {"without a position", fmt::format(R"~(<image width="3" height="4" preserveAspectRatio="none" href="{}"/>)~", jpeg),
         true},
        {"cropped in a viewport", fmt::format(R"~({}<image width="16" height="8" preserveAspectRatio="none" href="{}"/></svg>)~",
                                              view, jpeg),
         true},
        {"kept proportions", fmt::format(R"~(<image x="1" y="2" width="3" height="4" href="{}"/>)~", jpeg), false},
        {"aligned", fmt::format(R"~(<image x="1" y="2" width="3" height="4" preserveAspectRatio="xMidYMid meet" href="{}"/>)~", jpeg),
         false},
        {"a filter", fmt::format(R"~(<image {} href="{}" filter="url(#f)"/>)~", box, jpeg), false},
        {"an old link", fmt::format(R"~(<image {} xlink:href="{}"/>)~", box, jpeg), false},
        {"no size", fmt::format(R"~(<image x="1" y="2" preserveAspectRatio="none" href="{}"/>)~", jpeg), false},
        {"no area", fmt::format(R"~(<image x="1" y="2" width="0" height="4" preserveAspectRatio="none" href="{}"/>)~", jpeg),
         false},
        {"a file", fmt::format(R"~(<image {} href="file:///etc/passwd"/>)~", box), false},
        {"a gif", fmt::format(R"~(<image {} href="data:image/gif;base64,R0lGODlh"/>)~", box), false},
        {"broken base64", fmt::format(R"~(<image {} href="{}!"/>)~", box, jpeg), false},
        {"empty data", fmt::format(R"~(<image {} href="data:image/png;base64,"/>)~", box), false},
        {"a viewport keeping proportions",
         fmt::format(R"~(<svg x="5" y="6" width="20" height="10" viewBox="2 0 8 4"><image width="16" height="8" preserveAspectRatio="none" href="{}"/></svg>)~",
                     jpeg),
         false},
        {"a viewport holding more",
         fmt::format(R"~({}<image width="16" height="8" preserveAspectRatio="none" href="{}"/><rect width="1" height="1"/></svg>)~",
                     view, jpeg),
         false},
        {"a viewport without a view box",
         fmt::format(R"~(<svg x="5" y="6" width="20" height="10" preserveAspectRatio="none"><image width="16" height="8" preserveAspectRatio="none" href="{}"/></svg>)~",
                     jpeg),
         false},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = plan_pdf_page(page(c.element));
        if (!c.apart) {
            EXPECT_FALSE(plan.has_value());
            continue;
        }
        ASSERT_TRUE(plan.has_value());
        ASSERT_EQ(plan->images.size(), 1u);
        EXPECT_EQ(plan->images[0].bytes, bytes);
        EXPECT_EQ(plan->svg.find("<image"), std::string::npos) << plan->svg;
        // A cropping viewport has to leave the SVG together with its picture. The root begins with
        // "<svg xmlns", so this search does not hit it.
        EXPECT_EQ(plan->svg.find("<svg x="), std::string::npos) << plan->svg;
    }
}

TEST(PdfPagePlan, PicturesKeepTheirBoxViewportAndPlaceInThePaintingOrder) {
    const std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G'};
    const std::string png = "data:image/png;base64," + base::base64_encode(bytes);
    const auto plan = plan_pdf_page(page(fmt::format(
        "<defs><clipPath id=\"c\"><rect x=\"1\" y=\"2\" width=\"30\" height=\"40\"/></clipPath></defs>\n"
        "<text x=\"1\" y=\"2\" font-family=\"serif\" font-size=\"3\">A</text>\n"
        "<rect width=\"5\" height=\"5\"/>\n"
        "<image x=\"10.1\" y=\"20\" width=\"30\" height=\"40\" preserveAspectRatio=\"none\" href=\"{0}\"/>\n"
        "<g clip-path=\"url(#c)\"><svg x=\"5\" y=\"6\" width=\"20\" height=\"10\" viewBox=\"2 0.5 8 4\" "
        "preserveAspectRatio=\"none\"><image width=\"16\" height=\"8\" preserveAspectRatio=\"none\" href=\"{0}\"/></svg></g>\n",
        png)));
    ASSERT_TRUE(plan);
    using K = PdfPageStep::Kind;
    std::vector<std::pair<K, uint32_t>> order;
    for (const PdfPageStep& s : plan->steps) order.emplace_back(s.kind, s.index);
    // Steps index separate lists, so texts, parts and pictures count from 0 on their own. The
    // definitions yield no step, and neither does the clip group, as its only content is taken
    // out. Part 1 is the closing rectangle from page().
    const std::vector<std::pair<K, uint32_t>> want = {{K::Text, 0}, {K::Part, 0}, {K::Image, 0}, {K::Image, 1},
                                                      {K::Part, 1}};
    EXPECT_EQ(order, want);
    ASSERT_EQ(plan->images.size(), 2u);
    const PdfImage& a = plan->images[0];
    EXPECT_EQ(a.mime, "image/png");
    EXPECT_EQ(a.x, static_cast<double>(10.1f));
    EXPECT_EQ(a.y, 20.0);
    EXPECT_EQ(a.width, 30.0);
    EXPECT_EQ(a.height, 40.0);
    EXPECT_FALSE(a.in_view);
    EXPECT_EQ(a.clip, 0u);
    const PdfImage& b = plan->images[1];
    // A missing position counts as 0. The box stays in the viewport's own units: the width is 16,
    // not the 40 it would cover on the page at a factor of 2.5.
    EXPECT_EQ(b.x, 0.0);
    EXPECT_EQ(b.width, 16.0);
    ASSERT_TRUE(b.in_view);
    EXPECT_EQ(b.view.x, 5.0);
    EXPECT_EQ(b.view.height, 10.0);
    EXPECT_EQ(b.view_box.x, 2.0);
    EXPECT_EQ(b.view_box.y, 0.5);
    EXPECT_EQ(b.view_box.width, 8.0);
    EXPECT_EQ(b.view_box.height, 4.0);
    // Only the clipPath's rectangle is listed; the viewport's edge is carried by view and not
    // added to the clips.
    ASSERT_EQ(plan->clips[b.clip].size(), 1u);
    EXPECT_EQ(plan->clips[b.clip][0].width, 30.0);
    EXPECT_EQ(plan->svg.find("base64"), std::string::npos) << plan->svg;
}

TEST(PdfPagePlan, OtherElementsAreCutIntoPartsInPaintingOrder) {
    const std::string svg = page(
        "<defs><clipPath id=\"c1\"><rect x=\"1\" y=\"2\" width=\"30\" height=\"40\"/></clipPath>"
        "<clipPath id=\"c2\"><rect x=\"5\" y=\"6\" width=\"7\" height=\"8\"/></clipPath></defs>\n"
        "<rect id=\"bg\" width=\"5\" height=\"5\"/>\n"
        "<text x=\"1\" y=\"2\" font-family=\"serif\" font-size=\"3\">A</text>\n"
        "<g clip-path=\"url(#c1)\"><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/>"
        "<text x=\"3\" y=\"4\" font-family=\"serif\" font-size=\"3\">B</text>"
        "<g clip-path=\"url(#c2)\"><text x=\"5\" y=\"6\" font-family=\"serif\" font-size=\"3\">C</text></g></g>\n"
        "<g opacity=\"0.5\"><text x=\"7\" y=\"8\" font-family=\"serif\" font-size=\"3\">D</text></g>\n"
        "<text x=\"9\" y=\"10\" font-family=\"serif\" font-size=\"3\">E</text>");
    const auto plan = plan_pdf_page(svg);
    ASSERT_TRUE(plan);
    // The bg rectangle is part 0 and the line part 1. B and C follow each other directly because
    // nothing else is painted between them. The opacity group is part 2 and the closing rectangle
    // part 3.
    const std::string order = step_order(*plan);
    // The text inside the group with opacity stays with the SVG renderer.
    EXPECT_EQ(order, "#drel-part-0 A #drel-part-1 B C #drel-part-2 E #drel-part-3 ");
    EXPECT_NE(plan->svg.find("<defs><clipPath id=\"c1\">"), std::string::npos) << plan->svg;
    EXPECT_NE(plan->svg.find("<g id=\"drel-part-0\"><rect id=\"bg\" width=\"5\" height=\"5\"/></g>"),
              std::string::npos)
        << plan->svg;
    // The part's wrapper sits inside the clip group, so the line stays clipped. The opacity group
    // below is wrapped from outside instead, since opacity applies to the combined result of the
    // group and its content cannot be taken apart.
    EXPECT_NE(plan->svg.find("<g clip-path=\"url(#c1)\"><g id=\"drel-part-1\"><line"), std::string::npos)
        << plan->svg;
    EXPECT_NE(plan->svg.find("<g id=\"drel-part-2\"><g opacity=\"0.5\"><text x=\"7\""), std::string::npos)
        << plan->svg;
    EXPECT_EQ(plan->svg.find(">A<"), std::string::npos);
    EXPECT_EQ(plan->svg.find(">C<"), std::string::npos);

    ASSERT_EQ(plan->texts.size(), 4u);
    // A clip is an index into the plan's clip lists. Entry 0 is the empty list, used by A and E,
    // which stand outside the clip groups.
    EXPECT_EQ(plan->texts[0].clip, 0u);
    EXPECT_TRUE(plan->clips[0].empty());
    const auto& b = plan->clips[plan->texts[1].clip];
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].x, 1.0);
    EXPECT_EQ(b[0].height, 40.0);
    // Nested clips are gathered into one list from the outside in: C has the rectangle of c1 first
    // and that of c2 second, with x 5 and width 7. It has to be cut to both.
    const auto& c = plan->clips[plan->texts[2].clip];
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[1].x, 5.0);
    EXPECT_EQ(c[1].width, 7.0);
    EXPECT_EQ(plan->texts[3].clip, 0u);
}

// A drawn equation is a group that places and scales its content to the
// control's box, often by unequal factors; its texts are drawn apart at
// their place on the page (the SVG renderer would set the glyphs of such a
// text at the advances of the unscaled font, so that they overlap).
TEST(PdfPagePlan, TextsOfAPlacingGroupAreDrawnApartWhereTheGroupPutsThem) {
    const std::string svg = page(
        "<defs><clipPath id=\"c\"><rect x=\"0\" y=\"0\" width=\"100\" height=\"50\"/></clipPath></defs>\n"
        "<g clip-path=\"url(#c)\"><g transform=\"translate(10,20) scale(0.5,2)\" font-family=\"serif\" "
        "font-style=\"normal\" font-weight=\"normal\">"
        "<text x=\"4\" y=\"3\" font-size=\"10\" fill=\"#102030\">12</text>"
        "<line x1=\"0\" y1=\"5\" x2=\"8\" y2=\"5\" stroke=\"#000000\"/>"
        "<text x=\"2\" y=\"9\" font-size=\"7\" font-style=\"italic\" font-family=\"sans-serif\">x</text>"
        "<text x=\"1\" y=\"1\" font-size=\"7\" clip-path=\"url(#c)\">y</text>"
        "</g></g>");
    const auto plan = plan_pdf_page(svg);
    ASSERT_TRUE(plan);
    const std::string order = step_order(*plan);
    // The clipped text stays with the SVG renderer; the last part is the page's closing rectangle.
    EXPECT_EQ(order, "12 #drel-part-0 x #drel-part-1 #drel-part-2 ");
    // The part stays inside the group, which still places it.
    EXPECT_NE(plan->svg.find("font-weight=\"normal\"><g id=\"drel-part-0\"><line"), std::string::npos) << plan->svg;
    EXPECT_NE(plan->svg.find(">y</text>"), std::string::npos) << plan->svg;
    ASSERT_EQ(plan->texts.size(), 2u);
    const PdfTextRun& a = plan->texts[0];
    EXPECT_TRUE(a.transformed);
    EXPECT_EQ(a.x, 12.0);  // 10 + 0.5 x 4
    EXPECT_EQ(a.y, 26.0);  // 20 + 2 x 3
    // The vertical factor goes into the size, 10 x 2 = 20, and x_scale keeps the horizontal factor
    // relative to it, 0.5 / 2 = 0.25. Across, that gives 20 x 0.25 = 5, the same as 10 x 0.5.
    EXPECT_EQ(a.size, 20.0);
    EXPECT_EQ(a.x_scale, 0.25);
    EXPECT_EQ(a.family, "serif");
    EXPECT_EQ(a.style, 0);
    EXPECT_EQ(a.red, 0x10);
    EXPECT_EQ(a.clip, 1u);  // under the outer clip, in page space
    const PdfTextRun& b = plan->texts[1];
    EXPECT_EQ(b.family, "sans-serif");  // its own properties win
    EXPECT_EQ(b.style, 2);
    EXPECT_EQ(b.size, 14.0);

    // Groups that do more than place and set the font keep their texts.
    const std::string text = "<text x=\"1\" y=\"2\" font-size=\"3\">A</text>";
    // In order: a rotation, a mirroring scale, a scale without a translation, an opacity, and a
    // group that names no font family although the text has none either. The text is the only
    // candidate on its page, so a refusal shows as a missing plan.
    for (const std::string group : {
             "<g transform=\"translate(1,2) rotate(3)\" font-family=\"serif\">",
             "<g transform=\"translate(1,2) scale(-1,1)\" font-family=\"serif\">",
             "<g transform=\"scale(2,2)\" font-family=\"serif\">",
             "<g transform=\"translate(1,2)\" font-family=\"serif\" opacity=\"0.5\">",
             "<g transform=\"translate(1,2)\">",
         }) {
        SCOPED_TRACE(group);
        EXPECT_FALSE(plan_pdf_page(page(group + text + "</g>")).has_value());
    }
    // Nor does a text that places itself inside such a group.
    EXPECT_FALSE(plan_pdf_page(page("<g transform=\"translate(1,2)\" font-family=\"serif\"><text "
                                    "transform=\"translate(5,6) scale(0.9,1)\" font-size=\"3\">A</text></g>"))
                     .has_value());
}

TEST(PdfPagePlan, ClipsThatAreNotOnePlainRectangleKeepTheirTexts) {
    // In order: a shape other than a rectangle, units relative to the clipped object, a
    // transformed rectangle, two rectangles, one without area, an id used twice, and an id that no
    // clipPath has.
    const std::vector<std::string> defs = {
        R"~(<clipPath id="k"><circle r="3"/></clipPath>)~",
        R"~(<clipPath id="k" clipPathUnits="objectBoundingBox"><rect width="1" height="1"/></clipPath>)~",
        R"~(<clipPath id="k"><rect width="1" height="1" transform="rotate(3)"/></clipPath>)~",
        R"~(<clipPath id="k"><rect width="1" height="1"/><rect width="2" height="2"/></clipPath>)~",
        R"~(<clipPath id="k"><rect width="0" height="1"/></clipPath>)~",
        R"~(<clipPath id="k"><rect width="1" height="1"/></clipPath><rect id="k"/>)~",
        R"~(<clipPath id="other"><rect width="1" height="1"/></clipPath>)~",
    };
    for (const std::string& d : defs) {
        SCOPED_TRACE(d);
        // B lies outside the clip group and can be drawn apart, so a plan exists and shows that A
        // alone is refused. A clip that cannot be used does not send the whole page to the SVG
        // renderer.
        const auto plan = plan_pdf_page(page(
            fmt::format("<defs>{}</defs><g clip-path=\"url(#k)\"><text x=\"1\" y=\"2\" font-family=\"serif\" "
                        "font-size=\"3\">A</text></g><text x=\"1\" y=\"2\" font-family=\"serif\" "
                        "font-size=\"3\">B</text>",
                        d)));
        ASSERT_TRUE(plan);
        ASSERT_EQ(plan->texts.size(), 1u);
        EXPECT_EQ(plan->texts[0].text, "B");
        EXPECT_NE(plan->svg.find(">A</text>"), std::string::npos);
    }
}

TEST(PdfPagePlan, PagesDrawnWhole) {
    const std::string text = R"~(<text x="1" y="2" font-family="serif" font-size="3">A</text>)~";
    // Something about the page as a whole rules out planning here. A style sheet or a font size on
    // the root can affect texts from outside their own attributes, a view box of 40 by 20 on 20 by
    // 10 halves all sizes, and an element already called drel-part-0 would clash with the ids
    // given to parts.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a style sheet", page("<style>text { fill: red }</style>" + text)},
        {"the root's own properties",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" font-size="20">)~" + text + "</svg>"},
        {"a scaling view box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 40 20">)~" + text +
             "</svg>"},
        {"sizes with units", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="20mm" height="10mm">)~" + text +
                                 "</svg>"},
        {"the part names in use", page("<rect id=\"drel-part-0\"/>" + text)},
        {"a processing instruction", page("<?foo bar?>" + text)},
        {"a document type", "<!DOCTYPE svg>" + page(text)},
        {"broken markup", page(text + "<g>")},
        {"not an SVG", "<html>" + text + "</html>"},
    };
    for (const auto& [name, svg] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(plan_pdf_page(svg).has_value());
    }
    // The same text on a plain page is drawn apart.
    EXPECT_TRUE(plan_pdf_page(page(text)).has_value());
    // An XML declaration is accepted, unlike the processing instruction above, and so is a root
    // without a viewBox.
    EXPECT_TRUE(plan_pdf_page(R"~(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)~" +
                              text + "</svg>")
                    .has_value());
}

}  // namespace
}  // namespace drel::render
