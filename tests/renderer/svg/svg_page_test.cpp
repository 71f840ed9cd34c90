// Whole pages built by hand with every node kind and hostile document text:
// each page must be well-formed, keep its ids unique, resolve every
// reference and carry only decodable data URIs, in every writer mode.

#include <gtest/gtest.h>

#include "platform/image_fixture.h"
#include "renderer/layout/page_layers.h"
#include "renderer/layout/render_tree.h"
#include "renderer/svg/font_faces.h"
#include "renderer/svg/layer_svg.h"
#include "renderer/svg/svg_check.h"
#include "renderer/svg/svg_renderer.h"

namespace drel::render {
namespace {

using layout::BoundingBox;
using layout::RenderNode;
using layout::RenderTree;

// Builds one page tree holding many kinds of node, fills its text fields with characters that
// break careless XML writing, and runs it through the SVG writer. The first test draws it under
// eight combinations of display switches, adds the font CSS and checks the complete document. The
// second reuses one renderer for two pages, and the third sends the tree through the layer form
// and expects identical text. The tree is built once per test and then only read. A node kind
// added to the builder is therefore covered by these three tests.
const std::string kHostile = "<script>&\"'\x01\x7F\xEF\xBF\xBE]]>\xC3 end";

// Makes a text run with many decorations switched on at once, so that shade, shadow, marks, lines
// and tab leaders are written together around the same difficult text. A rotation other than zero
// sends the run through rotated drawing as well.
layout::TextRunNode hostile_run(double rotation = 0) {
    layout::TextRunNode run;
    // The text mixes markup characters with things XML 1.0 forbids or cannot read: the control
    // byte 01, the noncharacter U+FFFE (EF BF BE), a bare ]]> and a lead byte C3 with no
    // continuation byte after it. Escaping alone is not enough, because some of these have no
    // legal escaped form.
    run.text = "가 " + kHostile + "\t\u2460";
    // The same string serves as a font name, so it also has to survive inside attribute values and
    // in the CSS.
    run.style.font_family = kHostile;
    run.style.font_size = 12;
    run.style.underline_type = 1;
    // Shape 11 is the wavy line, drawn as a path, while the strikeout uses another shape, so two
    // drawing routes are taken in one run.
    run.style.underline_shape = 11;
    run.style.strikeout = true;
    run.style.strikeout_shape = 7;
    run.style.shade_color = 0x00FFFF;
    run.style.shadow_type = 1;
    run.style.sym_mark = 3;
    run.style.ratio = 0.9;
    run.style.tab_leaders = {{0, 10, 5}, {10, 20, 11}};
    run.baseline = 10;
    run.rotation = rotation;
    run.ends_paragraph = true;
    return run;
}

// Assembles the page from the inside out: a node is given its children first and is then moved
// into its parent. Children must be added before that move, since the local variable is empty of
// them afterwards. The geometry is only roughly plausible, because the tests look at the validity
// of the text and not at the picture.
RenderTree every_kind_page() {
    RenderTree tree = layout::make_page_tree(600, 800, 0);
    layout::PageBackgroundNode bg;
    // Colour, gradient and picture are all set on one background, so the writer has to cope with
    // the three together.
    bg.fill_color = 0xFFFFFF;
    layout::GradientFill g;
    g.colors = {0, 0xFF, 0xFF00};
    g.angle = 33;
    bg.gradient = g;
    bg.image = std::make_shared<const std::vector<uint8_t>>(testing::make_bmp24(1, 1, {0x808080}));
    tree.root.children.push_back(tree.make_node(bg, {0, 0, 600, 800}));

    RenderNode master = tree.make_node(layout::MasterPageNode{}, {0, 0, 600, 800});
    master.children.push_back(tree.make_node(layout::RectangleNode{}, {1, 1, 2, 2}));
    tree.root.children.push_back(std::move(master));
    RenderNode header = tree.make_node(layout::HeaderNode{}, {0, 0, 600, 40});
    header.children.push_back(tree.make_node(hostile_run(), {10, 10, 200, 14}));
    tree.root.children.push_back(std::move(header));

    RenderNode body = tree.make_node(layout::BodyNode{BoundingBox{0, 40, 600, 700}}, {0, 40, 600, 700});
    RenderNode column = tree.make_node(layout::ColumnNode{}, {0, 40, 600, 700});
    layout::TextLineNode line;
    line.section_index = 0;
    line.para_index = 0;
    RenderNode text_line = tree.make_node(line, {10, 50, 500, 16});
    text_line.children.push_back(tree.make_node(hostile_run(), {10, 50, 300, 16}));
    // The second run is turned by 45 degrees, and the third goes through the drawing of enclosed
    // characters.
    text_line.children.push_back(tree.make_node(hostile_run(45), {310, 50, 30, 16}));
    layout::TextRunNode overlap = hostile_run();
    overlap.char_overlap = true;
    overlap.overlap_kind = 2;
    text_line.children.push_back(tree.make_node(overlap, {340, 50, 40, 16}));
    column.children.push_back(std::move(text_line));

    layout::TableNode table;
    table.source = {0, 1, 0};
    table.rows = 1;
    table.cols = 2;
    RenderNode t = tree.make_node(table, {10, 80, 200, 40});
    // Both cells clip their contents, so two clip paths with different ids are needed. The two
    // lines share their geometry and their start arrow but differ in the end arrow (1 and 2), so a
    // start marker defined twice would show up as a repeated id.
    for (int c = 0; c < 2; ++c) {
        layout::TableCellNode cell;
        cell.clip = true;
        cell.col = static_cast<uint16_t>(c);
        RenderNode cn = tree.make_node(cell, {10.0 + c * 100, 80, 100, 40});
        layout::LineNode l;
        l.x1 = 10;
        l.y1 = 80;
        l.x2 = 110;
        l.y2 = 80;
        l.style.end_arrow = static_cast<uint8_t>(c + 1);
        l.style.start_arrow = 6;
        l.style.dash = 3;
        cn.children.push_back(tree.make_node(l, {10, 80, 100, 0}));
        t.children.push_back(std::move(cn));
    }
    column.children.push_back(std::move(t));

    RenderNode group = tree.make_node(layout::GroupNode{}, {0, 130, 300, 200});
    layout::RectangleNode rect;
    rect.style.pattern = layout::FillPattern{3, 0xFF, 0xFFFFFF};
    rect.style.stroke_color = 0;
    rect.transform.rotation = 15;
    rect.transform.flip_h = true;
    group.children.push_back(tree.make_node(rect, {0, 130, 100, 50}));
    layout::EllipseNode ell;
    ell.gradient = g;
    // The ellipse has its own copy of the gradient. Making that copy radial leaves the
    // background's gradient linear, so both forms occur on the page.
    ell.gradient->kind = 2;
    group.children.push_back(tree.make_node(ell, {100, 130, 100, 50}));
    layout::PathNode path;
    // A curve and an arc follow the move, so each path command except a straight line is written
    // here.
    path.commands = {layout::MoveTo{0, 200}, layout::CurveTo{1, 2, 3, 4, 5, 6}, layout::ArcTo{1, 1, 0, true, true, 9, 9},
                     layout::ClosePath{}};
    path.style.stroke_color = 0x123456;
    path.style.dash = 4;
    path.transform.flip_v = true;
    group.children.push_back(tree.make_node(path, {0, 200, 10, 10}));
    layout::LineNode triple;
    triple.style.double_line = 4;
    triple.x2 = 50;
    group.children.push_back(tree.make_node(triple, {0, 0, 50, 0}));
    column.children.push_back(std::move(group));

    RenderNode box = tree.make_node(layout::TextBoxNode{}, {300, 130, 100, 100});
    layout::ImageNode img;
    img.data = std::make_shared<const std::vector<uint8_t>>(testing::make_bmp24(2, 2, {1, 2, 3, 4}));
    img.effect = 1;
    img.brightness = 10;
    // The picture is placed twice with different fill modes, the second time also rotated, while
    // effect and brightness stay the same.
    img.fill_mode = 0;
    box.children.push_back(tree.make_node(img, {300, 130, 50, 50}));
    img.fill_mode = 8;
    img.transform.rotation = 90;
    box.children.push_back(tree.make_node(img, {350, 130, 50, 50}));
    // These are the first bytes of a TIFF, a format that is not embedded, so the node gets the
    // grey placeholder.
    img.data = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{0x49, 0x49, 0x2A, 0, 0, 0, 0, 0});
    box.children.push_back(tree.make_node(img, {300, 180, 50, 50}));
    column.children.push_back(std::move(box));

    layout::EquationNode eq;
    // The equation brings its own markup with the id g and a reference to it. It is placed twice
    // below, so ids copied through unchanged would appear twice in the page.
    eq.svg = "<text x=\"0\" y=\"10\">x&lt;2</text><defs><linearGradient id=\"g\"/></defs><rect fill=\"url(#g)\"/>";
    eq.layout_width = 20;
    eq.layout_height = 12;
    // The layout size 20 by 12 goes into a box of 40 by 24, so the equation has to be scaled by 2
    // both ways.
    column.children.push_back(tree.make_node(eq, {10, 400, 40, 24}));
    column.children.push_back(tree.make_node(eq, {60, 400, 40, 24}));
    for (uint8_t kind = 0; kind <= 4; ++kind) {
        layout::FormObjectNode form;
        form.form_type = kind;
        form.caption = kHostile;
        form.text = kHostile;
        // The quote tries to end the colour attribute and start an event handler. The first test
        // looks for exactly that handler in the output.
        form.fore_color_text = "red\" onload=\"x";
        form.value = 1;
        column.children.push_back(tree.make_node(form, {10.0 + kind * 60, 450, 55, 20}));
    }
    layout::FootnoteMarkerNode marker;
    marker.text = kHostile;
    marker.font_family = kHostile;
    marker.font_size = 10;
    column.children.push_back(tree.make_node(marker, {10, 500, 10, 10}));
    column.children.push_back(tree.make_node(layout::PlaceholderNode{kHostile, 0xF0F0F0, 0x707070}, {10, 520, 100, 50}));
    // Raw markup with the id g once more, this time with a reference through href instead of
    // url(), so both ways of referring to an id are covered.
    column.children.push_back(tree.make_node(layout::RawSvgNode{"<g id=\"g\"><use href=\"#g\"/></g>"}, {}));
    // Here the script element is real markup rather than text, so escaping elsewhere does not
    // help. It has to be kept out of the page.
    column.children.push_back(tree.make_node(layout::RawSvgNode{"<g><script>x</script></g>"}, {}));
    body.children.push_back(std::move(column));
    tree.root.children.push_back(std::move(body));

    RenderNode notes = tree.make_node(layout::FootnoteAreaNode{}, {0, 740, 600, 40});
    notes.children.push_back(tree.make_node(hostile_run(), {10, 750, 200, 14}));
    tree.root.children.push_back(std::move(notes));
    // The footer has no children, which covers an empty container.
    tree.root.children.push_back(tree.make_node(layout::FooterNode{}, {0, 780, 600, 20}));
    return tree;
}

TEST(SvgWholePage, EveryKindInEveryModePassesTheChecks) {
    const RenderTree tree = every_kind_page();
    // Each bit of the number is one switch, so 0 to 7 gives every combination: 5, for example,
    // shows paragraph marks and the debug overlay without control codes.
    for (int flags = 0; flags < 8; ++flags) {
        SvgRenderer r;
        r.show_para_marks = flags & 1;
        r.show_control_codes = flags & 2;
        r.debug_overlay = flags & 4;
        r.font_mode = SvgFontMode::Local;
        write_svg_node(r, tree.root);
        std::string svg = r.output;
        // The CSS is built after drawing, from the renderer that drew the page. It must not be
        // empty, or the style block would be checked without any content.
        const std::string css = build_font_face_css(r, {}, {});
        ASSERT_FALSE(css.empty());
        // The first > closes the opening svg tag, so the style block becomes the first child of
        // the root. It goes in before the checks so that the hostile font names in the CSS are
        // checked too.
        svg.insert(svg.find('>') + 1, "\n<style>\n" + css + "</style>\n");
        EXPECT_EQ(testing::check_svg_document(svg), "") << flags;
        EXPECT_EQ(testing::xmllint_problem(svg), "") << flags;
        // As text the word may appear with its bracket escaped, so only an unescaped bracket
        // counts as a failure.
        EXPECT_EQ(svg.find("<script"), std::string::npos);
        EXPECT_EQ(svg.find(" onload=\""), std::string::npos);
    }
}

TEST(SvgWholePage, TheSameWriterDrawsTwoPagesIndependently) {
    const RenderTree tree = every_kind_page();
    SvgRenderer r;
    write_svg_node(r, tree.root);
    // A copy is needed, since the next call writes to the same output string.
    const std::string first = r.output;
    write_svg_node(r, tree.root);
    // Had the second page been appended to the first, the text would have two root elements and
    // fail as a document. Ids left over from the first page must not clash either.
    EXPECT_EQ(testing::check_svg_document(r.output), "");
    EXPECT_EQ(first.size() > 0, true);
}

TEST(SvgWholePage, LayeredPathDrawsTheSamePage) {
    const RenderTree tree = every_kind_page();
    SvgRenderer direct;
    write_svg_node(direct, tree.root);
    LayerSvgWriter writer;
    render_layers_svg(writer, layout::render_tree_to_layers(tree));
    const std::string& layered = writer.renderer.output;
    // Validity is checked before equality, so a failure shows whether the layered text is broken
    // or merely different.
    EXPECT_EQ(testing::check_svg_document(layered), "");
    // Node ids name the clip paths; the layered form keeps them, so the
    // drawing is the same text.
    EXPECT_EQ(layered, direct.output);
}

}  // namespace
}  // namespace drel::render
