// PDF export speed over the corpus HWP 5 and HWPX files: page SVG rendering
// (render_page_svg_for_pdf) and PDF conversion (export_pdf) timed apart, as
// the export-pdf command runs them.
//
//   bench_pdf_export [corpus-folder]   (default: $DREL_CORPUS_DIR or ../shared/corpus)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/page_rendering.h"
#include "bench_support.h"
#include "renderer/pdf/pdf_export.h"

namespace fs = std::filesystem;
using namespace drel;
using bench::Clock;
using bench::corpus_dir;
using bench::read_file;
using bench::seconds_since;

// Each file passes through three stages timed separately: loading, drawing every page as SVG, and
// turning the SVGs into one PDF. Only documents that complete all three add to the document, page
// and byte totals.
int main(int argc, char** argv) {
    const fs::path dir = corpus_dir(argc, argv);
    if (dir.empty()) {
        std::fprintf(stderr, "corpus folder not found\n");
        return 1;
    }
    std::vector<fs::path> files;
    for (const char* kind : {"hwp5", "hwpx"}) {
        // With an error code the iterator does not throw on a missing folder but equals the end,
        // so a corpus with just one of the two kinds still runs.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir / kind, ec)) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());

    size_t docs = 0, pages = 0, pdf_bytes = 0, failed = 0;
    double load_s = 0.0, svg_s = 0.0, pdf_s = 0.0, slowest_s = 0.0;
    std::string slowest;
    for (const fs::path& p : files) {
        // Read before the clock starts, which keeps disk time out of the load figure.
        const auto bytes = read_file(p);
        auto t = Clock::now();
        auto core = core::document_from_bytes(bytes);
        load_s += seconds_since(t);
        // A file that does not load is skipped without counting as failed; its time stays in
        // load_s.
        if (!core) continue;
        t = Clock::now();
        const uint32_t n = core::page_count(*core);
        std::vector<std::string> svgs;
        bool ok = true;
        // Stops at the first page that fails, because a PDF is made only from a complete set of
        // pages.
        for (uint32_t i = 0; i < n && ok; ++i) {
            auto svg = core::render_page_svg_for_pdf(*core, i);
            if (svg) {
                svgs.push_back(std::move(*svg));
            } else {
                ok = false;
            }
        }
        svg_s += seconds_since(t);
        if (!ok) {
            ++failed;
            continue;
        }
        t = Clock::now();
        // Collecting the embedded fonts happens inside the timed call and so belongs to the
        // conversion time.
        auto pdf = render::export_pdf(svgs, {}, core::collect_embedded_font_files(*core));
        const double s = seconds_since(t);
        pdf_s += s;
        if (!pdf) {
            ++failed;
            continue;
        }
        // The strict comparison keeps the earlier file in sorted order on a tie.
        if (s > slowest_s) {
            slowest_s = s;
            slowest = p.filename().string();
        }
        ++docs;
        pages += svgs.size();
        pdf_bytes += pdf->size();
    }
    std::printf("PDF export of %zu corpus documents (%zu failed), %zu pages, %.1f MB of PDF\n", docs, failed, pages,
                pdf_bytes / 1e6);
    // With nothing converted pdf_s is 0, and the rate is printed as 0.0 instead of dividing by
    // zero.
    std::printf("  load %.2f s, page SVGs %.2f s, PDF conversion %.2f s = %.1f pages/s (conversion only)\n", load_s,
                svg_s, pdf_s, pdf_s > 0 ? pages / pdf_s : 0.0);
    std::printf("  slowest conversion: %s, %.2f s\n", slowest.c_str(), slowest_s);
    return 0;
}
