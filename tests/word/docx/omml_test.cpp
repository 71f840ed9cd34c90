/*
 * Checks the Office Math reader and writer against fixed expectations and against each other.
 * Reader tests send a fragment through parse_omath and read_omath and look at the node list, often
 * as the compact text of math_tree. Writer tests build nodes by hand or with parse_linear_math and
 * compare the markup from write_omml or write_equation. Several tests go both ways, so a change in
 * one direction can fail tests of the other. Besides the nodes, read_omath keeps the source
 * markup, which write_equation reuses when it still fits.
 */
#include "docx/math/omml.h"

#include <gtest/gtest.h>

#include <string>

#include "docx/math/linear_math.h"
#include "word/doc/math_ops.h"
#include "word/docx/support/math_notation.h"

namespace tressel::docx {
namespace {

using testing::math_tree;

// The fragments use m:, w: and mc: without declaring them, so they are wrapped before parsing and
// the first child element of the wrapper is handed back. Markup that does not parse and a wrapper
// without element children both give nullopt.
std::optional<XmlElement> parse_omath(const std::string& omath) {
    auto w = read_xml_limited(wrap_omml_fragment(omath));
    if (!w) return std::nullopt;
    for (auto& c : w->children)
        if (auto* e = c.element()) return std::move(*e);
    return std::nullopt;
}

// A fragment that does not parse is reported with its text, but the test goes on with an empty
// Math, as EXPECT_TRUE does not return.
doc::Math read(const std::string& inner) {
    auto e = parse_omath("<m:oMath>" + inner + "</m:oMath>");
    EXPECT_TRUE(e) << inner;
    return e ? read_omath(*e, doc::MathJc::CenterGroup) : doc::Math{};
}

// Both arguments are pasted in without escaping, so text must already be valid XML content. props
// goes ahead of m:t and may hold m:rPr, w:rPr or both.
std::string run(std::string_view text, std::string_view props = "") {
    return "<m:r>" + std::string(props) + "<m:t>" + std::string(text) + "</m:t></m:r>";
}

std::string repeat(std::string_view s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

struct Case {
    std::string omml;
    const char* tree;
};

TEST(OmmlReader, CaseTable) {
    // An absent property and an empty value differ: m:d without properties reads with parentheses
    // and | as separator, while an empty begChr means no opening character, printed as -. In the
    // border box, hideTop sets the first of four hide flags, hideBot with off leaves its flag at
    // 0, and strikeTLBR sets the last strike flag, giving 1000 0001. Symbol font text is mapped to
    // Unicode, so char F061 and the letter a in Symbol both become α.
    const Case cases[] = {
        {"<m:d/>", R"~(d[()|]())~"},
        {"<m:d><m:dPr><m:begChr m:val=\"\"/><m:grow m:val=\"0\"/><m:shp m:val=\"match\"/></m:dPr><m:e>" + run("x") +
             "</m:e><m:e>" + run("y") + "</m:e></m:d>",
         R"~(d[-)| fixed match]("x"|"y"))~"},
        {"<m:nary><m:naryPr><m:chr/><m:limLoc m:val=\"undOvr\"/><m:grow/></m:naryPr><m:sub/><m:sup/><m:e/></m:nary>",
         R"~(nary[∫ undovr grow](;;))~"},
        {"<m:acc><m:e>" + run("x") + "</m:e></m:acc>", R"~(acc[̂]("x"))~"},
        {"<m:groupChr><m:e>" + run("x") + "</m:e></m:groupChr>", R"~(groupchr[⏟ bot]("x"))~"},
        {"<m:groupChr><m:groupChrPr><m:chr m:val=\"⏞\"/><m:pos m:val=\"top\"/></m:groupChrPr><m:e/></m:groupChr>",
         R"~(groupchr[⏞ top]())~"},
        {"<mc:AlternateContent><mc:Choice Requires=\"x\">" + run("a") + "</mc:Choice><mc:Fallback>" + run("b") +
             "</mc:Fallback></mc:AlternateContent>",
         R"~("a")~"},
        {"<mc:AlternateContent><mc:Fallback>" + run("b") + "</mc:Fallback></mc:AlternateContent>", R"~("b")~"},
        {"<w:del>" + run("gone") + "</w:del><w:ins>" + run("kept") + "</w:ins>", R"~("kept")~"},
        {"<m:r><w:sym w:font=\"Symbol\" w:char=\"F061\"/></m:r>", R"~("α")~"},
        {"<m:r><w:rPr><w:rFonts w:ascii=\"Arial\"/></w:rPr><w:sym w:char=\"0041\"/></m:r>", R"~("A")~"},
        {"<m:r><w:sym w:font=\"Symbol\" w:char=\"1F\"/></m:r>", ""},
        {"<m:r><w:rPr><w:rFonts w:ascii=\"Symbol\"/></w:rPr><m:t>a+b</m:t></m:r>", R"~("α+β")~"},
        {"<m:r><m:t>a</m:t><w:tab/><w:noBreakHyphen/></m:r>", "\"a\t\u2011\""},
        {"<w:r><w:t>text</w:t></w:r>", R"~("text"pn)~"},
        {run("x", "<m:rPr><m:nor/></m:rPr><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:b/></w:rPr>"), R"~("x"bn)~"},
        {run("x", "<m:rPr><m:sty m:val=\"bi\"/></m:rPr><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:b/></w:rPr>"),
         R"~("x"B)~"},
        {"<m:f><m:fPr><m:type m:val=\"skw\"/></m:fPr><m:num>" + run("a") + "</m:num><m:den>" + run("b") +
             "</m:den></m:f>",
         R"~(skw("a";"b"))~"},
        {"<m:sSup><m:e>" + run("x") + "</m:e><m:sub>" + run("q") + "</m:sub><m:sup>" + run("2") + "</m:sup></m:sSup>",
         R"~(sup("x";"2"))~"},
        {"<m:sSub><m:e>" + run("x") + "</m:e><m:sub>" + run("1") + "</m:sub><m:sup>" + run("q") + "</m:sup></m:sSub>",
         R"~(sub("x";"1"))~"},
        {"<m:sPre><m:sub>" + run("1") + "</m:sub><m:sup>" + run("2") + "</m:sup><m:e>" + run("x") + "</m:e></m:sPre>",
         R"~(pre("x";"1";"2"))~"},
        {"<m:rad><m:radPr><m:degHide/></m:radPr><m:deg/><m:e>" + run("x") + "</m:e></m:rad>", R"~(rad*(;"x"))~"},
        {"<m:func><m:fName>" + run("sin", "<m:rPr><m:sty m:val=\"p\"/></m:rPr>") + "</m:fName><m:e>" + run("x") +
             "</m:e></m:func>",
         R"~(func("sin"p;"x"))~"},
        {"<m:limUpp><m:e>" + run("x") + "</m:e><m:lim>" + run("0") + "</m:lim></m:limUpp>", R"~(limupp("x";"0"))~"},
        {"<m:bar><m:barPr><m:pos m:val=\"top\"/></m:barPr><m:e/></m:bar><m:bar><m:e/></m:bar>",
         R"~(bar[top]() bar[bot]())~"},
        {"<m:borderBox><m:borderBoxPr><m:hideTop/><m:strikeTLBR m:val=\"on\"/><m:hideBot m:val=\"off\"/>"
         "</m:borderBoxPr><m:e/></m:borderBox>",
         R"~(borderbox[1000 0001]())~"},
        {"<m:box><m:e>" + run("x") + "</m:e></m:box>", R"~(box("x"))~"},
        {"<m:eqArr/><m:eqArr><m:e>" + run("a") + "</m:e><m:e/></m:eqArr>", R"~(eqarr() eqarr("a"@))~"},
        {"<m:phant><m:phantPr><m:zeroWid/></m:phantPr><m:e/></m:phant><m:phant><m:phantPr><m:show m:val=\"0\"/>"
         "</m:phantPr><m:e/></m:phant>",
         R"~(phant[sw]() phant[]())~"},
        {run("a") + run("b"), R"~("ab")~"},
        {"<m:r><m:t>x</m:t></m:r><m:ctrlPr/><w:proofErr/><w:bookmarkStart/>", R"~("x")~"},
        // A math element of a namespace the reader does not know is skipped.
        {"<q:r xmlns:q=\"urn:other\"><m:t>x</m:t></q:r>", ""},
    };
    for (const Case& c : cases) {
        const doc::MList nodes = read(c.omml).nodes;
        EXPECT_EQ(math_tree(nodes), c.tree) << c.omml;
        // A superscript never carries a subscript list, nor the reverse.
        EXPECT_TRUE(testing::scripts_well_formed(nodes)) << c.omml;
    }
}

// The reference points into the list passed in. With a temporary from read() it is valid until the
// end of the full expression, so use it there and do not store it. An empty list or a first node
// that is no run throws.
const doc::MRun& first_run(const doc::MList& nodes) { return std::get<doc::MRun>(nodes.at(0).v); }

TEST(OmmlReader, RunProperties) {
    // m:nor decides how w:rPr is used: with it the font and bold count, without it the same w:rPr
    // leaves font and sty unset. Size and colour, checked further down, are read from math runs as
    // well.
    const auto nor = read(run("x", "<m:rPr><m:nor/></m:rPr><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:b/></w:rPr>"));
    EXPECT_TRUE(first_run(nor.nodes).nor);
    EXPECT_EQ(first_run(nor.nodes).font, "Arial");
    EXPECT_EQ(first_run(nor.nodes).sty, doc::MathSty::Bold);
    const auto math = read(run("x", "<w:rPr><w:rFonts w:ascii=\"Arial\"/><w:b/></w:rPr>"));
    EXPECT_FALSE(first_run(math.nodes).font);
    EXPECT_FALSE(first_run(math.nodes).sty);
    // A symbol font is no run font.
    EXPECT_FALSE(first_run(read(run("x", "<m:rPr><m:nor/></m:rPr><w:rPr><w:rFonts w:ascii=\"Symbol\"/></w:rPr>")).nodes)
                     .font);

    // 5000 half-points is dropped and leaves the size unset; it is not lowered to a limit. The
    // next value is trimmed and halved: 21 / 2 = 10.5 points.
    EXPECT_FALSE(first_run(read(run("x", "<w:rPr><w:sz w:val=\"5000\"/></w:rPr>")).nodes).size);
    EXPECT_EQ(first_run(read(run("x", "<w:rPr><w:sz w:val=\" 21 \"/></w:rPr>")).nodes).size, 10.5f);
    EXPECT_EQ(first_run(read(run("x", "<w:rPr><w:color w:val=\"FF0000\"/></w:rPr>")).nodes).color,
              (doc::Rgb{255, 0, 0}));
    EXPECT_FALSE(first_run(read(run("x", "<w:rPr><w:color w:val=\"auto\"/></w:rPr>")).nodes).color);
    // alnAt is held between 0 and 255: 300 becomes 255 and -3 becomes 0. A break without alnAt
    // also reads as 0.
    EXPECT_EQ(first_run(read(run("x", "<m:rPr><m:brk m:alnAt=\"300\"/></m:rPr>")).nodes).brk, 255);
    EXPECT_EQ(first_run(read(run("x", "<m:rPr><m:brk/></m:rPr>")).nodes).brk, 0);
    EXPECT_EQ(first_run(read(run("x", "<m:rPr><m:brk m:alnAt=\"-3\"/></m:rPr>")).nodes).brk, 0);
    EXPECT_EQ(first_run(read(run("x", "<m:rPr><m:scr m:val=\"fraktur\"/><m:lit/></m:rPr>")).nodes).scr,
              doc::MathScr::Fraktur);
    EXPECT_TRUE(first_run(read(run("x", "<m:rPr><m:lit/></m:rPr>")).nodes).lit);
}

TEST(OmmlReader, MatrixLimits) {
    // The first column group asks for 100 left-aligned columns, more than the 64 that are kept, so
    // the right-aligned group after it lies past the limit. The 1001 rows of 70 cells likewise
    // exceed the limits of 1000 rows and 64 cells.
    const std::string mcs = "<m:mPr><m:mcs><m:mc><m:mcPr><m:count m:val=\"100\"/><m:mcJc m:val=\"left\"/></m:mcPr>"
                            "</m:mc><m:mc><m:mcPr><m:mcJc m:val=\"right\"/></m:mcPr></m:mc></m:mcs></m:mPr>";
    const auto m = read("<m:m>" + mcs + repeat("<m:mr>" + repeat("<m:e/>", 70) + "</m:mr>", 1001) + "</m:m>");
    const auto& mx = std::get<doc::math::Matrix>(m.nodes.at(0).v);
    EXPECT_EQ(mx.col_jc.size(), 64u);
    EXPECT_EQ(mx.col_jc.front(), doc::ColJc::Left);
    EXPECT_EQ(mx.rows.size(), 1000u);
    EXPECT_EQ(mx.rows[0].size(), 64u);
    // A count of 0 still yields one column, centred because the group names no alignment. +2 is
    // read as 2, which gives Center, Right, Right.
    const auto counted = read("<m:m><m:mPr><m:mcs><m:mc><m:mcPr><m:count m:val=\"0\"/></m:mcPr></m:mc><m:mc><m:mcPr>"
                              "<m:count m:val=\"+2\"/><m:mcJc m:val=\"right\"/></m:mcPr></m:mc></m:mcs></m:mPr></m:m>");
    const auto& c = std::get<doc::math::Matrix>(counted.nodes.at(0).v);
    EXPECT_EQ(c.col_jc, (std::vector<doc::ColJc>{doc::ColJc::Center, doc::ColJc::Right, doc::ColJc::Right}));
}

// Fractions nested `levels` deep in their numerators around one run.
std::string nested_fractions(size_t levels) {
    return repeat("<m:f><m:num>", levels) + run("x") + repeat("</m:num><m:den/></m:f>", levels);
}

// Follows the first node of each numerator and stops at an empty list or at a node that is no
// fraction. A fraction whose numerator came back empty is still counted.
size_t fraction_depth(const doc::MList& nodes) {
    size_t n = 0;
    const doc::MList* l = &nodes;
    while (!l->empty()) {
        const auto* f = std::get_if<doc::math::Frac>(&l->front().v);
        if (!f) break;
        ++n;
        l = &f->num;
    }
    return n;
}

TEST(OmmlReader, DeepNestingIsCut) {
    // Each argument is read two levels below its structure: fractions at
    // depths 0, 2, ... 62 are built, the one at 64 holds nothing.
    const auto m = read(nested_fractions(70));
    // Depths 0 to 64 in steps of two make 33 fractions, the last with an empty numerator. The x
    // sat below the cut, so the linear text must not contain it.
    EXPECT_EQ(fraction_depth(m.nodes), 33u);
    EXPECT_EQ(linear_math_text(m.nodes).find('x'), std::string::npos);
}

TEST(OmmlReader, UniformSizeAndColor) {
    // The second run has no szCs and still counts as 24 half-points, so the common size is 12
    // points. A run without any size, or an szCs that differs from sz, rules a common size out.
    const std::string sized = run("a", "<w:rPr><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr>") +
                              run("b", "<w:rPr><w:sz w:val=\"24\"/></w:rPr>");
    auto e = parse_omath("<m:oMath>" + sized + "</m:oMath>");
    EXPECT_EQ(uniform_math_run_size(*e, read_omath(*e, doc::MathJc::CenterGroup).nodes), 12.0f);
    e = parse_omath("<m:oMath>" + sized + run("c") + "</m:oMath>");
    EXPECT_FALSE(uniform_math_run_size(*e, read_omath(*e, doc::MathJc::CenterGroup).nodes));
    e = parse_omath("<m:oMath>" + run("a", "<w:rPr><w:sz w:val=\"24\"/><w:szCs w:val=\"20\"/></w:rPr>") + "</m:oMath>");
    EXPECT_FALSE(uniform_math_run_size(*e, read_omath(*e, doc::MathJc::CenterGroup).nodes));

    const std::string red = "<w:rPr><w:color w:val=\"FF0000\"/></w:rPr>";
    auto shared = read(run("a", red) + "<m:f><m:num>" + run("b", red) + "</m:num><m:den>" + run("c", red) +
                       "</m:den></m:f>");
    // The colour moves out of the runs: it is returned once, and the runs inside the fraction lose
    // it too. The caller must keep the result, since the nodes no longer hold it.
    EXPECT_EQ(take_uniform_math_run_color(shared.nodes), (doc::Rgb{255, 0, 0}));
    doc::for_each_math_run(shared.nodes, [](const doc::MRun& r) { EXPECT_FALSE(r.color); }, 0);
    // One uncoloured run in the numerator makes the call return nothing, and then the coloured run
    // keeps its colour.
    auto mixed = read(run("a", red) + "<m:f><m:num>" + run("b") + "</m:num><m:den/></m:f>");
    EXPECT_FALSE(take_uniform_math_run_color(mixed.nodes));
    EXPECT_TRUE(first_run(mixed.nodes).color);
    doc::MList none;
    EXPECT_FALSE(take_uniform_math_run_color(none));
}

TEST(OmmlReader, MathSettings) {
    const auto settings = [](const std::string& inner) {
        auto e = parse_omath("<m:mathPr>" + inner + "</m:mathPr>");
        return read_math_settings(*e);
    };
    EXPECT_EQ(settings(""), MathSettings{});
    // wrapIndent without a unit is in twentieths of a point: 1440 / 20 = 72. wrapRight without a
    // value counts as on.
    const auto s = settings(R"(<m:brkBin m:val="repeat"/><m:brkBinSub m:val="+-"/><m:wrapIndent m:val="1440"/>)"
                            R"(<m:wrapRight/>)");
    EXPECT_EQ(s.brk_bin, MathBrkBin::Repeat);
    EXPECT_EQ(s.brk_bin_sub, MathBrkBinSub::PlusMinus);
    EXPECT_EQ(s.wrap_indent, 72.0f);
    EXPECT_TRUE(s.wrap_right);
    // A negative indent gives 72 points, not 0. 40 inches would be 40 × 72 = 2880 points and is
    // cut to 1584, which is 22 inches.
    EXPECT_EQ(settings(R"(<m:wrapIndent m:val="-20"/>)").wrap_indent, 72.0f);
    EXPECT_EQ(settings(R"(<m:wrapIndent m:val="40in"/>)").wrap_indent, 1584.0f);
    EXPECT_EQ(settings(R"(<m:wrapIndent m:val="1in"/><m:brkBin m:val="after"/>)").wrap_indent, 72.0f);
    EXPECT_EQ(settings(R"(<m:brkBin m:val="after"/><m:brkBinSub m:val="-+"/>)").brk_bin_sub, MathBrkBinSub::MinusPlus);
    EXPECT_FALSE(settings(R"(<m:wrapRight m:val="off"/>)").wrap_right);
}

TEST(OmmlReader, JustificationOfParagraph) {
    // Names are matched with their exact case, so Left with a capital is unknown and falls back to
    // CenterGroup.
    const auto jc = [](const std::string& v) {
        auto e = parse_omath("<m:oMathPara><m:oMathParaPr><m:jc m:val=\"" + v + "\"/></m:oMathParaPr></m:oMathPara>");
        return read_omath_para_jc(*e);
    };
    EXPECT_EQ(jc("left"), doc::MathJc::Left);
    EXPECT_EQ(jc("right"), doc::MathJc::Right);
    EXPECT_EQ(jc("center"), doc::MathJc::Center);
    EXPECT_EQ(jc("centerGroup"), doc::MathJc::CenterGroup);
    EXPECT_EQ(jc("Left"), doc::MathJc::CenterGroup);
}

// ---- Writer -------------------------------------------------------------------

std::string omml_of(const doc::MList& nodes) {
    // write_omml appends the list alone, so the enclosing m:oMath is added here. The 0 is the
    // nesting depth from which the cut is counted.
    std::string out = "<m:oMath>";
    write_omml(out, nodes, 0);
    return out + "</m:oMath>";
}

// The defaults describe an inline equation without linear text or colour. write_equation can draw
// on three sources: the markup kept in m, its nodes, and the linear text.
std::string equation(const doc::Math& m, std::string_view linear = "", bool display = false,
                     std::optional<doc::Rgb> color = std::nullopt) {
    std::string out;
    write_equation(out, linear, display, m, color);
    return out;
}

constexpr std::string_view kCtrl =
    "<m:ctrlPr><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/><w:i/></w:rPr></m:ctrlPr>";

const std::string kRunX =
    "<m:r><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/></w:rPr>"
    "<m:t xml:space=\"preserve\">x</m:t></m:r>";

doc::MNode text_run(std::string text) {
    doc::MRun r;
    r.text = std::move(text);
    return doc::MNode{r};
}

TEST(OmmlWriter, Runs) {
    EXPECT_EQ(omml_of({text_run("x")}),
              "<m:oMath><m:r><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/></w:rPr>"
              "<m:t xml:space=\"preserve\">x</m:t></m:r></m:oMath>");
    // The 13 skips the search string up to and including its opening quote, and the value runs to
    // the next quote. A missing szCs is put into the returned text, so comparing with a plain
    // number also proves that szCs was written.
    const auto sz = [](float size) {
        doc::MRun r;
        r.text = "x";
        r.size = size;
        const std::string s = omml_of({doc::MNode{r}});
        const auto p = s.find("<w:sz w:val=\"");
        return s.substr(p + 13, s.find('"', p + 13) - p - 13) +
               (s.find("<w:szCs") != std::string::npos ? "" : " without szCs");
    };
    // Sizes are written in half-points between 2 and 3276. 0.5 points would be 1 and is raised to
    // 2, 2000 points would be 4000 and is lowered to 3276, and 10.25 points give 20.5, which
    // becomes 21.
    EXPECT_EQ(sz(10.5f), "21");
    EXPECT_EQ(sz(0.5f), "2");
    EXPECT_EQ(sz(2000), "3276");
    EXPECT_EQ(sz(10.25f), "21");

    // Several options set at once pin the element order: lit, scr, sty and brk, then the run
    // properties. Colour bytes are written as two upper-case hex digits, so 0x0F keeps its leading
    // zero.
    doc::MRun all;
    all.text = "a<b";
    all.sty = doc::MathSty::BoldItalic;
    all.scr = doc::MathScr::DoubleStruck;
    all.lit = true;
    all.brk = 3;
    all.color = doc::Rgb{0x12, 0xAB, 0x0F};
    EXPECT_EQ(omml_of({doc::MNode{all}}),
              "<m:oMath><m:r><m:rPr><m:lit/><m:scr m:val=\"double-struck\"/><m:sty m:val=\"bi\"/>"
              "<m:brk m:alnAt=\"3\"/></m:rPr><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/>"
              "<w:color w:val=\"12AB0F\"/></w:rPr><m:t xml:space=\"preserve\">a&lt;b</m:t></m:r></m:oMath>");
}

// Normal text takes neither math script nor style; bold and italic go in
// the run properties and read back.
TEST(OmmlWriter, NormalTextRun) {
    doc::MRun r;
    r.text = "if";
    r.nor = true;
    r.font = "Arial";
    r.sty = doc::MathSty::BoldItalic;
    r.scr = doc::MathScr::Script;
    const std::string s = omml_of({doc::MNode{r}});
    EXPECT_EQ(s, "<m:oMath><m:r><m:rPr><m:nor/></m:rPr><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:b/>"
                 "<w:i/></w:rPr><m:t xml:space=\"preserve\">if</m:t></m:r></m:oMath>");
    // The style is found again from w:b and w:i, which the reader honours because m:nor is
    // present.
    const auto back = read_omath(*parse_omath(s), doc::MathJc::CenterGroup);
    EXPECT_EQ(first_run(back.nodes).sty, doc::MathSty::BoldItalic);
    EXPECT_EQ(first_run(back.nodes).font, "Arial");
    EXPECT_TRUE(first_run(back.nodes).nor);
}

TEST(OmmlWriter, Structures) {
    // These values equal what the reader assumes for an m:d without properties, so the writer can
    // leave them out.
    doc::math::Delim d;
    d.beg = U'(';
    d.end = U')';
    d.sep = U'|';
    d.grow = true;
    d.elems.push_back({text_run("x")});
    // The default delimiter writes only the control properties.
    EXPECT_EQ(omml_of({doc::MNode{d}}), "<m:oMath><m:d><m:dPr>" + std::string(kCtrl) + "</m:dPr><m:e>" + kRunX +
                                            "</m:e></m:d></m:oMath>");
    // A missing opening character has to be written as an empty begChr, as leaving the element out
    // would read back as an opening parenthesis.
    d.beg.reset();
    d.elems.clear();
    const std::string empty = omml_of({doc::MNode{d}});
    EXPECT_NE(empty.find("<m:begChr m:val=\"\"/>"), std::string::npos);
    // A delimiter without elements gets one empty element.
    EXPECT_NE(empty.find("</m:dPr><m:e/></m:d>"), std::string::npos) << empty;

    doc::math::EqArr a;
    EXPECT_NE(omml_of({doc::MNode{a}}).find("</m:eqArrPr><m:e/></m:eqArr>"), std::string::npos);

    doc::math::Matrix mx;
    // Rows of two and three cells with one alignment: the widest row sets three columns, the two
    // without alignment are centred, and the short row is filled up with an empty cell. Each
    // column gets its own m:mc with count 1, even when neighbours are aligned alike.
    mx.rows = {{{text_run("a")}, {text_run("b")}}, {{text_run("c")}, {}, {text_run("e")}}};
    mx.col_jc = {doc::ColJc::Left};
    const std::string m = omml_of({doc::MNode{mx}});
    EXPECT_NE(m.find("<m:mcs><m:mc><m:mcPr><m:count m:val=\"1\"/><m:mcJc m:val=\"left\"/></m:mcPr></m:mc><m:mc>"
                     "<m:mcPr><m:count m:val=\"1\"/><m:mcJc m:val=\"center\"/></m:mcPr></m:mc><m:mc><m:mcPr>"
                     "<m:count m:val=\"1\"/><m:mcJc m:val=\"center\"/></m:mcPr></m:mc></m:mcs>"),
              std::string::npos);
    EXPECT_NE(m.find("</m:e><m:e/></m:mr><m:mr>"), std::string::npos);
    EXPECT_NE(m.find("</m:e><m:e/><m:e>"), std::string::npos);
    // A matrix without rows gets one row of empty cells.
    EXPECT_NE(omml_of({doc::MNode{doc::math::Matrix{}}}).find("<m:mr><m:e/></m:mr></m:m>"), std::string::npos);

    // A character on top is paired with vertJc bot, and both are written out.
    doc::math::GroupChr g;
    g.top = true;
    g.chr = U'⏞';
    EXPECT_NE(omml_of({doc::MNode{g}}).find("<m:chr m:val=\"⏞\"/><m:pos m:val=\"top\"/><m:vertJc m:val=\"bot\"/>"),
              std::string::npos);
    doc::math::Phant p;
    EXPECT_NE(omml_of({doc::MNode{p}}).find("<m:phantPr><m:show m:val=\"1\"/><m:ctrlPr>"), std::string::npos);
}

TEST(OmmlWriter, DeepNestingIsCut) {
    // Builds from the inside out: each pass makes the list so far the numerator of a new fraction,
    // so x ends up under 70 of them.
    doc::MList nodes{text_run("x")};
    for (int i = 0; i < 70; ++i) {
        doc::math::Frac f;
        f.num = std::move(nodes);
        nodes = doc::MList{doc::MNode{std::move(f)}};
    }
    const std::string s = omml_of(nodes);
    // Lists at depths 0 to 64 are written; the numerator at the cut is
    // written with nothing inside.
    size_t fracs = 0;
    for (size_t p = s.find("<m:f>"); p != std::string::npos; p = s.find("<m:f>", p + 1)) ++fracs;
    // Here one fraction adds one level, where the reader counts two, so 65 fractions are written
    // while the reader builds 33 from such nesting.
    EXPECT_EQ(fracs, 65u);
    EXPECT_NE(s.find("<m:num></m:num>"), std::string::npos);
    EXPECT_EQ(s.find(">x<"), std::string::npos);
    // The cut must still leave well-formed markup, with each opened fraction closed.
    EXPECT_TRUE(parse_omath(s));
}

TEST(OmmlWriter, Equations) {
    doc::Math m;
    // m has neither nodes nor kept markup, so the linear text is the source. The substr drops the
    // 9 characters of the opening m:oMath tag that the left part puts back.
    EXPECT_EQ(equation(m, "a/b"), "<m:oMath>" + omml_of(parse_linear_math("a/b")).substr(9));
    EXPECT_NE(equation(m, "a/b").find("<m:f><m:fPr>"), std::string::npos);
    EXPECT_EQ(equation(m, ""), "<m:oMath></m:oMath>");
    // Display wraps the equation in m:oMathPara. The default justification writes no
    // m:oMathParaPr, whereas Left, set next, does.
    EXPECT_EQ(equation(m, "", true), "<m:oMathPara><m:oMath></m:oMath></m:oMathPara>");
    m.jc = doc::MathJc::Left;
    EXPECT_EQ(equation(m, "", true),
              "<m:oMathPara><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr><m:oMath></m:oMath></m:oMathPara>");
}

TEST(OmmlWriter, KeptMarkupAndColour) {
    const std::string red = "<w:rPr><w:color w:val=\"FF0000\"/></w:rPr>";
    const std::string kept = "<m:oMath>" + run("a", red) + "<m:f><m:num>" + run("b", red) + "</m:num><m:den>" +
                             run("c", red) + "</m:den></m:f></m:oMath>";
    // Lifting the colour changes the nodes alone, while m.omml still holds it in each run. The
    // lifted colour therefore has to be passed to write_equation again for the kept markup to fit.
    doc::Math m = read_omath(*parse_omath(kept), doc::MathJc::CenterGroup);
    const auto lifted = take_uniform_math_run_color(m.nodes);
    ASSERT_EQ(lifted, (doc::Rgb{255, 0, 0}));
    // Unchanged colour: the kept markup byte for byte.
    EXPECT_EQ(equation(m, "", false, lifted), m.omml);
    // Changed colour: from the nodes, every run without colour of its own
    // taking the new one.
    const std::string blue = equation(m, "", false, doc::Rgb{0, 0, 255});
    EXPECT_NE(blue, m.omml);
    auto back = read_omath(*parse_omath(blue), doc::MathJc::CenterGroup);
    EXPECT_EQ(take_uniform_math_run_color(back.nodes), (doc::Rgb{0, 0, 255}));
    // With the new colour lifted off again the nodes equal those before writing, so the rewrite
    // lost nothing of this equation.
    EXPECT_EQ(back.nodes, m.nodes);
    // Colour removed: from the nodes.
    EXPECT_NE(equation(m, "", false, std::nullopt), m.omml);

    // Markup without colour and a run without colour: kept.
    doc::Math plain = read_omath(*parse_omath("<m:oMath>" + run("x") + "</m:oMath>"), doc::MathJc::CenterGroup);
    // The source run names no font while the writer would add Cambria Math, so a match shows that
    // the kept markup was copied and not rebuilt.
    EXPECT_EQ(equation(plain), plain.omml);
    // Markup that no longer parses: from the nodes.
    plain.omml = "<m:oMath><m:r";
    EXPECT_EQ(equation(plain), omml_of(plain.nodes));
    // A relationship id inside: from the nodes.
    doc::Math linked = read_omath(*parse_omath("<m:oMath><w:hyperlink r:id=\"rId9\">" + run("x") +
                                               "</w:hyperlink></m:oMath>"),
                                  doc::MathJc::CenterGroup);
    // Makes sure the id is in the kept markup at all, or the next check would prove nothing about
    // it. Relationship ids belong to one package part, so copied elsewhere they could point at
    // something else or at nothing.
    EXPECT_NE(linked.omml.find("r:id"), std::string::npos);
    EXPECT_EQ(equation(linked), omml_of(linked.nodes));
}

// Runs read as normal text come back from writing without their plain
// style (the same upright text), and normal text without a font of its own
// comes back in the math font the writer names.
doc::MList without_plain_normal_text(doc::MList nodes) {
    // nodes is a copy taken by value, so the resets do not reach the caller's list.
    doc::for_each_math_run(
        nodes,
        [](doc::MRun& r) {
            if (r.nor && r.sty == doc::MathSty::Plain) r.sty.reset();
            if (r.nor && r.font == "Cambria Math") r.font.reset();
        },
        0);
    return nodes;
}

TEST(OmmlWriter, RoundTripOfLinearCases) {
    for (const char* text : {"a/b", "x_1^2", "sin^2 x", "lim_(n→∞) a_n", "√(n&x)", "∑_(i=1)^n▒i", "■(a&b@c&d)",
                             "█(x&=1@y&=2)", "|x|", "├(x┤", "E=mc^2#(1)", "x̂", "¯x", "⏞x", "□x", "▭x", "⟡x"}) {
        // Each text covers three steps: parsing the linear form, writing it as markup and reading
        // that back.
        const doc::MList nodes = parse_linear_math(text);
        const auto e = parse_omath(omml_of(nodes));
        ASSERT_TRUE(e) << text;
        EXPECT_EQ(math_tree(read_omath(*e, doc::MathJc::CenterGroup).nodes), math_tree(nodes)) << text;
    }
    doc::MRun w;
    w.text = "word";
    w.nor = true;
    w.sty = doc::MathSty::Plain;
    const doc::MList nodes{doc::MNode{w}};
    // Both sides are normalised: the original has style Plain and no font, the one read back has
    // no style and the font Cambria Math, and each becomes a normal-text run with neither.
    EXPECT_EQ(without_plain_normal_text(read_omath(*parse_omath(omml_of(nodes)), doc::MathJc::CenterGroup).nodes),
              without_plain_normal_text(nodes));
}

}  // namespace
}  // namespace tressel::docx
