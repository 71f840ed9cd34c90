// Where the column flow continues below tables: the line a treat-as-char
// table stands on, the stored-position sync after a table, the outer margins
// of continued table pieces and the start of a paragraph whose first lines
// come before its table.
#include <gtest/gtest.h>

#include "renderer/layout/column_layout.h"
#include "renderer/layout/render_tree_dump.h"
#include "renderer/layout/ten_px_styles.h"

namespace drel::layout {
namespace {

constexpr double kPx = 96.0 / 7200.0;

model::LineSeg segment(int32_t vpos, int32_t height, int32_t spacing, uint32_t text_start = 0) {
    model::LineSeg seg;
    seg.text_start = text_start;
    seg.vertical_pos = vpos;
    seg.line_height = height;
    seg.text_height = height;
    seg.baseline_distance = height * 85 / 100;
    seg.line_spacing = spacing;
    seg.segment_width = 15000;  // the 200 px column
    return seg;
}

// One line "가" of 1000 HWPUNIT with 600 HWPUNIT spacing, stored at vpos.
model::HwpParagraph text_paragraph(int32_t vpos) {
    model::HwpParagraph p;
    p.text = "가";
    p.char_offsets = {0};
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    p.line_segs.push_back(segment(vpos, 1000, 600));
    return p;
}

model::HwpTable one_row_table(uint32_t rows, uint32_t row_height) {
    model::HwpTable t;
    t.common.width = 15000;
    t.common.height = rows * row_height;
    t.rows = static_cast<uint16_t>(rows);
    t.cols = 1;
    for (uint32_t r = 0; r < rows; ++r) {
        model::HwpCell cell;
        cell.row = static_cast<uint16_t>(r);
        cell.col_span = cell.row_span = 1;
        cell.width = 15000;
        cell.height = row_height;
        t.cells.push_back(cell);
    }
    return t;
}

model::HwpTable paragraph_table(uint32_t rows, uint32_t row_height) {
    model::HwpTable t = one_row_table(rows, row_height);
    t.common.treat_as_char = false;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.common.vert_align = model::VertAlign::Top;
    return t;
}

// A picture w x h HWPUNIT placed on the paper at (x, y).
model::Control paper_picture(model::TextWrap wrap, int32_t x, int32_t y, uint32_t w, uint32_t h) {
    model::Picture pic;
    pic.common.text_wrap = wrap;
    pic.common.vert_rel_to = model::VertRelTo::Paper;
    pic.common.horz_rel_to = model::HorzRelTo::Paper;
    pic.common.vertical_offset = y;
    pic.common.horizontal_offset = x;
    pic.common.width = w;
    pic.common.height = h;
    return model::Control::make<model::ControlKind::Picture>(std::move(pic));
}

struct Flow {
    text::ResolvedStyleSet styles = ten_px_styles();
    std::vector<model::HwpParagraph> paragraphs;
    std::vector<text::ComposedParagraph> composed;
    std::vector<text::WrapAroundPara> wrap;
    std::vector<text::PageItem> items;
    LayoutEngine engine = create_layout_engine(96);
    RenderTree tree = make_page_tree(800, 1000, 0);
    double height = 800;
    std::vector<PageLevelObject> objects;

    RenderNode run() {
        composed.clear();
        for (const auto& p : paragraphs) composed.push_back(text::compose_paragraph(p));
        const SectionContext ctx{paragraphs, composed, {}, wrap, styles, {}, 0, 0};
        text::PageContent page;
        text::ColumnContent col;
        col.items = items;
        page.columns.push_back(col);
        page.areas.page_width = 800;
        page.areas.page_height = 1000;
        page.areas.body_area = {100, 100, 200, height};
        page.areas.columns.push_back({100, 100, 200, height});
        RenderNode body = tree.make_node(BodyNode{}, BoundingBox{100, 100, 200, height});
        objects.clear();
        layout_column_items(engine, tree, body, objects, page, ctx, page_geometry(page.areas));
        return body;
    }
};

const RenderNode* first_of(const RenderNode& body, RenderNodeKind kind, uint64_t para) {
    for (const auto& n : body.children.at(0).children) {
        if (!n.is(kind)) continue;
        if (const auto* tl = n.as<TextLineNode>(); tl && tl->para_index && *tl->para_index == para) return &n;
        if (const auto* t = n.as<TableNode>(); t && t->source.para_index && *t->source.para_index == para) return &n;
    }
    return nullptr;
}

TEST(ColumnFlowPosition, TreatAsCharTableTakesTheSpacingOfTheLineItStandsOn) {
    // The table is control 1 (after a column definition) of a paragraph
    // without text: it stands on line segment 0, whose 600 HWPUNIT spacing
    // comes below it. The next paragraph starts at the stored 2100 + 600.
    Flow f;
    model::HwpParagraph host;
    host.controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(model::ColumnDef{}));
    model::HwpTable t = one_row_table(1, 2100);
    t.common.treat_as_char = true;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    host.line_segs.push_back(segment(0, 2100, 600));
    f.paragraphs = {host, text_paragraph(2700)};
    f.items = {text::PageItem::Table{0, 1}, text::PageItem::FullParagraph{1}};
    const RenderNode body = f.run();
    const RenderNode* table = first_of(body, RenderNodeKind::Table, 0);
    const RenderNode* line = first_of(body, RenderNodeKind::TextLine, 1);
    ASSERT_TRUE(table && line) << dump_render_tree(f.tree);
    EXPECT_NEAR(table->bbox.y, 100.0, 1e-9);
    EXPECT_NEAR(line->bbox.y, 100.0 + 2700 * kPx, 1e-9) << dump_render_node_line(*line);
}

TEST(ColumnFlowPosition, TextBelowAnInlineTableStartsUnderItsStoredLineWhenTheRowsComeOutShorter) {
    // The stored line holds the table at 2100 HWPUNIT; its row measures 1500.
    // The next paragraph starts below the stored line and its spacing; a
    // stored line more than two spacings + 1000 taller is not followed.
    for (const auto& [line_height, next] : std::vector<std::pair<int32_t, double>>{{2100, 2700}, {3800, 2100}}) {
        Flow f;
        model::HwpParagraph host;
        model::HwpTable t = one_row_table(1, 1500);
        t.common.treat_as_char = true;
        t.common.height = static_cast<uint32_t>(line_height);
        host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
        host.line_segs.push_back(segment(0, line_height, 600));
        f.paragraphs = {host, text_paragraph(line_height + 600)};
        f.items = {text::PageItem::Table{0, 0}, text::PageItem::FullParagraph{1}};
        const RenderNode body = f.run();
        const RenderNode* table = first_of(body, RenderNodeKind::Table, 0);
        const RenderNode* line = first_of(body, RenderNodeKind::TextLine, 1);
        ASSERT_TRUE(table && line) << dump_render_tree(f.tree);
        EXPECT_NEAR(table->bbox.height, 1500 * kPx, 1e-9) << dump_render_node_line(*table);
        EXPECT_NEAR(line->bbox.y, 100.0 + next * kPx, 1e-9) << line_height << " " << dump_render_node_line(*line);
    }
}

TEST(ColumnFlowPosition, TextBelowAnInlineTableOnALineOfItsOwnFollowsThatLine) {
    // "가", the table alone on line 1 (stored 2100 HWPUNIT tall, its row
    // measures 1800), "나" on line 2. The first line comes before the
    // table; "나" starts below the table's stored line and its spacing, at
    // its stored 4300 (the stored line counts from its own place, not from
    // the paragraph's first line).
    Flow f;
    model::HwpParagraph host;
    host.text = "가나";
    host.char_offsets = {0, 9};
    host.char_count = 11;
    host.char_shapes.push_back(model::CharShapeRef{0, 0});
    model::HwpTable t = one_row_table(1, 1800);
    t.common.treat_as_char = true;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    host.line_segs = {segment(0, 1000, 600, 0), segment(1600, 2100, 600, 1), segment(4300, 1000, 600, 9)};
    f.paragraphs = {host};
    f.items = {text::PageItem::PartialParagraph{0, 0, 1}, text::PageItem::Table{0, 0},
               text::PageItem::PartialParagraph{0, 2, 3}};
    const RenderNode body = f.run();
    const RenderNode* table = first_of(body, RenderNodeKind::Table, 0);
    ASSERT_TRUE(table) << dump_render_tree(f.tree);
    EXPECT_NEAR(table->bbox.y, 100.0 + 1600 * kPx, 1e-9) << dump_render_node_line(*table);
    const RenderNode* last = nullptr;
    for (const auto& n : body.children.at(0).children)
        if (n.is(RenderNodeKind::TextLine)) last = &n;
    ASSERT_TRUE(last) << dump_render_tree(f.tree);
    EXPECT_NEAR(last->bbox.y, 100.0 + 4300 * kPx, 1e-9) << dump_render_node_line(*last);
}

TEST(ColumnFlowPosition, SyncAfterATableDoesNotAddTheLineSpacingAgain) {
    // The stored page starts at vpos 9000. After the table the first sync
    // takes its origin from the cursor, which already stands below paragraph
    // 1's spacing: paragraph 2 follows paragraph 1 by 1000 + 600 HWPUNIT.
    Flow f;
    model::HwpParagraph host;
    model::HwpTable t = one_row_table(1, 2100);
    t.common.treat_as_char = true;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    host.line_segs.push_back(segment(9000, 2100, 600));
    f.paragraphs = {host, text_paragraph(11700), text_paragraph(13300), text_paragraph(14900)};
    f.items = {text::PageItem::Table{0, 0}, text::PageItem::FullParagraph{1}, text::PageItem::FullParagraph{2},
               text::PageItem::FullParagraph{3}};
    const RenderNode body = f.run();
    for (uint64_t p = 1; p <= 3; ++p) {
        const RenderNode* line = first_of(body, RenderNodeKind::TextLine, p);
        ASSERT_TRUE(line) << p;
        EXPECT_NEAR(line->bbox.y, 100.0 + (2700 + 1600 * double(p - 1)) * kPx, 1e-9) << dump_render_node_line(*line);
    }
}

TEST(ColumnFlowPosition, NegativeLineSpacingOfAParagraphBelowATableIsHonouredByTheSync) {
    // Paragraph 1 (below a table) ends its line with -300 HWPUNIT spacing,
    // which paragraph layout leaves out; the stored layout starts paragraph 2
    // at 2700 + 1000 - 300, and the sync moves the cursor up there.
    Flow f;
    model::HwpParagraph host;
    model::HwpTable t = one_row_table(1, 2100);
    t.common.treat_as_char = true;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    host.line_segs.push_back(segment(0, 2100, 600));
    model::HwpParagraph tight = text_paragraph(2700);
    tight.line_segs.front().line_spacing = -300;
    f.paragraphs = {host, tight, text_paragraph(3400), text_paragraph(5000)};
    f.items = {text::PageItem::Table{0, 0}, text::PageItem::FullParagraph{1}, text::PageItem::FullParagraph{2},
               text::PageItem::FullParagraph{3}};
    const RenderNode body = f.run();
    for (const auto& [p, vpos] : std::vector<std::pair<uint64_t, double>>{{1, 2700}, {2, 3400}, {3, 5000}}) {
        const RenderNode* line = first_of(body, RenderNodeKind::TextLine, p);
        ASSERT_TRUE(line) << p;
        EXPECT_NEAR(line->bbox.y, 100.0 + vpos * kPx, 1e-9) << dump_render_node_line(*line);
    }
}

TEST(ColumnFlowPosition, SquareTableOnThePaperStandsAtItsOffsetAndTextFollowsBelowItsMargin) {
    // A Square table anchored to the paper at 9000 HWPUNIT (120 px) whose
    // host line spans the column (no room beside it): the table stands at its
    // offset, the next paragraph one bottom margin (300) below it, without the
    // host line's spacing.
    Flow f;
    model::HwpParagraph host;
    model::HwpTable t = one_row_table(1, 1500);
    t.common.treat_as_char = false;
    t.common.text_wrap = model::TextWrap::Square;
    t.common.vert_rel_to = model::VertRelTo::Paper;
    t.common.horz_rel_to = model::HorzRelTo::Paper;
    t.common.vertical_offset = 9000;
    t.outer_margin[3] = 300;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    host.line_segs.push_back(segment(0, 1000, 600));
    f.paragraphs = {host, text_paragraph(3300)};
    f.items = {text::PageItem::Table{0, 0}, text::PageItem::FullParagraph{1}};
    const RenderNode body = f.run();
    const RenderNode* table = first_of(body, RenderNodeKind::Table, 0);
    const RenderNode* line = first_of(body, RenderNodeKind::TextLine, 1);
    ASSERT_TRUE(table && line) << dump_render_tree(f.tree);
    EXPECT_NEAR(table->bbox.y, 120.0, 1e-9) << dump_render_node_line(*table);
    EXPECT_NEAR(line->bbox.y, 120.0 + 1800 * kPx, 1e-9) << dump_render_node_line(*line);
}

TEST(ColumnFlowPosition, NegativeSpacingOfALineHoldingAnInlineDrawingObjectIsHonouredByTheSync) {
    // Paragraph 1 holds a flat treat-as-char line (its own Shape item after
    // the paragraph) on a 1800 HWPUNIT line with -720 spacing: paragraph 2
    // starts at the stored 2700 + 1800 - 720.
    Flow f;
    model::HwpParagraph host;
    model::HwpTable t = one_row_table(1, 2100);
    t.common.treat_as_char = true;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    host.line_segs.push_back(segment(0, 2100, 600));
    model::HwpParagraph ruled = text_paragraph(2700);
    ruled.line_segs.front() = segment(2700, 1800, -720);
    model::LineShape rule;
    rule.common.treat_as_char = true;
    rule.common.width = 9000;
    rule.common.height = 1;
    ruled.controls.push_back(model::Control::make<model::ControlKind::Shape>(model::ShapeObject{std::move(rule)}));
    ruled.char_offsets = {8};
    f.paragraphs = {host, ruled, text_paragraph(3780)};
    f.items = {text::PageItem::Table{0, 0}, text::PageItem::FullParagraph{1}, text::PageItem::Shape{1, 0},
               text::PageItem::FullParagraph{2}};
    const RenderNode body = f.run();
    const RenderNode* line = first_of(body, RenderNodeKind::TextLine, 2);
    ASSERT_TRUE(line) << dump_render_tree(f.tree);
    EXPECT_NEAR(line->bbox.y, 100.0 + 3780 * kPx, 1e-9) << dump_render_node_line(*line);
}

TEST(ColumnFlowPosition, LinesReachingIntoAFullWidthSquarePictureGoBelowIt) {
    // A Square picture on the paper from 160 to 200 px whose paragraph's line
    // spans the column: paragraphs 1 and 2 end above its top and stay;
    // paragraph 3 would reach into it and starts below it.
    Flow f;
    model::HwpParagraph host = text_paragraph(0);
    host.controls.push_back(paper_picture(model::TextWrap::Square, 7500, 12000, 15000, 3000));
    host.char_offsets = {8};
    f.paragraphs = {host, text_paragraph(1600), text_paragraph(3200), text_paragraph(7500)};
    f.items = {text::PageItem::FullParagraph{0}, text::PageItem::Shape{0, 0}, text::PageItem::FullParagraph{1},
               text::PageItem::FullParagraph{2}, text::PageItem::FullParagraph{3}};
    const RenderNode body = f.run();
    for (const auto& [p, y] : std::vector<std::pair<uint64_t, double>>{{1, 100 + 1600 * kPx}, {2, 100 + 3200 * kPx},
                                                                       {3, 200.0}}) {
        const RenderNode* line = first_of(body, RenderNodeKind::TextLine, p);
        ASSERT_TRUE(line) << p;
        EXPECT_NEAR(line->bbox.y, y, 1e-9) << dump_render_node_line(*line);
    }
}

TEST(ColumnFlowPosition, ContinuedPieceOfAParagraphTableKeepsItsOuterMargins) {
    // Rows 1..2 of a paragraph-anchored table at the column top: the piece
    // starts one top margin (300) down, the next paragraph one bottom margin
    // (450) below the piece.
    Flow f;
    model::HwpParagraph host;
    model::HwpTable t = paragraph_table(2, 1500);
    t.outer_margin[2] = 300;
    t.outer_margin[3] = 450;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    host.line_segs.push_back(segment(0, 1000, 600));
    f.paragraphs = {host, text_paragraph(2250)};
    text::PageItem::PartialTable piece;
    piece.para_index = 0;
    piece.control_index = 0;
    piece.start_row = 1;
    piece.end_row = 2;
    piece.is_continuation = true;
    f.items = {piece, text::PageItem::FullParagraph{1}};
    const RenderNode body = f.run();
    const RenderNode* table = first_of(body, RenderNodeKind::Table, 0);
    const RenderNode* line = first_of(body, RenderNodeKind::TextLine, 1);
    ASSERT_TRUE(table && line) << dump_render_tree(f.tree);
    EXPECT_NEAR(table->bbox.y, 100.0 + 300 * kPx, 1e-9) << dump_render_node_line(*table);
    EXPECT_NEAR(table->bbox.height, 1500 * kPx, 1e-9);
    EXPECT_NEAR(line->bbox.y, 100.0 + 2250 * kPx, 1e-9) << dump_render_node_line(*line);
}

TEST(ColumnFlowPosition, TableOffsetCountsFromTheFirstLineOfItsParagraph) {
    // The paragraph's first line comes as a partial range before its table;
    // the table's 2000 HWPUNIT offset counts from that line's top, not from
    // the cursor below it.
    Flow f;
    model::HwpParagraph host = text_paragraph(0);
    model::HwpTable t = paragraph_table(1, 1500);
    t.common.vertical_offset = 2000;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    host.char_offsets = {8};  // the table's slot first, then "가"
    host.line_segs.front().text_start = 0;
    f.paragraphs = {host, text_paragraph(3500)};
    f.items = {text::PageItem::PartialParagraph{0, 0, 1}, text::PageItem::Table{0, 0},
               text::PageItem::FullParagraph{1}};
    const RenderNode body = f.run();
    const RenderNode* table = first_of(body, RenderNodeKind::Table, 0);
    const RenderNode* line = first_of(body, RenderNodeKind::TextLine, 1);
    ASSERT_TRUE(table && line) << dump_render_tree(f.tree);
    EXPECT_NEAR(table->bbox.y, 100.0 + 2000 * kPx, 1e-9) << dump_render_node_line(*table);
    EXPECT_NEAR(line->bbox.y, 100.0 + 3500 * kPx, 1e-9) << dump_render_node_line(*line);
}

TEST(ColumnFlowPosition, TableOffsetReachingIntoTheSpacingUnderTheFirstLineIsKept) {
    // The offset (1100) puts the table below the line's text (1000) but in
    // its spacing (600): the table stands at the offset, not below the
    // spacing; the next paragraph follows the table directly.
    Flow f;
    model::HwpParagraph host = text_paragraph(0);
    model::HwpTable t = paragraph_table(1, 1500);
    t.common.vertical_offset = 1100;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    host.char_offsets = {8};
    f.paragraphs = {host, text_paragraph(2600)};
    f.items = {text::PageItem::PartialParagraph{0, 0, 1}, text::PageItem::Table{0, 0},
               text::PageItem::FullParagraph{1}};
    const RenderNode body = f.run();
    const RenderNode* table = first_of(body, RenderNodeKind::Table, 0);
    const RenderNode* line = first_of(body, RenderNodeKind::TextLine, 1);
    ASSERT_TRUE(table && line) << dump_render_tree(f.tree);
    EXPECT_NEAR(table->bbox.y, 100.0 + 1100 * kPx, 1e-9) << dump_render_node_line(*table);
    EXPECT_NEAR(line->bbox.y, 100.0 + 2600 * kPx, 1e-9) << dump_render_node_line(*line);
}

TEST(ColumnFlowPosition, InlineTableEndingTheColumnTakesNoLineSpacingBelowIt) {
    // The column ends 1 px below the table; the line's 600 HWPUNIT (8 px)
    // spacing would reach past it, but the column's last item drops it.
    Flow f;
    f.height = 2100 * kPx + 1.0;
    model::HwpParagraph host;
    model::HwpTable t = one_row_table(1, 2100);
    t.common.treat_as_char = true;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    host.line_segs.push_back(segment(0, 2100, 600));
    f.paragraphs = {host};
    f.items = {text::PageItem::Table{0, 0}};
    ::testing::internal::CaptureStderr();
    f.run();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(f.engine.overflows.empty()) << err;
}

TEST(ColumnFlowPosition, PageAnchoredTableAlignedToTheBottomEndsAtTheBodyBottom) {
    Flow f;
    model::HwpParagraph host;
    model::HwpTable t = paragraph_table(1, 1500);
    t.common.vert_rel_to = model::VertRelTo::Page;
    t.common.vert_align = model::VertAlign::Bottom;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    host.line_segs.push_back(segment(0, 1000, 600));
    f.paragraphs = {host};
    f.items = {text::PageItem::Table{0, 0}};
    const RenderNode body = f.run();
    const RenderNode* table = first_of(body, RenderNodeKind::Table, 0);
    ASSERT_TRUE(table) << dump_render_tree(f.tree);
    EXPECT_NEAR(table->bbox.y + table->bbox.height, 900.0, 1e-9) << dump_render_node_line(*table);
    EXPECT_TRUE(f.engine.overflows.empty());
}

TEST(ColumnFlowPosition, TableBehindTheTextKeepsTheStoredOriginForTheNextParagraph) {
    // The middle paragraph holds only a table behind the text; it takes no
    // room in the flow, but its own stored line (1600..3200) does. The next
    // paragraph still follows the stored positions from the column's origin.
    Flow f;
    model::HwpParagraph host;
    model::HwpTable t = paragraph_table(1, 1500);
    t.common.text_wrap = model::TextWrap::BehindText;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    host.line_segs.push_back(segment(1600, 1000, 600));
    f.paragraphs = {text_paragraph(0), host, text_paragraph(3200)};
    f.items = {text::PageItem::FullParagraph{0}, text::PageItem::Shape{1, 0}, text::PageItem::FullParagraph{2}};
    const RenderNode body = f.run();
    const RenderNode* line = first_of(body, RenderNodeKind::TextLine, 2);
    ASSERT_TRUE(line) << dump_render_tree(f.tree);
    EXPECT_NEAR(line->bbox.y, 100.0 + 3200 * kPx, 1e-9) << dump_render_node_line(*line);
}

TEST(ColumnFlowPosition, FirstPieceOfATableWithANegativeOffsetStaysAtTheFlow) {
    // A paragraph table whose offset points 3000 HWPUNIT above its paragraph
    // is cut after its first row: the piece starts where the flow is, below
    // the paragraph before it, as a whole table would.
    Flow f;
    model::HwpParagraph host;
    model::HwpTable t = paragraph_table(2, 1500);
    t.common.vertical_offset = -3000;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    host.line_segs.push_back(segment(1600, 1000, 600));
    f.paragraphs = {text_paragraph(0), host};
    text::PageItem::PartialTable piece;
    piece.para_index = 1;
    piece.control_index = 0;
    piece.start_row = 0;
    piece.end_row = 1;
    f.items = {text::PageItem::FullParagraph{0}, piece};
    const RenderNode body = f.run();
    const RenderNode* table = first_of(body, RenderNodeKind::Table, 1);
    ASSERT_TRUE(table) << dump_render_tree(f.tree);
    EXPECT_NEAR(table->bbox.y, 100.0 + 1600 * kPx, 1e-9) << dump_render_node_line(*table);
}

TEST(ColumnFlowPosition, FullWidthLinesRunOnBesideANarrowSquarePicture) {
    // The same picture 40 px wide at the column's right edge: the stored
    // full-width lines run on past it, paragraph 3 stays at its stored place.
    Flow f;
    model::HwpParagraph host = text_paragraph(0);
    host.controls.push_back(paper_picture(model::TextWrap::Square, 19500, 12000, 3000, 3000));
    host.char_offsets = {8};
    f.paragraphs = {host, text_paragraph(1600), text_paragraph(3200), text_paragraph(4800)};
    f.items = {text::PageItem::FullParagraph{0}, text::PageItem::Shape{0, 0}, text::PageItem::FullParagraph{1},
               text::PageItem::FullParagraph{2}, text::PageItem::FullParagraph{3}};
    const RenderNode body = f.run();
    const RenderNode* line = first_of(body, RenderNodeKind::TextLine, 3);
    ASSERT_TRUE(line) << dump_render_tree(f.tree);
    EXPECT_NEAR(line->bbox.y, 100 + 4800 * kPx, 1e-9) << dump_render_node_line(*line);
}

// A picture set against its paragraph and column: behind the text it goes to
// the page's objects drawn under the text (its paragraph's lines were laid out
// before it); otherwise it stays in the column, drawn after those lines.
TEST(ColumnFlowPosition, PictureBehindTheTextIsDrawnUnderTheLinesLaidOutBeforeIt) {
    for (const auto wrap : {model::TextWrap::BehindText, model::TextWrap::InFrontOfText, model::TextWrap::Square}) {
        Flow f;
        model::HwpParagraph host = text_paragraph(0);
        model::Control pic = paper_picture(wrap, 750, 0, 3000, 3000);
        pic.picture()->common.vert_rel_to = model::VertRelTo::Para;
        pic.picture()->common.horz_rel_to = model::HorzRelTo::Column;
        pic.picture()->common.z_order = 7;
        host.controls.push_back(std::move(pic));
        host.char_offsets = {8};
        f.paragraphs = {host};
        f.items = {text::PageItem::FullParagraph{0}, text::PageItem::Shape{0, 0}};
        const RenderNode body = f.run();
        const RenderNode& column = body.children.at(0);
        size_t in_column = 0;
        for (const auto& n : column.children) in_column += n.is(RenderNodeKind::Image);
        const bool behind = wrap == model::TextWrap::BehindText;
        ASSERT_TRUE(first_of(body, RenderNodeKind::TextLine, 0)) << dump_render_node(column);
        EXPECT_EQ(in_column, behind ? 0u : 1u) << int(wrap) << dump_render_node(column);
        ASSERT_EQ(f.objects.size(), behind ? 1u : 0u) << int(wrap);
        if (!behind) continue;
        EXPECT_EQ(f.objects[0].layer, 0);
        EXPECT_EQ(f.objects[0].z_order, 7);
        EXPECT_TRUE(f.objects[0].node.is(RenderNodeKind::Image)) << dump_render_node(f.objects[0].node);
        EXPECT_NEAR(f.objects[0].node.bbox.x, 110.0, 1e-9);
        EXPECT_NEAR(f.objects[0].node.bbox.y, 100.0, 1e-9);
    }
}

TEST(ColumnFlowPosition, FirstPieceOfAParagraphsSecondTableStartsBelowTheFirstTable) {
    // A paragraph with two paragraph-anchored tables, the second 75 HWPUNIT
    // below the paragraph's top: pagination cut the second table's first
    // piece to the room below the first table, so the piece starts there,
    // not over the first table at the paragraph's top.
    Flow f;
    model::HwpParagraph host;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(paragraph_table(2, 1500)));
    model::HwpTable second = paragraph_table(2, 1500);
    second.common.vertical_offset = 75;
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(second)));
    host.line_segs.push_back(segment(0, 1000, 0));
    f.paragraphs = {host};
    text::PageItem::PartialTable piece;
    piece.para_index = 0;
    piece.control_index = 1;
    piece.start_row = 0;
    piece.end_row = 1;
    f.items = {text::PageItem::Table{0, 0}, piece};
    const RenderNode body = f.run();
    std::vector<const RenderNode*> tables;
    for (const auto& n : body.children.at(0).children)
        if (n.is(RenderNodeKind::Table)) tables.push_back(&n);
    ASSERT_EQ(tables.size(), 2u) << dump_render_tree(f.tree);
    EXPECT_NEAR(tables[0]->bbox.y, 100.0, 1e-9);
    EXPECT_NEAR(tables[1]->bbox.y, 100.0 + 3000 * kPx + 75 * kPx, 1e-9) << dump_render_node_line(*tables[1]);
}

TEST(ColumnFlowPosition, TableWhoseLineStandsAboveItsParagraphsFloatingObjectIsNotPushedBelowIt) {
    // The table's paragraph also holds a top-and-bottom picture on the paper
    // from 200 to 240 px; the paragraph starts at 121.3 px, its line ends
    // above the picture, and its table stays where the line puts it (objects
    // do not push one another). A paragraph whose line would reach into the
    // picture still starts below it.
    for (const auto& [start, table_y] : std::vector<std::pair<int32_t, double>>{{1600, 100 + 1600 * kPx},
                                                                               {7200, 240.0}}) {
        Flow f;
        model::HwpParagraph host;
        host.controls.push_back(model::Control::make<model::ControlKind::Table>(paragraph_table(2, 1500)));
        host.controls.push_back(paper_picture(model::TextWrap::TopAndBottom, 15000, 15000, 3000, 3000));
        host.line_segs.push_back(segment(start, 1000, 0));
        model::HwpParagraph before = text_paragraph(0);
        before.line_segs[0].line_height = start - 600;
        before.line_segs[0].text_height = start - 600;
        f.paragraphs = {before, host};
        f.items = {text::PageItem::FullParagraph{0}, text::PageItem::Table{1, 0}, text::PageItem::Shape{1, 1}};
        const RenderNode body = f.run();
        const RenderNode* table = first_of(body, RenderNodeKind::Table, 1);
        ASSERT_TRUE(table) << dump_render_tree(f.tree);
        EXPECT_NEAR(table->bbox.y, table_y, 1e-9) << start;
    }
}

TEST(ColumnFlowPosition, ParagraphBelowATopAndBottomTableStartsAtItsBottomWithoutItsSpacingBefore) {
    // A two-row table (40 px) below its empty host line (1000 + 600), then
    // a paragraph with spacing before: its line stands at the table's bottom,
    // the spacing lying in the room the table took, unless the spacing,
    // counted from where the flow would stand without the table, reaches
    // further down. A piece going on from an earlier page has the flow at the
    // column top.
    struct Case {
        bool continued;
        double spacing_before;
        double line_y;
    };
    const double host_end = 100 + 1600 * kPx;
    for (const Case& c : std::vector<Case>{{false, 0.0, 140.0},
                                           {false, 10.0, 140.0},
                                           {false, 30.0, host_end + 30.0},
                                           {true, 10.0, 140.0},
                                           {true, 50.0, 150.0}}) {
        Flow f;
        text::ResolvedParaStyle spaced = f.styles.para_styles.at(0);
        spaced.spacing_before = c.spacing_before;
        f.styles.para_styles.push_back(spaced);
        model::HwpParagraph host;
        host.controls.push_back(model::Control::make<model::ControlKind::Table>(paragraph_table(2, 1500)));
        host.line_segs.push_back(segment(0, 1000, 600));
        model::HwpParagraph next = text_paragraph(3000);
        next.para_shape_id = 1;
        f.paragraphs = {host, next};
        if (c.continued) {
            text::PageItem::PartialTable piece;
            piece.para_index = 0;
            piece.control_index = 0;
            piece.start_row = 0;
            piece.end_row = 2;
            piece.is_continuation = true;
            f.items = {piece, text::PageItem::FullParagraph{1}};
        } else {
            f.items = {text::PageItem::Table{0, 0}, text::PageItem::FullParagraph{1}};
        }
        const RenderNode body = f.run();
        const RenderNode* table = first_of(body, RenderNodeKind::Table, 0);
        const RenderNode* line = first_of(body, RenderNodeKind::TextLine, 1);
        ASSERT_TRUE(table && line) << dump_render_tree(f.tree);
        EXPECT_NEAR(table->bbox.y + table->bbox.height, 140.0, 1e-9) << dump_render_node_line(*table);
        EXPECT_NEAR(line->bbox.y, c.line_y, 1e-9)
            << (c.continued ? "piece" : "table") << " " << c.spacing_before << ": " << dump_render_node_line(*line);
    }
}

}  // namespace
}  // namespace drel::layout
