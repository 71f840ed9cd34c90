// SmartArt layout and text fitting: every layout of a 100-item diagram, the
// common font size of a 100-item list, and line wrapping of a 1 MiB
// paragraph with 4,096 styled spans. Prints CPU time per run.
//   bench_docx_smartart
#include <algorithm>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/data_model.h"
#include "docx/smart_art/drawing_part.h"
#include "docx/smart_art/layout.h"
#include "docx/smart_art/text_fit.h"

using namespace drel::bench;
using namespace tressel;
using namespace tressel::docx;

namespace {

template <class F>
double best_seconds(int runs, F&& f) {
    f();  // warm
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double t = thread_cpu_seconds();
        f();
        best = std::min(best, thread_cpu_seconds() - t);
    }
    return best;
}

doc::SmartArtSpec hundred_items(doc::SmartArtLayout layout) {
    doc::SmartArtSpec spec;
    spec.layout = layout;
    spec.colors = doc::SmartArtColors::Colorful;
    static const uint8_t levels[] = {0, 1, 1, 2, 0, 1, 0, 0, 1, 2};
    for (int i = 0; i < 100; ++i)
        spec.items.push_back({"Item " + std::to_string(i) + " of the plan", levels[i % 10], {}});
    return spec;
}

}  // namespace

int main() {
    double worst = 0;
    std::string worst_name;
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        const doc::SmartArtSpec spec = hundred_items(row.layout);
        size_t shapes = 0;
        const double t = best_seconds(200, [&] { shapes = layout_smartart_nodes(spec, 720, 480).size(); });
        std::printf("layout %-22s %4zu shapes %8.3f ms\n", std::string(row.catalogue_id).c_str(), shapes, t * 1e3);
        if (t > worst) worst = t, worst_name = row.catalogue_id;
    }
    std::printf("layout, slowest: %s %.3f ms (target < 1 ms)\n", worst_name.c_str(), worst * 1e3);
    double worst_part = 0;
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        const doc::SmartArtSpec spec = hundred_items(row.layout);
        worst_part = std::max(worst_part, best_seconds(20, [&] { (void)build_smartart_drawing(spec, 720, 480); }));
    }
    std::printf("drawing part of a 100-item diagram, slowest layout: %.3f ms\n", worst_part * 1e3);
    double worst_data = 0;
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        const doc::SmartArtSpec spec = hundred_items(row.layout);
        worst_data = std::max(worst_data, best_seconds(20, [&] {
            const std::vector<SmartArtShape> shapes = layout_smartart_nodes(spec, 720, 480);
            (void)extend_smartart_data_model(write_smartart_data_model(spec, "rId1", shapes, std::nullopt), spec, shapes,
                                             smartart_builtin_layout_id(spec.layout));
        }));
    }
    std::printf("data part of a 100-item diagram, slowest layout: %.3f ms\n", worst_data * 1e3);

    doc::SmartArtSpec list;
    list.layout = doc::SmartArtLayout::BasicList;
    for (int i = 0; i < 100; ++i) list.items.push_back({"Quarterly review of item " + std::to_string(i), 0, {}});
    const std::vector<SmartArtShape> shapes = layout_smartart_nodes(list, 720, 480);
    float size = 0;
    const double fit = best_seconds(20, [&] { size = fit_smartart_font_size(shapes); });
    std::printf("fit_smartart_font_size, 100-item BasicList: size %.0f, %.3f ms (target < 10 ms)\n", size, fit * 1e3);

    std::string text;
    while (text.size() < (1u << 20)) text += "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod. ";
    text.resize(1u << 20);
    std::vector<doc::GraphicTextSpan> spans(4096);
    const uint64_t step = text.size() / spans.size();
    for (size_t i = 0; i < spans.size(); ++i) {
        spans[i].start = i * step;
        spans[i].end = i + 1 == spans.size() ? text.size() : (i + 1) * step;
        spans[i].size = 9.0f + static_cast<float>(i % 5);
    }
    size_t lines = 0;
    const double wrap = best_seconds(5, [&] { lines = wrap_text_lines(text, 11, 300, kWrapMaxLines, {}, spans).size(); });
    std::printf("wrap_text_lines, 1 MiB with 4,096 spans: %zu lines, %.1f ms, %.1f MB/s (target >= 20)\n", lines,
                wrap * 1e3, static_cast<double>(text.size()) / 1e6 / wrap);
    const double plain = best_seconds(5, [&] { lines = wrap_text_lines(text, 11, 300, kWrapMaxLines, {}, {}).size(); });
    std::printf("wrap_text_lines, 1 MiB without spans: %zu lines, %.1f ms, %.1f MB/s\n", lines, plain * 1e3,
                static_cast<double>(text.size()) / 1e6 / plain);
    std::string korean;
    while (korean.size() < (1u << 20)) korean += "\xED\x95\x9C\xEA\xB8\x80 \xEB\xAC\xB8\xEC\x84\x9C\xEC\x9D\x98 \xEC\xA4\x84 \xEB\xB0\x94\xEA\xBF\x88. ";
    const double hangul = best_seconds(5, [&] { lines = wrap_text_lines(korean, 11, 300, kWrapMaxLines, {}, {}).size(); });
    std::printf("wrap_text_lines, %.2f MiB of Hangul without spans: %zu lines, %.1f ms, %.1f MB/s\n",
                static_cast<double>(korean.size()) / 1048576.0, lines, hangul * 1e3,
                static_cast<double>(korean.size()) / 1e6 / hangul);
    return 0;
}
