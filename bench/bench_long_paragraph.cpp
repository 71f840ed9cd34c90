// Layout and SVG drawing of one long paragraph: a document whose only
// paragraph holds WORDS words of plain text (no stored line segments, as a
// generated file has them), loaded, paginated and drawn page by page as the
// export-svg command does. The paragraph runs over hundreds of pages; the
// time per thousand words stays flat as the paragraph grows when its pages
// cost what their own lines cost.
//
//   bench_long_paragraph [WORDS ...]   (default: 20000 40000 80000 160000)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/hwp5_export.h"
#include "document_core/page_rendering.h"
#include "parser/hwp5.h"

#include "bench_support.h"

using namespace drel;

namespace {

// The blank document with its first paragraph replaced by `words` words.
std::optional<model::HwpDocument> long_paragraph_document(size_t words) {
    const auto blank = core::blank_document_bytes();
    auto doc = parser::parse_document(blank);
    if (!doc || doc->sections.empty() || doc->sections[0].paragraphs.empty()) return std::nullopt;
    model::HwpParagraph& p = doc->sections[0].paragraphs[0];
    // The paragraph's controls keep their slots before the text.
    const uint32_t first = p.char_offsets.empty() ? uint32_t(8 * p.controls.size()) : p.char_offsets.front();
    p.text.clear();
    p.text.reserve(words * 8);
    for (size_t i = 0; i < words; ++i) p.text += "abc def ";
    std::vector<uint32_t> offsets(p.text.size());
    std::iota(offsets.begin(), offsets.end(), first);
    p.char_offsets = offsets;
    p.char_count = first + static_cast<uint32_t>(offsets.size()) + 1;
    p.char_shapes.resize(1);
    p.char_shapes[0].start = 0;
    p.line_segs.clear();
    p.range_tags.clear();
    return std::move(*doc);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<size_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    if (sizes.empty()) sizes = {20000, 40000, 80000, 160000};
    double first_rate = 0.0;
    for (const size_t words : sizes) {
        auto doc = long_paragraph_document(words);
        if (!doc) {
            std::fprintf(stderr, "blank document unreadable\n");
            return 1;
        }
        const double t0 = bench::thread_cpu_seconds();
        auto core = core::load_model(std::move(*doc), core::SourceFormat::Hwp5);
        if (!core) {
            std::fprintf(stderr, "load failed: %s\n", core::to_string(core.error()).c_str());
            return 1;
        }
        const double t1 = bench::thread_cpu_seconds();
        const uint32_t pages = core::page_count(*core);
        size_t bytes = 0;
        for (uint32_t i = 0; i < pages; ++i)
            if (auto svg = core::render_page_svg(*core, i)) bytes += svg->size();
        const double t2 = bench::thread_cpu_seconds();
        const double per_k = (t2 - t0) / (double(words) / 1000.0) * 1e3;
        if (first_rate == 0.0) first_rate = per_k;
        std::printf("%zu words: %u pages, %.1f MB of SVG; load %.2f s, pages %.2f s; %.2f ms per 1000 words "
                    "(%.2fx the first size)\n",
                    words, pages, double(bytes) / 1e6, t1 - t0, t2 - t1, per_k, per_k / first_rate);
    }
    return 0;
}
