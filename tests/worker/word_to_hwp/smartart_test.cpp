// SmartArt as native shapes: the diagram's drawing as one container of
// text boxes, curves and shapes stretched to the frame, with the checks of
// its model, its texts, its spans and its paths.

#include <gtest/gtest.h>

#include <functional>

#include "support/conversion_fixture.h"
#include "worker/word_to_hwp/smartart.h"

namespace mirn::word_to_hwp {
namespace {

using testing::Conversion;
using testing::gap;

// Runs convert_smartart_to_hwp on small hand-built diagrams and compares the resulting group, its
// children and the conversion report with exact values. The helpers build the model's texts and
// the drawing's items, and Diagram joins them with a conversion context. Tests alter a Diagram
// first and then call run(). Character shape ids in a result are looked up in that same Diagram's
// document, so it has to stay alive while the result is checked.
doc::SmartArtSpec spec_of(std::vector<std::string> texts) {
    doc::SmartArtSpec spec;
    for (auto& t : texts) spec.items.push_back(doc::SmartArtItem{std::move(t), 0, {}});
    return spec;
}

doc::item::Text text_item(std::string text, doc::Quad rect) {
    doc::item::Text t;
    t.rect = rect;
    t.text = std::move(text);
    t.size = 12;
    return t;
}

// The segments visit three corners and then close, so the outline is a triangle over half of r:
// {100, 60, 80, 40} gives (100, 60), (180, 60) and (180, 100).
doc::item::Path box_path(doc::Quad r) {
    doc::item::Path p;
    p.segs = {doc::seg::Move{r[0], r[1]}, doc::seg::Line{r[0] + r[2], r[1]}, doc::seg::Line{r[0] + r[2], r[1] + r[3]},
              doc::seg::Close{}};
    p.fill = doc::Rgb{0x44, 0x72, 0xC4};
    p.stroke = doc::Rgb{0xFF, 0xFF, 0xFF};
    p.stroke_width = 2;
    return p;
}

// A 400 × 300 diagram of two items, shown at `w` × `h`.
struct Diagram {
    Conversion c;
    doc::Graphic graphic;
    float w = 200, h = 150;
    Diagram() {
        graphic.kind = doc::GraphicKind::Diagram;
        graphic.w = 400;
        graphic.h = 300;
        // The drawing breaks the line inside "Beta gamma"; the two still match because white space
        // is left out of the comparison.
        graphic.smart_art = spec_of({"Alpha", "Beta gamma"});
        graphic.items = {box_path({100, 60, 80, 40}), text_item("Alpha", {100, 60, 80, 40}),
                         text_item("Beta\ngamma", {200, 60, 80, 40})};
    }
    // The 400 × 300 frame is shown at 200 × 150, so lengths are halved unless a test changes
    // either size. The report checks look for the id passed here.
    Result<model::ShapeObject> run(uint32_t depth = 0) {
        return convert_smartart_to_hwp(c.ctx(), graphic, w, h, doc::Float{}, "A diagram", "s0/b0/o0", depth);
    }
};

TEST(SmartArtNative, HalfScale) {
    Diagram d;
    auto got = d.run();
    ASSERT_TRUE(got.has_value()) << got.error();
    const auto* group = got->get_if<model::GroupShape>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->common.description, "A diagram");
    // Results count 100 units to the point, so the shown width of 200 pt becomes 20,000.
    EXPECT_EQ(group->common.width, 20'000u);
    ASSERT_EQ(group->children.size(), 3u);

    // The path: 4 points (the first repeated), 3 straight segments, placed
    // at (50, 30) pt, a 1 pt line.
    const auto* curve = group->children[0].get_if<model::CurveShape>();
    ASSERT_NE(curve, nullptr);
    // Points are relative to the curve's own corner: the side of 80 is halved to 40 pt, or 4000
    // units, and the offsets below hold the place in the group.
    EXPECT_EQ(curve->points, (std::vector<model::Point>{{0, 0}, {4000, 0}, {4000, 2000}, {0, 0}}));
    EXPECT_EQ(curve->segment_types, (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(curve->drawing.component.offset_x, 5000);
    EXPECT_EQ(curve->drawing.component.offset_y, 3000);
    EXPECT_EQ(curve->drawing.component.group_level, 1);
    EXPECT_EQ(curve->drawing.line.width, 100);
    EXPECT_EQ(curve->drawing.line.color, 0xFFFFFFu);
    // Colors are stored with blue in the high byte, so the fill 44 72 C4 reads C47244; the white
    // line would not show a wrong order.
    EXPECT_EQ(curve->drawing.fill.solid->background_color, 0xC47244u);
    EXPECT_EQ(curve->drawing.fill.alpha, 0);  // opaque

    // An item's opacity of 75 % is a transparency of 64 of 255.
    Diagram faded;
    std::get<doc::item::Path>(faded.graphic.items[0]).fill_alpha = 75'000;
    auto f = faded.run();
    ASSERT_TRUE(f.has_value()) << f.error();
    // The missing 25 % gives 0.25 × 255 = 63.75, which rounds to 64.
    EXPECT_EQ(f->get_if<model::GroupShape>()->children[0].get_if<model::CurveShape>()->drawing.fill.alpha, 64);

    // The first text: a 40 × 20 pt box at (50, 30), its text at 6 pt.
    const auto* text = group->children[1].get_if<model::RectangleShape>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->drawing.component.offset_x, 5000);
    EXPECT_EQ(text->drawing.component.offset_y, 3000);
    EXPECT_EQ(text->x, (std::array<int32_t, 4>{0, 4000, 4000, 0}));
    EXPECT_EQ(text->y, (std::array<int32_t, 4>{0, 0, 2000, 2000}));
    ASSERT_TRUE(text->drawing.text_box.has_value());
    EXPECT_EQ(text->drawing.text_box->vert_align, model::VertAlign::Center);
    EXPECT_EQ(text->drawing.text_box->max_width, 4000u);
    ASSERT_EQ(text->drawing.text_box->paragraphs.size(), 1u);
    const auto& para = text->drawing.text_box->paragraphs[0];
    EXPECT_EQ(para.text, "Alpha");
    EXPECT_EQ(d.c.info().char_shapes.at(para.char_shapes[0].char_shape_id).base_size, 600);

    EXPECT_EQ(d.c.last_item(),
              (worker::ReportItem{"s0/b0/o0", "diagram", "native-decomposed", "SMARTART_NATIVE_EDITABLE_GROUP"}));
    for (const auto& item : d.c.report.items) EXPECT_FALSE(item.sourceId == "s0/b0/o0" && item.disposition == "native");
    // The count takes in the three children and the group itself.
    EXPECT_EQ(d.c.report.output.shapes, 4u);
}

TEST(SmartArtNative, FrameOfNoSizeTakesTheObjectsSize) {
    Diagram d;
    // With a graphic of zero size the shown size serves as the frame, so the scale is 1: x = 100
    // pt gives 10,000 units and the 2 pt line gives 200.
    d.graphic.w = 0;
    d.graphic.h = 0;
    auto got = d.run();
    ASSERT_TRUE(got.has_value()) << got.error();
    const auto* curve = got->get_if<model::GroupShape>()->children[0].get_if<model::CurveShape>();
    EXPECT_EQ(curve->drawing.component.offset_x, 10'000);
    EXPECT_EQ(curve->drawing.line.width, 200);
}

TEST(SmartArtNative, Spans) {
    // Spans are half-open byte ranges that must cover the text from 0 to its end, with no gap, no
    // empty span and no cut inside a UTF-8 character. The first character takes bytes 0 to 2, so a
    // border at 3 is good and one at 2 splits it.
    const struct {
        const char* name;
        std::vector<std::pair<uint64_t, uint64_t>> spans;
        std::string failure;
    } cases[] = {
        {"two spans", {{0, 3}, {3, 7}}, ""},
        {"a gap", {{0, 3}, {4, 7}}, gap("SMARTART_TEXT_SPAN_MAPPING")},
        {"short of the end", {{0, 3}}, gap("SMARTART_TEXT_SPAN_MAPPING")},
        {"empty span", {{0, 0}, {0, 7}}, gap("SMARTART_TEXT_SPAN_MAPPING")},
        {"inside a character", {{0, 2}, {2, 7}}, gap("SMARTART_TEXT_SPAN_MAPPING")},
    };
    for (const auto& k : cases) {
        Diagram d;
        // The literal is split because the hex escape would otherwise take the following b as a
        // further digit.
        d.graphic.smart_art = spec_of({"\xED\x95\x9C" "bcde"});  // "한bcde": 7 bytes
        doc::item::Text t = text_item("\xED\x95\x9C" "bcde", {0, 0, 100, 50});
        for (const auto& [a, b] : k.spans) {
            doc::GraphicTextSpan span;
            span.start = a;
            span.end = b;
            // A span's size overrides the text's own 12 pt, which would come out as 600 after
            // halving instead of 1000.
            span.size = 20;
            span.bold = a == 0;
            t.spans.push_back(span);
        }
        d.graphic.items = {t};
        auto got = d.run();
        EXPECT_EQ(got ? "" : got.error(), k.failure) << k.name;
        if (!got) {
            EXPECT_EQ(d.c.last_item().kind, "diagram") << k.name;
            continue;
        }
        // The first span bold at 10 pt, the second plain at 10 pt.
        const auto& para = got->get_if<model::GroupShape>()->children[0].get_if<model::RectangleShape>()->drawing.text_box->paragraphs[0];
        ASSERT_EQ(para.char_shapes.size(), 2u);
        const auto& first = d.c.info().char_shapes.at(para.char_shapes[0].char_shape_id);
        const auto& second = d.c.info().char_shapes.at(para.char_shapes[1].char_shape_id);
        EXPECT_TRUE(first.bold);
        EXPECT_FALSE(second.bold);
        EXPECT_EQ(first.base_size, 1000);
        // The start counts characters, not bytes: the second span begins at byte 3 but after one
        // character.
        EXPECT_EQ(para.char_shapes[1].start, 1u);
    }
}

TEST(SmartArtNative, Refusals) {
    struct Case {
        const char* name;
        std::function<void(Diagram&)> set;
        std::string failure;
    };
    // Each case spoils a fresh diagram. Those that push a path keep the two texts, so the model's
    // items are still found in the drawing.
    const Case cases[] = {
        {"no model", [](auto& d) { d.graphic.smart_art.reset(); }, "SMARTART_NATIVE_MODEL_MISSING"},
        {"a text the model would cut", [](auto& d) { d.graphic.smart_art = spec_of({std::string(256, 'a')}); },
         gap("INVALID_SMARTART_MODEL")},
        {"a chart as well", [](auto& d) { d.graphic.chart = doc::ChartSpec{}; }, gap("INVALID_SMARTART_MODEL")},
        {"a frame of no width", [](auto& d) {
             d.graphic.w = 0;
             // Both widths must be zero, because a graphic of no width would otherwise take the
             // shown width.
             d.w = 0;
         }, gap("INVALID_SMARTART_GEOMETRY")},
        {"an infinite frame", [](auto& d) { d.graphic.h = INFINITY; }, gap("INVALID_SMARTART_GEOMETRY")},
        {"no items", [](auto& d) { d.graphic.items.clear(); d.graphic.source = doc::Shared<doc::Embedded>(doc::Embedded{}); },
         gap("SMARTART_NATIVE_ITEMS_MISSING")},
        {"4,097 items", [](auto& d) {
             // The text holds both model items, so just the count is wrong.
             d.graphic.items.assign(4097, text_item("Alpha Beta gamma", {0, 0, 1, 1}));
         }, gap("SMARTART_NATIVE_ITEMS_MISSING")},
        {"a text the drawing does not show", [](auto& d) { d.graphic.smart_art = spec_of({"Alpha", "Delta"}); },
         gap("SMARTART_NATIVE_TEXT_MAPPING")},
        {"a cubic segment", [](auto& d) {
             auto p = box_path({0, 0, 10, 10});
             p.segs.insert(p.segs.begin() + 1, doc::seg::Cubic{1, 1, 2, 2, 3, 3});
             d.graphic.items.push_back(p);
         }, gap("SMARTART_CURVE_NATIVE_WRITER_MAPPING")},
        {"a line after the close", [](auto& d) {
             auto p = box_path({0, 0, 10, 10});
             p.segs.push_back(doc::seg::Line{1, 1});
             d.graphic.items.push_back(p);
         }, gap("SMARTART_CURVE_NATIVE_WRITER_MAPPING")},
        {"a single move", [](auto& d) {
             doc::item::Path p;
             p.segs = {doc::seg::Move{1, 1}};
             d.graphic.items.push_back(p);
         }, "INVALID_DIAGRAM_PATH"},
        {"fill alpha past opaque", [](auto& d) {
             auto p = box_path({0, 0, 10, 10});
             // Full opacity is 100,000, so this is the first value past the range.
             p.fill_alpha = 100'001;
             d.graphic.items.push_back(p);
         }, "INVALID_FILL_ALPHA"},
    };
    for (const Case& k : cases) {
        Diagram d;
        k.set(d);
        auto got = d.run();
        EXPECT_EQ(got ? "" : got.error(), k.failure) << k.name;
        // Codes with the mapper-gap prefix must also leave the report's last entry under the
        // diagram's id; for the other codes the report is not checked.
        if (k.failure.starts_with("EXPORT")) {
            EXPECT_EQ(d.c.last_item().sourceId, "s0/b0/o0") << k.name;
        }
    }
}

TEST(SmartArtNative, ShapeMembers) {
    // A rounded rectangle through the shape mapper: half size, half line.
    Diagram d;
    doc::item::Shape box;
    box.rect = {100, 60, 80, 40};
    box.kind = doc::ShapeKind::RoundedRectangle;
    box.fill = doc::Rgb{0x44, 0x72, 0xC4};
    box.stroke = doc::Rgb{0xFF, 0xFF, 0xFF};
    box.stroke_width = 2;
    d.graphic.items.insert(d.graphic.items.begin(), box);
    auto got = d.run();
    ASSERT_TRUE(got.has_value()) << got.error();
    const auto* rect = got->get_if<model::GroupShape>()->children[0].get_if<model::RectangleShape>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->drawing.component.offset_x, 5000);
    EXPECT_EQ(rect->drawing.component.offset_y, 3000);
    EXPECT_EQ(rect->x, (std::array<int32_t, 4>{0, 4000, 4000, 0}));
    EXPECT_EQ(rect->drawing.line.width, 100);
    EXPECT_EQ(rect->round_ratio, 16);

    // A star reaches the shape mapper and is refused there, under its own id.
    Diagram star;
    box.kind = doc::ShapeKind::Star;
    // The star is appended after three items, so its zero-based index gives the id ending in
    // item3.
    star.graphic.items.push_back(box);
    EXPECT_EQ(star.run().error(), gap("SHAPE_PRESET_MAPPING"));
    EXPECT_EQ(star.c.last_item(), (worker::ReportItem{"s0/b0/o0/item3", "shape", "blocked", "SHAPE_PRESET_MAPPING"}));
}

TEST(SmartArtNative, TextsFoundAcrossDrawingTexts) {
    // White space does not count, and an item may run across two shapes.
    Diagram d;
    d.graphic.smart_art = spec_of({"Al pha", "Betagam"});
    // With white space removed the drawing reads AlphaBetagam; Betagam starts in the first text
    // and ends in the second.
    d.graphic.items = {text_item("Alpha Be", {0, 0, 10, 10}), text_item("ta\ngam", {0, 20, 10, 10})};
    auto got = d.run();
    EXPECT_TRUE(got.has_value()) << (got ? "" : got.error());
}

TEST(SmartArtNative, StepBudget) {
    // At depth 24 the diagram itself proceeds; its paragraphs would be one
    // level deeper still.
    Diagram d;
    d.graphic.smart_art = spec_of({});
    // A path and an empty model leave no paragraph to build, so depth 24 is enough here, while the
    // default diagram's texts below need one level more and fail.
    d.graphic.items = {box_path({0, 0, 10, 10})};
    EXPECT_TRUE(d.run(24).has_value());
    Diagram t;
    EXPECT_EQ(t.run(24).error(), "RESOURCE_LIMIT");
    Diagram e;
    EXPECT_EQ(e.run(25).error(), "RESOURCE_LIMIT");
}

}  // namespace
}  // namespace mirn::word_to_hwp
