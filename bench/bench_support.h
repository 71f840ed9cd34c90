#pragma once
// Small helpers shared by the benchmark programs.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace drel::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// CPU time of the calling thread: unlike wall-clock time, it does not grow
// when other programs share the machine.
inline double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline std::vector<uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The corpus folder: the first argument, else $DREL_CORPUS_DIR, else
// ../shared/corpus seen from the working folder or its parent; empty when
// none exists.
inline std::filesystem::path corpus_dir(int argc, char** argv) {
    if (argc > 1) return argv[1];
    if (const char* env = std::getenv("DREL_CORPUS_DIR")) return env;
    for (const char* c : {"../shared/corpus", "../../shared/corpus", "/work/shared/corpus"})
        if (std::filesystem::is_directory(c)) return c;
    return {};
}

}  // namespace drel::bench
