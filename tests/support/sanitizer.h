#pragma once
// Whether this build runs under AddressSanitizer. Its shadow memory, the red
// zones around every block and the quarantine that holds freed blocks back
// add to the resident size of each process of the build (the programs the
// tests start are built with the same flags): bounds that tests set on a
// process's memory are those of a build without it, and scaled under it.

#include <cstdint>

namespace drel::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// A bound on a process's peak resident memory, in KiB: as given in a plain
// build; under the sanitizer half as much again plus its quarantine of
// freed blocks (256 MiB).
constexpr int64_t memory_bound_kib(int64_t kib) { return kAddressSanitizer ? kib + kib / 2 + 256 * 1024 : kib; }

}  // namespace drel::testing
