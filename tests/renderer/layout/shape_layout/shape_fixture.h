/*
 * Gives the layout tests a ready context and builders for small shapes and paragraphs. An Env owns
 * the engine, the render tree, one default style of each sort and an empty list of data items;
 * ctx() and section() wrap these for the layout calls, and dump() turns what a test appended to
 * the page into text. The builders take pixels for shape sizes and HWPUNIT for line positions.
 */
#pragma once
// Small drawing objects, paragraphs and a layout context for the shape
// layout tests.

#include <string>
#include <vector>

#include "model/paragraph.h"
#include "renderer/layout/render_tree_dump.h"
#include "renderer/layout/shape_layout/shape_layout.h"

namespace drel::shape::fixture {

// The cast drops fractions towards zero, so hu(0.5) is 37.
constexpr int32_t hu(double px) { return static_cast<int32_t>(px * 75); }  // px at 96 dpi to HWPUNIT

struct Env {
    LayoutEngine engine = layout::create_layout_engine(96);
    RenderTree tree = layout::make_page_tree(800, 1000, 0);
    text::ResolvedStyleSet styles;
    std::vector<model::BinDataContent> bins;

    // Paragraphs made here name no style and so use index 0, which has to exist in both lists.
    Env() {
        text::ResolvedCharStyle cs;
        cs.font_size = 12.0;
        styles.char_styles.push_back(cs);
        styles.para_styles.push_back(text::ResolvedParaStyle{});
    }
    ShapeContext ctx() { return ShapeContext{engine, tree, styles, bins, 0, 0, 0}; }
    // The span does not own the paragraphs; the caller keeps them alive.
    layout::SectionContext section(std::span<const model::HwpParagraph> paras) {
        return layout::SectionContext{paras, {}, {}, {}, styles, bins, 0, 0};
    }
    // The dump of the page root's children (the nodes the test appended).
    std::string dump() const {
        std::string out;
        for (const auto& c : tree.root.children) out += layout::dump_render_node(c);
        return out;
    }
};

// A drawing object's component of original size w × h px.
inline model::DrawingObjAttr drawing(double w, double h) {
    // Original and current size are equal, so the component brings no scaling of its own. The
    // outline is 1 px wide.
    model::DrawingObjAttr d;
    d.component.org_width = d.component.cur_width = static_cast<uint32_t>(hu(w));
    d.component.org_height = d.component.cur_height = static_cast<uint32_t>(hu(h));
    d.line.attr = 1;  // solid
    d.line.width = 75;
    return d;
}

inline model::ShapeObject rectangle(double w, double h, uint8_t ratio = 0) {
    // The size is stored in the common attributes and in the component alike; tests that change
    // one leave the other.
    model::RectangleShape r;
    r.drawing = drawing(w, h);
    r.common.width = static_cast<uint32_t>(hu(w));
    r.common.height = static_cast<uint32_t>(hu(h));
    r.round_ratio = ratio;
    return model::ShapeObject{std::move(r)};
}

// The default height of 1200 is 16 px with no spacing.
inline model::LineSeg segment(int32_t vpos, int32_t height = 1200, int32_t width = 30000) {
    model::LineSeg s;
    s.vertical_pos = vpos;
    s.line_height = height;
    s.text_height = height;
    s.baseline_distance = height * 85 / 100;
    s.line_spacing = 0;
    s.segment_width = width;
    return s;
}

inline model::HwpParagraph paragraph(const std::string& text, int32_t vpos = 0, int32_t width = 30000) {
    model::HwpParagraph p;
    p.text = text;
    p.line_segs.push_back(segment(vpos, 1200, width));
    return p;
}

inline model::DrawText text_box(std::vector<model::HwpParagraph> paras) {
    model::DrawText tb;
    tb.paragraphs = std::move(paras);
    return tb;
}

// Texts of every TextRun under a node, in drawing order.
inline std::vector<std::string> run_texts(const RenderNode& root) {
    std::vector<std::string> out;
    for (const auto* n : layout::find_render_nodes(root, layout::RenderNodeKind::TextRun))
        out.push_back(n->as<layout::TextRunNode>()->text);
    return out;
}

}  // namespace drel::shape::fixture
