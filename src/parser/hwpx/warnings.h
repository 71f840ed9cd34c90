#pragma once
// Warning lines of the HWPX readers ("경고: …"), written to standard error
// unless a test has installed a sink of its own.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace drel::hwpx {

// Writes one warning line (a line feed is added).
void warn(std::string_view line);

// While alive, warnings are collected here instead of being printed.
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

}  // namespace drel::hwpx
