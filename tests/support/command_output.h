#pragma once
#include <cstdio>
#include <string>

namespace drel::testing {

// What a shell command prints on its standard output; `status` gets its
// wait status (-1 when it could not be started).
inline std::string command_output(const std::string& cmd, int& status) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    status = ::pclose(p);
    return out;
}

}  // namespace drel::testing
