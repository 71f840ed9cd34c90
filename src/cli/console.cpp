#include "cli/console.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/prefault.h"
#include "base/utf.h"

namespace drel::cli {

void init_console() {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
}

void out(std::string_view text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}

void err(std::string_view text) {
    if (text.empty()) return;
    // Keep the order of interleaved result and error lines on a shared terminal.
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void flush_out() { std::fflush(stdout); }

std::filesystem::path path_from_arg(std::string_view arg) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(arg.begin(), arg.end()));
#else
    return std::filesystem::path(std::string(arg));
#endif
}

std::string path_text(const std::filesystem::path& p) {
#ifdef _WIN32
    auto u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
#else
    return base::utf8_lossy(p.native());
#endif
}

namespace {
std::string os_error_text(int code) { return std::system_category().message(code); }

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr open_file(const std::filesystem::path& p, const char* mode) {
#ifdef _WIN32
    std::wstring wmode(mode, mode + std::char_traits<char>::length(mode));
    return FilePtr(_wfopen(p.c_str(), wmode.c_str()));
#else
    return FilePtr(std::fopen(p.c_str(), mode));
#endif
}
}  // namespace

std::expected<std::vector<uint8_t>, std::string> read_whole_file(const std::filesystem::path& p) {
    errno = 0;
    FilePtr f = open_file(p, "rb");
    if (!f) return std::unexpected(os_error_text(errno ? errno : ENOENT));
    // Read straight into the result, sized from the file when it tells its
    // size (a pipe or a growing file simply reads on past it).
    std::vector<uint8_t> bytes;
    std::error_code ec;
    const auto known = std::filesystem::is_regular_file(p, ec) ? std::filesystem::file_size(p, ec) : 0;
    size_t have = 0;
    // One byte past the told size, so that the first read already sees the end.
    size_t want = ec || known == 0 ? size_t{1} << 16 : static_cast<size_t>(std::min<std::uintmax_t>(known, size_t{1} << 40)) + 1;
    bytes.reserve(want);
    base::prefault_for_write(bytes.data(), want);
    for (;;) {
        bytes.resize(want);
        const size_t room = want - have;
        const size_t n = std::fread(bytes.data() + have, 1, room, f.get());
        have += n;
        if (n < room) {
            if (std::ferror(f.get())) return std::unexpected(os_error_text(errno ? errno : EIO));
            break;
        }
        want = std::max<size_t>(have * 2, have + (1 << 16));
    }
    bytes.resize(have);
    return bytes;
}

std::expected<platform::SharedSpan, std::string> read_shared_file(const std::filesystem::path& p) {
#ifndef _WIN32
    // Below this a read costs no more than setting up a mapping.
    constexpr off_t kWorthMapping = off_t{64} << 10;
    errno = 0;
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(os_error_text(errno ? errno : ENOENT));
    struct stat st {};
    void* mapped = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kWorthMapping &&
        static_cast<uintmax_t>(st.st_size) <= SIZE_MAX / 2)
        mapped = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped != MAP_FAILED) {
        const auto size = static_cast<size_t>(st.st_size);
        std::shared_ptr<const void> owner(mapped, [size](const void* at) { ::munmap(const_cast<void*>(at), size); });
        return platform::SharedSpan(std::move(owner), {static_cast<const uint8_t*>(mapped), size});
    }
#endif
    auto bytes = read_whole_file(p);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return platform::SharedSpan(std::make_shared<const std::vector<uint8_t>>(std::move(*bytes)));
}

std::expected<void, std::string> write_whole_file(const std::filesystem::path& p,
                                                  const std::vector<uint8_t>& bytes) {
    errno = 0;
    FilePtr f = open_file(p, "wb");
    if (!f) return std::unexpected(os_error_text(errno ? errno : EACCES));
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        return std::unexpected(os_error_text(errno ? errno : EIO));
    std::FILE* raw = f.release();
    if (std::fclose(raw) != 0) return std::unexpected(os_error_text(errno ? errno : EIO));
    return {};
}

void keep_until_exit(std::shared_ptr<void> kept) {
    // Never destroyed, and reachable until the end (not a leak to checkers).
    static auto* const held = new std::vector<std::shared_ptr<void>>();
    held->push_back(std::move(kept));
}

void create_folders(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
}

}  // namespace drel::cli
