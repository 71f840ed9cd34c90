#include "renderer/pdf/pdf_backend.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace drel::render {

namespace {

// The places looked in, in order. Only fixed places beside the program or
// under its install prefix: no environment variable or working folder can
// choose what code the program runs.
std::vector<std::filesystem::path> module_places() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) {
        out.push_back(exe.parent_path() / kPdfBackendFile);
        out.push_back(exe.parent_path().parent_path() / "lib" / "drel" / kPdfBackendFile);
    }
#ifdef DREL_PDF_MODULE_DIR
    out.push_back(std::filesystem::path(DREL_PDF_MODULE_DIR) / kPdfBackendFile);
#endif
    return out;
}

const DrelPdfBackendApi* checked(DrelPdfBackendEntry entry, std::string& why) {
    const DrelPdfBackendApi* api = entry != nullptr ? entry() : nullptr;
    if (api == nullptr || api->abi != DREL_PDF_BACKEND_ABI || api->size < sizeof(DrelPdfBackendApi)) {
        why = "다른 버전의 모듈입니다";
        return nullptr;
    }
    return api;
}

std::expected<const DrelPdfBackendApi*, std::string> load() {
    std::string why;
    // Linked in already (the tests link it).
    if (void* sym = ::dlsym(RTLD_DEFAULT, DREL_PDF_BACKEND_ENTRY)) {
        if (auto* api = checked(reinterpret_cast<DrelPdfBackendEntry>(sym), why)) return api;
    }
    std::vector<std::string> tried;
    for (const auto& place : module_places()) {
        tried.push_back(place.string());
        std::error_code ec;
        if (!std::filesystem::is_regular_file(place, ec)) continue;
        void* lib = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            const char* e = ::dlerror();
            why = e != nullptr ? e : "dlopen 실패";
            continue;
        }
        auto entry = reinterpret_cast<DrelPdfBackendEntry>(::dlsym(lib, DREL_PDF_BACKEND_ENTRY));
        if (auto* api = checked(entry, why)) return api;  // stays loaded for the process
        ::dlclose(lib);
    }
    if (why.empty()) why = "파일이 없습니다";
    return std::unexpected(fmt::format("PDF 모듈 {}을(를) 불러올 수 없습니다 ({}; 찾아본 곳: {})", kPdfBackendFile, why,
                                       fmt::join(tried, ", ")));
}

}  // namespace

std::expected<const DrelPdfBackendApi*, std::string> pdf_backend() {
    static const std::expected<const DrelPdfBackendApi*, std::string> loaded = load();
    return loaded;
}

void keep_pdf_backend_state_until_exit() {
    if (auto api = pdf_backend()) (*api)->keep_until_exit();
}

PdfBackendPreload::PdfBackendPreload() {
    try {
        loader_ = std::thread([] { (void)pdf_backend(); });
    } catch (const std::system_error&) {
        // No thread to be had: the module loads when first asked for.
    }
}

PdfBackendPreload::~PdfBackendPreload() {
    if (loader_.joinable()) loader_.join();
}

}  // namespace drel::render
