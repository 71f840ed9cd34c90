#include "cli/console.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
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

#ifndef _WIN32
namespace {

// The input at `p`, opened for reading without waiting: a FIFO without a
// writer or a device must not hold the command up before it can tell what
// the path names. Only a regular file is read; a folder fails as reading
// one does, anything else (a FIFO, a device, a socket) with its own text, so
// that nothing without an end is read until memory runs out.
struct InputFile {
    int fd = -1;
    uint64_t size = 0;
    ~InputFile() {
        if (fd >= 0) ::close(fd);
    }
};

std::expected<void, std::string> open_input(const std::filesystem::path& p, InputFile& f) {
    errno = 0;
    f.fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (f.fd < 0) return std::unexpected(os_error_text(errno ? errno : ENOENT));
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return std::unexpected(os_error_text(errno ? errno : EIO));
    if (S_ISDIR(st.st_mode)) return std::unexpected(os_error_text(EISDIR));
    if (!S_ISREG(st.st_mode)) return std::unexpected(std::string(kNotRegularFile));
    // Reads of a regular file do not wait anyway; keep them plain.
    if (const int flags = ::fcntl(f.fd, F_GETFL); flags >= 0) (void)::fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK);
    f.size = static_cast<uint64_t>(st.st_size);
    return {};
}

}  // namespace
#endif

std::expected<std::vector<uint8_t>, std::string> read_whole_file(const std::filesystem::path& p) {
#ifdef _WIN32
    errno = 0;
    FilePtr f = open_file(p, "rb");
    if (!f) return std::unexpected(os_error_text(errno ? errno : ENOENT));
    std::vector<uint8_t> bytes;
    std::error_code ec;
    const auto known = std::filesystem::is_regular_file(p, ec) ? std::filesystem::file_size(p, ec) : 0;
    size_t have = 0;
    size_t want = ec || known == 0 ? size_t{1} << 16 : static_cast<size_t>(std::min<std::uintmax_t>(known, size_t{1} << 40)) + 1;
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
#else
    InputFile f;
    if (auto opened = open_input(p, f); !opened) return std::unexpected(std::move(opened.error()));
    // Read straight into the result, sized from the file (a file that grows
    // meanwhile simply reads on past it), one byte past the told size so
    // that the first read already sees the end.
    std::vector<uint8_t> bytes;
    size_t have = 0;
    size_t want = static_cast<size_t>(std::min<uint64_t>(f.size, uint64_t{1} << 40)) + 1;
    bytes.reserve(want);
    base::prefault_for_write(bytes.data(), want);
    for (;;) {
        bytes.resize(want);
        const ssize_t n = ::read(f.fd, bytes.data() + have, want - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_error_text(errno ? errno : EIO));
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
        if (have == want) want = std::max<size_t>(have * 2, have + (1 << 16));
    }
    bytes.resize(have);
    return bytes;
#endif
}

std::expected<platform::SharedSpan, std::string> read_shared_file(const std::filesystem::path& p) {
#ifndef _WIN32
    // Below this a read costs no more than setting up a mapping.
    constexpr uint64_t kWorthMapping = uint64_t{64} << 10;
    {
        InputFile f;
        if (auto opened = open_input(p, f); !opened) return std::unexpected(std::move(opened.error()));
        if (f.size >= kWorthMapping && f.size <= SIZE_MAX / 2) {
            const auto size = static_cast<size_t>(f.size);
            void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, f.fd, 0);
            if (mapped != MAP_FAILED) {
                std::shared_ptr<const void> owner(mapped,
                                                  [size](const void* at) { ::munmap(const_cast<void*>(at), size); });
                return platform::SharedSpan(std::move(owner), {static_cast<const uint8_t*>(mapped), size});
            }
        }
    }
#endif
    auto bytes = read_whole_file(p);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return platform::SharedSpan(std::make_shared<const std::vector<uint8_t>>(std::move(*bytes)));
}

namespace {

// Writes the bytes as the whole file at `p` (created or truncated).
std::expected<void, std::string> write_in_place(const std::filesystem::path& p, std::span<const uint8_t> bytes) {
    errno = 0;
    FilePtr f = open_file(p, "wb");
    if (!f) return std::unexpected(os_error_text(errno ? errno : EACCES));
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        return std::unexpected(os_error_text(errno ? errno : EIO));
    std::FILE* raw = f.release();
    if (std::fclose(raw) != 0) return std::unexpected(os_error_text(errno ? errno : EIO));
    return {};
}

}  // namespace

std::expected<void, std::string> write_whole_file(const std::filesystem::path& p,
                                                  const std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    std::error_code st;
    fs::path file = p;
    auto kind = fs::symlink_status(file, st).type();
    if (!st && kind == fs::file_type::symlink) {
        // The link stays; the file it names is replaced. A link to nothing
        // yet is written through, which creates that file.
        std::error_code ec;
        fs::path target = fs::canonical(file, ec);
        if (ec) return write_in_place(p, bytes);
        file = std::move(target);
        kind = fs::symlink_status(file, st).type();
    }
    // A device or a FIFO (/dev/stdout, /dev/null) is written as it is.
    if (!st && kind != fs::file_type::regular && kind != fs::file_type::not_found) return write_in_place(file, bytes);

    // Everything else goes to a neighbour that replaces the file only once
    // it is whole: a full disk or any other failure leaves the file that was
    // there (or none) instead of one cut off.
    fs::path part = file;
    part += fmt::format(".part-{}", ::getpid());
    if (auto written = write_in_place(part, bytes); !written) {
        std::error_code ec;
        fs::remove(part, ec);
        return written;
    }
#ifndef _WIN32
    // The replacement keeps the permissions of the file it replaces.
    struct stat old {};
    if (::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::chmod(part.c_str(), old.st_mode & 07777);
#endif
    std::error_code ec;
    fs::rename(part, file, ec);
    if (ec) {
        std::error_code rm;
        fs::remove(part, rm);
        return std::unexpected(ec.message());
    }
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
