// DOCX read and written again: a corpus file with every kind of drawing
// (charts, diagrams, VML, embedded objects), and a generated document of
// 1,000 pictures of one image, which must keep one media part. Thread CPU
// time, best of the rounds.
//   bench_docx_roundtrip [file.docx] [rounds]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_support.h"
#include "docx/package.h"
#include "docx/read/reader.h"
#include "docx/write/docx_writer.h"
#include "word/doc/paragraph.h"

using namespace drel::bench;
using namespace tressel;

namespace {

// The image bytes are stored once under one media name, and the 1,000 pictures refer to them by
// that name. The written package should therefore hold a single media part.
doc::WordDocument thousand_pictures() {
    doc::WordDocument d = doc::new_word_document();
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Only the first eight bytes, the signature, are PNG. The rest is filler that gives the part a
    // size of 200,000 bytes.
    png.resize(200'000, 0x5A);
    d.media["word/media/image1.png"] = std::make_shared<const std::vector<uint8_t>>(std::move(png));
    // Whatever a new document starts with is dropped, so the body has exactly 1,000 paragraphs.
    d.body.clear();
    for (int i = 0; i < 1000; ++i) {
        doc::Paragraph p = doc::new_paragraph();
        // This is U+FFFC, the object replacement character, which stands in the text for the
        // picture. It takes three bytes in UTF-8, so the single run is given the value 3.
        p.text = "\xEF\xBF\xBC";
        p.runs.push_back({p.text.size(), {}});
        doc::obj::Image img;
        img.media = "word/media/image1.png";
        img.w = 72;
        img.h = 48;
        p.objects.push_back({img});
        d.body.push_back(doc::make_block(std::move(p)));
    }
    return d;
}

// Returns 0 for a package that cannot be opened, which the caller counts as a failure because it
// expects exactly 1.
size_t media_parts(const std::vector<uint8_t>& package) {
    auto parts = docx::open_package(package);
    if (!parts) return 0;
    size_t n = 0;
    for (const auto& [name, bytes] : *parts) n += name.starts_with("word/media/");
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string file = argc > 1 ? argv[1] : std::string(DREL_SOURCE_DIR) + "/../shared/corpus/docx/oxmlsdk__complex01-everything.docx";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    // A missing file and an empty one look the same here, as both yield no bytes.
    if (bytes.empty()) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }
    double best = 1e9;
    size_t written = 0;
    for (int r = 0; r < rounds; ++r) {
        // Reading and writing are timed together. The document and the output are freed after the
        // clock has been read.
        const double t = thread_cpu_seconds();
        auto d = docx::read_docx(bytes);
        if (!d) return 1;
        auto out = docx::write_docx(*d);
        if (!out) return 1;
        best = std::min(best, thread_cpu_seconds() - t);
        written = out->size();
    }
    std::printf("%s: read and write %.3f s (%zu bytes in, %zu out)\n", file.c_str(), best, bytes.size(), written);

    const doc::WordDocument pictures = thousand_pictures();
    double write_best = 1e9, cycle_best = 1e9;
    size_t media = 0;
    for (int r = 0; r < rounds; ++r) {
        double t = thread_cpu_seconds();
        auto out = docx::write_docx(pictures);
        if (!out) return 1;
        write_best = std::min(write_best, thread_cpu_seconds() - t);
        // Counting opens the package again, so it stands between the two timed stretches and t is
        // restarted after it.
        media = media_parts(*out);
        t = thread_cpu_seconds();
        auto d = docx::read_docx(*out);
        if (!d) return 1;
        auto again = docx::write_docx(*d);
        if (!again) return 1;
        cycle_best = std::min(cycle_best, thread_cpu_seconds() - t);
        // The count has to survive reading and writing again. Any other number of media parts in
        // the second package replaces the first count with 0, which cannot pass as the expected 1.
        if (media_parts(*again) != 1) media = 0;
    }
    std::printf("1000 pictures of one image: write %.3f s, read and write again %.3f s, media parts %zu\n", write_best,
                cycle_best, media);
    return media == 1 ? 0 : 1;
}
