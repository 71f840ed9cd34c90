#pragma once
// System libraries that only some commands need are opened the first time
// one of their functions is called, so that every other command starts
// without mapping and relocating them (and what they pull in).

#include <expected>
#include <initializer_list>
#include <optional>
#include <string>

namespace drel::platform {

// One function to look up: its name and where its address goes.
struct LazySymbol {
    const char* name;
    void** slot;
};

// Opens the library named by its run-time name (`soname`, e.g. "libzip.so.4")
// and fills every slot. On failure no slot is trusted and the text names the
// library and the reason. The library stays loaded for the process.
std::expected<void, std::string> open_lazy_library(const char* soname, std::initializer_list<LazySymbol> symbols);

}  // namespace drel::platform

// Declares a pointer member per function, typed as the function is declared
// in the library's own header: `X(zip_open)` gives `decltype(&::zip_open) zip_open`.
#define DREL_LAZY_MEMBER(fn) decltype(&::fn) fn = nullptr;
// The matching lookup entry for `open_lazy_library`, filling `api.fn`.
#define DREL_LAZY_SYMBOL(fn) ::drel::platform::LazySymbol{#fn, reinterpret_cast<void**>(&api.fn)},
// Defines `const Api* accessor()`: the library opened on first call, its
// functions filled into one `Api` kept for the process; null (every later
// call too) when it cannot be opened.
#define DREL_LAZY_LIBRARY_ACCESSOR(Api, accessor, soname, FUNCTIONS)                                      \
    const Api* accessor() {                                                                               \
        static const std::optional<Api> loaded = []() -> std::optional<Api> {                             \
            Api api;                                                                                      \
            if (!::drel::platform::open_lazy_library(soname, {FUNCTIONS(DREL_LAZY_SYMBOL)})) return std::nullopt; \
            return api;                                                                                   \
        }();                                                                                              \
        return loaded ? &*loaded : nullptr;                                                               \
    }
