// Smart export builders: paragraph blocks of 200 characters in 5 runs
// (blocks per second), two large tables (seconds to build), 20,000 object
// entries holding 1,000,000 path points (seconds to build), and a 50-page
// flow export with 5,000 paragraphs and 20 tables (build, save, reopen and
// check, each step timed).
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "smart_export/builders.h"
#include "smart_export/objects.h"
#include "smart_export/document.h"
#include "base/base64.h"
#include "document_core/document_loading.h"
#include "platform/image.h"
#include "serializer/hwpx/package.h"
#include <chrono>
#include <fstream>
#include <iterator>

namespace {

using namespace drel::smart_export;

// Makes a context that already knows the font key "f", the key used by the runs in this benchmark.
// Each measurement begins with its own context, so nothing built for one is carried into another.
SmartExportContext fresh(const drel::model::HwpDocument& blank, const Json& input) {
    SmartExportContext c = make_context(blank, input);
    c.font_ids.emplace("f", 1);
    return c;
}

// Builds the JSON of a table whose columns are 20 wide and rows 10 high, so its total size follows
// from the counts: 600 rows by 100 columns give 2000 by 6000. Cell paragraphs get absolute
// positions, not offsets within the cell: row 3, column 2 puts its paragraph at x 40, y 30.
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
    // Prepared once and reused for each context below, so its cost is in none of the figures.
    auto blank = prepared_blank_document();
    if (!blank) return 1;
    const Json input = Json::object();

    // Five runs of 40 characters make the 200 of a block. Bold is on for runs 0, 2 and 4, so
    // neighbouring runs always differ in format.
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
        // The time is checked only between batches of 10,000 blocks, so the loop runs somewhat
        // past 2 seconds. The rate stays right because s is read again after the last batch and
        // built counts every block. Creating the context is part of the timed work.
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
    // The sizes give 60,000 empty cells and 40,000 cells with a paragraph.
    for (auto [rows, with_paragraph] : {std::pair{600, false}, std::pair{400, true}}) {
        // The JSON and the context are made before the clock starts, leaving only
        // build_table_block in the figure.
        const Json t = table(rows, 100, with_paragraph);
        SmartExportContext c = fresh(*blank, input);
        const double c0 = drel::bench::thread_cpu_seconds();
        auto r = build_table_block(c, t, 0, 0, 2000, 0);
        const double s = drel::bench::thread_cpu_seconds() - c0;
        // A failed build does not end the program; the error text takes the place of "built" in
        // the line.
        std::printf("table %d x 100 %s: %.3f s CPU (%s)\n", rows, with_paragraph ? "one-paragraph cells" : "empty cells",
                    s, r ? "built" : r.error().c_str());
    }
    {
        // 20,000 paths of 50 points: lines and curves that flatten to a few
        // points each.
        Json commands = Json::array();
        commands.push_back({{"op", "M"}, {"points", {0, 0}}});
        // The loop ends at 40 commands: the opening move and 39 lines, the last one to (39, 4)
        // since 39 % 7 is 4. The cubic added later makes 41 and carries the path on to (50, 0).
        for (int i = 1; commands.size() < 40; ++i) commands.push_back({{"op", "L"}, {"points", {i, i % 7}}});
        Json objects = Json::array();
        // Rotation runs through 0 to 359 again and again, so the objects are not all built at the
        // same angle.
        for (int i = 0; i < 20000; ++i)
            objects.push_back({{"id", "o"}, {"width", 50}, {"height", 10}, {"rotation", i % 360},
                               {"fill", {{"color", "ff0000"}}}, {"stroke", Json::object()}, {"strokeWidth", 1},
                               {"commands", commands}});
        // Ten more points per path from one cubic each.
        for (auto& o : objects)
            o["commands"].push_back({{"op", "C"}, {"points", {40, 0, 45, 3, 50, 0}}});
        SmartExportContext c = fresh(*blank, input);
        const double c0 = drel::bench::thread_cpu_seconds();
        // Counts the points stored in the finished shapes, not the commands given, so the printed
        // total shows how finely the cubics were flattened.
        size_t points = 0;
        for (const auto& o : objects) {
            auto s = build_object_block(c, o);
            if (!s) {
                std::printf("object failed: %s\n", s.error().c_str());
                return 1;
            }
            points += s->get_if<drel::model::CurveShape>()->points.size();
        }
        const double s = drel::bench::thread_cpu_seconds() - c0;
        std::printf("20,000 path objects, %zu points: %.3f s CPU\n", points, s);
    }
    {
        // The flow export embeds this font under the key "f". The file has to be present at this
        // path, as a stream that did not open yields no bytes.
        std::ifstream font_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        const std::vector<uint8_t> font((std::istreambuf_iterator<char>(font_file)), std::istreambuf_iterator<char>());
        drel::platform::RgbaImage img;
        img.width = img.height = 2;
        // Two by two pixels of four bytes each make 16 bytes; at 255 throughout, the picture is
        // opaque white.
        img.pixels.assign(16, 255);
        Json in = {{"version", 1},
                   {"fonts", {{"f", {{"bytes", drel::base::base64_encode(font)}, {"extension", "ttf"}}}}},
                   {"preview", drel::base::base64_encode(*drel::platform::encode_png(img))}};
        Json pages = Json::array();
        for (int p = 0; p < 50; ++p) {
            Json blocks = Json::array();
            // Paragraphs start at 76 and step by 9, so the hundredth lies at 76 + 99 * 9 = 967 and
            // y leaves the loop at 976, just below it.
            double y = 76;
            for (int i = 0; i < 100; ++i, y += 9) {
                // The number continues across pages, so each paragraph has its own text, from 0 to
                // 4999.
                Json runs = {{{"text", "Paragraph " + std::to_string(p * 100 + i)}, {"size", 6}, {"fontKey", "f"}}};
                blocks.push_back({{"type", "paragraph"}, {"x", 76}, {"y", y}, {"width", 500}, {"height", 9},
                                  {"line", 9}, {"runs", runs}});
            }
            // Pages 0 and 2 of every five get a table, which makes 20 tables over 50 pages.
            if (p % 5 == 0 || p % 5 == 2) {
                Json t = table(2, 4, true);
                // table() places its result at y 0, so it is moved to 976, where the paragraphs of
                // the page end.
                t["y"] = y;
                for (auto& r : t["rows"])
                    for (auto& c : r["cells"])
                        for (auto& b : c["blocks"]) b["y"] = y;
                blocks.push_back(t);
            }
            pages.push_back({{"paper", {{"widthMm", 210}, {"heightMm", 297}, {"marginsMm", {20, 20, 20, 20}}}},
                             {"blocked", Json::array()},
                             {"blocks", blocks}});
        }
        in["pages"] = pages;
        using clock = std::chrono::steady_clock;
        // This part measures elapsed time on a steady clock, unlike the CPU time of the parts
        // above, so other load on the machine shows in these figures.
        auto secs = [](clock::time_point a, clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
        const auto t0 = clock::now();
        // The steps depend on each other in this order: the built document is saved, the saved
        // bytes are reopened, and the check gets both those bytes and the document in memory. A
        // failed build or save ends the program, since nothing would be left to measure.
        auto doc = build_smart_export_document(in);
        const auto t1 = clock::now();
        if (!doc) {
            std::printf("export failed: %s\n", doc.error().c_str());
            return 1;
        }
        auto written = drel::serializer::hwpx::serialize_hwpx(*doc);
        const auto t2 = clock::now();
        if (!written) return 1;
        auto reopened = drel::core::load_document(written->bytes);
        const auto t3 = clock::now();
        // Runs even if reopening failed; in that case the page count is printed as 0. Problems
        // found are only counted in the output and do not change the exit code.
        const auto problems = drel::serializer::hwpx::check_hwpx_package(written->bytes, *doc);
        const auto t4 = clock::now();
        const double total = secs(t0, t4);
        std::printf("50-page flow export: %.2f s (build %.0f%%, save %.0f%%, reopen %.0f%%, check %.0f%%), %u pages, %zu problems\n",
                    total, 100 * secs(t0, t1) / total, 100 * secs(t1, t2) / total, 100 * secs(t2, t3) / total,
                    100 * secs(t3, t4) / total, reopened ? drel::core::page_count(*reopened) : 0u, problems.size());
    }
    return 0;
}
