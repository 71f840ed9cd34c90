// Whole-file reading of the console front end.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/console.h"
#include "cli/run_drel.h"

namespace drel::cli {
namespace {

// The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 and byte 256 is
// 1. A block read from the wrong offset therefore shows.
std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + i / 251);
    return b;
}

TEST(ReadSharedFile, GivesTheBytesAndTheErrorsOfAWholeRead) {
    const auto dir = testing::make_temp_dir("console");
    // Small files are read, larger ones mapped: both give the file's bytes.
    for (size_t size : {size_t{0}, size_t{10}, size_t{64} << 10, (size_t{300} << 10) + 7}) {
        const auto path = dir / ("f" + std::to_string(size));
        const auto bytes = pattern(size);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is read back.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        auto shared = read_shared_file(path);
        ASSERT_TRUE(shared) << size << ": " << shared.error();
        EXPECT_TRUE(std::ranges::equal(shared->bytes(), bytes)) << size;
        // The bytes outlive the file's name.
        std::filesystem::remove(path);
        EXPECT_TRUE(std::ranges::equal(shared->bytes(), bytes)) << size;
    }
    // A missing file and a folder: both readers must fail with the same error text, so that a
    // caller can swap one for the other without changing its messages.
    for (const auto& path : {dir / "없는 파일", dir}) {
        auto whole = read_whole_file(path);
        auto shared = read_shared_file(path);
        ASSERT_FALSE(shared) << path;
        ASSERT_FALSE(whole) << path;
        EXPECT_EQ(shared.error(), whole.error()) << path;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drel::cli
