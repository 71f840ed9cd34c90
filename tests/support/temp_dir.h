#pragma once
// Temporary files of a test process. Everything a test writes goes under one
// folder of the process, <system temporary folder>/drel-test-PID, which is
// removed with all it holds when the process ends, also after a failed
// assertion left a test's own clean-up undone. With DREL_KEEP set in the
// environment the folder stays, and its path is printed on standard error.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace drel::testing {

namespace temp_dir_detail {

class ProcessFolder {
public:
    ProcessFolder()
        : owner_(::getpid()),
          path_(std::filesystem::temp_directory_path() / ("drel-test-" + std::to_string(static_cast<long>(owner_)))) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);  // kept by an earlier process of the same id
        std::filesystem::create_directories(path_);
    }
    ~ProcessFolder() {
        if (::getpid() != owner_) return;  // a forked child leaves its parent's folder alone
        if (std::getenv("DREL_KEEP")) {
            std::fprintf(stderr, "test files kept in %s\n", path_.c_str());
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    pid_t owner_;
    std::filesystem::path path_;
};

}  // namespace temp_dir_detail

// The folder of this process for temporary files (created on first use).
inline const std::filesystem::path& temp_root() {
    static const temp_dir_detail::ProcessFolder folder;
    return folder.path();
}

// A fresh empty folder under temp_root(), named after `tag`.
inline std::filesystem::path make_temp_dir(const std::string& tag) {
    static std::atomic<int> counter{0};
    auto dir = temp_root() / (tag + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace drel::testing
