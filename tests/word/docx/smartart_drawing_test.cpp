// SmartArt drawing parts as graphic items: the shape tree and its group
// transforms, the fit into the frame, each shape's picture, kind, outline or
// polygon, fill and line, and its text as positioned lines.
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "docx/smart_art/drawing_shapes.h"
#include "docx/xml.h"

namespace tressel::docx {
namespace {

using doc::GraphicItem;
using doc::Rgb;
namespace item = doc::item;

// The fragments below use the dsp, a and r prefixes without declaring them, so this goes on the
// outermost element of each parsed text. Without it the prefixes would be unbound.
constexpr std::string_view kNs =
    R"(xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// The tests rely on the order: accent1 must resolve to entry 4 and accent2 to entry 5.
const std::vector<Rgb> kPalette = {{0, 0, 0},       {255, 255, 255}, {14, 40, 65},   {232, 232, 232},
                                   {21, 96, 130},   {233, 113, 50},  {25, 107, 36},  {15, 158, 213},
                                   {160, 43, 147},  {78, 167, 46},   {70, 120, 134}, {150, 96, 125}};

// A parse error marks the test as failed but does not stop it: the caller goes on with an empty
// element, and the failure message shows the XML.
XmlElement tree(const std::string& xml) {
    auto t = read_xml_limited(xml);
    EXPECT_TRUE(t) << xml;
    return t ? std::move(*t) : XmlElement{};
}

// One shape of a 100 x 50 pt box at the origin, 1 EMU to the point.
std::vector<GraphicItem> one_shape(std::string_view inner, const MediaResolver& media = {}) {
    const XmlElement sp = tree(fmt::format("<dsp:sp {}>{}</dsp:sp>", kNs, inner));
    std::vector<GraphicItem> items;
    // The box is passed in directly and the transform is the default one, so the size does not
    // come from the XML. That is why a shape without any properties still draws at 100 x 50.
    read_smartart_drawing_shape(sp, DrawingTransform{}, DrawingBox{0, 0, 100, 50}, kPalette, 1.0f, media, items);
    return items;
}

// The attributes are pasted straight after the tag name, so a caller must begin them with a space,
// as in " rot=\"5400000\"". The offset and extent repeat the box that one_shape passes.
std::string sp_pr(std::string_view xfrm_attrs, std::string_view rest) {
    return fmt::format("<dsp:spPr><a:xfrm{}><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"50\"/></a:xfrm>{}</dsp:spPr>",
                       xfrm_attrs, rest);
}

std::string geom(std::string_view prst, std::string_view guides = "") {
    return fmt::format("<a:prstGeom prst=\"{}\"><a:avLst>{}</a:avLst></a:prstGeom>", prst, guides);
}

// Gives null both for an index past the end and for an item of another kind. The pointer leads
// into the vector, so with a temporary vector it may only be tested within the same expression.
const item::Shape* shape_at(const std::vector<GraphicItem>& items, size_t i) {
    return i < items.size() ? std::get_if<item::Shape>(&items[i]) : nullptr;
}
const item::Path* path_at(const std::vector<GraphicItem>& items, size_t i) {
    return i < items.size() ? std::get_if<item::Path>(&items[i]) : nullptr;
}
// Counts every segment but Close, the opening Move included: a rectangle of one Move, three Lines
// and a Close has 4 points.
size_t points_of(const item::Path& p) {
    size_t n = 0;
    for (const auto& s : p.segs) n += std::holds_alternative<doc::seg::Close>(s) ? 0 : 1;
    return n;
}
bool closed(const item::Path& p) { return !p.segs.empty() && std::holds_alternative<doc::seg::Close>(p.segs.back()); }

TEST(SmartArtDrawingShape, BareShapeAndTransform) {
    auto items = one_shape("");
    ASSERT_EQ(items.size(), 1u);
    const item::Shape* s = shape_at(items, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, doc::ShapeKind::Rectangle);
    EXPECT_EQ(s->rect, (doc::Quad{0, 0, 100, 50}));
    EXPECT_FALSE(s->fill);
    EXPECT_FALSE(s->stroke);
    // The default width is reported even though there is no stroke colour. An explicit a:noFill
    // line gives 0 instead, as a later test checks.
    EXPECT_EQ(s->stroke_width, 0.75f);

    // A rectangle turned by 90 degrees is a path turned about the box centre.
    items = one_shape(sp_pr(" rot=\"5400000\"", ""));
    const item::Path* p = path_at(items, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(points_of(*p), 4u);
    EXPECT_TRUE(closed(*p));
    // Worked through: the centre is (50, 25), so the corner (0, 0) lies at (-50, -25) from it. A
    // clockwise quarter turn with y pointing down maps (x, y) to (-y, x), giving (25, -50), and
    // adding the centre gives (75, -25).
    const auto& first = std::get<doc::seg::Move>(p->segs[0]);
    EXPECT_NEAR(first.x, 75, 1e-3);
    EXPECT_NEAR(first.y, -25, 1e-3);
    // -5,400,000 is 270 degrees; 21,600,000 is none at all.
    items = one_shape(sp_pr(" rot=\"-5400000\"", ""));
    ASSERT_TRUE(path_at(items, 0));
    // Here the offset (-50, -25) maps to (y, -x) = (-25, 50), so the first corner lands at (25,
    // 75).
    EXPECT_NEAR(std::get<doc::seg::Move>(path_at(items, 0)->segs[0]).x, 25, 1e-3);
    // A full turn must be reduced to zero before the choice between shape and path is made, or a
    // plain rectangle would become a path.
    EXPECT_TRUE(shape_at(one_shape(sp_pr(" rot=\"21600000\"", "")), 0));
    // "true" flips, "True" does not.
    EXPECT_TRUE(path_at(one_shape(sp_pr(" flipH=\"true\"", "")), 0));
    EXPECT_TRUE(shape_at(one_shape(sp_pr(" flipH=\"True\"", "")), 0));

    // A box whose corner is not finite gives nothing, text included.
    const XmlElement sp = tree(fmt::format("<dsp:sp {}><dsp:txBody><a:p><a:r><a:t>x</a:t></a:r></a:p></dsp:txBody></dsp:sp>", kNs));
    std::vector<GraphicItem> none;
    // The shape has text on purpose: an empty result shows that the box check comes before both
    // the outline and the text.
    read_smartart_drawing_shape(sp, DrawingTransform{}, DrawingBox{0, 0, INFINITY, 50}, kPalette, 1, {}, none);
    EXPECT_TRUE(none.empty());
    // Beyond 14,400 points the rectangle is clamped.
    std::vector<GraphicItem> big;
    read_smartart_drawing_shape(sp, DrawingTransform{}, DrawingBox{0, 0, 20'000, 50}, kPalette, 1, {}, big);
    ASSERT_TRUE(shape_at(big, 0));
    EXPECT_EQ(shape_at(big, 0)->rect[2], 14'400.0f);
}

TEST(SmartArtDrawingShape, KindsOutlinesAndPolygons) {
    struct Case {
        std::string inner;
        const char* what;
        std::optional<doc::ShapeKind> kind;  // a Shape item of this kind, else a path
        size_t points = 0;                   // of the first path
    };
    // 2,700,000 is 45 degrees. Turning splits the presets in two: ellipse, heart and star stay
    // Shape items with the unturned box as their rectangle, while can and roundRect become paths.
    const std::string turned = " rot=\"2700000\"";
    // For straight-edged presets the number is the count of corners. A rightArrow has 7: two at
    // the tail, two where the shaft meets the head, two at the back of the head and the tip. A
    // leftRightArrow has two heads of five, so 10.
    const Case cases[] = {
        {sp_pr(turned, geom("ellipse")), "turned ellipse", doc::ShapeKind::Ellipse},
        {sp_pr(turned, geom("heart")), "turned heart", doc::ShapeKind::Heart},
        {sp_pr(turned, geom("can")), "turned can", std::nullopt, 4},
        {sp_pr(turned, geom("star5", "<a:gd name=\"adj\" fmla=\"val 19098\"/>")), "turned star5 with a guide",
         doc::ShapeKind::Star},
        {sp_pr("", geom("roundRect", "<a:gd name=\"adj\" fmla=\"val 30000\"/>")), "roundRect with a guide",
         doc::ShapeKind::RoundedRectangle},
        {sp_pr(turned, geom("roundRect", "<a:gd name=\"adj\" fmla=\"val 30000\"/>")), "turned roundRect", std::nullopt, 28},
        {sp_pr("", geom("gear6")), "gear6", std::nullopt, 6 * (4 + 0)},
        {sp_pr("", geom("line")), "line", std::nullopt, 2},
        {sp_pr("", geom("rightArrow", "<a:gd name=\"adj1\" fmla=\"val 50000\"/>")), "rightArrow", std::nullopt, 7},
        {sp_pr("", geom("leftRightArrow", "<a:gd name=\"adj1\" fmla=\"val 50000\"/>")), "leftRightArrow", std::nullopt, 10},
        {sp_pr("", geom("pie", "<a:gd name=\"adj1\" fmla=\"val 0\"/>")), "pie", std::nullopt, 38},
        {sp_pr("", geom("blockArc", "<a:gd name=\"adj1\" fmla=\"val 0\"/>")), "blockArc", std::nullopt, 74},
        {sp_pr("", geom("round2SameRect")), "round2SameRect", std::nullopt, 16},
        {sp_pr("", geom("mathPlus")), "mathPlus", std::nullopt, 12},
        {sp_pr("", geom("hexagon")), "hexagon", std::nullopt, 6},
        {sp_pr("", geom("chevron")), "chevron", std::nullopt, 6},
    };
    // A failed ASSERT leaves the whole test, so the cases after it are not tried; a failed EXPECT
    // goes on to the next one. The case's name is printed with either.
    for (const Case& c : cases) {
        const auto items = one_shape(c.inner);
        ASSERT_FALSE(items.empty()) << c.what;
        if (c.kind) {
            const item::Shape* s = shape_at(items, 0);
            ASSERT_TRUE(s) << c.what;
            EXPECT_EQ(s->kind, *c.kind) << c.what;
            EXPECT_EQ(s->rect, (doc::Quad{0, 0, 100, 50})) << c.what;
        } else {
            const item::Path* p = path_at(items, 0);
            ASSERT_TRUE(p) << c.what;
            // The name is compared as a string_view because comparing two char pointers would
            // compare addresses. The gear is checked by its symmetry: the points must divide
            // evenly among six teeth, with at least eight to each.
            if (std::string_view(c.what) != "gear6") {
                EXPECT_EQ(points_of(*p), c.points) << c.what;
            } else {
                EXPECT_EQ(points_of(*p) % 6, 0u);
                EXPECT_GE(points_of(*p), 6u * 8);
            }
        }
    }
    // Two bars for mathEqual, whatever it is turned by.
    auto eq = one_shape(sp_pr(turned, geom("mathEqual")));
    ASSERT_EQ(eq.size(), 2u);
    EXPECT_EQ(points_of(*path_at(eq, 0)), 4u);
    EXPECT_EQ(points_of(*path_at(eq, 1)), 4u);
    // A line has no fill even with a fill colour; gear6 of no width draws nothing.
    auto line = one_shape(sp_pr("", geom("line") + "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"));
    ASSERT_TRUE(path_at(line, 0));
    EXPECT_FALSE(path_at(line, 0)->fill);
    // An open path has no Close segment at its end, which tells a line from the outlines of the
    // other presets.
    EXPECT_FALSE(closed(*path_at(line, 0)));
    const XmlElement gear = tree(fmt::format("<dsp:sp {}>{}</dsp:sp>", kNs, sp_pr("", geom("gear6"))));
    std::vector<GraphicItem> nothing;
    // The XML still says 100 wide; the width of 0 comes from the box argument, which is the one
    // that counts.
    read_smartart_drawing_shape(gear, {}, DrawingBox{0, 0, 0, 50}, kPalette, 1, {}, nothing);
    EXPECT_TRUE(nothing.empty());
}

TEST(SmartArtDrawingShape, GuidesFillsAndLines) {
    // Guides that need care: a value out of range, a formula other than val, a val without a
    // number, and a name given twice with spare blanks around its number.
    const XmlElement g = tree(fmt::format(
        "<a:prstGeom {} prst=\"x\"><a:avLst><a:gd name=\"adj\" fmla=\"val 1e12\"/><a:gd name=\"b\" fmla=\"*/ 1 2\"/>"
        "<a:gd name=\"c\" fmla=\"val x\"/><a:gd name=\"d\" fmla=\"val  2.5 \"/><a:gd name=\"d\" fmla=\"val 9\"/>"
        "</a:avLst></a:prstGeom>",
        kNs));
    // 1e12 is held to 1e9. Guide b has an unsupported formula and guide c no number, so both give
    // the fallback 7, as do an absent name and a null geometry.
    EXPECT_EQ(adjust_guide_value(&g, "adj", 7), 1e9);
    EXPECT_EQ(adjust_guide_value(&g, "b", 7), 7);
    EXPECT_EQ(adjust_guide_value(&g, "c", 7), 7);
    // The first of two guides with the same name wins: 2.5, not 9.
    EXPECT_EQ(adjust_guide_value(&g, "d", 7), 2.5);
    EXPECT_EQ(adjust_guide_value(&g, "none", 7), 7);
    EXPECT_EQ(adjust_guide_value(nullptr, "adj", 7), 7);

    // Alpha is in thousandths of a percent, so 50000 is half opaque. The a:noFill inside a:ln
    // removes the stroke and also sets its width to 0, although w says 25400, which is 2 pt.
    auto filled = one_shape(sp_pr("", "<a:solidFill><a:srgbClr val=\"112233\"><a:alpha val=\"50000\"/></a:srgbClr>"
                                      "</a:solidFill><a:ln w=\"25400\"><a:noFill/></a:ln>"));
    const item::Shape* s = shape_at(filled, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->fill, (Rgb{0x11, 0x22, 0x33}));
    EXPECT_EQ(s->fill_alpha, 50'000u);
    EXPECT_FALSE(s->stroke);
    EXPECT_EQ(s->stroke_width, 0);
    auto wide = one_shape(sp_pr("", "<a:ln w=\"2540000\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln>"));
    // 2,540,000 EMU would be 200 pt at 12,700 to the point, yet the stroke must come out as 100.
    EXPECT_EQ(shape_at(wide, 0)->stroke_width, 100);
    EXPECT_EQ(shape_at(wide, 0)->stroke, (Rgb{0, 255, 0}));
    const std::string style = "<dsp:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"/></a:lnRef>"
                              "<a:fillRef idx=\"{}\"><a:schemeClr val=\"accent2\"/></a:fillRef></dsp:style>";
    // The style is a format string known only at run time, so fmt needs fmt::runtime to accept it.
    // Index "0" means no fill, whereas the line reference still gives accent1 as the stroke.
    auto zero = one_shape(fmt::format(fmt::runtime(style), "0"));
    EXPECT_FALSE(shape_at(zero, 0)->fill);
    EXPECT_EQ(shape_at(zero, 0)->stroke, kPalette[4]);
    // "00" is not taken for "0": the index is matched as text, so this one does fill, with
    // accent2.
    auto two_zeros = one_shape(fmt::format(fmt::runtime(style), "00"));
    EXPECT_EQ(shape_at(two_zeros, 0)->fill, kPalette[5]);

    // A picture: the image only when its relationship is known, never geometry.
    const std::string pic = sp_pr("", "<a:blipFill><a:blip r:embed=\"rId4\"/></a:blipFill>") +
                            "<dsp:txBody><a:p><a:r><a:t>cap</a:t></a:r></a:p></dsp:txBody>";
    // Stands in for the relationship lookup and returns a media path for rId4 alone. The picture
    // has to come before its caption in the list.
    auto known = one_shape(pic, [](std::string_view id) -> std::optional<std::string> {
        if (id == "rId4") return std::string("word/media/image1.png");
        return std::nullopt;
    });
    ASSERT_EQ(known.size(), 2u);
    EXPECT_EQ(std::get<item::Image>(known[0]).media, "word/media/image1.png");
    EXPECT_TRUE(std::holds_alternative<item::Text>(known[1]));
    auto unknown = one_shape(pic, [](std::string_view) { return std::optional<std::string>(); });
    // With the relationship unknown, no rectangle takes the picture's place, but the caption is
    // still written.
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<item::Text>(unknown[0]));
}

// Returns copies, so the texts stay valid after the item list they came from is gone; text_lines
// depends on this, as its list is local.
std::vector<item::Text> texts_of(const std::vector<GraphicItem>& items) {
    std::vector<item::Text> out;
    for (const auto& i : items)
        if (const auto* t = std::get_if<item::Text>(&i)) out.push_back(*t);
    return out;
}

// A 144 x 72 pt shape, 12,700 EMU to the point, with the given text body.
std::vector<item::Text> text_lines(std::string_view body, std::string_view extra = "", float scale = 1,
                                   std::vector<Rgb> palette = kPalette) {
    // The extra XML is put beside the text body as a child of the same shape, which is where
    // dsp:txXfrm belongs.
    const XmlElement sp = tree(fmt::format("<dsp:sp {}>{}<dsp:txBody>{}</dsp:txBody></dsp:sp>", kNs, extra, body));
    std::vector<GraphicItem> items;
    const double k = 1.0 / 12'700;
    // The box is in EMU and the transform brings it to points: 144 x 12,700 times 1 / 12,700 is
    // 144. The argument false says the shape is not filled, which affects the default text colour.
    convert_drawing_text_body(sp, DrawingTransform{k, 0, k, 0}, DrawingBox{0, 0, 144 * 12'700.0, 72 * 12'700.0},
                              palette, scale, false, items);
    return texts_of(items);
}

TEST(SmartArtDrawingText, Lines) {
    // Empty paragraphs take no room; a break or a line feed ends a line.
    auto lines = text_lines("<a:p><a:r><a:t>one</a:t></a:r></a:p><a:p><a:r><a:t></a:t></a:r></a:p>"
                            "<a:p><a:r><a:t>two</a:t></a:r><a:br/><a:r><a:t>three</a:t></a:r></a:p>"
                            "<a:p><a:r><a:t>four\nfive</a:t></a:r></a:p>");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, "one");
    EXPECT_EQ(lines[1].text, "two");
    EXPECT_EQ(lines[2].text, "three");
    EXPECT_EQ(lines[3].text, "four");
    EXPECT_EQ(lines[4].text, "five");
    // The default size is 18 pt and a line takes 1.2 times that, 21.6 pt. The empty paragraph
    // between "one" and "two" would double the distance if it took any room.
    EXPECT_FLOAT_EQ(lines[1].rect[1] - lines[0].rect[1], 1.2f * 18);
    // Default insets and centring: 5 lines of 21.6 pt in a 72 - 7.2 pt box.
    EXPECT_FLOAT_EQ(lines[0].rect[0], 7.2f);
    // The block is 108 pt high in an area of 64.8 pt, so half the difference is -21.6 and the
    // first line starts at -18. Text that is too tall runs over evenly above and below instead of
    // being held at the top.
    EXPECT_NEAR(lines[0].rect[1], 3.6 + (64.8 - 5 * 21.6) / 2, 1e-3);
    EXPECT_FLOAT_EQ(lines[0].rect[2], 144 - 14.4f);
    EXPECT_EQ(lines[0].align, doc::TextAlign::Center);

    // The bottom anchor puts the last line's bottom on the box bottom.
    auto bottom = text_lines("<a:bodyPr anchor=\"b\"/><a:p><a:r><a:t>x</a:t></a:r></a:p>");
    ASSERT_EQ(bottom.size(), 1u);
    // The line is 21.6 pt high and the area ends at 68.4, so it starts at 46.8.
    EXPECT_NEAR(bottom[0].rect[1] + bottom[0].rect[3], 72 - 3.6, 1e-3);
    // dsp:txXfrm is the box as it stands.
    auto own = text_lines("<a:bodyPr anchor=\"t\" lIns=\"0\"/><a:p><a:r><a:t>x</a:t></a:r></a:p>",
                          "<dsp:txXfrm><a:off x=\"127000\" y=\"254000\"/><a:ext cx=\"1270000\" cy=\"635000\"/></dsp:txXfrm>");
    ASSERT_EQ(own.size(), 1u);
    // The insets are not taken off: with the default 3.6 pt at the top the line would start at
    // 23.6, not 20. The height is that of the line, not of the 50 pt box, so it is read back from
    // the result.
    EXPECT_EQ(own[0].rect, (doc::Quad{10, 20, 100, own[0].rect[3]}));
}

TEST(SmartArtDrawingText, SizesFontsAndSpacing) {
    struct Case {
        std::string body;
        float size;
    };
    // Sizes are in hundredths of a point and held between 1 and 400 pt. The font scale has its own
    // floor: 1000 is 1%, which would make 20 pt into 0.2, but the expected 2 pt is a tenth of the
    // size.
    const Case cases[] = {
        {"<a:p><a:r><a:rPr sz=\"1200\"/><a:t>x</a:t></a:r></a:p>", 12},
        {"<a:p><a:r><a:rPr sz=\"0\"/><a:t>x</a:t></a:r></a:p>", 1},
        {"<a:p><a:r><a:rPr sz=\"100000\"/><a:t>x</a:t></a:r></a:p>", 400},
        {"<a:bodyPr><a:normAutofit fontScale=\"50000\"/></a:bodyPr><a:p><a:r><a:rPr sz=\"2000\"/><a:t>x</a:t></a:r></a:p>", 10},
        {"<a:bodyPr><a:normAutofit fontScale=\"1000\"/></a:bodyPr><a:p><a:r><a:rPr sz=\"2000\"/><a:t>x</a:t></a:r></a:p>", 2},
    };
    for (const Case& c : cases) {
        auto lines = text_lines(c.body);
        ASSERT_EQ(lines.size(), 1u) << c.body;
        EXPECT_FLOAT_EQ(lines[0].size, c.size) << c.body;
    }
    // "on" is not bold, and the paragraph default is not asked then.
    auto on = text_lines("<a:p><a:pPr><a:defRPr b=\"1\"/></a:pPr><a:r><a:rPr b=\"on\"/><a:t>x</a:t></a:r></a:p>");
    EXPECT_FALSE(on[0].bold);
    EXPECT_FALSE(on[0].spans[0].bold);
    // A theme font reference is no font, even when a later source names one.
    auto theme = text_lines("<a:p><a:pPr><a:defRPr><a:latin typeface=\"Arial\"/></a:defRPr></a:pPr><a:r><a:rPr>"
                            "<a:latin typeface=\"+mn-lt\"/></a:rPr><a:t>x</a:t></a:r></a:p>");
    EXPECT_FALSE(theme[0].font);
    EXPECT_FALSE(theme[0].spans[0].font);
    // A 30% baseline at 10 pt shifts 3 pt and measures the line at 13.
    auto raised = text_lines("<a:p><a:r><a:rPr sz=\"1000\" baseline=\"30000\"/><a:t>x</a:t></a:r></a:p>");
    EXPECT_FLOAT_EQ(raised[0].spans[0].baseline_shift, 3);
    EXPECT_FLOAT_EQ(raised[0].rect[3], 1.2f * 13);
    // A percentage replaces the factor 1.2 and does not multiply it: 200% of 18 pt is 36, not
    // 43.2.
    auto doubled = text_lines("<a:p><a:pPr><a:lnSpc><a:spcPct val=\"200000\"/></a:lnSpc></a:pPr><a:r><a:t>x</a:t></a:r></a:p>");
    EXPECT_FLOAT_EQ(doubled[0].rect[3], 36);
    // Spacing in points is in hundredths and follows the drawing's scale: 18 pt x 0.5 = 9.
    auto points = text_lines("<a:p><a:pPr><a:lnSpc><a:spcPts val=\"1800\"/></a:lnSpc></a:pPr><a:r><a:t>x</a:t></a:r></a:p>", "", 0.5f);
    EXPECT_FLOAT_EQ(points[0].rect[3], 9);
    // A filled shape with a one-entry palette writes white text by default.
    const XmlElement sp = tree(fmt::format("<dsp:sp {}><dsp:txBody><a:p><a:r><a:t>x</a:t></a:r></a:p></dsp:txBody></dsp:sp>", kNs));
    std::vector<GraphicItem> items;
    const std::vector<Rgb> one = {{10, 10, 10}};
    // The one palette entry must not be used as the text colour: with no theme colour to look up,
    // text on a filled shape falls back to white.
    convert_drawing_text_body(sp, {}, DrawingBox{0, 0, 100, 50}, one, 1, true, items);
    ASSERT_EQ(texts_of(items).size(), 1u);
    EXPECT_EQ(texts_of(items)[0].color, (Rgb{255, 255, 255}));
    // A full list takes no more lines.
    std::vector<GraphicItem> full(kDrawingMaxItems);
    convert_drawing_text_body(sp, {}, DrawingBox{0, 0, 100, 50}, one, 1, true, full);
    EXPECT_EQ(full.size(), kDrawingMaxItems);
}

std::string drawing(const std::string& tree_content) {
    return fmt::format("<dsp:drawing {}><dsp:spTree>{}</dsp:spTree></dsp:drawing>", kNs, tree_content);
}

// Declares no namespaces, so the result can only be parsed inside an element that carries kNs.
std::string box_sp(double x, double y, double cx, double cy) {
    return fmt::format("<dsp:sp><dsp:spPr><a:xfrm><a:off x=\"{}\" y=\"{}\"/><a:ext cx=\"{}\" cy=\"{}\"/></a:xfrm></dsp:spPr></dsp:sp>",
                       x, y, cx, cy);
}

TEST(SmartArtDrawing, TreeAndFit) {
    // A drawing without a shape tree gives an empty list and no error.
    EXPECT_TRUE(read_smartart_drawing_shapes(tree(fmt::format("<dsp:drawing {}/>", kNs)), kPalette, 100, 100, {}).empty());
    const double pt = 12'700;
    const XmlElement d = tree(drawing(box_sp(0, 0, 200 * pt, 100 * pt)));
    // The scale is the smaller of the two ratios: 100 / 200 = 0.5 across and 100 / 100 = 1 down,
    // so 200 x 100 becomes 100 x 50.
    auto half = read_smartart_drawing_shapes(d, kPalette, 100, 100, {});
    ASSERT_EQ(half.size(), 1u);
    EXPECT_EQ(shape_at(half, 0)->rect, (doc::Quad{0, 0, 100, 50}));
    // A frame larger than the drawing does not enlarge it; the scale stops at 1.
    auto whole = read_smartart_drawing_shapes(d, kPalette, 400, 400, {});
    EXPECT_EQ(shape_at(whole, 0)->rect, (doc::Quad{0, 0, 200, 100}));
    // A frame side that is NaN is left out of the fit, so the height alone decides: 50 / 100 =
    // 0.5. With both sides 0 there is nothing to fit to and the drawing keeps its own size.
    auto by_height = read_smartart_drawing_shapes(d, kPalette, NAN, 50, {});
    EXPECT_EQ(shape_at(by_height, 0)->rect, (doc::Quad{0, 0, 100, 50}));
    EXPECT_EQ(shape_at(read_smartart_drawing_shapes(d, kPalette, 0, 0, {}), 0)->rect, (doc::Quad{0, 0, 200, 100}));
    // The empty margin left of a shape counts: bounds of 150 pt.
    auto margin = read_smartart_drawing_shapes(tree(drawing(box_sp(100 * pt, 0, 50 * pt, 10 * pt))), kPalette, 75, 100, {});
    // The bounds run from the origin to 100 + 50 = 150 pt, so the scale is 75 / 150 = 0.5.
    // Measured from the shape's own left edge they would be 50 pt and nothing would shrink.
    EXPECT_EQ(shape_at(margin, 0)->rect, (doc::Quad{50, 0, 25, 5}));
    // A shape without a transform is left out.
    EXPECT_TRUE(read_smartart_drawing_shapes(tree(drawing("<dsp:sp/>")), kPalette, 100, 100, {}).empty());
}

TEST(SmartArtDrawing, Groups) {
    const auto group = [](std::string_view xfrm, const std::string& inner) {
        return fmt::format("<dsp:grpSp><dsp:grpSpPr><a:xfrm>{}</a:xfrm></dsp:grpSpPr>{}</dsp:grpSp>", xfrm, inner);
    };
    // The group maps child coordinates to its parent's: the scale is 2000 / 1000 = 2 and the
    // offset 1000, so a child at 500 lands at 500 x 2 + 1000 = 2000.
    const std::string scaled = R"(<a:off x="1000" y="0"/><a:ext cx="2000" cy="10"/><a:chOff x="0" y="0"/><a:chExt cx="1000" cy="10"/>)";
    std::vector<CollectedShape> shapes;
    const XmlElement t = tree(fmt::format("<dsp:spTree {}>{}</dsp:spTree>", kNs, group(scaled, box_sp(500, 0, 10, 10))));
    collect_drawing_shapes(t, {}, 0, shapes);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_DOUBLE_EQ(500 * shapes[0].transform.scale_x + shapes[0].transform.offset_x, 2000);
    const std::string no_child_ext = R"(<a:off x="0" y="0"/><a:ext cx="2000" cy="10"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="10"/>)";
    shapes.clear();
    collect_drawing_shapes(tree(fmt::format("<dsp:spTree {}>{}</dsp:spTree>", kNs, group(no_child_ext, box_sp(500, 0, 10, 10)))),
                           {}, 0, shapes);
    ASSERT_EQ(shapes.size(), 1u);
    // A child extent of 0 would mean a division by zero, so that axis falls back to a scale of 1.
    EXPECT_DOUBLE_EQ(shapes[0].transform.scale_x, 1);
    // Nine nested groups: the shapes of the eighth are read, of the ninth not.
    std::string nested;
    // Built from the inside out: i = 9 makes the innermost group and each round wraps it in
    // another with one shape of its own. The number of shapes found is thus the depth that was
    // reached.
    for (int i = 9; i >= 1; --i) nested = group("", box_sp(i, i, 1, 1) + nested);
    shapes.clear();
    collect_drawing_shapes(tree(fmt::format("<dsp:spTree {}>{}</dsp:spTree>", kNs, nested)), {}, 0, shapes);
    EXPECT_EQ(shapes.size(), 8u);
    // The 10,001st shape is ignored.
    std::string many;
    // These shapes have no transform and are still collected. Leaving such shapes out is done
    // later, by read_smartart_drawing_shapes, so here they count towards the limit.
    for (int i = 0; i < 10'001; ++i) many += "<dsp:sp/>";
    shapes.clear();
    collect_drawing_shapes(tree(fmt::format("<dsp:spTree {}>{}</dsp:spTree>", kNs, many)), {}, 0, shapes);
    EXPECT_EQ(shapes.size(), kDrawingMaxShapes);
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

// With children it gives three roots with two children each, 9 items such as Alpha, A1, A2;
// without, 12 items at level 0. Children must follow their root directly, as the list holds levels
// and not parents.
doc::SmartArtSpec spec_of(doc::SmartArtLayout layout, bool children) {
    doc::SmartArtSpec s;
    s.layout = layout;
    if (children) {
        for (const char* root : {"Alpha", "Beta", "Gamma"}) {
            s.items.push_back({root, 0, {}});
            for (int c = 1; c <= 2; ++c) s.items.push_back({std::string(root).substr(0, 1) + std::to_string(c), 1, {}});
        }
    } else {
        for (int i = 1; i <= 12; ++i) s.items.push_back({"Item " + std::to_string(i), 0, {}});
    }
    return s;
}

// Every layout drawn from a spec: every item's text shows (a child's as a
// "• " line where its layout lists children in the parent), everything
// stays in the frame, and drawing twice gives the same items.
TEST(SmartArtRender, EveryLayout) {
    // Goes through the layouts by number, casting 0 to 47 to the enum, so the range has to be
    // changed by hand when layouts are added.
    for (int l = 0; l < 48; ++l) {
        for (bool children : {true, false}) {
            const doc::SmartArtSpec s = spec_of(static_cast<doc::SmartArtLayout>(l), children);
            // Adds the layout number and the variant to every failure below, as the checks
            // themselves do not print them.
            SCOPED_TRACE(std::to_string(l) + (children ? " with children" : " 12 items"));
            const auto items = render_smartart_shapes(s, kPalette, 400, 300);
            ASSERT_FALSE(items.empty());
            EXPECT_EQ(items, render_smartart_shapes(s, kPalette, 400, 300));
            // The lines joined without their spaces: a text may wrap inside a
            // word in a narrow shape.
            const auto bare = [](std::string_view t) {
                std::string out;
                for (char c : t)
                    if (c != ' ') out.push_back(c);
                return out;
            };
            std::string all;
            for (const auto& t : texts_of(items)) all += bare(t.text);
            // Looks for a part of the joined text, so a bullet before a child's text does no harm.
            // The item's text loses its spaces as well, or "Item 1" could not match "Item1".
            for (const auto& item : s.items) EXPECT_NE(all.find(bare(item.text)), std::string::npos) << item.text << " in " << all;
            for (const auto& item : items) {
                // Half a point of tolerance on each side of the 400 x 300 frame allows for
                // rounding in the layout. A NaN coordinate fails, since each comparison with it is
                // false.
                const auto inside = [&](float x, float y) { return x >= -0.5f && x <= 400.5f && y >= -0.5f && y <= 300.5f; };
                if (const auto* sh = std::get_if<item::Shape>(&item)) {
                    // Two opposite corners are enough for an upright rectangle: if both are inside
                    // the frame, the other two are as well.
                    EXPECT_TRUE(inside(sh->rect[0], sh->rect[1]) && inside(sh->rect[0] + sh->rect[2], sh->rect[1] + sh->rect[3]));
                } else if (const auto* p = std::get_if<item::Path>(&item)) {
                    for (const auto& seg : p->segs) {
                        if (const auto* m = std::get_if<doc::seg::Move>(&seg)) {
                            EXPECT_TRUE(inside(m->x, m->y));
                        } else if (const auto* ln = std::get_if<doc::seg::Line>(&seg)) {
                            EXPECT_TRUE(inside(ln->x, ln->y));
                        }
                    }
                } else if (const auto* t = std::get_if<item::Text>(&item)) {
                    // This is the rectangle of the line, not the measured extent of its letters.
                    // The message gives the text with its position and size, because the scoped
                    // trace names only the layout.
                    EXPECT_TRUE(inside(t->rect[0], t->rect[1]) && inside(t->rect[0] + t->rect[2], t->rect[1] + t->rect[3]))
                        << t->text << " " << t->rect[0] << "," << t->rect[1] << " " << t->rect[2] << "x" << t->rect[3];
                }
            }
        }
    }
}

}  // namespace
}  // namespace tressel::docx
