// Lines set around objects in the column flow: the stored layout's narrower
// pieces beside an object, lines that continue below an object anchored
// inside their paragraph, and treat-as-char objects standing on their line.
// The stored segments of the fixtures are those of real documents showing
// each case (positions in HWPUNIT, as the authoring program stored them).
#include <gtest/gtest.h>

#include "renderer/layout/column_layout.h"
#include "renderer/layout/render_tree_dump.h"
#include "renderer/layout/ten_px_styles.h"

namespace drel::layout {
namespace {

constexpr double kPx = 96.0 / 7200.0;
constexpr int32_t kColumn = 42520;  // a 566.9 px column (A4 with 30 mm margins)

model::LineSeg segment(int32_t vpos, int32_t height, int32_t spacing, int32_t start = 0, int32_t width = kColumn,
                       uint32_t text_start = 0) {
    model::LineSeg seg;
    seg.text_start = text_start;
    seg.vertical_pos = vpos;
    seg.line_height = height;
    seg.text_height = height;
    seg.baseline_distance = height * 85 / 100;
    seg.line_spacing = spacing;
    seg.column_start = start;
    seg.segment_width = width;
    return seg;
}

// A paragraph of `text` ("가" letters, 10 px each) on the given segments.
model::HwpParagraph paragraph(std::string text, std::vector<model::LineSeg> segs) {
    model::HwpParagraph p;
    p.text = std::move(text);
    size_t n = 0;
    for (size_t pos = 0; pos < p.text.size(); pos += 3) p.char_offsets.push_back(uint32_t(n++));
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    p.line_segs = std::move(segs);
    p.char_count = uint32_t(n + 1);
    return p;
}

std::string letters(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "가";
    return s;
}

struct Flow {
    text::ResolvedStyleSet styles = ten_px_styles();
    std::vector<model::HwpParagraph> paragraphs;
    std::vector<text::PageItem> items;
    LayoutEngine engine = create_layout_engine(96);
    RenderTree tree = make_page_tree(800, 1200, 0);
    double width = kColumn * kPx;

    RenderNode run() {
        std::vector<text::ComposedParagraph> composed;
        for (const auto& p : paragraphs) composed.push_back(text::compose_paragraph(p));
        const SectionContext ctx{paragraphs, composed, {}, {}, styles, {}, 0, 0};
        text::PageContent page;
        text::ColumnContent col;
        col.items = items;
        page.columns.push_back(col);
        page.areas.page_width = 800;
        page.areas.page_height = 1200;
        page.areas.body_area = {100, 100, width, 1000};
        page.areas.columns.push_back({100, 100, width, 1000});
        RenderNode body = tree.make_node(BodyNode{}, BoundingBox{100, 100, width, 1000});
        std::vector<PageLevelObject> objects;
        layout_column_items(engine, tree, body, objects, page, ctx, page_geometry(page.areas));
        return body;
    }
};

std::vector<const RenderNode*> lines_of(const RenderNode& body, uint64_t para) {
    std::vector<const RenderNode*> out;
    for (const auto& n : body.children.at(0).children)
        if (const auto* tl = n.as<TextLineNode>(); tl && tl->para_index && *tl->para_index == para) out.push_back(&n);
    return out;
}

TEST(ObjectsInFlow, LinesStandInTheNarrowerPieceTheStoredLayoutSetThemIn) {
    // hwpxlib err20230426-chart, page 3: a Square chart 32250 wide at the
    // column's left edge; its paragraph and the ones after it were set to
    // its right (column_start 32250, width 10270), one of them on two lines.
    // A line spanning the column is set between the paragraph's margins.
    Flow f;
    f.paragraphs = {paragraph(letters(3), {segment(24576, 1000, 600)}),
                    paragraph(letters(3), {segment(26176, 1000, 600, 32250, 10270)}),
                    paragraph(letters(20), {segment(29376, 1000, 600, 32250, 10270),
                                            segment(30976, 1000, 600, 32250, 10270, 10)})};
    f.items = {text::PageItem::FullParagraph{0}, text::PageItem::FullParagraph{1}, text::PageItem::FullParagraph{2}};
    const RenderNode body = f.run();
    struct Want {
        uint64_t para;
        size_t lines;
        double x, width;
    };
    for (const Want& w : {Want{0, 1, 0.0, kColumn * kPx}, Want{1, 1, 32250 * kPx, 10270 * kPx},
                          Want{2, 2, 32250 * kPx, 10270 * kPx}}) {
        const auto lines = lines_of(body, w.para);
        ASSERT_EQ(lines.size(), w.lines) << dump_render_tree(f.tree);
        for (const RenderNode* line : lines) {
            const auto& seg = *line->as<TextLineNode>()->segment;
            EXPECT_NEAR(seg.x, w.x, 1e-6) << w.para << " " << dump_render_node_line(*line);
            EXPECT_NEAR(seg.width, w.width, 1e-6) << w.para;
            EXPECT_NEAR(line->bbox.x, 100.0 + w.x, 1e-6) << w.para;
            EXPECT_NEAR(line->bbox.width, w.width, 1e-6) << w.para;
        }
    }
}

TEST(ObjectsInFlow, StoredPieceOutsideTheMarginsOrOfLinesWeComposedIsNotFollowed) {
    // A paragraph with a 2000 HWPUNIT left margin whose stored piece starts
    // at 0 (written by a program that leaves margins out of the piece), and a
    // narrower piece of lines we composed ourselves: both keep the margin box.
    for (const bool reflowed : {false, true}) {
        Flow f;
        f.styles.para_styles[0].margin_left = 2000 * kPx;
        model::HwpParagraph p = paragraph(letters(3), {segment(0, 1000, 600, reflowed ? 2000 : 0,
                                                               reflowed ? 20000 : kColumn - 2000)});
        p.line_segs_reflowed = reflowed;
        f.paragraphs = {p};
        f.items = {text::PageItem::FullParagraph{0}};
        const RenderNode body = f.run();
        const auto lines = lines_of(body, 0);
        ASSERT_EQ(lines.size(), 1u) << dump_render_tree(f.tree);
        EXPECT_NEAR(lines[0]->bbox.x, 100.0 + 2000 * kPx, 1e-6) << reflowed;
        EXPECT_NEAR(lines[0]->bbox.width, (kColumn - 2000) * kPx, 1e-6) << reflowed;
    }
}

TEST(ObjectsInFlow, LineRaisedByAnInlineObjectKeepsTheNextLineBelowIt) {
    // pyhwpx ccl-license-mark: a 6925 x 2350 treat-as-char object after two
    // letters raises the first line to 2350 (baseline 1997); the second line
    // is stored at 2950. For a picture and for a drawing object (whose own
    // line keeps the font's height) the second line stands there, below the
    // object, and so does the next paragraph.
    for (const bool picture : {true, false}) {
        Flow f;
        model::HwpParagraph p = paragraph("가가가가가", {segment(0, 2350, 600), segment(2950, 1000, 600, 0, kColumn, 11)});
        p.line_segs[0].baseline_distance = 1997;
        p.char_offsets = {0, 1, 10, 11, 12};
        p.char_count = 14;
        model::CommonObjAttr common;
        common.treat_as_char = true;
        common.width = 6925;
        common.height = 2350;
        if (picture) {
            model::Picture pic;
            pic.common = common;
            p.controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
        } else {
            model::RectangleShape r;
            r.common = common;
            p.controls.push_back(model::Control::make<model::ControlKind::Shape>(model::ShapeObject{std::move(r)}));
        }
        f.paragraphs = {p, paragraph(letters(2), {segment(4550, 1000, 600)})};
        f.items = {text::PageItem::FullParagraph{0}, text::PageItem::Shape{0, 0}, text::PageItem::FullParagraph{1}};
        const RenderNode body = f.run();
        const auto first = lines_of(body, 0);
        const auto next = lines_of(body, 1);
        ASSERT_EQ(first.size(), 2u) << dump_render_tree(f.tree);
        ASSERT_EQ(next.size(), 1u);
        EXPECT_NEAR(first[1]->bbox.y, 100.0 + 2950 * kPx, 1e-6) << picture;
        EXPECT_NEAR(next[0]->bbox.y, 100.0 + 4550 * kPx, 1e-6) << picture;
    }
}

}  // namespace
}  // namespace drel::layout
