// Run-time defaults of the sanitizer build, compiled into each of its
// programs (an ASAN_OPTIONS setting still overrides them).
//
// intercept_tls_get_addr=0: the leak checker of this toolchain's sanitizer
// run-time finds the thread-local block that the C library allocates for a
// library loaded with dlopen (the PDF module's libraries: libjpeg, librsvg,
// pixman, ...) by a guess: a block starting 16 bytes past a page boundary is
// taken to have a header of an older C library just before it, whose two words
// it reads as the block's start and size. Such a block comes from the
// sanitizer's own allocator, so those words are the allocator's chunk header,
// the range is nonsense, and the leak check dies with "Tracer caught signal
// 11" at exit whenever malloc happens to place the block there (one
// `drel export-pdf` run in a few thousand). Every other block it records with
// size 0, so the guess adds nothing to the check: the blocks are heap chunks
// reached through the C library's own tables, and what they point to is still
// found.

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
