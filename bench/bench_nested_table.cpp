// Layout and SVG drawing of tables cut over pages, loaded, paginated and
// drawn page by page as the export-svg command does. Each case grows one
// size; the time per thousand (rows, lines) stays flat as it grows when each
// page costs what it shows.
//
//   nested   a one-row table whose cell holds a table of SIZE one-line rows
//            (one or two levels deep)
//   guides   the same two levels deep, drawn with the guides of invisible
//            borders
//   far      tables nested four deep, each with a second cell SIZE rows
//            below its first (the rows between empty)
//   farguides  the same drawn with the guides of invisible borders
//   lines    a one-row table whose cell holds one paragraph of SIZE lines
//            (in the cell itself, or in a one-row table in it)
//   long     a table of SIZE one-line rows, itself cut over pages
//   rownest  a table of SIZE rows, each cell holding a table of three
//            one-line rows
//
//   bench_nested_table [--svg DIR] [--write DIR] [CASE ...] [SIZE ...]
//
// Without a case every case runs; without a size each its default sizes.
// --svg writes every page drawn to DIR/CASE-SIZE-DEPTH/NNNN.svg (to compare
// the drawing of two builds byte for byte); --write saves each document as
// DIR/CASE-SIZE-DEPTH.hwp (to time and draw it with the command-line tool).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/hwp5_export.h"
#include "document_core/page_rendering.h"
#include "parser/hwp5.h"
#include "serializer/hwp5.h"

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

// The blank document with its one paragraph holding `t`, its line `height`
// HWPUNIT tall.
std::optional<model::HwpDocument> document_around(model::HwpTable t, int32_t height) {
    const auto blank = core::blank_document_bytes();
    auto doc = parser::parse_document(blank);
    if (!doc || doc->sections.empty() || doc->sections[0].paragraphs.empty()) return std::nullopt;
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

// A one-row table around a table of `rows` rows of text, `depth` tables deep
// (1 or 2).
std::optional<model::HwpDocument> nested_table_document(size_t rows, int depth) {
    std::vector<model::HwpCell> cells;
    for (size_t r = 0; r < rows; ++r)
        cells.push_back(table_cell(uint16_t(r), {text_paragraph("row " + std::to_string(r))}));
    const int32_t height = int32_t(rows) * (kLine + 282);
    model::HwpTable t = table_of(std::move(cells));
    for (int d = 0; d < depth; ++d) t = table_of({table_cell(0, {table_paragraph(std::move(t), height)})});
    return document_around(std::move(t), height);
}

// Tables nested `depth` deep, each with a second cell in row `far` (the rows
// between hold no cell).
std::optional<model::HwpDocument> far_cell_document(size_t far, int depth) {
    model::HwpTable t = table_of({table_cell(0, {text_paragraph("inner")})});
    for (int d = 0; d < depth; ++d) {
        model::HwpTable outer =
            table_of({table_cell(0, {table_paragraph(std::move(t), kLine)}),
                      table_cell(uint16_t(far), {text_paragraph("far " + std::to_string(d))})});
        t = std::move(outer);
    }
    return document_around(std::move(t), kLine);
}

// A one-row table whose cell holds one paragraph of `lines` stored lines,
// `depth` tables deep (1: in the cell of the table cut over pages).
std::optional<model::HwpDocument> long_cell_paragraph_document(size_t lines, int depth) {
    model::HwpParagraph p;
    constexpr int32_t kPitch = kLine + 600;
    for (size_t k = 0; k < lines; ++k) {
        const std::string word = "line " + std::to_string(k) + " ";
        p.line_segs.push_back(line_seg(int32_t(k) * kPitch, uint32_t(p.text.size())));
        for (size_t i = 0; i < word.size(); ++i) p.char_offsets.push_back(uint32_t(p.text.size() + i));
        p.text += word;
    }
    p.char_count = uint32_t(p.text.size() + 1);
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    const int32_t height = int32_t(lines) * kPitch;
    model::HwpTable t = table_of({table_cell(0, {std::move(p)})});
    for (int d = 1; d < depth; ++d) t = table_of({table_cell(0, {table_paragraph(std::move(t), height)})});
    return document_around(std::move(t), height);
}

// A table of `rows` rows, each cell holding a table of three one-line rows.
std::optional<model::HwpDocument> row_nested_document(size_t rows) {
    constexpr int32_t kInner = 3 * (kLine + 282);
    std::vector<model::HwpCell> cells;
    for (size_t r = 0; r < rows; ++r) {
        std::vector<model::HwpCell> inner;
        for (uint16_t k = 0; k < 3; ++k)
            inner.push_back(table_cell(k, {text_paragraph("row " + std::to_string(r) + "." + std::to_string(k))}));
        model::HwpCell c = table_cell(uint16_t(r), {table_paragraph(table_of(std::move(inner)), kInner)});
        c.height = kInner + 282;
        cells.push_back(std::move(c));
    }
    return document_around(table_of(std::move(cells)), int32_t(rows) * (kInner + 282));
}

struct Case {
    const char* name;
    std::vector<size_t> sizes;
    std::vector<int> depths;
    bool guides = false;
    const char* unit;
};

std::optional<model::HwpDocument> document_for(const Case& c, size_t size, int depth) {
    if (!std::strncmp(c.name, "far", 3)) return far_cell_document(size, depth);
    if (!std::strcmp(c.name, "lines")) return long_cell_paragraph_document(size, depth);
    if (!std::strcmp(c.name, "rownest")) return row_nested_document(size);
    return nested_table_document(size, depth);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Case> cases = {{"nested", {500, 1000, 2000, 4000}, {1, 2}, false, "rows"},
                               {"guides", {500, 1000, 2000, 4000}, {2}, true, "rows"},
                               {"far", {250, 500, 1000, 2000}, {4}, false, "rows"},
                               {"farguides", {250, 500, 1000, 2000}, {4}, true, "rows"},
                               {"lines", {1000, 2000, 4000, 8000}, {1, 2}, false, "lines"},
                               {"long", {2500, 5000, 10000, 20000}, {0}, false, "rows"},
                               {"rownest", {250, 500, 1000, 2000}, {1}, false, "rows"}};
    std::vector<size_t> sizes;
    std::vector<std::string> names;
    std::filesystem::path svg_dir, write_dir;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--svg") && i + 1 < argc) svg_dir = argv[++i];
        else if (!std::strcmp(argv[i], "--write") && i + 1 < argc) write_dir = argv[++i];
        else if (argv[i][0] >= '0' && argv[i][0] <= '9') sizes.push_back(std::strtoull(argv[i], nullptr, 10));
        else names.push_back(argv[i]);
    }
    for (const Case& c : cases) {
        if (!names.empty() && std::find(names.begin(), names.end(), c.name) == names.end()) continue;
        for (const int depth : c.depths) {
            double first_rate = 0.0;
            for (const size_t size : sizes.empty() ? c.sizes : sizes) {
                auto doc = document_for(c, size, depth);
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
                core->show_transparent_borders = c.guides;
                double t1 = bench::thread_cpu_seconds();
                const uint32_t pages = core::page_count(*core);
                const std::string tag = std::string(c.name) + "-" + std::to_string(size) + "-" + std::to_string(depth);
                if (!write_dir.empty()) {
                    std::filesystem::create_directories(write_dir);
                    // Written from the model: the blank document's kept streams
                    // would stand for its one empty paragraph.
                    model::HwpDocument copy = core->document;
                    serializer::drop_kept_forms(copy, serializer::KeptForms::All);
                    if (auto file = serializer::serialize_hwp5(copy)) {
                        std::ofstream(write_dir / (tag + ".hwp"), std::ios::binary)
                            .write(reinterpret_cast<const char*>(file->bytes.data()), std::streamsize(file->bytes.size()));
                    } else {
                        std::fprintf(stderr, "%s: not saved\n", tag.c_str());
                    }
                    t1 = bench::thread_cpu_seconds();
                }
                std::filesystem::path dir;
                if (!svg_dir.empty()) {
                    dir = svg_dir / tag;
                    std::filesystem::create_directories(dir);
                }
                size_t bytes = 0;
                for (uint32_t i = 0; i < pages; ++i)
                    if (auto svg = core::render_page_svg(*core, i)) {
                        bytes += svg->size();
                        if (!dir.empty()) {
                            char name[32];
                            std::snprintf(name, sizeof name, "%04u.svg", i + 1);
                            std::ofstream(dir / name, std::ios::binary) << *svg;
                        }
                    }
                const double t2 = bench::thread_cpu_seconds();
                const double per_k = (t2 - t1) / (double(size) / 1000.0) * 1e3;
                if (first_rate == 0.0) first_rate = per_k;
                std::printf("%s: %zu %s %d deep: %u pages, %.1f MB of SVG; load %.2f s, pages %.2f s; %.1f ms per "
                            "1000 %s (%.2fx the first size)\n",
                            c.name, size, c.unit, depth + 1, pages, double(bytes) / 1e6, t1 - t0, t2 - t1, per_k,
                            c.unit, per_k / first_rate);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
