/*
 * Cuts the page faults of filling large buffers, either by populating an existing one or by
 * allocating an aligned one. The madvise results are ignored because they affect speed, not
 * contents.
 */
#include "base/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace drel::base {

void prefault_for_write(void* data, size_t size) {
#ifdef MADV_POPULATE_WRITE
    // Below this the buffer comes from memory the heap already holds.
    constexpr size_t kWorthIt = size_t{256} << 10;
    if (data == nullptr || size < kWorthIt) return;
    static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Rounds inward, so bytes sharing a page with other data are left out.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

WriteRoom allocate_write_room(size_t size) {
    constexpr size_t kHuge = size_t{2} << 20;
    // The upper bound keeps the rounding below from wrapping. Size 0 asks for one byte, since
    // malloc(0) may return null.
    if (size < 2 * kHuge || size > SIZE_MAX - kHuge) return WriteRoom(static_cast<uint8_t*>(std::malloc(size ? size : 1)));
    const size_t rounded = (size + kHuge - 1) & ~(kHuge - 1);
    auto* p = static_cast<uint8_t*>(std::aligned_alloc(kHuge, rounded));
#ifdef MADV_HUGEPAGE
    if (p != nullptr) (void)::madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return WriteRoom(p);
}

}  // namespace drel::base
