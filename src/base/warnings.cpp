/*
 * Sends a warning line to the calling thread's capture if one is installed, else to standard error
 * unless the process-wide flag silences it. A capture moves the previous sink aside and its
 * destructor restores it. Nested captures must therefore end in reverse order, on their own
 * thread.
 */
#include "base/warnings.h"

#include <atomic>
#include <cstdio>

namespace drel::base {
namespace {

thread_local std::function<void(std::string_view)> g_sink;
std::atomic<bool> g_silenced{false};

}  // namespace

void warn(std::string_view line) {
    if (g_sink) {
        g_sink(line);
        return;
    }
    if (g_silenced.load(std::memory_order_relaxed)) return;
    // One write per line, so lines of two threads do not interleave.
    std::string out;
    out.reserve(line.size() + 1);
    out.append(line);
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stderr);
}

void silence_warnings(bool silenced) { g_silenced.store(silenced, std::memory_order_relaxed); }

ScopedWarningCapture::ScopedWarningCapture() : previous_(std::move(g_sink)) {
    g_sink = [this](std::string_view line) { lines_.emplace_back(line); };
}

ScopedWarningCapture::~ScopedWarningCapture() { g_sink = std::move(previous_); }

}  // namespace drel::base
