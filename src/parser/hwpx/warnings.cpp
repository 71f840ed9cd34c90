/*
 * Sends warning lines to a per-thread sink, or to standard error when none is set.
 */
#include "parser/hwpx/warnings.h"

#include <cstdio>

namespace drel::hwpx {
namespace {

thread_local std::function<void(std::string_view)> g_sink;

}  // namespace

void warn(std::string_view line) {
    if (g_sink) {
        g_sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

ScopedWarningCapture::ScopedWarningCapture() : previous_(std::move(g_sink)) {
    // The sink holds `this`, so nested captures must end in reverse order on the same thread.
    g_sink = [this](std::string_view line) { lines_.emplace_back(line); };
}

ScopedWarningCapture::~ScopedWarningCapture() { g_sink = std::move(previous_); }

}  // namespace drel::hwpx
