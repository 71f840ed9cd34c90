// Strokes, arrows, fills and picture fills; pictures, charts and OLE objects
// inside drawing objects.
#include <gtest/gtest.h>

#include "emf/emf_bytes.h"
#include "platform/cfb_writer.h"
#include "renderer/layout/shape_layout/shape_fixture.h"

namespace drel::shape {
namespace {

using namespace fixture;
using layout::RenderNodeKind;

// The low bits of `attr` choose the line type and `width` is in HWPUNIT. The three bytes of the
// colour differ, so a swapped channel would show up.
model::DrawingObjAttr with_line(uint32_t attr, int32_t width) {
    model::DrawingObjAttr d;
    d.line.attr = attr;
    d.line.width = width;
    d.line.color = 0x112233;
    return d;
}

// Widths convert at 96 / 7200 px per unit with a floor of 0.5: 10 units would be 0.13 px and come
// out as 0.5, as do zero and negative widths. 3600 units would be 48 px by that rule, but the
// result is 38. Both resolvers must agree on each case.
TEST(ShapeStyle, StrokeWidths) {
    const struct {
        int32_t width;
        double px;
    } cases[] = {{0, 0.5}, {-5, 0.5}, {100, 100 * 96.0 / 7200}, {3600, 38.0}, {10, 0.5}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(resolve_line_style(with_line(1, c.width)).width, c.px) << c.width;
        EXPECT_DOUBLE_EQ(resolve_shape_style(with_line(1, c.width)).style.stroke_width, c.px) << c.width;
    }
}

// Type 0 means no outline for a shape, so its stroke colour is empty, while a line keeps its
// colour and a dash of 0. Type 9 is a double line: the line style records it in `double_line`, and
// the shape style draws it as an undashed stroke. Types 5, 6 and 7 map to dashes 4, 1 and 2.
TEST(ShapeStyle, LineTypeZeroAndDoubleLines) {
    EXPECT_FALSE(resolve_shape_style(with_line(0, 100)).style.stroke_color);
    const layout::LineStyle none = resolve_line_style(with_line(0, 100));
    EXPECT_EQ(none.dash, 0);
    EXPECT_EQ(none.color, 0x112233u);
    EXPECT_EQ(resolve_line_style(with_line(9, 100)).double_line, 2);
    const auto shape = resolve_shape_style(with_line(9, 100)).style;
    EXPECT_EQ(shape.dash, 0);
    EXPECT_EQ(shape.stroke_color, 0x112233u);
    EXPECT_EQ(resolve_line_style(with_line(6, 100)).dash, 1);
    EXPECT_EQ(resolve_line_style(with_line(7, 100)).dash, 2);
    EXPECT_EQ(resolve_shape_style(with_line(5, 100)).style.dash, 4);
}

// The start arrow's kind begins at bit 10 and the end arrow's at bit 16, with their sizes from
// bits 22 and 26. The result is the kind less one, plus three when bit 30 (start) or bit 31 (end)
// is set: kind 4 gives 3, or 6 with bit 30, and kind 6 with bit 31 gives 8. Kind 7 gives no arrow.
TEST(ShapeStyle, Arrows) {
    const struct {
        uint32_t attr;
        uint8_t start, end, start_size, end_size;
    } cases[] = {
        {1 | (4u << 10) | (1u << 30), 6, 0, 0, 0},
        {1 | (4u << 10), 3, 0, 0, 0},
        {1 | (2u << 16) | (5u << 26), 0, 1, 0, 5},
        {1 | (3u << 10) | (6u << 16) | (1u << 31) | (8u << 22), 2, 8, 8, 0},
        {1 | (5u << 16), 0, 4, 0, 0},
        {1 | (7u << 10), 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto s = resolve_line_style(with_line(c.attr, 0));
        // The attribute is printed in hex on failure, so that the bit fields can be read off.
        EXPECT_EQ(s.start_arrow, c.start) << std::hex << c.attr;
        EXPECT_EQ(s.end_arrow, c.end) << std::hex << c.attr;
        EXPECT_EQ(s.start_arrow_size, c.start_size) << std::hex << c.attr;
        EXPECT_EQ(s.end_arrow_size, c.end_size) << std::hex << c.attr;
    }
}

// The pattern colour is fixed and differs from the backgrounds used, so a mix-up of the two is
// visible.
model::DrawingObjAttr solid(uint32_t background, int32_t pattern) {
    model::DrawingObjAttr d;
    d.fill.fill_type = model::FillType::Solid;
    d.fill.solid = model::SolidFill{background, 0x00FF00, pattern};
    return d;
}

// Patterns 0 and -1 both mean a plain fill with the background colour, and a background of
// 0xFFFFFFFF means no fill at all. With a hatch the background moves into the pattern and
// `fill_color` stays empty, so a caller has to look at both fields.
TEST(ShapeStyle, SolidFillsAndPatterns) {
    EXPECT_EQ(resolve_shape_style(solid(0x00ABCDEF, 0)).style.fill_color, 0x00ABCDEFu);
    EXPECT_EQ(resolve_shape_style(solid(0x00ABCDEF, -1)).style.fill_color, 0x00ABCDEFu);
    EXPECT_FALSE(resolve_shape_style(solid(0xFFFFFFFF, 0)).style.fill_color);
    const auto hatched = resolve_shape_style(solid(0x00ABCDEF, 3)).style;
    EXPECT_FALSE(hatched.fill_color);
    ASSERT_TRUE(hatched.pattern);
    EXPECT_EQ(hatched.pattern->kind, 3u);
    EXPECT_EQ(hatched.pattern->color, 0x00FF00u);
    EXPECT_EQ(hatched.pattern->background, 0x00ABCDEFu);
}

TEST(ShapeStyle, GradientPositionsAndOpacity) {
    model::DrawingObjAttr d;
    d.fill.fill_type = model::FillType::Gradient;
    d.fill.gradient.emplace();
    d.fill.gradient->colors = {1, 2, 3};
    d.fill.gradient->kind = 2;
    // Alpha counts transparency, so 255 gives an opacity of 0.
    d.fill.alpha = 255;
    auto r = resolve_shape_style(d);
    ASSERT_TRUE(r.gradient);
    // Without given positions the colours are spread evenly: three colours fall at 0, 1/2 and 1.
    EXPECT_EQ(r.gradient->positions, (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(r.gradient->kind, 2);
    EXPECT_EQ(r.style.opacity, 0.0);
    // Given positions are percentages, so 30 becomes 0.3.
    d.fill.gradient->positions = {0, 30, 100};
    EXPECT_EQ(resolve_shape_style(d).gradient->positions, (std::vector<double>{0, 0.3, 1}));
    // Even spacing divides by the number of colours less one, which would be zero for a single
    // colour; that colour must land at 0.
    d.fill.gradient->colors = {7};
    d.fill.gradient->positions.clear();
    EXPECT_EQ(resolve_shape_style(d).gradient->positions, (std::vector<double>{0}));
    // The gradient data is still present, but the fill type decides whether it is used.
    d.fill.fill_type = model::FillType::Solid;
    EXPECT_FALSE(resolve_shape_style(d).gradient);
}

// Offsets are HWPUNIT and keep their sign: 150 / 75 = 2 px and -75 / 75 = -1 px. Alpha is passed
// on unscaled.
TEST(ShapeStyle, ShadowOffsetsAtNinetySixDpi) {
    model::DrawingObjAttr d;
    d.shadow = model::ShapeShadow{2, 0x808080, 150, -75, 40};
    const auto s = resolve_shape_style(d).style.shadow;
    ASSERT_TRUE(s);
    EXPECT_EQ(s->offset_x, 2.0);
    EXPECT_EQ(s->offset_y, -1.0);
    EXPECT_EQ(s->alpha, 40);
    // Kind 0 turns the shadow off even though its colour and offsets are still set. This goes
    // through the line resolver, so the two resolvers are covered between them.
    d.shadow.kind = 0;
    EXPECT_FALSE(resolve_line_style(d).shadow);
}

// The picture fill names id 3, but the list holds two items, so 3 does not work as a position in
// it. The lookup must then find the item whose own id is 3.
TEST(ShapeStyle, PictureFillFallsBackToTheItemWithItsId) {
    Env env;
    env.bins.push_back(model::BinDataContent::in_memory(1, {1}, "png"));
    // The two items differ in length, so `data=3B` in the dump proves which one was taken.
    env.bins.push_back(model::BinDataContent::in_memory(3, {3, 3, 3}, "png"));
    auto shape = rectangle(100, 50);
    auto& d = *shape.drawing();
    d.fill.fill_type = model::FillType::Image;
    d.fill.image = model::ImageFill{3, 0, 0, 5, model::ImageFillMode::Center};
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, shape, BoundingBox{0, 0, 100, 50}, ShapeSource{}, {});
    // The picture is a child of the rectangle and not part of its style: the rectangle shows no
    // fill, and the image covers the same box. Center comes out as mode 6.
    EXPECT_EQ(env.dump(),
              "#1 Rectangle [0 0 100 50] stroke=#000000 w=1 src=0/0/0\n"
              "  #2 Image [0 0 100 50] bin=3 data=3B mode=6\n");
    const auto* img = env.tree.root.children[0].children[0].as<layout::ImageNode>();
    EXPECT_EQ(img->effect, 0);  // effects above 3 are dropped
    // The shape's own size is recorded as the original size.
    EXPECT_EQ(img->original_size, (std::pair<double, double>{100, 50}));
}

// ---- pictures, charts and OLE objects ----

TEST(ShapeEmbedded, GroupPictureCrop) {
    // A crop is recorded when it spans a real area. All zeros has no extent, and in the last case
    // the third value (100) is below the first (500), so both leave the image without a crop.
    const struct {
        std::array<int32_t, 4> crop;
        bool recorded;
    } cases[] = {{{0, 0, 0, 0}, false}, {{0, 0, 1000, 500}, true}, {{500, 0, 100, 500}, false}};
    for (const auto& c : cases) {
        model::Picture pic;
        pic.crop = c.crop;
        // The rotation is set on the picture's component and has to arrive in the node's
        // transform.
        pic.component.rotation = 90;
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, model::ShapeObject{model::Box<model::Picture>(pic)},
                            BoundingBox{0, 0, 40, 20}, ShapeSource{}, {});
        // `at(0)` throws if no node was added, where `[0]` would be undefined behaviour.
        const auto* img = env.tree.root.children.at(0).as<layout::ImageNode>();
        ASSERT_TRUE(img);
        EXPECT_EQ(img->crop.has_value(), c.recorded);
        EXPECT_EQ(img->fill_mode, 16);
        EXPECT_EQ(img->transform.rotation, 90);
        EXPECT_FALSE(img->source.para_index);
    }
}

// Wraps the drawing attributes in a chart, so the tests can vary the frame's look alone.
model::ShapeObject chart(model::DrawingObjAttr d) {
    model::ChartShape c;
    c.drawing = std::move(d);
    return model::ShapeObject{model::Box<model::ChartShape>(std::move(c))};
}

TEST(ShapeEmbedded, ChartFrameWithoutItsOwnLookIsLightBlueAndDashed) {
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, chart(model::DrawingObjAttr{}), BoundingBox{0, 0, 200, 100},
                        ShapeSource{2, 0, {}}, {});
    EXPECT_EQ(env.dump(), "#1 Rectangle [0 0 200 100] fill=#e8f0fe stroke=#4a90e2 w=1 dash=1 src=0/2/0\n");

    Env own;
    auto ctx2 = own.ctx();
    // Red is in the low byte here too, so 0x000000FF is dumped as #ff0000.
    auto d = solid(0x000000FF, 0);
    // A line type other than 0 is needed for the frame to have its own stroke. 100 units give the
    // 1.33 px in the dump, and the colour is left at its default of black.
    d.line.attr = 1;
    d.line.width = 100;
    layout_shape_object(ctx2, own.tree.root, chart(d), BoundingBox{0, 0, 200, 100}, ShapeSource{2, 0, {}}, {});
    EXPECT_EQ(own.dump(), "#1 Rectangle [0 0 200 100] fill=#ff0000 stroke=#000000 w=1.33 src=0/2/0\n");
}

model::ShapeObject ole(uint32_t id) {
    model::OleShape o;
    o.bin_data_id = id;
    return model::ShapeObject{model::Box<model::OleShape>(std::move(o))};
}

// Neither id leads to the one stored item, whose id is 1. The object still takes up its box, and
// the label repeats the id that was looked for.
TEST(ShapeEmbedded, OleWithoutDataIsAPlaceholder) {
    for (uint32_t id : {0u, 4u}) {
        Env env;
        env.bins.push_back(model::BinDataContent::in_memory(1, {1, 2, 3}, "OLE"));
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, ole(id), BoundingBox{5, 5, 100, 50}, ShapeSource{}, {});
        EXPECT_EQ(env.dump(), "#1 Placeholder [5 5 100 50] \"OLE 개체 (BinData #" + std::to_string(id) + ")\"\n");
        const auto* ph = env.tree.root.children[0].as<layout::PlaceholderNode>();
        EXPECT_EQ(ph->fill_color, 0x00F0F0F0u);
        EXPECT_EQ(ph->stroke_color, 0x00707070u);
    }
}

TEST(ShapeEmbedded, OleWithAPngPreviewDrawsADataUriImage) {
    // The PNG signature and four zero bytes are enough, because the preview is recognised by its
    // first bytes and embedded without being decoded.
    const std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
    // The native stream starts with the length of its data as four little-endian bytes. Putting
    // the size in the first byte alone works as long as it stays below 256; here it is 12.
    std::vector<uint8_t> native{static_cast<uint8_t>(png.size()), 0, 0, 0};
    native.insert(native.end(), png.begin(), png.end());
    platform::CfbWriter w;
    // The stream name begins with the control character 1. The hex escape ends at the `O`, which
    // is not a hex digit.
    ASSERT_TRUE(w.add_stream("/\x01Ole10Native", native));
    Env env;
    env.bins.push_back(model::BinDataContent::in_memory(1, w.finish(), "OLE"));
    auto ctx = env.ctx();
    // 100.125 is exact in binary, so writing it with two decimals meets a true tie, which comes
    // out as 100.12. The node's box keeps the full value; the rounding affects the SVG text alone.
    layout_shape_object(ctx, env.tree.root, ole(1), BoundingBox{12.5, 20, 100.125, 50}, ShapeSource{}, {});
    const auto& node = env.tree.root.children.at(0);
    ASSERT_TRUE(node.is(RenderNodeKind::RawSvg));
    EXPECT_EQ(node.bbox, (BoundingBox{12.5, 20, 100.125, 50}));
    // The link is written both as `xlink:href` and as `href`. Twelve bytes encode to sixteen
    // base64 characters without padding.
    EXPECT_EQ(node.as<layout::RawSvgNode>()->svg,
              "<image x=\"12.50\" y=\"20.00\" width=\"100.12\" height=\"50.00\" preserveAspectRatio=\"xMidYMid meet\" "
              "xlink:href=\"data:image/png;base64,iVBORw0KGgoAAAAA\" href=\"data:image/png;base64,iVBORw0KGgoAAAAA\" "
              "xmlns:xlink=\"http://www.w3.org/1999/xlink\"/>");
}

// The extension promises a chart, but 600 times the letter A is neither XML nor a compound file.
// The data is longer than a 512-byte compound file header, so it is turned down for its content
// and not for being short.
TEST(ShapeEmbedded, OleBytesThatAreNoCompoundFileFallToThePlaceholder) {
    Env env;
    env.bins.push_back(model::BinDataContent::in_memory(1, std::vector<uint8_t>(600, 0x41), "ooxml_chart"));
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, ole(1), BoundingBox{0, 0, 10, 10}, ShapeSource{}, {});
    EXPECT_TRUE(env.tree.root.children.at(0).is(RenderNodeKind::Placeholder));
}

// Chart XML as an item of its own or as the object's chart stream draws the
// chart before any preview; XML that gives no chart falls through.
TEST(ShapeEmbedded, OleChartsDrawBeforePreviews) {
    // The smallest chart used here: one bar series with a single point of value 3.
    const std::string chart_xml =
        "<c:chartSpace xmlns:c=\"c\"><c:chart><c:plotArea><c:barChart><c:ser><c:val><c:numLit><c:pt idx=\"0\">"
        "<c:v>3</c:v></c:pt></c:numLit></c:val></c:ser></c:barChart></c:plotArea></c:chart></c:chartSpace>";
    const std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
    std::vector<uint8_t> native{static_cast<uint8_t>(png.size()), 0, 0, 0};
    native.insert(native.end(), png.begin(), png.end());
    // Both streams are written each time, so the result shows which source won. EXPECT is used
    // because ASSERT returns without a value, which does not compile in a lambda that returns
    // bytes.
    auto compound = [&](std::string_view xml) {
        platform::CfbWriter w;
        EXPECT_TRUE(w.add_stream("/OOXMLChartContents", std::vector<uint8_t>(xml.begin(), xml.end())));
        EXPECT_TRUE(w.add_stream("/\x01Ole10Native", native));
        return w.finish();
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* extension;
        // The beginning of the expected SVG, or null where the placeholder is expected.
        const char* starts;
    };
    // The second and third cases differ only in the chart XML: with a chart the chart is drawn,
    // and without one the PNG preview in the same file takes over. The last case is a bare item
    // with no preview to fall back on.
    const Case cases[] = {
        {"chart item", std::vector<uint8_t>(chart_xml.begin(), chart_xml.end()), "ooxml_chart", "<g class=\"hwp-ooxml-chart\">"},
        {"chart stream before the preview", compound(chart_xml), "OLE", "<g class=\"hwp-ooxml-chart\">"},
        {"chart stream without a chart", compound("<c:chartSpace/>"), "OLE", "<image x="},
        {"chart item without a chart", std::vector<uint8_t>{'<', 'a', '>'}, "ooxml_chart", nullptr},
    };
    for (const Case& c : cases) {
        Env env;
        env.bins.push_back(model::BinDataContent::in_memory(1, c.bytes, c.extension));
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, ole(1), BoundingBox{10, 20, 300, 200}, ShapeSource{}, {});
        const auto& node = env.tree.root.children.at(0);
        if (!c.starts) {
            EXPECT_TRUE(node.is(RenderNodeKind::Placeholder)) << c.name;
            continue;
        }
        // The kind must be settled before `as<RawSvgNode>()` is dereferenced below, hence ASSERT.
        ASSERT_TRUE(node.is(RenderNodeKind::RawSvg)) << c.name;
        EXPECT_EQ(node.bbox, (BoundingBox{10, 20, 300, 200})) << c.name;
        EXPECT_TRUE(node.as<layout::RawSvgNode>()->svg.starts_with(c.starts)) << c.name;
    }
}

// The EMF presentation of an OLE object is drawn into the object's box, after
// the chart and before the raster preview; one that does not read gives way
// to the preview.
TEST(ShapeEmbedded, OleEmfPresentationDrawsBeforeThePreview) {
    const std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
    std::vector<uint8_t> native{static_cast<uint8_t>(png.size()), 0, 0, 0};
    native.insert(native.end(), png.begin(), png.end());
    // The chart stream is added when XML is given, while the presentation and the PNG preview are
    // there in each case. This lets the cases test the order of chart, presentation and preview.
    auto compound = [&](std::vector<uint8_t> emf, std::string_view chart_xml = {}) {
        std::vector<uint8_t> pres(16, 0);  // presentation stream head before the picture
        pres.insert(pres.end(), emf.begin(), emf.end());
        platform::CfbWriter w;
        if (!chart_xml.empty())
            EXPECT_TRUE(w.add_stream("/OOXMLChartContents", std::vector<uint8_t>(chart_xml.begin(), chart_xml.end())));
        EXPECT_TRUE(w.add_stream("/\x02OlePres000", pres));
        EXPECT_TRUE(w.add_stream("/\x01Ole10Native", native));
        return w.finish();
    };
    // Record type 43 is the EMF rectangle; corners (10, 10) and (90, 40) give the 80 by 30 `rect`
    // in the expected SVG.
    const auto good = testing::emf_picture({testing::emf_rect_record(43, 10, 10, 90, 40)});
    // The same record type with two coordinates where a rectangle needs four, so reading the
    // picture fails and the preview is used.
    auto broken = testing::emf_picture({testing::emf_record(43, testing::Bytes().i32(0).i32(0))});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string svg;  // exact, or the beginning when it ends with "..."
    };
    // The first matrix stretches the picture onto the 300 by 200 box at (10, 20), with separate
    // scales of 3 across and 4 down, as for a 100 by 50 picture. The rectangle's corner (10, 10)
    // thus lands at (40, 60). The raw strings need the `~` delimiter because the SVG itself
    // contains `)"`, which would end a plain one.
    const Case cases[] = {
        {"presentation", compound(good),
         R"~(<g transform="matrix(3.000000 0.000000 0.000000 4.000000 10.000000 20.000000)">)~"
         R"~(<rect x="10" y="10" width="80" height="30" fill="none" stroke="black" stroke-width="1.00"/></g>)~"},
        {"broken presentation", compound(broken), "<image x=..."},
        {"chart before the presentation",
         compound(good, "<c:chartSpace xmlns:c=\"c\"><c:chart><c:plotArea><c:barChart><c:ser><c:val><c:numLit>"
                        "<c:pt idx=\"0\"><c:v>3</c:v></c:pt></c:numLit></c:val></c:ser></c:barChart></c:plotArea>"
                        "</c:chart></c:chartSpace>"),
         "<g class=\"hwp-ooxml-chart\">..."},
    };
    for (const Case& c : cases) {
        Env env;
        env.bins.push_back(model::BinDataContent::in_memory(1, c.bytes, "OLE"));
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, ole(1), BoundingBox{10, 20, 300, 200}, ShapeSource{}, {});
        const auto& node = env.tree.root.children.at(0);
        ASSERT_TRUE(node.is(RenderNodeKind::RawSvg)) << c.name;
        EXPECT_EQ(node.bbox, (BoundingBox{10, 20, 300, 200})) << c.name;
        const std::string& svg = node.as<layout::RawSvgNode>()->svg;
        // The three dots are a marker and not part of the SVG, so they are cut off before the
        // comparison.
        if (c.svg.ends_with("...")) {
            EXPECT_TRUE(svg.starts_with(c.svg.substr(0, c.svg.size() - 3))) << c.name << ": " << svg;
        } else {
            EXPECT_EQ(svg, c.svg) << c.name;
        }
    }
}

}  // namespace
}  // namespace drel::shape
