#include "base/prefault.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace drel::base {
namespace {

// Asking for the pages early never changes what a buffer holds, whatever
// its size and alignment; null and empty ranges are no-ops.
TEST(Prefault, LeavesBuffersAsTheyAre) {
    prefault_for_write(nullptr, 1 << 20);
    for (size_t size : {size_t{0}, size_t{100}, size_t{256} << 10, (size_t{1} << 20) + 123}) {
        std::vector<uint8_t> bytes(size + 7);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31);
        prefault_for_write(bytes.data() + 3, size);
        for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], static_cast<uint8_t>(i * 31)) << size << " " << i;
    }
}

}  // namespace
}  // namespace drel::base
