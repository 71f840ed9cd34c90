// DIB to BMP conversion throughput.
//   bench_wmf_dib [ROUNDS]
// Converts a 4000 x 4000 8-bit DIB with a full colour table ROUNDS times
// (default 10) and prints the pixels per second (thread CPU time): for the
// first round, which takes fresh memory for its 48 MB file from the system,
// and for the rounds after it, whose files reuse memory the allocator keeps.
// Where page faults are dear (sandboxes) the first figure is mostly theirs.

#include <cstdio>
#include <cstdlib>

#include <malloc.h>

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

    // Keep freed blocks in the heap instead of returning them to the system.
    mallopt(M_MMAP_THRESHOLD, 512 << 20);
    mallopt(M_TRIM_THRESHOLD, 1024 << 20);
    size_t bytes = 0;
    double first = 0, rest = 0;
    for (int r = 0; r < rounds; ++r) {
        DeviceIndependentBitmap copy = dib;  // the conversion takes its DIB over
        const double start = drel::bench::thread_cpu_seconds();
        bytes = dib_to_bmp(std::move(copy)).size();
        (r == 0 ? first : rest) += drel::bench::thread_cpu_seconds() - start;
    }
    const double pixels = double(kSide) * kSide;
    std::printf("dib_to_bmp 8-bit %dx%d (%zu bytes per file): first round %.1f M pixels/s", kSide, kSide, bytes,
                pixels / first / 1e6);
    if (rounds > 1) std::printf(", next %d rounds %.1f M pixels/s", rounds - 1, pixels * (rounds - 1) / rest / 1e6);
    std::printf("\n");
    return 0;
}
