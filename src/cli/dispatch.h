#pragma once
// The drel entry: command table, help, version and usage texts.

#include <expected>
#include <string>
#include <vector>

namespace drel::cli {

// "drel v0.7.2"
std::string version_line();
// Three lines: version, usage line, hint to run the help option.
std::string usage_text();
// The full help text.
std::string help_text();

// Runs the command named by args[1] (args[0] is the program path) and
// returns the process exit status.
int dispatch_command(const std::vector<std::string>& args);

// The smart export (standard input to standard output) lives in its own
// library; the program hands it in. Without it the two commands report that
// this build does not carry them.
using SmartExportRunner = std::expected<void, std::string> (*)(bool auto_layout);
void set_smart_export_runner(SmartExportRunner runner);

}  // namespace drel::cli
