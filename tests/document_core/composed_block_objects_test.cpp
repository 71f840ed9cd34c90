// Documents read without stored lines whose empty paragraphs hold an object
// set between lines (top and bottom, placed from the paragraph): the lines
// drel composes stand as documents store them, the paragraph's one line
// being the object's own (no width, at the paragraph's top), and the pages
// draw the next paragraph right below the object, with no empty line of the
// paragraph in between.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document_core/document_loading.h"
#include "document_core/editing_fixtures.h"
#include "document_core/hwp5_export.h"
#include "document_core/page_tree.h"
#include "parser/hwp5.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/render_tree.h"
#include "renderer/style_resolver.h"

namespace drel::core {
namespace {

using testing::text_paragraph;

model::CommonObjAttr between_lines(uint32_t offset, uint32_t height, int16_t margin) {
    model::CommonObjAttr c;
    c.treat_as_char = false;
    c.text_wrap = model::TextWrap::TopAndBottom;
    c.vert_rel_to = model::VertRelTo::Para;
    c.vert_align = model::VertAlign::Top;
    c.horz_rel_to = model::HorzRelTo::Column;
    c.vertical_offset = offset;
    c.width = 20000;
    c.height = height;
    for (size_t k = 0; k < 4; ++k) c.margins[k] = uint16_t(margin);
    return c;
}

model::Control table_between_lines(uint32_t offset, int16_t margin) {
    model::HwpTable t;
    t.common = between_lines(offset, 6000, margin);
    t.rows = t.cols = 1;
    t.padding = {510, 510, 141, 141};
    t.outer_margin = {margin, margin, margin, margin};
    model::HwpCell cell;
    cell.row_span = cell.col_span = 1;
    cell.width = t.common.width;
    cell.height = t.common.height;
    cell.paragraphs.push_back(text_paragraph("cell"));
    t.cells.push_back(std::move(cell));
    return model::Control::make<model::ControlKind::Table>(std::move(t));
}

using testing::find_node;

model::Control picture_between_lines(uint32_t offset, int16_t margin) {
    model::Picture pic;
    pic.common = between_lines(offset, 6000, margin);
    pic.component.org_width = pic.component.cur_width = pic.common.width;
    pic.component.org_height = pic.component.cur_height = pic.common.height;
    return model::Control::make<model::ControlKind::Picture>(std::move(pic));
}

TEST(ComposedBlockObjects, AnEmptyParagraphsLineIsItsObjectsOwn) {
    const struct {
        bool table;
        uint32_t offset;  // HWPUNIT
        int16_t margin;   // outer margin, all sides
    } cases[] = {{true, 0, 0}, {true, 0, 283}, {true, 500, 283}, {true, 1500, 141}, {false, 0, 0}, {false, 500, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << (k.table ? "table" : "picture") << ", offset " << k.offset << ", margin "
                                        << k.margin);
        auto blank = parser::parse_hwp5(blank_document_bytes());
        ASSERT_TRUE(blank);
        model::HwpDocument doc = std::move(*blank);
        auto& paras = doc.sections[0].paragraphs;
        for (auto& p : paras) p.line_segs.clear();
        paras.push_back(text_paragraph("Before the object."));
        model::HwpParagraph host = text_paragraph("");
        host.char_count += 8;
        host.controls.push_back(k.table ? table_between_lines(k.offset, k.margin)
                                        : picture_between_lines(k.offset, k.margin));
        paras.push_back(std::move(host));
        const size_t at = paras.size() - 1;
        paras.push_back(text_paragraph("After the object."));
        doc.sections[0].mark_modified();
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core);

        // The composed lines: the host's one line at its top with no width,
        // the next paragraph below the object and its outer margins.
        const auto& out = core->document.sections[0].paragraphs;
        ASSERT_EQ(out[at - 1].line_segs.size(), 1u);
        ASSERT_EQ(out[at].line_segs.size(), 1u);
        ASSERT_EQ(out[at + 1].line_segs.size(), 1u);
        const model::LineSeg& before = out[at - 1].line_segs[0];
        const model::LineSeg& line = out[at].line_segs[0];
        const int32_t top = before.vertical_pos + before.line_height + before.line_spacing;
        EXPECT_EQ(line.segment_width, 0);
        EXPECT_EQ(line.vertical_pos, top);
        const int32_t foot = top + int32_t(k.offset) + 2 * k.margin + 6000;
        EXPECT_EQ(out[at + 1].line_segs[0].vertical_pos, foot);

        // The pages: the next paragraph's line right below the object's
        // outer margin; no line of the host below the object.
        auto tree = build_page_tree(*core, 0, false);
        ASSERT_TRUE(tree);
        const auto kind = k.table ? layout::RenderNodeKind::Table : layout::RenderNodeKind::Image;
        const auto* object = find_node(tree->root, [kind](const layout::RenderNode& n) { return n.is(kind); });
        const auto line_of = [&](size_t para) {
            return find_node(tree->root, [para](const layout::RenderNode& n) {
                const auto* tl = n.as<layout::TextLineNode>();
                return tl && tl->para_index && *tl->para_index == para;
            });
        };
        const auto* after = line_of(at + 1);
        ASSERT_NE(object, nullptr);
        ASSERT_NE(after, nullptr);
        const double object_foot = object->bbox.y + object->bbox.height;
        EXPECT_NEAR(after->bbox.y, object_foot + k.margin * 96.0 / 7200.0, 0.5);
        if (const auto* own = line_of(at)) EXPECT_LT(own->bbox.y, object_foot);

        // Saved with the lines as composed, the document keeps them so.
        ::testing::internal::CaptureStderr();
        auto written = export_hwp(*core);
        (void)::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(written) << to_string(written.error());
        auto back = load_document(written->bytes);
        ASSERT_TRUE(back) << to_string(back.error());
        const auto& read = back->document.sections[0].paragraphs;
        ASSERT_GT(read.size(), at + 1);
        ASSERT_EQ(read[at].line_segs.size(), 1u);
        ASSERT_FALSE(read[at + 1].line_segs.empty());
        EXPECT_EQ(read[at].line_segs[0].segment_width, 0);
        EXPECT_EQ(read[at].line_segs[0].vertical_pos, top);
        EXPECT_EQ(read[at + 1].line_segs[0].vertical_pos, foot);
    }
}

// At a page's foot, a picture set between lines that fits in the room left
// stays on the page with its empty paragraph: the paragraph's line is the
// picture's own and takes no room below it. The next paragraph starts the
// next page.
TEST(ComposedBlockObjects, APictureWhoseLineIsItsOwnStaysOnThePageItFits) {
    auto build = [](uint32_t height) {
        auto blank = parser::parse_hwp5(blank_document_bytes());
        model::HwpDocument doc = std::move(*blank);
        auto& paras = doc.sections[0].paragraphs;
        for (auto& p : paras) p.line_segs.clear();
        paras.push_back(text_paragraph("Before the picture."));
        model::HwpParagraph host = text_paragraph("");
        host.char_count += 8;
        host.controls.push_back(picture_between_lines(0, 0));
        host.controls.back().picture()->common.height = height;
        paras.push_back(std::move(host));
        paras.push_back(text_paragraph("After the picture."));
        doc.sections[0].mark_modified();
        return load_model(std::move(doc), SourceFormat::Hwpx);
    };
    // Where the host paragraph starts and how tall the body is, HWPUNIT.
    auto probe = build(1000);
    ASSERT_TRUE(probe);
    const size_t at = probe->document.sections[0].paragraphs.size() - 2;
    const int64_t top = probe->document.sections[0].paragraphs[at].line_segs.at(0).vertical_pos;
    const int64_t body = std::llround(probe->pagination.at(0).pages.at(0).areas.body_area.height * 7200.0 / 96.0);
    // Room for the picture, not for the picture and a line below it.
    for (const int64_t left : {100, 800}) {
        SCOPED_TRACE(::testing::Message() << "room left " << left);
        auto core = build(uint32_t(body - top - left));
        ASSERT_TRUE(core);
        const auto& pages = core->pagination.at(0).pages;
        ASSERT_EQ(pages.size(), 2u);
        const auto on = [&](size_t page, size_t para) {
            for (const auto& col : pages[page].columns)
                for (const auto& item : col.items)
                    if (item.para_index() == para) return true;
            return false;
        };
        EXPECT_TRUE(on(0, at));
        EXPECT_FALSE(on(1, at));
        EXPECT_TRUE(on(1, at + 1));
    }
}

// A table set between lines at the top of a paragraph with text, the
// paragraph starting low on a page: the table does not fit in the room
// left and goes on whole to the next page; the paragraph's composed lines
// stay where the paragraph stands, as documents store them, and are drawn
// there only.
TEST(ComposedBlockObjects, LinesStayWhereTheirParagraphStandsWhenItsTableMovesOn) {
    // A second table, set lower by an offset, follows the first one.
    auto build = [](uint32_t height, model::TablePageBreak breaking, bool second = false) {
        auto blank = parser::parse_hwp5(blank_document_bytes());
        model::HwpDocument doc = std::move(*blank);
        auto& paras = doc.sections[0].paragraphs;
        for (auto& p : paras) p.line_segs.clear();
        for (int n = 0; n < 12; ++n) paras.push_back(text_paragraph("Filler."));
        model::HwpParagraph host = text_paragraph("Host words.");
        const uint32_t tables = second ? 2 : 1;
        host.char_count += 8 * tables;
        host.char_offsets.clear();
        for (uint32_t k = 0; k < host.text.size(); ++k) host.char_offsets.push_back(8 * tables + k);
        for (uint32_t n = 0; n < tables; ++n) {
            host.controls.insert(host.controls.begin() + n, table_between_lines(n == 0 ? 0 : 728, 141));
            model::HwpTable& t = *host.controls[n].table();
            t.common.height = t.cells[0].height = n == 0 ? height : 3000;
            t.page_break = breaking;
        }
        paras.push_back(std::move(host));
        paras.push_back(text_paragraph("After."));
        doc.sections[0].mark_modified();
        return load_model(std::move(doc), SourceFormat::Hwpx);
    };
    auto probe = build(1000, model::TablePageBreak::None);
    ASSERT_TRUE(probe);
    const size_t at = probe->document.sections[0].paragraphs.size() - 2;
    const int64_t body = std::llround(probe->pagination.at(0).pages.at(0).areas.body_area.height * 7200.0 / 96.0);
    const int64_t top = probe->document.sections[0].paragraphs[at].line_segs.at(0).vertical_pos;
    ASSERT_LT(top + 6000, body / 2);
    const struct {
        model::TablePageBreak breaking;
        bool second;
    } cases[] = {{model::TablePageBreak::None, false},
                 {model::TablePageBreak::RowBreak, false},
                 {model::TablePageBreak::None, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "page break " << int(k.breaking) << (k.second ? ", two tables" : ""));
        // Taller than the room left below the paragraph's top, not than a
        // page.
        auto core = build(uint32_t(body - top + 2000), k.breaking, k.second);
        ASSERT_TRUE(core);
        const auto& pages = core->pagination.at(0).pages;
        ASSERT_GE(pages.size(), 2u);
        std::vector<std::string> first, second;
        for (size_t page : {0u, 1u})
            for (const auto& col : pages[page].columns)
                for (const auto& item : col.items)
                    if (item.para_index() == at)
                        (page == 0 ? first : second)
                            .push_back(item.get_if<text::PageItem::PartialParagraph>() ? "lines"
                                       : item.get_if<text::PageItem::FullParagraph>() ? "paragraph"
                                       : item.get_if<text::PageItem::Table>()         ? "table"
                                                                                      : "other");
        EXPECT_EQ(first, std::vector<std::string>{"lines"});
        const std::vector<std::string> moved(k.second ? 2 : 1, "table");
        EXPECT_EQ(second, moved);
        // The host's words are drawn once, on the first page, one line
        // below the last filler: not kept clear of the tables that went on.
        size_t drawn[2] = {0, 0};
        double host_y = 0.0;
        std::vector<double> fillers;
        for (uint32_t page : {0u, 1u}) {
            auto tree = build_page_tree(*core, page, false);
            ASSERT_TRUE(tree);
            const std::function<void(const layout::RenderNode&)> walk = [&](const layout::RenderNode& n) {
                if (const auto* run = n.as<layout::TextRunNode>()) {
                    if (run->text.find("Host") != std::string::npos) {
                        ++drawn[page];
                        host_y = n.bbox.y;
                    } else if (page == 0 && run->text.find("Filler") != std::string::npos) {
                        fillers.push_back(n.bbox.y);
                    }
                }
                for (const auto& c : n.children) walk(c);
            };
            walk(tree->root);
        }
        EXPECT_EQ(drawn[0], 1u);
        EXPECT_EQ(drawn[1], 0u);
        ASSERT_EQ(fillers.size(), 12u);
        EXPECT_NEAR(host_y, fillers[11] + (fillers[11] - fillers[10]), 0.5);
    }
}

// An empty paragraph at a page's foot whose table set between lines goes on
// whole to the next page: its line stays at the foot, where documents store
// it, and the paragraph after it, finding no room left there, follows the
// table on the next page.
TEST(ComposedBlockObjects, AnEmptyParagraphsLineStaysWhenItsTableMovesOn) {
    // A picture of `spacer` HWPUNIT in an empty paragraph sets the host's top.
    auto build = [](uint32_t spacer) {
        auto blank = parser::parse_hwp5(blank_document_bytes());
        model::HwpDocument doc = std::move(*blank);
        auto& paras = doc.sections[0].paragraphs;
        for (auto& p : paras) p.line_segs.clear();
        model::HwpParagraph above = text_paragraph("");
        above.char_count += 8;
        above.controls.push_back(picture_between_lines(0, 0));
        above.controls.back().picture()->common.height = spacer;
        paras.push_back(std::move(above));
        model::HwpParagraph host = text_paragraph("");
        host.char_count += 8;
        host.controls.push_back(table_between_lines(0, 283));
        model::HwpTable& t = *host.controls.back().table();
        t.common.height = t.cells[0].height = 20000;
        t.page_break = model::TablePageBreak::None;
        paras.push_back(std::move(host));
        paras.push_back(text_paragraph("After the table."));
        doc.sections[0].mark_modified();
        return load_model(std::move(doc), SourceFormat::Hwpx);
    };
    auto probe = build(3000);
    ASSERT_TRUE(probe);
    const size_t at = probe->document.sections[0].paragraphs.size() - 2;
    const int64_t body = std::llround(probe->pagination.at(0).pages.at(0).areas.body_area.height * 7200.0 / 96.0);
    const model::LineSeg& line = probe->document.sections[0].paragraphs[at].line_segs.at(0);
    const int64_t advance = line.line_height + line.line_spacing;
    for (const int64_t left : {200, 700}) {
        SCOPED_TRACE(::testing::Message() << "room left below the line " << left);
        // The host's line ends `left` above the body's foot.
        auto core = build(uint32_t(3000 + body - left - advance - line.vertical_pos));
        ASSERT_TRUE(core);
        ASSERT_EQ(core->document.sections[0].paragraphs[at].line_segs.at(0).vertical_pos, body - left - advance);
        const auto& pages = core->pagination.at(0).pages;
        ASSERT_EQ(pages.size(), 2u);
        const auto items = [&](size_t page, size_t para) {
            std::vector<std::string> out;
            for (const auto& col : pages[page].columns)
                for (const auto& item : col.items)
                    if (item.para_index() == para)
                        out.push_back(item.get_if<text::PageItem::Table>() ? "table" : "lines");
            return out;
        };
        EXPECT_EQ(items(0, at), std::vector<std::string>{"lines"});
        EXPECT_EQ(items(1, at), std::vector<std::string>{"table"});
        EXPECT_TRUE(items(0, at + 1).empty());
        EXPECT_EQ(items(1, at + 1), std::vector<std::string>{"lines"});
    }
}

// In a cell too: a cell's empty paragraph holding a table set between lines
// has its line under the table, the cell's next paragraph composed below
// the inner table, and the row as tall as the inner table and that line.
TEST(ComposedBlockObjects, ACellsEmptyParagraphsLineIsItsTablesOwn) {
    for (const int16_t margin : {int16_t{0}, int16_t{283}}) {
        SCOPED_TRACE(::testing::Message() << "margin " << margin);
        auto blank = parser::parse_hwp5(blank_document_bytes());
        ASSERT_TRUE(blank);
        model::HwpDocument doc = std::move(*blank);
        auto& paras = doc.sections[0].paragraphs;
        for (auto& p : paras) p.line_segs.clear();
        model::Control outer = table_between_lines(0, 0);
        model::HwpTable& t = *outer.table();
        t.common.height = t.cells[0].height = 1000;  // grows with its cell
        model::HwpParagraph inner_host = text_paragraph("");
        inner_host.char_count += 8;
        model::Control inner = table_between_lines(0, margin);
        inner.table()->common.width = inner.table()->cells[0].width = 10000;
        inner.table()->common.height = inner.table()->cells[0].height = 3000;
        inner_host.controls.push_back(std::move(inner));
        t.cells[0].paragraphs = {std::move(inner_host), text_paragraph("Below the inner table.")};
        model::HwpParagraph host = text_paragraph("");
        host.char_count += 8;
        host.controls.push_back(std::move(outer));
        paras.push_back(std::move(host));
        doc.sections[0].mark_modified();
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core);
        const model::HwpTable& got = *core->document.sections[0].paragraphs.back().controls[0].table();
        const auto& cell = got.cells.at(0).paragraphs;
        ASSERT_EQ(cell.size(), 2u);
        ASSERT_EQ(cell[0].line_segs.size(), 1u);
        ASSERT_EQ(cell[1].line_segs.size(), 1u);
        EXPECT_EQ(cell[0].line_segs[0].segment_width, 0);
        const int32_t foot = 3000 + 2 * margin;
        EXPECT_EQ(cell[1].line_segs[0].vertical_pos, foot);
        const text::ResolvedStyleSet styles = text::resolve_styles(core->document.doc_info, 96.0);
        const text::MeasuredTable m = text::measure_table(96.0, got, 0, 0, styles);
        ASSERT_EQ(m.row_heights.size(), 1u);
        const auto& pad = got.padding;
        const double want = (foot + cell[1].line_segs[0].line_height + pad[2] + pad[3]) * 96.0 / 7200.0;
        EXPECT_NEAR(m.row_heights[0], want, 1.0);
    }
}

}  // namespace
}  // namespace drel::core
