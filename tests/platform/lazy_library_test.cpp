#include "platform/lazy_library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace drel::platform {
namespace {

// A library that is not there, or lacks a function, is a clear error naming
// it; one that is there fills every slot.
TEST(LazyLibrary, OpensOrNamesWhatIsMissing) {
    void* slot = nullptr;
    auto missing = open_lazy_library("libdrel-not-installed.so.9", {LazySymbol{"f", &slot}});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("libdrel-not-installed.so.9을(를) 불러올 수 없습니다"), std::string::npos);
    EXPECT_EQ(slot, nullptr);

    auto no_function = open_lazy_library("libc.so.6", {LazySymbol{"drel_no_such_function", &slot}});
    ASSERT_FALSE(no_function);
    EXPECT_EQ(no_function.error(), "libc.so.6에 drel_no_such_function 함수가 없습니다");

    struct {
        DREL_LAZY_MEMBER(atoi)
        DREL_LAZY_MEMBER(strlen)
    } api;
    ASSERT_TRUE(open_lazy_library("libc.so.6", {DREL_LAZY_SYMBOL(atoi) DREL_LAZY_SYMBOL(strlen)}));
    ASSERT_NE(api.atoi, nullptr);
    EXPECT_EQ(api.atoi("-3"), -3);
    EXPECT_EQ(api.strlen("four"), 4u);
}

// What objdump prints of the program's headers: nothing when no pipe could
// be opened, an empty text when objdump failed.
std::optional<std::string> program_headers() {
    std::FILE* pipe = ::popen("objdump -p '" DREL_BINARY "' 2>/dev/null", "r");
    if (!pipe) return std::nullopt;
    std::string dump;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) dump.append(buf, n);
    if (::pclose(pipe) != 0) dump.clear();
    return dump;
}

// The program itself names none of the libraries that only some commands
// open: starting it maps none of them.
TEST(LazyLibrary, ProgramStartsWithoutTheLateLibraries) {
    const std::optional<std::string> headers = program_headers();
    ASSERT_TRUE(headers);
    const std::string& dump = *headers;
    if (dump.find("NEEDED") == std::string::npos) GTEST_SKIP() << "objdump not usable";
    for (const char* late : {"libzip", "libcrypto", "libharfbuzz", "libfontconfig", "libfreetype", "librsvg", "libcairo"})
        EXPECT_EQ(dump.find(late), std::string::npos) << late;
}

// Built with DREL_STATIC_RUNTIME, the program carries the C++ run-time and
// the libraries every command uses: the C library's objects are all it
// needs, so a start looks up no symbol of theirs.
TEST(LazyLibrary, ProgramNeedsOnlyTheCLibrary) {
    if (!DREL_STATIC_RUNTIME_BUILT) GTEST_SKIP() << "the program was linked with the shared libraries";
    const std::optional<std::string> headers = program_headers();
    ASSERT_TRUE(headers);
    const std::string& dump = *headers;
    if (dump.find("NEEDED") == std::string::npos) GTEST_SKIP() << "objdump not usable";
    size_t needed = 0;
    for (size_t at = dump.find("NEEDED"); at != std::string::npos; at = dump.find("NEEDED", at + 1)) {
        const size_t name = dump.find_first_not_of(' ', at + 6);
        const std::string library = dump.substr(name, dump.find('\n', name) - name);
        EXPECT_TRUE(library == "libc.so.6" || library == "libm.so.6" || library.starts_with("ld-linux")) << library;
        ++needed;
    }
    EXPECT_GE(needed, 1u);
}

}  // namespace
}  // namespace drel::platform
