// Drawing readers on hostile input: a 1 MiB VML path made of cubic segments
// (flattened into 8 points each, most of them past the point limits) and a
// custom geometry of many long paths. Prints CPU time and peak heap a run.
//   bench_docx_drawing
#include <cstdio>
#include <string>

#include "bench_heap.h"
#include "bench_support.h"
#include "docx/drawing/freeform.h"
#include "docx/xml.h"

using namespace drel::bench;
using namespace tressel::docx;

namespace {

template <class F>
void measure(const char* name, int runs, F&& f) {
    f();  // warm
    double best = 1e9;
    int64_t peak = 0;
    for (int i = 0; i < runs; ++i) {
        const int64_t before = heap_live.load();
        heap_peak.store(before);
        heap_counting.store(true);
        const double t = thread_cpu_seconds();
        f();
        best = std::min(best, thread_cpu_seconds() - t);
        heap_counting.store(false);
        peak = std::max(peak, heap_peak.load() - before);
    }
    std::printf("%-34s %8.2f ms  peak heap %8.2f MiB\n", name, best * 1e3, static_cast<double>(peak) / 1048576.0);
}

}  // namespace

int main() {
    // Cubic segments with a fresh subpath every 5,000 segments, so both the
    // point and the path limits are reached.
    std::string cubic = "m0,0";
    for (int i = 0; cubic.size() < kVmlPathMaxChars; ++i) {
        if (i % 5000 == 0) cubic += "m" + std::to_string(i % 997) + ",0";
        cubic += "c1,2,3,4,5,6";
    }
    std::string numbers = "m0,0l";
    while (numbers.size() < kVmlPathMaxChars) numbers += "123456789,-987654321,";
    std::string subpaths;
    while (subpaths.size() < kVmlPathMaxChars) subpaths += "m1,1l2,2x";
    size_t points = 0;
    measure("VML path, cubic segments (1 MiB)", 20, [&] {
        auto v = parse_vml_path(cubic, "1000,1000", std::nullopt, 100, 100);
        points = 0;
        if (v)
            for (const auto& p : v->drawing.paths) points += p.pts.size();
    });
    std::printf("%-34s %zu points kept\n", "", points);
    measure("VML path, numbers only (1 MiB)", 20, [&] { (void)parse_vml_path(numbers, std::nullopt, std::nullopt, 100, 100); });
    measure("VML path, short subpaths (1 MiB)", 20, [&] { (void)parse_vml_path(subpaths, std::nullopt, std::nullopt, 100, 100); });

    std::string geom = "<a:spPr xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:custGeom><a:pathLst>";
    for (int p = 0; p < 300; ++p) {
        geom += "<a:path w=\"1000\" h=\"1000\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>";
        for (int i = 0; i < 800; ++i) geom += "<a:cubicBezTo><a:pt x=\"1\" y=\"2\"/><a:pt x=\"3\" y=\"4\"/><a:pt x=\"5\" y=\"6\"/></a:cubicBezTo>";
        geom += "</a:path>";
    }
    geom += "</a:pathLst></a:custGeom></a:spPr>";
    auto tree = read_xml_limited(geom);
    if (!tree) return 1;
    measure("custom geometry, 300 x 800 curves", 5, [&] { (void)read_custom_geometry(*tree, 100, 100); });
    return 0;
}
