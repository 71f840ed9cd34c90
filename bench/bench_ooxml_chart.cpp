// Chart part reading.
//   bench_ooxml_chart [ROUNDS]
// 1. Throughput: a 7.9 MB part of 20 series of about 10,000 points each, in
//    the form chart programs write (target at least 80 MB/s).
// 2. One series of 10,000 counted points (target below 10 ms).
// 3. The storage budget: an 8,000,000-byte part of compact 10,000-point
//    series, which needs more than the budget and gives no chart; prints the
//    peak heap of the read (target below 64 MiB).
// 4. Drawing 10 series of 10,000 points as lines and as clustered columns
//    into 800 x 600 (target below 50 ms each).
// Times are CPU time of the thread, the best of ROUNDS (default 5).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "bench_heap.h"
#include "bench_support.h"
#include "ooxml_chart/parser.h"
#include "ooxml_chart/renderer/chart_svg.h"

namespace {

using drel::ooxml_chart::parse_ooxml_chart;

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<c:chartSpace "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:lineChart>";
constexpr std::string_view kTail =
    "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart><c:valAx><c:axId val=\"2\"/><c:axPos val=\"l\"/>"
    "</c:valAx></c:plotArea><c:legend/></c:chart></c:chartSpace>";

// One series as chart programs write it: name, category and value caches.
void add_series(std::string& out, int index, int points, bool categories) {
    out += fmt::format("<c:ser><c:idx val=\"{0}\"/><c:order val=\"{0}\"/><c:tx><c:strRef><c:f>Sheet1!$B$1</c:f>"
                       "<c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>계열 {0}</c:v></c:pt></c:strCache>"
                       "</c:strRef></c:tx><c:spPr><a:ln><a:solidFill><a:schemeClr val=\"accent{1}\"/></a:solidFill>"
                       "</a:ln></c:spPr>",
                       index, index % 6 + 1);
    if (categories) {
        out += fmt::format("<c:cat><c:strRef><c:strCache><c:ptCount val=\"{}\"/>", points);
        for (int i = 0; i < points; ++i) out += fmt::format("<c:pt idx=\"{0}\"><c:v>항목 {0}</c:v></c:pt>", i);
        out += "</c:strCache></c:strRef></c:cat>";
    }
    out += fmt::format("<c:val><c:numRef><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"{}\"/>",
                       points);
    for (int i = 0; i < points; ++i)
        out += fmt::format("<c:pt idx=\"{}\"><c:v>{}.{}</c:v></c:pt>", i, (i * 37 + index) % 1000, i % 100);
    out += "</c:numCache></c:numRef></c:val></c:ser>";
}

template <typename F>
double best_of(int rounds, F&& f) {
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const double t0 = drel::bench::thread_cpu_seconds();
        f();
        best = std::min(best, drel::bench::thread_cpu_seconds() - t0);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::string big(kHead);
    for (int s = 0; big.size() < 7'480'000; ++s) add_series(big, s, 10'000, s == 0);
    big += kTail;
    size_t series = 0, values = 0;
    const double t_big = best_of(rounds, [&] {
        auto c = parse_ooxml_chart(big);
        if (!c) std::abort();
        series = c->series.size();
        values = 0;
        for (const auto& s : c->series) values += s.values.size();
    });
    std::printf("large part: %.2f MB, %zu series, %zu values in %.1f ms = %.1f MB/s (target >= 80)\n",
                static_cast<double>(big.size()) / 1e6, series, values, t_big * 1e3,
                static_cast<double>(big.size()) / 1e6 / t_big);

    std::string one(kHead);
    add_series(one, 0, 10'000, true);
    one += kTail;
    const double t_one = best_of(rounds, [&] {
        if (!parse_ooxml_chart(one)) std::abort();
    });
    std::printf("one series of 10,000 counted points (%.2f MB): %.2f ms (target < 10)\n",
                static_cast<double>(one.size()) / 1e6, t_one * 1e3);

    // Compact series: about 27 bytes a point, so 8 MB asks for some 300,000
    // values against the budget of 250,000.
    std::string over = "<lineChart>";
    for (int s = 0; over.size() < drel::ooxml_chart::kMaxChartXmlBytes - 300'000; ++s) {
        over += "<ser><val><ptCount val=\"10000\"/>";
        for (int i = 0; i < 10'000; ++i) over += fmt::format("<pt idx=\"{}\"><v>1</v></pt>", i);
        over += "</val></ser>";
    }
    over += "</lineChart>";
    over.resize(drel::ooxml_chart::kMaxChartXmlBytes, ' ');
    drel::bench::heap_peak = 0;
    drel::bench::heap_live = 0;
    drel::bench::heap_counting = true;
    const double t0 = drel::bench::thread_cpu_seconds();
    const bool refused = !parse_ooxml_chart(over);
    const double t_over = drel::bench::thread_cpu_seconds() - t0;
    drel::bench::heap_counting = false;
    std::printf("over-budget part (%.2f MB): %s in %.1f ms, peak heap %.2f MiB (target < 64)\n",
                static_cast<double>(over.size()) / 1e6, refused ? "refused" : "READ (budget not reached)",
                t_over * 1e3, static_cast<double>(drel::bench::heap_peak.load()) / (1 << 20));

    drel::ooxml_chart::OoxmlChart wide;
    wide.legend_absent = false;
    for (int s = 0; s < 10; ++s) {
        drel::ooxml_chart::OoxmlChartSeries series;
        series.name = fmt::format("계열 {}", s + 1);
        for (int i = 0; i < 10'000; ++i) series.values.push_back(((i * 37 + s * 11) % 1000) / 10.0);
        series.missing_points = {17, 4000, 9999};
        wide.series.push_back(std::move(series));
    }
    for (auto kind : {drel::ooxml_chart::OoxmlChartKind::Line, drel::ooxml_chart::OoxmlChartKind::Column}) {
        wide.kind = kind;
        for (auto& s : wide.series) s.kind = kind;
        size_t bytes = 0;
        const double t = best_of(rounds, [&] { bytes = drel::ooxml_chart::render_ooxml_chart_svg(wide, 0, 0, 800, 600).size(); });
        std::printf("10 x 10,000 points as %s: %.1f ms, %.2f MB of SVG (target < 50 ms)\n",
                    kind == drel::ooxml_chart::OoxmlChartKind::Line ? "lines" : "clustered columns", t * 1e3,
                    static_cast<double>(bytes) / 1e6);
    }
    return refused ? 0 : 1;
}
