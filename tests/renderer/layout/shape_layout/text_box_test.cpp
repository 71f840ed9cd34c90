// Text-box content: inner area, font scaling of enlarged shapes, linked
// boxes, vertical alignment, page numbers, nested objects and tables.
#include <gtest/gtest.h>

#include "renderer/layout/shape_layout/shape_fixture.h"

namespace drel::shape {
namespace {

using namespace fixture;
using layout::RenderNodeKind;

const ShapeSource kSource{4, 2, CellPath{}};

model::ShapeObject box_with(std::vector<model::HwpParagraph> paras, double w = 200, double h = 100,
                            model::Margins16 margins = {0, 0, 0, 0}) {
    auto shape = rectangle(w, h);
    auto tb = text_box(std::move(paras));
    tb.margins = margins;
    shape.drawing()->text_box = std::move(tb);
    return shape;
}

const RenderNode& shape_node(const Env& env) { return env.tree.root.children.at(0); }

std::vector<const RenderNode*> lines_of(const Env& env) {
    return layout::find_render_nodes(shape_node(env), RenderNodeKind::TextLine);
}

TEST(TextBox, MarginsLargerThanTheShapeLeaveAZeroArea) {
    Env env;
    auto ctx = env.ctx();
    auto shape = box_with({paragraph("abc")}, 100, 40, {hu(60), hu(60), hu(30), hu(30)});
    layout_shape_object(ctx, env.tree.root, shape, BoundingBox{10, 20, 100, 40}, kSource, {});
    auto lines = lines_of(env);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->bbox.x, 70.0);
    EXPECT_EQ(lines[0]->bbox.y, 50.0);
    EXPECT_EQ(lines[0]->bbox.width, 0.0);
}

TEST(TextBox, PathOfTheBoxParagraphs) {
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, box_with({paragraph("a"), paragraph("b", 1800)}),
                        BoundingBox{0, 0, 200, 100}, kSource, {});
    auto runs = layout::find_render_nodes(shape_node(env), RenderNodeKind::TextRun);
    ASSERT_EQ(runs.size(), 2u);
    const auto* second = runs[1]->as<layout::TextRunNode>();
    EXPECT_EQ(second->para_index, 1u);
    EXPECT_EQ(second->cell_path,
              (CellPath{std::vector<CellPathEntry>{{2, 0, 1, 0}}, 4}));
    EXPECT_EQ(lines_of(env)[1]->bbox.y, 24.0);  // the second paragraph's stored position
}

TEST(TextBox, FontsOfEnlargedShapesShrink) {
    const struct {
        double scale;
        bool inline_object;
        double size;
    } cases[] = {{3.0, false, 8.0}, {1.6, false, 12.0}, {1.4, false, 12.0}, {3.0, true, 12.0}};
    for (const auto& c : cases) {
        Env env;
        auto shape = box_with({paragraph("a")});
        auto& comp = shape.component();
        comp.cur_width = static_cast<uint32_t>(comp.org_width * c.scale);
        comp.cur_height = static_cast<uint32_t>(comp.org_height * c.scale);
        shape.common().treat_as_char = c.inline_object;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, shape, BoundingBox{0, 0, 600, 300}, kSource, {});
        auto runs = layout::find_render_nodes(shape_node(env), RenderNodeKind::TextRun);
        ASSERT_FALSE(runs.empty());
        EXPECT_NEAR(runs[0]->as<layout::TextRunNode>()->style.font_size, c.size, 1e-9) << c.scale;
        EXPECT_EQ(env.styles.char_styles[0].font_size, 12.0);  // the caller's styles stay as they were
    }
}

TEST(TextBox, VerticalAlignment) {
    const struct {
        model::VertAlign align;
        int32_t height;  // of the only line, HWPUNIT
        double y;
    } cases[] = {
        {model::VertAlign::Top, 1500, 0},
        {model::VertAlign::Center, 1500, 40},
        {model::VertAlign::Bottom, 1500, 80},
        {model::VertAlign::Bottom, 15000, 0},  // taller than the box: from the top
    };
    for (const auto& c : cases) {
        auto p = paragraph("a");
        p.line_segs[0].line_height = c.height;
        auto shape = box_with({p});
        shape.drawing()->text_box->vert_align = c.align;
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, shape, BoundingBox{0, 0, 200, 100}, kSource, {});
        EXPECT_EQ(lines_of(env).at(0)->bbox.y, c.y) << int(c.align);
    }
}

// Three paragraphs we composed (each first line at 0, 16 px lines) take
// 48 px: a box aligned to the bottom of its 100 px puts the first at 52, a
// centred one at 26.
TEST(TextBox, ComposedParagraphsAreAlignedAsAWhole) {
    for (const auto& [align, y] : std::vector<std::pair<model::VertAlign, double>>{
             {model::VertAlign::Bottom, 52.0}, {model::VertAlign::Center, 26.0}, {model::VertAlign::Top, 0.0}}) {
        std::vector<model::HwpParagraph> paras;
        for (int k = 0; k < 3; ++k) {
            paras.push_back(paragraph("a"));
            paras.back().line_segs_reflowed = true;
        }
        auto shape = box_with(paras);
        shape.drawing()->text_box->vert_align = align;
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, shape, BoundingBox{0, 0, 200, 100}, kSource, {});
        const auto lines = lines_of(env);
        ASSERT_EQ(lines.size(), 3u);
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(lines[k]->bbox.y, y + 16.0 * double(k), 0.01) << int(align) << k;
    }
}

// A list our composer set is aligned as the same list with the lines stored
// for it: the content ends at the bottom of its last line, the spacing after
// that line (8 px) and after its paragraph lying below it. 16 px lines, 24 px
// apart plus the paragraph spacing after, in a 100 px box.
TEST(TextBox, ComposedListIsAlignedAsItsStoredLines) {
    const struct {
        model::VertAlign align;
        int lines;
        double after;  // paragraph spacing after, px
        double y;      // of the first line
    } cases[] = {
        {model::VertAlign::Center, 1, 0.0, 42.0},   // 16 px of content
        {model::VertAlign::Bottom, 1, 0.0, 84.0},
        {model::VertAlign::Center, 3, 0.0, 18.0},   // 64 px
        {model::VertAlign::Bottom, 3, 0.0, 36.0},
        {model::VertAlign::Center, 3, 10.0, 8.0},   // 84 px
        {model::VertAlign::Bottom, 3, 10.0, 16.0},
    };
    for (const auto& c : cases)
        for (const bool composed : {false, true}) {
            std::vector<model::HwpParagraph> paras;
            for (int k = 0; k < c.lines; ++k) {
                paras.push_back(paragraph("a", k * (1800 + hu(c.after))));
                paras.back().line_segs[0].line_spacing = 600;
                paras.back().line_segs_reflowed = composed;
            }
            auto shape = box_with(paras);
            shape.drawing()->text_box->vert_align = c.align;
            Env env;
            env.styles.para_styles[0].spacing_after = c.after;
            auto ctx = env.ctx();
            layout_shape_object(ctx, env.tree.root, shape, BoundingBox{0, 0, 200, 100}, kSource, {});
            const auto lines = lines_of(env);
            ASSERT_EQ(lines.size(), size_t(c.lines));
            EXPECT_NEAR(lines[0]->bbox.y, c.y, 0.01)
                << int(c.align) << " " << c.lines << " lines, after " << c.after << (composed ? " composed" : " stored");
        }
}

// The box's paragraphs stand at their stored positions, also where our lines
// come out taller than the stored ones (12 px fonts on 8 px stored lines);
// a list whose stored positions start again follows on below the last line.
TEST(TextBox, ParagraphsStandAtTheirStoredPositions) {
    const struct {
        std::vector<int32_t> vpos;
        std::vector<double> y;
    } cases[] = {
        {{0, 600, 1200}, {0, 8, 16}},
        {{0, 600, 0}, {0, 8, 0}},  // starts again: below the second line, not on the first
    };
    for (const auto& c : cases) {
        std::vector<model::HwpParagraph> paras;
        for (int32_t v : c.vpos) {
            auto p = paragraph("a", v);
            p.line_segs[0].line_height = 600;
            paras.push_back(p);
        }
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, box_with(paras), BoundingBox{0, 0, 200, 100}, kSource, {});
        const auto lines = lines_of(env);
        ASSERT_EQ(lines.size(), c.vpos.size());
        EXPECT_EQ(lines[0]->bbox.y, 0.0);
        EXPECT_EQ(lines[1]->bbox.y, c.y[1]);
        if (c.vpos[2] > c.vpos[1]) EXPECT_EQ(lines[2]->bbox.y, c.y[2]);
        else EXPECT_GE(lines[2]->bbox.y, lines[1]->bbox.y + lines[1]->bbox.height);
    }
}

// A column definition in the box's first paragraph splits the list into
// two 95 px columns with a 10 px gap: the lines whose stored positions start
// again at the top, and those after a column break, stand in the second
// column from its top, set in its width.
TEST(TextBox, ColumnDefinitionSplitsTheListIntoColumns) {
    const struct {
        std::vector<int32_t> vpos;
        int column_break;  // paragraph with a column break, or -1
        std::vector<std::pair<double, double>> xy;
    } cases[] = {
        {{0, 1200, 0, 1200}, -1, {{0, 0}, {0, 16}, {105, 0}, {105, 16}}},
        {{0, 1200, 2400, 3600}, 2, {{0, 0}, {0, 16}, {105, 32}, {105, 48}}},
        {{0, 1200, 2400, 3600}, -1, {{0, 0}, {0, 16}, {0, 32}, {0, 48}}},  // one run down the first column
    };
    for (const auto& c : cases) {
        std::vector<model::HwpParagraph> paras;
        for (int32_t v : c.vpos) paras.push_back(paragraph("a", v, hu(95)));
        model::ColumnDef two;
        two.column_count = 2;
        two.same_width = true;
        two.spacing = uint16_t(hu(10));
        paras[0].controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(two));
        if (c.column_break >= 0) paras[size_t(c.column_break)].break_type = 4;
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, box_with(paras), BoundingBox{0, 0, 200, 100}, kSource, {});
        EXPECT_TRUE(layout::find_render_nodes(shape_node(env), RenderNodeKind::Line).empty());  // no rule asked for
        const auto lines = lines_of(env);
        ASSERT_EQ(lines.size(), c.xy.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_NEAR(lines[k]->bbox.x, c.xy[k].first, 0.01) << k;
            EXPECT_NEAR(lines[k]->bbox.y, c.xy[k].second, 0.01) << k;
            EXPECT_LE(lines[k]->bbox.width, 95.01) << k;
        }
    }
}

// Lines we composed have no stored place (each paragraph's first line at 0):
// they fill the two 95 px columns of a 100 px box by their 16 px heights.
// Normal columns run down to the box bottom (six lines) or to a column
// break; balanced ones come out equal, the first taking the odd line;
// parallel ones change only at a column break. The lines of a column follow
// one another; a centred box centres its tallest column.
TEST(TextBox, ComposedLinesFillTheColumnsByTheirHeights) {
    const struct {
        uint8_t type;
        size_t paragraphs;
        int column_break;
        model::VertAlign align;
        std::vector<std::pair<double, double>> xy;
    } cases[] = {
        {0, 8, -1, model::VertAlign::Top,
         {{0, 0}, {0, 16}, {0, 32}, {0, 48}, {0, 64}, {0, 80}, {105, 0}, {105, 16}}},
        {0, 3, 1, model::VertAlign::Top, {{0, 0}, {105, 0}, {105, 16}}},
        {1, 5, -1, model::VertAlign::Top, {{0, 0}, {0, 16}, {0, 32}, {105, 0}, {105, 16}}},
        {1, 5, -1, model::VertAlign::Center, {{0, 26}, {0, 42}, {0, 58}, {105, 26}, {105, 42}}},
        {2, 4, 3, model::VertAlign::Top, {{0, 0}, {0, 16}, {0, 32}, {105, 0}}},
    };
    for (const auto& c : cases) {
        std::vector<model::HwpParagraph> paras;
        for (size_t k = 0; k < c.paragraphs; ++k) {
            paras.push_back(paragraph("a", 0, hu(95)));
            paras.back().line_segs_reflowed = true;
        }
        model::ColumnDef two;
        two.column_count = 2;
        two.same_width = true;
        two.spacing = uint16_t(hu(10));
        two.column_type = c.type;
        paras[0].controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(two));
        if (c.column_break >= 0) paras[size_t(c.column_break)].break_type = 4;
        auto shape = box_with(paras);
        shape.drawing()->text_box->vert_align = c.align;
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, shape, BoundingBox{0, 0, 200, 100}, kSource, {});
        const auto lines = lines_of(env);
        ASSERT_EQ(lines.size(), c.xy.size()) << int(c.type);
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_NEAR(lines[k]->bbox.x, c.xy[k].first, 0.01) << int(c.type) << " line " << k;
            EXPECT_NEAR(lines[k]->bbox.y, c.xy[k].second, 0.01) << int(c.type) << " line " << k;
        }
    }
}

// Balanced columns of 16 px lines 24 px apart, two in each: a centred box
// puts the 40 px of its tallest column in its middle, the spacing after
// that column's last line below the content, whether our composer set the
// lines or they stand where they were stored.
TEST(TextBox, ComposedColumnsAreAlignedAsTheirStoredLines) {
    for (const bool composed : {false, true}) {
        std::vector<model::HwpParagraph> paras;
        for (const int32_t v : {0, 1800, 0, 1800}) {
            paras.push_back(paragraph("a", composed ? 0 : v, hu(95)));
            paras.back().line_segs[0].line_spacing = 600;
            paras.back().line_segs_reflowed = composed;
        }
        model::ColumnDef two;
        two.column_count = 2;
        two.same_width = true;
        two.spacing = uint16_t(hu(10));
        two.column_type = 1;
        paras[0].controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(two));
        auto shape = box_with(paras);
        shape.drawing()->text_box->vert_align = model::VertAlign::Center;
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, shape, BoundingBox{0, 0, 200, 100}, kSource, {});
        const auto lines = lines_of(env);
        ASSERT_EQ(lines.size(), 4u);
        const std::pair<double, double> xy[] = {{0, 30}, {0, 54}, {105, 30}, {105, 54}};
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(lines[k]->bbox.x, xy[k].first, 0.01) << composed << " line " << k;
            EXPECT_NEAR(lines[k]->bbox.y, xy[k].second, 0.01) << composed << " line " << k;
        }
    }
}

// The rule between a box's columns stands in the middle of the gap, over the
// box's inner height.
TEST(TextBox, ColumnRuleStandsInTheMiddleOfTheGap) {
    std::vector<model::HwpParagraph> paras{paragraph("a", 0, hu(95)), paragraph("b", 0, hu(95))};
    model::ColumnDef two;
    two.column_count = 2;
    two.same_width = true;
    two.spacing = uint16_t(hu(10));
    two.separator_type = 1;
    two.separator_width = 1;
    paras[0].controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(two));
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, box_with(paras), BoundingBox{0, 0, 200, 100}, kSource, {});
    const auto rules = layout::find_render_nodes(shape_node(env), RenderNodeKind::Line);
    ASSERT_EQ(rules.size(), 1u);
    const auto* line = rules[0]->as<layout::LineNode>();
    EXPECT_NEAR(line->x1, 100.0, 0.01);
    EXPECT_NEAR(line->x2, 100.0, 0.01);
    EXPECT_NEAR(line->y1, 0.0, 0.01);
    EXPECT_NEAR(line->y2, 100.0, 0.01);
}

TEST(TextBox, LinkedBoxShowsItsLeadingParagraphs) {
    // The second paragraph's first line was composed for another width and
    // starts above the bottom of the first: it flows into the next box.
    const std::vector<model::HwpParagraph> moved{paragraph("first", 0, 30000), paragraph("next", 0, 20000)};
    EXPECT_EQ(count_text_box_paragraphs(moved), 1u);
    const std::vector<model::HwpParagraph> kept{paragraph("first", 0, 30000), paragraph("next", 0, 30000)};
    EXPECT_EQ(count_text_box_paragraphs(kept), 2u);
    const std::vector<model::HwpParagraph> below{paragraph("first", 0, 30000), paragraph("next", 1200, 20000)};
    EXPECT_EQ(count_text_box_paragraphs(below), 2u);
    EXPECT_EQ(count_text_box_paragraphs({}), 0u);

    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, box_with(moved), BoundingBox{0, 0, 200, 100}, kSource, {});
    EXPECT_EQ(run_texts(shape_node(env)), (std::vector<std::string>{"first"}));
}

TEST(TextBox, LinkedTextContinuesInTheSecondBox) {
    // Two boxes of one chain in a column: the first holds both paragraphs,
    // the second is empty and receives the rest through the continuations.
    std::vector<model::HwpParagraph> paras(1);
    paras[0].controls.push_back(model::Control::make<model::ControlKind::Shape>(
        box_with({paragraph("first", 0, 30000), paragraph("second", 0, 20000)})));
    paras[0].controls.push_back(model::Control::make<model::ControlKind::Shape>(box_with({paragraph("", 0, 20000)})));
    for (auto& c : paras[0].controls) {
        auto& common = c.shape()->common();
        common.vert_rel_to = model::VertRelTo::Para;
        common.horz_rel_to = model::HorzRelTo::Column;
    }
    paras[0].controls[1].shape()->common().vertical_offset = hu(150);

    TextBoxContinuations continuations;
    continuations[{0, 1}] = TextBoxPart{{paragraph("second", 0, 20000)}, 0, 0, 1};
    Env env;
    const BoundingBox column{0, 0, 400, 600};
    const auto section = env.section(paras);
    shape::layout_shape_control(env.engine, env.tree, env.tree.root, paras, 0, 0, section, column, column, column, 0, 1,
                         continuations);
    shape::layout_shape_control(env.engine, env.tree, env.tree.root, paras, 0, 1, section, column, column, column, 0, 1,
                         continuations);
    ASSERT_EQ(env.tree.root.children.size(), 2u);
    EXPECT_EQ(run_texts(env.tree.root.children[0]), (std::vector<std::string>{"first"}));
    EXPECT_EQ(run_texts(env.tree.root.children[1]), (std::vector<std::string>{"second"}));
    EXPECT_EQ(env.tree.root.children[1].bbox.y, 150.0);
    const auto lines = layout::find_render_nodes(env.tree.root.children[1], RenderNodeKind::TextLine);
    EXPECT_EQ(lines.at(0)->bbox.y, 150.0);
    // The second box's line names the paragraph where the chain keeps it:
    // the first box's second paragraph.
    EXPECT_EQ(lines.at(0)->as<layout::TextLineNode>()->para_index, 1u);
    const auto runs = layout::find_render_nodes(env.tree.root.children[1], RenderNodeKind::TextRun);
    const auto& path = runs.at(0)->as<layout::TextRunNode>()->cell_path;
    EXPECT_EQ(path.root_para_index, 0u);
    EXPECT_EQ(path.entries, (std::vector<CellPathEntry>{CellPathEntry{0, 0, 1, 0}}));
}

// A paragraph "X", a plain space, the page auto number's place, "Y": the
// plain space stands in a run of its own.
model::HwpParagraph page_number_paragraph() {
    model::HwpParagraph p = paragraph("X  Y");
    p.char_offsets = {0, 1, 2, 10};
    p.char_count = 11;
    p.char_shapes = {{0, 0}, {1, 1}, {2, 0}};
    model::AutoNumber n;
    n.number_type = model::NumberType::Page;
    p.controls.push_back(model::Control::make<model::ControlKind::AutoNumber>(n));
    return p;
}

TEST(TextBox, PageNumberGoesOnlyIntoTheAutoNumbersPlace) {
    Env env;
    env.styles.char_styles.push_back(env.styles.char_styles[0]);
    env.engine.current_page_number = 7;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, box_with({page_number_paragraph()}), BoundingBox{0, 0, 200, 100},
                        kSource, {});
    EXPECT_EQ(run_texts(shape_node(env)), (std::vector<std::string>{"X", " ", "7Y"}));
}

TEST(TextBox, PageNumberFillsTheMarkCharacter) {
    auto p = paragraph("- \x15 -");
    model::AutoNumber n;
    p.controls.push_back(model::Control::make<model::ControlKind::AutoNumber>(n));
    for (uint32_t page : {7u, 0u}) {
        Env env;
        env.engine.current_page_number = page;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, box_with({p}), BoundingBox{0, 0, 200, 100}, kSource, {});
        std::string all;
        for (const auto& t : run_texts(shape_node(env))) all += t;
        EXPECT_EQ(all, page ? "- 7 -" : "- \x15 -");
    }
}

TEST(TextBox, ContinuationReplacesTheBoxesOwnText) {
    TextBoxContinuations continuations;
    continuations[{4, 2}] = TextBoxPart{{paragraph("flowed")}, 4, 2, 0};
    Env env;
    env.engine.current_page_number = 3;
    auto shape = box_with({paragraph("own")});
    shape.drawing()->text_box->vert_align = model::VertAlign::Bottom;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, shape, BoundingBox{0, 0, 200, 100}, kSource, continuations);
    EXPECT_EQ(run_texts(shape_node(env)), (std::vector<std::string>{"flowed"}));
    EXPECT_EQ(lines_of(env).at(0)->bbox.y, 0.0);  // no vertical alignment on this road
}

// Rectangles inside the shape's node (the shape itself left out).
std::vector<const RenderNode*> nested_rectangles(const Env& env) {
    std::vector<const RenderNode*> out;
    for (const auto& c : shape_node(env).children)
        for (const auto* n : layout::find_render_nodes(c, RenderNodeKind::Rectangle)) out.push_back(n);
    return out;
}

TEST(TextBox, NestedFloatingShapeStandsFromTheOuterShapeBox) {
    auto inner_para = paragraph("");
    auto nested = rectangle(20, 10);
    inner_para.controls.push_back(model::Control::make<model::ControlKind::Shape>(nested));
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, box_with({inner_para}, 200, 100, {hu(10), hu(10), hu(10), hu(10)}),
                        BoundingBox{30, 40, 200, 100}, kSource, {});
    const auto rects = nested_rectangles(env);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0]->bbox, (BoundingBox{30, 40, 20, 10}));
    EXPECT_EQ(rects[0]->as<layout::RectangleNode>()->source.control_index, 0u);
    EXPECT_GT(rects[0]->id, shape_node(env).id);
}

// A text box anchored to its paragraph inside a vertically aligned box goes
// down with the paragraph: the box's content moved by the alignment, and the
// paragraph's stored position within it.
TEST(TextBox, NestedBoxAnchoredToItsParagraphFollowsTheAlignment) {
    const struct {
        model::VertAlign align;
        int32_t vpos;  // of the paragraph holding the nested box, HWPUNIT
        double y;
    } cases[] = {
        {model::VertAlign::Top, 0, 25},     {model::VertAlign::Center, 0, 65},
        {model::VertAlign::Bottom, 0, 105}, {model::VertAlign::Top, 1500, 45},
        {model::VertAlign::Bottom, 1500, 105},
    };
    for (const auto& c : cases) {
        auto nested = rectangle(40, 20);
        nested.drawing()->text_box = text_box({paragraph("in")});
        nested.common().vert_rel_to = model::VertRelTo::Para;
        nested.common().vertical_offset = hu(5);
        std::vector<model::HwpParagraph> paras;
        if (c.vpos > 0) {
            paras.push_back(paragraph("above"));
            paras.back().line_segs[0].line_height = c.vpos;
        }
        paras.push_back(paragraph("", c.vpos));
        paras.back().line_segs[0].line_height = 1500;
        paras.back().controls.push_back(model::Control::make<model::ControlKind::Shape>(nested));
        auto outer = box_with(paras, 200, 100);
        outer.drawing()->text_box->vert_align = c.align;
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, outer, BoundingBox{10, 20, 200, 100}, kSource, {});
        const auto rects = nested_rectangles(env);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0]->bbox.y, c.y) << int(c.align) << " " << c.vpos;
        // The nested box's own line stands at its top.
        const auto inner_lines = layout::find_render_nodes(*rects[0], RenderNodeKind::TextLine);
        ASSERT_EQ(inner_lines.size(), 1u);
        EXPECT_EQ(inner_lines[0]->bbox.y, c.y);
    }
}

// A box anchored to its paragraph that keeps to the text area ("flow with
// text") stays inside the outer box's inner area: a copy of a footer box
// lifted by its own height above the paragraph (a document's footer note)
// stands on the outer box, as the stored preview shows it; without the
// setting it stands where its offset puts it.
TEST(TextBox, NestedBoxKeptToTheTextAreaStaysInsideTheBox) {
    for (const auto& [keep, y] : std::vector<std::pair<bool, double>>{{true, 20}, {false, 0}}) {
        auto nested = rectangle(200, 20);
        nested.drawing()->text_box = text_box({paragraph("note")});
        nested.common().vert_rel_to = model::VertRelTo::Para;
        nested.common().vertical_offset = -hu(20);
        nested.common().flow_with_text = keep;
        auto para = paragraph("note");
        para.controls.push_back(model::Control::make<model::ControlKind::Shape>(nested));
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, box_with({para}, 200, 20), BoundingBox{10, 20, 200, 20}, kSource, {});
        const auto rects = nested_rectangles(env);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0]->bbox.y, y) << keep;
    }
}

// A floating picture in a box paragraph stands at its offsets: from its
// paragraph's place in the box when anchored to the paragraph, from the
// box's top otherwise, and across the box's text area (inside its 10 px
// margin, unlike a nested shape); a floating picture in an earlier paragraph
// does not push it down.
TEST(TextBox, FloatingPictureStandsAtItsOffsets) {
    const struct {
        model::VertRelTo rel;
        double y;
    } cases[] = {{model::VertRelTo::Para, 55}, {model::VertRelTo::Page, 25}, {model::VertRelTo::Paper, 25}};
    for (const auto& c : cases) {
        auto picture = [](int32_t w, int32_t h, model::VertRelTo rel) {
            model::Picture pic;
            pic.common.width = uint32_t(hu(w));
            pic.common.height = uint32_t(hu(h));
            pic.common.treat_as_char = false;
            pic.common.vert_rel_to = rel;
            pic.common.horizontal_offset = uint32_t(hu(25));
            pic.common.vertical_offset = uint32_t(hu(5));
            return model::Control::make<model::ControlKind::Picture>(std::move(pic));
        };
        std::vector<model::HwpParagraph> paras{paragraph("first"), paragraph("", 1500)};
        paras[0].controls.push_back(picture(30, 30, model::VertRelTo::Para));
        paras[1].controls.push_back(picture(30, 20, c.rel));
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, box_with(paras, 200, 100, {hu(10), hu(10), hu(10), hu(10)}),
                            BoundingBox{10, 20, 200, 100}, kSource, {});
        const auto images = layout::find_render_nodes(shape_node(env), RenderNodeKind::Image);
        ASSERT_EQ(images.size(), 2u);
        EXPECT_EQ(images[1]->bbox, (BoundingBox{45, c.y, 30, 20})) << int(c.rel);
    }
}

// A floating picture of a box paragraph is aligned across the box's text
// area (the box at x 10, 200 wide, with 10 px margins: the area from 20,
// 180 wide), its offset of 5 px counting from the side it is aligned to.
TEST(TextBox, FloatingPictureIsAlignedAcrossTheTextArea) {
    const struct {
        model::HorzAlign align;
        double x;
    } cases[] = {{model::HorzAlign::Left, 25}, {model::HorzAlign::Center, 100}, {model::HorzAlign::Right, 165}};
    for (const auto& c : cases) {
        model::Picture pic;
        pic.common.width = uint32_t(hu(30));
        pic.common.height = uint32_t(hu(20));
        pic.common.treat_as_char = false;
        pic.common.text_wrap = model::TextWrap::Square;
        pic.common.vert_rel_to = model::VertRelTo::Para;
        pic.common.horz_rel_to = model::HorzRelTo::Column;
        pic.common.horz_align = c.align;
        pic.common.horizontal_offset = hu(5);
        auto para = paragraph("");
        para.controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, box_with({para}, 200, 100, {hu(10), hu(10), hu(10), hu(10)}),
                            BoundingBox{10, 20, 200, 100}, kSource, {});
        const auto images = layout::find_render_nodes(shape_node(env), RenderNodeKind::Image);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_DOUBLE_EQ(images[0]->bbox.x, c.x) << int(c.align);
    }
}

TEST(TextBox, InlineShapeFollowsTheParagraphAlignment) {
    auto p = paragraph("");
    auto nested = rectangle(20, 10);
    nested.common().treat_as_char = true;
    p.controls.push_back(model::Control::make<model::ControlKind::Shape>(nested));
    p.para_shape_id = 1;
    Env env;
    text::ResolvedParaStyle centred;
    centred.alignment = 3;
    env.styles.para_styles.push_back(centred);
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, box_with({p}), BoundingBox{0, 0, 200, 100}, kSource, {});
    const auto rects = nested_rectangles(env);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0]->bbox, (BoundingBox{90, 0, 20, 10}));
}

model::HwpTable two_by_two(uint16_t border_fill) {
    model::HwpTable t;
    t.rows = 2;
    t.cols = 2;
    for (uint16_t r = 0; r < 2; ++r)
        for (uint16_t c = 0; c < 2; ++c) {
            model::HwpCell cell;
            cell.row = r;
            cell.col = c;
            cell.row_span = cell.col_span = 1;
            cell.height = static_cast<uint32_t>(hu(20));
            cell.border_fill_id = border_fill;
            cell.paragraphs.push_back(paragraph("c"));
            t.cells.push_back(cell);
        }
    return t;
}

TEST(TextBox, TableInsideABoxFillsTheInnerWidthWithRuledCells) {
    Env env;
    text::ResolvedBorderFill ruled;
    for (auto& b : ruled.borders) b = model::BorderLine{1, 0, 0};
    ruled.has_solid = true;
    ruled.solid_color = 0x00EEEEEE;
    env.styles.border_fills.push_back(ruled);
    auto p = paragraph("");
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(two_by_two(1)));
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, box_with({p}), BoundingBox{0, 0, 200, 100}, kSource, {});
    const auto tables = layout::find_render_nodes(shape_node(env), RenderNodeKind::Table);
    ASSERT_EQ(tables.size(), 1u);
    const RenderNode& table = *tables[0];
    EXPECT_EQ(table.bbox.x, 0.0);
    EXPECT_EQ(table.bbox.width, 200.0);
    size_t cells = 0, lines = 0;
    for (const auto& c : table.children) {
        cells += c.is(RenderNodeKind::TableCell);
        lines += c.is(RenderNodeKind::Line);
    }
    EXPECT_EQ(cells, 4u);
    EXPECT_EQ(lines, 6u);
    const RenderNode& second_cell = table.children[1];
    EXPECT_EQ(second_cell.bbox.x, 100.0);
    ASSERT_FALSE(second_cell.children.empty());
    EXPECT_TRUE(second_cell.children[0].is(RenderNodeKind::Rectangle));
    auto runs = layout::find_render_nodes(second_cell, RenderNodeKind::TextRun);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->as<layout::TextRunNode>()->cell_path,
              (CellPath{std::vector<CellPathEntry>{{2, 0, 0, 0}, {0, 1, 0, 0}}, 4}));
}

TEST(TextBox, TablesWithoutRowsOrCellsPlaceNothing) {
    for (bool no_rows : {true, false}) {
        Env env;
        auto table = two_by_two(0);
        if (no_rows) table.rows = 0;
        else table.cells.clear();
        auto p = paragraph("");
        p.controls.push_back(model::Control::make<model::ControlKind::Table>(table));
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, box_with({p}), BoundingBox{0, 0, 200, 100}, kSource, {});
        EXPECT_TRUE(layout::find_render_nodes(shape_node(env), RenderNodeKind::Table).empty());
    }
}

TEST(TextBox, EquationDrawnInTheLineStillShiftsTheNextInlineObject) {
    auto p = paragraph("");
    model::Equation eq;
    eq.script = "x";
    eq.common.treat_as_char = true;
    eq.common.width = static_cast<uint32_t>(hu(30));
    eq.common.height = static_cast<uint32_t>(hu(12));
    p.controls.push_back(model::Control::make<model::ControlKind::Equation>(eq));
    auto nested = rectangle(20, 10);
    nested.common().treat_as_char = true;
    p.controls.push_back(model::Control::make<model::ControlKind::Shape>(nested));
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, box_with({p}), BoundingBox{0, 0, 200, 100}, kSource, {});
    // Paragraph layout drew the equation in its line and recorded where.
    ASSERT_TRUE(layout::find_inline_control_position(env.tree, 0, 0, 0,
                                                     CellPath{std::vector<CellPathEntry>{{2, 0, 0, 0}}, 4}));
    const auto equations = layout::find_render_nodes(shape_node(env), RenderNodeKind::Equation);
    ASSERT_EQ(equations.size(), 1u);  // not drawn a second time
    bool in_line = false;
    for (const auto* line : lines_of(env))
        in_line |= !layout::find_render_nodes(*line, RenderNodeKind::Equation).empty();
    EXPECT_TRUE(in_line);
    const auto rects = nested_rectangles(env);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0]->bbox.x, 30.0);
}

// A one-row table of cells of the given widths (px) in a box paragraph.
model::HwpParagraph table_paragraph(std::vector<double> widths, uint16_t border_fill = 0, double table_width = 0) {
    model::HwpTable t;
    t.rows = 1;
    t.cols = static_cast<uint16_t>(widths.size());
    t.common.width = static_cast<uint32_t>(hu(table_width));
    for (uint16_t c = 0; c < widths.size(); ++c) {
        model::HwpCell cell;
        cell.col = c;
        cell.row_span = cell.col_span = 1;
        cell.width = static_cast<uint32_t>(hu(widths[c]));
        cell.height = static_cast<uint32_t>(hu(20));
        cell.border_fill_id = border_fill;
        cell.paragraphs.push_back(paragraph("c"));
        t.cells.push_back(std::move(cell));
    }
    auto p = paragraph("");
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    return p;
}

const RenderNode& only_table(const Env& env) {
    const auto tables = layout::find_render_nodes(shape_node(env), RenderNodeKind::Table);
    EXPECT_EQ(tables.size(), 1u);
    return *tables.at(0);
}

TEST(TextBoxTable, ColumnsShrinkOnlyMoreThanOnePixelOverTheBox) {
    const struct {
        double second;
        double table_width;
    } cases[] = {{201, 301}, {202, 300}};
    for (const auto& c : cases) {
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, box_with({table_paragraph({100, c.second})}, 300, 100),
                            BoundingBox{0, 0, 300, 100}, kSource, {});
        EXPECT_NEAR(only_table(env).bbox.width, c.table_width, 1e-9) << c.second;
        EXPECT_NEAR(only_table(env).children.at(1).bbox.x, c.second == 201 ? 100 : 100 * 300.0 / 302, 1e-9);
    }
}

// A table with a width of its own keeps its columns where it stands out of
// its box, as HWP lays the cells' lines out at their stored widths (a box
// column of a form holding a table of one 100 px column and three more
// beyond the box's right edge); it is held to that width only.
TEST(TextBoxTable, TableOfItsOwnWidthKeepsItsColumnsPastTheBox) {
    const struct {
        std::vector<double> widths;
        double table_width, second_x;
    } cases[] = {{{100, 80, 80, 80}, 340, 100}, {{100, 100}, 100, 50}};
    for (const auto& c : cases) {
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, box_with({table_paragraph(c.widths, 0, c.table_width)}, 100, 100),
                            BoundingBox{0, 0, 100, 100}, kSource, {});
        EXPECT_NEAR(only_table(env).bbox.width, c.table_width, 1e-9) << c.table_width;
        EXPECT_NEAR(only_table(env).children.at(1).bbox.x, c.second_x, 1e-9) << c.table_width;
    }
}

// A box paragraph holding a top-and-bottom table anchored to it: its line
// stands below the table (stored at 1200 + the table's 1500), the table at
// the paragraph's start, 16 px down under the first paragraph's line, moved
// by its offset. A table set as a character stays on its line.
TEST(TextBoxTable, FloatingTableStandsAtItsParagraphsStartNotAtItsPushedLine) {
    struct Case {
        bool treat_as_char;
        int32_t offset;
        double top;
    } cases[] = {{false, 0, 16}, {false, 300, 20}, {true, 0, 36}};
    for (const Case& c : cases) {
        Env env;
        auto host = table_paragraph({100, 100});
        host.line_segs.front().vertical_pos = 1200 + 1500;
        auto& t = *host.controls.front().table();
        t.common.treat_as_char = c.treat_as_char;
        t.common.text_wrap = model::TextWrap::TopAndBottom;
        t.common.vert_rel_to = model::VertRelTo::Para;
        t.common.vertical_offset = c.offset;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, box_with({paragraph("title"), host}, 300, 200),
                            BoundingBox{0, 0, 300, 200}, kSource, {});
        EXPECT_NEAR(only_table(env).bbox.y, c.top, 1e-9) << c.treat_as_char << " " << c.offset;
    }
}

// A box aligned to its centre or bottom places its content by the tables of
// its paragraphs as well as by their lines: a 40 px table 4 px below its
// paragraph's 16 px line in a 200 px box.
TEST(TextBoxTable, TablesCountInTheBoxesVerticalAlignment) {
    const std::vector<std::pair<model::VertAlign, double>> cases{
        {model::VertAlign::Top, 4}, {model::VertAlign::Center, 4 + 78}, {model::VertAlign::Bottom, 4 + 156}};
    for (const auto& [align, top] : cases) {
        Env env;
        auto host = table_paragraph({100, 100});
        auto& t = *host.controls.front().table();
        for (auto& cell : t.cells) cell.height = static_cast<uint32_t>(hu(40));
        t.common.text_wrap = model::TextWrap::TopAndBottom;
        t.common.vert_rel_to = model::VertRelTo::Para;
        t.common.vertical_offset = 300;
        auto shape = box_with({host}, 300, 200);
        shape.drawing()->text_box->vert_align = align;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, shape, BoundingBox{0, 0, 300, 200}, kSource, {});
        EXPECT_NEAR(only_table(env).bbox.y, top, 1e-9) << int(align);
    }
}

TEST(TextBoxTable, CentredParagraphCentresANarrowTable) {
    Env env;
    text::ResolvedParaStyle centred;
    centred.alignment = 3;
    env.styles.para_styles.push_back(centred);
    auto p = table_paragraph({75, 75}, 0, 150);
    p.para_shape_id = 1;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, box_with({p}, 300, 100), BoundingBox{0, 0, 300, 100}, kSource, {});
    EXPECT_EQ(only_table(env).bbox.x, 75.0);
    EXPECT_EQ(only_table(env).bbox.width, 150.0);
}

TEST(TextBoxTable, LowCellSharesItsTopPadding) {
    Env env;
    auto p = table_paragraph({100});
    auto& cell = p.controls[0].table()->cells[0];
    cell.height = static_cast<uint32_t>(hu(10));
    cell.has_margin = true;
    cell.padding = {0, 0, static_cast<int16_t>(hu(8)), static_cast<int16_t>(hu(8))};
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, box_with({p}), BoundingBox{0, 0, 200, 100}, kSource, {});
    const auto lines = layout::find_render_nodes(only_table(env), RenderNodeKind::TextLine);
    ASSERT_FALSE(lines.empty());
    EXPECT_NEAR(lines[0]->bbox.y, 2.5, 1e-9);  // 8 × 10 × 0.5 / 16
}

TEST(TextBoxTable, BorderFillWithoutColourStillDrawsItsBorders) {
    Env env;
    text::ResolvedBorderFill ruled;
    for (auto& b : ruled.borders) b = model::BorderLine{1, 0, 0};
    env.styles.border_fills.push_back(ruled);
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, box_with({table_paragraph({50, 50}, 1)}), BoundingBox{0, 0, 200, 100},
                        kSource, {});
    const RenderNode& table = only_table(env);
    size_t lines = 0;
    for (const auto& c : table.children) {
        lines += c.is(RenderNodeKind::Line);
        if (c.is(RenderNodeKind::TableCell)) {
            for (const auto& k : c.children) EXPECT_FALSE(k.is(RenderNodeKind::Rectangle));
        }
    }
    EXPECT_EQ(lines, 5u);  // top, bottom, three uprights
}

TEST(TextBoxTable, InlinePicturesOfACellParagraphStandAtTheContentLeft) {
    Env env;
    auto p = table_paragraph({100});
    auto& cell = p.controls[0].table()->cells[0];
    cell.has_margin = true;
    cell.padding = {static_cast<int16_t>(hu(4)), 0, 0, 0};
    for (int i = 0; i < 2; ++i) {
        model::Picture pic;
        pic.common.treat_as_char = true;
        pic.common.width = static_cast<uint32_t>(hu(20));
        pic.common.height = static_cast<uint32_t>(hu(10));
        cell.paragraphs[0].controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
    }
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, box_with({p}), BoundingBox{0, 0, 200, 100}, kSource, {});
    const auto images = layout::find_render_nodes(only_table(env), RenderNodeKind::Image);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->bbox, (BoundingBox{4, 0, 20, 10}));
    EXPECT_EQ(images[1]->bbox, (BoundingBox{4, 0, 20, 10}));
}

TEST(TextBox, ShapeWithoutTextBoxHasNoContent) {
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, rectangle(10, 10), BoundingBox{0, 0, 10, 10}, kSource, {});
    EXPECT_TRUE(shape_node(env).children.empty());
}

}  // namespace
}  // namespace drel::shape
