/*
 * Checks the XML data model written for a SmartArt diagram. It is made in two steps:
 * write_smartart_data_model writes the document point, the items and their connections, then
 * extend_smartart_data_model splices in presentation points and connections for the laid-out
 * shapes. Both steps take the same spec and shapes, and ids are computed from positions, so the
 * tests can name exact ids. Small diagrams are compared as text, while random ones are checked for
 * structure, repeatability and well-formed XML.
 */
#include "docx/smart_art/data_model.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/sanitize.h"
#include "docx/xml_patch.h"
#include "renderer/svg/svg_check.h"

namespace tressel::docx {
namespace {

// Each number is the level of one item. The texts are T0, T1 and so on, because the size is read
// before the item is added; formats stay at their defaults.
doc::SmartArtSpec spec_of(std::initializer_list<int> levels, doc::SmartArtLayout layout = doc::SmartArtLayout::BasicList) {
    doc::SmartArtSpec s;
    s.layout = layout;
    for (int l : levels) s.items.push_back({"T" + std::to_string(s.items.size()), static_cast<uint8_t>(l), {}});
    return s;
}

// Gives the text after the first from up to the next to, without either marker. A missing marker
// gives an empty string, which then fails against the non-empty texts expected by the callers.
std::string between(const std::string& text, std::string_view from, std::string_view to) {
    const size_t a = text.find(from);
    if (a == std::string::npos) return {};
    const size_t b = text.find(to, a + from.size());
    return b == std::string::npos ? std::string() : text.substr(a + from.size(), b - a - from.size());
}

size_t count(const std::string& text, std::string_view what) {
    size_t n = 0;
    // Moves on by one character, so overlapping matches would count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(SmartArtDataModel, Ids) {
    // The number fills the last group as twelve upper-case hex digits: 26 becomes 1A. Number 0
    // belongs to the document point.
    EXPECT_EQ(smartart_model_id(0), "{5743A57A-0000-4000-8000-000000000000}");
    EXPECT_EQ(smartart_model_id(26), "{5743A57A-0000-4000-8000-00000000001A}");
    // Item i owns four ids in a row from 4 * i + 1: its point, its connection, its parent
    // transition and its sibling transition. For item 2 these are 9, 10, 11 and 12, written 9, A,
    // B and C.
    const std::array<std::string, 4> two = smartart_item_model_ids(2);
    EXPECT_EQ(two[0], "{5743A57A-0000-4000-8000-000000000009}");
    EXPECT_EQ(two[1], "{5743A57A-0000-4000-8000-00000000000A}");
    EXPECT_EQ(two[2], "{5743A57A-0000-4000-8000-00000000000B}");
    EXPECT_EQ(two[3], "{5743A57A-0000-4000-8000-00000000000C}");
    // The second value is the colour category. The ending of the definition id varies, _2 for an
    // accent but a plain 1 for colorful, so it cannot be built from the category alone.
    EXPECT_EQ(smartart_colors_definition_id(doc::SmartArtColors::Accent3),
              (std::pair<std::string, std::string>{"urn:microsoft.com/office/officeart/2005/8/colors/accent3_2", "accent3"}));
    EXPECT_EQ(smartart_colors_definition_id(doc::SmartArtColors::Colorful),
              (std::pair<std::string, std::string>{"urn:microsoft.com/office/officeart/2005/8/colors/colorful1", "colorful"}));
}

// The whole part is compared, so any change in attribute order, namespaces or empty elements shows
// here. Even without items there are a document point, an empty connection list and the extension
// that carries the relationship id.
TEST(SmartArtDataModel, NoItemsGolden) {
    const std::string part = write_smartart_data_model(spec_of({}), "rId7", {}, std::nullopt);
    EXPECT_EQ(part,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
              "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:ptLst>"
              "<dgm:pt modelId=\"{5743A57A-0000-4000-8000-000000000000}\" type=\"doc\"><dgm:prSet "
              "loTypeId=\"urn:microsoft.com/office/officeart/2005/8/layout/default\" loCatId=\"list\" "
              "qsTypeId=\"urn:microsoft.com/office/officeart/2005/8/quickstyle/simple1\" qsCatId=\"simple\" "
              "csTypeId=\"urn:microsoft.com/office/officeart/2005/8/colors/accent1_2\" csCatId=\"accent1\"/>"
              "<dgm:spPr/><dgm:t><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang=\"en-US\"/></a:p></dgm:t></dgm:pt>"
              "</dgm:ptLst><dgm:cxnLst></dgm:cxnLst><dgm:bg/><dgm:whole/><dgm:extLst>"
              "<a:ext uri=\"http://schemas.microsoft.com/office/drawing/2008/diagram\"><dsp:dataModelExt "
              "xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" relId=\"rId7\" "
              "minVer=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/></a:ext></dgm:extLst></dgm:dataModel>");
    // Step 2 still adds the root presentation point and one per shape.
    std::vector<SmartArtShape> shapes(2);
    // Neither shape is given an item, so each gets a presentation point and a presParOf connection
    // but no presOf. The third pres point is the presentation root.
    shapes[0].preset = shapes[1].preset = "rect";
    const std::string extended = extend_smartart_data_model(part, spec_of({}), shapes, "L");
    EXPECT_EQ(count(extended, "type=\"pres\""), 3u);
    EXPECT_EQ(count(extended, "type=\"presParOf\""), 2u);
    EXPECT_EQ(count(extended, "type=\"presOf\""), 0u);
}

// Levels 0, 1, 0, 0 put item 1 below item 0 and the rest below the document point. srcOrd counts
// among siblings: item 1 has 0 under its parent, while items 2 and 3 have 1 and 2 under the
// document.
TEST(SmartArtDataModel, ItemsAndConnections) {
    doc::SmartArtSpec spec = spec_of({0, 1, 0, 0});
    // Holds the two characters that need escaping in the output: the line feed has to become a
    // character reference and the ampersand an entity.
    spec.items[1].text = "line\nfeed & more";
    spec.items[1].format.bold = true;
    spec.items[1].format.align = "r";
    spec.items[2].format.fill = doc::Rgb{1, 2, 3};
    const std::string part = write_smartart_data_model(spec, "rId1", {}, std::nullopt);
    const std::string cxn = between(part, "<dgm:cxnLst>", "</dgm:cxnLst>");
    // Connections come in item order and follow the id scheme: item 3 starts at 4 * 3 + 1 = 13, so
    // its point is D, its connection E and its transitions F and 10. Source and destination are
    // point ids.
    EXPECT_EQ(cxn,
              "<dgm:cxn modelId=\"{5743A57A-0000-4000-8000-000000000002}\" srcId=\"{5743A57A-0000-4000-8000-000000000000}\" "
              "destId=\"{5743A57A-0000-4000-8000-000000000001}\" srcOrd=\"0\" destOrd=\"0\" "
              "parTransId=\"{5743A57A-0000-4000-8000-000000000003}\" sibTransId=\"{5743A57A-0000-4000-8000-000000000004}\"/>"
              "<dgm:cxn modelId=\"{5743A57A-0000-4000-8000-000000000006}\" srcId=\"{5743A57A-0000-4000-8000-000000000001}\" "
              "destId=\"{5743A57A-0000-4000-8000-000000000005}\" srcOrd=\"0\" destOrd=\"0\" "
              "parTransId=\"{5743A57A-0000-4000-8000-000000000007}\" sibTransId=\"{5743A57A-0000-4000-8000-000000000008}\"/>"
              "<dgm:cxn modelId=\"{5743A57A-0000-4000-8000-00000000000A}\" srcId=\"{5743A57A-0000-4000-8000-000000000000}\" "
              "destId=\"{5743A57A-0000-4000-8000-000000000009}\" srcOrd=\"1\" destOrd=\"0\" "
              "parTransId=\"{5743A57A-0000-4000-8000-00000000000B}\" sibTransId=\"{5743A57A-0000-4000-8000-00000000000C}\"/>"
              "<dgm:cxn modelId=\"{5743A57A-0000-4000-8000-00000000000E}\" srcId=\"{5743A57A-0000-4000-8000-000000000000}\" "
              "destId=\"{5743A57A-0000-4000-8000-00000000000D}\" srcOrd=\"2\" destOrd=\"0\" "
              "parTransId=\"{5743A57A-0000-4000-8000-00000000000F}\" sibTransId=\"{5743A57A-0000-4000-8000-000000000010}\"/>");
    // Item 1: its format's paragraph and run properties, the text with an escaped LF.
    EXPECT_EQ(between(part, "<dgm:pt modelId=\"{5743A57A-0000-4000-8000-000000000005}\">", "</dgm:pt>"),
              "<dgm:prSet/><dgm:spPr/><dgm:t><a:bodyPr/><a:lstStyle/><a:p><a:pPr algn=\"r\"></a:pPr><a:r>"
              "<a:rPr lang=\"en-US\" b=\"1\"/><a:t>line&#10;feed &amp; more</a:t></a:r></a:p></dgm:t>");
    // The fill of item 2 goes into the shape properties of its point, with each colour byte as two
    // hex digits.
    EXPECT_EQ(between(part, "<dgm:pt modelId=\"{5743A57A-0000-4000-8000-000000000009}\">", "<dgm:t>"),
              "<dgm:prSet/><dgm:spPr><a:solidFill><a:srgbClr val=\"010203\"/></a:solidFill></dgm:spPr>");
    // The marker stops before the closing bracket of the tag, so the type and cxnId attributes are
    // part of the comparison. Transition 7 has to point back to connection 6.
    EXPECT_EQ(between(part, "<dgm:pt modelId=\"{5743A57A-0000-4000-8000-000000000007}\"", "</dgm:pt>"),
              " type=\"parTrans\" cxnId=\"{5743A57A-0000-4000-8000-000000000006}\"><dgm:prSet/><dgm:spPr/><dgm:t>"
              "<a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang=\"en-US\"/></a:p></dgm:t>");
    // One sibling transition point per item, the last item included. The sibTransId attributes of
    // the connections do not match this text.
    EXPECT_EQ(count(part, "type=\"sibTrans\""), 4u);
}

// Given ids replace the layout, style and colour types, while the category ids still come from the
// spec. Without them the catalogue's built-in id is used.
TEST(SmartArtDataModel, DefinitionIds) {
    doc::SmartArtSpec spec = spec_of({0});
    spec.layout = doc::SmartArtLayout::Pyramid;
    spec.colors = doc::SmartArtColors::Colorful;
    const std::string part = write_smartart_data_model(spec, "rId1", {}, SmartArtDefinitionIds{"LO", "QS", "CS"});
    EXPECT_NE(part.find("<dgm:prSet loTypeId=\"LO\" loCatId=\"pyramid\" qsTypeId=\"QS\" qsCatId=\"simple\" "
                        "csTypeId=\"CS\" csCatId=\"colorful\"/>"),
              std::string::npos);
    const std::string builtin = write_smartart_data_model(spec, "rId1", {}, std::nullopt);
    EXPECT_NE(builtin.find("loTypeId=\"" + smartart_builtin_layout_id(doc::SmartArtLayout::Pyramid) + "\""),
              std::string::npos);
}

TEST(SmartArtDataModel, PresentationPoints) {
    doc::SmartArtSpec spec = spec_of({0, 0});
    // A zero width means no outline, written as a line with w="0" and no fill, as opposed to an
    // unset width.
    spec.items[0].format.line_width = 0;
    spec.items[0].format.fill = doc::Rgb{0xAA, 0xBB, 0xCC};
    std::vector<SmartArtShape> shapes(4);
    shapes[0].preset = "rect";
    shapes[0].item = 0;
    // Angles are written in 1/60000 of a degree and brought into one positive turn: -90 becomes
    // 270, which is 16200000.
    shapes[0].rotation = -90;
    shapes[1].preset = "rect";
    // A full turn comes to 0, so no custAng is written for this shape.
    shapes[1].rotation = 360;
    shapes[1].fill = {SmartArtColorRef::NoColor, 0, 1};
    shapes[2].preset = "ellipse";
    shapes[2].item = 1;
    // Ties the badge to the transition of item 1 and not to its point. That id is 4 * 1 + 3 = 7,
    // as the check on mirn-shape-2 expects.
    shapes[2].transition = true;
    shapes[2].lines = {{"2", false}};
    shapes[2].text_width = shapes[2].text_height = 100;  // room for 24 pt
    // A line has no rotation of its own here: its angle comes from its width, its height and flip.
    // Equal sides give 45 degrees, and the flip makes that -45.
    shapes[3].preset = "line";
    shapes[3].width = 10;
    shapes[3].height = 10;
    shapes[3].flip = true;
    shapes[3].line_width = 1.5f;
    const std::string base = write_smartart_data_model(spec, "rId1", shapes, std::nullopt);
    // Takes the text of the first step together with the same spec and shapes, since the links
    // between points depend on item and shape positions.
    const std::string part = extend_smartart_data_model(base, spec, shapes, "LAYOUT");
    // Presentation ids have their own range: 20000 is the root and shape i has 20001 + i, in hex.
    // The fill and the missing outline come from the format of item 0.
    EXPECT_EQ(between(part, "<dgm:pt modelId=\"{5743A57A-0000-4000-8000-000000020001}\" type=\"pres\">", "</dgm:pt>"),
              "<dgm:prSet presAssocID=\"{5743A57A-0000-4000-8000-000000000001}\" presName=\"mirn-shape-0\" "
              "presStyleLbl=\"mirn-shape-0\" presStyleIdx=\"0\" presStyleCnt=\"1\" custAng=\"16200000\"/><dgm:spPr>"
              "<a:solidFill><a:srgbClr val=\"AABBCC\"/></a:solidFill><a:ln w=\"0\"><a:noFill/></a:ln></dgm:spPr>");
    // This shape has no item, yet presAssocID names the point of item 0. NoColor becomes an
    // explicit noFill, and the outline is 12700 units wide, which is 1 point.
    EXPECT_EQ(between(part, "<dgm:pt modelId=\"{5743A57A-0000-4000-8000-000000020002}\" type=\"pres\">", "</dgm:pt>"),
              "<dgm:prSet presAssocID=\"{5743A57A-0000-4000-8000-000000000001}\" presName=\"mirn-shape-1\" "
              "presStyleLbl=\"mirn-shape-1\" presStyleIdx=\"0\" presStyleCnt=\"1\"/><dgm:spPr><a:noFill/>"
              "<a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill></a:ln></dgm:spPr>");
    // The badge stands for item 1's parent transition and carries its text.
    EXPECT_NE(part.find("presAssocID=\"{5743A57A-0000-4000-8000-000000000007}\" presName=\"mirn-shape-2\""),
              std::string::npos);
    // Font sizes are in hundredths of a point, so 24 points is written as 2400.
    EXPECT_EQ(between(part, "type=\"parTrans\" cxnId=\"{5743A57A-0000-4000-8000-000000000006}\">", "</dgm:pt>"),
              "<dgm:prSet/><dgm:spPr/><dgm:t><a:bodyPr anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/><a:r>"
              "<a:rPr sz=\"2400\"/><a:t>2</a:t></a:r></a:p></dgm:t>");
    // A flipped line runs up: -45 degrees, written as 315.
    EXPECT_NE(part.find("presName=\"mirn-shape-3\" presStyleLbl=\"mirn-shape-3\" presStyleIdx=\"0\" presStyleCnt=\"1\" "
                        "custAng=\"18900000\"/>"),
              std::string::npos);
    // Presentation connections start at 30000, in hex. The first hangs shape 0 under the
    // presentation root, and the last argument of the extend call is written as presId.
    EXPECT_EQ(between(part, "<dgm:cxn modelId=\"{5743A57A-0000-4000-8000-000000030000}\"", "/>"),
              " type=\"presParOf\" srcId=\"{5743A57A-0000-4000-8000-000000020000}\" "
              "destId=\"{5743A57A-0000-4000-8000-000000020001}\" srcOrd=\"0\" destOrd=\"0\" presId=\"LAYOUT\"");
    // Shape 0 has an item, so a second connection follows the presParOf one and leads from the
    // item's point to the shape.
    EXPECT_EQ(between(part, "<dgm:cxn modelId=\"{5743A57A-0000-4000-8000-000000030001}\"", "/>"),
              " type=\"presOf\" srcId=\"{5743A57A-0000-4000-8000-000000000001}\" "
              "destId=\"{5743A57A-0000-4000-8000-000000020001}\" srcOrd=\"0\" destOrd=\"0\" presId=\"LAYOUT\"");
    EXPECT_EQ(count(part, "type=\"presOf\""), 2u);  // the shape without an item has none
    // Presentation points follow the semantic ones, their connections the item connections.
    EXPECT_LT(part.find("type=\"sibTrans\""), part.find("type=\"pres\""));
    // Compares the last item connection with the first presentation connection, so the two groups
    // may not interleave.
    EXPECT_LT(part.rfind("parTransId="), part.find("type=\"presParOf\""));
    // The last presentation point must still lie inside the point list.
    EXPECT_LT(part.rfind("type=\"pres\""), part.find("</dgm:ptLst>"));
}

// Item texts holding the end tags the splice looks for are escaped, so the
// splice always lands on the writer's own tags.
TEST(SmartArtDataModel, SpliceIgnoresItemTexts) {
    doc::SmartArtSpec spec = spec_of({0, 0});
    spec.items[0].text = "</dgm:ptLst>";
    spec.items[1].text = "</dgm:cxnLst>";
    // Uses the real layout instead of shapes made by hand, so both texts pass through the same
    // route as in the random test.
    const std::vector<SmartArtShape> shapes = layout_smartart_nodes(spec, 300, 200);
    const std::string part =
        extend_smartart_data_model(write_smartart_data_model(spec, "rId1", shapes, std::nullopt), spec, shapes, "L");
    // A single raw end tag means that the copy in the item text was escaped and that the splice
    // did not add another.
    EXPECT_EQ(count(part, "</dgm:ptLst>"), 1u);
    EXPECT_EQ(count(part, "</dgm:cxnLst>"), 1u);
    EXPECT_NE(part.find("<a:t>&lt;/dgm:ptLst&gt;</a:t>"), std::string::npos);
    // Parsing shows that the points really ended up as elements, which a text search alone would
    // not.
    const auto tree = read_xml_ns_tree(part);
    ASSERT_TRUE(tree.has_value());
    size_t pres = 0;
    // Adds 1 for every pt element whose type attribute is pres, whatever prefix it has.
    for (const XmlNsElement& e : *tree)
        if (e.local_name == "pt")
            for (const XmlNsAttribute& a : e.attributes) pres += a.local_name == "type" && a.value == "pres";
    // The extra point is the presentation root.
    EXPECT_EQ(pres, shapes.size() + 1);
}

// Tries one random diagram for each layout in the catalogue. The fixed seed makes every run
// produce the same diagrams, so a failure can be repeated, and the catalogue id in most messages
// tells which layout failed.
TEST(SmartArtDataModel, RandomDiagrams) {
    std::mt19937 rng(99);
    const char* texts[] = {"a < b", "R&D", "\xE4\xB8\x80\xE4\xBA\x8C", "line\nbreak", "", "x"};
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        doc::SmartArtSpec spec;
        spec.layout = row.layout;
        spec.colors = static_cast<doc::SmartArtColors>(rng() % 7);
        // 0 to 100 items, so an empty diagram is possible.
        const size_t n = rng() % 101;
        for (size_t i = 0; i < n; ++i) {
            // Braces evaluate their values from left to right, which keeps the order of the random
            // draws fixed. Levels run from 0 to 3 with no regard to the item before, so an item
            // can sit several levels below its predecessor.
            doc::SmartArtItem item{texts[rng() % std::size(texts)], static_cast<uint8_t>(rng() % 4), {}};
            if (rng() % 3 == 0) item.format.line = doc::Rgb{9, 8, 7};
            if (rng() % 3 == 0) item.format.line_width = rng() % 3;
            if (rng() % 4 == 0) item.format.before = 600;
            spec.items.push_back(std::move(item));
        }
        // Must come before the layout and both writing steps, so that all of them see the same
        // items. The counts below use the cleaned list and not n for the same reason.
        spec = sanitize_smartart_spec(std::move(spec));
        const std::vector<SmartArtShape> shapes = layout_smartart_nodes(spec, 1500.3f, 333.3f);
        const std::string layout_id = smartart_builtin_layout_id(spec.layout);
        const std::string part = extend_smartart_data_model(write_smartart_data_model(spec, "rId2", shapes, std::nullopt),
                                                            spec, shapes, layout_id);
        // Running both steps again on equal input has to give identical bytes.
        EXPECT_EQ(part, extend_smartart_data_model(write_smartart_data_model(spec, "rId2", shapes, std::nullopt), spec,
                                                   shapes, layout_id));
        ASSERT_TRUE(read_xml_ns_tree(part).has_value()) << row.catalogue_id;
        // One document point, three points per item (the item and its two transitions), one
        // presentation root and one point per shape. The space after the element name keeps the
        // point list itself out of the count.
        EXPECT_EQ(count(part, "<dgm:pt "), 1 + 3 * spec.items.size() + 1 + shapes.size()) << row.catalogue_id;
        // An empty string means that the external check found nothing wrong.
        EXPECT_EQ(drel::testing::xmllint_problem(part), "") << row.catalogue_id;
    }
}

}  // namespace
}  // namespace tressel::docx
