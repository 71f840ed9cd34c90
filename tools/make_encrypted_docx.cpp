// Makes a password-protected copy of an Office package with agile encryption
// (for test fixtures).
//   make_encrypted_docx IN OUT PASSWORD [sha1|sha256|sha384|sha512] [128|192|256]
//                       [SPIN_COUNT] [--no-integrity]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "agile_encrypt.h"
#include "cli/console.h"

// Exit status: 2 when arguments are missing, 1 when the input cannot be opened, the encryption
// fails or the output cannot be written, 0 otherwise. OUT is touched only after the whole package
// has been encrypted in memory.
int main(int argc, char** argv) {
    using tressel::docx::HashAlgorithm;
    // argv[0] counts too, so 4 means that IN, OUT and PASSWORD are all there.
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: make_encrypted_docx IN OUT PASSWORD [sha1|sha256|sha384|sha512] [128|192|256] "
                     "[SPIN_COUNT] [--no-integrity]\n");
        return 2;
    }
    drel::fixtures::AgileOptions o;
    // The optional arguments are told apart by their text, so their order is free and a later one
    // of the same kind wins. 128, 192 and 256 are taken as key sizes first and so cannot be spin
    // counts.
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "sha1") o.hash = HashAlgorithm::Sha1;
        else if (a == "sha256") o.hash = HashAlgorithm::Sha256;
        else if (a == "sha384") o.hash = HashAlgorithm::Sha384;
        else if (a == "sha512") o.hash = HashAlgorithm::Sha512;
        else if (a == "128" || a == "192" || a == "256") o.key_bits = static_cast<uint32_t>(std::stoul(a));
        else if (a == "--no-integrity") o.data_integrity = false;
        else o.spin_count = static_cast<uint32_t>(std::strtoul(a.c_str(), nullptr, 10));
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // Without the extra parentheses this line would declare a function.
    const std::vector<uint8_t> plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto file = drel::fixtures::encrypt_agile_package(plain, argv[3], o);
    if (!file) {
        std::fprintf(stderr, "%s\n", file.error().c_str());
        return 1;
    }
    // Written whole or not at all: a failed write leaves the file that was there.
    if (auto w = drel::cli::write_whole_file(argv[2], *file); !w) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2], w.error().c_str());
        return 1;
    }
    return 0;
}
