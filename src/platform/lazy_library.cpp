#include "platform/lazy_library.h"

#include <dlfcn.h>

#include <fmt/format.h>

namespace drel::platform {

std::expected<void, std::string> open_lazy_library(const char* soname, std::initializer_list<LazySymbol> symbols) {
    // Only the run-time name the program was built against: the loader's
    // system search, nothing from the working folder.
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* e = ::dlerror();
        return std::unexpected(fmt::format("{}을(를) 불러올 수 없습니다 ({})", soname, e != nullptr ? e : "dlopen 실패"));
    }
    for (const LazySymbol& s : symbols) {
        void* address = ::dlsym(handle, s.name);
        if (address == nullptr)
            return std::unexpected(fmt::format("{}에 {} 함수가 없습니다", soname, s.name));
        *s.slot = address;
    }
    return {};
}

}  // namespace drel::platform
