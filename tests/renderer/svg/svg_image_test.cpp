// Pictures: MIME detection, re-encoding, placement, effects and placeholders.

#include <gtest/gtest.h>

#include "base/base64.h"
#include "emf/emf_bytes.h"
#include "platform/image.h"
#include "platform/image_fixture.h"
#include "renderer/layout/render_tree.h"
#include "renderer/svg/svg_check.h"
#include "renderer/svg/svg_draw.h"
#include "renderer/svg/svg_image.h"

namespace drel::render {
namespace {

using Bytes = std::vector<uint8_t>;

// Checks how picture bytes become SVG: the type guessed from the leading bytes, the pixel size
// read from headers, the conversion to PNG, and the markup written for a picture in a box. Small
// helpers build the input bytes, and the draw helper sends one picture through draw_image and
// returns the renderer's text. Tests that pass their own renderer keep its output, definitions and
// id counter from call to call, which is how sharing and numbering become visible. The last test
// places pictures in a page tree and checks the finished document.
layout::SharedBytes shared(Bytes b) { return std::make_shared<const Bytes>(std::move(b)); }

// Builds a PNG signature and IHDR chunk with no pixel data behind them, enough for type and size
// detection but not for decoding. Width and height go in high byte first, as PNG stores them, so
// 640 becomes 00 00 02 80.
Bytes png_header(uint32_t w, uint32_t h) {
    Bytes b = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {w, h}) {
        b.push_back(uint8_t(v >> 24));
        b.push_back(uint8_t(v >> 16));
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    }
    // 33 bytes are the signature (8) plus a whole IHDR chunk (4 length, 4 name, 13 data, 4
    // checksum). The bit depth, colour type and checksum stay zero.
    b.resize(33, 0);
    return b;
}

// Each search restarts one character after the last hit, so overlapping matches are counted too.
size_t count(std::string_view hay, std::string_view needle) {
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string_view::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

TEST(SvgImageMime, Signatures) {
    struct Case {
        Bytes bytes;
        std::string_view mime;
    };
    // The inputs run from one byte to 33. A lone 0x0A must stay unknown while 0x0A 0x05 is a PCX,
    // so detection has to look at the length before it reads a second byte.
    const Case cases[] = {
        {png_header(1, 1), "image/png"},
        {{0xFF, 0xD8, 0xFF, 0, 0, 0, 0, 0}, "image/jpeg"},
        {{'G', 'I', 'F', '8', '9', 'a', 0, 0}, "image/gif"},
        {{'B', 'M', 0, 0, 0, 0, 0, 0}, "image/bmp"},
        {{0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0}, "image/x-wmf"},
        {{0x01, 0x00, 0x09, 0x00, 0, 0, 0, 0}, "image/x-wmf"},
        {{0x4D, 0x4D, 0x00, 0x2A, 0, 0, 0, 0}, "image/tiff"},
        {{0x0A}, "application/octet-stream"},
        {{0x0A, 0x05, 1}, "image/x-pcx"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, "application/octet-stream"},
    };
    for (const Case& c : cases) EXPECT_EQ(detect_image_mime(c.bytes), c.mime);
}

TEST(SvgImageSize, HeadersOfFourFormats) {
    EXPECT_EQ(image_pixel_size(png_header(640, 480)), (std::pair<uint32_t, uint32_t>{640, 480}));
    // The size sits behind another segment: FF E0 has length 4, which includes its two length
    // bytes, so the walk lands on FF C0. There the height comes before the width, 0x0020 = 32 and
    // then 0x0030 = 48, while the expected pair is width first.
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0, 0, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x20, 0x00, 0x30};
    jpeg.resize(40, 0);
    EXPECT_EQ(image_pixel_size(jpeg), (std::pair<uint32_t, uint32_t>{48, 32}));
    // GIF stores its sizes low byte first, so 10, 0, 20, 0 reads as 10 by 20.
    Bytes gif = {'G', 'I', 'F', '8', '7', 'a', 10, 0, 20, 0};
    gif.resize(24, 0);
    EXPECT_EQ(image_pixel_size(gif), (std::pair<uint32_t, uint32_t>{10, 20}));
    EXPECT_EQ(image_pixel_size(testing::make_bmp24(3, 2, std::vector<uint32_t>(6, 0), -1)),
              (std::pair<uint32_t, uint32_t>{3, 2}));
    EXPECT_EQ(image_pixel_size(Bytes(10, 0)), std::nullopt);
    // A segment length of 0 is smaller than the length field itself. The reader has to give up on
    // it and report no size.
    Bytes endless_jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00};
    endless_jpeg.resize(64, 0xFF);
    EXPECT_EQ(image_pixel_size(endless_jpeg), std::nullopt);
}

TEST(SvgImagePrepare, BmpAndPcxBecomePng) {
    const Bytes bmp = testing::make_bmp24(2, 1, {0xFFFFFF, 0x000000});
    const PreparedImage p = prepare_image_for_svg(bmp);
    EXPECT_EQ(p.mime, "image/png");
    EXPECT_EQ(detect_image_mime(p.converted), "image/png");
    const Bytes pcx = testing::make_pcx8(2, 1, {0, 1}, {0xFFFFFF, 0x000000});
    const PreparedImage q = prepare_image_for_svg(pcx);
    EXPECT_EQ(q.mime, "image/png");
    // The white pixel of a PCX is transparent: the PNG carries alpha (colour type 6).
    ASSERT_GT(q.converted.size(), 25u);
    EXPECT_EQ(q.converted[25], 6);
    // The header stops after four bytes, so no conversion is possible and the picture keeps its
    // own type instead of claiming to be a PNG.
    const Bytes broken_pcx = {0x0A, 0x05, 1, 8};
    EXPECT_EQ(prepare_image_for_svg(broken_pcx).mime, "image/x-pcx");
    // Unknown bytes still get a data URI. The single byte 7 is 00000111, which splits into the
    // six-bit groups 000001 and 110000, written B and w, and two padding signs.
    EXPECT_EQ(image_data_uri(Bytes{7}), "data:application/octet-stream;base64,Bw==");
}

// Pictures of an SVG drawn at once (the PDF export's pages) are packed the
// quick way: other bytes, the same pixels and colour type as those written out.
TEST(SvgImagePrepare, PicturesDrawnHereKeepThePixels) {
    const Bytes bmp = testing::make_bmp24(3, 2, {0xFFFFFF, 0x102030, 0xA0B0C0, 0x000000, 0x7F7F7F, 0x010203});
    const Bytes pcx = testing::make_pcx8(2, 1, {0, 1}, {0xFFFFFF, 0x000000});
    // The BMP and the PCX take the same route, so the colour type is compared both for an opaque
    // picture and for one with a transparent white pixel.
    for (const Bytes& input : {bmp, pcx}) {
        const PreparedImage kept = prepare_image_for_svg(input);
        const PreparedImage here = prepare_image_for_svg(input, PictureUse::DrawnHere);
        EXPECT_EQ(here.mime, "image/png");
        ASSERT_GT(here.converted.size(), 25u);
        // The bytes have to differ, or the comparison of the decoded pixels below would prove
        // nothing about the second way of packing.
        EXPECT_NE(here.converted, kept.converted);
        EXPECT_EQ(here.converted[25], kept.converted[25]);
        const auto a = platform::decode_png(kept.converted);
        const auto b = platform::decode_png(here.converted);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->pixels, b->pixels);
    }
    // Written out, a picture keeps the standard bytes.
    EXPECT_EQ(prepare_image_for_svg(bmp, PictureUse::Kept).converted, prepare_image_for_svg(bmp).converted);
}

// Without a renderer each call starts from a fresh one, so ids and definitions begin anew. With
// one, the returned text is everything that renderer has written so far, not just this picture.
std::string draw(const layout::ImageNode& img, layout::BoundingBox box = {10, 20, 100, 50}, SvgRenderer* rr = nullptr) {
    SvgRenderer local;
    SvgRenderer& r = rr ? *rr : local;
    draw_image(r, img, box);
    return r.output;
}

TEST(SvgImageDraw, MissingDataAndUndrawableFormatsGetThePlaceholder) {
    // The node starts without data, which is the first of the cases that end in the grey dashed
    // box.
    layout::ImageNode img;
    const std::string placeholder =
        "<rect x=\"10\" y=\"20\" width=\"100\" height=\"50\" fill=\"#cccccc\" stroke=\"#999999\" "
        "stroke-dasharray=\"4\"/>\n";
    EXPECT_EQ(draw(img), placeholder);
    img.data = shared({0x49, 0x49, 0x2A, 0x00, 1, 2, 3, 4});  // TIFF
    EXPECT_EQ(draw(img), placeholder);
    img.data = shared({1, 2, 3});  // unknown bytes
    EXPECT_EQ(draw(img), placeholder);
    img.data = shared({0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0});  // a metafile nothing converted
    EXPECT_EQ(draw(img), placeholder);
}

// EMF pictures become SVG documents of their Bounds' size that the picture
// element stretches over its box; pictures that do not play, or whose Bounds
// are empty, keep the placeholder.
TEST(SvgImageDraw, EmfPicturesBecomeSvgDocuments) {
    using namespace drel::testing;
    layout::ImageNode img;
    // The header's bounds run from (10,20) to (110,70), which gives the 100 by 50 document
    // expected below. The rectangle record names corners (10,20) and (30,40), hence a width and
    // height of 20.
    img.data = shared(emf_picture({emf_rect_record(43, 10, 20, 30, 40)}, emf_header(10, 20, 110, 70)));
    const std::string out = draw(img);
    const std::string head = "<image x=\"10\" y=\"20\" width=\"100\" height=\"50\" preserveAspectRatio=\"none\" "
                             "href=\"data:image/svg+xml;base64,";
    // This must hold before going on, because the base64 text is cut out from the end of this head
    // up to the closing quote of the href.
    ASSERT_TRUE(out.starts_with(head)) << out;
    const std::string encoded = out.substr(head.size(), out.find('"', head.size()) - head.size());
    auto doc = base::base64_decode(encoded);
    ASSERT_TRUE(doc.has_value());
    // The shapes keep their metafile coordinates, and the group's matrix moves them by (-10,-20)
    // so that the corner of the bounds falls on the origin of the viewBox.
    EXPECT_EQ(std::string(doc->begin(), doc->end()),
              R"~(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 100 50" )~"
              R"~(preserveAspectRatio="none"><g transform="matrix(1.000000 0.000000 0.000000 1.000000 -10.000000 )~"
              R"~(-20.000000)"><rect x="10" y="20" width="20" height="20" fill="none" stroke="black" )~"
              R"~(stroke-width="1.00"/></g></svg>)~");

    const std::string placeholder =
        "<rect x=\"10\" y=\"20\" width=\"100\" height=\"50\" fill=\"#cccccc\" stroke=\"#999999\" "
        "stroke-dasharray=\"4\"/>\n";
    // The three failures are bounds of zero width (10 to 10), bounds whose bottom 5 lies above the
    // top 20, and a rectangle record holding one 32-bit number where four are needed.
    for (const std::vector<uint8_t>& bytes : {emf_picture({}, emf_header(10, 20, 10, 70)), emf_picture({}, emf_header(10, 20, 110, 5)),
                              emf_picture({emf_record(43, testing::Bytes().i32(1))})}) {
        img.data = shared(bytes);
        EXPECT_EQ(draw(img), placeholder);
    }
}

TEST(SvgImageDraw, StretchedByDefault) {
    layout::ImageNode img;
    img.data = shared(png_header(4, 4));
    const std::string svg = draw(img);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
    // square 4 by 4 picture fills the 100 by 50 box because its aspect ratio is given up.
    EXPECT_EQ(svg.rfind("<image x=\"10\" y=\"20\" width=\"100\" height=\"50\" preserveAspectRatio=\"none\" "
                        "href=\"data:image/png;base64,",
                        0),
              0u);
}

TEST(SvgImageDraw, BrightnessContrastFilterSharedAndClamped) {
    SvgRenderer r;
    layout::ImageNode img;
    img.data = shared(png_header(4, 4));
    img.brightness = -20;
    img.contrast = 15;
    draw(img, {0, 0, 1, 1}, &r);
    // The same settings again must reuse the first filter: one definition, but two groups that
    // refer to it.
    draw(img, {0, 0, 1, 1}, &r);
    EXPECT_EQ(r.defs.size(), 1u);
    EXPECT_NE(r.defs[0].find("<filter id=\"quib-img-bc-b-20c15\""), std::string::npos);
    // Contrast 15 gives the slope 1 + 0.15. The intercept keeps mid grey fixed and then adds the
    // brightness: 0.5 - 0.5 * 1.15 - 0.20 = -0.275.
    EXPECT_NE(r.defs[0].find("slope=\"1.1500\" intercept=\"-0.2750\""), std::string::npos);
    EXPECT_EQ(count(r.output, "<g filter=\"url(#quib-img-bc-b-20c15)\">\n"), 2u);
    EXPECT_EQ(count(r.output, "</g>\n"), 2u);
    SvgRenderer r2;
    // -120 is beyond the range and is cut to -100, which shows in the filter's id.
    img.brightness = -120;
    img.contrast = 0;
    draw(img, {0, 0, 1, 1}, &r2);
    EXPECT_NE(r2.output.find("quib-img-bc-b-100c0"), std::string::npos);
}

TEST(SvgImageDraw, EffectsCropsAlignedAndTiledShareTheCounter) {
    SvgRenderer r;
    layout::ImageNode img;
    img.data = shared(png_header(200, 100));
    img.effect = 2;
    // Crop edges count 75 units to a pixel, so 15000 by 7500 is 200 by 100 pixels. Such a crop
    // removes nothing, and a plain image element is written without an inner viewBox.
    img.crop = layout::ImageCrop{0, 0, 15000, 7500};  // the whole picture
    draw(img, {0, 0, 100, 50}, &r);
    EXPECT_NE(r.output.find("<image x=\"0\" y=\"0\""), std::string::npos);
    EXPECT_NE(r.output.find(" filter=\"url(#imgfx-1)\"/>"), std::string::npos);
    EXPECT_NE(r.defs.back().find("tableValues=\"0 1\""), std::string::npos);

    img.effect = 0;
    // The left edge 750 / 75 = 10 and the right edge 7500 / 75 = 100 leave a window 90 wide,
    // starting at 10. The image inside keeps its full 200 by 100 size and the viewBox does the
    // cutting.
    img.crop = layout::ImageCrop{750, 0, 7500, 7500};
    // Clearing the text leaves the definitions and the counter alone, so the ids go on. The crop
    // takes no number, which is why the next id ends in 2.
    r.output.clear();
    draw(img, {0, 0, 100, 50}, &r);
    EXPECT_NE(r.output.find("viewBox=\"10 0 90 100\""), std::string::npos);
    EXPECT_NE(r.output.find("<image width=\"200\" height=\"100\""), std::string::npos);

    img.crop.reset();
    // Centring gives x = (100 - 200) / 2 = -50 and y = (50 - 100) / 2 = -25. The picture sticks
    // out on each side, so it needs the clip path.
    img.fill_mode = 6;  // centre, larger than the box
    r.output.clear();
    draw(img, {0, 0, 100, 50}, &r);
    EXPECT_NE(r.defs.back().find("<clipPath id=\"fill-clip-2\">"), std::string::npos);
    EXPECT_NE(r.output.find("<image x=\"-50\" y=\"-25\" width=\"200\" height=\"100\""), std::string::npos);

    // The tile is as wide as the picture, 200, but only as high as the box, 50, so the pattern
    // repeats along x alone. The page itself gets one rectangle filled with it.
    img.fill_mode = 1;  // tiles along x only
    r.output.clear();
    draw(img, {0, 0, 1000, 50}, &r);
    EXPECT_NE(r.defs.back().find("<pattern id=\"tile-pat-3\" x=\"0\" y=\"0\" width=\"200\" height=\"50\""),
              std::string::npos);
    EXPECT_EQ(r.output, "<rect x=\"0\" y=\"0\" width=\"1000\" height=\"50\" fill=\"url(#tile-pat-3)\"/>\n");
}

TEST(SvgImageDraw, AlignedWithoutSizeUsesAspectRatio) {
    layout::ImageNode img;
    img.data = shared({0xFF, 0xD8, 0xFF, 0, 0, 0, 0, 0});  // JPEG without a frame header
    // Without a pixel size the picture's place cannot be computed, so the alignment is left to the
    // SVG viewer: mode 14 goes to the bottom right corner and mode 15 to the centre.
    img.fill_mode = 14;
    EXPECT_NE(draw(img).find("preserveAspectRatio=\"xMaxYMax meet\""), std::string::npos);
    img.fill_mode = 15;
    EXPECT_NE(draw(img).find("preserveAspectRatio=\"xMidYMid meet\""), std::string::npos);
}

TEST(SvgImageDraw, PageWithEveryPictureFormPassesTheChecks) {
    layout::RenderTree tree = layout::make_page_tree(300, 300, 0);
    layout::ImageNode img;
    img.data = shared(testing::make_bmp24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    // The remainder by 3 spreads the effects 0, 1 and 2 over the modes, and the brightness follows
    // the mode, so filters, clips and patterns meet in one document and their ids must not
    // collide.
    for (uint8_t mode : {0, 1, 3, 5, 6, 10, 15, 16}) {
        img.fill_mode = mode;
        img.effect = mode % 3;
        img.brightness = static_cast<int8_t>(mode);
        tree.root.children.push_back(tree.make_node(img, {0, 0, 50, 50}));
    }
    layout::PageBackgroundNode bg;
    bg.image = img.data;
    tree.root.children.push_back(tree.make_node(bg, {0, 0, 300, 300}));
    SvgRenderer r;
    write_svg_node(r, tree.root);
    // Both checkers return a description of the problem, so an empty string means that none was
    // found.
    EXPECT_EQ(testing::check_svg_document(r.output), "");
    EXPECT_EQ(testing::xmllint_problem(r.output), "");
}

}  // namespace
}  // namespace drel::render
