#include "support/measure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<size_t> g_allocated{0};
}  // namespace

namespace {
void* counted_malloc(size_t n) noexcept {
    void* p = std::malloc(n ? n : 1);
    if (p && g_counting.load(std::memory_order_relaxed)) g_allocated.fetch_add(n, std::memory_order_relaxed);
    return p;
}
}  // namespace

// Every plain form of new and delete is replaced, so that whatever form
// allocates, the matching free() releases it (a sanitizer's own new[] must
// not be released by this free()).
void* operator new(size_t n) {
    if (void* p = counted_malloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    if (void* p = counted_malloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return counted_malloc(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return counted_malloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace mirn::testing {

void start_counting_allocations() {
    g_allocated = 0;
    g_counting = true;
}

size_t stop_counting_allocations() {
    g_counting = false;
    return g_allocated.load();
}

}  // namespace mirn::testing
