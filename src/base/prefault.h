#pragma once
// Large fresh buffers are handed over by the system a page at a time, each
// page on its first touch; asking for all of them at once costs far less
// than taking them one fault after another.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace drel::base {

// Makes the whole pages inside [data, data + size) present and writable
// now. Only for buffers about to be filled; small ones and systems without
// the request are left alone. Never fails.
void prefault_for_write(void* data, size_t size);

// Room for output of unknown size up to `size` bytes. From 4 MiB up it lies
// on 2 MiB boundaries and asks the system for huge pages, so that each 2 MiB
// it fills is handed over in one fault instead of 512. Null when there is
// no memory. Its bytes are uninitialised.
struct FreeBuffer {
    void operator()(uint8_t* p) const { std::free(p); }
};
using WriteRoom = std::unique_ptr<uint8_t[], FreeBuffer>;
WriteRoom allocate_write_room(size_t size);

}  // namespace drel::base
