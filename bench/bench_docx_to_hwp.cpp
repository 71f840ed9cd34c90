// DOCX to HWP conversion: the export-marker readers over a mebibyte of
// valid records (object and positional forms); the body mappers over 20,000
// paragraphs, 200 tables of 20 × 10 cells and 500 list paragraphs (in two
// documents, as one would pass the conversion's step budget); and the
// corpus DOCX files through the DOCX reader and the conversion, the largest
// that converts timed on its own; chart frames: 200 spec charts each
// finding its kept twin among 200 kept chart packages, and 20 kept charts
// carried with their related parts.
//   bench_docx_to_hwp [CORPUS_DIR]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "docx/read/reader.h"
#include "word/doc/paragraph.h"
#include "worker/word_to_hwp/driver.h"
#include "worker/word_to_hwp/export_markers.h"
#include "worker/word_to_hwp/graphic_frames.h"
#include "worker/word_to_hwp/native_parts.h"

using namespace mirn::word_to_hwp;
using drel::bench::thread_cpu_seconds;

namespace {

// Records until the payload passes 1 MiB.
std::string payload(bool positional) {
    std::string out = positional ? "[1,[" : R"({"version":1,"items":[)";
    for (unsigned i = 0; out.size() < (size_t{1} << 20); ++i) {
        if (i) out += ',';
        const std::string path = "[" + std::to_string(i % 7) + ",0,1," + std::to_string(i) + "]";
        const std::string digest(64, "0123456789abcdef"[i % 16]);
        out += positional ? "[{\"part\":" + std::to_string(i) + "}," + path + "," + std::to_string(i) + ",12,120.25,40," +
                                "\"" + digest + "\"]"
                          : "{\"story\":{\"part\":" + std::to_string(i) + "},\"path\":" + path + ",\"objectIndex\":" +
                                std::to_string(i) + ",\"textBoxId\":12,\"widthPt\":120.25,\"heightPt\":40," +
                                "\"targetModelHash\":\"" + digest + "\"}";
    }
    out += positional ? "]]" : "]}";
    return out;
}

void bench_markers() {
    for (const bool positional : {false, true}) {
        const std::string text = payload(positional);
        double best = 1e9;
        size_t records = 0;
        for (int run = 0; run < 20; ++run) {
            const double start = thread_cpu_seconds();
            const auto got = read_measured_box_markers(text);
            best = std::min(best, thread_cpu_seconds() - start);
            if (!got) std::abort();
            records = got->items.size();
        }
        std::printf("markers %-10s %zu bytes, %zu records: %.3f ms, %.0f MB/s\n",
                    positional ? "positional" : "object", text.size(), records, best * 1e3, text.size() / best / 1e6);
    }
}

namespace doc = tressel::doc;

// The document-level mappers let everything through: only the body is timed.
WordToHwpMappers body_mappers() {
    WordToHwpMappers m = default_word_to_hwp_mappers();
    m.apply_export_markers = [](const doc::WordDocument&, mirn::worker::ExportReport&) -> Status { return {}; };
    m.convert_metadata_to_hwp = [](WordToHwpContext&) -> Status { return {}; };
    m.convert_embedded_fonts_to_hwp = [](WordToHwpContext&) -> Status { return {}; };
    m.convert_settings_to_hwp = [](WordToHwpContext&) -> Status { return {}; };
    return m;
}

// Paragraphs of a few formats, tables of 20 rows × 10 cells and paragraphs
// of a two-level list.
doc::WordDocument body_document(size_t paragraphs, size_t tables, size_t list_paragraphs) {
    doc::WordDocument word = doc::new_word_document();
    word.body.clear();
    doc::AbstractNum list;
    list.id = 1;
    for (int i = 0; i < 9; ++i) list.levels.push_back(doc::default_list_level());
    word.numbering.abstract_nums.push_back(list);
    word.numbering.nums.push_back(doc::NumInstance{1, 1, {}, {}});
    for (size_t i = 0; i < paragraphs; ++i) {
        doc::CharProps run;
        run.bold = i % 3 == 0;
        run.size = static_cast<float>(10 + i % 4);
        doc::Paragraph p = doc::paragraph_from_text("Paragraph " + std::to_string(i) + " with some text\tand a tab", run);
        p.props.indent_left = static_cast<float>(i % 5) * 6.0f;
        word.body.push_back(doc::make_block(std::move(p)));
    }
    for (size_t t = 0; t < tables; ++t) {
        doc::Table table;
        table.grid.assign(10, 40.0f);
        for (int r = 0; r < 20; ++r) {
            doc::Row row;
            for (int c = 0; c < 10; ++c) {
                doc::Cell cell;
                cell.blocks = {doc::make_block(doc::paragraph_from_text("r" + std::to_string(r) + "c" + std::to_string(c), {}))};
                row.cells.push_back(std::move(cell));
            }
            table.rows.push_back(std::move(row));
        }
        word.body.push_back(doc::make_block(std::move(table)));
    }
    for (size_t i = 0; i < list_paragraphs; ++i) {
        doc::Paragraph p = doc::paragraph_from_text("Item " + std::to_string(i), {});
        p.props.numbering = doc::NumRef{1, static_cast<uint8_t>(i % 2)};
        word.body.push_back(doc::make_block(std::move(p)));
    }
    return word;
}

void bench_body() {
    const WordToHwpMappers mappers = body_mappers();
    const doc::WordDocument first = body_document(20'000, 100, 500);
    const doc::WordDocument second = body_document(0, 100, 0);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        double took = 0;
        for (const doc::WordDocument* word : {&first, &second}) {
            mirn::worker::ExportReport report;
            const double start = thread_cpu_seconds();
            const auto hwp = convert_word_to_hwp(*word, report, mappers);
            took += thread_cpu_seconds() - start;
            if (!hwp) {
                std::printf("body: %s\n", hwp.error().c_str());
                std::abort();
            }
        }
        best = std::min(best, took);
    }
    std::printf("body: 20000 paragraphs, 200 tables of 20 x 10 cells, 500 list paragraphs: %.3f ms\n", best * 1e3);
}

void bench_corpus(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir / "docx"))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    std::ranges::sort(files);
    size_t converted = 0;
    std::filesystem::path largest;
    uintmax_t largest_size = 0;
    double total = 0;
    for (const auto& file : files) {
        const auto bytes = drel::bench::read_file(file);
        const auto word = tressel::docx::read_docx(bytes);
        if (!word) continue;
        mirn::worker::ExportReport report;
        const double start = thread_cpu_seconds();
        const auto hwp = convert_word_to_hwp(*word, report);
        total += thread_cpu_seconds() - start;
        if (!hwp) continue;
        ++converted;
        if (std::filesystem::file_size(file) > largest_size) {
            largest_size = std::filesystem::file_size(file);
            largest = file;
        }
    }
    std::printf("corpus: %zu DOCX files, %zu convert, conversion %.3f ms in all\n", files.size(), converted,
                total * 1e3);
    if (largest.empty()) return;
    const auto bytes = drel::bench::read_file(largest);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const double start = thread_cpu_seconds();
        const auto word = tressel::docx::read_docx(bytes);
        mirn::worker::ExportReport report;
        const auto hwp = convert_word_to_hwp(*word, report);
        best = std::min(best, thread_cpu_seconds() - start);
    }
    std::printf("largest converting: %s (%ju bytes): read and convert %.3f ms\n", largest.filename().c_str(),
                largest_size, best * 1e3);
}

// ---- Chart frames -----------------------------------------------------------

doc::ChartSpec bench_chart_spec(size_t i) {
    doc::ChartSpec spec;
    spec.categories = {"Category 1", "Category 2", "Category 3", "Category 4"};
    for (size_t s = 0; s < 3; ++s) {
        doc::ChartSeries series{"Series " + std::to_string(s + 1), {}};
        for (size_t c = 0; c < 4; ++c) series.values.push_back(double(i) + double(s * 4 + c) / 10.0);
        spec.series.push_back(std::move(series));
    }
    return spec;
}

doc::Graphic bench_chart_graphic(doc::ChartSpec spec) {
    doc::Graphic g;
    g.kind = doc::GraphicKind::Chart;
    g.chart = std::move(spec);
    g.w = 360;
    g.h = 216;
    return g;
}

// The kept parts of a one-chart document written by this system, every
// part name moved under `folder`; the chart part's new name in `chart`.
void add_kept_chart(doc::WordDocument& word, std::string& manifest, const doc::ChartSpec& spec,
                    const std::string& folder, std::string& chart) {
    auto rebound = rebind_native_graphic(bench_chart_graphic(spec), 360, 216);
    if (!rebound) std::abort();
    auto parts = read_native_part_manifest(rebound->side_data);
    if (!parts) std::abort();
    for (const auto& [name, entry] : *parts) {
        manifest += "P\t" + folder + name + "\t" + entry.content_type + "\n";
        word.side_data[folder + name] = rebound->side_data.at(name);
        if (entry.content_type == kChartContentType) chart = folder + name;
    }
    for (const auto& [name, entry] : *parts)
        for (const auto& r : entry.refs)
            manifest += "R\t" + folder + name + "\t" + r.id + "\t" + r.kind + "\t" + folder + r.target + "\tI\n";
}

doc::BlockRef frame_paragraph(doc::Graphic g) {
    doc::obj::Graphic frame;
    frame.w = g.w;
    frame.h = g.h;
    frame.graphic = doc::Shared<doc::Graphic>(std::move(g));
    doc::Paragraph p = doc::paragraph_from_text("", {});
    if (!doc::para_insert_object(p, 0, doc::InlineObject{std::move(frame)}, {})) std::abort();
    return doc::make_block(std::move(p));
}

// `spec_charts` frames holding only their specs, each with a kept twin;
// `kept_charts` frames naming their kept chart parts.
doc::WordDocument chart_document(size_t spec_charts, size_t kept_charts) {
    doc::WordDocument word = doc::new_word_document();
    word.body.clear();
    std::string manifest;
    for (size_t i = 0; i < spec_charts + kept_charts; ++i) {
        std::string chart;
        add_kept_chart(word, manifest, bench_chart_spec(i), "kept" + std::to_string(i) + "/", chart);
        doc::Graphic g = bench_chart_graphic(bench_chart_spec(i));
        if (i >= spec_charts) {
            doc::Embedded source;
            source.xml = "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"rId1\"/>";
            source.refs = {{"rId1", std::string(kChartRelationshipType), chart, false}};
            g.chart.reset();
            g.source = doc::Shared<doc::Embedded>(std::move(source));
        }
        word.body.push_back(frame_paragraph(std::move(g)));
    }
    word.side_data[std::string(kKeptManifestKey)] =
        std::make_shared<const std::vector<uint8_t>>(manifest.begin(), manifest.end());
    return word;
}

void bench_charts() {
    const WordToHwpMappers mappers = body_mappers();
    const struct {
        const char* name;
        size_t spec, kept;
    } runs[] = {{"200 spec charts with kept twins", 200, 0}, {"20 kept charts", 0, 20}};
    for (const auto& r : runs) {
        const doc::WordDocument word = chart_document(r.spec, r.kept);
        double best = 1e9;
        size_t extra = 0;
        for (int run = 0; run < 3; ++run) {
            mirn::worker::ExportReport report;
            const double start = thread_cpu_seconds();
            const auto hwp = convert_word_to_hwp(word, report, mappers);
            best = std::min(best, thread_cpu_seconds() - start);
            if (!hwp) {
                std::printf("charts: %s: %s\n", r.name, hwp.error().c_str());
                return;
            }
            extra = hwp->extra_entries.size();
            if (report.output.charts != r.spec + r.kept) std::abort();
        }
        std::printf("charts: %s: %.3f ms (%zu package entries)\n", r.name, best * 1e3, extra);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench_markers();
    bench_body();
    bench_charts();
    const auto dir = drel::bench::corpus_dir(argc, argv);
    if (!dir.empty()) bench_corpus(dir);
    return 0;
}
