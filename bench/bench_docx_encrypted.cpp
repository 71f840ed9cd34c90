// Password-protected packages: the password hash (SHA-512, 100,000 spins)
// and the decryption of a 16 MiB package (AES-256, SHA-512 IVs, HMAC check),
// CPU time of one core.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "agile_encrypt.h"
#include "bench_support.h"
#include "docx/crypto.h"
#include "docx/encrypted.h"

using namespace drel::bench;
using namespace tressel::docx;

int main() {
    const std::vector<uint8_t> salt(16, 0x42);
    double best_hash = 1e9;
    for (int i = 0; i < 5; ++i) {
        const double t0 = thread_cpu_seconds();
        const auto h = hash_password(HashAlgorithm::Sha512, salt, "Pässwörd1", 100'000);
        best_hash = std::min(best_hash, thread_cpu_seconds() - t0);
    }
    std::printf("password hash, SHA-512, 100,000 spins: %.3f s CPU (target < 0.2 s)\n", best_hash);

    std::vector<uint8_t> package(16u << 20);
    for (size_t i = 0; i < package.size(); ++i) package[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    auto file = drel::fixtures::encrypt_agile_package(package, "pw", {HashAlgorithm::Sha512, 256, 1, true});
    if (!file) {
        std::fprintf(stderr, "%s\n", file.error().c_str());
        return 1;
    }
    // Twice: with the allocator's defaults (each 16 MiB buffer comes fresh
    // from the system, and on a virtual machine touching new pages costs
    // more than decrypting them), then with freed memory kept for reuse, as
    // in a process that has run for a while.
    for (const bool reuse : {false, true}) {
        if (reuse) {
            mallopt(M_MMAP_THRESHOLD, 1 << 30);
            mallopt(M_TRIM_THRESHOLD, 1 << 30);
        }
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const double t0 = thread_cpu_seconds();
            auto plain = read_encrypted_package(*file, std::string_view("pw"));
            best = std::min(best, thread_cpu_seconds() - t0);
            if (!plain || plain->size() != package.size()) {
                std::fprintf(stderr, "decryption failed\n");
                return 1;
            }
        }
        std::printf("decryption of %zu MiB (compound file read, HMAC, AES-256), %s memory: %.3f s CPU, %.0f MB/s "
                    "(target >= 300)\n",
                    package.size() >> 20, reuse ? "reused" : "fresh", best, package.size() / best / 1e6);
    }
    return 0;
}
