#pragma once
// Heap counting for the benchmark programs: this header replaces the global
// operator new and delete, so a program includes it from exactly one source
// file. While `heap_counting` is on, every block allocated or freed moves
// `heap_live`, and `heap_peak` keeps the highest value it reached; both are
// read as differences from a value taken before the measured work.

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace drel::bench {

// Signed: a block allocated while counting was off may be freed while it is on.
inline std::atomic<int64_t> heap_live{0};
inline std::atomic<int64_t> heap_peak{0};
// Counting is on only around a measurement, so timed work does not pay for it.
inline std::atomic<bool> heap_counting{false};

inline void note_heap_alloc(int64_t n) {
    const int64_t now = heap_live.fetch_add(n) + n;
    int64_t peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace drel::bench

void* operator new(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (drel::bench::heap_counting.load(std::memory_order_relaxed))
        drel::bench::note_heap_alloc(static_cast<int64_t>(malloc_usable_size(p)));
    return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    if (!p) return;
    if (drel::bench::heap_counting.load(std::memory_order_relaxed))
        drel::bench::heap_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
