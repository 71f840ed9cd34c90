// Writes the sample documents that the project makes with its own code:
//   make_samples [folder]     (default: samples)
// -> folder/sample.hwp and folder/sample.hwpx (the same document in both formats)
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli/console.h"
#include "tools/sample_document.h"

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc >= 2 ? argv[1] : "samples";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::pair<const char*, std::vector<uint8_t>> samples[] = {
        {"sample.hwp", drel::cli::build_sample_hwp5()},
        {"sample.hwpx", drel::cli::build_sample_hwpx()},
    };
    for (const auto& [name, bytes] : samples) {
        const auto target = folder / name;
        if (auto w = drel::cli::write_whole_file(target, bytes); !w) {
            std::fprintf(stderr, "오류: %s 저장 실패: %s\n", target.string().c_str(), w.error().c_str());
            return 1;
        }
        std::printf("%s\n", target.string().c_str());
    }
    return 0;
}
