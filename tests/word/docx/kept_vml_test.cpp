/*
 * Checks which legacy VML pictures are simple enough to be kept as text and written back
 * unchanged, and the helpers that work on such markup. Most tests start from a picture that is
 * accepted, a line or a straight connector, change one detail and state whether it is still kept.
 * keep_simple_pict makes the copy, is_simple_pict answers for a picture that stands on its own,
 * and kept_pict_for_writing checks the stored text again before it is written. The remaining tests
 * cover the size limit, lengths and flags, text box content and attribute edits.
 */
#include "docx/read/story/kept_vml.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/xml_write.h"
#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {


// Changes the first occurrence only. A pattern that is not found records a failure, so a mistyped
// row cannot pass by testing the unchanged text; the guard after it is needed because replace()
// throws when given npos.
std::string replaced(std::string s, std::string_view from, std::string_view to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// A line from the origin to (100 pt, 50 pt), as a word processor writes it.
constexpr std::string_view kLine =
    R"(<w:pict><v:line id="line1" o:spid="_x0000_s1026" style="position:absolute;margin-left:10pt;margin-top:20pt;)"
    R"(width:100pt;height:50pt;z-index:251659264;mso-position-horizontal-relative:page" from="0,0" to="100pt,50pt")"
    R"( stroked="t" strokecolor="#4a7ebb" strokeweight="1pt"><w10:wrap type="none"/></v:line></w:pict>)";

// The shape type that the connector refers to by "#" and its id. The rows of the connector test
// change its attributes one at a time, so it has to be acceptable exactly as written here.
constexpr std::string_view kShapetype =
    R"(<v:shapetype id="_x0000_t32" coordsize="21600,21600" o:spt="32" o:oned="t" path="m,l21600,21600e" filled="f">)"
    R"(<v:path arrowok="t" fillok="f" o:connecttype="none"/><o:lock v:ext="edit" shapetype="t"/></v:shapetype>)";
// Has no from or to, unlike the line: the shape type's path gives the direction and the style
// gives the size. A height of 0 makes it horizontal.
constexpr std::string_view kConnectorShape =
    R"(<v:shape id="conn1" type="#_x0000_t32" o:connectortype="straight" stroked="t" strokeweight="0.75pt")"
    R"( style="position:absolute;left:0;top:0;width:100pt;height:0;z-index:1"/>)";

// Puts the shape type before the shape. That is also the order expected of the copy when the shape
// type is passed in separately.
std::string connector() { return "<w:pict>" + std::string(kShapetype) + std::string(kConnectorShape) + "</w:pict>"; }

// Exact equality covers attribute order, quoting and spacing, so a change in how the XML is
// written shows up here. The stored text then has to pass the check before writing and come out
// the same.
TEST(KeptVml, TheLineIsKeptAndWrittenBackByteForByte) {
    const XmlElement pict = testing::known_fragment(kLine);
    const auto kept = keep_simple_pict(pict, nullptr);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, kLine);
    EXPECT_TRUE(is_simple_pict(pict));
    const auto written = kept_pict_for_writing(*kept);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, kLine);
}

// Each row makes one change to a line that is kept, so a refusal can be put down to that change.
// The limits are tried from both sides where it matters: z-index takes the range of a signed
// 32-bit integer, so 2147483647 is kept and 2147483648 is not. Margins may be negative but a width
// may not, and 914400emu is accepted as a width because it is 72 pt.
TEST(KeptVml, LinesThatAreNotKept) {
    const struct {
        std::string_view what;
        std::string from, to;
        bool kept;
    } cases[] = {
        {"starting 1 pt right of the origin", R"(from="0,0")", R"(from="1pt,0")", false},
        {"a negative end", R"(to="100pt,50pt")", R"(to="100pt,-50pt")", false},
        {"an end of three parts", R"(to="100pt,50pt")", R"(to="100pt,50pt,0")", false},
        {"no from", R"(from="0,0" )", "", false},
        {"no position", "position:absolute;", "", false},
        {"position twice", "position:absolute;", "position:absolute;position:absolute;", false},
        {"position relative", "position:absolute;", "position:relative;", false},
        {"a declaration without a colon", "z-index:251659264;", "z-index:251659264;rotation;", false},
        {"empty declarations", "z-index:251659264;", "z-index:251659264; ;;", true},
        {"a capital in a property", "margin-left:", "Margin-left:", false},
        {"a property not allowed", "margin-left:10pt;", "rotation:10;", false},
        {"an upper-case unit", "width:100pt", "width:100PT", false},
        {"an unknown unit", "width:100pt", "width:100em", false},
        {"a bare number", "width:100pt", "width:100", true},
        {"914,400 emu", "width:100pt", "width:914400emu", true},
        {"inches, centimetres, picas and pixels", "margin-top:20pt", "margin-top:0.5in;top:1cm;left:2pc", true},
        {"a width past 14,400 pt", "width:100pt", "width:14401pt", false},
        {"a negative width", "width:100pt", "width:-1pt", false},
        {"a negative margin", "margin-left:10pt", "margin-left:-10pt", true},
        {"a length of 41 bytes", "width:100pt", "width:" + std::string(39, '0') + "1pt", false},
        {"z-index 2,147,483,647", "z-index:251659264", "z-index:2147483647", true},
        {"z-index 2,147,483,648", "z-index:251659264", "z-index:2147483648", false},
        {"z-index -2,147,483,648", "z-index:251659264", "z-index:-2147483648", true},
        {"a lone minus sign", "z-index:251659264", "z-index:-", false},
        {"text-align other than left", "z-index:251659264", "text-align:center", false},
        {"a hidden line", "z-index:251659264", "visibility:hidden", true},
        {"another anchor", "horizontal-relative:page", "horizontal-relative:column", false},
        {"not stroked", R"(stroked="t")", R"(stroked="f")", false},
        {"filled", R"(stroked="t")", R"(stroked="t" filled="t")", false},
        {"not filled", R"(stroked="t")", R"(stroked="true" filled="0")", true},
        {"a heavy stroke", R"(strokeweight="1pt")", R"(strokeweight="101pt")", false},
        {"an id with a space", R"(id="line1")", R"(id="line 1")", false},
        {"a type", R"(id="line1")", R"(id="line1" type="#t")", false},
        {"an attribute not allowed", R"(stroked="t")", R"(stroked="t" fillcolor="red")", false},
        {"a tight wrap", R"(type="none")", R"(type="tight" side="largest" anchorx="char" anchory="line")", true},
        {"a wrap of another type", R"(type="none")", R"(type="behind")", false},
        {"a wrap with a child", R"(<w10:wrap type="none"/>)", R"(<w10:wrap type="none"><v:fill/></w10:wrap>)", false},
        {"a stroke child", R"(<w10:wrap type="none"/>)", R"(<v:stroke dashstyle="dash"/>)", false},
        {"a second shape", "</v:line>", R"(</v:line><v:line from="0,0" to="1,1" style="position:absolute"/>)", false},
        {"white space around the line", "<w:pict>", "<w:pict>\n  ", true},
        {"text in the picture", "<w:pict>", "<w:pict>x", false},
        {"an attribute on the picture", "<w:pict>", R"(<w:pict w14:anchorId="1A2B3C4D">)", true},
        {"another attribute on the picture", "<w:pict>", R"(<w:pict w:id="1">)", false},
    };
    for (const auto& c : cases) {
        const std::string xml = replaced(std::string(kLine), c.from, c.to);
        EXPECT_EQ(keep_simple_pict(testing::known_fragment(xml), nullptr).has_value(), c.kept) << c.what;
        // Both functions have to agree on every row. If they drifted apart, a picture could be
        // called simple and then not be kept, or the other way round.
        EXPECT_EQ(is_simple_pict(testing::known_fragment(xml)), c.kept) << c.what;
    }
}

// Unlike a line, a connector needs its shape type, which may be in the picture or be handed over
// by the caller. Both ways are tried before the table of single changes.
TEST(KeptVml, Connectors) {
    const XmlElement shapetype = testing::known_fragment(kShapetype);
    // With the shape type inside the picture, or passed from elsewhere in
    // the document and put first into the copy.
    EXPECT_TRUE(keep_simple_pict(testing::known_fragment(connector()), nullptr));
    const std::string bare = "<w:pict>" + std::string(kConnectorShape) + "</w:pict>";
    const auto kept = keep_simple_pict(testing::known_fragment(bare), &shapetype);
    ASSERT_TRUE(kept);
    // The copy must hold the passed shape type in front of the shape. This makes it complete by
    // itself, which the is_simple_pict call on it further down relies on, as that function takes
    // no shape type.
    EXPECT_EQ(*kept, connector());
    // Without the shape type the reference in the shape leads nowhere, so the picture is refused.
    EXPECT_FALSE(keep_simple_pict(testing::known_fragment(bare), nullptr));
    EXPECT_FALSE(is_simple_pict(testing::known_fragment(bare)));
    EXPECT_TRUE(is_simple_pict(testing::known_fragment(*kept)));
    // A line has no shape type.
    EXPECT_FALSE(keep_simple_pict(testing::known_fragment(kLine), &shapetype));

    // Nearly any departure from the expected shape type is refused, down to a coordinate size off
    // by one. White space within the path is tolerated; the row writes its line break as a
    // character reference because an XML parser turns a literal one in an attribute into a space.
    const struct {
        std::string_view what, from, to;
        bool kept;
    } cases[] = {
        {"the same id as its shape type", R"(id="conn1")", R"(id="_x0000_t32")", false},
        {"another type", R"(type="#_x0000_t32")", R"(type="#_x0000_t33")", false},
        {"a type without '#'", R"(type="#_x0000_t32")", R"(type="_x0000_t32")", false},
        {"no id", R"(v:shape id="conn1" )", "v:shape ", true},
        {"another coordinate size", R"(coordsize="21600,21600")", R"(coordsize="21600,21601")", false},
        {"another shape type number", R"(o:spt="32")", R"(o:spt="33")", false},
        {"a filled shape type", R"(path="m,l21600,21600e" filled="f")", R"(path="m,l21600,21600e" filled="t")", false},
        {"a shape type without filled", R"( filled="f">)", ">", false},
        {"a path with spaces and line breaks", R"(path="m,l21600,21600e")", "path=\"m, l21600,&#10;21600 e\"", true},
        {"another path", R"(path="m,l21600,21600e")", R"(path="m,l21600,0e")", false},
        {"not one-dimensional", R"(o:oned="t")", R"(o:oned="f")", false},
        {"a path that fills", R"(fillok="f")", R"(fillok="t")", false},
        {"another connection type", R"(o:connecttype="none")", R"(o:connecttype="rect")", false},
        {"another lock", R"(v:ext="edit")", R"(v:ext="view")", false},
        {"a stroke in the shape type", "<o:lock", "<v:stroke joinstyle=\"miter\"/><o:lock", false},
        {"an elbow connector", R"(o:connectortype="straight")", R"(o:connectortype="elbow")", false},
        {"no height", "height:0;", "", false},
        {"a from", R"(stroked="t")", R"(stroked="t" from="0,0")", false},
    };
    // replaced() changes the first match, and the shape type stands before the shape. A pattern
    // found in both would therefore alter the shape type.
    for (const auto& c : cases) {
        const std::string xml = replaced(connector(), c.from, c.to);
        EXPECT_EQ(keep_simple_pict(testing::known_fragment(xml), nullptr).has_value(), c.kept) << c.what;
    }
    // White space around and between the two elements makes five child
    // nodes, one more than a picture may have; four are allowed.
    const std::string four = replaced(replaced(connector(), "<w:pict>", "<w:pict> "), "</w:pict>", " </w:pict>");
    // The four nodes are leading space, shape type, shape and trailing space. The line break put
    // before the shape in the next check becomes a fifth.
    EXPECT_TRUE(keep_simple_pict(testing::known_fragment(four), nullptr));
    EXPECT_FALSE(keep_simple_pict(testing::known_fragment(replaced(four, "<v:shape ", "\n<v:shape ")), nullptr));
}

// Tries both sides of the limit: 16,384 bytes are kept and 16,385 are not. The size that counts is
// that of the written XML, so the test pads the element and measures the output.
TEST(KeptVml, TheKeptCopyIsAtMost16384Bytes) {
    // Namespace declarations are allowed anywhere; they make the copy as
    // long as the case needs.
    const XmlElement line = testing::known_fragment(kLine);
    std::string base;
    write_xml_element(line, base);
    for (const size_t size : {size_t{16'384}, size_t{16'385}}) {
        XmlElement pict = line;
        // The first child is the line itself, because kLine has no white space after the opening
        // tag.
        XmlElement& shape = *pict.children.begin()->element();
        size_t missing = size - base.size();
        // Fills the gap with declarations of at most 2,048 value bytes. From a base of 309 bytes,
        // 16,075 are missing for the first size: seven passes take 12 + 2,048 each and the eighth
        // takes 12 + 1,643.
        for (int i = 0; missing > 0; ++i) {
            const std::string name = "xmlns:p" + std::to_string(i);
            const size_t overhead = name.size() + 4;  // space, '=', quotes
            // Relies on missing being at least overhead. Both are unsigned, so a smaller rest
            // would wrap round to a huge number instead of going negative.
            const size_t value = std::min<size_t>(2048, missing - overhead);
            shape.attributes.push_back({name, std::string(value, 'u')});
            missing -= overhead + value;
            // Ends the test if the subtraction ever wraps, since the loop would otherwise go on
            // adding attributes.
            ASSERT_LT(i, 20);
        }
        std::string text;
        write_xml_element(pict, text);
        // Confirms the padding arithmetic before the limit is judged. The filler letter needs no
        // escaping, so one character adds one byte.
        ASSERT_EQ(text.size(), size);
        EXPECT_EQ(keep_simple_pict(pict, nullptr).has_value(), size == 16'384) << size;
    }
    // The limit holds for stored text too: trailing spaces take an otherwise acceptable line past
    // it.
    EXPECT_FALSE(kept_pict_for_writing(std::string(kLine) + std::string(16'384, ' ')));
}

// Lengths come back in points: 914400 EMU, 1 in, 2.54 cm and 25.4 mm all give 72, and 4 px gives
// 3. The limit is inclusive, as 0 passes a limit of 0 while 0.1 does not. Units are
// case-sensitive, a number without a unit counts as points, and an exponent without digits is
// refused.
TEST(KeptVml, LengthsAndFlags) {
    const struct {
        std::string_view text;
        double limit;
        bool non_negative;
        std::optional<double> pt;
    } cases[] = {
        {"12", 100, false, 12},          {" 12pt ", 100, false, 12},   {"914400emu", 100, false, 72},
        {"914400 emu", 100, false, 72},  {"12700EMU", 100, false, std::nullopt},
        {"1in", 100, false, 72},         {"2.54cm", 100, false, 72},   {"25.4mm", 100, false, 72},
        {"1pc", 100, false, 12},         {"1pi", 100, false, 12},      {"4px", 100, false, 3},
        {"-5", 100, false, -5},          {"-5", 100, true, std::nullopt}, {"+5", 100, false, 5},
        {"1e1", 100, false, 10},         {"1e", 100, false, std::nullopt}, {"pt", 100, false, std::nullopt},
        {"1 pt", 100, false, 1},         {"1Pt", 100, false, std::nullopt}, {"101", 100, false, std::nullopt},
        {"0", 0, false, 0},              {"0.1", 0, false, std::nullopt}, {"", 100, false, std::nullopt},
        {"1.2.3", 100, false, std::nullopt},
    };
    // Compares doubles exactly, so a conversion that was off by a rounding step would fail.
    for (const auto& c : cases) EXPECT_EQ(kept_vml_length_pt(c.text, c.limit, c.non_negative), c.pt) << c.text;
    for (std::string_view v : {"true", "t", "1"}) EXPECT_TRUE(vml_bool_true(v) && !vml_bool_false(v)) << v;
    for (std::string_view v : {"false", "f", "0"}) EXPECT_TRUE(vml_bool_false(v) && !vml_bool_true(v)) << v;
    // Neither function accepts these, so "not true" must not be taken to mean "false". A caller
    // that wants a default for an empty or unknown value has to test both.
    for (std::string_view v : {"", "True", "yes", "on"}) EXPECT_FALSE(vml_bool_true(v) || vml_bool_false(v)) << v;
}

// The first text box in the fragment has no content element and is passed over; the search goes on
// into the next shape of the group and stops at "first", ahead of "second".
TEST(KeptVml, TextBoxContent) {
    XmlElement two = testing::known_fragment(
        R"(<w:pict><v:group><v:rect><v:textbox style="x"/></v:rect><v:shape o:gfxdata="AAAA" id="s">)"
        R"(<v:textbox id="first"><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:shape></v:group>)"
        R"(<v:rect><v:textbox id="second"><w:txbxContent><w:p/><w:p/></w:txbxContent></v:textbox></v:rect></w:pict>)");
    const auto found = find_txbx_content(two);
    ASSERT_TRUE(found);
    EXPECT_EQ(xml_attr(*found->textbox, "id"), "first");
    EXPECT_EQ(found->content->name, "w:txbxContent");
    // Changes the tree in place and returns the number of content elements it emptied, one for
    // each of the two boxes that have one.
    EXPECT_EQ(clear_txbx_content(two), 2u);
    EXPECT_FALSE(find_txbx_content(two) && !find_txbx_content(two)->content->children.empty());
    std::string written;
    // Looks at the written text, so that leftovers anywhere in the tree are found, not just in the
    // first box.
    write_xml_element(two, written);
    EXPECT_EQ(written.find("o:gfxdata"), std::string::npos) << written;
    EXPECT_EQ(written.find("<w:p/>"), std::string::npos) << written;
    EXPECT_FALSE(find_txbx_content(testing::known_fragment("<w:pict><v:rect/></w:pict>")));

    // Sixteen levels are looked through, seventeen are not.
    for (const int levels : {16, 17}) {
        // The content element is itself a level: 15 groups around it make 16, and 16 groups make
        // 17. Past the limit the result is empty rather than a count of 0, so a caller can tell
        // "too deep" from "nothing to clear".
        std::string xml;
        for (int i = 0; i < levels - 1; ++i) xml += "<v:group>";
        xml += "<w:txbxContent/>";
        for (int i = 0; i < levels - 1; ++i) xml += "</v:group>";
        XmlElement e = testing::known_fragment(xml);
        const auto n = clear_txbx_content(e);
        EXPECT_EQ(n.has_value(), levels == 16) << levels;
    }
}

// Starts with five attributes, of which two are o:gfxdata, one with a value and one empty. Both
// go, and the others keep their order, which the checks by position depend on.
TEST(KeptVml, AttributeOperations) {
    XmlAttributeList attrs{{"id", "a"}, {"o:gfxdata", "UEsDBAo="}, {"r:embed", "rId1"}, {"o:gfxdata", ""}, {"style", "s"}};
    remove_invalid_gfxdata(attrs);
    ASSERT_EQ(attrs.size(), 3u);
    EXPECT_EQ(attrs.begin()[1].name, "r:embed");
    remove_r_embed_attribute(attrs);
    ASSERT_EQ(attrs.size(), 2u);
    EXPECT_EQ(attrs.begin()[0].name, "id");
    EXPECT_EQ(attrs.begin()[1].name, "style");

    // box1 is listed twice on purpose: the first entry wins, so the result is box7 and not box8.
    const RenamedTextBox renamed[] = {{"box1", "box7"}, {"box1", "box8"}, {"box2", "box9"}};
    const struct {
        std::string_view decl, out;
    } cases[] = {
        {"MSO-NEXT-TEXTBOX:#box1", "MSO-NEXT-TEXTBOX:#box7"},
        {" mso-next-textbox : #box2 ", " mso-next-textbox :#box9"},
        {"mso-next-textbox:box1", "mso-next-textbox:box1"},
        {"mso-next-textbox:#box3", "mso-next-textbox:#box3"},
        {"mso-next-textbox", "mso-next-textbox"},
        {"layout-flow:vertical", "layout-flow:vertical"},
    };
    // Only what follows the colon is rewritten. The name keeps its case and the spaces around it,
    // while " #box2 " becomes "#box9" without spaces. A target without "#", an id that is not in
    // the list and other declarations come back unchanged.
    for (const auto& c : cases) EXPECT_EQ(remap_next_textbox_decl(c.decl, renamed), c.out) << c.decl;

    // The attribute names here have no prefix, so "r" and "id" on their own must not be mistaken
    // for r:id.
    const XmlAttribute plain[] = {{"r", "x"}, {"id", "1"}};
    const XmlAttribute rel[] = {{"r:id", "rId1"}};
    const XmlAttribute unknown[] = {{"?:href", "x"}};
    const XmlAttribute gfx[] = {{"o:gfxdata", "x"}};
    // A hit in either list is enough, whether it stands in the first or the second argument. A
    // name with the prefix "?" counts as a relationship attribute too, while o:gfxdata counts just
    // for the second function. An empty list is accepted.
    EXPECT_FALSE(next_rel_attr(plain, plain));
    EXPECT_TRUE(next_rel_attr(plain, rel));
    EXPECT_TRUE(next_rel_attr(unknown, plain));
    EXPECT_FALSE(next_rel_attr(gfx, plain));
    EXPECT_TRUE(next_rel_or_gfxdata_attr(plain, gfx));
    EXPECT_FALSE(next_rel_or_gfxdata_attr(plain, {}));
}

}  // namespace
}  // namespace tressel::docx
