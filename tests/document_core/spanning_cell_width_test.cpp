// A cell spanning two columns whose stored width is one column's: the lines
// drel composes for it, the lines it draws and the lines a save writes for it
// all take the cell's stored width less its padding, inside the box its
// columns draw; read back, the saved lines are drawn where drel first drew
// them. A cell stored as wide as its columns keeps their width.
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
#include "renderer/layout/render_tree.h"

namespace drel::core {
namespace {

constexpr double kPx = 96.0 / 7200.0;
constexpr uint32_t kColumn = 15000;  // each column's width, HWPUNIT
constexpr int16_t kPad = 510;        // left and right padding of every cell

using testing::text_paragraph;

std::string long_text() {
    std::string s;
    for (int k = 0; k < 24; ++k) s += "word ";
    return s + "end";
}

model::HwpCell cell_at(uint16_t row, uint16_t col, uint16_t span, uint32_t width, bool own_margins, std::string text) {
    model::HwpCell c;
    c.row = row;
    c.col = col;
    c.col_span = span;
    c.row_span = 1;
    c.width = width;
    c.height = 1282;
    c.has_margin = own_margins;
    c.padding = {kPad, kPad, 141, 141};
    c.paragraphs.push_back(text_paragraph(text));
    return c;
}

// Two columns of kColumn; the first row's one cell spans both, stored
// `top_width` wide, with its own margins or the table's (the same padding).
model::Control table_spanning(uint32_t top_width, bool own_margins) {
    model::HwpTable t;
    t.common.treat_as_char = false;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.common.vert_align = model::VertAlign::Top;
    t.common.horz_rel_to = model::HorzRelTo::Column;
    t.common.width = 2 * kColumn;
    t.common.height = 2 * 1282;
    t.rows = 2;
    t.cols = 2;
    t.padding = {kPad, kPad, 141, 141};
    t.outer_margin = {283, 283, 283, 283};
    t.common.margins = {283, 283, 283, 283};
    t.cells.push_back(cell_at(0, 0, 2, top_width, own_margins, long_text()));
    t.cells.push_back(cell_at(1, 0, 1, kColumn, true, "left"));
    t.cells.push_back(cell_at(1, 1, 1, kColumn, true, "right"));
    return model::Control::make<model::ControlKind::Table>(std::move(t));
}

struct Built {
    std::optional<DocumentCore> core;
    size_t at = 0;  // the table's paragraph
};

Built build(model::Control table) {
    auto blank = parser::parse_hwp5(blank_document_bytes());
    EXPECT_TRUE(blank);
    model::HwpDocument doc = std::move(*blank);
    auto& paras = doc.sections[0].paragraphs;
    for (auto& p : paras) p.line_segs.clear();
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

void collect_lines(const layout::RenderNode& n, std::vector<layout::BoundingBox>& out) {
    if (n.as<layout::TextLineNode>()) out.push_back(n.bbox);
    for (const auto& c : n.children) collect_lines(c, out);
}

struct DrawnCell {
    layout::BoundingBox box;
    std::vector<layout::BoundingBox> lines;
};

// The first table cell on page 1 standing in row 0, and its text lines.
std::optional<DrawnCell> spanning_cell(DocumentCore& core) {
    auto tree = build_page_tree(core, 0, false);
    if (!tree) return std::nullopt;
    const auto* cell = testing::find_node(tree->root, [](const layout::RenderNode& n) {
        const auto* c = n.as<layout::TableCellNode>();
        return c && c->row == 0 && c->col == 0;
    });
    if (!cell) return std::nullopt;
    DrawnCell d{cell->bbox, {}};
    collect_lines(*cell, d.lines);
    return d;
}

const model::HwpTable* table_of(const DocumentCore& core, size_t at) {
    const auto& paras = core.document.sections.at(0).paragraphs;
    if (paras.size() <= at || paras[at].controls.empty()) return nullptr;
    return paras[at].controls[0].table();
}

TEST(SpanningCellWidth, ComposedDrawnAndSavedLinesTakeTheCellsStoredWidth) {
    const struct {
        uint32_t top_width;  // the spanning cell's stored width
        bool own_margins;
    } cases[] = {
        {kColumn, true},       // one column's: narrower than the two it spans
        {kColumn, false},      // the same with the table's padding
        {2 * kColumn, true},   // as wide as its columns
        {2 * kColumn, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "stored width " << k.top_width << (k.own_margins ? ", own" : ", table's")
                                        << " margins");
        Built b = build(table_spanning(k.top_width, k.own_margins));
        ASSERT_TRUE(b.core);
        const double text_w = (k.top_width - 2 * kPad) * kPx;

        // Composed at the stored width.
        const model::HwpTable* t = table_of(*b.core, b.at);
        ASSERT_NE(t, nullptr);
        const auto& composed = t->cells.at(0).paragraphs.at(0).line_segs;
        ASSERT_GT(composed.size(), k.top_width == kColumn ? 2u : 1u);
        for (const auto& s : composed) EXPECT_NEAR(s.segment_width * kPx, text_w, 0.5);

        // Drawn in a box as wide as both columns, its lines as wide as the
        // composed ones, from the cell's padding.
        const std::optional<DrawnCell> first = spanning_cell(*b.core);
        ASSERT_TRUE(first);
        EXPECT_NEAR(first->box.width, 2 * kColumn * kPx, 0.5);
        ASSERT_EQ(first->lines.size(), composed.size());
        for (const auto& l : first->lines) {
            EXPECT_NEAR(l.x, first->box.x + kPad * kPx, 0.5);
            EXPECT_NEAR(l.width, text_w, 0.5);
        }

        std::vector<std::pair<const char*, std::optional<DocumentCore>>> backs;
        const auto read_back = [&](const char* name, const auto& saved) {
            std::optional<DocumentCore>& back = backs.emplace_back(name, std::nullopt).second;
            EXPECT_TRUE(saved) << name << " not saved";
            if (!saved) return;
            if (auto loaded = load_document(std::span<const uint8_t>(saved->bytes))) back = std::move(*loaded);
        };
        read_back("HWPX", save_hwpx(*b.core));
        read_back("HWP 5", export_hwp(*b.core));
        for (auto& [name, back] : backs) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(back);
            const model::HwpTable* bt = table_of(*back, b.at);
            ASSERT_NE(bt, nullptr);
            const auto& stored = bt->cells.at(0).paragraphs.at(0).line_segs;
            ASSERT_EQ(stored.size(), composed.size());
            for (const auto& s : stored) EXPECT_NEAR(s.segment_width * kPx, text_w, 0.5);
            const std::optional<DrawnCell> again = spanning_cell(*back);
            ASSERT_TRUE(again);
            ASSERT_EQ(again->lines.size(), first->lines.size());
            for (size_t i = 0; i < first->lines.size(); ++i) {
                EXPECT_NEAR(again->lines[i].x, first->lines[i].x, 0.5);
                EXPECT_NEAR(again->lines[i].width, first->lines[i].width, 0.5);
            }
        }
    }
}

}  // namespace
}  // namespace drel::core
