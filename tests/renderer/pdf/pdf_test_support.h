#pragma once
// Helpers of the PDF tests: running the PDF tools (qpdf, poppler-utils),
// the Korean test fonts, and a fontconfig setting without system fonts.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>
#include "support/temp_dir.h"

extern char** environ;

namespace drel::testing {

struct ToolRun {
    int status = -1;
    std::string out;
};

// Runs a program found on PATH with its standard output captured; nothing
// when it cannot be started.
inline std::optional<ToolRun> run_tool(const std::string& program, const std::vector<std::string>& args,
                                       const std::vector<std::string>& extra_env = {}) {
    char tmpl[] = "/tmp/drel-tool-out-XXXXXX";
    const int fd = ::mkstemp(tmpl);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    std::vector<std::string> argv_s{program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_s(extra_env);
    for (char** e = environ; *e; ++e) env_s.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, tmpl, O_WRONLY | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::filesystem::remove(tmpl);
        return std::nullopt;
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
    }
    ToolRun run;
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    std::ifstream f(tmpl, std::ios::binary);
    run.out.assign(std::istreambuf_iterator<char>(f), {});
    std::filesystem::remove(tmpl);
    return run;
}

inline bool tool_available(const std::string& program) {
    auto r = run_tool(program, {"--version"});
    if (!r) r = run_tool(program, {"-v"});
    return r.has_value();
}

// The folder of the Nanum fonts (Debian's fonts-nanum), or empty.
inline std::filesystem::path nanum_folder() {
    const std::filesystem::path p = "/usr/share/fonts/truetype/nanum";
    return std::filesystem::exists(p / "NanumGothic.ttf") && std::filesystem::exists(p / "NanumMyeongjo.ttf")
               ? p
               : std::filesystem::path();
}

inline std::vector<uint8_t> read_bytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// A fontconfig configuration file that names no font folder at all.
inline std::filesystem::path empty_fontconfig_file() {
    const std::filesystem::path p =
        ::drel::testing::temp_root() / ("drel-empty-fonts-" + std::to_string(::getpid()) + ".conf");
    std::ofstream(p) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    return p;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace drel::testing
