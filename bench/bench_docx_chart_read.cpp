// Chart parts read for drawing: the series of a group of 10 series x 10,000
// cached points read from the element tree into the drawing context (with
// the value-axis scaling), and the speed of label formatting under the usual
// codes (general form of data labels, grouped decimals, percent, scientific,
// dates of category labels).
//   bench_docx_chart_read
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "docx/read/chart/axes.h"
#include "docx/read/chart/number_format.h"
#include "docx/read/chart/series.h"
#include "docx/xml.h"

using namespace drel::bench;
using namespace tressel::docx;

namespace {

std::string big_chart(size_t series, size_t points) {
    std::string out =
        "<c:lineChart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:grouping val=\"standard\"/>";
    for (size_t s = 0; s < series; ++s) {
        out += "<c:ser><c:idx val=\"" + std::to_string(s) + "\"/><c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v>Series " +
               std::to_string(s + 1) + "</c:v></c:pt></c:strCache></c:strRef></c:tx><c:spPr><a:ln w=\"28575\">"
               "<a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill></a:ln></c:spPr><c:val><c:numRef><c:f>S!$B$2</c:f>"
               "<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"" + std::to_string(points) + "\"/>";
        for (size_t i = 0; i < points; ++i)
            out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string((i * 37 + s * 11) % 1000) + "." +
                   std::to_string(i % 100) + "</c:v></c:pt>";
        out += "</c:numCache></c:numRef></c:val></c:ser>";
    }
    return out + "</c:lineChart>";
}

}  // namespace

int main() {
    const std::string xml = big_chart(10, 10'000);
    double parse_best = 1e9, read_best = 1e9;
    size_t read_points = 0;
    double checksum = 0;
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
        for (const ChartSeriesData& s : ctx.series) ctx.point_count = std::max<uint64_t>(ctx.point_count, s.values.size());
        const AxisScale scale = scale_value_axis(ctx);
        read_best = std::min(read_best, thread_cpu_seconds() - t);
        read_points = 0;
        for (const ChartSeriesData& s : ctx.series) read_points += s.values.size();
        checksum += scale.value_max;
    }
    std::printf("chart part of %zu bytes: parse %.2f ms (element tree), series into the context %.2f ms for %zu points "
                "(target < 20 ms)\n",
                xml.size(), parse_best * 1e3, read_best * 1e3, read_points);

    struct Code {
        const char* code;
        bool date;
        std::optional<double> scale;
    };
    const Code codes[] = {{"General", false, std::nullopt}, {"#,##0.00", false, std::nullopt},
                          {"0.0%", false, std::nullopt},     {"0.00E+00", false, std::nullopt},
                          {"General", false, 0.2},           {"yyyy-mm-dd", true, std::nullopt},
                          {"d mmm yy", true, std::nullopt},  {"h:mm AM/PM", true, std::nullopt}};
    constexpr size_t kLabels = 400'000;
    double total_best = 1e9;
    size_t bytes = 0;
    for (int run = 0; run < 5; ++run) {
        bytes = 0;
        const double t = thread_cpu_seconds();
        for (size_t i = 0; i < kLabels; ++i) {
            const Code& c = codes[i % std::size(codes)];
            const double v = c.date ? 40'000.0 + static_cast<double>(i % 5'000) + 0.25 : static_cast<double>(i) * 1.37 - 9'000;
            const std::string label =
                c.date ? format_chart_value(v, c.code, c.scale, false) : format_number(v, c.code, c.scale);
            bytes += label.size();
        }
        total_best = std::min(total_best, thread_cpu_seconds() - t);
    }
    std::printf("labels: %.2f M/s over %zu labels of %zu bytes in all (target >= 2 M/s)\n",
                static_cast<double>(kLabels) / total_best / 1e6, kLabels, bytes);
    return checksum == 0 ? 1 : 0;
}
