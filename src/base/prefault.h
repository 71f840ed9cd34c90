#pragma once
// Large fresh buffers are handed over by the system a page at a time, each
// page on its first touch; asking for all of them at once costs far less
// than taking them one fault after another.

#include <cstddef>

namespace drel::base {

// Makes the whole pages inside [data, data + size) present and writable
// now. Only for buffers about to be filled; small ones and systems without
// the request are left alone. Never fails.
void prefault_for_write(void* data, size_t size);

}  // namespace drel::base
