// The player's SVG tree and the attributes of pens, brushes and fonts:
// golden texts of the written elements.
#include <string>

#include <gtest/gtest.h>

#include "base/base64.h"
#include "platform/image.h"
#include "wmf/converter/bitmap.h"
#include "wmf/converter/svg/paint.h"

namespace drel::wmf {
namespace {

// Turns pens, brushes and fonts into SVG nodes or attributes and compares the written elements
// with exact text. Many cases end in fmt_svg_element, which writes attributes in name order
// whatever order they were set in, so a change to its format shows up in several tests at once.
// Colours go in with red in the low byte and come out as #RRGGBB. Pattern brushes are checked by
// pixels instead: they are turned into a BMP and decoded again.
TEST(WmfSvgNode, WrittenForm) {
    EXPECT_EQ(fmt_svg_element(SvgNode::element("g")), "<g ></g>");
    SvgNode r = SvgNode::element("rect");
    r = with_attribute(std::move(r), "y", int16_t{-5});
    r = with_attribute(std::move(r), "x", uint64_t{7});
    r = with_attribute(std::move(r), "width", "10");
    r = with_attribute(std::move(r), "height", std::vector<std::string>{"M 0 0", "L 1 1"});
    r = with_attribute(std::move(r), "fill", "red");
    // Setting a name again replaces its value, so the element never carries fill twice.
    r = with_attribute(std::move(r), "fill", "blue");
    r = with_attribute(std::move(r), "d", std::vector<std::string>{});
    EXPECT_EQ(fmt_svg_element(r), R"(<rect d="" fill="blue" height="M 0 0 L 1 1" width="10" x="7" y="-5"></rect>)");
    // An attribute on a text node is dropped.
    EXPECT_EQ(fmt_svg_element(with_attribute(SvgNode::text("a"), "x", "1")), "a");
    std::vector<std::string> d;
    // The helpers append whole commands, letter included, and the list is joined with spaces, so
    // the order of calls is the order of drawing.
    push_move_to(d, "0 0");
    push_line_to(d, "1 2");
    push_arc_to(d, "5 5 0 0 0 3 4");
    push_close_path(d);
    EXPECT_EQ(fmt_svg_element(with_attribute(SvgNode::element("path"), "d", d)),
              R"(<path d="M 0 0 L 1 2 A 5 5 0 0 0 3 4 Z"></path>)");
}

TEST(WmfSvgNode, Escapes) {
    struct Case {
        std::string in, text, attribute;
    };
    // Quotes are escaped in attribute values and stay as they are in text. An ampersand that
    // already starts an entity is escaped again. The bytes EF BF BE and EF BF BF are U+FFFE and
    // U+FFFF and go away, while their neighbour U+FFFD stays.
    const Case cases[] = {
        {"<a & \"b\" 'c'>", "&lt;a &amp; \"b\" 'c'&gt;", "&lt;a &amp; &quot;b&quot; &apos;c&apos;&gt;"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},
        // Characters XML cannot carry are dropped; tab, LF and CR stay.
        {"a\x01" "b\x1F\tc\n\r", "ab\tc\n\r", "ab\tc\n\r"},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz\xEF\xBF\xBD", "xyz\xEF\xBF\xBD", "xyz\xEF\xBF\xBD"},
        {"\xED\x95\x9C", "\xED\x95\x9C", "\xED\x95\x9C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escape_text(c.in), c.text) << c.in;
        EXPECT_EQ(escape_attribute_value(c.in), c.attribute) << c.in;
        const SvgNode t = SvgNode::text(c.in);
        // The reported size must equal the bytes written, with escapes and dropped characters
        // counted: a single < in text takes four bytes.
        EXPECT_EQ(svg_element_size(t), fmt_svg_element(t).size()) << c.in;
        const SvgNode e = with_attribute(SvgNode::element("text"), "v", c.in);
        EXPECT_EQ(svg_element_size(e), fmt_svg_element(e).size()) << c.in;
    }
}

// Strokes a bare path, so the text compared holds nothing but the stroke attributes.
std::string stroked(const SvgStroke& s) {
    SvgNode e = SvgNode::element("path");
    apply_stroke(e, s);
    return fmt_svg_element(e);
}

TEST(WmfPaint, PenStrokes) {
    struct Case {
        uint16_t style;
        int16_t width;
        uint16_t cap, join;
        std::string want;
    };
    // Dash lengths scale with the pen width: style 3 at width 3 gives 30 6 3 6, that is 10, 2, 1
    // and 2 widths. Width 7000 gives 70000, which does not fit 16 bits, so the product needs a
    // wider type. A width of 0 is written as stroke-width 1 although its dashes stay 0 0. Style 5
    // writes stroke none and nothing else. A cap or join of 0 means round.
    const Case cases[] = {
        {0, 1, 0x0200, 0x2000,
         R"(<path stroke="#000000" stroke-dasharray="none" stroke-linecap="butt" stroke-linejoin="miter" )"
         R"(stroke-opacity="1.00" stroke-width="1"></path>)"},
        {5, 9, 0, 0, R"(<path stroke="none"></path>)"},
        {3, 3, 0, 0,
         R"(<path stroke="#FF8000" stroke-dasharray="30 6 3 6" stroke-linecap="round" stroke-linejoin="round" )"
         R"(stroke-opacity="1.00" stroke-width="3"></path>)"},
        {1, 7000, 0x0100, 0x1000,
         R"(<path stroke="#FF8000" stroke-dasharray="70000 70000" stroke-linecap="square" )"
         R"(stroke-linejoin="bevel" stroke-opacity="1.00" stroke-width="7000"></path>)"},
        {1, 0, 0x0200, 0x2000,
         R"(<path stroke="#FF8000" stroke-dasharray="0 0" stroke-linecap="butt" stroke-linejoin="miter" )"
         R"(stroke-opacity="1.00" stroke-width="1"></path>)"},
        {2, -3, 0x0200, 0x2000,
         R"(<path stroke="#FF8000" stroke-dasharray="-3 -30" stroke-linecap="butt" stroke-linejoin="miter" )"
         R"(stroke-opacity="1.00" stroke-width="-3"></path>)"},
    };
    for (const auto& c : cases) {
        Pen p;
        p.line_style = c.style;
        p.width_x = c.width;
        p.end_cap = c.cap;
        p.join = c.join;
        // 0x0080FF has red FF in its low byte, then green 80 and blue 00, so it is written as
        // #FF8000.
        p.color = c.style == 0 ? 0 : 0x0080FF;
        EXPECT_EQ(stroked(stroke_from_pen(p)), c.want) << c.style << " " << c.width;
    }
    EXPECT_EQ(stroked(svg_default_stroke()), stroked(stroke_from_pen(default_selected_objects().pen)));
    EXPECT_EQ(stroked(stroke_from_brush(Brush::null())), R"(<path stroke="none"></path>)");
    EXPECT_EQ(stroke_from_brush(Brush::hatched(1, 0xFF)).color, 0xFFu);
}

TEST(WmfPaint, TextPlacement) {
    // The same number means different things on the two axes: 2 is end for the anchor and
    // text-bottom for the baseline, 6 is middle and central.
    EXPECT_STREQ(text_anchor_for(0), "start");
    EXPECT_STREQ(text_anchor_for(2), "end");
    EXPECT_STREQ(text_anchor_for(6), "middle");
    EXPECT_STREQ(dominant_baseline_for(24), "auto");
    EXPECT_STREQ(dominant_baseline_for(2), "text-bottom");
    EXPECT_STREQ(dominant_baseline_for(6), "central");
}

TEST(WmfPaint, BrushFills) {
    // The fill is a variant: text for a plain colour or none, a node when a pattern is needed.
    // std::get throws on the wrong one, which fails the test.
    EXPECT_EQ(std::get<std::string>(fill_from_brush(Brush::solid(0x0000FF))), "#FF0000");
    EXPECT_EQ(std::get<std::string>(fill_from_brush(Brush::null())), "none");
    // Style 4 draws the lines of 0 and 1 in one path, and an unknown style such as 9 falls back to
    // the lines of style 0.
    const std::pair<uint16_t, const char*> hatches[] = {
        {0, "M 0 0 L 10 0"},  {1, "M 0 0 L 0 10"},  {2, "M 0 10 L 10 0"}, {3, "M 0 0 L 10 10"},
        {4, "M 0 0 L 10 0 M 0 0 L 0 10"}, {5, "M 0 0 L 10 10 M 10 0 L 0 10"}, {9, "M 0 0 L 10 0"},
    };
    for (const auto& [style, d] : hatches) {
        EXPECT_EQ(fmt_svg_element(std::get<SvgNode>(fill_from_brush(Brush::hatched(style, 0xFF0000)))),
                  std::string(R"(<pattern height="10" patternContentUnits="userSpaceOnUse" )"
                              R"(patternUnits="userSpaceOnUse" width="10" x="0" y="0"><path d=")") +
                      d + R"(" stroke="#0000FF"></path></pattern>)")
            << style;
    }
    // A DIB pattern's tile takes the height's absolute value.
    DeviceIndependentBitmap dib;
    dib.dib_header_info.width = 4;
    dib.dib_header_info.height = -16;
    dib.dib_header_info.bit_count = 24;
    dib.bitmap_buffer.assign(16 * 12, 0x80);
    const SvgNode p = std::get<SvgNode>(fill_from_brush(Brush::dib_pattern(dib, 0)));
    EXPECT_EQ(*p.find("height"), "16");
    EXPECT_EQ(*p.children.at(0).find("height"), "16");
    EXPECT_TRUE(p.children.at(0).find("href")->starts_with("data:image/png;base64,"));
    // Four bytes starting with BM are no complete bitmap; they are passed on under the BMP type
    // instead of becoming PNG.
    EXPECT_TRUE(image_data_url(std::vector<uint8_t>{'B', 'M', 1, 2}).starts_with("data:image/bmp;base64,"));
}

TEST(WmfPaint, TextBackgrounds) {
    // Merged nodes are painted in order, so the flood has to come before SourceGraphic or it would
    // cover the text.
    EXPECT_EQ(fmt_svg_element(text_background_filter(Brush::solid(0xFF8000))),
              R"(<filter height="1" width="1" x="0" y="0"><feFlood flood-color="#0080FF" result="bg"></feFlood>)"
              R"(<feMerge ><feMergeNode in="bg"></feMergeNode><feMergeNode in="SourceGraphic"></feMergeNode>)"
              R"(</feMerge></filter>)");
    EXPECT_EQ(fmt_svg_element(text_background_filter(Brush::null())),
              R"(<filter height="0" width="0" x="0" y="0"><feFlood flood-color="#000" flood-opacity="0">)"
              R"(</feFlood></filter>)");
    const SvgNode hatch = text_background_filter(Brush::hatched(2, 0));
    ASSERT_EQ(hatch.children.size(), 1u);
    EXPECT_EQ(hatch.children[0].name, "feImage");
}

// The pixels of a pattern brush's picture.
platform::RgbaImage pattern_pixels(int16_t width, int16_t height, uint8_t bits_pixel, std::vector<uint8_t> bits) {
    PatternBrush rec;
    rec.bitmap16.width = width;
    rec.bitmap16.height = height;
    rec.bitmap16.bits_pixel = bits_pixel;
    rec.pattern = std::move(bits);
    const Brush b = pattern_brush_from_record(rec);
    auto dib = bitmap16_to_dib(*b.bitmap16, b.bitmap16->bits);
    if (!dib) return {};
    auto img = platform::decode_bmp(dib_to_bmp(std::move(*dib)));
    return img ? std::move(*img) : platform::RgbaImage{};
}

TEST(WmfPaint, PatternBrushRowsAndColours) {
    // 3 x 2, one bit a pixel, rows of 2 bytes: 101 / 010.
    auto img = pattern_pixels(3, 2, 1, {0xA0, 0x00, 0x40, 0x00});
    // Stops here on a wrong size, as the loop below would otherwise index outside the pixels.
    ASSERT_EQ(img.width, 3u);
    ASSERT_EQ(img.height, 2u);
    // 0xA0 is 1010 0000 and 0x40 is 0100 0000, and a set bit is white. The first row given must
    // come out on top.
    const char* want[] = {"WBW", "BWB"};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(img.pixels[(y * 3 + x) * 4], want[y][x] == 'W' ? 255 : 0) << x << "," << y;
    // 3 x 2 at 8 bits: rows of 4 bytes stay unsheared.
    img = pattern_pixels(3, 2, 8, {0, 255, 0, 0, 255, 0, 255, 0});
    ASSERT_EQ(img.width, 3u);
    // Index 4 is the second pixel of the first row, 12 and 16 the first two of the second row.
    // Were the padding byte taken for a pixel, index 12 would read that 0 instead of 255.
    EXPECT_EQ(img.pixels[4], 255);
    EXPECT_EQ(img.pixels[12], 255);
    EXPECT_EQ(img.pixels[16], 0);
    // Bits shorter than the head says give no picture.
    EXPECT_EQ(pattern_pixels(3, 2, 1, {0xA0, 0x00, 0x40}).width, 0u);
    PatternBrush rec;
    rec.bitmap16.width = 8;
    rec.bitmap16.height = 8;
    EXPECT_EQ(std::get<std::string>(fill_from_brush(pattern_brush_from_record(rec))), "none");
}

TEST(WmfPaint, ObjectTableReset) {
    std::vector<GraphicsObject> table{Pen{}, Brush::solid(1)};
    // Old objects must not survive: the two filled slots are emptied and a third empty one is
    // added.
    reset_object_table(table, 3);
    ASSERT_EQ(table.size(), 3u);
    for (const auto& slot : table) EXPECT_TRUE(std::holds_alternative<EmptySlot>(slot));
    reset_object_table(table, 0);
    EXPECT_TRUE(table.empty());
}

TEST(WmfTextStyle, FontsToAttributes) {
    struct Case {
        std::string face;
        std::vector<std::string> alternates;
        int16_t height, escapement, orientation;
        bool italic, underline, strike;
        std::string attributes, style;
    };
    // Follows the family names when the face or an alternate is in Hangul; the rows with plain
    // Latin names go without it.
    const std::string fallbacks = "'Apple SD Gothic Neo','Malgun Gothic','Nanum Gothic','Noto Sans CJK KR','sans-serif'";
    // Escapement and orientation are tenths of a degree, counterclockwise, where SVG turns
    // clockwise, so 900 becomes -90; 905 gives -90 as well, the fraction being dropped. An
    // escapement turns the whole text about its position, while an orientation alone turns the
    // single characters through rotate. The sign of the height is dropped: -24 gives size 24.
    const Case cases[] = {
        {"Arial", {}, 12, 0, 0, false, false, false,
         R"(font-family="'Arial'" font-size="12" font-weight="400")", ""},
        {"\xEB\xB0\x94\xED\x83\x95", {}, -24, 0, 0, true, true, true,
         "font-family=\"'\xEB\xB0\x94\xED\x83\x95'," + fallbacks + R"(" font-size="24" font-weight="400")",
         "font-style: italic;text-decoration: underline line-through;"},
        {"Arial", {"\xEA\xB5\xB4\xEB\xA6\xBC"}, 10, 0, 0, false, false, true,
         "font-family=\"'Arial','\xEA\xB5\xB4\xEB\xA6\xBC'," + fallbacks + R"(" font-size="10" font-weight="400")",
         "text-decoration: line-through;"},
        {"", {}, 10, 0, 0, false, false, false, R"(font-family="''" font-size="10" font-weight="400")", ""},
        {"A", {}, 10, 900, 900, false, false, false,
         R"~(font-family="'A'" font-size="10" font-weight="400" transform="rotate(-90, 5 7)")~", ""},
        {"A", {}, 10, 905, 0, false, false, false,
         R"~(font-family="'A'" font-size="10" font-weight="400" transform="rotate(-90, 5 7)")~", ""},
        {"A", {}, 10, 0, 450, false, false, false,
         R"(font-family="'A'" font-size="10" font-weight="400" rotate="-45")", ""},
    };
    for (const auto& c : cases) {
        Font f;
        f.facename = c.face;
        f.alternate_facenames = c.alternates;
        f.height = c.height;
        f.escapement = c.escapement;
        f.orientation = c.orientation;
        f.weight = 400;
        f.italic = c.italic;
        f.underline = c.underline;
        f.strike_out = c.strike;
        SvgNode e = SvgNode::element("text");
        // 5 and 7 are the text position and come back as the centre of rotation. Attributes go
        // onto the node, while the style parts are returned.
        const auto style = wmf_text_style(f, e, 5, 7);
        // Written, the quotes around each family are escaped.
        std::string want = "<text " + c.attributes + "></text>";
        for (size_t at = want.find('\''); at != std::string::npos; at = want.find('\'', at + 6))
            want.replace(at, 1, "&apos;");
        EXPECT_EQ(fmt_svg_element(e), want) << c.face;
        std::string joined;
        for (const auto& s : style) joined += s;
        EXPECT_EQ(joined, c.style) << c.face;
    }
}

}  // namespace
}  // namespace drel::wmf
