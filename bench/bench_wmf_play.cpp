// Metafile playback into SVG.
//   bench_wmf_play [CORPUS_DIR]
// 1. The 378 x 378 bitmap preview of the corpus's SimpleOLE.hwpx object
//    (about 430 KB of metafile): milliseconds per play, best of 20.
// 2. A synthetic 10 MB metafile of 250,000 polylines of eight points each:
//    MB/s of metafile played (thread CPU time, best of 3) and the SVG size,
//    which must stay under the player's 64 MiB bound. Measured twice: with
//    the allocator keeping freed memory (the steady state of a process that
//    converts many pictures), and with every round's output in fresh pages
//    from the system (first touch of ~60 MB; on a loaded virtual machine the
//    page faults alone can take longer than the play).

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "bench_support.h"
#include "platform/cfb.h"
#include "platform/zip_reader.h"
#include "wmf/converter/player.h"

namespace {

using namespace drel;

void u16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void u32(std::vector<uint8_t>& b, uint32_t v) {
    u16(b, uint16_t(v));
    u16(b, uint16_t(v >> 16));
}

std::vector<uint8_t> synthetic(unsigned records) {
    std::vector<uint8_t> b;
    b.reserve(size_t(records) * 40 + 64);
    u16(b, 1), u16(b, 9), u16(b, 0x0300), u32(b, 0), u16(b, 0), u32(b, 20), u16(b, 0);
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return uint16_t((seed >> 16) % 1000);
    };
    for (unsigned i = 0; i < records; ++i) {
        u32(b, 20);
        u16(b, 0x0325);  // META_POLYLINE
        u16(b, 8);
        for (int k = 0; k < 16; ++k) u16(b, next());
    }
    u32(b, 3);
    u16(b, 0);
    return b;
}

std::optional<std::vector<uint8_t>> corpus_preview(const std::filesystem::path& corpus) {
    const auto bytes = bench::read_file(corpus / "hwpx" / "hwpxlib__SimpleOLE.hwpx");
    auto zip = platform::ZipArchive::open_borrowed(bytes);
    if (!zip) return std::nullopt;
    auto ole = zip->read("BinData/ole1.ole");
    if (!ole || ole->size() < 8) return std::nullopt;
    std::vector<uint8_t> cfb_bytes(ole->begin() + (ole->at(0) == 0xD0 ? 0 : 4), ole->end());
    auto cfb = platform::CompoundFile::open(cfb_bytes);
    if (!cfb) return std::nullopt;
    for (const auto& e : cfb->walk()) {
        if (!e.path.ends_with("OlePres000")) continue;
        auto pres = cfb->read(e.index);
        if (!pres || pres->size() <= 40) return std::nullopt;
        return std::vector<uint8_t>(pres->begin() + 40, pres->end());
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const auto corpus = bench::corpus_dir(argc, argv);
    if (auto wmf = corpus.empty() ? std::nullopt : corpus_preview(corpus)) {
        double best = 1e9;
        size_t svg_size = 0;
        for (int i = 0; i < 20; ++i) {
            const double t = bench::thread_cpu_seconds();
            auto svg = wmf::play_wmf_to_svg(wmf::new_wmf_player_state(), *wmf);
            best = std::min(best, bench::thread_cpu_seconds() - t);
            if (!svg) {
                std::printf("corpus preview failed: %s\n", svg.error().text().c_str());
                return 1;
            }
            svg_size = svg->size();
        }
        std::printf("corpus preview: %zu bytes -> %zu bytes of SVG in %.2f ms\n", wmf->size(), svg_size, best * 1e3);
    } else {
        std::printf("corpus preview: corpus not found, skipped\n");
    }

    const auto big = synthetic(250000);
    auto rounds = [&](const char* label) {
        double best = 1e9;
        size_t svg_size = 0;
        for (int i = 0; i < 3; ++i) {
            const double t = bench::thread_cpu_seconds();
            auto svg = wmf::play_wmf_to_svg(wmf::new_wmf_player_state(), big);
            best = std::min(best, bench::thread_cpu_seconds() - t);
            if (!svg) {
                std::printf("synthetic failed: %s\n", svg.error().text().c_str());
                return false;
            }
            svg_size = svg->size();
        }
        std::printf("synthetic (%s): %.1f MB, 250000 records -> %.1f MiB of SVG (bound 64 MiB) in %.3f s: %.1f MB/s\n",
                    label, big.size() / 1e6, svg_size / 1048576.0, best, big.size() / 1e6 / best);
        return true;
    };
    if (!rounds("fresh pages")) return 1;
    // Freed memory stays with the allocator from here on.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    if (!rounds("reused memory")) return 1;
    return 0;
}
