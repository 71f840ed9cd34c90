// Writes the sample documents that the project makes with its own code:
//   make_samples [folder] [--blank-cpp FILE] [--fixtures DIR]   (default folder: samples)
// -> folder/sample.hwp and folder/sample.hwpx (the same document in both
//    formats); with --blank-cpp also the C++ source of the built-in blank
//    document (src/document_core/blank_document_data.cpp); with --fixtures
//    the test fixtures made by our code (DIR/field_form.hwpx, the default
//    input of drel test-field; DIR is tests/fixtures).
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/console.h"
#include "tools/blank_document.h"
#include "tools/sample_document.h"

int main(int argc, char** argv) {
    std::filesystem::path folder = "samples";
    std::filesystem::path blank_cpp;
    std::filesystem::path fixtures;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--blank-cpp" && i + 1 < argc)
            blank_cpp = argv[++i];
        else if (a == "--fixtures" && i + 1 < argc)
            fixtures = argv[++i];
        else
            folder = argv[i];
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<std::pair<std::filesystem::path, std::vector<uint8_t>>> files = {
        {folder / "sample.hwp", drel::cli::build_sample_hwp5()},
        {folder / "sample.hwpx", drel::cli::build_sample_hwpx()},
    };
    if (!blank_cpp.empty()) {
        const std::string source = drel::cli::blank_document_cpp(drel::cli::build_blank_hwp5());
        files.emplace_back(blank_cpp, std::vector<uint8_t>(source.begin(), source.end()));
    }
    if (!fixtures.empty()) {
        std::filesystem::create_directories(fixtures, ec);
        files.emplace_back(fixtures / "field_form.hwpx", drel::cli::build_field_form_hwpx());
    }
    for (const auto& [target, bytes] : files) {
        if (auto w = drel::cli::write_whole_file(target, bytes); !w) {
            std::fprintf(stderr, "오류: %s 저장 실패: %s\n", target.string().c_str(), w.error().c_str());
            return 1;
        }
        std::printf("%s\n", target.string().c_str());
    }
    return 0;
}
