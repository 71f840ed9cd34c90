#pragma once
// The JSON value tree of the word model and its compact text.
//
// The tree is nlohmann::json: null, boolean, three number kinds (unsigned,
// signed for negatives, 64-bit float), string, array and object, whose keys
// are kept in ascending byte order (a repeated key replaces the value). The
// text is written here, never by the library: no whitespace, strings escaped
// as the form requires, floats in the shortest digits that read back, laid
// out as 12.0, 12.5, 0.001234 or 1.5e-7.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tressel::doc {

namespace json_pool {
// Small blocks of the value tree come from per-thread free lists, since a
// tree is many small nodes built and dropped together. Memory taken for them
// stays with the process for reuse; larger blocks go to the global heap.
void* allocate(std::size_t bytes);
void deallocate(void* p, std::size_t bytes) noexcept;
}  // namespace json_pool

template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(json_pool::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { json_pool::deallocate(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, double,
                                  PoolAllocator>;

// Number values of the tree: floats that are not finite become null, signed
// integers that are not negative become unsigned.
Json json_f64(double v);
inline Json json_f32(float v) { return json_f64(static_cast<double>(v)); }
Json json_i64(int64_t v);
inline Json json_u64(uint64_t v) { return Json(v); }

// How the exponent of a float written in scientific form is signed: the
// model's own text writes 1.5e16, the 3D model parts 1.5e+16.
enum class JsonExponentSign : uint8_t { Bare, Plus };

// Appends the text of a finite float (NaN and infinities give "null").
void append_json_f64(std::string& out, double v, JsonExponentSign sign = JsonExponentSign::Bare);

// Appends the compact text of `v`.
void write_json(std::string& out, const Json& v, JsonExponentSign sign = JsonExponentSign::Bare);
std::string to_json_text(const Json& v);

// SHA-256 of bytes, and its lower-case hexadecimal text.
std::array<uint8_t, 32> sha256(std::string_view bytes);
std::string sha256_hex(std::string_view bytes);
// The lower-case hexadecimal SHA-256 of the compact text of `v`.
std::string json_sha256_hex(const Json& v);

}  // namespace tressel::doc
