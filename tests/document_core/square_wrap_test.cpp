// Lines drel composes for a loaded document beside an object its paragraph
// sets square: a file that stores no lines, and a paragraph edited after
// loading. The lines run in the free piece of the column beside the object
// and are drawn there, as stored lines beside such an object are.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document_core/column_widths.h"
#include "document_core/document_core.h"
#include "document_core/edit_reload_harness.h"
#include "document_core/editing_fixtures.h"
#include "document_core/document_loading.h"
#include "document_core/hwp5_export.h"
#include "document_core/hwpx_save.h"
#include "document_core/object_ops.h"
#include "document_core/page_tree.h"
#include "document_core/section_composition.h"
#include "document_core/section_refresh.h"
#include "document_core/square_wrap.h"
#include "document_core/text_editing.h"
#include "renderer/composer/reflow.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/render_tree.h"
#include "renderer/layout/render_tree_dump.h"
#include "renderer/pagination/pagination_fixtures.h"
#include "support/hwpx_package.h"

namespace drel::core {
namespace {

using drel::testing::pg::control;

constexpr int32_t kColumn = 42520;       // the body's width (HWPUNIT)
constexpr int32_t kObjectWidth = 21260;  // half of it
constexpr int32_t kObjectHeight = 7200;  // 96 px
constexpr double kBodyX = 8504 * 96.0 / 7200.0;
constexpr double kBodyY = 5668 * 96.0 / 7200.0;
constexpr std::string_view kCaptionText = "caption";
double px(double v) { return v * 96.0 / 7200.0; }

enum class Object { Picture, Box, Table };

struct Case {
    const char* name;
    Object object;
    model::HorzAlign align;            // Left: the text runs right of the object
    int32_t vertical_offset;           // below the paragraph's top
    int32_t piece_start, piece_width;  // where the lines beside it run
    bool caption = false;              // a caption below the object
};

model::HwpParagraph words_paragraph(int words) {
    model::HwpParagraph p = model::new_empty_paragraph();
    p.line_segs.clear();  // the file stores none
    for (int i = 0; i < words; ++i) p.text += "word ";
    for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i + 8);  // after the object's slot
    p.char_count = uint32_t(p.text.size() + 9);
    p.has_para_text = true;
    return p;
}

// A document whose file stored no lines: a long paragraph holding the
// object, and a short one after it.
model::HwpDocument document_of(const Case& c) {
    model::HwpDocument doc = new_empty_document().document;
    model::Section s = core::testing::a4_section();
    model::CommonObjAttr cm;
    cm.text_wrap = model::TextWrap::Square;
    cm.vert_rel_to = model::VertRelTo::Para;
    cm.vert_align = model::VertAlign::Top;
    cm.horz_rel_to = model::HorzRelTo::Column;
    cm.horz_align = c.align;
    cm.vertical_offset = uint32_t(c.vertical_offset);
    cm.width = kObjectWidth;
    cm.height = kObjectHeight;
    model::HwpParagraph host = words_paragraph(160);
    std::optional<model::Caption> caption;
    if (c.caption) {
        caption.emplace();
        caption->gap = 850;
        model::HwpParagraph text = words_paragraph(0);
        text.text = kCaptionText;
        for (uint32_t i = 0; i < text.text.size(); ++i) text.char_offsets.push_back(i);
        text.char_count = uint32_t(text.text.size() + 1);
        caption->paragraphs.push_back(std::move(text));
    }
    if (c.object == Object::Picture) {
        model::Picture pic;
        pic.common = cm;
        pic.caption = caption;
        host.controls.push_back(control<model::ControlKind::Picture>(std::move(pic)));
    } else if (c.object == Object::Table) {
        model::HwpTable t = drel::testing::pg::block_table({3});  // 60 px of cell lines
        t.common = cm;
        t.cells[0].width = kObjectWidth;
        t.cells[0].height = kObjectHeight;
        t.caption = caption;
        host.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    } else {
        model::RectangleShape box;
        box.common = cm;
        box.drawing.caption = caption;
        host.controls.push_back(control<model::ControlKind::Shape>(model::ShapeObject{box}));
    }
    s.paragraphs.push_back(std::move(host));
    s.paragraphs.push_back(words_paragraph(1));
    doc.sections.push_back(std::move(s));
    return doc;
}

// Whether a line node is one of a body paragraph with text, not of a caption
// or a cell.
bool body_line(const layout::RenderNode& node) {
    for (const auto& child : node.children)
        if (const auto* run = child.as<layout::TextRunNode>())
            return !run->text.starts_with(kCaptionText) && (!run->cell_path.entries || run->cell_path.entries->empty());
    return false;
}

// The composed lines of paragraph 0 and how they are drawn on page 1.
void expect_lines_beside(DocumentCore& core, const Case& c, const std::string& what) {
    const auto& paras = core.document.sections[0].paragraphs;
    const auto& segs = paras[0].line_segs;
    ASSERT_FALSE(segs.empty()) << what;
    int64_t caption = 0;  // the caption below the object and its gap
    if (const model::Control& o = paras[0].controls[0]; c.caption) {
        const model::Caption* cap = o.picture() ? &*o.picture()->caption
                                    : o.table() ? &*o.table()->caption
                                                : o.shape()->caption();
        caption = int64_t(std::round(text::measure_caption_height(96.0, cap, core.styles) * 7200.0 / 96.0)) + cap->gap;
        EXPECT_GT(caption, 850) << what;
    }
    const int64_t top = c.vertical_offset, bottom = c.vertical_offset + kObjectHeight + caption;
    std::vector<bool> beside;
    size_t above = 0, side = 0, below = 0;
    for (const model::LineSeg& seg : segs) {
        const int64_t y = int64_t(seg.vertical_pos) - segs.front().vertical_pos;
        const bool b = y + seg.line_height > top && y < bottom;
        beside.push_back(b);
        (b ? side : y < top ? above : below) += 1;
        EXPECT_EQ(seg.column_start, b ? c.piece_start : 0) << what << " at " << y;
        EXPECT_NEAR(seg.segment_width, b ? c.piece_width : kColumn, 2) << what << " at " << y;
    }
    EXPECT_GT(side, 2u) << what;
    EXPECT_GT(below, 2u) << what;
    EXPECT_EQ(above > 0, c.vertical_offset > 0) << what;

    auto tree = build_page_tree(core, 0, false);
    ASSERT_TRUE(tree) << what;
    double host_bottom = 0.0, next_top = 1e9;
    size_t drawn_beside = 0;
    for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
        const auto* line = node->as<layout::TextLineNode>();
        if (!line->segment || !line->para_index || !body_line(*node)) continue;
        const layout::BoundingBox& box = node->bbox;
        if (*line->para_index == 1) next_top = std::min(next_top, box.y);
        if (*line->para_index != 0) continue;
        host_bottom = std::max(host_bottom, box.y + box.height);
        const size_t k = line->segment->line_index;
        ASSERT_LT(k, beside.size()) << what;
        // Each line at its composed place: beside the object in its piece,
        // the others across the column, none pushed below the object.
        EXPECT_NEAR(box.y - kBodyY, px(int64_t(segs[k].vertical_pos) - segs.front().vertical_pos), 1.0)
            << what << " line " << k;
        if (beside[k]) {
            ++drawn_beside;
            EXPECT_NEAR(box.x, kBodyX + px(c.piece_start), 1.0) << what << " line " << k;
            EXPECT_LE(box.width, px(c.piece_width) + 1.0) << what << " line " << k;
        } else {
            EXPECT_NEAR(box.x, kBodyX, 1.0) << what << " line " << k;
        }
    }
    EXPECT_EQ(drawn_beside, side) << what;
    // The next paragraph follows the host's last line.
    EXPECT_GE(next_top + 0.5, host_bottom) << what;
    EXPECT_LT(next_top, host_bottom + 30.0) << what;
}

TEST(SquareWrap, ComposedLinesRunBesideASquareObjectOfTheirParagraph) {
    constexpr int32_t kPiece = kColumn - kObjectWidth;
    using enum Object;
    for (const Case& c : {Case{"picture at the left", Picture, model::HorzAlign::Left, 0, kObjectWidth, kPiece},
                          Case{"box at the right", Box, model::HorzAlign::Right, 0, 0, kPiece},
                          Case{"picture set lower", Picture, model::HorzAlign::Left, 3200, kObjectWidth, kPiece},
                          Case{"captioned picture", Picture, model::HorzAlign::Left, 0, kObjectWidth, kPiece, true},
                          Case{"captioned box", Box, model::HorzAlign::Right, 0, 0, kPiece, true},
                          Case{"table at the left", Table, model::HorzAlign::Left, 0, kObjectWidth, kPiece},
                          Case{"table at the right", Table, model::HorzAlign::Right, 0, 0, kPiece}}) {
        // A file without lines.
        auto core = load_model(document_of(c), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        ASSERT_EQ(page_count(*core), 1u) << c.name;
        expect_lines_beside(*core, c, std::string(c.name) + ", loaded");

        // Text typed into the paragraph after loading: it is composed
        // again beside the object.
        model::HwpParagraph& host = core->document.sections[0].paragraphs[0];
        host.insert_text_at_char(0, "more words and more words ");
        reflow_body_paragraph(*core, 0, 0);
        recompose_section(*core, 0);
        ASSERT_TRUE(paginate_document(*core)) << c.name;
        EXPECT_TRUE(host.line_segs_reflowed) << c.name;
        expect_lines_beside(*core, c, std::string(c.name) + ", edited");

        // The same once those lines are the stored ones: the paragraph's new
        // lines run beside the object again, and the stored lines after it
        // move down with its end instead of standing over it.
        auto& paras = core->document.sections[0].paragraphs;
        text::restack_line_segs(paras, paras.size(), 0);
        for (model::HwpParagraph& p : paras) p.line_segs_reflowed = false;
        host.insert_text_at_char(0, "more words and more words ");
        reflow_body_paragraph(*core, 0, 0);
        EXPECT_EQ(core->document.sections[0].paragraphs[1].line_segs.front().vertical_pos, lines_end_of(host))
            << c.name;
        recompose_section(*core, 0);
        ASSERT_TRUE(paginate_document(*core)) << c.name;
        expect_lines_beside(*core, c, std::string(c.name) + ", stored and edited");
    }
}

// An outline paragraph naming no numbering of its own, holding a square
// object: its lines beside the object keep the room of its head in the
// section's outline numbering, as those of a number paragraph of the same
// level do, whether the file stored no lines, the paragraph was edited after
// loading, or the document was built without lines.
TEST(SquareWrap, ComposedLinesBesideASquareObjectKeepTheRoomOfTheSectionsOutlineHead) {
    const Case c{"picture at the left", Object::Picture, model::HorzAlign::Left, 0, kObjectWidth,
                 kColumn - kObjectWidth};
    enum class Path { Loaded, Edited, Built };
    // The starts of the host paragraph's lines, and whether some ran beside.
    auto starts = [&](model::HeadType head, uint16_t outline_id, Path path) {
        model::HwpDocument doc = document_of(c);
        model::Numbering n;
        n.level_formats[0] = "^1.";
        n.heads[0].attr = 0x8;  // a box of the font size and a hanging indent
        n.heads[0].text_offset = 200;
        doc.doc_info.numberings = {n};
        if (doc.doc_info.para_shapes.empty()) doc.doc_info.para_shapes.emplace_back();
        model::ParaShape ps = doc.doc_info.para_shapes[0];
        ps.head_type = head;
        ps.num_id = head == model::HeadType::Number ? 1 : 0;
        ps.attr1 = model::compose_para_shape_attr1(ps);
        doc.doc_info.para_shapes.push_back(ps);
        doc.sections[0].section_def.outline_numbering_id = outline_id;
        doc.sections[0].paragraphs[0].para_shape_id = uint16_t(doc.doc_info.para_shapes.size() - 1);
        std::vector<uint32_t> out;
        if (path == Path::Built) compose_built_document(doc);
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        if (!core) return out;
        model::HwpParagraph& host = core->document.sections[0].paragraphs[0];
        if (path == Path::Edited) {
            host.insert_text_at_char(0, "more words and more words ");
            reflow_body_paragraph(*core, 0, 0);
        }
        bool beside = false;
        for (const model::LineSeg& seg : host.line_segs) {
            out.push_back(seg.text_start);
            beside = beside || seg.column_start == kObjectWidth;
        }
        if (!beside) out.clear();
        return out;
    };
    using enum model::HeadType;
    for (const Path path : {Path::Loaded, Path::Edited, Path::Built}) {
        const int what = int(path);
        const auto number = starts(Number, 1, path), plain = starts(None, 1, path);
        ASSERT_GT(number.size(), 3u) << what;
        EXPECT_NE(number, plain) << what;
        EXPECT_EQ(starts(Outline, 1, path), number) << what;
        // Without an outline numbering it has no head.
        EXPECT_EQ(starts(Outline, 0, path), plain) << what;
    }
}

// A square table whose cell holds more than the height the table states
// (a file written by a program that does not lay text out): the rows grow
// to hold it, and the composed lines run beside the table down to the foot
// it is drawn to, none over it.
TEST(SquareWrap, ComposedLinesRunBesideATableDownToTheFootItsRowsGrowTo) {
    Case c{"tall cell", Object::Table, model::HorzAlign::Left, 0, kObjectWidth, kColumn - kObjectWidth};
    model::HwpDocument doc = document_of(c);
    model::HwpTable& table = *doc.sections[0].paragraphs[0].controls[0].table();
    table.cells[0].paragraphs = drel::testing::pg::block_table({8}).cells[0].paragraphs;  // 160 px of lines
    auto core = load_model(std::move(doc), SourceFormat::Hwpx);
    ASSERT_TRUE(core);
    auto tree = build_page_tree(*core, 0, false);
    ASSERT_TRUE(tree);
    const auto tables = layout::find_render_nodes(tree->root, layout::RenderNodeKind::Table);
    ASSERT_EQ(tables.size(), 1u);
    const layout::BoundingBox drawn = tables[0]->bbox;
    ASSERT_GT(drawn.height, px(kObjectHeight) + 40.0);  // grown past the stated height
    size_t beside_grown_part = 0;
    for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
        const auto* line = node->as<layout::TextLineNode>();
        if (!line->segment || !line->para_index || !body_line(*node)) continue;
        const layout::BoundingBox& box = node->bbox;
        if (box.y + box.height <= drawn.y + 0.5 || box.y >= drawn.y + drawn.height - 0.5) continue;
        EXPECT_GE(box.x + 0.5, drawn.x + drawn.width) << "line " << line->segment->line_index << " at " << box.y;
        if (box.y > drawn.y + px(kObjectHeight)) ++beside_grown_part;
    }
    EXPECT_GT(beside_grown_part, 1u);
}

// An object that leaves no piece of the column wide enough for a few
// letters beside it: the composed lines stay across the column and go
// below the object.
TEST(SquareWrap, ComposedLinesGoBelowAnObjectThatLeavesNoRoomBesideIt) {
    Case c{"wide picture", Object::Picture, model::HorzAlign::Left, 0, 0, 0};
    model::HwpDocument doc = document_of(c);
    doc.sections[0].paragraphs[0].controls[0].picture()->common.width = kColumn - 1000;
    auto core = load_model(std::move(doc), SourceFormat::Hwpx);
    ASSERT_TRUE(core);
    for (const model::LineSeg& seg : core->document.sections[0].paragraphs[0].line_segs) {
        EXPECT_EQ(seg.column_start, 0);
        EXPECT_NEAR(seg.segment_width, kColumn, 2);
    }
    auto tree = build_page_tree(*core, 0, false);
    ASSERT_TRUE(tree);
    for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
        const auto* line = node->as<layout::TextLineNode>();
        if (line->segment && line->para_index && *line->para_index == 0) {
            EXPECT_GE(node->bbox.y + 0.5, kBodyY + px(kObjectHeight));
        }
    }
}


// A file that stores no lines, a short paragraph holding a square object and
// three paragraphs after it: the paragraphs that start beside the object run
// beside it too, up to its foot, and are drawn there; the lines below it take
// the column's width again.
TEST(SquareWrap, ComposedParagraphsAfterTheObjectsOwnRunBesideIt) {
    constexpr int32_t kPiece = kColumn - kObjectWidth;
    using enum Object;
    for (const Case& c : {Case{"picture at the left", Picture, model::HorzAlign::Left, 0, kObjectWidth, kPiece},
                          Case{"box at the left", Box, model::HorzAlign::Left, 0, kObjectWidth, kPiece},
                          Case{"box at the right", Box, model::HorzAlign::Right, 0, 0, kPiece}}) {
        model::HwpDocument doc = document_of(c);
        auto& paras = doc.sections[0].paragraphs;
        paras[0].text = "word word word ";
        paras[0].char_offsets = {};
        for (uint32_t i = 0; i < paras[0].text.size(); ++i) paras[0].char_offsets.push_back(i + 8);
        paras[0].char_count = uint32_t(paras[0].text.size() + 9);
        paras.pop_back();
        for (int n = 0; n < 3; ++n) {
            model::HwpParagraph p = words_paragraph(30);
            p.char_offsets = {};  // no object slot
            for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i);
            p.char_count = uint32_t(p.text.size() + 1);
            paras.push_back(std::move(p));
        }
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        ASSERT_EQ(page_count(*core), 1u) << c.name;
        const auto& segs = core->document.sections[0].paragraphs[1].line_segs;
        ASSERT_FALSE(segs.empty()) << c.name;
        EXPECT_EQ(segs.front().column_start, c.piece_start) << c.name;
        EXPECT_NEAR(segs.front().segment_width, c.piece_width, 2) << c.name;

        auto tree = build_page_tree(*core, 0, false);
        ASSERT_TRUE(tree) << c.name;
        const bool left = c.align == model::HorzAlign::Left;
        const double object_left = left ? kBodyX : kBodyX + px(kColumn - kObjectWidth);
        const double object_right = object_left + px(kObjectWidth), object_bottom = kBodyY + px(kObjectHeight);
        size_t beside = 0, below = 0;
        std::optional<double> next_first;
        for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
            const auto* line = node->as<layout::TextLineNode>();
            if (!line->segment || !line->para_index || !body_line(*node)) continue;
            const layout::BoundingBox& box = node->bbox;
            const std::string at = std::string(c.name) + ", paragraph " + std::to_string(*line->para_index);
            if (*line->para_index == 1 && line->segment->line_index == 0) next_first = box.y;
            // No line runs over the object: the ones in its band stand
            // beside it, the ones below it run across the column.
            if (box.y + 0.5 < object_bottom) {
                ++beside;
                if (left)
                    EXPECT_GE(box.x + 0.5, object_right) << at;
                else
                    EXPECT_LE(box.x + box.width, object_left + 0.5) << at;
            } else {
                ++below;
                EXPECT_NEAR(box.x, kBodyX, 1.0) << at;
                EXPECT_GT(box.width, px(kColumn) - 1.0) << at;
            }
        }
        ASSERT_TRUE(next_first) << c.name;
        EXPECT_LT(*next_first, object_bottom - 20.0) << c.name;
        EXPECT_GT(beside, 3u) << c.name;
        EXPECT_GT(below, 2u) << c.name;
    }
}
// A file that stores no lines, filler lines down the page, a short paragraph
// holding a square object set left in the column and long paragraphs after
// it: mid-page, near the page's foot (the object fits, the text beside it
// runs on past the foot) and at the foot (the object reaches past it).
model::HwpDocument document_near_foot(Object object, int fillers, int host_words = 2) {
    Case c{"", object, model::HorzAlign::Left, 0, kObjectWidth, kColumn - kObjectWidth};
    model::HwpDocument doc = document_of(c);
    auto& paras = doc.sections[0].paragraphs;
    model::HwpParagraph host = std::move(paras[0]);
    host.text.clear();
    for (int i = 0; i < host_words; ++i) host.text += "host ";
    host.char_offsets = {};
    for (uint32_t i = 0; i < host.text.size(); ++i) host.char_offsets.push_back(i + 8);
    host.char_count = uint32_t(host.text.size() + 9);
    paras.clear();
    const auto plain = [](int words) {
        model::HwpParagraph p = words_paragraph(words);
        p.char_offsets = {};
        for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i);
        p.char_count = uint32_t(p.text.size() + 1);
        return p;
    };
    for (int i = 0; i < fillers; ++i) paras.push_back(plain(1));
    paras.push_back(std::move(host));
    for (int i = 0; i < 4; ++i) paras.push_back(plain(300));
    return doc;
}

struct DrawnLine {
    size_t page, para, line;
    layout::BoundingBox box;
};

// The body lines of every page, as drawn.
std::vector<DrawnLine> drawn_lines(DocumentCore& core) {
    std::vector<DrawnLine> out;
    for (uint32_t page = 0; page < page_count(core); ++page) {
        auto tree = build_page_tree(core, page, false);
        EXPECT_TRUE(tree);
        if (!tree) continue;
        for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
            const auto* line = node->as<layout::TextLineNode>();
            if (!line->segment || !line->para_index || !body_line(*node)) continue;
            out.push_back({page, *line->para_index, line->segment->line_index, node->bbox});
        }
    }
    return out;
}

// Where each body line is drawn: its page, paragraph and line, and its box's
// rounded top and left.
std::vector<std::tuple<size_t, size_t, size_t, long, long>> line_places(const std::vector<DrawnLine>& lines) {
    std::vector<std::tuple<size_t, size_t, size_t, long, long>> out;
    for (const DrawnLine& d : lines) out.emplace_back(d.page, d.para, d.line, std::lround(d.box.y), std::lround(d.box.x));
    return out;
}

// Saved as HWPX and read back, every body line stands where it was drawn.
void expect_reads_back_in_place(DocumentCore& core, const std::string& what) {
    auto saved = save_hwpx(core);
    ASSERT_TRUE(saved) << what;
    auto back = load_document(std::span<const uint8_t>(saved->bytes));
    ASSERT_TRUE(back) << what;
    EXPECT_EQ(line_places(drawn_lines(core)), line_places(drawn_lines(*back))) << what;
}

// Saved as HWPX and as HWP 5 and read back, the body lines stand at `kept`.
void expect_saves_keep_lines(DocumentCore& core,
                             const std::vector<std::tuple<size_t, size_t, size_t, long, long>>& kept,
                             const std::string& what) {
    for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5}) {
        auto back = testing::reread(core, how);
        ASSERT_TRUE(back) << what << ", " << testing::reread_name(how) << ": " << back.error();
        EXPECT_EQ(line_places(drawn_lines(*back)), kept) << what << ", " << testing::reread_name(how);
    }
}

const double kBodyBottom = kBodyY + px(84188 - 2 * 5668);

// Every line of such a document is drawn once, inside the body of its page;
// the lines beside the object stand right of it, and on the pages after the
// object's nothing runs narrowed beside an object that is not there.
TEST(SquareWrap, ComposedLinesNearThePageFootAreAllDrawnBesideOrBelowTheObject) {
    struct FootCase {
        const char* name;
        Object object;
        int fillers;
        size_t cell_lines = 0;  // lines in the table's cell, more than its stated height holds
    };
    using enum Object;
    for (const FootCase& c : {FootCase{"picture mid-page", Picture, 10}, FootCase{"picture near the foot", Picture, 37},
                              FootCase{"picture at the foot", Picture, 43}, FootCase{"box near the foot", Box, 37},
                              FootCase{"box at the foot", Box, 43}, FootCase{"table mid-page", Table, 10},
                              FootCase{"table near the foot", Table, 37},
                              FootCase{"table moved to the next page", Table, 47},
                              FootCase{"grown table reaching the foot", Table, 42, 8}}) {
        model::HwpDocument doc = document_near_foot(c.object, c.fillers);
        if (c.cell_lines > 0)
            doc.sections[0].paragraphs[size_t(c.fillers)].controls[0].table()->cells[0].paragraphs =
                drel::testing::pg::block_table({c.cell_lines}).cells[0].paragraphs;
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        const auto& paras = core->document.sections[0].paragraphs;
        const size_t host = size_t(c.fillers);
        size_t lines = 0;
        for (const auto& p : paras) lines += p.line_segs.size();
        const std::vector<DrawnLine> drawn = drawn_lines(*core);
        std::map<std::pair<size_t, size_t>, int> times;
        for (const DrawnLine& d : drawn) ++times[{d.para, d.line}];
        EXPECT_EQ(times.size(), lines) << c.name;
        for (const auto& [at, n] : times) EXPECT_EQ(n, 1) << c.name << ", paragraph " << at.first << " line " << at.second;

        std::optional<DrawnLine> first;
        for (const DrawnLine& d : drawn)
            if (d.para == host && d.line == 0) first = d;
        ASSERT_TRUE(first) << c.name;
        const double object_top = first->box.y, object_bottom = object_top + px(kObjectHeight);
        const double object_right = kBodyX + px(kObjectWidth);
        size_t beside = 0;
        for (const DrawnLine& d : drawn) {
            const std::string at = std::string(c.name) + ", page " + std::to_string(d.page) + " paragraph " +
                                   std::to_string(d.para) + " line " + std::to_string(d.line);
            EXPECT_LE(d.box.y + d.box.height, kBodyBottom + 1.0) << at;
            if (d.page == first->page && d.box.y + d.box.height > object_top + 0.5 && d.box.y < object_bottom - 0.5) {
                ++beside;
                EXPECT_GE(d.box.x + 0.5, object_right) << at;
            } else if (d.page > first->page) {
                EXPECT_NEAR(d.box.x, kBodyX, 1.0) << at;
                EXPECT_GT(d.box.width, px(kColumn) * 0.75) << at;
            }
        }
        EXPECT_GT(beside, 1u) << c.name;
        EXPECT_GT(page_count(*core), 1u) << c.name;
    }
}

// Two columns, the paragraph holding a square picture set at the page's
// right starting in the second column: its lines run in that column left of
// the picture, none over it.
TEST(SquareWrap, ComposedLinesInALaterColumnRunBesideTheObjectThere) {
    model::HwpDocument doc = document_near_foot(Object::Picture, 50);
    auto& paras = doc.sections[0].paragraphs;
    model::ColumnDef two;
    two.column_count = 2;
    two.same_width = true;
    paras[0].controls.insert(paras[0].controls.begin(), control<model::ControlKind::ColumnDef>(two));
    paras[0].char_offsets = {};
    for (uint32_t i = 0; i < paras[0].text.size(); ++i) paras[0].char_offsets.push_back(i + 8);
    paras[0].char_count += 8;
    model::CommonObjAttr& cm = paras[50].controls[0].picture()->common;
    cm.horz_rel_to = model::HorzRelTo::Page;
    cm.horz_align = model::HorzAlign::Right;
    cm.width = kObjectWidth / 2;
    auto core = load_model(std::move(doc), SourceFormat::Hwpx);
    ASSERT_TRUE(core);
    auto tree = build_page_tree(*core, 0, false);
    ASSERT_TRUE(tree);
    const auto images = layout::find_render_nodes(tree->root, layout::RenderNodeKind::Image);
    ASSERT_EQ(images.size(), 1u) << layout::dump_render_tree(*tree);
    const layout::BoundingBox pic = images[0]->bbox;
    ASSERT_GT(pic.x, kBodyX + px(kColumn) / 2);  // in the second column
    size_t beside = 0;
    for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
        const auto* line = node->as<layout::TextLineNode>();
        if (!line->segment || !line->para_index || !body_line(*node)) continue;
        const layout::BoundingBox& box = node->bbox;
        if (*line->para_index == 50 && line->segment->line_index == 0) {
            EXPECT_LT(box.y, pic.y + pic.height - 0.5) << "the first line runs beside the picture, not below it";
        }
        if (box.y + box.height <= pic.y + 0.5 || box.y >= pic.y + pic.height - 0.5) continue;
        if (box.x + box.width <= kBodyX + px(kColumn) / 2) continue;  // the first column
        ++beside;
        EXPECT_LE(box.x + box.width, pic.x + 0.5)
            << "paragraph " << *line->para_index << " line " << line->segment->line_index;
    }
    EXPECT_GT(beside, 2u);
}

// Saved as HWPX, such a document carries drel's pages: its lines start
// again from the top on every page, and reading the file back draws every
// line where the loaded document drew it.
TEST(SquareWrap, ComposedLinesSavedAsHwpxStartAgainAtThePageTops) {
    struct SaveCase {
        const char* name;
        Object object;
        int fillers;
    };
    using enum Object;
    for (const SaveCase& c : {SaveCase{"picture mid-page", Picture, 10}, SaveCase{"picture near the foot", Picture, 37},
                              SaveCase{"picture at the foot", Picture, 43}, SaveCase{"box mid-page", Box, 10},
                              SaveCase{"box near the foot", Box, 37}, SaveCase{"box at the foot", Box, 43}}) {
        auto core = load_model(document_near_foot(c.object, c.fillers), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        ASSERT_GT(page_count(*core), 1u) << c.name;
        auto saved = save_hwpx(*core);
        ASSERT_TRUE(saved) << c.name;
        auto back = load_document(std::span<const uint8_t>(saved->bytes));
        ASSERT_TRUE(back) << c.name;
        ASSERT_EQ(page_count(*back), page_count(*core)) << c.name;
        // One line at the top of each page.
        size_t tops = 0;
        for (const auto& p : back->document.sections[0].paragraphs) {
            EXPECT_FALSE(p.line_segs_reflowed) << c.name;
            for (const model::LineSeg& seg : p.line_segs) tops += seg.vertical_pos == 0;
        }
        EXPECT_EQ(tops, page_count(*core)) << c.name;
        EXPECT_EQ(line_places(drawn_lines(*core)), line_places(drawn_lines(*back))) << c.name;
    }
}
// The same lines read as stored ones (restarted at the page tops as a file
// keeps them, no longer composed here) are drawn where the composed ones
// were: the paragraphs flowing beside the object keep the room their lines
// take below its foot, and one running on past the page's foot starts beside
// the object and goes on on the next page.
TEST(SquareWrap, StoredLinesBesideASquareObjectAreDrawnAsComposed) {
    struct StoredCase {
        const char* name;
        Object object;
        int fillers;
        int host_words = 2;
    };
    using enum Object;
    for (const StoredCase& c :
         {StoredCase{"picture mid-page", Picture, 10}, StoredCase{"picture near the foot", Picture, 37},
          StoredCase{"table mid-page", Table, 10}, StoredCase{"table near the foot", Table, 37},
          StoredCase{"table moved to the next page", Table, 47},
          StoredCase{"table beside a long paragraph", Table, 10, 120},
          StoredCase{"picture beside a long paragraph", Picture, 10, 120}}) {
        auto core = load_model(document_near_foot(c.object, c.fillers, c.host_words), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        std::optional<model::HwpDocument> stored = composed_lines_restarted(*core);
        ASSERT_TRUE(stored) << c.name;
        for (model::HwpParagraph& p : stored->sections[0].paragraphs) p.line_segs_reflowed = false;
        auto again = load_model(std::move(*stored), SourceFormat::Hwpx);
        ASSERT_TRUE(again) << c.name;
        ASSERT_EQ(page_count(*again), page_count(*core)) << c.name;
        EXPECT_EQ(line_places(drawn_lines(*core)), line_places(drawn_lines(*again))) << c.name;
    }
}
}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// The placement of the object paragraph `para` holds.
model::CommonObjAttr& object_common(model::HwpDocument& doc, size_t para) {
    model::Control& c = doc.sections[0].paragraphs[para].controls[0];
    if (model::Picture* pic = c.picture()) return pic->common;
    if (model::HwpTable* t = c.table()) return t->common;
    return c.shape()->common();
}

// The boxes of the pictures, tables and drawing objects drawn on a page.
std::vector<layout::BoundingBox> drawn_objects(DocumentCore& core, uint32_t page) {
    std::vector<layout::BoundingBox> out;
    auto tree = build_page_tree(core, page, false);
    EXPECT_TRUE(tree);
    if (!tree) return out;
    for (const auto kind : {layout::RenderNodeKind::Image, layout::RenderNodeKind::Table,
                            layout::RenderNodeKind::Rectangle})
        for (const auto* node : layout::find_render_nodes(tree->root, kind)) out.push_back(node->bbox);
    return out;
}

// Every line of the document drawn once, inside the body of its page, none
// over an object of that page (but the line of paragraph `in_line_host`
// that holds its object); every object inside the body too.
void expect_sound_pages(DocumentCore& core, const std::string& what,
                        std::optional<size_t> in_line_host = std::nullopt) {
    size_t lines = 0;
    for (const auto& p : core.document.sections[0].paragraphs) lines += p.line_segs.size();
    const std::vector<DrawnLine> drawn = drawn_lines(core);
    std::map<std::pair<size_t, size_t>, int> times;
    for (const DrawnLine& d : drawn) ++times[{d.para, d.line}];
    EXPECT_EQ(times.size(), lines) << what;
    for (const auto& [at, n] : times) EXPECT_EQ(n, 1) << what << ", paragraph " << at.first << " line " << at.second;
    for (uint32_t page = 0; page < page_count(core); ++page) {
        const std::vector<layout::BoundingBox> objects = drawn_objects(core, page);
        for (const layout::BoundingBox& o : objects)
            EXPECT_LE(o.y + o.height, kBodyBottom + 1.0) << what << ", object on page " << page;
        for (const DrawnLine& d : drawn) {
            if (d.page != page) continue;
            const std::string at = what + ", page " + std::to_string(d.page) + " paragraph " +
                                   std::to_string(d.para) + " line " + std::to_string(d.line);
            EXPECT_LE(d.box.y + d.box.height, kBodyBottom + 1.0) << at;
            if (in_line_host == d.para) continue;
            for (const layout::BoundingBox& o : objects) {
                const bool across = d.box.y + d.box.height > o.y + 0.5 && d.box.y < o.y + o.height - 0.5 &&
                                    d.box.x + d.box.width > o.x + 0.5 && d.box.x < o.x + o.width - 0.5;
                EXPECT_FALSE(across) << at << " runs over the object at y " << o.y;
            }
        }
    }
}

// A top-and-bottom object at the top of a paragraph holding more text than
// a page: the lines below the object fill the rest of its page and run on
// over the next ones; where the object does not fit, the paragraph begins on
// the next page.
TEST(SquareWrap, ComposedLinesBelowATopAndBottomObjectRunOnOverThePages) {
    struct TallCase {
        const char* name;
        Object object;
        int fillers;
        bool moves_on;
    };
    using enum Object;
    for (const TallCase& c : {TallCase{"picture mid-page", Picture, 10, false},
                              TallCase{"picture near the foot", Picture, 40, false},
                              TallCase{"picture at the foot", Picture, 46, true},
                              TallCase{"box near the foot", Box, 40, false},
                              TallCase{"box at the foot", Box, 46, true}}) {
        model::HwpDocument doc = document_near_foot(c.object, c.fillers, 1500);
        object_common(doc, size_t(c.fillers)).text_wrap = model::TextWrap::TopAndBottom;
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        expect_sound_pages(*core, c.name);
        // The object on the page the paragraph starts on.
        std::optional<DrawnLine> first;
        for (const DrawnLine& d : drawn_lines(*core))
            if (d.para == size_t(c.fillers) && d.line == 0) first = d;
        ASSERT_TRUE(first) << c.name;
        EXPECT_EQ(first->page, c.moves_on ? 1u : 0u) << c.name;
        const std::vector<layout::BoundingBox> objects = drawn_objects(*core, uint32_t(first->page));
        ASSERT_EQ(objects.size(), 1u) << c.name;
        EXPECT_NEAR(first->box.y, objects[0].y + objects[0].height, 1.0) << c.name;
    }
}

// A square object at the top of a paragraph whose text runs on past the
// page: the object and the lines beside and below it that fit stay on the
// page the paragraph starts on, the rest run on across the next page. Read
// back as stored lines, they are drawn at the same places.
TEST(SquareWrap, ComposedLinesBesideASquareObjectRunOnPastThePageFoot) {
    struct LongCase {
        const char* name;
        Object object;
        int fillers;
    };
    using enum Object;
    for (const LongCase& c : {LongCase{"picture", Picture, 37}, LongCase{"box", Box, 37},
                              LongCase{"table", Table, 37}, LongCase{"table near the foot", Table, 44}}) {
        model::HwpDocument doc = document_near_foot(c.object, c.fillers, 300);
        // A table's cell holds a note: it goes with the table to its page.
        if (model::HwpTable* t = doc.sections[0].paragraphs[size_t(c.fillers)].controls[0].table())
            t->cells[0].paragraphs[0].controls.push_back(drel::testing::pg::footnote_control(1));
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        expect_sound_pages(*core, c.name);
        if (c.object == Table) {
            const auto& pages = core->pagination[0].pages;
            ASSERT_GT(pages.size(), 1u) << c.name;
            ASSERT_EQ(pages[0].footnotes.size(), 1u) << c.name;
            EXPECT_TRUE(std::holds_alternative<text::FootnoteRef::TableCell>(pages[0].footnotes[0].value)) << c.name;
            EXPECT_TRUE(pages[1].footnotes.empty()) << c.name;
        }
        const size_t host = size_t(c.fillers);
        const std::vector<DrawnLine> drawn = drawn_lines(*core);
        size_t host_first_page = 0, host_next_page = 0;
        for (const DrawnLine& d : drawn)
            if (d.para == host) {
                ++(d.page == 0 ? host_first_page : host_next_page);
                if (d.page > 0) {
                    EXPECT_NEAR(d.box.x, kBodyX, 1.0) << c.name << " line " << d.line;
                }
            }
        EXPECT_GT(host_first_page, 5u) << c.name;
        EXPECT_GT(host_next_page, 2u) << c.name;
        EXPECT_EQ(drawn_objects(*core, 0).size(), 1u) << c.name;
        EXPECT_TRUE(drawn_objects(*core, 1).empty()) << c.name;

        std::optional<model::HwpDocument> stored = composed_lines_restarted(*core);
        ASSERT_TRUE(stored) << c.name;
        for (model::HwpParagraph& p : stored->sections[0].paragraphs) p.line_segs_reflowed = false;
        auto again = load_model(std::move(*stored), SourceFormat::Hwpx);
        ASSERT_TRUE(again) << c.name;
        ASSERT_EQ(page_count(*again), page_count(*core)) << c.name;
        EXPECT_EQ(line_places(drawn), line_places(drawn_lines(*again))) << c.name;
    }
}

// The lines of the captions drawn on a page.
std::vector<layout::BoundingBox> drawn_caption_lines(DocumentCore& core, uint32_t page) {
    std::vector<layout::BoundingBox> out;
    auto tree = build_page_tree(core, page, false);
    EXPECT_TRUE(tree);
    if (!tree) return out;
    for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine))
        for (const auto& child : node->children)
            if (const auto* run = child.as<layout::TextRunNode>(); run && run->text.starts_with(kCaptionText)) {
                out.push_back(node->bbox);
                break;
            }
    return out;
}

// A picture or drawing object whose caption below it runs over several
// lines, set in the line or top and bottom at the top of its paragraph, in
// a file that stores no lines: the text after it goes below the whole
// caption, also near the page's foot, and nothing runs past the foot.
TEST(SquareWrap, TextAfterAnObjectGoesBelowACaptionOfSeveralLines) {
    struct CaptionCase {
        const char* name;
        Object object;
        bool in_line;
        int fillers;
    };
    using enum Object;
    for (const CaptionCase& c : {CaptionCase{"picture in the line", Picture, true, 5},
                                 CaptionCase{"picture in the line near the foot", Picture, true, 33},
                                 CaptionCase{"top and bottom picture", Picture, false, 5},
                                 CaptionCase{"top and bottom picture near the foot", Picture, false, 33},
                                 CaptionCase{"top and bottom box", Box, false, 5},
                                 CaptionCase{"top and bottom box near the foot", Box, false, 33}}) {
        // In the line, the object's paragraph holds no text of its own: the
        // line holding the object stands over its caption.
        model::HwpDocument doc = document_near_foot(c.object, c.fillers, c.in_line ? 0 : 2);
        model::HwpParagraph& host = doc.sections[0].paragraphs[size_t(c.fillers)];
        model::CommonObjAttr& cm = object_common(doc, size_t(c.fillers));
        cm.text_wrap = model::TextWrap::TopAndBottom;
        cm.treat_as_char = c.in_line;
        model::Caption caption;
        caption.gap = 850;
        caption.width = kObjectWidth;
        model::HwpParagraph text = words_paragraph(0);
        for (int n = 0; n < 60; ++n) text.text += std::string(kCaptionText) + " ";
        for (uint32_t n = 0; n < text.text.size(); ++n) text.char_offsets.push_back(n);
        text.char_count = uint32_t(text.text.size() + 1);
        caption.paragraphs.push_back(std::move(text));
        if (model::Picture* pic = host.controls[0].picture())
            pic->caption = caption;
        else
            host.controls[0].shape()->drawing()->caption = caption;
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        const size_t host_index = size_t(c.fillers);
        expect_sound_pages(*core, c.name, c.in_line ? std::optional<size_t>(host_index) : std::nullopt);
        const std::vector<DrawnLine> drawn = drawn_lines(*core);
        size_t caption_lines = 0;
        for (uint32_t page = 0; page < page_count(*core); ++page)
            for (const layout::BoundingBox& cap : drawn_caption_lines(*core, page)) {
                ++caption_lines;
                EXPECT_LE(cap.y + cap.height, kBodyBottom + 1.0) << c.name << ", a caption line on page " << page;
                for (const DrawnLine& d : drawn) {
                    if (d.page != page || (c.in_line && d.para == host_index)) continue;
                    EXPECT_FALSE(d.box.y + d.box.height > cap.y + 0.5 && d.box.y < cap.y + cap.height - 0.5 &&
                                     d.box.x < cap.x + cap.width - 0.5 && d.box.x + d.box.width > cap.x + 0.5)
                            << c.name << ", paragraph " << d.para << " line " << d.line << " over the caption at y "
                            << cap.y;
                }
            }
        EXPECT_GT(caption_lines, 4u) << c.name;
    }
}

// A file that stores no lines, its paragraphs set with a fixed line spacing
// smaller than their letters: each line is drawn that spacing below the one
// before, where it was composed and counted, and every line of the pages
// stays inside the body.
TEST(SquareWrap, LinesSpacedLessThanTheirLettersAreDrawnWhereTheyWereComposed) {
    for (const int32_t fixed : {400, 600}) {
        model::HwpDocument doc = document_near_foot(Object::Picture, 0);
        auto& paras = doc.sections[0].paragraphs;
        paras.erase(paras.begin());  // no object
        for (int n = 0; n < 12; ++n) paras.push_back(paras.back());
        if (doc.doc_info.para_shapes.empty()) doc.doc_info.para_shapes.emplace_back();
        model::ParaShape& shape = doc.doc_info.para_shapes.front();
        shape.line_spacing_type = model::LineSpacingType::Fixed;
        shape.line_spacing = 2 * fixed;  // held in half units
        shape.attr1 = model::compose_para_shape_attr1(shape);
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << fixed;
        expect_sound_pages(*core, std::to_string(fixed));
        const auto& composed = core->document.sections[0].paragraphs;
        ASSERT_GT(composed[0].line_segs.size(), 3u) << fixed;
        ASSERT_LT(composed[0].line_segs[0].line_spacing, 0) << fixed;
        for (const DrawnLine& d : drawn_lines(*core)) {
            if (d.para != 0 || d.line == 0) continue;
            const auto& segs = composed[0].line_segs;
            EXPECT_NEAR(d.box.y - kBodyY, px(int64_t(segs[d.line].vertical_pos) - segs[0].vertical_pos), 1.0)
                << fixed << ", line " << d.line;
        }
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A document whose file stores no lines, in two columns: one-word filler
// paragraphs, then a paragraph holding a square object set from the page or
// the paper (or from its column), and long paragraphs after it.
model::HwpDocument two_column_document(Object object, int fillers, model::HorzRelTo from, int32_t offset,
                                       int32_t width, bool boxed_text = false) {
    model::HwpDocument doc = document_near_foot(object, fillers);
    auto& paras = doc.sections[0].paragraphs;
    model::ColumnDef two;
    two.column_count = 2;
    two.same_width = true;
    paras[0].controls.insert(paras[0].controls.begin(), control<model::ControlKind::ColumnDef>(two));
    paras[0].char_offsets = {};
    for (uint32_t i = 0; i < paras[0].text.size(); ++i) paras[0].char_offsets.push_back(i + 8);
    paras[0].char_count += 8;
    model::CommonObjAttr& cm = object_common(doc, size_t(fillers));
    cm.horz_rel_to = from;
    cm.horz_align = model::HorzAlign::Left;
    cm.horizontal_offset = uint32_t(offset);
    cm.width = uint32_t(width);
    if (model::HwpTable* t = paras[size_t(fillers)].controls[0].table()) t->cells[0].width = width;
    if (boxed_text) {
        model::DrawingObjAttr* d = paras[size_t(fillers)].controls[0].shape()->drawing();
        d->text_box.emplace();
        model::HwpParagraph text = words_paragraph(0);
        text.text = "boxed text";
        for (uint32_t n = 0; n < text.text.size(); ++n) text.char_offsets.push_back(n);
        text.char_count = uint32_t(text.text.size() + 1);
        d->text_box->paragraphs.push_back(std::move(text));
    }
    return doc;
}

// A square object set from the page or the paper whose paragraph starts in
// the second column: the lines of the first column, laid out before the
// object was met, keep clear of it where it reaches into that column, as do
// those of its own column; one whose paragraph starts in the first column
// keeps the second column's lines clear of it too. Every line is drawn once
// inside the body, none over the object, and the lines beside it run in the
// piece of their column it leaves free; beside a top-and-bottom object, or
// in a column it leaves no room in, they go below it.
TEST(SquareWrap, ComposedLinesOfEveryColumnAnObjectSetFromThePageCrossesKeepClearOfIt) {
    struct ColumnCase {
        const char* name;
        Object object;
        int fillers;  // 50 start the object's paragraph at the top of the second column
        model::HorzRelTo from;
        int32_t offset, width;
        bool boxed_text = false;
        model::TextWrap wrap = model::TextWrap::Square;
        uint16_t columns = 2;
    };
    using enum Object;
    using enum model::HorzRelTo;
    constexpr int32_t kHalf = kColumn / 2, kQuarter = kColumn / 4;
    constexpr auto kTopAndBottom = model::TextWrap::TopAndBottom, kSquare = model::TextWrap::Square;
    for (const ColumnCase& c :
         {ColumnCase{"picture across both columns", Picture, 50, Page, kQuarter, kHalf},
          ColumnCase{"picture across both columns, set lower", Picture, 62, Page, kQuarter, kHalf},
          ColumnCase{"picture from the paper", Picture, 58, Paper, 8504 + kQuarter, kHalf},
          ColumnCase{"drawing across both columns", Box, 54, Page, kQuarter, kHalf},
          ColumnCase{"text box across both columns", Box, 60, Page, kQuarter, kHalf, true},
          ColumnCase{"table from the paper", Table, 52, Paper, 8504 + kQuarter, kHalf},
          ColumnCase{"picture from the first column into the second", Picture, 10, Page, kQuarter, kHalf},
          ColumnCase{"table from the first column into the second", Table, 14, Paper, 8504 + kQuarter, kHalf},
          // No text beside it: the lines of the other columns go below it.
          ColumnCase{"top and bottom picture, set lower", Picture, 62, Page, kQuarter, kHalf, false, kTopAndBottom},
          ColumnCase{"top and bottom box from the first column into the second", Box, 10, Page, kQuarter, kHalf,
                     false, kTopAndBottom},
          ColumnCase{"picture over the whole middle column", Picture, 130, Page, kColumn / 8, kColumn * 3 / 4, false,
                     kSquare, 3},
          ColumnCase{"picture from the first column over the others", Picture, 40, Page, kColumn / 8,
                     kColumn * 3 / 4, false, kSquare, 3},
          // Its paragraph in the second column, the object over all of it:
          // the paragraph after it goes on below the object.
          ColumnCase{"picture over the whole column of its paragraph", Picture, 60, Page, kColumn / 3,
                     kColumn / 3 + 1, false, kSquare, 3}}) {
        model::HwpDocument doc = two_column_document(c.object, c.fillers, c.from, c.offset, c.width, c.boxed_text);
        doc.sections[0].paragraphs[0].controls[0].column_def()->column_count = c.columns;
        object_common(doc, size_t(c.fillers)).text_wrap = c.wrap;
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        expect_sound_pages(*core, c.name);
        const std::vector<layout::BoundingBox> objects = drawn_objects(*core, 0);
        ASSERT_FALSE(objects.empty()) << c.name;
        const layout::BoundingBox& o = objects.front();
        // Saved as HWPX or HWP 5 and read back, the lines stand where they
        // were drawn (the test's table is too bare to be written).
        if (c.object != Table)
            for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5}) {
                auto back = testing::reread(*core, how);
                ASSERT_TRUE(back) << c.name << ", " << testing::reread_name(how) << ": " << back.error();
                EXPECT_EQ(line_places(drawn_lines(*core)), line_places(drawn_lines(*back)))
                    << c.name << ", " << testing::reread_name(how);
            }
        // The lines of each column the object crosses run beside it there.
        if (c.wrap != kSquare || c.columns != 2) continue;
        const double gap = (px(kColumn) - 2 * px(kHalf)) / 2;
        std::map<int, size_t> beside;
        for (const DrawnLine& d : drawn_lines(*core)) {
            if (d.page != 0 || d.box.y + d.box.height <= o.y + 0.5 || d.box.y >= o.y + o.height - 0.5) continue;
            beside[d.box.x + d.box.width <= kBodyX + px(kHalf) + gap + 0.5 ? 0 : 1] += 1;
        }
        for (const int column : {0, 1}) {
            if (o.x < kBodyX + (column + 1) * (px(kHalf) + gap) && o.x + o.width > kBodyX + column * (px(kHalf) + gap)) {
                EXPECT_GT(beside[column], 2u) << c.name << ", column " << column;
            }
        }
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// An object set from its column or paragraph that reaches over into the next
// column takes no room from that column: its lines run across it as
// composed.
TEST(SquareWrap, ComposedLinesOfTheNextColumnKeepTheirWidthBesideAnObjectSetFromItsColumn) {
    using enum model::HorzRelTo;
    for (const model::HorzRelTo from : {Column, Para}) {
        auto core = load_model(two_column_document(Object::Picture, 10, from, kColumn / 4, kColumn / 2),
                               SourceFormat::Hwpx);
        ASSERT_TRUE(core);
        const std::vector<layout::BoundingBox> objects = drawn_objects(*core, 0);
        ASSERT_EQ(objects.size(), 1u);
        const double second = kBodyX + px(kColumn) / 2;  // about where the second column starts
        ASSERT_GT(objects[0].x + objects[0].width, second + 20.0);
        size_t in_second = 0;
        for (const DrawnLine& d : drawn_lines(*core)) {
            if (d.page != 0 || d.box.x < second) continue;
            ++in_second;
            EXPECT_GT(d.box.width, px(kColumn) / 2 - 20.0) << "paragraph " << d.para << " line " << d.line;
        }
        EXPECT_GT(in_second, 20u);
    }
}

// The same read from an HWPX file that stores no lines: a text box set
// square from the page across both columns, its paragraph in the second
// column below the top.
TEST(SquareWrap, LinesOfAFileWithoutLinesKeepClearOfATextBoxSetFromThePageInTheColumnBefore) {
    const std::string header =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" xmlns:hc=\"urn:c\" version=\"1.4\" "
        "secCnt=\"1\"><hh:refList><hh:charProperties itemCnt=\"1\"><hh:charPr id=\"0\" height=\"1000\"/>"
        "</hh:charProperties><hh:paraProperties itemCnt=\"1\"><hh:paraPr id=\"0\">"
        "<hh:align horizontal=\"JUSTIFY\" vertical=\"BASELINE\"/>"
        "<hh:lineSpacing type=\"PERCENT\" value=\"160\" unit=\"HWPUNIT\"/></hh:paraPr>"
        "</hh:paraProperties></hh:refList></hh:head>";
    const auto para = [](const std::string& runs) { return "<hp:p paraPrIDRef=\"0\">" + runs + "</hp:p>"; };
    const auto text = [](const std::string& t) { return "<hp:run charPrIDRef=\"0\"><hp:t>" + t + "</hp:t></hp:run>"; };
    std::string words;
    for (int i = 0; i < 300; ++i) words += "word ";
    constexpr int w = kColumn / 2, h = kObjectHeight;
    const std::string box = fmt::format(
        "<hp:run charPrIDRef=\"0\"><hp:rect id=\"6001\" zOrder=\"1\" numberingType=\"PICTURE\" textWrap=\"SQUARE\" "
        "textFlow=\"BOTH_SIDES\" lock=\"0\" instid=\"6501\" ratio=\"0\"><hp:offset x=\"0\" y=\"0\"/>"
        "<hp:orgSz width=\"{0}\" height=\"{1}\"/><hp:curSz width=\"{0}\" height=\"{1}\"/>"
        "<hp:lineShape color=\"#000000\" width=\"33\" style=\"SOLID\"/>"
        "<hp:drawText lastWidth=\"{0}\" name=\"\" editable=\"0\"><hp:subList id=\"\" textDirection=\"HORIZONTAL\" "
        "lineWrap=\"BREAK\" vertAlign=\"TOP\">{2}</hp:subList>"
        "<hp:textMargin left=\"283\" right=\"283\" top=\"283\" bottom=\"283\"/></hp:drawText>"
        "<hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"{0}\" y=\"0\"/><hc:pt2 x=\"{0}\" y=\"{1}\"/><hc:pt3 x=\"0\" y=\"{1}\"/>"
        "<hp:sz width=\"{0}\" widthRelTo=\"ABSOLUTE\" height=\"{1}\" heightRelTo=\"ABSOLUTE\" protect=\"0\"/>"
        "<hp:pos treatAsChar=\"0\" affectLSpacing=\"0\" flowWithText=\"1\" allowOverlap=\"0\" holdAnchorAndSO=\"0\" "
        "vertRelTo=\"PARA\" horzRelTo=\"PAGE\" vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" "
        "horzOffset=\"{3}\"/><hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/></hp:rect><hp:t/></hp:run>",
        w, h, para(text("boxed text")), kColumn / 4);
    std::string section =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\" xmlns:hc=\"urn:c\">"
        "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:secPr><hp:pagePr width=\"59528\" height=\"84188\">"
        "<hp:margin left=\"8504\" right=\"8504\" top=\"5668\" bottom=\"5668\" header=\"0\" footer=\"0\" "
        "gutter=\"0\"/></hp:pagePr></hp:secPr><hp:ctrl><hp:colPr id=\"\" type=\"NEWSPAPER\" layout=\"LEFT\" "
        "colCount=\"2\" sameSz=\"1\" sameGap=\"1134\"/></hp:ctrl><hp:t>word</hp:t></hp:run></hp:p>";
    for (int i = 0; i < 61; ++i) section += para(text("word"));
    section += para(box + text("host host")) + para(text(words)) + para(text(words)) + "</hs:sec>";
    auto core = load_document(std::span<const uint8_t>(drel::testing::one_section_hwpx(header, section)));
    ASSERT_TRUE(core);
    const auto& paras = core->document.sections[0].paragraphs;
    ASSERT_EQ(paras.size(), 65u);
    ASSERT_TRUE(paras[62].controls.size() == 1 && paras[62].controls[0].shape());
    // Every line drawn once inside the body, none over the box or its text.
    size_t lines = 0;
    for (const auto& p : paras) lines += p.line_segs.size();
    const std::vector<DrawnLine> drawn = drawn_lines(*core);
    std::map<std::pair<size_t, size_t>, int> times;
    for (const DrawnLine& d : drawn) ++times[{d.para, d.line}];
    EXPECT_EQ(times.size(), lines);
    const std::vector<layout::BoundingBox> objects = drawn_objects(*core, 0);
    ASSERT_EQ(objects.size(), 1u);
    const layout::BoundingBox& o = objects[0];
    ASSERT_LT(o.x, kBodyX + px(kColumn) / 2 - 10.0);  // it reaches into the first column
    ASSERT_GT(o.x + o.width, kBodyX + px(kColumn) / 2 + 10.0);  // and the second
    ASSERT_GT(o.y, kBodyY + 50.0);
    size_t beside = 0;
    for (const DrawnLine& d : drawn) {
        EXPECT_EQ((times[{d.para, d.line}]), 1) << "paragraph " << d.para << " line " << d.line;
        EXPECT_LE(d.box.y + d.box.height, kBodyBottom + 1.0) << "paragraph " << d.para << " line " << d.line;
        if (d.page != 0) continue;
        const bool across = d.box.y + d.box.height > o.y + 0.5 && d.box.y < o.y + o.height - 0.5 &&
                            d.box.x + d.box.width > o.x + 0.5 && d.box.x < o.x + o.width - 0.5;
        EXPECT_FALSE(across) << "paragraph " << d.para << " line " << d.line << " runs over the box";
        beside += d.box.y + d.box.height > o.y + 0.5 && d.box.y < o.y + o.height - 0.5 &&
                  d.box.x + d.box.width <= o.x + 0.5;
    }
    EXPECT_GT(beside, 2u);  // the first column's lines run left of it
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// The same two-column documents built by a conversion (as from a DOCX file)
// and given the lines drel composes for them before they are written: an
// object set from the page or the paper crossing both columns keeps the
// lines of each column clear of it, also those of the columns laid out
// after its paragraph's. Written as HWPX and read back, every line is drawn
// once inside the body and none over the object.
TEST(SquareWrap, LinesOfABuiltDocumentInColumnsKeepClearOfAnObjectSetFromThePage) {
    struct BuiltCase {
        const char* name;
        Object object;
        int fillers;
        int32_t offset, width;
        bool boxed_text = false;
        model::TextWrap wrap = model::TextWrap::Square;
        model::VertRelTo vert = model::VertRelTo::Para;
        int32_t down = 0;  // the offset down from the page's top
    };
    using enum Object;
    constexpr int32_t kHalf = kColumn / 2, kQuarter = kColumn / 4;
    for (const BuiltCase& c :
         {BuiltCase{"picture across both columns", Picture, 50, kQuarter, kHalf},
          BuiltCase{"picture across both columns, set lower", Picture, 62, kQuarter, kHalf},
          BuiltCase{"text box across both columns", Box, 60, kQuarter, kHalf, true},
          BuiltCase{"picture from the first column into the second", Picture, 10, kQuarter, kHalf},
          BuiltCase{"top and bottom box from the first column into the second", Box, 10, kQuarter, kHalf, false,
                    model::TextWrap::TopAndBottom},
          // The lines of the first column set beside it go on into the
          // second, which starts at a later line than before.
          BuiltCase{"picture across both columns set down from the page", Picture, 4, kQuarter, kHalf, false,
                    model::TextWrap::Square, model::VertRelTo::Page, 20000}}) {
        model::HwpDocument doc = two_column_document(c.object, c.fillers, model::HorzRelTo::Page, c.offset, c.width,
                                                     c.boxed_text);
        model::CommonObjAttr& cm = object_common(doc, size_t(c.fillers));
        cm.text_wrap = c.wrap;
        cm.vert_rel_to = c.vert;
        cm.vertical_offset = uint32_t(c.down);
        compose_built_document(doc);
        auto built = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(built) << c.name;
        auto saved = save_hwpx(*built);
        ASSERT_TRUE(saved) << c.name;
        auto back = load_document(std::span<const uint8_t>(saved->bytes));
        ASSERT_TRUE(back) << c.name;
        expect_sound_pages(*back, c.name);
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// An object whose place down the page is set from the page or the paper, not
// from its paragraph, in a file without lines: the lines of the page it
// stands on keep clear of it in every column it crosses, beside it when set
// square, below it when set top and bottom.
TEST(SquareWrap, ComposedLinesKeepClearOfAnObjectSetDownFromThePageOrThePaper) {
    struct DownCase {
        const char* name;
        Object object;
        model::TextWrap wrap;
        model::VertRelTo from;
        int32_t down;      // the object's offset down from the page's or the paper's top
        uint16_t columns;  // 1, or 2 with the object across both
        int fillers = 4;   // paragraphs before the object's own
        // Whether the lines read back from the saved file stand on the same
        // pages: a file with lines keeps room at a page's foot for an object
        // set down from the page, one cut here does not.
        bool same_pages_read_back = true;
    };
    using enum Object;
    using enum model::VertRelTo;
    constexpr auto kSquare = model::TextWrap::Square, kTopAndBottom = model::TextWrap::TopAndBottom;
    for (const DownCase& c : {
             DownCase{"picture at the body top", Picture, kSquare, Page, 0, 1, 4, false},
             DownCase{"table from the paper", Table, kSquare, Paper, 8000, 1},
             DownCase{"text box mid-page", Box, kSquare, Page, 30000, 1},
             DownCase{"picture near the foot", Picture, kSquare, Page, 72520 - 7200 - 400, 1, 4, false},
             DownCase{"top and bottom picture from the paper", Picture, kTopAndBottom, Paper, 8000, 1, 4, false},
             DownCase{"top and bottom box mid-page", Box, kTopAndBottom, Page, 30000, 1},
             DownCase{"picture across both columns", Picture, kSquare, Page, 20000, 2},
             DownCase{"text box across both columns, lower", Box, kSquare, Paper, 40000, 2},
         }) {
        model::HwpDocument doc = c.columns == 2
                                     ? two_column_document(c.object, c.fillers, model::HorzRelTo::Page, kColumn / 4,
                                                           kColumn / 2)
                                     : document_near_foot(c.object, c.fillers);
        model::CommonObjAttr& cm = object_common(doc, size_t(c.fillers));
        cm.text_wrap = c.wrap;
        cm.vert_rel_to = c.from;
        cm.vert_align = model::VertAlign::Top;
        cm.vertical_offset = uint32_t(c.down);
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        expect_sound_pages(*core, c.name);
        const std::vector<layout::BoundingBox> objects = drawn_objects(*core, 0);
        ASSERT_FALSE(objects.empty()) << c.name;
        const double want = (c.from == Page ? kBodyY : 0.0) + px(c.down);
        EXPECT_NEAR(objects.front().y, want, 1.5) << c.name;
        if (c.object != Table) {
            auto saved = save_hwpx(*core);
            ASSERT_TRUE(saved) << c.name;
            auto back = load_document(std::span<const uint8_t>(saved->bytes));
            ASSERT_TRUE(back) << c.name;
            if (c.same_pages_read_back)
                EXPECT_EQ(line_places(drawn_lines(*core)), line_places(drawn_lines(*back))) << c.name;
            else
                expect_sound_pages(*back, c.name + std::string(", read back"));
        }
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// Objects set from the page or the paper in a file without lines, in many
// places: mid-page and near its foot, aligned at the top, centre or bottom
// and left, centre or right, in one, two or three columns, and objects whose
// paragraph stands in a column they do not reach into. No line runs over the
// object, every line is drawn once inside the body, and the lines read back
// from the saved file stand in the same places.
TEST(SquareWrap, LinesKeepClearOfObjectsSetFromThePageOrThePaperWhereverTheyStand) {
    struct PlaceCase {
        const char* name;
        Object object;
        model::TextWrap wrap;
        model::VertRelTo vert;
        model::VertAlign valign;
        int32_t down;  // vertical offset
        model::HorzRelTo horz;
        model::HorzAlign halign;
        int32_t across;  // horizontal offset
        int32_t width;
        uint16_t columns;
        int fillers;  // paragraphs before the object's own
    };
    using enum Object;
    using enum model::VertRelTo;
    using V = model::VertAlign;
    using H = model::HorzAlign;
    constexpr auto kSq = model::TextWrap::Square, kTb = model::TextWrap::TopAndBottom;
    constexpr auto kPage = model::HorzRelTo::Page, kPaper = model::HorzRelTo::Paper;
    constexpr int32_t kHalf = kColumn / 2, kQuarter = kColumn / 4, kThird = kColumn / 3;
    for (const PlaceCase& c : {
             PlaceCase{"top and bottom box of the body's first paragraph", Box, kTb, Para, V::Top, 0, kPage, H::Left,
                       kQuarter, kHalf, 1, 0},
             PlaceCase{"square picture in the page's centre", Picture, kSq, Page, V::Center, 0, kPage, H::Center, 0,
                       kHalf, 1, 4},
             PlaceCase{"square text box at the bottom right", Box, kSq, Page, V::Bottom, 0, kPage, H::Right, 0, kHalf,
                       1, 4},
             PlaceCase{"top and bottom picture near the paper's foot", Picture, kTb, Paper, V::Bottom, 9000, kPaper,
                       H::Center, 0, kHalf, 1, 4},
             PlaceCase{"square table across two columns from its paragraph", Table, kSq, Para, V::Top, 0, kPage,
                       H::Left, kQuarter, kHalf, 2, 4},
             PlaceCase{"square table from the paper, set right", Table, kSq, Paper, V::Top, 8000, kPaper, H::Right,
                       8504, kHalf, 1, 4},
             PlaceCase{"square picture right in three columns", Picture, kSq, Page, V::Top, 20000, kPage, H::Right,
                       0, kThird, 3, 4},
             PlaceCase{"top and bottom picture centred in three columns", Picture, kTb, Paper, V::Center, 0, kPaper,
                       H::Center, 0, kThird, 3, 4},
             PlaceCase{"top and bottom box in the column after its paragraph's", Box, kTb, Para, V::Top, 0, kPage,
                       H::Right, 0, kQuarter, 2, 10},
             PlaceCase{"square picture in the column after its paragraph's", Picture, kSq, Para, V::Top, 0, kPage,
                       H::Right, 0, kQuarter, 2, 10},
             PlaceCase{"top and bottom picture in the column before its paragraph's", Picture, kTb, Para, V::Top, 0,
                       kPage, H::Left, 0, kQuarter, 2, 60},
             PlaceCase{"top and bottom picture at the body top", Picture, kTb, Page, V::Top, 0, kPage, H::Left,
                       kQuarter, kHalf, 1, 4},
             PlaceCase{"top and bottom box at the top of the second column", Box, kTb, Page, V::Top, 0, kPage,
                       H::Right, 0, kQuarter, 2, 4},
             PlaceCase{"top and bottom picture of the paragraph at the second column's top", Picture, kTb, Para,
                       V::Top, 0, kPage, H::Right, 0, kQuarter, 2, 50},
         }) {
        model::HwpDocument doc = c.columns > 1 ? two_column_document(c.object, c.fillers, c.horz, c.across, c.width)
                                               : document_near_foot(c.object, c.fillers);
        if (c.columns > 1) doc.sections[0].paragraphs[0].controls[0].column_def()->column_count = c.columns;
        model::CommonObjAttr& cm = object_common(doc, size_t(c.fillers));
        cm.text_wrap = c.wrap;
        cm.vert_rel_to = c.vert;
        cm.vert_align = c.valign;
        cm.vertical_offset = uint32_t(c.down);
        cm.horz_rel_to = c.horz;
        cm.horz_align = c.halign;
        cm.horizontal_offset = uint32_t(c.across);
        cm.width = uint32_t(c.width);
        if (model::HwpTable* t = doc.sections[0].paragraphs[size_t(c.fillers)].controls[0].table())
            t->cells[0].width = c.width;
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        expect_sound_pages(*core, c.name);
        if (c.object != Table) {
            auto saved = save_hwpx(*core);
            ASSERT_TRUE(saved) << c.name;
            auto back = load_document(std::span<const uint8_t>(saved->bytes));
            ASSERT_TRUE(back) << c.name;
            expect_sound_pages(*back, c.name + std::string(", read back"));
            const auto here = line_places(drawn_lines(*core)), there = line_places(drawn_lines(*back));
            EXPECT_EQ(here.size(), there.size()) << c.name;
            for (size_t k = 0; k < here.size() && k < there.size(); ++k)
                if (here[k] != there[k]) {
                    const auto& [pg, pa, li, y, x] = here[k];
                    const auto& [pg2, pa2, li2, y2, x2] = there[k];
                    ADD_FAILURE() << c.name << ": read back, line " << k << " (page " << pg << " paragraph " << pa
                                  << " line " << li << " at " << x << ", " << y << ") is drawn on page " << pg2
                                  << " paragraph " << pa2 << " line " << li2 << " at " << x2 << ", " << y2;
                    break;
                }
        }
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// Built by a conversion and given the lines drel composes before they are
// written: the lines keep clear of objects set down from the page or the
// paper, and the written file, read back, has the pages and the lines of
// the built document.
TEST(SquareWrap, LinesOfABuiltDocumentKeepClearOfAnObjectSetDownFromThePage) {
    struct BuiltDownCase {
        const char* name;
        Object object;
        model::TextWrap wrap;
        model::VertRelTo vert;
        model::VertAlign valign;
        int32_t down;
        model::HorzAlign halign;
    };
    using enum Object;
    using enum model::VertRelTo;
    using V = model::VertAlign;
    using H = model::HorzAlign;
    constexpr auto kSq = model::TextWrap::Square, kTb = model::TextWrap::TopAndBottom;
    for (const BuiltDownCase& c : {
             BuiltDownCase{"square text box at the bottom right", Box, kSq, Page, V::Bottom, 0, H::Right},
             BuiltDownCase{"top and bottom picture near the paper's foot", Picture, kTb, Paper, V::Bottom, 9000,
                           H::Center},
             BuiltDownCase{"square picture mid-page", Picture, kSq, Page, V::Top, 30000, H::Left},
         }) {
        model::HwpDocument doc = document_near_foot(c.object, 4);
        model::CommonObjAttr& cm = object_common(doc, 4);
        cm.text_wrap = c.wrap;
        cm.vert_rel_to = c.vert;
        cm.vert_align = c.valign;
        cm.vertical_offset = uint32_t(c.down);
        cm.horz_rel_to = model::HorzRelTo::Page;
        cm.horz_align = c.halign;
        cm.horizontal_offset = 0;
        cm.width = uint32_t(kColumn / 2);
        compose_built_document(doc);
        auto built = load_model(doc, SourceFormat::Hwpx);
        ASSERT_TRUE(built) << c.name;
        expect_sound_pages(*built, c.name);
        auto saved = save_hwpx(*built);
        ASSERT_TRUE(saved) << c.name;
        auto back = load_document(std::span<const uint8_t>(saved->bytes));
        ASSERT_TRUE(back) << c.name;
        expect_sound_pages(*back, c.name + std::string(", read back"));
        EXPECT_EQ(page_count(*back), page_count(*built)) << c.name;
        const auto here = line_places(drawn_lines(*built)), there = line_places(drawn_lines(*back));
        EXPECT_EQ(here.size(), there.size()) << c.name;
        for (size_t k = 0; k < here.size() && k < there.size(); ++k)
            if (here[k] != there[k]) {
                const auto& [pg, pa, li, y, x] = here[k];
                const auto& [pg2, pa2, li2, y2, x2] = there[k];
                ADD_FAILURE() << c.name << ": read back, line " << k << " (page " << pg << " paragraph " << pa
                              << " line " << li << " at " << x << ", " << y << ") is drawn on page " << pg2
                              << " paragraph " << pa2 << " line " << li2 << " at " << x2 << ", " << y2;
                break;
            }
    }
}

// A file that stores no lines and a rectangle turned a quarter in a box of
// its unturned size: it is drawn standing up, about the box's centre, and
// the composed lines keep clear of it as drawn, beside it (square) or below
// it (top and bottom), in the paragraph and the one after.
TEST(SquareWrap, ComposedLinesKeepClearOfATurnedObjectAsItIsDrawn) {
    for (const model::TextWrap wrap : {model::TextWrap::Square, model::TextWrap::TopAndBottom}) {
        const bool square = wrap == model::TextWrap::Square;
        const std::string name = square ? "square" : "top and bottom";
        Case c{"", Object::Box, model::HorzAlign::Left, 12000, 0, 0};
        model::HwpDocument doc = document_of(c);
        model::ShapeObject& box = *doc.sections[0].paragraphs[0].controls[0].shape();
        box.common().text_wrap = wrap;
        model::ShapeComponent& k = box.component();
        k.rotation = 90;
        k.org_width = k.cur_width = kObjectWidth;
        k.org_height = k.cur_height = kObjectHeight;
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        auto tree = build_page_tree(*core, 0, false);
        ASSERT_TRUE(tree) << name;
        const auto rects = layout::find_render_nodes(tree->root, layout::RenderNodeKind::Rectangle);
        ASSERT_EQ(rects.size(), 1u) << name;
        // Turned a quarter about its centre, the drawing stands as tall as
        // the box is wide.
        const layout::BoundingBox& b = rects[0]->bbox;
        const double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
        const layout::BoundingBox turned{cx - b.height / 2, cy - b.width / 2, b.height, b.width};
        ASSERT_NEAR(turned.y, kBodyY + px(12000 + kObjectHeight / 2 - kObjectWidth / 2), 1.0) << name;
        size_t beside = 0, below = 0;
        for (const DrawnLine& d : drawn_lines(*core)) {
            if (d.page != 0) continue;
            const std::string at = fmt::format("{}, paragraph {} line {} at ({}, {})", name, d.para, d.line, d.box.x,
                                               d.box.y);
            const bool across = d.box.y + d.box.height > turned.y + 0.5 && d.box.y < turned.y + turned.height - 0.5;
            if (!across) {
                below += d.box.y >= turned.y + turned.height - 0.5;
                continue;
            }
            ++beside;
            EXPECT_TRUE(d.box.x >= turned.x + turned.width - 0.5 || d.box.x + d.box.width <= turned.x + 0.5) << at;
        }
        // Square, the text runs beside it down past its foot; top and
        // bottom, it goes on below it.
        EXPECT_EQ(beside > 3, square) << name;
        EXPECT_EQ(below > 3, !square) << name;
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A picture set top and bottom at the body's top, from the page, below the
// page's first paragraphs: the lines of the file written keep the room it
// takes at the column's top, the first line stored below it.
TEST(SquareWrap, LinesWrittenBelowATopAndBottomPictureAtTheBodyTopStartBelowIt) {
    for (const int fillers : {0, 4}) {
        model::HwpDocument doc = document_near_foot(Object::Picture, fillers);
        model::CommonObjAttr& cm = object_common(doc, size_t(fillers));
        cm.text_wrap = model::TextWrap::TopAndBottom;
        cm.vert_rel_to = model::VertRelTo::Page;
        cm.vertical_offset = 0;
        cm.margins[3] = 283;
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << fillers;
        auto saved = save_hwpx(*core);
        ASSERT_TRUE(saved) << fillers;
        auto back = load_document(std::span<const uint8_t>(saved->bytes));
        ASSERT_TRUE(back) << fillers;
        const auto& segs = back->document.sections[0].paragraphs[0].line_segs;
        ASSERT_FALSE(segs.empty()) << fillers;
        EXPECT_NEAR(segs.front().vertical_pos, kObjectHeight + 283, 80) << fillers;
        const std::vector<DrawnLine> drawn = drawn_lines(*back);
        ASSERT_FALSE(drawn.empty()) << fillers;
        EXPECT_NEAR(drawn.front().box.y, kBodyY + px(kObjectHeight + 283), 2.0) << fillers;
        EXPECT_EQ(line_places(drawn_lines(*core)), line_places(drawn)) << fillers;
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// Columns of unequal widths holding an object their lines keep clear of:
// the lines take the width of the column the pages put them in, and those
// beside the object run in the piece of that column it leaves free. Every
// line is drawn once inside the body, none over the object, and the lines
// read back from the saved file stand in the same places.
// Two columns of unequal widths and a square-wrapped picture the lines keep
// clear of.
struct UnequalCase {
    const char* name;
    int fillers;  // 60 start the object's paragraph in the second column
    model::HorzRelTo from;
    int32_t offset, width;
    model::TextWrap wrap = model::TextWrap::Square;
    model::VertRelTo down_from = model::VertRelTo::Para;
    int32_t down = 0;
    // The words of the paragraph after the object's.
    int next_words = 300;
};
constexpr int32_t kNarrow = 14000, kWide = 27386, kGap = kColumn - kNarrow - kWide;
const UnequalCase kUnequalCases[] = {
    {"square in the narrow column", 10, model::HorzRelTo::Column, 0, 6000},
    {"square in the wide column", 60, model::HorzRelTo::Column, 0, 12000},
    {"from the page across both", 10, model::HorzRelTo::Page, kNarrow - 4000, 12000, model::TextWrap::Square,
     model::VertRelTo::Para, 0, 40},
    {"from the page across both, the paragraph after it going on beside it in the wide column", 10,
     model::HorzRelTo::Page, kNarrow - 4000, 12000, model::TextWrap::Square, model::VertRelTo::Para, 0, 450},
    {"from the page across both, its paragraph in the wide column", 60, model::HorzRelTo::Page, kNarrow - 4000,
     12000},
    {"top and bottom from the page", 10, model::HorzRelTo::Page, kNarrow - 4000, 12000,
     model::TextWrap::TopAndBottom},
    {"set down from the page", 4, model::HorzRelTo::Page, kNarrow - 4000, 12000, model::TextWrap::Square,
     model::VertRelTo::Page, 20000}};

model::HwpDocument unequal_columns_document(const UnequalCase& c) {
    model::HwpDocument doc = two_column_document(Object::Picture, c.fillers, c.from, c.offset, c.width);
    model::HwpParagraph& next = doc.sections[0].paragraphs[size_t(c.fillers) + 1];
    next.text.resize(size_t(c.next_words) * 5);
    next.char_offsets = {};
    for (uint32_t n = 0; n < next.text.size(); ++n) next.char_offsets.push_back(n);
    next.char_count = uint32_t(next.text.size() + 1);
    model::ColumnDef& cols = *doc.sections[0].paragraphs[0].controls[0].column_def();
    cols.same_width = false;
    cols.explicit_widths = true;
    cols.widths = {kNarrow, kWide};
    cols.gaps = {kGap, 0};
    model::CommonObjAttr& cm = object_common(doc, size_t(c.fillers));
    cm.text_wrap = c.wrap;
    cm.vert_rel_to = c.down_from;
    cm.vertical_offset = uint32_t(c.down);
    return doc;
}

// The lines the pages draw against those of the same document read again
// with every line composed afresh.
void expect_lines_of_a_fresh_load(DocumentCore& core, const std::string& name) {
    model::HwpDocument again = core.document;
    for (model::HwpParagraph& p : again.sections[0].paragraphs) p.line_segs.clear();
    auto fresh = load_model(std::move(again), SourceFormat::Hwpx);
    ASSERT_TRUE(fresh) << name;
    expect_sound_pages(core, name);
    EXPECT_EQ(line_places(drawn_lines(core)), line_places(drawn_lines(*fresh))) << name;
}

TEST(SquareWrap, LinesInColumnsOfUnequalWidthsTakeTheirColumnsWidthBesideAnObjectToo) {
    for (const UnequalCase& c : kUnequalCases) {
        auto core = load_model(unequal_columns_document(c), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        expect_sound_pages(*core, c.name);

        // Every line stands inside the column the pages put it in; most of
        // the wide column's are as wide as it, and some run narrowed
        // beside the object.
        const auto& paras = core->document.sections[0].paragraphs;
        size_t wide = 0, narrowed = 0;
        for (const text::PageContent& page : core->pagination[0].pages)
            for (const text::ColumnContent& column : page.columns) {
                const text::PageAreas& areas = column.zone_areas ? *column.zone_areas : page.areas;
                const double width = areas.columns.at(column.column_index).width * 7200.0 / core->dpi;
                for (const text::PageItem& item : column.items) {
                    if (item.get_if<text::PageItem::Shape>()) continue;
                    const size_t i = item.para_index();
                    size_t from = 0, to = paras[i].line_segs.size();
                    if (const auto* part = item.get_if<text::PageItem::PartialParagraph>()) {
                        from = part->start_line;
                        to = part->end_line;
                    }
                    for (size_t l = from; l < to; ++l) {
                        const model::LineSeg& seg = paras[i].line_segs[l];
                        EXPECT_LE(seg.column_start + seg.segment_width, width + 4)
                            << c.name << ": paragraph " << i << " line " << l << " of page " << page.page_index;
                        wide += width > kNarrow + 100 && std::abs(seg.segment_width - width) <= 4;
                        narrowed += seg.segment_width < width - 2000;
                    }
                }
            }
        EXPECT_GT(wide, 20u) << c.name;
        if (c.wrap == model::TextWrap::Square) {
            EXPECT_GT(narrowed, 2u) << c.name;
        }

        expect_reads_back_in_place(*core, c.name);

        // A paragraph before the object's edited: the lines are set as
        // those of the document read again.
        model::HwpParagraph& edited = core->document.sections[0].paragraphs[1];
        for (int k = 0; k < 30; ++k) {
            edited.text += "more ";
            for (int n = 0; n < 5; ++n) edited.char_offsets.push_back(uint32_t(edited.char_offsets.size()));
        }
        edited.char_count = uint32_t(edited.text.size() + 1);
        reflow_body_paragraph(*core, 0, 1);
        recompose_section(*core, 0);
        ASSERT_TRUE(paginate_document(*core)) << c.name;
        expect_lines_of_a_fresh_load(*core, c.name + std::string(", edited"));
    }
}

// A paragraph before the object's split in two, then two merged into one:
// the section's lines are set in their columns and beside the object again,
// as those of the document read again, after each edit.
TEST(SquareWrap, LinesInColumnsOfUnequalWidthsAreSetAgainAfterASplitAndAMerge) {
    const auto lengthen = [](model::HwpParagraph& p, int words) {
        for (int k = 0; k < words; ++k) {
            p.text += "more ";
            for (int n = 0; n < 5; ++n) p.char_offsets.push_back(uint32_t(p.char_offsets.size()));
        }
        p.char_count = uint32_t(p.text.size() + 1);
    };
    for (const UnequalCase& c : kUnequalCases) {
        auto core = load_model(unequal_columns_document(c), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        auto& paras = core->document.sections[0].paragraphs;
        const size_t object = size_t(c.fillers);

        // Split: the second half of a longer paragraph becomes the next one.
        lengthen(paras[1], 40);
        model::HwpParagraph tail = paras[1].split_paragraph_at(100);
        paras.insert(paras.begin() + 2, std::move(tail));
        body_paragraphs_inserted(*core, 0, 2, 1);
        reflow_body_paragraph(*core, 0, 1);
        reflow_body_paragraph(*core, 0, 2);
        recompose_section(*core, 0);
        ASSERT_TRUE(paginate_document(*core)) << c.name;
        ASSERT_EQ(paras[object + 1].controls.size(), 1u) << c.name << ": the object moved one on";
        expect_lines_of_a_fresh_load(*core, c.name + std::string(", split"));

        // Merge: paragraph 3 joins paragraph 2.
        model::HwpParagraph& head = paras[2];
        for (char ch : paras[3].text) {
            head.text += ch;
            head.char_offsets.push_back(uint32_t(head.char_offsets.size()));
        }
        head.char_count = uint32_t(head.text.size() + 1);
        body_paragraphs_removed(*core, 0, 3, 1);
        paras.erase(paras.begin() + 3);
        reflow_body_paragraph(*core, 0, 2);
        recompose_section(*core, 0);
        ASSERT_TRUE(paginate_document(*core)) << c.name;
        expect_lines_of_a_fresh_load(*core, c.name + std::string(", merged"));
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A paragraph beside an object set from the page or the paper that goes on
// into the next column, where the object's band also stands: its lines keep
// clear of the object in both columns, and outside the band they take the
// width of the column they stand in, in equal columns and unequal ones.
TEST(SquareWrap, LinesGoingOnIntoTheNextColumnKeepClearOfAnObjectSetFromThePageThere) {
    struct AcrossCase {
        const char* name;
        int fillers;
        model::HorzRelTo from;
        int32_t offset, width, height;
        int words;  // of the paragraph after the object's
        bool unequal = false;
        bool reaches_second = true;  // the object stands in the second column too
    };
    using enum model::HorzRelTo;
    constexpr int32_t kHalf = kColumn / 2, kQuarter = kColumn / 4;
    constexpr int32_t kNarrow = 14000, kWide = 27386, kGap = kColumn - kNarrow - kWide;
    for (const AcrossCase& c :
         {AcrossCase{"equal columns, tall picture from the page", 20, Page, kQuarter, kHalf, 40000, 900},
          AcrossCase{"equal columns, picture from the paper near the foot", 38, Paper, 8504 + kQuarter, kHalf,
                     7200, 1500},
          AcrossCase{"unequal columns, tall picture from the page", 20, Page, kNarrow - 4000, 12000, 40000, 700,
                     true},
          AcrossCase{"unequal columns, tall picture from the narrow column", 20, Column, 0, 6000, 40000, 700, true,
                     false}}) {
        model::HwpDocument doc = two_column_document(Object::Picture, c.fillers, c.from, c.offset, c.width);
        auto& paras = doc.sections[0].paragraphs;
        model::HwpParagraph& next = paras[size_t(c.fillers) + 1];
        next.text.clear();
        for (int k = 0; k < c.words; ++k) next.text += "word ";
        next.char_offsets = {};
        for (uint32_t n = 0; n < next.text.size(); ++n) next.char_offsets.push_back(n);
        next.char_count = uint32_t(next.text.size() + 1);
        object_common(doc, size_t(c.fillers)).height = uint32_t(c.height);
        // It ends on the first page.
        paras.resize(size_t(c.fillers) + 2);
        if (c.unequal) {
            model::ColumnDef& cols = *paras[0].controls[0].column_def();
            cols.same_width = false;
            cols.explicit_widths = true;
            cols.widths = {kNarrow, kWide};
            cols.gaps = {kGap, 0};
        }
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        expect_sound_pages(*core, c.name);
        const std::vector<layout::BoundingBox> objects = drawn_objects(*core, 0);
        ASSERT_EQ(objects.size(), 1u) << c.name;
        const layout::BoundingBox& o = objects[0];
        // The paragraph after the object's stands in both columns of the
        // first page, and in the second some of its lines run beside the
        // object.
        const size_t para = size_t(c.fillers) + 1;
        const text::PageContent& page = core->pagination[0].pages.at(0);
        ASSERT_EQ(page.columns.size(), 2u) << c.name;
        const double second_x = page.areas.columns[1].x, second_w = page.areas.columns[1].width;
        size_t beside = 0, across = 0;
        for (const DrawnLine& d : drawn_lines(*core)) {
            if (d.page != 0 || d.para != para || d.box.x < second_x - 1.0) continue;
            EXPECT_LE(d.box.x + d.box.width, second_x + second_w + 1.0) << c.name << ", line " << d.line;
            if (c.reaches_second && d.box.y + d.box.height > o.y + 0.5 && d.box.y < o.y + o.height - 0.5) {
                ++beside;
                EXPECT_LT(d.box.width, second_w - 20.0) << c.name << ", line " << d.line;
            } else {
                ++across;
                EXPECT_NEAR(d.box.width, second_w, 1.0) << c.name << ", line " << d.line;
            }
        }
        if (c.reaches_second) {
            EXPECT_GT(beside, 2u) << c.name;
        }
        EXPECT_GT(across, 2u) << c.name;
        // Saved as HWPX and read back, they stand where they were drawn.
        expect_reads_back_in_place(*core, c.name);
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// Typing into a paragraph above an object set down from the page or the
// paper in two columns (which stays where it stands while the lines move):
// the lines after the edited one keep clear of it as the load of the saved
// file sets them, in both columns it crosses.
TEST(SquareWrap, AnEditAboveAnObjectSetDownFromThePageSetsTheLinesBesideItAsTheLoadDoes) {
    struct DownCase {
        const char* name;
        model::HorzRelTo from;
        model::VertRelTo down_from;
        int32_t offset, down;
        int fillers;
        // A square picture set from its paragraph in the last one, pages
        // further on, whose lines keep running beside it.
        bool later_object = false;
    };
    using enum model::HorzRelTo;
    constexpr int32_t kHalf = kColumn / 2, kQuarter = kColumn / 4;
    for (const DownCase& c : {DownCase{"set down from the page", Page, model::VertRelTo::Page, kQuarter, 20000, 4},
                              DownCase{"set down from the paper", Paper, model::VertRelTo::Paper, 8504 + kQuarter,
                                       26000, 6},
                              DownCase{"set down from the page, an object set from its paragraph further on", Page,
                                       model::VertRelTo::Page, kQuarter, 20000, 4, true}}) {
        model::HwpDocument doc = two_column_document(Object::Picture, c.fillers, c.from, c.offset, kHalf);
        if (c.later_object) {
            auto& paras = doc.sections[0].paragraphs;
            for (int k = 0; k < 6; ++k) paras.push_back(paras.back());
            model::HwpParagraph& last = paras.back();
            last.controls.insert(last.controls.begin(), paras[size_t(c.fillers)].controls.front());
            model::CommonObjAttr& pc = last.controls.front().picture()->common;
            pc.horz_rel_to = model::HorzRelTo::Column;
            pc.horizontal_offset = 0;
            pc.width = uint32_t(kQuarter);
            last.char_offsets = {};
            for (uint32_t n = 0; n < last.text.size(); ++n) last.char_offsets.push_back(n + 8);
            last.char_count += 8;
        }
        model::CommonObjAttr& cm = object_common(doc, size_t(c.fillers));
        cm.vert_rel_to = c.down_from;
        cm.vertical_offset = uint32_t(c.down);
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        // Words enough for two more lines in the second paragraph.
        const testing::EditSite site{testing::EditPlace::Body, {0, 1, 0, 0, 0}, {}};
        ASSERT_FALSE(testing::apply_edit(*core, site, testing::words(3))) << c.name;
        expect_sound_pages(*core, c.name);
        const std::vector<std::string> edited = testing::render_pages(*core);
        for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::HwpxComposed}) {
            auto again = testing::reread(*core, how, &site);
            ASSERT_TRUE(again) << c.name << ": " << again.error();
            EXPECT_EQ(testing::compare_pages(edited, testing::render_pages(*again)), "")
                << c.name << ", " << testing::reread_name(how);
        }
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A long paragraph after one holding a tall object set from the page, going
// on from the column it starts in into the later ones the object reaches
// into: where the object leaves no room beside it in a column (it covers
// the column, or it is set top and bottom), the lines going on there stand
// below it, as in the column they start in; where it leaves a piece, they
// run in it, in each column they reach. Every line is drawn once and none
// over the object, and so they stand once saved and read back.
TEST(SquareWrap, LinesGoingOnIntoLaterColumnsKeepClearOfAnObjectSetFromThePageInEach) {
    struct LaterCase {
        const char* name;
        int fillers;
        int32_t offset, width, height;
        model::TextWrap wrap;
        int words;
        uint16_t columns = 2;
        int between = 0;  // words of a paragraph between the object's and the long one
    };
    using enum model::TextWrap;
    for (const LaterCase& c :
         {LaterCase{"top and bottom over three columns", 20, kColumn / 8, kColumn * 3 / 4, 30000, TopAndBottom, 1400,
                    3},
          LaterCase{"square in the second and third columns, from the first", 20, 20000, 14000, 30000, Square, 1400,
                    3},
          LaterCase{"square in the second and third columns, a paragraph from the second into the third", 20, 20000,
                    14000, 30000, Square, 1000, 3, 200}}) {
        model::HwpDocument doc = two_column_document(Object::Picture, c.fillers, model::HorzRelTo::Page, c.offset,
                                                     c.width);
        auto& paras = doc.sections[0].paragraphs;
        paras[0].controls[0].column_def()->column_count = c.columns;
        const auto fill = [](model::HwpParagraph& q, int words) {
            q.text.clear();
            for (int k = 0; k < words; ++k) q.text += "word ";
            q.char_offsets = {};
            for (uint32_t n = 0; n < q.text.size(); ++n) q.char_offsets.push_back(n);
            q.char_count = uint32_t(q.text.size() + 1);
        };
        fill(paras[size_t(c.fillers) + 1], c.between > 0 ? c.between : c.words);
        if (c.between > 0) fill(paras[size_t(c.fillers) + 2], c.words);
        model::CommonObjAttr& cm = object_common(doc, size_t(c.fillers));
        cm.height = uint32_t(c.height);
        cm.text_wrap = c.wrap;
        paras.resize(size_t(c.fillers) + (c.between > 0 ? 3 : 2));
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        expect_sound_pages(*core, c.name);
        // In the last column, the long paragraph's lines in the object's
        // band run beside it, where it leaves a piece.
        const std::vector<layout::BoundingBox> objects = drawn_objects(*core, 0);
        ASSERT_EQ(objects.size(), 1u) << c.name;
        const layout::BoundingBox& o = objects[0];
        const text::PageContent& page = core->pagination[0].pages.at(0);
        ASSERT_EQ(page.columns.size(), size_t(c.columns)) << c.name;
        const text::Rect& last = page.areas.columns.back();
        const size_t para = size_t(c.fillers) + (c.between > 0 ? 2 : 1);
        size_t beside = 0;
        for (const DrawnLine& d : drawn_lines(*core))
            if (d.page == 0 && d.para == para && d.box.x >= last.x - 1.0 && d.box.y + d.box.height > o.y + 0.5 &&
                d.box.y < o.y + o.height - 0.5) {
                ++beside;
                EXPECT_LT(d.box.width, last.width - 20.0) << c.name << ", line " << d.line;
            }
        EXPECT_EQ(beside > 2, c.wrap == Square) << c.name;
        expect_reads_back_in_place(*core, c.name);
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// The column of the page a drawn line starts in; null for none.
const text::Rect* column_holding(const text::PageContent& page, const layout::BoundingBox& box) {
    for (const text::Rect& col : page.areas.columns)
        if (box.x + 0.5 >= col.x && box.x < col.x + col.width - 0.5) return &col;
    return nullptr;
}

// A drawn line stands on a page of the pagination, inside the width of one
// of its columns.
void expect_line_in_its_column(const DocumentCore& core, const DrawnLine& d, const std::string& at) {
    ASSERT_LT(d.page, core.pagination[0].pages.size()) << at;
    const text::Rect* col = column_holding(core.pagination[0].pages[d.page], d.box);
    ASSERT_TRUE(col) << at;
    EXPECT_LE(d.box.x + d.box.width, col->x + col->width + 1.0) << at;
}

// Sets the section's columns (paragraph 0's definition): `count` of them,
// sharing the body alike where `widths` is empty, else of those widths
// without gaps.
template <class W>
void set_columns(std::vector<model::HwpParagraph>& paras, uint16_t count, const std::vector<W>& widths) {
    model::ColumnDef& cols = *paras[0].controls[0].column_def();
    cols.column_count = count;
    if (widths.empty()) return;
    cols.same_width = false;
    cols.explicit_widths = true;
    cols.widths.assign(widths.begin(), widths.end());
    cols.gaps.assign(widths.size(), 0);
}

// A tall object set from the page over two, three or all columns of three
// or four, its paragraph in the first or a later column, and long paragraphs
// after it going on over the columns it reaches into and past them: every
// line keeps clear of the object in whichever column it stands (beside it in
// the piece it leaves, or below it), stands inside its column, and takes the
// column's whole width outside the object's band, on the object's page as on
// the pages after it; saved and read back, the lines stand where they were.
TEST(SquareWrap, LinesRunningOnOverTheColumnsAnObjectSetFromThePageReachesKeepClearOfItInEach) {
    struct ReachCase {
        const char* name;
        int fillers;  // 50 a column
        uint16_t columns;
        int32_t offset, width;
        model::TextWrap wrap;
        int words;
        int between = 0;  // words of a paragraph between the object's and the long one
        std::vector<uint16_t> widths = {};  // of unequal columns, no gaps
    };
    using enum model::TextWrap;
    constexpr int32_t kThird = kColumn / 3;
    for (const ReachCase& c :
         {ReachCase{"square over the second and third of three, from the second", 70, 3, kThird + 6000, 14000,
                    Square, 1000},
          ReachCase{"top and bottom over the second and third of three, from the second", 70, 3, kThird + 6000,
                    14000, TopAndBottom, 1000},
          ReachCase{"square over all three, from the first, a paragraph into the second and one on into the third",
                    20, 3, kColumn / 8, kColumn * 3 / 4, Square, 1000, 200},
          ReachCase{"square over the second and third of four, from the second, on onto the next page", 70, 4,
                    kColumn / 4 + 4000, 10000, Square, 2400},
          ReachCase{"square over the first two of four unequal columns, on over the others and the next page", 20, 4,
                    4000, 12000, Square, 2600, 0, {8000, 12520, 9000, 13000}},
          ReachCase{"top and bottom over the second and third of four, from the second, on onto the next page", 70, 4,
                    kColumn / 4 + 3000, 14000, TopAndBottom, 2400},
          ReachCase{"square over the second and third of four unequal columns, from the second", 70, 4,
                    kColumn / 4 + 3000, 14000, Square, 1000, 0, {8000, 12520, 9000, 13000}}}) {
        model::HwpDocument doc = two_column_document(Object::Picture, c.fillers, model::HorzRelTo::Page, c.offset,
                                                     c.width);
        auto& paras = doc.sections[0].paragraphs;
        set_columns(paras, c.columns, c.widths);
        const auto fill = [](model::HwpParagraph& q, int words) {
            q.text.clear();
            for (int k = 0; k < words; ++k) q.text += "word ";
            q.char_offsets = {};
            for (uint32_t n = 0; n < q.text.size(); ++n) q.char_offsets.push_back(n);
            q.char_count = uint32_t(q.text.size() + 1);
        };
        fill(paras[size_t(c.fillers) + 1], c.between > 0 ? c.between : c.words);
        if (c.between > 0) fill(paras[size_t(c.fillers) + 2], c.words);
        model::CommonObjAttr& cm = object_common(doc, size_t(c.fillers));
        cm.height = 30000;  // 400 px
        cm.text_wrap = c.wrap;
        paras.resize(size_t(c.fillers) + (c.between > 0 ? 3 : 2));
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        expect_sound_pages(*core, c.name);
        const std::vector<layout::BoundingBox> objects = drawn_objects(*core, 0);
        ASSERT_EQ(objects.size(), 1u) << c.name;
        const layout::BoundingBox& o = objects[0];
        ASSERT_GE(core->pagination[0].pages.size(), 1u) << c.name;
        size_t beside = 0, across = 0;
        std::set<std::pair<size_t, double>> columns_run;  // the columns (page, x) the long paragraph stands in
        const size_t long_para = size_t(c.fillers) + (c.between > 0 ? 2 : 1);
        for (const DrawnLine& d : drawn_lines(*core)) {
            if (d.para <= size_t(c.fillers) || d.page >= core->pagination[0].pages.size()) continue;
            const std::string at = fmt::format("{}, page {} paragraph {} line {}", c.name, d.page, d.para, d.line);
            const text::Rect* col = column_holding(core->pagination[0].pages[d.page], d.box);
            ASSERT_TRUE(col) << at;
            EXPECT_LE(d.box.x + d.box.width, col->x + col->width + 1.0) << at;
            if (d.para == long_para) columns_run.emplace(d.page, col->x);
            const bool in_band = d.page == 0 && o.x < col->x + col->width && o.x + o.width > col->x &&
                                 d.box.y + d.box.height > o.y + 0.5 && d.box.y < o.y + o.height - 0.5;
            if (in_band) {
                ++beside;
                EXPECT_LT(d.box.width, col->width - 20.0) << at;
            } else {
                ++across;
                EXPECT_NEAR(d.box.x, col->x, 1.0) << at;
                EXPECT_NEAR(d.box.width, col->width, 1.0) << at;
            }
        }
        EXPECT_EQ(beside > 2, c.wrap == Square) << c.name;
        EXPECT_GT(across, 20u) << c.name;
        EXPECT_GE(columns_run.size(), 2u) << c.name;
        expect_reads_back_in_place(*core, c.name);
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A tall object set from the page whose paragraph stands in the second
// column (it starts it, the object not fitting in the room left at the foot
// of the first, or comes after lines the first no longer holds), the object
// reaching back into the first column, where a long paragraph runs beside
// it: the lines of the first column it gains fill that room first, and push
// the object's paragraph down only by what no longer fits there. Where the
// object stands decides how many lines the first column gains, and so how
// far down it stands: lower, the paragraph beside it may gain fewer lines
// and push it less far, and the object's paragraph then stands as low as
// the lines set beside it ask for, the line above it taking the rest. Every
// line keeps clear of the object, stands in its column's width, the first
// column's lines in its band run beside it (or, set top and bottom, below
// it), and saved and read back the lines stand as drawn.
TEST(SquareWrap, LinesOfTheColumnBeforeKeepClearOfAnObjectWhoseParagraphStartsTheNext) {
    struct BeforeCase {
        const char* name;
        uint16_t columns;
        int words;  // of the long paragraph in the first column
        std::vector<uint16_t> widths = {};  // of unequal columns, no gaps
        int fillers = 20;
        int32_t offset = 4000, width = 12000;
        model::TextWrap wrap = model::TextWrap::Square;
    };
    constexpr auto kTopAndBottom = model::TextWrap::TopAndBottom;
    for (const BeforeCase& c :
         {BeforeCase{"three columns, the first column's paragraph reaching its foot", 3, 80},
          BeforeCase{"four columns, room left in the first column", 4, 60},
          BeforeCase{"four columns, the first column's paragraph reaching its foot", 4, 80},
          BeforeCase{"four unequal columns, room left in the first column", 4, 40, {8000, 12520, 9000, 13000}},
          // The first column's lines push the object's paragraph down by
          // more than they gain set beside it where it then stands.
          BeforeCase{"four unequal columns, the first column's paragraph reaching its foot", 4, 80,
                     {8000, 12520, 9000, 13000}},
          BeforeCase{"four unequal columns, a shorter paragraph, the object's lower", 4, 40,
                     {8000, 12520, 9000, 13000}, 35},
          BeforeCase{"three unequal columns, a longer paragraph", 3, 120, {12000, 16520, 14000}, 20, 6000, 14260},
          BeforeCase{"five unequal columns, the object over the first three", 5, 80, {8000, 9000, 8520, 9000, 8000},
                     20, 4000, 17260},
          BeforeCase{"four columns, set top and bottom, the object's paragraph lower", 4, 80, {}, 35, 5315, 10630,
                     kTopAndBottom}}) {
        model::HwpDocument doc =
            two_column_document(Object::Picture, c.fillers, model::HorzRelTo::Page, c.offset, c.width);
        auto& paras = doc.sections[0].paragraphs;
        set_columns(paras, c.columns, c.widths);
        for (const auto& [k, words] : {std::pair{size_t(5), c.words}, std::pair{size_t(c.fillers) + 1, 1000}}) {
            model::HwpParagraph& q = paras[k];
            q.text.clear();
            for (int w = 0; w < words; ++w) q.text += "word ";
            q.char_offsets = {};
            for (uint32_t n = 0; n < q.text.size(); ++n) q.char_offsets.push_back(n);
            q.char_count = uint32_t(q.text.size() + 1);
        }
        model::CommonObjAttr& cm = object_common(doc, size_t(c.fillers));
        cm.height = 30000;  // 400 px
        cm.text_wrap = c.wrap;
        paras.resize(size_t(c.fillers) + 2);
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        expect_sound_pages(*core, c.name);
        const std::vector<layout::BoundingBox> objects = drawn_objects(*core, 0);
        ASSERT_EQ(objects.size(), 1u) << c.name;
        const layout::BoundingBox& o = objects[0];
        const text::Rect& first = core->pagination[0].pages.at(0).areas.columns.at(0);
        ASSERT_LT(o.x, first.x + first.width) << c.name;
        size_t beside = 0;
        for (const DrawnLine& d : drawn_lines(*core)) {
            const std::string at = fmt::format("{}, page {} paragraph {} line {}", c.name, d.page, d.para, d.line);
            expect_line_in_its_column(*core, d, at);
            if (d.page == 0 && d.box.x < first.x + first.width && d.box.y + d.box.height > o.y + 0.5 &&
                d.box.y < o.y + o.height - 0.5) {
                ++beside;
                EXPECT_LE(d.box.x + d.box.width, o.x + 0.5) << at;
            }
        }
        if (c.wrap == model::TextWrap::Square) {
            EXPECT_GT(beside, 10u) << c.name;
        } else {
            EXPECT_EQ(beside, 0u) << c.name;
        }
        expect_reads_back_in_place(*core, c.name);
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A tall object set from the page over columns [first, last] of a section
// of `count` columns, equal or of the unequal `widths` (no gaps), from the
// middle of the first to the middle of the last, in paragraph `fillers`
// after one-word paragraphs but the sixth, of `words` words; a 1000-word
// paragraph after it.
model::HwpDocument columns_variant_document(uint16_t count, const std::vector<uint16_t>& widths, size_t first,
                                            size_t last, int words, model::TextWrap wrap, int fillers) {
    std::vector<double> starts, sizes;
    double x = 0;
    for (uint16_t k = 0; k < count; ++k) {
        sizes.push_back(widths.empty() ? double(kColumn) / count : double(widths[k]));
        starts.push_back(x);
        x += sizes.back();
    }
    const auto offset = int32_t(starts[first] + sizes[first] / 2.0);
    const auto width = int32_t(starts[last] + sizes[last] / 2.0) - offset;
    model::HwpDocument doc = two_column_document(Object::Picture, fillers, model::HorzRelTo::Page, offset, width);
    auto& paras = doc.sections[0].paragraphs;
    set_columns(paras, count, widths);
    for (const auto& [k, n] : {std::pair{size_t(5), words}, std::pair{size_t(fillers) + 1, 1000}}) {
        model::HwpParagraph& q = paras[k];
        q.text.clear();
        for (int w = 0; w < n; ++w) q.text += "word ";
        q.char_offsets = {};
        for (uint32_t i = 0; i < q.text.size(); ++i) q.char_offsets.push_back(i);
        q.char_count = uint32_t(q.text.size() + 1);
    }
    model::CommonObjAttr& cm = object_common(doc, size_t(fillers));
    cm.height = 30000;  // 400 px
    cm.text_wrap = wrap;
    paras.resize(size_t(fillers) + 2);
    return doc;
}

// A tall object set from the top of a paragraph that starts a column and
// across the page, over later columns too: set top and bottom, or set
// square covering a column from side to side, it leaves no room there, and
// the lines at the top of the later columns it stands over start below it,
// as the host's own do; each column then holds the lines that fit below
// it. In the host's column, the paragraph after the host stands where its
// position says, below the host's lines drawn below the object. No line
// runs over the object or its outer margins, each stands in its column and
// the body, and saved as HWPX or HWP 5 and read back, the lines stand as
// drawn.
TEST(SquareWrap, LinesAtTheTopOfLaterColumnsAnObjectSetFromThePageStandsOverStartBelowIt) {
    struct OverCase {
        uint16_t columns;
        std::vector<uint16_t> widths;
        size_t first, last;
        int words;
        model::TextWrap wrap;
        uint16_t margin = 0;
    };
    using enum model::TextWrap;
    const std::vector<uint16_t> three = {12000, 16520, 14000}, five = {8000, 9000, 8520, 9000, 8000};
    for (const OverCase& c : {OverCase{3, {}, 1, 2, 80, TopAndBottom}, OverCase{4, {}, 1, 3, 40, TopAndBottom},
                              OverCase{4, {}, 1, 3, 40, TopAndBottom, 400}, OverCase{3, {}, 0, 2, 80, Square},
                              OverCase{5, five, 1, 3, 40, Square}, OverCase{3, three, 0, 2, 80, Square, 400}}) {
        const std::string name =
            fmt::format("{} {} columns, over {}-{}, {} words, {}, margins {}", c.columns,
                        c.widths.empty() ? "equal" : "unequal", c.first + 1, c.last + 1, c.words,
                        c.wrap == Square ? "square" : "top and bottom", c.margin);
        constexpr int kFillers = 20;
        model::HwpDocument doc = columns_variant_document(c.columns, c.widths, c.first, c.last, c.words, c.wrap, kFillers);
        object_common(doc, kFillers).margins = {c.margin, c.margin, c.margin, c.margin};
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        const std::vector<layout::BoundingBox> objects = drawn_objects(*core, 0);
        ASSERT_EQ(objects.size(), 1u) << name;
        const double m = px(c.margin);
        const layout::BoundingBox o{objects[0].x - m, objects[0].y - m, objects[0].width + 2 * m,
                                    objects[0].height + 2 * m};
        const std::vector<DrawnLine> drawn = drawn_lines(*core);
        const auto& paras = core->document.sections[0].paragraphs;
        std::optional<DrawnLine> host, next;
        for (const DrawnLine& d : drawn) {
            const std::string at = fmt::format("{}, page {} paragraph {} line {}", name, d.page, d.para, d.line);
            expect_line_in_its_column(*core, d, at);
            EXPECT_LE(d.box.y + d.box.height, kBodyBottom + 1.0) << at;
            if (d.page == 0)
                EXPECT_FALSE(d.box.y + d.box.height > o.y + 0.5 && d.box.y < o.y + o.height - 0.5 &&
                             d.box.x + d.box.width > o.x + 0.5 && d.box.x < o.x + o.width - 0.5)
                    << at << " runs over the object";
            if (d.para == kFillers && d.line == 0) host = d;
            if (d.para == kFillers + 1 && d.line == 0) next = d;
        }
        ASSERT_TRUE(host && next) << name;
        ASSERT_NEAR(next->box.x, host->box.x, 1.0) << name;
        EXPECT_NEAR(next->box.y - kBodyY,
                    px(int64_t(paras[kFillers + 1].line_segs[0].vertical_pos) - paras[kFillers].line_segs[0].vertical_pos),
                    1.0)
            << name;
        const auto kept = line_places(drawn);
        expect_saves_keep_lines(*core, kept, name);
    }
}

// Lines in unequal columns beside an object set from the page whose
// paragraph, low in its column, the lines set again in their widths move
// on into the next column and back from round to round: the layout kept is
// the same however many more rounds run from it, and saved as HWPX or HWP 5
// and read back, the lines stand as drawn.
TEST(SquareWrap, LinesSwingingBetweenColumnsFromRoundToRoundKeepOneLayoutWhateverTheRounds) {
    struct SwingCase {
        std::vector<uint16_t> widths;
        size_t first, last;
        int words;
        model::TextWrap wrap;
    };
    using enum model::TextWrap;
    const std::vector<uint16_t> four = {8000, 12520, 9000, 13000}, five = {8000, 9000, 8520, 9000, 8000};
    for (const SwingCase& c : {SwingCase{four, 0, 1, 80, TopAndBottom}, SwingCase{four, 0, 2, 80, TopAndBottom},
                               SwingCase{four, 0, 2, 120, Square}, SwingCase{five, 0, 1, 80, TopAndBottom},
                               SwingCase{five, 0, 2, 80, TopAndBottom}, SwingCase{five, 0, 2, 120, Square}}) {
        const std::string name = fmt::format("{} columns, over {}-{}, {} words, {}", c.widths.size(), c.first + 1,
                                             c.last + 1, c.words, c.wrap == Square ? "square" : "top and bottom");
        auto core = load_model(
            columns_variant_document(uint16_t(c.widths.size()), c.widths, c.first, c.last, c.words, c.wrap, 35),
            SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        const auto kept = line_places(drawn_lines(*core));
        for (const int rounds : {3, 4, 5, 7}) {
            ASSERT_TRUE(settle_lines_in_column_widths(*core, {}, rounds)) << name;
            EXPECT_EQ(line_places(drawn_lines(*core)), kept) << name << ", " << rounds << " more rounds";
        }
        expect_saves_keep_lines(*core, kept, name);
    }
}

// A tall object set from the top of a paragraph that starts a later column
// (the object not fitting below the lines of the column before) and across
// the page back over the top of the columns filled before it, set top and
// bottom: those columns' lines cannot start below it with the object where
// it stands, so the paragraph goes on down its column by the lines they no
// longer hold once those below their first go below the object, and the
// object with it; the lines above the object stay at the columns' tops.
// Over two such columns, a paragraph going on from the first into the
// second, the second starts where the lines the first no longer holds do.
// No line runs over the object, each stands in its column and the body, and
// saved as HWPX or HWP 5 and read back, the lines stand as drawn.
TEST(SquareWrap, LinesOfColumnsFilledBeforeTheObjectsParagraphKeepClearOfItAtTheirTop) {
    struct EarlierCase {
        uint16_t columns;
        std::vector<uint16_t> widths;
        size_t first, last;
        int words, fillers;
    };
    const std::vector<uint16_t> three = {12000, 16520, 14000}, four = {8000, 12520, 9000, 13000},
                                five = {8000, 9000, 8520, 9000, 8000};
    for (const EarlierCase& c : {EarlierCase{3, {}, 0, 1, 40, 35}, EarlierCase{3, {}, 0, 2, 80, 35},
                                 EarlierCase{3, three, 0, 2, 80, 20}, EarlierCase{4, {}, 0, 1, 120, 20},
                                 EarlierCase{4, four, 0, 1, 80, 20}, EarlierCase{4, four, 0, 2, 40, 35},
                                 // The object's paragraph in the third column.
                                 EarlierCase{4, four, 0, 1, 80, 35}, EarlierCase{4, four, 0, 2, 120, 35},
                                 EarlierCase{5, five, 0, 1, 120, 35}}) {
        const std::string name = fmt::format("{} {} columns, over {}-{}, {} words, {} fillers", c.columns,
                                             c.widths.empty() ? "equal" : "unequal", c.first + 1, c.last + 1, c.words,
                                             c.fillers);
        auto core = load_model(columns_variant_document(c.columns, c.widths, c.first, c.last, c.words,
                                                        model::TextWrap::TopAndBottom, c.fillers),
                               SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        const std::vector<layout::BoundingBox> objects = drawn_objects(*core, 0);
        ASSERT_EQ(objects.size(), 1u) << name;
        const layout::BoundingBox& o = objects[0];
        const std::vector<DrawnLine> drawn = drawn_lines(*core);
        size_t above = 0;  // lines of the first column above the object
        for (const DrawnLine& d : drawn) {
            const std::string at = fmt::format("{}, page {} paragraph {} line {}", name, d.page, d.para, d.line);
            expect_line_in_its_column(*core, d, at);
            EXPECT_LE(d.box.y + d.box.height, kBodyBottom + 1.0) << at;
            if (d.page != 0) continue;
            EXPECT_FALSE(d.box.y + d.box.height > o.y + 0.5 && d.box.y < o.y + o.height - 0.5 &&
                         d.box.x + d.box.width > o.x + 0.5 && d.box.x < o.x + o.width - 0.5)
                << at << " runs over the object";
            if (d.para < size_t(c.fillers) && d.box.x < kBodyX + 1.0 && d.box.y + d.box.height <= o.y + 0.5) ++above;
        }
        EXPECT_GT(above, 0u) << name;
        const auto kept = line_places(drawn);
        expect_saves_keep_lines(*core, kept, name);
    }
}

// A paragraph whose lines drel composes below a picture set top and bottom
// from the paragraph's top (set lower in it, with outer margins), in one or
// two columns, of one line, several or running on over the pages, long
// paragraphs of text after it: the lines stand in memory where they are
// drawn (in each column, as far below the column's first line as drawn),
// and saved as HWPX or HWP 5 and read back, they are drawn there.
TEST(SquareWrap, ComposedLinesBelowATopAndBottomObjectStandWhereTheyAreDrawn) {
    struct PlaceCase {
        uint16_t columns;
        int32_t offset;
        uint16_t margin;
        int host_words;
    };
    constexpr int kFillers = 10;
    for (const PlaceCase& c : {PlaceCase{1, 0, 0, 2}, PlaceCase{1, 0, 500, 2}, PlaceCase{1, 2000, 0, 60},
                               PlaceCase{1, 0, 0, 60}, PlaceCase{1, 0, 300, 60}, PlaceCase{1, 0, 0, 1500},
                               PlaceCase{2, 0, 0, 2}, PlaceCase{2, 0, 300, 60}, PlaceCase{2, 2000, 0, 60},
                               PlaceCase{2, 0, 0, 400}}) {
        const std::string name = fmt::format("{} column(s), offset {}, margins {}, {} words", c.columns, c.offset,
                                             c.margin, c.host_words);
        model::HwpDocument doc = c.columns == 1 ? document_near_foot(Object::Picture, kFillers, c.host_words)
                                                : two_column_document(Object::Picture, kFillers,
                                                                      model::HorzRelTo::Column, 0, kObjectWidth);
        auto& paras = doc.sections[0].paragraphs;
        model::HwpParagraph& host = paras[kFillers];
        host.text.clear();
        for (int w = 0; w < c.host_words; ++w) host.text += "host ";
        host.char_offsets = {};
        for (uint32_t n = 0; n < host.text.size(); ++n) host.char_offsets.push_back(n + 8);
        host.char_count = uint32_t(host.text.size() + 9);
        model::CommonObjAttr& cm = object_common(doc, kFillers);
        cm.text_wrap = model::TextWrap::TopAndBottom;
        cm.vertical_offset = uint32_t(c.offset);
        cm.margins = {c.margin, c.margin, c.margin, c.margin};
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        const std::vector<DrawnLine> drawn = drawn_lines(*core);
        const auto& segs_of = [&](size_t para) -> const std::vector<model::LineSeg>& {
            return core->document.sections[0].paragraphs[para].line_segs;
        };
        // By page and column (its left, rounded): how far the stack stands
        // from where the column's first line is drawn.
        std::map<std::pair<size_t, long>, double> origins;
        size_t host_lines = 0;
        for (const DrawnLine& d : drawn) {
            const std::string at = fmt::format("{}, page {} paragraph {} line {}", name, d.page, d.para, d.line);
            ASSERT_LT(d.line, segs_of(d.para).size()) << at;
            const double mem = px(segs_of(d.para)[d.line].vertical_pos);
            const double drawn_at = d.box.y - kBodyY;
            const double origin = origins.try_emplace({d.page, std::lround(d.box.x / 10.0)}, mem - drawn_at).first->second;
            EXPECT_NEAR(mem - drawn_at, origin, 1.0) << at;
            host_lines += d.para == size_t(kFillers);
        }
        EXPECT_GT(host_lines, 0u) << name;
        const auto kept = line_places(drawn);
        for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5}) {
            auto back = testing::reread(*core, how);
            ASSERT_TRUE(back) << name << ", " << testing::reread_name(how) << ": " << back.error();
            EXPECT_EQ(line_places(drawn_lines(*back)), kept) << name << ", " << testing::reread_name(how);
        }
    }
}


// Every line drawn stands inside its column's width.
void expect_lines_in_their_columns(DocumentCore& core, const std::vector<DrawnLine>& drawn, const std::string& what) {
    for (const DrawnLine& d : drawn)
        expect_line_in_its_column(core, d, fmt::format("{}, page {} paragraph {} line {}", what, d.page, d.para, d.line));
}

// The pages are sound and every drawn line stands in its column; the lines
// as drawn.
std::vector<DrawnLine> expect_sound_lines_in_columns(DocumentCore& core, const std::string& what) {
    expect_sound_pages(core, what);
    std::vector<DrawnLine> drawn = drawn_lines(core);
    expect_lines_in_their_columns(core, drawn, what);
    return drawn;
}

// A tall object set top and bottom from the top of a paragraph that starts
// a later column (it does not fit below the lines of the column before) and
// across the page back over the tops of the columns filled before it, which
// have room to spare below it: those columns start below the object, and
// hold what they held, the paragraph still starting its column. No line
// runs over the object, each stands in its column and the body, and saved
// as HWPX or HWP 5 and read back, the lines stand as drawn.
TEST(SquareWrap, LinesOfEarlierColumnsWithRoomBelowAnObjectReachingBackOverThemStartBelowIt) {
    struct RoomCase {
        uint16_t columns;
        std::vector<uint16_t> widths;
        size_t first, last;
        int words;
    };
    const std::vector<uint16_t> four = {8000, 12520, 9000, 13000}, five = {8000, 9000, 8520, 9000, 8000};
    for (const RoomCase& c : {RoomCase{4, {}, 0, 1, 40}, RoomCase{4, {}, 0, 2, 40}, RoomCase{4, four, 0, 1, 120},
                              RoomCase{5, {}, 0, 1, 120}, RoomCase{5, five, 0, 2, 120}}) {
        const std::string name = fmt::format("{} {} columns, over {}-{}, {} words", c.columns,
                                             c.widths.empty() ? "equal" : "unequal", c.first + 1, c.last + 1, c.words);
        constexpr int kFillers = 20;
        auto core = load_model(columns_variant_document(c.columns, c.widths, c.first, c.last, c.words,
                                                        model::TextWrap::TopAndBottom, kFillers),
                               SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*core, name);
        const std::vector<layout::BoundingBox> objects = drawn_objects(*core, 0);
        ASSERT_EQ(objects.size(), 1u) << name;
        // The first column's first line stands below the object.
        const auto first = std::ranges::find_if(drawn, [](const DrawnLine& d) { return d.para == 0 && d.line == 0; });
        ASSERT_NE(first, drawn.end()) << name;
        EXPECT_GE(first->box.y, objects[0].y + objects[0].height - 0.5) << name;
        expect_saves_keep_lines(*core, line_places(drawn), name);
    }
}

// A tall object set from the top of a paragraph low in a later column of
// one width and across the page back over the columns filled before it,
// which are full: the lines those columns no longer hold once set clear of
// the object push the paragraph on into the next column, over whose top
// the object then stands. Set again in the columns the pages then give,
// until the pages put the paragraph where its lines were set for, the
// columns before it hold their first lines above the object and the rest
// below it. No line runs over the object, each stands in its column and the
// body, and saved as HWPX or HWP 5 and read back, the lines stand as drawn.
TEST(SquareWrap, LinesPushingAnObjectsParagraphOnIntoTheNextColumnAreSetAgainInTheColumnsThePagesGive) {
    struct PushCase {
        uint16_t columns;
        size_t first, last;
        int words;
        model::TextWrap wrap;
    };
    using enum model::TextWrap;
    for (const PushCase& c : {PushCase{4, 0, 1, 120, TopAndBottom}, PushCase{4, 0, 2, 120, TopAndBottom},
                              PushCase{5, 0, 1, 80, TopAndBottom}, PushCase{5, 0, 2, 120, TopAndBottom},
                              PushCase{5, 0, 2, 120, Square}}) {
        const std::string name = fmt::format("{} columns, over {}-{}, {} words, {}", c.columns, c.first + 1, c.last + 1,
                                             c.words, c.wrap == Square ? "square" : "top and bottom");
        constexpr int kFillers = 35;
        auto core = load_model(columns_variant_document(c.columns, {}, c.first, c.last, c.words, c.wrap, kFillers),
                               SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*core, name);
        expect_saves_keep_lines(*core, line_places(drawn), name);
    }
}

// A file's lines in three columns, a tall object set from the page over
// the later ones from the paragraph ending the first column's lines, the
// long paragraph after it going on into those columns: edited, that
// paragraph, composed afresh, runs beside the object in each later column
// in the piece it leaves there, or below it where it leaves none; read
// from a file that stores no lines for it, the load sets it so too. No line
// runs over the object, each stands in its column and the body, and saved
// as HWPX or HWP 5 and read back, the lines stand as drawn.
TEST(SquareWrap, AParagraphComposedAmongAFilesLinesRunsBesideAnObjectSetFromThePageInTheLaterColumns) {
    struct LaterCase {
        int32_t offset, width;
        model::TextWrap wrap;
    };
    using enum model::TextWrap;
    constexpr int kFillers = 20;
    for (const LaterCase& c : {LaterCase{20000, 14000, Square}, LaterCase{20000, 14000, TopAndBottom},
                               LaterCase{16000, 18000, Square}}) {
        const std::string name = fmt::format("object from {} across {}, {}", c.offset, c.width,
                                             c.wrap == Square ? "square" : "top and bottom");
        model::HwpDocument doc = two_column_document(Object::Picture, kFillers, model::HorzRelTo::Page, c.offset, c.width);
        auto& paras = doc.sections[0].paragraphs;
        paras[0].controls[0].column_def()->column_count = 3;
        model::HwpParagraph& q = paras[kFillers + 1];
        q.text.clear();
        for (int k = 0; k < 300; ++k) q.text += "word ";
        q.char_offsets = {};
        for (uint32_t n = 0; n < q.text.size(); ++n) q.char_offsets.push_back(n);
        q.char_count = uint32_t(q.text.size() + 1);
        model::CommonObjAttr& cm = object_common(doc, kFillers);
        cm.height = 30000;
        cm.text_wrap = c.wrap;
        paras.resize(kFillers + 3);
        // The file's lines: those of the document drel composed, saved.
        auto composed = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(composed) << name;
        auto stored = testing::reread(*composed, testing::Reread::Hwpx);
        ASSERT_TRUE(stored) << name << ": " << stored.error();
        const testing::EditSite site{testing::EditPlace::Body, {0, size_t(kFillers) + 1, 0, 0, 0}, {}};
        // Read with no lines for the long paragraph.
        auto unlined = testing::reread(*stored, testing::Reread::HwpxComposed, &site);
        ASSERT_TRUE(unlined) << name << ": " << unlined.error();
        ASSERT_TRUE(unlined->document.sections[0].paragraphs[kFillers + 1].line_segs_reflowed) << name;
        ASSERT_FALSE(unlined->document.sections[0].paragraphs[kFillers].line_segs_reflowed) << name;
        // Edited.
        ASSERT_FALSE(testing::apply_edit(*stored, site, testing::words(30))) << name;
        for (auto* core : {&*unlined, &*stored}) {
            const std::string what = name + (core == &*stored ? ", edited" : ", read without its lines");
            expect_sound_pages(*core, what);
            const std::vector<DrawnLine> drawn = drawn_lines(*core);
            expect_lines_in_their_columns(*core, drawn, what);
            expect_saves_keep_lines(*core, line_places(drawn), what);
        }
    }
}

// A blank document whose first paragraph (holding the section's and
// columns' definitions) gets a text box set square or top and bottom at its
// top, then paragraphs of text after it: typed (Enter at the end of the last
// one and words typed in), put in whole, or put in and split in two. Every
// line in the box's band runs beside a square box, none over it; below one
// set top and bottom, also one put in above paragraphs there already. A box
// set top and bottom in an empty paragraph (lower by an offset, with outer
// margins) stands over that paragraph's one line, and the next paragraph
// starts at the foot of its band. The lines stand in memory where they are
// drawn, and the HWPX and HWP 5 saves read back draw the same pages.
TEST(SquareWrap, ParagraphsPutInAfterATextBoxOfABlankDocumentKeepClearOfIt) {
    enum class How { Typed, Inserted, Split, BoxLast };  // BoxLast: paragraphs put in, then the box
    struct BlankCase {
        const char* name;
        bool host_text;  // words in the box's own paragraph first
        How how;
        bool square = true;  // else top and bottom
        uint32_t offset = 0;
        uint16_t margin = 0;  // outer margins, all four
    };
    constexpr uint32_t kBoxWidth = 14000, kBoxHeight = 10000;
    for (const BlankCase& c : {BlankCase{"typed after a paragraph of text", true, How::Typed},
                               BlankCase{"put in after an empty paragraph", false, How::Inserted},
                               BlankCase{"put in after a paragraph of text", true, How::Inserted},
                               BlankCase{"split after an empty paragraph", false, How::Split},
                               BlankCase{"typed below a box set top and bottom", true, How::Typed, false},
                               BlankCase{"put in below a box set top and bottom", true, How::Inserted, false},
                               BlankCase{"box set top and bottom above paragraphs put in", true, How::BoxLast, false},
                               BlankCase{"square box beside paragraphs put in", true, How::BoxLast},
                               BlankCase{"put in below a box set top and bottom in an empty paragraph", false,
                                         How::Inserted, false, 2000, 400},
                               BlankCase{"split below a box set top and bottom in an empty paragraph", false,
                                         How::Split, false, 0, 700},
                               BlankCase{"box set top and bottom in an empty paragraph above paragraphs put in",
                                         false, How::BoxLast, false, 1500}}) {
        DocumentCore core = new_empty_document();
        ASSERT_TRUE(create_blank_document(core)) << c.name;
        auto& paras = core.document.sections[0].paragraphs;
        const auto relayout = [&](size_t i) {
            reflow_body_paragraph(core, 0, i);
            EXPECT_EQ(testing::finish_edit(core, 0), std::nullopt) << c.name;
        };
        if (c.host_text) {
            paras[0].insert_text_at_char(0, testing::words(1));
            relayout(0);
        }
        const auto put_box = [&] {
            ShapeRequest box;
            box.kind = "textbox";
            box.width = kBoxWidth;
            box.height = kBoxHeight;
            box.wrap = c.square ? "Square" : "TopAndBottom";
            box.vert_offset = int32_t(c.offset);
            ASSERT_TRUE(insert_shape(core, 0, 0, 0, box)) << c.name;
            ASSERT_EQ(testing::finish_edit(core, 0), std::nullopt) << c.name;
            if (c.margin == 0) return;
            for (model::Control& k : paras[0].controls)
                if (model::ShapeObject* sh = k.shape()) sh->common().margins = {c.margin, c.margin, c.margin, c.margin};
            relayout(0);
        };
        if (c.how != How::BoxLast) put_box();
        const auto put_in = [&](model::HwpParagraph p) {
            paras.push_back(std::move(p));
            body_paragraphs_inserted(core, 0, paras.size() - 1, 1);
            relayout(paras.size() - 1);
        };
        for (int n = 0; n < 3; ++n) {
            if (c.how == How::Typed) {
                model::HwpParagraph& last = paras.back();
                model::HwpParagraph tail = last.split_paragraph_at(last.text_char_count());
                paras.push_back(std::move(tail));
                body_paragraphs_inserted(core, 0, paras.size() - 1, 1);
                reflow_body_paragraph(core, 0, paras.size() - 2);
                relayout(paras.size() - 1);
                paras.back().insert_text_at_char(0, testing::words(2));
                relayout(paras.size() - 1);
            } else {
                put_in(testing::words_paragraph(c.how == How::Split ? 4 : 2));
            }
        }
        if (c.how == How::Split) {
            const size_t at = 2;
            model::HwpParagraph tail = paras[at].split_paragraph_at(paras[at].text_char_count() / 2);
            paras.insert(paras.begin() + std::ptrdiff_t(at + 1), std::move(tail));
            body_paragraphs_inserted(core, 0, at + 1, 1);
            reflow_body_paragraph(core, 0, at);
            relayout(at + 1);
        }
        if (c.how == How::BoxLast) put_box();
        ASSERT_EQ(page_count(core), 1u) << c.name;
        std::optional<layout::BoundingBox> object;
        for (const layout::BoundingBox& o : drawn_objects(core, 0))
            if (std::abs(o.width - px(kBoxWidth)) < 1.0) object = o;
        ASSERT_TRUE(object) << c.name;
        const std::vector<DrawnLine> drawn = drawn_lines(core);
        ASSERT_FALSE(drawn.empty()) << c.name;
        const double body_top = object->y - px(c.offset);  // set from the top of the first paragraph
        uint16_t below = 0;  // the box's outer margin below
        for (const model::Control& k : paras[0].controls)
            if (const model::ShapeObject* sh = k.shape()) below = sh->common().margins[3];
        const double band_foot = object->y + object->height + px(below);
        size_t beside = 0;
        for (const DrawnLine& d : drawn) {
            const std::string at = fmt::format("{}, paragraph {} line {}", c.name, d.para, d.line);
            const auto& segs = paras[d.para].line_segs;
            ASSERT_LT(d.line, segs.size()) << at;
            EXPECT_NEAR(d.box.y - body_top, px(segs[d.line].vertical_pos), 1.0) << at;
            if (!c.square && !c.host_text && d.para > 0) {
                EXPECT_GE(d.box.y + 0.5, band_foot) << at << " stands in the box's band";
                if (d.para == 1 && d.line == 0) EXPECT_NEAR(d.box.y, band_foot, 1.0) << at;
            }
            if (d.box.y + d.box.height <= object->y + 0.5 || d.box.y >= object->y + object->height - 0.5) continue;
            if (d.para == 0 && !c.host_text) continue;  // the empty line the box stands in
            ++beside;
            EXPECT_GE(d.box.x + 0.5, object->x + object->width) << at << " runs over the box";
        }
        EXPECT_EQ(beside >= 6, c.square) << c.name << ": " << beside << " lines beside the box";
        expect_saves_keep_lines(core, line_places(drawn), c.name);
        const std::vector<std::string> pages = testing::render_pages(core);
        for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5}) {
            auto back = testing::reread(core, how);
            ASSERT_TRUE(back) << c.name;
            EXPECT_EQ(testing::compare_pages(pages, testing::render_pages(*back)), "")
                << c.name << ", " << testing::reread_name(how);
        }
    }
}

// A file's lines in two to four columns, equal and unequal: an object set
// from the page over the tops of the first two, a long paragraph running
// beside it in the first, across that column below it and on into the
// second, where its last lines stand narrowed beside the object, then short
// paragraphs beside it there. Read as stored and saved as HWPX or HWP 5 and
// read back, every line is drawn where the file sets it: the paragraphs
// after the long one follow its lines in the second column, not its lines
// across the first.
TEST(SquareWrap, LinesGoingOnNarrowedBesideAnObjectAtALaterColumnsTopAreDrawnWhereStored) {
    struct StoredCase {
        std::vector<int32_t> widths;  // empty: the columns share the body alike
        uint16_t columns;
        int tail;  // the long paragraph's lines in the second column
    };
    constexpr int32_t kStep = 1440, kObject = 30000, kWords = 2;
    for (const StoredCase& c : {StoredCase{{}, 2, 1}, StoredCase{{}, 3, 2}, StoredCase{{}, 4, 1},
                                StoredCase{{20000, 22520}, 2, 2}, StoredCase{{14000, 15520, 13000}, 3, 1},
                                StoredCase{{10000, 11520, 9000, 12000}, 4, 3}}) {
        const std::string name =
            fmt::format("{} columns{}, {} lines on", c.columns, c.widths.empty() ? "" : " of unequal widths", c.tail);
        std::vector<int32_t> widths = c.widths;
        if (widths.empty()) widths.assign(c.columns, kColumn / c.columns);
        // The object from the middle of the first column to the middle of
        // the second.
        const int32_t from = widths[0] / 2, to = widths[0] + widths[1] / 2;
        model::HwpDocument doc = two_column_document(Object::Picture, 1, model::HorzRelTo::Page, from, to - from);
        auto& paras = doc.sections[0].paragraphs;
        set_columns(paras, c.columns, c.widths);
        model::CommonObjAttr& cm = object_common(doc, 1);
        cm.vert_rel_to = model::VertRelTo::Page;
        cm.vertical_offset = 0;
        cm.height = kObject;
        cm.margins = {0, 0, 0, 0};
        const auto seg = [&](uint32_t start, int32_t vpos, size_t column) {
            model::LineSeg s;
            s.text_start = start;
            s.vertical_pos = vpos;
            s.line_height = s.text_height = 900;
            s.baseline_distance = 765;
            s.line_spacing = kStep - 900;
            // Beside the object: left of it in the first column, right of it
            // in the second; below it across the column.
            const bool beside = vpos + 900 <= kObject;
            s.column_start = beside && column == 1 ? widths[1] / 2 : 0;
            s.segment_width = beside ? (column == 0 ? from : widths[1] - widths[1] / 2) : widths[column];
            s.tag = 0x60000;
            return s;
        };
        std::map<std::pair<size_t, size_t>, size_t> column_of;
        const auto lined = [&](size_t i, int lines, int32_t& vpos, size_t& column) {
            model::HwpParagraph& p = paras[i];
            const uint32_t first = p.char_count - uint32_t(p.text.size()) - 1;
            p.text.clear();
            for (int k = 0; k < lines * kWords; ++k) p.text += "word ";
            p.char_offsets = {};
            for (uint32_t n = 0; n < p.text.size(); ++n) p.char_offsets.push_back(first + n);
            p.char_count = uint32_t(first + p.text.size() + 1);
            p.line_segs.clear();
            for (int k = 0; k < lines; ++k) {
                if (vpos + 900 > 84188 - 2 * 5668) vpos = 0, ++column;
                p.line_segs.push_back(seg(first + uint32_t(k * kWords * 5), vpos, column));
                column_of[{i, size_t(k)}] = column;
                vpos += kStep;
            }
        };
        int32_t vpos = 0;
        size_t column = 0;
        const int first_column = (84188 - 2 * 5668 - 900) / kStep + 1;
        paras.resize(6);
        lined(0, 1, vpos, column);
        lined(1, 1, vpos, column);
        lined(2, first_column - 2 + c.tail, vpos, column);
        for (size_t k = 3; k < 6; ++k) lined(k, 1, vpos, column);
        ASSERT_EQ(column, 1u) << name;
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        ASSERT_FALSE(core->document.sections[0].paragraphs[2].line_segs_reflowed) << name;
        const auto expect_as_stored = [&](DocumentCore& d, const std::string& what) {
            const auto& page = d.pagination[0].pages[0];
            ASSERT_GE(page.areas.columns.size(), 2u) << what;
            const auto& ps = d.document.sections[0].paragraphs;
            size_t second = 0, count = 0;
            for (const DrawnLine& l : drawn_lines(d)) {
                const model::LineSeg& s = ps[l.para].line_segs[l.line];
                const size_t on = column_of.at({l.para, l.line});
                const text::Rect& col = page.areas.columns[on];
                second += on;
                ++count;
                const std::string at = fmt::format("{}, paragraph {} line {}", what, l.para, l.line);
                EXPECT_EQ(l.page, 0u) << at;
                EXPECT_NEAR(l.box.y, kBodyY + px(s.vertical_pos), 1.0) << at;
                EXPECT_NEAR(l.box.x, col.x + px(s.column_start), 1.0) << at;
            }
            EXPECT_EQ(second, size_t(c.tail) + 3) << what;
            EXPECT_EQ(count, column_of.size()) << what;
        };
        expect_as_stored(*core, name + ", as stored");
        for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5}) {
            auto back = testing::reread(*core, how);
            ASSERT_TRUE(back) << name << ": " << back.error();
            expect_as_stored(*back, name + ", " + testing::reread_name(how));
        }
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A paragraph holding a picture or a text box set top and bottom from its
// top (lower in it, with outer margins), of one line, several or running on
// past the page, its lines composed here, and words typed into it or into a
// paragraph before it: its lines go below the object's band again, as the
// load sets them; in memory they stand where they are drawn, no line runs
// over the object, and saved as HWPX or HWP 5 and read back, every line is
// drawn on the same page at the same place (the stored lines take the
// object's room at the page's foot as the composed ones do).
TEST(SquareWrap, EditedParagraphsOfTopAndBottomObjectsStandWhereTheyAreDrawn) {
    struct EditCase {
        Object object;
        int32_t offset;
        uint16_t margin;
        int host_words;
        bool typed_in_host;  // else in a paragraph before it
        bool stored = false;  // the lines read as a file's, stored below the object
    };
    constexpr int kFillers = 10;
    using enum Object;
    for (const EditCase& c : {EditCase{Picture, 0, 0, 2, true}, EditCase{Picture, 0, 500, 60, true},
                              EditCase{Picture, 2000, 0, 60, true}, EditCase{Box, 0, 300, 60, true},
                              EditCase{Box, 0, 0, 2, false}, EditCase{Picture, 0, 0, 1500, true},
                              EditCase{Picture, 0, 300, 1500, false}, EditCase{Box, 0, 0, 1500, false},
                              EditCase{Picture, 0, 0, 60, true, true}, EditCase{Picture, 2000, 300, 60, true, true},
                              EditCase{Box, 0, 300, 2, true, true}}) {
        const std::string name = fmt::format("{}, offset {}, margins {}, {} words{}, typed in {}",
                                             c.object == Picture ? "picture" : "box", c.offset, c.margin,
                                             c.host_words, c.stored ? " stored" : "",
                                             c.typed_in_host ? "it" : "a paragraph before it");
        model::HwpDocument doc = document_near_foot(c.object, kFillers, c.host_words);
        model::CommonObjAttr& cm = object_common(doc, kFillers);
        cm.text_wrap = model::TextWrap::TopAndBottom;
        cm.vertical_offset = uint32_t(c.offset);
        cm.margins = {c.margin, c.margin, c.margin, c.margin};
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        if (c.stored) {
            std::optional<model::HwpDocument> stored = composed_lines_restarted(*core);
            ASSERT_TRUE(stored) << name;
            for (model::HwpParagraph& p : stored->sections[0].paragraphs) p.line_segs_reflowed = false;
            core = load_model(std::move(*stored), SourceFormat::Hwpx);
            ASSERT_TRUE(core) << name;
        }
        const size_t typed = c.typed_in_host ? size_t(kFillers) : 3;
        core->document.sections[0].paragraphs[typed].insert_text_at_char(0, "typed words here ");
        core->document.sections[0].mark_modified();
        reflow_body_paragraph(*core, 0, typed);
        ASSERT_EQ(testing::finish_edit(*core, 0), std::nullopt) << name;

        expect_sound_pages(*core, name);
        const std::vector<DrawnLine> drawn = drawn_lines(*core);
        const auto& paras = core->document.sections[0].paragraphs;
        // By page: how far the stack stands from where the page's first
        // line is drawn.
        std::map<size_t, double> origins;
        for (const DrawnLine& d : drawn) {
            const std::string at = fmt::format("{}, page {} paragraph {} line {}", name, d.page, d.para, d.line);
            ASSERT_LT(d.line, paras[d.para].line_segs.size()) << at;
            const double offset = px(paras[d.para].line_segs[d.line].vertical_pos) - (d.box.y - kBodyY);
            EXPECT_NEAR(offset, origins.try_emplace(d.page, offset).first->second, 1.0) << at;
        }
        expect_saves_keep_lines(*core, line_places(drawn), name);
    }
}

// A file that stores no lines, in four or five columns of equal or unequal
// widths: a long paragraph beside a tall object set from the page over the
// tops of the first two columns fills the first one and goes on at the
// second one's top, short paragraphs after it; the object's paragraph
// starts a later column. The long paragraph's lines at the second
// column's top run beside the object too, as do the short ones after it
// (composed across the first column, they are set again in the second):
// no line runs over the object, each stands in its column, and saved as
// HWPX or HWP 5 and read back, the lines stand as drawn.
TEST(SquareWrap, AParagraphGoingOnAtALaterColumnsTopBesideAnObjectSetFromThePageIsSetInBothColumns) {
    struct SpanCase {
        uint16_t columns;
        std::vector<uint16_t> widths;  // empty: the columns share the body alike
        size_t last = 1;               // the column the object reaches into the middle of
    };
    constexpr int kFillers = 35;
    // Over three columns, the object's paragraph stands more than two
    // columns' height down the stack from the long paragraph.
    for (const SpanCase& c : {SpanCase{5, {}}, SpanCase{4, {8000, 12520, 9000, 13000}},
                              SpanCase{5, {8000, 9000, 8520, 9000, 8000}},
                              SpanCase{4, {8000, 12520, 9000, 13000}, 2},
                              SpanCase{5, {8000, 9000, 8520, 9000, 8000}, 2}}) {
        const std::string name = fmt::format("{} columns{}, object over {}", c.columns,
                                             c.widths.empty() ? "" : " of unequal widths", c.last + 1);
        std::vector<int32_t> widths(c.widths.begin(), c.widths.end());
        if (widths.empty()) widths.assign(c.columns, kColumn / c.columns);
        int32_t to = widths[c.last] / 2;
        for (size_t k = 0; k < c.last; ++k) to += widths[k];
        const int32_t from = widths[0] / 2;
        model::HwpDocument doc =
            two_column_document(Object::Picture, kFillers, model::HorzRelTo::Page, from, to - from);
        auto& paras = doc.sections[0].paragraphs;
        set_columns(paras, c.columns, c.widths);
        for (const auto& [k, words] : {std::pair{size_t(5), 120}, std::pair{size_t(kFillers) + 1, 1000}}) {
            model::HwpParagraph& q = paras[k];
            q.text.clear();
            for (int n = 0; n < words; ++n) q.text += "word ";
            q.char_offsets = {};
            for (uint32_t n = 0; n < q.text.size(); ++n) q.char_offsets.push_back(n);
            q.char_count = uint32_t(q.text.size() + 1);
        }
        model::CommonObjAttr& cm = object_common(doc, kFillers);
        cm.height = 30000;
        cm.margins = {0, 0, 0, 0};
        paras.resize(kFillers + 2);
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*core, name);
        const auto objects = drawn_objects(*core, 0);
        ASSERT_EQ(objects.size(), 1u) << name;
        const layout::BoundingBox& o = objects.front();
        size_t beside_at_top = 0;
        for (const DrawnLine& d : drawn) {
            if (d.page != 0) continue;
            const std::string at = fmt::format("{}, paragraph {} line {}", name, d.para, d.line);
            EXPECT_FALSE(d.box.y + d.box.height > o.y + 0.5 && d.box.y < o.y + o.height - 0.5 &&
                         d.box.x + d.box.width > o.x + 0.5 && d.box.x < o.x + o.width - 0.5)
                << at << " runs over the object";
            if (d.para == 5 && std::abs(d.box.y - kBodyY) < 1.0 && d.line > 0) ++beside_at_top;
        }
        EXPECT_EQ(beside_at_top, 1u) << name;
        expect_saves_keep_lines(*core, line_places(drawn), name);
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A tall object set from the page over some of a section's columns of one
// width, in a document whose lines drel composed: words typed into, text
// deleted from, a paragraph split in two or joined to the next one, before
// the object's paragraph in its column or the one before it. The lines
// stand as those of the edited document read afresh (set beside the object
// again in the columns the pages give, round after round, as the load sets
// them), none over the object, each in its column and the body; saved as
// HWPX or HWP 5 and read back, they stand as drawn.
TEST(SquareWrap, EditsAmongLinesBesideAnObjectSetFromThePageOverColumnsSetThemAsALoadDoes) {
    struct EditCase {
        uint16_t columns;
        size_t first, last;
        int words;
        model::TextWrap wrap;
        int fillers;
        bool merge = true;  // a join too
    };
    using enum model::TextWrap;
    using testing::EditOp;
    for (const EditCase& c : {EditCase{4, 0, 1, 120, TopAndBottom, 35}, EditCase{4, 0, 2, 120, TopAndBottom, 35},
                              EditCase{5, 0, 1, 80, TopAndBottom, 35}, EditCase{5, 0, 2, 120, TopAndBottom, 35},
                              EditCase{5, 0, 2, 120, Square, 35, false}, EditCase{4, 0, 1, 40, TopAndBottom, 20},
                              EditCase{3, 1, 2, 80, TopAndBottom, 20}, EditCase{4, 1, 3, 40, TopAndBottom, 20}}) {
        for (const EditOp op : {EditOp::Type, EditOp::Delete, EditOp::Split, EditOp::Merge}) {
            if (op == EditOp::Merge && !c.merge) continue;
            for (const size_t at : {size_t(2), size_t(5)}) {
                const std::string name = fmt::format("{} columns, over {}-{}, {} words, {}, {} fillers, {} at {}",
                                                     c.columns, c.first + 1, c.last + 1, c.words,
                                                     c.wrap == Square ? "square" : "top and bottom", c.fillers,
                                                     testing::edit_op_name(op), at);
                auto core = load_model(
                    columns_variant_document(c.columns, {}, c.first, c.last, c.words, c.wrap, c.fillers),
                    SourceFormat::Hwpx);
                ASSERT_TRUE(core) << name;
                const testing::EditSite site{testing::EditPlace::Body, {0, at, 0, 0, 0}, {}};
                ASSERT_TRUE(testing::edit_applies(*core, site, op)) << name;
                ASSERT_FALSE(testing::apply_edit_op(*core, site, op, testing::words(op == EditOp::Type ? 4 : 30)))
                    << name;
                expect_lines_of_a_fresh_load(*core, name);
                const std::vector<DrawnLine> drawn = drawn_lines(*core);
                expect_lines_in_their_columns(*core, drawn, name);
                expect_saves_keep_lines(*core, line_places(drawn), name);
            }
        }
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A file's lines in three columns, a tall picture set square from the page
// over the second column from a paragraph in the first, reaching into the
// first by a pixel or two (the file's lines there run across it, nothing
// set beside it), the long paragraph after it going on into the later
// columns, the file's lines of each starting each column again. Words typed
// into a paragraph before the object's, text deleted from it or the
// paragraph split, or words typed into the long paragraph: the first column
// still holds lines down to its foot (the object keeps nothing of it), the
// file's lines the edit pushed past a column's foot go on in the next one
// instead of keeping their old column start, no line runs over the object,
// each stands in its column and the body, and saved as HWPX or HWP 5 and
// read back, the lines stand as drawn.
TEST(SquareWrap, AnObjectBarelyReachingItsParagraphsColumnLeavesTheColumnsLinesTheirRoomAfterAnEdit) {
    constexpr int kFillers = 20;
    using testing::EditOp;
    for (const int32_t into : {75, 150, 300}) {
        // Before the object's paragraph, or in the long one after it.
        for (const auto& [op, at] : {std::pair{EditOp::Type, size_t(kFillers - 1)},
                                     std::pair{EditOp::Delete, size_t(kFillers - 1)},
                                     std::pair{EditOp::Split, size_t(kFillers - 1)},
                                     std::pair{EditOp::Type, size_t(kFillers + 1)}}) {
            const std::string name = fmt::format("{} into the column, {} at {}", into, testing::edit_op_name(op), at);
            model::HwpDocument doc = two_column_document(Object::Picture, kFillers, model::HorzRelTo::Page, 0, 14000);
            auto& paras = doc.sections[0].paragraphs;
            paras[0].controls[0].column_def()->column_count = 3;
            model::HwpParagraph& q = paras[kFillers + 1];
            q.text.clear();
            for (int k = 0; k < 300; ++k) q.text += "word ";
            q.char_offsets = {};
            for (uint32_t n = 0; n < q.text.size(); ++n) q.char_offsets.push_back(n);
            q.char_count = uint32_t(q.text.size() + 1);
            paras.resize(kFillers + 3);
            // The first column's right edge, from the body's left.
            const text::PageAreas areas =
                text::column_areas(doc.sections[0].section_def.page_def, *paras[0].controls[0].column_def(), 96.0);
            ASSERT_EQ(areas.columns.size(), 3u) << name;
            const double right = areas.columns[0].x + areas.columns[0].width - areas.body_area.x;
            model::CommonObjAttr& cm = object_common(doc, kFillers);
            cm.horizontal_offset = uint32_t(std::lround(right * 7200.0 / 96.0) - into);
            cm.height = 30000;
            auto composed = load_model(std::move(doc), SourceFormat::Hwpx);
            ASSERT_TRUE(composed) << name;
            auto stored = testing::reread(*composed, testing::Reread::Hwpx);
            ASSERT_TRUE(stored) << name << ": " << stored.error();
            ASSERT_FALSE(stored->document.sections[0].paragraphs[kFillers + 1].line_segs_reflowed) << name;
            const testing::EditSite site{testing::EditPlace::Body, {0, at, 0, 0, 0}, {}};
            ASSERT_TRUE(testing::edit_applies(*stored, site, op)) << name;
            ASSERT_FALSE(testing::apply_edit_op(*stored, site, op, testing::words(4))) << name;
            const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*stored, name);
            // The first column's lines reach down to its foot.
            double first_column_foot = 0.0;
            for (const DrawnLine& d : drawn)
                if (d.page == 0 && d.box.x < areas.columns[0].x + areas.columns[0].width)
                    first_column_foot = std::max(first_column_foot, d.box.y + d.box.height);
            EXPECT_GT(first_column_foot, kBodyBottom - 40.0) << name;
            expect_saves_keep_lines(*stored, line_places(drawn), name);
        }
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A file's lines in several columns beside a tall object set from the page
// over some of them, the paragraph after the object's beside it and more
// after that below it. Text deleted from the paragraph after the object's,
// or that paragraph split: the paragraphs of the file's lines after it that
// the pages move up into the object's band are set beside it (or below it)
// there, the others standing where the pages put them; no line runs over
// the object, each stands in its column and the body, and saved as HWPX or
// HWP 5 and read back, the lines stand as drawn.
TEST(SquareWrap, StoredLinesAnEditMovesUpIntoAnObjectsBandAreSetBesideIt) {
    struct BandCase {
        uint16_t columns;
        size_t first, last;
        model::TextWrap wrap;
        int beside, after;  // words of the paragraph after the object's, and of those after it
        bool split = true;
    };
    using enum model::TextWrap;
    using testing::EditOp;
    constexpr int kFillers = 20;
    for (const BandCase& c : {BandCase{3, 0, 1, Square, 60, 40}, BandCase{3, 0, 2, Square, 60, 40, false},
                              BandCase{4, 0, 1, Square, 40, 30}, BandCase{3, 0, 1, TopAndBottom, 60, 40},
                              BandCase{3, 1, 2, Square, 60, 40, false}, BandCase{4, 1, 3, TopAndBottom, 40, 30}}) {
        for (const EditOp op : {EditOp::Delete, EditOp::Split}) {
            if (op == EditOp::Split && !c.split) continue;
            const std::string name = fmt::format("{} columns, over {}-{}, {}, {}/{} words, {}", c.columns,
                                                 c.first + 1, c.last + 1, c.wrap == Square ? "square" : "top and bottom",
                                                 c.beside, c.after, testing::edit_op_name(op));
            model::HwpDocument doc = columns_variant_document(c.columns, {}, c.first, c.last, 1, c.wrap, kFillers);
            auto& paras = doc.sections[0].paragraphs;
            const model::HwpParagraph proto = paras[kFillers + 1];
            for (int k = 0; k < 6; ++k) paras.push_back(proto);
            for (size_t k = kFillers + 1; k < paras.size(); ++k) {
                model::HwpParagraph& q = paras[k];
                q.text.clear();
                for (int w = 0; w < (k == kFillers + 1 ? c.beside : c.after); ++w) q.text += "word ";
                q.char_offsets = {};
                for (uint32_t n = 0; n < q.text.size(); ++n) q.char_offsets.push_back(n);
                q.char_count = uint32_t(q.text.size() + 1);
            }
            auto composed = load_model(std::move(doc), SourceFormat::Hwpx);
            ASSERT_TRUE(composed) << name;
            auto stored = testing::reread(*composed, testing::Reread::Hwpx);
            ASSERT_TRUE(stored) << name << ": " << stored.error();
            ASSERT_FALSE(stored->document.sections[0].paragraphs[kFillers + 2].line_segs_reflowed) << name;
            expect_sound_pages(*stored, name + ", as read");
            const testing::EditSite site{testing::EditPlace::Body, {0, kFillers + 1, 0, 0, 0}, {}};
            ASSERT_TRUE(testing::edit_applies(*stored, site, op)) << name;
            ASSERT_FALSE(testing::apply_edit_op(*stored, site, op, "")) << name;
            const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*stored, name);
            expect_saves_keep_lines(*stored, line_places(drawn), name);
        }
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A file's lines in two or four columns, a tall object set square from the
// page over the last two of them from a paragraph that starts a later
// column than the one edited: words typed into or deleted from a paragraph
// of an earlier column, that paragraph joined to the next one or split in
// two. The earlier column's lines the edit composed or moved into the
// object's band run beside it there as the file's lines did (the object of
// the later paragraph keeps them clear too), and are drawn in the pieces
// they were set in; the object's paragraph going down its column, the file's
// lines of the long paragraph after it that the pages carry on to the next
// page stand there, not beside the object. Every line is drawn once, none
// over the object, each in its column and the body, and saved as HWPX or
// HWP 5 and read back, the lines stand as drawn.
TEST(SquareWrap, EditsInAColumnBeforeAnObjectSetFromThePageSetTheFilesLinesBesideIt) {
    struct EarlierCase {
        uint16_t columns;
        size_t first, last;
        int words, fillers;
        testing::EditOp op;
        size_t at;
    };
    using testing::EditOp;
    for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5})
        for (const EarlierCase& c : {EarlierCase{2, 0, 1, 80, 35, EditOp::Type, 2},
                                     EarlierCase{2, 0, 1, 80, 35, EditOp::Type, 5},
                                     EarlierCase{2, 0, 1, 80, 35, EditOp::Delete, 5},
                                     EarlierCase{2, 0, 1, 80, 35, EditOp::Merge, 5},
                                     EarlierCase{2, 0, 1, 80, 35, EditOp::Split, 5},
                                     EarlierCase{4, 2, 3, 40, 20, EditOp::Split, 21}}) {
            const std::string name = fmt::format("{} columns, over {}-{}, {} at {}, {}", c.columns, c.first + 1,
                                                 c.last + 1, testing::edit_op_name(c.op), c.at,
                                                 testing::reread_name(how));
            auto composed = load_model(columns_variant_document(c.columns, {}, c.first, c.last, c.words,
                                                                model::TextWrap::Square, c.fillers),
                                       SourceFormat::Hwpx);
            ASSERT_TRUE(composed) << name;
            auto core = testing::reread(*composed, how);
            ASSERT_TRUE(core) << name << ": " << core.error();
            ASSERT_FALSE(core->document.sections[0].paragraphs[c.at].line_segs_reflowed) << name;
            const testing::EditSite site{testing::EditPlace::Body, {0, c.at, 0, 0, 0}, {}};
            ASSERT_TRUE(testing::edit_applies(*core, site, c.op)) << name;
            ASSERT_FALSE(testing::apply_edit_op(*core, site, c.op, testing::words(c.op == EditOp::Type ? 4 : 30)))
                << name;
            const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*core, name);
            expect_saves_keep_lines(*core, line_places(drawn), name);
        }
}

}  // namespace
}  // namespace drel::core

namespace drel::core {
namespace {

// A short paragraph whose square object stands set down from it by more
// than its one line reaches, in one, two or three columns: the paragraphs
// after it follow its line (no gap down to the object's foot) and the lines
// of theirs that come to the object's band run beside it. Every line is
// drawn once, inside the body and its column, none over the object, and
// saved as HWPX or HWP 5 and read back, the lines stand as drawn.
TEST(SquareWrap, ParagraphsAfterOneWhoseSquareObjectStandsBelowItsLinesRunBesideIt) {
    struct BelowCase {
        Object object;
        model::HorzAlign align;
        uint16_t columns;
        int fillers;
        int32_t offset;  // the object below its paragraph's top
    };
    using enum Object;
    using model::HorzAlign;
    for (const BelowCase& c : {BelowCase{Picture, HorzAlign::Left, 1, 5, 9000},
                               BelowCase{Box, HorzAlign::Right, 1, 5, 15000},
                               BelowCase{Picture, HorzAlign::Right, 2, 5, 9000},
                               BelowCase{Box, HorzAlign::Left, 2, 20, 24000},
                               BelowCase{Box, HorzAlign::Right, 3, 5, 12000},
                               BelowCase{Picture, HorzAlign::Left, 3, 30, 9000}}) {
        const std::string name = fmt::format("{} at the {}, {} column(s), {} fillers, {} down",
                                             c.object == Picture ? "picture" : "box",
                                             c.align == HorzAlign::Left ? "left" : "right", c.columns, c.fillers,
                                             c.offset);
        model::HwpDocument doc = document_near_foot(c.object, c.fillers);
        auto& paras = doc.sections[0].paragraphs;
        const size_t host = size_t(c.fillers);
        if (c.columns > 1) {
            model::ColumnDef cols;
            cols.column_count = c.columns;
            cols.same_width = true;
            paras[0].controls.insert(paras[0].controls.begin(), control<model::ControlKind::ColumnDef>(cols));
            paras[0].char_offsets = {};
            for (uint32_t i = 0; i < paras[0].text.size(); ++i) paras[0].char_offsets.push_back(i + 8);
            paras[0].char_count += 8;
        }
        model::CommonObjAttr& cm = object_common(doc, host);
        cm.vertical_offset = uint32_t(c.offset);
        cm.horz_align = c.align;
        cm.width = kObjectWidth / (c.columns + 1);
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*core, name);
        // The object's page and box.
        std::optional<uint32_t> page;
        for (const DrawnLine& d : drawn)
            if (d.para == host) page = uint32_t(d.page);
        ASSERT_TRUE(page) << name;
        const std::vector<layout::BoundingBox> objects = drawn_objects(*core, *page);
        ASSERT_EQ(objects.size(), 1u) << name;
        const layout::BoundingBox& o = objects[0];
        std::optional<layout::BoundingBox> host_line, next_line;
        size_t beside = 0;
        for (const DrawnLine& d : drawn) {
            if (d.para == host) host_line = d.box;
            if (d.para == host + 1 && d.line == 0) next_line = d.box;
            if (d.page == *page && d.box.y + d.box.height > o.y + 0.5 && d.box.y < o.y + o.height - 0.5 &&
                d.box.x < o.x + o.width + 40.0 && d.box.x + d.box.width > o.x - 40.0)
                ++beside;
        }
        ASSERT_TRUE(host_line && next_line) << name;
        EXPECT_GT(o.y, host_line->y + host_line->height) << name << ": the object stands below its paragraph's line";
        // The next paragraph follows the host's line, above the object.
        EXPECT_LT(next_line->y, o.y) << name;
        EXPECT_LT(next_line->y, host_line->y + host_line->height + 30.0) << name;
        EXPECT_GT(beside, 2u) << name;
        expect_saves_keep_lines(*core, line_places(drawn), name);
    }
}

// A square picture or drawing object with a caption beside it, set at the
// left or the right of the column: the lines drel composes beside it keep
// clear of the object and of its caption, which stands beside it in the
// band with its gap, and are drawn so; saved as HWPX or HWP 5 and read
// back, the lines stand as drawn.
TEST(SquareWrap, ComposedLinesKeepClearOfACaptionBesideTheObject) {
    struct SideCase {
        Object object;
        model::HorzAlign align;
        model::CaptionDirection side;
    };
    using enum Object;
    using model::CaptionDirection;
    using model::HorzAlign;
    constexpr int32_t kCaptionWidth = 6000, kGap = 850;
    for (const SideCase& c : {SideCase{Picture, HorzAlign::Left, CaptionDirection::Left},
                              SideCase{Picture, HorzAlign::Left, CaptionDirection::Right},
                              SideCase{Picture, HorzAlign::Right, CaptionDirection::Left},
                              SideCase{Box, HorzAlign::Left, CaptionDirection::Left},
                              SideCase{Box, HorzAlign::Left, CaptionDirection::Right}}) {
        const std::string name = fmt::format("{} at the {}, caption {}", c.object == Picture ? "picture" : "box",
                                             c.align == HorzAlign::Left ? "left" : "right",
                                             c.side == CaptionDirection::Left ? "left" : "right");
        model::HwpDocument doc = document_of(Case{"", c.object, c.align, 0, 0, 0, true});
        model::Control& o = doc.sections[0].paragraphs[0].controls[0];
        model::Caption& cap = o.picture() ? *o.picture()->caption : *o.shape()->caption();
        cap.direction = c.side;
        cap.width = kCaptionWidth;
        cap.gap = kGap;
        object_common(doc, 0).width = kObjectWidth / 2;
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        expect_sound_pages(*core, name);
        const std::vector<layout::BoundingBox> objects = drawn_objects(*core, 0);
        ASSERT_EQ(objects.size(), 1u) << name;
        layout::BoundingBox band = objects[0];
        const double room = px(kCaptionWidth + kGap);
        if (c.side == CaptionDirection::Left) band.x -= room;
        band.width += room;
        EXPECT_GE(band.x, kBodyX - 0.5) << name;
        EXPECT_LE(band.x + band.width, kBodyX + px(kColumn) + 0.5) << name;
        const std::vector<DrawnLine> drawn = drawn_lines(*core);
        size_t beside = 0;
        for (const DrawnLine& d : drawn) {
            if (d.page != 0 || d.box.y + d.box.height <= band.y + 0.5 || d.box.y >= band.y + band.height - 0.5)
                continue;
            ++beside;
            const bool across = d.box.x + d.box.width > band.x + 0.5 && d.box.x < band.x + band.width - 0.5;
            EXPECT_FALSE(across) << name << ", paragraph " << d.para << " line " << d.line << " runs over the object "
                                 << "or its caption";
        }
        EXPECT_GT(beside, 2u) << name;
        expect_saves_keep_lines(*core, line_places(drawn), name);
    }
}

// A short paragraph whose drawing object, set top and bottom from it, stands
// set down by more than its one line reaches, in one, two or three columns
// of equal or unequal widths: the paragraphs after it follow its line, and the first of their
// lines that would run across the object's band goes below its foot, with
// the lines after it. Every line is drawn once, inside the body and its
// column, none over the object, and saved as HWPX or HWP 5 and read back,
// the lines stand as drawn.
TEST(SquareWrap, LinesAfterATopAndBottomObjectSetBelowItsParagraphsLinesGoBelowIt) {
    struct BandCase {
        uint16_t columns;
        int fillers;
        int32_t offset;
        int words = 300;  // of each paragraph after the host
        std::vector<uint16_t> widths = {};  // unequal columns
    };
    for (const BandCase& c : {BandCase{1, 5, 9000}, BandCase{1, 5, 15000, 40}, BandCase{2, 5, 24000},
                              BandCase{2, 20, 9000, 10}, BandCase{3, 5, 12000}, BandCase{3, 30, 9000},
                              BandCase{2, 5, 12000, 300, {26000, 16520}},
                              BandCase{3, 20, 9000, 300, {9000, 21520, 12000}}}) {
        const std::string name = fmt::format("{} {} column(s), {} fillers, {} down, {} words", c.columns,
                                             c.widths.empty() ? "equal" : "unequal", c.fillers, c.offset, c.words);
        model::HwpDocument doc = document_near_foot(Object::Box, c.fillers);
        auto& paras = doc.sections[0].paragraphs;
        const size_t host = size_t(c.fillers);
        for (size_t k = host + 1; k < paras.size(); ++k) {
            model::HwpParagraph& q = paras[k];
            q.text.clear();
            for (int w = 0; w < c.words; ++w) q.text += "word ";
            q.char_offsets.clear();
            for (uint32_t n = 0; n < q.text.size(); ++n) q.char_offsets.push_back(n);
            q.char_count = uint32_t(q.text.size() + 1);
        }
        if (c.columns > 1) {
            model::ColumnDef cols;
            cols.column_count = c.columns;
            cols.same_width = true;
            paras[0].controls.insert(paras[0].controls.begin(), control<model::ControlKind::ColumnDef>(cols));
            paras[0].char_offsets = {};
            for (uint32_t i = 0; i < paras[0].text.size(); ++i) paras[0].char_offsets.push_back(i + 8);
            paras[0].char_count += 8;
            set_columns(paras, c.columns, c.widths);
        }
        model::CommonObjAttr& cm = object_common(doc, host);
        cm.text_wrap = model::TextWrap::TopAndBottom;
        cm.vertical_offset = uint32_t(c.offset);
        cm.width = kObjectWidth / c.columns;
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*core, name);
        std::optional<DrawnLine> host_line, next_line;
        for (const DrawnLine& d : drawn) {
            if (d.para == host) host_line = d;
            if (d.para == host + 1 && d.line == 0) next_line = d;
        }
        ASSERT_TRUE(host_line && next_line) << name;
        const std::vector<layout::BoundingBox> objects = drawn_objects(*core, uint32_t(host_line->page));
        ASSERT_EQ(objects.size(), 1u) << name;
        EXPECT_GT(objects[0].y, host_line->box.y + host_line->box.height) << name;
        // The next paragraph follows the host's line, above the object.
        EXPECT_LT(next_line->box.y, host_line->box.y + host_line->box.height + 30.0) << name;
        // Some line stands right below the object's foot in its column.
        const bool below = std::ranges::any_of(drawn, [&](const DrawnLine& d) {
            return d.page == host_line->page && std::abs(d.box.x - host_line->box.x) < 1.0 &&
                   d.box.y >= objects[0].y + objects[0].height - 0.5 &&
                   d.box.y < objects[0].y + objects[0].height + 30.0;
        });
        EXPECT_TRUE(below) << name;
        expect_saves_keep_lines(*core, line_places(drawn), name);
    }
}

// A document built without lines (a conversion's result) holding a drawing
// object set top and bottom below its paragraph's own lines, or set square,
// in one column or in columns of one or unequal widths: written with the
// lines drel composes for it and read back, its lines stand where a fresh
// load of the same document draws them, clear of the object.
TEST(SquareWrap, ABuiltDocumentIsWrittenWithTheLinesAFreshLoadSetsClearOfItsObjects) {
    struct BuiltCase {
        uint16_t columns;
        int fillers;
        int32_t offset;
        model::TextWrap wrap = model::TextWrap::TopAndBottom;
        std::vector<uint16_t> widths = {};  // unequal columns
    };
    for (const BuiltCase& c : {BuiltCase{1, 5, 9000}, BuiltCase{1, 5, 15000}, BuiltCase{2, 5, 24000},
                               BuiltCase{3, 5, 12000}, BuiltCase{2, 5, 12000, model::TextWrap::TopAndBottom, {26000, 16520}},
                               BuiltCase{1, 5, 9000, model::TextWrap::Square}}) {
        const std::string name = fmt::format("{} {} column(s), {} down, {}", c.columns,
                                             c.widths.empty() ? "equal" : "unequal", c.offset,
                                             c.wrap == model::TextWrap::Square ? "square" : "top and bottom");
        model::HwpDocument doc = document_near_foot(Object::Box, c.fillers);
        auto& paras = doc.sections[0].paragraphs;
        if (c.columns > 1) {
            model::ColumnDef cols;
            cols.column_count = c.columns;
            cols.same_width = true;
            paras[0].controls.insert(paras[0].controls.begin(), control<model::ControlKind::ColumnDef>(cols));
            paras[0].char_offsets = {};
            for (uint32_t i = 0; i < paras[0].text.size(); ++i) paras[0].char_offsets.push_back(i + 8);
            paras[0].char_count += 8;
            set_columns(paras, c.columns, c.widths);
        }
        model::CommonObjAttr& cm = object_common(doc, size_t(c.fillers));
        cm.text_wrap = c.wrap;
        cm.vertical_offset = uint32_t(c.offset);
        cm.width = kObjectWidth / c.columns;
        auto fresh = load_model(doc, SourceFormat::Hwpx);
        ASSERT_TRUE(fresh) << name;
        compose_built_document(doc);
        auto saved = save_hwpx_keeping_review(doc);
        ASSERT_TRUE(saved) << name;
        auto back = load_document(std::span<const uint8_t>(saved->bytes));
        ASSERT_TRUE(back) << name;
        expect_sound_pages(*back, name);
        const auto written = line_places(drawn_lines(*back));
        const auto loaded = line_places(drawn_lines(*fresh));
        EXPECT_EQ(written.size(), loaded.size()) << name;
        for (size_t k = 0; k < std::min(written.size(), loaded.size()); ++k) {
            const auto [page, para, line, top, left] = written[k];
            EXPECT_EQ(written[k], loaded[k]) << name << ": line " << line << " of paragraph " << para << " on page "
                                             << page << " at " << left << ", " << top;
            if (written[k] != loaded[k]) break;
        }
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A file's lines in two, three or four columns, a tall object set square
// from the page over all or the last two of them from a paragraph near a
// column's foot or at the top of the next one: words typed into or deleted
// from a paragraph before it, that paragraph joined to the next one or
// split in two. The object's paragraph going down its column or coming back to the
// foot of the one before, the object stands whole in the body (its
// paragraph going on with it to the next column where it would hang below
// the foot), the lines of every column it moves over are set beside it, and
// the lines of its own paragraph drawn below it keep their place above it;
// the lines drel sets for the edited paragraph follow the file's lines
// before it that move down beside the object.
// Every line is drawn once, none over the object, each in its column and
// the body, and saved as HWPX or HWP 5 and read back, the lines stand as
// drawn.
TEST(SquareWrap, EditsNearAColumnsFootBesideAnObjectSetFromThePageKeepItAndTheLinesInTheBody) {
    struct FootCase {
        uint16_t columns;
        size_t first, last;
        int fillers;
        testing::EditOp op;
        size_t at;
    };
    using testing::EditOp;
    for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5})
        for (const FootCase& c : {FootCase{2, 0, 1, 36, EditOp::Type, 35}, FootCase{2, 0, 1, 40, EditOp::Split, 39},
                                  FootCase{2, 0, 1, 30, EditOp::Merge, 28}, FootCase{2, 0, 1, 44, EditOp::Type, 42},
                                  FootCase{2, 0, 1, 44, EditOp::Delete, 43},
                                  FootCase{3, 0, 2, 30, EditOp::Delete, 29}, FootCase{3, 0, 2, 30, EditOp::Split, 29},
                                  FootCase{3, 0, 2, 38, EditOp::Delete, 5}, FootCase{3, 0, 2, 38, EditOp::Type, 37},
                                  FootCase{3, 0, 2, 44, EditOp::Type, 42}, FootCase{3, 1, 2, 40, EditOp::Merge, 38},
                                  FootCase{4, 2, 3, 20, EditOp::Split, 2}, FootCase{4, 2, 3, 20, EditOp::Split, 19}}) {
            const std::string name = fmt::format("{} columns, over {}-{}, {} fillers, {} at {}, {}", c.columns,
                                                 c.first + 1, c.last + 1, c.fillers, testing::edit_op_name(c.op), c.at,
                                                 testing::reread_name(how));
            auto composed = load_model(columns_variant_document(c.columns, {}, c.first, c.last, c.columns == 2 ? 80 : 40,
                                                                model::TextWrap::Square, c.fillers),
                                       SourceFormat::Hwpx);
            ASSERT_TRUE(composed) << name;
            auto core = testing::reread(*composed, how);
            ASSERT_TRUE(core) << name << ": " << core.error();
            ASSERT_FALSE(core->document.sections[0].paragraphs[c.at].line_segs_reflowed) << name;
            const testing::EditSite site{testing::EditPlace::Body, {0, c.at, 0, 0, 0}, {}};
            ASSERT_TRUE(testing::edit_applies(*core, site, c.op)) << name;
            ASSERT_FALSE(testing::apply_edit_op(*core, site, c.op, testing::words(c.op == EditOp::Type ? 12 : 30)))
                << name;
            const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*core, name);
            expect_saves_keep_lines(*core, line_places(drawn), name);
        }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A file's lines in three or four columns, a tall object set square from
// the page over all of them from a paragraph that starts the second column
// (the object leaves its line no room there: the line is drawn below it),
// the long paragraph after it going on beside the object at the top of the
// next column. Words typed into, text deleted from, a paragraph split in
// two, before the object's paragraph or in the long one: the long
// paragraph starts below the line drawn under the object, its lines that
// no longer fit in its column go on at the next one's top (beside the
// object there), and saved as HWPX or HWP 5 the lines drel carried on into
// a column start again at its top, as files store them. Every line is
// drawn once, none over the object, each in its column and the body, and
// read back, the lines stand as drawn.
TEST(SquareWrap, EditsBeforeALongParagraphBesideAnObjectOverAllColumnsCarryItsLinesOnIntoTheNextColumn) {
    struct CarryCase {
        uint16_t columns;
        int fillers;
        testing::EditOp op;
        size_t at;
    };
    using testing::EditOp;
    for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5})
        for (const CarryCase& c : {CarryCase{3, 20, EditOp::Type, 2}, CarryCase{3, 20, EditOp::Split, 21},
                                   CarryCase{3, 35, EditOp::Type, 5}, CarryCase{3, 35, EditOp::Split, 34},
                                   CarryCase{3, 35, EditOp::Delete, 36}, CarryCase{4, 35, EditOp::Type, 2},
                                   CarryCase{4, 35, EditOp::Split, 36}}) {
            const std::string name = fmt::format("{} columns, {} fillers, {} at {}, {}", c.columns, c.fillers,
                                                 testing::edit_op_name(c.op), c.at, testing::reread_name(how));
            auto composed = load_model(columns_variant_document(c.columns, {}, 0, c.columns - 1, c.columns == 3 ? 80 : 40,
                                                                model::TextWrap::Square, c.fillers),
                                       SourceFormat::Hwpx);
            ASSERT_TRUE(composed) << name;
            auto core = testing::reread(*composed, how);
            ASSERT_TRUE(core) << name << ": " << core.error();
            ASSERT_FALSE(core->document.sections[0].paragraphs[c.at].line_segs_reflowed) << name;
            const testing::EditSite site{testing::EditPlace::Body, {0, c.at, 0, 0, 0}, {}};
            ASSERT_TRUE(testing::edit_applies(*core, site, c.op)) << name;
            ASSERT_FALSE(testing::apply_edit_op(*core, site, c.op, testing::words(c.op == EditOp::Type ? 4 : 30)))
                << name;
            const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*core, name);
            expect_saves_keep_lines(*core, line_places(drawn), name);
            // Written, the lines the pages carry on into a later column
            // start again at its top.
            auto back = testing::reread(*core, how);
            ASSERT_TRUE(back) << name << ": " << back.error();
            size_t going_on = 0;
            for (const text::PageContent& page : back->pagination[0].pages)
                for (const text::ColumnContent& col : page.columns) {
                    if (col.items.empty()) continue;
                    const auto* part = col.items.front().get_if<text::PageItem::PartialParagraph>();
                    if (!part || part->start_line == 0) continue;
                    const auto& segs = back->document.sections[0].paragraphs[part->para_index].line_segs;
                    ASSERT_LT(part->start_line, segs.size()) << name;
                    EXPECT_LT(segs[part->start_line].vertical_pos, segs[part->start_line - 1].vertical_pos)
                        << name << ", paragraph " << part->para_index << " line " << part->start_line;
                    ++going_on;
                }
            EXPECT_GE(going_on, 2u) << name;
        }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// Lines moved after a paragraph that grew or shrank go on moving up to
// where the lines start over in the next column or page, whether a
// paragraph starts there or a paragraph's lines go on there: the lines
// past that point keep their places.
TEST(SquareWrap, LinesMovedAfterAParagraphStopWhereTheLinesStartOver) {
    const auto para = [](std::vector<int32_t> tops) {
        model::HwpParagraph p = model::new_empty_paragraph();
        p.line_segs.clear();
        for (const int32_t t : tops) {
            model::LineSeg seg;
            seg.vertical_pos = t;
            seg.line_height = 1000;
            p.line_segs.push_back(seg);
        }
        return p;
    };
    struct MoveCase {
        const char* name;
        std::vector<std::vector<int32_t>> before, after;
        int64_t delta;
    };
    for (const MoveCase& c :
         {MoveCase{"a paragraph going on in the next column, moved down",
                   {{0, 1440}, {2880, 4320, 0, 1440}, {2880}},
                   {{0, 1440}, {4320, 5760, 0, 1440}, {2880}},
                   1440},
          MoveCase{"a paragraph going on in the next column, moved up past its restart's height",
                   {{0, 30000}, {31440, 32880, 0, 1440}, {2880}},
                   {{0, 30000}, {1440, 2880, 0, 1440}, {2880}},
                   -30000},
          MoveCase{"the next paragraph starting the next column",
                   {{0, 1440}, {2880, 4320}, {0, 1440}},
                   {{0, 1440}, {1440, 2880}, {0, 1440}},
                   -1440}}) {
        std::vector<model::HwpParagraph> paras;
        for (const auto& tops : c.before) paras.push_back(para(tops));
        move_lines_after(paras, 0, c.delta, false);
        for (size_t k = 0; k < paras.size(); ++k)
            for (size_t n = 0; n < paras[k].line_segs.size(); ++n)
                EXPECT_EQ(paras[k].line_segs[n].vertical_pos, c.after[k][n])
                    << c.name << ", paragraph " << k << " line " << n;
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A file's lines in two columns, a tall object set square from the page
// over both from a paragraph in the second column, reaching back into the
// first, the long paragraph of the first column running beside it. Words
// typed into that long paragraph: set beside the object where it stands,
// its lines push the paragraphs after it on into the second column and the
// object down with its paragraph, and set beside it there, fewer of them
// do, and the object comes back up. The paragraph keeps clear of the object
// wherever the rounds leave it: every line is drawn once, none over the
// object, each in its column and the body, and saved as HWPX or HWP 5 and
// read back, the lines stand as drawn.
TEST(SquareWrap, EditsOfLinesThatMoveTheObjectTheyRunBesideKeepThemClearOfItWhereverItStands) {
    using testing::EditOp;
    for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5})
        for (const int fillers : {40, 44}) {
            const std::string name = fmt::format("{} fillers, {}", fillers, testing::reread_name(how));
            auto composed = load_model(columns_variant_document(2, {}, 0, 1, 80, model::TextWrap::Square, fillers),
                                       SourceFormat::Hwpx);
            ASSERT_TRUE(composed) << name;
            auto core = testing::reread(*composed, how);
            ASSERT_TRUE(core) << name << ": " << core.error();
            const testing::EditSite site{testing::EditPlace::Body, {0, 5, 0, 0, 0}, {}};
            ASSERT_TRUE(testing::edit_applies(*core, site, EditOp::Type)) << name;
            ASSERT_FALSE(testing::apply_edit_op(*core, site, EditOp::Type, testing::words(4))) << name;
            const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*core, name);
            expect_saves_keep_lines(*core, line_places(drawn), name);
        }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A file's lines in three columns, a tall object set square from the page
// over the second and third from a paragraph in the second, the long
// paragraph after it running beside it. Words typed into a paragraph of
// the first column push the paragraphs at its foot on into the second, and
// the object's paragraph down with them: the long paragraph after it, whose
// lines the pages have not set yet, moves down with it (left where it was,
// it would start above the object's paragraph, as if it began a column).
// Every line is drawn once, none over the object, each in its column and
// the body, and saved as HWPX or HWP 5 and read back, the lines stand as
// drawn.
TEST(SquareWrap, TheFilesParagraphAfterAnObjectsParagraphAnEditMovesDownFollowsIt) {
    using testing::EditOp;
    for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5})
        for (const size_t at : {size_t(2), size_t(5)}) {
            const std::string name = fmt::format("typed at {}, {}", at, testing::reread_name(how));
            auto composed = load_model(columns_variant_document(3, {}, 1, 2, 120, model::TextWrap::Square, 35),
                                       SourceFormat::Hwpx);
            ASSERT_TRUE(composed) << name;
            auto core = testing::reread(*composed, how);
            ASSERT_TRUE(core) << name << ": " << core.error();
            const testing::EditSite site{testing::EditPlace::Body, {0, at, 0, 0, 0}, {}};
            ASSERT_TRUE(testing::edit_applies(*core, site, EditOp::Type)) << name;
            ASSERT_FALSE(testing::apply_edit_op(*core, site, EditOp::Type, testing::words(4))) << name;
            const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*core, name);
            EXPECT_TRUE(std::ranges::any_of(drawn, [](const DrawnLine& d) { return d.para == 36; })) << name;
            expect_saves_keep_lines(*core, line_places(drawn), name);
        }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A file's lines in two columns, a tall object set square from the page
// over both from a paragraph near the first column's foot, its line set
// left of it there. Words typed into a paragraph before it push the
// object's paragraph on to the top of the second column, and the object
// up with it, over the first column's top: the object's own line is set
// again in the piece the object leaves in the second column, and the
// section's first line (holding the section's and the columns'
// definitions, no object) in the piece left in the first. Every line is
// drawn once, none over the object, each in its column and the body, and
// saved as HWPX or HWP 5 (drel's lines written where they are drawn) and
// read back, the lines stand as drawn.
TEST(SquareWrap, AnEditSendingAnObjectsParagraphToTheNextColumnSetsItsLineAndTheFirstLineBesideTheObjectThere) {
    using testing::EditOp;
    for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5})
        for (const size_t at : {size_t(2), size_t(5), size_t(19)}) {
            const std::string name = fmt::format("typed at {}, {}", at, testing::reread_name(how));
            auto composed = load_model(columns_variant_document(2, {}, 0, 1, 80, model::TextWrap::Square, 20),
                                       SourceFormat::Hwpx);
            ASSERT_TRUE(composed) << name;
            auto core = testing::reread(*composed, how);
            ASSERT_TRUE(core) << name << ": " << core.error();
            const testing::EditSite site{testing::EditPlace::Body, {0, at, 0, 0, 0}, {}};
            ASSERT_TRUE(testing::edit_applies(*core, site, EditOp::Type)) << name;
            ASSERT_FALSE(testing::apply_edit_op(*core, site, EditOp::Type, testing::words(4))) << name;
            const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*core, name);
            expect_saves_keep_lines(*core, line_places(drawn), name);
        }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A file whose paragraph after one holding a square picture starts at the
// top of the next column, its first line in the same piece as the picture
// paragraph's first line: it stands above that line, so none of it runs
// beside the picture. It is placed as any other: every line of the
// document is drawn once, inside the body.
TEST(SquareWrap, AParagraphStartingAboveTheObjectsLineInTheNextColumnIsDrawn) {
    struct AboveCase {
        const char* name;
        int fillers;
        int host_words;
    };
    for (const AboveCase& c : {AboveCase{"long paragraph running on into the next column", 36, 120},
                               AboveCase{"long paragraph further up", 30, 150}}) {
        model::HwpDocument doc = two_column_document(Object::Picture, c.fillers, model::HorzRelTo::Column, 0,
                                                     kObjectWidth / 2);
        auto& paras = doc.sections[0].paragraphs;
        model::HwpParagraph& host = paras[size_t(c.fillers)];
        host.text.clear();
        for (int k = 0; k < c.host_words; ++k) host.text += "host ";
        host.char_offsets = {};
        for (uint32_t n = 0; n < host.text.size(); ++n) host.char_offsets.push_back(n + 8);
        host.char_count = uint32_t(host.text.size() + 9);
        auto composed = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(composed) << c.name;
        auto back = testing::reread(*composed, testing::Reread::Hwpx);
        ASSERT_TRUE(back) << c.name << ": " << back.error();
        model::HwpDocument stored = back->document;
        auto& sp = stored.sections[0].paragraphs;
        const model::LineSeg first = sp[size_t(c.fillers)].line_segs.front();
        std::optional<size_t> above;
        for (size_t k = size_t(c.fillers) + 1; k < sp.size() && !above; ++k)
            if (!sp[k].line_segs.empty() && sp[k].line_segs.front().vertical_pos < first.vertical_pos) above = k;
        ASSERT_TRUE(above) << c.name;
        // One short line, in the picture paragraph's piece.
        model::HwpParagraph& q = sp[*above];
        q.text = "word";
        q.char_offsets = {0, 1, 2, 3};
        q.char_count = 5;
        q.line_segs.resize(1);
        q.line_segs.front().column_start = first.column_start;
        q.line_segs.front().segment_width = first.segment_width;
        auto core = load_model(std::move(stored), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        std::set<size_t> drawn;
        for (const DrawnLine& d : drawn_lines(*core)) drawn.insert(d.para);
        EXPECT_TRUE(drawn.contains(*above)) << c.name << ", paragraph " << *above;
        expect_sound_pages(*core, c.name);
        // Written as either kind of file and read back, it is drawn the same.
        for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5}) {
            auto again = testing::reread(*core, how);
            ASSERT_TRUE(again) << c.name << ", " << testing::reread_name(how) << ": " << again.error();
            EXPECT_EQ(line_places(drawn_lines(*again)), line_places(drawn_lines(*core)))
                << c.name << ", " << testing::reread_name(how);
        }
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A file's lines in three, four or five columns, a tall object set square
// from the page over all of them from a paragraph at the first column's
// foot: words typed into a paragraph before it, or one split in two, carry
// the object's paragraph on to the next column, which the object covers
// from side to side. The line of the object's paragraph, set beside the
// object where it stood, is set across its new column and drawn below the
// object, its place kept above it; the lines after it, stored for the piece
// beside the object in the first column, go below the object too, and the
// columns before it hold their lines beside the object. Every line is drawn
// once, none over the object, each in its column and the body, and saved as
// HWPX or HWP 5 and read back, the lines stand as drawn.
TEST(SquareWrap, EditsCarryingAnObjectsParagraphIntoAColumnTheObjectCoversSetItsLinesBelowTheObject) {
    struct CoverCase {
        uint16_t columns;
        int words, fillers;
        testing::EditOp op;
        size_t at;
    };
    using testing::EditOp;
    for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5})
        for (const CoverCase& c : {CoverCase{3, 40, 20, EditOp::Type, 19}, CoverCase{3, 40, 16, EditOp::Type, 5},
                                   CoverCase{4, 40, 20, EditOp::Type, 2}, CoverCase{4, 40, 20, EditOp::Type, 5},
                                   CoverCase{4, 40, 20, EditOp::Type, 19}, CoverCase{4, 40, 20, EditOp::Split, 2},
                                   CoverCase{4, 80, 25, EditOp::Split, 24}, CoverCase{5, 40, 16, EditOp::Type, 2},
                                   CoverCase{5, 40, 16, EditOp::Split, 15}, CoverCase{5, 20, 12, EditOp::Type, 11}}) {
            const std::string name = fmt::format("{} columns, {} words, {} fillers, {} at {}, {}", c.columns, c.words,
                                                 c.fillers, testing::edit_op_name(c.op), c.at,
                                                 testing::reread_name(how));
            auto composed = load_model(columns_variant_document(c.columns, {}, 0, c.columns - 1, c.words,
                                                                model::TextWrap::Square, c.fillers),
                                       SourceFormat::Hwpx);
            ASSERT_TRUE(composed) << name;
            auto core = testing::reread(*composed, how);
            ASSERT_TRUE(core) << name << ": " << core.error();
            ASSERT_FALSE(core->document.sections[0].paragraphs[c.at].line_segs_reflowed) << name;
            const testing::EditSite site{testing::EditPlace::Body, {0, c.at, 0, 0, 0}, {}};
            ASSERT_TRUE(testing::edit_applies(*core, site, c.op)) << name;
            ASSERT_FALSE(testing::apply_edit_op(*core, site, c.op, testing::words(c.op == EditOp::Type ? 4 : 30)))
                << name;
            const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*core, name);
            // The object's paragraph stands in a later column, which the
            // object covers: its line there is as wide as the column and
            // below the object.
            const size_t host = size_t(c.fillers) + (c.op == EditOp::Split ? 1 : 0);
            const auto first = std::ranges::find_if(drawn, [&](const DrawnLine& d) { return d.para == host && d.line == 0; });
            ASSERT_NE(first, drawn.end()) << name;
            const std::vector<layout::BoundingBox> objects = drawn_objects(*core, uint32_t(first->page));
            ASSERT_EQ(objects.size(), 1u) << name;
            const text::PageContent& page = core->pagination[0].pages[first->page];
            const text::Rect* col = column_holding(page, first->box);
            ASSERT_TRUE(col) << name;
            EXPECT_NE(col, &page.areas.columns.front()) << name;
            EXPECT_LE(objects[0].x, col->x + 0.5) << name;
            EXPECT_GE(objects[0].x + objects[0].width, col->x + col->width - 0.5) << name;
            EXPECT_NEAR(first->box.width, col->width, 1.0) << name;
            EXPECT_GE(first->box.y, objects[0].y + objects[0].height - 0.5) << name;
            expect_saves_keep_lines(*core, line_places(drawn), name);
        }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A file's lines in two to five columns, a tall object set top and bottom
// from the page over all of them from a paragraph in a later column,
// reaching back over the first column, whose lines it leaves no room in
// the band: the line before the band keeps the room over it in its
// spacing, and the paragraph after it starts below the band. Paragraphs
// joined, text deleted or typed before the band, or a paragraph split,
// move the first column's lines while the band stays: the first line that
// the moved lines bring into the band goes below it, the line before it
// taking the room in its spacing. Every line is drawn once, none over the
// object, each in its column and the body, and saved as HWPX or HWP 5 and
// read back, the lines stand as drawn.
TEST(SquareWrap, EditsMovingLinesBeforeTheBandOfAnObjectReachingBackKeepTheFirstLineAfterItBelowIt) {
    struct BandCase {
        uint16_t columns;
        int words, fillers;
        testing::EditOp op;
        size_t at;
    };
    using testing::EditOp;
    for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5})
        for (const BandCase& c : {BandCase{2, 80, 36, EditOp::Merge, 2}, BandCase{2, 80, 40, EditOp::Delete, 5},
                                  BandCase{2, 80, 35, EditOp::Type, 34}, BandCase{3, 80, 20, EditOp::Merge, 2},
                                  BandCase{3, 80, 35, EditOp::Split, 34}, BandCase{4, 40, 35, EditOp::Merge, 2},
                                  BandCase{5, 40, 20, EditOp::Delete, 2}, BandCase{5, 40, 25, EditOp::Type, 24}}) {
            const std::string name = fmt::format("{} columns, {} words, {} fillers, {} at {}, {}", c.columns, c.words,
                                                 c.fillers, testing::edit_op_name(c.op), c.at,
                                                 testing::reread_name(how));
            auto composed = load_model(columns_variant_document(c.columns, {}, 0, c.columns - 1, c.words,
                                                                model::TextWrap::TopAndBottom, c.fillers),
                                       SourceFormat::Hwpx);
            ASSERT_TRUE(composed) << name;
            auto core = testing::reread(*composed, how);
            ASSERT_TRUE(core) << name << ": " << core.error();
            ASSERT_FALSE(core->document.sections[0].paragraphs[c.at].line_segs_reflowed) << name;
            expect_sound_lines_in_columns(*core, name + ", as read");
            const testing::EditSite site{testing::EditPlace::Body, {0, c.at, 0, 0, 0}, {}};
            ASSERT_TRUE(testing::edit_applies(*core, site, c.op)) << name;
            ASSERT_FALSE(testing::apply_edit_op(*core, site, c.op, testing::words(c.op == EditOp::Type ? 4 : 30)))
                << name;
            const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*core, name);
            expect_saves_keep_lines(*core, line_places(drawn), name);
        }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A tall object set top and bottom from the top of a paragraph that starts
// a later column, across the page back over the top of the first column,
// which holds the section's first paragraph (marked, as files mark it, as
// starting the section): read from a file that stores no lines, HWPX or
// HWP 5, that paragraph is no different from the others of its column,
// whose lines below the first go below the object and push the object's
// paragraph on. Every line is drawn once, inside the body, none over the
// object, each in its column.
TEST(SquareWrap, TheSectionsFirstParagraphInAColumnAnObjectReachesBackOverKeepsClearOfItReadBack) {
    struct FirstCase {
        uint16_t columns;
        size_t last;
        int fillers, words;
        size_t longer;  // runs of words the third paragraph holds
    };
    for (const FirstCase& c : {FirstCase{2, 1, 20, 80, 4}, FirstCase{2, 1, 25, 40, 3}, FirstCase{2, 1, 30, 120, 1},
                               FirstCase{3, 1, 20, 80, 2}, FirstCase{3, 2, 16, 120, 3}, FirstCase{4, 3, 20, 40, 2}}) {
        model::HwpDocument doc =
            columns_variant_document(c.columns, {}, 0, c.last, c.words, model::TextWrap::TopAndBottom, c.fillers);
        auto& paras = doc.sections[0].paragraphs;
        paras[0].break_type = 1;
        paras[2].insert_text_at_char(0, testing::words(c.longer));
        auto built = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(built);
        for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5}) {
            const std::string name =
                fmt::format("{} columns, over 1-{}, {} fillers, {} words, {} runs longer, {}", c.columns, c.last + 1,
                            c.fillers, c.words, c.longer, testing::reread_name(how));
            auto back = testing::reread(*built, how);
            ASSERT_TRUE(back) << name << ": " << back.error();
            model::HwpDocument read = back->document;
            EXPECT_EQ(read.sections[0].paragraphs[0].break_type, 1) << name;
            for (model::HwpParagraph& p : read.sections[0].paragraphs) p.line_segs.clear();
            auto core = load_model(std::move(read), how == testing::Reread::Hwpx ? SourceFormat::Hwpx
                                                                                : SourceFormat::Hwp5);
            ASSERT_TRUE(core) << name;
            ASSERT_EQ(drawn_objects(*core, 0).size(), 1u) << name;
            expect_sound_lines_in_columns(*core, name);
        }
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A file's lines in two columns, a tall object set top and bottom from the
// page over both from a paragraph low in the second column, reaching back
// over the first, whose lines jump over its band: text typed or a
// paragraph split in either column pushes the object's paragraph on to the
// next page, the object with it. The lines of the file left on the first
// page stand where the pages now put them, no longer set for a band that is
// not there: every line is drawn once, none over the object, each in its
// column and the body, and saved as HWPX or HWP 5 and read back, the lines
// stand as drawn.
TEST(SquareWrap, EditsPushingAnObjectReachingBackOnToTheNextPageRestackTheFilesLinesLeftBehind) {
    struct PushCase {
        int fillers;
        testing::EditOp op;
        size_t at;
    };
    using testing::EditOp;
    for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5})
        for (const PushCase& c : {PushCase{36, EditOp::Type, 5}, PushCase{36, EditOp::Split, 35},
                                  PushCase{40, EditOp::Type, 39}, PushCase{44, EditOp::Split, 43}}) {
            const std::string name = fmt::format("{} fillers, {} at {}, {}", c.fillers, testing::edit_op_name(c.op),
                                                 c.at, testing::reread_name(how));
            auto composed = load_model(
                columns_variant_document(2, {}, 0, 1, 80, model::TextWrap::TopAndBottom, c.fillers),
                SourceFormat::Hwpx);
            ASSERT_TRUE(composed) << name;
            auto core = testing::reread(*composed, how);
            ASSERT_TRUE(core) << name << ": " << core.error();
            ASSERT_EQ(drawn_objects(*core, 0).size(), 1u) << name;
            const testing::EditSite site{testing::EditPlace::Body, {0, c.at, 0, 0, 0}, {}};
            ASSERT_TRUE(testing::edit_applies(*core, site, c.op)) << name;
            ASSERT_FALSE(testing::apply_edit_op(*core, site, c.op, testing::words(c.op == EditOp::Type ? 4 : 30)))
                << name;
            EXPECT_TRUE(drawn_objects(*core, 0).empty()) << name;
            const std::vector<DrawnLine> drawn = expect_sound_lines_in_columns(*core, name);
            expect_saves_keep_lines(*core, line_places(drawn), name);
        }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// Two paragraphs at the top of the first column each hold an object set down
// from the page: a square one in the second column near its foot, and one
// set top and bottom from the first column further down (or hanging past
// its foot), whose band sends the first column's lines on into the second.
// Whichever paragraph comes first, the lines of the second column that
// stand beside the square object once the first column's lines went below
// the other are the ones set beside it: no line is drawn over either
// object, and saved as HWPX or HWP 5 and read back, the lines stand where
// they were drawn (the stored lines take no room in the flow for the object
// hanging past the foot either).
TEST(SquareWrap, LinesOfEveryColumnKeepClearOfTheObjectsSetDownFromThePageOfSeveralParagraphs) {
    struct DownCase {
        const char* name;
        bool square_first;  // the square object's paragraph comes first
        model::VertRelTo from;
        model::VertAlign align;
        int32_t down;  // the square object's offset down from the page or the paper
        int32_t below_down = (84188 - 2 * 5668) / 2;  // the top-and-bottom one's, from the page
    };
    using enum model::VertRelTo;
    constexpr int32_t kBodyHeight = 84188 - 2 * 5668;
    for (const DownCase& c : {DownCase{"square one set at the foot, first", true, Page, model::VertAlign::Bottom, 0},
                              DownCase{"square one near the foot, first", true, Page, model::VertAlign::Top,
                                       kBodyHeight - kObjectHeight - 3000},
                              DownCase{"square one from the paper, first", true, Paper, model::VertAlign::Top,
                                       5668 + kBodyHeight - kObjectHeight - 3000},
                              DownCase{"square one set at the foot, second", false, Page, model::VertAlign::Bottom,
                                       0},
                              DownCase{"the other hanging past the first column's foot", true, Page,
                                       model::VertAlign::Bottom, 0, kBodyHeight - kObjectHeight + 60}}) {
        model::HwpDocument doc = two_column_document(Object::Picture, 2, model::HorzRelTo::Page,
                                                     kColumn - kColumn / 4, kColumn / 4);
        auto& paras = doc.sections[0].paragraphs;
        model::HwpParagraph other = paras[2];
        paras.insert(paras.begin() + (c.square_first ? 3 : 2), other);
        const size_t square = c.square_first ? 2 : 3, below = c.square_first ? 3 : 2;
        model::CommonObjAttr& cm = object_common(doc, square);
        cm.vert_rel_to = c.from;
        cm.vert_align = c.align;
        cm.vertical_offset = uint32_t(c.down);
        model::CommonObjAttr& tb = object_common(doc, below);
        tb.text_wrap = model::TextWrap::TopAndBottom;
        tb.horz_rel_to = model::HorzRelTo::Column;
        tb.horizontal_offset = 0;
        tb.vert_rel_to = Page;
        tb.vert_align = model::VertAlign::Top;
        tb.vertical_offset = uint32_t(c.below_down);
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        expect_sound_pages(*core, c.name);
        ASSERT_EQ(drawn_objects(*core, 0).size(), 2u) << c.name;
        for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5}) {
            auto back = testing::reread(*core, how);
            ASSERT_TRUE(back) << c.name << ", " << testing::reread_name(how) << ": " << back.error();
            EXPECT_EQ(line_places(drawn_lines(*core)), line_places(drawn_lines(*back)))
                << c.name << ", " << testing::reread_name(how);
        }
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A short paragraph holding a square object, then paragraphs composed beside
// it, all spaced before and after: the first of them stands below the
// object's paragraph past that one's spacing after and its own spacing
// before, as it does when the object is set over the text and takes no
// room, and so do the ones after it beside the object. Saved as HWPX or
// HWP 5 and read back, the lines stand where they were drawn.
TEST(SquareWrap, ComposedParagraphsBesideASquareObjectKeepTheSpacingBetweenParagraphs) {
    struct Spacing {
        int32_t before, after;
    };
    for (const Spacing sp : {Spacing{0, 1600}, Spacing{800, 1600}, Spacing{1200, 0}}) {
        SCOPED_TRACE(fmt::format("spacing before {}, after {}", sp.before, sp.after));
        // The first line of each paragraph as drawn, with the object set
        // square and set over the text.
        std::map<model::TextWrap, std::vector<double>> firsts;
        for (const model::TextWrap wrap : {model::TextWrap::Square, model::TextWrap::InFrontOfText}) {
            model::HwpDocument doc = document_of(
                Case{"", Object::Picture, model::HorzAlign::Left, 0, kObjectWidth, kColumn - kObjectWidth});
            auto& shapes = doc.doc_info.para_shapes;
            if (shapes.empty()) shapes.emplace_back();
            model::ParaShape spaced = shapes[0];
            spaced.spacing_before = sp.before;
            spaced.spacing_after = sp.after;
            shapes.push_back(spaced);
            const auto spaced_id = static_cast<uint16_t>(shapes.size() - 1);
            auto& paras = doc.sections[0].paragraphs;
            paras[0].text = "word word word ";
            paras[0].char_offsets = {};
            for (uint32_t i = 0; i < paras[0].text.size(); ++i) paras[0].char_offsets.push_back(i + 8);
            paras[0].char_count = uint32_t(paras[0].text.size() + 9);
            object_common(doc, 0).text_wrap = wrap;
            paras.pop_back();
            for (int n = 0; n < 3; ++n) {
                model::HwpParagraph p = words_paragraph(6);
                p.char_offsets = {};
                for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i);
                p.char_count = uint32_t(p.text.size() + 1);
                paras.push_back(std::move(p));
            }
            for (auto& p : paras) p.para_shape_id = spaced_id;
            auto core = load_model(std::move(doc), SourceFormat::Hwpx);
            ASSERT_TRUE(core);
            ASSERT_EQ(page_count(*core), 1u);
            std::vector<double>& first = firsts[wrap];
            for (const DrawnLine& d : drawn_lines(*core))
                if (d.line == 0) {
                    if (first.size() <= d.para) first.resize(d.para + 1, -1.0);
                    first[d.para] = d.box.y;
                }
            if (wrap != model::TextWrap::Square) continue;
            // The paragraphs after the object's own stand beside it.
            EXPECT_GE(core->document.sections[0].paragraphs[1].line_segs.front().column_start, kObjectWidth);
            for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5}) {
                auto back = testing::reread(*core, how);
                ASSERT_TRUE(back) << testing::reread_name(how) << ": " << back.error();
                EXPECT_EQ(line_places(drawn_lines(*core)), line_places(drawn_lines(*back))) << testing::reread_name(how);
            }
        }
        const std::vector<double>& square = firsts[model::TextWrap::Square];
        const std::vector<double>& over = firsts[model::TextWrap::InFrontOfText];
        ASSERT_EQ(square.size(), 4u);
        ASSERT_EQ(over.size(), 4u);
        // Beside the object (96 px tall), the first two at least.
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(square[k], over[k], 0.5) << "paragraph " << k;
    }
}

}  // namespace
}  // namespace drel::core
