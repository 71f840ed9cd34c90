// Chart writers at the largest canonical chart (25 series of 4,000 points;
// one core, CPU time): the chart part in reference mode and its embedded
// workbook, built and zipped.
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "bench_support.h"
#include "doc/chart_spec.h"
#include "docx/write/chart_part.h"
#include "docx/write/chart_workbook.h"

// Builds one chart description and hands the same one to three writers, each timed over ten rounds
// and averaged. The closing figure adds the chart part and the finished package; the time for the
// unzipped workbook parts is shown for comparison and not added.
int main() {
    using namespace tressel;
    doc::ChartSpec s;
    s.kind = doc::ChartKind::Line;
    for (int p = 0; p < 4'000; ++p) s.categories.push_back(fmt::format("Day {}", p + 1));
    for (int i = 0; i < 25; ++i) {
        doc::ChartSeries ser{fmt::format("Series {}", i + 1), {}};
        // The remainder is taken in integers before the division: series 1, point 30 gives 121 /
        // 7.0 = 17.2857..., so most values have long fractions to write.
        for (int p = 0; p < 4'000; ++p) ser.values.push_back((p * 37 + i * 11) % 1000 / 7.0);
        s.series.push_back(std::move(ser));
    }
    s.title = "Largest chart";
    // Done before the clock starts, so its cost is in none of the figures.
    doc::sanitize_chart_spec(s);
    const int rounds = 10;
    size_t part_bytes = 0, book_bytes = 0;
    double t0 = drel::bench::thread_cpu_seconds();
    for (int r = 0; r < rounds; ++r) part_bytes = docx::write_chart_part(s, "rId1").size();
    const double part_ms = (drel::bench::thread_cpu_seconds() - t0) * 1000 / rounds;
    t0 = drel::bench::thread_cpu_seconds();
    size_t sheet_bytes = 0;
    // The entry at index 4 is reported as the sheet, so this figure depends on the order in which
    // write_chart_workbook returns its parts.
    for (int r = 0; r < rounds; ++r) sheet_bytes = (*docx::write_chart_workbook(s))[4].second.size();
    const double parts_ms = (drel::bench::thread_cpu_seconds() - t0) * 1000 / rounds;
    t0 = drel::bench::thread_cpu_seconds();
    for (int r = 0; r < rounds; ++r) book_bytes = docx::build_chart_workbook_package(s)->size();
    const double book_ms = (drel::bench::thread_cpu_seconds() - t0) * 1000 / rounds;
    std::printf("chart writers: %zu series x %zu points; part %.1f MB in %.2f ms; workbook parts (sheet %.1f MB) in "
                "%.2f ms, zipped to %.1f MB in %.2f ms; part and workbook %.2f ms (target 30)\n",
                s.series.size(), s.categories.size(), part_bytes / 1e6, part_ms, sheet_bytes / 1e6, parts_ms,
                book_bytes / 1e6, book_ms, part_ms + book_ms);
}
