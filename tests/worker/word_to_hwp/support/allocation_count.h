#pragma once
// Counts the bytes the program asks of operator new between start and
// stop (the test binary replaces the global operator new for this).

#include <cstddef>

namespace mirn::testing {

void start_counting_allocations();
// The bytes allocated since the start.
size_t stop_counting_allocations();

}  // namespace mirn::testing
