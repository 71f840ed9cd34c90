// Corpus packages encrypted with a password (agile encryption, three hash and
// key sizes, 100,000 spins), opened again with the right, a wrong and no
// password, damaged, and checked by independent decrypters (msoffcrypto-tool
// and scripts/check-agile-decrypt.py) that must give the original bytes back
// and refuse a wrong password.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agile_encrypt.h"
#include "docx/encrypted.h"
#include "support/temp_dir.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// Encrypts corpus packages with a test fixture writer and checks that the library opens, refuses
// or reports them as it should. For three files, three ciphers and two passwords, the package is
// wrapped in a compound file, read back in memory, damaged, and then written to a temporary folder
// for outside decrypters if they are installed. The other tests check a stored encrypted fixture
// and make sure that HWP compound files are not mistaken for encrypted packages. The corpus folder
// comes from an environment variable if that is set and not empty, otherwise from a path next to
// the source tree.
fs::path docx_dir() {
    if (const char* env = std::getenv("DREL_CORPUS_DIR"); env && *env) return fs::path(env) / "docx";
    return fs::path(DREL_SOURCE_DIR) / ".." / "shared" / "corpus" / "docx";
}

std::vector<uint8_t> read_file(const fs::path& p) {
    // A file that cannot be opened gives an empty vector and no error, so a decrypter that wrote
    // nothing shows up as a mismatch with the original bytes.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
    // Opening for output truncates, so the same name can be reused for each combination without
    // leftovers from a longer file.
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Only whether the result is 0 matters to the callers: 0 is success, anything else counts as
// failure, including a command that does not exist.
int run_quiet(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }

// Turns a result into text so that one comparison covers success and failure. The two password
// kinds get short fixed names; other errors give their full message, so the tests below pin its
// wording.
std::string outcome(const std::expected<WipingBuffer, DocxError>& r) {
    if (r) return "ok";
    if (r.error().kind == DocxError::Kind::PasswordRequired) return "PasswordRequired";
    if (r.error().kind == DocxError::Kind::PasswordIncorrect) return "PasswordIncorrect";
    return fmt_docx_error(r.error());
}

TEST(EncryptedCorpus, ThreeFilesThreeCiphersTwoPasswords) {
    if (!fs::is_directory(docx_dir())) GTEST_SKIP() << "no corpus at " << docx_dir();
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(docx_dir()))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    // Three is the least for which the picks differ: after sorting by size, indexes 0, 3 / 2 = 1
    // and 2.
    ASSERT_GE(files.size(), 3u);
    // The smallest, a middle one and the largest of the corpus.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return fs::file_size(a) < fs::file_size(b);
    });
    const std::vector<fs::path> chosen = {files.front(), files[files.size() / 2], files.back()};
    // The outside tools are optional. They are probed once here, and their checks are left out
    // further down if the probe fails.
    const bool checker = run_quiet("command -v msoffcrypto-tool") == 0;
    const std::string script = (fs::path(DREL_SOURCE_DIR) / "scripts" / "check-agile-decrypt.py").string();
    const bool script_ok = run_quiet("/usr/bin/python3 -c 'import olefile, cryptography'") == 0;
    // The process id keeps test processes that run at the same time out of each other's files.
    const fs::path tmp = ::drel::testing::temp_root() / ("drel-enc-" + std::to_string(::getpid()));
    fs::create_directories(tmp);

    struct Cipher {
        HashAlgorithm hash;
        uint32_t key_bits;
        const char* name;
    } ciphers[] = {{HashAlgorithm::Sha1, 128, "sha1-128"},
                   {HashAlgorithm::Sha256, 192, "sha256-192"},
                   {HashAlgorithm::Sha512, 256, "sha512-256"}};
    // Both passwords go beyond ASCII, since the scheme hashes the password as UTF-16. The second
    // has a character that takes four bytes in UTF-8 and a surrogate pair in UTF-16.
    const std::string passwords[] = {"Pässwörd1", "키\xF0\x9F\x94\x91-astral"};
    int checked = 0, script_checked = 0;
    for (const fs::path& f : chosen) {
        const auto original = read_file(f);
        for (const Cipher& c : ciphers) {
            for (size_t pi = 0; pi < std::size(passwords); ++pi) {
                const std::string& pw = passwords[pi];
                // Names the file, cipher and password number in each failure inside this block;
                // without it the 18 combinations could not be told apart.
                SCOPED_TRACE(f.filename().string() + " " + c.name + " password " + std::to_string(pi));
                auto streams = drel::fixtures::encrypt_agile_streams(original, pw, {c.hash, c.key_bits, 100'000, true});
                ASSERT_TRUE(streams);
                auto file = drel::fixtures::agile_compound_file(*streams);
                ASSERT_TRUE(file);
                ASSERT_TRUE(is_encrypted_package(*file));

                auto right = read_encrypted_package(*file, std::string_view(pw));
                ASSERT_TRUE(right) << fmt_docx_error(right.error());
                // The form with four iterators also compares the lengths, so padding left at the
                // end would fail.
                EXPECT_TRUE(std::equal(right->begin(), right->end(), original.begin(), original.end()));
                EXPECT_TRUE(open_package_with_password(*file, std::string_view(pw)));
                EXPECT_EQ(outcome(read_encrypted_package(*file, std::string_view("Pässwörd2"))), "PasswordIncorrect");
                EXPECT_EQ(outcome(read_encrypted_package(*file, std::nullopt)), "PasswordRequired");

                // Works on a copy, because the undamaged file is still needed below. One bit in
                // the middle of the data is flipped and the right password is used, so the error
                // must come from the integrity check and not from the password.
                auto flipped = *streams;
                flipped.encrypted_package[flipped.encrypted_package.size() / 2] ^= 0x80;
                EXPECT_EQ(outcome(read_encrypted_package(*drel::fixtures::agile_compound_file(flipped),
                                                         std::string_view(pw))),
                          "encrypted document: the document is damaged (its integrity check failed)");

                // The packaged checker uses the whole decrypted key value as
                // the key (32 bytes for a 24-byte key), so AES-192 files are
                // beyond it.
                const fs::path enc = tmp / "in.docx", dec = tmp / "out.docx";
                write_file(enc, *file);
                if (script_ok) {
                    // Removes the output of the previous combination. Otherwise a decrypter that
                    // wrote nothing could be compared against an old file with the right content.
                    fs::remove(dec);
                    EXPECT_EQ(run_quiet("/usr/bin/python3 '" + script + "' '" + enc.string() + "' '" + pw + "' '" + dec.string() + "'"), 0);
                    EXPECT_EQ(read_file(dec), original);
                    // Runs after the output has been compared, as it names the same output file.
                    EXPECT_NE(run_quiet("/usr/bin/python3 '" + script + "' '" + enc.string() + "' 'Pässwörd2' '" + dec.string() + "'"), 0);
                    ++script_checked;
                }
                if (checker && c.key_bits != 192) {
                    fs::remove(dec);
                    EXPECT_EQ(run_quiet("msoffcrypto-tool -p '" + pw + "' '" + enc.string() + "' '" + dec.string() + "'"), 0);
                    EXPECT_EQ(read_file(dec), original);
                    EXPECT_NE(run_quiet("msoffcrypto-tool -p 'Pässwörd2' '" + enc.string() + "' '" + dec.string() + "'"), 0);
                    ++checked;
                }
            }
        }
        // Without an integrity element: a cut package is truncated.
        auto plain = drel::fixtures::encrypt_agile_streams(original, "pw", {HashAlgorithm::Sha256, 128, 1000, false});
        ASSERT_TRUE(plain);
        // Cuts 16 bytes, one AES block, so the loss is not an odd partial block. With no integrity
        // value to fail first, the reader has to notice the missing data by length.
        plain->encrypted_package.resize(plain->encrypted_package.size() - 16);
        EXPECT_EQ(outcome(read_encrypted_package(*drel::fixtures::agile_compound_file(*plain), std::string_view("pw"))),
                  "encrypted document: the encrypted package is truncated");
    }
    fs::remove_all(tmp);
    if (script_ok) {
        // 3 files times 3 ciphers times 2 passwords.
        EXPECT_EQ(script_checked, 18);
    }
    // The skip comes last on purpose: the library's own checks have already run and the temporary
    // folder is gone, so only the missing outside check is reported.
    if (!checker) GTEST_SKIP() << "msoffcrypto-tool not installed (scripts/setup installs it): independent check not run";
    // 3 files times 2 passwords times the 2 ciphers whose key is not 192 bits.
    EXPECT_EQ(checked, 12);
}

// The office suite's Standard-encrypted fixture is genuine: the independent
// decrypter opens it with its password (the library refuses the scheme by name).
TEST(EncryptedCorpus, StandardFixtureIsGenuine) {
    if (run_quiet("command -v msoffcrypto-tool") != 0) GTEST_SKIP() << "msoffcrypto-tool not installed";
    const fs::path fixture = fs::path(DREL_SOURCE_DIR) / "tests" / "fixtures" / "docx" / "standard-encrypted.docx";
    const fs::path out = ::drel::testing::temp_root() / ("drel-std-" + std::to_string(::getpid()) + ".docx");
    EXPECT_EQ(run_quiet("msoffcrypto-tool -p 'Pässwörd1' '" + fixture.string() + "' '" + out.string() + "'"), 0);
    const auto plain = read_file(out);
    // Opening the output shows that the decrypter produced a real package and did not merely exit
    // with 0.
    EXPECT_TRUE(open_package(plain).has_value());
    // The bytes were read before this run, so whatever it does to the output file no longer
    // matters.
    EXPECT_NE(run_quiet("msoffcrypto-tool -p 'wrong' '" + fixture.string() + "' '" + out.string() + "'"), 0);
    fs::remove(out);
}

// The corpus's HWP 5 documents are compound files but not encrypted packages.
TEST(EncryptedCorpus, HwpDocumentsAreNotEncryptedPackages) {
    // The HWP documents are expected in a folder beside the DOCX one, so both follow the same
    // corpus setting.
    const fs::path hwp = docx_dir().parent_path() / "hwp5";
    if (!fs::is_directory(hwp)) GTEST_SKIP() << "no corpus at " << hwp;
    int n = 0;
    for (const auto& e : fs::directory_iterator(hwp)) {
        if (e.path().extension() != ".hwp") continue;
        EXPECT_FALSE(is_encrypted_package(read_file(e.path()))) << e.path();
        ++n;
    }
    // A folder without any .hwp file would pass the loop without a single check, so at least one
    // is required.
    EXPECT_GT(n, 0);
}

}  // namespace
}  // namespace tressel::docx
