// Smart export builders: paragraph blocks of 200 characters in 5 runs
// (blocks per second), and two large tables (seconds to build).
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "smart_export/builders.h"

namespace {

using namespace drel::smart_export;

SmartExportContext fresh(const drel::model::HwpDocument& blank, const Json& input) {
    SmartExportContext c = make_context(blank, input);
    c.font_ids.emplace("f", 1);
    return c;
}

Json table(size_t rows, size_t cols, bool with_paragraph) {
    Json columns = Json::array();
    for (size_t c = 0; c < cols; ++c) columns.push_back(20);
    Json row_list = Json::array();
    for (size_t r = 0; r < rows; ++r) {
        Json cells = Json::array();
        for (size_t c = 0; c < cols; ++c) {
            Json blocks = Json::array();
            if (with_paragraph)
                // The paragraph stands at its cell's content top: no spacer.
                blocks.push_back({{"type", "paragraph"}, {"x", 20.0 * c}, {"y", 10.0 * r}, {"width", 20},
                                  {"height", 10}, {"line", 10},
                                  {"runs", {{{"text", "cell"}, {"size", 7}, {"fontKey", "f"}}}}});
            cells.push_back({{"column", c}, {"colspan", 1}, {"rowspan", 1}, {"padding", {0, 0, 0, 0}},
                             {"borders", {{{"side", "top"}, {"size", 1}, {"color", "000000"}}}},
                             {"blocks", blocks}});
        }
        row_list.push_back({{"height", 10}, {"cells", cells}});
    }
    return {{"type", "table"}, {"x", 0}, {"y", 0}, {"width", 20.0 * cols}, {"height", 10.0 * rows},
            {"columns", columns}, {"rows", row_list}};
}

}  // namespace

int main() {
    auto blank = prepared_blank_document();
    if (!blank) return 1;
    const Json input = Json::object();

    Json runs = Json::array();
    for (int i = 0; i < 5; ++i)
        runs.push_back({{"text", std::string(40, char('a' + i))}, {"size", 10}, {"bold", i % 2 == 0},
                        {"font", "Bench"}, {"fontKey", "f"}});
    const Json block = {{"type", "paragraph"}, {"x", 0}, {"y", 0}, {"width", 500}, {"line", 20},
                        {"height", 60}, {"runs", runs}};
    {
        // 10,000 blocks per context (an export's worth), repeated.
        size_t built = 0;
        const double c0 = drel::bench::thread_cpu_seconds();
        while (drel::bench::thread_cpu_seconds() - c0 < 2.0) {
            SmartExportContext c = fresh(*blank, input);
            for (int i = 0; i < 10000; ++i) {
                if (!build_paragraph_block(c, block, 0, 0, 600)) return 1;
                ++built;
            }
        }
        const double s = drel::bench::thread_cpu_seconds() - c0;
        std::printf("paragraph blocks (200 characters, 5 runs): %.0f blocks/s (CPU time)\n", built / s);
    }
    for (auto [rows, with_paragraph] : {std::pair{600, false}, std::pair{400, true}}) {
        const Json t = table(rows, 100, with_paragraph);
        SmartExportContext c = fresh(*blank, input);
        const double c0 = drel::bench::thread_cpu_seconds();
        auto r = build_table_block(c, t, 0, 0, 2000, 0);
        const double s = drel::bench::thread_cpu_seconds() - c0;
        std::printf("table %d x 100 %s: %.3f s CPU (%s)\n", rows, with_paragraph ? "one-paragraph cells" : "empty cells",
                    s, r ? "built" : r.error().c_str());
    }
    return 0;
}
