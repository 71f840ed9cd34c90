// DOCX to HWP conversion of drawing objects: a document of pictures (and
// whatever further objects `ObjectsSpec` names) written by our DOCX writer,
// then read, converted and written as HWPX, timed; and the memory of a
// document of many pictures of one large compressible image, which must
// become one BinData item whose bytes are held once.
//   bench_docx_to_hwp_objects [--write DIR] the timed documents (written as
//                                          DOCX files into DIR, for worker runs)
//   bench_docx_to_hwp_objects --many OUT [N [MIB]]
//       N pictures (5,000) of one PNG of MIB mebibytes (10): writes the DOCX
//       to OUT (for a worker run) and reports the peak memory of reading,
//       converting, writing and reopening it here
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "docx/read/reader.h"
#include "docx/write/docx_writer.h"
#include "parser/hwp5.h"
#include "platform/zip_writer.h"
#include "serializer/hwpx/package.h"
#include "worker/word_to_hwp/driver.h"

namespace doc = tressel::doc;
using namespace mirn::word_to_hwp;
using drel::bench::thread_cpu_seconds;

namespace {

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    put_u32(png, static_cast<uint32_t>(data.size()));
    const size_t at = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put_u32(png, drel::platform::zip_crc32(std::span<const uint8_t>(png).subspan(at)));
}

// A valid RGB PNG of about `bytes` bytes whose image data is stored without
// compression (so the file is large) and repeats one row (so it compresses
// well). `seed` varies the colours.
std::vector<uint8_t> stored_png(size_t bytes, uint8_t seed) {
    const uint32_t width = 512;
    const size_t row = 1 + 3 * size_t{width};
    const uint32_t height = static_cast<uint32_t>(std::max<size_t>(1, bytes / row));
    std::vector<uint8_t> line(row, 0);
    for (size_t i = 1; i < row; ++i) line[i] = static_cast<uint8_t>(i * 7 + seed);
    std::vector<uint8_t> raw;
    raw.reserve(row * height);
    for (uint32_t y = 0; y < height; ++y) raw.insert(raw.end(), line.begin(), line.end());
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size();) {
        const size_t n = std::min<size_t>(65'535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put_u32(z, b << 16 | a);
    std::vector<uint8_t> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    put_u32(ihdr, width);
    put_u32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

// The objects of one benchmark document. Further kinds of object (charts,
// shapes) add a count here and a loop in objects_document.
struct ObjectsSpec {
    size_t pictures = 0;        // each in a paragraph of its own, every other one floating
    size_t images = 1;          // distinct media items the pictures cycle through
    size_t image_bytes = 20'000;
    size_t shapes = 0;          // filled rectangles, ellipses and arrows, floating
    size_t groups = 0;          // groups of an ellipse and a picture
    size_t charts = 0;          // column charts of 3 series × 4 categories, each its own values
};

doc::Paragraph object_paragraph(doc::InlineObject object) {
    doc::Paragraph p;
    p.text = "Object \xEF\xBF\xBC";
    p.runs.push_back(doc::Run{p.text.size(), doc::CharProps{}});
    p.objects.push_back(std::move(object));
    return p;
}

doc::Float floating_at(float x) {
    doc::Float f;
    f.wrap = doc::WrapKind::Square;
    f.h_rel = doc::RelativeFrom::Margin;
    f.v_rel = doc::RelativeFrom::Paragraph;
    f.x = x;
    return f;
}

doc::ChartSpec column_chart(size_t i) {
    doc::ChartSpec spec;
    spec.categories = {"Category 1", "Category 2", "Category 3", "Category 4"};
    for (size_t s = 0; s < 3; ++s) {
        doc::ChartSeries series{"Series " + std::to_string(s + 1), {}};
        for (size_t c = 0; c < 4; ++c) series.values.push_back(double(i) + double(s * 4 + c) / 10.0);
        spec.series.push_back(std::move(series));
    }
    return spec;
}

doc::WordDocument objects_document(const ObjectsSpec& spec) {
    doc::WordDocument word = doc::new_word_document();
    word.body.clear();
    for (size_t i = 0; i < spec.images; ++i)
        word.media["word/media/image" + std::to_string(i + 1) + ".png"] =
            std::make_shared<const std::vector<uint8_t>>(stored_png(spec.image_bytes, static_cast<uint8_t>(i)));
    for (size_t i = 0; i < spec.pictures; ++i) {
        doc::obj::Image picture;
        picture.media = "word/media/image" + std::to_string(i % spec.images + 1) + ".png";
        picture.w = 144;
        picture.h = 96;
        picture.alt = "Picture " + std::to_string(i);
        if (i % 2) picture.float_ = floating_at(static_cast<float>(i % 50));
        word.body.push_back(doc::make_block(object_paragraph({std::move(picture)})));
    }
    static constexpr doc::ShapeKind kKinds[] = {doc::ShapeKind::Rectangle, doc::ShapeKind::Ellipse,
                                                doc::ShapeKind::Arrow};
    for (size_t i = 0; i < spec.shapes; ++i) {
        doc::obj::Shape shape;
        shape.kind = kKinds[i % 3];
        shape.w = 120;
        shape.h = 60;
        shape.fill = doc::SolidFill{doc::Rgb{0x30, static_cast<uint8_t>(i), 0x90}, 0.25f};
        shape.stroke = doc::Rgb{0, 0, 0};
        shape.stroke_width = 1;
        shape.float_ = floating_at(static_cast<float>(i % 50));
        word.body.push_back(doc::make_block(object_paragraph({std::move(shape)})));
    }
    for (size_t i = 0; i < spec.groups; ++i) {
        doc::obj::Shape ellipse;
        ellipse.kind = doc::ShapeKind::Ellipse;
        ellipse.w = ellipse.h = 100;
        ellipse.fill = doc::SolidFill{doc::Rgb{0xC0, 0x40, 0x20}, 0.0f};
        doc::obj::Image picture;
        picture.media = "word/media/image1.png";
        picture.w = picture.h = 100;
        doc::obj::Group group;
        group.w = 200;
        group.h = 100;
        group.ch_w = 400;
        group.ch_h = 200;
        group.float_ = floating_at(0);
        group.children.push_back({0, 0, doc::InlineObject{std::move(ellipse)}});
        group.children.push_back({200, 0, doc::InlineObject{std::move(picture)}});
        word.body.push_back(doc::make_block(object_paragraph({std::move(group)})));
    }
    // The charts written by our writer read back as specs beside their kept
    // chart parts: the conversion finds each one's twin and carries it.
    for (size_t i = 0; i < spec.charts; ++i) {
        doc::Graphic g;
        g.kind = doc::GraphicKind::Chart;
        g.chart = column_chart(i);
        g.w = 360;
        g.h = 216;
        doc::obj::Graphic frame;
        frame.w = g.w;
        frame.h = g.h;
        frame.alt = "Chart " + std::to_string(i);
        frame.graphic = doc::Shared<doc::Graphic>(std::move(g));
        doc::Paragraph p;
        p.text = "Chart \xEF\xBF\xBC";
        p.runs.push_back(doc::Run{p.text.size(), doc::CharProps{}});
        p.objects.push_back({std::move(frame)});
        word.body.push_back(doc::make_block(std::move(p)));
    }
    return word;
}

std::vector<uint8_t> docx_of(const doc::WordDocument& word) {
    auto bytes = tressel::docx::write_docx(word);
    if (!bytes) std::abort();
    return std::move(*bytes);
}

struct Outcome {
    size_t hwpx_bytes = 0;
    size_t bin_data_items = 0;
    uint64_t pictures = 0;
    uint64_t charts = 0;
    size_t extra_entries = 0;
};

// Read, convert, write as HWPX; with `reopen`, read the HWPX back too.
Outcome docx_to_hwpx(const std::vector<uint8_t>& docx, bool reopen) {
    const auto word = tressel::docx::read_docx(docx);
    if (!word) std::abort();
    mirn::worker::ExportReport report;
    const auto hwp = convert_word_to_hwp(*word, report);
    if (!hwp) {
        std::printf("conversion failed: %s\n", hwp.error().c_str());
        std::abort();
    }
    const auto hwpx = drel::serializer::hwpx::serialize_hwpx(*hwp);
    if (!hwpx) std::abort();
    if (reopen) {
        const auto back = drel::parser::parse_document(hwpx->bytes);
        if (!back || back->bin_data_contents.size() != hwp->bin_data_contents.size()) std::abort();
    }
    return {hwpx->bytes.size(), hwp->bin_data_contents.size(), report.output.pictures, report.output.charts,
            hwp->extra_entries.size()};
}

void bench_timed(const char* name, const ObjectsSpec& spec, const char* write_dir) {
    const std::vector<uint8_t> docx = docx_of(objects_document(spec));
    if (write_dir) {
        std::string path = std::string(write_dir) + "/";
        for (const char* c = name; *c; ++c) path += *c == ' ' ? '-' : *c;
        std::ofstream(path + ".docx", std::ios::binary)
            .write(reinterpret_cast<const char*>(docx.data()), static_cast<std::streamsize>(docx.size()));
    }
    double best = 1e9;
    Outcome out;
    for (int run = 0; run < 5; ++run) {
        const double start = thread_cpu_seconds();
        out = docx_to_hwpx(docx, false);
        best = std::min(best, thread_cpu_seconds() - start);
    }
    std::printf("%s: %zu-byte DOCX read, converted and written as %zu bytes of HWPX (%zu BinData items, %llu "
                "pictures, %llu charts, %zu extra package entries): %.3f s CPU\n",
                name, docx.size(), out.hwpx_bytes, out.bin_data_items, static_cast<unsigned long long>(out.pictures),
                static_cast<unsigned long long>(out.charts), out.extra_entries, best);
}

long peak_rss_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int bench_many(const char* out_path, size_t pictures, size_t mib) {
    ObjectsSpec spec;
    spec.pictures = pictures;
    spec.images = 1;
    spec.image_bytes = mib << 20;
    std::vector<uint8_t> docx = docx_of(objects_document(spec));
    {
        std::ofstream out(out_path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(docx.data()), static_cast<std::streamsize>(docx.size()));
    }
    const long before = peak_rss_kib();
    const double start = thread_cpu_seconds();
    const Outcome got = docx_to_hwpx(docx, true);
    std::printf("%zu pictures of one %zu MiB PNG: %zu-byte DOCX (written to %s), %zu BinData item(s), %zu-byte "
                "HWPX, reopened; %.3f s; peak RSS %ld KiB (%ld KiB before reading)\n",
                pictures, mib, docx.size(), out_path, got.bin_data_items, got.hwpx_bytes, thread_cpu_seconds() - start,
                peak_rss_kib(), before);
    return got.bin_data_items == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--many") == 0)
        return bench_many(argv[2], argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 5'000,
                          argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 10);
    const char* write_dir = argc > 2 && std::strcmp(argv[1], "--write") == 0 ? argv[2] : nullptr;
    bench_timed("100 pictures of 10 images", ObjectsSpec{100, 10, 20'000, 0, 0, 0}, write_dir);
    bench_timed("100 pictures of 100 images", ObjectsSpec{100, 100, 20'000, 0, 0, 0}, write_dir);
    bench_timed("100 pictures, 300 shapes and 50 groups", ObjectsSpec{100, 10, 20'000, 300, 50, 0}, write_dir);
    bench_timed("100 pictures and 20 native charts", ObjectsSpec{100, 10, 20'000, 0, 0, 20}, write_dir);
    bench_timed("200 native charts", ObjectsSpec{0, 1, 20'000, 0, 0, 200}, write_dir);
    return 0;
}
