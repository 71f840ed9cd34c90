// Layout and SVG drawing of a long table nested in a table cut over pages: a
// document whose only paragraph holds a one-row table whose cell holds a
// table of ROWS one-line rows (one or two levels deep), loaded, paginated
// and drawn page by page as the export-svg command does. The outer row runs
// over many pages; the time per thousand rows stays flat as the nested
// table grows when each page costs what it shows.
//
//   bench_nested_table [ROWS ...]   (default: 500 1000 2000 4000)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/hwp5_export.h"
#include "document_core/page_rendering.h"
#include "parser/hwp5.h"

#include "bench_support.h"

using namespace drel;

namespace {

constexpr int32_t kLine = 1000;  // HWPUNIT: the stored height of a line of text

model::LineSeg line_seg(int32_t vpos, uint32_t text_start = 0) {
    model::LineSeg s;
    s.text_start = text_start;
    s.vertical_pos = vpos;
    s.line_height = kLine;
    s.text_height = kLine;
    s.baseline_distance = kLine * 85 / 100;
    s.line_spacing = 600;
    s.segment_width = 20000;
    return s;
}

model::HwpParagraph text_paragraph(const std::string& text) {
    model::HwpParagraph p;
    p.text = text;
    for (uint32_t i = 0; i < text.size(); ++i) p.char_offsets.push_back(i);
    p.char_count = uint32_t(text.size() + 1);
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    p.line_segs.push_back(line_seg(0));
    return p;
}

model::HwpCell table_cell(uint16_t row, std::vector<model::HwpParagraph> paragraphs) {
    model::HwpCell c;
    c.row = row;
    c.row_span = 1;
    c.col_span = 1;
    c.width = 30000;
    c.height = kLine + 282;
    c.border_fill_id = 1;
    c.paragraphs = std::move(paragraphs);
    return c;
}

model::HwpTable table_of(std::vector<model::HwpCell> cells) {
    model::HwpTable t;
    t.common.treat_as_char = false;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.common.vert_align = model::VertAlign::Top;
    t.common.width = 30000;
    t.page_break = model::TablePageBreak::CellBreak;
    t.cols = 1;
    t.border_fill_id = 1;
    t.padding = {141, 141, 141, 141};
    t.cells = std::move(cells);
    model::fit_table_to_cells(t);
    model::rebuild_cell_grid(t);
    return t;
}

// A paragraph holding only `t`, its line as tall as `height` HWPUNIT.
model::HwpParagraph table_paragraph(model::HwpTable t, int32_t height) {
    model::HwpParagraph p;
    model::LineSeg s = line_seg(0);
    s.line_height = height;
    p.line_segs.push_back(s);
    p.char_count = 9;
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    return p;
}

// The blank document with its paragraph holding a one-row table around a
// table of `rows` rows of text, `depth` tables deep (1 or 2).
std::optional<model::HwpDocument> nested_table_document(size_t rows, int depth) {
    const auto blank = core::blank_document_bytes();
    auto doc = parser::parse_document(blank);
    if (!doc || doc->sections.empty() || doc->sections[0].paragraphs.empty()) return std::nullopt;
    std::vector<model::HwpCell> cells;
    for (size_t r = 0; r < rows; ++r)
        cells.push_back(table_cell(uint16_t(r), {text_paragraph("row " + std::to_string(r))}));
    const int32_t height = int32_t(rows) * (kLine + 282);
    model::HwpTable t = table_of(std::move(cells));
    for (int d = 0; d < depth; ++d) t = table_of({table_cell(0, {table_paragraph(std::move(t), height)})});
    auto& section = doc->sections[0];
    model::HwpParagraph host = table_paragraph(std::move(t), height);
    // The section's own controls stay in the first paragraph.
    host.controls.insert(host.controls.begin(), section.paragraphs[0].controls.begin(),
                         section.paragraphs[0].controls.end());
    host.char_count += uint32_t(8 * section.paragraphs[0].controls.size());
    host.para_shape_id = section.paragraphs[0].para_shape_id;
    section.paragraphs.assign(1, std::move(host));
    return std::move(*doc);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<size_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    if (sizes.empty()) sizes = {500, 1000, 2000, 4000};
    for (const int depth : {1, 2}) {
        double first_rate = 0.0;
        for (const size_t rows : sizes) {
            auto doc = nested_table_document(rows, depth);
            if (!doc) {
                std::fprintf(stderr, "blank document unreadable\n");
                return 1;
            }
            const double t0 = bench::thread_cpu_seconds();
            auto core = core::load_model(std::move(*doc), core::SourceFormat::Hwp5);
            if (!core) {
                std::fprintf(stderr, "load failed: %s\n", core::to_string(core.error()).c_str());
                return 1;
            }
            const double t1 = bench::thread_cpu_seconds();
            const uint32_t pages = core::page_count(*core);
            size_t bytes = 0;
            for (uint32_t i = 0; i < pages; ++i)
                if (auto svg = core::render_page_svg(*core, i)) bytes += svg->size();
            const double t2 = bench::thread_cpu_seconds();
            const double per_k = (t2 - t1) / (double(rows) / 1000.0) * 1e3;
            if (first_rate == 0.0) first_rate = per_k;
            std::printf("%zu rows %d deep: %u pages, %.1f MB of SVG; load %.2f s, pages %.2f s; %.1f ms per 1000 "
                        "rows (%.2fx the first size)\n",
                        rows, depth + 1, pages, double(bytes) / 1e6, t1 - t0, t2 - t1, per_k, per_k / first_rate);
        }
    }
    return 0;
}
