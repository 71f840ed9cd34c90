// DIB to BMP conversion throughput.
//   bench_wmf_dib [ROUNDS]
// Converts a 4000 x 4000 8-bit DIB with a full colour table ROUNDS times
// (default 10) and prints the pixels per second (thread CPU time).

#include <cstdio>
#include <cstdlib>

#include "bench_support.h"
#include "wmf/converter/bitmap.h"

int main(int argc, char** argv) {
    using namespace drel::wmf;
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    constexpr int32_t kSide = 4000;
    DeviceIndependentBitmap dib;
    dib.dib_header_info.kind = DibHeaderKind::Info;
    dib.dib_header_info.width = kSide;
    dib.dib_header_info.height = kSide;
    dib.dib_header_info.bit_count = 8;
    std::vector<RgbQuad> table(256);
    for (int i = 0; i < 256; ++i) table[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
    dib.colors = table;
    dib.bitmap_buffer.resize(size_t{kSide} * kSide);
    for (size_t i = 0; i < dib.bitmap_buffer.size(); ++i) dib.bitmap_buffer[i] = uint8_t(i * 31 + (i >> 12));

    size_t bytes = 0;
    const double start = drel::bench::thread_cpu_seconds();
    for (int r = 0; r < rounds; ++r) bytes = dib_to_bmp(dib).size();
    const double secs = drel::bench::thread_cpu_seconds() - start;
    const double pixels = double(kSide) * kSide * rounds;
    std::printf("dib_to_bmp 8-bit %dx%d: %d rounds in %.3f s = %.1f M pixels/s (%zu bytes per file)\n", kSide, kSide,
                rounds, secs, pixels / secs / 1e6, bytes);
    return 0;
}
