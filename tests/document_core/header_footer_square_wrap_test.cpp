// Lines drel composes for a header or footer (a file storing none for it, a
// document built without lines, a paragraph put in after loading) beside a
// text box or picture that the header's paragraph sets square: they run in
// the piece of the header's own area beside the object, as the body's do in
// its column, in memory, in the drawing and in the saves.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "document_core/document_loading.h"
#include "document_core/editing_fixtures.h"
#include "document_core/page_tree.h"
#include "document_core/section_composition.h"
#include "document_core/section_refresh.h"
#include "edit_reload_harness.h"
#include "renderer/layout/render_tree.h"

namespace drel::core {
namespace {

constexpr int32_t kArea = 42520;         // the header's width: the body's (HWPUNIT)
constexpr int32_t kObjectWidth = 14000;  // the object's
constexpr int32_t kObjectHeight = 4000;  // beside three lines
double px(double v) { return v * 96.0 / 7200.0; }

enum class Object { Box, Picture };
enum class Path { Loaded, Built, PutIn };

struct Case {
    bool header;
    Object object;
    model::HorzAlign align;  // Left: the text runs right of the object
    // Set across the column, the page or the paper, this far in from the
    // edge its alignment names (HWPUNIT): a header's objects are drawn from
    // its area whatever they are set from.
    model::HorzRelTo horz = model::HorzRelTo::Column;
    int32_t offset = 0;
};

std::string name_of(const Case& c, Path path) {
    const char* from = c.horz == model::HorzRelTo::Column ? "column" : c.horz == model::HorzRelTo::Page ? "page" : "paper";
    return fmt::format("{} {} at the {} of the {} +{}, {}", c.header ? "header" : "footer",
                       c.object == Object::Box ? "box" : "picture", c.align == model::HorzAlign::Left ? "left" : "right",
                       from, c.offset, path == Path::Loaded ? "loaded" : path == Path::Built ? "built" : "put in");
}

// A paragraph of words without lines (the file stores none), its letters
// after the object's slot.
model::HwpParagraph text_after_object(const std::string& text) {
    model::HwpParagraph p = model::new_empty_paragraph();
    p.line_segs.clear();
    p.text = text;
    for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i + 8);
    p.char_count = uint32_t(p.text.size() + 9);
    p.has_para_text = true;
    return p;
}
model::HwpParagraph words_after_object(size_t n) { return text_after_object(testing::words(n)); }

model::Control object_of(const Case& c) {
    model::CommonObjAttr cm;
    cm.text_wrap = model::TextWrap::Square;
    cm.vert_rel_to = model::VertRelTo::Para;
    cm.vert_align = model::VertAlign::Top;
    cm.horz_rel_to = c.horz;
    cm.horz_align = c.align;
    cm.horizontal_offset = uint32_t(c.offset);
    cm.width = kObjectWidth;
    cm.height = kObjectHeight;
    if (c.object == Object::Picture) {
        model::Picture pic;
        pic.common = cm;
        return model::Control::make<model::ControlKind::Picture>(std::move(pic));
    }
    model::RectangleShape box;
    box.common = cm;
    return model::Control::make<model::ControlKind::Shape>(model::ShapeObject{box});
}

// A one-page document whose header or footer holds a paragraph of two
// lines' worth of words and the object, and a paragraph after it.
model::HwpDocument document_of(const Case& c) {
    model::HwpDocument doc = new_empty_document().document;
    model::Section s = testing::a4_section();
    // Header and footer areas with room for four lines.
    s.section_def.page_def.margin_header = s.section_def.page_def.margin_footer = 6000;
    model::HeaderFooter hf;
    hf.paragraphs.push_back(words_after_object(2));
    hf.paragraphs.back().controls.push_back(object_of(c));
    hf.paragraphs.push_back(words_after_object(1));
    model::HwpParagraph body = words_after_object(1);
    body.controls.push_back(c.header ? model::Control::make<model::ControlKind::Header>(std::move(hf))
                                     : model::Control::make<model::ControlKind::Footer>(std::move(hf)));
    s.paragraphs.push_back(std::move(body));
    doc.sections.push_back(std::move(s));
    return doc;
}

std::vector<model::HwpParagraph>& list_of(DocumentCore& core) {
    return core.document.sections[0].paragraphs[0].controls[0].header_footer()->paragraphs;
}

// The loaded core of the case reached by `path`.
std::optional<DocumentCore> core_of(const Case& c, Path path) {
    model::HwpDocument doc = document_of(c);
    if (path == Path::Built) compose_built_document(doc);
    std::vector<model::HwpParagraph> put_in;
    if (path == Path::PutIn) {
        // Loaded with an empty header, the paragraphs put in afterwards.
        std::vector<model::HwpParagraph>& list = doc.sections[0].paragraphs[0].controls[0].header_footer()->paragraphs;
        put_in = std::move(list);
        list.assign(1, model::new_empty_paragraph());
    }
    auto core = load_model(std::move(doc), SourceFormat::Hwpx);
    if (!core) return std::nullopt;
    if (path == Path::PutIn) {
        list_of(*core) = std::move(put_in);
        if (!paginate_document(*core)) return std::nullopt;
    }
    return std::move(*core);
}

TEST(HeaderFooterSquareWrap, ComposedLinesRunBesideTheSquareObjectOfTheirParagraph) {
    using enum Object;
    using model::HorzAlign, model::HorzRelTo;
    constexpr int32_t kIn = 2000;  // the offset of the cases set in from an edge: too narrow a piece for text
    struct Set {
        HorzAlign align;
        HorzRelTo horz;
        int32_t offset;
    };
    for (const bool header : {true, false})
        for (const Object object : {Box, Picture})
            for (const Set& set : {Set{HorzAlign::Left, HorzRelTo::Column, 0}, Set{HorzAlign::Right, HorzRelTo::Column, 0},
                                   Set{HorzAlign::Left, HorzRelTo::Paper, kIn}, Set{HorzAlign::Right, HorzRelTo::Page, kIn}})
                for (const Path path : {Path::Loaded, Path::Built, Path::PutIn}) {
                    const Case c{header, object, set.align, set.horz, set.offset};
                    SCOPED_TRACE(name_of(c, path));
                    auto core = core_of(c, path);
                    ASSERT_TRUE(core);
                    // The wider piece: right of an object at the left, left
                    // of one at the right (the piece on its other side holds
                    // too few letters).
                    const int32_t start = set.align == HorzAlign::Left ? set.offset + kObjectWidth : 0;
                    const int32_t piece = kArea - kObjectWidth - set.offset;
                    // In memory: the host's lines and the next paragraph's in
                    // the piece beside the object, down to its foot.
                    const std::vector<model::HwpParagraph>& list = list_of(*core);
                    ASSERT_EQ(list.size(), 2u);
                    ASSERT_GE(list[0].line_segs.size(), 2u);
                    const int32_t top = list[0].line_segs.front().vertical_pos;
                    size_t beside = 0;
                    for (const model::HwpParagraph& p : list)
                        for (const model::LineSeg& seg : p.line_segs) {
                            if (seg.vertical_pos - top >= kObjectHeight) continue;
                            ++beside;
                            EXPECT_EQ(seg.column_start, start) << "at " << seg.vertical_pos;
                            EXPECT_NEAR(seg.segment_width, piece, 2) << "at " << seg.vertical_pos;
                        }
                    EXPECT_GE(beside, 3u);

                    // Drawn: the object where its placement sets it in the
                    // area, each line of the header or footer clear of it, in
                    // the piece beside it.
                    auto tree = build_page_tree(*core, 0, false);
                    ASSERT_TRUE(tree);
                    const auto stories = layout::find_render_nodes(
                        tree->root, header ? layout::RenderNodeKind::Header : layout::RenderNodeKind::Footer);
                    ASSERT_EQ(stories.size(), 1u);
                    const auto drawn = layout::find_render_nodes(
                        *stories[0], object == Box ? layout::RenderNodeKind::Rectangle : layout::RenderNodeKind::Image);
                    ASSERT_EQ(drawn.size(), 1u);
                    const layout::BoundingBox box = drawn[0]->bbox;
                    EXPECT_NEAR(box.width, px(kObjectWidth), 1.0);
                    EXPECT_NEAR(box.x - stories[0]->bbox.x,
                                px(set.align == HorzAlign::Left ? set.offset : kArea - kObjectWidth - set.offset), 1.0);
                    size_t lines = 0;
                    for (const auto* node : layout::find_render_nodes(*stories[0], layout::RenderNodeKind::TextLine)) {
                        const layout::BoundingBox& l = node->bbox;
                        if (l.y >= box.y + box.height - 0.5) continue;
                        ++lines;
                        EXPECT_TRUE(l.x + 0.5 >= box.x + box.width || l.x + l.width <= box.x + 0.5)
                            << "line at " << l.x << "," << l.y << " over the object at " << box.x;
                        EXPECT_NEAR(l.x, stories[0]->bbox.x + px(start), 1.0);
                    }
                    EXPECT_EQ(lines, beside);

                    // Saved and read back, as HWPX and as HWP 5: the same pages.
                    testing::expect_saves_draw(*core, testing::render_pages(*core));
                }
}

// A paragraph after the object's own that may not run beside it (one holding
// an object of its own) goes below the object's foot, in memory and drawn.
TEST(HeaderFooterSquareWrap, AParagraphThatMayNotRunBesideTheObjectGoesBelowIt) {
    for (const bool header : {true, false}) {
        const Case c{header, Object::Box, model::HorzAlign::Left};
        SCOPED_TRACE(name_of(c, Path::Loaded));
        model::HwpDocument doc = document_of(c);
        auto& list = doc.sections[0].paragraphs[0].controls[0].header_footer()->paragraphs;
        list[0] = text_after_object("word");
        list[0].controls.push_back(object_of(c));
        model::Picture pic;
        pic.common.treat_as_char = true;
        pic.common.width = pic.common.height = 600;
        list[1].controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core);
        const std::vector<model::HwpParagraph>& laid = list_of(*core);
        ASSERT_EQ(laid.size(), 2u);
        ASSERT_FALSE(laid[1].line_segs.empty());
        EXPECT_GE(laid[1].line_segs.front().vertical_pos - laid[0].line_segs.front().vertical_pos, kObjectHeight);
        EXPECT_EQ(laid[1].line_segs.front().column_start, 0);

        auto tree = build_page_tree(*core, 0, false);
        ASSERT_TRUE(tree);
        const auto stories = layout::find_render_nodes(
            tree->root, header ? layout::RenderNodeKind::Header : layout::RenderNodeKind::Footer);
        ASSERT_EQ(stories.size(), 1u);
        const auto boxes = layout::find_render_nodes(*stories[0], layout::RenderNodeKind::Rectangle);
        ASSERT_EQ(boxes.size(), 1u);
        const double foot = boxes[0]->bbox.y + boxes[0]->bbox.height;
        size_t below = 0;
        for (const auto* node : layout::find_render_nodes(*stories[0], layout::RenderNodeKind::TextLine)) {
            if (node->bbox.y < foot - 0.5) {
                EXPECT_GE(node->bbox.x + 0.5, boxes[0]->bbox.x + boxes[0]->bbox.width) << "line at " << node->bbox.y;
            } else {
                ++below;
                EXPECT_NEAR(node->bbox.x, stories[0]->bbox.x, 1.0);
            }
        }
        EXPECT_GE(below, 1u);
    }
}

// A header or footer paragraph holding a picture set as a character and one
// set apart from the text draws both, and its text.
TEST(HeaderFooterSquareWrap, AParagraphWithPicturesInItsLineAndApartDrawsBothAndItsText) {
    for (const bool header : {true, false}) {
        const Case c{header, Object::Picture, model::HorzAlign::Right};
        SCOPED_TRACE(name_of(c, Path::Loaded));
        model::HwpDocument doc = document_of(c);
        model::HwpParagraph& host = doc.sections[0].paragraphs[0].controls[0].header_footer()->paragraphs[0];
        host = text_after_object("word word");
        host.char_offsets = {16, 17, 18, 19, 20, 21, 22, 23, 24};  // after two objects' slots
        host.char_count = 26;
        model::Picture in_line;
        in_line.common.treat_as_char = true;
        in_line.common.width = in_line.common.height = 800;
        host.controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(in_line)));
        host.controls.push_back(object_of(c));
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core);
        auto tree = build_page_tree(*core, 0, false);
        ASSERT_TRUE(tree);
        const auto stories = layout::find_render_nodes(
            tree->root, header ? layout::RenderNodeKind::Header : layout::RenderNodeKind::Footer);
        ASSERT_EQ(stories.size(), 1u);
        EXPECT_EQ(layout::find_render_nodes(*stories[0], layout::RenderNodeKind::Image).size(), 2u);
        std::string drawn;
        for (const auto* run : layout::find_render_nodes(*stories[0], layout::RenderNodeKind::TextRun))
            drawn += run->as<layout::TextRunNode>()->text;
        EXPECT_NE(drawn.find("word word"), std::string::npos) << drawn;
    }
}

// An object of a header or footer is drawn once on each page the header or
// footer shows on, wherever it is set from (its paragraph, the page or the
// paper) and however it lets the text by: nowhere else on the page, nor a
// second time from the header's paragraph.
TEST(HeaderFooterSquareWrap, AnObjectOfAHeaderOrFooterIsDrawnOnceOnEachPage) {
    struct Placement {
        const char* name;
        model::VertRelTo vert;
        model::HorzRelTo horz;
        model::TextWrap wrap;
    };
    using enum Object;
    for (const bool header : {true, false})
        for (const Object object : {Box, Picture})
            for (const Placement& at : {Placement{"square from the paragraph", model::VertRelTo::Para,
                                                  model::HorzRelTo::Column, model::TextWrap::Square},
                                        Placement{"in front from the paper", model::VertRelTo::Paper,
                                                  model::HorzRelTo::Paper, model::TextWrap::InFrontOfText},
                                        Placement{"behind from the page", model::VertRelTo::Page,
                                                  model::HorzRelTo::Page, model::TextWrap::BehindText}}) {
                const Case c{header, object, model::HorzAlign::Left};
                SCOPED_TRACE(fmt::format("{}, {}", name_of(c, Path::Loaded), at.name));
                model::HwpDocument doc = document_of(c);
                model::Control& o = doc.sections[0].paragraphs[0].controls[0].header_footer()->paragraphs[0].controls[0];
                model::CommonObjAttr& cm = object == Box ? o.shape()->common() : o.picture()->common;
                cm.vert_rel_to = at.vert;
                cm.horz_rel_to = at.horz;
                cm.text_wrap = at.wrap;
                // Three pages of body text.
                for (int i = 0; i < 80; ++i) doc.sections[0].paragraphs.push_back(words_after_object(3));
                auto core = load_model(std::move(doc), SourceFormat::Hwpx);
                ASSERT_TRUE(core);
                ASSERT_GE(page_count(*core), 3u);
                const auto kind = object == Box ? layout::RenderNodeKind::Rectangle : layout::RenderNodeKind::Image;
                for (uint32_t page = 0; page < page_count(*core); ++page) {
                    auto tree = build_page_tree(*core, page, false);
                    ASSERT_TRUE(tree);
                    EXPECT_EQ(layout::find_render_nodes(tree->root, kind).size(), 1u) << "page " << page + 1;
                }
            }
}

}  // namespace
}  // namespace drel::core
