/* Loads a library with a small thread-local block and has the C library
   allocate this thread's block for it 16 bytes past a page boundary, where
   the leak checker used to mistake the allocator's chunk header for a block
   header; then ends, which runs the leak check. Exits 0 when the check went
   through, 77 when the block could not be placed there (nothing shown), 2 when
   the library does not load. Run with the C library's optional static
   thread-local space turned off, so the block is allocated on first use. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

enum { kMaxBlocks = 100000 };
/* Reachable until the end: not leaks. */
void* volatile kept_blocks[kMaxBlocks];

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    void* lib = dlopen(argv[1], RTLD_NOW);
    if (lib == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    void* (*block)(void) = (void* (*)(void))dlsym(lib, "drel_tls_block");
    if (block == NULL) return 2;
    /* Blocks of the smallest size class come one after the other: stop when
       the next one starts 16 bytes past a page boundary. */
    uintptr_t prev = 0;
    for (int n = 0; n < kMaxBlocks; ++n) {
        void* p = malloc(8);
        kept_blocks[n] = p;
        const uintptr_t at = (uintptr_t)p;
        if (prev != 0 && at > prev && (at + (at - prev)) % 4096 == 16) break;
        prev = at;
    }
    const uintptr_t tls = (uintptr_t)block();
    if (tls % 4096 != 16) {
        fprintf(stderr, "the thread-local block is at %#lx, not 16 bytes past a page boundary\n", (unsigned long)tls);
        return 77;
    }
    return 0;
}
