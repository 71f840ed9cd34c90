// Chart parts read for drawing: the series of a group of 10 series x 10,000
// cached points read from the element tree into the drawing context (with
// the value-axis scaling), the speed of label formatting under the usual
// codes (general form of data labels, grouped decimals, percent, scientific,
// dates of category labels), a corpus chart drawn, 10 line series of 10,000
// points drawn, and 10 x 10,000 bars with every effect drawn until the
// budget of 1,000,000 items and segments is spent (time and heap peak).
//   bench_docx_chart_read [CORPUS_DIR]
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_heap.h"
#include "bench_support.h"
#include "docx/package.h"
#include "docx/read/chart/axes.h"
#include "docx/read/chart/chart_part_reader.h"
#include "docx/read/chart/number_format.h"
#include "docx/read/chart/series.h"
#include "docx/xml.h"

using namespace drel::bench;
using namespace tressel::docx;

namespace {

// Generates chart XML as text, parses it and times the stages of chart reading one after another,
// the heap being measured only for the bars. big_chart makes a bare group that can be parsed
// alone; chart_space wraps such a group for the calls that need a whole chart part. Both share
// this constant: its leading space lets it follow a tag name directly, and chart_space searches
// for exactly this text to take it out again. Most timings keep the best of several runs, and the
// targets are printed without being enforced.
constexpr const char* kNamespaces =
    " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// Writes the group as its own root element, with the namespaces declared on it, so that it parses
// without a chart space around it. A non-empty format replaces the default blue outline of every
// series. The series carry cached values only and no categories.
std::string big_chart(size_t series, size_t points, std::string_view group = "c:lineChart",
                      std::string_view format = "") {
    std::string out = "<" + std::string(group) + kNamespaces + "><c:grouping val=\"standard\"/>";
    for (size_t s = 0; s < series; ++s) {
        out += "<c:ser><c:idx val=\"" + std::to_string(s) + "\"/><c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v>Series " +
               std::to_string(s + 1) + "</c:v></c:pt></c:strCache></c:strRef></c:tx>" +
               (format.empty() ? std::string("<c:spPr><a:ln w=\"28575\"><a:solidFill><a:srgbClr val=\"4472C4\"/>"
                                             "</a:solidFill></a:ln></c:spPr>")
                               : std::string(format)) +
               "<c:val><c:numRef><c:f>S!$B$2</c:f>"
               "<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"" + std::to_string(points) + "\"/>";
        // Values repeat by arithmetic, so every run gets the same input: series 1, point 30 gives
        // (1110 + 11) % 1000 = 121 and the text 121.30. The fraction is not padded, so point 5 of
        // that series reads 196.5.
        for (size_t i = 0; i < points; ++i)
            out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string((i * 37 + s * 11) % 1000) + "." +
                   std::to_string(i % 100) + "</c:v></c:pt>";
        out += "</c:numCache></c:numRef></c:val></c:ser>";
    }
    return out + "</" + std::string(group) + ">";
}

// A chart space holding the group and its axes.
std::string chart_space(const std::string& group) {
    std::string inner = group;
    // The chart space root declares the namespaces, so the copy on the group is dropped. The group
    // must contain kNamespaces verbatim, as big_chart writes it: otherwise find returns npos and
    // erase throws std::out_of_range.
    inner.erase(inner.find(kNamespaces), std::string_view(kNamespaces).size());
    return std::string("<c:chartSpace") + kNamespaces + "><c:chart><c:plotArea><c:layout/>" + inner +
           "<c:catAx><c:axId val=\"1\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:majorGridlines/></c:valAx>"
           "</c:plotArea><c:legend><c:legendPos val=\"r\"/></c:legend></c:chart></c:chartSpace>";
}

// Gives an empty string when there is no corpus directory, the package does not open or it holds
// no such part. main then finds nothing to parse and skips the corpus figures instead of failing.
std::string corpus_chart(int argc, char** argv) {
    const auto corpus = corpus_dir(argc, argv);
    if (corpus.empty()) return {};
    const auto bytes = read_file(corpus / "docx" / "oxmlsdk__complex01-everything.docx");
    auto parts = open_package(bytes);
    if (!parts) return {};
    const PartBytes part = find_part(*parts, "word/charts/chart1.xml");
    return part ? std::string(part->begin(), part->end()) : std::string();
}

// Returns the fastest run in seconds, since other load and cold caches can only make a run slower.
// The start value of 1e9 gives way to the first run, and would be returned as it is if runs were
// 0.
template <class F>
double best_cpu(int runs, F&& f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double t = thread_cpu_seconds();
        f();
        best = std::min(best, thread_cpu_seconds() - t);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string xml = big_chart(10, 10'000);
    double parse_best = 1e9, read_best = 1e9;
    size_t read_points = 0;
    double checksum = 0;
    // Each round parses afresh and fills a new context, so nothing carries over but the best times
    // and the checksum. Parsing and reading keep their own minimum, which may come from different
    // rounds.
    for (int run = 0; run < 7; ++run) {
        double t = thread_cpu_seconds();
        auto group = read_xml_limited(xml);
        parse_best = std::min(parse_best, thread_cpu_seconds() - t);
        if (!group) {
            std::printf("chart part does not parse\n");
            return 1;
        }
        t = thread_cpu_seconds();
        ChartRenderContext ctx;
        ctx.kind = ChartGroupKind::Line;
        ctx.series = read_chart_series(*group, false, {});
        // The point count is that of the longest series, here 10,000. Series and count are both
        // set before scale_value_axis is given the context.
        for (const ChartSeriesData& s : ctx.series) ctx.point_count = std::max<uint64_t>(ctx.point_count, s.values.size());
        const AxisScale scale = scale_value_axis(ctx);
        read_best = std::min(read_best, thread_cpu_seconds() - t);
        read_points = 0;
        for (const ChartSeriesData& s : ctx.series) read_points += s.values.size();
        // Using the scale maximum in the exit code keeps the scaling from being optimized away as
        // unused work.
        checksum += scale.value_max;
    }
    std::printf("chart part of %zu bytes: parse %.2f ms (element tree), series into the context %.2f ms for %zu points "
                "(target < 20 ms)\n",
                xml.size(), parse_best * 1e3, read_best * 1e3, read_points);

    // One label format to time: date selects the formatting function as well as the range of
    // values, and scale is handed on to either function.
    struct Code {
        const char* code;
        bool date;
        std::optional<double> scale;
    };
    const Code codes[] = {{"General", false, std::nullopt}, {"#,##0.00", false, std::nullopt},
                          {"0.0%", false, std::nullopt},     {"0.00E+00", false, std::nullopt},
                          {"General", false, 0.2},           {"yyyy-mm-dd", true, std::nullopt},
                          {"d mmm yy", true, std::nullopt},  {"h:mm AM/PM", true, std::nullopt}};
    // Taken in turn by i % 8, the eight codes get 50,000 labels each.
    constexpr size_t kLabels = 400'000;
    double total_best = 1e9;
    size_t bytes = 0;
    for (int run = 0; run < 5; ++run) {
        bytes = 0;
        const double t = thread_cpu_seconds();
        for (size_t i = 0; i < kLabels; ++i) {
            const Code& c = codes[i % std::size(codes)];
            // Dates run from 40,005.25 to 44,999.25, the quarter being 6:00 in the morning when
            // read as a spreadsheet day number. As 5,000 is a multiple of 8, each date code meets
            // the same 625 days again and again. Other values start at -9,000 and turn positive at
            // i = 6,570, so negative numbers are formatted too.
            const double v = c.date ? 40'000.0 + static_cast<double>(i % 5'000) + 0.25 : static_cast<double>(i) * 1.37 - 9'000;
            const std::string label =
                c.date ? format_chart_value(v, c.code, c.scale, false) : format_number(v, c.code, c.scale);
            // Summing the sizes makes use of every label; the sum restarts with each run, so the
            // printed total is that of one pass.
            bytes += label.size();
        }
        total_best = std::min(total_best, thread_cpu_seconds() - t);
    }
    std::printf("labels: %.2f M/s over %zu labels of %zu bytes in all (target >= 2 M/s)\n",
                static_cast<double>(kLabels) / total_best / 1e6, kLabels, bytes);

    // A corpus chart drawn at its frame size.
    const std::string corpus = corpus_chart(argc, argv);
    if (const auto root = read_xml_limited(corpus); root) {
        size_t items = 0;
        // One sample covers 200 drawings, because a single one is short against the clock; the
        // printed time is divided by 200 again. The tree is parsed beforehand here, while the next
        // measurement parses it anew for each drawing.
        const double t = best_cpu(5, [&] {
            for (int i = 0; i < 200; ++i) items = read_chart_part(*root, chart_builtin_colors(), 432, 252).items.size();
        });
        const double parsed = best_cpu(5, [&] {
            for (int i = 0; i < 200; ++i)
                if (const auto tree = read_xml_limited(corpus); tree)
                    items = read_chart_part(*tree, chart_builtin_colors(), 432, 252).items.size();
        });
        std::printf("corpus chart (complex01, 432 x 252, %zu bytes): %.3f ms a drawing, %.3f ms with the parsing of the "
                    "part, %zu items (target < 0.5 ms)\n",
                    corpus.size(), t / 200 * 1e3, parsed / 200 * 1e3, items);
    } else {
        std::printf("corpus chart: no corpus found\n");
    }

    // Ten line series of 10,000 points.
    const auto lines = read_xml_limited(chart_space(big_chart(10, 10'000)));
    size_t line_items = 0;
    const double lines_t = best_cpu(5, [&] { line_items = read_chart_part(*lines, chart_builtin_colors(), 800, 600).items.size(); });
    std::printf("10 line series x 10,000 points: %.2f ms, %zu items (target < 50 ms)\n", lines_t * 1e3, line_items);

    // Bars with every effect, a gradient and an outline, until the budget stops them.
    const std::string effects =
        "<c:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\">"
        "<a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"5400000\"/></a:gradFill><a:ln w=\"12700\">"
        "<a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln><a:effectLst><a:glow rad=\"63500\">"
        "<a:srgbClr val=\"00FF00\"/></a:glow><a:outerShdw blurRad=\"50800\" dist=\"38100\" dir=\"2700000\">"
        "<a:srgbClr val=\"000000\"/></a:outerShdw><a:softEdge rad=\"25400\"/></a:effectLst></c:spPr>";
    const auto bars = read_xml_limited(chart_space(big_chart(10, 10'000, "c:barChart", effects)));
    bool exhausted = false;
    size_t bar_items = 0;
    // The peak is set to what is live now, after the tree has been built, so the difference
    // printed below is what drawing adds and leaves out the input.
    const int64_t before = heap_live.load();
    heap_peak = before;
    heap_counting = true;
    // A single run, so time and peak belong to the same drawing. The flag and the item count are
    // copied out because the drawn items are freed when the lambda ends.
    const double bars_t = best_cpu(1, [&] {
        const ChartItems drawn = read_chart_part(*bars, chart_builtin_colors(), 4000, 3000);
        exhausted = drawn.exhausted;
        bar_items = drawn.items.size();
    });
    heap_counting = false;
    std::printf("10 x 10,000 bars with every effect: %.1f ms, %zu items, stopped by the budget: %s, heap peak %.1f MiB "
                "(targets < 1 s, < 256 MiB)\n",
                bars_t * 1e3, bar_items, exhausted ? "yes" : "no",
                static_cast<double>(heap_peak.load() - before) / 1048576.0);
    // Fails only when the summed scale maxima are zero; missed targets leave the exit code at 0.
    return checksum == 0 ? 1 : 0;
}
