// A file that stores no lines: a paragraph holding a square object, the
// paragraphs after it composed beside the object and below it, and among
// them one that sets an object top and bottom at its own top. drel composes
// that paragraph's first line below its object; the object stands at the
// paragraph's top, where the paragraph before it ends, as the pages count it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/edit_reload_harness.h"
#include "document_core/editing_fixtures.h"
#include "document_core/page_tree.h"
#include "renderer/layout/render_tree.h"
#include "renderer/pagination/pagination_fixtures.h"

namespace drel::core {
namespace {

using drel::testing::pg::control;

constexpr double kBodyY = 5668 * 96.0 / 7200.0;
double px(double v) { return v * 96.0 / 7200.0; }

enum class Object { Picture, Box };

model::CommonObjAttr placed(model::TextWrap wrap, int32_t width, int32_t height) {
    model::CommonObjAttr cm;
    cm.text_wrap = wrap;
    cm.vert_rel_to = model::VertRelTo::Para;
    cm.vert_align = model::VertAlign::Top;
    cm.horz_rel_to = model::HorzRelTo::Column;
    cm.horz_align = model::HorzAlign::Left;
    cm.width = uint32_t(width);
    cm.height = uint32_t(height);
    return cm;
}

model::Control object(Object kind, const model::CommonObjAttr& cm) {
    if (kind == Object::Picture) {
        model::Picture pic;
        pic.common = cm;
        return control<model::ControlKind::Picture>(std::move(pic));
    }
    model::RectangleShape box;
    box.common = cm;
    return control<model::ControlKind::Shape>(model::ShapeObject{box});
}

struct StackCase {
    Object square, block;
    int32_t square_height;  // the square object's (HWPUNIT)
    int between_words;      // the paragraph between the two objects' ones
};

// Paragraph 0: a square object and text beside it; paragraph 1: text
// running on beside the object and below it; paragraph 2: a top-and-bottom
// object and a line of text; paragraphs 3 and after: fillers.
model::HwpDocument stacked_document(const StackCase& c, int fillers) {
    model::HwpDocument doc = new_empty_document().document;
    model::Section s = testing::a4_section();
    model::HwpParagraph host = testing::words_from_slot(30, 8);
    host.controls.push_back(object(c.square, placed(model::TextWrap::Square, 18000, c.square_height)));
    s.paragraphs.push_back(std::move(host));
    s.paragraphs.push_back(testing::words_from_slot(c.between_words, 0));
    model::HwpParagraph block = testing::words_from_slot(3, 8);
    block.controls.push_back(object(c.block, placed(model::TextWrap::TopAndBottom, 18000, 14000)));
    s.paragraphs.push_back(std::move(block));
    for (int k = 0; k < fillers; ++k) s.paragraphs.push_back(testing::words_from_slot(40, 0));
    doc.sections.push_back(std::move(s));
    return doc;
}

TEST(ComposedObjectStack, AnObjectSetTopAndBottomAfterTextBesideASquareOneStandsAtItsParagraphsTop) {
    using enum Object;
    for (const StackCase& c : {StackCase{Box, Box, 14000, 60}, StackCase{Picture, Box, 14000, 60},
                               StackCase{Box, Picture, 14000, 60}, StackCase{Box, Box, 9000, 40},
                               StackCase{Picture, Picture, 14000, 90}}) {
        const std::string name = fmt::format("{} {} high, {} words between, then a {}",
                                             c.square == Box ? "box" : "picture", c.square_height, c.between_words,
                                             c.block == Box ? "box" : "picture");
        auto core = load_model(stacked_document(c, 0), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        ASSERT_EQ(page_count(*core), 1u) << name;
        auto tree = build_page_tree(*core, 0, false);
        ASSERT_TRUE(tree) << name;
        std::vector<std::vector<layout::BoundingBox>> lines(3);
        for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
            const auto* line = node->as<layout::TextLineNode>();
            if (!line->segment || !line->para_index || *line->para_index > 2) continue;
            auto& of = lines[*line->para_index];
            if (of.size() <= line->segment->line_index) of.resize(line->segment->line_index + 1);
            of[line->segment->line_index] = node->bbox;
        }
        ASSERT_FALSE(lines[1].empty()) << name;
        ASSERT_FALSE(lines[2].empty()) << name;
        // The objects, top down: the square one, then the top-and-bottom one.
        std::vector<layout::BoundingBox> objects;
        for (const auto kind : {layout::RenderNodeKind::Image, layout::RenderNodeKind::Rectangle})
            for (const auto* node : layout::find_render_nodes(tree->root, kind)) objects.push_back(node->bbox);
        std::ranges::sort(objects, {}, &layout::BoundingBox::y);
        ASSERT_EQ(objects.size(), 2u) << name;
        EXPECT_NEAR(objects[0].y, kBodyY, 1.0) << name;
        // Paragraph 2 begins where paragraph 1's last line ends (its spacing
        // below it), its object there, its line below the object.
        const auto& segs = core->document.sections[0].paragraphs[1].line_segs;
        ASSERT_EQ(segs.size(), lines[1].size()) << name;
        const double end = lines[1].back().y + px(segs.back().line_height + segs.back().line_spacing);
        EXPECT_NEAR(objects[1].y, end, 1.0) << name;
        EXPECT_NEAR(objects[1].height, px(14000), 1.0) << name;
        EXPECT_NEAR(lines[2].front().y, objects[1].y + objects[1].height, 1.0) << name;
    }
}

// Filled to the foot as the object at its paragraph's top is drawn, the
// page holds every paragraph: the pages count the object's room once.
TEST(ComposedObjectStack, ThePagesCountTheRoomOfAnObjectSetTopAndBottomAfterTextBesideASquareOneOnce) {
    using enum Object;
    const StackCase c{Box, Box, 14000, 60};
    for (int fillers = 1; fillers < 12; ++fillers) {
        auto filled = load_model(stacked_document(c, fillers), SourceFormat::Hwpx);
        ASSERT_TRUE(filled) << fillers;
        auto tree = build_page_tree(*filled, 0, false);
        ASSERT_TRUE(tree) << fillers;
        double foot = 0.0;
        size_t last_para = 0;
        for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
            const auto* line = node->as<layout::TextLineNode>();
            if (!line->para_index) continue;
            foot = std::max(foot, node->bbox.y + node->bbox.height);
            last_para = std::max(last_para, *line->para_index);
        }
        const double room = kBodyY + px(84188 - 2 * 5668);
        const size_t paragraphs = filled->document.sections[0].paragraphs.size();
        // With the room of the last filler paragraph (five lines of 1600)
        // still free on the page, all of them stand on it.
        if (foot + px(5 * 1600) < room) {
            EXPECT_EQ(page_count(*filled), 1u) << fillers << " fillers, foot " << foot;
            EXPECT_EQ(last_para + 1, paragraphs) << fillers;
        }
    }
}

// Where each body line of text is drawn: page, paragraph, line, rounded top.
std::vector<std::tuple<uint32_t, size_t, size_t, long>> line_tops(DocumentCore& core) {
    std::vector<std::tuple<uint32_t, size_t, size_t, long>> out;
    for (uint32_t page = 0; page < page_count(core); ++page) {
        auto tree = build_page_tree(core, page, false);
        EXPECT_TRUE(tree);
        if (!tree) continue;
        for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
            const auto* line = node->as<layout::TextLineNode>();
            if (!line->segment || !line->para_index) continue;
            // The lines of text (an empty one beside an object may stand as a
            // mark of its own).
            if (core.document.sections[0].paragraphs[*line->para_index].text.empty()) continue;
            out.emplace_back(page, *line->para_index, line->segment->line_index, std::lround(node->bbox.y));
        }
    }
    std::ranges::sort(out);
    return out;
}

// The rectangles drawn on the first page (paragraph backgrounds, boxes), by
// rounded top, left, height and width.
std::vector<std::tuple<long, long, long, long>> rectangles(DocumentCore& core) {
    std::vector<std::tuple<long, long, long, long>> out;
    auto tree = build_page_tree(core, 0, false);
    EXPECT_TRUE(tree);
    if (!tree) return out;
    for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::Rectangle))
        out.emplace_back(std::lround(node->bbox.y), std::lround(node->bbox.x), std::lround(node->bbox.height),
                         std::lround(node->bbox.width));
    std::ranges::sort(out);
    return out;
}

// A paragraph holding nothing but a square object, empty paragraphs beside
// it reaching below its foot, then text: saved and read back, the stored
// lines of the text stand below the empty lines, where they were drawn
// before, not up at the object's foot; a background of the paragraphs runs
// on beside the object as before.
TEST(ComposedObjectStack, TextAfterEmptyParagraphsBesideASquareObjectStandsBelowThemAsStored) {
    using enum Object;
    struct EmptyCase {
        Object object;
        int empties;
        int32_t height;
        bool background;  // every paragraph on a solid background
    };
    for (const EmptyCase& c : {EmptyCase{Picture, 2, 4000, false}, EmptyCase{Picture, 3, 5000, false},
                               EmptyCase{Box, 2, 4000, false}, EmptyCase{Box, 1, 2000, false},
                               EmptyCase{Picture, 2, 4000, true}, EmptyCase{Box, 3, 5000, true}}) {
        const std::string name = fmt::format("{}, {} empty paragraphs, {} high{}", c.object == Box ? "box" : "picture",
                                             c.empties, c.height, c.background ? ", on a background" : "");
        model::HwpDocument doc = new_empty_document().document;
        if (c.background) {
            model::BorderFill solid;
            solid.fill.fill_type = model::FillType::Solid;
            solid.fill.solid = model::SolidFill{0xE0F0FF, 0, -1};
            doc.doc_info.border_fills.push_back(solid);
            if (doc.doc_info.para_shapes.empty()) doc.doc_info.para_shapes.emplace_back();
            for (model::ParaShape& ps : doc.doc_info.para_shapes)
                ps.border_fill_id = uint16_t(doc.doc_info.border_fills.size());
        }
        model::Section s = testing::a4_section();
        s.paragraphs.push_back(testing::words_from_slot(20, 0));
        model::HwpParagraph host = testing::words_from_slot(0, 8);
        host.controls.push_back(object(c.object, placed(model::TextWrap::Square, 6000, c.height)));
        s.paragraphs.push_back(std::move(host));
        for (int k = 0; k < c.empties; ++k) {
            model::HwpParagraph empty = model::new_empty_paragraph();
            empty.line_segs.assign(1, model::LineSeg{});  // a reader's made-up line, holding no place
            s.paragraphs.push_back(std::move(empty));
        }
        s.paragraphs.push_back(testing::words_from_slot(40, 0));
        s.paragraphs.push_back(testing::words_from_slot(40, 0));
        doc.sections.push_back(std::move(s));
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        const auto drawn = line_tops(*core);
        const auto boxes = rectangles(*core);
        EXPECT_EQ(boxes.size(), (c.object == Box ? 1u : 0u) + (c.background ? 1u : 0u)) << name;
        const auto& paras = core->document.sections[0].paragraphs;
        const size_t text = paras.size() - 2;
        // The composed text starts below the last empty line beside the object.
        ASSERT_FALSE(paras[text - 1].line_segs.empty()) << name;
        ASSERT_FALSE(paras[text].line_segs.empty()) << name;
        const model::LineSeg& empty = paras[text - 1].line_segs.back();
        EXPECT_EQ(paras[text].line_segs.front().vertical_pos, empty.vertical_pos + empty.line_height + empty.line_spacing)
            << name;
        for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5}) {
            auto back = testing::reread(*core, how);
            ASSERT_TRUE(back) << name << ", " << testing::reread_name(how) << ": " << back.error();
            EXPECT_EQ(line_tops(*back), drawn) << name << ", " << testing::reread_name(how);
            EXPECT_EQ(rectangles(*back), boxes) << name << ", " << testing::reread_name(how);
        }
    }
}

}  // namespace
}  // namespace drel::core
