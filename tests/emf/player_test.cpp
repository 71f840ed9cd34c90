// The EMF player: the picture matrix, strokes and fills, the object table and
// saved contexts, paths, shapes, arcs, text and pictures, as exact SVG text.
#include <gtest/gtest.h>

#include <climits>

#include "base/base64.h"
#include "emf/converter/player.h"
#include "emf/emf_bytes.h"
#include "platform/xml_wellformed.h"

namespace drel::emf {
namespace {

using namespace testing;
using Records = std::vector<std::vector<uint8_t>>;

// Pictures built in memory are converted to SVG, and the text that comes back is compared, mostly
// character by character. play() draws into a box equal to the Bounds, so the group carries this
// identity matrix and only the drawn elements are left to compare; run() feeds it tables of cases.
// Where counters or sizes matter that the SVG does not show, the tests drive an EmfPlayerState
// record by record instead. Records change state that later ones use, such as the selected
// objects, the current position and the open path, so their order within a case matters.
constexpr std::string_view kIdentity =
    R"~(<g transform="matrix(1.000000 0.000000 0.000000 1.000000 0.000000 0.000000)">)~";

// The elements of a picture with Bounds 0, 0, 100, 50 drawn into the same box.
std::string play(const Records& records) {
    // Bounds and target box must stay the same here: another box would change the matrix and turn
    // each case into "bad group".
    auto svg = convert_emf_to_svg(emf_picture(records), EmfTarget{0, 0, 100, 50});
    if (!svg) return "error";
    EXPECT_TRUE(platform::xml_check_well_formed(*svg).has_value()) << *svg;
    // Failures come back as text, so they show up as a mismatch under the case's name rather than
    // ending the table.
    if (!svg->starts_with(kIdentity) || !svg->ends_with("</g>")) return "bad group: " + *svg;
    // The 4 is the length of the closing </g>.
    return svg->substr(kIdentity.size(), svg->size() - kIdentity.size() - 4);
}

std::vector<uint8_t> rect(int32_t l, int32_t t, int32_t r, int32_t b) { return emf_rect_record(43, l, t, r, b); }
std::vector<uint8_t> select(uint32_t i) { return emf_u32_record(37, i); }
std::vector<uint8_t> op(uint32_t type) { return emf_record(type, Bytes()); }

// Colours hold red in the lowest byte, then green, then blue, the reverse of the usual RRGGBB
// notation.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

struct Case {
    const char* name;
    Records records;
    std::string expected;
};

void run(const std::vector<Case>& cases) {
    // EXPECT rather than ASSERT, so a failing case does not hide the ones after it.
    for (const auto& c : cases) EXPECT_EQ(play(c.records), c.expected) << c.name;
}

// The scale is box size over Bounds size, and the shift is the box origin minus the scaled Bounds
// origin. For Bounds 100, 200, 300, 600 in a 50 x 100 box that is 50 / 200 = 0.25 and 100 / 400 =
// 0.25, shifted by -25 and -50.
TEST(EmfPlayer, PictureMatrix) {
    struct M {
        RectL bounds;
        EmfTarget box;
        const char* expected;
    };
    // Bounds with no width or a negative one give scale 1 on both axes and the plain box origin,
    // with the Bounds origin not subtracted. The INT_MIN to INT_MAX width is 4294967295, too wide
    // for 32-bit signed arithmetic; its scale prints as 0.000000, yet the shift is still 0.5. A
    // NaN in the box gives the identity, without the 0.1 scale the sizes would ask for.
    for (const M& m : {
             M{{0, 0, 100, 50}, {10, 20, 200, 100},
               R"~(<g transform="matrix(2.000000 0.000000 0.000000 2.000000 10.000000 20.000000)"></g>)~"},
             M{{5, 5, 5, 50}, {10, 20, 200, 100},
               R"~(<g transform="matrix(1.000000 0.000000 0.000000 1.000000 10.000000 20.000000)"></g>)~"},
             M{{10, 10, 0, 50}, {10, 20, 200, 100},
               R"~(<g transform="matrix(1.000000 0.000000 0.000000 1.000000 10.000000 20.000000)"></g>)~"},
             M{{100, 200, 300, 600}, {0, 0, 50, 100},
               R"~(<g transform="matrix(0.250000 0.000000 0.000000 0.250000 -25.000000 -50.000000)"></g>)~"},
             M{{INT_MIN, 0, INT_MAX, 10}, {0, 0, 1, 1},
               R"~(<g transform="matrix(0.000000 0.000000 0.000000 0.100000 0.500000 0.000000)"></g>)~"},
             M{{0, 0, 10, 10}, {std::numeric_limits<float>::quiet_NaN(), 0, 1, 1},
               R"~(<g transform="matrix(1.000000 0.000000 0.000000 1.000000 0.000000 0.000000)"></g>)~"},
         }) {
        auto h = emf_header(m.bounds.left, m.bounds.top, m.bounds.right, m.bounds.bottom);
        auto svg = convert_emf_to_svg(emf_picture({}, h), m.box);
        ASSERT_TRUE(svg.has_value());
        EXPECT_EQ(*svg, m.expected);
    }
}

// A selected object is kept apart from the table: deleting the pen leaves it in use, and selecting
// the empty index afterwards changes nothing. Creating an object under a taken index replaces the
// old one, so selecting index 1 then sets the brush and leaves the default black stroke. Selecting
// the stock object here leaves the blue brush in place.
TEST(EmfPlayer, StrokesFillsAndObjects) {
    const std::string box = R"~(<rect x="0" y="0" width="10" height="10")~";
    // Width 0 is drawn as 1. Dashes are not written out: style 0x2001 gives a solid stroke. Colour
    // 0x80402010 gives 16, 32, 64 from its three low bytes, and the high byte is ignored. Style
    // 0x105 still counts as a null pen, so further style bits must be masked off before the
    // comparison.
    run({
        {"no pen, no brush", {rect(0, 0, 10, 10)}, box + R"~( fill="none" stroke="black" stroke-width="1.00"/>)~"},
        {"pen of width 0", {emf_pen(1, 0, 0, kRed), select(1), rect(0, 0, 10, 10)},
         box + R"~( fill="none" stroke="rgb(255,0,0)" stroke-width="1.00"/>)~"},
        {"pen of width 3, dashed", {emf_pen(1, 0x2001, 3, 0x80402010), select(1), rect(0, 0, 10, 10)},
         box + R"~( fill="none" stroke="rgb(16,32,64)" stroke-width="3.00"/>)~"},
        {"PS_NULL pen", {emf_pen(1, 0x105, 4, kRed), select(1), rect(0, 0, 10, 10)},
         box + R"~( fill="none" stroke="none" stroke-width="0.00"/>)~"},
        {"hatched brush", {emf_brush(2, 2, kGreen, 3), select(2), rect(0, 0, 10, 10)},
         box + R"~( fill="rgb(0,255,0)" stroke="black" stroke-width="1.00"/>)~"},
        {"BS_NULL brush", {emf_brush(2, 1, kGreen), select(2), rect(0, 0, 10, 10)},
         box + R"~( fill="none" stroke="black" stroke-width="1.00"/>)~"},
        {"stock object", {emf_brush(2, 0, kBlue), select(2), select(0x80000005), rect(0, 0, 10, 10)},
         box + R"~( fill="rgb(0,0,255)" stroke="black" stroke-width="1.00"/>)~"},
        {"deleted selected pen",
         {emf_pen(1, 0, 2, kRed), select(1), emf_u32_record(40, 1), select(1), rect(0, 0, 10, 10)},
         box + R"~( fill="none" stroke="rgb(255,0,0)" stroke-width="2.00"/>)~"},
        {"object replaced under its index",
         {emf_pen(1, 0, 2, kRed), emf_brush(1, 0, kGreen), select(1), rect(0, 0, 10, 10)},
         box + R"~( fill="rgb(0,255,0)" stroke="black" stroke-width="1.00"/>)~"},
    });
}

// A negative count pops that many saves and takes the context of the last one popped. With red
// saved, then green saved, then blue set, -2 brings back red. A positive count, or one deeper than
// the stack, changes nothing, so blue stays.
TEST(EmfPlayer, SavedContexts) {
    auto color = [](uint32_t c) { return emf_u32_record(24, c); };
    auto restore = [](int32_t n) { return emf_record(34, Bytes().i32(n)); };
    auto text = emf_text(1, 2, u"x");
    // The text stops inside the fill attribute, so each case adds just the colour that was current
    // when the text was drawn.
    const std::string head =
        R"~(<text x="1" y="2" font-family="sans-serif" font-size="12.00" font-weight="normal" font-style="normal" fill=")~";
    // The last case shows that the current position is part of the saved context: after the
    // restore the line starts at 7, 8 and not at 1, 1.
    run({
        {"restore -1", {color(kRed), op(33), color(kBlue), restore(-1), text}, head + R"~(rgb(255,0,0)">x</text>)~"},
        {"restore 1", {color(kRed), op(33), op(33), color(kBlue), restore(1), text},
         head + R"~(rgb(0,0,255)">x</text>)~"},
        {"restore -3 after two saves", {color(kRed), op(33), op(33), color(kBlue), restore(-3), text},
         head + R"~(rgb(0,0,255)">x</text>)~"},
        {"restore -2 drops one", {color(kRed), op(33), color(kGreen), op(33), color(kBlue), restore(-2), text},
         head + R"~(rgb(255,0,0)">x</text>)~"},
        {"position restored", {emf_point_record(27, 7, 8), op(33), emf_point_record(27, 1, 1), restore(-1),
                               emf_point_record(54, 9, 9)},
         R"~(<line x1="7" y1="8" x2="9" y2="9" stroke="black" stroke-width="1.00" fill="none"/>)~"},
    });
}

// Saves past the cap are only counted, without a copy of the context, so restores still pair up
// with their saves. The colours tell the stages apart: red is in the 1024 kept contexts, green is
// current during the 10 counted saves, and blue is set after them.
TEST(EmfPlayer, SavedContextsAreCapped) {
    EmfPlayerState s;
    std::vector<EmfRecord> records;
    records.push_back(SetTextColor{kRed});
    for (int i = 0; i < 1024; ++i) records.push_back(SaveDC{});
    records.push_back(SetTextColor{kGreen});
    for (int i = 0; i < 10; ++i) records.push_back(SaveDC{});
    records.push_back(SetTextColor{kBlue});
    play_emf_records(s, records);
    EXPECT_EQ(s.saved.size(), kMaxSavedContexts);
    EXPECT_EQ(s.saved_uncounted, 10u);
    // Deeper than all saves: nothing.
    play_emf_record(s, RestoreDC{-1035});
    // There are 1024 + 10 = 1034 saves, so 1035 is one too many and the restore is ignored as a
    // whole, not cut down to the depth available.
    EXPECT_EQ(s.dc.text_color, kBlue);
    // Popping only counted saves keeps the context.
    play_emf_record(s, RestoreDC{-10});
    // Green was current at those ten saves, but no copy of it exists, so blue remains.
    EXPECT_EQ(s.dc.text_color, kBlue);
    EXPECT_EQ(s.saved_uncounted, 0u);
    // The next restore reaches the kept ones.
    play_emf_record(s, RestoreDC{-1});
    EXPECT_EQ(s.dc.text_color, kRed);
    EXPECT_EQ(s.saved.size(), kMaxSavedContexts - 1);
    // Counted saves and kept ones popped together: one save fills the stack
    // again, four are counted; six restored reach one below the top.
    for (int i = 0; i < 5; ++i) play_emf_record(s, SaveDC{});
    // 1023 contexts were kept, so the first of the five saves brings the stack to 1024 and the
    // other four are counted.
    EXPECT_EQ(s.saved_uncounted, 4u);
    play_emf_record(s, SetTextColor{kGreen});
    play_emf_record(s, RestoreDC{-6});
    EXPECT_EQ(s.dc.text_color, kRed);
    EXPECT_EQ(s.saved_uncounted, 0u);
    // Six restores use up the 4 counted saves first and then pop 2 kept ones: 1024 - 2 = 1022.
    EXPECT_EQ(s.saved.size(), kMaxSavedContexts - 2);
    // The magnitude of INT_MIN does not fit in an int32_t, so the depth cannot be had by plain
    // negation.
    play_emf_record(s, RestoreDC{INT_MIN});
    EXPECT_EQ(s.dc.text_color, kRed);
}

// Between begin and end, lines collect in the path instead of being drawn; the fill and stroke
// records then draw it and empty it, so the second "both" adds nothing. The M comes from the
// position at the first line, which is 0, 0 when nothing has moved it.
TEST(EmfPlayer, LinesAndPaths) {
    const auto begin = op(59), end = op(60), close = op(61);
    const auto fill = emf_rect_record(62, 0, 0, 0, 0), stroke = emf_rect_record(64, 0, 0, 0, 0),
               both = emf_rect_record(63, 0, 0, 0, 0);
    auto move = [](int x, int y) { return emf_point_record(27, x, y); };
    auto line = [](int x, int y) { return emf_point_record(54, x, y); };
    const auto red_brush = emf_brush(1, 0, kRed);
    // Fill ignores the pen and stroke ignores the brush, even when one is selected. The two blanks
    // before Z are expected: one ends the last L segment, the other belongs to the close. An empty
    // path gives no element at all, with or without a close. Outside a path, each line becomes its
    // own element and moves the current position to its end.
    run({
        {"filled path",
         {red_brush, select(1), begin, move(10, 10), line(20, 10), line(20, 20), close, end, fill},
         R"~(<path d="M10 10 L20 10 L20 20  Z" fill="rgb(255,0,0)" stroke="none" stroke-width="0.00"/>)~"},
        {"stroked path", {red_brush, select(1), begin, line(5, 5), end, stroke},
         R"~(<path d="M0 0 L5 5 " fill="none" stroke="black" stroke-width="1.00"/>)~"},
        {"stroked and filled, emptied after", {red_brush, select(1), begin, line(5, 5), end, both, both},
         R"~(<path d="M0 0 L5 5 " fill="rgb(255,0,0)" stroke="black" stroke-width="1.00"/>)~"},
        {"empty fill", {begin, end, fill}, ""},
        {"close with nothing", {begin, close, end, fill}, ""},
        {"move inside a path does not start a subpath", {begin, line(1, 1), move(9, 9), line(2, 2), end, fill},
         R"~(<path d="M0 0 L1 1 L2 2 " fill="none" stroke="none" stroke-width="0.00"/>)~"},
        {"line outside a path", {move(1, 2), line(3, 4), line(5, 6)},
         R"~(<line x1="1" y1="2" x2="3" y2="4" stroke="black" stroke-width="1.00" fill="none"/>)~"
         R"~(<line x1="3" y1="4" x2="5" y2="6" stroke="black" stroke-width="1.00" fill="none"/>)~"},
        {"shapes inside a path are drawn at once", {begin, rect(0, 0, 1, 1), end, fill},
         R"~(<rect x="0" y="0" width="1" height="1" fill="none" stroke="black" stroke-width="1.00"/>)~"},
    });
}

// Corners may come in either order and are sorted first, so 10, 10, 0, 0 becomes a 10 x 10 box at
// the origin. Sizes need 64 bits: the widest rectangle measures 4294967295.
TEST(EmfPlayer, Shapes) {
    const std::string tail = R"~( fill="none" stroke="black" stroke-width="1.00"/>)~";
    // Halves are whole numbers cut toward zero: corner sizes 5 and 7 give radii 2 and 3, and an
    // ellipse from 0 to -5 has its centre at -2, not -3. A bezier takes one start point and then
    // groups of three, so the last two of six points are dropped. A polyline stays unfilled even
    // with a brush selected; a polygon uses it.
    run({
        {"rectangle right to left", {rect(10, 10, 0, 0)}, R"~(<rect x="0" y="0" width="10" height="10")~" + tail},
        {"rectangle over the whole range", {rect(INT_MIN, INT_MAX, INT_MAX, INT_MIN)},
         R"~(<rect x="-2147483648" y="-2147483648" width="4294967295" height="4294967295")~" + tail},
        {"round rectangle", {emf_record(44, Bytes().i32(0).i32(0).i32(20).i32(30).i32(5).i32(7))},
         R"~(<rect x="0" y="0" width="20" height="30" rx="2" ry="3")~" + tail},
        {"ellipse", {emf_rect_record(42, 0, 0, 5, 5)}, R"~(<ellipse cx="2" cy="2" rx="2" ry="2")~" + tail},
        {"ellipse left of zero", {emf_rect_record(42, 0, 0, -5, -5)},
         R"~(<ellipse cx="-2" cy="-2" rx="2" ry="2")~" + tail},
        {"ellipse over the whole range", {emf_rect_record(42, INT_MIN, INT_MIN, INT_MAX, INT_MAX)},
         R"~(<ellipse cx="0" cy="0" rx="2147483647" ry="2147483647")~" + tail},
        {"bezier of one point", {emf_poly16(85, {{1, 2}})}, R"~(<path d="M1 2")~" + tail},
        {"bezier of four points", {emf_poly16(85, {{1, 2}, {3, 4}, {5, 6}, {7, 8}})},
         R"~(<path d="M1 2 C3 4 5 6 7 8")~" + tail},
        {"bezier of six points", {emf_poly16(85, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 9}, {9, 9}})},
         R"~(<path d="M1 2 C3 4 5 6 7 8")~" + tail},
        {"polygon", {emf_brush(1, 0, kBlue), select(1), emf_poly16(86, {{0, 0}, {10, 0}, {5, -8}})},
         R"~(<polygon points="0,0 10,0 5,-8" fill="rgb(0,0,255)" stroke="black" stroke-width="1.00"/>)~"},
        {"polyline", {emf_brush(1, 0, kBlue), select(1), emf_poly16(87, {{0, 0}, {10, 0}, {5, -8}})},
         R"~(<polyline points="0,0 10,0 5,-8")~" + tail},
        {"no points", {emf_poly16(87, {}), emf_poly16(86, {}), emf_poly16(85, {})}, ""},
    });
}

// The two points only give directions from the centre of the box; the arc starts and ends where
// those rays meet the ellipse. So 200, 50 becomes 100, 50. Arcs run counter-clockwise on a screen
// whose y grows downward, hence the sweep flag 0.
TEST(EmfPlayer, Arcs) {
    auto arc = [](uint32_t type, RectL b, PointL s, PointL e) {
        return emf_record(type, Bytes().i32(b.left).i32(b.top).i32(b.right).i32(b.bottom).i32(s.x).i32(s.y)
                                    .i32(e.x).i32(e.y));
    };
    const RectL box{0, 0, 100, 100};
    const std::string stroke = R"~( stroke="black" stroke-width="1.00"/>)~";
    // From the right side to the bottom is 270 degrees, so the large-arc flag is 1; exactly 180
    // keeps it 0. Coinciding rays need two half arcs, since SVG draws nothing for an arc that ends
    // where it starts. Unlike the ellipse record, arcs keep fractions: in the 5 x 5 box the centre
    // and radius are 2.5, and the 45 degree ray meets the ellipse at 2.5 + 2.5 * 0.7071 = 4.2678.
    run({
        {"three quarters counter-clockwise", {arc(45, box, {200, 50}, {50, 100})},
         R"~(<path d="M 100 50 A 50 50 0 1 0 50 100" fill="none")~" + stroke},
        {"quarter counter-clockwise", {arc(45, box, {50, 100}, {200, 50})},
         R"~(<path d="M 50 100 A 50 50 0 0 0 100 50" fill="none")~" + stroke},
        {"chord", {emf_brush(1, 0, kRed), select(1), arc(46, box, {50, 0}, {0, 50})},
         R"~(<path d="M 50 0 A 50 50 0 0 0 0 50 Z" fill="rgb(255,0,0)")~" + stroke},
        {"pie", {emf_brush(1, 0, kRed), select(1), arc(47, box, {100, 50}, {50, 0})},
         R"~(<path d="M 50 50 L 100 50 A 50 50 0 0 0 50 0 Z" fill="rgb(255,0,0)")~" + stroke},
        {"coinciding radials draw the whole ellipse", {arc(45, {0, 0, 100, 40}, {300, 20}, {101, 20})},
         R"~(<path d="M 100 20 A 50 20 0 1 0 0 20 A 50 20 0 1 0 100 20" fill="none")~" + stroke},
        {"half way round", {arc(45, box, {100, 50}, {0, 50})},
         R"~(<path d="M 100 50 A 50 50 0 0 0 0 50" fill="none")~" + stroke},
        {"small box", {arc(45, {0, 0, 5, 5}, {5, 0}, {0, 0})},
         R"~(<path d="M 4.267767 0.73223305 A 2.5 2.5 0 0 0 0.73223305 0.73223305" fill="none")~" + stroke},
        {"flat box draws nothing", {arc(47, {0, 0, 0, 10}, {1, 1}, {2, 2})}, ""},
    });
}

// The font size is the height without its sign, at least 1, so -24 gives 24 and 0 gives 1; INT_MIN
// gives 2147483648, which no int32_t can hold. An empty face name falls back to sans-serif.
TEST(EmfPlayer, Text) {
    const std::string attrs = R"~( font-weight="normal" font-style="normal" fill="rgb(0,0,0)">)~";
    // Characters that XML 1.0 forbids are dropped from both the text and the face name, while the
    // tab is allowed and stays. Markup characters are escaped in both places, as either would
    // otherwise break the element.
    run({
        {"no font", {emf_text(3, 4, u"a<b")},
         R"~(<text x="3" y="4" font-family="sans-serif" font-size="12.00")~" + attrs + "a&lt;b</text>"},
        {"empty text", {emf_text(3, 4, u"")}, ""},
        {"font and colour",
         {emf_font(1, -24, 700, 1, u"돋움"), select(1), emf_u32_record(24, kGreen), emf_text(0, 0, u"가&'\"")},
         R"~(<text x="0" y="0" font-family="돋움" font-size="24.00" font-weight="bold" font-style="italic" )~"
         R"~(fill="rgb(0,255,0)">가&amp;&apos;&quot;</text>)~"},
        {"height 0 and no face name", {emf_font(1, 0, 400, 0, u""), select(1), emf_text(0, 0, u">")},
         R"~(<text x="0" y="0" font-family="sans-serif" font-size="1.00")~" + attrs + "&gt;</text>"},
        {"controls and non-characters dropped",
         {emf_font(1, INT_MIN, 0, 0, u"A&\x01" u"B"), select(1), emf_text(0, 0, u"a\x01" u"b\xFFFE" u"c\x09" u"d\xFFFF")},
         R"~(<text x="0" y="0" font-family="A&amp;B" font-size="2147483648.00")~" + attrs + "abc\td</text>"},
    });
}

TEST(EmfPlayer, Pictures) {
    auto stretch = [](std::vector<uint8_t> info, std::vector<uint8_t> bits) {
        Bytes b;
        b.i32(0).i32(0).i32(9).i32(9).i32(3).i32(4).zeros(16);
        // Offsets count from the start of the record: 8 bytes of type and size plus 72 of fixed
        // fields make 80, where the header goes, with the bits right behind it. A field added to
        // this body must move the 80 too.
        b.u32(80).u32(uint32_t(info.size())).u32(uint32_t(80 + info.size())).u32(uint32_t(bits.size()));
        // The negative height reaches the SVG unchanged, as height="-40".
        b.zeros(8).i32(30).i32(-40).raw(info).raw(bits);
        while (b.b.size() % 4) b.u8(0);
        return emf_record(81, b);
    };
    // Not a bitmap: embedded as the BMP file built from the record.
    const std::vector<uint8_t> info = {1, 2, 3, 4}, bits = {5, 6, 7, 8, 9, 10, 11, 12};
    // The file header is 14 bytes long, so the whole file is 14 + 4 + 8 = 26 bytes and the bits
    // start at 14 + 4 = 18.
    std::vector<uint8_t> bmp = {'B', 'M', 26, 0, 0, 0, 0, 0, 0, 0, 18, 0, 0, 0};
    bmp.insert(bmp.end(), info.begin(), info.end());
    bmp.insert(bmp.end(), bits.begin(), bits.end());
    EXPECT_EQ(play({stretch(info, bits)}),
              R"~(<image x="3" y="4" width="30" height="-40" preserveAspectRatio="none" href="data:image/bmp;base64,)~" +
                  base::base64_encode(bmp) + R"~("/>)~");
    // A 1 x 1 24-bit picture becomes PNG.
    Bytes header;
    // One 24-bit pixel takes 3 bytes, and rows are padded to a multiple of 4, hence the image size
    // 4 and the trailing zero in the bits.
    header.u32(40).i32(1).i32(1).u16(1).u16(24).u32(0).u32(4).i32(0).i32(0).u32(0).u32(0);
    const std::string png = play({stretch(header.b, {0, 0, 255, 0})});
    // Only the start is compared, so the result does not depend on how the PNG data is compressed.
    EXPECT_TRUE(png.starts_with(R"~(<image x="3" y="4" width="30" height="-40" preserveAspectRatio="none" )~"
                                R"~(href="data:image/png;base64,iVBORw0KGgo)~"))
        << png;
}

// Bitmaps whose headers promise more pixels than a picture may decode are
// embedded as BMP without decoding.
TEST(EmfPlayer, BitmapDecodingIsBudgeted) {
    for (int32_t side : {8193, -8193}) {
        Bytes info;
        // Compression 1 is RLE8, where the bytes 0, 1 end the bitmap, so a tiny record can
        // announce 8193 x 8193 = 67,125,249 pixels. The negative side checks that the budget goes
        // by magnitude.
        info.u32(40).i32(side).i32(side).u16(1).u16(8).u32(1).u32(2).i32(0).i32(0).u32(1).u32(0).quad(0, 0, 0);
        Bytes b;
        b.i32(0).i32(0).i32(9).i32(9).i32(0).i32(0).zeros(16);
        b.u32(80).u32(uint32_t(info.b.size())).u32(uint32_t(80 + info.b.size())).u32(4);
        b.zeros(8).i32(10).i32(10).raw(info.b).raw({0, 1, 0, 0});
        const std::string out = play({emf_record(81, b)});
        EXPECT_NE(out.find("href=\"data:image/bmp;base64,"), std::string::npos) << side;
    }
}

TEST(EmfPlayer, OutputIsBounded) {
    // Polylines of 5,000 far points: about 14 bytes of text per 4 bytes read.
    Polyline16 line;
    line.points.assign(5000, PointS{-32768, -32768});
    EmfPlayerState s;
    size_t played = 0;
    // The count limit ends the loop if the bound never trips, and the ASSERT below then reports
    // it.
    while (!s.too_large && played < 2000) {
        play_emf_record(s, line);
        ++played;
    }
    ASSERT_TRUE(s.too_large);
    EXPECT_GT(s.output.size(), kMaxEmfSvgBytes);
    // The bound is noticed only after a record's text has been added. One polyline is 5,000 points
    // of 13 characters, 4,999 separators and 68 characters of element text, 70,067 in all, so
    // 70,100 leaves room for exactly one.
    EXPECT_LT(s.output.size(), kMaxEmfSvgBytes + 70100);  // one polyline past the bound
    // Nothing more is played once the bound is passed.
    const size_t size = s.output.size();
    play_emf_record(s, line);
    EXPECT_EQ(s.output.size(), size);

    // The whole conversion fails.
    const auto record = emf_poly16(87, std::vector<std::pair<int16_t, int16_t>>(5000, {-32768, -32768}));
    // The number of records that tripped the bound above is reused, so the picture is just large
    // enough; the result is an error, not a shortened SVG.
    auto svg = convert_emf_to_svg(emf_picture(Records(played, record)), EmfTarget{0, 0, 100, 50});
    ASSERT_FALSE(svg.has_value());
    EXPECT_EQ(svg.error(), EmfParseError::output_too_large());
}

TEST(EmfPlayer, ParseFailuresPassThrough) {
    // The second rectangle holds two of its four coordinates. The valid one before it does not
    // lead to partial output: the parser's error is returned unchanged.
    auto svg = convert_emf_to_svg(emf_picture({rect(0, 0, 1, 1), emf_record(43, Bytes().i32(0).i32(0))}),
                                  EmfTarget{0, 0, 1, 1});
    ASSERT_FALSE(svg.has_value());
    EXPECT_EQ(svg.error(), EmfParseError::not_enough_data(8, 4));
}

}  // namespace
}  // namespace drel::emf
