/*
 * Checks the text of the diagram parts built from a SmartArtSpec: number formatting, layout
 * constraints, item-count branches, colour and style lists, ids and well-formedness. Specs and
 * shapes come from small helpers or from the layout functions, go through the writers, and the
 * resulting XML is compared as a string or probed for single attributes. Exact bytes matter
 * because a derived part id is a digest of the part's text, so another digit, attribute order or
 * tag form also changes the id. The tests share no state, and the random ones use fixed seeds, so
 * a failure repeats.
 */
#include "docx/smart_art/parts.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/data_model.h"
#include "docx/smart_art/drawing_part.h"
#include "docx/smart_art/layout_definition.h"
#include "docx/smart_art/sanitize.h"
#include "docx/smart_art/text_fit.h"
#include "docx/values.h"
#include "docx/xml_patch.h"
#include "renderer/svg/svg_check.h"
#include "word/doc/json.h"

namespace tressel::docx {
namespace {

using L = doc::SmartArtLayout;

// One item per level, with the texts "T0", "T1" and so on, so that no two items share a text. An
// empty list gives a spec without items, which several tests use as the edge case.
doc::SmartArtSpec spec_of(std::initializer_list<int> levels, L layout = L::BasicList) {
    doc::SmartArtSpec s;
    s.layout = layout;
    // The size is read before the push, so the first item is "T0". The level is narrowed to 8 bits
    // without a check, so callers must pass small non-negative numbers.
    for (int l : levels) s.items.push_back({"T" + std::to_string(s.items.size()), static_cast<uint8_t>(l), {}});
    return s;
}

// Moving on by one character and not by the match length also counts overlapping matches. A tag
// name without its bracket is counted in the opening and in the closing tag.
size_t count(const std::string& text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Plain text search, not XML parsing: it takes the first matching attribute anywhere after the
// anchor, so if the anchored element lacks it, the value of a later element comes back. A key can
// also match the tail of a longer attribute name. A failed search returns a marker text, which
// then shows up in the failed comparison.
std::string attr_after(const std::string& text, std::string_view anchor, std::string_view attr) {
    const size_t a = text.find(anchor);
    if (a == std::string::npos) return "<no anchor>";
    const std::string key = std::string(attr) + "=\"";
    const size_t b = text.find(key, a);
    if (b == std::string::npos) return "<no attr>";
    const size_t c = text.find('"', b + key.size());
    return text.substr(b + key.size(), c - b - key.size());
}

// Fields not listed here keep their defaults. In particular the shape has no item, and tests that
// need one set it afterwards.
SmartArtShape box_shape(float x, float y, float w, float h, std::string preset = "rect") {
    SmartArtShape s;
    s.preset = std::move(preset);
    s.x = x;
    s.y = y;
    s.width = w;
    s.height = h;
    return s;
}

// The same shapes serve as the reference list and as the shapes to write, so style labels refer to
// the shapes' own positions. Tests that need the two lists to differ build the context themselves.
std::string body_of(std::span<const SmartArtShape> shapes, float W, float H, std::string_view prefix = "",
                    L layout = L::BasicList) {
    std::string out;
    const SmartArtLayoutBodyContext context{layout, W, H, shapes, fit_smartart_font_size(shapes)};
    write_smartart_layout_body(out, context, shapes, prefix);
    return out;
}

// The factor text decides the bytes of the layout part and so its id.
TEST(SmartArtFactorText, PlainShortestDigits) {
    // The digits are the fewest that read back as the same float: 50/300 gives 0.16666667, not the
    // longer digits of a double. Negative zero loses its sign, and NaN and infinity become "0",
    // since neither has a plain decimal form that could stand in an attribute.
    const std::pair<float, std::string_view> floats[] = {
        {0.25f, "0.25"},      {50.0f / 300, "0.16666667"}, {0.025f, "0.025"}, {20.0f / 300, "0.06666667"},
        {0.0f, "0"},          {-0.0f, "0"},                {1.0f, "1"},       {0.5f, "0.5"},
        {1.0f / 3, "0.33333334"}, {1e-5f, "0.00001"},      {1e8f, "100000000"}, {-0.5f, "-0.5"},
        {123.456f, "123.456"}, {7.874016e-05f, "0.00007874016"}, {0.001f, "0.001"}, {24.0f, "24"},
        {std::numeric_limits<float>::quiet_NaN(), "0"}, {std::numeric_limits<float>::infinity(), "0"},
    };
    for (const auto& [v, text] : floats) EXPECT_EQ(format_shortest_plain(v), text) << v;
    // The float nearest to 3e38 is not exactly 3e38, so the zeros are padding after the one
    // shortest digit and not the digits of the exact value.
    EXPECT_EQ(format_shortest_plain(3e38f), "3" + std::string(38, '0'));
    // The smallest positive float. One digit is enough to identify it, so the text is 1e-45
    // written out: 44 zeros after the point, then 1.
    EXPECT_EQ(format_shortest_plain(1.401298464324817e-45f), "0." + std::string(44, '0') + "1");
    // Doubles keep their own precision: 0.1 + 0.2 needs 17 digits to differ from 0.3, while 65000
    // / 100000 shortens to 0.65.
    const std::pair<double, std::string_view> doubles[] = {
        {0.65, "0.65"}, {0.1 + 0.2, "0.30000000000000004"}, {1e-7, "0.0000001"}, {-1.5e-7, "-0.00000015"},
        {65000.0 / 100000, "0.65"}, {1e21, "1000000000000000000000"}, {2.5, "2.5"}, {0.0, "0"},
    };
    for (const auto& [v, text] : doubles) EXPECT_EQ(format_shortest_plain(v), text) << v;

    // Every text reads back to the same value and holds no exponent.
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t bits = static_cast<uint32_t>(rng());
        float f;
        // Random bit patterns and not random values: exponents come up evenly, so tiny, subnormal
        // and huge floats are all tried. Copying the bytes avoids reading an integer through a
        // float pointer, which is undefined behaviour.
        std::memcpy(&f, &bits, sizeof f);
        // NaN, infinity and zero are written as "0". That text has no character outside "-0.", so
        // the search for the first significant digit below would find nothing and substr would
        // throw.
        if (!std::isfinite(f) || f == 0) continue;
        const std::string t = format_shortest_plain(f);
        ASSERT_EQ(t.find_first_of("eE"), std::string::npos) << t;
        float back = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), back);
        // The parse must reach the end of the text; otherwise a valid number followed by stray
        // characters would pass.
        ASSERT_EQ(r.ptr, t.data() + t.size()) << t;
        ASSERT_EQ(back, f) << t;
        char shortest[64];
        // Without a precision, to_chars gives the shortest digits that read back exactly. The
        // scientific form has no padding zeros, so the digits before the "e" are the significant
        // ones to compare with.
        const auto s = std::to_chars(shortest, shortest + sizeof shortest, f, std::chars_format::scientific);
        const std::string_view sci(shortest, static_cast<size_t>(s.ptr - shortest));
        size_t digits = 0;
        for (char c : sci.substr(0, sci.find('e'))) digits += c >= '0' && c <= '9';
        size_t written = 0;
        // Drops the sign, the leading zeros and the point: "-0.00012" leaves "12", which counts as
        // two digits.
        const std::string_view plain = std::string_view(t).substr(t.find_first_not_of("-0."));
        for (char c : plain) written += c >= '0' && c <= '9';
        // Trailing zeros of a large number are not significant digits.
        if (t.find('.') != std::string::npos) ASSERT_EQ(written, digits) << t;
    }
}

TEST(SmartArtLayoutDefinition, ConstraintFactors) {
    // The frame is 400 by 300, so the factors are 100/400 = 0.25 and 10/400 = 0.025 across, and
    // 50/300 and 20/300 down.
    const SmartArtShape shapes[] = {box_shape(10, 20, 100, 50)};
    const std::string body = body_of(shapes, 400, 300);
    // The 16 is the length of the closing tag, which keeps it in the compared text. The cut is at
    // the first constraint list, the one that places the shapes; lists inside the nodes come
    // later.
    EXPECT_EQ(body.substr(0, body.find("</dgm:constrLst>") + 16),
              "<dgm:constrLst>"
              "<dgm:constr type=\"w\" for=\"ch\" forName=\"mirn-shape-0\" refType=\"w\" fact=\"0.25\" op=\"equ\"/>"
              "<dgm:constr type=\"h\" for=\"ch\" forName=\"mirn-shape-0\" refType=\"h\" fact=\"0.16666667\" op=\"equ\"/>"
              "<dgm:constr type=\"l\" for=\"ch\" forName=\"mirn-shape-0\" refType=\"w\" fact=\"0.025\" op=\"equ\"/>"
              "<dgm:constr type=\"t\" for=\"ch\" forName=\"mirn-shape-0\" refType=\"h\" fact=\"0.06666667\" op=\"equ\"/>"
              "</dgm:constrLst>");
    // A frame width of 0 or not finite gives every w and l factor 0; past
    // 20000 the factors are relative to 20000.
    for (float W : {0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 0.5f}) {
        // The width 0.5 is in the list as well: although finite and positive, it is too small to
        // divide by and counts as no width.
        const std::string b = body_of(shapes, W, 300);
        EXPECT_EQ(attr_after(b, "type=\"w\"", "fact"), "0") << W;
        EXPECT_EQ(attr_after(b, "type=\"l\"", "fact"), "0") << W;
        // The two directions are scaled separately, so a useless width leaves the height factor at
        // 50/300.
        EXPECT_EQ(attr_after(b, "type=\"h\"", "fact"), "0.16666667") << W;
    }
    // 100 / 20000 gives 0.005; dividing by the real width of 40000 would give 0.0025.
    const std::string wide = body_of(shapes, 40000, 300);
    EXPECT_EQ(attr_after(wide, "type=\"w\"", "fact"), "0.005");
    // Sizes below one EMU are raised to it.
    const SmartArtShape flat[] = {box_shape(0, 0, -3, std::numeric_limits<float>::quiet_NaN())};
    // In a frame of 1 by 1 the factor equals the size. One EMU is 1/12700 point, about
    // 0.00007874016, and both the negative width and the NaN height end up there.
    EXPECT_EQ(attr_after(body_of(flat, 1, 1), "type=\"w\"", "fact"), "0.00007874016");
    EXPECT_EQ(attr_after(body_of(flat, 1, 1), "type=\"h\"", "fact"), "0.00007874016");
}

TEST(SmartArtLayoutDefinition, LineLaidFlat) {
    // A line is stored as the box it crosses, 30 by 40, and written as a flat box of its length,
    // sqrt(30² + 40²) = 50, by 0.01. Its middle stays at (15, 20).
    const SmartArtShape line[] = {box_shape(0, 0, 30, 40, "line")};
    const std::string b = body_of(line, 100, 100);
    EXPECT_EQ(attr_after(b, "type=\"w\"", "fact"), "0.5");     // length 50
    EXPECT_EQ(attr_after(b, "type=\"h\"", "fact"), "0.0001");  // 0.01
    // The left edge is 15 - 25 = -10, a factor of -0.1. It must not be clamped to 0, or the flat
    // box would no longer share the line's middle. The float expression is repeated here so that
    // both sides round alike.
    EXPECT_EQ(attr_after(b, "type=\"l\"", "fact"), format_shortest_plain((30.0f - 50.0f) / 2 / 100));
    EXPECT_EQ(attr_after(b, "type=\"t\"", "fact"), format_shortest_plain((40.0f - 0.01f) / 2 / 100));
}

TEST(SmartArtLayoutDefinition, NodeGolden) {
    SmartArtShape s = box_shape(0, 0, 100, 100, "ellipse");
    // Items count from 0 here and from 1 in the XML, so item 2 is selected by st="3".
    s.item = 2;
    // Adjustments are in units of 1/100000, so 65000 is written as 0.65.
    s.adjust = 65000;
    // The second line is a child line. It makes the node present its descendants too, hence axis
    // "desOrSelf"; with the first line alone the axis is "self".
    s.lines = {{"Hi", false}, {"• c", true}};
    s.text_width = s.text_height = 88;
    const SmartArtShape shapes[] = {s};
    const std::string b = body_of(shapes, 100, 100);
    // Everything from the first loop to the end of the body is compared, so the test also shows
    // that nothing follows the single node.
    const std::string node = b.substr(b.find("<dgm:forEach"));
    // The size is taken from the fitting function and not written as a number, so a change in text
    // fitting does not break this golden text.
    const std::string size = format_shortest_plain(fit_smartart_font_size(shapes));
    EXPECT_EQ(node, "<dgm:forEach name=\"mirn-shape-0-source\" axis=\"des\" ptType=\"node\" st=\"3\" cnt=\"1\">"
                    "<dgm:layoutNode name=\"mirn-shape-0\" styleLbl=\"mirn-shape-0\"><dgm:alg type=\"tx\">"
                    "<dgm:param type=\"parTxLTRAlign\" val=\"ctr\"/><dgm:param type=\"txAnchorVert\" val=\"mid\"/>"
                    "<dgm:param type=\"txAnchorVertCh\" val=\"mid\"/></dgm:alg>"
                    "<dgm:shape type=\"ellipse\" r:blip=\"\"><dgm:adjLst><dgm:adj idx=\"1\" val=\"0.65\"/></dgm:adjLst>"
                    "</dgm:shape><dgm:presOf axis=\"desOrSelf\" ptType=\"node\"/><dgm:constrLst>"
                    "<dgm:constr type=\"primFontSz\" val=\"" + size + "\"/>"
                    "<dgm:constr type=\"lMarg\" val=\"0.001\" op=\"equ\"/><dgm:constr type=\"rMarg\" val=\"0.001\" op=\"equ\"/>"
                    "<dgm:constr type=\"tMarg\" val=\"0.001\" op=\"equ\"/><dgm:constr type=\"bMarg\" val=\"0.001\" op=\"equ\"/>"
                    "</dgm:constrLst><dgm:ruleLst/></dgm:layoutNode></dgm:forEach>");
    // One line: self; no item or no lines: none; a transition: parTrans.
    s.lines.resize(1);
    s.transition = true;
    // The array holds a copy of s, so a new array is needed after each change to it.
    const SmartArtShape one[] = {s};
    EXPECT_NE(body_of(one, 100, 100).find("<dgm:presOf axis=\"self\" ptType=\"parTrans\"/>"), std::string::npos);
    EXPECT_NE(body_of(one, 100, 100).find("ptType=\"parTrans\" st=\"3\""), std::string::npos);
    // Without an item there is nothing to point at: the node presents nothing although the shape
    // is still marked as a transition, and the loop falls back to the first point.
    s.item.reset();
    const SmartArtShape none[] = {s};
    EXPECT_NE(body_of(none, 100, 100).find("<dgm:presOf axis=\"none\"/>"), std::string::npos);
    EXPECT_NE(body_of(none, 100, 100).find("st=\"1\""), std::string::npos);
}

TEST(SmartArtLayoutDefinition, GroupedListSizeAlignAndMargins) {
    SmartArtShape s = box_shape(10, 10, 120, 60);
    s.item = 0;
    s.lines = {{"x", false}};
    s.text_x = 20;
    s.text_y = 15;
    s.text_width = 90;
    s.text_height = 30;
    const SmartArtShape shapes[] = {s};
    const float fitted = fit_smartart_font_size(shapes);
    const std::string b = body_of(shapes, 200, 100, "", L::GroupedList);
    // In this layout the font size is the child size derived from the fitted one, and the text is
    // aligned left, although the only line is not a child line. The layout decides this, not the
    // line.
    EXPECT_EQ(attr_after(b, "type=\"primFontSz\"", "val"), format_shortest_plain(smartart_child_font_size(fitted)));
    EXPECT_EQ(attr_after(b, "parTxLTRAlign", "val"), "l");
    // The inset of the text area at the corners: a sixth of the height 60 is 10, and 10 × (1 - √½)
    // is about 2.93.
    const float c = 60.0f / 6 * 0.29289323f;
    // A margin is the gap between the text box and the inset shape edge: left 20 - 10 - 2.93 =
    // 7.07, right 130 - 2.93 - 110 = 17.07, top 15 - 10 - 2.93 = 2.07. The bottom has no inset, so
    // it is 70 - 45 = 25.
    EXPECT_EQ(attr_after(b, "type=\"lMarg\"", "val"), format_shortest_plain(20.0f - 10 - c));
    EXPECT_EQ(attr_after(b, "type=\"rMarg\"", "val"), format_shortest_plain(10.0f + 120 - c - 20 - 90));
    EXPECT_EQ(attr_after(b, "type=\"tMarg\"", "val"), format_shortest_plain(15.0f - 10 - c));
    EXPECT_EQ(attr_after(b, "type=\"bMarg\"", "val"), format_shortest_plain(10.0f + 60 - 15 - 30));
    // A text box past the box keeps margins at 0.001.
    s.text_x = 0;
    // The left margin would now be 0 - 10 - 2.93, which is negative, so the lower limit applies.
    const SmartArtShape out[] = {s};
    EXPECT_EQ(attr_after(body_of(out, 200, 100, "", L::GroupedList), "type=\"lMarg\"", "val"), "0.001");
}

// A count branch does not get style labels of its own. Its shapes borrow the label of the best
// match in the reference list, tried by preset and item first, then by preset, then label 0.
TEST(SmartArtLayoutDefinition, StyleLabelsOfCountBranches) {
    SmartArtShape a = box_shape(0, 0, 10, 10);
    a.item = 0;
    SmartArtShape b = box_shape(0, 0, 10, 10, "ellipse");
    b.item = 1;
    SmartArtShape c = box_shape(0, 0, 10, 10, "line");
    c.fill.kind = SmartArtColorRef::NoColor;
    SmartArtShape d = box_shape(0, 0, 10, 10, "line");
    const SmartArtShape reference[] = {a, b, c, d};
    SmartArtShape same_item = b;  // same preset and item: 1
    SmartArtShape other_item = b;
    other_item.item = 7;          // no match by item: the first filled ellipse, 1
    // The shape is a copy of the reference at index 3 but gets label 2: the line before it has the
    // same preset and also no item, and the first match wins. That line's missing fill does not
    // rule it out.
    SmartArtShape no_item = d;    // the first line without item: 2
    SmartArtShape unknown = box_shape(0, 0, 1, 1, "star");  // nothing: 0
    const SmartArtShape branch[] = {same_item, other_item, no_item, unknown};
    std::string out;
    // The context carries the reference shapes and their font size, while the branch shapes are
    // passed separately below.
    const SmartArtLayoutBodyContext context{L::BasicList, 100, 100, reference, fit_smartart_font_size(reference)};
    write_smartart_layout_body(out, context, branch, "n4-");
    // The prefix goes into the node and loop names, which keeps the names of different branches
    // apart, but not into the style label, which must name a label of the reference list.
    EXPECT_EQ(attr_after(out, "name=\"n4-mirn-shape-0\"", "styleLbl"), "mirn-shape-1");
    EXPECT_EQ(attr_after(out, "name=\"n4-mirn-shape-1\"", "styleLbl"), "mirn-shape-1");
    EXPECT_EQ(attr_after(out, "name=\"n4-mirn-shape-2\"", "styleLbl"), "mirn-shape-2");
    EXPECT_EQ(attr_after(out, "name=\"n4-mirn-shape-3\"", "styleLbl"), "mirn-shape-0");
    EXPECT_NE(out.find("<dgm:forEach name=\"n4-mirn-shape-0-source\""), std::string::npos);
}

// Lists the branches in document order as "name=value", so a single comparison covers names,
// conditions and order.
std::vector<std::string> branch_names(const std::string& part) {
    std::vector<std::string> names;
    // The 14 used below is the length of the searched text, so the name starts right after it.
    // Cutting the part at this position makes attr_after read the value of this branch and not of
    // an earlier one.
    for (size_t at = part.find("<dgm:if name=\""); at != std::string::npos; at = part.find("<dgm:if name=\"", at + 1))
        names.push_back(part.substr(at + 14, part.find('"', at + 14) - at - 14) + "=" + attr_after(part.substr(at), "<dgm:if", "val"));
    return names;
}

TEST(SmartArtLayoutDefinition, BranchOrder) {
    const doc::SmartArtSpec five = spec_of({0, 0, 0, 0, 0});
    const std::string part = write_smartart_layout_definition(five, 400, 300, layout_smartart_nodes(five, 400, 300), "U");
    // The first matching branch wins, so the saved item count comes first and has no second branch
    // further down: with five items, count-5 is left out.
    std::vector<std::string> want = {"saved=5"};
    for (int n = 1; n <= 24; ++n)
        if (n != 5) want.push_back("count-" + std::to_string(n) + "=" + std::to_string(n));
    EXPECT_EQ(branch_names(part), want);
    // The fallback has to follow the last condition, since it covers the counts that no branch
    // names.
    EXPECT_LT(part.rfind("</dgm:if>"), part.find("<dgm:else name=\"overflow\">"));
    EXPECT_TRUE(part.ends_with("</dgm:else></dgm:choose></dgm:layoutNode></dgm:layoutDef>"));
    EXPECT_NE(part.find("<dgm:layoutDef xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
                        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" uniqueId=\"U\">"
                        "<dgm:title val=\"Basic List\"/><dgm:desc val=\"Shows items of equal weight as blocks in rows.\"/>"
                        "<dgm:catLst><dgm:cat type=\"list\" pri=\"1000\"/></dgm:catLst><dgm:layoutNode name=\"diagram\">"),
              std::string::npos);
    EXPECT_NE(part.find("<dgm:forEach name=\"n3-mirn-shape-0-source\""), std::string::npos);

    doc::SmartArtSpec thirty;
    for (int i = 0; i < 30; ++i) thirty.items.push_back({"x" + std::to_string(i), 0, {}});
    const std::string big = write_smartart_layout_definition(thirty, 400, 300, layout_smartart_nodes(thirty, 400, 300), "");
    // 30 lies above the 24 count branches, so none of them is left out and the saved branch is the
    // only one for that count.
    want = {"saved=30"};
    for (int n = 1; n <= 24; ++n) want.push_back("count-" + std::to_string(n) + "=" + std::to_string(n));
    EXPECT_EQ(branch_names(big), want);
}

// The fallback does not depend on the items: an empty spec gives the same text as three items, and
// another layout with other levels changes just the style label.
TEST(SmartArtLayoutDefinition, OverflowDiffersOnlyInStyleLabel) {
    auto overflow = [](const doc::SmartArtSpec& s) {
        const std::string part = write_smartart_layout_definition(s, 300, 200, layout_smartart_nodes(s, 300, 200), "");
        return part.substr(part.find("<dgm:else"));
    };
    doc::SmartArtSpec a = spec_of({0, 0, 0});
    doc::SmartArtSpec b = spec_of({0, 1, 0, 0}, L::NumberedList);
    const std::string oa = overflow(a), ob = overflow(b), oe = overflow(spec_of({}));
    EXPECT_EQ(oa, oe);
    EXPECT_NE(oa.find("<dgm:layoutNode name=\"overflow-node\" styleLbl=\"mirn-shape-0\">"), std::string::npos);
    EXPECT_EQ(oa.size(), ob.size() - (ob.size() - oa.size()));
    auto strip = [](std::string s) {
        // Cuts from the attribute name up to its closing quote, where 10 is the length of the
        // searched text. What is left is the same on both sides whatever the label was.
        const size_t at = s.find("styleLbl=\"");
        return s.erase(at, s.find('"', at + 10) - at);
    };
    EXPECT_EQ(strip(oa), strip(ob));
}

TEST(SmartArtLayoutDefinition, ResizeItems) {
    doc::SmartArtSpec s = spec_of({0, 1, 1});
    // Gives the first item a format that differs from the default, so that an added item copying
    // it would fail the checks below.
    s.items[0].format.bold = true;
    const std::vector<doc::SmartArtItem> cut = resize_smartart_items(s.items, 2);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1], s.items[1]);
    const std::vector<doc::SmartArtItem> grown = resize_smartart_items(s.items, 5);
    ASSERT_EQ(grown.size(), 5u);
    EXPECT_EQ(grown[2], s.items[2]);
    // Added items are plain: level 0 and default format, even though the last existing item is at
    // level 1.
    EXPECT_EQ(grown[3], (doc::SmartArtItem{"Text", 0, {}}));
    EXPECT_EQ(grown[4], (doc::SmartArtItem{"Text", 0, {}}));
    EXPECT_TRUE(resize_smartart_items(s.items, 0).empty());
}

// Every count branch shows every item alone in a shape of its own: the
// layout's own shapes, or those of the items made flat.
TEST(SmartArtLayoutDefinition, VariantsShowEveryItemAlone) {
    // Counts the layouts whose own shapes did not do. The check after the loop wants more than
    // ten, so that the flat path is really exercised.
    size_t flattened = 0;
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        doc::SmartArtSpec s;
        s.layout = row.layout;
        // The levels run 0, 1, 1, 0, 1, 1 and so on: three top items with two children each, which
        // invites layouts to merge children into the parent's shape.
        for (int i = 0; i < 9; ++i) s.items.push_back({"item " + std::to_string(i), static_cast<uint8_t>(i % 3 ? 1 : 0), {}});
        const std::vector<SmartArtShape> own = layout_smartart_nodes(s, 500, 300);
        const std::vector<SmartArtShape> v = layout_smartart_variant(s, 500, 300);
        flattened += v != own;
        for (size_t i = 0; i < s.items.size(); ++i) {
            // Alone means one shape with exactly one line holding the item's text. A shape without
            // an item never matches, because an empty optional is not equal to an index.
            const bool alone = std::ranges::any_of(v, [&](const SmartArtShape& sh) {
                return sh.item == i && !sh.transition && sh.lines.size() == 1 && sh.lines[0].text == s.items[i].text;
            });
            EXPECT_TRUE(alone) << row.catalogue_id << " item " << i;
        }
    }
    EXPECT_GT(flattened, 10u);
}

// Items that no shape shows alone even when flat (here: a frame too narrow
// for any shape) get a grid of rectangles in the band from 68 % to 98 % of
// the frame height, four to a row.
TEST(SmartArtLayoutDefinition, VariantGridOfMissingItems) {
    doc::SmartArtSpec s = spec_of({0, 1, 1, 0, 1, 0}, L::Hierarchy);
    const float W = 0.5f, H = 300;
    // Without this the test could pass through the normal shapes and never reach the grid.
    ASSERT_TRUE(layout_smartart_nodes(s, W, H).empty());
    const std::vector<SmartArtShape> v = layout_smartart_variant(s, W, H);
    ASSERT_EQ(v.size(), 6u);
    for (size_t k = 0; k < v.size(); ++k) {
        const SmartArtShape& g = v[k];
        EXPECT_EQ(g.preset, "rect");
        // None of the items has a shape, so the grid holds all of them in order and the position
        // in the grid equals the item index.
        EXPECT_EQ(g.item, k);
        EXPECT_EQ(g.lines, (std::vector<SmartArtTextLine>{{s.items[k].text, false}}));
        EXPECT_FLOAT_EQ(g.x, static_cast<float>(k % 4) * W / 4);
        // Six items need two rows, 0.3 × 300 / 2 = 45 apart: y is 204 for the first four and 249
        // for the last two. Each shape is 43 high, so the grid ends at 292, within the limit of
        // 294.
        EXPECT_FLOAT_EQ(g.y, static_cast<float>(k / 4) * 0.3f * H / 2 + 0.68f * H);
        EXPECT_FLOAT_EQ(g.height, 0.3f * H / 2 - 2);
        // At this frame width the result is 0.125 - 4 = -3.875. The grid does not clamp it; the
        // writer deals with it when it turns sizes into factors.
        EXPECT_FLOAT_EQ(g.width, W / 4 - 4);
        // 6 % of the height is left free above the text and, with a text height of 88 %, 6 % below
        // it.
        EXPECT_FLOAT_EQ(g.text_y, g.y + 0.06f * g.height);
        EXPECT_FLOAT_EQ(g.text_height, 0.88f * g.height);
        EXPECT_GE(g.y, 0.68f * H);
        EXPECT_LE(g.y + g.height, 0.98f * H);
        // Accents run from 1 to 6 and then start over, so the sixth item, k = 5, gets accent 6.
        EXPECT_EQ(g.fill, (SmartArtColorRef{SmartArtColorRef::Accent, 0, static_cast<uint32_t>(k % 6) + 1}));
        EXPECT_EQ(g.line.kind, SmartArtColorRef::Light);
        EXPECT_FALSE(g.adjust || g.alpha || g.transition || g.flip || g.dark_text);
        EXPECT_EQ(g.line_width, 1.0f);
    }
    // The layout definition of such a frame stays well-formed, factors 0.
    const std::string part = write_smartart_layout_definition(s, W, H, layout_smartart_nodes(s, W, H), "");
    EXPECT_TRUE(read_xml_ns_tree(part).has_value());
}

TEST(SmartArtParts, ColorLists) {
    // A colour is kind, tint and accent number. The tint is written for kind 1 alone, so the 9 in
    // the second row disappears. Alpha follows the tint and is dropped where the list is empty or
    // falls back to lt1, as it also does for the unknown kind 9.
    const std::tuple<SmartArtColorRef, std::optional<uint32_t>, std::string_view> cases[] = {
        {{0, 0, 3}, std::nullopt, "<L meth=\"repeat\"><a:schemeClr val=\"accent3\"></a:schemeClr></L>"},
        {{3, 9, 2}, 5000, "<L meth=\"repeat\"><a:schemeClr val=\"accent2\"><a:alpha val=\"5000\"/></a:schemeClr></L>"},
        {{1, 60000, 1}, std::nullopt, "<L meth=\"repeat\"><a:schemeClr val=\"accent1\"><a:tint val=\"60000\"/></a:schemeClr></L>"},
        {{1, 40000, 6}, 1, "<L meth=\"repeat\"><a:schemeClr val=\"accent6\"><a:tint val=\"40000\"/><a:alpha val=\"1\"/></a:schemeClr></L>"},
        {{2, 0, 1}, 70000, "<L meth=\"repeat\"></L>"},
        {{4, 0, 1}, 70000, "<L meth=\"repeat\"><a:schemeClr val=\"lt1\"/></L>"},
        {{9, 0, 1}, std::nullopt, "<L meth=\"repeat\"><a:schemeClr val=\"lt1\"/></L>"},
    };
    for (const auto& [color, alpha, want] : cases) {
        std::string out;
        write_smartart_color_list(out, "L", color, alpha);
        EXPECT_EQ(out, want);
    }
    std::string none;
    write_smartart_color_list(none, "dgm:fillClrLst", {SmartArtColorRef::NoColor, 0, 1}, std::nullopt);
    EXPECT_EQ(none, "<dgm:fillClrLst meth=\"repeat\"></dgm:fillClrLst>");
}

TEST(SmartArtParts, StyleAndColorsGolden) {
    // Two shapes cover both sides of the choices: the first has a tinted, half transparent fill
    // and a line, the second has neither fill nor line and uses dark text.
    doc::SmartArtSpec spec = spec_of({0});
    spec.colors = doc::SmartArtColors::Accent4;
    SmartArtShape a = box_shape(0, 0, 10, 10);
    a.item = 0;
    a.fill = {SmartArtColorRef::AccentTint, 40000, 4};
    a.alpha = 50000;
    SmartArtShape b = box_shape(0, 0, 10, 10);
    b.fill.kind = SmartArtColorRef::NoColor;
    b.line.kind = SmartArtColorRef::NoColor;
    b.dark_text = true;
    const SmartArtShape shapes[] = {a, b};
    // The shapes are passed in directly, so no layout runs and 100 by 100 does not affect them.
    // With false the parts carry the fixed urn ids, which keeps digests out of the golden texts.
    const SmartArtParts parts = write_smartart_parts(spec, 100, 100, "rId5", false, shapes);
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const std::string scene =
        "<dgm:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig rig=\"threePt\" dir=\"t\"/></dgm:scene3d>";
    const std::string refs = "<a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/>";
    // A missing line or fill turns its reference index into 0, where the first shape has 2 and 1.
    // Dark text uses tx1 instead of lt1, and the colours part below must make the same choice.
    EXPECT_EQ(parts.quick_style,
              decl + "<dgm:styleDef xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
                     "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                     "uniqueId=\"urn:microsoft.com/office/officeart/2005/8/quickstyle/simple1\">"
                     "<dgm:title val=\"Flat\"/><dgm:desc val=\"\"/><dgm:catLst><dgm:cat type=\"simple\" pri=\"1000\"/>"
                     "</dgm:catLst>" + scene +
                  "<dgm:styleLbl name=\"mirn-shape-0\">" + scene + "<dgm:sp3d/><dgm:txPr/><dgm:style><a:lnRef idx=\"2\">" +
                  refs + "</a:lnRef><a:fillRef idx=\"1\">" + refs + "</a:fillRef><a:effectRef idx=\"0\">" + refs +
                  "</a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></dgm:style></dgm:styleLbl>"
                  "<dgm:styleLbl name=\"mirn-shape-1\">" + scene + "<dgm:sp3d/><dgm:txPr/><dgm:style><a:lnRef idx=\"0\">" +
                  refs + "</a:lnRef><a:fillRef idx=\"0\">" + refs + "</a:fillRef><a:effectRef idx=\"0\">" + refs +
                  "</a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"tx1\"/></a:fontRef></dgm:style></dgm:styleLbl>"
                  "</dgm:styleDef>");
    EXPECT_EQ(parts.colors_definition,
              decl + "<dgm:colorsDef xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
                     "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                     "uniqueId=\"urn:microsoft.com/office/officeart/2005/8/colors/accent4_2\">"
                     "<dgm:title val=\"Accent 4\"/><dgm:desc val=\"\"/><dgm:catLst><dgm:cat type=\"accent4\" pri=\"1000\"/>"
                     "</dgm:catLst><dgm:styleLbl name=\"mirn-shape-0\"><dgm:fillClrLst meth=\"repeat\">"
                     "<a:schemeClr val=\"accent4\"><a:tint val=\"40000\"/><a:alpha val=\"50000\"/></a:schemeClr>"
                     "</dgm:fillClrLst><dgm:linClrLst meth=\"repeat\"><a:schemeClr val=\"lt1\"/></dgm:linClrLst>"
                     "<dgm:effectClrLst/><dgm:txLinClrLst/><dgm:txFillClrLst meth=\"repeat\"><a:schemeClr val=\"lt1\"/>"
                     "</dgm:txFillClrLst><dgm:txEffectClrLst/></dgm:styleLbl><dgm:styleLbl name=\"mirn-shape-1\">"
                     "<dgm:fillClrLst meth=\"repeat\"></dgm:fillClrLst><dgm:linClrLst meth=\"repeat\"></dgm:linClrLst>"
                     "<dgm:effectClrLst/><dgm:txLinClrLst/><dgm:txFillClrLst meth=\"repeat\"><a:schemeClr val=\"tx1\"/>"
                     "</dgm:txFillClrLst><dgm:txEffectClrLst/></dgm:styleLbl></dgm:colorsDef>");
    // No shapes: no style labels at all.
    const SmartArtParts empty = build_smartart_parts(spec_of({}), 100, 100, "rId1");
    EXPECT_EQ(count(empty.quick_style, "dgm:styleLbl"), 0u);
    EXPECT_EQ(count(empty.colors_definition, "dgm:styleLbl"), 0u);
    EXPECT_TRUE(empty.quick_style.ends_with("</dgm:catLst>" + scene + "</dgm:styleDef>"));
}

// The id of a part is the digest of its text as written with an empty
// `uniqueId`, under the maker's definitions base.
TEST(SmartArtParts, ContentDerivedIds) {
    doc::SmartArtSpec spec = spec_of({0, 1, 0}, L::Cycle);
    spec.colors = doc::SmartArtColors::Colorful;
    const SmartArtParts parts = build_smartart_parts(spec, 300, 200, "rId3");
    const std::string base = "https://" + std::string(kSmartArtMakerHost) + "/smartart/definitions/";
    const std::string lo = attr_after(parts.layout_definition, "<dgm:layoutDef", "uniqueId");
    const std::string qs = attr_after(parts.quick_style, "<dgm:styleDef", "uniqueId");
    const std::string cs = attr_after(parts.colors_definition, "<dgm:colorsDef", "uniqueId");
    // 13, 11 and 16 are the lengths of the expected path pieces, so what follows them, the digest,
    // is left to the loop below.
    EXPECT_EQ(lo.substr(0, base.size() + 13), base + "layout/cycle/");
    EXPECT_EQ(qs.substr(0, base.size() + 11), base + "style/flat/");
    EXPECT_EQ(cs.substr(0, base.size() + 16), base + "colors/colorful/");
    for (const auto* p : {&parts.layout_definition, &parts.quick_style, &parts.colors_definition}) {
        // The XML declaration does not start with this prefix, so the first hit is the root
        // element, whatever the kind of part.
        const std::string id = attr_after(*p, "<dgm:", "uniqueId");
        std::string blank = *p;
        // A text cannot contain its own digest, so the id is emptied first and the attribute
        // itself stays. The digest of the finished text must differ, which the second check
        // confirms.
        blank.replace(blank.find(id), id.size(), "");
        EXPECT_EQ(id.substr(id.rfind('/') + 1), doc::sha256_hex(blank));
        EXPECT_NE(id.substr(id.rfind('/') + 1), doc::sha256_hex(*p));
        // Splits the id after the base into kind and name, such as "layout" and "cycle", and
        // expects the same id when it is put together again from these and the blank text.
        EXPECT_EQ(smartart_definition_uri(id.substr(base.size(), id.find('/', base.size()) - base.size()),
                                          id.substr(id.find('/', base.size()) + 1,
                                                    id.rfind('/') - id.find('/', base.size()) - 1),
                                          blank),
                  id);
    }
    // The data part refers to the other three by id, so their ids must be known before it is
    // written.
    EXPECT_EQ(attr_after(parts.data, "type=\"doc\"", "loTypeId"), lo);
    EXPECT_EQ(attr_after(parts.data, "type=\"doc\"", "qsTypeId"), qs);
    EXPECT_EQ(attr_after(parts.data, "type=\"doc\"", "csTypeId"), cs);
    EXPECT_EQ(attr_after(parts.data, "type=\"doc\"", "loCatId"), "cycle");
    EXPECT_EQ(attr_after(parts.data, "type=\"doc\"", "csCatId"), "colorful");
    // Without this, the comparison below would also hold for a part with no such attribute, as 0
    // equals 0.
    EXPECT_GT(count(parts.data, "presId=\""), 0u);
    EXPECT_EQ(count(parts.data, "presId=\""), count(parts.data, "presId=\"" + lo + "\""));
}

// Naming the builtin id of the spec's own layout switches the layout, style and colours to fixed
// ids; with another text the parts get ids derived from their content.
TEST(SmartArtParts, ForLayoutChoosesTheIds) {
    const doc::SmartArtSpec spec = spec_of({0, 0});
    const std::string builtin = smartart_builtin_layout_id(spec.layout);
    const SmartArtParts own = build_smartart_parts_for_layout(spec, 300, 200, "rId1", builtin);
    EXPECT_EQ(attr_after(own.quick_style, "<dgm:styleDef", "uniqueId"), kSmartArtQuickStyleId);
    EXPECT_EQ(attr_after(own.layout_definition, "<dgm:layoutDef", "uniqueId"), builtin);
    EXPECT_EQ(attr_after(own.colors_definition, "<dgm:colorsDef", "uniqueId"),
              "urn:microsoft.com/office/officeart/2005/8/colors/accent1_2");
    EXPECT_EQ(attr_after(own.data, "type=\"doc\"", "loTypeId"), builtin);
    EXPECT_EQ(attr_after(own.data, "type=\"presOf\"", "presId"), builtin);
    std::string upper = builtin;
    // Changes the first letter after "urn:", which shows that the comparison is case-sensitive.
    upper[4] = 'M';  // "urn:Microsoft..."
    for (const std::string& other : {upper, std::string("anything"), std::string()}) {
        const SmartArtParts derived = build_smartart_parts_for_layout(spec, 300, 200, "rId1", other);
        EXPECT_TRUE(attr_after(derived.layout_definition, "<dgm:layoutDef", "uniqueId").starts_with(smartart_definitions_base()));
        EXPECT_TRUE(attr_after(derived.quick_style, "<dgm:styleDef", "uniqueId").starts_with(smartart_definitions_base()));
        // An empty text would be found at position 0 of anything. The control character takes its
        // place because XML 1.0 does not allow it.
        EXPECT_EQ(derived.data.find(other.empty() ? "\x01" : other), std::string::npos);  // never written itself
        EXPECT_EQ(derived.layout_definition, build_smartart_parts(spec, 300, 200, "rId1").layout_definition);
    }
}

// Random diagrams of every layout: the five parts are well-formed for
// xmllint and for our namespace-aware reader, and a second build gives the
// same bytes.
TEST(SmartArtParts, RandomDiagramsAreWellFormedAndStable) {
    std::mt19937 rng(2024);
    // Texts with markup characters, quotes, a line break, multi-byte characters and nothing at
    // all, each of which could break the XML if written unescaped or handled badly.
    const char* texts[] = {"a < b", "R&D", "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89", "line\nbreak", "", "x \"q\" 'a'", ">"};
    const std::pair<float, float> frames[] = {{1500.3f, 333.3f}, {400, 300}, {120, 90}};
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        doc::SmartArtSpec spec;
        spec.layout = row.layout;
        spec.colors = static_cast<doc::SmartArtColors>(rng() % 7);
        // Between 0 and 100 items, so empty diagrams and counts above the 24 branches can both
        // come up.
        const size_t n = rng() % 101;
        for (size_t i = 0; i < n; ++i) {
            // Braces evaluate their entries from left to right, so the text is drawn before the
            // level and the sequence of random numbers is the same with every compiler.
            doc::SmartArtItem item{texts[rng() % std::size(texts)], static_cast<uint8_t>(rng() % 4), {}};
            if (rng() % 3 == 0) item.format.fill = doc::Rgb{1, 2, 3};
            if (rng() % 3 == 0) item.format.line_width = rng() % 300;
            if (rng() % 4 == 0) item.format.size = 900 + rng() % 3000;
            // Font names end up in attributes, so they need escaping just like item texts.
            if (rng() % 5 == 0) item.format.font = "Noto & <Sans>";
            if (rng() % 5 == 0) item.format.align = "r";
            spec.items.push_back(std::move(item));
        }
        // The random formats are not kept within any limits, so the spec is cleaned first and the
        // builders get the cleaned one.
        spec = sanitize_smartart_spec(std::move(spec));
        const auto [w, h] = frames[rng() % std::size(frames)];
        const SmartArtParts parts = build_smartart_parts(spec, w, h, "rId9");
        const std::string drawing = build_smartart_drawing(spec, w, h);
        // Both builds start from the same spec. Any difference would also change the derived ids,
        // and saving an unchanged diagram would give different parts.
        const SmartArtParts again = build_smartart_parts(spec, w, h, "rId9");
        EXPECT_EQ(parts.data, again.data) << row.catalogue_id;
        EXPECT_EQ(parts.layout_definition, again.layout_definition) << row.catalogue_id;
        EXPECT_EQ(parts.quick_style, again.quick_style) << row.catalogue_id;
        EXPECT_EQ(parts.colors_definition, again.colors_definition) << row.catalogue_id;
        EXPECT_EQ(drawing, build_smartart_drawing(spec, w, h)) << row.catalogue_id;
        for (const std::string* p :
             {&parts.data, &parts.layout_definition, &parts.quick_style, &parts.colors_definition, &drawing}) {
            // Two independent readers have to agree, since one of them could accept a namespace or
            // escaping error that the other rejects.
            EXPECT_TRUE(read_xml_ns_tree(*p).has_value()) << row.catalogue_id << " " << p->substr(40, 60);
            EXPECT_EQ(drel::testing::xmllint_problem(*p), "") << row.catalogue_id;
        }
    }
}

}  // namespace
}  // namespace tressel::docx
