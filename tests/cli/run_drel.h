/*
 * Feeds the child program from a file and collects its output in files, so no pipe can fill up and
 * block either side. run_drel writes the input text into a fresh temporary folder, builds the
 * argument and environment lists, spawns the program with its three standard streams redirected
 * there, waits, and reads both outputs back before deleting the folder. A failure to start or to
 * wait throws, while a program that runs and fails reports through DrelRun. split_lines cuts
 * captured text for tests that compare line by line.
 */
#pragma once
// Runs the built drel program with arguments (and optional standard input)
// and captures its standard output, standard error and exit status.

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_paths.h"

extern char** environ;

namespace drel::testing {

struct DrelRun {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Lines of a text (split at line feeds; a final line feed does not start a line).
inline std::vector<std::string> split_lines(const std::string& text);


namespace run_drel_detail {
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace run_drel_detail

inline DrelRun run_drel(const std::vector<std::string>& args, const std::string& stdin_text = {},
                        const std::vector<std::string>& extra_env = {},
                        const std::filesystem::path& working_dir = {},
                        const std::filesystem::path& other_program = {}) {
    auto dir = make_temp_dir("run");
    auto in_path = dir / "stdin", out_path = dir / "stdout", err_path = dir / "stderr";
    {
        // The inner scope closes and flushes the input file before the child opens it.
        std::ofstream f(in_path, std::ios::binary);
        f << stdin_text;
    }
    std::string program = other_program.empty() ? drel_binary().string() : other_program.string();
    std::vector<std::string> argv_s;
    std::vector<char*> argv;
    argv_s.push_back(program);
    for (const auto& a : args) argv_s.push_back(a);
    // The pointers are taken after the last push_back, because a growing vector moves its strings
    // and would leave earlier pointers dangling. The environment below follows the same order.
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_s;
    for (char** e = environ; *e; ++e) env_s.emplace_back(*e);
    for (const auto& e : extra_env) env_s.push_back(e);
    std::vector<char*> envp;
    for (auto& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The redirections use the paths under dir and are opened before this change of folder, since
    // file actions run in the order they were added.
    if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());

    DrelRun run;
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + program);
    int wstatus = 0;
    // A signal can interrupt the wait with EINTR, in which case it is simply repeated.
    while (waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("cannot wait for " + program);
    }
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    run.out = run_drel_detail::slurp(out_path);
    run.err = run_drel_detail::slurp(err_path);
    std::filesystem::remove_all(dir);
    return run;
}

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\n\nb\n" gives "a", "" and "b"; an empty text gives no lines.
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

}  // namespace drel::testing
