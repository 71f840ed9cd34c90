// The HWP 3 reader on generated files: a 64 MiB stored body of 200,000
// paragraphs (Hangul, Latin, tabs, a paragraph shape every 100 paragraphs),
// reported as input throughput (target: at least 50 MB/s), and a 2 KB file
// whose lengths claim 256 MiB, reported as the peak heap of one read (target:
// under 20 MB).
//
//   build/bench/bench_hwp3
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench_heap.h"
#include "bench_support.h"
#include "parser/hwp3/hwp3.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v));
    put16(b, static_cast<uint16_t>(v >> 16));
}

// Size 250 (10 pt), font 0, ratios 100, everything else 0.
Bytes char_shape() {
    Bytes b(31, 0);
    b[0] = 250;
    for (size_t i = 9; i < 16; ++i) b[i] = 100;
    return b;
}

// The signature area, information block, summary, fonts and one style.
Bytes head() {
    Bytes b(30 + 128 + 1008, 0);
    const char sig[] = "HWP Document File V3.00";
    std::copy(sig, sig + 23, b.begin());
    put16(b, 0);  // placeholder overwritten below
    b.resize(30 + 128 + 1008);
    const uint16_t page[] = {21047, 14882, 1417, 1063, 2126, 2126};
    for (size_t i = 0; i < 6; ++i) {
        b[30 + 6 + 2 * i] = static_cast<uint8_t>(page[i]);
        b[30 + 7 + 2 * i] = static_cast<uint8_t>(page[i] >> 8);
    }
    for (int lang = 0; lang < 7; ++lang) {
        put16(b, 1);
        Bytes name(40, 0);
        name[0] = 'F';
        b.insert(b.end(), name.begin(), name.end());
    }
    put16(b, 1);
    b.insert(b.end(), 20, 0);
    const Bytes cs = char_shape();
    b.insert(b.end(), cs.begin(), cs.end());
    b.insert(b.end(), 187, 0);
    return b;
}

void paragraph(Bytes& b, uint16_t slots, bool with_shape, uint32_t seed) {
    b.push_back(with_shape ? 0 : 1);
    put16(b, slots);
    put16(b, 0);
    b.push_back(0);
    b.push_back(0);
    put32(b, 0);
    b.push_back(0);
    const Bytes cs = char_shape();
    b.insert(b.end(), cs.begin(), cs.end());
    if (with_shape) {
        Bytes ps(187, 0);
        ps[0] = static_cast<uint8_t>(seed % 7);
        ps[6] = 160;
        b.insert(b.end(), ps.begin(), ps.end());
    }
    uint16_t s = 0;
    while (s + 1 < slots) {
        const uint32_t r = (seed = seed * 1103515245 + 12345) >> 16;
        if (r % 40 == 0 && s + 5 < slots) {
            put16(b, 9);
            b.insert(b.end(), 6, 0);
            s += 4;
        } else if (r % 3 == 0) {
            put16(b, static_cast<uint16_t>('a' + r % 26));
            ++s;
        } else {
            put16(b, static_cast<uint16_t>(0x8861 + (r % 19) * 0x400));  // initial consonants of ga
            ++s;
        }
    }
    put16(b, 13);
}

Bytes big_file(size_t paragraphs, uint16_t slots) {
    Bytes b = head();
    b.reserve(b.size() + paragraphs * (43 + 2 * slots + 2));
    for (size_t i = 0; i < paragraphs; ++i) paragraph(b, slots, i % 100 == 0, static_cast<uint32_t>(i));
    b.insert(b.end(), 43, 0);
    put32(b, 0);
    return b;
}

// A small file whose codes claim huge lengths: a field code, a cross
// reference and a picture's extra data, each just below the limit.
Bytes claiming_file() {
    Bytes b = head();
    Bytes text;
    for (uint16_t code : {5, 29}) {
        put16(text, code);
        put32(text, 0x0FFFFFFF);
        put16(text, code);
    }
    Bytes p;
    p.push_back(1);
    put16(p, 12);
    put16(p, 0);
    p.insert(p.end(), 38, 0);
    b.insert(b.end(), p.begin(), p.end());
    b.insert(b.end(), text.begin(), text.end());
    b.resize(2048, 0);
    return b;
}

}  // namespace

int main() {
    using drel::bench::Clock;
    const Bytes file = big_file(200'000, 146);
    std::printf("generated: %.1f MiB, 200000 paragraphs\n", double(file.size()) / (1 << 20));
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const double cpu0 = drel::bench::thread_cpu_seconds();
        auto doc = drel::hwp3::parse_hwp3(file);
        const double cpu = drel::bench::thread_cpu_seconds() - cpu0;
        if (!doc) {
            std::printf("read failed\n");
            return 1;
        }
        if (round == 0)
            std::printf("paragraphs read: %zu, paragraph shapes: %zu\n", doc->sections[0].paragraphs.size(),
                        doc->doc_info.para_shapes.size());
        best = std::min(best, cpu);
    }
    std::printf("64 MiB body: %.3f s CPU, %.1f MB/s (target >= 50)\n", best, double(file.size()) / best / 1e6);

    const Bytes small = claiming_file();
    const int64_t base = drel::bench::heap_live.load();
    drel::bench::heap_peak = base;
    drel::bench::heap_counting = true;
    auto doc = drel::hwp3::parse_hwp3(small);
    drel::bench::heap_counting = false;
    std::printf("2 KB file claiming 256 MiB lengths: %s, peak heap %.1f KB (target < 20 MB)\n",
                doc ? "read" : "refused", double(drel::bench::heap_peak.load() - base) / 1e3);
    return 0;
}
