#include "document_core/hwp5_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "base/utf.h"
#include "serializer/body_text.h"
#include "serializer/hwp5.h"
#include "document_core/document_loading.h"
#include "document_core/hwp5_export_passes.h"
#include "document_core/hwpx_save.h"
#include "document_core/page_tree.h"
#include "renderer/layout/render_tree.h"
#include "parser/hwp5.h"
#include "parser/ole_container.h"
#include "platform/cfb.h"
#include "platform/cfb_writer.h"
#include "platform/zip_reader.h"
#include "serializer/hwpx/package.h"
#include "support/hwpx_package.h"
#include "tools/blank_document.h"
#include "tools/sample_document.h"

namespace drel::core {
namespace {

model::HwpParagraph text_paragraph(std::string text) {
    model::HwpParagraph p = model::new_empty_paragraph();
    p.text = std::move(text);
    return p;
}

model::Control field(model::FieldType type, std::string command) {
    model::Field f;
    f.field_type = type;
    f.command = std::move(command);
    return model::Control::make<model::ControlKind::Field>(std::move(f));
}

TEST(Hwp5ExportPasses, MemoFieldCommands) {
    const MemoPositions positions = memo_positions({7, 3});
    struct Case {
        model::FieldType type;
        std::string command;
        std::string after;
        uint32_t cached;
    };
    const Case cases[] = {
        {model::FieldType::Unknown, "MEMO/3/abc", "MEMO/2/abc", 0},
        {model::FieldType::Memo, "MEMO/+7/x", "MEMO/1/x", 0},
        {model::FieldType::Unknown, "MEMO/65535/x", "MEMO/65535/x", 0},
        {model::FieldType::Unknown, "MEMO/9/x", "MEMO/9/x", 0},
        {model::FieldType::Unknown, "MEMO//x", "MEMO//x", 0},
        {model::FieldType::Unknown, "MEMO/7", "MEMO/7", 0},
        {model::FieldType::Unknown, "MEMO/7/5/x", "MEMO/1/5/x", 5},  // the cache reads the command as it was
        {model::FieldType::ClickHere, "MEMO/7/x", "MEMO/7/x", 0},
    };
    for (const auto& c : cases) {
        model::HwpParagraph p = text_paragraph("a");
        p.controls.push_back(field(c.type, c.command));
        remap_memo_field_numbers(positions, p);
        EXPECT_EQ(p.controls[0].field()->command, c.after) << c.command;
        EXPECT_EQ(p.controls[0].field()->memo_index, c.cached) << c.command;
    }
    EXPECT_EQ(memo_positions({4, 4}).at(4), 2u);
}

// A paragraph of visible text with these line starts (code units) and
// heights; its text is 5 units and the paragraph end.
model::HwpParagraph lined_paragraph(std::vector<std::pair<uint32_t, int32_t>> lines) {
    model::HwpParagraph p = text_paragraph("보이는 글");
    p.char_count = 6;
    p.line_segs.clear();
    for (const auto& [start, height] : lines) {
        model::LineSeg s;
        s.text_start = start;
        s.line_height = height;
        s.vertical_pos = int32_t(p.line_segs.size()) * 1600;
        p.line_segs.push_back(s);
    }
    return p;
}

TEST(Hwp5ExportPasses, StaleLineSegments) {
    auto picture = [] {
        return model::Control::make<model::ControlKind::Picture>(model::Picture{});
    };
    struct Case {
        const char* what;
        model::HwpParagraph p;
        bool cleared;
        bool plain_cleared;  // by the walk that keeps no stored lines
    };
    const model::HwpParagraph stale = lined_paragraph({{0, 0}, {3, 0}});
    model::HwpParagraph with_picture = stale;
    with_picture.controls.push_back(picture());
    model::HwpParagraph spaces = stale;
    spaces.text = " \t\u3000";
    model::HwpParagraph reflowed = stale;
    reflowed.line_segs_reflowed = true;
    // Text ending in the left piece of a row beside an object: an empty
    // segment past the paragraph end ends the row in the right piece.
    model::HwpParagraph row_end = lined_paragraph({{0, 1000}, {6, 1000}});
    row_end.line_segs[1].vertical_pos = row_end.line_segs[0].vertical_pos;
    row_end.line_segs[0].segment_width = 10000;
    row_end.line_segs[1].column_start = 24000;
    row_end.line_segs[1].segment_width = 10000;
    model::HwpParagraph row_end_left = row_end;  // not right of the line before
    row_end_left.line_segs[1].column_start = 0;
    model::HwpParagraph row_past_end = row_end;  // past the paragraph end's next unit
    row_past_end.line_segs[1].text_start = 7;
    model::HwpParagraph row_end_below = row_end;  // not at the row's height
    row_end_below.line_segs[1].vertical_pos += 1600;
    const Case cases[] = {
        // The source's line breaks are kept as they were stored.
        {"stored lines", lined_paragraph({{0, 1000}, {3, 1000}}), false, true},
        {"one stored line", text_paragraph("보이는 글"), false, true},
        {"some line with a height", lined_paragraph({{0, 0}, {3, 1000}}), false, true},
        // Segments that describe no layout of the text go.
        {"no line with a height", stale, true, true},
        {"first line not at the start", lined_paragraph({{2, 1000}, {4, 1000}}), true, true},
        {"lines out of order", lined_paragraph({{0, 1000}, {4, 1000}, {3, 1000}}), true, true},
        {"a line starting twice", lined_paragraph({{0, 1000}, {0, 1000}}), true, true},
        {"a line past the paragraph end", lined_paragraph({{0, 1000}, {6, 1000}}), true, true},
        {"a row ending in an empty piece", row_end, false, true},
        {"an empty piece left of the row's text", row_end_left, true, true},
        {"an empty piece further past the paragraph end", row_past_end, true, true},
        {"an empty piece below the row", row_end_below, true, true},
        // Only plain text paragraphs the composer did not set are touched.
        {"with a picture", with_picture, false, false},
        {"spaces", spaces, false, false},
        {"reflowed", reflowed, false, false},
    };
    for (const auto& c : cases) {
        std::vector<model::HwpParagraph> list = {c.p};
        clear_stale_line_segs(list);
        EXPECT_EQ(list[0].line_segs.empty(), c.cleared) << c.what;
        if (!c.cleared) {
            EXPECT_EQ(list[0].line_segs, c.p.line_segs) << c.what;
        }
        std::vector<model::HwpParagraph> plain = {c.p};
        clear_plain_line_segs(plain);
        EXPECT_EQ(plain[0].line_segs.empty(), c.plain_cleared) << c.what;
    }
    // Cells are walked; a table's own paragraph keeps its lines.
    model::HwpTable table;
    table.cells.resize(1);
    table.cells[0].paragraphs.push_back(stale);
    table.cells[0].paragraphs.push_back(lined_paragraph({{0, 1000}}));
    model::HwpParagraph holder = stale;
    holder.controls.push_back(model::Control::make<model::ControlKind::Table>(table));
    std::vector<model::HwpParagraph> list = {holder};
    clear_stale_line_segs(list);
    EXPECT_FALSE(list[0].line_segs.empty());
    EXPECT_TRUE(list[0].controls[0].table()->cells[0].paragraphs[0].line_segs.empty());
    EXPECT_EQ(list[0].controls[0].table()->cells[0].paragraphs[1].line_segs.size(), 1u);
}

TEST(Hwp5ExportPasses, TableControlHeaders) {
    model::HwpTable inner;
    inner.common.width = 1000;
    model::HwpTable outer;
    outer.raw_ctrl_data = {1, 2, 3};
    outer.cells.resize(1);
    model::HwpParagraph cell_paragraph = text_paragraph("");
    cell_paragraph.controls.push_back(model::Control::make<model::ControlKind::Table>(inner));
    outer.cells[0].paragraphs.push_back(cell_paragraph);
    model::HwpParagraph p = text_paragraph("");
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(outer));
    std::vector<model::HwpParagraph> list = {p};
    fill_table_ctrl_headers(list);
    const auto* t = list[0].controls[0].table();
    EXPECT_EQ(t->raw_ctrl_data, (model::Bytes{1, 2, 3}));
    const auto* nested = t->cells[0].paragraphs[0].controls[0].table();
    EXPECT_EQ(nested->raw_ctrl_data, serializer::common_obj_attr_bytes(inner.common).value());
    EXPECT_FALSE(nested->raw_ctrl_data.empty());
}

TEST(Hwp5ExportPasses, WholePreparation) {
    model::HwpDocument doc;
    model::BinDataEntry link, embedded;
    link.data_type = model::BinDataType::Link;
    link.abs_path = "a.png";
    embedded.data_type = model::BinDataType::Embedding;
    embedded.id = 1;
    embedded.extension = "png";
    embedded.abs_path = "stale";
    doc.doc_info.bin_data_list = {link, embedded};
    doc.sections.resize(3);
    doc.sections[0].section_def.column_gap = 1134;
    model::HwpParagraph first = text_paragraph("ab");
    first.char_count = 3;
    first.char_shapes.push_back({0, 0});
    first.char_shapes.push_back({1, 2});
    first.line_segs[0].line_height = 0;  // a line that describes no layout
    doc.sections[0].paragraphs.push_back(first);
    model::HwpParagraph has_def = text_paragraph("");
    has_def.controls.push_back(model::Control::make<model::ControlKind::SectionDef>(model::SectionDef{}));
    doc.sections[1].paragraphs.push_back(has_def);
    // Section 2 has no paragraphs.
    const std::string report = normalize_for_hwp5(doc, true);
    EXPECT_EQ(report,
              "bin_data_entries=1 memo_fields=0 section_defs=1 cleared_line_segs=1 table_headers=0 solid_fills=0 "
              "member_placements=0 ole_records=0 chart_storages=0 ole_storages=0");
    EXPECT_EQ(doc.doc_info.bin_data_list[0].attr, 0);
    EXPECT_EQ(doc.doc_info.bin_data_list[0].abs_path, "a.png");
    EXPECT_EQ(doc.doc_info.bin_data_list[1].attr, 0x0101);
    EXPECT_EQ(doc.doc_info.bin_data_list[1].status, 1);
    EXPECT_FALSE(doc.doc_info.bin_data_list[1].abs_path);
    EXPECT_EQ(doc.doc_info.bin_data_list[1].extension, "png");
    EXPECT_TRUE(doc.doc_info.modified);
    // The inserted section definition takes the first slot of the paragraph.
    const auto& p = doc.sections[0].paragraphs[0];
    ASSERT_EQ(p.controls.size(), 1u);
    EXPECT_EQ(p.controls[0].section_def()->column_gap, 1134);
    EXPECT_EQ(std::vector<uint32_t>(p.char_offsets.begin(), p.char_offsets.end()), (std::vector<uint32_t>{8, 9}));
    EXPECT_EQ(p.char_count, 11u);
    EXPECT_EQ(p.char_shapes[0].start, 0u);
    EXPECT_EQ(p.char_shapes[1].start, 9u);
    EXPECT_EQ(doc.sections[1].paragraphs[0].controls.size(), 1u);
    EXPECT_TRUE(doc.sections[2].paragraphs.empty());
    // Nothing changes for other sources; an unchanged entry leaves the flag alone.
    model::HwpDocument other;
    other.doc_info.bin_data_list = {link};
    EXPECT_EQ(normalize_for_hwp5(other, false), "source_format != Hwpx");
    normalize_for_hwp5(other, true);
    EXPECT_FALSE(other.doc_info.modified);
}

// A document read from HWPX keeps the line breaks its source stored: the
// HWP 5 file holds them as they were and reads back with the same lines, so
// that it is laid out as its source, not anew.
TEST(Hwp5ExportPasses, StoredLinesOfAnHwpxDocumentAreWritten) {
    auto blank = parser::parse_hwp5(blank_document_bytes());
    ASSERT_TRUE(blank);
    model::HwpDocument doc = std::move(*blank);
    model::HwpParagraph p = lined_paragraph({{0, 1000}, {3, 1000}});
    for (auto& s : p.line_segs) {
        s.text_height = 1000;
        s.baseline_distance = 850;
        s.line_spacing = 600;
        s.segment_width = 42520;
    }
    p.char_shapes = {{0, 0}};
    doc.sections[0].paragraphs.push_back(p);
    doc.sections[0].mark_modified();
    auto core = load_model(std::move(doc), SourceFormat::Hwpx);
    ASSERT_TRUE(core);
    const auto stored = core->document.sections[0].paragraphs.back().line_segs;
    ASSERT_EQ(stored, p.line_segs);
    auto written = export_hwp(*core);
    ASSERT_TRUE(written);
    auto back = parser::parse_hwp5(written->bytes);
    ASSERT_TRUE(back);
    ASSERT_FALSE(back->sections.empty());
    ASSERT_FALSE(back->sections[0].paragraphs.empty());
    EXPECT_EQ(back->sections[0].paragraphs.back().text, p.text);
    EXPECT_EQ(back->sections[0].paragraphs.back().line_segs, stored);
}

// An HWPX file that stores no lines (programs that write HWPX without laying
// it out) gets lines composed by drel. Written to HWP 5 they follow one
// another down the columns and start again at the top where drel's pages
// begin a column: had each paragraph's lines started at the top, a reader
// would take every paragraph for the start of a new column, and two columns
// of 14 paragraphs would come back as 7 pages.
TEST(Hwp5ExportPasses, ComposedLinesOfAnHwpxDocumentFollowOneAnother) {
    auto blank = parser::parse_hwp5(blank_document_bytes());
    ASSERT_TRUE(blank);
    model::HwpDocument doc = std::move(*blank);
    auto& paras = doc.sections[0].paragraphs;
    model::ColumnDef* columns = nullptr;
    for (auto& c : paras[0].controls)
        if (auto* cd = c.column_def()) columns = cd;
    ASSERT_NE(columns, nullptr);
    columns->column_count = 2;
    columns->same_width = true;
    columns->spacing = 1134;
    std::string words;
    for (int i = 0; i < 40; ++i) words += "가나다라마바사 ";
    for (int i = 0; i < 14; ++i) {
        model::HwpParagraph p = text_paragraph(words);
        p.char_count = 40 * 8 + 1;  // one code unit a syllable or space, and the paragraph end
        p.line_segs.clear();
        p.char_shapes = {{0, 0}};
        paras.push_back(std::move(p));
    }
    doc.sections[0].mark_modified();
    auto core = load_model(std::move(doc), SourceFormat::Hwpx);
    ASSERT_TRUE(core);
    const size_t pages = page_count(*core);
    ASSERT_GE(pages, 2u);
    ASSERT_LT(pages, 7u);
    auto written = export_hwp(*core);
    ASSERT_TRUE(written);
    auto back = load_document(written->bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(page_count(*back), pages);
    // The lines start again from the top only where a column begins, as
    // documents store them.
    size_t laid_columns = 0;
    for (const auto& page : core->pagination[0].pages) laid_columns += page.columns.size();
    size_t restarts = 0;
    int32_t last = 0;
    for (const auto& p : back->document.sections[0].paragraphs)
        for (const auto& seg : p.line_segs) {
            if (seg.vertical_pos < last) ++restarts;
            last = seg.vertical_pos;
        }
    EXPECT_EQ(restarts + 1, laid_columns);
}

// Where drel drew the body lines of a page: by paragraph, each line's top
// below its column's top and its piece's left edge (px). The lines whose
// text is `skip` (an object's caption) are left out.
std::map<size_t, std::vector<std::pair<double, double>>> drawn_lines(DocumentCore& core, uint32_t page,
                                                                     const std::string& skip = {}) {
    std::map<size_t, std::vector<std::pair<double, double>>> out;
    auto tree = build_page_tree(core, page, false);
    if (!tree) return out;
    for (const auto& body : tree->root.children) {
        if (!body.is(layout::RenderNodeKind::Body)) continue;
        for (const auto& column : body.children)
            for (const auto& line : column.children)
                if (const auto* tl = line.as<layout::TextLineNode>(); tl && tl->para_index && tl->segment) {
                    std::string text;
                    for (const auto& run : line.children)
                        if (const auto* r = run.as<layout::TextRunNode>()) text += r->text;
                    if (!skip.empty() && text == skip) continue;
                    out[size_t(*tl->para_index)].emplace_back(line.bbox.y - column.bbox.y, tl->segment->x);
                }
    }
    return out;
}

// Compares the lines a written file stores with the lines drel drew (within
// 1 px; their starts too when `starts`), and gives how many were compared.
size_t expect_stored_where_drawn(const std::map<size_t, std::vector<std::pair<double, double>>>& drawn,
                                 const std::vector<model::HwpParagraph>& stored, bool starts) {
    const auto px = [](int64_t v) { return double(v) * 96.0 / 7200.0; };
    size_t compared = 0;
    for (const auto& [para, lines] : drawn) {
        EXPECT_LT(para, stored.size());
        if (para >= stored.size()) continue;
        const auto& segs = stored[para].line_segs;
        EXPECT_EQ(segs.size(), lines.size()) << para;
        if (segs.size() != lines.size()) continue;
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_NEAR(px(segs[k].vertical_pos), lines[k].first, 1.0) << "paragraph " << para << " line " << k;
            if (starts)
                EXPECT_NEAR(px(segs[k].column_start), lines[k].second, 1.0) << "paragraph " << para << " line " << k;
            ++compared;
        }
    }
    return compared;
}

// The lines drel composes for an HWPX file that stores none are written
// where drel draws them for the source: each paragraph's spacing before and
// after between them, the lines after a table set between lines (and its
// empty paragraph's own line) below the table, and each line starting at its
// paragraph's left margin. A reader of the written file draws what drel drew.
TEST(Hwp5ExportPasses, ComposedLinesAreWrittenWhereDrelDrewThem) {
    auto blank = parser::parse_hwp5(blank_document_bytes());
    ASSERT_TRUE(blank);
    model::HwpDocument doc = std::move(*blank);
    auto& shapes = doc.doc_info.para_shapes;
    ASSERT_FALSE(shapes.empty());
    // The shapes keep their lengths at twice their HWPUNIT value.
    const struct {
        int32_t before, after, left, indent;  // HWPUNIT
    } kinds[] = {{0, 0, 0, 0}, {1200, 600, 0, 0}, {0, 1500, 2000, 0}, {800, 0, 3000, -1500}, {0, 0, 1000, 2000}};
    std::vector<uint16_t> ids;
    for (const auto& k : kinds) {
        model::ParaShape ps = shapes[0];
        ps.spacing_before = 2 * k.before;
        ps.spacing_after = 2 * k.after;
        ps.margin_left = 2 * k.left;
        ps.indent = 2 * k.indent;
        ids.push_back(uint16_t(shapes.size()));
        shapes.push_back(ps);
    }
    std::string words;
    for (int i = 0; i < 8; ++i) words += "가나다라마바사 ";
    const auto text = [&](uint16_t shape) {
        model::HwpParagraph p = text_paragraph(words);
        p.char_count = 8 * 8 + 1;
        p.line_segs.clear();
        p.char_shapes = {{0, 0}};
        p.para_shape_id = shape;
        return p;
    };
    // A two-row table set between lines, at the top of its empty paragraph.
    model::HwpTable t;
    t.common.treat_as_char = false;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.common.horz_rel_to = model::HorzRelTo::Column;
    t.common.vert_align = model::VertAlign::Top;
    t.common.width = 20000;
    t.common.height = 6000;
    t.rows = 2;
    t.cols = 1;
    t.padding = {510, 510, 141, 141};
    t.outer_margin = {283, 283, 283, 283};
    for (uint16_t r = 0; r < 2; ++r) {
        model::HwpCell c;
        c.row = r;
        c.row_span = c.col_span = 1;
        c.width = 20000;
        c.height = 3000;
        model::HwpParagraph cp = text_paragraph("가나다");
        cp.char_count = 4;
        cp.line_segs.clear();
        cp.char_shapes = {{0, 0}};
        c.paragraphs.push_back(std::move(cp));
        t.cells.push_back(std::move(c));
    }
    model::HwpParagraph host = model::new_empty_paragraph();
    host.line_segs.clear();
    host.char_count = 9;
    host.para_shape_id = ids[1];
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));

    auto& paras = doc.sections[0].paragraphs;
    for (size_t k = 0; k < ids.size(); ++k) paras.push_back(text(ids[k]));
    paras.push_back(std::move(host));
    for (size_t k = 0; k < ids.size(); ++k) paras.push_back(text(ids[k]));
    doc.sections[0].mark_modified();
    auto core = load_model(std::move(doc), SourceFormat::Hwpx);
    ASSERT_TRUE(core);
    ASSERT_EQ(page_count(*core), 1u);
    const auto drawn = drawn_lines(*core, 0);
    auto written = export_hwp(*core);
    ASSERT_TRUE(written);
    auto back = load_document(written->bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(page_count(*back), 1u);
    const auto& stored = back->document.sections[0].paragraphs;
    EXPECT_GE(expect_stored_where_drawn(drawn, stored, true), 2 * ids.size() + 1);
    // The empty paragraph's line stands below its table, and the next one below that.
    const size_t h = ids.size() + 1;
    EXPECT_TRUE(drawn.contains(h + 1));
}

// The lines drel composes in a cell of an HWPX file that stores none are
// written starting at their paragraph's left margin, as documents store
// them; a paragraph without a margin starts at the cell's left edge.
TEST(Hwp5ExportPasses, ComposedCellLinesAreWrittenFromTheirParagraphsLeftMargin) {
    auto blank = parser::parse_hwp5(blank_document_bytes());
    ASSERT_TRUE(blank);
    model::HwpDocument doc = std::move(*blank);
    auto& shapes = doc.doc_info.para_shapes;
    ASSERT_FALSE(shapes.empty());
    model::ParaShape indented = shapes[0];
    indented.margin_left = 2 * 1500;  // the shapes keep their lengths at twice their HWPUNIT value
    const uint16_t id = uint16_t(shapes.size());
    shapes.push_back(indented);
    model::HwpTable t;
    t.common.treat_as_char = false;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.common.horz_rel_to = model::HorzRelTo::Column;
    t.common.vert_align = model::VertAlign::Top;
    t.common.width = 20000;
    t.common.height = 3000;
    t.rows = 1;
    t.cols = 1;
    t.padding = {510, 510, 141, 141};
    model::HwpCell c;
    c.row_span = c.col_span = 1;
    c.width = 20000;
    c.height = 3000;
    for (const uint16_t shape : {uint16_t(0), id}) {
        model::HwpParagraph cp = text_paragraph("가나다");
        cp.char_count = 4;
        cp.line_segs.clear();
        cp.char_shapes = {{0, 0}};
        cp.para_shape_id = shape;
        c.paragraphs.push_back(std::move(cp));
    }
    t.cells.push_back(std::move(c));
    model::HwpParagraph host = text_paragraph("가나다");
    host.char_count = 9 + 3 + 1;
    host.char_offsets = {8, 9, 10};
    host.line_segs.clear();
    host.char_shapes = {{0, 0}};
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    doc.sections[0].paragraphs.push_back(std::move(host));
    doc.sections[0].mark_modified();
    auto core = load_model(std::move(doc), SourceFormat::Hwpx);
    ASSERT_TRUE(core);
    auto written = export_hwp(*core);
    ASSERT_TRUE(written);
    auto back = parser::parse_hwp5(written->bytes);
    ASSERT_TRUE(back);
    const auto& controls = back->sections.at(0).paragraphs.back().controls;
    ASSERT_FALSE(controls.empty());
    const model::HwpTable* table = controls[0].table();
    ASSERT_NE(table, nullptr);
    const auto& cell = table->cells.at(0).paragraphs;
    ASSERT_EQ(cell.size(), 2u);
    ASSERT_FALSE(cell[0].line_segs.empty());
    ASSERT_FALSE(cell[1].line_segs.empty());
    EXPECT_EQ(cell[0].line_segs[0].column_start, 0);
    EXPECT_EQ(cell[1].line_segs[0].column_start, 1500);
}

// The lines drel composes for a paragraph holding a picture or drawing
// object set top and bottom from its top are written below the object, its
// outer margins and a caption below it included, where drel draws them; the
// paragraphs after it follow on below those lines.
TEST(Hwp5ExportPasses, ComposedLinesBelowATopAndBottomObjectAreWrittenWhereDrelDrewThem) {
    std::string words;
    for (int i = 0; i < 8; ++i) words += "가나다라마바사 ";
    const auto text = [&] {
        model::HwpParagraph p = text_paragraph(words);
        p.char_count = 8 * 8 + 1;
        p.line_segs.clear();
        p.char_shapes = {{0, 0}};
        return p;
    };
    model::CommonObjAttr placed;
    placed.treat_as_char = false;
    placed.text_wrap = model::TextWrap::TopAndBottom;
    placed.vert_rel_to = model::VertRelTo::Para;
    placed.horz_rel_to = model::HorzRelTo::Column;
    placed.vert_align = model::VertAlign::Top;
    placed.width = 12000;
    placed.height = 9000;
    model::Caption caption;
    caption.direction = model::CaptionDirection::Bottom;
    caption.width = 12000;
    caption.gap = 850;
    const std::string caption_text = "그림 설명";
    model::HwpParagraph cp = text_paragraph(caption_text);
    cp.char_count = 6;
    cp.line_segs.clear();
    cp.char_shapes = {{0, 0}};
    caption.paragraphs.push_back(std::move(cp));
    const struct {
        const char* name;
        bool shape;           // a rectangle, else a picture
        bool with_caption;
        int16_t top, bottom;  // outer margins
    } cases[] = {
        {"picture", false, false, 0, 0},
        {"picture with margins and a caption below", false, true, 283, 1000},
        {"rectangle with margins", true, false, 0, 1500},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto blank = parser::parse_hwp5(blank_document_bytes());
        ASSERT_TRUE(blank);
        model::HwpDocument doc = std::move(*blank);
        model::CommonObjAttr cm = placed;
        cm.margins[2] = k.top;
        cm.margins[3] = k.bottom;
        model::Control object = model::Control::make<model::ControlKind::Picture>(model::Picture{});
        if (k.shape) {
            model::RectangleShape rect;
            rect.common = cm;
            if (k.with_caption) rect.drawing.caption = caption;
            object = model::Control::make<model::ControlKind::Shape>(model::ShapeObject{rect});
        } else {
            model::Picture pic;
            pic.common = cm;
            if (k.with_caption) pic.caption = caption;
            object = model::Control::make<model::ControlKind::Picture>(std::move(pic));
        }
        model::HwpParagraph host = text();
        host.char_count += 8;
        host.controls.push_back(std::move(object));
        auto& paras = doc.sections[0].paragraphs;
        paras.push_back(std::move(host));
        paras.push_back(text());
        paras.push_back(text());
        doc.sections[0].mark_modified();
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core);
        ASSERT_EQ(page_count(*core), 1u);
        const auto drawn = drawn_lines(*core, 0, caption_text);
        auto written = export_hwp(*core);
        ASSERT_TRUE(written);
        auto back = load_document(written->bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(page_count(*back), 1u);
        const auto& stored = back->document.sections[0].paragraphs;
        const auto px = [](int64_t v) { return double(v) * 96.0 / 7200.0; };
        const size_t h = stored.size() - 3;
        // The object's paragraph draws its text below the object.
        ASSERT_TRUE(drawn.contains(h));
        EXPECT_GE(drawn.at(h).front().first, px(placed.height + k.bottom) - 1.0);
        EXPECT_GE(expect_stored_where_drawn(drawn, stored, false), 6u);
        // Read back, the lines are drawn where they were drawn before.
        const auto again = drawn_lines(*back, 0, caption_text);
        for (const auto& [para, lines] : drawn) {
            ASSERT_TRUE(again.contains(para)) << para;
            ASSERT_EQ(again.at(para).size(), lines.size()) << para;
            for (size_t j = 0; j < lines.size(); ++j)
                EXPECT_NEAR(again.at(para)[j].first, lines[j].first, 1.0) << "paragraph " << para << " line " << j;
        }
    }
}

// The lines drel composes around a table or an object whose room the pages
// decide are written where drel draws them, on every page: below the rows of
// a table going on from the page (or column) before, and below a picture set
// top and bottom lower than its paragraph's first line. Read back, they are
// drawn where they were drawn before.
TEST(Hwp5ExportPasses, ComposedLinesAroundTablesAndLowerObjectsAreWrittenWhereDrelDrewThem) {
    std::string words;
    for (int i = 0; i < 8; ++i) words += "가나다라마바사 ";
    const auto text = [](const std::string& t) {
        model::HwpParagraph p = text_paragraph(t);
        p.char_count = uint32_t(base::utf16_length(t)) + 1;
        p.line_segs.clear();
        p.char_shapes = {{0, 0}};
        return p;
    };
    // A one-column table set between lines at its empty paragraph's top,
    // `rows` rows of 3000 HWPUNIT, cut at the page (or column) end.
    const auto long_table = [&](uint16_t rows) {
        model::HwpTable t;
        t.common.treat_as_char = false;
        t.common.text_wrap = model::TextWrap::TopAndBottom;
        t.common.vert_rel_to = model::VertRelTo::Para;
        t.common.horz_rel_to = model::HorzRelTo::Column;
        t.common.vert_align = model::VertAlign::Top;
        t.common.width = 12000;
        t.common.height = 3000u * rows;
        t.page_break = model::TablePageBreak::CellBreak;
        t.rows = rows;
        t.cols = 1;
        t.padding = {510, 510, 141, 141};
        for (uint16_t r = 0; r < rows; ++r) {
            model::HwpCell c;
            c.row = r;
            c.row_span = c.col_span = 1;
            c.width = 12000;
            c.height = 3000;
            c.paragraphs.push_back(text("가나다"));
            t.cells.push_back(std::move(c));
        }
        model::HwpParagraph host = model::new_empty_paragraph();
        host.line_segs.clear();
        host.char_count = 9;
        host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
        return host;
    };
    // A picture set top and bottom 4000 HWPUNIT below its paragraph's top,
    // the paragraph's lines running on past it.
    const auto lower_picture = [&] {
        model::Picture pic;
        pic.common.treat_as_char = false;
        pic.common.text_wrap = model::TextWrap::TopAndBottom;
        pic.common.vert_rel_to = model::VertRelTo::Para;
        pic.common.horz_rel_to = model::HorzRelTo::Column;
        pic.common.vert_align = model::VertAlign::Top;
        pic.common.vertical_offset = 4000;
        pic.common.width = 12000;
        pic.common.height = 9000;
        std::string many;
        for (int i = 0; i < 5; ++i) many += words;
        model::HwpParagraph host = text(many);
        host.char_count += 8;
        host.controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
        return host;
    };
    const struct {
        const char* name;
        uint16_t columns;
        uint16_t rows;  // of the table; none without
        bool picture;
    } cases[] = {
        {"table over two pages", 1, 25, false},
        {"table over two columns", 2, 24, false},
        {"picture below the first line", 1, 0, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto blank = parser::parse_hwp5(blank_document_bytes());
        ASSERT_TRUE(blank);
        model::HwpDocument doc = std::move(*blank);
        auto& paras = doc.sections[0].paragraphs;
        if (k.columns > 1)
            for (auto& c : paras[0].controls)
                if (auto* cd = c.column_def()) {
                    cd->column_count = k.columns;
                    cd->same_width = true;
                    cd->spacing = 1134;
                }
        paras.push_back(text(words));
        if (k.rows) paras.push_back(long_table(k.rows));
        if (k.picture) paras.push_back(lower_picture());
        for (int i = 0; i < 4; ++i) paras.push_back(text(words));
        doc.sections[0].mark_modified();
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core);
        const uint32_t pages = uint32_t(page_count(*core));
        ASSERT_EQ(pages, k.rows && k.columns == 1 ? 2u : 1u);
        // Written as HWP 5 and saved as HWPX.
        auto written = export_hwp(*core);
        ASSERT_TRUE(written);
        auto saved = save_hwpx(*core);
        ASSERT_TRUE(saved);
        for (const model::Bytes* bytes : {&written->bytes, &saved->bytes}) {
            SCOPED_TRACE(bytes == &written->bytes ? "HWP 5" : "HWPX");
            auto back = load_document(*bytes);
            ASSERT_TRUE(back);
            ASSERT_EQ(page_count(*back), pages);
            const auto& stored = back->document.sections[0].paragraphs;
            // The lines after the table, or of and after the picture's
            // paragraph, are the last five.
            size_t after = 0;
            for (uint32_t page = 0; page < pages; ++page) {
                const auto drawn = drawn_lines(*core, page);
                expect_stored_where_drawn(drawn, stored, false);
                for (const auto& [para, lines] : drawn) after += para + 5 >= stored.size() ? lines.size() : 0;
                const auto again = drawn_lines(*back, page);
                for (const auto& [para, lines] : drawn) {
                    ASSERT_TRUE(again.contains(para)) << para;
                    ASSERT_EQ(again.at(para).size(), lines.size()) << para;
                    for (size_t j = 0; j < lines.size(); ++j)
                        EXPECT_NEAR(again.at(para)[j].first, lines[j].first, 1.0)
                            << "paragraph " << para << " line " << j;
                }
            }
            EXPECT_GE(after, 8u);
        }
    }
}

// A table set in the line of a paragraph with text that does not fit below
// the page's lines goes on whole to the next page, the paragraph's text
// before it staying: its line is written at that page's top, the lines after
// it below it, as documents store them and as drel draws them.
TEST(Hwp5ExportPasses, ComposedLineOfATableGoingOnToTheNextPageIsWrittenAtItsTop) {
    auto blank = parser::parse_hwp5(blank_document_bytes());
    ASSERT_TRUE(blank);
    model::HwpDocument doc = std::move(*blank);
    const auto text = [](const std::string& t) {
        model::HwpParagraph p = text_paragraph(t);
        p.char_count = uint32_t(base::utf16_length(t)) + 1;
        p.line_segs.clear();
        p.char_shapes = {{0, 0}};
        return p;
    };
    model::HwpTable t;
    t.common.treat_as_char = true;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.width = 40000;
    t.common.height = 3000u * 10;
    t.rows = 10;
    t.cols = 1;
    t.padding = {510, 510, 141, 141};
    for (uint16_t r = 0; r < t.rows; ++r) {
        model::HwpCell c;
        c.row = r;
        c.row_span = c.col_span = 1;
        c.width = 40000;
        c.height = 3000;
        c.paragraphs.push_back(text("가나다"));
        t.cells.push_back(std::move(c));
    }
    // "가나다", the table, "라마": the table takes eight code units after
    // the third character.
    model::HwpParagraph host = text("가나다라마");
    host.char_count += 8;
    host.char_offsets = {0, 1, 2, 11, 12};
    host.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    auto& paras = doc.sections[0].paragraphs;
    for (int i = 0; i < 30; ++i) paras.push_back(text("가나다라마바사"));
    paras.push_back(std::move(host));
    paras.push_back(text("가나다라마바사"));
    doc.sections[0].mark_modified();
    auto core = load_model(std::move(doc), SourceFormat::Hwpx);
    ASSERT_TRUE(core);
    ASSERT_EQ(page_count(*core), 2u);
    auto written = export_hwp(*core);
    ASSERT_TRUE(written);
    auto back = load_document(written->bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(page_count(*back), 2u);
    const auto& stored = back->document.sections[0].paragraphs;
    const size_t h = stored.size() - 2;
    const auto& segs = stored[h].line_segs;
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_GT(segs[0].vertical_pos, 0);  // the text, on the first page
    EXPECT_EQ(segs[1].vertical_pos, 0);  // the table's line, at the next page's top
    // The text after the table, where drel draws it on that page.
    EXPECT_GE(segs[2].vertical_pos, segs[1].line_height + segs[1].line_spacing);
    const auto drawn = drawn_lines(*core, 1);
    const auto px = [](int64_t v) { return double(v) * 96.0 / 7200.0; };
    ASSERT_TRUE(drawn.contains(h) && drawn.contains(h + 1));
    EXPECT_NEAR(px(segs[2].vertical_pos), drawn.at(h).front().first, 1.0);
    ASSERT_FALSE(stored[h + 1].line_segs.empty());
    EXPECT_NEAR(px(stored[h + 1].line_segs[0].vertical_pos), drawn.at(h + 1).front().first, 1.0);
}

TEST(Hwp5ExportPasses, WhatAnHwp5RecordCannotHoldIsBroughtToItsForm) {
    auto blank = parser::parse_hwp5(blank_document_bytes());
    ASSERT_TRUE(blank);
    model::HwpDocument doc = std::move(*blank);
    const size_t first_fill = doc.doc_info.border_fills.size();
    // Border fills: a brush without face colour (no kind, solid part held),
    // a plain solid fill and an empty one.
    model::BorderFill faceless;
    faceless.fill.solid = model::SolidFill{0xFFFFFFFF, 0x000000, -1};
    model::BorderFill solid;
    solid.fill.fill_type = model::FillType::Solid;
    solid.fill.solid = model::SolidFill{0x00FF00, 0, -1};
    for (const auto& bf : {faceless, solid, model::BorderFill{}}) doc.doc_info.border_fills.push_back(bf);
    // A group holding a rectangle and a nested group with a line, each with
    // a placement of its own.
    model::CommonObjAttr placed;
    placed.width = 4118;
    placed.height = 2150;
    placed.horizontal_offset = 3050;
    placed.text_wrap = model::TextWrap::TopAndBottom;
    model::RectangleShape rect;
    rect.common = placed;
    model::LineShape line;
    line.common = placed;
    model::GroupShape inner;
    inner.common = placed;
    inner.children.push_back(model::ShapeObject{line});
    model::GroupShape outer;
    outer.common = placed;
    outer.children = {model::ShapeObject{rect}, model::ShapeObject{inner}};
    auto& p = doc.sections[0].paragraphs[0];
    const size_t at = p.controls.size();
    p.controls.push_back(model::Control::make<model::ControlKind::Shape>(model::ShapeObject{outer}));
    // OLE objects, one without record bytes (as another reader makes them)
    // and one with kept bytes whose extent and BinData id say otherwise.
    model::OleShape ole;
    ole.extent_x = 7200;
    ole.extent_y = 3600;
    ole.bin_data_id = 1;
    model::OleShape kept_ole = ole;
    kept_ole.raw = model::Bytes(26, 0x5A);
    const size_t ole_at = p.controls.size();
    p.controls.push_back(model::Control::make<model::ControlKind::Shape>(model::ShapeObject{ole}));
    p.controls.push_back(model::Control::make<model::ControlKind::Shape>(model::ShapeObject{kept_ole}));
    if (!p.control_data.empty()) p.control_data.resize(p.controls.size());

    const std::string report = prepare_hwpx_for_hwp5(doc);
    EXPECT_NE(report.find("solid_fills=1 member_placements=3 ole_records=2"), std::string::npos) << report;
    auto ole_of = [](const model::HwpDocument& d, size_t at) {
        return *d.sections[0].paragraphs[0].controls[at].shape()->get_if<model::OleShape>();
    };
    // The prepared copy holds the bytes the file will.
    EXPECT_EQ(ole_of(doc, ole_at).raw, serializer::ole_record_bytes(ole));
    EXPECT_EQ(ole_of(doc, ole_at + 1).raw, serializer::ole_record_bytes(kept_ole));
    EXPECT_EQ(ole_of(doc, ole_at + 1).raw[20], 0x5A);  // kept bytes beyond the fields stay
    const auto& fills = doc.doc_info.border_fills;
    EXPECT_EQ(fills[first_fill].fill.fill_type, model::FillType::Solid);
    EXPECT_EQ(fills[first_fill].fill.solid->background_color, 0xFFFFFFFFu);
    EXPECT_EQ(fills[first_fill + 1].fill.solid->background_color, 0x00FF00u);
    EXPECT_EQ(fills[first_fill + 2].fill.fill_type, model::FillType::None);
    EXPECT_TRUE(doc.doc_info.modified);
    const auto& group = *doc.sections[0].paragraphs[0].controls[at].shape()->get_if<model::GroupShape>();
    EXPECT_EQ(group.common.width, 4118u);  // the whole object keeps its placement
    EXPECT_EQ(group.children[0].common().width, 0u);
    const auto& nested = *group.children[1].get_if<model::GroupShape>();
    EXPECT_EQ(nested.common.text_wrap, model::TextWrap::Square);
    EXPECT_EQ(nested.children[0].common().horizontal_offset, 0);

    // Written and read back, the prepared document keeps what it says.
    auto written = serializer::serialize_hwp5(doc);
    ASSERT_TRUE(written) << serializer::fmt_serialize_error(written.error());
    auto back = parser::parse_hwp5(written->bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->doc_info.border_fills.size(), first_fill + 3);
    EXPECT_EQ(back->doc_info.border_fills[first_fill].fill.fill_type, model::FillType::Solid);
    EXPECT_EQ(back->doc_info.border_fills[first_fill].fill.solid->background_color, 0xFFFFFFFFu);
    EXPECT_EQ(back->doc_info.border_fills[first_fill + 2].fill.fill_type, model::FillType::None);
    const auto* read_group = back->sections[0].paragraphs[0].controls[at].shape();
    ASSERT_NE(read_group, nullptr);
    const auto& read_members = read_group->get_if<model::GroupShape>()->children;
    ASSERT_EQ(read_members.size(), 2u);
    EXPECT_EQ(read_members[0].common().width, 0u);
    for (size_t k : {ole_at, ole_at + 1}) EXPECT_EQ(ole_of(*back, k).raw, ole_of(doc, k).raw) << k;
}

// An HWPX chart part shown by an OLE object goes into an OLE storage of its
// own (an HWP 5 file has no item for a chart part): read back, the object
// names a storage whose chart stream is the part.
TEST(Hwp5ExportPasses, ChartOfAnOleObjectIsStoredInAnOleStorage) {
    auto blank = parser::parse_hwp5(blank_document_bytes());
    ASSERT_TRUE(blank);
    model::HwpDocument doc = std::move(*blank);
    const size_t entries = doc.doc_info.bin_data_list.size();
    const std::string xml_a = "<c:chartSpace>a</c:chartSpace>";
    const std::string xml_b = "<c:chartSpace>b</c:chartSpace>";
    model::OleShape ole;
    ole.extent_x = 7200;
    ole.extent_y = 7200;
    ole.bin_data_id = 60001;
    model::OleShape other = ole;
    other.bin_data_id = 60002;
    auto& p = doc.sections[0].paragraphs[0];
    const size_t at = p.controls.size();
    p.controls.push_back(model::Control::make<model::ControlKind::Shape>(model::ShapeObject{ole}));
    p.controls.push_back(model::Control::make<model::ControlKind::Shape>(model::ShapeObject{other}));
    if (!p.control_data.empty()) p.control_data.resize(p.controls.size());
    auto bytes = [](const std::string& s) { return model::Bytes(s.begin(), s.end()); };
    doc.bin_data_contents.push_back(model::BinDataContent::in_memory(60001, bytes(xml_a), "ooxml_chart"));
    doc.bin_data_contents.push_back(model::BinDataContent::in_memory(60002, bytes(xml_b), "ooxml_chart"));
    doc.bin_data_contents.push_back(model::BinDataContent::in_memory(60003, bytes(xml_b), "ooxml_chart"));  // shown by none

    const std::string report = prepare_hwpx_for_hwp5(doc);
    EXPECT_NE(report.find("chart_storages=2"), std::string::npos) << report;
    ASSERT_EQ(doc.doc_info.bin_data_list.size(), entries + 2);
    for (size_t i = entries; i < entries + 2; ++i) {
        EXPECT_EQ(doc.doc_info.bin_data_list[i].data_type, model::BinDataType::Storage);
        EXPECT_EQ(doc.doc_info.bin_data_list[i].extension, "OLE");
    }
    const auto unshown = std::find_if(doc.bin_data_contents.begin(), doc.bin_data_contents.end(),
                                       [](const auto& c) { return c.bin_data_id == 60003; });
    EXPECT_NE(unshown, doc.bin_data_contents.end());

    auto written = serializer::serialize_hwp5(doc);
    ASSERT_TRUE(written) << serializer::fmt_serialize_error(written.error());
    auto back = parser::parse_hwp5(written->bytes);
    ASSERT_TRUE(back);
    auto chart_of = [&](const model::OleShape& o) -> std::string {
        const auto entry = std::find_if(back->doc_info.bin_data_list.begin(), back->doc_info.bin_data_list.end(),
                                        [&](const auto& e) { return e.id == o.bin_data_id; });
        if (entry == back->doc_info.bin_data_list.end() || entry->data_type != model::BinDataType::Storage) return "";
        for (const auto& c : back->bin_data_contents) {
            if (c.bin_data_id != o.bin_data_id) continue;
            const auto stored = c.bin_data_shared_bytes_limited(1 << 20);
            if (!stored) return "";
            auto contents = parser::read_ole_chart(*stored);
            if (!contents || !contents->chart_xml) return "";
            return std::string(contents->chart_xml->begin(), contents->chart_xml->end());
        }
        return "";
    };
    const auto& controls = back->sections[0].paragraphs[0].controls;
    ASSERT_GT(controls.size(), at + 1);
    const auto* read_ole = controls[at].shape()->get_if<model::OleShape>();
    ASSERT_NE(read_ole, nullptr);
    EXPECT_EQ(chart_of(*read_ole), xml_a);
    const auto* read_other = controls[at + 1].shape()->get_if<model::OleShape>();
    ASSERT_NE(read_other, nullptr);
    EXPECT_EQ(chart_of(*read_other), xml_b);
}

// An OLE object read from a package has its compound file as an embedded
// item, as the package stores it (the length of an HWP 5 storage stream in
// front) or bare; written as HWP 5 such an item is a storage, read back with
// the same compound file. Embedded items that are no compound file, or that
// no OLE object shows, stay as they are.
TEST(Hwp5ExportPasses, CompoundFilesOfOleObjectsFromAPackageBecomeStorages) {
    auto blank = parser::parse_hwp5(blank_document_bytes());
    ASSERT_TRUE(blank);
    model::HwpDocument doc = std::move(*blank);
    const platform::CfbStreamInput stream{"Contents", model::Bytes{1, 2, 3, 4, 5}};
    auto cfb = platform::write_compound_file(std::span(&stream, 1));
    ASSERT_TRUE(cfb);
    model::Bytes prefixed;
    const auto n = static_cast<uint32_t>(cfb->size());
    for (int k = 0; k < 4; ++k) prefixed.push_back(static_cast<uint8_t>(n >> (8 * k)));
    prefixed.insert(prefixed.end(), cfb->begin(), cfb->end());
    struct Item {
        uint16_t id;
        model::Bytes bytes;
        bool shown;
        model::BinDataType expected;
    };
    const std::vector<Item> items = {
        {201, prefixed, true, model::BinDataType::Storage},
        {202, *cfb, true, model::BinDataType::Storage},
        {203, model::Bytes{'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, model::BinDataType::Embedding},
        {204, *cfb, false, model::BinDataType::Embedding},
    };
    auto& p = doc.sections[0].paragraphs[0];
    for (const auto& item : items) {
        model::BinDataEntry e;
        e.data_type = model::BinDataType::Embedding;
        e.id = item.id;
        e.extension = "ole";
        doc.doc_info.bin_data_list.push_back(e);
        doc.bin_data_contents.push_back(model::BinDataContent::in_memory(item.id, item.bytes, "ole"));
        if (!item.shown) continue;
        model::OleShape ole;
        ole.extent_x = 7200;
        ole.extent_y = 7200;
        ole.bin_data_id = item.id;
        p.controls.push_back(model::Control::make<model::ControlKind::Shape>(model::ShapeObject{ole}));
    }
    if (!p.control_data.empty()) p.control_data.resize(p.controls.size());

    const std::string report = prepare_hwpx_for_hwp5(doc);
    EXPECT_NE(report.find("ole_storages=2"), std::string::npos) << report;
    auto written = serializer::serialize_hwp5(doc);
    ASSERT_TRUE(written) << serializer::fmt_serialize_error(written.error());
    auto back = parser::parse_hwp5(written->bytes);
    ASSERT_TRUE(back);
    for (const auto& item : items) {
        SCOPED_TRACE(item.id);
        const auto entry = std::find_if(back->doc_info.bin_data_list.begin(), back->doc_info.bin_data_list.end(),
                                        [&](const auto& e) { return e.id == item.id; });
        ASSERT_NE(entry, back->doc_info.bin_data_list.end());
        EXPECT_EQ(entry->data_type, item.expected);
        const auto content = std::find_if(back->bin_data_contents.begin(), back->bin_data_contents.end(),
                                          [&](const auto& c) { return c.bin_data_id == item.id; });
        ASSERT_NE(content, back->bin_data_contents.end());
        const auto stored = content->bin_data_shared_bytes_limited(1 << 20);
        ASSERT_TRUE(stored);
        // A storage reads back as its compound file, the other items as written.
        const model::Bytes& expected = item.expected == model::BinDataType::Storage ? *cfb : item.bytes;
        EXPECT_EQ(model::Bytes(stored->begin(), stored->end()), expected);
    }
}

// An HWP 5 OLE storage saved as HWPX is kept as the authoring program keeps
// one (its compound file behind the length, listed as "application/ole",
// not embedded) and named as no loss; saved as HWP 5 again it is a storage
// holding the same compound file. A storage no object shows is named lost.
TEST(Hwp5ExportPasses, OleStoragesKeepTheirKindThroughAPackage) {
    auto blank = parser::parse_hwp5(blank_document_bytes());
    ASSERT_TRUE(blank);
    model::HwpDocument doc = std::move(*blank);
    const platform::CfbStreamInput stream{"Contents", model::Bytes{1, 2, 3, 4, 5}};
    auto cfb = platform::write_compound_file(std::span(&stream, 1));
    ASSERT_TRUE(cfb);
    model::Bytes prefixed;
    const auto n = static_cast<uint32_t>(cfb->size());
    for (int k = 0; k < 4; ++k) prefixed.push_back(static_cast<uint8_t>(n >> (8 * k)));
    prefixed.insert(prefixed.end(), cfb->begin(), cfb->end());
    auto& p = doc.sections[0].paragraphs[0];
    for (uint16_t id : {1, 2}) {
        model::BinDataEntry e;
        e.data_type = model::BinDataType::Storage;
        e.attr = 0x0002;
        e.id = id;
        e.extension = "OLE";
        doc.doc_info.bin_data_list.push_back(e);
        doc.bin_data_contents.push_back(model::BinDataContent::in_memory(id, *cfb, "OLE"));
    }
    model::OleShape ole;
    ole.extent_x = 7200;
    ole.extent_y = 7200;
    ole.bin_data_id = 1;
    p.controls.push_back(model::Control::make<model::ControlKind::Shape>(model::ShapeObject{ole}));
    if (!p.control_data.empty()) p.control_data.resize(p.controls.size());

    auto package = serializer::hwpx::serialize_hwpx(doc);
    ASSERT_TRUE(package) << serializer::fmt_serialize_error(package.error());
    size_t kind_losses = 0;
    for (const auto& l : package->losses)
        if (l.kind == "BinData kind") {
            ++kind_losses;
            EXPECT_TRUE(l.text.starts_with("1 ")) << l.text;
        }
    EXPECT_EQ(kind_losses, 1u);
    auto zip = platform::ZipArchive::open_borrowed(package->bytes);
    ASSERT_TRUE(zip);
    auto hpf = zip->read("Contents/content.hpf");
    ASSERT_TRUE(hpf);
    const std::string listing(hpf->begin(), hpf->end());
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        const std::string href = "BinData/image" + std::to_string(id) + ".OLE";
        EXPECT_NE(listing.find("href=\"" + href + "\" media-type=\"application/ole\" isEmbeded=\"0\""),
                  std::string::npos)
            << listing;
        auto stored = zip->read(href);
        ASSERT_TRUE(stored);
        EXPECT_EQ(model::Bytes(stored->begin(), stored->end()), prefixed);
    }

    auto core = load_document(package->bytes);
    ASSERT_TRUE(core);
    auto written = export_hwp(*core);
    ASSERT_TRUE(written);
    auto back = parser::parse_hwp5(written->bytes);
    ASSERT_TRUE(back);
    for (uint16_t id : {1, 2}) {
        SCOPED_TRACE(id);
        const auto entry = std::find_if(back->doc_info.bin_data_list.begin(), back->doc_info.bin_data_list.end(),
                                        [&](const auto& e) { return e.id == id; });
        ASSERT_NE(entry, back->doc_info.bin_data_list.end());
        EXPECT_EQ(entry->data_type, id == 1 ? model::BinDataType::Storage : model::BinDataType::Embedding);
        const model::BinDataContent* content = back->find_bin_data(id);
        ASSERT_NE(content, nullptr);
        const auto bytes = content->bin_data_shared_bytes_limited(1 << 20);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(model::Bytes(bytes->begin(), bytes->end()), id == 1 ? *cfb : prefixed);
    }
}

// Fields of four kinds, each holding its text: an untouched click-here
// field showing its guide text, a click-here field typed into, a hyperlink
// and a date.
std::string field_runs() {
    auto field = [](int id, const std::string& type, const std::string& params, const std::string& text) {
        return "<hp:run charPrIDRef=\"0\"><hp:ctrl><hp:fieldBegin id=\"" + std::to_string(id) + "\" type=\"" + type +
               "\" name=\"\" editable=\"1\"><hp:parameters cnt=\"2\" name=\"\">" + params +
               "</hp:parameters></hp:fieldBegin></hp:ctrl><hp:t>" + text +
               "</hp:t><hp:ctrl><hp:fieldEnd beginIDRef=\"" + std::to_string(id) + "\"/></hp:ctrl></hp:run>";
    };
    auto click_here = [](int prop) {
        return "<hp:integerParam name=\"Prop\">" + std::to_string(prop) +
               "</hp:integerParam><hp:stringParam name=\"Command\">Clickhere:set:40:Direction:wstring:17:"
               "이곳을 눌러 성명을 적으십시오. HelpState:wstring:0: </hp:stringParam>";
    };
    return "<hp:run charPrIDRef=\"0\"><hp:t>앞 </hp:t></hp:run>" +
           field(1, "CLICK_HERE", click_here(9), "이곳을 눌러 성명을 적으십시오.") +
           "<hp:run charPrIDRef=\"0\"><hp:t>, </hp:t></hp:run>" + field(2, "CLICK_HERE", click_here(0x8009), "홍길동") +
           field(3, "HYPERLINK", "<hp:stringParam name=\"Command\">http\\://a.kr/;1;0;0;</hp:stringParam>", "누리집") +
           field(4, "DATE", "<hp:stringParam name=\"Command\">yyyy년</hp:stringParam>", "2026년") +
           "<hp:run charPrIDRef=\"0\"><hp:t> 뒤</hp:t></hp:run>";
}

// A document holding those fields in a body paragraph, a table cell, a text
// box, a footnote and a header.
std::vector<uint8_t> fields_everywhere_hwpx() {
    const std::string p = "<hp:p paraPrIDRef=\"0\">" + field_runs() + "</hp:p>";
    const std::string sub_list = "<hp:subList>" + p + "</hp:subList>";
    const std::string body =
        "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:secPr><hp:pagePr width=\"59528\" height=\"84188\">"
        "<hp:margin left=\"8504\" right=\"8504\" top=\"5668\" bottom=\"4252\" header=\"4252\" footer=\"4252\" "
        "gutter=\"0\"/></hp:pagePr></hp:secPr><hp:ctrl><hp:header applyPageType=\"BOTH\">" + sub_list +
        "</hp:header></hp:ctrl></hp:run>" + field_runs() +
        "<hp:run charPrIDRef=\"0\"><hp:ctrl><hp:footNote number=\"1\" instId=\"7001\">" + sub_list +
        "</hp:footNote></hp:ctrl></hp:run></hp:p>"
        "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:tbl rowCnt=\"1\" colCnt=\"1\" pageBreak=\"CELL\" "
        "repeatHeader=\"0\" textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"30000\" height=\"2000\"/><hp:pos "
        "treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" vertAlign=\"TOP\" "
        "horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/><hp:tr><hp:tc>" + sub_list +
        "<hp:cellAddr colAddr=\"0\" rowAddr=\"0\"/><hp:cellSpan colSpan=\"1\" rowSpan=\"1\"/><hp:cellSz "
        "width=\"30000\" height=\"2000\"/><hp:cellMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/></hp:tc>"
        "</hp:tr></hp:tbl></hp:run></hp:p>"
        "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:rect ratio=\"0\" textWrap=\"TOP_AND_BOTTOM\"><hp:sz "
        "width=\"30000\" height=\"4000\"/><hp:pos treatAsChar=\"1\" vertRelTo=\"PARA\" horzRelTo=\"PARA\" "
        "vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/><hp:orgSz width=\"30000\" "
        "height=\"4000\"/><hp:curSz width=\"30000\" height=\"4000\"/><hp:drawText lastWidth=\"29000\">" + sub_list +
        "<hp:textMargin left=\"283\" right=\"283\" top=\"283\" bottom=\"283\"/></hp:drawText><hc:pt0 x=\"0\" "
        "y=\"0\"/><hc:pt1 x=\"30000\" y=\"0\"/><hc:pt2 x=\"30000\" y=\"4000\"/><hc:pt3 x=\"0\" y=\"4000\"/></hp:rect>"
        "</hp:run></hp:p>";
    return drel::testing::plain_hwpx(body);
}

// The kind and text of every field of the document, as its reader reads
// them, in walk order.
std::vector<std::string> field_texts(const model::HwpDocument& doc) {
    std::vector<std::string> out;
    for (const auto& section : doc.sections)
        model::for_each_paragraph_deep(section.paragraphs, [&](const model::HwpParagraph& p) {
            const std::u32string chars = base::utf8_to_utf32(p.text);
            for (const auto& r : p.field_ranges) {
                const model::Field* f = r.control_idx < p.controls.size() ? p.controls[r.control_idx].field() : nullptr;
                if (!f || r.end_char_idx > chars.size() || r.start_char_idx > r.end_char_idx) continue;
                out.push_back(std::to_string(int(f->field_type)) + ":" +
                              base::utf32_to_utf8(chars.substr(r.start_char_idx, r.end_char_idx - r.start_char_idx)));
            }
        });
    return out;
}

// Every way a document is saved keeps the text inside its fields, wherever
// they stand; the guide text an untouched click-here field shows, which the
// load takes out, goes back into the file.
TEST(Hwp5Export, TextInsideFieldsIsWrittenOnEveryRoad) {
    const std::vector<uint8_t> hwpx = fields_everywhere_hwpx();
    auto read = parser::parse_document(hwpx);
    ASSERT_TRUE(read);
    const std::vector<std::string> expected = field_texts(*read);
    // Body, cell, text box, note and header: four fields each.
    ASSERT_EQ(expected.size(), 20u);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "8:이곳을 눌러 성명을 적으십시오."), 5);

    auto source = load_document(hwpx);
    ASSERT_TRUE(source);
    auto as_hwp5 = export_hwp(*source);
    ASSERT_TRUE(as_hwp5);
    auto hwp5 = load_document(as_hwp5->bytes);
    ASSERT_TRUE(hwp5);
    // An HWP 5 document whose section was changed is written from the model.
    DocumentCore edited = *load_document(as_hwp5->bytes);
    for (auto& section : edited.document.sections) section.mark_modified();

    enum class To { Hwp5, Hwpx };
    struct Road {
        const char* what;
        const DocumentCore* core;
        To to;
    };
    const Road roads[] = {
        {"HWPX to HWP 5", &*source, To::Hwp5},           {"HWPX to HWPX", &*source, To::Hwpx},
        {"HWP 5 to HWP 5, kept section", &*hwp5, To::Hwp5}, {"HWP 5 to HWP 5, written section", &edited, To::Hwp5},
        {"HWP 5 to HWPX", &*hwp5, To::Hwpx},
    };
    for (const Road& road : roads) {
        std::vector<uint8_t> bytes;
        if (road.to == To::Hwp5) {
            auto written = export_hwp(*road.core);
            ASSERT_TRUE(written) << road.what;
            bytes = std::move(written->bytes);
        } else {
            auto saved = save_hwpx(*road.core);
            ASSERT_TRUE(saved) << road.what;
            bytes = std::move(saved->bytes);
        }
        auto back = parser::parse_document(bytes);
        ASSERT_TRUE(back) << road.what;
        EXPECT_EQ(field_texts(*back), expected) << road.what;
        // Loaded, the file is the document it was saved from.
        auto loaded = load_document(bytes);
        ASSERT_TRUE(loaded) << road.what;
        EXPECT_EQ(field_texts(loaded->document), field_texts(road.core->document)) << road.what;
    }
    // The load took the guide text out of the body's and the cell's field;
    // the saves left the open documents as they were.
    const std::vector<std::string> loaded = field_texts(source->document);
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "8:"), 2);
    EXPECT_EQ(field_texts(hwp5->document), loaded);
}

TEST(BlankDocument, IsBuiltByOurOwnCode) {
    const std::vector<uint8_t> rebuilt = cli::build_blank_hwp5();
    const auto committed = blank_document_bytes();
    EXPECT_EQ(rebuilt, std::vector<uint8_t>(committed.begin(), committed.end()))
        << "run build/tools/make_samples --blank-cpp src/document_core/blank_document_data.cpp";
    auto cf = platform::CompoundFile::open(committed, platform::CfbMode::Strict);
    ASSERT_TRUE(cf);
    for (const char* p : {"/FileHeader", "/DocInfo", "/BodyText/Section0", "/PrvText", "/PrvImage",
                          "/\x05HwpSummaryInformation", "/DocOptions/_LinkDoc", "/Scripts/JScriptVersion",
                          "/Scripts/DefaultJScript"})
        EXPECT_TRUE(cf->is_stream(p)) << p;
    auto png = cf->read("/PrvImage");
    ASSERT_TRUE(png);
    EXPECT_EQ(std::vector<uint8_t>(png->begin(), png->begin() + 4), (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
}

TEST(BlankDocument, CreateAndExport) {
    DocumentCore core = new_empty_document();
    core.events.push_back(DocumentEvent{});
    auto info = create_blank_document(core);
    ASSERT_TRUE(info) << to_string(info.error());
    EXPECT_NE(info->find("\"version\":\"5.1.0.1\",\"sectionCount\":1,\"pageCount\":1"), std::string::npos) << *info;
    EXPECT_EQ(core.document.sections.size(), 1u);
    ASSERT_EQ(core.document.sections[0].paragraphs.size(), 1u);
    EXPECT_TRUE(core.document.sections[0].paragraphs[0].text.empty());
    EXPECT_EQ(page_count(core), 1u);
    EXPECT_EQ(core.source_format, SourceFormat::Hwp5);
    EXPECT_EQ(core.events.size(), 1u);
    EXPECT_EQ(core.document.doc_info.styles.size(), 22u);
    EXPECT_EQ(core.document.doc_info.para_shapes.size(), 20u);
    EXPECT_EQ(core.document.doc_info.char_shapes.size(), 7u);

    auto written = export_hwp(core);
    ASSERT_TRUE(written) << to_string(written.error());
    EXPECT_TRUE(written->losses.empty());
    auto back = load_document(written->bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->document.sections.size(), 1u);
    EXPECT_EQ(back->document.sections[0].paragraphs.size(), 1u);
    EXPECT_EQ(page_count(*back), 1u);
    EXPECT_EQ(render_page_svg_unwrap(*back, 0), render_page_svg_unwrap(core, 0));
}

TEST(BlankDocument, ReviewEntriesAndExport) {
    struct Case {
        std::string entry;
        bool refused;
    };
    const Case cases[] = {
        {"__drel_review_original", true},
        {"__drel_review_original_copy", false},
        {"__drel_review_resolved", false},
    };
    for (const auto& c : cases) {
        auto core = load_document(cli::build_sample_hwp5());
        ASSERT_TRUE(core);
        core->document.extra_entries.push_back({c.entry, {1}});
        auto written = export_hwp(*core);
        EXPECT_EQ(!written, c.refused) << c.entry;
        if (!written)
            EXPECT_EQ(to_string(written.error()), "렌더링 오류: " + std::string(kUnresolvedReviewExportError));
    }
}

}  // namespace
}  // namespace drel::core
