// The HWP corpus as the conversion's corpus tests read it, and a shell
// command's output.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/command_output.h"

namespace mirn::hwp_to_word::testing {

inline std::filesystem::path corpus_dir() {
    if (const char* env = std::getenv("DREL_CORPUS_DIR"); env && *env) return env;
    return std::filesystem::path(DREL_SOURCE_DIR) / ".." / "shared" / "corpus";
}

// Every HWP 5 and HWPX file of the corpus as "hwp5/NAME" or "hwpx/NAME", sorted.
inline std::vector<std::string> corpus_files() {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    for (const char* sub : {"hwp5", "hwpx"}) {
        const fs::path dir = corpus_dir() / sub;
        if (!fs::exists(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".hwp" || e.path().extension() == ".hwpx")
                out.push_back(std::string(sub) + "/" + e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// What `cmd` prints on standard output; `status` is its wait status.
inline std::string run(const std::string& cmd, int& status) { return drel::testing::command_output(cmd, status); }

}  // namespace mirn::hwp_to_word::testing
