// In-line tables whose cells hold lines drel composes (the file stored
// none): a row is as tall as its tallest cell's lines with the cell's
// padding where that passes the stored height, the table's line is as tall
// as its rows, and the paragraph after it stands below it. Cells whose lines
// were stored keep the stored table as it is; a table between lines is drawn
// and flowed as tall as its rows with the size its file gave it, and saved
// as tall as it is drawn.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document_core/document_loading.h"
#include "document_core/editing_fixtures.h"
#include "document_core/hwp5_export.h"
#include "document_core/hwpx_save.h"
#include "document_core/page_tree.h"
#include "parser/hwp5.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/render_tree.h"
#include "renderer/style_resolver.h"

namespace drel::core {
namespace {

constexpr double kPx = 96.0 / 7200.0;

using testing::text_paragraph;

model::Control table_of_lines(bool inline_table, uint32_t height, int16_t pad_top, size_t lines) {
    model::HwpTable t;
    t.common.treat_as_char = inline_table;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.common.vert_align = model::VertAlign::Top;
    t.common.horz_rel_to = model::HorzRelTo::Column;
    t.common.width = 30000;
    t.common.height = height;
    t.rows = 1;
    t.cols = 2;
    t.padding = {510, 510, 141, 141};
    t.outer_margin = {283, 283, 283, 283};
    t.common.margins = {283, 283, 283, 283};  // as a file's outer margins read
    for (uint16_t col = 0; col < 2; ++col) {
        model::HwpCell cell;
        cell.col = col;
        cell.row_span = cell.col_span = 1;
        cell.width = 15000;
        cell.height = height;
        cell.has_margin = true;
        cell.padding = {510, 510, uint16_t(pad_top), 0};
        for (size_t k = 0; k < (col == 0 ? lines : 1); ++k) cell.paragraphs.push_back(text_paragraph("line"));
        t.cells.push_back(std::move(cell));
    }
    return model::Control::make<model::ControlKind::Table>(std::move(t));
}

using testing::find_node;

// A body line of paragraph `para`: lines in a table's cells count their own
// lists' paragraphs.
const layout::RenderNode* body_line(const layout::RenderNode& n, size_t para) {
    if (n.is(layout::RenderNodeKind::Table)) return nullptr;
    if (const auto* tl = n.as<layout::TextLineNode>(); tl && tl->para_index && *tl->para_index == para) return &n;
    for (const auto& c : n.children)
        if (const auto* f = body_line(c, para)) return f;
    return nullptr;
}

double lowest_line_foot(const layout::RenderNode& n) {
    double foot = n.as<layout::TextLineNode>() ? n.bbox.y + n.bbox.height : 0.0;
    for (const auto& c : n.children) foot = std::max(foot, lowest_line_foot(c));
    return foot;
}

struct Built {
    std::optional<DocumentCore> core;
    size_t at = 0;  // the table's paragraph
};

Built build(model::Control table, bool stored_cell_lines) {
    auto blank = parser::parse_hwp5(blank_document_bytes());
    EXPECT_TRUE(blank);
    model::HwpDocument doc = std::move(*blank);
    auto& paras = doc.sections[0].paragraphs;
    for (auto& p : paras) p.line_segs.clear();
    paras.push_back(text_paragraph("Before the table."));
    if (stored_cell_lines) {
        // As a writer lays them out: one line each, stacked at the pitch.
        for (auto& cell : table.table()->cells) {
            int32_t y = 0;
            for (auto& q : cell.paragraphs) {
                model::LineSeg s{};
                s.vertical_pos = y;
                s.line_height = s.text_height = 1000;
                s.baseline_distance = 850;
                s.line_spacing = 600;
                s.segment_width = 13980;
                q.line_segs = {s};
                y += 1600;
            }
        }
    }
    model::HwpParagraph host = text_paragraph("");
    host.char_count += 8;
    host.controls.push_back(std::move(table));
    paras.push_back(std::move(host));
    const size_t at = paras.size() - 1;
    paras.push_back(text_paragraph("After the table."));
    doc.sections[0].mark_modified();
    auto core = load_model(std::move(doc), SourceFormat::Hwpx);
    EXPECT_TRUE(core);
    Built b;
    if (core) b.core.emplace(std::move(*core));
    b.at = at;
    return b;
}

TEST(ComposedCellRows, RowsHoldTheirComposedLinesAndTheFlowGoesOnBelowTheTable) {
    const struct {
        uint32_t height;  // stored table and cell height, HWPUNIT
        int16_t pad_top;
        size_t lines;
    } cases[] = {
        // Rows scaled down to a stored in-line height that most of the
        // lines fit in: the last ones were cut.
        {5000, 0, 5},
        {6000, 141, 5},
        // The last line hangs below the stored foot by more than half its
        // height (600 of 1000): lost too, were the rows not grown.
        {6800, 0, 5},
        // A stored height far below the lines: drawn as tall as they ask,
        // but the flow went on below the stored height, over the table.
        {2000, 0, 5},
        {2000, 141, 8},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "height " << k.height << ", top padding " << k.pad_top << ", " << k.lines
                                        << " lines");
        Built b = build(table_of_lines(true, k.height, k.pad_top, k.lines), false);
        ASSERT_TRUE(b.core);
        const auto& out = b.core->document.sections[0].paragraphs;
        const model::HwpTable& t = *out[b.at].controls[0].table();
        const auto& cell = t.cells.at(0);
        ASSERT_EQ(cell.paragraphs.size(), k.lines);
        const model::LineSeg& last = cell.paragraphs.back().line_segs.back();
        const int32_t lines_foot = k.pad_top + last.vertical_pos + last.line_height;
        EXPECT_GT(lines_foot, int32_t(k.height));  // the fixture's lines do outgrow it

        // The rows as measured and drawn hold the lines; the table's height
        // is its rows'.
        const text::ResolvedStyleSet styles = text::resolve_styles(b.core->document.doc_info, 96.0);
        const text::MeasuredTable m = text::measure_table(96.0, t, 0, 0, styles);
        ASSERT_EQ(m.row_heights.size(), 1u);
        EXPECT_GE(m.row_heights[0] + 0.5, lines_foot * kPx);
        EXPECT_NEAR(m.row_offsets.back(), t.common.height * kPx, 0.5);
        for (const auto& c : t.cells) EXPECT_GE(c.height, t.common.height);

        // The composed lines: the table's line as tall as its rows, the
        // paragraph after the table below its foot.
        ASSERT_FALSE(out[b.at + 1].line_segs.empty());
        ASSERT_FALSE(out[b.at].line_segs.empty());
        const int32_t rows = int32_t(m.row_offsets.back() / kPx);
        const int32_t table_top = out[b.at].line_segs.front().vertical_pos;
        EXPECT_GE(out[b.at].line_segs.front().line_height, rows + 2 * 283);
        EXPECT_GE(out[b.at + 1].line_segs.front().vertical_pos, table_top + rows + 2 * 283);

        // The page: the cell's lines within the table, the next paragraph's
        // line below it.
        auto tree = build_page_tree(*b.core, 0, false);
        ASSERT_TRUE(tree);
        const auto* drawn =
            find_node(tree->root, [](const layout::RenderNode& n) { return n.is(layout::RenderNodeKind::Table); });
        const auto* after = body_line(tree->root, b.at + 1);
        ASSERT_NE(drawn, nullptr);
        ASSERT_NE(after, nullptr);
        const double foot = drawn->bbox.y + drawn->bbox.height;
        EXPECT_LE(lowest_line_foot(*drawn), foot + 0.5);
        EXPECT_GE(after->bbox.y + 0.5, foot);
    }
}

// The stored size holds: cells whose lines were stored, an in-line table
// whose composed last line only hangs over the foot of the rows (as lines
// composed in other faces than the writer's take a little more room), and a
// table between lines, drawn as tall as its rows with the next paragraph
// below it.
TEST(ComposedCellRows, AStoredSizeThatHoldsTheLinesIsKept) {
    const struct {
        bool stored;
        bool inline_table;
        uint32_t height;
    } cases[] = {{true, true, 5000}, {true, false, 5000}, {false, true, 7000}, {false, false, 2000}};
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << (k.stored ? "stored" : "composed") << ", "
                                        << (k.inline_table ? "in line" : "between lines") << ", height " << k.height);
        Built b = build(table_of_lines(k.inline_table, k.height, 0, 5), k.stored);
        ASSERT_TRUE(b.core);
        const model::HwpTable& t = *b.core->document.sections[0].paragraphs[b.at].controls[0].table();
        const model::LineSeg& last = t.cells.at(0).paragraphs.back().line_segs.back();
        EXPECT_GT(last.vertical_pos + last.line_height, int32_t(k.height));
        EXPECT_EQ(t.common.height, k.height);
        for (const auto& c : t.cells) EXPECT_EQ(c.height, k.height);

        auto tree = build_page_tree(*b.core, 0, false);
        ASSERT_TRUE(tree);
        const auto* drawn =
            find_node(tree->root, [](const layout::RenderNode& n) { return n.is(layout::RenderNodeKind::Table); });
        const auto* after = body_line(tree->root, b.at + 1);
        ASSERT_NE(drawn, nullptr);
        ASSERT_NE(after, nullptr);
        EXPECT_GE(after->bbox.y + 0.5, drawn->bbox.y + drawn->bbox.height);
    }
}

struct Drawn {
    double table_top = 0.0;
    double table_height = 0.0;
    double after_top = 0.0;  // the first line of the paragraph after the table
};

std::optional<Drawn> first_page(DocumentCore& core, size_t at) {
    auto tree = build_page_tree(core, 0, false);
    if (!tree) return std::nullopt;
    const auto* table =
        find_node(tree->root, [](const layout::RenderNode& n) { return n.is(layout::RenderNodeKind::Table); });
    const auto* after = body_line(tree->root, at + 1);
    if (!table || !after) return std::nullopt;
    return Drawn{table->bbox.y, table->bbox.height, after->bbox.y};
}

// The document saved as HWPX and as HWP 5, each read back (none where it
// could not be saved or read).
std::vector<std::pair<std::string, std::optional<DocumentCore>>> saved_and_read_back(DocumentCore& core) {
    std::vector<std::pair<std::string, std::optional<DocumentCore>>> out;
    const auto read_back = [&](const char* name, const auto& saved) {
        std::optional<DocumentCore>& back = out.emplace_back(name, std::nullopt).second;
        EXPECT_TRUE(saved) << name << " not saved";
        if (!saved) return;
        if (auto loaded = load_document(std::span<const uint8_t>(saved->bytes))) back = std::move(*loaded);
    };
    read_back("HWPX", save_hwpx(core));
    read_back("HWP 5", export_hwp(core));
    return out;
}

// A table between lines whose composed cells outgrow its stored height,
// saved as HWPX and as HWP 5 and read back: the file gives the table and its
// cells the height drel draws them at, and the paragraph after the table,
// the table and its rows stand where drel first drew them. A stored height
// that holds the lines is written as it was.
TEST(ComposedCellRows, ATableBetweenLinesIsSavedAsTallAsItIsDrawn) {
    const struct {
        uint32_t height;  // stored table and cell height, HWPUNIT
        int16_t pad_top;
        size_t lines;
        bool grows;
    } cases[] = {
        {2000, 0, 5, true},
        {2000, 141, 8, true},
        {6000, 141, 12, true},
        {20000, 0, 5, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "height " << k.height << ", top padding " << k.pad_top << ", " << k.lines
                                        << " lines");
        Built b = build(table_of_lines(false, k.height, k.pad_top, k.lines), false);
        ASSERT_TRUE(b.core);
        const std::optional<Drawn> first = first_page(*b.core, b.at);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->table_height > k.height * kPx + 1.0, k.grows);
        const double rows = k.grows ? first->table_height : k.height * kPx;

        for (auto& [name, back] : saved_and_read_back(*b.core)) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(back);
            const auto& paras = back->document.sections.at(0).paragraphs;
            ASSERT_GT(paras.size(), b.at + 1);
            ASSERT_FALSE(paras[b.at].controls.empty());
            const model::HwpTable* t = paras[b.at].controls[0].table();
            ASSERT_NE(t, nullptr);
            EXPECT_NEAR(t->common.height * kPx, rows, 1.0);
            for (const auto& c : t->cells) EXPECT_NEAR(c.height * kPx, rows, 1.0);
            for (const auto& q : t->cells.at(0).paragraphs) EXPECT_FALSE(q.line_segs_reflowed);

            const std::optional<Drawn> again = first_page(*back, b.at);
            ASSERT_TRUE(again);
            EXPECT_NEAR(again->table_top, first->table_top, 0.5);
            EXPECT_NEAR(again->table_height, first->table_height, 0.5);
            EXPECT_NEAR(again->after_top, first->after_top, 0.5);
        }
    }
}

// Every table piece drel draws on the document's pages, page by page.
std::vector<std::vector<layout::BoundingBox>> table_pieces(DocumentCore& core) {
    std::vector<std::vector<layout::BoundingBox>> out;
    for (uint32_t k = 0; k < core.pagination.at(0).pages.size(); ++k) {
        auto tree = build_page_tree(core, k, false);
        if (!tree) return {};
        std::vector<layout::BoundingBox>& pieces = out.emplace_back();
        const std::function<void(const layout::RenderNode&)> walk = [&](const layout::RenderNode& n) {
            if (n.is(layout::RenderNodeKind::Table)) pieces.push_back(n.bbox);
            else for (const auto& c : n.children) walk(c);
        };
        walk(tree->root);
    }
    return out;
}

// A row of composed lines that the pages cut: its cells keep their stored
// height as written (a piece going on inside a row shows what its cells
// still hold; a cell as tall as the whole row would have it take what is
// left of that height instead), the table takes its rows' height, and read
// back every piece stands where drel first drew it.
TEST(ComposedCellRows, ARowCutOverPagesKeepsItsCellsStoredHeightAsSaved) {
    Built b = build(table_of_lines(false, 2000, 141, 90), false);
    ASSERT_TRUE(b.core);
    const auto first = table_pieces(*b.core);
    ASSERT_GE(first.size(), 2u);  // the row goes on over pages
    const text::MeasuredTable m =
        text::measure_table(96.0, *b.core->document.sections[0].paragraphs[b.at].controls[0].table(), 0, 0,
                            b.core->styles);
    ASSERT_FALSE(m.row_offsets.empty());

    for (auto& [name, back] : saved_and_read_back(*b.core)) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(back);
        const model::HwpTable* t = back->document.sections.at(0).paragraphs.at(b.at).controls[0].table();
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->common.height * kPx, m.row_offsets.back(), 1.0);
        for (const auto& c : t->cells) EXPECT_EQ(c.height, 2000u);
        const auto again = table_pieces(*back);
        ASSERT_EQ(again.size(), first.size());
        for (size_t k = 0; k < first.size(); ++k) {
            ASSERT_EQ(again[k].size(), first[k].size()) << "page " << k;
            for (size_t j = 0; j < first[k].size(); ++j) {
                EXPECT_NEAR(again[k][j].y, first[k][j].y, 0.5) << "page " << k;
                EXPECT_NEAR(again[k][j].height, first[k][j].height, 0.5) << "page " << k;
            }
        }
    }
}

}  // namespace
}  // namespace drel::core
