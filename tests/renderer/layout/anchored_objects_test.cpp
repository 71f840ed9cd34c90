// Objects anchored inside their paragraph that the text does not run over,
// paginated and laid out: the lines above the object's top stay there, the
// lines that would run into it go below it, and the paragraph after follows
// where the stored layout put it.
#include <gtest/gtest.h>

#include "renderer/layout/paginated_page.h"
#include "renderer/layout/render_tree_dump.h"

namespace drel::layout {
namespace {

constexpr double kPx = 96.0 / 7200.0;
constexpr int32_t kWidth = 48000;

model::ColumnDef one_column() {
    model::ColumnDef d;
    d.column_count = 1;
    return d;
}

model::LineSeg line(int32_t vpos, uint32_t text_start, int32_t width = kWidth) {
    model::LineSeg seg;
    seg.text_start = text_start;
    seg.vertical_pos = vpos;
    seg.line_height = seg.text_height = 1000;
    seg.baseline_distance = 850;
    seg.line_spacing = 600;
    seg.segment_width = width;
    return seg;
}

// `chars` letters after the object's slot (8 units), on lines starting at the
// given characters and stored positions.
model::HwpParagraph host(size_t chars, const std::vector<std::pair<uint32_t, int32_t>>& lines) {
    model::HwpParagraph p;
    for (size_t i = 0; i < chars; ++i) {
        p.text += "가";
        p.char_offsets.push_back(uint32_t(8 + i));
    }
    p.char_count = uint32_t(8 + chars + 1);
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    for (const auto& [first_char, vpos] : lines)
        p.line_segs.push_back(line(vpos, first_char == 0 ? 0 : 8 + first_char));
    return p;
}

model::HwpParagraph plain(int32_t vpos) {
    model::HwpParagraph p = host(2, {{0, vpos}});
    p.char_offsets = {0, 1};
    p.char_count = 3;
    return p;
}

enum class Kind { Picture, Shape, Table };

model::Control object(Kind kind, int32_t offset, uint32_t width, uint32_t height) {
    model::CommonObjAttr c;
    c.text_wrap = model::TextWrap::TopAndBottom;
    c.vert_rel_to = model::VertRelTo::Para;
    c.vert_align = model::VertAlign::Top;
    c.horz_rel_to = model::HorzRelTo::Column;
    c.vertical_offset = offset;
    c.width = width;
    c.height = height;
    if (kind == Kind::Picture) {
        model::Picture pic;
        pic.common = c;
        return model::Control::make<model::ControlKind::Picture>(std::move(pic));
    }
    if (kind == Kind::Shape) {
        model::RectangleShape r;
        r.common = c;
        return model::Control::make<model::ControlKind::Shape>(model::ShapeObject{std::move(r)});
    }
    model::HwpTable t;
    t.common = c;
    t.rows = t.cols = 1;
    model::HwpCell cell;
    cell.row_span = cell.col_span = 1;
    cell.width = width;
    cell.height = height;
    t.cells.push_back(cell);
    return model::Control::make<model::ControlKind::Table>(std::move(t));
}

// The y of each line box of paragraph `para` on the first page.
std::vector<double> line_tops(const Laid& laid, uint64_t para) {
    std::vector<double> out;
    if (laid.pages.empty()) return out;
    for (const auto& [p, x, y, w] : body_lines(laid.pages[0]))
        if (p == para) out.push_back(y);
    return out;
}

TEST(AnchoredObjects, TextGoesBelowAPictureAtItsParagraphsTop) {
    // pyhwp sample-5017-pics, paragraph 7: a top-and-bottom picture of
    // 16138 x 9682 at offset 0 of its paragraph, which starts a page; the
    // paragraph's one line is stored at 9682, right below the picture. An
    // empty paragraph's line stays at its top beside its picture
    // (hwpjs basicsReport, paragraph 28).
    for (const bool empty : {false, true}) {
        model::HwpParagraph p = host(empty ? 0 : 11, {{0, empty ? 0 : 9682}});
        p.controls.push_back(object(Kind::Picture, 0, 16138, 9682));
        const Laid laid = paginate_and_lay({p}, one_column());
        const auto tops = line_tops(laid, 0);
        ASSERT_EQ(tops.size(), 1u) << dump_render_tree(laid.pages.at(0));
        EXPECT_NEAR(tops[0], empty ? 0.0 : 9682 * kPx, 1e-6) << empty;
    }
}

TEST(AnchoredObjects, LinesAboveTheObjectStayAndTheRestGoBelowIt) {
    // A paragraph of four lines (1000 + 600 each) holding an object 3000
    // tall at offset 3000: lines 0 and 1 end above it, line 2 would run into
    // it and goes to its bottom (6000), line 3 follows; the next paragraph
    // starts below them at 9200. The same for a picture, a drawing object
    // and a table.
    for (const Kind kind : {Kind::Picture, Kind::Shape, Kind::Table}) {
        model::HwpParagraph p = host(8, {{0, 0}, {2, 1600}, {4, 6000}, {6, 7600}});
        p.controls.push_back(object(kind, 3000, 20000, 3000));
        const Laid laid = paginate_and_lay({p, plain(9200)}, one_column());
        ASSERT_EQ(laid.pages.size(), 1u);
        const auto tops = line_tops(laid, 0);
        ASSERT_EQ(tops.size(), 4u) << dump_render_tree(laid.pages[0]);
        const std::vector<double> want{0.0, 1600 * kPx, 6000 * kPx, 7600 * kPx};
        for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(tops[k], want[k], 1e-6) << int(kind) << " line " << k;
        const auto next = line_tops(laid, 1);
        ASSERT_EQ(next.size(), 1u);
        EXPECT_NEAR(next[0], 9200 * kPx, 1e-6) << int(kind);
    }
}

TEST(AnchoredObjects, PaginationReservesTheObjectTheLinesGoBelow) {
    // The same paragraph with a drawing object on a page 9800 tall: its
    // lines end at 8600, so a paragraph of 1000 after it goes to page 2.
    model::HwpParagraph p = host(8, {{0, 0}, {2, 1600}, {4, 6000}, {6, 7600}});
    p.controls.push_back(object(Kind::Shape, 3000, 20000, 3000));
    const Laid laid = paginate_and_lay({p, plain(9200)}, one_column(), kWidth, 9800);
    ASSERT_EQ(laid.pagination.pages.size(), 2u);
}

// A top-and-bottom rectangle or picture of w x h at offset 4000, turned by
// `angle` degrees and flipped as asked, drawn at its current size cw x ch.
model::Control turned_object(Kind kind, uint32_t w, uint32_t h, int16_t angle, uint32_t cw, uint32_t ch,
                             bool flip_h = false, bool flip_v = false) {
    model::Control c = object(kind, 4000, w, h);
    model::ShapeComponent& k = kind == Kind::Picture ? const_cast<model::Picture*>(c.picture())->component
                                                     : const_cast<model::ShapeObject*>(c.shape())->component();
    k.rotation = angle;
    k.horz_flip = flip_h;
    k.vert_flip = flip_v;
    k.org_width = k.cur_width = cw;
    k.org_height = k.cur_height = ch;
    return c;
}

model::Control turned_rectangle(uint32_t w, uint32_t h, int16_t angle, uint32_t cw, uint32_t ch) {
    return turned_object(Kind::Shape, w, h, angle, cw, ch);
}

// The node drawing a rectangle or picture object.
const RenderNode* drawn_object(const RenderNode& root, Kind kind) {
    const auto nodes =
        find_render_nodes(root, kind == Kind::Picture ? RenderNodeKind::Image : RenderNodeKind::Rectangle);
    return nodes.size() == 1 ? nodes[0] : nullptr;
}

TEST(AnchoredObjects, LinesKeepClearOfATurnedObjectAsItIsDrawn) {
    // A paragraph of four lines (1000 + 600 each) holding a rectangle of
    // 6000 x 2000 at offset 4000. Turned a quarter about its centre (5000)
    // it is drawn from 2000 to 8000: line 1 would run into it and goes to
    // 8000. The authoring program stores the turned box (2000 x 6000, drawn
    // 6000 x 2000), which stands from 4000 to 10000 and holds the drawing.
    struct Case {
        const char* name;
        uint32_t w, h;
        int16_t angle;
        uint32_t cw, ch;
        std::vector<double> tops;
        double object_top, object_bottom;
    };
    const std::vector<Case> cases{
        {"not turned", 6000, 2000, 0, 6000, 2000, {0, 1600, 6000, 7600}, 4000, 6000},
        {"turned, box unturned", 6000, 2000, 90, 6000, 2000, {0, 8000, 9600, 11200}, 2000, 8000},
        {"turned the other way", 6000, 2000, 270, 6000, 2000, {0, 8000, 9600, 11200}, 2000, 8000},
        {"half turned", 6000, 2000, 180, 6000, 2000, {0, 1600, 6000, 7600}, 4000, 6000},
        {"turned, box of the turn", 2000, 6000, 90, 6000, 2000, {0, 1600, 10000, 11600}, 4000, 10000},
    };
    for (const Kind kind : {Kind::Shape, Kind::Picture})
        for (const Case& t : cases) {
            const std::string name = std::string(kind == Kind::Picture ? "picture, " : "rectangle, ") + t.name;
            model::HwpParagraph p = host(8, {{0, 0}, {2, 1600}, {4, 3200}, {6, 4800}});
            p.controls.push_back(turned_object(kind, t.w, t.h, t.angle, t.cw, t.ch));
            const Laid laid = paginate_and_lay({p}, one_column());
            ASSERT_EQ(laid.pages.size(), 1u) << name;
            const auto tops = line_tops(laid, 0);
            ASSERT_EQ(tops.size(), 4u) << name << "\n" << dump_render_tree(laid.pages[0]);
            for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(tops[k], t.tops[k] * kPx, 1e-6) << name << " line " << k;
            // The drawing stands where the lines leave room for it.
            const RenderNode* node = drawn_object(laid.pages[0].root, kind);
            ASSERT_NE(node, nullptr) << name << "\n" << dump_render_tree(laid.pages[0]);
            const BoundingBox* drawn = &node->bbox;
            const bool quarter = t.angle % 180 != 0;
            const double top = quarter ? drawn->y + drawn->height / 2 - drawn->width / 2 : drawn->y;
            const double height = quarter ? drawn->width : drawn->height;
            EXPECT_NEAR(top, t.object_top * kPx, 1e-6) << name;
            EXPECT_NEAR(top + height, t.object_bottom * kPx, 1e-6) << name;
        }
}

// A picture of the text flow is drawn turned and flipped as its component
// stores, about its box's centre; its border with it.
TEST(AnchoredObjects, APictureIsDrawnTurnedAndFlippedAsStored) {
    struct Case {
        const char* name;
        int16_t angle;
        bool flip_h, flip_v;
    };
    const std::vector<Case> cases{
        {"as it is", 0, false, false},   {"flipped left to right", 0, true, false},
        {"flipped upside down", 0, false, true}, {"turned a quarter", 90, false, false},
        {"turned 30, both flips", 30, true, true},
    };
    for (const bool framed : {false, true})
        for (const Case& t : cases) {
            const std::string name = std::string(framed ? "framed, " : "") + t.name;
            model::HwpParagraph p = host(8, {{0, 0}, {2, 1600}, {4, 3200}, {6, 4800}});
            p.controls.push_back(turned_object(Kind::Picture, 6000, 2000, t.angle, 6000, 2000, t.flip_h, t.flip_v));
            if (framed) {
                model::Picture& pic = *const_cast<model::Picture*>(p.controls.back().picture());
                pic.border.attr = 1;
                pic.border.width = 100;
            }
            const Laid laid = paginate_and_lay({p}, one_column());
            ASSERT_EQ(laid.pages.size(), 1u) << name;
            const RenderNode* node = drawn_object(laid.pages[0].root, Kind::Picture);
            ASSERT_NE(node, nullptr) << name << "\n" << dump_render_tree(laid.pages[0]);
            const ShapeTransform want{double(t.angle), t.flip_h, t.flip_v};
            EXPECT_EQ(node->as<ImageNode>()->transform, want) << name;
            EXPECT_NEAR(node->bbox.width, 6000 * kPx, 1e-6) << name;
            EXPECT_NEAR(node->bbox.height, 2000 * kPx, 1e-6) << name;
            const auto frames = find_render_nodes(laid.pages[0].root, RenderNodeKind::Rectangle);
            ASSERT_EQ(frames.size(), framed ? 1u : 0u) << name;
            if (!framed) continue;
            EXPECT_EQ(frames[0]->as<RectangleNode>()->transform, want) << name;
            EXPECT_EQ(frames[0]->bbox, node->bbox) << name;
        }
}

TEST(AnchoredObjects, PaginationReservesTheTurnedObject) {
    // The unturned rectangle leaves the paragraph's lines ending at 8600 and
    // a paragraph of 1000 after them fits a page of 13000; turned, the lines
    // end at 12200 and the paragraph after goes to page 2.
    for (const int16_t angle : {int16_t(0), int16_t(90)}) {
        model::HwpParagraph p = host(8, {{0, 0}, {2, 1600}, {4, 3200}, {6, 4800}});
        p.controls.push_back(turned_rectangle(6000, 2000, angle, 6000, 2000));
        const Laid laid = paginate_and_lay({p, plain(9200)}, one_column(), kWidth, 13000);
        EXPECT_EQ(laid.pagination.pages.size(), angle ? 2u : 1u) << angle;
    }
}

TEST(AnchoredObjects, LinesBesideASquarePictureCountFromItsParagraphsFirstLine) {
    // A paragraph with 16 px of spacing before (1200) holding a square
    // picture of 15000 x 7500 at its top, its two lines stored beside it at
    // 1200 and 2800; the paragraph after flows beside the picture from 4400
    // and runs on below its foot (7600); the next one stands at 9200. The
    // stored places count from the first line, drawn below the spacing: the
    // lines follow it without running into each other, and pagination
    // reserves what they take, so that on a page 130 px tall the last
    // paragraph goes to the next page.
    text::ResolvedStyleSet styles = ten_px_styles();
    styles.para_styles.push_back(styles.para_styles[0]);
    styles.para_styles[1].spacing_before = 1200 * kPx;
    const auto beside = [](model::HwpParagraph p) {
        for (model::LineSeg& seg : p.line_segs)
            if (seg.vertical_pos < 7500) {
                seg.column_start = 15000;
                seg.segment_width = kWidth - 15000;
            }
        return p;
    };
    model::HwpParagraph pic_host = beside(host(4, {{0, 1200}, {2, 2800}}));
    pic_host.para_shape_id = 1;
    model::Control pic = object(Kind::Picture, 0, 15000, 7500);
    const_cast<model::Picture*>(pic.picture())->common.text_wrap = model::TextWrap::Square;
    pic_host.controls.push_back(std::move(pic));
    model::HwpParagraph flowing = beside(host(6, {{0, 4400}, {2, 6000}, {4, 7600}}));
    flowing.char_offsets = {0, 1, 2, 3, 4, 5};
    flowing.char_count = 7;
    const std::vector<model::HwpParagraph> paras{pic_host, flowing, plain(9200)};
    const Laid laid = paginate_and_lay(paras, one_column(), kWidth, 30000, styles);
    ASSERT_EQ(laid.pages.size(), 1u);
    const std::vector<std::pair<uint64_t, std::vector<double>>> want{
        {0, {1200, 2800}}, {1, {4400, 6000, 7600}}, {2, {9200}}};
    for (const auto& [para, tops] : want) {
        auto got = line_tops(laid, para);
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got.size(), tops.size()) << para << "\n" << dump_render_tree(laid.pages[0]);
        for (size_t k = 0; k < tops.size(); ++k) EXPECT_NEAR(got[k], tops[k] * kPx, 1e-6) << para << " line " << k;
    }
    const Laid short_page = paginate_and_lay(paras, one_column(), kWidth, 9750, styles);
    ASSERT_EQ(short_page.pagination.pages.size(), 2u);
    EXPECT_TRUE(line_tops(short_page, 2).empty());
    // On a page 110 px tall the flowing paragraph runs on past the foot: it
    // is placed as any other paragraph, from its stored place beside the
    // picture, and its last line goes on to the next page.
    const Laid shorter = paginate_and_lay(paras, one_column(), kWidth, 8250, styles);
    ASSERT_EQ(shorter.pages.size(), 2u);
    auto got = line_tops(shorter, 1);
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), 2u) << dump_render_tree(shorter.pages[0]);
    EXPECT_NEAR(got[0], 4400 * kPx, 1e-6);
    EXPECT_NEAR(got[1], 6000 * kPx, 1e-6);
}

}  // namespace
}  // namespace drel::layout
