/*
 * Builds small SmartArt shapes and item lists by hand, passes them to the drawing part writer and
 * compares the returned XML with exact text or searched fragments. Shapes and items meet only
 * through the shape's item index, so a test can pass shapes with no items at all. The last test
 * goes the long way round: it sanitizes random specs, builds a part from each, parses it again and
 * compares its shape count with the layout's. Lengths go in as points and come out as EMU, 12,700
 * to the point.
 */
#include "docx/smart_art/drawing_part.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/data_model.h"
#include "docx/smart_art/sanitize.h"
#include "docx/xml_patch.h"
#include "renderer/svg/svg_check.h"

namespace tressel::docx {
namespace {

// The exact bytes the writer puts before the first shape. Tests that compare whole parts add the
// shapes and the two closing tags to it, so a change in the declared namespaces or the empty group
// properties breaks them all at once.
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<dsp:drawing xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
    "xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree><dsp:nvGrpSpPr>"
    "<dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>";

// The text rectangle is set equal to the shape's, so a shape with lines gets a dsp:txXfrm with the
// same numbers as its a:xfrm. Item, fill, line and lines keep their defaults, and a test changes
// just what it is about.
SmartArtShape box(float x, float y, float w, float h) {
    SmartArtShape s;
    s.preset = "rect";
    s.x = x, s.y = y, s.width = w, s.height = h;
    s.text_x = x, s.text_y = y, s.text_width = w, s.text_height = h;
    return s;
}

// The text between `from` and the next `to` after it (empty when absent).
std::string between(const std::string& text, std::string_view from, std::string_view to) {
    const size_t a = text.find(from);
    if (a == std::string::npos) return {};
    const size_t b = text.find(to, a + from.size());
    return b == std::string::npos ? std::string() : text.substr(a + from.size(), b - a - from.size());
}

TEST(SmartArtDrawingPart, Empty) {
    EXPECT_EQ(write_smartart_drawing_part({}, {}), std::string(kHead) + "</dsp:spTree></dsp:drawing>");
}

// Pins a whole part byte for byte, attribute order included. The offset 10, 20 becomes 127000,
// 254000 and the size 100 x 50 becomes 1270000 x 635000.
TEST(SmartArtDrawingPart, OneShapeGolden) {
    SmartArtShape s = box(10, 20, 100, 50);
    s.item = 0;
    // The ampersand and angle brackets must come out as entities in a:t, or the part would not
    // parse.
    s.lines = {{"Plan & <do>", false}};
    // The tint and the alpha become two children of one accent2 colour, tint first. The outline
    // colour is left at its default, which is written as lt1 with a width of 12700, one point.
    s.fill = {SmartArtColorRef::AccentTint, 60000, 2};
    s.alpha = 60000;
    const std::vector<doc::SmartArtItem> items = {{"Plan & <do>", 0, {}}};
    // At 24 pt the text needs two lines of 28.8 pt in a 50 pt box; 20 pt fits.
    const std::string expected = std::string(kHead) +
        "<dsp:sp modelId=\"{5743A57A-0000-4000-8000-000000010000}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/>"
        "<dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x=\"127000\" y=\"254000\"/>"
        "<a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
        "<a:solidFill><a:schemeClr val=\"accent2\"><a:tint val=\"60000\"/><a:alpha val=\"60000\"/></a:schemeClr>"
        "</a:solidFill><a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill></a:ln></dsp:spPr>"
        "<dsp:style><a:lnRef idx=\"2\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:lnRef><a:fillRef idx=\"1\">"
        "<a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:fillRef><a:effectRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/>"
        "</a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></dsp:style><dsp:txBody>"
        "<a:bodyPr spcFirstLastPara=\"0\" vert=\"horz\" wrap=\"square\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\" "
        "numCol=\"1\" spcCol=\"0\" anchor=\"ctr\" anchorCtr=\"0\"><a:noAutofit/></a:bodyPr><a:lstStyle/><a:p>"
        "<a:pPr lvl=\"0\" algn=\"ctr\"><a:buNone/></a:pPr><a:r><a:rPr lang=\"en-US\" sz=\"2000\"><a:solidFill>"
        "<a:schemeClr val=\"lt1\"/></a:solidFill></a:rPr><a:t>Plan &amp; &lt;do&gt;</a:t></a:r></a:p></dsp:txBody>"
        "<dsp:txXfrm><a:off x=\"127000\" y=\"254000\"/><a:ext cx=\"1270000\" cy=\"635000\"/></dsp:txXfrm></dsp:sp>"
        "</dsp:spTree></dsp:drawing>";
    EXPECT_EQ(write_smartart_drawing_part(items, std::vector<SmartArtShape>{s}), expected);
}

// Rotation is written in 60,000ths of a degree, brought into one positive turn: -90 becomes 270
// and so 270 x 60,000 = 16200000. A rotation of 0 writes no rot attribute, while 360 still writes
// rot="0".
TEST(SmartArtDrawingPart, Transforms) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        SmartArtShape shape;
        std::string xfrm;
    } cases[] = {
        {"rotation -90", [] { auto s = box(0, 0, 1, 1); s.rotation = -90; return s; }(),
         "<a:xfrm rot=\"16200000\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"12700\" cy=\"12700\"/>"},
        {"rotation 0", box(0, 0, 1, 1), "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"12700\" cy=\"12700\"/>"},
        {"rotation 360", [] { auto s = box(0, 0, 1, 1); s.rotation = 360; return s; }(),
         "<a:xfrm rot=\"0\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"12700\" cy=\"12700\"/>"},
        {"rotation 180 and flip", [] { auto s = box(0, 0, 1, 1); s.rotation = 180; s.flip = true; return s; }(),
         "<a:xfrm rot=\"10800000\" flipH=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"12700\" cy=\"12700\"/>"},
        {"half points and a negative width", box(10.5f, -3, -4, 2),
         "<a:xfrm><a:off x=\"133350\" y=\"-38100\"/><a:ext cx=\"0\" cy=\"25400\"/>"},
        {"infinite x, huge height", box(inf, 0, 1, 1e9f),
         "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"12700\" cy=\"1000000000\"/>"},
    };
    // The search string ends with the closing tag, so an additional child in a:xfrm would fail
    // too. These shapes have no lines, and then neither a text body nor a text transform may be
    // written.
    for (const auto& c : cases) {
        const std::string part = write_smartart_drawing_part({}, std::vector<SmartArtShape>{c.shape});
        EXPECT_NE(part.find(c.xfrm + "</a:xfrm>"), std::string::npos) << c.name << "\n" << part;
        EXPECT_EQ(part.find("dsp:txBody"), std::string::npos) << c.name;
        EXPECT_EQ(part.find("dsp:txXfrm"), std::string::npos) << c.name;
    }
    // Both converters must give a finite integer for every float tried here: an offset stops at a
    // thousand million either way and NaN becomes 0, while an extent has 0 as its lower bound, so
    // minus infinity gives 0.
    EXPECT_EQ(smartart_emu(-2e9f), -1'000'000'000);
    EXPECT_EQ(smartart_emu(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(smartart_emu_extent(-inf), 0);
}

// A shape's id is 65536 plus its position in the list, written as twelve hex digits at the end of
// a fixed GUID. With 256 shapes the last position is 255, so its id ends in 100FF.
TEST(SmartArtDrawingPart, ModelIds) {
    EXPECT_EQ(smartart_model_id(65536), "{5743A57A-0000-4000-8000-000000010000}");
    EXPECT_EQ(smartart_model_id(65536 + 255), "{5743A57A-0000-4000-8000-0000000100FF}");
    std::vector<SmartArtShape> shapes(256, box(0, 0, 1, 1));
    const std::string part = write_smartart_drawing_part({}, shapes);
    EXPECT_NE(part.find("<dsp:sp modelId=\"{5743A57A-0000-4000-8000-0000000100FF}\">"), std::string::npos);
}

// A shape with an adjust value gets one guide called adj; without one the a:avLst stays empty, as
// the golden test shows. The value is copied unscaled.
TEST(SmartArtDrawingPart, AdjustAndPreset) {
    SmartArtShape s = box(0, 0, 1, 1);
    s.preset = "trapezoid";
    s.adjust = 65000;
    const std::string part = write_smartart_drawing_part({}, std::vector<SmartArtShape>{s});
    EXPECT_NE(part.find("<a:prstGeom prst=\"trapezoid\"><a:avLst><a:gd name=\"adj\" fmla=\"val 65000\"/></a:avLst>"
                        "</a:prstGeom>"),
              std::string::npos);
}

TEST(SmartArtDrawingPart, ItemFormats) {
    doc::SmartArtNodeFormat f;
    f.fill = doc::Rgb{0x12, 0x34, 0x56};
    f.line = doc::Rgb{0xAB, 0xCD, 0xEF};
    // The format holds its line width in hundredths of a point, so 250 is 2.5 pt and 2.5 x 12,700
    // = 31750 EMU. The shape's own line_width is in whole points, where 3 gives 38100.
    f.line_width = 250;
    f.bold = true;
    const std::vector<doc::SmartArtItem> items = {{"a", 0, f}};

    SmartArtShape own = box(0, 0, 10, 10);
    own.item = 0;
    const std::string formatted = write_smartart_drawing_part(items, std::vector<SmartArtShape>{own});
    EXPECT_EQ(between(formatted, "</a:prstGeom>", "</dsp:spPr>"),
              "<a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill><a:ln w=\"31750\"><a:solidFill>"
              "<a:srgbClr val=\"ABCDEF\"/></a:solidFill></a:ln>");

    // A shape without fill keeps its own colours and width whatever the format says.
    SmartArtShape bare = own;
    bare.fill = {SmartArtColorRef::NoColor, 0, 1};
    // Once the fill is NoColor, the item's ABCDEF line and its 250 width must not appear either:
    // the format replaces fill and outline together or not at all.
    bare.line = {SmartArtColorRef::Accent, 0, 3};
    bare.line_width = 3;
    EXPECT_EQ(between(write_smartart_drawing_part(items, std::vector<SmartArtShape>{bare}), "</a:prstGeom>", "</dsp:spPr>"),
              "<a:noFill/><a:ln w=\"38100\"><a:solidFill><a:schemeClr val=\"accent3\"/></a:solidFill></a:ln>");
    // With no line colour the a:ln element stays, holding a:noFill, and the width attribute is
    // dropped although line_width is still 3.
    bare.line = {SmartArtColorRef::NoColor, 0, 1};
    EXPECT_EQ(between(write_smartart_drawing_part(items, std::vector<SmartArtShape>{bare}), "</a:prstGeom>", "</dsp:spPr>"),
              "<a:noFill/><a:ln><a:noFill/></a:ln>");

    // An item index past the list gives the empty format.
    SmartArtShape stray = own;
    // Index 5 in a list of one must not be read. The shape falls back to its accent1 fill, and the
    // text gets no bold from the item that does exist.
    stray.item = 5;
    stray.lines = {{"x", false}};
    const std::string strayed = write_smartart_drawing_part(items, std::vector<SmartArtShape>{stray});
    EXPECT_EQ(strayed.find("srgbClr"), std::string::npos);
    EXPECT_NE(strayed.find("<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>"), std::string::npos);
    EXPECT_EQ(strayed.find(" b=\"1\""), std::string::npos);

    // A zero line width in the format draws no outline.
    doc::SmartArtNodeFormat thin;
    thin.line_width = 0;
    own.item = 0;
    const std::vector<doc::SmartArtItem> thin_items = {{"a", 0, thin}};
    EXPECT_NE(write_smartart_drawing_part(thin_items, std::vector<SmartArtShape>{own}).find("<a:ln><a:noFill/></a:ln>"),
              std::string::npos);
}

// A line marked true belongs to a child: the first such line takes the format of the item after
// the root, the second that of the next one. So only the Kid line is italic and right-aligned, and
// the last line has the child default, left.
TEST(SmartArtDrawingPart, TextLines) {
    doc::SmartArtNodeFormat child_format;
    child_format.italic = true;
    child_format.align = "r";
    const std::vector<doc::SmartArtItem> items = {{"Root", 0, {}}, {"Kid", 1, child_format}, {"", 1, {}}};
    SmartArtShape s = box(0, 0, 400, 400);
    s.item = 0;
    s.dark_text = true;
    // The line feed stays inside one run as a character reference and does not start a paragraph.
    // The bullet is part of the text, which is why each paragraph also carries a:buNone. An empty
    // line keeps its paragraph, with a:endParaRPr in place of a run.
    s.lines = {{"Root\nsecond", false}, {"\u2022 Kid", true}, {"", true}};
    const std::string part = write_smartart_drawing_part(items, std::vector<SmartArtShape>{s});
    EXPECT_EQ(between(part, "<a:lstStyle/>", "</dsp:txBody>"),
              "<a:p><a:pPr lvl=\"0\" algn=\"ctr\"><a:buNone/></a:pPr><a:r><a:rPr lang=\"en-US\" sz=\"2400\"><a:solidFill>"
              "<a:schemeClr val=\"tx1\"/></a:solidFill></a:rPr><a:t>Root&#10;second</a:t></a:r></a:p>"
              "<a:p><a:pPr lvl=\"1\" algn=\"r\"><a:buNone/></a:pPr><a:r><a:rPr lang=\"en-US\" sz=\"1900\" i=\"1\">"
              "<a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill></a:rPr><a:t>\u2022 Kid</a:t></a:r></a:p>"
              "<a:p><a:pPr lvl=\"1\" algn=\"l\"><a:buNone/></a:pPr><a:endParaRPr lang=\"en-US\" sz=\"1900\"/></a:p>");
    EXPECT_NE(part.find("<a:fontRef idx=\"minor\"><a:schemeClr val=\"tx1\"/></a:fontRef>"), std::string::npos);
}

// Every layout, random diagrams: well-formed, namespace-correct, the same
// bytes on a second build, one shape element per laid-out shape.
TEST(SmartArtDrawingPart, RandomDiagrams) {
    // A fixed seed makes each run draw the same diagrams, so a failure can be repeated. Adding or
    // removing a call to rng() changes everything drawn after it.
    std::mt19937 rng(7331);
    // Covers text that needs escaping, multi-byte UTF-8, a line feed and the empty string.
    const char* texts[] = {"a < b", "R&D", "\xE4\xB8\x80\xE4\xBA\x8C", "line\nbreak", "", "\xED\x95\x9C\xEA\xB8\x80 text"};
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        doc::SmartArtSpec spec;
        spec.layout = row.layout;
        spec.colors = static_cast<doc::SmartArtColors>(rng() % 7);
        // From 0 to 100 items, so a diagram without items can come up too.
        const size_t n = rng() % 101;
        for (size_t i = 0; i < n; ++i) {
            doc::SmartArtItem item{texts[rng() % std::size(texts)], static_cast<uint8_t>(rng() % 4), {}};
            if (rng() % 3 == 0) item.format.fill = doc::Rgb{static_cast<uint8_t>(rng()), 2, 3};
            if (rng() % 3 == 0) item.format.line_width = rng() % 2000;
            // The quotes would end the typeface attribute early if the writer did not escape them.
            if (rng() % 4 == 0) item.format.font = "Noto \"Sans\"";
            if (rng() % 4 == 0) item.format.size = 1200;
            spec.items.push_back(std::move(item));
        }
        // Levels are drawn freely from 0 to 3, so the first item may sit at level 3 or a level may
        // be skipped. The spec goes through the sanitizer before it is laid out.
        spec = sanitize_smartart_spec(std::move(spec));
        for (auto [w, h] : {std::pair{1500.3f, 333.3f}, std::pair{400.0f, 300.0f}, std::pair{1.0f, 1.0f}}) {
            const std::string part = build_smartart_drawing(spec, w, h);
            EXPECT_EQ(part, build_smartart_drawing(spec, w, h));
            const auto tree = read_xml_ns_tree(part);
            ASSERT_TRUE(tree.has_value()) << row.catalogue_id;
            size_t shapes = 0;
            // Matches on namespace URI and local name, not on the prefix, so a part whose dsp
            // prefix was bound to another namespace would count no shapes.
            for (const XmlNsElement& e : *tree)
                shapes += e.local_name == "sp" && e.namespace_uri == "http://schemas.microsoft.com/office/drawing/2008/diagram";
            EXPECT_EQ(shapes, layout_smartart_nodes(spec, w, h).size()) << row.catalogue_id;
            // Exact float comparison works because w is copied from the same literal. It limits
            // the xmllint check to one of the three sizes for each layout.
            if (w == 1500.3f) {
                EXPECT_EQ(drel::testing::xmllint_problem(part), "") << row.catalogue_id;
            }
        }
    }
}

}  // namespace
}  // namespace tressel::docx
