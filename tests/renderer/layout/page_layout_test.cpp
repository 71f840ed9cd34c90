// Page layout fixtures, asserted through the render-tree dump and queries.
#include "renderer/layout/page_layout.h"

#include <map>

#include <gtest/gtest.h>

#include "renderer/layout/render_tree_dump.h"
#include "base/utf.h"
#include "renderer/pua_oldhangul.h"

namespace drel::layout {
namespace {

using text::PageItem;

// One paragraph on one stored line. With the default height the baseline lies 850 HWPUNIT below
// the line's top and 600 of spacing follows, so a paragraph right below it is stored 1600 further
// down. char_offsets and char_count stay unset; tests that place controls inside the text fill
// them in.
model::HwpParagraph text_paragraph(const std::string& text, int32_t vpos, int32_t height = 1000,
                                   uint16_t para_shape = 0) {
    model::HwpParagraph p;
    p.text = text;
    p.para_shape_id = para_shape;
    model::LineSeg seg;
    seg.vertical_pos = vpos;
    seg.line_height = height;
    seg.text_height = height;
    seg.baseline_distance = height * 85 / 100;
    seg.line_spacing = 600;
    seg.segment_width = 42520;
    p.line_segs.push_back(seg);
    return p;
}

text::PageAreas areas(int columns) {
    // An A4 page in pixels at 96 dpi, with the header area right above the body and the footer
    // area right below it. Many expected values further down are worked out from these numbers, so
    // changing one here means changing them there too.
    text::PageAreas a;
    a.page_width = 793.7;
    a.page_height = 1122.5;
    a.header_area = {75.6, 56.7, 642.5, 56.7};
    a.body_area = {75.6, 113.4, 642.5, 907.1};
    a.footer_area = {75.6, 1020.5, 642.5, 56.7};
    const double gap = 22.5;
    // The columns share what the gaps leave of the body's width. With two columns each is (642.5 -
    // 22.5) / 2 = 310 px wide, and the second starts at 75.6 + 310 + 22.5 = 408.1.
    const double w = (a.body_area.width - (columns - 1) * gap) / columns;
    for (int i = 0; i < columns; ++i) a.columns.push_back({a.body_area.x + i * (w + gap), a.body_area.y, w, a.body_area.height});
    return a;
}

// Holds everything the layout of a document reads. A test changes the members first and then calls
// inputs(), because the composed paragraphs are made from the sections at that moment and a later
// edit to a paragraph's text would not reach them.
struct Doc {
    std::vector<model::Section> sections;
    std::vector<text::PaginationResult> pagination;
    std::vector<std::vector<text::ComposedParagraph>> composed;
    std::vector<text::MeasuredSection> measured;
    text::ResolvedStyleSet styles;
    std::vector<model::BinDataContent> bins;

    // Sets up the styles that the tests name by index: character style 0, plain paragraph style 0
    // and numbered paragraph style 1. A style pushed by a test therefore becomes paragraph style
    // 2.
    Doc() {
        text::ResolvedCharStyle cs;
        // 10 pt in pixels, the same as the 1000 HWPUNIT line height that text_paragraph uses by
        // default.
        cs.font_size = 13.333;
        styles.char_styles.push_back(cs);
        styles.para_styles.push_back(text::ResolvedParaStyle{});  // 0: plain
        text::ResolvedParaStyle numbered;
        numbered.head_type = 2;  // Number
        // Numbering ids count from 1, so this names numberings[0], pushed below.
        numbered.num_id = 1;
        styles.para_styles.push_back(numbered);  // 1: numbered level 0
        model::Numbering n;
        // "^1" stands for the number of the first level, so the heads read "1.", "2." and so on.
        n.level_formats[0] = "^1.";
        styles.numberings.push_back(n);
    }

    DocumentLayoutInputs inputs() {
        // Emptied first, so that a second call does not append the paragraphs of each section
        // after those of the first call.
        composed.clear();
        for (const auto& s : sections) {
            std::vector<text::ComposedParagraph> list;
            for (const auto& p : s.paragraphs) list.push_back(text::compose_paragraph(p));
            composed.push_back(std::move(list));
        }
        // Gives each section an entry with default contents. The fixtures write the pagination by
        // hand, so nothing here is measured.
        measured.resize(sections.size());
        // The values are matched to the fields by position alone, so their order has to follow the
        // declaration of DocumentLayoutInputs.
        DocumentLayoutInputs in{sections, pagination, composed, measured, styles, bins, false, true, false, std::nullopt, nullptr, {}};
        return in;
    }
};

// One section of `n` pages, each holding paragraphs [k*per, (k+1)*per).
Doc paged_doc(size_t pages, size_t per_page, uint16_t para_shape = 0) {
    // Paragraph indices run on through the whole section, while vertical positions start again at
    // 0 on every page. With 2 pages of 5, the second page holds paragraphs 5 to 9, stored at 0,
    // 1600, 3200, 4800 and 6400.
    Doc d;
    model::Section s;
    text::PaginationResult r;
    for (size_t k = 0; k < pages; ++k) {
        text::PageContent page;
        page.areas = areas(1);
        // The index counts from 0 and the printed number from 1. Tests that check a printed number
        // overwrite page_num, so that the two cannot be mixed up.
        page.page_index = static_cast<uint32_t>(k);
        page.page_num = static_cast<uint32_t>(k + 1);
        text::ColumnContent col;
        for (size_t i = 0; i < per_page; ++i) {
            // Read before the push, so it is the index that the new paragraph is about to get. The
            // text carries it too, which makes a dumped tree easy to follow.
            size_t idx = s.paragraphs.size();
            s.paragraphs.push_back(text_paragraph("item " + std::to_string(idx), static_cast<int32_t>(i * 1600), 1000, para_shape));
            col.items.push_back(PageItem::FullParagraph{idx});
        }
        page.columns.push_back(col);
        r.pages.push_back(page);
    }
    d.sections.push_back(std::move(s));
    d.pagination.push_back(std::move(r));
    return d;
}

// Looks at direct children only; find_render_nodes is the one that searches the depth of the tree.
// The pointers lead into `n`, so the tree has to outlive the result.
std::vector<const RenderNode*> children_of_kind(const RenderNode& n, RenderNodeKind k) {
    std::vector<const RenderNode*> out;
    for (const auto& c : n.children)
        if (c.kind() == k) out.push_back(&c);
    return out;
}

// The page names neither a header nor a footer control, and both nodes are there all the same.
// Other tests rely on this when they pick children by position.
TEST(PageLayout, PageChildrenComeInTheFixedOrder) {
    Doc d = paged_doc(1, 2);
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto tree = build_page_tree(engine, in, 0, false);
    ASSERT_TRUE(tree);
    std::vector<RenderNodeKind> kinds;
    for (const auto& c : tree->root.children) kinds.push_back(c.kind());
    EXPECT_EQ(kinds, (std::vector<RenderNodeKind>{RenderNodeKind::PageBackground, RenderNodeKind::Header,
                                                  RenderNodeKind::Body, RenderNodeKind::Footer}));
    EXPECT_EQ(tree->root.id, 0u);
}

// Two pages have the indices 0 and 1, so 2 is the first one past the end. The result carries an
// error that repeats the index asked for.
TEST(PageLayout, PageIndexBeyondTheDocumentIsReported) {
    Doc d = paged_doc(2, 1);
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto tree = build_page_tree(engine, in, 2, false);
    ASSERT_FALSE(tree);
    EXPECT_EQ(tree.error().page_index, 2u);
}

TEST(PageLayout, TwoColumnSeparatorSitsInTheMiddleOfTheGap) {
    Doc d = paged_doc(1, 1);
    auto& page = d.pagination[0].pages[0];
    // Replaces the single column that paged_doc set up. The gap runs from 385.6 to 408.1 px, so
    // its middle is at 396.85.
    page.areas = areas(2);
    page.areas.separator_type = 1;
    // A width of 0 still has to give a separator; its type alone decides that one is drawn.
    page.areas.separator_width = 0;
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto tree = build_page_tree(engine, in, 0, false);
    ASSERT_TRUE(tree);
    const RenderNode* body = children_of_kind(tree->root, RenderNodeKind::Body).at(0);
    auto lines = children_of_kind(*body, RenderNodeKind::Line);
    ASSERT_EQ(lines.size(), 1u);
    const auto& a = page.areas.columns[0];
    const auto& b = page.areas.columns[1];
    const double middle = (a.x + a.width + b.x) / 2;
    EXPECT_DOUBLE_EQ(lines[0]->as<LineNode>()->x1, middle);
    // The box is checked apart from the line's own coordinates: whatever width it has must be
    // spread evenly on both sides of the middle.
    EXPECT_DOUBLE_EQ(lines[0]->bbox.x + lines[0]->bbox.width / 2, middle);
    EXPECT_DOUBLE_EQ(lines[0]->as<LineNode>()->y1, a.y);
    EXPECT_DOUBLE_EQ(lines[0]->as<LineNode>()->y2, a.y + a.height);
}

// A picture 7200 HWPUNIT (96 px) square, anchored to the paper both ways, which makes it an object
// of the page and not of a column. Its offsets start at 0, so unless a test moves it, it sits in
// the paper's top left corner.
model::Control paper_picture(int32_t z, model::TextWrap wrap) {
    model::Picture pic;
    pic.common.vert_rel_to = model::VertRelTo::Paper;
    pic.common.horz_rel_to = model::HorzRelTo::Paper;
    pic.common.width = 7200;
    pic.common.height = 7200;
    pic.common.z_order = z;
    pic.common.text_wrap = wrap;
    return model::Control::make<model::ControlKind::Picture>(std::move(pic));
}

// The layer counts before the z-order. Control 1 comes first because it lies behind the text, in
// spite of its z of 9; the other two follow by z, -2 before 5. Sorting by z alone would give 2, 0,
// 1.
TEST(PageLayout, PageLevelObjectsSortByLayerThenZOrder) {
    Doc d = paged_doc(1, 1);
    auto& para = d.sections[0].paragraphs[0];
    para.controls.push_back(paper_picture(5, model::TextWrap::InFrontOfText));   // layer 1, z 5
    para.controls.push_back(paper_picture(9, model::TextWrap::BehindText));      // layer 0, z 9
    para.controls.push_back(paper_picture(-2, model::TextWrap::InFrontOfText));  // layer 1, z -2
    auto& items = d.pagination[0].pages[0].columns[0].items;
    // The shape item names paragraph 0 and the control's index in it. That index comes back in the
    // image node's source, which is how the order is read below.
    for (size_t c = 0; c < 3; ++c) items.push_back(PageItem::Shape{0, c});
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto tree = build_page_tree(engine, in, 0, false);
    ASSERT_TRUE(tree);
    auto images = children_of_kind(tree->root, RenderNodeKind::Image);
    ASSERT_EQ(images.size(), 3u);
    std::vector<uint64_t> order;
    for (const auto* n : images) order.push_back(*n->as<ImageNode>()->source.control_index);
    EXPECT_EQ(order, (std::vector<uint64_t>{1, 2, 0}));
    // Page-level objects come after the background and before the header.
    EXPECT_TRUE(tree->root.children[1].is(RenderNodeKind::Image));
    // Child 0 is the background and children 1 to 3 are the pictures, so the header is the fifth
    // child.
    EXPECT_TRUE(tree->root.children[4].is(RenderNodeKind::Header));
}

TEST(PageLayout, ObjectsWhollyOutsideThePaperAreKeptButNotDrawn) {
    // 96 px pictures on a 793.7 x 1122.5 px paper: right of it, left of it,
    // below it, and one reaching 3.7 px past its left edge.
    const std::vector<std::pair<std::pair<int32_t, int32_t>, bool>> cases{
        {{64050, 0}, false}, {{-26910, 0}, false}, {{0, 90000}, false}, {{-280, 0}, true}};
    Doc d = paged_doc(1, 1);
    auto& para = d.sections[0].paragraphs[0];
    auto& items = d.pagination[0].pages[0].columns[0].items;
    for (size_t c = 0; c < cases.size(); ++c) {
        model::Control pic = paper_picture(0, model::TextWrap::InFrontOfText);
        // At 75 HWPUNIT a pixel the left edges are at 854, -358.8, 0 and -3.7 px, and the third
        // picture's top is at 1200 px. The second picture ends at -262.8, still left of the paper,
        // while the last one reaches to 92.3 and so shows.
        pic.get_if<model::ControlKind::Picture>()->common.horizontal_offset = cases[c].first.first;
        pic.get_if<model::ControlKind::Picture>()->common.vertical_offset = cases[c].first.second;
        para.controls.push_back(std::move(pic));
        items.push_back(PageItem::Shape{0, c});
    }
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto tree = build_page_tree(engine, in, 0, false);
    ASSERT_TRUE(tree);
    auto images = children_of_kind(tree->root, RenderNodeKind::Image);
    // The pictures off the paper stay in the tree as nodes. Only their visible flag is cleared, so
    // the count does not drop.
    ASSERT_EQ(images.size(), cases.size());
    for (const auto* n : images) {
        // The case is found through the control index rather than the node's place, so the check
        // does not depend on how equal z-orders are sorted.
        const size_t c = *n->as<ImageNode>()->source.control_index;
        EXPECT_EQ(n->visible, cases[c].second) << c;
    }
}

// A one-row top-and-bottom table of `cols` cells `w_px` wide each.
model::Control wide_table(uint16_t cols, double w_px) {
    // The table hangs on its paragraph and starts at its column's left edge, so it stands out of
    // the body on the right once its cells add up to more than the column's width.
    model::HwpTable t;
    t.rows = 1;
    t.cols = cols;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.common.horz_rel_to = model::HorzRelTo::Column;
    // 75 HWPUNIT make one pixel. Two cells of 340 px give 51000, or 680 px.
    t.common.width = static_cast<uint32_t>(w_px * cols * 75);
    for (uint16_t c = 0; c < cols; ++c) {
        model::HwpCell cell;
        cell.col = c;
        cell.row_span = cell.col_span = 1;
        cell.width = static_cast<uint32_t>(w_px * 75);
        cell.height = 3000;
        cell.paragraphs.push_back(text_paragraph("cell", 0));
        t.cells.push_back(std::move(cell));
    }
    return model::Control::make<model::ControlKind::Table>(std::move(t));
}

// The clip of the one body of the document's first page.
std::optional<BoundingBox> body_clip(Doc& d) {
    // Gives nothing when the page cannot be built, when it does not have exactly one body, or when
    // that body has no clip. The box is returned by value, as the tree it comes from ends with
    // this function.
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto tree = build_page_tree(engine, in, 0, false);
    if (!tree) return std::nullopt;
    const auto bodies = children_of_kind(tree->root, RenderNodeKind::Body);
    if (bodies.size() != 1) return std::nullopt;
    return bodies[0]->as<BodyNode>()->clip;
}

// The body clip keeps the body's bottom; sideways it takes in a table
// standing out of the body, as far as the paper (793.7 px) reaches.
TEST(PageLayout, BodyClipWidensToTablesStandingOutOfTheBodySideways) {
    struct Case {
        uint16_t cols;
        double cell_width, clip_width;
    } cases[] = {{2, 240, 642.5}, {2, 340, 680}, {3, 240, 793.7 - 75.6}};
    // Starting at 75.6, two cells of 240 px stay within the body, so its width of 642.5 is kept.
    // Two of 340 end at 755.6, still on the paper, and the clip grows to 680. Three of 240 would
    // end at 795.6, past the paper's edge at 793.7, so the clip stops there with a width of 718.1.
    for (const Case& c : cases) {
        Doc d = paged_doc(1, 1);
        auto& para = d.sections[0].paragraphs[0];
        para.controls.push_back(wide_table(c.cols, c.cell_width));
        // Replaces the paragraph's own item, so the table is the only thing laid out in the
        // column.
        d.pagination[0].pages[0].columns[0].items = {PageItem::Table{0, 0}};
        const std::optional<BoundingBox> clip = body_clip(d);
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->x, 75.6, 1e-6) << c.cols;
        EXPECT_NEAR(clip->width, c.clip_width, 1e-6) << c.cols;
        EXPECT_NEAR(clip->y, 113.4, 1e-6);
        EXPECT_NEAR(clip->height, 907.1, 1e-6);
    }
}

// An object of the column moved up above the body (a title box set 40 px
// above its paragraph at the body's top) shows whole, as far up as the
// paper reaches; the clip's foot stays at the body's.
TEST(PageLayout, BodyClipTakesInObjectsStandingAboveTheBody) {
    const struct {
        int32_t offset;  // HWPUNIT below the paragraph
        double top;
    } cases[] = {{0, 113.4}, {-3000, 73.4}, {-12000, 0.0}};
    // An offset of -3000 HWPUNIT is 40 px up, which takes the top from 113.4 to 73.4. -12000 is
    // 160 px and would lead to -46.6, so the top is held at the paper's edge, 0.
    for (const auto& c : cases) {
        Doc d = paged_doc(1, 1);
        auto& para = d.sections[0].paragraphs[0];
        model::Control pic = paper_picture(0, model::TextWrap::InFrontOfText);
        auto& common = pic.get_if<model::ControlKind::Picture>()->common;
        // Anchored to the paper, the picture would stand beside the body as an object of the page.
        // Tied to the paragraph and the column it belongs to the body, whose clip has to take it
        // in.
        common.vert_rel_to = model::VertRelTo::Para;
        common.horz_rel_to = model::HorzRelTo::Column;
        common.vertical_offset = c.offset;
        para.controls.push_back(std::move(pic));
        d.pagination[0].pages[0].columns[0].items.push_back(PageItem::Shape{0, 0});
        const std::optional<BoundingBox> clip = body_clip(d);
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->y, c.top, 1e-6) << c.offset;
        // Checks the foot as top plus height. When the top rises by 40 px the height has to grow
        // by the same, to 947.1, or the end of the body text would be cut off.
        EXPECT_NEAR(clip->y + clip->height, 113.4 + 907.1, 1e-6) << c.offset;
    }
}

// The number is drawn in the footer, so hiding the header must not take it away. A page_num of 7
// on page index 0 shows that the text comes from page_num and not from the index.
TEST(PageLayout, HideHeaderRemovesTheHeaderAndKeepsThePageNumber) {
    Doc d = paged_doc(1, 1);
    auto& page = d.pagination[0].pages[0];
    page.page_hide = model::PageHide{};
    page.page_hide->hide_header = true;
    model::PageNumberPos pos;
    pos.position = 5;
    page.page_number_pos = pos;
    page.page_num = 7;
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto tree = build_page_tree(engine, in, 0, false);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(children_of_kind(tree->root, RenderNodeKind::Header).empty());
    auto footers = children_of_kind(tree->root, RenderNodeKind::Footer);
    ASSERT_EQ(footers.size(), 1u);
    // No footer control is set, yet the footer has content: the page number is added to it as a
    // line, after whatever else it holds.
    ASSERT_FALSE(footers[0]->children.empty());
    const RenderNode& number_line = footers[0]->children.back();
    ASSERT_EQ(number_line.children.size(), 1u);
    EXPECT_EQ(number_line.children[0].as<TextRunNode>()->text, "7");
}

// The page number is written in the shape its control names, by the codes
// numbering heads and auto numbers use.
TEST(PageLayout, PageNumberTakesItsControlsNumberShape) {
    struct Case {
        uint8_t format;
        const char* text;
    };
    // Format 0 gives plain digits, and so does 99, which checks that a code far beyond the listed
    // ones still yields a number instead of an empty line. The others write 7 in Roman, Latin,
    // Hangul and Chinese characters.
    for (const Case c : {Case{0, "7"}, Case{2, "VII"}, Case{3, "vii"}, Case{4, "G"}, Case{8, "사"}, Case{13, "七"},
                         Case{99, "7"}}) {
        Doc d = paged_doc(1, 1);
        auto& page = d.pagination[0].pages[0];
        model::PageNumberPos pos;
        pos.position = 5;
        pos.format = c.format;
        page.page_number_pos = pos;
        page.page_num = 7;
        auto in = d.inputs();
        LayoutEngine engine = create_layout_engine(96);
        auto tree = build_page_tree(engine, in, 0, false);
        ASSERT_TRUE(tree);
        auto footers = children_of_kind(tree->root, RenderNodeKind::Footer);
        ASSERT_EQ(footers.size(), 1u);
        ASSERT_FALSE(footers[0]->children.empty());
        const RenderNode& number_line = footers[0]->children.back();
        ASSERT_EQ(number_line.children.size(), 1u);
        EXPECT_EQ(number_line.children[0].as<TextRunNode>()->text, c.text) << int(c.format);
    }
}

// A head is made by the layout and has no place in the paragraph's text, so its run has a
// paragraph index but no char_offset. Runs whose index has the top bit set are passed over, since
// such values are no index into the section's paragraphs. The result is empty when the page shows
// no head.
std::string first_head_on_page(const RenderTree& tree) {
    for (const auto* run : find_render_nodes(tree.root, RenderNodeKind::TextRun)) {
        const auto* r = run->as<TextRunNode>();
        if (!r->char_offset && r->para_index && *r->para_index < (uint64_t{1} << 63)) return r->text;
    }
    return "";
}

// Each page holds two numbered paragraphs, so the pages open with 1, 3 and 5. A page's numbers
// depend on all the paragraphs before it, and an engine that starts at the last page has to count
// those it never laid out.
TEST(PageLayout, NumberedListContinuesWhetherPagesAreBuiltInOrderOrAlone) {
    Doc d = paged_doc(3, 2, 1);
    auto in = d.inputs();
    LayoutEngine in_order = create_layout_engine(96);
    std::vector<std::string> heads;
    for (uint32_t i = 0; i < 3; ++i) heads.push_back(first_head_on_page(*build_page_tree(in_order, in, i, false)));
    EXPECT_EQ(heads, (std::vector<std::string>{"1.", "3.", "5."}));
    LayoutEngine alone = create_layout_engine(96);
    EXPECT_EQ(first_head_on_page(*build_page_tree(alone, in, 2, false)), "5.");
    // Page 1 is built after page 2 with the same engine, so counters left standing at the end of
    // page 2 would show here as a number above 3.
    EXPECT_EQ(first_head_on_page(*build_page_tree(alone, in, 1, false)), "3.");
}

TEST(PageLayout, AListStartedAfreshNumbersTheSameWhetherPagesAreBuiltInOrderOrAlone) {
    // Pages of two paragraphs: a list in numbering 1, then a list that starts
    // afresh in numbering 2, then numbering 1 again.
    Doc d = paged_doc(3, 2, 1);
    text::ResolvedParaStyle second;
    second.head_type = 2;
    // Names the second numbering, pushed just below; the two have to stay in step.
    second.num_id = 2;
    d.styles.para_styles.push_back(second);  // 2: numbering 2, level 0
    model::Numbering n2;
    n2.level_formats[0] = "(^1)";
    // The list begins at 5, so its first head reads "(5)" rather than "(1)".
    n2.level_start_numbers[0] = 5;
    d.styles.numberings.push_back(n2);
    auto& paras = d.sections[0].paragraphs;
    // Gives both paragraphs of the middle page to the new list. The paragraphs before and after
    // stay in numbering 1.
    paras[2].para_shape_id = paras[3].para_shape_id = 2;
    auto in = d.inputs();
    LayoutEngine in_order = create_layout_engine(96);
    std::vector<std::string> heads;
    for (uint32_t i = 0; i < 3; ++i) heads.push_back(first_head_on_page(*build_page_tree(in_order, in, i, false)));
    // Each numbering keeps its own count. Numbering 1 reached 2 on the first page and is not moved
    // by the list between, so the last page goes on with 3.
    EXPECT_EQ(heads, (std::vector<std::string>{"1.", "(5)", "3."}));
    LayoutEngine alone = create_layout_engine(96);
    EXPECT_EQ(first_head_on_page(*build_page_tree(alone, in, 2, false)), "3.");
    EXPECT_EQ(first_head_on_page(*build_page_tree(alone, in, 1, false)), "(5)");
}

TEST(PageLayout, AParagraphRestartingItsListNumbersTheSameWhetherPagesAreBuiltInOrderOrAlone) {
    // Six numbered paragraphs, two per page; the third restarts the list at 7,
    // the fifth restarts it at 0 (which counts as 1).
    Doc d = paged_doc(3, 2, 1);
    auto& paras = d.sections[0].paragraphs;
    // Bit 0 of numbering_restart asks for the restart, so 1 and 3 both do. The list then goes on
    // from numbering_start.
    paras[2].numbering_restart = 1;
    paras[2].numbering_start = 7;
    paras[4].numbering_restart = 3;  // bit 0 set
    paras[4].numbering_start = 0;
    auto in = d.inputs();
    LayoutEngine in_order = create_layout_engine(96);
    std::vector<std::string> heads;
    for (uint32_t i = 0; i < 3; ++i) heads.push_back(first_head_on_page(*build_page_tree(in_order, in, i, false)));
    // The middle page counts 7 and 8. The last page would go on with 9, but its first paragraph
    // restarts the list, and a start of 0 is taken as 1.
    EXPECT_EQ(heads, (std::vector<std::string>{"1.", "7.", "1."}));
    for (uint32_t page : {2u, 1u}) {
        // A new engine for each page, so neither page can lean on anything an earlier build left
        // behind.
        LayoutEngine alone = create_layout_engine(96);
        EXPECT_EQ(first_head_on_page(*build_page_tree(alone, in, page, false)), heads[page]) << "page " << page;
    }
    // The second paragraph of page 2 continues from the restart.
    LayoutEngine alone = create_layout_engine(96);
    const auto tree = build_page_tree(alone, in, 1, false);
    std::vector<std::string> page_heads;
    for (const auto* run : find_render_nodes(tree->root, RenderNodeKind::TextRun)) {
        const auto* r = run->as<TextRunNode>();
        // The same test as in first_head_on_page, but it keeps every head, because the second one
        // is what shows that counting goes on after the restart.
        if (!r->char_offset && r->para_index && *r->para_index < (uint64_t{1} << 63)) page_heads.push_back(r->text);
    }
    EXPECT_EQ(page_heads, (std::vector<std::string>{"7.", "8."}));
}

// The paragraph that holds the table has the plain style, so both heads come from the cell.
// Numbering has to work for paragraphs inside a table as it does for those directly in the
// section.
TEST(PageLayout, NumberedCellParagraphsShowTheirHeads) {
    Doc d = paged_doc(1, 1);
    model::HwpTable t;
    t.common.width = 7200;
    t.common.height = 2000;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.rows = t.cols = 1;
    model::HwpCell cell;
    cell.col_span = cell.row_span = 1;
    cell.width = 7200;
    cell.height = 2000;
    cell.paragraphs.push_back(text_paragraph("first", 0, 1000, 1));
    cell.paragraphs.push_back(text_paragraph("second", 1600, 1000, 1));
    t.cells.push_back(cell);
    d.sections[0].paragraphs[0].controls.push_back(model::Control::make<model::ControlKind::Table>(t));
    // The table comes as an item of its own after the paragraph's text. Without it the control
    // would be in the paragraph but not laid out on the page.
    d.pagination[0].pages[0].columns[0].items.push_back(PageItem::Table{0, 0});
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto tree = build_page_tree(engine, in, 0, false);
    ASSERT_TRUE(tree);
    std::vector<std::string> heads;
    for (const auto* run : find_render_nodes(tree->root, RenderNodeKind::TextRun)) {
        const auto* r = run->as<TextRunNode>();
        // A cell path marks the run as standing inside a table cell, and the missing char_offset
        // marks it as a head.
        if (r->cell_path.entries && !r->char_offset) heads.push_back(r->text);
    }
    EXPECT_EQ(heads, (std::vector<std::string>{"1.", "2."}));
}

// The paragraphs are numbered, so the tree of a page depends on counters the engine might carry
// along. Page 4 opens at paragraph 12, with the head "13.", on both builds.
TEST(PageLayout, BuildingPagesInAnyOrderGivesTheSameTree) {
    Doc d = paged_doc(6, 3, 1);
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    std::string first = dump_render_tree(*build_page_tree(engine, in, 4, false));
    // The result is dropped; the call is here only to leave the engine in the state of another
    // page before page 4 is built again.
    build_page_tree(engine, in, 1, false);
    EXPECT_EQ(dump_render_tree(*build_page_tree(engine, in, 4, false)), first);
}

// Paragraphs come back to vertical position 0 on the second page, so each page has to be measured
// from its own body top and not carried on from the page before.
TEST(PageLayout, LinesSitAtTheirStoredVerticalPositions) {
    Doc d = paged_doc(2, 5);
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    for (uint32_t page = 0; page < 2; ++page) {
        auto tree = build_page_tree(engine, in, page, false);
        ASSERT_TRUE(tree);
        const double body_top = d.pagination[0].pages[page].areas.body_area.y;
        std::vector<uint64_t> placed;
        for (const auto* line : find_render_nodes(tree->root, RenderNodeKind::TextLine)) {
            const auto* tl = line->as<TextLineNode>();
            // Leaves out lines that belong to no paragraph of the section, whose index would reach
            // past the vector below.
            if (!tl->para_index || *tl->para_index >= d.sections[0].paragraphs.size()) continue;
            placed.push_back(*tl->para_index);
            const auto& seg = d.sections[0].paragraphs[*tl->para_index].line_segs[0];
            // Compares baselines rather than tops. For the third paragraph of a page that is 3200
            // + 850 = 4050 HWPUNIT, 54 px below the body's top, give or take one pixel.
            EXPECT_NEAR(line->bbox.y + tl->baseline, body_top + engine.px(seg.vertical_pos + seg.baseline_distance), 1.0)
                << "page " << page << " para " << *tl->para_index;
        }
        // Every paragraph of the page was drawn as one line and checked.
        std::vector<uint64_t> expected;
        for (uint64_t i = 0; i < 5; ++i) expected.push_back(page * 5 + i);
        // The loop above checks nothing when no line is found, so this list is what makes the test
        // fail then. For page 1 it holds 5 to 9.
        EXPECT_EQ(placed, expected) << "page " << page;
    }
}

// A page of parallel columns: the first column's text run on from the page
// before, then a row started below it, whose two columns both begin there.
TEST(PageLayout, ARowOfColumnsStartsBelowTheTextAboveItInEveryColumn) {
    Doc d;
    model::Section s;
    // The row starts at 1600, right below the first paragraph. Paragraphs 1 and 3 are both stored
    // there, since each column of the row counts from the same top, and paragraph 2 follows in the
    // left column at 3200.
    for (int32_t v : {0, 1600, 3200, 1600}) s.paragraphs.push_back(text_paragraph("row", v));
    text::PageContent page;
    page.areas = areas(2);
    page.page_num = 1;
    const double row_top = 1600 * 96.0 / 7200.0;
    text::ColumnContent above, left, right;
    above.items = {PageItem::FullParagraph{0}};
    left.items = {PageItem::FullParagraph{1}, PageItem::FullParagraph{2}};
    // The row's offset equals the stored position of its first line, so the layout may count it
    // once only: paragraph 1 belongs at 21.3 px below the body's top, not at 42.7.
    left.zone_y_offset = row_top;
    right.items = {PageItem::FullParagraph{3}};
    right.zone_y_offset = row_top;
    // Three pieces of content share two column areas, so the place in page.columns does not tell
    // the area; column_index does. `above` and `left` keep the default and stand one over the
    // other in the first column.
    right.column_index = 1;
    page.columns = {above, left, right};
    text::PaginationResult r;
    r.pages.push_back(page);
    d.sections.push_back(std::move(s));
    d.pagination.push_back(std::move(r));
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto tree = build_page_tree(engine, in, 0, false);
    ASSERT_TRUE(tree);
    std::map<uint64_t, const RenderNode*> line_of;
    for (const auto* line : find_render_nodes(tree->root, RenderNodeKind::TextLine))
        if (const auto* tl = line->as<TextLineNode>(); tl->para_index) line_of.emplace(*tl->para_index, line);
    // Has to hold before the lookups below, because operator[] on a map would add a null pointer
    // for a paragraph that is missing.
    ASSERT_EQ(line_of.size(), 4u);
    const double top = d.pagination[0].pages[0].areas.body_area.y;
    EXPECT_NEAR(line_of[0]->bbox.y, top, 0.5);
    EXPECT_NEAR(line_of[1]->bbox.y, top + row_top, 0.5);
    EXPECT_NEAR(line_of[3]->bbox.y, top + row_top, 0.5);
    // The left edges of the two columns are 310 + 22.5 = 332.5 px apart.
    EXPECT_NEAR(line_of[3]->bbox.x - line_of[1]->bbox.x, areas(2).columns[1].x - areas(2).columns[0].x, 0.5);
}

// The four children of the tree's page come through in the same order: background, header, body,
// footer. The body turns into a clip, because it carries a clip box, and the header goes to layer
// 1.
TEST(PageLayout, LayeredFormMatchesTheTree) {
    Doc d = paged_doc(1, 2);
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto layers = build_page_layers(engine, in, 0);
    ASSERT_TRUE(layers);
    const auto& root = std::get<LayerGroup>(layers->root.value);
    ASSERT_EQ(root.children.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<LayerClip>(root.children[2].value));
    EXPECT_EQ(std::get<LayerGroup>(root.children[1].value).layer, 1);
    // Two short paragraphs fit the column with ease, so the engine must not have noted any
    // overflow.
    EXPECT_TRUE(engine.overflows.empty());
}

// The page index counts through the pages of all sections. A section without pages takes up no
// index, so page 0 is found in the second section and page 1 lies beyond the document.
TEST(PageLayout, PageZeroLiesInTheFirstSectionThatHasPages) {
    Doc d = paged_doc(1, 1);
    // Sections and pagination run in parallel, so an empty entry goes to the front of both.
    d.sections.insert(d.sections.begin(), model::Section{});
    d.pagination.insert(d.pagination.begin(), text::PaginationResult{});
    // The page was made for section 0. Its section has moved to index 1, and the page has to say
    // so for its paragraphs to be found.
    d.pagination[1].pages[0].section_index = 1;
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto tree = build_page_tree(engine, in, 0, false);
    ASSERT_TRUE(tree);
    const auto lines = find_render_nodes(tree->root, RenderNodeKind::TextLine);
    ASSERT_EQ(lines.size(), 1u) << dump_render_tree(*tree);
    EXPECT_EQ(lines[0]->as<TextLineNode>()->section_index, std::optional<uint64_t>(1));
    EXPECT_FALSE(build_page_tree(engine, in, 1, false));
}

TEST(PageLayout, FrontMasterPageGoesOnTopOnlyWhenAsked) {
    Doc d = paged_doc(1, 1);
    model::MasterPage master;
    master.page_front = true;
    master.paragraphs.push_back(text_paragraph("master", 0));
    d.sections[0].section_def.master_pages.push_back(master);
    d.pagination[0].pages[0].master_page = text::MasterPageRef{0, 0};
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    for (const bool on_top : {false, true}) {
        // The same inputs and the same engine serve both builds, so the place of the master page
        // hangs on this argument alone: right after the background, or after the footer.
        auto tree = build_page_tree(engine, in, 0, on_top);
        ASSERT_TRUE(tree);
        std::vector<RenderNodeKind> kinds;
        for (const auto& c : tree->root.children) kinds.push_back(c.kind());
        const std::vector<RenderNodeKind> want =
            on_top ? std::vector<RenderNodeKind>{RenderNodeKind::PageBackground, RenderNodeKind::Header,
                                                 RenderNodeKind::Body, RenderNodeKind::Footer,
                                                 RenderNodeKind::MasterPage}
                   : std::vector<RenderNodeKind>{RenderNodeKind::PageBackground, RenderNodeKind::MasterPage,
                                                 RenderNodeKind::Header, RenderNodeKind::Body,
                                                 RenderNodeKind::Footer};
        EXPECT_EQ(kinds, want) << dump_render_tree(*tree);
    }
}

// The text of every TextRun under the first node of `kind`, in order.
std::string texts_under(const RenderNode& root, RenderNodeKind kind) {
    // Joins the runs in tree order without anything between them. It stops after the first child
    // of that kind, and gives an empty string when the page has none, which is why a test should
    // first check that some text was found.
    std::string out;
    for (const auto& c : root.children)
        if (c.kind() == kind) {
            for (const auto* run : find_render_nodes(c, RenderNodeKind::TextRun)) out += run->as<TextRunNode>()->text;
            break;
        }
    return out;
}

TEST(PageLayout, HeaderFooterAndMasterPageTextShowsOldHangulAndPageNumbersLikeTheBody) {
    // "A", an old-Hangul private-use character, a page-number field (one
    // character standing for the 8-unit control) and "B", on page 7, in the
    // body, a header, a footer and a master page.
    const char32_t pua = text::detail::pua_keys()[0];
    // A space holds the place of the field in the header and footer; in the body and the master
    // page, which get no control, the same space is real text.
    std::string text = "A";
    base::append_utf8(text, pua);
    text += " B";
    // Takes the paragraph by value, fills it in and hands it back. The field starts at unit 2 and
    // takes 8, so "B" sits at 10. One unit for "B" and one for the paragraph's end bring
    // char_count to 12.
    auto with_field = [&](model::HwpParagraph p) {
        p.text = text;
        p.char_offsets = {0, 1, 2, 10};
        p.char_count = 12;
        model::AutoNumber n;
        n.number_type = model::NumberType::Page;
        p.controls.push_back(model::Control::make<model::ControlKind::AutoNumber>(n));
        return p;
    };
    Doc d = paged_doc(1, 1);
    auto& page = d.pagination[0].pages[0];
    page.page_num = 7;
    auto& paras = d.sections[0].paragraphs;
    paras[0].text = text;
    // No control here, so the four characters take one unit each and char_count is 5 with the
    // paragraph's end.
    paras[0].char_offsets = {0, 1, 2, 3};
    paras[0].char_count = 5;
    for (const auto kind : {model::ControlKind::Header, model::ControlKind::Footer}) {
        model::HeaderFooter hf;
        hf.paragraphs.push_back(with_field(text_paragraph("", 0)));
        paras[0].controls.push_back(kind == model::ControlKind::Header
                                        ? model::Control::make<model::ControlKind::Header>(std::move(hf))
                                        : model::Control::make<model::ControlKind::Footer>(std::move(hf)));
    }
    // The third value is the control's index in the paragraph. The header was pushed first and the
    // footer second, hence 0 here and 1 below.
    page.header = text::HeaderFooterRef{{}, 0, 0, 0};
    page.footer = text::HeaderFooterRef{{}, 0, 1, 0};
    model::MasterPage master;
    master.paragraphs.push_back(text_paragraph("", 0));
    master.paragraphs[0].text = text;
    master.paragraphs[0].char_offsets = {0, 1, 2, 3};
    master.paragraphs[0].char_count = 5;
    d.sections[0].section_def.master_pages.push_back(master);
    page.master_page = text::MasterPageRef{0, 0};
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto tree = build_page_tree(engine, in, 0, false);
    ASSERT_TRUE(tree);

    const std::string body = texts_under(tree->root, RenderNodeKind::Body);
    // Makes sure that the body has text at all; otherwise two empty strings would satisfy the
    // comparison with the master page at the end.
    ASSERT_NE(body.find('A'), std::string::npos) << dump_render_tree(*tree);
    const std::optional<std::u16string_view> units = text::pua_to_jamo(pua);
    ASSERT_TRUE(units);
    std::string jamo;
    // Turning each UTF-16 unit into UTF-8 by itself is enough, as Hangul jamo need no surrogate
    // pairs.
    for (char16_t u : *units) base::append_utf8(jamo, u);
    EXPECT_NE(body.find(jamo), std::string::npos) << body;
    // The space of the field is gone and the page's number stands in its place, right before "B".
    EXPECT_EQ(texts_under(tree->root, RenderNodeKind::Header), "A" + jamo + "7B");
    EXPECT_EQ(texts_under(tree->root, RenderNodeKind::Footer), "A" + jamo + "7B");
    // Both hold the same text without a field, so the master page has to treat the old Hangul and
    // the space just as the body does.
    EXPECT_EQ(texts_under(tree->root, RenderNodeKind::MasterPage), body);
}

// A page-number or page-count field in a body paragraph shows the number of
// the page being built and the document's page count, whatever page was
// built before it and whether or not the page has a header, a footer or a
// master page.
TEST(PageLayout, BodyTextShowsThePageNumberAndCountOfItsOwnPage) {
    for (const bool furniture : {false, true}) {
        SCOPED_TRACE(furniture ? "with header and footer" : "body only");
        Doc d = paged_doc(2, 1);
        // The printed numbers are neither the indices nor the count: the document still has 2
        // pages, though its last one is numbered 12.
        d.pagination[0].pages[0].page_num = 7;
        d.pagination[0].pages[1].page_num = 12;
        for (auto& p : d.sections[0].paragraphs) {
            // "P", the page number (one character for the 8-unit control),
            // "/", the page count, "E".
            p.text = "P / E";
            // Each field takes 8 units. The first one runs from 1 to 8, "/" is at 9, the second
            // runs from 10 to 17 and "E" is at 18. With "E" itself and the paragraph's end that
            // makes 20.
            p.char_offsets = {0, 1, 9, 10, 18};
            p.char_count = 20;
            for (const auto type : {model::NumberType::Page, model::NumberType::TotalPage}) {
                model::AutoNumber n;
                n.number_type = type;
                p.controls.push_back(model::Control::make<model::ControlKind::AutoNumber>(n));
            }
        }
        if (furniture) {
            auto& paras = d.sections[0].paragraphs;
            for (const auto kind : {model::ControlKind::Header, model::ControlKind::Footer}) {
                model::HeaderFooter hf;
                hf.paragraphs.push_back(text_paragraph("머리", 0));
                paras[0].controls.push_back(kind == model::ControlKind::Header
                                                ? model::Control::make<model::ControlKind::Header>(std::move(hf))
                                                : model::Control::make<model::ControlKind::Footer>(std::move(hf)));
            }
            for (auto& page : d.pagination[0].pages) {
                // The two number fields are already controls 0 and 1 of the paragraph, so the
                // header and footer pushed after them are 2 and 3. Both pages point at the
                // controls of paragraph 0, although the second page shows paragraph 1.
                page.header = text::HeaderFooterRef{{}, 0, 2, 0};
                page.footer = text::HeaderFooterRef{{}, 0, 3, 0};
            }
        }
        auto in = d.inputs();
        LayoutEngine engine = create_layout_engine(96);
        // Page 1 is built first, on a fresh engine, and once more after page 0. A number kept from
        // an earlier page, or filled in only once, would show in one of the three builds.
        for (const size_t index : {size_t{1}, size_t{0}, size_t{1}}) {
            auto tree = build_page_tree(engine, in, index, false);
            ASSERT_TRUE(tree);
            EXPECT_EQ(texts_under(tree->root, RenderNodeKind::Body), index == 0 ? "P7/2E" : "P12/2E")
                << "page " << index << "\n" << dump_render_tree(*tree);
        }
    }
}

// Header and footer text shorter than its area stands where the list aligns
// it: at the area's top, in its middle or at its foot, the last line's
// spacing below it left out (an empty last line counts). An object placed
// against its paragraph moves with the lines; one placed against the page
// stays. The node tells how far the text moved.
TEST(PageLayout, HeaderAndFooterTextStandsWhereTheirVerticalAlignmentSays) {
    // The shape that goes with the text: none, one placed against its paragraph, or one placed
    // against the page.
    enum class Anchor { None, Para, Page };
    struct Align {
        model::VertAlign align;
        double gap_above;  // share of the free room above the text
    };
    for (const bool footer : {false, true})
        for (const Align al : {Align{model::VertAlign::Top, 0.0}, Align{model::VertAlign::Center, 0.5},
                               Align{model::VertAlign::Bottom, 1.0}})
            for (const size_t count : {size_t{1}, size_t{2}})
                for (const Anchor anchor : {Anchor::None, Anchor::Para, Anchor::Page}) {
                    // Many combinations run through the same checks, so a failure has to tell
                    // which one it belongs to.
                    SCOPED_TRACE(testing::Message() << "footer " << footer << " align " << int(al.align) << " lines "
                                                    << count << " anchor " << int(anchor));
                    Doc d = paged_doc(1, 1);
                    model::HeaderFooter hf;
                    hf.vertical_align = al.align;
                    hf.paragraphs.push_back(text_paragraph("꼬리", 0));
                    // The second paragraph is empty, as a list's last one often is.
                    if (count == 2) hf.paragraphs.push_back(text_paragraph("", 1600));
                    if (anchor != Anchor::None) {
                        model::RectangleShape r;
                        // In front of the text the rectangle takes no room, so the height of the
                        // text, and with it the shift, is the same with and without it.
                        r.common.text_wrap = model::TextWrap::InFrontOfText;
                        r.common.vert_rel_to = anchor == Anchor::Para ? model::VertRelTo::Para : model::VertRelTo::Page;
                        r.common.horz_rel_to = model::HorzRelTo::Column;
                        r.common.width = 7200;
                        r.common.height = 300;
                        hf.paragraphs[0].controls.push_back(
                            model::Control::make<model::ControlKind::Shape>(model::ShapeObject{std::move(r)}));
                    }
                    d.sections[0].paragraphs[0].controls.push_back(
                        footer ? model::Control::make<model::ControlKind::Footer>(std::move(hf))
                               : model::Control::make<model::ControlKind::Header>(std::move(hf)));
                    (footer ? d.pagination[0].pages[0].footer : d.pagination[0].pages[0].header) =
                        text::HeaderFooterRef{{}, 0, 0, 0};
                    auto in = d.inputs();
                    LayoutEngine engine = create_layout_engine(96);
                    auto tree = build_page_tree(engine, in, 0, false);
                    ASSERT_TRUE(tree);
                    const text::PageAreas a = areas(1);
                    const auto& area = footer ? a.footer_area : a.header_area;
                    const auto nodes =
                        children_of_kind(tree->root, footer ? RenderNodeKind::Footer : RenderNodeKind::Header);
                    ASSERT_EQ(nodes.size(), 1u);
                    const auto lines = find_render_nodes(*nodes[0], RenderNodeKind::TextLine);
                    ASSERT_EQ(lines.size(), count) << dump_render_tree(*tree);
                    // From the top of the first line to the foot of the last. The stored spacing
                    // of 600 below the last line is not part of its box and so does not count as
                    // text.
                    const double top = lines[0]->bbox.y, bottom = lines.back()->bbox.y + lines.back()->bbox.height;
                    // Lines of 1000 HWPUNIT, 1600 apart.
                    EXPECT_NEAR(bottom - top, (count == 2 ? 2600 : 1000) * 96.0 / 7200, 0.01);
                    // One line is 13.33 px tall and leaves 43.37 of the area's 56.7 free, so
                    // centred text moves down by 21.68 and text at the foot by all of it. Two
                    // lines take 34.67 px and leave 22.03.
                    const double shift = (area.height - (bottom - top)) * al.gap_above;
                    EXPECT_NEAR(top - area.y, shift, 0.01) << dump_render_tree(*tree);
                    // The shift that the node reports has to be the distance by which the lines
                    // really moved.
                    const double told = footer ? nodes[0]->as<FooterNode>()->text_shift
                                               : nodes[0]->as<HeaderNode>()->text_shift;
                    EXPECT_NEAR(told, shift, 0.01);
                    if (anchor == Anchor::None) continue;
                    const auto rects = find_render_nodes(*nodes[0], RenderNodeKind::Rectangle);
                    ASSERT_EQ(rects.size(), 1u) << dump_render_tree(*tree);
                    // With its offset at 0, the rectangle tied to the paragraph starts at the
                    // first line wherever that line has gone. The one tied to the page stays at
                    // the top of the area.
                    EXPECT_NEAR(rects[0]->bbox.y, anchor == Anchor::Para ? top : area.y, 0.01)
                        << dump_render_tree(*tree);
                }
}

// A table of one cell holding `text`, set as a character (HWPUNIT sizes).
model::HwpTable one_cell_table_in_line(int32_t width, int32_t height, const std::string& text) {
    // The cell is as large as the table, and treat_as_char makes the table stand on its
    // paragraph's line like a letter. The paragraph that takes it must count 8 units for it in
    // char_count.
    model::HwpTable t;
    t.rows = t.cols = 1;
    t.common.treat_as_char = true;
    t.common.width = width;
    t.common.height = height;
    model::HwpCell cell;
    cell.width = width;
    cell.height = height;
    cell.paragraphs.push_back(text_paragraph(text, 0));
    t.cells.push_back(cell);
    return t;
}

// A footer control stored in a table cell of the body, its one paragraph
// holding "학교" and a table standing as a character that shows "7": the
// paragraph's text and its table go side by side, as in the body.
TEST(PageLayout, FooterTextBesideATableStandingInItsLineIsDrawn) {
    model::HwpTable number = one_cell_table_in_line(2250, 1500, "7");  // 30 px wide

    model::HwpParagraph line = text_paragraph("학교", 0);
    // Set by hand because text_paragraph leaves it empty. The letters end at unit 2, so the
    // table's units come after the text and the table belongs to its right.
    line.char_offsets = {0, 1};
    line.char_count = 11;  // the table's 8 units after "학교", then the paragraph's end
    line.char_shapes.push_back(model::CharShapeRef{0, 0});
    line.controls.push_back(model::Control::make<model::ControlKind::Table>(number));
    model::HeaderFooter footer;
    footer.paragraphs.push_back(line);

    model::HwpTable holder;
    holder.rows = holder.cols = 1;
    model::HwpCell holder_cell;
    holder_cell.paragraphs.push_back(text_paragraph("", 0));
    holder_cell.paragraphs[0].controls.push_back(model::Control::make<model::ControlKind::Footer>(std::move(footer)));
    holder.cells.push_back(std::move(holder_cell));

    Doc d = paged_doc(1, 1);
    // The table is only added as a control. No item of the page names it, so the body does not
    // draw it, and it serves just to hold the footer.
    d.sections[0].paragraphs[0].controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(holder)));
    // The path leads through the table to the cell, and the values after it then count within that
    // cell: its first paragraph and that paragraph's first control.
    d.pagination[0].pages[0].footer = text::HeaderFooterRef{{text::CellPathStep{0, 0, 0}}, 0, 0, 0};
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto tree = build_page_tree(engine, in, 0, false);
    ASSERT_TRUE(tree);
    // The run inside the table is gathered as well, and it comes after the paragraph's own text.
    EXPECT_EQ(texts_under(tree->root, RenderNodeKind::Footer), "학교7") << dump_render_tree(*tree);
    const auto footers = children_of_kind(tree->root, RenderNodeKind::Footer);
    ASSERT_EQ(footers.size(), 1u);
    double text_right = 0.0, table_left = 0.0;
    for (const auto* run : find_render_nodes(*footers[0], RenderNodeKind::TextRun)) {
        const auto* r = run->as<TextRunNode>();
        // Matches the start only, so the run may carry more than the two letters.
        if (r->text.starts_with("학교")) {
            text_right = run->bbox.x + run->bbox.width;
            EXPECT_GE(run->bbox.y, 1020.5 - 0.01);  // in the footer area
        }
    }
    const auto tables = find_render_nodes(*footers[0], RenderNodeKind::Table);
    ASSERT_EQ(tables.size(), 1u);
    table_left = tables[0]->bbox.x;
    // text_right is still 0 when no run with the letters was found, so this fails then, and the
    // comparison below cannot pass by accident.
    EXPECT_GT(text_right, 75.6);
    EXPECT_GE(table_left, text_right - 0.01);
}

// A header paragraph holding only a table set in its line: the table stands
// within the paragraph's margins (and after a first line's indent), where the
// same paragraph puts it in the body.
TEST(PageLayout, HeaderTableInItsLineStandsWithinItsParagraphsMargins) {
    struct Case {
        const char* name;
        double margin_left, margin_right, indent;
        uint8_t alignment;
        double edge;  // the table's left edge in the header; its right edge when right aligned
    };
    // The body area starts at 75.6 px and is 642.5 wide. An indent above 0 moves the first line
    // in, to 75.6 + 45 = 120.6. One below 0 does not pull the table out of the margin, so its edge
    // stays at 105.6.
    const Case cases[] = {
        {"left margin", 30, 0, 0, 1, 75.6 + 30},
        {"left margin and first-line indent", 30, 0, 15, 1, 75.6 + 45},
        {"hanging indent keeps the margin", 30, 0, -15, 1, 75.6 + 30},
        {"right aligned within the right margin", 0, 40, 0, 2, 75.6 + 642.5 - 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpTable t = one_cell_table_in_line(15000, 1500, "칸");  // 200 px wide
        // Style 2 is pushed further down, once the case's margins are filled in. The paragraph
        // keeps only the index, so the style has to be in place by the time the page is built.
        model::HwpParagraph holder = text_paragraph("", 0, 1500, 2);
        holder.char_count = 9;  // the table's 8 units, then the paragraph's end
        holder.controls.push_back(model::Control::make<model::ControlKind::Table>(t));

        Doc d = paged_doc(1, 1);
        text::ResolvedParaStyle ps;
        ps.margin_left = c.margin_left;
        ps.margin_right = c.margin_right;
        ps.indent = c.indent;
        ps.alignment = c.alignment;
        d.styles.para_styles.push_back(ps);  // 2
        model::HeaderFooter hf;
        hf.paragraphs.push_back(holder);
        d.sections[0].paragraphs[0].controls.push_back(model::Control::make<model::ControlKind::Header>(std::move(hf)));
        d.pagination[0].pages[0].header = text::HeaderFooterRef{{}, 0, 0, 0};
        auto in = d.inputs();
        LayoutEngine engine = create_layout_engine(96);
        auto tree = build_page_tree(engine, in, 0, false);
        ASSERT_TRUE(tree);
        const auto headers = children_of_kind(tree->root, RenderNodeKind::Header);
        ASSERT_EQ(headers.size(), 1u);
        const auto tables = find_render_nodes(*headers[0], RenderNodeKind::Table);
        ASSERT_EQ(tables.size(), 1u) << dump_render_tree(*tree);
        const BoundingBox& box = tables[0]->bbox;
        // Checks the edge that the alignment fixes. In the right aligned case the table ends at
        // 678.1, and being 200 px wide it starts at 478.1.
        EXPECT_NEAR(c.alignment == 2 ? box.x + box.width : box.x, c.edge, 0.05) << dump_render_tree(*tree);
    }
}

// A page border fill whose border fill paints a picture lays that picture
// under everything else on the page, over the area the fill-area setting
// names: the body for "page", the whole paper otherwise.
TEST(PageLayout, PageBorderFillPictureLiesUnderThePageInItsArea) {
    // These bytes are only compared with what the background node carries, so they do not have to
    // form a whole picture.
    const model::Bytes picture = {0x89, 'P', 'N', 'G', 1, 2, 3};
    struct Case {
        const char* name;
        uint32_t attr;
        uint16_t border_fill_id;
        bool body_area;
        bool picture;
    };
    // The field that starts at bit 3 of attr names the area: 1 means the body, while 0 and 2 give
    // the whole paper. Bits 1 and 2 do not change it. Border fill ids count from 1, so 1 is the
    // only fill there is, 0 means none, and 9 lies beyond the list and is treated like none.
    const Case cases[] = {
        {"paper", 1u, 1, false, true},
        {"page body", 1u | (1u << 3), 1, true, true},
        {"border", 1u | (2u << 3), 1, false, true},
        {"header and footer flags alone keep the paper", 1u | 2u | 4u, 1, false, true},
        {"no border fill: white paper", 1u, 0, false, false},
        {"dangling border fill", 1u, 9, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d = paged_doc(1, 2);
        text::ResolvedBorderFill fill;
        // The fill reaches its picture through the bin id, which has to match the id given to the
        // bytes two lines below.
        fill.image = text::ResolvedImageFill{.bin_id = 1, .mode = model::ImageFillMode::FitToSize};
        d.styles.border_fills.push_back(fill);
        d.bins.push_back(model::BinDataContent::in_memory(1, picture, "png"));
        model::PageBorderFill& pbf = d.sections[0].section_def.page_border_fill;
        pbf.attr = c.attr;
        pbf.border_fill_id = c.border_fill_id;
        auto in = d.inputs();
        LayoutEngine engine = create_layout_engine(96);
        auto tree = build_page_tree(engine, in, 0, false);
        ASSERT_TRUE(tree);
        ASSERT_FALSE(tree->root.children.empty());
        const RenderNode& first = tree->root.children.front();
        ASSERT_TRUE(first.is(RenderNodeKind::PageBackground)) << dump_render_tree(*tree);
        // The picture belongs to the one background node, which is the page's first child. A
        // second node of this kind would mean that it was added beside the background.
        EXPECT_EQ(children_of_kind(tree->root, RenderNodeKind::PageBackground).size(), 1u);
        const auto& bg = std::get<PageBackgroundNode>(first.payload);
        if (c.picture) {
            ASSERT_TRUE(bg.image);
            EXPECT_EQ(*bg.image, picture);
            EXPECT_EQ(bg.image_fill_mode, static_cast<uint8_t>(model::ImageFillMode::FitToSize));
        } else {
            EXPECT_FALSE(bg.image);
        }
        const text::PageAreas a = areas(1);
        // Without a picture the background is still there and covers the whole paper, so the box
        // is checked in every case.
        const BoundingBox want = c.body_area ? BoundingBox{a.body_area.x, a.body_area.y, a.body_area.width, a.body_area.height}
                                             : BoundingBox{0, 0, a.page_width, a.page_height};
        EXPECT_DOUBLE_EQ(first.bbox.x, want.x);
        EXPECT_DOUBLE_EQ(first.bbox.y, want.y);
        EXPECT_DOUBLE_EQ(first.bbox.width, want.width);
        EXPECT_DOUBLE_EQ(first.bbox.height, want.height);
    }
}

// The page names a master page that exists and has text, so the flag in page_hide is all that
// keeps it off the page.
TEST(PageLayout, HiddenMasterPageAddsNoNodes) {
    Doc d = paged_doc(1, 1);
    model::MasterPage master;
    master.paragraphs.push_back(text_paragraph("master", 0));
    d.sections[0].section_def.master_pages.push_back(master);
    d.pagination[0].pages[0].master_page = text::MasterPageRef{0, 0};
    model::PageHide hide;
    hide.hide_master_page = true;
    d.pagination[0].pages[0].page_hide = hide;
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto tree = build_page_tree(engine, in, 0, false);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(children_of_kind(tree->root, RenderNodeKind::MasterPage).empty()) << dump_render_tree(*tree);
}

// Two endnotes below the body text, numbered as the section's endnote shape
// asks ('[', upper Roman, ']'): the first note's text opens with its own
// auto-number, which shows the number in the text's size; the second has
// none, so the number is set before its text, smaller. The body mark reads
// the same; the separator stands below the body text.
TEST(PageLayout, EndnotesFollowTheBodyTextWithTheirNumbers) {
    Doc d = paged_doc(1, 1);
    model::Section& sec = d.sections[0];
    model::NoteShape& shape = sec.section_def.endnote_shape;
    shape.number_format = 2;  // upper Roman
    shape.prefix_char = U'[';
    shape.suffix_char = U']';
    // The margins are in HWPUNIT: 850 is 11.3 px above the separator and 567 is 7.6 px below it.
    shape.separator_margin_top = 850;
    shape.separator_margin_bottom = 567;
    shape.separator_length = 5000;

    model::Note own;
    own.number = 3;
    model::HwpParagraph own_text = text_paragraph("  own", 0);
    // The first space stands for the auto-number and takes units 0 to 7; the second is a real
    // space at 8, and the letters follow at 9, 10 and 11. Together with the paragraph's end that
    // makes 13.
    own_text.char_offsets = {0, 8, 9, 10, 11};
    own_text.char_count = 13;
    // Only the type is set here. The number that shows has to come from the note it stands in,
    // which is number 3.
    model::AutoNumber an;
    an.number_type = model::NumberType::Endnote;
    own_text.controls.push_back(model::Control::make<model::ControlKind::AutoNumber>(an));
    own.paragraphs.push_back(own_text);
    model::Note plain;
    plain.number = 4;
    plain.paragraphs.push_back(text_paragraph("plain", 0));
    model::HwpParagraph& body = sec.paragraphs[0];
    body.text = "item 0xy";
    // "x" is at 6 and "y" at 15, which leaves 7 to 14 for the first note's mark between them. The
    // second mark takes 16 to 23, after "y", and the paragraph's end brings char_count to 25.
    body.char_offsets = {0, 1, 2, 3, 4, 5, 6, 15};
    body.char_count = 25;
    body.controls.push_back(model::Control::make<model::ControlKind::Endnote>(own));
    body.controls.push_back(model::Control::make<model::ControlKind::Endnote>(plain));

    text::PaginationResult& r = d.pagination[0];
    // The last two values of each entry are the note control's index in the paragraph and the
    // note's number, so they have to agree with the controls pushed above and with their numbers 3
    // and 4.
    r.endnotes = {{0, 0, {}, 0, 3}, {0, 0, {}, 1, 4}};
    r.pages[0].endnotes = text::PageEndnotes{20.0, true, {{0, 0, 0, 1}, {1, 0, 0, 1}}};
    auto in = d.inputs();
    LayoutEngine engine = create_layout_engine(96);
    auto tree = build_page_tree(engine, in, 0, false);
    ASSERT_TRUE(tree);

    std::vector<std::string> marks;
    // Walks the whole page, yet only the marks in the body text are nodes of this kind. The
    // numbers in front of the notes are ordinary text runs and are checked further down.
    walk_render_nodes(tree->root, [&](const RenderNode& n, int) {
        if (const auto* m = std::get_if<FootnoteMarkerNode>(&n.payload)) marks.push_back(m->text);
    });
    EXPECT_EQ(marks, (std::vector<std::string>{"[III]", "[IV]"})) << dump_render_tree(*tree);

    const auto bodies = children_of_kind(tree->root, RenderNodeKind::Body);
    ASSERT_EQ(bodies.size(), 1u);
    const auto columns = children_of_kind(*bodies[0], RenderNodeKind::Column);
    // The notes get a column node of their own after the one with the body text.
    ASSERT_EQ(columns.size(), 2u) << dump_render_tree(*tree);
    double text_bottom = 0.0;
    walk_render_nodes(*columns[0], [&](const RenderNode& n, int) {
        if (n.is(RenderNodeKind::TextLine)) text_bottom = std::max(text_bottom, n.bbox.y + n.bbox.height);
    });
    const RenderNode& notes = *columns[1];
    const auto lines = children_of_kind(notes, RenderNodeKind::Line);
    ASSERT_EQ(lines.size(), 1u);
    // The separator keeps its upper margin of 11.3 px from the foot of the last text line; one
    // pixel is allowed for rounding.
    EXPECT_GE(lines[0]->bbox.y, text_bottom + 850 / 75.0 - 1.0);
    // The expected line is a tenth of the body's width, 64.25 px, and not the 66.7 px that 5000
    // HWPUNIT would measure.
    EXPECT_NEAR(lines[0]->bbox.width, 642.5 / 10, 0.01);

    std::vector<std::pair<std::string, double>> runs;
    walk_render_nodes(notes, [&](const RenderNode& n, int) {
        if (const auto* t = std::get_if<TextRunNode>(&n.payload)) runs.push_back({t->text, t->style.font_size});
    });
    // The first note's number is part of its text run, so both share one size. The number set
    // before the second note is 0.9 of the text's size, about 12 px, and never less than 8. The
    // sizes are compared exactly, so the expected one is worked out here instead of being written
    // as a rounded figure.
    EXPECT_EQ(runs, (std::vector<std::pair<std::string, double>>{
                        {"[III] own", 13.333}, {"[IV]", std::max(0.9 * 13.333, 8.0)}, {"plain", 13.333}}))
        << dump_render_tree(*tree);
}

}  // namespace
}  // namespace drel::layout
