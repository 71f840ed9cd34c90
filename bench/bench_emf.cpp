// EMF playback.
//   bench_emf [ROUNDS]
// A 20 MB synthetic picture of pens, fonts, 16-bit polylines of 500 points
// and lines of text, converted to its SVG group (which stays under the
// output bound); prints MB/s of picture bytes (target at least 50 MB/s).
// Times are CPU time of the thread, the best of ROUNDS (default 5).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "emf/converter/player.h"

namespace {

// Builds an EMF byte stream in memory, record by record in little-endian order, then times its
// conversion. The record writer puts down only the type and size, so the code after each call must
// append exactly the remaining bytes. A fixed seed makes the picture the same on each run. The
// main loop converts that one picture repeatedly and keeps the fastest round.
struct Out {
    std::vector<uint8_t> b;
    void u16(uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void record(uint32_t type, uint32_t size) {
        u32(type);
        u32(size);
    }
};

std::vector<uint8_t> synthetic_picture(size_t target_bytes) {
    Out o;
    // The size counts the 8-byte record head: 8 + 100 bytes of fields written below make 108.
    o.record(1, 108);
    for (int v : {0, 0, 1000, 1000, 0, 0, 26458, 26458}) o.u32(uint32_t(v));
    o.u32(0x464D4520);
    o.u32(0x10000);
    o.u32(0);
    o.u32(0);
    o.u32(1);  // Handles, Reserved
    for (int i = 0; i < 3; ++i) o.u32(0);
    for (int v : {1920, 1080, 508, 286, 0, 0, 0, 508000, 286000}) o.u32(uint32_t(v));
    unsigned seed = 1;
    // Drops the low 16 bits of the state and returns 15 bits, 0 to 32767.
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    const std::u16string line = u"Quarterly figures 2013. 매출 및 영업이익";
    // The size is tested before each step, so the last one may pass the target by a few records.
    for (uint32_t n = 0; o.b.size() < target_bytes; ++n) {
        if (n % 16 == 0) {
            o.record(38, 28);  // EMR_CREATEPEN
            o.u32(1);
            o.u32(0);
            o.u32(1 + n % 3);
            o.u32(0);
            // Repeats the value in both halves: 0x1234 becomes 0x12341234. At 15 bits the product
            // cannot overflow.
            o.u32(rnd() * 0x10001u);
            o.record(37, 12);
            o.u32(1);
            o.record(82, 8 + 96);  // EMR_EXTCREATEFONTINDIRECTW
            o.u32(2);
            for (int v : {-12, 0, 0, 0, 400}) o.u32(uint32_t(v));
            o.u32(0x81000000);  // CharSet HANGUL_CHARSET
            o.u32(0);
            for (int i = 0; i < 32; ++i) o.u16(i < 5 ? u"Dotum"[i] : 0);
            o.record(37, 12);
            o.u32(2);
        }
        // One step in four writes text and the other three a polyline, including the step that has
        // just made the pen and font.
        if (n % 4 == 3) {
            const uint32_t size = 8 + 68 + uint32_t(line.size()) * 2;
            // Record sizes must be multiples of 4: 33 characters give 76 + 66 = 142, stored as
            // 144, with two zero bytes after the text.
            o.record(84, (size + 3) / 4 * 4);
            for (int i = 0; i < 7; ++i) o.u32(0);
            o.u32(rnd() % 1000);
            o.u32(rnd() % 1000);
            o.u32(uint32_t(line.size()));
            // The text starts right after the 8-byte head and 68 bytes of fields.
            o.u32(76);
            for (int i = 0; i < 6; ++i) o.u32(0);
            for (char16_t c : line) o.u16(c);
            while (o.b.size() % 4) o.b.push_back(0);
        } else {
            const uint32_t points = 500;
            o.record(87, 8 + 20 + points * 4);
            for (int i = 0; i < 4; ++i) o.u32(0);
            o.u32(points);
            for (uint32_t i = 0; i < points; ++i) {
                o.u16(uint16_t(rnd() % 100));
                o.u16(uint16_t(rnd() % 100));
            }
        }
    }
    o.record(14, 20);
    o.u32(0);
    o.u32(16);
    o.u32(20);
    return o.b;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const auto picture = synthetic_picture(20'000'000);
    size_t out_size = 0;
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const double t0 = drel::bench::thread_cpu_seconds();
        auto svg = drel::emf::convert_emf_to_svg(picture, {0, 0, 800, 600});
        // Read while the result is still alive, so freeing the SVG is not timed.
        const double t = drel::bench::thread_cpu_seconds() - t0;
        if (!svg) {
            std::printf("conversion failed (kind %d)\n", int(svg.error().kind));
            return 1;
        }
        out_size = svg->size();
        if (t < best) best = t;
    }
    std::printf("EMF to SVG: %.1f MB picture -> %.1f MB SVG in %.1f ms: %.1f MB/s (target >= 50)\n",
                picture.size() / 1e6, out_size / 1e6, best * 1e3, picture.size() / 1e6 / best);
    return 0;
}
