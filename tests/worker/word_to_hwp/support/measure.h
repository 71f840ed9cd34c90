#pragma once
// What a test measures of the code it runs: the bytes asked of operator new
// between start and stop (the test binary replaces the global operator new
// for this), and the CPU time of the calling thread, which other programs
// on the machine do not lengthen.

#include <chrono>
#include <cstddef>
#include <ctime>

namespace mirn::testing {

void start_counting_allocations();
// The bytes allocated since the start.
size_t stop_counting_allocations();

inline std::chrono::nanoseconds thread_cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace mirn::testing
