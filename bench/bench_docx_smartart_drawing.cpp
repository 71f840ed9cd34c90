// SmartArt drawing parts read into graphic items (one core, CPU time): each
// corpus drawing part, a hostile 8 MiB drawing (10,000 shapes in nested
// groups, paragraphs of 4,096 spans), and a 100-item diagram drawn from its
// spec.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_support.h"
#include "docx/package.h"
#include "docx/smart_art/drawing_shapes.h"
#include "docx/xml.h"

using namespace tressel;

// Only the first of the three measurements needs files. With no corpus directory the loop is
// skipped, and the two inputs built here are still timed.
int main(int argc, char** argv) {
    const std::vector<doc::Rgb> palette = {{0, 0, 0},     {255, 255, 255}, {14, 40, 65},  {232, 232, 232},
                                           {21, 96, 130}, {233, 113, 50},  {25, 107, 36}, {15, 158, 213},
                                           {160, 43, 147}, {78, 167, 46},  {70, 120, 134}, {150, 96, 125}};
    const auto corpus = drel::bench::corpus_dir(argc, argv);
    if (!corpus.empty()) {
        for (const auto& e : std::filesystem::directory_iterator(corpus / "docx")) {
            const auto bytes = drel::bench::read_file(e.path());
            auto parts = docx::open_package(bytes);
            if (!parts) continue;
            for (const auto& [name, data] : *parts) {
                if (!name.starts_with("word/diagrams/drawing")) continue;
                // The view points into the opened package's own bytes without a copy, so `parts`
                // has to outlive the readings below.
                const std::string_view xml(reinterpret_cast<const char*>(data->data()), data->size());
                const double t0 = drel::bench::thread_cpu_seconds();
                size_t n = 0;
                // Parsing is repeated inside the loop, so the printed figure, the average of 20
                // passes, covers XML parsing as well as shape reading.
                for (int r = 0; r < 20; ++r) n = docx::read_smartart_drawing_shapes(*docx::read_xml_limited(xml), palette, 400, 300, {}).size();
                std::printf("%s %s: %zu items in %.3f ms (target 2)\n", e.path().stem().c_str(), name.c_str(), n,
                            (drel::bench::thread_cpu_seconds() - t0) * 1000 / 20);
            }
        }
    }
    // Hostile: 10,000 shapes in groups 8 deep, a few with paragraphs of 4,096 spans.
    std::string long_runs;
    // The sizes cycle from 800 to 849, so two neighbouring runs never share a format and cannot be
    // treated as one longer run.
    for (int i = 0; i < 4'100; ++i) long_runs += fmt::format("<a:r><a:rPr sz=\"{}\"/><a:t>w{} </a:t></a:r>", 800 + i % 50, i);
    const auto shape = [](int i, const std::string& runs) {
        return fmt::format("<dsp:sp><dsp:spPr><a:xfrm rot=\"{}\"><a:off x=\"{}\" y=\"{}\"/><a:ext cx=\"90000\" cy=\"60000\"/>"
                           "</a:xfrm><a:prstGeom prst=\"gear6\"><a:avLst/></a:prstGeom></dsp:spPr><dsp:txBody><a:p>{}</a:p>"
                           "</dsp:txBody></dsp:sp>",
                           i * 1000, i * 1000, i * 500, runs);
    };
    std::string shapes;
    // Shapes 0, 400, 800 and 1,200 get the long paragraph, so each copy of this block holds four
    // of them among 1,250 shapes.
    for (int i = 0; i < 1'250; ++i) shapes += shape(i, i % 400 == 0 ? long_runs : "<a:r><a:t>short</a:t></a:r>");
    std::string tree = shapes;
    // Each pass wraps the tree so far in one group and appends another copy of the block beside
    // it. Seven passes give 8 × 1,250 = 10,000 shapes, the first copy inside seven groups and the
    // last in none. Every group maps a child extent of 1 to 2, so the innermost shapes are scaled
    // by 2^7 = 128.
    for (int d = 0; d < 7; ++d)
        tree = "<dsp:grpSp><dsp:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2\" cy=\"2\"/><a:chOff x=\"0\" y=\"0\"/>"
               "<a:chExt cx=\"1\" cy=\"1\"/></a:xfrm></dsp:grpSpPr>" + tree + "</dsp:grpSp>" + shapes;
    const std::string hostile =
        "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree>" + tree + "</dsp:spTree></dsp:drawing>";
    // Three clock readings split the work: t0 to `parsed` is the XML parser, `parsed` to `read`
    // the shape reader. The target applies to their sum.
    double t0 = drel::bench::thread_cpu_seconds();
    const auto root = docx::read_xml_limited(hostile);
    const double parsed = drel::bench::thread_cpu_seconds();
    const auto items = docx::read_smartart_drawing_shapes(*root, palette, 400, 300, {});
    const double read = drel::bench::thread_cpu_seconds();
    std::printf("hostile drawing %.1f MB: parsed in %.1f ms, %zu items in %.1f ms; %.1f ms in all (target 500)\n",
                hostile.size() / 1e6, (parsed - t0) * 1000, items.size(), (read - parsed) * 1000, (read - t0) * 1000);
    // A 100-item diagram from its spec.
    doc::SmartArtSpec spec;
    spec.layout = doc::SmartArtLayout::BasicList;
    // Items 1, 4, 7 and so on up to 100 get 0 in the second field, 34 in all; the other 66 get 1.
    for (int i = 0; i < 100; ++i) spec.items.push_back({fmt::format("Item number {}", i + 1), static_cast<uint8_t>(i % 3 == 0 ? 0 : 1), {}});
    t0 = drel::bench::thread_cpu_seconds();
    size_t n = 0;
    for (int r = 0; r < 10; ++r) n = docx::render_smartart_shapes(spec, palette, 400, 300).size();
    // Seconds × 1000 / 10 runs gives milliseconds per drawing, hence the factor of 100.
    std::printf("100-item diagram drawn from its spec: %zu items in %.2f ms (target 30)\n", n,
                (drel::bench::thread_cpu_seconds() - t0) * 100);
}
