#pragma once
// The library's warning lines (damaged parts read around, objects a writer
// could not keep, content past a column): one sink for every subsystem.
// They go to standard error unless the program silences them or a caller
// captures them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace drel::base {

// Writes one warning line (a line feed is added).
void warn(std::string_view line);

// Silences every warning line of the process (true) or lets them through
// again (false); a capture still receives them.
void silence_warnings(bool silenced);

// While alive, the warnings of this thread are collected here instead of
// being printed.
class ScopedWarningCapture {
public:
    ScopedWarningCapture();
    ~ScopedWarningCapture();
    ScopedWarningCapture(const ScopedWarningCapture&) = delete;
    ScopedWarningCapture& operator=(const ScopedWarningCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    std::function<void(std::string_view)> previous_;
};

}  // namespace drel::base
