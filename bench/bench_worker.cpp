// Export worker throughput: a 100 MiB output delivered as chunk messages and
// the done message (base64, one write and flush per line, the SHA-256 of the
// output), to /dev/null and through a pipe that another thread drains; and
// the package guard over 50,000 entries in both modes.
//   bench_worker [RUNS]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/zip_writer.h"
#include "worker/main/message_stream.h"
#include "worker/main/package_guard.h"

using namespace mirn::worker;
using drel::bench::Clock;
using drel::bench::seconds_since;

namespace {

// A shift-and-xor generator with a fixed seed, so each program run delivers the same bytes. The
// state must not start at zero, or it would stay zero and so would the output.
std::vector<uint8_t> output_bytes(size_t size) {
    std::vector<uint8_t> out(size);
    uint64_t x = 0x9E3779B97F4A7C15u;
    for (auto& b : out) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        b = static_cast<uint8_t>(x);
    }
    return out;
}

// Times one delivery, chunks first and the done message last, on a new stream. A failed write
// aborts, so a broken delivery never enters the figures. The caller keeps ownership of `out` and
// closes it.
double deliver(const Request& request, const std::vector<uint8_t>& output, std::FILE* out) {
    MessageStream stream(request, out);
    const auto start = Clock::now();
    if (!write_artifact_chunks(stream, output)) std::abort();
    if (!write_done_message(stream, describe_output(request, std::string(64, '0'), output, std::string(64, '1'))))
        std::abort();
    return seconds_since(start);
}

// Takes a copy, so sorting leaves the caller's list in run order. An even count gives the upper
// middle value: of four times, the third smallest. The list must not be empty.
double median(std::vector<double> v) {
    std::ranges::sort(v);
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // At least one run, even for 0 or text that is not a number, because the median and the
    // minimum below need an element.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // As the worker's entry does: the zone file is read once.
    if (!std::getenv("TZ")) setenv("TZ", ":/etc/localtime", 0);
    Request request;
    request.version = 1;
    request.operationId = "bench";
    request.targetFormat = "docx";
    request.sourceHash = std::string(64, 'a');
    request.title = "Benchmark";

    const auto output = output_bytes(104'857'600);
    std::FILE* null = std::fopen("/dev/null", "wb");
    std::vector<double> to_null, to_pipe;
    for (int r = 0; r < runs; ++r) {
        to_null.push_back(deliver(request, output, null));
        int fds[2];
        if (pipe(fds) != 0) return 1;
        // The reader must be running before delivery starts: a pipe holds far less than the
        // output, so the writer would block for good with nobody draining it.
        std::thread reader([fd = fds[0]] {
            std::vector<char> buf(1 << 20);
            while (::read(fd, buf.data(), buf.size()) > 0) {
            }
            ::close(fd);
        });
        std::FILE* w = fdopen(fds[1], "wb");
        to_pipe.push_back(deliver(request, output, w));
        // Closing the write end is what makes `read` return 0 and ends the reader's loop. Joining
        // first would wait forever.
        std::fclose(w);
        reader.join();
    }
    std::fclose(null);
    // Decimal megabytes: 100 MiB is 104.8576 MB, so a median of 0.5 s prints as 210 MB/s.
    const double mb = static_cast<double>(output.size()) / 1e6;
    std::printf("deliver 100 MiB (1,600 chunks + done): /dev/null median %.3f s = %.0f MB/s, best %.0f MB/s; "
                "pipe median %.3f s = %.0f MB/s\n",
                median(to_null), mb / median(to_null), mb / *std::ranges::min_element(to_null), median(to_pipe),
                mb / median(to_pipe));

    drel::platform::ZipWriter zip(1);
    const std::string body = "<x>part</x>";
    // Numbered names keep the entries distinct, and the tiny body makes the entry count, not the
    // data, the main load.
    for (int i = 0; i < 50'000; ++i) zip.add("word/media/part" + std::to_string(i) + ".xml", body);
    const auto package = zip.finish().value();
    // Both modes check the same package, so their figures can be compared directly.
    for (GuardMode mode : {GuardMode::Input, GuardMode::Output}) {
        std::vector<double> times, cpu;
        for (int r = 0; r < runs; ++r) {
            const auto start = Clock::now();
            // The CPU reading sits inside the wall-clock interval and covers this thread only. A
            // wall time well above it points to waiting or a busy machine.
            const double cpu_start = drel::bench::thread_cpu_seconds();
            if (!guard_package(package, mode)) std::abort();
            cpu.push_back(drel::bench::thread_cpu_seconds() - cpu_start);
            times.push_back(seconds_since(start));
        }
        std::printf("guard 50,000 entries (%s mode, %.1f MB package): median %.3f s, best %.3f s (CPU median %.3f s)\n",
                    mode == GuardMode::Input ? "input" : "output", static_cast<double>(package.size()) / 1e6,
                    median(times), *std::ranges::min_element(times), median(cpu));
    }
    return 0;
}
