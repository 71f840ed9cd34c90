// Column flow fixtures: inline tables on a text line, text beside wrapped
// objects, linked text boxes and overflow reports.
#include "renderer/layout/column_layout.h"

#include <functional>
#include <map>
#include <limits>

#include <gtest/gtest.h>

#include "base/utf.h"
#include "renderer/layout/body_paragraph.h"
#include "renderer/layout/inline_table_line.h"
#include "renderer/layout/render_tree_dump.h"
#include "renderer/layout/ten_px_styles.h"
#include "renderer/layout/wrapped_text.h"

namespace drel::layout {
namespace {

model::HwpTable small_table(uint32_t width_hwpunit, uint32_t height_hwpunit) {
    model::HwpTable t;
    t.common.treat_as_char = true;
    t.common.width = width_hwpunit;
    t.common.height = height_hwpunit;
    t.rows = t.cols = 1;
    model::HwpCell cell;
    cell.col_span = cell.row_span = 1;
    cell.width = width_hwpunit;
    cell.height = height_hwpunit;
    t.cells.push_back(cell);
    return t;
}

// "가나" + table + "다라": characters at 0, 1, 10, 11; the table's slot at 2.
model::HwpParagraph text_table_text(uint32_t table_width) {
    model::HwpParagraph p;
    p.text = "가나다라";
    p.char_offsets = {0, 1, 10, 11};
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(small_table(table_width, 1500)));
    model::LineSeg seg;
    seg.line_height = 1500;
    seg.baseline_distance = 900;
    seg.line_spacing = 0;
    seg.segment_width = 15000;
    p.line_segs.push_back(seg);
    return p;
}

struct ColumnFixture {
    text::ResolvedStyleSet styles = ten_px_styles();
    std::vector<model::HwpParagraph> paragraphs;
    std::vector<text::ComposedParagraph> composed;
    std::vector<text::WrapAroundPara> wrap;
    LayoutEngine engine = create_layout_engine(96);
    RenderTree tree = make_page_tree(800, 1000, 0);
    RenderNode column = tree.make_node(ColumnNode{0}, BoundingBox{100, 100, 200, 800});

    SectionContext ctx() {
        composed.clear();
        for (const auto& p : paragraphs) composed.push_back(text::compose_paragraph(p));
        return SectionContext{paragraphs, composed, {}, wrap, styles, {}, 0, 0};
    }
};

TEST(InlineTableLine, TextAndTablesStandSideBySide) {
    ColumnFixture f;
    f.paragraphs.push_back(text_table_text(2250));  // 30 px
    const SectionContext ctx = f.ctx();
    InlineTableLineRequest req;
    req.column = f.column.bbox;
    req.cursor = 100;
    layout_inline_table_line(f.engine, f.tree, f.column, ctx, req);
    std::vector<std::pair<std::string, double>> placed;
    for (const auto& c : f.column.children) {
        if (const auto* r = c.as<TextRunNode>()) placed.emplace_back(r->text, c.bbox.x);
        if (c.is(RenderNodeKind::Table)) placed.emplace_back("table", c.bbox.x);
    }
    const std::vector<std::pair<std::string, double>> want{{"가나", 100}, {"table", 120}, {"다라", 150}};
    EXPECT_EQ(placed, want) << dump_render_node(f.column);
}

TEST(InlineTableLine, CentreAlignmentSharesTheFreeWidth) {
    ColumnFixture f;
    f.styles.para_styles[0].alignment = 3;
    f.paragraphs.push_back(text_table_text(2250));
    const SectionContext ctx = f.ctx();
    InlineTableLineRequest req;
    req.column = f.column.bbox;
    req.cursor = 100;
    layout_inline_table_line(f.engine, f.tree, f.column, ctx, req);
    // 70 px of content in 200 px: 65 px free on each side.
    EXPECT_DOUBLE_EQ(f.column.children.front().bbox.x, 165.0);
}

TEST(InlineTableLine, ATallTableRestsOnTheBaselineButNotAboveTheLineTop) {
    ColumnFixture f;
    f.paragraphs.push_back(text_table_text(2250));
    f.paragraphs[0].controls[0].table()->common.height = 3750;  // 50 px, baseline 12 px
    f.paragraphs[0].controls[0].table()->cells[0].height = 3750;
    const SectionContext ctx = f.ctx();
    InlineTableLineRequest req;
    req.column = f.column.bbox;
    req.cursor = 100;
    const double cursor = layout_inline_table_line(f.engine, f.tree, f.column, ctx, req);
    const RenderNode* table = nullptr;
    for (const auto& c : f.column.children)
        if (c.is(RenderNodeKind::Table)) table = &c;
    ASSERT_NE(table, nullptr);
    EXPECT_DOUBLE_EQ(table->bbox.y, 100.0);
    EXPECT_GE(cursor, 150.0);
}

TEST(InlineTableLine, ATableStandsOnTheBaselineAsACharacterOfItsRoomsHeight) {
    // Documents store a line as tall as a table's room (the table and its
    // outer margins) with its baseline at 85 % of it: the room stands 85 %
    // above the baseline. A 10 px table with a 2 px bottom margin on a 40 px
    // line whose baseline is at 34 px: its 12 px room reaches 10.2 px above
    // the baseline, so the table stands at 100 + 34 - 10.2. A 49.33 px table
    // with 2 px margins fills its 53.33 px line (baseline at 45.33 px) and
    // stands one top margin below the line's top.
    struct Case {
        int32_t table_hu, top_hu, bottom_hu, line_hu, baseline_hu;
        double y;
    };
    for (const Case& c : {Case{750, 0, 150, 3000, 2550, 100 + 34 - 10.2}, Case{3700, 150, 150, 4000, 3400, 102.0}}) {
        ColumnFixture f;
        f.paragraphs.push_back(text_table_text(2250));
        model::HwpTable& t = *f.paragraphs[0].controls[0].table();
        t.common.height = uint32_t(c.table_hu);
        t.cells[0].height = uint32_t(c.table_hu);
        t.outer_margin[2] = int16_t(c.top_hu);
        t.outer_margin[3] = int16_t(c.bottom_hu);
        f.paragraphs[0].line_segs[0].line_height = c.line_hu;
        f.paragraphs[0].line_segs[0].baseline_distance = c.baseline_hu;
        const SectionContext ctx = f.ctx();
        InlineTableLineRequest req;
        req.column = f.column.bbox;
        req.cursor = 100;
        layout_inline_table_line(f.engine, f.tree, f.column, ctx, req);
        const RenderNode* table = nullptr;
        for (const auto& n : f.column.children)
            if (n.is(RenderNodeKind::Table)) table = &n;
        ASSERT_NE(table, nullptr);
        EXPECT_NEAR(table->bbox.y, c.y, 1e-6) << c.table_hu << "\n" << dump_render_node(f.column);
    }
}

TEST(WrappedText, ParagraphsBesideTheObjectWithinItsSpan) {
    ColumnFixture f;
    // Paragraph 0 holds the object; 1 lies 0.9 px above its top, 2 exactly at its end.
    for (int32_t vpos : {0, -67, 7500}) {
        model::HwpParagraph p;
        p.text = "가";
        p.char_offsets = {0};
        model::LineSeg seg;
        seg.vertical_pos = vpos;
        seg.line_height = 1000;
        seg.baseline_distance = 850;
        seg.segment_width = 7500;
        seg.column_start = 3000;
        p.line_segs.push_back(seg);
        f.paragraphs.push_back(p);
    }
    f.wrap = {{1, 0, true}, {2, 0, true}};
    const SectionContext ctx = f.ctx();
    WrappedTextRequest r;
    r.column_top = 100;
    r.column_height = 800;
    r.host_para_index = 0;
    r.object_top = 200;
    r.object_end = 300;  // 7500 HWPUNIT below the top
    r.side_x = 140;
    r.side_width = 100;
    layout_wrapped_text(f.engine, f.tree, f.column, ctx, r);
    std::vector<uint64_t> drawn;
    for (const auto& c : f.column.children)
        if (const auto* tl = c.as<TextLineNode>()) drawn.push_back(*tl->para_index);
    EXPECT_EQ(drawn, (std::vector<uint64_t>{0, 1})) << dump_render_node(f.column);
    EXPECT_DOUBLE_EQ(f.column.children[0].bbox.x, 140.0);
    // The host line is drawn once, however often the object asks.
    layout_wrapped_text(f.engine, f.tree, f.column, ctx, r);
    size_t host_lines = 0;
    for (const auto& c : f.column.children)
        if (const auto* tl = c.as<TextLineNode>(); tl && *tl->para_index == 0) ++host_lines;
    EXPECT_EQ(host_lines, 1u);
}

// Text beside a Square-wrapped table: every line of a paragraph set beside
// it stands at its stored position in its stored segment; a line the stored
// layout puts below the object is not the object's to draw.
TEST(WrappedText, EveryLineBesideTheObjectStandsInItsSegment) {
    ColumnFixture f;
    model::HwpParagraph host;
    host.text = "가";
    host.char_offsets = {0};
    model::LineSeg seg;
    seg.line_height = 1000;
    seg.baseline_distance = 850;
    seg.line_spacing = 600;
    seg.column_start = 3000;
    seg.segment_width = 7500;
    host.line_segs.push_back(seg);
    f.paragraphs.push_back(host);
    model::HwpParagraph beside;
    beside.text = "가나다라";
    beside.char_offsets = {0, 1, 2, 3};
    for (int32_t i = 0; i < 4; ++i) {
        seg.text_start = uint32_t(i);
        seg.vertical_pos = 1600 * (i + 1) + (i == 3 ? 2000 : 0);  // the last one below the object
        beside.line_segs.push_back(seg);
    }
    f.paragraphs.push_back(beside);
    f.wrap = {{1, 0, true}};
    const SectionContext ctx = f.ctx();
    WrappedTextRequest r;
    r.column_top = 100;
    r.column_height = 800;
    r.host_para_index = 0;
    r.object_top = 200;
    r.object_end = 300;  // 7500 HWPUNIT below the top
    r.side_x = 140;
    r.side_width = 100;
    r.column = BoundingBox{100, 100, 200, 800};
    layout_wrapped_text(f.engine, f.tree, f.column, ctx, r);
    std::vector<std::pair<uint64_t, uint32_t>> drawn;
    for (const auto& c : f.column.children)
        if (const auto* tl = c.as<TextLineNode>(); tl && tl->segment) {
            drawn.emplace_back(*tl->para_index, tl->segment->line_index);
            EXPECT_DOUBLE_EQ(c.bbox.x, 140.0) << dump_render_node(f.column);
            EXPECT_DOUBLE_EQ(c.bbox.width, 100.0);
            const auto& s = f.paragraphs[*tl->para_index].line_segs[tl->segment->line_index];
            EXPECT_DOUBLE_EQ(c.bbox.y, 200.0 + s.vertical_pos * 96.0 / 7200);
        }
    const std::vector<std::pair<uint64_t, uint32_t>> want = {{0, 0}, {1, 0}, {1, 1}, {1, 2}};
    EXPECT_EQ(drawn, want) << dump_render_node(f.column);
}

TEST(WrappedText, TextlessParagraphGetsAPlaceholderOfItsFontSize) {
    ColumnFixture f;
    f.styles.char_styles[0].font_size = 0;  // names no usable size: 13.3 px
    for (int i = 0; i < 2; ++i) {
        model::HwpParagraph p;
        model::LineSeg seg;
        seg.line_height = 1000;
        p.line_segs.push_back(seg);
        p.char_shapes.push_back(model::CharShapeRef{0, 0});
        f.paragraphs.push_back(p);
    }
    f.wrap = {{1, 0, false}};
    const SectionContext ctx = f.ctx();
    WrappedTextRequest r;
    r.column_top = 100;
    r.column_height = 800;
    r.object_top = 200;
    r.object_end = 300;
    layout_wrapped_text(f.engine, f.tree, f.column, ctx, r);
    ASSERT_EQ(f.column.children.size(), 2u);
    const auto& placeholder = f.column.children[1];
    EXPECT_DOUBLE_EQ(placeholder.as<TextLineNode>()->baseline, 13.3);
    EXPECT_EQ(placeholder.children.at(0).as<TextRunNode>()->style.font_family, "바탕");
}

TEST(BodyParagraph, StoredLinesBelowTheColumnStayInOrder) {
    ColumnFixture f;
    model::HwpParagraph p;
    p.text = "가나다";
    for (int i = 0; i < 3; ++i) {
        model::LineSeg seg;
        seg.vertical_pos = i * 1600;
        seg.line_height = 1000;
        seg.baseline_distance = 850;
        seg.line_spacing = 600;
        p.line_segs.push_back(seg);
    }
    f.paragraphs.push_back(p);
    SectionContext ctx = f.ctx();
    BodyParagraphRequest req;
    req.paragraph = &f.paragraphs[0];
    req.column = BoundingBox{100, 100, 200, 20};  // room for one line
    req.y = 100;
    req.end_line = 3;
    layout_body_paragraph(f.engine, f.tree, f.column, ctx, req);
    ASSERT_EQ(f.column.children.size(), 3u);
    EXPECT_LT(f.column.children[0].bbox.y, f.column.children[1].bbox.y);
    EXPECT_LT(f.column.children[1].bbox.y, f.column.children[2].bbox.y);
}

model::Control text_box_rectangle(std::vector<model::HwpParagraph> paragraphs) {
    model::RectangleShape rect;
    rect.common.vert_rel_to = model::VertRelTo::Para;
    rect.common.horz_rel_to = model::HorzRelTo::Column;
    model::DrawText box;
    box.paragraphs = std::move(paragraphs);
    rect.drawing.text_box = std::move(box);
    model::ShapeObject shape{std::move(rect)};
    return model::Control::make<model::ControlKind::Shape>(std::move(shape));
}

model::HwpParagraph box_paragraph(int32_t vpos, int32_t width) {
    model::HwpParagraph p;
    p.text = "가";
    model::LineSeg seg;
    seg.vertical_pos = vpos;
    seg.line_height = 1000;
    seg.segment_width = width;
    p.line_segs.push_back(seg);
    return p;
}

TEST(ColumnLayout, LinkedTextBoxOverflowWithoutAReceivingBoxIsReported) {
    ColumnFixture f;
    model::HwpParagraph host;
    host.controls.push_back(text_box_rectangle({box_paragraph(0, 5000), box_paragraph(0, 8000)}));
    f.paragraphs.push_back(host);
    const SectionContext ctx = f.ctx();
    text::PageContent page;
    page.page_index = 3;
    text::ColumnContent col;
    col.items.push_back(text::PageItem::Shape{0, 0});
    page.columns.push_back(col);
    page.areas.page_width = 800;
    page.areas.page_height = 1000;
    page.areas.body_area = {100, 100, 200, 800};
    page.areas.columns.push_back({100, 100, 200, 800});
    RenderNode body = f.tree.make_node(BodyNode{}, BoundingBox{100, 100, 200, 800});
    std::vector<PageLevelObject> objects;
    ::testing::internal::CaptureStderr();
    layout_column_items(f.engine, f.tree, body, objects, page, ctx, page_geometry(page.areas));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("LAYOUT_OVERFLOW: page=3, col=0, para=0, type=TextBox, control=0, paragraphs=1 not shown"),
              std::string::npos)
        << err;
}

// A chain whose boxes name one another by link id: the first box's text
// goes on where its stored line positions go back up, into the next box of
// the chain, whatever the boxes' widths (all three are equal here).
TEST(ColumnLayout, LinkedTextBoxChainFollowsItsLinkIds) {
    ColumnFixture f;
    auto chained = [](std::vector<model::HwpParagraph> paras, uint32_t link, uint32_t next, int32_t offset) {
        model::Control c = text_box_rectangle(std::move(paras));
        c.shape()->drawing()->text_box->link_id = link;
        c.shape()->drawing()->text_box->next_link_id = next;
        c.shape()->common().vertical_offset = offset;
        c.shape()->common().width = c.shape()->common().height = 7500;
        return c;
    };
    auto text_paragraph = [](const char* text, int32_t vpos) {
        model::HwpParagraph p = box_paragraph(vpos, 5000);
        p.text = text;
        return p;
    };
    model::HwpParagraph host;
    // The last box of the chain comes first in the paragraph; an unrelated
    // empty box stays empty.
    host.controls.push_back(chained({box_paragraph(0, 5000)}, 3, 0, 30000));
    host.controls.push_back(chained({text_paragraph("가", 0), text_paragraph("나", 1200), text_paragraph("다", 0),
                                     text_paragraph("라", 0), text_paragraph("마", 1200)},
                                    1, 2, 0));
    host.controls.push_back(chained({box_paragraph(0, 5000)}, 2, 3, 15000));
    host.controls.push_back(text_box_rectangle({box_paragraph(0, 5000)}));
    host.controls.back().shape()->drawing()->text_box->paragraphs[0].text.clear();
    f.paragraphs.push_back(host);
    const SectionContext ctx = f.ctx();
    text::PageContent page;
    text::ColumnContent col;
    for (size_t c = 0; c < 4; ++c) col.items.push_back(text::PageItem::Shape{0, c});
    page.columns.push_back(col);
    page.areas.page_width = 800;
    page.areas.page_height = 1000;
    page.areas.body_area = {100, 100, 200, 800};
    page.areas.columns.push_back({100, 100, 200, 800});
    RenderNode body = f.tree.make_node(BodyNode{}, BoundingBox{100, 100, 200, 800});
    std::vector<PageLevelObject> objects;
    layout_column_items(f.engine, f.tree, body, objects, page, ctx, page_geometry(page.areas));
    // Each shape's runs, by the shape's top.
    std::map<double, std::string> by_top;
    for (const RenderNode* shape : find_render_nodes(body, RenderNodeKind::Rectangle)) {
        std::string text;
        for (const RenderNode* run : find_render_nodes(*shape, RenderNodeKind::TextRun)) text += run->as<TextRunNode>()->text;
        by_top[shape->bbox.y] += text;
    }
    std::vector<std::string> texts;
    for (const auto& [top, text] : by_top) texts.push_back(text);
    EXPECT_EQ(texts, (std::vector<std::string>{"가나", "다", "라마"})) << dump_render_node(body);
}

// A paragraph holding only a 40 px treat-as-char picture with a one-line
// caption "가" (or the picture and then `after` in its line).
struct CaptionFixture : ColumnFixture {
    explicit CaptionFixture(model::CaptionDirection direction, const char* after = "") {
        model::Picture pic;
        pic.common.treat_as_char = true;
        pic.common.width = pic.common.height = 3000;  // 40 px
        model::Caption cap;
        cap.direction = direction;
        cap.gap = 300;  // 4 px
        model::HwpParagraph cp;
        cp.text = "가";
        cp.char_offsets = {0};
        cp.char_shapes.push_back(model::CharShapeRef{0, 0});
        model::LineSeg cs;
        cs.line_height = 1000;  // 13.33 px
        cs.baseline_distance = 850;
        cp.line_segs.push_back(cs);
        cap.paragraphs.push_back(cp);
        pic.caption = std::move(cap);
        model::HwpParagraph host;
        host.text = std::string("\xef\xbf\xbc") + after;
        host.controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
        model::LineSeg seg;
        seg.line_height = 3000;
        seg.baseline_distance = 3000;
        host.line_segs.push_back(seg);
        paragraphs.push_back(host);
    }

    RenderNode run() {
        const SectionContext c = ctx();
        text::PageContent page;
        text::ColumnContent col;
        col.items.push_back(text::PageItem::FullParagraph{0});
        col.items.push_back(text::PageItem::Shape{0, 0});
        page.columns.push_back(col);
        page.areas.page_width = 800;
        page.areas.page_height = 1000;
        page.areas.body_area = {100, 100, 200, 800};
        page.areas.columns.push_back({100, 100, 200, 800});
        RenderNode body = tree.make_node(BodyNode{}, BoundingBox{100, 100, 200, 800});
        std::vector<PageLevelObject> objects;
        layout_column_items(engine, tree, body, objects, page, c, page_geometry(page.areas));
        return body;
    }
};

const RenderNode* caption_line(const RenderNode& column) {
    for (const auto& n : column.children)
        if (const auto* tl = n.as<TextLineNode>(); tl && !n.children.empty())
            if (const auto* r = n.children.front().as<TextRunNode>(); r && r->text == "가") return &n;
    return nullptr;
}

TEST(ColumnLayout, BottomCaptionOfAnInlinePictureStandsBelowIt) {
    CaptionFixture f(model::CaptionDirection::Bottom);
    const RenderNode body = f.run();
    const RenderNode& column = body.children.at(0);
    const RenderNode* line = caption_line(column);
    ASSERT_NE(line, nullptr) << dump_render_node(column);
    EXPECT_NEAR(line->bbox.y, 144.0, 1e-9);  // picture 40 px + gap 4 px below the paragraph top
    const auto* run = line->children.front().as<TextRunNode>();
    ASSERT_TRUE(run->cell_path.entries.has_value());
    EXPECT_EQ(run->cell_path.entries->front(), (CellPathEntry{0, 0, 0, 0}));
}

TEST(ColumnLayout, TopCaptionMovesTheInlinePictureDown) {
    CaptionFixture f(model::CaptionDirection::Top);
    const RenderNode body = f.run();
    const RenderNode& column = body.children.at(0);
    const RenderNode* line = caption_line(column);
    ASSERT_NE(line, nullptr) << dump_render_node(column);
    EXPECT_NEAR(line->bbox.y, 100.0, 1e-9);
    const auto images = find_render_nodes(column, RenderNodeKind::Image);
    ASSERT_EQ(images.size(), 1u) << dump_render_node(column);
    EXPECT_NEAR(images[0]->bbox.y, 100.0 + 4.0 + 1000 * 96.0 / 7200.0, 1e-9);
}

// A caption beside an inline picture stands on that side of it, in the room
// the line keeps for it there (its own width and the gap), at its own
// width, from the picture's top by its alignment; the text after the
// picture follows the room.
TEST(ColumnLayout, SideCaptionOfAnInlinePictureStandsBesideItInItsLine) {
    struct Case {
        model::CaptionDirection direction;
        model::VertAlign align;
        double picture_x, caption_x, caption_dy;
    };
    const double line = 1000 * 96.0 / 7200.0;
    for (const Case& k : {Case{model::CaptionDirection::Right, model::VertAlign::Top, 100, 144, 0},
                          Case{model::CaptionDirection::Left, model::VertAlign::Top, 144, 100, 0},
                          Case{model::CaptionDirection::Right, model::VertAlign::Center, 100, 144, (40 - line) / 2},
                          Case{model::CaptionDirection::Left, model::VertAlign::Bottom, 144, 100, 40 - line}}) {
        SCOPED_TRACE(static_cast<int>(k.direction));
        CaptionFixture f(k.direction, "나");
        auto& cap = *f.paragraphs[0].controls[0].picture()->caption;
        cap.width = 3000;  // 40 px
        cap.vertical_align = k.align;
        const RenderNode body = f.run();
        const RenderNode& column = body.children.at(0);
        const auto images = find_render_nodes(column, RenderNodeKind::Image);
        ASSERT_EQ(images.size(), 1u) << dump_render_node(column);
        EXPECT_NEAR(images[0]->bbox.x, k.picture_x, 1e-9);
        EXPECT_NEAR(images[0]->bbox.width, 40.0, 1e-9);
        const RenderNode* caption = caption_line(column);
        ASSERT_NE(caption, nullptr) << dump_render_node(column);
        EXPECT_NEAR(caption->children.front().bbox.x, k.caption_x, 1e-9);
        EXPECT_NEAR(caption->bbox.y, images[0]->bbox.y + k.caption_dy, 1e-9);
        EXPECT_LE(caption->bbox.width, 40.0 + 1e-9);
        // The text after the picture stands after the picture and its caption.
        double after = -1;
        for (const RenderNode* r : find_render_nodes(column, RenderNodeKind::TextRun))
            if (r->as<TextRunNode>()->text.ends_with("나")) after = r->bbox.x;
        EXPECT_NEAR(after, 184.0, 1e-9) << dump_render_node(column);
    }
}

// One line "가" of 1000 HWPUNIT (13.33 px) with 600 HWPUNIT (8 px) spacing, stored at vpos.
model::HwpParagraph stored_line_paragraph(int32_t vpos, int32_t segment_width = 15000) {
    model::HwpParagraph p;
    p.text = "가";
    p.char_offsets = {0};
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    model::LineSeg seg;
    seg.vertical_pos = vpos;
    seg.line_height = 1000;
    seg.baseline_distance = 850;
    seg.line_spacing = 600;
    seg.segment_width = segment_width;  // 200 px: the column's width
    p.line_segs.push_back(seg);
    return p;
}

struct FlowFixture : ColumnFixture {
    std::vector<text::PageItem> items;
    double column_height = 800;
    std::function<void(std::vector<text::ComposedParagraph>&)> adjust_composed;

    RenderNode run(uint32_t page_index = 0) {
        const SectionContext c = ctx();
        if (adjust_composed) adjust_composed(composed);
        text::PageContent page;
        page.page_index = page_index;
        text::ColumnContent col;
        col.items = items;
        page.columns.push_back(col);
        page.areas.page_width = 800;
        page.areas.page_height = 1000;
        page.areas.body_area = {100, 100, 200, column_height};
        page.areas.columns.push_back({100, 100, 200, column_height});
        RenderNode body = tree.make_node(BodyNode{}, BoundingBox{100, 100, 200, column_height});
        std::vector<PageLevelObject> objects;
        layout_column_items(engine, tree, body, objects, page, c, page_geometry(page.areas));
        return body;
    }
};

double line_top_of(const RenderNode& body, uint64_t para) {
    for (const auto& n : body.children.at(0).children)
        if (const auto* tl = n.as<TextLineNode>(); tl && tl->para_index && *tl->para_index == para) return n.bbox.y;
    return -1.0;
}

TEST(ColumnCursor, StoredPositionHalfAPixelAboveTheCursorMovesItUp) {
    // Paragraph 0 ends (stored) at 1600 HWPUNIT = 21.33 px below the top; its
    // spacing after puts the cursor lower; the sync moves up within 1 px only.
    for (const auto& [after, want] : std::vector<std::pair<double, double>>{{0.5, 100 + 1600 / 75.0},
                                                                            {1.5, 100 + 1600 / 75.0 + 1.5}}) {
        FlowFixture f;
        f.styles.para_styles[0].spacing_after = after;
        f.paragraphs = {stored_line_paragraph(0), stored_line_paragraph(1600)};
        f.items = {text::PageItem::FullParagraph{0}, text::PageItem::FullParagraph{1}};
        const RenderNode body = f.run();
        EXPECT_NEAR(line_top_of(body, 1), want, 1e-9) << "spacing after " << after;
    }
}

TEST(ColumnCursor, SegmentComposedForAMuchWiderColumnIsNotUsedForTheSync) {
    // Paragraph 0 lays out without its line spacing (8 px above its stored
    // end); the sync moves the cursor down to the stored end only when the
    // segment was composed for a column less than 3000 HWPUNIT wider.
    for (const auto& [width, synced] :
         std::vector<std::pair<int32_t, bool>>{{15000 + 2999, true}, {15000 + 3000, false}}) {
        FlowFixture f;
        f.paragraphs = {stored_line_paragraph(0, width), stored_line_paragraph(1600)};
        f.items = {text::PageItem::FullParagraph{0}, text::PageItem::FullParagraph{1}};
        f.adjust_composed = [](std::vector<text::ComposedParagraph>& c) { c[0].lines[0].line_spacing = 0; };
        const RenderNode body = f.run();
        EXPECT_NEAR(line_top_of(body, 1), synced ? 100 + 1600 / 75.0 : 100 + 1000 / 75.0, 1e-9) << width;
    }
}

TEST(ColumnCursor, EmptyParagraphOfATableOverOrUnderTheTextKeepsItsLine) {
    // Paragraph 0 has no text and holds a table set in front of the text or
    // behind it, which takes no room: the paragraph's own empty line stands
    // at the top and the next paragraph one stored line step below it. Its
    // segment, composed for a much wider column, gives no sync.
    for (const auto wrap : {model::TextWrap::BehindText, model::TextWrap::InFrontOfText}) {
        FlowFixture f;
        model::HwpParagraph host = stored_line_paragraph(0, 15000 + 3000);
        host.text.clear();
        host.char_offsets.clear();
        model::HwpTable t = small_table(6000, 3000);
        t.common.treat_as_char = false;
        t.common.text_wrap = wrap;
        t.common.vert_rel_to = model::VertRelTo::Para;
        host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
        f.paragraphs = {host, stored_line_paragraph(1600)};
        f.items = {text::PageItem::FullParagraph{0}, text::PageItem::Shape{0, 0}, text::PageItem::FullParagraph{1}};
        const RenderNode body = f.run();
        EXPECT_NEAR(line_top_of(body, 0), 100.0, 1e-9) << int(wrap) << "\n" << dump_render_node(body);
        EXPECT_NEAR(line_top_of(body, 1), 100 + 1600 / 75.0, 1e-9) << int(wrap) << "\n" << dump_render_node(body);
    }
}

TEST(ColumnCursor, OverflowIsReportedOnlyBeyondTwoPixels) {
    // One paragraph, the column's last item: a 13.33 px line (no spacing
    // after the last line of a column); the column bottom sits 1.9 or 2.1 px
    // above the cursor after it.
    for (const auto& [below, reported] : std::vector<std::pair<double, bool>>{{1.9, false}, {2.1, true}}) {
        FlowFixture f;
        f.paragraphs = {stored_line_paragraph(0)};
        f.items = {text::PageItem::FullParagraph{0}};
        f.column_height = 1000 / 75.0 - below;
        ::testing::internal::CaptureStderr();
        f.run(7);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(f.engine.overflows.size(), reported ? 1u : 0u) << below;
        if (reported) {
            EXPECT_NEAR(f.engine.overflows[0].overflow, 2.1, 1e-6);
            EXPECT_NE(err.find("LAYOUT_OVERFLOW: page=7, col=0, para=0, type=FullParagraph, y="), std::string::npos) << err;
            EXPECT_NE(err.find(", overflow=2.1px"), std::string::npos) << err;
        }
    }
}

TEST(ColumnCursor, SpacingAfterTheColumnsLastParagraphMayHangBelowTheFoot) {
    // A 13.33 px line with 20 px of spacing after; the column is 3 px taller
    // than the line. As the column's last item (whole or as its last piece)
    // only blank spacing lies below the foot: no overflow. Followed by
    // another paragraph, that one starts below the foot and is reported.
    struct Case {
        std::vector<text::PageItem> items;
        size_t reported;
    };
    const std::vector<Case> cases = {
        {{text::PageItem::FullParagraph{0}}, 0},
        {{text::PageItem::PartialParagraph{0, 0, 1}}, 0},
        {{text::PageItem::FullParagraph{0}, text::PageItem::FullParagraph{1}}, 2},
    };
    for (const Case& c : cases) {
        FlowFixture f;
        f.styles.para_styles[0].spacing_after = 20.0;
        f.paragraphs = {stored_line_paragraph(0), stored_line_paragraph(3100)};
        f.items = c.items;
        f.column_height = 1000 / 75.0 + 3.0;
        ::testing::internal::CaptureStderr();
        f.run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(f.engine.overflows.size(), c.reported) << c.items.size() << "\n" << err;
    }
}

TEST(ColumnCursor, DrawingObjectAfterTheLastParagraphLeavesItsLineSpacingBlank) {
    // The column's last paragraph, a 13.33 px line with 8 px of spacing,
    // holds a rectangle behind the text whose Shape item follows it. The
    // spacing below the line is blank room: a column 1 px taller than the
    // line reports nothing; one 3 px shorter than the line reports the line
    // (and the object after it, which leaves the cursor there).
    for (const auto& [extra, reported] : std::vector<std::pair<double, size_t>>{{1.0, 0}, {-3.0, 2}}) {
        FlowFixture f;
        f.paragraphs = {stored_line_paragraph(0)};
        model::Control box = text_box_rectangle({box_paragraph(0, 1500)});
        model::CommonObjAttr& cm = box.shape()->common();
        cm.text_wrap = model::TextWrap::BehindText;
        cm.width = 1500;
        cm.height = 750;
        f.paragraphs[0].controls.push_back(std::move(box));
        f.items = {text::PageItem::FullParagraph{0}, text::PageItem::Shape{0, 0}};
        f.column_height = 1000 / 75.0 + extra;
        ::testing::internal::CaptureStderr();
        f.run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(f.engine.overflows.size(), reported) << extra << "\n" << err;
    }
}

TEST(ColumnCursor, TreatAsCharObjectsAfterTheLastParagraphLeaveItTheColumnsLastItem) {
    // The column's last paragraph holds an inline picture, whose Shape item
    // follows it: the paragraph still drops its last line's 8 px spacing, so
    // a column exactly one line tall reports no overflow.
    FlowFixture f;
    f.paragraphs = {stored_line_paragraph(0)};
    model::Picture pic;
    pic.common.treat_as_char = true;
    pic.common.width = 750;
    pic.common.height = 750;
    f.paragraphs[0].controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
    f.items = {text::PageItem::FullParagraph{0}, text::PageItem::Shape{0, 0}};
    f.column_height = 1000 / 75.0;
    ::testing::internal::CaptureStderr();
    f.run();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(f.engine.overflows.empty()) << err;
}

TEST(ColumnCursor, TreatAsCharTablesSharingAStoredLineStandSideBySide) {
    // Four 80 x 20 px treat-as-char tables, too wide for the 200 px line
    // together: the stored layout sets two on each of two lines. Left aligned
    // they stand at x 100 and 180 on the line at 100, then on the line at 120;
    // centred, each pair shares the 40 px left free.
    for (const auto& [alignment, left] : std::vector<std::pair<uint8_t, double>>{{0, 100.0}, {3, 120.0}}) {
        FlowFixture f;
        f.styles.para_styles[0].alignment = alignment;
        model::HwpParagraph p;
        for (int k = 0; k < 4; ++k)
            p.controls.push_back(model::Control::make<model::ControlKind::Table>(small_table(6000, 1500)));
        for (uint32_t start : {0u, 16u}) {
            model::LineSeg seg;
            seg.text_start = start;
            seg.vertical_pos = start == 0 ? 0 : 1500;
            seg.line_height = 1500;
            seg.baseline_distance = 1275;
            seg.segment_width = 15000;
            p.line_segs.push_back(seg);
        }
        f.paragraphs = {p};
        for (size_t k = 0; k < 4; ++k) f.items.push_back(text::PageItem::Table{0, k});
        const RenderNode body = f.run();
        std::vector<std::pair<double, double>> placed;
        for (const auto& c : body.children.at(0).children)
            if (c.is(RenderNodeKind::Table)) placed.emplace_back(c.bbox.x, c.bbox.y);
        const std::vector<std::pair<double, double>> want{
            {left, 100.0}, {left + 80, 100.0}, {left, 120.0}, {left + 80, 120.0}};
        EXPECT_EQ(placed, want) << dump_render_node(body);
    }
}

TEST(ColumnCursor, EachParagraphOfInlineTablesStandsBelowItsOwnSpacingBefore) {
    // 80 x 20 px treat-as-char tables under a 10 px spacing before. Two
    // paragraphs of one table each: the second stands below the first and its
    // own spacing (100 + 10 + 20 + 10). One paragraph of two tables on two
    // lines: its second table follows the first directly (100 + 10 + 20).
    struct Case {
        bool two_paragraphs;
        double second_top;
    };
    for (const Case& c : {Case{true, 140.0}, Case{false, 130.0}}) {
        FlowFixture f;
        f.styles.para_styles[0].spacing_before = 10.0;
        auto seg_at = [](int32_t vpos, uint32_t start) {
            model::LineSeg seg;
            seg.text_start = start;
            seg.vertical_pos = vpos;
            seg.line_height = 1500;
            seg.baseline_distance = 1275;
            seg.segment_width = 15000;
            return seg;
        };
        auto table_para = [&](int32_t vpos) {
            model::HwpParagraph p;
            p.controls.push_back(model::Control::make<model::ControlKind::Table>(small_table(6000, 1500)));
            p.line_segs.push_back(seg_at(vpos, 0));
            return p;
        };
        if (c.two_paragraphs) {
            f.paragraphs = {table_para(750), table_para(3000)};
            f.items = {text::PageItem::Table{0, 0}, text::PageItem::Table{1, 0}};
        } else {
            model::HwpParagraph p = table_para(750);
            p.controls.push_back(model::Control::make<model::ControlKind::Table>(small_table(6000, 1500)));
            p.line_segs.push_back(seg_at(2250, 8));
            f.paragraphs = {p};
            f.items = {text::PageItem::Table{0, 0}, text::PageItem::Table{0, 1}};
        }
        const RenderNode body = f.run();
        std::vector<double> tops;
        for (const auto& n : body.children.at(0).children)
            if (n.is(RenderNodeKind::Table)) tops.push_back(n.bbox.y);
        ASSERT_EQ(tops.size(), 2u) << dump_render_node(body);
        EXPECT_NEAR(tops[0], 110.0, 1e-6) << dump_render_node(body);
        EXPECT_NEAR(tops[1], c.second_top, 1e-6) << "two paragraphs " << c.two_paragraphs << "\n"
                                                 << dump_render_node(body);
    }
}

TEST(ColumnCursor, BorderSegmentsOfOneFillMergeWhenLessThanThirtyPixelsApart) {
    for (const auto& [gap, boxes] : std::vector<std::pair<double, size_t>>{{29.9, 1}, {30.0, 2}}) {
        ColumnFixture f;
        text::ResolvedBorderFill fill;
        fill.has_solid = true;
        fill.solid_color = 0x00FF00;
        f.styles.border_fills.push_back(fill);
        f.engine.paragraph_borders.push_back(ParagraphBorderSegment{100, 100, 200, 1, 120});
        f.engine.paragraph_borders.push_back(ParagraphBorderSegment{100, 120 + gap, 200, 1, 160 + gap});
        draw_paragraph_borders(f.engine, f.tree, f.column, f.styles);
        EXPECT_EQ(f.column.children.size(), boxes) << gap;
        EXPECT_TRUE(f.engine.paragraph_borders.empty());
        if (boxes == 1) {
            EXPECT_NEAR(f.column.children[0].bbox.height, 60 + gap, 1e-9);
        }
    }
}

model::HwpParagraph top_and_bottom_table_paragraph(uint32_t width,
                                                   model::TextWrap wrap = model::TextWrap::TopAndBottom,
                                                   model::VertRelTo rel = model::VertRelTo::Page) {
    model::HwpParagraph p;
    model::HwpTable t = small_table(width, 1500);
    t.common.treat_as_char = false;
    t.common.text_wrap = wrap;
    t.common.vert_rel_to = rel;
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    return p;
}

TEST(ColumnCursor, PageFloorsNeedEightyPercentOfTheBodyWidth) {
    // Body 200 px = 15000 HWPUNIT wide; 79 % gives no floor, 80 % does.
    for (const auto& [width, floors] : std::vector<std::pair<uint32_t, size_t>>{{11850, 0}, {12000, 1}}) {
        ColumnFixture f;
        f.paragraphs.push_back(top_and_bottom_table_paragraph(width));
        const SectionContext c = f.ctx();
        text::PageContent page;
        for (int i = 0; i < 2; ++i) {
            text::ColumnContent col;
            if (i == 0) col.items.push_back(text::PageItem::Table{0, 0});
            page.columns.push_back(col);
        }
        const auto got = collect_page_floors(f.engine, page, c, BoundingBox{100, 100, 200, 800});
        EXPECT_EQ(got.size(), floors) << width;
        if (floors) {
            EXPECT_NEAR(got.at(0), 120.0, 1e-9);  // body top + 20 px table
        }
    }
}

TEST(ColumnCursor, AWideObjectPlacedAgainstItsParagraphFloorsThePageFromThatParagraph) {
    // A top-and-bottom table across the body anchored to a paragraph that the
    // stored layout began at the body top floors every column below it; the
    // same paragraph begun 400 px down (below the body's top third) floors
    // nothing, where an offset counted from the body top would have.
    for (const auto& [vpos, floors] : std::vector<std::pair<int32_t, size_t>>{{0, 1}, {30000, 0}}) {
        ColumnFixture f;
        f.paragraphs.push_back(top_and_bottom_table_paragraph(15000, model::TextWrap::TopAndBottom,
                                                              model::VertRelTo::Para));
        f.paragraphs[0].line_segs = stored_line_paragraph(vpos + 1500).line_segs;
        const SectionContext c = f.ctx();
        text::PageContent page;
        for (int i = 0; i < 2; ++i) {
            text::ColumnContent col;
            if (i == 0) col.items.push_back(text::PageItem::Table{0, 0});
            page.columns.push_back(col);
        }
        const auto got = collect_page_floors(f.engine, page, c, BoundingBox{100, 100, 200, 800});
        EXPECT_EQ(got.size(), floors) << vpos;
        if (floors) {
            EXPECT_NEAR(got.at(0), 120.0, 1e-9);
        }
    }
}

TEST(ColumnCursor, AWideSquareTableOnThePageIsAPageFloorToo) {
    // A Square-wrapped table across the body on the page leaves no room
    // beside it: every column starts below it. Anchored to its paragraph it
    // is left to that paragraph's column.
    for (const auto& [rel, floors] : std::vector<std::pair<model::VertRelTo, size_t>>{
             {model::VertRelTo::Page, 1}, {model::VertRelTo::Paper, 1}, {model::VertRelTo::Para, 0}}) {
        ColumnFixture f;
        f.paragraphs.push_back(top_and_bottom_table_paragraph(15000, model::TextWrap::Square, rel));
        const SectionContext c = f.ctx();
        text::PageContent page;
        for (int i = 0; i < 2; ++i) {
            text::ColumnContent col;
            if (i == 0) col.items.push_back(text::PageItem::Table{0, 0});
            page.columns.push_back(col);
        }
        EXPECT_EQ(collect_page_floors(f.engine, page, c, BoundingBox{100, 100, 200, 800}).size(), floors);
    }
}

TEST(ColumnCursor, AHugeStoredLineSpacingBeforeTheSyncIsNoOverflow) {
    // After a table the cursor is synced to the table paragraph's stored
    // end; a line spacing of INT32_MAX there overflows no 32-bit sum of the
    // sync (the cursor offset saturates at INT32_MAX too).
    for (const int32_t spacing : {600, std::numeric_limits<int32_t>::max()}) {
        FlowFixture f;
        f.paragraphs = {top_and_bottom_table_paragraph(15000), stored_line_paragraph(1600)};
        f.paragraphs[0].line_segs = stored_line_paragraph(0).line_segs;
        f.paragraphs[0].line_segs[0].line_spacing = spacing;
        f.items = {text::PageItem::Table{0, 0}, text::PageItem::FullParagraph{1}};
        const RenderNode body = f.run();
        EXPECT_GE(line_top_of(body, 1), 100.0) << spacing;
    }
}

}  // namespace
}  // namespace drel::layout
