// The package guard on arbitrary bytes, in both modes: the result is one of
// its codes, and what passes as an output passes as an input (output mode
// only adds tests). The bytes also go through the entry-name test.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "worker/main/package_guard.h"

using namespace mirn::worker;

static void check(bool ok) {
    if (!ok) std::abort();
}

static bool is_code(std::string_view code, GuardMode mode) {
    for (std::string_view known : {"INVALID_PACKAGE", "PACKAGE_PART_LIMIT", "INVALID_PACKAGE_PATH", "PACKAGE_SIZE_LIMIT"})
        if (code == known) return true;
    return mode == GuardMode::Output && (code == "PRIVATE_METADATA" || code == "INVALID_CUSTOM_XML");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto input = guard_package(bytes, GuardMode::Input);
    const auto output = guard_package(bytes, GuardMode::Output);
    check(input || is_code(input.error(), GuardMode::Input));
    check(output || is_code(output.error(), GuardMode::Output));
    if (output) check(input.has_value());
    // A failure both modes share is the same failure.
    if (!input && !output && is_code(output.error(), GuardMode::Input)) check(input.error() == output.error());

    const std::string_view name(reinterpret_cast<const char*>(data), std::min<size_t>(size, 512));
    if (is_safe_entry_path(name)) {
        check(name.empty() || (name[0] != '/' && name[0] != '\\'));
        check(name.find('\0') == std::string_view::npos);
    }
    return 0;
}
