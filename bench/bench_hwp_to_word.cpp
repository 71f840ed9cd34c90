// HWP to DOCX conversion speed: every HWP 5 and HWPX document of the corpus
// read once, then converted and written as DOCX (targets: the whole corpus
// in at most 5 s of one core; the 1.6 MB document with 19 tables converted
// in under 0.5 s; the drawings of the whole corpus adding under 1 s, measured
// against the same documents with every drawing control replaced by one
// that converts to nothing; a 3000 x 3000 pt fill of a conical gradient over
// a tiled picture painted and encoded in under 1 s; one paragraph of
// 2,560,000 characters whose words alternate between two character shapes
// converted and written in under 10 s with a heap peak under 100 bytes a
// character). Times are CPU seconds of this thread.
//   bench_hwp_to_word [CORPUS_DIR]
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_heap.h"
#include "bench_support.h"
#include "docx/write/docx_writer.h"
#include "parser/hwp5.h"
#include "worker/hwp_to_word/drawing/drawing.h"
#include "worker/hwp_to_word/hwp_to_word.h"

namespace {

namespace model = drel::model;

// Drawing controls replaced by page-hide controls, which take the same
// place in the text and convert to nothing.
void strip_drawings(std::vector<model::HwpParagraph>& paragraphs, int depth = 0) {
    if (depth > 40) return;
    for (model::HwpParagraph& p : paragraphs)
        for (model::Control& c : p.controls) {
            const auto k = c.kind();
            if (k == model::ControlKind::Shape || k == model::ControlKind::Picture || k == model::ControlKind::CharOverlap)
                c = model::Control::make<model::ControlKind::PageHide>(model::PageHide{});
            else if (model::HwpTable* t = c.table())
                for (model::HwpCell& cell : t->cells) strip_drawings(cell.paragraphs, depth + 1);
        }
}

double paint_benchmark() {
    model::FillInfo fill;
    fill.gradient = model::GradientFill{};
    fill.gradient->kind = 3;
    fill.gradient->center_x = 40;
    fill.gradient->center_y = 60;
    fill.gradient->colors = {0x0000FF, 0x00FF00, 0xFF0000};
    fill.image = model::ImageFill{1, 10, -10, 0, model::ImageFillMode::TileAll};
    drel::platform::RgbaImage picture;
    picture.width = picture.height = 256;
    picture.pixels.resize(256 * 256 * 4);
    for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<uint8_t>((i * 37) ^ (i >> 9));
    model::ShapeComponent sc;
    sc.org_width = sc.org_height = 20000;
    const tressel::doc::InlineObject object{tressel::doc::obj::Shape{tressel::doc::ShapeKind::Ellipse, 3000, 3000}};
    const double t = drel::bench::thread_cpu_seconds();
    auto raster = mirn::hwp_to_word::paint_fill_raster(fill, &picture, sc, object);
    const double painted = drel::bench::thread_cpu_seconds() - t;
    auto png = raster ? drel::platform::encode_png(*raster, drel::platform::PngColor::Rgba, drel::platform::PngPacking::Quick)
                      : std::nullopt;
    const double spent = drel::bench::thread_cpu_seconds() - t;
    std::printf("painted fill 3000 x 3000 pt (%u x %u px, conical over a tiled picture): %.3f s (painting %.3f s, "
                "PNG %.3f s), %zu PNG bytes (target < 1 s)\n",
                raster ? raster->width : 0, raster ? raster->height : 0, spent, painted, spent - painted,
                png ? png->size() : 0);
    return png ? spent : 1e9;
}

// One section of one paragraph of `words` times "abc " and "def ", the
// two words in character shapes of their own: a run per word in the word
// document, as long text whose spaces are widened has.
model::HwpDocument long_paragraph_document(uint32_t words) {
    model::HwpDocument d;
    d.doc_info.font_faces.resize(7);
    for (auto& list : d.doc_info.font_faces) list.push_back(model::FontFace{});
    for (auto& list : d.doc_info.font_faces) list.back().name = "Bench Face";
    model::CharShape cs;
    cs.base_size = 1000;
    cs.rel_sizes.fill(100);
    cs.ratios.fill(100);
    cs.shade_color = 0xFFFFFFFF;
    d.doc_info.char_shapes.push_back(cs);
    cs.base_size = 1200;
    d.doc_info.char_shapes.push_back(cs);
    d.doc_info.para_shapes.push_back(model::ParaShape{});
    model::HwpParagraph p;
    for (uint32_t i = 0; i < words; ++i) {
        p.char_shapes.push_back(model::CharShapeRef{i * 4, i % 2});
        p.text += i % 2 ? "def " : "abc ";
    }
    for (uint32_t i = 0; i < words * 4; ++i) p.char_offsets.push_back(i);
    model::Section section;
    section.paragraphs.push_back(std::move(p));
    d.sections.push_back(std::move(section));
    return d;
}

// Converted and written with the heap counted: true within the targets.
bool long_paragraph_benchmark() {
    constexpr uint32_t kWords = 640'000;
    const model::HwpDocument hwp = long_paragraph_document(kWords);
    const double t = drel::bench::thread_cpu_seconds();
    const int64_t live = drel::bench::heap_live.load();
    drel::bench::heap_peak.store(live);
    drel::bench::heap_counting.store(true);
    size_t bytes = 0;
    {
        mirn::worker::ExportReport report;
        auto word = mirn::hwp_to_word::convert_hwp_to_word(hwp, report);
        if (word)
            if (auto docx = tressel::docx::write_docx(*word)) bytes = docx->size();
    }
    drel::bench::heap_counting.store(false);
    const double spent = drel::bench::thread_cpu_seconds() - t;
    const double peak = double(drel::bench::heap_peak.load() - live);
    const double chars = double(kWords) * 4;
    std::printf("one paragraph of %.0f characters in %u runs: converted and written in %.3f s, heap peak %.1f MiB "
                "(%.1f bytes a character), %zu DOCX bytes (targets < 10 s, < 100 bytes a character)\n",
                chars, kWords, spent, peak / (1 << 20), peak / chars, bytes);
    return bytes > 0 && spent < 10.0 && peak / chars < 100.0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path corpus = drel::bench::corpus_dir(argc, argv);
    if (corpus.empty()) {
        std::fprintf(stderr, "no corpus folder\n");
        return 1;
    }
    struct Doc {
        std::string name;
        drel::model::HwpDocument hwp;
    };
    std::vector<Doc> docs;
    std::vector<fs::path> files;
    for (const char* sub : {"hwp5", "hwpx"})
        for (const auto& e : fs::directory_iterator(corpus / sub)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    double read = 0;
    for (const fs::path& f : files) {
        auto bytes = std::make_shared<const std::vector<uint8_t>>(drel::bench::read_file(f));
        const double t = drel::bench::thread_cpu_seconds();
        auto hwp = drel::parser::parse_document(bytes);
        read += drel::bench::thread_cpu_seconds() - t;
        if (hwp) docs.push_back({f.filename().string(), std::move(*hwp)});
    }
    double total = 0, largest = 0;
    size_t converted = 0, bytes_out = 0;
    for (const Doc& d : docs) {
        const double t = drel::bench::thread_cpu_seconds();
        mirn::worker::ExportReport report;
        auto word = mirn::hwp_to_word::convert_hwp_to_word(d.hwp, report);
        const double convert = drel::bench::thread_cpu_seconds() - t;
        if (word) {
            auto docx = tressel::docx::write_docx(*word);
            if (docx) bytes_out += docx->size();
            ++converted;
        }
        const double spent = drel::bench::thread_cpu_seconds() - t;
        total += spent;
        if (d.name == "hwplib__realworld-168034-19tables-1.6MB.hwp") {
            largest = convert;
            std::printf("%s: convert %.3f s, convert + write %.3f s (target < 0.5 s to convert)\n", d.name.c_str(),
                        convert, spent);
        }
    }
    std::printf("corpus: %zu documents read in %.3f s; %zu converted and written in %.3f s (target <= 5 s), %zu DOCX bytes\n",
                docs.size(), read, converted, total, bytes_out);

    // The same conversions with and without drawings, three rounds each.
    double with = 0, without = 0;
    for (int round = 0; round < 3; ++round)
        for (const Doc& d : docs) {
            model::HwpDocument bare = d.hwp;
            for (model::Section& sec : bare.sections) strip_drawings(sec.paragraphs);
            mirn::worker::ExportReport r1, r2;
            double t = drel::bench::thread_cpu_seconds();
            (void)mirn::hwp_to_word::convert_hwp_to_word(d.hwp, r1);
            with += drel::bench::thread_cpu_seconds() - t;
            t = drel::bench::thread_cpu_seconds();
            (void)mirn::hwp_to_word::convert_hwp_to_word(bare, r2);
            without += drel::bench::thread_cpu_seconds() - t;
        }
    const double drawings = (with - without) / 3;
    std::printf("corpus drawings: conversion %.3f s with them, %.3f s without: %.3f s for the drawings (target < 1 s)\n",
                with / 3, without / 3, drawings);
    const double paint = paint_benchmark();
    const bool long_paragraph = long_paragraph_benchmark();
    return total <= 5.0 && largest < 0.5 && drawings < 1.0 && paint < 1.0 && long_paragraph ? 0 : 1;
}
