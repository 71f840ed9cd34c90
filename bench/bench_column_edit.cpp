// One keystroke in a long document of several columns with tall pictures set
// square from the page over two of them on some pages: a character typed at
// the start of a paragraph on an early page and on a middle page, the
// paragraph composed again and the pages cut again as the editing road does
// it. Twice: with the lines drel composed at load (the file stored none),
// and with the lines of the file (the same document saved as HWPX and read
// back). Prints the pages and the CPU time of each keystroke.
//
//   bench_column_edit [PAGES] [COLUMNS]   (default: 40 3)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/hwp5_export.h"
#include "document_core/hwpx_save.h"
#include "document_core/page_rendering.h"
#include "document_core/section_refresh.h"
#include "document_core/text_editing.h"
#include "parser/hwp5.h"

#include "bench_support.h"

using namespace drel;

namespace {

// Paragraph `p` holding `words` words of plain text after its controls.
void set_words(model::HwpParagraph& p, size_t words) {
    const uint32_t first = uint32_t(8 * p.controls.size());
    p.text.clear();
    for (size_t i = 0; i < words; ++i) p.text += "word ";
    std::vector<uint32_t> offsets(p.text.size());
    std::iota(offsets.begin(), offsets.end(), first);
    p.char_offsets = offsets;
    p.char_count = first + uint32_t(offsets.size()) + 1;
    p.char_shapes.resize(1);
    p.char_shapes[0].start = 0;
    p.line_segs.clear();
    p.range_tags.clear();
}

// The blank document in `columns` columns, about `pages` pages of 60-word
// paragraphs; every 40th paragraph (one on every fifth page or so) holds a picture set square from the page
// from the middle of its column over the next one, 300 px tall.
std::optional<model::HwpDocument> column_document(size_t pages, uint16_t columns) {
    const auto blank = core::blank_document_bytes();
    auto doc = parser::parse_document(blank);
    if (!doc || doc->sections.empty() || doc->sections[0].paragraphs.empty()) return std::nullopt;
    auto& paras = doc->sections[0].paragraphs;
    model::HwpParagraph& first = paras[0];
    for (model::Control& c : first.controls)
        if (model::ColumnDef* cd = c.column_def()) {
            cd->column_count = columns;
            cd->same_width = true;
        }
    model::HwpParagraph plain = first;
    plain.controls.clear();
    set_words(plain, 60);
    set_words(first, 60);
    const model::PageDef& pd = doc->sections[0].section_def.page_def;
    const int32_t body = int32_t(pd.width) - int32_t(pd.margin_left) - int32_t(pd.margin_right);
    const int32_t column = body / columns;
    // Some eight paragraphs of 60 words to a page, in two columns or four.
    const size_t count = std::max<size_t>(pages, 1) * 8;
    for (size_t i = 1; i < count; ++i) {
        model::HwpParagraph p = plain;
        if (i % 40 == 20) {
            model::Picture pic;
            pic.common.treat_as_char = false;
            pic.common.text_wrap = model::TextWrap::Square;
            pic.common.vert_rel_to = model::VertRelTo::Para;
            pic.common.vert_align = model::VertAlign::Top;
            pic.common.horz_rel_to = model::HorzRelTo::Page;
            pic.common.horz_align = model::HorzAlign::Left;
            pic.common.horizontal_offset = uint32_t(int32_t(pd.margin_left) + column / 2);
            pic.common.width = uint32_t(column);
            pic.common.height = 22500;
            p.controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
            set_words(p, 60);
        }
        paras.push_back(std::move(p));
    }
    return std::move(*doc);
}

// A character typed at the start of body paragraph `k`, as the editing road
// types it. CPU seconds.
double keystroke(core::DocumentCore& core, size_t k) {
    const double t0 = bench::thread_cpu_seconds();
    core.document.sections[0].paragraphs[k].insert_text_at_char(0, "a");
    core.document.sections[0].mark_modified();
    core::reflow_body_paragraph(core, 0, k);
    core::recompose_section(core, 0);
    if (auto paged = core::paginate_document(core); !paged) {
        std::fprintf(stderr, "pagination failed: %s\n", core::to_string(paged.error()).c_str());
        std::exit(1);
    }
    return bench::thread_cpu_seconds() - t0;
}

// The first body paragraph that starts on page `page`.
size_t paragraph_on_page(const core::DocumentCore& core, size_t page) {
    const auto& pages = core.pagination[0].pages;
    if (page >= pages.size()) page = pages.size() - 1;
    for (const auto& col : pages[page].columns)
        for (const auto& item : col.items)
            if (item.get_if<text::PageItem::FullParagraph>()) return item.para_index();
    return 1;
}

// A sum over where every body line stands and how wide it runs, and over
// the pages' items: two builds that set the lines and cut the pages alike
// print the same.
uint64_t lines_sum(const core::DocumentCore& core) {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](int64_t v) { h = (h ^ uint64_t(v)) * 1099511628211ull; };
    for (const model::HwpParagraph& p : core.document.sections[0].paragraphs)
        for (const model::LineSeg& seg : p.line_segs) {
            mix(seg.vertical_pos);
            mix(seg.column_start);
            mix(seg.segment_width);
            mix(seg.text_start);
        }
    for (const auto& page : core.pagination[0].pages)
        for (const auto& col : page.columns) {
            mix(int64_t(col.column_index));
            for (const auto& item : col.items) mix(int64_t(item.para_index()));
        }
    return h;
}

void run(const char* what, core::DocumentCore& core) {
    const uint32_t pages = core::page_count(core);
    std::printf("%s: %u pages, %zu paragraphs\n", what, pages, core.document.sections[0].paragraphs.size());
    for (const size_t page : {size_t(1), size_t(pages / 2)}) {
        const size_t k = paragraph_on_page(core, page);
        double total = 0.0;
        constexpr int kStrokes = 3;
        for (int n = 0; n < kStrokes; ++n) total += keystroke(core, k);
        std::printf("  keystroke on page %zu (paragraph %zu): %.1f ms (lines %016llx)\n", page + 1, k,
                    total / kStrokes * 1e3, static_cast<unsigned long long>(lines_sum(core)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const size_t pages = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 40;
    const auto columns = uint16_t(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 3);
    auto doc = column_document(pages, columns);
    if (!doc) {
        std::fprintf(stderr, "blank document unreadable\n");
        return 1;
    }
    double t0 = bench::thread_cpu_seconds();
    auto composed = core::load_model(std::move(*doc), core::SourceFormat::Hwpx);
    if (!composed) {
        std::fprintf(stderr, "load failed: %s\n", core::to_string(composed.error()).c_str());
        return 1;
    }
    std::printf("load, lines composed: %.2f s\n", bench::thread_cpu_seconds() - t0);
    auto saved = core::save_hwpx(*composed);
    if (!saved) {
        std::fprintf(stderr, "save failed\n");
        return 1;
    }
    t0 = bench::thread_cpu_seconds();
    auto stored = core::load_document(std::span<const uint8_t>(saved->bytes));
    if (!stored) {
        std::fprintf(stderr, "reload failed: %s\n", core::to_string(stored.error()).c_str());
        return 1;
    }
    std::printf("load, lines of the file: %.2f s\n", bench::thread_cpu_seconds() - t0);
    run("lines composed", *composed);
    run("lines of the file", *stored);
    return 0;
}
