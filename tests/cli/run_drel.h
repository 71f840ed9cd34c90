#pragma once
// Runs the built drel program with arguments (and optional standard input)
// and captures its standard output, standard error and exit status.

#include <filesystem>
#include <string>
#include <vector>

namespace drel::testing {

struct DrelRun {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

DrelRun run_drel(const std::vector<std::string>& args, const std::string& stdin_text = {},
                 const std::vector<std::string>& extra_env = {},
                 const std::filesystem::path& working_dir = {});

// A fresh empty folder under the system temporary folder.
std::filesystem::path make_temp_dir(const std::string& tag);

// Lines of a text (split at line feeds; a final line feed does not start a line).
std::vector<std::string> split_lines(const std::string& text);

}  // namespace drel::testing
